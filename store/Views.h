#pragma once
// Saved views: which columns the topic list shows, in which order and how wide, how it is sorted, and
// which topics its filter lets through. TWFView holds one view and decides whether a topic passes;
// TWFViews keeps views in the project's Views table as compressed XML (row 1 the home view, row 2 the
// view in use when the project was last closed, every further row a favourite); TWFViewHistory is the
// back/forward history of the views the main window has shown.

#include "store/FlexDatesAges.h"
#include "store/FlexDates.h"
#include "store/TopicStatus.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class TWFCategory;
class TWFCategories;
class TWFDatabase;
class TWFTopic;

enum TViewColumn : uint8_t {
    vcTitle = 0,
    vcDate = 1,
    vcAge = 2,
    vcCategory = 3,
    vcModified = 4,
    vcCreated = 5,
    vcStatus = 6,
};
inline constexpr int ViewColumnCount = 7;

enum TTitleFilter : uint8_t {
    tfNone = 0,
    tfIs = 1,
    tfIsNot = 2,
    tfBeginsWith = 3,
    tfEndsWith = 4,
    tfContains = 5,
};

enum TDateAgeFilter : uint8_t {
    daNone = 0,
    daUndated = 1,   // only topics without a date
    daDateRange = 2,
    daAgeRange = 3,
};

// Captions the dialogs show, indexed by the enumerations.
extern const std::array<QString, ViewColumnCount> ViewColumnNames;
extern const std::array<QString, 6> TitleFilterNames;

inline constexpr qint64 HomeViewID = 1;
inline constexpr qint64 LastViewID = 2;

using TViewColumnArray = std::array<TViewColumn, ViewColumnCount>;

inline constexpr TViewColumnArray DefaultColumnOrder{vcStatus, vcTitle,    vcDate,   vcAge,
                                                     vcCategory, vcModified, vcCreated};
inline constexpr TViewColumnArray DefaultSortOrder{vcDate,  vcCategory, vcStatus, vcTitle,
                                                   vcModified, vcCreated, vcAge};
inline constexpr std::array<uint16_t, ViewColumnCount> DefaultColumnWidths{240, 120, 100, 100, 150, 150, 26};

// True when the array holds each of the seven columns exactly once.
bool IsColumnPermutation(const TViewColumnArray &columns);

// The categories of a view's filter (not owned; a null entry stands for unfiled topics). Every such list
// alive is known, and a category that is freed takes itself out of all of them (every occurrence):
// wherever a view lives (the main window's current view, its history, copies in dialogs) it never holds
// a freed category.
class TWFCategoryRefs : public QList<TWFCategory *>
{
public:
    TWFCategoryRefs();
    TWFCategoryRefs(std::initializer_list<TWFCategory *> categories);
    TWFCategoryRefs(const QList<TWFCategory *> &categories);
    TWFCategoryRefs(const TWFCategoryRefs &other);
    TWFCategoryRefs(TWFCategoryRefs &&other);
    ~TWFCategoryRefs();
    TWFCategoryRefs &operator=(const TWFCategoryRefs &other) = default;
    TWFCategoryRefs &operator=(TWFCategoryRefs &&other) = default;

    // Removes every occurrence of category from every list alive; returns how many entries went. Run
    // by the category's destructor, so deleting a category (TWFCategories::Delete) or closing the project
    // leaves no view pointing at it.
    static int DropEverywhere(const TWFCategory *category);

private:
    void enlist();
};

class TWFView
{
public:
    TWFView();

    qint64 ID = 0; // the Views row it was loaded from or stored as; 0 = not stored
    QString Title;

    std::array<bool, ViewColumnCount> ColumnVisible{};        // by column
    TViewColumnArray ColumnOrder{};                           // by header position: the column shown there
    std::array<uint16_t, ViewColumnCount> ColumnWidth{};      // by column, pixels
    TViewColumnArray SortOrder{};                             // by priority (0 sorts first)
    bool SortDescending = false;

    TTitleFilter TitleFilter = tfNone;
    QString TitleFilterText;
    TDateAgeFilter DateAgeFilter = daNone;
    TFlexDateRange DateFilter;   // continuous; for an age filter, the dates ResolveAgeFilter made
    TFlexAgeRange AgeFilter;     // continuous
    // Categories whose topics pass; a null entry stands for unfiled topics. Not owned; a freed category
    // leaves the list by itself.
    TWFCategoryRefs FilterCategories;
    bool StatusFilter = false;
    std::array<bool, 4> StatusShown{};                        // by TTopicStatus
    double ModifiedSince = 0; // days since 30 Dec 1899; 0 = off
    double CreatedSince = 0;

    // The column and sort defaults, then no filter at all.
    void Reset();
    void ClearCategories();
    // Switches every part of the filter off; columns and sort stay.
    void ClearFilter();
    // Copies columns, sort and filter (the category references, not the categories); not ID or Title.
    void CopyTo(TWFView *dest) const;

    int AddCategory(TWFCategory *category); // appends (null and repeats allowed); returns the index
    int RemoveCategory(TWFCategory *category); // removes the first occurrence; where it was, or -1
    // Removes every occurrence of category from the filter; returns how many went (0 for null: the
    // unfiled entry is not a category). The one operation for taking a category out of a view; a view
    // held anywhere also loses a category that is freed, by itself (TWFCategoryRefs).
    int DropCategory(const TWFCategory *category);
    int IndexOfCategory(const TWFCategory *category) const;
    TWFCategory *GetFilterCategory(int index) const; // null out of range
    int FilterCategoryCount() const { return int(FilterCategories.size()); }

