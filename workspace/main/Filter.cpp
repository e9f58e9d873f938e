/*
 * Builds and runs the Filter Items dialog, which edits the filter part of a view on six tabs. Each
 * tab has a no-filter radio and one or more custom choices. LoadFromView copies a view into the
 * private View and sets the controls from it. SaveToView clears View's filter, rebuilds it from
 * the controls and copies the whole of View to the caller's view, which is the only point where
 * the caller's view changes. User edits select their tab's custom radio and refresh the tab marks,
 * while check states set by code are screened out through FSettingChecks. Accepting is refused
 * while a date box does not read.
 */
#include "workspace/main/Filter.h"

#include "store/Categories.h"
#include "store/Database.h"
#include "store/TopicStatus.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/ModImages.h"
#include "workspace/app/Resample.h"
#include "workspace/controls/FlexEdit.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/main/TopicList.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Item data roles: CategoryRole holds the category pointer (null on the Unfiled row), and
// UnfiledRole flags that row.
constexpr int CategoryRole = Qt::UserRole;
constexpr int UnfiledRole = Qt::UserRole + 1;

// Each text's index is the index FilterPeriodStart switches on, and both period combo boxes are
// filled from this list, so the order must match.
const char *const PeriodTexts[] = {"1 Day",    "2 Days",   "1 Week",   "2 Weeks",
                                   "1 Month",  "3 Months", "6 Months", "1 Year"};

// Returns null for the Unfiled row.
TWFCategory *itemCategory(const QListWidgetItem *item)
{
    return static_cast<TWFCategory *>(item->data(CategoryRole).value<void *>());
}

// Draws a category's icon over the image cell each row reserves.
class TFilterCategoryDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The base paint draws the row with its blank 16x16 decoration; the category icon is then
        // drawn over that decoration's rectangle.
        QStyledItemDelegate::paint(painter, option, index);
        auto *category = static_cast<TWFCategory *>(index.data(CategoryRole).value<void *>());
        if (!category)
            return;
        QStyleOptionViewItem opt = option;
        // initStyleOption fills in the decoration, so subElementRect returns where the blank cell
        // was placed.
        initStyleOption(&opt, index);
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        const QRect cell = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, option.widget);
        category->DrawIcon(painter, cell.left(), option.rect.top());
    }
};

QRadioButton *radio(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// continuous goes to SetForceContinuous: the date and age range boxes pass true, and the single
// since-date boxes pass false.
TFlexEdit *flexEdit(const char *name, TFlexFormats formats, bool continuous, QWidget *parent)
{
    auto *edit = new TFlexEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetInputFormats(formats);
    edit->SetForceContinuous(continuous);
    return edit;
}

QComboBox *periodBox(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const char *text : PeriodTexts)
        box->addItem(QString::fromLatin1(text));
    // Row 0, "1 Day", is the starting choice.
    box->setCurrentIndex(0);
    return box;
}

// Each setCheckState emits itemChanged, so callers raise FSettingChecks first to keep this from
// counting as a user edit.
void setAllChecked(QListWidget *list, bool checked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// True for an empty list.
bool allChecked(const QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() != Qt::Checked)
            return false;
    return true;
}
} // namespace

// index is a period combo row. For example, row 2 ("1 Week") on 10 March gives 3 March. The month
// and year steps use QDate's end-of-month rule, so 31 March minus one month gives the last day of
// February. Any other index gives today itself.
QDate FilterPeriodStart(const QDate &today, int index)
{
    switch (index) {
    case 0:
        return today.addDays(-1);
    case 1:
        return today.addDays(-2);
    case 2:
        return today.addDays(-7);
    case 3:
        return today.addDays(-14);
    case 4:
        return today.addMonths(-1);
    case 5:
        return today.addMonths(-3);
    case 6:
        return today.addMonths(-6);
    case 7:
        return today.addYears(-1);
    default:
        return today;
    }
}

// Completes a partial flex date to midnight of a real day and returns it in the day count a view
// stores; 0 stands for no date. For example, month 6 with no year and no day becomes 1 June of
// today's year.
double FilterSinceFromDate(const TFlexDate &date, const QDate &today)
{
    if (IsFlexDateEmpty(date))
        return 0;
    const int year = date.Year != 0 ? date.Year : today.year();
    const int month = date.Month != 0 ? std::clamp(int(date.Month), 1, 12) : 1;
    // A day the month does not have in that year ("29 Feb" completed with a common year) is its last day.
    const int day = date.Day != 0 ? std::clamp(int(date.Day), 1, QDate(year, month, 1).daysInMonth()) : 1;
    const QDate since(year, month, day);
    // An invalid result gives 0, the same as no date.
    if (!since.isValid())
        return 0;
    return DateTimeToDays(QDateTime(since, QTime(0, 0)));
}

