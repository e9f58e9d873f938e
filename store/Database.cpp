#include "store/Database.h"

#include "store/FileStepHook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr qint64 MSecsPerDay = 86400000;
// About 27,000 years either side of day zero: far beyond any date the program makes, and small
// enough that the arithmetic below cannot overflow.
constexpr double MaxDays = 1.0e7;

QByteArray nativePath(const QString &fileName)
{
    // An absolute path never starts with "file:", so SQLite cannot take it for a URI.
    return QFile::encodeName(QFileInfo(fileName).absoluteFilePath());
}

bool defaultRename(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Flushes a file (or a folder's entry list) to the disk, so a rename never exposes a file whose
// contents are still only in the page cache. Empty on success, else the system's reason.
QString syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return systemReason(errno);
    const int failed = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return failed ? systemReason(failed) : QString();
}

// Binds params to stmt; returns an error text or an empty string.
QString bindParams(sqlite3_stmt *stmt, const TWFParams &params)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != params.size())
        return QStringLiteral("The statement expects %1 values, %2 were given.").arg(expected).arg(params.size());
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        const int pos = i + 1;
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(stmt, pos);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(stmt, pos, v.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            if (u > qulonglong(INT64_MAX))
                return QStringLiteral("Value %1 is too large to store.").arg(pos);
            rc = sqlite3_bind_int64(stmt, pos, qint64(u));
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, pos, v.toDouble());
            break;
        case QMetaType::QString: {
            const QByteArray utf8 = v.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt, pos, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            // A non-null pointer keeps an empty value an empty BLOB rather than NULL.
            static const char empty = 0;
            rc = sqlite3_bind_blob64(stmt, pos, bytes.isEmpty() ? &empty : bytes.constData(),
                                     sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime:
            rc = sqlite3_bind_double(stmt, pos, DateTimeToDays(v.toDateTime()));
            break;
        default:
            return QStringLiteral("Value %1 has a type that cannot be stored (%2).").arg(pos).arg(v.typeName());
        }
        if (rc != SQLITE_OK)
            return QStringLiteral("Value %1 could not be bound: %2").arg(pos).arg(QString::fromUtf8(sqlite3_errstr(rc)));
    }
    return {};
}

} // namespace

QDate DayZero()
{
    return QDate(1899, 12, 30);
}

namespace {

constexpr int TempPrefixBytes = 4;    // "TEMP"
constexpr int TempSuffixBytes = 7;    // "." and six letters or digits
constexpr int JournalSuffixBytes = 8; // "-journal", the longest name SQLite adds to a file (no WAL here)
constexpr int DigestBytes = 8;        // hexadecimal digits of the digest that stands for a cut name

// The longest name the file system of folder takes for one file, in bytes.
int longestName(const QString &folder)
{
    const long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return max > 0 ? int(std::min<long>(max, 4096)) : 255;
}

// The start of every temporary's name of the project, up to its dot, in the file system's encoding:
// "TEMP" and the project's name, or, when a temporary and its journal would not fit in the file
// system's limit with the whole name, its first bytes and a digest of it.
QByteArray tempStem(const QFileInfo &project)
{
    const QByteArray name = QFile::encodeName(project.fileName());
    const int room = longestName(project.absolutePath()) - TempPrefixBytes - TempSuffixBytes - JournalSuffixBytes;
    if (name.size() <= room)
        return QByteArrayLiteral("TEMP") + name;
    const QByteArray digest = QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(DigestBytes);
    qsizetype keep = std::max(0, room - 1 - DigestBytes);
    // Never inside a character: UTF-8 continuation bytes are 10xxxxxx.
    while (keep > 0 && (uchar(name.at(keep)) & 0xC0) == 0x80)
        --keep;
    return QByteArrayLiteral("TEMP") + name.left(keep) + '~' + digest;
}

const char *const CompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// True when path begins as a file of the program's own begins: an SQLite database (a project, or a copy
// of one) or a backup. No journal of SQLite's does.
bool isOwnFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(16);
    return head == QByteArray("SQLite format 3", 16) || head.startsWith(QByteArray("WFBACKUP1", 10));
}

bool isTempLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// True when name (bytes) is stem, a dot, six letters or digits and perhaps "-journal".
bool matchesTemp(const QByteArray &stem, const char *name, size_t length)
{
    const size_t stemLength = size_t(stem.size());
    if (length < stemLength + TempSuffixBytes || std::memcmp(name, stem.constData(), stemLength) != 0)
        return false;
    const char *rest = name + stemLength;
    size_t restLength = length - stemLength;
    if (restLength == TempSuffixBytes + JournalSuffixBytes && std::memcmp(rest + TempSuffixBytes, "-journal", 8) == 0)
        restLength = TempSuffixBytes;
    if (restLength != TempSuffixBytes || rest[0] != '.')
        return false;
    return std::all_of(rest + 1, rest + TempSuffixBytes, isTempLetter);
}

} // namespace

QString ProjectTempTemplate(const QString &fileName)
{
    const QFileInfo info(fileName);
    return QDir(info.absolutePath()).filePath(QFile::decodeName(tempStem(info)) + QStringLiteral(".XXXXXX"));
}

bool IsProjectTempName(const QString &fileName, const QString &name)
{
    const QByteArray bytes = QFile::encodeName(name);
    return matchesTemp(tempStem(QFileInfo(fileName)), bytes.constData(), size_t(bytes.size()));
}

namespace {
bool usedByAnotherProgram(const QString &fileName);
} // namespace

void RemoveStaleTemporaries(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    // Another copy of the program that has the project open, or is putting a file in its place, may be
    // building one of them right now.
    if (usedByAnotherProgram(fileName))
        return;
    const QFileInfo info(fileName);
    const QByteArray stem = tempStem(info);
    // Names are compared as bytes as the folder lists them: no sorting, no conversion, no wildcard
    // pattern (where "[Mum]" would be a set of letters and match nothing).
    DIR *listing = ::opendir(QFile::encodeName(info.absolutePath()).constData());
    if (!listing)
        return;
    const int folder = ::dirfd(listing);
    // A rename of an earlier version copied a project to its new name followed by ".renaming" first; a
    // crash left that copy, which the project it was copied from still holds.
    const QByteArray renaming = QFile::encodeName(info.fileName()) + ".renaming";
    while (const dirent *entry = ::readdir(listing)) {
        const size_t length = std::strlen(entry->d_name);
        if (entry->d_type != DT_DIR &&
            (matchesTemp(stem, entry->d_name, length) ||
             (length == size_t(renaming.size()) && std::memcmp(entry->d_name, renaming.constData(), length) == 0)))
            ::unlinkat(folder, entry->d_name, 0); // a folder of that name is refused here and stays
    }
    ::closedir(listing);
}

