#include "workspace/print/RVPrintEnhanced.h"

#include "store/FileStepHook.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/print/RtfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>

#include <cmath>

namespace {

const char *const PdfDialogTitle = "Save to PDF File";
const char *const RtfDialogTitle = "Save to RTF File";

// The save file of a PDF or RTF, as a device the writers write to. Every write is checked (the PDF
// writer does not look at what its device says), so a write that fails midway is known; the file only
// replaces one of the same name when everything was written.
class TCheckedSaveFile : public QIODevice
{
public:
    explicit TCheckedSaveFile(const QString &FileName) : m_file(FileName), m_name(FileName) {}

    bool open(OpenMode) override
    {
        if (!m_file.open(QIODevice::WriteOnly)) {
            m_reason = m_file.errorString();
            return false;
        }
        return QIODevice::open(QIODevice::WriteOnly);
    }
    bool seek(qint64 Pos) override { return QIODevice::seek(Pos) && m_file.seek(Pos); }

    // Empty when the file is in place, else why it is not (the old file, if any, is untouched).
    QString commit()
    {
        QIODevice::close();
        if (!m_failed && !FileStepAllowed(TFileStep::Commit, m_name)) {
            m_failed = true;
            m_reason = QStringLiteral("The file could not be replaced.");
        }
        // What is still in the file's buffer goes out here, where the system can still say why it
        // fails: once commit() has closed the file, a failed last write only reads "Unknown error".
        if (!m_failed && !m_file.flush()) {
            m_failed = true;
            m_reason = systemReason();
        }
        if (m_failed) {
            m_file.cancelWriting();
            m_file.commit();
            return m_reason;
        }
        if (!m_file.commit())
            return m_file.errorString();
        return {};
    }
    void cancel(const QString &Reason)
    {
        if (!m_failed) {
            m_failed = true;
            m_reason = Reason;
        }
    }
    bool failed() const { return m_failed; }
    QString reason() const { return m_reason; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *Data, qint64 Size) override
    {
        if (m_failed)
            return -1;
        if (!FileStepAllowed(TFileStep::Write, m_name)) {
            m_failed = true;
            m_reason = QStringLiteral("Writing to the disk failed.");
            return -1;
        }
        // A short write is followed by another for the rest: either the rest goes in after all, or the
        // system refuses it and says why.
        for (qint64 done = 0; done < Size;) {
            const qint64 written = m_file.write(Data + done, Size - done);
            if (written <= 0) {
                m_failed = true;
                m_reason = systemReason();
                return -1;
            }
            done += written;
        }
        return Size;
    }

private:
    // Why the last write failed. When a disk fills up in the middle of a piece, the system takes part of
    // it and Qt reports the short write without a reason ("Unknown error"); writing out the rest once
    // more makes the system refuse it outright, and say why ("No space left on device").
    QString systemReason()
    {
        m_file.flush();
        return m_file.errorString();
    }

    QSaveFile m_file;
    QString m_name;
    QString m_reason;
    bool m_failed = false;
};

QPageSize LocaleDefaultPageSize()
{
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize(QPageSize::Letter)
                                                                              : QPageSize(QPageSize::A4);
}

// The save dialog's answer with the file type's extension when the user typed none.
QString WithDefaultExtension(const QString &FileName, const QString &Extension)
{
    if (FileName.isEmpty() || !QFileInfo(FileName).suffix().isEmpty())
        return FileName;
    return FileName + QLatin1Char('.') + Extension;
}

// Asks where to save the document as one file type, proposing the document's title as the name; the type's
// extension is added to a name typed without one. Empty when the user cancelled.
QString AskSaveName(QWidget *Parent, const QString &DocumentTitle, const char *DialogTitle, const QString &Extension,
                    const QString &Filter)
{
    const QString dotted = QLatin1Char('.') + Extension;
    const QString proposed = MakeFileName(DocumentTitle, dotted);
    const QString name = UiPrompts::instance().saveFileName(Parent, QString::fromLatin1(DialogTitle),
                                                            proposed.isEmpty() ? QString() : proposed + dotted, Filter);
    return WithDefaultExtension(name, Extension);
}

} // namespace

