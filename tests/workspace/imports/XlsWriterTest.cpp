// The Excel 97 writer, proved by our reader, by FreeXL and by LibreOffice; and LibreOffice's own workbooks
// read by our reader.

#include "ReadRecords.h"
#include "XlsFixtures.h"

#include "workspace/imports/TextDataFiles.h"
#include "workspace/imports/TextImport.h"
#include "workspace/imports/XlsWorkbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <freexl.h>
#include <gtest/gtest.h>

namespace {

// Checks the Excel 97 workbooks TXlsTextWriter makes by reading them back three ways: with our own
// Xls reader, with FreeXL, and, when it is installed, with a headless LibreOffice that turns them
// into comma text. It also has LibreOffice turn comma text and flat OpenDocument sheets into Excel
// 97, then checks how our reader shows text, numbers, dates, times, Booleans, errors and formulas.
// Small helpers build rows, write them, and read a file back as lists of cell texts. The
// LibreOffice class owns the temporary home, profile and output folders for its conversions. Tests
// that need LibreOffice skip themselves when it is absent.
const QString Sample = QStringLiteral("Müller café € Ж 😀");

// Builds count rows in all: a four-cell header and count - 1 data rows, so sampleRows(2000) gives
// 2000. Each data row holds its number, Sample followed by that number, an empty cell, and a text
// with quotes and a comma whose tail runs 0 to 6 (i % 7); row 8 ends "say "hi", 1". Sample's emoji
// lies outside the Basic Multilingual Plane, so it takes two UTF-16 units.
std::vector<QStringList> sampleRows(int count)
{
    std::vector<QStringList> rows{{"Row", "Text", "Empty", "Quote"}};
    for (int i = 1; i < count; ++i)
        rows.push_back({QString::number(i), QStringLiteral("%1 %2").arg(Sample).arg(i), QString(),
                        QStringLiteral("say \"hi\", %1").arg(i % 7)});
    return rows;
}

// Writes each row as one record, in order, then calls Finish. The refusal test shows that a writer
// dropped without Finish leaves no file.
void writeXls(const QString &name, const std::vector<QStringList> &rows)
{
    TXlsTextWriter writer(name);
    for (const QStringList &r : rows)
        writer.WriteRecord(r);
    writer.Finish();
}

// Opens name with the reader CreateTextDataReader gives for type and collects every record through
// ReadRecords. The same helper therefore checks Excel and comma files alike.
std::vector<QStringList> readWith(TTextDataType type, const QString &name)
{
    auto reader = CreateTextDataReader(type, name);
    return ReadRecords(*reader);
}

// The rows FreeXL sees on the first worksheet.
std::vector<QStringList> readWithFreeXl(const QString &name)
{
    std::vector<QStringList> rows;
    const void *handle = nullptr;
    // A failed open records a non-fatal failure and returns no rows. The callers' size checks then
    // fail, rather than the test stopping here.
    if (freexl_open(name.toLocal8Bit().constData(), &handle) != FREEXL_OK) {
        ADD_FAILURE() << "FreeXL cannot open the file";
        return rows;
    }
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    EXPECT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    // Every cell in the rectangle these dimensions give is fetched, including cells past the last
    // one a row actually holds.
    EXPECT_EQ(freexl_worksheet_dimensions(handle, &rowCount, &colCount), FREEXL_OK);
    for (unsigned r = 0; r < rowCount; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue cell;
            EXPECT_EQ(freexl_get_cell_value(handle, r, c, &cell), FREEXL_OK);
            // Inline text and shared-string text both arrive as UTF-8. Every other cell type,
            // numbers and dates included, becomes an empty string, so only text can be compared
            // with FreeXL.
            if (cell.type == FREEXL_CELL_TEXT || cell.type == FREEXL_CELL_SST_TEXT)
                row.append(QString::fromUtf8(cell.value.text_value));
            else
                row.append(QString());
        }
        rows.push_back(row);
    }
    freexl_close(handle);
    return rows;
}

