#include "store/FlexDatesSegments.h"

#include <algorithm>
#include <cmath>

namespace {

struct Day {
    int year, month, day;
};

uint32_t toYmd(const Day &d)
{
    // A year below 1 has no place in the yyyymmdd order (it would wrap to a huge unsigned number); such
    // dates are treated as having no year, like every other date of precision 0.
    const int64_t year = std::max(d.year, 0);
    return static_cast<uint32_t>(year * 10000 + int64_t(d.month) * 100 + d.day);
}

void previousMonth(int &month, int &year)
{
    if (--month < 1) {
        month = 12;
        --year;
    }
}

void nextMonth(int &month, int &year)
{
    if (++month > 12) {
        month = 1;
        ++year;
    }
}

} // namespace

void JulianDayToFlexDate(int64_t julianDay, TFlexDate &date)
{
    if (julianDay < MinFlexJulianDay || julianDay > MaxFlexJulianDay) {
        ClearFlexDate(date);
        return;
    }
    const double j = double(julianDay);
    double a = j;
    if (julianDay > 2299160) {
        const double alpha = std::trunc((j - 1867216.25) / 36524.25);
        a = j + 1 + alpha - std::trunc(alpha / 4);
    }
    const double b = a + 1524;
    const double c = std::trunc((b - 122.1) / 365.25);
    const double d = std::trunc(365.25 * c);
    const double e = std::trunc((b - d) / 30.6001);
    const int day = int(b - d - std::trunc(30.6001 * e));
    const int month = e <= 13 ? int(e) - 1 : int(e) - 13;
    const int year = month > 2 ? int(c) - 4716 : int(c) - 4715;
    date.Year = static_cast<int16_t>(year);
    date.Month = static_cast<uint8_t>(month);
    date.Day = static_cast<uint8_t>(day);
}

TFlexDateSegment FlexDateToSegment(const TFlexDate &date)
{
    const int precision = FlexDatePrecision(date);
    Day from{date.Year, date.Month, date.Day};
    Day to = from;
    if (precision > 0 && date.Modifier == fmBefore) {
        from = {1, 1, 1};
        // The day before the date at its precision.
        switch (precision) {
        case 1:
            to = {date.Year - 1, 12, 31};
            break;
        case 2:
            to = {date.Year, date.Month, 0};
            previousMonth(to.month, to.year);
            to.day = FlexDaysInMonth(to.month, to.year);
            break;
        default:
            if (--to.day < 1) {
                previousMonth(to.month, to.year);
                to.day = FlexDaysInMonth(to.month, to.year);
            }
            break;
        }
        // Before the year 1 (or its first month or day) lies no day of the years after Christ. Every
        // year before Christ shares the place of the year 0, so the days before the year 1 are those
        // below its first day; filling the missing end year below would make it 3000 instead.
        if (to.year < 1)
            return TFlexDateSegment{0, toYmd({0, 12, 31})};
    } else if (precision > 0 && date.Modifier == fmAfter) {
        to = {3000, 12, 31};
        // The day after the date at its precision.
        switch (precision) {
        case 1:
            from = {date.Year + 1, 1, 1};
            break;
        case 2:
            from = {date.Year, date.Month, 1};
            nextMonth(from.month, from.year);
            break;
        default:
            if (++from.day > FlexDaysInMonth(from.month, from.year)) {
                from.day = 1;
                nextMonth(from.month, from.year);
            }
            break;
        }
    }
    if (precision > 0) {
        if (from.year == 0)
            from.year = 1;
        if (from.month == 0)
            from.month = 1;
        if (from.day == 0)
            from.day = 1;
        if (to.year == 0)
            to.year = 3000;
        if (to.month == 0)
            to.month = 12;
        if (to.day == 0)
            to.day = FlexDaysInMonth(to.month, to.year);
    }
    return TFlexDateSegment{toYmd(from), toYmd(to)};
}

void FlexDateRangeToSegments(const TFlexDateRange &range, TFlexDateSegments &segments)
{
    segments.clear();
    const bool hasStart = !IsFlexDateEmpty(range.StartDate);
    const bool hasEnd = !IsFlexDateEmpty(range.EndDate);
    if (!hasStart && !hasEnd) {
        segments.push_back({0, 0});
        return;
    }
    if (!hasEnd) {
        segments.push_back(FlexDateToSegment(range.StartDate));
        return;
    }
    const TFlexDateSegment s2 = FlexDateToSegment(range.EndDate);
    if (!hasStart) {
        // A range with only an end (to 1950) has an open start: for the continuous types it covers every
        // day up to the end's last day; for the types that name separate dates (and, or) only the end
        // names a date, so it is the end's own days.
        if (IsContinuousRangeType(range.RangeType))
            segments.push_back({0, s2.ToDay});
        else
            segments.push_back(s2);
        return;
    }
    const TFlexDateSegment s1 = FlexDateToSegment(range.StartDate);
    if (IsContinuousRangeType(range.RangeType)) {
        segments.push_back({s1.FromDay, s2.ToDay});
    } else if (s1.FromDay <= s2.FromDay && s1.ToDay >= s2.ToDay) {
        segments.push_back(s1);
    } else if (s2.FromDay <= s1.FromDay && s2.ToDay >= s1.ToDay) {
        segments.push_back(s2);
    } else if (s1.FromDay <= s2.FromDay && s2.FromDay <= s1.ToDay && s1.ToDay <= s2.ToDay) {
        segments.push_back({s1.FromDay, s2.ToDay});
    } else if (s2.FromDay <= s1.FromDay && s1.FromDay <= s2.ToDay && s2.ToDay <= s1.ToDay) {
        segments.push_back({s2.FromDay, s1.ToDay});
    } else {
        segments.push_back(s1);
        segments.push_back(s2);
    }
}

TFlexDateSegments FlexDateRangeToSegments(const TFlexDateRange &range)
{
    TFlexDateSegments segments;
    FlexDateRangeToSegments(range, segments);
    return segments;
}

bool FlexDateRangesOverlap(const TFlexDateRange &a, const TFlexDateRange &b)
{
    const bool aEmpty = IsFlexDateRangeEmpty(a);
    const bool bEmpty = IsFlexDateRangeEmpty(b);
    if (aEmpty || bEmpty)
        return aEmpty && bEmpty;
    TFlexDateSegments sa, sb;
    FlexDateRangeToSegments(a, sa);
    FlexDateRangeToSegments(b, sb);
    for (const TFlexDateSegment &x : sa)
        for (const TFlexDateSegment &y : sb)
            if (x.FromDay <= y.ToDay && x.ToDay >= y.FromDay)
                return true;
    return false;
}
