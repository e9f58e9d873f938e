/*
 * Exercises the PAF 5 reader against files made by PafFileBuilder, read from memory through a
 * QBuffer or from disc, and checks the model they leave in a TGenDatabase. familyFile builds one
 * small family with awkward records (deleted ones, interleaved pages, 8-bit and UTF-8 text, a date
 * kept as text); most tests read it whole, vary one value in it or damage it. readBytes collects
 * the reader's error and status messages, and dumpModel turns the model into lines compared as one
 * string. Other tests call the date and template decoders and the record locator directly.
 */
#include "genealogy/PAFReader.h"
#include "genealogy/GenReaderRegistry.h"
#include "store/FlexDatesText.h"

#include "common/FlexPrinters.h"
#include "genealogy/GenModelDump.h"
#include "genealogy/PafFileBuilder.h"

#include <QBuffer>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Converts to std::string so gtest prints the text of a failing comparison.
std::string s(const QString &text) { return text.toStdString(); }

// Table numbers as the page map and directory store them; each matches a case in PafFileBuilder's
// record size switches.
enum : int { tIndiv = 2, tFamily = 3, tChild = 5, tEvent = 12, tType = 13 };
// Byte offsets of the header's counts, passed to PafFileBuilder::setCount.
enum : int { hGroups = 18, hIndivs = 22, hFamilies = 130, hChildren = 230, hTypes = 250, hEvents = 290 };

// ok is what ReadDatabase returned; errors and statuses keep the messages in the order the reader
// sent them.
struct ReadResult {
    bool ok = false;
    QStringList errors;
    QStringList statuses;
};

// The buffer is opened read-only before the database takes ownership of it, so a test reads a file
// without touching the disc.
std::unique_ptr<TPaf5Database> memoryDatabase(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return std::make_unique<TPaf5Database>(std::move(buffer));
}

// The reader over bytes in memory, without the model's clean-up, so the test sees what was added.
ReadResult readBytes(TGenDatabase &db, const QByteArray &bytes)
{
    ReadResult r;
    // Both callbacks append to r, so a test can check the exact sequence of steps and that a
    // stopped read sent no error.
    db.OnError = [&](TGenDatabase *, const QString &m) { r.errors << m; };
    db.OnStatus = [&](TGenDatabase *, const QString &m) { r.statuses << m; };
    TPAFReader reader(&db);
    // The in-memory database is handed over as a unique_ptr, so the reader owns it for the read.
    r.ok = reader.ReadDatabase(memoryDatabase(bytes));
    return r;
}

using GenModelDump::person;

// Event types come first, then each person with their events and families, then events that found
// no owner, so one string comparison covers the whole model.
QString dumpModel(const TGenDatabase &db)
{
    QStringList out = GenModelDump::eventTypes(db);
    out << GenModelDump::peopleLines(db, GenModelDump::eventFields);
    out << GenModelDump::ownerlessEvents(db, GenModelDump::eventFields);
    return out.join(QLatin1Char('\n'));
}

// Day numbers of a few dates (Gregorian).
constexpr uint32_t Day_1949_12_31 = 2433282;
// 69 days after Day_1949_12_31 (31 days of January, 28 of February, 10 of March), so these numbers
// count single days.
constexpr uint32_t Day_1950_03_10 = 2433351;
constexpr uint32_t Day_1960_06_01 = 2437087;
// 17896 days before Day_1949_12_31: 49 years from 1901 with 12 leap years make 17897 days to 1 Jan
// 1950, less one.
constexpr uint32_t Day_1901_01_01 = 2415386;

