// Opening a 100,000-topic project in the real main window (offscreen): the data file opened, one row per
// topic, the last view (sorted by title, filtered by title and date) applied, the timeline set up;
// against TWFTopics::Load of the same file, which reads the same topics from the same database.
//
// The genealogy import of a generated file of 200,000 people (everyone, every event, undated ones too,
// a new category) through the wizard into an open main window, into an empty project and into one that
// already holds 300 topics (whose rows the import's rows are sorted among, with only the new ones
// selected), against the same import with no window; each with its own peak memory and the memory still
// held once it is done. Rows added to the list as an import adds them, sorted and filtered after it, at
// 65,000 and 650,000 rows, which must cost the same per row; every topic of a project of 20,000 and of
// 200,000 deleted as a user deletes them, which must cost the same per topic and not much more than
// adding them did.
//
// A header click on 100,000 topics with one row selected, and with a selection in two pieces (Ctrl+A,
// then Ctrl+click one row off), which must cost about the same; so must a move of the timeline's handles
// that shows and hides thousands of rows.

#include "workspace/main/Main.h"

#include "BenchMemory.h"
#include "common/ProjectGenerator.h"
#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/ImportWriter.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "BenchGenealogy.h"
#include "BenchWindows.h"
#include "common/ModalDriver.h"
#include "common/ScriptedPrompts.h"
#include "genealogy/wizard/ImportGenealogy.h"
#include "genealogy/wizard/ImportGenealogyModels.h"
#include "workspace/controls/lxWizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int TopicCount = BenchSize(100000, 300);

struct Project {
    QTemporaryDir dir;
    QString path;

    Project()
    {
        path = dir.filePath(QStringLiteral("Bench.wfst"));
        TWFDataFile data;
        TProjectOptions options;
        options.Topics = TopicCount;
        if (!ProjectGenerator::Generate(data, path, options))
            qFatal("could not generate the project");
        storeLastView(data);
        data.Close();
    }

    // The view left at the last close: sorted by title, a title and a date filter. Stored again before a
    // benchmark whose window closes the project, so that none starts from the view another left.
    static void storeLastView(TWFDataFile &data)
    {
        TWFView last;
        last.SetSortOrder(0, vcTitle);
        last.SortDescending = true;
        last.TitleFilter = tfContains;
        last.TitleFilterText = QStringLiteral("e");
        last.DateAgeFilter = daDateRange;
        last.SetDateFilter(MakeFlexDateRange(MakeFlexDate(1955), MakeFlexDate(2000), rtThrough));
        if (!data.Views()->SaveView(LastViewID, &last))
            qFatal("could not store the last view");
    }
    void restoreLastView() const
    {
        TWFDataFile data;
        data.Open(path);
        if (!data.IsOpen())
            qFatal("could not open the project");
        storeLastView(data);
        data.Close();
    }
};

TBenchFixture<Project> theProject;

Project &project()
{
    return theProject.get();
}

// A main window shown at a fixed size, with no start-up choice: the welcome dialog would wait for a user.
void showWindow(TfrmMain &frm)
{
    frm.FirstActivation = false;
    frm.resize(1000, 700);
    frm.show();
}