// LibreOffice run headless with its own profile and home; empty when it is not installed.
class LibreOffice
{
public:
    LibreOffice()
    {
        // Looks for libreoffice on PATH first and falls back to soffice. If neither is found,
        // FProgram stays empty and available() is false.
        FProgram = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
        if (FProgram.isEmpty())
            FProgram = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    }
    bool available() const { return !FProgram.isEmpty(); }

    // Converts a file into Dir; returns the converted file's name or an empty text.
    QString convert(const QString &file, const QStringList &filterArgs, const QString &suffix)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and the user installation both point into this object's temporary folders. Each
        // conversion therefore runs on a fresh profile and writes nothing into the real user's
        // settings.
        env.insert(QStringLiteral("HOME"), FHome.path());
        p.setProcessEnvironment(env);
        // --headless keeps LibreOffice from opening any window, and --norestore stops it from
        // offering to recover documents.
        QStringList args{QStringLiteral("-env:UserInstallation=file://") + FProfile.path(), QStringLiteral("--headless"),
                         QStringLiteral("--norestore")};
        args += filterArgs;
        // The caller's filter arguments go between the fixed options and --outdir, and the input
        // file comes last.
        args += {QStringLiteral("--outdir"), FOut.path(), file};
        p.start(FProgram, args);
        // Waits up to 180000 ms, three minutes. On timeout the process is killed and reaped by the
        // second wait before the failure is recorded. This is the only path that returns an empty
        // text.
        if (!p.waitForFinished(180000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "LibreOffice did not finish";
            return QString();
        }
        // The output is named after the input's complete base name plus the new suffix, so
        // ours.xls converted with ".csv" becomes ours.csv in FOut.
        const QString out = FOut.filePath(QFileInfo(file).completeBaseName() + suffix);
        // A missing output is recorded as a failure, along with LibreOffice's error and output
        // streams. The expected path is still returned, so the caller's later read fails as well.
        if (!QFile::exists(out))
            ADD_FAILURE() << "LibreOffice made no file: " << p.readAllStandardError().toStdString()
                          << p.readAllStandardOutput().toStdString();
        return out;
    }

private:
    QString FProgram;
    // All three folders are deleted with the object, so one instance serves every conversion in a
    // test.
    QTemporaryDir FHome, FProfile, FOut;
};

// Expands to a bare if statement ending in GTEST_SKIP, which returns from the test body. Use it as
// a full statement of its own, before anything that needs LibreOffice.
#define REQUIRE_LIBREOFFICE(lo)                                                                                  \
    if (!(lo).available())                                                                                     \
    GTEST_SKIP() << "LibreOffice (libreoffice-calc-nogui) is not installed; the spreadsheet check is skipped"

} // namespace

TEST(XlsWriter, TwoThousandRowsReadBackByUsAndByFreeXl)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("rows.xls");
    auto rows = sampleRows(2000);
    writeXls(name, rows);
    // Every row from sampleRows already has four cells, so the padding leaves the expected rows as
    // written. It would only matter for a shorter row.
    EXPECT_EQ(readWith(TTextDataType::Xls, name), [&] {
        auto wide = rows;
        for (auto &r : wide)
            while (r.size() < 4)
                r.append(QString());
        return wide;
    }());
    auto fx = readWithFreeXl(name);
    // FreeXL must see the same number of rows. Only each row's leading cells are compared, because
    // its dimensions may report more columns than a row was written with.
    ASSERT_EQ(fx.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(fx[i].mid(0, rows[i].size()), rows[i]) << "row " << i;
}