// A small family in one group. Individuals fill page 2 and go on in page 4, with the families' page 3
// between them, so a reader that took the table's pages as consecutive would decode family records.
PafFileBuilder familyFile(const char *graduationDate = "12 MAR 1901")
{
    // Page 0 is never given because the builder writes the allocation map itself at pageOffset(0,
    // 0); record pages start at 1.
    PafFileBuilder b;
    // Text records run from page 20 on, past the seven record pages, so no text patch lands on a
    // record; page 20 starts at 12288 + 20 × 8192 = 176128.
    b.setTextPage(20);
    // Each givePage also adds one to the table's directory count, so here the directory agrees
    // with the map; LocatesRecordsOnlyWithinTheirTablesRun and SurvivesDamagedFiles set counts
    // that disagree.
    b.givePage(0, 1, tType);
    b.givePage(0, 2, tIndiv);
    b.givePage(0, 3, tFamily);
    b.givePage(0, 4, tIndiv);
    b.givePage(0, 5, tChild);
    b.givePage(0, 6, tEvent);
    b.givePage(0, 7, 30); // a table this program does not read

    // Type records hold the name's text offset at byte 0 and the template's at 16; the expected
    // dump shows %1 becoming [Name], %6 [Desc] and %5 dropped.
    std::vector<QByteArray> types(3, PafFileBuilder::record(tType));
    PafFileBuilder::set32(types[0], 0, uint32_t(b.text("Graduation")));
    PafFileBuilder::set32(types[0], 16, uint32_t(b.text("%1 graduated from %6 in %5")));
    // A 'D' at byte 84 deletes type 2: it has no T2 line, yet the fixed types still start at T4
    // because the header counts three.
    types[1][84] = 'D';
    PafFileBuilder::set32(types[1], 0, uint32_t(b.text("Deleted type")));
    PafFileBuilder::set32(types[2], 0, uint32_t(b.text("Wedding party")));
    b.putRecords(tType, {1}, types);
    b.setCount(hTypes, 3);

    // town is shared by birth, death, marriage and other events; the test expects three places in
    // all, this one and the two temples.
    const int32_t town = b.text("Springfield, Ohio");
    // Temple codes are short texts; the dump shows "SLAKE" read as Salt Lake Temple and "LOGAN" as
    // Logan Utah Temple.
    const int32_t temple = b.text("SLAKE");
    // 38 records at 37 per page: indices 0..36 fill page 2 and index 37, individual 38, is slot 0
    // of page 4. Byte 202 starts as 'D' in every record, so only those given another value there
    // appear.
    std::vector<QByteArray> people(38, PafFileBuilder::record(tIndiv));
    for (QByteArray &p : people)
        p[202] = 'D';
    PafFileBuilder::set32(people[0], 0, uint32_t(b.name("John Henry /Smith/")));
    people[0][202] = 'M';
    // Flag 0x20 drops the day, so 31 Dec 1949 with qualifier 1 reads "Abt. Dec 1949".
    PafFileBuilder::setDayDate(people[0], 64, 2, 1, Day_1949_12_31, 0x20); // birth, about, no day
    PafFileBuilder::set32(people[0], 76, uint32_t(town));
    // Form 4 joins two days and qualifier 3 applies to both ends: "Bef. 10 Mar 1950 - Bef. 1 Jun
    // 1960".
    PafFileBuilder::setDayDate(people[0], 112, 4, 3, Day_1950_03_10, 0, Day_1960_06_01); // death
    PafFileBuilder::set32(people[0], 124, uint32_t(town));
    PafFileBuilder::setDayDate(people[0], 160, 2, 0, Day_1960_06_01); // LDS baptism at a temple
    PafFileBuilder::set32(people[0], 172, uint32_t(temple));
    // A name with no slashes gives a given name and an empty surname, dumped as "Cher/"; a
    // lower-case 'f' still reads as female.
    PafFileBuilder::set32(people[1], 0, uint32_t(b.name("Cher")));
    people[1][202] = 'f';
    // Lower-case 'd' deletes too: no I3 line appears although the record has a name.
    people[2][202] = 'd';
    PafFileBuilder::set32(people[2], 0, uint32_t(b.name("Deleted /Person/")));
    PafFileBuilder::set32(people[37], 0, uint32_t(b.name("Zoë /Åberg/")));
    // A sex byte other than these letters reads as Unknown.
    people[37][202] = 'x';
    // putRecords puts index i on pages[i / 37], so the list {2, 4} skips the families' page 3.
    b.putRecords(tIndiv, {2, 4}, people);
    b.setCount(hIndivs, 38);

    std::vector<QByteArray> families(2, PafFileBuilder::record(tFamily));
    // Bytes 4 and 8 name the couple by individual number, 1 and 2; the marriage date sits at 52
    // with its place 12 bytes on, at 64.
    PafFileBuilder::set32(families[0], 4, 1);
    PafFileBuilder::set32(families[0], 8, 2);
    PafFileBuilder::setDayDate(families[0], 52, 2, 0, Day_1950_03_10);
    PafFileBuilder::set32(families[0], 64, uint32_t(town));
    // Lower-case 'd' at byte 97 deletes family 2, so only F1 appears.
    families[1][97] = 'd';
    b.putRecords(tFamily, {3}, families);
    b.setCount(hFamilies, 2);

    std::vector<QByteArray> children(3, PafFileBuilder::record(tChild));
    // Byte 0 names the family and byte 12 the child; individual 38 is the only child the dump
    // shows.
    PafFileBuilder::set32(children[0], 0, 1);
    PafFileBuilder::set32(children[0], 12, 38);
    PafFileBuilder::setDayDate(children[0], 16, 2, 0, Day_1960_06_01); // sealing to parents
    PafFileBuilder::set32(children[0], 28, uint32_t(b.text("LOGAN")));
    PafFileBuilder::set32(children[1], 0, 1);
    PafFileBuilder::set32(children[1], 12, 3); // a deleted individual: no link
    PafFileBuilder::set32(children[2], 0, 1);
    PafFileBuilder::set32(children[2], 12, 2);
    // A 'D' at byte 37 deletes this child record, so Cher is not listed as a child of F1.
    children[2][37] = 'D';
    b.putRecords(tChild, {5}, children);
    b.setCount(hChildren, 3);

    // Byte 8 names the owner and 16 the event type; byte 44 sets the owner's kind: left zero it is
    // an individual (events[0] goes to I38), 'M' makes it a family, 'D' drops the event.
    std::vector<QByteArray> events(5, PafFileBuilder::record(tEvent));
    PafFileBuilder::set32(events[0], 8, 38);
    // Event text is 8-bit: the four high bytes must reach the dump as é, –, ï and €.
    PafFileBuilder::set32(events[0], 12, uint32_t(b.text("Caf\xe9 \x96 na\xefve \x80")));
    PafFileBuilder::set32(events[0], 16, 1);
    events[0][20] = char(2 | 2 << 4); // a date text
    events[0][21] = 0;
    // The text's offset sits at byte 22, where a day part would start;
    // DateTextsThatCannotBeReadBecomeTheNote varies it through graduationDate.
    PafFileBuilder::set32(events[0], 22, uint32_t(b.text(graduationDate)));
    PafFileBuilder::set32(events[0], 32, uint32_t(town));
    PafFileBuilder::set32(events[1], 8, 1);
    // Type 3 is Wedding party; with the 'M' below, this event belongs to family 1.
    PafFileBuilder::set32(events[1], 16, 3);
    PafFileBuilder::setDayDate(events[1], 20, 2, 0, Day_1950_03_10);
    events[1][44] = 'M';
    PafFileBuilder::set32(events[2], 8, 9); // no family 9
    PafFileBuilder::set32(events[2], 16, 3);
    // Qualifier 2 gives "Aft. 1 Jan 1901", and the event is still kept, without an owner.
    PafFileBuilder::setDayDate(events[2], 20, 2, 2, Day_1901_01_01);
    events[2][44] = 'M';
    PafFileBuilder::set32(events[3], 8, 1);
    PafFileBuilder::setDayDate(events[3], 20, 2, 0, Day_1901_01_01);
    // Deleted: this event appears nowhere in the dump.
    events[3][44] = 'D';
    PafFileBuilder::set32(events[4], 8, 1); // no date: no event
    PafFileBuilder::set32(events[4], 16, 1);
    PafFileBuilder::set32(events[4], 32, uint32_t(town));
    b.putRecords(tEvent, {6}, events);
    b.setCount(hEvents, 5);
    return b;
}

