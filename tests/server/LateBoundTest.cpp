// The late-bound methods of the server: the program paths asked at every company change,
// with the credentials checked first, and the login of the host.
#include "tests/server/ServerFixture.h"
#include "tests/postgres/PostgresDatabase.h"
#include "platform/core/CommaText.h"

namespace servertest {
namespace {

const QString kProgramList = QStringLiteral("\"QGnTerce\", \"QGnCCost\",\"QBiEmple\",\"QNmContr\"");
const QString kPassword = QStringLiteral("my secret");

// The password DEMO signs in with: on PostgreSQL its role's, which the server itself checks.
QString signInPassword(Engine engine)
{
    return engine == Engine::PostgreSQL ? enginetest::testRolePassword() : kPassword;
}

// Credentials written with kPassword, with the engine's password in its place.
QString credentialsOn(Engine engine, const char *credentials)
{
    return QString::fromUtf8(credentials).replace(kPassword, signInPassword(engine));
}

class LateBound : public ServerTest {
public:
    // The five arguments as the screen passes them at a company change.
    static QVariantList arguments(const QString &credentials)
    {
        return {QVariant(QVariantList{kProgramList}), credentials, QStringLiteral("X"), QStringLiteral("DEMO"), QVariant()};
    }

protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        database->addUser(QStringLiteral("DEMO"), signInPassword(engine()), QStringLiteral("A"), {7}); // and 5, the fixture's
        database->execute(QStringLiteral("INSERT INTO GN_PROGR (COD_PROG, NOM_PROG, PAT_PROG) VALUES "
                                        "('QGnTerce', 'Terceros', '/opt/quelvo/QGnTerce.qpx'), "
                                        "('QGnCCost', 'Centros', 'C:\\Program Files\\Quelvo\\QGnCCost.qpx'), "
                                        "('QBiEmple', 'Empleados', '/opt/quelvo/QBiEmple.qpx')"));
    }

    QVariantList callPaths(const QString &credentials)
    {
        QVariantList args = arguments(credentials);
        server->call(QStringLiteral("BuscarPathProgramaArreglo"), args);
        return args;
    }
};

TEST_P(LateBound, AnswersThePathOfEachProgramInOrder)
{
    // The user type sent (Z) is the client's guess; the server answers with the stored one.
    const QVariantList args = callPaths(credentialsOn(engine(), "DEMO my secret 5Z"));

    ASSERT_EQ(args[4].typeId(), QMetaType::QVariantList);
    const QVariantList answer = args[4].toList();
    ASSERT_EQ(answer.size(), 1);
    // A path with blanks stands in quotes; the unregistered QNmContr gives an empty entry.
    EXPECT_EQ(answer[0].toString(), QStringLiteral("/opt/quelvo/QGnTerce.qpx,\"C:\\Program Files\\Quelvo\\QGnCCost.qpx\","
                                                   "/opt/quelvo/QBiEmple.qpx,\"\""));
    EXPECT_EQ(core::readCommaText(answer[0].toString()),
              (QStringList{QStringLiteral("/opt/quelvo/QGnTerce.qpx"), QStringLiteral("C:\\Program Files\\Quelvo\\QGnCCost.qpx"),
                           QStringLiteral("/opt/quelvo/QBiEmple.qpx"), QString()}));
    EXPECT_EQ(args[2].toString(), QStringLiteral("A"));
    EXPECT_EQ(args[3].toString(), QStringLiteral("DEMO"));
}

struct RefusedCase {
    const char *name;
    const char *credentials;
    const char *expected;
};

void PrintTo(const RefusedCase &c, std::ostream *out) { *out << c.name; }

class LateBoundRefuses : public ServerCaseTest<RefusedCase> {
protected:
    void SetUp() override
    {
        ServerCaseTest::SetUp();
        if (!IsSkipped())
            database->addUser(QStringLiteral("DEMO"), signInPassword(engine()), QStringLiteral("A"), {7}); // and 5, the fixture's
    }
};

TEST_P(LateBoundRefuses, WithAClearMessageAndNoAnswer)
{
    const QString credentials = credentialsOn(engine(), testCase().credentials);
    QVariantList args = LateBound::arguments(credentials);

    const QString message = serverErrorOf([&] { server->call(QStringLiteral("BuscarPathProgramaArreglo"), args); });

    EXPECT_EQ(message, QString::fromUtf8(testCase().expected));
    EXPECT_FALSE(message.contains(signInPassword(engine())));
    EXPECT_EQ(args, LateBound::arguments(credentials));
}

const RefusedCase kRefused[] = {
    {"WrongPassword", "DEMO my secreto 5A", "BuscarPathProgramaArreglo: Usuario o contraseña no válidos!!!"},
    // The same words as for a wrong password: the answer does not tell which users exist.
    {"UnknownUser", "NADIE my secret 5A", "BuscarPathProgramaArreglo: Usuario o contraseña no válidos!!!"},
    {"CompanyNotTheUsers", "DEMO my secret 9A", "BuscarPathProgramaArreglo: El usuario DEMO no tiene acceso a la empresa 9 !!!"},
    {"NoCompany", "DEMO my secret A", "BuscarPathProgramaArreglo: Las credenciales no nombran ninguna empresa"},
    {"OneBlankOnly", "DEMO secret5A", "BuscarPathProgramaArreglo: Las credenciales están incompletas"},
};

INSTANTIATE_CASES_ON_BOTH_ENGINES(LateBoundRefuses, kRefused);
INSTANTIATE_ON_BOTH_ENGINES(LateBound);

TEST_P(LateBound, AnUnknownMethodIsNamed)
{
    QVariantList args;

    const QString message = serverErrorOf([&] { server->call(QStringLiteral("BorrarTodo"), args); });

    EXPECT_EQ(message, QStringLiteral(u"Método del servidor desconocido 'BorrarTodo'"));
}

TEST_P(LateBound, CheckLoginAnswersTheUserTypeOrRefuses)
{
    EXPECT_EQ(server->checkLogin(QStringLiteral("DEMO"), signInPassword(engine())), QStringLiteral("A"));
    QVariantList args{QStringLiteral("DEMO"), signInPassword(engine())};
    EXPECT_EQ(server->call(QStringLiteral("Login"), args).toString(), QStringLiteral("A"));

    EXPECT_EQ(serverErrorOf([&] { server->checkLogin(QStringLiteral("DEMO"), signInPassword(engine()) + u' '); }),
              QStringLiteral(u"Usuario o contraseña no válidos!!!"));
}

} // namespace
} // namespace servertest
