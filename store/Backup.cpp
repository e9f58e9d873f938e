#include "store/Backup.h"

#include "store/DataFile.h"
#include "store/Database.h"
#include "store/FileStepHook.h"
#include "store/SaveFiles.h"
#include "store/ZlibStreams.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtEndian>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw EBackupError(message);
}

QString cannotRead(const QString &file, const QString &why)
{
    return QStringLiteral("Cannot read \"%1\": %2").arg(file, why);
}

QString cannotWrite(const QString &file, const QString &why)
{
    return QStringLiteral("Cannot write \"%1\": %2").arg(file, why);
}

// Writes one piece to a temporary file, honouring the fault hook.
void writeAll(QFileDevice &out, const char *data, qint64 size, const QString &target)
{
    if (size <= 0)
        return;
    if (!FileStepAllowed(TFileStep::Write, target))
        fail(cannotWrite(target, QStringLiteral("write refused")));
    const QString reason = WriteWhole(out, data, size);
    if (!reason.isEmpty())
        fail(cannotWrite(target, reason));
}

void commit(QSaveFile &out, const QString &target)
{
    if (!FileStepAllowed(TFileStep::Commit, target)) {
        out.cancelWriting();
        fail(cannotWrite(target, QStringLiteral("rename refused")));
    }
    const QString reason = CommitWhole(out);
    if (!reason.isEmpty())
        fail(cannotWrite(target, reason));
}

// A QSaveFile whose temporary file goes away unless commit() is reached.
struct SaveFileGuard {
    QSaveFile &file;
    ~SaveFileGuard()
    {
        if (file.isOpen())
            file.cancelWriting(); // discards the temporary file on close
    }
};

// Reads a file piece by piece for the zlib loop; a read error raises.
ZlibSource fileSource(QFile &in, const QString &name)
{
    return [&in, name](char *buffer, qsizetype size) -> qsizetype {
        const qint64 got = in.read(buffer, size);
        if (got < 0)
            fail(cannotRead(name, in.errorString()));
        return qsizetype(got);
    };
}

QString withDefaultExt(const QString &name, const QString &ext)
{
    if (name.isEmpty() || ext.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QLatin1Char('.') + ext;
}

} // namespace

void WriteBackupFile(const QString &projectFile, const QString &backupFile, double backupTime)
{
    // A backup under a name that SQLite or the store's clean-up takes for another file's companion
    // would be deleted as such.
    if (const QString reserved = ReservedFileName(backupFile, TFileKind::Backup); !reserved.isEmpty())
        fail(reserved);
    QFile in(projectFile);
    if (!in.open(QIODevice::ReadOnly))
        fail(cannotRead(projectFile, in.errorString()));

    QSaveFile out(backupFile);
    SaveFileGuard guard{out};
    if (!out.open(QIODevice::WriteOnly))
        fail(cannotWrite(backupFile, out.errorString()));

    // Header: signature, time, N, path and its NUL.
    const QByteArray path = QFile::encodeName(QFileInfo(projectFile).absoluteFilePath());
    if (path.size() + 1 > MaxBackupPathBytes)
        fail(cannotWrite(backupFile, QStringLiteral("the project path is too long")));
    QByteArray header(BackupFixedHeaderSize, '\0');
    std::memcpy(header.data(), BackupSignature, sizeof BackupSignature);
    qToLittleEndian<double>(backupTime, header.data() + 10);
    qToLittleEndian<qint32>(qint32(path.size() + 1), header.data() + 18);
    header += path;
    header += '\0';
    writeAll(out, header.constData(), header.size(), backupFile);

    try {
        ZlibDeflate(fileSource(in, projectFile), [&](const char *data, qsizetype size) {
            writeAll(out, data, size, backupFile);
        });
    } catch (const EWFCompressionError &e) {
        fail(cannotWrite(backupFile, e.Message()));
    }
    in.close();
    commit(out, backupFile);
}

std::optional<TBackupHeader> ReadBackupHeader(const QString &backupFile)
{
    QFile in(backupFile);
    if (!in.open(QIODevice::ReadOnly))
        fail(cannotRead(backupFile, in.errorString()));

    char fixed[BackupFixedHeaderSize];
    const qint64 got = in.read(fixed, sizeof fixed);
    if (got < 0)
        fail(cannotRead(backupFile, in.errorString()));
    if (got < qint64(sizeof BackupSignature) || std::memcmp(fixed, BackupSignature, sizeof BackupSignature) != 0)
        return std::nullopt;
    if (got < BackupFixedHeaderSize)
        return std::nullopt;

    // N is checked against the limit and against what the file holds before anything is allocated.
    const qint32 n = qFromLittleEndian<qint32>(fixed + 18);
    if (n < 1 || n > MaxBackupPathBytes || n > in.size() - BackupFixedHeaderSize)
        return std::nullopt;
    const QByteArray path = in.read(n);
    if (path.size() != n)
        return std::nullopt;

    TBackupHeader header;
    header.Time = qFromLittleEndian<double>(fixed + 10);
    const qsizetype nul = path.indexOf('\0');
    header.ProjectPath = QFile::decodeName(nul < 0 ? path : path.left(nul));
    header.DataOffset = BackupFixedHeaderSize + qint64(n);
    return header;
}

