#include "workspace/print/PrintPictures.h"

#include "store/DocumentPanes.h"
#include "store/DocumentStyles.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <cmath>

namespace {

// Whether a picture file is stored turned a quarter from how it shows (its EXIF orientation).
bool Turned(const QImageReader &Reader)
{
    return Reader.transformation() & QImageIOHandler::TransformationRotate90;
}

// The picture file Bytes, decoded upright into Into, at no more than Most pixels (of the picture as it
// shows) where that is smaller than the picture: a JPEG is then decoded at the smaller size straight away.
// Into's pixels are used again when the picture is of their size, and fresh memory costs more than the
// decoding: a page of the system's at a time, each zeroed on first touch.
QImage DecodePicture(const QByteArray &Bytes, const QSize &Most, QImage &Into)
{
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const bool turned = Turned(reader);
    const QSize stored = reader.size();
    const QSize shown = turned ? stored.transposed() : stored;
    if (shown.isValid() && Most.isValid() && (Most.width() < shown.width() || Most.height() < shown.height())) {
        const QSize fitted = shown.scaled(Most, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        reader.setScaledSize(turned ? fitted.transposed() : fitted);
    }
    if (!reader.read(&Into))
        return QImage();
    return Into;
}

// The resolution the text layout takes images to be given at (its own rule: the screen's, or 96).
int DefaultDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 96;
}

} // namespace

QSize PictureFileSize(const QByteArray &Bytes)
{
    if (Bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize stored = reader.size(); // from the header alone
    return Turned(reader) ? stored.transposed() : stored;
}

void HoldPicturesAsFiles(QTextDocument &Document, int From)
{
    for (QTextBlock b = Document.findBlock(From); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || !frag.charFormat().isImageFormat())
                continue;
            const QTextImageFormat format = frag.charFormat().toImageFormat();
            if (format.boolProperty(PicturePlaceholderProperty) ||
                format.stringProperty(PictureTypeProperty) == QLatin1String("metafile"))
                continue;
            const QString name = format.name();
            const QVariant shown = Document.resource(QTextDocument::ImageResource, QUrl(name));
            if (shown.userType() != QMetaType::QImage)
                continue; // held as its file already, or not read from one
            const QByteArray file = Document.resource(PictureDataResource, TWFRichPane::PictureDataUrl(name)).toByteArray();
            // Only where the file shows the very picture: the image may have been made some other way.
            if (file.isEmpty() || PictureFileSize(file) != shown.value<QImage>().size())
                continue;
            Document.addResource(QTextDocument::ImageResource, QUrl(name), file);
            Document.addResource(PictureDataResource, TWFRichPane::PictureCompressedUrl(name), QByteArray());
        }
    }
}

TPrintPictures::TPrintPictures(QObject *Parent) : QObject(Parent) {}

void TPrintPictures::install(QTextDocument &Document)
{
    m_sizes.clear();
    Document.documentLayout()->registerHandler(QTextFormat::ImageObject, this);
}

QSize TPrintPictures::ownSize(const QTextDocument &Document, const QString &Name)
{
    if (const auto known = m_sizes.constFind(Name); known != m_sizes.cend())
        return *known;
    const QVariant shown = Document.resource(QTextDocument::ImageResource, QUrl(Name));
    QSize size;
    if (shown.userType() == QMetaType::QImage)
        size = shown.value<QImage>().size();
    else if (shown.userType() == QMetaType::QPixmap)
        size = shown.value<QPixmap>().size();
    else if (shown.userType() == QMetaType::QByteArray)
        size = PictureFileSize(shown.toByteArray());
    m_sizes.insert(Name, size);
    return size;
}

QSizeF TPrintPictures::intrinsicSize(QTextDocument *Document, int, const QTextFormat &Format)
{
    // As the text layout's own handler sizes an image: a display size given on one side only takes the
    // other from the picture's proportions; whole pixels; scaled from the screen's resolution to the
    // layout's.
    const QTextImageFormat format = Format.toImageFormat();
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
    const int width = qRound(format.width());
    const int height = qRound(format.height());
    QSize size(width, height);
    if (!hasWidth || !hasHeight) {
        const QSize own = ownSize(*Document, format.name());
        if (!own.isEmpty()) {
            if (!hasWidth)
                size.setWidth(hasHeight ? qRound(height * (own.width() / qreal(own.height()))) : own.width());
            if (!hasHeight)
                size.setHeight(hasWidth ? qRound(width * (own.height() / qreal(own.width()))) : own.height());
        }
    }
    if (const QPaintDevice *device = Document->documentLayout()->paintDevice())
        size *= qreal(device->logicalDpiY()) / DefaultDpi();
    return size;
}

void TPrintPictures::drawObject(QPainter *Painter, const QRectF &Rect, QTextDocument *Document, int,
                                const QTextFormat &Format)
{
    const QString name = Format.toImageFormat().name();
    const QVariant shown = Document->resource(QTextDocument::ImageResource, QUrl(name));
    if (shown.userType() == QMetaType::QImage) {
        Painter->drawImage(Rect, shown.value<QImage>());
        return;
    }
    if (shown.userType() == QMetaType::QPixmap) {
        const QPixmap pixmap = shown.value<QPixmap>();
        Painter->drawPixmap(Rect, pixmap, QRectF(pixmap.rect()));
        return;
    }
    // The pixels the device shows of the picture.
    const QSizeF most = Painter->combinedTransform().mapRect(Rect).size();
    const QImage image = DecodePicture(shown.toByteArray(),
                                       QSize(int(std::ceil(most.width())), int(std::ceil(most.height()))), m_buffer);
    if (!image.isNull())
        Painter->drawImage(Rect, image);

}
