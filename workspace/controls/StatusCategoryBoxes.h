#pragma once
// The status and category pickers of the program's forms: a drop-down of the four writing statuses
// with their icons, a list of the project's categories drawn with each category's icon, colour and
// font style, and a drop-down category picker with the optional entries "All Categories" and
// "Edit Categories...". Every item is 16 pixels high.
//
// Items refer to categories by ID, never by pointer: the category editor can delete categories while
// a box is open, and a box must then neither touch a freed category nor mistake a new one for it.
// The boxes do not own the categories.
//
// As with the other input controls, OnChange fires for the user's choices only; selections made by
// code (Status, SelectCategory, refills) fire nothing.

#include "store/TopicStatus.h"

#include <QComboBox>
#include <QListWidget>
#include <QPixmap>
#include <QString>

#include <functional>
#include <optional>

class TWFCategories;
class TWFCategory;
class TWFDataFile;

using TNotifyHandler = std::function<void(QObject *sender)>;

// How a category item is drawn, decided without a widget: the text, its colour role or the
// category's own colour, the font style, and whether the category's icon is drawn.
struct TCategoryItemLook {
    QString Text;
    bool UseShadowColour = false;   // an item without category that is not selected
    std::optional<QColor> TextColour; // the category's colour; nullopt = the palette's text colour
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    bool DrawIcon = false;
};
// listBox: the list box's rules (its items without category can only be "Unfiled"); enabled: the
// control's state (a disabled list box draws categories in the control's own colour).
TCategoryItemLook CategoryItemLook(const TWFCategory *category, const QString &itemText, bool selected, bool listBox,
                                   bool enabled);

// The items of a category control in order: the category IDs (0 for an item without category) and
// texts. Categories come from the list as sorted for display.
struct TCategoryItem {
    qint64 ID = 0;
    QString Text;
};
QList<TCategoryItem> CategoryListBoxItems(const TWFCategories *categories, bool showUnfiled);
QList<TCategoryItem> CategoryComboBoxItems(const TWFCategories *categories, bool showAll, bool showEdit);

namespace CategoryBoxTexts {
inline const char *const Unfiled = "Unfiled";
inline const char *const AllCategories = "All Categories";
inline const char *const EditCategories = "Edit Categories...";
} // namespace CategoryBoxTexts

// The four writing statuses with their icons.
class TStatusComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TStatusComboBox(QWidget *parent = nullptr);

    TTopicStatus Status() const;
    void SetStatus(TTopicStatus status);

    // The user chose an entry.
    TNotifyHandler OnChange;

    const QList<QPixmap> &Icons() const { return m_icons; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    friend class TStatusItemDelegate;
    void DrawItem(QPainter &canvas, const QRect &rect, int index, bool selected) const;

    QList<QPixmap> m_icons;
};

// The project's categories, in display order, with an optional last item "Unfiled".
class TCategoryListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TCategoryListBox(QWidget *parent = nullptr);

    void SetDataFile(TWFDataFile *dataFile);
    // The same for a category list that is not part of a data file.
    void SetCategories(TWFCategories *categories);
    TWFCategories *Categories() const { return m_categories; }
    bool ShowUnfiled() const { return m_showUnfiled; }
    void SetShowUnfiled(bool value);

    // The selected item's category; nullptr when nothing or "Unfiled" is selected.
    TWFCategory *SelectedCategory() const;
    void AddCategoryItem(TWFCategory *category);
    void RemoveCategoryItem(const TWFCategory *category);

    // The category an item stands for (looked up by ID), or nullptr.
    TWFCategory *ItemCategory(int row) const;
    qint64 ItemCategoryID(int row) const;

private:
    friend class TCategoryItemDelegate;
    void Refill();

    TWFCategories *m_categories = nullptr;
    bool m_showUnfiled = false;
};

// A drop-down category picker.
class TCategoryComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TCategoryComboBox(QWidget *parent = nullptr);

    void SetDataFile(TWFDataFile *dataFile);
    void SetCategories(TWFCategories *categories);
    TWFCategories *Categories() const { return m_categories; }
    bool ShowAll() const { return m_showAll; }
    void SetShowAll(bool value);
    bool ShowEdit() const { return m_showEdit; }
    void SetShowEdit(bool value);

    // nullptr for "Unfiled", "All Categories", "Edit Categories..." and when nothing is selected.
    TWFCategory *SelectedCategory() const;
    // Selects the category's item (nullptr: the first item without category); item 0 when it is not listed.
    void SelectCategory(const TWFCategory *category);
    void RemoveCategoryItem(const TWFCategory *category);

    TWFCategory *ItemCategory(int index) const;
    qint64 ItemCategoryID(int index) const;

    TNotifyHandler OnChange;
    TNotifyHandler OnAllCategoriesClick;
    // Opens the category editor; the items are refilled afterwards and the earlier choice selected again.
    TNotifyHandler OnEditCategoriesClick;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    friend class TCategoryItemDelegate;
    void Refill();
    void SelectFirstWithoutCategory();
    void Activated(int index);

    TWFCategories *m_categories = nullptr;
    bool m_showAll = false;
    bool m_showEdit = true;
    // The item shown now and the one shown before it, kept up to date for every change (the user's
    // and the code's), so "the item before this choice" is always the one the user saw.
    int m_shownIndex = 0;
    int m_previousIndex = 0;
};
