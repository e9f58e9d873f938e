// Opening a 100,000-topic project in the real main window (offscreen): the data file opened, one row per
// topic, the last view (sorted by title, filtered by title and date) applied, the timeline set up;
// against TWFTopics::Load of the same file, which reads the same topics from the same database.

#include "workspace/main/Main.h"

#include "BenchMemory.h"
#include "common/ProjectGenerator.h"
#include "store/DataFile.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "BenchWindows.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int TopicCount = 100000;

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
        // The view left at the last close: sorted by title, a title and a date filter.
        TWFView last;
        last.SetSortOrder(0, vcTitle);
        last.SortDescending = true;
        last.TitleFilter = tfContains;
        last.TitleFilterText = QStringLiteral("e");
        last.DateAgeFilter = daDateRange;
        last.SetDateFilter(MakeFlexDateRange(MakeFlexDate(1955), MakeFlexDate(2000), rtThrough));
        if (!data.Views()->SaveView(LastViewID, &last))
            qFatal("could not store the last view");
        data.Close();
    }
};

TBenchFixture<Project> theProject;

Project &project()
{
    return theProject.get();
}

void BM_OpenProject_100000(benchmark::State &state)
{
    Project &p = project();
    TfrmMain frm;
    // No start-up choice: the welcome dialog would wait for a user.
    frm.FirstActivation = false;
    frm.resize(1000, 700);
    frm.show();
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
BENCHMARK(BM_OpenProject_100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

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
BENCHMARK(BM_TopicsLoad_100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv, theProject);
}
