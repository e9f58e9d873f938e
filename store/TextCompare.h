#pragma once
// The program's text comparisons, written once so every sort agrees: ordinal, and case-insensitive for
// the letters A-Z only (every other character compares by its code, whatever the locale).

#include <QString>

int CompareStr(const QString &a, const QString &b);
int CompareText(const QString &a, const QString &b);
