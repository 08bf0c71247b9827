// The grid model and the grid: derived values only for rows shown, following the dataset's
// rows, and the cursor following clicks.
#include "UiTestSupport.h"

#include "platform/ui/DBGrid.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QStyle>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using uitest::text;

namespace {

class GridTest : public uitest::ScreenTest {
protected:
    void SetUp() override
    {
        grid = new ui::DBGrid(&window, QStringLiteral("DBGrid1"));
        // Fatal: any broken promise of the model (a row count that lies, a bad signal) aborts.
        tester = std::make_unique<QAbstractItemModelTester>(&grid->gridModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        grid->setColumns({{QStringLiteral("ARB_CSUC"), QStringLiteral("Sucursal"), 90},
                          {QStringLiteral("NMB_SUCU"), {}, 0}});
        grid->setDataSource(&source);
        window.layout()->addWidget(grid);
    }

    QString cell(int row, int column) const { return model().index(row, column).data().toString(); }
    const ui::GridModel &model() const { return grid->gridModel(); }

    // n rows whose calculated name counts its computations.
    void fillRows(int n)
    {
        db::RowSet rs = uitest::branchRows();
        rs.rows.clear();
        for (int i = 0; i < n; ++i)
            rs.rows.push_back({QStringLiteral("C%1").arg(i), i, QStringLiteral("E"), QStringLiteral("S")});
        ds.close();
        ds.setRowSet(std::move(rs));
        ds.onCalcFields = [this](db::DataSet &d) {
            ++calcs;
            d.fieldByName(QStringLiteral("NMB_SUCU")).setAsString(d.fieldByName(QStringLiteral("ARB_CSUC")).asString().trimmed());
        };
        ds.open();
    }

    ui::DBGrid *grid = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    int calcs = 0;
};

TEST_F(GridTest, ShowsTheRowsAndTitles)
{
    ASSERT_EQ(model().rowCount(), 4);
    EXPECT_EQ(cell(2, 0), QStringLiteral("C3"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("Sucursal C3"));
    EXPECT_EQ(model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Sucursal"));
    // Without a title: the field's display label.
    field("NMB_SUCU").setDisplayLabel(QStringLiteral("Nombre"));
    EXPECT_EQ(model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), 90);
    ds.close();
    EXPECT_EQ(model().rowCount(), 0);
}

// 1 000 rows in a view about 20 rows high: derived values are computed for the rows shown
// (and the current one), not for the whole dataset, also after a jump far down.
TEST_F(GridTest, ComputesDerivedFieldsOnlyForRowsShown)
{
    fillRows(1000);
    window.resize(400, 22 * grid->verticalHeader()->defaultSectionSize() + 40);
    showWindow();
    QApplication::processEvents();
    EXPECT_GT(calcs, 10);
    EXPECT_LT(calcs, 60);
    calcs = 0;
    ds.moveBy(500);
    QApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().row(), 500);
    EXPECT_GT(calcs, 10);
    EXPECT_LT(calcs, 60);
    EXPECT_EQ(cell(500, 1), QStringLiteral("C500"));
}

TEST_F(GridTest, FollowsInsertsDeletesAndEdits)
{
    QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
    ds.next();
    ds.insert(); // before row 1
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(model().rowCount(), 5);
    EXPECT_EQ(model().currentRow(), 1);
    field("ARB_CSUC").setAsString(QStringLiteral("N1"));
    EXPECT_EQ(changed.last()[0].toModelIndex().row(), 1);
    EXPECT_EQ(cell(1, 0), QStringLiteral("N1"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("Sucursal N1"));
    ds.cancel(); // the inserted row goes away
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(cell(1, 0), QStringLiteral("C2"));

    ds.last();
    ds.deleteRecord(); // the last row: the cursor goes to the new last one
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[1][1].toInt(), 3);
    EXPECT_EQ(model().rowCount(), 3);
    EXPECT_EQ(model().currentRow(), 2);

    ds.append();
    ASSERT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted[1][1].toInt(), 3);
    field("ARB_CSUC").setAsString(QStringLiteral("N2"));
    ds.post();
    EXPECT_EQ(cell(3, 0), QStringLiteral("N2"));
}

// A title is never cut: a column's own width, or the view's default, grows to its title, and
// again when the font grows.
TEST_F(GridTest, ColumnsAreAtLeastAsWideAsTheirTitles)
{
    grid->setColumns({{QStringLiteral("ARB_CSUC"), QStringLiteral("Consecutivo Sucursal de la Empresa"), 40},
                      {QStringLiteral("NMB_SUCU"), {}, 0},
                      {QStringLiteral("ARB_SUCU"), QStringLiteral("Nro"), 90}});
    field("NMB_SUCU").setDisplayLabel(QStringLiteral("Nombre de la Sucursal en el Árbol Contable"));
    ds.close();
    ds.open();
    const QHeaderView &header = *grid->horizontalHeader();
    // The current row's titles are drawn bold.
    const auto titleWidth = [&header](int column) {
        const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
        QFont bold = header.font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(header.model()->headerData(column, Qt::Horizontal).toString()) +
               margins;
    };
    const auto expectTitlesWhole = [&] {
        for (int c = 0; c < 2; ++c)
            EXPECT_GE(header.sectionSize(c), titleWidth(c)) << "column " << c;
    };
    expectTitlesWhole();
    EXPECT_GT(header.sectionSize(1), header.defaultSectionSize());
    EXPECT_EQ(header.sectionSize(2), 90) << "a short title keeps the column's own width";

    QFont larger = grid->font();
    larger.setPixelSize(24);
    grid->setFont(larger);
    expectTitlesWhole();
    EXPECT_GE(grid->verticalHeader()->defaultSectionSize(), QFontMetrics(larger).height());
}

// Calculated names depend on outside state: dropping them makes the view ask again.
TEST_F(GridTest, ShowsCalculatedValuesAgainWhenDropped)
{
    EXPECT_EQ(cell(0, 1), QStringLiteral("Sucursal C1"));
    ds.onCalcFields = [](db::DataSet &d) { d.fieldByName(QStringLiteral("NMB_SUCU")).setAsString(QStringLiteral("Otra")); };
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
    ds.invalidateCalculated();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("Otra"));
}

