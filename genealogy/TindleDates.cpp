#include "genealogy/TindleDates.h"

#include "genealogy/GenDB.h"

#include "store/FlexDatesText.h"

#include <cstdlib>

namespace {

// The position of c in codes, 0 (none) when it is not there.
uint8_t codePosition(std::string_view codes, QChar c)
{
    if (c.unicode() > 0x7F)
        return 0;
    const size_t pos = codes.find(char(c.unicode()));
    return pos == std::string_view::npos ? 0 : uint8_t(pos);
}

QString word(std::string_view w) { return QString::fromLatin1(w.data(), qsizetype(w.size())); }

// Day text, a blank and month text trimmed; a blank; the year text.
QString joinPart(const QString &dayText, QString monthText, const QString &yearText)
{
    if (!dayText.isEmpty() && monthText.isEmpty())
        monthText = QStringLiteral("???");
    QString text = (dayText + u' ' + monthText).trimmed();
    if (!text.isEmpty() && !yearText.isEmpty())
        text += u' ';
    return text + yearText;
}

QString partText(uint8_t kind, int year, uint8_t month, uint8_t day, bool doubleDated)
{
    const QString yearText = TindleYearText(year, doubleDated);
    switch (kind) {
    case 1:
        return joinPart(day ? QString::number(day) : QString(),
                        month >= 1 && month <= 12 ? word(TindleMonthNames[month - 1]) : QString(), yearText);
    case 2: {
        QString text = month >= 1 && month <= 4 ? word(TindleQuarterNames[month - 1]) : QString();
        if (!text.isEmpty() && !yearText.isEmpty())
            text += u' ';
        return text + yearText;
    }
    case 3:
        return joinPart(day ? OrdinalText(day) + QStringLiteral(" da") : QString(),
                        month ? OrdinalText(month) + QStringLiteral(" mo") : QString(), yearText);
    default:
        return {};
    }
}

bool isTwoPartModifier(uint8_t modifier) { return modifier == 4 || modifier == 5 || modifier == 6 || modifier == 11; }

// What a qualifier says about the date's precision. Every uncertain word means "about"; "certainly"
// is as good as no qualifier.
TFlexModifier qualifierModifier(uint8_t qualifier)
{
    switch (qualifier) {
    case 1: // about
    case 2: // circa
    case 5: // say
    case 6: // maybe
    case 7: // perhaps
    case 8: // apparently
    case 9: // likely
    case 10: // possibly
    case 11: // probably
        return fmAbout;
    case 3:
        return fmEstimated;
    case 4:
        return fmCalculated;
    default:
        return fmExact;
    }
}

// The first and last date one part stands for: the same date, except for a quarter, which spans its
// three months.
struct TPartDates {
    TFlexDate First, Last;
    bool Quarter = false;
};

TPartDates partDates(uint8_t kind, int year, uint8_t month, uint8_t day, bool doubleDated, TFlexModifier modifier)
{
    TPartDates part;
    // A double-dated year is counted as the later one, as today's calendar reckons it.
    const int16_t y = int16_t(doubleDated && year != 0 && year < 32767 ? year + 1 : year);
    if (kind == 2) {
        if (month >= 1 && month <= 4) {
            part.First = MakeFlexDate(y, 3 * month - 2, 0, modifier);
            part.Last = MakeFlexDate(y, 3 * month, 0, modifier);
            part.Quarter = true;
        } else {
            part.First = part.Last = MakeFlexDate(y, 0, 0, modifier);
        }
    } else {
        part.First = part.Last = MakeFlexDate(y, month >= 1 && month <= 12 ? month : 0, day, modifier);
    }
    return part;
}

} // namespace