QString ProjectNameTooLong(const QString &fileName, bool existing)
{
    const QFileInfo info(fileName);
    const QByteArray name = QFile::encodeName(info.fileName());
    const int longestProject = longestName(info.absolutePath()) - JournalSuffixBytes;
    if (name.size() > longestProject) {
        const QString why = QStringLiteral("This name is too long for a Wrenfold project: a project's file name may be at "
                                           "most %1 bytes long (as many plain letters, fewer accented or non-Latin ones).")
                                .arg(longestProject);
        // The program cannot rename a project it cannot open; the file manager can.
        return why + (existing ? QStringLiteral(" Rename the file in a file manager to a name of at most %1 bytes, then "
                                                "open it again.")
                                     .arg(longestProject)
                               : QStringLiteral(" Choose a shorter name."));
    }
    // SQLite refuses a database whose full path, with the "-journal" it may need beside it, is longer
    // than its own limit; the temporaries too. It sees the folder's real path, through any link.
    const sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    const qsizetype longestPath = (vfs ? vfs->mxPathname : 512) - JournalSuffixBytes;
    const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    const qsizetype folder =
        QFile::encodeName(canonical.isEmpty() ? QDir::cleanPath(info.absolutePath()) : canonical).size() + 1;
    if (folder + name.size() > longestPath ||
        (!existing && folder + tempStem(info).size() + TempSuffixBytes > longestPath))
        return QStringLiteral("This name and the path of its folder are too long for a Wrenfold project.") +
               (existing ? QStringLiteral(" Move the file in a file manager into a folder with a shorter path, or give "
                                          "it a shorter name there, then open it again.")
                         : QStringLiteral(" Choose a shorter name or a folder with a shorter path."));
    return {};
}

QString ReservedFileName(const QString &fileName, TFileKind kind, bool existing)
{
    const QString name = QFileInfo(fileName).fileName();
    QString lost;   // how a file of that name would be lost
    QString ending; // the ending that makes it so, when one does
    for (const char *suffix : CompanionSuffixes) {
        const QLatin1String end(suffix);
        if (name.size() > end.size() && name.endsWith(end)) {
            lost = QStringLiteral("SQLite would take a file of that name for the journal of \"%1\" and delete it when "
                                  "\"%1\" is opened.")
                       .arg(name.chopped(end.size()));
            ending = end;
        }
    }
    // SQLite names the super-journal of a transaction over several files "-mj", six hexadecimal digits,
    // a 9 and two more; the store makes its temporaries as ProjectTempTemplate says.
    static const QRegularExpression superJournal(QStringLiteral("^(.+)-mj[0-9A-Fa-f]{6}9[0-9A-Fa-f]{2}$"));
    static const QRegularExpression temporary(QStringLiteral("^TEMP(.+)\\.[A-Za-z0-9]{6}$"));
    const QLatin1String renaming(".renaming");
    if (lost.isEmpty()) {
        if (const QRegularExpressionMatch m = superJournal.match(name); m.hasMatch())
            lost = QStringLiteral("SQLite would take a file of that name for a journal of \"%1\" and could delete it.")
                       .arg(m.captured(1));
        else if (const QRegularExpressionMatch t = temporary.match(name); t.hasMatch())
            lost = QStringLiteral("Wrenfold would take a file of that name for a temporary copy of \"%1\" and remove it "
                                  "when \"%1\" is opened.")
                       .arg(t.captured(1));
        else if (name.size() > renaming.size() && name.endsWith(renaming))
            lost = QStringLiteral("Wrenfold would take a file of that name for a copy that an unfinished renaming of "
                                  "\"%1\" left, and remove it when \"%1\" is opened.")
                       .arg(name.chopped(renaming.size()));
    }
    if (lost.isEmpty())
        return {};
    QString advice;
    if (existing)
        advice = ending.isEmpty() ? QStringLiteral("Wrenfold does not open it under this name: rename the file in a file "
                                                   "manager, then open it again.")
                                  : QStringLiteral("Wrenfold does not open it under this name: rename the file in a file "
                                                   "manager to a name that does not end in \"%1\", then open it again.")
                                        .arg(ending);
    else
        advice = ending.isEmpty() ? QStringLiteral("Choose another name.")
                                  : QStringLiteral("Choose a name that does not end in \"%1\".").arg(ending);
    return QStringLiteral("\"%1\" cannot be the name of a Wrenfold %2: %3 %4")
        .arg(name, kind == TFileKind::Project ? QStringLiteral("project") : QStringLiteral("backup"), lost, advice);
}

QString ProjectNameProblem(const QString &fileName)
{
    if (QString reserved = ReservedFileName(fileName, TFileKind::Project); !reserved.isEmpty())
        return reserved;
    return ProjectNameTooLong(fileName);
}

QString OwnFileAsJournal(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    // SQLite keeps the journal beside the file it really opens, through any link.
    QStringList names{fileName};
    if (const QString real = QFileInfo(fileName).canonicalFilePath(); !real.isEmpty() && real != fileName)
        names << real;
    for (const QString &name : std::as_const(names))
        for (const char *suffix : CompanionSuffixes) {
            const QString companion = name + QLatin1String(suffix);
            if (QFileInfo(companion).isFile() && isOwnFile(companion))
                return QStringLiteral("%1 stands where SQLite keeps the journal of %2, but it is a Wrenfold project or "
                                      "backup of its own, which SQLite would delete as that journal. Nothing was "
                                      "changed: rename %1 in a file manager to a name that does not end in \"%3\", "
                                      "then try again.")
                    .arg(companion, name, QLatin1String(suffix));
        }
    return {};
}

// Every connection of the store keeps a mark on its project file for as long as it is open: a shared lock
// on one byte that SQLite never locks (its own locks lie in the 512 bytes from 0x40000000). The replace
// step asks for that byte exclusively before it puts another file in a project's place, so a project that
// another copy of the program has open is never replaced under it, even while that copy only shows it and
// holds no lock of SQLite's. The lock belongs to an open file description (F_OFD_SETLK): two descriptions
// conflict also within one process, and closing another descriptor of the file does not drop it.
class TOpenMark
{
public:
    struct Key {
        dev_t Device = 0;
        ino_t Inode = 0;
        friend auto operator<=>(const Key &, const Key &) = default;
    };

