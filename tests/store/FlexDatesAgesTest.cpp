/*
 * Tests the age helpers: reading ages and age ranges from text, printing them in several forms,
 * normalising ranges, computing sort keys, and converting between an age, a birth date and the
 * date that age reaches. Readers report faults through a bool passed by reference. Each check
 * presets that bool to the opposite of the expected value. Two randomized loops check round trips:
 * long forms read back unchanged, and an age taken from two full dates leads back to the later
 * date.
 */
#include "store/FlexDatesAges.h"
#include "common/FlexPrinters.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// D, A and R build a date, an age and an age range. Parts not given default to zero, the modifier
// to exact and the range type to single.
TFlexDate D(int y, int m = 0, int d = 0, TFlexModifier mod = fmExact) { return MakeFlexDate(y, m, d, mod); }
TFlexAge A(int years, int months = 0, int days = 0, TFlexModifier mod = fmExact)
{
    return MakeFlexAge(years, months, days, mod);
}
TFlexAgeRange R(const TFlexAge &start, const TFlexAge &end = {}, TFlexRangeType type = rtSingle)
{
    return TFlexAgeRange{start, end, type};
}

TEST(FlexAges, Reading)
{
    struct Case {
        const char16_t *text;
        bool error;
        TFlexAge age; // only checked without error
    };
    // Limits seen here: 179 years is the most kept, while 180 years (2160 months) becomes an empty
    // age without an error. Weeks count as seven days, so 2 weeks 3 days is 17 days, and 9363
    // weeks (65541 days) passes the 65335-day limit. A trailing bare number after a unit is
    // dropped.
    const Case cases[] = {
        {u"", false, TFlexAge{}},
        {u"30", false, A(30)},
        {u"30 years", false, A(30)},
        {u"30 y", false, A(30)},
        {u"30yrs", false, A(30)},
        {u"aged 30 years old", false, A(30)},
        {u"Age 30 years", false, A(30)},
        {u"30 years 6 months", false, A(30, 6)},
        {u"30 years, 5 months, 3 days", false, A(30, 5, 3)},
        {u"2 weeks 3 days", false, A(0, 0, 17)},
        {u"3 may", false, A(0, 3)}, // any word beginning with M is months
        {u"about 30", false, A(30, 0, 0, fmAbout)},
        {u"Bef. 30 y", false, A(30, 0, 0, fmBefore)},
        {u"about", false, A(0, 0, 0, fmAbout)},
        {u"0", false, A(0)},
        {u"5 years 6", false, A(5)},
        {u"179 years", false, A(179)},
        {u"180 years", false, TFlexAge{}},
        {u"2148 months 65335 days", false, MakeFlexAge(0, 2148, 65335)},
        {u"9363 weeks", false, TFlexAge{}},
        {u"65336 days", false, TFlexAge{}},
        {u"123456789012345678901234567890 years", false, TFlexAge{}},
        {u"123456789012345678901234567890", false, TFlexAge{}},
        {u"thirty", true, {}},
        {u"5 years 5 years", true, {}},
        {u"5 6 years", true, {}},
        {u"about about 30", true, {}},
        {u"years", true, {}},
        {u"5 years months", true, {}},
        {u"30-40", true, {}},
    };
    for (const Case &c : cases) {
        // The flag starts opposite to the expected result, so a reader that never touches it fails
        // the check.
        bool error = !c.error;
        const TFlexAge age = TextToFlexAge(QStringView(c.text), error);
        const std::string label = QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(error, c.error) << label;
        if (!c.error) {
            EXPECT_EQ(age, c.age) << label;
        }
    }
}

TEST(FlexAges, ReadingRanges)
{
    struct Case {
        const char16_t *text;
        bool error;
        TFlexAgeRange range;
    };
    // Reversed ends are swapped, so 40-30 reads as 30 to 40. An end equal to the start, or of no
    // length, leaves a single age. In 5 to 10 days the bare 5 counts as years, so the days end
    // sorts first.
    const Case cases[] = {
        {u"30-40", false, {A(30), A(40), rtTo}},
        {u"40-30", false, {A(30), A(40), rtTo}},
        {u"between 30 and about 40", false, {A(30), A(40, 0, 0, fmAbout), rtBetween}},
        // An end of no length makes a single age; the reader drops it, as the printed text has none.
        {u"30 years to 0", false, {A(30), TFlexAge{}, rtSingle}},
        {u"2 to about", false, {A(2), TFlexAge{}, rtSingle}},
        {u"2 to age", false, {A(2), TFlexAge{}, rtSingle}},
        {u"30 to 30", false, {A(30), TFlexAge{}, rtSingle}},
        {u"5 to 10 days", false, {A(0, 0, 10), A(5), rtTo}}, // nothing filled from the other end: 5 years
        {u"to 30", false, {TFlexAge{}, A(30), rtTo}},
        {u"30 or 40 or 50", true, {}},
        {u"30 to forty", true, {}},
    };
    for (const Case &c : cases) {
        bool error = !c.error;
        const TFlexAgeRange range = TextToFlexAgeRange(QStringView(c.text), error);
        const std::string label = QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(error, c.error) << label;
        if (!c.error) {
            EXPECT_EQ(range, c.range) << label;
        }
    }
}

