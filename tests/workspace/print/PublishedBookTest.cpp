// Books published from generated projects as the publisher makes them, written as PDF and RTF and read back
// with poppler and LibreOffice: every line printed once inside the text area, no page ending with a title,
// pictures fitted to the paper at hand, and the RTF keeping what the pages keep.
#include "PageRecorder.h"
#include "PrintFixture.h"
#include "common/ProjectGenerator.h"
#include "common/RecordingTopicList.h"

#include "store/Config.h"
#include "store/DataFile.h"
#include "store/FlexDatesText.h"
#include "store/Topics.h"
#include "store/WFXml.h"
#include "workspace/print/Publisher.h"
#include "workspace/print/RVPrintEnhanced.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <cmath>

using namespace printfixture;

namespace {

const QString BookTitle = QStringLiteral("Header Of The Book");

// A word of a PDF page as poppler reads it, in points from the paper's top-left corner.
struct TPdfWord {
    QString text;
    QRectF box;
};

// The words of every page in the order they are drawn (poppler's raw mode, which keeps text drawn twice at
// one place as it is), with their boxes.
QList<QList<TPdfWord>> PdfWords(const QString &File)
{
    const ToolRun r = RunTool(QStringLiteral("pdftotext"),
                              {QStringLiteral("-raw"), QStringLiteral("-bbox"), File, QStringLiteral("-")});
    QList<QList<TPdfWord>> pages;
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" "
                       "yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(QString::fromUtf8(r.out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            pages.append(QList<TPdfWord>());
            continue;
        }
        if (pages.isEmpty())
            continue;
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
        pages.back().append({text.normalized(QString::NormalizationForm_KC), QRectF(topLeft, bottomRight)});
    }
    return pages;
}

// The words of a document's text, as a reader of its pages finds them.
QStringList DocumentWords(const QTextDocument &Document)
{
    QString text = Document.toPlainText();
    text.replace(QChar(0xFFFC), QLatin1Char(' '));
    return text.normalized(QString::NormalizationForm_KC).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                 Qt::SkipEmptyParts);
}

// Checks the PDF of Print against its document: on every page, after the text, the header (the book's title)
// and the page number; every word of the document exactly once, in order; and every word of the text inside
// the print area. Returns what is wrong.
QStringList CheckPdfText(const QString &Pdf, const TRVPrintEnhanced &Print)
{
    QStringList faults;
    const QList<QList<TPdfWord>> pages = PdfWords(Pdf);
    if (pages.size() != Print.PagesCount())
        return {QStringLiteral("%1 pages in the PDF, %2 formatted").arg(pages.size()).arg(Print.PagesCount())};
    const QStringList header = BookTitle.split(QLatin1Char(' '));
    // The print area in points; poppler's boxes take the font's own ascent and descent, which may reach a
    // little beyond the line the layout gives the text.
    const QRectF area = Print.pageLayout().paintRect(QPageLayout::Point).adjusted(-0.5, -2, 0.5, 2);
    QStringList printed;
    QList<int> pageOf;
    for (int p = 0; p < pages.size(); ++p) {
        QList<TPdfWord> words = pages[p];
        // The page's own header and footer come last, as they are drawn after the text.
        const qsizetype tail = header.size() + 1;
        QStringList drawnLast;
        for (qsizetype i = qMax<qsizetype>(0, words.size() - tail); i < words.size(); ++i)
            drawnLast << words[i].text;
        if (drawnLast != header + QStringList{QString::number(p + 1)}) {
            faults << QStringLiteral("page %1 ends with \"%2\"").arg(p + 1).arg(drawnLast.join(QLatin1Char(' ')));
            continue;
        }
        words.resize(words.size() - tail);
        for (const TPdfWord &w : words) {
            printed << w.text;
            pageOf << p + 1;
            if (!area.contains(w.box) && faults.size() < 20)
                faults << QStringLiteral("page %1: \"%2\" at y %3..%4 outside the text area %5..%6")
                              .arg(p + 1)
                              .arg(w.text)
                              .arg(w.box.top(), 0, 'f', 1)
                              .arg(w.box.bottom(), 0, 'f', 1)
                              .arg(area.top() + 2, 0, 'f', 1)
                              .arg(area.bottom() - 2, 0, 'f', 1);
        }
    }
    const QStringList expected = DocumentWords(*Print.Document());
    qsizetype same = 0;
    while (same < printed.size() && same < expected.size() && printed[same] == expected[same])
        ++same;
    if (same < printed.size() || same < expected.size()) {
        const auto around = [same](const QStringList &Words) {
            return Words.mid(qMax<qsizetype>(0, same - 6), 14).join(QLatin1Char(' '));
        };
        faults << QStringLiteral("the PDF's text leaves the document's at word %1 of %2 (page %3):\n  printed:  "
                                 "... %4\n  document: ... %5")
                      .arg(same)
                      .arg(expected.size())
                      .arg(same < pageOf.size() ? pageOf[same] : -1)
                      .arg(around(printed), around(expected));
    }
    return faults;
}

