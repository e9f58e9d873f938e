#include "genealogy/GedcomReader.h"
#include "store/FlexDatesText.h"

#include "common/FlexPrinters.h"
#include "genealogy/GenModelDump.h"
#include "common/GenealogyFiles.h"
#include "common/TestFiles.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string s(const QString &text) { return text.toStdString(); }

// One GEDCOM file written by the test into a temporary folder.
class GedcomFileFixture
{
public:
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("test.ged"))
    {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    QTemporaryDir dir;
};

struct ReadResult {
    bool ok = false;
    QStringList errors;
};

ReadResult readGedcom(TGenDatabase &db, const QString &path)
{
    ReadResult result;
    db.OnError = [&](TGenDatabase *, const QString &message) { result.errors << message; };
    result.ok = db.Open(path, GenReaderClass<TGedcomReader>());
    return result;
}

using GenModelDump::date;
using GenModelDump::person;

QString eventLine(const TGenEvent *e)
{
    QString note = e->GetNote();
    note.replace(QStringLiteral("\r\n"), QStringLiteral("¶"));
    return GenModelDump::eventFields(e) + u'|' + note;
}

// The model as text: every individual (with its birth and death dates) and family with its events and
// links, in list order.
QString dumpModel(const TGenDatabase &db)
{
    return GenModelDump::peopleLines(db, eventLine,
                                     [](const TGenIndiv *p) {
                                         QString extra;
                                         if (p->Birth)
                                             extra += QStringLiteral(" b=") + date(p->Birth->Date);
                                         if (p->Death)
                                             extra += QStringLiteral(" d=") + date(p->Death->Date);
                                         return extra;
                                     })
        .join(QLatin1Char('\n'));
}

QByteArray latin(const char *text) { return QByteArray(text); }

TEST(GedcomReader, NamesSexAndFamiliesBothWays)
{
    GedcomFileFixture fx;
    const QString path = fx.write(latin("0 HEAD\n1 CHAR ASCII\n"
                                        "0 @I1@ INDI\n1 NAME John /Smith/ Jr.\n1 SEX m\n1 FAMS @F1@\n"
                                        "0 @I2@ INDI\n1 NAME Mary Ann Jones\n1 SEX F\n1 FAMS @F1@\n"
                                        "0 @I3@ INDI\n1 NAME Kid /Smith/\n2 GIVN Christopher Robin\n2 SURN Smyth\n"
                                        "1 NAME Other /Name/\n1 SEX X\n1 FAMC @F1@\n"
                                        "0 @I4@ INDI\n1 NAME /Lonely/\n1 FAMC @F1@\n1 FAMS @F2@\n"
                                        "0 @I5@ INDI\n1 SEX M\n1 FAMS @F2@\n1 FAMC @F9@\n"
                                        "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
                                        "0 @F2@ FAM\n1 HUSB @I404@\n1 WIFE\n"
                                        "0 INDI\n1 NAME No /Identifier/\n"
                                        "0 TRLR\n"));
    TGenDatabase db;
    const ReadResult r = readGedcom(db, path);
    ASSERT_TRUE(r.ok) << s(r.errors.join(QLatin1Char('\n')));
    EXPECT_EQ(s(dumpModel(db)), "I1 John/Smith Male\n"
                                "I2 Mary Ann Jones/ Female\n"
                                "I3 Christopher Robin/Smyth Unknown\n"
                                "I4 /Lonely Unknown\n"
                                "I5 / Male\n"
                                "I6 No/Identifier Unknown\n"
                                // I3 came through CHIL and FAMC: linked once. I4 only through FAMC.
                                "F1 John/Smith + Mary Ann Jones/ : Christopher Robin/Smyth, /Lonely\n"
                                // HUSB finds nobody, nor does a WIFE without pointer (not even the
                                // record without identifier); the FAMS of I4 (sex unknown) links
                                // nothing, I5's does.
                                "F2 / + - : ");
    const TGenIndiv *i4 = db.Individuals.Items(3);
    EXPECT_EQ(i4->SpouseFamilies.Count(), 0);
    EXPECT_EQ(db.Families.Items(1)->Father, db.Individuals.Items(4));
    EXPECT_EQ(db.Individuals.Items(2)->ParentFamilies.Count(), 1);
}

TEST(GedcomReader, EventKeysTypesAndDescriptions)
{
    GedcomFileFixture fx;
    const QString path = fx.write(latin("0 HEAD\n"
                                        "0 @I1@ INDI\n1 NAME Ann /Lee/\n1 SEX F\n"
                                        "1 birt Y\n2 DATE 1 JAN 1900\n"
                                        "1 FACT Graduation\n"
                                        "1 EVEN Served in France\n2 TYPE Military\n2 DATE 1917\n"
                                        "1 EVEN\n2 TYPE military\n"
                                        "1 EVEN Military\n"
                                        "1 EVEN\n"
                                        "1 OCCU Farmer\n"
                                        "1 CHR\n2 DATE 5 JAN 1900\n"
                                        "1 BURI\n2 DATE 1980\n"
                                        "0 @F1@ FAM\n1 WIFE @I1@\n1 MARS\n1 MARR\n2 DATE 1920\n1 DIV Yes\n"
                                        "0 TRLR\n"));
    TGenDatabase db;
    ASSERT_TRUE(readGedcom(db, path).ok);
    EXPECT_EQ(s(dumpModel(db)), "I1 Ann/Lee Female b=1 Jan 1900 d=1980\n"
                                "  Birth|1 Jan 1900|||\n" // Y only says it happened
                                "  Graduation||||\n"
                                "  Military|1917||Served in France|\n"
                                "  military||||\n"
                                "  Military||||\n"
                                "  Event||||\n"
                                "  Occupation|||Farmer|\n"
                                "  Christening|5 Jan 1900|||\n"
                                "  Burial|1980|||\n"
                                "F1 - + Ann/Lee : \n"
                                "  Marriage Settlement||||\n"
                                "  Marriage|1920|||\n"
                                "  Divorce|||Yes|");
    // Every distinct key is one type, the five standard ones first (IDs 1 to 5 before clean-up).
    QStringList types;
    for (int i = 0; i < db.EventTypes.Count(); ++i)
        types << db.EventTypes.Items(i)->Name + QLatin1Char(':') + db.EventTypes.Items(i)->Template;
    EXPECT_EQ(s(types.join(QLatin1Char('\n'))), "Birth:[Name] [WasWere] born\n"
                                                "Christening:[Name] [WasWere] christened\n"
                                                "Burial:[Name] [WasWere] buried\n"
                                                "Marriage:[Name] [WasWere] married\n"
                                                "Graduation:[Name]: [Event]\n"
                                                "Military:[Name]: [Event]\n"
                                                "military:[Name]: [Event]\n"
                                                "Event:[Name]: [Event]\n"
                                                "Occupation:[Name]: [Event]\n"
                                                "Marriage Settlement:[Name] obtained a marriage settlement\n"
                                                "Divorce:[Name] [WasWere] divorced");
}


