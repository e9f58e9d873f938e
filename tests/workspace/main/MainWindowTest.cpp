/*
 * Drives the main window through its project lifecycle: opening and closing, the recent list,
 * start-up and the welcome loop, the File commands (New, Rename, Delete, Backup, Restore, Compact)
 * and the cases they refuse, which commands are enabled, view history, shortcuts, topic edits and
 * window placement. The MainWindow fixture builds its window on the first call to window(), with
 * the fixture's arguments, and answers each welcome showing from the choices queue.
 * ScriptedPrompts answers the questions and file dialogs a command raises, and keeps every message
 * shown in asked, which the tests compare against. frm.reset() destroys the window, and the next
 * window() builds a fresh one that reads the same preferences.
 */
#include "MainWindowFixture.h"

#include "common/FaultVfs.h"
#include "common/ModalDriver.h"
#include "common/OtherProgram.h"
#include "common/QtPrinters.h"
#include "common/ScriptedPrompts.h"
#include "common/TestFiles.h"
#include "store/DataFile.h"
#include "store/FileStepHook.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "workspace/app/Preferences.h"
#include "workspace/editor/Editor.h"
#include "workspace/dialogs/NewProject.h"
#include "workspace/main/EditFavoriteView.h"
#include "workspace/main/Welcome.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares as empty. The
// tests use it to check that a command left a file's bytes as they were.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds a lazily built window, a scripted welcome dialog and the counters the start-up and welcome
// tests read.
class MainWindow : public TMainWindowFixture
{
protected:
    // Builds the window only when none exists, so arguments must be set before the first call or
    // before frm.reset(). Later calls return the same window.
    TfrmMain &window()
    {
        if (!frm) {
            createWindow(arguments);
            // Each welcome showing takes the next scripted choice; none left = Exit.
            frm->ExecWelcome = [this](TfrmWelcome &d) {
                // Holds the recent list of the latest showing only, since it is cleared each time.
                welcomeRecent.clear();
                for (int i = 0; i < d.lstRecent->count(); ++i)
                    welcomeRecent << d.lstRecent->item(i)->text();
                ++welcomes;
                // Once the queue is empty, Exit is chosen so the welcome loop ends instead of
                // waiting.
                if (choices.empty()) {
                    d.radExit->setChecked(true);
                    return;
                }
                // Each choice is used once, in order: the front one runs, then it is removed.
                choices.front()(d);
                choices.erase(choices.begin());
            };
        }
        return *frm;
    }
    // Counts the rows of the topic model and builds the window if there is none yet.
    int rows() { return window().TopicsModel->rowCount(); }
    // The window holds no project, and nothing that could no longer be written.
    void expectNoProjectShown()
    {
        // Checks the state a failed open, reconnect or compaction must leave: no open data file,
        // no rows, the bare caption, and the project commands disabled.
        TfrmMain &w = window();
        EXPECT_FALSE(w.DataFile->IsOpen());
        EXPECT_EQ(rows(), 0);
        EXPECT_EQ(w.windowTitle(), "Wrenfold");
        EXPECT_FALSE(w.actTopicsAdd->isEnabled());
        EXPECT_FALSE(w.actFileCompact->isEnabled());
        // An empty status text means no topic count is shown.
        EXPECT_EQ(w.lblStatusText->text(), "") << "no count of topics without a project";
    }

    // The command line passed to the window's constructor. It is read only when window() builds
    // the window.
    QStringList arguments;
    // One entry is consumed at each welcome showing, front first.
    std::vector<std::function<void(TfrmWelcome &)>> choices;
    // Filled from the dialog's recent list so a test can see what was offered.
    QStringList welcomeRecent;
    // Counts welcome showings. Tests reset it to zero before each case they check.
    int welcomes = 0;
};

} // namespace

// .wfs becomes .wfst and .wfb becomes .wfbk, whatever the case of the extension: Diary.WFS maps to
// Diary.wfst and keeps the stem's case. The new extensions, the empty string and a .wfs inside a
// folder name come back unchanged.
TEST(MainWindowNames, OldExtensionsMapToTheNewOnes)
{
    const struct {
        const char *in, *out;
    } cases[] = {{"/a/diary.wfs", "/a/diary.wfst"}, {"/a/Diary.WFS", "/a/Diary.wfst"}, {"/a/x.wfb", "/a/x.wfbk"},
                 {"/a/x.wfst", "/a/x.wfst"},        {"/a/x.wfsx", "/a/x.wfsx"},         {"", ""},
                 {"/a.wfs/x", "/a.wfs/x"}};
    for (const auto &c : cases)
        EXPECT_EQ(TfrmMain::MapOldExtension(c.in), QString(c.out)) << c.in;
}

// Opening a second project closes the first. Reopening the first brings back its caption, its rows
// and the view it was left in.
TEST_F(MainWindow, OpenCloseCycleKeepsCaptionRecentListAndLastView)
{
    const QString a = project("A.wfst", 12), b = project("B.wfst", 7);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    EXPECT_EQ(w.windowTitle(), "Wrenfold - A.wfst");
    EXPECT_EQ(rows(), 12);
    EXPECT_TRUE(w.Topics->isVisibleTo(&w));
    // The view change that must come back when A is opened again.
    w.SortByColumn(vcTitle);
    ASSERT_TRUE(w.OpenProject(b));
    EXPECT_EQ(w.windowTitle(), "Wrenfold - B.wfst");
    EXPECT_EQ(rows(), 7);
    // Most recent first: B was opened last, so it leads.
    EXPECT_EQ(w.RecentFiles(), QStringList({b, a}));
    ASSERT_TRUE(w.OpenProject(a));
    // A project already in the list moves to the top rather than appearing twice.
    EXPECT_EQ(w.RecentFiles(), QStringList({a, b})) << "a reopened project moves to the top";
    EXPECT_EQ(w.History->Current().GetSortOrder(0), vcTitle) << "the view left is the view found";
    w.CloseProject();
    EXPECT_EQ(w.windowTitle(), "Wrenfold");
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(w.Topics->isVisibleTo(&w));
    EXPECT_EQ(w.lblStatusText->text(), "") << "no project, no count";
}

