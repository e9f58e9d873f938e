/*
 * Exercises the outline organizer pane end to end, with the widget shown offscreen and driven by
 * key presses, mouse clicks, clipboard calls and direct drop calls. Build turns a compact bracket
 * notation into outline items, and Describe turns the model back into that notation, so most
 * checks compare one string before and after an action. Pane bundles a shown TfrmOrganizer with
 * lookup and selection helpers that every test goes through. SaveOutline and LoadOutline pass an
 * outline through TWFXml in memory to check what a document keeps and what it refuses.
 * ScriptedPrompts is filled with answers and read back for the questions the pane asked.
 */
#include "workspace/editor/Organizer.h"

#include "store/WFXml.h"

#include "common/ScriptedPrompts.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Builds an outline from a short description: names separated by spaces, sub-items in brackets, a name
// ending in "-" closed (every other item is open), e.g. "A[B C-[D]] E".
void Build(TWFOutlineTree &tree, const QString &desc)
{
    // A stack of parents, where the null entry at the bottom stands for the top level, so the
    // first names become top-level items.
    QList<QStandardItem *> parents{nullptr};
    // Remembers the most recently created item so that a following "[" can make it the parent of
    // what comes next.
    QStandardItem *last = nullptr;
    QString name;
    // Turns the pending name into an item under the current parent, then clears the name. An empty
    // name adds nothing, so runs such as "] " or "- [" create no blank items. For "A-[B]", the "["
    // flushes a closed A and pushes it, and the "]" flushes B as A's sub-item.
    auto flush = [&] {
        if (name.isEmpty())
            return;
        const bool closed = name.endsWith(QLatin1Char('-'));
        if (closed)
            name.chop(1);
        last = tree.addNode(parents.last());
        TWFOutlineTree::setText(last, name);
        TWFOutlineTree::setExpanded(last, !closed);
        name.clear();
    };
    for (const QChar c : desc) {
        if (c == QLatin1Char('[')) {
            flush();
            // A space before the bracket, as in "Farm- [Barn]", has already flushed Farm, so last
            // still points to it here.
            parents.append(last);
        } else if (c == QLatin1Char(']')) {
            flush();
            // Returns to the enclosing level after the sub-items have been flushed under the inner
            // parent.
            parents.removeLast();
        } else if (c == QLatin1Char(' ')) {
            flush();
        } else {
            name += c;
        }
    }
    // Catches a name at the very end of the description that no separator followed.
    flush();
}

// The outline in the same notation; an item without text shows as "_".
QString Describe(QStandardItem *parent)
{
    // Recurses depth first, so "A[B[C]] D" comes back exactly as it was built. A trailing "-" is
    // never written, so descriptions compare structure and text but not the open state.
    QStringList parts;
    for (int r = 0; r < parent->rowCount(); ++r) {
        QStandardItem *item = parent->child(r);
        QString s = item->text().isEmpty() ? QStringLiteral("_") : item->text();
        // Brackets appear only for items that have children, so a childless item looks the same
        // whether it is open or closed.
        if (item->hasChildren())
            s += QLatin1Char('[') + Describe(item) + QLatin1Char(']');
        parts << s;
    }
    return parts.join(QLatin1Char(' '));
}

// Searches depth first in pre-order and returns the first item whose text matches, or null if none
// does. With duplicate texts, the shallower and earlier one wins.
QStandardItem *Find(QStandardItem *parent, const QString &text)
{
    for (int r = 0; r < parent->rowCount(); ++r) {
        QStandardItem *item = parent->child(r);
        if (item->text() == text)
            return item;
        if (QStandardItem *found = Find(item, text))
            return found;
    }
    return nullptr;
}

// An outline pane on screen (offscreen), as the editor shows it.
struct Pane {
    // The organizer frame under test; each Pane owns a fresh one, so cases do not share selection,
    // focus or Modified state.
    TfrmOrganizer frame;