// A history assembled from the visible rows as the publisher does it, with what writes it.
struct TBook {
    TWFStyleSheet Style;
    QTextDocument Document;
    TWFRichPane Pane{&Document, &Style};
    TWFXml Xml;
    TRVPrintEnhanced Print;

    TBook()
    {
        Document.setUndoRedoEnabled(false);
        Xml.Composer = &Pane;
        Print.DocumentTitle = BookTitle;
    }
};

class PublishedBook : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { data.Close(); }

    // A generated project whose topics are all shown, in the order made.
    void generate(const TProjectOptions &Options)
    {
        ASSERT_TRUE(ProjectGenerator::Generate(data, dir.filePath(QStringLiteral("book.wfst")), Options));
        list.ReloadTopicRows();
    }
    void setFonts(int Body, int Title, int Date)
    {
        TWFConfig &config = *data.Config();
        config.NormalTextFont.Size = Body;
        config.TopicTitleFont.Size = Title;
        config.TopicDateFont.Size = Date;
    }
    // The history by chapters of category.
    void assemble(TBook &Book)
    {
        BuildStyles(Book.Style, *data.Config(), true);
        Book.Pane.clear();
        TPublishSettings settings;
        settings.IncludeEmptyTopics = true;
        AssembleHistory(Book.Pane, Book.Xml, PublishChapters(true, &list.View, *data.Categories()),
                        [this](const std::function<bool(TWFTopic *)> &Visit) { list.VisitVisibleRows(Visit); },
                        settings);
        Book.Pane.format();
    }
    // The history, laid out on the paper.
    void publish(TBook &Book, const QPageLayout &Paper)
    {
        assemble(Book);
        Book.Print.setPageSize(Paper.pageSize(), Paper.orientation());
        const QMarginsF m = Paper.margins(QPageLayout::Millimeter);
        Book.Print.LeftMarginMM = m.left();
        Book.Print.TopMarginMM = m.top();
        Book.Print.RightMarginMM = m.right();
        Book.Print.BottomMarginMM = m.bottom();
        Book.Print.AssignSource(&Book.Document, Book.Style);
        Book.Print.FormatPages();
    }
    QString pdfOf(TBook &Book, const QString &Name)
    {
        const QString file = dir.filePath(Name + QStringLiteral(".pdf"));
        EXPECT_TRUE(Book.Print.WritePDF(file));
        return file;
    }

    QTemporaryDir dir;
    TWFDataFile data;
    RecordingTopicList list{&data};
};

QPageLayout A4()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {20, 20, 20, 20}, QPageLayout::Millimeter);
}

QPageLayout A5Landscape()
{
    return QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, {20, 20, 20, 20}, QPageLayout::Millimeter);
}

// The texts of the lines of the topics' titles and dates (the paragraphs kept with what follows them).
QSet<QString> TitleLines(const QTextDocument &Document)
{
    QSet<QString> lines;
    for (QTextBlock b = Document.begin(); b.isValid(); b = b.next()) {
        if (!b.blockFormat().boolProperty(KeepWithNextProperty) || !b.layout())
            continue;
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
            const QTextLine line = b.layout()->lineAt(i);
            QString text = b.text().mid(line.textStart(), line.textLength());
            text.remove(QChar(0x2028));
            lines.insert(text.trimmed());
        }
    }
    return lines;
}

// The pages that end with a title or its date: the last thing drawn on them, text or picture, is one of
// TitleLines. Also what is drawn outside the print area.
QStringList PagesEndingWithATitle(const TWFPagePainter &Pages, int Dpi)
{
    QStringList faults;
    const QSet<QString> titles = TitleLines(*Pages.document());
    const QRectF area = Pages.printArea(Dpi).adjusted(-0.5, -0.5, 0.5, 0.5);
    const QList<TDrawnPage> drawn = DrawAllPages(Pages, Dpi);
    for (int p = 0; p < drawn.size(); ++p) {
        qreal lowest = -1;
        QString last;
        for (const TDrawnPage::Text &t : drawn[p].texts) {
            if (t.box.bottom() > lowest) {
                lowest = t.box.bottom();
                last = t.text.trimmed();
            }
            if (!area.contains(t.box))
                faults << QStringLiteral("page %1: \"%2\" outside the print area").arg(p + 1).arg(t.text);
        }
        for (const QRectF &r : drawn[p].pictures) {
            if (r.bottom() > lowest) {
                lowest = r.bottom();
                last.clear();
            }
            if (!area.adjusted(0, 0, 0, 1).contains(r))
                faults << QStringLiteral("page %1: a picture at %2..%3 outside the print area %4..%5")
                              .arg(p + 1)
                              .arg(r.top())
                              .arg(r.bottom())
                              .arg(area.top())
                              .arg(area.bottom());
        }
        if (titles.contains(last))
            faults << QStringLiteral("page %1 of %2 ends with \"%3\"").arg(p + 1).arg(drawn.size()).arg(last);
    }
    return faults;
}

