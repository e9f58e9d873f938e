/*
 * Tests the locale identifiers and the text comparisons used for sorting names. MakeLangID and
 * MakeLCID pack language, sublanguage and sort parts into one number. CompareTextLocale compares
 * strings ignoring case while punctuation and spaces still count. CompareTWNOCASE is the collation
 * that reads raw UTF-16 key bytes.
 */
#include "genealogy/lxUnicode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

TEST(lxUnicode, LocaleIdentifiers)
{
    // The sublanguage sits above bit 10: 9 | (1 << 10) = 0x0409; the sort part sits above bit 16,
    // as 0x0407 | (1 << 16) shows.
    EXPECT_EQ(MakeLangID(9, 1), 0x0409);
    EXPECT_EQ(MakeLCID(MakeLangID(9, 1), 0), 1033u);
    EXPECT_EQ(MakeLCID(0x0407, 1), 0x10407u);
    EXPECT_EQ(UnicodeCompareLocale, 1033u);
}

TEST(lxUnicode, CaseInsensitiveWithPunctuationSignificant)
{
    struct Case {
        const char *a, *b;
        int result;
    };
    const Case cases[] = {
        {"smith", "SMITH", 0},      {"Smith", "Smyth", -1},     {"b", "A", 1},
        {"O'Neil", "ONeil", -1},     {"de la Cruz", "dela Cruz", -1}, {"", "a", -1},
        {"Zoë", "ZOË", 0},          {"Æbelø", "aebelo", 1},     {"same", "same", 0},
    };
    for (const Case &c : cases)
        for (uint8_t locale : {uint8_t(0), uint8_t(1)}) {
            const int result = CompareTextLocale(QString::fromUtf8(c.a), QString::fromUtf8(c.b), locale);
            // Exact results are fixed only for locale 0; locale 1 is held just to antisymmetry and
            // the -1..1 range.
            if (locale == 0) {
                EXPECT_EQ(result, c.result) << c.a << " / " << c.b;
            }
            EXPECT_EQ(result, -CompareTextLocale(QString::fromUtf8(c.b), QString::fromUtf8(c.a), locale));
            EXPECT_TRUE(result >= -1 && result <= 1);
        }
}

// The keys SQLite hands over are not terminated: the collation reads whole UTF-16 units within
// the given byte counts and nothing after them (the sanitizer watches the exact-size buffers).
TEST(lxUnicode, CollationReadsOnlyItsKeys)
{
    auto key = [](const char16_t *text, size_t bytes) {
        auto buffer = std::make_unique<char[]>(bytes);
        std::memcpy(buffer.get(), text, bytes);
        return buffer;
    };
    // Odd byte counts leave a trailing half unit: 11 bytes give 5 units, 9 bytes give 4 ("smit").
    const auto a = key(u"smithXYZ", 10), b = key(u"SMITHabc", 11), c = key(u"smitt", 9);
    EXPECT_EQ(CompareTWNOCASE(nullptr, 10, a.get() + 0, 11, b.get()), 0); // 5 units each, the odd byte unread
    EXPECT_EQ(CompareTWNOCASE(nullptr, 9, c.get(), 10, a.get()), -1);     // "smit" < "smith"
    EXPECT_EQ(CompareTWNOCASE(nullptr, 10, a.get(), 8, c.get()), 1);
    EXPECT_EQ(CompareTWNOCASE(nullptr, 0, nullptr, 0, nullptr), 0);
    // A negative length compares equal to an empty key.
    EXPECT_EQ(CompareTWNOCASE(nullptr, -4, a.get(), 0, nullptr), 0);
}