    // The frame is sized and shown before it is filled, and events are processed afterwards, so
    // the rows are laid out before any test measures heights or clicks on positions.
    explicit Pane(const QString &desc = QString(), QSize size = QSize(300, 400))
    {
        frame.resize(size);
        frame.show();
        Build(frame.outline(), desc);
        QApplication::processEvents();
    }
    QStandardItem *root() { return frame.model()->invisibleRootItem(); }
    QString describe() { return Describe(root()); }
    QStandardItem *item(const QString &text)
    {
        // A missing name fails the current test but still returns null, so callers that go on to
        // dereference it crash instead of passing silently.
        QStandardItem *found = Find(root(), text);
        EXPECT_TRUE(found) << text.toStdString();
        return found;
    }
    void select(const QStringList &names)
    {
        QList<QStandardItem *> items;
        for (const QString &n : names)
            items << item(n);
        frame.selectItems(items);
    }
    // Puts empty texts as "_", like Describe does, in the order OutlineSortItems gives; the Select
    // All checks expect that to be outline order.
    QStringList selectedNames()
    {
        QStringList out;
        for (QStandardItem *i : OutlineSortItems(frame.selectedItems()))
            out << (i->text().isEmpty() ? QStringLiteral("_") : i->text());
        return out;
    }
    // Null whenever no in-place edit is open, which is why tests assert on it before typing.
    QLineEdit *editor() { return frame.Tree->currentEditor(); }
    // Sends the key to the tree widget itself, so it takes the path a real key press would,
    // including the frame's handling of modifiers.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(frame.Tree, Qt::Key(k), m); }
};

// Writes the outline through TWFXml into a memory buffer and returns the bytes, so two saves can
// be compared byte for byte.
QByteArray SaveOutline(TWFOutlineTree &tree)
{
    TWFXml xml;
    xml.Organizer = &tree;
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    xml.SaveToStream(b);
    return b.data();
}

// Reads the bytes back into the given tree. A reader error propagates to the caller, which the
// nesting test relies on to catch EXmlError.
void LoadOutline(TWFOutlineTree &tree, const QByteArray &bytes)
{
    TWFXml xml;
    xml.Organizer = &tree;
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    xml.LoadFromStream(b);
}

// A chain of items, each the only sub-item of the one before: Levels deep.
void BuildChain(TWFOutlineTree &tree, int Levels)
{
    // Each new item becomes the parent of the next and is left open. With Levels = 3 this builds
    // "L1[L2[L3]]", with the last item at depth 3.
    QStandardItem *parent = nullptr;
    for (int i = 1; i <= Levels; ++i) {
        parent = tree.addNode(parent);
        TWFOutlineTree::setText(parent, QStringLiteral("L%1").arg(i));
        TWFOutlineTree::setExpanded(parent, true);
    }
}

} // namespace

