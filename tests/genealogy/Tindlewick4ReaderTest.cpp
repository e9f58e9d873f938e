/*
 * Tests the reader that loads a Tindlewick SQLite database into a TGenDatabase model, and the
 * wrapper that picks a reader by file extension. sampleDatabase builds table rows in memory, and
 * TwgcDatabase::write stores them in a temporary file. Fixture then attaches Reports to a fresh
 * model and runs TTindlewick4Reader with the given limits. The tests compare the model's text
 * dumps and the recorded statuses, progress and errors with fixed expectations. The cases cover
 * mapping of names, sexes, places, dates and fact types, limits on rows, steps, value bytes and
 * text length, error wording, and leaving the file and its side files untouched.
 */
#include "genealogy/Tindlewick4Reader.h"
#include "genealogy/GenReaderRegistry.h"
#include "genealogy/TindlewickReader.h"

#include "common/GenFiles.h"
#include "genealogy/GenModelDump.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace GenFiles;
using namespace GenModelDump;

namespace {

// Turns a QString into std::string so gtest can print it in equality checks and failure messages.
std::string s(const QString &text) { return text.toStdString(); }

using R = TwgcDatabase::Row;
const auto I = TwgcDatabase::I;
const auto T = TwgcDatabase::T;
const SqlValue Null;

// Month and day default to 0 and the qualifier to '.'. Traced through the sample, code('D', '.',
// 1900, 1, 5) reads back as "5 Jan 1900", code('D', 'Y', 1930) as "Bef. 1930" and code('D', '.',
// 1950, 0, 0, 'C') as "Abt. 1950".
std::string code(char kind, char modifier, int year, int month = 0, int day = 0, char qualifier = '.')
{
    return TindleCode(kind, modifier, year, month, day, qualifier);
}

TwgcDatabase sampleDatabase()
{
    TwgcDatabase db;
    // Row values are ID, place type, name, latitude and longitude. Place 3 (type 2) is dropped.
    // Type-1 places 2 and 4 gain " Temple", and place 2 keeps only the text after its first " - ".
    // Place 4's absent coordinates read as 0,0, and place 5's text type and text latitude are
    // still read as numbers.
    db.Places = {
        R{{I(1), I(0), T("Provo, Utah"), I(402338000), I(-1116585000)}},
        R{{I(2), I(1), T("SLAKE - Salt Lake - Utah"), I(407704000), I(-1118919000)}},
        R{{I(3), I(2), T("Not a place"), I(0), I(0)}},
        R{{I(4), I(1), T("Nauvoo"), Null, Null}},
        R{{I(5), T("0"), T("Caf\xc3\xa9 Z\xc3\xbcrich"), T("473769000"), I(85417000)}},
    };
    // Row values are ID and name. ID 999 has no built-in template, so it gets
    // DefaultEventTemplate. Event 8's type 12345 is missing here and shows as "?" in the dump.
    db.FactTypes = {
        R{{I(1), T("Birth")}},      R{{I(2), T("Death")}},          R{{I(3), T("Christening")}},
        R{{I(4), T("Burial")}},     R{{I(6), T("adoption")}},       R{{I(300), T("Marriage")}},
        R{{I(310), T("Residence")}}, R{{I(999), T("Custom")}},
    };
    // The second value sets the sex in the dump: 0 gives Male and 1 gives Female, also as the text
    // "1". 2, 7 and an absent value give Unknown.
    db.People = {
        R{{I(1), I(0)}}, R{{I(2), I(1)}}, R{{I(3), I(2)}}, R{{I(4), Null}}, R{{I(5), T("1")}}, R{{I(6), I(7)}},
    };
    // Row values are owner, given name, surname and primary flag. The row for owner 99 matches no
    // person and leaves no trace in the dump.
    db.Names = {
        R{{I(1), T("Johnny"), T("Smith"), I(0)}},
        R{{I(1), T("John"), T("Smith"), I(1)}}, // the primary name, though not the first
        R{{I(2), T("Mary"), T("Jones"), I(1)}},
        R{{I(3), T("Kid"), T("Smith"), I(0)}}, // no primary name: the first one
        R{{I(3), T("Kiddo"), T("Smith"), Null}},
        R{{I(5), T("Zo\xc3\xab"), T("M\xc3\xbcller"), I(1)}}, // two primary names: the first
        R{{I(5), T("Second"), T("Primary"), I(1)}},
        R{{I(99), T("Nobody's"), T("Name"), I(1)}},
        // person 4 has no name row at all, person 6 only one with a blob for a given name
        R{{I(6), QByteArray("Bl\xff" "b"), T("Types"), I(1)}},
    };
    // Row values are ID, father and mother. Family 11 has an unknown father and no mother, so both
    // sides print as "-".
    db.Families = {R{{I(10), I(1), I(2)}}, R{{I(11), I(99), Null}}};
    // Row values are child and family. Links to the missing family 99 and from the missing person
    // 98 add nothing, so family 10 gets exactly Kid and Zoë.
    db.Children = {R{{I(3), I(10)}}, R{{I(5), I(10)}}, R{{I(3), I(99)}}, R{{I(98), I(10)}}};
    // Row values are ID, fact type, owner type (0 person, 1 family), owner, place, date, details
    // and note. Event 4 gives its type as text and a date with a leading T, and reads as
    // "Burial|Abt. 1960". Event 3's numeric details print as "42". Event 9's owner 77 does not
    // exist, and event 10's owner and date are blobs. Neither reaches the dump, yet both stay
    // among the model's events.
    db.Events = {
        R{{I(1), I(1), I(0), I(1), I(1), T(code('D', '.', 1900, 1, 5).c_str()), T("born"), T("a note \xc3\xa9")}},
        R{{I(2), I(2), I(0), I(1), I(2), T(code('D', '.', 1950, 0, 0, 'C').c_str()), Null, Null}},
        R{{I(3), I(3), I(0), I(3), I(3), T(code('R', '.', 1901, 1).c_str()), I(42), Null}},
        R{{I(4), T("4"), I(0), I(2), I(5), T("Tabt 1960"), Null, Null}},
        R{{I(5), I(300), I(1), I(10), I(1), T(code('D', 'R', 1920).c_str()), Null, Null}},
        R{{I(6), I(310), I(1), I(10), I(4), Null, T("in town"), Null}},
        R{{I(7), I(1), I(2), I(1), I(1), Null, T("owner type 2: skipped"), Null}},
        R{{I(8), I(12345), I(0), I(1), I(99), T(code('D', 'Y', 1930).c_str()), T("no type"), Null}},
        R{{I(9), I(1), I(0), I(77), I(1), Null, T("nobody's birth"), Null}},
        R{{I(10), I(6), I(0), QByteArray("\x01\x02"), I(1), QByteArray("D"), Null, Null}},
    };
    return db;
}

// Expected people() output. Person lines are "I<id> given/surname sex" and event lines are
// "type|date|place|details|note" with a role tag for some types. Family lines are "F<id> father +
// mother : children".
const char *const sampleDump = "I1 John/Smith Male\n"
                               "  Birth|5 Jan 1900|Provo, Utah|born|a note é [birth]\n"
                               "  Death|Abt. 1950|Salt Lake - Utah Temple|| [death]\n"
                               "  ?|Bef. 1930||no type|\n"
                               "I2 Mary/Jones Female\n"
                               "  Burial|Abt. 1960|Café Zürich|| [death]\n"
                               "I3 Kid/Smith Unknown\n"
                               "  Christening|Bet. Jan 1901 and Mar 1901||42| [birth]\n"
                               "I4 / Unknown\n"
                               "I5 Zoë/Müller Female\n"
                               "I6 Bl\uFFFDb/Types Unknown\n"
                               "F10 John/Smith + Mary/Jones : Kid/Smith, Zoë/Müller\n"
                               "  Marriage|1920|Provo, Utah|| [marriage]\n"
                               "  Residence||Nauvoo Temple|in town|\n"
                               "F11 - + - : ";

// One temporary folder, model and report log per read, so errors and statuses from one read never
// mix with another's.
struct Fixture {
    QTemporaryDir dir;
    TGenDatabase db;
    Reports reports;

