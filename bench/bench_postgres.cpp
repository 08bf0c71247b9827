// PostgreSQL over loopback: the point query (the branch-name query of the data module) re-run
// through a client dataset, a screen of 40 distribution rows with the derived names a grid
// shows, a client dataset of 100 000 rows opened and closed, and the same rows' cells read
// into typed columns (the reading alone, without a dataset), each beside libpq running
// the same statements directly, prepared once, over a connection of the same role on the
// same loopback. The databases (1000 employees and 1000 rows; 100 000 of each for the open,
// as the SQLite benchmarks use) are made on the cluster named by QUELVO_PG_HOST,
// QUELVO_PG_PORT and QUELVO_PG_ADMIN, and dropped at the end:
//     sh tools/with-test-postgres.sh build build/bin/bench_postgres
#include "bench/Compare.h"
#include "bench/PointQuery.h"
#include "store/DNmDiZem.h"
#include "suite/demo/DemoData.h"
#include "suite/demo/PostgresAccess.h"
#include "suite/demo/PostgresSink.h"
#include "suite/framework/Ugnlibre.h"
#include "suite/server/AppServer.h"
#include "suite/server/postgres/ColumnSink.h"
#include "suite/server/postgres/PostgresValue.h"
#include "tests/support/StubScreen.h"
#include "platform/core/Error.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/RecordingDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QRegularExpression>
#include <array>
#include <cstdio>
#include <libpq-fe.h>
#include <string>

namespace {

constexpr int kCompany = 5;
constexpr int kScreenRows = 40;
const QString kRole = QStringLiteral("DEMO");
const QString kRowsCommand =
    QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = 5 ORDER BY RMT_DISE LIMIT %1").arg(kScreenRows);
using bench::kBranchNameQuery;
const auto &kCodes = bench::kBranchCodes;
const char *const kDerivedFields[] = {"DtfNmbSucur", "DtfNmbProye", "DtfNmbAreas", "DtfNmbEmple",
                                      "DtfApeEmpl",  "DtfCodInte",  "DtfNmbCodCcos"};

QString env(const char *name) { return qEnvironmentVariable(name); }
QString password() { return env("QUELVO_PASSWORD").isEmpty() ? QStringLiteral("quelvo") : env("QUELVO_PASSWORD"); }

// A benchmark's database on the cluster, made once per process and dropped at its end.
class BenchDatabase {
public:
    BenchDatabase(const QString &name, int employees, int rows)
        : m_name(QStringLiteral("quelvo_bench_%1_%2").arg(name).arg(QCoreApplication::applicationPid()))
    {
        {
            demo::PostgresSink maintenance(owner(QStringLiteral("postgres")));
            maintenance.execute(QStringLiteral("CREATE DATABASE %1").arg(m_name));
        }
        demo::PostgresSink sink(owner(m_name));
        sink.begin();
        demo::createGeneratedDatabase(sink, password(), employees, rows);
        sink.ensureScreenRole();
        sink.ensureLoginRole(kRole, password());
        for (const QString &statement : demo::postgresAccessStatements())
            sink.execute(statement);
        sink.execute(QStringLiteral("ANALYZE"));
        sink.commit();
    }
    ~BenchDatabase()
    {
        demo::PostgresSink maintenance(owner(QStringLiteral("postgres")));
        maintenance.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }

