// A PostgreSQL server that goes away and comes back under a desktop's session: the server is
// really stopped (pg_ctl, fast or immediate) and started again on the same port, a private
// cluster of the test's own, since the run's shared cluster serves every other test at once.
// After any loss the connection is usable or closed, never stuck half-way; the first action once
// the server is back works; while it is away every action fails with one clear message.
#include "tests/server/ServerFixture.h"
#include "tests/postgres/PostgresDatabase.h"
#include "tests/postgres/PrivateCluster.h"
#include "tests/support/FaultyBackend.h"

namespace servertest {
namespace {

using enginetest::PrivateCluster;
using StopMode = PrivateCluster::StopMode;

// The users table's password is the role's, which signs in on PostgreSQL.
const QString kPassword = enginetest::testRolePassword();

const char *modeName(StopMode mode)
{
    return mode == StopMode::Fast ? "Fast" : "Immediate";
}

// A desktop's server on a database of a private cluster, with the fixture of company 5 and
// its user DEMO.
class RestartFixture : public ServerFixture {
protected:
    Engine engine() const override { return Engine::PostgreSQL; }
    QString unavailable() const override { return PrivateCluster::unavailable(); }
    std::unique_ptr<enginetest::EngineDatabase> makeDatabase() override
    {
        cluster = std::make_unique<PrivateCluster>();
        return std::make_unique<enginetest::EngineDatabase>(Engine::PostgreSQL, enginetest::EngineDatabase::Contents::Schema,
                                                            QStringLiteral("x"), cluster->address());
    }

    void SetUp() override
    {
        ServerFixture::SetUp();
        if (IsSkipped())
            return;
        database->addUser(QStringLiteral("DEMO"), kPassword, QStringLiteral("U"), {}); // company 5: the fixture's
    }

    // The database goes with the cluster: it is dropped while the server is up.
    void TearDown() override
    {
        if (cluster && !cluster->running())
            cluster->start();
        server.reset();
        database.reset();
    }

    void restart(StopMode mode)
    {
        cluster->stop(mode);
        cluster->start();
    }

    QString databaseName() const { return database->connectionParams().alias; }

    db::RowSet clientRead()
    {
        db::Params params;
        params.add(QStringLiteral("empresa")).setAsInteger(5);
        return server->open(QStringLiteral("DtsPGnEmpre"),
                            QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = :empresa"), params).toRowSet();
    }

    // A share of 10 %: a test's saves stay within the contract's 100 %.
    void save(int runningNumber)
    {
        db::Delta delta{distributionColumns(), {}, {}};
        delta.changes.push_back({db::ChangeKind::Insert, {}, distributionRow(runningNumber, 10)});
        server->applyUpdates(QStringLiteral("DtsPNmDiZem"), delta);
    }

    std::unique_ptr<PrivateCluster> cluster;
};

// What a desktop does first after the server came back, or while it is away.
enum class Action { ClientRead, LoginCheck, Save };

struct ActionCase {
    const char *name;
    Action action;
};

void PrintTo(const ActionCase &c, std::ostream *out)
{
    *out << c.name;
}

const ActionCase kActions[] = {
    {"ClientRead", Action::ClientRead},
    {"LoginCheck", Action::LoginCheck},
    {"Save", Action::Save},
};

class ActionFixture : public RestartFixture {
protected:
    // Runs the action once; a save stores running number `runningNumber`.
    void run(Action action, int runningNumber = 1)
    {
        switch (action) {
        case Action::ClientRead:
            EXPECT_EQ(clientRead().rows.at(0).at(0).toString(), QStringLiteral("Cinco S.A."));
            break;
        case Action::LoginCheck:
            EXPECT_EQ(server->checkLogin(QStringLiteral("DEMO"), kPassword), QStringLiteral("U"));
            break;
        case Action::Save:
            save(runningNumber);
            break;
        }
    }
};

class FirstActionAfterRestart : public ActionFixture,
                                public ::testing::WithParamInterface<std::tuple<StopMode, ActionCase>> {};

TEST_P(FirstActionAfterRestart, WorksOnANewSession)
{
    const auto [mode, action] = GetParam();
    // Every kind of statement has been run and cached on the old session.
    run(Action::ClientRead);
    run(Action::LoginCheck);
    run(Action::Save, 1);
    const qint64 preparedBefore = prepareCount();

    restart(mode);

    // The old session is found gone when the action reaches it; the action runs again on a new
    // one, where the statements it needs are prepared again (they died with the old session).
    EXPECT_NO_THROW(run(action.action, 2));
    EXPECT_GT(prepareCount(), preparedBefore);
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), action.action == Action::Save ? 2 : 1);
    // And the session is whole again: the next actions of every kind work too.
    EXPECT_NO_THROW(run(Action::ClientRead));
    EXPECT_NO_THROW(run(Action::LoginCheck));
    EXPECT_NO_THROW(run(Action::Save, 3));
}

INSTANTIATE_TEST_SUITE_P(Restart, FirstActionAfterRestart,
                         ::testing::Combine(::testing::Values(StopMode::Fast, StopMode::Immediate),
                                            ::testing::ValuesIn(kActions)),
                         [](const auto &info) {
                             return std::string(modeName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
                         });

class Restart : public RestartFixture {};

TEST_F(Restart, NewSessionHasTheSessionSettingsAgain)
{
    const QString settings = QStringLiteral("SELECT current_setting('statement_timeout'), current_setting('search_path'), "
                                            "current_setting('DateStyle'), current_setting('extra_float_digits')");
    const db::RowSet before = server->open(QStringLiteral("DtsPTemporal"), settings, {}).toRowSet();
    restart(StopMode::Fast);
    const db::RowSet after = server->open(QStringLiteral("DtsPTemporal"), settings, {}).toRowSet();

    ASSERT_EQ(after.rows.size(), 1u);
    EXPECT_EQ(after.rows[0], before.rows[0]);
    EXPECT_EQ(after.rows[0][0].toString(), QStringLiteral("30s"));
    EXPECT_EQ(after.rows[0][1].toString(), QStringLiteral("public"));
}

// A client's time limit set on the backend outlives the session it was set on.
TEST_F(Restart, ALoweredClientTimeLimitHoldsOnTheNewSession)
{
    server->backend().setClientTimeLimit(std::chrono::milliseconds(1500));
    restart(StopMode::Fast);
    const db::RowSet limit =
        server->open(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT current_setting('statement_timeout')"), {}).toRowSet();
    ASSERT_EQ(limit.rows.size(), 1u);
    EXPECT_EQ(limit.rows[0][0].toString(), QStringLiteral("1500ms"));
}

class WhileTheServerIsAway : public ActionFixture, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(WhileTheServerIsAway, EachTryFailsWithOneClearMessageAndWorksOnceItIsBack)
{
    const Action action = GetParam().action;
    run(Action::ClientRead); // a session that has worked
    cluster->stop(StopMode::Fast);

    const QString prefix = action == Action::Save
                               ? QStringLiteral("No hay conexión con la base de datos PostgreSQL '%1'; los cambios no "
                                                "se guardaron: ").arg(databaseName())
                               : QStringLiteral("No hay conexión con la base de datos PostgreSQL '%1': ").arg(databaseName());
    // The first try finds the session gone, the second finds no session at all: both say so
    // the same way, with libpq's reason, and never name the pipeline the read runs in.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            run(action, 1);
            ADD_FAILURE() << "attempt " << attempt << " did not fail";
        } catch (const server::ConnectionError &error) {
            const QString message = error.message();
            EXPECT_TRUE(message.startsWith(prefix)) << "attempt " << attempt << ": " << message.toStdString();
            EXPECT_GT(message.size(), prefix.size()) << "no reason given";
            EXPECT_FALSE(message.contains(QStringLiteral("pipeline"))) << message.toStdString();
        }
    }

    cluster->start();
    EXPECT_NO_THROW(run(action, 1));
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), action == Action::Save ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Restart, WhileTheServerIsAway, ::testing::ValuesIn(kActions),
                         [](const auto &info) { return std::string(info.param.name); });