    QString path(const char *name = "family.twgc") const { return dir.filePath(QString::fromLatin1(name)); }

    bool read(const QString &file, const TTindlewick4Limits &limits = {})
    {
        // Attached before the reader is made, so the "Opening Database" status and any open
        // failure are already recorded.
        reports.attach(db);
        TTindlewick4Reader reader(&db);
        reader.Limits = limits;
        return reader.Read(file);
    }
};

// Every file of a folder with a digest of its bytes.
std::map<QString, QByteArray> folderState(const QString &dir)
{
    std::map<QString, QByteArray> state;
    // Hidden is included so files whose names start with a dot are compared too. A digest rather
    // than only a name catches a side file rewritten in place.
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(QDir(dir).filePath(name));
        file.open(QIODevice::ReadOnly);
        state[name] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return state;
}

void exec(sqlite3 *db, const char *sql) { TwgcDatabase::exec(db, sql); }

} // namespace

TEST(Tindlewick4Reader, ReadsTheDatabase)
{
    Fixture fx;
    sampleDatabase().write(fx.path());
    ASSERT_TRUE(fx.read(fx.path())) << s(fx.reports.Errors.join(u'\n'));
    EXPECT_EQ(fx.reports.Statuses, (QStringList{"Opening Database", "Loading Place Names", "Loading Fact Types",
                                                "Loading Individuals", "Loading Families", "Loading Children",
                                                "Loading Events"}));
    EXPECT_EQ(fx.reports.ProgressMax, 6);
    EXPECT_EQ(fx.reports.LastProgress, 6);
    EXPECT_EQ(s(people(fx.db)), sampleDump);
    // Of the 10 sample events only event 7 (owner type 2) is dropped. Events whose owner is
    // unknown, like event 9, are still kept in the model.
    EXPECT_EQ(fx.db.Events.Count(), 10 - 1) << "the event of owner type 2 is skipped; unknown owners stay";

    // Place types 0 and 1 only; a temple is named from the text after its first " - ".
    EXPECT_EQ(places(fx.db), (QStringList{"P1 Provo, Utah 402338000,-1116585000",
                                          "P2 Salt Lake - Utah Temple 407704000,-1118919000", "P4 Nauvoo Temple 0,0",
                                          "P5 Café Zürich 473769000,85417000"}));
    // (Looking types up by ID has put them in ID order.)
    EXPECT_EQ(eventTypes(fx.db), (QStringList{"T1 Birth: [Name] was born", "T2 Death: [Name] died [Desc]",
                                              "T3 Christening: [Name] was christened", "T4 Burial: [Name] was buried",
                                              "T6 adoption: [Name] was adopted",
                                              "T300 Marriage: [Name] [WasWere] married",
                                              "T310 Residence: [Name] lived  [Desc]",
                                              QStringLiteral("T999 Custom: ") + DefaultEventTemplate}));
}

