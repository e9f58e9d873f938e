// A project survives its program being killed at any moment. Each user action runs in a child process
// that is killed with SIGKILL at one of its file steps: every file change SQLite makes (open, write,
// sync, truncate, delete, through the fault VFS) and every step the store's own file hook is asked about
// (writes of backups and restores, each rename into place, the removal of a renamed project's old file);
// a few children are killed after a short random delay instead. The parent then opens the project as the
// program does: it must open, be whole, hold everything the child reported saved before it died, hold an
// import batch all or not at all, and have no temporary or journal file of ours left beside it.
#include "common/FaultVfs.h"
#include "common/TestFiles.h"

#include "store/Backup.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/FileStepHook.h"
#include "store/ImportWriter.h"
#include "store/Topics.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child tells the parent, one line at a time, what it finished before it died.
using TReporter = std::function<void(const QByteArray &line)>;

TReporter pipeReporter(int fd)
{
    return [fd](const QByteArray &line) {
        const QByteArray text = line + '\n';
        if (::write(fd, text.constData(), size_t(text.size())) != text.size())
            ::_exit(3);
    };
}

QByteArray documentVersion(int version)
{
    return "<wfxml>version " + QByteArray::number(version) + QByteArray(" of the first day at school").repeated(60) +
           "</wfxml>";
}

QByteArray importedDocument(int i)
{
    return "<wfxml>imported " + QByteArray::number(i) + QByteArray(" born in the old house").repeated(20) + "</wfxml>";
}

// One user action: what the folder holds before it, the work itself, and what must hold afterwards.
struct TAction {
    const char *Name;
    std::function<void(const QString &folder)> Prepare;
    std::function<void(const QString &folder, const TReporter &report)> Run;
    // Called with the project open as the program opens it, and the lines the child reported.
    std::function<void(TWFDataFile &project, const QStringList &reports)> Check;
    bool MayBeMissing = false; // creation: the name may still hold nothing
    // Files beside the project that may stay (a renamed project's old name). When the project's name holds
    // nothing, the first of them is opened instead: the name a project renamed to a name where no file
    // was had before, where it still is.
    QStringList AlsoKept = {};
};

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name))) << name.toStdString();
}

QStringList documents(TWFDataFile &project)
{
    QStringList docs;
    for (int i = 0; i < project.Topics()->Count(); ++i)
        docs << QString::fromLatin1(project.Topics()->GetTopic(i)->GetDocument());
    return docs;
}

class KillTest : public ::testing::TestWithParam<const char *>
{
protected:
    QTemporaryDir dir;
    QString templates; // one folder per action, as Prepare left it
    QStringList baseTitles, baseDocuments;
    QStringList crashedTitles;  // the project whose transaction was cut short, as it reads back
    QStringList otherTitles;    // the project in the backup that is restored
    QStringList crashedOtherTitles; // the crashed project a rename replaces
    int cases = 0;
    int killedAtSteps = 0;

    static QString project(const QString &folder) { return QDir(folder).filePath("Life.wfst"); }

    void SetUp() override
    {
        templates = dir.filePath("templates");
        const QString base = dir.filePath("base");
        QDir().mkpath(base);
        makeProject(project(base), 12, 200);
        {
            TWFDataFile df;
            df.Open(project(base));
            for (int i = 0; i < 4; ++i) // something for compaction to remove
                ASSERT_TRUE(df.Topics()->Delete(df.Topics()->GetTopic(0)));
            baseTitles = topicTitles(df);
            baseDocuments = documents(df);
        }
        if (std::strcmp(GetParam(), "rename") == 0) {
            makeCrashedOtherProject();
            return;
        }
        if (std::strcmp(GetParam(), "restore") != 0)
            return;
        // The backup that is restored holds another project.
        const QString other = dir.filePath("Other.wfst");
        {
            TWFDataFile df;
            df.Open(other);
            ASSERT_TRUE(df.Topics()->Add("Restored topic", nullptr, TFlexDateRange{}, tsNone));
            otherTitles = topicTitles(df);
        }
        WriteBackupFile(other, dir.filePath("Other.wfbk"), 1.0);
        makeCrashedProject(base);
    }

