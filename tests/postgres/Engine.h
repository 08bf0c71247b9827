#pragma once
// The engines a case table runs on: SQLite always, PostgreSQL when the test run has a
// cluster (tools/with-test-postgres.sh sets QUELVO_PG_HOST, QUELVO_PG_PORT, QUELVO_PG_ADMIN).
#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace enginetest {

enum class Engine { SQLite, PostgreSQL };

inline const Engine kEngines[] = {Engine::SQLite, Engine::PostgreSQL};

inline const char *engineName(Engine engine)
{
    return engine == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

inline void PrintTo(Engine engine, std::ostream *out) { *out << engineName(engine); }

// Where a PostgreSQL cluster listens and the role that administers it (trusted on loopback).
struct Cluster {
    QString host;
    int port = 0;
    QString admin;
    // The test run's cluster: QUELVO_PG_HOST, QUELVO_PG_PORT, QUELVO_PG_ADMIN.
    static Cluster ofRun();
};

// Empty when a PostgreSQL cluster is configured for the run; otherwise why the cases skip.
QString postgresUnavailable();

// Skips the running test, saying why, when it is a PostgreSQL case without a cluster.
#define SKIP_WITHOUT_ENGINE(engine)                                                                            \
    do {                                                                                                       \
        if ((engine) == ::enginetest::Engine::PostgreSQL && !::enginetest::postgresUnavailable().isEmpty())    \
            GTEST_SKIP() << ::enginetest::postgresUnavailable().toStdString();                                 \
    } while (false)

// "SQLite_<case>" / "PostgreSQL_<case>": the test names of a table crossed with the engines.
template <typename Case>
std::string engineCaseName(const ::testing::TestParamInfo<std::tuple<Engine, Case>> &info)
{
    return std::string(engineName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

inline std::string engineOnlyName(const ::testing::TestParamInfo<Engine> &info)
{
    return engineName(info.param);
}

} // namespace enginetest
