#include "common/GenealogyFiles.h"
#include "genealogy/Gedcom551.h"
#include "genealogy/Gedcom551Charset.h"
#include "genealogy/GedcomReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

namespace {

std::string s(const QString &text) { return text.toStdString(); }

TEST(GedcomTags, TableOrderAndLookup)
{
    for (int i = 2; i < GedcomTagCount; ++i)
        EXPECT_LT(QByteArray(GedcomTags[i - 1]), QByteArray(GedcomTags[i])) << GedcomTags[i];
    EXPECT_EQ(GedcomTags[GedcomTagIndex(u"birt")], std::string("BIRT"));
    EXPECT_EQ(GedcomTagIndex(u"CHR"), GedcomTagIndex(u"chr"));
    EXPECT_NE(GedcomTagIndex(u"CHR"), GedcomTagIndex(u"CHRA"));
    EXPECT_EQ(GedcomTagIndex(u"_UID"), 0);
    EXPECT_EQ(GedcomTagIndex(u""), 0);
    EXPECT_EQ(GedcomTagIndex(u"BIRTH"), 0);
    EXPECT_EQ(GedcomTagIndex(u"BIR\u00c9"), 0);
    // Every tag finds its own entry, in either letter case, from bytes and from text.
    for (int i = 1; i < GedcomTagCount; ++i) {
        EXPECT_EQ(GedcomTagIndex(GedcomTags[i]), i) << GedcomTags[i];
        EXPECT_EQ(GedcomTagIndex(QString::fromLatin1(GedcomTags[i]).toLower()), i) << GedcomTags[i];
    }
    EXPECT_EQ(GedcomEventTags().count(), 41);
    EXPECT_EQ(GedcomLoadTags().count(), 61);
}

TEST(GedcomLine, ParseLineTable)
{
    struct Case {
        const char16_t *line;
        int level;
        const char *tag;
        const char16_t *xref, *value, *pointer;
    };
    const Case cases[] = {
        {u"0 @I1@ INDI", 0, "INDI", u"I1", u"", u""},
        {u"1 FAMC @F1@", 1, "FAMC", u"", u"", u"F1"},
        {u"1 SEX M", 1, "SEX", u"", u"M", u""},
        {u"1 birt Y", 1, "BIRT", u"", u"Y", u""},
        {u"2 NOTE  two  blanks  ", 2, "NOTE", u"", u"two  blanks", u""},
        {u"1\tNAME\tJohn /Smith/", 1, "NAME", u"", u"John /Smith/", u""},      // tabs delimit
        {u"1   NAME John", 1, "NAME", u"", u"John", u""},                     // several blanks
        {u"2 NOTE mail me at john@@example.com", 2, "NOTE", u"", u"mail me at john@example.com", u""},
        {u"2 DATE @#DJULIAN@ 1700", 2, "DATE", u"", u"@#DJULIAN@ 1700", u""},
        {u"1 _UID 1234", 1, "", u"", u"1234", u""},
        {u"12", 12, "", u"", u"", u""},
        {u"3 CONC", 3, "CONC", u"", u"", u""},
        {u"0 @N1@ NOTE Text", 0, "NOTE", u"N1", u"Text", u""},
    };
    TGedcomFile file;
    for (const Case &c : cases) {
        TGedcomItem item(&file, nullptr);
        const QString line = QString::fromUtf16(c.line);
        const QByteArray utf8 = line.toUtf8();
        EXPECT_EQ(item.ParseLine(utf8), c.level) << s(line);
        EXPECT_EQ(item.GetTagName(), QLatin1String(c.tag)) << s(line);
        EXPECT_EQ(item.XRef(), QString::fromUtf16(c.xref)) << s(line);
        EXPECT_EQ(item.Value(), QString::fromUtf16(c.value)) << s(line);
        EXPECT_EQ(item.Pointer(), QString::fromUtf16(c.pointer)) << s(line);
    }
    TGedcomItem item(&file, nullptr);
    EXPECT_EQ(item.ParseLine("no level here"), -1);
    EXPECT_EQ(GedcomLineLevel(u"  3 DATE 1900"), 3);
    EXPECT_EQ(GedcomLineLevel(u"DATE"), 0);
    EXPECT_EQ(GedcomLineLevel(u"99999999999999999999 X"), 1000000); // saturates, no overflow
}

// A compact picture of a tree: tag and value per line, children indented.
QString dumpTree(const TGedcomFile &file)
{
    QStringList out;
    struct Frame {
        const TGedcomItem *item;
        int depth;
    };
    std::vector<Frame> stack;
    auto pushRecords = [&](const TGedcomList &list) {
        for (int i = list.Count() - 1; i >= 0; --i)
            stack.push_back({list.Items(i), 0});
    };
    if (file.Trailer)
        stack.push_back({file.Trailer, 0});
    pushRecords(file.NOTE);
    pushRecords(file.FAM);
    pushRecords(file.INDI);
    if (file.Header)
        stack.push_back({file.Header, 0});
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        QString line = QString(f.depth * 2, QLatin1Char(' ')) + f.item->GetTagName();
        if (!f.item->Pointer().isEmpty())
            line += QStringLiteral(" @") + f.item->Pointer() + QLatin1Char('@');
        else if (!f.item->Value().isEmpty())
            line += QLatin1Char(' ') + f.item->Value();
        out << line;
        for (int i = f.item->Count() - 1; i >= 0; --i)
            stack.push_back({f.item->Items(i), f.depth + 1});
    }
    return out.join(QLatin1Char('\n'));
}

