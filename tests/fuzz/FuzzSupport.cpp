#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

std::vector<TFuzzSeedWriter> &FuzzSeedWriters()
{
    static std::vector<TFuzzSeedWriter> writers;
    return writers;
}

TFuzzSeedList FuzzGeneratedSeeds()
{
    TFuzzSeedList seeds;
    for (const TFuzzSeedWriter &writer : FuzzSeedWriters())
        writer(seeds);
    return seeds;
}

namespace {

// Readers log what they skip; millions of runs would drown the fuzzer's own report. A fatal message
// still ends the run, so it is found.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "qFatal: %s\n", qPrintable(message));
        abort();
    }
}

} // namespace

void FuzzInit()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("WRENFOLD_FUZZ_LOG"))
        qInstallMessageHandler(quietHandler);
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "wrenfold-fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Wrenfold"));
    QGuiApplication::setApplicationName(QStringLiteral("Wrenfold"));
}

QString FuzzScratchPath(const QString &name)
{
    // In memory where the system offers it: readers of project files write and sync on every run.
    static const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                                 : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/wrenfold-fuzz-XXXXXX"));
    return dir.filePath(name);
}

bool FuzzWriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.flush();
}