    // A desktop's connection: the role DEMO over loopback with its password.
    server::ConnectionParams desktop() const
    {
        server::ConnectionParams params;
        params.protocol = QStringLiteral("postgres");
        params.host = env("QUELVO_PG_HOST");
        params.port = env("QUELVO_PG_PORT").toInt();
        params.alias = m_name;
        params.user = kRole;
        params.password = password();
        return params;
    }

private:
    static QString owner(const QString &database)
    {
        return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
            .arg(env("QUELVO_PG_HOST"), env("QUELVO_PG_PORT"), env("QUELVO_PG_ADMIN"), database);
    }
    QString m_name;
};

BenchDatabase *database = nullptr;
BenchDatabase *largeDatabase = nullptr;
constexpr int kOpenRows = 100000;

// ---- libpq directly -----------------------------------------------------------------------

// The desktop's role on the same loopback, statements prepared once; results read cell by cell.
class RawConnection {
public:
    explicit RawConnection(const BenchDatabase &on = *database)
    {
        const server::ConnectionParams p = on.desktop();
        const QByteArray host = p.host.toUtf8(), port = QByteArray::number(p.port), db = p.alias.toUtf8(),
                         user = p.user.toUtf8(), pass = p.password.toUtf8();
        const char *keys[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char *values[] = {host.constData(), port.constData(), db.constData(), user.constData(), pass.constData(), nullptr};
        m_conn = PQconnectdbParams(keys, values, 0);
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw core::Error(QString::fromUtf8(PQerrorMessage(m_conn)));
    }
    ~RawConnection() { PQfinish(m_conn); }

    // ":NAME" markers numbered "$n" in order; returns the statement's name.
    std::string prepare(const QString &sql)
    {
        QString numbered = sql;
        static const QRegularExpression marker(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        QStringList names;
        QRegularExpressionMatch match;
        qsizetype from = 0;
        while ((match = marker.match(numbered, from)).hasMatch()) {
            const QString name = match.captured(1).toUpper();
            if (!names.contains(name))
                names << name;
            const QString place = u'$' + QString::number(names.indexOf(name) + 1);
            numbered.replace(match.capturedStart(), match.capturedLength(), place);
            from = match.capturedStart() + place.size();
        }
        const std::string name = "raw" + std::to_string(++m_prepared);
        PGresult *result = PQprepare(m_conn, name.c_str(), numbered.toUtf8().constData(), 0, nullptr);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!ok)
            throw core::Error(QString::fromUtf8(PQerrorMessage(m_conn)));
        return name;
    }

    // Runs a prepared statement with text values; every cell of the result is read.
    PGresult *run(const std::string &statement, std::initializer_list<const char *> values)
    {
        PGresult *result = runOnly(statement, values, 0);
        for (int r = 0; r < PQntuples(result); ++r)
            for (int c = 0; c < PQnfields(result); ++c)
                benchmark::DoNotOptimize(PQgetvalue(result, r, c));
        return result;
    }

    // Runs a prepared statement with text values, its result in the format given.
    PGresult *runOnly(const std::string &statement, std::initializer_list<const char *> values, int resultFormat)
    {
        std::vector<const char *> params(values);
        PGresult *result = PQexecPrepared(m_conn, statement.c_str(), static_cast<int>(params.size()), params.data(),
                                          nullptr, nullptr, resultFormat);
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            PQclear(result);
            throw core::Error(QString::fromUtf8(PQerrorMessage(m_conn)));
        }
        return result;
    }

    // The format the server reads the statement's results in.
    int resultFormatOf(const std::string &statement)
    {
        PGresult *description = PQdescribePrepared(m_conn, statement.c_str());
        const int format = server::postgresResultFormat(description);
        PQclear(description);
        return format;
    }

private:
    PGconn *m_conn = nullptr;
    int m_prepared = 0;
};

void skipOnError(benchmark::State &state, const std::exception &error) { state.SkipWithError(error.what()); }

// ---- point query --------------------------------------------------------------------------

void pointQueryOurs(benchmark::State &state)
{
    try {
        auto appServer = server::connectServer(database->desktop());
        bench::repeatBranchNameQuery(state, *appServer, kCompany);
    } catch (const std::exception &error) {
        skipOnError(state, error);
    }
}

void pointQueryRaw(benchmark::State &state)
{
    try {
        RawConnection raw;
        const std::string statement = raw.prepare(kBranchNameQuery.join(QStringLiteral("\r\n")));
        size_t i = 0;
        for (auto _ : state)
            PQclear(raw.run(statement, {"5", kCodes[i++ % 3]}));
    } catch (const std::exception &error) {
        skipOnError(state, error);
    }
}

// ---- a screen of 40 rows ------------------------------------------------------------------

class ScreenOfRows {
public:
    ScreenOfRows()
        : m_server(server::connectServer(database->desktop())), m_owner(std::make_unique<QObject>())
    {
        new TDtmGnLibre(m_owner.get()); // the module reaches it as DtmGnLibre
        m_module = new TDtmNmDiZem(m_owner.get());
        m_module->setRemoteServer(m_server.get());
        m_screen = std::make_unique<testsupport::StubScreen>(*m_module);
        m_module->setScreen(m_screen.get());
        ui::application().setTag(kCompany);
        m_module->gEmpresaZemar = kCompany;
        m_module->gStCodUsua = kRole;
        SClientDataSet &rows = m_module->QryNmDiZem;
        rows.setSql({kRowsCommand});
        rows.open();
        if (rows.recordCount() != kScreenRows)
            throw core::Error(QStringLiteral("%1 rows instead of %2").arg(rows.recordCount()).arg(kScreenRows));
        for (size_t i = 0; i < std::size(kDerivedFields); ++i)
            m_fields[i] = &rows.fieldByName(QString::fromLatin1(kDerivedFields[i]));
        for (const db::Field *field : m_fields)
            if (rows.displayTextAt(0, *field).isEmpty())
                throw core::Error(QStringLiteral("%1 is empty in the first row").arg(field->fieldName()));
    }
    ~ScreenOfRows()
    {
        m_module->setScreen(nullptr);
        m_owner.reset();
    }

