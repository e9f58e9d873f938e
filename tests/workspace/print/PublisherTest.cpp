// The publishing wizard: the chapters, the assembled history (blocks, style numbers, page breaks, line
// breaks) on projects built here, and whole runs through the wizard's pages to the preview, its PDF and RTF.
#include "PrintFixture.h"
#include "common/RecordingTopicList.h"
#include "common/ModalDriver.h"
#include "common/ProjectGenerator.h"
#include "common/ScriptedPrompts.h"
#include "common/WizardPages.h"

#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/FlexDatesText.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "store/WFXml.h"
#include "workspace/app/ErrorMessage.h"
#include "workspace/app/TopicListOps.h"
#include "workspace/print/PagePainter.h"
#include "workspace/print/PrintPreview.h"
#include "workspace/print/Publisher.h"
#include "workspace/print/RVPrintEnhanced.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace printfixture;

namespace {

// Qt keeps a line break inside a paragraph as this character (QChar::LineSeparator). Outline
// prints it as " / ", and the title check below cuts a title's text at it to leave out the date.
constexpr QChar LineSeparator(0x2028);

// The main window's list as the publisher sees it: rows in display order and the current view.
using TFakeTopicList = RecordingTopicList;

// Wraps plain text into a topic document with an empty outline. The bold-run test builds its
// document another way, so that its runs keep their styles.
QByteArray TextDocument(const QString &Body)
{
    return BuildWfxmlFromText(QString(), Body);
}

// One line per block: its paragraph style's page break, then each run as "style:text"; a line break
// inside the block shows as " / ".
QStringList Outline(const QTextDocument &Doc)
{
    // Each entry is one paragraph, so the whole expected document can be compared as one list. For
    // example, a title paragraph reads "18:First day 19: / <date>": a style-18 run, then a
    // style-19 run that starts with the line break before the date.
    QStringList lines;
    for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next()) {
        // pageBreakPolicy() returns flags, so the test is a bitwise AND. A chapter heading that
        // starts a new page gets the "[page] " prefix; the first heading has none.
        QString line = b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore ? QStringLiteral("[page] ")
                                                                                               : QString();
        QStringList runs;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // The text is copied so the line separator can be replaced without touching the
            // document.
            QString text = f.text();
            text.replace(LineSeparator, QStringLiteral(" / "));
            // A picture is stored as one object-replacement character. Printing "<picture>" keeps
            // the outline readable.
            if (f.charFormat().isImageFormat())
                text = QStringLiteral("<picture>");
            // intProperty() gives 0 when a run has no text-style property, so plain body runs show
            // as "0:".
            runs << QStringLiteral("%1:%2").arg(f.charFormat().intProperty(TextStyleProperty)).arg(text);
        }
        line += runs.join(QLatin1Char(' '));
        lines << line;
    }
    return lines;
}

// The expected date strings come from the same formatting call and flags the tests expect the
// publisher to use, so no date text is hard-coded here.
QString LongDate(const TFlexDateRange &Range)
{
    return FlexDateRangeToText(Range, true, true);
}

// Each test gets a fresh project file in its own temporary folder. It also gets a fake topic list
// whose Rows vector is the display order the publisher walks.
class Publisher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The ASSERTs stop the test at once if the folder or project can't be made. The project is
        // created first, then opened from the same path.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(data.CreateNew(dir.filePath(QStringLiteral("book.wfst"))));
        data.Open(dir.filePath(QStringLiteral("book.wfst")));
        ASSERT_TRUE(data.IsOpen());
    }
    // Closes the project before the members are destroyed. dir is declared before data, so the
    // folder outlives the open file.
    void TearDown() override { data.Close(); }

    TWFCategory *category(const QString &Title, int Order)
    {
        // Order decides the chapter sequence. In the first test a category with order 0 comes
        // after every numbered one.
        TWFCategory *c = data.Categories()->Add(Title);
        c->SetCatOrder(Order);
        return c;
    }
    // A visible row: a topic of the category with Body as its document (none when empty).
    TWFTopic *topic(const QString &Title, TWFCategory *Category, const QString &Body,
                    const TFlexDateRange &Range = MakeFlexDateRange(MakeFlexDate(1960, 7, 4)))
    {
        // Every topic is added with tsNone. Only the date range differs between calls, and it
        // defaults to a single day.
        TWFTopic *t = data.Topics()->Add(Title, Category, Range, tsNone);
        // With an empty Body the topic gets no document at all, which is how the tests make an
        // empty topic.
        if (!Body.isEmpty())
            t->SetDocument(TextDocument(Body));
        // Pushing the topic makes it a visible row at the end of the display order.
        list.Rows.push_back(t);
        return t;
    }
    // Runs the publisher's assembly the way the wizard does, without showing anything.
    TPublishResult assemble(TfrmPublisher &form, bool IncludeEmpty, bool ByCategory)
    {
        // The style table is rebuilt and the pane cleared before each run, so the document holds
        // only this assembly.
        BuildStyles(form.Style, *data.Config(), true);
        form.Pane.clear();
        // The chapters are worked out before any row is visited. This is the fixed list that the
        // re-sorting test relies on.
        const QList<TPublishChapter> chapters = PublishChapters(ByCategory, &list.View, *data.Categories());
        TPublishSettings settings;
        settings.IncludeEmptyTopics = IncludeEmpty;
        settings.UseChapters = ByCategory;
        // AssembleHistory reaches the rows only through this callback. The fake list's
        // VisitVisibleRows does the walk, which lets a test hook (BeforeEachRow) run code between
        // rows.
        return AssembleHistory(
            form.Pane, *form.WFXmlInterface, chapters,
            [this](const std::function<bool(TWFTopic *)> &Visit) { list.VisitVisibleRows(Visit); }, settings);
    }

    QTemporaryDir dir;
    TWFDataFile data;
    TFakeTopicList list;
};

} // namespace

