/*
 * Builds the Repositories table with a title index when a project is made, and later deletes its
 * rows marked deleted; without a database neither step runs.
 */
#include "store/Repositories.h"

bool TWFRepositories::CreateTable()
{
    // True only when the table and then its index are both created; the index is not tried once
    // the table fails.
    return FDatabase
        && FDatabase->Execute(QStringLiteral("CREATE TABLE Repositories (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                             "Deleted INTEGER DEFAULT 0, Title TEXT, Created REAL DEFAULT %1, "
                                             "Modified REAL DEFAULT %1, Data BLOB )")
                                  .arg(QLatin1String(NowDaysDefault)))
        && FDatabase->Execute(QStringLiteral("CREATE INDEX idxRTitle ON Repositories (Title)"));
}

void TWFRepositories::Purge()
{
    if (FDatabase)
        FDatabase->Execute(QStringLiteral("DELETE FROM Repositories WHERE Deleted = 1"));
}
