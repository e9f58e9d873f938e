// Loading the topic list of a large project, against the floor set by SQLite itself: a bare SELECT of
// the same columns into a plain vector. Peak memory is read from the kernel (ru_maxrss), with the
// project made in a child process so that only loading counts towards this process's peak.
//
// Memory freed between runs stays with the process (mallopt below). Otherwise glibc hands it back
// after every run and each run is timed mostly on the kernel faulting pages in again, which on a
// virtual machine swamps the work of the code. The first load of the fresh process, with every page
// still cold, is timed once and reported as first_load_ms, beside a cold bare select (first_select_ms).
//
// Opening a small project kept among 100,000 other files (a folder of photographs), against one listing
// of that folder in the order the file system keeps it: opening looks through the folder for temporaries
// a process that died left behind, and must cost little more than reading the folder once.

#include "BenchMain.h"

#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/Repositories.h"
#include "store/ToDo.h"
#include "store/Topics.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <dirent.h>
#include <malloc.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int TopicCount = BenchSize(100000, 1000);
QString ProjectPath;
double FirstLoadMs = 0;
double FirstSelectMs = 0;

double peakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // Linux reports kilobytes
}

bool createProject(const QString &path)
{
    TWFDatabase db;
    if (!db.CreateNew(path))
        return false;
    TWFCategories categories(&db);
    TWFTopics topics(&db, &categories);
    if (!categories.CreateTable() || !topics.CreateTable() || !TWFToDos(&db).CreateTable()
        || !TWFRepositories(&db).CreateTable())
        return false;
    TWFTransaction tx(db);
    TWFCategory *cats[8];
    for (int i = 0; i < 8; ++i)
        cats[i] = categories.Add(QStringLiteral("Category %1").arg(i));
    for (int i = 0; i < TopicCount; ++i) {
        const TFlexDateRange range = MakeFlexDateRange(MakeFlexDate(1900 + i % 120, 1 + i % 12, 1 + i % 28),
                                                       MakeFlexDate(1900 + i % 120 + 1), rtFromTo);
        const QString title = QStringLiteral("Topic %1: a memory of the summer by the lake").arg(i);
        if (!topics.Add(title, i % 5 ? cats[i % 8] : nullptr, range, ByteToTopicStatus(uint8_t(i % 4 * 100))))
            return false;
    }
    return tx.Commit();
}

struct BareRow {
    int64_t id;
    std::string title;
    int64_t dateStart, dateEnd, dateMods, category, status;
    double created, modified;
};

void bareSelect(std::vector<BareRow> &rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(ProjectPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT ID, Title, DateStart, DateEnd, DateMods, Category, Status, Created, Modified "
                       "FROM Topics WHERE +Deleted=0 ORDER BY ID",
                       -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto *title = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
        rows.push_back(BareRow{sqlite3_column_int64(stmt, 0),
                               title ? std::string(title, size_t(sqlite3_column_bytes(stmt, 1))) : std::string(),
                               sqlite3_column_int64(stmt, 2), sqlite3_column_int64(stmt, 3),
                               sqlite3_column_int64(stmt, 4), sqlite3_column_int64(stmt, 5),
                               sqlite3_column_int64(stmt, 6), sqlite3_column_double(stmt, 7),
                               sqlite3_column_double(stmt, 8)});
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// The store's own path: open, load categories, load topics (as opening a project does).
struct LoadedProject {
    TWFDatabase db;
    TWFCategories categories{&db};
    TWFTopics topics{&db, &categories};
};

void loadTopics(LoadedProject &p)
{
    p.db.Open(ProjectPath);
    p.categories.Load();
    p.topics.Load();
}

void BM_TopicsLoad(benchmark::State &state)
{
    for (auto _ : state) {
        LoadedProject p;
        loadTopics(p);
        if (p.topics.Count() != TopicCount)
            state.SkipWithError("wrong topic count");
        state.PauseTiming();
        p.topics.Clear(); // freeing is not loading
        state.ResumeTiming();
    }
    state.counters["topics"] = TopicCount;
    state.counters["first_load_ms"] = FirstLoadMs;
    state.counters["first_select_ms"] = FirstSelectMs;
    state.counters["first_ratio"] = FirstLoadMs / FirstSelectMs;
    state.counters["peak_rss_MB"] = peakRssMB();
}

void BM_BareSelect(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<BareRow> rows;
        bareSelect(rows);
        benchmark::DoNotOptimize(rows.data());
        state.PauseTiming();
        rows = {};
        state.ResumeTiming();
    }
}

// Both in the same iterations, so the ratio compares like with like.
void BM_LoadOverBareSelect(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    double loadSeconds = 0, selectSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            std::vector<BareRow> rows;
            bareSelect(rows);
            benchmark::DoNotOptimize(rows.data());
            auto t1 = Clock::now();
            selectSeconds += std::chrono::duration<double>(t1 - t0).count();
        }
        LoadedProject p;
        auto t2 = Clock::now();
        loadTopics(p);
        loadSeconds += std::chrono::duration<double>(Clock::now() - t2).count();
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = loadSeconds / n * 1000;
    state.counters["select_ms"] = selectSeconds / n * 1000;
    state.counters["ratio"] = loadSeconds / selectSeconds;
    state.counters["peak_rss_MB"] = peakRssMB();
}

