// Tab- and comma-separated text: the splitter, the readers with every encoding and line end, the writers'
// quoting and encoding, and what a failing write leaves behind.

#include "common/FullDisk.h"
#include "ReadRecords.h"

#include "workspace/imports/TextDataFiles.h"

#include "store/FileStepHook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Wraps SplitCommaText so each call starts from an empty list; SplitCommaText appends to the list
// it is given (see the check at the end of the first test), so a reused list would keep earlier
// fields.
QStringList split(const QString &line)
{
    QStringList fields;
    SplitCommaText(line, fields);
    return fields;
}

// Reads every record of the given reader kind from bytes held in memory; Reader must be
// constructible from a QByteArray, and ReadRecords gathers records until the reader reports none
// left.
template <class Reader>
std::vector<QStringList> readAll(const QByteArray &bytes)
{
    Reader reader(bytes);
    return ReadRecords(reader);
}

// An unopenable file gives "(missing)" rather than empty bytes, so a check against expected
// contents fails visibly when the file is gone instead of matching an empty expectation.
QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return "(missing)";
    return f.readAll();
}

void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    // ASSERT_TRUE in a void helper returns from this helper only; the test goes on, and its later
    // checks on the file fail instead.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Clears the file-step hook when the test leaves scope, so a test that stops early on a fatal
// assertion cannot leave its failing hook installed for the tests that follow.
struct HookReset {
    ~HookReset() { SetFileStepHook({}); }
};

} // namespace

