#pragma once
// The console reporter of the benchmarks that print a ratio after their runs: it keeps the fastest repetition's time
// per iteration of every benchmark (in the benchmark's unit), the figure least disturbed by other work on the machine.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class FastestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            // "LoadSensorConfig/100/repeats:5" is kept as "LoadSensorConfig/100".
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty())
                name += "/" + r.run_name.args;
            Keep(realTime, name, r.GetAdjustedRealTime());
            Keep(cpuTime, name, r.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> realTime, cpuTime; ///< by benchmark name (with its arguments)

private:
    static void Keep(std::map<std::string, double>& times, const std::string& name, double t)
    {
        auto it = times.find(name);
        if (it == times.end() || t < it->second)
            times[name] = t;
    }
};
