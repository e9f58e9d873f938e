/*
 * Tests for the start-up windows and the program's start-up path: the welcome dialog, the about
 * box, the version texts, the splash window, the start-up checks and whole program runs. Most
 * tests build a dialog directly and read its widgets or drive it with keys and clicks. Others
 * answer modal windows through WhenModal callbacks, or answer prompts through ScriptedPrompts. The
 * whole runs point QSettings at a temporary folder, call StartUp or RunProgram, and then reset the
 * shared Preferences object, the help file and any leftover splash windows so later tests start
 * clean.
 */
#include "common/QtPrinters.h"
#include "common/ModalDriver.h"
#include "common/ScriptedPrompts.h"

#include "workspace/main/About.h"
#include "workspace/main/Main.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/app/ModImages.h"
#include "workspace/app/ModSpellCheck.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/ProgramInfo.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/main/Splash.h"
#include "workspace/main/StartUp.h"
#include "workspace/main/Welcome.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The ampersands mark the access keys that the keyboard test relies on; Create is the choice
// checked when the dialog opens.
TEST(Welcome, ChoicesAndTheirTexts)
{
    TfrmWelcome d;
    EXPECT_EQ(d.windowTitle(), "Welcome to Wrenfold");
    EXPECT_EQ(d.lblWelcome->text(), "Welcome to Wrenfold");
    EXPECT_TRUE(d.lblWelcome->font().bold());
    EXPECT_EQ(d.lblWelcome2->text(), "What would you like to do?");
    EXPECT_EQ(d.radNew->text(), "&Create a new Wrenfold Project.");
    EXPECT_EQ(d.radOpen->text(), "&Open an existing Wrenfold Project.");
    EXPECT_EQ(d.radSearch->text(), "&Search for Wrenfold Projects on your computer.");
    EXPECT_EQ(d.radRecent->text(), "Open a &recently-used Wrenfold Project :");
    EXPECT_EQ(d.radExit->text(), "&Exit Wrenfold");
    EXPECT_EQ(d.btnOK->text(), "O&K");
    EXPECT_TRUE(d.btnOK->isDefault());
    EXPECT_TRUE(d.radNew->isChecked());
}

TEST(Welcome, RecentListChecksItsChoiceOnlyForAnEntry)
{
    TfrmWelcome d;
    d.lstRecent->addItems({"/home/ann/one.wfst", "/home/ann/two.wfst"});
    d.resize(500, 400);
    d.show();
    // The dialog must be exposed before clicking, because item rectangles and viewport hits only
    // exist once the list is laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, 60000));
    // A click below the entries selects nothing and changes nothing.
    const QRect last = d.lstRecent->visualItemRect(d.lstRecent->item(1));
    // Twenty pixels below the bottom of the second row lands on empty viewport, so no item is hit.
    QTest::mouseClick(d.lstRecent->viewport(), Qt::LeftButton, {}, QPoint(5, last.bottom() + 20));
    EXPECT_TRUE(d.radNew->isChecked());
    // Clicking the centre of the second row must both check the recent choice and make that row
    // current.
    QTest::mouseClick(d.lstRecent->viewport(), Qt::LeftButton, {}, d.lstRecent->visualItemRect(d.lstRecent->item(1)).center());
    EXPECT_TRUE(d.radRecent->isChecked());
    EXPECT_EQ(d.lstRecent->currentItem()->text(), "/home/ann/two.wfst");
}

// From the keyboard: Alt and a choice's letter picks that choice, and Enter then does it. (With OK on
// the same letter as Open, Alt+O only moved the focus, and Enter made a new project.)
TEST(Welcome, AnAccessKeyPicksItsChoiceAndEnterDoesIt)
{
    // Each row pairs an access key with a pointer to the radio button it should pick, so every row
    // builds a fresh dialog and checks its own button.
    const struct {
        Qt::Key key;
        QRadioButton *TfrmWelcome::*choice;
    } table[] = {{Qt::Key_O, &TfrmWelcome::radOpen}, {Qt::Key_S, &TfrmWelcome::radSearch},
                 {Qt::Key_E, &TfrmWelcome::radExit}, {Qt::Key_C, &TfrmWelcome::radNew}};
    for (const auto &row : table) {
        TfrmWelcome d;
        QRadioButton *choice = d.*row.choice;
        SCOPED_TRACE(choice->text().toStdString());
        // Create is already checked at start, so Exit is checked first; otherwise Alt+C would pass
        // without changing anything.
        if (row.choice == &TfrmWelcome::radNew)
            d.radExit->setChecked(true);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 60000));
        QTest::keyClick(&d, row.key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return choice->isChecked(); }, 60000));
        // Return goes to whichever widget holds the focus, falling back to the dialog, so Enter
        // triggers the default OK button as a user's key would.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_TRUE(choice->isChecked());
    }
}

