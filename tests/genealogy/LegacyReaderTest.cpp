/*
 * Tests the Legacy family-file reader at two levels: over tables held in memory
 * (TLegacyMemorySource), and end to end over Jet files that JetWriter writes and the helper
 * program reads back through TJetRowSource. Each test builds its tables with table(), which types
 * every column through legacyType(). A read goes through readRows() or readJet(), which collect
 * the OnError and OnStatus messages. dumpModel() then flattens the resulting TGenDatabase into
 * text lines for comparison. Further tests cover the date, sentence, coordinate and version
 * decoders, the helper's row stream, cancelling, deadlines, cut texts and damaged files.
 */
#include "genealogy/LegacyReader.h"
#include "genealogy/GenReaderRegistry.h"
#include "store/FlexDatesText.h"

#include "common/FlexPrinters.h"
#include "genealogy/GenModelDump.h"
#include "common/GenFiles.h"
#include "common/JetWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <QMap>

namespace {

// Turns a QString into std::string, so gtest can print it in failure messages.
std::string s(const QString &text) { return text.toStdString(); }

// Splits a space-separated list of column names. Every name must be a single word, because the
// split is on each single space.
QStringList cols(const char *names) { return QString::fromUtf8(names).split(QLatin1Char(' ')); }

// One event as the dump shows it: its fields from GenModelDump, then '|' and the note. The dumps
// below read as type|date|place|description|note.
QString eventLine(const TGenEvent *e) { return GenModelDump::eventFields(e) + u'|' + e->GetNote(); }

QString dumpModel(const TGenDatabase &db)
{
    // Places come first, with their fields joined by spaces. Then come the event types whose ID is
    // below 100, then each person and family with its events, then the events whose owner could
    // not be found, all joined by newlines.
    QStringList out = GenModelDump::places(db, u' ');
    out << GenModelDump::eventTypes(db, [](const TGenEventType *t) { return t->ID < 100; });
    out << GenModelDump::peopleLines(db, eventLine);
    out << GenModelDump::ownerlessEvents(db, eventLine);
    return out.join(QLatin1Char('\n'));
}

const char *IndivColumns = "IDIR GivenName Surname Gender BirthD BirthNote IDLRBirth ChrisD ChrisNote IDLRChris "
                           "DeathD DeathNote IDLRDeath BuriedD BuriedNote IDLRBuried BaptismD IDTRBaptism EndowD "
                           "IDTREndow";

// Jet column types for the Legacy columns: IDs are numbers, notes are memos, the rest texts.
JetWriter::TType legacyType(const QString &column)
{
    // IDType is tested before the general ID prefix, so it becomes an integer rather than a long.
    // Swapping these two checks would change its column type.
    if (column == QLatin1String("IDType"))
        return JetWriter::jtInteger;
    if (column.startsWith(QLatin1String("ID")))
        return JetWriter::jtLong;
    if (column == QLatin1String("Latitude") || column == QLatin1String("Longitude"))
        return JetWriter::jtDouble;
    if (column == QLatin1String("Gender"))
        return JetWriter::jtByte;
    // "Notes" needs its own check, because endsWith("Note") does not match it.
    if (column.endsWith(QLatin1String("Note")) || column == QLatin1String("Notes") || column == QLatin1String("Desc") ||
        column == QLatin1String("Sentence"))
        return JetWriter::jtMemo;
    return JetWriter::jtText;
}

JetWriter::TTable table(const char *name, const char *columns, const QList<QStringList> &rows = {})
{
    // The rows are passed through as given. Only the column types are derived, one per name in
    // columns.
    JetWriter::TTable t{QString::fromUtf8(name), {}, rows};
    for (const QString &c : cols(columns))
        t.Columns << JetWriter::TColumn{c, legacyType(c)};
    return t;
}

// The same tables as rows in memory, for the reading logic alone.
TLegacyMemorySource memoryOf(const QList<JetWriter::TTable> &tables)
{
    // Only the column names and the rows carry over into the memory source. The Jet column types
    // play no part in a read from memory.
    TLegacyMemorySource src;
    for (const JetWriter::TTable &t : tables) {
        QStringList names;
        for (const JetWriter::TColumn &c : t.Columns)
            names << c.Name;
        src.AddTable(t.Name, names, t.Rows);
    }
    return src;
}

// A version-6 family file: the columns of version 4 and later.
QList<JetWriter::TTable> version6Tables(const QString &version = QStringLiteral("6.0.0.123"))
{
    QList<JetWriter::TTable> tables;
    tables << table("tblHR", "Item Setting", {{"Owner", "x"}, {"Version", version}});
    QList<QStringList> places;
    // The places are written from ID 40 down to 1, yet the dump shows P1 first. So the reader
    // orders places by ID, not by row order.
    for (int id = 40; id >= 1; --id) // out of order: read by ID
        places << QStringList{QString::number(id), QStringLiteral("Place %1").arg(id), "0", "0"};
    // Row 0 holds ID 40, so this replaces place 40. Its coordinates are packed degrees, minutes
    // and seconds: 512830 is 51°28'30" = 51.475, which the dump shows as 514750000, and -1234530
    // shows as -1237583333.
    places[0] = {"40", "Greenwich, England", "512830", "-1234530"};
    tables << table("tblLR", "IDLR Location Latitude Longitude Extra", places);
    // Temple 1 ends up as P41 and temple 3 as P43: each temple ID is added to the largest place
    // ID, 40. The code LOGAN is shown as "Logan Utah Temple", while "Somewhere Else" is kept as it
    // is.
    tables << table("tblTR", "IDTR Temple", {{"3", "LOGAN"}, {"1", "Somewhere Else"}});
    // The built-in event types are numbered after the largest ID given here, 7, so Birth becomes
    // T8. The empty sentence of Census becomes "[Name]: [Event]".
    tables << table("tblET", "IDET EventType Sentence",
                    {{"1", "Graduation", "[HeShe] graduated [inPlace]."}, {"7", "Census", ""}});
    QList<QStringList> people;
    QStringList p1 = {"1", "John Henry", "Smith", "0"};
    // The date layout, as the test cases bear out: a leading mark ('1' means about), a sign digit,
    // a two-digit day, a two-digit month and a four-digit year, here 10, 03 and 1950.
    p1 << "10100319500000 0000" << "Born at home" << "40"; // birth: about 10 Mar 1950
    p1 << "" << "" << "";                                   // christening: nothing
    p1 << "" << "" << "3";                                  // death: undated, at place 3
    p1 << "" << "A note only" << "";                        // burial: undated, a note
    // The LDS baptism goes through the temple column, so temple 3 is shown as place 43, "Logan
    // Utah Temple".
    p1 << "00000019600000 0000" << "3";                     // LDS baptism at temple 3: place 43
    p1 << "" << "";                                         // endowment: nothing
    people << p1;
    QStringList p2 = {"2", "Zoë", "Åberg", "1"};
    // Pads the row to the 20 columns of IndivColumns: indices 4 to 19 are left empty. Zoë
    // therefore has no events at all.
    for (int i = 4; i < 20; ++i)
        p2 << "";
    people << p2;
    QStringList p3 = p2;
    p3[0] = "3";
    p3[1] = "Kim";
    p3[2] = "";
    // A gender code of 5 is shown as "Unknown". The date "<010031950" uses the '<' mark, which the
    // dump shows as "Est.".
    p3[3] = "5";
    p3[4] = "<010031950";
    people << p3;
    tables << table("tblIR", IndivColumns, people);
    // Family 2 has husband 99, who does not exist, and no wife. The dump shows it as "F2 - + - :
    // ", so unresolved partners become dashes and the family is kept.
    tables << table("tblMR", "IDMR IDIRHusb IDIRWife MarD IDLRMar Notes SealD IDTRSeal",
                    {{"1", "1", "2", "M00106195501061956", "3", "In the garden", "", ""},
                     {"2", "99", "", "", "", "", "", ""}});
    // Child 99 is not in the file, so F1 lists only Kim. The sealing date has a zero day and month
    // 01, which gives "Jan 1960" at temple 3.
    tables << table("tblCR", "IDCR IDIR IDMR ParSealD IDTRParSeal",
                    {{"1", "3", "1", "000001196000000000", "3"}, {"2", "99", "1", "", ""}});
    // Desc is the note and Description the description. An IDType of 1 attaches the event to the
    // family with that ID, so the Census lands under F1. Owner 404 does not exist, so that event
    // is listed under "no owner". Type 99 does not exist, so that event is missing from the dump.
    tables << table("tblER", "IDER IDIR IDType IDET EventD IDLREvent Desc Description",
                    {{"1", "1", "0", "1", ":12 Mar 1970", "3", "A note", "Oxford"},
                     {"2", "1", "1", "7", "500000196000001965", "", "", ""},
                     {"3", "404", "0", "7", "", "", "", "Someone unknown"},
                     {"4", "1", "0", "99", "", "", "", ""}});
    return tables;
}

TLegacyMemorySource version6Rows(const QString &version = QStringLiteral("6.0.0.123"))
{
    // Builds the version-6 tables and loads them straight into a memory source.
    return memoryOf(version6Tables(version));
}

// A version-3 file: no Latitude, Longitude, Sentence or Description columns at all.
QList<JetWriter::TTable> version3Tables(const char *version)
{
    QList<JetWriter::TTable> tables;
    // "none" stands for a tblHR that has no VERSION item at all. The test expects this to read the
    // same as an empty or a 3.1 version.
    if (QString::fromUtf8(version) != QLatin1String("none"))
        tables << table("tblHR", "Item Setting", {{"VERSION", version}});
    else
        tables << table("tblHR", "Item Setting", {{"Other", "6"}});
    tables << table("tblLR", "IDLR Location", {{"2", "Two"}, {"1", "One"}});
    tables << table("tblTR", "IDTR Temple", {{"1", "SLAKE"}});
    tables << table("tblET", "IDET EventType", {{"5", "Census"}});
    tables << table("tblIR", IndivColumns);
    tables << table("tblMR", "IDMR IDIRHusb IDIRWife MarD IDLRMar Notes SealD IDTRSeal");
    tables << table("tblCR", "IDCR IDIR IDMR ParSealD IDTRParSeal");
    // The event's owner is individual 0, who is not in the file, so the dump shows the Census as
    // an event with no owner.
    tables << table("tblER", "IDER IDIR IDType IDET EventD IDLREvent Desc",
                    {{"1", "0", "1", "5", "00010119000000 0000", "2", "note"}});
    return tables;
}

struct ReadResult {
    bool ok = false;
    QStringList errors;
    QStringList statuses;
};

ReadResult readRows(TGenDatabase &db, TLegacyRowSource &src)
{
    ReadResult r;
    // Both lambdas capture r by reference. They stay installed on db after this returns, so the
    // database must not report anything once r is gone.
    db.OnError = [&](TGenDatabase *, const QString &m) { r.errors << m; };
    db.OnStatus = [&](TGenDatabase *, const QString &m) { r.statuses << m; };
    TLegacyReader reader(&db);
    // ReadRows returns false on the first failure. The messages collected up to that point are
    // kept in r.
    r.ok = reader.ReadRows(src);
    return r;
}

TEST(LegacyReader, ReadsAVersion6File)
{
    TGenDatabase db;
    TLegacyMemorySource src = version6Rows();
    const ReadResult r = readRows(db, src);
    ASSERT_TRUE(r.ok) << s(r.errors.join(QLatin1Char('\n')));
    // The status messages follow the order in which the tables are read. The header comes first,
    // and the events come last.
    EXPECT_EQ(r.statuses, QStringList({"Opening Database", "Loading Legacy Version", "Loading Place Names",
                                       "Loading Temple Names", "Loading Event Types", "Loading Individuals",
                                       "Loading Families", "Loading Children", "Loading Events"}));
    const QString dump = dumpModel(db);
    const QStringList lines = dump.split(QLatin1Char('\n'));
    // Places in ID order; temples follow the largest place ID and go through the temple table.
    EXPECT_EQ(s(lines[0]), "P1 Place 1 0 0");
    EXPECT_EQ(s(lines[39]), "P40 Greenwich, England 514750000 -1237583333");
    EXPECT_EQ(s(lines[40]), "P41 Somewhere Else 0 0");
    EXPECT_EQ(s(lines[41]), "P43 Logan Utah Temple 0 0");
    // Everything after the 42 places (40 places plus 2 temples) is event types, then people, then
    // families.
    EXPECT_EQ(s(lines.mid(42).join(QLatin1Char('\n'))),
              "T1 Graduation: [Name] graduated\n"
              "T7 Census: [Name]: [Event]\n"
              "T8 Birth: [Name] [WasWere] born\n"
              "T9 Christening: [Name] [WasWere] christened\n"
              "T10 Death: [Name] died\n"
              "T11 Burial: [Name] [WasWere] buried\n"
              "T12 Marriage: [Name] [WasWere] married\n"
              "T13 LDS Baptism: [Name] [WasWere] baptized in The Church of Jesus Christ of Latter-day Saints\n"
              "T14 LDS Endowment: [Name] [WasWere] endowed in The Church of Jesus Christ of Latter-day Saints\n"
              "T15 LDS Sealing to Parents: [Name] [WasWere] sealed to [HisHer] parents in The Church of Jesus "
              "Christ of Latter-day Saints\n"
              "T16 LDS Sealing to Spouse: [Name] [WasWere] sealed to each other in The Church of Jesus Christ "
              "of Latter-day Saints\n"
              "I1 John Henry/Smith Male\n"
              "  Birth|Abt. 10 Mar 1950|Greenwich, England||Born at home\n"
              // Undated events that carry a place or a note are kept.
              "  Death||Place 3||\n"
              "  Burial||||A note only\n"
              "  LDS Baptism|1960|Logan Utah Temple||\n"
              // An ordinary event's place column is not shifted.
              "  Graduation|12 Mar 1970|Place 3|Oxford|A note\n"
              "I2 Zoë/Åberg Female\n"
              "I3 Kim/ Unknown\n"
              "  Birth|Est. 10 Mar 1950|||\n"
              "  LDS Sealing to Parents|Jan 1960|Logan Utah Temple||\n"
              "F1 John Henry/Smith + Zoë/Åberg : Kim/\n"
              "  Marriage|1 Jun 1955 - 1 Jun 1956|Place 3||In the garden\n"
              "  Census|Bet. 1960 and 1965|||\n"
              "F2 - + - : \n"
              "no owner:  Census|||Someone unknown|");
}

TEST(LegacyReader, OlderFilesUseTheOlderColumns)
{
    // An empty version, "3.1" and a missing VERSION item must all select the older column set,
    // which has no Latitude, Longitude, Sentence or Description column.
    for (const char *version : {"", "3.1", "none"}) {
        TLegacyMemorySource src = memoryOf(version3Tables(version));
        TGenDatabase db;
        const ReadResult r = readRows(db, src);
        ASSERT_TRUE(r.ok) << version << s(r.errors.join(QLatin1Char('\n')));
        // With no coordinate columns, every place shows 0 0. Temple 1 follows the largest place
        // ID, 2, and becomes P3; its code SLAKE is shown as "Salt Lake Temple".
        EXPECT_EQ(s(dumpModel(db)), "P1 One 0 0\nP2 Two 0 0\nP3 Salt Lake Temple 0 0\n"
                                    "T5 Census: [Name]: [Event]\n"
                                    "T6 Birth: [Name] [WasWere] born\n"
                                    "T7 Christening: [Name] [WasWere] christened\n"
                                    "T8 Death: [Name] died\n"
                                    "T9 Burial: [Name] [WasWere] buried\n"
                                    "T10 Marriage: [Name] [WasWere] married\n"
                                    "T11 LDS Baptism: [Name] [WasWere] baptized in The Church of Jesus Christ "
                                    "of Latter-day Saints\n"
                                    "T12 LDS Endowment: [Name] [WasWere] endowed in The Church of Jesus Christ "
                                    "of Latter-day Saints\n"
                                    "T13 LDS Sealing to Parents: [Name] [WasWere] sealed to [HisHer] parents in "
                                    "The Church of Jesus Christ of Latter-day Saints\n"
                                    "T14 LDS Sealing to Spouse: [Name] [WasWere] sealed to each other in The "
                                    "Church of Jesus Christ of Latter-day Saints\n"
                                    "no owner:  Census|1 Jan 1900|Two||note")
            << version;
    }
}

TEST(LegacyReader, FailuresKeepWhatWasRead)
{
    const struct {
        const char *what;
        // A plain function pointer: the lambdas below capture nothing, so they convert to it.
        TLegacyMemorySource (*source)();
        const char *message;
        int individuals;
    } cases[] = {
        {"missing table",
         [] {
             TLegacyMemorySource src = version6Rows();
             // tblCR is read after tblIR, so the three individuals are already in the database
             // when the read fails.
             src.RemoveTable("tblCR");
             return src;
         },
         "The table \"tblCR\" is missing.", 3},
        {"missing column",
         [] {
             TLegacyMemorySource src = version6Rows();
             // Adding tblMR again with only IDMR makes IDIRHusb missing. The read fails at the
             // first column it needs.
             src.AddTable("tblMR", cols("IDMR"));
             return src;
         },
         "The column \"IDIRHusb\" of the table \"tblMR\" is missing.", 3},
        {"not a number",
         [] {
             TLegacyMemorySource src = version6Rows();
             // A row of 20 empty values whose IDIR is not a number. The read fails on this first
             // individual, so none are kept.
             QStringList row(20);
             row[0] = "x1";
             src.AddTable("tblIR", cols(IndivColumns), {row});
             return src;
         },
         "The value \"x1\" of the column \"IDIR\" in the table \"tblIR\" is not a number.", 0},
    };
    for (const auto &c : cases) {
        TLegacyMemorySource src = c.source();
        TGenDatabase db;
        const ReadResult r = readRows(db, src);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.errors, QStringList(QString::fromUtf8(c.message))) << c.what;
        EXPECT_EQ(db.Individuals.Count(), c.individuals) << c.what;
        // 42 is the 40 places plus the two temples. Both are read before the step that fails, in
        // each of these cases.
        EXPECT_EQ(db.Places.Count(), 42) << c.what; // what came before the failure stays
    }
    // With no tables at all, the read fails at tblHR, which is the first table the reader opens.
    TLegacyMemorySource empty;
    TGenDatabase db;
    const ReadResult r = readRows(db, empty);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, QStringList("The table \"tblHR\" is missing."));
}

