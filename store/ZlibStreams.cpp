/*
 * Wraps zlib deflate and inflate behind chunked source and sink callbacks, plus byte-array forms
 * built on them. Every stream is worked through two ZlibPieceSize stack buffers, with a guard
 * object that ends the zlib stream on any exit, exceptions from callbacks included. TZlibDeflater
 * keeps a single deflate state for repeated small inputs. Inflation enforces a size cap before any
 * bytes reach the sink, and tells damage, truncation and an overrun apart with separate
 * exceptions, which the result-code form maps to ZlibResult values.
 */
#include "store/ZlibStreams.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Ends a zlib stream on every path out, exceptions from a source or sink included.
struct DeflateGuard {
    z_stream &z;
    ~DeflateGuard() { deflateEnd(&z); }
};
// Constructed only after inflateInit has succeeded, so inflateEnd is only ever called on a stream
// that was started.
struct InflateGuard {
    z_stream &z;
    ~InflateGuard() { inflateEnd(&z); }
};

// Uses zlib's message for this stream when it has one, and otherwise the generic text for the
// return code.
QString zlibMessage(const z_stream &z, int rc)
{
    return QString::fromLatin1(z.msg ? z.msg : zError(rc));
}

// A source that hands out a byte array piece by piece.
ZlibSource arraySource(const QByteArray &data)
{
    // The lambda keeps a pointer into data, so data must outlive the source. Once the data is used
    // up it returns 0, which callers take as end of input.
    return [next = data.constData(), remaining = data.size()](char *buffer, qsizetype size) mutable {
        const qsizetype n = std::min(remaining, size);
        if (n > 0)
            std::memcpy(buffer, next, size_t(n));
        next += n;
        remaining -= n;
        return n;
    };
}

} // namespace

// Holds the z_stream out of line, so the header does not need zlib.h.
struct TZlibDeflater::State {
    z_stream z{};
};

TZlibDeflater::TZlibDeflater(int level)
    : FLevel(level)
{
}

// FState exists only after a successful deflateInit, so deflateEnd here is always balanced.
TZlibDeflater::~TZlibDeflater()
{
    if (FState) {
        deflateEnd(&FState->z);
        delete FState;
    }
}

// Inputs up to ZlibPieceSize reuse the kept state: it is reset between calls and compressed in one
// Z_FINISH call.
QByteArray TZlibDeflater::Deflate(const QByteArray &data)
{
    // Large streams gain nothing from a kept state and are worked in pieces instead.
    if (data.size() > ZlibPieceSize)
        return ZlibDeflate(data, FLevel);
    if (!FState) {
        // unique_ptr frees the state if deflateInit fails. FState is set only once initialisation
        // has succeeded.
        auto state = std::make_unique<State>();
        if (deflateInit(&state->z, FLevel) != Z_OK)
            throw EWFCompressionError(QStringLiteral("The compressor could not be started."));
        FState = state.release();
    } else if (deflateReset(&FState->z) != Z_OK) {
        throw EWFCompressionError(QStringLiteral("The compressor could not be restarted."));
    }
    z_stream &z = FState->z;
    // deflateBound is the worst-case output size, so a single Z_FINISH call is enough to finish
    // the stream.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    if (rc != Z_STREAM_END)
        throw EWFCompressionError(QStringLiteral("Compression failed: %1").arg(zlibMessage(z, rc)));
    // total_out restarts at zero with deflateReset, so it is exactly this call's output length.
    out.truncate(qsizetype(z.total_out));
    return out;
}

void ZlibDeflate(const ZlibSource &source, const ZlibSink &sink, int level)
{
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK)
        throw EWFCompressionError(QStringLiteral("The compressor could not be started."));
    DeflateGuard guard{z};

    char input[ZlibPieceSize];
    char piece[ZlibPieceSize];
    int flush = Z_NO_FLUSH;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // Input is only pulled while not finishing. A source result of 0 or less switches to
        // Z_FINISH, and repeated calls then drain the rest until Z_STREAM_END.
        if (z.avail_in == 0 && flush == Z_NO_FLUSH) {
            const qsizetype n = source(input, qsizetype(sizeof input));
            if (n <= 0) {
                flush = Z_FINISH;
            } else {
                z.next_in = reinterpret_cast<Bytef *>(input);
                z.avail_in = uInt(n);
            }
        }
        z.next_out = reinterpret_cast<Bytef *>(piece);
        z.avail_out = uInt(sizeof piece);
        rc = deflate(&z, flush);
        // Z_BUF_ERROR only means no progress was possible in this call and is not fatal here.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            throw EWFCompressionError(QStringLiteral("Compressing failed: %1").arg(zlibMessage(z, rc)));
        const qsizetype produced = qsizetype(sizeof piece - z.avail_out);
        if (produced > 0)
            sink(piece, produced);
    }
}