TEST(Welcome, CannotCloseWithoutAChoice)
{
    TfrmWelcome d;
    d.show();
    // Turning off exclusivity lets every choice be unchecked, a state the user cannot reach by
    // clicking.
    d.radNew->group()->setExclusive(false);
    for (QRadioButton *r : {d.radNew, d.radOpen, d.radSearch, d.radRecent, d.radExit})
        r->setChecked(false);
    // OK, Escape and close are each tried in turn, and the dialog must stay open after all three.
    d.btnOK->click();
    QTest::keyClick(&d, Qt::Key_Escape);
    d.close();
    EXPECT_TRUE(d.isVisible());
    d.radOpen->setChecked(true);
    d.btnOK->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(About, ShowsVersionCopyrightAndSite)
{
    TfrmAbout d;
    const TProgramInfo &info = ProgramInfo();
    EXPECT_EQ(d.windowTitle(), "About Wrenfold");
    EXPECT_EQ(d.lblVersion->text(), "Version " + info.FileVersion + " (" + info.BuildDateText + ")");
    EXPECT_EQ(d.lblCopyright->text(), info.LegalCopyright);
    EXPECT_TRUE(d.lblWeb->text().contains(ProductWebSite()));
    // Both the stay-on-top flag and the close button's access key are checked here.
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d.btnClose->text(), "&Close");
    // The spy confirms that activating the web link re-emits exactly one lblWebClick signal.
    QSignalSpy web(&d, &TfrmAbout::lblWebClick);
    emit d.lblWeb->linkActivated(ProductWebSite());
    EXPECT_EQ(web.count(), 1);
    // Close is both the default and the cancel button.
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        d.show();
        QTest::keyClick(&d, Qt::Key(key));
        EXPECT_FALSE(d.isVisible()) << key;
    }
}

TEST(ProgramInfo, VersionTextsAndBuildDate)
{
    // Month abbreviations depend on the locale, so the default locale is saved, fixed to US
    // English for the expected texts, and restored at the end.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // For example, 21 August 2009 formats as "21 Aug 2009", and the splash text wraps it as
    // "Version 1.3 (21 Aug 2009)".
    EXPECT_EQ(SplashVersionText("1.3", FormatBuildDate(QDate(2009, 8, 21))), "Version 1.3 (21 Aug 2009)");
    EXPECT_EQ(FormatBuildDate(QDate(2026, 1, 5)), "5 Jan 2026");
    const TProgramInfo &info = ProgramInfo();
    EXPECT_EQ(info.ProductName, "Wrenfold");
    // The about box shows FileVersion, while the splash shows ProductVersion, which must be its
    // prefix.
    EXPECT_TRUE(info.FileVersion.startsWith(info.ProductVersion));
    EXPECT_TRUE(info.BuildDate.isValid());
    EXPECT_TRUE(ProgramFolder().endsWith('/'));
    QLocale::setDefault(saved);
}

// Every message closes the splash window first, so the message is never drawn under it.
TEST(Splash, ClosesBeforeAnyMessageIsShown)
{
    // A QPointer becomes null when the splash is destroyed, which lets later checks see whether
    // the window deleted itself.
    QPointer<TfrmSplash> splash = new TfrmSplash;
    splash->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(splash, 60000));
    bool asked = false, splashOverTheMessage = true;
    // The callback runs once the message box is modal and records whether the splash is still
    // visible at that moment, then accepts the box.
    WhenModal<QMessageBox>(
        [&](QMessageBox *box) {
            asked = true;
            // The null check covers the case where the splash has already been destroyed.
            splashOverTheMessage = splash && splash->isVisible();
            box->accept();
        },
        6000);
    UiPrompts::instance().message(nullptr, QMessageBox::Warning, QStringLiteral("Wrenfold"),
                                  QStringLiteral("Story.wfst is not a valid Wrenfold file."), QMessageBox::Ok);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(splashOverTheMessage);
    delete splash;
}

TEST(Splash, ShowsTheVersionAndFadesAwayByItself)
{
    QPointer<TfrmSplash> splash = new TfrmSplash;
    const TProgramInfo &info = ProgramInfo();
    EXPECT_EQ(splash->lblVersion->text(), "Version " + info.ProductVersion + " (" + info.BuildDateText + ")");
    EXPECT_EQ(splash->Timer->interval(), 3000);
    splash->show();
    EXPECT_TRUE(splash->Timer->isActive());
    splash->Timer->setInterval(1); // no need to wait three seconds here
    splash->Timer->start();
    // The QPointer turning null shows that the timer's firing led to the splash being destroyed
    // without the test deleting it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 60000));
}

