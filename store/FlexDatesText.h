#pragma once
// Flexible dates as text: reading what users type (5 May 1950, abt 1950, 12/25/1950, between 1950 and
// 1955, 1950-1955) and printing dates and ranges in a short and a long form.
//
// Parsing never throws and never overflows: every parse returns its value and an error flag, whatever the
// input (any length, any characters). Printing never fails and always uses the fixed English words below,
// whatever the user's locale; only the day/month order of dates typed with digits follows the locale.

#include "store/FlexDates.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum TKeyKind : uint8_t {
    kkIgnore = 0,   // the word is skipped
    kkUnit = 1,     // a month (dates) or an age unit (ages)
    kkModifier = 2, // Value is a TFlexModifier
    kkRange = 3,    // Value is a TFlexRangeType
};

// One row of a keyword table. A row with a Word matches only the key itself or a beginning of the word
// the key stands for (DEC, DECEM and DECEMBER, never DECEASED; ABT and ABOUT); a row without one matches
// every word that begins with its key. The first matching row of a table wins.
struct TKeyPair {
    std::string_view Key; // upper case
    TKeyKind Kind;
    uint8_t Value;
    std::string_view Word = {}; // the whole word the key stands for, upper case
};

inline constexpr std::array<TKeyPair, 10> RangeKeywords{{
    {"AND", kkRange, rtAnd, "AND"},
    {"BET", kkRange, rtBetween, "BETWEEN"},
    {"BTW", kkRange, rtBetween, "BTW"},
    {"FRO", kkRange, rtFromTo, "FROM"},
    {"FRM", kkRange, rtFromTo, "FRM"},
    {"OR", kkRange, rtOr, "OR"},
    {"THR", kkRange, rtThrough, "THROUGH"},
    {"THRU", kkRange, rtThrough, "THRU"},
    {"TO", kkRange, rtTo, "TO"},
    {"UNT", kkRange, rtUntil, "UNTIL"},
}};

inline constexpr std::array<TKeyPair, 25> DateKeywords{{
    {"SUN", kkIgnore, 0, "SUNDAY"},
    {"MON", kkIgnore, 0, "MONDAY"},
    {"TUE", kkIgnore, 0, "TUESDAY"},
    {"WED", kkIgnore, 0, "WEDNESDAY"},
    {"THU", kkIgnore, 0, "THURSDAY"},
    {"FRI", kkIgnore, 0, "FRIDAY"},
    {"SAT", kkIgnore, 0, "SATURDAY"},
    {"JAN", kkUnit, 1, "JANUARY"},
    {"FEB", kkUnit, 2, "FEBRUARY"},
    {"MAR", kkUnit, 3, "MARCH"},
    {"APR", kkUnit, 4, "APRIL"},
    {"MAY", kkUnit, 5, "MAY"},
    {"JUN", kkUnit, 6, "JUNE"},
    {"JUL", kkUnit, 7, "JULY"},
    {"AUG", kkUnit, 8, "AUGUST"},
    {"SEP", kkUnit, 9, "SEPTEMBER"},
    {"OCT", kkUnit, 10, "OCTOBER"},
    {"NOV", kkUnit, 11, "NOVEMBER"},
    {"DEC", kkUnit, 12, "DECEMBER"},
    {"ABO", kkModifier, fmAbout, "ABOUT"},
    {"ABT", kkModifier, fmAbout, "ABT"},
    {"AFT", kkModifier, fmAfter, "AFTER"},
    {"BEF", kkModifier, fmBefore, "BEFORE"},
    {"CAL", kkModifier, fmCalculated, "CALCULATED"},
    {"EST", kkModifier, fmEstimated, "ESTIMATED"},
}};

