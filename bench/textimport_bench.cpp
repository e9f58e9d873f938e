// Importing 10,000 records from a comma-separated file and from an Excel 97 workbook into a fresh project,
// as the text import wizard does (every record dated within the span, half with outline and text), against
// the yardstick: adding the same 10,000 topics with the same documents through TWFTopics::Add and
// SetDocument inside one transaction. Printed at the end as ratios to the yardstick.

#include "BenchMemory.h"
#include "common/ProjectGenerator.h"
#include "store/Database.h"
#include "store/Topics.h"
#include "workspace/imports/TextDataFiles.h"
#include "workspace/imports/TextImport.h"
#include "BenchMain.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

const int Records = BenchSize(10000, 200);

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

const QStringList Header = {"Title", "Date", "Age", "Organizer", "Notes"};

QList<QStringList> records()
{
    // Built once. Even rows carry an organizer and notes with "|" between their parts, while odd
    // rows leave both empty. The age column is always empty. The date runs from "1 May 1951" at i
    // = 0 to "27 May 2005" at i = 54, and the year wraps back to 1951 at i = 55.
    static const QList<QStringList> rows = [] {
        QList<QStringList> r;
        for (int i = 0; i < Records; ++i) {
            const bool texts = i % 2 == 0;
            r << QStringList{QStringLiteral("Event number %1 of the story").arg(i),
                             QStringLiteral("%1 %2 %3").arg(1 + i % 28).arg(QStringLiteral("May")).arg(1951 + i % 55),
                             QString(),
                             texts ? QStringLiteral("Who was there|What happened|What came of it") : QString(),
                             texts ? QStringLiteral("A first paragraph of some length about the event.|And a second one.")
                                   : QString()};
        }
        return r;
    }();
    return rows;
}

QString dataFile(TTextDataType type)
{
    // Caches each file's name by type, so each data file is written once per process even though
    // importFile runs again for every benchmark repetition.
    static std::map<int, QString> names;
    auto it = names.find(int(type));
    if (it != names.end())
        return it->second;
    const QString name = tempDir().filePath(type == TTextDataType::Xls ? QStringLiteral("events.xls")
                                                                        : QStringLiteral("events.csv"));
    auto writer = CreateTextDataWriter(type, name);
    // The header goes in first. importFile reads it off before the run, so the run sees only the
    // Records rows.
    writer->WriteRecord(Header);
    for (const QStringList &r : records())
        writer->WriteRecord(r);
    writer->Finish();
    names[int(type)] = name;
    return name;
}

// A fresh project for each iteration (made while the clock is paused).
void freshProject(TWFDataFile &df, int iteration)
{
    TProjectOptions options;
    // With no generated topics, the topics that the import or the yardstick adds are the only ones
    // in the project.
    options.Topics = 0;
    // The name includes the iteration number, so each iteration creates a new file in the
    // temporary folder. If generation fails, the benchmark cannot go on, so it aborts.
    if (!ProjectGenerator::Generate(df, tempDir().filePath(QStringLiteral("bench%1.wfst").arg(iteration)), options))
        std::abort();
}

void importFile(benchmark::State &state, TTextDataType type)
{
    const QString name = dataFile(type);
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TWFDataFile df;
        freshProject(df, iteration++);
        state.ResumeTiming();
        // Opening the reader is inside the timed part, so parsing the file counts towards the
        // import.
        auto reader = CreateTextDataReader(type, name);
        QStringList header;
        reader->ReadRecord(header);
        TTextImportRun run(df, *reader, TFieldColumns{1, 2, 3, 4, 5});
        run.Time.AllEvents = true;
        run.Category.NewTitle = QStringLiteral("Events");
        const TTextImportResult result = run.Run();
        // Marks the run as errored if any record was left out.
        if (result.Added != Records)
            state.SkipWithError("not every record was imported");
        state.PauseTiming();
        df.Close();
        state.ResumeTiming();
    }
    // The rate multiplies Records by the iterations and divides by the time. For example, 10,000
    // records at 0.5 s per iteration give 20,000 topics/s.
    state.counters["topics/s"] = benchmark::Counter(double(Records), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportCsv(benchmark::State &state) { importFile(state, TTextDataType::Comma); }
void BM_ImportXls(benchmark::State &state) { importFile(state, TTextDataType::Xls); }

void BM_AddTopicsYardstick(benchmark::State &state)
{
    // The same topics, decided and with their documents built beforehand: only the storing is timed.
    std::vector<TImportTopic> topics;
    TImportTimeChoice all;
    all.AllEvents = true;
    // Each record is turned into its topic before any timing, with the same columns and the
    // all-events choice that the import run uses.
    for (const QStringList &r : records())
        topics.push_back(*ImportRecordTopic(r, TFieldColumns{1, 2, 3, 4, 5}, MakeFlexDate(1950, 5, 5), all));
    // Starts at 1000 to give its projects names apart from those of the imports, which count from
    // 0.
    int iteration = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        TWFDataFile df;
        freshProject(df, iteration++);
        state.ResumeTiming();
        {
            // A single transaction wraps every add, and the commit at its end is timed with them.
            TWFTransaction transaction(*df.Database());
            TWFCategory *category = df.Categories()->Add(QStringLiteral("Events"));
            for (const TImportTopic &t : topics) {
                TWFTopic *topic = df.Topics()->Add(t.Title, category, t.DateRange, t.Status);
                if (!topic)
                    std::abort();
                // Records whose document came out empty store no document.
                if (!t.Document.isEmpty())
                    topic->SetDocument(t.Document);
            }
            transaction.Commit();
        }
        state.PauseTiming();
        df.Close();
        state.ResumeTiming();
    }
    state.counters["topics/s"] = benchmark::Counter(double(Records), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_AddTopicsYardstick)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2.0));
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2.0));
BENCHMARK(BM_ImportXls)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2.0));

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // categories take their default colours from the palette
    RatioReporter reporter;
    RunBenchmarks(argc, argv, &reporter);
    const double yardstick = reporter.times["BM_AddTopicsYardstick"];
    // A ratio needs the yardstick's time, so nothing is printed if the yardstick did not run.
    if (yardstick > 0) {
        BenchPrintf("\nRatios against adding the same %d topics with TWFTopics::Add and SetDocument:\n", Records);
        for (const char *name : {"BM_ImportCsv", "BM_ImportXls"})
            BenchPrintf("  %s  %.2fx\n", name, reporter.times[name] / yardstick);
    }
    BenchPrintf("Peak memory: %.1f MB\n", double(peakResidentBytes()) / (1024.0 * 1024.0));
    return 0;
}
