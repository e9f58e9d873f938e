/*
 * Tests spell checking in the editor: how SpellWords cuts text into words, the live marks
 * TComposeHighlighter lays on a document, the suggestion popup, the TfrmSpellCheck dialog's walk
 * and window placement, its options and their storage, and the system dictionary with the
 * thesaurus. SpellFixture writes a small dictionary into a temporary directory and points the
 * global modSpellCheck at the checker it loads; TearDown clears that pointer before the fixture
 * destroys the checker. ScriptedPrompts answers message boxes with Ok and records their text, and
 * WhenModal scripts a dialog that is shown modally. MisspeltMarks lists the marked text of a
 * document in document order, as the expected lists show.
 */
#include "SpellMarks.h"

#include "common/ModalDriver.h"
#include "common/QtPrinters.h"
#include "common/ScriptedPrompts.h"
#include "store/Config.h"
#include "store/DocumentPanes.h"
#include "store/DocumentStyles.h"
#include "store/WFXml.h"
#include "workspace/app/ModSpellCheck.h"
#include "workspace/app/Preferences.h"
#include "workspace/editor/EditorSpelling.h"
#include "workspace/editor/Readability.h"
#include "workspace/editor/Thesaurus.h"
#include "workspace/print/RVPrintEnhanced.h"
#include "workspace/print/RtfWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// A dictionary of a few words, written by the test, and modSpellCheck made from it for the test's length.
class SpellFixture : public ::testing::Test
{
protected:
    // Holds the dictionary files and learned.dic, which survives a reload so a second checker can
    // read back the words the first one learned.
    QTemporaryDir dir;
    // Owns the checker that modSpellCheck points at.
    std::unique_ptr<TmodSpellCheck> spell;

    void SetUp() override
    {
        // Hunspell affix file: UTF-8 text, and the TRY letters, apostrophe included, from which
        // suggestions are built.
        write("tiny.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ'\n");
        // The first line is the entry count, 12, matching the words below; "the" and "The" are
        // both listed.
        write("tiny.dic", "12\nthe\ncat\nsat\non\nmat\ndon't\nremember\nhouse\nhorse\nwe\nold\nThe\n");
        load();
    }
    void TearDown() override
    {
        modSpellCheck = nullptr;
    }
    void load(const QString &Base = QString())
    {
        // Cleared before the old checker is replaced and destroyed, so the global never points at
        // a freed one, even when the assertion below fails.
        modSpellCheck = nullptr;
        // An empty Base means the test dictionary; the second path names nothing the fixture
        // writes, and learned words go to learned.dic in the same directory.
        spell = std::make_unique<TmodSpellCheck>(Base.isEmpty() ? dir.filePath("tiny") : Base, dir.filePath("none"),
                                                 dir.filePath("learned.dic"));
        ASSERT_TRUE(spell->SpellingReady());
        modSpellCheck = spell.get();
    }
    void write(const QString &Name, const QByteArray &Text)
    {
        QFile f(dir.filePath(Name));
        f.open(QIODevice::WriteOnly);
        f.write(Text);
    }
};

TEST(EditorSpellingWords, WordsAreCutAsTheCheckerWantsThem)
{
    struct Case {
        QString text;
        QStringList checkAs;
        QStringList previous;
    } cases[] = {
        {"we don’t remember", {"we", "don't", "remember"}, {"", "we", "don't"}},
        {"the the cat.", {"the", "the", "cat."}, {"", "the", "the."}},
        {"etc. etc", {"etc.", "etc"}, {"", ""}},
        {"'quoted' words", {"quoted", "words"}, {"", ""}},
        {"Room 101b, 2nd", {"Room", "101b", "2nd"}, {"", "Room", ""}},
        {QString("one\u2028two \uFFFC three"), {"one", "two", "three"}, {"", "one", ""}},
        {"café naïve", {"café", "naïve"}, {"", "café"}},
    };
    // CheckAs turns the curly apostrophe into a straight one and drops surrounding quotes but
    // keeps a trailing period, as in "cat." and "etc."; Previous is empty at the start and after a
    // comma, a closing quote, "etc." and the object character, but not after a line separator.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList checkAs, previous;
        for (const TSpellWord &w : SpellWords(c.text)) {
            checkAs << w.CheckAs;
            previous << w.Previous;
        }
        EXPECT_EQ(checkAs, c.checkAs);
        EXPECT_EQ(previous, c.previous);
    }
    // Positions cover the word as written, apostrophe and all.
    const QList<TSpellWord> w = SpellWords("we don’t");
    // Start and Length index the text as written: "don’t" begins at 3 and spans 5 characters with
    // its curly apostrophe, though CheckAs holds the straight form.
    EXPECT_EQ(w[1].Start, 3);
    EXPECT_EQ(w[1].Length, 5);
}

