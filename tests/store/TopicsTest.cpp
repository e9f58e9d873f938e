#include "store/Categories.h"
#include "store/Repositories.h"
#include "store/ToDo.h"
#include "store/Topics.h"
#include "store/ZlibStreams.h"
#include "common/FlexPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A new project file with every table of this layer, and linked topic and category lists.
class Project : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("Story.wfst");
        ASSERT_TRUE(db.CreateNew(path));
        ASSERT_TRUE(categories.CreateTable()) << db.LastError().toStdString();
        ASSERT_TRUE(topics.CreateTable()) << db.LastError().toStdString();
        ASSERT_TRUE(TWFToDos(&db).CreateTable()) << db.LastError().toStdString();
        ASSERT_TRUE(TWFRepositories(&db).CreateTable()) << db.LastError().toStdString();
    }

    // One value read back with raw SQL, bypassing the objects under test.
    QVariant cell(const QString &sql, const TWFParams &params = {})
    {
        auto q = db.OpenQuery(sql, params);
        // A missing row gives the text "<no row>" and a NULL column gives an invalid QVariant, so
        // tests can tell an absent row from a NULL value.
        if (q->Eof())
            return QVariant(QStringLiteral("<no row>"));
        if (q->IsNull(0))
            return QVariant();
        // Every non-NULL value comes back as text, so numeric columns are compared as strings such
        // as "0" or "255".
        return QVariant(q->AsString(0));
    }
    double modifiedInRow(int32_t id)
    {
        // There is no Eof check here, so callers must pass the ID of a row that exists.
        return db.OpenQuery("SELECT Modified FROM Topics WHERE ID=?", {id})->AsDouble(0);
    }

    // Members are destroyed in reverse order, so the lists go before db, and the temporary
    // directory holding the file is removed last.
    QTemporaryDir dir;
    QString path;
    TWFDatabase db;
    // The two lists point at each other. categories is built first and only takes the address of
    // topics, which is constructed on the next line.
    TWFCategories categories{&db, &topics};
    TWFTopics topics{&db, &categories};
};

// A June-to-August 1969 range of type rtFromTo, used as the ordinary date in most tests.
const TFlexDateRange Summer1969 = MakeFlexDateRange(MakeFlexDate(1969, 6), MakeFlexDate(1969, 8), rtFromTo);

TEST_F(Project, AddWritesEveryColumn)
{
    TWFCategory *travel = categories.Add("Travel");
    ASSERT_NE(travel, nullptr);
    const double before = NowDays();
    // The quotes and apostrophe in the title check that text is bound as a parameter and stored
    // unchanged.
    TWFTopic *t = topics.Add("Road trip: the \"long\" way's end", travel, Summer1969, tsWaiting);
    ASSERT_NE(t, nullptr);
    EXPECT_GT(t->ID, 0);

    auto q = db.OpenQuery("SELECT Title, DateStart, DateEnd, DateMods, Category, Status, Deleted, Created, Modified, "
                          "typeof(Created) FROM Topics WHERE ID=?",
                          {t->ID});
    ASSERT_FALSE(q->Eof());
    TFlexDateKey start, end;
    uint8_t type;
    // The expected keys come from the same conversion the store uses, so the test compares stored
    // columns with the keys, not with literal numbers.
    FlexDateRangeToKeys(Summer1969, start, end, type);
    EXPECT_EQ(q->AsString(0), "Road trip: the \"long\" way's end");
    EXPECT_EQ(q->AsInt64(1), start);
    EXPECT_EQ(q->AsInt64(2), end);
    EXPECT_EQ(q->AsInt64(3), type);
    EXPECT_EQ(q->AsInt64(4), travel->ID);
    // tsWaiting is stored as 200 in Status, and a new row is stored with Deleted 0.
    EXPECT_EQ(q->AsInt64(5), 200);
    EXPECT_EQ(q->AsInt64(6), 0);
    EXPECT_EQ(q->AsDouble(7), t->Created());
    EXPECT_EQ(q->AsDouble(8), t->Modified());
    // Created must be stored with SQLite's real type, not as text or an integer.
    EXPECT_EQ(q->AsString(9), "real");
    EXPECT_GE(t->Created(), before);
    // Created must fall at or after the time read before Add, and less than 1.0/24 later.
    EXPECT_LT(t->Created() - before, 1.0 / 24);

    TWFTopic *untitled = topics.Add("", nullptr, ClearedFlexDateRange(), tsNone);
    ASSERT_NE(untitled, nullptr);
    EXPECT_FALSE(cell("SELECT Title FROM Topics WHERE ID=?", {untitled->ID}).isValid()) << "empty title is NULL";
    // A null category is stored as 0, not as NULL.
    EXPECT_EQ(cell("SELECT Category FROM Topics WHERE ID=?", {untitled->ID}).toString(), "0");

    TWFTopic *longTitle = topics.Add(QString(300, 'x'), nullptr, ClearedFlexDateRange(), tsNone);
    // A 300-character title is cut to 255 characters on insert.
    EXPECT_EQ(cell("SELECT length(Title) FROM Topics WHERE ID=?", {longTitle->ID}).toInt(), 255);
    EXPECT_EQ(topics.Count(), 3);

    // A detached list stores nothing and returns nothing.
    TWFTopics detached(nullptr);
    // A list with no database stores nothing: Add returns null and Load returns false.
    EXPECT_EQ(detached.Add("x", nullptr, Summer1969, tsNone), nullptr);
    EXPECT_FALSE(detached.Load());
}

