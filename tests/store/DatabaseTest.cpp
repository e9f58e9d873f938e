/*
 * Tests the SQLite-backed project store: quoting of literals, conversion between day counts and
 * date-times, opening and creating project files, bound parameters, running one statement at a
 * time, nested transaction guards, and compaction. Compaction writes a temporary copy and renames
 * it over the project file. Each DatabaseFile test gets a fresh temporary folder and a TWFDatabase
 * with no connection, so it must call CreateNew or Open before running SQL. Faults are injected
 * through a replaceable rename function and through FaultVfs helpers that make opens fail once a
 * rename has happened. The in-memory item list's ID lookup and the topic status byte mapping are
 * tested at the end.
 */
#include "common/FaultVfs.h"
#include "common/TestFiles.h"

#include "store/Database.h"
#include "store/TopicStatus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString repeated(QChar c, int n)
{
    return QString(n, c);
}

TEST(DatabaseQuoting, QuoteStrTable)
{
    const QString a254 = repeated('a', 254);
    // Two UTF-16 units matter for the cut cases below: the pair sits at positions 254 and 255, so
    // a cut at 255 units would split it.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    struct Case {
        QString input;
        // A nonzero maxLen sends the case to QuoteStrMax with that limit in UTF-16 units, counted
        // before quotes are doubled.
        int maxLen; // 0: QuoteStr
        QString expected;
    };
    const Case cases[] = {
        {"", 0, "NULL"},
        {"it's", 0, "'it''s'"},
        {"a:b", 0, "'a:b'"},
        {"''", 0, "''''''"},
        {repeated('x', 300), 255, "'" + repeated('x', 255) + "'"},
        // The cut comes before doubling: a quote at position 255 is kept whole and the literal stays closed.
        {a254 + "'" + repeated('b', 20), 255, "'" + a254 + "''" + "'"},
        // A surrogate pair across the cut is dropped whole rather than split.
        {a254 + smile + "z", 255, "'" + a254 + "'"},
        {repeated('a', 253) + smile + "z", 255, "'" + repeated('a', 253) + smile + "'"},
        {"abc", 255, "'abc'"},
    };
    for (const Case &c : cases) {
        const QString got = c.maxLen ? TWFDatabase::QuoteStrMax(c.input, c.maxLen) : TWFDatabase::QuoteStr(c.input);
        EXPECT_EQ(got, c.expected) << c.input.left(40).toStdString();
    }
    // TextValue applies the same 255-unit cut as QuoteStrMax, as the next line shows: the pair
    // that straddles the cut is dropped whole.
    EXPECT_FALSE(TWFDatabase::TextValue("").isValid()); // empty texts are stored as NULL
    EXPECT_EQ(TWFDatabase::TextValue(a254 + smile).toString(), a254);
}

TEST(DatabaseTimes, DayCountsTable)
{
    struct Case {
        double days;
        QDateTime when;
    };
    // Day 0 is midnight on 1899-12-30. For 2.5, two whole days reach 1900-01-01 and the half day
    // adds 12:00. For -1.25, the whole part -1 gives 1899-12-29 and the fraction .25 counts
    // forward from midnight to 06:00, so a negative value keeps its time of day positive.
    const Case cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {2.5, QDateTime(QDate(1900, 1, 1), QTime(12, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {45000.75, QDateTime(QDate(2023, 3, 15), QTime(18, 0))},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DaysToDateTime(c.days), c.when) << c.days;
        EXPECT_DOUBLE_EQ(DateTimeToDays(c.when), c.days) << c.days;
    }
    // Values that are not numbers, or far beyond any representable date, give an invalid QDateTime
    // instead of a wrapped date.
    EXPECT_FALSE(DaysToDateTime(std::nan("")).isValid());
    EXPECT_FALSE(DaysToDateTime(1e300).isValid());
    // Conversion back is total: an invalid date-time maps to day 0.
    EXPECT_EQ(DateTimeToDays(QDateTime()), 0.0);
    // A value a hair below midnight rounds into the next day instead of an invalid time.
    EXPECT_EQ(DaysToDateTime(1.0 - 1e-12), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
}

class DatabaseFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The file is named but not yet created; the tests below decide whether it exists.
        path = dir.filePath("Story.wfst");
    }
    QTemporaryDir dir;
    QString path;
    // Starts with no connection; each test opens or creates the file itself.
    TWFDatabase db;
};

