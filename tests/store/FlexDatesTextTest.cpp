#include "store/FlexDatesText.h"
#include "store/FlexDatesAges.h"
#include "common/FlexPrinters.h"
#include "common/FlexTexts.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

#include <random>

namespace {

// Every test here fixes the day/month order so results never depend on the machine's locale.
class FlexDateText : public ::testing::Test {
protected:
    void SetUp() override { SetFlexDateOrder(TDateOrder::DayFirst); }
    void TearDown() override { SetFlexDateOrder(std::nullopt); }
};

enum class Order { Both, DayFirst, MonthFirst };

TFlexDate D(int y, int m = 0, int d = 0, TFlexModifier mod = fmExact) { return MakeFlexDate(y, m, d, mod); }

TEST_F(FlexDateText, DateOrderComesFromTheShortFormat)
{
    EXPECT_EQ(DateOrderFromFormat(u"dd/MM/yyyy"), TDateOrder::DayFirst);
    EXPECT_EQ(DateOrderFromFormat(u"M/d/yy"), TDateOrder::MonthFirst);
    EXPECT_EQ(DateOrderFromFormat(u"yyyy-MM-dd"), TDateOrder::MonthFirst);
    EXPECT_EQ(DateOrderFromFormat(u"d.M.yy"), TDateOrder::DayFirst);
    EXPECT_EQ(DateOrderFromFormat(u"yy"), TDateOrder::DayFirst);
    EXPECT_EQ(DateOrderFromFormat(u""), TDateOrder::DayFirst);

    SetFlexDateOrder(TDateOrder::MonthFirst);
    EXPECT_EQ(FlexDateOrder(), TDateOrder::MonthFirst);
    SetFlexDateOrder(std::nullopt);
    EXPECT_EQ(FlexDateOrder(), DateOrderFromFormat(QLocale::system().dateFormat(QLocale::ShortFormat)));
}

TEST_F(FlexDateText, Cleaning)
{
    const std::pair<const char16_t *, const char *> cases[] = {
        {u"Dec. 25,1950", "DEC  25 1950"},
        {u"5may1950", "5 MAY 1950"},
        {u"  abt 1950?  ", "ABT 1950"},
        {u"12/25-1950", "12/25-1950"},
        {u"25 D\u00e9cembre 1950", "25 D CEMBRE 1950"},
        {u"\t\u00a0\U0001F600", ""},
        {u"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(CleanDateText(QStringView(in)), QString::fromLatin1(out)) << QString::fromUtf16(in).toStdString();
}

TEST_F(FlexDateText, SplittingAtRangeWords)
{
    struct Case {
        const char16_t *text;
        const char *start, *end;
        TFlexRangeType type;
        bool error;
    };
    const Case cases[] = {
        {u"1950-1955", "1950", "1955", rtTo, false},
        {u"12-25-1950", "12/25/1950", "", rtSingle, false},
        {u"From 1950 - 1955", "1950", "1955", rtFromTo, false},
        {u"between 1950 and 1955", "1950", "1955", rtBetween, false},
        {u"Btw 1950 & 1955", "1950 1955", "", rtBetween, false},
        {u"1950 thru 1955", "1950", "1955", rtThrough, false},
        {u"to 1950", "", "1950", rtTo, false},
        {u"1950 and 1951 and 1952", "1950", "1951", rtAnd, true},
        {u"Abt. Oct 1950 or Nov 1950", "ABT OCT 1950", "NOV 1950", rtOr, false},
        {u"1950 - 1955 - 1960", "1950", "1955", rtTo, true},
    };
    for (const Case &c : cases) {
        QString start, end;
        TFlexRangeType type = rtUntil;
        bool error = true;
        SplitRangeText(QStringView(c.text), start, end, type, error);
        const std::string label = QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(error, c.error) << label;
        EXPECT_EQ(type, c.type) << label;
        if (!c.error) {
            EXPECT_EQ(start, QString::fromLatin1(c.start)) << label;
            EXPECT_EQ(end, QString::fromLatin1(c.end)) << label;
        }
    }
}

TEST_F(FlexDateText, ReadingOneDate)
{
    struct Case {
        const char16_t *text;
        Order order;
        bool error;
        TFlexDate date; // only checked without error
    };
    const Case cases[] = {
        {u"", Order::Both, false, ClearedFlexDate()},
        {u"   ", Order::Both, false, ClearedFlexDate()},
        {u"Monday", Order::Both, false, ClearedFlexDate()},
        {u"about", Order::Both, false, ClearedFlexDate()},
        {u"5 May 1950", Order::Both, false, D(1950, 5, 5)},
        {u"Dec. 25,1950", Order::Both, false, D(1950, 12, 25)},
        {u"5may1950", Order::Both, false, D(1950, 5, 5)},
        {u"abt 1950", Order::Both, false, D(1950, 0, 0, fmAbout)},
        {u"Monday, 25 December 1950", Order::Both, false, D(1950, 12, 25)},
        {u"Bef. Sept 1950", Order::Both, false, D(1950, 9, 0, fmBefore)},
        {u"calc 1950", Order::Both, false, D(1950, 0, 0, fmCalculated)},
        {u"Est. 1950", Order::Both, false, D(1950, 0, 0, fmEstimated)},
        {u"aft. 1 jan 1950", Order::Both, false, D(1950, 1, 1, fmAfter)},
        // Digits follow the locale's order.
        {u"12/25/1950", Order::MonthFirst, false, D(1950, 12, 25)},
        {u"12/25/1950", Order::DayFirst, true, {}},
        {u"25/12/1950", Order::DayFirst, false, D(1950, 12, 25)},
        {u"25/12/1950", Order::MonthFirst, true, {}},
        {u"12-25-1950", Order::MonthFirst, false, D(1950, 12, 25)},
        {u"4/5/1950", Order::DayFirst, false, D(1950, 5, 4)},
        {u"4/5/1950", Order::MonthFirst, false, D(1950, 4, 5)},
        {u"3/1950", Order::Both, false, D(1950, 3)},
        {u"1950/3", Order::Both, true, {}},
        {u"0/1950", Order::Both, true, {}},
        {u"/1950", Order::Both, true, {}},
        // Bare numbers: the day (31 or less) first, then the year.
        {u"5 12 1950", Order::Both, true, {}},
        {u"25.12.1950", Order::Both, true, {}},
        {u"1950 5", Order::Both, false, D(1950, 5)},
        {u"5 1950", Order::Both, false, D(1950, 5)},
        {u"20 1950", Order::Both, false, D(1950, 0, 20)},
        {u"25 Dec", Order::Both, false, D(0, 12, 25)},
        // Two-digit years.
        {u"7 Jun 05", Order::Both, false, D(2005, 6, 7)},
        {u"7 Jun 45", Order::Both, false, D(1945, 6, 7)},
        {u"7 Jun 10", Order::Both, false, D(2010, 6, 7)},
        {u"7 Jun 11", Order::Both, false, D(1911, 6, 7)},
        {u"Jun 00", Order::Both, false, D(2000, 6)}, // 00 is the year 2000, as 01 is 2001
        // Month lengths and the year limit.
        {u"29 Feb 1900", Order::Both, true, {}},
        {u"31 Apr 1950", Order::Both, true, {}},
        {u"29 Feb 1700", Order::Both, false, D(1700, 2, 29)},
        {u"29 Feb", Order::Both, false, D(0, 2, 29)},
        {u"3000", Order::Both, false, D(3000)},
        {u"3001", Order::Both, true, {}},
        {u"40000", Order::Both, true, {}},
        {u"123456789012345678901234567890", Order::Both, true, {}},
        {u"99999999999999999999/1950", Order::Both, true, {}},
        // Words that are not allowed.
        {u"Jan Feb 1950", Order::Both, true, {}},
        {u"about about 1950", Order::Both, true, {}},
        {u"thirty", Order::Both, true, {}},
        {u"25 D\u00e9cembre 1950", Order::Both, true, {}},
    };
    for (const Case &c : cases) {
        for (TDateOrder order : {TDateOrder::DayFirst, TDateOrder::MonthFirst}) {
            if ((c.order == Order::DayFirst && order != TDateOrder::DayFirst)
                || (c.order == Order::MonthFirst && order != TDateOrder::MonthFirst))
                continue;
            SetFlexDateOrder(order);
            bool error = !c.error;
            const TFlexDate date = TextToFlexDate(QStringView(c.text), error);
            const std::string label = QString::fromUtf16(c.text).toStdString()
                                      + (order == TDateOrder::DayFirst ? " (day first)" : " (month first)");
            EXPECT_EQ(error, c.error) << label;
            if (!c.error) {
                EXPECT_EQ(date, c.date) << label;
            }
        }
    }
}

TEST_F(FlexDateText, ErrorKeepsWhatWasRead)
{
    // A reader that uses a date as read gets the parts before the fault, not normalised.
    bool error = false;
    EXPECT_EQ(TextToFlexDate(u"abt 29 Feb 1900", error), D(1900, 2, 29, fmAbout));
    EXPECT_TRUE(error);
    EXPECT_EQ(TextToFlexDate(u"5 Jun 5000", error), D(5000, 6, 5));
    EXPECT_TRUE(error);
    EXPECT_EQ(TextToFlexDate(u"5 Jun 40000", error), D(0, 6, 5));
    EXPECT_TRUE(error);
    EXPECT_EQ(TextToFlexDate(u"bef 5 Jun xyz", error), D(0, 6, 5, fmBefore));
    EXPECT_TRUE(error);
}

TEST_F(FlexDateText, ReadingRanges)
{
    struct Case {
        const char16_t *text;
        bool error;
        TFlexDateRange range;
    };
    const TFlexDate none = ClearedFlexDate();
    const Case cases[] = {
        {u"", false, ClearedFlexDateRange()},
        {u"1950-1955", false, {D(1950), D(1955), rtTo}},
        {u"1950 - 1955", false, {D(1950), D(1955), rtTo}},
        {u"25-12-1950", false, {D(1950, 12, 25), none, rtSingle}}, // day first: two dashes make one date
        {u"Bet. 1950 and 1955", false, {D(1950), D(1955), rtBetween}},
        {u"between 1950 and 1955", false, {D(1950), D(1955), rtBetween}},
        {u"From 1950 - 1955", false, {D(1950), D(1955), rtFromTo}},
        {u"from 1950 to 1955", false, {D(1950), D(1955), rtFromTo}},
        {u"1950 or 1955", false, {D(1950), D(1955), rtOr}},
        {u"1950 through 1955", false, {D(1950), D(1955), rtThrough}},
        {u"1950 until 1955", false, {D(1950), D(1955), rtUntil}},
        {u"1950 and 1951 and 1952", true, {}},
        {u"1950 to xyz", true, {}},
        {u"between 1950", false, {D(1950), none, rtSingle}},
        {u"to 1950", false, {none, D(1950), rtTo}},
        {u"1955 to 1950", false, {D(1950), D(1955), rtTo}},
        {u"Bef 1950 and Aft 1960", false, {D(1950, 0, 0, fmBefore), D(1960, 0, 0, fmAfter), rtAnd}},
        {u"Aft 1950 and Bef 1960", false, {D(1950, 0, 0, fmAfter), D(1960, 0, 0, fmBefore), rtThrough}},
        {u"1950 to 1950", false, {D(1950), none, rtSingle}},
        // Filling one end from the other.
        {u"5 to 10 Jun 1950", false, {D(1950, 6, 5), D(1950, 6, 10), rtTo}},
        {u"Jun to Aug 1950", false, {D(1950, 6), D(1950, 8), rtTo}},
        {u"5 to Jun 1950", false, {D(1950, 5), D(1950, 6), rtTo}},
        {u"5 Jun 1950 to 10", false, {D(1950, 6, 5), D(1950, 6, 10), rtTo}},
        {u"Jun 1950 to Aug", false, {D(1950, 6), D(1950, 8), rtTo}},
        // No month at the start: nothing is filled, and August would go without the year the text gives.
        {u"1950 to Aug", true, {}},
        {u"to 44 B.C.", false, {none, D(-44), rtTo}},
        // A lone day of no month and no year is no date.
        {u"1/-1", true, {}},
        {u"Jan to 1", true, {}},
        {u"May 2009 and 2", true, {}},
        // Written with the marks of its missing month and year, it is the day the long form printed.
        {u"1 ??? ???? to January ????", false, {D(0, 0, 1), D(0, 1), rtTo}},
    };
    for (const Case &c : cases) {
        bool error = !c.error;
        const TFlexDateRange range = TextToFlexDateRange(QStringView(c.text), error);
        const std::string label = QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(error, c.error) << label;
        if (!c.error) {
            EXPECT_EQ(range, c.range) << label;
        }
    }
}

// A four-digit year, a hyphen and a two-digit month 01 to 12 is that month, as spreadsheets and other
// programs write it, in either order of day and month, alone, as one end of a range or in a date box's
// single date; a year and a later year's last digits stay a range.
TEST_F(FlexDateText, YearAndMonthWithAHyphenIsThatMonth)
{
    struct Case {
        const char16_t *text;
        bool error;
        TFlexDateRange range;
    };
    const TFlexDate none = ClearedFlexDate();
    const Case cases[] = {
        {u"1986-03", false, {D(1986, 3), none, rtSingle}},
        {u"2006-12", false, {D(2006, 12), none, rtSingle}},
        {u"1950-01", false, {D(1950, 1), none, rtSingle}},
        {u"0014-08", false, {D(14, 8), none, rtSingle}},
        {u"abt 1986-03", false, {D(1986, 3, 0, fmAbout), none, rtSingle}},
        {u"1986-03 to 1987-11", false, {D(1986, 3), D(1987, 11), rtTo}},
        {u"1986-03 - 1987-11", false, {D(1986, 3), D(1987, 11), rtTo}},
        {u"from 1986-03 to 1990", false, {D(1986, 3), D(1990), rtFromTo}},
        {u"between 1986-03 and 1986-05", false, {D(1986, 3), D(1986, 5), rtBetween}},
        // Ranges of years.
        {u"1950-55", false, {D(1950), D(1955), rtTo}},
        {u"1950-1955", false, {D(1950), D(1955), rtTo}},
        // A month of one digit; a second year that cannot be a month.
        {u"1986-3", false, {D(1986, 3), none, rtSingle}},
        {u"1986-13", true, {}}, // 1913 is no later year
        {u"3000 to 45", true, {}}, // nor is a year past the last
        {u"5000-03", true, {}},
    };
    for (TDateOrder order : {TDateOrder::DayFirst, TDateOrder::MonthFirst}) {
        SetFlexDateOrder(order);
        for (const Case &c : cases) {
            const std::string label = QString::fromUtf16(c.text).toStdString()
                                      + (order == TDateOrder::DayFirst ? " (day first)" : " (month first)");
            bool error = !c.error;
            const TFlexDateRange range = TextToFlexDateRange(QStringView(c.text), error);
            EXPECT_EQ(error, c.error) << label;
            if (!c.error) {
                EXPECT_EQ(range, c.range) << label;
            }
            // A single date reads the same as one date.
            if (!c.error && c.range.RangeType == rtSingle) {
                const TFlexDate date = TextToFlexDate(QStringView(c.text), error);
                EXPECT_FALSE(error) << label;
                EXPECT_EQ(date, c.range.StartDate) << label;
            }
        }
    }
}

// A text and what it reads as, in both orders of day and month unless the case says otherwise: the
// range, or an Error. A single date reads the same as one date (TextToFlexDate) too; a reader of one date
// takes every hyphen for a separator, so what a range cannot read it may.
struct ReadCase {
    const char16_t *text;
    bool error;
    TFlexDateRange range;
    Order order = Order::Both;
};

void expectReadings(std::initializer_list<ReadCase> cases)
{
    for (const ReadCase &c : cases) {
        for (TDateOrder order : {TDateOrder::DayFirst, TDateOrder::MonthFirst}) {
            if ((c.order == Order::DayFirst && order != TDateOrder::DayFirst)
                || (c.order == Order::MonthFirst && order != TDateOrder::MonthFirst))
                continue;
            SetFlexDateOrder(order);
            const std::string label = QString::fromUtf16(c.text).toStdString()
                                      + (order == TDateOrder::DayFirst ? " (day first)" : " (month first)");
            bool error = !c.error;
            const TFlexDateRange range = TextToFlexDateRange(c.text, error);
            EXPECT_EQ(error, c.error) << label;
            if (!c.error) {
                EXPECT_EQ(range, c.range) << label;
            }
            if (!c.error && c.range.RangeType == rtSingle) {
                const TFlexDate date = TextToFlexDate(c.text, error);
                EXPECT_FALSE(error) << label << " as one date";
                EXPECT_EQ(date, c.range.StartDate) << label << " as one date";
            }
        }
    }
}

const TFlexDate none = ClearedFlexDate();

// A word is a date word only when it is the key or a beginning of the word the key stands for: a word
// that only begins like one (Deceased, Married, Julian, Andover) is no date word, and the text cannot be
// read.
TEST_F(FlexDateText, OnlyDateWordsAreRead)
{
    expectReadings({
        {u"Deceased", true, {}},
        {u"DECEASED", true, {}},
        {u"Married 1950", true, {}},
        {u"Mayor 1970", true, {}},
        {u"Maybe 1900", true, {}},
        {u"Andover 1990", true, {}},
        {u"1950 Order 1960", true, {}},
        {u"JULIAN 918 BCE", true, {}},
        {u"AFT JULIAN 90", true, {}},
        {u"Abouts 1950", true, {}},
        {u"Tomorrow 1950", true, {}},
        // The keys, the words and their beginnings.
        {u"Dec 1950", false, {D(1950, 12), none, rtSingle}},
        {u"Decem 1950", false, {D(1950, 12), none, rtSingle}},
        {u"December 1950", false, {D(1950, 12), none, rtSingle}},
        {u"Sept. 1950", false, {D(1950, 9), none, rtSingle}},
        {u"abt 1950", false, {D(1950, 0, 0, fmAbout), none, rtSingle}},
        {u"abou 1950", false, {D(1950, 0, 0, fmAbout), none, rtSingle}},
        {u"Calc. 1950", false, {D(1950, 0, 0, fmCalculated), none, rtSingle}},
        {u"Thurs, 25 Dec 1950", false, {D(1950, 12, 25), none, rtSingle}},
        {u"betw 1950 and 1955", false, {D(1950), D(1955), rtBetween}},
        {u"1950 thru 1955", false, {D(1950), D(1955), rtThrough}},
        {u"1950 thro 1955", false, {D(1950), D(1955), rtThrough}},
        {u"1950 untl 1955", true, {}},
    });
}

// A month and a year of two digits joined by a hyphen (Mar-86), as spreadsheets write a mmm-yy cell, is
// that month of that year.
TEST_F(FlexDateText, MonthAndTwoDigitYearWithAHyphen)
{
    expectReadings({
        {u"Mar-86", false, {D(1986, 3), none, rtSingle}},
        {u"Dec-99", false, {D(1999, 12), none, rtSingle}},
        {u"Jan-00", false, {D(2000, 1), none, rtSingle}},
        {u"Aug-01", false, {D(2001, 8), none, rtSingle}},
        {u"Jun-10", false, {D(2010, 6), none, rtSingle}},
        {u"Mar-1986", false, {D(1986, 3), none, rtSingle}},
        {u"abt Mar-86", false, {D(1986, 3, 0, fmAbout), none, rtSingle}},
        {u"Mar-86 to Jun-87", false, {D(1986, 3), D(1987, 6), rtTo}},
        {u"Mar-86 - Jun-87", false, {D(1986, 3), D(1987, 6), rtTo}},
        // A hyphen between the parts of two dates joins the dates.
        {u"May 1850-Jun 1900", false, {D(1850, 5), D(1900, 6), rtTo}},
        {u"Jan 1950-Dec 1960", false, {D(1950, 1), D(1960, 12), rtTo}},
        {u"5 May-10 June 1950", false, {D(1950, 5, 5), D(1950, 6, 10), rtTo}},
        {u"1 Jan 1950-31 Dec 1960", false, {D(1950, 1, 1), D(1960, 12, 31), rtTo}},
        {u"Jan-Mar 1950", false, {D(1950, 1), D(1950, 3), rtTo}},
        // A day and a month word.
        {u"10-Jun", false, {D(0, 6, 10), none, rtSingle}},
        {u"1-Jan-86", false, {D(1986, 1, 1), none, rtSingle}},
        // A month and one digit says no year.
        {u"Mar-5", true, {}},
    });
}

// "00" as a year is 2000, as "01" is 2001; a lone 0 is no year, nor is 0000.
TEST_F(FlexDateText, TheYear2000WrittenAs00)
{
    expectReadings({
        {u"1-Jan-00", false, {D(2000, 1, 1), none, rtSingle}},
        {u"31-Dec-00", false, {D(2000, 12, 31), none, rtSingle}},
        {u"1 Jan 00", false, {D(2000, 1, 1), none, rtSingle}},
        {u"Jun 5, 00", false, {D(2000, 6, 5), none, rtSingle}},
        {u"1/1/00", false, {D(2000, 1, 1), none, rtSingle}},
        {u"12/31/00", false, {D(2000, 12, 31), none, rtSingle}, Order::MonthFirst},
        {u"1 Jan 01", false, {D(2001, 1, 1), none, rtSingle}},
        {u"1 Jan 0", true, {}},
        {u"1 Jan 0000", true, {}},
        {u"0 Jan 1950", true, {}},
    });
}

// One hyphen between numbers: a year and a month of one or two digits either way round is that month; a
// year of four digits and two more digits that cannot be a month is a range of years when they make a
// later year; anything else of this shape cannot be read.
TEST_F(FlexDateText, OneHyphenBetweenNumbers)
{
    expectReadings({
        {u"12-2006", false, {D(2006, 12), none, rtSingle}},
        {u"03-1986", false, {D(1986, 3), none, rtSingle}},
        {u"3-1986", false, {D(1986, 3), none, rtSingle}},
        {u"1986-3", false, {D(1986, 3), none, rtSingle}},
        {u"1986-03", false, {D(1986, 3), none, rtSingle}},
        {u"1914-18", false, {D(1914), D(1918), rtTo}},
        {u"1912-13", false, {D(1912), D(1913), rtTo}},
        {u"1920-25", false, {D(1920), D(1925), rtTo}},
        {u"1939-45", false, {D(1939), D(1945), rtTo}},
        {u"1950-55", false, {D(1950), D(1955), rtTo}},
        {u"1914 - 18", false, {D(1914), D(1918), rtTo}},
        {u"1914 to 18", false, {D(1914), D(1918), rtTo}},
        {u"abt 1914-18", false, {D(1914, 0, 0, fmAbout), D(1918), rtTo}},
        {u"1950-1955", false, {D(1950), D(1955), rtTo}},
        // No later year, no month, no year: nothing that can be read.
        {u"1986-13", true, {}},
        {u"1986-00", true, {}},
        {u"3000 to 45", true, {}},
        {u"3000-15", true, {}},
        {u"0000-03", true, {}},
        {u"-1", true, {}},
        {u"1986-03/04", true, {}},
        {u"5-10", true, {}},
        {u"12-86", true, {}},
        {u"13-2006", true, {}},
        {u"1950 to 5", true, {}},
        // Two hyphens: a date with its parts.
        {u"12-25-1950", false, {D(1950, 12, 25), none, rtSingle}, Order::MonthFirst},
        {u"25-12-1950", false, {D(1950, 12, 25), none, rtSingle}, Order::DayFirst},
    });
}

// Numbers that are no date: a decimal number, a number with a stray mark, a day with a year of one digit.
// A number with an era is a year.
TEST_F(FlexDateText, StrayNumbersAreNoDate)
{
    expectReadings({
        {u"60.5", true, {}},
        {u"12.5", true, {}},
        {u"2.5", true, {}},
        {u"15.5.", true, {}},
        {u"1.2.", true, {}},
        {u"1950.5", true, {}},
        {u"10+", true, {}},
        {u"10", true, {}},
        {u"+", false, ClearedFlexDateRange()},
        {u"5? BC", false, {D(-5), none, rtSingle}},
        {u"1950.", false, {D(1950), none, rtSingle}},
        {u"Dec. 25, 1950.", false, {D(1950, 12, 25), none, rtSingle}},
    });
}

// Two dates joined by "or" keep the order and the era they are written with; a second year of two digits
// completes the first.
TEST_F(FlexDateText, DatesJoinedByOr)
{
    expectReadings({
        {u"1030 or 36", false, {D(1030), D(1036), rtOr}},
        {u"1950 or 55", false, {D(1950), D(1955), rtOr}},
        {u"58 or 82", false, {D(1958), D(1982), rtOr}},
        {u"abt. 824 BC or 620 BC", false, {D(-824, 0, 0, fmAbout), D(-620), rtOr}},
        {u"1030 or 25", true, {}},
        {u"1950 or 1955", false, {D(1950), D(1955), rtOr}},
    });
}

// A year written first with its month and day (ISO 8601) means the same in every locale.
TEST_F(FlexDateText, IsoDatesInEveryLocale)
{
    expectReadings({
        {u"1986-03-15", false, {D(1986, 3, 15), none, rtSingle}},
        {u"1986/03/15", false, {D(1986, 3, 15), none, rtSingle}},
        {u"1986-3-5", false, {D(1986, 3, 5), none, rtSingle}},
        {u"abt 1986-03-15", false, {D(1986, 3, 15, fmAbout), none, rtSingle}},
        {u"1986-03-15 to 1987-01-02", false, {D(1986, 3, 15), D(1987, 1, 2), rtTo}},
        {u"1986-13-15", true, {}},
        {u"1986-02-30", true, {}},
    });
}

TEST_F(FlexDateText, WeekdaysAgreeWithTheGregorianCalendarFrom1753)
{
    EXPECT_EQ(FlexDayOfWeek(1950, 12, 25), 2);
    EXPECT_EQ(FlexDayOfWeek(1752, 12, 31), 0);
    EXPECT_EQ(FlexDayOfWeek(1950, 0, 25), 0);
    EXPECT_EQ(FlexDayOfWeek(1950, 12, 0), 0);
    // QDate counts Monday = 1 .. Sunday = 7; we count Sunday = 1 .. Saturday = 7.
    for (QDate day(1753, 1, 1); day <= QDate(3000, 12, 31); day = day.addDays(1)) {
        const int expected = day.dayOfWeek() % 7 + 1;
        if (FlexDayOfWeek(day.year(), day.month(), day.day()) != expected) {
            ADD_FAILURE() << day.toString(Qt::ISODate).toStdString();
            break;
        }
    }
}

TEST_F(FlexDateText, PrintingDates)
{
    struct Case {
        TFlexDate date;
        bool longForm, weekday;
        const char *text;
    };
    const Case cases[] = {
        {D(1950, 12, 25), false, false, "25 Dec 1950"},
        {D(1950, 12, 25, fmAbout), true, true, "About Monday, 25 December 1950"},
        {D(1950, 12, 25), false, true, "Monday, 25 Dec 1950"},
        {D(1950, 0, 0, fmAbout), false, false, "Abt. 1950"},
        {D(1950, 12), false, false, "Dec 1950"},
        {D(0, 12, 25), false, false, "25 Dec ????"},
        {D(0, 0, 25), false, false, "25 ??? ????"},
        {D(1950, 0, 25), false, false, "25 ??? 1950"},
        {D(1700, 12, 25, fmBefore), true, true, "Before 25 December 1700"},
        {D(1753, 1, 1), true, true, "Monday, 1 January 1753"},
        {D(1950, 0, 0, fmCalculated), true, false, "Calculated 1950"},
        {D(1950, 0, 0, fmEstimated), false, false, "Est. 1950"},
        {D(1950, 0, 0, fmAfter), false, false, "Aft. 1950"},
        {D(1950, 0, 0, fmBefore), false, false, "Bef. 1950"},
        {ClearedFlexDate(), true, true, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FlexDateToText(c.date, c.longForm, c.weekday), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(FlexDateText, PrintingRanges)
{
    struct Case {
        TFlexRangeType type;
        const char *longText, *shortText;
    };
    const Case cases[] = {
        {rtSingle, "May 1950", "May 1950"},
        {rtAnd, "May 1950 and 1955", "May 1950 and 1955"},
        {rtBetween, "Between May 1950 and 1955", "Bet. May 1950 and 1955"},
        {rtFromTo, "From May 1950 to 1955", "From May 1950 - 1955"},
        {rtOr, "May 1950 or 1955", "May 1950 or 1955"},
        {rtThrough, "May 1950 through 1955", "May 1950 - 1955"},
        {rtTo, "May 1950 to 1955", "May 1950 - 1955"},
        {rtUntil, "May 1950 until 1955", "May 1950 - 1955"},
        {static_cast<TFlexRangeType>(9), "May 1950", "May 1950"},
    };
    for (const Case &c : cases) {
        const TFlexDateRange range{D(1950, 5), D(1955), c.type};
        EXPECT_EQ(FlexDateRangeToText(range, true, false), QString::fromLatin1(c.longText)) << c.longText;
        EXPECT_EQ(FlexDateRangeToText(range, false, false), QString::fromLatin1(c.shortText)) << c.shortText;
    }
    const TFlexDateRange openStart{ClearedFlexDate(), D(1950), rtTo};
    EXPECT_EQ(FlexDateRangeToText(openStart, true, false), QStringLiteral(" to 1950"));
    EXPECT_EQ(FlexDateRangeToText(openStart, false, false), QStringLiteral(" - 1950"));

    // The short form of a through range reads back as a to range.
    bool error = true;
    const TFlexDateRange back = TextToFlexDateRange(FlexDateRangeToText({D(1950), D(1955), rtThrough}, false, false), error);
    EXPECT_FALSE(error);
    EXPECT_EQ(back, (TFlexDateRange{D(1950), D(1955), rtTo}));
}

TEST_F(FlexDateText, YearsBeforeChristReadAndPrintBack)
{
    struct Case {
        const char16_t *text;
        TFlexDateRange range;
        const char *shortText, *longText;
    };
    const TFlexDate none = ClearedFlexDate();
    const Case cases[] = {
        {u"44 B.C.", {D(-44), none, rtSingle}, "44 B.C.", "44 B.C."},
        {u"15 Mar 44 BC", {D(-44, 3, 15), none, rtSingle}, "15 Mar 44 B.C.", "15 March 44 B.C."},
        {u"abt 3 B.C.", {D(-3, 0, 0, fmAbout), none, rtSingle}, "Abt. 3 B.C.", "About 3 B.C."},
        {u"Mar 5 BCE", {D(-5, 3), none, rtSingle}, "Mar 5 B.C.", "March 5 B.C."},
        {u"5 15 B.C.", {D(-15, 5), none, rtSingle}, "May 15 B.C.", "May 15 B.C."},
        {u"20 1950 B.C.", {D(-1950, 0, 20), none, rtSingle}, "20 ??? 1950 B.C.", "20 ??? 1950 B.C."},
        {u"32768 B.C.", {D(-32768), none, rtSingle}, "32768 B.C.", "32768 B.C."},
        {u"bet 10 B.C. and 5 B.C.", {D(-10), D(-5), rtBetween}, "Bet. 10 B.C. and 5 B.C.",
         "Between 10 B.C. and 5 B.C."},
        {u"Jun to Aug 44 B.C.", {D(-44, 6), D(-44, 8), rtTo}, "Jun 44 B.C. - Aug 44 B.C.",
         "June 44 B.C. to August 44 B.C."},
        {u"44 B.C. to 140", {D(-44), D(140), rtTo}, "44 B.C. - 0140", "44 B.C. to 0140"},
        {u"bef 1 B.C. or aft 1950", {D(-1, 0, 0, fmBefore), D(1950, 0, 0, fmAfter), rtOr},
         "Bef. 1 B.C. or Aft. 1950", "Before 1 B.C. or After 1950"},
    };
    for (const Case &c : cases) {
        const std::string label = QString::fromUtf16(c.text).toStdString();
        bool error = true;
        TFlexDateRange range = TextToFlexDateRange(c.text, error);
        ASSERT_FALSE(error) << label;
        EXPECT_EQ(range, c.range) << label;
        EXPECT_EQ(FlexDateRangeToText(range, false, false), QString::fromLatin1(c.shortText)) << label;
        EXPECT_EQ(FlexDateRangeToText(range, true, true), QString::fromLatin1(c.longText)) << label;
        // What is printed reads back as the same range, in both forms.
        for (const char *printed : {c.shortText, c.longText}) {
            TFlexDateRange back = TextToFlexDateRange(QString::fromLatin1(printed), error);
            EXPECT_FALSE(error) << printed;
            if (back.RangeType == rtTo && range.RangeType != rtTo && IsContinuousRangeType(range.RangeType))
                back.RangeType = range.RangeType; // the short form writes every continuous range with " - "
            EXPECT_EQ(back, range) << printed;
        }
    }

    const char16_t *refused[] = {u"B.C.", u"0 B.C.", u"32769 B.C.", u"44 B.C. B.C.", u"Mar B.C.", u"44 B"};
    for (const char16_t *text : refused) {
        bool error = false;
        (void)TextToFlexDateRange(text, error);
        EXPECT_TRUE(error) << QString::fromUtf16(text).toStdString();
    }
}

// The marks of a part not given and years written with more than two digits are read as written, so
// what the long form prints reads back.
TEST_F(FlexDateText, MarksAndLongYearsAreReadAsWritten)
{
    struct Case {
        const char16_t *text;
        bool error;
        TFlexDateRange range;
    };
    const TFlexDate none = ClearedFlexDate();
    const Case cases[] = {
        {u"0014", false, {D(14), none, rtSingle}},
        {u"19 August 0014", false, {D(14, 8, 19), none, rtSingle}},
        {u"About 0014", false, {D(14, 0, 0, fmAbout), none, rtSingle}},
        {u"August 014", false, {D(14, 8), none, rtSingle}},
        {u"Between 0014 and 0052", false, {D(14), D(52), rtBetween}},
        {u"5 0014", false, {D(14, 5), none, rtSingle}}, // a small number beside a year is still its month
        {u"19 Aug 14", false, {D(1914, 8, 19), none, rtSingle}}, // what users type keeps its meaning
        {u"14", true, {}}, // a day of no month and no year is no date
        {u"14 ??? ????", false, {D(0, 0, 14), none, rtSingle}},
        {u"5 ??? 1950", false, {D(1950, 0, 5), none, rtSingle}},
        {u"5 1950", false, {D(1950, 5), none, rtSingle}},
        {u"5 ??? 14 B.C.", false, {D(-14, 0, 5), none, rtSingle}},
        {u"25 December ????", false, {D(0, 12, 25), none, rtSingle}},
        {u"1950?", false, {D(1950), none, rtSingle}}, // a stray question mark says nothing
        {u"abt 1950??", false, {D(1950, 0, 0, fmAbout), none, rtSingle}},
        {u"June ???? to August 1950", false, {D(0, 6), D(1950, 8), rtTo}},
        {u"June to August 1950", false, {D(1950, 6), D(1950, 8), rtTo}},
        {u"5 ??? ???? to June 1950", false, {D(0, 0, 5), D(1950, 6), rtTo}},
        {u"5 ??? 1950 to 10 June 1950", false, {D(1950, 0, 5), D(1950, 6, 10), rtTo}},
        {u"10 June 1950 to 15 ??? 1950", false, {D(1950, 0, 15), D(1950, 6, 10), rtTo}}, // no month sorts first
        {u"Jan ??? 1950", true, {}},
        {u"???? 1950", true, {}},
        {u"5 ???? 1950", true, {}},
        {u"1950 0014", true, {}},
    };
    for (const Case &c : cases) {
        const std::string label = QString::fromUtf16(c.text).toStdString();
        for (TDateOrder order : {TDateOrder::DayFirst, TDateOrder::MonthFirst}) {
            SetFlexDateOrder(order);
            bool error = !c.error;
            const TFlexDateRange range = TextToFlexDateRange(c.text, error);
            EXPECT_EQ(error, c.error) << label;
            if (!c.error) {
                EXPECT_EQ(range, c.range) << label;
            }
            if (!c.error && c.range.RangeType == rtSingle) {
                EXPECT_EQ(TextToFlexDate(c.text, error), c.range.StartDate) << label;
                EXPECT_FALSE(error) << label;
            }
        }
    }
}

// Both forms write a year below 1000 with four digits: a list that shows 19 Aug 14 for the year 14 says
// 1914 to its reader, and 999 beside 1950 in a column reads as a slip. Years before Christ are written as
// they are, since the era already says which year it is.
TEST_F(FlexDateText, YearsBelowAThousandArePrintedWithFourDigits)
{
    struct Case {
        TFlexDateRange range;
        const char *shortText, *longText;
    };
    const TFlexDate none = ClearedFlexDate();
    const Case cases[] = {
        {{D(14, 8, 19), none, rtSingle}, "19 Aug 0014", "19 August 0014"},
        {{D(999, 0, 0, fmAbout), none, rtSingle}, "Abt. 0999", "About 0999"},
        {{D(1), none, rtSingle}, "0001", "0001"},
        {{D(99, 12), none, rtSingle}, "Dec 0099", "December 0099"},
        {{D(100, 0, 5), none, rtSingle}, "5 ??? 0100", "5 ??? 0100"},
        {{D(1000, 1, 1), none, rtSingle}, "1 Jan 1000", "1 January 1000"},
        {{D(14), D(999), rtTo}, "0014 - 0999", "0014 to 0999"},
        {{D(52, 0, 0, fmBefore), D(140, 0, 0, fmAfter), rtBetween}, "Bet. Bef. 0052 and Aft. 0140",
         "Between Before 0052 and After 0140"},
        {{D(-14), D(14), rtOr}, "14 B.C. or 0014", "14 B.C. or 0014"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FlexDateRangeToText(c.range, false, false).toStdString(), c.shortText);
        EXPECT_EQ(FlexDateRangeToText(c.range, true, true).toStdString(), c.longText);
    }
}


// Every value a date field can hold once normalised, as the project stores it: years before Christ, the
// years 1 to 99 and 100 to 999, the Julian month lengths up to 1752 and the Gregorian ones after, the years
// a dual date gives (1731/32 is 1732), every qualifier, dates with any part missing.
std::vector<TFlexDate> dateDomain()
{
    std::vector<int> years;
    for (int y = 1; y <= 120; ++y)
        years.push_back(y);
    for (int y = 121; y <= 999; y += 11)
        years.push_back(y);
    for (int y = 1; y <= 40; ++y)
        years.push_back(-y);
    for (int y : {0, 200, 400, 500, 999, -99, -100, -753, -4713, -32768, 1000, 1066, 1582, 1600, 1700, 1731, 1732,
                  1751, 1752, 1753, 1800, 1900, 1950, 1999, 2000, 2024, 2999, 3000})
        years.push_back(y);
    std::vector<TFlexDate> dates;
    size_t n = 0;
    const auto add = [&](int year, int month, int day) {
        TFlexDate date = D(year, month, day, static_cast<TFlexModifier>(n++ % fmEmpty));
        NormalizeFlexDate(date);
        dates.push_back(date);
    };
    for (int year : years) {
        add(year, 0, 0);
        for (int day : {5, 20, 31})
            add(year, 0, day); // a day of a month not given
        for (int month = 1; month <= 12; ++month) {
            add(year, month, 0);
            for (int day : {12, 13, int(FlexDaysInMonth(month, year))})
                add(year, month, day);
        }
        add(year, 2, 29); // a leap day by the Julian rule up to 1752, by the Gregorian one after
    }
    // Every day of every month, with every qualifier, in a few years of each kind.
    for (int year : {0, 14, 1700, -44})
        for (int month = 0; month <= 12; ++month)
            for (int day = 0; day <= 31; ++day)
                for (int modifier = fmExact; modifier < fmEmpty; ++modifier) {
                    TFlexDate date = D(year, month, day, static_cast<TFlexModifier>(modifier));
                    NormalizeFlexDate(date);
                    dates.push_back(date);
                }
    return dates;
}

// A value set by the program (a topic's date, a stored filter, an imported event) is shown as its long
// form and read again from it: it must come back unchanged, whatever it is.
TEST_F(FlexDateText, EveryStoredValueReadsBackFromItsLongForm)
{
    const std::vector<TFlexDate> domain = dateDomain();
    int failures = 0;
    const auto check = [&failures](const TFlexDateRange &range, bool weekday) {
        const QString text = FlexDateRangeToText(range, true, weekday);
        bool error = true;
        const TFlexDateRange back = TextToFlexDateRange(text, error);
        if ((error || back != range) && ++failures <= 20)
            ADD_FAILURE() << text.toStdString() << " read as " << FlexDateRangeToText(back, true, false).toStdString()
                          << (error ? " (error)" : "");
    };
    size_t i = 0;
    for (const TFlexDate &date : domain) {
        SetFlexDateOrder(i++ % 2 ? TDateOrder::DayFirst : TDateOrder::MonthFirst);
        check(MakeFlexDateRange(date), i % 3 == 0);
        // A date box for one date reads the same text.
        bool error = true;
        const QString text = FlexDateToText(date, true, true);
        if (i % 3 == 1 && (TextToFlexDate(text, error) != date || error) && ++failures <= 20)
            ADD_FAILURE() << text.toStdString() << " as one date";
    }
    // Ranges of every type from any two values, an open start among them.
    std::mt19937 rng(1914);
    std::uniform_int_distribution<size_t> pick(0, domain.size() - 1);
    for (int type = rtAnd; type <= rtUntil; ++type) {
        for (int k = 0; k < 1500; ++k) {
            TFlexDateRange range{k % 20 == 0 ? ClearedFlexDate() : domain[pick(rng)], domain[pick(rng)],
                                 static_cast<TFlexRangeType>(type)};
            NormalizeFlexDateRange(range);
            SetFlexDateOrder(k % 2 ? TDateOrder::DayFirst : TDateOrder::MonthFirst);
            check(range, k % 3 == 0);
        }
    }
    EXPECT_EQ(failures, 0);
}

// A date from the year 100 on whose parts are given from the year down: a year, a month of a year or a
// whole date.
TFlexDate randomPrintableDate(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> year(100, 3000), month(1, 12), form(0, 2), modifier(0, 5);
    TFlexDate date = D(year(rng), 0, 0, static_cast<TFlexModifier>(modifier(rng)));
    const int f = form(rng);
    if (f >= 1)
        date.Month = uint8_t(month(rng));
    if (f == 2)
        date.Day = uint8_t(std::uniform_int_distribution<int>(1, FlexDaysInMonth(date.Month, date.Year))(rng));
    return date;
}

// What the list shows, copied into a date box or a spreadsheet and read again, is the date the list
// showed: the short form of every value a date can hold reads back as that value.
TEST_F(FlexDateText, EveryStoredValueReadsBackFromItsShortForm)
{
    int failures = 0;
    size_t i = 0;
    for (const TFlexDate &date : dateDomain()) {
        SetFlexDateOrder(i++ % 2 ? TDateOrder::DayFirst : TDateOrder::MonthFirst);
        const QString text = FlexDateToText(date, false, false);
        bool error = true;
        const TFlexDate back = TextToFlexDate(text, error);
        if ((error || back != date) && ++failures <= 20)
            ADD_FAILURE() << text.toStdString() << " read as " << FlexDateToText(back, true, false).toStdString()
                          << (error ? " (error)" : "");
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(FlexDateText, LongFormReadsBackAsTheSameRange)
{
    std::mt19937 rng(1950);
    for (int type = rtSingle; type <= rtUntil; ++type) {
        for (int i = 0; i < 400; ++i) {
            TFlexDateRange range;
            range.StartDate = (i % 10 == 0 && type != rtSingle) ? ClearedFlexDate() : randomPrintableDate(rng);
            if (type != rtSingle)
                range.EndDate = randomPrintableDate(rng);
            range.RangeType = static_cast<TFlexRangeType>(type);
            NormalizeFlexDateRange(range);
            for (bool weekday : {false, true}) {
                SetFlexDateOrder(i % 2 ? TDateOrder::DayFirst : TDateOrder::MonthFirst);
                const QString text = FlexDateRangeToText(range, true, weekday);
                bool error = true;
                const TFlexDateRange back = TextToFlexDateRange(text, error);
                EXPECT_FALSE(error) << text.toStdString();
                EXPECT_EQ(back, range) << text.toStdString();
            }
        }
    }
}

// The property every caller that stores a value as its text relies on: whatever reads without error
// prints, in the long form, as a text that reads back without error as the same value.
TEST_F(FlexDateText, WhatReadsPrintsAsTextThatReadsBackTheSame)
{
    std::vector<QString> texts;
    for (const char16_t *t : TrickyTexts)
        texts.push_back(QString::fromUtf16(t));
    std::mt19937 rng(44);
    for (int i = 0; i < 10000; ++i)
        texts.push_back(randomDateLikeText(rng));

    int readDates = 0, readAges = 0;
    for (TDateOrder order : {TDateOrder::DayFirst, TDateOrder::MonthFirst}) {
        SetFlexDateOrder(order);
        for (const QString &text : texts) {
            bool error = true;
            const TFlexDateRange range = TextToFlexDateRange(text, error);
            if (!error) {
                ++readDates;
                for (bool weekday : {false, true}) {
                    const QString printed = FlexDateRangeToText(range, true, weekday);
                    bool again = true;
                    EXPECT_EQ(TextToFlexDateRange(printed, again), range)
                        << text.toStdString() << " printed as " << printed.toStdString();
                    EXPECT_FALSE(again) << text.toStdString() << " printed as " << printed.toStdString();
                }
            }
            const TFlexAgeRange ages = TextToFlexAgeRange(text, error);
            if (!error) {
                ++readAges;
                for (bool prefix : {false, true}) {
                    const QString printed = FlexAgeRangeToText(ages, true, prefix, false);
                    bool again = true;
                    EXPECT_EQ(TextToFlexAgeRange(printed, again), ages)
                        << text.toStdString() << " printed as " << printed.toStdString();
                    EXPECT_FALSE(again) << text.toStdString() << " printed as " << printed.toStdString();
                }
            }
        }
    }
    // The generator is only worth something while a fair share of its texts read.
    EXPECT_GT(readDates, int(texts.size()) / 10);
    EXPECT_GT(readAges, int(texts.size()) / 20);
}

TEST_F(FlexDateText, RandomInputNeverBreaksTheReaders)
{
    // Pieces that reach every branch: range words, keywords, digit runs of every length, separators,
    // non-ASCII letters and surrogate pairs.
    const QString pieces[] = {
        QStringLiteral("and"), QStringLiteral("bet"), QStringLiteral("from"), QStringLiteral("or"),
        QStringLiteral("thru"), QStringLiteral("to"), QStringLiteral("until"), QStringLiteral("abt"),
        QStringLiteral("aft"), QStringLiteral("bef"), QStringLiteral("jan"), QStringLiteral("dec"),
        QStringLiteral("monday"), QStringLiteral("-"), QStringLiteral("/"), QStringLiteral(" "),
        QStringLiteral("."), QStringLiteral("?"), QStringLiteral("years"), QStringLiteral("y"),
        QString(QChar(0x00e9)), QString(QChar(0x0663)), QString::fromUtf16(u"\U0001F600"),
        QString(QChar(0)), QString(QChar(0xFFFF)),
    };
    std::mt19937 rng(20260101);
    std::uniform_int_distribution<int> pieceCount(0, 12), pick(0, int(std::size(pieces)) + 4),
        digits(1, 40), digit(0, 9), anyUnit(0, 0xFFFF);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int n = pieceCount(rng);
        for (int p = 0; p < n; ++p) {
            const int k = pick(rng);
            if (k < int(std::size(pieces))) {
                text += pieces[k];
            } else if (k == int(std::size(pieces))) {
                text += QChar(char16_t(anyUnit(rng)));
            } else {
                const int len = k == int(std::size(pieces)) + 1 ? digits(rng) : 1 + digit(rng) % 4;
                for (int d = 0; d < len; ++d)
                    text += QChar(u'0' + digit(rng));
            }
            if (k % 3 == 0)
                text += u' ';
        }
        bool error = false;
        const TFlexDateRange range = TextToFlexDateRange(text, error);
        if (!error) {
            // Whatever reads without error is a normalised, storable range.
            TFlexDateRange again = range;
            NormalizeFlexDateRange(again);
            EXPECT_EQ(again, range) << text.toStdString();
            EXPECT_LE(range.StartDate.Year, 3000);
            EXPECT_LE(range.EndDate.Year, 3000);
        }
        const TFlexDate date = TextToFlexDate(text, error);
        if (!error) {
            EXPECT_LE(date.Year, 3000) << text.toStdString();
        }
        // Ages share the cleaning and splitting; whatever they read is within the limits.
        const TFlexAgeRange ages = TextToFlexAgeRange(text, error);
        if (!error) {
            EXPECT_LE(ages.StartAge.Months, MaxFlexAgeMonths) << text.toStdString();
            EXPECT_LE(ages.EndAge.Days, MaxFlexAgeDays) << text.toStdString();
        }
        // Printing whatever came out never fails either.
        (void)FlexDateRangeToText(range, i % 2 == 0, true);
        (void)FlexAgeRangeToText(ages, i % 2 == 0, true, i % 3 == 0);
    }
}

} // namespace