TEST_F(Project, SettersWriteThroughOnlyOnChange)
{
    TWFCategory *family = categories.Add("Family");
    TWFCategory *school = categories.Add("School");
    TWFTopic *t = topics.Add("First day", school, Summer1969, tsNone);
    ASSERT_NE(t, nullptr);

    // Unchanged values write nothing: a marker in the row survives and Modified stays as it was.
    ASSERT_TRUE(db.Execute("UPDATE Topics SET Modified=1.5 WHERE ID=?", {t->ID}));
    // The in-memory Modified is recorded after the marker is written to the row, so both the row
    // and memory can be checked for being left alone.
    const double memoryModified = t->Modified();
    t->SetCategory(school);
    t->SetStatus(tsNone);
    t->Update("First day", school, Summer1969, tsNone);
    // Had any of the three calls written, the row would carry a fresh time instead of the 1.5
    // marker.
    EXPECT_EQ(modifiedInRow(t->ID), 1.5);
    EXPECT_EQ(t->Modified(), memoryModified);

    struct Step {
        const char *what;
        std::function<void()> change;
        QString column;
        QString expected;
    };
    TFlexDateKey key1970, end1970;
    uint8_t type1970;
    // The expected DateStart for the single year 1970 is derived with the store's own conversion.
    FlexDateRangeToKeys(MakeFlexDateRange(MakeFlexDate(1970)), key1970, end1970, type1970);
    const Step steps[] = {
        {"status", [&] { t->SetStatus(tsComplete); }, "Status", "255"},
        {"category", [&] { t->SetCategory(family); }, "Category", QString::number(family->ID)},
        {"unfiled", [&] { t->SetCategory(nullptr); }, "Category", "0"},
        {"case of title", [&] { t->Update("First Day", nullptr, Summer1969, tsComplete); }, "Title", "First Day"},
        {"range", [&] { t->Update("First Day", nullptr, MakeFlexDateRange(MakeFlexDate(1970)), tsComplete); },
         "DateStart", QString::number(key1970)},
        {"update all", [&] { t->Update("x: y", school, Summer1969, tsInProgress); }, "Status", "100"},
    };
    // The marker is reset before every step, so each step shows its own write. One failing step
    // does not hide the next.
    for (const Step &s : steps) {
        ASSERT_TRUE(db.Execute("UPDATE Topics SET Modified=1.5 WHERE ID=?", {t->ID}));
        s.change();
        EXPECT_EQ(cell("SELECT " + s.column + " FROM Topics WHERE ID=?", {t->ID}).toString(), s.expected) << s.what;
        // The row and memory must carry the same new Modified time, and it must be past the
        // marker.
        EXPECT_EQ(modifiedInRow(t->ID), t->Modified()) << s.what;
        EXPECT_GT(t->Modified(), 1.5) << s.what;
    }
    // The last step also changed the title and the category, which its Step only checks through
    // Status.
    EXPECT_EQ(cell("SELECT Title FROM Topics WHERE ID=?", {t->ID}).toString(), "x: y");
    EXPECT_EQ(cell("SELECT Category FROM Topics WHERE ID=?", {t->ID}).toString(), QString::number(school->ID));

    // A detached topic changes memory only.
    TWFTopic loose;
    // A default-constructed topic has no database. Its setters update memory only, and it reads
    // back an empty document.
    loose.SetStatus(tsWaiting);
    loose.Update("loose", nullptr, Summer1969, tsWaiting);
    EXPECT_EQ(loose.Title(), "loose");
    EXPECT_EQ(loose.GetDocument(), QByteArray());
}

