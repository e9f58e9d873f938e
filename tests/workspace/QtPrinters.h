/*
 * Lets GoogleTest print these Qt values as text when an expectation fails.
 */
#pragma once
// Readable failure messages for Qt values in tests.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// Entries are quoted and joined by ", " inside brackets, so an empty list prints as [""].
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join("\", \"").prepend('"').append('"').toStdString() << ']';
}
inline void PrintTo(const QUrl &u, std::ostream *os) { *os << u.toString().toStdString(); }
