// Compaction, backup and restore each replace a file in several steps. Each step is made to fail in
// turn; afterwards the project must still open with every one of its topics.
#include "common/FaultVfs.h"
#include "common/FullDisk.h"
#include "common/OtherProgram.h"
#include "common/TestFiles.h"

#include "store/Backup.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/FileStepHook.h"
#include "store/Topics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>

namespace {

class InterruptionTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString project;
    QStringList titles; // the live topics

    void SetUp() override
    {
        project = dir.filePath("Life.wfst");
        makeProject(project, 60);
        TWFDataFile df;
        df.Open(project);
        // Deleted topics give compaction something to remove.
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(df.Topics()->Delete(df.Topics()->GetTopic(i)));
        for (int i = 0; i < df.Topics()->Count(); ++i)
            titles << df.Topics()->GetTopic(i)->Title();
        ASSERT_EQ(titles.size(), 40);
    }

    // A second, smaller project ("Other.wfst", one topic "Only topic") and its backup "Other.wfbk",
    // which is restored over the first; the header read back from it.
    std::optional<TBackupHeader> makeOtherBackup()
    {
        const QString other = dir.filePath("Other.wfst");
        {
            TWFDataFile df;
            df.Open(other);
            if (!df.Topics()->Add("Only topic", nullptr, TFlexDateRange{}, tsNone))
                return std::nullopt;
        }
        WriteBackupFile(other, dir.filePath("Other.wfbk"), 1.0);
        return ReadBackupHeader(dir.filePath("Other.wfbk"));
    }

};

TEST_F(InterruptionTest, Compaction)
{
    // One write error; and a disk that stays full, where undoing the copy fails too and SQLite keeps the
    // copy's journal.
    const struct {
        int code;
        bool staysFailing;
    } faults[] = {{SQLITE_IOERR_WRITE, false}, {SQLITE_FULL, true}};
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.code);
        int failAt = 1;
        for (;; ++failAt) {
            bool compacted = false;
            bool failed = false;
            {
                // Every write to the compacted copy and its journal counts.
                FaultVfsScope vfs("TEMP", failAt, fault.code, fault.staysFailing);
                TWFDataFile df;
                df.Open(project);
                compacted = df.Compact();
                failed = vfs.failed();
                EXPECT_EQ(compacted, !failed);
                EXPECT_TRUE(df.IsOpen()); // connected again either way
            }
            ASSERT_EQ(topicTitles(project), titles) << "write " << failAt;
            ASSERT_TRUE(strayFiles(dir.path(), {"Life.wfst"}).isEmpty())
                << "write " << failAt << ": " << strayFiles(dir.path(), {"Life.wfst"}).join(", ").toStdString();
            if (!failed)
                break;
        }
        EXPECT_GT(failAt, 3);
    }

    // The rename that puts the compacted copy in place fails.
    TWFDataFile df;
    df.Open(project);
    df.Database()->SetRenameFunction([](const QString &, const QString &) { return false; });
    EXPECT_FALSE(df.Compact());
    EXPECT_TRUE(df.IsOpen());
    df.Close();
    EXPECT_EQ(topicTitles(project), titles);
    EXPECT_TRUE(strayFiles(dir.path(), {"Life.wfst"}).isEmpty());
}

TEST_F(InterruptionTest, BackupAndRestore)
{
    const QString otherBackup = dir.filePath("Other.wfbk");
    const std::optional<TBackupHeader> header = makeOtherBackup();
    ASSERT_TRUE(header);
    const QString backup = dir.filePath("Life.wfbk");
    const QStringList expectedFiles{"Life.wfst", "Other.wfst", "Other.wfbk", "Life.wfbk"};

    using Step = std::function<void()>;
    struct Operation {
        const char *name;
        Step run;
    };
    const Operation operations[] = {
        {"backup", [&] { WriteBackupFile(project, backup, 2.0); }},
        {"restore over the project", [&] { ExtractBackup(otherBackup, *header, project); }},
    };
    for (const Operation &op : operations) {
        SCOPED_TRACE(op.name);
        const QByteArray original = readFile(project);
        {
            HookScope hook([](TFileStep step, const QString &) { return step != TFileStep::Commit; });
            EXPECT_THROW(op.run(), EBackupError);
        }
        EXPECT_EQ(topicTitles(project), titles);
        EXPECT_TRUE(strayFiles(dir.path(), expectedFiles).isEmpty());

        int failAt = 1;
        for (;; ++failAt) {
            int writes = 0;
            bool failed = false;
            {
                HookScope hook([&](TFileStep step, const QString &) {
                    if (step == TFileStep::Write && ++writes == failAt) {
                        failed = true;
                        return false;
                    }
                    return true;
                });
                try {
                    op.run();
                } catch (const EBackupError &) {
                }
            }
            if (!failed)
                break;
            ASSERT_EQ(topicTitles(project), titles) << "write " << failAt;
            ASSERT_TRUE(strayFiles(dir.path(), expectedFiles).isEmpty());
        }
        EXPECT_GT(failAt, 2);
        writeFile(project, original); // the last round went through
    }

    // Unhindered: the backup restores the project it was made from, the other backup replaces it.
    ExtractBackup(otherBackup, *header, project);
    EXPECT_EQ(topicTitles(project), QStringList{"Only topic"});
    const std::optional<TBackupHeader> lifeHeader = ReadBackupHeader(backup);
    ASSERT_TRUE(lifeHeader);
    EXPECT_EQ(lifeHeader->ProjectPath, project);
    ExtractBackup(backup, *lifeHeader, project);
    EXPECT_EQ(topicTitles(project), titles);
}

