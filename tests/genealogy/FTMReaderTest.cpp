/*
 * Tests the Family Tree Maker reader from the smallest parts up: name splitting and fact-date
 * decoding against tables, then a compound file built by the FtmFile generator, read into a
 * TGenDatabase and compared as text dumps of its event types, places and people. Damaged and
 * foreign files must end either in a model with no errors or in exactly one message. A Reports
 * object attached to the database before reading collects the errors, status lines and progress
 * that the checks look at. The last test checks how the reader is registered.
 */
#include "genealogy/FTMReader.h"
#include "genealogy/GenReaderRegistry.h"
#include "store/FlexDatesText.h"

#include "common/GenFiles.h"
#include "genealogy/GenModelDump.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace GenFiles;
using namespace GenModelDump;

namespace {

// Turns a QString into a std::string so that gtest prints both sides of a failed comparison
// readably.
std::string s(const QString &text) { return text.toStdString(); }

using Facts = std::vector<std::pair<uint16_t, std::vector<FtmFile::Fact>>>;

// Attaches the reports before the reader is built, so every message from ReadBytes is caught; ok
// keeps what ReadBytes returned.
struct Reading {
    TGenDatabase db;
    Reports reports;
    bool ok = false;

    explicit Reading(const QByteArray &bytes)
    {
        reports.attach(db);
        TFTMReader reader(&db);
        ok = reader.ReadBytes(bytes);
    }
};

// Backslashes split given, surname and suffix directly; without them the last word is the surname,
// and a lowercase particle just before it joins it. So "Jan van Smith" gives "van Smith", and in
// "Juan de la Cruz" only "la" moves over. A trailing comma is dropped, runs of spaces collapse,
// and "Jr." or "III" at the end goes to the suffix.
TEST(FtmSplitName, Table)
{
    struct Case {
        const char16_t *full, *given, *surname, *suffix;
    } cases[] = {
        {u"John\\Smith\\Jr.", u"John", u"Smith", u"Jr."},
        {u"John Smith Jr.", u"John", u"Smith", u"Jr."},
        {u"Jan van Smith", u"Jan", u"van Smith", u""},
        {u"Juan de la Cruz", u"Juan de", u"la Cruz", u""},
        {u"John Smith,", u"John", u"Smith", u""},
        {u"Mary", u"Mary", u"", u""},
        {u"  Mary Ann  Jones III ", u"Mary Ann", u"Jones", u"III"},
        {u"Anne\\", u"Anne", u"", u""},
        {u"", u"", u"", u""},
    };
    for (const Case &c : cases) {
        QString given, surname, suffix;
        TFtmDatabase::SplitName(QStringView(c.full), given, surname, suffix);
        EXPECT_EQ(s(given), s(QString::fromUtf16(c.given))) << s(QString::fromUtf16(c.full));
        EXPECT_EQ(s(surname), s(QString::fromUtf16(c.surname))) << s(QString::fromUtf16(c.full));
        EXPECT_EQ(s(suffix), s(QString::fromUtf16(c.suffix))) << s(QString::fromUtf16(c.full));
    }
    QString given, surname, suffix;
    // The view holds 9 units with a NUL at index 3; only "Ann" is kept, and nothing after the NUL
    // reaches the surname.
    TFtmDatabase::SplitName(QStringView(u"Ann\0Smith", 9), given, surname, suffix);
    EXPECT_EQ(s(given + u'/' + surname), "Ann/");
}

// The fourth argument of F::date picks the modifier: 0 before, 1 about, 2 exact, 3 after. Kind 6
// with a second date makes a through range, while kind 5 ignores its second date and stays single.
TEST(FtmDates, EveryKind)
{
    using F = FtmFile;
    struct Case {
        uint32_t p1, p2;
        TFlexDateRange expected;
    } cases[] = {
        {F::date(1900, 3, 7, 0), 0, {{1900, 3, 7, fmBefore}, {}, rtSingle}},
        {F::date(1900, 3, 7, 1), 0, {{1900, 3, 7, fmAbout}, {}, rtSingle}},
        {F::date(1900, 3, 7, 2), 0, {{1900, 3, 7, fmExact}, {}, rtSingle}},
        {F::date(1900, 0, 0, 3), 0, {{1900, 0, 0, fmAfter}, {}, rtSingle}},
        {F::yearSpan(1900, 1910), 0, {{1900, 0, 0, fmEmpty}, {1910, 0, 0, fmEmpty}, rtBetween}},
        {F::date(1900, 3, 7, 6), F::date(1901, 4, 2, 0), {{1900, 3, 7, fmEmpty}, {1901, 4, 2, fmExact}, rtThrough}},
        // a second date without a year is in the first one's year
        {F::date(1900, 3, 7, 6), F::date(0, 5, 0, 0), {{1900, 3, 7, fmEmpty}, {1900, 5, 0, fmExact}, rtThrough}},
        {F::date(1900, 3, 7, 5), F::date(1950, 1, 1, 0), {{1900, 3, 7, fmEmpty}, {}, rtSingle}},
    };
    for (const Case &c : cases) {
        TFlexDateRange expected = c.expected;
        // The expected range is normalized, so both sides are compared in their normalized form.
        NormalizeFlexDateRange(expected);
        TFlexDateRange got;
        // Had the decoder kept this stale year, it would show up in the text compared below.
        got.StartDate.Year = 77; // cleared first
        DecodeFTMDate(c.p1, c.p2, got);
        EXPECT_EQ(s(FlexDateRangeToText(got, false, false)), s(FlexDateRangeToText(expected, false, false)))
            << std::hex << c.p1 << " " << c.p2;
        EXPECT_EQ(got.RangeType, expected.RangeType) << std::hex << c.p1;
    }
}

// A family with every kind of record the reader handles. The AUX.DB stream is padded past 256 records
// so that the family's F3 number needs both its halves; that stream is far above the 4,096 bytes of the
// mini-stream, IND.DB below.
FtmFile sampleFile()
{
    using F = FtmFile;
    F f;
    // Three user fact definitions. Only 2090 and 4096 are used by facts below, and only those two
    // are expected among the event types; 3075 must not appear.
    f.factDefinition(2090, QStringLiteral("Hobby"));
    f.factDefinition(3075, QStringLiteral("Not taken"));
    f.factDefinition(4096, QStringLiteral("Last taken"));
    const uint32_t john = f.person(QStringLiteral("John\\Smith\\Jr."), 1);
    const uint32_t mary = f.person(QStringLiteral("Mary"), 2);
    const uint32_t longName = f.person(QStringLiteral("Maximilian Alexander Joseph von Habsburg"), 1);
    // The NUL at index 7 of this 28-unit name cuts it, so the person reads as "Ann/Lee".
    const uint32_t cut = f.person(QStringView(u"Ann Lee\0continued name text", 28).toString(), 2);
    // Written as the fifth person with flag 0x10. The expected dump has no I5, so this record is
    // skipped, while kid keeps the number I6.
    f.person(QStringLiteral("Not Aperson"), 1, 0x10);
    const uint32_t kid = f.person(QStringLiteral("Kid Smith"), 3);

    // Fact slot -1 is read as the birth and slot 0 as the death; the death description is added
    // just below.
    f.fact(john, -1, F::date(1900, 1, 5, 2), 0, QStringLiteral("Provo, Utah"));
    f.fact(john, 0, F::date(1950, 0, 0, 1), 0, QStringLiteral("Salt Lake City"));
    f.deathDescription(john, QStringLiteral("of age"));
    f.fact(john, 1, 2, F::date(1999, 1, 1, 0), QString()); // empty: no date and no text
    f.fact(john, 2, 2, 0, QStringLiteral("Boston"));     // no date but a text
    f.fact(john, 7, F::date(1910, 0, 0, 2), 0, QString());
    f.fact(john, 8, F::date(1911, 0, 0, 2), 0, QString());
    f.fact(john, 11, F::date(1920, 0, 0, 6), F::date(1925, 0, 0, 0), QString());
    f.fact(john, 13, F::yearSpan(1900, 1910), 0, QString());
    f.fact(mary, 12, F::date(1930, 0, 0, 6), F::date(1931, 0, 0, 0), QString());
    // Of these types, 0 and 9999 leave nothing in the dump. The others become Occupation,
    // Residence, Christening, LDS Baptism (whose "SLAKE" becomes the place "Salt Lake Temple"),
    // Hobby, Military Service, Will and Probate. Type 2085 yields one Will, dated 1960.
    f.moreFacts(john, Facts{
                          {2066, {{F::date(1930, 0, 0, 2), 0, QStringLiteral("Farmer")}}},
                          {0, {{F::date(1931, 0, 0, 2), 0, QStringLiteral("passed over")}}},
                          {2076, {{0, 0, QStringLiteral("in Ohio")}}},
                          {2067, {{F::date(1900, 2, 1, 2), 0, QStringLiteral("Provo, Utah")}}},
                          {9999, {{F::date(1932, 0, 0, 2), 0, QStringLiteral("no such type")}}},
                          {2052, {{0, 0, QStringLiteral("SLAKE")}}},
                          {2090, {{F::date(1940, 0, 0, 3), 0, QString()}}},
                          {2057, {{0, 0, QStringLiteral("Army")}}},
                          {2085, {{2, 0, QString()}, {F::date(1960, 0, 0, 2), 0, QString()}}},
                          {2070, {{0, 0, QStringLiteral("Ohio")}}},
                      });

    // The child list holds 0, mary and the unknown 77777 among real people. The dump keeps kid,
    // longName, cut and mary, in that order, and drops 0 and 77777.
    const F::Family first = f.family(john, mary, {kid, longName, 0, cut, mary, 77777}, 0x13);
    f.familyFact(first, 0, F::date(1925, 6, 1, 2), 0, QStringLiteral("Chapel"));
    f.familyFact(first, 1, 0, 0, QStringLiteral("Hospital"));
    f.familyFact(first, 2, F::date(1925, 6, 2, 2), 0, QString());
    // A family with no spouses, dumped as "F49 - + -" with kid as its only child.
    const F::Family second = f.family(0, 0, {kid});
    f.familyFact(second, 0, F::date(1950, 0, 0, 2), 0, QString());
    f.familyFact(second, 1, 2, 0, QString()); // empty: no divorce
    // Adds 64-byte records until there are 300 of them, 19,200 bytes in all.
    while (f.Aux.size() / 64 < 300)
        f.auxRecord();
    // Type 16 has two entries, but only the one marked 4 shows in the dump (Partners, 1926); the
    // 1927 entry marked 0xEE leaves nothing. Type 17 with 6 shows as Separation and 3073 as
    // Engagement.
    f.familyMoreFacts(first, Facts{
                                 {16, {{F::date(1926, 0, 0, 2), 0, QString(), 4}, {F::date(1927, 0, 0, 2), 0, QString(), 0xEE}}},
                                 {17, {{F::date(1930, 0, 0, 2), 0, QString(), 6}}},
                                 {3073, {{F::date(1924, 0, 0, 2), 0, QStringLiteral("Chapel")}}},
                             });
    return f;
}

TEST(FtmReader, ReadsIndividualsFamiliesAndFacts)
{
    const FtmFile f = sampleFile();
    // These sizes put the two streams on either side of the 4,096-byte mini-stream limit, so both
    // storage paths are read.
    ASSERT_LT(f.Ind.size(), 4096);
    ASSERT_GT(f.Aux.size(), 4096);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("family.ftw"));
    writeFile(path, f.bytes());
    TGenDatabase db;
    Reports reports;
    reports.attach(db);
    TFTMReader reader(&db);
    ASSERT_TRUE(reader.Read(path)) << s(reports.Errors.join(u'\n'));
    EXPECT_TRUE(reports.Errors.isEmpty());
    // The statuses must come in this order, and the progress ends at its maximum of 3.
    EXPECT_EQ(reports.Statuses, (QStringList{QStringLiteral("Opening Database"), QStringLiteral("Examining File"),
                                             QStringLiteral("Loading Individuals"), QStringLiteral("Loading Families")}));
    EXPECT_EQ(reports.ProgressMax, 3);
    EXPECT_EQ(reports.LastProgress, 3);

