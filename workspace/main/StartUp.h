#pragma once
// The steps of a run around the main window: the instance names, the check that the database
// library is new enough, the preferences, the splash window, then the shared modules and the main
// window with its event loop. main() strings them together.

#include <QString>
#include <QUrl>

#include <functional>

// The two instance names of the program. Another desktop may want them for single-instance
// detection; on this platform they have no effect, and nothing opens or tests them.
struct TInstanceMutexes {
    QString Name;
    QString GlobalName;
};
TInstanceMutexes CreateInstanceMutexes(const QString &Name);

QString SupportWebPage();
QString SupportEmail();


// The data-access test: true when the library is recent enough. Otherwise asks whether to open the
// support page (OpenUrl on Yes), explains what to do on No, and returns false: the program must stop
// before any window is made and without writing anything.
bool CheckDataAccess(int SQLiteVersionNumber, const std::function<void(const QUrl &)> &OpenUrl);

// Help file, data-access test, Preferences and the splash window; false when the program must stop.
bool StartUp();

// Creates the image and spell-check modules and the main window, runs the event loop and frees them
// again; returns the event loop's result.
int RunProgram(const QStringList &Arguments);