// A process that died while creating, compacting, restoring or renaming a project left its temporary file
// (as large as the project) and the file's journal beside it. The next creation, open or compaction of that
// project removes them, matched by their exact pattern: every other file stays.
TEST_F(InterruptionTest, LeftoverTemporariesGoByTheirExactPattern)
{
    // With the copy a rename of an earlier version made under the new name before it put it in place.
    const QStringList ours{"TEMPLife.wfst.abcDEF", "TEMPLife.wfst.abcDEF-journal", "TEMPLife.wfst.Q1w2E3",
                           "Life.wfst.renaming"};
    const QStringList others{"TEMPLife.wfst.abcDE",     "TEMPLife.wfst.abcDEFG",    "TEMPLife.wfst.abc-EF",
                             "TEMPLife.wfst.abcDEF.txt", "TEMPLife.wfst.abcDEF-wal", "TEMPOther.wfst.abcDEF",
                             "tempLife.wfst.abcDEF",     "Life.wfst.abcDEF",         "TEMPLife.wfst",
                             "Life.wfst.renaming2",      "Other.wfst.renaming",      "Life.wfst.Renaming"};
    const auto leave = [&](const QString &folder) {
        for (const QString &name : ours + others)
            writeFile(QDir(folder).filePath(name), name.toUtf8());
    };
    struct Way {
        const char *name;
        std::function<void(const QString &folder)> run;
    };
    const Way ways[] = {
        {"open", [&](const QString &) { EXPECT_EQ(topicTitles(project), titles); }},
        {"compact",
         [&](const QString &folder) {
             TWFDataFile df;
             df.Open(project);
             leave(folder); // after the open, which would already remove them
             EXPECT_TRUE(df.Compact()) << df.Database()->LastError().toStdString();
         }},
        {"create", [&](const QString &folder) {
             TWFDataFile df;
             EXPECT_TRUE(df.CreateNew(QDir(folder).filePath("Life.wfst")));
         }}};
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        leave(dir.path());
        way.run(dir.path());
        QStringList expected = others;
        expected << "Life.wfst";
        const QStringList strays = strayFiles(dir.path(), expected);
        EXPECT_TRUE(strays.isEmpty()) << strays.join(", ").toStdString();
        for (const QString &name : others)
            EXPECT_EQ(readFile(dir.filePath(name)), name.toUtf8()) << name.toStdString();
        for (const QString &name : others)
            QFile::remove(dir.filePath(name));
    }
}

// A backup restored over a project that crashed in the middle of a change: the crashed project's
// journal must be gone before the restored file takes its name, or a kill right after the rename leaves
// the restored file with the old journal, which SQLite would play back into it.
TEST_F(InterruptionTest, RestoreOverACrashedProjectSettlesItsJournalBeforeTheRename)
{
    const QString backup = dir.filePath("Other.wfbk");
    const std::optional<TBackupHeader> header = makeOtherBackup();
    ASSERT_TRUE(header);

    crashInTransaction(project);
    ASSERT_FALSE(HasFatalFailure());
    // The moment before the rename is the last one at which the process may die with the old project
    // in place: it must then be whole without its journal.
    bool renamed = false;
    {
        HookScope hook([&](TFileStep step, const QString &path) {
            if (step != TFileStep::Commit || path != project)
                return true;
            renamed = true;
            EXPECT_FALSE(QFile::exists(project + "-journal"));
            const QString copy = dir.filePath("Moment.wfst");
            QFile::remove(copy);
            EXPECT_TRUE(QFile::copy(project, copy));
            EXPECT_EQ(topicTitles(copy), titles);
            QFile::remove(copy);
            return true;
        });
        ExtractBackup(backup, *header, project);
    }
    EXPECT_TRUE(renamed);
    EXPECT_FALSE(QFile::exists(project + "-journal"));
    EXPECT_EQ(topicTitles(project), QStringList{"Only topic"});
}

