// A Tindlewick SQLite database read into the genealogy model, as the import wizard opens it: the input
// is written to a file and read by the SQLite-generation reader, under caps small enough for the
// fuzzer's time limit.

#include "FuzzAppInit.h"

#include "common/GenFiles.h"
#include "genealogy/Tindlewick4Reader.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

void addSeeds(TFuzzSeedList &out)
{
    using namespace GenFiles;
    using R = TwgcDatabase::Row;
    const auto I = TwgcDatabase::I;
    const auto T = TwgcDatabase::T;
    TwgcDatabase db;
    db.PageSize = 512;
    db.Places = {R{{I(1), I(0), T("Provo, Utah"), I(402338000), I(-1116585000)}},
                 R{{I(2), I(1), T("SLAKE - Salt Lake"), I(0), I(0)}}};
    db.FactTypes = {R{{I(1), T("Birth")}}, R{{I(300), T("Marriage")}}, R{{I(6), T("adoption")}}};
    db.People = {R{{I(1), I(0)}}, R{{I(2), I(1)}}, R{{I(3), T("2")}}};
    db.Names = {R{{I(1), T("John"), T("Smith"), I(1)}}, R{{I(2), T("Mary"), T("Jones"), I(0)}},
                R{{I(3), T("Zo\xc3\xab"), T("Smith"), I(1)}}};
    db.Families = {R{{I(10), I(1), I(2)}}};
    db.Children = {R{{I(3), I(10)}}};
    db.Events = {R{{I(1), I(1), I(0), I(1), I(1), T(TindleCode('D', 'R', 1900, 1, 5, 'A', 1910).c_str()), T("x"),
                    T("note")}},
                 R{{I(2), I(300), I(1), I(10), I(2), T("Tabt 1920"), {}, {}}}};
    QTemporaryDir dir;
    auto add = [&](const char *name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        db.write(path);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            out.push_back({QString::fromLatin1(name), file.readAll()});
    };
    add("family.twgc");
    // A note longer than the longest text the fuzzer's caps keep.
    db.Events.push_back(R{{I(3), I(1), I(0), I(2), I(1), T("T1930"), {}, std::string(70000, 'n')}});
    add("long-note.twgc");
    db.Events.pop_back();
    db.WithChildTable = false;
    db.Extra = {"DROP TABLE PlaceTable",
                "CREATE VIEW PlaceTable AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                "SELECT n AS PlaceID, 0 AS PlaceType, 'x' AS Name, 0 AS Latitude, 0 AS Longitude FROM r"};
    add("endless-view.twgc");
}

TFuzzSeeds seeds(addSeeds);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = FuzzScratchPath(QStringLiteral("input.twgc"));
    if (!FuzzWriteFile(path, FuzzBytes(data, size)))
        return 0;
    TGenDatabase db;
    db.OnError = [](TGenDatabase *, const QString &) {};
    TTindlewick4Reader reader(&db);
    // Caps far below the program's, so that an input that reaches one costs little of the fuzzer's time.
    reader.Limits.MaxRowsPerTable = 2000;
    reader.Limits.MaxStepsBetweenRows = 1'000'000;
    reader.Limits.MaxValueBytes = 1 << 20;
    reader.Limits.MaxTextChars = 1 << 16;
    (void)reader.Read(path);
    db.Cleanup();
    for (int i = 0; i < db.Individuals.Count(); ++i) {
        const TGenIndiv *p = db.Individuals.Items(i);
        (void)p->GetGivenNames();
        for (int j = 0; j < p->Events.Count(); ++j)
            (void)p->Events.Items(j)->GetPlaceName();
    }
    return 0;
}