TEST(GedcomReader, NotesInlineContinuedAndFromRecords)
{
    GedcomFileFixture fx;
    const QString path = fx.write(latin("0 HEAD\n"
                                        "0 @I1@ INDI\n1 NAME A /B/\n"
                                        "1 BIRT\n2 NOTE First line, split \n3 CONC here.\n3 CONT Second\n3 CONC  line"
                                        "\n3 CONT\n3 CONT   indented\n"
                                        "1 DEAT\n2 NOTE @n1@\n"
                                        "1 BURI\n2 NOTE Inline\n2 NOTE Not this one\n"
                                        "1 RESI\n2 NOTE Inline too\n3 CONT more\n2 NOTE @N2@\n"
                                        "1 CENS\n2 NOTE Before\n3 CONT @N1@\n"
                                        "0 @F1@ FAM\n1 MARR\n2 NOTE Family @N9@\n"
                                        "0 @N1@ NOTE Record one\n1 CONC  continues\n1 CONT and ends\n"
                                        "0 TRLR\n"));
    TGenDatabase db;
    ASSERT_TRUE(readGedcom(db, path).ok);
    const TGenIndiv *p = db.Individuals.Items(0);
    ASSERT_EQ(p->Events.Count(), 5);
    EXPECT_EQ(s(p->Events.Items(0)->GetNote()), "First line, split here.\r\nSecond line\r\n\r\n  indented");
    EXPECT_EQ(s(p->Events.Items(1)->GetNote()), "Record one continues\r\nand ends"); // pointer in any case
    EXPECT_EQ(s(p->Events.Items(2)->GetNote()), "Inline");                          // the first NOTE only
    EXPECT_EQ(s(p->Events.Items(3)->GetNote()), "Inline too\r\nmore");              // N2 does not exist
    EXPECT_EQ(s(p->Events.Items(4)->GetNote()), "Before\r\n@N1@");                  // not a pointer line
    EXPECT_EQ(s(db.Families.Items(0)->Events.Items(0)->GetNote()), "Family @N9@");

    // Inline text and a record: joined by a line break.
    const QString path2 = fx.write(latin("0 HEAD\n0 @I1@ INDI\n1 BIRT\n2 NOTE @N1@\n3 CONC Own text\n"
                                         "0 @N1@ NOTE Record\n0 TRLR\n"),
                                   QStringLiteral("two.ged"));
    TGenDatabase db2;
    ASSERT_TRUE(readGedcom(db2, path2).ok);
    EXPECT_EQ(s(db2.Individuals.Items(0)->Events.Items(0)->GetNote()), "Own text\r\nRecord");
}

TEST(GedcomReader, PlacesTemplesAndDroppedSubTrees)
{
    const char *lines[] = {"0 HEAD", "0 @I1@ INDI", "1 NAME A /B/",
                           "1 BIRT", "2 PLAC Springfield , Ohio", "2 SOUR @S1@", "3 DATE 5 MAY 1850", "3 NOTE src",
                           "1 CHR", "2 OBJE", "3 FILE x.jpg", "2 PLAC Springfield, Ohio",
                           "1 BAPL", "2 TEMP SLAKE",
                           "1 ENDL", "2 PLAC slake temple",
                           "1 SLGC", "2 PLAC", "2 TEMP xyzzy",
                           "1 DEAT", "2 PLAC SLAKE",
                           "1 RESI", "2 PLAC Town, , County",
                           "1 CENS", "2 PLAC Town,,County",
                           "0 @S1@ SOUR", "1 TITL Parish book", "0 TRLR"};
    const char *expected = "I1 A/B Unknown b= d=\n"
                           "  Birth||Springfield, Ohio||\n"
                           "  Christening||Springfield, Ohio||\n"
                           "  LDS Baptism||Salt Lake Temple||\n"
                           "  LDS Endowment||Salt Lake Temple||\n"
                           "  LDS Sealing to Parents||xyzzy||\n"
                           "  Death||SLAKE||\n"
                           "  Residence||Town,, County||\n"
                           "  Census||Town,, County||";
    for (bool indent : {false, true}) {
        QByteArray text;
        for (const char *line : lines) {
            if (indent)
                text += QByteArray((line[0] - '0') * 3, ' ');
            text += line;
            text += "\r\n";
        }
        GedcomFileFixture fx;
        TGenDatabase db;
        ASSERT_TRUE(readGedcom(db, fx.write(text)).ok);
        // The DATE and NOTE under the dropped SOUR stay out of the birth, also in an indented file.
        EXPECT_EQ(s(dumpModel(db)), expected) << (indent ? "indented" : "plain");
        EXPECT_EQ(db.Places.Count(), 5) << (indent ? "indented" : "plain");
    }
}

