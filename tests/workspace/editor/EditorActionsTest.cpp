#include "SpellMarks.h"

#include "common/FullDisk.h"
#include "common/ModalDriver.h"
#include "common/QtPrinters.h"
#include "common/ScriptedPrompts.h"
#include "workspace/app/ModSpellCheck.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/editor/Editor.h"
#include "workspace/editor/EditorActions.h"
#include "workspace/editor/EditorCommands.h"
#include "workspace/editor/EditorSearch.h"
#include "workspace/editor/EditorSpelling.h"
#include "workspace/editor/Organizer.h"
#include "workspace/editor/RichEdit.h"
#include "workspace/print/PrintFixture.h"
#include "workspace/print/PrintPreview.h"
#include "workspace/print/RVPrintEnhanced.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

using namespace printfixture;

// An editor window over no project, shown and active, with the system dictionary as modSpellCheck.
class EditorWindow : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<TmodSpellCheck> spell;
    std::unique_ptr<TfrmEditor> editor;

    void SetUp() override
    {
        spell = std::make_unique<TmodSpellCheck>(TmodSpellCheck::DefaultDictionaryBase(),
                                                 TmodSpellCheck::DefaultThesaurusBase(), dir.filePath("learned.dic"));
        modSpellCheck = spell.get();
        editor = std::make_unique<TfrmEditor>(nullptr, nullptr);
        editor->show();
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get(), 60000));
    }
    void TearDown() override
    {
        editor->Modified = false;
        // Closed before it goes, as the program does with every editor.
        editor->hide();
        QApplication::processEvents();
        editor.reset();
        modSpellCheck = nullptr;
    }
    void focus(QWidget *W)
    {
        W->setFocus();
        QApplication::processEvents();
        editor->UpdateModified();
    }
    // The pane holds Text, with live spelling on as the window shows.
    void showWithText(const QString &Text)
    {
        editor->hide();
        editor->Compose->setPlainText(Text);
        editor->actLiveSpell->setChecked(true);
        editor->show();
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get(), 60000));
        focus(editor->Compose);
    }
    // F7 in the pane, as the user presses it with the editor in front.
    TfrmSpellCheck *pressF7()
    {
        editor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get(), 60000));
        QTest::keyClick(editor->Compose, Qt::Key_F7);
        return editor->Commands->spellCheckDialog();
    }
    QStringList marks() const { return MisspeltMarks(editor->Compose->document()); }
};

TEST_F(EditorWindow, StyleAndAlignmentActionsFollowTheCaret)
{
    QTextEdit *pane = editor->Compose;
    pane->setPlainText("one two");
    QTextCursor c(pane->document());
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    pane->setTextCursor(c);
    focus(pane);
    ASSERT_TRUE(editor->actFormatBold->isEnabled());
    editor->actFormatBold->trigger();
    editor->actFormatCenter->trigger();
    c.setPosition(6);
    pane->setTextCursor(c);
    editor->UpdateModified();
    EXPECT_TRUE(editor->actFormatBold->isChecked());
    EXPECT_TRUE(editor->actFormatCenter->isChecked());
    EXPECT_FALSE(editor->actFormatLeft->isChecked());
    c.setPosition(2);
    pane->setTextCursor(c);
    editor->UpdateModified();
    EXPECT_FALSE(editor->actFormatBold->isChecked());
    const QList<TWFPaneItem> items = editor->Composer->items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].TextStyle, 8);

    // Remove Page Break is enabled only in a paragraph that starts a page.
    EXPECT_FALSE(editor->actInsertRemovePageBreak->isEnabled());
    editor->actInsertPageBreak->trigger();
    editor->UpdateModified();
    EXPECT_TRUE(editor->actInsertRemovePageBreak->isEnabled());
    editor->actInsertRemovePageBreak->trigger();
    editor->UpdateModified();
    EXPECT_FALSE(editor->actInsertRemovePageBreak->isEnabled());
}

