// What only PostgreSQL has: the rights of the screen's role (every desktop signs in with its
// user's role, so these hold even for a user who bypasses the screen), the settings a
// client's statement runs under and leaves behind, and the save's lock on the company's row.
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;

class OnPostgres : public ServerFixture {
protected:
    Engine engine() const override { return Engine::PostgreSQL; }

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

TEST_F(OnPostgres, PasswordHashesAreReadOnlyThroughTheLoginViewAndOnlyTheUsersOwn)
{
    database->addUser(QStringLiteral("DEMO"), QStringLiteral("uno"), QStringLiteral("A"), {5});
    database->addUser(QStringLiteral("NOMINA"), QStringLiteral("dos"), QStringLiteral("U"), {5});

    EXPECT_EQ(ownStatementError(QStringLiteral("SELECT PAS_HASH FROM public.GN_USUAR")),
              QStringLiteral("permission denied for table gn_usuar"));
    const db::RowSet seen = server->backend().query(QStringLiteral("SELECT COD_USUA, PAS_HASH FROM GN_USUAR"), {});
    ASSERT_EQ(seen.rows.size(), 1u);
    EXPECT_EQ(seen.rows[0][0], QVariant(QStringLiteral("DEMO")));
    EXPECT_EQ(server->checkLogin(QStringLiteral("DEMO"), QStringLiteral("uno")), QStringLiteral("A"));
    // NOMINA's password is right, but this desktop signed in as DEMO.
    EXPECT_EQ(serverErrorOf([&] { server->checkLogin(QStringLiteral("NOMINA"), QStringLiteral("dos")); }),
              QStringLiteral("Invalid user or password"));
}

TEST_F(OnPostgres, AClientStatementRunsReadOnlyWithATimeoutOverThePublicTables)
{
    const db::RowSet settings = server->open(
        QStringLiteral("DtsPTemporal"),
        QStringLiteral("SELECT current_setting('transaction_read_only') AS RO, current_setting('statement_timeout') AS T, "
                       "current_setting('search_path') AS P"),
        {});

    ASSERT_EQ(settings.rows.size(), 1u);
    EXPECT_EQ(settings.rows[0], (db::Row{QStringLiteral("on"), QStringLiteral("30s"), QStringLiteral("public")}));
}

TEST_F(OnPostgres, TheClientsTimeLimitIsTheBackendsSetting)
{
    server->backend().setClientTimeLimit(1500ms);

    const QString timeout = QStringLiteral("SELECT current_setting('statement_timeout') AS T");
    const db::RowSet limit = server->open(QStringLiteral("DtsPTemporal"), timeout, {});

    EXPECT_EQ(limit.rows.at(0).at(0), QVariant(QStringLiteral("1500ms")));
    // The server's own statements keep the connection's limit.
    EXPECT_EQ(server->backend().query(timeout, {}).rows.at(0).at(0), QVariant(QStringLiteral("30s")));
    EXPECT_THROW(server->backend().setClientTimeLimit(0ms), core::Error);
}

TEST_F(OnPostgres, SettingsAClientChangesEndWithItsStatement)
{
    server->open(QStringLiteral("DtsPTemporal"),
                 QStringLiteral("SELECT set_config('search_path', 'pg_catalog', false) AS A, "
                                "set_config('statement_timeout', '1', false) AS B"),
                 {});

    const db::RowSet after = server->backend().query(
        QStringLiteral("SELECT current_setting('search_path'), current_setting('statement_timeout')"), {});
    EXPECT_EQ(after.rows.at(0), (db::Row{QStringLiteral("quelvo_server, public"), QStringLiteral("30s")}));
    db::Delta changes{distributionColumns(), {}, {}};
    changes.changes = {{db::ChangeKind::Insert, {}, distributionRow(1, 60)}};
    server->applyUpdates(QStringLiteral("DtsPNmDiZem"), changes);
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 1);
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

    server->backend().beginWrite(77);
    const db::RowSet held = database->query(tryLock);
    server->backend().commit();

    EXPECT_EQ(held.rows.at(0).at(0), QVariant(0));
    EXPECT_EQ(database->query(tryLock).rows.at(0).at(0), QVariant(1));
}

} // namespace
} // namespace servertest
