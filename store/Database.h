#pragma once
// The project file's database connection and the bases of the row lists kept in memory.
//
// A project is one SQLite file. TWFDatabase is a thin owner of the connection: statements that change
// data report success as a bool and never throw, queries throw EWFDatabaseError. Every value reaches
// SQLite as a bound parameter (`?`), so no text taken from the user or a file is ever parsed as SQL.

#include "store/Errors.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class TOpenMark; // what tells other copies of the program that a connection has a file open

// Raised by a query that cannot be prepared or stepped, or that runs on a closed connection.
class EWFDatabaseError : public EWFError {
public:
    using EWFError::EWFError;
};

// ---------------------------------------------------------------------------------------------------
// Times: every stored time is a day count with a fraction, days since 30 December 1899 in local time.
// A negative count keeps its fraction as a positive time of day (-1.25 is 29 December 1899, 06:00),
// so values written by older tools read back as the same moment.

double DateTimeToDays(const QDateTime &dateTime); // an invalid QDateTime gives 0
QDateTime DaysToDateTime(double days);             // NaN, infinities and absurd values give an invalid QDateTime
double NowDays();                                  // the program's own "now", bound where a row is stamped
// A column default (for CREATE TABLE) that stamps a row inserted without a time the same way.
inline constexpr const char *NowDaysDefault = "(julianday('now','localtime') - 2415018.5)";

// Values bound to the `?` markers of a statement, in order. An invalid QVariant binds NULL; integers,
// bool, double, QString (UTF-8 TEXT), QByteArray (BLOB) and QDateTime (REAL day count) are accepted.
using TWFParams = QList<QVariant>;

// The first day of every stored day count.
QDate DayZero();

// Removes the journal files SQLite may keep beside a database file ("-journal", "-wal", "-shm"). A file
// put in place of a project must lose them, or SQLite would play the old file's journal back into it.
// A file of the program's own (a project or a backup) that has come to stand under such a name is never
// removed. False when one of them stays; why (when given) then says which and why, in the user's words.
bool RemoveJournalFiles(const QString &fileName, QString *why = nullptr);

// Empty when no file of the program's own (a project or a backup, told by its first bytes) stands where
// SQLite keeps a journal of fileName. Otherwise the message that says so: SQLite would take that file for
// fileName's journal and delete it when fileName is opened, so fileName must not be opened or replaced
// while it is there.
QString OwnFileAsJournal(const QString &fileName);

// Every file the store builds on its way to replacing a project (a new project, a compacted copy, a
// restored project, the copy a renamed project moves into) is a temporary file in the project's own folder named "TEMP", the project's file
// name, a dot and six letters or digits; SQLite may add its "-journal". When that name would not fit in
// the file system's limit for one name, the project's name in it is cut to its first bytes (never inside
// a character) followed by "~" and eight hexadecimal digits of a digest of the whole name, so it still
// stands for that project alone. The template for QTemporaryFile:
QString ProjectTempTemplate(const QString &fileName);
// True when name (a bare file name) is such a temporary of the project fileName, or its journal.
bool IsProjectTempName(const QString &fileName, const QString &name);
// Removes the temporaries of the project fileName that a process which died on its way left behind,
// and the copy named fileName + ".renaming" that a rename of an earlier version left: no other file is
// touched, whatever characters the project's name holds. Nothing is removed while another copy of the
// program has the project open or is putting a file in its place: it may be building one of them. The folder is read once, in the order the file
// system keeps it; a name that does not begin as those files' names do costs a comparison of its first
// bytes, so a project kept among thousands of other files opens as fast.
void RemoveStaleTemporaries(const QString &fileName);

// What a file of the program's own is, for the messages below.
enum class TFileKind { Project, Backup };