TEST_F(GridTest, AClickMovesTheCursorAndTheCursorMovesTheView)
{
    showWindow();
    const QRect row2 = grid->visualRect(model().index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(ds.recNo(), 3);
    ds.first();
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

// A pending row that cannot be posted keeps the cursor: the view goes back to it.
TEST_F(GridTest, ARefusedMoveKeepsTheCursorsRow)
{
    showWindow();
    ds.beforePost = [](db::DataSet &) { throw core::Error(QStringLiteral("El campo 'Sucursal' debe tener un valor!!!")); };
    ds.edit();
    field("TIP_TERC").setAsString(QStringLiteral("T")); // a changed row is posted before the move
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model().index(3, 0)).center());
    QApplication::processEvents(); // the view goes back once the click is done
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("El campo 'Sucursal' debe tener un valor!!!")});
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

// A new row the clerk never touched goes away quietly when another row is clicked, and the
// cursor lands on the row clicked, though the rows below the new one moved up.
TEST_F(GridTest, AClickLeavesAnUntouchedNewRowForTheRowClicked)
{
    showWindow();
    field("ARB_CSUC").setRequired(true);
    ds.onNewRecord = [this](db::DataSet &) { field("TIP_TERC").setAsString(QStringLiteral("E")); };
    QStringList scrolledTo;
    ds.afterScroll = [this, &scrolledTo](db::DataSet &) { scrolledTo << field("ARB_CSUC").asString().trimmed(); };
    ds.next();
    ds.insert(); // before C2
    ASSERT_EQ(model().rowCount(), 5);
    scrolledTo.clear();

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model().index(3, 0)).center()); // C3
    QApplication::processEvents();

    EXPECT_TRUE(boxes->texts().isEmpty()) << text(boxes->texts().join(u'\n'));
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(field("ARB_CSUC").asString().trimmed(), QStringLiteral("C3"));
    EXPECT_EQ(scrolledTo, (QStringList{QStringLiteral("C2"), QStringLiteral("C3")})) << "the cancel's, then the move's";
    EXPECT_EQ(model().rowCount(), 4);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(cell(2, 0), QStringLiteral("C3"));
}

// The highlighted row (the view's current row and its selection) is the dataset's row after
// every change the navigator makes, and the view moves no cursor while it follows.
struct HighlightCase {
    const char *name;
    std::function<void(db::DataSet &)> change;
    int expectedRow;
};

void PrintTo(const HighlightCase &c, std::ostream *out) { *out << c.name; }

class GridHighlight : public GridTest, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(GridHighlight, IsTheCursorsRow)
{
    showWindow();
    grid->setFocus();
    const HighlightCase &c = GetParam();
    c.change(ds);
    QApplication::processEvents();
    EXPECT_EQ(ds.recNo() - 1, c.expectedRow) << "the dataset's own row";
    EXPECT_EQ(model().currentRow(), c.expectedRow);
    EXPECT_EQ(grid->currentIndex().row(), c.expectedRow);
    const QModelIndexList selected = grid->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), c.expectedRow);
    EXPECT_TRUE(boxes->texts().isEmpty()) << text(boxes->texts().join(u'\n'));
}

