#pragma once
// Stored documents, views and pictures are zlib streams (header, deflate data, Adler-32) at level 6,
// worked through in 32 KB pieces. Inflating untrusted bytes is capped and a stream that stops before
// its end is an error, never a silently short result.

#include "store/Errors.h"

#include <QByteArray>

#include <functional>

class EWFCompressionError : public EWFError {
public:
    using EWFError::EWFError;
};

inline constexpr int ZlibLevel = 6;
inline constexpr qsizetype ZlibPieceSize = 32 * 1024;

// One complete zlib stream of data. Throws EWFCompressionError when zlib fails (out of memory).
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
// EWFCompressionError for damaged data, a stream without its end, or output beyond maxSize bytes;
// whatever reached the sink before stays there. Bytes after the end of the stream are ignored.
using ZlibSink = std::function<void(const char *data, qsizetype size)>;
void ZlibInflate(const QByteArray &stream, qint64 maxSize, const ZlibSink &sink);
QByteArray ZlibInflate(const QByteArray &stream, qint64 maxSize);
