/*
 * Runs the program in two calls. StartUp finds the help file, stops the run when the linked SQLite
 * library is too old, then creates the preferences and shows the splash window. RunProgram then
 * builds the image and spell-check modules and the main window, runs the event loop and frees them
 * all again before returning its result. The splash is held only through a guarded pointer, so
 * RunProgram can raise it above the main window while it still lives and find null once it has
 * closed.
 */
#include "workspace/main/StartUp.h"

#include "store/DataAccessCheck.h"
#include "workspace/controls/FindFiles.h"
#include "workspace/main/Main.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/app/ModImages.h"
#include "workspace/app/ModSpellCheck.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/ProgramInfo.h"
#include "workspace/main/Splash.h"
#include "workspace/dialogs/StoreDialogs.h"
#include "workspace/app/UiPrompts.h"

#include <QApplication>
#include <QPointer>

#include <sqlite3.h>

namespace {
// The splash window while it lives (it frees itself), so that it can stay in front of the main window
// where the window manager does not keep it there.
QPointer<TfrmSplash> splashWindow;
} // namespace

TInstanceMutexes CreateInstanceMutexes(const QString &Name)
{
    return {Name, QStringLiteral("Global\\") + Name};
}

QString SupportWebPage() { return QStringLiteral("https://www.wrenfold.org/support"); }
QString SupportEmail() { return QStringLiteral("support@wrenfold.org"); }

// OpenUrl may be empty: Yes then opens nothing, and the result is false on both answers.
bool CheckDataAccess(int SQLiteVersionNumber, const std::function<void(const QUrl &)> &OpenUrl)
{
    if (IsSQLiteVersionSufficient(SQLiteVersionNumber))
        return true;
    UiPrompts &prompts = UiPrompts::instance();
    const QMessageBox::StandardButton answer = prompts.message(
        nullptr, QMessageBox::Question, QStringLiteral("Wrenfold"),
        QStringLiteral("SQLite 3.27 or later must be installed for Wrenfold to function.\n\n"
                       "Would you like to read how to install it now?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
        if (OpenUrl)
            OpenUrl(QUrl(SupportWebPage()));
    } else {
        prompts.message(nullptr, QMessageBox::Information, QStringLiteral("Wrenfold"),
                        QStringLiteral("You will need to install SQLite 3.27 or later (the sqlite3 library of your "
                                       "system) before you can run Wrenfold.\n\n"
                                       "The Wrenfold support web page, %1, tells how to get it, and %2 will help "
                                       "you with any problems.")
                            .arg(SupportWebPage(), SupportEmail()),
                        QMessageBox::Ok);
    }
    return false;
}

bool StartUp()
{
    THelpRouter::SetHelpFile(THelpRouter::FindHelpFile(ProgramFolder()));
    // The check runs before Preferences or any window exists, so a stopped run has created and
    // written nothing.
    if (!CheckDataAccess(sqlite3_libversion_number(), [](const QUrl &url) { THelpRouter::OpenWebPage(url); }))
        return false;
    Preferences = new TPreferences;
    InstallDocumentMessageHandler();
    auto *splash = new TfrmSplash;
    // The splash window is no reason to keep running once the main window has gone.
    splash->setAttribute(Qt::WA_QuitOnClose, false);
    splash->show();
    splash->repaint();
    splashWindow = splash;
    // Lets the splash paint before the slow work in RunProgram; user input is held back, so
    // nothing can be clicked yet.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

int RunProgram(const QStringList &Arguments)
{
    modImages = new TmodImages(qApp);
    modSpellCheck = new TmodSpellCheck(qApp);
    // Preferences is null when StartUp did not create it; the spell checker then keeps its own
    // options.
    if (Preferences)
        modSpellCheck->SetOptions(ReadSpellOptions(*Preferences));
    frmMain = new TfrmMain(Arguments);
    frmMain->show();
    // The pointer is null once the splash has closed, whether after its timer or for a modal
    // window.
    if (splashWindow)
        splashWindow->raise();
    const int result = QApplication::exec();
    // Freed in the reverse order of creation: the main window first, then the spell-check and
    // image modules.
    delete frmMain;
    frmMain = nullptr;
    delete modSpellCheck;
    modSpellCheck = nullptr;
    delete modImages;
    modImages = nullptr;
    // Find-files threads are stopped last, after every window and module has gone.
    TlxFindFilesThread::StopAll(2000);
    return result;
}