TEST_F(Project, LoadReadsLiveTopicsAndResolvesCategories)
{
    TWFCategory *work = categories.Add("Work");
    TWFCategory *gone = categories.Add("Gone");
    const int32_t goneID = gone->ID;
    topics.Add("A", work, Summer1969, tsInProgress);
    // B is given a date with a negative year, but it is marked deleted below, so Load never reads
    // it.
    TWFTopic *b = topics.Add("B", nullptr, MakeFlexDateRange(MakeFlexDate(-44, 3, 15)), tsComplete);
    topics.Add("C", nullptr, ClearedFlexDateRange(), tsNone);
    // The third topic added, C, sits at index 2.
    const int32_t cID = topics.GetTopic(2)->ID;
    // C is pointed at a category that is then removed, so its Category ID no longer matches any
    // row.
    ASSERT_TRUE(db.Execute("UPDATE Topics SET Category=? WHERE ID=?", {goneID, cID}));
    ASSERT_TRUE(db.Execute("DELETE FROM Categories WHERE ID=?", {goneID})); // left dangling by another tool
    ASSERT_TRUE(db.Execute("UPDATE Topics SET Deleted=1 WHERE ID=?", {b->ID}));

    // Fresh lists read everything back from the file. The categories are loaded first so that
    // topics2 can resolve its category IDs to cats2's objects.
    TWFCategories cats2(&db);
    TWFTopics topics2(&db, &cats2);
    ASSERT_TRUE(cats2.Load());
    ASSERT_TRUE(topics2.Load());
    // B is marked deleted, so only A and C are loaded.
    ASSERT_EQ(topics2.Count(), 2);
    const TWFTopic *a = topics2.GetTopic(0);
    EXPECT_EQ(a->Title(), "A");
    ASSERT_NE(a->Category(), nullptr);
    EXPECT_EQ(a->Category(), cats2.FindByID(work->ID));
    EXPECT_EQ(a->DateRange(), Summer1969);
    EXPECT_EQ(a->Status(), tsInProgress);
    // Created survives the store-and-load round trip exactly.
    EXPECT_EQ(a->Created(), topics.GetTopic(0)->Created());
    EXPECT_EQ(topics2.GetTopic(1)->Category(), nullptr) << "a missing category ID gives an unfiled topic";
    EXPECT_NE(topics2.FindTopic(cID), nullptr);

    // Without categories to look in, every topic is unfiled.
    TWFTopics bare(&db);
    ASSERT_TRUE(bare.Load());
    // A list built without categories still loads, but every topic comes back unfiled.
    EXPECT_EQ(bare.GetTopic(0)->Category(), nullptr);

    db.Close();
    // Once the database is closed, Load reports the failure by throwing EWFDatabaseError instead
    // of returning false.
    EXPECT_THROW(topics2.Load(), EWFDatabaseError);
}