TEST(Organizer, MovesWithAltKeys)
{
    struct Case {
        const char *what;
        const char *tree;
        QStringList selected;
        int key;
        const char *after;
    };
    // Each case gives a start outline in Build notation, the names to select, the key pressed with
    // Alt, and the expected outline.
    const QList<Case> cases = {
        {"left on a top-level item stays", "A[B] C", {"A"}, Qt::Key_Left, "A[B] C"},
        {"left goes after the parent", "A[B C] D", {"B"}, Qt::Key_Left, "A[C] B D"},
        {"left takes every selected item, in order", "A[B C D] E", {"B", "C"}, Qt::Key_Left, "A[D] B C E"},
        {"right on the first item of a level stays", "A B", {"A"}, Qt::Key_Right, "A B"},
        {"right goes below the previous sibling", "A B C", {"B", "C"}, Qt::Key_Right, "A[B C]"},
        {"right goes after the existing sub-items", "A[X] B", {"B"}, Qt::Key_Right, "A[X B]"},
        {"up moves three above the previous unselected sibling", "A B C D E", {"B", "C", "D"}, Qt::Key_Up,
         "B C D A E"},
        {"up on the first item stays", "A B", {"A"}, Qt::Key_Up, "A B"},
        {"up with the first item selected stays", "A B C", {"A", "C"}, Qt::Key_Up, "A B C"},
        {"down moves below the next unselected sibling", "A B C D", {"A", "B"}, Qt::Key_Down, "C A B D"},
        {"down on the last item stays", "A B", {"B"}, Qt::Key_Down, "A B"},
        {"home makes the last item first", "A B C", {"C"}, Qt::Key_Home, "C A B"},
        {"home lifts a sub-item to the top", "A[B] C", {"B"}, Qt::Key_Home, "B A C"},
        {"end makes the first item follow the last row", "A B C", {"A"}, Qt::Key_End, "B C A"},
        {"end follows the last row however deep", "A B[C]", {"A"}, Qt::Key_End, "B[C A]"},
        {"a selected sub-item goes down with its parent", "A B[C] D", {"B", "C"}, Qt::Key_Down, "A D B[C]"},
        {"a selected sub-item goes up with its parent", "A B[C] D", {"B", "C"}, Qt::Key_Up, "B[C] A D"},
        {"a selected sub-item goes home with its parent", "A B[C]", {"C", "B"}, Qt::Key_Home, "B[C] A"},
        {"page up with too few siblings stays", "A B C", {"C"}, Qt::Key_PageUp, "A B C"},
        {"page down with too few siblings stays", "A B C", {"A"}, Qt::Key_PageDown, "A B C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pane p(QString::fromLatin1(c.tree));
        p.select(c.selected);
        // Every move in the table uses Alt with an arrow, Home, End or a page key on the tree.
        p.key(c.key, Qt::AltModifier);
        EXPECT_EQ(p.describe(), QString::fromLatin1(c.after));
        EXPECT_TRUE(p.frame.Modified); // set even when nothing moves
        // Both name lists are sorted, so the check is that the same set of items stays selected,
        // whatever order the selection reports.
        QStringList stillSelected = c.selected;
        std::sort(stillSelected.begin(), stillSelected.end());
        QStringList selected = p.selectedNames();
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, stillSelected);
    }
}

TEST(Organizer, RightOpensTheNewParentAndMovesKeepSubItemsAndOpenState)
{
    // A starts closed, and D, deep inside B, starts closed as well.
    Pane p("A- B[C D-[E]]");
    p.select({"B"});
    p.key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(p.describe(), "A[B[C D[E]]]");
    // The new parent must open both in the view and in the stored open state, since a document
    // saves the latter.
    EXPECT_TRUE(p.frame.Tree->isExpanded(p.item("A")->index()));
    EXPECT_TRUE(TWFOutlineTree::isExpanded(p.item("A")));
    // The moved item keeps its open state, its closed sub-item stays closed.
    EXPECT_TRUE(p.frame.Tree->isExpanded(p.item("B")->index()));
    EXPECT_FALSE(p.frame.Tree->isExpanded(p.item("D")->index()));
    EXPECT_EQ(p.frame.focusedItem(), p.item("B"));
}