    // Array accessors; the setters ignore an index outside 0..6 (0..3 for statuses).
    bool GetColumnVisible(TViewColumn column) const;
    void SetColumnVisible(TViewColumn column, bool visible);
    TViewColumn GetColumnOrder(int position) const;
    void SetColumnOrder(int position, TViewColumn column);
    uint16_t GetColumnWidth(TViewColumn column) const;
    void SetColumnWidth(TViewColumn column, uint16_t width);
    TViewColumn GetSortOrder(int priority) const;
    void SetSortOrder(int priority, TViewColumn column);
    bool GetStatusShown(TTopicStatus status) const;
    void SetStatusShown(TTopicStatus status, bool shown);

    // Stored in continuous form.
    void SetDateFilter(const TFlexDateRange &range);
    void SetAgeFilter(const TFlexAgeRange &range);
    // Turning the status filter off shows all four statuses again.
    void SetStatusFilter(bool on);

    // For an age filter: the date filter becomes the dates the ages stand for, counted from birthDate.
    void ResolveAgeFilter(const TFlexDate &birthDate);

    // Every part of the filter except the date or age. Null gives false.
    bool MatchesTopic(const TWFTopic *topic) const;
    // The date or age part of the filter. Null gives false.
    bool MatchesTopicDate(const TWFTopic *topic) const;

    bool HasTitleFilter() const { return TitleFilter != tfNone; }
    bool HasDateAgeFilter() const { return DateAgeFilter != daNone; }
    bool HasCategoryFilter() const { return !FilterCategories.isEmpty(); }
    bool HasStatusFilter() const { return StatusFilter; }
    bool HasModifiedSinceFilter() const { return ModifiedSince > 0; }
    bool HasCreatedSinceFilter() const { return CreatedSince > 0; }
    bool IsFiltered() const;
};

// Title and ID of one favourite view.
struct TWFViewEntry {
    qint64 ID = 0;
    QString Title;
};

// The stored views of a project. Every operation needs a database; without one the result is false,
// null or empty.
class TWFViews
{
public:
    TWFViews(TWFDatabase *database, TWFCategories *categories);

    TWFDatabase *Database() const { return FDatabase; }
    TWFCategories *Categories() const { return FCategories; }

    // The table, its index, then a default view stored as "Home View" (row 1) and as "Last View" (row 2);
    // each step only when the ones before succeeded. True when all did.
    bool CreateTable();
    // Stores the view as a new row and sets its ID; false (and nothing stored, ID unchanged) when the
    // row could not be written.
    bool AddView(TWFView &view);
    bool DeleteView(qint64 id);
    bool RenameView(qint64 id, const QString &title);
    // The stored view, or null when there is no such row. Raises EWFError when the row's data is not
    // a readable view.
    std::unique_ptr<TWFView> LoadView(qint64 id);
    // The stored view, or a default view with that ID and the given title when the row is missing or
    // cannot be read: a damaged "Last View" must not keep a project from opening.
    std::unique_ptr<TWFView> LoadViewOrDefault(qint64 id, const QString &title);
    // Writes title and data into an existing row; a missing row is not created (false).
    bool SaveView(qint64 id, const TWFView *view);
    // Saves the home or last view (HomeViewID, LastViewID), re-creating its row under that ID and
    // title when it has gone missing. False when nothing could be stored.
    bool SaveFixedView(qint64 id, const TWFView *view);
    // Favourites (rows above 2) in order of title, letter case ignored, then ID.
    QList<TWFViewEntry> GetFavorites();

    // The view as its XML document (windows-1252).
    static QByteArray ViewToXml(const TWFView &view);
    // Resets the view and reads an XML document into it; an empty document leaves the defaults.
    // Categories are looked up in `categories` (skipped when null). Raises EWFError for a document that
    // is not well-formed.
    static void XmlToView(const QByteArray &xml, TWFView &view, TWFCategories *categories);

private:
    TWFDatabase *FDatabase;
    TWFCategories *FCategories;
};

// Back/forward history of the views the main window has shown.
class TWFViewHistory
{
public:
    TWFViewHistory();
    ~TWFViewHistory();
    TWFViewHistory(const TWFViewHistory &) = delete;
    TWFViewHistory &operator=(const TWFViewHistory &) = delete;

    // The view being shown; the main window edits it and pushes it.
    TWFView &Current() { return *FCurrent; }
    const TWFView &Current() const { return *FCurrent; }
    int Index() const { return FIndex; }
    int Count() const { return int(FItems.size()); }

    // Null for a negative index; otherwise the entry, the list being grown with default views first.
    TWFView *GetItem(int index);
    // Records Current as the newest entry, dropping every entry after the current position.
    void Push();
    bool CanGoBack() const;
    bool CanGoForward() const;
    void GoBack();
    void GoForward();
    void Clear();

private:
    std::vector<std::unique_ptr<TWFView>> FItems;
    int FIndex = -1;
    std::unique_ptr<TWFView> FCurrent;
};