TEST(SplitCommaText, SplitsFieldsAsSpreadsheetsWriteThem)
{
    struct Case {
        QString line;
        QStringList fields;
    };
    // Well-formed lines first: an empty line gives no fields, while a lone comma gives two empty
    // ones, and spaces around a field are kept. A quote doubled inside quotes gives one quote, and
    // a bare quote inside an unquoted field stays as written.
    const Case cases[] = {
        {"", {}},
        {"a,b", {"a", "b"}},
        {"x", {"x"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"a,,", {"a", "", ""}},
        {",", {"", ""}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"say \"hi\",x", {"say \"hi\"", "x"}},
        {" a , b ", {" a ", " b "}},
        {"\"\",\"\"", {"", ""}},
        {"\"line\none\",2", {"line\none", "2"}},
        // not well formed: an unclosed quote runs to the end; after a closing quote, the text up to the
        // comma joins the field, quotes in it included
        {"\"open,x", {"open,x"}},
        {"\"ab\"c,d", {"abc", "d"}},
        {"\"abc\" def,ghi", {"abc def", "ghi"}},
        {"\"padded\"   ,x", {"padded   ", "x"}},
        {"\"a\"\"b\" x\"y\",z", {"a\"b x\"y\"", "z"}},
        {"\"x\" \"y\",\"z\"", {"x \"y\"", "z"}},
        {"\"end\" ", {"end "}},
        {"\"a\"\"", {"a\""}},
    };
    for (const Case &c : cases) {
        // The line is streamed after a failure so the failing case can be told apart in the
        // output.
        EXPECT_EQ(split(c.line), c.fields) << c.line.toStdString();
    }
    // The list already holds "before", and the new field comes after it, so SplitCommaText appends
    // rather than replacing.
    QStringList kept{"before"};
    SplitCommaText(QStringLiteral("a"), kept);
    EXPECT_EQ(kept, (QStringList{"before", "a"}));
}

TEST(CommaTextWriter, QuotesOnlyTheFieldsThatNeedIt)
{
    struct Case {
        QString field;
        QString written;
    };
    // A field is quoted only for a leading or trailing space, a comma, a quote, a tab or a line
    // break; inner spaces alone, as in "two words", and an empty field stay bare, and quotes
    // inside are doubled.
    const Case cases[] = {
        {"plain", "plain"},
        {"two words", "two words"},
        {"", ""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"tab\there", "\"tab\there\""},
        {"line\r\nbreak", "\"line\r\nbreak\""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TCommaTextWriter::QuoteField(c.field), c.written) << c.field.toStdString();
        // and it reads back as it was
        QStringList back;
        // Appending ",z" checks that the quoted field ends exactly where its closing quote is: a
        // quote closed too early or too late would not give the two fields {field, "z"}.
        SplitCommaText(TCommaTextWriter::QuoteField(c.field) + QStringLiteral(",z"), back);
        EXPECT_EQ(back, (QStringList{c.field, "z"})) << c.field.toStdString();
    }
}

TEST(TabTextReader, StripsEnclosingQuotesAndTheirDoubling)
{
    // The first line holds: "abc" quoted; a lone quote, which is kept; "a""b" with its doubling
    // undone; and x"y", kept as is because it does not open with a quote. The third line gives ""
    // and a single quote, and single quotes are not stripped. The last line has no line end.
    const QByteArray file = "\"abc\"\t\"\t\"a\"\"b\"\tx\"y\"\r\n"
                            "\r\n"
                            "\"\"\t\"\"\"\"\t'q'\n"
                            "last";
    // An empty line gives one empty field here, unlike the comma reader, which gives a record with
    // no fields.
    const std::vector<QStringList> expected = {
        {"abc", "\"", "a\"b", "x\"y\""},
        {""},
        {"", "\"", "'q'"},
        {"last"},
    };
    EXPECT_EQ(readAll<TTabTextReader>(file), expected);
    EXPECT_TRUE(readAll<TTabTextReader>({}).empty());
}

TEST(TextReaders, DecodeEveryEncodingAndLineEnd)
{
    const QString text = QStringLiteral("Müller\tcafé €\r\nЖ 😀\tx");
    // Builds UTF-16 with a byte-order mark (FF FE little-endian, FE FF big-endian) followed by
    // each code unit in that order; iterating a QString yields code units, so the emoji becomes
    // its two surrogates.
    auto utf16 = [](const QString &s, bool le) {
        QByteArray b = le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar c : s) {
            const char16_t u = c.unicode();
            b += le ? char(u & 0xFF) : char(u >> 8);
            b += le ? char(u >> 8) : char(u & 0xFF);
        }
        return b;
    };
    struct Case {
        const char *what;
        QByteArray bytes;
        std::vector<QStringList> rows;
    };
    const std::vector<QStringList> full = {{"Müller", "café €"}, {"Ж 😀", "x"}};
    // The windows-1252 case ends after "x", so it has a shorter second row than the rest. The
    // mixed case traces as: CR LF ends "a", the lone LF gives an empty line, CR ends "b", the
    // second CR gives another empty line, and "c" ends without a line end.
    const Case cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + text.toUtf8(), full},
        {"UTF-8", text.toUtf8(), full},
        {"UTF-16LE", utf16(text, true), full},
        {"UTF-16BE", utf16(text, false), full},
        {"windows-1252", "M\xFCller\tcaf\xE9 \x80\r\nx", {{"Müller", "café €"}, {"x"}}},
        {"LF", "a\nb\n", {{"a"}, {"b"}}},
        {"CR", "a\rb\r", {{"a"}, {"b"}}},
        {"mixed", "a\r\n\nb\r\rc", {{"a"}, {""}, {"b"}, {""}, {"c"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readAll<TTabTextReader>(c.bytes), c.rows) << c.what;

    // UTF-16 without a byte-order mark is known by its zero bytes: high bytes of Latin letters and digits.
    struct Bare {
        QByteArray bytes;
        TTextLineSource::TEncoding encoding;
    };
    // mid(2) drops the byte-order mark, so the encoding must be told from the zero bytes alone;
    // the third case gives comma-separated text with digits and a Cyrillic letter.
    const Bare bare[] = {
        {utf16(text, true).mid(2), TTextLineSource::TEncoding::Utf16LE},
        {utf16(text, false).mid(2), TTextLineSource::TEncoding::Utf16BE},
        {utf16(QStringLiteral("Date,Title\r\n1950,Ж"), true).mid(2), TTextLineSource::TEncoding::Utf16LE},
    };
    for (const Bare &b : bare) {
        TTextLineSource source(b.bytes);
        EXPECT_EQ(source.Encoding(), b.encoding);
        EXPECT_TRUE(source.LooksLikeText());
    }
    EXPECT_EQ(readAll<TTabTextReader>(bare[0].bytes), full);
    EXPECT_EQ(readAll<TTabTextReader>(bare[1].bytes), full);
    EXPECT_EQ(readAll<TCommaTextReader>(bare[2].bytes), (std::vector<QStringList>{{"Date", "Title"}, {"1950", "Ж"}}));

    // A CR LF split across the reader's pieces is still one line end.
    QByteArray big(64 * 1024 - 1, 'a');
    big += "\r\nb";
    const auto rows = readAll<TTabTextReader>(big);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], QStringList{"b"});
    // A multi-byte character split across pieces is whole.
    QByteArray wide(64 * 1024 - 1, 'a');
    wide += "Ж\n";
    EXPECT_TRUE(readAll<TTabTextReader>(wide)[0][0].endsWith(QStringLiteral("aЖ")));
}