    const QStringList types = eventTypes(db);
    // The built-in fact types plus the two user definitions that facts use.
    EXPECT_EQ(types.size(), FtmFactTypeCount + 2);
    EXPECT_EQ(s(types.first()), "T0 Birth: [Name] was born");
    EXPECT_TRUE(types.contains(QStringLiteral("T2090 Hobby: ") + DefaultEventTemplate));
    EXPECT_TRUE(types.contains(QStringLiteral("T4096 Last taken: ") + DefaultEventTemplate));
    EXPECT_FALSE(types.join(u'\n').contains(QStringLiteral("Not taken")));

    // renumbered 1 to n; the empty place is shared by every fact without a text
    EXPECT_EQ(s(places(db).join(u'\n')), "P1  0,0\nP2 Army 0,0\nP3 Boston 0,0\nP4 Chapel 0,0\nP5 Hospital 0,0\n"
                                         "P6 Ohio 0,0\nP7 Provo, Utah 0,0\nP8 Salt Lake City 0,0\n"
                                         "P9 Salt Lake Temple 0,0");
    EXPECT_EQ(s(people(db)), s(QStringList{
                                 QStringLiteral("I1 John/Smith Male"),
                                 QStringLiteral("  Birth|5 Jan 1900|Provo, Utah|| [birth]"),
                                 QStringLiteral("  Death|Abt. 1950|Salt Lake City|of age| [death]"),
                                 QStringLiteral("  Fact 2||Boston||"),
                                 QStringLiteral("  Fact 7|1910|||"),
                                 QStringLiteral("  Fact 8|1911|||"),
                                 QStringLiteral("  Fact 11|1920 - 1925|||"),
                                 QStringLiteral("  Fact 13|Bet. 1900 and 1910|||"),
                                 QStringLiteral("  Occupation|1930||Farmer|"),
                                 QStringLiteral("  Residence|||in Ohio|"),
                                 QStringLiteral("  Christening|1 Feb 1900|Provo, Utah||"),
                                 QStringLiteral("  LDS Baptism||Salt Lake Temple||"),
                                 QStringLiteral("  Hobby|Aft. 1940|||"),
                                 QStringLiteral("  Military Service||Army||"),
                                 QStringLiteral("  Will|1960|||"),
                                 QStringLiteral("  Probate||Ohio||"),
                                 QStringLiteral("I2 Mary/ Female"),
                                 QStringLiteral("  Fact 12|1930 - 1931|||"),
                                 QStringLiteral("I3 Maximilian Alexander Joseph/von Habsburg Male"),
                                 QStringLiteral("I4 Ann/Lee Female"),
                                 QStringLiteral("I6 Kid/Smith Unknown"),
                                 QStringLiteral("F45 John/Smith + Mary/ : Kid/Smith, Maximilian Alexander Joseph/von Habsburg, Ann/Lee, Mary/"),
                                 QStringLiteral("  Friends|1 Jun 1925|Chapel||"),
                                 QStringLiteral("  Death of One Spouse||Hospital||"),
                                 QStringLiteral("  Marriage Fact|2 Jun 1925|||"),
                                 QStringLiteral("  Partners|1926|||"),
                                 QStringLiteral("  Separation|1930|||"),
                                 QStringLiteral("  Engagement|1924|Chapel||"),
                                 QStringLiteral("F49 - + - : Kid/Smith"),
                                 QStringLiteral("  Marriage|1950||| [marriage]"),
                             }.join(u'\n')));
}

