#include "platform/report/Engine.h"
#include "platform/report/Texts.h"
#include "platform/report/Expression.h"
#include "platform/report/TextMeasure.h"
#include "platform/core/Error.h"
#include "platform/db/DataSet.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <exception>

namespace report::detail {

namespace {

// A layout object made ready to print: its text parsed and bound, its font measured, and a
// constant text broken into lines once.
struct CompiledObject {
    const ObjectLayout *layout = nullptr;
    TextTemplate text;
    QFont font;
    std::unique_ptr<TextMeasure> measure;
    bool constant = false;
    std::vector<MeasuredLine> constantLines;
    QString constantText;
    const db::Field *picture = nullptr;
};

struct CompiledBand {
    const BandLayout *layout = nullptr;
    std::vector<CompiledObject> objects;
    std::vector<int> byTop; // object indexes by their top, for shifting
    db::DataSet *data = nullptr;
    int counter = 0;
};

// One object evaluated for one band: its text's lines and its place within the band.
struct Placed {
    QRectF rect; // mm, relative to the band's top-left corner
    QString text;
    std::vector<MeasuredLine> lines;
    QImage image;
};

// Open the dataset if it is closed (and leave it open); walk it with its controls quiet;
// put the cursor back on the row it was on.
class Walk {
public:
    explicit Walk(db::DataSet &data) : m_data(data)
    {
        m_data.disableControls();
        m_saved = m_data.bookmark();
    }
    // Restores the row; a failure there is raised unless an earlier one is already on its way.
    void finish(std::exception_ptr failure)
    {
        try {
            if (m_saved != 0 && m_data.isActive() && m_data.bookmarkValid(m_saved))
                m_data.gotoBookmark(m_saved);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        m_data.enableControls();
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    db::DataSet &m_data;
    db::Bookmark m_saved = 0;
};

// Moves a walk from row to row, letting go of the calculated values (derived names) that a
// row left behind when no view had asked for them before: a walk over every row keeps one
// row's, not one set per row.
class RowValues {
public:
    explicit RowValues(db::DataSet &data) : m_data(data) {}
    // After the walk has put the cursor back: the last row's, which was current until then.
    ~RowValues()
    {
        if (m_last >= 0)
            m_data.forgetCalculated(m_last);
    }
    void first() { moveTo(0, [this] { m_data.first(); }); }
    void next() { moveTo(m_data.recNo(), [this] { m_data.next(); }); }
    void gotoBookmark(db::Bookmark row)
    {
        m_data.gotoBookmark(row);
        m_held = true; // not known before the move: kept
    }

private:
    template <typename Move>
    void moveTo(int row, Move move)
    {
        const int left = m_data.recNo() - 1;
        const bool wasHeld = m_held;
        m_held = m_data.holdsCalculated(row);
        move();
        if (m_started && !wasHeld && left >= 0) {
            if (m_data.recNo() - 1 == left)
                m_last = left; // no row after it: still current
            else
                m_data.forgetCalculated(left);
        }
        m_started = true;
    }

    db::DataSet &m_data;
    int m_last = -1;
    bool m_held = true;
    bool m_started = false;
};

// Counts the pages it is given and keeps none.
class PageCounter final : public PageSink {
public:
    bool take(PreparedPage &&) override { return true; }
};

class Engine final : public ExpressionScope {
public:
    explicit Engine(const PrepareInput &input) : m_in(input), m_layout(input.layout) { compile(); }

    bool asksTotalPages() const { return m_asksTotalPages; }

    // One pass over the rows from the start (or from `start`, the start of page `number`),
    // handing each complete page to `sink`; `pass` of `passes` weighs the rows' progress.
    // The number of the last page made.
    int run(PageSink &sink, int totalPages, const PageStart *start = nullptr, int number = 1, int pass = 0,
            int passes = 1)
    {
        m_sink = &sink;
        m_totalPages = totalPages;
        m_stopped = false;
        m_pageNumber = number - 1;
        m_images.clear();
        for (size_t i = 0; i < m_bands.size(); ++i)
            m_bands[i].counter = start && i < start->counters.size() ? start->counters[i] : 0;

        int rows = 0;
        for (CompiledBand &band : m_bands)
            if (band.layout->kind == BandKind::MasterData)
                rows += band.data->recordCount();
        const auto report = [&](int done) {
            if (m_in.progress && !start)
                m_in.progress(pass * rows + done, passes * rows);
        };
        int done = 0;
        report(done);

        const int from = start ? start->band : -1;
        CompiledBand *summary = bandOf(BandKind::ReportSummary);
        const bool fromSummary = summary && from == indexOf(*summary);
        if (from < 0)
            startPage();
        for (size_t i = 0; i < m_bands.size() && !m_stopped && !fromSummary; ++i) {
            CompiledBand &band = m_bands[i];
            if (band.layout->kind != BandKind::MasterData || static_cast<int>(i) < from)
                continue;
            db::DataSet &data = *band.data;
            RowValues values(data); // goes after the walk has put the cursor back
            Walk walk(data);
            std::exception_ptr failure;
            try {
                if (static_cast<int>(i) == from) {
                    // The page opens with this band's record, already counted.
                    values.gotoBookmark(start->row);
                    startPage();
                    flow(band, band.counter);
                    values.next();
                } else {
                    values.first();
                }
                for (; !data.eof() && !m_stopped; values.next()) {
                    ++band.counter;
                    flow(band, band.counter);
                    report(++done);
                }
            } catch (...) {
                failure = std::current_exception();
            }
            walk.finish(failure);
        }
        if (!m_stopped) {
            if (fromSummary)
                startPage();
            if (summary)
                flow(*summary, 0);
            if (!m_stopped) // the summary may have closed the last page wanted
                endPage();
        }
        return m_pageNumber;
    }

    // ExpressionScope
    db::Field &field(const QString &alias, const QString &fieldName) override
    {
        db::DataSet &data = dataSetOf(alias);
        db::Field *f = data.findField(fieldName);
        if (!f)
            throw core::Error(QStringLiteral("the dataset \"%1\" has no field \"%2\"").arg(alias, fieldName));
        return *f;
    }
    const int &counter(const QString &bandName) override
    {
        for (CompiledBand &band : m_bands)
            if (band.layout->kind == BandKind::MasterData && band.layout->name == bandName)
                return band.counter;
        throw core::Error(QStringLiteral("no master-data band is named \"%1\"").arg(bandName));
    }
    int pageNumber() const override { return m_pageNumber; }
    int totalPages() const override { return m_totalPages; }
    void askTotalPages() override { m_asksTotalPages = true; }
    QDateTime preparedAt() const override { return m_in.now; }
    QVariant variable(const QString &name) override
    {
        QVariant value;
        if (m_in.valueHandler)
            m_in.valueHandler(name, value);
        if (!value.isValid() && !m_layout.declaresVariable(name))
            throw core::Error(QStringLiteral("unknown variable \"%1\"").arg(name));
        return value;
    }

private:
    int indexOf(const CompiledBand &band) const { return static_cast<int>(&band - m_bands.data()); }

    db::DataSet &dataSetOf(const QString &alias)
    {
        db::DataSet *data = m_in.dataSet(alias);
        if (!data)
            throw core::Error(QStringLiteral("the dataset \"%1\" is not registered with the report").arg(alias));
        if (!data->isActive())
            data->open();
        return *data;
    }

    CompiledBand *bandOf(BandKind kind)
    {
        for (CompiledBand &band : m_bands)
            if (band.layout->kind == kind)
                return &band;
        return nullptr;
    }

    void compile()
    {
        m_bands.reserve(m_layout.bands.size());
        for (const BandLayout &bandLayout : m_layout.bands) {
            CompiledBand &band = m_bands.emplace_back();
            band.layout = &bandLayout;
            if (bandLayout.kind == BandKind::MasterData) {
                try {
                    band.data = &dataSetOf(bandLayout.dataSet);
                } catch (const core::Error &e) {
                    throw core::Error(QStringLiteral("Report band \"%1\": %2").arg(bandLayout.name, e.message()));
                }
            }
        }
        // Bound after every band exists, so that COUNT finds bands printed later.
        for (CompiledBand &band : m_bands) {
            for (const ObjectLayout &o : band.layout->objects)
                band.objects.push_back(compileObject(o));
            band.byTop.resize(band.objects.size());
            for (size_t i = 0; i < band.byTop.size(); ++i)
                band.byTop[i] = static_cast<int>(i);
            std::stable_sort(band.byTop.begin(), band.byTop.end(), [&](int a, int b) {
                return band.objects[a].layout->rect.top() < band.objects[b].layout->rect.top();
            });
        }
    }

    CompiledObject compileObject(const ObjectLayout &o)
    {
        CompiledObject c;
        c.layout = &o;
        if (o.kind == ObjectKind::Picture) {
            try {
                c.picture = &field(o.dataSet, o.field);
            } catch (const core::Error &e) {
                throw core::Error(QStringLiteral("Report object \"%1\": %2").arg(o.name, e.message()));
            }
            return c;
        }
        c.text = TextTemplate::parse(o.text, o.name);
        c.text.bind(*this);
        c.font = fontOf(o.font);
        c.measure = std::make_unique<TextMeasure>(c.font);
        c.constant = c.text.isConstant();
        if (c.constant) {
            c.constantText = c.text.evaluate(*this);
            c.constantLines = c.measure->lines(c.constantText, innerWidth(o), o.wordWrap);
        }
        return c;
    }

    static double innerWidth(const ObjectLayout &o) { return o.rect.width() - o.padding.left() - o.padding.right(); }

    // The band laid out for the current row: returns its height.
    double layoutBand(CompiledBand &band, std::vector<Placed> &placed)
    {
        const BandLayout &b = *band.layout;
        placed.resize(band.objects.size());
        for (size_t i = 0; i < band.objects.size(); ++i) {
            const CompiledObject &c = band.objects[i];
            const ObjectLayout &o = *c.layout;
            Placed &p = placed[i];
            p.rect = o.rect;
            p.image = QImage();
            if (o.kind == ObjectKind::Picture) {
                p.text.clear();
                p.lines.clear();
                p.image = imageOf(*c.picture);
                continue;
            }
            if (c.constant) {
                p.text = c.constantText;
                p.lines = c.constantLines;
            } else {
                try {
                    p.text = c.text.evaluate(*this);
                } catch (const core::Error &e) {
                    // What the rows gave (a server gone, a value refused): the user may meet it.
                    throw core::Error(texts::objectFailed(o.name, e.message()));
                }
                p.lines = c.measure->lines(p.text, innerWidth(o), o.wordWrap);
            }
            if (b.canGrow && o.stretch != Stretch::None) {
                const double needed =
                    o.padding.top() + o.padding.bottom() + static_cast<double>(p.lines.size()) * c.measure->lineSpacing();
                p.rect.setHeight(std::max(o.rect.height(), needed));
            }
        }
        if (!b.canGrow)
            return b.height;

        // An object marked to shift moves down by the growth of the objects above it that it
        // overlaps; objects are taken by their top, so a shift passes on down the band.
        for (size_t k = 0; k < band.byTop.size(); ++k) {
            const int i = band.byTop[k];
            const ObjectLayout &o = *band.objects[i].layout;
            if (!o.shiftWhenOverlapped)
                continue;
            double shift = 0;
            for (size_t j = 0; j < k; ++j) {
                const int a = band.byTop[j];
                const QRectF &was = band.objects[a].layout->rect;
                if (was.top() >= o.rect.top() || was.right() <= o.rect.left() || o.rect.right() <= was.left())
                    continue;
                shift = std::max(shift, placed[a].rect.bottom() - was.bottom());
            }
            placed[i].rect.translate(0, shift);
        }
        double height = b.height;
        for (const Placed &p : placed)
            height = std::max(height, p.rect.bottom());
        return height;
    }

    QImage imageOf(const db::Field &f)
    {
        const QVariant v = f.value();
        if (v.isNull() || !v.isValid())
            return {};
        const QByteArray bytes = v.toByteArray();
        if (bytes.isEmpty())
            return {};
        // One decoded image per picture: the same logo on every page is one image in a PDF.
        const size_t key = qHash(bytes);
        auto it = m_images.find(key);
        if (it == m_images.end())
            it = m_images.insert(key, QImage::fromData(bytes));
        return it.value();
    }

    // Places the band (laid out for the current row) at the cursor, starting a new page first
    // when it does not fit above the footer and the page holds a record band already.
    void flow(CompiledBand &band, int record)
    {
        double height = layoutBand(band, m_scratch);
        if (m_cursor + height > m_limit + 1e-9 && m_bandsOnPage > 0) {
            endPage();
            if (m_stopped)
                return;
            startPage(&band);
            height = layoutBand(band, m_scratch); // [PAGE#] may differ on the new page
        }
        commit(band, m_cursor, height, record, m_scratch);
        m_cursor += height;
        ++m_bandsOnPage;
    }

    // `opening`: the band whose record (or summary) does not fit on the page before; null for
    // the first page or a page started at a noted start.
    void startPage(const CompiledBand *opening = nullptr)
    {
        ++m_pageNumber;
        if (m_in.pageStarts)
            m_in.pageStarts(m_pageNumber, pageStart(opening));
        m_page = PreparedPage();
        PreparedPage &page = m_page;
        page.number = m_pageNumber;
        page.size = m_layout.page.size();
        const QMarginsF &m = m_layout.page.margins;
        m_cursor = m.top();
        m_limit = page.size.height() - m.bottom();
        if (CompiledBand *footer = bandOf(BandKind::PageFooter))
            m_limit -= footer->layout->height;
        m_bandsOnPage = 0;
        if (CompiledBand *header = bandOf(BandKind::PageHeader)) {
            const double height = layoutBand(*header, m_scratch);
            commit(*header, m_cursor, height, 0, m_scratch);
            m_cursor += height;
        }
    }

    void endPage()
    {
        if (CompiledBand *footer = bandOf(BandKind::PageFooter)) {
            const double top = m_page.size.height() - m_layout.page.margins.bottom() - footer->layout->height;
            const double height = layoutBand(*footer, m_scratch);
            commit(*footer, top, height, 0, m_scratch);
        }
        if (!m_sink->take(std::move(m_page)))
            m_stopped = true;
        m_page = PreparedPage();
    }

    // Where the page about to begin starts, for pageStarts.
    PageStart pageStart(const CompiledBand *opening) const
    {
        PageStart start;
        start.counters.reserve(m_bands.size());
        for (const CompiledBand &band : m_bands)
            start.counters.push_back(band.counter);
        if (opening) {
            start.band = indexOf(*opening);
            if (opening->data)
                start.row = opening->data->bookmark();
        } else if (m_pageNumber > 1) {
            // A page started at a noted start: the caller knows it already.
            start.band = -2;
        }
        return start;
    }

    void commit(const CompiledBand &band, double top, double height, int record, const std::vector<Placed> &placed)
    {
        PreparedPage &page = m_page;
        const BandLayout &b = *band.layout;
        const double left = m_layout.page.margins.left();
        const int bandIndex = static_cast<int>(page.bands.size());
        page.bands.push_back({b.kind, b.name, QRectF(left, top, m_layout.page.bandWidth(), height), record, b.frame,
                              b.frameWidth});
        for (size_t i = 0; i < placed.size(); ++i) {
            const CompiledObject &c = band.objects[i];
            const ObjectLayout &o = *c.layout;
            const Placed &p = placed[i];
            PreparedObject &out = page.objects.emplace_back();
            out.kind = o.kind;
            out.name = o.name;
            out.band = bandIndex;
            QRectF rect = p.rect.translated(left, top);
            if (o.stretch == Stretch::MaxHeight && rect.bottom() < top + height)
                rect.setBottom(top + height);
            out.rect = rect;
            out.frame = o.frame;
            out.frameWidth = o.frameWidth;
            if (o.kind == ObjectKind::Picture) {
                out.image = p.image;
                out.center = o.center;
                out.keepAspectRatio = o.keepAspectRatio;
                out.transparent = o.transparent;
                continue;
            }
            out.text = p.text;
            out.font = c.font;
            out.color = o.font.color;
            placeLines(c, rect, p.lines, out.lines);
        }
    }

    // The lines that fit in the object (at least the first), aligned in it.
    static void placeLines(const CompiledObject &c, const QRectF &rect, const std::vector<MeasuredLine> &lines,
                           std::vector<TextLine> &out)
    {
        if (lines.empty())
            return;
        const ObjectLayout &o = *c.layout;
        const QRectF inner = rect.marginsRemoved(o.padding);
        const double spacing = c.measure->lineSpacing();
        const size_t fit = std::max<size_t>(1, static_cast<size_t>(std::floor(inner.height() / spacing + 1e-6)));
        const size_t count = std::min(lines.size(), fit);
        const double used = static_cast<double>(count) * spacing;
        double y = inner.top();
        if (o.vAlign == VAlign::Center)
            y += (inner.height() - used) / 2;
        else if (o.vAlign == VAlign::Bottom)
            y += inner.height() - used;
        out.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const MeasuredLine &line = lines[i];
            double x = inner.left();
            if (o.hAlign == HAlign::Right)
                x += inner.width() - line.width;
            else if (o.hAlign == HAlign::Center)
                x += (inner.width() - line.width) / 2;
            out.push_back({line.text, QPointF(x, y + c.measure->ascent() + static_cast<double>(i) * spacing)});
        }
    }

    const PrepareInput &m_in;
    const Layout &m_layout;
    std::vector<CompiledBand> m_bands;
    PageSink *m_sink = nullptr;
    PreparedPage m_page; // the page being made
    int m_pageNumber = 0;
    int m_totalPages = 0;
    bool m_asksTotalPages = false;
    bool m_stopped = false;
    std::vector<Placed> m_scratch;
    QHash<size_t, QImage> m_images;
    double m_cursor = 0; // mm from the paper's top: where the next band goes
    double m_limit = 0;  // mm from the paper's top: the footer's top
    int m_bandsOnPage = 0;
};

} // namespace

int streamPages(const PrepareInput &input, PageSink &sink)
{
    Engine engine(input);
    if (!engine.asksTotalPages())
        return engine.run(sink, 0);
    PageCounter counter;
    const int total = engine.run(counter, 0, nullptr, 1, 0, 2);
    const int made = engine.run(sink, total, nullptr, 1, 1, 2);
    // A layout whose length changes with the total it prints would print a wrong total.
    if (made != total)
        throw core::Error(QStringLiteral("the report \"%1\" made %2 pages once it knew its total of %3")
                              .arg(input.layout.name).arg(made).arg(total));
    return made;
}

int streamPagesFrom(const PrepareInput &input, PageSink &sink, int number, const PageStart &start, int totalPages)
{
    return Engine(input).run(sink, totalPages, &start, number);
}

} // namespace report::detail
