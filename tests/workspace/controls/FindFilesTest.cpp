/*
 * Tests the file search. It covers mask splitting and matching, choosing search roots from mount
 * entries, size, count and time texts, the TlxFindFilesThread walker over a small temporary tree,
 * and the dialog and frame that show its finds. The walker reports folders and finds through
 * OnSearchFolders and OnFilesFound, queued to the main thread, and the tests only receive them
 * while they spin the event loop. It frees itself when done, so tests hold it through QPointer and
 * wait for that to become null. Dialog tests drive the modal form through WhenModal.
 */
#include "common/QtPrinters.h"
#include "common/ModalDriver.h"

#include "workspace/controls/FindFiles.h"
#include "workspace/controls/FindFilesDlg.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(FindFilesMasks, SplitAndMatch)
{
    EXPECT_EQ(SplitSearchMasks("*.txt|*.csv"), QStringList({"*.txt", "*.csv"}));
    // An empty string gives one empty mask, and a trailing '|' gives a trailing empty mask.
    EXPECT_EQ(SplitSearchMasks(""), QStringList({""}));
    EXPECT_EQ(SplitSearchMasks("*.ged|"), QStringList({"*.ged", ""}));
    struct Case {
        const char *name;
        const char *mask;
        bool match;
    };
    // Matching ignores case, including non-ASCII letters, and covers the whole name, so
    // "story.wfst.bak" fails. "*.*" matches a name without a dot, and an empty mask matches
    // nothing.
    const Case cases[] = {
        {"Story.WFST", "*.wfst", true},  {"story.wfst.bak", "*.wfst", false}, {"README", "*.*", true},
        {"a.txt", "?.TXT", true},        {"ab.txt", "?.txt", false},           {"family.ged", "f*y.g?d", true},
        {"x.csv", "", false},            {"abcabc", "*abc", true},             {"ÄRGER.txt", "ärger.*", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.match) << c.name << " " << c.mask;
}

TEST(FindFilesRoots, PseudoAndRepeatedFileSystemsAreLeftOut)
{
    // Each entry is mount point, type and device, with an optional flag that is false for the CD.
    // Traced: the proc, sysfs, tmpfs, devtmpfs and overlay types drop out, /mnt/bind shares
    // /dev/sda2 with /home, and the flagged CD is left out.
    const QList<TMountInfo> mounts = {
        {"/proc", "proc", "proc"},          {"/", "ext4", "/dev/sda1"},         {"/sys", "sysfs", "sysfs"},
        {"/run", "tmpfs", "tmpfs"},         {"/home", "ext4", "/dev/sda2"},     {"/dev", "devtmpfs", "udev"},
        {"/mnt/bind", "ext4", "/dev/sda2"}, {"/media/usb", "vfat", "/dev/sdb1"}, {"/media/cd", "iso9660", "/dev/sr0", false},
        {"/var/lib/docker/x", "overlay", "overlay"},
    };
    EXPECT_EQ(SearchRootsFromMounts(mounts), QStringList({"/", "/home", "/media/usb"}));
    // Inside a container the root itself is an overlay and is walked.
    EXPECT_EQ(SearchRootsFromMounts({{"/", "overlay", "overlay"}, {"/proc", "proc", "proc"}}), QStringList({"/"}));
}

TEST(FindFilesTexts, SizesCountsAndTimes)
{
    // The default locale is saved and set back at the end. EXPECT does not return early, so the
    // restore is always reached.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Sizes are whole kilobytes of 1024 bytes, rounded: 500 / 1024 gives 0, 1600 / 1024 = 1.56
    // gives 2, 3000000 / 1024 = 2929.7 gives 2,930, and 5000000000 / 1024 = 4882812.5 gives
    // 4,882,813.
    EXPECT_EQ(FileSizeText(500), "0 KB");
    EXPECT_EQ(FileSizeText(1600), "2 KB");
    EXPECT_EQ(FileSizeText(3000000), "2,930 KB");
    EXPECT_EQ(FileSizeText(5000000000LL), "4,882,813 KB"); // beyond 32 bits
    EXPECT_EQ(FilesFoundText(1), "1 file found.");
    EXPECT_EQ(FilesFoundText(2), "2 files found.");
    EXPECT_EQ(FilesFoundText(0), "0 files found.");
    EXPECT_EQ(FileTimeText(QDateTime(QDate(2009, 8, 21), QTime(14, 5, 9))), "8/21/09 2:05:09 PM"); // no time zone
    QLocale::setDefault(saved);
}

// A small tree with a hidden folder, a hidden file, a symbolic-link loop and a link to a file.
class FindFilesTree : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString root;

    // sub/loop points at sub itself, so a walker that followed links would go round without end;
    // sub/link.txt points at a.txt.
    void SetUp() override
    {
        root = dir.path() + "/";
        for (const char *d : {"sub", ".hiddendir", "sub/deeper"})
            ASSERT_TRUE(QDir(root).mkpath(d));
        Make("a.txt", 10);
        Make("b.CSV", 1600);
        Make("c.doc", 1);
        Make(".hidden.txt", 3);
        Make(".hiddendir/x.txt", 3);
        Make("sub/d.txt", 3000000);
        Make("sub/deeper/e.csv", 0);
        ASSERT_EQ(::symlink(".", QFile::encodeName(root + "sub/loop").constData()), 0);
        ASSERT_EQ(::symlink("../a.txt", QFile::encodeName(root + "sub/link.txt").constData()), 0);
    }
    // Creates the file and resizes it to the given number of bytes, without writing any data.
    void Make(const QString &name, qint64 size)
    {
        QFile f(root + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
    }
    // The file is opened because setFileTime works on an open file.
    void SetTime(const QString &name, const QDateTime &t)
    {
        QFile f(root + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    }

    struct Walk {
        QStringList folders;
        QStringList files; // relative to the root
        QList<qint64> sizes;
    };
    // Runs a walker to its end, optionally paused first and resumed once the pause has shown.
    Walk Run(const QString &masks, bool pauseFirst = false)
    {
        Walk w;
        // The thread frees itself, so a QPointer is used and turns null then.
        QPointer<TlxFindFilesThread> thread = new TlxFindFilesThread(masks, {root});
        // qApp as context runs the lambda on the main thread, so it runs during the qWait and
        // qWaitFor calls.
        QObject::connect(thread, &TlxFindFilesThread::OnSearchFolders, qApp, [&](const QStringList &folders) {
            for (const QString &f : folders)
                w.folders.append(f.mid(root.size()));
        });
        QObject::connect(thread, &TlxFindFilesThread::OnFilesFound, qApp, [&](const QList<TFileData> &files) {
            for (const TFileData &f : files) {
                w.files.append(f.Folder.mid(root.size()) + f.Name);
                w.sizes.append(f.Size);
            }
        });
        // Pausing before start holds the walk before its first report.
        if (pauseFirst)
            thread->Pause();
        thread->start();
        if (pauseFirst) {
            QTest::qWait(100);
            EXPECT_TRUE(w.folders.isEmpty()); // nothing happens while paused
            EXPECT_TRUE(w.files.isEmpty());
            EXPECT_TRUE(thread->isRunning());
            thread->Resume();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 60000)); // it frees itself
        return w;
    }
};

TEST_F(FindFilesTree, WalksDepthFirstListingHiddenFilesButNotHiddenFoldersOrLinks)
{
    const Walk w = Run("*.txt|*.csv");
    // Folders are reported relative to the root with a trailing '/', the root as "". The hidden
    // folder and the link loop are not walked.
    EXPECT_EQ(w.folders, QStringList({"", "sub/", "sub/deeper/"}));
    // A folder's files come before its subfolders. The upper-case "b.CSV" matches "*.csv", while
    // sub/link.txt is not listed.
    EXPECT_EQ(w.files, QStringList({".hidden.txt", "a.txt", "b.CSV", "sub/d.txt", "sub/deeper/e.csv"}));
    EXPECT_EQ(w.sizes, QList<qint64>({3, 10, 1600, 3000000, 0}));
}

// Folders reach the window in batches like finds: a walk over thousands of folders, made while the
// window's thread is busy elsewhere, leaves a handful of queued hand-overs, not one per folder.
TEST_F(FindFilesTree, FoldersAreHandedOverInBatches)
{
    constexpr int folderCount = 2000;
    // The extra folders make the walk long enough that batching can show.
    for (int i = 0; i < folderCount; ++i)
        ASSERT_TRUE(QDir(root).mkpath(QString("many/f%1").arg(i)));
    int handOvers = 0;
    QStringList folders;
    QPointer<TlxFindFilesThread> thread = new TlxFindFilesThread("*.txt", {root});
    QObject::connect(thread, &TlxFindFilesThread::OnSearchFolders, qApp, [&](const QStringList &batch) {
        ++handOvers;
        folders += batch;
    });
    QElapsedTimer clock;
    clock.start();
    thread->start();
    // wait() blocks the main thread, so every signal sent during the walk stays queued.
    ASSERT_TRUE(thread->wait(120000)); // no event is delivered meanwhile: everything sent is queued
    const qint64 walkMsecs = clock.elapsed();
    // This delivers the queued hand-overs.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(folders.size(), folderCount + 4); // the root, sub, sub/deeper, many and the many folders
    EXPECT_TRUE(folders.contains(root + "many/f1999/"));
    // One hand-over per 50 ms or per 1000 folders at most, and one at the end.
    EXPECT_LE(handOvers, walkMsecs / 50 + folderCount / 1000 + 2) << walkMsecs << " ms";
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 60000));
}

