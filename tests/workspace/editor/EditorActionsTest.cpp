#include "SpellMarks.h"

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
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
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
