/*
 * Finds files whose names match '|'-separated wildcard masks and lists them in a sortable view. A
 * TlxFindFilesThread walks each root depth-first on its own thread; when no roots are given, the
 * roots are the mounted file systems. Found files and visited folders are gathered in batches and
 * sent as queued signals, and a TlxFindFilesFrame appends the files to its TlxFindFilesModel and
 * shows the folder being searched. Pause, resume and stop go through the walker's lock and wait
 * condition, which the walk checks between steps. A walker deletes itself when it ends and sits in
 * a process-wide set while alive, so StopAll can reach it; TlxFindFilesDialog runs the form
 * modally and keeps the chosen file.
 */
#include "workspace/controls/FindFiles.h"

#include "workspace/app/ErrorReport.h"
#include "workspace/controls/FindFilesDlg.h"

#include <QApplication>
#include <QFile>
#include <QFileIconProvider>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSet>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace {
// Registered by name so that TFileData and lists of it can travel in queued signals from the
// walker thread to the frame.
const int fileDataTypeId = qRegisterMetaType<TFileData>("TFileData");
const int fileListTypeId = qRegisterMetaType<QList<TFileData>>("QList<TFileData>");
// A batch is sent once it holds 1000 entries or 50 ms have passed since the last send, whichever
// comes first, checked as each entry arrives.
constexpr int flushMsecs = 50;
constexpr qsizetype flushCount = 1000;

// Walkers alive, so that the program can stop them before it ends.
QMutex liveThreadsLock;
// Guarded by liveThreadsLock: a walker adds itself in its constructor and removes itself in its
// destructor.
QSet<TlxFindFilesThread *> liveThreads;
} // namespace

// ---------------------------------------------------------------------------------------------
// Masks and roots

QStringList SplitSearchMasks(const QString &Masks) { return Masks.split(QLatin1Char('|')); }

namespace {
// Matches name from index n against mask from index m. '*' takes any run, '?' any one character,
// and other characters must be equal. On a mismatch after a star, the star is made to take one
// character more. For example, "a*c" on "abbc": 'c' fails against 'b' at indexes 1 and 2, then
// matches at index 3.
bool MatchFrom(const QString &name, qsizetype n, const QString &mask, qsizetype m)
{
    // Iterative wildcard match with one back-track point for the last "*".
    qsizetype starM = -1, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starM = m++;
            starN = n;
        } else if (m < mask.size() && (mask[m] == QLatin1Char('?') || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (starM >= 0) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left at the end of the mask match the empty rest of the name, so "abc*" matches "abc".
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}
} // namespace

bool MatchesMask(const QString &Name, const QString &Mask)
{
    // An empty mask, as "a||b" yields between its bars, matches nothing.
    if (Mask.isEmpty())
        return false;
    // Both forms match every name, including names without a dot.
    if (Mask == QLatin1String("*.*") || Mask == QLatin1String("*"))
        return true;
    // Both sides are case-folded, so "*.TXT" finds "a.txt".
    return MatchFrom(Name.toCaseFolded(), 0, Mask.toCaseFolded(), 0);
}

QStringList SearchRootsFromMounts(const QList<TMountInfo> &Mounts)
{
    // File system types left out of the walk.
    static const QSet<QByteArray> pseudo = {
        "proc",       "sysfs",      "devtmpfs",    "devpts",          "tmpfs",   "ramfs",    "cgroup",
        "cgroup2",    "securityfs", "debugfs",     "tracefs",         "configfs", "fusectl", "mqueue",
        "hugetlbfs",  "pstore",     "bpf",         "autofs",          "binfmt_misc", "efivarfs", "rpc_pipefs",
        "nsfs",       "squashfs",   "overlay",     "fuse.gvfsd-fuse", "fuse.portal", "nfsd", "selinuxfs",
        "fuse.lxcfs", "devfs",      "shm",
    };
    QList<TMountInfo> sorted = Mounts;
    // Sorting by path keeps the first of several mounts of one device by path order; for example,
    // "/data" is kept before "/data/bind".
    std::sort(sorted.begin(), sorted.end(),
              [](const TMountInfo &a, const TMountInfo &b) { return a.RootPath < b.RootPath; });
    QStringList roots;
    QSet<QByteArray> devices;
    for (const TMountInfo &m : sorted) {
        // A mount counts as ready only when its volume was both valid and ready.
        if (!m.Ready || m.RootPath.isEmpty())
            continue;
        // A container's own root is an overlay; elsewhere overlays repeat files that lie below them.
        const bool containerRoot = m.FileSystemType == "overlay" && m.RootPath == QLatin1String("/");
        if (pseudo.contains(m.FileSystemType) && !containerRoot)
            continue;
        // A device mounted again elsewhere (bind mounts) would list its files twice.
        if (!m.Device.isEmpty() && devices.contains(m.Device))
            continue;
        // Mounts with an empty device name are never dropped as repeats, even though the empty
        // name is recorded here.
        devices.insert(m.Device);
        roots.append(m.RootPath);
    }
    return roots;
}

QStringList MountedSearchRoots()
{
    QList<TMountInfo> mounts;
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes())
        mounts.append({s.rootPath(), s.fileSystemType(), s.device(), s.isValid() && s.isReady()});
    return SearchRootsFromMounts(mounts);
}