void BM_OpenProject_100000(benchmark::State &state)
{
    Project &p = project();
    TfrmMain frm;
    showWindow(frm);
    QApplication::processEvents();
    for (auto _ : state) {
        if (!frm.OpenProject(p.path))
            state.SkipWithError("the project did not open");
        state.PauseTiming();
        // Closing stores the same last view again; it is not part of opening.
        frm.CloseProject();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(peakResidentBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenProject_100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(3.0));

void BM_TopicsLoad_100000(benchmark::State &state)
{
    Project &p = project();
    TWFDataFile data;
    data.Open(p.path);
    for (auto _ : state) {
        if (!data.Topics()->Load())
            state.SkipWithError("the topics did not load");
        benchmark::DoNotOptimize(data.Topics()->Count());
    }
    state.counters["topics"] = data.Topics()->Count();
    data.Close();
}
BENCHMARK(BM_TopicsLoad_100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(3.0));

// ---------------------------------------------------------------------------------------------------------
// The genealogy import

QTemporaryDir &importDir()
{
    static QTemporaryDir dir;
    return dir;
}

const QString &benchGedcom()
{
    static const QString path = [] {
        const QString file = importDir().filePath(QStringLiteral("people.ged"));
        if (!WriteBenchGedcom(file))
            qFatal("could not write the GEDCOM file");
        return file;
    }();
    return path;
}

// A project of that many topics (none: an empty one), made afresh for each run.
QString freshProject(int run, int topics = 0)
{
    const QString path = importDir().filePath(QStringLiteral("import%1.wfst").arg(run));
    QFile::remove(path);
    TWFDataFile data;
    TProjectOptions options;
    options.Topics = topics;
    if (!ProjectGenerator::Generate(data, path, options))
        qFatal("could not generate the project");
    data.Close();
    return path;
}

// Goes through the wizard as the user would: the GEDCOM file, its first person as the subject, every
// relative, every event, all dates and undated events too, a new category, Import.
void driveImport(TfrmImportGenealogy *wizard)
{
    auto next = [wizard] { wizard->pnlWizard->Buttons[bkNext]->click(); };
    next();
    wizard->lstFileType->setCurrentItem(
        wizard->lstFileType->findItems(QStringLiteral("GEDCOM File"), Qt::MatchExactly).value(0));
    next();
    wizard->txtFileName->setText(benchGedcom());
    next();
    TGenIndiv *first = wizard->Database->Individuals.Items(0);
    for (int row = 0; row < wizard->IndivModel->rowCount(); ++row)
        if (wizard->IndivModel->Person(row) == first) {
            wizard->lstIndiv->setCurrentIndex(wizard->IndivModel->index(row, 0));
            break;
        }
    for (int i = 0; i < 12 && wizard->isVisible(); ++i) {
        const TlxWizardCustomPage *page = wizard->pnlWizard->ActivePage();
        if (page == wizard->pageRelatives)
            wizard->btnRelativesSelectAll->click();
        else if (page == wizard->pageEvents)
            wizard->btnEventsSelectAll->click();
        else if (page == wizard->pageTime) {
            wizard->radTimeAll->click();
            wizard->chkTimeNoDates->setChecked(true);
        }
        next();
    }
}

// The import ends with a box that says how many topics arrived; it is answered as a user would, and
// anything else it asks stops the benchmark with what was asked.
class TImportPrompts : public ScriptedPrompts
{
public:
    TImportPrompts() : ScriptedPrompts(QMessageBox::Ok) {}
    // Empty when the import said only that `imported` topics were imported.
    std::string unexpected(int imported) const
    {
        const QStringList said{QStringLiteral("%1 topics were imported.").arg(imported)};
        return asked == said ? std::string() : ("the import asked: " + asked.join(QStringLiteral(" | "))).toStdString();
    }
};

int gImportRuns = 0;
// Each import's peak memory in MB, by benchmark, for the ratios printed after the run.
std::map<std::string, double> gPeakMB;

constexpr double MB = 1024.0 * 1024.0;

// The import's own peak, and what it still holds once it is done over what was resident before it.
void reportImportMemory(benchmark::State &state, const std::string &name, long long before, long long held)
{
    const double peak = double(peakResidentBytes()) / MB;
    state.counters["before_MB"] = double(before) / MB;
    state.counters["peak_MB"] = peak;
    state.counters["held_MB"] = double(held - before) / MB;
    gPeakMB[name] = peak;
}

// What is resident before a measured step is what the process uses, not what the steps before it freed
// and the allocator kept, so that each starts from the same ground and its peak is its own.
long long startMemoryMeasure()
{
    malloc_trim(0);
    resetPeakResident();
    return residentBytes();
}

void BM_ImportGenealogy_NoWindow_200000(benchmark::State &state)
{
    benchGedcom();
    int topics = 0;
    long long before = 0, held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TWFDataFile data;
        data.Open(freshProject(++gImportRuns));
        TImportPrompts prompts;
        before = startMemoryMeasure();
        state.ResumeTiming();
        WhenModal<TfrmImportGenealogy>(driveImport);
        if (!ExecuteImportGenealogy(nullptr, &data, false, nullptr, {}))
            state.SkipWithError("the import did not finish");
        state.PauseTiming();
        held = residentBytes();
        topics = data.Topics()->Count();
        if (const std::string problem = prompts.unexpected(topics); !problem.empty())
            state.SkipWithError(problem.c_str());
        data.Close();
        state.ResumeTiming();
    }
    state.counters["topics"] = topics;
    reportImportMemory(state, "NoWindow", before, held);
}
BENCHMARK(BM_ImportGenealogy_NoWindow_200000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(BenchIterations(1));

// The import through the main window's command into a project of `topics` topics.
void importIntoMainWindow(benchmark::State &state, int topics)
{
    benchGedcom();
    int rows = 0;
    QString status;
    long long before = 0, held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TfrmMain frm;
        showWindow(frm);
        if (!frm.OpenProject(freshProject(++gImportRuns, topics)))
            state.SkipWithError("the project did not open");
        QApplication::processEvents();
        TImportPrompts prompts;
        before = startMemoryMeasure();
        state.ResumeTiming();
        WhenModal<TfrmImportGenealogy>(driveImport);
        frm.actFileImportGenealogy->trigger();
        // Until the list has painted the result.
        QApplication::processEvents();
        state.PauseTiming();
        held = residentBytes();
        rows = frm.TopicsModel->rowCount();
        status = frm.lblStatusText->text();
        if (rows != frm.DataFile->Topics()->Count())
            state.SkipWithError("the list does not show every topic");
        else if (const std::string problem = prompts.unexpected(rows - topics); !problem.empty())
            state.SkipWithError(problem.c_str());
        frm.CloseProject();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.SetLabel(status.toStdString());
    reportImportMemory(state, topics > 0 ? "WithTopics" : "Empty", before, held);
}

void BM_ImportGenealogy_MainWindow_200000(benchmark::State &state)
{
    importIntoMainWindow(state, 0);
}
BENCHMARK(BM_ImportGenealogy_MainWindow_200000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(BenchIterations(1));

void BM_ImportGenealogy_MainWindowWithTopics_200000(benchmark::State &state)
{
    importIntoMainWindow(state, 300);
}
BENCHMARK(BM_ImportGenealogy_MainWindowWithTopics_200000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(BenchIterations(1));

// ---------------------------------------------------------------------------------------------------------
// Rows added as an import adds them: one batch, one row per topic, then the import's sort and filter.

struct DetachedTopics {
    std::vector<std::unique_ptr<TWFTopic>> topics;
    explicit DetachedTopics(int count)
    {
        static const char *const words[] = {"Summer", "Wedding", "School", "Moving", "Holiday", "Birth",
                                            "Journey", "Letter", "Garden", "Winter", "Harvest", "Party"};
        topics.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            auto t = std::make_unique<TWFTopic>();
            const QString title = QStringLiteral("%1 %2 %3")
                                      .arg(QLatin1String(words[i % 12]), QLatin1String(words[(i / 12) % 12]))
                                      .arg(i);
            t->Update(title, nullptr, MakeFlexDateRange(MakeFlexDate(1950 + i % 60, 1 + i % 12, 1 + i % 28)),
                      TTopicStatus(i % 3 == 0 ? tsComplete : tsNone));
            topics.push_back(std::move(t));
        }
    }
};

void BM_AddImportedRows(benchmark::State &state)
{
    const int count = int(state.range(0));
    DetachedTopics topics(count);
    QTemporaryDir dir;
    TfrmMain frm;
    TProjectOptions options;
    options.Topics = 0;
    if (!ProjectGenerator::Generate(*frm.DataFile, dir.filePath(QStringLiteral("Rows.wfst")), options))
        qFatal("could not generate the project");
    frm.ShowProject();
    showWindow(frm);
    QApplication::processEvents();
    TTopicListOps &list = frm;
    for (auto _ : state) {
        list.BeginBatch();
        for (const auto &topic : topics.topics)
            list.AddTopicRow(topic.get(), false);
        list.EndBatch();
        frm.FinishImport();
        QApplication::processEvents();
        state.PauseTiming();
        if (frm.TopicsModel->rowCount() != count)
            state.SkipWithError("rows are missing");
        frm.ReloadTopicRows(); // back to the project's own (no) topics
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["ns_per_row"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    frm.ClearTopicList();
    frm.DataFile->Close();
}
BENCHMARK(BM_AddImportedRows)
    ->Arg(BenchSize(65000, 200))
    ->Arg(BenchSize(650000, 2000))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(BenchIterations(2));

// ---------------------------------------------------------------------------------------------------------
// Deleting every topic of a project of 20,000 and of 200,000 as a user does (Ctrl+A, Delete, Yes), which
// must cost the same per topic, against adding the same topics as an import adds them (stored in one
// run, one row each, then sorted and filtered): deleting them must not cost much more than that did.

struct SizedProject {
    QTemporaryDir dir;
    QString path;
    explicit SizedProject(int count)
    {
        path = dir.filePath(QStringLiteral("Sized.wfst"));
        TWFDataFile data;
        TProjectOptions options;
        options.Topics = count;
        if (!ProjectGenerator::Generate(data, path, options))
            qFatal("could not generate the project");
        data.Close();
    }
};

SizedProject &sizedProject(int count)
{
    static std::map<int, std::unique_ptr<SizedProject>> projects;
    std::unique_ptr<SizedProject> &project = projects[count];
    if (!project)
        project = std::make_unique<SizedProject>(count);
    return *project;
}

// A copy of the sized project, open in the window; false when it could not be made.
bool openCopy(TfrmMain &frm, const QString &from, const QString &copy)
{
    QFile::remove(copy);
    return QFile::copy(from, copy) && frm.OpenProject(copy);
}

// Deletes every topic of a fresh copy of the sized project as a user does, in the window; the seconds
// the delete took from the command to the window settled. Negative when something went wrong (said
// through state).
double timedDelete(TfrmMain &frm, int count, benchmark::State &state)
{
    SizedProject &sized = sizedProject(count);
    const QString copy = sized.dir.filePath(QStringLiteral("Deleting.wfst"));
    if (!openCopy(frm, sized.path, copy)) {
        state.SkipWithError("the project did not open");
        return -1;
    }
    frm.Topics->setFocus();
    frm.Topics->selectAll();
    if (frm.Topics->selectionModel()->selectedRows().size() != count) {
        state.SkipWithError("not every topic is selected");
        return -1;
    }
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    frm.actTopicsDelete->trigger();
    QApplication::processEvents();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (frm.TopicsModel->rowCount() != 0 || frm.DataFile->Topics()->Count() != 0) {
        state.SkipWithError("topics are left");
        return -1;
    }
    frm.CloseProject();
    QApplication::processEvents();
    return seconds;
}

// The median seconds of the small and of the large delete, for the ratio printed at the end.
double gDeleteMedian[2] = {0, 0};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Every topic of a project of 200,000 deleted (the benchmark's time), and in the same iterations ten
// times every topic of one of 20,000. Each delete also costs some milliseconds whatever its size (the
// window painted, the transaction written to the disk), which a small case of a few thousand topics
// could not outweigh; the load of a busy machine changes from second to second, so the two sizes are
// taken in turn; and the disk now and then takes far longer to write, so the ratio is that of the
// medians of the two sizes' deletes.
void BM_DeleteTopics(benchmark::State &state)
{
    const int count = int(state.range(0));
    const int small = count / 10;
    TfrmMain frm;
    showWindow(frm);
    QApplication::processEvents();
    ScriptedPrompts prompts(QMessageBox::Yes);
    std::vector<double> seconds[2];
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            seconds[0].push_back(timedDelete(frm, small, state));
            if (seconds[0].back() < 0)
                return;
        }
        seconds[1].push_back(timedDelete(frm, count, state));
        if (seconds[1].back() < 0)
            return;
        state.SetIterationTime(seconds[1].back());
    }
    for (int i = 0; i < 2; ++i)
        gDeleteMedian[i] = median(seconds[i]);
    state.counters["ns_per_topic"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["small_median_ms"] = gDeleteMedian[0] * 1e3;
    state.counters["median_ms"] = gDeleteMedian[1] * 1e3;
}
BENCHMARK(BM_DeleteTopics)
    ->Arg(BenchSize(200000, 2000))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(BenchIterations(5));

void BM_AddTopics(benchmark::State &state)
{
    const int count = int(state.range(0));
    SizedProject &sized = sizedProject(count);
    SizedProject &empty = sizedProject(0);
    const QString copy = empty.dir.filePath(QStringLiteral("Adding.wfst"));
    // The topics of the sized project, with their titles, categories' titles, dates and states.
    struct Row {
        QString title, category;
        TFlexDateRange range;
        TTopicStatus status;
    };
    std::vector<Row> rows;
    {
        TWFDataFile data;
        data.Open(sized.path);
        for (int i = 0; i < data.Topics()->Count(); ++i) {
            const TWFTopic *topic = data.Topics()->GetTopic(i);
            rows.push_back({topic->Title(), topic->Category() ? topic->Category()->Title() : QString(),
                            topic->DateRange(), topic->Status()});
        }
        data.Close();
    }
    TfrmMain frm;
    showWindow(frm);
    QApplication::processEvents();
    ScriptedPrompts prompts(QMessageBox::No);
    for (auto _ : state) {
        state.PauseTiming();
        if (!openCopy(frm, empty.path, copy))
            state.SkipWithError("the project did not open");
        std::map<QString, TWFCategory *> categories;
        for (int i = 0; i < frm.DataFile->Categories()->Count(); ++i)
            categories[frm.DataFile->Categories()->GetCategory(i)->Title()] = frm.DataFile->Categories()->GetCategory(i);
        QApplication::processEvents();
        state.ResumeTiming();
        {
            TWFImportWriter writer(*frm.DataFile);
            TTopicListOps &list = frm;
            if (!writer.Begin())
                state.SkipWithError("the import could not begin");
            list.BeginBatch();
            for (const Row &row : rows) {
                const auto category = categories.find(row.category);
                if (TWFTopic *topic = writer.AddTopic(row.title, category == categories.end() ? nullptr : category->second,
                                                      row.range, row.status, {}))
                    list.AddTopicRow(topic, false);
            }
            list.EndBatch();
            if (!writer.Commit())
                state.SkipWithError("the import was lost");
            frm.FinishImport();
        }
        QApplication::processEvents();
        state.PauseTiming();
        if (frm.TopicsModel->rowCount() != count)
            state.SkipWithError("rows are missing");
        frm.CloseProject();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddTopics)->Arg(BenchSize(200000, 2000))->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));

// ---------------------------------------------------------------------------------------------------------
// A header click and a new date filter with the selection a user leaves: one row clicked, or every row
// (Ctrl+A) but one (Ctrl+click).

void sendClick(QWidget *viewport, const QPoint &at, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QApplication::sendEvent(viewport, &release);
}

// Runs step i on the 100,000 topics each iteration, after one row was clicked, or every row selected but
// that one (state.range(0) != 0).
void changeWithSelection(benchmark::State &state, const std::function<void(TfrmMain &, int)> &step)
{
    const bool split = state.range(0) != 0;
    Project &p = project();
    p.restoreLastView();
    TfrmMain frm;
    showWindow(frm);
    if (!frm.OpenProject(p.path))
        state.SkipWithError("the project did not open");
    QApplication::processEvents();
    QTreeView *list = frm.Topics;
    list->setFocus();
    const QRect third = list->visualRect(frm.TopicsProxy->index(3, vcTitle));
    int i = 0, selected = 0;
    long long added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sendClick(list->viewport(), third.center(), Qt::NoModifier);
        if (split) {
            QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
            QApplication::sendEvent(list, &selectAll);
            sendClick(list->viewport(), third.center(), Qt::ControlModifier);
        }
        selected = int(list->selectionModel()->selectedRows().size());
        QApplication::processEvents();
        const long long before = startMemoryMeasure();
        state.ResumeTiming();
        step(frm, i++);
        QApplication::processEvents();
        state.PauseTiming();
        added = std::max(added, peakResidentBytes() - before);
        state.ResumeTiming();
    }
    state.counters["selected"] = selected;
    state.counters["added_peak_MB"] = double(added) / MB;
    frm.CloseProject();
}

// The list sorted by another column each time.
void BM_SortHeaderClick_100000(benchmark::State &state)
{
    const int columns[] = {vcTitle, vcDate, vcCategory, vcStatus};
    changeWithSelection(state, [&](TfrmMain &frm, int i) { frm.TopicsHeaderClick(columns[i % 4]); });
}
BENCHMARK(BM_SortHeaderClick_100000)
    ->ArgName("split")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(BenchMinTime(2.0));

// The timeline's handles moved: thousands of rows come or go each time, and as the list is sorted by
// title the rows that come back stand between the selected ones everywhere, which leaves a selection of
// thousands of pieces.
void BM_TimelineFilter_100000(benchmark::State &state)
{
    changeWithSelection(state, [](TfrmMain &frm, int i) {
        if (i % 2 == 0)
            frm.TimelineToDateFilter(1965, 1990);
        else
            frm.TimelineToDateFilter(1955, 2000);
    });
}
BENCHMARK(BM_TimelineFilter_100000)
    ->ArgName("split")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(BenchMinTime(2.0));

} // namespace

int main(int argc, char **argv)
{
    BenchOffscreenByDefault();
    QApplication app(argc, argv);
    initWrenfoldResources();
    RatioReporter reporter;
    RunBenchmarks(argc, argv, &reporter);
    theProject.reset();
    const auto ratio = [&](const char *what, const std::string &a, const std::string &b) {
        if (reporter.times.count(a) && reporter.times.count(b) && reporter.times[b] > 0)
            BenchPrintf("%s: %.2fx\n", what, reporter.times[a] / reporter.times[b]);
    };
    ratio("import into the main window against the import alone", "BM_ImportGenealogy_MainWindow_200000",
          "BM_ImportGenealogy_NoWindow_200000");
    ratio("import into a project that holds topics against the import alone (at most 1.50x)",
          "BM_ImportGenealogy_MainWindowWithTopics_200000", "BM_ImportGenealogy_NoWindow_200000");
    const auto peakRatio = [&](const char *what, const std::string &a, const std::string &b) {
        if (gPeakMB.count(a) && gPeakMB.count(b) && gPeakMB[b] > 0)
            BenchPrintf("%s: %.2fx (%.0f MB against %.0f MB)\n", what, gPeakMB[a] / gPeakMB[b], gPeakMB[a], gPeakMB[b]);
    };
    peakRatio("peak memory of the import into a project that holds topics against into an empty one (at most 1.30x)",
              "WithTopics", "Empty");
    ratio("header click with a split selection against one row selected (at most 2.00x)",
          "BM_SortHeaderClick_100000/split:1", "BM_SortHeaderClick_100000/split:0");
    ratio("timeline filter with a split selection against one row selected",
          "BM_TimelineFilter_100000/split:1", "BM_TimelineFilter_100000/split:0");
    ratio("650,000 rows against 65,000 rows (10.00x is linear)", "BM_AddImportedRows/650000", "BM_AddImportedRows/65000");
    if (reporter.times.count("BM_DeleteTopics/200000") && gDeleteMedian[0] > 0)
        BenchPrintf("deleting 200,000 topics against 20,000 (10.00x is linear): %.2fx\n",
                    gDeleteMedian[1] / gDeleteMedian[0]);
    ratio("deleting 200,000 topics against adding them", "BM_DeleteTopics/200000", "BM_AddTopics/200000");
    return 0;
}