TEST(CommaTextReader, ReadsRecordsAndCellsHoldingLineBreaks)
{
    // The empty second line gives a record with no fields. The CR LF inside the quoted cell reads
    // back as a bare LF, a blank line inside quotes is kept, and the last record needs no line
    // end.
    const QByteArray file = "Title,Notes\r\n"
                            "\r\n"
                            "\"two\r\nlines\",x\r\n"
                            "\"quote \"\"in\"\"\n\nthree\",y\n"
                            "a,b";
    const std::vector<QStringList> expected = {
        {"Title", "Notes"}, {}, {"two\nlines", "x"}, {"quote \"in\"\n\nthree", "y"}, {"a", "b"},
    };
    EXPECT_EQ(readAll<TCommaTextReader>(file), expected);
}

// Text after a closing quote joins the field and the record ends with its line: only a quoted field that is
// still open at the end of a line takes the next line in.
TEST(CommaTextReader, TextAfterAClosingQuoteStaysInItsLine)
{
    QByteArray padded = "Name,Place\r\n";
    std::vector<QStringList> expected = {{"Name", "Place"}};
    // Twenty rows of padded quoted fields: the spaces after each closing quote join the field
    // ("person 0  ", "town "), and each row stays one record instead of running on into the next
    // line.
    for (int i = 0; i < 20; ++i) {
        padded += "\"person " + QByteArray::number(i) + "\"  ,\"town\" \r\n";
        expected.push_back({QStringLiteral("person %1  ").arg(i), "town "});
    }
    EXPECT_EQ(readAll<TCommaTextReader>(padded), expected);

    struct Case {
        const char *what;
        QByteArray bytes;
        std::vector<QStringList> rows;
    };
    const Case cases[] = {
        {"stray text after the quote", "\"abc\" def,ghi\nnext,1\n", {{"abc def", "ghi"}, {"next", "1"}}},
        {"a quote in the stray text", "\"a\"b\"c\nnext\n", {{"ab\"c"}, {"next"}}},
        {"a cell with a line break, then stray text", "\"two\nlines\" more,x\nnext\n",
         {{"two\nlines more", "x"}, {"next"}}},
        {"a quote still open takes the next line", "\"open \"\"x\nstill\",y\nnext\n",
         {{"open \"x\nstill", "y"}, {"next"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readAll<TCommaTextReader>(c.bytes), c.rows);
    }
}

TEST(CommaTextReader, AnUnclosedQuoteSwallowsOnlyWhatACellCanHold)
{
    // The unclosed quote opens the first line and 5000 ordinary rows follow. The first field may
    // take in at most TextDataMaxContinuedChars, with 20 of slack for the text of its own line;
    // reading then goes on, so most rows stay separate and the last one is whole.
    QByteArray file = "\"never closed,1\n";
    for (int i = 0; i < 5000; ++i)
        file += "row " + QByteArray::number(i) + ",2\n";
    const auto rows = readAll<TCommaTextReader>(file);
    ASSERT_GT(rows.size(), 1000u);
    EXPECT_LE(rows[0][0].size(), TextDataMaxContinuedChars + 20);
    EXPECT_EQ(rows.back(), (QStringList{"row 4999", "2"}));
}

// A NUL byte (or a NUL character of UTF-16) in a field is dropped; the record and its other fields stay.
TEST(TextReaders, NulBytesAreDroppedNotTheirRecord)
{
    // Sizes are given explicitly because the literals hold NUL bytes, which would otherwise end
    // the C string; these bytes are a byte-order mark followed by "a", a comma, a NUL character,
    // "b", a line feed and "x" in UTF-16LE.
    const QByteArray utf16 = QByteArray("\xFF\xFE" "a\0,\0\0\0b\0\n\0x\0", 14);
    struct Case {
        const char *what;
        bool comma;
        QByteArray bytes;
        std::vector<QStringList> rows;
    };
    const Case cases[] = {
        {"a field that is only a NUL", true, QByteArray("a,b,c\n\0,2,3", 11), {{"a", "b", "c"}, {"", "2", "3"}}},
        {"NULs inside and between fields", true, QByteArray("x\0y,\"q\0,r\",\0\0\n", 14), {{"xy", "q,r", ""}}},
        {"a NUL closing a quoted field", true, QByteArray("\"t\"\0,u", 6), {{"t", "u"}}},
        {"tab-separated", false, QByteArray("a\0\tb\n\0\0\t2", 9), {{"a", "b"}, {"", "2"}}},
        {"UTF-16", true, utf16, {{"a", "b"}, {"x"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.comma ? readAll<TCommaTextReader>(c.bytes) : readAll<TTabTextReader>(c.bytes), c.rows);
    }
}

// A file with NUL bytes in most of its lines, or valid in none of the encodings tried, does not look like
// text; the readers still read it (the user may go on).
TEST(TextReaders, SayWhetherAFileLooksLikeText)
{
    QByteArray binary;
    // Every seventh byte is NUL, and the rest step through byte values by 37 modulo 256.
    for (int i = 0; i < 400; ++i)
        binary += i % 7 == 0 ? '\0' : char(i * 37 % 256);
    QByteArray fewNuls;
    for (int i = 0; i < 10; ++i)
        fewNuls += i == 3 ? QByteArray("a\0,b\n", 5) : QByteArray("a,b\n");
    QByteArray mostNuls;
    // NULs begin the lines where i % 3 != 0 (i = 1, 2, 4, 5, 7, 8), so six lines of ten, most of
    // them, while fewNuls has a NUL in only its fourth line.
    for (int i = 0; i < 10; ++i)
        mostNuls += i % 3 == 0 ? QByteArray("a,b\r\n") : QByteArray("\0a,b\r\n", 6);
    struct Case {
        const char *what;
        QByteArray bytes;
        bool text;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"UTF-8", "Name,Date\r\nMüller,1950\r\n", true},
        {"windows-1252", "Name\tDate\r\nM\xFCller \x80\t1950\r\n", true},
        {"UTF-16 with a byte-order mark", QByteArray("\xFF\xFEN\0a\0\r\0\n\0x\0", 12), true},
        {"a NUL in one line of ten", fewNuls, true},
        {"NULs in most lines", mostNuls, false},
        {"UTF-16 without a byte-order mark", QByteArray("N\0a\0,\0b\0\r\0\n\0x\0,\0y\0", 18), true},
        {"UTF-16BE without a byte-order mark", QByteArray("\0N\0a\0,\0b\0\r\0\n\0x\0,\0y", 18), true},
        {"16-bit numbers", QByteArray("\1\0\2\0\3\0\x10\0\4\0\x1F\0\5\0\6\0", 16), false},
        {"bytes no encoding tried has, in most lines", "Name,Date\r\n\x81\x8D,\x8F\r\n\x90,\x9D\r\n", false},
        {"a windows-1250 letter windows-1252 lacks, in one line", "Name,Date\r\n\x8D" "apek,1950\r\nNov\xE1k,1960\r\n", true},
        {"binary", binary, false},
        {"UTF-16 with a lone surrogate", QByteArray("\xFF\xFE" "a\0\x00\xD8" "b\0", 8), false},
        {"UTF-8 byte-order mark before bytes that are no UTF-8", "\xEF\xBB\xBF" "caf\xE9,1\n", false},
    };
    // Both readers must give the same verdict, and any non-empty input must still yield a record,
    // even when it does not look like text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TTabTextReader tab(c.bytes);
        TCommaTextReader comma(c.bytes);
        EXPECT_EQ(tab.LooksLikeText(), c.text);
        EXPECT_EQ(comma.LooksLikeText(), c.text);
        QStringList fields;
        if (!c.bytes.isEmpty()) {
            EXPECT_TRUE(comma.ReadRecord(fields));
        }
    }
}

TEST(TextReaders, RefuseAMissingFileAndAnEndlessLine)
{
    QTemporaryDir dir;
    // A missing file throws from the constructor itself, before any record is asked for.
    EXPECT_THROW(TTabTextReader(dir.filePath("none.txt")), ETextDataError);
    EXPECT_THROW(TCommaTextReader(dir.filePath("none.csv")), ETextDataError);
    const QString name = dir.filePath("long.csv");
    writeFile(name, "a\n" + QByteArray(TextDataMaxLineChars + 10, 'x') + "\nb\n");
    auto reader = CreateTextDataReader(TTextDataType::Comma, name);
    // Path is the folder holding the file, with a trailing slash.
    EXPECT_EQ(reader->Path(), dir.path() + QLatin1Char('/'));
    QStringList fields;
    EXPECT_TRUE(reader->ReadRecord(fields));
    try {
        reader->ReadRecord(fields);
        FAIL() << "an endless line was read";
    } catch (const ETextDataError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("Line 2"))) << e.Message().toStdString();
    }
}

