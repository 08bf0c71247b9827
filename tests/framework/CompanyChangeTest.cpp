// A change of company by the user, and the rows saved and deleted through the navigator
// reaching the database.
#include "tests/framework/FrameworkFixture.h"
#include "suite/controls/TQNavegador.h"
#include "suite/controls/TQsCmbCodigo.h"
#include "platform/ui/Guard.h"

namespace frameworktest {
namespace {

class StartedScreenTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        createForm().FormCreate();
        form->events.clear();
    }

    TestForm &screen() { return *form; }
    SClientDataSet &rows() { return form->QryNmDiZem; }
};

TEST_F(StartedScreenTest, SelectorChangeMovesTheScreenToTheOtherCompany)
{
    screen().cmbEmpresa->setItemIndex(1);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(ui::application().tag(), 20);
    // The context is the new company's while the rows are still the old ones; then they follow.
    EXPECT_EQ(screen().events, (QStringList{QStringLiteral("change 20 with rows"), QStringLiteral("open 20")}));
    EXPECT_EQ(rows().recordCount(), count(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR = 20")));
    EXPECT_EQ(companiesOf(rows()), std::set<int>{20});
}

TEST_F(StartedScreenTest, RefusedChangeLeavesTheScreenInTheOldCompany)
{
    screen().refusals = {{20, QStringLiteral("Empresa rechazada!!!")}};
    const int before = rows().recordCount();
    screen().cmbEmpresa->setItemIndex(1);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Empresa rechazada!!!")});
    EXPECT_EQ(ui::application().tag(), 5);
    EXPECT_EQ(screen().cmbEmpresa->itemIndex(), 0);
    // The screen's context is set again for the company it stays in; the rows are not read again.
    EXPECT_EQ(screen().events, (QStringList{QStringLiteral("change 20 with rows"), QStringLiteral("change 5 with rows")}));
    EXPECT_EQ(rows().recordCount(), before);
    EXPECT_EQ(companiesOf(rows()), std::set<int>{5});
}

// Going back to the company the screen stays in may fail too (the server that refused the
// change is still away): the user sees one box for the one failure.
struct FailedBackCase {
    const char *name;
    const char *backText;
    QString shown;
};

void PrintTo(const FailedBackCase &c, std::ostream *out) { *out << c.name; }

class FailedChangeBack : public StartedScreenTest, public ::testing::WithParamInterface<FailedBackCase> {};

TEST_P(FailedChangeBack, ShowsOneBox)
{
    const FailedBackCase &c = GetParam();
    screen().refusals = {{20, QStringLiteral("Servidor no disponible")}, {5, QString::fromUtf8(c.backText)}};
    screen().cmbEmpresa->setItemIndex(1);
    EXPECT_EQ(dialogs->texts(), QStringList{c.shown});
    EXPECT_EQ(ui::application().tag(), 5);
    EXPECT_EQ(screen().cmbEmpresa->itemIndex(), 0);
    EXPECT_EQ(screen().events, (QStringList{QStringLiteral("change 20 with rows"), QStringLiteral("change 5 with rows")}));
}

INSTANTIATE_TEST_SUITE_P(
    CompanyChange, FailedChangeBack,
    ::testing::Values(FailedBackCase{"TheSameWay", "Servidor no disponible", QStringLiteral("Servidor no disponible")},
                      // Another failure on the way back is told in the same box.
                      FailedBackCase{"AnotherWay", "Empresa sin permisos",
                                     QStringLiteral("Servidor no disponible\n\nAl volver a la empresa 5: Empresa sin permisos")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StartedScreenTest, RowBeingEditedIsSavedBeforeTheChange)
{
    rows().first();
    rows().edit();
    rows().fieldByName(QStringLiteral("NRO_PRES")).setAsString(QStringLiteral("PRES-77"));
    screen().cmbEmpresa->setItemIndex(1);
    EXPECT_EQ(ui::application().tag(), 20);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR = 5 AND NRO_PRES = 'PRES-77'")), 1);
}

// A new row of company 5 for a contract of 79456123. Contract 5-0001 already holds 60 and 40:
// any share there is refused by the server's share rule; without a contract 1 is accepted.
const char *const kFullContract = "5-0001";
void fillNewRow(db::DataSet &data, const char *contract = nullptr, double share = 1);

TEST_F(StartedScreenTest, RefusedSaveOfTheRowBeingEditedStopsTheChange)
{
    rows().append();
    fillNewRow(rows(), kFullContract, 10);
    screen().cmbEmpresa->setItemIndex(1);
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_EQ(ui::application().tag(), 5);
    EXPECT_EQ(screen().cmbEmpresa->itemIndex(), 0);
    EXPECT_TRUE(screen().events.isEmpty());
    EXPECT_EQ(rows().state(), db::DataSetState::Insert);
    EXPECT_EQ(rows().fieldByName(QStringLiteral("DIS_PORC")).asFloat(), 10.0);
}

void fillNewRow(db::DataSet &data, const char *contract, double share)
{
    data.fieldByName(QStringLiteral("COD_EMPR")).setAsInteger(5);
    data.fieldByName(QStringLiteral("COD_EMPL")).setAsFloat(79456123);
    if (contract)
        data.fieldByName(QStringLiteral("NRO_CONT")).setAsString(QString::fromLatin1(contract));
    data.fieldByName(QStringLiteral("TIP_TERC")).setAsString(QStringLiteral("E"));
    data.fieldByName(QStringLiteral("DIS_PORC")).setAsFloat(share);
    data.fieldByName(QStringLiteral("RMT_DISE")).setAsInteger(1); // taken: the server gives the next
}

TEST_F(StartedScreenTest, SavedRowReachesTheDatabaseUnderTheNumberTheScreenShows)
{
    const qint64 next = count(QStringLiteral("SELECT MAX(RMT_DISE) FROM NM_DIZEM WHERE COD_EMPR = 5")) + 1;
    screen().QNvgdrFrm->btnClick(TQNavegador::nbInsert);
    fillNewRow(rows());
    screen().QNvgdrFrm->btnClick(TQNavegador::nbPost);
    EXPECT_EQ(rows().state(), db::DataSetState::Browse);
    EXPECT_EQ(rows().fieldByName(QStringLiteral("RMT_DISE")).asInteger(), next);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR = 5 AND RMT_DISE = ?1"), {next}), 1);
    EXPECT_EQ(rows().changeCount(), 0);
}

TEST_F(StartedScreenTest, DeletedRowLeavesTheDatabase)
{
    rows().last();
    const int running = rows().fieldByName(QStringLiteral("RMT_DISE")).asInteger();
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR = 5"));
    dialogs->pushAnswer(QMessageBox::Ok);
    screen().QNvgdrFrm->btnClick(TQNavegador::nbDelete);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR = 5 AND RMT_DISE = ?1"), {running}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR = 5")), before - 1);
}

TEST_F(StartedScreenTest, RefusedSaveKeepsTheRowInTheUsersHands)
{
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM"));
    screen().QNvgdrFrm->btnClick(TQNavegador::nbInsert);
    fillNewRow(rows(), kFullContract, 10);
    // Through the navigator's guard, as a click: the error is shown, nothing escapes.
    ui::guarded([&] { screen().QNvgdrFrm->btnClick(TQNavegador::nbPost); });
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_EQ(rows().state(), db::DataSetState::Insert);
    EXPECT_EQ(rows().fieldByName(QStringLiteral("DIS_PORC")).asFloat(), 10.0);
    EXPECT_EQ(rows().fieldByName(QStringLiteral("NRO_CONT")).asString().trimmed(), QString::fromLatin1(kFullContract));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM")), before);
}

} // namespace
} // namespace frameworktest
