// libFuzzer target: a picture file chosen as a category icon, read and scaled as the category editor
// does; any bytes give an icon or nothing, never a crash, a hang or unbounded memory.
#include "FuzzAppInit.h"

#include "workspace/dialogs/EditCategoriesFrame.h"

#include <QBuffer>
#include <QImage>

namespace {
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TFuzzSeeds seeds([](TFuzzSeedList &out) {
    QImage picture(40, 24, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 160));
    for (int x = 0; x < picture.width(); ++x)
        picture.setPixelColor(x, x % picture.height(), Qt::white);
    out.push_back({"wide.png", encoded(picture, "PNG")});
    out.push_back({"wide.jpg", encoded(picture, "JPEG")});
    out.push_back({"wide.bmp", encoded(picture, "BMP")});
    out.push_back({"tall.gif", encoded(picture.transformed(QTransform().rotate(90)), "GIF")});
});
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzScratchPath(QStringLiteral("icon"));
    if (!FuzzWriteFile(path, FuzzBytes(data, size)))
        return 0;
    const QImage icon = TframeEditCategories::LoadIconPicture(path);
    if (!icon.isNull() && (icon.width() > 16 || icon.height() > 16))
        __builtin_trap(); // an icon is never larger than its cell
    return 0;
}
