#include "genealogy/Tindlewick3Reader.h"
#include "genealogy/TindlewickReader.h"
#include "store/FlexDatesText.h"

#include "common/GenFiles.h"
#include "genealogy/GenModelDump.h"

#include <QTemporaryDir>
#include <functional>
#include <map>
#include <gtest/gtest.h>

using namespace GenFiles;
using namespace GenModelDump;

namespace {

std::string s(const QString &text) { return text.toStdString(); }

// An older coded date: "D", the sign of the first year ("0" for a year before year 1), year, month,
// day, the qualifier digit, then the same for the second date, and two unused characters.
QByteArray older(char sign1, int y1, int m1, int d1, char qualifier, char sign2 = '1', int y2 = 0, int m2 = 0,
                 int d2 = 0)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "D%c%04d%02d%02d%c%c%04d%02d%02d00", sign1, y1, m1, d1, qualifier, sign2, y2,
                  m2, d2);
    return buffer;
}

// A small family with every kind of record the reader handles: 250 as the highest place ID, so that
// temple number 3 is place 253.
TwgSet sampleSet()
{
    TwgSet set;
    set.Places = {
        {1, "Provo, Utah", "Some text\fN40.5\fW111.8"},
        {250, "S\xe3o Paulo", "x\fS23.5"}, // one form feed: latitude only
        {7, "Nowhere", "no coordinates"},
        {8, "Bare", "\f40.5\fE1.25\fignored"}, // the first character is always the hemisphere
    };
    set.FactTypes = {
        {1, "Birth", "<name> was born <date> <place>."},
        {2, "Christening", "<NAME> was christened"},
        {3, "Christen", "<Name> was christened in <place>"},
        {4, "Death", "<name> died <value>."},
        {5, "Burial", "[NEED TO DEFINE SENTENCE] <name>"},
        {6, "Marriage", "<couple> <b>married</b> <avalue>"},
        {7, "Occupation", ""},
    };
    set.People = {
        {1, "M", "Jo\xe9l", "Smith"},
        {2, "female", "Mary \x93May\x94", "Jones"},
        {3, "x", "Kid", "Smith"},
        {4, "m", "Erased", "Person"},
    };
    set.DeletedPeople = {3};
    set.Families = {{10, 1, 2}, {11, 0, 99}};
    set.Children = {{3, 10}, {3, 99}, {98, 10}};
    set.Events = {
        {1, "P", 1, 1, "", older('1', 1900, 1, 5, '0'), "born at home", "a\x8dnote\x80"},
        {3, "P", 3, 3, "t", older('1', 1900, 0, 0, '5', '1', 1910), "", ""},
        {4, "P", 1, 250, "", "Tabt 5 Jan 1950", "of age", ""},
        {2, "P", 3, 7, "", older('1', 1900, 0, 0, '1'), "", ""},
        {5, "P", 2, 99, "", older('0', 50, 0, 0, '0'), "", ""},
        {6, "F", 10, 1, "", older('1', 1900, 0, 0, '8'), "", ""},
        {7, "X", 1, 1, "", "", "skipped owner type", ""},
        {7, "p", 1, 1, "", "", "owner types are exact", ""},
        {99, "P", 2, 0, "", older('1', 1911, 0, 0, '7', '1', 2000), "", ""},
    };
    return set;
}

struct Fixture {
    QTemporaryDir dir;
    TGenDatabase db;
    Reports reports;

    bool read(const QString &twg)
    {
        reports.attach(db);
        TTindlewick3Reader reader(&db);
        return reader.Read(twg);
    }
};

const char *const sampleDump = "I1 Joél/Smith Male\n"
                               "  Birth|5 Jan 1900|Provo, Utah|born at home|a note€ [birth]\n"
                               "  Death|Abt. 5 Jan 1950|São Paulo|of age| [death]\n"
                               "I2 Mary “May”/Jones Female\n"
                               "  Burial|50 B.C.||| [death]\n"
                               "  ?|From 1911 - 2000|||\n"
                               "I3 Kid/Smith Unknown\n"
                               "  Christen|Bet. 1900 and 1910|Adelaide Australia Temple|| [birth]\n"
                               "  Christening|Bef. 1900|Nowhere||\n"
                               "F10 Joél/Smith + Mary “May”/Jones : Kid/Smith\n"
                               "  Marriage|Aft. 1900|Provo, Utah|| [marriage]\n"
                               "F11 - + - : ";

} // namespace

