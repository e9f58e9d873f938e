#pragma once
// Flexible ages: a topic dated by the subject's age (12 years, about 30), the age shown beside each topic
// and a view's age filter. Ages use the qualifiers and range types of the dates and convert to and from
// dates through a birth date.

#include "store/FlexDates.h"
#include "store/FlexDatesText.h"

struct TFlexAge {
    uint16_t Months = 0; // whole months: years * 12 + months
    uint16_t Days = 0;   // days beyond the whole months: weeks * 7 + days
    TFlexModifier Modifier = fmEmpty;

    bool operator==(const TFlexAge &) const = default;
};

struct TFlexAgeRange {
    TFlexAge StartAge;
    TFlexAge EndAge;
    TFlexRangeType RangeType = rtSingle;

    bool operator==(const TFlexAgeRange &) const = default;
};

// Ages larger than these become the empty age when normalised.
inline constexpr int MaxFlexAgeMonths = 2148;
inline constexpr int MaxFlexAgeDays = 65335;

// Age keys order ages: Months * 1000000 + Days * 10 + the modifier's key code. The largest ages pass
// 32 bits, so keys and their differences are 64-bit. They are never stored.
using TFlexAgeKey = int64_t;

inline constexpr std::array<TKeyPair, 26> AgeKeywords{{
    {"AGE", kkIgnore, 0},
    {"Y", kkUnit, 1},   {"YR", kkUnit, 1},  {"YRS", kkUnit, 1}, {"YEA", kkUnit, 1},
    {"M", kkUnit, 2},   {"MN", kkUnit, 2},  {"MNS", kkUnit, 2}, {"MNT", kkUnit, 2},
    {"MOS", kkUnit, 2}, {"MON", kkUnit, 2},
    {"W", kkUnit, 3},   {"WK", kkUnit, 3},  {"WKS", kkUnit, 3}, {"WEE", kkUnit, 3},
    {"D", kkUnit, 4},   {"DY", kkUnit, 4},  {"DYS", kkUnit, 4}, {"DAY", kkUnit, 4},
    {"OLD", kkIgnore, 0},
    {"ABO", kkModifier, fmAbout}, {"ABT", kkModifier, fmAbout}, {"AFT", kkModifier, fmAfter},
    {"BEF", kkModifier, fmBefore}, {"CAL", kkModifier, fmCalculated}, {"EST", kkModifier, fmEstimated},
}};

void ClearFlexAge(TFlexAge &age);
bool IsFlexAgeEmpty(const TFlexAge &age);
void NormalizeFlexAge(TFlexAge &age);
TFlexAgeKey FlexAgeToKey(const TFlexAge &age);

// Reads 30, 30 years, about 30, 30 years 6 months, 2 weeks 3 days, aged 30 years old. A unit word with
// no number before it (years alone, 5 years months) is an Error: it names no amount.
TFlexAge TextToFlexAge(QStringView text, bool &error);
// Splits at the range word like a date range; no part of one end is filled from the other. An end of no
// length (30 years to 0, 2 to about) leaves the single start age, without that end. Like dates, a
// value whose long form would not read back as the same value is an Error.
TFlexAgeRange TextToFlexAgeRange(QStringView text, bool &error);

QString FlexAgeToText(const TFlexAge &age, bool longForm, bool withAgePrefix, bool yearsOnly);
QString FlexAgeRangeToText(const TFlexAgeRange &range, bool longForm, bool withAgePrefix, bool yearsOnly);

void ClearFlexAgeRange(TFlexAgeRange &range);
bool IsFlexAgeRangeEmpty(const TFlexAgeRange &range);
void NormalizeFlexAgeRange(TFlexAgeRange &range);
void MakeFlexAgeRangeContinuous(TFlexAgeRange &range);

void FlexAgeRangeToKeys(const TFlexAgeRange &range, TFlexAgeKey &startKey, TFlexAgeKey &endKey,
                        uint8_t &rangeType);
// Compares the normalised forms: start keys, then end keys, then type bytes.
int64_t CompareFlexAgeRanges(const TFlexAgeRange &a, const TFlexAgeRange &b);

// The age on Date of someone born on BirthDate; the empty age when either has no year or the date lies
// before the birth.
TFlexAge AgeAtDate(const TFlexDate &date, const TFlexDate &birthDate);
// Both ends converted, the range type copied, not normalised.
TFlexAgeRange DateRangeToAgeRange(const TFlexDateRange &range, const TFlexDate &birthDate);
// The date at which someone born on BirthDate reaches Age, at the birth date's precision.
TFlexDate DateAtAge(const TFlexAge &age, const TFlexDate &birthDate);
// Both ends converted, the range type copied, not normalised.
TFlexDateRange AgeRangeToDateRange(const TFlexAgeRange &range, const TFlexDate &birthDate);

TFlexAge MakeFlexAge(int years, int months = 0, int days = 0, TFlexModifier modifier = fmExact);
