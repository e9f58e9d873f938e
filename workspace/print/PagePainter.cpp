#include "workspace/print/PagePainter.h"

#include "store/DocumentPanes.h"
#include "store/DocumentStyles.h"
#include "workspace/print/PrintPictures.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// How far inside a page's edges the band of the page's lines begins and ends, in layout units: the layout
// keeps every line within one page, but a line moved to the top of a page may sit a rounding error above it.
constexpr qreal PageEdgeHair = 0.5;

// The layout's unit of length is divided into this many steps.
constexpr qreal LayoutUnitsFraction = 64;

// Image sizes in a document are in pixels of 1/96 inch; the layout scales them to its own resolution.
constexpr qreal DocumentPixelDpi = 96.0;

// A picture is made smaller to go under its title at the top of a page only while it keeps this much of its
// height.
constexpr qreal LeastPictureUnderTitle = 0.25;

// The size a picture is shown at, in document pixels: its display size, or its own size (Own) where none or
// only one side is given.
QSizeF ShownImageSize(const QTextImageFormat &Format, const QSizeF &Own)
{
    qreal w = Format.hasProperty(QTextFormat::ImageWidth) ? Format.width() : 0;
    qreal h = Format.hasProperty(QTextFormat::ImageHeight) ? Format.height() : 0;
    if (w > 0 && h > 0)
        return {w, h};
    const QSizeF own = Own;
    if (own.isEmpty())
        return {w, h};
    if (w <= 0 && h <= 0)
        return own;
    // One side given: the other follows the picture's proportions.
    if (w <= 0)
        return {own.width() * h / own.height(), h};
    return {w, own.height() * w / own.width()};
}