TEST(Tindlewick3Reader, ReadsTheSixTablesOfASet)
{
    Fixture fx;
    const QString twg = sampleSet().write(fx.dir.path(), QStringLiteral("smith"));
    ASSERT_TRUE(fx.read(twg)) << s(fx.reports.Errors.join(u'\n'));
    EXPECT_EQ(fx.reports.Statuses, (QStringList{"Opening Database", "Loading Place Names", "Loading Event Types",
                                                "Loading Individuals", "Loading Families", "Loading Children",
                                                "Loading Events"}));
    EXPECT_EQ(fx.reports.ProgressMax, 6);
    EXPECT_EQ(fx.reports.LastProgress, 6);
    EXPECT_EQ(s(people(fx.db)), sampleDump);

    // (Looking places up by ID has put the list in ID order.)
    const QStringList placeList = places(fx.db);
    ASSERT_EQ(placeList.size(), 4 + 132);
    EXPECT_EQ(placeList.mid(0, 4), (QStringList{"P1 Provo, Utah 405000000,-1118000000", "P7 Nowhere 0,0",
                                                "P8 Bare 5000000,12500000", "P250 São Paulo -235000000,0"}));
    // Temple k is place 250 + k, named through the temple look-up where its code is known.
    auto temple = [&](int k) { return s(placeList[3 + k]); };
    EXPECT_EQ(temple(1), "P251 Aba Nigeria Temple 0,0");
    EXPECT_EQ(temple(3), "P253 Adelaide Australia Temple 0,0");
    EXPECT_EQ(temple(59), "P309 London England Temple 0,0");
    EXPECT_EQ(temple(89), "P339 Other Temple 0,0");
    EXPECT_EQ(temple(132), "P382 Winter Quarters Nebraska Temple 0,0");
    // Negative years of the older dates are kept.
    const TGenEvent *burial = fx.db.Individuals.FindByID(2)->Events.Items(0);
    EXPECT_EQ(burial->Date.StartDate.Year, -50);

    EXPECT_EQ(eventTypes(fx.db), (QStringList{
                                     "T1 Birth: [Name] was born",
                                     "T2 Christening: [Name] was christened",
                                     "T3 Christen: [Name] was christened in",
                                     "T4 Death: [Name] died [Desc]",
                                     QStringLiteral("T5 Burial: ") + DefaultEventTemplate,
                                     "T6 Marriage: [Name] married [ADesc]",
                                     QStringLiteral("T7 Occupation: ") + DefaultEventTemplate,
                                 }));
}

TEST(Tindlewick3Reader, UpperCaseNamesAndDBaseOffsetsReadTheSame)
{
    Fixture fx;
    TwgSet set = sampleSet();
    set.FoxProOffsets = false;
    const QString twg = set.write(fx.dir.path(), QStringLiteral("Smith"), true);
    EXPECT_TRUE(QFileInfo(twg).fileName() == QStringLiteral("SMITH.TWG"));
    EXPECT_TRUE(QFileInfo::exists(fx.dir.filePath(QStringLiteral("SMITH_P.FPT"))));
    ASSERT_TRUE(fx.read(fx.dir.filePath(QStringLiteral("smith.twg")))) << s(fx.reports.Errors.join(u'\n'));
    EXPECT_EQ(s(people(fx.db)), sampleDump);
}

