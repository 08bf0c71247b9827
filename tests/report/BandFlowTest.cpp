// How bands flow onto pages, how objects grow, shift and stretch, and what a prepare leaves
// of the datasets it walks.
#include "tests/report/ReportTestSupport.h"

#include <gmock/gmock.h>

namespace {

using report::BandKind;
using reporttest::band;
using reporttest::textObject;

// Header 10 mm, footer 5 mm, record bands of 20 mm, summary of 8 mm on a 100 mm page with
// 10 mm margins: records go from 20 mm down to the footer's top at 85 mm, three a page.
report::Layout flowLayout()
{
    report::Layout layout = reporttest::smallPage();
    layout.bands = {band(BandKind::PageHeader, "Header", 10, {textObject("PageNo", {0, 0, 40, 5}, "Página: [PAGE#]")}),
                    band(BandKind::MasterData, "Rows", 20, {textObject("Num", {0, 0, 20, 5}, "[T.\"NUM\"]")}),
                    band(BandKind::ReportSummary, "Summary", 8, {textObject("Total", {0, 0, 40, 5}, "Total [COUNT(Rows)]")}),
                    band(BandKind::PageFooter, "Footer", 5, {textObject("Foot", {0, 0, 40, 5}, "Pie [PAGE#]")})};
    // Index 1 is the Rows band; reordering the list above would frame another one.
    layout.bands[1].frame = true;
    return layout;
}

// One run of flowLayout() with the paging it must give. recordsPerPage has an entry for each page
// that holds records, so a summary pushed onto a page of its own has a summaryPage past the list's
// end. summaryTop is in millimetres from the page's top edge.
struct FlowCase {
    const char *name;
    int rows;
    std::vector<int> recordsPerPage;
    int summaryPage; // 1-based
    double summaryTop;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const FlowCase &c, std::ostream *out) { *out << c.name; }

class BandFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(BandFlow, RecordsFlowOntoPagesWithHeaderAndFooterOnEach)
{
    const FlowCase &c = GetParam();
    db::DataSet data;
    reporttest::fill(data, reporttest::numberedRows(c.rows));
    report::Report r(flowLayout());
    r.setDataSet(QStringLiteral("T"), &data);
    const report::PreparedReport &prepared = r.prepare();

    // The last page is either the last one with records or the summary's: three rows give max(1,
    // 2) = 2 pages, no rows give max(0, 1) = 1. A wrong count ends the test here, because the
    // lookups after the loop index by the expected page.
    ASSERT_EQ(prepared.pages.size(), std::max(c.recordsPerPage.size(), size_t(c.summaryPage)));
    // Runs on across the pages, so a record skipped, repeated or out of order at a page break
    // fails the comparison with b.record.
    int record = 0;
    for (const report::PreparedPage &page : prepared.pages) {
        SCOPED_TRACE(page.number);
        EXPECT_EQ(page.size, QSizeF(100, 100));
        ASSERT_EQ(page.bands.front().name, QStringLiteral("Header"));
        EXPECT_EQ(page.bands.front().rect, QRectF(10, 10, 80, 10));
        EXPECT_EQ(page.find(QStringLiteral("PageNo"))->text, QStringLiteral("Página: %1").arg(page.number));
        ASSERT_EQ(page.bands.back().name, QStringLiteral("Footer"));
        EXPECT_EQ(page.bands.back().rect, QRectF(10, 85, 80, 5));
        EXPECT_EQ(page.find(QStringLiteral("Foot"))->text, QStringLiteral("Pie %1").arg(page.number));

        // Page numbers start at 1 and the list at 0. A page past the list's end, such as the
        // summary's own, must hold no records.
        const size_t index = size_t(page.number - 1);
        EXPECT_EQ(page.countBands(QStringLiteral("Rows")), index < c.recordsPerPage.size() ? c.recordsPerPage[index] : 0);
        // Each page starts again under its header: 10 mm of margin plus 10 mm of band.
        double top = 20;
        for (const report::PreparedBand &b : page.bands) {
            if (b.name != QLatin1String("Rows"))
                continue;
            // Whole records, one under the other, never past the footer's top.
            EXPECT_EQ(b.record, ++record);
            EXPECT_EQ(b.rect, QRectF(10, top, 80, 20));
            EXPECT_TRUE(b.frame);
            top += 20;
        }
        // num->band is the index of the object's band in page.bands, which ties each text to the
        // record of the very band that carries it.
        for (const report::PreparedObject *num : page.findAll(QStringLiteral("Num")))
            EXPECT_EQ(num->text, QString::number(page.bands.at(size_t(num->band)).record));
    }
    // The loop checks only the records it meets; this catches rows missing from the end.
    EXPECT_EQ(record, c.rows);