// ---------------------------------------------------------------------------------------------
// Texts

QString FileSizeText(qint64 Size)
{
    // Rounded to the nearest kilobyte, with negative sizes shown as 0: 1535 bytes gives 1 KB, and
    // 1536 gives 2 KB.
    const qint64 kb = (std::max<qint64>(Size, 0) + 512) / 1024;
    QLocale locale;
    // Group separators are forced on, so a large size reads as 12,345 KB in an English locale.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(kb) + QStringLiteral(" KB");
}

QString FileTimeText(const QDateTime &Time)
{
    const QLocale locale;
    const QDateTime local = Time.toLocalTime();
    // The long time format with seconds, without the time zone some locales add to it.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.replace(zone, QStringLiteral(" "));
    // The date in the locale's short format, then the time.
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(local.time(), timeFormat.trimmed());
}

QString FilesFoundText(qsizetype Count)
{
    // The singular form is used only for exactly 1; 0 gives "0 files found.".
    return QString::number(Count) + (Count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"))
           + QStringLiteral(" found.");
}

// ---------------------------------------------------------------------------------------------
// The walker

TlxFindFilesThread::TlxFindFilesThread(const QString &Masks, const QStringList &Roots, QObject *parent)
    : QThread(parent), FMasks(SplitSearchMasks(Masks)), FRoots(Roots)
{
    // The walker frees itself through the event loop once run has returned, so whoever starts it
    // does not delete it.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    QMutexLocker lock(&liveThreadsLock);
    liveThreads.insert(this);
}

TlxFindFilesThread::~TlxFindFilesThread()
{
    {
        QMutexLocker lock(&liveThreadsLock);
        liveThreads.remove(this);
    }
    // Deleting a walker that still runs blocks until its walk sees the stop flag.
    Stop();
    wait(); // normally already finished: it is deleted after its end was reported
}

void TlxFindFilesThread::StopAll(int Msecs)
{
    // Copied out under the lock, so the lock is not held while the walkers are stopped and waited
    // for.
    QList<TlxFindFilesThread *> threads;
    {
        QMutexLocker lock(&liveThreadsLock);
        threads = liveThreads.values();
    }
    for (TlxFindFilesThread *t : threads)
        t->Stop();
    // One deadline is shared by all walkers, so the whole call waits at most Msecs, not Msecs per
    // walker.
    QDeadlineTimer deadline(Msecs);
    for (TlxFindFilesThread *t : threads)
        t->wait(deadline);
}

void TlxFindFilesThread::Pause()
{
    // Only the flag is set here; the walker rests at its next call to Stopped.
    QMutexLocker lock(&FLock);
    FPaused = true;
}

void TlxFindFilesThread::Resume()
{
    QMutexLocker lock(&FLock);
    FPaused = false;
    // Wakes a walker resting in Stopped.
    FResumed.wakeAll();
}

void TlxFindFilesThread::Stop()
{
    QMutexLocker lock(&FLock);
    FStop = true;
    // Also wakes a paused walker, so a stop ends a pause.
    FResumed.wakeAll();
}

bool TlxFindFilesThread::IsPaused() const
{
    QMutexLocker lock(&FLock);
    return FPaused;
}

// The walker calls this between steps. It returns true once Stop has been called, and while the
// walk is paused it blocks until the walk is resumed or stopped.
bool TlxFindFilesThread::Stopped()
{
    // A check without the lock for the case where the walk has already been stopped.
    if (FStop.load(std::memory_order_relaxed))
        return true;
    bool paused;
    {
        QMutexLocker lock(&FLock);
        paused = FPaused;
    }
    if (paused) {
        Flush(); // what was found shows before the walk rests
        QMutexLocker lock(&FLock);
        // Waits in a loop, because a wake-up may come without a change of state.
        while (FPaused && !FStop)
            FResumed.wait(&FLock);
    }
    return FStop;
}

void TlxFindFilesThread::Found(TFileData &&File)
{
    FBatch.append(std::move(File));
    // For example, with slow finds a single file is sent on its own once 50 ms have passed.
    if (FBatch.size() >= flushCount || FSinceFlush.hasExpired(flushMsecs))
        Flush();
}

void TlxFindFilesThread::Flush()
{
    // Nothing is sent after Stop, but both batches are cleared either way.
    if (!FFolderBatch.isEmpty() && !FStop)
        emit OnSearchFolders(FFolderBatch);
    if (!FBatch.isEmpty() && !FStop)
        emit OnFilesFound(FBatch);
    FFolderBatch.clear();
    FBatch.clear();
    // The 50 ms interval counts from the last send.
    FSinceFlush.restart();
}

void TlxFindFilesThread::run()
{
    try {
        Walk();
    } catch (...) {
        // Nothing may leave the thread; the error is shown on the user-interface thread and the walk ends.
        QString message = QStringLiteral("The file search failed.");
        try {
            throw;
        } catch (const std::exception &e) {
            message = QString::fromUtf8(e.what());
        } catch (...) {
        }
        // Queued on the application object, so the report runs on the user-interface thread after
        // the walker has ended.
        QMetaObject::invokeMethod(qApp, [message] { HandleUnexpectedException(message); }, Qt::QueuedConnection);
    }
}

void TlxFindFilesThread::Walk()
{
    FSinceFlush.start();
    // Its destructor flushes what is left on every way out of Walk, including an exception.
    struct FlushAtEnd {
        TlxFindFilesThread *t;
        ~FlushAtEnd() { t->Flush(); }
    } flushAtEnd{this};
    // An empty root list means every mounted search root.
    const QStringList roots = FRoots.isEmpty() ? MountedSearchRoots() : FRoots;
    for (const QString &root : roots) {
        if (Stopped())
            break;
        QByteArray path = QFile::encodeName(root);
        // Folder paths always end in '/', so a child's path is made by appending its name.
        if (!path.endsWith('/'))
            path += '/';
        struct stat st {};
        // lstat does not follow links, so a root that is missing, is a symbolic link or is not a
        // folder is skipped.
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        // The root's device bounds the walk below it.
        SearchFolder(path, st.st_dev);
    }
}

void TlxFindFilesThread::SearchFolder(const QByteArray &Folder, dev_t Device)
{
    if (Stopped())
        return;
    // Each visited folder is batched for the status line under the same count and time rule as
    // files.
    const QString folderText = QFile::decodeName(Folder);
    FFolderBatch.append(folderText);
    if (FFolderBatch.size() >= flushCount || FSinceFlush.hasExpired(flushMsecs))
        Flush();

    struct Entry {
        QByteArray Name;
        QString Text;
        bool IsDir;
        bool IsFile;
    };
    // The whole listing is read before matching, so each mask pass reuses it and the descent can
    // happen after the folder is closed.
    std::vector<Entry> entries;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(Folder.constData()), ::closedir);
    if (!dir)
        return; // folders that cannot be listed are passed over
    const int dirFd = ::dirfd(dir.get());
    while (const dirent *e = ::readdir(dir.get())) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        unsigned char type = e->d_type;
        // Some file systems leave d_type unknown; the type then comes from fstatat without
        // following links.
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
        }
        // Symbolic links are never followed nor listed: a walk can neither loop nor leave its file system.
        if (type != DT_DIR && type != DT_REG)
            continue;
        // The name is kept as raw bytes for system calls and as decoded text for matching and
        // display.
        entries.push_back({name, QFile::decodeName(name), type == DT_DIR, type == DT_REG});
    }
    // Entries are sorted case-insensitively, with ties broken case-sensitively so that "a" and "A"
    // have a fixed order; the results and the descent follow this order.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const int c = QString::compare(a.Text, b.Text, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.Text < b.Text;
    });

    bool stopped = false;
    // Each mask makes its own pass over the folder's files, in the order the masks were given.
    for (const QString &mask : FMasks) {
        if ((stopped = Stopped()))
            break;
        for (const Entry &e : entries) {
            if (!e.IsFile || !MatchesMask(e.Text, mask))
                continue;
            if ((stopped = Stopped()))
                break;
            struct stat st {};
            // Checked again for size and time; an entry that has gone, or is no longer a regular
            // file since the listing, is skipped.
            if (::fstatat(dirFd, e.Name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
                continue;
            TFileData data;
            data.Name = e.Text;
            data.Folder = folderText;
            data.Size = qint64(st.st_size);
            // Kept in UTC, which is cheap to make and compare; shown in local time.
            data.Modified = QDateTime::fromMSecsSinceEpoch(
                qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
            // Each found file gets the next serial; the frame finds a row again by its serial
            // after sorting.
            data.Serial = ++FSerial;
            Found(std::move(data));
        }
        if (stopped)
            break;
    }
    dir.reset(); // no folder stays open while the walk goes deeper
    // A stop during matching skips the descent into subfolders.
    if (stopped)
        return;

    for (const Entry &e : entries) {
        // Hidden folders are not entered, as on a desktop that hides them.
        if (!e.IsDir || e.Name.startsWith('.'))
            continue;
        if (Stopped())
            return;
        // The trailing '/' keeps the rule that every folder path ends in a slash.
        const QByteArray sub = Folder + e.Name + '/';
        struct stat st {};
        // Another mounted file system is walked as a root of its own, or not at all.
        if (::lstat(sub.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != Device)
            continue;
        // The recursion goes as deep as the folders go.
        SearchFolder(sub, Device);
    }
}

// ---------------------------------------------------------------------------------------------
// The results

int TlxFindFilesModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : int(FFiles.size());
}

// Four columns, matching the colFilename to colModified cases below.
int TlxFindFilesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 4; }

namespace {
QIcon IconForFile(const QString &name)
{
    // One icon per kind of file, not one look-up per row drawn.
    static QHash<QString, QIcon> cache;
    static QMimeDatabase mimes;
    // Matched by extension only, so no file is opened to pick its icon.
    const QMimeType type = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    auto it = cache.find(type.name());
    if (it != cache.end())
        return *it;
    // The theme icon for the type, then its generic icon, then the plain file icon.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QFileIconProvider().icon(QAbstractFileIconProvider::File);
    cache.insert(type.name(), icon);
    return icon;
}
} // namespace

QVariant TlxFindFilesModel::data(const QModelIndex &index, int role) const
{
    // A row past the end of the list gives an empty value.
    if (!index.isValid() || index.row() >= int(FFiles.size()))
        return {};
    const TFileData &f = FFiles[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case colFilename:
            return f.Name;
        case colFolder:
            return f.Folder;
        case colSize:
            return FileSizeText(f.Size);
        case colModified:
            return FileTimeText(f.Modified);
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == colFilename)
            return IconForFile(f.Name);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == colSize)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::ToolTipRole:
        // The tooltip is the same for every column: full path, size and time.
        return f.Folder + f.Name + QLatin1Char('\n') + QStringLiteral("Size: ") + FileSizeText(f.Size)
               + QLatin1Char('\n') + QStringLiteral("Last Modified: ") + FileTimeText(f.Modified);
    }
    return {};
}