// The fact types are read through the TWNOCASE index on their name: they arrive in the collation's
// order, neither the rows' nor the bytes'. Without the collation SQLite would scan the table.
// A date kept as text is read whole or not at all; one that cannot be read leaves its event undated,
// with the text ahead of the event's note.
TEST(Tindlewick4Reader, TextDatesThatCannotBeReadLeadTheNote)
{
    auto db = sampleDatabase();
    // Values[5] is the date column. "TDeceased" is text that is not a date, so the birth loses its
    // date and the text appears before the existing note, followed by "~" and a line break.
    db.Events[0].Values[5] = QByteArray("TDeceased");   // with a note
    // This event had no note, so the unreadable "Maybe 1960" becomes the whole note.
    db.Events[3].Values[5] = QByteArray("TMaybe 1960"); // without one
    Fixture fx;
    db.write(fx.path());
    ASSERT_TRUE(fx.read(fx.path()));
    const QString dump = people(fx.db);
    EXPECT_TRUE(dump.contains(QStringLiteral("  Birth||Provo, Utah|born|Deceased~\na note é [birth]\n"))) << s(dump);
    EXPECT_TRUE(dump.contains(QStringLiteral("  Burial||Café Zürich||Maybe 1960 [death]\n"))) << s(dump);
}

TEST(Tindlewick4Reader, RegistersTheCollationItsIndexesNeed)
{
    Fixture fx;
    TwgcDatabase data = sampleDatabase();
    // Without events the types keep the index's case-insensitive order, so "adoption" comes first.
    // In byte order it would come last, after every capitalised name.
    data.Events.clear(); // nothing looks the types up, so they stay in the order they came
    data.write(fx.path());
    ASSERT_TRUE(fx.read(fx.path())) << s(fx.reports.Errors.join(u'\n'));
    QStringList names;
    for (int i = 0; i < fx.db.EventTypes.Count(); ++i)
        names << fx.db.EventTypes.Items(i)->Name;
    EXPECT_EQ(names, (QStringList{"adoption", "Birth", "Burial", "Christening", "Custom", "Death", "Marriage",
                                  "Residence"}));
}

