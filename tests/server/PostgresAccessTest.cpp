// What only PostgreSQL has: the rights of the screen's role (every desktop signs in with its
// user's role, so these hold even for a user who bypasses the screen), the role and settings a
// client's statement runs under and what it leaves behind, also where the setup could not take
// functions from PUBLIC, and the save's lock on the company's row.
#include "tests/server/ServerFixture.h"
#include "tests/postgres/PostgresDatabase.h"
#include "suite/demo/PostgresAccess.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;

const QString kReadOnlyRefusal = QStringLiteral(u"DtsPTemporal: Solo se acepta una única sentencia SELECT de lectura");

class OnPostgres : public ServerFixture {
protected:
    Engine engine() const override { return Engine::PostgreSQL; }

    // Every overload of these functions executable by PUBLIC again, as a setup by an
    // administrator who is not a superuser leaves them.
    void leaveToPublic(const QStringList &functions)
    {
        database->execute(QStringLiteral("DO $$ DECLARE f regprocedure; BEGIN FOR f IN SELECT oid::regprocedure "
                                         "FROM pg_proc WHERE pronamespace = 'pg_catalog'::regnamespace AND proname IN "
                                         "('%1') LOOP EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO PUBLIC', f); "
                                         "END LOOP; END $$")
                              .arg(functions.join(QStringLiteral("', '"))));
    }

    // Whether the owner's connection can take this advisory lock now (for its transaction only).
    bool lockIsFree(int key)
    {
        return database->query(QStringLiteral("SELECT pg_try_advisory_xact_lock(7412, ?1)"), {key}).rows.at(0).at(0)
               == QVariant(1);
    }

    // The message of the error a statement of the server's own connection raises, or "".
    QString ownStatementError(const QString &sql)
    {
        try {
            server->backend().query(sql, {});
        } catch (const core::ServerError &error) {
            return error.message();
        }
        return {};
    }
};

class ScreenRoleRights : public OnPostgres, public ::testing::WithParamInterface<demo::TableDef> {};

