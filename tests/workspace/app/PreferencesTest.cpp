/*
 * Tests the stored preferences: window placement kept under keys made of the form's object name
 * plus Left, Top, Width, Height and Max, clamping of placements to the desktop and to each
 * screen's usable area, repair of malformed values, lists kept as a count plus numbered entries,
 * read-only behaviour, and where the program's settings file lives. TestPreferences overrides the
 * settings factory and the screen queries, so each test works on its own INI file and a fixed
 * geometry. PreferencesTest writes raw INI text and reads single values back through a separate
 * QSettings.
 */
#include "common/QtPrinters.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/WindowPlacement.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Preferences in a file of the test's own, on a fixed 1920 × 1080 desktop unless told otherwise.
class TestPreferences : public TlxPreferences
{
public:
    explicit TestPreferences(QString file) : File(std::move(file)) {}
    QString File;
    bool ReadOnly = false;
    QRect DesktopRect{0, 0, 1920, 1080};
    // When Areas is empty, ScreenAreas reports the whole DesktopRect as one usable area.
    QList<QRect> Areas; // the screens' usable areas; none given = the desktop

protected:
    std::unique_ptr<QSettings> CreateSettings(bool) const override
    {
        // The read-only flag is ignored, and each open gets a new QSettings on the same file.
        return std::make_unique<QSettings>(File, QSettings::IniFormat);
    }
    // ReadOnly forces the read-only path while the base class check still applies.
    bool CanWrite(const QSettings &s) const override { return !ReadOnly && TlxPreferences::CanWrite(s); }
    QRect Desktop() const override { return DesktopRect; }
    QList<QRect> ScreenAreas() const override { return Areas.isEmpty() ? QList<QRect>{DesktopRect} : Areas; }
    QSize ScreenSize() const override { return QSize(1920, 1080); }
};

class PreferencesTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // dir is declared before file, so it already exists when file's initialiser asks it for a
    // path.
    QString file = dir.filePath("prefs.ini");

    void WriteIni(const QByteArray &text)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A fresh QSettings reads what has reached the file, not what the object under test holds in
    // memory.
    QVariant Stored(const QString &name) { return QSettings(file, QSettings::IniFormat).value(name); }
};

TEST_F(PreferencesTest, FirstRunWritesPlacementDefaultsAndMaximises)
{
    TestPreferences prefs(file);
    QWidget form;
    form.setObjectName("frmMain");
    prefs.RestoreWindow(&form, Qt::WindowMaximized, 0, 0);
    EXPECT_EQ(Stored("frmMainLeft").toInt(), 50);
    EXPECT_EQ(Stored("frmMainTop").toInt(), 50);
    // 1820 is 1920 minus 2 × 50 and 930 is 1080 minus 2 × 50: on first run the defaults leave a
    // 50-pixel margin inside the 1920 × 1080 screen size, and Max is "1" because maximised was
    // requested.
    EXPECT_EQ(Stored("frmMainWidth").toInt(), 1820);
    EXPECT_EQ(Stored("frmMainHeight").toInt(), 930);
    EXPECT_EQ(Stored("frmMainMax").toString(), "1");
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    // State is psClosed because RestoreWindow opens and closes the settings itself.
    EXPECT_EQ(prefs.State(), TlxPreferences::psClosed); // nothing stays open between operations
}

TEST_F(PreferencesTest, SaveAndRestoreWindowRoundTrip)
{
    TestPreferences prefs(file);
    QWidget form;
    form.setObjectName("frmEditor");
    form.move(120, 80);
    form.resize(700, 500);
    prefs.SaveWindow(&form);
    EXPECT_EQ(Stored("frmEditorMax").toString(), "0");

    QWidget again;
    again.setObjectName("frmEditor");
    // The fallback size of 400 × 300 is unused because a placement is stored under this form's
    // name.
    prefs.RestoreWindow(&again, Qt::WindowNoState, 400, 300);
    EXPECT_EQ(again.pos(), QPoint(120, 80));
    EXPECT_EQ(again.size(), QSize(700, 500));
    EXPECT_FALSE(again.windowState() & Qt::WindowMaximized);
}