// Empty when fileName's name is one a project or a backup can have. Otherwise the message that says why
// not: SQLite takes a file named as another file's companion (that name followed by "-journal", "-wal",
// "-shm", or "-mj" and a super-journal's eight hexadecimal digits) for that file's, and deletes it when
// that file is opened; the store removes its own temporaries (ProjectTempTemplate: "TEMP", a name, a dot
// and six letters or digits) and an earlier version's "<name>.renaming" copy when the project they
// belong to is opened. Such a name is refused whether or not the other file is there, since it may be
// made later. existing says the file is there already and is being opened: the message then tells the
// user to rename it in a file manager, since the program does not open it.
QString ReservedFileName(const QString &fileName, TFileKind kind, bool existing = false);

// Empty when fileName can be a project's file: the file system takes its name together with the
// journal SQLite keeps beside it, and SQLite takes its path and the path of that journal, and (unless
// existing) those of the temporaries the project is built in. Otherwise the message that tells the user
// the name (or the path) is too long. Creation, compaction, restore and renaming ask this before they
// touch anything; opening asks it with existing, since a project there can be worked on, and the message
// then tells the user to rename or move the file in a file manager (the program cannot rename a project
// it cannot open).
QString ProjectNameTooLong(const QString &fileName, bool existing = false);

// ReservedFileName, then ProjectNameTooLong: empty when fileName can be made into a project.
QString ProjectNameProblem(const QString &fileName);

// Puts the finished file tempPath in place of target in one step: target is settled, tempPath is flushed
// to the disk and renamed over target, and the folder is flushed. Settling refuses an existing target
// that another connection has open ("<target> is open in another program. Close it there first."): a
// connection of the store, in this process or another copy of the program, whether or not it is doing
// anything with the file (each one marks its file while it is open, see TWFDatabase::Open), or any
// connection that holds a lock of SQLite's on it. Otherwise it takes the target's mark and SQLite's
// exclusive lock, which plays back a journal that an interrupted change left (SQLite's own recovery),
// and, holding both until the rename is made, removes what journal files are left beside it: none of
// them can then be hot, and no copy of the program opens the target meanwhile.
// A target whose interrupted change SQLite cannot undo (a file that cannot be written), or beside which a
// file of the program's own stands under a journal's name, is refused and left as it was, journal and
// all. rename may stand in for the system's rename (tests). False, with error set, when a step failed;
// target is then as it was, and errorNumber (when given) holds the system's error of a failed rename
// (0 otherwise).
bool ReplaceFile(const QString &tempPath, const QString &target, QString *error,
                 const std::function<bool(const QString &, const QString &)> &rename = {},
                 int *errorNumber = nullptr);

// True when both names lead to one existing file (same device and inode: links and ".." included).
bool IsSameExistingFile(const QString &a, const QString &b);

// ---------------------------------------------------------------------------------------------------
// An open, read-only result of OpenQuery. It is positioned on its first row when returned; read the
// columns of the current row by position, Next() to move on, until Eof(). Stepping errors throw.
class TWFQuery {
public:
    ~TWFQuery();
    TWFQuery(const TWFQuery &) = delete;
    TWFQuery &operator=(const TWFQuery &) = delete;

    bool Eof() const { return FEof; }
    void Next();

    int ColumnCount() const;
    bool IsNull(int column) const;
    int64_t AsInt64(int column) const; // NULL reads 0
    double AsDouble(int column) const; // NULL reads 0
    QString AsString(int column) const; // NULL reads empty
    QByteArray AsBlob(int column) const; // NULL reads empty

private:
    friend class TWFDatabase;
    TWFQuery(sqlite3 *db, sqlite3_stmt *stmt, std::shared_ptr<TOpenMark> mark);
    void step();

    sqlite3 *FDb;
    sqlite3_stmt *FStmt;
    // A query kept past the connection's Close still reads the file: it keeps the file marked open
    // (and the descriptor that marks it open) until it is finished.
    std::shared_ptr<TOpenMark> FMark;
    bool FEof = true;
};

// ---------------------------------------------------------------------------------------------------
class TWFDatabase;

// A statement kept prepared for running many times (bulk writes). Values are bound by position
// (1-based); Run steps it to its end, then resets it and clears the values. Failures give false and
// are kept in the database's LastError(); nothing is thrown.
class TWFStatement {
public:
    ~TWFStatement();
    TWFStatement(const TWFStatement &) = delete;
    TWFStatement &operator=(const TWFStatement &) = delete;

