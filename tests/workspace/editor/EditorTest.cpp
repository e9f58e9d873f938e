#include "workspace/editor/Editor.h"

#include "common/RecordingTopicList.h"
#include "common/FaultVfs.h"
#include "common/FlexPrinters.h"
#include "common/ProjectGenerator.h"
#include "common/ScriptedPrompts.h"
#include "common/TestPreferences.h"
#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/DocumentStyles.h"
#include "store/Database.h"
#include "store/Topics.h"
#include "store/WFXml.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/TopicListOps.h"
#include "workspace/controls/FlexEdit.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/editor/EditorRules.h"
#include "workspace/editor/Organizer.h"
#include "workspace/editor/RichEdit.h"
#include "workspace/editor/WritingTips.h"
#include "workspace/print/RVPrintEnhanced.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QSettings>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// The main list as the editor sees it: only what it is asked to add.
// Every new topic's row is added focused.
class FakeList : public RecordingTopicList
{
public:
    QList<TWFTopic *> added;
    void AddTopicRow(TWFTopic *topic, bool focus) override
    {
        EXPECT_TRUE(focus);
        added << topic;
        RecordingTopicList::AddTopicRow(topic, focus);
    }
};

// Lets zero-delay timers and posted events run.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QByteArray jpegBytes(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// A topic document with everything a document keeps: a nested outline with open and closed items and a
// long item, paragraphs in the four alignments with style runs, two photographs and a page break.
QByteArray richDocument(const TWFStyleSheet &styles)
{
    QTextDocument document;
    QStandardItemModel model;
    TWFRichPane pane(&document, &styles);
    TWFOutlineTree outline(&model);
    QStandardItem *childhood = outline.addNode(nullptr);
    TWFOutlineTree::setText(childhood, QStringLiteral("Childhood"));
    TWFOutlineTree::setExpanded(childhood, true);
    QStandardItem *house = outline.addNode(childhood);
    TWFOutlineTree::setText(house, QStringLiteral("The house on Mill Lane, with the pear tree behind the shed that "
                                                  "father planted the year the war ended"));
    TWFOutlineTree::setText(outline.addNode(house), QStringLiteral("Pears"));
    QStandardItem *school = outline.addNode(nullptr);
    TWFOutlineTree::setText(school, QStringLiteral("School"));
    TWFOutlineTree::setText(outline.addNode(school), QStringLiteral("Mrs Hale"));
    TWFOutlineTree::setExpanded(school, false);

    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    int n = 0;
    for (Qt::Alignment alignment : alignments) {
        TWFPaneItem text;
        text.ParaStyle = styles.FindParaStyle(alignment);
        text.PageBreakBefore = n == 2;
        text.Text = QStringLiteral("We moved in the spring of 1956, when the lilac was out. ");
        pane.appendItem(text);
        TWFPaneItem bold;
        bold.LineMark = TWFLineMark::SameLine;
        bold.TextStyle = styles.FindTextStyle(fsBold);
        bold.Text = QStringLiteral("Nobody had told us ");
        pane.appendItem(bold);
        TWFPaneItem italic = bold;
        italic.TextStyle = styles.FindTextStyle(fsItalic);
        italic.Text = QStringLiteral("anything at all about the stairs, which creaked on every step of the way up. "
                                     "It was a house that talked.");
        pane.appendItem(italic);
        if (n < 2) {
            TWFPaneItem picture;
            picture.Kind = TWFItemKind::Picture;
            picture.Picture.Type = QStringLiteral("jpeg");
            picture.Picture.Data = jpegBytes(160, 110, n == 0 ? QColor(90, 120, 160) : QColor(170, 120, 60));
            picture.Picture.Image.loadFromData(picture.Picture.Data, "JPG");
            pane.appendItem(picture);
        }
        ++n;
    }
    pane.format();
    TWFXml xml;
    xml.Composer = &pane;
    xml.Organizer = &outline;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    xml.SaveToStream(buffer);
    return bytes;
}

class Editor : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        ed.reset();
        data.Close();
    }
    void project(const TProjectOptions &options = {})
    {
        path = dir.filePath("Story.wfst");
        ASSERT_TRUE(ProjectGenerator::Generate(data, path, options));
    }
    TfrmEditor &editor(TWFTopic *topic = nullptr)
    {
        ed = std::make_unique<TfrmEditor>(&data, &list);
        if (topic)
            ed->LoadTopic(topic);
        else
            ed->SetDefaultCaption(QStringLiteral("Add New Topic"));
        ed->show();
        QApplication::setActiveWindow(ed.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(ed.get(), 60000));
        settle();
        return *ed;
    }
    void focus(QWidget *w)
    {
        w->setFocus(Qt::OtherFocusReason);
        settle();
        ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
    }
    TWFTopic *topicWithStatus(TTopicStatus status)
    {
        TWFTopic *t = data.Topics()->GetTopic(0);
        t->SetStatus(status);
        return t;
    }
    // Picks "Edit Categories..." in the category box as the user would.
    void editCategories()
    {
        TCategoryComboBox *box = ed->cbxCategory;
        const int edit = box->findText(QString::fromLatin1(CategoryBoxTexts::EditCategories));
        ASSERT_GE(edit, 0);
        box->setCurrentIndex(edit);
        emit box->activated(edit);
        settle();
    }

    QTemporaryDir dir;
    TTestPreferences preferences{dir.filePath("settings")};
    QString path;
    TWFDataFile data;
    FakeList list;
    std::unique_ptr<TfrmEditor> ed;
};

// ---------------------------------------------------------------------------------------------------
// The rules

TEST(EditorRules, ModifiedStateAndAutomaticStatus)
{
    const struct {
        bool pane, outline, isNew, header, touched, focused;
        TTopicStatus shown;
        bool modified, progress;
    } table[] = {
        {false, false, false, false, false, false, tsNone, false, false},
        {true, false, false, false, false, false, tsNone, true, true},         // typing starts the topic
        {false, true, false, false, false, false, tsNone, true, true},         // so does the outline
        {true, false, false, false, true, false, tsNone, true, false},         // the user picked a status
        {true, false, false, false, false, true, tsNone, true, false},         // the status box has the focus
        {true, false, false, false, false, false, tsWaiting, true, false},     // already under way
        {false, false, false, true, false, false, tsNone, true, false},        // header alone: no status change
        {false, false, true, false, false, false, tsNone, true, false},        // a new topic is always modified
        {true, false, true, false, false, false, tsNone, true, true},
    };
    for (const auto &row : table) {
        TEditorModifiedInput in;
        in.PaneModified = row.pane;
        in.OutlineModified = row.outline;
        in.NewTopic = row.isNew;
        in.HeaderDiffers = row.header;
        in.StatusTouched = row.touched;
        in.StatusFocused = row.focused;
        in.StatusShown = row.shown;
        const TEditorModifiedState out = EditorModifiedState(in);
        EXPECT_EQ(out.Modified, row.modified) << &row - table;
        EXPECT_EQ(out.StartProgress, row.progress) << &row - table;
    }
}

