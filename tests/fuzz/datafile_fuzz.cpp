// A damaged project file opened as the main window opens a project: connect, settings, categories, topics;
// then the stored views and each topic's document, and closing (which writes the settings back).

#include "FuzzAppInit.h"
#include "ProjectSeeds.h"

#include "store/Config.h"

#include <sqlite3.h>

namespace {

// Values another tool could leave in a project: wrong types, values past their range, IDs past 32 bits,
// rows pointing nowhere, a table missing, a view whose data is not a zlib stream.
const char *const Damages[] = {
    "UPDATE Topics SET Status=356, DateMods=261, Deleted='x', Category=4294967298",
    "UPDATE Topics SET ID=ID+4294967296, DateStart=-9223372036854775808, DateEnd=9223372036854775807",
    "UPDATE Topics SET Title=x'00ff', Created='soon', Modified=1e308, Data=x'789c00'",
    "UPDATE Views SET Data=x'0102030405' WHERE ID=2; UPDATE Views SET ID=4294967297 WHERE ID>2",
    "UPDATE Categories SET FontColor='red', FontStyle=-1, CatOrder=9223372036854775807, Icon=x'00'",
    "UPDATE Config SET ConfigValue=x'ff00ff' ; INSERT OR REPLACE INTO Config VALUES ('Version', '999999999999')",
    "DROP TABLE Categories",
    "DELETE FROM Config",
};

void addSeeds(TFuzzSeedList &out)
{
    const QString path = FuzzScratchPath(QStringLiteral("seed.wfst"));
    if (MakeFuzzProject(path)) {
        const QByteArray good = ReadFuzzFile(path);
        out.push_back({QStringLiteral("project.wfst"), good});
        int n = 0;
        for (const char *sql : Damages) {
            FuzzWriteFile(path, good);
            sqlite3 *db = nullptr;
            if (sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
                sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
                sqlite3_close(db);
                out.push_back({QStringLiteral("damaged%1.wfst").arg(++n), ReadFuzzFile(path)});
            } else {
                sqlite3_close(db);
            }
        }
    }
    QFile::remove(path);
    TWFDataFile empty;
    if (empty.CreateNew(path))
        out.push_back({QStringLiteral("new.wfst"), ReadFuzzFile(path)});
}

TFuzzSeeds seeds(addSeeds);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Opening creates a missing file, so an empty input is a new project and not worth a run.
    if (size == 0)
        return 0;
    static const QString path = FuzzScratchPath(QStringLiteral("input.wfst"));
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    if (!FuzzWriteFile(path, FuzzBytes(data, size)))
        return 0;
    TWFDataFile file;
    try {
        file.Open(path);
    } catch (const EWFError &) {
        return 0;
    }
    try {
        (void)file.Views()->LoadViewOrDefault(LastViewID, QStringLiteral("Last View"));
        for (const TWFViewEntry &entry : file.Views()->GetFavorites())
            (void)file.Views()->LoadViewOrDefault(entry.ID, entry.Title);
        for (int i = 0; i < file.Topics()->Count(); ++i) {
            try {
                (void)file.Topics()->GetTopic(i)->GetDocument();
            } catch (const EWFError &) {
            }
        }
    } catch (const EWFError &) {
    }
    file.Close();
    return 0;
}