// Opens eight one-topic projects. The list keeps the six newest, newest first (P7 down to P2). A
// new window drops a file that no longer exists and keeps the order of the rest.
TEST_F(MainWindow, RecentListHoldsSixAndDropsGoneFilesAtStart)
{
    QStringList made;
    for (int i = 0; i < 8; ++i)
        made << project(QStringLiteral("P%1.wfst").arg(i), 1);
    {
        TfrmMain &w = window();
        for (const QString &p : made)
            ASSERT_TRUE(w.OpenProject(p));
        EXPECT_EQ(w.RecentFiles(), QStringList({made[7], made[6], made[5], made[4], made[3], made[2]}));
        // Closing the window ends its session. The window built at the end reads the list from the
        // same preferences.
        w.close();
    }
    // Destroys the window, so window() below builds a new one that starts from the stored list.
    frm.reset();
    QFile::remove(made[6]);
    EXPECT_EQ(window().RecentFiles(), QStringList({made[7], made[5], made[4], made[3], made[2]}));
}

// Opening a path whose file was removed fails with one message, answered Ok. It does not create
// the file, and it removes the path from the recent list.
TEST_F(MainWindow, AFileThatIsGoneIsNotCreatedAndLeavesTheList)
{
    const QString a = project("A.wfst");
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    w.CloseProject();
    QFile::remove(a);
    ScriptedPrompts prompts(QMessageBox::Ok);
    EXPECT_FALSE(w.OpenProject(a));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(w.RecentFiles().isEmpty());
    ASSERT_EQ(prompts.asked.size(), 1);
}

// 4096 bytes of 'x' are not a project. The open fails with a message naming the file, leaves its
// bytes untouched and leaves no project shown.
TEST_F(MainWindow, ADamagedFileIsReportedAndLeftAsItWas)
{
    const QString bad = dir.filePath("bad.wfst");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    const QByteArray before = readAll(bad);
    ScriptedPrompts prompts(QMessageBox::Ok);
    TfrmMain &w = window();
    EXPECT_FALSE(w.OpenProject(bad));
    EXPECT_EQ(prompts.asked, QStringList({"bad.wfst is not a valid Wrenfold file."}));
    EXPECT_EQ(readAll(bad), before);
    EXPECT_FALSE(w.DataFile->IsOpen());
    EXPECT_EQ(w.windowTitle(), "Wrenfold");
    EXPECT_FALSE(w.actTopicsAdd->isEnabled());
}

// Each case sets the command line and the stored recent list and then starts a new window. An
// existing argument is opened. A missing argument falls back to the latest recent project. With
// neither, the welcome dialog shows once and, with no choices queued, exits.
TEST_F(MainWindow, StartUpOpensTheArgumentOrTheLatestProjectOrWelcomes)
{
    const QString a = project("A.wfst"), b = project("B.wfst");
    Preferences->SaveList("MRU", {b});
    struct Case {
        QStringList args;
        QStringList mru;
        QString opened; // empty: none, the welcome dialog shows
    } cases[] = {
        {{a}, {b}, a},
        {{dir.filePath("missing.wfst")}, {b}, b},
        {{dir.filePath("missing.wfst")}, {}, {}},
        {{}, {}, {}},
    };
    for (const Case &c : cases) {
        Preferences->SaveList("MRU", c.mru);
        arguments = c.args;
        welcomes = 0;
        // A fresh window, so this case's arguments reach its constructor.
        frm.reset();
        TfrmMain &w = window();
        // The start-up decision is checked right after FormActivate.
        w.FormActivate();
        EXPECT_EQ(w.DataFile->IsOpen() ? w.DataFile->GetFileName() : QString(), c.opened) << c.args.join(",").toStdString();
        // Exactly one welcome showing when nothing was opened, none otherwise.
        EXPECT_EQ(welcomes, c.opened.isEmpty() ? 1 : 0);
        w.CloseProject();
    }
}

// Choosing Open with no file name queued acts as a cancelled dialog, so the welcome comes back.
// Choosing Recent with nothing selected ends the loop after two showings with no project open.
// Then an Open with a name queued, and a Recent choice with row 0 selected, each open A in one
// showing.
TEST_F(MainWindow, WelcomeLoopComesBackAfterACancelAndStopsOnAnEmptyRecentChoice)
{
    const QString a = project("A.wfst");
    // No default answer here: only the queued file names matter to this test.
    ScriptedPrompts prompts;
    choices = {[](TfrmWelcome &d) { d.radOpen->setChecked(true); }, // cancelled: back to the welcome
               [](TfrmWelcome &d) { d.radRecent->setChecked(true); }};
    TfrmMain &w = window();
    w.ShowWelcome();
    EXPECT_EQ(welcomes, 2);
    EXPECT_FALSE(w.DataFile->IsOpen());

    // The file dialog now returns A, so Open succeeds on the first showing.
    prompts.fileNames = {a};
    choices = {[](TfrmWelcome &d) { d.radOpen->setChecked(true); }};
    welcomes = 0;
    w.ShowWelcome();
    EXPECT_EQ(welcomes, 1);
    EXPECT_TRUE(w.DataFile->IsOpen());

    w.CloseProject();
    // Selects the first recent entry, which is A: the only project opened so far.
    choices = {[](TfrmWelcome &d) {
        d.radRecent->setChecked(true);
        d.lstRecent->setCurrentRow(0);
    }};
    welcomes = 0;
    w.ShowWelcome();
    EXPECT_EQ(welcomeRecent, QStringList({a}));
    EXPECT_EQ(w.DataFile->GetFileName(), a);
    EXPECT_TRUE(w.DataFile->IsOpen());
}

// The name diary.wfs is mapped to diary.wfst, which exists. The replace question is answered No,
// so exactly one question is asked and the old file keeps its bytes. A name with no extension gets
// .wfst and becomes an empty open project.
TEST_F(MainWindow, NewProjectNeverReplacesAnotherFileUnasked)
{
    const QString old = project("diary.wfst", 3);
    const QByteArray before = readAll(old);
    ScriptedPrompts prompts(QMessageBox::No);
    prompts.fileNames = {dir.filePath("diary.wfs")};
    TfrmMain &w = window();
    // After the refusal no project is open; the fixture's welcome exits because no choices are
    // queued.
    w.actFileNew->trigger(); // refused; the welcome that follows exits
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked.value(0).contains("diary.wfst"));
    EXPECT_EQ(readAll(old), before);
    EXPECT_FALSE(w.DataFile->IsOpen());

    // The default answer is still No, but the mapped name does not exist, so nothing is asked.
    prompts.fileNames = {dir.filePath("fresh")};
    w.actFileNew->trigger();
    EXPECT_TRUE(w.DataFile->IsOpen());
    EXPECT_EQ(w.DataFile->GetFileName(), dir.filePath("fresh.wfst"));
    EXPECT_EQ(rows(), 0);
}

