#pragma once
// The program's preferences for one test: the one preferences object of a run, kept in a settings file in
// the test's own folder (never the user's), made when the test starts and freed when it ends. Declare it
// after the folder it uses and before the windows that read it, so those go first.

#include "workspace/app/Preferences.h"

#include <QSettings>
#include <QString>

class TTestPreferences
{
public:
    explicit TTestPreferences(const QString &settingsFolder)
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder);
        Preferences = new TPreferences;
    }
    ~TTestPreferences()
    {
        delete Preferences;
        Preferences = nullptr;
    }
    TTestPreferences(const TTestPreferences &) = delete;
    TTestPreferences &operator=(const TTestPreferences &) = delete;
};
