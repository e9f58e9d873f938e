/*
 * Edits an outline held in a QStandardItemModel, one item per row, nested to a limited depth. The
 * free Outline functions do the tree work: they sort items into the order the tree shows them,
 * keep only the topmost of a selection, work out where a keyboard move lands, move, add and delete
 * rows, and turn items into tab-indented text. TIndentTreeView draws each row's picture in its
 * indent cell and wraps long text. TOutlineTreeView sends its keys, clicks, drags and drops to
 * TfrmOrganizer. TfrmOrganizer owns the model, the pictures and the view, keeps the view's open
 * rows in step with the open state stored on each item, and sets Modified when edits and moves
 * change the outline.
 */
#include "workspace/editor/Organizer.h"

#include "workspace/app/ErrorReport.h"
#include "workspace/app/Resample.h"
#include "workspace/app/UiPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A top-level item has no parent item, so the invisible root stands in for it; callers can then
// call child, takeRow and insertRow on the result at any depth.
QStandardItem *ParentOf(QStandardItemModel *Model, QStandardItem *Item)
{
    QStandardItem *parent = Item->parent();
    return parent ? parent : Model->invisibleRootItem();
}

QStandardItem *PrevSibling(QStandardItemModel *Model, QStandardItem *Item)
{
    // Null for row 0; otherwise the row just above, under the same parent.
    return Item->row() > 0 ? ParentOf(Model, Item)->child(Item->row() - 1) : nullptr;
}

QStandardItem *NextSibling(QStandardItemModel *Model, QStandardItem *Item)
{
    // Null past the last row, since child() has no item there.
    return ParentOf(Model, Item)->child(Item->row() + 1);
}

// The rows from the top level down to Item: its place in tree order.
QList<int> PathOf(const QStandardItem *Item)
{
    // Comparing two of these lists in order sorts items as the tree shows them, a parent before
    // its children: {0} < {0,2} < {1}.
    QList<int> path;
    for (; Item; Item = Item->parent())
        path.prepend(Item->row());
    return path;
}

TOutlineSelection SetOf(const QList<QStandardItem *> &Items)
{
    // A lookup set for membership tests; an item listed twice is stored once.
    TOutlineSelection set;
    for (const QStandardItem *item : Items)
        set.insert(item);
    return set;
}

