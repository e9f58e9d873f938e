#pragma once
// The outline pane of the topic editor: a tree of short points the user wants to cover, shown beside the
// rich text and stored in the topic's document. Items are added, indented, outdented, moved, deleted and
// renamed by mouse, keyboard and the editor's commands.
//
// The tree is a QTreeView over the QStandardItemModel that the document's TWFOutlineTree wraps. What the
// commands do to the outline is written as plain functions over the model and a selection (below the
// declarations of the views); the frame gathers the selection from its view, calls them and asks the user
// where a command needs an answer.
//
// An item's open state lives in the model (TWFOutlineTree::ExpandedRole), because that is what a document
// stores; the view mirrors it both ways, so what is saved is what the user sees.

#include "store/DocumentPanes.h"
#include "store/WFXml.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

#include <functional>
#include <optional>

class QStandardItem;
class QStandardItemModel;
struct TImageList;

enum TOutlineMove { omLeft = 1, omRight, omUp, omDown, omHome, omEnd, omPageUp, omPageDown };

// Where dragged items are dropped: above or below a row, onto it (as its last sub-items), or on the empty
// space below the rows (at the end of the top level).
enum class TOutlineDrop { Above, Below, OnItem, OnViewport };

// -------------------------------------------------------------------------------------------------------
// A tree view whose indentation shows one picture per row instead of branch lines and expand buttons, and
// whose rows are as high as their word-wrapped text. The outline and the writing tips share it.
class TIndentTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit TIndentTreeView(QWidget *parent = nullptr);

    // The pictures shown in the indentation; not owned.
    void setImages(const TImageList *Images) { FImages = Images; }
    const TImageList *images() const { return FImages; }
    // The picture of a row; -1 for none. Without a provider, the number in ImageRole.
    static constexpr int ImageRole = Qt::UserRole + 2;
    std::function<int(const QModelIndex &)> ImageIndexOf;

    // The height the view gives the row, as laid out (0 for a row not shown).
    int itemHeight(const QModelIndex &Index) const { return rowHeight(Index); }
    // Where a row's picture is drawn: the last indentation cell of the row.
    QRect imageRect(const QModelIndex &Index) const;
    // The width left for a row's text.
    int textWidth(const QModelIndex &Index) const;

    // Fills every indentation cell of the row with the row's background and draws the row's picture
    // centred in the last cell, 1 pixel below its top. Nothing else: no lines, no buttons.
    void paintIndentCells(QPainter *Painter, const QRect &Rect, const QModelIndex &Index) const;

protected:
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const TImageList *FImages = nullptr;
};

// Sizes rows by their text wrapped to the width the view leaves for it.
class TWrapDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TWrapDelegate(TIndentTreeView *View);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    TIndentTreeView *FView;
};

class TfrmOrganizer;

// The outline's tree: hands keys, clicks, drags, drops and finished edits to its frame.
class TOutlineTreeView : public TIndentTreeView
{
    Q_OBJECT
public:
    explicit TOutlineTreeView(TfrmOrganizer *Frame);

    bool isEditing() const { return state() == EditingState; }
    // The open text editor, if any.
    QLineEdit *currentEditor() const;
    void setOpenEditor(QLineEdit *Editor) { FEditor = Editor; }
    // Stores the editor's text in the item, then closes the editor.
    void commitEdit();
    // Closes the editor, leaving the item's text as it was.
    void cancelEdit();
    // The item on which the running drag started; invalid outside a drag.
    QModelIndex dragNode() const { return FDragNode; }
    // Lets a test start a drag as a press on Index would.
    void setDragNode(const QModelIndex &Index) { FDragNode = Index; }
    // Every item, those inside closed items too (the view's own takes the rows on screen only).
    void selectAll() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

private:
    TfrmOrganizer *FFrame;
    QPersistentModelIndex FPressed;
    bool FPressedWasFocused = false;
    QPersistentModelIndex FDragNode;
    QPointer<QLineEdit> FEditor;
};

