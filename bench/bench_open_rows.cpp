// Opening a client dataset of 100 000 distribution rows and closing it again (the close frees
// what the open made, and the user waits for both), beside stepping the same SELECT through
// SQLite's C API and reading every column with its typed accessor.
#include "bench/BenchDatabase.h"
#include "bench/Compare.h"
#include "platform/db/ClientDataSet.h"
#include "suite/server/AppServer.h"

#include <QCoreApplication>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;
const char *const kCommand = "SELECT * FROM NM_DIZEM";

QString database() { return bench::generatedDatabase(kRows, kRows); }

void openRowsOurs(benchmark::State &state)
{
    auto appServer = bench::connectTo(database());

    db::ClientDataSet rows;
    rows.setProviderName(QStringLiteral("DtsPNmDiZem"));
    rows.setRemoteServer(appServer.get());
    rows.setCommandText(QString::fromLatin1(kCommand));
    for (auto _ : state) {
        rows.open();
        if (rows.recordCount() != kRows)
            state.SkipWithError("wrong row count");
        rows.close();
    }
}

void openRowsRaw(benchmark::State &state)
{
    // The server's own connection flags: a connection of one thread takes no lock per call, so a
    // floor opened with the default ones would count two mutex calls a cell.
    bench::RawDatabase raw(database());
    sqlite3_stmt *stmt = raw.prepare(QString::fromLatin1(kCommand));
    const int columns = sqlite3_column_count(stmt);
    // The typed accessor of each column, by its declared type.
    std::vector<char> kind(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const QByteArray type = QByteArray(sqlite3_column_decltype(stmt, c)).toUpper();
        kind[static_cast<size_t>(c)] = type.startsWith("DOUBLE") ? 'f' : (type.contains("INT") ? 'i' : 't');
    }
    for (auto _ : state) {
        int count = 0;
        sqlite3_reset(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++count;
            for (int c = 0; c < columns; ++c) {
                switch (kind[static_cast<size_t>(c)]) {
                case 'i': benchmark::DoNotOptimize(sqlite3_column_int(stmt, c)); break;
                case 'f': benchmark::DoNotOptimize(sqlite3_column_double(stmt, c)); break;
                default: benchmark::DoNotOptimize(sqlite3_column_text(stmt, c)); break;
                }
            }
        }
        if (count != kRows)
            state.SkipWithError("wrong row count");
    }
}

} // namespace

BENCHMARK(openRowsOurs)->Name("open_and_close_100000_rows/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(openRowsRaw)->Name("open_and_close_100000_rows/raw")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runAndCompare(argc, argv, 1.3);
}