QVariant TlxFindFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        static const char *const names[] = {"Filename", "In Folder", "Size", "Date Modified"};
        // Only sections 0 to 3 have titles.
        if (section >= 0 && section < 4)
            return QString::fromLatin1(names[section]);
    }
    if (role == Qt::TextAlignmentRole && section == colSize)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

int TlxFindFilesModel::Compare(int Column, const TFileData &A, const TFileData &B)
{
    switch (Column) {
    case colFilename:
        return QString::compare(A.Name, B.Name, Qt::CaseInsensitive);
    case colFolder:
        return QString::compare(A.Folder, B.Folder, Qt::CaseInsensitive);
    case colSize:
        return A.Size < B.Size ? -1 : A.Size > B.Size ? 1 : 0;
    case colModified: // newest first when ascending
        return B.Modified < A.Modified ? -1 : A.Modified < B.Modified ? 1 : 0;
    }
    // An unknown column compares every pair as equal, which leaves the order unchanged.
    return 0;
}

void TlxFindFilesModel::sort(int column, Qt::SortOrder order)
{
    // A reset makes views drop their selection, which the frame restores by serial afterwards.
    beginResetModel();
    const bool ascending = order == Qt::AscendingOrder;
    // A stable sort, so rows that compare equal keep their previous order; sorting by name and
    // then by folder leaves the names in order within each folder.
    std::stable_sort(FFiles.begin(), FFiles.end(), [&](const TFileData &a, const TFileData &b) {
        const int c = Compare(column, a, b);
        // Descending flips the comparison rather than reversing the result, so rows that compare
        // equal still keep their order.
        return ascending ? c < 0 : c > 0;
    });
    endResetModel();
}