TEST_F(Project, DocumentRoundTripIsOneZlibStream)
{
    TWFTopic *t = topics.Add("Doc", nullptr, Summer1969, tsNone);
    // A topic whose Data was never set reads back as an empty array, not as an error.
    EXPECT_EQ(t->GetDocument(), QByteArray()) << "never had a document";

    QByteArray big;
    for (int i = 0; i < 40000; ++i)
        big += QByteArray::number(i * 7919 % 100003) + (i % 13 ? " " : "\n"); // several 32 KB pieces each way
    const QByteArray docs[] = {QByteArray("<wfxml version=\"1\"/>"), big};
    for (const QByteArray &doc : docs) {
        // The marker is reset for each document, so each SetDocument must move Modified on its
        // own.
        ASSERT_TRUE(db.Execute("UPDATE Topics SET Modified=1.5 WHERE ID=?", {t->ID}));
        t->SetDocument(doc);
        const QByteArray stored = db.OpenQuery("SELECT Data FROM Topics WHERE ID=?", {t->ID})->AsBlob(0);
        ASSERT_GE(stored.size(), 2);
        // 0x78 0x9C is the zlib header for a 32 KB window at the default level, so Data holds one
        // bare zlib stream with nothing before it.
        EXPECT_EQ(uint8_t(stored[0]), 0x78);
        EXPECT_EQ(uint8_t(stored[1]), 0x9C);
        EXPECT_EQ(t->GetDocument(), doc);
        EXPECT_EQ(modifiedInRow(t->ID), t->Modified());
        EXPECT_GT(t->Modified(), 1.5);
    }
    // An empty document is stored as a zero-length value and reads back empty.
    t->SetDocument(QByteArray());
    EXPECT_EQ(cell("SELECT length(Data) FROM Topics WHERE ID=?", {t->ID}).toInt(), 0);
    EXPECT_EQ(t->GetDocument(), QByteArray());
}

TEST_F(Project, DamagedDocumentsThrow)
{
    TWFTopic *t = topics.Add("Doc", nullptr, Summer1969, tsNone);
    QByteArray doc;
    for (int i = 0; i < 5000; ++i)
        doc += "line " + QByteArray::number(i) + "\n";
    // A valid stream, cut down in different ways below.
    const QByteArray good = ZlibDeflate(doc);
    const QByteArray bad[] = {
        good.left(good.size() / 2),       // truncated: no end of stream
        good.left(good.size() - 4),       // everything but the checksum
        QByteArray("not compressed"),     // garbage
        QByteArray::fromHex("789c") + QByteArray(64, '\xFF'),
    };
    for (const QByteArray &data : bad) {
        // Each damaged value is written straight into Data, bypassing SetDocument.
        ASSERT_TRUE(db.Execute("UPDATE Topics SET Data=? WHERE ID=?", {data, t->ID}));
        // GetDocument must throw rather than return a partial or empty document. The streamed size
        // names the failing case.
        EXPECT_THROW(t->GetDocument(), EWFError) << data.size();
    }
    // The size cap: a small stream that unpacks beyond the limit is refused, not unpacked.
    const QByteArray bomb = ZlibDeflate(QByteArray(1 << 20, '\0'));
    EXPECT_THROW(ZlibInflate(bomb, 1000), EWFCompressionError);
    // The limit is inclusive: a stream that unpacks to exactly 1 << 20 bytes is accepted with a
    // cap of 1 << 20.
    EXPECT_EQ(ZlibInflate(bomb, 1 << 20).size(), 1 << 20);
    // Empty input is an error, not an empty result.
    EXPECT_THROW(ZlibInflate(QByteArray(), 100), EWFCompressionError);
}

TEST_F(Project, DocumentsThatCannotBeWrittenThrow)
{
    TWFTopic *t = topics.Add("Doc", nullptr, Summer1969, tsNone);
    t->SetDocument("<wfxml>kept</wfxml>");
    // The time of the last good save, which a refused write must leave alone.
    const double modified = t->Modified();

    // A write the database refuses (as on a full disk) is an error, never a save.
    ASSERT_TRUE(db.Execute("CREATE TRIGGER refuse BEFORE UPDATE ON Topics BEGIN SELECT RAISE(ABORT, 'refused'); END"))
        << db.LastError().toStdString();
    EXPECT_THROW(t->SetDocument("<wfxml>lost</wfxml>"), EWFDatabaseError);
    // The failed write leaves Modified in memory unchanged.
    EXPECT_EQ(t->Modified(), modified);
    ASSERT_TRUE(db.Execute("DROP TRIGGER refuse"));
    // After the trigger is dropped, the earlier document is still the one stored.
    EXPECT_EQ(t->GetDocument(), "<wfxml>kept</wfxml>");

    // A dump onto a full disk is refused instead of handing back a document cut short.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        // On systems with /dev/full, every write there fails with no space left, so a dump must
        // throw instead of returning a short file.
        EXPECT_THROW(t->DumpDocument(QStringLiteral("/dev/full")), EWFError);
    }
}

