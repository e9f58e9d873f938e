/*
 * Tests date keys, which turn a date into one sortable integer and back, and the rules for
 * normalising dates, their precision, ranges and comparison. The tables pin each key's digits.
 * Ranges are checked to come back normalised after storing as two keys and a type byte.
 */
#include "store/FlexDates.h"
#include "common/FlexPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(FlexDateKeys, EncodeDecodeTable)
{
    struct Case {
        TFlexDate date;
        TFlexDateKey key;
    };
    // Key layout from the table: year times 100000, plus month times 1000, plus day times 10, plus
    // a modifier digit: 1 before, 2 about, 3 calculated, 5 exact, 9 after. So 25 December 1950 is
    // 195012255. Year -5 gives -500000 + 3000 + 20 + 5 = -496975, which only decodes by floor
    // division.
    const Case cases[] = {
        {MakeFlexDate(1950, 12, 25), 195012255},
        {MakeFlexDate(1950, 0, 0, fmAbout), 195000002},
        {MakeFlexDate(1950, 0, 0, fmBefore), 195000001},
        {MakeFlexDate(1950, 0, 0, fmAfter), 195000009},
        {MakeFlexDate(0, 3, 4, fmCalculated), 3043},
        {MakeFlexDate(-5, 3, 2), -496975},   // negative years decode by floor division
        {MakeFlexDate(-1, 0, 0), -99995},
        {MakeFlexDate(-32768, 12, 31, fmAfter), -3276800000LL + 12319}, // beyond 32 bits, no overflow
        {MakeFlexDate(3000, 12, 31, fmAfter), 300012319},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FlexDateToKey(c.date), c.key) << c.key;
        EXPECT_EQ(KeyToFlexDate(c.key), c.date) << c.key;
    }
    EXPECT_EQ(FlexDateToKey(ClearedFlexDate()), EmptyDateKey);
    EXPECT_EQ(KeyToFlexDate(0), ClearedFlexDate());
    // A non-zero key ending in 0 decodes as empty; normalising then makes it exact.
    TFlexDate d = KeyToFlexDate(195000000);
    // Digit 0 on a non-zero key gives the empty modifier, which normalising makes exact for a date
    // with a year; digits 6 to 8 decode as exact directly.
    EXPECT_EQ(d.Modifier, fmEmpty);
    NormalizeFlexDate(d);
    EXPECT_EQ(d.Modifier, fmExact);
    for (int digit : {6, 7, 8})
        EXPECT_EQ(KeyToFlexDate(195000000 + digit).Modifier, fmExact);
    // Keys no 16-bit year can produce are refused rather than wrapped.
    EXPECT_EQ(KeyToFlexDate(INT64_MAX), ClearedFlexDate());
    EXPECT_EQ(KeyToFlexDate(INT64_MIN), ClearedFlexDate());
}

TEST(FlexDateKeys, KeysSortQualifiersChronologically)
{
    // A bare year sorts by modifier: before, about, calculated, estimated, exact, after. A month
    // sorts after that, then a day. A date with no year sorts before dated ones, and the cleared
    // date first of all.
    const TFlexDate ordered[] = {
        ClearedFlexDate(),
        MakeFlexDate(0, 5, 1),
        MakeFlexDate(1950, 0, 0, fmBefore),
        MakeFlexDate(1950, 0, 0, fmAbout),
        MakeFlexDate(1950, 0, 0, fmCalculated),
        MakeFlexDate(1950, 0, 0, fmEstimated),
        MakeFlexDate(1950),
        MakeFlexDate(1950, 0, 0, fmAfter),
        MakeFlexDate(1950, 1),
        MakeFlexDate(1950, 1, 1),
    };
    for (size_t i = 1; i < std::size(ordered); ++i)
        EXPECT_LT(CompareFlexDates(ordered[i - 1], ordered[i]), 0) << i;
}

