#pragma once
// Lays a rich-text document out in pages and draws any one page on any paint device: a printer, a PDF
// writer or the print preview. The document is cloned once and laid out once for the print area (the
// paper less the margins) at a fixed resolution, so every device gets the same pages; each device's
// painter is scaled to it.
//
// A page is drawn in full-paper coordinates without a clip, so whatever is drawn in the margins (the
// header and footer) shows, and only the lines that belong to the page are drawn at all: a line cut by a
// clip rectangle would still leave its text, hidden, in a PDF, and search or copy would find it twice.

#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QTextFormat>

#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QTextDocument;
class QTextBlock;
class TPrintPictures;

class TWFPagePainter
{
public:
    // The resolution of the layout, pages are computed in its units: the finest unless the book is too long
    // for the layout to hold at that resolution, the coarsest for the very longest.
    static constexpr int FinestLayoutDpi = 1200;
    static constexpr int CoarsestLayoutDpi = 75;
    // How many lines after a paragraph kept with what follows go on its page.
    static constexpr int KeptLines = 2;

    TWFPagePainter();
    ~TWFPagePainter();
    TWFPagePainter(const TWFPagePainter &) = delete;
    TWFPagePainter &operator=(const TWFPagePainter &) = delete;

    // Takes a copy of Source (pictures and their kept bytes included); the source is not needed later.
    // A null source gives an empty document. Pictures held as their files (HoldPicturesAsFiles) are decoded
    // only while a page draws them.
    void setSource(const QTextDocument *Source);
    // The copy of the source, as formatted.
    QTextDocument *document() const { return m_doc.get(); }

    // Lays the copy out for the paper and margins of Layout. Pictures larger than the print area are
    // scaled down to fit it, each from its own size, and a picture's line (with the space above its
    // paragraph) is never taller than a page, so no page is left empty before it. A paragraph marked to be
    // kept with what follows (a topic's title and date) is moved to the top of the next page rather than end
    // a page without the first lines of text after it (empty paragraphs are no lines of text); a picture that
    // is the first of those lines and does not fit under the paragraph at the top of a page is scaled down
    // to the room there, unless that would leave less than a quarter of it. Where the paragraph and those
    // lines do not fit one page together, the paragraph's own lines are still kept on one page.
    void format(const QPageLayout &Layout);
    bool isFormatted() const { return m_formatted; }
    const QPageLayout &pageLayout() const { return m_layout; }
    // The number of pages of the last format(); 0 before.
    int pageCount() const { return m_pageCount; }

    // Draws page Page (1-based) with Painter, whose origin is the paper's top-left corner and whose
    // device has DeviceDpi dots per inch; pictures held as their files are decoded at no more pixels than
    // the device shows of them. Draws nothing for a page out of range.
    void drawPage(QPainter &Painter, int Page, qreal DeviceDpi) const;
    // Lets go of what drawing keeps from one page to the next (the pixels of the last picture decoded).
    void finishDrawing() const;

    // How the pages keep a paragraph: its lines together (a title with its date, a paragraph kept whole
    // with a title), with the next paragraph (a title, the empty paragraphs under it), or only its first
    // lines together (the text a title is kept with, when it goes on past them).
    struct TKeep {
        bool Together = false;
        bool WithNext = false;
        bool FirstLines = false;
    };
    // By block number, the paragraphs the last format() keeps with their titles; the others are kept in no
    // way. Word processors are given the same (an RTF of the book).
    QHash<int, TKeep> keeps() const;

    // The print area of the paper in device units at Dpi: the paper less the margins.
    QRectF printArea(qreal Dpi) const;
    // The paper in device units at Dpi.
    QRectF paperRect(qreal Dpi) const;

private:
    // The size a picture of the copy is shown at, in document pixels.
    QSizeF shownImageSize(const QTextImageFormat &Format) const;
    void fitPictures(const QSizeF &AreaInLayoutUnits);
    bool fitPicturesToPages();
    bool fitPicturesUnderKeptParagraphs();
    void shrinkPicturesOnLine(const QTextBlock &Block, int Line, qint64 Excess, qreal LeastPart,
                              std::vector<std::pair<int, QTextImageFormat>> &Changes) const;
    bool applyPictureChanges(const std::vector<std::pair<int, QTextImageFormat>> &Changes);
    void setPictureFormats(const std::vector<std::pair<int, QTextImageFormat>> &Formats);
    qreal marginScale() const;
    void layOut();
    void relayOutWhole();
    void clearKeepingBreaks();
    bool placeKeepingBreaks();
    bool keepWithNext();
    bool layoutHolds() const;
    bool hasLineAcrossPageEnd() const;
    void findRunOnParagraphs();
    void drawRunOnLines(QPainter &Painter, int BlockNumber, qreal Top, qreal Bottom) const;
    // The bottom of a paragraph's last line in the layout.
    qreal linesBottom(const QTextBlock &Block) const;

    std::unique_ptr<TPrintPictures> m_pictures; // sizes and draws the copy's pictures: outlives it
    std::unique_ptr<QTextDocument> m_doc;
    std::unique_ptr<QImage> m_ruler; // the layout's paint device, fixing the layout resolution
    QPageLayout m_layout;
    int m_dpi = FinestLayoutDpi;
    QSizeF m_area; // the print area in layout units, its height as the layout keeps it
    int m_pageCount = 0;
    bool m_formatted = false;
    // By page (1-based): the paragraph that began on an earlier page and runs on into this one, by block
    // number. The layout's own drawing would repeat that paragraph's last line of the page before above
    // this page, so its lines here are drawn one by one.
    QHash<int, int> m_runOn;
    // By position: the format each picture of the source came with, from which every paper fits it anew.
    QHash<int, QTextImageFormat> m_pictureFormats;
};
