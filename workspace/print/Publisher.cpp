/*
 * Builds one printable history from the topics the main window shows, and runs the wizard that
 * asks how to build it. PublishChapters decides the chapters: one default chapter, one per
 * distinct entry of the view's category filter in filter order, or every project category sorted
 * and then an unfiled chapter. AssembleHistory walks the visible rows once per chapter and appends
 * a chapter heading, each topic's title and date, then the topic's stored document to the rich
 * pane through the XML reader. The wizard's process page runs that assembly, formats the pane, has
 * its print object lay out the pages and shows the print preview modally; closing the preview
 * closes the wizard. A failed assembly is reported and the wizard steps back one page.
 */
#include "workspace/print/Publisher.h"

#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/FlexDates.h"
#include "store/FlexDatesText.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/app/TopicListOps.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WaitCursor.h"
#include "workspace/print/PrintPictures.h"
#include "workspace/print/PrintPreview.h"
#include "workspace/print/RVPrintEnhanced.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Style numbers of the document styles (after the sixteen base styles).
constexpr int ChapterTitleStyle = 17;
constexpr int TopicTitleStyle = 18;
constexpr int TopicDateStyle = 19;

// The progress bar repaints at once on every change; a run of thousands of short topics would spend its
// time repainting, so it is moved at most this often (and always at the end).
constexpr int ProgressIntervalMs = 50;

// trimmed() removes the blank left by a missing part: Given "Ann" with Surname "" gives "Ann ",
// trimmed to "Ann".
QString JoinName(const QString &Given, const QString &Surname)
{
    return (Given + QLatin1Char(' ') + Surname).trimmed();
}

// Blanks only, as the title is trimmed of blanks (not of every kind of white space).
QString TrimBlanks(const QString &Text)
{
    // Two indexes move inward past leading and trailing blanks; an empty or all-blank text ends
    // with from == to and yields an empty string.
    qsizetype from = 0, to = Text.size();
    while (from < to && Text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && Text[to - 1] == QLatin1Char(' '))
        --to;
    return Text.mid(from, to - from);
}

