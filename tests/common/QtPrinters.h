#pragma once
// Readable GoogleTest output for Qt strings (and, through them, string lists).
#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