TEST(LegacyReader, DecodesDates)
{
    const struct {
        const char *text;
        TFlexDateRange expected;
    } cases[] = {
        {"", {}},
        {"10100319500000 0000", MakeFlexDateRange(MakeFlexDate(1950, 3, 10, fmAbout))},
        {"10100319500000", MakeFlexDateRange(MakeFlexDate(1950, 3, 10, fmAbout))}, // short: no second date
        {"1010031950", MakeFlexDateRange(MakeFlexDate(1950, 3, 10, fmAbout))},
        {"101003195", MakeFlexDateRange(MakeFlexDate(0, 3, 10, fmAbout))}, // a year cut short is no number
        {"11100319500000 0000", MakeFlexDateRange(MakeFlexDate(-1950, 3, 10, fmAbout))},
        {"2000001950", MakeFlexDateRange(MakeFlexDate(1950, 0, 0, fmAbout))},
        {"3000001950", MakeFlexDateRange(MakeFlexDate(1950, 0, 0, fmBefore))},
        {"4000001950", MakeFlexDateRange(MakeFlexDate(1950, 0, 0, fmAfter))},
        {"<000001950", MakeFlexDateRange(MakeFlexDate(1950, 0, 0, fmEstimated))},
        {"X0xx031950", MakeFlexDateRange(MakeFlexDate(1950, 3))},
        {"500000195000001960", MakeFlexDateRange(MakeFlexDate(1950), MakeFlexDate(1960), rtBetween)},
        {"M00000196000001950", MakeFlexDateRange(MakeFlexDate(1950), MakeFlexDate(1960), rtTo)},
        {":12 Mar 1950", MakeFlexDateRange(MakeFlexDate(1950, 3, 12))},
        {":00000000000000000\\Abt 1900", MakeFlexDateRange(MakeFlexDate(1900, 0, 0, fmAbout))},
        {":", {}},
        {"9", {}},
    };
    for (const auto &c : cases) {
        TFlexDateRange got;
        // A stray value is set beforehand, so each case also shows that DecodeDate clears its
        // output. The empty string must give the empty range, not year 77.
        got.StartDate.Year = 77;
        TLegacyReader::DecodeDate(QString::fromUtf8(c.text), got);
        TFlexDateRange expected = c.expected;
        // Normalizes the expected range the same way DecodeDate's result is taken to be. Without
        // this, the reversed 'M' case would not compare equal.
        NormalizeFlexDateRange(expected);
        EXPECT_EQ(got, expected) << c.text;
    }
}