TEST(XlsWriter, RefusesWhatAnExcel97SheetCannotHold)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("big.xls");
    {
        TXlsTextWriter writer(name);
        writer.WriteRecord({"Header"});
        // One header plus 65535 rows makes 65536, the most rows an Excel 97 sheet holds, so the
        // next record must throw EXlsError.
        for (int i = 0; i < 65535; ++i)
            writer.WriteRecord({QString::number(i)});
        EXPECT_THROW(writer.WriteRecord({"one too many"}), EXlsError);
    }
    // The writer left scope without Finish, so neither the named file nor any temporary file may
    // remain in the folder.
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{});

    // A second writer on the same name checks that a refused record leaves the writer usable.
    TXlsTextWriter writer(name);
    // A text one character past XlsMaxTextChars is refused.
    EXPECT_THROW(writer.WriteRecord({QString(XlsMaxTextChars + 1, QLatin1Char('a'))}), EXlsError);
    QStringList wide;
    // i runs from 0 to XlsMaxColumns inclusive, giving XlsMaxColumns + 1 cells, one more than
    // allowed.
    for (int i = 0; i <= XlsMaxColumns; ++i)
        wide.append(QStringLiteral("c"));
    EXPECT_THROW(writer.WriteRecord(wide), EXlsError);
    writer.WriteRecord({"fits"});
    writer.Finish();
    // Only the accepted row is in the file; the refused records left nothing behind.
    EXPECT_EQ(readWith(TTextDataType::Xls, name), std::vector<QStringList>{{"fits"}});
}

TEST(XlsWriter, LibreOfficeReadsTheSameRows)
{
    LibreOffice lo;
    REQUIRE_LIBREOFFICE(lo);
    QTemporaryDir dir;
    const QString name = dir.filePath("ours.xls");
    // The longest text a cell holds runs through several CONTINUE records. (FreeXL 1.0.6 overruns its own
    // buffer on such a string, so it proves only the rows above.)
    auto rows = sampleRows(2000);
    // The extra row holds exactly XlsMaxTextChars copies of U+0416, then 5000 "x" followed by
    // Sample, then two empty cells.
    rows.push_back({QString(XlsMaxTextChars, QChar(0x0416)), QString(5000, QLatin1Char('x')) + Sample, "", ""});
    writeXls(name, rows);
    // No padding here: the reader must return the rows exactly as written, long cells included.
    EXPECT_EQ(readWith(TTextDataType::Xls, name), rows);
    // LibreOffice turns the workbook into comma text. Our comma reader must read that back as the
    // very rows written, empty cells included.
    const QString csv = lo.convert(name, {"--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76"}, ".csv");
    ASSERT_FALSE(csv.isEmpty());
    EXPECT_EQ(readWith(TTextDataType::Comma, csv), rows);
}

TEST(XlsReader, ReadsWhatLibreOfficeWritesFromCommaText)
{
    LibreOffice lo;
    REQUIRE_LIBREOFFICE(lo);
    QTemporaryDir dir;
    const QString csv = dir.filePath("table.csv");
    const auto rows = sampleRows(2000);
    {
        // The input comes from our own comma writer. The test thus covers how we quote the
        // comma-and-quote column and how LibreOffice parses it.
        TCommaTextWriter writer(csv);
        for (const QStringList &r : rows)
            writer.WriteRecord(r);
        writer.Finish();
    }
    // --infilter fixes how LibreOffice parses the comma text, and the result is saved as an Excel
    // 97 workbook.
    const QString xls = lo.convert(csv, {"--infilter=CSV:44,34,76", "--convert-to", "xls:MS Excel 97"}, ".xls");
    ASSERT_FALSE(xls.isEmpty());
    // The workbook LibreOffice writes must read back as the same 2000 rows, header included.
    EXPECT_EQ(readWith(TTextDataType::Xls, xls), rows);
}