// Whether the outline takes what is dragged over it; a drag it refuses is ignored.
bool acceptsDrag(const TfrmOrganizer *Frame, QDropEvent *Event)
{
    // accept starts out false, and only the call inside guarded sets it.
    bool accept = false;
    guarded([&] { accept = Frame->TreeDragOver(Event->source()); });
    if (!accept)
        Event->ignore();
    return accept;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

int OutlineDepth(const QStandardItem *Item)
{
    // Counts the item and each ancestor: a top-level item is 1 and its child 2. The invisible root
    // would also count 1, so callers give it depth 0 themselves.
    int depth = 0;
    for (; Item; Item = Item->parent())
        ++depth;
    return depth;
}

int OutlineLevels(const QStandardItem *Item)
{
    // Iterative: an outline read from a document may be as deep as the document format allows.
    int levels = 0;
    // Each entry pairs an item with its level inside the subtree, Item itself being 1: a leaf
    // gives 1, an item with a grandchild gives 3.
    QList<std::pair<const QStandardItem *, int>> stack{{Item, 1}};
    while (!stack.isEmpty()) {
        const auto [item, level] = stack.takeLast();
        levels = std::max(levels, level);
        for (int r = 0; r < item->rowCount(); ++r)
            if (const QStandardItem *child = item->child(r))
                stack.append({child, level + 1});
    }
    return levels;
}

bool OutlineInSelection(const QStandardItem *Item, const TOutlineSelection &Selected)
{
    // True when Item or any ancestor is selected, so a child of a selected item counts as
    // selected. A null Item gives false.
    for (; Item; Item = Item->parent())
        if (Selected.contains(Item))
            return true;
    return false;
}

QList<QStandardItem *> OutlineSortItems(const QList<QStandardItem *> &Items)
{
    // Each item is keyed by its path, so sorting gives tree order; an item listed twice ends up
    // next to its copy and is kept only once.
    QList<std::pair<QList<int>, QStandardItem *>> keyed;
    for (QStandardItem *item : Items)
        keyed.append({PathOf(item), item});
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QStandardItem *> out;
    for (const auto &k : keyed)
        if (out.isEmpty() || out.last() != k.second)
            out.append(k.second);
    return out;
}

QList<QStandardItem *> OutlineTopmost(const QList<QStandardItem *> &Sorted)
{
    // Drops every item with a selected ancestor and keeps the rest in their order: from A, A.1 and
    // B it returns A and B.
    const TOutlineSelection all = SetOf(Sorted);
    QList<QStandardItem *> out;
    for (QStandardItem *item : Sorted)
        if (!OutlineInSelection(item->parent(), all))
            out.append(item);
    return out;
}

std::optional<TOutlineTarget> OutlineMoveTarget(QStandardItemModel *Model, const QList<QStandardItem *> &Selected,
                                                TOutlineMove Direction,
                                                const std::function<int(QStandardItem *)> &RowHeight,
                                                int ClientHeight)
{
    // Every move is measured from the first selected item in tree order. No result means there is
    // nothing to move or nowhere to go.
    const QList<QStandardItem *> sorted = OutlineSortItems(Selected);
    if (sorted.isEmpty())
        return std::nullopt;
    const TOutlineSelection selected = SetOf(sorted);
    auto outside = [&](QStandardItem *item) { return !OutlineInSelection(item, selected); };
    // From s on, the first sibling in the direction of Step that is not selected.
    auto unselected = [&](QStandardItem *s, QStandardItem *(*Step)(QStandardItemModel *, QStandardItem *)) {
        while (s && !outside(s))
            s = Step(Model, s);
        return s;
    };
    QStandardItem *first = sorted.first();
    QStandardItem *root = Model->invisibleRootItem();

    TOutlineTarget where;
    switch (Direction) {
    case omLeft:
        // A top-level item has only the invisible root above it: it stays.
        where = {first->parent(), TOutlinePlacement::After};
        break;
    case omRight:
        where = {PrevSibling(Model, first), TOutlinePlacement::LastChild};
        break;
    case omUp:
        where = {unselected(PrevSibling(Model, first), PrevSibling), TOutlinePlacement::Before};
        break;
    case omDown:
        where = {unselected(NextSibling(Model, first), NextSibling), TOutlinePlacement::After};
        break;
    case omHome:
        where = {unselected(root->child(0), NextSibling), TOutlinePlacement::Before};
        break;
    case omEnd: {
        // The last item in tree order: the deepest last child of the last top-level row. An empty
        // outline gives null here, and then there is no move.
        QStandardItem *s = root->child(root->rowCount() - 1);
        while (s && s->rowCount() > 0)
            s = s->child(s->rowCount() - 1);
        where = {unselected(s, PrevSibling), TOutlinePlacement::After};
        break;
    }
    case omPageUp:
    case omPageDown: {
        // The last selected item that moves: one below another selected item goes with that one.
        const bool up = Direction == omPageUp;
        // Page Up starts from the first selected item, Page Down from the last topmost one.
        QStandardItem *s = up ? first : OutlineTopmost(sorted).last();
        long long sum = 0;
        for (;;) {
            s = up ? PrevSibling(Model, s) : NextSibling(Model, s);
            if (!s)
                return std::nullopt;
            if (!outside(s))
                continue;
            // Adds the height of each unselected sibling plus 1 until a page is full. With rows 20
            // high and a page of 100, each adds 21 and the fifth reaches 105, so the target is the
            // fifth unselected sibling. If the siblings run out first, there is no move.
            sum += RowHeight(s) + 1;
            if (sum >= ClientHeight)
                break;
        }
        where = {s, up ? TOutlinePlacement::Before : TOutlinePlacement::After};
        break;
    }
    default:
        return std::nullopt;
    }
    // A null target, such as the parent of a top-level item, or a target inside the selection
    // means there is no move.
    if (!where.Target || !outside(where.Target))
        return std::nullopt;
    return where;
}

TOutlinePlaceResult OutlinePlaceItems(QStandardItemModel *Model, const QList<QStandardItem *> &Selected,
                                      const TOutlineTarget &Where, int MaxDepth)
{
    // Refused when nothing is selected, or when the target is a selected item or sits below one,
    // such as a drop onto a selected item's own child.
    const QList<QStandardItem *> sorted = OutlineSortItems(Selected);
    const TOutlineSelection selected = SetOf(sorted);
    if (sorted.isEmpty() || (Where.Target && OutlineInSelection(Where.Target, selected)))
        return TOutlinePlaceResult::Refused;
    // A null target only means the end of the top level, so it is valid just with LastChild.
    if (!Where.Target && Where.Placement != TOutlinePlacement::LastChild)
        return TOutlinePlaceResult::Refused;

    // The new parent, and the item the moved ones go in front of (none: at the end of the parent).
    QStandardItem *parent = nullptr;
    QStandardItem *anchor = nullptr;
    switch (Where.Placement) {
    case TOutlinePlacement::Before:
        parent = ParentOf(Model, Where.Target);
        anchor = Where.Target;
        break;
    case TOutlinePlacement::After:
        parent = ParentOf(Model, Where.Target);
        // The anchor must be an item that stays in place, so selected siblings after the target
        // are passed over. Rows 0 to 3, target row 0, rows 1 and 3 selected: the anchor is row 2,
        // and the moved items land between 0 and 2.
        anchor = NextSibling(Model, Where.Target);
        while (anchor && OutlineInSelection(anchor, selected))
            anchor = NextSibling(Model, anchor);
        break;
    case TOutlinePlacement::LastChild:
        parent = Where.Target ? Where.Target : Model->invisibleRootItem();
        break;
    }

    // Items below another selected one travel with it; moving them on their own would pull them out.
    const QList<QStandardItem *> moving = OutlineTopmost(sorted);
    // The invisible root would count 1 in OutlineDepth, while items placed under it are top level,
    // at depth 1.
    const int parentDepth = parent == Model->invisibleRootItem() ? 0 : OutlineDepth(parent);
    // Every item is checked before any row moves, so a TooDeep result leaves the tree as it was.
    // For example, with a limit of 5 and a parent at depth 3, an item whose subtree spans 3 levels
    // would reach 6.
    for (const QStandardItem *item : moving)
        if (parentDepth + OutlineLevels(item) > MaxDepth)
            return TOutlinePlaceResult::TooDeep;

    // Each taken row brings its children along. The anchor's row is read again after every take,
    // because taking a row above it under the same parent shifts it up. Inserting each item in
    // front of the anchor keeps the moved items in tree order.
    for (QStandardItem *item : moving) {
        QList<QStandardItem *> row = ParentOf(Model, item)->takeRow(item->row());
        parent->insertRow(anchor ? anchor->row() : parent->rowCount(), row);
    }
    return TOutlinePlaceResult::Moved;
}

bool OutlineAcceptsDrag(const QObject *Source, const QObject *Tree, const QStandardItem *DragNode,
                        const QList<QStandardItem *> &Selected)
{
    // Only drags that start in this tree and have a dragged row count. A drag is also refused
    // while any selected item sits below the dragged row.
    if (!Source || Source != Tree || !DragNode)
        return false;
    for (const QStandardItem *item : Selected)
        for (const QStandardItem *p = item->parent(); p; p = p->parent())
            if (p == DragNode)
                return false;
    return true;
}

// Sub adds the last child of the focused item, or of the top level when nothing is focused.
// Otherwise the new item goes right after the focused item among its siblings, or at the end of
// the top level. Null when the new item would be nested deeper than MaxDepth.
QStandardItem *OutlineAddItem(QStandardItemModel *Model, QStandardItem *Focused, bool Sub, int MaxDepth)
{
    QStandardItem *parent;
    int row;
    if (Sub) {
        parent = Focused ? Focused : Model->invisibleRootItem();
        row = parent->rowCount();
    } else if (Focused) {
        parent = ParentOf(Model, Focused);
        row = Focused->row() + 1;
    } else {
        parent = Model->invisibleRootItem();
        row = parent->rowCount();
    }
    if ((parent == Model->invisibleRootItem() ? 0 : OutlineDepth(parent)) + 1 > MaxDepth)
        return nullptr;
    // The view shows column 0, so a model left without columns gets one before the row goes in.
    if (Model->columnCount() < 1)
        Model->setColumnCount(1);
    auto *item = new QStandardItem;
    item->setEditable(true);
    parent->insertRow(row, item);
    return item;
}

void OutlineDeleteItems(QStandardItemModel *Model, const QList<QStandardItem *> &Selected)
{
    // Only topmost items are removed, since removing a parent takes its children with it.
    const QList<QStandardItem *> going = OutlineTopmost(OutlineSortItems(Selected));
    // From the bottom up, so the rows of the ones still to go stay where they were.
    for (auto it = going.rbegin(); it != going.rend(); ++it)
        ParentOf(Model, *it)->removeRow((*it)->row());
}

// Each topmost selected item is written with its whole subtree, selected or not, one line per
// item, indented one tab per level below that item: A with child B gives "A\n\tB\n".
QString OutlineCopyText(const QList<QStandardItem *> &Selected)
{
    QString out;
    for (QStandardItem *top : OutlineTopmost(OutlineSortItems(Selected))) {
        QList<std::pair<QStandardItem *, int>> stack{{top, 0}};
        while (!stack.isEmpty()) {
            const auto [item, level] = stack.takeLast();
            // An item's text is one line; a line end inside it would read as another item.
            QString text = item->text();
            text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            out += QString(level, QLatin1Char('\t')) + text + QLatin1Char('\n');
            // Children are pushed last to first, so row 0 is popped first and the lines come out
            // in tree order.
            for (int r = item->rowCount() - 1; r >= 0; --r)
                stack.append({item->child(r), level + 1});
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------------

TIndentTreeView::TIndentTreeView(QWidget *parent) : QTreeView(parent)
{
    // The branch area to the left of each row serves as a cell for the row's picture (see
    // drawBranches). Rows wrap their text and grow as tall as it needs.
    setFrameShape(QFrame::NoFrame);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformRowHeights(false);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setRootIsDecorated(true); // every row has a cell of its own for its picture
    setItemsExpandable(false); // opening and closing is the owner's business, not the branch area's
    setExpandsOnDoubleClick(false);
    setAnimated(false);
    setIndentation(20);
    setSortingEnabled(false);
    setItemDelegate(new TWrapDelegate(this));
}

// The cell just left of the item's own cell, one indentation wide: with an indentation of 20 and a
// cell starting at x 60, it spans 40 to 59.
QRect TIndentTreeView::imageRect(const QModelIndex &Index) const
{
    const QRect cell = visualRect(Index);
    return QRect(cell.left() - indentation(), cell.top(), indentation(), cell.height());
}

// Takes one indentation per level, the item's own level included to cover its picture cell, from
// the viewport width: a second-level item in a 300-wide viewport gets 260. Never less than 20.
int TIndentTreeView::textWidth(const QModelIndex &Index) const
{
    int levels = 0;
    for (QModelIndex i = Index; i.isValid(); i = i.parent())
        ++levels;
    return std::max(20, viewport()->width() - levels * indentation());
}

void TIndentTreeView::paintIndentCells(QPainter *Painter, const QRect &Rect, const QModelIndex &Index) const
{
    // The row's own background, if it has one, fills the whole indent area; otherwise the
    // palette's base colour does.
    QBrush background = palette().brush(QPalette::Base);
    const QVariant own = Index.data(Qt::BackgroundRole);
    if (own.canConvert<QBrush>() && own.value<QBrush>().style() != Qt::NoBrush)
        background = own.value<QBrush>();
    Painter->fillRect(Rect, background);

    // The picture comes from ImageIndexOf when it is set, otherwise from the item's ImageRole
    // data. A missing list or an index out of range leaves only the background.
    const int image = ImageIndexOf ? ImageIndexOf(Index) : Index.data(ImageRole).toInt();
    if (!FImages || image < 0 || image >= FImages->Images.size())
        return;
    const QPixmap &pixmap = FImages->Images.at(image);
    const QSize size = pixmap.deviceIndependentSize().toSize();
    // Rect covers every indent level of the row; the picture goes in its last slice, next to the
    // text, centred across it: a 16-wide picture in a 20-wide cell starts 2 in.
    const int cellLeft = Rect.right() + 1 - indentation();
    Painter->drawPixmap(cellLeft + (indentation() - size.width()) / 2, Rect.top() + 1, pixmap);
}

void TIndentTreeView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // Replaces the view's open and close marks with the picture cell.
    paintIndentCells(painter, rect, index);
}

void TIndentTreeView::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    // Rows wrap to the new width, so their heights change with it.
    scheduleDelayedItemsLayout();
}

TWrapDelegate::TWrapDelegate(TIndentTreeView *View) : QStyledItemDelegate(View), FView(View) {}

// With the width fixed to the row's text width and text wrap on, the height of the base size
// follows the number of wrapped lines.
QSize TWrapDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.features |= QStyleOptionViewItem::WrapText;
    opt.rect = QRect(0, 0, FView->textWidth(index), 1);
    QSize size = QStyledItemDelegate::sizeHint(opt, index);
    // At least one line of text, and room for the row's picture 1 pixel below the top.
    int least = opt.fontMetrics.height() + 2;
    if (const TImageList *images = FView->images())
        least = std::max(least, images->ImageSize.height() + 2);
    size.setHeight(std::max(size.height(), least));
    return size;
}

// ---------------------------------------------------------------------------------------------------------

namespace {

// A plain one-line editor, and the outline's Enter and Delete rules for the keys typed into it. As the
// delegate's event filter on the editor it sees a key before the delegate's own handling, which would commit
// the text only later, after an item added by Enter had taken the edit away.
class TOutlineDelegate : public TWrapDelegate
{
public:
    TOutlineDelegate(TOutlineTreeView *View, TfrmOrganizer *Frame) : TWrapDelegate(View), FFrame(Frame) {}

    // Every edit gets a frameless one-line editor. The view is told about it so that currentEditor
    // can find it.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        static_cast<TOutlineTreeView *>(FView)->setOpenEditor(editor);
        return editor;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // A key the frame handles is consumed here; any other key goes on to the delegate's usual
        // handling.
        if (event->type() == QEvent::KeyPress) {
            if (auto *editor = qobject_cast<QLineEdit *>(object)) {
                bool handled = false;
                guarded([&] { handled = FFrame->TreeEditorKeyDown(editor, static_cast<QKeyEvent *>(event)); });
                if (handled)
                    return true;
            }
        }
        return TWrapDelegate::eventFilter(object, event);
    }

private:
    TfrmOrganizer *FFrame;
};

bool IsEnter(const QKeyEvent *e)
{
    // Both the main Return key and the keypad Enter key count.
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// The modifiers the user holds; the keypad flag only says where a key sits.
Qt::KeyboardModifiers HeldModifiers(const QKeyEvent *e)
{
    // Shift with keypad Enter thus gives Shift alone, the same as Shift with Return.
    return e->modifiers() & ~Qt::KeypadModifier;
}

} // namespace

TOutlineTreeView::TOutlineTreeView(TfrmOrganizer *Frame) : TIndentTreeView(Frame), FFrame(Frame)
{
    // Editing starts only from a click on a row that already had focus, or from a newly added
    // item. Drags and drops go through this class's own startDrag and dropEvent, which move the
    // items themselves.
    setObjectName(QStringLiteral("Tree"));
    setItemDelegate(new TOutlineDelegate(this, Frame));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers); // editing starts by the outline's own rules
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

QLineEdit *TOutlineTreeView::currentEditor() const
{
    // A closed editor lives on until its deletion comes round; the view's state says whether it is open.
    return isEditing() ? FEditor.data() : nullptr;
}

// Writes the editor's text into the item, then closes the editor. The close goes through
// closeEditor below, which marks the outline as changed. Does nothing when no editor is open.
void TOutlineTreeView::commitEdit()
{
    if (QLineEdit *editor = currentEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TOutlineTreeView::cancelEdit()
{
    // Throws away the typed text; closing still passes through closeEditor and so still sets
    // Modified.
    if (QLineEdit *editor = currentEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TOutlineTreeView::selectAll()
{
    // Select-all goes through the frame, which selects every item, including those inside closed
    // rows.
    guarded([this] { FFrame->SelectAll(); });
}

void TOutlineTreeView::keyPressEvent(QKeyEvent *event)
{
    bool handled = false;
    // The frame sees every key first; keys it leaves alone get the view's usual navigation.
    guarded([&] { handled = FFrame->TreeKeyDown(event); });
    if (handled)
        event->accept();
    else
        TIndentTreeView::keyPressEvent(event);
}

void TOutlineTreeView::mousePressEvent(QMouseEvent *event)
{
    // The pressed row, and whether it was already current before this press (the base press makes
    // it current). A release uses both to decide between starting an edit and just selecting.
    FPressed = indexAt(event->position().toPoint());
    FPressedWasFocused = FPressed.isValid() && FPressed == currentIndex();
    TIndentTreeView::mousePressEvent(event);
}

void TOutlineTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    TIndentTreeView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // Acts only on a left-button release over the row that was pressed, and only while no editor
    // is open.
    if (event->button() == Qt::LeftButton && index.isValid() && index == FPressed && !isEditing())
        guarded([&] { FFrame->TreeMouseUp(index, event->position().toPoint(), FPressedWasFocused); });
    FPressed = QModelIndex();
}

void TOutlineTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a click like any other: on the focused item it edits.
    mousePressEvent(event);
}

void TOutlineTreeView::startDrag(Qt::DropActions)
{
    // Our own drag rather than the view's: after a move the view removes the rows still selected, taking
    // them for the originals, but the drop has already moved the items themselves and they are the
    // selection again.
    if (!FPressed.isValid())
        return;
    // FDragNode holds the pressed row while exec runs, so that TreeDragOver can check the drop
    // against it through dragNode; it is cleared once the drag ends.
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return;
    QMimeData *data = model()->mimeData(rows);
    if (!data)
        return;
    FDragNode = FPressed;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect row = visualRect(FPressed);
    drag->setPixmap(viewport()->grab(row));
    // The cursor's place inside the grabbed row, so the row image stays under the cursor where it
    // was picked up.
    drag->setHotSpot(mapFromGlobal(QCursor::pos()) - viewport()->pos() - row.topLeft());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    FDragNode = QModelIndex();
}

void TOutlineTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag the frame refuses is ignored; the view's own handling, such as the drop indicator,
    // runs only for drags it accepts.
    if (acceptsDrag(FFrame, event))
        TIndentTreeView::dragEnterEvent(event);
}

void TOutlineTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrag(FFrame, event))
        TIndentTreeView::dragMoveEvent(event);
}