// Whether a paragraph starts a group kept on one page: marked so, and not already starting a page.
bool KeepsWithNext(const QTextBlockFormat &Format)
{
    return Format.boolProperty(KeepWithNextProperty) &&
           !(Format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}

// Ends the lines kept with a paragraph: another kept paragraph (a topic without text: moving one title
// must not move the titles before it) or a page break of the document's own.
bool EndsKeptLines(const QTextBlockFormat &Format)
{
    return Format.boolProperty(KeepWithNextProperty) ||
           (Format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}

// The space above and below a paragraph as the document gave it, kept while a page break put in to keep a
// paragraph with what follows has set it aside (properties of the page layout's own, never saved).
constexpr int SetAsideTopMarginProperty = QTextFormat::UserProperty + 0x700;
constexpr int SetAsideBottomMarginProperty = QTextFormat::UserProperty + 0x701;

// Puts in the page break that keeps paragraph Block with what follows; marked, so it is never taken for one
// of the document's own (an RTF of the book leaves it out) and is taken out when the pages change. The
// paragraph goes to the very top of the next page, as a paragraph the layout moves on by itself does: the
// space between it and the paragraph before (which now ends the page before) is set aside, or a title with
// its date that fit a page would no longer fit under it.
void PutKeepingBreak(const QTextBlock &Block)
{
    QTextBlockFormat format = Block.blockFormat();
    if (!format.hasProperty(SetAsideTopMarginProperty))
        format.setProperty(SetAsideTopMarginProperty, format.topMargin());
    format.setTopMargin(0);
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    format.setProperty(LayoutPageBreakProperty, true);
    QTextCursor(Block).setBlockFormat(format);
    const QTextBlock before = Block.previous();
    if (!before.isValid())
        return;
    QTextBlockFormat above = before.blockFormat();
    if (!above.hasProperty(SetAsideBottomMarginProperty))
        above.setProperty(SetAsideBottomMarginProperty, above.bottomMargin());
    above.setBottomMargin(0);
    QTextCursor(before).setBlockFormat(above);
}

// Whether a paragraph holds nothing to read or see: no character but blanks and line breaks, no picture
// and no rule. Such paragraphs are no lines of text: a title is kept with the first lines after them.
bool IsEmptyParagraph(const QTextBlock &Block)
{
    if (Block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
        return false;
    const QString text = Block.text();
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// The pages of a flow of paragraphs as the text layout places them, worked out from the heights of their
// lines, so that the page breaks that keep titles with their text can all be found in one pass and put in
// with one layout, rather than one layout of the rest of the book for each.
//
// The text layout's rules for paragraphs in one flow (no frames or tables): lengths count in 64ths of its
// unit, reals cut towards zero; before every paragraph but the first goes the larger of its top margin
// and the paragraph before's bottom margin (scaled from the screen's resolution to the layout's); a page
// break before a paragraph goes to the top of the next page unless already below it; a line that would
// end below the page's bottom goes to the next page, unless it is taller than a page; the text goes on by
// the line's height rounded up, and a paragraph ends below its last line.
//
// A paragraph kept with what follows (a title with its date) makes a group with the first KeptLines lines
// of text after it: empty paragraphs between them go with the group but count for no line, and a line
// that would make the group taller than a page is left out of it, so a title always goes with at least the
// first line of its text (a picture, say) when the two fit a page, and its own lines (the title with its
// date) stay together whenever they alone fit one.
//
// Where the model and the layout differ, the layout is right: the pages are checked on the layout after
// the breaks are put in, and what the model missed is put right there.
class TPageFlow
{
public:
    TPageFlow(const QTextDocument &Doc, qreal PageHeight, qreal Scale) : m_page(fixed(PageHeight)), m_scale(Scale)
    {
        for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next()) {
            TBlock block;
            const QTextBlockFormat f = b.blockFormat();
            block.breakBefore = f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
            block.ownBreak = block.breakBefore && !f.boolProperty(LayoutPageBreakProperty);
            block.breakAfter = f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter;
            block.keeps = KeepsWithNext(f);
            block.endsKept = EndsKeptLines(f);
            block.topMargin = f.topMargin();
            block.bottomMargin = f.bottomMargin();
            block.firstLine = int(m_lines.size());
            const QTextLayout *lines = b.isVisible() ? b.layout() : nullptr;
            for (int i = 0; lines && i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                const auto scaled = [&](qreal Value) { return fixed(f.lineHeight(Value, m_scale)); };
                TLine l;
                l.height = scaled(std::ceil(line.ascent() + line.descent() + line.leading()));
                l.bottom = scaled(line.height());
                const bool fixedOrMinimum = f.lineHeightType() == QTextBlockFormat::FixedHeight ||
                                            f.lineHeightType() == QTextBlockFormat::MinimumHeight;
                l.breakHeight = fixedOrMinimum ? l.bottom : fixed(line.height());
                m_lines.push_back(l);
            }
            block.lineCount = int(m_lines.size()) - block.firstLine;
            block.visible = lines != nullptr;
            block.empty = block.visible && IsEmptyParagraph(b);
            // The document's first lines start its first page as a page break of its own would.
            block.startsPage = block.ownBreak || (block.firstLine == 0 && block.lineCount > 0);
            m_blocks.push_back(block);
        }
    }

    static qint64 fixed(qreal Value) { return qint64(int(Value * LayoutUnitsFraction)); }
    qint64 pageHeight() const { return m_page; }

    // The lines kept with paragraph B: up to block End, of which its first EndLines lines (End is B itself
    // when no text follows it), and how tall they are together at the top of a page (under the heading that
    // starts the page before B, when there is one). Anchored: B stays under that heading; where B's own
    // lines do not fit a page under it but do alone, B leaves the heading rather than be split.
    struct TGroup {
        int End = -1;
        int EndLines = 0;
        qint64 Height = 0;
        bool Anchored = true;
    };
    TGroup group(int B, int KeptLines) const
    {
        const int anchor = anchorOf(B);
        const TGroup under = groupFrom(anchor, B, KeptLines);
        if (anchor == B || under.Height <= m_page)
            return under;
        TGroup alone = groupFrom(B, B, KeptLines);
        if (alone.Height > m_page)
            return under;
        alone.Anchored = false;
        return alone;
    }
    TGroup groupFrom(int Top, int B, int KeptLines) const
    {
        TGroup g;
        const TBlock &block = m_blocks[size_t(B)];
        const int top = Top;
        g.End = B;
        g.EndLines = block.lineCount;
        g.Height = extent(top, B, block.lineCount).bottom;
        int lines = 0;
        for (int n = B + 1; n < int(m_blocks.size()) && lines < KeptLines; ++n) {
            const TBlock &next = m_blocks[size_t(n)];
            if (next.endsKept)
                break;
            if (!next.visible || next.empty)
                continue;
            for (int i = 0; i < next.lineCount && lines < KeptLines; ++i, ++lines) {
                const qint64 height = extent(top, n, i + 1).bottom;
                if (height > m_page)
                    return g;
                g.End = n;
                g.EndLines = i + 1;
                g.Height = height;
            }
        }
        return g;
    }

    // The first line of text kept with paragraph B, as block and line, and the room there is for it under
    // B at the top of a page (under the heading that starts the page before B, when there is one: B cannot
    // leave it). Block is -1 when no text follows B.
    struct TRoom {
        int Block = -1;
        int Line = 0;
        qint64 Room = 0;
    };
    // The space the layout puts above paragraph B, below the paragraph before it (none above the first).
    qint64 marginAbove(int B) const
    {
        return B > 0 ? margin(m_blocks[size_t(B)].topMargin, m_blocks[size_t(B - 1)].bottomMargin) : 0;
    }

    TRoom firstLineRoom(int B) const
    {
        TRoom r;
        for (int n = B + 1; n < int(m_blocks.size()); ++n) {
            const TBlock &next = m_blocks[size_t(n)];
            if (next.endsKept)
                return r;
            if (next.visible && !next.empty && next.lineCount > 0) {
                r.Block = n;
                break;
            }
        }
        if (r.Block < 0)
            return r;
        r.Room = m_page - extent(anchorOf(B), r.Block, 0).top;
        return r;
    }

    // The block numbers of the paragraphs that a page break must move to keep them with the first
    // KeptLines lines of the text after them.
    std::vector<int> keepingBreaks(int KeptLines) const
    {
        std::vector<int> breaks;
        if (m_page <= 0)
            return breaks;
        TState s;
        s.pageBottom = m_page;
        for (int b = 0; b < int(m_blocks.size()); ++b) {
            const TBlock &block = m_blocks[size_t(b)];
            if (block.keeps && block.visible && block.lineCount > 0 && needsBreak(s, b, KeptLines)) {
                breaks.push_back(b);
                newPage(s);
                s.atPageTop = true;
            }
            placeBlock(s, b, block.lineCount);
        }
        return breaks;
    }

private:
    struct TLine {
        qint64 breakHeight = 0, height = 0, bottom = 0;
    };
    struct TBlock {
        bool visible = true, empty = false, breakBefore = false, ownBreak = false, startsPage = false, breakAfter = false,
             keeps = false, endsKept = false;
        qreal topMargin = 0, bottomMargin = 0;
        int firstLine = 0, lineCount = 0;
    };
    struct TState {
        qint64 y = 0, pageBottom = 0, bottom = 0;
        bool first = true;
        qreal bottomMargin = 0;
        int lastPage = -1; // of the last line placed
        int brokePage = -1; // the page the last paragraph placed began with a page break of its own, or -1
        bool atPageTop = false; // the next paragraph was moved to the top of a page: no space above it
    };
    struct TExtent {
        qint64 top = 0, bottom = 0;
    };

    int pageOf(qint64 Y) const { return int((Y + fixed(PageEdgeHair)) / m_page); }
    qint64 margin(qreal Top, qreal BottomBefore) const
    {
        qreal m = qMax(Top, BottomBefore);
        if (m > 0)
            m *= m_scale;
        return fixed(m);
    }
    void newPage(TState &S) const
    {
        S.pageBottom += m_page;
        S.y = qMax(S.y, S.pageBottom - m_page);
    }
    void startBlock(TState &S, const TBlock &Block) const
    {
        if (Block.breakBefore)
            newPage(S);
        if (!S.first && !S.atPageTop)
            S.y += margin(Block.topMargin, S.bottomMargin);
        S.atPageTop = false;
    }
    void placeLine(TState &S, const TLine &Line) const
    {
        while (S.y + Line.breakHeight > S.pageBottom && m_page >= Line.breakHeight)
            newPage(S);
        S.lastPage = pageOf(S.y);
        S.bottom = S.y + Line.bottom;
        S.y += Line.height;
    }
    void endBlock(TState &S, const TBlock &Block) const
    {
        S.y = qMax(S.y, S.bottom);
        if (Block.breakAfter)
            newPage(S);
        S.first = false;
        S.bottomMargin = Block.bottomMargin;
    }
    // Places the first Lines lines of block B (all of them ends the block).
    void placeBlock(TState &S, int B, int Lines) const
    {
        const TBlock &block = m_blocks[size_t(B)];
        if (!block.visible) {
            // The layout skips it, but its margin still counts for the next paragraph.
            S.first = false;
            S.bottomMargin = block.bottomMargin;
            return;
        }
        startBlock(S, block);
        for (int i = 0; i < Lines && i < block.lineCount; ++i) {
            placeLine(S, m_lines[size_t(block.firstLine + i)]);
            if (i == 0)
                S.brokePage = block.startsPage ? S.lastPage : -1;
        }
        if (Lines >= block.lineCount)
            endBlock(S, block);
    }
    // The paragraph a group of kept paragraph B starts with at the top of a page: the one before it when that
    // one starts the page by a page break of the document's own (a chapter's heading) or starts the document,
    // else B.
    int anchorOf(int B) const
    {
        for (int n = B - 1; n >= 0; --n) {
            const TBlock &before = m_blocks[size_t(n)];
            if (!before.visible)
                continue;
            return before.startsPage && before.lineCount > 0 ? n : B;
        }
        return B;
    }
    // Where the first Lines lines of block Last lie when block First starts at the top of a page, on a page
    // long enough for all: the top and bottom of the last of them (with no line, the top is where the first
    // would go). The margin above First counts when the document's own page break puts it there (the text
    // layout leaves it above the paragraph); a paragraph moved there to keep it with what follows has none.
    TExtent extent(int First, int Last, int Lines) const
    {
        TState s;
        s.pageBottom = std::numeric_limits<qint64>::max() / 2;
        if (First > 0 && m_blocks[size_t(First)].ownBreak) {
            s.first = false;
            s.bottomMargin = m_blocks[size_t(First - 1)].bottomMargin;
        }
        TExtent e;
        for (int b = First; b <= Last; ++b) {
            const TBlock &block = m_blocks[size_t(b)];
            if (!block.visible) {
                placeBlock(s, b, 0);
                continue;
            }
            const int lines = b == Last ? qMin(Lines, block.lineCount) : block.lineCount;
            if (!s.first)
                s.y += margin(block.topMargin, s.bottomMargin);
            for (int i = 0; i < lines; ++i) {
                const TLine &line = m_lines[size_t(block.firstLine + i)];
                e.top = s.y;
                e.bottom = s.y + line.bottom;
                s.bottom = e.bottom;
                s.y += line.height;
            }
            if (b == Last && lines == 0)
                e.top = e.bottom = s.y;
            if (b < Last) {
                s.y = qMax(s.y, s.bottom);
                s.first = false;
                s.bottomMargin = block.bottomMargin;
            }
        }
        return e;
    }
    // Whether kept block B, placed from S, ends a page without the lines kept with it, and a break before
    // it can help: its group fits one page, B is not right under the heading that starts its page (unless
    // its lines fit a page only without the heading), and the break moves it at all without leaving a page
    // with no line. B may be first on its page and still not at
    // its top, when the space above it crossed the end of the page before: the break then moves it up.
    bool needsBreak(const TState &S, int B, int KeptLines) const
    {
        const TBlock &block = m_blocks[size_t(B)];
        const TGroup g = group(B, KeptLines);
        TState t = S;
        startBlock(t, block);
        placeLine(t, m_lines[size_t(block.firstLine)]);
        const int firstPage = t.lastPage;
        const qint64 firstTop = t.bottom - m_lines[size_t(block.firstLine)].bottom;
        TState moved = S;
        newPage(moved);
        moved.atPageTop = true;
        startBlock(moved, block);
        placeLine(moved, m_lines[size_t(block.firstLine)]);
        const qint64 movedTop = moved.bottom - m_lines[size_t(block.firstLine)].bottom;
        if (g.Height > m_page || (g.Anchored && S.brokePage == firstPage) || moved.lastPage > S.lastPage + 1 ||
            (moved.lastPage == firstPage && movedTop == firstTop))
            return false;
        bool apart = false;
        for (int i = 1; i < block.lineCount; ++i) {
            placeLine(t, m_lines[size_t(block.firstLine + i)]);
            apart = apart || t.lastPage != firstPage;
        }
        endBlock(t, block);
        for (int n = B + 1; n <= g.End; ++n) {
            placeBlock(t, n, n == g.End ? g.EndLines : m_blocks[size_t(n)].lineCount);
            apart = apart || t.lastPage != firstPage;
        }
        return apart;
    }

    std::vector<TBlock> m_blocks;
    std::vector<TLine> m_lines;
    qint64 m_page;
    qreal m_scale;
};
} // namespace

TWFPagePainter::TWFPagePainter() : m_pictures(std::make_unique<TPrintPictures>()), m_doc(std::make_unique<QTextDocument>())
{
    m_pictures->install(*m_doc);
}

QSizeF TWFPagePainter::shownImageSize(const QTextImageFormat &Format) const
{
    return ShownImageSize(Format, m_pictures->ownSize(*m_doc, Format.name()));
}

TWFPagePainter::~TWFPagePainter() = default;

void TWFPagePainter::setSource(const QTextDocument *Source)
{
    m_formatted = false;
    m_pageCount = 0;
    if (!Source) {
        m_doc = std::make_unique<QTextDocument>();
        m_pictures->install(*m_doc);
        return;
    }
    m_doc.reset(Source->clone());
    m_pictures->install(*m_doc);
    m_pictureFormats.clear();
    // The clone takes the content; the pictures and the bytes kept beside them are copied by name so the
    // copy draws from the same full-resolution images and can be saved with the original files.
    for (QTextBlock b = Source->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || !frag.charFormat().isImageFormat())
                continue;
            const QString text = frag.text();
            for (qsizetype i = 0; i < text.size(); ++i)
                if (text.at(i) == QChar::ObjectReplacementCharacter)
                    m_pictureFormats.insert(frag.position() + int(i), frag.charFormat().toImageFormat());
            const QString name = frag.charFormat().toImageFormat().name();
            const QVariant shown = Source->resource(QTextDocument::ImageResource, QUrl(name));
            if (shown.isValid())
                m_doc->addResource(QTextDocument::ImageResource, QUrl(name), shown);
            const QVariant data = Source->resource(PictureDataResource, TWFRichPane::PictureDataUrl(name));
            if (data.isValid())
                m_doc->addResource(PictureDataResource, TWFRichPane::PictureDataUrl(name), data);
            const QVariant zipped = Source->resource(PictureDataResource, TWFRichPane::PictureCompressedUrl(name));
            if (zipped.isValid())
                m_doc->addResource(PictureDataResource, TWFRichPane::PictureCompressedUrl(name), zipped);
        }
    }
}