// Chapter numbers count only the chapters that are printed. School holds just an empty, excluded
// topic, so Family, third in order, becomes Chapter 2. Work, with order 0, becomes 3, and the
// unfiled topics become 4.
TEST_F(Publisher, ChaptersTakeTheNextFreeNumberAndBreakPagesBetweenThem)
{
    TWFCategory *childhood = category(QStringLiteral("Childhood"), 1);
    TWFCategory *school = category(QStringLiteral("School"), 2);
    TWFCategory *family = category(QStringLiteral("Family"), 3);
    TWFCategory *work = category(QStringLiteral("Work"), 0); // order 0 comes after every numbered one
    // Display order of rows mixes the categories; chapters take their topics in that order.
    topic(QStringLiteral("Our wedding"), family, QStringLiteral("We married in June."));
    topic(QStringLiteral("First day"), childhood, QStringLiteral("I cried."));
    // The only School topic has no text, so with empty topics excluded School gets no chapter.
    topic(QStringLiteral("Empty school topic"), school, QString());
    // An unfiled topic with an empty date range tests both the number-only heading and the missing
    // date line.
    topic(QStringLiteral("Garden"), nullptr, QStringLiteral("Roses."), TFlexDateRange{});
    topic(QStringLiteral("Night shift"), work, QStringLiteral("Long nights."));
    topic(QStringLiteral("Grandmother"), childhood, QStringLiteral("She baked."));
    list.Rows.push_back(nullptr); // a row without a topic is skipped

    TfrmPublisher form(&data, &list);
    // The arguments are: leave out empty topics, and group by category.
    const TPublishResult result = assemble(form, false, true);
    const QString date = LongDate(MakeFlexDateRange(MakeFlexDate(1960, 7, 4)));
    // Within a chapter, topics keep their display order: First day comes before Grandmother even
    // though Our wedding was added first.
    EXPECT_EQ(Outline(form.Document),
              (QStringList{
                  QStringLiteral("17:Chapter 1 - Childhood"),
                  QStringLiteral("18:First day 19: / %1").arg(date),
                  QStringLiteral("0:I cried."),
                  QStringLiteral("18:Grandmother 19: / %1").arg(date),
                  QStringLiteral("0:She baked."),
                  QStringLiteral("[page] 17:Chapter 2 - Family"),
                  QStringLiteral("18:Our wedding 19: / %1").arg(date),
                  QStringLiteral("0:We married in June."),
                  QStringLiteral("[page] 17:Chapter 3 - Work"),
                  QStringLiteral("18:Night shift 19: / %1").arg(date),
                  QStringLiteral("0:Long nights."),
                  QStringLiteral("[page] 17:Chapter 4"), // the unfiled topics: the number alone
                  QStringLiteral("18:Garden"),           // no date line for an empty range
                  QStringLiteral("0:Roses."),
              }));
    // The four chapters are Childhood, Family, Work and unfiled.
    EXPECT_EQ(result.Chapters, 4);
    // Six topics minus the one empty School topic gives five published.
    EXPECT_EQ(result.TopicsPublished, 5);
    // The null row is not counted; the empty topic is.
    EXPECT_EQ(result.RowsCounted, 6); // the empty topic was counted, then left out
    // Heading, title and date sit in paragraph style 0 whatever the styles' alignment.
    for (QTextBlock b = form.Document.begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.blockFormat().intProperty(ParagraphStyleProperty), 0) << b.text().toStdString();
}

