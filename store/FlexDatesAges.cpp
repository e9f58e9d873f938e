#include "store/FlexDatesAges.h"

#include <algorithm>
#include <utility>

namespace {

enum AgeUnit : uint8_t { auYears = 1, auMonths = 2, auWeeks = 3, auDays = 4 };

// Stores counts that may exceed the fields; anything beyond the limits becomes the empty age, never a
// wrapped small one.
TFlexAge makeAge(int64_t months, int64_t days, TFlexModifier modifier)
{
    TFlexAge age;
    if (months < 0 || days < 0 || months > MaxFlexAgeMonths || days > MaxFlexAgeDays)
        return age;
    age.Months = static_cast<uint16_t>(months);
    age.Days = static_cast<uint16_t>(days);
    age.Modifier = modifier;
    return age;
}

TFlexModifier bornModifierForAge(TFlexModifier birthModifier)
{
    // Born after a date means the age at a later date is less, and the other way round.
    if (birthModifier == fmAfter)
        return fmBefore;
    if (birthModifier == fmBefore)
        return fmAfter;
    return birthModifier;
}

TFlexAge readAge(std::string_view text, bool &error)
{
    error = false;
    if (text.empty())
        return TFlexAge{};

    TFlexModifier modifier = fmExact;
    int64_t months = 0, days = 0;
    int64_t pending = 0;
    bool hasPending = false;
    bool unitSeen[5] = {};
    bool anyUnit = false;

    for (std::string_view word : FlexText::Words(text)) {
        int64_t number = 0;
        if (FlexText::ParseWholeNumber(word, number)) {
            if (hasPending) {
                error = true;
                break;
            }
            pending = number;
            hasPending = true;
            continue;
        }
        const TKeyPair *row = FindKeyword(AgeKeywords, word);
        if (!row) {
            error = true;
            break;
        }
        if (row->Kind == kkUnit) {
            if (unitSeen[row->Value] || !hasPending) {
                error = true;
                break;
            }
            unitSeen[row->Value] = true;
            anyUnit = true;
            // Numbers saturate far below the range of int64, so these products cannot overflow.
            switch (row->Value) {
            case auYears:
                months += pending * 12;
                break;
            case auMonths:
                months += pending;
                break;
            case auWeeks:
                days += pending * 7;
                break;
            default:
                days += pending;
                break;
            }
            hasPending = false;
            pending = 0;
        } else if (row->Kind == kkModifier) {
            if (modifier != fmExact) {
                error = true;
                break;
            }
            modifier = static_cast<TFlexModifier>(row->Value);
        }
    }
    // A bare number is years; a number left over after a unit (5 years 6) is dropped.
    if (!error && hasPending && pending > 0 && !anyUnit)
        months = pending * 12;
    return makeAge(months, days, modifier);
}

} // namespace

void ClearFlexAge(TFlexAge &age) { age = TFlexAge{}; }

bool IsFlexAgeEmpty(const TFlexAge &age) { return age.Modifier == fmEmpty; }

void NormalizeFlexAge(TFlexAge &age)
{
    if (age.Months > MaxFlexAgeMonths || age.Days > MaxFlexAgeDays)
        ClearFlexAge(age);
}

TFlexAgeKey FlexAgeToKey(const TFlexAge &age)
{
    return TFlexAgeKey(age.Months) * 1000000 + TFlexAgeKey(age.Days) * 10 + ModifierToKeyCode(age.Modifier);
}

TFlexAge TextToFlexAge(QStringView text, bool &error) { return readAge(FlexText::Clean(text), error); }

namespace {

TFlexAgeRange readAgeRange(QStringView text, bool &error)
{
    TFlexAgeRange range;
    if (!FlexText::ReadRange(text, range.StartAge, range.EndAge, range.RangeType, error,
                             [](const std::string &end, bool &endError) { return readAge(end, endError); }))
        return range;
    NormalizeFlexAgeRange(range);
    // An end of no length ("30 years to 0", "2 to about") leaves a single age, and a single age is
    // printed without its end: the end is dropped so the value is the one its text reads as.
    if (range.RangeType == rtSingle)
        ClearFlexAge(range.EndAge);
    return range;
}

} // namespace