TEST_F(DatabaseFile, OpenRefusesMissingAndForeignFiles)
{
    EXPECT_FALSE(db.Open(path));
    EXPECT_FALSE(QFile::exists(path)) << "Open must never create a file";
    EXPECT_FALSE(db.IsConnected());
    // A failed Open still records the name it was given.
    EXPECT_EQ(db.FileName(), path);

    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The file exists but is not a database, so Open must check the content and not only whether
    // the file is there.
    text.write(QByteArray(4096, 'x'));
    text.close();
    EXPECT_FALSE(db.Open(path));
    EXPECT_FALSE(db.IsConnected());
    EXPECT_FALSE(db.LastError().isEmpty());

    EXPECT_FALSE(db.Open(dir.path())) << "a folder is not a project";
    EXPECT_FALSE(db.Open(QString()));
}

TEST_F(DatabaseFile, CreateNewReplacesFileAndMarksIt)
{
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a database");
    old.close();

    // CreateNew overwrites whatever file had the name instead of refusing it.
    ASSERT_TRUE(db.CreateNew(path));
    EXPECT_TRUE(db.IsConnected());
    EXPECT_FALSE(db.ReadOnly());
    auto q = db.OpenQuery("PRAGMA application_id");
    ASSERT_FALSE(q->Eof());
    // The application id stamped into the header is what lets a project file be told apart from
    // other SQLite files.
    EXPECT_EQ(q->AsInt64(0), TWFDatabase::ApplicationID);
    // The query is released before Close so no open statement is left on the connection.
    q.reset();

    db.Close();
    EXPECT_FALSE(db.IsConnected());
    EXPECT_EQ(db.FileName(), path);
    EXPECT_TRUE(db.Open(path));
}

TEST_F(DatabaseFile, ClosedConnectionFailsQuietlyOrThrows)
{
    // With no connection, Execute reports the failure through its return value and LastError,
    // while OpenQuery throws, because it has no result object to hand back.
    EXPECT_FALSE(db.Execute("CREATE TABLE t (x INTEGER)"));
    EXPECT_FALSE(db.LastError().isEmpty());
    EXPECT_THROW(db.OpenQuery("SELECT 1"), EWFDatabaseError);
    ASSERT_TRUE(db.CreateNew(path));
    EXPECT_FALSE(db.Execute("NOT SQL AT ALL"));
    try {
        db.OpenQuery("SELECT * FROM Missing");
        FAIL() << "a bad query must throw";
    } catch (const EWFError &e) { // the project's base type catches it
        // The error message names the missing table, so the SQLite message is passed on.
        EXPECT_TRUE(e.Message().contains("Missing"));
    }
}

