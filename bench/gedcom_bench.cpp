// Reads a GEDCOM file into the genealogy model and reports what it found and how fast.
//   gedcom_bench [file.ged] [benchmark options]
// Without a file, a generated file of 200,000 individuals is read.
//   gedcom_bench --generate=out.ged   writes that generated file and ends.
// Besides, a generated file of 50 MB full of accented names is read twice, once written in ANSEL and
// once in UTF-8: the time of the first over the second is printed at the end (--benchmark_filter=Accented
// runs only these two).
// And the same file is loaded in the import wizard, where Cancel is pressed at each moment of the load:
// the time from the press to the file page shown again is printed at the end against the whole load to
// the person page (--benchmark_filter=Wizard runs only these).

#include "BenchGenealogy.h"
#include "BenchMemory.h"
#include "BenchWindows.h"
#include "common/GenLoadWatch.h"
#include "common/GenealogyFiles.h"
#include "common/ScriptedPrompts.h"
#include "genealogy/GedcomReader.h"
#include "BenchMain.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The import wizard on the file page with the file named, made on first use. Nothing it asks is
// answered with Yes.
class TWizardOnFileName
{
public:
    TWizardOnFileName() : Form(std::make_unique<TfrmImportGenealogy>(nullptr))
    {
        Form->show();
        Form->activateWindow();
        QApplication::processEvents();
        Form->pnlWizard->Buttons[bkNext]->click();
        Form->lstFileType->setCurrentItem(
            Form->lstFileType->findItems(QStringLiteral("GEDCOM File"), Qt::MatchExactly).value(0));
        Form->pnlWizard->Buttons[bkNext]->click();
        Form->txtFileName->setText(gFileName);
        Form->pageFileName->installEventFilter(&FPaints);
    }
    ~TWizardOnFileName() { Form->pageFileName->removeEventFilter(&FPaints); }

    ScriptedPrompts Prompts{QMessageBox::No};
    std::unique_ptr<TfrmImportGenealogy> Form;

    bool OnFileName() const { return Form->pnlWizard->ActivePage() == Form->pageFileName; }
    // Presses Next on the file page and handles what follows until the wizard settles.
    void Next()
    {
        Form->pnlWizard->Buttons[bkNext]->click();
        QApplication::processEvents();
    }
    void Back() { Form->pnlWizard->Buttons[bkBack]->click(); }
    // The clock of the next paint of the file page.
    QElapsedTimer *PaintClock = nullptr;
    qint64 PaintedAt = -1;

private:
    class TPaints : public QObject
    {
    public:
        explicit TPaints(TWizardOnFileName *owner) : FOwner(owner) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && FOwner->PaintClock && FOwner->PaintedAt < 0)
                FOwner->PaintedAt = FOwner->PaintClock->nsecsElapsed();
            return false;
        }

    private:
        TWizardOnFileName *FOwner;
    };
    TPaints FPaints{this};
};

TBenchFixture<TWizardOnFileName> gWizard;

// The yardstick: Next on the file page to the person page shown, the whole load as the user waits for it.
void BM_WizardLoadToPersonPage(benchmark::State &state)
{
    TWizardOnFileName &wizard = gWizard.get();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        wizard.Next();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (wizard.Form->pnlWizard->ActivePage() != wizard.Form->pageIndiv) {
            state.SkipWithError("the load did not reach the person page");
            break;
        }
        state.counters["individuals"] = wizard.Form->IndivModel->rowCount();
        wizard.Back();
        // The same file again is loaded again only for another name: the model is dropped here, as a
        // Cancel would.
        wizard.Form->ReleaseLoadedFile();
    }
}
BENCHMARK(BM_WizardLoadToPersonPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(3));

// Cancel pressed at one moment of the load (the argument indexes GedcomLoadMoments()): the time from the
// press, queued as the user's mouse is, to the file page painted again.
void BM_WizardCancelToFilePage(benchmark::State &state)
{
    const QStringList moments = GedcomLoadMoments();
    const QString moment = moments.value(int(state.range(0)));
    state.SetLabel(moment.toStdString());
    TWizardOnFileName &wizard = gWizard.get();
    QWidget *cancel = wizard.Form->pnlWizard->Buttons[bkCancel];
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 pressedAt = -1;
        wizard.PaintClock = &clock;
        wizard.PaintedAt = -1;
        {
            TLoadWatch watch(wizard.Form.get(), moment, [&] {
                const QPointF at = QRectF(cancel->rect()).center();
                const QPointF global = cancel->mapToGlobal(at);
                QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                                    Qt::LeftButton, Qt::NoModifier));
                QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
                wizard.PaintedAt = -1;
                pressedAt = clock.nsecsElapsed();
            });
            wizard.Next();
            if (!watch.Fired) {
                state.SkipWithError("the load never reached the moment");
                break;
            }
        }
        for (int i = 0; i < 1000 && wizard.PaintedAt < 0; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        wizard.PaintClock = nullptr;
        if (!wizard.OnFileName() || wizard.PaintedAt < 0 || !wizard.Prompts.asked.isEmpty()) {
            state.SkipWithError("Cancel did not return to the file page");
            break;
        }
        state.SetIterationTime(double(wizard.PaintedAt - pressedAt) / 1e9);
    }
}
BENCHMARK(BM_WizardCancelToFilePage)
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(3));

} // namespace

int main(int argc, char **argv)
{
    BenchOffscreenByDefault();
    QApplication app(argc, argv);
    initWrenfoldResources();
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
    RatioReporter reporter;
    RunBenchmarks(int(args.size()), args.data(), &reporter);
    gWizard.reset();
    if (gAccentedSeconds[0] > 0 && gAccentedSeconds[1] > 0)
        BenchPrintf("ANSEL / UTF-8 read time of the accented file: %.2f\n", gAccentedSeconds[1] / gAccentedSeconds[0]);
    const auto load = reporter.times.find("BM_WizardLoadToPersonPage");
    if (load != reporter.times.end() && load->second > 0) {
        const QStringList moments = GedcomLoadMoments();
        double longest = 0;
        for (int i = 0; i < moments.size(); ++i) {
            const auto cancel = reporter.times.find("BM_WizardCancelToFilePage/" + std::to_string(i));
            if (cancel == reporter.times.end())
                continue;
            longest = std::max(longest, cancel->second);
            BenchPrintf("Cancel to the file page at \"%s\" against the whole load: %.4fx\n",
                        qPrintable(moments[i]), cancel->second / load->second);
        }
        BenchPrintf("Cancel to the file page, longest, against the whole load: %.4fx\n", longest / load->second);
    }
    return 0;
}