TEST(XlsReader, ReadsLibreOfficeNumbersDatesBooleansErrorsAndFormulas)
{
    LibreOffice lo;
    REQUIRE_LIBREOFFICE(lo);
    QTemporaryDir dir;
    const QString fods = dir.filePath("kinds.fods");
    // A flat OpenDocument sheet, one XML file, lets LibreOffice load cells of exact types. It
    // holds text, dates under style D1, numbers, Booleans, formulas, and formulas whose result is
    // an error.
    const QByteArray doc = R"FODS(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:date-style style:name="D1"><number:day/><number:text>.</number:text><number:month/><number:text>.</number:text><number:year number:style="long"/></number:date-style>
  <style:style style:name="ce1" style:family="table-cell" style:data-style-name="D1"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table table:name="Events">
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>Title</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Date</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Value</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>Wedding Müller Ж</text:p></table:table-cell>
   <table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="1950-05-05"><text:p>05.05.1950</text:p></table:table-cell>
   <table:table-cell office:value-type="float" office:value="3.25"><text:p>3.25</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell office:value-type="float" office:value="1950"><text:p>1950</text:p></table:table-cell>
   <table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="1900-03-01"><text:p>01.03.1900</text:p></table:table-cell>
   <table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell table:formula="of:=1+2" office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell>
   <table:table-cell table:formula="of:=2*2" office:value-type="float" office:value="4"><text:p>4</text:p></table:table-cell>
   <table:table-cell table:formula="of:=1&lt;2" office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell table:formula="of:=1/0"><text:p>#DIV/0!</text:p></table:table-cell>
   <table:table-cell table:formula="of:=NA()"><text:p>#N/A</text:p></table:table-cell>
   <table:table-cell office:value-type="float" office:value="-1234567.5"><text:p>-1234567.5</text:p></table:table-cell>
  </table:table-row>
 </table:table></office:spreadsheet></office:body>
</office:document>
)FODS";
    {
        QFile f(fods);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(doc);
    }
    const QString xls = lo.convert(fods, {"--convert-to", "xls:MS Excel 97"}, ".xls");
    ASSERT_FALSE(xls.isEmpty());
    // LibreOffice stores a plain Boolean as the number 1 or 0 with a TRUE/FALSE number format, and a formula
    // giving text without its result (the sheet recalculates on opening): those read as the numbers they hold.
    const std::vector<QStringList> expected = {
        {"Title", "Date", "Value"},
        {"Wedding Müller Ж", "5 May 1950", "3.25"},
        {"1950", "1 Mar 1900", "1"},
        {"3", "4", "Yes"},
        {"#DIV/0!", "#N/A", "-1234567.5"},
    };
    EXPECT_EQ(readWith(TTextDataType::Xls, xls), expected);
}