TEST_P(ScreenRoleRights, ReadEveryTableAndWriteOnlyTheRowsAndTheNotes)
{
    const QString table = GetParam().name;
    const bool written = table == QLatin1String("NM_DIZEM") || table == QLatin1String("GN_NOTAS");

    EXPECT_EQ(ownStatementError(QStringLiteral("SELECT COUNT(*) FROM public.%1").arg(table)), QString());
    // A client's SELECT, as the reading role, reads it too.
    const QString count = QStringLiteral("SELECT COUNT(*) AS N FROM %1").arg(table);
    EXPECT_EQ(server->open(QStringLiteral("DtsPTemporal"), count, {}).toRowSet().rows.size(), 1u);
    // A write that matches no row still needs the right to write.
    for (const char *write : {"INSERT INTO public.%1 (%2) SELECT %2 FROM public.%1 WHERE 1 = 0",
                              "UPDATE public.%1 SET %2 = %2 WHERE 1 = 0", "DELETE FROM public.%1 WHERE %2 IS NULL AND 1 = 0"}) {
        const QString sql = QString::fromLatin1(write).arg(table, GetParam().columns.front().name);
        EXPECT_EQ(ownStatementError(sql),
                  written ? QString() : QStringLiteral("permission denied for table %1").arg(table.toLower()))
            << sql.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, ScreenRoleRights, ::testing::ValuesIn(demo::tables()),
                         [](const auto &info) { return info.param.name.toStdString(); });

// The database's own rights (kept in the cluster's catalogue, apart from its tables): the
// desktops' roles connect, and none of them makes temporary tables.
TEST_F(OnPostgres, TheDesktopsRolesConnectAndMakeNoTemporaryTables)
{
    for (const QString &role : {QStringLiteral("DEMO"), QStringLiteral("NOMINA"), QString::fromLatin1(demo::kScreenRole),
                               QString::fromLatin1(demo::kReadingRole)}) {
        SCOPED_TRACE(role.toStdString());
        const auto allowed = [&](const char *right) {
            return database->query(QStringLiteral("SELECT has_database_privilege(?1, current_database(), ?2)"),
                                   {role, QString::fromLatin1(right)})
                .rows.at(0)
                .at(0)
                .toBool();
        };
        EXPECT_TRUE(allowed("CONNECT"));
        EXPECT_FALSE(allowed("TEMPORARY"));
    }
}

TEST_F(OnPostgres, PasswordHashesAreReadOnlyThroughTheLoginViewAndOnlyTheUsersOwn)
{
    const QString rolePassword = enginetest::testRolePassword();
    database->addUser(QStringLiteral("DEMO"), rolePassword, QStringLiteral("A"), {}); // company 5: the fixture's
    database->addUser(QStringLiteral("NOMINA"), rolePassword, QStringLiteral("U"), {5});

    EXPECT_EQ(ownStatementError(QStringLiteral("SELECT PAS_HASH FROM public.GN_USUAR")),
              QStringLiteral("permission denied for table gn_usuar"));
    const db::RowSet seen = server->backend().query(QStringLiteral("SELECT COD_USUA, PAS_HASH FROM GN_USUAR"), {});
    ASSERT_EQ(seen.rows.size(), 1u);
    EXPECT_EQ(seen.rows[0][0], QVariant(QStringLiteral("DEMO")));
    EXPECT_EQ(server->checkLogin(QStringLiteral("DEMO"), rolePassword), QStringLiteral("A"));
    // NOMINA's password is right (its role's too), but this desktop signed in as DEMO.
    EXPECT_EQ(serverErrorOf([&] { server->checkLogin(QStringLiteral("NOMINA"), rolePassword); }),
              QStringLiteral(u"Usuario o contraseña no válidos!!!"));
}

// The server asked for the role's password when the desktop signed in: that is the one check of
// it. The users table's hash is of an older password ("uno", as before an ALTER ROLE ...
// PASSWORD), which no longer signs in.
TEST_F(OnPostgres, ThePasswordTheServerAuthenticatedIsTheOneThatSignsIn)
{
    const QString rolePassword = enginetest::testRolePassword();
    database->addUser(QStringLiteral("DEMO"), QStringLiteral("uno"), QStringLiteral("A"), {});

    EXPECT_EQ(server->checkLogin(QStringLiteral("DEMO"), rolePassword), QStringLiteral("A"));
    QVariantList login{QStringLiteral("DEMO"), rolePassword};
    EXPECT_EQ(server->call(QStringLiteral("Login"), login).toString(), QStringLiteral("A"));
    for (const QString &other : {QStringLiteral("uno"), rolePassword + u' ', rolePassword.chopped(1), QString()})
        EXPECT_EQ(serverErrorOf([&] { server->checkLogin(QStringLiteral("DEMO"), other); }),
                  QStringLiteral(u"Usuario o contraseña no válidos!!!"))
            << other.toStdString();
}

TEST_F(OnPostgres, AClientStatementRunsReadOnlyAsTheReadingRoleWithATimeoutOverThePublicTables)
{
    const db::RowSet settings = server->open(
        QStringLiteral("DtsPTemporal"),
        QStringLiteral("SELECT current_setting('transaction_read_only') AS RO, current_setting('statement_timeout') AS T, "
                       "current_setting('search_path') AS P, current_user::text AS R, session_user::text AS S"),
        {}).toRowSet();

    ASSERT_EQ(settings.rows.size(), 1u);
    EXPECT_EQ(settings.rows[0], (db::Row{QStringLiteral("on"), QStringLiteral("30s"), QStringLiteral("public"),
                                         QStringLiteral("quelvo_reader"), QStringLiteral("DEMO")}));
}

TEST_F(OnPostgres, TheClientsTimeLimitIsTheBackendsSetting)
{
    server->backend().setClientTimeLimit(1500ms);

    const QString timeout = QStringLiteral("SELECT current_setting('statement_timeout') AS T");
    const db::RowSet limit = server->open(QStringLiteral("DtsPTemporal"), timeout, {}).toRowSet();

    EXPECT_EQ(limit.rows.at(0).at(0), QVariant(QStringLiteral("1500ms")));
    // The server's own statements keep the connection's limit.
    EXPECT_EQ(server->backend().query(timeout, {}).rows.at(0).at(0), QVariant(QStringLiteral("30s")));
    EXPECT_THROW(server->backend().setClientTimeLimit(0ms), core::Error);
}

TEST_F(OnPostgres, SettingsAClientChangesEndWithItsStatement)
{
    // set_config is not the screen's where the setup could take it from PUBLIC.
    leaveToPublic({QStringLiteral("set_config")});

    server->open(QStringLiteral("DtsPTemporal"),
                 QStringLiteral("SELECT set_config('search_path', 'pg_catalog', false) AS A, "
                                "set_config('statement_timeout', '1', false) AS B, set_config('role', 'none', false) AS C"),
                 {});

    const db::RowSet after = server->backend().query(
        QStringLiteral("SELECT current_setting('search_path'), current_setting('statement_timeout'), current_user::text"),
        {});
    EXPECT_EQ(after.rows.at(0),
              (db::Row{QStringLiteral("quelvo_server, public"), QStringLiteral("30s"), QStringLiteral("DEMO")}));
    db::Delta changes{distributionColumns(), {}, {}};
    changes.changes = {{db::ChangeKind::Insert, {}, distributionRow(1, 60)}};
    server->applyUpdates(QStringLiteral("DtsPNmDiZem"), changes);
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 1);
}

