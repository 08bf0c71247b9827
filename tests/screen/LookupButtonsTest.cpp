// The six lookup buttons of the screen: the query each one builds for the company in use,
// when they open the capture at all, and what picking a row writes into the edited row.
#include "tests/screen/ScreenFixture.h"

#include "capture/DLLUFORM.h"
#include "store/DNmDiZem.h"
#include "suite/controls/TQPField.h"
#include "suite/server/AppServer.h"

#include <QPushButton>

using namespace screentest;

namespace {

// Clicks the lookup buttons of the loaded screen and checks the query lines they build, whether
// the capture opens, and the fields a pick fills in. A test loads a company with open(), puts the
// dataset in edit or insert, since a click while browsing opens nothing, and then clicks. Where
// only the query matters the capture is rejected at once; where the pick matters a queued handler
// chooses a row and accepts. Changes to the stored parameters are made before the load.
class LookupButtons : public ScreenTest {
protected:
    void open(const char *company)
    {
        // A failure here ends only this helper, so the test goes on without a screen and fails
        // further down.
        ASSERT_NE(load(QStringLiteral("DEMO"), QString::fromLatin1(company)), 0u)
            << dialogs->texts().join(u'\n').toStdString();
        dialogs->clear();
    }
    void changeDatabase(const QString &statement)
    {
        // A separate connection to the test's own database file, so the statement can run before
        // the screen is loaded.
        server::ConnectionParams file;
        file.protocol = QStringLiteral("sqlite");
        file.alias = path;
        server::connectServer(file)->backend().execute(statement, {}, {});
    }
    SClientDataSet &rows() const { return DtmNmDiZem->QryNmDiZem; }
    db::Field &field(const char *name) const { return rows().fieldByName(QString::fromLatin1(name)); }
    TQPField &button(const char *name) const { return *component<TQPField>(QString::fromLatin1(name)); }