// categories may be null; the category list then holds only the Unfiled row.
TfrmFilter::TfrmFilter(TWFCategories *categories, QWidget *parent) : QDialog(parent), FCategories(categories)
{
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("Filter Items"));
    setFixedSize(500, 350); // widened by FitTabs when the marked tabs need more
    setWhatsThis(QString());
    setProperty("helpContext", 1480);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setIconSize(QSize(12, 12));
    // Pages are added in this order, so tab i matches FilterPageCaptions[i] and NoFilterRadio(i).
    const auto page = [this](const char *name, int index) {
        auto *w = new QWidget(Pages);
        w->setObjectName(QString::fromLatin1(name));
        Pages->addTab(w, FilterPageCaptions[index]);
        return w;
    };
    pageTitle = page("pageTitle", 0);
    pageDate = page("pageDate", 1);
    pageCategory = page("pageCategory", 2);
    pageStatus = page("pageStatus", 3);
    pageModified = page("pageModified", 4);
    pageCreated = page("pageCreated", 5);

    // Title
    radTitleNoFilter = radio(QStringLiteral("Do not filter by title."), "radTitleNoFilter", pageTitle);
    radTitleCustom = radio(QStringLiteral("Only show items whose title :"), "radTitleCustom", pageTitle);
    cbxTitle = new QComboBox(pageTitle);
    cbxTitle->setObjectName(QStringLiteral("cbxTitle"));
    // SaveToView stores the row plus one and LoadFromView shows the value minus one, so these rows
    // must stay in TTitleFilter's order.
    for (const char *text : {"is", "is not", "begins with", "ends with", "contains"})
        cbxTitle->addItem(QString::fromLatin1(text));
    txtTitle = new QLineEdit(pageTitle);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    {
        auto *layout = new QGridLayout(pageTitle);
        layout->addWidget(radTitleNoFilter, 0, 0, 1, 3);
        layout->addWidget(radTitleCustom, 1, 0, 1, 3);
        layout->addWidget(cbxTitle, 2, 1);
        layout->addWidget(txtTitle, 2, 2);
        layout->setColumnMinimumWidth(0, 16);
        layout->setColumnStretch(2, 1);
        layout->setRowStretch(3, 1);
    }

    // Date / Age
    radDateNoFilter = radio(QStringLiteral("Do not filter by date / age."), "radDateNoFilter", pageDate);
    radDateNoDate = radio(QStringLiteral("Only show items that have no date."), "radDateNoDate", pageDate);
    radDateCustomDate =
        radio(QStringLiteral("Only show items from a custom date range :"), "radDateCustomDate", pageDate);
    // The date and age boxes take either a single value or a range.
    txtDate = flexEdit("txtDate", {ffDate, ffDates}, true, pageDate);
    radDateCustomAge = radio(QStringLiteral("Only show items from a custom age range:"), "radDateCustomAge", pageDate);
    txtAge = flexEdit("txtAge", {ffAge, ffAges}, true, pageDate);
    {
        auto *layout = new QGridLayout(pageDate);
        layout->addWidget(radDateNoFilter, 0, 0, 1, 2);
        layout->addWidget(radDateNoDate, 1, 0, 1, 2);
        layout->addWidget(radDateCustomDate, 2, 0, 1, 2);
        layout->addWidget(txtDate, 3, 1);
        layout->addWidget(radDateCustomAge, 4, 0, 1, 2);
        layout->addWidget(txtAge, 5, 1);
        layout->setColumnMinimumWidth(0, 16);
        layout->setColumnStretch(1, 1);
        layout->setRowStretch(6, 1);
    }

    // Category and Status: a list of check boxes with its two buttons beside it.
    const auto listPage = [](QWidget *page, QRadioButton *none, QRadioButton *custom, QListWidget *list,
                             QPushButton *selectAll, QPushButton *unselectAll) {
        auto *layout = new QGridLayout(page);
        layout->addWidget(none, 0, 0, 1, 3);
        layout->addWidget(custom, 1, 0, 1, 3);
        layout->addWidget(list, 2, 1, 3, 1);
        layout->addWidget(selectAll, 2, 2);
        layout->addWidget(unselectAll, 3, 2);
        layout->setColumnMinimumWidth(0, 16);
        layout->setColumnStretch(1, 1);
        layout->setRowStretch(4, 1);
    };
    radCategoryNoFilter = radio(QStringLiteral("Do not filter by category."), "radCategoryNoFilter", pageCategory);
    radCategoryCustom =
        radio(QStringLiteral("Only show items from these categories :"), "radCategoryCustom", pageCategory);
    lstCategories = new QListWidget(pageCategory);
    lstCategories->setObjectName(QStringLiteral("lstCategories"));
    // The delegate paints each category's own icon, since a list item only holds the blank
    // placeholder.
    lstCategories->setItemDelegate(new TFilterCategoryDelegate(lstCategories));
    lstCategories->setIconSize(QSize(16, 16));
    // Every letter of the Created tab's caption is another control's key; L is free on every tab.
    btnCategorySelectAll = button(QStringLiteral("Se&lect All"), "btnCategorySelectAll", pageCategory);
    btnCategoriesUnselectAll = button(QStringLiteral("&Unselect All"), "btnCategoriesUnselectAll", pageCategory);
    listPage(pageCategory, radCategoryNoFilter, radCategoryCustom, lstCategories, btnCategorySelectAll,
             btnCategoriesUnselectAll);

    // Status
    radStatusNoFilter = radio(QStringLiteral("Do not filter by status."), "radStatusNoFilter", pageStatus);
    radStatusCustom =
        radio(QStringLiteral("Only show items with these status values :"), "radStatusCustom", pageStatus);
    lstStatus = new QListWidget(pageStatus);
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    lstStatus->setIconSize(QSize(16, 16));
    btnStatusSelectAll = button(QStringLiteral("Se&lect All"), "btnStatusSelectAll", pageStatus);
    btnStatusUnselectAll = button(QStringLiteral("&Unselect All"), "btnStatusUnselectAll", pageStatus);
    listPage(pageStatus, radStatusNoFilter, radStatusCustom, lstStatus, btnStatusSelectAll, btnStatusUnselectAll);

    // Modified and Created
    const auto sincePage = [](QWidget *page, QRadioButton *none, QRadioButton *list, QComboBox *box,
                              QRadioButton *custom, TFlexEdit *edit) {
        auto *layout = new QGridLayout(page);
        layout->addWidget(none, 0, 0, 1, 3);
        layout->addWidget(list, 1, 0, 1, 2);
        layout->addWidget(box, 1, 2);
        layout->addWidget(custom, 2, 0, 1, 2);
        layout->addWidget(edit, 2, 2);
        layout->setColumnMinimumWidth(0, 16);
        layout->setColumnStretch(2, 1);
        layout->setRowStretch(3, 1);
    };
    radModifiedNoFilter =
        radio(QStringLiteral("Do not filter by date modified."), "radModifiedNoFilter", pageModified);
    radModifiedList =
        radio(QStringLiteral("Only show items modified within the last :"), "radModifiedList", pageModified);
    cbxModified = periodBox("cbxModified", pageModified);
    radModifiedCustom = radio(QStringLiteral("Only show items modified since :"), "radModifiedCustom", pageModified);
    // The since boxes accept a single date only.
    txtModified = flexEdit("txtModified", {ffDate}, false, pageModified);
    sincePage(pageModified, radModifiedNoFilter, radModifiedList, cbxModified, radModifiedCustom, txtModified);
    radCreatedNoFilter = radio(QStringLiteral("Do not filter by date created."), "radCreatedNoFilter", pageCreated);
    radCreatedList =
        radio(QStringLiteral("Only show items created within the last :"), "radCreatedList", pageCreated);
    cbxCreated = periodBox("cbxCreated", pageCreated);
    radCreatedCustom = radio(QStringLiteral("Only show items created since :"), "radCreatedCustom", pageCreated);
    txtCreated = flexEdit("txtCreated", {ffDate}, false, pageCreated);
    sincePage(pageCreated, radCreatedNoFilter, radCreatedList, cbxCreated, radCreatedCustom, txtCreated);

    btnApply = button(QStringLiteral("&Apply Filter"), "btnApply", this);
    btnApply->setDefault(true);
    btnRemove = button(QStringLiteral("&Remove Filter"), "btnRemove", this);
    btnCancel = button(QStringLiteral("Cancel"), "btnCancel", this);
    // Leaving an unreadable date box for Cancel is always allowed.
    btnCancel->setProperty("wfCancelButton", true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnRemove);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addLayout(buttons);

    // Every tab starts unfiltered, matching the all-checked lists, until LoadFromView changes it.
    for (QRadioButton *r : {radTitleNoFilter, radDateNoFilter, radCategoryNoFilter, radStatusNoFilter,
                            radModifiedNoFilter, radCreatedNoFilter})
        r->setChecked(true);

    // The user's changes select the tab's radio; nothing set by code does.
    connect(cbxTitle, &QComboBox::activated, this, guard([this] { cbxTitleChange(); }));
    // textEdited fires only for typing, not for setText in LoadFromView, and activated fires only
    // for a user's choice.
    connect(txtTitle, &QLineEdit::textEdited, this, guard([this] { cbxTitleChange(); }));
    // Of the four box handlers, only the date and age ones act just while their box has focus.
    txtDate->OnChange = [this](QObject *) { guarded([this] { txtDateChange(); }); };
    txtAge->OnChange = [this](QObject *) { guarded([this] { txtAgeChange(); }); };
    txtModified->OnChange = [this](QObject *) { guarded([this] { txtModifiedChange(); }); };
    txtCreated->OnChange = [this](QObject *) { guarded([this] { txtCreatedChange(); }); };
    // FSettingChecks is true while code sets check states, so only a user's toggle selects the
    // custom radio.
    connect(lstCategories, &QListWidget::itemChanged, this, guard([this] {
                if (!FSettingChecks)
                    lstCategoriesChecked();
            }));
    connect(lstStatus, &QListWidget::itemChanged, this, guard([this] {
                if (!FSettingChecks)
                    lstStatusChecked();
            }));
    connect(cbxModified, &QComboBox::activated, this, guard([this] { cbxModifiedChange(); }));
    connect(cbxCreated, &QComboBox::activated, this, guard([this] { cbxCreatedChange(); }));
    // The title radios share radDateClick; every radio handler only refreshes the tab marks.
    for (QRadioButton *r : {radTitleNoFilter, radTitleCustom, radDateNoFilter, radDateNoDate, radDateCustomDate,
                            radDateCustomAge})
        connect(r, &QRadioButton::clicked, this, guard([this] { radDateClick(); }));
    for (QRadioButton *r : {radCategoryNoFilter, radCategoryCustom})
        connect(r, &QRadioButton::clicked, this, guard([this] { radCategoryClick(); }));
    for (QRadioButton *r : {radStatusNoFilter, radStatusCustom})
        connect(r, &QRadioButton::clicked, this, guard([this] { radStatusClick(); }));
    for (QRadioButton *r : {radModifiedNoFilter, radModifiedList, radModifiedCustom})
        connect(r, &QRadioButton::clicked, this, guard([this] { radModifiedClick(); }));
    for (QRadioButton *r : {radCreatedNoFilter, radCreatedList, radCreatedCustom})
        connect(r, &QRadioButton::clicked, this, guard([this] { radCreatedClick(); }));
    connect(btnCategorySelectAll, &QPushButton::clicked, this, guard([this] { btnSelectClick(1); }));
    connect(btnCategoriesUnselectAll, &QPushButton::clicked, this, guard([this] { btnSelectClick(2); }));
    connect(btnStatusSelectAll, &QPushButton::clicked, this, guard([this] { btnSelectClick(3); }));
    connect(btnStatusUnselectAll, &QPushButton::clicked, this, guard([this] { btnSelectClick(4); }));
    // accept() goes through done(), which refuses while a date box does not read.
    connect(btnApply, &QPushButton::clicked, this, guard([this] { accept(); }));
    // Remove selects every no-filter radio before accepting. done() still checks the date boxes,
    // so an unreadable one blocks closing even here.
    connect(btnRemove, &QPushButton::clicked, this, guard([this] {
                btnRemoveClick();
                accept();
            }));
    // A rejection skips the date check in done().
    connect(btnCancel, &QPushButton::clicked, this, guard([this] { reject(); }));

    // FormCreate fills both lists and creates View. FitTabs then measures the finished tabs, and
    // UpdatePageCaptions removes the marks FitTabs placed on every tab.
    FormCreate();
    FitTabs();
    UpdatePageCaptions();
}

