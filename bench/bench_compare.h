#pragma once

// Side-by-side figures: a benchmark program run with TARVIK_BENCH_BEFORE naming the
// JSON result of an earlier program (written with --benchmark_out=<file>
// --benchmark_out_format=json) prints, after its own table, one line per benchmark:
// the median before and after, and the machine's load (one-minute average) at the
// start of each run. Without it the program prints its load and its table only.

#include "core/services/process_memory.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace BenchCompare {

inline double loadNow()
{
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

inline double toMilliseconds(double value, const std::string& unit)
{
    if (unit == "ns")
        return value / 1e6;
    if (unit == "us")
        return value / 1e3;
    if (unit == "s")
        return value * 1e3;
    return value;
}

// The console's table, and the medians kept for the comparison.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_after[run.run_name.str()]
                    = toMilliseconds(run.GetAdjustedRealTime(), benchmark::GetTimeUnitString(run.time_unit));
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const char* path = std::getenv("TARVIK_BENCH_BEFORE");
        if (!path || !*path)
            return;
        std::ifstream in(path);
        const nlohmann::json before = nlohmann::json::parse(in, nullptr, false);
        if (before.is_discarded()) {
            std::printf("no earlier result in %s\n", path);
            return;
        }
        double beforeLoad = -1;
        if (const auto load = before["context"].find("load_avg");
            load != before["context"].end() && load->is_array() && !load->empty())
            beforeLoad = load->front().get<double>();
        for (const auto& [name, after] : m_after) {
            for (const auto& run : before.value("benchmarks", nlohmann::json::array())) {
                if (run.value("aggregate_name", "") != "median" || run.value("run_name", "") != name)
                    continue;
                const double ms = toMilliseconds(run.value("real_time", 0.0), run.value("time_unit", "ms"));
                std::printf("%s median: before %.2f ms -> after %.2f ms (%.2fx), load before %.2f, after %.2f\n",
                    name.c_str(), ms, after, ms > 0 ? after / ms : 0.0, beforeLoad, m_startLoad);
            }
        }
        std::fflush(stdout);
    }

    double m_startLoad = loadNow();

private:
    std::map<std::string, double> m_after;
};

// The benchmark program's run, once its application object (if any) is made: runs
// the benchmarks the command line selects with the reporter above, in the memory
// set-up of the program itself (with the C library's defaults freed pages go back to
// the system and fault in again, up to a third slower on large documents). Every
// benchmark program runs its benchmarks here; gives main's exit code.
inline int run(int argc, char** argv)
{
    keepFreedMemory();
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    std::printf("load at start (1-minute average): %.2f\n", reporter.m_startLoad);
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchCompare
