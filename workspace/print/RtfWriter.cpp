/*
 * Writes a QTextDocument as RTF. CollectStyles first gathers the style sheet's fonts and colours
 * into tables. A TWFRichPane then yields each block's items, which become paragraphs, runs, line
 * breaks, rules and pictures. All output passes through RtfOut, which buffers bytes, hands them to
 * the device in pieces and remembers a short write. WriteRtf writes the header, font table, colour
 * table, optional page set-up, the paragraphs and the closing brace, in that order, and must end
 * with finish() so the last bytes reach the device and the result is known. RtfOf runs the same
 * into an in-memory buffer.
 */
#include "workspace/print/RtfWriter.h"

#include "store/DocumentPanes.h"
#include "store/DocumentStyles.h"
#include "workspace/print/PrintPictures.h"

#include <QBuffer>
#include <QIODevice>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QtEndian>

namespace {

// 1/96 inch in twips.
constexpr int TwipsPerPixel = 15;
// Pieces of output are handed to the device once they reach this size.
constexpr qsizetype FlushSize = 64 * 1024;

// Buffered writer over a QIODevice. After the first short write m_ok stays false, and later
// flushes drop their bytes without writing, so memory does not grow and finish() reports the
// failure.
class RtfOut
{
public:
    explicit RtfOut(QIODevice &Out) : m_out(Out) {}

    RtfOut &operator<<(const char *s)
    {
        m_buf += s;
        flushIfFull();
        return *this;
    }
    RtfOut &operator<<(const QByteArray &s)
    {
        m_buf += s;
        flushIfFull();
        return *this;
    }
    // Numbers are appended without a size check; the buffer is checked on the next string, text or
    // hex call.
    RtfOut &operator<<(qint64 n)
    {
        m_buf += QByteArray::number(n);
        return *this;
    }

    // Plain text: ASCII as it is with \, { and } escaped; everything else as \uN? (a character beyond the
    // 16-bit range as its two surrogates, each its own escape).
    void text(const QString &s)
    {
        for (const QChar ch : s) {
            const char16_t c = ch.unicode();
            if (c == u'\\' || c == u'{' || c == u'}') {
                m_buf += '\\';
                m_buf += char(c);
            } else if (c == u'\t') {
                m_buf += "\\tab ";
            } else if (c >= 0x20 && c < 0x7F) {
                m_buf += char(c);
            } else if (c < 0x20 || c == 0x7F) {
                // Control characters have no place in running text.
            } else {
                m_buf += "\\u";
                m_buf += QByteArray::number(int(qint16(c)));
                m_buf += '?';
            }
        }
        flushIfFull();
    }

    void hex(const QByteArray &data)
    {
        static const char digits[] = "0123456789abcdef";
        for (qsizetype i = 0; i < data.size(); ++i) {
            const auto b = static_cast<unsigned char>(data[i]);
            m_buf += digits[b >> 4];
            m_buf += digits[b & 15];
            // A newline after every 64 bytes (128 hex digits) keeps lines short; RTF readers skip
            // whitespace inside picture data.
            if (i % 64 == 63)
                m_buf += '\n';
            // Checked per byte so a large picture is flushed in 64 KiB pieces instead of being
            // built whole in memory.
            if (m_buf.size() >= FlushSize)
                flush();
        }
    }

    bool finish()
    {
        flush();
        return m_ok;
    }

private:
    void flushIfFull()
    {
        if (m_buf.size() >= FlushSize)
            flush();
    }
    void flush()
    {
        if (m_buf.isEmpty())
            return;
        if (m_ok && m_out.write(m_buf) != m_buf.size())
            m_ok = false;
        m_buf.clear();
    }

