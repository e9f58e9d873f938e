// The Excel 97 reader on workbooks built record by record.

#include "ReadRecords.h"
#include "XlsFixtures.h"

#include "workspace/imports/TextDataFiles.h"
#include "workspace/imports/TextImport.h"
#include "workspace/imports/XlsWorkbook.h"

#include "store/FlexDatesText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xlsfix;

namespace {

std::vector<QStringList> readAll(const QByteArray &file)
{
    TXlsTextReader reader(QStringLiteral("test.xls"), file);
    return ReadRecords(reader);
}

QString refusal(const QByteArray &file)
{
    try {
        TXlsTextReader reader(QStringLiteral("test.xls"), file);
        QStringList fields;
        while (reader.ReadRecord(fields)) {
        }
    } catch (const EXlsError &e) {
        return e.Message();
    }
    return QStringLiteral("(read without error)");
}

} // namespace

TEST(XlsReader, EveryCellKindGivesItsText)
{
    QByteArray rstring = cellHead(0, 3) + ustr(QStringLiteral("rich"));
    put16(rstring, 1);
    rstring += QByteArray(4, '\0');
    QByteArray mulrk = cellHead(1, 3).left(4);
    for (uint32_t v : {uint32_t((7 << 2) | 2), uint32_t((-250 << 2) | 3)}) {
        put16(mulrk, 15);
        put32(mulrk, v);
    }
    put16(mulrk, 4);
    QByteArray mulblank = cellHead(2, 4).left(4);
    put16(mulblank, 15);
    put16(mulblank, 15);
    put16(mulblank, 5);
    QByteArray strRec = ustr(QStringLiteral("calc"));

    const QByteArray sheet =
        dimensions(0, 4, 0, 6) +
        labelSst(0, 0, 1) + label(0, 1, QStringLiteral("Müller café")) + label(0, 2, QStringLiteral("Ж€😀")) +
        rec(0x00D6, rstring) +
        number(1, 0, 3.5) + rk(1, 1, (42u << 2) | 2) + rk(1, 2, (1234u << 2) | 3) + rec(0x00BD, mulrk) +
        number(1, 5, 1.0 / 3) +
        rec(0x0201, cellHead(2, 0)) + boolErr(2, 1, 1, false) + boolErr(2, 2, 0, false) + boolErr(2, 3, 0x07, true) +
        rec(0x00BE, mulblank) +
        formula(3, 0, [] { QByteArray b; putDouble(b, 7); return b; }()) +
        formula(3, 1, typedResult(0, 0)) + rec(0x0207, strRec) +
        formula(3, 2, typedResult(1, 1)) + formula(3, 3, typedResult(2, 0x17)) + formula(3, 4, typedResult(3, 0)) +
        boolErr(3, 5, 0x2A, true);
    const auto rows = readAll(workbook(sst({QStringLiteral("unused"), QStringLiteral("Name")}), sheet));
    const std::vector<QStringList> expected = {
        {"Name", "Müller café", "Ж€😀", "rich", "", ""},
        {"3.5", "42", "12.34", "7", "-2.5", "0.333333333333333"},
        {"", "Yes", "No", "#DIV/0!", "", ""},
        {"7", "calc", "Yes", "#REF!", "", "#N/A"},
    };
    EXPECT_EQ(rows, expected);
}

TEST(XlsReader, SharedStringsCrossContinueRecordsAndChangeWidth)
{
    // "abc", then "abcЖЖЖ" whose characters go on in a CONTINUE record in UTF-16, then a string with a
    // formatting run whose run data sits in the CONTINUE record, then one more.
    QByteArray first;
    put32(first, 4);
    put32(first, 4);
    first += ustr(QStringLiteral("abc"));
    put16(first, 6);
    first += char(0); // 8-bit so far
    first += "abc";
    QByteArray cont;
    cont += char(1); // the rest in UTF-16
    for (int i = 0; i < 3; ++i)
        put16(cont, 0x0416);
    put16(cont, 2);
    cont += char(0x08); // rich: one run
    put16(cont, 1);
    cont += "xy";
    put32(cont, 0); // the run
    cont += ustr(QStringLiteral("end"));
    const QByteArray globals = rec(0x00FC, first) + rec(0x003C, cont);
    const QByteArray sheet = labelSst(0, 0, 0) + labelSst(0, 1, 1) + labelSst(0, 2, 2) + labelSst(0, 3, 3);
    const auto rows = readAll(workbook(globals, sheet));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (QStringList{"abc", "abcЖЖЖ", "xy", "end"}));
}