void TOutlineTreeView::dropEvent(QDropEvent *event)
{
    // The drop is done here rather than by the model: the model's own move copies the dropped rows and
    // then removes the originals, which copies a selected sub-item twice when its parent is selected too.
    bool dropped = false;
    guarded([&] {
        if (FFrame->TreeDragOver(event->source())) {
            // The view's drop indicator picks the placement. A drop on empty space is OnViewport,
            // which puts the items at the end of the top level.
            TOutlineDrop where = TOutlineDrop::OnViewport;
            switch (dropIndicatorPosition()) {
            case AboveItem:
                where = TOutlineDrop::Above;
                break;
            case BelowItem:
                where = TOutlineDrop::Below;
                break;
            case OnItem:
                where = TOutlineDrop::OnItem;
                break;
            case OnViewport:
                break;
            }
            dropped = FFrame->TreeDrop(indexAt(event->position().toPoint()), where);
        }
    });
    // The view's own drop handling never runs, so its drag state is cleared here: auto-scroll
    // stops, the state resets and the indicator is painted away.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (dropped) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TOutlineTreeView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // The frame decides how an indent cell is drawn.
    FFrame->TreeCustomDrawIndentCell(painter, rect, index);
}

void TOutlineTreeView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Every close, whether it kept or dropped the text, marks the outline as changed.
    TIndentTreeView::closeEditor(editor, hint);
    guarded([&] { FFrame->TreeEdited(); });
}