TfrmFilter::~TfrmFilter() = default;

void TfrmFilter::FitTabs()
{
    // The dialog has a fixed size, but wide enough for every tab with its filter mark: a choice on each
    // tab must never push a tab out of sight behind scroll arrows.
    Pages->setElideMode(Qt::ElideNone);
    // The tab bar is measured with every tab marked and padded, which is the widest it can get.
    const QIcon mark(FilterMarkImage());
    for (int i = 0; i < Pages->count(); ++i) {
        Pages->setTabText(i, QStringLiteral("  ") + FilterPageCaptions[i]);
        Pages->setTabIcon(i, mark);
    }
    const int tabs = Pages->tabBar()->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Pages);
    // For example, a 520-pixel tab bar with 11-pixel margins and a 1-pixel frame gives 520 + 22 +
    // 2 + 8 = 552 rather than 500; a narrower bar keeps 500.
    setFixedSize(std::max(500, tabs + margins.left() + margins.right() + frame + 8), 350);
}

// Must run before LoadFromView or SaveToView, which both dereference View.
void TfrmFilter::FormCreate()
{
    FillCategories();
    FillStatus();
    View = std::make_unique<TWFView>();
}

void TfrmFilter::FillCategories()
{
    // The transparent decoration reserves the icon cell that the delegate paints over.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    QList<TWFCategory *> categories;
    if (FCategories) {
        // Sorting the shared category list first makes the rows follow the categories' order;
        // Unfiled always comes last.
        FCategories->SortByOrder();
        for (int i = 0; i < FCategories->Count(); ++i)
            categories.append(FCategories->GetCategory(i));
    }
    categories.append(nullptr); // "Unfiled"
    // Check states set while filling must not select the custom radio.
    QScopedValueRollback<bool> byCode(FSettingChecks, true);
    for (TWFCategory *category : std::as_const(categories)) {
        const QString text = category ? category->Title() : QString::fromLatin1(CategoryBoxTexts::Unfiled);
        auto *item = new QListWidgetItem(text, lstCategories);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setData(CategoryRole, QVariant::fromValue(static_cast<void *>(category)));
        item->setData(UnfiledRole, category == nullptr);
        item->setData(Qt::DecorationRole, blank);
        const TCategoryItemLook look = CategoryItemLook(category, text, false, true, true);
        QFont font = lstCategories->font();
        font.setBold(look.Bold);
        font.setItalic(look.Italic);
        font.setUnderline(look.Underline);
        font.setStrikeOut(look.StrikeOut);
        item->setFont(font);
        // The shadow colour takes precedence when both it and a text colour are given.
        if (look.UseShadowColour)
            item->setForeground(lstCategories->palette().color(QPalette::Dark));
        else if (look.TextColour)
            item->setForeground(*look.TextColour);
        // Every row starts checked, which is what "no category filter" means.
        item->setCheckState(Qt::Checked);
    }
    lstCategories->setCurrentRow(0);
}