void TlxFindFilesModel::Append(const QList<TFileData> &Files)
{
    if (Files.isEmpty())
        return;
    const int row = int(FFiles.size());
    // New rows always go at the end; a sort done earlier is not applied to them.
    beginInsertRows(QModelIndex(), row, row + int(Files.size()) - 1);
    FFiles.insert(FFiles.end(), Files.begin(), Files.end());
    endInsertRows();
}

void TlxFindFilesModel::Clear()
{
    beginResetModel();
    FFiles.clear();
    endResetModel();
}

// A linear search; a serial identifies at most one row, because the results are cleared whenever a
// walk starts.
int TlxFindFilesModel::RowOfSerial(quint64 Serial) const
{
    for (size_t i = 0; i < FFiles.size(); ++i)
        if (FFiles[i].Serial == Serial)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// The frame

TlxFindFilesFrame::TlxFindFilesFrame(QWidget *parent) : QWidget(parent)
{
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setWordWrap(true);
    Animation = new QProgressBar(this);
    Animation->setObjectName(QStringLiteral("Animation"));
    Animation->setTextVisible(false);
    Animation->setMaximumWidth(120);
    Animation->hide();
    btnPause = new QPushButton(QStringLiteral("&Pause"), this);
    btnPause->setObjectName(QStringLiteral("btnPause"));
    btnPause->setAutoDefault(false);
    btnPause->hide();
    FResults = new TlxFindFilesModel(this);
    lstFiles = new QTreeView(this);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setModel(FResults);
    lstFiles->setRootIsDecorated(false);
    lstFiles->setUniformRowHeights(true);
    lstFiles->setItemsExpandable(false);
    lstFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFiles->setAllColumnsShowFocus(true);
    lstFiles->setTextElideMode(Qt::ElideMiddle); // keeps the start and the last part of a path
    lstFiles->setIconSize(QSize(16, 16));
    QHeaderView *header = lstFiles->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Only the indicator is set here; rows keep the order they were found in until a header is
    // clicked.
    header->setSortIndicator(0, Qt::AscendingOrder);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->resizeSection(0, 200);
    header->resizeSection(2, 80);
    // 150 pixels, or what a date and time of this locale needs.
    header->resizeSection(3, std::max(150, lstFiles->fontMetrics().horizontalAdvance(
                                               FileTimeText(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59))))
                                               + 16));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // Keeps the status line from collapsing, which would leave no room to elide into.
    lblStatus->setMinimumWidth(100);

    auto *top = new QHBoxLayout;
    top->addWidget(lblCount, 1);
    top->addWidget(Animation);
    top->addWidget(btnPause);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(lstFiles, 1);
    layout->addWidget(lblStatus);

    connect(btnPause, &QPushButton::clicked, this, guard([this] { btnPauseClick(); }));
    connect(header, &QHeaderView::sectionClicked, this, guard([this](int column) { lstFilesColumnClick(column); }));
    connect(lstFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            guard([this] { lstFilesSelectItem(); }));
    connect(lstFiles, &QAbstractItemView::doubleClicked, this,
            guard([this](const QModelIndex &index) { lstFilesDblClick(index); }));
}