// A date kept as text is read whole or not at all: a word that only begins like a date word (Deceased,
// Married) is no date, and the event keeps the text ahead of its note instead.
TEST(LegacyReader, TextDatesThatCannotBeReadLeadTheNote)
{
    const struct {
        const char *text;
        const char *date; // short form
        const char *unread;
    } dates[] = {
        {":Deceased", "", "Deceased"},
        {":DECEASED", "", "DECEASED"},
        {":Married 1950", "", "Married 1950"},
        {":Maybe 1900", "", "Maybe 1900"},
        {":00000000000000000\\Mayor 1970", "", "Mayor 1970"},
        {":Dec 1950", "Dec 1950", ""},
        {":Mar-86", "Mar 1986", ""},
        {":1914-18", "1914 - 1918", ""},
        {":1030 or 36", "1030 or 1036", ""},
        {"10100319500000 0000", "Abt. 10 Mar 1950", ""},
    };
    for (const auto &d : dates) {
        TFlexDateRange range;
        // Starts with "left", so each case shows that the unread text is overwritten. An empty
        // expectation means it was cleared.
        QString unread = QStringLiteral("left");
        TLegacyReader::DecodeDate(QString::fromUtf8(d.text), range, &unread);
        EXPECT_EQ(s(FlexDateRangeToText(range, false, false)), d.date) << d.text;
        EXPECT_EQ(s(unread), d.unread) << d.text;
    }

    QList<JetWriter::TTable> tables = version6Tables();
    for (JetWriter::TTable &t : tables) {
        if (t.Name == u"tblIR") {
            // Column 4 is BirthD and column 13 is BuriedD in IndivColumns. In tblER, column 4 is
            // EventD.
            t.Rows[0][4] = QStringLiteral(":Deceased"); // a birth with a note
            t.Rows[0][13] = QStringLiteral(":Married 1950"); // a burial with a note
        } else if (t.Name == u"tblER") {
            t.Rows[0][4] = QStringLiteral(":Deceased"); // an event with a note
            t.Rows[1][4] = QStringLiteral(":DECEASED"); // without one
        }
    }
    TGenDatabase db;
    TLegacyMemorySource src = memoryOf(tables);
    ASSERT_TRUE(readRows(db, src).ok);
    // A date that cannot be read is joined to the existing note with CRLF. The CRLF is replaced by
    // ¶ here so that the expected lines stay on one line.
    const QString dump = dumpModel(db).replace(QStringLiteral("\r\n"), QStringLiteral("¶"));
    EXPECT_TRUE(dump.contains(QStringLiteral("  Birth||Greenwich, England||Deceased¶Born at home\n"))) << s(dump);
    EXPECT_TRUE(dump.contains(QStringLiteral("  Burial||||Married 1950¶A note only\n"))) << s(dump);
    EXPECT_TRUE(dump.contains(QStringLiteral("  Graduation||Place 3|Oxford|Deceased¶A note\n"))) << s(dump);
    // With no note, the unread text becomes the whole note.
    EXPECT_TRUE(dump.contains(QStringLiteral("  Census||||DECEASED\n"))) << s(dump);
}