void TfrmFilter::FillStatus()
{
    // Icons are matched to statuses by index. If loading fails or has too few images, those rows
    // simply have no icon.
    TImageList icons;
    try {
        AddResourceBitmap(icons, QStringLiteral("STATUSICONS"));
    } catch (const std::exception &) {
        // The statuses are still offered by name.
    }
    QScopedValueRollback<bool> byCode(FSettingChecks, true);
    for (int i = 0; i < int(TopicStatusNames.size()); ++i) {
        auto *item = new QListWidgetItem(TopicStatusNames[size_t(i)], lstStatus);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        if (i < icons.Images.size())
            item->setIcon(icons.Images[i]);
        item->setCheckState(Qt::Checked);
    }
    lstStatus->setCurrentRow(0);
}

// Today, when set, supplies the current date in place of the system date; the period starts and
// the completion of partial dates both use it.
QDate TfrmFilter::today() const { return Today ? Today() : QDate::currentDate(); }

// A period row's start as midnight of that day, in the day count a view stores; LoadFromView
// compares stored values against it.
double TfrmFilter::PeriodStart(int Index) const
{
    return DateTimeToDays(QDateTime(FilterPeriodStart(today(), Index), QTime(0, 0)));
}

// The index follows the tab order; anything outside 0 to 5 gives null.
QRadioButton *TfrmFilter::NoFilterRadio(int page) const
{
    QRadioButton *const radios[] = {radTitleNoFilter,    radDateNoFilter,     radCategoryNoFilter,
                                    radStatusNoFilter,   radModifiedNoFilter, radCreatedNoFilter};
    return page >= 0 && page < 6 ? radios[page] : nullptr;
}