// The same family written in every character set a GEDCOM file comes in.
TEST(GedcomReader, CharacterSetsGiveTheSameModel)
{
    const QString text = QStringLiteral("0 HEAD\r\n1 CHAR %1\r\n0 @I1@ INDI\r\n1 NAME José /Müller/\r\n"
                                        "1 BIRT\r\n2 PLAC Zürich, Schweiz\r\n2 NOTE Çà et là\r\n0 TRLR\r\n");
    const char *expected = "I1 José/Müller Unknown b=\n  Birth||Zürich, Schweiz||Çà et là";
    auto utf16 = [&](const QString &charName, bool bigEndian, bool bom) {
        QByteArray bytes;
        if (bom)
            bytes += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (QChar c : text.arg(charName)) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            bytes += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
        }
        return bytes;
    };
    // The Latin-1 text with é, ü, Ç and à written the way the set writes them.
    auto eightBit = [&](const QString &charName, const char *e, const char *u, const char *c, const char *a) {
        QByteArray bytes = text.arg(charName).toLatin1();
        bytes.replace("\xE9", e).replace("\xFC", u).replace("\xC7", c).replace("\xE0", a);
        return bytes;
    };
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + text.arg(QStringLiteral("UTF-8")).toUtf8()},
        {"UTF-8 without BOM", text.arg(QStringLiteral("UTF-8")).toUtf8()},
        {"UTF-8 declared ANSEL", text.arg(QStringLiteral("ANSEL")).toUtf8()},
        {"UTF-8 declared ANSI", text.arg(QStringLiteral("ANSI")).toUtf8()},
        {"UNICODE LE with BOM", utf16(QStringLiteral("UNICODE"), false, true)},
        {"UNICODE BE with BOM", utf16(QStringLiteral("UNICODE"), true, true)},
        {"UNICODE LE without BOM", utf16(QStringLiteral("UNICODE"), false, false)},
        {"UNICODE BE without BOM", utf16(QStringLiteral("UNICODE"), true, false)},
        {"ANSEL", eightBit(QStringLiteral("ANSEL"), "\xE2" "e", "\xE8" "u", "\xF0" "C", "\xE1" "a")},
        {"ANSI", eightBit(QStringLiteral("ANSI"), "\xE9", "\xFC", "\xC7", "\xE0")},
        {"ASCII with Windows bytes", eightBit(QStringLiteral("ASCII"), "\xE9", "\xFC", "\xC7", "\xE0")},
        {"IBMPC", eightBit(QStringLiteral("IBMPC"), "\x82", "\x81", "\x80", "\x85")},
        {"UTF-8 declared, Windows bytes", eightBit(QStringLiteral("UTF-8"), "\xE9", "\xFC", "\xC7", "\xE0")},
    };
    for (const Case &c : cases) {
        GedcomFileFixture fx;
        TGenDatabase db;
        const ReadResult r = readGedcom(db, fx.write(c.bytes));
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(s(dumpModel(db)), expected) << c.name;
    }
}

TEST(GedcomReader, LineEndsEscapesAndEndOfFileMark)
{
    // CR only, tabs, a very long line, "@@", no trailer and a trailing Ctrl-Z.
    QByteArray longNote(200000, 'x');
    QByteArray text = "0 HEAD\r0 @I1@ INDI\r\t1 NAME  Al /O@@Brien/\r1 BIRT\r2 NOTE " + longNote +
                      "\r3 CONC @@end\r2 DATE 2 FEB 1900\r\x1A";
    GedcomFileFixture fx;
    TGenDatabase db;
    const ReadResult r = readGedcom(db, fx.write(text));
    ASSERT_TRUE(r.ok);
    const TGenIndiv *p = db.Individuals.Items(0);
    EXPECT_EQ(s(p->GetSurname()), "O@Brien");
    EXPECT_EQ(s(date(p->GetBirthDate())), "2 Feb 1900");
    const TGenEvent *birth = p->Birth;
    EXPECT_TRUE(birth->NoteCompressed);
    EXPECT_EQ(birth->GetNote(), QString::fromLatin1(longNote) + QStringLiteral("@end"));
}

TEST(GedcomReader, FailuresGiveAMessageAndFalse)
{
    GedcomFileFixture fx;
    struct Case {
        const char *name;
        QByteArray bytes;
        bool ok;
        const char *message; // the start of the message
        const char *why = "";  // a part of the message after the file's name
    };
    const Case cases[] = {
        {"empty", "", false, "The file"},
        {"only blanks", "\r\n  \r\n\x1A", false, "The file"},
        {"not GEDCOM", "Dear diary,\nToday I went to the market.\n", false, "The file"},
        {"binary", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), false, "The file"},
        {"undecodable UTF-16", QByteArray("\xFF\xFE" "0\0 \0\x00\xDC" "H\0", 10), false, "The file"},
        // A GEDCOM file without a person has nothing to import: no success.
        {"header only", "0 HEAD\n1 SOUR X\n0 @S1@ SOUR\n0 TRLR\n", false, "The file", "\" holds no people."},
        {"families without people", "0 HEAD\n0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I2@\n0 TRLR\n", false,
         "The file", "\" holds no people."},
    };
    for (const Case &c : cases) {
        TGenDatabase db;
        const QString path = fx.write(c.bytes, QString::fromLatin1(c.name) + QStringLiteral(".ged"));
        const ReadResult r = readGedcom(db, path);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        if (c.message) {
            ASSERT_EQ(r.errors.size(), 1) << c.name;
            EXPECT_TRUE(r.errors[0].startsWith(QLatin1String(c.message))) << s(r.errors[0]);
            EXPECT_TRUE(r.errors[0].contains(path)) << s(r.errors[0]);
            EXPECT_TRUE(r.errors[0].contains(QLatin1String(c.why))) << s(r.errors[0]);
        } else
            EXPECT_TRUE(r.errors.isEmpty()) << c.name;
        // The five standard event types have no events and are cleaned up again.
        EXPECT_EQ(db.EventTypes.Count(), 0) << c.name;
    }
    TGenDatabase db;
    const ReadResult r = readGedcom(db, fx.dir.filePath(QStringLiteral("missing.ged")));
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].startsWith(QLatin1String("Cannot open file"))) << s(r.errors[0]);
    // Without a database nothing is read.
    TGedcomReader orphan(nullptr);
    EXPECT_FALSE(orphan.Read(fx.dir.filePath(QStringLiteral("header only.ged"))));
}

// Every GEDCOM file ends with its trailer line. A file cut short before it (an interrupted copy or
// download) is read as far as it goes, and the user is told that it may have been cut and what was read;
// a whole file says nothing, and one cut before its first person says only that it holds no people.
TEST(GedcomReader, AFileThatEndsBeforeItsTrailerIsSaidToBeCut)
{
    genfiles::TreeOptions tree;
    tree.Individuals = 3000;
    tree.Rich = true;
    const QByteArray whole = genfiles::GeneratedGedcom(tree);
    ASSERT_TRUE(whole.endsWith("0 TRLR\n") || whole.endsWith("0 TRLR\r\n"));
    const qsizetype trailer = whole.lastIndexOf("0 TRLR");
    const qsizetype lineAfterHalf = whole.indexOf('\n', whole.size() / 2) + 1;
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *counts; // what the message says was read; nullptr for no message
    };
    const Case cases[] = {
        {"whole", whole, nullptr},
        {"without its trailer line", whole.left(trailer), "3,000 people and 1,000 families"},
        {"cut inside a line", whole.left(whole.size() / 2), ""},
        {"cut at a line", whole.left(lineAfterHalf), ""},
        {"one person", "0 HEAD\n1 CHAR ASCII\n0 @I1@ INDI\n1 NAME Al /Bo/\n1 BIRT\n2 DATE 1900", "1 person and 0 families"},
        {"one family of two", "0 HEAD\n0 @I1@ INDI\n0 @I2@ INDI\n0 @F1@ FAM\n1 HUSB @I1@\n", "2 people and 1 family"},
    };
    GedcomFileFixture fx;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGenDatabase db;
        const QString path = fx.write(c.bytes);
        const ReadResult r = readGedcom(db, path);
        EXPECT_TRUE(r.ok);
        ASSERT_GT(db.Individuals.Count(), 0);
        if (!c.counts) {
            EXPECT_TRUE(r.errors.isEmpty()) << s(r.errors.join(u'\n'));
            continue;
        }
        const QLocale english(QLocale::English);
        const QString counts = *c.counts ? QString::fromLatin1(c.counts)
                                         : QStringLiteral("%1 people and %2 families")
                                               .arg(english.toString(db.Individuals.Count()),
                                                    english.toString(db.Families.Count()));
        EXPECT_EQ(s(r.errors.join(u'\n')),
                  s(QStringLiteral("The file \"%1\" ends before its trailer line (0 TRLR), so it may have been cut "
                                   "short: only what comes before the cut was read (%2).")
                        .arg(path, counts)));
    }
    // Cut before its first person: nothing to import, and that is what the user hears.
    TGenDatabase db;
    const ReadResult r = readGedcom(db, fx.write("0 HEAD\n1 SOUR X\n1 CHAR ASCII\n"));
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].endsWith(QStringLiteral("\" holds no people."))) << s(r.errors[0]);
}