TEST_F(DatabaseFile, BoundValuesRoundTrip)
{
    ASSERT_TRUE(db.CreateNew(path));
    ASSERT_TRUE(db.Execute("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, V)"));
    const QDateTime when(QDate(2001, 2, 3), QTime(4, 5, 6));
    // The values cover parameter-like and injection-like text, multibyte text, a blob with a zero
    // byte, a 64-bit integer, a negative int, a double, a null and a date-time, so each storage
    // class is bound once.
    const QVariant values[] = {
        QVariant(QStringLiteral("colon: ?1 :name @x $y")),
        QVariant(QStringLiteral("it's \"quoted\"; DROP TABLE t; --")),
        QVariant(QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80")),
        QVariant(QByteArray("\x00\x01\xFF", 3)),
        QVariant(qint64(1) << 40),
        QVariant(-7),
        QVariant(2.5),
        QVariant(),
        QVariant(when),
    };
    for (const QVariant &v : values)
        ASSERT_TRUE(db.Execute("INSERT INTO t (V) VALUES (?)", {v})) << db.LastError().toStdString();
    // Nine inserts into an empty AUTOINCREMENT table give the IDs 1 to 9.
    EXPECT_EQ(db.LastInsertID(), 9);

    // Binding 1 to "ID >= ?" selects all nine rows in insertion order.
    auto q = db.OpenQuery("SELECT V, typeof(V) FROM t WHERE ID >= ? ORDER BY ID", {1});
    EXPECT_EQ(q->AsString(0), values[0].toString());
    q->Next();
    EXPECT_EQ(q->AsString(0), values[1].toString());
    q->Next();
    EXPECT_EQ(q->AsString(0), values[2].toString());
    q->Next();
    EXPECT_EQ(q->AsBlob(0), values[3].toByteArray());
    // typeof reports blob, so a QByteArray is bound as a blob and not as text.
    EXPECT_EQ(q->AsString(1), "blob");
    q->Next();
    EXPECT_EQ(q->AsInt64(0), qint64(1) << 40);
    q->Next();
    EXPECT_EQ(q->AsInt64(0), -7);
    q->Next();
    EXPECT_EQ(q->AsDouble(0), 2.5);
    q->Next();
    EXPECT_TRUE(q->IsNull(0));
    // Reading a NULL as an integer yields 0 rather than failing.
    EXPECT_EQ(q->AsInt64(0), 0);
    q->Next();
    // A QDateTime is stored as its day count, so reading it back goes through AsDouble and
    // DaysToDateTime.
    EXPECT_EQ(DaysToDateTime(q->AsDouble(0)), when);
    q->Next();
    EXPECT_TRUE(q->Eof());
    q->Next(); // stepping past the end is harmless
    EXPECT_TRUE(q->Eof());
}

TEST_F(DatabaseFile, ExecuteRunsExactlyOneStatement)
{
    ASSERT_TRUE(db.CreateNew(path));
    ASSERT_TRUE(db.Execute("CREATE TABLE t (x INTEGER);"));
    // The trailing statement makes the whole call fail. The count of 1 at the end shows the INSERT
    // in front of it did not run either.
    EXPECT_FALSE(db.Execute("INSERT INTO t VALUES (1); DROP TABLE t"));
    EXPECT_TRUE(db.Execute("INSERT INTO t VALUES (1)"));
    // An empty list of bound values is not treated as binding NULL to the placeholder.
    EXPECT_FALSE(db.Execute("INSERT INTO t VALUES (?)", {}))
        << "a missing value is an error, not NULL";
    // Surplus values are rejected just like missing ones.
    EXPECT_FALSE(db.Execute("INSERT INTO t VALUES (?)", {1, 2}));
    auto q = db.OpenQuery("SELECT count(*) FROM t");
    EXPECT_EQ(q->AsInt64(0), 1);
}

TEST_F(DatabaseFile, TransactionGuardRollsBackUnlessCommitted)
{
    ASSERT_TRUE(db.CreateNew(path));
    ASSERT_TRUE(db.Execute("CREATE TABLE t (x INTEGER)"));
    {
        TWFTransaction tx(db);
        EXPECT_TRUE(tx.Active());
        EXPECT_TRUE(db.InTransaction());
        // This block never calls Commit, so the guard's destructor rolls back and 1 is absent from
        // the final result.
        db.Execute("INSERT INTO t VALUES (1)");
    }
    EXPECT_FALSE(db.InTransaction());
    {
        TWFTransaction outer(db);
        db.Execute("INSERT INTO t VALUES (2)");
        {
            // Only the outermost guard decides, so 3 survives because outer commits, even though
            // inner's end has no effect.
            TWFTransaction inner(db); // joins; its end neither commits nor rolls back
            db.Execute("INSERT INTO t VALUES (3)");
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_TRUE(db.InTransaction());
        EXPECT_TRUE(outer.Commit());
    }
    auto q = db.OpenQuery("SELECT group_concat(x) FROM t");
    // Only the values from the committed outer block remain, giving "2,3".
    EXPECT_EQ(q->AsString(0), "2,3");
}

TEST_F(DatabaseFile, CompactShrinksAndKeepsData)
{
    ASSERT_TRUE(db.CreateNew(path));
    ASSERT_TRUE(db.Execute("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, Data BLOB)"));
    {
        TWFTransaction tx(db);
        // 200 rows of 8000 bytes make a file of roughly 1.6 MB, and the delete below frees almost
        // all of it.
        for (int i = 0; i < 200; ++i)
            db.Execute("INSERT INTO t (Data) VALUES (?)", {QByteArray(8000, char('a' + i % 26))});
        ASSERT_TRUE(tx.Commit());
    }
    ASSERT_TRUE(db.Execute("DELETE FROM t WHERE ID > 1"));
    const qint64 before = QFileInfo(path).size();
    ASSERT_TRUE(db.Compact()) << db.LastError().toStdString();
    EXPECT_TRUE(db.IsConnected());
    // Only row 1 is left, so the compacted file must come out under a tenth of the earlier size.
    EXPECT_LT(QFileInfo(path).size(), before / 10);
    auto q = db.OpenQuery("SELECT Data FROM t");
    EXPECT_EQ(q->AsBlob(0), QByteArray(8000, 'a'));
    q.reset();
    q = db.OpenQuery("PRAGMA application_id");
    // The application id must survive compaction, because the copy replaces the original file.
    EXPECT_EQ(q->AsInt64(0), TWFDatabase::ApplicationID);
    q.reset();
    // IDs are never reused, also across a compaction.
    ASSERT_TRUE(db.Execute("INSERT INTO t (Data) VALUES (NULL)"));
    // The AUTOINCREMENT counter is carried into the compacted copy, so the next ID follows 200
    // instead of reusing 2.
    EXPECT_EQ(db.LastInsertID(), 201);
    // No temporary copy or journal is left beside the project.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Story.wfst"});
}

TEST_F(DatabaseFile, CompactWhoseRenameFailsLeavesOriginal)
{
    ASSERT_TRUE(db.CreateNew(path));
    ASSERT_TRUE(db.Execute("CREATE TABLE t (x TEXT)"));
    ASSERT_TRUE(db.Execute("INSERT INTO t VALUES (?)", {QStringLiteral("kept")}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    f.close();

    QString triedFrom;
    // The injected rename records the copy's path and fails, which exercises the path where the
    // copy is discarded.
    db.SetRenameFunction([&](const QString &from, const QString &) {
        triedFrom = from;
        return false;
    });
    EXPECT_FALSE(db.Compact());
    EXPECT_FALSE(db.LastError().isEmpty());
    // The copy is made in the project's own folder, named TEMP plus the project file name and a
    // dot-separated suffix.
    EXPECT_TRUE(triedFrom.startsWith(dir.filePath("TEMPStory.wfst."))) << triedFrom.toStdString();
    EXPECT_FALSE(QFile::exists(triedFrom)) << "the unused copy is removed";
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The original bytes are unchanged, so a failed rename never touches the project file.
    EXPECT_EQ(f.readAll(), original);
    f.close();
    // The connection stays usable after the failed compaction.
    EXPECT_TRUE(db.IsConnected());
    auto q = db.OpenQuery("SELECT x FROM t");
    EXPECT_EQ(q->AsString(0), "kept");
}

TEST_F(DatabaseFile, CompactThroughALinkCompactsTheFileItPointsAt)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    const QString real = dir.filePath("real/Story.wfst");
    const QString link = dir.filePath("Link.wfst");
    ASSERT_TRUE(db.CreateNew(real));
    ASSERT_TRUE(db.Execute("CREATE TABLE t (x TEXT)"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(db.Open(link));
    ASSERT_TRUE(db.Execute("INSERT INTO t VALUES ('via link')"));
    ASSERT_TRUE(db.Compact()) << db.LastError().toStdString();
    // The link remains a link after compaction, so the copy replaced the file it points at and not
    // the link itself.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(db.OpenQuery("SELECT x FROM t")->AsString(0), "via link");
}

TEST_F(DatabaseFile, CompactFailsWithoutAFileAndInsideATransaction)
{
    EXPECT_FALSE(db.Compact()); // nothing named
    EXPECT_FALSE(db.Open(path));
    // A failed Open leaves a name set, yet Compact still refuses and does not create the file.
    EXPECT_FALSE(db.Compact()); // named but missing
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_TRUE(db.CreateNew(path));
    ASSERT_TRUE(db.Execute("CREATE TABLE t (x)"));
    TWFTransaction tx(db);
    // Compacting is refused while a transaction guard is open.
    EXPECT_FALSE(db.Compact());
    // A refused compaction leaves no temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter("TEMP").size(), 0);
}

TEST(ProjectTemporaries, LeftoversGoByTheirExactNameWhateverCharactersTheProjectNameHolds)
{
    // Names that are patterns to a wildcard match: a set of letters, a star, a question mark, braces.
    const char *projects[] = {"Story.wfst", "Memoir [Mum].wfst", "Memoir [!a].wfst", "Star*.wfst", "Who?.wfst",
                              "Set {a,b}.wfst"};
    for (const char *name : projects) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString project = dir.filePath(name);
        // Leftovers are TEMP plus the exact project name, a dot, six letters or digits, and
        // optionally "-journal".
        const QString temp = QStringLiteral("TEMP") + name;
        // Names that differ only in the suffix's length, extension or characters, or that a
        // wildcard reading of the project name would match, must all survive.
        const QStringList leftovers{temp + ".abcXYZ", temp + ".abcXYZ-journal", temp + ".000000"};
        // Names a creation never makes, or another project's: they stay.
        const QStringList others{name,
                                 temp + ".abcXY",
                                 temp + ".abcXYZ.bak",
                                 temp + ".abc-YZ",
                                 QStringLiteral("TEMPMemoir M.wfst.abcXYZ"),
                                 QStringLiteral("TEMPStar.wfst.abcXYZ"),
                                 QStringLiteral("TEMPWhoo.wfst.abcXYZ"),
                                 QStringLiteral("TEMPOther.wfst.abcXYZ")};
        // The exists check writes each name once, even when a name is listed twice.
        for (const QString &file : leftovers + others)
            if (!QFile::exists(dir.filePath(file)))
                writeFile(dir.filePath(file), QByteArray(64, 'x'));
        RemoveStaleTemporaries(project);
        QStringList expected = others;
        // Duplicates are removed to match the single file on disk, and sorting matches the
        // QDir::Name order of the listing.
        expected.removeDuplicates();
        expected.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
    }
}

TEST_F(DatabaseFile, AFileThatTookTheNameButWillNotOpenIsReportedAsMade)
{
    // Each operation puts its new file in place; from then on the project's file refuses to open, as on
    // a disk that stops answering.
    struct Case {
        const char *what;
        std::function<bool()> run;
        const char *said;
    };
    ASSERT_TRUE(db.CreateNew(path));
    ASSERT_TRUE(db.Execute("CREATE TABLE t (x TEXT)"));
    ASSERT_TRUE(db.Execute("INSERT INTO t VALUES ('kept')"));
    db.Close();
    const QString made = dir.filePath("Made.wfst");
    const Case cases[] = {
        {"compaction", [&] { return db.Open(path) && db.Compact(); }, "The project was compacted, but it could not be opened again."},
        {"creation", [&] { return db.CreateNew(made); }, " was created, but it could not be opened."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool done = true;
        // The helper makes opens of the listed paths fail once the rename has happened, so both
        // runs reach the point after their file has taken the name.
        RunRefusingOpensAfterTheRename({path, made}, [&] { done = c.run(); });
        EXPECT_FALSE(done);
        // Replaced tells the caller that the name now holds the new file even though the call
        // failed.
        EXPECT_TRUE(db.Replaced());
        EXPECT_FALSE(db.IsConnected());
        EXPECT_TRUE(db.LastError().contains(c.said)) << db.LastError().toStdString();
        // The message goes on to give the reason the open failed.
        EXPECT_TRUE(db.LastError().contains("could not be opened: ")) << "and why: " << db.LastError().toStdString();
    }
    // Both files are whole, the compacted one with its row.
    EXPECT_TRUE(db.Open(path));
    EXPECT_EQ(db.OpenQuery("SELECT x FROM t")->AsString(0), "kept");
    EXPECT_TRUE(db.Open(made));
    EXPECT_EQ(db.OpenQuery("PRAGMA application_id")->AsInt64(0), TWFDatabase::ApplicationID);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Made.wfst", "Story.wfst"}));

    // A failure before the rename leaves the name as it was, and says nothing was replaced.
    db.SetRenameFunction([](const QString &, const QString &) { return false; });
    // The rename fails before anything is replaced, so the connection to the untouched file stays
    // open.
    EXPECT_FALSE(db.Compact());
    EXPECT_FALSE(db.Replaced());
    EXPECT_TRUE(db.IsConnected());
    // An empty function restores the normal rename.
    db.SetRenameFunction({});

    // Neither the rename nor the reopening of the file left as it was: closed, and both said.
    ASSERT_TRUE(db.Open(path));
    const QByteArray before = readFile(path);
    bool done = true;
    // The last argument makes the rename fail as well, so the original file has to be reopened and
    // that reopening is refused.
    RunRefusingOpensAfterTheRename({path}, [&] { done = db.Compact(); }, true);
    EXPECT_FALSE(done);
    EXPECT_FALSE(db.Replaced());
    EXPECT_FALSE(db.IsConnected());
    EXPECT_TRUE(db.LastError().startsWith("The compacted copy could not replace ")) << db.LastError().toStdString();
    EXPECT_TRUE(db.LastError().contains(path + " could not be opened")) << db.LastError().toStdString();
    // The project's bytes are unchanged, so neither failure touched the file.
    EXPECT_EQ(readFile(path), before);
}

// ---------------------------------------------------------------------------------------------------

struct Row : TWFDatabaseItem {
    // Only ID is set; it is the only member the lookup tests use.
    explicit Row(int32_t id) { ID = id; }
};

class Rows : public TWFDatabaseItems {
public:
    // A null owner is enough for a list that is never loaded from a database.
    Rows()
        : TWFDatabaseItems(nullptr)
    {
    }
};

TEST(DatabaseItems, FindByIDSortsOnceAndHalves)
{
    Rows rows;
    // An empty list answers absent IDs and out-of-range indexes with nullptr.
    EXPECT_EQ(rows.FindByID(1), nullptr);
    EXPECT_EQ(rows.GetItem(0), nullptr);
    EXPECT_EQ(rows.GetItem(-1), nullptr);

    const int32_t ids[] = {7, 3, 11, 1, 5, 9, 2};
    for (int32_t id : ids)
        rows.Add(new Row(id));
    EXPECT_FALSE(rows.Sorted());
    // Sorting by another order does not count as sorted by ID, so Sorted stays false.
    rows.Sort([](const TWFDatabaseItem *a, const TWFDatabaseItem *b) { return b->ID - a->ID; }); // descending
    EXPECT_FALSE(rows.Sorted());
    // The first FindByID sorts the list by ID ascending, which lets later lookups search by
    // halving.
    for (int32_t id : ids) {
        TWFDatabaseItem *item = rows.FindByID(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->ID, id);
    }
    EXPECT_TRUE(rows.Sorted());
    for (int i = 1; i < rows.Count(); ++i)
        EXPECT_LT(rows.GetItem(i - 1)->ID, rows.GetItem(i)->ID);
    for (int32_t absent : {0, 4, 12, -3})
        EXPECT_EQ(rows.FindByID(absent), nullptr) << absent;

    // Removing keeps the ID order, so the following lookup still finds nothing for 5 without
    // sorting again.
    rows.Remove(rows.FindByID(5));
    EXPECT_EQ(rows.Count(), 6);
    EXPECT_EQ(rows.FindByID(5), nullptr);
    // On this list Load only clears and frees the rows, and an empty list counts as sorted.
    EXPECT_TRUE(rows.Load()); // the base frees every row
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_TRUE(rows.Sorted());
}

TEST(TopicStatus, BytesAndNames)
{
    // Only these four bytes are known statuses, so only they round-trip.
    for (uint8_t b : {0, 100, 200, 255})
        EXPECT_EQ(TopicStatusToByte(ByteToTopicStatus(b)), b);
    for (uint8_t b : {1, 50, 99, 101, 254})
        EXPECT_EQ(ByteToTopicStatus(b), tsNone) << int(b);
    EXPECT_EQ(TopicStatusNames[tsWaiting], "Waiting for Information");
    EXPECT_EQ(TopicStatusNames[tsComplete], "Completed");
}

} // namespace
