/*
 * Lists a project's favorite views, shows the settings of the selected one in a two-column details
 * grid, and renames or removes it. The constructor builds the widgets and connects the list and
 * buttons through guard, and FormCreate then sets DataFile to null. The list is filled only on the
 * first show, and only if DataFile is set and open by then. Each list item carries its view ID
 * under Qt::UserRole. Every selection change rebuilds the grid through AddDetail, whose row
 * counter lstViewsClick resets. Rename and remove change the list item first and reach the store
 * only for IDs above LastViewID.
 */
#include "workspace/main/OrganizeFavorites.h"

#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/Errors.h"
#include "store/FlexDatesText.h"
#include "store/Views.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/main/EditFavoriteView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// An invalid date gives an empty string, so the detail reads "since " with nothing after it.
QString shortDate(double days)
{
    const QDateTime dt = DaysToDateTime(days);
    return dt.isValid() ? QLocale().toString(dt.date(), QLocale::ShortFormat) : QString();
}
} // namespace

TfrmOrganizeFavorites::TfrmOrganizeFavorites(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOrganizeFavorites"));
    setWindowTitle(QStringLiteral("Organize Favorite Views"));
    setProperty("helpContext", HelpContexts::OrganizeFavorites);
    lstViews = new QListWidget(this);
    lstViews->setObjectName(QStringLiteral("lstViews"));
    btnRename = new QPushButton(QStringLiteral("Re&name Favorite View"), this);
    btnRename->setObjectName(QStringLiteral("btnRename"));
    btnRename->setEnabled(false);
    btnRemove = new QPushButton(QStringLiteral("&Remove Favorite View"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnRemove->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    boxDetails = new QGroupBox(QStringLiteral(" View Details "), this);
    boxDetails->setObjectName(QStringLiteral("boxDetails"));
    grdDetails = new QTableWidget(1, 2, boxDetails);
    grdDetails->setObjectName(QStringLiteral("grdDetails"));
    grdDetails->horizontalHeader()->hide();
    grdDetails->verticalHeader()->hide();
    grdDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDetails->setColumnWidth(0, 70);
    grdDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grdDetails->hide();
    auto *detailsLayout = new QVBoxLayout(boxDetails);
    detailsLayout->addWidget(grdDetails);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnRename);
    buttons->addWidget(btnRemove);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto *top = new QHBoxLayout;
    top->addWidget(lstViews, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(boxDetails, 1);
    resize(460, 420);

    connect(lstViews, &QListWidget::itemSelectionChanged, this, guard([this] { lstViewsClick(); }));
    connect(btnRename, &QPushButton::clicked, this, guard([this] { btnRenameClick(); }));
    connect(btnRemove, &QPushButton::clicked, this, guard([this] { btnRemoveClick(); }));
    connect(btnClose, &QPushButton::clicked, this, guard([this] { accept(); }));
    FormCreate();
}

void TfrmOrganizeFavorites::FormCreate()
{
    DataFile = nullptr;
    // The value column takes what the viewport leaves after the 70-pixel label column, clamped at
    // zero, and each row is a quarter of the viewport height but at least 16 pixels.
    grdDetails->setColumnWidth(1, std::max(0, grdDetails->viewport()->width() - grdDetails->columnWidth(0)));
    grdDetails->verticalHeader()->setDefaultSectionSize(std::max(16, grdDetails->viewport()->height() / 4));
}

void TfrmOrganizeFavorites::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FShown limits the list fill to the first show, so a later show keeps the list as it stands.
    if (!FShown) {
        FShown = true;
        guarded([this] { FormShow(); });
    }
}

QListWidgetItem *TfrmOrganizeFavorites::SelectedItem() const
{
    const QList<QListWidgetItem *> selected = lstViews->selectedItems();
    // With several items selected, only the first one counts.
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

qint64 TfrmOrganizeFavorites::ItemID(const QListWidgetItem *item)
{
    // A null item gives 0.
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

void TfrmOrganizeFavorites::FormShow()
{
    if (!DataFile || !DataFile->IsOpen())
        return;
    // The blocker stops clear() and the inserts from firing itemSelectionChanged, so lstViewsClick
    // does not run during the fill. Clearing the current row afterwards leaves the buttons
    // disabled and the grid hidden, as the constructor set them.
    const QSignalBlocker blocker(lstViews);
    lstViews->clear();
    for (const TWFViewEntry &entry : DataFile->Views()->GetFavorites()) {
        auto *item = new QListWidgetItem(entry.Title, lstViews);
        item->setData(Qt::UserRole, qint64(entry.ID));
    }
    lstViews->setCurrentRow(-1, QItemSelectionModel::Clear);
}

void TfrmOrganizeFavorites::AddDetail(const QString &Label, const QString &Value)
{
    // FRowCount counts the rows added since lstViewsClick reset it to 0, and the grid only grows.
    // After the reset to one row, the first detail reuses row 0. For example, a label that
    // measures 90 pixels needs 100, so column 0 widens to 100 and column 1 shrinks to the viewport
    // width minus 100.
    ++FRowCount;
    if (grdDetails->rowCount() < FRowCount)
        grdDetails->setRowCount(FRowCount);
    // The label column is 70 pixels, or wider where a label would otherwise be cut.
    const int labelWidth = grdDetails->fontMetrics().horizontalAdvance(Label) + 10;
    if (labelWidth > grdDetails->columnWidth(0))
        grdDetails->setColumnWidth(0, labelWidth);
    grdDetails->setColumnWidth(1, std::max(0, grdDetails->viewport()->width() - grdDetails->columnWidth(0)));
    grdDetails->setItem(FRowCount - 1, 0, new QTableWidgetItem(Label));
    grdDetails->setItem(FRowCount - 1, 1, new QTableWidgetItem(Value));
}

void TfrmOrganizeFavorites::lstViewsClick()
{
    QListWidgetItem *item = SelectedItem();
    const bool selected = item != nullptr;
    btnRename->setEnabled(selected);
    btnRemove->setEnabled(selected);
    grdDetails->setVisible(selected);
    // Each selection change starts the grid over with no contents, one row, a 70-pixel label
    // column and the counter at 0. Only an ID above LastViewID gets details; any other ID leaves
    // the grid shown but empty.
    grdDetails->clearContents();
    grdDetails->setRowCount(1);
    grdDetails->setColumnWidth(0, 70);
    FRowCount = 0;
    if (!selected || !DataFile || !DataFile->IsOpen() || ItemID(item) <= LastViewID)
        return;

    std::unique_ptr<TWFView> view;
    try {
        // A view the store cannot read still shows its name, taken from the list item. A null
        // result leaves the grid empty.
        view = DataFile->Views()->LoadView(int32_t(ItemID(item)));
    } catch (const EWFError &) {
        AddDetail(QStringLiteral("Name:"), item->text());
        return; // a view that cannot be read has no settings to show
    }
    if (!view)
        return;
    const TWFView &v = *view;
    AddDetail(QStringLiteral("Name:"), v.Title);
    if (v.IsFiltered()) {
        AddDetail(QStringLiteral("Filter:"), QStringLiteral("On"));
        // The filter index is checked against the names table before it is used; an index outside
        // the table drops the line.
        if (v.HasTitleFilter() && v.TitleFilter < TitleFilterNames.size())
            AddDetail(QStringLiteral("  Title:"), TitleFilterNames[v.TitleFilter] + QStringLiteral(" \"") +
                                                      v.TitleFilterText + QLatin1Char('"'));
        if (!IsFlexDateRangeEmpty(v.DateFilter))
            AddDetail(QStringLiteral("  Date:"), FlexDateRangeToText(v.DateFilter, true, true));
        if (v.HasCategoryFilter()) {
            AddDetail(QStringLiteral("  Categories:"),
                      QString::number(v.FilterCategoryCount()) + QStringLiteral(" categories."));
            // Categories are numbered from 1, and a null category is shown as Unfiled.
            for (int n = 0; n < v.FilterCategoryCount(); ++n) {
                const TWFCategory *category = v.GetFilterCategory(n);
                AddDetail(QStringLiteral("    Category #") + QString::number(n + 1),
                          category ? category->Title() : QStringLiteral("Unfiled"));
            }
        }
        if (v.HasStatusFilter()) {
            QStringList shown;
            // The statuses whose StatusShown flag is set are joined in the order of the names
            // table.
            for (int s = 0; s < int(TopicStatusNames.size()); ++s)
                if (v.StatusShown[size_t(s)])
                    shown << TopicStatusNames[size_t(s)];
            AddDetail(QStringLiteral("  Status:"), shown.join(QStringLiteral(", ")));
        }
        if (v.HasModifiedSinceFilter())
            AddDetail(QStringLiteral("  Modified:"), QStringLiteral("since ") + shortDate(v.ModifiedSince));
        if (v.HasCreatedSinceFilter())
            AddDetail(QStringLiteral("  Created:"), QStringLiteral("since ") + shortDate(v.CreatedSince));
    } else {
        AddDetail(QStringLiteral("Filter:"), QStringLiteral("Off"));
    }
    QStringList sortNames;
    // Column values outside ViewColumnCount are skipped, both here and in the column list below.
    for (TViewColumn column : v.SortOrder)
        if (column < ViewColumnCount)
            sortNames << ViewColumnNames[column];
    AddDetail(QStringLiteral("Sort by:"),
              sortNames.join(QStringLiteral(", ")) + (v.SortDescending ? QStringLiteral(" (Descending Order)") : QString()));
    QStringList columns;
    // Only visible columns are listed, in ColumnOrder sequence; when none is visible the detail
    // reads "None".
    for (TViewColumn column : v.ColumnOrder)
        if (column < ViewColumnCount && v.GetColumnVisible(column))
            columns << ViewColumnNames[column];
    AddDetail(QStringLiteral("Columns:"), columns.isEmpty() ? QStringLiteral("None") : columns.join(QStringLiteral(", ")));
}

void TfrmOrganizeFavorites::btnRemoveClick()
{
    QListWidgetItem *item = SelectedItem();
    if (!item)
        return;
    // The ID is read first because deleting the item frees it.
    const qint64 id = ItemID(item);
    {
        // The blocker stops the deletion and the clearing from firing lstViewsClick in the middle
        // of removal. The grid is refreshed explicitly once the store has dropped the view.
        const QSignalBlocker blocker(lstViews);
        delete item;
        lstViews->clearSelection();
        lstViews->setCurrentRow(-1, QItemSelectionModel::Clear);
    }
    if (id > LastViewID && DataFile && DataFile->IsOpen())
        DataFile->Views()->DeleteView(int32_t(id));
    lstViewsClick();
}

void TfrmOrganizeFavorites::btnRenameClick()
{
    QListWidgetItem *item = SelectedItem();
    if (!item)
        return;
    TfrmEditFavoriteView dialog(this);
    dialog.SetRename(item->text());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.txtName->text();
    if (name == item->text()) // case-sensitive: a change of case alone is a new name
        return;
    item->setText(name);
    // The list shows the new name whatever the ID, but only an ID above LastViewID is renamed in
    // the store.
    const qint64 id = ItemID(item);
    if (id > LastViewID && DataFile && DataFile->IsOpen())
        DataFile->Views()->RenameView(int32_t(id), name);
    // Refreshing the details makes the Name row show the new title.
    lstViewsClick();
}
