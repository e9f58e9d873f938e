#pragma once
// A SQLite VFS for tests that forwards to the system's default VFS but can make the n-th write to a
// chosen file fail, as a full disk would. Installed as the default VFS while a FaultVfsScope lives, so
// every connection opened meanwhile (and every file a VACUUM INTO creates) goes through it. It can also
// tell a test of every call that changes a file (open, write, sync, truncate, delete) before it is made,
// so a test can stop the process at each of them.

#include "common/TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cstring>
#include <functional>

namespace faultvfs {

struct State {
    sqlite3_vfs *base = nullptr;
    QByteArray nameContains; // only files whose path contains this are watched (empty: all)
    int failAtWrite = 0;     // 1-based write to fail; 0 = never
    int failCode = SQLITE_IOERR_WRITE; // what the failed write returns (SQLITE_FULL for a full disk)
    bool staysFailing = false; // every later write fails too, as on a disk that stays full
    int writes = 0;          // writes seen to watched files
    bool failed = false;     // a write was failed
    // Syncs are answered at once without reaching the disk: for tests that kill the process but not the
    // machine, where what was written survives in the page cache anyway.
    bool skipSyncs = false;
    // Told of every open, write, sync, truncate and delete of any file, before it is made.
    std::function<void(const char *call, const char *path)> onChange;
    // Asked before every open; true makes it fail as a file that cannot be opened.
    std::function<bool(const char *path)> refuseOpen;
    // Asked before every open; true opens the file for reading only, as the system does with a file that
    // cannot be written (read-only, or immutable): SQLite then can read it but not change it.
    std::function<bool(const char *path)> readOnly;
};

inline State &state()
{
    static State s;
    return s;
}

struct File {
    sqlite3_file base;   // our methods
    bool watched;
    const char *name;    // as SQLite passed it; valid while the file is open
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

inline File *self(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f);
}

inline int xClose(sqlite3_file *f)
{
    sqlite3_file *r = self(f)->real();
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
inline int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 o)
{
    sqlite3_file *r = self(f)->real();
    return r->pMethods->xRead(r, p, n, o);
}
inline void changing(const char *call, const char *path)
{
    if (state().onChange)
        state().onChange(call, path ? path : "");
}

inline int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 o)
{
    File *file = self(f);
    changing("write", file->name);
    if (file->watched) {
        State &s = state();
        ++s.writes;
        if (s.failAtWrite > 0 && (s.writes == s.failAtWrite || (s.staysFailing && s.writes > s.failAtWrite))) {
            s.failed = true;
            return s.failCode;
        }
    }
    sqlite3_file *r = file->real();
    return r->pMethods->xWrite(r, p, n, o);
}
inline int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    changing("truncate", self(f)->name);
    sqlite3_file *r = self(f)->real();
    return r->pMethods->xTruncate(r, size);
}
inline int xSync(sqlite3_file *f, int flags)
{
    changing("sync", self(f)->name);
    if (state().skipSyncs)
        return SQLITE_OK;
    sqlite3_file *r = self(f)->real();
    return r->pMethods->xSync(r, flags);
}
inline int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    sqlite3_file *r = self(f)->real();
    return r->pMethods->xFileSize(r, size);
}
inline int xLock(sqlite3_file *f, int l)
{
    sqlite3_file *r = self(f)->real();
    return r->pMethods->xLock(r, l);
}
inline int xUnlock(sqlite3_file *f, int l)
{
    sqlite3_file *r = self(f)->real();
    return r->pMethods->xUnlock(r, l);
}
inline int xCheckReservedLock(sqlite3_file *f, int *out)
{
    sqlite3_file *r = self(f)->real();
    return r->pMethods->xCheckReservedLock(r, out);
}
inline int xFileControl(sqlite3_file *f, int op, void *arg)
{
    sqlite3_file *r = self(f)->real();
    return r->pMethods->xFileControl(r, op, arg);
}
inline int xSectorSize(sqlite3_file *f)
{
    sqlite3_file *r = self(f)->real();
    return r->pMethods->xSectorSize(r);
}
inline int xDeviceCharacteristics(sqlite3_file *f)
{
    sqlite3_file *r = self(f)->real();
    return r->pMethods->xDeviceCharacteristics(r);
}

// Version 1 methods: no shared memory, so connections use rollback journals (the store never asks
// for WAL) and memory mapping is off; every write passes through xWrite.
inline const sqlite3_io_methods methods = {
    1,           xClose,     xRead,       xWrite,          xTruncate,          xSync,
    xFileSize,   xLock,      xUnlock,     xCheckReservedLock, xFileControl,    xSectorSize,
    xDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

inline int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    State &s = state();
    File *file = self(f);
    file->base.pMethods = nullptr;
    file->watched = name && (s.nameContains.isEmpty() || std::strstr(name, s.nameContains.constData()));
    file->name = name;
    changing("open", name);
    if (s.refuseOpen && name && s.refuseOpen(name))
        return SQLITE_CANTOPEN;
    if (s.readOnly && name && (flags & SQLITE_OPEN_READWRITE) && s.readOnly(name))
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    sqlite3_file *r = file->real();
    std::memset(r, 0, size_t(s.base->szOsFile));
    const int rc = s.base->xOpen(s.base, name, r, flags, outFlags);
    if (rc == SQLITE_OK || r->pMethods)
        file->base.pMethods = &methods;
    return rc;
}

