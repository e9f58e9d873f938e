/*
 * Tests the conversion from Julian day numbers to calendar dates, the turning of dates and date
 * ranges into segments of yyyymmdd day numbers, and overlap between two ranges. Day numbers run
 * from 1 January of the year 1 to 31 December 3000. The Julian calendar applies up to 4 October
 * 1582 and the Gregorian from 15 October 1582. A range gives one segment when continuous or when
 * its two dates' segments overlap or contain one another, otherwise two.
 */
#include "store/FlexDatesSegments.h"
#include "common/FlexPrinters.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

TFlexDate D(int y, int m = 0, int d = 0, TFlexModifier mod = fmExact) { return MakeFlexDate(y, m, d, mod); }
TFlexDateRange R(const TFlexDate &s, const TFlexDate &e = {}, TFlexRangeType t = rtSingle) { return {s, e, t}; }
TFlexDateSegment S(uint32_t from, uint32_t to) { return {from, to}; }

// The date is preset with the about modifier, so checks show the conversion sets year, month and
// day but keeps the caller's modifier.
TFlexDate fromJulian(int64_t j)
{
    TFlexDate date = MakeFlexDate(0, 0, 0, fmAbout);
    JulianDayToFlexDate(j, date);
    return date;
}

TEST(FlexJulianDays, KnownDaysAndCalendarSwitch)
{
    // 2299160 and 2299161 are consecutive days across the calendar switch: 4 October 1582 Julian
    // is followed by 15 October 1582 Gregorian.
    EXPECT_EQ(fromJulian(2299160), D(1582, 10, 4, fmAbout)); // the modifier is the caller's
    EXPECT_EQ(fromJulian(2299161), D(1582, 10, 15, fmAbout));
    EXPECT_EQ(fromJulian(2451604), D(2000, 2, 29, fmAbout));
    EXPECT_EQ(fromJulian(2415021), D(1900, 1, 1, fmAbout));
    EXPECT_EQ(fromJulian(2451545), D(2000, 1, 1, fmAbout));
    EXPECT_EQ(fromJulian(MinFlexJulianDay), D(1, 1, 1, fmAbout));
    EXPECT_EQ(fromJulian(MaxFlexJulianDay), D(3000, 12, 31, fmAbout));
    // The upper bound agrees with QDate's own Julian day for 31 December 3000.
    EXPECT_EQ(MaxFlexJulianDay, QDate(3000, 12, 31).toJulianDay());
}

TEST(FlexJulianDays, OutOfRangeNumbersGiveNoDate)
{
    // Numbers just outside the allowed days, and the extremes of 32 and 64 bits, must each leave a
    // cleared date whatever it held before.
    for (int64_t j : {int64_t(0), int64_t(-1), MinFlexJulianDay - 1, MaxFlexJulianDay + 1, int64_t(INT32_MAX),
                      int64_t(INT32_MIN), INT64_MAX, INT64_MIN}) {
        TFlexDate date = D(1950, 5, 5, fmAbout);
        JulianDayToFlexDate(j, date);
        EXPECT_TRUE(IsFlexDateEmpty(date)) << j;
        EXPECT_EQ(date, ClearedFlexDate()) << j;
    }
}

TEST(FlexJulianDays, EveryDayMatchesTheCalendars)
{
    // Julian calendar (a leap day every fourth year) from 1 January of the year 1 up to 4 October 1582.
    int y = 1, m = 1, d = 1;
    // Walks every Julian day with a hand-kept counter and stops at the first mismatch, so a fault
    // reports once.
    for (int64_t j = MinFlexJulianDay; j <= 2299160; ++j) {
        const TFlexDate got = fromJulian(j);
        if (got.Year != y || got.Month != m || got.Day != d) {
            ADD_FAILURE() << j << ": expected " << y << "-" << m << "-" << d;
            break;
        }
        // 1950 is no leap year, so FlexDaysInMonth gives the plain lengths; February alone takes a
        // leap day every fourth year.
        const int length = m == 2 ? (y % 4 == 0 ? 29 : 28) : FlexDaysInMonth(m, 1950);
        if (++d > length) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    }
    // Gregorian calendar from 15 October 1582, as QDate counts it.
    for (int64_t j = 2299161; j <= MaxFlexJulianDay; ++j) {
        // From the switch on, QDate's Gregorian reckoning is the reference for every day.
        const QDate expected = QDate::fromJulianDay(j);
        const TFlexDate got = fromJulian(j);
        if (got.Year != expected.year() || got.Month != expected.month() || got.Day != expected.day()) {
            ADD_FAILURE() << j << ": expected " << expected.toString(Qt::ISODate).toStdString();
            break;
        }
    }
}

