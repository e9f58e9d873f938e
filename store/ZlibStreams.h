#pragma once
// Stored documents, views, pictures and backups are zlib streams (header, deflate data, Adler-32) at
// level 6, worked through in 32 KB pieces. Inflating untrusted bytes is capped and a stream that stops
// before its end is an error, never a silently short result. This unit is the program's one zlib loop:
// in memory, from and to files, and a result-code form for readers that drop a damaged item quietly.

#include "store/Errors.h"

#include <QByteArray>

#include <functional>

class EWFCompressionError : public EWFError {
public:
    using EWFError::EWFError;
};

// Inflating would pass the caller's cap: told apart from damage, since the data may be sound.
class EWFCompressionTooLarge : public EWFCompressionError {
public:
    using EWFCompressionError::EWFCompressionError;
};

inline constexpr int ZlibLevel = 6;
inline constexpr qsizetype ZlibPieceSize = 32 * 1024;

// Fills buffer with up to size bytes of input and returns how many; 0 (or less) at the end of the
// input. May throw to stop the work; the exception passes through unchanged.
using ZlibSource = std::function<qsizetype(char *buffer, qsizetype size)>;
// Takes each piece of output as it is made. May throw to stop the work, likewise.
using ZlibSink = std::function<void(const char *data, qsizetype size)>;

// One complete zlib stream of all the source's input. Throws EWFCompressionError when zlib fails
// (out of memory).
void ZlibDeflate(const ZlibSource &source, const ZlibSink &sink, int level = ZlibLevel);
QByteArray ZlibDeflate(const QByteArray &data, int level = ZlibLevel);

// A compressor kept for many small streams in a row (an import's documents): starting zlib allocates
// and clears a few hundred KB, which costs more than compressing a short text. Gives the same stream
// as ZlibDeflate at the same level. Not for use from two threads at once.
class TZlibDeflater {
public:
    explicit TZlibDeflater(int level = ZlibLevel);
    ~TZlibDeflater();
    TZlibDeflater(const TZlibDeflater &) = delete;
    TZlibDeflater &operator=(const TZlibDeflater &) = delete;

    // One complete zlib stream of data. Throws EWFCompressionError when zlib fails.
    QByteArray Deflate(const QByteArray &data);

private:
    struct State;
    State *FState = nullptr;
    int FLevel;
};

// Inflates one zlib stream, handing each piece of output to sink as it is made. Throws
// EWFCompressionError for damaged data or a stream without its end, EWFCompressionTooLarge as soon as
// the output passes maxSize bytes; whatever reached the sink before stays there. Input after the end of
// the stream is ignored.
void ZlibInflate(const ZlibSource &source, qint64 maxSize, const ZlibSink &sink);
void ZlibInflate(const QByteArray &stream, qint64 maxSize, const ZlibSink &sink);
QByteArray ZlibInflate(const QByteArray &stream, qint64 maxSize);

// The result-code form, for readers of untrusted data that treat a damaged or oversized stream as an
// ordinary outcome (a message and the item dropped) rather than an error to raise.
enum class ZlibResult {
    Ok,
    Damaged,  // not a zlib stream, a bad checksum, or the stream ends early / has no end
    TooLarge, // inflating would pass the caller's cap
};
// Output is cleared on failure.
ZlibResult ZlibInflate(const QByteArray &Compressed, QByteArray &Output, qint64 MaxSize);