// A marked tab gets the icon plus two leading spaces, the same form FitTabs measured, so marking
// never widens the tab bar past the dialog.
void TfrmFilter::UpdatePageCaptions()
{
    const QIcon mark(FilterMarkImage());
    for (int i = 0; i < Pages->count(); ++i) {
        if (NoFilterRadio(i)->isChecked()) {
            Pages->setTabText(i, FilterPageCaptions[i]);
            Pages->setTabIcon(i, QIcon());
        } else {
            Pages->setTabText(i, QStringLiteral("  ") + FilterPageCaptions[i]);
            Pages->setTabIcon(i, mark);
        }
    }
}

// Controls are set from the copy in View, so adjustments made here, such as clearing the
// categories, never touch V.
void TfrmFilter::LoadFromView(const TWFView &V)
{
    V.CopyTo(View.get());
    TWFView &view = *View;

    // A title filter outside tfIs to tfContains is shown as none.
    if (view.TitleFilter >= tfIs && view.TitleFilter <= tfContains) {
        radTitleCustom->setChecked(true);
        cbxTitle->setCurrentIndex(int(view.TitleFilter) - 1);
        txtTitle->setText(view.TitleFilterText);
    } else {
        radTitleNoFilter->setChecked(true);
        txtTitle->clear();
    }

    switch (view.DateAgeFilter) {
    case daUndated:
        radDateNoDate->setChecked(true);
        break;
    case daDateRange:
        radDateCustomDate->setChecked(true);
        txtDate->SetDates(view.DateFilter);
        break;
    case daAgeRange:
        radDateCustomAge->setChecked(true);
        txtAge->SetAges(view.AgeFilter);
        break;
    default:
        radDateNoFilter->setChecked(true);
        break;
    }
    // A date or age filter whose ranges are both empty is shown as no filter, the same way
    // SaveToView stores it.
    if ((view.DateAgeFilter == daDateRange || view.DateAgeFilter == daAgeRange) &&
        IsFlexDateRangeEmpty(view.DateFilter) && IsFlexAgeRangeEmpty(view.AgeFilter))
        radDateNoFilter->setChecked(true);

    {
        // Every check state set in this block comes from code.
        QScopedValueRollback<bool> byCode(FSettingChecks, true);
        if (view.FilterCategoryCount() > 0) {
            radCategoryCustom->setChecked(true);
            for (int i = 0; i < lstCategories->count(); ++i) {
                QListWidgetItem *item = lstCategories->item(i);
                // The Unfiled row looks up a null category.
                const bool listed = view.IndexOfCategory(itemCategory(item)) >= 0;
                item->setCheckState(listed ? Qt::Checked : Qt::Unchecked);
            }
            // A filter naming every category is the same as no category filter, so both the radio
            // and View show none.
            if (allChecked(lstCategories)) {
                radCategoryNoFilter->setChecked(true);
                view.ClearCategories();
            }
        } else {
            radCategoryNoFilter->setChecked(true);
        }

        // The status filter shows as none when it is off or hides nothing; otherwise each row
        // takes StatusShown at its index.
        const bool allShown = std::all_of(view.StatusShown.begin(), view.StatusShown.end(), [](bool b) { return b; });
        if (!view.StatusFilter || allShown) {
            radStatusNoFilter->setChecked(true);
        } else {
            radStatusCustom->setChecked(true);
            for (int i = 0; i < lstStatus->count(); ++i)
                lstStatus->item(i)->setCheckState(view.StatusShown[size_t(i)] ? Qt::Checked : Qt::Unchecked);
        }
    }

    const auto loadSince = [this](double since, QRadioButton *none, QRadioButton *list, QComboBox *box,
                                  QRadioButton *custom, TFlexEdit *edit) {
        // 0 means no since filter. A stored value equal to a period's start as of today selects
        // that period. A "1 Day" filter saved three days ago starts four days back, matches no row
        // and loads as a custom date.
        if (since == 0) {
            none->setChecked(true);
            return;
        }
        for (int i = 0; i < box->count(); ++i)
            if (PeriodStart(i) == since) {
                box->setCurrentIndex(i);
                list->setChecked(true);
                return;
            }
        custom->setChecked(true);
        // Only the date part is kept, as an exact flex date.
        const QDateTime dt = DaysToDateTime(since);
        if (dt.isValid())
            edit->SetDate(MakeFlexDate(dt.date().year(), dt.date().month(), dt.date().day(), fmExact));
    };
    loadSince(view.ModifiedSince, radModifiedNoFilter, radModifiedList, cbxModified, radModifiedCustom, txtModified);
    loadSince(view.CreatedSince, radCreatedNoFilter, radCreatedList, cbxCreated, radCreatedCustom, txtCreated);

    UpdatePageCaptions();
}