TEST(FlexSegments, OneDate)
{
    struct Case {
        TFlexDate date;
        TFlexDateSegment segment;
    };
    // A date without a year gives mmdd only. A day with no month spans that day across the year,
    // 20 January to 20 December. Before ends the day before the date's first day, so before March
    // 1950 ends on 28 February and before March 1952 on 29 February. After starts the day after
    // its last day and runs to 31 December 3000. Before the year 1 runs from 0 to 1231.
    const Case cases[] = {
        {D(1950), S(19500101, 19501231)},
        {D(1950, 5), S(19500501, 19500531)},
        {D(1950, 5, 7, fmAbout), S(19500507, 19500507)},
        {D(1950, 0, 20), S(19500120, 19501220)},
        {D(1950, 0, 0, fmBefore), S(10101, 19491231)},
        {D(1950, 5, 0, fmBefore), S(10101, 19500430)},
        {D(1950, 1, 0, fmBefore), S(10101, 19491231)},
        {D(1950, 1, 1, fmBefore), S(10101, 19491231)},
        {D(1950, 3, 1, fmBefore), S(10101, 19500228)},
        {D(1952, 3, 1, fmBefore), S(10101, 19520229)},
        {D(1950, 0, 0, fmAfter), S(19510101, 30001231)},
        {D(1950, 12, 31, fmAfter), S(19510101, 30001231)},
        {D(1900, 2, 0, fmAfter), S(19000301, 30001231)},
        {D(1950, 12, 0, fmAfter), S(19510101, 30001231)},
        {D(1700, 2, 28, fmAfter), S(17000229, 30001231)}, // Julian leap year
        {D(1950, 2, 0), S(19500201, 19500228)},
        {ClearedFlexDate(), S(0, 0)},
        {D(0, 12, 25), S(1225, 1225)},
        {D(0, 12, 25, fmBefore), S(1225, 1225)},
        {D(-5, 3, 2), S(302, 302)}, // no year below 1 in the day order
        // Before the year 1 ends where the year 1 begins, whatever the precision.
        {D(1, 0, 0, fmBefore), S(0, 1231)},
        {D(1, 1, 0, fmBefore), S(0, 1231)},
        {D(1, 1, 1, fmBefore), S(0, 1231)},
        {D(1, 2, 0, fmBefore), S(10101, 10131)},
    };
    for (const Case &c : cases) {
        std::ostringstream label;
        PrintTo(c.date, &label);
        EXPECT_EQ(FlexDateToSegment(c.date), c.segment) << label.str();
    }
}