    void showAgain()
    {
        SClientDataSet &rows = m_module->QryNmDiZem;
        rows.reopen();
        for (int row = 0; row < kScreenRows; ++row)
            for (const db::Field *field : m_fields) {
                QString text = rows.displayTextAt(row, *field);
                benchmark::DoNotOptimize(text);
            }
        m_screen->calls.clear();
        m_dialogs->clear();
    }

    const TDtmNmDiZem &module() const { return *m_module; }

private:
    std::unique_ptr<server::AppServer> m_server;
    ui::RecordingDialogs::Scope m_dialogs;
    std::unique_ptr<QObject> m_owner;
    TDtmNmDiZem *m_module = nullptr;
    std::unique_ptr<testsupport::StubScreen> m_screen;
    std::array<const db::Field *, std::size(kDerivedFields)> m_fields{};
};

void screenRowsOurs(benchmark::State &state)
{
    try {
        ScreenOfRows screen;
        for (auto _ : state)
            screen.showAgain();
    } catch (const std::exception &error) {
        skipOnError(state, error);
    }
}

// The same SELECT and the point queries the derived names run, for every row read.
void screenRowsRaw(benchmark::State &state)
{
    try {
        QObject owner;
        const TDtmNmDiZem &module = *new TDtmNmDiZem(&owner);
        RawConnection raw;
        const std::string rows = raw.prepare(kRowsCommand);
        const std::string branch = raw.prepare(module.QryIcArbSu.commandText());
        const std::string project = raw.prepare(module.QryIcArbPr.commandText());
        const std::string area = raw.prepare(module.QryIcArbAr.commandText());
        const std::string employee = raw.prepare(module.QryBiEmple.commandText());
        const std::string thirdParty = raw.prepare(module.QryGnTerce.commandText());
        const std::string costCentre = raw.prepare(module.QryGnCcost.commandText());
        const auto column = [](const PGresult *result, const char *name) {
            const int at = PQfnumber(result, name);
            if (at < 0)
                throw core::Error(QStringLiteral("no column %1").arg(QLatin1String(name)));
            return at;
        };
        for (auto _ : state) {
            PGresult *read = raw.run(rows, {});
            const int csuc = column(read, "arb_csuc"), cpro = column(read, "arb_cpro"), care = column(read, "arb_care"),
                      person = column(read, "cod_empl"), type = column(read, "tip_terc"), ccos = column(read, "cod_ccos");
            for (int r = 0; r < PQntuples(read); ++r) {
                for (const auto &[lookup, at] : {std::pair{&branch, csuc}, std::pair{&project, cpro}, std::pair{&area, care}})
                    if (!PQgetisnull(read, r, at))
                        PQclear(raw.run(*lookup, {"5", PQgetvalue(read, r, at)}));
                if (!PQgetisnull(read, r, person))
                    PQclear(raw.run(PQgetvalue(read, r, type)[0] == 'E' ? employee : thirdParty,
                                    {"5", PQgetvalue(read, r, person)}));
                if (!PQgetisnull(read, r, ccos))
                    PQclear(raw.run(costCentre, {"5", PQgetvalue(read, r, ccos)}));
            }
            PQclear(read);
        }
    } catch (const std::exception &error) {
        skipOnError(state, error);
    }
}

// ---- 100 000 rows opened and closed ------------------------------------------------------

const QString kOpenCommand = QStringLiteral("SELECT * FROM NM_DIZEM");

// The whole wait of a user who opens the company's rows and later closes them again.
void openAndCloseRowsOurs(benchmark::State &state)
{
    try {
        auto appServer = server::connectServer(largeDatabase->desktop());
        db::ClientDataSet rows;
        rows.setProviderName(QStringLiteral("DtsPNmDiZem"));
        rows.setRemoteServer(appServer.get());
        rows.setCommandText(kOpenCommand);
        for (auto _ : state) {
            rows.open();
            if (rows.recordCount() != kOpenRows)
                state.SkipWithError("wrong row count");
            rows.close();
        }
    } catch (const std::exception &error) {
        skipOnError(state, error);
    }
}

// The same SELECT prepared once, every cell of the result read, the result freed.
void openAndCloseRowsRaw(benchmark::State &state)
{
    try {
        RawConnection raw(*largeDatabase);
        const std::string statement = raw.prepare(kOpenCommand);
        for (auto _ : state) {
            PGresult *result = raw.run(statement, {});
            if (PQntuples(result) != kOpenRows)
                state.SkipWithError("wrong row count");
            PQclear(result);
        }
    } catch (const std::exception &error) {
        skipOnError(state, error);
    }
}

// ---- 100 000 rows decoded into typed columns ---------------------------------------------

// What typed column storage keeps of a column: one vector per kind of value, text and bytes
// in one buffer. A stand-in, to measure the reading of a result without a QVariant per cell.
class TypedColumn final : public server::ColumnSink {
public:
    void appendNull() override { m_nulls.push_back(m_count++); }
    void appendInt32(qint32 value) override { add(m_numbers, value); }
    void appendDouble(double value) override { add(m_reals, value); }
    void appendUtf8(const char *text, int length) override { addBytes(text, length); }
    void appendDateTime(qint64 msecsSinceEpoch, int offsetFromUtc) override
    {
        add(m_moments, msecsSinceEpoch);
        m_offsets.push_back(offsetFromUtc);
    }
    void appendBytes(const char *bytes, int length) override { addBytes(bytes, length); }

private:
    template <typename T>
    void add(std::vector<T> &values, T value)
    {
        values.push_back(value);
        ++m_count;
    }
    void addBytes(const char *bytes, int length)
    {
        m_bytes.append(bytes, static_cast<size_t>(length));
        add(m_ends, m_bytes.size());
    }