QString loadAndDump(const QString &text)
{
    TGedcomFile file;
    file.LoadFromText(text, GedcomLoadTags());
    return dumpTree(file);
}

TEST(GedcomTree, DroppedSubTreesAndRecords)
{
    const QString expected = QStringLiteral("HEAD\n"
                                            "INDI\n"
                                            "  NAME John /Smith/\n"
                                            "  BIRT\n"
                                            "    DATE 1 JAN 1900\n"
                                            "  DEAT\n"
                                            "TRLR");
    // A SOUR under an event with a DATE of its own; a custom tag with sub-lines; a SOUR record.
    const char *lines[] = {"0 HEAD", "1 SOUR Program", "2 VERS 1.0", "0 @I1@ INDI", "1 NAME John /Smith/",
                           "2 _PRIM Y", "1 BIRT", "2 SOUR @S1@", "3 DATA", "4 DATE 5 MAY 1850", "2 DATE 1 JAN 1900",
                           "1 _CUSTOM x", "2 DATE 1800", "1 DEAT", "0 @S1@ SOUR", "1 TITL Book", "0 TRLR"};
    QStringList plain, indented;
    for (const char *line : lines) {
        plain << QString::fromLatin1(line);
        const int level = QByteArray(line).left(1).toInt();
        indented << QString(level * 2, QLatin1Char(' ')) + QString::fromLatin1(line);
    }
    EXPECT_EQ(s(loadAndDump(plain.join(QLatin1Char('\n')))), s(expected));
    // Indented lines keep their levels, also right below a dropped line.
    EXPECT_EQ(s(loadAndDump(indented.join(QLatin1Char('\n')))), s(expected));
    // Any line end; blank lines, a text line without level and a trailing end-of-file mark change nothing.
    EXPECT_EQ(s(loadAndDump(plain.join(QLatin1Char('\r')))), s(expected));
    QString messy = plain.join(QStringLiteral("\r\n"));
    messy.replace(QStringLiteral("1 DEAT"), QStringLiteral("\r\n   \r\nwrapped text\r\n1 DEAT"));
    messy += QStringLiteral("\r\n\x1A");
    EXPECT_EQ(s(loadAndDump(messy)), s(expected));
}

