// A console reporter that also keeps each benchmark's real and CPU time (the
// median when run with repetitions), so that a program can print
// ours/baseline ratios.
// Benchmarks are named as registered, with their argument: "decode/0".
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}  // no colour codes in the ratio lines

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            // A median replaces the single runs of its name.
            if (run.run_type == Run::RT_Aggregate || !medians_.contains(name)) {
                times_[name] = run.GetAdjustedRealTime();
                cpuTimes_[name] = run.GetAdjustedCPUTime();
            }
            if (run.run_type == Run::RT_Aggregate)
                medians_[name] = true;
        }
    }

    // Time of `name` over time of `baseline`; 0 when either did not run.
    double Ratio(const std::string& name, const std::string& baseline) const { return Of(times_, name, baseline); }

    // The same for CPU time (the whole process's, for benchmarks that
    // measure it so).
    double CpuRatio(const std::string& name, const std::string& baseline) const
    {
        return Of(cpuTimes_, name, baseline);
    }

private:
    static double Of(const std::map<std::string, double>& times, const std::string& name, const std::string& baseline)
    {
        const auto ours = times.find(name);
        const auto theirs = times.find(baseline);
        if (ours == times.end() || theirs == times.end() || theirs->second == 0)
            return 0;
        return ours->second / theirs->second;
    }

    std::map<std::string, double> times_;
    std::map<std::string, double> cpuTimes_;
    std::map<std::string, bool> medians_;
};