QByteArray ZlibDeflate(const QByteArray &data, int level)
{
    QByteArray out;
    // Small documents get their worst case at once; large ones grow as needed instead of reserving
    // more than they will probably use.
    out.reserve(qsizetype(compressBound(uLong(std::min<qsizetype>(data.size(), 1 << 20)))));
    // The reserve takes the compression bound of the first 1 MiB at most. Example: a 10 MiB input
    // reserves about 1 MiB and grows past that as needed.
    ZlibDeflate(arraySource(data), [&out](const char *bytes, qsizetype size) { out.append(bytes, size); }, level);
    return out;
}

void ZlibInflate(const ZlibSource &source, qint64 maxSize, const ZlibSink &sink)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw EWFCompressionError(QStringLiteral("The decompressor could not be started."));
    InflateGuard guard{z};

    char input[ZlibPieceSize];
    char piece[ZlibPieceSize];
    bool inputEnded = false;
    qint64 total = 0;
    for (;;) {
        // Input is only refilled when the previous chunk is used up. After the source reports its
        // end it is never called again.
        if (z.avail_in == 0 && !inputEnded) {
            const qsizetype n = source(input, qsizetype(sizeof input));
            if (n <= 0) {
                inputEnded = true;
            } else {
                z.next_in = reinterpret_cast<Bytef *>(input);
                z.avail_in = uInt(n);
            }
        }
        z.next_out = reinterpret_cast<Bytef *>(piece);
        z.avail_out = uInt(sizeof piece);
        const int rc = inflate(&z, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof piece - z.avail_out);
        if (produced > 0) {
            total += produced;
            // The total is checked before sink is called, so the sink never receives bytes past
            // maxSize.
            if (total > maxSize)
                throw EWFCompressionTooLarge(
                    QStringLiteral("The compressed data unpacks to more than %1 bytes.").arg(maxSize));
            sink(piece, produced);
        }
        // Bytes after the end of the stream are left unread and ignored.
        if (rc == Z_STREAM_END)
            return;
        // Either inflate could make no progress, or it produced nothing with all input consumed.
        // Example: a stream cut short returns Z_BUF_ERROR once the input has ended, and that
        // reports the missing end mark.
        if (rc == Z_BUF_ERROR || (rc == Z_OK && produced == 0 && z.avail_in == 0 && inputEnded)) {
            if (z.avail_in == 0 && inputEnded)
                throw EWFCompressionError(QStringLiteral("The compressed data ends before its end mark."));
            if (produced == 0)
                throw EWFCompressionError(QStringLiteral("The compressed data cannot be unpacked."));
            continue;
        }
        // Z_DATA_ERROR, Z_NEED_DICT and other failures all count as damage.
        if (rc != Z_OK)
            throw EWFCompressionError(QStringLiteral("The compressed data is damaged: %1").arg(zlibMessage(z, rc)));
    }
}

void ZlibInflate(const QByteArray &stream, qint64 maxSize, const ZlibSink &sink)
{
    ZlibInflate(arraySource(stream), maxSize, sink);
}

QByteArray ZlibInflate(const QByteArray &stream, qint64 maxSize)
{
    QByteArray out;
    ZlibInflate(stream, maxSize, [&out](const char *data, qsizetype size) { out.append(data, size); });
    return out;
}

// A cap overrun becomes TooLarge and any other compression error becomes Damaged. Output is
// cleared on both, so a caller never keeps partial data.
ZlibResult ZlibInflate(const QByteArray &Compressed, QByteArray &Output, qint64 MaxSize)
{
    Output.clear();
    ZlibResult result = ZlibResult::Ok;
    try {
        ZlibInflate(Compressed, MaxSize, [&](const char *data, qsizetype size) { Output.append(data, size); });
    } catch (const EWFCompressionTooLarge &) {
        result = ZlibResult::TooLarge;
    } catch (const EWFCompressionError &) {
        result = ZlibResult::Damaged;
    }
    if (result != ZlibResult::Ok)
        Output.clear();
    return result;
}
