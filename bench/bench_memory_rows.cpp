// The memory that 1 000 000 open distribution rows hold: a client dataset opened on them, the
// heap in use before and after the open (malloc's own count, mallinfo2: the bytes handed out and
// not freed, whatever pages the allocator keeps for later) and the growth of the process's
// resident set, each per row, beside the bytes per row of the database file itself. Then the
// close, timed, and the heap it leaves behind.
#include "bench/BenchDatabase.h"
#include "platform/db/ClientDataSet.h"
#include "suite/server/AppServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int kRows = 1000000;
constexpr int kEmployees = kRows - 1; // the most the generator makes
constexpr double kGoalKbPerRow = 0.4;

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks in use, and the blocks mapped on their own
}

size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

struct Figures {
    double heapKbPerRow = 0;
    double residentKbPerRow = 0;
    double fileKbPerRow = 0;
    double leftAfterCloseKb = 0;
    double closeMs = 0;
};
Figures g_last;

void memoryOurs(benchmark::State &state)
{
    const QString path = bench::generatedDatabase(kEmployees, kRows);
    auto appServer = bench::connectTo(path);
    db::ClientDataSet rows;
    rows.setProviderName(QStringLiteral("DtsPNmDiZem"));
    rows.setRemoteServer(appServer.get());
    rows.setCommandText(QStringLiteral("SELECT * FROM NM_DIZEM"));
    // A first open and close, so that the statement, the connection's page cache and the
    // allocator's arenas are in place before anything is counted.
    rows.open();
    rows.close();
    malloc_trim(0);
    for (auto _ : state) {
        const size_t heapBefore = heapInUse();
        const size_t residentBefore = residentBytes();
        rows.open();
        if (rows.recordCount() != kRows)
            state.SkipWithError("wrong row count");
        const size_t heapOpen = heapInUse();
        const size_t residentOpen = residentBytes();
        const auto closing = std::chrono::steady_clock::now();
        rows.close();
        const auto closed = std::chrono::steady_clock::now();
        g_last.heapKbPerRow = double(heapOpen - heapBefore) / 1024.0 / kRows;
        g_last.residentKbPerRow = double(residentOpen > residentBefore ? residentOpen - residentBefore : 0) / 1024.0 / kRows;
        g_last.leftAfterCloseKb = (double(heapInUse()) - double(heapBefore)) / 1024.0;
        g_last.closeMs = std::chrono::duration<double, std::milli>(closed - closing).count();
        malloc_trim(0);
    }
    g_last.fileKbPerRow = double(QFileInfo(path).size()) / 1024.0 / kRows;
    state.counters["heap_KB_per_row"] = g_last.heapKbPerRow;
    state.counters["resident_KB_per_row"] = g_last.residentKbPerRow;
    state.counters["file_KB_per_row"] = g_last.fileKbPerRow;
    state.counters["heap_left_after_close_KB"] = g_last.leftAfterCloseKb;
    state.counters["close_ms"] = g_last.closeMs;
}

} // namespace

BENCHMARK(memoryOurs)->Name("memory_of_1000000_open_rows/ours")->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nheap of the open rows: %.3f KB per row (goal %.1f: %s); resident growth %.3f KB per row; "
                "file %.3f KB per row\n",
                g_last.heapKbPerRow, kGoalKbPerRow, g_last.heapKbPerRow <= kGoalKbPerRow ? "ok" : "OVER",
                g_last.residentKbPerRow, g_last.fileKbPerRow);
    benchmark::Shutdown();
    return 0;
}
