// A console reporter that also keeps each benchmark's time, and a main that prints, after the
// run, how each of ours compares with its named peer measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Pair {
    const char* ours;
    const char* peer;
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // CPU time, which other programs on a shared machine disturb least; with repetitions,
    // the median of them.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.repetitions <= 1) {
                times[run.run_name.str()] = run.GetAdjustedCPUTime();
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[run.run_name.str()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Ratio > 1: ours takes less time than the peer by that factor.
inline int RunWithRatios(int argc, char** argv, const std::vector<Pair>& pairs) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios in this run (peer time / our time; above 1 means ours is faster):\n");
    for (const Pair& pair : pairs) {
        const auto ours = reporter.times.find(pair.ours);
        const auto peer = reporter.times.find(pair.peer);
        if (ours == reporter.times.end() || peer == reporter.times.end()) continue;
        std::printf("  %-34s vs %-34s %7.2fx\n", pair.ours, pair.peer, peer->second / ours->second);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