    const report::PreparedPage &last = prepared.pages.at(size_t(c.summaryPage - 1));
    const report::PreparedObject *total = last.find(QStringLiteral("Total"));
    ASSERT_NE(total, nullptr);
    // In the summary, COUNT covers the whole report and not just the last page: 7 in ThreePages,
    // whose third page holds one record.
    EXPECT_EQ(total->text, QStringLiteral("Total %1").arg(c.rows));
    EXPECT_EQ(last.bands.at(size_t(total->band)).rect, QRectF(10, c.summaryTop, 80, 8));
}

// Each summaryTop is where the last record on that page ends: 20 + 2 * 20 = 60 after two records,
// 20 + 20 = 40 after one, and 20 when the summary comes straight under the header.
const FlowCase flowCases[] = {
    // The summary still prints, with a count of 0, under the header of the only page.
    {"NoRows", 0, {}, 1, 20},
    {"OnePage", 2, {2}, 1, 60},
    // Three records fill the page to 80 mm: the 8 mm summary does not fit above 85.
    {"SummaryOnAPageOfItsOwn", 3, {3}, 2, 20},
    // A fourth record would end at 100 mm, past the footer at 85: it starts page 2.
    {"FourthRecordOnTheNextPage", 4, {3, 1}, 2, 40},
    {"ThreePages", 7, {3, 3, 1}, 3, 40},
};

// The lambda makes the case's name the end of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Report, BandFlow, ::testing::ValuesIn(flowCases),
                         [](const ::testing::TestParamInfo<FlowCase> &info) { return std::string(info.param.name); });

// A header that grows with an object whose text needs three lines.
class Growth : public ::testing::Test {
protected:
    // Prepares a 15 mm header whose objects react differently to the growth of Grows, which spans
    // 0 to 30 mm across. Below lies under it and may shift; Beside may shift too but starts at 40
    // mm; Fixed lies partly under it but is not marked to shift; ToBottom and Centred stretch with
    // the band. The page is returned by reference from r, so do not keep it over a second call.
    const report::PreparedPage &prepareWith(const QString &growing, bool canGrow = true)
    {
        report::ObjectLayout grows = textObject("Grows", {0, 0, 30, 5}, growing);
        grows.stretch = report::Stretch::ActualHeight;
        report::ObjectLayout below = textObject("Below", {10, 6, 20, 4}, "below");
        below.shiftWhenOverlapped = true;
        report::ObjectLayout beside = textObject("Beside", {40, 6, 20, 4}, "beside");
        beside.shiftWhenOverlapped = true;
        report::ObjectLayout fixed = textObject("Fixed", {20, 10, 20, 4}, "fixed");
        report::ObjectLayout toBottom = textObject("ToBottom", {62, 2, 18, 4}, "bottom");
        toBottom.stretch = report::Stretch::MaxHeight;
        report::ObjectLayout centred = textObject("Centred", {62, 8, 18, 4}, "c");
        centred.vAlign = report::VAlign::Center;
        centred.stretch = report::Stretch::MaxHeight;

        report::Layout layout = reporttest::smallPage();
        layout.bands = {band(BandKind::PageHeader, "Header", 15, {grows, below, beside, fixed, toBottom, centred})};
        layout.bands[0].canGrow = canGrow;
        r = report::Report(std::move(layout));
        return r.prepare().pages.at(0);
    }
    static QRectF rectOf(const report::PreparedPage &page, const char *name)
    {
        // A missing object gives an empty rectangle, so the comparison fails instead of a null
        // pointer being read.
        const report::PreparedObject *o = page.find(QString::fromLatin1(name));
        return o ? o->rect : QRectF();
    }
    report::Report r;
};

TEST_F(Growth, AnObjectThatGrowsPushesDownTheObjectsItOverlapsAndTheBand)
{
    const report::PreparedPage &page = prepareWith(QStringLiteral("one\ntwo\nthree"));
    const report::PreparedObject &grows = *page.find(QStringLiteral("Grows"));
    ASSERT_EQ(grows.lines.size(), 3u);
    // Line heights depend on the font, so the expectations below are built from the measured
    // growth over the declared 5 mm.
    const double growth = grows.rect.height() - 5;
    ASSERT_GT(growth, 3);

    // Places on the page: the band starts at the 10 mm margins.
    EXPECT_DOUBLE_EQ(rectOf(page, "Below").top(), 16 + growth);
    EXPECT_EQ(rectOf(page, "Beside"), QRectF(50, 16, 20, 4)) << "not under the growing object";
    EXPECT_EQ(rectOf(page, "Fixed"), QRectF(30, 20, 20, 4)) << "not marked to shift";
    // Below ends at 6 + 4 mm in the layout and moves by the whole growth, so it sets the band's
    // height once it passes 15 mm. A growth of 6 mm would put its top at 22 mm on the page and
    // make the band 16 mm high.
    const double bandHeight = std::max(15.0, 6 + growth + 4);
    EXPECT_DOUBLE_EQ(page.bands.at(0).rect.height(), bandHeight);
    // Stretched objects reach the band's bottom; a centred text is centred in the new height.
    EXPECT_DOUBLE_EQ(rectOf(page, "ToBottom").bottom(), 10 + bandHeight);
    const report::PreparedObject &centred = *page.find(QStringLiteral("Centred"));
    EXPECT_DOUBLE_EQ(centred.rect.bottom(), 10 + bandHeight);
    // A baseline runs under the letters, so a vertically centred line has its baseline below the
    // middle of the object.
    EXPECT_GT(centred.lines.at(0).baseline.y(), centred.rect.center().y());
    EXPECT_LT(centred.lines.at(0).baseline.y(), centred.rect.bottom());
    // The lines are placed one under the other inside the grown object.
    EXPECT_LT(grows.lines[0].baseline.y(), grows.lines[1].baseline.y());
    EXPECT_LT(grows.lines[2].baseline.y(), grows.rect.bottom());
}

