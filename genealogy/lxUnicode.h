#pragma once
// Locale-aware, case-insensitive text comparison, and the collation "TWNOCASE" that Tindlewick
// databases declare on their text columns (an index on such a column cannot be read without it).

#include <QString>

#include <cstdint>

// Windows-style language and locale identifiers, kept as numbers: the locale choice below is stored
// as one of them.
constexpr uint16_t MakeLangID(uint16_t primary, uint16_t sub) { return uint16_t((sub << 10) | primary); }
constexpr uint32_t MakeLCID(uint16_t langID, uint16_t sortID) { return (uint32_t(sortID) << 16) | langID; }

// The locale of choice 0: English (United States), 1033.
extern uint32_t UnicodeCompareLocale;

// Case-insensitive comparison with punctuation significant, in English (United States) for locale 0
// and in the user's locale (QLocale::system()) for any other value; -1, 0 or 1. Never throws.
int CompareTextLocale(const QString &s1, const QString &s2, uint8_t locale);

// The collation callback: compares the first len1 / 2 UTF-16 units of key1 with the first len2 / 2
// of key2 (the keys are not terminated; nothing beyond them is read) by CompareTextLocale with
// locale 0. No exception leaves it: should the comparison fail, the keys compare by their units.
int CompareTWNOCASE(void *userData, int len1, const void *key1, int len2, const void *key2);