// Stops the walker, so it outlives the frame only until its next check and then frees itself.
TlxFindFilesFrame::~TlxFindFilesFrame() { DetachThread(); }

void TlxFindFilesFrame::DetachThread()
{
    if (FThread) {
        // Events already queued by the walker die with their receiver or are dropped by the
        // generation check; the walker itself ends at its next check and frees itself.
        disconnect(FThread, nullptr, this, nullptr);
        FThread->Stop();
        FThread = nullptr;
    }
}

void TlxFindFilesFrame::StartSearch()
{
    // Any running walk is detached first, so only one walker ever reports to this frame.
    StopSearch();
    ClearResults();
    FFilename.clear();
    // Listeners learn that no file is selected any more.
    emit OnFileSelect();
    // A range of 0 to 0 makes the progress bar a busy indicator.
    Animation->setRange(0, 0);
    Animation->show();
    btnPause->setText(QStringLiteral("&Pause"));
    btnPause->show();
    lblCount->setText(FilesFoundText(0));

    // It has no parent, because it deletes itself at its end rather than with the frame.
    auto *thread = new TlxFindFilesThread(FSearchMasks, FSearchRoots);
    FThread = thread;
    // Events of a walker that was replaced or stopped meanwhile are ignored.
    connect(thread, &TlxFindFilesThread::OnSearchFolders, this, guard([this, thread](const QStringList &folders) {
                if (FThread == thread)
                    ThreadFolders(folders);
            }));
    connect(thread, &TlxFindFilesThread::OnFilesFound, this, guard([this, thread](const QList<TFileData> &files) {
                if (FThread == thread)
                    ThreadFilesFound(files);
            }));
    // With a current walker, the end of the thread means the search is complete.
    connect(thread, &QThread::finished, this, guard([this, thread] {
                if (FThread == thread)
                    ThreadTerminated();
            }));
    // Low priority keeps the walk from competing with the user interface.
    thread->start(QThread::LowPriority);
}

