#include "workspace/print/PrintPreview.h"

#include "workspace/app/ErrorReport.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WindowPlacement.h"
#include "workspace/print/RVPrintEnhanced.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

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

    FPreviewPrinter = new QPrinter(QPrinter::HighResolution);
    Preview = new QPrintPreviewWidget(FPreviewPrinter, this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    Preview->setZoomMode(QPrintPreviewWidget::FitInView);
    layout->addWidget(Preview, 1);
    if (auto *view = Preview->findChild<QGraphicsView *>()) {
        view->setFrameShape(QFrame::NoFrame);
        view->viewport()->installEventFilter(this);
        view->viewport()->setCursor(Qt::PointingHandCursor);
    }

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

    connect(Preview, &QPrintPreviewWidget::paintRequested, this, guard([this](QPrinter *Printer) { paintPages(Printer); }));
    connect(Preview, &QPrintPreviewWidget::previewChanged, this, guard([this] { UpdatePageStatus(); }));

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
    // The preview draws on the printer until it goes.
    delete Preview;
    Preview = nullptr;
    delete FPreviewPrinter;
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
    if (Preview->zoomMode() == QPrintPreviewWidget::FitInView)
        Preview->fitInView();
    actPageFirst->trigger();
    UpdatePageStatus();
}

void TfrmPrintPreview::preparePreviewPrinter()
{
    if (!RVPrint)
        return;
    FPreviewPrinter->setFullPage(true);
    FPreviewPrinter->setPageSize(RVPrint->pageSize());
    FPreviewPrinter->setPageOrientation(RVPrint->orientation());
    FPreviewPrinter->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void TfrmPrintPreview::SetPrint(TRVPrintEnhanced *Print)
{
    RVPrint = Print;
    PageCount = Print ? Print->PagesCount() : 0;
    preparePreviewPrinter();
    Preview->updatePreview();
    updateActions();
    UpdatePageStatus();
}

void TfrmPrintPreview::paintPages(QPrinter *Printer)
{
    if (!RVPrint || RVPrint->PagesCount() < 1)
        return;
    QPainter painter(Printer);
    const int dpi = Printer->resolution();
    for (int page = 1; page <= RVPrint->PagesCount(); ++page) {
        if (page > 1)
            Printer->newPage();
        RVPrint->DrawPage(painter, page, dpi, true);
    }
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
    if (Preview->zoomMode() == QPrintPreviewWidget::FitInView) {
        Preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        Preview->setZoomFactor(1.0);
    } else {
        Preview->fitInView();
    }
}

bool TfrmPrintPreview::IsFitted() const
{
    return Preview->zoomMode() == QPrintPreviewWidget::FitInView;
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
    preparePreviewPrinter();
    Preview->updatePreview();
    if (Preview->zoomMode() == QPrintPreviewWidget::FitInView)
        Preview->fitInView();
    goToPage(qMin(qMax(1, CurrentPage()), PageCount));
    UpdatePageStatus();
}
