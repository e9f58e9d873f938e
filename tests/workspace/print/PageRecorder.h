#pragma once
// A paint device that records what the page painter draws on it, page by page: each run of text with its
// box, each picture and each shape, in device units. The checks then see exactly what a printer, a PDF or
// the preview is given.

#include "workspace/print/PagePainter.h"

#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTextItem>

#include <climits>

namespace printfixture {

// What was drawn on one page, in device units.
struct TDrawnPage {
    struct Text {
        QString text;
        QRectF box; // from the top of the glyphs' ascent to the bottom of their descent
    };
    QList<Text> texts;
    QList<QRectF> pictures;
    QList<QSize> pictureSizes; // the pixels each picture was drawn from
    QList<QRectF> shapes;      // rules, underlines and the like
};

class TRecordingEngine final : public QPaintEngine
{
public:
    TRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    TDrawnPage *page = nullptr;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF &P, const QTextItem &Item) override
    {
        const QRectF box(P.x(), P.y() - Item.ascent(), Item.width(), Item.ascent() + Item.descent());
        page->texts.append({Item.text(), mapped(box)});
    }
    void drawPixmap(const QRectF &R, const QPixmap &Pixmap, const QRectF &) override
    {
        page->pictures << mapped(R);
        page->pictureSizes << Pixmap.size();
    }
    void drawImage(const QRectF &R, const QImage &Image, const QRectF &, Qt::ImageConversionFlags) override
    {
        page->pictures << mapped(R);
        page->pictureSizes << Image.size();
    }
    void drawTiledPixmap(const QRectF &R, const QPixmap &Pixmap, const QPointF &) override
    {
        page->pictures << mapped(R);
        page->pictureSizes << Pixmap.size();
    }
    void drawRects(const QRectF *Rects, int Count) override
    {
        for (int i = 0; i < Count; ++i)
            page->shapes << mapped(Rects[i]);
    }
    void drawLines(const QLineF *Lines, int Count) override
    {
        for (int i = 0; i < Count; ++i)
            page->shapes << mapped(QRectF(Lines[i].p1(), Lines[i].p2()).normalized());
    }
    void drawPath(const QPainterPath &Path) override { page->shapes << mapped(Path.boundingRect()); }
    void drawPolygon(const QPointF *Points, int Count, PolygonDrawMode) override
    {
        page->shapes << mapped(QPolygonF(QList<QPointF>(Points, Points + Count)).boundingRect());
    }

private:
    QRectF mapped(const QRectF &R) const { return painter()->combinedTransform().mapRect(R); }
};

// A sheet of paper at a resolution, drawn on by the recording engine.
class TRecordingPaper final : public QPaintDevice
{
public:
    TRecordingPaper(const QSizeF &Size, int Dpi) : m_size(Size), m_dpi(Dpi) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    TRecordingEngine &engine() const { return m_engine; }

protected:
    int metric(PaintDeviceMetric Metric) const override
    {
        switch (Metric) {
        case PdmWidth: return qCeil(m_size.width());
        case PdmHeight: return qCeil(m_size.height());
        case PdmWidthMM: return qRound(m_size.width() * 25.4 / m_dpi);
        case PdmHeightMM: return qRound(m_size.height() * 25.4 / m_dpi);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSizeF m_size;
    int m_dpi;
    mutable TRecordingEngine m_engine;
};

inline QList<TDrawnPage> DrawAllPages(const TWFPagePainter &Pages, int Dpi)
{
    QList<TDrawnPage> drawn(Pages.pageCount());
    TRecordingPaper paper(Pages.paperRect(Dpi).size(), Dpi);
    for (int p = 1; p <= Pages.pageCount(); ++p) {
        paper.engine().page = &drawn[p - 1];
        QPainter painter(&paper);
        Pages.drawPage(painter, p, Dpi);
    }
    return drawn;
}

} // namespace printfixture
