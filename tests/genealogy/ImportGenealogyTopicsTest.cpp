/*
 * Tests the import of genealogy events as project topics. It covers titles built from event-type
 * templates, the time-span filter, the grouping of selected people's events by type, and the
 * writing of topics, categories and main-person settings into a project file. Tree builds a small
 * in-memory family with relations computed around one subject. Project creates and opens a fresh
 * file in a temporary folder. The import tests feed rows from ListEventsToImport to
 * TGenEventImport::Run, then compare its result and signals with the file as raw SQL reads it,
 * including after triggers or a faulting VFS make writes fail.
 */
#include "genealogy/ImportGenealogyRelations.h"
#include "genealogy/ImportGenealogyTopics.h"
#include "genealogy/GedcomReader.h"
#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/Topics.h"
#include "store/XmlFile.h"
#include "store/ZlibStreams.h"

#include "common/FaultVfs.h"
#include "common/FlexPrinters.h"
#include "common/GenealogyFiles.h"

#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <sqlite3.h>

namespace {

// Turns a QString into std::string, so that EXPECT_EQ can compare it with a char literal and print
// both sides readably when they differ.
std::string s(const QString &text)
{
    return text.toStdString();
}

// A small family around John Paul Smith with a relation of every kind a title names.
struct Tree {
    // db is declared before r, so it is already constructed when r{&db} takes its address; members
    // are built in declaration order.
    TGenDatabase db;
    TGenReader r{&db};
    // Shared counter: every person, family, event type and some events take the next value, so IDs
    // never repeat across kinds within one Tree.
    int id = 0;
    TGenIndiv *subject, *wife, *father, *mother, *grandfather, *greatGrandfather, *greatUncle, *kid, *stranger;
    TGenFamily *couple, *parents, *motherAlone, *nobody;

    // The titles expected below give sex 1 "his" and the Father/Grandfather labels, sex 2 "her"
    // and Mother/Wife, and sex 0 neither.
    TGenIndiv *person(const char16_t *given, const char16_t *surname, uint8_t sex)
    {
        return r.AddIndividual(++id, QStringView(given), QStringView(surname), sex);
    }
    // Either parent may be null; children are added in list order, which is also the order the
    // reader keeps them in.
    TGenFamily *family(TGenIndiv *father, TGenIndiv *mother, std::initializer_list<TGenIndiv *> children = {})
    {
        TGenFamily *f = r.AddFamily(++id, father, mother);
        for (TGenIndiv *c : children)
            r.AddChild(f, c);
        return f;
    }

    // The double blank in "John  Paul" is kept on purpose: the expected titles show it collapsed
    // to "John Paul Smith". The great-grandfather's family makes greatUncle a brother of the
    // grandfather. The stranger has no family and an empty surname, so its titles carry only "Zed"
    // and no label.
    Tree()
    {
        subject = person(u"John  Paul", u"Smith", 1);
        wife = person(u"Wendy", u"Brown", 2);
        father = person(u"John", u"Smith", 1);
        mother = person(u"Mary", u"Jones", 2);
        grandfather = person(u"Adam", u"Smith", 1);
        greatGrandfather = person(u"Abel", u"Smith", 1);
        greatUncle = person(u"Otto", u"Moss", 0);
        kid = person(u"Kim", u"Smith", 0);
        stranger = person(u"Zed", u"", 2);
        couple = family(subject, wife, {kid});
        parents = family(father, mother, {subject});
        family(grandfather, nullptr, {father});
        family(greatGrandfather, nullptr, {grandfather, greatUncle});
        // motherAlone has one spouse and nobody has none; the marriage cases use them to check a
        // title with one name and with no name at all.
        motherAlone = family(nullptr, mother);
        nobody = family(nullptr, nullptr);
        // Must run after every family exists, because the relation labels in titles, such as
        // "(Father)", come from this computation around the subject.
        ComputeRelationships(&db, subject, nullptr);
    }