// A set whose tables Visual FoxPro wrote (memo blocks as binary numbers) reads its memos as any other:
// the notes, descriptions, templates and coordinates are all there.
TEST(Tindlewick3Reader, VisualFoxProSetsReadTheSame)
{
    Fixture fx;
    TwgSet set = sampleSet();
    set.VisualFoxPro = true;
    ASSERT_TRUE(fx.read(set.write(fx.dir.path(), QStringLiteral("smith")))) << s(fx.reports.Errors.join(u'\n'));
    EXPECT_TRUE(fx.reports.Errors.isEmpty()) << s(fx.reports.Errors.join(u'\n'));
    EXPECT_EQ(s(people(fx.db)), sampleDump);
    EXPECT_EQ(s(places(fx.db).first()), "P1 Provo, Utah 405000000,-1118000000");
    EXPECT_EQ(s(eventTypes(fx.db).first()), "T1 Birth: [Name] was born");
}

TEST(Tindlewick3Reader, MissingTablesAndMemosGiveNothingButTheReadGoesOn)
{
    Fixture fx;
    const QString twg = sampleSet().write(fx.dir.path(), QStringLiteral("set"));
    for (const char *name : {"set_C.dbf", "set_P.dbf", "set_E.fpt", "set_T.fpt"})
        ASSERT_TRUE(QFile::remove(fx.dir.filePath(QString::fromLatin1(name))));
    ASSERT_TRUE(fx.read(twg));
    EXPECT_EQ(s(people(fx.db)), "I1 Joél/Smith Male\n"
                                // Without places the temples are places 1 to 132, and events
                                // meaning places of the missing table find them.
                                "  Birth|5 Jan 1900|Aba Nigeria Temple|| [birth]\n"
                                "  Death|Abt. 5 Jan 1950||| [death]\n"
                                "I2 Mary “May”/Jones Female\n"
                                "  Burial|50 B.C.|Raleigh North Carolina Temple|| [death]\n"
                                "  ?|From 1911 - 2000|||\n"
                                "I3 Kid/Smith Unknown\n"
                                "  Christen|Bet. 1900 and 1910|Adelaide Australia Temple|| [birth]\n"
                                "  Christening|Bef. 1900|Apia Samoa Temple||\n"
                                "F10 Joél/Smith + Mary “May”/Jones : \n"
                                "  Marriage|Aft. 1900|Aba Nigeria Temple|| [marriage]\n"
                                "F11 - + - : ");
    // Without the memo file every template is the default.
    EXPECT_EQ(eventTypes(fx.db).first(), QStringLiteral("T1 Birth: ") + DefaultEventTemplate);
    // The texts they held are lost, and the user is told.
    EXPECT_EQ(s(fx.reports.Errors.join(u'\n')),
              s(QStringLiteral("The file set \"%1\" is damaged: the texts kept in set_T.fpt and set_E.fpt are missing, "
                               "as those files are not there, and those that could not be read are left empty.")
                    .arg(twg)));
}

// A set whose events' memo blocks overlap one another (damaged or crafted) is read at a bounded cost:
// the people, families and dated events all arrive, the memos past that cost read as empty, and the
// user is told the set is damaged and in which file. A sound set says nothing.
TEST(Tindlewick3Reader, OverlappingMemoBlocksAreReadAtABoundedCostAndSaidToBeDamaged)
{
    for (const MemoDamage damage : {MemoDamage::None, MemoDamage::OneLongBlock, MemoDamage::LengthsPastTheEnd}) {
        SCOPED_TRACE(int(damage));
        TwgSet set;
        set.FactTypes = {{1, "Birth", "<name> was born"}};
        const int people = 1500;
        for (int i = 1; i <= people; ++i) {
            set.People.push_back({i, "F", "Ann" + QByteArray::number(i), "Ash"});
            set.Events.push_back({1, "P", i, 0, "", older('1', 1800 + i % 200, 1, 1, '0'), "details " + QByteArray::number(i),
                                  "note " + QByteArray::number(i)});
        }
        set.EventMemoDamage = damage;
        Fixture fx;
        ASSERT_TRUE(fx.read(set.write(fx.dir.path(), QStringLiteral("family"))));
        ASSERT_EQ(fx.db.Individuals.Count(), people);
        ASSERT_EQ(fx.db.Events.Count(), people);
        int withNote = 0;
        for (int i = 0; i < fx.db.Events.Count(); ++i) {
            const TGenEvent *e = fx.db.Events.Items(i);
            EXPECT_FALSE(IsFlexDateRangeEmpty(e->Date));
            withNote += e->GetNote().isEmpty() ? 0 : 1;
        }
        if (damage == MemoDamage::None) {
            EXPECT_EQ(withNote, people);
            EXPECT_TRUE(fx.reports.Errors.isEmpty()) << s(fx.reports.Errors.join('\n'));
        } else {
            // A block inside the long one, or one whose head is damaged, begins no text: of the 3,000
            // memos only the long one is read.
            EXPECT_LT(withNote, 10);
            ASSERT_EQ(fx.reports.Errors.size(), 1);
            EXPECT_EQ(s(fx.reports.Errors[0]),
                      s(QStringLiteral("The file set \"%1\" is damaged: %2 records name places in family_E.fpt where "
                                       "no text begins, and those that could not be read are left empty.")
                            .arg(fx.dir.filePath(QStringLiteral("family.twg")),
                                 damage == MemoDamage::OneLongBlock ? "2,999" : "3,000")));
        }
    }
}

