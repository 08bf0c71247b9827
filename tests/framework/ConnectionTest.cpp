// The connection from the login globals, the late-bound call, the company condition of the
// main command, and the form's ownership.
#include "tests/framework/FrameworkFixture.h"
#include "suite/framework/CompanyCondition.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>

namespace frameworktest {
namespace {

// The alias expected here is the demo database path that login() stored in SetUp; the test itself
// changes one global.
TEST_F(FrameworkTest, SqliteLoginReadsOnlyTheAlias)
{
    // login() leaves this global empty, so without a value here the empty host checked below would
    // prove nothing. The user and password are already filled by SetUp.
    gStParSrv = QStringLiteral("servidor");
    const server::ConnectionParams params = connectionParamsFromLogin();
    EXPECT_EQ(params.protocol, QStringLiteral("sqlite"));
    EXPECT_EQ(params.alias, path);
    // The server, user and password of the login are not the file's business.
    EXPECT_TRUE(params.host.isEmpty());
    EXPECT_TRUE(params.user.isEmpty());
    EXPECT_TRUE(params.password.isEmpty());
}

// Three globals are replaced on top of the SQLite login from SetUp. The user and password stay as
// login() set them, which is why the last two checks compare with the demo user and kPassword.
TEST_F(FrameworkTest, PostgresLoginReadsServerDatabaseUserAndPassword)
{
    gStProtocolo = QStringLiteral("postgres");
    gStParSrv = QStringLiteral("db.local");
    gStAliasCnx = QStringLiteral("quelvo");
    const server::ConnectionParams params = connectionParamsFromLogin();
    EXPECT_EQ(params.host, QStringLiteral("db.local"));
    EXPECT_EQ(params.alias, QStringLiteral("quelvo"));
    EXPECT_EQ(params.user, QString::fromLatin1(demo::kPayrollUser));
    EXPECT_EQ(params.password, kPassword);
}

// The refusal has to come from open(): an exception from the constructor would fall outside
// EXPECT_THROW and fail the test.
TEST_F(FrameworkTest, UnknownProtocolIsRefused)
{
    gStProtocolo = QStringLiteral("dcom");
    SDCOMConnection connection;
    EXPECT_THROW(connection.open(), core::ServerError);
    EXPECT_FALSE(connection.Connected());
}

TEST_F(FrameworkTest, MissingDatabaseFileIsRefused)
{
    // The protocol is still sqlite and the name lies in this test's own temporary directory, where
    // no such file was made. A backend that created the file on opening would fail here.
    gStAliasCnx = dir.filePath(QStringLiteral("no-such.db"));
    SDCOMConnection connection;
    EXPECT_THROW(connection.open(), core::ServerError);
    EXPECT_FALSE(connection.Connected());
}

// Nothing calls connection.open(); opening the dataset is what has to bring the connection up.
TEST_F(FrameworkTest, DatasetsConnectOnFirstUse)
{
    SDCOMConnection connection;
    SClientDataSet companies(QStringLiteral("CdsGnEmpre"));
    companies.setProviderName(QStringLiteral("DtsPGnEmpre"));
    companies.setRemoteServer(connection.server()); // before the connection exists
    companies.setCommandText(QStringLiteral("Select * from gn_empre where cod_empr = :pcod_empr"));
    // A company other than the 5 of the login, so the row is found through the parameter and not
    // through the session.
    companies.paramByName(QStringLiteral("pcod_empr")).setAsInteger(669);
    companies.open();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(companies.fieldByName(QStringLiteral("COD_EMSE")).asInteger(), 12);
}

TEST_F(FrameworkTest, LateBoundCallReachesTheServer)
{
    // SetUp clears gStCodiUsua and the other globals joined into the second argument, and login()
    // does not refill them, so args has to be built after the form has started.
    createForm().FormCreate();
    QVariantList args{QVariant(QVariantList{QStringLiteral("\"QGnTerce\", \"QBiEmple\"")}),
                      gStCodiUsua + u' ' + gStPassUsua + u' ' + gStCodiEmpr + gStTipoUsuario, QString(), QString(),
                      QVariant()};
    form->DCOMCnction.callMethod(QStringLiteral("BuscarPathProgramaArreglo"), args);
    // By reference: the server writes the user's type and code and the answer back.
    EXPECT_EQ(args[2].toString(), QStringLiteral("U"));
    EXPECT_EQ(args[3].toString(), QStringLiteral("NOMINA"));
    // Slot 4 went in as an empty QVariant and comes back as a list. The size is asserted, not just
    // expected, because answer[0] on an empty list would be out of range.
    const QVariantList answer = args[4].toList();
    ASSERT_EQ(answer.size(), 1);
    EXPECT_TRUE(answer[0].toString().contains(QStringLiteral("/opt/quelvo/programas"))) << answer[0].toString().toStdString();

    QVariantList none;
    // The call above succeeded on this same connection, so the error here comes from the method
    // name.
    EXPECT_THROW(form->DCOMCnction.callMethod(QStringLiteral("NoSuchMethod"), none), core::ServerError);
}

// The company condition appended to the screen's command.
struct ConditionCase {
    // Also used as the suffix of the generated test name, so it must be unique among the cases and
    // hold only letters and digits.
    const char *name;
    const char *base;
    const char *expected; // nullptr: refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConditionCase; otherwise a failure prints the raw bytes of the struct.
void PrintTo(const ConditionCase &c, std::ostream *out)
{
    *out << c.name;
}

// Built on the plain GoogleTest class: the condition is worked out from text alone and needs no
// database or login.
class CompanyConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(CompanyConditionTest, AppendsOrRefuses)
{
    const ConditionCase &c = GetParam();
    const QString base = QString::fromUtf8(c.base);
    // This must come before the comparison: fromUtf8 turns a null pointer into an empty string, so
    // a refused case would be compared with empty text.
    if (!c.expected) {
        EXPECT_THROW(withCompanyCondition(base), core::Error);
        return;
    }
    EXPECT_EQ(withCompanyCondition(base), QString::fromUtf8(c.expected));
}

// The base text is kept to the last character, line break included. In the comment case that break
// ends the "--" line; without it the appended condition would be part of the comment. The last
// case differs from FRM_COD_EMPR only in letter case, so the name check must ignore case.
INSTANTIATE_TEST_SUITE_P(
    Framework, CompanyConditionTest,
    ::testing::Values(
        ConditionCase{"NoWhere", "SELECT * FROM NM_DIZEM\r\n", "SELECT * FROM NM_DIZEM\r\n WHERE COD_EMPR = :FRM_COD_EMPR"},
        ConditionCase{"OwnWhereJoinsWithAnd", "SELECT * FROM NM_DIZEM where TIP_TERC = 'E'",
                      "SELECT * FROM NM_DIZEM where TIP_TERC = 'E' AND COD_EMPR = :FRM_COD_EMPR"},
        // A WHERE inside a sub-query, a quoted text or a comment is not the command's own.
        ConditionCase{"WhereOfASubqueryIsNotOwn",
                      "SELECT * FROM (SELECT * FROM NM_DIZEM WHERE DIS_PORC > 0) D",
                      "SELECT * FROM (SELECT * FROM NM_DIZEM WHERE DIS_PORC > 0) D WHERE COD_EMPR = :FRM_COD_EMPR"},
        ConditionCase{"WhereInQuotesIsNotOwn", "SELECT 'where' AS W, D.* FROM NM_DIZEM D",
                      "SELECT 'where' AS W, D.* FROM NM_DIZEM D WHERE COD_EMPR = :FRM_COD_EMPR"},
        ConditionCase{"WhereInACommentIsNotOwn", "SELECT * FROM NM_DIZEM -- where\r\n",
                      "SELECT * FROM NM_DIZEM -- where\r\n WHERE COD_EMPR = :FRM_COD_EMPR"},
        // Appended after these, the condition would make the command invalid.
        ConditionCase{"OrderByIsRefused", "SELECT * FROM NM_DIZEM ORDER BY RMT_DISE", nullptr},
        ConditionCase{"UnionIsRefused", "SELECT * FROM NM_DIZEM UNION SELECT * FROM NM_DIZEM", nullptr},
        ConditionCase{"ParameterNameTakenIsRefused", "SELECT * FROM NM_DIZEM WHERE COD_EMPR = :frm_cod_empr", nullptr}),
    [](const ::testing::TestParamInfo<ConditionCase> &info) { return std::string(info.param.name); });

TEST_F(FrameworkTest, FormGoesWithItsOwner)
{
    auto *owner = new QObject;
    // The QPointer turns null when the form is destroyed, so the check after the delete never
    // touches freed memory. The fixture's own form stays null, and TearDown deletes nothing.
    QPointer<TestForm> screen = new TestForm(owner);
    delete owner;
    EXPECT_TRUE(screen.isNull());
}

TEST_F(FrameworkTest, FormDeletedFirstLeavesNothingWithItsOwner)
{
    QObject localOwner;
    delete new TestForm(&localOwner);
    // Anything left here would outlive its form until localOwner is destroyed at the end of the
    // test.
    EXPECT_TRUE(localOwner.children().isEmpty());
}

TEST_F(FrameworkTest, ResizeEntriesResizeTheForm)
{
    TestForm &screen = createForm();
    screen.CambiarTamano(900, 600);
    EXPECT_EQ(screen.size(), QSize(900, 600));
    // Only the height is given; the width of 900 from the call before must survive.
    screen.CambiarAltura(550);
    EXPECT_EQ(screen.size(), QSize(900, 550));
}

TEST_F(FrameworkTest, ComponentsCarryTheirNames)
{
    // FormCreate is not called, so the names must already be set once the form is constructed.
    TestForm &screen = createForm();
    for (const char *name : {"spbReporte", "spbPreview", "DBQbe1", "NotasQuelvo", "PnlFiltQbe", "QNvgdrFrm", "DBGFrm",
                             "cmbEmpresa", "MMnFrm", "ScBFrm", "PnlFrmPrncpal", "Panel2", "PnlGrdFrm", "pnlAuditor",
                             "PnlStatus", "GridPanel1", "PnlQuelvo", "PnlMenu", "ImgQuelvo"})
        EXPECT_NE(screen.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    // Looked up apart from the list above because a QAction is not a QWidget.
    for (const char *name : {"Imprimir3", "PrepararPgina1", "Imprimir1"})
        EXPECT_NE(screen.findChild<QAction *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_NE(screen.findChild<QMenu *>(QStringLiteral("Archivo1")), nullptr);
    EXPECT_EQ(screen.ScBFrm->widget(), screen.areaEdicion());
}

} // namespace
} // namespace frameworktest
