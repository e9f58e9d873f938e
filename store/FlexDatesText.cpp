#include "store/FlexDatesText.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }

// 0 = follow the system locale, 1 = day first, 2 = month first.
std::atomic<uint8_t> orderOverride{0};

TDateOrder systemDateOrder()
{
    static const TDateOrder order = DateOrderFromFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    return order;
}

// Replaces every non-overlapping occurrence of from, scanning left to right.
void replaceAll(std::string &s, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(s.size() + 8);
    size_t pos = 0;
    for (;;) {
        const size_t hit = s.find(from, pos);
        if (hit == std::string::npos)
            break;
        out.append(s, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(s, pos, std::string::npos);
    s.swap(out);
}

// Trims the text and makes every run of blanks one blank.
void squeezeBlanks(std::string &s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out.push_back(c);
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    s.swap(out);
}

// "1986-03": a year of four digits, a hyphen and a month of two digits 01 to 12 is that month, as
// spreadsheets and other programs write it. Each such word of a cleaned text is written out as MAR 1986
// before any dash is read as a range or a separator; "1950-55" and "1950-1955" stay ranges.
void writeYearMonthsOut(std::string &s)
{
    if (s.find('-') == std::string::npos)
        return;
    std::string out;
    out.reserve(s.size() + 8);
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find(' ', pos);
        if (end == std::string::npos)
            end = s.size();
        const std::string_view word(s.data() + pos, end - pos);
        int64_t year = 0, month = 0;
        if (word.size() == 7 && word[4] == '-' && FlexText::ParseWholeNumber(word.substr(0, 4), year)
            && FlexText::ParseWholeNumber(word.substr(5, 2), month) && year >= 1 && month >= 1 && month <= 12) {
            for (char c : MonthAbbrevs[size_t(month)])
                out.push_back(char(c >= 'a' && c <= 'z' ? c - 32 : c));
            out.push_back(' ');
            out.append(word.substr(0, 4));
        } else {
            out.append(word);
        }
        if (end < s.size())
            out.push_back(' ');
        pos = end + 1;
    }
    s.swap(out);
}

void appendWord(std::string &text, std::string_view word)
{
    if (!text.empty())
        text.push_back(' ');
    text.append(word);
}

QString fromAscii(const std::string &s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

void appendView(QString &out, std::string_view s) { out.append(QLatin1StringView(s.data(), qsizetype(s.size()))); }

// The date read so far, returned as it stands when reading stops with an Error.
struct DateParts {
    int64_t day = 0;
    int64_t month = 0;
    int64_t year = 0;
    TFlexModifier modifier = fmExact;
    // The text marked the month or the year as not given ("???", "????"): nothing may fill it.
    bool monthOpen = false;
    bool yearOpen = false;

    TFlexDate toDate() const
    {
        TFlexDate date;
        date.Day = static_cast<uint8_t>(day <= 31 ? day : 0);
        date.Month = static_cast<uint8_t>(month <= 12 ? month : 0);
        // A year too large for the field is not assigned.
        date.Year = static_cast<int16_t>(year >= INT16_MIN && year <= INT16_MAX ? year : 0);
        date.Modifier = modifier;
        return date;
    }
};

// The numeric forms d/m/y, m/d/y and m/y rewritten as words with the month's abbreviation, so the
// second pass sees 25 DEC 1950. Returns false when the number in the month's place is not 1..12.
bool rewriteNumericWord(std::string_view word, bool monthFirst, std::string &out)
{
    const size_t slashes = size_t(std::count(word.begin(), word.end(), '/'));
    if (slashes == 2 && !monthFirst) {
        const size_t first = word.find('/');
        out.append(word.substr(0, first));
        out.push_back(' ');
        word = word.substr(first + 1);
    }
    const size_t first = word.find('/');
    int64_t month = 0;
    if (!FlexText::ParseWholeNumber(word.substr(0, first), month) || month < 1 || month > 12)
        return false;
    for (char c : MonthAbbrevs[size_t(month)])
        out.push_back(char(c >= 'a' && c <= 'z' ? c - 32 : c));
    out.push_back(' ');
    out.append(word.substr(first));
    return true;
}

// The number of words that spell the era "before Christ" at words[i] (B.C. is cleaned into B C, B.C.E.
// into B C E), or 0.
size_t beforeChristMarker(const std::vector<std::string_view> &words, size_t i)
{
    if (words[i] == "BC" || words[i] == "BCE")
        return 1;
    if (words[i] != "B" || i + 1 >= words.size() || words[i + 1] != "C")
        return 0;
    return i + 2 < words.size() && words[i + 2] == "E" ? 3 : 2;
}

bool isNumericSlashWord(std::string_view word)
{
    size_t slashes = 0;
    for (char c : word) {
        if (c == '/')
            ++slashes;
        else if (!isAsciiDigit(c))
            return false;
    }
    return slashes == 1 || slashes == 2;
}

bool isMarkWord(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c == '?'; });
}