// A set that gives no one is no success: the ".twg" file without its tables (the user copied the name
// file only) or without the people's table says which files are missing; a people's table without a
// person says the file holds no people.
TEST(Tindlewick3Reader, ASetWithoutPeopleIsNoSuccess)
{
    struct Case {
        const char *name;
        std::vector<const char *> remove; // table files taken away after writing the set
        bool noPeople;                    // a set without person records (one deleted)
        const char *why;                  // what follows the file's name in the message
    };
    const Case cases[] = {
        {"the name file alone",
         {"_P.dbf", "_P.fpt", "_T.dbf", "_T.fpt", "_I.dbf", "_F.dbf", "_C.dbf", "_E.dbf", "_E.fpt"},
         false,
         "holds no people: the table files set_P.dbf, set_T.dbf, set_I.dbf, set_F.dbf, set_C.dbf and set_E.dbf are "
         "not beside it."},
        {"no people's table", {"_I.dbf"}, false, "holds no people: the table file set_I.dbf is not beside it."},
        {"no people's or families' table", {"_I.dbf", "_F.dbf"}, false,
         "holds no people: the table files set_I.dbf and set_F.dbf are not beside it."},
        {"no person in the people's table", {}, true, "holds no people."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        TwgSet set = sampleSet();
        if (c.noPeople) {
            set.People = {{1, "M", "Gone", "Person"}};
            set.DeletedPeople = {0};
        }
        const QString twg = set.write(dir.path(), QStringLiteral("set"));
        for (const char *suffix : c.remove)
            ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("set") + QLatin1String(suffix))));
        TGenDatabase db;
        Reports reports;
        reports.attach(db);
        // As the import wizard reads it: through the registered reader.
        EXPECT_FALSE(db.Open(twg, GenReaderClass<TTindlewickReader>()));
        EXPECT_EQ(reports.Errors, QStringList{QStringLiteral("The file \"%1\" ").arg(twg) + QLatin1String(c.why)});
        EXPECT_EQ(db.Individuals.Count(), 0);
    }
}

