#include "store/DataFile.h"

#include "common/FaultVfs.h"
#include "common/TestFiles.h"

#include "store/Categories.h"
#include "store/Config.h"
#include "store/Database.h"
#include "store/Topics.h"
#include "store/Views.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QStringList tableNames(TWFDatabase *db)
{
    QStringList names;
    for (auto q = db->OpenQuery("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' "
                                "ORDER BY name");
         !q->Eof(); q->Next())
        names << q->AsString(0);
    return names;
}

class DataFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

TEST_F(DataFileTest, OpeningAMissingFileCreatesAProject)
{
    TWFDataFile df;
    EXPECT_FALSE(df.IsOpen());
    df.Open(path("New.wfst"));
    ASSERT_TRUE(df.IsOpen());
    EXPECT_FALSE(df.IsReadOnly());
    EXPECT_EQ(df.GetFileName(), path("New.wfst"));
    EXPECT_EQ(tableNames(df.Database()),
              (QStringList{"Categories", "Config", "Repositories", "ToDo", "Topics", "Views"}));
    auto version = df.Database()->OpenQuery("SELECT ConfigValue FROM Config WHERE ConfigKey='Version'");
    ASSERT_FALSE(version->Eof());
    EXPECT_EQ(version->AsString(0), "1");
    version.reset();
    EXPECT_EQ(df.Categories()->Count(), 0);
    EXPECT_EQ(df.Topics()->Count(), 0);
    std::unique_ptr<TWFView> home = df.Views()->LoadView(HomeViewID);
    std::unique_ptr<TWFView> last = df.Views()->LoadView(LastViewID);
    ASSERT_TRUE(home && last);
    EXPECT_EQ(home->Title, "Home View");
    EXPECT_EQ(last->Title, "Last View");
    EXPECT_TRUE(df.Views()->GetFavorites().isEmpty());
    EXPECT_TRUE(df.Close());
    EXPECT_FALSE(df.IsOpen());
    EXPECT_EQ(df.GetFileName(), path("New.wfst")); // still known after closing
    EXPECT_TRUE(df.Close());                       // twice is harmless
}

TEST_F(DataFileTest, ClosingANeverOpenedDataFileTouchesNothing)
{
    TWFDataFile df;
    EXPECT_TRUE(df.Close());
    EXPECT_FALSE(df.IsOpen());
    EXPECT_TRUE(df.GetFileName().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(df.Compact());
}

// Open, change, close, reopen, compact, create anew: what was written is what comes back.
TEST_F(DataFileTest, OpenCloseCompactCreateCycles)
{
    const QString file = path("Life.wfst");
    TWFDataFile df;
    df.Open(file);
    TWFCategory *school = df.Categories()->Add("School");
    ASSERT_TRUE(school);
    const int32_t schoolID = school->ID;
    // Pictures compress badly: random bytes keep the file large enough to see compaction work.
    QByteArray document(40000, Qt::Uninitialized);
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(document.data()), document.size() / 4);
    for (int i = 0; i < 30; ++i) {
        TWFTopic *topic = df.Topics()->Add(QString("Topic %1").arg(i), i % 2 ? school : nullptr,
                                           MakeFlexDateRange(MakeFlexDate(1950 + i)), tsInProgress);
        ASSERT_TRUE(topic);
        topic->SetDocument(document + QByteArray::number(i));
    }
    df.Config()->KnownAs = "Jo";
    df.Close();

    df.Open(file);
    ASSERT_EQ(df.Topics()->Count(), 30);
    EXPECT_EQ(df.Config()->KnownAs, "Jo");
    EXPECT_EQ(df.Topics()->GetTopic(1)->Category(), df.Categories()->FindByID(schoolID));
    EXPECT_EQ(df.Topics()->GetTopic(1)->Category()->Title(), "School");
    EXPECT_EQ(df.Topics()->GetTopic(0)->Category(), nullptr);

    // Delete most topics, then compact: the rows go, the file shrinks, the objects stay usable.
    while (df.Topics()->Count() > 5)
        ASSERT_TRUE(df.Topics()->Delete(df.Topics()->GetTopic(0)));
    const qint64 before = QFileInfo(file).size();
    ASSERT_TRUE(df.Compact());
    EXPECT_TRUE(df.IsOpen());
    EXPECT_LT(QFileInfo(file).size(), before / 2);
    auto rows = df.Database()->OpenQuery("SELECT count(*) FROM Topics");
    EXPECT_EQ(rows->AsInt64(0), 5);
    rows.reset();
    TWFTopic *kept = df.Topics()->GetTopic(0);
    EXPECT_EQ(kept->GetDocument(), document + "25");
    kept->Update("Renamed after compacting", kept->Category(), kept->DateRange(), tsComplete);
    df.Close();

    df.Open(file);
    EXPECT_EQ(topicTitles(df).first(), "Renamed after compacting");
    EXPECT_EQ(df.Topics()->Count(), 5);
    EXPECT_EQ(df.Config()->KnownAs, "Jo");
    df.Close();

    // Creating a project over an existing file replaces it.
    ASSERT_TRUE(df.CreateNew(file));
    EXPECT_FALSE(df.IsOpen());
    df.Open(file);
    EXPECT_EQ(df.Topics()->Count(), 0);
    EXPECT_EQ(df.Categories()->Count(), 0);
}

