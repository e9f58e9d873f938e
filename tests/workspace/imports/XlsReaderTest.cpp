// The Excel 97 reader on workbooks built record by record.

#include "ReadRecords.h"
#include "XlsFixtures.h"

#include "workspace/imports/TextDataFiles.h"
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

// Formulas under the older record type read like FORMULA, text results included.
TEST(XlsReader, FormulasUnderTheOlderRecordTypeAreRead)
{
    QByteArray seven;
    putDouble(seven, 7);
    const QByteArray sheet = label(0, 0, QStringLiteral("Year")) + label(0, 1, QStringLiteral("What")) +
                             formula(1, 0, seven, 15, 0x0206) + formula(1, 1, typedResult(0, 0), 15, 0x0206) +
                             rec(0x0207, ustr(QStringLiteral("made"))) + formula(2, 0, typedResult(1, 1), 15, 0x0206) +
                             formula(2, 1, typedResult(2, 0x07), 15, 0x0206);
    EXPECT_EQ(readAll(workbook({}, sheet)),
              (std::vector<QStringList>{{"Year", "What"}, {"7", "made"}, {"Yes", "#DIV/0!"}}));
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
        {false, 0, 16, "0"},                {false, 0.5, 18, "0.5"},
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
        {"BIFF5 Book stream", ole2({{"Book", good}}), "saved by Excel 95 or older"},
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