// The paragraphs whose first line the layout pushed onto a new page (the paragraph starting on the page
// before) and that run on over the end of that page.
int PushedParagraphsRunningOn(const QTextDocument &Document)
{
    const qreal page = Document.pageSize().height();
    int count = 0;
    for (QTextBlock b = Document.begin(); b.isValid(); b = b.next()) {
        const QTextLayout *lines = b.layout();
        if (!lines || lines->lineCount() < 2 || page <= 0)
            continue;
        const qreal top = lines->position().y();
        const qreal first = top + lines->lineAt(0).y();
        const qreal last = top + lines->lineAt(lines->lineCount() - 1).y();
        if (first - top > 1 && int((last + 1) / page) > int((first + 1) / page))
            ++count;
    }
    return count;
}

// Every picture of a PDF in the order they are drawn, with its page and its pixels (poppler's list of
// images).
struct TPdfPicture {
    int page = 0;
    QSize size;
    int object = 0; // the PDF object that holds its pixels
};
QList<TPdfPicture> PdfPictures(const QString &File)
{
    const ToolRun r = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), File});
    QList<TPdfPicture> pictures;
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    for (qsizetype i = 2; i < lines.size(); ++i) { // after the heading and its rule
        // page, number, type, width, height, colour, components, bits, encoding, interpolation, object, ...
        const QStringList fields = lines[i].simplified().split(QLatin1Char(' '));
        bool ok = false;
        const int page = fields.value(0).toInt(&ok);
        if (ok && fields.size() > 10)
            pictures.append({page, QSize(fields[3].toInt(), fields[4].toInt()), fields[10].toInt()});
    }
    return pictures;
}

// A PDF page as a reader sees it: the words above the print area (the header), below it (the page number)
// and inside it (the text), each by where its middle lies, and the number of pictures.
struct TPdfPage {
    QList<TPdfWord> header, text, footer;
    int pictures = 0;
};

QList<TPdfPage> ReadPdfPages(const QString &File, const QRectF &Area)
{
    QList<TPdfPage> pages;
    for (const QList<TPdfWord> &words : PdfWords(File)) {
        TPdfPage page;
        for (const TPdfWord &w : words) {
            const qreal middle = w.box.center().y();
            (middle < Area.top() ? page.header : middle > Area.bottom() ? page.footer : page.text).append(w);
        }
        pages.append(page);
    }
    for (const TPdfPicture &picture : PdfPictures(File))
        if (picture.page >= 1 && picture.page <= pages.size())
            ++pages[picture.page - 1].pictures;
    return pages;
}

QString Joined(const QList<TPdfWord> &Words)
{
    QStringList texts;
    for (const TPdfWord &w : Words)
        texts << w.text;
    return texts.join(QLatin1Char(' '));
}

