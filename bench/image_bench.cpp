// Picture resampling against Qt's smooth scaling, and the file search against find(1), each pair in
// the same run on the same input.

#include "workspace/controls/FindFiles.h"
#include "workspace/app/Resample.h"
#include "BenchMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A 6000 × 4000 "photo" (600 × 400 in a quick run): smooth gradients with grain, so that no filter gets
// an easy flat picture.
const QImage &Photo(QImage::Format format)
{
    // Built on first call and kept for the whole run; the fixed seed gives the same grain every
    // run, so every benchmark scales identical pixels.
    static QImage rgb32 = [] {
        QImage image(BenchSize(6000, 600), BenchSize(4000, 400), QImage::Format_RGB32);
        QRandomGenerator rng(42);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grain = int(rng.bounded(32));
                // Grain of 0 to 31 is added to each channel and wrapped by & 255: at x = 5999 of
                // 6000 the red base is 254, and grain 31 makes 285 & 255 = 29, so bright edges get
                // dark speckles.
                line[x] = qRgb((x * 255 / image.width() + grain) & 255, (y * 255 / image.height() + grain) & 255,
                               ((x + y) / 40 + grain) & 255);
            }
        }
        return image;
    }();
    // The RGB888 copy is converted once from the RGB32 picture, so both layouts hold the same
    // pixels.
    static QImage rgb888 = rgb32.convertToFormat(QImage::Format_RGB888);
    // Any format other than RGB888 gets the RGB32 picture.
    return format == QImage::Format_RGB888 ? rgb888 : rgb32;
}

void BM_Resample_Lanczos3_6000x4000_to_1600(benchmark::State &state)
{
    QImage source = Photo(QImage::Format_RGB888);
    // The target size is worked out once, outside the timed loop.
    const QSize size = ThumbnailSize(source.size(), 1600, 1600);
    for (auto _ : state) {
        QImage target;
        // The target starts empty in each iteration.
        Resample(size.width(), size.height(), rfLanczos3, target, source, 3.0f);
        // Touching the result keeps the compiler from dropping the resample as unused work.
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
}
BENCHMARK(BM_Resample_Lanczos3_6000x4000_to_1600)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QImageScaledSmooth_6000x4000_to_1600(benchmark::State &state)
{
    // The benchmark argument carries the QImage::Format value, so one picture is scaled from
    // either pixel layout.
    const QImage &source = Photo(QImage::Format(state.range(0)));
    for (auto _ : state) {
        // Keeping the aspect ratio, 6000 × 4000 fits 1600 wide and about 1067 high.
        QImage target = source.scaled(1600, 1600, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(state.range(0) == QImage::Format_RGB888 ? "RGB888 source" : "RGB32 source");
}
BENCHMARK(BM_QImageScaledSmooth_6000x4000_to_1600)
    ->Arg(QImage::Format_RGB32)
    ->Arg(QImage::Format_RGB888)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 1,000 folders of 100 files each (10 in a quick run), in two levels, made once.
const QString &FileTree()
{
    // The static owner keeps the temporary directory and its files until the program ends: 20 × 50
    // folders of 100 files each is 100,000 files (2 × 50 × 10 = 1,000 in a quick run).
    static std::unique_ptr<QTemporaryDir> dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        for (int a = 0; a < BenchSize(20, 2); ++a) {
            for (int b = 0; b < 50; ++b) {
                const QString folder = d->path() + QString("/d%1/e%2").arg(a).arg(b);
                QDir().mkpath(folder);
                for (int f = 0; f < BenchSize(100, 10); ++f) {
                    // Every tenth file (f % 10 == 0) ends in .wfst, so the narrow mask matches one
                    // file in ten.
                    QFile file(folder + QString("/file%1.%2").arg(f).arg(f % 10 == 0 ? "wfst" : "txt"));
                    // Opening for writing creates an empty file; nothing is written.
                    file.open(QIODevice::WriteOnly);
                }
            }
        }
        return d;
    }();
    static const QString path = dir->path();
    return path;
}

void BM_FindFilesThread_100000(benchmark::State &state)
{
    const QString root = FileTree();
    // Argument 0 searches only the .wfst files; argument 1 searches every file.
    const QString masks = state.range(0) ? "*.*" : "*.wfst";
    qint64 found = 0;
    for (auto _ : state) {
        found = 0;
        QObject receiver;
        // The QPointer turns null once the thread object is deleted, and the second loop waits for
        // that.
        QPointer<TlxFindFilesThread> thread = new TlxFindFilesThread(masks, {root});
        QObject::connect(thread, &TlxFindFilesThread::OnFilesFound, &receiver,
                         [&](const QList<TFileData> &files) { found += files.size(); });
        thread->start();
        // The user-interface side takes every folder and find as the dialog would.
        while (thread && !thread->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Posted events, deferred deletes included, are flushed until the thread object is gone,
        // so every batch of finds has reached the counter.
        while (thread) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    state.counters["files found"] = double(found);
    state.SetLabel(masks.toStdString());
}
BENCHMARK(BM_FindFilesThread_100000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindCommand_100000(benchmark::State &state)
{
    const QString root = FileTree();
    const QString mask = state.range(0) ? "*" : "*.wfst";
    qint64 lines = 0;
    for (auto _ : state) {
        QProcess find;
        // Case-insensitive name matching on one file system only; "*" here stands against "*.*" in
        // the thread run.
        find.start("find", {root, "-xdev", "-type", "f", "-iname", mask});
        find.waitForFinished(-1);
        // find prints one path per line, so counting newlines counts the files.
        lines = find.readAllStandardOutput().count('\n');
    }
    state.counters["files found"] = double(lines);
    state.SetLabel(mask.toStdString());
}
BENCHMARK(BM_FindCommand_100000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