TEST(StartUp, OldSQLiteStopsWithTheUsersChoice)
{
    {
        // The prompt texts are collected in asked, and the listed answers are given to the prompts
        // in turn.
        ScriptedPrompts prompts;
        prompts.answers = {QMessageBox::Yes};
        QList<QUrl> opened;
        // 3026000 is SQLite 3.26.0 in SQLite's numeric version form, which is below the 3.27
        // minimum, so the check fails; answering Yes opens the support page once.
        EXPECT_FALSE(CheckDataAccess(3026000, [&](const QUrl &u) { opened.append(u); }));
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_TRUE(prompts.asked[0].startsWith("SQLite 3.27 or later must be installed for Wrenfold to function."));
        EXPECT_EQ(opened, QList<QUrl>({QUrl(SupportWebPage())}));
    }
    {
        ScriptedPrompts prompts;
        // Answering No leads to a second message naming the support page and e-mail, which Ok
        // dismisses; no page is opened.
        prompts.answers = {QMessageBox::No, QMessageBox::Ok};
        int opened = 0;
        EXPECT_FALSE(CheckDataAccess(3026000, [&](const QUrl &) { ++opened; }));
        ASSERT_EQ(prompts.asked.size(), 2);
        EXPECT_TRUE(prompts.asked[1].startsWith("You will need to install SQLite 3.27 or later"));
        EXPECT_TRUE(prompts.asked[1].contains(SupportWebPage()));
        EXPECT_TRUE(prompts.asked[1].contains(SupportEmail()));
        EXPECT_EQ(opened, 0);
    }
    {
        ScriptedPrompts prompts;
        // 3.27.0 exactly and 3.40.1 both pass without any prompt, so the empty opener is never
        // called.
        EXPECT_TRUE(CheckDataAccess(3027000, {}));
        EXPECT_TRUE(CheckDataAccess(3040001, {}));
        EXPECT_TRUE(prompts.asked.isEmpty());
    }
    // The global mutex name is the given name with the "Global\" prefix.
    EXPECT_EQ(CreateInstanceMutexes("Wrenfold").GlobalName, "Global\\Wrenfold");
}

// A message at start, such as the error box of a damaged project named on the command line, comes up
// by itself: the splash window stands on top and would hide it for the rest of its three seconds.
TEST(StartUp, AMessageAtStartIsNotHiddenUnderTheSplashWindow)
{
    QTemporaryDir dir;
    // Settings go to the temporary folder, so the run neither reads nor changes the user's real
    // settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    const QString damaged = dir.filePath("Damaged.wfst");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' stand for the damaged project named on the command line.
        file.write(QByteArray(4096, 'x'));
    }
    const auto splashShown = [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmSplash *>(top) && top->isVisible())
                return true;
        return false;
    };
    // StartUp returns with the splash still showing, before the event loop runs.
    ASSERT_TRUE(StartUp());
    ASSERT_TRUE(splashShown());
    QString told;
    bool splashOverTheMessage = true;
    WhenModal<QMessageBox>(
        [&](QMessageBox *box) {
            told = box->text();
            splashOverTheMessage = splashShown();
            // The welcome handler is registered only once the error box is up, so it answers the
            // welcome dialog that follows the message; choosing Exit lets RunProgram return.
            WhenModal<TfrmWelcome>(
                [](TfrmWelcome *d) {
                    d->radExit->setChecked(true);
                    d->btnOK->click();
                },
                6000);
            box->accept();
        },
        6000);
    // If the program hangs, the failsafe ends the event loop with 99, so the test fails instead of
    // blocking.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    failsafe.start(120000);
    EXPECT_EQ(RunProgram({damaged}), 0);
    EXPECT_TRUE(told.contains(QStringLiteral("not a valid Wrenfold file"))) << told.toStdString();
    EXPECT_FALSE(splashOverTheMessage);
    // Any splash left over is deleted, and the help file and Preferences globals are reset so the
    // next test starts from scratch.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmSplash *>(top))
            delete top;
    THelpRouter::SetHelpFile(QString());
    delete Preferences;
    Preferences = nullptr;
}

// The whole run after the start-up checks: the welcome dialog comes up by itself (no recent project
// exists, so none is opened), Exit ends the
// event loop, and the main window's placement is stored.
TEST(StartUp, ExitInTheWelcomeDialogEndsTheProgram)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    // The recent list names a file that does not exist in this run, which the test expects to be
    // dropped at start.
    Preferences = new TPreferences;
    Preferences->SaveList("MRU", {"/home/ann/story.wfst"});

    QStringList recent;
    bool spellingLoaded = false;
    WhenModal<TfrmWelcome>([&](TfrmWelcome *d) {
        for (int i = 0; i < d->lstRecent->count(); ++i)
            recent.append(d->lstRecent->item(i)->text());
        // Records whether the image and spell-check modules already exist by the time the welcome
        // dialog appears.
        spellingLoaded = modImages != nullptr && modSpellCheck != nullptr;
        d->radExit->setChecked(true);
        d->btnOK->click();
    });
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    failsafe.start(20000);
    const int result = RunProgram({});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(recent, QStringList()) << "a recent project whose file is gone is dropped at start";
    EXPECT_TRUE(spellingLoaded);
    // Exiting from the welcome dialog leaves no main window behind.
    EXPECT_EQ(frmMain, nullptr);
    EXPECT_EQ(Preferences->GetString("frmMainMax", "none"), "1"); // stored on the way out; maximised at first run
    delete Preferences;
    Preferences = nullptr;
}

} // namespace