TEST(EditorRules, HeaderComparison)
{
    TEditorHeader stored{QStringLiteral("Summer"), {}, 7, tsInProgress};
    stored.Dates.StartDate = MakeFlexDate(1960, 6, 1);
    stored.Dates.RangeType = rtSingle;
    EXPECT_FALSE(EditorHeaderDiffers(stored, stored));
    TEditorHeader shown = stored;
    shown.Title = QStringLiteral("summer"); // case counts
    EXPECT_TRUE(EditorHeaderDiffers(shown, stored));
    shown = stored;
    shown.CategoryID = 8;
    EXPECT_TRUE(EditorHeaderDiffers(shown, stored));
    shown = stored;
    shown.Status = tsComplete;
    EXPECT_TRUE(EditorHeaderDiffers(shown, stored));
    shown = stored;
    shown.Dates.StartDate = MakeFlexDate(1960, 6, 2);
    EXPECT_TRUE(EditorHeaderDiffers(shown, stored));

    EXPECT_EQ(EditorCouplingOnChange(true, true, true), TEditorCoupling::DatesToAge);
    EXPECT_EQ(EditorCouplingOnChange(false, true, true), TEditorCoupling::AgesToDate);
    EXPECT_EQ(EditorCouplingOnChange(true, false, true), TEditorCoupling::None);
    EXPECT_EQ(EditorCouplingOnChange(false, true, false), TEditorCoupling::None);
}

// ---------------------------------------------------------------------------------------------------
// The window

TEST_F(Editor, EveryActionWithCaptionShortcutTagAndPlace)
{
    project();
    TfrmEditor &e = editor();
    const struct {
        const char *name;
        const char *caption;
        QKeySequence shortcut;
        int tag;
        const char *menu;
    } table[] = {
        {"actFileSave", "&Save", QKeySequence("Ctrl+S"), -1, "mnuFile"},
        {"actFilePrint", "&Print...", QKeySequence("Ctrl+P"), -1, "mnuFile"},
        {"actFilePrintPreview", "Print Pre&view...", {}, -1, "mnuFile"},
        {"actFilePrinterSetup", "Printer Se&tup", {}, -1, "mnuFile"},
        {"actFileSavePDF", "Save to PDF File...", {}, -1, "mnuFile"},
        {"actFileSaveRTF", "Save to RTF File...", {}, -1, "mnuFile"},
        {"actFileClose", "E&xit", {}, -1, "mnuFile"},
        {"actEditUndo", "&Undo", QKeySequence("Ctrl+Z"), -1, "mnuEdit"},
        {"actEditRedo", "&Redo", QKeySequence("Ctrl+Y"), -1, "mnuEdit"},
        {"actEditCut", "Cut", QKeySequence("Ctrl+X"), -1, "mnuEdit"},
        {"actEditCopy", "&Copy", QKeySequence("Ctrl+C"), -1, "mnuEdit"},
        {"actEditPaste", "&Paste", QKeySequence("Ctrl+V"), -1, "mnuEdit"},
        {"actEditSelectAll", "Select &All", QKeySequence("Ctrl+A"), -1, "mnuEdit"},
        {"actEditFind", "Find...", QKeySequence("Ctrl+F"), -1, "mnuEdit"},
        {"actEditFindNext", "Find Next", QKeySequence("F3"), -1, "mnuEdit"},
        {"actEditFindReplace", "Replace...", QKeySequence("Ctrl+H"), -1, "mnuEdit"},
        {"actFormatStyles", "&Font Styles...", {}, -1, "mnuFormat"},
        {"actFormatBold", "Bold", QKeySequence("Ctrl+B"), 0, "mnuFormat"},
        {"actFormatItalic", "Italic", QKeySequence("Ctrl+I"), 1, "mnuFormat"},
        {"actFormatUnderline", "Underline", QKeySequence("Ctrl+U"), 2, "mnuFormat"},
        {"actFormatStrikeout", "Strikeout", {}, 3, "mnuFormat"},
        {"actFormatLeft", "Align &Left", QKeySequence("Ctrl+L"), 0, "mnuFormat"},
        {"actFormatCenter", "Align &Center", QKeySequence("Ctrl+E"), 1, "mnuFormat"},
        {"actFormatRight", "Align &Right", QKeySequence("Ctrl+R"), 2, "mnuFormat"},
        {"actFormatFull", "Align F&ull", {}, 3, "mnuFormat"},
        {"actInsertPicture", "Insert Picture", {}, -1, "mnuInsert"},
        {"actInsertFile", "Insert File", QKeySequence("Ctrl+O"), -1, "mnuInsert"},
        {"actInsertHorizontalLine", "Horizontal Line", {}, -1, "mnuInsert"},
        {"actInsertPageBreak", "Insert Page Break", {}, -1, "mnuInsert"},
        {"actInsertRemovePageBreak", "Remove Page Break", {}, -1, "mnuInsert"},
        {"actToolsSpellCheck", "&Spell Check...", QKeySequence("F7"), -1, "mnuTools"},
        {"actToolsThesaurus", "&Thesaurus...", QKeySequence("Shift+F7"), -1, "mnuTools"},
        {"actToolsReadability", "&Readability Check...", {}, -1, "mnuTools"},
        {"actWritingTips", "&Writing Tips", {}, -1, "mnuTools"},
        {"actLiveSpell", "&Live Spell Check", {}, -1, "mnuTools"},
        {"actSpellCheckConfigure", "&Configure Spell Check", {}, -1, "mnuTools"},
        {"actOrganizerAddItem", "Add Item", {}, 0, nullptr},
        {"actOrganizerAddSubitem", "Add Subitem", {}, 1, nullptr},
        {"actOrganizerMoveLeft", "Move Items Left", {}, 1, nullptr},
        {"actOrganizerMoveRight", "Move Items Right", {}, 2, nullptr},
        {"actOrganizerMoveUp", "Move Items Up", {}, 3, nullptr},
        {"actOrganizerMoveDown", "Move Items Down", {}, 4, nullptr},
    };
    for (const auto &row : table) {
        auto *action = e.findChild<QAction *>(QLatin1String(row.name));
        ASSERT_NE(action, nullptr) << row.name;
        EXPECT_EQ(action->text(), QLatin1String(row.caption)) << row.name;
        EXPECT_EQ(action->shortcut(), row.shortcut) << row.name;
        if (row.tag >= 0) {
            EXPECT_EQ(action->data().toInt(), row.tag) << row.name;
        }
        if (row.menu) {
            auto *menu = e.findChild<QMenu *>(QLatin1String(row.menu));
            ASSERT_NE(menu, nullptr);
            EXPECT_TRUE(menu->actions().contains(action)) << row.name;
        }
    }
    const auto names = [](QToolBar *bar) {
        QStringList out;
        for (QAction *a : bar->actions())
            if (!a->isSeparator())
                out << a->objectName();
        return out;
    };
    EXPECT_EQ(names(e.ToolBar), QStringList({"actFileSave", "actFilePrint", "actEditCut", "actEditCopy",
                                             "actEditPaste", "actEditFind"}));
    EXPECT_EQ(names(e.tbComposer),
              QStringList({"actFormatBold", "actFormatItalic", "actFormatUnderline", "actFormatLeft", "actFormatCenter",
                           "actFormatRight", "actInsertPicture", "actInsertFile", "actInsertHorizontalLine",
                           "actToolsSpellCheck", "actToolsThesaurus", "actToolsReadability", "actWritingTips"}));
    EXPECT_EQ(names(e.tbOrganizer), QStringList({"actOrganizerAddItem", "actOrganizerAddSubitem", "actOrganizerMoveLeft",
                                                 "actOrganizerMoveRight", "actOrganizerMoveUp",
                                                 "actOrganizerMoveDown"}));
    // The editing commands are wired.
    EXPECT_TRUE(e.actInsertPicture->isEnabled());
    EXPECT_TRUE(e.actEditFind->isEnabled());
    EXPECT_TRUE(e.actInsertFile->isEnabled());
    EXPECT_EQ(e.minimumSize(), QSize(400, 400));
    EXPECT_EQ(e.property("helpContext").toInt(), 1650);
    EXPECT_EQ(e.pnlInfo->property("helpContext").toInt(), 1680);
    EXPECT_EQ(e.lblComposer->text(), "Composer");
    EXPECT_EQ(e.lblOrganizer->text(), "Organizer");
    EXPECT_EQ(e.Print->objectName(), "Print");
    EXPECT_TRUE(e.dlgInsertPicture.Filter.contains("*.jpg"));
    EXPECT_TRUE(e.dlgInsertPicture.Filter.contains("*.png"));
}