// Only the typed text "YES" deletes. " yes" with a leading space and "no" each leave the file and
// the open project in place and say so.
TEST_F(MainWindow, DeleteAsksForYesInAnyCase)
{
    const struct {
        const char *answer;
        bool deleted;
    } cases[] = {{"YES", true}, {" yes", false}, {"no", false}};
    for (const auto &c : cases) {
        frm.reset(); // the last case's window lets its project go before a new one takes its name
        const QString a = project("A.wfst");
        TfrmMain &w = window();
        QStringList trashed;
        // Replaces the trash with a plain removal that records the path, so a deletion can be
        // counted without reaching the system trash.
        w.MoveToTrash = [&](const QString &f) {
            trashed << f;
            return QFile::remove(f);
        };
        ASSERT_TRUE(w.OpenProject(a));
        // Built for each case, so asked holds only this case's messages.
        ScriptedPrompts prompts(QMessageBox::Ok);
        prompts.inputs = {c.answer};
        w.actFileDelete->trigger();
        EXPECT_EQ(QFile::exists(a), !c.deleted) << c.answer;
        EXPECT_EQ(trashed.size(), c.deleted ? 1 : 0) << c.answer;
        if (c.deleted) {
            EXPECT_FALSE(w.RecentFiles().contains(a));
            EXPECT_FALSE(w.DataFile->IsOpen());
        } else {
            EXPECT_EQ(prompts.asked, QStringList({"Project was not deleted."})) << c.answer;
            EXPECT_TRUE(w.DataFile->IsOpen());
        }
    }
}

// The name "B" gets the .wfst extension. The old file is gone, the rows stay, and the recent list
// holds only the new path.
TEST_F(MainWindow, RenameMovesTheProjectAndItsRecentEntry)
{
    const QString a = project("A.wfst", 5);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    ScriptedPrompts prompts(QMessageBox::Ok);
    prompts.fileNames = {dir.filePath("B")};
    w.actFileRename->trigger();
    const QString b = dir.filePath("B.wfst");
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(w.DataFile->GetFileName(), b);
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(w.RecentFiles(), QStringList({b}));

    // The dialog asks before replacing a file that exists, the project's own file too.
    prompts.fileNames = {b};
    // Yes answers the replace question, after which the rename onto the project's own file is
    // refused with its own message and the project stays open.
    prompts.answers = {QMessageBox::Yes};
    w.actFileRename->trigger();
    EXPECT_EQ(prompts.asked, QStringList({QDir::toNativeSeparators(b) + " already exists.\nDo you want to replace it?",
                                          "The project already has this name."}));
    EXPECT_TRUE(w.DataFile->IsOpen());
}

// Rename onto a project that a crash left with its journal: the renamed project arrives whole, the crashed
// one's journal is not played into it, and nothing of the renaming stays behind.
TEST_F(MainWindow, RenameOntoAProjectThatCrashedBringsEveryTopicAcross)
{
    // Life is left with a journal from a crash in the middle of a transaction, then Memoir, with
    // 111 topics, is renamed onto it.
    const QString memoir = project("Memoir.wfst", 111);
    const QString life = project("Life.wfst", 30);
    crashInTransaction(life);
    // A fatal assertion inside a helper only returns from that helper, so the test stops here if
    // the crash could not be set up.
    ASSERT_FALSE(HasFatalFailure());
    // Read before the rename; they are compared with the file read back at the end.
    const QStringList titles = topicTitles(memoir);
    ASSERT_EQ(titles.size(), 111);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(memoir));
    ScriptedPrompts prompts(QMessageBox::Ok);
    prompts.fileNames = {life};
    // Answers the only question, whether to replace the existing Life.wfst.
    prompts.answers = {QMessageBox::Yes}; // replace it
    w.actFileRename->trigger();
    EXPECT_EQ(prompts.asked,
              QStringList({QDir::toNativeSeparators(life) + " already exists.\nDo you want to replace it?"}));
    EXPECT_TRUE(w.DataFile->IsOpen());
    EXPECT_EQ(w.DataFile->GetFileName(), life);
    EXPECT_EQ(w.windowTitle(), "Wrenfold - Life.wfst");
    // Memoir's entry is replaced by the new path rather than kept beside it.
    EXPECT_EQ(w.RecentFiles(), QStringList({life}));
    EXPECT_EQ(rows(), 111);
    EXPECT_FALSE(QFile::exists(memoir));
    // Only Life.wfst remains: no journal of either project, no TEMP copy and no Memoir.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.wfst*", "TEMP*"}, QDir::Files | QDir::Hidden), QStringList({"Life.wfst"}));
    // The renamed project goes on taking changes, and comes back whole.
    w.actTopicsAdd->trigger();
    // 111 + 1 = 112 rows after the add.
    EXPECT_EQ(rows(), 112);
    // Destroys the window so the file is read back by a data file of the test's own.
    frm.reset();
    TWFDataFile again;
    again.Open(life);
    // SQLite's integrity check returns the single row "ok" when the file is sound.
    EXPECT_EQ(again.Database()->OpenQuery("PRAGMA integrity_check")->AsString(0), "ok");
    // The fixture's editor titles every added topic "New Topic", so the file holds Memoir's 111
    // titles followed by that one.
    EXPECT_EQ(topicTitles(again), titles + QStringList{"New Topic"});
}

