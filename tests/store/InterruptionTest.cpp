// Compaction, backup and restore each replace a file in several steps. Each step is made to fail in
// turn; afterwards the project must still open with every one of its topics.
#include "common/FaultVfs.h"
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

#include <functional>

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

};

TEST_F(InterruptionTest, Compaction)
{
    int failAt = 1;
    for (;; ++failAt) {
        bool compacted = false;
        bool failed = false;
        {
            FaultVfsScope faults("TEMP", failAt); // every write to the compacted copy counts
            TWFDataFile df;
            df.Open(project);
            compacted = df.Compact();
            failed = faults.failed();
            EXPECT_EQ(compacted, !failed);
            EXPECT_TRUE(df.IsOpen()); // connected again either way
        }
        ASSERT_EQ(topicTitles(project), titles) << "write " << failAt;
        ASSERT_TRUE(strayFiles(dir.path(), {"Life.wfst"}).isEmpty()) << strayFiles(dir.path(), {"Life.wfst"}).join(", ").toStdString();
        if (!failed)
            break;
    }
    EXPECT_GT(failAt, 3);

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
    // A second, smaller project whose backup is restored over the first.
    const QString other = dir.filePath("Other.wfst");
    {
        TWFDataFile df;
        df.Open(other);
        ASSERT_TRUE(df.Topics()->Add("Only topic", nullptr, TFlexDateRange{}, tsNone));
    }
    const QString otherBackup = dir.filePath("Other.wfbk");
    WriteBackupFile(other, otherBackup, 1.0);
    const std::optional<TBackupHeader> header = ReadBackupHeader(otherBackup);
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

} // namespace
