/*
 * GoogleTest calls these PrintTo overloads to show flexible dates, ages, their ranges and date
 * segments when a check fails. Each range prints its two ends through the single-value overload,
 * with its range type between them.
 */
#pragma once
// Readable GoogleTest output for flexible dates.
#include "store/FlexDates.h"

#include <ostream>

// Each small field goes through int, so a value stored as a char or an enum prints as a number
// rather than a character.
inline void PrintTo(const TFlexDate &d, std::ostream *os)
{
    *os << "{Y" << d.Year << " M" << int(d.Month) << " D" << int(d.Day) << " mod" << int(d.Modifier) << "}";
}

inline void PrintTo(const TFlexDateRange &r, std::ostream *os)
{
    *os << "[";
    PrintTo(r.StartDate, os);
    *os << " type" << int(r.RangeType) << " ";
    PrintTo(r.EndDate, os);
    *os << "]";
}

#include "store/FlexDatesAges.h"

inline void PrintTo(const TFlexAge &a, std::ostream *os)
{
    *os << "{M" << a.Months << " D" << a.Days << " mod" << int(a.Modifier) << "}";
}

inline void PrintTo(const TFlexAgeRange &r, std::ostream *os)
{
    *os << "[";
    PrintTo(r.StartAge, os);
    *os << " type" << int(r.RangeType) << " ";
    PrintTo(r.EndAge, os);
    *os << "]";
}

#include "store/FlexDatesSegments.h"

inline void PrintTo(const TFlexDateSegment &s, std::ostream *os) { *os << "{" << s.FromDay << ".." << s.ToDay << "}"; }