TEST(LegacyReader, ConvertsSentences)
{
    // Each pair is a Legacy sentence and the template it becomes. Pronouns and full names map to
    // [Name], and place, date and source fields are dropped. A sentence with no name field gets
    // "[Name]: " put in front. Plain words such as "Heather" and "land" stay, even though they
    // contain "He" or "and".
    const std::pair<const char *, const char *> cases[] = {
        {"[HeShe] was born [onDate] [inPlace].", "[Name] was born"},
        {"He [EventName] [Desc]", "[Name] [Event] [Desc]"},
        {"She [EventName] [Desc]", "[Name] [Event] [Desc]"},
        {"[EventName]: [Desc]", "[Name]: [Event]"},
        {"[HisHer] [EventName]", "[Name]: [HisHer] [Event]"},
        {"[b][FirstName][/B] moved [~toPlace] [-fromPlace] to [TODESC] and", "[Name] moved  to [ToDesc]"},
        {"[HusbFullName] and [WifeFullName] married [atPlace], in", "[Name] and [Name] married"},
        {"[CoupleNames] lived [atDesc] [Date] on:", "[Name] lived [AtDesc]"},
        {"[Desc/Notes] [Sources] [CR]", "[Desc]"},
        {"[Date] [Place].", "[Name]: [Event]"},
        {"Heather [EventName]", "Heather [Event]"},
        {"land", "land"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(s(TLegacyReader::ConvertSentence(QString::fromUtf8(in))), out) << in;
}

TEST(LegacyReader, NumbersFromTheFile)
{
    // The packed value is degrees, minutes and seconds as decimal digits (DDDMMSS), and the sign
    // applies to the whole. 59 alone is 59 seconds. A huge input comes back as 1e8.
    const std::pair<double, double> degrees[] = {
        {512830, 51 + 28 / 60.0 + 30 / 3600.0},
        {-1234530, -(123 + 45 / 60.0 + 30 / 3600.0)},
        {0, 0},
        {59, 59 / 3600.0},
        {1e300, 1e8},
    };
    for (const auto &[packed, expected] : degrees)
        EXPECT_NEAR(TLegacyReader::DMSToDegrees(packed), expected, 1e-9 + std::abs(expected) * 1e-12) << packed;
    EXPECT_NEAR(TLegacyReader::DMSToDegrees(512830), 51.475, 1e-9);
    EXPECT_NEAR(TLegacyReader::DMSToDegrees(-1234530), -123.758333, 1e-6);

    // The leading digits of the version are read: "12x" gives 12 and "v6" gives 0. Any value above
    // 255, including one past 64 bits, gives 255.
    const std::pair<const char *, int> versions[] = {
        {"6.0.0.123", 6}, {"3", 3}, {"300", 255}, {"99999999999999999999", 255}, {"", 0}, {"v6", 0}, {"12x", 12},
    };
    for (const auto &[text, version] : versions)
        EXPECT_EQ(TLegacyReader::VersionNumber(QString::fromUtf8(text)), version) << text;
}

} // namespace

namespace {

QByteArray row(std::initializer_list<QByteArray> values)
{
    // A row in the helper's stream is 'R', then each value as a four-byte little-endian length
    // followed by its bytes. 'E' ends the stream and 'X' marks a failure.
    QByteArray out = "R";
    for (const QByteArray &v : values) {
        char length[4];
        qToLittleEndian<quint32>(quint32(v.size()), length);
        out += QByteArray(length, 4) + v;
    }
    return out;
}

TEST(LegacyReader, ParsesTheJetHelpersOutput)
{
    const struct {
        const char *what;
        QByteArray stream;
        int columns;
        bool ok;
        int rows;
        char failCode;
    } cases[] = {
        {"rows and end", row({"1", "Zoë"}) + row({"2", ""}) + "E", 2, true, 2, 0},
        {"no rows", "E", 3, true, 0, 0},
        {"missing column", QByteArray("X\x03\x04\x00\x00\x00IDIR", 10), 1, true, 0, 3},
        {"not a Jet file", QByteArray("X\x01\x00\x00\x00\x00", 6), 1, true, 0, 1},
        {"cut short before the end", row({"1", "x"}), 2, false, 1, 0},
        {"cut short in a value", row({"1", "xyz"}).chopped(1) + "E", 2, false, 1, 0},
        {"empty (a crash before any output)", "", 2, false, 0, 0},
        {"a length beyond the cap", QByteArray("R\xff\xff\xff\x7f", 5) + "abc", 1, false, 0, 0},
        {"a failure name beyond the cap", QByteArray("X\x02\xff\xff\x00\x00", 6) + "tbl", 1, false, 0, 0},
        {"bytes after the end", row({"1"}) + "EE", 1, false, 1, 0},
        {"an unknown mark", row({"1"}) + "Q", 1, false, 1, 0},
    };
    for (const auto &c : cases) {
        TJetRows rows;
        QString error;
        // The result and the error text must agree: an error message is set exactly when Parse
        // returns false.
        EXPECT_EQ(rows.Parse(c.stream, c.columns, error), c.ok) << c.what;
        EXPECT_EQ(error.isEmpty(), c.ok) << c.what;
        EXPECT_EQ(rows.FailCode, c.failCode) << c.what;
        if (c.ok && !c.failCode) {
            EXPECT_EQ(rows.Rows.size(), c.rows) << c.what;
        }
    }
    TJetRows rows;
    QString error;
    ASSERT_TRUE(rows.Parse(row({"1", "Zoë"}) + "E", 2, error));
    EXPECT_EQ(rows.Rows[0], QStringList({"1", "Zoë"}));
    EXPECT_EQ(rows.CutValues, 0);
    // A value the helper could not give whole comes with the top bit of its length set: it is read, and
    // counted.
    QByteArray cut = row({"1", "long"});
    // Offset 9 is 'R' (1), the first length (4) and "1" (1), plus 3. That is the top byte of the
    // second value's little-endian length, so setting it to 0x80 sets the top bit of that length.
    cut[1 + 4 + 1 + 3] = char(0x80);
    ASSERT_TRUE(rows.Parse(cut + row({"2", "x"}) + "E", 2, error)) << s(error);
    EXPECT_EQ(rows.Rows, (QList<QStringList>{{"1", "long"}, {"2", "x"}}));
    EXPECT_EQ(rows.CutValues, 1);
    // A missing-column failure keeps the column name from the record, "IDIR", in FailName.
    ASSERT_TRUE(rows.Parse(QByteArray("X\x03\x04\x00\x00\x00IDIR", 10), 1, error));
    EXPECT_EQ(rows.FailName, QStringLiteral("IDIR"));
}

// Files that are not Jet databases reach the helper program and come back as a message.
TEST(LegacyReader, FilesOfAnotherKindGiveAMessage)
{
    ASSERT_TRUE(QFileInfo(TJetRowSource::HelperPath()).isExecutable()) << s(TJetRowSource::HelperPath());
    QTemporaryDir dir;
    // The name contains a semicolon and "Provider=", and must still be passed on as a path. The
    // expected message shows that the file reaches the helper and is judged not to be a Legacy
    // file.
    const QString gedcom = dir.filePath(QStringLiteral("tree; Provider=x.fdb"));
    {
        QFile f(gedcom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 500 lines of GEDCOM-like text, so the file is not empty but is no Jet database.
        for (int i = 0; i < 500; ++i)
            f.write("0 @I1@ INDI\n1 NAME John /Smith/\n");
    }
    const std::pair<QString, const char *> cases[] = {
        {gedcom, "This does not appear to be a valid Legacy file."},
        {dir.filePath(QStringLiteral("missing.fdb")), "could not be opened"},
    };
    for (const auto &[path, message] : cases) {
        TGenDatabase db;
        QStringList errors;
        db.OnError = [&](TGenDatabase *, const QString &m) { errors << m; };
        // Each case must end with exactly one error message and a false result.
        EXPECT_FALSE(db.Open(path, GenReaderClass<TLegacyReader>()));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QLatin1String(message))) << s(errors[0]);
    }
}

TEST(LegacyReader, IsOfferedByTheRegistry)
{
    TGenReaderInfo *found = nullptr;
    // Registers the built-in readers and then scans them. If several carry the name "Legacy", the
    // last one found is checked.
    RegisterBuiltInGenReaders();
    for (int i = 0; i < GenReaders().Count(); ++i)
        if (GenReaders().Items(i)->Name == QLatin1String("Legacy"))
            found = GenReaders().Items(i);
    ASSERT_TRUE(found);
    EXPECT_EQ(s(found->GetFilter()), "Legacy Family Files (*.fdb)|*.fdb");
    EXPECT_EQ(found->ReaderClass, GenReaderClass<TLegacyReader>());
}

} // namespace