TEST_F(DataFileTest, OpeningAnotherProjectSavesTheFirst)
{
    TWFDataFile df;
    df.Open(path("A.wfst"));
    df.Config()->Surname = "Whitcombe";
    df.Open(path("B.wfst"));
    EXPECT_EQ(df.GetFileName(), path("B.wfst"));
    EXPECT_TRUE(df.Config()->Surname.isEmpty());
    df.Open(path("A.wfst"));
    EXPECT_EQ(df.Config()->Surname, "Whitcombe");
}

// A file that is not a usable project is refused, and neither opening nor the close that follows
// writes to it. The project open before stays closed and saved.
TEST_F(DataFileTest, FailedOpenLeavesNothingHalfOpen)
{
    // A project whose topic table is gone and whose settings have to be filled in while loading.
    {
        TWFDataFile maker;
        maker.Open(path("NoTopics.wfst"));
        ASSERT_TRUE(maker.Database()->Execute("DROP TABLE Topics"));
        ASSERT_TRUE(maker.Database()->Execute("DELETE FROM Config WHERE ConfigKey <> 'Version'"));
        maker.Database()->Close(); // leave without writing the settings back
    }
    QFile text(path("Notes.wfst"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("just some notes, not a database\n").repeated(200));
    text.close();
    {
        TWFDataFile maker;
        maker.Open(path("Cut.wfst"));
        for (int i = 0; i < 50; ++i)
            maker.Topics()->Add(QString(200, QLatin1Char('t')), nullptr, TFlexDateRange{}, tsNone);
    }
    QFile cut(path("Cut.wfst"));
    ASSERT_TRUE(cut.resize(4096 + 100)); // the header page and a little of the next
    // What a creation cut short by a crash used to leave at the project's name: an empty file, or one
    // that holds only the header with the application id.
    writeFile(path("Empty.wfst"), {});
    {
        TWFDatabase header;
        ASSERT_TRUE(header.CreateNew(path("OnlyId.wfst")));
    }
    ASSERT_EQ(QFileInfo(path("OnlyId.wfst")).size(), 4096);

    for (const char *name : {"NoTopics.wfst", "Notes.wfst", "Cut.wfst", "Empty.wfst", "OnlyId.wfst"}) {
        SCOPED_TRACE(name);
        const QByteArray before = readFile(path(name));
        TWFDataFile df;
        df.Open(path("Good.wfst"));
        df.Config()->GivenName = "Saved";
        EXPECT_THROW(df.Open(path(name)), EWFError);
        EXPECT_FALSE(df.IsOpen());
        EXPECT_EQ(df.Topics()->Count(), 0);
        EXPECT_TRUE(df.Close());
        EXPECT_EQ(readFile(path(name)), before);
        EXPECT_FALSE(QFile::exists(path(name) + "-journal"));
        // The project that was open before was closed properly.
        df.Open(path("Good.wfst"));
        EXPECT_EQ(df.Config()->GivenName, "Saved");
        df.Config()->GivenName.clear();
    }
}

TEST_F(DataFileTest, CloseNeverThrows)
{
    {
        TWFDataFile df;
        df.Open(path("Life.wfst"));
        // The settings table vanishes behind the data file's back: saving fails, closing still closes.
        ASSERT_TRUE(df.Database()->Execute("DROP TABLE Config"));
        EXPECT_FALSE(df.Close());
        EXPECT_FALSE(df.IsOpen());
        df.Open(path("Other.wfst"));
        ASSERT_TRUE(df.Database()->Execute("DROP TABLE Config"));
    } // the destructor closes without throwing

    // A project that cannot even be created.
    TWFDataFile df;
    EXPECT_THROW(df.Open(path("no/such/folder/Life.wfst")), EWFError);
    EXPECT_FALSE(df.IsOpen());
    EXPECT_FALSE(QFileInfo::exists(path("no")));
    EXPECT_TRUE(df.Close());
}

// Settings live in memory while a project is open. A project opened or created afterwards starts from
// the defaults, never from what the previous project held: fonts read with the values in memory as
// their defaults would otherwise carry one project's fonts into the next.
TEST_F(DataFileTest, ANewProjectGetsTheDefaultSettingsNotThePreviousOnes)
{
    const TWFConfig defaults(nullptr);
    const auto expectDefaults = [&](TWFConfig *config) {
        EXPECT_EQ(config->NormalTextFont, defaults.NormalTextFont);
        EXPECT_EQ(config->DocumentTitleFont, defaults.DocumentTitleFont);
        EXPECT_EQ(config->Surname, defaults.Surname);
        EXPECT_EQ(config->HistoryType, defaults.HistoryType);
    };
    for (bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "closed, then created" : "created while the first is open");
        QTemporaryDir d;
        TWFDataFile df;
        df.Open(d.filePath("A.wfst"));
        df.Config()->NormalTextFont.Size = 20;
        df.Config()->DocumentTitleFont.Name = "Courier";
        df.Config()->Surname = "Whitcombe";
        df.Config()->SetHistoryType(htFamily);
        if (closeFirst) {
            ASSERT_TRUE(df.Close());
            expectDefaults(df.Config());
        }
        df.Open(d.filePath("B.wfst"));
        expectDefaults(df.Config());
        df.Close();
        // What the new project wrote on opening is the defaults too.
        df.Open(d.filePath("B.wfst"));
        expectDefaults(df.Config());
        df.Open(d.filePath("A.wfst"));
        EXPECT_EQ(df.Config()->NormalTextFont.Size, 20);
        EXPECT_EQ(df.Config()->DocumentTitleFont.Name, "Courier");
    }
}