void fill(db::DataSet &d, const char *code)
{
    d.fieldByName(QStringLiteral("ARB_CSUC")).setAsString(QString::fromLatin1(code));
}

INSTANTIATE_TEST_SUITE_P(
    Navigator, GridHighlight,
    ::testing::Values(
        // The new row takes the place of the current one, which moves down.
        HighlightCase{"InsertOnTheFirstRow", [](db::DataSet &d) { d.insert(); }, 0},
        HighlightCase{"InsertOnTheSecondRow", [](db::DataSet &d) { d.next(); d.insert(); }, 1},
        HighlightCase{"InsertSaved", [](db::DataSet &d) { d.next(); d.insert(); fill(d, "N1"); d.post(); }, 1},
        HighlightCase{"InsertCancelled", [](db::DataSet &d) { d.next(); d.insert(); d.cancel(); }, 1},
        // Each insert used to leave the highlight one row further down.
        HighlightCase{"ThreeInsertsSaved",
                      [](db::DataSet &d) {
                          for (const char *code : {"N1", "N2", "N3"}) {
                              d.insert();
                              fill(d, code);
                              d.post();
                          }
                      },
                      0},
        HighlightCase{"AppendSaved", [](db::DataSet &d) { d.append(); fill(d, "N1"); d.post(); }, 4},
        HighlightCase{"AppendCancelled", [](db::DataSet &d) { d.next(); d.append(); d.cancel(); }, 3},
        HighlightCase{"EditCancelled", [](db::DataSet &d) { d.last(); d.edit(); fill(d, "X"); d.cancel(); }, 3},
        HighlightCase{"DeleteInTheMiddle", [](db::DataSet &d) { d.next(); d.deleteRecord(); }, 1},
        HighlightCase{"DeleteTheLast", [](db::DataSet &d) { d.last(); d.deleteRecord(); }, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GridTest, AFailingCalculationIsShownOnceAfterPainting)
{
    ds.onCalcFields = [](db::DataSet &) { throw core::Error(QStringLiteral("sin nombre")); };
    ds.invalidateCalculated();
    EXPECT_EQ(cell(1, 1), QString());
    EXPECT_EQ(cell(2, 1), QString());
    EXPECT_TRUE(boxes->texts().isEmpty()); // not while the view reads its cells
    QApplication::processEvents();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("sin nombre")});
}

} // namespace

namespace {

// A grid without columns of its own, as the capture dialog's: one column per field of the
// dataset, made again when the dataset comes back with other fields.
TEST_F(GridTest, WithoutColumnsEveryFieldIsAColumn)
{
    auto *plain = new ui::DBGrid(&window, QStringLiteral("DBGrid2"));
    db::DataSet other;
    db::DataSource otherSource(&other);
    db::RowSet first;
    first.columns = {{QStringLiteral("COD_CCOS"), db::FieldType::Integer, 0},
                     {QStringLiteral("NOM_CCOS"), db::FieldType::String, 20}};
    first.rows = {{10, QStringLiteral("Ventas")}};
    other.setRowSet(first);
    other.open();
    plain->setDataSource(&otherSource);
    ASSERT_EQ(plain->gridModel().columnCount(), 2);
    EXPECT_EQ(plain->gridModel().index(0, 1).data().toString(), QStringLiteral("Ventas"));
    other.fields()[0].setDisplayLabel(QStringLiteral("Código"));
    EXPECT_EQ(plain->gridModel().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));

    other.close();
    EXPECT_EQ(plain->gridModel().columnCount(), 0);
    db::RowSet second;
    second.columns = {{QStringLiteral("ARB_CONT"), db::FieldType::Integer, 0}};
    second.rows = {{3}, {4}};
    other.setRowSet(second);
    other.open();
    EXPECT_EQ(plain->gridModel().columnCount(), 1);
    EXPECT_EQ(plain->gridModel().index(1, 0).data().toString(), QStringLiteral("4"));
}