// The other settings of View, as LoadFromView left them, are kept; only the filter is rebuilt from
// the controls.
void TfrmFilter::SaveToView(TWFView &V)
{
    TWFView &view = *View;
    view.ClearFilter();

    if (!radTitleNoFilter->isChecked()) {
        view.TitleFilter = TTitleFilter(cbxTitle->currentIndex() + 1);
        view.TitleFilterText = txtTitle->text();
    }

    if (radDateNoDate->isChecked()) {
        view.DateAgeFilter = daUndated;
    } else if (radDateCustomAge->isChecked()) {
        // A box that does not read stores an empty range, which the check below turns into no date
        // filter.
        txtAge->Validate(false);
        view.DateAgeFilter = daAgeRange;
        view.SetAgeFilter(txtAge->Valid() ? txtAge->Ages : TFlexAgeRange{});
    } else if (radDateCustomDate->isChecked()) {
        txtDate->Validate(false);
        view.DateAgeFilter = daDateRange;
        view.SetDateFilter(txtDate->Valid() ? txtDate->Dates : TFlexDateRange{});
    }
    if ((view.DateAgeFilter == daDateRange || view.DateAgeFilter == daAgeRange) &&
        IsFlexDateRangeEmpty(view.DateFilter) && IsFlexAgeRangeEmpty(view.AgeFilter))
        view.DateAgeFilter = daNone;

    if (radCategoryCustom->isChecked()) {
        for (int i = 0; i < lstCategories->count(); ++i)
            if (lstCategories->item(i)->checkState() == Qt::Checked)
                view.AddCategory(itemCategory(lstCategories->item(i)));
        // All categories checked is stored as no filter, and the radio switches too, so the dialog
        // matches what was saved.
        if (allChecked(lstCategories)) {
            radCategoryNoFilter->setChecked(true);
            view.ClearCategories();
        }
    }

    // Every status starts shown; only unchecked rows of a custom list hide theirs.
    view.StatusShown.fill(true);
    if (radStatusCustom->isChecked()) {
        for (int i = 0; i < lstStatus->count(); ++i)
            if (lstStatus->item(i)->checkState() != Qt::Checked)
                view.StatusShown[size_t(i)] = false;
        // All statuses checked is no filter, so SetStatusFilter below receives false.
        if (allChecked(lstStatus))
            radStatusNoFilter->setChecked(true);
    }
    view.SetStatusFilter(!radStatusNoFilter->isChecked());

    // For the list radio, the period's start as of today; for the custom radio, the typed date
    // completed by FilterSinceFromDate, or 0 if it does not read; otherwise 0.
    const auto saveSince = [this](QRadioButton *list, QComboBox *box, QRadioButton *custom, TFlexEdit *edit) {
        if (list->isChecked())
            return PeriodStart(box->currentIndex());
        if (custom->isChecked()) {
            edit->Validate(false);
            return edit->Valid() ? FilterSinceFromDate(edit->Date, today()) : 0.0;
        }
        return 0.0;
    };
    view.ModifiedSince = saveSince(radModifiedList, cbxModified, radModifiedCustom, txtModified);
    view.CreatedSince = saveSince(radCreatedList, cbxCreated, radCreatedCustom, txtCreated);

    // The caller's view receives the whole of View, not just its filter.
    view.CopyTo(&V);
}

