/*
 * Fills and draws three owner-drawn controls: a combo box of topic statuses with icons, and a list
 * box and a combo box of a project's categories. Free functions fix which items appear and how
 * each one looks. Each item stores only a category ID, 0 for items that are not a category, and
 * every draw finds the category again by that ID in the current category list. One delegate sends
 * each popup row to the control's draw function, and paintEvent uses the same drawing for the
 * closed box. The category combo box remembers its earlier index so it can restore the choice
 * after the category editor closes.
 */
#include "workspace/controls/StatusCategoryBoxes.h"

#include "store/Categories.h"
#include "store/DataFile.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/Resample.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>
#include <vector>

namespace {

constexpr int ItemHeight = 16;

// Every item of these controls is drawn by its control, in the popup and in the closed box alike.
class TItemDrawDelegate : public QStyledItemDelegate
{
public:
    using DrawFunction = std::function<void(QPainter &, const QRect &, int, bool)>;
    TItemDrawDelegate(QObject *parent, DrawFunction draw) : QStyledItemDelegate(parent), m_draw(std::move(draw)) {}

    // Save and restore keep the font and pen that a draw function sets from leaking into the next
    // row.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        m_draw(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The extra 20 pixels match the icon column that drawCategoryItem leaves free on the left.
        // Rows have a fixed height that suits 16-pixel icons.
        return {QStyledItemDelegate::sizeHint(option, index).width() + 20, ItemHeight};
    }

private:
    DrawFunction m_draw;
};

// The top of a line of text centred in rect by the height of "W".
int centredTextTop(const QRect &rect, const QFontMetrics &metrics)
{
    const int bottom = rect.top() + rect.height();
    // Worked example: top 10, height 16 and font height 13 give (10 + 26 - 13) / 2 = 11, using
    // integer division.
    return (rect.top() + bottom - metrics.height()) / 2;
}

// The style draws the frame and arrow, and the current item is then drawn clipped to the edit
// field. The box's focus stands in for "selected", so a focused box shows its item highlighted.
// With current index -1 only the frame is drawn.
void paintClosedCombo(QComboBox *combo, const std::function<void(QPainter &, const QRect &, int, bool)> &draw)
{
    QStylePainter painter(combo);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    if (combo->currentIndex() >= 0) {
        painter.save();
        painter.setClipRect(field);
        draw(painter, field, combo->currentIndex(), combo->hasFocus());
        painter.restore();
    }
}

// A null list gives no items. stable_sort keeps categories that compare equal in their list order.
std::vector<const TWFCategory *> sortedForDisplay(const TWFCategories *categories)
{
    std::vector<const TWFCategory *> sorted;
    if (!categories)
        return sorted;
    for (int i = 0; i < categories->Count(); ++i)
        sorted.push_back(categories->GetCategory(i));
    // Sorted in a copy: the project's own list keeps its order, so lookups by ID stay cheap.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TWFCategory *a, const TWFCategory *b) {
        return TWFCategories::CompareCategories(a, b) < 0;
    });
    return sorted;
}

TWFCategory *findCategory(const TWFCategories *categories, qint64 id)
{
    // ID 0 marks items that are not a category, so it never matches. A lookup walks the list, so
    // its cost grows with the number of categories.
    if (!categories || id == 0)
        return nullptr;
    for (int i = 0; i < categories->Count(); ++i) {
        if (TWFCategory *c = categories->GetCategory(i); c && c->ID == id)
            return c;
    }
    return nullptr;
}

// Only the list box uses this role. The combo box keeps IDs as plain item data.
constexpr int CategoryIDRole = Qt::UserRole + 1;