TEST(PafReader, ReadsTheWholeFamilyFile)
{
    TGenDatabase db;
    const ReadResult r = readBytes(db, familyFile().bytes());
    // Prints the collected errors when the read fails.
    ASSERT_TRUE(r.ok) << s(r.errors.join(QLatin1Char('\n')));
    EXPECT_EQ(s(dumpModel(db)),
              "T1 Graduation: [Name] graduated from [Desc] in\n"
              "T3 Wedding party: [Name]: [Event]\n"
              // The fixed types follow the header's count, the deleted type 2 included.
              "T4 Birth: [Name] [WasWere] born\n"
              "T5 Christening: [Name] [WasWere] christened\n"
              "T6 Death: [Name] died\n"
              "T7 Burial: [Name] [WasWere] buried\n"
              "T8 Marriage: [Name] [WasWere] married\n"
              "T9 LDS Baptism: [Name] [WasWere] baptized in The Church of Jesus Christ of Latter-day Saints\n"
              "T10 LDS Endowment: [Name] [WasWere] endowed in The Church of Jesus Christ of Latter-day Saints\n"
              "T11 LDS Sealing to Parents: [Name] [WasWere] sealed to [HisHer] parents in The Church of Jesus "
              "Christ of Latter-day Saints\n"
              "T12 LDS Sealing to Spouse: [Name] [WasWere] sealed to each other in The Church of Jesus Christ of "
              "Latter-day Saints\n"
              "I1 John Henry/Smith Male\n"
              "  Birth|Abt. Dec 1949|Springfield, Ohio|\n"
              "  Death|Bef. 10 Mar 1950 - Bef. 1 Jun 1960|Springfield, Ohio|\n"
              "  LDS Baptism|1 Jun 1960|Salt Lake Temple|\n"
              "I2 Cher/ Female\n"
              // Individual 38 lies on the table's second page, 4, past the families' page 3.
              "I38 Zoë/Åberg Unknown\n"
              "  LDS Sealing to Parents|1 Jun 1960|Logan Utah Temple|\n"
              "  Graduation|12 Mar 1901|Springfield, Ohio|Café – naïve €\n"
              "F1 John Henry/Smith + Cher/ : Zoë/Åberg\n"
              "  Marriage|10 Mar 1950|Springfield, Ohio|\n"
              "  Wedding party|10 Mar 1950||\n"
              "no owner:  Wedding party|Aft. 1 Jan 1901||");
    // One place for the text every event names, and the temples once each.
    EXPECT_EQ(db.Places.Count(), 3);
    // The status list fixes the reader's steps and their order: event types, individuals,
    // families, children, events.
    EXPECT_EQ(r.statuses, QStringList({"Loading Event Types", "Loading Individuals", "Loading Families",
                                       "Loading Children", "Loading Events"}));
    // Item 0 is individual 1; Birth and Death point at events read from the record's own date
    // fields, typed by the fixed Birth type.
    const TGenIndiv *john = db.Individuals.Items(0);
    ASSERT_TRUE(john->Birth && john->Death);
    EXPECT_EQ(john->Birth->EventType->Name, QStringLiteral("Birth"));
}