TEST_F(EditorWindow, ClipboardCommandsFollowTheFocus)
{
    editor->txtTitle->setText("Summer at the farm");
    editor->Compose->setPlainText("Pane text");
    QStandardItem *item = editor->Organizer->outline().addNode(nullptr);
    TWFOutlineTree::setText(item, "A point");
    QClipboard *clip = QApplication::clipboard();

    // The title box with selected text: Ctrl+C copies it.
    focus(editor->txtTitle);
    editor->txtTitle->setSelection(0, 6);
    editor->UpdateModified();
    EXPECT_TRUE(editor->actEditCopy->isEnabled());
    EXPECT_TRUE(editor->actEditPaste->isEnabled());
    editor->actEditCopy->trigger();
    EXPECT_EQ(clip->text(), "Summer");

    // The outline with a selected item: Ctrl+C copies the item.
    focus(editor->Organizer->Tree);
    editor->Organizer->selectItems({item});
    editor->UpdateModified();
    EXPECT_TRUE(editor->actEditCut->isEnabled());
    QTest::keyClick(editor->Organizer->Tree, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clip->text(), OutlineCopyText({item}));

    // The pane: Select All and Copy act on it.
    focus(editor->Compose);
    EXPECT_FALSE(editor->actEditCopy->isEnabled());
    editor->actEditSelectAll->trigger();
    editor->UpdateModified();
    EXPECT_TRUE(editor->actEditCopy->isEnabled());
    editor->actEditCopy->trigger();
    EXPECT_EQ(clip->text(), "Pane text");

    // Another control: Paste and Select All off, Cut and Copy as they were.
    focus(editor->cbxStatus);
    EXPECT_FALSE(editor->actEditPaste->isEnabled());
    EXPECT_FALSE(editor->actEditSelectAll->isEnabled());
    EXPECT_TRUE(editor->actEditCopy->isEnabled());
}

TEST_F(EditorWindow, PicturesFromAFileAndFromThePasteAreOfferedSmaller)
{
    ScriptedPrompts prompts;
    const QString file = dir.filePath("photo.jpg");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(JpegBytes(2400, 1800));
    }
    focus(editor->Compose);
    ASSERT_TRUE(editor->actInsertPicture->isEnabled());
    prompts.fileNames = {file};
    prompts.answers = {QMessageBox::Yes};
    editor->actInsertPicture->trigger();
    EXPECT_EQ(prompts.asked, QStringList({MsgPictureVeryLarge}));
    // Cancelled dialog: nothing.
    editor->actInsertPicture->trigger();

    // A picture on the clipboard, pasted: the same question.
    QImage big(3000, 1000, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    QApplication::clipboard()->setImage(big);
    prompts.answers = {QMessageBox::Yes};
    editor->actEditPaste->trigger();
    EXPECT_EQ(prompts.asked.size(), 2);
    QList<QSize> sizes;
    for (const TWFPaneItem &i : editor->Composer->items())
        if (i.Kind == TWFItemKind::Picture)
            sizes << QImage::fromData(i.Picture.Data).size();
    EXPECT_EQ(sizes, QList<QSize>({QSize(1600, 1200), QSize(1600, 533)}));
}

TEST_F(EditorWindow, LiveSpellingStartsOnShowAndTheSwitchClearsIt)
{
    editor->hide();
    editor->Compose->setPlainText("We recieve letters untill Tuesday.");
    editor->actLiveSpell->setChecked(true);
    editor->show();
    EXPECT_EQ(MisspeltMarks(editor->Compose->document()), QStringList({"recieve", "untill"}));
    editor->actLiveSpell->trigger(); // off
    EXPECT_FALSE(editor->actLiveSpell->isChecked());
    EXPECT_TRUE(MisspeltMarks(editor->Compose->document()).isEmpty());
    editor->actLiveSpell->trigger(); // on again
    EXPECT_EQ(MisspeltMarks(editor->Compose->document()).size(), 2);

    // The popup on a marked word lists the suggestions; elsewhere it stays empty.
    QTextCursor c(editor->Compose->document());
    c.setPosition(5);
    editor->Compose->setTextCursor(c);
    const QPoint at = editor->Compose->cursorRect().center();
    editor->Commands->PopUpComposerPopup(at);
    ASSERT_FALSE(editor->PopUpComposer->actions().isEmpty());
    EXPECT_EQ(editor->PopUpComposer->actions()[0]->text(), spell->Suggest("recieve").value(0));
    editor->PopUpComposer->actions()[0]->trigger();
    EXPECT_TRUE(editor->Compose->toPlainText().startsWith("We receive letters"));
    c.setPosition(1);
    editor->Compose->setTextCursor(c);
    editor->Commands->PopUpComposerPopup(editor->Compose->cursorRect().center());
    EXPECT_TRUE(editor->PopUpComposer->actions().isEmpty());
}