    // The template is set after AddEventType, so each case gets exactly the template it names,
    // including blank ones.
    TGenEventType *type(const QString &name, const QString &templ)
    {
        TGenEventType *t = r.AddEventType(++id, name, QStringLiteral("x"));
        t->Template = templ; // blank templates too, as some readers leave them
        return t;
    }
    TGenEvent *event(TGenEventType *t, TGenIDItem *owner, const QString &description = {},
                     const TFlexDateRange &date = {}, const QString &place = {}, const QString &note = {})
    {
        // An empty place string adds no place, so the event gets a null place.
        TGenPlace *p = place.isEmpty() ? nullptr : r.AddPlace(0, place, false, true);
        return r.AddEvent(t, owner, date, p, description, note);
    }
};

TEST(EventTitles, SentencesOfEveryKind)
{
    Tree t;
    // Guards the tree's shape before any title depends on greatUncle being labelled "(Relative)".
    ASSERT_EQ(GetRelationship(t.greatUncle), 20);
    struct Case {
        const char *templ;
        const char *typeName;
        TGenIDItem *owner;
        const char *description;
        const char *title;
    };
    // Each case reads: template, type name, owner, description, expected title. The table shows
    // these rules. Anyone but the subject gets a relation label. A family of two takes "were", one
    // of one or none takes "was". Descriptions are trimmed. [ADesc] takes "an" before a, e, i, o
    // or u and "a" otherwise, "Ö" included. Unknown or lowercase placeholders stay literal, with
    // an unused description added as "; d". A blank template falls back to the name and the type.
    const Case cases[] = {
        {"[Name] [WasWere] born", "Birth", t.subject, "", "John Paul Smith was born"},
        {"[Name] [WasWere] born", "Birth", t.father, "", "John Smith (Father) was born"},
        {"[Name] [WasWere] born", "Birth", t.kid, "", "Kim Smith (Child) was born"},
        {"[Name] [WasWere] born", "Birth", t.greatUncle, "", "Otto Moss (Relative) was born"},
        {"[Name] [WasWere] born", "Birth", t.stranger, "", "Zed was born"},
        {"[Name] [WasWere] married", "Marriage", t.parents, "",
         "John Smith (Father) and Mary Jones (Mother) were married"},
        {"[Name] [WasWere] married", "Marriage", t.motherAlone, "", "Mary Jones (Mother) was married"},
        {"[Name] [WasWere] married", "Marriage", t.nobody, "", "was married"},
        {"[Name] [WasWere] married", "Marriage", t.couple, "", "John Paul Smith and Wendy Brown (Wife) were married"},
        // "his" or "her" comes with a named relation of known sex; the last person's wins.
        {"[Name] had [HisHer] estate probated", "Probate", t.subject, "", "John Paul Smith had his/her estate probated"},
        {"[Name] had [HisHer] estate probated", "Probate", t.grandfather, "",
         "Adam Smith (Grandfather) had his estate probated"},
        {"[Name] had [HisHer] estate probated", "Probate", t.kid, "", "Kim Smith (Child) had his/her estate probated"},
        {"[HisHer] [HisHer]", "X", t.parents, "", "her her"},
        {"[Name] was [ADesc]", "Occupation", t.subject, "engineer", "John Paul Smith was an engineer"},
        {"[Name] was [ADesc]", "Occupation", t.subject, " teacher ", "John Paul Smith was a teacher"},
        {"[Name] was [ADesc]", "Occupation", t.subject, "", "John Paul Smith was"},
        // A title never begins or ends with a blank, also where an empty description was to go.
        {"[Name] died [Desc]", "Death", t.subject, "", "John Paul Smith died"},
        {"[Name] died [Desc]", "Death", t.subject, " of age ", "John Paul Smith died of age"},
        {"[Name] was [ADesc]", "Occupation", t.subject, "umpire", "John Paul Smith was an umpire"},
        {"[Name] was [ADesc]", "Occupation", t.subject, "Ölmüller", "John Paul Smith was a Ölmüller"},
        {"[Name]: [Event]", "Occupation", t.subject, "Farmer", "John Paul Smith: Occupation; Farmer"},
        {"[Name]: [Event]", "Occupation", t.subject, "  ", "John Paul Smith: Occupation"},
        {"[Desc], [Desc] and [ADesc]", "X", t.subject, "Farmer", "Farmer, Farmer and [ADesc]"},
        {"[Name] [HimHer] [AtDesc] [name]", "X", t.subject, "d", "John Paul Smith [HimHer] [AtDesc] [name]; d"},
        {"   ", "Census", t.father, "", "John Smith (Father): Census"},
        {"  [Event] of [Name]  ", "Census", t.father, "", "Census of John Smith (Father)"},
        // Text from the file is never expanded again, brackets and all.
        {"[Name]: [Event]", "[HisHer] [Desc] [Name]", t.subject, "a [Desc]",
         "John Paul Smith: [HisHer] [Desc] [Name]; a [Desc]"},
        {"[Name] was [Desc]", "X", t.subject, "[ADesc] [Event]", "John Paul Smith was [ADesc] [Event]"},
    };
    // Each case makes a new event type, because the template belongs to the type; template and
    // description are printed to tell failing cases apart.
    for (const Case &c : cases) {
        TGenEventType *type = t.type(QString::fromUtf8(c.typeName), QString::fromUtf8(c.templ));
        const TGenEvent *e = t.event(type, c.owner, QString::fromUtf8(c.description));
        EXPECT_EQ(s(EventTitle(e)), c.title) << c.templ << " / " << c.description;
    }

    // Names holding placeholder words stay as they are.
    TGenIndiv *odd = t.person(u"[Desc]", u"[HisHer] [Event]", 1);
    // Adding odd to the couple makes it the subject's child, and with sex 1 it is labelled
    // "(Son)".
    t.r.AddChild(t.couple, odd);
    // The constructor's computation ran before odd existed, so without this second run odd would
    // have no relation and no label.
    ComputeRelationships(&t.db, t.subject, nullptr);
    const TGenEvent *e = t.event(t.type(QStringLiteral("Birth"), QStringLiteral("[Name] [WasWere] born")), odd,
                                 QStringLiteral("early"));
    // The template has no description placeholder, so "early" is added after the sentence as ";
    // early".
    EXPECT_EQ(s(EventTitle(e)), "[Desc] [HisHer] [Event] (Son) was born; early");
}

// Checks EventInTimeSpan against a span of 1890 to 1950 with the flags all and undatedToo.
TEST(EventTitles, TimeSpanChoices)
{
    Tree t;
    TGenEventType *type = t.type(QStringLiteral("Birth"), DefaultEventTemplate);
    const TGenEvent *undated = t.event(type, t.subject);
    const TGenEvent *in1900 = t.event(type, t.subject, {}, MakeFlexDateRange(MakeFlexDate(1900, 3, 1)));
    const TGenEvent *bc = t.event(type, t.subject, {}, MakeFlexDateRange(MakeFlexDate(-50)));
    const TFlexDateRange span = MakeFlexDateRange(MakeFlexDate(1890), MakeFlexDate(1950), rtBetween);
    struct Case {
        const TGenEvent *event;
        bool all, undatedToo;
        bool imported;
    };
    // Traced: an undated event passes only when undatedToo is set, since "all" alone rejects it. 1
    // March 1900 lies inside the span and passes either way. 50 BC lies outside and passes only
    // with "all".
    const Case cases[] = {
        {undated, false, false, false}, {undated, true, false, false}, {undated, false, true, true},
        {in1900, false, false, true},   {in1900, false, true, true},   {bc, false, true, false},
        {bc, true, false, true},
    };
    for (const Case &c : cases) {
        // The braces fill all, undatedToo and the span in that order, matching Case's fields.
        TGenTimeChoice choice{c.all, c.undatedToo, span};
        EXPECT_EQ(EventInTimeSpan(c.event, choice), c.imported)
            << (c.event == undated ? "undated" : c.event == bc ? "50 BC" : "1900") << c.all << c.undatedToo;
    }
}

// Checks that ListEventsToImport gives one row per event type, sorted by name ignoring case, with
// only the events of selected people.
TEST(EventsToImport, TypesByNameEventsInReadOrderOfSelectedPeople)
{
    Tree t;
    TGenEventType *census = t.type(QStringLiteral("Census"), DefaultEventTemplate);
    TGenEventType *birth = t.type(QStringLiteral("birth"), DefaultEventTemplate);
    TGenEventType *adoption = t.type(QStringLiteral("Adoption"), DefaultEventTemplate);
    TGenEventType *census2 = t.type(QStringLiteral("CENSUS"), DefaultEventTemplate);
    TGenEvent *b1 = t.event(birth, t.kid);
    t.event(birth, t.stranger);
    TGenEvent *b2 = t.event(birth, t.subject);
    // A family event is listed as soon as one spouse is selected; the events of nobody and the
    // unselected stranger are left out.
    TGenEvent *m1 = t.event(census, t.motherAlone); // only the mother is selected
    t.event(census, t.nobody);
    TGenEvent *c2 = t.event(census2, t.couple);
    SetSelected(t.kid, true);
    SetSelected(t.subject, true);
    SetSelected(t.mother, true);

    // Expected order: Adoption, birth, Census, CENSUS. Adoption has no events but still gets a
    // row, and the two census types tie and keep the order they were added in.
    const std::vector<TGenEventTypeRow> rows = ListEventsToImport(&t.db);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Type, adoption);
    EXPECT_TRUE(rows[0].Events.empty());
    EXPECT_EQ(rows[1].Type, birth);
    ASSERT_EQ(rows[1].Events.size(), 2u);
    EXPECT_EQ(rows[1].Events[0].Event, b1);
    EXPECT_EQ(rows[1].Events[1].Event, b2);
    // Listed events start checked, so a row is imported unless the user unchecks it.
    EXPECT_TRUE(rows[1].Events[0].Checked);
    EXPECT_EQ(rows[2].Type, census); // equal names keep model order
    ASSERT_EQ(rows[2].Events.size(), 1u);
    EXPECT_EQ(rows[2].Events[0].Event, m1);
    EXPECT_EQ(rows[3].Type, census2);
    ASSERT_EQ(rows[3].Events.size(), 1u);
    EXPECT_EQ(rows[3].Events[0].Event, c2);
}