// What was read of one date, with the parts its text marked as not given.
struct ReadDate {
    TFlexDate date;
    bool monthOpen = false;
    bool yearOpen = false;
};

ReadDate readDateMarked(std::string text, bool &error)
{
    error = false;
    std::replace(text.begin(), text.end(), '-', '/');
    if (FlexText::Words(text).empty())
        return {ClearedFlexDate()};

    DateParts parts;
    const auto stop = [&parts] { return ReadDate{parts.toDate(), parts.monthOpen, parts.yearOpen}; };
    const bool monthFirst = FlexDateOrder() == TDateOrder::MonthFirst;

    // First pass: numeric forms with "/" become words.
    std::string rewritten;
    rewritten.reserve(text.size() + 8);
    for (std::string_view word : FlexText::Words(text)) {
        if (!rewritten.empty())
            rewritten.push_back(' ');
        if (isNumericSlashWord(word)) {
            if (!rewriteNumericWord(word, monthFirst, rewritten)) {
                error = true;
                return stop();
            }
        } else {
            rewritten.append(word);
        }
    }
    std::replace(rewritten.begin(), rewritten.end(), '/', ' ');

    // Second pass: numbers are the day (up to 31) then the year; words are months, qualifiers or weekdays.
    const std::vector<std::string_view> words = FlexText::Words(rewritten);
    bool beforeChrist = false;
    bool yearAsWritten = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        int64_t number = 0;
        if (const size_t eraWords = beforeChristMarker(words, i)) {
            if (beforeChrist)
                error = true;
            beforeChrist = true;
            i += eraWords - 1;
        } else if (isMarkWord(word)) {
            // "???" stands where the month would, "????" where the year would; a stray question mark
            // (1950?) says nothing.
            if (word.size() == 3) {
                if (parts.month != 0 || parts.monthOpen)
                    error = true;
                parts.monthOpen = true;
            } else if (word.size() == 4) {
                if (parts.year != 0 || parts.yearOpen)
                    error = true;
                parts.yearOpen = true;
            }
        } else if (FlexText::ParseWholeNumber(word, number)) {
            // A number written with more than two digits is a year as written: 0014 is the year 14.
            const bool writtenAsYear = word.size() > 2 && number > 0;
            if (!writtenAsYear && parts.day == 0 && number <= 31) {
                parts.day = number;
            } else if (parts.year == 0 && !parts.yearOpen) {
                parts.year = number;
                yearAsWritten = word.size() > 2;
            } else {
                error = true;
            }
        } else if (const TKeyPair *row = FindKeyword(DateKeywords, word)) {
            if (row->Kind == kkUnit) {
                if (parts.month != 0 || parts.monthOpen)
                    error = true;
                else
                    parts.month = row->Value;
            } else if (row->Kind == kkModifier) {
                if (parts.modifier != fmExact)
                    error = true;
                else
                    parts.modifier = static_cast<TFlexModifier>(row->Value);
            }
        } else {
            error = true;
        }
        if (error)
            return stop();
    }

    if (beforeChrist) {
        // The era belongs to a year: a lone number (5 B.C., Mar 5 B.C.) is that year, not a day. Years
        // before Christ are taken as written, never as two-digit years of the last century.
        if (parts.year == 0) {
            parts.year = parts.day;
            parts.day = 0;
        }
        if (parts.year < 1 || parts.year > MaxBeforeChristYear) {
            error = true;
            return stop();
        }
        parts.year = -parts.year;
    }
    // A small number beside a year and no month word is the month: 5 1950 is May 1950. Not when the
    // text says the month is not given (5 ??? 1950).
    if (parts.day >= 1 && parts.day <= 12 && parts.month == 0 && parts.year != 0 && !parts.monthOpen) {
        parts.month = parts.day;
        parts.day = 0;
    }
    // Two-digit years: 1..10 are this century's first years, 11..99 the last century's.
    if (!beforeChrist && !yearAsWritten) {
        if (parts.year >= 1 && parts.year <= 10)
            parts.year += 2000;
        else if (parts.year >= 11 && parts.year <= 99)
            parts.year += 1900;
    }

    if (parts.year > 3000
        || parts.day > FlexDaysInMonth(int(parts.month), int(std::min<int64_t>(parts.year, 3000)))) {
        error = true;
        return stop();
    }
    ReadDate read = stop();
    NormalizeFlexDate(read.date);
    return read;
}