// When the open project's settings cannot be saved, opening another project says so and stops: the
// first project stays open with its settings in memory, so the user can try again.
TEST_F(DataFileTest, OpenStopsWhenThePreviousProjectCannotBeSaved)
{
    TWFDataFile df;
    df.Open(path("A.wfst"));
    df.Config()->GivenName = "Unsaved";
    ASSERT_TRUE(df.Database()->Execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON Config BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

    EXPECT_THROW(df.Open(path("B.wfst")), EWFError);
    EXPECT_TRUE(df.IsOpen());
    EXPECT_EQ(df.GetFileName(), path("A.wfst"));
    EXPECT_EQ(df.Config()->GivenName, "Unsaved");
    EXPECT_FALSE(QFileInfo::exists(path("B.wfst")));
    EXPECT_FALSE(df.CreateNew(path("C.wfst")));
    EXPECT_TRUE(df.IsOpen());
    EXPECT_FALSE(QFileInfo::exists(path("C.wfst")));

    // Once the fault is gone the same request goes through and nothing was lost.
    ASSERT_TRUE(df.Database()->Execute("DROP TRIGGER refuse"));
    df.Open(path("B.wfst"));
    EXPECT_EQ(df.GetFileName(), path("B.wfst"));
    df.Open(path("A.wfst"));
    EXPECT_EQ(df.Config()->GivenName, "Unsaved");
}

// Replaced() speaks of the operation just run: one that stops before it starts replaced nothing, whatever
// the one before it did.
TEST_F(DataFileTest, ReplacedStartsFalseAtEachOperation)
{
    const QString file = path("A.wfst");
    TWFDataFile df;
    df.Open(file);
    RunRefusingOpensAfterTheRename({file}, [&] { EXPECT_FALSE(df.Compact()); });
    ASSERT_TRUE(df.Database()->Replaced()); // compacted, but not open again
    ASSERT_FALSE(df.IsOpen());
    EXPECT_FALSE(df.Compact()); // nothing open: nothing compacted
    EXPECT_FALSE(df.Database()->Replaced());

    RunRefusingOpensAfterTheRename({path("B.wfst")}, [&] { EXPECT_FALSE(df.CreateNew(path("B.wfst"))); });
    ASSERT_TRUE(df.Database()->Replaced()); // made, but not open
    df.Open(file);
    ASSERT_TRUE(df.Database()->Execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON Config BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_FALSE(df.CreateNew(path("C.wfst"))); // the open project's settings cannot be saved: not begun
    EXPECT_FALSE(df.Database()->Replaced());
    EXPECT_FALSE(QFileInfo::exists(path("C.wfst")));
    ASSERT_TRUE(df.Database()->Execute("DROP TRIGGER refuse"));
}

// Rename onto a project that a crash left with its journal: every topic arrives whole under the new name,
// none of the crashed project's journal is played into it, and the old file goes only once the project
// is open under the new name.
TEST_F(DataFileTest, RenameOntoAProjectThatCrashedBringsEveryTopicAcross)
{
    const QString memoir = path("Memoir.wfst"), life = path("Life.wfst");
    makeProject(memoir, 111, 40);
    makeProject(life, 30, 40);
    crashInTransaction(life);
    ASSERT_FALSE(HasFatalFailure());
    TWFDataFile df;
    df.Open(memoir);
    const QStringList titles = topicTitles(df);
    ASSERT_EQ(titles.size(), 111);
    df.Config()->GivenName = "Joanna"; // held in memory until written: it goes with the project
    TWFTopic *first = df.Topics()->GetTopic(0);

    bool removedLast = false;
    {
        HookScope hook([&](TFileStep step, const QString &file) {
            if (step != TFileStep::Remove)
                return true;
            removedLast = true;
            EXPECT_EQ(file, memoir);
            EXPECT_TRUE(df.IsOpen());
            EXPECT_EQ(df.GetFileName(), life);
            EXPECT_FALSE(QFile::exists(life + "-journal"));
            return true;
        });
        EXPECT_TRUE(df.Rename(life)) << df.Database()->LastError().toStdString();
    }
    EXPECT_TRUE(removedLast);
    EXPECT_TRUE(df.Database()->Replaced());
    EXPECT_TRUE(df.IsOpen());
    EXPECT_EQ(df.GetFileName(), life);
    EXPECT_FALSE(QFile::exists(memoir));
    // The objects in memory are the project's still, written through into the new file.
    EXPECT_EQ(df.Topics()->GetTopic(0), first);
    first->SetStatus(tsComplete);
    ASSERT_TRUE(df.Topics()->Add("After the rename", nullptr, TFlexDateRange{}, tsNone));
    ASSERT_TRUE(df.Close());
    EXPECT_EQ(strayFiles(dir.path(), {"Life.wfst"}).join(", ").toStdString(), "");

    TWFDataFile again;
    again.Open(life);
    EXPECT_EQ(again.Database()->OpenQuery("PRAGMA integrity_check")->AsString(0), "ok");
    EXPECT_EQ(topicTitles(again), titles + QStringList{"After the rename"});
    EXPECT_EQ(again.Topics()->GetTopic(0)->Status(), tsComplete);
    EXPECT_EQ(again.Config()->GivenName, "Joanna");
}

// What Rename refuses, it refuses before anything is done: the project stays open under its name and
// no file is made, removed or changed.
TEST_F(DataFileTest, RenameRefusesWhatCannotBeAProjectsNameBeforeAnythingIsDone)
{
    const QString a = path("A.wfst");
    makeProject(a, 3, 10);
    const QByteArray before = readFile(a);
    ASSERT_TRUE(QFile::link(a, path("Link.wfst")));
    const struct {
        const char *name;
        QString target;
        const char *said;
    } cases[] = {
        {"its own name", a, "The project already has this name."},
        {"a link to its own file", path("Link.wfst"), "The project already has this name."},
        {"248 bytes", path(QString(243, QLatin1Char('n')) + ".wfst"), "This name is too long for a Wrenfold project"},
        {"no name", QString(), "No project file was named."},
    };
    TWFDataFile df;
    df.Open(a);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(df.Rename(c.target));
        EXPECT_TRUE(df.Database()->LastError().startsWith(c.said)) << df.Database()->LastError().toStdString();
        EXPECT_FALSE(df.Database()->Replaced());
        EXPECT_TRUE(df.IsOpen());
        EXPECT_EQ(df.GetFileName(), a);
        EXPECT_EQ(strayFiles(dir.path(), {"A.wfst", "Link.wfst"}).join(", ").toStdString(), "");
        EXPECT_EQ(readFile(a), before);
    }
    df.Close();
    EXPECT_FALSE(df.Rename(path("B.wfst"))) << "nothing is open";
    EXPECT_FALSE(QFile::exists(path("B.wfst")));

    // 247 bytes is a project's name; so is one in another folder.
    df.Open(a);
    const QString longest = path(QString(242, QLatin1Char('l')) + ".wfst");
    EXPECT_TRUE(df.Rename(longest)) << df.Database()->LastError().toStdString();
    QDir().mkpath(path("elsewhere"));
    EXPECT_TRUE(df.Rename(path("elsewhere/A.wfst"))) << df.Database()->LastError().toStdString();
    ASSERT_TRUE(df.Close());
    EXPECT_EQ(topicTitles(path("elsewhere/A.wfst")).size(), 3);
    EXPECT_EQ(strayFiles(dir.path(), {"Link.wfst"}).join(", ").toStdString(), "");
}

// A rename is copied in the project's own folder whenever it can be renamed from there into place; onto
// another file system it cannot, and the copy is made beside the new name instead. Either way the
// project arrives whole and neither folder keeps anything of the renaming.
TEST_F(DataFileTest, RenameOntoAnotherFileSystemArrivesWholeAndLeavesNothing)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/wrenfold-XXXXXX"));
    struct stat here {};
    struct stat there {};
    if (!other.isValid() || ::stat(QFile::encodeName(dir.path()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to rename onto";
    const QString a = path("A.wfst");
    makeProject(a, 6, 100);
    const QStringList titles = topicTitles(a);
    const QString moved = other.filePath("A.wfst");
    TWFDataFile df;
    df.Open(a);
    EXPECT_TRUE(df.Rename(moved)) << df.Database()->LastError().toStdString();
    EXPECT_EQ(df.GetFileName(), moved);
    ASSERT_TRUE(df.Close());
    EXPECT_EQ(topicTitles(moved), titles);
    EXPECT_EQ(strayFiles(dir.path(), {}).join(", ").toStdString(), "");
    EXPECT_EQ(strayFiles(other.path(), {"A.wfst"}).join(", ").toStdString(), "");
}

} // namespace