// Strings outside the shared strings go on in CONTINUE records like the shared ones: a label, a rich label,
// a formula's text result and a number format (whose date codes lie in the CONTINUE record here).
TEST(XlsReader, EveryStringFollowsItsContinueRecords)
{
    QByteArray formatHead;
    put16(formatHead, 164);
    const QByteArray globals = continuedString(0x041E, formatHead, QStringLiteral("\"on \"dd/mm/yyyy"), 4, false) +
                               xf(164);
    QByteArray runs;
    put16(runs, 0); // no formatting runs given in the head; their data would follow the characters
    const QByteArray sheet =
        continuedString(0x0204, cellHead(0, 0), QStringLiteral("Müller Жанна"), 7, true) +
        continuedString(0x00D6, cellHead(0, 1), QStringLiteral("rich text"), 4, false, runs) +
        formula(0, 2, typedResult(0, 0)) +
        continuedString(0x0207, QByteArray(), QStringLiteral("long result"), 0, false) +
        number(0, 3, 18388, 16) + label(0, 4, QStringLiteral("after"));
    EXPECT_EQ(readAll(workbook(globals, sheet)),
              (std::vector<QStringList>{{"Müller Жанна", "rich text", "long result", "5 May 1950", "after"}}));

    // Without its CONTINUE record the string is still cut short.
    QByteArray cut = continuedString(0x0204, cellHead(0, 0), QStringLiteral("cut here"), 3, false);
    cut.truncate(cut.indexOf(QByteArray("\x3c\x00", 2), 4));
    EXPECT_TRUE(refusal(workbook({}, cut)).contains(QLatin1String("a text is cut short")));
}

// Formulas under both older record types read like FORMULA, text results and date results included.
TEST(XlsReader, FormulasUnderTheOlderRecordTypeAreRead)
{
    QByteArray seven;
    putDouble(seven, 7);
    QByteArray date;
    putDouble(date, 18388);
    for (unsigned type : {0x0006u, 0x0206u, 0x0406u}) {
        SCOPED_TRACE(type);
        const QByteArray sheet = label(0, 0, QStringLiteral("Year")) + label(0, 1, QStringLiteral("What")) +
                                 formula(1, 0, seven, 15, type) + formula(1, 1, typedResult(0, 0), 15, type) +
                                 rec(0x0207, ustr(QStringLiteral("made"))) + formula(1, 2, date, 16, type) +
                                 formula(2, 0, typedResult(1, 1), 15, type) +
                                 formula(2, 1, typedResult(2, 0x07), 15, type);
        const std::vector<QStringList> rows = {
            {"Year", "What", ""}, {"7", "made", "5 May 1950"}, {"Yes", "#DIV/0!", ""}};
        EXPECT_EQ(readAll(workbook(xf(14), sheet)), rows);
    }
}

TEST(XlsReader, DateFormattedNumbersReadAsDatesTheDateParserReads)
{
    // Formats 16, 17, 18 after the sixteen general ones: built-in date 14, a custom date, a time of day.
    const QByteArray formats = format(164, QStringLiteral("dd/mm/yyyy")) + format(165, QStringLiteral("h:mm")) +
                               xf(14) + xf(164) + xf(165);
    struct Case {
        bool mode1904;
        double serial;
        unsigned xfIndex;
        QString text;
    };
    const Case cases[] = {
        {false, 18388, 16, "5 May 1950"},   {false, 18388.75, 17, "5 May 1950"},
        {true, 16926, 16, "5 May 1950"},    {true, 0, 17, "1 Jan 1904"},
        {false, 1, 16, "1 Jan 1900"},       {false, 59, 16, "28 Feb 1900"},
        {false, 60, 16, "60"},              {false, 61, 16, "1 Mar 1900"},
        {false, 0, 16, "0"},                {false, 0.5, 18, "12:00"},
        {false, 18388, 15, "18388"},
    };
    for (const Case &c : cases) {
        QByteArray globals = formats;
        if (c.mode1904)
            globals += rec(0x0022, QByteArray("\x01\x00", 2));
        const auto rows = readAll(workbook(globals, number(0, 0, c.serial, c.xfIndex)));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], QStringList{c.text}) << c.serial << " 1904:" << c.mode1904;
        if (c.text.contains(QLatin1Char(' '))) {
            bool error = true;
            const TFlexDate date = TextToFlexDate(c.text, error);
            EXPECT_FALSE(error) << c.text.toStdString();
            EXPECT_NE(date.Day, 0) << c.text.toStdString();
        }
    }
}