// ---------------------------------------------------------------------------------------------------
// Imports into a project file

struct Project {
    // dir is declared first and destroyed last, so df closes its file before the temporary folder
    // is removed.
    QTemporaryDir dir;
    QString path;
    TWFDataFile df;

    // The file is created and then opened, so each test starts from an empty project with no
    // topics and no categories.
    Project()
    {
        path = dir.filePath(QStringLiteral("Life.wfst"));
        EXPECT_TRUE(df.CreateNew(path));
        df.Open(path);
    }
};

// The raw column values of one topic row. dataNull tells a NULL Data column apart from an empty
// blob, which both leave data empty.
struct StoredTopic {
    QString title;
    qint64 start = 0, end = 0, mods = 0, category = 0, status = 0;
    QByteArray data;
    bool dataNull = true;
};

// The live topics of a project file as SQL reads them, in ID order.
std::vector<StoredTopic> storedTopics(const QString &path)
{
    // Opens a second, read-only connection, so the result shows what reached the file on disk and
    // not the data file's memory.
    std::vector<StoredTopic> result;
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT Title, DateStart, DateEnd, DateMods, Category, Status, Data FROM Topics "
                                 "WHERE Deleted=0 ORDER BY ID",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    // Rows marked deleted are skipped, and ID order matches the order the import added the topics
    // in.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        StoredTopic t;
        t.title = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        t.start = sqlite3_column_int64(stmt, 1);
        t.end = sqlite3_column_int64(stmt, 2);
        t.mods = sqlite3_column_int64(stmt, 3);
        t.category = sqlite3_column_int64(stmt, 4);
        t.status = sqlite3_column_int64(stmt, 5);
        // The type is read before sqlite3_column_blob, because SQLite leaves a column's reported
        // type undefined after it has converted the value.
        t.dataNull = sqlite3_column_type(stmt, 6) == SQLITE_NULL;
        t.data = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 6)), sqlite3_column_bytes(stmt, 6));
        result.push_back(t);
    }
    // The statement is finalized before closing, since sqlite3_close refuses a connection that
    // still has unfinalized statements.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