// A published history never ends a page with a topic's title: the title and its date are printed on the
// page of the first two lines of the topic's text, in chapters and without, with empty topics among them.
TEST_F(Publisher, NoPageEndsWithATitle)
{
    TWFCategory *childhood = category(QStringLiteral("Childhood"), 1);
    TWFCategory *family = category(QStringLiteral("Family"), 2);
    // Topics alternate between the two categories. The date parts cycle through 40 years, 12
    // months and 28 days, so every date is valid.
    for (int i = 0; i < 90; ++i) {
        // For example, i = 1 gives 15 + 47 = 62 words, and i = 6 gives 15 + 282 % 240 = 57.
        // Indices 5, 18, 31, 44, 57, 70 and 83 get no text, so seven topics are empty.
        TWFTopic *t = topic(QStringLiteral("Memory %1").arg(i + 1), i % 2 ? childhood : family, QString(),
                            MakeFlexDateRange(MakeFlexDate(1950 + i % 40, 1 + i % 12, 1 + i % 28)));
        // Texts of 15 to about 250 words, and now and then none at all.
        if (i % 13 != 5)
            t->SetDocument(ProjectGenerator::ProseDocument(*data.Config(), 15 + (i * 47) % 240, uint32_t(i)));
    }
    // Both layouts are checked. Without chapters there are no forced page breaks, so titles fall
    // wherever the text runs out.
    for (const bool chapters : {true, false}) {
        SCOPED_TRACE(chapters ? "chapters" : "one run");
        TfrmPublisher form(&data, &list);
        // Empty topics are included, so every one of the 90 titles must appear.
        assemble(form, true, chapters);
        TWFPagePainter pages;
        pages.setSource(&form.Document);
        // A5 pages with 20 mm margins keep pages short, giving many chances for a title to land at
        // a page foot.
        pages.format(
            QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, {20, 20, 20, 20}, QPageLayout::Millimeter));
        // Fewer than about 20 pages would give too few page ends for the check to mean much.
        ASSERT_GT(pages.pageCount(), 20);
        QTextDocument &printed = *pages.document();
        const qreal pageHeight = printed.pageSize().height();
        // Turns a line's position in the document into a page index. Adding 0.5 before the integer
        // division guards against a line that sits a fraction of a unit above a page boundary.
        const auto pageOf = [&](const QTextBlock &Block, int Line) {
            const QTextLayout *lines = Block.layout();
            return int((lines->position().y() + lines->lineAt(Line).y() + 0.5) / pageHeight);
        };
        // The text style of a paragraph's first run: 17 a chapter's heading, 18 a topic's title.
        const auto styleOf = [](const QTextBlock &Block) {
            return Block.begin().atEnd() ? -1 : Block.begin().fragment().charFormat().intProperty(TextStyleProperty);
        };
        int titles = 0;
        QStringList apart;
        for (QTextBlock b = printed.begin(); b.isValid(); b = b.next()) {
            if (styleOf(b) != 18)
                continue;
            ++titles;
            const int page = pageOf(b, 0);
            // The title paragraph holds the title and, after a line break, the date. Its last line
            // must be on the same page as its first.
            bool together = pageOf(b, b.layout()->lineCount() - 1) == page;
            // The first two lines of the text, unless the topic has none (the next title follows).
            int lines = 0;
            // This scans the following paragraphs until two lines of text have been checked. A
            // chapter heading or the next title ends the scan early, as happens for an empty
            // topic.
            for (QTextBlock n = b.next(); n.isValid() && lines < 2; n = n.next()) {
                if (styleOf(n) == 17 || styleOf(n) == 18)
                    break;
                for (int i = 0; i < n.layout()->lineCount() && lines < 2; ++i, ++lines)
                    together = together && pageOf(n, i) == page;
            }
            if (!together)
                apart << b.text().section(QChar(0x2028), 0, 0);
        }
        // Ninety titles confirms that the style-18 scan found every topic, including the empty
        // ones.
        EXPECT_EQ(titles, 90);
        EXPECT_TRUE(apart.isEmpty()) << apart.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(Publisher, UnfiledChapterOfFiveHeadedByTheNumberAlone)
{
    // Each category is created inside the topic() call, so each has exactly one topic with text.
    for (const auto &[title, order] : {std::pair{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}})
        topic(QStringLiteral("Topic %1").arg(QLatin1String(title)), category(QLatin1String(title), order),
              QStringLiteral("Text."));
    // The fifth chapter has no category, so its heading is the number alone.
    topic(QStringLiteral("Loose"), nullptr, QStringLiteral("Text."));
    TfrmPublisher form(&data, &list);
    assemble(form, false, true);
    QStringList headings;
    // Only chapter headings contain a style-17 run, so filtering on "17:" keeps just the headings.
    for (const QString &line : Outline(form.Document))
        if (line.contains(QStringLiteral("17:")))
            headings << line;
    EXPECT_EQ(headings, (QStringList{QStringLiteral("17:Chapter 1 - A"), QStringLiteral("[page] 17:Chapter 2 - B"),
                                     QStringLiteral("[page] 17:Chapter 3 - C"), QStringLiteral("[page] 17:Chapter 4 - D"),
                                     QStringLiteral("[page] 17:Chapter 5")}));
}

TEST_F(Publisher, ViewFilterGivesTheChaptersInItsOrderOnce)
{
    TWFCategory *childhood = category(QStringLiteral("Childhood"), 1);
    TWFCategory *school = category(QStringLiteral("School"), 2);
    TWFCategory *family = category(QStringLiteral("Family"), 3);
    topic(QStringLiteral("First day"), childhood, QStringLiteral("I cried."));
    topic(QStringLiteral("Exams"), school, QStringLiteral("Hard."));
    topic(QStringLiteral("Our wedding"), family, QStringLiteral("June."));
    topic(QStringLiteral("Garden"), nullptr, QStringLiteral("Roses."));
    // Family first, then the unfiled entry, then Childhood; Family again; School, deleted since.
    for (TWFCategory *c : {family, static_cast<TWFCategory *>(nullptr), childhood, family, school})
        list.View.AddCategory(c);
    std::erase(list.Rows, list.Rows[1]); // the deleted category's topics are unfiled and shown as such
    // Deleting School goes through the topic list as well. The chapters are computed after this,
    // so School's entry has to drop out.
    ASSERT_TRUE(data.Categories()->Delete(school, data.Topics()));

    const QList<TPublishChapter> chapters = PublishChapters(true, &list.View, *data.Categories());
    // Five view entries become three chapters: the repeated Family and the deleted School are
    // gone, and the view's order is kept.
    ASSERT_EQ(chapters.size(), 3);
    EXPECT_EQ(chapters[0].Title, QStringLiteral("Family"));
    EXPECT_EQ(chapters[1].Kind, TPublishChapter::Unfiled);
    EXPECT_EQ(chapters[2].Title, QStringLiteral("Childhood"));

    TfrmPublisher form(&data, &list);
    assemble(form, false, true);
    QStringList headings;
    for (const QString &line : Outline(form.Document))
        if (line.contains(QStringLiteral("17:")))
            headings << line;
    // The unfiled chapter sits second, as the view lists it, and its heading carries only its
    // number.
    EXPECT_EQ(headings, (QStringList{QStringLiteral("17:Chapter 1 - Family"), QStringLiteral("[page] 17:Chapter 2"),
                                     QStringLiteral("[page] 17:Chapter 3 - Childhood")}));
    // Family is listed twice in the view, but its topic is printed only once.
    EXPECT_EQ(form.Document.toPlainText().count(QStringLiteral("Our wedding")), 1);
}

TEST_F(Publisher, FilterEntryForACategoryNotInTheProjectHasNoTitleAndNoTopics)
{
    TWFCategory *kept = category(QStringLiteral("Kept"), 1);
    // A category built outside the project, with an ID the project doesn't use.
    TWFCategory stranger(nullptr); // a category of no project's list
    stranger.ID = 999;
    topic(QStringLiteral("Mine"), kept, QStringLiteral("Text."));
    list.View.AddCategory(&stranger);
    list.View.AddCategory(kept);
    const QList<TPublishChapter> chapters = PublishChapters(true, &list.View, *data.Categories());
    // The foreign entry still yields a chapter. It has no title and matches no topic, so it
    // doesn't catch the row that belongs to Kept.
    ASSERT_EQ(chapters.size(), 2);
    EXPECT_EQ(chapters[0].Title, QString());
    EXPECT_FALSE(TopicInPublishChapter(chapters[0], list.Rows[0]));
    EXPECT_TRUE(TopicInPublishChapter(chapters[1], list.Rows[0]));
    // stranger lives on this test's stack but the view belongs to the fixture, which outlives it.
    // Clearing the view drops the pointer before stranger is destroyed.
    list.View.ClearCategories();
}

// The chapters are fixed when the run starts: code that looks categories up by ID while the run goes on
// (which sorts the project's list by ID) must not move topics into other chapters.
TEST_F(Publisher, ChaptersSurviveLookUpsThatResortTheCategoryList)
{
    // IDs in the opposite of display order, so sorting by ID reverses the list.
    TWFCategory *c3 = category(QStringLiteral("Third"), 3);
    // Creating Third first gives it the lowest ID, so ID order is the reverse of chapter order.
    TWFCategory *c2 = category(QStringLiteral("Second"), 2);
    TWFCategory *c1 = category(QStringLiteral("First"), 1);
    topic(QStringLiteral("In first"), c1, QStringLiteral("One."));
    topic(QStringLiteral("In second"), c2, QStringLiteral("Two."));
    topic(QStringLiteral("In third"), c3, QStringLiteral("Three."));
    // The project's list is put back in display order before the run starts.
    data.Categories()->SortByOrder();
    const qint64 firstID = c1->ID;
    // A look-up before every row re-sorts the project's list by ID during the run.
    list.BeforeEachRow = [&] { data.Categories()->FindByID(firstID); };

    TfrmPublisher form(&data, &list);
    assemble(form, false, true);
    QStringList lines = Outline(form.Document);
    // Keeps only the chapter headings (17) and topic titles (18).
    lines.removeIf([](const QString &l) { return !l.contains(QStringLiteral("17:")) && !l.contains(QStringLiteral("18:")); });
    for (QString &l : lines)
        l = l.section(QStringLiteral(" 19:"), 0, 0);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("17:Chapter 1 - First"), QStringLiteral("18:In first"),
                                  QStringLiteral("[page] 17:Chapter 2 - Second"), QStringLiteral("18:In second"),
                                  QStringLiteral("[page] 17:Chapter 3 - Third"), QStringLiteral("18:In third")}));
}