// A name or path too long for a project: Rename refuses it before anything begins; a project renamed to
// such a name outside the program says so when it is opened, instead of failing at its first change.
TEST_F(MainWindow, ANameTooLongIsRefusedByRenameAndSaidWhenOpened)
{
    // Lengths count the file name: 243 'n' + ".wfst" = 248 bytes, and adding "-journal" (8 bytes)
    // gives 256. 242 'l' + 5 = 247 gives a journal name of 255. An outside rename to 245 'o' + 5 =
    // 250 bytes must be refused when it is opened.
    const QString a = project("A.wfst", 4);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    ScriptedPrompts prompts(QMessageBox::Ok);
    // 248 bytes: the file system takes the name, but not the journal SQLite keeps beside it.
    const QString tooLong = dir.filePath(QString(243, QLatin1Char('n')) + ".wfst");
    prompts.fileNames = {tooLong};
    w.actFileRename->trigger();
    ASSERT_EQ(prompts.asked.size(), 1);
    // Exactly one message, and the project, its rows and the folder are as before: nothing was
    // created.
    EXPECT_TRUE(prompts.asked[0].contains("This name is too long for a Wrenfold project")) << prompts.asked[0].toStdString();
    EXPECT_TRUE(w.DataFile->IsOpen());
    EXPECT_EQ(w.DataFile->GetFileName(), a);
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(QDir(dir.path()).entryList({"*.wfst*", "TEMP*"}, QDir::Files | QDir::Hidden), QStringList({"A.wfst"}));

    // 247 bytes is a project's name.
    const QString longest = dir.filePath(QString(242, QLatin1Char('l')) + ".wfst");
    prompts.asked.clear();
    prompts.fileNames = {longest};
    w.actFileRename->trigger();
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join("; ").toStdString();
    EXPECT_EQ(w.DataFile->GetFileName(), longest);
    EXPECT_EQ(rows(), 4);
    // Adding a topic forces a journal beside the long name, showing that the name leaves room for
    // it.
    w.actTopicsAdd->trigger();
    EXPECT_EQ(rows(), 5);
    // Only the renamed project remains in the folder, with no journal or TEMP file left behind.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.wfst*", "TEMP*"}, QDir::Files | QDir::Hidden),
              QStringList({QFileInfo(longest).fileName()}));

    // Renamed outside the program to 250 bytes: the program cannot rename what it cannot open, so the
    // message says how to do it outside.
    w.CloseProject();
    // Renamed outside the program, while no project is open.
    ASSERT_TRUE(QFile::rename(longest, dir.filePath(QString(245, QLatin1Char('o')) + ".wfst")));
    prompts.asked.clear();
    EXPECT_FALSE(w.OpenProject(dir.filePath(QString(245, QLatin1Char('o')) + ".wfst")));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].contains("This name is too long for a Wrenfold project")) << prompts.asked[0].toStdString();
    // The message points to a file manager, since the program cannot rename what it cannot open.
    // It does not contain "Choose", which the in-program refusals use.
    EXPECT_TRUE(prompts.asked[0].endsWith("Rename the file in a file manager to a name of at most 247 bytes, then open "
                                          "it again."))
        << prompts.asked[0].toStdString();
    EXPECT_FALSE(prompts.asked[0].contains("Choose")) << prompts.asked[0].toStdString();
    expectNoProjectShown();
}

// A name that SQLite would take for the journal of another file (the project's own, another project's)
// is refused by Rename, New, Restore and Backup before anything begins, with the reason: the project
// stays open and no file is made, changed or removed. A project that came to stand under such a name
// outside the program is not deleted by opening the project beside it: the program says why it does not
// open that one, and both files stay.
TEST_F(MainWindow, ANameSQLiteTakesForAJournalIsRefusedByEveryCommandAndNothingIsLost)
{
    // Four names that SQLite would take for a journal ("-journal", "-wal" and "-shm" after A.wfst,
    // and "-journal" after Other.wfst) are tried with four commands each: sixteen cases. Each one
    // must give exactly one message and change nothing.
    const QString a = project("A.wfst", 4);
    project("Other.wfst", 2);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    ScriptedPrompts prompts(QMessageBox::Ok);
    // A backup is made first, so Restore has a source to restore from.
    const QString backup = dir.filePath("A.wfbk");
    prompts.fileNames = {backup};
    w.actFileBackup->trigger();
    ASSERT_TRUE(QFile::exists(backup));
    // The files of the folder with what they hold; the open project's own is written as it is closed and
    // opened again (its settings, its last view), so only its name counts.
    const auto files = [&] {
        // A snapshot of the folder. A.wfst's bytes are blanked because the open project's file is
        // written as it is closed and opened.
        QMap<QString, QByteArray> contents;
        for (const QString &name : QDir(dir.path()).entryList({"*.wf*", "TEMP*"}, QDir::Files | QDir::Hidden))
            contents.insert(name, name == "A.wfst" ? QByteArray() : readAll(dir.filePath(name)));
        return contents;
    };
    const QMap<QString, QByteArray> before = files();
    // Kind is the word the message uses: "project" for Rename, New and Restore, "backup" for
    // Backup.
    const struct {
        const char *name;
        const char *kind;
        std::function<void(const QString &target)> run;
    } commands[] = {
        {"rename", "project", [&](const QString &t) { prompts.fileNames = {t}; w.actFileRename->trigger(); }},
        {"new", "project", [&](const QString &t) { prompts.fileNames = {t}; w.actFileNew->trigger(); }},
        {"restore", "project", [&](const QString &t) { prompts.fileNames = {backup, t}; w.actFileRestore->trigger(); }},
        {"backup", "backup", [&](const QString &t) { prompts.fileNames = {t}; w.actFileBackup->trigger(); }},
    };
    for (const char *name : {"A.wfst-journal", "A.wfst-wal", "A.wfst-shm", "Other.wfst-journal"}) {
        for (const auto &command : commands) {
            SCOPED_TRACE(std::string(command.name) + " to " + name);
            prompts.asked.clear();
            command.run(dir.filePath(name));
            ASSERT_EQ(prompts.asked.size(), 1) << prompts.asked.join("; ").toStdString();
            // "A.wfst-journal" gives the owner "A.wfst" and the suffix "journal" for the expected
            // text.
            const QString owner = QString::fromLatin1(name).section('-', 0, 0);
            EXPECT_EQ(prompts.asked[0],
                      QStringLiteral("\"%1\" cannot be the name of a Wrenfold %2: SQLite would take a file of that name "
                                     "for the journal of \"%3\" and delete it when \"%3\" is opened. Choose a name that "
                                     "does not end in \"-%4\".")
                          .arg(name, command.kind, owner, QString::fromLatin1(name).section('-', 1)));
            EXPECT_TRUE(w.DataFile->IsOpen());
            EXPECT_EQ(w.DataFile->GetFileName(), a);
            EXPECT_EQ(rows(), 4);
            // Any file made, changed or removed shows as a difference from the snapshot taken
            // before the loop.
            EXPECT_EQ(files(), before) << "something was made, changed or removed";
        }
    }

    // A project put under another one's journal name outside the program.
    ASSERT_TRUE(QFile::copy(a, dir.filePath("Other.wfst-journal")));
    // The snapshot now includes the copy placed under Other.wfst's journal name.
    const QMap<QString, QByteArray> placed = files();
    prompts.asked.clear();
    // Opening Other.wfst is refused with the reason, and the file standing where its journal goes
    // is not removed.
    EXPECT_FALSE(w.OpenProject(dir.filePath("Other.wfst")));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].startsWith("Other.wfst could not be opened.\n\n" + dir.filePath("Other.wfst-journal") +
                                            " stands where SQLite keeps the journal of " + dir.filePath("Other.wfst")))
        << prompts.asked[0].toStdString();
    prompts.asked.clear();
    // The copy itself is refused by its name, with the same wording the commands use.
    EXPECT_FALSE(w.OpenProject(dir.filePath("Other.wfst-journal")));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].startsWith("Other.wfst-journal could not be opened.\n\n\"Other.wfst-journal\" cannot "
                                            "be the name of a Wrenfold project"))
        << prompts.asked[0].toStdString();
    // Both files are byte for byte as they were placed.
    EXPECT_EQ(files(), placed);
    expectNoProjectShown();
}

