// Pages, PDF files and printing to a file, checked with poppler's tools on what was written.
#include "common/FullDisk.h"
#include "PrintFixture.h"
#include "common/QtPrinters.h"
#include "common/ScriptedPrompts.h"

#include "store/FileStepHook.h"
#include "workspace/print/RVPrintEnhanced.h"

#include <QDir>
#include <climits>
#include <cmath>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace printfixture;

namespace {

const QString Title = QStringLiteral("My Life Story");

// The text of each page, as lines without the empty ones.
QList<QStringList> PdfPageLines(const QString &File)
{
    const ToolRun r = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), File,
                                                        QStringLiteral("-")});
    QList<QStringList> pages;
    QStringList texts = QString::fromUtf8(r.out).split(QLatin1Char('\f'));
    if (!texts.isEmpty() && texts.back().trimmed().isEmpty())
        texts.removeLast();
    for (const QString &t : texts) {
        QStringList lines;
        for (const QString &l : t.split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                lines << l.trimmed();
        pages << lines;
    }
    return pages;
}

struct Printed {
    QTextDocument source;
    TWFStyleSheet sheet = Styles();
    TRVPrintEnhanced print;

    explicit Printed(const QString &DocumentTitle)
    {
        LongDocument(source, sheet);
        print.DocumentTitle = DocumentTitle;
        print.setPageSize(QPageSize(QPageSize::A4));
        print.AssignSource(&source, sheet);
        print.FormatPages();
    }
};

// Rows of a rendered page where a dark line runs across most of the print area's width.
QList<int> RuleRows(const QString &Pdf, int Page, const QString &Dir)
{
    const QString base = Dir + QStringLiteral("/rules");
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                                         QString::number(Page), QStringLiteral("-l"), QString::number(Page),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), Pdf, base});
    const QImage img(base + QStringLiteral(".png"));
    QList<int> rows;
    if (img.isNull())
        return rows;
    const int left = qRound(25 / 25.4 * 72), right = img.width() - left; // inside the 20 mm margins
    for (int y = 0; y < img.height(); ++y) {
        int dark = 0;
        for (int x = left; x < right; ++x)
            if (qGray(img.pixel(x, y)) < 160)
                ++dark;
        if (dark > (right - left) * 9 / 10)
            rows << y;
    }
    return rows;
}

} // namespace

TEST(PrintPdf, PagesOfPainterPdfAndPrinterAgreeAndEveryLineIsPrintedOnce)
{
    QTemporaryDir dir;
    Printed doc(Title);
    const int pages = doc.print.PagesCount();
    // About three pages of text, two of them begun early by the page breaks.
    ASSERT_GE(pages, 4);
    ASSERT_LE(pages, 7);

    ScriptedPrompts prompts;
    const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
    ASSERT_TRUE(doc.print.WritePDF(pdf));
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(PdfPages(pdf), pages);

    const QList<QStringList> text = PdfPageLines(pdf);
    ASSERT_EQ(text.size(), pages);
    QMap<int, int> seen; // marker number -> times found
    QMap<int, int> pageOf;
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(text[p].count(Title), 1);
        EXPECT_EQ(text[p].count(QString::number(p + 1)), 1) << text[p].join(QLatin1Char('|')).toStdString();
        for (const QString &line : text[p]) {
            static const QRegularExpression marker(QStringLiteral("Para(\\d{3})end"));
            for (auto it = marker.globalMatch(line); it.hasNext();) {
                const int n = it.next().captured(1).toInt();
                ++seen[n];
                pageOf[n] = p;
            }
        }
    }
    for (int n = 1; n <= ParagraphCount; ++n)
        EXPECT_EQ(seen.value(n), 1) << "paragraph " << n;
    // A page break starts a page: the section's first paragraph is the first of its page.
    for (const int start : {SectionStarts[1], SectionStarts[2]}) {
        EXPECT_NE(pageOf.value(start), pageOf.value(start - 1)) << start;
        for (auto it = pageOf.begin(); it != pageOf.end(); ++it) {
            if (it.value() == pageOf.value(start)) {
                EXPECT_GE(it.key(), start);
            }
        }
    }

    // The picture is in the PDF.
    const ToolRun images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    EXPECT_GE(QString::fromUtf8(images.out).count(QStringLiteral(" image ")), 1) << images.out.toStdString();

    // A printer printing to a file makes the same pages; a range makes just those.
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const QString range = dir.filePath(QStringLiteral("range.pdf"));
    prompts.printAnswers << [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    prompts.printAnswers << [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(range);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    };
    ASSERT_TRUE(doc.print.PrintWithDialog());
    EXPECT_EQ(prompts.printRanges.value(0), qMakePair(1, pages));
    EXPECT_EQ(PdfPages(printed), pages);
    ASSERT_TRUE(doc.print.PrintWithDialog());
    EXPECT_EQ(PdfPages(range), 2);
    const QList<QStringList> rangeText = PdfPageLines(range);
    ASSERT_EQ(rangeText.size(), 2);
    EXPECT_EQ(rangeText[0].count(QStringLiteral("2")), 1);
    EXPECT_EQ(rangeText[1].count(QStringLiteral("3")), 1);

    // Cancelled: nothing printed.
    EXPECT_FALSE(doc.print.PrintWithDialog());
}

