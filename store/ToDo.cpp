#include "store/ToDo.h"

// Each statement runs only after the ones before it succeeded, so the first failure stops the
// chain and gives false.
bool TWFToDos::CreateTable()
{
    // The deleted-flag index is named for this table: index names are shared by the whole file.
    return FDatabase
        && FDatabase->Execute(QStringLiteral("CREATE TABLE ToDo (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                             "Topic INTEGER DEFAULT 0, Repository INTEGER DEFAULT 0, "
                                             "Deleted INTEGER DEFAULT 0, Task TEXT, Priority INTEGER DEFAULT 0, "
                                             "Status INTEGER DEFAULT 0, Created REAL DEFAULT %1, "
                                             "Modified REAL DEFAULT %1, Data BLOB )")
                                  .arg(QLatin1String(NowDaysDefault)))
        && FDatabase->Execute(QStringLiteral("CREATE INDEX idxTTopic ON ToDo (Topic)"))
        && FDatabase->Execute(QStringLiteral("CREATE INDEX idxTRepository ON ToDo (Repository)"))
        && FDatabase->Execute(QStringLiteral("CREATE INDEX idxTDDeleted ON ToDo (Deleted)"));
}

void TWFToDos::Purge()
{
    // Only the exact value 1 is purged; any other value in Deleted leaves the row in place.
    if (FDatabase)
        FDatabase->Execute(QStringLiteral("DELETE FROM ToDo WHERE Deleted = 1"));
}