// Times of day, date-times, times on a date and durations as LibreOffice writes their formats into a
// workbook: read as times with their day, and the day is what the text import takes.
TEST(XlsReader, ReadsLibreOfficeTimesAndDateTimes)
{
    LibreOffice lo;
    REQUIRE_LIBREOFFICE(lo);
    QTemporaryDir dir;
    const QString fods = dir.filePath("times.fods");
    // Four time styles: hours and minutes; a 12-hour clock with seconds; day.month.year with a
    // time; and N4, whose hours do not wrap at 24, so 37:30:00 stays a duration.
    const QByteArray doc = R"FODS(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:time-style style:name="N1"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/></number:time-style>
  <number:time-style style:name="N2"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/><number:text> </number:text><number:am-pm/></number:time-style>
  <number:date-style style:name="N3"><number:day/><number:text>.</number:text><number:month/><number:text>.</number:text><number:year number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
  <number:time-style style:name="N4" number:truncate-on-overflow="false"><number:hours/><number:text>:</number:text><number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/></number:time-style>
  <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
  <style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
  <style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>
  <style:style style:name="ce4" style:family="table-cell" style:data-style-name="N4"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table table:name="Times">
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>Time</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Clock</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Date</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Length</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell table:style-name="ce1" office:value-type="time" office:time-value="PT16H02M05S"><text:p>16:02</text:p></table:table-cell>
   <table:table-cell table:style-name="ce2" office:value-type="time" office:time-value="PT16H02M05S"><text:p>04:02:05 PM</text:p></table:table-cell>
   <table:table-cell table:style-name="ce3" office:value-type="date" office:date-value="2006-12-15T16:02:05"><text:p>15.12.2006 16:02</text:p></table:table-cell>
   <table:table-cell table:style-name="ce4" office:value-type="time" office:time-value="PT37H30M00S"><text:p>37:30:00</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="2006-12-15T16:02:05"><text:p>16:02</text:p></table:table-cell>
   <table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="1950-05-05T09:30:00"><text:p>09:30:00 AM</text:p></table:table-cell>
   <table:table-cell table:style-name="ce3" office:value-type="date" office:date-value="1950-05-05T00:00:00"><text:p>05.05.1950 00:00</text:p></table:table-cell>
   <table:table-cell table:style-name="ce4" office:value-type="time" office:time-value="PT0H45M10S"><text:p>00:45:10</text:p></table:table-cell>
  </table:table-row>
 </table:table></office:spreadsheet></office:body>
</office:document>
)FODS";
    {
        QFile f(fods);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(doc);
    }
    const QString xls = lo.convert(fods, {"--convert-to", "xls:MS Excel 97"}, ".xls");
    ASSERT_FALSE(xls.isEmpty());
    // A cell keeps its day when its value has one: the N1-styled 2006-12-15T16:02:05 reads "15 Dec
    // 2006 16:02". Pure times keep only the clock, with hours unpadded, as in "4:02:05 PM" and
    // "0:45:10".
    const std::vector<QStringList> expected = {
        {"Time", "Clock", "Date", "Length"},
        {"16:02", "4:02:05 PM", "15 Dec 2006 16:02", "37:30:00"},
        {"15 Dec 2006 16:02", "5 May 1950 9:30:00 AM", "5 May 1950 0:00", "0:45:10"},
    };
    const auto rows = readWith(TTextDataType::Xls, xls);
    EXPECT_EQ(rows, expected);
    // This size check guards the rows[1] index below, even when the comparison above failed.
    ASSERT_EQ(rows.size(), expected.size());
    // The text import dates the rows by their days.
    const TImportTimeChoice any{true, true, {}};
    // The second value of TFieldColumns is the date column, counted from one. Here 3 points at "15
    // Dec 2006 16:02", so the range is that single day and the time of day is dropped.
    const auto dated = ImportRecordTopic(rows[1], TFieldColumns{1, 3}, TFlexDate{}, any);
    ASSERT_TRUE(dated);
    EXPECT_EQ(dated->DateRange, MakeFlexDateRange(MakeFlexDate(2006, 12, 15)));
    // With the date column set to 1, "16:02" is a clock time with no day. A topic is still made,
    // but its date range is empty.
    const auto undated = ImportRecordTopic(rows[1], TFieldColumns{1, 1}, TFlexDate{}, any);
    ASSERT_TRUE(undated);
    EXPECT_TRUE(IsFlexDateRangeEmpty(undated->DateRange));
}