// Long paragraphs run over page ends: each line is printed on one page only, and nothing of the page
// before shows above the print area.
TEST(PrintPdf, ParagraphsRunningOverPageEndsArePrintedOnce)
{
    QTemporaryDir dir;
    QTextDocument source;
    const TWFStyleSheet sheet = Styles();
    {
        Builder b(source, sheet);
        int word = 0;
        for (int p = 0; p < 30; ++p) {
            QStringList words;
            for (int w = 0; w < 90; ++w)
                words << QStringLiteral("w%1").arg(++word, 4, 10, QLatin1Char('0'));
            b.para(words.join(QLatin1Char(' ')));
        }
    }
    TRVPrintEnhanced print;
    print.DocumentTitle = Title;
    print.setPageSize(QPageSize(QPageSize::A4));
    print.AssignSource(&source, sheet);
    print.FormatPages();
    ASSERT_GE(print.PagesCount(), 3);
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    ASSERT_TRUE(print.WritePDF(pdf));
    const QList<QStringList> pages = PdfPageLines(pdf);
    ASSERT_EQ(pages.size(), print.PagesCount());
    QMap<int, int> seen;
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        // The page's title comes first: no line of text above it.
        ASSERT_FALSE(pages[p].isEmpty());
        EXPECT_EQ(pages[p].first(), Title);
        static const QRegularExpression token(QStringLiteral("w(\\d{4})"));
        for (const QString &line : pages[p])
            for (auto it = token.globalMatch(line); it.hasNext();)
                ++seen[it.next().captured(1).toInt()];
    }
    ASSERT_EQ(seen.size(), 30 * 90);
    for (auto it = seen.begin(); it != seen.end(); ++it)
        EXPECT_EQ(it.value(), 1) << "word " << it.key();
}