TEST_F(Editor, HeaderFollowsTheStripWidth)
{
    project();
    TfrmEditor &e = editor();
    for (int width : {420, 700, 1100}) {
        e.resize(width, 500);
        settle();
        const int w = e.pnlInfo->width();
        ASSERT_GT(w, 0);
        const QRect title = e.txtTitle->geometry(), date = e.txtDate->geometry(), age = e.txtAge->geometry();
        const QRect category = e.cbxCategory->geometry(), status = e.cbxStatus->geometry();
        EXPECT_EQ(title.right() + 1, w - 5) << width;
        EXPECT_EQ(category.right() + 1, w - 5) << width;
        EXPECT_EQ(e.lblCategory->geometry().right() + 1, category.left() - 5) << width;
        EXPECT_EQ(status.left(), category.left()) << width;
        EXPECT_EQ(status.width(), category.width()) << width;
        EXPECT_EQ(e.lblStatus->geometry().left(), e.lblCategory->geometry().left()) << width;
        EXPECT_EQ(date.right() + 1, e.lblCategory->geometry().left() - 5) << width;
        EXPECT_EQ(age.width(), date.width()) << width;
        EXPECT_EQ(age.left(), date.left()) << width;
    }
}

TEST_F(Editor, NewTopicIsSavedOnClosingWithYes)
{
    project();
    const int before = data.Topics()->Count();
    TfrmEditor &e = editor();
    EXPECT_EQ(e.windowTitle(), "Add New Topic");
    EXPECT_TRUE(e.actFileSave->isEnabled()) << "a new topic can be saved at once";

    ScriptedPrompts prompts(QMessageBox::Cancel);
    e.close();
    EXPECT_EQ(prompts.asked, QStringList({"Do you want to save the changes?"}));
    EXPECT_TRUE(e.isVisible()) << "Cancel keeps the window";
    prompts.answers = {QMessageBox::Yes};
    e.close();
    EXPECT_FALSE(e.isVisible());
    ASSERT_EQ(data.Topics()->Count(), before + 1);
    ASSERT_EQ(list.added.size(), 1);
    EXPECT_EQ(list.added[0]->Title(), "");
    EXPECT_EQ(e.SavedTopic(), list.added[0]);
}

TEST_F(Editor, NoOnClosingLeavesTheProjectAlone)
{
    project();
    const int before = data.Topics()->Count();
    TfrmEditor &e = editor();
    ScriptedPrompts prompts(QMessageBox::No);
    e.close();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(data.Topics()->Count(), before);
    EXPECT_TRUE(list.added.isEmpty());
    EXPECT_EQ(e.SavedTopic(), nullptr);
}

TEST_F(Editor, TitleBoxGivesTheCaption)
{
    project();
    TfrmEditor &e = editor();
    focus(e.txtTitle);
    QTest::keyClicks(e.txtTitle, "Wedding");
    EXPECT_EQ(e.windowTitle(), "Wedding");
    e.txtTitle->clear();
    EXPECT_EQ(e.windowTitle(), "Add New Topic");
}

TEST_F(Editor, TypingStartsANotStartedTopic)
{
    project();
    TfrmEditor &e = editor(topicWithStatus(tsNone));
    EXPECT_FALSE(e.actFileSave->isEnabled());
    EXPECT_EQ(e.cbxStatus->Status(), tsNone);

    // A header change alone does not.
    focus(e.txtTitle);
    QTest::keyClicks(e.txtTitle, "x");
    settle();
    EXPECT_TRUE(e.actFileSave->isEnabled());
    EXPECT_EQ(e.cbxStatus->Status(), tsNone);

    focus(e.Compose);
    QTest::keyClicks(e.Compose, "We moved");
    settle();
    EXPECT_EQ(e.cbxStatus->Status(), tsInProgress);
}