// The columns of a grid without columns of its own fit the rows in view, shown or not yet
// shown: the rows below are not read (a row far down with a long name does not widen its
// column), and the widths are those the header's fit to contents gives over the same rows.
class GridWidths : public GridTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        other.addField(QStringLiteral("COD_EMPL"), db::FieldType::Integer);
        other.addField(QStringLiteral("NOM_EMPL"), db::FieldType::String, 60);
        other.addField(QStringLiteral("DtfNombre"), db::FieldType::String, 60, db::FieldKind::Calculated);
        other.onCalcFields = [this](db::DataSet &d) {
            ++reads;
            d.fieldByName(QStringLiteral("DtfNombre")).setAsString(d.fieldByName(QStringLiteral("NOM_EMPL")).asString());
        };
        plain = new ui::DBGrid(&window, QStringLiteral("DBGrid2"));
        plain->setGeometry(0, 0, 380, 15 * plain->verticalHeader()->defaultSectionSize());
        plain->setDataSource(&otherSource);
        if (GetParam())
            showWindow();
    }
    void openRows(int count, int longRow)
    {
        db::RowSet rs;
        rs.columns = {{QStringLiteral("COD_EMPL"), db::FieldType::Integer, 0},
                      {QStringLiteral("NOM_EMPL"), db::FieldType::String, 60}};
        for (int i = 0; i < count; ++i)
            rs.rows.push_back({i, i == longRow ? QStringLiteral("Ana María de los Ángeles Rodríguez") : QStringLiteral("Ana")});
        other.close();
        other.setRowSet(std::move(rs));
        reads = 0;
        other.open();
    }
    std::vector<int> widths() const
    {
        std::vector<int> sizes;
        for (int c = 0; c < plain->gridModel().columnCount(); ++c)
            sizes.push_back(plain->horizontalHeader()->sectionSize(c));
        return sizes;
    }

    db::DataSet other;
    db::DataSource otherSource{&other};
    ui::DBGrid *plain = nullptr;
    int reads = 0;
};

TEST_P(GridWidths, FitTheRowsInViewOnly)
{
    openRows(3000, 2000);
    EXPECT_LT(reads, 20) << "rows read for the widths (the first row's values included)";
    const std::vector<int> fitted = widths();
    openRows(3000, 3); // the long name in view
    EXPECT_GT(widths()[1], fitted[1]);
    EXPECT_GT(widths()[2], fitted[2]) << "a calculated column too";
}

TEST_P(GridWidths, AreWhatTheFitToContentsGivesOverTheSameRows)
{
    for (const int longRow : {-1, 2}) {
        openRows(8, longRow); // every row in view
        const std::vector<int> fitted = widths();
        plain->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
        EXPECT_EQ(fitted, widths()) << "long row " << longRow;
    }
}

INSTANTIATE_TEST_SUITE_P(Grid, GridWidths, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "shown" : "notShownYet"); });

} // namespace

namespace {

// A dataset without persistent fields reopened while its controls are disabled (a report's
// walk, a query run again) has new fields: the grid finds its columns' fields again instead
// of reading those the close destroyed.
TEST_F(GridTest, AReopenWhileDisabledBindsTheNewFields)
{
    const auto packet = [](QString first, QString second) {
        db::RowSet rs;
        rs.columns = {{first, db::FieldType::String, 10}, {second, db::FieldType::String, 10}};
        rs.rows = {{first + u'1', second + u'1'}, {first + u'2', second + u'2'}};
        return rs;
    };
    db::DataSet plain;
    db::DataSource plainSource(&plain);
    plain.setRowSet(packet(QStringLiteral("COD_CCOS"), QStringLiteral("NOM_CCOS")));
    plain.open();
    ui::GridModel named;
    QAbstractItemModelTester namedTester(&named, QAbstractItemModelTester::FailureReportingMode::Fatal);
    named.setColumns({{QStringLiteral("NOM_CCOS"), {}, 0}});
    named.setDataSource(&plainSource);
    ui::GridModel everyField;
    QAbstractItemModelTester everyFieldTester(&everyField, QAbstractItemModelTester::FailureReportingMode::Fatal);
    everyField.setDataSource(&plainSource);
    ASSERT_EQ(named.index(1, 0).data().toString(), QStringLiteral("NOM_CCOS2"));
    ASSERT_EQ(everyField.index(0, 0).data().toString(), QStringLiteral("COD_CCOS1"));

    // As many rows, the columns the other way round.
    plain.disableControls();
    plain.close();
    plain.setRowSet(packet(QStringLiteral("NOM_CCOS"), QStringLiteral("COD_CCOS")));
    plain.open();
    plain.enableControls();

    EXPECT_EQ(named.fieldAt(0), plain.findField(QStringLiteral("NOM_CCOS")));
    EXPECT_EQ(named.index(1, 0).data().toString(), QStringLiteral("NOM_CCOS2"));
    EXPECT_EQ(everyField.headerData(0, Qt::Horizontal).toString(), QStringLiteral("NOM_CCOS"));
    EXPECT_EQ(everyField.index(0, 0).data().toString(), QStringLiteral("NOM_CCOS1"));
    EXPECT_EQ(everyField.index(0, 1).data().toString(), QStringLiteral("COD_CCOS1"));
    EXPECT_TRUE(boxes->texts().isEmpty());
}

} // namespace
