#pragma once
// zlib-format streams (two-byte header, deflate data, Adler-32) as every stored stream of a project uses them:
// topic documents, stored views, pictures inside documents, backups and event packs. Compression is always
// level 6, so a stream starts with the bytes 78 9C. Work is done in pieces of 32 KB.

#include <QByteArray>
#include <cstdint>

enum class ZlibResult {
    Ok,
    Damaged,  // not a zlib stream, a bad checksum, or the stream ends early / has no end
    TooLarge, // inflating would pass the caller's cap
};

// The size of the pieces in which data is fed to and taken from zlib.
inline constexpr int ZlibPieceSize = 32 * 1024;

// Deflates Data at level 6 into one zlib stream. Never fails for input that fits in memory.
QByteArray ZlibDeflate(const QByteArray &Data);

// Inflates one complete zlib stream. The stream must end (Z_STREAM_END): a truncated stream is Damaged.
// MaxSize caps the inflated size so untrusted input cannot exhaust memory; Output is cleared on failure.
// Bytes after the end of the stream are ignored.
ZlibResult ZlibInflate(const QByteArray &Compressed, QByteArray &Output, qint64 MaxSize);