// On every page the header (the book's title, or its beginning and an ellipsis) lies whole in the top
// margin and the page number whole in the bottom one, both between the left and right margins and clear of
// the paper's edge that printers commonly cannot print (a sixth of an inch, here); and no page is empty:
// each has text or a picture. Returns what is wrong.
QStringList CheckMarginsAndEmptyPages(const QList<TPdfPage> &Pages, const TRVPrintEnhanced &Print)
{
    QStringList faults;
    QHash<QString, int> ofKind;
    const auto note = [&](const QString &Kind, const QString &What) {
        if (++ofKind[Kind] <= 6)
            faults << What;
    };
    const QRectF paper = Print.pageLayout().fullRect(QPageLayout::Point).adjusted(0, 12, 0, -12);
    const QRectF area = Print.pageLayout().paintRect(QPageLayout::Point);
    const auto inBand = [&](const TPdfWord &W, qreal Top, qreal Bottom) {
        return W.box.top() >= Top && W.box.bottom() <= Bottom && W.box.left() >= area.left() - 0.5 &&
               W.box.right() <= area.right() + 0.5;
    };
    const auto where = [](const TPdfWord &W) {
        return QStringLiteral("\"%1\" at x %2..%3, y %4..%5")
            .arg(W.text)
            .arg(W.box.left(), 0, 'f', 1)
            .arg(W.box.right(), 0, 'f', 1)
            .arg(W.box.top(), 0, 'f', 1)
            .arg(W.box.bottom(), 0, 'f', 1);
    };
    const QString title = Print.DocumentTitle;
    for (int p = 0; p < Pages.size(); ++p) {
        const TPdfPage &page = Pages[p];
        const QString header = Joined(page.header);
        QString shown = header;
        if (shown.endsWith(QChar(0x2026)))
            shown.chop(1);
        if (header.isEmpty() || !(header == title || (header != shown && title.startsWith(shown.trimmed()))))
            note(QStringLiteral("header text"), QStringLiteral("page %1: the header reads \"%2\"").arg(p + 1).arg(header));
        for (const TPdfWord &w : page.header)
            if (!inBand(w, paper.top(), area.top()))
                note(QStringLiteral("header"), QStringLiteral("page %1: header %2 (top margin %3..%4, x %5..%6)")
                                                   .arg(p + 1)
                                                   .arg(where(w))
                                                   .arg(paper.top())
                                                   .arg(area.top(), 0, 'f', 1)
                                                   .arg(area.left(), 0, 'f', 1)
                                                   .arg(area.right(), 0, 'f', 1));
        if (Joined(page.footer) != QString::number(p + 1))
            note(QStringLiteral("number text"),
                 QStringLiteral("page %1: the number reads \"%2\"").arg(p + 1).arg(Joined(page.footer)));
        for (const TPdfWord &w : page.footer)
            if (!inBand(w, area.bottom(), paper.bottom()))
                note(QStringLiteral("number"), QStringLiteral("page %1: number %2 (bottom margin %3..%4)")
                                                   .arg(p + 1)
                                                   .arg(where(w))
                                                   .arg(area.bottom(), 0, 'f', 1)
                                                   .arg(paper.bottom(), 0, 'f', 1));
        if (page.text.isEmpty() && page.pictures == 0)
            note(QStringLiteral("empty"), QStringLiteral("page %1 of %2 holds nothing but its header and number")
                                              .arg(p + 1)
                                              .arg(Pages.size()));
    }
    for (auto it = ofKind.cbegin(); it != ofKind.cend(); ++it)
        if (it.value() > 6)
            faults << QStringLiteral("%1: %2 pages in all").arg(it.key()).arg(it.value());
    return faults;
}

// The height of a title with its date: its lines.
qreal LinesHeight(const QTextBlock &Block)
{
    qreal height = 0;
    for (int i = 0; Block.layout() && i < Block.layout()->lineCount(); ++i)
        height += Block.layout()->lineAt(i).height();
    return height;
}

// Every topic's title on the page of its date whenever the two fit a page, and its picture (the book's n-th
// picture is its n-th topic's) on that page or, where title and date leave too little room, on the next.
// The text of the pages is read in order against the document's.
QStringList TitlesApartFromTheirDates(const QList<TPdfPage> &Pages, const QTextDocument &Document)
{
    QList<int> pageOfWord;
    QStringList printed;
    QList<int> picturePages;
    for (int p = 0; p < Pages.size(); ++p) {
        for (const TPdfWord &w : Pages[p].text) {
            printed << w.text;
            pageOfWord << p + 1;
        }
        for (int i = 0; i < Pages[p].pictures; ++i)
            picturePages << p + 1;
    }
    if (printed != DocumentWords(Document))
        return {QStringLiteral("the pages' text is not the document's")};
    const auto wordsOf = [](const QString &Text) {
        return Text.normalized(QString::NormalizationForm_KC)
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
            .size();
    };
    const qreal pageHeight = Document.pageSize().height();
    QStringList faults;
    qsizetype at = 0;
    int titles = 0, kept = 0;
    for (QTextBlock b = Document.begin(); b.isValid(); b = b.next()) {
        QString text = b.text();
        text.replace(QChar(0xFFFC), QLatin1Char(' ')).replace(QChar(0x2028), QLatin1Char(' '));
        if (b.blockFormat().boolProperty(KeepWithNextProperty)) {
            const int page = pageOfWord.value(at), datePage = pageOfWord.value(at + wordsOf(text) - 1);
            const int picturePage = picturePages.value(titles, -1);
            const bool fits = LinesHeight(b) <= pageHeight;
            kept += fits ? 1 : 0;
            if ((fits && datePage != page) || picturePage < datePage || picturePage > datePage + 1)
                faults << QStringLiteral("\"%1\" on page %2, its date on %3, its picture on %4%5")
                              .arg(b.text().section(QChar(0x2028), 0, 0))
                              .arg(page)
                              .arg(datePage)
                              .arg(picturePage)
                              .arg(fits ? QString() : QStringLiteral(" (title and date taller than a page)"));
            ++titles;
        }
        at += wordsOf(text);
    }
    if (picturePages.size() != titles)
        faults << QStringLiteral("%1 pictures for %2 titles").arg(picturePages.size()).arg(titles);
    if (kept < 3)
        faults << QStringLiteral("only %1 of %2 titles fit a page with their dates: the book no longer shows the case")
                      .arg(kept)
                      .arg(titles);
    return faults;
}

} // namespace

