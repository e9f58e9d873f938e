/*
 * Reports the SQLite library's version as text, reads a version string as a decimal number for
 * display, and compares SQLite's integer version against MinSQLiteVersionNumber.
 */
#include "store/DataAccessCheck.h"

#include <sqlite3.h>

#include <QByteArray>

#include <charconv>

QString GetSQLiteVersionString()
{
    return QString::fromLatin1(sqlite3_libversion());
}

double VersionToFloat(const QString &s)
{
    QByteArray kept;
    bool pointSeen = false;
    for (const QChar c : s) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            kept += char(c.unicode());
        } else if (c == QLatin1Char('.') && !pointSeen) {
            kept += '.';
            pointSeen = true;
        }
    }
    // With no digits kept, at most a lone "." is left, which is no number: "v." gives 0.
    if (kept.isEmpty() || kept == ".")
        return 0;
    double value = 0;
    // from_chars reads without the locale and reports overflow instead of throwing.
    const auto [ptr, ec] = std::from_chars(kept.constData(), kept.constData() + kept.size(), value);
    if (ec != std::errc())
        return 0;
    (void)ptr;
    return value;
}

bool IsSQLiteVersionSufficient(int versionNumber)
{
    return versionNumber >= MinSQLiteVersionNumber;
}

bool IsSQLiteVersionSufficient()
{
    // Compares SQLite's integer form (3040001 for 3.40.1), never VersionToFloat's result.
    return IsSQLiteVersionSufficient(sqlite3_libversion_number());
}