TEST(GedcomReader, StatusAndProgressMatchTheStepsReported)
{
    QByteArray text = "0 HEAD\n";
    for (int i = 1; i <= 30; ++i)
        text += "0 @I" + QByteArray::number(i) + "@ INDI\n1 NAME P" + QByteArray::number(i) + "\n";
    text += "0 @F1@ FAM\n0 @F2@ FAM\n0 TRLR\n";
    GedcomFileFixture fx;
    TGenDatabase db;
    QStringList statuses;
    int max = -1, last = -1;
    bool backwards = false;
    db.OnStatus = [&](TGenDatabase *, const QString &t) { statuses << t; };
    db.OnProgressMax = [&](TGenDatabase *, int n) { max = n; };
    db.OnProgressChange = [&](TGenDatabase *, int n) {
        backwards = backwards || n < last;
        last = n;
    };
    ASSERT_TRUE(db.Open(fx.write(text), GenReaderClass<TGedcomReader>()));
    EXPECT_EQ(statuses.mid(1), (QStringList{"Reading GEDCOM File", "Loading Individuals", "Loading Families",
                                            "Indexing Records", "Cleaning Up", "Done"}));
    EXPECT_EQ(max, 1 + 30 + 2 + 30);
    EXPECT_EQ(last, max); // the bar ends full
    EXPECT_FALSE(backwards);
}

TEST(GedcomReader, DatesArePreparedForTheParser)
{
    struct Case {
        const char16_t *value;
        const char *expected; // short form
    };
    const Case cases[] = {
        {u"1 JAN 1900", "1 Jan 1900"},
        {u"ABT 1850", "Abt. 1850"},
        {u"BET 1850 AND 1860", "Bet. 1850 and 1860"},
        {u"FROM 1 MAR 1901 TO 1905", "From 1 Mar 1901 - 1905"},
        {u"@#DGREGORIAN@ 5 MAY 1950", "5 May 1950"},
        {u"@#DJULIAN@ 11 FEB 1731/32", "11 Feb 1732"},
        {u"11 FEB 1731/32", "11 Feb 1732"},
        {u"1699/00", "1700"},
        {u"1750/49", ""},   // not a dual year: what the parser makes of it
        {u"INT 1850 (about when the church burned)", "1850"},
        {u"(sometime in 1850)", ""},
        {u"(about 1850)", "Abt. 1850"},
        {u"JUN 0045", "Jun 0045"},
        {u"@#DHEBREW@ 5 TSH 5780", ""},
        {u"@#DFRENCH R@ 1 VEND 12", ""},
        {u"", ""},
        {u"Stillborn", ""},
        // A GEDCOM year is the year written, however short.
        {u"@#DJULIAN@ 19 AUG 14", "19 Aug 0014"},
        {u"ABT 14", "Abt. 0014"},
        {u"AUG 9", "Aug 0009"},
        {u"BET 5 AND 14", "Bet. 0005 and 0014"},
        {u"FROM 19 AUG 14 TO 1 SEP 1914", "From 19 Aug 0014 - 1 Sep 1914"},
        {u"14 AUG", "14 Aug ????"}, // a day, no year
        {u"19 AUG 1914", "19 Aug 1914"},
        // A date read only in part gives no date rather than a made-up one.
        {u"About 14447 to 52", ""},
    };
    for (const Case &c : cases) {
        const TFlexDateRange range = GedcomDateToFlexDateRange(QString::fromUtf16(c.value));
        QString text = date(range);
        EXPECT_EQ(s(text), std::string(c.expected)) << s(QString::fromUtf16(c.value));
        // Whatever the text, the range is in the form every stored range has.
        TFlexDateRange normal = range;
        NormalizeFlexDateRange(normal);
        EXPECT_EQ(normal, range) << s(QString::fromUtf16(c.value));
    }
}

