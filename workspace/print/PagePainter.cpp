#include "workspace/print/PagePainter.h"

#include "store/DocumentPanes.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>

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

QSizeF ShownImageSize(const QTextDocument &Doc, const QTextImageFormat &Format)
{
    qreal w = Format.hasProperty(QTextFormat::ImageWidth) ? Format.width() : 0;
    qreal h = Format.hasProperty(QTextFormat::ImageHeight) ? Format.height() : 0;
    if (w > 0 && h > 0)
        return {w, h};
    const QVariant res = Doc.resource(QTextDocument::ImageResource, QUrl(Format.name()));
    QSizeF own;
    if (res.userType() == QMetaType::QImage)
        own = res.value<QImage>().size();
    else if (res.userType() == QMetaType::QPixmap)
        own = res.value<QPixmap>().size();
    if (own.isEmpty())
        return {w, h};
    if (w <= 0 && h <= 0)
        return own;
    // One side given: the other follows the picture's proportions.
    if (w <= 0)
        return {own.width() * h / own.height(), h};
    return {w, own.height() * w / own.width()};
}

} // namespace

TWFPagePainter::TWFPagePainter() : m_doc(std::make_unique<QTextDocument>()) {}

TWFPagePainter::~TWFPagePainter() = default;

void TWFPagePainter::setSource(const QTextDocument *Source)
{
    m_formatted = false;
    m_pageCount = 0;
    if (!Source) {
        m_doc = std::make_unique<QTextDocument>();
        return;
    }
    m_doc.reset(Source->clone());
    // The clone takes the content; the pictures and the bytes kept beside them are copied by name so the
    // copy draws from the same full-resolution images and can be saved with the original files.
    for (QTextBlock b = Source->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || !frag.charFormat().isImageFormat())
                continue;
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

    std::vector<std::pair<QTextFragment, QTextImageFormat>> changes;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || !frag.charFormat().isImageFormat())
                continue;
            QTextImageFormat f = frag.charFormat().toImageFormat();
            const QSizeF shown = ShownImageSize(*m_doc, f);
            if (shown.isEmpty() || (shown.width() <= maxW && shown.height() <= maxH))
                continue;
            const qreal k = qMin(maxW / shown.width(), maxH / shown.height());
            f.setWidth(shown.width() * k);
            f.setHeight(shown.height() * k);
            changes.emplace_back(frag, f);
        }
    }
    for (const auto &[frag, f] : changes) {
        QTextCursor c(m_doc.get());
        c.setPosition(frag.position());
        c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
        c.setCharFormat(f);
    }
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

    // A paint device of the resolution fixes the resolution of the layout.
    m_ruler = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32);
    const int dpm = qRound(m_dpi / 0.0254);
    m_ruler->setDotsPerMeterX(dpm);
    m_ruler->setDotsPerMeterY(dpm);
    m_doc->setDocumentMargin(0);
    m_doc->documentLayout()->setPaintDevice(m_ruler.get());
    fitPictures(m_area);
    m_doc->setPageSize(m_area.isEmpty() ? QSizeF(1, 1) : m_area);
    m_doc->pageCount(); // laid out
    // The first layout after the page size is set goes in steps, and a step may leave a line across the
    // end of a page; laid out again in one go, every line that fits a page is within one.
    for (int pass = 0; pass < 3 && hasLineAcrossPageEnd(); ++pass)
        m_doc->markContentsDirty(0, m_doc->characterCount());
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
    // draws from the last line above the band), so the band starts below the paragraph and its lines on
    // this page are drawn here.
    if (const auto runOn = m_runOn.constFind(Page); runOn != m_runOn.cend()) {
        drawRunOnLines(Painter, runOn.value(), top - Hair, bandBottom);
        const QTextBlock block = m_doc->findBlockByNumber(runOn.value());
        bandTop = qMax(bandTop, m_doc->documentLayout()->blockBoundingRect(block).bottom() + Hair);
    }
    if (bandBottom > bandTop) {
        ctx.clip = QRectF(-m_area.width(), bandTop, 3 * m_area.width(), bandBottom - bandTop);
        m_doc->documentLayout()->draw(&Painter, ctx);
    }
    Painter.restore();
}
