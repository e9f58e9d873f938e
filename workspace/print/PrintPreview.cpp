#include "workspace/print/PrintPreview.h"

#include "workspace/app/ErrorReport.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WindowPlacement.h"
#include "workspace/print/RVPrintEnhanced.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

// ---------------------------------------------------------------------------------------------------------
// The page shown

namespace {
// Around the page, in points: the grey the page lies on, and its shadow.
constexpr qreal PageSurround = 12;
constexpr qreal PageShadow = 3;
} // namespace

// The page, in points: the paper with its shadow. It is drawn for the resolution it is shown at and kept
// so while it is shown, so that scrolling over it does not draw it again.
class TPagePreview::TPageItem : public QGraphicsItem
{
public:
    void setPaper(const QSizeF &Points)
    {
        prepareGeometryChange();
        FPaper = Points;
        forget();
    }
    QSizeF paper() const { return FPaper; }
    void forget() { FImage = QImage(); }

    TPageDrawer Draw;
    int Page = 1;

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), FPaper).adjusted(0, 0, PageShadow, PageShadow); }

    void paint(QPainter *Painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF paper(QPointF(0, 0), FPaper);
        Painter->fillRect(paper.translated(PageShadow, PageShadow), QColor(80, 80, 80));
        Painter->fillRect(paper, Qt::white);
        if (!Draw || FPaper.isEmpty())
            return;
        // The device's pixels a point of the page is shown with.
        const QTransform &world = Painter->worldTransform();
        const qreal ratio = Painter->device() ? Painter->device()->devicePixelRatioF() : 1.0;
        const int dpi = qBound(1, qRound(72 * std::hypot(world.m11(), world.m12()) * ratio), 1200);
        if (FImage.isNull() || FImagePage != Page || FImageDpi != dpi) {
            FImage = QImage(int(std::ceil(FPaper.width() * dpi / 72)), int(std::ceil(FPaper.height() * dpi / 72)),
                            QImage::Format_RGB32);
            FImage.setDotsPerMeterX(qRound(dpi / 0.0254));
            FImage.setDotsPerMeterY(qRound(dpi / 0.0254));
            FImage.fill(Qt::white);
            QPainter page(&FImage);
            page.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            guarded([&] { Draw(page, Page, dpi); });
            FImagePage = Page;
            FImageDpi = dpi;
        }
        Painter->save();
        Painter->setRenderHint(QPainter::SmoothPixmapTransform);
        Painter->drawImage(paper, FImage);
        Painter->restore();
    }

private:
    QSizeF FPaper;
    QImage FImage;
    int FImagePage = 0;
    int FImageDpi = 0;
};

TPagePreview::TPagePreview(QWidget *Parent) : QWidget(Parent)
{
    FScene = new QGraphicsScene(this);
    FScene->setBackgroundBrush(Qt::gray);
    FItem = new TPageItem;
    FItem->setVisible(false);
    FScene->addItem(FItem);
    FView = new QGraphicsView(FScene, this);
    FView->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FView);
    setFocusProxy(FView);
    FView->viewport()->installEventFilter(this);
}

TPagePreview::~TPagePreview() = default;

void TPagePreview::setPages(int Count, const QSizeF &PaperPoints, TPageDrawer Draw)
{
    FCount = qMax(0, Count);
    FPage = qBound(1, FPage, qMax(1, FCount));
    FItem->setPaper(FCount > 0 ? PaperPoints : QSizeF());
    FItem->Draw = std::move(Draw);
    FItem->Page = FPage;
    FItem->setVisible(FCount > 0 && !PaperPoints.isEmpty());
    FScene->setSceneRect(QRectF(QPointF(0, 0), FItem->paper())
                             .adjusted(-PageSurround, -PageSurround, PageSurround + PageShadow,
                                       PageSurround + PageShadow));
    applyZoom();
    FItem->update();
    emit previewChanged();
}

void TPagePreview::updatePreview()
{
    FItem->forget();
    FItem->update();
    applyZoom();
}

void TPagePreview::setCurrentPage(int Page)
{
    showPage(Page, false);
}

