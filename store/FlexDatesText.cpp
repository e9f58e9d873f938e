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

// The year a year written with two digits stands for: 00 to 10 are this century's first years, 11 to 99
// the last century's.
int64_t twoDigitYear(int64_t year) { return year <= 10 ? 2000 + year : 1900 + year; }

bool allDigits(std::string_view word)
{
    return !word.empty() && std::all_of(word.begin(), word.end(), isAsciiDigit);
}

// The month a word names (a month word, MAR or MARCH), or 0.
int monthOfWord(std::string_view word)
{
    const TKeyPair *row = FindKeyword(DateKeywords, word);
    return row && row->Kind == kkUnit ? row->Value : 0;
}

void appendUpperMonth(std::string &out, int month)
{
    for (char c : MonthAbbrevs[size_t(month)])
        out.push_back(char(c >= 'a' && c <= 'z' ? c - 32 : c));
}

// Whether a word is part of a date's day, month or year: a number, a month word or a mark of a part not
// given.
bool isDatePartWord(std::string_view word)
{
    return allDigits(word) || monthOfWord(word) != 0 || (!word.empty() && word.front() == '?');
}

// A word with one hyphen between a month and a year is that month, as spreadsheets and other programs
// write it: 1986-03 and 1986-3, 03-1986 and 3-1986, Mar-86 and Mar-1986 (two digits after a month are its
// year, as the cells of a mmm-yy format show them), 1986-Mar; a day and a month word is that day
// (10-Jun). Each such word of a cleaned text is written out (MAR 1986) before any dash is read as a range
// or a separator. A year and a later year's last digits (1950-55, 1914-18) stay a range, and so do two
// years (1950-1955), and so does a hyphen between the parts of two dates (May 1850-Jun 1900, 5 May-10 Jun
// 1950): a word beside another part of a date is never written out.
void writeHyphenWordsOut(std::string &s)
{
    if (s.find('-') == std::string::npos)
        return;
    const std::vector<std::string_view> words = FlexText::Words(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (i > 0)
            out.push_back(' ');
        const size_t dash = word.find('-');
        bool written = false;
        if (dash != std::string_view::npos && dash > 0 && dash + 1 < word.size()
            && word.find('-', dash + 1) == std::string_view::npos && (i == 0 || !isDatePartWord(words[i - 1]))
            && (i + 1 == words.size() || !isDatePartWord(words[i + 1]))) {
            const std::string_view left = word.substr(0, dash), right = word.substr(dash + 1);
            int64_t l = 0, r = 0;
            const bool leftNumber = allDigits(left) && FlexText::ParseWholeNumber(left, l);
            const bool rightNumber = allDigits(right) && FlexText::ParseWholeNumber(right, r);
            auto monthYear = [&](int64_t month, std::string_view year) {
                appendUpperMonth(out, int(month));
                out.push_back(' ');
                out.append(year);
                written = true;
            };
            if (leftNumber && rightNumber) {
                if (left.size() == 4 && l >= 1 && ((right.size() == 2 && r >= 1 && r <= 12) || (right.size() == 1 && r >= 1)))
                    monthYear(r, left);
                else if (right.size() == 4 && r >= 1 && left.size() <= 2 && l >= 1 && l <= 12)
                    monthYear(l, right);
            } else if (const int month = monthOfWord(left); month != 0 && rightNumber) {
                if (right.size() == 2)
                    monthYear(month, std::to_string(twoDigitYear(r)));
                else if (right.size() > 2)
                    monthYear(month, right);
            } else if (leftNumber && monthOfWord(right) != 0 && (left.size() > 2 || (l >= 1 && l <= 31))) {
                out.append(left);
                out.push_back(' ');
                out.append(right);
                written = true;
            }
        }
        if (!written)
            out.append(word);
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
    bool dayTaken = false;
    bool yearTaken = false;
    size_t dayDigits = 0;
    size_t yearDigits = 0;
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

// The numeric forms d/m/y, m/d/y, y/m/d and m/y rewritten as words with the month's abbreviation, so the
// second pass sees 25 DEC 1950. A year written first (1986/03/15, as ISO dates are) is read so in every
// locale. Returns false when the number in the month's place is not 1..12.
bool rewriteNumericWord(std::string_view word, bool monthFirst, std::string &out)
{
    const size_t slashes = size_t(std::count(word.begin(), word.end(), '/'));
    const size_t first = word.find('/');
    if (slashes == 2 && first > 2) {
        const size_t second = word.find('/', first + 1);
        int64_t month = 0;
        if (!FlexText::ParseWholeNumber(word.substr(first + 1, second - first - 1), month) || month < 1 || month > 12)
            return false;
        out.append(word.substr(second + 1));
        out.push_back(' ');
        appendUpperMonth(out, int(month));
        out.push_back(' ');
        out.append(word.substr(0, first));
        return true;
    }
    if (slashes == 2 && !monthFirst) {
        out.append(word.substr(0, first));
        out.push_back(' ');
        word = word.substr(first + 1);
    }
    const size_t at = word.find('/');
    int64_t month = 0;
    if (!FlexText::ParseWholeNumber(word.substr(0, at), month) || month < 1 || month > 12)
        return false;
    appendUpperMonth(out, int(month));
    out.push_back(' ');
    out.append(word.substr(at));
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

// One number of a date's text and the part it was read as.
struct NumberRead {
    char Part = 0;        // 'd' day, 'm' month, 'y' year
    int64_t Value = 0;    // as placed: a year of two digits as its whole year, a year before Christ negative
    int64_t Written = 0;  // as written
    size_t Digits = 0;    // as written
};

// What was read of one date: the date, the parts its text marked as not given, and each number of the
// text with the part it was read as. A date holds at most a day and a year written as numbers (a month
// written as a number becomes a month word first); a third number is an Error.
struct ReadDate {
    TFlexDate date;
    bool monthOpen = false;
    bool yearOpen = false;
    bool beforeChrist = false;
    std::array<NumberRead, 2> numbers{};
    size_t count = 0;

    void add(char part, int64_t value, int64_t written, size_t digits)
    {
        if (count < numbers.size())
            numbers[count++] = {part, value, written, digits};
    }
};

bool holds(const TFlexDate &date, const NumberRead &n)
{
    switch (n.Part) {
    case 'd':
        return n.Value != 0 && date.Day == n.Value;
    case 'm':
        return n.Value != 0 && date.Month == n.Value;
    default:
        return n.Value != 0 && date.Year == n.Value;
    }
}

// The rule every reading keeps, for what users type and what files hold alike: a date places every part
// its text gives and invents none, or it cannot be read. So every number of the text is in the date as
// the part it was read as; a day is never left without its month, unless the text marks the month as not
// given ("5 ??? 1950") or gives a year and no month at all (20 1950), and never alone (a lone 10 is no
// date); and an end of a range never goes without the year the other end gives, unless the text marks it
// ("June ???? to August 1950"). Words other than date words never get this far: the reader refuses them.
bool placesEveryPart(const ReadDate &start, const ReadDate &end)
{
    const ReadDate *ends[2] = {&start, &end};
    const bool anyYear = start.date.Year != 0 || end.date.Year != 0;
    for (int e = 0; e < 2; ++e) {
        const ReadDate &r = *ends[e];
        const TFlexDate &d = r.date, &other = ends[1 - e]->date;
        for (size_t i = 0; i < r.count; ++i)
            if (!holds(d, r.numbers[i]))
                return false;
        if (d.Day != 0 && d.Month == 0 && !r.monthOpen && (d.Year == 0 || other.Month != 0))
            return false;
        if ((d.Day != 0 || d.Month != 0) && d.Year == 0 && !r.yearOpen && anyYear)
            return false;
    }
    return true;
}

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

    // Second pass: numbers are the day (1 to 31) then the year; words are months, qualifiers or weekdays.
    const std::vector<std::string_view> words = FlexText::Words(rewritten);
    bool beforeChrist = false;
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
                if (parts.yearTaken || parts.yearOpen)
                    error = true;
                parts.yearOpen = true;
            }
        } else if (FlexText::ParseWholeNumber(word, number)) {
            // A number written with more than two digits is a year as written: 0014 is the year 14.
            if (word.size() <= 2 && !parts.dayTaken && number >= 1 && number <= 31) {
                parts.day = number;
                parts.dayTaken = true;
                parts.dayDigits = word.size();
            } else if (!parts.yearTaken && !parts.yearOpen) {
                parts.year = number;
                parts.yearTaken = true;
                parts.yearDigits = word.size();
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
        if (!parts.yearTaken && parts.dayTaken) {
            parts.year = parts.day;
            parts.yearDigits = parts.dayDigits;
            parts.yearTaken = true;
            parts.day = 0;
            parts.dayTaken = false;
        }
        if (!parts.yearTaken || parts.year < 1 || parts.year > MaxBeforeChristYear) {
            error = true;
            return stop();
        }
        parts.year = -parts.year;
    }
    const int64_t yearWritten = parts.year < 0 ? -parts.year : parts.year;
    // A small number beside a year and no month word is the month: 5 1950 is May 1950. Not when the
    // text says the month is not given (5 ??? 1950).
    bool monthFromNumber = false;
    if (parts.dayTaken && parts.day <= 12 && parts.month == 0 && parts.yearTaken && !parts.monthOpen) {
        parts.month = parts.day;
        parts.day = 0;
        parts.dayTaken = false;
        monthFromNumber = true;
    }
    if (parts.yearTaken && !beforeChrist) {
        if (parts.yearDigits <= 2) {
            // Two-digit years: 00 to 10 are this century's first years, 11 to 99 the last century's. A
            // lone 0 is no year.
            if (parts.year == 0 && parts.yearDigits < 2) {
                error = true;
                return stop();
            }
            parts.year = twoDigitYear(parts.year);
        } else if (parts.year == 0) {
            // There is no year 0 (0000): a year not given is left out, not written as 0.
            error = true;
            return stop();
        }
    }

    if (parts.year > 3000
        || parts.day > FlexDaysInMonth(int(parts.month), int(std::min<int64_t>(parts.year, 3000)))) {
        error = true;
        return stop();
    }
    ReadDate read = stop();
    read.beforeChrist = beforeChrist;
    if (monthFromNumber)
        read.add('m', parts.month, parts.month, 0);
    if (parts.dayTaken)
        read.add('d', parts.day, parts.day, parts.dayDigits);
    if (parts.yearTaken)
        read.add('y', parts.year, yearWritten, parts.yearDigits);
    NormalizeFlexDate(read.date);
    return read;
}

// A short second year completes the first: 1914-18 is 1914 to 1918, 1030 or 36 is 1030 or 1036, where
// both ends are a year alone, the first written with four digits and the second with two. False when the
// year so completed is not after the first (1986-13, 1850 to 40): a reading in another century would be a
// guess.
bool completeShortYear(ReadDate &start, ReadDate &end)
{
    if (start.count != 1 || end.count != 1 || start.beforeChrist || end.beforeChrist)
        return true;
    const NumberRead &first = start.numbers[0];
    NumberRead &second = end.numbers[0];
    if (first.Part != 'y' || first.Digits != 4 || second.Digits != 2 || second.Part == 'm' || start.date.Month != 0
        || start.date.Day != 0 || end.date.Month != 0 || end.monthOpen || end.yearOpen)
        return true;
    const int64_t year = first.Value - first.Value % 100 + second.Written;
    if (year <= first.Value || year > 3000)
        return false;
    end.date.Day = 0;
    end.date.Year = static_cast<int16_t>(year);
    second = {'y', year, second.Written, second.Digits};
    return true;
}

TFlexDate readDate(std::string text, bool &error)
{
    ReadDate read = readDateMarked(std::move(text), error);
    if (!error && !placesEveryPart(read, ReadDate{ClearedFlexDate()}))
        error = true;
    return read.date;
}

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
        for (size_t i = 0; i < startRead.count; ++i)
            if (startRead.numbers[i].Part == 'd')
                startRead.numbers[i].Part = 'm';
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
        if (word.starts_with(row.Key) && (row.Word.empty() || row.Word.starts_with(word)))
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
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        char c = ' ';
        if (u == u' ' || u == u'-' || u == u'/' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z'))
            c = char(u);
        else if (u >= u'a' && u <= u'z')
            c = char(u - (u'a' - u'A'));
        else if (u == u'?' && keepMarks)
            c = '?';
        // A full stop between digits makes one word of a decimal number (60.5) or a dotted date
        // (25.12.1950), which the date reader does not read as a day and a year.
        else if (u == u'.' && keepMarks && !out.empty() && isAsciiDigit(out.back()) && i + 1 < text.size()
                 && text[i + 1].unicode() >= u'0' && text[i + 1].unicode() <= u'9')
            c = '.';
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
        writeHyphenWordsOut(s);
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
    writeHyphenWordsOut(cleaned);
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
    if (!completeShortYear(start, end) || !placesEveryPart(start, end)) {
        error = true;
        return range;
    }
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
