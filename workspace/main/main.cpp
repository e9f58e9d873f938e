/*
 * Starts the program: it stops with an error when no display is set, then builds and names the
 * application, loads resources, takes the instance mutexes and runs start-up, then the program
 * itself, and deletes the global preferences before returning its result.
 */
#include "workspace/app/ErrorReport.h"
#include "workspace/app/Preferences.h"
#include "workspace/main/StartUp.h"

#include <cstdio>
#include <cstdlib>

void initWrenfoldResources();

int main(int argc, char *argv[])
{
    // Without a display Qt would abort with a cryptic message; say what is wrong instead.
    const bool haveDisplay = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
                             || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (!haveDisplay) {
        std::fprintf(stderr, "wrenfold: no display found. Start it from a desktop session "
                             "(DISPLAY or WAYLAND_DISPLAY must be set).\n");
        return EXIT_FAILURE;
    }
    TWrenfoldApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wrenfold"));
    QApplication::setOrganizationName(QStringLiteral("Wrenfold"));
    initWrenfoldResources();

    // Kept in a local so the mutexes last until main returns; the cast only marks it used.
    const TInstanceMutexes mutexes = CreateInstanceMutexes(QStringLiteral("Wrenfold"));
    (void)mutexes;
    if (!StartUp())
        return EXIT_FAILURE;
    // mid(1) drops the program's own path from the arguments.
    const int result = RunProgram(QApplication::arguments().mid(1));
    delete Preferences;
    Preferences = nullptr;
    return result;
}