// Each Spell Check walks the whole text once from the caret, wherever an earlier check stopped: words typed
// since, before the place where it stopped, are offered too, and "complete" is said only after them.
TEST_F(EditorWindow, EachSpellCheckWalksTheWholeTextFromTheCaret)
{
    ScriptedPrompts prompts(QMessageBox::Ok);
    showWithText("We went to the farm in the summer.\nThe barn was red.\nGrandmother baked bread every mornig.");
    QTextEdit *pane = editor->Compose;
    QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
    TfrmSpellCheck *dialog = pressF7();
    ASSERT_TRUE(dialog && dialog->isVisible());
    // The last word of the text that is misspelt; the user closes the dialog there.
    EXPECT_EQ(dialog->currentWord(), "mornig");
    dialog->btnClose->click();
    ASSERT_FALSE(dialog->isVisible());

    // Typed at the start of the second line; live spelling marks the three at once.
    pane->setTextCursor(QTextCursor(pane->document()->findBlockByNumber(1)));
    QTest::keyClicks(pane, "Zqxvt Wrnog teh ");
    EXPECT_EQ(marks(), QStringList({"Zqxvt", "Wrnog", "teh", "mornig"}));

    QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(pressF7(), dialog);
    QStringList offered;
    for (int i = 0; i < 10 && dialog->isVisible(); ++i) {
        offered << dialog->currentWord();
        dialog->btnIgnore->click();
    }
    EXPECT_EQ(offered, QStringList({"Zqxvt", "Wrnog", "teh", "mornig"}));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(prompts.asked, QStringList({TfrmSpellCheck::CompleteMessage()}));

    // From the caret in the middle, round through the top and back to it.
    QTextCursor c(pane->document()->findBlockByNumber(2));
    pane->setTextCursor(c);
    offered.clear();
    ASSERT_EQ(pressF7(), dialog);
    for (int i = 0; i < 10 && dialog->isVisible(); ++i) {
        offered << dialog->currentWord();
        dialog->btnIgnore->click();
    }
    EXPECT_EQ(offered, QStringList({"mornig", "Zqxvt", "Wrnog", "teh"}));
}

