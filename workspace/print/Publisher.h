#pragma once
// The publishing wizard: joins the topics that the main window's list shows, in the order shown, into one
// document (the history), cut into chapters by category when the user wants, and shows it in the print
// preview, from which it is printed or saved as PDF or RTF.
//
// The run itself needs no window: PublishChapters fixes the chapters at the start of a run and
// AssembleHistory builds the document from the visible rows. The wizard, the tests and the benchmark all
// publish through these two.

#include "store/DocumentPanes.h"
#include "store/DocumentStyles.h"
#include "store/WFXml.h"
#include "workspace/controls/Wizard.h"

#include <QList>
#include <QString>
#include <QTextDocument>

#include <functional>
#include <memory>

class QLineEdit;
class QRadioButton;
class TRVPrintEnhanced;
class TTopicListOps;
class TWFCategories;
class TWFConfig;
class TWFDataFile;
class TWFTopic;
class TWFView;

// One chapter of a run. The chapters are a snapshot taken when the run starts: which category each
// chapter stands for is held by ID and its title as it was, so nothing that reorders or searches the
// project's category list later can hand a chapter another category's topics.
struct TPublishChapter {
    enum TKind : uint8_t {
        AllTopics, // no chapters: the one chapter holds every topic
        Category,  // the topics filed under CategoryID
        Unfiled,   // the topics without a category
        Missing,   // a category no longer in the project: no topic belongs to it
    };
    TKind Kind = AllTopics;
    qint64 CategoryID = 0;
    QString Title;
};

// The chapters of a run. Without chapters, one chapter of every topic. By category, when the view filters
// by category: one chapter per entry of its filter, in the filter's order (an entry listed twice makes one
// chapter, at its first place; a null entry is the chapter of unfiled topics; a category that is not in
// Categories gives a chapter without title or topics). Otherwise one chapter per category in display order
// (order number, 0 last, then title), then the chapter of unfiled topics. The project's category list is
// only read, never reordered.
QList<TPublishChapter> PublishChapters(bool ByCategory, const TWFView *View, const TWFCategories &Categories);
bool TopicInPublishChapter(const TPublishChapter &Chapter, const TWFTopic *Topic);

// The heading of chapter Number: "Chapter " and the number, then " - " and the title when there is one.
QString PublishChapterHeading(int Number, const QString &Title);

// The proposed title of the history: "History of " and the subject's given name and surname; for a family
// history both people's names, each pair trimmed, joined by " and ". The whole text is trimmed.
QString ProposedHistoryTitle(const TWFConfig &Config);

// Calls Visit for each visible row of the topic list in display order (a null topic for a row without
// one); Visit returns false to stop.
using TVisibleRowsVisitor = std::function<void(const std::function<bool(TWFTopic *)> &Visit)>;

struct TPublishSettings {
    bool IncludeEmptyTopics = false;
    bool UseChapters = true;
};

// What a run did, for the caller and the tests.
struct TPublishResult {
    int RowsCounted = 0;     // rows of a chapter that were counted in the progress
    int TopicsPublished = 0; // topics whose title went into the document
    int Chapters = 0;        // chapter headings written
};

// Appends the history to Pane (which should be empty), reading each topic's document through Xml (whose
// Composer is Pane). For every chapter the visible rows are walked in order; each row of the chapter is
// counted (RowCounted), its document read and, unless it is empty and empty topics are left out, the
// chapter's heading (once, when chapters are used; a page break before every heading but the first), the
// topic's title (text style 18), its date (style 19, after a line break in the same paragraph, when the
// topic has one) and its document are added. The document is not laid out here: that happens once, when
// it is printed or previewed.
//
// A topic whose document cannot be read ends the run with EWFError naming the topic's title.
TPublishResult AssembleHistory(TWFRichPane &Pane, TWFXml &Xml, const QList<TPublishChapter> &Chapters,
                               const TVisibleRowsVisitor &VisitVisibleRows, const TPublishSettings &Settings,
                               const std::function<void()> &RowCounted = {});

// Texts of the wizard.
namespace PublisherTexts {
inline const char *const Caption = "Publish History";
inline const char *const NoProject = "Please open a project before you publish a history.";
} // namespace PublisherTexts

class TfrmPublisher : public TfrmWizard
{
    Q_OBJECT
public:
    // DataFile: the open project; TopicList: the main window's list, whose visible rows and current view
    // are published. Neither is owned.
    TfrmPublisher(TWFDataFile *DataFile, TTopicListOps *TopicList, QWidget *parent = nullptr);
    ~TfrmPublisher() override;

    TlxWizardWelcomePage *pageWelcome = nullptr;
    TlxWizardInteriorPage *pageTitle = nullptr;
    TlxWizardInteriorPage *pageEmptyTopics = nullptr;
    TlxWizardInteriorPage *pageChapters = nullptr;
    TlxWizardInteriorPage *pageFinish = nullptr;
    TlxWizardProcessPage *pageProcess = nullptr;

    QLineEdit *txtTitle = nullptr;
    QRadioButton *radEmptyTopicsInclude = nullptr;
    QRadioButton *radEmptyTopicsExclude = nullptr;
    QRadioButton *radChapterNone = nullptr;
    QRadioButton *radChapterCategory = nullptr;

    // The style sheet of the history (with the document styles) and the history itself, which no view
    // shows; Pane is how it is written.
    TWFStyleSheet Style;
    QTextDocument Document;
    TWFRichPane Pane{&Document, &Style};
    // Owned; made by FormCreate, freed by FormDestroy.
    TRVPrintEnhanced *Print = nullptr;
    std::unique_ptr<TWFXml> WFXmlInterface;

    void FormCreate() override;
    void FormDestroy();
    // The run: the history is assembled, shown in the print preview, and the wizard closes.
    void pageProcessPage(QObject *Sender);

    // The chapters of the run under way (fixed when it starts).
    int ChapterCount() const { return int(FChapters.size()); }
    QString GetChapterTitle(int Index) const;
    bool TopicInChapter(int Index, const TWFTopic *Topic) const;

    // What the last run did.
    TPublishResult LastResult;

private:
    void buildPages();

    TWFDataFile *FDataFile;
    TTopicListOps *FTopicList;
    QList<TPublishChapter> FChapters;
};

// The command of the main window: tells the user when no project is open, else runs the wizard.
void ShowPublisher(TWFDataFile *DataFile, TTopicListOps *TopicList, QWidget *Parent);