// The date, modified and created boxes are checked whatever radio is chosen, in that order, and
// checking stops at the first refusal.
bool TfrmFilter::DatesValid()
{
    // The first box that does not read turns red with a beep and is shown, on its own tab, with the focus.
    const auto refuses = [this](TFlexEdit *Box, QWidget *Page) {
        if (Box->ValidateWithBeep())
            return false;
        Pages->setCurrentWidget(Page);
        Box->setFocus(Qt::OtherFocusReason);
        return true;
    };
    if (refuses(txtDate, pageDate))
        return false;
    // The age box counts while its radio is chosen, or Apply would store an age other than the one shown.
    if (radDateCustomAge->isChecked() && refuses(txtAge, pageDate))
        return false;
    return !refuses(txtModified, pageModified) && !refuses(txtCreated, pageCreated);
}

bool TfrmFilter::FormCloseQuery() { return DatesValid(); }

void TfrmFilter::done(int result)
{
    // Only an accepting result is checked; a rejection from Cancel, Esc or closing the window
    // always goes through.
    if (result != QDialog::Rejected && !FormCloseQuery())
        return;
    QDialog::done(result);
}

void TfrmFilter::cbxTitleChange()
{
    radTitleCustom->setChecked(true);
    UpdatePageCaptions();
}