TEST(FlexSegments, RangesAndMergeRules)
{
    struct Case {
        const char *name;
        TFlexDateRange range;
        TFlexDateSegments segments;
    };
    // The names give the merge rule. In a and b one date's segment contains the other's. In c and
    // d the segments overlap and become their union. Touching segments of an and range stay apart.
    // Each continuous type gives one segment from start to end.
    const Case cases[] = {
        {"empty range", ClearedFlexDateRange(), {S(0, 0)}},
        {"single", R(D(1950)), {S(19500101, 19501231)}},
        {"continuous to", R(D(1950), D(1955), rtTo), {S(19500101, 19551231)}},
        {"continuous between", R(D(1950, 5), D(1955, 0, 0, fmBefore), rtBetween), {S(19500501, 19541231)}},
        {"or, apart", R(D(1950), D(1955), rtOr), {S(19500101, 19501231), S(19550101, 19551231)}},
        {"and, touching, stays two", R(D(1950), D(1951), rtAnd), {S(19500101, 19501231), S(19510101, 19511231)}},
        {"a: start contains end", R(D(1950), D(1950, 5), rtOr), {S(19500101, 19501231)}},
        {"b: end contains start", R(D(1950, 5), D(1950, 0, 0, fmAbout), rtOr), {S(19500101, 19501231)}},
        {"c: end begins inside start", R(D(1950), D(1950, 6, 0, fmAfter), rtOr), {S(19500101, 30001231)}},
        {"c: unordered ends", R(D(1950, 0, 0, fmBefore), D(1940, 0, 0, fmAfter), rtAnd), {S(10101, 30001231)}},
        {"d: start begins inside end", R(D(1950, 0, 0, fmAfter), D(1960, 0, 0, fmBefore), rtOr),
         {S(10101, 30001231)}},
        {"d: end ends inside start", R(D(1950), D(1950, 7, 0, fmBefore), rtAnd), {S(10101, 19501231)}},
        {"type above 7 merges like or", R(D(1950), D(1955), static_cast<TFlexRangeType>(42)),
         {S(19500101, 19501231), S(19550101, 19551231)}},
        // An end without a start: the open start covers everything up to the end for continuous types ...
        {"open start, to", R(ClearedFlexDate(), D(1950), rtTo), {S(0, 19501231)}},
        {"open start, until before", R(ClearedFlexDate(), D(1950, 0, 0, fmBefore), rtUntil), {S(0, 19491231)}},
        // ... and only the end's own days where the end names a separate date.
        {"open start, or", R(ClearedFlexDate(), D(1950), rtOr), {S(19500101, 19501231)}},
        {"open start, and", R(ClearedFlexDate(), D(1950, 5), rtAnd), {S(19500501, 19500531)}},
    };
    for (const Case &c : cases) {
        // Three stale segments go in first, so the check proves the conversion replaces its output
        // rather than appending.
        TFlexDateSegments segments = {S(1, 2), S(3, 4), S(5, 6)}; // leftovers must not survive
        FlexDateRangeToSegments(c.range, segments);
        EXPECT_EQ(segments, c.segments) << c.name;
    }
}

TEST(FlexSegments, Overlap)
{
    struct Case {
        const char *name;
        TFlexDateRange a, b;
        bool overlap;
    };
    const TFlexDateRange topic = R(D(1950));
    // An empty range overlaps only another empty range. A segment that ends the day before a date
    // does not reach it, so a date on 31 December misses before 31 December.
    const Case cases[] = {
        {"after 1949", topic, R(D(1949, 0, 0, fmAfter)), true},
        {"May 1950", topic, R(D(1950, 5)), true},
        {"1940 to 1960", topic, R(D(1940), D(1960), rtTo), true},
        {"before 1950", topic, R(D(1950, 0, 0, fmBefore)), false},
        {"after 1950", topic, R(D(1950, 0, 0, fmAfter)), false},
        {"1940 or 1960", topic, R(D(1940), D(1960), rtOr), false},
        {"second of two segments", R(D(1960)), R(D(1940), D(1960), rtOr), true},
        {"two sets of two", R(D(1930), D(1960), rtAnd), R(D(1940), D(1960, 12), rtOr), true},
        {"undated topic, empty filter", ClearedFlexDateRange(), ClearedFlexDateRange(), true},
        {"undated topic, filter", ClearedFlexDateRange(), R(D(1950)), false},
        {"dated topic, empty filter", topic, ClearedFlexDateRange(), false},
        {"last day touches", R(D(1950, 12, 31)), R(D(1950, 12, 31, fmBefore)), false},
        {"day before", R(D(1950, 12, 30)), R(D(1950, 12, 31, fmBefore)), true},
        {"open start to 1950", R(D(1800, 3, 3)), R(ClearedFlexDate(), D(1950), rtTo), true},
        {"before the year 1, topic 1950", topic, R(D(1, 0, 0, fmBefore)), false},
        {"before the year 1, topic in the year 1", R(D(1, 6, 1)), R(D(1, 0, 0, fmBefore)), false},
        {"before the year 1, topic 44 B.C.", R(D(-44, 3, 15)), R(D(1, 0, 0, fmBefore)), true},
    };
    // Each case is checked both ways round, as overlap must not depend on argument order.
    for (const Case &c : cases) {
        EXPECT_EQ(FlexDateRangesOverlap(c.a, c.b), c.overlap) << c.name;
        EXPECT_EQ(FlexDateRangesOverlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

} // namespace
