/*
 * Checks the writing tips window from three sides: the fixed tree of advice it loads into its
 * model, the parser that turns indented text lines into entries, and how the window places and
 * hides itself. The tree test walks the model from its invisible root with two helpers, one
 * listing the texts of a single level and one counting every entry below a parent. The placement
 * test shows the owner before the tips window is built on it, because centring is measured against
 * the owner's frame.
 */
#include "workspace/editor/WritingTips.h"

#include "workspace/editor/Organizer.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Lists only the direct children's texts, in row order; deeper entries are left out.
QStringList Texts(QStandardItem *parent)
{
    QStringList out;
    for (int r = 0; r < parent->rowCount(); ++r)
        out << parent->child(r)->text();
    return out;
}

// Counts every descendant recursively but not the parent itself, so a root with two children, one
// holding three entries, gives 2 + 3 = 5.
int CountEntries(QStandardItem *parent)
{
    int n = parent->rowCount();
    for (int r = 0; r < parent->rowCount(); ++r)
        n += CountEntries(parent->child(r));
    return n;
}

} // namespace

TEST(WritingTips, HoldsTheFixedTree)
{
    TfrmWritingTips tips;
    QStandardItem *root = tips.TreeColumn->invisibleRootItem();
    EXPECT_EQ(CountEntries(root), 40);
    EXPECT_EQ(Texts(root), QStringList({"Give the Facts", "Add Context", "Show, Don't Tell", "Let Your Characters Speak",
                                        "Make Your Writing \"Natural\"", "Run Readability Check"}));
    EXPECT_EQ(Texts(root->child(0)),
              QStringList({"Essential Facts: \"Who\", \"What\", and \"Where\"",
                           "Facts to Add Interest and Understanding: \"How\" and \"Why\"",
                           "ACTION: Explain how and why the event took place.  This will increase the involvement of "
                           "the reader in the event"}));
    // Show, Don't Tell: a paragraph, then Exposition, Narration and Example with their entries, then an action.
    QStandardItem *show = root->child(2);
    ASSERT_EQ(show->rowCount(), 5);
    EXPECT_EQ(Texts(show->child(1)).last(), "Beware of too much exposition!");
    // ImageRole carries the entry's picture number as an int; the fourth Exposition entry must
    // show picture 4.
    EXPECT_EQ(show->child(1)->child(3)->data(TIndentTreeView::ImageRole).toInt(), 4);
    EXPECT_EQ(show->child(2)->rowCount(), 5);
    EXPECT_EQ(show->child(3)->text(), "Example");
    EXPECT_EQ(show->child(3)->data(TIndentTreeView::ImageRole).toInt(), 2);
    EXPECT_EQ(Texts(root->child(5)->child(1)), QStringList({"A Fog Index below about 10",
                                                            "A Flesch-Kincaid Index below about 7.5"}));
    EXPECT_EQ(tips.Images.Images.size(), 5);
    // Nothing in it can be edited, deleted or dragged.
    EXPECT_EQ(tips.TreeList->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(root->child(0)->isEditable());
}

TEST(WritingTips, RejectsAResourceOutOfForm)
{
    // The comment line, the CRLF ending and the blank line give no entries, and the tab puts Below
    // one level under Top, so three entries come out.
    EXPECT_EQ(ParseWritingTips("# note\n[0] Top\n\t[3] Below\r\n\n[1] Next").size(), 3);
    // Two tabs under a top-level entry skip a level, which the parser refuses.
    EXPECT_THROW(ParseWritingTips("[0] Top\n\t\t[1] Two levels down"), std::runtime_error);
    // A line with no bracketed picture number is refused as well.
    EXPECT_THROW(ParseWritingTips("Top without a picture"), std::runtime_error);
}

TEST(WritingTips, CentredOnItsOwnerFirstAndCloseHides)
{
    QWidget owner;
    owner.setGeometry(100, 80, 900, 700);
    owner.show();
    TfrmWritingTips tips(&owner);
    EXPECT_EQ(tips.windowTitle(), "Writing Tips");
    EXPECT_TRUE(tips.windowFlags().testFlag(Qt::Tool));
    tips.show();
    QApplication::processEvents();
    // Allows up to 4 pixels of rounding between the two centres.
    EXPECT_LE((tips.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 4);
    ASSERT_TRUE(tips.btnClose->isDefault());
    EXPECT_EQ(tips.btnClose->text(), "&Close");

    // Moved by the user, hidden and shown again: it stays where the user put it.
    tips.move(tips.pos() + QPoint(40, 30));
    // Records the position after the move so the second show can be compared against it.
    const QPoint moved = tips.pos();
    // Close must only hide the window, since the same object is shown again below.
    QTest::mouseClick(tips.btnClose, Qt::LeftButton);
    EXPECT_FALSE(tips.isVisible());
    tips.show();
    QApplication::processEvents();
    // Centring on the owner happens on the first show only; later shows keep the user's position.
    EXPECT_EQ(tips.pos(), moved);
}