THeaderFooterGeometry HeaderFooterGeometry(const QRect &PrintArea, int TextHeight, int Gap, bool HasTitle)
{
    THeaderFooterGeometry g;
    const int left = PrintArea.left();
    const int width = PrintArea.width();
    const int top = PrintArea.top();
    const int bottom = PrintArea.top() + PrintArea.height(); // the first line below the print area
    g.HasTitle = HasTitle;
    if (HasTitle) {
        g.TitleRect = QRect(left, top - TextHeight - Gap, width, TextHeight);
        g.TopRule = QLine(left, top, left + width, top);
    }
    g.NumberRect = QRect(left, bottom + Gap, width, TextHeight);
    g.BottomRule = QLine(left, bottom, left + width, bottom);
    return g;
}

THeaderLine FitHeaderLine(const QFont &Font, const QString &Text, int Width, int Height, const QPaintDevice *Device)
{
    THeaderLine line;
    line.Font = Font;
    if (line.Font.pointSizeF() <= 0)
        line.Font.setPointSizeF(qMax<qreal>(MinimumHeaderPointSize,
                                            line.Font.pixelSize() * 72.0 / (Device ? Device->logicalDpiY() : 96)));
    const auto metrics = [&] { return QFontMetricsF(line.Font, Device); };
    // Smaller steps by the proportion the text is too large; the font's sizes do not scale exactly with it.
    const auto shrink = [&](qreal Floor, const auto &Measure, qreal Limit) {
        for (int step = 0; step < 40; ++step) {
            const qreal now = Measure(metrics());
            const qreal size = line.Font.pointSizeF();
            if (now <= Limit || size <= Floor)
                return now <= Limit;
            line.Font.setPointSizeF(qMax(Floor, size * qMin(0.97, Limit / now)));
        }
        return Measure(metrics()) <= Limit;
    };
    if (Height <= 0 || Width <= 0 ||
        !shrink(MinimumHeaderPointSize, [](const QFontMetricsF &M) { return std::ceil(M.height()); }, Height))
        return THeaderLine{Font, QString(), 0};
    const qreal floor = qMin(line.Font.pointSizeF(), MinimumWidthPointSize);
    const auto advance = [&Text](const QFontMetricsF &M) { return M.horizontalAdvance(Text); };
    line.Text = shrink(floor, advance, Width) ? Text : metrics().elidedText(Text, Qt::ElideRight, Width);
    line.Height = int(std::ceil(metrics().height()));
    return line;
}

QString MakeFileName(const QString &Title, const QString &)
{
    QString name;
    for (const QChar ch : Title) {
        const char16_t c = ch.unicode();
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            name += ch;
        else if (c == u' ' || c == u'_')
            name += QLatin1Char('_');
    }
    return name.left(59);
}

TRVPrintEnhanced::TRVPrintEnhanced(QObject *Owner) : QObject(Owner), FPageSize(LocaleDefaultPageSize()) {}

TRVPrintEnhanced::~TRVPrintEnhanced() = default;

void TRVPrintEnhanced::setPageSize(const QPageSize &Size, QPageLayout::Orientation Orientation)
{
    FPageSize = Size;
    FOrientation = Orientation;
}

QPageLayout TRVPrintEnhanced::pageLayout() const
{
    return QPageLayout(FPageSize, FOrientation,
                       QMarginsF(LeftMarginMM, TopMarginMM, RightMarginMM, BottomMarginMM), QPageLayout::Millimeter);
}

void TRVPrintEnhanced::AssignSource(const QTextDocument *Source, const TWFStyleSheet &Styles)
{
    FStyles = Styles;
    FPainter.setSource(Source);
}

void TRVPrintEnhanced::FormatPages()
{
    FPainter.format(pageLayout());
}

QPrinter &TRVPrintEnhanced::Printer()
{
    if (!FPrinter)
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    FPrinter->setPageSize(FPageSize);
    FPrinter->setPageOrientation(FOrientation);
    return *FPrinter;
}

bool TRVPrintEnhanced::PageSetup(QWidget *Parent)
{
    QPrinter &printer = Printer();
    // Printing leaves the printer without margins, as the pages draw them themselves; the dialog shows
    // those the pages are laid out with.
    printer.setFullPage(false);
    printer.setPageLayout(pageLayout());
    if (!UiPrompts::instance().pageSetup(Parent, printer))
        return false;
    const QPageLayout chosen = printer.pageLayout();
    setPageSize(chosen.pageSize(), chosen.orientation());
    const QMarginsF margins = chosen.margins(QPageLayout::Millimeter);
    LeftMarginMM = margins.left();
    TopMarginMM = margins.top();
    RightMarginMM = margins.right();
    BottomMarginMM = margins.bottom();
    return true;
}

