// Reads Tindlewick files into the genealogy model and reports how fast, against the GEDCOM reader on
// the same people in the same run.
//   tindlewick_bench [benchmark options]
//       generates a file set and a database of 100,000 people and the equivalent GEDCOM file, reads
//       each, and prints each Tindlewick read's time as a ratio to the GEDCOM read's.
//       Then three file sets of 5,000 people whose events each have a note of their own: a sound one,
//       the yardstick of the two beside it, and two of the same size whose notes' memo blocks overlap
//       one another (one long block holding the others; lengths that claim more than the file), each
//       read's time printed as a ratio to the sound one's.
//       Then two file sets of 20,001 people with a birth each: one whose notes each have a memo block of
//       their own (the yardstick), and one whose records all name one 1 MB block, its time printed as a
//       ratio to the first's.
//   tindlewick_bench FILE.twg|FILE.twgc [benchmark options]
//       reads that file, printing the counts of individuals, families, events and places and the
//       reader's message, if any.
//   tindlewick_bench --generate=FILE.twg|FILE.twgc   writes the generated set or database and ends.

#include "genealogy/GedcomReader.h"
#include "genealogy/TindlewickReader.h"

#include "common/GenFiles.h"
#include "BenchGenealogy.h"
#include "BenchMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

const int People = BenchSize(100000, 300);

// People in generations, as gedcom_bench makes them: each couple has children among the next
// people; every person a birth with date and place, every second one a death "about" a year, every
// family a marriage. Names and places from small sets.
struct Generated {
    struct Event {
        int Type; // 1 birth, 2 death, 300 marriage
        bool Family;
        int Owner, Place, Year, Month, Day;
        bool About;
    };
    std::vector<GenFiles::TwgPerson> PeopleRows;
    std::vector<GenFiles::TwgFamily> FamilyRows;
    std::vector<GenFiles::TwgChild> ChildRows;
    std::vector<Event> Events;
    int Places = 3000;

    static QByteArray placeName(int k)
    {
        return "Town" + QByteArray::number(k) + ", County" + QByteArray::number(k % 200) + ", State" +
               QByteArray::number(k % 50) + ", USA";
    }

    Generated()
    {
        const int families = People / 3;
        for (int i = 1; i <= People; ++i) {
            PeopleRows.push_back({i, i % 2 ? "M" : "F",
                                  "Given" + QByteArray::number(i % 700) + " Middle" + QByteArray::number(i % 37),
                                  "Surname" + QByteArray::number(i % 5000)});
            Events.push_back({1, false, i, 1 + i % 3000, 1700 + i % 300, 3, 1 + i % 28, false});
            if (i % 2 == 0)
                Events.push_back({2, false, i, 1 + i % 1000, 1760 + i % 300, 0, 0, true});
        }
        for (int f = 1; f <= families; ++f) {
            FamilyRows.push_back({f, 2 * f - 1, 2 * f});
            for (int c = 0; c < 2; ++c) {
                const int child = 2 * (f + families / 2) - 1 + c;
                if (child <= People)
                    ChildRows.push_back({child, f});
            }
            Events.push_back({300, true, f, 1 + f % 3000, 1720 + f % 300, 0, 0, false});
        }
    }