TEST_F(SpellFixture, LiveMarksComeAndGoAndNeverReachTheDocument)
{
    TWFConfig config(nullptr);
    TWFStyleSheet styles;
    BuildStyles(styles, config, false);
    QTextEdit edit;
    // Fills the document from pane items through TWFRichPane, so rich.items() can be inspected
    // after saving.
    TWFRichPane rich(edit.document(), &styles);
    TWFPaneItem item;
    item.Text = "the cat sat on the mat";
    rich.appendItem(item);
    item.Text = "we rememebr the the old hous";
    rich.appendItem(item);
    item.Text = "we don’t";
    rich.appendItem(item);
    rich.format();
    // Cleared so that the isModified check below shows the marking alone changed nothing.
    edit.document()->setModified(false);

    const int undoSteps = edit.document()->availableUndoSteps();
    TComposeHighlighter live;
    live.setActive(edit.document());
    // In the second paragraph "rememebr", the second "the" of "the the" and "hous" are marked; "we
    // don’t" is not, since it is checked with a straight apostrophe.
    EXPECT_EQ(MisspeltMarks(edit.document()), QStringList({"rememebr", "the", "hous"}));
    // Marking is not an edit: the topic does not count as changed, and there is nothing more to undo.
    EXPECT_FALSE(edit.document()->isModified());
    EXPECT_EQ(edit.document()->availableUndoSteps(), undoSteps);
    // Typing re-checks the paragraph.
    QTextCursor c(edit.document()->firstBlock());
    c.movePosition(QTextCursor::EndOfBlock);
    // Typing at the end of the first paragraph adds "matt", listed first as it comes first in the
    // document.
    c.insertText(" matt");
    EXPECT_EQ(MisspeltMarks(edit.document()), QStringList({"matt", "rememebr", "the", "hous"}));
    // Five backspaces remove " matt" again, and its mark goes with it.
    for (int i = 0; i < 5; ++i)
        c.deletePreviousChar();
    EXPECT_EQ(MisspeltMarks(edit.document()), QStringList({"rememebr", "the", "hous"}));

    // What is saved, printed or written as RTF has no mark.
    QByteArray xml;
    {
        QBuffer b(&xml);
        b.open(QIODevice::WriteOnly);
        TWFXml w;
        w.Composer = &rich;
        w.SaveToStream(b);
    }
    // No underline reaches the saved XML, and every item keeps style 0.
    EXPECT_FALSE(xml.contains("underline"));
    for (const TWFPaneItem &i : rich.items())
        EXPECT_EQ(i.TextStyle, 0);
    TRVPrintEnhanced print;
    print.AssignSource(edit.document(), styles);
    // The print copy is made from the marked live document yet carries none of its marks.
    print.FormatPages();
    EXPECT_TRUE(MisspeltMarks(print.Document()).isEmpty());
    QTemporaryDir out;
    ASSERT_TRUE(print.WriteRTF(out.filePath("t.rtf")));
    QFile rtf(out.filePath("t.rtf"));
    rtf.open(QIODevice::ReadOnly);
    const QByteArray rtfText = rtf.readAll();
    EXPECT_TRUE(rtfText.contains("rememebr"));
    EXPECT_FALSE(rtfText.contains("\\ul"));

    // Switched off: every mark goes, and the document is not modified by it.
    live.setActive(nullptr);
    EXPECT_TRUE(MisspeltMarks(edit.document()).isEmpty());
    live.setActive(edit.document());
    // Switching back on marks the same three words again.
    EXPECT_EQ(MisspeltMarks(edit.document()).size(), 3);
    live.setActive(nullptr);
    EXPECT_FALSE(live.isActive());
}