inline sqlite3_vfs &vfs()
{
    static sqlite3_vfs v = [] {
        sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
        state().base = base;
        sqlite3_vfs copy = *base;
        copy.iVersion = 1; // only the forwarded calls below
        copy.szOsFile = int(sizeof(File)) + base->szOsFile;
        copy.zName = "wrenfold-faults";
        copy.pAppData = nullptr;
        copy.xOpen = xOpen;
        copy.xDelete = [](sqlite3_vfs *, const char *n, int d) {
            changing("delete", n);
            return state().base->xDelete(state().base, n, state().skipSyncs ? 0 : d);
        };
        copy.xAccess = [](sqlite3_vfs *, const char *n, int fl, int *o) {
            return state().base->xAccess(state().base, n, fl, o);
        };
        copy.xFullPathname = [](sqlite3_vfs *, const char *n, int sz, char *o) {
            return state().base->xFullPathname(state().base, n, sz, o);
        };
        copy.xDlOpen = [](sqlite3_vfs *, const char *n) { return state().base->xDlOpen(state().base, n); };
        copy.xDlError = [](sqlite3_vfs *, int n, char *m) { state().base->xDlError(state().base, n, m); };
        copy.xDlSym = [](sqlite3_vfs *, void *h, const char *s) { return state().base->xDlSym(state().base, h, s); };
        copy.xDlClose = [](sqlite3_vfs *, void *h) { state().base->xDlClose(state().base, h); };
        copy.xRandomness = [](sqlite3_vfs *, int n, char *o) { return state().base->xRandomness(state().base, n, o); };
        copy.xSleep = [](sqlite3_vfs *, int us) { return state().base->xSleep(state().base, us); };
        copy.xCurrentTime = [](sqlite3_vfs *, double *t) { return state().base->xCurrentTime(state().base, t); };
        copy.xGetLastError = [](sqlite3_vfs *, int n, char *m) {
            return state().base->xGetLastError(state().base, n, m);
        };
        return copy;
    }();
    return v;
}

} // namespace faultvfs

// Makes the fault VFS the default for its lifetime. Open connections after creating it.
class FaultVfsScope
{
public:
    FaultVfsScope(const QByteArray &nameContains, int failAtWrite, int failCode = SQLITE_IOERR_WRITE,
                  bool staysFailing = false)
    {
        sqlite3_vfs &v = faultvfs::vfs();
        faultvfs::State &s = faultvfs::state();
        s.nameContains = nameContains;
        s.failAtWrite = failAtWrite;
        s.failCode = failCode;
        s.staysFailing = staysFailing;
        s.skipSyncs = false;
        s.writes = 0;
        s.failed = false;
        FPrevious = sqlite3_vfs_find(nullptr);
        sqlite3_vfs_register(&v, 1);
    }
    ~FaultVfsScope()
    {
        faultvfs::state().onChange = nullptr;
        faultvfs::state().refuseOpen = nullptr;
        faultvfs::state().readOnly = nullptr;
        faultvfs::state().skipSyncs = false;
        sqlite3_vfs_unregister(&faultvfs::vfs());
        if (FPrevious && FPrevious != &faultvfs::vfs())
            sqlite3_vfs_register(FPrevious, 1);
    }
    int writes() const { return faultvfs::state().writes; }
    bool failed() const { return faultvfs::state().failed; }
    void skipSyncs() { faultvfs::state().skipSyncs = true; }
    void onChange(std::function<void(const char *call, const char *path)> tell)
    {
        faultvfs::state().onChange = std::move(tell);
    }
    void refuseOpens(std::function<bool(const char *path)> refuse) { faultvfs::state().refuseOpen = std::move(refuse); }
    void openReadOnly(std::function<bool(const char *path)> readOnly) { faultvfs::state().readOnly = std::move(readOnly); }

private:
    sqlite3_vfs *FPrevious = nullptr;
};

// Runs a command during which the files named refuse to open once the store has come to put a new file
// in place (its commit step): a disk that stops answering between the rename and the next open. With
// renameFails the rename itself is refused too, so the old file stays and cannot be opened again.
inline void RunRefusingOpensAfterTheRename(const QStringList &files, const std::function<void()> &command,
                                           bool renameFails = false)
{
    bool renamed = false;
    HookScope hook([&](TFileStep step, const QString &) {
        renamed = renamed || step == TFileStep::Commit;
        return !(renameFails && step == TFileStep::Commit);
    });
    FaultVfsScope vfs("", 0);
    vfs.refuseOpens([&](const char *name) { return renamed && files.contains(QString::fromUtf8(name)); });
    command();
}
