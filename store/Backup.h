#pragma once
// Backup and restore of a closed project file. A backup (".wfbk") is one file, little-endian:
//   offset 0   10 bytes  "WFBACKUP1" and a NUL
//   offset 10   8 bytes  time of the backup, IEEE double, days since 30 Dec 1899, local time
//   offset 18   4 bytes  N = length of the project path + 1, signed 32-bit
//   offset 22   N bytes  the project path (8-bit, the file system's own encoding) and a NUL
//   offset 22+N          the whole project file as one zlib stream (level 6)
// The time is written and never read; the path is only the suggested name when restoring.
//
// Both directions write through a temporary file in the target's folder that is renamed over the
// target only once everything was written (and, restoring, found to be a project), so a failure at any
// point leaves an existing file as it was.

#include "store/Errors.h"

#include <QString>
#include <cstdint>
#include <optional>

class QIODevice;

// Raised when a file cannot be read or written, or when a backup's compressed part is damaged.
class EBackupError : public EWFError
{
public:
    using EWFError::EWFError;
};

inline constexpr char BackupSignature[10] = {'W', 'F', 'B', 'A', 'C', 'K', 'U', 'P', '1', '\0'};
inline constexpr int BackupFixedHeaderSize = 22; // signature, time, N
// The longest path a backup may name (N counts the NUL). Anything longer is a damaged header.
inline constexpr int32_t MaxBackupPathBytes = 32768;

inline constexpr char InvalidBackupMessage[] = "Invalid Wrenfold Backup file.";

// What a valid backup header holds.
struct TBackupHeader {
    double Time = 0;         // days since 30 Dec 1899, local time
    QString ProjectPath;     // the suggested name for restoring
    qint64 DataOffset = 0;   // where the zlib stream starts (22 + N)
};

// A save dialog as the backup and restore commands ask for it; the workspace shows the real one.
struct TSaveFileRequest {
    QString Title;
    QString Filter;     // Qt filter syntax ("Name (*.ext);;All Files (*.*)")
    QString DefaultExt; // added (with a dot) to a chosen name that has no suffix
    QString FileName;   // suggested name; may be empty
    // Options every such dialog uses: prompt before overwriting, no read-only box, the path must exist,
    // resizable. They are the dialog's own business; listed here so an implementation can honour them.
};

// The user interaction of backing up and restoring. The store has no widgets: the workspace plugs its
// prompts in, tests answer with scripts.
class TBackupChooser
{
public:
    virtual ~TBackupChooser() = default;
    // The chosen file name, or empty when the user cancelled.
    virtual QString chooseSaveFile(const TSaveFileRequest &request) = 0;
    // A warning box with an OK button.
    virtual void warning(const QString &text) = 0;
    // Long work starts or ends (the hourglass cursor).
    virtual void busy(bool on) { (void)on; }
};

// Writes a backup of projectFile into backupFile. Raises EBackupError when either file cannot be read
// or written, or when backupFile's name is one a backup cannot have (ReservedFileName); backupFile is
// then unchanged.
void WriteBackupFile(const QString &projectFile, const QString &backupFile, double backupTime);

// Reads and checks the header of a backup. nullopt when the signature is wrong or the stored path
// length is out of range; raises EBackupError when the file cannot be read.
std::optional<TBackupHeader> ReadBackupHeader(const QString &backupFile);

// The most a restored project may unpack to: far above any project's size, it stops a damaged or
// crafted backup from filling the disk.
inline constexpr qint64 MaxRestoredProjectBytes = 8LL * 1024 * 1024 * 1024;

// Inflates the project held in backupFile (whose header has been read) into projectFile. The stream must
// be complete and undamaged, unpack to no more than maxProjectBytes and be a project database (an SQLite
// file with the project's tables), projectFile's name must be one a project can have (ProjectNameProblem)
// and the file there must let itself be replaced (ReplaceFile); otherwise EBackupError is raised and
// projectFile is unchanged.
void ExtractBackup(const QString &backupFile, const TBackupHeader &header, const QString &projectFile,
                   qint64 maxProjectBytes = MaxRestoredProjectBytes);

// Asks for a backup file name and writes the backup. backupFile is the written file, or empty when the
// user cancelled, chose the project file itself or a name a backup cannot have (the chooser's warning
// says why). Errors raise EBackupError. The caller closes the project first and reopens it afterwards.
void BackupProject(const QString &projectFile, QString &backupFile, TBackupChooser &chooser);

// Checks the backup, asks where to put the project and writes it there. projectFile is the written
// project, or empty when the backup was invalid, the user cancelled, chose the backup file itself or a
// name a project cannot have (the chooser's warning says why).
// A damaged compressed part or a read or write error raises EBackupError.
void RestoreProject(const QString &backupFile, QString &projectFile, TBackupChooser &chooser);
