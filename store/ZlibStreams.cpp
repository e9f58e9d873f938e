#include "store/ZlibStreams.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

// Ends a zlib stream on every path out, exceptions from a sink included.
struct DeflateGuard {
    z_stream &z;
    ~DeflateGuard() { deflateEnd(&z); }
};
struct InflateGuard {
    z_stream &z;
    ~InflateGuard() { inflateEnd(&z); }
};

QString zlibMessage(const z_stream &z, int rc)
{
    return QString::fromLatin1(z.msg ? z.msg : zError(rc));
}

} // namespace

struct TZlibDeflater::State {
    z_stream z{};
};

TZlibDeflater::TZlibDeflater(int level)
    : FLevel(level)
{
}

TZlibDeflater::~TZlibDeflater()
{
    if (FState) {
        deflateEnd(&FState->z);
        delete FState;
    }
}

QByteArray TZlibDeflater::Deflate(const QByteArray &data)
{
    // Large streams gain nothing from a kept state and are worked in pieces instead.
    if (data.size() > ZlibPieceSize)
        return ZlibDeflate(data, FLevel);
    if (!FState) {
        auto state = std::make_unique<State>();
        if (deflateInit(&state->z, FLevel) != Z_OK)
            throw EWFCompressionError(QStringLiteral("The compressor could not be started."));
        FState = state.release();
    } else if (deflateReset(&FState->z) != Z_OK) {
        throw EWFCompressionError(QStringLiteral("The compressor could not be restarted."));
    }
    z_stream &z = FState->z;
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    if (rc != Z_STREAM_END)
        throw EWFCompressionError(QStringLiteral("Compression failed: %1").arg(zlibMessage(z, rc)));
    out.truncate(qsizetype(z.total_out));
    return out;
}

QByteArray ZlibDeflate(const QByteArray &data, int level)
{
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK)
        throw EWFCompressionError(QStringLiteral("The compressor could not be started."));
    DeflateGuard guard{z};

    QByteArray out;
    // Small documents get their worst case at once; large ones grow as needed instead of reserving
    // more than they will probably use.
    out.reserve(qsizetype(deflateBound(&z, uLong(std::min<qsizetype>(data.size(), 1 << 20)))));
    char piece[ZlibPieceSize];
    const char *next = data.constData();
    qsizetype remaining = data.size();
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0 && remaining > 0) {
            const qsizetype n = std::min(remaining, ZlibPieceSize);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(next));
            z.avail_in = uInt(n);
            next += n;
            remaining -= n;
        }
        z.next_out = reinterpret_cast<Bytef *>(piece);
        z.avail_out = uInt(sizeof piece);
        rc = deflate(&z, remaining == 0 ? Z_FINISH : Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            throw EWFCompressionError(QStringLiteral("Compressing failed: %1").arg(zlibMessage(z, rc)));
        out.append(piece, qsizetype(sizeof piece - z.avail_out));
    }
    return out;
}

void ZlibInflate(const QByteArray &stream, qint64 maxSize, const ZlibSink &sink)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw EWFCompressionError(QStringLiteral("The decompressor could not be started."));
    InflateGuard guard{z};

    char piece[ZlibPieceSize];
    const char *next = stream.constData();
    qsizetype remaining = stream.size();
    qint64 total = 0;
    for (;;) {
        if (z.avail_in == 0 && remaining > 0) {
            const qsizetype n = std::min(remaining, ZlibPieceSize);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(next));
            z.avail_in = uInt(n);
            next += n;
            remaining -= n;
        }
        z.next_out = reinterpret_cast<Bytef *>(piece);
        z.avail_out = uInt(sizeof piece);
        const int rc = inflate(&z, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof piece - z.avail_out);
        if (produced > 0) {
            total += produced;
            if (total > maxSize)
                throw EWFCompressionError(QStringLiteral("The compressed data unpacks to more than %1 bytes.").arg(maxSize));
            sink(piece, produced);
        }
        if (rc == Z_STREAM_END)
            return;
        if (rc == Z_BUF_ERROR || (rc == Z_OK && produced == 0 && z.avail_in == 0 && remaining == 0)) {
            if (z.avail_in == 0 && remaining == 0)
                throw EWFCompressionError(QStringLiteral("The compressed data ends before its end mark."));
            if (produced == 0)
                throw EWFCompressionError(QStringLiteral("The compressed data cannot be unpacked."));
            continue;
        }
        if (rc != Z_OK)
            throw EWFCompressionError(QStringLiteral("The compressed data is damaged: %1").arg(zlibMessage(z, rc)));
    }
}

QByteArray ZlibInflate(const QByteArray &stream, qint64 maxSize)
{
    QByteArray out;
    ZlibInflate(stream, maxSize, [&out](const char *data, qsizetype size) { out.append(data, size); });
    return out;
}
