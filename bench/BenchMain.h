#pragma once
// The start and end of a benchmark program: the platform of a GUI application shown nowhere, running the
// benchmarks chosen on the command line, and the times kept for the ratios a program prints after its run.

#include <QByteArray>
#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// A quick run, as the test suite makes one of every benchmark program: each benchmark once, on its
// smallest data, to show that the program runs to its end (a benchmark that waits for a window never
// does). Chosen by the environment variable WRENFOLD_BENCH_QUICK, which is read before the benchmarks
// are registered; the figures of a quick run mean nothing.
inline bool BenchQuickRun()
{
    static const bool quick = qEnvironmentVariableIntValue("WRENFOLD_BENCH_QUICK") != 0;
    return quick;
}

// The size a benchmark measures: full, or small in a quick run.
template <class T>
inline T BenchSize(T full, T small)
{
    return BenchQuickRun() ? small : full;
}

// A benchmark's own minimum time in seconds; in a quick run so short that its first iteration is its
// last.
inline double BenchMinTime(double seconds)
{
    return BenchQuickRun() ? 1e-9 : seconds;
}

// A benchmark's own number of iterations; one in a quick run.
inline benchmark::IterationCount BenchIterations(benchmark::IterationCount iterations)
{
    return BenchQuickRun() ? 1 : iterations;
}

// The offscreen platform, unless the caller chose one.
inline void BenchOffscreenByDefault()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the benchmarks that Google Benchmark's own options in argv choose, reported to reporter (to the
// console when none is given).
inline void RunBenchmarks(int argc, char **argv, benchmark::BenchmarkReporter *reporter = nullptr)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
}

// Reports to the console and keeps each benchmark's time, by its name and arguments ("BM_Read/2") without
// the run's options (a minimum time, repetitions), so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            const std::string &args = r.run_name.args;
            times[r.run_name.function_name + (args.empty() ? "" : "/" + args)] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