QStringList storedTitles(const QString &path)
{
    QStringList titles;
    for (const StoredTopic &t : storedTopics(path))
        titles << t.title;
    return titles;
}

// The titles of the topics held in memory, in list order, for comparison with storedTitles.
QStringList memoryTitles(const TWFDataFile &df)
{
    QStringList titles;
    for (int i = 0; i < df.Topics()->Count(); ++i)
        titles << df.Topics()->GetTopic(i)->Title();
    return titles;
}

QStringList categoryTitles(const TWFDataFile &df)
{
    QStringList titles;
    for (int i = 0; i < df.Categories()->Count(); ++i)
        titles << df.Categories()->GetCategory(i)->Title();
    return titles;
}

// The outline items and paragraphs of a stored document.
struct DocumentText {
    QStringList outline, paragraphs;
};
// The stored document is zlib-compressed XML. Outline items are read from the root's outline
// element and paragraphs from the text child of each p under document.
DocumentText documentText(const QByteArray &stored)
{
    pugi::xml_document doc;
    XmlLoad(doc, ZlibInflate(stored, 1 << 24));
    DocumentText text;
    const pugi::xml_node root = XmlRoot(doc);
    for (pugi::xml_node item : root.child("outline").children("item"))
        text.outline << XmlElementText(item);
    for (pugi::xml_node p : root.child("document").children("p"))
        text.paragraphs << XmlElementText(p.child("text"));
    return text;
}

// Selects every individual, so the rows hold the events of the whole database, each checked.
std::vector<TGenEventTypeRow> allSelected(TGenDatabase &db)
{
    for (int i = 0; i < db.Individuals.Count(); ++i)
        SetSelected(db.Individuals.Items(i), true);
    return ListEventsToImport(&db);
}

