#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