TEST_F(Publisher, WithoutChaptersOneRunOfTopicsWithoutHeadingsOrBreaks)
{
    TWFCategory *a = category(QStringLiteral("A"), 1);
    TWFCategory *b = category(QStringLiteral("B"), 2);
    // Rows are added B, A, then unfiled. Without chapters the output follows these rows, not
    // category order.
    topic(QStringLiteral("One"), b, QStringLiteral("Text one."));
    topic(QStringLiteral("Two"), a, QStringLiteral("Text two."));
    topic(QStringLiteral("Three"), nullptr, QStringLiteral("Text three."), TFlexDateRange{});
    TfrmPublisher form(&data, &list);
    const TPublishResult result = assemble(form, false, false);
    const QString date = LongDate(MakeFlexDateRange(MakeFlexDate(1960, 7, 4)));
    EXPECT_EQ(Outline(form.Document),
              (QStringList{QStringLiteral("18:One 19: / %1").arg(date), QStringLiteral("0:Text one."),
                           QStringLiteral("18:Two 19: / %1").arg(date), QStringLiteral("0:Text two."),
                           QStringLiteral("18:Three"), QStringLiteral("0:Text three.")}));
    // No chapters are counted when category grouping is off.
    EXPECT_EQ(result.Chapters, 0);
}