TEST(PrintPdf, HeaderAndFooterGeometry)
{
    const QRect area(100, 200, 1000, 2000);
    struct Case {
        bool title;
    } cases[] = {{true}, {false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const THeaderFooterGeometry g = HeaderFooterGeometry(area, 40, 6, c.title);
        EXPECT_EQ(g.HasTitle, c.title);
        if (c.title) {
            EXPECT_EQ(g.TitleRect, QRect(100, 200 - 40 - 6, 1000, 40));
            EXPECT_EQ(g.TopRule, QLine(100, 200, 1100, 200));
        } else {
            EXPECT_TRUE(g.TitleRect.isNull());
            EXPECT_TRUE(g.TopRule.isNull());
        }
        EXPECT_EQ(g.NumberRect, QRect(100, 2200 + 6, 1000, 40));
        EXPECT_EQ(g.BottomRule, QLine(100, 2200, 1100, 2200));
    }
}

// A line of the header or footer on a 1200 dpi page: whole within the margin's height and the print area's
// width, at the page's own font where it fits, smaller where not, shortened with an ellipsis where even the
// smallest size for a long title is too wide, and not drawn where no readable size fits.
TEST(PrintPdf, HeaderLinesAreMadeToFitTheirMargin)
{
    const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(qRound(1200 / 0.0254));
        img.setDotsPerMeterY(qRound(1200 / 0.0254));
        return img;
    }();
    const QString title = QStringLiteral("The Life and Times of Margaret Ellen Harrison and Her Son");
    const QString endless = QString(title + QLatin1Char(' ')).repeated(6).trimmed();
    enum TExpect { Same, Smaller, Elided, None };
    const struct {
        const char *name;
        int points;
        QString text;
        int width, height; // device pixels: 1200 a inch
        TExpect expect;
    } cases[] = {
        {"fits", 11, title, 8000, 800, Same},
        {"too tall", 72, QStringLiteral("12"), 8000, 800, Smaller},
        {"too wide", 36, title, 5000, 800, Smaller},
        {"too wide at any readable size", 11, endless, 5000, 800, Elided},
        {"no room", 11, title, 8000, 50, None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSize(c.points);
        const THeaderLine line = FitHeaderLine(font, c.text, c.width, c.height, &device);
        if (c.expect == None) {
            EXPECT_TRUE(line.Text.isEmpty());
            continue;
        }
        const QFontMetricsF metrics(line.Font, &device);
        EXPECT_LE(std::ceil(metrics.height()), c.height);
        EXPECT_EQ(line.Height, int(std::ceil(metrics.height())));
        EXPECT_LE(metrics.horizontalAdvance(line.Text), c.width);
        EXPECT_EQ(line.Font.family(), font.family());
        switch (c.expect) {
        case Same:
            EXPECT_EQ(line.Font.pointSizeF(), c.points);
            EXPECT_EQ(line.Text, c.text);
            break;
        case Smaller:
            EXPECT_LT(line.Font.pointSizeF(), c.points);
            EXPECT_GE(line.Font.pointSizeF(), MinimumWidthPointSize);
            EXPECT_EQ(line.Text, c.text);
            break;
        case Elided:
            EXPECT_EQ(line.Font.pointSizeF(), MinimumWidthPointSize);
            EXPECT_TRUE(line.Text.endsWith(QChar(0x2026))) << line.Text.toStdString();
            EXPECT_TRUE(c.text.startsWith(line.Text.chopped(1)));
            break;
        case None: break;
        }
    }
}

TEST(PrintPdf, WithoutTitleThePageHasNoHeaderButItsNumberAndBottomRule)
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    for (const QString &title : {Title, QString()}) {
        SCOPED_TRACE(title.toStdString());
        Printed doc(title);
        const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
        ASSERT_TRUE(doc.print.WritePDF(pdf));
        const QList<QStringList> text = PdfPageLines(pdf);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_EQ(text[0].front(), title.isEmpty() ? Marker(1) + QStringLiteral(" some words to make up the line of this paragraph")
                                                   : title);
        EXPECT_EQ(text[0].back(), QStringLiteral("1"));

        // At 72 dpi the print area runs from about row 57 to row 785 of an A4 page.
        const QList<int> rows = RuleRows(pdf, 2, dir.path());
        const bool top = std::any_of(rows.begin(), rows.end(), [](int y) { return y >= 54 && y <= 60; });
        const bool bottom = std::any_of(rows.begin(), rows.end(), [](int y) { return y >= 781 && y <= 789; });
        EXPECT_EQ(top, !title.isEmpty()) << QStringList([&] {
                                              QStringList s;
                                              for (int y : rows)
                                                  s << QString::number(y);
                                              return s;
                                          }())
                                                .join(QLatin1Char(','))
                                                .toStdString();
        EXPECT_TRUE(bottom);
    }
}

TEST(PrintPdf, APictureTallerThanThePageIsScaledToFitIt)
{
    QTextDocument source;
    const TWFStyleSheet sheet = Styles();
    {
        Builder b(source, sheet);
        b.para(QStringLiteral("Before the tall picture"));
        const QByteArray jpeg = JpegBytes(100, 1600);
        b.picture(QStringLiteral("jpeg"), jpeg, QImage::fromData(jpeg), 200, 3200);
        b.para(QStringLiteral("After the tall picture"));
    }
    TRVPrintEnhanced print;
    print.setPageSize(QPageSize(QPageSize::A5));
    print.AssignSource(&source, sheet);
    print.FormatPages();
    // Scaled to the page's height it moves to the second page and leaves room below it for one more line;
    // at its own size it would run on over several pages.
    EXPECT_EQ(print.PagesCount(), 2);

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    const QString pdf = dir.filePath(QStringLiteral("tall.pdf"));
    ASSERT_TRUE(print.WritePDF(pdf));
    const QList<QStringList> text = PdfPageLines(pdf);
    ASSERT_EQ(text.size(), 2);
    EXPECT_TRUE(text[0].contains(QStringLiteral("Before the tall picture")));
    EXPECT_TRUE(text[1].contains(QStringLiteral("After the tall picture")));
    // Drawn from the full picture, not from a copy at screen size.
    const ToolRun images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    EXPECT_TRUE(QString::fromUtf8(images.out).contains(QRegularExpression(QStringLiteral("\\s100\\s+1600\\s"))))
        << images.out.toStdString();
}