TEST(GedcomTree, LevelGapsAndMissingTrailer)
{
    // A line that skips a level still finds the nearest line above it; a level-1 line after a deeper
    // one is again a child of the record.
    const QString text = QStringLiteral("0 @I1@ INDI\n1 BIRT\n3 DATE 1900\n1 SEX M\n0 @F1@ FAM\n1 HUSB @I1@\n");
    EXPECT_EQ(s(loadAndDump(text)), "INDI\n  BIRT\n    DATE 1900\n  SEX M\nFAM\n  HUSB @I1@");
    TGedcomFile file;
    file.LoadFromText(text, GedcomLoadTags());
    EXPECT_EQ(file.Trailer, nullptr);
    EXPECT_EQ(file.INDI.Items(0)->Items(0)->Parent, file.INDI.Items(0));
    EXPECT_EQ(file.FAM.Items(0)->FindChild(GedcomTagIndex(u"HUSB"))->Pointer(), QStringLiteral("I1"));
}

TEST(GedcomTree, DeepNestingNeedsNoRecursion)
{
    // One long chain of levels: kept lines (NOTE/CONT alternating is not needed — every line is a
    // kept tag) and a dropped chain that must be skipped as a whole.
    constexpr int depth = 100000;
    QString text = QStringLiteral("0 @I1@ INDI\n");
    for (int level = 1; level <= depth; ++level)
        text += QString::number(level) + QStringLiteral(" NOTE n\n");
    text += QStringLiteral("1 _X\n");
    for (int level = 2; level <= depth; ++level)
        text += QString::number(level) + QStringLiteral(" DATE 1900\n");
    text += QStringLiteral("1 SEX F\n");
    TGedcomFile file;
    file.LoadFromText(text, GedcomLoadTags());
    ASSERT_EQ(file.INDI.Count(), 1);
    const TGedcomItem *record = file.INDI.Items(0);
    ASSERT_EQ(record->Count(), 2);
    EXPECT_EQ(record->Items(1)->GetTagName(), "SEX");
    int chain = 0;
    for (const TGedcomItem *item = record->Items(0); item; item = item->Count() ? item->Items(0) : nullptr)
        ++chain;
    EXPECT_EQ(chain, depth);
    EXPECT_EQ(file.LinesKept, depth + 2);
}

TEST(GedcomTree, RecordListsFindByXRefIgnoringCase)
{
    TGedcomFile file;
    file.LoadFromText(QStringLiteral("0 @N2@ NOTE b\n0 @n1@ NOTE a\n0 @N3@ NOTE c\n"), GedcomLoadTags());
    ASSERT_EQ(file.NOTE.Count(), 3);
    EXPECT_EQ(file.NOTE.FindByXRef("N1")->Value(), "a");
    EXPECT_TRUE(file.NOTE.Sorted);
    EXPECT_EQ(file.NOTE.FindByXRef("n3")->Value(), "c");
    EXPECT_EQ(file.NOTE.FindByXRef("N4"), nullptr);
    TGedcomList empty;
    EXPECT_EQ(empty.IndexOfXRef("N1"), -1);
}

// Each letter is composed with its own marks; the result is the composed form of the whole text.
TEST(GedcomCharset, AnselComposesLetterByLetter)
{
    struct Case {
        const char *ansel;
        const char16_t *text;
    };
    const Case cases[] = {
        {"Ren\xE2" "ee Dupr\xE2" "ee", u"Ren\u00E9e Dupr\u00E9e"},
        {"\xE2" "E\xE1" "e\xE8u\xE4n\xF0" "c\xE3o\xEA" "a", u"\u00C9\u00E8\u00FC\u00F1\u00E7\u00F4\u00E5"},
        {"\xF2\xE3" "a", u"\u1EAD"},                 // two marks, in either order, give one letter
        {"e\xE2\nA", u"\u00E9\nA"},                  // a mark before the line end joins what came before it
        {"\xE2", u"\u0301"},                           // a mark alone
        {"\xE1\xE1\xE1\xE1\xE1\xE1\xE1\xE1\xE1" "a", // more marks than any letter carries: kept as they came
         u"a\u0300\u0300\u0300\u0300\u0300\u0300\u0300\u0300\u0300"},
        {"\xE2" "\xA1", u"\u0141\u0301"},            // a spacing character with a mark it has no composed form for
        {"\xE2" "\xA5", u"\u01FC"},                  // and one with a mark it has
    };
    for (const Case &c : cases) {
        const QString got = DecodeAnsel(c.ansel);
        EXPECT_EQ(got, QString::fromUtf16(c.text)) << c.ansel;
    }
    // A long file of accented names decodes to the same names throughout.
    QByteArray ansel;
    QString expected;
    for (int i = 0; i < 20000; ++i) {
        ansel += "1 NAME Ren\xE2" "ee /Dupr\xE2" "ee/\n";
        expected += QString::fromUtf16(u"1 NAME Ren\u00E9e /Dupr\u00E9e/\n");
    }
    EXPECT_EQ(DecodeAnsel(ansel), expected);
}