// A DATE is read whole or not at all, and what cannot be read goes to the event's note: a word that only
// begins like a date word (GEDCOM 7's JULIAN, Deceased), a number no part of the date holds. A year and
// a later year's last two digits with a hyphen are a range of years; a month and its year with a hyphen
// are that month; a second year of two digits after "or" completes the first; each end of an "or" date
// keeps its own era; GEDCOM's short years are the years written.
TEST(GedcomReader, DatesAreReadWholeOrKeptAsText)
{
    struct Case {
        const char16_t *value;
        const char *expected; // short form
        bool read;
    };
    const Case cases[] = {
        // Words that only begin like a date word.
        {u"Deceased", "", false},
        {u"DECEASED", "", false},
        {u"Married 1950", "", false},
        {u"JULIAN 918 BCE", "", false},
        {u"AFT JULIAN 90", "", false},
        {u"Maybe 1900", "", false},
        {u"Sept 1950", "Sep 1950", true},
        // One hyphen.
        {u"1914-18", "1914 - 1918", true},
        {u"1914 - 18", "1914 - 1918", true},
        {u"1939-45", "1939 - 1945", true},
        {u"12-2006", "Dec 2006", true},
        {u"1986-3", "Mar 1986", true},
        {u"1986-13", "", false},
        {u"1986-03/04", "", false},
        // Stray numbers.
        {u"10+", "", false},
        {u"5? BC", "", false},
        {u"60.5", "", false},
        // Dates joined by "or".
        {u"1030 or 36", "1030 or 1036", true},
        {u"58 or 82", "0058 or 0082", true},
        {u"abt. 824 BC or 620 BC", "Abt. 824 B.C. or 620 B.C.", true},
        {u"BET 5 AND 14", "Bet. 0005 and 0014", true},
        {u"BET 1914 AND 18", "Bet. 1914 and 1918", true},
        {u"1850 - 40", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(s(QString::fromUtf16(c.value)));
        bool read = !c.read;
        const TFlexDateRange range = GedcomDateToFlexDateRange(QString::fromUtf16(c.value), &read);
        EXPECT_EQ(s(date(range)), c.expected);
        EXPECT_EQ(read, c.read);
    }
}

// The model counts days by the Julian calendar up to 1752 and by the Gregorian from 1753: a Julian
// date after 1752 is moved to the Gregorian day, its leap days (29 Feb 1800, 1900) included, and its
// text stays with the event as any calendar's does. A Julian date without its day keeps what it has;
// Julian dates up to 1752 are the model's own.
TEST(GedcomReader, JulianDatesAfter1752AreMovedToTheGregorianCalendar)
{
    struct Case {
        const char16_t *value;
        const char *expected; // short form
        bool read;            // the range says all the text says
    };
    const Case cases[] = {
        {u"@#DJULIAN@ 1 JAN 1800", "12 Jan 1800", false},
        {u"@#DJULIAN@ 28 FEB 1800", "11 Mar 1800", false},
        {u"@#DJULIAN@ 29 FEB 1800", "12 Mar 1800", false},
        {u"@#DJULIAN@ 29 FEB 1900", "13 Mar 1900", false},
        {u"@#DJULIAN@ 25 DEC 1800", "6 Jan 1801", false},
        {u"@#DJULIAN@ 1 JAN 1753", "12 Jan 1753", false},
        {u"@#DJULIAN@ 1 jan 2100", "14 Jan 2100", false},
        {u"ABT @#DJULIAN@ 1 JAN 1800", "Abt. 12 Jan 1800", false},
        {u"@#DJULIAN@ AFT 3 SEP 1752", "Aft. 3 Sep 1752", true},
        {u"BET @#DJULIAN@ 1 JAN 1800 AND @#DJULIAN@ 29 FEB 1800", "Bet. 12 Jan 1800 and 12 Mar 1800", false},
        {u"BET @#DJULIAN@ 1 JAN 1800 AND @#DGREGORIAN@ 20 JAN 1800", "Bet. 12 Jan 1800 and 20 Jan 1800", false},
        {u"@#DJULIAN@ FROM 20 DEC 1800 TO 2 JAN 1801", "From 1 Jan 1801 - 14 Jan 1801", false},
        {u"FROM @#DGREGORIAN@ 20 DEC 1800 TO @#DJULIAN@ 2 JAN 1801", "From 20 Dec 1800 - 14 Jan 1801", false},
        {u"@#DJULIAN@ (about 1 JAN 1800)", "Abt. 12 Jan 1800", false},
        {u"INT @#DJULIAN@ 1 JAN 1800 (New Year)", "12 Jan 1800", false},
        {u"@#DJULIAN@ (about 1850)", "Abt. 1850", false},
        {u"@#DJULIAN@ (about 1750)", "Abt. 1750", true},
        // Without its day a date cannot move; it keeps its month and year, or its year.
        {u"@#DJULIAN@ FEB 1800", "Feb 1800", false},
        {u"@#DJULIAN@ 1800", "1800", false},
        {u"@#DJULIAN@ 5 JAN", "5 Jan ????", true},
        // No such day in the Julian calendar either.
        {u"@#DJULIAN@ 29 FEB 1801", "", false},
        {u"@#DJULIAN@ 30 FEB 1800", "", false},
        // Up to 1752 the model's calendar is the Julian one.
        {u"@#DJULIAN@ 29 FEB 1700", "29 Feb 1700", true},
        {u"@#DJULIAN@ 1 JAN 1752", "1 Jan 1752", true},
        {u"@#DJULIAN@ 19 AUG 14", "19 Aug 0014", true},
        {u"@#DGREGORIAN@ 29 FEB 1800", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(s(QString::fromUtf16(c.value)));
        bool read = !c.read;
        const TFlexDateRange range = GedcomDateToFlexDateRange(QString::fromUtf16(c.value), &read);
        EXPECT_EQ(s(date(range)), std::string(c.expected));
        EXPECT_EQ(read, c.read);
        TFlexDateRange normal = range;
        NormalizeFlexDateRange(normal);
        EXPECT_EQ(normal, range);
    }

    // Read from a file: the date moved, its text ahead of the note.
    GedcomFileFixture fx;
    const QString path = fx.write("0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Ash/\n"
                                  "1 BIRT\n2 DATE @#DJULIAN@ 29 FEB 1800\n2 NOTE born at sea\n"
                                  "1 DEAT\n2 DATE @#DJULIAN@ 1 JAN 1700\n0 TRLR\n");
    TGenDatabase db;
    ASSERT_TRUE(readGedcom(db, path).ok);
    EXPECT_EQ(s(dumpModel(db)), "I1 Ann/Ash Unknown b=12 Mar 1800 d=1 Jan 1700\n"
                                "  Birth|12 Mar 1800|||@#DJULIAN@ 29 FEB 1800¶born at sea\n"
                                "  Death|1 Jan 1700|||");
}

// A date that cannot be read leaves the event undated and its text ahead of the event's note; one
// that can keeps its note as it was.
TEST(GedcomReader, UnreadDatesAreKeptAsText)
{
    GedcomFileFixture fx;
    const QString path = fx.write("0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Ash/\n"
                                  "1 BIRT\n2 DATE About 14447 to 52\n2 NOTE born at sea\n"
                                  "1 CHR\n2 DATE (when the ice broke)\n"
                                  "1 DEAT\n2 DATE @#DJULIAN@ 19 AUG 14\n2 NOTE at Nola\n"
                                  "1 BURI\n2 DATE @#DHEBREW@ 5 TSH 5780\n0 TRLR\n");
    TGenDatabase db;
    ASSERT_TRUE(readGedcom(db, path).ok);
    EXPECT_EQ(s(dumpModel(db)), "I1 Ann/Ash Unknown b= d=19 Aug 0014\n"
                                "  Birth||||About 14447 to 52¶born at sea\n"
                                "  Christening||||(when the ice broke)\n"
                                "  Death|19 Aug 0014|||at Nola\n"
                                "  Burial||||@#DHEBREW@ 5 TSH 5780");
}

// Text beside a date that the range cannot hold is not lost: a complete date followed by one short
// word (a temple code) keeps its date, and the whole text leads the note; so does an INT date with its
// phrase. Anything else beside a date leaves it undated, with its text in the note as before.
TEST(GedcomReader, WordsAndPhrasesBesideADateGoToTheNote)
{
    struct Case {
        const char *value;
        const char *date; // short form
        const char *note; // the note of the event, whose own NOTE is "sealed"
    };
    const Case cases[] = {
        {"21 NOV 1952 IF", "21 Nov 1952", "21 NOV 1952 IF¶sealed"},
        {"2 MAR 1901 slake", "2 Mar 1901", "2 MAR 1901 slake¶sealed"},
        {"ABT 5 JUN 1890 SL", "Abt. 5 Jun 1890", "ABT 5 JUN 1890 SL¶sealed"},
        {"11 FEB 1731/32 LOGAN", "11 Feb 1732", "11 FEB 1731/32 LOGAN¶sealed"},
        {"INT 1850 (about when the church burned)", "1850", "INT 1850 (about when the church burned)¶sealed"},
        {"INT 3 MAY 1850 (Whit Sunday)", "3 May 1850", "INT 3 MAY 1850 (Whit Sunday)¶sealed"},
        // read whole: nothing added to the note
        {"21 NOV 1952", "21 Nov 1952", "sealed"},
        {"INT 1850", "1850", "sealed"},
        {"(about 1850)", "Abt. 1850", "sealed"},
        // not a complete date, more than one word, a long word, or no letters: undated as before
        {"NOV 1952 IF", "", "NOV 1952 IF¶sealed"},
        {"1952 IF", "", "1952 IF¶sealed"},
        {"21 NOV 1952 IDAHO FALLS", "", "21 NOV 1952 IDAHO FALLS¶sealed"},
        {"21 NOV 1952 STILLBORN", "", "21 NOV 1952 STILLBORN¶sealed"},
        {"21 NOV 1952 12A", "", "21 NOV 1952 12A¶sealed"},
        {"BET 1900 AND 1910 IF", "", "BET 1900 AND 1910 IF¶sealed"},
        {"@#DHEBREW@ 5 TSH 5780 IF", "", "@#DHEBREW@ 5 TSH 5780 IF¶sealed"},
    };
    QByteArray file = "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Ash/\n";
    for (const Case &c : cases)
        file += QByteArray("1 ENDL\n2 DATE ") + c.value + "\n2 NOTE sealed\n";
    GedcomFileFixture fx;
    TGenDatabase db;
    ASSERT_TRUE(readGedcom(db, fx.write(file + "0 TRLR\n")).ok);
    ASSERT_EQ(db.Individuals.Count(), 1);
    const TGenIndiv *ann = db.Individuals.Items(0);
    ASSERT_EQ(ann->Events.Count(), int(std::size(cases)));
    for (int i = 0; i < ann->Events.Count(); ++i) {
        const TGenEvent *e = ann->Events.Items(i);
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(s(date(e->Date)), cases[i].date);
        QString note = e->GetNote();
        note.replace(QStringLiteral("\r\n"), QStringLiteral("¶"));
        EXPECT_EQ(s(note), cases[i].note);
    }
}

// What an event's topic takes from it, case by case: the value Y (either case) only says the event
// happened and is no description; a calendar escape before INT keeps the date; a day or year the model
// has no room for (a leap day its calendar lacks, the year 0) leaves the event undated with its date's
// text ahead of the note, as a date that cannot be read does.
TEST(GedcomReader, EventFlagsEscapesBeforeIntAndDaysTheModelLacks)
{
    struct Case {
        const char *record; // INDI or FAM
        const char *event;  // the event's line, then its DATE when there is one
        const char *date;   // short form
        const char *description;
        const char *note; // the event's own NOTE is "seen"
    };
    const Case cases[] = {
        // The flag Y.
        {"INDI", "DEAT Y", "", "", "seen"},
        {"INDI", "DEAT y\n2 DATE 1890", "1890", "", "seen"},
        {"INDI", "BIRT Y\n2 DATE 1 JAN 1850", "1 Jan 1850", "", "seen"},
        {"FAM", "MARR Y\n2 DATE 1875", "1875", "", "seen"},
        {"INDI", "OCCU Y", "", "", "seen"},
        {"INDI", "DEAT Yes", "", "Yes", "seen"},
        {"INDI", "OCCU Yeoman", "", "Yeoman", "seen"},
        // An escape before INT.
        {"INDI", "BIRT\n2 DATE @#DJULIAN@ INT 1 JAN 1800 (new style)", "12 Jan 1800", "",
         "@#DJULIAN@ INT 1 JAN 1800 (new style)\nseen"},
        {"INDI", "BIRT\n2 DATE @#DGREGORIAN@ INT 1850 (when the church burned)", "1850", "",
         "@#DGREGORIAN@ INT 1850 (when the church burned)\nseen"},
        {"INDI", "BIRT\n2 DATE @#DJULIAN@ INT 3 MAY 1700 (Whit Sunday)", "3 May 1700", "",
         "@#DJULIAN@ INT 3 MAY 1700 (Whit Sunday)\nseen"},
        {"INDI", "BIRT\n2 DATE INT @#DJULIAN@ 1 JAN 1800 (New Year)", "12 Jan 1800", "",
         "INT @#DJULIAN@ 1 JAN 1800 (New Year)\nseen"},
        // Days and years the model lacks.
        {"INDI", "BIRT\n2 DATE 29 FEB 0014", "", "", "29 FEB 0014\nseen"},
        {"INDI", "BIRT\n2 DATE 29 FEB 4", "", "", "29 FEB 4\nseen"},
        {"INDI", "BIRT\n2 DATE 29 FEB 45 B.C.", "", "", "29 FEB 45 B.C.\nseen"},
        {"INDI", "BIRT\n2 DATE @#DJULIAN@ 29 FEB 14", "", "", "@#DJULIAN@ 29 FEB 14\nseen"},
        {"INDI", "BIRT\n2 DATE 1 JAN 0", "", "", "1 JAN 0\nseen"},
        {"INDI", "BIRT\n2 DATE ABT 0", "", "", "ABT 0\nseen"},
        {"INDI", "BIRT\n2 DATE 0 JAN 1850", "", "", "0 JAN 1850\nseen"},
        {"INDI", "BIRT\n2 DATE BET 1 JAN 1850 AND 29 FEB 0014", "", "", "BET 1 JAN 1850 AND 29 FEB 0014\nseen"},
        {"INDI", "BIRT\n2 DATE 29 FEB 1900", "", "", "29 FEB 1900\nseen"},
        // GEDCOM's default calendar is the Gregorian, which has no 29 February 1700.
        {"INDI", "BIRT\n2 DATE 29 FEB 1700", "", "", "29 FEB 1700\nseen"},
        {"INDI", "BIRT\n2 DATE @#DGREGORIAN@ 29 FEB 1700", "", "", "@#DGREGORIAN@ 29 FEB 1700\nseen"},
        // Days the model has.
        {"INDI", "BIRT\n2 DATE 28 FEB 0014", "28 Feb 0014", "", "seen"},
        {"INDI", "BIRT\n2 DATE 29 FEB 0012", "29 Feb 0012", "", "seen"},
        {"INDI", "BIRT\n2 DATE 29 FEB 44 B.C.", "29 Feb 44 B.C.", "", "seen"},
        {"INDI", "BIRT\n2 DATE @#DJULIAN@ 29 FEB 1700", "29 Feb 1700", "", "seen"},
        {"INDI", "BIRT\n2 DATE 29 FEB 1600", "29 Feb 1600", "", "seen"},
    };
    QByteArray file = "0 HEAD\n";
    int n = 0;
    for (const Case &c : cases) {
        ++n;
        file += QByteArray("0 @X") + QByteArray::number(n) + "@ " + c.record + "\n1 " + c.event + "\n2 NOTE seen\n";
    }
    GedcomFileFixture fx;
    TGenDatabase db;
    ASSERT_TRUE(readGedcom(db, fx.write(file + "0 TRLR\n")).ok);
    int individual = 0, family = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QByteArray(c.event).replace('\n', " / ").toStdString());
        const bool isFamily = QByteArray(c.record) == "FAM";
        const TGenEventList &events =
            isFamily ? db.Families.Items(family++)->Events : db.Individuals.Items(individual++)->Events;
        ASSERT_EQ(events.Count(), 1);
        const TGenEvent *e = events.Items(0);
        EXPECT_EQ(s(date(e->Date)), c.date);
        EXPECT_EQ(s(e->Description), c.description);
        QString note = e->GetNote();
        note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(s(note), c.note);
    }
}