QRectF TWFPagePainter::paperRect(qreal Dpi) const
{
    const QRectF pt = m_layout.fullRect(QPageLayout::Point);
    const qreal k = Dpi / 72.0;
    return {0, 0, pt.width() * k, pt.height() * k};
}

QRectF TWFPagePainter::printArea(qreal Dpi) const
{
    const QRectF full = m_layout.fullRect(QPageLayout::Point);
    const QMarginsF m = m_layout.margins(QPageLayout::Point);
    const qreal k = Dpi / 72.0;
    return {m.left() * k, m.top() * k, qMax<qreal>(0, full.width() - m.left() - m.right()) * k,
            qMax<qreal>(0, full.height() - m.top() - m.bottom()) * k};
}

void TWFPagePainter::fitPictures(const QSizeF &Area)
{
    // The largest picture a page holds, in document pixels. A little height is left for the line the
    // picture sits on (its descent and spacing), or it would still not fit on a page of its own.
    const qreal maxW = Area.width() * DocumentPixelDpi / m_dpi;
    const qreal maxH = Area.height() * DocumentPixelDpi / m_dpi * 0.95;
    if (maxW <= 0 || maxH <= 0)
        return;

    // Every picture is fitted from the size it came with, not from the one the last paper gave it: after a
    // smaller paper a larger one shows the pictures larger again.
    std::vector<std::pair<int, QTextImageFormat>> changes;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || !frag.charFormat().isImageFormat())
                continue;
            const QTextImageFormat current = frag.charFormat().toImageFormat();
            const QString text = frag.text();
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text.at(i) != QChar::ObjectReplacementCharacter)
                    continue;
                const int position = frag.position() + int(i);
                QTextImageFormat f = m_pictureFormats.value(position, current);
                const QSizeF shown = shownImageSize(f);
                if (!shown.isEmpty() && (shown.width() > maxW || shown.height() > maxH)) {
                    const qreal k = qMin(maxW / shown.width(), maxH / shown.height());
                    f.setWidth(shown.width() * k);
                    f.setHeight(shown.height() * k);
                }
                if (f != current)
                    changes.emplace_back(position, f);
            }
        }
    }
    setPictureFormats(changes);
}