TEST_F(Growth, NothingMovesWhenTheTextFits)
{
    const report::PreparedPage &page = prepareWith(QStringLiteral("one"));
    EXPECT_EQ(rectOf(page, "Grows"), QRectF(10, 10, 30, 5));
    EXPECT_EQ(rectOf(page, "Below"), QRectF(20, 16, 20, 4));
    EXPECT_EQ(page.bands.at(0).rect, QRectF(10, 10, 80, 15));
    // Stretching to the band's bottom does not wait for growth: from 12 mm to 10 + 15 = 25 mm the
    // object is 13 mm high, not its declared 4.
    EXPECT_EQ(rectOf(page, "ToBottom"), QRectF(72, 12, 18, 13));
}

TEST_F(Growth, ABandThatCannotGrowKeepsItsObjectsAndShowsTheLinesThatFit)
{
    const report::PreparedPage &page = prepareWith(QStringLiteral("one\ntwo\nthree"), false);
    EXPECT_EQ(rectOf(page, "Grows"), QRectF(10, 10, 30, 5));
    // Only the lines are cut to the fixed 5 mm; the object's text, checked next, still holds all
    // three.
    EXPECT_EQ(page.find(QStringLiteral("Grows"))->lines.size(), 1u);
    EXPECT_EQ(page.find(QStringLiteral("Grows"))->text, QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(rectOf(page, "Below"), QRectF(20, 16, 20, 4));
    EXPECT_EQ(page.bands.at(0).rect.height(), 15);
}

TEST(WordWrap, BreaksBetweenWordsWithinTheObjectsWidth)
{
    report::ObjectLayout text = textObject("Text", {0, 0, 20, 30}, "uno dos tres cuatro cinco seis siete ocho");
    report::ObjectLayout word = textObject("Word", {30, 0, 8, 30}, "Supercalifragilistico");
    report::Layout layout = reporttest::smallPage();
    layout.bands = {band(BandKind::PageHeader, "Header", 30, {text, word})};
    report::Report r(std::move(layout));
    const report::PreparedPage &page = r.prepare().pages.at(0);

    QStringList joined;
    for (const report::TextLine &line : page.find(QStringLiteral("Text"))->lines) {
        EXPECT_FALSE(line.text.startsWith(u' ') || line.text.endsWith(u' ')) << line.text.toStdString();
        joined << line.text;
    }
    // Where the lines break depends on the font, so only two things are pinned: there are several
    // lines, and joining them with one blank gives back the text, since the blank at a break
    // belongs to neither line.
    EXPECT_GT(joined.size(), 1);
    EXPECT_EQ(joined.join(u' '), QStringLiteral("uno dos tres cuatro cinco seis siete ocho"));
    // A word wider than its object is broken between characters.
    QString rebuilt;
    for (const report::TextLine &line : page.find(QStringLiteral("Word"))->lines)
        rebuilt += line.text;
    EXPECT_GT(page.find(QStringLiteral("Word"))->lines.size(), 1u);
    EXPECT_EQ(rebuilt, QStringLiteral("Supercalifragilistico"));
}

TEST(Alignment, RightAndCentredLinesEndAndSitWithinTheObject)
{
    report::ObjectLayout left = textObject("Left", {0, 0, 40, 5}, "Texto");
    report::ObjectLayout right = textObject("Right", {0, 5, 40, 5}, "Texto");
    right.hAlign = report::HAlign::Right;
    report::ObjectLayout centre = textObject("Centre", {0, 10, 40, 5}, "Texto");
    centre.hAlign = report::HAlign::Center;
    report::Layout layout = reporttest::smallPage();
    layout.bands = {band(BandKind::PageHeader, "Header", 15, {left, right, centre})};
    report::Report r(std::move(layout));
    const report::PreparedPage &page = r.prepare().pages.at(0);

    const double l = page.find(QStringLiteral("Left"))->lines.at(0).baseline.x();
    const double rx = page.find(QStringLiteral("Right"))->lines.at(0).baseline.x();
    const double cx = page.find(QStringLiteral("Centre"))->lines.at(0).baseline.x();
    EXPECT_DOUBLE_EQ(l, 10.5); // margin + padding
    const double width = (50 - 0.5) - rx; // the right padding ends the line
    EXPECT_GT(width, 3);
    // All three objects hold the same text, so the width taken from the right-aligned line serves
    // for the centred one. Padding leaves 39 of the 40 mm: a 9 mm text would start at 49.5 - 9 =
    // 40.5 when right-aligned and at 10.5 + 30 / 2 = 25.5 when centred.
    EXPECT_NEAR(cx, 10.5 + (39 - width) / 2, 1e-9);
}

// What a prepare leaves of the dataset it walks.
class Walking : public ::testing::Test {
protected:
    void SetUp() override
    {
        report::Layout layout = flowLayout();
        r = report::Report(std::move(layout));
        r.setDataSet(QStringLiteral("T"), &data);
        // Notes at each scroll whether the controls were disabled, so a test can tell if the walk
        // was hidden from them.
        data.afterScroll = [this](db::DataSet &d) { quietWhileScrolling.push_back(d.controlsDisabled()); };
    }
    db::DataSet data;
    report::Report r;
    std::vector<bool> quietWhileScrolling;
};

TEST_F(Walking, TheCursorGoesBackToItsRowAndTheControlsAreToldAgain)
{
    reporttest::fill(data, reporttest::numberedRows(5));
    data.moveBy(2);
    ASSERT_EQ(data.recNo(), 3);
    // Drops what the setup's own moves recorded, leaving only the scrolls of prepare.
    quietWhileScrolling.clear();
    r.prepare();
    EXPECT_TRUE(data.isActive());
    EXPECT_EQ(data.recNo(), 3);
    EXPECT_FALSE(data.controlsDisabled());
    // Each(true) also holds for an empty list, so the walk must first be shown to have scrolled.
    ASSERT_FALSE(quietWhileScrolling.empty());
    EXPECT_THAT(quietWhileScrolling, ::testing::Each(true));
}

TEST_F(Walking, AClosedDataSetIsOpenedAndLeftOpen)
{
    // The rows are given without opening the dataset, so prepare has to open it before it can
    // walk.
    data.setRowSet(reporttest::numberedRows(2));
    ASSERT_FALSE(data.isActive());
    EXPECT_EQ(r.prepare().pages.at(0).countBands(QStringLiteral("Rows")), 2);
    EXPECT_TRUE(data.isActive());
}

TEST_F(Walking, AnErrorInTheWalkStillPutsTheDataSetBack)
{
    reporttest::fill(data, reporttest::numberedRows(5));
    data.moveBy(1);
    report::Layout layout = flowLayout();
    layout.bands[1].objects.push_back(textObject("User", {30, 0, 20, 5}, "[gStCodUsua]"));
    layout.variables = {{QStringLiteral(" Globales"), {QStringLiteral("gStCodUsua")}}};
    // Replaces the bands and variables only; the dataset registered as T in SetUp stays and is
    // walked by the new layout.
    r.setLayout(std::move(layout));
    // The handler is asked while a record's objects are evaluated, so the cursor tells it the row.
    // Rows 1 to 3 pass and row 4 throws, away from row 2 where the cursor must return.
    r.setValueHandler([this](const QString &, QVariant &) {
        if (data.recNo() == 4)
            throw core::Error(QStringLiteral("no user at row 4"));
    });
    EXPECT_EQ(reporttest::errorOf([&] { r.prepare(); }), QStringLiteral("Objeto del reporte \"User\": no user at row 4"));
    EXPECT_EQ(data.recNo(), 2);
    EXPECT_FALSE(data.controlsDisabled());
    // Pages begun before the error must not pass for a finished report.
    EXPECT_FALSE(r.isPrepared());
}

TEST_F(Walking, ProgressCountsTheRowsUpToTheTotal)
{
    reporttest::fill(data, reporttest::numberedRows(4));
    std::vector<std::pair<int, int>> calls;
    r.prepare([&](int done, int total) { calls.emplace_back(done, total); });
    ASSERT_FALSE(calls.empty());
    // Progress opens with no rows done and closes with all four. How many calls come between is
    // left open, only that the count does not go back.
    EXPECT_EQ(calls.front(), std::make_pair(0, 4));
    EXPECT_EQ(calls.back(), std::make_pair(4, 4));
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_LE(calls[i - 1].first, calls[i].first);
}

} // namespace