    QByteArray gedcom() const
    {
        QByteArray out = "0 HEAD\n1 SOUR BENCH\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
        std::vector<std::vector<const Event *>> byPerson(size_t(People) + 1), byFamily(FamilyRows.size() + 1);
        for (const Event &e : Events)
            (e.Family ? byFamily : byPerson)[size_t(e.Owner)].push_back(&e);
        std::vector<std::vector<int>> childOf(size_t(People) + 1), childrenOf(FamilyRows.size() + 1);
        for (const auto &c : ChildRows) {
            childOf[size_t(c.Child)].push_back(c.Family);
            childrenOf[size_t(c.Family)].push_back(c.Child);
        }
        auto event = [&](const Event &e) {
            static const char *const months[] = {"", "JAN", "FEB", "MAR"};
            QByteArray date = QByteArray::number(e.Year);
            if (e.Month)
                date = QByteArray::number(e.Day) + ' ' + months[e.Month] + ' ' + date;
            if (e.About)
                date = "ABT " + date;
            return QByteArray(e.Type == 1 ? "1 BIRT" : e.Type == 2 ? "1 DEAT" : "1 MARR") + "\n2 DATE " + date +
                   "\n2 PLAC " + placeName(e.Place) + "\n";
        };
        for (const auto &p : PeopleRows) {
            const QByteArray n = QByteArray::number(p.Id);
            out += "0 @I" + n + "@ INDI\n1 NAME " + p.Given + " /" + p.Surname + "/\n1 SEX " + p.Sex + "\n";
            for (const Event *e : byPerson[size_t(p.Id)])
                out += event(*e);
            const int fams = (p.Id - 1) / 2 + 1;
            if (fams <= int(FamilyRows.size()))
                out += "1 FAMS @F" + QByteArray::number(fams) + "@\n";
            for (int f : childOf[size_t(p.Id)])
                out += "1 FAMC @F" + QByteArray::number(f) + "@\n";
        }
        for (const auto &f : FamilyRows) {
            out += "0 @F" + QByteArray::number(f.Id) + "@ FAM\n1 HUSB @I" + QByteArray::number(f.Father) +
                   "@\n1 WIFE @I" + QByteArray::number(f.Mother) + "@\n";
            for (int child : childrenOf[size_t(f.Id)])
                out += "1 CHIL @I" + QByteArray::number(child) + "@\n";
            for (const Event *e : byFamily[size_t(f.Id)])
                out += event(*e);
        }
        return out + "0 TRLR\n";
    }

    GenFiles::TwgSet fileSet() const
    {
        GenFiles::TwgSet set;
        for (int k = 1; k <= Places; ++k)
            set.Places.push_back({k, placeName(k), QByteArray()});
        set.FactTypes = {{1, "Birth", "<name> was born <date> <place>."},
                         {2, "Death", "<name> died <date> <place>."},
                         {300, "Marriage", "<couple> married <date> <place>."}};
        set.People = PeopleRows;
        set.Families = FamilyRows;
        set.Children = ChildRows;
        for (const Event &e : Events) {
            char code[32];
            std::snprintf(code, sizeof code, "D1%04d%02d%02d%c00000000000", e.Year, e.Month, e.Day, e.About ? '3' : '0');
            set.Events.push_back({e.Type, e.Family ? "F" : "P", e.Owner, e.Place, "", code, "", ""});
        }
        return set;
    }

    GenFiles::TwgcDatabase database() const
    {
        using R = GenFiles::TwgcDatabase::Row;
        const auto I = GenFiles::TwgcDatabase::I;
        auto T = [](const QByteArray &text) { return GenFiles::SqlValue(text.toStdString()); };
        GenFiles::TwgcDatabase db;
        for (int k = 1; k <= Places; ++k)
            db.Places.push_back(R{{I(k), I(0), T(placeName(k)), I(0), I(0)}});
        db.FactTypes = {R{{I(1), T("Birth")}}, R{{I(2), T("Death")}}, R{{I(300), T("Marriage")}}};
        for (const auto &p : PeopleRows) {
            db.People.push_back(R{{I(p.Id), I(p.Sex == "M" ? 0 : 1)}});
            db.Names.push_back(R{{I(p.Id), T(p.Given), T(p.Surname), I(1)}});
        }
        for (const auto &f : FamilyRows)
            db.Families.push_back(R{{I(f.Id), I(f.Father), I(f.Mother)}});
        for (const auto &c : ChildRows)
            db.Children.push_back(R{{I(c.Child), I(c.Family)}});
        int id = 0;
        for (const Event &e : Events)
            db.Events.push_back(R{{I(++id), I(e.Type), I(e.Family ? 1 : 0), I(e.Owner), I(e.Place),
                                   GenFiles::SqlValue(GenFiles::TindleCode('D', '.', e.Year, e.Month, e.Day,
                                                                           e.About ? 'A' : '.')),
                                   {}, {}}});
        return db;
    }
};