TEST_F(Editor, StatusStaysWhenTheUserPickedOneOrIsInTheBox)
{
    project();
    {
        TfrmEditor &e = editor(topicWithStatus(tsNone));
        // The user picks "Not Started" themselves: their choice stands.
        e.cbxStatus->OnChange(e.cbxStatus);
        EXPECT_TRUE(e.StatusTouched);
        focus(e.Compose);
        QTest::keyClicks(e.Compose, "abc");
        settle();
        EXPECT_EQ(e.cbxStatus->Status(), tsNone);
    }
    {
        TfrmEditor &e = editor(topicWithStatus(tsNone));
        focus(e.cbxStatus);
        // Text arrives in the pane while the status box has the focus (a paste by command, say).
        QTextCursor c(e.Compose->document());
        c.insertText("abc");
        settle();
        EXPECT_TRUE(e.Modified);
        EXPECT_EQ(e.cbxStatus->Status(), tsNone);
    }
}

TEST_F(Editor, DateAndAgeMoveEachOther)
{
    project(); // subject born 5 May 1950
    TWFTopic *topic = data.Topics()->GetTopic(0);
    TfrmEditor &e = editor(topic);
    EXPECT_TRUE(e.txtAge->isEnabled());

    focus(e.txtDate);
    e.txtDate->selectAll();
    QTest::keyClicks(e.txtDate, "5 May 1960");
    EXPECT_EQ(CompareFlexAgeRanges(e.txtAge->Ages, DateRangeToAgeRange(e.txtDate->Dates, MakeFlexDate(1950, 5, 5))), 0);
    EXPECT_TRUE(e.txtAge->text().contains("10 years")) << e.txtAge->text().toStdString();

    focus(e.txtAge);
    e.txtAge->selectAll();
    QTest::keyClicks(e.txtAge, "20 years");
    EXPECT_EQ(CompareFlexDateRanges(e.txtDate->Dates, AgeRangeToDateRange(e.txtAge->Ages, MakeFlexDate(1950, 5, 5))), 0);
    EXPECT_TRUE(e.txtDate->text().contains("1970")) << e.txtDate->text().toStdString();

    // Entering and leaving the date box without a change leaves the age as it is.
    focus(e.txtTitle);
    TFlexAgeRange other;
    other.StartAge = MakeFlexAge(3);
    other.RangeType = rtSingle;
    e.txtAge->SetAges(other);
    const QString shown = e.txtAge->text();
    focus(e.txtDate);
    focus(e.txtTitle);
    EXPECT_EQ(e.txtAge->text(), shown);
}

// A topic is opened and closed untouched, the date and age boxes entered and left on the way: whatever
// its date (imported dates of the first century among them), nothing is modified and nothing is asked.
TEST_F(Editor, OpeningAndClosingATopicChangesNothing)
{
    project(); // subject born 5 May 1950
    const TFlexDate none = ClearedFlexDate();
    const TFlexDateRange dates[] = {
        {MakeFlexDate(14, 8, 19), none, rtSingle},
        {MakeFlexDate(14, 0, 0, fmAbout), none, rtSingle},
        {MakeFlexDate(14, 8), none, rtSingle},
        {MakeFlexDate(14), MakeFlexDate(52), rtBetween},
        {MakeFlexDate(14, 8, 19), MakeFlexDate(1914, 9, 1), rtFromTo},
        {MakeFlexDate(-44, 3, 15), none, rtSingle},
        {MakeFlexDate(1950, 0, 5), none, rtSingle}, // the 5th of a month the file does not give
        {MakeFlexDate(0, 6), MakeFlexDate(1950, 8), rtTo},
        {MakeFlexDate(1950, 5, 5, fmBefore), none, rtSingle},
    };
    TWFTopic *topic = data.Topics()->GetTopic(0);
    for (const TFlexDateRange &range : dates) {
        topic->Update(topic->Title(), topic->Category(), range, topic->Status());
        ASSERT_EQ(topic->DateRange(), range);
        const QString label = FlexDateRangeToText(range, true, false);
        SCOPED_TRACE(label.toStdString());
        const double modified = topic->Modified();
        const TTopicStatus status = topic->Status();
        ScriptedPrompts prompts(QMessageBox::Yes);
        TfrmEditor &e = editor(topic);
        EXPECT_FALSE(e.actFileSave->isEnabled());
        focus(e.txtDate);
        focus(e.txtAge);
        focus(e.txtTitle);
        settle();
        EXPECT_FALSE(e.actFileSave->isEnabled()) << e.txtDate->text().toStdString();
        EXPECT_EQ(e.txtDate->Dates, range) << e.txtDate->text().toStdString();
        e.close();
        EXPECT_FALSE(e.isVisible());
        EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(u'|').toStdString();
        EXPECT_EQ(topic->DateRange(), range);
        EXPECT_EQ(topic->Modified(), modified);
        EXPECT_EQ(topic->Status(), status);
        ed.reset();
    }
}

TEST_F(Editor, NoBirthDateDisablesTheAgeBox)
{
    TProjectOptions options;
    options.Birthdate = TFlexDate{};
    project(options);
    TfrmEditor &e = editor();
    EXPECT_FALSE(e.txtAge->isEnabled());
}

TEST_F(Editor, FamilyProjectShowsBothAges)
{
    TProjectOptions options;
    options.HistoryType = htFamily; // born 5 May 1950 and 1 Aug 1952
    project(options);
    TfrmEditor &e = editor();
    EXPECT_FALSE(e.txtAge->isVisible());
    EXPECT_TRUE(e.lblFamilyAge->isVisible());
    focus(e.txtDate);
    QTest::keyClicks(e.txtDate, "1 Sep 1975");
    const QString husband = FlexAgeRangeToText(DateRangeToAgeRange(e.txtDate->Dates, MakeFlexDate(1950, 5, 5)), true,
                                               false, false);
    const QString wife = FlexAgeRangeToText(DateRangeToAgeRange(e.txtDate->Dates, MakeFlexDate(1952, 8, 1)), true,
                                            false, false);
    EXPECT_EQ(e.lblFamilyAge->text(), "Husband: " + husband + "; Wife: " + wife);
    EXPECT_TRUE(husband.startsWith("25")) << husband.toStdString();
}

