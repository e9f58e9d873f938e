#include <QApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define WRENFOLD_LEAK_CHECK 1
#endif

// Every suite runs with a QApplication so widgets, fonts and images behave as in the program.
// Settings and data go to test-only locations so a run never touches the user's own.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Wrenfold");
    QApplication::setApplicationName("Wrenfold");
    // Qt scales and converts large pictures on the global thread pool. Its idle threads stay parked
    // instead of expiring, so no thread is half-way through exiting when the leak check below stops them.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef WRENFOLD_LEAK_CHECK
    // Check for leaks now, while every thread is parked. At exit the application's destructor ends the
    // pool's threads, and the leak checker's tracer can crash on a thread that is still exiting.
    // Whatever the tests leaked is unreachable already; what the application still holds is not a leak.
    __lsan_do_leak_check();
#endif
    return result;
}