// Tables an interrupted copy cut short are read as far as they go: every whole record they still hold
// arrives, and the user is told which table is short and how many of its records were read. A people's
// table cut before its first person leaves nothing to import, and says why.
TEST(Tindlewick3Reader, TablesCutShortAreReadAsFarAsTheyGoAndSaid)
{
    const int people = 30;
    // The table's bytes up to its header and that many whole records, and a piece of the next.
    auto records = [](const QByteArray &table, int count, int piece = 7) {
        const int header = uint8_t(table[8]) | uint8_t(table[9]) << 8;
        const int size = uint8_t(table[10]) | uint8_t(table[11]) << 8;
        return table.left(header + count * size + piece);
    };
    auto headerPart = [](const QByteArray &table) { return table.left(10); };
    struct Case {
        const char *name;
        std::map<QString, std::function<QByteArray(const QByteArray &)>> cuts; // by suffix
        bool ok;
        int individuals, families, events;
        const char *message; // %1 the set
    };
    const Case cases[] = {
        {"the events' table cut in half", {{"_E.dbf", [&](const QByteArray &t) { return records(t, 15); }}}, true,
         people, 10, 15, "The file set \"%1\" is cut short: the table file family_E.dbf holds only 15 of its 30 records."},
        {"the people's table cut to a third and the families' inside their header",
         {{"_I.dbf", [&](const QByteArray &t) { return records(t, 10); }}, {"_F.dbf", headerPart}}, true, 10, 0, people,
         "The file set \"%1\" is cut short: the table file family_I.dbf holds only 10 of its 30 records; the table "
         "file family_F.dbf ends inside its header, so none of its records could be read."},
        {"the children's table cut after its header", {{"_C.dbf", [&](const QByteArray &t) { return records(t, 0, 0); }}},
         true, people, 10, people,
         "The file set \"%1\" is cut short: the table file family_C.dbf holds none of its 20 records."},
        {"the people's table cut to ten bytes", {{"_I.dbf", headerPart}}, false, 0, 10, people,
         "The file \"%1\" holds no people: the table file family_I.dbf ends inside its header, so none of its records "
         "could be read."},
        {"the people's table cut before its first person",
         {{"_I.dbf", [&](const QByteArray &t) { return records(t, 0); }}}, false, 0, 10, people,
         "The file \"%1\" holds no people: the table file family_I.dbf holds none of its 30 records."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TwgSet set;
        set.FactTypes = {{1, "Birth", "<name> was born"}};
        for (int i = 1; i <= people; ++i) {
            set.People.push_back({i, "F", "Ann" + QByteArray::number(i), "Ash"});
            set.Events.push_back({1, "P", i, 0, "", older('1', 1800 + i, 1, 1, '0'), "", "note " + QByteArray::number(i)});
        }
        for (int f = 1; f <= 10; ++f) {
            set.Families.push_back({100 + f, 2 * f - 1, 2 * f});
            set.Children.push_back({20 + f, 100 + f});
            set.Children.push_back({30 - f, 100 + f});
        }
        Fixture fx;
        const QString twg = set.write(fx.dir.path(), QStringLiteral("family"));
        for (const auto &[suffix, cut] : c.cuts) {
            const QString file = fx.dir.filePath(QStringLiteral("family") + suffix);
            QFile in(file);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            const QByteArray whole = in.readAll();
            in.close();
            writeFile(file, cut(whole));
        }
        // As the import wizard reads it: through the registered reader.
        fx.reports.attach(fx.db);
        EXPECT_EQ(fx.db.Open(twg, GenReaderClass<TTindlewickReader>()), c.ok);
        EXPECT_EQ(fx.db.Individuals.Count(), c.individuals);
        EXPECT_EQ(fx.db.Families.Count(), c.families);
        EXPECT_EQ(fx.db.Events.Count(), c.events);
        EXPECT_EQ(s(fx.reports.Errors.join(u'\n')), s(QString::fromUtf8(c.message).arg(twg)));
    }
}

TEST(Tindlewick3Reader, OlderCodedDates)
{
    struct Case {
        QByteArray code;
        const char *date; // short form
        TFlexRangeType type;
        int startYear;
    };
    const Case cases[] = {
        {"", "", rtSingle, 0},
        {"T", "", rtSingle, 0},
        {"Tabt 1950", "Abt. 1950", rtSingle, 1950},
        {older('1', 1900, 1, 5, '0').left(21), "", rtSingle, 0},
        {older('1', 1900, 1, 5, '0'), "5 Jan 1900", rtSingle, 1900},
        {older('1', 1900, 1, 5, '1'), "Bef. 5 Jan 1900", rtSingle, 1900},
        {older('1', 1900, 0, 0, '3'), "Abt. 1900", rtSingle, 1900},
        {older('1', 1900, 0, 0, '4'), "Est. 1900", rtSingle, 1900},
        {older('1', 1900, 0, 0, '8'), "Aft. 1900", rtSingle, 1900},
        {older('1', 1900, 0, 0, '5', '1', 1910), "Bet. 1900 and 1910", rtBetween, 1900},
        {older('1', 1900, 0, 0, '6', '1', 1910), "1900 or 1910", rtOr, 1900},
        {older('1', 1900, 0, 0, '7', '1', 1910, 6), "From 1900 - Jun 1910", rtFromTo, 1900},
        {older('1', 1900, 0, 0, '0', '1', 1910, 6), "1900", rtSingle, 1900}, // no range: the second date is not read
        {older('0', 50, 0, 0, '5', '0', 10), "Bet. 50 B.C. and 10 B.C.", rtBetween, -50},           // 50 BC to 10 BC, kept
        {older('1', 1900, 0, 0, '9'), "1900", rtSingle, 1900},
        {"X" + older('1', 1900, 0, 0, '0').mid(1), "", rtSingle, 0},
        {"D1abcd0x0z0" + QByteArray(11, 'z'), "", rtSingle, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        TFlexDateRange range = MakeFlexDateRange(MakeFlexDate(1234));
        TTindlewick3Reader::DecodeDate(QString::fromLatin1(c.code), range);
        EXPECT_EQ(s(FlexDateRangeToText(range, false, false)), c.date);
        EXPECT_EQ(range.RangeType, c.type);
        EXPECT_EQ(range.StartDate.Year, c.startYear);
    }
}

// A date kept as text is read whole or not at all; one that cannot be read leaves its event undated,
// with the text ahead of the event's note.
TEST(Tindlewick3Reader, TextDatesThatCannotBeReadLeadTheNote)
{
    const std::pair<const char *, const char *> unreadable[] = {
        {"TDeceased", "Deceased"}, {"TMaybe 1900", "Maybe 1900"}, {"T10+", "10+"}, {"T1914-18", ""}};
    for (const auto &[code, unread] : unreadable) {
        TFlexDateRange range = MakeFlexDateRange(MakeFlexDate(1234));
        QString text = QStringLiteral("left");
        TTindlewick3Reader::DecodeDate(QString::fromLatin1(code), range, &text);
        EXPECT_EQ(s(text), unread) << code;
        EXPECT_EQ(IsFlexDateRangeEmpty(range), *unread != 0) << code;
    }

    TwgSet set = sampleSet();
    set.Events[0].Date = "TDeceased";    // with a note
    set.Events[2].Date = "TMaybe 1950";  // without one
    Fixture fx;
    ASSERT_TRUE(fx.read(set.write(fx.dir.path(), QStringLiteral("smith"))));
    const QString dump = people(fx.db);
    EXPECT_TRUE(dump.contains(QStringLiteral("  Birth||Provo, Utah|born at home|Deceased~\na note€ [birth]\n")))
        << s(dump);
    EXPECT_TRUE(dump.contains(QStringLiteral("  Death||São Paulo|of age|Maybe 1950 [death]\n"))) << s(dump);
}

TEST(Tindlewick3Reader, CoordinatesAndTemplates)
{
    const std::pair<const char *, double> coordinates[] = {
        {"", 0}, {"N40.5", 40.5}, {"S40.5", -40.5}, {"W111.8", -111.8}, {"E 1.25 ", 1.25},
        {"40.5", 0.5}, {"Nabc", 0}, {"N1,5", 0}, {"Ninf", 0}, {"N", 0},
    };
    for (const auto &[text, value] : coordinates)
        EXPECT_DOUBLE_EQ(ParseCoordinate(QString::fromLatin1(text)), value) << text;

    const std::pair<const char *, QString> templates[] = {
        {"<name> was born <date> <place>.", "[Name] was born"},
        {"<NAME> and <Couple> <HISHER> <himher> <Value>..", "[Name] and [Name] [HisHer] [HimHer] [Desc]."},
        {"<?><i>x</i></?><u></u>", "x"},
        {"", DefaultEventTemplate},
        {"[NEED TO DEFINE]", DefaultEventTemplate},
        {"[need to define]", "[need to define]"},
    };
    for (const auto &[markup, result] : templates)
        EXPECT_EQ(s(TTindlewick3Reader::ConvertTemplate(QString::fromLatin1(markup))), s(result)) << markup;
}

// A memo's soft line break (byte 141, mostly followed by a line feed) is where the memo editor wrapped
// a line: it reads as a blank, so the words on either side stay apart in notes and in titles. A hard
// break stays a break.
TEST(Tindlewick3Reader, SoftLineBreaksInMemosAreBlanks)
{
    const std::pair<QByteArray, const char *> cases[] = {
        {"born\x8d\nhere", "born here"},
        {"born\x8dhere", "born here"},
        {"born\r\nhere", "born\r\nhere"},
    };
    for (const auto &[memo, text] : cases) {
        Fixture fx;
        TwgSet set;
        set.FactTypes = {{1, "Birth", "<name> was born"}};
        set.People = {{1, "M", "Jo", "Ash"}};
        set.Events = {{1, "P", 1, 0, "", older('1', 1900, 1, 5, '0'), memo, memo}};
        ASSERT_TRUE(fx.read(set.write(fx.dir.path(), QStringLiteral("ash")))) << s(fx.reports.Errors.join(u'\n'));
        const TGenEvent *birth = fx.db.Individuals.FindByID(1)->Events.Items(0);
        EXPECT_EQ(s(birth->Description), text) << memo.toStdString();
        EXPECT_EQ(s(birth->GetNote()), text) << memo.toStdString();
    }
}

// Memo texts that cannot be read as the table names them are never lost without a word: a memo file that
// is missing or cut short (its notes point past its end), records that all name one long block, and a
// sound memo longer than the longest text kept. The read stands with every person and event, the notes
// that could not be read are empty, and one message names the set and the memo file.
TEST(Tindlewick3Reader, MemoTextsThatCannotBeReadWholeAreReported)
{
    const int people = 40;
    const qsizetype longest = 16 * 1024 * 1024;
    auto noteOf = [](int i) { return "note " + QByteArray::number(i); };
    // In the events' memo file each event has a 64-byte block for its details, then one for its note,
    // after the 512-byte header: event k's note is block 9 + 2k.
    auto noteBlockAt = [](int k) { return qint64(512 + 64 * (2 * k + 1)); };
    const QString damaged = QStringLiteral("The file set \"%1\" is damaged: the texts kept in family_E.fpt %2, and "
                                           "those that could not be read are left empty.");
    // Every memo of the events' table (its details and its note) named where no text begins.
    const QString misplaced = QStringLiteral("The file set \"%1\" is damaged: 80 records name places in family_E.fpt "
                                             "where no text begins, and those that could not be read are left empty.");
    auto pointers = [](uint16_t blockSize, std::function<int64_t(int64_t)> move) {
        return [blockSize, move](TwgSet &set) {
            set.MemoBlockSize = blockSize;
            set.EventMemoPointers = move;
        };
    };
    struct Case {
        const char *name;
        std::function<void(TwgSet &)> build;
        std::function<void(const QString &memoFile)> damage;
        int wholeNotes;         // events from the first whose notes arrive whole
        QByteArray partialNote; // the note of the next event, when the file cut it
        QString message;        // %1 the set, as in damaged; empty for none
        qsizetype longNote = 0; // the length of event 0's note when it is the long one
    };
    const Case cases[] = {
        {"a sound set", {}, {}, people, {}, {}},
        {"the memo file is missing", {}, [](const QString &f) { ASSERT_TRUE(QFile::remove(f)); }, 0, {},
         damaged.arg(QStringLiteral("%1"), QStringLiteral("are missing, as that file is not there"))},
        {"the memo file ends at a block: the later notes point past its end", {},
         [&](const QString &f) { ASSERT_TRUE(QFile::resize(f, noteBlockAt(25))); }, 25, {},
         damaged.arg(QStringLiteral("%1"), QStringLiteral("reach past the end of that file"))},
        {"the memo file ends inside a note", {},
         [&](const QString &f) { ASSERT_TRUE(QFile::resize(f, noteBlockAt(25) + 8 + 3)); }, 25, "not",
         damaged.arg(QStringLiteral("%1"), QStringLiteral("reach past the end of that file"))},
        {"every record names one long block",
         [](TwgSet &set) {
             set.ShareEventMemos = true;
             for (TwgEvent &e : set.Events)
                 e.Note = QByteArray("the one note all records name ").repeated(3000);
         },
         {}, -1, {}, damaged.arg(QStringLiteral("%1"), QStringLiteral("overlap one another"))},
        {"a sound note longer than the longest text kept",
         [&](TwgSet &set) { set.Events[0].Note = QByteArray(longest + 100, 'x'); }, {}, people, {},
         QStringLiteral("In the file set \"%1\", a text kept in family_E.fpt is longer than 16,777,216 characters; "
                        "only its first 16,777,216 characters were read."),
         longest},
        // Pointers that miss their texts: into the memo file's header (a block size of one byte, blocks 1 to
        // 7), one byte on, one block on into the middle of a text, or a negative block.
        {"the memos point into the memo file's header", pointers(1, [](int64_t b) { return 1 + b % 7; }), {}, 0, {},
         misplaced},
        {"every memo pointer is one byte on", pointers(1, [](int64_t b) { return b + 1; }), {}, 0, {}, misplaced},
        {"every memo pointer is one block on, inside its text", pointers(8, [](int64_t b) { return b + 1; }), {}, 0,
         {}, misplaced},
        {"the memo pointers are negative", pointers(64, [](int64_t b) { return -b; }), {}, 0, {}, misplaced},
        {"a sound set in blocks of one byte", pointers(1, {}), {}, people, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TwgSet set;
        set.FactTypes = {{1, "Birth", "<name> was born"}};
        for (int i = 0; i < people; ++i) {
            set.People.push_back({i + 1, "F", "Ann" + QByteArray::number(i), "Ash"});
            set.Events.push_back({1, "P", i + 1, 0, "", older('1', 1800 + i, 1, 1, '0'), "d" + QByteArray::number(i),
                                  noteOf(i)});
        }
        if (c.build)
            c.build(set);
        Fixture fx;
        const QString twg = set.write(fx.dir.path(), QStringLiteral("family"));
        if (c.damage)
            c.damage(fx.dir.filePath(QStringLiteral("family_E.fpt")));
        ASSERT_TRUE(fx.read(twg)) << s(fx.reports.Errors.join(u'\n'));
        ASSERT_EQ(fx.db.Events.Count(), people) << "every event arrives, dated";

        QStringList notes;
        for (int i = 0; i < people; ++i) {
            const TGenEvent *e = fx.db.Individuals.FindByID(i + 1)->Events.Items(0);
            EXPECT_FALSE(IsFlexDateRangeEmpty(e->Date));
            notes << e->GetNote();
        }
        if (c.longNote > 0) {
            EXPECT_EQ(notes[0].size(), c.longNote);
            notes[0].clear();
        }
        if (c.wholeNotes < 0) {
            // Only the first records get the shared text: what is handed out is bounded like what is read.
            EXPECT_LE(notes.size() - notes.count(QString()), 3);
        } else {
            QStringList expected;
            for (int i = 0; i < people; ++i)
                expected << (i < c.wholeNotes && !(c.longNote > 0 && i == 0) ? QString::fromLatin1(noteOf(i))
                             : i == c.wholeNotes                              ? QString::fromLatin1(c.partialNote)
                                                                              : QString());
            EXPECT_EQ(notes, expected);
        }
        if (c.message.isEmpty())
            EXPECT_TRUE(fx.reports.Errors.isEmpty()) << s(fx.reports.Errors.join(u'\n'));
        else
            EXPECT_EQ(s(fx.reports.Errors.join(u'\n')), s(c.message.arg(twg)));
    }
}
