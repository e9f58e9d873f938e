#pragma once
// The pictures of a document to be printed, held as their files rather than decoded: a book of a thousand
// photographs would otherwise hold a thousand decoded images at once, some 8 MB each. A picture held so is
// decoded only while a page draws it, at no more pixels than it is drawn with, and let go again.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTextObjectInterface>

class QPainter;
class QTextDocument;
class QTextFormat;

// The pixels a picture file shows: its size as the file's header gives it, turned as its EXIF block says (as
// the topic document reader shows it). Invalid when Qt reads no picture from the bytes.
QSize PictureFileSize(const QByteArray &Bytes);

// From position From of Document on, every picture shown from an image decoded from the file it keeps (a
// JPEG or a bitmap read from a topic) is shown from that file instead, and the file's zlib stream, which only
// saving a topic needs, is let go. Placeholders (metafiles, pictures that could not be read) and pictures
// made in memory stay as they are. The document is then to be printed through a TPrintPictures.
void HoldPicturesAsFiles(QTextDocument &Document, int From = 0);

// Sizes and draws the pictures of a document laid out for printing, in place of the text layout's own image
// handler: sizes them as that does, but from a file's header where the picture is held as its file, and
// decodes such a picture only while it draws it, at no more pixels than the device shows of it. A picture
// shown from an image is drawn from that image.
class TPrintPictures : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit TPrintPictures(QObject *Parent = nullptr);

    // Sizes and draws the pictures of Document from now on; the sizes of an earlier document are forgotten.
    void install(QTextDocument &Document);
    // The last picture decoded is kept for the next of its size to be decoded into; let go of it once
    // the pages are drawn.
    void releaseBuffer() { m_buffer = QImage(); }

    // The pixels of the picture shown under Name: of its image, or of its file.
    QSize ownSize(const QTextDocument &Document, const QString &Name);

    QSizeF intrinsicSize(QTextDocument *Document, int PosInDocument, const QTextFormat &Format) override;
    void drawObject(QPainter *Painter, const QRectF &Rect, QTextDocument *Document, int PosInDocument,
                    const QTextFormat &Format) override;

private:
    QHash<QString, QSize> m_sizes;
    QImage m_buffer; // the pixels of the last picture decoded
};