TFlexDate readDate(std::string text, bool &error) { return readDateMarked(std::move(text), error).date; }

// Fills the missing parts of one end of a range from the other: 5 to Jun 1950 is May to June 1950,
// 5 to 10 Jun 1950 takes June for its start, Jun to Aug 1950 takes 1950. A part the text marked as not
// given stays empty.
void fillRangeEnds(ReadDate &startRead, ReadDate &endRead)
{
    TFlexDate &start = startRead.date, &end = endRead.date;
    if (start.Day != 0 && start.Month == 0 && start.Year == 0 && end.Month != 0 && end.Day == 0
        && !startRead.monthOpen && !startRead.yearOpen) {
        start.Month = start.Day;
        start.Day = 0;
        start.Year = end.Year;
    }
    if (start.Day != 0 && end.Day != 0) {
        if (start.Month == 0) {
            if (!startRead.monthOpen)
                start.Month = end.Month;
        } else if (end.Month == 0 && !endRead.monthOpen) {
            end.Month = start.Month;
        }
    }
    // A year before Christ is a year like any other: Jun to Aug 44 B.C. is June to August 44 B.C.
    if (start.Month != 0 && end.Month != 0) {
        if (start.Year == 0 && end.Year != 0) {
            if (!startRead.yearOpen)
                start.Year = end.Year;
        } else if (end.Year == 0 && start.Year != 0 && !endRead.yearOpen) {
            end.Year = start.Year;
        }
    }
}

} // namespace

const TKeyPair *FindKeyword(std::span<const TKeyPair> table, std::string_view word)
{
    for (const TKeyPair &row : table)
        if (word.starts_with(row.Key))
            return &row;
    return nullptr;
}

TDateOrder DateOrderFromFormat(QStringView shortDateFormat)
{
    for (QChar c : shortDateFormat) {
        const QChar upper = c.toUpper();
        if (upper == u'M')
            return TDateOrder::MonthFirst;
        if (upper == u'D')
            return TDateOrder::DayFirst;
    }
    return TDateOrder::DayFirst;
}

TDateOrder FlexDateOrder()
{
    switch (orderOverride.load(std::memory_order_relaxed)) {
    case 1:
        return TDateOrder::DayFirst;
    case 2:
        return TDateOrder::MonthFirst;
    default:
        return systemDateOrder();
    }
}

void SetFlexDateOrder(std::optional<TDateOrder> order)
{
    uint8_t value = 0;
    if (order)
        value = *order == TDateOrder::DayFirst ? 1 : 2;
    orderOverride.store(value, std::memory_order_relaxed);
}