TEST(FlexDateNormalize, MonthLengthsAndCaps)
{
    struct Case {
        int year, month, day;
        int expectYear, expectMonth, expectDay;
    };
    // 1700 and 1752 keep 29 February, while 1753 and 1900 lose it. Year 0 keeps it, year 4 loses
    // it, -8 keeps it and -7 loses it. An invalid day or month is zeroed alone, and a year above
    // 3000 is capped.
    const Case cases[] = {
        {1996, 2, 29, 1996, 2, 29}, {1700, 2, 29, 1700, 2, 29}, {2000, 2, 29, 2000, 2, 29},
        {0, 2, 29, 0, 2, 29},       {1900, 2, 29, 1900, 2, 0},  {1753, 2, 29, 1753, 2, 0},
        {4, 2, 29, 4, 2, 0},        {1752, 2, 29, 1752, 2, 29}, {1950, 4, 31, 1950, 4, 0},
        {1950, 13, 31, 1950, 0, 31}, {5000, 1, 1, 3000, 1, 1},  {-8, 2, 29, -8, 2, 29},
        {-7, 2, 29, -7, 2, 0},
    };
    for (const Case &c : cases) {
        TFlexDate d = MakeFlexDate(c.year, c.month, c.day);
        NormalizeFlexDate(d);
        EXPECT_EQ(d, MakeFlexDate(c.expectYear, c.expectMonth, c.expectDay))
            << c.year << "-" << c.month << "-" << c.day;
    }
    TFlexDate empty = MakeFlexDate(0, 0, 0, fmAbout);
    NormalizeFlexDate(empty);
    EXPECT_TRUE(IsFlexDateEmpty(empty));
    TFlexDate set = MakeFlexDate(1950, 0, 0, fmEmpty);
    NormalizeFlexDate(set);
    EXPECT_EQ(set.Modifier, fmExact);
}

TEST(FlexDateNormalize, Precision)
{
    // Precision is 0 for the cleared date and for year -5 even with a month and day. It is 1 for a
    // year with or without a stray day, 2 with a month and 3 with a full date.
    EXPECT_EQ(FlexDatePrecision(ClearedFlexDate()), 0);
    EXPECT_EQ(FlexDatePrecision(MakeFlexDate(-5, 1, 1)), 0);
    EXPECT_EQ(FlexDatePrecision(MakeFlexDate(1950)), 1);
    EXPECT_EQ(FlexDatePrecision(MakeFlexDate(1950, 0, 5)), 1);
    EXPECT_EQ(FlexDatePrecision(MakeFlexDate(1950, 5)), 2);
    EXPECT_EQ(FlexDatePrecision(MakeFlexDate(1950, 5, 5)), 3);
}