// A project that another copy of the program has open, even one that only shows it, is not replaced by
// Rename, New or Restore: the user is told it is open there, the window keeps its own project, and the
// other copy's project stays as it was, its next save reaching its file. Once that copy has closed it,
// the project can be replaced.
TEST_F(MainWindow, RenameNewAndRestoreOntoAProjectOpenInAnotherCopyAreRefused)
{
    // Another copy of the program holds Life.wfst open. Rename, New and Restore onto it are each
    // refused after the replace question is answered Yes. Life's bytes stay unchanged, and A stays
    // open.
    const QString a = project("A.wfst", 4);
    const QString life = project("Life.wfst", 3);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    ScriptedPrompts prompts(QMessageBox::Ok);
    const QString backup = dir.filePath("A.wfbk");
    prompts.fileNames = {backup};
    w.actFileBackup->trigger();
    ASSERT_TRUE(QFile::exists(backup));

    std::unique_ptr<TWFDataFile> held;
    // The handler keeps Life.wfst open in its own data file from "open" until "close". The reply
    // is "ok" unless an add fails.
    TOtherProgram other([&](const QByteArray &command) -> QByteArray {
        if (command == "open") {
            held = std::make_unique<TWFDataFile>();
            held->Open(life);
        } else if (command == "add") {
            // On a failed add the database's error text is returned, so the failing check shows
            // why.
            if (!held->Topics()->Add("Written in the other copy", nullptr, TFlexDateRange{}, tsNone))
                return held->Database()->LastError().toUtf8();
        } else if (command == "close") {
            held.reset();
        }
        return "ok";
    });
    ASSERT_EQ(other.ask("open"), "ok");
    // Taken after the other copy has opened the file, so each refusal is checked against that
    // state.
    const QByteArray before = readAll(life);
    const struct {
        const char *name;
        std::function<void()> run;
    } commands[] = {
        {"rename", [&] { prompts.fileNames = {life}; w.actFileRename->trigger(); }},
        {"new", [&] { prompts.fileNames = {life}; w.actFileNew->trigger(); }},
        {"restore", [&] { prompts.fileNames = {backup, life}; w.actFileRestore->trigger(); }},
    };
    for (const auto &command : commands) {
        SCOPED_TRACE(command.name);
        prompts.asked.clear();
        // Yes answers the replace question, so any refusal comes from the file being open
        // elsewhere.
        prompts.answers = {QMessageBox::Yes}; // replace the file that exists
        command.run();
        ASSERT_FALSE(prompts.asked.isEmpty());
        // Checks the last message, since the replace question may come first.
        EXPECT_TRUE(prompts.asked.last().contains(life + " is open in another program. Close it there first."))
            << prompts.asked.join("; ").toStdString();
        EXPECT_EQ(w.DataFile->GetFileName(), a);
        EXPECT_EQ(rows(), 4);
        EXPECT_EQ(readAll(life), before);
    }
    EXPECT_EQ(other.ask("add"), "ok");
    EXPECT_EQ(other.ask("close"), "ok");
    // The other copy's add reached the file after all three refusals: 3 generated topics + 1 = 4.
    EXPECT_EQ(topicTitles(life).size(), 4);

    // With the other copy closed, the same rename replaces Life.wfst: A's 4 topics are shown and
    // A's own file is gone.
    prompts.asked.clear();
    prompts.fileNames = {life};
    prompts.answers = {QMessageBox::Yes};
    w.actFileRename->trigger();
    EXPECT_EQ(w.DataFile->GetFileName(), life);
    EXPECT_EQ(rows(), 4);
    EXPECT_FALSE(QFile::exists(a));
}

// When the old file cannot be removed at the end of a rename, the project is renamed all the same and the
// message gives the system's reason.
TEST_F(MainWindow, ARenameWhoseOldFileStaysSaysWhy)
{
    // The rename reaches the removal of the old file, and at that moment the hook moves the file
    // aside and makes a folder at its path. The rename stands, and the one message gives the
    // system's reason.
    const QString a = project("A.wfst", 3);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    ScriptedPrompts prompts(QMessageBox::Ok);
    const QString b = dir.filePath("B.wfst");
    prompts.fileNames = {b};
    {
        // Just before it is removed, the old name comes to hold a folder, which cannot be removed as a file.
        HookScope hook([&](TFileStep step, const QString &path) {
            // Acts only on the removal step, and returns true for every step.
            if (step == TFileStep::Remove) {
                EXPECT_TRUE(QFile::rename(path, dir.filePath("Aside.wfst")));
                EXPECT_TRUE(QDir().mkpath(path + "/inside"));
            }
            return true;
        });
        w.actFileRename->trigger();
    }
    // Names the new path, the old one and the reason the system gave.
    EXPECT_EQ(prompts.asked, QStringList{"The project was renamed to " + b + ", but " + a +
                                         " could not be removed: Is a directory."});
    EXPECT_EQ(w.DataFile->GetFileName(), b);
    EXPECT_EQ(w.windowTitle(), "Wrenfold - B.wfst");
    EXPECT_EQ(rows(), 3);
}

// File > New on a full disk says why, and the project open before stays open: the new one is made
// before the old one is closed.
TEST_F(MainWindow, NewOnAFullDiskSaysWhyAndKeepsTheOpenProject)
{
    // Fresh.wfst cannot be built because every write to the file the new project is made in fails.
    // The one message says so, A stays open with its rows, and neither Fresh.wfst nor a TEMP file
    // is left.
    const QString a = project("A.wfst", 4);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    ScriptedPrompts prompts(QMessageBox::Ok);
    const QString fresh = dir.filePath("Fresh.wfst");
    prompts.fileNames = {fresh};
    {
        // Every write into the file the new project is built in fails, as on a disk with no room.
        FaultVfsScope vfs("TEMP", 1, SQLITE_FULL, true);
        w.actFileNew->trigger();
        // The fault was hit, so the message comes from that failed write.
        EXPECT_TRUE(vfs.failed());
    }
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].startsWith(QDir::toNativeSeparators(fresh) + " could not be created.")) << prompts.asked[0].toStdString();
    EXPECT_TRUE(prompts.asked[0].contains("disk is full")) << prompts.asked[0].toStdString();
    EXPECT_TRUE(w.DataFile->IsOpen());
    EXPECT_EQ(w.DataFile->GetFileName(), a);
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(QDir(dir.path()).entryList({"*.wfst*", "TEMP*"}, QDir::Files | QDir::Hidden), QStringList({"A.wfst"}));
}