TEST(TextWriters, WriteWindows1252WhenItFitsElseUtf8WithBom)
{
    QTemporaryDir dir;
    struct Case {
        TTextDataType type;
        QStringList record;
        QByteArray bytes;
    };
    // Text that fits windows-1252 is written in it without a mark; Ж, € beside Ж, or an emoji make
    // the whole file UTF-8 with the EF BB BF mark. Every record ends in CR LF, an empty last field
    // leaves a trailing separator, and a record with no fields is a bare CR LF.
    const Case cases[] = {
        {TTextDataType::Tab, {"Müller", "café €", ""}, "M\xFCller\tcaf\xE9 \x80\t\r\n"},
        {TTextDataType::Comma, {"Müller", "a,b", "", " x"}, "M\xFCller,\"a,b\",,\" x\"\r\n"},
        {TTextDataType::Tab, {"Ж", "€"}, "\xEF\xBB\xBF\xD0\x96\t\xE2\x82\xAC\r\n"},
        {TTextDataType::Comma, {"😀"}, "\xEF\xBB\xBF\xF0\x9F\x98\x80\r\n"},
        {TTextDataType::Comma, {}, "\r\n"},
    };
    for (const Case &c : cases) {
        const QString name = dir.filePath("out.txt");
        auto writer = CreateTextDataWriter(c.type, name);
        writer->WriteRecord(c.record);
        writer->Finish();
        writer->Finish(); // a second call does nothing
        EXPECT_EQ(fileBytes(name), c.bytes) << c.record.join('|').toStdString();
    }
}

