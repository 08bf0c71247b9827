/*
 * Runs the layout and its datasets through the engine's streamPages(), which hands finished pages
 * to a sink: a collector for prepare(), or a PDF, JPEG or printer output. Every run gets one fixed
 * moment, read from now() before it starts. Exports and printing call the output's finish() after
 * streaming returns, so an exception skips it and the output's destructor cleans up. A new layout
 * or the preview drops the kept pages.
 */
#include "platform/report/Report.h"
#include "platform/report/Texts.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Render.h"
#include "platform/core/Error.h"
#include "platform/ui/DialogService.h"

namespace report {

Report::Report() = default;
Report::Report(Layout layout) : m_layout(std::move(layout)) {}
Report::Report(Report &&) noexcept = default;
Report &Report::operator=(Report &&) noexcept = default;
Report::~Report() = default;

void Report::setLayout(Layout layout)
{
    m_layout = std::move(layout);
    m_prepared.reset();
}

void Report::setPageLayout(const PageLayout &page)
{
    m_layout.page = page;
    m_prepared.reset();
}

// Aliases ignore case: "Items" and "ITEMS" share one entry, and a second call replaces its
// pointer.
void Report::setDataSet(const QString &alias, db::DataSet *dataSet)
{
    if (dataSet)
        m_dataSets[alias.toUpper()] = dataSet;
    else
        m_dataSets.erase(alias.toUpper());
}

db::DataSet *Report::dataSet(const QString &alias) const
{
    const auto it = m_dataSets.find(alias.toUpper());
    return it == m_dataSets.end() ? nullptr : it->second;
}

namespace {

// Keeps every page it is given.
class PageCollector final : public PageSink {
public:
    explicit PageCollector(std::vector<PreparedPage> &pages) : m_pages(pages) {}
    bool take(PreparedPage &&page) override
    {
        m_pages.push_back(std::move(page));
        return true;
    }

private:
    std::vector<PreparedPage> &m_pages;
};

} // namespace

QDateTime Report::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

const PreparedReport &Report::prepare(const Progress &progress)
{
    // Dropped before the work starts, so after an exception isPrepared() is false rather than true
    // for outdated pages.
    m_prepared.reset();
    auto prepared = std::make_unique<PreparedReport>();
    prepared->document = m_layout.document;
    prepared->preparedAt = now();
    const detail::PrepareInput input{m_layout, [this](const QString &alias) { return dataSet(alias); },
                                     m_valueHandler, prepared->preparedAt, progress};
    // The collector appends through a reference into `prepared`, which must therefore outlive it;
    // the member takes the report over only once streaming has succeeded.
    PageCollector collector(prepared->pages);
    detail::streamPages(input, collector);
    m_prepared = std::move(prepared);
    return *m_prepared;
}

int Report::streamPages(PageSink &sink, const Progress &progress)
{
    const detail::PrepareInput input{m_layout, [this](const QString &alias) { return dataSet(alias); },
                                     m_valueHandler, now(), progress};
    return detail::streamPages(input, sink);
}

const PreparedReport &Report::prepared() const
{
    if (!m_prepared)
        throw core::Error(texts::notPrepared(m_layout.name));
    return *m_prepared;
}

void Report::exportToPdf(const QString &path, const Progress &progress, const PdfOptions &options)
{
    // The moment [DATE] and [TIME] print is also the document's creation date.
    const QDateTime at = now();
    PdfOutput out(path, m_layout.document, at, options);
    // The input is built here rather than through the member streamPages(), which would read now()
    // a second time and could differ from `at`.
    const detail::PrepareInput input{m_layout, [this](const QString &alias) { return dataSet(alias); },
                                     m_valueHandler, at, progress};
    detail::streamPages(input, out);
    out.finish();
}

QStringList Report::exportToJpeg(const QString &path, const Progress &progress, const JpegOptions &options)
{
    JpegOutput out(path, options);
    // When this throws, `out` is destroyed unfinished and removes the images already written.
    streamPages(out, progress);
    return out.finish();
}

void Report::print(QPrinter &printer, const Progress &progress)
{
    PrinterOutput out(printer, m_layout.document.title);
    streamPages(out, progress);
    out.finish();
}

int Report::showPreview(QWidget *parent)
{
    m_prepared.reset();
    PreviewWindow window(*this, parent);
    return ui::dialogs().execModal(window);
}

} // namespace report