    explicit TOpenMark(Key key)
        : FKey(key)
    {
    }
    ~TOpenMark();
    TOpenMark(const TOpenMark &) = delete;
    TOpenMark &operator=(const TOpenMark &) = delete;

    // Marks the file at path for one more connection. mark is null when the file cannot be opened (SQLite
    // then says why). False when another copy of the program is putting a file in its place and has not
    // finished within two seconds.
    static bool take(const QByteArray &path, std::shared_ptr<TOpenMark> &mark);
    // True when another connection, in this process or another copy of the program, has the file open.
    bool sharedWithOthers() const;

private:
    Key FKey;
};

namespace {

constexpr off_t OpenMarkByte = 0x40000000 + 0x10000;

enum class TMarkLock { Held, Taken, Unsupported };

// Locks the mark byte with type (F_RDLCK, F_WRLCK) without waiting; only tests for another's lock when
// test is set (a descriptor opened for reading cannot hold a write lock).
TMarkLock lockMark(int fd, short type, bool test = false)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = OpenMarkByte;
    lock.l_len = 1;
    if (::fcntl(fd, test ? F_OFD_GETLK : F_OFD_SETLK, &lock) != 0)
        // A kernel or file system without such locks leaves SQLite's own lock as the only test.
        return errno == EAGAIN || errno == EACCES ? TMarkLock::Taken : TMarkLock::Unsupported;
    return test && lock.l_type != F_UNLCK ? TMarkLock::Taken : TMarkLock::Held;
}

bool keyOf(int fd, TOpenMark::Key &key)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    key = {st.st_dev, st.st_ino};
    return true;
}

bool keyOf(const QByteArray &path, TOpenMark::Key &key)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    key = {st.st_dev, st.st_ino};
    return true;
}

// The project files the connections of this process have open, each with the descriptors that mark it.
// A descriptor of such a file is closed only once no connection of the store has the file open: closing
// any descriptor of a file drops every lock of SQLite's on it that the process holds (they are POSIX
// locks, held per process), which would take them from a connection in the middle of a change. SQLite
// guards its own descriptors so; these are the store's.
class TOpenFiles
{
public:
    static TOpenFiles &instance()
    {
        // Never destroyed: a connection held by a static object closes after every static is gone.
        static TOpenFiles *const files = new TOpenFiles;
        return *files;
    }

    // See TOpenMark::take. A file that the replace step is putting in place is waited for, and one that
    // took another's place between opening and marking is opened again.
    bool enter(const QByteArray &path, std::optional<TOpenMark::Key> &entered)
    {
        entered.reset();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (;;) {
            TOpenMark::Key key;
            {
                const std::lock_guard<std::mutex> guard(FMutex);
                if (keyOf(path, key) && join(key)) {
                    entered = key;
                    return true;
                }
            }
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0)
                return true;
            if (!keyOf(fd, key)) {
                ::close(fd);
                return true;
            }
            // While a replace holds the mark, the file is kept open and waited for; once the replace is done,
            // the name may stand for the file that took this one's place.
            TMarkLock lock;
            while ((lock = lockMark(fd, F_RDLCK)) == TMarkLock::Taken && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            TOpenMark::Key now;
            const bool same = keyOf(path, now) && now == key;
            const std::lock_guard<std::mutex> guard(FMutex);
            if (join(key, fd)) {
                entered = key;
                return true;
            }
            if (lock == TMarkLock::Unsupported || (lock == TMarkLock::Held && same)) {
                // Unmarked where locks are not supported, but known here: closed with its last connection.
                FFiles[key] = {{fd}, 1, lock == TMarkLock::Held};
                entered = key;
                return true;
            }
            // Not one of this process's files, so no connection of ours holds a lock on it to lose.
            ::close(fd);
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
        }
    }

    // True when a connection other than the one asking has the file open, in this process or marked by
    // another (whose shared lock would stop an exclusive one).
    bool othersHave(const TOpenMark::Key &key)
    {
        const std::lock_guard<std::mutex> guard(FMutex);
        const auto file = FFiles.find(key);
        return file != FFiles.end() &&
               (file->second.Connections > 1 ||
                (file->second.Marked && lockMark(file->second.Descriptors.front(), F_WRLCK, true) == TMarkLock::Taken));
    }

    // True when another program's connection has the file at path open, or its replace step holds it.
    bool othersUsing(const QByteArray &path)
    {
        TOpenMark::Key key;
        if (!keyOf(path, key))
            return false;
        const std::lock_guard<std::mutex> guard(FMutex);
        if (const auto file = FFiles.find(key); file != FFiles.end())
            return file->second.Marked &&
                   lockMark(file->second.Descriptors.front(), F_WRLCK, true) == TMarkLock::Taken;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return false;
        const bool used = lockMark(fd, F_WRLCK, true) == TMarkLock::Taken;
        ::close(fd); // not one of this process's files: no connection of ours holds a lock on it to lose
        return used;
    }

    void leave(const TOpenMark::Key &key)
    {
        const std::lock_guard<std::mutex> guard(FMutex);
        const auto file = FFiles.find(key);
        if (file == FFiles.end() || --file->second.Connections > 0)
            return;
        for (const int fd : file->second.Descriptors)
            ::close(fd);
        FFiles.erase(file);
    }

    // For the replace step: true when the file at path is open in a connection of this process or marked
    // by another program's. Otherwise probe is a descriptor of the file that holds its mark exclusively,
    // so that no copy of the program opens it until it has been replaced, or -1; the caller closes it, but
    // only once its own SQLite connection to the file is closed.
    bool isOpen(const QByteArray &path, int &probe)
    {
        probe = -1;
        int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        const bool writable = fd >= 0;
        if (!writable)
            fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        TOpenMark::Key key;
        if (fd < 0)
            return false;
        if (!keyOf(fd, key)) {
            ::close(fd);
            return false;
        }
        const std::lock_guard<std::mutex> guard(FMutex);
        if (const auto file = FFiles.find(key); file != FFiles.end()) {
            file->second.Descriptors.push_back(fd); // closed with the connections that have the file open
            return true;
        }
        probe = fd;
        return lockMark(fd, F_WRLCK, !writable) == TMarkLock::Taken;
    }

private:
    struct TFile {
        std::vector<int> Descriptors; // the first holds the mark, when Marked
        int Connections = 0;
        bool Marked = false;
    };

