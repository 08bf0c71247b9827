// On PostgreSQL a desktop signs in with its user's role, and where the server asks for the
// role's password its authentication is the one check of it: a password the administrator
// changed on the server (ALTER ROLE ... PASSWORD) signs in at every check of the application
// server (the login, the late-bound calls' credentials), the users table's older hash no
// longer. Where the server asks for none (its socket, which it trusts), the users table's hash
// decides. A private cluster: the test changes the password of DEMO, a role that the other
// tests of the run's cluster sign in with.
#include "tests/server/ServerFixture.h"
#include "tests/postgres/PostgresDatabase.h"
#include "tests/postgres/PrivateCluster.h"

namespace servertest {
namespace {

using enginetest::PostgresDatabase;
using enginetest::PrivateCluster;

const QString kTablePassword = QStringLiteral("antigua"); // the users table's hash is of this one
const QString kRolePassword = QStringLiteral("nueva");     // the role's, set on the server
const QString kRefused = QStringLiteral(u"Usuario o contraseña no válidos!!!");

class RolePassword : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = PrivateCluster::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        cluster = std::make_unique<PrivateCluster>();
        database = std::make_unique<PostgresDatabase>(PostgresDatabase::Contents::DemoData, kTablePassword,
                                                      cluster->address());
        database->owner().execute(QStringLiteral("ALTER ROLE \"DEMO\" PASSWORD '%1'").arg(kRolePassword), {}, {});
    }

    // Dropped while its server is up.
    void TearDown() override { database.reset(); }

    // DEMO's desktop with the password, over the network (by password) or the socket (trusted).
    std::unique_ptr<server::AppServer> signIn(const QString &password, bool overTheSocket = false) const
    {
        server::ConnectionParams params = database->connectionParams(QStringLiteral("DEMO"));
        params.password = password;
        if (overTheSocket)
            params.host = cluster->socketFolder();
        return server::connectServer(params);
    }

    static QString programPaths(server::AppServer &server, const QString &password)
    {
        QVariantList args{QVariant(QVariantList{QStringLiteral("QNmDiZem")}), QStringLiteral("DEMO %1 5A").arg(password),
                          QString(), QString(), QVariant()};
        server.call(QStringLiteral("BuscarPathProgramaArreglo"), args);
        return args[4].toList().value(0).toString();
    }

    std::unique_ptr<PrivateCluster> cluster;
    std::unique_ptr<PostgresDatabase> database;
};

TEST_F(RolePassword, AChangedPasswordSignsInAtEveryCheckAndTheOldOnesNoLonger)
{
    const std::unique_ptr<server::AppServer> desktop = signIn(kRolePassword);

    EXPECT_EQ(desktop->checkLogin(QStringLiteral("DEMO"), kRolePassword), QStringLiteral("A"));
    QVariantList login{QStringLiteral("DEMO"), kRolePassword};
    EXPECT_EQ(desktop->call(QStringLiteral("Login"), login).toString(), QStringLiteral("A"));
    EXPECT_EQ(programPaths(*desktop, kRolePassword), QStringLiteral("/opt/quelvo/programas/CNmDiZem.qpx"));
    // The users table's hash is not the check where the server made its own.
    EXPECT_EQ(serverErrorOf([&] { desktop->checkLogin(QStringLiteral("DEMO"), kTablePassword); }), kRefused);
    EXPECT_EQ(serverErrorOf([&] { programPaths(*desktop, kTablePassword); }),
              QStringLiteral("BuscarPathProgramaArreglo: ") + kRefused);

    // The role's former password and the table's: the server refuses the session itself.
    for (const QString &old : {enginetest::testRolePassword(), kTablePassword}) {
        const QString message = serverErrorOf([&] { signIn(old); });
        EXPECT_TRUE(message.contains(QStringLiteral("password authentication failed for user \"DEMO\"")))
            << message.toStdString();
    }
}

TEST_F(RolePassword, WhereTheServerAsksForNoPasswordTheUsersTableDecides)
{
    const std::unique_ptr<server::AppServer> desktop = signIn(QStringLiteral("cualquiera"), true);

    EXPECT_EQ(serverErrorOf([&] { desktop->checkLogin(QStringLiteral("DEMO"), QStringLiteral("cualquiera")); }), kRefused);
    EXPECT_EQ(serverErrorOf([&] { desktop->checkLogin(QStringLiteral("DEMO"), kRolePassword); }), kRefused);
    EXPECT_EQ(desktop->checkLogin(QStringLiteral("DEMO"), kTablePassword), QStringLiteral("A"));
}

} // namespace
} // namespace servertest