int TindleLeadingNumber(QStringView field)
{
    int value = 0;
    for (QChar c : field) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

void ClearTindleDate(TTindleDate &date) { date = TTindleDate{}; }

void ParseTindleDatePart(QStringView part, int16_t &year, uint8_t &month, uint8_t &day, bool &doubleDated)
{
    // Fields beyond the end of a short part read as empty.
    auto field = [&](qsizetype from, qsizetype length) {
        return from < part.size() ? part.mid(from, std::min(length, part.size() - from)) : QStringView();
    };
    const bool negative = !part.isEmpty() && part[0] == u'-';
    const int y = TindleLeadingNumber(field(1, 4));
    year = int16_t(negative ? -y : y);
    month = uint8_t(TindleLeadingNumber(field(5, 2)));
    day = uint8_t(TindleLeadingNumber(field(7, 2)));
    doubleDated = part.size() > 9 && part[9] == u'/';
}

void ParseTindleDate(TTindleDate &date, QStringView code)
{
    ClearTindleDate(date);
    if (code.isEmpty())
        return;
    const QChar letter = code[0];
    const size_t kind = letter.unicode() <= 0x7F ? TindleKindCodes.find(char(letter.unicode())) : std::string_view::npos;
    if (kind == std::string_view::npos || kind == 0)
        return;
    const QStringView rest = code.mid(1);
    if (kind == 4) {
        date.Kind = 4;
        date.Text = rest.toString();
        return;
    }
    if (rest.size() < 23)
        return;
    date.Kind = uint8_t(kind);
    date.Modifier = codePosition(TindleModifierCodes, rest[0]);
    ParseTindleDatePart(rest.mid(1, 10), date.Year1, date.Month1, date.Day1, date.DoubleDated1);
    date.Qualifier1 = codePosition(TindleQualifierCodes, rest[11]);
    ParseTindleDatePart(rest.mid(12, 10), date.Year2, date.Month2, date.Day2, date.DoubleDated2);
    date.Qualifier2 = codePosition(TindleQualifierCodes, rest[22]);
}

QString OrdinalText(int n)
{
    const int last = std::abs(n) % 10;
    const bool special = n < 4 || n > 20;
    const char *suffix = "th";
    if (special && last == 1)
        suffix = "st";
    else if (special && last == 2)
        suffix = "nd";
    else if (special && last == 3)
        suffix = "rd";
    return QString::number(n) + QLatin1StringView(suffix);
}

QString TindleYearText(int year, bool doubleDated)
{
    if (year == 0)
        return {};
    const int value = std::abs(year);
    QString text = QString::number(value);
    if (doubleDated) {
        const int next = value + 1;
        if (next % 10 != 0)
            text += u'/' + QString::number(next % 10);
        else if (next % 100 != 0)
            text += u'/' + QString::number(next % 100).rightJustified(2, u'0');
        else
            text += u'/' + QString::number(next);
    }
    if (year < 0)
        text += QLatin1StringView(" BC");
    return text;
}

QString TindleDateToText(const TTindleDate &date)
{
    if (date.Kind == 4)
        return date.Text;
    if (date.Kind < 1 || date.Kind > 3)
        return {};
    const QString first = partText(date.Kind, date.Year1, date.Month1, date.Day1, date.DoubleDated1);
    if (first.isEmpty())
        return {};
    const uint8_t modifier = date.Modifier < TindleModifierWords.size() ? date.Modifier : 0;
    auto qualifier = [](uint8_t q) { return q < TindleQualifierWords.size() ? word(TindleQualifierWords[q]) : QString(); };

    QString text;
    if (const QString w = word(TindleModifierWords[modifier]); !w.isEmpty())
        text += w + u' ';
    if (const QString q = qualifier(date.Qualifier1); !q.isEmpty())
        text += q + u' ';
    text += first;
    if (isTwoPartModifier(modifier)) {
        const QString second = partText(date.Kind, date.Year2, date.Month2, date.Day2, date.DoubleDated2);
        if (!second.isEmpty()) {
            text += TindleJoiners[modifier];
            if (const QString q = qualifier(date.Qualifier2); !q.isEmpty())
                text += q + u' ';
            text += second;
        }
    }
    return text;
}

TFlexDateRange TindleDateToFlexDateRange(const TTindleDate &date, bool *read)
{
    if (read)
        *read = true;
    TFlexDateRange range;
    if (date.Kind == 4) {
        if (!ReadDateText(date.Text, range) && read)
            *read = false;
        return range;
    }
    if (date.Kind < 1 || date.Kind > 3)
        return range;
    // No date where the phrase would be empty.
    if (partText(date.Kind, date.Year1, date.Month1, date.Day1, date.DoubleDated1).isEmpty())
        return range;

    const TPartDates first = partDates(date.Kind, date.Year1, date.Month1, date.Day1, date.DoubleDated1,
                                       qualifierModifier(date.Qualifier1));
    const uint8_t modifier = date.Modifier < TindleModifierWords.size() ? date.Modifier : 0;
    const bool secondGiven =
        isTwoPartModifier(modifier) &&
        !partText(date.Kind, date.Year2, date.Month2, date.Day2, date.DoubleDated2).isEmpty();

    // A lone part, or a two-part modifier whose second part is missing.
    auto single = [&]() {
        if (first.Quarter) {
            range.StartDate = first.First;
            range.EndDate = first.Last;
            range.RangeType = rtBetween;
        } else {
            range.StartDate = first.First;
        }
    };

    switch (modifier) {
    case 1: // after
    case 9: // since
        range.StartDate = first.Last;
        range.StartDate.Modifier = fmAfter;
        break;
    case 2: // before
    case 3: // by
        range.StartDate = first.First;
        range.StartDate.Modifier = fmBefore;
        break;
    case 7: // from, without an end: the parser reads it as the date alone
        range.StartDate = first.First;
        break;
    case 8: // to
    case 10: // until
        range.EndDate = first.Last;
        range.RangeType = modifier == 8 ? rtTo : rtUntil;
        break;
    case 4:
    case 5:
    case 6:
    case 11:
        if (!secondGiven) {
            single();
            break;
        }
        // "1900–10 June": a dash whose second part has no year reads as the parser reads the phrase
        // (10 June 1900), not as a range to a yearless date put before its start.
        if (modifier == 11 && date.Year2 == 0 && date.Year1 != 0) {
            bool error = false;
            const TFlexDateRange read = TextToFlexDateRange(TindleDateToText(date), error);
            if (!error) {
                range = read;
                break;
            }
        }
        {
            const TPartDates second = partDates(date.Kind, date.Year2, date.Month2, date.Day2, date.DoubleDated2,
                                                qualifierModifier(date.Qualifier2));
            range.StartDate = first.First;
            range.EndDate = second.Last;
            // The dash joins like a hyphen, which the parser reads as "to".
            range.RangeType = modifier == 4 ? rtOr : modifier == 5 ? rtBetween : modifier == 6 ? rtFromTo : rtTo;
            // An end without a year takes the other end's, as in "from 5 January to 10 June 1900". A
            // dash spans the turn of the year where that year would put the ends the wrong way round:
            // "December 1900–5 January" ends in 1901, "December–5 January 1901" begins in 1900.
            TFlexDate &s = range.StartDate, &e = range.EndDate;
            const bool dash = modifier == 11;
            auto stepYear = [](TFlexDate &d, int by) {
                const int year = d.Year + by;
                if (year != 0 && year <= 3000 && year >= -32767)
                    d.Year = int16_t(year);
            };
            if (s.Month != 0 && e.Month != 0) {
                if (s.Year == 0 && e.Year != 0) {
                    s.Year = e.Year;
                    if (dash && CompareFlexDates(s, e) > 0)
                        stepYear(s, -1);
                } else if (e.Year == 0 && s.Year != 0) {
                    e.Year = s.Year;
                    if (dash && CompareFlexDates(e, s) < 0)
                        stepYear(e, 1);
                }
            }
        }
        break;
    default:
        single();
        break;
    }
    NormalizeFlexDateRange(range);
    return range;
}