void TWFPagePainter::setPictureFormats(const std::vector<std::pair<int, QTextImageFormat>> &Formats)
{
    for (const auto &[position, f] : Formats) {
        QTextCursor c(m_doc.get());
        c.setPosition(position);
        c.setPosition(position + 1, QTextCursor::KeepAnchor);
        c.setCharFormat(f);
    }
}

void TWFPagePainter::shrinkPicturesOnLine(const QTextBlock &Block, int Line, qint64 Excess, qreal LeastPart,
                                          std::vector<std::pair<int, QTextImageFormat>> &Changes) const
{
    // The pictures on the line: the tallest is made shorter by what the line is too tall (and a document
    // pixel more, for the rounding of its size), and none stays taller than it; unless the tallest would keep
    // less than LeastPart of its height.
    const qreal layoutPerPixel = m_dpi / DocumentPixelDpi;
    const QTextLine line = Block.layout()->lineAt(Line);
    const int from = Block.position() + line.textStart();
    const int to = from + line.textLength();
    std::vector<std::pair<int, QTextImageFormat>> pictures;
    qreal tallest = 0;
    for (auto it = Block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid() || !frag.charFormat().isImageFormat())
            continue;
        const QString chars = frag.text();
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const int position = frag.position() + int(i);
            if (position < from || position >= to || chars.at(i) != QChar::ObjectReplacementCharacter)
                continue;
            const QTextImageFormat f = frag.charFormat().toImageFormat();
            tallest = qMax(tallest, shownImageSize(f).height() * layoutPerPixel);
            pictures.emplace_back(position, f);
        }
    }
    const qreal target = tallest - qreal(Excess) / LayoutUnitsFraction - layoutPerPixel;
    if (pictures.empty() || target <= 0 || target < tallest * LeastPart)
        return;
    for (auto &[position, f] : pictures) {
        const QSizeF shown = shownImageSize(f);
        const qreal shownHeight = shown.height() * layoutPerPixel;
        if (shown.isEmpty() || shownHeight <= target)
            continue;
        const qreal k = target / shownHeight;
        f.setWidth(shown.width() * k);
        f.setHeight(shown.height() * k);
        Changes.emplace_back(position, f);
    }
}