namespace FlexText {

std::string Clean(QStringView text, bool keepMarks)
{
    std::string out;
    out.reserve(size_t(text.size()) + 4);
    for (QChar qc : text) {
        const char16_t u = qc.unicode();
        char c = ' ';
        if (u == u' ' || u == u'-' || u == u'/' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z'))
            c = char(u);
        else if (u >= u'a' && u <= u'z')
            c = char(u - (u'a' - u'A'));
        else if (u == u'?' && keepMarks)
            c = '?';
        if (!out.empty()) {
            const char prev = out.back();
            if ((isAsciiUpper(prev) && isAsciiDigit(c)) || (isAsciiDigit(prev) && isAsciiUpper(c)))
                out.push_back(' ');
            // Question marks make words of their own.
            else if (prev != ' ' && c != ' ' && (prev == '?') != (c == '?'))
                out.push_back(' ');
        }
        out.push_back(c);
    }
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const size_t last = out.find_last_not_of(' ');
    return out.substr(first, last - first + 1);
}

void Split(QStringView text, std::string &startText, std::string &endText, TFlexRangeType &rangeType,
           bool &error, bool keepMarks, bool yearMonths)
{
    startText.clear();
    endText.clear();
    rangeType = rtSingle;
    error = false;

    std::string s = Clean(text, keepMarks);
    if (yearMonths)
        writeYearMonthsOut(s);
    if (std::count(s.begin(), s.end(), '-') == 1)
        replaceAll(s, "-", " TO ");
    squeezeBlanks(s);
    replaceAll(s, " - ", " TO ");
    // A date written 12-25-1950 reaches the date reader as 12/25/1950.
    std::replace(s.begin(), s.end(), '-', '/');

    bool inEnd = false;
    for (std::string_view word : Words(s)) {
        const TKeyPair *row = FindKeyword(RangeKeywords, word);
        if (!row) {
            appendWord(inEnd ? endText : startText, word);
            continue;
        }
        if (inEnd) {
            error = true;
            return;
        }
        const auto rowType = static_cast<TFlexRangeType>(row->Value);
        if (rangeType == rtSingle)
            rangeType = rowType;
        // between and from only open a range; the next range word (and, to) moves to the end part.
        if (rowType != rtBetween && rowType != rtFromTo)
            inEnd = true;
    }
}

std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string_view::npos)
            break;
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        pos = end;
    }
    return words;
}

bool ParseWholeNumber(std::string_view word, int64_t &value)
{
    if (word.empty())
        return false;
    int64_t n = 0;
    for (char c : word) {
        if (!isAsciiDigit(c))
            return false;
        n = std::min<int64_t>(n * 10 + (c - '0'), NumberCap);
    }
    value = n;
    return true;
}

} // namespace FlexText

QString CleanDateText(QStringView text) { return fromAscii(FlexText::Clean(text)); }

void SplitRangeText(QStringView text, QString &startText, QString &endText, TFlexRangeType &rangeType,
                    bool &error)
{
    std::string start, end;
    FlexText::Split(text, start, end, rangeType, error);
    startText = fromAscii(start);
    endText = fromAscii(end);
}

TFlexDate TextToFlexDate(QStringView text, bool &error)
{
    std::string cleaned = FlexText::Clean(text, true);
    writeYearMonthsOut(cleaned);
    return readDate(std::move(cleaned), error);
}

namespace {

TFlexDateRange readRange(QStringView text, bool &error)
{
    TFlexDateRange range;
    std::string startText, endText;
    FlexText::Split(text, startText, endText, range.RangeType, error, true, true);
    if (error)
        return range;
    // An end the text leaves out stays empty.
    ReadDate start, end;
    for (auto [part, read] : {std::pair{&startText, &start}, std::pair{&endText, &end}}) {
        if (part->empty())
            continue;
        *read = readDateMarked(*part, error);
        if (error)
            return range;
    }
    fillRangeEnds(start, end);
    range.StartDate = start.date;
    range.EndDate = end.date;
    NormalizeFlexDateRange(range);
    return range;
}

} // namespace