TEST_F(SpellFixture, PopupOffersTheSuggestionsOfAMarkedWord)
{
    QTextEdit edit;
    edit.setPlainText("the hous zqxjkv cat");
    TComposeHighlighter live;
    live.setActive(edit.document());
    QMenu menu;
    // An item left from before, so an empty menu afterwards shows the popup clears what it is
    // given.
    menu.addAction("left over");
    auto caret = [&](int At) {
        QTextCursor c = edit.textCursor();
        c.setPosition(At);
        edit.setTextCursor(c);
    };

    // A correct word: an empty menu.
    caret(1);
    PopUpComposerPopup(&menu, &edit, &live);
    EXPECT_TRUE(menu.actions().isEmpty());

    // A misspelt word: it is selected, and the suggestions come in the checker's order.
    caret(6);
    PopUpComposerPopup(&menu, &edit, &live);
    EXPECT_EQ(edit.textCursor().selectedText(), "hous");
    QStringList captions;
    for (QAction *a : menu.actions())
        captions << a->text();
    EXPECT_EQ(captions, spell->Suggest("hous"));
    ASSERT_TRUE(captions.contains("house"));
    // Triggering a suggestion replaces the selected word with it.
    menu.actions()[captions.indexOf("house")]->trigger();
    EXPECT_EQ(edit.toPlainText(), "the house zqxjkv cat");

    // No suggestion at all: one disabled item.
    caret(12);
    PopUpComposerPopup(&menu, &edit, &live);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text(), "(no suggestions)");
    EXPECT_FALSE(menu.actions()[0]->isEnabled());

    // Live spelling off: nothing is marked, so nothing is offered.
    live.setActive(nullptr);
    // The same misspelt word, but with no marks there is nothing to offer.
    caret(12);
    PopUpComposerPopup(&menu, &edit, &live);
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(SpellFixture, SpellCheckDialogWalksTheWholeText)
{
    // Answers the completion message and records it, which is how the end of a check is seen.
    ScriptedPrompts prompts(QMessageBox::Ok);
    QWidget window;
    QTextEdit edit(&window);
    window.show();

    // Nothing misspelt: the dialog is never shown, the user is told.
    edit.setPlainText("the cat sat on the mat");
    {
        TfrmSpellCheck dialog(&edit, &window);
        // Start returns false when nothing is misspelt, and the dialog stays hidden.
        EXPECT_FALSE(dialog.Start());
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(prompts.asked, QStringList({TfrmSpellCheck::CompleteMessage()}));
    }
    prompts.asked.clear();

    // It starts at the caret's word and comes round to the top.
    edit.setPlainText("the kat sat\non teh mat\nthe the hous");
    QTextCursor c = edit.textCursor();
    // Position 13 lies in "on", a correct word, so the first word shown is "teh" after it; "kat",
    // before the caret, comes only once the walk wraps to the top.
    c.setPosition(13); // in "teh"
    edit.setTextCursor(c);
    TfrmSpellCheck dialog(&edit, &window);
    ASSERT_TRUE(dialog.Start());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.currentWord(), "teh");
    EXPECT_EQ(edit.textCursor().selectedText(), "teh");
    EXPECT_TRUE(dialog.txtContext->toPlainText().contains("on teh mat"));
    // Change to another misspelt word: it is checked again and shown again.
    dialog.txtChangeTo->setText("thhe");
    dialog.Change();
    EXPECT_EQ(dialog.currentWord(), "thhe");
    dialog.txtChangeTo->setText("the");
    dialog.Change();
    // The repeated word.
    EXPECT_EQ(dialog.currentWord(), "the");
    EXPECT_EQ(dialog.lblReason->text(), "Repeated word:");
    dialog.txtChangeTo->clear();
    // With the change-to box empty, Change deletes the repeated word together with one space,
    // turning "the the hous" into "the hous".
    dialog.Change();
    EXPECT_EQ(edit.toPlainText(), "the kat sat\non the mat\nthe hous");
    EXPECT_EQ(dialog.currentWord(), "hous");
    EXPECT_EQ(dialog.lstSuggestions->item(0)->text(), spell->Suggest("hous").value(0));
    // Add learns "hous" into learned.dic and moves on.
    dialog.Add();
    // Round to the top.
    EXPECT_EQ(dialog.currentWord(), "kat");
    // Closed and opened again, it starts afresh at the caret, which stayed at the word shown last.
    dialog.close();
    EXPECT_TRUE(dialog.Start());
    // Closing left the caret on "kat", so Start picks it up first.
    EXPECT_EQ(dialog.currentWord(), "kat");
    // Ignoring the last word ends the walk: the dialog hides and the completion message is shown
    // once.
    dialog.Ignore();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(prompts.asked, QStringList({TfrmSpellCheck::CompleteMessage()}));

    // The added word is known in the next run.
    load();
    EXPECT_TRUE(modSpellCheck->CheckWord("hous"));
    EXPECT_EQ(modSpellCheck->LearnedWords(), QStringList({"hous"}));
}