bool TWFPagePainter::applyPictureChanges(const std::vector<std::pair<int, QTextImageFormat>> &Changes)
{
    if (Changes.empty())
        return false;
    // All at once, with one layout afterwards.
    m_doc->setLayoutEnabled(false);
    setPictureFormats(Changes);
    m_doc->setLayoutEnabled(true);
    m_doc->pageCount(); // laid out
    return true;
}

bool TWFPagePainter::fitPicturesToPages()
{
    if (m_pictureFormats.isEmpty())
        return false;
    // A paragraph's first line goes below the space above the paragraph, and where that space crosses the end
    // of a page, it starts the next page lower by what is left of it; a picture whose line then no longer
    // fits there goes on to a page after, and the page between stays empty. A picture's line (the picture with
    // the text beside it, or the descent of the paragraph's font) is therefore kept shorter than a page by
    // the space above its paragraph.
    const TPageFlow flow(*m_doc, m_area.height(), marginScale());
    std::vector<std::pair<int, QTextImageFormat>> changes;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        const QTextLayout *lines = b.layout();
        if (!b.isVisible() || !lines)
            continue;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const qint64 room = flow.pageHeight() - (i == 0 ? flow.marginAbove(b.blockNumber()) : 0);
            const qint64 height = TPageFlow::fixed(lines->lineAt(i).height());
            if (height > room)
                shrinkPicturesOnLine(b, i, height - room, 0, changes);
        }
    }
    return applyPictureChanges(changes);
}