// End to end: Jet files written by the test, read through the helper program.
namespace {

struct JetRead {
    ReadResult result;
    QString dump;
    int individuals = 0;
};

JetRead readJet(const QString &path)
{
    JetRead out;
    TGenDatabase db;
    // Only errors are collected here; status messages are ignored. Read(path) goes through the
    // helper program, unlike readRows().
    db.OnError = [&](TGenDatabase *, const QString &m) { out.result.errors << m; };
    TLegacyReader reader(&db);
    out.result.ok = reader.Read(path);
    out.dump = dumpModel(db);
    out.individuals = db.Individuals.Count();
    return out;
}

JetRead readMemory(const QList<JetWriter::TTable> &tables)
{
    JetRead out;
    TGenDatabase db;
    TLegacyMemorySource src = memoryOf(tables);
    // The memory read reuses readRows(), so both paths collect errors the same way and can be
    // compared.
    out.result = readRows(db, src);
    out.dump = dumpModel(db);
    out.individuals = db.Individuals.Count();
    return out;
}

// Both sources over the same tables give the same model, the same result and the same messages.
void expectSameAsInMemory(const QList<JetWriter::TTable> &tables, const char *what,
                          const JetWriter::TOptions &options = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("family.fdb"));
    // options shapes how JetWriter stores texts and memos. The helper must give back the same
    // values whatever the layout.
    ASSERT_TRUE(JetWriter::WriteFile(path, tables, options)) << what;
    const JetRead jet = readJet(path);
    const JetRead memory = readMemory(tables);
    EXPECT_EQ(jet.result.ok, memory.result.ok) << what;
    EXPECT_EQ(jet.result.errors, memory.result.errors) << what;
    // Compares the whole dump, not just a sample, so any difference in ordering or decoding
    // between the two sources shows up.
    EXPECT_EQ(s(jet.dump), s(memory.dump)) << what;
}

