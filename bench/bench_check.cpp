// The distribution check of a company of 100 000 contracts and 200 000 rows (every fifth
// contract at 80 %, so 20 000 lines come back): its three set-based queries through the
// application server's client provider, read into the check's lines; beside them the same
// three statements through SQLite's C API, every column of every row read. Goal: 2x.
#include "bench/BenchDatabase.h"
#include "bench/Compare.h"
#include "store/DistributionCheck.h"
#include "store/ShareRemainder.h"
#include "suite/controls/SClientDataSet.h"
#include "platform/core/Error.h"

#include <QApplication>
#include <sqlite3.h>

namespace {

constexpr int kContracts = 100000;
constexpr int kRows = 200000;
// 100 000 / 5 = 20 000. Both benchmarks are held to this count, so a change in the generated data
// or in a query ends in an error and not in a comparison of different work.
constexpr size_t kExpectedLines = kContracts / 5;

QString database() { return bench::generatedDatabase(kContracts, kRows); }

void checkOurs(benchmark::State &state)
{
    try {
        // Generating the file and connecting happen before the loop, so neither is timed.
        const std::unique_ptr<server::AppServer> server = bench::connectTo(database());
        size_t lines = 0;
        for (auto _ : state) {
            const store::CheckResult result = store::runDistributionCheck(*server, bench::kCompany, bench::kCompany);
            lines = result.lines.size();
            benchmark::DoNotOptimize(result.counts.data());
        }
        if (lines != kExpectedLines)
            throw core::Error(QStringLiteral("the check found %1 lines, not %2").arg(lines).arg(kExpectedLines));
        state.counters["lines"] = double(lines);
    } catch (const core::Error &error) {
        // CompareReporter leaves a run with an error out of its figures.
        state.SkipWithError(error.what());
    }
}

// The commands as the client dataset sends them, with each parameter bound by its name.
void checkRaw(benchmark::State &state)
{
    try {
        bench::RawDatabase db(database());
        std::vector<sqlite3_stmt *> statements;
        for (const QStringList &lines : store::distributionCheckCommands()) {
            SClientDataSet asSent;
            asSent.setSql(lines);
            // Only the command text is taken from the temporary dataset. Preparing here, once,
            // keeps the parsing of the SQL out of the timed loop.
            statements.push_back(db.prepare(asSent.commandText()));
        }
        size_t rows = 0;
        for (auto _ : state) {
            // Counted afresh in each iteration, so the check after the loop sees one pass and not
            // a sum.
            rows = 0;
            for (sqlite3_stmt *s : statements) {
                // SQLite refuses to bind to a statement that has been stepped and not reset, so
                // the reset comes before the binds.
                sqlite3_reset(s);
                const auto bindInt = [s](const char *name, int value) {
                    // The index is 0 for a name the statement does not have. Skipping it lets the
                    // same four binds serve every command.
                    if (const int at = sqlite3_bind_parameter_index(s, name))
                        sqlite3_bind_int(s, at, value);
                };
                const auto bindDouble = [s](const char *name, double value) {
                    if (const int at = sqlite3_bind_parameter_index(s, name))
                        sqlite3_bind_double(s, at, value);
                };
                bindInt(":CODEMPR", bench::kCompany);
                bindInt(":CODARBO", bench::kCompany);
                bindDouble(":META", store::kShareTarget);
                bindDouble(":TECHO", store::kShareCeiling);
                int step = 0;
                while ((step = sqlite3_step(s)) == SQLITE_ROW) {
                    ++rows;
                    for (int c = 0, n = sqlite3_column_count(s); c < n; ++c)
                        if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                            benchmark::DoNotOptimize(sqlite3_column_text(s, c));
                        else
                            benchmark::DoNotOptimize(sqlite3_column_double(s, c));
                }
                // The loop also ends on an engine error, which must not pass for the end of the
                // rows.
                if (step != SQLITE_DONE)
                    throw core::Error(QString::fromUtf8(sqlite3_errmsg(db.handle())));
            }
        }
        if (rows != kExpectedLines)
            throw core::Error(QStringLiteral("the raw check found %1 rows, not %2").arg(rows).arg(kExpectedLines));
    } catch (const core::Error &error) {
        state.SkipWithError(error.what());
    }
}

// UseRealTime adds a suffix to the name: "check_100000_contracts/ours/real_time" is paired with
// "check_100000_contracts/raw/real_time". Both registrations must therefore keep the same options.
BENCHMARK(checkOurs)->Name("check_100000_contracts/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(checkRaw)->Name("check_100000_contracts/raw")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which reads it; a platform chosen by the
    // caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runAndCompare(argc, argv, 2.0);
}