// ---------------------------------------------------------------------------------------------------------

TfrmOrganizer::TfrmOrganizer(QWidget *parent)
    : QWidget(parent), FModel(new QStandardItemModel(this)), FOutline(FModel)
{
    setObjectName(QStringLiteral("Organizer"));
    FModel->setColumnCount(1);

    OrganizerImages = new TImageList;
    // TreeGetNodeImageIndex picks picture 0, 1 or 2 from this list for each row.
    AddResourceBitmap(*OrganizerImages, QStringLiteral("ORGANIZERIMAGES"));

    Tree = new TOutlineTreeView(this);
    Tree->setModel(FModel);
    Tree->setImages(OrganizerImages);
    Tree->ImageIndexOf = [this](const QModelIndex &index) { return TreeGetNodeImageIndex(index); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Tree);

    // The open state: the model keeps it for the document, the view shows it; each follows the other.
    connect(Tree, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        guarded([&] {
            if (QStandardItem *item = FModel->itemFromIndex(index))
                TWFOutlineTree::setExpanded(item, true);
        });
    });
    connect(Tree, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        guarded([&] {
            if (QStandardItem *item = FModel->itemFromIndex(index))
                TWFOutlineTree::setExpanded(item, false);
        });
    });
    connect(FModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                guarded([&] {
                    // An empty role list means any data may have changed, so it is handled too.
                    if (!roles.isEmpty() && !roles.contains(TWFOutlineTree::ExpandedRole))
                        return;
                    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
                        const QModelIndex index = FModel->index(r, 0, topLeft.parent());
                        Tree->setExpanded(index, TWFOutlineTree::isExpanded(FModel->itemFromIndex(index)));
                    }
                });
            });
    // Rows that arrive (a read document, moved items) bring their open state with them.
    connect(FModel, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        guarded([&] {
            // Inserted rows may bring children, so applyExpanded sets the whole subtree of each
            // one.
            for (int r = first; r <= last; ++r)
                applyExpanded(FModel->index(r, 0, parent));
        });
    });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        guarded([&] {
            // After a reset every top-level row and everything under it takes its open state from
            // the model.
            for (int r = 0; r < FModel->rowCount(); ++r)
                applyExpanded(FModel->index(r, 0));
        });
    });
}