TEST(Organizer, PageUpAndDownPassRowsByTheirHeight)
{
    // Thirty siblings, one of them long enough to wrap over several lines.
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names << QStringLiteral("I%1").arg(i);
    // The pane is kept small, so only a few rows fit in its height.
    Pane p(names.join(' '), QSize(200, 150));
    // Makes I22 tall enough to wrap over several lines; processing events afterwards lets the rows
    // take their new heights.
    TWFOutlineTree::setText(p.item("I22"), "I22 " + QString("a long point to cover ").repeated(6));
    QApplication::processEvents();
    const int client = p.frame.contentsRect().height();
    // Row height in pixels as the tree reports it for the i-th top-level item.
    auto height = [&](int i) { return p.frame.Tree->itemHeight(p.root()->child(i)->index()); };
    ASSERT_GT(height(22), 2 * height(21)) << "the long item wraps";

    // Up from I25: the siblings above are passed until their heights (+1 each) reach the pane's height.
    int sum = 0, target = 25;
    // Walks upward from row 25, adding each row's height plus one, until the sum reaches the
    // pane's height. With a client height of 140, rows of 20 and I22 at 80, the sums are 21, 42,
    // 123 and then 144 at row 21, so I25 should land in row 21.
    while (sum < client)
        sum += height(--target) + 1;
    p.select({"I25"});
    p.key(Qt::Key_PageUp, Qt::AltModifier);
    EXPECT_EQ(p.item("I25")->row(), target);
    // Passing fewer than seven rows shows the tall row was counted by its height and not as a
    // single row.
    ASSERT_LT(25 - target, 7) << "the long item's height counted, not a row count";

    // Down from I0 (heights taken after the move above).
    sum = 0;
    target = 0;
    // Same walk downward from row 0, using the order left by the page-up move.
    while (sum < client)
        sum += height(++target) + 1;
    p.select({"I0"});
    p.key(Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(p.item("I0")->row(), target);
}

TEST(Organizer, AddsAfterAsLastSiblingAndAsSubItem)
{
    struct Case {
        const char *what;
        const char *tree;
        // A null here means the selection is cleared, which leaves no current item either.
        const char *focused; // null: no focused item
        bool sub;
        const char *after;
    };
    // Each case lists the start outline, the item to focus, whether to add a sub-item, and the
    // expected outline, with "_" for the new empty item.
    const QList<Case> cases = {
        {"the first item of an empty tree", "", nullptr, false, "_"},
        {"after the focused item", "A B", "A", false, "A _ B"},
        {"as the last sibling", "A B", "B", false, "A B _"},
        {"as the last sibling below a parent", "A[B] C", "B", false, "A[B _] C"},
        {"at the end without a focused item", "A[B] C", nullptr, false, "A[B] C _"},
        {"as a sub-item", "A- B", "A", true, "A[_] B"},
        {"as the last sub-item", "A-[B] C", "A", true, "A[B _] C"},
        {"a sub-item without a focused item goes to the top level", "A", nullptr, true, "A _"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pane p(QString::fromLatin1(c.tree));
        if (c.focused)
            p.select({QString::fromLatin1(c.focused)});
        else
            p.frame.Tree->selectionModel()->clear();
        p.frame.AddItem(c.sub);
        EXPECT_EQ(p.describe(), QString::fromLatin1(c.after));
        // The new item must be the focused one, the only one selected, have empty text, and
        // already be open for editing.
        QStandardItem *added = p.frame.focusedItem();
        ASSERT_TRUE(added);
        EXPECT_TRUE(added->text().isEmpty());
        EXPECT_EQ(p.frame.selectedItems(), QList<QStandardItem *>{added});
        ASSERT_TRUE(p.editor());
        EXPECT_TRUE(p.editor()->text().isEmpty());
        // A sub-item must open its parent, even when that parent started closed.
        if (c.sub && c.focused) {
            EXPECT_TRUE(p.frame.Tree->isExpanded(p.item(c.focused)->index()));
        }
        EXPECT_FALSE(p.frame.Modified); // the edit of the new text sets it
    }
}

TEST(Organizer, DeleteAsksAsTheSelectionNeeds)
{
    struct Case {
        const char *what;
        const char *tree;
        QStringList selected;
        QMessageBox::StandardButton answer;
        QStringList asked;
        const char *after;
    };
    // The number of selected items picks the wording of the question, and deleting an item removes
    // its sub-items with it.
    const QList<Case> cases = {
        {"three items", "A B[C] D E", {"A", "C", "D"}, QMessageBox::Yes,
         {"Do you want to delete these 3 items?"}, "B E"},
        {"one item with text", "A B", {"A"}, QMessageBox::Yes, {"Do you want to delete this item?"}, "B"},
        {"declined", "A B", {"A"}, QMessageBox::No, {"Do you want to delete this item?"}, "A B"},
        {"an item and its sub-items", "A[B[C]] D", {"A"}, QMessageBox::Yes, {"Do you want to delete this item?"},
         "D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Pane p(QString::fromLatin1(c.tree));
        // Each Pane gets its own ScriptedPrompts, which gives the listed answers in order and
        // records every question asked.
        ScriptedPrompts prompts;
        prompts.answers = {c.answer};
        p.select(c.selected);
        p.key(Qt::Key_Delete);
        EXPECT_EQ(prompts.asked, c.asked);
        EXPECT_EQ(p.describe(), QString::fromLatin1(c.after));
        EXPECT_TRUE(p.frame.Modified); // also when declined
        // After a confirmed delete, focus moves to a remaining item, and that item alone is
        // selected.
        if (c.answer == QMessageBox::Yes) {
            ASSERT_TRUE(p.frame.focusedItem());
            EXPECT_EQ(p.frame.selectedItems(), QList<QStandardItem *>{p.frame.focusedItem()});
        }
    }

    // An empty item without sub-items goes without a question; one with sub-items does not.
    Pane p("A B");
    ScriptedPrompts prompts;
    // Adds an empty item next to A directly through OutlineAddItem, bypassing the editor, so
    // nothing is typed into it.
    QStandardItem *empty = OutlineAddItem(p.frame.model(), p.item("A"), false);
    p.frame.selectItems({empty});
    p.frame.DeleteItems();
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(p.describe(), "A B");
    // A second empty item that now gets a sub-item, so deleting it must ask first.
    empty = OutlineAddItem(p.frame.model(), p.item("A"), false);
    OutlineAddItem(p.frame.model(), empty, true);
    p.frame.selectItems({empty});
    p.frame.DeleteItems();
    EXPECT_EQ(prompts.asked, QStringList{"Do you want to delete this item?"});
}

TEST(Organizer, EnterAndDeleteTypedIntoTheItemEditor)
{
    Pane p;
    ScriptedPrompts prompts;
    p.key(Qt::Key_Return); // nothing edited: a new item
    ASSERT_TRUE(p.editor());
    QTest::keyClicks(p.editor(), "Hello");

    // Enter with the caret inside the text adds nothing; the edit ends as any edit does.
    QTest::keyClick(p.editor(), Qt::Key_Left);
    QTest::keyClick(p.editor(), Qt::Key_Left);
    QTest::keyClick(p.editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(p.describe(), "Hello");
    EXPECT_TRUE(p.frame.Modified);

    // Enter at the end keeps the typed text and adds the next item.
    p.key(Qt::Key_Return);
    QTest::keyClicks(p.editor(), "World");
    // Return at the end of "World" commits it and opens an editor on a new empty item right away.
    QTest::keyClick(p.editor(), Qt::Key_Return);
    EXPECT_EQ(p.describe(), "Hello World _");
    ASSERT_TRUE(p.editor());

    // Shift+Enter adds a sub-item; Delete in its empty editor removes it without a question.
    QTest::keyClicks(p.editor(), "Sub");
    // The Enter key comes from the keypad, so it carries the keypad modifier alongside Shift.
    QTest::keyClick(p.editor(), Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_EQ(p.describe(), "Hello World Sub[_]");
    ASSERT_TRUE(p.editor());
    QTest::keyClick(p.editor(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(p.describe(), "Hello World Sub");
    EXPECT_TRUE(prompts.asked.isEmpty());
    // Removing the item must also close its editor.
    EXPECT_FALSE(p.frame.Tree->isEditing());

    // Delete in a text being edited deletes characters.
    p.frame.selectItems({p.item("World")});
    p.frame.Tree->edit(p.item("World")->index());
    ASSERT_TRUE(p.editor());
    // Home and Delete go to the line edit here, not to the tree, so only the editor's text changes
    // until the edit is committed.
    QTest::keyClick(p.editor(), Qt::Key_Home);
    QTest::keyClick(p.editor(), Qt::Key_Delete);
    EXPECT_EQ(p.editor()->text(), "orld");
    EXPECT_EQ(p.describe(), "Hello World Sub");
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST(Organizer, MouseOpensClosesAndEdits)
{
    Pane p("A[B] C");
    QWidget *viewport = p.frame.Tree->viewport();
    const QModelIndex a = p.item("A")->index();
    // A click on the picture of an item with sub-items closes and opens it; the document follows.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, p.frame.Tree->imageRect(a).center());
    EXPECT_FALSE(p.frame.Tree->isExpanded(a));
    EXPECT_FALSE(TWFOutlineTree::isExpanded(p.item("A")));
    // The picture index reflects the state: the test expects 1 for a closed parent, 2 for an open
    // one and 0 for an item without sub-items.
    EXPECT_EQ(p.frame.TreeGetNodeImageIndex(a), 1);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, p.frame.Tree->imageRect(a).center());
    EXPECT_TRUE(TWFOutlineTree::isExpanded(p.item("A")));
    EXPECT_EQ(p.frame.TreeGetNodeImageIndex(a), 2);
    EXPECT_EQ(p.frame.TreeGetNodeImageIndex(p.item("B")->index()), 0);
    EXPECT_FALSE(p.frame.Tree->isEditing());

    // The first click on an item focuses it, the next one edits it.
    const QPoint c = p.frame.Tree->visualRect(p.item("C")->index()).center();
    // The first click only makes C current; a second click on the same point opens the editor.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, c);
    EXPECT_EQ(p.frame.focusedItem(), p.item("C"));
    EXPECT_FALSE(p.frame.Tree->isEditing());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, c);
    ASSERT_TRUE(p.editor());
    EXPECT_EQ(p.editor()->text(), "C");
}

TEST(Organizer, DragRuleAndDrops)
{
    Pane p("A[B[C]] D E");
    // Stands in as a foreign drag source that is not this tree.
    QObject other;
    QStandardItem *a = p.item("A"), *b = p.item("B"), *c = p.item("C"), *d = p.item("D");
    struct Case {
        const char *what;
        const QObject *source;
        QStandardItem *dragNode;
        QList<QStandardItem *> selected;
        bool accepted;
    };
    const QList<Case> cases = {
        {"from this tree", p.frame.Tree, d, {d}, true},
        {"a parent with its sub-item selected", p.frame.Tree, a, {a, c}, false},
        {"a sub-item with its parent selected", p.frame.Tree, c, {a, c}, true},
        {"from elsewhere", &other, d, {d}, false},
        {"without a drag node", p.frame.Tree, nullptr, {d}, false},
    };
    // OutlineAcceptsDrag gets the source, the tree, the dragged item and the selection; the table
    // expects it to refuse a parent whose own sub-item is also selected.
    for (const Case &k : cases)
        EXPECT_EQ(OutlineAcceptsDrag(k.source, p.frame.Tree, k.dragNode, k.selected), k.accepted) << k.what;

    // A drop of a parent and its selected sub-item moves each once; the outline is changed.
    p.frame.selectItems({c, a});
    EXPECT_TRUE(p.frame.TreeDrop(p.item("E")->index(), TOutlineDrop::Below));
    EXPECT_EQ(p.describe(), "D E A[B[C]]");
    EXPECT_TRUE(p.frame.Modified);
    EXPECT_EQ(p.frame.focusedItem(), c);

    // Onto an item: its last sub-items. Into the selection itself: refused, nothing changes.
    p.frame.Modified = false;
    p.frame.selectItems({d});
    EXPECT_TRUE(p.frame.TreeDrop(b->index(), TOutlineDrop::OnItem));
    EXPECT_EQ(p.describe(), "E A[B[C D]]");
    p.frame.selectItems({a});
    // Dropping A beside or onto an item inside its own subtree, or onto A itself, is refused and
    // leaves the outline as it was.
    EXPECT_FALSE(p.frame.TreeDrop(c->index(), TOutlineDrop::Above));
    EXPECT_FALSE(p.frame.TreeDrop(a->index(), TOutlineDrop::OnItem));
    EXPECT_EQ(p.describe(), "E A[B[C D]]");
    // On the empty space below the rows: the end of the top level.
    EXPECT_TRUE(p.frame.TreeDrop(QModelIndex(), TOutlineDrop::OnViewport));
    EXPECT_EQ(p.describe(), "E A[B[C D]]");
    p.frame.selectItems({p.item("E")});
    EXPECT_TRUE(p.frame.TreeDrop(QModelIndex(), TOutlineDrop::OnViewport));
    EXPECT_EQ(p.describe(), "A[B[C D]] E");
}

TEST(Organizer, ClipboardCopiesCutsAndPastes)
{
    Pane p("A[B[C]] D E");
    ScriptedPrompts prompts;
    // One answer for the single question the cut will ask.
    prompts.answers = {QMessageBox::Yes};
    p.select({"A", "C", "E"});
    p.frame.CopyToClipboard();
    // Each selected item is copied with its whole subtree, one line per item, indented by tabs for
    // depth. C is already inside A, so it appears only once.
    EXPECT_EQ(QApplication::clipboard()->text(), "A\n\tB\n\t\tC\nE\n");

    p.select({"D"});
    p.frame.CutToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "D\n");
    EXPECT_EQ(prompts.asked, QStringList{"Do you want to delete this item?"});
    EXPECT_EQ(p.describe(), "A[B[C]] E");

    // Pasting adds an item after the focused one and pastes into its editor.
    p.frame.Modified = false;
    QApplication::clipboard()->setText("Pasted");
    p.select({"A"});
    p.frame.PasteFromClipboard();
    EXPECT_TRUE(p.frame.Modified);
    ASSERT_TRUE(p.editor());
    EXPECT_EQ(p.editor()->text(), "Pasted");
    p.frame.Tree->commitEdit();
    EXPECT_EQ(p.describe(), "A[B[C]] Pasted E");

    // Into an item being edited, at the caret; several lines become one.
    QApplication::clipboard()->setText("A\n\tB\r\n\t\tC\n");
    p.frame.Tree->edit(p.item("E")->index());
    p.editor()->setCursorPosition(1);
    p.frame.PasteFromClipboard();
    EXPECT_EQ(p.editor()->text(), "EA B C");
    // Cancelling the edit keeps the pasted text out of the model.
    p.frame.Tree->cancelEdit();
    EXPECT_EQ(p.describe(), "A[B[C]] Pasted E");

    // Select All takes every item, those of closed items too.
    p.frame.Tree->collapse(p.item("B")->index());
    p.frame.SelectAll();
    EXPECT_EQ(p.selectedNames(), QStringList({"A", "B", "C", "Pasted", "E"}));
    p.select({"E"});
    // Ctrl+A on the tree must give the same result as calling SelectAll directly.
    p.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(p.selectedNames(), QStringList({"A", "B", "C", "Pasted", "E"}));
}

TEST(Organizer, ShownAndSavedUntouchedKeepsItemsTextsAndOpenStates)
{
    // A document as the program writes it: nested items, open and closed ones, an item without text.
    QStandardItemModel model;
    TWFOutlineTree source(&model);
    Build(source, "Childhood[Farm- [Barn Fields] School[Teacher]] War-[Letters[Box]] Later");
    // One item has its text explicitly set to empty and the next never gets text at all, so both
    // kinds of empty item are round-tripped.
    TWFOutlineTree::setText(source.addNode(nullptr), QString());
    source.addNode(nullptr); // never named
    const QByteArray document = SaveOutline(source);

    Pane p;
    LoadOutline(p.frame.outline(), document);
    QApplication::processEvents();
    // The view shows what the document says.
    const QList<std::pair<const char *, bool>> open = {
        {"Childhood", true}, {"Farm", false}, {"School", true}, {"War", false}, {"Letters", true}};
    for (const auto &[name, expanded] : open)
        EXPECT_EQ(p.frame.Tree->isExpanded(p.item(name)->index()), expanded) << name;
    // Loading and saving again without touching anything must give back the same bytes and must
    // not mark the pane as modified.
    EXPECT_EQ(SaveOutline(p.frame.outline()), document);
    EXPECT_FALSE(p.frame.Modified);

    // What the user opens or closes is what is saved.
    p.frame.Tree->expand(p.item("War")->index());
    p.frame.Tree->collapse(p.item("Childhood")->index());
    QStandardItemModel reread;
    TWFOutlineTree back(&reread);
    LoadOutline(back, SaveOutline(p.frame.outline()));
    EXPECT_TRUE(TWFOutlineTree::isExpanded(Find(reread.invisibleRootItem(), "War")));
    EXPECT_FALSE(TWFOutlineTree::isExpanded(Find(reread.invisibleRootItem(), "Childhood")));
}

TEST(Organizer, NestingStopsAtWhatADocumentCanHold)
{
    // The deepest outline allowed reads back; one level more is refused by the reader.
    {
        QStandardItemModel deepest, deeper, reread;
        TWFOutlineTree a(&deepest), b(&deeper), back(&reread);
        // One chain exactly at the limit and one a single level deeper.
        BuildChain(a, WfxmlMaxOutlineLevel);
        BuildChain(b, WfxmlMaxOutlineLevel + 1);
        LoadOutline(back, SaveOutline(a));
        // Follows first children down to the deepest item of the reloaded chain.
        QStandardItem *last = back.firstNode();
        while (last && last->hasChildren())
            last = last->child(0);
        ASSERT_TRUE(last);
        EXPECT_EQ(OutlineDepth(last), WfxmlMaxOutlineLevel);
        EXPECT_THROW(LoadOutline(back, SaveOutline(b)), EXmlError);
    }

    Pane p;
    ScriptedPrompts prompts;
    BuildChain(p.frame.outline(), WfxmlMaxOutlineLevel);
    // A separate top-level item, used later as the parent that chains are indented under or
    // dropped onto.
    TWFOutlineTree::setText(p.frame.outline().addNode(nullptr), "Top");
    const QString deepest = QStringLiteral("L%1").arg(WfxmlMaxOutlineLevel);
    const QString refusal = QStringLiteral("An outline cannot be nested more than %1 levels deep.").arg(WfxmlMaxOutlineLevel);

    // A sub-item of the deepest item.
    p.select({deepest});
    // A sub-item under the deepest item is refused with the message, and no editor opens.
    p.frame.AddItem(true);
    EXPECT_EQ(prompts.asked, QStringList{refusal});
    EXPECT_FALSE(p.item(deepest)->hasChildren());
    EXPECT_FALSE(p.frame.Tree->isEditing());

    // Indenting a chain below an item: refused whole when any part would pass the limit.
    const QString second = QStringLiteral("L%1").arg(WfxmlMaxOutlineLevel - 1);
    // Adds Sibling after the second-deepest item, at its depth, so indenting it reaches exactly
    // the limit.
    OutlineAddItem(p.frame.model(), p.item(second), false)->setText("Sibling");
    p.select({"Sibling"});
    p.key(Qt::Key_Right, Qt::AltModifier); // to the depth of the deepest: allowed
    EXPECT_EQ(OutlineDepth(p.item("Sibling")), WfxmlMaxOutlineLevel);
    p.select({"Top"});
    // Moving Top to the start gives L1 a previous sibling, so Alt+Right has a new parent to indent
    // it under.
    p.key(Qt::Key_Home, Qt::AltModifier);
    p.select({"L1"});
    // Indenting L1 would push its deepest item one level past the limit, so the whole move is
    // refused.
    p.key(Qt::Key_Right, Qt::AltModifier); // L1's chain is already as deep as allowed
    EXPECT_EQ(prompts.asked, QStringList({refusal, refusal}));
    EXPECT_EQ(OutlineDepth(p.item("L1")), 1);
    // L1 is still selected, and dropping it at the end of the top level keeps its depth, so it is
    // allowed.
    EXPECT_TRUE(p.frame.TreeDrop(QModelIndex(), TOutlineDrop::OnViewport));
    p.select({"Top"});
    // Dropping Top onto the deepest item would pass the limit, so it is refused, and that refusal
    // is counted as the third question.
    EXPECT_FALSE(p.frame.TreeDrop(p.item(deepest)->index(), TOutlineDrop::OnItem));
    EXPECT_EQ(prompts.asked.size(), 3);
}