TEST_F(Project, DumpAndLoadDump)
{
    TWFTopic *t = topics.Add("Doc", nullptr, Summer1969, tsNone);
    const QByteArray doc = "<wfxml><outline/></wfxml>";
    t->SetDocument(doc);

    auto named = t->DumpDocument(dir.filePath("dump.xml"));
    // DumpDocument returns an owning file handle that is open and rewound to the start, ready to
    // read.
    ASSERT_TRUE(named);
    EXPECT_EQ(named->pos(), 0);
    EXPECT_EQ(named->readAll(), doc);

    // An empty name makes a new file in the system temp folder whose name starts with '~'. The
    // caller deletes it.
    auto temp = t->DumpDocument(QString());
    const QFileInfo info(temp->fileName());
    EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(info.fileName().startsWith('~'));
    EXPECT_EQ(temp->readAll(), doc);
    temp->remove();

    // Reading a dump back stores it (the file's whole content).
    named->resize(0);
    named->write("<wfxml>edited</wfxml>");
    // LoadDump stores the file's whole content and leaves the file rewound to position 0.
    t->LoadDump(named.get());
    EXPECT_EQ(named->pos(), 0);
    EXPECT_EQ(t->GetDocument(), "<wfxml>edited</wfxml>");
    // The test only requires that a null file is accepted without an exception.
    t->LoadDump(nullptr);

    // A damaged value dumps what could be unpacked and says nothing.
    const QByteArray packed = ZlibDeflate(QByteArray(100000, 'z'));
    // The last 10 bytes of the stream are cut off, which removes its end and checksum.
    ASSERT_TRUE(db.Execute("UPDATE Topics SET Data=? WHERE ID=?", {packed.left(packed.size() - 10), t->ID}));
    auto partial = t->DumpDocument(dir.filePath("partial.xml"));
    // Unlike GetDocument, a dump of damaged data does not throw. It writes whatever unpacked, from
    // 1 to 100000 bytes here.
    EXPECT_GT(partial->size(), 0);
    EXPECT_LE(partial->size(), 100000);

    // A path in a folder that does not exist is reported with EWFError.
    EXPECT_THROW(t->DumpDocument(dir.filePath("no/such/folder/x.xml")), EWFError);
}

TEST(NewTempFileName, MakesDistinctEmptyFiles)
{
    // Each call creates a real empty file, so two calls cannot return the same name.
    const QString a = NewTempFileName();
    const QString b = NewTempFileName();
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).isFile());
    EXPECT_EQ(QFileInfo(a).size(), 0);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith('~'));
    QFile::remove(a);
    QFile::remove(b);
}

TEST_F(Project, DeleteMarksTopicAndToDoRowsThenPurge)
{
    TWFTopic *keep = topics.Add("Keep", nullptr, Summer1969, tsNone);
    TWFTopic *drop = topics.Add("Drop", nullptr, Summer1969, tsNone);
    const int32_t keepID = keep->ID;
    const int32_t dropID = drop->ID;
    for (int32_t id : {keepID, dropID, dropID})
        ASSERT_TRUE(db.Execute("INSERT INTO ToDo (Topic, Task) VALUES (?, 'ask')", {id}));

    // Delete only marks the rows (Deleted=1) and removes the object from memory. Purge later
    // removes the marked rows.
    EXPECT_TRUE(topics.Delete(drop));
    EXPECT_EQ(topics.Count(), 1);
    EXPECT_EQ(topics.FindTopic(dropID), nullptr);
    EXPECT_EQ(cell("SELECT Deleted FROM Topics WHERE ID=?", {dropID}).toString(), "1");
    EXPECT_EQ(cell("SELECT Deleted FROM Topics WHERE ID=?", {keepID}).toString(), "0");
    EXPECT_EQ(cell("SELECT count(*) FROM ToDo WHERE Topic=? AND Deleted=1", {dropID}).toString(), "2");
    EXPECT_EQ(cell("SELECT count(*) FROM ToDo WHERE Topic=? AND Deleted=0", {keepID}).toString(), "1");
    // A null topic is refused with false.
    EXPECT_FALSE(topics.Delete(nullptr));

    topics.Purge();
    TWFToDos(&db).Purge();
    EXPECT_EQ(cell("SELECT count(*) FROM Topics").toString(), "1");
    EXPECT_EQ(cell("SELECT count(*) FROM ToDo").toString(), "1");

    // A failing statement still takes the object out of memory, and says so.
    TWFTopic *other = topics.Add("Other", nullptr, Summer1969, tsNone);
    ASSERT_TRUE(db.Execute("DROP TABLE ToDo"));
    EXPECT_FALSE(topics.Delete(other));
    EXPECT_EQ(topics.Count(), 1);
}

