#include "store/Backup.h"

#include "store/Database.h"
#include "store/FileStepHook.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr qint64 PieceSize = 32 * 1024;
constexpr int CompressionLevel = 6;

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

// Writes one piece to the temporary file of a QSaveFile, honouring the fault hook.
void writeAll(QSaveFile &out, const char *data, qint64 size, const QString &target)
{
    if (size <= 0)
        return;
    if (!FileStepAllowed(TFileStep::Write, target))
        fail(cannotWrite(target, QStringLiteral("write refused")));
    if (out.write(data, size) != size)
        fail(cannotWrite(target, out.errorString()));
}

void commit(QSaveFile &out, const QString &target)
{
    if (!FileStepAllowed(TFileStep::Commit, target)) {
        out.cancelWriting();
        fail(cannotWrite(target, QStringLiteral("rename refused")));
    }
    if (!out.commit())
        fail(cannotWrite(target, out.errorString()));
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

struct DeflateStream {
    z_stream z{};
    bool ready = false;
    DeflateStream()
    {
        ready = deflateInit(&z, CompressionLevel) == Z_OK;
    }
    ~DeflateStream()
    {
        if (ready)
            deflateEnd(&z);
    }
};

struct InflateStream {
    z_stream z{};
    bool ready = false;
    InflateStream()
    {
        ready = inflateInit(&z) == Z_OK;
    }
    ~InflateStream()
    {
        if (ready)
            inflateEnd(&z);
    }
};

QString withDefaultExt(const QString &name, const QString &ext)
{
    if (name.isEmpty() || ext.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QLatin1Char('.') + ext;
}

} // namespace

bool IsSameExistingFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void WriteBackupFile(const QString &projectFile, const QString &backupFile, double backupTime)
{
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

    DeflateStream deflater;
    if (!deflater.ready)
        fail(cannotWrite(backupFile, QStringLiteral("the compressor could not start")));
    std::vector<char> inBuf(PieceSize);
    std::vector<char> outBuf(PieceSize);
    int flush = Z_NO_FLUSH;
    do {
        const qint64 got = in.read(inBuf.data(), PieceSize);
        if (got < 0)
            fail(cannotRead(projectFile, in.errorString()));
        flush = in.atEnd() || got == 0 ? Z_FINISH : Z_NO_FLUSH;
        deflater.z.next_in = reinterpret_cast<Bytef *>(inBuf.data());
        deflater.z.avail_in = uInt(got);
        do {
            deflater.z.next_out = reinterpret_cast<Bytef *>(outBuf.data());
            deflater.z.avail_out = uInt(PieceSize);
            const int rc = deflate(&deflater.z, flush);
            if (rc == Z_STREAM_ERROR)
                fail(cannotWrite(backupFile, QStringLiteral("compression failed")));
            writeAll(out, outBuf.data(), PieceSize - deflater.z.avail_out, backupFile);
        } while (deflater.z.avail_out == 0);
    } while (flush != Z_FINISH);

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

void ExtractBackup(const QString &backupFile, const TBackupHeader &header, const QString &projectFile)
{
    QFile in(backupFile);
    if (!in.open(QIODevice::ReadOnly))
        fail(cannotRead(backupFile, in.errorString()));
    if (!in.seek(header.DataOffset))
        fail(cannotRead(backupFile, in.errorString()));

    QSaveFile out(projectFile);
    SaveFileGuard guard{out};
    if (!out.open(QIODevice::WriteOnly))
        fail(cannotWrite(projectFile, out.errorString()));

    InflateStream inflater;
    if (!inflater.ready)
        fail(cannotRead(backupFile, QStringLiteral("the decompressor could not start")));
    const QString damaged =
        QStringLiteral("%1 The compressed project in \"%2\" is damaged or incomplete.")
            .arg(QLatin1String(InvalidBackupMessage), backupFile);
    std::vector<char> inBuf(PieceSize);
    std::vector<char> outBuf(PieceSize);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const qint64 got = in.read(inBuf.data(), PieceSize);
        if (got < 0)
            fail(cannotRead(backupFile, in.errorString()));
        if (got == 0)
            fail(damaged); // the file ended before the stream did
        inflater.z.next_in = reinterpret_cast<Bytef *>(inBuf.data());
        inflater.z.avail_in = uInt(got);
        do {
            inflater.z.next_out = reinterpret_cast<Bytef *>(outBuf.data());
            inflater.z.avail_out = uInt(PieceSize);
            rc = inflate(&inflater.z, Z_NO_FLUSH);
            if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
                fail(damaged);
            writeAll(out, outBuf.data(), PieceSize - inflater.z.avail_out, projectFile);
            if (rc == Z_BUF_ERROR)
                break; // no progress possible without more input
        } while (rc != Z_STREAM_END && (inflater.z.avail_out == 0 || inflater.z.avail_in > 0));
    }
    in.close();
    commit(out, projectFile);
    // A journal left beside the file just replaced belongs to the old project; SQLite would play it
    // back into the restored one.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(projectFile + QLatin1String(suffix));
}

namespace {
// The hourglass for as long as the work runs, also when it raises.
struct TBusyScope {
    explicit TBusyScope(TBackupChooser &chooser) : Chooser(chooser) { Chooser.busy(true); }
    ~TBusyScope() { Chooser.busy(false); }
    TBackupChooser &Chooser;
};
} // namespace

void BackupProject(const QString &projectFile, QString &backupFile, TBackupChooser &chooser)
{
    backupFile.clear();
    TSaveFileRequest request;
    request.Title = QStringLiteral("Backup Wrenfold Project");
    request.Filter = QStringLiteral("Wrenfold Backup Files (*.wfbk);;All Files (*.*)");
    request.DefaultExt = QStringLiteral("wfbk");
    const QString chosen = withDefaultExt(chooser.chooseSaveFile(request), request.DefaultExt);
    if (chosen.isEmpty())
        return;
    if (IsSameExistingFile(chosen, projectFile)) {
        chooser.warning(QStringLiteral("A project cannot be backed up into its own file."));
        return;
    }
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
    const QString chosen = withDefaultExt(chooser.chooseSaveFile(request), request.DefaultExt);
    if (chosen.isEmpty())
        return;
    if (IsSameExistingFile(chosen, backupFile)) {
        chooser.warning(QStringLiteral("A project cannot be restored over its own backup file."));
        return;
    }
    const TBusyScope busy(chooser);
    ExtractBackup(backupFile, *header, chosen);
    projectFile = chosen;
}