TEST_F(Publisher, EmptyTopicsIncludedShowTitleAndDateOnly)
{
    TWFCategory *a = category(QStringLiteral("A"), 1);
    topic(QStringLiteral("Written"), a, QStringLiteral("Words."));
    TWFTopic *blank = topic(QStringLiteral("Blank"), a, QString());
    // A document with an outline but no body counts as empty too.
    blank->SetDocument(BuildWfxmlFromText(QStringLiteral("point to cover"), QString()));
    const QString date = LongDate(MakeFlexDateRange(MakeFlexDate(1960, 7, 4)));
    {
        TfrmPublisher form(&data, &list);
        // With empty topics included, Blank appears as a title and date with no body paragraph
        // after it.
        const TPublishResult result = assemble(form, true, true);
        EXPECT_EQ(Outline(form.Document),
                  (QStringList{QStringLiteral("17:Chapter 1 - A"), QStringLiteral("18:Written 19: / %1").arg(date),
                               QStringLiteral("0:Words."), QStringLiteral("18:Blank 19: / %1").arg(date)}));
        // RowsCounted is 2 in both runs: the empty topic is counted whether or not it is printed.
        EXPECT_EQ(result.RowsCounted, 2);
    }
    {
        TfrmPublisher form(&data, &list);
        const TPublishResult result = assemble(form, false, true);
        EXPECT_EQ(form.Document.toPlainText().contains(QStringLiteral("Blank")), false);
        EXPECT_EQ(result.RowsCounted, 2);
        // Only Written is printed when empty topics are excluded.
        EXPECT_EQ(result.TopicsPublished, 1);
    }
}

TEST_F(Publisher, BoldRunKeepsTheBodyFontAndTitlesTakeTheirOwn)
{
    TWFConfig &config = *data.Config();
    // The body font here is the same face and size as the document title font below, apart from
    // weight. A style look-up by font alone could mix them up.
    config.NormalTextFont = TWFFont{QStringLiteral("DejaVu Serif"), 11, {}, clBlack};
    // A document style that is bold in the body font's own face and size: a look-up of "bold" must still
    // find the body's bold style, not this one.
    config.DocumentTitleFont = TWFFont{QStringLiteral("DejaVu Serif"), 11, fsBold, clBlack};
    config.TopicTitleFont = TWFFont{QStringLiteral("DejaVu Sans"), 16, fsBold, 0x000080};

    TWFStyleSheet bodySheet;
    // Unlike assemble(), this builds the sheet with false, for writing the source document alone.
    BuildStyles(bodySheet, config, false);
    QTextDocument source;
    // The Builder writes a plain run and a run in the bold text style into the source document.
    Builder b(source, bodySheet);
    b.para(QStringLiteral("plain "));
    b.run(QStringLiteral("bold"), TextStyleIndex(fsBold));
    TWFRichPane pane(&source, &bodySheet);
    TWFXml writer;
    // The writer saves whatever the pane shows, so the pane must wrap the source document and
    // sheet before SaveToStream.
    writer.Composer = &pane;
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    writer.SaveToStream(out);
    TWFTopic *t = topic(QStringLiteral("Styled"), nullptr, QString());
    // The serialized bytes become the topic's document, as if the topic had been saved from the
    // editor.
    t->SetDocument(bytes);

    TfrmPublisher form(&data, &list);
    assemble(form, false, false);
    // The double space comes from "plain " followed by the join's separator. 8 is the bold style's
    // index in the published sheet.
    ASSERT_EQ(Outline(form.Document).last(), QStringLiteral("0:plain  8:bold"));
    const QTextBlock body = form.Document.lastBlock();
    QTextCharFormat bold;
    for (auto it = body.begin(); !it.atEnd(); ++it)
        bold = it.fragment().charFormat(); // the last run
    EXPECT_EQ(bold.fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Serif")});
    EXPECT_EQ(bold.fontWeight(), QFont::Bold);
    const QTextCharFormat title = form.Document.firstBlock().begin().fragment().charFormat();
    EXPECT_EQ(title.intProperty(TextStyleProperty), 18);
    EXPECT_EQ(title.fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Sans")});
    EXPECT_EQ(title.fontPointSize(), 16);
    // The published style sheet has 20 text styles, among them 17, 18 and 19, used for headings,
    // titles and dates.
    EXPECT_EQ(form.Style.TextStyles.size(), 20);
}

TEST(PublisherTitle, ProposedTitles)
{
    struct Case {
        THistoryType type;
        const char *given, *surname, *given2, *surname2;
        const char *expected;
    };
    // The expected strings pin the exact spacing. Names are trimmed, empty names leave their
    // separating spaces, and htMyself ignores the names given.
    const Case cases[] = {
        {htFamily, "Ann", "Lee", "Tom", "Lee", "History of Ann Lee and Tom Lee"},
        {htFamily, " Ann ", "", "", " Lee ", "History of Ann and Lee"},
        {htFamily, "", "", "", "", "History of  and"},
        {htMyself, "", "", "Tom", "Lee", "History of"},
        {htAnotherIndividual, "Ann", "", "", "", "History of Ann"},
        {htAnotherIndividual, "", "Lee", "", "", "History of  Lee"},
    };
    for (const Case &c : cases) {
        // A config with no project, so only the fields set below affect the title.
        TWFConfig config(nullptr);
        config.HistoryType = c.type;
        config.GivenName = QString::fromLatin1(c.given);
        config.Surname = QString::fromLatin1(c.surname);
        config.GivenName2 = QString::fromLatin1(c.given2);
        config.Surname2 = QString::fromLatin1(c.surname2);
        EXPECT_EQ(ProposedHistoryTitle(config), QString::fromLatin1(c.expected)) << c.given << "/" << c.surname;
    }
}

TEST_F(Publisher, FormProposesTheTitleAndDefaults)
{
    TWFConfig &config = *data.Config();
    // SetHistoryType is used here rather than the plain field set in the table test, as the form
    // reads a project's config.
    config.SetHistoryType(htFamily);
    config.GivenName = QStringLiteral("Ann");
    config.Surname = QStringLiteral("Lee");
    config.GivenName2 = QStringLiteral("Tom");
    config.Surname2 = QStringLiteral("Lee");
    TfrmPublisher form(&data, &list);
    // The form fills in the proposed title as soon as it is built.
    EXPECT_EQ(form.txtTitle->text(), QStringLiteral("History of Ann Lee and Tom Lee"));
    EXPECT_TRUE(form.radEmptyTopicsExclude->isChecked());
    EXPECT_FALSE(form.radEmptyTopicsInclude->isChecked());
    EXPECT_TRUE(form.radChapterCategory->isChecked());
    EXPECT_FALSE(form.radChapterNone->isChecked());
    ASSERT_NE(form.Print, nullptr);
    EXPECT_EQ(form.Print->objectName(), QStringLiteral("Print"));
    // All four print margins default to 20 mm.
    for (qreal m : {form.Print->LeftMarginMM, form.Print->RightMarginMM, form.Print->TopMarginMM,
                    form.Print->BottomMarginMM})
        EXPECT_EQ(m, 20);
    // The document writer composes into the form's own pane, the one assemble() clears.
    EXPECT_EQ(form.WFXmlInterface->Composer, &form.Pane);
    // Pages must be in this order, since the wizard moves through them in sequence and RunWizard
    // counts clicks.
    const QList<TlxWizardCustomPage *> pages{form.pageWelcome, form.pageTitle, form.pageEmptyTopics,
                                             form.pageChapters, form.pageFinish, form.pageProcess};
    ASSERT_EQ(form.pnlWizard->Pages().Count(), pages.size());
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(form.pnlWizard->Pages()[i], pages[i]);
    EXPECT_EQ(form.pageWelcome->Title(), QStringLiteral("Publish the History"));
    EXPECT_EQ(form.pageTitle->Subtitle(), QStringLiteral("What do you want the title of the published document to be?"));
    EXPECT_EQ(form.pageChapters->Subtitle(), QStringLiteral("How do you want to organize the document's chapters?"));
    EXPECT_EQ(form.pageFinish->Title(), QStringLiteral("Ready to Publish"));
    EXPECT_EQ(form.pageProcess->Title(), QStringLiteral("Publishing History"));
    EXPECT_EQ(form.pageProcess->Status(), QStringLiteral("Please wait while I publish this history."));
}

// ---------------------------------------------------------------------------------------------------------
// Whole runs through the wizard

namespace {

// Presses Next until the process page runs; Include/ByCategory choose on the way.
void RunWizard(TfrmPublisher &form, bool IncludeEmpty, bool ByCategory, const QString &Title = {})
{
    // The wizard must be shown and exposed before clicks reach its buttons. The 60 s limit allows
    // for slow test machines.
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form, 60000));
    TlxWizardButton *next = form.pnlWizard->Buttons[bkNext];
    QTest::mouseClick(next, Qt::LeftButton); // to the title
    // A null Title (the default) keeps the title the form proposed. An empty but non-null one
    // would clear it.
    if (!Title.isNull())
        form.txtTitle->setText(Title);
    QTest::mouseClick(next, Qt::LeftButton); // to the empty topics
    (IncludeEmpty ? form.radEmptyTopicsInclude : form.radEmptyTopicsExclude)->setChecked(true);
    QTest::mouseClick(next, Qt::LeftButton); // to the chapters
    (ByCategory ? form.radChapterCategory : form.radChapterNone)->setChecked(true);
    QTest::mouseClick(next, Qt::LeftButton); // to the finish
    EXPECT_EQ(form.pnlWizard->ActivePage(), form.pageFinish);
    EXPECT_EQ(next->text(), QStringLiteral("&Publish"));
    // This click returns only after the modal preview closes, so a WhenModal handler must be in
    // place before RunWizard is called.
    QTest::mouseClick(next, Qt::LeftButton); // publishes; the preview runs modally inside
}

// Class names of all visible top-level windows. An empty list means the run left nothing open.
QStringList VisibleTopLevels()
{
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            names << QString::fromLatin1(w->metaObject()->className());
    return names;
}

} // namespace