// A date under a format that shows no day ("Mar-86", "03/1986", "1986") reads as what it shows: its month
// and year, or its year alone, and the text import dates the row by that much and no more. Formats with a
// day keep it.
TEST(XlsReader, DateFormatsWithoutADayReadAsTheMonthOrYearTheyShow)
{
    struct Case {
        unsigned format; // a built-in format, or 164 for Code
        QString code;
        double serial;
        bool mode1904;
        QString text;
        TFlexDateRange imported;
    };
    const double march15 = 31486; // 15 Mar 1986
    const TFlexDateRange march1986 = MakeFlexDateRange(MakeFlexDate(1986, 3));
    const Case cases[] = {
        {17, {}, march15, false, "Mar 1986", march1986}, // mmm-yy
        {164, "mmm-yy", march15, false, "Mar 1986", march1986},
        {164, "mm/yyyy", march15, false, "Mar 1986", march1986},
        {164, "mmmm yyyy", march15, false, "Mar 1986", march1986},
        {164, "yyyy-mm", march15, false, "Mar 1986", march1986},
        {164, "[$-409]mmm-yy;@", march15, false, "Mar 1986", march1986},
        {164, "MMM YYYY", march15, true, "Mar 1986", march1986},
        {164, "mmm-yy", 37134, false, "Aug 2001", MakeFlexDateRange(MakeFlexDate(2001, 8))}, // 31 Aug 2001
        {164, "yyyy", march15, false, "1986", MakeFlexDateRange(MakeFlexDate(1986))},
        {164, "\"Year \"yyyy", march15, false, "1986", MakeFlexDateRange(MakeFlexDate(1986))},
        // A day, or a time, in the format: the whole day, as before.
        {14, {}, march15, false, "15 Mar 1986", MakeFlexDateRange(MakeFlexDate(1986, 3, 15))},
        {164, "d-mmm-yy", march15, false, "15 Mar 1986", MakeFlexDateRange(MakeFlexDate(1986, 3, 15))},
        {164, "mmm d, yyyy", march15, false, "15 Mar 1986", MakeFlexDateRange(MakeFlexDate(1986, 3, 15))},
        {164, "dd/mm", march15, false, "15 Mar 1986", MakeFlexDateRange(MakeFlexDate(1986, 3, 15))},
        {164, "yyyy-mm hh:mm", march15 + 0.5, false, "15 Mar 1986 12:00", MakeFlexDateRange(MakeFlexDate(1986, 3, 15))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("format %1 %2 of %3").arg(c.format).arg(c.code).arg(c.serial).toStdString());
        QByteArray globals = (c.code.isEmpty() ? QByteArray() : format(164, c.code)) + xf(c.format);
        const double serial = c.mode1904 ? c.serial - 1462 : c.serial;
        if (c.mode1904)
            globals += rec(0x0022, QByteArray("\x01\x00", 2));
        const QByteArray file = workbook(globals, label(0, 0, QStringLiteral("Date")) + number(1, 0, serial, 16));
        const auto rows = readAll(file);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1], QStringList{c.text});
        // The text import, as it reads the workbook.
        TXlsTextReader reader(QStringLiteral("test.xls"), file);
        QStringList fields;
        ASSERT_TRUE(reader.ReadRecord(fields));
        ASSERT_TRUE(reader.ReadRecord(fields));
        const TImportTimeChoice any{true, true, {}};
        const auto topic = ImportRecordTopic(fields, TFieldColumns{0, 1}, TFlexDate{}, any, nullptr, reader.NumberField(0));
        ASSERT_TRUE(topic);
        EXPECT_EQ(topic->DateRange, c.imported) << FlexDateRangeToText(topic->DateRange, true, false).toStdString();
    }
}

