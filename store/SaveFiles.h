#pragma once
// Writing a file whole or not at all. A disk that fills up takes part of a write and Qt reports that
// without a reason ("Unknown error"); QSaveFile::commit() flushes what is left in its buffer while it
// closes and puts the file in place even when that last write failed. These two close both gaps, so a
// full disk always leaves the old file and gives the system's own reason ("No space left on device").

#include <QString>

class QFileDevice;
class QSaveFile;

// Writes all of Size bytes; a short write is followed by another for the rest, which either goes in or
// is refused with the system's reason. Returns that reason, empty when everything went in.
QString WriteWhole(QFileDevice &Out, const char *Data, qint64 Size);

// Sends out what the buffer holds; returns the system's reason when it cannot, empty when it did.
QString FlushWhole(QFileDevice &Out);

// Sends out what the buffer holds, then puts the file in place. On failure the temporary file is
// discarded, the named file stays as it was, and the reason is returned; empty on success.
QString CommitWhole(QSaveFile &Out);