TEST(PafReader, DecodesDateFields)
{
    TGenDatabase db;
    // DecodeDate is called on raw 12-byte fields, with no file around them.
    TPAFReader reader(&db);
    struct Case {
        const char *what;
        uint8_t form, qualifier, kinds;
        uint32_t day1;
        uint8_t flags1;
        uint32_t day2;
        uint8_t flags2;
        TFlexDateRange expected;
    };
    // Each part's kind takes two bits and 1 means a day number, so 1 | 1 << 2 marks both parts.
    const uint8_t k11 = 1 | 1 << 2; // both parts day numbers
    // Forms 0 and 1 give no date; 2 is one date, 3 "or", 4 "to", 5 and 9 through. Qualifiers 1..5
    // are about, after, before, estimated and calculated, and win over flag 0x10. Flags 0x20, 0x40
    // and 0x80 drop day, month and year; 0x60 leaves only the year.
    const Case cases[] = {
        {"form 0", 0, 1, k11, Day_1950_03_10, 0, 0, 0, {}},
        {"form 1", 1, 0, k11, Day_1950_03_10, 0, 0, 0, {}},
        {"one date", 2, 0, k11, Day_1950_03_10, 0, 0, 0, MakeFlexDateRange(MakeFlexDate(1950, 3, 10))},
        {"about, no day", 2, 1, k11, Day_1949_12_31, 0x20, 0, 0,
         MakeFlexDateRange(MakeFlexDate(1949, 12, 0, fmAbout))},
        {"after", 2, 2, k11, Day_1950_03_10, 0, 0, 0, MakeFlexDateRange(MakeFlexDate(1950, 3, 10, fmAfter))},
        {"before", 2, 3, k11, Day_1950_03_10, 0, 0, 0, MakeFlexDateRange(MakeFlexDate(1950, 3, 10, fmBefore))},
        {"estimated", 2, 4, k11, Day_1950_03_10, 0, 0, 0,
         MakeFlexDateRange(MakeFlexDate(1950, 3, 10, fmEstimated))},
        {"calculated", 2, 5, k11, Day_1950_03_10, 0, 0, 0,
         MakeFlexDateRange(MakeFlexDate(1950, 3, 10, fmCalculated))},
        {"calculated flag", 2, 0, k11, Day_1950_03_10, 0x10, 0, 0,
         MakeFlexDateRange(MakeFlexDate(1950, 3, 10, fmCalculated))},
        {"qualifier over the flag", 2, 3, k11, Day_1950_03_10, 0x10, 0, 0,
         MakeFlexDateRange(MakeFlexDate(1950, 3, 10, fmBefore))},
        {"no month", 2, 0, k11, Day_1950_03_10, 0x40, 0, 0, MakeFlexDateRange(MakeFlexDate(1950, 0, 10))},
        {"year only", 2, 0, k11, Day_1950_03_10, 0x60, 0, 0, MakeFlexDateRange(MakeFlexDate(1950))},
        {"no year", 2, 0, k11, Day_1950_03_10, 0x80, 0, 0, MakeFlexDateRange(MakeFlexDate(0, 3, 10))},
        {"or", 3, 0, k11, Day_1950_03_10, 0, Day_1960_06_01, 0,
         MakeFlexDateRange(MakeFlexDate(1950, 3, 10), MakeFlexDate(1960, 6, 1), rtOr)},
        {"to, end takes the qualifier", 4, 1, k11, Day_1950_03_10, 0, Day_1960_06_01, 0,
         MakeFlexDateRange(MakeFlexDate(1950, 3, 10, fmAbout), MakeFlexDate(1960, 6, 1, fmAbout), rtTo)},
        {"no joining word", 5, 0, k11, Day_1950_03_10, 0, Day_1960_06_01, 0x20,
         MakeFlexDateRange(MakeFlexDate(1950, 3, 10), MakeFlexDate(1960, 6), rtThrough)},
        {"two dates in reverse", 9, 0, k11, Day_1960_06_01, 0, Day_1950_03_10, 0,
         MakeFlexDateRange(MakeFlexDate(1950, 3, 10), MakeFlexDate(1960, 6, 1), rtThrough)},
        {"kinds 0 and 3 give no value", 5, 0, 0 | 3 << 2, Day_1950_03_10, 0, Day_1960_06_01, 0, {}},
        {"day number out of range", 2, 0, k11, 5, 0, 0, 0, {}},
    };
    for (const Case &c : cases) {
        uint8_t field[12] = {};
        // Form in the low four bits, first kind in bits 4–5, second in 6–7: form 2 with k11 (5)
        // gives 2 | 1 << 4 | 1 << 6 = 0x52.
        field[0] = uint8_t(c.form | (c.kinds & 3) << 4 | (c.kinds >> 2 & 3) << 6);
        field[1] = c.qualifier;
        QByteArray parts(12, '\0');
        // putDayPart writes at offset + 1..4, flags then a 24-bit little-endian day, so the parts
        // fill bytes 3–6 and 8–11 and the copy from index 2 fills the field's tail.
        PafFileBuilder::putDayPart(parts, 2, c.day1, c.flags1);
        PafFileBuilder::putDayPart(parts, 7, c.day2, c.flags2);
        std::copy(parts.begin() + 2, parts.end(), field + 2);
        TFlexDateRange got;
        // A year of 1234 makes cases expecting no date, such as "form 0", fail unless DecodeDate
        // resets the range it is given.
        got.StartDate.Year = 1234; // cleared first
        reader.DecodeDate(field, got);
        TFlexDateRange expected = c.expected;
        // Only expected is normalized, so DecodeDate must return its range already in that form.
        NormalizeFlexDateRange(expected);
        EXPECT_EQ(got, expected) << c.what;
    }
}