void TlxFindFilesFrame::StopSearch() { DetachThread(); }

void TlxFindFilesFrame::PauseSearch()
{
    if (!FThread)
        return;
    btnPause->setText(QStringLiteral("&Search"));
    // A fixed range stops the busy animation while the walk is paused.
    Animation->setRange(0, 1);
    Animation->setValue(0);
    FThread->Pause();
}

void TlxFindFilesFrame::ResumeSearch()
{
    if (!FThread)
        return;
    btnPause->setText(QStringLiteral("&Pause"));
    Animation->setRange(0, 0);
    FThread->Resume();
}

void TlxFindFilesFrame::btnPauseClick()
{
    if (!FThread)
        return;
    // The walker's own flag decides the toggle, rather than the button text.
    if (FThread->IsPaused())
        ResumeSearch();
    else
        PauseSearch();
}

void TlxFindFilesFrame::ClearResults()
{
    FResults->Clear();
    FFilename.clear();
}

void TlxFindFilesFrame::ThreadFolders(const QStringList &Folders)
{
    if (Folders.isEmpty())
        return;
    const QString &Folder = Folders.last(); // the status line shows where the walk is now
    const QString prefix = QStringLiteral("Searching in ");
    const QFontMetrics fm(lblStatus->font());
    // The room left after the prefix, less 6 pixels; the folder is elided in the middle to fit,
    // and a status line too narrow gets 0.
    const int room = std::max(0, lblStatus->width() - fm.horizontalAdvance(prefix) - 6);
    lblStatus->setText(prefix + fm.elidedText(Folder, Qt::ElideMiddle, room));
}