// A project whose name holds square brackets, next to two leftover TEMP files named after it.
// Opening the project removes the leftovers, and compacting it leaves only the project file.
TEST_F(MainWindow, AProjectWithBracketsInItsNameLosesTheCopiesAKilledCompactionLeft)
{
    // "[Mum]" would be a set of letters to a wildcard match.
    const QString path = project("Memoir [Mum].wfst", 3);
    const QStringList leftovers{"TEMPMemoir [Mum].wfst.k3Xq9Z", "TEMPMemoir [Mum].wfst.k3Xq9Z-journal"};
    for (const QString &name : leftovers) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 1 << 16 = 65536 bytes of 'x' for each leftover.
        f.write(QByteArray(1 << 16, 'x')); // as large as a copy of the project
    }
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(path));
    EXPECT_EQ(rows(), 3);
    // The leftovers are gone as soon as the project is open.
    EXPECT_EQ(QDir(dir.path()).entryList({"TEMP*"}, QDir::Files), QStringList());
    w.actFileCompact->trigger();
    // No other file remains after compaction, with no copy or journal.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Memoir [Mum].wfst"}));
}

TEST_F(MainWindow, AProjectMadeOrCompactedThatWillNotOpenAfterwardsIsReportedAsMade)
{
    // A compaction and a New are each made to succeed on disk but fail to open afterwards. The
    // message says the work was done, the window shows no project, and the result opens or is a
    // project file afterwards.
    const QString path = project("Story.wfst", 5);
    const QString fresh = dir.filePath("Fresh.wfst");
    ScriptedPrompts prompts(QMessageBox::Ok);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(path));
    // Once a new file has taken the project's name, that file refuses to open.
    const auto refusedAfterTheRename = [&](const std::function<void()> &command) {
        RunRefusingOpensAfterTheRename({path, fresh}, command);
    };

    // The compacted file refuses to open, so the window ends up with no project.
    refusedAfterTheRename([&] { w.actFileCompact->trigger(); });
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].startsWith("The project was compacted, but it could not be opened again.\n\n"))
        << prompts.asked[0].toStdString();
    EXPECT_TRUE(prompts.asked[0].contains(path + " could not be opened")) << prompts.asked[0].toStdString();
    expectNoProjectShown();
    // Outside the refusing run, the compacted project opens with all 5 topics.
    ASSERT_TRUE(w.OpenProject(path)) << "the compacted project opens again";
    EXPECT_EQ(rows(), 5);

    prompts.asked.clear();
    prompts.fileNames = {fresh};
    refusedAfterTheRename([&] { w.actFileNew->trigger(); });
    // At least one message; only the first is checked here.
    ASSERT_GE(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].startsWith(fresh + " was created, but it could not be opened.\n\n"))
        << prompts.asked[0].toStdString();
    // The new file exists as a project although it could not be opened.
    EXPECT_TRUE(TWFDataFile::IsProjectFile(fresh));
}

TEST_F(MainWindow, ACompactionThatLeavesTheProjectClosedLetsItGo)
{
    // The compacted copy cannot take the name, and the project, left as it was, cannot be opened again.
    const QString path = project("Story.wfst", 5);
    // The compaction fails and the project, left as it was, cannot be opened again. The message
    // says both, no project is shown, and the file's bytes match those read before.
    ScriptedPrompts prompts(QMessageBox::Ok);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(path));
    const QByteArray before = readAll(path);
    RunRefusingOpensAfterTheRename({path}, [&] { w.actFileCompact->trigger(); }, true);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].startsWith("The project could not be compacted; it was left as it was, but it "
                                            "could not be opened again.\n\n"))
        << prompts.asked[0].toStdString();
    EXPECT_TRUE(prompts.asked[0].contains(path + " could not be opened")) << prompts.asked[0].toStdString();
    // As after a reconnect that failed.
    expectNoProjectShown();
    EXPECT_EQ(readAll(path), before);
    ASSERT_TRUE(w.OpenProject(path));
    EXPECT_EQ(rows(), 5);
}

TEST_F(MainWindow, ANameTooLongForAProjectIsRefusedBeforeAnythingBegins)
{
    const QString a = project("A.wfst", 3);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    ScriptedPrompts prompts(QMessageBox::Ok);
    const QString backup = dir.filePath("A.wfbk");
    prompts.fileNames = {backup};
    // The backup that Restore uses later.
    w.actFileBackup->trigger();
    // 250 bytes: the file system takes the name, but not the journal SQLite keeps beside it.
    const QString tooLong = dir.filePath(QString(245, QLatin1Char('n')) + ".wfst");

    prompts.asked.clear();
    prompts.fileNames = {tooLong};
    w.actFileNew->trigger();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].contains("This name is too long for a Wrenfold project")) << prompts.asked[0].toStdString();
    EXPECT_TRUE(w.DataFile->IsOpen()) << "the project open before stays open";
    EXPECT_EQ(w.DataFile->GetFileName(), a);

    // The backup is sound: the name is blamed, not the backup, and the project comes back.
    prompts.asked.clear();
    prompts.fileNames = {backup, tooLong};
    w.actFileRestore->trigger();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].contains("This name is too long for a Wrenfold project")) << prompts.asked[0].toStdString();
    // "Invalid" would blame the backup.
    EXPECT_FALSE(prompts.asked[0].contains("Invalid")) << prompts.asked[0].toStdString();
    EXPECT_EQ(w.DataFile->GetFileName(), a);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"A.wfbk", "A.wfst"}));
}

// The backup holds the project as it was when backed up: restoring it after a topic was added
// gives 4 rows, not 5, under the new name R.wfst.
TEST_F(MainWindow, BackupAndRestoreBringTheProjectBack)
{
    const QString a = project("A.wfst", 4);
    TfrmMain &w = window();
    // Backup is disabled while no project is open.
    EXPECT_FALSE(w.actFileBackup->isEnabled()) << "nothing to back up before a project was opened";
    ASSERT_TRUE(w.OpenProject(a));
    ScriptedPrompts prompts(QMessageBox::Ok);
    const QString backup = dir.filePath("A.wfbk");
    prompts.fileNames = {backup};
    w.actFileBackup->trigger();
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_TRUE(w.DataFile->IsOpen());

    w.actTopicsAdd->trigger();
    EXPECT_EQ(rows(), 5);
    const QString restored = dir.filePath("R.wfst");
    prompts.fileNames = {backup, restored};
    w.actFileRestore->trigger();
    EXPECT_EQ(w.DataFile->GetFileName(), restored);
    EXPECT_EQ(rows(), 4);
}