TEST_F(Editor, InvalidDateKeepsTheWindowOpenOnYes)
{
    project();
    const int before = data.Topics()->Count();
    TfrmEditor &e = editor();
    e.txtDate->setText("the 45th of Blursday");
    ScriptedPrompts prompts(QMessageBox::Yes);
    e.close();
    EXPECT_EQ(prompts.asked, QStringList({"Do you want to save the changes?"}));
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(data.Topics()->Count(), before);
    EXPECT_TRUE(list.added.isEmpty());
}

// A date or an age that does not read stops Save, by Ctrl+S or by Yes on closing: the box turns red and has
// the focus, also for a single word with no blank typed after it, and also when the focus had gone elsewhere.
TEST_F(Editor, AnUnreadableDateOrAgeTurnsRedAndTakesTheFocusOnSave)
{
    project();
    const int before = data.Topics()->Count();
    const struct {
        const char *name;
        bool age;
        const char *text;
        bool byClosing;
        bool focusElsewhere;
    } cases[] = {
        {"date, Ctrl+S", false, "someday", false, false},
        {"date, Esc and Yes", false, "someday", true, false},
        {"date, Ctrl+S from the title", false, "someday", false, true},
        {"age, Ctrl+S", true, "about twenty", false, false},
        {"age, Esc and Yes from the title", true, "about twenty", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TfrmEditor &e = editor();
        TFlexEdit *box = c.age ? e.txtAge : e.txtDate;
        ASSERT_TRUE(box->isEnabled());
        focus(box);
        QTest::keyClicks(box, c.text);
        ASSERT_FALSE(box->Valid());
        if (c.focusElsewhere) {
            // The box holds the focus once; the second leave lets it go.
            for (int i = 0; i < 2; ++i) {
                e.txtTitle->setFocus(Qt::TabFocusReason);
                settle();
            }
            ASSERT_TRUE(e.txtTitle->hasFocus());
        }
        ScriptedPrompts prompts(QMessageBox::Yes);
        if (c.byClosing)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        settle();
        EXPECT_EQ(prompts.asked, c.byClosing ? QStringList({"Do you want to save the changes?"}) : QStringList());
        EXPECT_TRUE(e.isVisible());
        EXPECT_TRUE(box->IsRed());
        EXPECT_EQ(box->palette().color(QPalette::Text), QColor(Qt::red));
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(data.Topics()->Count(), before);
        EXPECT_TRUE(list.added.isEmpty());
        ed.reset();
    }
}

TEST_F(Editor, TitleOnlyChangeStoresTheSameDocumentAndStampsIt)
{
    project();
    TWFTopic *topic = data.Topics()->GetTopic(1);
    // The first save through the editor writes the editor's own form of the document.
    TfrmEditor &first = editor(topic);
    first.Compose->document()->clear();
    {
        TWFXml xml;
        TWFRichPane pane(first.Compose->document(), &first.Style);
        xml.Composer = &pane;
        xml.Organizer = &first.Organizer->outline();
        QBuffer b;
        b.setData(richDocument(first.Style));
        b.open(QIODevice::ReadOnly);
        xml.LoadFromStream(b);
    }
    first.Organizer->Modified = true;
    settle();
    ASSERT_TRUE(first.actFileSaveExecute());
    const QByteArray saved = topic->GetDocument();
    ASSERT_FALSE(saved.isEmpty());
    ed.reset();

    const double stamp = topic->Modified();
    QTest::qWait(20);
    TfrmEditor &second = editor(topic);
    EXPECT_FALSE(second.actFileSave->isEnabled());
    focus(second.txtTitle);
    QTest::keyClicks(second.txtTitle, " again");
    settle();
    ASSERT_TRUE(second.actFileSave->isEnabled());
    ASSERT_TRUE(second.actFileSaveExecute());
    EXPECT_EQ(topic->GetDocument(), saved) << "outline open states and pictures survive untouched";
    EXPECT_GT(topic->Modified(), stamp);
    EXPECT_TRUE(topic->Title().endsWith(" again"));
    EXPECT_TRUE(list.added.isEmpty());
}

TEST_F(Editor, PreferencesAreWrittenAndReadBack)
{
    project();
    {
        TfrmEditor &e = editor();
        EXPECT_TRUE(e.actLiveSpell->isChecked()) << "live spelling is on by default";
        EXPECT_EQ(e.Splitter->sizes().value(0), 225);
        e.actLiveSpell->setChecked(false);
        e.Splitter->setSizes({180, 500});
        ScriptedPrompts prompts(QMessageBox::No);
        e.close();
    }
    ed.reset();
    EXPECT_FALSE(Preferences->GetBool("LiveSpelling", true));
    EXPECT_EQ(Preferences->GetInteger("OrganizerWidth", 0), 180);
    {
        TfrmEditor &e = editor();
        EXPECT_FALSE(e.actLiveSpell->isChecked());
        EXPECT_EQ(e.Splitter->sizes().value(0), 180);
    }
    ed.reset();
    Preferences->SetInteger("OrganizerWidth", 10);
    TfrmEditor &e = editor();
    EXPECT_EQ(e.Splitter->sizes().value(0), 50) << "a narrower pane is widened to 50";
}

TEST_F(Editor, UndoOnlyWhileThePaneHasTheFocus)
{
    project();
    TfrmEditor &e = editor(data.Topics()->GetTopic(0));
    focus(e.Compose);
    QTest::keyClicks(e.Compose, "abc");
    settle();
    EXPECT_TRUE(e.actEditUndo->isEnabled());
    focus(e.txtTitle);
    EXPECT_FALSE(e.actEditUndo->isEnabled());
    focus(e.Compose);
    e.actEditUndo->trigger();
    settle();
    EXPECT_EQ(e.Compose->toPlainText(), "");
    EXPECT_TRUE(e.actEditRedo->isEnabled());
}

TEST_F(Editor, OrganizerActionsWorkOnTheOutline)
{
    project();
    TfrmEditor &e = editor(data.Topics()->GetTopic(0));
    EXPECT_FALSE(e.actOrganizerMoveRight->isEnabled());
    e.actOrganizerAddItem->trigger();
    e.Organizer->Tree->commitEdit();
    e.actOrganizerAddItem->trigger();
    e.Organizer->Tree->commitEdit();
    settle();
    ASSERT_EQ(e.Organizer->model()->rowCount(), 2);
    EXPECT_TRUE(e.actOrganizerMoveRight->isEnabled());
    e.actOrganizerMoveRight->trigger();
    settle();
    EXPECT_EQ(e.Organizer->model()->rowCount(), 1);
    EXPECT_EQ(e.Organizer->model()->item(0)->rowCount(), 1);
    EXPECT_TRUE(e.actFileSave->isEnabled());
}

TEST_F(Editor, WritingTipsFollowTheAction)
{
    project();
    TfrmEditor &e = editor();
    e.actWritingTips->trigger();
    settle();
    EXPECT_TRUE(e.WritingTips->isVisible());
    EXPECT_TRUE(e.actWritingTips->isChecked());
    e.WritingTips->hide();
    settle();
    EXPECT_FALSE(e.actWritingTips->isChecked());
}

// ---------------------------------------------------------------------------------------------------
// The category dialog deleting what the editor shows

TEST_F(Editor, TopicDeletedWhileEditingIsSavedAsANewOne)
{
    project();
    TWFTopic *topic = data.Topics()->GetTopic(2);
    const qint64 id = topic->ID;
    const int before = data.Topics()->Count();
    TfrmEditor &e = editor(topic);
    focus(e.Compose);
    QTest::keyClicks(e.Compose, "Words worth keeping");
    ScriptedPrompts prompts(QMessageBox::Ok);
    e.OnEditCategories = [&](QWidget *) { data.Topics()->Delete(topic); }; // frees it
    editCategories();
    EXPECT_EQ(e.Topic, nullptr);
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(data.Topics()->Count(), before - 1);
    settle();
    EXPECT_TRUE(e.actFileSave->isEnabled());
    ASSERT_TRUE(e.actFileSaveExecute());
    ASSERT_EQ(list.added.size(), 1);
    TWFTopic *added = list.added[0];
    EXPECT_NE(added->ID, id);
    EXPECT_EQ(data.Topics()->Count(), before);
    EXPECT_TRUE(QString::fromLatin1(added->GetDocument()).contains("Words worth keeping"));
}

TEST_F(Editor, DeletedCategoryShowsTheTopicUnfiled)
{
    project();
    TWFTopic *topic = nullptr;
    for (int i = 0; i < data.Topics()->Count() && !topic; ++i)
        if (data.Topics()->GetTopic(i)->Category())
            topic = data.Topics()->GetTopic(i);
    ASSERT_NE(topic, nullptr);
    TfrmEditor &e = editor(topic);
    TWFCategory *category = topic->Category();
    ASSERT_EQ(e.cbxCategory->SelectedCategory(), category);
    e.OnEditCategories = [&](QWidget *) { ASSERT_TRUE(data.Categories()->Delete(category, data.Topics())); };
    editCategories();
    EXPECT_EQ(topic->Category(), nullptr);
    EXPECT_EQ(e.cbxCategory->currentText(), "Unfiled");
    EXPECT_FALSE(e.Modified) << "the box shows what the topic holds";
}

TEST_F(Editor, MovedTopicShowsItsNewCategory)
{
    project();
    TWFTopic *topic = data.Topics()->GetTopic(0);
    TWFCategory *from = data.Categories()->GetCategory(0);
    TWFCategory *to = data.Categories()->GetCategory(1);
    topic->SetCategory(from);
    const qint64 toID = to->ID;
    TfrmEditor &e = editor(topic);
    e.OnEditCategories = [&](QWidget *) {
        // The removal moves the category's topics to another one.
        for (int i = 0; i < data.Topics()->Count(); ++i)
            if (data.Topics()->GetTopic(i)->Category() == from)
                data.Topics()->GetTopic(i)->SetCategory(to);
        ASSERT_TRUE(data.Categories()->Delete(from, data.Topics()));
    };
    editCategories();
    ASSERT_NE(e.cbxCategory->SelectedCategory(), nullptr);
    EXPECT_EQ(e.cbxCategory->SelectedCategory()->ID, toID);
    settle();
    EXPECT_FALSE(e.Modified);
}

// ---------------------------------------------------------------------------------------------------
// Saving that fails

TEST_F(Editor, FailedSaveKeepsEverythingAndCanBeRetried)
{
    // Each write of the save fails in turn, for an existing and for a new topic, until the save gets through.
    for (bool existing : {true, false}) {
        bool succeeded = false;
        for (int failAt = 1; failAt < 40 && !succeeded; ++failAt) {
            SCOPED_TRACE(testing::Message() << (existing ? "existing" : "new") << " write " << failAt);
            ed.reset();
            list.added.clear();
            data.Close();
            TProjectOptions small;
            small.Topics = 4;
            project(small);
            const QString oldTitle = data.Topics()->GetTopic(0)->Title();
            const QByteArray oldDocument = data.Topics()->GetTopic(0)->GetDocument();
            const int before = data.Topics()->Count();
            data.Close();
            FaultVfsScope faults("Story.wfst", 0);
            data.Open(path);
            TWFTopic *topic = existing ? data.Topics()->GetTopic(0) : nullptr;
            TfrmEditor &e = editor(topic);
            e.txtTitle->setText(QStringLiteral("Changed"));
            QTextCursor(e.Compose->document()).insertText(QStringLiteral("Typed text"));
            settle();
            faultvfs::state().writes = 0;
            faultvfs::state().failAtWrite = failAt;
            ScriptedPrompts prompts(QMessageBox::Ok);
            const bool saved = e.actFileSaveExecute();
            faultvfs::state().failAtWrite = 0;
            if (saved) {
                EXPECT_FALSE(faults.failed()) << "a failed write reported as a save";
                succeeded = true;
                continue;
            }
            ASSERT_TRUE(faults.failed());
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(prompts.asked.size(), 1);
            EXPECT_TRUE(e.Compose->toPlainText().contains("Typed text"));
            EXPECT_TRUE(list.added.isEmpty());
            EXPECT_EQ(data.Topics()->Count(), before);
            if (existing) {
                EXPECT_EQ(topic->Title(), oldTitle) << "memory shows what the project holds";
            }
            // Once the fault is gone, the same window saves.
            ASSERT_TRUE(e.actFileSaveExecute());
            EXPECT_EQ(data.Topics()->Count(), existing ? before : before + 1);
            EXPECT_EQ(list.added.size(), existing ? 0 : 1);
            ed.reset();
            // The file holds exactly one copy of what was saved.
            data.Close();
            data.Open(path);
            EXPECT_EQ(data.Topics()->Count(), existing ? before : before + 1);
            int changed = 0;
            for (int i = 0; i < data.Topics()->Count(); ++i)
                if (data.Topics()->GetTopic(i)->Title() == "Changed") {
                    ++changed;
                    EXPECT_TRUE(QString::fromLatin1(data.Topics()->GetTopic(i)->GetDocument()).contains("Typed text"));
                }
            EXPECT_EQ(changed, 1);
            (void)oldDocument;
        }
        EXPECT_TRUE(succeeded);
        ed.reset();
        data.Close();
    }
}

TEST_F(Editor, ReadOnlyConnectionRefusesTheSave)
{
    project();
    TWFTopic *topic = data.Topics()->GetTopic(0);
    const QString title = topic->Title();
    const QByteArray document = topic->GetDocument();
    const int before = data.Topics()->Count();
    for (bool existing : {true, false}) {
        ed.reset();
        TfrmEditor &e = editor(existing ? topic : nullptr);
        e.txtTitle->setText(QStringLiteral("Changed"));
        QTextCursor(e.Compose->document()).insertText(QStringLiteral("Typed text"));
        settle();
        ASSERT_TRUE(data.Database()->Execute(QStringLiteral("PRAGMA query_only=1")));
        ScriptedPrompts prompts(QMessageBox::Ok);
        EXPECT_FALSE(e.actFileSaveExecute());
        EXPECT_EQ(prompts.asked.size(), 1);
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(topic->Title(), title);
        EXPECT_EQ(topic->GetDocument(), document);
        EXPECT_EQ(data.Topics()->Count(), before);
        EXPECT_TRUE(list.added.isEmpty());
        EXPECT_TRUE(e.actFileSave->isEnabled());
        ASSERT_TRUE(data.Database()->Execute(QStringLiteral("PRAGMA query_only=0")));
    }
    data.Close();
    data.Open(path);
    EXPECT_EQ(data.Topics()->Count(), before);
}

TEST_F(Editor, DamagedDocumentIsNeverShown)
{
    project();
    TWFTopic *topic = data.Topics()->GetTopic(0);
    const QByteArray damaged("\x78\x9c not a stream at all", 22);
    ASSERT_TRUE(data.Database()->Execute(QStringLiteral("UPDATE Topics SET Data=? WHERE ID=?"), {damaged, topic->ID}));
    ed = std::make_unique<TfrmEditor>(&data, &list);
    EXPECT_THROW(ed->LoadTopic(topic), EWFError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Even a save forced through does not replace the stored bytes.
    ScriptedPrompts prompts(QMessageBox::Ok);
    ed->txtTitle->setText("x");
    EXPECT_FALSE(ed->actFileSaveExecute());
    auto query = data.Database()->OpenQuery(QStringLiteral("SELECT Data FROM Topics WHERE ID=?"), {topic->ID});
    EXPECT_EQ(query->AsBlob(0), damaged);
}

// ---------------------------------------------------------------------------------------------------
// The pane

TEST_F(Editor, PasteKeepsOnlyStyleBitsAndAlignment)
{
    project();
    TfrmEditor &e = editor();
    QMimeData mime;
    mime.setHtml(QStringLiteral(
        "<p align=center><span style='font-family:Courier; font-size:30pt; color:red'><b>Bold</b> and "
        "<i><u>both</u></i></span></p><table border=1><tr><td>cell</td></tr></table><ul><li>listed</li></ul>"
        "<p align=right><s>gone</s></p>"));
    focus(e.Compose);
    e.Compose->insertMapped(&mime);
    TWFRichPane pane(e.Compose->document(), &e.Style);
    const QList<TWFPaneItem> items = pane.items();
    QStringList texts;
    QList<TWFPaneItem> texted;
    for (const TWFPaneItem &item : items)
        if (!item.Text.isEmpty()) {
            texts << item.Text;
            texted << item;
        }
    EXPECT_EQ(texts.join('|'), "Bold| and |both|cell|listed|gone");
    const TFontStyles bits[] = {fsBold, {}, fsItalic | fsUnderline, {}, {}, fsStrikeOut};
    for (int i = 0; i < texted.size() && i < 6; ++i)
        EXPECT_EQ(e.Style.FontStyleOf(texted[i].TextStyle), bits[i]) << i;
    EXPECT_EQ(e.Style.ParaAlignment(items[0].ParaStyle), Qt::AlignHCenter) << "an empty paragraph takes the pasted one's";
    EXPECT_EQ(e.Style.ParaAlignment(items.last().ParaStyle), Qt::AlignRight);
    // Nothing of the foreign look is left in the document.
    const QFont body = e.Style.CharFormat(0).font();
    for (QTextBlock b = e.Compose->document()->begin(); b.isValid(); b = b.next()) {
        EXPECT_EQ(b.textList(), nullptr);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            EXPECT_EQ(f.font().family(), body.family());
            EXPECT_EQ(f.font().pointSizeF(), body.pointSizeF());
            EXPECT_NE(f.foreground().color(), QColor(Qt::red));
        }
    }
    QTextCursor c(e.Compose->document());
    EXPECT_EQ(c.currentTable(), nullptr);
    EXPECT_TRUE(e.Compose->document()->allFormats().size() > 0);
}

TEST_F(Editor, PastedControlCharactersAreNoText)
{
    project();
    TfrmEditor &e = editor();
    focus(e.Compose);
    QMimeData html;
    html.setHtml(QString::fromUtf8("<p>a\x01" "b&#7;c<b>d\x1F" "e</b></p>"));
    e.Compose->insertMapped(&html);
    QMimeData plain;
    plain.setText(QString::fromUtf8(" f\x02g\x7F\r\nh\x1B"));
    e.Compose->insertMapped(&plain);
    QStringList texts;
    for (const TWFPaneItem &item : TWFRichPane(e.Compose->document(), &e.Style).items())
        texts << item.Text;
    EXPECT_EQ(texts.join('|'), "abc|de| fg|h");
}

TEST_F(Editor, PastedPictureTooLargeForADocumentIsRefused)
{
    project();
    TfrmEditor &e = editor();
    // A JPEG whose header claims a picture far beyond what a document may hold.
    QByteArray huge = jpegBytes(16, 16, Qt::gray);
    const int sof = huge.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    // 20000 x 20000: far past the reader's allocation limit.
    huge[sof + 5] = char(0x4E);
    huge[sof + 6] = char(0x20);
    huge[sof + 7] = char(0x4E);
    huge[sof + 8] = char(0x20);
    QTextDocument source;
    source.addResource(QTextDocument::ImageResource, QUrl("p"), QImage(16, 16, QImage::Format_RGB32));
    source.addResource(PictureDataResource, TWFRichPane::PictureDataUrl("p"), huge);
    QTextImageFormat imf;
    imf.setName("p");
    imf.setProperty(PictureTypeProperty, QStringLiteral("jpeg"));
    QTextCursor(&source).insertImage(imf);
    int told = 0;
    QTextCursor at(e.Compose->document());
    EXPECT_EQ(InsertMapped(at, source, e.Style, [&] { ++told; }), 1);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(TWFRichPane(e.Compose->document(), &e.Style).itemCount(), 0);

    // A picture that fits arrives with its own bytes.
    QTextDocument fits;
    const QByteArray small = jpegBytes(32, 20, Qt::darkGreen);
    fits.addResource(QTextDocument::ImageResource, QUrl("q"), QImage::fromData(small));
    fits.addResource(PictureDataResource, TWFRichPane::PictureDataUrl("q"), small);
    imf.setName("q");
    QTextCursor(&fits).insertImage(imf);
    EXPECT_EQ(InsertMapped(at, fits, e.Style), 0);
    const QList<TWFPaneItem> items = TWFRichPane(e.Compose->document(), &e.Style).items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Kind, TWFItemKind::Picture);
    EXPECT_EQ(items[0].Picture.Data, small);
}