// The birth, death and marriage an individual or family is listed with: a later event of the kind
// replaces an earlier one, except that an event without a date (1 BIRT Y) never replaces one with a date.
TEST(GedcomReader, AnUndatedEventNeverReplacesADatedOne)
{
    struct Case {
        const char *events;   // an INDI's event lines
        const char *listed;   // its birth and death as the person list shows them
    };
    const Case cases[] = {
        {"1 BIRT\n2 DATE 1 JAN 1850\n1 BIRT Y\n", " b=1 Jan 1850"},
        {"1 BIRT\n2 DATE 1 JAN 1850\n1 BIRT\n2 PLAC Leeds\n", " b=1 Jan 1850"},
        {"1 BIRT Y\n1 BIRT\n2 DATE 1 JAN 1850\n", " b=1 Jan 1850"},
        {"1 BIRT\n2 DATE 1850\n1 BIRT\n2 DATE 1851\n", " b=1851"},
        {"1 BIRT Y\n1 BIRT Y\n", " b="},
        {"1 CHR\n2 DATE 1850\n1 BIRT Y\n", " b=1850"},
        {"1 DEAT\n2 DATE 1900\n1 DEAT Y\n", " d=1900"},
        {"1 BURI\n2 DATE 1900\n1 DEAT Y\n", " d=1900"},
        {"1 BIRT\n2 DATE 1850\n2 NOTE seen\n1 BIRT\n2 DATE Stillborn\n", " b=1850"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.events);
        GedcomFileFixture fx;
        TGenDatabase db;
        ASSERT_TRUE(readGedcom(db, fx.write(QByteArray("0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Ash/\n") + c.events
                                            + "0 TRLR\n"))
                        .ok);
        const QString first = dumpModel(db).section(QLatin1Char('\n'), 0, 0);
        EXPECT_EQ(s(first), std::string("I1 Ann/Ash Unknown") + c.listed);
    }
    GedcomFileFixture fx;
    TGenDatabase db;
    ASSERT_TRUE(readGedcom(db, fx.write("0 HEAD\n0 @I1@ INDI\n1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n1 MARR\n2 DATE 1875\n"
                                        "1 MARR Y\n0 TRLR\n"))
                    .ok);
    ASSERT_NE(db.Families.Items(0)->Marriage, nullptr);
    EXPECT_EQ(s(date(db.Families.Items(0)->Marriage->Date)), "1875");
}