    bool BindNull(int pos);
    bool BindInt64(int pos, int64_t value);
    bool BindDouble(int pos, double value);
    bool BindText(int pos, const QString &value); // an empty text binds NULL
    bool BindBlob(int pos, const QByteArray &value); // an empty value binds NULL
    bool Run();

private:
    friend class TWFDatabase;
    TWFStatement(TWFDatabase *database, sqlite3_stmt *stmt);
    bool bound(int rc);

    TWFDatabase *FDatabase;
    sqlite3 *FDb; // the connection it was prepared on
    sqlite3_stmt *FStmt;
    bool FBindFailed = false;
};

// ---------------------------------------------------------------------------------------------------
class TWFDatabase {
public:
    // Written into every new project file's header so the file can be told from other SQLite files.
    static constexpr int32_t ApplicationID = 0x57464C44; // "WFLD"

    TWFDatabase();
    ~TWFDatabase();
    TWFDatabase(const TWFDatabase &) = delete;
    TWFDatabase &operator=(const TWFDatabase &) = delete;

    bool IsConnected() const { return FDb != nullptr; }
    // The path last given to Open or CreateNew; kept after Close.
    const QString &FileName() const { return FFileName; }
    bool ReadOnly() const { return FReadOnly; }

    // SQL literal of a text: "NULL" for an empty text, else single-quoted with every quote doubled.
    static QString QuoteStr(const QString &s);
    // QuoteStr of s cut to maxLen characters before the quotes are doubled.
    static QString QuoteStrMax(const QString &s, int maxLen);
    // s cut to at most maxLen UTF-16 units, never between the two halves of a surrogate pair.
    static QString CutText(const QString &s, int maxLen);
    // The bound counterpart of QuoteStrMax: NULL for an empty text, else the text cut to maxLen.
    static QVariant TextValue(const QString &s, int maxLen = 255);

    // Runs one statement; true when it ran to its end. Failures (closed connection, bad SQL, constraint)
    // give false and are kept in LastError(); nothing is thrown.
    bool Execute(const QString &sql, const TWFParams &params = {});
    // Prepares, binds and opens a query positioned on its first row. Throws EWFDatabaseError.
    std::unique_ptr<TWFQuery> OpenQuery(const QString &sql, const TWFParams &params = {});
    // One statement prepared for repeated runs; null (LastError set) when it cannot be prepared. After
    // the connection it was prepared on is closed, the statement only fails.
    std::unique_ptr<TWFStatement> Prepare(const QString &sql);

    int64_t LastInsertID() const; // rowid of the last successful INSERT on this connection
    int Changes() const;          // rows changed by the last finished statement
    // The connection itself, for tracing which statements run (tests, diagnostics); null when closed.
    sqlite3 *Handle() const { return FDb; }
    // Message of the most recent failure (kept until the next failure).
    const QString &LastError() const { return FLastError; }