TEST(Tindlewick4Reader, ChildLinksAreOptional)
{
    Fixture fx;
    TwgcDatabase data = sampleDatabase();
    // The file is written without the child table. The read must still succeed, leave family 10
    // childless and keep all 9 events.
    data.WithChildTable = false;
    data.write(fx.path());
    ASSERT_TRUE(fx.read(fx.path())) << s(fx.reports.Errors.join(u'\n'));
    EXPECT_EQ(fx.db.Families.FindByID(10)->Children.Count(), 0);
    EXPECT_EQ(fx.db.Events.Count(), 9);
    EXPECT_EQ(fx.reports.Statuses.last(), QStringLiteral("Loading Events"));
}

TEST(Tindlewick4Reader, FactTemplates)
{
    EXPECT_EQ(s(Tindlewick4FactTemplates(1)), "[Name] was born");
    EXPECT_EQ(s(Tindlewick4FactTemplates(39)), "[Name] received LDS initiatory");
    EXPECT_EQ(s(Tindlewick4FactTemplates(310)), "[Name] lived  [Desc]");
    EXPECT_EQ(s(Tindlewick4FactTemplates(510)), "[Name] were separated");
    int count = 0;
    for (int id = -5; id < 1000; ++id)
        count += Tindlewick4FactTemplates(id).isEmpty() ? 0 : 1;
    // 39 + 12 + 10 = 61 non-empty templates across IDs -5 to 999.
    EXPECT_EQ(count, 39 + 12 + 10); // 1-39, 300-311, 500-510 without 506
    EXPECT_TRUE(Tindlewick4FactTemplates(506).isEmpty());
    // (1 << 32) | 1 is 4294967297. If the ID were cut to 32 bits it would become 1 and wrongly
    // return the birth template.
    EXPECT_TRUE(Tindlewick4FactTemplates(int64_t(1) << 32 | 1).isEmpty());
}