TEST(FlexAges, Printing)
{
    struct Case {
        TFlexAge age;
        bool longForm, agePrefix, yearsOnly;
        const char *text;
    };
    // The years-only form drops months and days: 30 years 5 months about prints a plain 30, while
    // 30 years before still prints Bef. 30. The empty age prints nothing even when the prefix is
    // asked for.
    const Case cases[] = {
        {A(30, 5, 3), true, false, false, "30 years, 5 months, 3 days"},
        {A(30, 5), false, false, false, "30 y, 5 m"},
        {A(30, 0, 3), false, false, false, "30 y, 3 d"},
        {A(1), true, false, false, "1 year"},
        {A(0, 1, 1), true, false, false, "0 years, 1 month, 1 day"},
        {A(0), false, false, false, "0 y"},
        {A(30, 0, 0, fmAbout), true, true, false, "About Age 30 years"},
        {A(30, 0, 0, fmBefore), false, false, true, "Bef. 30"},
        {A(30, 5, 0, fmAbout), false, false, true, "30"},
        {A(30, 5, 0, fmAbout), false, true, true, "Age 30"},
        {A(30, 0, 0, fmEstimated), true, false, false, "Estimated 30 years"},
        {TFlexAge{}, true, true, false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FlexAgeToText(c.age, c.longForm, c.agePrefix, c.yearsOnly), QString::fromLatin1(c.text)) << c.text;

    EXPECT_EQ(FlexAgeRangeToText({A(30), A(40), rtTo}, true, true, false), QStringLiteral("Age 30 years to 40 years"));
    EXPECT_EQ(FlexAgeRangeToText({A(30), A(40), rtBetween}, false, false, true), QStringLiteral("Bet. 30 and 40"));
}

TEST(FlexAges, LongFormReadsBackAsTheSameRange)
{
    std::mt19937 rng(30);
    // Ages are drawn in months only, up to the month limit, with days on about one draw in three
    // and any of six modifiers. The fixed seed makes every run draw the same ranges.
    std::uniform_int_distribution<int> months(0, MaxFlexAgeMonths), days(0, 400), modifier(0, 5);
    auto randomAge = [&] {
        return MakeFlexAge(0, months(rng), rng() % 3 ? 0 : days(rng), static_cast<TFlexModifier>(modifier(rng)));
    };
    for (int type = rtSingle; type <= rtUntil; ++type) {
        for (int i = 0; i < 300; ++i) {
            TFlexAgeRange range{randomAge(), type == rtSingle ? TFlexAge{} : randomAge(),
                                static_cast<TFlexRangeType>(type)};
            // Normalising comes first, since the reader returns normalised ranges and the
            // comparison would otherwise fail on end order or type.
            NormalizeFlexAgeRange(range);
            if (range.RangeType == rtSingle)
                range.EndAge = TFlexAge{}; // an end of no length is not printed
            // Every other range prints with the age prefix, so both long forms are read back.
            const QString text = FlexAgeRangeToText(range, true, i % 2 == 0, false);
            bool error = true;
            EXPECT_EQ(TextToFlexAgeRange(text, error), range) << text.toStdString();
            EXPECT_FALSE(error) << text.toStdString();
        }
    }
}

TEST(FlexAges, NormalisingKeysAndComparing)
{
    // The largest allowed ages order after smaller ones: their keys pass 32 bits.
    const TFlexAge largest = MakeFlexAge(0, MaxFlexAgeMonths, MaxFlexAgeDays, fmAfter);
    // Keys put months in the millions, so 2148 months gives more than 2148000000, above INT32_MAX
    // (2147483647). The largest age must still sort above the one a month smaller.
    const TFlexAge below = MakeFlexAge(0, MaxFlexAgeMonths - 1, MaxFlexAgeDays, fmAfter);
    EXPECT_GT(FlexAgeToKey(largest), FlexAgeToKey(below));
    EXPECT_GT(FlexAgeToKey(largest), int64_t(INT32_MAX));
    EXPECT_GT(CompareFlexAgeRanges(R(largest), R(A(0))), 0);
    EXPECT_LT(CompareFlexAgeRanges(R(A(0)), R(largest)), 0);
    // Worked key: 30 years is 360 months; 360 times 1000000, plus 3 days times 10, plus 2 for
    // about, gives 360000032.
    EXPECT_EQ(FlexAgeToKey(A(30, 0, 3, fmAbout)), 360000032);

    struct Limit {
        int months, days;
        bool kept;
    };
    // Each limit is tried just inside and just outside: 2148 months and 65335 days are kept, and
    // one more empties the age.
    for (const Limit &l : {Limit{2148, 0, true}, Limit{2149, 0, false}, Limit{0, 65335, true}, Limit{0, 65336, false}}) {
        TFlexAge age = MakeFlexAge(0, l.months, l.days);
        NormalizeFlexAge(age);
        EXPECT_EQ(IsFlexAgeEmpty(age), !l.kept) << l.months << " " << l.days;
    }

    struct Case {
        const char *name;
        TFlexAgeRange in, out;
    };
    // Normalising does several things here. It clears an end of the same length as the start, and
    // swaps a reversed pair, turning single into through. It keeps an and range as given, and
    // keeps a zero end but sets the type to single. It clears an end past the 179-year limit.
    const Case cases[] = {
        {"same length, end cleared", {A(30, 0, 0, fmBefore), A(30, 0, 0, fmAfter), rtTo}, R(A(30, 0, 0, fmBefore))},
        {"swapped", {A(40), A(30, 0, 0, fmAbout), rtSingle}, {A(30, 0, 0, fmAbout), A(40), rtThrough}},
        {"no and-rule for ages", {A(30, 0, 0, fmAfter), A(40, 0, 0, fmBefore), rtAnd},
         {A(30, 0, 0, fmAfter), A(40, 0, 0, fmBefore), rtAnd}},
        {"zero end stays", {A(30), A(0, 0, 0, fmAbout), rtTo}, {A(30), A(0, 0, 0, fmAbout), rtSingle}},
        {"too large end cleared", {A(30), A(200), rtTo}, R(A(30))},
    };
    for (const Case &c : cases) {
        TFlexAgeRange r = c.in;
        NormalizeFlexAgeRange(r);
        EXPECT_EQ(r, c.out) << c.name;
    }
    // Compared in normalised form: a range entered end first equals the same range entered in order.
    EXPECT_EQ(CompareFlexAgeRanges({A(40), A(30), rtTo}, {A(30), A(40), rtTo}), 0);

    // Making a range continuous turns or into through and strips the before and after modifiers
    // from both ends. A single range keeps its modifier.
    TFlexAgeRange orRange{A(30, 0, 0, fmBefore), A(40, 0, 0, fmAfter), rtOr};
    MakeFlexAgeRangeContinuous(orRange);
    EXPECT_EQ(orRange, (TFlexAgeRange{A(30), A(40), rtThrough}));
    TFlexAgeRange single = R(A(30, 0, 0, fmBefore));
    MakeFlexAgeRangeContinuous(single);
    EXPECT_EQ(single, R(A(30, 0, 0, fmBefore)));
}

TEST(FlexAges, AgeAtDate)
{
    struct Case {
        const char *name;
        TFlexDate date, birth;
        TFlexAge age;
    };
    // Worked borrow: 15 March less 20 January leaves -5 days, so a month is borrowed. February
    // 1990 has 28 days, giving 23 days, 1 month and 40 years. A partial date gives about, a birth
    // qualifier turns into the opposite age qualifier, and a date qualifier wins over it.
    const Case cases[] = {
        {"month borrow", D(1990, 3, 15), D(1950, 1, 20), A(40, 1, 23)},
        {"birth year only", D(1990, 3, 15), D(1950), A(40, 0, 0, fmAbout)},
        {"month precision", D(1990, 5), D(1950, 1, 20), MakeFlexAge(0, 484, 0, fmAbout)},
        {"date before birth", D(1990, 3, 15), D(1990, 3, 20), TFlexAge{}},
        {"birth year after the date", D(1949), D(1950), TFlexAge{}},
        {"no birth date", D(1990, 0, 0, fmAbout), ClearedFlexDate(), TFlexAge{}},
        {"birth without year", D(1990), D(0, 5, 1), TFlexAge{}},
        {"born after means less", D(1990), D(1950, 0, 0, fmAfter), A(40, 0, 0, fmBefore)},
        {"born before means more", D(1990, 5, 1), D(1950, 5, 1, fmBefore), A(40, 0, 0, fmAfter)},
        {"date qualifier wins", D(1990, 0, 0, fmEstimated), D(1950, 0, 0, fmAfter), A(40, 0, 0, fmEstimated)},
        {"borrow from December", D(1991, 1, 10), D(1990, 12, 20), A(0, 0, 21)},
        {"borrow from a Julian leap February", D(1700, 3, 10), D(1700, 1, 20), A(0, 1, 19)},
        {"same month, days only", D(1990, 3, 20), D(1990, 3, 1), A(0, 0, 19)},
        // Born on the 31st: no 31 February to count from, so the days run from 31 January.
        {"born on a day the month before lacks", D(1950, 3, 1), D(1950, 1, 31), A(0, 0, 29)},
        {"born on the 30th", D(1950, 3, 1), D(1950, 1, 30), A(0, 0, 30)},
        {"one borrow is enough in a leap year", D(1952, 3, 1), D(1951, 1, 30), A(1, 1, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AgeAtDate(c.date, c.birth), c.age) << c.name;

    // Each end of the date range becomes an age at its own end, in the order given and without
    // normalising: 1960 gives about 10 and 1950 about 0.
    const TFlexAgeRange ages = DateRangeToAgeRange({D(1960), D(1950), rtOr}, D(1950, 6, 1));
    EXPECT_EQ(ages, (TFlexAgeRange{A(10, 0, 0, fmAbout), A(0, 0, 0, fmAbout), rtOr})); // not normalised
}

TEST(FlexAges, DateAtAge)
{
    struct Case {
        const char *name;
        TFlexAge age;
        TFlexDate birth, date;
    };
    // Worked roll-over: 25 December 1950 plus 30 years and 2 months is 25 February 1981. Forty
    // more days pass the rest of February and all of March and land on 6 April. A year past 3000
    // is capped there.
    const Case cases[] = {
        {"days roll over months", A(30, 2, 40), D(1950, 12, 25), D(1981, 4, 6)},
        {"born after, year only", A(30), D(1950, 0, 0, fmAfter), D(1980, 0, 0, fmAfter)},
        {"300 days", A(0, 0, 300), D(1950, 1, 1), D(1950, 10, 28)},
        {"month precision becomes about", A(30, 7), D(1950, 5), D(1980, 12, 0, fmAbout)},
        {"age qualifier wins", A(30, 0, 0, fmBefore), D(1950, 0, 0, fmAfter), D(1980, 0, 0, fmBefore)},
        {"newborn", A(0), D(1950, 12, 25), D(1950, 12, 25)},
        {"year capped", A(179), D(2900, 1, 1), D(3000, 1, 1)},
        {"empty age", TFlexAge{}, D(1950, 1, 1), ClearedFlexDate()},
        {"birth without year", A(30), D(0, 1, 1), ClearedFlexDate()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateAtAge(c.age, c.birth), c.date) << c.name;

    const TFlexDateRange dates = AgeRangeToDateRange({A(40), A(30), rtTo}, D(1950));
    EXPECT_EQ(dates, (TFlexDateRange{D(1990, 0, 0, fmAbout), D(1980, 0, 0, fmAbout), rtTo})); // not normalised
}

TEST(FlexAges, DayAgesAndDatesConvertBothWays)
{
    // For full dates on or after the birth, the age at a date leads back to that date.
    std::mt19937 rng(1752);
    // Spans reach 170 years. One draw in four is cut to under two years, so short spans where
    // borrowing matters come up often. Dates are capped at the year 3000.
    std::uniform_int_distribution<int> year(1, 3000), month(1, 12), span(0, 170);
    auto randomDay = [&](int y, int m) { return std::uniform_int_distribution<int>(1, FlexDaysInMonth(m, y))(rng); };
    for (int i = 0; i < 50000; ++i) {
        const int by = year(rng), bm = month(rng);
        const TFlexDate birth = D(by, bm, randomDay(by, bm));
        const int dy = std::min(3000, by + span(rng) % (i % 4 == 0 ? 2 : 171)), dm = month(rng);
        const TFlexDate date = D(dy, dm, randomDay(dy, dm));
        // Dates before the birth are skipped, as no age exists for them.
        if (CompareFlexDates(date, birth) < 0)
            continue;
        const TFlexAge age = AgeAtDate(date, birth);
        ASSERT_FALSE(IsFlexAgeEmpty(age)) << by << "-" << bm << "-" << int(birth.Day) << " to " << date.Year << "-"
                                          << int(date.Month) << "-" << int(date.Day);
        // ASSERT stops at the first mismatch, so one fault does not repeat over 50000 draws.
        ASSERT_EQ(DateAtAge(age, birth), date);
    }
}

} // namespace