// Six events go in and four topics are expected out. The kid's birth in 1960 lies outside the span
// from 100 BC to 1950, and the wife's note is unchecked. The mother's undated birth is kept
// because undatedToo is set.
TEST(GenealogyImport, TopicsAsStoredInTheFile)
{
    Tree t;
    TGenEventType *birth = t.type(QStringLiteral("Birth"), QStringLiteral("[Name] [WasWere] born"));
    TGenEventType *note = t.type(QStringLiteral("Note"), QStringLiteral("[Name]: [Event]"));
    const TFlexDateRange d1900 = MakeFlexDateRange(MakeFlexDate(1900, 3, 1));
    const TFlexDateRange bc50 = MakeFlexDateRange(MakeFlexDate(-50), MakeFlexDate(-40), rtBetween);
    const QString polish = QStringLiteral("Zażółć gęślą jaźń");
    t.event(birth, t.subject, {}, d1900, QStringLiteral("Kraków, Polska"), QStringLiteral("Line one\r\n") + polish);
    t.event(birth, t.father, {}, bc50);                                        // neither place nor note
    t.event(birth, t.mother, {}, {}, QStringLiteral("Łódź"));                  // undated, place only
    t.event(birth, t.kid, {}, MakeFlexDateRange(MakeFlexDate(1960)));          // outside the span
    t.event(note, t.subject, QStringLiteral("Letters"), d1900, {},
            QStringLiteral("Москва\n東京\n🙂 ok"));
    t.event(note, t.wife, {}, d1900); // a row the user unchecks
    // Sorted by name the rows are Birth and Note; the note rows hold the subject's note and then
    // the wife's, in read order.
    std::vector<TGenEventTypeRow> rows = allSelected(t.db);
    ASSERT_EQ(rows.size(), 2u);
    rows[1].Events[1].Checked = false;

    Project p;
    TGenEventImport import(&p.df);
    QSignalSpy started(&import, &TGenEventImport::importStarted);
    QSignalSpy added(&import, &TGenEventImport::topicImported);
    QSignalSpy finished(&import, &TGenEventImport::importFinished);
    TGenImportChoices choices;
    choices.Subject = t.subject;
    choices.Time = {false, true, MakeFlexDateRange(MakeFlexDate(-100), MakeFlexDate(1950), rtBetween)};
    choices.NewCategory = true;
    choices.NewCategoryTitle = QStringLiteral("smith");
    // NewCategory with a title makes the import create the category "smith" and put every added
    // topic in it.
    const TGenImportResult result = import.Run(rows, choices);
    EXPECT_EQ(result.Added, 4);
    EXPECT_EQ(result.Failed, 0);
    EXPECT_FALSE(result.Aborted);
    EXPECT_TRUE(result.Messages.isEmpty()) << s(result.Messages.join(u'\n'));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    ASSERT_EQ(added.count(), 4);
    ASSERT_EQ(categoryTitles(p.df), QStringList{QStringLiteral("smith")});
    const qint64 categoryID = p.df.Categories()->GetCategory(0)->ID;
    // topicImported passes the new topic's ID as its first argument, once per topic and in the
    // same order as the topic list.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(added[i][0].toLongLong(), p.df.Topics()->GetTopic(i)->ID);

    const std::vector<StoredTopic> stored = storedTopics(p.path);
    ASSERT_EQ(stored.size(), 4u);
    struct Expected {
        const char *title;
        TFlexDateRange date;
        TTopicStatus status;
        QStringList outline, paragraphs;
        bool document;
    };
    // Expected per topic: the place goes into the outline as "Place: ...", the note is split at
    // "\r\n" and "\n" into paragraphs, and the description "Letters" appears only in the title. An
    // event with neither place nor note stores a NULL document. Only the two topics that have both
    // a date and a document are expected in progress.
    const Expected expected[] = {
        {"John Paul Smith was born", d1900, tsInProgress, {QStringLiteral("Place: Kraków, Polska")},
         {QStringLiteral("Line one"), polish}, true},
        {"John Smith (Father) was born", bc50, tsNone, {}, {}, false},
        {"Mary Jones (Mother) was born", ClearedFlexDateRange(), tsNone, {QStringLiteral("Place: Łódź")}, {}, true},
        {"John Paul Smith: Note; Letters", d1900, tsInProgress, {},
         {QStringLiteral("Москва"), QStringLiteral("東京"), QStringLiteral("🙂 ok")}, true},
    };
    for (size_t i = 0; i < stored.size(); ++i) {
        const StoredTopic &st = stored[i];
        const Expected &e = expected[i];
        EXPECT_EQ(s(st.title), e.title);
        // A date range is stored as start, end and modifier keys, so it is rebuilt from those keys
        // before comparing.
        EXPECT_EQ(KeysToFlexDateRange(st.start, st.end, uint8_t(st.mods)), e.date) << e.title;
        EXPECT_EQ(st.status, TopicStatusToByte(e.status)) << e.title;
        EXPECT_EQ(st.category, categoryID) << e.title;
        EXPECT_EQ(!st.dataNull, e.document) << e.title;
        if (e.document) {
            const DocumentText text = documentText(st.data);
            EXPECT_EQ(text.outline, e.outline) << e.title;
            EXPECT_EQ(text.paragraphs, e.paragraphs) << e.title;
        }
    }

    // Memory holds what the file holds, and the dates come back after closing and opening again.
    EXPECT_EQ(memoryTitles(p.df), storedTitles(p.path));
    // Closing and opening again drops the memory state, so the checks below read only what was
    // saved: the BC range, the link to the category and the inflated document.
    p.df.Close();
    p.df.Open(p.path);
    ASSERT_EQ(p.df.Topics()->Count(), 4);
    EXPECT_EQ(p.df.Topics()->GetTopic(1)->DateRange(), bc50);
    EXPECT_EQ(p.df.Topics()->GetTopic(1)->Category(), p.df.Categories()->GetCategory(0));
    EXPECT_EQ(p.df.Topics()->GetTopic(3)->GetDocument(), ZlibInflate(stored[3].data, 1 << 24));
}