TEST_F(Publisher, WholeRunToThePreviewItsPdfAndRtf)
{
    TWFCategory *childhood = category(QStringLiteral("Childhood"), 1);
    TWFCategory *school = category(QStringLiteral("School"), 2);
    TWFCategory *family = category(QStringLiteral("Family"), 3);
    const QByteArray photo = ProjectGenerator::PhotoJpeg(QSize(800, 600), 7);
    const TWFConfig &config = *data.Config();
    for (int i = 0; i < 6; ++i) {
        // i % 3 places topics 1 and 4 in Childhood, 2 and 5 in Family, and 3 and 6 in School, as
        // numbered in their titles.
        TWFCategory *c = i % 3 == 0 ? childhood : i % 3 == 1 ? family : school;
        TWFTopic *t = data.Topics()->Add(QStringLiteral("Memory %1").arg(i + 1), c,
                                         MakeFlexDateRange(MakeFlexDate(1955 + i, 3, 10 + i)), tsNone);
        // Odd indices carry the photo, so Memory 2, 4 and 6 each include a picture.
        t->SetDocument(ProjectGenerator::ProseDocument(config, 250, uint32_t(i), i % 2 ? photo : QByteArray()));
        list.Rows.push_back(t);
    }
    ScriptedPrompts prompts;
    const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
    const QString rtf = dir.filePath(QStringLiteral("book.rtf"));
    // File names are handed out in order: the first save dialog gets the PDF, the second the RTF.
    prompts.fileNames << pdf << rtf;

    // A QPointer, so the test can check that deleting the form really destroys it.
    QPointer<TfrmPublisher> form = new TfrmPublisher(&data, &list);
    int previewPages = 0;
    bool previewShown = false, wizardHidden = false;
    // Runs while the preview is modal. It records whether the wizard was already hidden, exports
    // both files, then exits, which lets RunWizard return.
    WhenModal<TfrmPrintPreview>([&](TfrmPrintPreview *preview) {
        previewShown = true;
        wizardHidden = !form->isVisible();
        previewPages = preview->PageCount;
        EXPECT_EQ(preview->RVPrint, form->Print);
        preview->actPDF->trigger();
        preview->actRTF->trigger();
        preview->actExit->trigger();
    });
    RunWizard(*form, false, true, QStringLiteral("The Lee Family"));
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(wizardHidden);
    EXPECT_TRUE(form->Finished);
    EXPECT_FALSE(form->isVisible());
    // The progress bar finishes at its maximum, here 6 for the six rows.
    EXPECT_EQ(form->pageProcess->Position(), 6);
    EXPECT_EQ(form->pageProcess->MaxValue(), 6);
    // No busy cursor is left behind once the run ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form->Print->DocumentTitle, QStringLiteral("The Lee Family"));
    // The history was laid out once, in the print object's copy; the assembled document never was (a
    // layout after every topic makes a long book quadratic).
    EXPECT_EQ(form->Document.findChild<QAbstractTextDocumentLayout *>(), nullptr);
    EXPECT_NE(form->Print->Document()->findChild<QAbstractTextDocumentLayout *>(), nullptr);
    // Lets pending events run, such as window closes, before the visible windows are checked.
    QTest::qWait(20);
    EXPECT_EQ(VisibleTopLevels(), QStringList());
    // The suggested file names come from the title, with spaces turned into underscores.
    EXPECT_EQ(prompts.saveDirs, (QStringList{QStringLiteral("The_Lee_Family.pdf"), QStringLiteral("The_Lee_Family.rtf")}));
    delete form;
    EXPECT_TRUE(form.isNull());

    // The PDF as a reader sees it: the preview's pages, and the headings, titles and dates in order.
    ASSERT_TRUE(QFile::exists(pdf));
    ASSERT_GT(previewPages, 1);
    // The PDF must have as many pages as the preview showed.
    EXPECT_EQ(PdfPages(pdf), previewPages);
    // pdftotext writes "-" output to stdout, which is what ToolRun captures.
    const ToolRun text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                               QStringLiteral("-")});
    const QString all = QString::fromUtf8(text.out);
    QStringList expected{QStringLiteral("The Lee Family"), QStringLiteral("Chapter 1 - Childhood")};
    // Chapters come in category order. Childhood holds indices 0 and 3, School 2 and 5, and Family
    // 1 and 4.
    for (int i : {0, 3})
        expected << QStringLiteral("Memory %1").arg(i + 1)
                 << LongDate(MakeFlexDateRange(MakeFlexDate(1955 + i, 3, 10 + i)));
    expected << QStringLiteral("Chapter 2 - School");
    for (int i : {2, 5})
        expected << QStringLiteral("Memory %1").arg(i + 1);
    expected << QStringLiteral("Chapter 3 - Family");
    for (int i : {1, 4})
        expected << QStringLiteral("Memory %1").arg(i + 1)
                 << LongDate(MakeFlexDateRange(MakeFlexDate(1955 + i, 3, 10 + i)));
    qsizetype at = 0;
    for (const QString &e : expected) {
        // Each search starts just past the previous match, so the entries must appear in this
        // order.
        const qsizetype found = all.indexOf(e, at);
        EXPECT_GE(found, 0) << "missing in order: " << e.toStdString();
        if (found >= 0)
            at = found + e.size();
    }
    // Each chapter starts a page: its heading is the first line under the page's title.
    const QStringList pages = all.split(QLatin1Char('\f'));
    int chapterStarts = 0;
    for (const QString &page : pages) {
        QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.size() > 1 && lines[1].startsWith(QStringLiteral("Chapter ")))
            ++chapterStarts;
    }
    EXPECT_EQ(chapterStarts, 3);

    // The RTF parses, with the same headings.
    ASSERT_TRUE(QFile::exists(rtf));
    // The RTF text check runs only where unrtf is installed; otherwise only the file's existence
    // is checked.
    if (HaveTool(QStringLiteral("unrtf"))) {
        const ToolRun r = RunTool(QStringLiteral("unrtf"), {QStringLiteral("--text"), rtf});
        EXPECT_EQ(r.exitCode, 0);
        const QString plain = QString::fromUtf8(r.out);
        for (const char *heading : {"Chapter 1 - Childhood", "Chapter 2 - School", "Chapter 3 - Family", "Memory 6"})
            EXPECT_TRUE(plain.contains(QLatin1String(heading))) << heading;
    }
}

