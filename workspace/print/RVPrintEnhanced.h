#pragma once
// The program's printing object: takes a rich-text document, lays it out in pages and prints it with the
// document title above every page and the page number below it, through the print dialog, into a PDF
// file (one PDF page per printed page, drawn the same way) or into an RTF file. The topic editor and the
// publisher each own one; the print preview shows one without owning it.

#include "store/DocumentStyles.h"
#include "workspace/print/PagePainter.h"

#include <QFont>
#include <QLine>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QPaintDevice;
class QPainter;
class QPrinter;
class QTextDocument;
class QWidget;

// Where the header and footer of a page go, relative to the print area (the paper inside the margins).
struct THeaderFooterGeometry {
    bool HasTitle = false;
    QRect TitleRect;  // one line of text ending Gap above the print area
    QLine TopRule;    // along the print area's top edge
    QRect NumberRect; // one line of text starting Gap below the print area
    QLine BottomRule; // along the print area's bottom edge
};
THeaderFooterGeometry HeaderFooterGeometry(const QRect &PrintArea, int TextHeight, int Gap, bool HasTitle);

// A line of the header or footer as it is drawn on a device: the font of the page's text, made smaller when
// a line of it is taller than Height (the margin less a gap to the print area and the paper's edge that
// printers commonly cannot print) and smaller again, down to
// MinimumWidthPointSize, when Text is wider than Width (the print area's); what is still too wide is
// shortened with an ellipsis. No text when not even MinimumPointSize fits the height.
struct THeaderLine {
    QFont Font;
    QString Text;
    int Height = 0; // of a line of Font on the device
};
inline constexpr qreal MinimumHeaderPointSize = 4;
inline constexpr qreal MinimumWidthPointSize = 8;
THeaderLine FitHeaderLine(const QFont &Font, const QString &Text, int Width, int Height, const QPaintDevice *Device);

// A file name proposed from a document title: the letters A-Z and a-z and the digits, "_" for each blank
// and each "_", nothing for any other character, at most 59 characters. The extension is not added.
QString MakeFileName(const QString &Title, const QString &Extension);

class TRVPrintEnhanced : public QObject
{
    Q_OBJECT
public:
    explicit TRVPrintEnhanced(QObject *Owner = nullptr);
    ~TRVPrintEnhanced() override;

    // Printed above every page, the print job's name and the base of proposed file names.
    QString DocumentTitle;
    // Kept for the owner; nothing reads it.
    QString ChapterTitle;

    // The margins, in millimetres; the owners set 20 on every side.
    qreal LeftMarginMM = 20;
    qreal RightMarginMM = 20;
    qreal TopMarginMM = 20;
    qreal BottomMarginMM = 20;

    // The paper. Unless set, the size usual in the user's locale (Letter where the locale measures in
    // inches, else A4), upright.
    void setPageSize(const QPageSize &Size, QPageLayout::Orientation Orientation = QPageLayout::Portrait);
    QPageSize pageSize() const { return FPageSize; }
    QPageLayout::Orientation orientation() const { return FOrientation; }
    QPageLayout pageLayout() const;

    // Takes a copy of Source (the document to print) and of the style sheet it was built with. The pages
    // must be formatted again before they are drawn.
    void AssignSource(const QTextDocument *Source, const TWFStyleSheet &Styles);
    // Lays the copy out in pages for the paper and margins.
    void FormatPages();
    // The number of formatted pages (0 before formatting).
    int PagesCount() const { return FPainter.pageCount(); }
    // The copy being printed and its style sheet.
    QTextDocument *Document() const { return FPainter.document(); }
    const TWFStyleSheet &Styles() const { return FStyles; }

    // The printer used for printing and printer set-up; it keeps the user's choices between uses.
    QPrinter &Printer();
    // The printer set-up, offering the paper, orientation and margins the pages are laid out with; what the
    // user sets there is used from then on (the pages are to be formatted again). False when cancelled.
    bool PageSetup(QWidget *Parent = nullptr);

    // The print dialog with the page range 1..PagesCount, copies and collation; prints what was chosen
    // with DocumentTitle as the job's name. False when cancelled or when printing failed (the user is
    // told why).
    bool PrintWithDialog(QWidget *Parent = nullptr);
    // The save dialog, then the PDF or RTF file. False when cancelled or when the file could not be
    // written (the user is told why, and an existing file of that name is left as it was).
    bool SaveToPDF(QWidget *Parent = nullptr);
    bool SaveToRTF(QWidget *Parent = nullptr);
    // The files themselves, without the dialog.
    bool WritePDF(const QString &FileName, QWidget *Parent = nullptr);
    bool WriteRTF(const QString &FileName, QWidget *Parent = nullptr);

    // Prints pages From..To (clamped to the document) on Printer with its number of copies and collation.
    // False when the printer could not be started or a page could not be begun.
    bool PrintPages(QPrinter &Printer, int From, int To);
    // Draws one page, lines and header and footer, with Painter whose origin is the paper's corner on a
    // device of Dpi dots per inch. The preview also shows the margins, dotted.
    void DrawPage(QPainter &Painter, int Page, int Dpi, bool Preview) const;
    // Draws the header (the title and a rule along the print area's top) and the footer (the page number
    // and a rule along its bottom) of a page, in the font of text style 0, in black. Each stays whole on the
    // paper, in its margin between the left and right margins (see FitHeaderLine).
    void PagePrepaint(QPainter &Canvas, int PageNo, const QRect &PageRect, const QRect &PrintArea, int Dpi,
                      bool Preview) const;

private:
    bool fail(QWidget *Parent, const QString &Title, const QString &FileName, const QString &Reason);
    bool writeFile(const QString &FileName, QWidget *Parent, const QString &Title,
                   const std::function<QString(QIODevice &)> &Write);

    TWFPagePainter FPainter;
    TWFStyleSheet FStyles;
    QPageSize FPageSize;
    QPageLayout::Orientation FOrientation = QPageLayout::Portrait;
    std::unique_ptr<QPrinter> FPrinter;
};