void TPagePreview::showPage(int Page, bool FromBottom)
{
    if (FCount < 1)
        return;
    Page = qBound(1, Page, FCount);
    FWheel = 0;
    if (Page == FPage)
        return;
    FPage = Page;
    FItem->Page = Page;
    FItem->update();
    QScrollBar *bar = FView->verticalScrollBar();
    bar->setValue(FromBottom ? bar->maximum() : bar->minimum());
    emit previewChanged();
}

bool TPagePreview::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FView->viewport() && Event->type() == QEvent::Wheel) {
        // Scrolled past the end of the page (or with nothing to scroll, the page fitted), a whole notch of
        // the wheel turns to the next page, or to the one before.
        const int delta = static_cast<QWheelEvent *>(Event)->angleDelta().y();
        const QScrollBar *bar = FView->verticalScrollBar();
        const bool atEnd = delta < 0 ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum();
        if (delta != 0 && atEnd) {
            FWheel = (FWheel < 0) == (delta < 0) ? FWheel + delta : delta;
            if (std::abs(FWheel) >= QWheelEvent::DefaultDeltasPerStep) {
                const int towards = FWheel < 0 ? 1 : -1;
                if (FPage + towards >= 1 && FPage + towards <= FCount)
                    showPage(FPage + towards, towards < 0);
                FWheel = 0;
            }
            return true;
        }
        FWheel = 0;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TPagePreview::setZoomMode(TZoomMode Mode)
{
    FZoomMode = Mode;
    applyZoom();
    emit previewChanged();
}

qreal TPagePreview::zoomFactor() const
{
    return FZoomFactor;
}

void TPagePreview::setZoomFactor(qreal Factor)
{
    FZoomMode = CustomZoom;
    FZoomFactor = Factor;
    applyZoom();
    emit previewChanged();
}

void TPagePreview::applyZoom()
{
    // Points to the screen's pixels, at 100 %.
    const qreal screen = logicalDpiY() / 72.0;
    if (FZoomMode == FitInView) {
        if (FScene->sceneRect().isEmpty())
            return;
        FView->fitInView(FScene->sceneRect(), Qt::KeepAspectRatio);
        FZoomFactor = FView->transform().m11() / screen;
    } else {
        FView->resetTransform();
        FView->scale(FZoomFactor * screen, FZoomFactor * screen);
    }
}

void TPagePreview::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    if (FZoomMode == FitInView)
        applyZoom();
}

void TPagePreview::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    if (FZoomMode == FitInView)
        applyZoom();
}

// ---------------------------------------------------------------------------------------------------------
// The window