// Times of day, date-times and elapsed times under every built-in format that shows a time, and under formats
// of the user's. A number of under one day is a time of day without a date; a time format on a number that
// holds a day keeps the day, which is what the text import takes. The date part reads as the date parser
// reads a date.
TEST(XlsReader, TimeFormatsReadAsTimesAndDateTimesWithTheirDay)
{
    const double day = 39066;                                // 15 Dec 2006 (1900 system)
    const double time = (16 * 3600 + 2 * 60 + 5) / 86400.0; // 16:02:05
    struct Case {
        unsigned format; // a built-in format, or 164 for Code
        QString code;
        QString withDay;  // the text of day + time
        QString timeOnly; // the text of time alone
    };
    const Case cases[] = {
        {18, {}, "15 Dec 2006 4:02 PM", "4:02 PM"},
        {19, {}, "15 Dec 2006 4:02:05 PM", "4:02:05 PM"},
        {20, {}, "15 Dec 2006 16:02", "16:02"},
        {21, {}, "15 Dec 2006 16:02:05", "16:02:05"},
        {22, {}, "15 Dec 2006 16:02", "16:02"},
        {32, {}, "15 Dec 2006 16:02", "16:02"},
        {33, {}, "15 Dec 2006 16:02:05", "16:02:05"},
        {45, {}, "15 Dec 2006 16:02:05", "16:02:05"},
        {46, {}, "937600:02:05", "16:02:05"},
        {47, {}, "15 Dec 2006 16:02:05", "16:02:05"},
        // Times in Chinese workbooks, dates in Japanese and Korean ones: the day, and the time when there is one.
        {34, {}, "15 Dec 2006 16:02", "16:02"},
        {35, {}, "15 Dec 2006 16:02:05", "16:02:05"},
        {55, {}, "15 Dec 2006 16:02", "16:02"},
        {56, {}, "15 Dec 2006 16:02:05", "16:02:05"},
        {164, "dd/mm/yyyy hh:mm", "15 Dec 2006 16:02", "16:02"},
        {164, "[$-409]h:mm:ss AM/PM;@", "15 Dec 2006 4:02:05 PM", "4:02:05 PM"},
        {164, "mmm d, yyyy h:mm a/p", "15 Dec 2006 4:02 PM", "4:02 PM"},
        {164, "hh\"h\"mm", "15 Dec 2006 16:02", "16:02"},
        {164, "ss", "15 Dec 2006 16:02:05", "16:02:05"},
        {164, "[h]:mm", "937600:02", "16:02"},
        {164, "[h]", "937600", "16"},
        {164, "[hh]", "937600", "16"},
        {164, "[mm]:ss", "56256002:05", "962:05"},
        {164, "[ss]", "3375360125", "57725"},
        // No time: a date stays a date, and hours or seconds that are only quoted text make none.
        {164, "yyyy-mm-dd", "15 Dec 2006", "0.668113425925926"},
        {164, "d mmm \"h\\s\" yyyy", "15 Dec 2006", "0.668113425925926"},
        {164, "0.00 \"hours\"", "39066.6681134259", "0.668113425925926"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("format %1 %2").arg(c.format).arg(c.code).toStdString());
        const unsigned xfIndex = 16; // after the sixteen general ones
        const QByteArray globals = (c.code.isEmpty() ? QByteArray() : format(164, c.code)) + xf(c.format);
        const QByteArray sheet = number(0, 0, day + time, xfIndex) + number(0, 1, time, xfIndex);
        const auto rows = readAll(workbook(globals, sheet));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], (QStringList{c.withDay, c.timeOnly}));
        // The text import takes the day of a date-time, and no date from a time alone.
        for (const QString &field : rows[0]) {
            const TImportTimeChoice any{true, true, {}};
            const auto topic = ImportRecordTopic(QStringList{field}, TFieldColumns{0, 1}, TFlexDate{}, any);
            ASSERT_TRUE(topic);
            const QString taken = FlexDateRangeToText(topic->DateRange, true, false);
            if (field.startsWith(QLatin1String("15 Dec 2006"))) {
                EXPECT_EQ(topic->DateRange, MakeFlexDateRange(MakeFlexDate(2006, 12, 15))) << taken.toStdString();
            } else if (field.contains(QLatin1Char(':'))) {
                EXPECT_TRUE(IsFlexDateRangeEmpty(topic->DateRange)) << taken.toStdString();
            }
        }
    }

    // Seconds round to the nearest (23:59:59.7 is the next day); a time never shows beyond what the
    // calendar holds; the 1904 system counts its days from 1 Jan 1904; a negative time is no time.
    struct Edge {
        bool mode1904;
        double serial;
        unsigned format;
        QString text;
    };
    const Edge edges[] = {
        {false, day + (86400 - 0.3) / 86400, 21, "16 Dec 2006 0:00:00"},
        {false, day + 0.5, 18, "15 Dec 2006 12:00 PM"},
        {false, 0.25 / 24, 18, "12:15 AM"},
        {false, day + 0.5, 22, "15 Dec 2006 12:00"},
        {false, day, 20, "15 Dec 2006 0:00"},
        {false, day, 34, "15 Dec 2006"},
        {true, day - 1462 + time, 20, "15 Dec 2006 16:02"},
        {true, time, 20, "16:02"},
        // 1 January 1904 is day 0 of the 1904 system: a date-time on it keeps its day.
        {true, 0.5, 22, "1 Jan 1904 12:00"},
        {true, 0.5, 34, "1 Jan 1904 12:00"},
        {true, 0, 22, "1 Jan 1904 0:00"},
        // The 1900 system's day 60 is no day, but a time format shows its time.
        {false, 60.5, 20, "12:00"},
        {false, 60.5, 18, "12:00 PM"},
        {false, 60.5, 46, "1452:00:00"},
        {false, -time, 20, "-0.668113425925926"},
        {false, -time, 46, "-0.668113425925926"},
        {false, 3e6, 22, "3000000"},
    };
    for (const Edge &e : edges) {
        QByteArray globals = xf(e.format);
        if (e.mode1904)
            globals += rec(0x0022, QByteArray("\x01\x00", 2));
        const auto rows = readAll(workbook(globals, number(0, 0, e.serial, 16)));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], QStringList{e.text}) << e.serial << " format " << e.format;
    }
}