// Dates under formats without a day, as LibreOffice writes them ("Mar-86", "03/1986", "March 1986", "1986",
// "1986-03"): read as the month and year, or the year, that they show, and imported as that much.
TEST(XlsReader, ReadsLibreOfficeMonthAndYearFormatsAsTheyShow)
{
    LibreOffice lo;
    REQUIRE_LIBREOFFICE(lo);
    QTemporaryDir dir;
    const QString fods = dir.filePath("months.fods");
    // Five date styles with no day field, while the stored values are full dates on the 15th and
    // the 31st. The reader must therefore drop the day itself.
    const QByteArray doc = R"FODS(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:date-style style:name="N1"><number:month number:textual="true"/><number:text>-</number:text><number:year/></number:date-style>
  <number:date-style style:name="N2"><number:month number:style="long"/><number:text>/</number:text><number:year number:style="long"/></number:date-style>
  <number:date-style style:name="N3"><number:month number:style="long" number:textual="true"/><number:text> </number:text><number:year number:style="long"/></number:date-style>
  <number:date-style style:name="N4"><number:year number:style="long"/></number:date-style>
  <number:date-style style:name="N5"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/></number:date-style>
  <style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
  <style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
  <style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>
  <style:style style:name="ce4" style:family="table-cell" style:data-style-name="N4"/>
  <style:style style:name="ce5" style:family="table-cell" style:data-style-name="N5"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table table:name="Months">
  <table:table-row>
   <table:table-cell office:value-type="string"><text:p>Mon-YY</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>MM/YYYY</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Month YYYY</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>YYYY</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>YYYY-MM</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="1986-03-15"><text:p>Mar-86</text:p></table:table-cell>
   <table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="1986-03-15"><text:p>03/1986</text:p></table:table-cell>
   <table:table-cell table:style-name="ce3" office:value-type="date" office:date-value="1986-03-15"><text:p>March 1986</text:p></table:table-cell>
   <table:table-cell table:style-name="ce4" office:value-type="date" office:date-value="1986-03-15"><text:p>1986</text:p></table:table-cell>
   <table:table-cell table:style-name="ce5" office:value-type="date" office:date-value="1986-03-15"><text:p>1986-03</text:p></table:table-cell>
  </table:table-row>
  <table:table-row>
   <table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="2001-08-31"><text:p>Aug-01</text:p></table:table-cell>
   <table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="2001-08-31"><text:p>08/2001</text:p></table:table-cell>
   <table:table-cell table:style-name="ce3" office:value-type="date" office:date-value="2001-08-31"><text:p>August 2001</text:p></table:table-cell>
   <table:table-cell table:style-name="ce4" office:value-type="date" office:date-value="2001-08-31"><text:p>2001</text:p></table:table-cell>
   <table:table-cell table:style-name="ce5" office:value-type="date" office:date-value="2001-08-31"><text:p>2001-08</text:p></table:table-cell>
  </table:table-row>
 </table:table></office:spreadsheet></office:body>
</office:document>
)FODS";
    {
        QFile f(fods);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(doc);
    }
    const QString xls = lo.convert(fods, {"--convert-to", "xls:MS Excel 97"}, ".xls");
    ASSERT_FALSE(xls.isEmpty());
    // Every style that shows a month reads as short month and four-digit year, whatever order or
    // separator the sheet used; the year-only style reads as the year.
    const std::vector<QStringList> expected = {
        {"Mon-YY", "MM/YYYY", "Month YYYY", "YYYY", "YYYY-MM"},
        {"Mar 1986", "Mar 1986", "Mar 1986", "1986", "Mar 1986"},
        {"Aug 2001", "Aug 2001", "Aug 2001", "2001", "Aug 2001"},
    };
    const auto rows = readWith(TTextDataType::Xls, xls);
    EXPECT_EQ(rows, expected);
    ASSERT_EQ(rows.size(), expected.size());
    const TImportTimeChoice any{true, true, {}};
    // The columns run 1 to 5 over the "Aug 2001" row. Column 4, the year-only style, imports as
    // the year 2001 alone; the others import as August 2001, not as the stored 31st.
    for (int column = 1; column <= 5; ++column) {
        // Names the header of the column under test; expected[0][column - 1] is used because the
        // columns here count from one.
        SCOPED_TRACE(expected[0][column - 1].toStdString());
        const auto topic = ImportRecordTopic(rows[2], TFieldColumns{0, column}, TFlexDate{}, any);
        ASSERT_TRUE(topic);
        EXPECT_EQ(topic->DateRange, MakeFlexDateRange(column == 4 ? MakeFlexDate(2001) : MakeFlexDate(2001, 8)));
    }
}

