// A point SELECT with two parameters (the branch-name query of the data module), re-run
// through a client dataset with new values: closed, opened, its name read (the close of each
// run is timed with it), beside the same statement prepared once and
// re-stepped through SQLite's C API.
#include "bench/BenchDatabase.h"
#include "bench/Compare.h"
#include "bench/PointQuery.h"
#include "suite/server/AppServer.h"

#include <QCoreApplication>
#include <QStringList>
#include <sqlite3.h>

namespace {

using bench::kBranchNameQuery;
const auto &kCodes = bench::kBranchCodes;
constexpr int kCompany = 5;

QString database() { return bench::generatedDatabase(1000, 1000); }

void pointQueryOurs(benchmark::State &state)
{
    auto appServer = bench::connectTo(database());
    bench::repeatBranchNameQuery(state, *appServer, kCompany);
}

void pointQueryRaw(benchmark::State &state)
{
    // The server's own connection flags (see bench_open_rows).
    bench::RawDatabase raw(database());
    sqlite3_stmt *stmt = raw.prepare(kBranchNameQuery.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    size_t i = 0;
    for (auto _ : state) {
        sqlite3_reset(stmt);
        sqlite3_bind_int(stmt, 1, kCompany);
        sqlite3_bind_text(stmt, 2, kCodes[i++ % 3], -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int(stmt, 0));
            benchmark::DoNotOptimize(sqlite3_column_int(stmt, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 2));
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 3));
            benchmark::DoNotOptimize(sqlite3_column_int(stmt, 4));
        }
    }
}

} // namespace

BENCHMARK(pointQueryOurs)->Name("point_query_close_open_read/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(pointQueryRaw)->Name("point_query_close_open_read/raw")->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runAndCompare(argc, argv, 1.2);
}