TEST(LegacyJetFile, ReadsEveryTableThroughTheHelper)
{
    ASSERT_TRUE(QFileInfo(TJetRowSource::HelperPath()).isExecutable()) << s(TJetRowSource::HelperPath());
    QList<JetWriter::TTable> tables = version6Tables();
    // A note far beyond libmdb's default 16 KB bind size, with non-ASCII text across LVAL pages.
    QString longNote;
    for (int i = 0; longNote.size() < 40000; ++i)
        longNote += QStringLiteral("Zeile %1: Grüße aus Ærøskøbing, Ωμέγα. ").arg(i);
    // tables[4] is tblIR; row 1, column 5 is the BirthNote of Zoë. She has no birth date, so her
    // birth shows with only this note.
    tables[4].Rows[1][5] = longNote; // Zoë Åberg's birth note
    expectSameAsInMemory(tables, "version 6");
    JetWriter::TOptions plain;
    plain.CompressText = false;
    plain.InlineMemoBytes = 0;
    // The same tables with compression off and InlineMemoBytes at 0, so every memo is stored on
    // LVAL pages.
    expectSameAsInMemory(tables, "version 6, uncompressed texts, every memo on LVAL pages", plain);
    // The older tables must also read the same through the helper as from memory.
    for (const char *version : {"", "3.1", "none"})
        expectSameAsInMemory(version3Tables(version), version);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("family.fdb"));
    ASSERT_TRUE(JetWriter::WriteFile(path, tables));
    const JetRead jet = readJet(path);
    ASSERT_TRUE(jet.result.ok) << s(jet.result.errors.join(QLatin1Char('\n')));
    EXPECT_TRUE(jet.dump.contains(QStringLiteral("I2 Zoë/Åberg Female\n  Birth||||") + longNote + QLatin1Char('\n')));
    EXPECT_TRUE(jet.dump.contains(QStringLiteral("P40 Greenwich, England 514750000 -1237583333")));
    EXPECT_TRUE(jet.dump.contains(QStringLiteral("T1 Graduation: [Name] graduated")));
    EXPECT_TRUE(jet.dump.contains(QStringLiteral("  Census|Bet. 1960 and 1965|||")));
}

// Memos past the helper's first buffer of 4 MB arrive whole, however long their UTF-8: a note of five
// million characters, and one of 1.5 million Chinese characters (4.5 MB of UTF-8 from 3 MB stored).
TEST(LegacyJetFile, MemosLongerThanFourMegabytesArriveWhole)
{
    ASSERT_TRUE(QFileInfo(TJetRowSource::HelperPath()).isExecutable()) << s(TJetRowSource::HelperPath());
    QList<JetWriter::TTable> tables = version6Tables();
    QString diary;
    for (int i = 0; diary.size() < 5000000; ++i)
        diary += QStringLiteral("Day %1 of a long diary. ").arg(i);
    // 1.5 million copies of U+8A9E take 3 bytes each in UTF-8 (4.5 MB) and 2 bytes each stored (3
    // MB).
    const QString chinese = QString(QChar(0x8A9E)).repeated(1500000);
    tables[4].Rows[1][5] = diary;   // Zoë Åberg's birth note
    // tables[7] is tblER; column 6 of its first row is Desc, the graduation's note.
    tables[7].Rows[0][6] = chinese; // the graduation's note
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("family.fdb"));
    ASSERT_TRUE(JetWriter::WriteFile(path, tables));
    const JetRead jet = readJet(path);
    ASSERT_TRUE(jet.result.ok) << s(jet.result.errors.join(QLatin1Char('\n')));
    // The read must also report no cut texts; any report would appear as an error here.
    EXPECT_TRUE(jet.result.errors.isEmpty()) << s(jet.result.errors.join(QLatin1Char('\n')));
    EXPECT_TRUE(jet.dump.contains(QStringLiteral("I2 Zoë/Åberg Female\n  Birth||||") + diary + QLatin1Char('\n')));
    EXPECT_TRUE(jet.dump.contains(QStringLiteral("  Graduation|12 Mar 1970|Place 3|Oxford|") + chinese + QLatin1Char('\n')));
}