void TRVPrintEnhanced::PagePrepaint(QPainter &Canvas, int PageNo, const QRect &PageRect, const QRect &PrintArea,
                                    int Dpi, bool) const
{
    QFont font;
    if (!FStyles.TextStyles.isEmpty())
        font = FStyles.TextStyles[0].Font.ToQFont();
    Canvas.save();
    QPen pen(Qt::black);
    pen.setWidthF(qMax(1.0, Dpi / 96.0));
    Canvas.setPen(pen);
    const int gap = Dpi / 20;
    // The body font may be far larger than a margin, and a title far wider than the page: each line stays
    // within the print area's width, and within its margin clear of the paper's edge by what printers
    // commonly cannot print there (a sixth of an inch; a quarter of a narrower margin).
    const int topMargin = PrintArea.top() - PageRect.top();
    const int bottomMargin = PageRect.top() + PageRect.height() - (PrintArea.top() + PrintArea.height());
    const int topBand = topMargin - gap - qMin(Dpi / 6, topMargin / 4);
    const int bottomBand = bottomMargin - gap - qMin(Dpi / 6, bottomMargin / 4);
    const THeaderLine title = FitHeaderLine(font, DocumentTitle, PrintArea.width(), topBand, Canvas.device());
    // The number in the header's size, so the two read as one set.
    const THeaderLine number = FitHeaderLine(title.Text.isEmpty() ? font : title.Font, QString::number(PageNo),
                                             PrintArea.width(), bottomBand, Canvas.device());
    const THeaderFooterGeometry top = HeaderFooterGeometry(PrintArea, title.Height, gap, !DocumentTitle.isEmpty());
    const THeaderFooterGeometry bottom = HeaderFooterGeometry(PrintArea, number.Height, gap, false);
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    if (top.HasTitle) {
        if (!title.Text.isEmpty()) {
            Canvas.setFont(title.Font);
            Canvas.drawText(top.TitleRect, flags, title.Text);
        }
        Canvas.drawLine(top.TopRule);
    }
    if (!number.Text.isEmpty()) {
        Canvas.setFont(number.Font);
        Canvas.drawText(bottom.NumberRect, flags, number.Text);
    }
    Canvas.drawLine(bottom.BottomRule);
    Canvas.restore();
}

void TRVPrintEnhanced::DrawPage(QPainter &Painter, int Page, int Dpi, bool Preview) const
{
    if (Page < 1 || Page > PagesCount())
        return;
    FPainter.drawPage(Painter, Page, Dpi);
    const QRect paper = FPainter.paperRect(Dpi).toRect();
    const QRect area = FPainter.printArea(Dpi).toRect();
    if (Preview) {
        Painter.save();
        QPen dotted(Qt::gray);
        dotted.setStyle(Qt::DotLine);
        dotted.setWidthF(qMax(1.0, Dpi / 96.0));
        Painter.setPen(dotted);
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(area);
        Painter.restore();
    }
    PagePrepaint(Painter, Page, paper, area, Dpi, Preview);
}

bool TRVPrintEnhanced::PrintPages(QPrinter &Printer, int From, int To)
{
    From = qMax(1, From);
    To = qMin(PagesCount(), To);
    if (From > To)
        return true;

    // Pages are drawn on the whole paper, margins included.
    Printer.setFullPage(true);
    Printer.setPageSize(FPageSize);
    Printer.setPageOrientation(FOrientation);
    Printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    Printer.setDocName(DocumentTitle);

    // A printing system that cannot make copies itself gets every copy from here, in the order asked for.
    int copies = 1;
    bool collate = true;
    if (!Printer.supportsMultipleCopies()) {
        copies = qMax(1, Printer.copyCount());
        collate = Printer.collateCopies();
    }
    QList<int> order;
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (int p = From; p <= To; ++p)
                order << p;
    } else {
        for (int p = From; p <= To; ++p)
            for (int c = 0; c < copies; ++c)
                order << p;
    }

    QPainter painter;
    if (!painter.begin(&Printer))
        return false;
    const int dpi = Printer.resolution();
    bool first = true;
    for (const int page : order) {
        if (!first && !Printer.newPage()) {
            FPainter.finishDrawing();
            painter.end();
            return false;
        }
        first = false;
        DrawPage(painter, page, dpi, false);
    }
    FPainter.finishDrawing();
    return painter.end();
}