// A date kept as text is read whole or not at all: one that cannot be read (a word that only begins like
// a date word, a day with no month and no year) leaves its event undated, with its text as the note.
TEST(PafReader, DateTextsThatCannotBeReadBecomeTheNote)
{
    // Each pair is a date text and the date it must print as; an empty date means the event stays
    // undated with the text as its note. "Mar-86" reads a two-digit year as 1986.
    const std::pair<const char *, const char *> cases[] = {
        {"Deceased", ""}, {"Maybe 1900", ""}, {"10+", ""}, {"12 MAR 1901", "12 Mar 1901"}, {"Mar-86", "Mar 1986"}};
    for (const auto &[text, date] : cases) {
        SCOPED_TRACE(text);
        TGenDatabase db;
        ASSERT_TRUE(readBytes(db, familyFile(text).bytes()).ok);
        const TGenEvent *graduation = nullptr;
        // The event is found by its type name; familyFile's other type-1 event has no date and is
        // never added.
        for (int i = 0; i < db.Events.Count(); ++i)
            if (db.Events.Items(i)->EventType && db.Events.Items(i)->EventType->Name == u"Graduation")
                graduation = db.Events.Items(i);
        ASSERT_NE(graduation, nullptr);
        EXPECT_EQ(s(FlexDateRangeToText(graduation->Date, false, false)), date);
        // An unread text becomes the note; a read one leaves the note empty.
        EXPECT_EQ(s(graduation->GetNote()), *date ? "" : text);
    }
}