// Renaming a project onto the name of one that crashed in the middle of a change copies it beside that
// name, settles the crashed one's journal, renames the copy over it, opens it and only then removes the
// old file. Each step is made to fail in turn: the project is then still open under its old name with
// every topic (or, when only the old file's removal failed, open under the new one with that file
// kept), and nothing of the renaming is left behind.
TEST_F(InterruptionTest, RenameOntoACrashedProject)
{
    const QString memoir = dir.filePath("Memoir.wfst");
    ASSERT_TRUE(QFile::rename(project, memoir));
    // The crashed project under the new name, kept aside to put back before each try.
    const QString crashed = dir.filePath("crashed");
    QDir().mkpath(crashed);
    const QString life = QDir(crashed).filePath("Life.wfst");
    makeProject(life, 5, 10);
    const QStringList crashedTitles = topicTitles(life);
    crashInTransaction(life);
    ASSERT_FALSE(HasFatalFailure());
    const auto putBackCrashed = [&] {
        for (const char *name : {"Life.wfst", "Life.wfst-journal"}) {
            QFile::remove(dir.filePath(name));
            ASSERT_TRUE(QFile::copy(QDir(crashed).filePath(name), dir.filePath(name)));
        }
    };
    const QString target = dir.filePath("Life.wfst");
    // After a failure: open under the old name with every topic, the old file whole, and the crashed
    // project under the new name whole with its own topics, whether or not its journal was settled.
    const auto stillAsItWas = [&](TWFDataFile &df) {
        EXPECT_TRUE(df.IsOpen());
        EXPECT_EQ(df.GetFileName(), memoir);
        EXPECT_EQ(topicTitles(df), titles);
        // Still written through, into the old file.
        TWFTopic *written = df.Topics()->Add("Written after", nullptr, TFlexDateRange{}, tsNone);
        ASSERT_TRUE(written);
        EXPECT_EQ(topicTitles(memoir), titles + QStringList{"Written after"});
        ASSERT_TRUE(df.Topics()->Delete(written));
        df.Close();
    };

    // Each write to the copy fails; and a disk that stays full.
    const struct {
        int code;
        bool staysFailing;
    } faults[] = {{SQLITE_IOERR_WRITE, false}, {SQLITE_FULL, true}};
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.code);
        int failAt = 1;
        for (;; ++failAt) {
            putBackCrashed();
            bool renamed = false;
            bool failed = false;
            TWFDataFile df;
            {
                FaultVfsScope vfs("TEMP", failAt, fault.code, fault.staysFailing);
                df.Open(memoir);
                renamed = df.Rename(target);
                failed = vfs.failed();
            }
            if (!failed) {
                EXPECT_TRUE(renamed) << df.Database()->LastError().toStdString();
                break;
            }
            EXPECT_FALSE(renamed) << "write " << failAt;
            EXPECT_FALSE(df.Database()->Replaced());
            EXPECT_TRUE(df.Database()->LastError().startsWith("The project could not be renamed to " + target))
                << df.Database()->LastError().toStdString();
            stillAsItWas(df);
            ASSERT_FALSE(HasFatalFailure()) << "write " << failAt;
            EXPECT_EQ(topicTitles(target), crashedTitles);
            ASSERT_TRUE(strayFiles(dir.path(), {"Memoir.wfst", "Life.wfst"}).isEmpty())
                << "write " << failAt << ": " << strayFiles(dir.path(), {"Memoir.wfst", "Life.wfst"}).join(", ").toStdString();
        }
        EXPECT_GT(failAt, 3);
        ASSERT_TRUE(QFile::rename(target, memoir)); // the last round went through
    }

    // The rename into place fails.
    putBackCrashed();
    {
        TWFDataFile df;
        df.Open(memoir);
        {
            HookScope hook([](TFileStep step, const QString &) { return step != TFileStep::Commit; });
            EXPECT_FALSE(df.Rename(target));
        }
        EXPECT_FALSE(df.Database()->Replaced());
        stillAsItWas(df);
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_FALSE(QFile::exists(target + "-journal")) << "settled before the rename";
    EXPECT_EQ(topicTitles(target), crashedTitles);
    EXPECT_TRUE(strayFiles(dir.path(), {"Memoir.wfst", "Life.wfst"}).isEmpty());

    // The copy takes the new name but will not open there.
    putBackCrashed();
    {
        TWFDataFile df;
        df.Open(memoir);
        bool renamed = true;
        RunRefusingOpensAfterTheRename({target}, [&] { renamed = df.Rename(target); });
        EXPECT_FALSE(renamed);
        EXPECT_TRUE(df.Database()->Replaced());
        EXPECT_TRUE(df.Database()->LastError().contains("it was copied there, but it could not be opened"))
            << df.Database()->LastError().toStdString();
        stillAsItWas(df);
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(topicTitles(target), titles) << "the copy is whole";
    EXPECT_TRUE(strayFiles(dir.path(), {"Memoir.wfst", "Life.wfst"}).isEmpty());

    // The old file cannot be removed at the end: renamed, and that file stays whole.
    putBackCrashed();
    {
        TWFDataFile df;
        df.Open(memoir);
        {
            HookScope hook([](TFileStep step, const QString &) { return step != TFileStep::Remove; });
            EXPECT_TRUE(df.Rename(target)) << df.Database()->LastError().toStdString();
        }
        EXPECT_TRUE(df.IsOpen());
        EXPECT_EQ(df.GetFileName(), target);
        EXPECT_EQ(topicTitles(df), titles);
    }
    EXPECT_EQ(topicTitles(memoir), titles);
    EXPECT_EQ(topicTitles(target), titles);
    EXPECT_TRUE(strayFiles(dir.path(), {"Memoir.wfst", "Life.wfst"}).isEmpty());
}

// The three commands that put a new file in place of another: each takes the file "Life.wfst" of the
// fixture's folder as its target. Each returns whether it succeeded and, when not, the reason it gives.
struct TReplaceCommand {
    const char *name;
    std::function<bool(const QString &target, QString &why)> run;
};

std::vector<TReplaceCommand> replaceCommands(const QString &memoir, const QString &otherBackup)
{
    return {
        {"rename",
         [memoir](const QString &target, QString &why) {
             TWFDataFile df;
             df.Open(memoir);
             const QStringList titles = topicTitles(df);
             const bool renamed = df.Rename(target);
             why = df.Database()->LastError();
             if (!renamed) {
                 // Still open under its old name, whole.
                 EXPECT_TRUE(df.IsOpen());
                 EXPECT_EQ(df.GetFileName(), memoir);
                 EXPECT_EQ(topicTitles(df), titles);
             } else {
                 EXPECT_TRUE(QFile::rename(target, memoir)); // for the next command
             }
             return renamed;
         }},
        {"new",
         [](const QString &target, QString &why) {
             TWFDataFile maker;
             const bool made = maker.CreateNew(target);
             why = maker.Database()->LastError();
             return made;
         }},
        {"restore",
         [otherBackup](const QString &target, QString &why) {
             try {
                 ExtractBackup(otherBackup, *ReadBackupHeader(otherBackup), target);
                 return true;
             } catch (const EBackupError &e) {
                 why = e.Message();
                 return false;
             }
         }},
    };
}

// A target that crashed in the middle of a change and cannot be written (a read-only or immutable file,
// opened by SQLite for reading only): SQLite cannot undo its change, so it is not settled and not
// replaced. Whether or not the rename into place would have worked, the command says why, and the
// target keeps its file and its journal byte for byte; once it can be written again it opens whole.
TEST_F(InterruptionTest, ACrashedTargetThatCannotBeWrittenIsLeftWholeAndRecoverable)
{
    const QString memoir = dir.filePath("Memoir.wfst");
    ASSERT_TRUE(QFile::rename(project, memoir));
    ASSERT_TRUE(makeOtherBackup());
    QFile::remove(dir.filePath("Other.wfst"));
    const QString crashed = dir.filePath("crashed");
    QDir().mkpath(crashed);
    const QString life = QDir(crashed).filePath("Life.wfst");
    makeProject(life, 5, 10);
    const QStringList crashedTitles = topicTitles(life);
    crashInTransaction(life);
    ASSERT_FALSE(HasFatalFailure());
    const QString target = dir.filePath("Life.wfst");
    const QByteArray file = readFile(life), journal = readFile(life + "-journal");

    for (const bool renameFails : {true, false}) {
        for (const TReplaceCommand &command : replaceCommands(memoir, dir.filePath("Other.wfbk"))) {
            SCOPED_TRACE(std::string(command.name) + (renameFails ? ", the rename into place fails too" : ""));
            for (const char *name : {"Life.wfst", "Life.wfst-journal"}) {
                QFile::remove(dir.filePath(name));
                ASSERT_TRUE(QFile::copy(QDir(crashed).filePath(name), dir.filePath(name)));
            }
            QString why;
            bool done = true;
            {
                HookScope hook([&](TFileStep step, const QString &) { return !(renameFails && step == TFileStep::Commit); });
                FaultVfsScope vfs("", 0);
                vfs.openReadOnly([&](const char *name) { return QFile::decodeName(name) == target; });
                done = command.run(target, why);
            }
            EXPECT_FALSE(done);
            EXPECT_TRUE(why.contains(target + " cannot be replaced now: a change it was left in the middle of cannot be "
                                              "undone (attempt to write a readonly database). It was left as it was."))
                << why.toStdString();
            EXPECT_EQ(readFile(target), file);
            EXPECT_EQ(readFile(target + "-journal"), journal);
            EXPECT_EQ(strayFiles(dir.path(), {"Memoir.wfst", "Other.wfbk", "Life.wfst", "Life.wfst-journal"})
                          .join(", ")
                          .toStdString(),
                      "");
            // Writable again, it recovers as SQLite undoes the change.
            EXPECT_EQ(topicTitles(target), crashedTitles);
            EXPECT_FALSE(QFile::exists(target + "-journal"));
        }
    }
    EXPECT_EQ(topicTitles(memoir), titles);
}

// What another copy of the program, or another program that reads and writes the file through SQLite
// alone, does with a project, command by command:
//   "open <path>"  opens it as the program does;           "sqlite <path>"  opens it through SQLite alone;
//   "add <title>"  adds a topic (a save while idle);       "write"  begins a change and changes a title;
//   "read"         begins a transaction and reads;         "commit", "close";
//   "titles"       the titles of the topics it shows, between bars.
// Each answers "ok", or what went wrong.
class TCopyOfProgram
{
public:
    ~TCopyOfProgram()
    {
        FProject.reset();
        sqlite3_close(FRaw);
    }

    QByteArray run(const QByteArray &command)
    {
        const qsizetype blank = command.indexOf(' ');
        const QByteArray word = blank < 0 ? command : command.left(blank);
        const QString rest = blank < 0 ? QString() : QString::fromUtf8(command.mid(blank + 1));
        if (word == "open") {
            FProject = std::make_unique<TWFDataFile>();
            try {
                FProject->Open(rest);
            } catch (const EWFFileRefused &e) {
                return "refused: " + e.Message().toUtf8();
            }
            return "ok";
        }
        if (word == "sqlite")
            return sqlite3_open_v2(QFile::encodeName(rest).constData(), &FRaw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                       ? "ok"
                       : "failed";
        if (word == "add") {
            if (FProject->Topics()->Add(rest, nullptr, TFlexDateRange{}, tsNone))
                return "ok";
            return "failed: " + FProject->Database()->LastError().toUtf8();
        }
        if (word == "write")
            return exec({"BEGIN IMMEDIATE",
                         "UPDATE Topics SET Title = 'Held' WHERE ID = (SELECT min(ID) FROM Topics WHERE Deleted = 0)"});
        if (word == "read")
            return exec({"BEGIN", "SELECT count(*) FROM Topics"});
        if (word == "commit")
            return exec({"COMMIT"});
        if (word == "titles")
            return topicTitles(*FProject).join('|').toUtf8();
        if (word == "close") {
            const bool closed = FProject ? FProject->Close() : sqlite3_close(FRaw) == SQLITE_OK;
            FProject.reset();
            FRaw = nullptr;
            return closed ? "ok" : "failed";
        }
        return "unknown command";
    }

private:
    // "ok" when every statement ran, else why the first that failed did not.
    QByteArray exec(std::initializer_list<const char *> statements)
    {
        sqlite3 *db = FProject ? FProject->Database()->Handle() : FRaw;
        for (const char *sql : statements) {
            char *message = nullptr;
            if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
                const QByteArray why = QByteArray(sql) + ": " + (message ? message : "failed");
                sqlite3_free(message);
                return why;
            }
        }
        return "ok";
    }

    std::unique_ptr<TWFDataFile> FProject;
    sqlite3 *FRaw = nullptr;
};

// The copy, run in a process of its own or in the test's own process.
class THolder
{
public:
    explicit THolder(bool ownProcess)
    {
        if (ownProcess)
            FChild = std::make_unique<TOtherProgram>([this](const QByteArray &command) { return FCopy.run(command); });
    }
    std::string ask(const QByteArray &command)
    {
        return (FChild ? FChild->ask(command) : FCopy.run(command)).toStdString();
    }

private:
    TCopyOfProgram FCopy;
    std::unique_ptr<TOtherProgram> FChild; // after FCopy: the child is ended before the copy goes
};

// Compacting the fixture's project as the program does, opened before anyone else begins a change in it.
struct TCompaction {
    std::unique_ptr<TWFDataFile> Project;
    void open(const QString &life)
    {
        Project = std::make_unique<TWFDataFile>();
        Project->Open(life);
    }
    TReplaceCommand command()
    {
        return {"compact", [this](const QString &, QString &why) {
                    const bool compacted = Project->Compact();
                    why = Project->Database()->LastError();
                    EXPECT_TRUE(Project->IsOpen());
                    return compacted;
                }};
    }
};

// A project that another program holds, its connection in the middle of a transaction (writing, with a
// live journal beside the file, or only reading), is not replaced by Rename, New, Restore or Compact: the
// command says it is open there, nothing of either project changes, and the holder's transaction
// commits afterwards. The holder is another copy of the program, or a program that knows nothing of it
// and holds SQLite's lock alone. Without a holder the same commands go through.
TEST_F(InterruptionTest, ATargetThatAnotherProgramHoldsIsRefused)
{
    const QString life = project; // the project held
    const QString memoir = dir.filePath("Memoir.wfst");
    makeProject(memoir, 5, 10);
    const QStringList memoirTitles = topicTitles(memoir);
    ASSERT_TRUE(makeOtherBackup());
    QFile::remove(dir.filePath("Other.wfst"));
    const QString openElsewhere = life + " is open in another program. Close it there first.";

    TCompaction compaction;
    std::vector<TReplaceCommand> commands = replaceCommands(memoir, dir.filePath("Other.wfbk"));
    commands.push_back(compaction.command());
    for (const char *opening : {"open", "sqlite"}) {
        for (const bool writing : {true, false}) {
            for (const TReplaceCommand &command : commands) {
                SCOPED_TRACE(std::string(command.name) + ", the holder opened by " + opening +
                             (writing ? ", writing" : ", reading"));
                THolder holder(true);
                if (std::strcmp(command.name, "compact") == 0)
                    compaction.open(life);
                ASSERT_EQ(holder.ask(QByteArray(opening) + ' ' + QFile::encodeName(life)), "ok");
                ASSERT_EQ(holder.ask(writing ? "write" : "read"), "ok");
                EXPECT_EQ(writing, QFile::exists(life + "-journal"));
                const QByteArray before = readFile(life);
                QString why;
                EXPECT_FALSE(command.run(life, why));
                EXPECT_TRUE(why.contains(openElsewhere)) << why.toStdString();
                EXPECT_EQ(readFile(life), before);
                EXPECT_EQ(writing, QFile::exists(life + "-journal")) << "the holder's journal stays";
                EXPECT_EQ(holder.ask("commit"), "ok");
                EXPECT_EQ(holder.ask("close"), "ok");
                compaction.Project.reset();
                QStringList expected = titles;
                if (writing)
                    expected[0] = "Held";
                EXPECT_EQ(topicTitles(life), expected);
                EXPECT_EQ(topicTitles(memoir), memoirTitles);
                EXPECT_EQ(strayFiles(dir.path(), {"Life.wfst", "Memoir.wfst", "Other.wfbk"}).join(", ").toStdString(),
                          "");
                if (writing) {
                    TWFDatabase undo;
                    ASSERT_TRUE(undo.Open(life));
                    ASSERT_TRUE(undo.Execute("UPDATE Topics SET Title = ? WHERE Title = 'Held'", {titles[0]}));
                }
            }
        }
    }
    // No one holds it: each command replaces it (the compaction keeps its topics).
    for (const TReplaceCommand &command : commands) {
        SCOPED_TRACE(command.name);
        if (std::strcmp(command.name, "compact") == 0)
            compaction.open(life);
        QString why;
        EXPECT_TRUE(command.run(life, why)) << why.toStdString();
        compaction.Project.reset();
    }
}

// A project that another copy of the program has open is not replaced by Rename, New, Restore or
// Compact, although that copy holds no lock of SQLite's while it only shows the project: the command
// says it is open there and nothing of either project changes, and the copy's next save still reaches
// its file. Whether the copy runs in another process or in this one (a second data file), and whether it
// opened the project through a symbolic link. Once it has closed the project, the same commands go
// through.
TEST_F(InterruptionTest, AProjectOpenInAnotherCopyIsRefusedUntilItIsClosed)
{
    const QString life = project;
    const QString memoir = dir.filePath("Memoir.wfst");
    makeProject(memoir, 5, 10);
    const QStringList memoirTitles = topicTitles(memoir);
    ASSERT_TRUE(makeOtherBackup());
    QFile::remove(dir.filePath("Other.wfst"));
    const QString link = dir.filePath("Link.wfst");
    ASSERT_TRUE(QFile::link(life, link));
    const QStringList expectedFiles{"Life.wfst", "Link.wfst", "Memoir.wfst", "Other.wfbk"};
    const QString openElsewhere = life + " is open in another program. Close it there first.";
    const QByteArray pristine = readFile(life);

    TCompaction compaction;
    std::vector<TReplaceCommand> commands = replaceCommands(memoir, dir.filePath("Other.wfbk"));
    commands.push_back(compaction.command());
    for (const bool ownProcess : {true, false}) {
        for (const QString &opened : {life, link}) {
            SCOPED_TRACE(std::string(ownProcess ? "another process" : "this process") + ", opened as " +
                         QFileInfo(opened).fileName().toStdString());
            THolder holder(ownProcess);
            ASSERT_EQ(holder.ask("open " + QFile::encodeName(opened)), "ok");
            for (const TReplaceCommand &command : commands) {
                SCOPED_TRACE(command.name);
                if (std::strcmp(command.name, "compact") == 0)
                    compaction.open(life);
                const QByteArray before = readFile(life);
                QString why;
                EXPECT_FALSE(command.run(life, why));
                EXPECT_TRUE(why.contains(openElsewhere)) << why.toStdString();
                EXPECT_EQ(readFile(life), before);
                EXPECT_EQ(topicTitles(memoir), memoirTitles);
                EXPECT_EQ(strayFiles(dir.path(), expectedFiles).join(", ").toStdString(), "");
                compaction.Project.reset();
            }
            // The copy's work still reaches the file it has open, and the name.
            EXPECT_EQ(holder.ask("add Written by the other copy"), "ok");
            EXPECT_EQ(holder.ask("close"), "ok");
            EXPECT_EQ(topicTitles(life), titles + QStringList{"Written by the other copy"});

            for (const TReplaceCommand &command : commands) {
                SCOPED_TRACE(std::string(command.name) + ", once the copy closed it");
                if (std::strcmp(command.name, "compact") == 0)
                    compaction.open(life);
                QString why;
                EXPECT_TRUE(command.run(life, why)) << why.toStdString();
                compaction.Project.reset();
            }
            writeFile(life, pristine);
        }
    }
}

// True once the process pid has the file open, within a minute.
bool waitUntilOpenIn(pid_t pid, const QString &file)
{
    const QByteArray real = QFile::encodeName(QFileInfo(file).canonicalFilePath());
    const QDir descriptors(QString("/proc/%1/fd").arg(pid));
    for (int tries = 0; tries < 60000; ++tries) {
        for (const QString &fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[4096];
            const ssize_t length =
                ::readlink(QFile::encodeName(descriptors.filePath(fd)).constData(), target, sizeof target);
            if (length == real.size() && real == QByteArray(target, int(length)))
                return true;
        }
        ::usleep(1000);
    }
    return false;
}

// A copy of the program that opens a project while another puts a file in its place (here a restore)
// waits until the file is in place and then has that file open, not the one it replaced, which no later
// replace would find open.
TEST_F(InterruptionTest, ACopyOpeningAProjectWhileItIsReplacedOpensTheFileThatTookItsPlace)
{
    const QString life = project;
    const QString backup = dir.filePath("Other.wfbk");
    ASSERT_TRUE(makeOtherBackup());
    TCopyOfProgram copy;
    TOtherProgram other([&](const QByteArray &command) { return copy.run(command); });
    bool opening = false;
    {
        // The moment the replaced file stands ready to be renamed over.
        HookScope hook([&](TFileStep step, const QString &path) {
            if (step == TFileStep::Commit && path == life && !opening)
                opening = other.send("open " + QFile::encodeName(life)) && waitUntilOpenIn(other.pid(), life);
            return true;
        });
        ExtractBackup(backup, *ReadBackupHeader(backup), life);
    }
    ASSERT_TRUE(opening);
    EXPECT_EQ(other.answer().toStdString(), "ok");
    EXPECT_EQ(other.ask("titles").toStdString(), "Only topic");
    EXPECT_EQ(topicTitles(life), QStringList{"Only topic"});
    // It has that file open as any copy has: the file is not replaced under it.
    try {
        ExtractBackup(backup, *ReadBackupHeader(backup), life);
        ADD_FAILURE() << "replaced under the copy that has it open";
    } catch (const EBackupError &e) {
        EXPECT_TRUE(e.Message().contains(life + " is open in another program. Close it there first."))
            << e.what();
    }
}

// A copy that waits longer for a replace than it is willing to says that another program is putting a file
// in the project's place, and does not call the project damaged; once the replace is done it opens the file.
TEST_F(InterruptionTest, ACopyThatGivesUpWaitingForAReplaceSaysWhy)
{
    const QString life = project;
    const QString backup = dir.filePath("Other.wfbk");
    ASSERT_TRUE(makeOtherBackup());
    TCopyOfProgram copy;
    TOtherProgram other([&](const QByteArray &command) { return copy.run(command); });
    QByteArray answer;
    {
        // The replaced file stands ready to be renamed over until the copy has given up.
        HookScope hook([&](TFileStep step, const QString &path) {
            if (step == TFileStep::Commit && path == life && answer.isEmpty())
                answer = other.ask("open " + QFile::encodeName(life));
            return true;
        });
        ExtractBackup(backup, *ReadBackupHeader(backup), life);
    }
    EXPECT_EQ(answer.toStdString(),
              ("refused: Another program is putting a file in the place of " + life + ". Try again in a moment.")
                  .toStdString());
    EXPECT_EQ(other.ask("open " + QFile::encodeName(life)).toStdString(), "ok");
    EXPECT_EQ(other.ask("titles").toStdString(), "Only topic");
}

// Two copies of the program, in two processes or in one, both have one project open and write to it in
// turn: each one's topics reach the file.
TEST_F(InterruptionTest, TwoCopiesOpenAndWriteOneProjectInTurn)
{
    for (const bool ownProcess : {true, false}) {
        SCOPED_TRACE(ownProcess ? "another process" : "this process");
        const QString life = dir.filePath(ownProcess ? "Shared.wfst" : "Shared2.wfst");
        THolder other(ownProcess);
        TWFDataFile mine;
        mine.Open(life);
        ASSERT_EQ(other.ask("open " + QFile::encodeName(life)), "ok");
        ASSERT_TRUE(mine.Topics()->Add("Mine 1", nullptr, TFlexDateRange{}, tsNone));
        EXPECT_EQ(other.ask("add Theirs 1"), "ok");
        ASSERT_TRUE(mine.Topics()->Add("Mine 2", nullptr, TFlexDateRange{}, tsNone));
        EXPECT_EQ(other.ask("add Theirs 2"), "ok");
        EXPECT_EQ(other.ask("close"), "ok");
        EXPECT_TRUE(mine.Close());
        QStringList written = topicTitles(life);
        written.sort();
        EXPECT_EQ(written, (QStringList{"Mine 1", "Mine 2", "Theirs 1", "Theirs 2"}));
    }
}

// What the replace step cannot do, it says with the system's reason, naming the project rather than the
// temporary file it was building: a copy that cannot be flushed to the disk, a journal file that cannot
// be removed.
TEST_F(InterruptionTest, AReplaceThatFailsNamesTheProjectAndSaysWhy)
{
    {
        TWFDataFile df;
        df.Open(project);
        const QString renamed = dir.filePath("Renamed.wfst");
        {
            TFailingFlush flush("TEMP", EIO);
            EXPECT_FALSE(df.Rename(renamed));
            EXPECT_GT(flush.Refused(), 0);
        }
        EXPECT_EQ(df.Database()->LastError().toStdString(),
                  ("The project could not be renamed to " + renamed + ": The file made for " + renamed +
                   " could not be written to the disk: Input/output error")
                      .toStdString());
        EXPECT_EQ(df.GetFileName(), project);
        EXPECT_EQ(topicTitles(df), titles);
    }
    EXPECT_EQ(strayFiles(dir.path(), {"Life.wfst"}).join(", ").toStdString(), "");

    // Where a new project's journal would be, a folder that cannot be removed as a file.
    const QString fresh = dir.filePath("Fresh.wfst");
    ASSERT_TRUE(QDir().mkpath(fresh + "-journal/kept"));
    TWFDataFile maker;
    EXPECT_FALSE(maker.CreateNew(fresh));
    EXPECT_EQ(maker.Database()->LastError().toStdString(),
              (fresh + "-journal could not be removed: Is a directory").toStdString());
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_TRUE(QFileInfo(fresh + "-journal/kept").isDir());
    EXPECT_EQ(strayFiles(dir.path(), {"Life.wfst"}).join(", ").toStdString(), "");
}

} // namespace