TEST(TextWriters, RoundTripThroughTheirReaders)
{
    QTemporaryDir dir;
    // The rows mix windows-1252 text, quotes with separators, padding, an empty field and a
    // 32767-character Cyrillic field, so both encodings and a long field go round through each
    // writer.
    const std::vector<QStringList> rows = {
        {"Title", "Date", "Notes"},
        {"Müller café", "5 May 1950", "say \"hi\", then | go"},
        {" padded ", "", "Ж 😀"},
        {QString(32767, QChar(0x0416)), "x", ""},
    };
    for (TTextDataType type : {TTextDataType::Tab, TTextDataType::Comma, TTextDataType::Xls}) {
        // Each type writes to the same name, so each writer replaces the file the previous type
        // left.
        const QString name = dir.filePath("round");
        auto writer = CreateTextDataWriter(type, name);
        for (const QStringList &r : rows)
            writer->WriteRecord(r);
        writer->Finish();
        auto reader = CreateTextDataReader(type, name);
        EXPECT_EQ(ReadRecords(*reader), rows) << int(type);
    }
}

// A disk that fills up: the last piece, still in the file's buffer when the file is put in place, fails
// there too, and then the export says so and the file that was there stays.
TEST(TextWriters, AFullDiskLeavesTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("keep.csv");
    for (TTextDataType type : {TTextDataType::Tab, TTextDataType::Comma, TTextDataType::Xls}) {
        // The full disk is set up only after the 20000 rows are written, so it is Finish that
        // meets it.
        for (const long long room : {0LL, 100LL, 200000LL}) { // nothing, part of a piece, all but the end
            SCOPED_TRACE(std::to_string(int(type)) + " with room for " + std::to_string(room));
            writeFile(name, "old contents");
            QString reason;
            {
                auto writer = CreateTextDataWriter(type, name);
                for (int i = 0; i < 20000; ++i)
                    writer->WriteRecord({QStringLiteral("row %1").arg(i), QStringLiteral("some text")});
                TFullDisk disk(dir.path(), room);
                try {
                    writer->Finish();
                    ADD_FAILURE() << "written on a full disk";
                } catch (const ETextDataError &e) {
                    reason = e.Message();
                }
            }
            EXPECT_TRUE(reason.contains("No space left on device")) << reason.toStdString();
            EXPECT_EQ(fileBytes(name), "old contents");
            // Only keep.csv may remain: no part-written file is left beside it.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.csv"});
        }
    }
}