TEST(GedcomCharset, DecodersAndDetection)
{
    // ANSEL: combining marks before the base letter, output precomposed; spacing characters.
    EXPECT_EQ(DecodeAnsel("Jos\xE2" "e M\xE8uller \xA5sop \xB1\xF0" "c"), QStringLiteral("José Müller Æsop łç"));
    EXPECT_EQ(DecodeAnsel("\xE3\xF2" "a"), QString::fromUtf16(u"\u1EAD")); // two marks on one letter
    EXPECT_EQ(DecodeAnsel("x\xE2\nA"), QString::fromUtf16(u"x\u0301\nA")); // no letter to sit on
    EXPECT_EQ(DecodeWindows1252("\x80\xE9\x9F"), QString::fromUtf16(u"€éŸ"));
    EXPECT_EQ(DecodeCp437("\x82\x9A\xE1"), QStringLiteral("éÜß"));
    EXPECT_EQ(DecodeUtf8Lenient("caf\xC3\xA9 caf\xE9"), QStringLiteral("café café"));
    EXPECT_EQ(DecodeUtf8Lenient("plain"), QStringLiteral("plain"));
    EXPECT_EQ(DecodeUtf8Lenient("abc \xF0\x9F\x98\x80 \xC3\xA9"), QString::fromUtf16(u"abc \U0001F600 é"));
    // Whether a file without a character set named is taken for UTF-8: some non-ASCII, all well formed.
    EXPECT_FALSE(IsNonAsciiUtf8("0 HEAD ascii only"));
    EXPECT_FALSE(IsNonAsciiUtf8(""));
    EXPECT_TRUE(IsNonAsciiUtf8("Jos\xC3\xA9 M\xC3\xBCller"));
    EXPECT_FALSE(IsNonAsciiUtf8("Jos\xC3\xA9 M\xFCller")); // a later byte breaks it
    EXPECT_FALSE(IsNonAsciiUtf8("truncated \xC3"));

    struct Case {
        QByteArray bytes;
        TGedcomCharset expected;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF" "0 HEAD\n1 CHAR ANSEL\n", TGedcomCharset::Utf8}, // the BOM wins
        {QByteArray("\xFF\xFE" "0\0", 4), TGedcomCharset::Utf16LE},
        {QByteArray("\xFE\xFF\0" "0", 4), TGedcomCharset::Utf16BE},
        {QByteArray("0\0 \0", 4), TGedcomCharset::Utf16LE},
        {QByteArray("\0" "0\0 ", 4), TGedcomCharset::Utf16BE},
        {"0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 NAME Jos\xE2" "e\n", TGedcomCharset::Ansel},
        {"0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 NAME Jos\xC3\xA9\n", TGedcomCharset::Utf8}, // valid UTF-8
        {"0 HEAD\n1 CHAR IBMPC\n", TGedcomCharset::Cp437},
        {"0 HEAD\n  1  CHAR  ansi \n", TGedcomCharset::Windows1252},
        {"0 HEAD\n1 SOUR X\n0 @I1@ INDI\n1 CHAR IBMPC\n", TGedcomCharset::Windows1252}, // not the header's
        {"0 HEAD\n", TGedcomCharset::Windows1252},
    };
    for (const Case &c : cases)
        EXPECT_EQ(int(DetectGedcomCharset(c.bytes)), int(c.expected)) << c.bytes.toStdString();

    QString text, error;
    EXPECT_FALSE(DecodeGedcomText(QByteArray("\xFF\xFE\x00\xD8" "A\0", 6), text, &error)); // lone surrogate
    EXPECT_FALSE(error.isEmpty());
}

