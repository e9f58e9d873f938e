#include "workspace/main/Main.h"

#include "workspace/main/About.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/controls/FindFiles.h"
#include "workspace/app/Preferences.h"
#include "workspace/main/Welcome.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

TfrmMain *frmMain = nullptr;

TfrmMain::TfrmMain(const QStringList &Arguments, QWidget *parent) : QMainWindow(parent), FArguments(Arguments)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Wrenfold"));

    actFileSearch = new QAction(QStringLiteral("&Search for Projects..."), this);
    actFileSearch->setObjectName(QStringLiteral("actFileSearch"));
    actFileExit = new QAction(QStringLiteral("E&xit"), this);
    actFileExit->setObjectName(QStringLiteral("actFileExit"));
    actHelpAbout = new QAction(QStringLiteral("&About Wrenfold..."), this);
    actHelpAbout->setObjectName(QStringLiteral("actHelpAbout"));
    actHelpWebSite = new QAction(QStringLiteral("Wrenfold on the &Web"), this);
    actHelpWebSite->setObjectName(QStringLiteral("actHelpWebSite"));

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(actFileSearch);
    file->addSeparator();
    file->addAction(actFileExit);
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(actHelpWebSite);
    help->addSeparator();
    help->addAction(actHelpAbout);

    connect(actFileSearch, &QAction::triggered, this, guard([this] { actFileSearchExecute(); }));
    connect(actFileExit, &QAction::triggered, this, guard([this] { close(); }));
    connect(actHelpAbout, &QAction::triggered, this, guard([this] { actHelpAboutExecute(); }));
    connect(actHelpWebSite, &QAction::triggered, this, guard([this] { actHelpWebSiteExecute(); }));

    resize(900, 600);
    if (Preferences) {
        Preferences->RestoreWindow(this, Qt::WindowMaximized, 0, 0);
        Preferences->LoadList(QStringLiteral("MRU"), FRecent);
    }
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FActivated) {
        FActivated = true;
        // After the window has appeared, from the event loop.
        QTimer::singleShot(0, this, guard([this] { FormActivate(); }));
    }
}

void TfrmMain::FormActivate() { ShowWelcome(); }

void TfrmMain::ShowWelcome()
{
    TfrmWelcome dialog(this);
    for (const QString &path : std::as_const(FRecent))
        if (!path.isEmpty())
            dialog.lstRecent->addItem(path);
    dialog.exec();
    if (dialog.radExit->isChecked())
        close();
    else if (dialog.radSearch->isChecked())
        actFileSearchExecute();
}

void TfrmMain::actFileSearchExecute()
{
    TlxFindFilesDialog dlgFindFiles;
    dlgFindFiles.Title = QStringLiteral("Search for Wrenfold Projects");
    dlgFindFiles.SearchMasks = QStringLiteral("*.wfst");
    dlgFindFiles.Execute(this);
}

void TfrmMain::actHelpAboutExecute()
{
    TfrmAbout dialog(this);
    connect(&dialog, &TfrmAbout::lblWebClick, this, guard([this] { actHelpWebSiteExecute(); }));
    dialog.exec();
}

void TfrmMain::actHelpWebSiteExecute() { QDesktopServices::openUrl(QUrl(ProductWebSite())); }

void TfrmMain::closeEvent(QCloseEvent *event)
{
    guarded([this] {
        if (Preferences)
            Preferences->SaveWindow(this);
    });
    event->accept();
    // Closing the main window ends the program, whatever other windows are still open.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