// FreeXL, reading the same workbooks: the built-in formats we read as dates, times and date-times are the
// ones it reads so (it drops the day of a time-formatted number, which we keep); a "Book" stream and a
// workbook with a damaged number format open for it too.
TEST(XlsReader, FreeXlAgreesOnTimeFormatsAndOnTheBookStream)
{
    using namespace xlsfix;
    QTemporaryDir dir;
    // Every cell gets the same serial: a whole-day part plus 16:02:05 as a fraction of a day,
    // 57725 / 86400 ≈ 0.668. Date formats can then show a day and time formats a clock from one
    // value.
    const double serial = 39066 + (16 * 3600 + 2 * 60 + 5) / 86400.0;
    struct Kind {
        unsigned format;
        int freexl;
    };
    // Row i uses kinds[i], so this order fixes which format each row of the sheet is checked
    // against.
    const Kind kinds[] = {
        {14, FREEXL_CELL_DATE}, {15, FREEXL_CELL_DATE}, {16, FREEXL_CELL_DATE},    {17, FREEXL_CELL_DATE},
        {18, FREEXL_CELL_TIME}, {19, FREEXL_CELL_TIME}, {20, FREEXL_CELL_TIME},    {21, FREEXL_CELL_TIME},
        {45, FREEXL_CELL_TIME}, {46, FREEXL_CELL_TIME}, {47, FREEXL_CELL_TIME},    {22, FREEXL_CELL_DATETIME},
    };
    QByteArray globals, sheet;
    unsigned row = 0;
    // Each format goes into globals, and row r gets one number cell in column 0 holding serial.
    // The cell's last argument, 16 + row, rises in step with the order in which the formats were
    // appended.
    for (const Kind &k : kinds) {
        globals += xf(k.format);
        sheet += number(row, 0, serial, 16 + row);
        ++row;
    }
    const QString times = dir.filePath("times.xls");
    QByteArray badFormat;
    // badFormat is the body of a record with id 0x041E: the number 165, then the encoded text with
    // its final byte cut off by chopped(1), so the record ends short.
    put16(badFormat, 165);
    badFormat += ustr(QStringLiteral("dd/mm/yyyy")).chopped(1);
    const QString damaged = dir.filePath("damaged.xls");
    const QString book = dir.filePath("book.xls");
    {
        QFile f(times), g(damaged), h(book);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && g.open(QIODevice::WriteOnly) && h.open(QIODevice::WriteOnly));
        f.write(workbook(globals, sheet));
        // In the damaged workbook a number cell uses the broken format. A text cell "after"
        // follows it, to show that reading carries on past it.
        g.write(workbook(rec(0x041E, badFormat) + xf(165), number(0, 0, 18388, 16) + label(0, 1, QStringLiteral("after"))));
        // The book file puts a workbook stream, holding one shared string "Title" and an inline
        // label "Müller", into an OLE2 container under the stream name "Book".
        h.write(ole2({{"Book", workbookStream(sst({"Title"}), labelSst(0, 0, 0) + label(1, 0, QStringLiteral("Müller")))}}));
    }
    const auto ours = readWith(TTextDataType::Xls, times);
    // Our reader must return one row per format, twelve in all.
    ASSERT_EQ(ours.size(), std::size(kinds));
    const void *handle = nullptr;
    ASSERT_EQ(freexl_open(times.toLocal8Bit().constData(), &handle), FREEXL_OK);
    ASSERT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    for (size_t i = 0; i < std::size(kinds); ++i) {
        FreeXL_CellValue cell;
        ASSERT_EQ(freexl_get_cell_value(handle, unsigned(i), 0, &cell), FREEXL_OK);
        const QString text = ours[i][0];
        EXPECT_EQ(cell.type, kinds[i].freexl) << "format " << kinds[i].format;
        // Our text must contain a colon exactly when FreeXL does not report a plain date, that is
        // for times and date-times. For formats 14 to 17, a colon would mean we showed a clock
        // where FreeXL sees only a day.
        EXPECT_EQ(text.contains(QLatin1Char(':')), kinds[i].freexl != FREEXL_CELL_DATE) << text.toStdString();
    }
    freexl_close(handle);

    // Both readers must give the same rows from the "Book" stream. It holds only text, which
    // readWithFreeXl keeps.
    EXPECT_EQ(readWith(TTextDataType::Xls, book), readWithFreeXl(book));
    // Our reader shows the number under the damaged format as plain text and still reads the cell
    // after it.
    EXPECT_EQ(readWith(TTextDataType::Xls, damaged), (std::vector<QStringList>{{"18388", "after"}}));
    // FreeXL must open the damaged file too. Only its text cell is compared, since readWithFreeXl
    // turns the number into an empty string.
    EXPECT_EQ(readWithFreeXl(damaged)[0][1], QStringLiteral("after"));
}
