#pragma once
// The topic list of the main window, apart from the window itself: the row data, the rules by which
// rows are compared, cells are worded and views are compared, timeline handles become date filters and
// back, and the quick filter is built; then the table model holding the rows in view order, the proxy
// that hides filtered rows and the delegate that paints icons.
//
// The rules are plain functions so they are tested without a widget. Nothing here runs SQL: every
// value comes from the topics and categories held in memory.

#include "store/Config.h"
#include "store/Views.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QItemSelectionModel;
class TWFCategory;
class TWFTopic;

// One row of the list: the topic it shows (owned by the project's topic list) and whether it passes
// the filters other than the date filter. Shown is what the list displays; a new row is shown until
// it is filtered.
struct TTopicNodeData {
    TWFTopic *Topic = nullptr;
    bool Matched = false;
    bool Shown = true;
};

// What the Age column needs of the project.
struct TTopicAgeContext {
    THistoryType HistoryType = htMyself;
    TFlexDate Birthdate;
    TFlexDate Birthdate2;
};

namespace TopicListTexts {
inline const char *const Unfiled = "Unfiled";
}

// Column captions, alignment, design widths and limits, by TViewColumn.
struct TTopicColumnDef {
    const char *Caption;
    Qt::Alignment Alignment;
    int DesignWidth;
    int MinWidth;
    int MaxWidth;
};
extern const std::array<TTopicColumnDef, ViewColumnCount> TopicColumns;
// A stored width brought within the column's limits.
int ClampColumnWidth(int column, int width);

// Cell texts. Column 6 and columns outside 0..6 are empty.
QString TopicCellText(const TWFTopic *topic, int column, const TTopicAgeContext &age);
QString TopicAgeText(const TFlexDateRange &range, const TTopicAgeContext &age);
// A time in the locale's short date form, followed by the time unless it is midnight.
QString TopicTimeText(double days);

// The comparison of two topics by the view's sort keys, all ascending (the caller reverses the whole
// for a descending view). Keys above 6 are skipped.
int CompareTopics(const TWFTopic *a, const TWFTopic *b, const TWFView &view);
// The keys the comparison uses, computed once per row so a sort builds no text and converts no date
// per comparison.
struct TTopicSortKey {
    const QString *Title = nullptr;
    // The first four characters of the title as CompareText orders them, packed so that comparing two
    // numbers orders titles that differ there without reading the texts themselves.
    uint64_t TitlePrefix = 0;
    TFlexDateKey DateStart = 0, DateEnd = 0;
    uint8_t DateType = 0;
    int64_t CatOrder = 0;
    const QString *CatTitle = nullptr;
    double Modified = 0, Created = 0;
    uint8_t Status = 0;
};
TTopicSortKey MakeTopicSortKey(const TWFTopic *topic);
uint64_t TitleSortPrefix(QStringView title);
int CompareTopicKeys(const TTopicSortKey &a, const TTopicSortKey &b, const TViewColumnArray &order);
// The new order of the rows (indices into rows) sorted by the view; stable.
std::vector<int> SortedRowOrder(const std::vector<TTopicNodeData> &rows, const TWFView &view);
// The sort keeps its array of keys, as large as the list, for the next sort; once the list is gone
// that memory is given back.
void ReleaseSortMemory();

// A hint that memory will be read soon, for loops that visit the rows' topics in view order while the
// topics lie anywhere in memory; nothing where the compiler has no such hint.
inline void PrefetchMemory(const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}
// The fields of a topic that sorting and filtering read span its first two cache lines.
inline void PrefetchTopic(const TWFTopic *topic)
{
    if (!topic)
        return;
    PrefetchMemory(topic);
    PrefetchMemory(reinterpret_cast<const char *>(topic) + 64);
}
// A pass over the rows in view order finds their topics anywhere in memory: asking for the topics and
// their titles a few rows ahead of row i keeps it from waiting on memory at every row.
void PrefetchRowsAhead(const std::vector<TTopicNodeData> &rows, size_t i);

// A click on a column: the first key toggles the direction; another column becomes the first key with
// the keys before its former place moving down one. False (nothing changed) outside 0..6.
bool SortViewByColumn(TWFView &view, int column);

// Whether applying `view` after `applied` must sort again or filter again.
bool ViewSortChanged(const TWFView &view, const TWFView *applied);
bool ViewFilterChanged(const TWFView &view, const TWFView *applied);

// The status bar's text.
QString TopicStatusText(int rows, int visibleRows, bool filtered);

// The date filter the timeline handles stand for: daNone when neither handle lies within the shown
// years, else daDateRange with a range of years.
void TimelineHandlesToFilter(int lower, int upper, int minYear, int maxYear, TDateAgeFilter &kind,
                             TFlexDateRange &range);