// A number format whose text is damaged loses that format alone: its cells read as General, the other
// formats and cells as always. A damaged text of a cell still refuses the workbook.
// A date format's third section is what a zero shows, as in spreadsheets: its text, or nothing. With
// fewer sections, or a zero section that is itself a number or date format, a zero reads as before.
TEST(XlsReader, ZeroUnderADateFormatShowsItsZeroSection)
{
    struct Case {
        QString code;
        QString zero, day; // the texts of 0 and of 18388 (5 May 1950)
    };
    const Case cases[] = {
        {"dd/mm/yyyy;;\"-\"", "-", "5 May 1950"},
        {"d mmm yyyy;;", "", "5 May 1950"},
        {"d/m/yyyy;;;@", "", "5 May 1950"},
        {"yyyy-mm-dd;;\"not known\"", "not known", "5 May 1950"},
        {"[$-409]d-mmm-yy;;\\-\\-", "--", "5 May 1950"},
        {"dd/mm/yyyy hh:mm;;\"none\"", "none", "5 May 1950 0:00"},
        {"[Red]dd/mm/yyyy;[Blue]\"before\";[Green]\"zero\"", "zero", "5 May 1950"},
        // Not a zero section of text: a zero is the number it is.
        {"dd/mm/yyyy;\"negative\"", "0", "5 May 1950"},
        {"dd/mm/yyyy;;0.00", "0", "5 May 1950"},
        {"dd/mm/yyyy;;dd/mm/yyyy", "0", "5 May 1950"},
        {"[>=1]dd/mm/yyyy;\"before\";\"zero\"", "0", "5 May 1950"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const QByteArray globals = format(164, c.code) + xf(164);
        const auto rows = readAll(workbook(globals, number(0, 0, 0, 16) + number(0, 1, 18388, 16)));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], (QStringList{c.zero, c.day}));
    }
}

