// Compaction, backup and restore each replace a file in several steps. Each step is made to fail in
// turn; afterwards the project must still open with every one of its topics.
#include "common/FaultVfs.h"
#include "common/FullDisk.h"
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

#include <cerrno>
#include <cstring>
#include <functional>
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

// A project that another program holds, its connection in the middle of a transaction (writing, with a
// live journal beside the file, or only reading), is not replaced by Rename, New, Restore or Compact: the
// command says it is open there, nothing of either project changes, and the holder's transaction
// commits afterwards. Without a holder the same commands go through.
TEST_F(InterruptionTest, ATargetThatAnotherProgramHoldsIsRefused)
{
    const QString life = project; // the project held
    const QString memoir = dir.filePath("Memoir.wfst");
    makeProject(memoir, 5, 10);
    const QStringList memoirTitles = topicTitles(memoir);
    ASSERT_TRUE(makeOtherBackup());
    QFile::remove(dir.filePath("Other.wfst"));
    const QString openElsewhere = life + " is open in another program. Close it there first.";

    std::vector<TReplaceCommand> commands = replaceCommands(memoir, dir.filePath("Other.wfbk"));
    // Compacting the project while the other program holds it: opened before the holder begins.
    std::unique_ptr<TWFDataFile> compacting;
    const auto openToCompact = [&](const TReplaceCommand &command) {
        if (std::strcmp(command.name, "compact") != 0)
            return;
        compacting = std::make_unique<TWFDataFile>();
        compacting->Open(life);
    };
    commands.push_back({"compact", [&](const QString &, QString &why) {
                            const bool compacted = compacting->Compact();
                            why = compacting->Database()->LastError();
                            EXPECT_TRUE(compacting->IsOpen());
                            return compacted;
                        }});
    for (const bool writing : {true, false}) {
        for (const TReplaceCommand &command : commands) {
            SCOPED_TRACE(std::string(command.name) + (writing ? ", the holder writing" : ", the holder reading"));
            openToCompact(command);
            TWFDatabase holder;
            ASSERT_TRUE(holder.Open(life));
            if (writing) {
                ASSERT_TRUE(holder.BeginTransaction());
                ASSERT_TRUE(holder.Execute("UPDATE Topics SET Title = 'Held' WHERE ID = (SELECT min(ID) FROM Topics "
                                           "WHERE Deleted = 0)"));
                ASSERT_TRUE(QFile::exists(life + "-journal"));
            } else {
                ASSERT_TRUE(holder.Execute("BEGIN"));
                EXPECT_GT(holder.OpenQuery("SELECT count(*) FROM Topics")->AsInt64(0), 0);
            }
            const QByteArray before = readFile(life);
            QString why;
            EXPECT_FALSE(command.run(life, why));
            EXPECT_TRUE(why.contains(openElsewhere)) << why.toStdString();
            EXPECT_EQ(readFile(life), before);
            EXPECT_EQ(writing, QFile::exists(life + "-journal")) << "the holder's journal stays";
            EXPECT_TRUE(holder.Commit()) << holder.LastError().toStdString();
            holder.Close();
            compacting.reset();
            QStringList expected = titles;
            if (writing)
                expected[0] = "Held";
            EXPECT_EQ(topicTitles(life), expected);
            EXPECT_EQ(topicTitles(memoir), memoirTitles);
            EXPECT_EQ(strayFiles(dir.path(), {"Life.wfst", "Memoir.wfst", "Other.wfbk"}).join(", ").toStdString(), "");
            if (writing) {
                TWFDatabase undo;
                ASSERT_TRUE(undo.Open(life));
                ASSERT_TRUE(undo.Execute("UPDATE Topics SET Title = ? WHERE Title = 'Held'", {titles[0]}));
            }
        }
    }
    // No one holds it: each command replaces it (the compaction keeps its topics).
    for (const TReplaceCommand &command : commands) {
        SCOPED_TRACE(command.name);
        openToCompact(command);
        QString why;
        EXPECT_TRUE(command.run(life, why)) << why.toStdString();
        compacting.reset();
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