// -------------------------------------------------------------------------------------------------------
// The outline pane, a frame filled by its tree.
class TfrmOrganizer : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmOrganizer(QWidget *parent = nullptr);
    ~TfrmOrganizer() override;

    TOutlineTreeView *Tree = nullptr;
    // 0 an item without sub-items, 1 a closed item with sub-items, 2 an open one.
    TImageList *OrganizerImages = nullptr;
    // The outline was changed by the user; the editor clears it after saving.
    bool Modified = false;

    // The model and its document adapter: what TWFXml reads and writes.
    QStandardItemModel *model() const { return FModel; }
    TWFOutlineTree &outline() { return FOutline; }

    // A new item after the focused one (Sub: as its last sub-item), focused and selected alone, its text
    // editor open. Refused with a message when the new item would nest deeper than a document can hold.
    void AddItem(bool Sub);
    // Moves every selected item (with its sub-items) one step in Direction.
    void MoveItems(TOutlineMove Direction);
    // Deletes the selected items and their sub-items, asking first unless one empty leaf is selected.
    void DeleteItems();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void SelectAll();

    // The items selected in the tree, in no particular order.
    QList<QStandardItem *> selectedItems() const;
    QStandardItem *focusedItem() const;
    // Makes Items the selection; the first becomes the focused item.
    void selectItems(const QList<QStandardItem *> &Items);

    // Event handlers of the tree; true when the event was dealt with.
    bool TreeKeyDown(QKeyEvent *Event);
    // The Enter and Delete rules for a key typed into the open text editor of an item (Editor null: none open).
    bool TreeEditorKeyDown(QLineEdit *Editor, QKeyEvent *Event);
    void TreeMouseUp(const QModelIndex &Index, const QPoint &Pos, bool WasFocused);
    bool TreeDragOver(QObject *Source) const;
    // Moves the selected items to where they were dropped; false when the drop is refused.
    bool TreeDrop(const QModelIndex &Target, TOutlineDrop Position);
    void TreeEdited();
    int TreeGetNodeImageIndex(const QModelIndex &Index) const;
    void TreeCustomDrawIndentCell(QPainter *Painter, const QRect &Rect, const QModelIndex &Index) const;

private:
    void refuseTooDeep();
    void applyExpanded(const QModelIndex &Index);
    void showItems(const QList<QStandardItem *> &Items);

    QStandardItemModel *FModel;
    TWFOutlineTree FOutline;
};

// -------------------------------------------------------------------------------------------------------
// The outline's rules as plain functions. A null item stands for the invisible root wherever a parent is
// meant.

// 1 for a top-level item, 2 for its sub-items, and so on.
int OutlineDepth(const QStandardItem *Item);
// The levels of Item with its sub-items: 1 for an item without sub-items.
int OutlineLevels(const QStandardItem *Item);

using TOutlineSelection = QSet<const QStandardItem *>;
// Whether Item is selected or below a selected item.
bool OutlineInSelection(const QStandardItem *Item, const TOutlineSelection &Selected);
// The selected items in tree order (depth-first, from top to bottom).
QList<QStandardItem *> OutlineSortItems(const QList<QStandardItem *> &Items);
// Of items in tree order, those not below another one of them: the ones that move or go, taking the rest
// along.
QList<QStandardItem *> OutlineTopmost(const QList<QStandardItem *> &Sorted);

enum class TOutlinePlacement { Before, After, LastChild };

struct TOutlineTarget {
    QStandardItem *Target = nullptr; // for LastChild, null is the top level
    TOutlinePlacement Placement = TOutlinePlacement::Before;
};

// Where a move in Direction takes the selection, or nothing when it stays. RowHeight gives a row's height on
// screen; ClientHeight is the pane's.
std::optional<TOutlineTarget> OutlineMoveTarget(QStandardItemModel *Model, const QList<QStandardItem *> &Selected,
                                                 TOutlineMove Direction,
                                                 const std::function<int(QStandardItem *)> &RowHeight,
                                                 int ClientHeight);

enum class TOutlinePlaceResult { Moved, Refused, TooDeep };

// Moves the selection (Selected: the selected items, any order) to Where; the items keep their sub-items
// and their order. Refused when the target lies in the selection; TooDeep when an item would end up nested
// deeper than MaxDepth. Nothing changes unless the result is Moved.
TOutlinePlaceResult OutlinePlaceItems(QStandardItemModel *Model, const QList<QStandardItem *> &Selected,
                                      const TOutlineTarget &Where, int MaxDepth = WfxmlMaxOutlineLevel);

// Whether a drag over the tree may go on: it comes from the tree itself, has a drag node, and that node is
// not an ancestor of a selected item.
bool OutlineAcceptsDrag(const QObject *Source, const QObject *Tree, const QStandardItem *DragNode,
                        const QList<QStandardItem *> &Selected);

// Where a new item goes: after Focused (before its next sibling), or as Focused's last sub-item, or at the
// end of the top level when nothing is focused. Null when it would be nested deeper than MaxDepth.
QStandardItem *OutlineAddItem(QStandardItemModel *Model, QStandardItem *Focused, bool Sub,
                              int MaxDepth = WfxmlMaxOutlineLevel);

// Removes the selected items with their sub-items.
void OutlineDeleteItems(QStandardItemModel *Model, const QList<QStandardItem *> &Selected);

// The selected items with their sub-items as text: one line per item, indented by one tab per level below
// the item's own.
QString OutlineCopyText(const QList<QStandardItem *> &Selected);