TEST(GedcomReader, YearsBeforeChrist)
{
    struct Case {
        const char16_t *value;
        TFlexDateRange expected;
    };
    const Case cases[] = {
        {u"44 B.C.", MakeFlexDateRange(MakeFlexDate(-44))},
        {u"15 MAR 44 B.C.", MakeFlexDateRange(MakeFlexDate(-44, 3, 15))},
        {u"ABT 3 (B.C.)", MakeFlexDateRange(MakeFlexDate(-3, 0, 0, fmAbout))},
        {u"BET 10 BC AND 5 BCE", MakeFlexDateRange(MakeFlexDate(-10), MakeFlexDate(-5), rtBetween)},
        {u"BET JAN AND MAR 44 B.C.", MakeFlexDateRange(MakeFlexDate(-44, 1), MakeFlexDate(-44, 3), rtBetween)},
        {u"FROM 10 B.C. TO 1920", MakeFlexDateRange(MakeFlexDate(-10), MakeFlexDate(1920), rtFromTo)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GedcomDateToFlexDateRange(QString::fromUtf16(c.value)), c.expected) << s(QString::fromUtf16(c.value));
}

// Two records with one identifier: each record's own links go to its own person or family.
TEST(GedcomReader, DuplicateIdentifiersLinkEachRecordsOwnItem)
{
    GedcomFileFixture fx;
    TGenDatabase db;
    // Two people called I1, and two families called F1.
    ASSERT_TRUE(readGedcom(db, fx.write("0 HEAD\n"
                                        "0 @I1@ INDI\n1 NAME Ann /Ash/\n1 SEX F\n1 FAMC @F9@\n1 FAMS @F1@\n"
                                        "0 @I1@ INDI\n1 NAME Bob /Birch/\n1 SEX M\n1 FAMS @F2@\n"
                                        "0 @I2@ INDI\n1 NAME Carl /Cedar/\n1 SEX M\n1 FAMS @F1@\n"
                                        "0 @I3@ INDI\n1 NAME Dan /Dale/\n1 SEX M\n1 FAMS @F1@\n"
                                        "0 @I4@ INDI\n1 NAME Eve /Elm/\n1 SEX F\n1 FAMC @F1@\n"
                                        "0 @F9@ FAM\n"
                                        "0 @F2@ FAM\n"
                                        "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n"
                                        "0 @F1@ FAM\n1 HUSB @I3@\n1 CHIL @I4@\n"
                                        "0 TRLR\n"))
                    .ok);
    ASSERT_EQ(db.Individuals.Count(), 5);
    ASSERT_EQ(db.Families.Count(), 4);
    const TGenIndiv *ann = db.Individuals.Items(0), *bob = db.Individuals.Items(1), *carl = db.Individuals.Items(2),
                    *dan = db.Individuals.Items(3), *eve = db.Individuals.Items(4);
    const TGenFamily *f9 = db.Families.Items(0), *f2 = db.Families.Items(1), *f1a = db.Families.Items(2),
                     *f1b = db.Families.Items(3);
    // The second I1 (Bob) is the husband of F2; the first (Ann) keeps only her own links.
    EXPECT_EQ(f2->Father, bob);
    EXPECT_EQ(f2->Mother, nullptr);
    ASSERT_EQ(bob->SpouseFamilies.Count(), 1);
    EXPECT_EQ(bob->SpouseFamilies.Items(0), f2);
    ASSERT_EQ(ann->ParentFamilies.Count(), 1);
    EXPECT_EQ(ann->ParentFamilies.Items(0), f9);
    // Each F1 keeps the couple and child its own record names: the people that its record links are
    // not pulled into the other F1 by their own FAMS and FAMC lines.
    EXPECT_EQ(f1a->Father, carl);
    EXPECT_EQ(f1a->Mother, ann);
    EXPECT_EQ(f1a->Children.Count(), 0);
    EXPECT_EQ(f1b->Father, dan);
    EXPECT_EQ(f1b->Mother, nullptr);
    ASSERT_EQ(f1b->Children.Count(), 1);
    EXPECT_EQ(f1b->Children.Items(0), eve);
    EXPECT_EQ(ann->SpouseFamilies.Count(), 1);
    EXPECT_EQ(carl->SpouseFamilies.Count(), 1);
    EXPECT_EQ(dan->SpouseFamilies.Count(), 1);
    EXPECT_EQ(eve->ParentFamilies.Count(), 1);
}

// Years the parser would misread are set aside while it reads and put back afterwards; a real year
// that happens to equal a value used for that never takes one of their places.
TEST(GedcomReader, YearsSetAsideComeBackWhereTheyStood)
{
    struct Case {
        const char16_t *value;
        TFlexDateRange expected;
    };
    const Case cases[] = {
        {u"BET 0045 AND 2800", MakeFlexDateRange(MakeFlexDate(45), MakeFlexDate(2800), rtBetween)},
        {u"BET 0045 AND 2804", MakeFlexDateRange(MakeFlexDate(45), MakeFlexDate(2804), rtBetween)},
        {u"BET 0045 AND 2808", MakeFlexDateRange(MakeFlexDate(45), MakeFlexDate(2808), rtBetween)},
        {u"FROM 44 B.C. TO 2800", MakeFlexDateRange(MakeFlexDate(-44), MakeFlexDate(2800), rtFromTo)},
        {u"FROM 44 B.C. TO 2804", MakeFlexDateRange(MakeFlexDate(-44), MakeFlexDate(2804), rtFromTo)},
        {u"FROM 44 B.C. TO 29 FEB 2800", MakeFlexDateRange(MakeFlexDate(-44), MakeFlexDate(2800, 2, 29), rtFromTo)},
        {u"BET 2800 B.C. AND 0045", MakeFlexDateRange(MakeFlexDate(-2800), MakeFlexDate(45), rtBetween)},
        {u"BET 2804 B.C. AND 2800 B.C.", MakeFlexDateRange(MakeFlexDate(-2804), MakeFlexDate(-2800), rtBetween)},
        {u"BET 0045 AND 0046", MakeFlexDateRange(MakeFlexDate(45), MakeFlexDate(46), rtBetween)},
        {u"FROM 0045 TO 2800", MakeFlexDateRange(MakeFlexDate(45), MakeFlexDate(2800), rtFromTo)},
        {u"ABT 0045", MakeFlexDateRange(MakeFlexDate(45, 0, 0, fmAbout))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GedcomDateToFlexDateRange(QString::fromUtf16(c.value)), c.expected) << s(QString::fromUtf16(c.value));
}

TEST(GedcomReader, GeneratedLargeFile)
{
    constexpr int count = 6000; // the 200,000-individual case is in bench/gedcom_bench
    GedcomFileFixture fx;
    TGenDatabase db;
    genfiles::TreeOptions tree;
    tree.Individuals = count;
    ASSERT_TRUE(readGedcom(db, fx.write(genfiles::GeneratedGedcom(tree))).ok);
    EXPECT_EQ(db.Individuals.Count(), count);
    EXPECT_EQ(db.Families.Count(), count / 3);
    EXPECT_EQ(db.Events.Count(), count + count / 2 + count / 3);
    EXPECT_EQ(db.Places.Count(), 301); // and the empty place of events without one
    EXPECT_EQ(db.Surnames.Count(), 2000);
    int children = 0;
    for (int i = 0; i < db.Families.Count(); ++i)
        children += db.Families.Items(i)->Children.Count();
    EXPECT_GT(children, count / 3);
    EXPECT_EQ(db.Individuals.Items(count - 1)->ID, count);
}

TEST(GedcomReader, LongFamilyLine)
{
    // Each person is the only child of the family of the one before: one line of 20,000 generations.
    constexpr int generations = 20000;
    const QByteArray text = genfiles::GedcomFamilyLine(generations);
    GedcomFileFixture fx;
    TGenDatabase db;
    ASSERT_TRUE(readGedcom(db, fx.write(text)).ok);
    ASSERT_EQ(db.Individuals.Count(), generations);
    int depth = 0;
    for (const TGenIndiv *p = db.Individuals.Items(generations - 1); p->ParentFamilies.Count() > 0;
         p = p->ParentFamilies.Items(0)->Father)
        ++depth;
    EXPECT_EQ(depth, generations - 1);
}

} // namespace