TfrmOrganizer::~TfrmOrganizer()
{
    // The tree first: while it goes, it may still ask the frame and the pictures about its rows.
    delete Tree;
    Tree = nullptr;
    // Deleted after the tree, which holds a pointer to the pictures.
    delete OrganizerImages;
}

// Walks Index and every item below it and opens or closes each row as its item's stored state
// says. An index with no item is skipped.
void TfrmOrganizer::applyExpanded(const QModelIndex &Index)
{
    QList<QModelIndex> stack{Index};
    while (!stack.isEmpty()) {
        const QModelIndex index = stack.takeLast();
        QStandardItem *item = FModel->itemFromIndex(index);
        if (!item)
            continue;
        Tree->setExpanded(index, TWFOutlineTree::isExpanded(item));
        for (int r = 0; r < item->rowCount(); ++r)
            stack.append(FModel->index(r, 0, index));
    }
}

// The items of the selected rows in the order the selection gives them, not tree order; callers
// sort them where order matters.
QList<QStandardItem *> TfrmOrganizer::selectedItems() const
{
    QList<QStandardItem *> out;
    for (const QModelIndex &index : Tree->selectionModel()->selectedRows(0))
        if (QStandardItem *item = FModel->itemFromIndex(index))
            out.append(item);
    return out;
}