    QIODevice &m_out;
    QByteArray m_buf;
    bool m_ok = true;
};

struct StyleRefs {
    QList<QString> fonts;
    QList<QColor> colors; // the colour table after its empty (automatic) first entry
    QList<int> fontOf;    // per text style
    QList<int> colorOf;   // per text style, 1-based into the colour table
};

// Deduplicates font names and colours in first-seen order, with fontOf and colorOf parallel to
// Styles.TextStyles by index. Example: Arial red, Arial black, unnamed red gives fonts [Arial,
// Times New Roman], fontOf [0,0,1], colors [red, black], colorOf [1,2,1]. The fallbacks at the end
// give an empty style sheet the \f0 and \cf1 that RunProperties then writes.
StyleRefs CollectStyles(const TWFStyleSheet &Styles)
{
    StyleRefs r;
    for (const TWFTextStyle &s : Styles.TextStyles) {
        const QString name = s.Font.Name.isEmpty() ? QStringLiteral("Times New Roman") : s.Font.Name;
        qsizetype f = r.fonts.indexOf(name);
        if (f < 0) {
            f = r.fonts.size();
            r.fonts.append(name);
        }
        r.fontOf.append(int(f));
        // Converted to RGB so that colours given in different specs compare equal in indexOf.
        const QColor color = s.Font.ToQColor().toRgb();
        qsizetype c = r.colors.indexOf(color);
        if (c < 0) {
            c = r.colors.size();
            r.colors.append(color);
        }
        r.colorOf.append(int(c) + 1);
    }
    if (r.fonts.isEmpty())
        r.fonts.append(QStringLiteral("Times New Roman"));
    if (r.colors.isEmpty())
        r.colors.append(QColor(Qt::black));
    return r;
}

// The run properties of a text style: font, size, colour and the four style bits.
QByteArray RunProperties(const TWFStyleSheet &Styles, const StyleRefs &Refs, int TextStyle)
{
    // An out-of-range style falls back to style 0. The empty-list check below covers the case
    // where style 0 does not exist either.
    if (TextStyle < 0 || TextStyle >= Styles.TextStyles.size())
        TextStyle = 0;
    QByteArray out;
    if (Styles.TextStyles.isEmpty()) {
        out = "\\f0\\fs24\\cf1";
        return out;
    }
    const TWFFont &font = Styles.TextStyles[TextStyle].Font;
    out += "\\f" + QByteArray::number(Refs.fontOf[TextStyle]);
    // RTF sizes are half-points: Size 12 gives \fs24, and a size of zero or less gives 12 points.
    out += "\\fs" + QByteArray::number(font.Size > 0 ? font.Size * 2 : 24);
    out += "\\cf" + QByteArray::number(Refs.colorOf[TextStyle]);
    if (font.Style.testFlag(fsBold))
        out += "\\b";
    if (font.Style.testFlag(fsItalic))
        out += "\\i";
    if (font.Style.testFlag(fsUnderline))
        out += "\\ul";
    if (font.Style.testFlag(fsStrikeOut))
        out += "\\strike";
    return out;
}

// The order of the tests decides when several bits are set; with no horizontal bit the paragraph
// is left-aligned.
QByteArray AlignmentWord(Qt::Alignment a)
{
    if (a & Qt::AlignJustify)
        return "\\qj";
    if (a & Qt::AlignHCenter)
        return "\\qc";
    if (a & (Qt::AlignRight | Qt::AlignTrailing))
        return "\\qr";
    return "\\ql";
}

// A placeable metafile needs its 22-byte header and the four signature bytes at its start.
bool IsPlaceableWmf(const QByteArray &d)
{
    return d.size() >= 22 && quint8(d[0]) == 0xD7 && quint8(d[1]) == 0xCD && quint8(d[2]) == 0xC6 &&
           quint8(d[3]) == 0x9A;
}

bool IsEmf(const QByteArray &d)
{
    // An EMF starts with a header record of type 1, at least 88 bytes long, whose signature sits
    // at offset 40.
    return d.size() >= 88 && qFromLittleEndian<quint32>(d.constData()) == 1 && d.mid(40, 4) == " EMF";
}

// A metafile's own size in document pixels, when its header tells it.
QSize MetafileSize(const QByteArray &d)
{
    if (IsPlaceableWmf(d)) {
        const auto left = qFromLittleEndian<qint16>(d.constData() + 6);
        const auto top = qFromLittleEndian<qint16>(d.constData() + 8);
        const auto right = qFromLittleEndian<qint16>(d.constData() + 10);
        const auto bottom = qFromLittleEndian<qint16>(d.constData() + 12);
        // The bounds are in metafile units and inch counts units per inch: left 0, right 1440,
        // inch 1440 gives 96 pixels. With inch 0 the invalid QSize at the end is returned.
        const auto inch = qFromLittleEndian<quint16>(d.constData() + 14);
        if (inch > 0)
            return {(right - left) * 96 / inch, (bottom - top) * 96 / inch};
    } else if (IsEmf(d)) {
        // The frame, in hundredths of a millimetre.
        const auto l = qFromLittleEndian<qint32>(d.constData() + 24);
        const auto t = qFromLittleEndian<qint32>(d.constData() + 28);
        const auto r = qFromLittleEndian<qint32>(d.constData() + 32);
        const auto b = qFromLittleEndian<qint32>(d.constData() + 36);
        // 2540 hundredths of a millimetre make an inch, so a frame 2540 wide gives 96 pixels. The
        // 64-bit arithmetic keeps large frames from overflowing.
        return {int((qint64(r) - l) * 96 / 2540), int((qint64(b) - t) * 96 / 2540)};
    }
    return {};
}

void WritePicture(RtfOut &out, const TWFPaneItem &item)
{
    const TWFPicture &pic = item.Picture;
    QByteArray kind;
    QByteArray bytes;
    QSize own; // pixels of a bitmap; the metafile's size in document pixels
    if (pic.Type == QLatin1String("jpeg") && !pic.Data.isEmpty()) {
        kind = "\\jpegblip";
        bytes = pic.Data;
        own = pic.Image.isNull() ? PictureFileSize(pic.Data) : pic.Image.size();
    } else if (pic.Type == QLatin1String("metafile") && !pic.Data.isEmpty()) {
        own = MetafileSize(pic.Data);
        if (IsEmf(pic.Data)) {
            kind = "\\emfblip";
            bytes = pic.Data;
        } else {
            // A metafile in RTF carries no placeable header of its own.
            kind = "\\wmetafile8";
            bytes = IsPlaceableWmf(pic.Data) ? pic.Data.mid(22) : pic.Data;
        }
    } else {
        kind = "\\pngblip";
        if (pic.Data.startsWith("\x89PNG\r\n\x1a\n")) {
            bytes = pic.Data;
            own = pic.Image.isNull() ? PictureFileSize(pic.Data) : pic.Image.size();
        } else {
            // Any other picture is decoded and re-encoded as PNG. If decoding fails, bytes stays
            // empty and the picture is skipped below.
            QImage image = pic.Image.isNull() ? QImage::fromData(pic.Data) : pic.Image;
            if (!image.isNull()) {
                QBuffer buf(&bytes);
                buf.open(QIODevice::WriteOnly);
                image.save(&buf, "PNG");
                own = image.size();
            }
        }
    }
    if (bytes.isEmpty())
        return;

    // The size shown: the pane's display size, one side following the picture's proportions when only the
    // other is set, else the picture's own size.
    int w = item.Width, h = item.Height;
    // Example: own 200×100, item width 300 and height 0 gives h = 100 * 300 / 200 = 150. Without a
    // usable own size, a missing side leads to the 32×32 fallback.
    if (own.isValid() && own.width() > 0 && own.height() > 0) {
        if (w <= 0 && h <= 0) {
            w = own.width();
            h = own.height();
        } else if (w <= 0) {
            w = qRound(qreal(own.width()) * h / own.height());
        } else if (h <= 0) {
            h = qRound(qreal(own.height()) * w / own.width());
        }
    }
    if (w <= 0 || h <= 0)
        w = h = 32;

    out << "{\\pict" << kind;
    // 96 pixels become an extent of 2540. For bitmaps \picw and \pich are the source pixels, and
    // the goal sizes below set the shown size.
    if (kind == "\\wmetafile8" || kind == "\\emfblip") {
        // A metafile's extent is in hundredths of a millimetre.
        out << "\\picw" << qint64(w) * 2540 / 96 << "\\pich" << qint64(h) * 2540 / 96;
    } else {
        out << "\\picw" << qint64(own.width() > 0 ? own.width() : w) << "\\pich"
            << qint64(own.height() > 0 ? own.height() : h);
    }
    // Goal sizes are in twips: 96 pixels give 1440, one inch.
    out << "\\picwgoal" << qint64(w) * TwipsPerPixel << "\\pichgoal" << qint64(h) * TwipsPerPixel << "\n";
    out.hex(bytes);
    out << "}";
}

// The document's paper as it lies (width and height swapped for landscape, which is marked too), its
// margins and its number of pages.
void WritePageSetup(RtfOut &out, const TRtfPages &Pages)
{
    // Example: 210 mm gives 210 * 1440 / 25.4 = 11905.5, rounded to 11906 twips.
    const auto twips = [](qreal Millimetres) { return qint64(qRound(Millimetres * 1440 / 25.4)); };
    const QRectF paper = Pages.Layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF margins = Pages.Layout.margins(QPageLayout::Millimeter);
    if (Pages.Count > 0)
        out << "{\\info{\\nofpages" << qint64(Pages.Count) << "}}\n";
    out << "\\paperw" << twips(paper.width()) << "\\paperh" << twips(paper.height()) << "\\margl"
        << twips(margins.left()) << "\\margr" << twips(margins.right()) << "\\margt" << twips(margins.top())
        << "\\margb" << twips(margins.bottom());
    if (Pages.Layout.orientation() == QPageLayout::Landscape)
        out << "\\landscape";
    out << "\n";
}

} // namespace

