#pragma once
// Pictures for the benchmarks that measure documents with photographs.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

// A photo-like JPEG: smooth shading with grain, at the highest quality that stays within maxBytes.
inline QByteArray BenchPhotoJpeg(quint32 seed, qsizetype maxBytes)
{
    QImage img(900, 675, QImage::Format_RGB32);
    QRandomGenerator gen(seed);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int n = static_cast<int>(gen.bounded(48));
            img.setPixel(x, y, qRgb((x / 4 + n) % 256, (y / 3 + n) % 256, ((x + y) / 6 + n) % 256));
        }
    QByteArray best;
    for (int quality = 95; quality >= 30; quality -= 5) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPEG");
        writer.setQuality(quality);
        writer.write(img);
        best = out;
        if (out.size() <= maxBytes)
            break;
    }
    return best;
}
