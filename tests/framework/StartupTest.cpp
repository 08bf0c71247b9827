// The base start-up on the demo database: login check and session globals, the user's
// companies in the selector, the company context before the rows, the company's rows only.
#include "tests/framework/FrameworkFixture.h"
#include "suite/controls/TQsCmbCodigo.h"
#include "suite/server/AppServer.h"
#include "tests/support/TestPasswords.h"

#include <QLabel>

namespace frameworktest {
namespace {

// The user and company go in with blanks around them and must come out trimmed: "  NOMINA "
// becomes "NOMINA" and " 5 " becomes "5". The type "U" is not among the values given to login(),
// so the start-up has to obtain it itself.
TEST_F(FrameworkTest, GoodLoginFillsTheSessionGlobals)
{
    login(QStringLiteral("  NOMINA "), kPassword, QStringLiteral(" 5 "));
    createForm().FormCreate();
    EXPECT_EQ(gStCodiUsua, QStringLiteral("NOMINA"));
    EXPECT_EQ(gStPassUsua, kPassword);
    EXPECT_EQ(gStCodiEmpr, QStringLiteral("5"));
    EXPECT_EQ(gStTipoUsuario, QStringLiteral("U"));
    EXPECT_EQ(form->NotasQuelvo->Usuario, QStringLiteral("NOMINA"));
}

TEST_F(FrameworkTest, WrongPasswordIsRefusedAndFillsNothing)
{
    login(QString::fromLatin1(demo::kPayrollUser), QStringLiteral("otra"), QStringLiteral("5"));
    // The form is made outside EXPECT_THROW so that it can still be examined after FormCreate()
    // has thrown.
    TestForm &screen = createForm();
    EXPECT_THROW(screen.FormCreate(), core::ServerError);
    for (const QString *global : {&gStCodiUsua, &gStPassUsua, &gStCodiEmpr, &gStTipoUsuario})
        EXPECT_TRUE(global->isEmpty()) << global->toStdString();
    // An empty selector, no recorded event and a closed dataset show that the refusal came before
    // companies or rows were read.
    EXPECT_EQ(screen.cmbEmpresa->count(), 0);
    EXPECT_TRUE(screen.events.isEmpty());
    EXPECT_FALSE(screen.QryNmDiZem.isActive());
}

TEST_F(FrameworkTest, SelectorListsOnlyTheUsersCompanies)
{
    TestForm &screen = createForm();
    screen.FormCreate();
    // NOMINA may use 5 and 20, not 669.
    ASSERT_EQ(screen.cmbEmpresa->codigos(), (QStringList{QStringLiteral("5"), QStringLiteral("20")}));
    // The names are read from the database so the test need not repeat them. ORDER BY makes row 0
    // company 5 and row 1 company 20, the order of the codes asserted above.
    const db::RowSet names = query(QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR IN (5, 20) ORDER BY COD_EMPR"));
    EXPECT_EQ(screen.cmbEmpresa->items(),
              (QStringList{QStringLiteral("5 - ") + db::valueToText(names.rows[0][0]).trimmed(),
                           QStringLiteral("20 - ") + db::valueToText(names.rows[1][0]).trimmed()}));
    EXPECT_EQ(screen.cmbEmpresa->itemIndex(), 0);
}

TEST_F(FrameworkTest, CompanyContextComesBeforeTheRows)
{
    // Company 20 is not the first in code order, so a start-up that ignored the login's company
    // and took the first one would fail here.
    login(QString::fromLatin1(demo::kDemoUser), kPassword, QStringLiteral("20"));
    TestForm &screen = createForm();
    screen.FormCreate();
    // The list is compared whole, so number and order both count: one change while the dataset is
    // still closed, then one open. A second open would add an entry and fail.
    EXPECT_EQ(screen.events, (QStringList{QStringLiteral("change 20 before rows"), QStringLiteral("open 20")}));
    EXPECT_EQ(ui::application().tag(), 20);
    EXPECT_EQ(screen.cmbEmpresa->codigo(), QStringLiteral("20"));
    EXPECT_TRUE(screen.StbEmpresa->text().startsWith(QStringLiteral("20 - ")));
}

TEST_F(FrameworkTest, MainDatasetHoldsTheCurrentCompanysRowsOnly)
{
    TestForm &screen = createForm();
    screen.FormCreate();
    const qint64 expected = count(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR = 5"));
    // Both assertions keep the test from passing for nothing: without rows in company 5, or
    // without rows in another company, a missing filter would go unnoticed.
    ASSERT_GT(expected, 0);
    ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR <> 5")), 0);
    EXPECT_EQ(screen.QryNmDiZem.recordCount(), expected);
    // An empty dataset would give an empty set, so this fails on missing rows as well as on
    // foreign ones.
    EXPECT_EQ(companiesOf(screen.QryNmDiZem), std::set<int>{5});
    EXPECT_TRUE(screen.QryNmDiZem.applyOnPost());
    // The base command stays free of any WHERE although the rows are filtered: the company
    // condition is kept apart from it.
    EXPECT_EQ(screen.sqlPrincipal(), QStringLiteral("SELECT * FROM NM_DIZEM"));
}

TEST_F(FrameworkTest, UsersQueryKeepsTheCompanyCondition)
{
    TestForm &screen = createForm();
    screen.FormCreate();
    // Tag 1: a condition of the user joins the company's; "1=1" would otherwise show every company.
    EXPECT_EQ(screen.DBQbe1->tag(), 1);
    screen.DBQbe1->Qquery(QStringLiteral(" AND 1=1"));
    EXPECT_EQ(companiesOf(screen.QryNmDiZem), std::set<int>{5});
}

TEST_F(FrameworkTest, WithoutOpeningTheRowsWaitForTheUsersQuery)
{
    TestForm &screen = createForm();
    // Only the filter flag is set, so FormCreate() sets the company context and leaves the dataset
    // closed. The event list then lacks the "open 5" entry.
    screen.parametro = kParametroFiltrarEmpresa;
    screen.FormCreate();
    EXPECT_EQ(screen.events, QStringList{QStringLiteral("change 5 before rows")});
    EXPECT_FALSE(screen.QryNmDiZem.isActive());
    // An empty condition still counts as a query: it opens the dataset, and the company's
    // condition holds though the user added none.
    screen.DBQbe1->Qquery(QString());
    EXPECT_EQ(companiesOf(screen.QryNmDiZem), std::set<int>{5});
}

TEST_F(FrameworkTest, WithoutTheCompanyFilterTheCommandIsTheScreens)
{
    login(QString::fromLatin1(demo::kDemoUser), kPassword, QStringLiteral("5"));
    TestForm &screen = createForm();
    // The opposite choice: the rows are opened at once and the company filter is left out, so the
    // count is the whole table's and the tag is 0 instead of 1.
    screen.parametro = kParametroAbrirFilas;
    screen.FormCreate();
    EXPECT_EQ(screen.QryNmDiZem.recordCount(), count(QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM")));
    EXPECT_EQ(screen.DBQbe1->tag(), 0);
}

// The start company: the login's when allowed, the first allowed when none is given.
struct StartCase {
    // Becomes part of the test's name, so it may hold only characters GoogleTest accepts there,
    // such as letters and digits.
    const char *name;
    const char *user;
    const char *company;
    int expectedTag; // 0: refused
};

// GoogleTest finds this function through the argument's namespace and uses it to name the case in
// messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const StartCase &c, std::ostream *out)
{
    *out << c.name;
}

class StartCompanyTest : public FrameworkTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartCompanyTest, ChoosesOrRefuses)
{
    const StartCase &c = GetParam();
    login(QString::fromLatin1(c.user), kPassword, QString::fromLatin1(c.company));
    TestForm &screen = createForm();
    if (c.expectedTag == 0) {
        // Any core::Error will do: what matters is that the start-up stops with no company change
        // and no open dataset.
        EXPECT_THROW(screen.FormCreate(), core::Error);
        EXPECT_TRUE(screen.events.isEmpty());
        EXPECT_FALSE(screen.QryNmDiZem.isActive());
        return;
    }
    screen.FormCreate();
    EXPECT_EQ(ui::application().tag(), c.expectedTag);
    // The global must hold the company chosen, not the text typed: in NoneGivenTakesTheFirst the
    // login gives "" and the global ends as "5".
    EXPECT_EQ(gStCodiEmpr, core::plainDigits(static_cast<qint64>(c.expectedTag)));
    EXPECT_EQ(companiesOf(screen.QryNmDiZem), std::set<int>{c.expectedTag});
}

INSTANTIATE_TEST_SUITE_P(
    Framework, StartCompanyTest,
    ::testing::Values(StartCase{"LoginCompany", "DEMO", "669", 669},
                      StartCase{"SecondOfTheUsers", "NOMINA", "20", 20},
                      // No company given: the first of the user's, in code order.
                      StartCase{"NoneGivenTakesTheFirst", "NOMINA", "", 5},
                      // 669 exists but is not NOMINA's: the screen never opens on it.
                      StartCase{"NotTheUsersIsRefused", "NOMINA", "669", 0},
                      StartCase{"UnknownCompanyIsRefused", "DEMO", "77", 0}),
    [](const ::testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

// After the host's login in the same process the start-up's own check is spared the key
// derivation for that sign-in only: it still refuses what a load entry called with other
// values (a forged call) would bring in.
struct AfterSignInCase {
    const char *name;
    const char *user;
    const char *password;
    const char *changedUser;     // whose password is changed after the sign-in, if any
    const char *changedPassword; // to this one
    bool accepted;
};

void PrintTo(const AfterSignInCase &c, std::ostream *out)
{
    *out << c.name;
}

class StartUpAfterSignIn : public FrameworkTest, public ::testing::WithParamInterface<AfterSignInCase> {};

TEST_P(StartUpAfterSignIn, ChecksTheLoginValuesItIsGiven)
{
    const AfterSignInCase &c = GetParam();
    server::ConnectionParams params;
    params.protocol = QStringLiteral("sqlite");
    params.alias = path;
    // Plays the host's login, which every case builds on. The cases write this password out as
    // "secreto 1", so kPassword must keep that value.
    ASSERT_EQ(server::connectServer(params)->checkLogin(QStringLiteral("NOMINA"), kPassword), QStringLiteral("U"));
    // The change goes straight to the file over another connection, after the sign-in has
    // succeeded, so whatever the process remembers of that sign-in is out of date. A null user
    // means no change.
    if (c.changedUser)
        server::openSqliteBackend(path, server::SqliteOpenMode::OpenExisting)
            ->execute(QStringLiteral("UPDATE GN_USUAR SET PAS_HASH = ?1 WHERE COD_USUA = ?2"),
                      {testsupport::hashPassword(QString::fromUtf8(c.changedPassword)), QString::fromLatin1(c.changedUser)},
                      {db::FieldType::String, db::FieldType::String});

    login(QString::fromLatin1(c.user), QString::fromUtf8(c.password), QStringLiteral("5"));
    TestForm &screen = createForm();
    if (!c.accepted) {
        // A try block instead of EXPECT_THROW, because the message is compared too. It is the same
        // for every refused case, whatever the cause.
        try {
            screen.FormCreate();
            ADD_FAILURE() << "the start-up let the login in";
        } catch (const core::ServerError &error) {
            EXPECT_EQ(error.message(), QStringLiteral(u"Usuario o contraseña no válidos!!!"));
        }
        EXPECT_TRUE(gStCodiUsua.isEmpty() && gStPassUsua.isEmpty());
        EXPECT_FALSE(screen.QryNmDiZem.isActive());
        return;
    }
    screen.FormCreate();
    // The user is the one given to the start-up, not the one who signed in: DEMO in
    // AnotherUserWithTheirOwnPassword, though NOMINA signed in first.
    EXPECT_EQ(gStCodiUsua, QString::fromLatin1(c.user));
    EXPECT_TRUE(screen.QryNmDiZem.isActive());
}

// DEMO starts with the same password as NOMINA, so both DEMO cases first give DEMO another one.
// Otherwise "secreto 1" would be right for DEMO as well and its refusal could not be expected.
INSTANTIATE_TEST_SUITE_P(
    Framework, StartUpAfterSignIn,
    ::testing::Values(AfterSignInCase{"TheSignedInLogin", "NOMINA", "secreto 1", nullptr, nullptr, true},
                      AfterSignInCase{"AWrongPassword", "NOMINA", "secreto 2", nullptr, nullptr, false},
                      // Another user, whose own password is another: the sign-in's is refused for them.
                      AfterSignInCase{"AnotherUserWithTheSignedInPassword", "DEMO", "secreto 1", "DEMO", "de demo", false},
                      AfterSignInCase{"AnotherUserWithTheirOwnPassword", "DEMO", "de demo", "DEMO", "de demo", true},
                      // The user's password changed since the sign-in: the old one no longer opens.
                      AfterSignInCase{"ThePasswordChangedSinceTheSignIn", "NOMINA", "secreto 1", "NOMINA", "nueva", false},
                      AfterSignInCase{"TheNewPasswordAfterAChange", "NOMINA", "nueva", "NOMINA", "nueva", true}),
    [](const ::testing::TestParamInfo<AfterSignInCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace frameworktest
