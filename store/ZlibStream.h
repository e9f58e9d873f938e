#pragma once
// A result-code form of inflating, for readers of untrusted data that treat a damaged or oversized stream
// as an ordinary outcome (a message and the item dropped) rather than an error to raise. Compression and
// the exception form live in ZlibStreams.h.

#include "store/ZlibStreams.h"

#include <QByteArray>

enum class ZlibResult {
    Ok,
    Damaged,  // not a zlib stream, a bad checksum, or the stream ends early / has no end
    TooLarge, // inflating would pass the caller's cap
};

// Inflates one complete zlib stream; a truncated stream is Damaged. MaxSize caps the inflated size, and
// inflating stops as soon as it is passed. Output is cleared on failure. Bytes after the end of the stream
// are ignored.
ZlibResult ZlibInflate(const QByteArray &Compressed, QByteArray &Output, qint64 MaxSize);
