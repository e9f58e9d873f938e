// Reads a GEDCOM file, classifies everyone's relationship to the subject and imports every event of
// every person into a fresh project, as the genealogy import does with everything chosen (all people,
// all dates, undated events too, a new category).
//   import_bench [file.ged] [--subject=N] [--keep=project.wfst] [benchmark options]
// Without a file, a generated file of 200,000 individuals is used. The subject is the file's first
// individual unless --subject names the N-th (from 1). --keep keeps the project the last run wrote.
// The yardstick is the read alone; at the end each part of the whole run is printed as a fraction of
// it, with topics per second and peak memory. The parts include the wizard's lists: the person list,
// the relatives tree and the events tree, each filled as the wizard fills it.

#include "BenchGenealogy.h"
#include "BenchMemory.h"
#include "common/GenealogyFiles.h"
#include "genealogy/GedcomReader.h"
#include "genealogy/ImportGenealogyRelations.h"
#include "genealogy/ImportGenealogyTopics.h"
#include "genealogy/wizard/ImportGenealogyModels.h"
#include "store/DataFile.h"
#include "store/Topics.h"
#include "BenchMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

QString gFileName;
QString gKeep;
int gSubject = 1;

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

bool readFile(TGenDatabase &db)
{
    db.OnError = [](TGenDatabase *, const QString &message) {
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
    };
    return db.Open(gFileName, GenReaderClass<TGedcomReader>());
}

// Wall-clock and processor time of a stretch of work. On a busy machine the processor time is the
// steadier measure; the wall clock also counts the waits for the disk.
struct Span {
    double wall = 0, cpu = 0;
    Span &operator+=(const Span &o)
    {
        wall += o.wall;
        cpu += o.cpu;
        return *this;
    }
    Span operator/(double n) const { return {wall / n, cpu / n}; }
};

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

class Stopwatch
{
public:
    Stopwatch() { restart(); }
    void restart()
    {
        FWall.start();
        FCpu = cpuSeconds();
    }
    Span lap()
    {
        const Span span{double(FWall.nsecsElapsed()) / 1e9, cpuSeconds() - FCpu};
        restart();
        return span;
    }

private:
    QElapsedTimer FWall;
    double FCpu = 0;
};

Span gRead;
struct Parts {
    Span read, persons, compute, relatives, events_, import;
    int events = 0, topics = 0;
} gParts;