// Add on a disk that is full: the user is told why, and the word is not taken as learned: it stays marked,
// the dialog stays on it, and the check does not skip it. With room again, Add learns it.
TEST_F(EditorWindow, AWordThatCannotBeLearnedIsToldAndStaysMisspelt)
{
    ScriptedPrompts prompts(QMessageBox::Ok);
    showWithText("Grampaw came by.\nWe asked Grampaw about the farm.");
    EXPECT_EQ(marks(), QStringList({"Grampaw", "Grampaw"}));
    QTest::keyClick(editor->Compose, Qt::Key_Home, Qt::ControlModifier);
    TfrmSpellCheck *dialog = pressF7();
    ASSERT_TRUE(dialog && dialog->isVisible());
    ASSERT_EQ(dialog->currentWord(), "Grampaw");
    {
        TFullDisk disk(dir.path(), 0);
        dialog->btnAdd->click();
        EXPECT_GT(disk.Refused(), 0);
    }
    EXPECT_EQ(prompts.asked, QStringList({QStringLiteral("The word \"Grampaw\" could not be added to the dictionary.\n\n"
                                                         "%1 could not be written: No space left on device")
                                              .arg(QDir::toNativeSeparators(spell->WordListFile()))}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->currentWord(), "Grampaw");
    EXPECT_EQ(editor->Compose->textCursor().selectionStart(), 0) << "still on the first";
    EXPECT_EQ(marks(), QStringList({"Grampaw", "Grampaw"}));
    EXPECT_FALSE(spell->CheckWord("Grampaw"));
    EXPECT_TRUE(spell->LearnedWords().isEmpty());

    prompts.asked.clear();
    dialog->btnAdd->click();
    EXPECT_TRUE(spell->CheckWord("Grampaw"));
    EXPECT_TRUE(marks().isEmpty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(prompts.asked, QStringList({TfrmSpellCheck::CompleteMessage()}));
}

TEST_F(EditorWindow, FindNextAndTheEditorsSearchDialog)
{
    ScriptedPrompts prompts(QMessageBox::Ok);
    editor->Compose->setPlainText("apple pear apple");
    editor->actEditFindNext->trigger();
    EXPECT_TRUE(editor->dlgFindText->isVisible());
    EXPECT_EQ(editor->SearchDialog, editor->dlgFindText);
    editor->actEditFindReplace->trigger();
    EXPECT_EQ(editor->SearchDialog, editor->dlgFindReplace);
    EXPECT_FALSE(editor->dlgFindText->isVisible());
    editor->Commands->Search->dlgFindReplace->txtFind->setText("apple");
    editor->actEditFindNext->trigger();
    EXPECT_EQ(editor->Compose->textCursor().selectedText(), "apple");
    editor->actEditFindNext->trigger();
    EXPECT_EQ(editor->Compose->textCursor().selectionStart(), 11);
    editor->actEditFindNext->trigger();
    EXPECT_EQ(prompts.asked, QStringList({"\"apple\" was not found."}));
}

TEST_F(EditorWindow, PrintingHasATitleOnlyAfterAPreview)
{
    if (!HaveTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    const TWFStyleSheet sheet = Styles();
    LongDocument(*editor->Compose->document(), editor->Style);
    editor->txtTitle->setText("Grandmother Farm");
    ScriptedPrompts prompts;
    auto pdfPages = [&](const QString &Name) {
        const QString file = dir.filePath(Name);
        prompts.fileNames = {file};
        editor->actFileSavePDF->trigger();
        const ToolRun run = RunTool("pdftotext", {"-layout", file, "-"});
        EXPECT_EQ(run.exitCode, 0);
        QStringList pages = QString::fromUtf8(run.out).split('\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    };
    // No preview yet: no title.
    const QStringList before = pdfPages("before.pdf");
    ASSERT_GE(before.size(), 3);
    for (const QString &page : before)
        EXPECT_FALSE(page.contains("Grandmother Farm"));

    WhenModal<TfrmPrintPreview>([](TfrmPrintPreview *p) {
        EXPECT_GE(p->PageCount, 3);
        p->reject();
    });
    editor->actFilePrintPreview->trigger();
    EXPECT_EQ(editor->Print->DocumentTitle, "Grandmother Farm");
    // The preview's title stays for the PDF, also when the title box changes afterwards.
    editor->txtTitle->setText("Something else");
    const QStringList after = pdfPages("after.pdf");
    ASSERT_EQ(after.size(), before.size());
    for (const QString &page : after)
        EXPECT_TRUE(page.contains("Grandmother Farm"));
}

TEST_F(EditorWindow, PrinterSetUpShowsTheMarginsInUseAndPrintsWithThoseChosen)
{
    if (!HaveTool("pdftotext"))
        GTEST_SKIP() << "pdftotext is not installed";
    LongDocument(*editor->Compose->document(), editor->Style);
    ScriptedPrompts prompts;
    QMarginsF shown;
    prompts.pageSetupAnswers << [&](QPrinter &printer) {
        shown = printer.pageLayout().margins(QPageLayout::Millimeter);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return printer.setPageMargins(QMarginsF(30, 10, 20, 20), QPageLayout::Millimeter);
    };
    editor->actFilePrinterSetup->trigger();
    ASSERT_EQ(prompts.pageSetupsShown, 1);
    EXPECT_NEAR(shown.left(), 20, 0.01);
    EXPECT_NEAR(shown.top(), 20, 0.01);
    EXPECT_NEAR(shown.right(), 20, 0.01);
    EXPECT_NEAR(shown.bottom(), 20, 0.01);

    // The text of the first page starts 30 mm from the paper's left edge and 10 mm from its top.
    const QString file = dir.filePath("margins.pdf");
    prompts.fileNames = {file};
    editor->actFileSavePDF->trigger();
    const ToolRun run = RunTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", file, "-"});
    ASSERT_EQ(run.exitCode, 0);
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">Para)re");
    qreal left = 1e9, top = 1e9;
    for (auto it = word.globalMatch(QString::fromUtf8(run.out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        left = qMin(left, m.captured(1).toDouble());
        top = qMin(top, m.captured(2).toDouble());
    }
    const qreal pointsPerMM = 72 / 25.4;
    EXPECT_NEAR(left, 30 * pointsPerMM, 1.5);
    EXPECT_NEAR(top, 10 * pointsPerMM, 3);

    // Shown again, the set-up offers what is now in use.
    prompts.pageSetupAnswers << [&](QPrinter &printer) {
        shown = printer.pageLayout().margins(QPageLayout::Millimeter);
        return false;
    };
    editor->actFilePrinterSetup->trigger();
    EXPECT_NEAR(shown.left(), 30, 0.01);
    EXPECT_NEAR(shown.top(), 10, 0.01);
}

} // namespace