TEST(PrintPdf, MakeFileName)
{
    const QString eighty = QString(80, QLatin1Char('x'));
    struct Case {
        QString title;
        QString name;
    } cases[] = {
        {QStringLiteral("Mary O'Neil & sons, 2nd ed."), QStringLiteral("Mary_ONeil__sons_2nd_ed")},
        {eighty, eighty.left(59)},
        {QString(), QString()},
        {QStringLiteral("Жизнь Ивана"), QStringLiteral("_")},
        {QStringLiteral("Жизнь"), QString()},
        {QStringLiteral("a_b c"), QStringLiteral("a_b_c")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(MakeFileName(c.title, QStringLiteral(".pdf")), c.name);
    }
}

TEST(PrintPdf, SaveDialogsProposeTheTitleAndCancelWritesNothing)
{
    QTemporaryDir dir;
    Printed doc(QStringLiteral("Mary O'Neil & sons, 2nd ed."));
    ScriptedPrompts prompts;
    struct Case {
        bool pdf;
        QString title, filter, proposed, ext;
    } cases[] = {
        {true, "Save to PDF File", "PDF Files (*.pdf)", "Mary_ONeil__sons_2nd_ed.pdf", ".pdf"},
        {false, "Save to RTF File", "RTF Files (*.rtf)", "Mary_ONeil__sons_2nd_ed.rtf", ".rtf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        prompts.titles.clear();
        prompts.saveDirs.clear();
        prompts.saveFilters.clear();
        EXPECT_FALSE(c.pdf ? doc.print.SaveToPDF() : doc.print.SaveToRTF());
        EXPECT_EQ(prompts.titles, QStringList{c.title});
        EXPECT_EQ(prompts.saveFilters, QStringList{c.filter});
        EXPECT_EQ(prompts.saveDirs, QStringList{c.proposed});
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("typed") + c.ext)));

        // A name typed without its extension gets it.
        prompts.fileNames << dir.filePath(QStringLiteral("typed"));
        EXPECT_TRUE(c.pdf ? doc.print.SaveToPDF() : doc.print.SaveToRTF());
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("typed") + c.ext)));
    }
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST(PrintPdf, AFileThatCannotBeWrittenIsReportedAndLeavesTheOldOneAsItWas)
{
    QTemporaryDir dir;
    Printed doc(Title);
    // A folder that is a plain file: no one can create a file in it, root included.
    const QString plain = dir.filePath(QStringLiteral("plain"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QString existing = dir.filePath(QStringLiteral("existing"));
    const QByteArray old = "the old file";

    for (const bool pdf : {true, false}) {
        SCOPED_TRACE(pdf ? "pdf" : "rtf");
        auto write = [&](const QString &name) {
            return pdf ? doc.print.WritePDF(name) : doc.print.WriteRTF(name);
        };
        {
            ScriptedPrompts prompts;
            EXPECT_FALSE(write(plain + QStringLiteral("/book")));
            ASSERT_EQ(prompts.asked.size(), 1);
            // The whole path: the folder is where the trouble lies.
            EXPECT_TRUE(prompts.asked[0].contains(QDir::toNativeSeparators(plain + QStringLiteral("/book"))))
                << prompts.asked[0].toStdString();
        }
        // A write failing midway, and the final replacing of the file failing.
        for (const TFileStep failing : {TFileStep::Write, TFileStep::Commit}) {
            QFile f(existing);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(old);
            f.close();
            int writes = 0;
            SetFileStepHook([&](TFileStep step, const QString &) {
                if (step == TFileStep::Write)
                    ++writes;
                // The PDF fails midway; the RTF, written in one piece, fails on that piece.
                return !(step == failing && (step == TFileStep::Commit || writes == (pdf ? 2 : 1)));
            });
            ScriptedPrompts prompts;
            EXPECT_FALSE(write(existing));
            SetFileStepHook({});
            EXPECT_EQ(prompts.asked.size(), 1);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), old);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary file left behind
        }
    }
}