// A file set of people each with a birth whose note has a memo block of its own, its events' memo file
// damaged as asked (the same size whatever the damage).
QString memoSet(const QString &dir, const QString &base, GenFiles::MemoDamage damage)
{
    const int MemoPeople = BenchSize(5000, 200);
    GenFiles::TwgSet set;
    set.FactTypes = {{1, "Birth", "<name> was born <date> <place>."}};
    for (int i = 1; i <= MemoPeople; ++i) {
        set.People.push_back({i, i % 2 ? "M" : "F", "Given" + QByteArray::number(i % 700), "Surname" + QByteArray::number(i % 500)});
        set.Events.push_back({1, "P", i, 0, "", "D1" + QByteArray::number(1700 + i % 300) + "0301000000000000000", "",
                              "Born at home, the note of person " + QByteArray::number(i)});
    }
    set.EventMemoDamage = damage;
    return set.write(dir, base);
}

// A file set of 20,001 people each with a birth: each note in a block of its own, or every record naming
// one 1 MB block (a damaged or crafted set). The memo files are about the same size.
QString sharedBlockSet(const QString &dir, const QString &base, bool shared)
{
    const int people = BenchSize(20001, 201);
    const int longNote = BenchSize(1024 * 1024, 16 * 1024);
    GenFiles::TwgSet set;
    set.FactTypes = {{1, "Birth", "<name> was born <date> <place>."}};
    set.ShareEventMemos = shared;
    const QByteArray one = QByteArray("The note that every record names. ").repeated(longNote / 34 + 1).left(longNote);
    for (int i = 1; i <= people; ++i) {
        set.People.push_back({i, i % 2 ? "M" : "F", "Given" + QByteArray::number(i % 700), "Surname" + QByteArray::number(i % 500)});
        set.Events.push_back({1, "P", i, 0, "", "D1" + QByteArray::number(1700 + i % 300) + "0301000000000000000", "",
                              shared ? one : "Born at home, the note of person " + QByteArray::number(i)});
    }
    return set.write(dir, base);
}

// Writes the generated set (".twg") or database (anything else); returns the file to read.
QString generate(const QString &file)
{
    static const Generated data;
    if (file.endsWith(QStringLiteral(".twg"), Qt::CaseInsensitive)) {
        const QFileInfo info(file);
        return data.fileSet().write(info.absolutePath(), info.completeBaseName());
    }
    if (file.endsWith(QStringLiteral(".ged"), Qt::CaseInsensitive)) {
        GenFiles::writeFile(file, data.gedcom());
        return file;
    }
    data.database().write(file);
    return file;
}

// The processor time of this process: on a shared machine it varies far less than the time on the
// clock, and the readers use one thread.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Fastest {
    std::map<std::string, double> Seconds;
    void note(const std::string &name, double seconds)
    {
        auto [it, added] = Seconds.emplace(name, seconds);
        if (!added && seconds < it->second)
            it->second = seconds;
    }
} gFastest;