void TlxFindFilesFrame::ThreadFilesFound(const QList<TFileData> &Files)
{
    FResults->Append(Files);
    // The count is taken from the model, so it includes every batch shown so far.
    lblCount->setText(FilesFoundText(FResults->Count()));
}

void TlxFindFilesFrame::ThreadTerminated()
{
    // Clearing the pointer first makes later pause, resume and stop calls do nothing.
    FThread = nullptr;
    Animation->hide();
    btnPause->hide();
    lblStatus->setText(QStringLiteral("Search complete."));
}

void TlxFindFilesFrame::lstFilesSelectItem()
{
    const QModelIndexList rows = lstFiles->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return; // unselecting changes nothing
    // Only the first selected row counts, because the view allows one selection.
    const TFileData &f = FResults->File(rows.first().row());
    FFilename = f.Folder + f.Name;
    emit OnFileSelect();
}

void TlxFindFilesFrame::lstFilesDblClick(const QModelIndex &Index)
{
    if (Index.isValid())
        emit OnFileDblClick();
}

void TlxFindFilesFrame::lstFilesColumnClick(int Column)
{
    // Clicking the same column flips the direction; a new column starts ascending.
    if (Column == FSortColumn) {
        FSortAscending = !FSortAscending;
    } else {
        FSortColumn = Column;
        FSortAscending = true;
    }
    // The selected file is remembered by serial, because the sort resets the model and moves rows;
    // 0 means no selection.
    quint64 selected = 0;
    const QModelIndexList rows = lstFiles->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        selected = FResults->File(rows.first().row()).Serial;
    // Repaints are held back while the model resets and the selection is restored, so the view
    // does not flash.
    lstFiles->setUpdatesEnabled(false);
    FResults->sort(FSortColumn, FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    lstFiles->header()->setSortIndicator(FSortColumn, FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (selected != 0) {
        const int row = FResults->RowOfSerial(selected);
        if (row >= 0) {
            const QModelIndex index = FResults->index(row, 0);
            lstFiles->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            lstFiles->setCurrentIndex(index);
            // The restored selection is scrolled into view at its new row.
            lstFiles->scrollTo(index);
        }
    }
    lstFiles->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// The dialog

TlxFindFilesDialog::TlxFindFilesDialog(QObject *parent) : QObject(parent) {}

bool TlxFindFilesDialog::Execute(QWidget *Owner)
{
    // With no owner given, the active window is used, which may itself be null.
    if (!Owner)
        Owner = QApplication::activeWindow();
    // The form lives on the stack, and exec runs it modally.
    TlxFindFilesForm form(Owner);
    form.SetTitle(Title);
    form.SetSearchMasks(SearchMasks);
    form.SetSearchRoots(SearchRoots);
    form.SetOKButtonText(OKButtonText);
    const bool ok = form.exec() == QDialog::Accepted;
    // The filename is taken only when the form was accepted; otherwise the one from before is
    // kept.
    if (ok)
        FFilename = form.GetFilename();
    return ok;
}