// A paragraph whose first line is pushed onto the next page and that runs on over that page's end: every
// line is printed once, on its own page and inside the text area, with large fonts and with long paragraphs.
TEST_F(PublishedBook, EveryLineIsPrintedOnceInsideTheTextArea)
{
    if (!HaveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "poppler is not installed";
    // One topic each, of three paragraphs longer than a page; the number of words puts the end of the first
    // where the first line of the second no longer fits its page.
    const struct {
        const char *name;
        int words;
        int body, title, date;
    } books[] = {
        {"large fonts", 738, 26, 36, 30},
        {"long paragraphs", 4806, 11, 12, 11},
    };
    for (const auto &b : books) {
        SCOPED_TRACE(b.name);
        TProjectOptions options;
        options.Topics = 1;
        options.DocumentWords = b.words;
        generate(options);
        setFonts(b.body, b.title, b.date);
        TBook book;
        publish(book, A4());
        ASSERT_GT(PushedParagraphsRunningOn(*book.Print.Document()), 0)
            << "the book no longer shows the case: another number of words will";
        const QStringList faults = CheckPdfText(pdfOf(book, QString::fromLatin1(b.name)), book.Print);
        EXPECT_TRUE(faults.isEmpty()) << book.Print.PagesCount() << " pages\n"
                                      << faults.join(QLatin1Char('\n')).toStdString();
        data.Close();
    }
}

// Topics whose text begins with empty paragraphs, with an upright picture taller than the page or with a wide
// one: on A4 and on A5 landscape no page ends with a title or its date. Empty paragraphs are no lines of text,
// and a picture that does not fit under its title at the top of a page is made to.
TEST_F(PublishedBook, NoPageEndsWithATitleWhateverItsTextBeginsWith)
{
    TProjectOptions options;
    options.Topics = 24;
    generate(options);
    const QByteArray upright = ProjectGenerator::PhotoJpeg(QSize(900, 1300), 3);
    const QByteArray wide = ProjectGenerator::PhotoJpeg(QSize(1500, 1000), 4);
    for (int i = 0; i < data.Topics()->Count(); ++i) {
        ProjectGenerator::TProseStart start;
        QByteArray picture;
        switch (i % 4) {
        case 0: start.EmptyParagraphs = 2 + i % 3; break;
        case 1: picture = upright; break;
        case 2: picture = wide; break;
        default: start.EmptyParagraphs = 2; picture = i % 8 == 3 ? upright : wide; break;
        }
        start.PictureFirst = true;
        data.Topics()->GetTopic(i)->SetDocument(
            ProjectGenerator::ProseDocument(*data.Config(), 20 + (i * 37) % 90, uint32_t(i), picture, start));
    }
    TBook book;
    assemble(book);
    for (const auto &[name, paper] : {std::pair{"A4", A4()}, std::pair{"A5 landscape", A5Landscape()}}) {
        SCOPED_TRACE(name);
        TWFPagePainter pages;
        pages.setSource(&book.Document);
        pages.format(paper);
        const QStringList faults = PagesEndingWithATitle(pages, 96);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

// A book laid out on a smaller paper and then on a larger one again (as after the preview's Print Setup)
// has the pages of one laid out on the larger paper only: every picture is fitted from its own size.
TEST_F(PublishedBook, PicturesAreFittedToEachPaperFromTheirOwnSize)
{
    TProjectOptions options;
    options.Topics = 6;
    options.DocumentWords = 60;
    options.PictureEvery = 1;
    options.PictureSize = QSize(1600, 1200);
    generate(options);
    TBook book;
    assemble(book);
    const auto same = [](const TWFPagePainter &A, const TWFPagePainter &B) {
        if (A.pageCount() != B.pageCount())
            return QStringLiteral("%1 pages against %2").arg(A.pageCount()).arg(B.pageCount());
        const QList<TDrawnPage> a = DrawAllPages(A, 96), b = DrawAllPages(B, 96);
        for (int p = 0; p < a.size(); ++p) {
            if (a[p].pictures != b[p].pictures)
                return QStringLiteral("page %1: the pictures differ").arg(p + 1);
            if (a[p].texts.size() != b[p].texts.size())
                return QStringLiteral("page %1: the texts differ").arg(p + 1);
            for (int i = 0; i < a[p].texts.size(); ++i)
                if (a[p].texts[i].text != b[p].texts[i].text || a[p].texts[i].box != b[p].texts[i].box)
                    return QStringLiteral("page %1: \"%2\" differs").arg(p + 1).arg(a[p].texts[i].text);
        }
        return QString();
    };
    TWFPagePainter again;
    again.setSource(&book.Document);
    for (const QPageLayout &paper : {A5Landscape(), A4(), A5Landscape(), A4()}) {
        SCOPED_TRACE(paper.pageSize().name().toStdString());
        again.format(paper);
        TWFPagePainter fresh;
        fresh.setSource(&book.Document);
        fresh.format(paper);
        EXPECT_EQ(same(again, fresh), QString());
    }
}

// The book's RTF opened in LibreOffice keeps what the pages keep: every title on the page of its date and of
// the first line of its text (a picture, for some), and every chapter's heading with its first title.
TEST_F(PublishedBook, LibreOfficeKeepsEveryTitleWithItsDateAndText)
{
    if (!HaveTool(QStringLiteral("soffice")) || !HaveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "LibreOffice or poppler is not installed";
    TProjectOptions options;
    options.Topics = 60;
    options.DocumentWords = 45;
    generate(options);
    const QByteArray wide = ProjectGenerator::PhotoJpeg(QSize(900, 600), 5);
    for (int i = 0; i < data.Topics()->Count(); i += 6) {
        ProjectGenerator::TProseStart start;
        start.PictureFirst = true;
        data.Topics()->GetTopic(i)->SetDocument(
            ProjectGenerator::ProseDocument(*data.Config(), 45, uint32_t(i), wide, start));
    }
    TBook book;
    publish(book, QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, {20, 20, 20, 20},
                              QPageLayout::Millimeter));
    const QString rtf = dir.filePath(QStringLiteral("book.rtf"));
    ASSERT_TRUE(book.Print.WriteRTF(rtf));

    // A private profile and home, so nothing of the user's is touched and runs do not collide.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QDir(dir.path()).mkdir(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    const ToolRun converted =
        RunTool(QStringLiteral("soffice"),
                {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                 QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                 QStringLiteral("--outdir"), dir.filePath(QStringLiteral("out")), rtf},
                180000, env);
    ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    const ToolRun text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                               dir.filePath(QStringLiteral("out/book.pdf")),
                                                               QStringLiteral("-")});
    // Every line of the book with its page.
    QList<std::pair<int, QString>> lines;
    const QStringList pages = QString::fromUtf8(text.out).split(QLatin1Char('\f'));
    for (int p = 0; p < pages.size(); ++p)
        for (const QString &line : pages[p].split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines.append({p + 1, line.trimmed()});
    ASSERT_GT(pages.size(), 10);

    QStringList apart;
    int titles = 0;
    qsizetype at = 0;
    for (QTextBlock b = book.Document.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
            // A chapter's heading, on the page of the title under it.
            while (at < lines.size() && lines[at].second != b.text())
                ++at;
            if (at + 1 >= lines.size() || lines[at + 1].first != lines[at].first)
                apart << b.text() + QStringLiteral(": alone");
            continue;
        }
        if (!b.blockFormat().boolProperty(KeepWithNextProperty))
            continue;
        // The title, then its date and the first line of its text on the same page.
        const QStringList titleAndDate = b.text().split(QChar(0x2028));
        const QString title = titleAndDate.first();
        while (at < lines.size() && lines[at].second != title)
            ++at;
        if (at >= lines.size()) {
            apart << title + QStringLiteral(": not found");
            at = 0;
            continue;
        }
        ++titles;
        const int page = lines[at].first;
        // The next line of text, after a picture for some topics.
        const qsizetype text = at + titleAndDate.size();
        if (text >= lines.size() || lines[text].first != page)
            apart << QStringLiteral("%1 (page %2): \"%3\" on page %4")
                         .arg(title)
                         .arg(page)
                         .arg(text < lines.size() ? lines[text].second : QString())
                         .arg(text < lines.size() ? lines[text].first : -1);
    }
    EXPECT_EQ(titles, 60);
    EXPECT_TRUE(apart.isEmpty()) << apart.size() << " titles or headings apart from what follows them:\n"
                                 << apart.join(QLatin1Char('\n')).toStdString();
}

// Books at the largest fonts, on A4 and on A5 landscape: topics of text and pictures as tall as the page,
// and a long title. Every page shows its header and number whole inside the margins (shortened or smaller
// where the font would not fit them), and none holds nothing but those.
TEST_F(PublishedBook, AtTheLargestFontsHeadersAndNumbersStayInTheMarginsAndNoPageIsEmpty)
{
    if (!HaveTool(QStringLiteral("pdftotext")) || !HaveTool(QStringLiteral("pdfimages")))
        GTEST_SKIP() << "poppler is not installed";
    TProjectOptions options;
    options.Topics = 12;
    generate(options);
    const QByteArray upright = ProjectGenerator::PhotoJpeg(QSize(900, 1300), 3);
    const QByteArray wide = ProjectGenerator::PhotoJpeg(QSize(1500, 1000), 4);
    for (int i = 0; i < data.Topics()->Count(); ++i) {
        ProjectGenerator::TProseStart start;
        start.PictureFirst = i % 3 == 2;
        data.Topics()->GetTopic(i)->SetDocument(
            i % 3 == 0 ? ProjectGenerator::PictureDocument(*data.Config(), upright)
                       : ProjectGenerator::ProseDocument(*data.Config(), 30 + i * 7, uint32_t(i),
                                                         i % 3 == 1 ? upright : wide, start));
    }
    const QString longTitle = QStringLiteral("The Life and Times of Margaret Ellen Harrison and Her Son");
    const struct {
        const char *name;
        QPageLayout paper;
        int size;
        QString title;
    } books[] = {
        {"A4, 72 pt", A4(), 72, longTitle},
        {"A5 landscape, 72 pt", A5Landscape(), 72, longTitle},
        {"A5 landscape, 66 pt", A5Landscape(), 66, longTitle},
        {"A5, 36 pt", QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, {20, 20, 20, 20},
                                  QPageLayout::Millimeter), 36, longTitle},
        {"A4, 36 pt", A4(), 36, BookTitle},
    };
    for (const auto &b : books) {
        SCOPED_TRACE(b.name);
        setFonts(b.size, b.size, b.size);
        TBook book;
        book.Print.DocumentTitle = b.title;
        publish(book, b.paper);
        const QString pdf = pdfOf(book, QString::fromLatin1(b.name));
        const QList<TPdfPage> pages = ReadPdfPages(pdf, book.Print.pageLayout().paintRect(QPageLayout::Point));
        ASSERT_EQ(pages.size(), book.Print.PagesCount());
        const QStringList faults = CheckMarginsAndEmptyPages(pages, book.Print);
        EXPECT_TRUE(faults.isEmpty()) << pages.size() << " pages\n" << faults.join(QLatin1Char('\n')).toStdString();
    }
}

