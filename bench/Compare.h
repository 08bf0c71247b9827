#pragma once
// Runs the registered benchmarks and prints, for every pair "<case>/ours" and "<case>/raw",
// our figure beside its raw baseline from the same run, with their ratio and the goal. With
// repetitions, the figures are the medians of the repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace bench {

class CompareReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                m_times[name] = run.GetAdjustedRealTime();
        }
    }

    void printRatios(double goal) const { printRatios({}, goal); }

    // goals: by case, for cases whose goal is not the binary's; the others have `otherwise`.
    void printRatios(const std::map<std::string, double> &goals, double otherwise) const
    {
        std::map<std::string, double> times = m_times;
        for (const auto &[name, median] : m_medians)
            times[name] = median;
        std::printf("\n%-40s %14s %14s %8s %6s\n", "case", "ours", "raw", "ratio", "goal");
        for (const auto &[name, ours] : times) {
            const auto slash = name.rfind("/ours");
            if (slash == std::string::npos)
                continue;
            const std::string base = name.substr(0, slash);
            const auto raw = times.find(base + "/raw" + name.substr(slash + 5));
            if (raw == times.end())
                continue;
            const double ratio = ours / raw->second;
            const auto own = goals.find(base);
            const double goal = own != goals.end() ? own->second : otherwise;
            std::printf("%-40s %14.3f %14.3f %8.2f %5.1fx %s\n", base.c_str(), ours, raw->second, ratio, goal,
                        ratio <= goal ? "ok" : "OVER");
        }
        std::printf("(times in the unit shown above per benchmark)\n");
    }

private:
    std::map<std::string, double> m_times;   // of the last repetition
    std::map<std::string, double> m_medians; // of all of them
};

inline int runAndCompare(int argc, char **argv, const std::map<std::string, double> &goals, double otherwise)
{
    benchmark::Initialize(&argc, argv);
    CompareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(goals, otherwise);
    benchmark::Shutdown();
    return 0;
}

inline int runAndCompare(int argc, char **argv, double goal)
{
    return runAndCompare(argc, argv, {}, goal);
}

} // namespace bench