TfrmPrintPreview::TfrmPrintPreview(QWidget *Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("frmPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setProperty("helpContext", HelpContext);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(600, 200);
    Beep = [] { QApplication::beep(); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto makeAction = [this](QAction *&Action, const char *Name, const QString &Caption) {
        Action = new QAction(Caption, this);
        Action->setObjectName(QString::fromLatin1(Name));
        // A tool button shows its action's icon text, which drops the "&" of the caption and with it the
        // accelerator; given the caption as it stands, the button underlines the letter and Alt presses it.
        Action->setIconText(Caption);
        addAction(Action);
    };
    makeAction(actPrint, "actPrint", QStringLiteral("&Print..."));
    makeAction(actPrintSetup, "actPrintSetup", QStringLiteral("Print &Setup..."));
    makeAction(actPDF, "actPDF", QStringLiteral("Save as P&DF..."));
    makeAction(actRTF, "actRTF", QStringLiteral("Save as &RTF"));
    makeAction(actPageFirst, "actPageFirst", QStringLiteral("&First Page"));
    makeAction(actPagePrevious, "actPagePrevious", QStringLiteral("Pre&vious Page"));
    makeAction(actPageNext, "actPageNext", QStringLiteral("&Next Page"));
    makeAction(actPageLast, "actPageLast", QStringLiteral("&Last Page"));
    makeAction(actExit, "actExit", QStringLiteral("&Exit"));
    actPageFirst->setShortcut(QKeySequence(Qt::Key_Home));
    actPagePrevious->setShortcut(QKeySequence(Qt::Key_Up));
    actPageNext->setShortcut(QKeySequence(Qt::Key_Down));
    actPageLast->setShortcut(QKeySequence(Qt::Key_End));
    ToolBar->addAction(actPrint);
    ToolBar->addAction(actPrintSetup);
    ToolBar->addSeparator();
    ToolBar->addAction(actPDF);
    ToolBar->addAction(actRTF);
    ToolBar->addSeparator();
    ToolBar->addAction(actPageFirst);
    ToolBar->addAction(actPagePrevious);
    ToolBar->addAction(actPageNext);
    ToolBar->addAction(actPageLast);
    ToolBar->addSeparator();
    ToolBar->addAction(actExit);
    layout->addWidget(ToolBar);
    // A button pushed into the tool bar's overflow menu is hidden, and its accelerator with it: the
    // window is never narrower than the whole tool bar.
    setMinimumWidth(qMax(600, ToolBar->sizeHint().width()));

    // Not Qt's print preview: that draws every page when it opens and keeps them all, pictures too, which a
    // long book of photographs cannot afford.
    Preview = new TPagePreview(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    layout->addWidget(Preview, 1);
    Preview->view()->setFrameShape(QFrame::NoFrame);
    Preview->view()->viewport()->installEventFilter(this);
    Preview->view()->viewport()->setCursor(Qt::PointingHandCursor);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    lblPage = new QLabel(QStringLiteral("Page "), StatusBar);
    txtPageNumber = new QLineEdit(StatusBar);
    txtPageNumber->setObjectName(QStringLiteral("txtPageNumber"));
    txtPageNumber->setFixedWidth(60);
    txtPageNumber->installEventFilter(this);
    lblOf = new QLabel(StatusBar);
    StatusBar->addWidget(lblPage);
    StatusBar->addWidget(txtPageNumber);
    StatusBar->addWidget(lblOf, 1);
    layout->addWidget(StatusBar);

    connect(Preview, &TPagePreview::previewChanged, this, guard([this] { UpdatePageStatus(); }));

    connect(actPrint, &QAction::triggered, this, guard([this] {
                if (RVPrint)
                    RVPrint->PrintWithDialog(this);
            }));
    connect(actPrintSetup, &QAction::triggered, this, guard([this] { dlgPrinterSetup(); }));
    connect(actPDF, &QAction::triggered, this, guard([this] {
                if (RVPrint)
                    RVPrint->SaveToPDF(this);
            }));
    connect(actRTF, &QAction::triggered, this, guard([this] {
                if (RVPrint)
                    RVPrint->SaveToRTF(this);
            }));
    connect(actPageFirst, &QAction::triggered, this, guard([this] { goToPage(1); }));
    connect(actPagePrevious, &QAction::triggered, this, guard([this] { goToPage(CurrentPage() - 1); }));
    connect(actPageNext, &QAction::triggered, this, guard([this] { goToPage(CurrentPage() + 1); }));
    connect(actPageLast, &QAction::triggered, this, guard([this] { goToPage(PageCount); }));
    connect(actExit, &QAction::triggered, this, guard([this] { close(); }));

    FormCreate();
}

TfrmPrintPreview::~TfrmPrintPreview()
{
    FormDestroy();
}

void TfrmPrintPreview::FormCreate()
{
    PageCount = 0;
    if (Preferences)
        Preferences->RestoreWindow(this, Qt::WindowNoState, 0, 0);
    updateActions();
    UpdatePageStatus();
}

void TfrmPrintPreview::FormDestroy()
{
    if (Preferences)
        Preferences->SaveWindow(this);
}

void TfrmPrintPreview::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    if (!FShown) {
        FShown = true;
        guarded([this] { FormShow(); });
    }
}

void TfrmPrintPreview::FormShow()
{
    // Centred on the owner, in the size kept from last time, and whole on the screen.
    CentreWindowOn(this, parentWidget());
    Preview->updatePreview();
    if (Preview->zoomMode() == TPagePreview::FitInView)
        Preview->fitInView();
    actPageFirst->trigger();
    UpdatePageStatus();
}

void TfrmPrintPreview::showPages()
{
    if (!RVPrint) {
        Preview->setPages(0, QSizeF(), {});
        return;
    }
    Preview->setPages(RVPrint->PagesCount(), RVPrint->pageLayout().fullRect(QPageLayout::Point).size(),
                      [this](QPainter &Painter, int Page, int Dpi) {
                          if (RVPrint)
                              RVPrint->DrawPage(Painter, Page, Dpi, true);
                      });
}

void TfrmPrintPreview::SetPrint(TRVPrintEnhanced *Print)
{
    RVPrint = Print;
    PageCount = Print ? Print->PagesCount() : 0;
    showPages();
    updateActions();
    UpdatePageStatus();
}

int TfrmPrintPreview::CurrentPage() const
{
    if (!RVPrint || PageCount < 1 || Preview->pageCount() < 1)
        return 0;
    return qBound(1, Preview->currentPage(), PageCount);
}

void TfrmPrintPreview::goToPage(int Page)
{
    if (PageCount < 1)
        return;
    Preview->setCurrentPage(qBound(1, Page, qMin(PageCount, qMax(1, Preview->pageCount()))));
    UpdatePageStatus();
}

void TfrmPrintPreview::updateActions()
{
    const bool hasPrint = RVPrint != nullptr;
    const int current = CurrentPage();
    actPrint->setEnabled(hasPrint);
    actPrintSetup->setEnabled(hasPrint);
    actPDF->setEnabled(hasPrint);
    actRTF->setEnabled(true);
    actPageFirst->setEnabled(current > 1);
    actPagePrevious->setEnabled(current > 1);
    actPageNext->setEnabled(current < PageCount);
    actPageLast->setEnabled(current < PageCount);
    actExit->setEnabled(true);
}

void TfrmPrintPreview::UpdatePageStatus()
{
    txtPageNumber->setText(QString::number(CurrentPage()));
    lblOf->setText(QStringLiteral(" of ") + QString::number(PageCount));
    updateActions();
}

void TfrmPrintPreview::GoToTypedPage()
{
    bool ok = false;
    int page = txtPageNumber->text().trimmed().toInt(&ok);
    if (!ok)
        page = 0;
    if (page < 1)
        page = 1;
    if (page > PageCount)
        page = PageCount;
    goToPage(page);
    UpdatePageStatus();
}

void TfrmPrintPreview::txtPageNumberExit()
{
    GoToTypedPage();
}

bool TfrmPrintPreview::txtPageNumberKeyPress(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        GoToTypedPage();
        return false;
    }
    const QString text = Event->text();
    if (text.isEmpty())
        return true; // keys without a character: arrows, Home, End and the like
    const QChar ch = text.front();
    if (ch.unicode() >= 32 && !(ch >= u'0' && ch <= u'9')) {
        if (Beep)
            Beep();
        return false;
    }
    return true;
}

void TfrmPrintPreview::toggleZoom()
{
    if (Preview->zoomMode() == TPagePreview::FitInView)
        Preview->setZoomFactor(1.0);
    else
        Preview->fitInView();
}

bool TfrmPrintPreview::IsFitted() const
{
    return Preview->zoomMode() == TPagePreview::FitInView;
}

bool TfrmPrintPreview::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == txtPageNumber) {
        if (Event->type() == QEvent::KeyPress) {
            bool pass = true;
            guarded([&] { pass = txtPageNumberKeyPress(static_cast<QKeyEvent *>(Event)); });
            return !pass;
        }
        if (Event->type() == QEvent::FocusOut)
            guarded([this] { txtPageNumberExit(); });
    } else if (Event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
        guarded([this] { toggleZoom(); });
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmPrintPreview::dlgPrinterSetup()
{
    if (!RVPrint)
        return;
    if (!RVPrint->PageSetup(this))
        return;
    RVPrint->FormatPages();
    PageCount = RVPrint->PagesCount();
    showPages();
    goToPage(qMin(qMax(1, CurrentPage()), PageCount));
    UpdatePageStatus();
}