TEST(PafReader, ConvertsTemplates)
{
    // %1, %2, %7 and %9 become [Name], %6 becomes [Desc], and %3, %4, %5 and %8 are dropped along
    // with the spaces they leave at the ends; "%10" reads as %1 then a literal 0, and "%%" stays
    // as it is.
    const std::pair<const char *, const char *> cases[] = {
        {"%1 was born in %5", "[Name] was born in"},
        {"%2 and %7 met %9", "[Name] and [Name] met [Name]"},
        {"%1 worked as %6 %3%4 %8", "[Name] worked as [Desc]"},
        {"  no codes  ", "no codes"},
        {"%10%%", "[Name]0%%"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(s(TPAFReader::ConvertTemplate(QString::fromUtf8(in))), out) << in;
}

// Group 1 starts 64 MiB into the file: the builder writes it sparse.
TEST(PafReader, FindsRecordsInASecondGroup)
{
    PafFileBuilder b = familyFile();
    // A second group makes the reader use group 1's directory row and map.
    b.setCount(hGroups, 2);
    // Group 1's map lands at 64 MiB + 12288 and this individual page 24576 bytes further on.
    b.givePage(1, 3, tIndiv);
    QByteArray far = PafFileBuilder::record(tIndiv);
    PafFileBuilder::set32(far, 0, uint32_t(b.name("Far /Away/")));
    far[202] = 'F';
    // Individuals 1..74 lie in group 0 (two pages); 75 is the first of group 1.
    b.putRecord(1, 3, 0, tIndiv, far);
    b.setCount(hIndivs, 75);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two groups.paf"));
    ASSERT_TRUE(b.write(path));
    // The file must end past GroupSize (67108864 bytes), so group 1 really lies beyond the first
    // 64 MiB.
    ASSERT_GT(QFileInfo(path).size(), PafFileBuilder::GroupSize);

    TGenDatabase db;
    QStringList errors;
    db.OnError = [&](TGenDatabase *, const QString &m) { errors << m; };
    TPAFReader reader(&db);
    ASSERT_TRUE(reader.Read(path)) << s(errors.join(QLatin1Char('\n')));
    const TGenIndiv *last = db.Individuals.Items(db.Individuals.Count() - 1);
    EXPECT_EQ(last->ID, 75);
    EXPECT_EQ(s(person(last)), "Far/Away");
    // Record 39..74 of group 0 lie on a located page and read as zeros; they are added empty.
    EXPECT_EQ(db.Individuals.Count(), 3 + 36 + 1);
}

// A step over many records is not run to its end once the user stops the read: the reader stops within
// a piece of records of the question that said yes, where it used to ask only between its steps.
TEST(PafReader, StopsWithinAStepOnceTheUserStops)
{
    PafFileBuilder b = familyFile();
    // 150 more individual pages make 152 in all, 5624 record slots, enough for the header's 5000;
    // their zero records read as empty individuals.
    for (int page = 30; page < 30 + 150; ++page)
        b.givePage(0, page, tIndiv);
    b.setCount(hIndivs, 5000);
    TGenDatabase db;
    int stoppedAt = -1;
    // Latches the count the first time 2000 individuals exist and answers yes from then on.
    db.OnCancelQuery = [&](TGenDatabase *) {
        if (stoppedAt < 0 && db.Individuals.Count() >= 2000)
            stoppedAt = db.Individuals.Count();
        return stoppedAt >= 0;
    };
    const ReadResult r = readBytes(db, b.bytes());
    EXPECT_FALSE(r.ok);
    // A stop by the user fails the read but sends no error message.
    EXPECT_TRUE(r.errors.isEmpty()) << s(r.errors.join(QLatin1Char('\n')));
    ASSERT_GT(stoppedAt, 0) << "the reader asked while it loaded the individuals";
    EXPECT_EQ(db.Individuals.Count(), stoppedAt) << "no one was added after the answer";
    // Families, children and events are never reached.
    EXPECT_EQ(r.statuses, QStringList({"Loading Event Types", "Loading Individuals"}));

    // Read to its end when nobody stops it: the file does hold the individuals.
    TGenDatabase whole;
    // No OnCancelQuery is set here, so the read runs to its end.
    EXPECT_TRUE(readBytes(whole, b.bytes()).ok);
    // 5000 records less the 35 marked deleted in familyFile leave well over 4000.
    EXPECT_GT(whole.Individuals.Count(), 4000);
}

TEST(PafReader, LocatesRecordsOnlyWithinTheirTablesRun)
{
    PafFileBuilder b;
    // Pages 1 and 3 go to individuals with the family page 2 between them.
    b.givePage(0, 1, tIndiv);
    b.givePage(0, 2, tFamily);
    b.givePage(0, 3, tIndiv);
    // After givePage's count of 2, the directory now claims 5 pages.
    b.setDirectory(0, tIndiv, 5); // the directory claims more pages than the map gives
    auto db = memoryDatabase(b.bytes());
    const qint64 page = 8192, base = 12288;
    EXPECT_EQ(db->RecordOffset(tIndiv, 1), base + 1 * page);
    // Slot 36 is the last of 37: 36 × 221 = 7956, and the record ends at byte 8177 of the
    // 8192-byte page.
    EXPECT_EQ(db->RecordOffset(tIndiv, 37), base + 1 * page + 36 * 221);
    EXPECT_EQ(db->RecordOffset(tIndiv, 38), base + 3 * page);
    EXPECT_EQ(db->RecordOffset(tIndiv, 74), base + 3 * page + 36 * 221);
    // The directory's five pages would allow it, but the map gives no third page, so the record
    // cannot be located.
    EXPECT_EQ(db->RecordOffset(tIndiv, 75), -1);  // a third page the map does not give
    // Five pages hold 5 × 37 = 185 records; 186 lies past them.
    EXPECT_EQ(db->RecordOffset(tIndiv, 186), -1); // beyond the directory's five pages
    // Record numbers start at 1.
    EXPECT_EQ(db->RecordOffset(tIndiv, 0), -1);
    EXPECT_EQ(db->RecordOffset(tFamily, 1), base + 2 * page);
    EXPECT_EQ(db->RecordOffset(tChild, 1), -1);
    // Locatable records follow the map's two pages, 2 × 37, not the directory's five.
    EXPECT_EQ(db->LocatableRecords(tIndiv), 74);
    EXPECT_EQ(db->LocatableRecords(tChild), 0);
}

TEST(PafReader, ReadsNoFileOfAnotherKind)
{
    QTemporaryDir dir;
    // The text has the .paf name, so only its content can turn it away; 2000 copies of 32 bytes
    // make 64000 bytes, longer than the header and directory's 12288.
    const QString gedcom = dir.filePath(QStringLiteral("tree.paf"));
    {
        QFile f(gedcom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 2000; ++i)
            f.write("0 @I1@ INDI\n1 NAME John /Smith/\n");
    }
    const struct {
        QString path;
        const char *message;
    } cases[] = {
        {gedcom, "This does not appear to be a valid PAF 5 file."},
        {dir.filePath(QStringLiteral("missing.paf")), "could not be opened"},
    };
    for (const auto &c : cases) {
        TGenDatabase db;
        QStringList errors;
        db.OnError = [&](TGenDatabase *, const QString &m) { errors << m; };
        // Open goes through the reader class; each case must send exactly one error and add no
        // one.
        EXPECT_FALSE(db.Open(c.path, GenReaderClass<TPAFReader>()));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QLatin1String(c.message))) << s(errors[0]);
        EXPECT_EQ(db.Individuals.Count(), 0);
    }
}