bool TWFPagePainter::fitPicturesUnderKeptParagraphs()
{
    if (m_pictureFormats.isEmpty() || !m_doc->rootFrame()->childFrames().isEmpty())
        return false;
    const TPageFlow flow(*m_doc, m_area.height(), marginScale());
    std::vector<std::pair<int, QTextImageFormat>> changes;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        if (!b.isVisible() || !KeepsWithNext(b.blockFormat()))
            continue;
        const TPageFlow::TRoom room = flow.firstLineRoom(b.blockNumber());
        if (room.Block < 0)
            continue;
        const QTextBlock text = m_doc->findBlockByNumber(room.Block);
        const qint64 height = TPageFlow::fixed(text.layout()->lineAt(room.Line).height());
        // Not to a sliver, though: where a title and its date leave little room on the page, the picture goes
        // whole to the next page.
        if (height > room.Room)
            shrinkPicturesOnLine(text, room.Line, height - room.Room, LeastPictureUnderTitle, changes);
    }
    return applyPictureChanges(changes);
}

void TWFPagePainter::finishDrawing() const
{
    m_pictures->releaseBuffer();
}

qreal TWFPagePainter::marginScale() const
{
    // Margins are given at the screen's resolution and scaled to the layout's, as the layout does.
    int screenDpi = 96;
    if (!QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            screenDpi = qRound(screen->logicalDotsPerInchY());
    const int dpi = m_ruler->logicalDpiY();
    return dpi != screenDpi ? qreal(dpi) / screenDpi : 1.0;
}

void TWFPagePainter::format(const QPageLayout &Layout)
{
    m_layout = Layout;
    // The text layout measures lengths in a 32-bit count of 64ths of its unit, so at the finest resolution
    // it holds some 2,700 A4 pages; past that its positions wrap round. A book longer than the layout can
    // hold is laid out again at half the resolution, and at half again, until it fits.
    for (m_dpi = FinestLayoutDpi;; m_dpi /= 2) {
        layOut();
        if (m_dpi <= CoarsestLayoutDpi || layoutHolds())
            break;
    }
    m_pageCount = qMax(0, m_doc->pageCount());
    findRunOnParagraphs();
    m_formatted = true;
}

void TWFPagePainter::layOut()
{
    const QRectF area = printArea(m_dpi);
    // The text layout keeps the page height in 64ths of its unit and starts page k at k times that; were
    // the pages drawn at k times the exact height, the two would drift apart by a fraction of a unit a
    // page, and after some ninety pages a page's last line would be drawn below the print area and again
    // on the next page. A height the layout holds exactly (never taller than the print area) keeps them
    // together on every page.
    m_area = QSizeF(area.width(), std::floor(area.height() * LayoutUnitsFraction) / LayoutUnitsFraction);

    // Nothing is laid out until the paper, the resolution and the pictures are set: each change would
    // lay the whole book out again. Pages of another size or resolution need breaks of their own.
    m_doc->setLayoutEnabled(false);
    clearKeepingBreaks();

    // A paint device of the resolution fixes the resolution of the layout.
    m_ruler = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32);
    const int dpm = qRound(m_dpi / 0.0254);
    m_ruler->setDotsPerMeterX(dpm);
    m_ruler->setDotsPerMeterY(dpm);
    m_doc->setDocumentMargin(0);
    m_doc->documentLayout()->setPaintDevice(m_ruler.get());
    fitPictures(m_area);
    m_doc->setPageSize(m_area.isEmpty() ? QSizeF(1, 1) : m_area);
    m_doc->setLayoutEnabled(true);
    m_doc->pageCount(); // laid out
    relayOutWhole();
    if (fitPicturesToPages())
        relayOutWhole();
    if (fitPicturesUnderKeptParagraphs())
        relayOutWhole();
    if (placeKeepingBreaks())
        relayOutWhole();
    // Checked on the layout itself: a break the model missed is put in here, one at a time, each moving
    // what follows; the whole is looked at again until no paragraph needs one more (a break is only ever
    // added, so this ends).
    for (int round = 0; round < 8 && keepWithNext(); ++round)
        relayOutWhole();
}

bool TWFPagePainter::placeKeepingBreaks()
{
    // Frames and tables follow rules of their own: a document with any is kept by the layout alone.
    if (!m_doc->rootFrame()->childFrames().isEmpty())
        return false;
    const TPageFlow flow(*m_doc, m_area.height(), marginScale());
    const std::vector<int> breaks = flow.keepingBreaks(KeptLines);
    if (breaks.empty())
        return false;
    // All at once, with one layout afterwards.
    m_doc->setLayoutEnabled(false);
    for (const int number : breaks)
        PutKeepingBreak(m_doc->findBlockByNumber(number));
    m_doc->setLayoutEnabled(true);
    m_doc->pageCount(); // laid out
    return true;
}

void TWFPagePainter::relayOutWhole()
{
    // The first layout after the page size is set goes in steps, and a step may leave a line across the
    // end of a page; laid out again in one go, every line that fits a page is within one.
    for (int pass = 0; pass < 3 && hasLineAcrossPageEnd(); ++pass)
        m_doc->markContentsDirty(0, m_doc->characterCount());
}