TEST_F(Editor, PageBreakIsDrawnAboveItsParagraph)
{
    project();
    TfrmEditor &e = editor();
    QTextCursor c(e.Compose->document());
    c.insertText("one");
    QTextBlockFormat f = e.Style.BlockFormat(0);
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(f);
    c.insertText("two");
    c.insertBlock(e.Style.BlockFormat(0));
    c.insertText("three");
    settle();
    const QTextBlock one = e.Compose->document()->begin();
    EXPECT_TRUE(e.Compose->pageBreakLine(one).isNull());
    const QLine line = e.Compose->pageBreakLine(one.next());
    EXPECT_FALSE(line.isNull());
    EXPECT_GT(line.y1(), 0);
    EXPECT_TRUE(e.Compose->pageBreakLine(one.next().next()).isNull());
    // And the pane paints without trouble.
    EXPECT_FALSE(e.Compose->viewport()->grab().isNull());
}

// The document a new topic stores after its pane was typed into and a page break inserted at the caret.
TEST_F(Editor, PageBreakAtAParagraphStartLeavesNoEmptyParagraph)
{
    project();
    const struct {
        const char *name;
        int caret; // in "one\ntwo"
        QString stored;
    } cases[] = {
        {"at the start of the second paragraph", 4,
         "<p><text>one</text></p><pagebreak/><p><text>two</text></p>"},
        {"at the start of the first paragraph", 0, "<pagebreak/><p><text>one</text></p><p><text>two</text></p>"},
        {"inside a paragraph: it is split", 5,
         "<p><text>one</text></p><p><text>t</text></p><pagebreak/><p><text>wo</text></p>"},
    };
    for (const auto &c : cases) {
        TfrmEditor &e = editor();
        focus(e.Compose);
        QTest::keyClicks(e.Compose, "one");
        QTest::keyClick(e.Compose, Qt::Key_Return);
        QTest::keyClicks(e.Compose, "two");
        QTextCursor at = e.Compose->textCursor();
        at.setPosition(c.caret);
        e.Compose->setTextCursor(at);
        e.actInsertPageBreak->trigger();
        e.actFileSave->trigger();
        ASSERT_FALSE(list.added.isEmpty()) << c.name;
        QString xml = QString::fromLatin1(list.added.last()->GetDocument());
        const qsizetype from = xml.indexOf("<document>"), to = xml.indexOf("</document>");
        ASSERT_TRUE(from >= 0 && to > from) << c.name << ": " << xml.toStdString();
        xml = xml.mid(from + 10, to - from - 10);
        xml.remove(QRegularExpression(QStringLiteral("\\s+(?=<)|(?<=>)\\s+")));
        xml.replace(QStringLiteral(" />"), QStringLiteral("/>"));
        EXPECT_EQ(xml, c.stored) << c.name;
    }
}

