/*
 * Opens an empty main window for the program after checking that a display is available. When none
 * of DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is set, it prints a message to standard error and
 * returns a failure code without creating the application.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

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
    // QApplication must exist before any widget is made; the application and organization names
    // set next are the ones QSettings takes as its defaults.
    QApplication app(argc, argv);
    QApplication::setApplicationName("Wrenfold");
    QApplication::setOrganizationName("Wrenfold");
    QMainWindow window;
    window.setWindowTitle("Wrenfold");
    window.resize(900, 600);
    window.show();
    // The event loop ends when the last window closes, and its result becomes the program's exit
    // code.
    return app.exec();
}