// Topics that hold only a picture, under titles and dates in large fonts: title and date are printed on
// one page whenever they fit one (a page-break before the title leaves no space above it), and the picture
// with them, made to fit under them, or on the next page where they leave it too little room.
TEST_F(PublishedBook, ATitleIsKeptWithItsDateBeforeAPicture)
{
    if (!HaveTool(QStringLiteral("pdftotext")) || !HaveTool(QStringLiteral("pdfimages")))
        GTEST_SKIP() << "poppler is not installed";
    TProjectOptions options;
    options.Topics = 10;
    generate(options);
    const QByteArray upright = ProjectGenerator::PhotoJpeg(QSize(900, 1300), 3);
    const QByteArray wide = ProjectGenerator::PhotoJpeg(QSize(1500, 1000), 4);
    for (int i = 0; i < data.Topics()->Count(); ++i)
        data.Topics()->GetTopic(i)->SetDocument(
            ProjectGenerator::PictureDocument(*data.Config(), i % 2 ? wide : upright));
    const struct {
        const char *name;
        QPageLayout paper;
        int body, title;
    } books[] = {
        {"A5 landscape, 48 pt titles", A5Landscape(), 11, 48},
        {"A5 landscape, 48 pt", A5Landscape(), 48, 48},
        {"A5 landscape, 72 pt", A5Landscape(), 72, 72},
        {"A4, 72 pt", A4(), 72, 72},
    };
    for (const auto &b : books) {
        SCOPED_TRACE(b.name);
        setFonts(b.body, b.title, b.title);
        TBook book;
        publish(book, b.paper);
        const QList<TPdfPage> pages = ReadPdfPages(pdfOf(book, QString::fromLatin1(b.name)),
                                                   book.Print.pageLayout().paintRect(QPageLayout::Point));
        QStringList faults = TitlesApartFromTheirDates(pages, *book.Print.Document());
        faults += CheckMarginsAndEmptyPages(pages, book.Print);
        EXPECT_TRUE(faults.isEmpty()) << pages.size() << " pages\n" << faults.join(QLatin1Char('\n')).toStdString();
    }
}