TEST_F(Editor, ParagraphsTypedIntoANewTopicHaveTheBodySpacing)
{
    project();
    TfrmEditor &e = editor();
    const QTextBlockFormat body = e.Style.BlockFormat(0);
    ASSERT_GT(body.bottomMargin(), 0);
    focus(e.Compose);
    QTest::keyClicks(e.Compose, "one");
    QTest::keyClick(e.Compose, Qt::Key_Return);
    QTest::keyClicks(e.Compose, "two");
    QTest::keyClick(e.Compose, Qt::Key_Return);
    int blocks = 0;
    for (QTextBlock b = e.Compose->document()->begin(); b.isValid(); b = b.next(), ++blocks) {
        EXPECT_EQ(b.blockFormat().bottomMargin(), body.bottomMargin()) << blocks;
        EXPECT_EQ(b.blockFormat().intProperty(ParagraphStyleProperty), 0) << blocks;
        EXPECT_TRUE(b.blockFormat().hasProperty(ParagraphStyleProperty)) << blocks;
    }
    EXPECT_EQ(blocks, 3);
    // Styling the empty pane is no change of the user's: the status stays until something is typed.
    TfrmEditor &fresh = editor();
    EXPECT_FALSE(fresh.Compose->document()->isModified());
    EXPECT_FALSE(fresh.Compose->document()->isUndoAvailable());
    EXPECT_EQ(fresh.Compose->document()->firstBlock().blockFormat().bottomMargin(), body.bottomMargin());
}

// Every mnemonic of the window's menu bar and labelled boxes is its own: Alt+T reaches the Tools menu.
TEST_F(Editor, MnemonicsOfMenusAndBoxesDiffer)
{
    project();
    TfrmEditor &e = editor();
    auto mnemonic = [](const QString &text) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('&')) {
                if (text.at(i + 1) != QLatin1Char('&'))
                    return text.at(i + 1).toLower();
                ++i;
            }
        }
        return QChar();
    };
    QMap<QChar, QStringList> owners;
    for (QAction *menu : e.MenuBar->actions())
        if (const QChar key = mnemonic(menu->text()); !key.isNull())
            owners[key] << menu->text();
    for (QLabel *label : e.findChildren<QLabel *>())
        if (const QChar key = mnemonic(label->text()); !key.isNull() && label->buddy() && label->window() == &e)
            owners[key] << label->text();
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.value().join(", ").toStdString();
    EXPECT_EQ(e.lblTitle->text(), "Tit&le:");
    EXPECT_EQ(e.lblTitle->buddy(), e.txtTitle);
}

} // namespace
