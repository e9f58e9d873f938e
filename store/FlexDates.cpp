/*
 * Stores, reads and orders flexible dates and date ranges through single integer keys. A date's
 * key packs year, month, day and a qualifier code into decimal digits, so comparing keys sorts
 * dates chronologically with qualifiers ordered within a day. Normalising clamps and clears
 * impossible parts, and a range is normalised before it becomes keys and again when keys are read
 * back. Ranges are ordered by start key, then end key, then type.
 */
#include "store/FlexDates.h"

#include <algorithm>
#include <utility>

namespace {

// Floor division and a matching non-negative remainder, so negative keys decode to negative years.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    // C++ division truncates toward zero: for -7 / 2 it gives -3, and since the signs differ and a
    // remainder exists, q becomes -4.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// With floorDiv this keeps the result's sign equal to b's: floorMod(-7, 2) is 1.
int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

bool sameDay(const TFlexDate &a, const TFlexDate &b)
{
    return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day;
}

} // namespace

uint8_t FlexDaysInMonth(int month, int year)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2: {
        bool leap;
        // Up to 1752 every fourth year leaps, so 1700 has 29 February here while 1900 does not.
        if (year <= 1752)
            leap = (year % 4 == 0) && year != 4; // Julian rule; the year 4 was not kept as a leap year
        else
            leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    // Month 0 (not given) lands here, so a day up to 31 survives normalising when the month is
    // unknown.
    default:
        return 31;
    }
}

void ClearFlexDate(TFlexDate &date) { date = TFlexDate{}; }

TFlexDate ClearedFlexDate() { return TFlexDate{}; }

bool IsFlexDateEmpty(const TFlexDate &date) { return date.Modifier == fmEmpty; }

void NormalizeFlexDate(TFlexDate &date)
{
    // The month is corrected before the day is checked, so the day is measured against the month
    // that stays; 2023-02-30 becomes February 2023 with no day.
    if (date.Year > 3000)
        date.Year = 3000;
    if (date.Month > 12)
        date.Month = 0;
    if (date.Day > FlexDaysInMonth(date.Month, date.Year))
        date.Day = 0;
    // A date with any part given but no usable qualifier becomes exact; one with no parts becomes
    // empty whatever its qualifier.
    if (date.Year == 0 && date.Month == 0 && date.Day == 0)
        date.Modifier = fmEmpty;
    else if (date.Modifier == fmEmpty || date.Modifier > fmEmpty)
        date.Modifier = fmExact;
}

uint8_t FlexDatePrecision(const TFlexDate &date)
{
    // A year of zero or below gives precision 0 even when month and day are set.
    if (IsFlexDateEmpty(date) || date.Year <= 0)
        return 0;
    if (date.Month == 0)
        return 1;
    if (date.Day == 0)
        return 2;
    return 3;
}

uint8_t ModifierToKeyCode(TFlexModifier modifier)
{
    return modifier <= fmEmpty ? ModifierKeyCodes[modifier] : ModifierKeyCodes[fmExact];
}

TFlexModifier ModifierFromKeyCode(uint8_t code)
{
    for (uint8_t m = fmExact; m <= fmEmpty; ++m)
        if (ModifierKeyCodes[m] == code)
            return static_cast<TFlexModifier>(m);
    return fmExact; // 6, 7 and 8 are not used by any modifier
}

TFlexDateKey FlexDateToKey(const TFlexDate &date)
{
    if (IsFlexDateEmpty(date))
        return EmptyDateKey;
    // For 17 May 1990, exact (code 5): 199000000 + 5000 + 170 + 5 = 199005175. With month at most
    // 12 and day at most 31 the fields never overlap, and a missing month or day (0) sorts before
    // any given one.
    return TFlexDateKey(date.Year) * 100000 + TFlexDateKey(date.Month) * 1000 + TFlexDateKey(date.Day) * 10
           + ModifierToKeyCode(date.Modifier);
}

TFlexDate KeyToFlexDate(TFlexDateKey key)
{
    if (key == EmptyDateKey)
        return ClearedFlexDate();
    // Floor division lets negative years round-trip: -1990-05-17 exact has key -198994825, which
    // gives year -1990 and rest 5175, i.e. month 5, day 17, code 5.
    const int64_t year = floorDiv(key, 100000);
    // A key no 16-bit year can produce is damaged: treat it as no date rather than wrap it.
    if (year < INT16_MIN || year > INT16_MAX)
        return ClearedFlexDate();
    const int64_t rest = floorMod(key, 100000);
    TFlexDate date;
    date.Year = static_cast<int16_t>(year);
    date.Month = static_cast<uint8_t>(rest / 1000);
    date.Day = static_cast<uint8_t>((rest % 1000) / 10);
    date.Modifier = ModifierFromKeyCode(static_cast<uint8_t>(rest % 10));
    return date;
}

// The empty key 0 lies between the years before Christ and the rest, so an empty date sorts after
// every negative year.
int64_t CompareFlexDates(const TFlexDate &a, const TFlexDate &b) { return FlexDateToKey(a) - FlexDateToKey(b); }

