// A console reporter that also keeps each benchmark's time (the median when
// run with repetitions), so that a program can print ours/baseline ratios.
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
            if (run.run_type == Run::RT_Aggregate || !medians_.contains(name))
                times_[name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate)
                medians_[name] = true;
        }
    }

    // Time of `name` over time of `baseline`; 0 when either did not run.
    double Ratio(const std::string& name, const std::string& baseline) const
    {
        const auto ours = times_.find(name);
        const auto theirs = times_.find(baseline);
        if (ours == times_.end() || theirs == times_.end() || theirs->second == 0)
            return 0;
        return ours->second / theirs->second;
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, bool> medians_;
};