TFlexAgeRange TextToFlexAgeRange(QStringView text, bool &error)
{
    // Views store their age filters as text: a value is only accepted when its printed form reads back
    // as the same value.
    return FlexText::ReadRoundTrip(text, error, readAgeRange, [](const TFlexAgeRange &range) {
        return FlexAgeRangeToText(range, true, false, false);
    });
}

QString FlexAgeToText(const TFlexAge &age, bool longForm, bool withAgePrefix, bool yearsOnly)
{
    if (IsFlexAgeEmpty(age))
        return {};
    auto unit = [longForm](int count, const char *longWord, const char *shortWord) {
        QString word = QLatin1StringView(longForm ? longWord : shortWord);
        if (longForm && count != 1)
            word += u's';
        return word;
    };
    const int years = age.Months / 12;
    QString text = QString::number(years);
    if (!yearsOnly) {
        text += unit(years, " year", " y");
        const int months = age.Months % 12;
        if (months > 0)
            text += QLatin1StringView(", ") + QString::number(months) + unit(months, " month", " m");
        if (age.Days > 0)
            text += QLatin1StringView(", ") + QString::number(age.Days) + unit(age.Days, " day", " d");
    }
    if (withAgePrefix)
        text.prepend(QLatin1StringView("Age "));
    // Ages shown as whole years are approximate anyway, so "about" would only repeat that.
    if (age.Modifier <= fmEmpty && !(yearsOnly && age.Modifier == fmAbout)) {
        const std::string_view prefix = longForm ? ModifierNames[age.Modifier] : ModifierAbbrevs[age.Modifier];
        text.prepend(QLatin1StringView(prefix.data(), qsizetype(prefix.size())));
    }
    return text;
}

QString FlexAgeRangeToText(const TFlexAgeRange &range, bool longForm, bool withAgePrefix, bool yearsOnly)
{
    return JoinRangeText(range.RangeType, FlexAgeToText(range.StartAge, longForm, withAgePrefix, yearsOnly),
                         FlexAgeToText(range.EndAge, longForm, false, yearsOnly), longForm);
}

void ClearFlexAgeRange(TFlexAgeRange &range) { range = TFlexAgeRange{}; }

bool IsFlexAgeRangeEmpty(const TFlexAgeRange &range)
{
    return IsFlexAgeEmpty(range.StartAge) && IsFlexAgeEmpty(range.EndAge);
}

void NormalizeFlexAgeRange(TFlexAgeRange &range)
{
    NormalizeFlexAge(range.StartAge);
    NormalizeFlexAge(range.EndAge);
    if (range.StartAge.Months == range.EndAge.Months && range.StartAge.Days == range.EndAge.Days)
        ClearFlexAge(range.EndAge);
    // An end of no length (empty, or 0 months and 0 days with a qualifier) makes a single age; the end
    // itself is kept as it is.
    if (FlexAgeToKey(range.EndAge) / 10 == 0) {
        range.RangeType = rtSingle;
        return;
    }
    if (FlexAgeToKey(range.StartAge) > FlexAgeToKey(range.EndAge))
        std::swap(range.StartAge, range.EndAge);
    if (range.RangeType == rtSingle)
        range.RangeType = rtThrough;
}

void MakeFlexAgeRangeContinuous(TFlexAgeRange &range)
{
    MakeRangeContinuous(range.RangeType, range.StartAge.Modifier, range.EndAge.Modifier);
}

void FlexAgeRangeToKeys(const TFlexAgeRange &range, TFlexAgeKey &startKey, TFlexAgeKey &endKey, uint8_t &rangeType)
{
    TFlexAgeRange copy = range;
    NormalizeFlexAgeRange(copy);
    startKey = FlexAgeToKey(copy.StartAge);
    endKey = FlexAgeToKey(copy.EndAge);
    rangeType = RangeTypeToByte(copy.RangeType);
}

int64_t CompareFlexAgeRanges(const TFlexAgeRange &a, const TFlexAgeRange &b)
{
    TFlexAgeKey aStart, aEnd, bStart, bEnd;
    uint8_t aType, bType;
    FlexAgeRangeToKeys(a, aStart, aEnd, aType);
    FlexAgeRangeToKeys(b, bStart, bEnd, bType);
    if (aStart != bStart)
        return aStart - bStart;
    if (aEnd != bEnd)
        return aEnd - bEnd;
    return int64_t(aType) - int64_t(bType);
}

