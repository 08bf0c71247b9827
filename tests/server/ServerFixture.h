#pragma once
// A test database with a small fixture of company 5, which the desktop's user DEMO may use, on
// one engine, and the server connected to it the way a desktop connects. Distribution rows are
// built column by column from the schema. Every case runs on SQLite and on PostgreSQL (skipped,
// saying why, without a cluster).
#include "tests/support/QtPrinters.h"
#include "tests/postgres/EngineDatabase.h"
#include "suite/demo/Schema.h"
#include "suite/server/AppServer.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace servertest {

inline std::vector<db::Column> distributionColumns()
{
    std::vector<db::Column> columns;
    for (const demo::ColumnDef &c : demo::table(QStringLiteral("NM_DIZEM")).columns)
        columns.push_back({c.name, c.type, c.size});
    return columns;
}

inline size_t columnIndex(const std::vector<db::Column> &columns, const QString &name)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    throw core::Error(QStringLiteral("no column ") + name);
}

// An employee row of company 5, contract "C-1" of person 1001.
inline db::Row distributionRow(int runningNumber, double share)
{
    const std::vector<db::Column> columns = distributionColumns();
    db::Row row(columns.size());
    const auto set = [&](const char *name, const QVariant &value) {
        row[columnIndex(columns, QString::fromLatin1(name))] = value;
    };
    set("ACT_USUA", QStringLiteral("DEMO"));
    set("ACT_HORA", QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0, 250)));
    set("ACT_ESTA", QStringLiteral("A"));
    set("COD_EMPR", 5);
    set("COD_EMPL", 1001.0);
    set("NRO_CONT", QStringLiteral("C-1"));
    set("ARB_SUCU", 10);
    set("ARB_CSUC", QStringLiteral("S10"));
    set("ARB_PROY", 20);
    set("ARB_CPRO", QStringLiteral("P20"));
    set("ARB_AREA", 30);
    set("ARB_CARE", QStringLiteral("A30"));
    set("DIS_PORC", share);
    set("TIP_TERC", QStringLiteral("E"));
    set("RMT_DISE", runningNumber);
    set("DIS_FIJA", QStringLiteral("N"));
    return row; // COD_CCOS, NRO_PRES, FEC_INIC, FEC_FINA stay null
}

using enginetest::Engine;

// The fixture of every server test; the engine comes from the test's parameter.
class ServerFixture : public ::testing::Test {
protected:
    virtual Engine engine() const = 0;

    // The test's database, on the run's cluster for PostgreSQL.
    virtual std::unique_ptr<enginetest::EngineDatabase> makeDatabase()
    {
        return std::make_unique<enginetest::EngineDatabase>(engine());
    }

    // Why the test cannot run here, or empty.
    virtual QString unavailable() const
    {
        return engine() == Engine::PostgreSQL ? enginetest::postgresUnavailable() : QString();
    }

    // Subclasses that set up more return early when this skipped (IsSkipped()).
    void SetUp() override
    {
        if (const QString why = unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        database = makeDatabase();
        server = server::connectServer(database->connectionParams());
        database->execute(QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR, INI_EMPR) VALUES (5, 'Cinco S.A.', 'CINCO')"));
        // The desktop's user may use company 5: on PostgreSQL its role reads and writes no other.
        database->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('DEMO', 5)"));
        database->execute(QStringLiteral("INSERT INTO NM_PARIC (COD_EMPR, DIS_CCOS, EXC_SUSE) VALUES (5, 'N', 'S')"));
        database->execute(QStringLiteral("INSERT INTO IC_ARBOL VALUES (5, 10, 'S10', 'Sucursal Norte', 2), "
                                        "(5, 11, 'S11', 'Sucursal Sur', 2), (5, 20, 'P20', 'Proyecto Uno', 4), "
                                        "(5, 30, 'A30', 'Area Uno', 1)"));
        database->execute(QStringLiteral("INSERT INTO BI_EMPLE VALUES (5, 1001, 'Ana', 'Rojas', 'E1001'), "
                                        "(5, 1002, 'Luis', 'Mora', 'E1002')"));
        database->execute(QStringLiteral("INSERT INTO NM_CONTR VALUES (5, 1001, 'C-1', 3, 'A')"));
        database->execute(QStringLiteral("INSERT INTO GN_TERCE VALUES (5, 800, 'Servicios', 'Generales')"));
        database->execute(QStringLiteral("INSERT INTO GN_CCOST VALUES (5, 3, 'Administración')"));
        database->execute(QStringLiteral("INSERT INTO NM_ACDIS VALUES (5, '2026-01-01 00:00:00', '2026-01-31 00:00:00', 'S')"));
    }

    // Stores a row through the database's own connection, as another user would.
    void storeRow(const db::Row &row)
    {
        const std::vector<db::Column> columns = distributionColumns();
        QStringList names, markers;
        for (size_t i = 0; i < columns.size(); ++i) {
            names << columns[i].name;
            markers << QStringLiteral("?%1").arg(i + 1);
        }
        database->execute(QStringLiteral("INSERT INTO NM_DIZEM (%1) VALUES (%2)")
                             .arg(names.join(u','), markers.join(u',')),
                         std::vector<QVariant>(row.begin(), row.end()));
    }

    // The stored row of a running number, as the server reads it for a client.
    db::Row readRow(int runningNumber)
    {
        db::Params params;
        params.add(QStringLiteral("RMT")).setAsInteger(runningNumber);
        db::RowSet rows = server->open(QStringLiteral("DtsPNmDiZem"),
                                       QStringLiteral("SELECT * FROM NM_DIZEM WHERE RMT_DISE = :RMT"), params).toRowSet();
        EXPECT_EQ(rows.rows.size(), 1u) << "running number " << runningNumber;
        return rows.rows.empty() ? db::Row() : rows.rows.front();
    }

    // Statements the server's connection has prepared so far.
    qint64 prepareCount() { return server->backend().prepareCount(); }

    bool onPostgres() const { return engine() == Engine::PostgreSQL; }

    // The test's database, whose own connection stands for another user.
    std::unique_ptr<enginetest::EngineDatabase> database;
    std::unique_ptr<server::AppServer> server;
};

// The server tests without a table of their own: one test per engine.
class ServerTest : public ServerFixture, public ::testing::WithParamInterface<Engine> {
protected:
    Engine engine() const override { return GetParam(); }
};

// A table of cases crossed with the engines.
template <typename Case>
class ServerCaseTest : public ServerFixture, public ::testing::WithParamInterface<std::tuple<Engine, Case>> {
protected:
    Engine engine() const override { return std::get<0>(this->GetParam()); }
    const Case &testCase() const { return std::get<1>(this->GetParam()); }
};

#define INSTANTIATE_ON_BOTH_ENGINES(fixture)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Engines, fixture, ::testing::ValuesIn(::enginetest::kEngines),                    \
                             ::enginetest::engineOnlyName)

#define INSTANTIATE_CASES_ON_BOTH_ENGINES(fixture, cases)                                                      \
    INSTANTIATE_TEST_SUITE_P(Cases, fixture,                                                                   \
                             ::testing::Combine(::testing::ValuesIn(::enginetest::kEngines),                   \
                                                ::testing::ValuesIn(cases)),                                   \
                             [](const auto &info) { return ::enginetest::engineCaseName(info); })

// The message of the core::ServerError the call raises; fails the test when it raises none.
template <typename Call>
QString serverErrorOf(Call &&call)
{
    try {
        call();
    } catch (const core::ServerError &error) {
        return error.message();
    }
    ADD_FAILURE() << "no core::ServerError was raised";
    return {};
}

} // namespace servertest