// Damaged files: each gives a result or a message, bounded in time and in the items it adds.
// The fixed types take their IDs from the header's count of event types, and an event whose type
// number lies past that count names one of them; only a count too large for those IDs is not
// followed.
TEST(PafReader, FixedTypesFollowTheHeadersCount)
{
    struct Case {
        const char *what;
        uint32_t headerTypes;
        uint32_t eventType; // of Zoë's extra event
        int firstFixedID;
        const char *eventTypeName;
    };
    // After three types the fixed IDs run Birth 4, Christening 5, Death 6, Burial 7; with 60 types
    // Death is 63. 0xFFFFFFF0 is not followed: IDs start at 58, one past the 57 type slots of the
    // single type page, so type 58 is Birth.
    const Case cases[] = {
        {"a sound file", 3, 3 + 4, 4, "Burial"},
        {"more types than the pages hold", 60, 60 + 3, 61, "Death"},
        {"a count past the last ID", 0xFFFFFFF0u, 57 + 1, 58, "Birth"},
    };
    for (const Case &c : cases) {
        PafFileBuilder b = familyFile();
        b.setCount(hTypes, c.headerTypes);
        QByteArray event = PafFileBuilder::record(tEvent); // over the fifth event, which had no date
        PafFileBuilder::set32(event, 8, 38);
        PafFileBuilder::set32(event, 16, c.eventType);
        PafFileBuilder::setDayDate(event, 20, 2, 0, Day_1901_01_01);
        // bytes() lays patches in order, so this later patch wins over the record familyFile put
        // there.
        b.putRecord(0, 6, 4, tEvent, event);
        TGenDatabase db;
        const ReadResult r = readBytes(db, b.bytes());
        ASSERT_TRUE(r.ok) << c.what;
        const TGenEventType *birth = nullptr;
        for (int i = 0; i < db.EventTypes.Count(); ++i)
            if (db.EventTypes.Items(i)->Name == QLatin1String("Birth"))
                birth = db.EventTypes.Items(i);
        ASSERT_TRUE(birth) << c.what;
        EXPECT_EQ(birth->ID, c.firstFixedID) << c.what;
        const TGenIndiv *zoe = db.Individuals.Items(db.Individuals.Count() - 1);
        QStringList types;
        for (int i = 0; i < zoe->Events.Count(); ++i)
            if (zoe->Events.Items(i)->EventType)
                types << zoe->Events.Items(i)->EventType->Name;
        EXPECT_TRUE(types.contains(QLatin1String(c.eventTypeName))) << c.what << ": " << s(types.join(u','));
    }
}