    TOpenFiles()
    {
        // A child process made by fork does not have its parent's projects open: it lets go of the
        // descriptors it was given, or the marks would outlive the parent's connections. (Children that
        // run another program lose them anyway: they are close-on-exec.)
        pthread_atfork([] { instance().FMutex.lock(); }, [] { instance().FMutex.unlock(); },
                       [] {
                           TOpenFiles &files = instance();
                           for (const auto &[key, file] : files.FFiles)
                               for (const int fd : file.Descriptors)
                                   ::close(fd);
                           files.FFiles.clear();
                           files.FMutex.unlock();
                       });
    }

    // Counts one more connection on a file this process has open already; a descriptor opened for it
    // (when given) stays with the file. FMutex is held.
    bool join(const TOpenMark::Key &key, int fd = -1)
    {
        const auto file = FFiles.find(key);
        if (file == FFiles.end())
            return false;
        ++file->second.Connections;
        if (fd >= 0)
            file->second.Descriptors.push_back(fd);
        return true;
    }

    std::mutex FMutex;
    std::map<TOpenMark::Key, TFile> FFiles;
};

bool usedByAnotherProgram(const QString &fileName)
{
    return TOpenFiles::instance().othersUsing(nativePath(fileName));
}

} // namespace

TOpenMark::~TOpenMark()
{
    TOpenFiles::instance().leave(FKey);
}

bool TOpenMark::sharedWithOthers() const
{
    return TOpenFiles::instance().othersHave(FKey);
}

bool TOpenMark::take(const QByteArray &path, std::shared_ptr<TOpenMark> &mark)
{
    mark.reset();
    std::optional<Key> key;
    if (!TOpenFiles::instance().enter(path, key))
        return false;
    if (key)
        mark = std::make_shared<TOpenMark>(*key);
    return true;
}

namespace {

// The open mark and SQLite's exclusive lock of a file about to be replaced, held from the moment the file
// is settled until after the rename: meanwhile no copy of the program opens it and no other connection
// can begin a change of it, so none can make a journal that the rename would leave beside the new file.
class TTargetLock
{
public:
    TTargetLock() = default;
    ~TTargetLock()
    {
        release();
        // Only now that SQLite's connection is closed: closing it earlier would drop that connection's locks.
        if (FProbe >= 0)
            ::close(FProbe);
    }
    TTargetLock(const TTargetLock &) = delete;
    TTargetLock &operator=(const TTargetLock &) = delete;

    // Settles target as ReplaceFile says; false with why set when it cannot be.
    bool settle(const QString &target, QString &why);

private:
    int exec(const char *sql) { return sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr); }
    void release()
    {
        if (!FDb)
            return;
        if (sqlite3_get_autocommit(FDb) == 0)
            exec("ROLLBACK");
        sqlite3_close_v2(FDb);
        FDb = nullptr;
    }

    sqlite3 *FDb = nullptr;
    int FProbe = -1; // holds the target's open mark exclusively until it has been replaced
};

QString openElsewhere(const QString &target)
{
    return QStringLiteral("%1 is open in another program. Close it there first.").arg(target);
}

bool anyCompanion(const QString &fileName)
{
    return std::any_of(std::begin(CompanionSuffixes), std::end(CompanionSuffixes),
                       [&](const char *suffix) { return QFileInfo::exists(fileName + QLatin1String(suffix)); });
}

bool TTargetLock::settle(const QString &target, QString &why)
{
    // A project or backup under a journal's name is not the target's journal: it stays, and so does the
    // target, which SQLite would otherwise read with it.
    why = OwnFileAsJournal(target);
    if (!why.isEmpty())
        return false;
    if (QFileInfo(target).isFile()) {
        // A copy of the program that has the target open holds no lock of SQLite's while it only shows it,
        // but its mark tells.
        if (TOpenFiles::instance().isOpen(nativePath(target), FProbe)) {
            why = openElsewhere(target);
            return false;
        }
        int rc = sqlite3_open_v2(nativePath(target).constData(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE,
                                 nullptr);
        if (rc == SQLITE_OK) {
            // A lock another connection holds is not waited for: the file is in use there.
            sqlite3_busy_timeout(FDb, 0);
            // Taking the lock reads the file, and reading it plays back (and removes) a journal that an
            // interrupted change left: SQLite's own recovery, which fails rather than lose that journal.
            rc = exec("BEGIN EXCLUSIVE");
            if (rc == SQLITE_OK && QFileInfo::exists(target + QLatin1String("-wal"))) {
                // A file kept with a write-ahead log: SQLite merges the log into it as it leaves that mode.
                exec("ROLLBACK");
                rc = exec("PRAGMA journal_mode=DELETE");
                if (rc == SQLITE_OK)
                    rc = exec("BEGIN EXCLUSIVE");
                if (rc == SQLITE_OK && QFileInfo::exists(target + QLatin1String("-wal"))) {
                    release();
                    why = QStringLiteral("%1 cannot be replaced now: its write-ahead log could not be merged into it. "
                                         "It was left as it was.")
                              .arg(target);
                    return false;
                }
            }
        }
        const QString reason = QString::fromUtf8(FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(rc));
        const int primary = rc & 0xff;
        if (rc != SQLITE_OK)
            release();
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
            why = openElsewhere(target);
            return false;
        }
        // A file that is no database was read past its journal (SQLite reads the journal first) and has
        // no change of its own to undo; one that cannot be opened at all needs nothing settled when no
        // journal stands beside it.
        if (rc != SQLITE_OK && primary != SQLITE_NOTADB && anyCompanion(target)) {
            why = QStringLiteral("%1 cannot be replaced now: a change it was left in the middle of cannot be undone "
                                 "(%2). It was left as it was.")
                      .arg(target, reason);
            return false;
        }
    }
    // SQLite has played back whatever journal was hot, and while the lock is held no one makes another:
    // what is left beside the file belongs to no change.
    return RemoveJournalFiles(target, &why);
}

} // namespace