// Printing tables. Month and weekday tables are indexed by their own numbers (month 1..12, weekday
// 1 = Sunday..7 = Saturday); entry 0 is empty. Modifier tables are indexed by TFlexModifier.
inline constexpr std::array<std::string_view, 13> MonthAbbrevs{
    "", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline constexpr std::array<std::string_view, 13> MonthNames{
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};
inline constexpr std::array<std::string_view, 7> ModifierAbbrevs{"", "Abt. ", "Aft. ", "Bef. ",
                                                                 "Calc. ", "Est. ", ""};
inline constexpr std::array<std::string_view, 7> ModifierNames{"", "About ", "After ", "Before ",
                                                               "Calculated ", "Estimated ", ""};
inline constexpr std::array<std::string_view, 8> WeekdayNames{
    "", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The first row of table that word matches (see TKeyPair), or nullptr. word must already be upper case.
const TKeyPair *FindKeyword(std::span<const TKeyPair> table, std::string_view word);

// Day/month order of dates typed with digits only (12/25/1950 against 25/12/1950).
enum class TDateOrder : uint8_t { DayFirst, MonthFirst };

// The order a short date format implies: upper-cased, the first D or M in it decides; M means month
// first, anything else (a format without either letter too) day first.
TDateOrder DateOrderFromFormat(QStringView shortDateFormat);
// The order the reader uses now: the one set with SetFlexDateOrder, else the order of
// QLocale::system()'s short date format (read once).
TDateOrder FlexDateOrder();
// Fixes the order for this process (tests, or a preference); nullopt follows the system locale again.
void SetFlexDateOrder(std::optional<TDateOrder> order);

// Years before the year 1 are read and printed with the era: "15 Mar 44 B.C." (also BC, BCE). The
// furthest back the year field reaches.
inline constexpr int64_t MaxBeforeChristYear = 32768;

// Cleans a text into upper-case ASCII words: blanks, "-", "/", digits and ASCII letters stay, every other
// character becomes a blank, a blank separates letters from digits; trimmed.
QString CleanDateText(QStringView text);

// Splits a range text at its range word (and, between, from, or, through, to, until, a single dash).
// The two texts come back cleaned; range words are dropped. A second range word after the end part began
// is an Error.
void SplitRangeText(QStringView text, QString &startText, QString &endText, TFlexRangeType &rangeType,
                    bool &error);

// Reads one date. On Error the date holds the parts read so far, not normalised; callers treat it as
// invalid (except where they choose to use it as read).
TFlexDate TextToFlexDate(QStringView text, bool &error);

// Reads a date or a range, filling the missing month or year of one end from the other
// (5 to 10 Jun 1950; Jun to Aug 1950), and normalises it. On Error the result is not to be used.
// What it reads, it reads whole: a date places every part its text gives and invents none, or the text is
// an Error. So only date words are read, whole or shortened to their beginning (Dec, Decem, December,
// never Deceased); every number is a day, a month or a year of the date; a day never stands without its
// month and a year, and an end never goes without the year the text gives, unless the text marks them
// as not given; a decimal number (60.5) is no date. The same holds for TextToFlexDate.
// Forms: a month and its year joined by a hyphen are that month (1986-03, 1986-3, 03-1986, Mar-86 — two
// digits after a month are its year); a year written first with two "/" or "-" is year, month and day in
// every locale (1986-03-15); two digits are a year of 2000 to 2010 (00 to 10) or of the 1900s; a second
// year of two digits after a first of four completes it (1914-18 and 1914 - 18 are 1914 to 1918, 1030 or
// 36 is 1030 or 1036) and cannot be read when that is no later year (1986-13); other dashes between
// numbers make a range (1950-1955).
// The marks the long form prints for a missing part, "???" for the month and "????" for the year,
// say that the part is not given: nothing fills it, and a lone number before "???" stays a day
// (5 ??? 1950 is the 5th of a month not given, 5 1950 is May 1950). A year written with more than
// two digits is the year written (0014 is the year 14, never 1914 nor a day). A text whose value would
// not print (long form) as a text reading back as that value is an Error too.
TFlexDateRange TextToFlexDateRange(QStringView text, bool &error);

// 1 = Sunday .. 7 = Saturday for Gregorian dates from 1753; 0 for earlier years or a month or day that
// is not set.
uint8_t FlexDayOfWeek(int year, int month, int day);

// Both forms write a year below 1000 with four digits (19 August 0014, 19 Aug 0014, Abt. 0999), so it
// reads back as that year and not as a day or a year of the 1900s.
QString FlexDateToText(const TFlexDate &date, bool longForm, bool showWeekday);
QString JoinRangeText(TFlexRangeType rangeType, const QString &startText, const QString &endText,
                      bool longForm);
// Prints the range as it is (not normalised first).
QString FlexDateRangeToText(const TFlexDateRange &range, bool longForm, bool showWeekday);

// Shared with the age reader: the same cleaning and splitting over plain ASCII strings, so a text is
// converted from UTF-16 once.
namespace FlexText {
// keepMarks is the date reader's cleaning: question marks stay words of their own (1950? gives 1950
// and ?), as it reads "???" and "????" as the marks of a month and a year not given, and a full stop
// between digits stays (60.5, 25.12.1950), so a decimal number is one word, which no date reads.
std::string Clean(QStringView text, bool keepMarks = false);
// yearMonths writes out the words that join a month and its year with a hyphen (1986-03, 3-1986,
// Mar-86) as that month rather than as a range, for the date reader.
void Split(QStringView text, std::string &startText, std::string &endText, TFlexRangeType &rangeType,
           bool &error, bool keepMarks = false, bool yearMonths = false);
// Splits a range text and reads each end it names with read(const std::string &, bool &error); an end
// the text leaves out keeps its value. False, with error set, when the text or an end cannot be read.
template <typename Value, typename Read>
bool ReadRange(QStringView text, Value &start, Value &end, TFlexRangeType &rangeType, bool &error, Read read)
{
    std::string startText, endText;
    Split(text, startText, endText, rangeType, error);
    if (error)
        return false;
    if (!startText.empty()) {
        start = read(startText, error);
        if (error)
            return false;
    }
    if (!endText.empty()) {
        end = read(endText, error);
        if (error)
            return false;
    }
    return true;
}
// Reads a value with read(QStringView, bool &error) and accepts it only when its printed form,
// print(value), reads back as the same value; error is set otherwise.
template <typename Read, typename Print>
auto ReadRoundTrip(QStringView text, bool &error, Read read, Print print)
{
    auto value = read(text, error);
    if (!error) {
        bool again = false;
        if (read(print(value), again) != value || again)
            error = true;
    }
    return value;
}
// The blank-separated words of a cleaned text.
std::vector<std::string_view> Words(std::string_view text);
// True when word is one or more ASCII digits. value saturates at NumberCap, so any digit run reads
// without overflow and compares above every limit the readers check.
inline constexpr int64_t NumberCap = 1000000000000LL;
bool ParseWholeNumber(std::string_view word, int64_t &value);
} // namespace FlexText