bool TRVPrintEnhanced::PrintWithDialog(QWidget *Parent)
{
    const int count = qMax(1, PagesCount());
    QPrinter &printer = Printer();
    printer.setDocName(DocumentTitle);
    if (!UiPrompts::instance().printDialog(Parent, printer, 1, count))
        return false;
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = printer.toPage() > 0 ? printer.toPage() : count;
    }
    if (!PrintPages(printer, from, to)) {
        UiPrompts::instance().message(Parent, QMessageBox::Critical, QStringLiteral("Print"),
                                      QStringLiteral("The document could not be printed."), QMessageBox::Ok);
        return false;
    }
    return true;
}

bool TRVPrintEnhanced::fail(QWidget *Parent, const QString &Title, const QString &FileName, const QString &Reason)
{
    // The whole path: the folder is as likely as the name to be where the trouble lies.
    QString text = QStringLiteral("The file \"%1\" could not be written.").arg(QDir::toNativeSeparators(FileName));
    if (!Reason.isEmpty())
        text += QStringLiteral("\n\n") + Reason;
    UiPrompts::instance().message(Parent, QMessageBox::Critical, Title, text, QMessageBox::Ok);
    return false;
}

bool TRVPrintEnhanced::writeFile(const QString &FileName, QWidget *Parent, const QString &Title,
                                 const std::function<QString(QIODevice &)> &Write)
{
    TCheckedSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(Parent, Title, FileName, file.reason());
    const QString problem = Write(file);
    if (!problem.isEmpty())
        file.cancel(problem);
    const QString reason = file.commit();
    if (!reason.isEmpty())
        return fail(Parent, Title, FileName, reason);
    return true;
}

bool TRVPrintEnhanced::WritePDF(const QString &FileName, QWidget *Parent)
{
    return writeFile(FileName, Parent, QString::fromLatin1(PdfDialogTitle), [this](QIODevice &Out) -> QString {
        QPdfWriter writer(&Out);
        writer.setTitle(DocumentTitle);
        writer.setCreator(QStringLiteral("Wrenfold"));
        // The writer's paper has no margins: pages are drawn on the whole paper, margins included.
        writer.setPageLayout(QPageLayout(FPageSize, FOrientation, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            return QStringLiteral("The PDF could not be started.");
        const int dpi = writer.resolution();
        const int count = qMax(1, PagesCount());
        for (int page = 1; page <= count; ++page) {
            if (page > 1 && !writer.newPage()) {
                FPainter.finishDrawing();
                painter.end();
                return QStringLiteral("A page of the PDF could not be started.");
            }
            DrawPage(painter, page, dpi, false);
        }
        FPainter.finishDrawing();
        if (!painter.end())
            return QStringLiteral("The PDF could not be finished.");
        return {};
    });
}

bool TRVPrintEnhanced::WriteRTF(const QString &FileName, QWidget *Parent)
{
    return writeFile(FileName, Parent, QString::fromLatin1(RtfDialogTitle), [this](QIODevice &Out) -> QString {
        // The paper and margins go with the text, so a word processor lays it out on the same pages.
        const TRtfPages pages{pageLayout(), PagesCount(), FPainter.keeps()};
        if (!WriteRtf(*Document(), FStyles, Out, &pages))
            return QStringLiteral("Writing to the disk failed.");
        return {};
    });
}

bool TRVPrintEnhanced::SaveToPDF(QWidget *Parent)
{
    const QString name =
        AskSaveName(Parent, DocumentTitle, PdfDialogTitle, QStringLiteral("pdf"), QStringLiteral("PDF Files (*.pdf)"));
    if (name.isEmpty())
        return false;
    return WritePDF(name, Parent);
}

bool TRVPrintEnhanced::SaveToRTF(QWidget *Parent)
{
    const QString name =
        AskSaveName(Parent, DocumentTitle, RtfDialogTitle, QStringLiteral("rtf"), QStringLiteral("RTF Files (*.rtf)"));
    if (name.isEmpty())
        return false;
    return WriteRTF(name, Parent);
}