    size_t m_count = 0;
    std::vector<size_t> m_nulls, m_ends;
    std::vector<qint32> m_numbers;
    std::vector<double> m_reals;
    std::vector<qint64> m_moments;
    std::vector<int> m_offsets;
    std::string m_bytes;
};

// The SELECT of the open run in the format the server picks, every cell decoded into a
// typed column, and freed: the reading of an open once the rows are held in typed columns.
void decodeRowsOurs(benchmark::State &state)
{
    try {
        RawConnection raw(*largeDatabase);
        const std::string statement = raw.prepare(kOpenCommand);
        const int format = raw.resultFormatOf(statement);
        for (auto _ : state) {
            PGresult *result = raw.runOnly(statement, {}, format);
            const std::vector<db::Column> columns = server::postgresColumns(result);
            std::vector<TypedColumn> typed(columns.size());
            std::vector<server::ColumnSink *> sinks;
            for (TypedColumn &column : typed)
                sinks.push_back(&column);
            server::readPostgresCells(result, columns, sinks);
            if (PQntuples(result) != kOpenRows)
                state.SkipWithError("wrong row count");
            PQclear(result);
        }
    } catch (const std::exception &error) {
        skipOnError(state, error);
    }
}

} // namespace

BENCHMARK(pointQueryOurs)->Name("postgres_point_query/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(pointQueryRaw)->Name("postgres_point_query/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(screenRowsOurs)->Name("postgres_screen_40_rows/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(screenRowsRaw)->Name("postgres_screen_40_rows/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(openAndCloseRowsOurs)->Name("postgres_open_and_close_100000_rows/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(openAndCloseRowsRaw)->Name("postgres_open_and_close_100000_rows/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(decodeRowsOurs)->Name("postgres_read_100000_rows_into_typed_columns/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(openAndCloseRowsRaw)->Name("postgres_read_100000_rows_into_typed_columns/raw")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (env("QUELVO_PG_HOST").isEmpty() || env("QUELVO_PG_PORT").isEmpty() || env("QUELVO_PG_ADMIN").isEmpty()) {
        std::puts("bench_postgres: no PostgreSQL cluster named (QUELVO_PG_HOST, QUELVO_PG_PORT, QUELVO_PG_ADMIN); "
                  "run it as: sh tools/with-test-postgres.sh build build/bin/bench_postgres");
        return 0;
    }
    try {
        BenchDatabase made(QStringLiteral("small"), 1000, 1000);
        BenchDatabase large(QStringLiteral("large"), kOpenRows, kOpenRows);
        database = &made;
        largeDatabase = &large;
        return bench::runAndCompare(argc, argv, 2.0);
    } catch (const core::Error &error) {
        std::fprintf(stderr, "bench_postgres: %s\n", error.what());
        return 1;
    }
}
