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
