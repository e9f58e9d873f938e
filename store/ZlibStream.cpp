#include "store/ZlibStream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

QByteArray ZlibDeflate(const QByteArray &Data)
{
    z_stream zs{};
    if (deflateInit(&zs, 6) != Z_OK)
        return {};

    QByteArray out;
    out.reserve(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(Data.size()))));
    auto *in = reinterpret_cast<const Bytef *>(Data.constData());
    qsizetype remaining = Data.size();
    unsigned char piece[ZlibPieceSize];
    int rc = Z_OK;
    do {
        const uInt chunk = static_cast<uInt>(std::min<qsizetype>(remaining, ZlibPieceSize));
        zs.next_in = const_cast<Bytef *>(in);
        zs.avail_in = chunk;
        in += chunk;
        remaining -= chunk;
        const int flush = remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = piece;
            zs.avail_out = sizeof piece;
            rc = deflate(&zs, flush);
            out.append(reinterpret_cast<const char *>(piece), static_cast<qsizetype>(sizeof piece - zs.avail_out));
        } while (zs.avail_out == 0);
    } while (remaining > 0 || rc != Z_STREAM_END);
    deflateEnd(&zs);
    return out;
}

ZlibResult ZlibInflate(const QByteArray &Compressed, QByteArray &Output, qint64 MaxSize)
{
    Output.clear();
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return ZlibResult::Damaged;

    auto *in = reinterpret_cast<const Bytef *>(Compressed.constData());
    qsizetype remaining = Compressed.size();
    unsigned char piece[ZlibPieceSize];
    ZlibResult result = ZlibResult::Damaged;
    int rc = Z_OK;
    for (;;) {
        if (zs.avail_in == 0 && remaining > 0) {
            const uInt chunk = static_cast<uInt>(std::min<qsizetype>(remaining, ZlibPieceSize));
            zs.next_in = const_cast<Bytef *>(in);
            zs.avail_in = chunk;
            in += chunk;
            remaining -= chunk;
        }
        const uInt availInBefore = zs.avail_in;
        zs.next_out = piece;
        zs.avail_out = sizeof piece;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            break;
        const qsizetype produced = static_cast<qsizetype>(sizeof piece - zs.avail_out);
        if (Output.size() + produced > MaxSize) {
            result = ZlibResult::TooLarge;
            break;
        }
        Output.append(reinterpret_cast<const char *>(piece), produced);
        if (rc == Z_STREAM_END) {
            result = ZlibResult::Ok;
            break;
        }
        // No progress and nothing more to feed: the stream was cut short.
        if (produced == 0 && zs.avail_in == availInBefore && remaining == 0)
            break;
    }
    inflateEnd(&zs);
    if (result != ZlibResult::Ok)
        Output.clear();
    return result;
}
