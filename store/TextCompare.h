#pragma once
// The program's text comparisons, written once so that every sort, list, index and look-up agrees on
// what "equal" and "before" mean (whatever the locale):
//  - CompareStr: ordinal, case-sensitive (UTF-16 code units);
//  - CompareText: case-insensitive for the ASCII letters only; every other character compares by code;
//  - StrLIComp: as CompareText, but over at most the first maxLen characters of each text.
// Each returns a negative number, zero or a positive number. A text that is a prefix of a longer one
// comes first.

#include <QString>
#include <QStringView>

int CompareStr(QStringView a, QStringView b);
int CompareText(QStringView a, QStringView b);
int StrLIComp(QStringView a, QStringView b, qsizetype maxLen);

// True when the two texts are equal under CompareText.
inline bool SameText(QStringView a, QStringView b) { return a.size() == b.size() && CompareText(a, b) == 0; }

// ASCII upper case of one UTF-16 unit; every other character stays as it is.
constexpr char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