void BM_ReadAlone(benchmark::State &state)
{
    Span sum;
    for (auto _ : state) {
        TGenDatabase db;
        Stopwatch clock;
        if (!readFile(db))
            state.SkipWithError("the file could not be read");
        sum += clock.lap();
    }
    gRead = sum / double(state.iterations());
    state.SetLabel("yardstick");
}
BENCHMARK(BM_ReadAlone)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_ReadClassifyImport(benchmark::State &state)
{
    Parts sum;
    for (auto _ : state) {
        const QString project = gKeep.isEmpty() ? tempDir().filePath(QStringLiteral("import.wfst")) : gKeep;
        TWFDataFile df;
        if (!df.CreateNew(project)) {
            state.SkipWithError("the project could not be created");
            break;
        }
        df.Open(project);
        TGenDatabase db;

        Stopwatch clock;
        if (!readFile(db))
            state.SkipWithError("the file could not be read");
        sum.read += clock.lap();

        {
            std::vector<TGenIndiv *> persons;
            persons.reserve(size_t(db.Individuals.Count()));
            for (int i = 0; i < db.Individuals.Count(); ++i)
                persons.push_back(db.Individuals.Items(i));
            TGenPersonListModel list;
            list.SetPersons(persons);
            benchmark::DoNotOptimize(list.rowCount());
        }
        sum.persons += clock.lap();

        TGenIndiv *subject = gSubject <= db.Individuals.Count() ? db.Individuals.Items(gSubject - 1) : nullptr;
        ComputeRelationships(&db, subject, nullptr);
        sum.compute += clock.lap();
        // The relatives tree as the wizard builds it, with every group checked, which marks everyone.
        {
            TGenRelativesModel relatives;
            relatives.Build(&db);
            relatives.SetAllChecked(true);
            relatives.StoreSelection();
        }
        sum.relatives += clock.lap();
        {
            TGenEventsModel eventsTree;
            eventsTree.Build(&db);
            benchmark::DoNotOptimize(eventsTree.rowCount());
        }
        sum.events_ += clock.lap();

        TGenImportChoices choices;
        choices.Subject = subject;
        choices.Time = {true, true, {}};
        choices.NewCategory = true;
        choices.NewCategoryTitle = QFileInfo(gFileName).completeBaseName();
        const std::vector<TGenEventTypeRow> rows = ListEventsToImport(&db);
        const TGenImportResult result = TGenEventImport(&df).Run(rows, choices);
        sum.import += clock.lap();
        if (result.Aborted || result.Failed > 0)
            state.SkipWithError(qPrintable(result.Messages.value(0)));
        sum.events = db.Events.Count();
        sum.topics = result.Added;
        df.Close();
    }
    const double n = double(state.iterations());
    gParts = {sum.read / n,      sum.persons / n, sum.compute / n, sum.relatives / n,
              sum.events_ / n,   sum.import / n,  sum.events,      sum.topics};
    state.counters["events"] = sum.events;
    state.counters["topics"] = sum.topics;
    state.counters["topics_per_s"] = gParts.import.wall > 0 ? double(sum.topics) / gParts.import.wall : 0;
    state.counters["peak_RSS_MB"] = double(peakResidentBytes()) / 1e6;
}
BENCHMARK(BM_ReadClassifyImport)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));

void printFractions(const char *what, double read, double r, double p, double c, double rel, double ev, double i)
{
    if (read > 0)
        BenchPrintf("%s, as fractions of the read alone (%.3f s): read %.2f, person list %.2f, relationships %.2f, "
                    "relatives tree %.2f, events tree %.2f, import %.2f, whole run %.2f\n",
                    what, read, r / read, p / read, c / read, rel / read, ev / read, i / read,
                    (r + p + c + rel + ev + i) / read);
}

} // namespace

int main(int argc, char **argv)
{
    // Categories take their default colours from the application's palette: a GUI application, shown
    // nowhere.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--keep=", 7) == 0)
            gKeep = QString::fromLocal8Bit(argv[i] + 7);
        else if (std::strncmp(argv[i], "--subject=", 10) == 0)
            gSubject = std::max(1, std::atoi(argv[i] + 10));
        else if (i > 0 && argv[i][0] != '-' && gFileName.isEmpty())
            gFileName = QString::fromLocal8Bit(argv[i]);
        else
            args.push_back(argv[i]);
    }
    if (gFileName.isEmpty()) {
        gFileName = tempDir().filePath(QStringLiteral("generated.ged"));
        if (!WriteBenchGedcom(gFileName))
            return 1;
    }
    RunBenchmarks(int(args.size()), args.data());
    if (gParts.topics > 0) {
        BenchPrintf("events: %d, topics: %d\n", gParts.events, gParts.topics);
        printFractions("wall clock", gRead.wall, gParts.read.wall, gParts.persons.wall, gParts.compute.wall,
                       gParts.relatives.wall, gParts.events_.wall, gParts.import.wall);
        printFractions("processor time", gRead.cpu, gParts.read.cpu, gParts.persons.cpu, gParts.compute.cpu,
                       gParts.relatives.cpu, gParts.events_.cpu, gParts.import.cpu);
        BenchPrintf("topics per second: %.0f (wall clock), %.0f (processor time); peak memory: %.0f MB\n",
                    double(gParts.topics) / gParts.import.wall, double(gParts.topics) / gParts.import.cpu,
                    double(peakResidentBytes()) / 1e6);
    }
    return 0;
}