// Damaged or hostile databases end the read with a message and False; what was read stays.
TEST(Tindlewick4Reader, HostileDatabasesEndWithAMessage)
{
    struct Case {
        const char *name;
        std::vector<std::string> extra;
        TTindlewick4Limits limits;
        const char *message; // a part of the message
        // The expected counts show how far loading got. The first three cases fail while places or
        // individuals are still loading and leave none. A missing family table or event column
        // fails later, after all 6 individuals are in.
        int individuals;     // what the model holds afterwards
    };
    // Limits small enough that each runaway case trips them quickly.
    TTindlewick4Limits small;
    small.MaxRowsPerTable = 20000;
    small.MaxStepsBetweenRows = 2'000'000;
    small.MaxValueBytes = 100000;
    // The recursive view never ends, so reading places stops at MaxRowsPerTable (20000) with "more
    // rows than can be read".
    const char *endless = "CREATE VIEW PlaceTable AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                          "SELECT n AS PlaceID, 0 AS PlaceType, 'x' AS Name, 0 AS Latitude, 0 AS Longitude FROM r";
    // The WHERE clause discards every generated row, so SQLite keeps stepping without ever
    // returning one. MaxStepsBetweenRows ends it with "ran too long".
    const char *silent = "CREATE VIEW PlaceTable AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                         "SELECT n AS PlaceID, 0 AS PlaceType, 'x' AS Name, 0 AS Latitude, 0 AS Longitude FROM r "
                         "WHERE n < 0";
    const std::vector<Case> cases{
        {"a view of endless rows", {"DROP TABLE PlaceTable", endless}, small, "more rows than can be read", 0},
        {"a view that never gives a row", {"DROP TABLE PlaceTable", silent}, small, "ran too long", 0},
        {"a value beyond the length limit",
         {"UPDATE NameTable SET Given = zeroblob(200000) WHERE OwnerID = 1"}, small, "too big", 0},
        {"a missing table", {"DROP TABLE FamilyTable"}, {}, "no such table: FamilyTable", 6},
        {"a missing column", {"ALTER TABLE EventTable DROP COLUMN Note"}, {}, "no such column: Note", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        TwgcDatabase data = sampleDatabase();
        data.Extra = c.extra;
        data.write(fx.path());
        QElapsedTimer clock;
        clock.start();
        // Every case must return False with exactly one error that names the file.
        EXPECT_FALSE(fx.read(fx.path(), c.limits));
        ASSERT_EQ(fx.reports.Errors.size(), 1);
        EXPECT_TRUE(fx.reports.Errors[0].contains(QString::fromLatin1(c.message))) << s(fx.reports.Errors[0]);
        EXPECT_TRUE(fx.reports.Errors[0].contains(QDir::toNativeSeparators(fx.path())));
        EXPECT_EQ(fx.db.Individuals.Count(), c.individuals);
        // Each case must end within 60 seconds, which only holds if the limits stop the endless
        // views.
        EXPECT_LT(clock.elapsed(), 60000);
    }
}

// A description or note longer than the longest text kept (16,777,216 characters unless the limits say
// less) no longer makes the whole file unreadable: the event arrives with its text cut there, and the user
// is told, as the older sets tell it. A text within that many characters is kept whole, even when its
// UTF-8 is longer than any other value of the file may be.
TEST(Tindlewick4Reader, LongTextsAreCutWithAWordAndTheFileIsRead)
{
    // MaxValueBytes bounds any one value's bytes and MaxTextChars bounds a description's or note's
    // characters. Texts are checked in characters, so they may exceed the byte limit.
    TTindlewick4Limits small;
    small.MaxValueBytes = 100000;
    small.MaxTextChars = 70000;
    // %2 is the limit, written with thousands separators.
    const QString one = QStringLiteral("In the file \"%1\", a text is longer than %2 characters; only its first %2 "
                                       "characters were read.");
    const QString several = QStringLiteral("In the file \"%1\", %2 texts are longer than %3 characters; only the "
                                           "first %3 characters of each were read.");
    auto repeated = [](const char *utf8, qsizetype times) { return QByteArray(utf8).repeated(times).toStdString(); };
    struct Case {
        const char *name;
        std::string details, note;
        TTindlewick4Limits limits;
        qsizetype detailsChars, noteChars; // what arrives
        QString message;                   // %1 the file
    };
    // First case: with default limits a note of 16,777,217 characters is cut to 16,777,216, and
    // one message is given. Second case: 60000 two-byte characters are 120000 bytes, over
    // MaxValueBytes, but within 70000 characters. The note's 69999 + 1 = 70000 characters are
    // exactly at the limit, so nothing is cut and nothing is reported. Third case: 70001 and
    // 200000 characters are both cut to 70000, giving the plural message with a count of 2.
    const Case cases[] = {
        {"a note one byte over 16 MB", "in town", std::string(16 * 1024 * 1024 + 1, 'n'), {}, 7, 16 * 1024 * 1024,
         one.arg(QStringLiteral("%1"), QStringLiteral("16,777,216"))},
        {"accented texts longer in UTF-8 than any value, but not in characters", repeated("\xc3\xa9", 60000),
         repeated("\xc3\xbc", 69999) + "!", small, 60000, 70000, {}},
        {"a description and a note over the longest text", repeated("\xc3\xa9", 70001), std::string(200000, 'x'), small,
         70000, 70000, several.arg(QStringLiteral("%1"), QStringLiteral("2"), QStringLiteral("70,000"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        TwgcDatabase data = sampleDatabase();
        // Adds a birth for person 2 at place 1 on 1 June 1920 that carries the case's texts. The
        // test finds it through the person's Birth.
        data.Events.push_back(R{{I(11), I(1), I(0), I(2), I(1), T(code('D', '.', 1920, 6, 1).c_str()), c.details,
                                 c.note}});
        data.write(fx.path());
        ASSERT_TRUE(fx.read(fx.path(), c.limits)) << s(fx.reports.Errors.join(u'\n'));
        EXPECT_EQ(fx.db.Individuals.Count(), 6);
        const TGenEvent *birth = fx.db.Individuals.FindByID(2)->Birth;
        ASSERT_TRUE(birth);
        EXPECT_EQ(birth->Date, MakeFlexDateRange(MakeFlexDate(1920, 6, 1)));
        const QString details = birth->Description, note = birth->GetNote();
        EXPECT_EQ(details.size(), c.detailsChars);
        EXPECT_EQ(note.size(), c.noteChars);
        // The kept text must be a prefix of what was written, so it is cut at the end and not
        // altered.
        EXPECT_TRUE(QString::fromStdString(c.details).startsWith(details));
        EXPECT_TRUE(QString::fromStdString(c.note).startsWith(note));
        EXPECT_EQ(s(fx.reports.Errors.join(u'\n')),
                  s(c.message.isEmpty() ? QString() : c.message.arg(QDir::toNativeSeparators(fx.path()))));
    }
}

TEST(Tindlewick4Reader, FilesThatAreNoDatabase)
{
    Fixture fx;
    EXPECT_FALSE(fx.read(fx.path("missing.twgc")));
    // A missing file gives only this message, not a database error.
    EXPECT_EQ(fx.reports.Errors, QStringList{QStringLiteral("Cannot open file ") +
                                             QDir::toNativeSeparators(fx.path("missing.twgc"))});

    writeFile(fx.path("text.twgc"), QByteArray("This is not a database, only text.\n").repeated(200));
    // A second fixture, so this read's single error is not mixed with the one above.
    Fixture other;
    EXPECT_FALSE(other.read(fx.path("text.twgc")));
    ASSERT_EQ(other.reports.Errors.size(), 1);
    EXPECT_TRUE(other.reports.Errors[0].contains(QStringLiteral("not a database"))) << s(other.reports.Errors[0]);
}

// A file that is no Tindlewick database (text, another program's database, a damaged one) gets the
// reader's own words, with what was wrong after them; a file that is not there is no question of that.
TEST(Tindlewick4Reader, DamagedOrForeignFilesGetTheReadersOwnMessage)
{
    // Every failure except a missing file must start with these words and go on with the
    // underlying reason and the path.
    const QString own = QStringLiteral("This does not appear to be a valid Tindlewick file.");
    Fixture fx;
    const QString text = fx.path("text.twgc");
    writeFile(text, QByteArray("This is not a database, only text.\n").repeated(200));
    const QString foreign = fx.path("foreign.twgc");
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.toUtf8().constData(), &db), SQLITE_OK);
        // A valid SQLite file without Tindlewick tables. The first table the reader asks for is
        // PlaceTable, and the expected reason names it.
        exec(db, "CREATE TABLE Budget(Month TEXT, Amount REAL); INSERT INTO Budget VALUES ('May', 12.5)");
        sqlite3_close(db);
    }
    const QString damaged = fx.path("damaged.twgc");
    {
        TwgcDatabase data = sampleDatabase();
        // With 512-byte pages the first page holds the schema, so the file still opens.
        // Overwriting every byte after it makes reading the tables report "malformed".
        data.PageSize = 512;
        data.write(damaged);
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Every page after the schema's, garbled.
        for (qsizetype at = 512; at < bytes.size(); ++at)
            bytes[at] = char(0xA5 ^ (at * 7));
        file.seek(0);
        file.write(bytes);
    }
    const QString noColumn = fx.path("nocolumn.twgc");
    {
        TwgcDatabase data = sampleDatabase();
        data.Extra = {"ALTER TABLE EventTable DROP COLUMN Note"};
        data.write(noColumn);
    }
    struct Case {
        QString path;
        const char *reason; // a part of what follows the reader's words
        bool own;
    };
    const Case cases[] = {
        {text, "not a database", true},
        {foreign, "no such table: PlaceTable", true},
        {damaged, "malformed", true},
        {noColumn, "no such column: Note", true},
        {fx.path("missing.twgc"), "Cannot open file", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(s(c.path));
        Fixture read;
        EXPECT_FALSE(read.read(c.path));
        ASSERT_EQ(read.reports.Errors.size(), 1);
        const QString &message = read.reports.Errors[0];
        EXPECT_EQ(message.startsWith(own), c.own) << s(message);
        EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << s(message);
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(c.path))) << s(message);
    }
}