TEST(XlsReader, DamagedNumberFormatLosesOnlyThatFormat)
{
    auto cutFormat = [](unsigned id, const QString &code, int missing) {
        QByteArray b;
        put16(b, id);
        QByteArray text = ustr(code);
        text.chop(missing);
        return rec(0x041E, b + text);
    };
    QByteArray idOnly;
    put16(idOnly, 165);
    QByteArray formatHead;
    put16(formatHead, 165);
    QByteArray continuedCut = continuedString(0x041E, formatHead, QStringLiteral("dd/mm/yyyy"), 4, false);
    continuedCut.truncate(continuedCut.indexOf(QByteArray("\x3c\x00", 2), 4));
    struct Case {
        const char *what;
        QByteArray damagedFormat; // a FORMAT record for format 165
    };
    const Case cases[] = {
        {"one character short", cutFormat(165, QStringLiteral("dd/mm/yyyy"), 1)},
        {"its flags missing", cutFormat(165, QStringLiteral("dd/mm/yyyy"), 11)},
        {"the id alone", rec(0x041E, idOnly)},
        {"no CONTINUE record for the rest", continuedCut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cells under formats 164 (a good date format), 165 (the damaged one), 14 (built-in date) and a
        // damaged record that would take the built-in date format 14's number: General from then on.
        const QByteArray globals = format(164, QStringLiteral("d/m/yyyy")) + c.damagedFormat + xf(164) + xf(165) +
                                   xf(14);
        const QByteArray sheet = number(0, 0, 18388, 16) + number(0, 1, 18388, 17) + number(0, 2, 18388, 18) +
                                 label(0, 3, QStringLiteral("after"));
        EXPECT_EQ(readAll(workbook(globals, sheet)),
                  (std::vector<QStringList>{{"5 May 1950", "18388", "5 May 1950", "after"}}));
        const QByteArray overBuiltIn = xf(14) + cutFormat(14, QStringLiteral("dd/mm/yyyy"), 1);
        EXPECT_EQ(readAll(workbook(overBuiltIn, number(0, 0, 18388, 16))), (std::vector<QStringList>{{"18388"}}));
    }
    QByteArray cutLabel = label(0, 0, QStringLiteral("cut here"));
    cutLabel[2] = char(cutLabel[2] - 1);
    cutLabel.chop(1);
    EXPECT_TRUE(refusal(workbook(cutFormat(165, QStringLiteral("h:mm"), 1), cutLabel))
                    .contains(QLatin1String("a text is cut short")));
}

// A BIFF8 workbook is read whatever its stream is called; only the records say which Excel wrote it.
TEST(XlsReader, WorkbookStreamNamedBookIsReadByItsRecords)
{
    const QByteArray biff8 = workbookStream(sst({"Title"}), labelSst(0, 0, 0) + number(1, 0, 18388, 15));
    QByteArray biff5 = biff8;
    biff5[4] = 0x00;
    biff5[5] = 0x05;
    const std::vector<QStringList> rows = {{"Title"}, {"18388"}};
    EXPECT_EQ(readAll(ole2({{"Book", biff8}})), rows);
    // Excel 97's dual files carry both streams: the BIFF8 one is read.
    EXPECT_EQ(readAll(ole2({{"Book", biff5}, {"Workbook", biff8}})), rows);
    EXPECT_EQ(readAll(ole2({{"Workbook", biff8}, {"BOOK", biff5}})), rows);
    EXPECT_TRUE(refusal(ole2({{"Book", biff5}})).contains(QLatin1String("saved by Excel 95 or older")));
}

TEST(XlsReader, RowsSpanTheCellsWhateverDimensionsSays)
{
    const QByteArray cells = label(2, 1, QStringLiteral("a")) + label(4, 3, QStringLiteral("b"));
    const std::vector<QStringList> expected = {{"a", "", ""}, {"", "", ""}, {"", "", "b"}};
    const QByteArray dims[] = {
        QByteArray(),                 // missing
        dimensions(0, 2, 0, 2),       // too small
        dimensions(0, 65536, 0, 256), // far too large
        dimensions(9, 3, 7, 1),       // upside down
    };
    for (const QByteArray &d : dims)
        EXPECT_EQ(readAll(workbook({}, d + cells)), expected);
}

TEST(XlsReader, SheetWithoutCellsGivesOneEmptyRecord)
{
    const auto rows = readAll(workbook({}, dimensions(0, 0, 0, 0)));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], QStringList{QString()});
}