TEST(TextWriters, AFailedOrUnfinishedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("keep.csv");
    HookReset reset;
    for (TTextDataType type : {TTextDataType::Tab, TTextDataType::Comma, TTextDataType::Xls}) {
        // Tracing the hook: with failAt 0, the first Write sees 0 < 0 and fails; with 1, the first
        // passes (0 < 1) and the second fails (1 < 1). With 2, every Write passes and every other
        // step, the rename included, fails. With -1, Finish is never called and the writer is
        // simply dropped.
        for (int failAt : {0, 1, 2, -1}) { // the first piece, a later piece, the rename; -1: never finished
            writeFile(name, "old contents");
            int writes = 0;
            // The lambda reads failAt and writes by reference, so the count restarts at zero for
            // each case while the hook stays installed across the cases.
            SetFileStepHook([&](TFileStep step, const QString &) {
                if (step == TFileStep::Write)
                    return failAt == 2 || writes++ < failAt;
                return failAt != 2;
            });
            {
                auto writer = CreateTextDataWriter(type, name);
                for (int i = 0; i < 20000; ++i)
                    writer->WriteRecord({QStringLiteral("row %1").arg(i), QStringLiteral("ünïcode Ж")});
                if (failAt >= 0) {
                    EXPECT_THROW(writer->Finish(), ETextDataError) << int(type) << " " << failAt;
                }
            }
            EXPECT_EQ(fileBytes(name), "old contents") << int(type) << " " << failAt;
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.csv"});
        }
    }
    // The hook is cleared before the last check so that the error there comes from the missing
    // folder, not from the hook.
    SetFileStepHook({});
    // A writer for a file in a folder that does not exist throws when it is created, before any
    // record is written.
    EXPECT_THROW(CreateTextDataWriter(TTextDataType::Tab, dir.filePath("no/such/folder/x.txt")), ETextDataError);
}