// The reader changes nothing: not the file, not its side files, and it makes none.
TEST(Tindlewick4Reader, TheFileAndItsSideFilesStayAsTheyWere)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain/family.twgc"));
    const QString wal = dir.filePath(QStringLiteral("wal/family.twgc"));
    const QString walBusy = dir.filePath(QStringLiteral("walbusy/family.twgc"));
    const QString hot = dir.filePath(QStringLiteral("hot/family.twgc"));
    // Each case lives in its own folder so that comparing a folder's state checks only that case's
    // file and side files.
    for (const char *sub : {"plain", "wal", "walbusy", "hot", "work"})
        QDir(dir.path()).mkdir(QString::fromLatin1(sub));
    sampleDatabase().write(plain);

    // A database in WAL mode, closed cleanly: no log beside it.
    QFile::copy(plain, wal);
    {
        sqlite3 *db = nullptr;
        sqlite3_open(wal.toUtf8().constData(), &db);
        exec(db, "PRAGMA journal_mode=WAL");
        sqlite3_close(db);
    }
    // Copies taken while another program is in the middle of changes: one in WAL mode with its log,
    // one with a rollback journal still to be played back.
    const QString work = dir.filePath(QStringLiteral("work/family.twgc"));
    {
        QFile::copy(plain, work);
        sqlite3 *db = nullptr;
        sqlite3_open(work.toUtf8().constData(), &db);
        exec(db, "PRAGMA journal_mode=WAL");
        // Turning off checkpoints keeps the update only in the -wal file. The copy pair therefore
        // needs its log to be complete.
        exec(db, "PRAGMA wal_autocheckpoint=0");
        exec(db, "UPDATE NameTable SET Given = 'Changed'");
        QFile::copy(work, walBusy);
        QFile::copy(work + QStringLiteral("-wal"), walBusy + QStringLiteral("-wal"));
        sqlite3_close(db);
        QFile::remove(work);
    }
    {
        QFile::copy(plain, work);
        sqlite3 *db = nullptr;
        sqlite3_open(work.toUtf8().constData(), &db);
        // A one-page cache forces changed pages into the database file before commit. The copy
        // then holds half-made changes, and its -journal is needed to undo them.
        exec(db, "PRAGMA cache_size=1");
        exec(db, "BEGIN");
        exec(db, "UPDATE NameTable SET Given = Given || ' changed'");
        exec(db, "UPDATE EventTable SET Details = 'changed'");
        QFile::copy(work, hot);
        QFile::copy(work + QStringLiteral("-journal"), hot + QStringLiteral("-journal"));
        // Only the working copy is rolled back. The copies taken in "hot" keep the unfinished
        // state.
        exec(db, "ROLLBACK");
        sqlite3_close(db);
    }
    // These side files must exist, or the last two cases would test a plain file.
    ASSERT_TRUE(QFileInfo::exists(walBusy + QStringLiteral("-wal")));
    ASSERT_TRUE(QFileInfo::exists(hot + QStringLiteral("-journal")));

    struct Case {
        QString file;
        bool readable;
        const char *message;
    };
    const Case cases[] = {
        {plain, true, ""},
        {wal, true, ""},
        {walBusy, false, "is in use"},
        {hot, false, "not finished"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(s(c.file));
        const QString folder = QFileInfo(c.file).path();
        const auto before = folderState(folder);
        Fixture fx;
        EXPECT_EQ(fx.read(c.file), c.readable) << s(fx.reports.Errors.join(u'\n'));
        if (c.readable)
            EXPECT_EQ(s(people(fx.db)), sampleDump);
        else
            EXPECT_TRUE(fx.reports.Errors.value(0).contains(QString::fromLatin1(c.message)))
                << s(fx.reports.Errors.join(u'\n'));
        // Holds for readable and refused files alike: no file is added, removed or changed in the
        // folder.
        EXPECT_EQ(folderState(folder), before);
    }
}