TEST_F(Project, IDsAreNeverReused)
{
    TWFTopic *t = topics.Add("One", nullptr, Summer1969, tsNone);
    const int32_t first = t->ID;
    topics.Delete(t);
    topics.Purge();
    TWFTopic *next = topics.Add("Two", nullptr, Summer1969, tsNone);
    // Even after the row is purged, the next Add must get a larger ID, so IDs cannot come from the
    // highest row still present.
    EXPECT_GT(next->ID, first);
}

// Row IDs are 64-bit in SQLite. A topic whose ID passes 2^32 must not be taken for the topic whose ID
// has the same low 32 bits, nor read or overwrite that topic's document.
TEST_F(Project, RowIDsPast32BitsStayApart)
{
    // 2^32 + 2 has the same low 32 bits as the low topic's ID 2, and 2^32 + 1 matches category 1
    // the same way.
    const qint64 high = (qint64(1) << 32) + 2;
    const qint64 highCategory = (qint64(1) << 32) + 1;
    ASSERT_TRUE(db.Execute("INSERT INTO Categories (ID, Title) VALUES (1, 'Low'), (?, 'High')", {highCategory}));
    ASSERT_TRUE(db.Execute("INSERT INTO Topics (ID, Title, Category) VALUES (2, 'Low', 1), (?, 'High', ?)",
                           {high, highCategory}));
    ASSERT_TRUE(categories.Load());
    ASSERT_TRUE(topics.Load());
    ASSERT_EQ(categories.Count(), 2);
    ASSERT_EQ(topics.Count(), 2);

    TWFTopic *low = topics.FindTopic(2);
    TWFTopic *topic = topics.FindTopic(high);
    ASSERT_TRUE(low && topic);
    EXPECT_EQ(topic->Title(), "High");
    EXPECT_EQ(topic->ID, high);
    ASSERT_NE(topic->Category(), nullptr);
    EXPECT_EQ(topic->Category()->Title(), "High");
    EXPECT_EQ(categories.FindByID(highCategory)->Title(), "High");
    EXPECT_EQ(categories.FindByID(1)->Title(), "Low");

    // Each topic writes its own document, and the reads check that neither write landed on the
    // other row.
    low->SetDocument("<wfxml>low</wfxml>");
    topic->SetDocument("<wfxml>high</wfxml>");
    EXPECT_EQ(low->GetDocument(), "<wfxml>low</wfxml>");
    EXPECT_EQ(topic->GetDocument(), "<wfxml>high</wfxml>");
    topic->SetStatus(tsComplete);
    // The status change on the high topic must leave row 2's Status at 0.
    EXPECT_EQ(cell("SELECT Status FROM Topics WHERE ID=2").toString(), "0");

    // New rows numbered past 2^32 are added like any other, and deleting one deletes that one.
    TWFTopic *next = topics.Add("Next", categories.FindByID(highCategory), Summer1969, tsNone);
    ASSERT_NE(next, nullptr);
    // New IDs continue from the highest existing one, so they also pass 2^32.
    EXPECT_EQ(next->ID, high + 1);
    TWFCategory *newer = categories.Add("Newer");
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(newer->ID, highCategory + 1);
    EXPECT_TRUE(topics.Delete(topic));
    // Deleting the high topic marks only its own row.
    EXPECT_EQ(cell("SELECT Deleted FROM Topics WHERE ID=2").toString(), "0");
    EXPECT_EQ(cell("SELECT Deleted FROM Topics WHERE ID=?", {high}).toString(), "1");
}