TFlexDateRange TextToFlexDateRange(QStringView text, bool &error)
{
    // Views store their filters as text and date boxes show what they hold as text, so a value is only
    // accepted when its printed form reads back as the same value. Some texts cannot: after the ends of
    // "Jan to 1" are put in order, the lone day 1 before January reads as a month when printed.
    return FlexText::ReadRoundTrip(text, error, readRange, [](const TFlexDateRange &range) {
        return FlexDateRangeToText(range, true, false);
    });
}

uint8_t FlexDayOfWeek(int year, int month, int day)
{
    if (year < 1753 || month < 1 || month > 12 || day < 1)
        return 0;
    // Zeller's congruence with March as month 1, so February's leap day ends the counting year.
    const int m = (month + 9) % 12 + 1;
    if (m >= 11)
        --year;
    const int y = year % 100;
    const int c = year / 100;
    const int w = ((13 * m - 1) / 5 + 1 + y + y / 4 + c / 4 + 5 * c) % 7;
    return static_cast<uint8_t>((w + day + 6) % 7 + 1);
}

QString FlexDateToText(const TFlexDate &date, bool longForm, bool showWeekday)
{
    if (IsFlexDateEmpty(date))
        return {};
    QString text;
    const bool monthSet = date.Month >= 1 && date.Month <= 12;
    if (date.Day != 0) {
        text += QString::number(date.Day);
        if (!monthSet)
            text += QLatin1StringView(" ???");
    }
    if (monthSet) {
        if (!text.isEmpty())
            text += u' ';
        appendView(text, longForm ? MonthNames[date.Month] : MonthAbbrevs[date.Month]);
    }
    if ((date.Day != 0 || date.Month != 0) && date.Year == 0)
        text += QLatin1StringView(" ????");
    if (date.Year != 0) {
        if (!text.isEmpty())
            text += u' ';
        // Four digits below the year 1000: 14 alone reads as 1914, and a list of dates lines up.
        if (date.Year > 0 && date.Year < 1000)
            text += QStringLiteral("%1").arg(int(date.Year), 4, 10, QLatin1Char('0'));
        else
            text += QString::number(std::abs(int(date.Year)));
        if (date.Year < 0)
            text += QLatin1StringView(" B.C.");
    }
    if (showWeekday && date.Year != 0 && date.Month != 0 && date.Day != 0) {
        const uint8_t weekday = FlexDayOfWeek(date.Year, date.Month, date.Day);
        if (weekday != 0) {
            QString prefix;
            appendView(prefix, WeekdayNames[weekday]);
            text.prepend(prefix + QLatin1StringView(", "));
        }
    }
    if (date.Modifier <= fmEmpty) {
        QString prefix;
        appendView(prefix, longForm ? ModifierNames[date.Modifier] : ModifierAbbrevs[date.Modifier]);
        text.prepend(prefix);
    }
    return text;
}

QString JoinRangeText(TFlexRangeType rangeType, const QString &startText, const QString &endText, bool longForm)
{
    if (endText.isEmpty() || rangeType == rtSingle)
        return startText;
    auto join = [&](QLatin1StringView before, QLatin1StringView middle) {
        return before + startText + middle + endText;
    };
    const QLatin1StringView none("");
    switch (rangeType) {
    case rtAnd:
        return join(none, QLatin1StringView(" and "));
    case rtBetween:
        return join(QLatin1StringView(longForm ? "Between " : "Bet. "), QLatin1StringView(" and "));
    case rtFromTo:
        return join(QLatin1StringView("From "), QLatin1StringView(longForm ? " to " : " - "));
    case rtOr:
        return join(none, QLatin1StringView(" or "));
    case rtThrough:
        return join(none, QLatin1StringView(longForm ? " through " : " - "));
    case rtTo:
        return join(none, QLatin1StringView(longForm ? " to " : " - "));
    case rtUntil:
        return join(none, QLatin1StringView(longForm ? " until " : " - "));
    default:
        return startText;
    }
}

QString FlexDateRangeToText(const TFlexDateRange &range, bool longForm, bool showWeekday)
{
    return JoinRangeText(range.RangeType, FlexDateToText(range.StartDate, longForm, showWeekday),
                         FlexDateToText(range.EndDate, longForm, showWeekday), longForm);
}
