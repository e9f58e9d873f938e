#pragma once
// The main window. For now it carries the program's commands that exist (search for projects,
// About, Exit) and offers the welcome dialog when it first becomes active with no project open.

#include <QMainWindow>
#include <QStringList>

class QAction;

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(const QStringList &Arguments = {}, QWidget *parent = nullptr);

    QAction *actFileSearch = nullptr;
    QAction *actFileExit = nullptr;
    QAction *actHelpAbout = nullptr;
    QAction *actHelpWebSite = nullptr;

    // Offers the welcome dialog and acts on the choice.
    void ShowWelcome();
    QStringList RecentFiles() const { return FRecent; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormActivate();
    void actFileSearchExecute();
    void actHelpAboutExecute();
    void actHelpWebSiteExecute();

    QStringList FArguments;
    QStringList FRecent;
    bool FActivated = false;
};

extern TfrmMain *frmMain;