    // A copy of the base project killed in the middle of a large transaction: the file holds pages of
    // the unfinished work and its journal is needed to undo them.
    void makeCrashedProject(const QString &base)
    {
        const QString crashed = dir.filePath("crashed");
        copyFolder(base, crashed);
        crashInTransaction(project(crashed));
        ASSERT_FALSE(HasFatalFailure());
        // Read back through a copy, so the crashed folder keeps its journal.
        const QString readBack = dir.filePath("crashed-read");
        copyFolder(crashed, readBack);
        crashedTitles = topicTitles(project(readBack));
        ASSERT_EQ(crashedTitles, baseTitles);
    }

    // Another, smaller project killed in the middle of a large transaction, under the name a rename
    // gives the base project: its titles tell it from the base project's.
    void makeCrashedOtherProject()
    {
        const QString crashed = dir.filePath("crashed-other");
        QDir().mkpath(crashed);
        makeProject(project(crashed), 3, 200);
        crashedOtherTitles = topicTitles(project(crashed));
        ASSERT_NE(crashedOtherTitles, baseTitles);
        crashInTransaction(project(crashed));
    }

    // Runs the action with the kill hooks in place and returns what each step was ("write Life.wfst").
    // killAt 0 runs it through.
    static QStringList runInstrumented(const TAction &action, const QString &folder, int killAt,
                                       const TReporter &report)
    {
        QStringList steps;
        const auto step = [&](const QString &what) {
            if (killAt == 0)
                steps << what;
            else if (int(steps.size()) + 1 == killAt)
                ::kill(::getpid(), SIGKILL);
            else
                steps << QString();
        };
        // Temporaries differ only in their random part from run to run.
        const auto named = [](const QString &call, const QString &path) {
            QString name = QFileInfo(path).fileName();
            if (name.startsWith("TEMP"))
                name = "TEMP" + name.section('.', -1).section('-', 1);
            return call + ' ' + name;
        };
        FaultVfsScope vfs("", 0);
        vfs.skipSyncs();
        vfs.onChange([&](const char *call, const char *path) { step(named(call, QFile::decodeName(path))); });
        HookScope hook([&](TFileStep fileStep, const QString &path) {
            step(named(fileStep == TFileStep::Write    ? "hook-write"
                       : fileStep == TFileStep::Commit ? "hook-commit"
                                                       : "hook-remove",
                       path));
            return true;
        });
        action.Run(folder, report);
        return steps;
    }

    // The steps a kill is tried at. A kill leaves what was written in the page cache, so a kill just
    // before a sync leaves the same files as one just before the next step: syncs are skipped. Inside a
    // run of the same call on the same file (the pages of one copy) only the first and the last are taken.
    static std::vector<int> killPoints(const QStringList &steps)
    {
        std::vector<int> candidates;
        for (int i = 0; i < steps.size(); ++i)
            if (!steps[i].startsWith("sync "))
                candidates.push_back(i);
        std::vector<int> points;
        for (size_t c = 0; c < candidates.size(); ++c) {
            const QString &here = steps[candidates[c]];
            if (c == 0 || c + 1 == candidates.size() || here != steps[candidates[c - 1]] ||
                here != steps[candidates[c + 1]])
                points.push_back(candidates[c] + 1);
        }
        return points;
    }