TEST(FtmReader, WithoutIndividualsFamiliesAndFactTypesStillLoad)
{
    FtmFile f = sampleFile();
    // With no IND.DB the families still load, but with no spouses or children, shown as "-" and an
    // empty list.
    f.WithInd = false;
    Reading r(f.bytes());
    ASSERT_TRUE(r.ok) << s(r.reports.Errors.join(u'\n'));
    EXPECT_EQ(r.db.Individuals.Count(), 0);
    EXPECT_EQ(s(people(r.db)), "F45 - + - : \n"
                               "  Friends|1 Jun 1925|Chapel||\n"
                               "  Death of One Spouse||Hospital||\n"
                               "  Marriage Fact|2 Jun 1925|||\n"
                               "  Partners|1926|||\n"
                               "  Separation|1930|||\n"
                               "  Engagement|1924|Chapel||\n"
                               "F49 - + - : \n"
                               "  Marriage|1950||| [marriage]");
    // The event types do not depend on the individuals, so all of them are still there.
    EXPECT_EQ(r.db.EventTypes.Count(), FtmFactTypeCount + 2);
}

// The bytes of a stream's directory entry: its UTF-16 name starts the 128-byte entry.
qsizetype directoryEntry(const QByteArray &file, const QString &name)
{
    // Finds the entry by its UTF-16 name and returns -1 when the name is absent. The cases below
    // write the stream size at offset 120 of this entry.
    return file.indexOf(FtmFile::utf16(name));
}