TEST(GedcomTree, FileSetsFollowOnNextFileUntilATrailer)
{
    QTemporaryDir dir;
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString part1 = write("a.ged", "0 HEAD\n0 @I1@ INDI\n1 NAME One\n");
    const QString part2 = write("b.ged", "\xEF\xBB\xBF" "0 @I2@ INDI\n1 NAME Two\n0 TRLR\n");
    write("c.ged", "0 @I3@ INDI\n");
    TGedcomFile file;
    QStringList asked;
    file.OnNextFile = [&](TGedcomFile *, QString &name) {
        asked << QFileInfo(name).fileName();
        name = name.endsWith(QLatin1String("a.ged")) ? part2 : dir.filePath(QStringLiteral("c.ged"));
    };
    ASSERT_TRUE(file.LoadFromFile(part1, GedcomLoadTags()));
    EXPECT_EQ(file.INDI.Count(), 2); // the trailer of the second part ends the set
    EXPECT_EQ(asked, QStringList{"a.ged"});
    EXPECT_EQ(file.INDI.Items(1)->FindChild(GedcomTagIndex("NAME"))->Value(), "Two");
    EXPECT_EQ(file.FileName, part1);

    // A handler that names a part already read (or one that does not exist) ends the set too.
    file.OnNextFile = [&](TGedcomFile *, QString &name) { name = part1; };
    ASSERT_TRUE(file.LoadFromFile(part1, GedcomLoadTags()));
    EXPECT_EQ(file.INDI.Count(), 1);
    file.OnNextFile = [&](TGedcomFile *, QString &name) { name = dir.filePath(QStringLiteral("none.ged")); };
    ASSERT_TRUE(file.LoadFromFile(part1, GedcomLoadTags()));
    EXPECT_EQ(file.INDI.Count(), 1);
    QString error;
    EXPECT_FALSE(file.LoadFromFile(dir.filePath(QStringLiteral("none.ged")), GedcomLoadTags(), &error));
    EXPECT_TRUE(error.startsWith(QLatin1String("Cannot open file"))) << s(error);
}

// A large file is read in pieces and may be stopped between them, before any of its lines is split: reading
// the bytes of a large file from a slow or busy disk takes seconds of its own.
TEST(GedcomTree, ALargeFilesReadCanBeStoppedBeforeItsLinesAreSplit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.ged"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_GT(out.write(genfiles::GeneratedGedcom(genfiles::BenchTree(60000))), 16 << 20);
    out.close();

    TGedcomFile file;
    int askedBeforeLines = 0;
    file.OnWork = [&] {
        if (file.LinesRead == 0)
            ++askedBeforeLines;
    };
    ASSERT_TRUE(file.LoadFromFile(path, GedcomLoadTags()));
    EXPECT_GE(askedBeforeLines, 4) << "asked between the pieces of the read";
    EXPECT_EQ(file.INDI.Count(), 60000);

    struct Stop {};
    file.OnWork = [] { throw Stop(); };
    EXPECT_THROW(file.LoadFromFile(path, GedcomLoadTags()), Stop);
    EXPECT_EQ(file.LinesRead, 0);
}

TEST(GedcomTree, DevicesWithoutASizeAreReadAsTheyCome)
{
    // A pipe tells no size: it is read as it comes.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.ged"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::thread writer([&] {
        QFile out(fifo);
        if (out.open(QIODevice::WriteOnly))
            out.write("0 HEAD\n0 @I1@ INDI\n1 NAME One\n0 @I2@ INDI\n0 TRLR\n");
    });
    TGedcomFile file;
    const bool read = file.LoadFromFile(fifo, GedcomLoadTags());
    writer.join();
    ASSERT_TRUE(read);
    EXPECT_EQ(file.INDI.Count(), 2);
    // (One that never ends, such as /dev/zero, is refused at the 1 GB limit; filling a gigabyte is
    // too slow for a unit test.)
}

} // namespace