void TfrmFilter::txtDateChange()
{
    // A change while the box lacks focus leaves the radio alone.
    if (!txtDate->hasFocus())
        return;
    radDateCustomDate->setChecked(true);
    UpdatePageCaptions();
}

void TfrmFilter::txtAgeChange()
{
    if (!txtAge->hasFocus())
        return;
    radDateCustomAge->setChecked(true);
    UpdatePageCaptions();
}

void TfrmFilter::lstCategoriesChecked()
{
    radCategoryCustom->setChecked(true);
    UpdatePageCaptions();
}

void TfrmFilter::lstStatusChecked()
{
    radStatusCustom->setChecked(true);
    UpdatePageCaptions();
}

void TfrmFilter::cbxModifiedChange()
{
    radModifiedList->setChecked(true);
    UpdatePageCaptions();
}

void TfrmFilter::cbxCreatedChange()
{
    radCreatedList->setChecked(true);
    UpdatePageCaptions();
}

void TfrmFilter::txtModifiedChange()
{
    // Unlike the date and age boxes, the since boxes select their radio without a focus check.
    radModifiedCustom->setChecked(true);
    UpdatePageCaptions();
}

void TfrmFilter::txtCreatedChange()
{
    radCreatedCustom->setChecked(true);
    UpdatePageCaptions();
}

void TfrmFilter::radDateClick() { UpdatePageCaptions(); }
void TfrmFilter::radCategoryClick() { UpdatePageCaptions(); }
void TfrmFilter::radStatusClick() { UpdatePageCaptions(); }
void TfrmFilter::radModifiedClick() { UpdatePageCaptions(); }
void TfrmFilter::radCreatedClick() { UpdatePageCaptions(); }

void TfrmFilter::btnSelectClick(int Tag)
{
    // Tag selects the list and the direction: 1 checks all categories, 2 unchecks them, 3 checks
    // all statuses, 4 unchecks them; any other value does nothing.
    QListWidget *list = Tag == 1 || Tag == 2 ? lstCategories : (Tag == 3 || Tag == 4 ? lstStatus : nullptr);
    if (!list)
        return;
    QScopedValueRollback<bool> byCode(FSettingChecks, true);
    // Checks set here neither select the custom radio nor refresh the tab marks.
    setAllChecked(list, Tag % 2 == 1);
    list->viewport()->update();
}

void TfrmFilter::btnRemoveClick()
{
    // Only the radios are reset. Lists, texts and boxes keep their contents, but SaveToView
    // ignores them while the no-filter radios are chosen.
    for (int i = 0; i < 6; ++i)
        NoFilterRadio(i)->setChecked(true);
    UpdatePageCaptions();
}

QString TfrmFilter::lstCategoriesGetText(int row) const
{
    const QListWidgetItem *item = lstCategories->item(row);
    // Gives empty text for a row out of range.
    return item ? item->text() : QString();
}

// Every category row reports image 0; the real icons are drawn by the delegate.
int TfrmFilter::lstCategoriesGetImageIndex(int) const { return 0; }

QString TfrmFilter::lstStatusGetText(int row) const
{
    // Row text is read by index from TopicStatusNames, empty outside its range.
    return row >= 0 && row < int(TopicStatusNames.size()) ? TopicStatusNames[size_t(row)] : QString();
}

// Status row i uses image i, matching the order FillStatus assigns icons in.
int TfrmFilter::lstStatusGetImageIndex(int row) const { return row; }