TEST(PrintPdf, CopiesComeInTheOrderAskedForUnderTheDocumentsTitle)
{
    QTemporaryDir dir;
    Printed doc(Title);
    ScriptedPrompts prompts;
    struct Case {
        bool collate;
        QStringList numbers; // the page number at the foot of each sheet
    } cases[] = {
        {true, {"2", "3", "2", "3"}},
        {false, {"2", "2", "3", "3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.collate);
        const QString out = dir.filePath(QStringLiteral("copies.pdf"));
        QString jobName;
        prompts.printAnswers << [&](QPrinter &printer) {
            jobName = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            printer.setCopyCount(2);
            printer.setCollateCopies(c.collate);
            return true;
        };
        ASSERT_TRUE(doc.print.PrintWithDialog());
        EXPECT_EQ(jobName, Title);
        QStringList numbers;
        for (const QStringList &page : PdfPageLines(out))
            numbers << page.back();
        EXPECT_EQ(numbers, c.numbers);
    }
}

namespace {

// Marks every word the way live spelling marks a misspelt one, loudly enough to see in a rendered page.
class MarkEverything : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &Text) override
    {
        QTextCharFormat mark;
        mark.setBackground(Qt::red);
        mark.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        mark.setUnderlineColor(Qt::red);
        setFormat(0, int(Text.size()), mark);
    }
};

} // namespace

TEST(PrintPdf, LiveSpellingMarksAreNotPrinted)
{
    QTemporaryDir dir;
    QTextDocument source;
    const TWFStyleSheet sheet = Styles();
    Builder(source, sheet).para(QStringLiteral("Mispelt wurds evrywhere in this paragraf"));
    MarkEverything marks(&source);
    marks.rehighlight();

    TRVPrintEnhanced print;
    print.setPageSize(QPageSize(QPageSize::A5));
    print.AssignSource(&source, sheet);
    print.FormatPages();
    ScriptedPrompts prompts;
    const QString pdf = dir.filePath(QStringLiteral("marks.pdf"));
    ASSERT_TRUE(print.WritePDF(pdf));
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("marks"))});
    const QImage page(dir.filePath(QStringLiteral("marks.png")));
    ASSERT_FALSE(page.isNull());
    int red = 0, dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                ++red;
            if (qGray(c.rgb()) < 100)
                ++dark;
        }
    EXPECT_EQ(red, 0);
    EXPECT_GT(dark, 0); // the text itself is there
}

TEST(PrintPdf, AFullDiskIsReportedWithTheSystemsReason)
{
    Printed doc(Title);
    // A small file system to fill for real, where the machine has one (WRENFOLD_FULL_DISK names a folder
    // on it with less room than the document needs); else the simulated one.
    const QString realDisk = qEnvironmentVariable("WRENFOLD_FULL_DISK");
    // With no room at all the first write fails; with some, a piece goes in part of the way and the
    // system refuses the rest, which Qt reports without a reason unless the rest is written again.
    for (const bool pdf : {true, false}) {
        for (const long long room : {0LL, 3000LL}) {
            SCOPED_TRACE(std::string(pdf ? "pdf" : "rtf") + " with room for " + std::to_string(room));
            QTemporaryDir dir(realDisk.isEmpty() ? QDir::tempPath() + QStringLiteral("/full-XXXXXX")
                                                 : realDisk + QStringLiteral("/full-XXXXXX"));
            ASSERT_TRUE(dir.isValid());
            const QString existing = dir.filePath(QStringLiteral("book"));
            const QByteArray old = "the old file";
            {
                QFile f(existing);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(old);
            }
            ScriptedPrompts prompts;
            bool written;
            int refused;
            {
                TFullDisk full(dir.path(), realDisk.isEmpty() ? room : LLONG_MAX);
                written = pdf ? doc.print.WritePDF(existing) : doc.print.WriteRTF(existing);
                refused = full.Refused();
            }
            EXPECT_FALSE(written);
            if (realDisk.isEmpty()) {
                EXPECT_GT(refused, 0);
            }
            ASSERT_EQ(prompts.asked.size(), 1);
            EXPECT_TRUE(prompts.asked[0].contains(QStringLiteral("No space left on device"))) << prompts.asked[0].toStdString();
            EXPECT_FALSE(prompts.asked[0].contains(QStringLiteral("Unknown error"))) << prompts.asked[0].toStdString();
            QFile f(existing);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), old);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left behind
        }
    }
}