// Texts the row source could not give whole are never lost without a word: the read stands, and the
// user is told how many were cut.
TEST(LegacyReader, TextsTheSourceCutAreReported)
{
    struct TCuttingSource : TLegacyMemorySource {
        int Cut = 0;
        int CutValues() const override { return Cut; }
    };
    for (const int cut : {0, 1, 3}) {
        SCOPED_TRACE(cut);
        TCuttingSource src;
        // Assigns only the base part, so the Cut field set next is kept. The count of cut values
        // then comes from the override alone.
        static_cast<TLegacyMemorySource &>(src) = version6Rows();
        src.Cut = cut;
        TGenDatabase db;
        const ReadResult r = readRows(db, src);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(db.Individuals.Count(), 3);
        // Cut values still give a successful read with all three individuals. One cut value gives
        // the singular message, and three give the plural with the count.
        const QStringList expected =
            cut == 0   ? QStringList()
            : cut == 1 ? QStringList{"In this Legacy file, a text is longer than can be read (64 MB); only its "
                                     "beginning was read."}
                       : QStringList{"In this Legacy file, 3 texts are longer than can be read (64 MB); only the "
                                     "beginning of each was read."};
        EXPECT_EQ(r.errors, expected);
    }
}

TEST(LegacyJetFile, ManyRowsOverSeveralPages)
{
    QList<JetWriter::TTable> tables = version6Tables();
    for (int i = 4; i <= 500; ++i) {
        QStringList p(20);
        p[0] = QString::number(i);
        p[1] = QStringLiteral("Given%1").arg(i);
        p[2] = i % 2 ? QStringLiteral("Nørgaard") : QStringLiteral("Сидоров");
        p[3] = QString::number(i % 2);
        // Birth dates with no mark and sign 0: for i = 4 this gives "0005051804", which is 5 May
        // 1804. Places cycle through IDs 1 to 40, all of which exist.
        p[4] = QStringLiteral("00%1%2%3").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(1800 + i % 200);
        p[6] = QString::number(i % 40 + 1);
        tables[4].Rows << p;
    }
    expectSameAsInMemory(tables, "500 individuals");
}

TEST(LegacyJetFile, FailuresKeepWhatWasRead)
{
    QList<JetWriter::TTable> tables = version6Tables();
    // Index 6 is tblCR. The Jet read must fail on it just as the memory read does, keeping the
    // three individuals.
    tables.removeAt(6); // tblCR
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("family.fdb"));
    ASSERT_TRUE(JetWriter::WriteFile(path, tables));
    const JetRead jet = readJet(path);
    EXPECT_FALSE(jet.result.ok);
    EXPECT_EQ(jet.result.errors, QStringList("The table \"tblCR\" is missing."));
    EXPECT_EQ(jet.individuals, 3);
    expectSameAsInMemory(tables, "missing table");

    tables = version6Tables();
    // Index 5 is tblMR, left with only IDMR.
    tables[5] = table("tblMR", "IDMR");
    expectSameAsInMemory(tables, "missing column");
}

// Only a Jet database whose catalogue can be read is a Legacy file that may lack a table: anything
// else (empty, of another kind, a Jet header over damaged pages) is not a Legacy file at all.
TEST(LegacyJetFile, FilesThatAreNoJetDatabaseAreNoLegacyFile)
{
    ASSERT_TRUE(QFileInfo(TJetRowSource::HelperPath()).isExecutable()) << s(TJetRowSource::HelperPath());
    const QString notLegacy = QStringLiteral("This does not appear to be a valid Legacy file.");
    const QByteArray whole = JetWriter::Write(version6Tables());
    QByteArray noCatalogue = whole;
    // Zeroes the third page, which the test name calls the catalogue. The file keeps its Jet
    // header but cannot be read as a Legacy file.
    noCatalogue.replace(2 * JetWriter::PageSize, JetWriter::PageSize, QByteArray(JetWriter::PageSize, '\0'));
    QList<JetWriter::TTable> withoutHR = version6Tables();
    withoutHR.removeAt(0);
    // Checks that exactly one table, tblHR, was removed.
    ASSERT_EQ(withoutHR.size() + 1, version6Tables().size());
    const std::pair<const char *, std::pair<QByteArray, QString>> cases[] = {
        {"an empty file", {QByteArray(), notLegacy}},
        {"a text", {QByteArray("0 HEAD\n1 CHAR ANSEL\n0 TRLR\n"), notLegacy}},
        {"the Jet header alone", {whole.left(JetWriter::PageSize), notLegacy}},
        {"a Jet file whose catalogue is wiped", {noCatalogue, notLegacy}},
        {"a Jet file without tblHR", {JetWriter::Write(withoutHR), QStringLiteral("The table \"tblHR\" is missing.")}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("family.fdb"));
    for (const auto &[what, c] : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.first);
        f.close();
        const JetRead jet = readJet(path);
        EXPECT_FALSE(jet.result.ok) << what;
        EXPECT_EQ(jet.result.errors, QStringList{c.second}) << what;
    }
}

// Once the helper has ended, its rows are worked on: Cancel is heard meanwhile too, and ends the walk at
// the first question after the press, with no row worked on after it.
TEST(LegacyJetFile, CancelIsHeardWhileTheRowsAreWorkedOn)
{
    ASSERT_TRUE(QFileInfo(TJetRowSource::HelperPath()).isExecutable()) << s(TJetRowSource::HelperPath());
    QList<JetWriter::TTable> tables = version6Tables();
    for (int i = 4; i <= 200; ++i) {
        QStringList p(20);
        p[0] = QString::number(i);
        p[1] = QStringLiteral("Given%1").arg(i);
        tables[4].Rows << p;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("family.fdb"));
    ASSERT_TRUE(JetWriter::WriteFile(path, tables));
    bool cancelled = false;
    int asked = 0;          // questions after the press
    int walkedSinceYes = 0; // rows worked on after a question was answered yes
    // The cancel query counts only the questions asked after the flag is set. walkedSinceYes then
    // counts rows handed out after a yes.
    TJetRowSource source(path, [&] {
        if (cancelled)
            ++asked;
        return cancelled;
    });
    // Open runs the helper with the flag still false, so cancelling can only take effect during
    // the walk over the rows.
    source.Open(QStringLiteral("tblIR"), {QStringLiteral("IDIR"), QStringLiteral("GivenName")});
    cancelled = true; // the user presses Cancel after the helper's run
    QStringList row;
    int walked = 0;
    EXPECT_THROW(
        {
            while (source.Next(row)) {
                ++walked;
                if (asked > 0)
                    ++walkedSinceYes;
                // Gives each row some time, so that a question is asked before the 200 rows run
                // out.
                QThread::msleep(2); // the work on each row
            }
        },
        EGenReadCancelled);
    // Exactly one question after the press: Next throws EGenReadCancelled at the first yes, and
    // gives no further row.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(walkedSinceYes, 0);
    EXPECT_LT(walked, tables[4].Rows.size()) << "the walk went to the end of the rows";
}