TEST_F(FindFilesTree, FileMatchingTwoMasksIsListedTwiceAndPauseHolds)
{
    const Walk w = Run("*.txt|a*", true);
    // a.txt matches both masks and is reported once for each.
    EXPECT_EQ(w.files, QStringList({".hidden.txt", "a.txt", "a.txt", "sub/d.txt"}));
}

TEST_F(FindFilesTree, LargeFileSizesStay64Bit)
{
    // 5000000000 does not fit in 32 bits.
    Make("sub/big.txt", 5000000000LL); // sparse: takes no room on disk
    const Walk w = Run("big.txt");
    EXPECT_EQ(w.sizes, QList<qint64>({5000000000LL}));
}

TEST_F(FindFilesTree, DialogReturnsTheDoubleClickedFile)
{
    TlxFindFilesDialog dialog;
    dialog.Title = "Search for Wrenfold Projects";
    dialog.SearchMasks = "*.txt";
    dialog.SearchRoots = {root};
    QString caption, count;
    bool okEnabledBefore = true, okEnabledAfter = false, openAfterEmptyDoubleClick = false;
    WhenModal<TlxFindFilesForm>([&](TlxFindFilesForm *form) {
        caption = form->windowTitle();
        TlxFindFilesFrame *frame = form->FindFiles;
        // The search runs inside the modal loop, so the wait happens in the callback.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->lblStatus->text() == "Search complete."; }, 60000));
        count = frame->lblCount->text();
        // OK stays disabled until a row is selected.
        okEnabledBefore = form->btnOK->isEnabled();
        QTreeView *list = frame->lstFiles;
        // A double click on empty space below the rows does nothing.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
        openAfterEmptyDoubleClick = form->isVisible();
        const int row = 1; // .hidden.txt, a.txt, d.txt in walking order
        const QRect rect = list->visualRect(frame->Results()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        okEnabledAfter = form->btnOK->isEnabled();
        // A double click on a row accepts the dialog with that file.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(caption, "Search for Wrenfold Projects");
    EXPECT_EQ(count, "3 files found.");
    EXPECT_FALSE(okEnabledBefore);
    EXPECT_TRUE(okEnabledAfter);
    EXPECT_TRUE(openAfterEmptyDoubleClick);
    EXPECT_EQ(dialog.Filename(), root + "a.txt");

    // Cancel returns false and keeps the file chosen before.
    WhenModal<TlxFindFilesForm>([](TlxFindFilesForm *form) { form->btnCancel->click(); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Filename(), root + "a.txt");
}

TEST_F(FindFilesTree, SortingByDateShowsNewestFirstThenOldestAndKeepsTheSelection)
{
    const QDateTime base(QDate(2020, 5, 1), QTime(12, 0));
    // The hidden file is oldest, a.txt in the middle and d.txt newest.
    SetTime("a.txt", base.addDays(2));
    SetTime(".hidden.txt", base);
    SetTime("sub/d.txt", base.addDays(5));
    TlxFindFilesFrame frame;
    frame.resize(600, 300);
    frame.SetSearchMasks("*.txt");
    frame.SetSearchRoots({root});
    frame.show();
    frame.StartSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.lblStatus->text() == "Search complete."; }, 60000));
    ASSERT_EQ(frame.Results()->Count(), 3);
    // a.txt is selected to check that the selection follows its row through each re-sort.
    frame.lstFiles->selectionModel()->select(frame.Results()->index(1, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(frame.Filename(), root + "a.txt");

    const auto names = [&] {
        QStringList n;
        for (int i = 0; i < frame.Results()->Count(); ++i)
            n.append(frame.Results()->File(i).Name);
        return n;
    };
    const auto click = [&](int section) {
        QHeaderView *h = frame.lstFiles->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(section) + 5, 5));
    };
    // The date column sorts newest first on its first click and oldest first on the second.
    click(3);
    EXPECT_EQ(names(), QStringList({"d.txt", "a.txt", ".hidden.txt"}));
    click(3);
    EXPECT_EQ(names(), QStringList({".hidden.txt", "a.txt", "d.txt"}));
    // The name column sorts ascending on its first click.
    click(0);
    EXPECT_EQ(names(), QStringList({".hidden.txt", "a.txt", "d.txt"}));
    EXPECT_TRUE(frame.SortAscending());
    // The size column starts ascending, 3, 10, then 3000000 bytes, and flips on the second click.
    click(2);
    EXPECT_EQ(names(), QStringList({".hidden.txt", "a.txt", "d.txt"}));
    click(2);
    EXPECT_EQ(names(), QStringList({"d.txt", "a.txt", ".hidden.txt"}));
    const QModelIndexList selected = frame.lstFiles->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(frame.Results()->File(selected[0].row()).Name, "a.txt");
    // The size column shows FileSizeText, and the tooltip starts with the full path and then the
    // size.
    EXPECT_EQ(frame.Results()->data(frame.Results()->index(0, 2), Qt::DisplayRole).toString(), FileSizeText(3000000));
    EXPECT_TRUE(frame.Results()->data(frame.Results()->index(0, 0), Qt::ToolTipRole).toString().startsWith(
        root + "sub/d.txt\nSize: "));
}

// Closing the search window while the walk is paused leaves no walker behind.
TEST_F(FindFilesTree, ClosingWhilePausedEndsTheWalker)
{
    // Three hundred nested folders keep the walk busy long enough to be paused.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(QDir(root).mkpath(QString("many/f%1/g").arg(i)));
    QPointer<TlxFindFilesThread> thread;
    QString pauseCaption;
    WhenModal<TlxFindFilesForm>([&](TlxFindFilesForm *form) {
        TlxFindFilesFrame *frame = form->FindFiles;
        // The search is started again inside the callback, so the pause below is sure to come
        // before the walk ends.
        frame->StartSearch(); // again, so that the pause surely comes before the end
        frame->btnPause->click();
        // The walker is taken after the pause so that its end can be awaited once the dialog has
        // closed.
        thread = frame->Thread();
        pauseCaption = frame->btnPause->text();
        form->btnCancel->click();
    });
    TlxFindFilesDialog dialog;
    dialog.SearchMasks = "*.txt";
    dialog.SearchRoots = {root};
    EXPECT_FALSE(dialog.Execute());
    // While paused, the pause button's caption is "&Search".
    EXPECT_EQ(pauseCaption, "&Search");
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 60000));
}

} // namespace