// DateMods and Status are written as single bytes. A value outside a byte (another tool, a damaged file)
// is an unknown value, read like every other unknown one, never as its low 8 bits.
TEST_F(Project, ByteColumnsOutsideAByteReadAsUnknown)
{
    const TFlexDateKey start = FlexDateToKey(MakeFlexDate(1969, 6));
    const TFlexDateKey end = FlexDateToKey(MakeFlexDate(1970, 6));
    struct Case {
        qint64 dateMods;
        qint64 status;
        uint8_t readAsMods;
        TTopicStatus readAsStatus;
    };
    // The first case is in range and is read as stored. In the second, 256 + 100 has a low byte of
    // 100, which would read as tsInProgress if cut to 8 bits. -156 has the same low byte in two's
    // complement, and (1 << 40) + 255 would give 255. Every out-of-range value must read as
    // rtSingle and tsNone.
    const Case cases[] = {
        {RangeTypeToByte(rtThrough), 100, RangeTypeToByte(rtThrough), tsInProgress}, // in range: as stored
        {256 + RangeTypeToByte(rtThrough), 256 + 100, RangeTypeToByte(rtSingle), tsNone},
        {-1, -156, RangeTypeToByte(rtSingle), tsNone},
        {(qint64(1) << 40) + 3, (qint64(1) << 40) + 255, RangeTypeToByte(rtSingle), tsNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dateMods << " / " << c.status);
        // The table is emptied for each case, so the one topic loaded is always that case's row.
        ASSERT_TRUE(db.Execute("DELETE FROM Topics"));
        ASSERT_TRUE(db.Execute("INSERT INTO Topics (Title, DateStart, DateEnd, DateMods, Status) "
                               "VALUES ('T', ?, ?, ?, ?)",
                               {qint64(start), qint64(end), c.dateMods, c.status}));
        ASSERT_TRUE(topics.Load());
        ASSERT_EQ(topics.Count(), 1);
        EXPECT_EQ(topics.GetTopic(0)->DateRange(), KeysToFlexDateRange(start, end, c.readAsMods));
        EXPECT_EQ(topics.GetTopic(0)->Status(), c.readAsStatus);
    }
}

// Only the program's own mark hides a topic and lets compaction purge it: anything else in Deleted
// (text, other numbers, NULL, as another tool may write) leaves the topic where it is.
TEST_F(Project, OnlyTheProgramsOwnDeletedMarkHidesAndPurges)
{
    // The integer 1 is the only mark that counts as deleted. Text, other numbers and NULL must all
    // leave the row live.
    const QVariant values[] = {0, 1, 2, -1, QStringLiteral("yes"), QStringLiteral("1x"), QVariant()};
    QStringList expectLive;
    for (const QVariant &value : values) {
        const QString title = value.isNull() ? QStringLiteral("NULL") : value.toString();
        ASSERT_TRUE(db.Execute("INSERT INTO Topics (Title, Deleted) VALUES (?, ?)", {title, value}));
        ASSERT_TRUE(db.Execute("INSERT INTO ToDo (Task, Deleted) VALUES (?, ?)", {title, value}));
        ASSERT_TRUE(db.Execute("INSERT INTO Repositories (Title, Deleted) VALUES (?, ?)", {title, value}));
        // The title "1" comes only from the integer 1, so it is the one row expected to be hidden
        // and purged.
        if (title != "1")
            expectLive << title;
    }
    // Collects the first column of every row of a query, in the query's order.
    const auto titles = [&](const QString &sql) {
        QStringList out;
        for (auto q = db.OpenQuery(sql); !q->Eof(); q->Next())
            out << q->AsString(0);
        return out;
    };

    ASSERT_TRUE(topics.Load());
    QStringList loaded;
    for (int i = 0; i < topics.Count(); ++i)
        loaded << topics.GetTopic(i)->Title();
    // Load hides only the row marked 1 and keeps the remaining rows in insertion order.
    EXPECT_EQ(loaded, expectLive);

    topics.Purge();
    TWFToDos(&db).Purge();
    TWFRepositories(&db).Purge();
    // All three Purge calls must remove exactly that same row and keep the others in ID order.
    EXPECT_EQ(titles("SELECT Title FROM Topics ORDER BY ID"), expectLive);
    EXPECT_EQ(titles("SELECT Task FROM ToDo ORDER BY ID"), expectLive);
    EXPECT_EQ(titles("SELECT Title FROM Repositories ORDER BY ID"), expectLive);
}

} // namespace
