// The console reporter of the benches that print figures after the run:
// it keeps each benchmark's real and CPU time per iteration (in the
// benchmark's own time unit) under its full name ("Name/real_time",
// "Name/process_time/real_time" ...). With repetitions the median counts
// (not the last repetition), else the one run; runs with an error or no
// iterations are passed over.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            std::string name = run.benchmark_name();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name != "median") continue;
                name = name.substr(0, name.size() - std::string("_median").size());
                medians.insert(name);
            } else if (medians.count(name)) {
                continue;
            }
            realTimes[name] = run.GetAdjustedRealTime();
            cpuTimes[name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of the benchmark of that full name; -1 when it did not run.
    double Time(const std::string& fullName, bool cpu = false) const
    {
        const std::map<std::string, double>& times = cpu ? cpuTimes : realTimes;
        const auto it = times.find(fullName);
        return it == times.end() ? -1.0 : it->second;
    }

    std::map<std::string, double> realTimes;
    std::map<std::string, double> cpuTimes;
    std::set<std::string> medians;
};