TEST(PafReader, SurvivesDamagedFiles)
{
    struct Case {
        const char *what;
        std::function<QByteArray()> file;
        int maxIndividuals;
    };
    // damaged changes the builder before it lays out the bytes; patched changes the finished
    // bytes, for damage such as truncation that the builder cannot express.
    const auto damaged = [](auto change) {
        return [change] {
            PafFileBuilder b = familyFile();
            change(b);
            return b.bytes();
        };
    };
    const auto patched = [](auto change) {
        return [change] {
            QByteArray bytes = familyFile().bytes();
            change(bytes);
            return bytes;
        };
    };
    // The bounds are 3 (individuals 1, 2 and 38), 74 (the slots of the two individual pages, 2 ×
    // 37) or 0.
    const Case cases[] = {
        {"group count 1000", damaged([](PafFileBuilder &b) { b.setCount(hGroups, 1000); }), 3},
        {"group count 2^32-1", damaged([](PafFileBuilder &b) { b.setCount(hGroups, 0xFFFFFFFF); }), 3},
        {"directory beyond the map",
         damaged([](PafFileBuilder &b) {
             // 128 groups × 32 tables × 2 bytes fill the whole 8192-byte directory.
             for (int g = 0; g < 128; ++g)
                 for (int t = 1; t <= 32; ++t)
                     b.setDirectory(g, t, 32767);
         }),
         74},
        {"negative directory counts",
         damaged([](PafFileBuilder &b) {
             // Negative page counts for individuals and types; no individual may come out.
             b.setDirectory(0, tIndiv, -5);
             b.setDirectory(0, tType, -1);
         }),
         0},
        {"map bytes naming no table or one above 32",
         damaged([](PafFileBuilder &b) {
             // Pages from 8 on alternate between 0 and numbers of 33 and above, past the 32 tables
             // a directory row holds; pages 1..7 keep their tables.
             for (int p = 8; p < 8192; ++p)
                 b.map(0)[p] = char(p % 2 ? 0 : 33 + p % 200);
         }),
         3},
        {"header counts of 2^31",
         damaged([](PafFileBuilder &b) {
             // 0x80000000 is negative when read as a signed 32-bit count.
             for (int h : {int(hIndivs), int(hFamilies), int(hChildren), int(hTypes), int(hEvents)})
                 b.setCount(h, 0x80000000u);
         }),
         74},
        {"references beyond the file",
         patched([](QByteArray &bytes) {
             // Every 32-bit field of the record pages points far away or is negative.
             for (qsizetype i = 12288 + 8192; i < 12288 + 7 * 8192; i += 4)
                 qToLittleEndian<uint32_t>(i % 8 ? 0x7FFFFFF0u : 0x90000000u, bytes.data() + i);
         }),
         74},
        {"truncated in the records", patched([](QByteArray &bytes) { bytes.truncate(12288 + 4 * 8192 + 100); }), 74},
        {"truncated in the directory", patched([](QByteArray &bytes) { bytes.truncate(5000); }), 0},
        {"empty", [] { return QByteArray(); }, 0},
    };
    for (const Case &c : cases) {
        TGenDatabase db;
        const ReadResult r = readBytes(db, c.file());
        // Each damaged file must either read or report at least one error.
        EXPECT_TRUE(r.ok || !r.errors.isEmpty()) << c.what;
        EXPECT_LE(db.Individuals.Count(), c.maxIndividuals) << c.what;
        // 57 type slots on the one type page plus the nine fixed types, Birth to LDS Sealing to
        // Spouse.
        EXPECT_LE(db.EventTypes.Count(), 57 + 9) << c.what;
        EXPECT_LE(db.Events.Count(), 1000) << c.what;
    }
}

TEST(PafReader, IsOfferedByTheRegistry)
{
    TGenReaderInfo *found = nullptr;
    // Registers the built-in readers before the list is searched.
    RegisterBuiltInGenReaders();
    for (int i = 0; i < GenReaders().Count(); ++i)
        if (GenReaders().Items(i)->Name == QLatin1String("PAF 5"))
            found = GenReaders().Items(i);
    ASSERT_TRUE(found);
    // The filter has the form "description (pattern)|pattern".
    EXPECT_EQ(s(found->GetFilter()), "PAF Files (*.paf)|*.paf");
    EXPECT_EQ(s(found->DefaultExt), "paf");
    EXPECT_EQ(found->ReaderClass, GenReaderClass<TPAFReader>());
}

} // namespace
