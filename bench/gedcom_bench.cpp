// Reads a GEDCOM file into the genealogy model and reports what it found and how fast.
//   gedcom_bench [file.ged] [benchmark options]
// Without a file, a generated file of 200,000 individuals is read.
//   gedcom_bench --generate=out.ged   writes that generated file and ends.
// Besides, a generated file of 50 MB full of accented names is read twice, once written in ANSEL and
// once in UTF-8: the time of the first over the second is printed at the end (--benchmark_filter=Accented
// runs only these two).

#include "BenchGenealogy.h"
#include "BenchMemory.h"
#include "common/GenealogyFiles.h"
#include "genealogy/GedcomReader.h"
#include "BenchMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

QString gFileName;

// The two accented files, written once per run.
const QString &accentedFile(bool ansel)
{
    static QTemporaryDir dir;
    static QString files[2];
    QString &name = files[ansel ? 1 : 0];
    if (name.isEmpty()) {
        static const QByteArray utf8 = genfiles::AccentedGedcomUtf8(BenchSize<qsizetype>(50'000'000, 100'000));
        name = dir.filePath(ansel ? QStringLiteral("accented-ansel.ged") : QStringLiteral("accented-utf8.ged"));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(ansel ? genfiles::GedcomUtf8ToAnsel(utf8) : utf8) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    }
    return name;
}

void BM_ReadGedcom(benchmark::State &state)
{
    const qint64 size = QFileInfo(gFileName).size();
    TBenchGenCounts counts;
    for (auto _ : state) {
        TGenDatabase db;
        db.OnError = [](TGenDatabase *, const QString &message) {
            std::fprintf(stderr, "error: %s\n", qPrintable(message));
        };
        if (!db.Open(gFileName, GenReaderClass<TGedcomReader>()))
            state.SkipWithError("the file could not be read");
        counts = TBenchGenCounts(db);
    }
    state.SetBytesProcessed(state.iterations() * size);
    counts.report(state);
    state.counters["file_MB"] = double(size) / 1e6;
    state.counters["peak_RSS_per_file_size"] = size ? double(peakResidentBytes()) / double(size) : 0;
}
BENCHMARK(BM_ReadGedcom)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// Seconds per read of each accented file, for the ratio printed at the end.
double gAccentedSeconds[2] = {0, 0};

// The same names in ANSEL and in UTF-8: decoding ANSEL (marks before letters, composed letter by
// letter) should cost little beside the read itself. The UTF-8 file is the yardstick.
void readAccented(benchmark::State &state, bool ansel)
{
    const QString &fileName = accentedFile(ansel);
    int individuals = 0;
    QElapsedTimer clock;
    qint64 nanos = 0;
    for (auto _ : state) {
        TGenDatabase db;
        clock.start();
        if (!db.Open(fileName, GenReaderClass<TGedcomReader>()))
            state.SkipWithError("the file could not be read");
        nanos += clock.nsecsElapsed();
        individuals = db.Individuals.Count();
        // The names must have come through whole in both files.
        if (db.Individuals.Count() > 0 && db.Individuals.Items(0)->GetSurname() != QStringLiteral("Brontë"))
            state.SkipWithError("the names were not decoded");
    }
    gAccentedSeconds[ansel ? 1 : 0] = double(nanos) / 1e9 / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * QFileInfo(fileName).size());
    state.counters["individuals"] = individuals;
    state.counters["file_MB"] = double(QFileInfo(fileName).size()) / 1e6;
    state.SetLabel(ansel ? "ANSEL" : "UTF-8 (yardstick)");
}
void BM_ReadAccentedUtf8(benchmark::State &state) { readAccented(state, false); }
void BM_ReadAccentedAnsel(benchmark::State &state) { readAccented(state, true); }
BENCHMARK(BM_ReadAccentedUtf8)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_ReadAccentedAnsel)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// A yardstick for the figure above on the machine at hand: reading the same file and cutting it into
// one string per line, nothing more.
void BM_ReadAndSplitLines(benchmark::State &state)
{
    const qint64 size = QFileInfo(gFileName).size();
    size_t lines = 0;
    for (auto _ : state) {
        QFile file(gFileName);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file could not be opened");
            break;
        }
        const QByteArray bytes = file.readAll();
        std::vector<QByteArray> split;
        for (qsizetype pos = 0; pos < bytes.size();) {
            qsizetype end = bytes.indexOf('\n', pos);
            if (end < 0)
                end = bytes.size();
            split.push_back(bytes.mid(pos, end - pos));
            pos = end + 1;
        }
        lines = split.size();
        benchmark::DoNotOptimize(split.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_ReadAndSplitLines)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The first argument that is not a benchmark option names the file.
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--generate=", 11) == 0)
            return WriteBenchGedcom(QString::fromLocal8Bit(argv[i] + 11)) ? 0 : 1;
        if (i > 0 && argv[i][0] != '-' && gFileName.isEmpty())
            gFileName = QString::fromLocal8Bit(argv[i]);
        else
            args.push_back(argv[i]);
    }
    if (gFileName.isEmpty()) {
        gFileName = dir.filePath(QStringLiteral("generated.ged"));
        if (!WriteBenchGedcom(gFileName))
            return 1;
    }
    RunBenchmarks(int(args.size()), args.data());
    if (gAccentedSeconds[0] > 0 && gAccentedSeconds[1] > 0)
        std::printf("ANSEL / UTF-8 read time of the accented file: %.2f\n", gAccentedSeconds[1] / gAccentedSeconds[0]);
    return 0;
}