// Each action's enabled state with no project and then with one open. Only the project commands
// change.
TEST_F(MainWindow, CommandsFollowTheProjectState)
{
    const QString a = project("A.wfst");
    TfrmMain &w = window();
    const struct {
        QAction *action;
        bool closed, open;
    } table[] = {
        {w.actFileNew, true, true},        {w.actFileOpen, true, true},       {w.actFileSearch, true, true},
        {w.actFileClose, false, true},     {w.actFileCompact, false, true},   {w.actFileDelete, false, true},
        {w.actTopicsAdd, false, true},     {w.actTopicsDelete, false, true},  {w.actTopicsEdit, false, true},
        {w.actTopicsRandom, false, true},  {w.actTopicsAddJournal, false, true}, {w.actViewHome, false, true},
        {w.actFileExit, true, true},       {w.actHelpAbout, true, true},
    };
    for (const auto &row : table)
        EXPECT_EQ(row.action->isEnabled(), row.closed) << row.action->objectName().toStdString();
    ASSERT_TRUE(w.OpenProject(a));
    for (const auto &row : table)
        EXPECT_EQ(row.action->isEnabled(), row.open) << row.action->objectName().toStdString();
}

// Back and Forward are offered only where there is a view to go back or forward to, on the tool bar as in
// the menu: a project just made has none.
TEST_F(MainWindow, BackAndForwardFollowTheHistory)
{
    ScriptedPrompts prompts(QMessageBox::Ok);
    TfrmMain &w = window();
    // New.wfst does not exist beforehand; with the second argument set the window opens a project
    // of zero topics.
    ASSERT_TRUE(w.OpenProject(dir.filePath("New.wfst"), true));
    w.show();
    ASSERT_EQ(w.DataFile->Topics()->Count(), 0);
    // Gives one character per action, Back then Forward: '+' enabled, '-' disabled. It also checks
    // that the tool bar button agrees with its action. "+-" means only Back is offered.
    const auto state = [&] {
        QString shown;
        for (QAction *action : {w.actViewBack, w.actViewForward}) {
            const QWidget *button = w.barToolbar->widgetForAction(action);
            EXPECT_EQ(button && button->isEnabled(), action->isEnabled()) << action->objectName().toStdString();
            shown += action->isEnabled() ? QLatin1Char('+') : QLatin1Char('-');
        }
        return shown;
    };
    EXPECT_EQ(state(), "--") << "a new project has no history";
    w.SortByColumn(vcTitle);
    EXPECT_EQ(state(), "+-");
    w.actViewBack->trigger();
    EXPECT_EQ(state(), "-+");
    w.actViewForward->trigger();
    EXPECT_EQ(state(), "+-");
    w.actViewBack->trigger();
    // A new view after going back drops the step that lay ahead, so Forward is not offered.
    w.SortByColumn(vcDate); // a new step drops what lay ahead
    EXPECT_EQ(state(), "+-");
    // Closing the project leaves neither offered.
    w.CloseProject();
    EXPECT_EQ(state(), "--");
}

TEST_F(MainWindow, ShortcutsReachTheirCommands)
{
    // Each shortcut, pressed in the topic list, must trigger its action. Every question the action
    // asks is answered No.
    const QString a = project("A.wfst", 6);
    TfrmMain &w = window();
    ASSERT_NO_FATAL_FAILURE(showOpen(w, a));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QAction *action;
    } table[] = {
        {Qt::Key_Return, Qt::ShiftModifier, w.actTopicsAdd},   {Qt::Key_Enter, Qt::ShiftModifier, w.actTopicsAdd},
        {Qt::Key_Return, Qt::ControlModifier, w.actTopicsEdit}, {Qt::Key_Return, Qt::AltModifier, w.actTopicsRandom},
        {Qt::Key_Delete, Qt::NoModifier, w.actTopicsDelete},    {Qt::Key_O, Qt::ControlModifier, w.actFileOpen},
    };
    for (const auto &row : table) {
        ScriptedPrompts prompts(QMessageBox::No);
        EXPECT_TRUE(keyReaches(w, row.key, row.mods, row.action)) << row.action->objectName().toStdString();
        // A command may leave no project open; it is reopened so the next key has a project to act
        // on.
        if (!w.DataFile->IsOpen()) {
            ASSERT_TRUE(w.OpenProject(a));
        }
    }
}

TEST_F(MainWindow, TopicsAddedAndDeletedStayThatWayAfterReopening)
{
    // Two adds on six topics give 8 rows and "8 topics" in the status text. The new topic is
    // focused and carries the title the fixture's editor gives it.
    const QString a = project("A.wfst", 6);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    w.actTopicsAdd->trigger();
    w.actTopicsAdd->trigger();
    EXPECT_EQ(rows(), 8);
    EXPECT_EQ(w.lblStatusText->text(), "8 topics");
    ASSERT_NE(w.FocusedTopic(), nullptr);
    EXPECT_EQ(w.FocusedTopic()->Title(), "New Topic");

    // Yes answers the deletion question, worded for eight items.
    ScriptedPrompts prompts(QMessageBox::Yes);
    w.Topics->selectAll();
    w.actTopicsDelete->trigger();
    EXPECT_EQ(prompts.asked, QStringList({"Are you sure you want to delete these 8 items?"}));
    EXPECT_EQ(rows(), 0);
    w.actTopicsAdd->trigger();
    w.Topics->selectAll();
    // No answers the deletion question for the single topic, so its row stays.
    prompts.answers = {QMessageBox::No};
    w.actTopicsDelete->trigger();
    EXPECT_EQ(prompts.asked.last(), "Are you sure you want to delete this item?");
    EXPECT_EQ(rows(), 1);

    // Opening B and then A again reads A back from its file, with the one topic left.
    ASSERT_TRUE(w.OpenProject(project("B.wfst", 2)));
    ASSERT_TRUE(w.OpenProject(a));
    EXPECT_EQ(rows(), 1);
}

TEST_F(MainWindow, RandomTopicIsAnUnfinishedVisibleOne)
{
    // Thirty topics, and a generator seeded with 7 so the draws repeat. In 60 draws none is
    // completed and more than five distinct topics come up.
    const QString a = project("A.wfst", 30);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    w.Random.seed(7);
    QSet<const TWFTopic *> drawn;
    for (int i = 0; i < 60; ++i) {
        w.actTopicsRandom->trigger();
        TWFTopic *t = w.FocusedTopic();
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->Status(), tsComplete);
        drawn.insert(t);
    }
    EXPECT_GT(drawn.size(), 5);
    // With every topic completed nothing is drawn, and nothing hangs.
    w.Topics->selectAll();
    w.itmTopicsChangeStatusDoClick(tsComplete);
    w.Topics->selectionModel()->clear();
    w.Topics->setCurrentIndex({});
    w.actTopicsRandom->trigger();
    EXPECT_EQ(w.FocusedTopic(), nullptr);
}

