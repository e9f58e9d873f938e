#pragma once
// The print preview: shows the pages of a print object, moves between them (tool bar, Home/Up/Down/End,
// or a typed page number), and prints, sets up the paper, saves as PDF and saves as RTF. It never owns
// the print object it shows.

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class QStatusBar;
class QToolBar;
class TRVPrintEnhanced;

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

    QPrintPreviewWidget *Preview = nullptr;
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
    void paintPages(QPrinter *Printer);
    void goToPage(int Page);
    void updateActions();
    void preparePreviewPrinter();
    void toggleZoom();

    QPrinter *FPreviewPrinter = nullptr;
    bool FShown = false;
};
