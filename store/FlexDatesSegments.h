#pragma once
// Flexible dates as sets of days: 1950 is every day of that year, before 1950 every day up to its eve.
// Date and age filters, the time span of imports and the timeline's year counts all test ranges for a
// common day through these segments. Also the Julian day numbers some genealogy files store dates in.

#include "store/FlexDates.h"

#include <vector>

// One interval of days, both ends included, each written yyyymmdd so plain integer order is day order.
struct TFlexDateSegment {
    uint32_t FromDay = 0;
    uint32_t ToDay = 0;

    bool operator==(const TFlexDateSegment &) const = default;
};

// One or two segments as built by FlexDateRangeToSegments, never none.
using TFlexDateSegments = std::vector<TFlexDateSegment>;

// Day numbers accepted by JulianDayToFlexDate: 1 January of the year 1 (Julian calendar) to
// 31 December 3000 (Gregorian), the years a flexible date can hold.
inline constexpr int64_t MinFlexJulianDay = 1721424;
inline constexpr int64_t MaxFlexJulianDay = 2817152;

// Sets Year, Month and Day from a Julian day number: the Julian calendar up to 2299160 (4 October 1582),
// the Gregorian calendar after it. Modifier is left as the caller set it. A number outside
// MinFlexJulianDay..MaxFlexJulianDay (damaged or foreign data) clears the whole date instead of producing
// a wrapped year.
void JulianDayToFlexDate(int64_t julianDay, TFlexDate &date);

TFlexDateSegment FlexDateToSegment(const TFlexDate &date);
void FlexDateRangeToSegments(const TFlexDateRange &range, TFlexDateSegments &segments);
TFlexDateSegments FlexDateRangeToSegments(const TFlexDateRange &range);
// True when the two ranges share a day; an empty range overlaps only another empty range.
bool FlexDateRangesOverlap(const TFlexDateRange &a, const TFlexDateRange &b);