// The status submenu lists the four statuses in order. The category submenu lists one item per
// category, in the category list's order with each category's ID as its data, then "Unfiled" with
// data 0.
TEST_F(MainWindow, StatusAndCategorySubmenus)
{
    const QString a = project("A.wfst", 10);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    w.itmTopicsChangeStatusPopup();
    QStringList captions;
    for (QAction *item : w.itmTopicsChangeStatus->actions())
        captions << item->text();
    EXPECT_EQ(captions, QStringList({"Not Started", "In Progress", "Waiting for Information", "Completed"}));

    w.itmTopicsChangeCategoryPopup();
    const QList<QAction *> items = w.itmTopicsChangeCategory->actions();
    ASSERT_EQ(items.size(), w.DataFile->Categories()->Count() + 1);
    EXPECT_EQ(items.last()->text(), "Unfiled");
    EXPECT_EQ(items.last()->data().toLongLong(), 0);
    for (int i = 0; i + 1 < items.size(); ++i)
        EXPECT_EQ(items[i]->data().toLongLong(), w.DataFile->Categories()->GetCategory(i)->ID);

    // Every topic gets the first category and In Progress. Reopening after B shows both kept in
    // the file.
    w.Topics->selectAll();
    const qint64 first = items.first()->data().toLongLong();
    w.itmTopicsChangeCategoryDoClick(first);
    w.itmTopicsChangeStatusDoClick(tsInProgress);
    ASSERT_TRUE(w.OpenProject(project("B.wfst", 1)));
    ASSERT_TRUE(w.OpenProject(a));
    for (int i = 0; i < w.DataFile->Topics()->Count(); ++i) {
        EXPECT_EQ(w.DataFile->Topics()->GetTopic(i)->Status(), tsInProgress);
        ASSERT_NE(w.DataFile->Topics()->GetTopic(i)->Category(), nullptr);
        EXPECT_EQ(w.DataFile->Topics()->GetTopic(i)->Category()->ID, first);
    }
}

// Closing the window closes the project and stores the recent list, the window placement and the
// last view in the project file. The "none" default only detects whether the placement key was
// written.
TEST_F(MainWindow, ClosingStoresLastViewRecentListAndPlacement)
{
    const QString a = project("A.wfst");
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    w.SortByColumn(vcCategory);
    w.close();
    EXPECT_FALSE(w.DataFile->IsOpen());
    QStringList mru;
    Preferences->LoadList("MRU", mru);
    EXPECT_EQ(mru, QStringList({a}));
    EXPECT_NE(Preferences->GetString("frmMainMax", "none"), "none");
    TWFDataFile data;
    data.Open(a);
    EXPECT_EQ(data.Views()->LoadViewOrDefault(LastViewID, "Last View")->GetSortOrder(0), vcCategory);
}

TEST_F(MainWindow, ARestoredWindowKeepsItsWholeFrameOnTheScreen)
{
    // Stored on a larger screen: as large as the whole of this one, or larger, not maximised.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString a = project("A.wfst", 3);
    // One stored size equals the screen's available area and the other is larger in both
    // directions. Maximising is turned off, so the stored size is what the window starts from.
    const QSize sizes[] = {area.size(), area.size() + QSize(156, 106)};
    for (const QSize &stored : sizes) {
        SCOPED_TRACE(testing::PrintToString(stored));
        Preferences->SetInteger("frmMainLeft", area.left());
        Preferences->SetInteger("frmMainTop", area.top());
        Preferences->SetInteger("frmMainWidth", stored.width());
        Preferences->SetInteger("frmMainHeight", stored.height());
        Preferences->SetBool("frmMainMax", false);
        frm.reset();
        TfrmMain &w = window();
        ASSERT_TRUE(w.OpenProject(a)); // nothing to welcome the user to
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
        // Lets pending events run before the frame is measured.
        QApplication::processEvents();
        const QRect frame = w.frameGeometry();
        // Without a frame the containment check would not cover the window's decorations.
        ASSERT_NE(frame, w.geometry()) << "the window has a frame";
        EXPECT_TRUE(area.contains(frame)) << testing::PrintToString(area) << " " << testing::PrintToString(frame);
        // As large as the screen allows.
        EXPECT_EQ(frame.width(), area.width());
        EXPECT_EQ(frame.height(), area.height());
        // Hidden before the next case resets the window.
        w.hide();
    }
}

// Naming a favourite "Travel & 60s", applying it, and setting home views in both projects must
// leave every view under its own title. The home view stays "Home View", the last view stays "Last
// View", and only A holds the favourite, under the name it was given.
TEST_F(MainWindow, AFavouritesNameStaysWithTheFavourite)
{
    const QString a = project("A.wfst", 4);
    const QString b = project("B.wfst", 4);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    // The user adds the view as a favourite, applies it from the menu and keeps working.
    WhenModal<TfrmEditFavoriteView>([](TfrmEditFavoriteView *d) {
        d->txtName->setText("Travel & 60s");
        d->btnOK->click();
    });
    w.SortByColumn(vcTitle);
    w.actViewAddToFavoritesExecute();
    // Emitted so the menu builds its entries as it does when opened.
    emit w.itmViewFavorites->aboutToShow();
    // QList::value gives a null pointer when the menu has fewer entries, which the next line
    // catches.
    QAction *favourite = w.itmViewFavorites->actions().value(3);
    ASSERT_NE(favourite, nullptr);
    favourite->trigger();
    ASSERT_TRUE(w.OpenProject(b)); // closes A
    // Sets B's home view, then a new sort changes B's last view.
    w.actViewSetAsHomeExecute();
    w.SortByColumn(vcStatus);
    w.CloseProject();
    ASSERT_TRUE(w.OpenProject(a));
    emit w.itmViewFavorites->aboutToShow();
    w.itmViewFavorites->actions().value(3)->trigger();
    w.actViewHomeExecute();
    w.actViewSetAsHomeExecute();
    w.CloseProject();

    // Each project is read back by a data file of the test's own, with the window's project
    // closed.
    for (const QString &path : {a, b}) {
        TWFDataFile data;
        data.Open(path);
        EXPECT_EQ(data.Views()->LoadView(HomeViewID)->Title, "Home View") << path.toStdString();
        EXPECT_EQ(data.Views()->LoadView(LastViewID)->Title, "Last View") << path.toStdString();
        QStringList favourites;
        for (const TWFViewEntry &entry : data.Views()->GetFavorites())
            favourites << entry.Title;
        EXPECT_EQ(favourites, path == a ? QStringList{"Travel & 60s"} : QStringList{}) << path.toStdString();
        data.Close();
    }
}