    // Connects to an existing project file. Never creates a file; false for a missing path or a file
    // that is not an SQLite database (a read is forced to tell). FileName is set either way. While the
    // connection is open, the file (the real file, through any link) carries its mark: a shared lock of
    // the connection's own on a byte SQLite never locks, which tells the replace step of every copy of the
    // program that the file is open here. A file another copy is putting in place is waited for up to two
    // seconds and then opened as it now stands.
    bool Open(const QString &fileName);
    void Close();
    // Creates an empty project file in place of any file of that name and leaves it connected. The file
    // is built in a temporary file beside it (ProjectTempTemplate), where fill (when given) runs on the
    // connection, and only then renamed into place (ReplaceFile): however the work ends, the name holds
    // either what it held before or the whole new file. False when any step or fill failed; the name is
    // then unchanged unless Replaced() says otherwise. A name that cannot be a project's
    // (ProjectNameProblem) is refused before anything is done.
    bool CreateNew(const QString &fileName, const std::function<bool()> &fill = {});
    // Rewrites the file without free space: a copy is made beside it and renamed over it in one step.
    // On any failure the original file stays as it was and false is returned. Connected afterwards
    // whenever the file can be opened; when it cannot, LastError says so after the cause. A name too
    // long for a project (ProjectNameTooLong), or a file that another connection has open (in this
    // process or another copy of the program: "<file> is open in another program. Close it there
    // first."), is refused before anything is done. beforeCopy (when given) runs on the open connection
    // once the compaction was found possible, before the copy is made.
    bool Compact(const std::function<void()> &beforeCopy = {});
    // Gives the open project the name newFileName: a copy of it is built and put in place of any file
    // there (ReplaceFile, which settles a crashed project's journal first and refuses a file another
    // program holds), the connection moves to it, and only then is the file under the old name removed.
    // The copy is made as a temporary of the project's present name, in its own folder whenever the new
    // name is on the same file system, so that what a rename stopped on its way leaves is removed when
    // the project is next opened under that name. On failure the project is still open under its old
    // name, the file there untouched, and false is returned with LastError saying why; a file that stood
    // under the new name is then as it was, unless Replaced() says the copy took its place and only
    // opening it failed. A name that cannot be a project's (ProjectNameProblem), or the project's own, is
    // refused before anything is done. When the old file cannot be removed at the end, the rename still
    // succeeds, that file stays and OldFileKept() says why. Statements prepared before (Prepare) only
    // fail afterwards. beforeCopy (when given) runs on the open connection once the name was found fit,
    // before anything is copied; false from it stops the rename with LastError as it left it.
    bool Rename(const QString &newFileName, const std::function<bool()> &beforeCopy = {});
    // After a Rename that succeeded: why the file under the old name could not be removed, in the
    // system's words ("Permission denied"); empty when it was removed.
    const QString &OldFileKept() const { return FOldFileKept; }
    // After CreateNew, Compact or Rename: whether the new file took the project's name. It did when they
    // succeeded, and also when only connecting to it afterwards failed: they then return false, the
    // connection stays closed and LastError says that the file was made but could not be opened.
    bool Replaced() const { return FReplaced; }
    // Forgets what the last creation or compaction replaced; for a caller whose own operation stops
    // before it reaches either, so that Replaced() never speaks of an earlier one.
    void ClearReplaced() { FReplaced = false; }
    // After an Open that failed: whether it failed only because another copy of the program was putting a
    // file in the project's place and had not finished in time (the project itself may be sound).
    bool OpenWaitedOut() const { return FOpenWaitedOut; }

    // True when fileName is an SQLite database that holds every one of the named tables. The file is
    // opened read-only and nothing beside it is created.
    static bool HasTables(const QString &fileName, const QStringList &tables);

    // Inside a write transaction that has not written yet, a rollback journal beside the file belongs to
    // no one: a hot one was played back by the first read, so what is left is the empty or unusable
    // journal of a process that died as it began one. Removes it; false when it stays (or no write
    // transaction is open).
    bool RemoveUnusedJournal();

    // Transactions for bulk work; see TWFTransaction for the usual way to use them.
    bool InTransaction() const;
    bool BeginTransaction();
    bool Commit();
    bool Rollback();

    // The rename Compact uses to put the compacted copy in place; replaceable so tests can make it
    // fail. Returns true on success.
    using RenameFunction = std::function<bool(const QString &from, const QString &to)>;
    void SetRenameFunction(RenameFunction rename);

private:
    friend class TWFStatement;
    sqlite3_stmt *prepare(const QString &sql, const TWFParams &params); // null on failure (FLastError set)
    sqlite3_stmt *prepareOnly(const QString &sql);                       // the same, nothing bound
    bool connect(const QString &fileName, bool create);
    // Makes a new, empty temporary file of the project named tempOf (ProjectTempTemplate), first removing
    // what stopped work on that project left; its path in tempPath. False with LastError set (beginning
    // with failure) when it could not be made.
    bool makeTemporary(const QString &tempOf, const QString &failure, QString &tempPath);
    // Writes a copy of the open database, without free space, into the temporary file tempPath, with the
    // permissions of permissionsOf. False with LastError set (beginning with failure) when it could not
    // be made; nothing of it is then left.
    bool writeCopy(const QString &tempPath, const QString &permissionsOf, const QString &failure);
    void setError(const QString &message);
    void setSqliteError(const QString &context);

