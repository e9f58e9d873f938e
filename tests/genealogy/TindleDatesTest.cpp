#include "genealogy/TindleDates.h"
#include "store/FlexDatesText.h"

#include "common/GenFiles.h"

#include <gtest/gtest.h>

using GenFiles::TindleCode;

namespace {

std::string s(const QString &text) { return text.toStdString(); }

TTindleDate parsed(const std::string &code)
{
    TTindleDate date;
    ParseTindleDate(date, QString::fromStdString(code));
    return date;
}

std::string phrase(const std::string &code) { return s(TindleDateToText(parsed(code))); }

std::string direct(const std::string &code)
{
    const TFlexDateRange range = TindleDateToFlexDateRange(parsed(code));
    return s(FlexDateRangeToText(range, true, false)) + " #" + std::to_string(int(range.RangeType));
}

} // namespace

TEST(TindleDates, OrdinalsAndYears)
{
    const std::pair<int, const char *> ordinals[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                                     {11, "11th"}, {12, "12th"}, {13, "13th"}, {20, "20th"},
                                                     {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {24, "24th"},
                                                     {31, "31st"}, {0, "0th"}};
    for (const auto &[n, text] : ordinals)
        EXPECT_EQ(s(OrdinalText(n)), text);

    struct Year {
        int year;
        bool doubleDated;
        const char *text;
    };
    const Year years[] = {{0, true, ""},          {1750, true, "1750/1"},     {1759, true, "1759/60"},
                          {1799, true, "1799/1800"}, {1709, true, "1709/10"},  {1750, false, "1750"},
                          {-50, false, "50 BC"},  {-50, true, "50/1 BC"},     {9999, true, "9999/10000"}};
    for (const Year &y : years)
        EXPECT_EQ(s(TindleYearText(y.year, y.doubleDated)), y.text) << y.year;
}

TEST(TindleDates, DecodingTheCodedText)
{
    TTindleDate expected;
    expected.Kind = 1;
    expected.Modifier = 5;   // R
    expected.Qualifier1 = 1; // A
    expected.Qualifier2 = 12; // 6
    expected.Year1 = -1750;
    expected.Month1 = 3;
    expected.Day1 = 25;
    expected.DoubleDated1 = true;
    expected.Year2 = 1910;
    EXPECT_EQ(parsed("DR-17500325/A+19100000.6 and more"), expected);

    // Numbers read as far as their digits go; unknown letters are "none".
    EXPECT_EQ(parsed("QZx12ab1x7xx?*xxxxxxxxxxx"), (TTindleDate{3, 0, 6, 0, 12, 0, 1, 0, 7, 0, false, false, {}}));

    TTindleDate text;
    text.Kind = 4;
    text.Text = QStringLiteral(" abt 1900 ");
    EXPECT_EQ(parsed("T abt 1900 "), text);

    for (const char *none : {"", ".", "X+19000000.A+00000000.", "D+19000000.A+00000000", "R", "Q short"})
        EXPECT_EQ(parsed(none), TTindleDate()) << none;
}

TEST(TindleDates, Phrases)
{
    const std::pair<std::string, const char *> cases[] = {
        {TindleCode('D', 'A', 1900, 1, 5), "after 5 January 1900"},
        {TindleCode('D', '.', 1900, 0, 0, 'A'), "about 1900"},
        {TindleCode('D', 'R', 1900, 0, 0, 'A', 1910, 0, 0, 'A'), "between about 1900 and about 1910"},
        {TindleCode('D', 'S', 1900, 3, 0, '.', 1901, 6, 0), "from March 1900 to June 1901"},
        {TindleCode('D', 'O', 1900, 0, 0, '.', 1901), "1900 or 1901"},
        {TindleCode('D', '-', 1900, 0, 0, '.', 1910), "1900\u20131910"},
        {TindleCode('D', '-', 1900, 0, 0, 'C', 1910, 0, 0, 'E'), "circa 1900\u2013estimated 1910"},
        {TindleCode('R', '.', 1900, 1, 0, 'C'), "circa March Quarter 1900"},
        {TindleCode('R', '.', 1900, 5, 9), "1900"},
        {TindleCode('R', '.', 0, 4, 0), "December Quarter"},
        {TindleCode('D', 'R', 1900, 0, 0, '.', 0, 0, 0, 'A'), "between 1900"},
        {TindleCode('D', 'A', 1900, 0, 0, '.', 1910), "after 1900"}, // one-part modifier: no second part
        {TindleCode('D', 'B', 0, 0, 0, 'A', 1910), ""},              // no first part: nothing
        {TindleCode('D', '.', 1750, 0, 0, '.', 0, 0, 0, '.', true), "1750/1"},
        {TindleCode('D', 'Y', -50, 0, 0, 'L'), "by calculated 50 BC"},
        {TindleCode('D', 'I', 1900, 13, 5, 'S'), "since say 5 ??? 1900"},
        {TindleCode('D', 'U', 0, 1, 5, '?'), "until maybe 5 January"},
        {TindleCode('D', 'T', 1900, 12, 0, '6'), "to certainly December 1900"},
        {TindleCode('D', 'F', 1900, 0, 0, '5'), "from probably 1900"},
        {TindleCode('D', 'Z', 1900, 0, 0, '1'), "perhaps 1900"},
        {TindleCode('D', '.', 1900, 0, 0, '2'), "apparently 1900"},
        {TindleCode('D', '.', 1900, 0, 0, '3'), "likely 1900"},
        {TindleCode('D', '.', 1900, 0, 0, '4'), "possibly 1900"},
        {TindleCode('Q', '.', 1700, 1, 5), "5th da 1st mo 1700"},
        {TindleCode('Q', 'S', 1700, 0, 22, '.', 1701, 12, 0), "from 22nd da ??? 1700 to 12th mo 1701"},
        {"Tabt 1900", "abt 1900"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(phrase(code), text) << code;
}

// The record read into a range where the phrase would mislead the date parser.
TEST(TindleDates, DirectConversionMendsWhatThePhraseLoses)
{
    const std::pair<std::string, const char *> cases[] = {
        // uncertain words are about, certainly is exact
        {TindleCode('D', '.', 1900, 0, 0, 'C'), "About 1900 #0"},
        {TindleCode('D', '.', 1900, 0, 0, 'S'), "About 1900 #0"},
        {TindleCode('D', '.', 1900, 0, 0, '?'), "About 1900 #0"},
        {TindleCode('D', '.', 1900, 0, 0, '1'), "About 1900 #0"},
        {TindleCode('D', '.', 1900, 0, 0, '5'), "About 1900 #0"},
        {TindleCode('D', '.', 1900, 0, 0, '6'), "1900 #0"},
        {TindleCode('D', '.', 1900, 0, 0, 'E'), "Estimated 1900 #0"},
        {TindleCode('D', '.', 1900, 0, 0, 'L'), "Calculated 1900 #0"},
        // by is before, since is after
        {TindleCode('D', 'Y', 1900, 0, 0), "Before 1900 #0"},
        {TindleCode('D', 'I', 1900, 0, 0), "After 1900 #0"},
        // a day without a month stays one
        {TindleCode('D', '.', 1900, 0, 5), "5 ??? 1900 #0"},
        // the dash joins like a hyphen
        {TindleCode('D', '-', 1900, 0, 0, '.', 1910), "1900 to 1910 #6"},
        // a quarter spans its months
        {TindleCode('R', '.', 1900, 1, 0), "Between January 1900 and March 1900 #2"},
        {TindleCode('R', '.', 1900, 4, 0, 'C'), "Between About October 1900 and About December 1900 #2"},
        {TindleCode('R', 'A', 1900, 2, 0), "After June 1900 #0"},
        {TindleCode('R', 'B', 1900, 2, 0), "Before April 1900 #0"},
        {TindleCode('R', 'S', 1900, 1, 0, '.', 1901, 2), "From January 1900 to June 1901 #3"},
        {TindleCode('R', '.', 1900, 7, 0), "1900 #0"},
        // double-dated years are the later year, BC years negative
        {TindleCode('D', '.', 1750, 3, 0, '.', 0, 0, 0, '.', true), "March 1751 #0"},
        {TindleCode('D', 'R', 1759, 0, 0, '.', 1799, 0, 0, '.', true, true), "Between 1760 and 1800 #2"},
        // Quaker dates keep their numbers
        {TindleCode('Q', '.', 1700, 1, 5), "5 January 1700 #0"},
        {TindleCode('Q', '.', 1700, 13, 5), "5 ??? 1700 #0"},
        // nothing where the phrase is empty
        {TindleCode('D', 'A', 0, 0, 0, 'A', 1910), " #0"},
        {TindleCode('D', '.', 0, 0, 0), " #0"},
        {"Tbetween 1900 and 1910", "Between 1900 and 1910 #2"},
        {"Tgarbage 5 12 1950", " #0"},
        {"", " #0"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(direct(code), text) << code << " = " << phrase(code);

    const TFlexDateRange bc = TindleDateToFlexDateRange(parsed(TindleCode('D', 'O', -50, 0, 0, '.', -49)));
    EXPECT_EQ(bc.StartDate.Year, -50);
    EXPECT_EQ(bc.EndDate.Year, -49);
    EXPECT_EQ(bc.RangeType, rtOr);
}

// Wherever the date parser reads the phrase as it means, the direct conversion gives the same range:
// every modifier and pair of qualifiers over dates of every precision.
TEST(TindleDates, DirectConversionEqualsTheParserWhereItReadsThePhrase)
{
    struct Part {
        int year, month, day;
    };
    const Part parts[] = {{1900, 1, 5}, {1900, 3, 0}, {1900, 0, 0}, {0, 6, 10}, {1910, 0, 0}, {1905, 12, 31}, {0, 0, 0}};
    // Words the parser understands as meant: no modifier, after, before, between … and, from … to,
    // or, to, until, from; about, estimated and calculated.
    auto readable = [](char modifier, char qualifier) {
        return std::string_view(".ABORSFTU").find(modifier) != std::string_view::npos &&
               std::string_view(".AEL").find(qualifier) != std::string_view::npos;
    };
    int compared = 0;
    for (const char modifier : TindleModifierCodes)
        for (const char q1 : TindleQualifierCodes)
            for (const char q2 : TindleQualifierCodes) {
                if (!readable(modifier, q1) || !readable(modifier, q2))
                    continue;
                for (const Part &a : parts)
                    for (const Part &b : parts) {
                        const std::string code =
                            TindleCode('D', modifier, a.year, a.month, a.day, q1, b.year, b.month, b.day, q2);
                        const TTindleDate date = parsed(code);
                        bool error = false;
                        const TFlexDateRange viaParser = TextToFlexDateRange(TindleDateToText(date), error);
                        if (error)
                            continue; // "after about 1900": two qualifiers the range cannot hold both of
                        ++compared;
                        ASSERT_EQ(TindleDateToFlexDateRange(date), viaParser) << code << " = " << phrase(code);
                    }
            }
    EXPECT_GT(compared, 5000);
}

// A dash code whose second part has no year ("1900–10 June") is read as the date parser reads its
// phrase, not as a range from the first part to a yearless second one.
TEST(TindleDates, DashWithoutASecondYearFollowsTheParser)
{
    const std::pair<std::string, const char *> cases[] = {
        {TindleCode('D', '-', 1900, 0, 0, '.', 0, 6, 10), "10 June 1900 #0"},
        {TindleCode('D', '-', 1900, 0, 0, 'A', 0, 6, 0), "About June 1900 #0"},
        // with a year on both sides the dash is still a range
        {TindleCode('D', '-', 1900, 0, 0, '.', 1901, 6, 10), "1900 to 10 June 1901 #6"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(direct(code), text) << code << " = " << phrase(code);

    struct Part {
        int year, month, day;
    };
    const Part firsts[] = {{1900, 1, 5}, {1900, 3, 0}, {1900, 0, 0}};
    const Part seconds[] = {{0, 6, 10}, {0, 6, 0}, {0, 0, 7}};
    for (const char q : {'.', 'A'})
        for (const Part &a : firsts)
            for (const Part &b : seconds) {
                const std::string code = TindleCode('D', '-', a.year, a.month, a.day, q, b.year, b.month, b.day, q);
                const TTindleDate date = parsed(code);
                bool error = false;
                TFlexDateRange viaParser = TextToFlexDateRange(TindleDateToText(date), error);
                NormalizeFlexDateRange(viaParser);
                if (!error) {
                    EXPECT_EQ(TindleDateToFlexDateRange(date), viaParser) << code << " = " << phrase(code);
                }
            }
}

// A dash whose end has no year of its own and, given the start's year, would fall before the start runs
// over the turn of the year; so does one whose start has no year.
TEST(TindleDates, DashAcrossTheTurnOfAYear)
{
    const std::pair<std::string, const char *> cases[] = {
        {TindleCode('D', '-', 1900, 12, 0, '.', 0, 1, 5), "December 1900 to 5 January 1901 #6"},
        {TindleCode('D', '-', 1900, 12, 24, '.', 0, 1, 0), "24 December 1900 to January 1901 #6"},
        {TindleCode('D', '-', 1900, 6, 10, 'A', 0, 3, 0, 'A'), "About 10 June 1900 to About March 1901 #6"},
        {TindleCode('D', '-', -50, 12, 0, '.', 0, 1, 0), "December 50 B.C. to January 49 B.C. #6"},
        {TindleCode('D', '-', 0, 12, 0, '.', 1901, 1, 5), "December 1900 to 5 January 1901 #6"},
        // within one year, or with both years given, nothing moves
        {TindleCode('D', '-', 1900, 1, 5, '.', 0, 6, 10), "5 January 1900 to 10 June 1900 #6"},
        {TindleCode('D', '-', 1900, 12, 0, '.', 1900, 1, 5), "5 January 1900 to December 1900 #6"},
    };
    for (const auto &[code, text] : cases)
        EXPECT_EQ(direct(code), text) << code << " = " << phrase(code);
}