TEST(TindlewickReader, DispatchesByExtensionAndIsRegistered)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        bool older;
    };
    // Only a final ".twg" in any letter case goes to the older file-set reader. ".twgc", other
    // extensions, no extension and ".twg.bak" go to the SQLite reader.
    const Case cases[] = {{"set.twg", true},   {"SET.TWG", true},    {"set.Twg", true}, {"set.twgc", false},
                          {"set.db", false},   {"noextension", false}, {"set.twg.bak", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGenDatabase db;
        Reports reports;
        reports.attach(db);
        // Neither file exists: the file-set reader finds no tables and says so, the SQLite reader
        // cannot open the file.
        const bool result = db.Open(dir.filePath(QString::fromLatin1(c.name)), GenReaderClass<TTindlewickReader>());
        EXPECT_FALSE(result);
        EXPECT_EQ(reports.Statuses.contains(QStringLiteral("Loading Event Types")), c.older);
        ASSERT_EQ(reports.Errors.size(), 1);
        EXPECT_EQ(reports.Errors[0].endsWith(QStringLiteral(" are not beside it.")), c.older) << s(reports.Errors[0]);
        EXPECT_EQ(reports.Errors[0].startsWith(QStringLiteral("Cannot open file")), !c.older) << s(reports.Errors[0]);
    }

    TGenReaderInfo *info = nullptr;
    // Registers the built-in readers, then looks up the Tindlewick entry by name.
    RegisterBuiltInGenReaders();
    for (int i = 0; i < GenReaders().Count(); ++i)
        if (GenReaders().Items(i)->Name == u"Tindlewick")
            info = GenReaders().Items(i);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Description, QStringLiteral("Tindlewick Files"));
    EXPECT_EQ(info->DefaultExt, QStringLiteral("twgc"));
    EXPECT_EQ(info->FilterMask, QStringLiteral("*.twgc;*.twg"));
    EXPECT_TRUE(info->InitialDir.isEmpty());

    // Both generations through the registered reader, cleaned up by the model as usual.
    sampleDatabase().write(dir.filePath(QStringLiteral("family.twgc")));
    TGenDatabase db;
    // The registered reader class must read the SQLite sample through the model's usual Open call.
    ASSERT_TRUE(db.Open(dir.filePath(QStringLiteral("family.twgc")), info->ReaderClass));
    EXPECT_EQ(db.Individuals.Count(), 6);
    // The four places match the reader's own output above, where place 3 had already been dropped
    // by type.
    EXPECT_EQ(db.Places.Count(), 4) << "every place has an event";
}