void read(benchmark::State &state, const QString &file, TGenReaderClass readerClass, const std::string &name)
{
    TBenchGenCounts counts;
    QString message;
    for (auto _ : state) {
        TGenDatabase db;
        db.OnError = [&](TGenDatabase *, const QString &text) { message = text; };
        const double start = cpuSeconds();
        const bool ok = db.Open(file, readerClass);
        gFastest.note(name, cpuSeconds() - start);
        if (!ok && message.isEmpty())
            message = QStringLiteral("the file could not be read");
        counts = TBenchGenCounts(db);
    }
    counts.report(state);
    BenchPrintf("%s: %d individuals, %d families, %d events, %d places\n", name.c_str(), counts.Individuals,
                counts.Families, counts.Events, counts.Places);
    if (!message.isEmpty())
        BenchPrintf("%s: %s\n", name.c_str(), qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString named;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--generate=", 11) == 0) {
            try {
                generate(QString::fromLocal8Bit(argv[i] + 11));
                return 0;
            } catch (const std::exception &e) {
                std::fprintf(stderr, "%s\n", e.what());
                return 1;
            }
        }
        if (i > 0 && argv[i][0] != '-' && named.isEmpty())
            named = QString::fromLocal8Bit(argv[i]);
        else
            args.push_back(argv[i]);
    }

    QTemporaryDir dir;
    const TGenReaderClass tindlewick = GenReaderClass<TTindlewickReader>();
    if (!named.isEmpty()) {
        benchmark::RegisterBenchmark("ReadNamedFile", [&](benchmark::State &state) {
            read(state, named, tindlewick, "named file");
        })->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1));
    } else {
        const QString gedcom = generate(dir.filePath(QStringLiteral("family.ged")));
        const QString set = generate(dir.filePath(QStringLiteral("family.twg")));
        const QString database = generate(dir.filePath(QStringLiteral("family.twgc")));
        // The yardstick first: the same people as GEDCOM.
        benchmark::RegisterBenchmark("ReadGedcom", [=](benchmark::State &state) {
            read(state, gedcom, GenReaderClass<TGedcomReader>(), "gedcom");
        })->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
        benchmark::RegisterBenchmark("ReadFileSet", [=](benchmark::State &state) {
            read(state, set, tindlewick, "file set");
        })->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
        benchmark::RegisterBenchmark("ReadDatabase", [=](benchmark::State &state) {
            read(state, database, tindlewick, "database");
        })->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
        // Memo blocks that overlap, against a sound set of the same size.
        using GenFiles::MemoDamage;
        const std::pair<const char *, MemoDamage> memoSets[] = {{"sound memos", MemoDamage::None},
                                                                {"memos inside one block", MemoDamage::OneLongBlock},
                                                                {"memo lengths past the end", MemoDamage::LengthsPastTheEnd}};
        for (const auto &[name, damage] : memoSets) {
            const QString file = memoSet(dir.path(), QString::fromLatin1(name).replace(u' ', u'-'), damage);
            const std::string label = name;
            benchmark::RegisterBenchmark(("ReadFileSet/" + label).c_str(), [=](benchmark::State &state) {
                read(state, file, tindlewick, label);
            })->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
        }
        // Records that all name one long block, against the sound set of the same size.
        for (const auto &[name, shared] : {std::pair{"own note blocks", false}, std::pair{"one shared 1 MB block", true}}) {
            const QString file = sharedBlockSet(dir.path(), QString::fromLatin1(name).replace(u' ', u'-'), shared);
            const std::string label = name;
            benchmark::RegisterBenchmark(("ReadFileSet/" + label).c_str(), [=](benchmark::State &state) {
                read(state, file, tindlewick, label);
            })->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
        }
    }
    RunBenchmarks(int(args.size()), args.data());

    if (named.isEmpty() && gFastest.Seconds.count("gedcom")) {
        const double yardstick = gFastest.Seconds["gedcom"];
        for (const char *name : {"file set", "database"})
            if (gFastest.Seconds.count(name))
                BenchPrintf("%s read / GEDCOM read: %.2f (processor time, fastest of each)\n", name,
                            gFastest.Seconds[name] / yardstick);
    }
    if (named.isEmpty() && gFastest.Seconds.count("sound memos")) {
        const double yardstick = gFastest.Seconds["sound memos"];
        for (const char *name : {"memos inside one block", "memo lengths past the end"})
            if (gFastest.Seconds.count(name))
                BenchPrintf("%s read / sound memos read: %.2f (processor time, fastest of each)\n", name,
                            gFastest.Seconds[name] / yardstick);
    }
    if (named.isEmpty() && gFastest.Seconds.count("own note blocks") && gFastest.Seconds.count("one shared 1 MB block"))
        BenchPrintf("one shared 1 MB block read / own note blocks read: %.2f (processor time, fastest of each)\n",
                    gFastest.Seconds["one shared 1 MB block"] / gFastest.Seconds["own note blocks"]);
    return 0;
}