// ---------------------------------------------------------------------------------------------------
// A project among many other files.

const int CrowdSize = BenchSize(100000, 1000);

// A folder of CrowdSize files named as a camera names them, and a small project among them.
struct CrowdedFolder {
    QTemporaryDir dir;
    QString project;

    CrowdedFolder()
    {
        project = dir.filePath(QStringLiteral("Our Story.wfst"));
        const QByteArray folder = QFile::encodeName(dir.path());
        for (int i = 0; i < CrowdSize; ++i) {
            const QByteArray name = folder + "/IMG_" + QByteArray::number(100000 + i) + ".jpg";
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0) {
                std::fprintf(stderr, "cannot create %s\n", name.constData());
                std::exit(1);
            }
            ::close(fd);
        }
        TWFDataFile data;
        data.Open(project);
        for (int i = 0; i < 20; ++i)
            data.Topics()->Add(QStringLiteral("Memory %1").arg(i), nullptr, MakeFlexDateRange(MakeFlexDate(1950 + i)),
                               tsNone);
        data.Close();
    }
};

CrowdedFolder &crowdedFolder()
{
    static CrowdedFolder folder;
    return folder;
}

// The yardstick: every name of the folder read once, unsorted, as the file system hands them out.
void BM_ListCrowdedFolder(benchmark::State &state)
{
    const QByteArray folder = QFile::encodeName(crowdedFolder().dir.path());
    size_t names = 0;
    for (auto _ : state) {
        names = 0;
        DIR *listing = ::opendir(folder.constData());
        while (const dirent *entry = ::readdir(listing)) {
            benchmark::DoNotOptimize(entry->d_name[0]);
            ++names;
        }
        ::closedir(listing);
    }
    state.counters["names"] = double(names);
}

// Opening the project (connect, settings, categories, topics) as the main window does; closing it again
// is not timed.
void BM_OpenAmongCrowd(benchmark::State &state)
{
    CrowdedFolder &crowd = crowdedFolder();
    TWFDataFile data;
    for (auto _ : state) {
        data.Open(crowd.project);
        state.PauseTiming();
        if (data.Topics()->Count() != 20)
            state.SkipWithError("the project did not open");
        data.Close();
        state.ResumeTiming();
    }
    state.counters["other_files"] = CrowdSize;
}

BENCHMARK(BM_TopicsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOverBareSelect)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));
BENCHMARK(BM_ListCrowdedFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAmongCrowd)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    ProjectPath = dir.filePath(QStringLiteral("Bench.wfst"));

    // Made in a child so the memory of creating 100,000 topic objects never counts as this process's peak.
    const pid_t child = fork();
    if (child == 0)
        _exit(createProject(ProjectPath) ? 0 : 1);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "The benchmark project could not be created.\n");
        return 1;
    }
    std::fprintf(stderr, "Peak memory before loading: %.1f MB\n", peakRssMB());

    // Cold figures: each contestant once, on pages the process has not touched (glibc returns the
    // select's memory to the system before the load starts).
    {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<BareRow> rows;
        bareSelect(rows);
        FirstSelectMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    malloc_trim(0);
    {
        const auto t0 = std::chrono::steady_clock::now();
        LoadedProject p;
        loadTopics(p);
        FirstLoadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    malloc_trim(0);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);

    BenchTakeReportFormat(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double listing = reporter.times["BM_ListCrowdedFolder"];
    const double opening = reporter.times["BM_OpenAmongCrowd"];
    if (listing > 0 && opening > 0)
        BenchPrintf("opening a project beside %d other files against one listing of the folder (at most 1.50x): "
                    "%.2fx (%.2f ms against %.2f ms)\n",
                    CrowdSize, opening / listing, opening, listing);
    return 0;
}