TEST(GenealogyImport, FailedTopicIsSkippedAndFailedSettingsAreReported)
{
    // Three births: the subject's and the stranger's with place and note, the father's bare. Only
    // the stranger's, titled "Zed was born", is refused below.
    Tree t;
    TGenEventType *birth = t.type(QStringLiteral("Birth"), QStringLiteral("[Name] [WasWere] born"));
    t.event(birth, t.subject, {}, {}, QStringLiteral("Here"), QStringLiteral("note"));
    t.event(birth, t.stranger, {}, {}, QStringLiteral("Bad place"), QStringLiteral("note"));
    t.event(birth, t.father);
    Project p;
    // Saves the history type first, so the import writes its main-person keys into a project that
    // already has settings.
    p.df.Config()->HistoryType = htMyself;
    ASSERT_TRUE(p.df.Config()->Save());
    // The file refuses one topic and one settings key, as a constraint would.
    ASSERT_TRUE(p.df.Database()->Execute(QStringLiteral(
        "CREATE TRIGGER refuse_topic BEFORE INSERT ON Topics WHEN NEW.Title LIKE 'Zed%' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // Fires only when an existing Config row whose key is Deathdate is updated.
    ASSERT_TRUE(p.df.Database()->Execute(QStringLiteral(
        "CREATE TRIGGER refuse_key BEFORE UPDATE ON Config WHEN NEW.ConfigKey = 'Deathdate' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));

    TGenEventImport import(&p.df);
    QSignalSpy added(&import, &TGenEventImport::topicImported);
    TGenImportChoices choices;
    choices.Subject = t.subject;
    choices.Time = {true, true, {}};
    // FromNewProject makes Run also write the main-person settings after the topics, which is the
    // step the refuse_key trigger makes fail.
    choices.FromNewProject = true;
    const TGenImportResult result = import.Run(allSelected(t.db), choices);
    EXPECT_FALSE(result.Aborted);
    // A refused topic is counted as failed and the run goes on; it does not abort, and no
    // topicImported signal is sent for it.
    EXPECT_EQ(result.Added, 2);
    EXPECT_EQ(result.Failed, 1);
    EXPECT_EQ(added.count(), 2);
    EXPECT_FALSE(result.ConfigSaved);
    // The first message names the refused topic by title, the second reports the failed settings
    // step.
    ASSERT_EQ(result.Messages.size(), 2) << s(result.Messages.join(u'\n'));
    EXPECT_TRUE(result.Messages[0].contains(QStringLiteral("Zed was born"))) << s(result.Messages[0]);
    EXPECT_TRUE(result.Messages[1].contains(QStringLiteral("main persons"))) << s(result.Messages[1]);

    const QStringList titles{QStringLiteral("John Paul Smith was born"), QStringLiteral("John Smith (Father) was born")};
    EXPECT_EQ(storedTitles(p.path), titles);
    EXPECT_EQ(memoryTitles(p.df), titles);
    // No key of the failed settings step reached the file, and memory says so too.
    EXPECT_EQ(p.df.Config()->GivenName, QString());
    TWFDataFile again;
    p.df.Close();
    again.Open(p.path);
    EXPECT_EQ(again.Config()->GivenName, QString());
    EXPECT_EQ(again.Topics()->Count(), 2);
}

TEST(GenealogyImport, AWriteFailingHalfwayKeepsTheProjectAsItWas)
{
    Tree t;
    TGenEventType *birth = t.type(QStringLiteral("Birth"), QStringLiteral("[Name] [WasWere] born"));
    // 400 events, each with a place and a note repeated eight times, so the import makes many
    // writes across the file.
    for (int i = 0; i < 400; ++i)
        t.event(birth, t.subject, QString::number(i), MakeFlexDateRange(MakeFlexDate(1900 + i % 50)),
                QStringLiteral("Town %1").arg(i), QStringLiteral("A note that takes some room, number %1.").arg(i).repeated(8));
    const std::vector<TGenEventTypeRow> rows = allSelected(t.db);
    TGenImportChoices choices;
    choices.Subject = t.subject;
    choices.Time = {true, true, {}};
    choices.NewCategory = true;
    choices.NewCategoryTitle = QStringLiteral("Imported");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Life.wfst"));
    {
        TWFDataFile df;
        ASSERT_TRUE(df.CreateNew(path));
        df.Open(path);
        ASSERT_TRUE(df.Topics()->Add(QStringLiteral("Written before"), nullptr, {}, tsNone));
    }
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytesBefore = before.readAll();
    before.close();

    // The same rows are first imported into a copy with no fault injected, which counts how many
    // writes a full import makes. The counts show where a fault can land near the start, in the
    // middle and near the end.
    int writes = 0;
    {
        // A clean run in a copy counts the writes an import makes.
        const QString copy = dir.filePath(QStringLiteral("Count.wfst"));
        ASSERT_TRUE(QFile::copy(path, copy));
        FaultVfsScope faults("Count.wfst", 0);
        TWFDataFile df;
        df.Open(copy);
        EXPECT_EQ(TGenEventImport(&df).Run(rows, choices).Added, 400);
        writes = faults.writes();
    }
    // Enough writes are needed for 2, writes / 2 and writes - 1 to be separate points inside the
    // run.
    ASSERT_GT(writes, 10);

    // Each loop opens the original file again, so every fault hits a run that starts from the same
    // bytes.
    for (const int failAt : {2, writes / 2, writes - 1}) {
        FaultVfsScope faults("Life.wfst", failAt);
        TWFDataFile df;
        df.Open(path);
        TGenEventImport import(&df);
        QSignalSpy added(&import, &TGenEventImport::topicImported);
        QSignalSpy reloaded(&import, &TGenEventImport::projectReloaded);
        const TGenImportResult result = import.Run(rows, choices);
        ASSERT_TRUE(faults.failed()) << failAt;
        // A failed write aborts the whole run. No topic counts as added or is signalled, and
        // projectReloaded fires once as memory is reloaded from the file.
        EXPECT_TRUE(result.Aborted) << failAt;
        EXPECT_EQ(result.Added, 0) << failAt;
        EXPECT_FALSE(result.Messages.isEmpty()) << failAt;
        EXPECT_EQ(added.count(), 0) << failAt;
        EXPECT_EQ(reloaded.count(), 1) << failAt;
        EXPECT_EQ(memoryTitles(df), QStringList{QStringLiteral("Written before")}) << failAt;
        EXPECT_TRUE(categoryTitles(df).isEmpty()) << failAt;
        df.Close();
        // No journal file may be left behind, and the file's bytes must equal those before the
        // run, so the single earlier topic is all it holds.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal"))) << failAt;
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_TRUE(after.readAll() == bytesBefore) << failAt;
        EXPECT_EQ(storedTitles(path), QStringList{QStringLiteral("Written before")}) << failAt;
    }
}

// Each case gives the history type, the two sexes and the slot each person is expected in. For a
// family the table places a man in slot one and a woman or a person of unknown sex in slot two;
// the same-sex and mixed rows give the order between two persons.
TEST(GenealogyImport, MainPersonsByHistoryTypeAndSex)
{
    struct Case {
        THistoryType history;
        uint8_t subjectSex;
        int spouseSex; // -1: no spouse
        const char *person1, *person2; // "subject", "spouse" or "" for none
    };
    const Case cases[] = {
        {htMyself, 1, -1, "subject", ""},
        {htMyself, 2, -1, "subject", ""},
        {htAnotherIndividual, 0, -1, "subject", ""},
        {htFamily, 1, 2, "subject", "spouse"},
        {htFamily, 2, 1, "spouse", "subject"},
        {htFamily, 0, 0, "spouse", "subject"},
        {htFamily, 2, -1, "", "subject"},
        {htFamily, 0, -1, "", "subject"},
        // Each main person once: a man alone, and couples of one sex.
        {htFamily, 1, -1, "subject", ""},
        {htFamily, 1, 1, "subject", "spouse"},
        {htFamily, 2, 2, "spouse", "subject"},
        {htFamily, 1, 0, "subject", "spouse"},
        {htFamily, 0, 2, "spouse", "subject"},
    };
    for (const Case &c : cases) {
        TGenDatabase db;
        TGenReader r(&db);
        TGenIndiv *subject = r.AddIndividual(1, u"Anna Maria", u"Kowalska", c.subjectSex);
        // The subject's date range starts on 4 May 1920; the settings are expected to keep only
        // that start date.
        r.AddIndividualEvent(nullptr, subject, MakeFlexDateRange(MakeFlexDate(1920, 5, 4), MakeFlexDate(1921), rtBetween),
                             nullptr, {}, {}, true, false, false, false);
        TGenIndiv *spouse = c.spouseSex < 0 ? nullptr : r.AddIndividual(2, u"Piotr", u"Nowak", uint8_t(c.spouseSex));
        if (spouse)
            r.AddIndividualEvent(nullptr, spouse, MakeFlexDateRange(MakeFlexDate(1990)), nullptr, {}, {}, false, false,
                                 true, false);
        TGenIndiv *p1 = nullptr, *p2 = nullptr;
        ChooseMainPersons(c.history, subject, spouse, p1, p2);
        // p == spouse alone would also match a null p when there is no spouse, so the extra p test
        // keeps an empty slot labelled "".
        auto which = [&](TGenIndiv *p) { return std::string(p == subject ? "subject" : p == spouse && p ? "spouse" : ""); };
        const std::string label = std::to_string(c.history) + "/" + std::to_string(c.subjectSex) + "/" +
                                  std::to_string(c.spouseSex);
        EXPECT_EQ(which(p1), c.person1) << label;
        EXPECT_EQ(which(p2), c.person2) << label;

        // The keys as the project file keeps them; a person left out leaves its keys alone.
        Project p;
        TWFConfig &config = *p.df.Config();
        config.HistoryType = c.history;
        // Both surnames are preset to "Kept" so that a slot the choice leaves empty can be seen to
        // keep its old key.
        config.Surname = config.Surname2 = QStringLiteral("Kept");
        ASSERT_TRUE(config.Save());
        TGenImportChoices choices;
        choices.Subject = subject;
        choices.Spouse = spouse;
        choices.FromNewProject = true;
        // No rows are passed, so the run only writes the main-person settings and the result
        // reports whether they were saved.
        const TGenImportResult result = TGenEventImport(&p.df).Run({}, choices);
        EXPECT_TRUE(result.ConfigSaved) << label;
        p.df.Close();
        p.df.Open(p.path);
        auto check = [&](const std::string &who, const QString &given, const QString &surname, uint8_t sex,
                         const TFlexDate &birth, const TFlexDate &death, const char *slot) {
            if (who.empty()) {
                EXPECT_EQ(surname, QStringLiteral("Kept")) << label << slot;
                return;
            }
            const TGenIndiv *person = who == "subject" ? subject : spouse;
            EXPECT_EQ(given, person->GetGivenNames()) << label << slot;
            EXPECT_EQ(surname, person->GetSurname()) << label << slot;
            // The settings store sex differently from the genealogy: 1 becomes 0, 2 becomes 1, and
            // anything else becomes 2.
            EXPECT_EQ(sex, person->Sex == 1 ? 0 : person->Sex == 2 ? 1 : 2) << label << slot;
            EXPECT_EQ(birth, person->GetBirthDate().StartDate) << label << slot;
            EXPECT_EQ(death, person->GetDeathDate().StartDate) << label << slot;
        };
        const TWFConfig &stored = *p.df.Config();
        check(c.person1, stored.GivenName, stored.Surname, stored.Sex, stored.Birthdate, stored.Deathdate, " person 1");
        // For other history types only the first slot is checked, since the settings keep a second
        // person only for a family.
        if (c.history == htFamily) // the settings keep a second person for a family only
            check(c.person2, stored.GivenName2, stored.Surname2, stored.Sex2, stored.Birthdate2, stored.Deathdate2,
                  " person 2");
        // The known-as name is expected to copy the first person's given names whenever that slot
        // is filled.
        if (!std::string(c.person1).empty()) {
            EXPECT_EQ(stored.KnownAs, stored.GivenName) << label;
        }
    }
}

// Writes a generated GEDCOM of 300 individuals, reads it back with the GEDCOM reader, and imports
// every event with all times allowed.
TEST(GenealogyImport, AGeneratedFileEndToEnd)
{
    genfiles::TreeOptions tree;
    tree.Individuals = 300;
    tree.Rich = true;
    QTemporaryDir dir;
    const QString gedcom = dir.filePath(QStringLiteral("tree.ged"));
    QFile file(gedcom);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(genfiles::GeneratedGedcom(tree));
    file.close();
    TGenDatabase db;
    ASSERT_TRUE(db.Open(gedcom, GenReaderClass<TGedcomReader>()));
    ComputeRelationships(&db, db.Individuals.Items(0), nullptr);
    Project p;
    TGenImportChoices choices;
    choices.Subject = db.Individuals.Items(0);
    choices.Time = {true, true, {}};
    const TGenImportResult result = TGenEventImport(&p.df).Run(allSelected(db), choices);
    // Every event in the database, individual and family alike, is expected to become one topic,
    // both in the file and in memory.
    EXPECT_EQ(result.Added, db.Events.Count());
    EXPECT_EQ(int(storedTopics(p.path).size()), db.Events.Count());
    EXPECT_EQ(p.df.Topics()->Count(), db.Events.Count());
}

} // namespace