// Bytes above 7 read as a single date.
TFlexRangeType ByteToRangeType(uint8_t value) { return value <= 7 ? static_cast<TFlexRangeType>(value) : rtSingle; }

uint8_t RangeTypeToByte(TFlexRangeType rangeType) { return static_cast<uint8_t>(rangeType); }

bool IsContinuousRangeType(TFlexRangeType rangeType)
{
    switch (rangeType) {
    case rtBetween:
    case rtFromTo:
    case rtThrough:
    case rtTo:
    case rtUntil:
        return true;
    default:
        return false;
    }
}

void ClearFlexDateRange(TFlexDateRange &range) { range = TFlexDateRange{}; }

TFlexDateRange ClearedFlexDateRange() { return TFlexDateRange{}; }

bool IsFlexDateRangeEmpty(const TFlexDateRange &range)
{
    return IsFlexDateEmpty(range.StartDate) && IsFlexDateEmpty(range.EndDate);
}

void NormalizeFlexDateRange(TFlexDateRange &range)
{
    NormalizeFlexDate(range.StartDate);
    NormalizeFlexDate(range.EndDate);
    // Only year, month and day are compared, so an end on the same day as the start is cleared
    // whatever its qualifier.
    if (sameDay(range.StartDate, range.EndDate))
        ClearFlexDate(range.EndDate);
    if (FlexDateToKey(range.EndDate) == EmptyDateKey) {
        range.RangeType = rtSingle;
    } else {
        // An empty start stays the open start of the range: before Christ, a set end has a key below
        // the empty date's.
        if (!IsFlexDateEmpty(range.StartDate) && FlexDateToKey(range.StartDate) > FlexDateToKey(range.EndDate))
            std::swap(range.StartDate, range.EndDate);
        if (range.RangeType == rtSingle)
            range.RangeType = rtThrough;
    }
    // "after X and before Y" reads as the span between them, so it becomes through.
    if (range.RangeType == rtAnd && range.StartDate.Modifier == fmAfter && range.EndDate.Modifier == fmBefore)
        range.RangeType = rtThrough;
}

void MakeRangeContinuous(TFlexRangeType &rangeType, TFlexModifier &startModifier, TFlexModifier &endModifier)
{
    if (rangeType == rtSingle)
        return;
    if (!IsContinuousRangeType(rangeType))
        rangeType = rtThrough;
    // Only this pairing loses its qualifiers; after X through before Y keeps them.
    if (startModifier == fmBefore && endModifier == fmAfter) {
        startModifier = fmExact;
        endModifier = fmExact;
    }
}

void MakeFlexDateRangeContinuous(TFlexDateRange &range)
{
    MakeRangeContinuous(range.RangeType, range.StartDate.Modifier, range.EndDate.Modifier);
}

void FlexDateRangeToKeys(const TFlexDateRange &range, TFlexDateKey &startKey, TFlexDateKey &endKey,
                         uint8_t &rangeType)
{
    // The caller's range stays unchanged; the keys are always those of the normalised form, so
    // ranges that normalise alike get the same keys.
    TFlexDateRange copy = range;
    NormalizeFlexDateRange(copy);
    startKey = FlexDateToKey(copy.StartDate);
    endKey = FlexDateToKey(copy.EndDate);
    rangeType = RangeTypeToByte(copy.RangeType);
}

TFlexDateRange KeysToFlexDateRange(TFlexDateKey startKey, TFlexDateKey endKey, uint8_t rangeType)
{
    TFlexDateRange range;
    range.StartDate = KeyToFlexDate(startKey);
    range.EndDate = KeyToFlexDate(endKey);
    range.RangeType = ByteToRangeType(rangeType);
    // Normalising again puts the range read back into normal form, e.g. a start key above its end
    // key is swapped.
    NormalizeFlexDateRange(range);
    return range;
}

int64_t CompareFlexDateRanges(const TFlexDateRange &a, const TFlexDateRange &b)
{
    // The ranges are compared as given, without normalising them first.
    int64_t result = CompareFlexDates(a.StartDate, b.StartDate);
    if (result == 0)
        result = CompareFlexDates(a.EndDate, b.EndDate);
    if (result == 0)
        result = int64_t(RangeTypeToByte(a.RangeType)) - int64_t(RangeTypeToByte(b.RangeType));
    return result;
}

TFlexDate MakeFlexDate(int year, int month, int day, TFlexModifier modifier)
{
    TFlexDate date;
    // Clamping stops an out-of-range int from wrapping: 70000 becomes 32767. Month and day are
    // only kept within a byte; NormalizeFlexDate clears impossible ones.
    date.Year = static_cast<int16_t>(std::clamp(year, int(INT16_MIN), int(INT16_MAX)));
    date.Month = static_cast<uint8_t>(std::clamp(month, 0, 255));
    date.Day = static_cast<uint8_t>(std::clamp(day, 0, 255));
    date.Modifier = modifier;
    return date;
}

TFlexDateRange MakeFlexDateRange(const TFlexDate &start, const TFlexDate &end, TFlexRangeType rangeType)
{
    // The parts are taken as they are; nothing is normalised here.
    return TFlexDateRange{start, end, rangeType};
}