TFlexAge AgeAtDate(const TFlexDate &date, const TFlexDate &birthDate)
{
    const int datePrecision = FlexDatePrecision(date);
    const int birthPrecision = FlexDatePrecision(birthDate);
    if (datePrecision == 0 || birthPrecision == 0)
        return TFlexAge{};

    TFlexModifier modifier = date.Modifier;
    if (modifier == fmExact)
        modifier = bornModifierForAge(birthDate.Modifier);

    const int64_t yearMonths = (int64_t(date.Year) - birthDate.Year) * 12;
    const int64_t monthMonths = yearMonths + (int64_t(date.Month) - birthDate.Month);
    int64_t months = 0, days = 0;
    switch (std::min(datePrecision, birthPrecision)) {
    case 1:
        months = yearMonths;
        if (modifier == fmExact)
            modifier = fmAbout;
        break;
    case 2:
        months = monthMonths;
        if (modifier == fmExact)
            modifier = fmAbout;
        break;
    default:
        months = monthMonths;
        if (months == 0 || birthDate.Day <= date.Day) {
            days = int64_t(date.Day) - birthDate.Day;
        } else {
            // Borrow a month: the days run from the birth day in the month before the date's month.
            // Someone born on the 31st has no such day in a shorter month before (1 March after a
            // 31 January birth); borrowing on until the count is not negative counts the days from the
            // last monthly birthday that existed, instead of giving no age at all.
            days = int64_t(date.Day) - birthDate.Day;
            int borrowMonth = date.Month, borrowYear = date.Year;
            while (days < 0 && months > 0) {
                --months;
                if (--borrowMonth < 1) {
                    borrowMonth = 12;
                    --borrowYear;
                }
                days += FlexDaysInMonth(borrowMonth, borrowYear);
            }
        }
        break;
    }
    return makeAge(months, days, modifier);
}

TFlexAgeRange DateRangeToAgeRange(const TFlexDateRange &range, const TFlexDate &birthDate)
{
    return TFlexAgeRange{AgeAtDate(range.StartDate, birthDate), AgeAtDate(range.EndDate, birthDate),
                         range.RangeType};
}

TFlexDate DateAtAge(const TFlexAge &age, const TFlexDate &birthDate)
{
    const int precision = FlexDatePrecision(birthDate);
    if (IsFlexAgeEmpty(age) || precision == 0)
        return ClearedFlexDate();

    TFlexModifier modifier = age.Modifier;
    if (modifier == fmExact)
        modifier = birthDate.Modifier;

    int year = birthDate.Year + age.Months / 12;
    int month = (birthDate.Month == 0 ? 1 : birthDate.Month) + age.Months % 12;
    while (month > 12) {
        month -= 12;
        ++year;
    }
    int day = (birthDate.Day == 0 ? 1 : birthDate.Day) + age.Days;
    while (day > FlexDaysInMonth(month, year)) {
        day -= FlexDaysInMonth(month, year);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    if (precision < 3) {
        day = 0;
        if (precision == 1)
            month = 0;
        if (modifier == fmExact)
            modifier = fmAbout;
    }
    // Normalising caps the year at 3000; capping first keeps it inside the 16-bit field.
    TFlexDate date = MakeFlexDate(std::min(year, 3000), month, day, modifier);
    NormalizeFlexDate(date);
    return date;
}

TFlexDateRange AgeRangeToDateRange(const TFlexAgeRange &range, const TFlexDate &birthDate)
{
    return TFlexDateRange{DateAtAge(range.StartAge, birthDate), DateAtAge(range.EndAge, birthDate),
                          range.RangeType};
}

TFlexAge MakeFlexAge(int years, int months, int days, TFlexModifier modifier)
{
    TFlexAge age;
    age.Months = static_cast<uint16_t>(std::clamp<int64_t>(int64_t(years) * 12 + months, 0, 65535));
    age.Days = static_cast<uint16_t>(std::clamp(days, 0, 65535));
    age.Modifier = modifier;
    return age;
}