TEST_F(Publisher, NoVisibleTopicsGiveAnEmptyBookAndThePreviewStillOpens)
{
    // A category exists, but no row is visible, so there is nothing to publish.
    category(QStringLiteral("Childhood"), 1);
    QPointer<TfrmPublisher> form = new TfrmPublisher(&data, &list);
    bool previewShown = false;
    WhenModal<TfrmPrintPreview>([&](TfrmPrintPreview *preview) {
        previewShown = true;
        // Even an empty book gives the preview at least one page.
        EXPECT_GE(preview->PageCount, 1);
        preview->actExit->trigger();
    });
    // Empty topics are included, yet there are still no topics to print.
    RunWizard(*form, true, true);
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(form->Finished);
    EXPECT_TRUE(form->Document.isEmpty());
    EXPECT_EQ(form->LastResult.TopicsPublished, 0);
    delete form;
    EXPECT_EQ(VisibleTopLevels(), QStringList());
}

TEST_F(Publisher, DamagedTopicStopsTheRunNamingIt)
{
    TWFCategory *a = category(QStringLiteral("A"), 1);
    topic(QStringLiteral("Fine"), a, QStringLiteral("Words."));
    TWFTopic *bad = topic(QStringLiteral("The summer of 1962"), a, QStringLiteral("Soon damaged."));
    // The stored data of one topic is overwritten in the database after it was saved, so reading
    // it back during the run fails.
    ASSERT_TRUE(data.Database()->Execute(QStringLiteral("UPDATE Topics SET Data = ? WHERE ID = ?"),
                                         {QByteArray("\x78\x9c garbage that is not deflate", 30), bad->ID}));

    ScriptedPrompts prompts(QMessageBox::Yes); // closing the wizard afterwards: Yes
    QPointer<TfrmPublisher> form = new TfrmPublisher(&data, &list);
    QString message;
    TlxWizardCustomPage *pageDuringMessage = nullptr;
    bool previewShown = false;
    // The error dialog appears while the process page is active. The handler notes the page and
    // checks that the busy cursor is gone before dismissing the dialog.
    WhenModal<TfrmErrorMessage>([&](TfrmErrorMessage *dialog) {
        message = dialog->lblErrorMessage->text();
        pageDuringMessage = form->pnlWizard->ActivePage();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        dialog->reject();
    });
    RunWizard(*form, false, true);
    // The print object has no pages when the run stopped before the preview.
    previewShown = form->Print->PagesCount() > 0;
    // The message names the topic, in quotes, by its title.
    EXPECT_TRUE(message.contains(QStringLiteral("\"The summer of 1962\""))) << message.toStdString();
    EXPECT_FALSE(previewShown);
    EXPECT_FALSE(form->Finished);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // After the message the wizard is back on the page before, its buttons there to use: with the topic
    // out of the view, Publish runs again.
    EXPECT_EQ(pageDuringMessage, form->pageProcess);
    EXPECT_EQ(form->pnlWizard->ActivePage(), form->pageFinish);
    // All three buttons must be shown and enabled after the failure, so the user can go back,
    // retry or cancel.
    for (const TlxWizardButtonKind kind : {bkBack, bkNext, bkCancel}) {
        EXPECT_TRUE(form->pnlWizard->Buttons[kind]->isVisible()) << kind;
        EXPECT_TRUE(form->pnlWizard->Buttons[kind]->isEnabled()) << kind;
    }
    TlxWizardButton *publish = form->pnlWizard->Buttons[bkNext];
    EXPECT_EQ(publish->text(), QStringLiteral("&Publish"));
    // With the damaged row gone, the same Publish button now completes the run.
    std::erase(list.Rows, bad);
    WhenModal<TfrmPrintPreview>([&](TfrmPrintPreview *preview) {
        previewShown = true;
        preview->actExit->trigger();
    });
    QTest::mouseClick(publish, Qt::LeftButton);
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(form->Finished);
    // Only Fine is published on the retry.
    EXPECT_EQ(form->LastResult.TopicsPublished, 1);
    delete form;
}

