// Long books laid out in pages and painted page by page: every line on exactly one page, inside the print
// area, whatever the length of the book and the paper. What the page painter draws is recorded by a paint
// device of its own, so the check sees exactly what a printer, a PDF or the preview is given.
#include "PageRecorder.h"
#include "PrintFixture.h"

#include "workspace/print/PagePainter.h"
#include "workspace/print/RVPrintEnhanced.h"

#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace printfixture;

namespace {

// The tokens of a text (see BookDocument).
QStringList Tokens(const QString &Text)
{
    static const QRegularExpression token(QStringLiteral("\\b[wtdc]\\d+\\b"));
    QStringList found;
    for (auto it = token.globalMatch(Text); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

// Every token of the document drawn on exactly one page, pages in the document's order, and everything
// drawn inside the print area. Returns what is wrong, at most a few of each kind, with the page numbers.
QStringList CheckPages(const QTextDocument &Document, const QList<TDrawnPage> &Drawn, const QRectF &Area,
                       int PictureCount)
{
    QStringList faults;
    QHash<QString, int> ofKind;
    auto note = [&](const QString &Kind, const QString &What) {
        if (++ofKind[Kind] <= 12)
            faults << Kind + QStringLiteral(": ") + What;
    };
    // A hair of the device's units for the rounding of glyph boxes.
    const QRectF inside = Area.adjusted(-0.5, -0.5, 0.5, 0.5);
    // (QRectF::contains takes no rectangle of zero height, as a rule is.)
    const auto within = [&](const QRectF &R) {
        return R.left() >= inside.left() && R.right() <= inside.right() && R.top() >= inside.top() &&
               R.bottom() <= inside.bottom();
    };
    const QStringList expected = Tokens(Document.toPlainText());
    QHash<QString, QList<int>> pagesOf;
    QStringList inOrder;
    int pictures = 0;
    for (int p = 0; p < Drawn.size(); ++p) {
        const TDrawnPage &page = Drawn[p];
        for (const TDrawnPage::Text &t : page.texts) {
            const QStringList tokens = Tokens(t.text);
            for (const QString &token : tokens) {
                pagesOf[token] << p + 1;
                inOrder << token;
            }
            if (!within(t.box))
                note(QStringLiteral("outside"), QStringLiteral("page %1: \"%2\" at %3..%4 (print area %5..%6)")
                                                    .arg(p + 1)
                                                    .arg(t.text.left(30))
                                                    .arg(t.box.top(), 0, 'f', 1)
                                                    .arg(t.box.bottom(), 0, 'f', 1)
                                                    .arg(Area.top(), 0, 'f', 1)
                                                    .arg(Area.bottom(), 0, 'f', 1));
        }
        for (const QRectF &r : page.pictures) {
            ++pictures;
            if (!within(r))
                note(QStringLiteral("picture outside"), QStringLiteral("page %1: %2..%3")
                                                            .arg(p + 1)
                                                            .arg(r.top(), 0, 'f', 1)
                                                            .arg(r.bottom(), 0, 'f', 1));
        }
        for (const QRectF &r : page.shapes)
            if (!within(r))
                note(QStringLiteral("shape outside"), QStringLiteral("page %1: %2..%3")
                                                          .arg(p + 1)
                                                          .arg(r.top(), 0, 'f', 1)
                                                          .arg(r.bottom(), 0, 'f', 1));
    }
    for (const QString &token : expected) {
        const QList<int> on = pagesOf.value(token);
        if (on.size() != 1) {
            QStringList pages;
            for (const int p : on)
                pages << QString::number(p);
            note(QStringLiteral("not once"), QStringLiteral("%1 drawn on pages [%2]").arg(token, pages.join(u',')));
        }
    }
    if (faults.isEmpty() && inOrder != expected)
        note(QStringLiteral("order"), QStringLiteral("the lines are not drawn in the document's order"));
    if (pictures != PictureCount)
        note(QStringLiteral("pictures"), QStringLiteral("%1 drawn of %2").arg(pictures).arg(PictureCount));
    for (auto it = ofKind.cbegin(); it != ofKind.cend(); ++it)
        if (it.value() > 12)
            faults << QStringLiteral("%1: %2 in all").arg(it.key()).arg(it.value());
    return faults;
}

int PictureCount(const QTextDocument &Document)
{
    return int(Document.toPlainText().count(QChar::ObjectReplacementCharacter));
}

} // namespace

TEST(LongBook, EveryLineIsDrawnOnceInsideThePrintAreaOfHundredsOfPages)
{
    QTextDocument source;
    const TWFStyleSheet sheet = Styles(true);
    BookDocument(source, sheet, 700);
    const int pictures = PictureCount(source);
    ASSERT_GT(pictures, 200);

    struct Paper {
        const char *name;
        QPageSize size;
        QPageLayout::Orientation orientation;
        QMarginsF marginsMM;
        int minPages;
    };
    // The program's own set-up first; then papers and margins whose heights fall differently between the
    // layout's units.
    const Paper papers[] = {
        {"A4, 20 mm", QPageSize(QPageSize::A4), QPageLayout::Portrait, {20, 20, 20, 20}, 300},
        {"Letter, 30/12 mm", QPageSize(QPageSize::Letter), QPageLayout::Portrait, {30, 12, 25, 17}, 300},
        {"A5 landscape, 15 mm", QPageSize(QPageSize::A5), QPageLayout::Landscape, {15, 15, 15, 15}, 600},
    };
    for (const Paper &paper : papers) {
        SCOPED_TRACE(paper.name);
        TWFPagePainter pages;
        pages.setSource(&source);
        pages.format(QPageLayout(paper.size, paper.orientation, paper.marginsMM, QPageLayout::Millimeter));
        ASSERT_GE(pages.pageCount(), paper.minPages);
        // At the resolution of the PDF writer and the printer, and at a screen's.
        for (const int dpi : {1200, 96}) {
            SCOPED_TRACE(dpi);
            const QList<TDrawnPage> drawn = DrawAllPages(pages, dpi);
            const QStringList faults = CheckPages(*pages.document(), drawn, pages.printArea(dpi), pictures);
            EXPECT_TRUE(faults.isEmpty()) << pages.pageCount() << " pages\n"
                                          << faults.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// Paragraphs of two lines one after the other, without space between them: the text layout's first pass
// over them leaves a line across the end of every twelfth page or so.
TEST(LongBook, LinesOfEvenParagraphsStayWithinTheirPages)
{
    QTextDocument source;
    const TWFStyleSheet sheet = Styles();
    {
        QTextCursor c(&source);
        for (int p = 1; p <= 3000; ++p) {
            if (p > 1)
                c.insertBlock();
            c.insertText(QStringLiteral("w%1 some words to make up the line of this paragraph and some more words so "
                                        "that it wraps onto a second line of text here").arg(p));
        }
    }
    TWFPagePainter pages;
    pages.setSource(&source);
    pages.format(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {20, 20, 20, 20}, QPageLayout::Millimeter));
    const QList<TDrawnPage> drawn = DrawAllPages(pages, 1200);
    const QStringList faults = CheckPages(*pages.document(), drawn, pages.printArea(1200), 0);
    EXPECT_TRUE(faults.isEmpty()) << pages.pageCount() << " pages\n" << faults.join(QLatin1Char('\n')).toStdString();
}

// More paper than the text layout can measure at its finest: a book of some three thousand pages, most of
// them a photograph with a line under it.
TEST(LongBook, ABookOfThousandsOfPagesKeepsEveryLineOnItsPage)
{
    QTextDocument source;
    const TWFStyleSheet sheet = Styles();
    {
        Builder b(source, sheet);
        const QByteArray jpeg = JpegBytes(24, 32);
        const QImage image = QImage::fromData(jpeg);
        for (int n = 1; n <= 3000; ++n) {
            b.para(QStringLiteral("w%1 under the photograph").arg(n));
            b.picture(QStringLiteral("jpeg"), jpeg, image, 600, 800);
        }
    }
    TWFPagePainter pages;
    pages.setSource(&source);
    pages.format(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {20, 20, 20, 20}, QPageLayout::Millimeter));
    ASSERT_GE(pages.pageCount(), 3000);
    const QList<TDrawnPage> drawn = DrawAllPages(pages, 1200);
    const QStringList faults = CheckPages(*pages.document(), drawn, pages.printArea(1200), 3000);
    EXPECT_TRUE(faults.isEmpty()) << pages.pageCount() << " pages\n" << faults.join(QLatin1Char('\n')).toStdString();
}

// A topic's title never ends a page: its date and the first two lines of its text are printed on the
// page of the title, on any paper. Moving a title on leaves no page empty, and the breaks the layout
// adds for it are not the document's (an RTF of the book has only its own).
TEST(LongBook, ATitleIsPrintedWithItsDateAndTheFirstLinesOfItsText)
{
    QTextDocument source;
    const TWFStyleSheet sheet = Styles(true);
    BookDocument(source, sheet, 700);
    const auto ownBreaks = [&](const QTextDocument &Doc) {
        const TWFRichPane pane(const_cast<QTextDocument *>(&Doc), &sheet);
        int count = 0;
        for (const TWFPaneItem &item : pane.items())
            count += item.PageBreakBefore ? 1 : 0;
        return count;
    };
    const int breaks = ownBreaks(source);
    ASSERT_GT(breaks, 10);

    const struct {
        const char *name;
        QPageLayout layout;
    } papers[] = {
        {"A4, 20 mm",
         QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {20, 20, 20, 20}, QPageLayout::Millimeter)},
        {"Letter, 30/12 mm",
         QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, {30, 12, 25, 17}, QPageLayout::Millimeter)},
        {"A5 landscape, 15 mm",
         QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, {15, 15, 15, 15}, QPageLayout::Millimeter)},
    };
    TWFPagePainter pages;
    pages.setSource(&source);
    for (const auto &paper : papers) {
        SCOPED_TRACE(paper.name);
        // Formatted again for each paper, as after a printer set-up.
        pages.format(paper.layout);
        const QList<TDrawnPage> drawn = DrawAllPages(pages, 96);
        QHash<QString, int> pageOf;
        for (int p = 0; p < drawn.size(); ++p) {
            EXPECT_FALSE(drawn[p].texts.isEmpty() && drawn[p].pictures.isEmpty()) << "page " << p + 1 << " is empty";
            for (const TDrawnPage::Text &t : drawn[p].texts)
                for (const QString &token : Tokens(t.text))
                    pageOf.insert(token, p + 1);
        }
        QStringList apart;
        int titles = 0;
        for (QTextBlock b = pages.document()->begin(); b.isValid(); b = b.next()) {
            if (!b.blockFormat().boolProperty(KeepWithNextProperty))
                continue;
            ++titles;
            const QStringList own = Tokens(b.text());
            const QTextBlock text = b.next();
            ASSERT_TRUE(text.isValid() && text.layout() && text.layout()->lineCount() > 0);
            // The first token of the text's second line (of its only line, when it has one).
            const QTextLine line = text.layout()->lineAt(qMin(1, text.layout()->lineCount() - 1));
            const QStringList first = Tokens(text.text().mid(line.textStart(), line.textLength()));
            ASSERT_FALSE(own.isEmpty() || first.isEmpty());
            const QString title = own.first(), date = own[own.size() - 3], lines = first.first();
            const int page = pageOf.value(title);
            if (pageOf.value(date) != page || pageOf.value(lines) != page)
                apart << QStringLiteral("%1 on %2, %3 on %4, %5 on %6")
                             .arg(title)
                             .arg(page)
                             .arg(date)
                             .arg(pageOf.value(date))
                             .arg(lines)
                             .arg(pageOf.value(lines));
        }
        EXPECT_EQ(titles, 700);
        EXPECT_TRUE(apart.isEmpty()) << apart.size() << " titles apart from their text, among them\n"
                                     << apart.mid(0, 8).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ownBreaks(*pages.document()), breaks);
    }
}