void ExtractBackup(const QString &backupFile, const TBackupHeader &header, const QString &projectFile,
                   qint64 maxProjectBytes)
{
    // A name that cannot hold a project is the target's fault, not the backup's: said before anything
    // is read or written.
    if (const QString problem = ProjectNameProblem(projectFile); !problem.isEmpty())
        fail(problem);
    QFile in(backupFile);
    if (!in.open(QIODevice::ReadOnly))
        fail(cannotRead(backupFile, in.errorString()));
    if (!in.seek(header.DataOffset))
        fail(cannotRead(backupFile, in.errorString()));

    // The project is inflated into a temporary file beside the target and checked there; only a
    // complete project database is renamed over the target, so anything else leaves it as it was.
    QTemporaryFile out(ProjectTempTemplate(projectFile));
    if (!out.open())
        fail(cannotWrite(projectFile, out.errorString()));

    const QString invalid = QLatin1String(InvalidBackupMessage);
    try {
        ZlibInflate(fileSource(in, backupFile), maxProjectBytes, [&](const char *data, qsizetype size) {
            writeAll(out, data, size, projectFile);
        });
    } catch (const EWFCompressionTooLarge &) {
        fail(QStringLiteral("%1 The project in \"%2\" unpacks to more than %3 bytes.")
                 .arg(invalid, backupFile)
                 .arg(maxProjectBytes));
    } catch (const EWFCompressionError &) {
        fail(QStringLiteral("%1 The compressed project in \"%2\" is damaged or incomplete.").arg(invalid, backupFile));
    }
    in.close();
    // A temporary file is private to its owner; the restored project gets the permissions of the file
    // it replaces, or those of any new file.
    mode_t mode = 0;
    struct stat old {};
    if (::stat(QFile::encodeName(projectFile).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (const QString reason = FlushWhole(out); !reason.isEmpty())
        fail(cannotWrite(projectFile, reason));
    if (::fchmod(out.handle(), mode) != 0 || ::fsync(out.handle()) != 0)
        fail(cannotWrite(projectFile, QString::fromLocal8Bit(std::strerror(errno))));
    out.close();

    if (!TWFDataFile::IsProjectFile(out.fileName()))
        fail(QStringLiteral("%1 What \"%2\" holds is not a Wrenfold project.").arg(invalid, backupFile));

    // The old project's journal is played back or removed before the rename: left beside the restored
    // file, SQLite would play it back into that one.
    QString error;
    if (!ReplaceFile(out.fileName(), projectFile, &error))
        fail(cannotWrite(projectFile, error));
    out.setAutoRemove(false);
}

namespace {
// The hourglass for as long as the work runs, also when it raises.
struct TBusyScope {
    explicit TBusyScope(TBackupChooser &chooser) : Chooser(chooser) { Chooser.busy(true); }
    ~TBusyScope() { Chooser.busy(false); }
    TBackupChooser &Chooser;
};

// The file the user picks to write, with the default extension added. Empty when the user cancels,
// picks the file the work reads from (then told Refusal), or picks a name that a file of that kind
// cannot have (then told why).
QString chooseTarget(TBackupChooser &chooser, const TSaveFileRequest &request, const QString &source,
                     const QString &refusal, TFileKind kind)
{
    const QString chosen = withDefaultExt(chooser.chooseSaveFile(request), request.DefaultExt);
    if (chosen.isEmpty())
        return {};
    if (IsSameExistingFile(chosen, source)) {
        chooser.warning(refusal);
        return {};
    }
    if (const QString reserved = ReservedFileName(chosen, kind); !reserved.isEmpty()) {
        chooser.warning(reserved);
        return {};
    }
    return chosen;
}
} // namespace

void BackupProject(const QString &projectFile, QString &backupFile, TBackupChooser &chooser)
{
    backupFile.clear();
    TSaveFileRequest request;
    request.Title = QStringLiteral("Backup Wrenfold Project");
    request.Filter = QStringLiteral("Wrenfold Backup Files (*.wfbk);;All Files (*.*)");
    request.DefaultExt = QStringLiteral("wfbk");
    const QString chosen = chooseTarget(chooser, request, projectFile,
                                        QStringLiteral("A project cannot be backed up into its own file."),
                                        TFileKind::Backup);
    if (chosen.isEmpty())
        return;
    const TBusyScope busy(chooser);
    WriteBackupFile(projectFile, chosen, NowDays());
    backupFile = chosen;
}

void RestoreProject(const QString &backupFile, QString &projectFile, TBackupChooser &chooser)
{
    projectFile.clear();
    const std::optional<TBackupHeader> header = ReadBackupHeader(backupFile);
    if (!header) {
        chooser.warning(QLatin1String(InvalidBackupMessage));
        return;
    }
    TSaveFileRequest request;
    request.Title = QStringLiteral("Restore Wrenfold Project from Backup");
    request.Filter = QStringLiteral("Wrenfold Projects (*.wfst);;All Files (*.*)");
    request.DefaultExt = QStringLiteral("wfst");
    request.FileName = header->ProjectPath;
    const QString chosen = chooseTarget(chooser, request, backupFile,
                                        QStringLiteral("A project cannot be restored over its own backup file."),
                                        TFileKind::Project);
    if (chosen.isEmpty())
        return;
    const TBusyScope busy(chooser);
    ExtractBackup(backupFile, *header, chosen);
    projectFile = chosen;
}
