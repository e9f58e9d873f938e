#pragma once
// Reads a project file behind the program's back, through its own SQLite connection, so a test sees what
// reached the file rather than what the objects in memory hold.
#include <QString>
#include <QStringList>

#include <sqlite3.h>

// Every row of a query's first column as text (NULL as an empty string); empty when it cannot run.
inline QStringList sqlColumn(const QString &path, const QString &sql)
{
    QStringList values;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return values;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            values << (text ? QString::fromUtf8(text) : QString());
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return values;
}

inline QString sqlValue(const QString &path, const QString &sql)
{
    return sqlColumn(path, sql).value(0);
}

inline QString configValue(const QString &path, const QString &key)
{
    return sqlValue(path, QStringLiteral("SELECT ConfigValue FROM Config WHERE ConfigKey='%1'").arg(key));
}