bool WriteRtf(const QTextDocument &Document, const TWFStyleSheet &Styles, QIODevice &Out, const TRtfPages *Pages)
{
    // The pane only reads the document here.
    TWFRichPane pane(const_cast<QTextDocument *>(&Document), &Styles);
    const StyleRefs refs = CollectStyles(Styles);

    RtfOut out(Out);
    out << "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (qsizetype i = 0; i < refs.fonts.size(); ++i) {
        // Font names go through text() so that a brace or backslash in a name cannot break the
        // group.
        out << "{\\f" << qint64(i) << "\\fnil ";
        out.text(refs.fonts[i]);
        out << ";}";
    }
    // The lone ';' is the empty automatic entry at index 0, which is why colorOf counts from 1.
    out << "}\n{\\colortbl;";
    for (const QColor &c : refs.colors)
        out << "\\red" << qint64(c.red()) << "\\green" << qint64(c.green()) << "\\blue" << qint64(c.blue()) << ";";
    out << "}\n";
    if (Pages && Pages->Layout.isValid())
        WritePageSetup(out, *Pages);

    const QByteArray baseRun = RunProperties(Styles, refs, 0);
    bool open = false;
    // Paragraph by paragraph, as the pages keep some of them together and with what follows.
    for (QTextBlock block = Document.begin(); block.isValid(); block = block.next()) {
        const QList<TWFPaneItem> items = pane.items(block.position(), block.position() + block.length());
        // A block without an entry, or a document without Pages, gets a default-constructed TKeep.
        const TWFPagePainter::TKeep keep = Pages ? Pages->Keeps.value(block.blockNumber()) : TWFPagePainter::TKeep{};
        for (const TWFPaneItem &item : items) {
            if (item.LineMark == TWFLineMark::NewParagraph) {
                // The previous paragraph is closed only when one is open, so a rule, which closes
                // itself, is not followed by a second \par.
                if (open)
                    out << "\\par\n";
                open = false;
                const int spaceAfter = item.ParaStyle >= 0 && item.ParaStyle < Styles.ParaStyles.size()
                                           ? Styles.ParaStyles[item.ParaStyle].SpaceAfter
                                           : (Styles.ParaStyles.isEmpty() ? 0 : Styles.ParaStyles[0].SpaceAfter);
                // \pard\plain resets paragraph and character properties so nothing carries over
                // from the previous paragraph.
                out << "\\pard\\plain";
                if (item.PageBreakBefore)
                    out << "\\pagebb";
                if (keep.Together)
                    out << "\\keep";
                if (keep.WithNext)
                    out << "\\keepn";
                // Orphan control keeps a paragraph's first two lines together (and its last two).
                if (keep.FirstLines)
                    out << "\\widctlpar";
                out << AlignmentWord(Styles.ParaAlignment(item.ParaStyle)) << "\\sa"
                    << qint64(spaceAfter) * TwipsPerPixel;
                // A rule paragraph is written whole, with its own \par, and leaves open false. The
                // continue skips the switch, so a Rule item reaches the switch only when it starts
                // no paragraph, and then writes nothing.
                if (item.Kind == TWFItemKind::Rule) {
                    out << "\\brdrb\\brdrs\\brdrw15\\brsp20" << baseRun << " \\par\n";
                    continue;
                }
                // The base run gives the paragraph style 0's properties; the space ends the last
                // control word before the text.
                out << baseRun << " ";
                open = true;
            } else if (item.LineMark == TWFLineMark::NewLine) {
                out << "\\line ";
            }
            switch (item.Kind) {
            case TWFItemKind::Text:
                if (!item.Text.isEmpty()) {
                    // Each run is its own group, so its properties end at the closing brace.
                    out << "{" << RunProperties(Styles, refs, item.TextStyle) << " ";
                    out.text(item.Text);
                    out << "}";
                }
                break;
            case TWFItemKind::Picture:
                WritePicture(out, item);
                break;
            case TWFItemKind::Rule:
            case TWFItemKind::Other:
                break;
            }
        }
    }
    // Closes the last paragraph, which no following NewParagraph item has closed.
    if (open)
        out << "\\par\n";
    out << "}\n";
    return out.finish();
}

QByteArray RtfOf(const QTextDocument &Document, const TWFStyleSheet &Styles)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // The bool from WriteRtf is not checked; whatever reached the buffer is returned.
    WriteRtf(Document, Styles, buf);
    return bytes;
}
