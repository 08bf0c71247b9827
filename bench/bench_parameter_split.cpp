// The load entry's handling of the screen parameters: the host's texts copied into the
// framework's globals and the screen-parameter text split into the list and the condition, for
// texts of 32 K, 256 K and 1 M characters (quoted and plain tokens, a condition among them).
// Beside it the floor: the same text cut at its blanks by QString::split, no quotes nor trimming.
#include "bench/Compare.h"
#include "plugin/HostParameters.h"
#include "suite/framework/Ugnnorma.h"

#include <QStringList>

namespace {

// Whole groups of "12 \"NOMINA MENSUAL\" X7 \"AND COD_EMPR = 1\" " up to the length.
QString screenParameters(qsizetype length)
{
    const QString group = QStringLiteral("12 \"NOMINA MENSUAL\" X7 \"AND COD_EMPR = 1\" ");
    QString text;
    text.reserve(length);
    while (text.size() + group.size() <= length)
        text += group;
    return text;
}

void splitOurs(benchmark::State &state)
{
    cnmdizem::HostArguments arguments;
    arguments.protocol = QStringLiteral("sqlite");
    arguments.alias = QStringLiteral("demo.db");
    arguments.versionAndDate = QStringLiteral("20.0.1.1;15/03/2024");
    arguments.screenParameters = screenParameters(state.range(0));
    for (auto _ : state) {
        cnmdizem::storeHostParameters(arguments);
        benchmark::DoNotOptimize(gSlParams->size());
    }
    state.counters["entries"] = double(gSlParams->size());
}

void splitRaw(benchmark::State &state)
{
    const QString text = screenParameters(state.range(0));
    for (auto _ : state) {
        const QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);
        benchmark::DoNotOptimize(tokens.size());
    }
}

} // namespace

BENCHMARK(splitOurs)->Name("screen_parameters_split/ours")->Arg(32 * 1024)->Arg(256 * 1024)->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(splitRaw)->Name("screen_parameters_split/raw")->Arg(32 * 1024)->Arg(256 * 1024)->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::runAndCompare(argc, argv, 3.0);
}