bool ReplaceFile(const QString &tempPath, const QString &target, QString *error,
                 const std::function<bool(const QString &, const QString &)> &rename, int *errorNumber)
{
    if (errorNumber)
        *errorNumber = 0;
    const auto failed = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Settled first: from then on no other copy of the program opens the target or takes the temporary
    // for a stale one of its own, which it would remove.
    TTargetLock lock;
    QString why;
    if (!lock.settle(target, why))
        return failed(why);
    if (const QString reason = syncPath(tempPath, false); !reason.isEmpty())
        return failed(QStringLiteral("The file made for %1 could not be written to the disk: %2").arg(target, reason));
    if (!FileStepAllowed(TFileStep::Commit, target))
        return failed(QStringLiteral("The file made for %1 could not take its name: rename refused.").arg(target));
    errno = 0;
    if (rename ? !rename(tempPath, target) : !defaultRename(tempPath, target)) {
        const int number = errno;
        if (errorNumber)
            *errorNumber = number;
        return failed(QStringLiteral("The file made for %1 could not take its name: %2")
                          .arg(target, number ? systemReason(number) : QStringLiteral("rename refused.")));
    }
    syncPath(QFileInfo(target).absolutePath(), true);
    return true;
}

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

bool RemoveJournalFiles(const QString &fileName, QString *why)
{
    // Nothing is removed while one of them is a file of the program's own.
    if (QString own = OwnFileAsJournal(fileName); !own.isEmpty()) {
        if (why)
            *why = own;
        return false;
    }
    for (const char *suffix : CompanionSuffixes) {
        const QString path = fileName + QLatin1String(suffix);
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
            const int failed = errno;
            if (why)
                *why = QStringLiteral("%1 could not be removed: %2").arg(path, systemReason(failed));
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------

double DateTimeToDays(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0;
    const QDateTime local = dateTime.toLocalTime();
    const qint64 day = DayZero().daysTo(local.date());
    const double fraction = double(local.time().msecsSinceStartOfDay()) / double(MSecsPerDay);
    return day >= 0 ? double(day) + fraction : double(day) - fraction;
}

QDateTime DaysToDateTime(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > MaxDays)
        return {};
    const double whole = std::trunc(days);
    qint64 msecs = std::llround(std::fabs(days - whole) * double(MSecsPerDay));
    QDate date = DayZero().addDays(qint64(whole));
    if (msecs >= MSecsPerDay) {
        msecs -= MSecsPerDay;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)), Qt::LocalTime);
}

double NowDays()
{
    return DateTimeToDays(QDateTime::currentDateTime());
}

// ---------------------------------------------------------------------------------------------------

TWFQuery::TWFQuery(sqlite3 *db, sqlite3_stmt *stmt, std::shared_ptr<TOpenMark> mark)
    : FDb(db)
    , FStmt(stmt)
    , FMark(std::move(mark))
{
}

TWFQuery::~TWFQuery()
{
    sqlite3_finalize(FStmt);
}

void TWFQuery::step()
{
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) {
        FEof = false;
    } else if (rc == SQLITE_DONE) {
        FEof = true;
    } else {
        FEof = true;
        throw EWFDatabaseError(QStringLiteral("Reading the project database failed: %1")
                                   .arg(QString::fromUtf8(sqlite3_errmsg(FDb))));
    }
}

void TWFQuery::Next()
{
    if (!FEof)
        step();
}

int TWFQuery::ColumnCount() const
{
    return sqlite3_column_count(FStmt);
}

bool TWFQuery::IsNull(int column) const
{
    return FEof || sqlite3_column_type(FStmt, column) == SQLITE_NULL;
}

int64_t TWFQuery::AsInt64(int column) const
{
    return FEof ? 0 : sqlite3_column_int64(FStmt, column);
}

double TWFQuery::AsDouble(int column) const
{
    return FEof ? 0 : sqlite3_column_double(FStmt, column);
}

QString TWFQuery::AsString(int column) const
{
    if (FEof)
        return {};
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(FStmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(FStmt, column)) : QString();
}

QByteArray TWFQuery::AsBlob(int column) const
{
    if (FEof)
        return {};
    const void *data = sqlite3_column_blob(FStmt, column);
    const int size = sqlite3_column_bytes(FStmt, column);
    return data && size > 0 ? QByteArray(static_cast<const char *>(data), size) : QByteArray();
}

// ---------------------------------------------------------------------------------------------------

TWFStatement::TWFStatement(TWFDatabase *database, sqlite3_stmt *stmt)
    : FDatabase(database)
    , FDb(database->FDb)
    , FStmt(stmt)
{
}

TWFStatement::~TWFStatement()
{
    sqlite3_finalize(FStmt);
}

