// The topic list with 100,000 topics in the real window (model, proxy and view, offscreen): sorting by
// the default seven keys against std::stable_sort of the same keys computed beforehand, and filtering
// all rows by a title, a date and a category filter against a plain loop over the same topics.

#include "workspace/main/Main.h"

#include "common/ProjectGenerator.h"
#include "store/Views.h"
#include "BenchWindows.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <tuple>

namespace {

// Every benchmark here uses this count: the fixture generates that many topics, and the sort
// benchmarks shuffle that many rows.
const int TopicCount = BenchSize(100000, 1000);

// A generated project shown in the main window. All four benchmarks reach it through fixture(), so
// each one sets up the view it needs before it starts timing.
struct Fixture {
    // Declared before frm, so frm is destroyed first, while the generated project file still
    // exists.
    QTemporaryDir dir;
    std::unique_ptr<TfrmMain> frm;

    Fixture()
    {
        frm = std::make_unique<TfrmMain>();
        TProjectOptions options;
        options.Topics = TopicCount;
        // A failed generation aborts the whole run, since no benchmark can measure anything
        // without the topics.
        if (!ProjectGenerator::Generate(*frm->DataFile, dir.filePath(QStringLiteral("Bench.wfst")), options))
            qFatal("could not generate the project");
        frm->ShowProject();
        frm->resize(1000, 700);
        frm->show();
        // Pending show and resize events are handled here, before any benchmark takes a time.
        QApplication::processEvents();
    }
    ~Fixture()
    {
        // The list is emptied before the data file is closed, the reverse of the order in which
        // they were filled.
        frm->ClearTopicList();
        frm->DataFile->Close();
    }
};

TBenchFixture<Fixture> theFixture;

Fixture &fixture()
{
    return theFixture.get();
}

// Returns a permutation of 0..n-1. Seeding with the pass number gives each pass a different order,
// but the same series of orders from run to run.
std::vector<int> shuffled(size_t n, unsigned seed)
{
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    return order;
}

void BM_ApplySort_DefaultKeys_100000(benchmark::State &state)
{
    Fixture &f = fixture();
    // Resetting before ApplyView makes the sort work on the default keys over all rows, whatever
    // view an earlier benchmark left behind.
    f.frm->History->Current().Reset();
    f.frm->ApplyView(false);
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass reshuffles untimed, so ApplySort never starts from rows that the previous pass
        // already sorted.
        f.frm->TopicsModel->Reorder(shuffled(size_t(TopicCount), seed++));
        state.ResumeTiming();
        f.frm->ApplySort();
    }
}
BENCHMARK(BM_ApplySort_DefaultKeys_100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same seven keys (date, category, status, title, modified, created, age) as plain tuples.
void BM_StableSortKeyTuples_100000(benchmark::State &state)
{
    Fixture &f = fixture();
    using Key = std::tuple<TFlexDateKey, TFlexDateKey, uint8_t, int64_t, QString, uint8_t, QString, double, double>;
    std::vector<Key> keys;
    // The keys are built once and untimed, so the timed part is only std::stable_sort's
    // comparisons and moves.
    for (const TTopicNodeData &row : f.frm->TopicsModel->Rows()) {
        const TTopicSortKey k = MakeTopicSortKey(row.Topic);
        keys.emplace_back(k.DateStart, k.DateEnd, k.DateType, k.CatOrder, *k.CatTitle, k.Status, k.Title->toUpper(),
                          k.Modified, k.Created);
    }
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh shuffled copy on each pass keeps the sort from running on its own sorted output.
        std::vector<Key> work;
        work.reserve(keys.size());
        for (int i : shuffled(keys.size(), seed++))
            work.push_back(keys[size_t(i)]);
        state.ResumeTiming();
        std::stable_sort(work.begin(), work.end());
        // Keeps the compiler from dropping a sort whose result is never read.
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_StableSortKeyTuples_100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Gives both filtering benchmarks the same title, date and category filter on a freshly reset
// view.
void setFilter(TfrmMain &frm)
{
    TWFView &v = frm.History->Current();
    v.Reset();
    v.TitleFilter = tfContains;
    v.TitleFilterText = QStringLiteral("Summer");
    v.DateAgeFilter = daDateRange;
    v.SetDateFilter(MakeFlexDateRange(MakeFlexDate(1960), MakeFlexDate(1990), rtThrough));
    v.AddCategory(frm.DataFile->Categories()->GetCategory(0));
    v.AddCategory(frm.DataFile->Categories()->GetCategory(1));
    v.AddCategory(nullptr);
}

void BM_RefilterTopics_All_100000(benchmark::State &state)
{
    Fixture &f = fixture();
    setFilter(*f.frm);
    f.frm->ApplyView(false);
    for (auto _ : state) {
        // Each pass starts from the whole list shown, so the filter really hides rows.
        state.PauseTiming();
        for (int i = 0; i < f.frm->TopicsModel->rowCount(); ++i)
            f.frm->TopicsModel->Row(i).Shown = true;
        // Refiltering untimed means the proxy shows every row before the timed RefilterTopics call
        // begins.
        f.frm->TopicsProxy->Refilter();
        state.ResumeTiming();
        benchmark::DoNotOptimize(f.frm->RefilterTopics(2));
    }
    // The visible count after the last pass can be compared with BM_MatchLoop's counter.
    state.counters["visible"] = f.frm->VisibleRowCount();
}
BENCHMARK(BM_RefilterTopics_All_100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatchLoop_100000(benchmark::State &state)
{
    Fixture &f = fixture();
    setFilter(*f.frm);
    const TWFView &v = f.frm->History->Current();
    TWFTopics *topics = f.frm->DataFile->Topics();
    int visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (int i = 0; i < topics->Count(); ++i) {
            const TWFTopic *t = topics->GetTopic(i);
            // A topic counts only when both matches hold; the bool adds as 0 or 1.
            visible += v.MatchesTopic(t) && v.MatchesTopicDate(t);
        }
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
}
BENCHMARK(BM_MatchLoop_100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv, theFixture);
}
