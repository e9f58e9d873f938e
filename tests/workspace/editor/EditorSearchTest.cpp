/*
 * Checks TEditorSearch on a QTextEdit inside a shown window: Find in both directions with the case
 * and whole-word options, Replace All with its count message and undo, Replace on a matching
 * selection, and Find Next repeating whichever dialog searched last. Every table row builds its
 * own Fixture, so the caret, the dialogs and the prompt log start fresh each time. ScriptedPrompts
 * answers each message box with Ok and keeps its text in asked, which is how a "not found" or a
 * count is checked. Options reach the dialogs through setOptions and setReplaceText before each
 * search is run.
 */
#include "common/QtPrinters.h"
#include "common/ScriptedPrompts.h"
#include "workspace/editor/EditorSearch.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so the window exists before the pane is parented to it,
// and the pane exists before TEditorSearch is given it.
struct Fixture {
    QWidget window;
    QTextEdit *pane = new QTextEdit(&window);
    TEditorSearch search{pane, &window};
    ScriptedPrompts prompts{QMessageBox::Ok};

    explicit Fixture(const QString &Text)
    {
        pane->setPlainText(Text);
        window.show();
    }
    // Puts a bare caret at At and clears any selection, which sets where the next search starts.
    void caret(int At)
    {
        QTextCursor c = pane->textCursor();
        c.setPosition(At);
        pane->setTextCursor(c);
    }
    QString selected() const { return pane->textCursor().selectedText(); }
    int selStart() const { return pane->textCursor().selectionStart(); }
};

TEST(EditorSearch, FindGoesDownOrUpWithCaseAndWholeWord)
{
    const QString text = "The cat scattered. the CAT sat by the cathedral.";
    struct Case {
        const char *name;
        int from;
        // The case names read the four values as the text, searching down, match case and whole
        // word, in that order.
        TSearchOptions options;
        int expected; // start of the match, -1 none
    } cases[] = {
        {"down, any case", 0, {"cat", true, false, false}, 4},
        {"down again from after a match", 7, {"cat", true, false, false}, 9},
        {"down, whole word", 7, {"cat", true, false, true}, 23},
        {"down, match case", 7, {"CAT", true, true, false}, 23},
        {"down, whole word, match case finds none", 24, {"cat", true, true, true}, -1},
        {"up from the end", int(text.size()), {"cat", false, false, false}, 38},
        {"up, whole word", int(text.size()), {"cat", false, false, true}, 23},
        {"up, match case", 30, {"The", false, true, false}, 0},
        {"nothing up from the start", 0, {"cat", false, false, false}, -1},
    };
    // In the text, "cat" stands at 4, inside "scattered" at 9, as "CAT" at 23 and inside
    // "cathedral" at 38; so whole word from 7 skips 9 and lands on 23, and going up from the end
    // meets 38 first.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per row, so a selection left by one row cannot move the next row's
        // start.
        Fixture f(text);
        f.caret(c.from);
        f.search.dlgFindText->setOptions(c.options);
        const bool found = f.search.Find(f.search.dlgFindText);
        EXPECT_EQ(found, c.expected >= 0);
        if (found) {
            EXPECT_EQ(f.selStart(), c.expected);
            // Compared in lower case because, without match case, the found text may differ in
            // case from what was typed, as "CAT" does.
            EXPECT_EQ(f.selected().toLower(), c.options.Text.toLower());
            EXPECT_TRUE(f.prompts.asked.isEmpty());
        } else {
            // Not found: the message, and the selection as it was.
            EXPECT_EQ(f.prompts.asked, QStringList({"\"" + c.options.Text + "\" was not found."}));
            EXPECT_FALSE(f.pane->textCursor().hasSelection());
            EXPECT_EQ(f.pane->textCursor().position(), c.from);
        }
    }
}

TEST(EditorSearch, ReplaceAllCountsAndEnds)
{
    struct Case {
        const char *name;
        QString text;
        TSearchOptions options;
        QString replacement;
        QString expected;
        QString message;
    } cases[] = {
        {"no match", "alpha beta", {"gamma", true, false, false}, "x", "alpha beta", "0 occurrences replaced."},
        {"one", "alpha beta", {"beta", true, false, false}, "x", "alpha x", "1 occurrence replaced."},
        {"a becomes aa", "a banana", {"a", true, false, false}, "aa", "aa baanaanaa", "4 occurrences replaced."},
        {"a becomes aa, going up", "a banana", {"a", false, false, false}, "aa", "aa baanaanaa", "4 occurrences replaced."},
        {"case-insensitive", "Cat cat CAT", {"cat", true, false, false}, "dog", "dog dog dog", "3 occurrences replaced."},
        {"match case", "Cat cat CAT", {"cat", true, true, false}, "dog", "Cat dog CAT", "1 occurrence replaced."},
        {"whole word", "cat catalog cat", {"cat", true, false, true}, "dog", "dog catalog dog", "2 occurrences replaced."},
        {"to nothing", "a-b-c", {"-", true, false, false}, "", "abc", "2 occurrences replaced."},
    };
    // In "a banana" the four "a"s give "aa baanaanaa" and the count stays 4 in both directions, so
    // text that a replacement inserts is not searched again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.text);
        // Places the caret at the start for a downward search and at the end for an upward one.
        f.caret(c.options.Down ? 0 : int(c.text.size()));
        f.search.dlgFindReplace->setOptions(c.options);
        f.search.dlgFindReplace->setReplaceText(c.replacement);
        f.search.ReplaceAll(f.search.dlgFindReplace);
        EXPECT_EQ(f.pane->toPlainText(), c.expected);
        // Exactly one message per run, with "occurrence" singular only for a count of 1.
        EXPECT_EQ(f.prompts.asked, QStringList({c.message}));
    }
    // One undo takes the whole Replace All back.
    Fixture f("a banana");
    f.search.dlgFindReplace->setOptions({"a", true, false, false});
    f.search.dlgFindReplace->setReplaceText("aa");
    f.search.ReplaceAll(f.search.dlgFindReplace);
    f.pane->undo();
    EXPECT_EQ(f.pane->toPlainText(), "a banana");
}