TEST(FlexDateRanges, Normalize)
{
    struct Case {
        const char *name;
        TFlexDateRange in, out;
    };
    // Normalising swaps an end-first pair and gives two dates without a type the through type.
    // After then before joined by and becomes through, but before then after stays and. A range
    // with one date loses its type.
    const Case cases[] = {
        {"same day collapses", MakeFlexDateRange(MakeFlexDate(1950, 0, 0, fmBefore), MakeFlexDate(1950, 0, 0, fmAfter), rtThrough),
         MakeFlexDateRange(MakeFlexDate(1950, 0, 0, fmBefore))},
        {"end first is swapped", MakeFlexDateRange(MakeFlexDate(1960, 0, 0, fmAbout), MakeFlexDate(1950, 0, 0, fmAfter), rtTo),
         MakeFlexDateRange(MakeFlexDate(1950, 0, 0, fmAfter), MakeFlexDate(1960, 0, 0, fmAbout), rtTo)},
        {"two dates single become through", MakeFlexDateRange(MakeFlexDate(1950), MakeFlexDate(1960)),
         MakeFlexDateRange(MakeFlexDate(1950), MakeFlexDate(1960), rtThrough)},
        {"after and before becomes through", MakeFlexDateRange(MakeFlexDate(1950, 0, 0, fmAfter), MakeFlexDate(1960, 0, 0, fmBefore), rtAnd),
         MakeFlexDateRange(MakeFlexDate(1950, 0, 0, fmAfter), MakeFlexDate(1960, 0, 0, fmBefore), rtThrough)},
        {"before and after stays and", MakeFlexDateRange(MakeFlexDate(1950, 0, 0, fmBefore), MakeFlexDate(1960, 0, 0, fmAfter), rtAnd),
         MakeFlexDateRange(MakeFlexDate(1950, 0, 0, fmBefore), MakeFlexDate(1960, 0, 0, fmAfter), rtAnd)},
        {"empty start kept", MakeFlexDateRange(ClearedFlexDate(), MakeFlexDate(1950), rtTo),
         MakeFlexDateRange(ClearedFlexDate(), MakeFlexDate(1950), rtTo)},
        {"single with type loses it", MakeFlexDateRange(MakeFlexDate(1950), ClearedFlexDate(), rtOr),
         MakeFlexDateRange(MakeFlexDate(1950))},
        {"negative years order", MakeFlexDateRange(MakeFlexDate(-10), MakeFlexDate(-500)),
         MakeFlexDateRange(MakeFlexDate(-500), MakeFlexDate(-10), rtThrough)},
    };
    for (const Case &c : cases) {
        TFlexDateRange r = c.in;
        NormalizeFlexDateRange(r);
        EXPECT_EQ(r, c.out) << c.name;
        // Storing and reading back gives the normalised range.
        TFlexDateKey s, e;
        uint8_t t;
        // Writing the raw range to keys and reading it back must give the normalised form.
        FlexDateRangeToKeys(c.in, s, e, t);
        EXPECT_EQ(KeysToFlexDateRange(s, e, t), c.out) << c.name;
    }
    // A type byte past the known types reads as single; 7 is the last, until.
    EXPECT_EQ(ByteToRangeType(200), rtSingle);
    EXPECT_EQ(ByteToRangeType(7), rtUntil);
}

TEST(FlexDateRanges, ContinuousFormAndCompare)
{
    TFlexDateRange single = MakeFlexDateRange(MakeFlexDate(1950, 0, 0, fmBefore));
    TFlexDateRange copy = single;
    MakeFlexDateRangeContinuous(copy);
    EXPECT_EQ(copy, single);

    TFlexDateRange orRange = MakeFlexDateRange(MakeFlexDate(1950, 0, 0, fmBefore), MakeFlexDate(1960, 0, 0, fmAfter), rtOr);
    MakeFlexDateRangeContinuous(orRange);
    EXPECT_EQ(orRange, MakeFlexDateRange(MakeFlexDate(1950), MakeFlexDate(1960), rtThrough));

    TFlexDateRange bad = MakeFlexDateRange(MakeFlexDate(1950), MakeFlexDate(1960), static_cast<TFlexRangeType>(42));
    MakeFlexDateRangeContinuous(bad);
    EXPECT_EQ(bad.RangeType, rtThrough);

    TFlexDateRange a = MakeFlexDateRange(MakeFlexDate(1950), MakeFlexDate(1960), rtTo);
    TFlexDateRange b = MakeFlexDateRange(MakeFlexDate(1950), MakeFlexDate(1960), rtThrough);
    // Ranges with equal dates order by type, to after through. A single range sorts before a range
    // from the same start.
    EXPECT_EQ(CompareFlexDateRanges(a, b), 1);
    EXPECT_EQ(CompareFlexDateRanges(b, a), -1);
    EXPECT_LT(CompareFlexDateRanges(MakeFlexDateRange(MakeFlexDate(1950)), MakeFlexDateRange(MakeFlexDate(1950), MakeFlexDate(1951), rtThrough)), 0);
}

} // namespace
