// The benchmark program's entry: Google Benchmark's runs on the console, then
// the goal pairs' ratios, so that a run answers whether each goal holds
// without working the figures out by hand.
#include "bench/ZMGoalRatios.h"
#include "foundation/system/YxProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct GoalPair {
    std::string project;
    std::string alternative;
    double goal;
};

std::vector<GoalPair> &GoalPairs() {
    static std::vector<GoalPair> pairs;
    return pairs;
}

// Seconds per iteration of one benchmark, wall and CPU.
struct Timing {
    double real = 0;
    double cpu = 0;
    bool median = false;
};

// Passes every run to the console and keeps each benchmark's timing: the
// median of its repetitions when there are some, else its run.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own console output.
    GoalReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}
    void ReportRuns(const std::vector<Run> &iRuns) override {
        for (const Run &run : iRuns)
            Keep(run);
        ConsoleReporter::ReportRuns(iRuns);
    }
    void PrintRatios() const {
        bool header = false;
        for (const GoalPair &pair : GoalPairs()) {
            auto project = m_Timings.find(pair.project), alternative = m_Timings.find(pair.alternative);
            if (project == m_Timings.end() || alternative == m_Timings.end())
                continue;
            if (!header) {
                std::printf("\n%-48s %-44s %7s %7s %5s\n", "Goal pair (project)", "alternative", "wall",
                            "cpu", "goal");
                header = true;
            }
            const double wall = project->second.real / alternative->second.real;
            const double cpu = project->second.cpu / alternative->second.cpu;
            if (pair.goal <= 0) {
                std::printf("%-48s %-44s %6.2fx %6.2fx %5s\n", pair.project.c_str(), pair.alternative.c_str(),
                            wall, cpu, "-");
                continue;
            }
            std::printf("%-48s %-44s %6.2fx %6.2fx %4.2fx %s\n", pair.project.c_str(),
                        pair.alternative.c_str(), wall, cpu, pair.goal,
                        wall <= pair.goal ? "met" : "NOT MET");
        }
    }

private:
    void Keep(const Run &iRun) {
        if (iRun.error_occurred || iRun.iterations == 0)
            return;
        const bool median = iRun.aggregate_name == "median";
        if (!median && !iRun.aggregate_name.empty())
            return;
        Timing &timing = m_Timings[iRun.run_name.str()];
        if (timing.median && !median)
            return;
        const double unit = benchmark::GetTimeUnitMultiplier(iRun.time_unit);
        timing = {iRun.GetAdjustedRealTime() / unit, iRun.GetAdjustedCPUTime() / unit, median};
    }

    std::map<std::string, Timing> m_Timings;
};

} // namespace

int ZMRegisterGoalPair(const char *iProject, const char *iAlternative, double iGoal) {
    GoalPairs().push_back({iProject, iAlternative, iGoal});
    return int(GoalPairs().size());
}

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The player's start-up picks the processor's routines; without this a
    // benchmark would run them or the plain ones depending on the filter.
    YxDetectProcessor();
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
