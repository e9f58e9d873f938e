#pragma once
// What the benchmarks of topic documents share: the size of the document they measure (200 paragraphs of
// mixed runs and five JPEG pictures of about 200 KB each), and the topic document form (TWFXml) read into and
// written from a pane, as opening and saving a topic do.

#include "BenchPictures.h"

#include "store/WFXml.h"

#include <QBuffer>
#include <QByteArray>
#include <QTextDocument>

constexpr int BenchParagraphCount = 200;
constexpr int BenchPictureCount = 5;
constexpr qsizetype BenchPictureBytes = 200 * 1024;

// Whether a picture follows paragraph i (0-based): one at the start and then evenly spread.
inline bool BenchPictureAfter(int i)
{
    return i % (BenchParagraphCount / BenchPictureCount) == 0;
}

// The picture after paragraph i; each paragraph's picture is a different one.
inline QByteArray BenchParagraphJpeg(int i)
{
    return BenchPhotoJpeg(static_cast<quint32>(i) + 1, BenchPictureBytes);
}

// Reads a topic document into the parts xml was given.
inline void LoadWfxml(TWFXml &xml, const QByteArray &wfxml)
{
    QBuffer in;
    in.setData(wfxml);
    in.open(QIODevice::ReadOnly);
    xml.LoadFromStream(in);
}

// A topic document read into a pane (and into an outline when one is given), as an opened topic holds it.
struct TBenchOpenedDocument {
    QTextDocument Document;
    TWFRichPane Pane;
    TWFXml Xml;

    TBenchOpenedDocument(const TWFStyleSheet &styles, const QByteArray &wfxml, TWFOutlineTree *outline = nullptr)
        : Pane(&Document, &styles)
    {
        Xml.Composer = &Pane;
        Xml.Organizer = outline;
        LoadWfxml(Xml, wfxml);
    }
};

// What xml writes of the parts it was given.
inline QByteArray SavedWfxml(TWFXml &xml)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    xml.SaveToStream(out);
    return bytes;
}