// Every desktop signs in as its user's role; the reading role is no member of it, so a client's
// statement may not signal another desktop of the same user, even where the setup left the
// signalling functions to PUBLIC.
TEST_F(OnPostgres, AClientCannotSignalAnotherDesktopsSession)
{
    const std::unique_ptr<server::AppServer> other = server::connectServer(database->connectionParams());
    db::Params params;
    const QVariant pid = other->backend().query(QStringLiteral("SELECT pg_backend_pid()"), {}).rows.at(0).at(0);
    params.add(QStringLiteral("PID")).setValue(pid);

    for (const bool leftToPublic : {false, true}) {
        if (leftToPublic)
            leaveToPublic({QStringLiteral("pg_terminate_backend"), QStringLiteral("pg_cancel_backend")});
        for (const char *signal : {"pg_cancel_backend", "pg_terminate_backend"}) {
            const QString sql = QStringLiteral("SELECT %1(:PID) AS DONE").arg(QLatin1String(signal));
            const QString message = serverErrorOf([&] { server->open(QStringLiteral("DtsPTemporal"), sql, params); });
            EXPECT_TRUE(message.startsWith(kReadOnlyRefusal)) << signal << (leftToPublic ? " left to PUBLIC: " : ": ")
                                                              << message.toStdString();
        }
    }
    // The other desktop is still connected and answers.
    EXPECT_EQ(other->open(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT 1 AS ONE"), {}).toRowSet().rows.size(), 1u);
}

// Where the setup left the advisory locks to PUBLIC, a client may take one at session level,
// which its ROLLBACK does not release; the server releases it before the connection's next use,
// whether the statement ended well or failed.
TEST_F(OnPostgres, SessionLocksAClientTookAreReleasedAfterItsStatement)
{
    leaveToPublic({QStringLiteral("pg_advisory_lock")});

    server->open(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT pg_advisory_lock(7412, 77)::text AS L"), {});
    EXPECT_TRUE(lockIsFree(77));

    server->backend().setClientTimeLimit(250ms);
    const QString message = serverErrorOf([&] {
        server->open(QStringLiteral("DtsPTemporal"),
                     QStringLiteral("SELECT pg_advisory_lock(7412, 78)::text AS L, pg_sleep(3600)::text AS S"), {});
    });
    EXPECT_EQ(message, QStringLiteral(u"DtsPTemporal: La consulta se canceló por tardar más de lo permitido"));
    EXPECT_TRUE(lockIsFree(78));
}

// The login view shows no hash inside a read-only transaction: even where set_config was left to
// PUBLIC and a client's statement takes back its session's role to query the view.
TEST_F(OnPostgres, NoHashReachesClientTextEvenWithTheSessionsRoleTakenBack)
{
    database->addUser(QStringLiteral("DEMO"), QStringLiteral("uno"), QStringLiteral("A"), {}); // company 5: the fixture's
    leaveToPublic({QStringLiteral("set_config")});

    const QString hashes =
        QStringLiteral("query_to_xml('SELECT COD_USUA, PAS_HASH FROM quelvo_server.gn_usuar', false, false, '')::text");

    // The role is taken back first (the subquery runs before the outer list), then the view read.
    const db::RowSet seen = server->open(
        QStringLiteral("DtsPTemporal"),
        QStringLiteral("SELECT s.R, %1 AS X FROM (SELECT set_config('role', 'none', true) AS R OFFSET 0) s").arg(hashes),
        {}).toRowSet();

    ASSERT_EQ(seen.rows.size(), 1u);
    const QString xml = seen.rows[0][1].toString();
    EXPECT_FALSE(xml.contains(QStringLiteral("pas_hash"))) << xml.toStdString();
    // The same text in the server's own transaction does show the row: the view is what hides it.
    const QString own = server->backend().query(QStringLiteral("SELECT %1").arg(hashes), {}).rows.at(0).at(0).toString();
    EXPECT_TRUE(own.contains(QStringLiteral("pas_hash"))) << own.toStdString();
}

TEST_F(OnPostgres, ASaveHoldsItsCompanysRowUntilItEnds)
{
    const QString tryLock = QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE WHERE COD_EMPR = 5 FOR UPDATE NOWAIT");

    server->backend().beginWrite(5);
    const QString message = serverErrorOf([&] { database->query(tryLock); });
    server->backend().rollback();

    EXPECT_EQ(message, QStringLiteral("could not obtain lock on row in relation \"gn_empre\""));
    EXPECT_EQ(database->query(tryLock).rows.size(), 1u);
}

TEST_F(OnPostgres, ASaveOfACompanyWithoutItsRowLocksTheCompanysCode)
{
    const QString tryLock = QStringLiteral("SELECT pg_try_advisory_xact_lock(7412, 77)");
    database->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('DEMO', 77)"));

    server->backend().beginWrite(77);
    const db::RowSet held = database->query(tryLock);
    server->backend().commit();

    EXPECT_EQ(held.rows.at(0).at(0), QVariant(0));
    EXPECT_EQ(database->query(tryLock).rows.at(0).at(0), QVariant(1));
}

} // namespace
} // namespace servertest
