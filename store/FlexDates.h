#pragma once
// Flexible dates: a year, month and day of which any part may be missing, with a qualifier, and ranges
// of two such dates. Every date the program stores, sorts, filters or imports is one of these.
// All operations are plain functions over values.

#include <cstdint>

enum TFlexModifier : uint8_t {
    fmExact = 0,
    fmAbout = 1,
    fmAfter = 2,
    fmBefore = 3,
    fmCalculated = 4,
    fmEstimated = 5,
    fmEmpty = 6,
};

// Last digit of a date key for each modifier, chosen so the qualifiers of one day sort
// before, about, calculated, estimated, exact, after.
inline constexpr uint8_t ModifierKeyCodes[7] = {5, 2, 9, 1, 3, 4, 0};

struct TFlexDate {
    int16_t Year = 0;  // 0 = not given; at most 3000 after normalising; may be negative (genealogy files)
    uint8_t Month = 0; // 1..12, 0 = not given
    uint8_t Day = 0;   // 1..31, 0 = not given
    TFlexModifier Modifier = fmEmpty;

    bool operator==(const TFlexDate &) const = default;
};

enum TFlexRangeType : uint8_t {
    rtSingle = 0,
    rtAnd = 1,
    rtBetween = 2,
    rtFromTo = 3,
    rtOr = 4,
    rtThrough = 5,
    rtTo = 6,
    rtUntil = 7,
};

struct TFlexDateRange {
    TFlexDate StartDate;
    TFlexDate EndDate;
    TFlexRangeType RangeType = rtSingle;

    bool operator==(const TFlexDateRange &) const = default;
};

// Keys are stored in 64-bit columns and computed in 64-bit so that no year a 16-bit field can hold
// overflows; for years -21474..3000 the values are the same as a 32-bit key would give.
using TFlexDateKey = int64_t;
inline constexpr TFlexDateKey EmptyDateKey = 0;

uint8_t FlexDaysInMonth(int month, int year);

void ClearFlexDate(TFlexDate &date);
TFlexDate ClearedFlexDate();
bool IsFlexDateEmpty(const TFlexDate &date);
void NormalizeFlexDate(TFlexDate &date);
uint8_t FlexDatePrecision(const TFlexDate &date);

uint8_t ModifierToKeyCode(TFlexModifier modifier);
TFlexModifier ModifierFromKeyCode(uint8_t code);

TFlexDateKey FlexDateToKey(const TFlexDate &date);
TFlexDate KeyToFlexDate(TFlexDateKey key);
// Negative, zero or positive as the key of a is below, equal to or above the key of b.
int64_t CompareFlexDates(const TFlexDate &a, const TFlexDate &b);

TFlexRangeType ByteToRangeType(uint8_t value);
uint8_t RangeTypeToByte(TFlexRangeType rangeType);
bool IsContinuousRangeType(TFlexRangeType rangeType);

void ClearFlexDateRange(TFlexDateRange &range);
TFlexDateRange ClearedFlexDateRange();
bool IsFlexDateRangeEmpty(const TFlexDateRange &range);
void NormalizeFlexDateRange(TFlexDateRange &range);
void MakeFlexDateRangeContinuous(TFlexDateRange &range);
// The continuous form of a date or an age range, given its type and the qualifiers of its two ends:
// a single value stays; and, or (and any unknown type) become through; from before X to after Y the
// qualifiers are dropped.
void MakeRangeContinuous(TFlexRangeType &rangeType, TFlexModifier &startModifier, TFlexModifier &endModifier);

void FlexDateRangeToKeys(const TFlexDateRange &range, TFlexDateKey &startKey, TFlexDateKey &endKey,
                         uint8_t &rangeType);
TFlexDateRange KeysToFlexDateRange(TFlexDateKey startKey, TFlexDateKey endKey, uint8_t rangeType);
int64_t CompareFlexDateRanges(const TFlexDateRange &a, const TFlexDateRange &b);

// Builders used throughout code and tests.
TFlexDate MakeFlexDate(int year, int month = 0, int day = 0, TFlexModifier modifier = fmExact);
TFlexDateRange MakeFlexDateRange(const TFlexDate &start, const TFlexDate &end = TFlexDate{},
                                 TFlexRangeType rangeType = rtSingle);
