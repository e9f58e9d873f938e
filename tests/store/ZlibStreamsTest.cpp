#include "store/ZlibStreams.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

namespace {

QByteArray Noise(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (char &c : out)
        c = static_cast<char>(gen.bounded(256));
    return out;
}

} // namespace

TEST(ZlibStream, RoundTripsAcrossPiecesWithTheLevel6Header)
{
    // Sizes around the 32 KB piece size catch off-by-one errors in the feeding loops.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(ZlibPieceSize - 1), qsizetype(ZlibPieceSize),
                                 qsizetype(ZlibPieceSize + 1), qsizetype(5 * ZlibPieceSize + 7)}) {
        SCOPED_TRACE(size);
        const QByteArray data = Noise(size, static_cast<quint32>(size) + 1);
        const QByteArray packed = ZlibDeflate(data);
        ASSERT_GE(packed.size(), 2);
        EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);
        EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x9C);
        QByteArray back;
        ASSERT_EQ(ZlibInflate(packed, back, 1 << 24), ZlibResult::Ok);
        EXPECT_EQ(back, data);
    }
}

TEST(ZlibStream, RefusesDamagedTruncatedAndOversizedStreams)
{
    const QByteArray data = QByteArray(300000, 'x') + Noise(70000, 7);
    const QByteArray packed = ZlibDeflate(data);
    QByteArray out;

    // Cut short anywhere: never a partial success.
    for (const qsizetype keep : {qsizetype(0), qsizetype(1), qsizetype(2), packed.size() / 2, packed.size() - 1}) {
        SCOPED_TRACE(keep);
        EXPECT_EQ(ZlibInflate(packed.left(keep), out, 1 << 24), ZlibResult::Damaged);
        EXPECT_TRUE(out.isEmpty());
    }

    QByteArray badChecksum = packed;
    badChecksum[badChecksum.size() - 1] = static_cast<char>(badChecksum.back() ^ 0x55);
    EXPECT_EQ(ZlibInflate(badChecksum, out, 1 << 24), ZlibResult::Damaged);
    EXPECT_EQ(ZlibInflate("not a zlib stream", out, 1 << 24), ZlibResult::Damaged);

    EXPECT_EQ(ZlibInflate(packed, out, data.size() - 1), ZlibResult::TooLarge);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(ZlibInflate(packed, out, data.size()), ZlibResult::Ok);
    EXPECT_EQ(out, data);

    // A highly compressible stream (a "bomb") stops at the cap, it does not inflate everything first.
    const QByteArray bomb = ZlibDeflate(QByteArray(8 << 20, '\0'));
    EXPECT_EQ(ZlibInflate(bomb, out, 1 << 20), ZlibResult::TooLarge);
}

// Files are worked through by pulling pieces from a source: however the source cuts its input, both
// directions give the same stream and the same data back.
TEST(ZlibStream, SourcesThatHandOutSmallPieces)
{
    const QByteArray data = QByteArray(100000, 'y') + Noise(40000, 9);
    auto trickle = [](const QByteArray &bytes) {
        return [&bytes, at = qsizetype(0), step = qsizetype(0)](char *buffer, qsizetype size) mutable {
            const qsizetype n = std::min({bytes.size() - at, size, qsizetype(1 + step++ % 7)});
            std::memcpy(buffer, bytes.constData() + at, size_t(n));
            at += n;
            return n;
        };
    };
    QByteArray packed;
    ZlibDeflate(trickle(data), [&](const char *p, qsizetype n) { packed.append(p, n); });
    EXPECT_EQ(packed, ZlibDeflate(data));
    QByteArray back;
    ZlibInflate(trickle(packed), 1 << 24, [&](const char *p, qsizetype n) { back.append(p, n); });
    EXPECT_EQ(back, data);
    // A source that ends before the stream does is damage, not a short success.
    const QByteArray half = packed.left(packed.size() / 2);
    EXPECT_THROW(ZlibInflate(trickle(half), 1 << 24, [](const char *, qsizetype) {}), EWFCompressionError);
}