TEST(XlsReader, ChartInsideTheSheetAndCellsAfterItAreRead)
{
    const QByteArray sheet = label(0, 0, QStringLiteral("before")) + bof(0x0020) +
                             label(5, 5, QStringLiteral("chart")) + eof() + label(1, 0, QStringLiteral("after"));
    EXPECT_EQ(readAll(workbook({}, sheet)), (std::vector<QStringList>{{"before"}, {"after"}}));
}

TEST(XlsReader, RefusesWhatItCannotOrMustNotRead)
{
    const QByteArray good = workbookStream({}, label(0, 0, QStringLiteral("x")));
    QByteArray truncated = good;
    truncated.chop(6); // the sheet's EOF and part of the last cell
    QByteArray biff5 = good;
    biff5[4] = 0x00;
    biff5[5] = 0x05;
    QByteArray farSheet = workbookStream({}, {});
    QByteArray ole = ole2({{"Workbook", good}});
    QByteArray brokenOle = ole;
    for (int i = 0x30; i < 0x50; ++i)
        brokenOle[i] = char(0xFF);
    QByteArray cutString;
    put32(cutString, 1);
    put32(cutString, 1);
    put16(cutString, 50);
    cutString += char(0);
    cutString += "short";
    struct Case {
        const char *what;
        QByteArray file;
        const char *message;
    };
    const Case cases[] = {
        {"encrypted", ole2({{"Workbook", workbookStream(rec(0x002F, QByteArray(6, '\1')), {})}}),
         "is protected by a password"},
        {"BIFF5 in a Workbook stream", ole2({{"Workbook", biff5}}), "saved by Excel 95 or older"},
        {"BIFF5 Book stream", ole2({{"Book", biff5}}), "saved by Excel 95 or older"},
        {"xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(600, 'x'), "(.xlsx)"},
        {"text", QByteArray(1000, 'a'), "is not an Excel 97 workbook"},
        {"other OLE2 file", ole2({{"WordDocument", good}}), "is not an Excel 97 workbook"},
        {"broken container", brokenOle, "is damaged"},
        {"record past the end", ole2({{"Workbook", truncated}}), "is damaged"},
        {"shared string index", ole2({{"Workbook", workbookStream(sst({"a"}), labelSst(0, 0, 1))}}), "is damaged"},
        {"shared string cut short", ole2({{"Workbook", workbookStream(rec(0x00FC, cutString), {})}}), "is damaged"},
        {"label cut short", ole2({{"Workbook", workbookStream({}, rec(0x0204, cellHead(0, 0) + QByteArray("\x09\x00\x00" "ab", 5)))}}),
         "is damaged"},
        {"no globals end", ole2({{"Workbook", bof(0x0005) + label(0, 0, "x")}}), "is damaged"},
    };
    for (const Case &c : cases) {
        const QString message = refusal(c.file);
        EXPECT_TRUE(message.contains(QLatin1String(c.message))) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("test.xls"))) << c.what;
    }
}

TEST(XlsReader, ReadsAFileAndReportsAMissingOne)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("book.xls"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(workbook(sst({"Title"}), labelSst(0, 0, 0)));
    f.close();
    auto reader = CreateTextDataReader(TTextDataType::Xls, name);
    EXPECT_EQ(reader->FileName(), name);
    EXPECT_EQ(reader->Path(), dir.path() + QLatin1Char('/'));
    QStringList fields{"stale"};
    EXPECT_TRUE(reader->ReadRecord(fields));
    EXPECT_EQ(fields, QStringList{"Title"});
    EXPECT_FALSE(reader->ReadRecord(fields));
    EXPECT_TRUE(fields.isEmpty());

    EXPECT_THROW(CreateTextDataReader(TTextDataType::Xls, dir.filePath(QStringLiteral("none.xls"))), ETextDataError);
}
