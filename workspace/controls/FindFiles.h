#pragma once
// Searching the computer for files: a walker thread over every real mounted file system, a
// result list that fills while the walk goes on, and the dialog that returns the file picked.
// The walker only reads the file system; folders and finds reach the user-interface thread through
// queued signals, and it can be paused, resumed and stopped at any time without blocking.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <QWidget>

#include <atomic>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;
class QModelIndex;

// One found file.
struct TFileData {
    QString Name;   // without folder
    QString Folder; // always ending in "/"
    qint64 Size = 0;
    QDateTime Modified;
    quint64 Serial = 0; // identifies the find across sorts
};
Q_DECLARE_METATYPE(TFileData)

// Splits "*.txt|*.csv" into its masks; the text after the last "|" is always a mask.
QStringList SplitSearchMasks(const QString &Masks);
// Whether Name matches Mask ("*" any run, "?" one character), ignoring case; "*.*" matches every
// name, also one without a period. An empty mask matches nothing.
bool MatchesMask(const QString &Name, const QString &Mask);

// A mounted file system as the walker decides on it.
struct TMountInfo {
    QString RootPath;
    QByteArray FileSystemType;
    QByteArray Device;
    bool Ready = true;
};
// The roots worth walking: pseudo and memory file systems and repeated mounts of one device are
// left out (the container root on an overlay file system is kept).
QStringList SearchRootsFromMounts(const QList<TMountInfo> &Mounts);
// The roots of the mounted file systems of this computer.
QStringList MountedSearchRoots();

// Texts of the result list.
QString FileSizeText(qint64 Size);            // "2,930 KB": whole kilobytes, rounded
QString FileTimeText(const QDateTime &Time);  // short date and long time of the locale
QString FilesFoundText(qsizetype Count);      // "1 file found." / "2 files found."

// The walker. Started with start(); frees itself (deleteLater) when it ends.
class TlxFindFilesThread : public QThread
{
    Q_OBJECT
public:
    // Roots empty: every mounted file system.
    TlxFindFilesThread(const QString &Masks, const QStringList &Roots, QObject *parent = nullptr);
    ~TlxFindFilesThread() override;

    void Pause();
    void Resume();
    void Stop(); // noticed at the next check; also ends a pause
    bool IsPaused() const;

    const QStringList &Masks() const { return FMasks; }

    // Stops every walker still alive and waits up to Msecs for them to end (used at program exit).
    static void StopAll(int Msecs);

signals:
    // Folders entered and finds made, each in walk order, handed over together at least every 50 ms
    // (and before a pause and at the end), so that a walk of many thousands of folders or finds does
    // not flood the user-interface thread: its queue holds a few batches, whatever the walk's size.
    void OnSearchFolders(const QStringList &Folders);
    void OnFilesFound(const QList<TFileData> &Files);

protected:
    void run() override;

private:
    void Walk();
    bool Stopped();
    void SearchFolder(const QByteArray &Folder, dev_t Device);
    void Found(TFileData &&File);
    void Flush();

    QStringList FFolderBatch;
    QList<TFileData> FBatch;
    QElapsedTimer FSinceFlush;

    QStringList FMasks;
    QStringList FRoots;
    std::atomic<bool> FStop{false};
    mutable QMutex FLock;
    QWaitCondition FResumed;
    bool FPaused = false;
    quint64 FSerial = 0;
};

// The results, one row per find, with the columns "Filename", "In Folder", "Size", "Date Modified".
class TlxFindFilesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColumn { colFilename = 0, colFolder = 1, colSize = 2, colModified = 3 };
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    void Append(const QList<TFileData> &Files);
    void Clear();
    const TFileData &File(int Row) const { return FFiles[size_t(Row)]; }
    int RowOfSerial(quint64 Serial) const;
    qsizetype Count() const { return qsizetype(FFiles.size()); }

    // The comparison of the sort, before the direction is applied: < 0, 0 or > 0.
    static int Compare(int Column, const TFileData &A, const TFileData &B);

private:
    std::vector<TFileData> FFiles;
};

// The result list with its count, status line and pause button.
class TlxFindFilesFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TlxFindFilesFrame(QWidget *parent = nullptr);
    ~TlxFindFilesFrame() override;

    QString Filename() const { return FFilename; }
    QString SearchMasks() const { return FSearchMasks; }
    void SetSearchMasks(const QString &Masks) { FSearchMasks = Masks; }
    // Where to search; empty: every mounted file system.
    QStringList SearchRoots() const { return FSearchRoots; }
    void SetSearchRoots(const QStringList &Roots) { FSearchRoots = Roots; }

    void StartSearch();
    void StopSearch();
    void PauseSearch();
    void ResumeSearch();
    void ClearResults();
    bool Searching() const { return !FThread.isNull(); }
    TlxFindFilesThread *Thread() const { return FThread; }

    int SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortAscending; }
    void lstFilesColumnClick(int Column);

    TlxFindFilesModel *Results() const { return FResults; }

    QLabel *lblCount = nullptr;
    QProgressBar *Animation = nullptr;
    QPushButton *btnPause = nullptr;
    QTreeView *lstFiles = nullptr;
    QLabel *lblStatus = nullptr;

signals:
    void OnFileSelect();
    void OnFileDblClick();

private:
    void ThreadFolders(const QStringList &Folders);
    void ThreadFilesFound(const QList<TFileData> &Files);
    void ThreadTerminated();
    void btnPauseClick();
    void lstFilesSelectItem();
    void lstFilesDblClick(const QModelIndex &Index);
    void DetachThread();

    QPointer<TlxFindFilesThread> FThread;
    TlxFindFilesModel *FResults = nullptr;
    QString FFilename;
    QString FSearchMasks = QStringLiteral("*.*");
    QStringList FSearchRoots;
    int FSortColumn = 0;
    bool FSortAscending = true;
};

// The reusable search: shows the search window modally and returns the file picked.
class TlxFindFilesDialog : public QObject
{
    Q_OBJECT
public:
    explicit TlxFindFilesDialog(QObject *parent = nullptr);

    QString Title = QStringLiteral("Search for Files");
    QString SearchMasks;
    QString OKButtonText = QStringLiteral("&OK");
    QStringList SearchRoots; // empty: every mounted file system
    QString Filename() const { return FFilename; }

    // True when the user chose a file with OK; Filename is then its full path.
    bool Execute(QWidget *Owner = nullptr);

private:
    QString FFilename;
};