bool TWFStatement::bound(int rc)
{
    if (rc == SQLITE_OK)
        return true;
    FBindFailed = true;
    FDatabase->setError(QStringLiteral("A value could not be bound: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
    return false;
}

bool TWFStatement::BindNull(int pos)
{
    return bound(sqlite3_bind_null(FStmt, pos));
}

bool TWFStatement::BindInt64(int pos, int64_t value)
{
    return bound(sqlite3_bind_int64(FStmt, pos, value));
}

bool TWFStatement::BindDouble(int pos, double value)
{
    return bound(sqlite3_bind_double(FStmt, pos, value));
}

bool TWFStatement::BindText(int pos, const QString &value)
{
    if (value.isEmpty())
        return BindNull(pos);
    const QByteArray utf8 = value.toUtf8();
    return bound(sqlite3_bind_text64(FStmt, pos, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8));
}

bool TWFStatement::BindBlob(int pos, const QByteArray &value)
{
    if (value.isEmpty())
        return BindNull(pos);
    return bound(sqlite3_bind_blob64(FStmt, pos, value.constData(), sqlite3_uint64(value.size()), SQLITE_TRANSIENT));
}

bool TWFStatement::Run()
{
    bool ok = false;
    if (FBindFailed) {
        FBindFailed = false; // the error was recorded when the value was refused
    } else if (FDatabase->FDb != FDb || !FDb) {
        FDatabase->setError(QStringLiteral("The project database is not open."));
    } else {
        int rc;
        do {
            rc = sqlite3_step(FStmt);
        } while (rc == SQLITE_ROW);
        ok = rc == SQLITE_DONE;
        if (!ok)
            FDatabase->setSqliteError(QStringLiteral("The statement failed"));
    }
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
    return ok;
}

// ---------------------------------------------------------------------------------------------------

TWFDatabase::TWFDatabase()
    : FRename(defaultRename)
{
}

TWFDatabase::~TWFDatabase()
{
    Close();
}

QString TWFDatabase::QuoteStr(const QString &s)
{
    if (s.isEmpty())
        return QStringLiteral("NULL");
    QString quoted = s;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString TWFDatabase::CutText(const QString &s, int maxLen)
{
    if (maxLen <= 0)
        return {};
    if (s.size() <= maxLen)
        return s;
    qsizetype len = maxLen;
    // Never keep the first half of a pair whose second half falls beyond the cut.
    if (s.at(len - 1).isHighSurrogate() && s.at(len).isLowSurrogate())
        --len;
    return s.left(len);
}

QString TWFDatabase::QuoteStrMax(const QString &s, int maxLen)
{
    return QuoteStr(CutText(s, maxLen));
}

QVariant TWFDatabase::TextValue(const QString &s, int maxLen)
{
    const QString cut = CutText(s, maxLen);
    return cut.isEmpty() ? QVariant() : QVariant(cut);
}

void TWFDatabase::setError(const QString &message)
{
    FLastError = message;
}

void TWFDatabase::setSqliteError(const QString &context)
{
    FLastError = context + QStringLiteral(": ") + QString::fromUtf8(FDb ? sqlite3_errmsg(FDb) : "not connected");
}

sqlite3_stmt *TWFDatabase::prepare(const QString &sql, const TWFParams &params)
{
    sqlite3_stmt *stmt = prepareOnly(sql);
    if (!stmt)
        return nullptr;
    const QString bindError = bindParams(stmt, params);
    if (!bindError.isEmpty()) {
        sqlite3_finalize(stmt);
        setError(bindError);
        return nullptr;
    }
    return stmt;
}

sqlite3_stmt *TWFDatabase::prepareOnly(const QString &sql)
{
    if (!FDb) {
        setError(QStringLiteral("The project database is not open."));
        return nullptr;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(FDb, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK) {
        setSqliteError(QStringLiteral("The statement could not be prepared"));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!stmt) {
        setError(QStringLiteral("The statement is empty."));
        return nullptr;
    }
    // One statement per call: anything after it other than blanks and semicolons is refused.
    for (const char *p = tail; p && *p; ++p) {
        if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
            sqlite3_finalize(stmt);
            setError(QStringLiteral("Only one statement may be run at a time."));
            return nullptr;
        }
    }
    return stmt;
}

bool TWFDatabase::Execute(const QString &sql, const TWFParams &params)
{
    sqlite3_stmt *stmt = prepare(sql, params);
    if (!stmt)
        return false;
    int rc;
    do {
        rc = sqlite3_step(stmt);
    } while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE)
        setSqliteError(QStringLiteral("The statement failed"));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

std::unique_ptr<TWFQuery> TWFDatabase::OpenQuery(const QString &sql, const TWFParams &params)
{
    sqlite3_stmt *stmt = prepare(sql, params);
    if (!stmt)
        throw EWFDatabaseError(FLastError);
    std::unique_ptr<TWFQuery> query(new TWFQuery(FDb, stmt, FMark));
    try {
        query->step();
    } catch (const EWFDatabaseError &e) {
        setError(e.Message());
        throw;
    }
    return query;
}

std::unique_ptr<TWFStatement> TWFDatabase::Prepare(const QString &sql)
{
    sqlite3_stmt *stmt = prepareOnly(sql);
    if (!stmt)
        return nullptr;
    return std::unique_ptr<TWFStatement>(new TWFStatement(this, stmt));
}

int64_t TWFDatabase::LastInsertID() const
{
    return FDb ? sqlite3_last_insert_rowid(FDb) : 0;
}

int TWFDatabase::Changes() const
{
    return FDb ? sqlite3_changes(FDb) : 0;
}

bool TWFDatabase::connect(const QString &fileName, bool create)
{
    if (fileName.isEmpty()) {
        setError(QStringLiteral("No project file was named."));
        return false;
    }
    const QByteArray path = nativePath(fileName);
    // Marked before SQLite opens it: once the mark is held, no copy of the program puts another file in
    // its place, so SQLite opens the file that was marked. The mark goes after the connection (declared
    // first, it outlives every close below).
    std::shared_ptr<TOpenMark> mark;
    FOpenWaitedOut = false;
    if (!TOpenMark::take(path, mark)) {
        FOpenWaitedOut = true;
        setError(QStringLiteral("Another program is putting a file in the place of %1. Try again in a moment.")
                     .arg(fileName));
        return false;
    }
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_EXRESCODE;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, flags, nullptr) != SQLITE_OK) {
        setError(QStringLiteral("%1 could not be opened: %2")
                     .arg(fileName, QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory")));
        sqlite3_close_v2(db);
        return false;
    }
    FDb = db;
    sqlite3_busy_timeout(FDb, 2000);
    // SQLite reads nothing until the first statement: read the schema now so that a file that is
    // not a database is refused here and not by some later query.
    sqlite3_stmt *probe = nullptr;
    int rc = sqlite3_prepare_v2(FDb, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(probe);
    sqlite3_finalize(probe);
    if (rc != SQLITE_ROW) {
        setSqliteError(fileName + QStringLiteral(" is not a readable project database"));
        sqlite3_close_v2(FDb);
        FDb = nullptr;
        return false;
    }
    // SQLite quietly falls back to reading only when the file cannot be written; say so.
    FReadOnly = sqlite3_db_readonly(FDb, "main") == 1;
    if (!mark && create)
        TOpenMark::take(path, mark); // the file SQLite has just made
    FMark = std::move(mark);
    return true;
}

bool TWFDatabase::HasTables(const QString &fileName, const QStringList &tables)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_EXRESCODE;
    if (sqlite3_open_v2(nativePath(fileName).constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    QStringList missing = tables;
    sqlite3_stmt *stmt = nullptr;
    // Reading the schema is what tells a database from any other file.
    int rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        missing.removeAll(QString::fromUtf8(name ? name : ""));
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return rc == SQLITE_DONE && missing.isEmpty();
}

bool TWFDatabase::Open(const QString &fileName)
{
    Close();
    FFileName = fileName;
    FReadOnly = false;
    if (!QFileInfo(fileName).isFile()) {
        setError(QStringLiteral("%1 does not exist.").arg(fileName));
        return false;
    }
    return connect(fileName, false);
}

void TWFDatabase::Close()
{
    if (FDb) {
        // Statements still open (a query the caller kept) finish first; the connection closes after them.
        sqlite3_close_v2(FDb);
        FDb = nullptr;
    }
    // After the connection (see TOpenFiles); a query still open keeps the mark until it is finished.
    FMark.reset();
    FReadOnly = false;
}

bool TWFDatabase::CreateNew(const QString &fileName, const std::function<bool()> &fill)
{
    FReplaced = false;
    Close();
    FFileName = fileName;
    FReadOnly = false;
    if (fileName.isEmpty()) {
        setError(QStringLiteral("No project file was named."));
        return false;
    }
    if (const QString problem = ProjectNameProblem(fileName); !problem.isEmpty()) {
        setError(problem);
        return false;
    }
    // What an earlier creation that died on its way left behind goes first.
    RemoveStaleTemporaries(fileName);
    QTemporaryFile temp(ProjectTempTemplate(fileName));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        setError(QStringLiteral("No temporary file could be made beside %1: %2").arg(fileName, temp.errorString()));
        return false;
    }
    const QString tempPath = temp.fileName();
    temp.close();
    // A temporary file is private to its owner; a new project gets the permissions of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(tempPath).constData(), 0666 & ~mask);

    const auto discard = [&](const QString &message) {
        Close();
        QFile::remove(tempPath);
        RemoveJournalFiles(tempPath);
        FFileName = fileName;
        setError(message);
        return false;
    };
    if (!connect(tempPath, true))
        return discard(FLastError);
    if (!Execute(QStringLiteral("PRAGMA application_id=%1").arg(ApplicationID)) || (fill && !fill()))
        return discard(FLastError.isEmpty() ? QStringLiteral("%1 could not be created.").arg(fileName) : FLastError);
    Close();
    QString error;
    if (!ReplaceFile(tempPath, fileName, &error))
        return discard(error);
    FFileName = fileName;
    FReplaced = true;
    if (connect(fileName, false))
        return true;
    setError(QStringLiteral("%1 was created, but it could not be opened.\n\n%2").arg(fileName, FLastError));
    return false;
}

void TWFDatabase::SetRenameFunction(RenameFunction rename)
{
    FRename = rename ? std::move(rename) : RenameFunction(defaultRename);
}

bool TWFDatabase::makeTemporary(const QString &tempOf, const QString &failure, QString &tempPath)
{
    // Copies a compaction or a renaming that died on its way left behind go first: each is as large as
    // the project.
    RemoveStaleTemporaries(tempOf);
    // A fresh, unguessable name in that project's own folder.
    QTemporaryFile temp(ProjectTempTemplate(tempOf));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        setError(QStringLiteral("%1: no temporary file could be made beside %2: %3")
                     .arg(failure, tempOf, temp.errorString()));
        return false;
    }
    tempPath = temp.fileName();
    return true;
}

bool TWFDatabase::writeCopy(const QString &tempPath, const QString &permissionsOf, const QString &failure)
{
    if (!Execute(QStringLiteral("VACUUM INTO ?"), {tempPath})) {
        // The copy and any journal SQLite kept for it: on a nearly full disk that journal would take the
        // room the next try needs.
        QFile::remove(tempPath);
        RemoveJournalFiles(tempPath);
        setError(QStringLiteral("%1: %2").arg(failure, FLastError));
        return false;
    }
    QFile::setPermissions(tempPath, QFile::permissions(permissionsOf));
    return true;
}

bool TWFDatabase::Compact(const std::function<void()> &beforeCopy)
{
    FReplaced = false;
    if (FFileName.isEmpty()) {
        setError(QStringLiteral("No project file is open."));
        return false;
    }
    if (!IsConnected() && !Open(FFileName))
        return false;

    // Through a symbolic link the real file is compacted in its own folder; renaming over the link
    // would replace the link and leave the file it points at as it was.
    const QFileInfo link(FFileName);
    const QFileInfo info(link.isSymLink() ? link.canonicalFilePath() : link.absoluteFilePath());
    const QString target = info.absoluteFilePath();
    if (const QString tooLong = ProjectNameTooLong(target); !tooLong.isEmpty()) {
        setError(tooLong);
        return false;
    }
    // The copy could not replace a file another connection has open: said before anything is written.
    if (FMark && FMark->sharedWithOthers()) {
        setError(openElsewhere(target));
        return false;
    }
    if (beforeCopy)
        beforeCopy();
    const QString failure = QStringLiteral("The project could not be compacted");
    QString tempPath;
    // Beside the real file, so the final rename stays on one file system.
    if (!makeTemporary(target, failure, tempPath) || !writeCopy(tempPath, target, failure))
        return false; // still connected: the copy was made on the open connection
    Close();
    QString error;
    if (!ReplaceFile(tempPath, target, &error, FRename)) {
        const QString message = QStringLiteral("The compacted copy could not replace %1: %2").arg(FFileName, error);
        QFile::remove(tempPath);
        RemoveJournalFiles(tempPath);
        if (!Open(FFileName)) {
            // The file is as it was, but no longer open: both are said, the cause first.
            setError(QStringLiteral("%1\n\nThe project could not be opened again: %2").arg(message, FLastError));
            return false;
        }
        setError(message); // after Open, so its outcome does not hide the cause
        return false;
    }
    FReplaced = true;
    if (Open(FFileName))
        return true;
    setError(QStringLiteral("The project was compacted, but it could not be opened again.\n\n%1").arg(FLastError));
    return false;
}

namespace {
// True when both folders lie on one file system, so that a file can be renamed from one into the other.
bool sameFileSystem(const QString &a, const QString &b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev;
}

void removeTemporary(const QString &tempPath)
{
    QFile::remove(tempPath);
    RemoveJournalFiles(tempPath);
}
} // namespace

bool TWFDatabase::Rename(const QString &newFileName, const std::function<bool()> &beforeCopy)
{
    FReplaced = false;
    FOldFileKept.clear();
    if (!IsConnected()) {
        setError(QStringLiteral("The project database is not open."));
        return false;
    }
    if (newFileName.isEmpty()) {
        setError(QStringLiteral("No project file was named."));
        return false;
    }
    const QString source = FFileName;
    const QString target = QFileInfo(newFileName).absoluteFilePath();
    if (QFileInfo(source).absoluteFilePath() == target || IsSameExistingFile(source, target)) {
        setError(QStringLiteral("The project already has this name."));
        return false;
    }
    if (const QString problem = ProjectNameProblem(target); !problem.isEmpty()) {
        setError(problem);
        return false;
    }
    const QString failure = QStringLiteral("The project could not be renamed to %1").arg(target);
    if (beforeCopy && !beforeCopy()) {
        setError(QStringLiteral("%1: %2").arg(failure, FLastError));
        return false;
    }
    // The copy is made as a temporary of the project's present name, so that a rename stopped while it
    // copies leaves nothing that the project's next open (under that name, where it still is) does not
    // remove, whether or not a file stands under the new name. It is made in the project's own folder
    // when the new name's folder is on the same file system (the rename into place cannot cross file
    // systems); otherwise, or when that folder takes no file, beside the new name as its temporary.
    const QString sourceFolder = QFileInfo(source).absolutePath();
    const bool besideSource =
        sameFileSystem(sourceFolder, QFileInfo(target).absolutePath()) && ProjectNameTooLong(source).isEmpty();
    QString tempPath;
    bool madeBesideSource = besideSource && makeTemporary(source, failure, tempPath);
    if (!madeBesideSource && !makeTemporary(target, failure, tempPath))
        return false;
    if (!writeCopy(tempPath, source, failure))
        return false;
    // The connection to the old file stays open until the new one is: whatever fails on the way, the
    // project is still open under its old name, with nothing to open again.
    QString error;
    int errorNumber = 0;
    bool placed = ReplaceFile(tempPath, target, &error, {}, &errorNumber);
    if (!placed && errorNumber == EXDEV && madeBesideSource) {
        // One device, two mounts: the copy is made again beside the new name.
        removeTemporary(tempPath);
        madeBesideSource = false;
        if (!makeTemporary(target, failure, tempPath) || !writeCopy(tempPath, source, failure))
            return false;
        placed = ReplaceFile(tempPath, target, &error);
    }
    if (!placed) {
        removeTemporary(tempPath);
        setError(QStringLiteral("%1: %2").arg(failure, error));
        return false;
    }
    FReplaced = true;
    sqlite3 *const old = FDb;
    std::shared_ptr<TOpenMark> oldMark = std::move(FMark);
    const bool oldReadOnly = FReadOnly;
    FDb = nullptr;
    if (!connect(target, false)) {
        FDb = old;
        FMark = std::move(oldMark);
        FReadOnly = oldReadOnly;
        setError(QStringLiteral("%1: it was copied there, but it could not be opened.\n\n%2").arg(failure, FLastError));
        return false;
    }
    sqlite3_close_v2(old);
    oldMark.reset();
    FFileName = newFileName;
    // Only now that the project is open under its new name does the old file go.
    if (!FileStepAllowed(TFileStep::Remove, source)) {
        FOldFileKept = QStringLiteral("removal refused");
    } else if (::unlink(QFile::encodeName(source).constData()) != 0) {
        const int failed = errno;
        FOldFileKept = systemReason(failed);
    } else {
        RemoveJournalFiles(source);
    }
    return true;
}

bool TWFDatabase::RemoveUnusedJournal()
{
    if (!InTransaction())
        return false;
    // SQLite keeps the journal beside the file it really opened (through any symbolic link).
    const char *journal = sqlite3_filename_journal(sqlite3_db_filename(FDb, "main"));
    if (!journal || !*journal)
        return true;
    const QString path = QFile::decodeName(journal);
    return !QFileInfo::exists(path) || QFile::remove(path);
}

bool TWFDatabase::InTransaction() const
{
    return FDb && sqlite3_get_autocommit(FDb) == 0;
}

bool TWFDatabase::BeginTransaction()
{
    return Execute(QStringLiteral("BEGIN IMMEDIATE"));
}

bool TWFDatabase::Commit()
{
    return Execute(QStringLiteral("COMMIT"));
}

bool TWFDatabase::Rollback()
{
    return Execute(QStringLiteral("ROLLBACK"));
}

// ---------------------------------------------------------------------------------------------------

TWFTransaction::TWFTransaction(TWFDatabase &database)
    : FDatabase(database)
{
    if (FDatabase.InTransaction())
        FJoined = true;
    else
        FStarted = FDatabase.BeginTransaction();
}

TWFTransaction::~TWFTransaction()
{
    if (FStarted && FDatabase.InTransaction())
        FDatabase.Rollback();
}

bool TWFTransaction::Commit()
{
    if (FJoined)
        return true;
    if (!FStarted)
        return false;
    FStarted = false;
    if (FDatabase.Commit())
        return true;
    if (FDatabase.InTransaction())
        FDatabase.Rollback();
    return false;
}

// ---------------------------------------------------------------------------------------------------

void TWFDatabaseItem::WriteRow(const QString &sql, const TWFParams &params) const
{
    if (Database && !Database->Execute(sql, params))
        throw EWFDatabaseError(Database->LastError());
}

TWFDatabaseItems::TWFDatabaseItems(TWFDatabase *database)
    : FDatabase(database)
{
}

TWFDatabaseItems::~TWFDatabaseItems()
{
    Clear();
}

bool TWFDatabaseItems::CreateTable()
{
    return true;
}

void TWFDatabaseItems::Purge()
{
}

bool TWFDatabaseItems::Load()
{
    Clear();
    FSorted = true;
    return true;
}

bool TWFDatabaseItems::Save()
{
    return true;
}

TWFDatabaseItem *TWFDatabaseItems::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FList[size_t(index)].get();
}

void TWFDatabaseItems::Clear()
{
    FList.clear();
}

void TWFDatabaseItems::SortByID()
{
    std::stable_sort(FList.begin(), FList.end(),
                     [](const auto &a, const auto &b) { return a->ID < b->ID; });
    FSorted = true;
}

void TWFDatabaseItems::Sort(const CompareFunction &compare)
{
    std::stable_sort(FList.begin(), FList.end(),
                     [&compare](const auto &a, const auto &b) { return compare(a.get(), b.get()) < 0; });
    FSorted = false;
}

TWFDatabaseItem *TWFDatabaseItems::FindByID(qint64 id)
{
    if (!FSorted)
        SortByID();
    qsizetype low = 0;
    qsizetype high = qsizetype(FList.size()) - 1;
    while (low <= high) {
        const qsizetype middle = low + (high - low) / 2;
        TWFDatabaseItem *item = FList[size_t(middle)].get();
        if (item->ID == id)
            return item;
        if (id < item->ID)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return nullptr;
}

int TWFDatabaseItems::Add(TWFDatabaseItem *item)
{
    if (!item)
        return -1;
    FList.emplace_back(item);
    FSorted = false;
    return Count() - 1;
}

int TWFDatabaseItems::IndexOf(const TWFDatabaseItem *item) const
{
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].get() == item)
            return int(i);
    return -1;
}

void TWFDatabaseItems::Remove(TWFDatabaseItem *item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        FList.erase(FList.begin() + index);
}

void TWFDatabaseItems::RemoveIf(const std::function<bool(const TWFDatabaseItem *)> &picked)
{
    std::erase_if(FList, [&](const std::unique_ptr<TWFDatabaseItem> &item) { return picked(item.get()); });
}