QStandardItem *TfrmOrganizer::focusedItem() const
{
    return FModel->itemFromIndex(Tree->currentIndex());
}

// The first item becomes the current one without changing the selection; then the whole selection
// is replaced by Items, as rows. Callers put the focused item first so that it stays focused. An
// empty list clears the selection and leaves the current row as it was.
void TfrmOrganizer::selectItems(const QList<QStandardItem *> &Items)
{
    QItemSelection selection;
    for (QStandardItem *item : Items)
        selection.select(item->index(), item->index());
    if (!Items.isEmpty())
        Tree->selectionModel()->setCurrentIndex(Items.first()->index(), QItemSelectionModel::NoUpdate);
    Tree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Opens the ancestors of Items, so that items which moved stay in sight.
void TfrmOrganizer::showItems(const QList<QStandardItem *> &Items)
{
    for (QStandardItem *item : Items)
        for (QStandardItem *p = item->parent(); p; p = p->parent())
            if (!Tree->isExpanded(p->index()))
                Tree->expand(p->index());
    // Scrolls to the first item, which callers make the focused one.
    if (!Items.isEmpty())
        Tree->scrollTo(Items.first()->index());
}

void TfrmOrganizer::refuseTooDeep()
{
    UiPrompts::instance().message(this, QMessageBox::Information, QApplication::applicationName(),
                                  QStringLiteral("An outline cannot be nested more than %1 levels deep.")
                                      .arg(WfxmlMaxOutlineLevel),
                                  QMessageBox::Ok, QMessageBox::Ok);
}

// Any open edit is saved first, so typed text reaches its own item before the new item takes
// focus.
void TfrmOrganizer::AddItem(bool Sub)
{
    Tree->commitEdit();
    QStandardItem *focused = focusedItem();
    QStandardItem *item = OutlineAddItem(FModel, focused, Sub);
    if (!item) {
        refuseTooDeep();
        return;
    }
    // A new sub-item would be hidden inside a closed parent.
    if (Sub && focused)
        Tree->expand(focused->index());
    if (!Tree->hasFocus())
        Tree->setFocus();
    showItems({item});
    selectItems({item});
    Tree->edit(item->index());
    // The edit of the new item starts on an empty line.
    if (QLineEdit *editor = Tree->currentEditor())
        editor->clear();
}

void TfrmOrganizer::MoveItems(TOutlineMove Direction)
{
    Modified = true;
    const QList<QStandardItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    Tree->commitEdit();
    QStandardItem *focused = focusedItem();
    // The row heights and the frame's inner height are used only by Page Up and Page Down.
    const auto where = OutlineMoveTarget(
        FModel, selected, Direction,
        [this](QStandardItem *item) { return Tree->itemHeight(item->index()); }, contentsRect().height());
    if (!where)
        return;
    switch (OutlinePlaceItems(FModel, selected, *where)) {
    case TOutlinePlaceResult::Refused:
        return;
    case TOutlinePlaceResult::TooDeep:
        refuseTooDeep();
        return;
    case TOutlinePlaceResult::Moved:
        break;
    }
    if (Direction == omRight)
        Tree->expand(where->Target->index());
    // The moved items are still the selection, the focused one still focused.
    QList<QStandardItem *> again = OutlineSortItems(selected);
    // Putting the focused item first lets selectItems keep it focused: with A, B and C selected
    // and B focused, the list becomes B, A, C.
    if (focused && again.contains(focused)) {
        again.removeOne(focused);
        again.prepend(focused);
    }
    showItems(again);
    selectItems(again);
}

void TfrmOrganizer::DeleteItems()
{
    Modified = true;
    // The edit is dropped rather than written into an item that may be about to go.
    Tree->cancelEdit();
    const QList<QStandardItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    // The question is skipped only for a single item with no text and no children, such as a blank
    // item just added and then deleted with the Delete key. Its default answer is No.
    if (selected.size() > 1 || !selected.first()->text().isEmpty() || selected.first()->hasChildren()) {
        const QString question = selected.size() == 1
                                     ? QStringLiteral("Do you want to delete this item?")
                                     : QStringLiteral("Do you want to delete these %1 items?").arg(selected.size());
        if (UiPrompts::instance().message(this, QMessageBox::Question, QApplication::applicationName(), question,
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::No)
            return;
    }
    OutlineDeleteItems(FModel, selected);
    // The row that is focused once the items are gone becomes the whole selection.
    if (QStandardItem *focused = focusedItem())
        selectItems({focused});
}

void TfrmOrganizer::CopyToClipboard()
{
    // While an item is being edited, copying takes the editor's selected text, not items.
    if (QLineEdit *editor = Tree->currentEditor()) {
        editor->copy();
        return;
    }
    const QList<QStandardItem *> selected = selectedItems();
    if (!selected.isEmpty())
        QApplication::clipboard()->setText(OutlineCopyText(selected));
}

void TfrmOrganizer::CutToClipboard()
{
    if (QLineEdit *editor = Tree->currentEditor()) {
        editor->cut();
        return;
    }
    // The text is copied before the delete question, so answering No keeps the items and leaves
    // the text on the clipboard.
    CopyToClipboard();
    DeleteItems();
}

void TfrmOrganizer::PasteFromClipboard()
{
    Modified = true;
    // With no edit open, a new item after the focused one receives the text. If adding is refused
    // as too deep, no editor opens and nothing is pasted.
    if (!Tree->isEditing())
        AddItem(false);
    if (QLineEdit *editor = Tree->currentEditor()) {
        // The editor holds one line: several lines (the outline's own copy, for one) arrive as one, their
        // indentation dropped and nothing else lost.
        QStringList lines;
        // Lines are trimmed and blank ones dropped: "\tA\r\n\t\tB\n" goes in as "A B".
        for (const QString &line : QApplication::clipboard()->text().split(QRegularExpression(QStringLiteral("[\r\n]+"))))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        editor->insert(lines.join(QLatin1Char(' ')));
    }
}

void TfrmOrganizer::SelectAll()
{
    QList<QStandardItem *> all;
    // Collects every item under the invisible root, including children of closed rows; the result
    // is then sorted into tree order with the focused item first.
    QList<QStandardItem *> stack{FModel->invisibleRootItem()};
    while (!stack.isEmpty()) {
        QStandardItem *item = stack.takeLast();
        for (int r = item->rowCount() - 1; r >= 0; --r) {
            all.append(item->child(r));
            stack.append(item->child(r));
        }
    }
    QStandardItem *focused = focusedItem();
    all = OutlineSortItems(all);
    if (focused) {
        all.removeOne(focused);
        all.prepend(focused);
    }
    selectItems(all);
}

bool TfrmOrganizer::TreeKeyDown(QKeyEvent *Event)
{
    const Qt::KeyboardModifiers held = HeldModifiers(Event);
    // Alt with an arrow, Home, End, Page Up or Page Down moves the selection; other modifiers held
    // with Alt do not stop it, so Alt+Shift+Up also moves up.
    if (held & Qt::AltModifier) {
        static const QList<std::pair<int, TOutlineMove>> moves = {
            {Qt::Key_Left, omLeft}, {Qt::Key_Right, omRight}, {Qt::Key_Up, omUp},         {Qt::Key_Down, omDown},
            {Qt::Key_Home, omHome}, {Qt::Key_End, omEnd},     {Qt::Key_PageUp, omPageUp}, {Qt::Key_PageDown, omPageDown},
        };
        for (const auto &[key, move] : moves)
            if (Event->key() == key) {
                MoveItems(move);
                return true;
            }
    }
    // Enter and Delete reach the tree from an open editor too, when the editor left them alone.
    return TreeEditorKeyDown(Tree->currentEditor(), Event);
}

bool TfrmOrganizer::TreeEditorKeyDown(QLineEdit *Editor, QKeyEvent *Event)
{
    // Enter adds an item. Shift held alone makes it a sub-item; Ctrl+Enter gives a sibling, since
    // Ctrl is not Shift alone.
    if (IsEnter(Event)) {
        if (Editor) {
            // Only with the caret at the end of the text (a selection reaching the end counts).
            const int start = Editor->hasSelectedText() ? Editor->selectionStart() : Editor->cursorPosition();
            const int length = Editor->hasSelectedText() ? int(Editor->selectedText().size()) : 0;
            // For the text "abc", the caret at 1 leaves Enter to the editor, while "bc" selected
            // (start 1, length 2) ends at 3 and adds an item.
            if (start + length != Editor->text().size())
                return false;
            // The typed text goes into the item before the next item takes the edit.
            Tree->commitEdit();
        }
        AddItem(HeldModifiers(Event) == Qt::ShiftModifier);
        return true;
    }
    // Delete removes items only when no editor is open or its text is empty; otherwise it stays an
    // editing key.
    if (Event->key() == Qt::Key_Delete && (!Editor || Editor->text().isEmpty())) {
        DeleteItems();
        return true;
    }
    return false;
}

void TfrmOrganizer::TreeMouseUp(const QModelIndex &Index, const QPoint &Pos, bool WasFocused)
{
    // A click in the picture cell opens or closes a row that has children, and never edits.
    if (Tree->imageRect(Index).contains(Pos)) {
        if (FModel->hasChildren(Index))
            Tree->setExpanded(Index, !Tree->isExpanded(Index));
        return;
    }
    // A click on the text of the row that was focused before the press starts an edit.
    if (WasFocused && Index == Tree->currentIndex())
        Tree->edit(Index);
}

bool TfrmOrganizer::TreeDragOver(QObject *Source) const
{
    // The dragged row is the one startDrag recorded; it is null when no drag from this tree is
    // running.
    return OutlineAcceptsDrag(Source, Tree, FModel->itemFromIndex(Tree->dragNode()), selectedItems());
}

bool TfrmOrganizer::TreeDrop(const QModelIndex &Target, TOutlineDrop Position)
{
    // A drop position maps to a placement: Above and Below put the items next to the row, OnItem
    // makes them its last children, and OnViewport puts them at the end of the top level.
    QStandardItem *target = FModel->itemFromIndex(Target);
    TOutlineTarget where;
    switch (Position) {
    case TOutlineDrop::Above:
        where = {target, TOutlinePlacement::Before};
        break;
    case TOutlineDrop::Below:
        where = {target, TOutlinePlacement::After};
        break;
    case TOutlineDrop::OnItem:
        where = {target, TOutlinePlacement::LastChild};
        break;
    case TOutlineDrop::OnViewport:
        where = {nullptr, TOutlinePlacement::LastChild};
        break;
    }
    // Only a drop on empty space may have no row under it.
    if (!target && Position != TOutlineDrop::OnViewport)
        return false;
    const QList<QStandardItem *> selected = selectedItems();
    QStandardItem *focused = focusedItem();
    switch (OutlinePlaceItems(FModel, selected, where)) {
    case TOutlinePlaceResult::Refused:
        return false;
    case TOutlinePlaceResult::TooDeep:
        refuseTooDeep();
        return false;
    case TOutlinePlaceResult::Moved:
        break;
    }
    // A rearranged outline is a changed outline: without this, closing the editor would not offer to save.
    Modified = true;
    // A drop onto an item opens it, so the items that moved in stay in sight.
    if (Position == TOutlineDrop::OnItem)
        Tree->expand(target->index());
    QList<QStandardItem *> again = OutlineSortItems(selected);
    if (focused && again.contains(focused)) {
        again.removeOne(focused);
        again.prepend(focused);
    }
    showItems(again);
    selectItems(again);
    return true;
}

void TfrmOrganizer::TreeEdited()
{
    Modified = true;
}

// Picture 0 for a row without children, 1 for a closed row with children, 2 for an open one.
int TfrmOrganizer::TreeGetNodeImageIndex(const QModelIndex &Index) const
{
    if (!FModel->hasChildren(Index))
        return 0;
    return Tree->isExpanded(Index) ? 2 : 1;
}

void TfrmOrganizer::TreeCustomDrawIndentCell(QPainter *Painter, const QRect &Rect, const QModelIndex &Index) const
{
    Tree->paintIndentCells(Painter, Rect, Index);
}