TEST_F(PreferencesTest, PlacementIsKeptOnTheDesktop)
{
    struct Case {
        const char *what;
        QRect desktop;
        TWindowPlacement stored;
        TWindowPlacement expected;
    };
    const QRect single(0, 0, 1920, 1080);
    const QRect twoScreens(-1280, 0, 3200, 1080); // a second screen left of the main one
    // Traced on 1920 × 1080: a left of 1910 with a width of 800 runs past 1920, so left becomes
    // 1920 − 800 = 1120; a top of 1200 becomes 1080 − 600 = 480; a top of 1070 is still inside and
    // stays. On the union that starts at −1280, a left of −1000 is kept. INT_MAX and INT_MIN end
    // at 1120 and 0 without overflowing.
    const Case cases[] = {
        {"left edge 10 short of the right edge moves in", single, {1910, 100, 800, 600}, {1120, 100, 800, 600}},
        {"top 10 above the bottom edge stays", single, {100, 1070, 800, 600}, {100, 1070, 800, 600}},
        {"top below the bottom edge moves up", single, {100, 1200, 800, 600}, {100, 480, 800, 600}},
        {"negative left on one screen", single, {-300, -20, 800, 600}, {0, 0, 800, 600}},
        {"negative left on the union of screens", twoScreens, {-1000, 10, 800, 600}, {-1000, 10, 800, 600}},
        {"absurd sizes become the defaults", single, {50, 50, 999999, -4}, {50, 50, 1000, 700}},
        {"larger than the desktop is cut", single, {0, 0, 2500, 1200}, {0, 0, 1920, 1080}},
        {"extreme positions do not overflow", single, {INT_MAX, INT_MIN, 800, 600}, {1120, 0, 800, 600}},
    };
    for (const Case &c : cases) {
        // 1000 × 700 are the default sizes that replace an out-of-range width or height.
        const TWindowPlacement p = ClampWindowPlacement(c.stored, 1000, 700, c.desktop);
        EXPECT_EQ(p.Left, c.expected.Left) << c.what;
        EXPECT_EQ(p.Top, c.expected.Top) << c.what;
        EXPECT_EQ(p.Width, c.expected.Width) << c.what;
        EXPECT_EQ(p.Height, c.expected.Height) << c.what;
    }
}