// The handles (FilterMin, FilterMax) that show the view's date or age filter.
std::pair<int, int> ViewTimelineHandles(const TWFView &view, const TFlexDate &birthdate);

// The current view with one condition of the topic added by the column the menu was asked for, and
// the words that describe it.
QString BuildQuickFilter(const TWFView &current, const TWFTopic &topic, int column, const TFlexDate &birthdate,
                         TWFView &result);

// The 12 x 12 mark of an active filter (the image module's, or the same picture when there is none).
QPixmap FilterMarkImage();


// ---------------------------------------------------------------------------------------------------------
// The rows in view order. Texts, fonts and colours are produced for the cells asked for only.
class TTopicListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TTopicListModel(QObject *parent = nullptr);

    enum Roles { TopicRole = Qt::UserRole + 1, CategoryIconRole, StatusRole };

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Every row at once (one reset).
    void SetRows(std::vector<TTopicNodeData> rows);
    void Clear();
    int AddRow(TWFTopic *topic);
    // Many rows at the end in one insertion; the number of the first, or -1 when there are none.
    int AddRows(const std::vector<TWFTopic *> &topics);
    // Takes out every row whose mark is set (marks by row, as many as there are rows) in one change of
    // the list: one piece of neighbouring rows as one removal, more as one new layout, so that the list,
    // its proxy and its view walk their rows once whatever the pieces. Persistent
    // indexes of the rows left follow them; those of the rows taken out become invalid. Returns how
    // many rows went.
    int RemoveMarkedRows(const std::vector<char> &marks);
    const std::vector<TTopicNodeData> &Rows() const { return FRows; }
    TTopicNodeData &Row(int row) { return FRows[size_t(row)]; }
    int RowOf(const TWFTopic *topic) const;
    // Puts the rows in the given order (a permutation), keeping selections and the current row.
    void Reorder(const std::vector<int> &order);

    void SetAgeContext(const TTopicAgeContext &context) { FAge = context; }
    const TTopicAgeContext &AgeContext() const { return FAge; }
    void SetSortColumn(int column);
    int SortColumn() const { return FSortColumn; }
    void SetFilterMarks(const std::array<bool, ViewColumnCount> &marks);
    const std::array<bool, ViewColumnCount> &FilterMarks() const { return FMarks; }
    void SetFilterMark(const QPixmap &mark) { FMark = mark; }
    void SetBlankIcon(const QPixmap &blank) { FBlank = blank; }

private:
    // Points every persistent index at its row's new number (newRowOf by old row); -1 makes it invalid.
    void movePersistentIndexes(const std::vector<int> &newRowOf);

    std::vector<TTopicNodeData> FRows;
    TTopicAgeContext FAge;
    int FSortColumn = -1;
    std::array<bool, ViewColumnCount> FMarks{};
    QPixmap FMark;
    QPixmap FBlank;
};

// Hides the rows that are not shown; never sorts and never filters on its own.
class TTopicListProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Few changed rows are removed and inserted one range at a time; many are cheaper as one new
    // layout (the selection and the focused row are kept either way).
    void Refilter(int changedRows = -1)
    {
        if (changedRows >= 0 && changedRows <= 64)
            invalidateFilter();
        else
            invalidate();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

// Carrying a view's selection through a change of the rows under it. Qt carries a selection through a
// new order or a new filtering of the rows one row at a time, as one persistent index per selected row
// (per selected cell when the filter changes) mapped through the proxy and the model, unless every row
// is selected: after an import (new rows selected, old ones not) or with a selection of several pieces
// that is most of the change's time and memory. Instead the selection is noted as one mark per row of
// the model, taken off before the change and given back after it in one step, as one range per run of
// neighbouring rows that are still shown.
//
// The marks of the selected rows (by model row; none when nothing is selected); the selection is cleared
// without a signal, the current row kept.
std::vector<char> TakeSelectedRows(const QSortFilterProxyModel &proxy, QItemSelectionModel &selection);
// Selects the shown rows that are marked, as one range per run of neighbouring rows, without a signal.
void SelectMarkedRows(const QSortFilterProxyModel &proxy, QItemSelectionModel &selection,
                      const std::vector<char> &selected);
// Puts the model's rows in the given order (a permutation), keeping the selection and the current row
// with their topics.
void ReorderKeepingSelection(TTopicListModel &model, QSortFilterProxyModel &proxy, QItemSelectionModel &selection,
                             const std::vector<int> &order);

// Paints the category icon over the title's reserved image cell and the status icon, and shows a cut
// text as a tool tip.
class TTopicListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TTopicListDelegate(QObject *parent = nullptr);
    void SetStatusIcons(const QList<QPixmap> &icons) { FStatusIcons = icons; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    QList<QPixmap> FStatusIcons;
};