// What a document holds of its pictures decoded: the bytes of every picture kept as an image rather than as
// its file (a placeholder of a picture that cannot be drawn is an image, but a small one).
qint64 DecodedPictureBytes(const QTextDocument &Document)
{
    qint64 bytes = 0;
    for (QTextBlock b = Document.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QVariant shown = Document.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()));
            if (shown.userType() == QMetaType::QImage)
                bytes += shown.value<QImage>().sizeInBytes();
            else if (shown.userType() == QMetaType::QPixmap)
                bytes += shown.value<QPixmap>().toImage().sizeInBytes();
        }
    return bytes;
}

// A book of photographs holds them as their files, not decoded, from its assembly to its PDF, where each is
// drawn from its own pixels (upright, as its EXIF block says); a page draws its pictures decoded for it
// alone, at no more pixels than its device shows of them.
TEST_F(PublishedBook, PicturesAreHeldAsTheirFilesUntilAPageDrawsThem)
{
    if (!HaveTool(QStringLiteral("pdfimages")))
        GTEST_SKIP() << "poppler is not installed";
    TProjectOptions options;
    options.Topics = 6;
    generate(options);
    // Photographs of one size, each decoded into the pixels of the one before, must still each be their own.
    const QByteArray photos[] = {ProjectGenerator::PhotoJpeg(QSize(1600, 1200), 7),
                                 ProjectGenerator::PhotoJpeg(QSize(1600, 1200), 9)};
    const QByteArray turned = ProjectGenerator::TurnedPhotoJpeg(QSize(1200, 800), 8); // shows 800 x 1200
    for (int i = 0; i < data.Topics()->Count(); ++i)
        data.Topics()->GetTopic(i)->SetDocument(
            ProjectGenerator::ProseDocument(*data.Config(), 60, uint32_t(i), i % 3 ? photos[i % 3 - 1] : turned));
    TBook book;
    publish(book, A4());
    EXPECT_EQ(DecodedPictureBytes(book.Document), 0);
    EXPECT_EQ(DecodedPictureBytes(*book.Print.Document()), 0);
    // The pixels of each picture of the book in order, by the file it keeps.
    QList<QSize> own;
    for (QTextBlock b = book.Print.Document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat())
                own << (book.Print.Document()
                                ->resource(PictureDataResource,
                                           TWFRichPane::PictureDataUrl(f.toImageFormat().name()))
                                .toByteArray() == turned
                            ? QSize(800, 1200)
                            : QSize(1600, 1200));
    ASSERT_EQ(own.size(), 6);

    const QList<TPdfPicture> inPdf = PdfPictures(pdfOf(book, QStringLiteral("photos")));
    ASSERT_EQ(inPdf.size(), 6);
    QSet<int> objects;
    for (int i = 0; i < inPdf.size(); ++i) {
        EXPECT_EQ(inPdf[i].size, own[i]) << "picture " << i + 1;
        objects.insert(inPdf[i].object);
    }
    EXPECT_EQ(objects.size(), 6) << "pictures drawn from the pixels of another";
    EXPECT_EQ(DecodedPictureBytes(*book.Print.Document()), 0);

    // Drawn page by page for a printer, and for a screen as the preview draws a page at its own size: from
    // the picture's own pixels, or from no more than the screen shows.
    for (const int dpi : {1200, 96}) {
        SCOPED_TRACE(dpi);
        TRecordingPaper paper(book.Print.pageLayout().fullRectPixels(dpi).size(), dpi);
        int pictures = 0;
        for (int p = 1; p <= book.Print.PagesCount(); ++p) {
            TDrawnPage drawn;
            paper.engine().page = &drawn;
            QPainter painter(&paper);
            book.Print.DrawPage(painter, p, dpi, dpi < 1200);
            for (int i = 0; i < drawn.pictures.size() && pictures < own.size(); ++i, ++pictures) {
                const QSize pixels = drawn.pictureSizes[i];
                if (dpi == 1200) {
                    EXPECT_EQ(pixels, own[pictures]) << "picture " << pictures + 1;
                    continue;
                }
                EXPECT_LE(pixels.width(), std::ceil(drawn.pictures[i].width()) + 1) << "picture " << pictures + 1;
                EXPECT_LT(pixels.width(), own[pictures].width()) << "picture " << pictures + 1;
            }
        }
        EXPECT_EQ(pictures, 6);
        EXPECT_EQ(DecodedPictureBytes(*book.Print.Document()), 0);
    }
}
