#pragma once
// Readable GoogleTest output for flexible dates.
#include "store/FlexDates.h"

#include <ostream>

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