void drawCategoryItem(QPainter &canvas, const QRect &rect, const QPalette &palette, const QFont &font,
                      const TWFCategory *category, const QString &itemText, bool selected, bool listBox, bool enabled)
{
    const TCategoryItemLook look = CategoryItemLook(category, itemText, selected, listBox, enabled);
    QColor brush = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
    QColor pen = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
    // A disabled list box draws on the window colour with the disabled text colour. A disabled
    // combo box keeps its normal colours.
    if (listBox && !enabled) {
        brush = palette.color(QPalette::Window);
        pen = palette.color(QPalette::Disabled, QPalette::Text);
    }
    canvas.fillRect(rect, brush);
    // The order matters: the category's own colour, applied after the shadow colour, wins over it.
    if (look.UseShadowColour)
        pen = palette.color(QPalette::Dark);
    if (look.TextColour)
        pen = *look.TextColour;
    if (look.DrawIcon && category) {
        const int bottom = rect.top() + rect.height();
        // The icon is centred for a 16-pixel height. Text always starts 20 pixels in, whether or
        // not there is an icon, so titles line up.
        category->DrawIcon(&canvas, rect.left() + 2, (rect.top() + bottom - 16) / 2);
    }
    QFont itemFont = font;
    itemFont.setBold(look.Bold);
    itemFont.setItalic(look.Italic);
    itemFont.setUnderline(look.Underline);
    itemFont.setStrikeOut(look.StrikeOut);
    canvas.setFont(itemFont);
    canvas.setPen(pen);
    const QFontMetrics metrics(itemFont);
    const int top = centredTextTop(rect, metrics);
    // The width is clamped at 0 for rows narrower than the icon column.
    canvas.drawText(QRect(rect.left() + 20, top, std::max(rect.width() - 20, 0), metrics.height()),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, look.Text);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Rules

TCategoryItemLook CategoryItemLook(const TWFCategory *category, const QString &itemText, bool selected, bool listBox,
                                   bool enabled)
{
    TCategoryItemLook look;
    // An item without a category shows "Unfiled" in a list box, and its own text in a combo box.
    // It is shaded when not selected, in a list box or when its text is the Unfiled text, so "All"
    // and "Edit" entries keep the normal colour.
    if (!category) {
        look.Text = listBox ? QString::fromLatin1(CategoryBoxTexts::Unfiled) : itemText;
        look.UseShadowColour = !selected && (listBox || itemText == QLatin1String(CategoryBoxTexts::Unfiled));
        return look;
    }
    // The title comes from the category and not from the item text, so a rename shows at the next
    // paint without a refill.
    look.Text = category->Title();
    look.DrawIcon = !category->Icon().isNull();
    // List box: the own colour applies unless the row is selected in an enabled box. Combo box: it
    // applies unless the row is selected.
    const bool ownColour = listBox ? (!selected || !enabled) : !selected;
    if (ownColour)
        look.TextColour = TColorToQColor(category->FontColor());
    const TFontStyles style = category->FontStyle();
    look.Bold = style.testFlag(fsBold);
    look.Italic = style.testFlag(fsItalic);
    look.Underline = style.testFlag(fsUnderline);
    look.StrikeOut = style.testFlag(fsStrikeOut);
    return look;
}

// List items carry empty texts, because their titles are drawn from the categories. The Unfiled
// entry, with ID 0, comes last.
QList<TCategoryItem> CategoryListBoxItems(const TWFCategories *categories, bool showUnfiled)
{
    QList<TCategoryItem> items;
    for (const TWFCategory *c : sortedForDisplay(categories))
        items.append({c->ID, QString()});
    if (showUnfiled)
        items.append({0, QString::fromLatin1(CategoryBoxTexts::Unfiled)});
    return items;
}

// Worked example: with both flags and two categories a and b, the items are All, a, b, Unfiled and
// Edit, with IDs 0, a, b, 0 and 0.
QList<TCategoryItem> CategoryComboBoxItems(const TWFCategories *categories, bool showAll, bool showEdit)
{
    QList<TCategoryItem> items;
    if (showAll)
        items.append({0, QString::fromLatin1(CategoryBoxTexts::AllCategories)});
    for (const TWFCategory *c : sortedForDisplay(categories))
        items.append({c->ID, c->Title()});
    items.append({0, QString::fromLatin1(CategoryBoxTexts::Unfiled)});
    if (showEdit)
        items.append({0, QString::fromLatin1(CategoryBoxTexts::EditCategories)});
    return items;
}

// ---------------------------------------------------------------------------------------------------------
// TStatusComboBox

TStatusComboBox::TStatusComboBox(QWidget *parent) : QComboBox(parent)
{
    TImageList images;
    // A failed icon load leaves m_icons empty, and DrawItem then draws text only.
    try {
        AddResourceBitmap(images, QStringLiteral("STATUSICONS"));
    } catch (const std::exception &) {
        // Without its icons the box still offers the statuses by name.
    }
    m_icons = images.Images;
    setItemDelegate(new TItemDrawDelegate(this, [this](QPainter &p, const QRect &r, int i, bool s) { DrawItem(p, r, i, s); }));
    for (const QString &name : TopicStatusNames)
        addItem(name);
    setCurrentIndex(0);
    // Only user choices fire activated, so SetStatus and the first setCurrentIndex never call
    // OnChange.
    connect(this, &QComboBox::activated, this, [this] {
        guarded([this] {
            if (OnChange)
                OnChange(this);
        });
    });
}

TTopicStatus TStatusComboBox::Status() const
{
    const int index = currentIndex();
    // The item index is the status value. -1, for no item, or any index past tsComplete reads as
    // tsNone.
    return index >= int(tsNone) && index <= int(tsComplete) ? TTopicStatus(index) : tsNone;
}

void TStatusComboBox::SetStatus(TTopicStatus status)
{
    setCurrentIndex(int(status));
}

void TStatusComboBox::DrawItem(QPainter &canvas, const QRect &rect, int index, bool selected) const
{
    const QPalette &pal = palette();
    canvas.fillRect(rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    int iconWidth = 0;
    const int bottom = rect.top() + rect.height();
    // An index with no icon starts its text 4 pixels from the left.
    if (index >= 0 && index < m_icons.size()) {
        const QPixmap &icon = m_icons[index];
        iconWidth = icon.width();
        canvas.drawPixmap(rect.left() + 2, (rect.top() + bottom - icon.height()) / 2, icon);
    }
    const QFontMetrics metrics(font());
    canvas.setFont(font());
    canvas.setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    const int left = rect.left() + iconWidth + 4;
    canvas.drawText(QRect(left, centredTextTop(rect, metrics), std::max(rect.right() - left, 0), metrics.height()),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, itemText(index));
}

void TStatusComboBox::paintEvent(QPaintEvent *)
{
    paintClosedCombo(this, [this](QPainter &p, const QRect &r, int i, bool s) { DrawItem(p, r, i, s); });
}

// ---------------------------------------------------------------------------------------------------------
// TCategoryListBox

TCategoryListBox::TCategoryListBox(QWidget *parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    setItemDelegate(new TItemDrawDelegate(this, [this](QPainter &p, const QRect &r, int row, bool selected) {
        drawCategoryItem(p, r, palette(), font(), ItemCategory(row), item(row) ? item(row)->text() : QString(), selected,
                         true, isEnabled());
    }));
    Refill();
}

void TCategoryListBox::SetDataFile(TWFDataFile *dataFile)
{
    SetCategories(dataFile ? dataFile->Categories() : nullptr);
}

void TCategoryListBox::SetCategories(TWFCategories *categories)
{
    m_categories = categories;
    Refill();
}

void TCategoryListBox::SetShowUnfiled(bool value)
{
    m_showUnfiled = value;
    Refill();
}

void TCategoryListBox::Refill()
{
    // Blocking signals keeps clear() and the new items from firing current-row signals.
    const QSignalBlocker blocker(this);
    clear();
    for (const TCategoryItem &entry : CategoryListBoxItems(m_categories, m_showUnfiled)) {
        auto *item = new QListWidgetItem(entry.Text, this);
        // Items with ID 0 get no data, and their invalid QVariant reads back as 0 in
        // ItemCategoryID.
        if (entry.ID != 0)
            item->setData(CategoryIDRole, entry.ID);
    }
    setCurrentRow(count() > 0 ? 0 : -1);
}

qint64 TCategoryListBox::ItemCategoryID(int row) const
{
    const QListWidgetItem *it = item(row);
    return it ? it->data(CategoryIDRole).toLongLong() : 0;
}

TWFCategory *TCategoryListBox::ItemCategory(int row) const
{
    return findCategory(m_categories, ItemCategoryID(row));
}

TWFCategory *TCategoryListBox::SelectedCategory() const
{
    return ItemCategory(currentRow());
}

void TCategoryListBox::AddCategoryItem(TWFCategory *category)
{
    if (!category)
        return;
    // The new item goes to the end, not to its sorted place, and its title is drawn from the
    // category. Selecting it is not signal-blocked.
    auto *item = new QListWidgetItem(QString(), this);
    item->setData(CategoryIDRole, category->ID);
    setCurrentItem(item);
}

void TCategoryListBox::RemoveCategoryItem(const TWFCategory *category)
{
    if (!category)
        return;
    // Only the first row with the ID is removed.
    for (int row = 0; row < count(); ++row) {
        if (ItemCategoryID(row) == category->ID) {
            delete takeItem(row);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// TCategoryComboBox

TCategoryComboBox::TCategoryComboBox(QWidget *parent) : QComboBox(parent)
{
    setItemDelegate(new TItemDrawDelegate(this, [this](QPainter &p, const QRect &r, int i, bool s) {
        drawCategoryItem(p, r, palette(), font(), ItemCategory(i), itemText(i), s, false, isEnabled());
    }));
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // m_previousIndex is the index before the latest change. Example: showing 2 and choosing
        // Edit at 4 leaves previous 2 and shown 4, and Activated reads the 2.
        m_previousIndex = m_shownIndex;
        m_shownIndex = index;
    });
    connect(this, &QComboBox::activated, this, [this](int index) { guarded([this, index] { Activated(index); }); });
    Refill();
}

void TCategoryComboBox::SetDataFile(TWFDataFile *dataFile)
{
    SetCategories(dataFile ? dataFile->Categories() : nullptr);
}

void TCategoryComboBox::SetCategories(TWFCategories *categories)
{
    m_categories = categories;
    Refill();
    // This selects All when it is shown, else Unfiled, since these are the first items with ID 0.
    SelectFirstWithoutCategory();
}

void TCategoryComboBox::SetShowAll(bool value)
{
    m_showAll = value;
    Refill();
    SelectFirstWithoutCategory();
}

void TCategoryComboBox::SetShowEdit(bool value)
{
    m_showEdit = value;
    Refill();
    SelectFirstWithoutCategory();
}

void TCategoryComboBox::Refill()
{
    clear();
    for (const TCategoryItem &entry : CategoryComboBoxItems(m_categories, m_showAll, m_showEdit))
        addItem(entry.Text, entry.ID != 0 ? QVariant(entry.ID) : QVariant());
}

void TCategoryComboBox::SelectFirstWithoutCategory()
{
    for (int i = 0; i < count(); ++i) {
        if (ItemCategoryID(i) == 0) {
            setCurrentIndex(i);
            return;
        }
    }
}

qint64 TCategoryComboBox::ItemCategoryID(int index) const
{
    return index >= 0 && index < count() ? itemData(index).toLongLong() : 0;
}

TWFCategory *TCategoryComboBox::ItemCategory(int index) const
{
    return findCategory(m_categories, ItemCategoryID(index));
}

TWFCategory *TCategoryComboBox::SelectedCategory() const
{
    return ItemCategory(currentIndex());
}

void TCategoryComboBox::SelectCategory(const TWFCategory *category)
{
    // A null category gives ID 0, which selects the first item that is not a category. If nothing
    // matches, the first item is selected.
    const qint64 id = category ? category->ID : 0;
    for (int i = 0; i < count(); ++i) {
        if (ItemCategoryID(i) == id) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(count() > 0 ? 0 : -1);
}

void TCategoryComboBox::RemoveCategoryItem(const TWFCategory *category)
{
    if (!category)
        return;
    // Going backwards keeps the indexes not yet checked valid after a removal, and every match is
    // removed.
    for (int i = count() - 1; i >= 0; --i) {
        if (ItemCategoryID(i) == category->ID)
            removeItem(i);
    }
}

void TCategoryComboBox::Activated(int index)
{
    // OnChange fires for every choice. After that only items with ID 0 are told apart, by their
    // text, and Unfiled triggers nothing more.
    if (OnChange)
        OnChange(this);
    if (index < 0 || index >= count() || ItemCategoryID(index) != 0)
        return;
    const QString text = itemText(index);
    if (text == QLatin1String(CategoryBoxTexts::AllCategories)) {
        if (OnAllCategoriesClick)
            OnAllCategoriesClick(this);
    } else if (text == QLatin1String(CategoryBoxTexts::EditCategories) && OnEditCategoriesClick) {
        // Remember what was chosen before: its category, else its text.
        const int before = m_previousIndex;
        // The earlier index is read before the editor runs, because Refill clears the box and
        // changes both remembered indexes.
        const qint64 beforeID = ItemCategoryID(before);
        const QString beforeText = before >= 0 && before < count() ? itemText(before) : QString();

        OnEditCategoriesClick(this);
        Refill();

        if (beforeID != 0) {
            setCurrentIndex(-1); // nothing, when the editor deleted the category
            for (int i = 0; i < count(); ++i) {
                if (ItemCategoryID(i) == beforeID) {
                    setCurrentIndex(i);
                    break;
                }
            }
        } else {
            // When the earlier choice was Edit itself, the search starts from the last item, so
            // the match nearest the end is picked.
            const bool fromEnd = beforeText == QLatin1String(CategoryBoxTexts::EditCategories);
            setCurrentIndex(-1);
            for (int n = 0; n < count(); ++n) {
                const int i = fromEnd ? count() - 1 - n : n;
                if (ItemCategoryID(i) == 0 && itemText(i) == beforeText) {
                    setCurrentIndex(i);
                    break;
                }
            }
        }
    }
}

void TCategoryComboBox::paintEvent(QPaintEvent *)
{
    paintClosedCombo(this, [this](QPainter &p, const QRect &r, int i, bool s) {
        drawCategoryItem(p, r, palette(), font(), ItemCategory(i), itemText(i), s, false, isEnabled());
    });
}