void TWFPagePainter::clearKeepingBreaks()
{
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        bool changed = false;
        if (f.boolProperty(LayoutPageBreakProperty)) {
            f.clearProperty(LayoutPageBreakProperty);
            f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            changed = true;
        }
        // The space the break set aside comes back.
        if (f.hasProperty(SetAsideTopMarginProperty)) {
            f.setTopMargin(f.doubleProperty(SetAsideTopMarginProperty));
            f.clearProperty(SetAsideTopMarginProperty);
            changed = true;
        }
        if (f.hasProperty(SetAsideBottomMarginProperty)) {
            f.setBottomMargin(f.doubleProperty(SetAsideBottomMarginProperty));
            f.clearProperty(SetAsideBottomMarginProperty);
            changed = true;
        }
        if (changed)
            QTextCursor(b).setBlockFormat(f);
    }
}

bool TWFPagePainter::keepWithNext()
{
    const qreal pageHeight = m_area.height();
    if (pageHeight <= 0)
        return false;
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    // Which lines go with a title, and whether they fit a page, as the model has it; where they are, as the
    // layout has it.
    const TPageFlow flow(*m_doc, pageHeight, marginScale());
    // A line moved to the top of a page may sit a rounding error above it.
    const auto pageOf = [&](qreal y) { return int(std::floor((y + PageEdgeHair) / pageHeight)); };
    const auto pageOfLine = [&](const QTextLayout *Lines, int Line) {
        return pageOf(Lines->position().y() + Lines->lineAt(Line).y());
    };
    // The page of a block's first and last line; false for a block without lines.
    const auto linePages = [&](const QTextBlock &Block, int &First, int &Last) {
        layout->blockBoundingRect(Block); // laid out up to here
        const QTextLayout *lines = Block.layout();
        if (!lines || lines->lineCount() == 0)
            return false;
        First = pageOfLine(lines, 0);
        Last = pageOfLine(lines, lines->lineCount() - 1);
        return true;
    };
    bool moved = false;
    int lastPage = -1;  // the page of the last line of the block before
    // The page the block before began by a page break of the document's own (or as the document's first
    // lines), or -1.
    int brokePage = -1;
    bool breakAfter = false; // the block before ends its page by a page break of the document's own
    bool firstLines = true;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        int first = 0, last = 0;
        if (!linePages(b, first, last))
            continue;
        const bool startsDocument = std::exchange(firstLines, false);
        const int pageBefore = lastPage;
        const int brokeBefore = brokePage;
        const bool brokeAfter = breakAfter;
        lastPage = last;
        const QTextBlockFormat format = b.blockFormat();
        breakAfter = format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter;
        brokePage = startsDocument || ((format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) &&
                                       !format.boolProperty(LayoutPageBreakProperty))
                        ? first
                        : -1;
        if (!KeepsWithNext(format))
            continue;
        const TPageFlow::TGroup group = flow.group(b.blockNumber(), KeptLines);
        int groupLast = last;
        if (group.End > b.blockNumber() && group.EndLines > 0) {
            const QTextBlock end = m_doc->findBlockByNumber(group.End);
            layout->blockBoundingRect(end); // laid out up to here
            groupLast = pageOfLine(end.layout(), group.EndLines - 1);
        }
        // Kept together already; first on its page and at its top (moving it would leave the page empty), or
        // right under the heading that starts it, with which it fits a page (it would leave the heading
        // alone); or taller than a page,
        // which no move can keep together. First on its page but lower down, where the space above it crossed
        // the end of the page before, the break moves it up to the top. The same rules as the model's.
        if (groupLast == first && last == first)
            continue;
        const QTextLayout *lines = b.layout();
        const bool atTop = lines->position().y() + lines->lineAt(0).y() <= first * pageHeight + PageEdgeHair;
        if ((pageBefore < first && (atTop || brokeAfter || pageBefore < first - 1)) ||
            (group.Anchored && brokeBefore == first) || group.Height > flow.pageHeight())
            continue;
        PutKeepingBreak(b);
        moved = true;
        lastPage = -1; // the layout after it moved: read again from the next block on
        brokePage = -1;
        int f = 0, l = 0;
        if (linePages(b, f, l))
            lastPage = l;
    }
    return moved;
}

QHash<int, TWFPagePainter::TKeep> TWFPagePainter::keeps() const
{
    QHash<int, TKeep> keeps;
    if (!m_formatted || m_area.height() <= 0)
        return keeps;
    const TPageFlow flow(*m_doc, m_area.height(), marginScale());
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        // Every title, also one the layout has already moved to the top of a page.
        if (!b.isVisible() || !b.blockFormat().boolProperty(KeepWithNextProperty) || !b.layout())
            continue;
        const int number = b.blockNumber();
        keeps[number].Together = true;
        const TPageFlow::TGroup group = flow.group(number, KeptLines);
        if (group.End == number || group.Height > flow.pageHeight())
            continue;
        keeps[number].WithNext = true;
        QTextBlock n = b.next();
        for (int k = number + 1; k < group.End && n.isValid(); ++k, n = n.next())
            keeps[k] = TKeep{true, true, false};
        if (!n.isValid())
            continue;
        const int lineCount = n.layout() ? n.layout()->lineCount() : 0;
        if (group.EndLines >= lineCount)
            keeps[group.End].Together = true;
        else if (group.EndLines > 1)
            keeps[group.End].FirstLines = true;
    }
    return keeps;
}