class ServerStopsInASave : public RestartFixture, public ::testing::WithParamInterface<StopMode> {};

// As SQLite's fault tests do: the server stops before the first call of the save, then before
// the second, and so on until a save runs through without a stop. Each stopped save fails with
// one message that says what became of the changes, stores nothing, and the same save works
// once the server is back.
TEST_P(ServerStopsInASave, AtEveryCallTheSaveFailsWholeAndWorksOnceTheServerIsBack)
{
    // The desktop's backend with the server stopped just before one chosen call.
    auto stopping = std::make_unique<testsupport::FaultyBackend>(server::openBackend(database->connectionParams()));
    testsupport::FaultyBackend &backend = *stopping;
    server::AppServer desktop(std::move(stopping));
    db::Delta delta{distributionColumns(), {}, {}};
    delta.changes.push_back({db::ChangeKind::Insert, {}, distributionRow(1, 60)});
    const QString notSaved =
        QStringLiteral("No hay conexión con la base de datos PostgreSQL '%1'; los cambios no se guardaron: ").arg(databaseName());
    const QString unknown = QStringLiteral("Se perdió la conexión con la base de datos PostgreSQL '%1' al confirmar los "
                                           "cambios; no se sabe si se guardaron: ").arg(databaseName());

    int call = 1;
    for (;; ++call) {
        ASSERT_LT(call, 20) << "the save never ran through";
        backend.beforeCall(call, [this] { cluster->stop(GetParam()); });
        try {
            desktop.applyUpdates(QStringLiteral("DtsPNmDiZem"), delta);
        } catch (const server::ConnectionError &error) {
            ASSERT_FALSE(backend.struckCall().isEmpty()) << error.what();
            // The server was stopped before the COMMIT reached it: nothing can have been kept,
            // yet the desktop cannot know that and must not claim it.
            const QString &expected = backend.struckCall() == QLatin1String("commit") ? unknown : notSaved;
            EXPECT_TRUE(error.message().startsWith(expected))
                << "stopped before call " << call << " (" << backend.struckCall().toStdString()
                << "): " << error.what();
            cluster->start();
            EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 0) << "stopped before call " << call;
            continue;
        }
        EXPECT_TRUE(backend.struckCall().isEmpty()) << "the save passed although the server stopped before "
                                                       << backend.struckCall().toStdString();
        break;
    }
    EXPECT_GE(call, 4) << "a save makes at least its BEGIN, lock, insert and COMMIT";
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 1);
}

INSTANTIATE_TEST_SUITE_P(Restart, ServerStopsInASave, ::testing::Values(StopMode::Fast, StopMode::Immediate),
                         [](const auto &info) { return std::string(modeName(info.param)); });

} // namespace
} // namespace servertest