// A plain text item in paragraph style 0; Mark chooses between starting a new paragraph and only a
// new line, and PageBreak puts a page break before the item.
TWFPaneItem TextItem(const QString &Text, int TextStyle, TWFLineMark Mark, bool PageBreak = false)
{
    TWFPaneItem item;
    item.Kind = TWFItemKind::Text;
    item.LineMark = Mark;
    item.PageBreakBefore = PageBreak;
    item.ParaStyle = 0;
    item.TextStyle = TextStyle;
    item.Text = Text;
    return item;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The run without a window

QList<TPublishChapter> PublishChapters(bool ByCategory, const TWFView *View, const TWFCategories &Categories)
{
    QList<TPublishChapter> chapters;
    // Without chapters the list holds one default-constructed chapter, so the caller still makes
    // exactly one pass over the rows.
    if (!ByCategory) {
        chapters.append(TPublishChapter{});
        return chapters;
    }

    // The project's categories, read once by position: a look-up by ID would sort the list by ID.
    std::vector<const TWFCategory *> all;
    all.reserve(size_t(Categories.Count()));
    // Null categories are skipped, so the list may hold fewer entries than Count.
    for (int i = 0; i < Categories.Count(); ++i)
        if (const TWFCategory *category = Categories.GetCategory(i))
            all.push_back(category);

    // With a category filter the chapters follow the filter's own order, one for each distinct
    // entry.
    if (View && View->HasCategoryFilter()) {
        QHash<qint64, const TWFCategory *> byID;
        for (const TWFCategory *category : all)
            byID.insert(category->ID, category);
        QSet<qint64> seen; // 0 stands for the unfiled entry
        for (int i = 0; i < View->FilterCategoryCount(); ++i) {
            const TWFCategory *entry = View->GetFilterCategory(i);
            // A null filter entry means topics without a category and is keyed as 0; a repeated ID
            // is dropped, so a category listed twice yields only one chapter.
            const qint64 id = entry ? entry->ID : 0;
            if (seen.contains(id))
                continue;
            seen.insert(id);
            TPublishChapter chapter;
            if (!entry) {
                chapter.Kind = TPublishChapter::Unfiled;
            } else if (const TWFCategory *category = byID.value(id)) {
                chapter.Kind = TPublishChapter::Category;
                chapter.CategoryID = id;
                chapter.Title = category->Title();
            } else {
                chapter.Kind = TPublishChapter::Missing;
                chapter.CategoryID = id;
            }
            chapters.append(chapter);
        }
        return chapters;
    }

    // Without a filter, categories go in CompareCategories order with ties broken by ascending ID;
    // the unfiled chapter is appended after them all.
    std::stable_sort(all.begin(), all.end(), [](const TWFCategory *a, const TWFCategory *b) {
        const int c = TWFCategories::CompareCategories(a, b);
        return c != 0 ? c < 0 : a->ID < b->ID;
    });
    for (const TWFCategory *category : all)
        chapters.append(TPublishChapter{TPublishChapter::Category, category->ID, category->Title()});
    TPublishChapter unfiled;
    unfiled.Kind = TPublishChapter::Unfiled;
    chapters.append(unfiled);
    return chapters;
}

bool TopicInPublishChapter(const TPublishChapter &Chapter, const TWFTopic *Topic)
{
    if (!Topic)
        return false;
    // A Missing chapter, or a kind outside the enum, matches nothing.
    switch (Chapter.Kind) {
    case TPublishChapter::AllTopics:
        return true;
    case TPublishChapter::Category:
        // A topic matches a category chapter only when it has a category whose ID equals the
        // chapter's.
        return Topic->Category() && Topic->Category()->ID == Chapter.CategoryID;
    case TPublishChapter::Unfiled:
        return !Topic->Category();
    case TPublishChapter::Missing:
        return false;
    }
    return false;
}

QString PublishChapterHeading(int Number, const QString &Title)
{
    // Number 3 with Title "Family" gives "Chapter 3 - Family"; an empty title gives "Chapter 3".
    QString heading = QStringLiteral("Chapter ") + QString::number(Number);
    if (!Title.isEmpty())
        heading += QStringLiteral(" - ") + Title;
    return heading;
}

QString ProposedHistoryTitle(const TWFConfig &Config)
{
    QString names;
    // A family history names both people, each trimmed by JoinName; otherwise the single name is
    // joined untrimmed, and only the final TrimBlanks removes outer blanks: Given "Ann", Surname
    // "" gives "History of Ann " and then "History of Ann".
    if (Config.HistoryType == htFamily)
        names = JoinName(Config.GivenName, Config.Surname) + QStringLiteral(" and ") +
                JoinName(Config.GivenName2, Config.Surname2);
    else
        names = Config.GivenName + QLatin1Char(' ') + Config.Surname;
    return TrimBlanks(QStringLiteral("History of ") + names);
}

TPublishResult AssembleHistory(TWFRichPane &Pane, TWFXml &Xml, const QList<TPublishChapter> &Chapters,
                               const TVisibleRowsVisitor &VisitVisibleRows, const TPublishSettings &Settings,
                               const std::function<void()> &RowCounted)
{
    TPublishResult result;
    bool documentHasItems = false;
    // Every chapter makes a full pass over the visible rows, so topics keep the view's order
    // within each chapter.
    for (const TPublishChapter &chapter : Chapters) {
        // The heading is written just before the chapter's first published topic, so a chapter
        // whose topics are all skipped gets neither a heading nor a number.
        bool headingPending = true;
        VisitVisibleRows([&](TWFTopic *topic) {
            if (!topic || !TopicInPublishChapter(chapter, topic))
                return true;
            // RowsCounted and the progress hook count every row of the chapter, including empty
            // topics that are skipped a few lines on.
            ++result.RowsCounted;
            if (RowCounted)
                RowCounted();

            // The topic is named in any error: among hundreds of topics the user has to find it.
            const auto failed = [&](const QString &Why) {
                return EWFError(QStringLiteral("The topic \"%1\" could not be published: its document cannot be "
                                               "read.\n\n%2")
                                    .arg(topic->Title(), Why));
            };
            QByteArray document;
            try {
                document = topic->GetDocument();
                if (!Settings.IncludeEmptyTopics) {
                    // The probe reads through its own buffer, so the stream opened later for the
                    // XML reader starts again at the document's beginning.
                    QBuffer probe(&document);
                    probe.open(QIODevice::ReadOnly);
                    if (!HasDocumentContent(probe))
                        return true;
                }
            } catch (const EWFError &e) {
                // Any failure to read or probe the document is rethrown naming the topic.
                throw failed(e.Message());
            } catch (const std::exception &e) {
                throw failed(QString::fromUtf8(e.what()));
            }

            // documentHasItems is the page-break flag: the book's first heading starts on the
            // first page, and every later chapter starts on a new page.
            if (headingPending && Settings.UseChapters) {
                ++result.Chapters;
                Pane.appendItem(TextItem(PublishChapterHeading(result.Chapters, chapter.Title), ChapterTitleStyle,
                                         TWFLineMark::NewParagraph, documentHasItems));
            }
            headingPending = false;
            Pane.appendItem(TextItem(topic->Title(), TopicTitleStyle, TWFLineMark::NewParagraph));
            if (!IsFlexDateRangeEmpty(topic->DateRange()))
                Pane.appendItem(TextItem(FlexDateRangeToText(topic->DateRange(), true, true), TopicDateStyle,
                                         TWFLineMark::NewLine));
            // A page must not end with a title: the title and its date go with the first lines of the text.
            {
                // The cursor ends in the block just appended, the title or its date line, and only
                // that block is marked to stay with the next.
                QTextCursor title(Pane.document());
                title.movePosition(QTextCursor::End);
                QTextBlockFormat keep;
                keep.setProperty(KeepWithNextProperty, true);
                title.mergeBlockFormat(keep);
            }
            documentHasItems = true;
            ++result.TopicsPublished;

            QBuffer stream(&document);
            stream.open(QIODevice::ReadOnly);
            // characterCount includes the document's closing paragraph separator, so one less is
            // the position where this topic's text begins.
            const int topicStart = Pane.document()->characterCount() - 1;
            try {
                Xml.AppendFromStream(stream);
            } catch (const EWFError &e) {
                throw failed(e.Message());
            } catch (const std::exception &e) {
                throw failed(QString::fromUtf8(e.what()));
            }
            // The book is printed from its pictures' files: every picture decoded at once would not fit in
            // memory in a book of many photographs.
            HoldPicturesAsFiles(*Pane.document(), topicStart);
            return true;
        });
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// The wizard

TfrmPublisher::TfrmPublisher(TWFDataFile *DataFile, TTopicListOps *TopicList, QWidget *parent)
    : TfrmWizard(parent), FDataFile(DataFile), FTopicList(TopicList)
{
    setObjectName(QStringLiteral("frmPublisher"));
    setWindowTitle(QString::fromLatin1(PublisherTexts::Caption));
    // Nobody edits the history: recording every insertion for undo would only cost memory.
    Document.setUndoRedoEnabled(false);
    // The pages are built before FormCreate, which writes the proposed title into txtTitle.
    buildPages();
    setProperty("helpContext", HelpContexts::Publisher);
    pnlWizard->Loaded();
    FormCreate();
}

TfrmPublisher::~TfrmPublisher()
{
    // Frees the print object and the XML reader made in FormCreate.
    FormDestroy();
}

void TfrmPublisher::buildPages()
{
    const auto addLabel = [](QWidget *Page, QVBoxLayout *Layout, const QString &Text) {
        auto *label = new QLabel(Text, Page);
        label->setWordWrap(true);
        Layout->addWidget(label);
        return label;
    };
    // An interior page with the wizard's three buttons; a subtitle where one is given.
    const auto interiorPage = [this](const char *Name, const QString &Title, const QString &Subtitle) {
        auto *page = new TlxWizardInteriorPage(pnlWizard);
        page->setObjectName(QString::fromLatin1(Name));
        page->SetTitle(Title);
        if (!Subtitle.isEmpty())
            page->SetSubtitle(Subtitle);
        page->SetVisibleButtons({bkBack, bkNext, bkCancel, bkHelp});
        return page;
    };
    // A page's text above the two radio buttons of its choice.
    const auto choicePage = [&addLabel](QWidget *Page, const QString &Text, const QString &FirstCaption,
                                        const char *FirstName, const QString &SecondCaption, const char *SecondName) {
        auto *layout = new QVBoxLayout(Page);
        addLabel(Page, layout, Text);
        auto *first = new QRadioButton(FirstCaption, Page);
        first->setObjectName(QString::fromLatin1(FirstName));
        auto *second = new QRadioButton(SecondCaption, Page);
        second->setObjectName(QString::fromLatin1(SecondName));
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addStretch(1);
        // The pair is unpacked into the form's two radio-button members with std::tie.
        return std::pair{first, second};
    };

    pageWelcome = new TlxWizardWelcomePage(pnlWizard);
    pageWelcome->setObjectName(QStringLiteral("pageWelcome"));
    pageWelcome->SetTitle(QStringLiteral("Publish the History"));
    pageWelcome->SetInstructions(
        {QStringLiteral("This wizard joins your topics into one document, ready to print or to save as a PDF or "
                        "RTF file."),
         QString(),
         QStringLiteral("The document is made of the topics the main window shows in its current view, in the "
                        "order in which they are sorted there."),
         QString(),
         QStringLiteral("If you want other topics or another order, press Cancel to return to the main window, "
                        "change the filter and sorting of the view, and start this wizard again.")});
    pageWelcome->SetVisibleButtons({bkBack, bkNext, bkCancel, bkHelp});

    pageTitle = interiorPage("pageTitle", QStringLiteral("Title"),
                             QStringLiteral("What do you want the title of the published document to be?"));
    {
        auto *layout = new QVBoxLayout(pageTitle);
        QLabel *label = addLabel(pageTitle, layout,
                                 QStringLiteral("The &title is printed at the top of every page of the document:"));
        txtTitle = new QLineEdit(pageTitle);
        txtTitle->setObjectName(QStringLiteral("txtTitle"));
        label->setBuddy(txtTitle);
        layout->addWidget(txtTitle);
        layout->addStretch(1);
    }

    pageEmptyTopics =
        interiorPage("pageEmptyTopics", QStringLiteral("Empty Topics"),
                     QStringLiteral("Do you want to include topics that have nothing written about them?"));
    std::tie(radEmptyTopicsInclude, radEmptyTopicsExclude) =
        choicePage(pageEmptyTopics,
                   QStringLiteral("An empty topic is one that has nothing written about it yet. Included, it shows "
                                  "its title and date only."),
                   QStringLiteral("&Include empty topics."), "radEmptyTopicsInclude",
                   QStringLiteral("&Do not include empty topics."), "radEmptyTopicsExclude");
    // Empty topics are left out unless the user chooses otherwise.
    radEmptyTopicsExclude->setChecked(true);

    pageChapters = interiorPage("pageChapters", QStringLiteral("Chapters"),
                                QStringLiteral("How do you want to organize the document's chapters?"));
    std::tie(radChapterCategory, radChapterNone) =
        choicePage(pageChapters,
                   QStringLiteral("By category, the topics of each category make a chapter of their own, which "
                                  "starts on a new page."),
                   QStringLiteral("By &Category"), "radChapterCategory", QStringLiteral("Do not &use chapters."),
                   "radChapterNone");
    // Chapters by category are the default.
    radChapterCategory->setChecked(true);

    pageFinish = interiorPage("pageFinish", QStringLiteral("Ready to Publish"), QString());
    pageFinish->SetInstructions(
        {QStringLiteral("The wizard is ready to publish the history. Press Publish to make the document; it is "
                        "then shown in the print preview, from which you can print it or save it as a PDF or RTF "
                        "file.")});
    // Next on this page reads Publish; it leads to the process page, whose OnPage hook runs the
    // assembly.
    pageFinish->SetNextButtonCaption(QStringLiteral("&Publish"));

    pageProcess = new TlxWizardProcessPage(pnlWizard);
    pageProcess->setObjectName(QStringLiteral("pageProcess"));
    pageProcess->SetTitle(QStringLiteral("Publishing History"));
    pageProcess->SetStatus(QStringLiteral("Please wait while I publish this history."));
    pageProcess->OnPage = [this](QObject *Sender) { pageProcessPage(Sender); };
}

void TfrmPublisher::FormCreate()
{
    TfrmWizard::FormCreate();
    // The print object and the XML reader are made only when absent, so a repeated FormCreate
    // keeps the existing ones.
    if (!Print) {
        Print = new TRVPrintEnhanced(this);
        Print->setObjectName(QStringLiteral("Print"));
        // Each margin is 20 mm.
        Print->LeftMarginMM = Print->RightMarginMM = Print->TopMarginMM = Print->BottomMarginMM = 20;
    }
    if (!WFXmlInterface) {
        WFXmlInterface = std::make_unique<TWFXml>();
        // The XML reader writes into the pane, which is how AppendFromStream in AssembleHistory
        // adds each topic to the book.
        WFXmlInterface->Composer = &Pane;
    }
    // The title is proposed only when the project has a configuration.
    if (FDataFile && FDataFile->Config())
        txtTitle->setText(ProposedHistoryTitle(*FDataFile->Config()));
}

void TfrmPublisher::FormDestroy()
{
    // Print also has this form as its Qt parent; deleting it here removes it from the form's
    // children, and setting it to null keeps FormCreate able to make a new one.
    delete Print;
    Print = nullptr;
    WFXmlInterface.reset();
}

QString TfrmPublisher::GetChapterTitle(int Index) const
{
    // An index outside the chapters gives an empty title.
    if (Index < 0 || Index >= FChapters.size())
        return {};
    return FChapters[Index].Title;
}

bool TfrmPublisher::TopicInChapter(int Index, const TWFTopic *Topic) const
{
    // An index outside the chapters matches no topic.
    if (Index < 0 || Index >= FChapters.size())
        return false;
    return TopicInPublishChapter(FChapters[Index], Topic);
}

void TfrmPublisher::pageProcessPage(QObject *)
{
    // Nothing happens without an open project and a topic list.
    if (!FDataFile || !FDataFile->IsOpen() || !FTopicList)
        return;

    // Assembly. A run that fails tells the user why and goes back to the page before, where the
    // buttons are, so that Publish can be pressed again (the process page itself has none).
    try {
        TWaitCursor wait;
        pageProcess->SetPosition(0);
        // The bar's maximum is the number of visible rows.
        pageProcess->SetMaxValue(FTopicList->VisibleRowCount());

        // Styles are rebuilt from the configuration and the pane is cleared on every run, so
        // pressing Publish again after a failure starts from an empty document.
        BuildStyles(Style, *FDataFile->Config(), true);
        Pane.clear();
        FChapters = PublishChapters(radChapterCategory->isChecked(), &FTopicList->CurrentView(),
                                    *FDataFile->Categories());

        TPublishSettings settings;
        settings.IncludeEmptyTopics = radEmptyTopicsInclude->isChecked();
        settings.UseChapters = !radChapterNone->isChecked();
        int position = 0;
        QElapsedTimer painted;
        painted.start();
        LastResult = AssembleHistory(
            Pane, *WFXmlInterface, FChapters,
            [this](const std::function<bool(TWFTopic *)> &Visit) { FTopicList->VisitVisibleRows(Visit); }, settings,
            [&] {
                ++position;
                if (painted.elapsed() >= ProgressIntervalMs) {
                    pageProcess->SetPosition(position);
                    painted.restart();
                }
            });
        // The final position is set here so the bar ends at the true count even when the last rows
        // came within the interval.
        pageProcess->SetPosition(position);
        Pane.format();
    } catch (...) {
        HandleCurrentException();
        // Searching backwards (-1) from the active process page finds the page before it, whose
        // buttons let the user try again.
        if (TlxWizardCustomPage *before = pnlWizard->FindNextPage(pnlWizard->ActivePageIndex(), -1, true))
            pnlWizard->SetActivePage(before);
        return;
    }

    // The preview. Whatever happens while it is shown, it is freed and the wizard closes.
    auto preview = std::make_unique<TfrmPrintPreview>(parentWidget());
    // The guard's destructor runs on every way out of this method, exceptions from formatting or
    // the preview included: the preview is freed first, then the wizard is marked finished and
    // closed.
    struct TCloseWizard {
        TfrmPublisher *Form;
        std::unique_ptr<TfrmPrintPreview> &Preview;
        ~TCloseWizard()
        {
            Preview.reset();
            Form->Finished = true;
            Form->close();
        }
    } closeWizard{this, preview};

    // The title is set before the pages are laid out.
    Print->DocumentTitle = txtTitle->text();
    // The one layout of the whole book: the print object copies the document and lays out its pages.
    Print->AssignSource(&Document, Style);
    Print->FormatPages();
    preview->SetPrint(Print);
    // The wizard hides so only the preview shows; exec blocks until the preview closes, and then
    // the guard closes the wizard.
    hide();
    preview->exec();
}

// ---------------------------------------------------------------------------------------------------------

void ShowPublisher(TWFDataFile *DataFile, TTopicListOps *TopicList, QWidget *Parent)
{
    // Without an open project or a topic list, the user is told there is no project and no wizard
    // opens.
    if (!DataFile || !DataFile->IsOpen() || !TopicList) {
        UiPrompts::instance().message(Parent, QMessageBox::Information, QString::fromLatin1(PublisherTexts::Caption),
                                      QString::fromLatin1(PublisherTexts::NoProject), QMessageBox::Ok,
                                      QMessageBox::Ok);
        return;
    }
    // The wizard lives on the stack and runs modally, so it is destroyed when exec returns.
    TfrmPublisher form(DataFile, TopicList, Parent);
    form.exec();
}