TEST_F(Publisher, WithoutAnOpenProjectTheUserIsTold)
{
    ScriptedPrompts prompts(QMessageBox::Ok);
    // The project is closed before the call. The second call passes no project at all.
    data.Close();
    ShowPublisher(&data, &list, nullptr);
    ShowPublisher(nullptr, &list, nullptr);
    // Each call shows the same no-project message once.
    EXPECT_EQ(prompts.asked, QStringList(2, QString::fromLatin1(PublisherTexts::NoProject)));
    // Neither call leaves a window open.
    EXPECT_EQ(VisibleTopLevels(), QStringList());
}

TEST_F(Publisher, EveryPageShowsItsTextsWholeBesideThePictures)
{
    // Every page is checked at normal size and at 125 % text size.
    for (const qreal scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        wizardpages::TScaledFont font(scale);
        TfrmPublisher form(&data, &list);
        // The wizard's small and big pictures have fixed sizes at both scales.
        EXPECT_EQ(form.pnlWizard->ImageSmall().size(), QSize(55, 55));
        EXPECT_EQ(form.pnlWizard->ImageBig().size(), QSize(164, 314));
        // Each scale has its own name for the pages visited. On every page, no text may be cut off
        // and no two controls may share an accelerator.
        wizardpages::ForEachPage(&form, scale == 1.0 ? "publisher" : "publisher-125", [&](TlxWizardCustomPage *page) {
            SCOPED_TRACE(page->objectName().toStdString());
            { const QStringList found = wizardpages::CutTexts(&form, page); EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString(); }
            { const QStringList found = wizardpages::SharedAccelerators(&form, page); EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString(); }
        });
    }
}