    // Forks a child that runs the action and dies at step killAt (0: after delayMicroseconds).
    void killOnce(const TAction &action, int killAt, int delayMicroseconds)
    {
        SCOPED_TRACE(killAt ? "killed at step " + std::to_string(killAt)
                            : "killed after " + std::to_string(delayMicroseconds) + " us");
        const QString folder = dir.filePath(QString("case%1").arg(++cases));
        copyFolder(QDir(templates).filePath(action.Name), folder);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            try {
                runInstrumented(action, folder, killAt, pipeReporter(pipeFds[1]));
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        if (delayMicroseconds)
            ::usleep(useconds_t(delayMicroseconds));
        if (!killAt)
            ::kill(pid, SIGKILL);
        QByteArray said;
        char buffer[512];
        for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
            if (got < 0 && errno == EINTR)
                continue;
            ASSERT_GT(got, 0);
            said.append(buffer, got);
        }
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that finished before the delayed kill is fine; one told to die at a step must have.
        if (killAt) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
        }
        QStringList reports = QString::fromLatin1(said).split('\n', Qt::SkipEmptyParts);
        SCOPED_TRACE("reported: " + reports.join(", ").toStdString());
        checkAfterKill(action, folder, reports);
    }

    void checkAfterKill(const TAction &action, const QString &folder, const QStringList &reports)
    {
        QString path = project(folder);
        if (!QFileInfo::exists(path) && !action.AlsoKept.isEmpty())
            path = QDir(folder).filePath(action.AlsoKept.first());
        FaultVfsScope vfs("", 0);
        vfs.skipSyncs();
        if (!QFileInfo::exists(path)) {
            ASSERT_TRUE(action.MayBeMissing) << "the project is gone";
            ASSERT_FALSE(reports.contains("created")) << "a project reported made is not there";
            // The next creation makes the project and removes what the killed one left.
            TWFDataFile again;
            ASSERT_TRUE(again.CreateNew(path)) << again.Database()->LastError().toStdString();
        } else {
            TWFDataFile df;
            try {
                df.Open(path);
            } catch (const EWFError &e) {
                FAIL() << "the project does not open: " << e.what();
            }
            {
                auto check = df.Database()->OpenQuery("PRAGMA integrity_check");
                EXPECT_EQ(check->AsString(0), "ok");
            }
            action.Check(df, reports);
        }
        const QStringList strays = strayFiles(folder, QStringList{"Life.wfst"} + action.AlsoKept);
        EXPECT_TRUE(strays.isEmpty()) << strays.join(", ").toStdString();
    }

    void runAction(const TAction &action, int delayedKills)
    {
        SCOPED_TRACE(action.Name);
        const QString prepared = QDir(templates).filePath(action.Name);
        QDir().mkpath(prepared);
        action.Prepare(prepared);

        // The unhindered run names the steps, and shows the action itself passes the checks.
        const QString counted = dir.filePath(QString("%1-count").arg(action.Name));
        copyFolder(prepared, counted);
        QStringList reports;
        QElapsedTimer timer;
        timer.start();
        const QStringList steps = runInstrumented(action, counted, 0, [&](const QByteArray &line) {
            reports << QString::fromLatin1(line);
        });
        const qint64 took = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        checkAfterKill(action, counted, reports);

        const std::vector<int> points = killPoints(steps);
        ASSERT_GT(points.size(), 2u);
        QStringList tried;
        for (const int killAt : points) {
            if (HasFatalFailure())
                return;
            SCOPED_TRACE(steps[killAt - 1].toStdString());
            killOnce(action, killAt, 0);
            tried << steps[killAt - 1];
        }
        killedAtSteps += int(points.size());
        // A kill between steps, at an unforeseen moment: the seed is in the trace.
        const quint32 seed = QRandomGenerator::global()->generate();
        SCOPED_TRACE("seed " + std::to_string(seed));
        QRandomGenerator random(seed);
        for (int i = 0; i < delayedKills && !HasFatalFailure(); ++i)
            killOnce(action, 0, int(random.bounded(took)) + 1);
        std::printf("[ %-9s] killed at %d of %d steps, and %d times at random: %s\n", action.Name,
                    int(points.size()), int(steps.size()), delayedKills, qPrintable(tried.join(", ")));
    }

    // The user actions, each with what must hold after it was killed.
    std::vector<TAction> actions()
    {
        // Every lambda outlives this call: locals are captured by value.
        const QString base = dir.filePath("base");
        const auto copyBase = [base](const QString &folder) { copyFolder(base, folder); };
        const auto baseUnchanged = [this](TWFDataFile &df, const QStringList &) {
            EXPECT_EQ(topicTitles(df), baseTitles);
            EXPECT_EQ(documents(df), baseDocuments);
        };

        return {
            // File > New: the project is made and opened.
            {"create",
             [](const QString &folder) {
                 // What an earlier creation killed on its way left behind.
                 writeFile(QDir(folder).filePath("TEMPLife.wfst.abcXYZ"), QByteArray(4096, 'x'));
                 writeFile(QDir(folder).filePath("TEMPLife.wfst.abcXYZ-journal"), QByteArray(512, 'j'));
             },
             [](const QString &folder, const TReporter &report) {
                 TWFDataFile df;
                 if (!df.CreateNew(project(folder)))
                     ::_exit(2);
                 report("created");
                 df.Open(project(folder));
             },
             [](TWFDataFile &df, const QStringList &) {
                 EXPECT_EQ(df.Topics()->Count(), 0);
                 EXPECT_EQ(df.Database()->OpenQuery("SELECT count(*) FROM Views")->AsInt64(0), 2); // Home and Last
             },
             true},
            // The editor saves a topic's document twice.
            {"save",
             copyBase,
             [](const QString &folder, const TReporter &report) {
                 TWFDataFile df;
                 df.Open(project(folder));
                 for (int version = 1; version <= 2; ++version) {
                     df.Topics()->GetTopic(0)->SetDocument(documentVersion(version));
                     report(QByteArray::number(version));
                 }
             },
             [this](TWFDataFile &df, const QStringList &reports) {
                 EXPECT_EQ(topicTitles(df), baseTitles);
                 const int saved = reports.isEmpty() ? 0 : reports.last().toInt();
                 const QByteArray document = df.Topics()->GetTopic(0)->GetDocument();
                 const QByteArray before = saved ? documentVersion(saved) : baseDocuments.first().toLatin1();
                 EXPECT_TRUE(document == before || document == documentVersion(saved + 1)) << "saved " << saved;
                 EXPECT_EQ(documents(df).mid(1), baseDocuments.mid(1));
             }},
            // One import run of twenty topics with their documents.
            {"import",
             copyBase,
             [](const QString &folder, const TReporter &report) {
                 TWFDataFile df;
                 df.Open(project(folder));
                 TWFImportWriter writer(df);
                 if (!writer.Begin())
                     ::_exit(2);
                 for (int i = 0; i < 20; ++i)
                     if (!writer.AddTopic(QString("Imported %1").arg(i), nullptr, TFlexDateRange{}, tsNone,
                                          importedDocument(i)))
                         ::_exit(2);
                 if (!writer.Commit())
                     ::_exit(2);
                 report("imported");
             },
             [this](TWFDataFile &df, const QStringList &reports) {
                 QStringList expected = baseTitles;
                 QStringList documentsExpected = baseDocuments;
                 const QStringList titles = topicTitles(df);
                 if (reports.contains("imported") || titles.size() > baseTitles.size()) {
                     for (int i = 0; i < 20; ++i) {
                         expected << QString("Imported %1").arg(i);
                         documentsExpected << QString::fromLatin1(importedDocument(i));
                     }
                 }
                 EXPECT_EQ(titles, expected);
                 EXPECT_EQ(documents(df), documentsExpected);
             }},
            // Tools > Compact.
            {"compact",
             copyBase,
             [](const QString &folder, const TReporter &report) {
                 TWFDataFile df;
                 df.Open(project(folder));
                 if (!df.Compact())
                     ::_exit(2);
                 report("compacted");
             },
             baseUnchanged},
            // File > Backup, into a folder of its own: the project folder must stay clean.
            {"backup",
             copyBase,
             [](const QString &folder, const TReporter &report) {
                 QDir().mkpath(folder + "-backups");
                 WriteBackupFile(project(folder), folder + "-backups/Life.wfbk", 2.0);
                 report("backed up");
             },
             [this, baseUnchanged](TWFDataFile &df, const QStringList &reports) {
                 baseUnchanged(df, reports);
                 const QString backup = QFileInfo(df.GetFileName()).absolutePath() + "-backups/Life.wfbk";
                 EXPECT_TRUE(!reports.contains("backed up") || QFileInfo::exists(backup));
                 // A backup that is there is whole.
                 if (QFileInfo::exists(backup)) {
                     const std::optional<TBackupHeader> header = ReadBackupHeader(backup);
                     ASSERT_TRUE(header);
                     const QString scratch = backup + "-restored.wfst";
                     ExtractBackup(backup, *header, scratch);
                     EXPECT_EQ(topicTitles(scratch), baseTitles);
                 }
             }},
            // Restoring a backup over a project that crashed in the middle of a change, then opening it.
            {"restore",
             [this](const QString &folder) { copyFolder(dir.filePath("crashed"), folder); },
             [this](const QString &folder, const TReporter &report) {
                 const QString backup = dir.filePath("Other.wfbk");
                 const std::optional<TBackupHeader> header = ReadBackupHeader(backup);
                 if (!header)
                     ::_exit(2);
                 ExtractBackup(backup, *header, project(folder));
                 report("restored");
                 TWFDataFile df;
                 df.Open(project(folder));
                 report("opened");
             },
             [this](TWFDataFile &df, const QStringList &reports) {
                 const QStringList titles = topicTitles(df);
                 if (reports.contains("restored")) {
                     EXPECT_EQ(titles, otherTitles);
                 } else {
                     EXPECT_TRUE(titles == crashedTitles || titles == otherTitles) << titles.join(", ").toStdString();
                 }
             }},
            // File > Rename Project, onto the name of a project that crashed in the middle of a change and
            // was never opened again.
            {"rename",
             [this, base](const QString &folder) {
                 copyFolder(dir.filePath("crashed-other"), folder);
                 ASSERT_TRUE(QFile::copy(project(base), QDir(folder).filePath("Memoir.wfst")));
             },
             [](const QString &folder, const TReporter &report) {
                 TWFDataFile df;
                 df.Open(QDir(folder).filePath("Memoir.wfst"));
                 if (!df.Rename(project(folder)))
                     ::_exit(2);
                 report("renamed");
             },
             [this, baseUnchanged](TWFDataFile &df, const QStringList &reports) {
                 const QString memoir = QFileInfo(df.GetFileName()).absoluteDir().filePath("Memoir.wfst");
                 const QStringList titles = topicTitles(df);
                 // The new name holds the crashed project as it was before its change, or the whole copy.
                 if (titles == baseTitles)
                     baseUnchanged(df, reports);
                 else
                     EXPECT_EQ(titles, crashedOtherTitles);
                 // The old name goes only once the new one holds the project.
                 if (reports.contains("renamed")) {
                     EXPECT_FALSE(QFileInfo::exists(memoir));
                 }
                 if (!QFileInfo::exists(memoir)) {
                     EXPECT_EQ(titles, baseTitles) << "the project is lost";
                 } else {
                     TWFDataFile old;
                     old.Open(memoir);
                     baseUnchanged(old, reports);
                 }
             },
             false,
             {"Memoir.wfst"}},
            // File > Rename Project, to a name where no file is: the copy is made as a temporary of the
            // old name, so that whatever the kill leaves, opening the project under the name that holds it
            // removes.
            {"rename_fresh",
             [base](const QString &folder) {
                 ASSERT_TRUE(QFile::copy(project(base), QDir(folder).filePath("Memoir.wfst")));
             },
             [](const QString &folder, const TReporter &report) {
                 TWFDataFile df;
                 df.Open(QDir(folder).filePath("Memoir.wfst"));
                 if (!df.Rename(project(folder)))
                     ::_exit(2);
                 report("renamed");
             },
             [baseUnchanged](TWFDataFile &df, const QStringList &reports) {
                 baseUnchanged(df, reports);
                 const QString memoir = QFileInfo(df.GetFileName()).absoluteDir().filePath("Memoir.wfst");
                 if (reports.contains("renamed")) {
                     EXPECT_FALSE(QFileInfo::exists(memoir));
                 }
                 // Killed once the copy had the new name, before the old file went: that file is whole.
                 if (df.GetFileName() != memoir && QFileInfo::exists(memoir)) {
                     TWFDataFile old;
                     old.Open(memoir);
                     baseUnchanged(old, reports);
                 }
             },
             false,
             {"Memoir.wfst"}},
        };
    }
};

TEST_P(KillTest, SurvivesAKillAtEveryStep)
{
    for (const TAction &action : actions())
        if (std::strcmp(action.Name, GetParam()) == 0)
            runAction(action, 3);
    EXPECT_GT(killedAtSteps, 2);
}

INSTANTIATE_TEST_SUITE_P(Actions, KillTest,
                         ::testing::Values("create", "save", "import", "compact", "backup", "restore", "rename",
                                           "rename_fresh"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
