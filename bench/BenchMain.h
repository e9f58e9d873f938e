#pragma once
// The start and end of a benchmark program: the platform of a GUI application shown nowhere, running the
// benchmarks chosen on the command line, and the times kept for the ratios a program prints after its run
// (through BenchOut, so that a report in JSON or CSV stays whole).

#include <QByteArray>
#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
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

// The format the run reports in on standard output, as Google Benchmark chooses it: --benchmark_format
// (the last one given), else BENCHMARK_FORMAT in the environment, else "console". Known once
// RunBenchmarks has seen the options.
inline std::string &BenchReportFormat()
{
    static std::string format = [] {
        const QByteArray fromEnvironment = qgetenv("BENCHMARK_FORMAT");
        return fromEnvironment.isEmpty() ? std::string("console") : fromEnvironment.toStdString();
    }();
    return format;
}

// Where a program prints its own lines during and after its run (ratios, counts, what a reader said):
// standard output beside the console table, standard error when standard output carries a JSON or CSV
// report, which must stay one document that a tool can read.
inline FILE *BenchOut()
{
    return BenchReportFormat() == "console" ? stdout : stderr;
}

// Prints a program's own line, as printf does, where BenchOut says.
[[gnu::format(printf, 1, 2)]] inline void BenchPrintf(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(BenchOut(), format, arguments);
    va_end(arguments);
}

// Takes the report format from the options in argv (RunBenchmarks does; a program that prints before it
// runs its benchmarks calls it first).
inline void BenchTakeReportFormat(int argc, char **argv)
{
    static const char formatOption[] = "--benchmark_format=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], formatOption, sizeof formatOption - 1) == 0)
            BenchReportFormat() = argv[i] + sizeof formatOption - 1;
}

// Runs the benchmarks that Google Benchmark's own options in argv choose, reported to reporter (in the
// format the options choose when none is given).
inline void RunBenchmarks(int argc, char **argv, benchmark::BenchmarkReporter *reporter = nullptr)
{
    BenchTakeReportFormat(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
}

// Keeps each benchmark's time, by its name and arguments ("BM_Read/2") without the run's options (a
// minimum time, repetitions), so the ratios can be printed after the run, and hands every report on to
// the reporter that Google Benchmark's own options choose (--benchmark_format, --benchmark_color,
// --benchmark_counters_tabular): the console table, or JSON or CSV on standard output.
class RatioReporter : public benchmark::BenchmarkReporter
{
public:
    std::map<std::string, double> times;
    bool ReportContext(const Context &context) override
    {
        // Made here, once the options have been read; the library keeps it.
        FDisplay = benchmark::CreateDefaultDisplayReporter();
        FDisplay->SetOutputStream(&GetOutputStream());
        FDisplay->SetErrorStream(&GetErrorStream());
        return FDisplay->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            const std::string &args = r.run_name.args;
            times[r.run_name.function_name + (args.empty() ? "" : "/" + args)] = r.GetAdjustedRealTime();
        }
        if (FDisplay)
            FDisplay->ReportRuns(runs);
    }
    void Finalize() override
    {
        if (FDisplay)
            FDisplay->Finalize();
    }

private:
    benchmark::BenchmarkReporter *FDisplay = nullptr;
};
