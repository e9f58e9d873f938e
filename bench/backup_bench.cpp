// Backup and restore of a 50 MB project, against gzip -6 of the same file in the same run (both use
// deflate at level 6, so the figures should be close).
#include "store/Backup.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/Topics.h"
#include "BenchMain.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

// Fifty MiB in a full run and one MiB in a quick run; the fixture stops growing the project once
// the file on disk reaches this size, so it ends up to one batch of topics larger.
const qint64 ProjectBytes = BenchSize<qint64>(50LL * 1024 * 1024, 1024 * 1024);

// A project made through the data file: topics whose documents hold prose and, every third one, a
// picture (already compressed, so it does not shrink again), about 50 MB in all.
struct Fixture {
    QTemporaryDir dir;
    QString project;
    QString backup;
    QString restored;
    // Read from the backup the constructor writes; BM_Restore dereferences it on every pass, so it
    // must be filled before any restore runs.
    std::optional<TBackupHeader> header;

    Fixture()
    {
        project = dir.filePath("Life.wfst");
        backup = dir.filePath("Life.wfbk");
        restored = dir.filePath("Restored.wfst");
        {
            TWFDataFile df;
            df.Open(project);
            QRandomGenerator rng(7);
            const QByteArray prose =
                "<p>We moved to the farm on Willow Creek in the spring of 1958; my brother Tom and I shared "
                "the attic room and counted the swallows in the barn every evening.</p>\n";
            // The size is measured on disk after each committed batch of 200 topics, so growth is
            // checked once per transaction rather than once per topic.
            for (int batch = 0; QFile(project).size() < ProjectBytes; ++batch) {
                TWFTransaction transaction(*df.Database());
                for (int i = batch * 200; i < (batch + 1) * 200; ++i) {
                    TWFTopic *topic = df.Topics()->Add(QString("Topic %1: the summer at the lake").arg(i),
                                                       nullptr, MakeFlexDateRange(MakeFlexDate(1900 + i % 100)),
                                                       tsInProgress);
                    // Between 20 and 59 copies of the paragraph, so documents differ in length.
                    QByteArray doc = prose.repeated(20 + int(rng.bounded(40)));
                    if (i % 3 == 0) {
                        // Random bytes of 8,000 to 23,999, which deflate cannot shrink, so they
                        // stand for an already compressed picture.
                        QByteArray picture(8000 + int(rng.bounded(16000)), Qt::Uninitialized);
                        rng.fillRange(reinterpret_cast<quint32 *>(picture.data()), picture.size() / 4);
                        doc += picture;
                    }
                    topic->SetDocument(doc);
                }
                transaction.Commit();
            }
        }
        // Written once here so that BM_Restore and the header have a backup even when BM_Backup is
        // not among the chosen benchmarks.
        WriteBackupFile(project, backup, NowDays());
        header = ReadBackupHeader(backup);
    }
};

Fixture &fixture()
{
    // Built on the first call, which each benchmark makes before its timed loop, so making the
    // project is never timed.
    static Fixture f;
    return f;
}

void setCounters(benchmark::State &state)
{
    // Every benchmark is measured against the uncompressed project, so backup, restore, gzip and
    // gunzip throughputs compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(fixture().project).size());
    state.counters["project_MB"] = double(QFile(fixture().project).size()) / (1024.0 * 1024.0);
}

void BM_Backup(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        WriteBackupFile(f.project, f.backup, NowDays());
    // Compressed size over project size, taken from the last backup written.
    state.counters["ratio"] = double(QFile(f.backup).size()) / double(QFile(f.project).size());
    setCounters(state);
}

void BM_Restore(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        ExtractBackup(f.backup, *f.header, f.restored);
    setCounters(state);
}

// Runs a shell-free gzip with its output in a file and times it by the wall clock.
void runGzip(benchmark::State &state, const QStringList &args, const QString &input, const QString &output)
{
    for (auto _ : state) {
        QProcess gzip;
        gzip.setStandardInputFile(input);
        gzip.setStandardOutputFile(output);
        // Only the start and the wait are timed, leaving out making the QProcess and setting its
        // files; the time is handed over by SetIterationTime because these benchmarks use manual
        // time.
        const auto start = std::chrono::steady_clock::now();
        gzip.start("gzip", args);
        gzip.waitForFinished(-1);
        const auto end = std::chrono::steady_clock::now();
        // The iteration time is still recorded after a failure, so the loop runs to its end.
        if (gzip.exitCode() != 0)
            state.SkipWithError("gzip failed");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    setCounters(state);
}

void BM_Gzip6(benchmark::State &state)
{
    Fixture &f = fixture();
    runGzip(state, {"-6", "-c"}, f.project, f.dir.filePath("Life.gz"));
}

void BM_Gunzip(benchmark::State &state)
{
    Fixture &f = fixture();
    // Makes the compressed file when BM_Gzip6 has not, so this benchmark also runs on its own.
    if (!QFile::exists(f.dir.filePath("Life.gz"))) {
        QProcess gzip;
        gzip.setStandardInputFile(f.project);
        gzip.setStandardOutputFile(f.dir.filePath("Life.gz"));
        gzip.start("gzip", {"-6", "-c"});
        gzip.waitForFinished(-1);
    }
    runGzip(state, {"-d", "-c"}, f.dir.filePath("Life.gz"), f.dir.filePath("Life.out"));
}

// Five passes each (one in a quick run); the in-process routes use real time, the gzip routes the
// manual wall-clock time from runGzip.
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(5));
BENCHMARK(BM_Gzip6)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(5));
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(5));
BENCHMARK(BM_Gunzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(5));

} // namespace

int main(int argc, char **argv)
{
    // A core application object is made before any benchmark uses QProcess.
    QCoreApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