TEST(EditorSearch, ReplaceChangesTheMatchingSelectionThenFindsTheNext)
{
    // In "one Two two" the matches stand at 4 and 8; once "Two" becomes "three" the last "two"
    // moves to 10.
    Fixture f("one Two two");
    f.search.dlgFindReplace->setOptions({"two", true, false, false});
    f.search.dlgFindReplace->setReplaceText("three");
    // Nothing selected yet: Replace only finds.
    f.search.Replace(f.search.dlgFindReplace);
    EXPECT_EQ(f.pane->toPlainText(), "one Two two");
    EXPECT_EQ(f.selected(), "Two");
    // The selection matches without regard to case: replaced, and the next one found.
    f.search.Replace(f.search.dlgFindReplace);
    EXPECT_EQ(f.pane->toPlainText(), "one three two");
    EXPECT_EQ(f.selected(), "two");
    EXPECT_EQ(f.selStart(), 10);
    // The last one: replaced, then not found.
    f.search.Replace(f.search.dlgFindReplace);
    EXPECT_EQ(f.pane->toPlainText(), "one three three");
    // Only the final Replace finds nothing, so the log holds exactly one message.
    EXPECT_EQ(f.prompts.asked, QStringList({"\"two\" was not found."}));

    // With match case a selection differing in case is not replaced.
    Fixture g("Two two");
    g.search.dlgFindReplace->setOptions({"two", true, true, false});
    g.search.dlgFindReplace->setReplaceText("x");
    QTextCursor c = g.pane->textCursor();
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    g.pane->setTextCursor(c);
    g.search.Replace(g.search.dlgFindReplace);
    EXPECT_EQ(g.pane->toPlainText(), "Two two");
    // The differing selection is left alone and the search goes on to the lowercase "two" at 4.
    EXPECT_EQ(g.selStart(), 4);

    // Searching up, the caret ends before the replacement and the previous one is found.
    Fixture h("ab ab ab");
    h.search.dlgFindReplace->setOptions({"ab", false, false, false});
    h.search.dlgFindReplace->setReplaceText("abab");
    h.caret(8);
    h.search.Replace(h.search.dlgFindReplace); // finds the last
    h.search.Replace(h.search.dlgFindReplace); // replaces it, finds the middle one
    EXPECT_EQ(h.pane->toPlainText(), "ab ab abab");
    // Were the caret left after the new "abab", the upward search would find the "ab" inside it at
    // 8 instead of the one at 3.
    EXPECT_EQ(h.selStart(), 3);
}

TEST(EditorSearch, FindNextRepeatsTheLastDialogsSearch)
{
    Fixture f("red green red green");
    // Nothing searched yet: F3 opens the find dialog.
    f.search.actEditFindNextExecute();
    EXPECT_TRUE(f.search.dlgFindText->isVisible());
    EXPECT_FALSE(f.search.dlgFindReplace->isVisible());
    // SearchDialog records which dialog a later F3 repeats.
    EXPECT_EQ(f.search.SearchDialog, f.search.dlgFindText);

    f.search.dlgFindText->txtFind->setText("red");
    f.search.actEditFindNextExecute();
    // "red" stands at 0 and 10 in "red green red green", so two presses reach both in turn.
    EXPECT_EQ(f.selStart(), 0);
    f.search.actEditFindNextExecute();
    EXPECT_EQ(f.selStart(), 10);

    // After Replace..., F3 searches with the replace dialog's text; the find dialog is closed.
    f.search.actEditFindReplaceExecute();
    EXPECT_FALSE(f.search.dlgFindText->isVisible());
    EXPECT_TRUE(f.search.dlgFindReplace->isVisible());
    f.search.dlgFindReplace->txtFind->setText("green");
    // The caret goes back to the start so the search from it finds the first "green", at 4.
    f.caret(0);
    f.search.actEditFindNextExecute();
    EXPECT_EQ(f.selected(), "green");
    EXPECT_EQ(f.selStart(), 4);

    // The dialogs' buttons run the same searches.
    f.search.dlgFindReplace->btnFind->click();
    // The button continues from the selection at 4 to the next "green", at 14.
    EXPECT_EQ(f.selStart(), 14);
    EXPECT_FALSE(f.search.dlgFindText->btnFind->isEnabled() && f.search.dlgFindText->txtFind->text().isEmpty());
}

} // namespace