TEST(FtmReader, DamagedFilesEndInAMessageOrAModel)
{
    const QByteArray notOle = QByteArrayLiteral("0 HEAD\r\n1 CHAR ANSI\r\n0 TRLR\r\n");
    struct Case {
        const char *name;
        std::function<QByteArray()> make;
        bool ok;
    } cases[] = {
        {"a chain that loops back on itself",
         [] {
             FtmFile f = sampleFile();
             const uint32_t chain = f.text(QStringLiteral("Loop"));
             f.aux32(chain, 0, chain);
             f.aux32(chain, 4, 0);
             f.ind32(1, 8, chain);
             const uint32_t two = f.text(QStringLiteral("A name that runs over two records of a chain"));
             f.aux32(two + 1, 0, two); // the second record leads back to the first
             f.ind32(2, 24, two);
             return f.bytes();
         },
         true},
        {"a chain claiming 4 GB",
         [] {
             FtmFile f = sampleFile();
             const uint32_t chain = f.text(QStringLiteral("Huge"));
             // The chain claims 4,294,967,295 bytes while its records run on to the end of the
             // stream; the read must still finish with a model.
             f.aux32(chain, 4, 0xFFFFFFFF);
             f.aux32(chain, 0, 2); // and running on through the rest of the stream
             f.ind32(1, 8, chain);
             return f.bytes();
         },
         true},
        {"record numbers beyond the streams",
         [] {
             FtmFile f = sampleFile();
             // Puts record numbers just below 0xFFFFFFFF at several offsets of the first
             // individual, and huge values into AUX record 45.
             for (int at : {8, 12, 24, 28, 32, 40, 124})
                 f.ind32(1, at, 0xFFFFFFF0u - uint32_t(at));
             f.aux32(45, 0, 0x7FFFFFFF);
             f.aux32(45, 48, 0x80000000u);
             f.aux32(45, 52, 1000000);
             return f.bytes();
         },
         true},
        // Neither stream opens: the storage layer refuses sizes beyond the file.
        {"a stream size beyond the file",
         [] {
             QByteArray bytes = sampleFile().bytes();
             const qsizetype entry = directoryEntry(bytes, QStringLiteral("IND.DB"));
             // Written only when the name was found, so a layout without the entry leaves the
             // bytes as they are.
             if (entry >= 0)
                 putLE32(bytes, entry + 120, 0x7FFFFF80);
             const qsizetype aux = directoryEntry(bytes, QStringLiteral("AUX.DB"));
             if (aux >= 0)
                 putLE32(bytes, aux + 120, 0xFFFFFFC0);
             return bytes;
         },
         false},
        {"a truncated file", [] { const QByteArray b = sampleFile().bytes(); return b.left(b.size() / 2); }, false},
        {"only the header", [] { return sampleFile().bytes().left(512); }, false},
        {"not a compound file", [notOle] { return notOle; }, false},
        {"an empty file", [] { return QByteArray(); }, false},
        {"a compound file without these streams",
         [] { return compoundFile({{"Workbook", QByteArray(5000, '\x09')}}); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reading r(c.make());
        // A good read must leave no errors and at most the six people the sample writes; a refused
        // read must leave exactly one message.
        if (r.ok) {
            EXPECT_TRUE(r.reports.Errors.isEmpty()) << s(r.reports.Errors.join(u'\n'));
            EXPECT_LE(r.db.Individuals.Count(), 6);
        } else {
            EXPECT_EQ(r.reports.Errors.size(), 1);
        }
        if (c.ok)
            EXPECT_TRUE(r.ok);
        else
            EXPECT_FALSE(r.ok);
    }
}

// A compound file is a Family Tree Maker file only with IND.DB or AUX.DB in it: a workbook, a document
// or a mail picked by mistake gets the message and reads nothing; either stream alone still reads.
TEST(FtmReader, ACompoundFileWithoutItsStreamsIsNoFamilyTreeMakerFile)
{
    const QString notFtm = QStringLiteral("This does not appear to be a valid Family Tree Maker database.");
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, QByteArray>> streams;
        bool ok;
    };
    // Only IND.DB or AUX.DB makes a compound file readable: GENERAL.DB alone and the streams of
    // other formats get the message.
    const Case cases[] = {
        {"a workbook", {{"Workbook", QByteArray(5000, '\x09')}}, false},
        {"a document", {{"WordDocument", QByteArray(700, 'w')}, {"1Table", QByteArray(600, 't')}}, false},
        {"a mail", {{"__properties_version1.0", QByteArray(96, '\0')}}, false},
        {"no streams", {}, false},
        {"the general stream alone", {{"GENERAL.DB", QByteArray(256, '\0')}}, false},
        {"the individuals alone", {{"IND.DB", QByteArray(3 * 128, '\0')}}, true},
        {"the auxiliary records alone", {{"AUX.DB", QByteArray(3 * 64, '\0')}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reading r(compoundFile(c.streams));
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.reports.Errors, c.ok ? QStringList() : QStringList{notFtm});
        if (!c.ok) {
            // A refused file also adds no event types to the database.
            EXPECT_EQ(r.db.EventTypes.Count(), 0);
        }
    }
}

TEST(FtmReader, ABackupThatIsNotACompoundFileGetsTheMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("family.fbk"));
    // Zip bytes under the backup extension. Opening through the database with the reader class
    // fails with the same single message, and reading a file that does not exist returns false.
    writeFile(path, QByteArrayLiteral("PK\x03\x04 a zipped backup"));
    TGenDatabase db;
    Reports reports;
    reports.attach(db);
    EXPECT_FALSE(db.Open(path, GenReaderClass<TFTMReader>()));
    EXPECT_EQ(reports.Errors,
              QStringList{QStringLiteral("This does not appear to be a valid Family Tree Maker database.")});
    EXPECT_FALSE(TFTMReader(&db).Read(dir.filePath(QStringLiteral("missing.ftw"))));
}

TEST(FtmReader, IsRegistered)
{
    // After the built-in readers are registered, the first entry in the list must be this reader.
    RegisterBuiltInGenReaders();
    TGenReaderList &readers = GenReaders();
    ASSERT_GT(readers.Count(), 0);
    const TGenReaderInfo *info = readers.Items(0);
    EXPECT_EQ(s(info->Name), "Family Tree Maker");
    EXPECT_EQ(s(info->Description), "Family Tree Maker Files");
    EXPECT_EQ(s(info->DefaultExt), "ftw");
    EXPECT_EQ(s(info->FilterMask), "*.ftw;*.fbk");
    EXPECT_TRUE(info->InitialDir.isEmpty());
    TGenDatabase db;
    // The entry's factory must build a TFTMReader over the given database.
    EXPECT_NE(dynamic_cast<TFTMReader *>(info->ReaderClass(&db).get()), nullptr);
}

} // namespace