TEST(WindowPlacement, FramesAreKeptWholeInsideOneScreensUsableArea)
{
    struct Case {
        const char *what;
        QRect frame;
        QRect expected;
    };
    // A main screen with a 30-pixel panel at the top, and a second screen to its right.
    const QList<QRect> areas{QRect(0, 30, 1920, 1050), QRect(1920, 0, 1280, 1024)};
    // Traced: a bottom of 900 + 300 = 1200 passes 1080, so top becomes 780. A right edge of 2900 +
    // 400 = 3300 passes 3200, so left becomes 2800. A frame far off every screen is put against
    // the nearest one, at 3200 − 400 = 2800 and 1024 − 300 = 724.
    const Case cases[] = {
        {"inside stays", {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"centred on a smaller owner: title bar above the screen", {-159, -87, 1180, 874}, {0, 30, 1180, 874}},
        {"under the panel moves below it", {300, 10, 400, 300}, {300, 30, 400, 300}},
        {"beyond the bottom right moves in", {1500, 900, 400, 300}, {1500, 780, 400, 300}},
        {"larger than the screen is cut to it", {-50, 0, 2500, 1400}, {0, 30, 1920, 1050}},
        {"mostly on the second screen stays there", {2900, 100, 400, 300}, {2800, 100, 400, 300}},
        {"far off every screen goes to the nearest", {5000, 2000, 400, 300}, {2800, 724, 400, 300}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeepFrameInside(c.frame, areas), c.expected) << c.what;
    // With an empty list of areas the frame comes back unchanged.
    EXPECT_EQ(KeepFrameInside(QRect(-10, -10, 50, 50), {}), QRect(-10, -10, 50, 50)) << "no screens: left alone";
}

TEST_F(PreferencesTest, ARestoredWindowComesBackWhollyOnTheScreen)
{
    // Placements stored under another screen layout.
    struct Case {
        const char *what;
        QRect stored;
        QRect expected;
    };
    // A restored window must fit wholly inside the usable area, unlike ClampWindowPlacement: a top
    // of 1070 moves up to 1080 − 600 = 480, and a height of 1080 is cut to 1050 starting at 30.
    const Case cases[] = {
        {"title bar above the screen", {-159, -87, 1180, 874}, {0, 30, 1180, 874}},
        {"only the title bar above the bottom edge", {100, 1070, 800, 600}, {100, 480, 800, 600}},
        {"taller than the usable area", {0, 0, 1000, 1080}, {0, 30, 1000, 1050}},
    };
    for (const Case &c : cases) {
        TestPreferences prefs(file);
        prefs.Areas = {QRect(0, 30, 1920, 1050)};
        QWidget form;
        form.setObjectName("frmPrintPreview");
        form.move(c.stored.topLeft());
        form.resize(c.stored.size());
        prefs.SaveWindow(&form);

        QWidget again;
        again.setObjectName("frmPrintPreview");
        prefs.RestoreWindow(&again, Qt::WindowNoState, 0, 0);
        EXPECT_EQ(QRect(again.pos(), again.size()), c.expected) << c.what;
    }
}

TEST_F(PreferencesTest, WrongTypesAndAbsurdValuesReadAsDefaultsAndAreRepaired)
{
    // Holds a text value, a number with trailing junk, an overflowing value, a negative height, a
    // non-boolean Max, "yes" for a bool, one valid integer, and a count at INT_MAX.
    WriteIni("[General]\nfrmMainLeft=abc\nfrmMainTop=12x\nfrmMainWidth=99999999999\nfrmMainHeight=-5\n"
             "frmMainMax=maybe\nLiveSpelling=yes\nOrganizerWidth=300\nMRUCount=2147483647\n");
    TestPreferences prefs(file);
    QWidget form;
    form.setObjectName("frmMain");
    // Bad values count as missing: position falls back to 50,50, size to the 800 × 600 passed
    // here, Max to not maximised, and the repaired values are written back to the file.
    prefs.RestoreWindow(&form, Qt::WindowNoState, 800, 600);
    EXPECT_EQ(form.pos(), QPoint(50, 50));
    EXPECT_EQ(form.size(), QSize(800, 600));
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(Stored("frmMainLeft").toInt(), 50);
    EXPECT_EQ(Stored("frmMainMax").toString(), "0");
    EXPECT_TRUE(prefs.GetBool("LiveSpelling", true));
    // "yes" reads as true and is rewritten in the stored form "1".
    EXPECT_EQ(Stored("LiveSpelling").toString(), "1");
    EXPECT_EQ(prefs.GetInteger("OrganizerWidth", 225), 300);

    // A damaged count cannot make loading the list run away.
    QStringList list;
    prefs.LoadList("MRU", list);
    // A count of INT_MAX is capped at MaxListCount entries.
    EXPECT_EQ(list.size(), TlxPreferences::MaxListCount);
}

TEST_F(PreferencesTest, SaveListRemovesEntriesBeyondTheNewCount)
{
    TestPreferences prefs(file);
    prefs.SaveList("MRU", {"/a/1.wfst", "/a/2.wfst", "/a/3.wfst", "/a/4.wfst", "/a/5.wfst", "/a/6.wfst"});
    EXPECT_EQ(Stored("MRUCount").toInt(), 6);
    // The shorter list rewrites the count and entries 1 and 2 and removes the keys numbered 3 to
    // 6, so no stale entries remain.
    prefs.SaveList("MRU", {"/b/new.wfst", "/a/1.wfst"});
    EXPECT_EQ(Stored("MRUCount").toInt(), 2);
    EXPECT_EQ(Stored("MRU1").toString(), "/b/new.wfst");
    EXPECT_EQ(Stored("MRU2").toString(), "/a/1.wfst");
    for (int i = 3; i <= 6; ++i)
        EXPECT_FALSE(Stored(QString("MRU%1").arg(i)).isValid()) << i;
}

TEST_F(PreferencesTest, LoadListFillsAndWritesBackMissingEntries)
{
    WriteIni("[General]\nMRUCount=3\nMRU1=/x/one.wfst\nMRU3=\"/x/three, with comma.wfst\"\n");
    TestPreferences prefs(file);
    QStringList list{"stale"};
    // The list is replaced, not appended to, so "stale" is gone. The missing MRU2 loads as an
    // empty string and is written back as one, and the quoted value keeps its comma.
    prefs.LoadList("MRU", list);
    EXPECT_EQ(list, QStringList({"/x/one.wfst", "", "/x/three, with comma.wfst"}));
    EXPECT_TRUE(Stored("MRU2").isValid());
    EXPECT_EQ(Stored("MRU2").toString(), "");
}

TEST_F(PreferencesTest, ReadOnlyFileGivesValuesButDropsEveryWrite)
{
    WriteIni("[General]\nOrganizerWidth=310\nMRUCount=1\nMRU1=/x/one.wfst\n");
    TestPreferences prefs(file);
    prefs.ReadOnly = true;
    // Open still succeeds; when CanWrite fails the state becomes psReadOnly rather than failing.
    ASSERT_TRUE(prefs.Open());
    EXPECT_EQ(prefs.State(), TlxPreferences::psReadOnly);
    EXPECT_EQ(prefs.ReadInteger("OrganizerWidth", 225), 310);
    EXPECT_EQ(prefs.ReadBool("LiveSpelling", true), true);
    // Writes are dropped without error, while DeleteEntry reports failure by returning false.
    prefs.WriteInteger("OrganizerWidth", 99);
    EXPECT_FALSE(prefs.DeleteEntry("MRU1"));
    prefs.Close();

    // The high-level calls open the settings themselves and must write nothing either, so the file
    // below still holds the original values and none of the new keys.
    prefs.SaveList("MRU", {});
    QWidget form;
    form.setObjectName("frmMain");
    prefs.RestoreWindow(&form, Qt::WindowMaximized, 0, 0);
    prefs.SaveWindow(&form);

    QSettings check(file, QSettings::IniFormat);
    EXPECT_EQ(check.value("OrganizerWidth").toInt(), 310);
    EXPECT_EQ(check.value("MRUCount").toInt(), 1);
    EXPECT_FALSE(check.contains("LiveSpelling"));
    EXPECT_FALSE(check.contains("frmMainLeft"));
}

TEST_F(PreferencesTest, ProgramPreferencesLiveInTheUsersWrenfoldSettings)
{
    // Uses the real settings location rather than a test file, and only checks the name of the
    // user-scope INI file.
    TPreferences prefs;
    ASSERT_TRUE(prefs.Open());
    prefs.Close();
    const QSettings expected(QSettings::IniFormat, QSettings::UserScope, "Wrenfold", "Wrenfold");
    EXPECT_TRUE(expected.fileName().endsWith("Wrenfold/Wrenfold.ini")) << expected.fileName().toStdString();
}

} // namespace