// A helper that never falls silent long enough for the silence check, but never ends either: the
// whole run has a deadline, after which the helper is ended and the file called damaged. A Cancel
// ends it too, without a message.
TEST(LegacyJetFile, AHelperThatTricklesIsEndedByTheDeadlineOrCancel)
{
    QTemporaryDir dir;
    const QString finished = dir.filePath(QStringLiteral("finished"));
    const QString helper = dir.filePath(QStringLiteral("trickle"));
    ASSERT_TRUE(GenFiles::WriteTricklingJetHelper(helper, finished));
    const QString path = dir.filePath(QStringLiteral("family.fdb"));
    ASSERT_TRUE(JetWriter::WriteFile(path, version6Tables()));
    // Static overrides, so every TJetRowSource in this test uses the trickling helper. They are
    // reset after the loop.
    TJetRowSource::HelperOverride = helper;

    struct Case {
        const char *what;
        qint64 deadlineMs;
        bool cancel;
        QStringList errors;
    };
    const Case cases[] = {
        {"the deadline", 1500, false, {QStringLiteral("The Legacy file could not be read: it may be damaged.")}},
        {"cancel", 600000, true, {}},
    };
    for (const Case &c : cases) {
        TJetRowSource::DeadlineOverrideMs = c.deadlineMs;
        TGenDatabase db;
        QStringList errors;
        int asked = 0;
        db.OnError = [&](TGenDatabase *, const QString &m) { errors << m; };
        // Cancel is answered yes only from the sixth question on, so the read has already run for
        // a while. The deadline of 600000 ms cannot end it first.
        db.OnCancelQuery = [&](TGenDatabase *) { return c.cancel && ++asked > 5; };
        TLegacyReader reader(&db);
        EXPECT_FALSE(reader.Read(path)) << c.what;
        EXPECT_EQ(errors, c.errors) << c.what;
        // The helper writes this file only when it runs to its end. The file must be absent, so
        // the helper was ended in both cases.
        EXPECT_FALSE(QFileInfo::exists(finished)) << c.what << ": the helper ran to its end";
    }
    TJetRowSource::HelperOverride.clear();
    TJetRowSource::DeadlineOverrideMs = 0;
    // Each deadline grows with the file, from a minute up.
    EXPECT_GE(TJetRowSource::DeadlineMs(0), 60000);
    // 500 MB gets a longer deadline than 5 MB, and even an empty file gets at least a minute.
    EXPECT_GT(TJetRowSource::DeadlineMs(qint64(500) << 20), TJetRowSource::DeadlineMs(qint64(5) << 20));
}

// Damaged copies of a generated file: each read ends with a result, or with a message and False; the
// helper may crash on some of them, which the reader reports.
TEST(LegacyJetFile, DamagedFilesGiveAResultOrAMessage)
{
    QList<JetWriter::TTable> tables = version6Tables();
    // A 9000-character note, so that the damaged copies also include memo pages.
    tables[4].Rows[1][5] = QString(9000, QLatin1Char('n')); // a memo over LVAL pages
    const QByteArray original = JetWriter::Write(tables);
    const int pages = int(original.size() / JetWriter::PageSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.fdb"));
    constexpr int Copies = 12; // each copy runs the helper program up to nine times
    // A sanitizer build of the helper would otherwise spend most of each run on its leak check at exit.
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    // Appends detect_leaks=0 to any options already set, and restores them after the loop.
    qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
    // A fixed seed: every run damages the same bytes, so a failure can be repeated.
    std::mt19937 random(20261216);
    int succeeded = 0, failed = 0;
    QMap<QString, int> messages;
    for (int copy = 0; copy < Copies; ++copy) {
        QByteArray bytes = original;
        const int damages = 1 + int(random() % 4);
        for (int d = 0; d < damages; ++d) {
            // Mostly the table-definition and page header fields, sometimes anywhere.
            const int page = int(random() % pages);
            // Two times in three, the damage lands in the first 128 bytes of a page; otherwise
            // anywhere in the page. Half the time a random byte is written; otherwise one bit of
            // the existing byte is flipped.
            const int at = random() % 3 ? int(random() % 128) : int(random() % JetWriter::PageSize);
            const quint8 value = random() % 2 ? quint8(random()) : quint8(bytes[page * JetWriter::PageSize + at] ^ (1 << (random() % 8)));
            bytes[page * JetWriter::PageSize + at] = char(value);
        }
        if (copy % 50 == 49)
            bytes.truncate(qsizetype(random() % quint32(bytes.size())));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const JetRead jet = readJet(path);
        if (jet.result.ok) {
            EXPECT_TRUE(jet.result.errors.isEmpty()) << copy;
            ++succeeded;
        } else {
            // A failed read must give exactly one message, and that message must not be empty.
            ASSERT_EQ(jet.result.errors.size(), 1) << copy;
            EXPECT_FALSE(jet.result.errors[0].isEmpty()) << copy;
            ++messages[jet.result.errors[0]];
            ++failed;
        }
    }
    qputenv("ASAN_OPTIONS", asan);
    EXPECT_EQ(succeeded + failed, Copies);
    // Prints how the copies ended and each distinct message with its count, for reading in the
    // test log. The only check is that every copy ended one way or the other.
    std::printf("damaged Jet files: %d read, %d with a message\n", succeeded, failed);
    for (auto it = messages.cbegin(); it != messages.cend(); ++it)
        std::printf("  %4d  %s\n", it.value(), qPrintable(it.key()));
}

} // namespace