// The check shows each word selected; once it ends, however it ends, the selection it made is gone, so
// what comes next (the readability check) measures the whole text unless the user selects some.
TEST_F(SpellFixture, TheCheckLeavesNoSelectionOfItsOwnBehind)
{
    const QString text = "the cat sat on the mat\nwe remember the old hous\nthe horse sat on the mat";
    // Counts through a readability dialog whose source is the editor; with a selection its
    // SourceItems cover only the selected paragraphs, otherwise the whole text.
    const auto measured = [](QTextEdit &Edit) {
        TfrmReadability readability;
        readability.Source = &Edit;
        const TReadabilityCounter count = CountReadability(readability.SourceItems());
        return QStringLiteral("%1 words, %2 paragraphs").arg(count.Words).arg(count.Paragraphs);
    };
    const struct {
        const char *how;
        std::function<void(TfrmSpellCheck &)> end;
    } endings[] = {
        {"to its end", [](TfrmSpellCheck &d) { d.Ignore(); }},
        {"closed by the user", [](TfrmSpellCheck &d) { d.close(); }},
        {"left with Esc", [](TfrmSpellCheck &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const auto &ending : endings) {
        SCOPED_TRACE(ending.how);
        ScriptedPrompts prompts(QMessageBox::Ok);
        QWidget window;
        QTextEdit edit(&window);
        window.show();
        edit.setPlainText(text);
        TfrmSpellCheck dialog(&edit, &window);
        ASSERT_TRUE(dialog.Start());
        // With the caret at the start, "hous" on the second line is the first misspelt word.
        ASSERT_EQ(dialog.currentWord(), "hous");
        ending.end(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(edit.textCursor().hasSelection());
        // Six, five and six words across the three lines, so no selection made by the check is
        // left narrowing the count.
        EXPECT_EQ(measured(edit), "17 words, 3 paragraphs");
        // A selection of the user's own still narrows the count to its paragraphs.
        QTextCursor c(edit.document());
        c.setPosition(4);
        c.setPosition(7, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
        // Positions 4 to 7 select "cat", in the first paragraph of six words.
        EXPECT_EQ(measured(edit), "6 words, 1 paragraphs");
    }
}

// The check shows each word selected in the text and its window must not hide it: wherever the window
// was, it is moved clear of the word shown, on the screen, and a window that hides nothing stays where
// the user put it.
TEST_F(SpellFixture, TheCheckWindowNeverHidesTheWordItShows)
{
    ScriptedPrompts prompts(QMessageBox::Ok);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    // The window fills the available screen, so any word shown in the editor is on screen.
    window.setGeometry(screen);
    QTextEdit edit(&window);
    edit.setGeometry(window.rect());
    // No wrapping keeps one text line to one visual line, so row.line picks a screen row.
    edit.setLineWrapMode(QTextEdit::NoWrap);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    const QFontMetrics metrics(edit.font());
    // One line fewer than fit, so the last line is fully visible.
    const int lines = edit.viewport()->height() / metrics.lineSpacing() - 1;
    // Half the width measured in 'm' widths, so a padded line stays within the view.
    const int columns = edit.viewport()->width() / metrics.horizontalAdvance(QLatin1Char('m')) / 2;
    ASSERT_GE(lines, 10);
    // The word shown, where it stands in the text.
    const auto wordRect = [&edit](const TfrmSpellCheck &dialog) {
        QTextCursor word = edit.textCursor();
        QTextCursor from(edit.document()), to(edit.document());
        from.setPosition(word.selectionStart());
        to.setPosition(word.selectionEnd());
        // The cursor rectangles at both ends of the selection, united, bound the word; mapping the
        // top-left to global coordinates gives its screen rectangle.
        const QRect local = edit.cursorRect(from).united(edit.cursorRect(to));
        EXPECT_EQ(word.selectedText(), dialog.currentWord());
        return QRect(edit.viewport()->mapToGlobal(local.topLeft()), local.size());
    };
    const struct {
        const char *where;
        int line;
        bool atEnd;
    } table[] = {{"first line, left", 0, false},
                 {"middle, left", lines / 2, false},
                 {"middle, right", lines / 2, true},
                 {"last line, right", lines - 1, true},
                 {"last line, left", lines - 1, false}};
    // Rows put the word at the left or right end of the first, middle and last lines, covering the
    // screen's edges and centre.
    for (const auto &row : table) {
        SCOPED_TRACE(row.where);
        QStringList text;
        for (int i = 0; i < lines; ++i) {
            QString line = QStringLiteral("the cat sat on the mat");
            while (line.size() < columns)
                line += QStringLiteral(" the mat");
            if (i == row.line)
                line = row.atEnd ? line + QStringLiteral(" hous") : QStringLiteral("hous ") + line;
            text << line;
        }
        edit.setPlainText(text.join(QLatin1Char('\n')));
        edit.moveCursor(QTextCursor::Start);
        TfrmSpellCheck dialog(&edit, &window);
        // Put where it hides the word: right over it.
        bool moved = false;
        QRect word;
        // Round 0 starts from where the dialog first opens; round 1 starts after it was centred
        // over the word, so both runs must end clear of the word and on screen.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(dialog.Start());
            ASSERT_EQ(dialog.currentWord(), "hous");
            word = wordRect(dialog);
            ASSERT_TRUE(screen.contains(word)) << "the word is on the screen";
            EXPECT_FALSE(dialog.frameGeometry().intersects(word))
                << "window " << ::testing::PrintToString(dialog.frameGeometry()) << " over the word "
                << ::testing::PrintToString(word);
            EXPECT_TRUE(screen.contains(dialog.frameGeometry()))
                << ::testing::PrintToString(dialog.frameGeometry()) << " off " << ::testing::PrintToString(screen);
            if (round == 0) {
                dialog.close();
                dialog.move(word.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
                moved = true;
            }
        }
        ASSERT_TRUE(moved);
        // Put where it hides nothing, it stays there.
        dialog.close();
        // The corner of the screen farthest from the word.
        const QSize size = dialog.frameGeometry().size();
        // QRect's right() and bottom() are the last pixel inside, hence the +1: a window of width
        // w placed at right() + 1 - w ends exactly at the edge. The corner lies on the side
        // opposite the word's centre.
        const QPoint clear(word.center().x() < screen.center().x() ? screen.right() + 1 - size.width() : screen.left(),
                           word.center().y() < screen.center().y() ? screen.bottom() + 1 - size.height() : screen.top());
        dialog.move(clear);
        ASSERT_FALSE(dialog.frameGeometry().intersects(word));
        ASSERT_TRUE(dialog.Start());
        // A window already clear of the word is not moved.
        EXPECT_EQ(dialog.pos(), clear);
        dialog.close();
    }
}

TEST_F(SpellFixture, ChangeAllAndIgnoreAll)
{
    ScriptedPrompts prompts(QMessageBox::Ok);
    QWidget window;
    QTextEdit edit(&window);
    window.show();
    edit.setPlainText("teh cat, teh mat; zork on zork");
    TfrmSpellCheck dialog(&edit, &window);
    ASSERT_TRUE(dialog.Start());
    EXPECT_EQ(dialog.currentWord(), "teh");
    dialog.txtChangeTo->setText("the");
    // Both "teh"s change at once, and the walk goes on to the first "zork".
    dialog.ChangeAll();
    EXPECT_EQ(dialog.currentWord(), "zork");
    EXPECT_EQ(edit.toPlainText(), "the cat, the mat; zork on zork");
    // Ignore All skips the second "zork" too, so the check completes.
    dialog.IgnoreAll();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(prompts.asked, QStringList({TfrmSpellCheck::CompleteMessage()}));
}

TEST_F(SpellFixture, OptionsChangeWhatIsReportedAndSurviveARestart)
{
    // Settings go to the temporary directory so the test neither reads nor changes the user's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    TPreferences prefs;
    // Points the global Preferences at a local instance for this test; it is set back to null at
    // the end.
    Preferences = &prefs;

    QTextEdit edit;
    edit.setPlainText("THE cat cat HOUS hous2 THe");
    TComposeHighlighter live;
    live.setActive(edit.document());
    // With default options the second "cat" is a repeat, "HOUS" an all-capital misspelling,
    // "hous2" holds a digit and "THe" has two leading capitals; "THE" is not marked.
    EXPECT_EQ(MisspeltMarks(edit.document()), QStringList({"cat", "HOUS", "hous2", "THe"}));

    WhenModal<TfrmSpellOptions>([](TfrmSpellOptions *d) {
        EXPECT_TRUE(d->chkRepeated->isChecked());
        EXPECT_FALSE(d->chkIgnoreUpcase->isChecked());
        d->chkIgnoreUpcase->setChecked(true);
        d->chkIgnoreNumbers->setChecked(true);
        d->chkRepeated->setChecked(false);
        d->chkDoubleCapitals->setChecked(false);
        d->accept();
    });
    // The scripted handler above accepts the dialog, and the call reports success.
    ASSERT_TRUE(ConfigureSpellCheck(nullptr));
    live.rehighlight();
    // Each of the four switched options accounts for one of the four marks, so none is left.
    EXPECT_TRUE(MisspeltMarks(edit.document()).isEmpty()) << MisspeltMarks(edit.document()).join(",").toStdString();

    // A new run reads them back.
    load();
    // The stored options are applied to the new checker from the preferences.
    modSpellCheck->SetOptions(ReadSpellOptions(prefs));
    const TSpellOptions o = modSpellCheck->Options();
    EXPECT_TRUE(o.IgnoreUpcase);
    EXPECT_TRUE(o.IgnoreNumbers);
    EXPECT_FALSE(o.Repeated);
    EXPECT_FALSE(o.DoubleCapitals);
    // PrimaryOnly was not touched in the dialog and stays off.
    EXPECT_FALSE(o.PrimaryOnly);
    Preferences = nullptr;
}

// Checking a whole long document again (a word learned, the options changed) keeps the pane where the
// user was reading, and marks what it must in every paragraph.
TEST_F(SpellFixture, CheckingEverythingAgainKeepsTheViewWhereItWas)
{
    QTextEdit edit;
    edit.resize(400, 300);
    QStringList paragraphs;
    // Each of the 3000 paragraphs ends in "hous", so each holds at least one mark.
    for (int i = 0; i < 3000; ++i)
        paragraphs << QStringLiteral("the cat sat on the mat %1 hous").arg(i);
    edit.setPlainText(paragraphs.join(QLatin1Char('\n')));
    TComposeHighlighter live;
    edit.show();
    live.setActive(edit.document());
    // Runs pending events before the marks are counted.
    QApplication::processEvents();
    const qsizetype marked = MisspeltMarks(edit.document()).size();
    EXPECT_GE(marked, 3000);

    QScrollBar *bar = edit.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    const int value = bar->value();
    // The document position under the viewport's top-left corner tells what the user sees,
    // independent of the scroll bar's scale.
    const int topPosition = edit.cursorForPosition(QPoint(1, 1)).position();
    ASSERT_GT(topPosition, 1000);

    ASSERT_TRUE(modSpellCheck->AddWord(QStringLiteral("hous")));
    live.checkAll();
    // Checked both right away and after events run, so a later scroll would also be caught.
    EXPECT_EQ(bar->value(), value);
    EXPECT_EQ(edit.cursorForPosition(QPoint(1, 1)).position(), topPosition);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), value);
    EXPECT_EQ(edit.cursorForPosition(QPoint(1, 1)).position(), topPosition);
    // Exactly the 3000 "hous" marks go; every other mark stays.
    EXPECT_EQ(MisspeltMarks(edit.document()).size(), marked - 3000);
}

TEST(EditorSpellingReal, TheSystemDictionaryMarksTheUsualMistakes)
{
    QTemporaryDir dir;
    // The installed dictionary and thesaurus, with learned words kept in a temporary file.
    TmodSpellCheck spell(TmodSpellCheck::DefaultDictionaryBase(), TmodSpellCheck::DefaultThesaurusBase(),
                         dir.filePath("learned.dic"));
    ASSERT_TRUE(spell.SpellingReady());
    // The checker lives on the stack, so the global is cleared before the test returns.
    modSpellCheck = &spell;
    QTextEdit edit;
    edit.setPlainText("We didn’t recieve the letter untill Tuesday, etc. It's the the end.");
    TComposeHighlighter live;
    live.setActive(edit.document());
    QStringList marked;
    // Each format range of the single paragraph's layout is one mark, read back as the text it
    // covers.
    for (const QTextLayout::FormatRange &r : edit.document()->firstBlock().layout()->formats())
        marked << edit.document()->firstBlock().text().mid(r.start, r.length);
    // "didn’t", "etc." and "It's" pass, while the second "the" of "the the" is marked.
    EXPECT_EQ(marked, QStringList({"recieve", "untill", "the"}));

    // The thesaurus on the caret's word.
    QTextCursor c = edit.textCursor();
    // One past the start of "end", so the caret is inside the word.
    c.setPosition(edit.toPlainText().indexOf("end") + 1);
    edit.setTextCursor(c);
    WhenModal<TfrmThesaurus>([](TfrmThesaurus *d) {
        EXPECT_EQ(d->txtLookedUp->text(), "end");
        EXPECT_GT(d->lstMeanings->count(), 1);
        EXPECT_GT(d->lstWords->count(), 0);
        // A double click looks the word up.
        QListWidgetItem *first = d->lstWords->item(0);
        const QString word = first->text();
        // Emits the list's double-click signal directly, as a mouse double click would.
        emit d->lstWords->itemDoubleClicked(first);
        EXPECT_EQ(d->txtLookedUp->text(), word);
        d->txtReplaceWith->setText("finish");
        d->btnReplace->click();
    });
    // The replacement lands on the word at the caret; the earlier "the the" is untouched.
    EXPECT_TRUE(ThesaurusOnCaret(&edit, nullptr));
    EXPECT_TRUE(edit.toPlainText().endsWith("the the finish."));
    modSpellCheck = nullptr;
}

} // namespace
