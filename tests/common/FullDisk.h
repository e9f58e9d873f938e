#pragma once
// A disk that fills up, for the tests of what writes files: while a TFullDisk lives, writes into files under its folder
// fail with "No space left on device" once Room bytes have gone in, exactly where the system would fail
// them (the write calls under Qt's own buffering), so that a reason lost on the way up shows.

#include <QString>

class TFullDisk
{
public:
    TFullDisk(const QString &Folder, long long Room);
    ~TFullDisk();
    TFullDisk(const TFullDisk &) = delete;
    TFullDisk &operator=(const TFullDisk &) = delete;

    // How many writes were refused.
    int Refused() const;
};

// A disk that takes every write but cannot flush: while a TFailingFlush lives, fsync of files whose name
// (without the folder) begins with NamePrefix fails with Error, as it does on a disk that found no room
// for what it held back, or could not write it. SQLite flushes with fdatasync, which is left alone, so
// only the program's own flushes fail.
class TFailingFlush
{
public:
    TFailingFlush(const QString &NamePrefix, int Error);
    ~TFailingFlush();
    TFailingFlush(const TFailingFlush &) = delete;
    TFailingFlush &operator=(const TFailingFlush &) = delete;

    // How many flushes were refused.
    int Refused() const;
};