bool TWFPagePainter::layoutHolds() const
{
    // Half the layout's range, so what it adds below the last line stays within it too.
    constexpr qreal Reach = qreal(std::numeric_limits<int>::max()) / LayoutUnitsFraction / 2;
    if (m_doc->pageCount() < 1 || m_doc->documentLayout()->documentSize().height() > Reach)
        return false;
    // Positions that wrapped round go back up the page.
    qreal last = 0;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        const QTextLayout *lines = b.layout();
        if (!lines)
            continue;
        const qreal y = lines->position().y();
        if (y < last || y > Reach)
            return false;
        last = y;
    }
    return true;
}

bool TWFPagePainter::hasLineAcrossPageEnd() const
{
    const qreal pageHeight = m_area.height();
    if (pageHeight <= 0)
        return false;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        const QTextLayout *lines = b.layout();
        if (!lines)
            continue;
        const qreal top = lines->position().y();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            if (line.height() > pageHeight)
                continue; // taller than any page: it cannot be kept within one
            const qreal y = top + line.y();
            const qreal pageEnd = (std::floor((y + PageEdgeHair) / pageHeight) + 1) * pageHeight;
            if (y + line.height() > pageEnd + PageEdgeHair)
                return true;
        }
    }
    return false;
}

void TWFPagePainter::findRunOnParagraphs()
{
    m_runOn.clear();
    const qreal pageHeight = m_area.height();
    if (pageHeight <= 0)
        return;
    m_doc->documentLayout(); // laid out
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        const QTextLayout *lines = b.layout();
        if (!lines || lines->lineCount() < 2)
            continue;
        const qreal top = lines->position().y();
        // A line moved to the top of a page may sit a rounding error above it.
        const auto pageOf = [&](qreal y) { return int((y + PageEdgeHair) / pageHeight) + 1; };
        const int first = pageOf(top + lines->lineAt(0).y());
        const int last = pageOf(top + lines->lineAt(lines->lineCount() - 1).y());
        for (int page = first + 1; page <= last; ++page)
            m_runOn.insert(page, b.blockNumber());
    }
}

qreal TWFPagePainter::linesBottom(const QTextBlock &Block) const
{
    const QTextLayout *lines = Block.layout();
    if (!lines || lines->lineCount() == 0)
        return m_doc->documentLayout()->blockBoundingRect(Block).bottom();
    const qreal top = lines->position().y();
    qreal bottom = top;
    for (int i = 0; i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        bottom = qMax(bottom, top + line.y() + line.height());
    }
    return bottom;
}

void TWFPagePainter::drawRunOnLines(QPainter &Painter, int BlockNumber, qreal Top, qreal Bottom) const
{
    const QTextBlock block = m_doc->findBlockByNumber(BlockNumber);
    const QTextLayout *lines = block.layout();
    if (!lines)
        return;
    const QPointF origin = lines->position();
    Painter.save();
    Painter.setPen(Qt::black);
    for (int i = 0; i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        const qreal y = origin.y() + line.y();
        if (y >= Top && y < Bottom)
            line.draw(&Painter, origin);
    }
    Painter.restore();
}

void TWFPagePainter::drawPage(QPainter &Painter, int Page, qreal DeviceDpi) const
{
    if (!m_formatted || Page < 1 || Page > m_pageCount || DeviceDpi <= 0)
        return;
    const QRectF area = printArea(DeviceDpi);
    const qreal top = (Page - 1) * m_area.height();

    Painter.save();
    Painter.translate(area.topLeft());
    const qreal k = DeviceDpi / m_dpi;
    Painter.scale(k, k);
    Painter.translate(0, -top);

    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    // The layout keeps every line within one page, so a band a hair inside the page's edges holds exactly
    // the page's lines; the layout skips every line outside it rather than drawing it clipped.
    constexpr qreal Hair = PageEdgeHair;
    qreal bandTop = top + Hair;
    const qreal bandBottom = top + m_area.height() - Hair;
    // A paragraph begun on an earlier page: the layout would draw its last line of that page too (it
    // draws from the last line above the band), so the band starts below the paragraph's last line and
    // its lines on this page are drawn here. The paragraph's bounding rectangle will not do for where it
    // ends: when its first line was pushed onto a new page, the rectangle starts where the line would
    // have been and ends that much above the last line.
    if (const auto runOn = m_runOn.constFind(Page); runOn != m_runOn.cend()) {
        drawRunOnLines(Painter, runOn.value(), top - Hair, bandBottom);
        bandTop = qMax(bandTop, linesBottom(m_doc->findBlockByNumber(runOn.value())) + Hair);
    }
    if (bandBottom > bandTop) {
        ctx.clip = QRectF(-m_area.width(), bandTop, 3 * m_area.width(), bandBottom - bandTop);
        m_doc->documentLayout()->draw(&Painter, ctx);
    }
    Painter.restore();
}