    sqlite3 *FDb = nullptr;
    std::shared_ptr<TOpenMark> FMark; // held while FDb is open, let go after it is closed
    QString FFileName;
    bool FReadOnly = false;
    QString FLastError;
    RenameFunction FRename;
    bool FReplaced = false;
    bool FOpenWaitedOut = false;
    QString FOldFileKept;
};

// Runs a block of statements in one transaction: begun by the constructor, rolled back by the destructor
// unless Commit() succeeded. Inside a transaction that is already open it joins it and leaves commit or
// rollback to the outer owner.
class TWFTransaction {
public:
    explicit TWFTransaction(TWFDatabase &database);
    ~TWFTransaction();
    TWFTransaction(const TWFTransaction &) = delete;
    TWFTransaction &operator=(const TWFTransaction &) = delete;

    bool Active() const { return FStarted || FJoined; }
    bool Commit();

private:
    TWFDatabase &FDatabase;
    bool FStarted = false; // this guard began the transaction
    bool FJoined = false;  // an outer transaction was already open
};

// ---------------------------------------------------------------------------------------------------
// A row of a table held in memory. A row without a database (detached) changes only memory.
class TWFDatabaseItem {
public:
    explicit TWFDatabaseItem(TWFDatabase *database = nullptr)
        : Database(database)
    {
    }
    virtual ~TWFDatabaseItem() = default;
    TWFDatabaseItem(const TWFDatabaseItem &) = delete;
    TWFDatabaseItem &operator=(const TWFDatabaseItem &) = delete;

    TWFDatabase *Database = nullptr;
    qint64 ID = 0; // 0 while the row is not stored; row IDs are 64-bit in SQLite

protected:
    // Runs a statement that changes this item's row; nothing is run for an item outside a database.
    // Throws EWFDatabaseError when the row cannot be written, so a setter that writes first keeps in
    // memory the value the row still has.
    void WriteRow(const QString &sql, const TWFParams &params) const;
};

// The object that stands for one table: owns the rows it holds in memory and knows whether they are
// in ascending ID order, so lookups by ID can search by halving.
class TWFDatabaseItems {
public:
    using CompareFunction = std::function<int(const TWFDatabaseItem *, const TWFDatabaseItem *)>;

    explicit TWFDatabaseItems(TWFDatabase *database);
    virtual ~TWFDatabaseItems();
    TWFDatabaseItems(const TWFDatabaseItems &) = delete;
    TWFDatabaseItems &operator=(const TWFDatabaseItems &) = delete;

    virtual bool CreateTable(); // creates the table(s) in a new project file
    virtual void Purge();       // removes rows marked deleted
    virtual bool Load();        // base: frees every row, Sorted true
    virtual bool Save();        // writes state held only in memory

    TWFDatabase *Database() const { return FDatabase; }
    bool Sorted() const { return FSorted; }
    int Count() const { return int(FList.size()); }
    TWFDatabaseItem *GetItem(int index) const; // null out of range
    void Clear();                              // frees every row; Sorted unchanged
    void SortByID();
    void Sort(const CompareFunction &compare); // Sorted false afterwards
    // Null when absent. Sorts the list into ID order first when it is not known to be in it.
    TWFDatabaseItem *FindByID(qint64 id);
    int Add(TWFDatabaseItem *item); // takes ownership; returns the index; Sorted false
    void Remove(TWFDatabaseItem *item); // takes the row out and frees it
    // Takes out and frees every row the predicate picks, in one pass; the others keep their order.
    void RemoveIf(const std::function<bool(const TWFDatabaseItem *)> &picked);
    int IndexOf(const TWFDatabaseItem *item) const;

protected:
    TWFDatabase *FDatabase;
    std::vector<std::unique_ptr<TWFDatabaseItem>> FList;
    bool FSorted = false;
};
