#include "common/QtPrinters.h"
#include "common/ModalDriver.h"
#include "common/ScriptedPrompts.h"

#include "workspace/main/About.h"
#include "workspace/main/Main.h"
#include "workspace/app/ModImages.h"
#include "workspace/app/ModSpellCheck.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/ProgramInfo.h"
#include "workspace/main/Splash.h"
#include "workspace/main/StartUp.h"
#include "workspace/main/Welcome.h"

#include <QButtonGroup>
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
    EXPECT_EQ(d.btnOK->text(), "&OK");
    EXPECT_TRUE(d.btnOK->isDefault());
    EXPECT_TRUE(d.radNew->isChecked());
}

TEST(Welcome, RecentListChecksItsChoiceOnlyForAnEntry)
{
    TfrmWelcome d;
    d.lstRecent->addItems({"/home/ann/one.wfst", "/home/ann/two.wfst"});
    d.resize(500, 400);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // A click below the entries selects nothing and changes nothing.
    const QRect last = d.lstRecent->visualItemRect(d.lstRecent->item(1));
    QTest::mouseClick(d.lstRecent->viewport(), Qt::LeftButton, {}, QPoint(5, last.bottom() + 20));
    EXPECT_TRUE(d.radNew->isChecked());
    QTest::mouseClick(d.lstRecent->viewport(), Qt::LeftButton, {}, d.lstRecent->visualItemRect(d.lstRecent->item(1)).center());
    EXPECT_TRUE(d.radRecent->isChecked());
    EXPECT_EQ(d.lstRecent->currentItem()->text(), "/home/ann/two.wfst");
}

TEST(Welcome, CannotCloseWithoutAChoice)
{
    TfrmWelcome d;
    d.show();
    d.radNew->group()->setExclusive(false);
    for (QRadioButton *r : {d.radNew, d.radOpen, d.radSearch, d.radRecent, d.radExit})
        r->setChecked(false);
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
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d.btnClose->text(), "&Close");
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
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(SplashVersionText("1.3", FormatBuildDate(QDate(2009, 8, 21))), "Version 1.3 (21 Aug 2009)");
    EXPECT_EQ(FormatBuildDate(QDate(2026, 1, 5)), "5 Jan 2026");
    const TProgramInfo &info = ProgramInfo();
    EXPECT_EQ(info.ProductName, "Wrenfold");
    EXPECT_TRUE(info.FileVersion.startsWith(info.ProductVersion));
    EXPECT_TRUE(info.BuildDate.isValid());
    EXPECT_TRUE(ProgramFolder().endsWith('/'));
    QLocale::setDefault(saved);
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 5000));
}

TEST(StartUp, OldSQLiteStopsWithTheUsersChoice)
{
    {
        ScriptedPrompts prompts;
        prompts.answers = {QMessageBox::Yes};
        QList<QUrl> opened;
        EXPECT_FALSE(CheckDataAccess(3026000, [&](const QUrl &u) { opened.append(u); }));
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_TRUE(prompts.asked[0].startsWith("SQLite 3.27 or later must be installed for Wrenfold to function."));
        EXPECT_EQ(opened, QList<QUrl>({QUrl(SupportWebPage())}));
    }
    {
        ScriptedPrompts prompts;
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
        EXPECT_TRUE(CheckDataAccess(3027000, {}));
        EXPECT_TRUE(CheckDataAccess(3040001, {}));
        EXPECT_TRUE(prompts.asked.isEmpty());
    }
    EXPECT_EQ(CreateInstanceMutexes("Wrenfold").GlobalName, "Global\\Wrenfold");
}

// The whole run after the start-up checks: the welcome dialog comes up by itself (no recent project
// exists, so none is opened), Exit ends the
// event loop, and the main window's placement is stored.
TEST(StartUp, ExitInTheWelcomeDialogEndsTheProgram)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    Preferences = new TPreferences;
    Preferences->SaveList("MRU", {"/home/ann/story.wfst"});

    QStringList recent;
    bool spellingLoaded = false;
    WhenModal<TfrmWelcome>([&](TfrmWelcome *d) {
        for (int i = 0; i < d->lstRecent->count(); ++i)
            recent.append(d->lstRecent->item(i)->text());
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
    EXPECT_EQ(frmMain, nullptr);
    EXPECT_EQ(Preferences->GetString("frmMainMax", "none"), "1"); // stored on the way out; maximised at first run
    delete Preferences;
    Preferences = nullptr;
}

} // namespace