    // A click with the capture closed at once; the lines the button handed over.
    QStringList click(const char *name)
    {
        // This becomes the answer for modal dialogs without a queued handler and stays set for the
        // rest of the test, so a query entry opened inside the capture is rejected too.
        dialogs->setDefaultModalHandler([](QDialog &d) { d.reject(); });
        button(name).click();
        return button(name).SQL;
    }
};

struct QueryCase {
    const char *name;
    const char *button;
    QStringList lines;
};

// GoogleTest finds this by its argument type and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const QueryCase &c, std::ostream *out) { *out << c.name; }

class ButtonQuery : public LookupButtons, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(ButtonQuery, ForCompany5AndAccountingCode12)
{
    const QueryCase &c = GetParam();
    open("5");
    // The tree queries filter by this code and the others by the company. Setting it to 12 while
    // the company is 5 makes a mix-up of the two visible.
    DtmNmDiZem->gEmpresaZemar = 12;
    rows().edit();
    EXPECT_EQ(click(c.button), c.lines);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
}

// The three lines shared by the branch, project and area queries, which differ in the TAR_CODI
// condition; the branch query may add a fourth.
QStringList treeLines(const char *kind)
{
    return {QStringLiteral("SELECT ARB_CONT, ARB_CODI, ARB_NOMB FROM IC_ARBOL"), QStringLiteral("WHERE EMP_CODI = 12"),
            QString::fromLatin1(kind)};
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Screen, ButtonQuery,
    ::testing::Values(
        QueryCase{"Employees", "QPFldCOD_EMPL",
                  {QStringLiteral("SELECT A.COD_EMPL, A.NOM_EMPL, A.APE_EMPL, B.NRO_CONT, A.COD_INTE"),
                   QStringLiteral("FROM BI_EMPLE A, NM_CONTR B"), QStringLiteral("WHERE A.COD_EMPR = B.COD_EMPR"),
                   QStringLiteral("  AND A.COD_EMPL = B.COD_EMPL"), QStringLiteral("  AND A.COD_EMPR = 5")}},
        QueryCase{"ThirdParties", "QPFldCOD_TERC",
                  {QStringLiteral("select cod_terc, nom_terc, ape_terc from gn_terce"), QStringLiteral("where cod_empr = 5")}},
        QueryCase{"CostCentres", "QPFldCOD_CCOS",
                  {QStringLiteral("select cod_ccos, nom_ccos from gn_ccost"), QStringLiteral("where cod_empr = 5")}},
        // Company 5's EXC_SUSE is "S": branch "0" is left out.
        QueryCase{"Branches", "QPFldARB_CSUC",
                  treeLines("  AND TAR_CODI = 2") << QStringLiteral("AND ARB_CODI <> '0' ")},
        QueryCase{"Projects", "QPFldARB_CPRO", treeLines("  AND TAR_CODI = 4")},
        QueryCase{"Areas", "QPFldARB_CARE", treeLines("  AND TAR_CODI = 1")}),
    [](const auto &info) { return std::string(info.param.name); });

struct ExcSuseCase {
    const char *name;
    const char *statement;
    // 4 is the three tree lines plus the one that leaves out branch "0"; 3 is the tree lines
    // alone.
    int lines;
};

void PrintTo(const ExcSuseCase &c, std::ostream *out) { *out << c.name; }

class BranchQuery : public LookupButtons, public ::testing::WithParamInterface<ExcSuseCase> {};

TEST_P(BranchQuery, LeavesBranchZeroOutOnlyForAnUpperCaseS)
{
    // Changed before the load, so that the screen reads the parameters in their new state.
    changeDatabase(QString::fromLatin1(GetParam().statement));
    open("5"); // the first row is an employee's: the cost-centre switch loads the parameters
    rows().edit();
    EXPECT_EQ(click("QPFldARB_CSUC").size(), GetParam().lines);
}

// Only the exact value "S" adds the condition. A lower-case letter, an empty value and an absent
// parameter row all keep branch "0" in the list.
INSTANTIATE_TEST_SUITE_P(
    ExcSuse, BranchQuery,
    ::testing::Values(ExcSuseCase{"UpperS", "UPDATE NM_PARIC SET EXC_SUSE = 'S' WHERE COD_EMPR = 5", 4},
                      ExcSuseCase{"N", "UPDATE NM_PARIC SET EXC_SUSE = 'N' WHERE COD_EMPR = 5", 3},
                      ExcSuseCase{"LowerS", "UPDATE NM_PARIC SET EXC_SUSE = 's' WHERE COD_EMPR = 5", 3},
                      ExcSuseCase{"Empty", "UPDATE NM_PARIC SET EXC_SUSE = '' WHERE COD_EMPR = 5", 3},
                      ExcSuseCase{"NoParameterRow", "DELETE FROM NM_PARIC WHERE COD_EMPR = 5", 3}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LookupButtons, WhileBrowsingNoButtonOpensTheCapture)
{
    open("5");
    for (const char *name : {"QPFldCOD_EMPL", "QPFldCOD_TERC", "QPFldARB_CSUC", "QPFldARB_CPRO", "QPFldARB_CARE", "QPFldCOD_CCOS"})
        click(name);
    // No title means no dialog was opened, and the empty texts show that the clicks are ignored
    // without a message.
    EXPECT_TRUE(dialogs->modalTitles().isEmpty());
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(LookupButtons, PeopleOpenOnTheQueryByExampleTheOthersListEveryRow)
{
    open("5");
    rows().edit();
    for (const char *name : {"QPFldCOD_EMPL", "QPFldCOD_TERC", "QPFldARB_CSUC", "QPFldARB_CPRO", "QPFldARB_CARE", "QPFldCOD_CCOS"})
        click(name);
    // The entry of the query by example opens inside the capture of the two lists of people.
    EXPECT_EQ(dialogs->modalTitles().size(), 8) << dialogs->modalTitles().join(u'|').toStdString();
    // Titles are recorded as dialogs open, so the first belongs to the employees' capture and not
    // to the entry inside it. The total of 8 is six captures plus two entries.
    EXPECT_EQ(dialogs->modalTitles().first(), QStringLiteral(" Lista de Empleados"));
    EXPECT_TRUE(dialogs->modalTitles().contains(QStringLiteral(" Lista de Centros de Costo")));
}

TEST_F(LookupButtons, ASecondClickBuildsTheSameLines)
{
    open("5");
    rows().edit();
    const QStringList first = click("QPFldCOD_CCOS");
    // Lines appended to those of the first click would make this list longer than the first.
    EXPECT_EQ(click("QPFldCOD_CCOS"), first);
}

TEST_F(LookupButtons, AfterAChangeOfCompanyTheNextClickQueriesTheNewOne)
{
    open("5");
    chooseCompany(20);
    rows().edit();
    EXPECT_EQ(click("QPFldCOD_TERC").last(), QStringLiteral("where cod_empr = 20"));
    EXPECT_EQ(click("QPFldARB_CARE").at(1), QStringLiteral("WHERE EMP_CODI = 20"));
}

TEST_F(LookupButtons, PickingABranchWritesTheConsecutiveBeforeTheCode)
{
    open("5");
    form().QNvgdrFrm->button(TQNavegador::nbInsert)->click();
    dialogs->pushModalHandler([](QDialog &d) {
        // Casting to a reference throws if some other dialog opened, so a wrong order cannot go
        // unnoticed.
        auto &capture = dynamic_cast<TCaptura &>(d);
        ASSERT_TRUE(capture.CdsTmp.locate(QStringLiteral("ARB_CODI"), {QStringLiteral("03")}));
        capture.BitBtnAceptar->click();
    });
    button("QPFldARB_CSUC").click();

    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    // The picked row has code "03" and consecutive 4. The two values differ, so writing them into
    // each other's fields would show.
    EXPECT_EQ(field("ARB_SUCU").asInteger(), 4);
    EXPECT_EQ(field("ARB_CSUC").displayText(), QStringLiteral("03"));
    EXPECT_EQ(field("DtfNmbSucur").asString().trimmed(), QStringLiteral("Cali - Granada"));
}

TEST_F(LookupButtons, PickingAnEmployeeWritesIdentificationThenContract)
{
    open("5");
    form().QNvgdrFrm->button(TQNavegador::nbInsert)->click();
    // Queued first because the capture opens before the entry inside it. By the time this handler
    // looks for the contract, the entry has been accepted and the rows are listed.
    dialogs->pushModalHandler([](QDialog &d) {
        auto &capture = dynamic_cast<TCaptura &>(d);
        ASSERT_TRUE(capture.CdsTmp.locate(QStringLiteral("NRO_CONT"), {QStringLiteral("5-0004")}));
        capture.BitBtnAceptar->click();
    });
    // The entry stated with nothing lists every contract.
    dialogs->pushModalHandler([](QDialog &d) { d.accept(); });
    // Both handlers must be queued by now: the click returns only after the two dialogs have
    // closed.
    button("QPFldCOD_EMPL").click();

    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(u'\n').toStdString();
    EXPECT_EQ(field("COD_EMPL").displayText(), QStringLiteral("100234567890"));
    // The identification's own fill-in took the first active contract; the capture's wins.
    EXPECT_EQ(field("NRO_CONT").displayText(), QStringLiteral("5-0004"));
    EXPECT_EQ(field("DtfNmbEmple").asString().trimmed(), QStringLiteral(u"Juan Sebastián"));
}

} // namespace
