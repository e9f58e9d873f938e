#pragma once
// The print preview: shows the pages of a print object, moves between them (tool bar, Home/Up/Down/End,
// or a typed page number), and prints, sets up the paper, saves as PDF and saves as RTF. It never owns
// the print object it shows.

#include <QDialog>
#include <QImage>
#include <QSizeF>
#include <QWidget>

#include <functional>

class QAction;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QPainter;
class QStatusBar;
class QToolBar;
class TRVPrintEnhanced;

// Shows one page at a time, fitted to the window or at its own size on the screen, and draws it only when
// it is shown, at the resolution it is shown at: nothing of any other page is kept, however long the book
// and whatever pictures its pages hold. The mouse wheel scrolls over the page and on to the next or the one
// before.
class TPagePreview : public QWidget
{
    Q_OBJECT
public:
    enum TZoomMode { FitInView, CustomZoom };
    // Draws page Page (1-based) with Painter on a device of Dpi dots an inch, the paper's corner at the
    // origin.
    using TPageDrawer = std::function<void(QPainter &Painter, int Page, int Dpi)>;

    explicit TPagePreview(QWidget *Parent = nullptr);
    ~TPagePreview() override;

    // The pages to show: how many (none for 0), the paper's size in points, and what draws them. The page
    // shown stays, as far as there are pages.
    void setPages(int Count, const QSizeF &PaperPoints, TPageDrawer Draw);
    // Draws the page shown again.
    void updatePreview();
    int pageCount() const { return FCount; }
    // The page shown (1-based; 0 without pages).
    int currentPage() const { return FCount > 0 ? FPage : 0; }
    void setCurrentPage(int Page);

    TZoomMode zoomMode() const { return FZoomMode; }
    void setZoomMode(TZoomMode Mode);
    void fitInView() { setZoomMode(FitInView); }
    // 1 for the paper at its own size on the screen.
    qreal zoomFactor() const;
    void setZoomFactor(qreal Factor);

    QGraphicsView *view() const { return FView; }

signals:
    void previewChanged();

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    class TPageItem;
    void applyZoom();
    // Shows Page from its top, or from its bottom.
    void showPage(int Page, bool FromBottom);

    QGraphicsView *FView = nullptr;
    QGraphicsScene *FScene = nullptr;
    TPageItem *FItem = nullptr;
    int FCount = 0;
    int FPage = 1;
    TZoomMode FZoomMode = FitInView;
    qreal FZoomFactor = 1;
    int FWheel = 0; // the wheel's turn past the end of the page, towards the next page or the one before
};

class TfrmPrintPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPrintPreview(QWidget *Owner = nullptr);
    ~TfrmPrintPreview() override;

    static constexpr int HelpContext = 91800;

    // The print object shown (not owned) and its number of formatted pages (0 without one).
    TRVPrintEnhanced *RVPrint = nullptr;
    int PageCount = 0;

    TPagePreview *Preview = nullptr;
    QToolBar *ToolBar = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *lblPage = nullptr;
    QLineEdit *txtPageNumber = nullptr;
    QLabel *lblOf = nullptr;

    QAction *actPrint = nullptr;
    QAction *actPrintSetup = nullptr;
    QAction *actPDF = nullptr;
    QAction *actRTF = nullptr;
    QAction *actPageFirst = nullptr;
    QAction *actPagePrevious = nullptr;
    QAction *actPageNext = nullptr;
    QAction *actPageLast = nullptr;
    QAction *actExit = nullptr;

    // What a refused key sounds like; tests listen here.
    std::function<void()> Beep;

    // Shows Print (already given its source and formatted) or nothing.
    void SetPrint(TRVPrintEnhanced *Print);
    // The page shown (1-based; 0 when there is none).
    int CurrentPage() const;
    void UpdatePageStatus();
    void GoToTypedPage();
    // Whether the page is shown whole (rather than at 100 %).
    bool IsFitted() const;

    // The printer set-up; on OK the pages are formatted again for the new paper.
    void dlgPrinterSetup();

protected:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    // Lets a typed key through (true) or refuses it with a beep; Enter goes to the typed page.
    bool txtPageNumberKeyPress(class QKeyEvent *Event);
    void txtPageNumberExit();

    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void showPages();
    void goToPage(int Page);
    void updateActions();
    void toggleZoom();

    bool FShown = false;
};
