/*
 * Implements saved views for the topic list. TWFView holds the column layout, sort priorities and
 * filter settings and tests topics against them: MatchesTopic checks title, category, status and
 * modified or created days, and MatchesTopicDate checks the date or age part. For an age filter,
 * ResolveAgeFilter must first fill DateFilter. TWFViews stores each view as zlib-compressed XML in
 * one database row; ViewToXml writes it, and LoadView inflates it and passes it to XmlToView,
 * which turns stored category IDs back into pointers. A mutex-guarded registry of live
 * TWFCategoryRefs lets a category be dropped from every list at once, and TWFViewHistory keeps
 * view copies for back and forward navigation.
 */
#include "store/Views.h"

#include "store/Categories.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "store/FlexDatesSegments.h"
#include "store/FlexDatesText.h"
#include "store/TextCompare.h"
#include "store/Topics.h"
#include "store/XmlFile.h"
#include "store/ZlibStreams.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>

// ---------------------------------------------------------------------------------------------------
// TWFCategoryRefs

namespace {

// Every category list alive. Made once and never freed, so a view destroyed during program exit still
// finds it.
struct CategoryRefsRegistry {
    // Guards the set, since lists may be built or destroyed on several threads while
    // DropEverywhere walks it.
    std::mutex mutex;
    std::unordered_set<TWFCategoryRefs *> lists;
};

// The function-local static is initialised once, and that first initialisation is thread-safe by
// the language rules, so the first list built on any thread creates the registry.
CategoryRefsRegistry &categoryRefsRegistry()
{
    static auto *registry = new CategoryRefsRegistry;
    return *registry;
}

} // namespace

// Every constructor registers the new object under its own address, so a list that is copied or
// moved into is tracked as a separate list.
TWFCategoryRefs::TWFCategoryRefs()
{
    enlist();
}

TWFCategoryRefs::TWFCategoryRefs(std::initializer_list<TWFCategory *> categories)
    : QList<TWFCategory *>(categories)
{
    enlist();
}

TWFCategoryRefs::TWFCategoryRefs(const QList<TWFCategory *> &categories)
    : QList<TWFCategory *>(categories)
{
    enlist();
}

TWFCategoryRefs::TWFCategoryRefs(const TWFCategoryRefs &other)
    : QList<TWFCategory *>(other)
{
    enlist();
}

// The moved-from list stays registered until its own destructor runs. The defaulted assignments
// need no enlisting, because the target is already registered.
TWFCategoryRefs::TWFCategoryRefs(TWFCategoryRefs &&other)
    : QList<TWFCategory *>(std::move(other))
{
    enlist();
}

// Unregisters under the lock, so DropEverywhere never touches a list that is being destroyed.
TWFCategoryRefs::~TWFCategoryRefs()
{
    CategoryRefsRegistry &registry = categoryRefsRegistry();
    const std::lock_guard lock(registry.mutex);
    registry.lists.erase(this);
}

void TWFCategoryRefs::enlist()
{
    CategoryRefsRegistry &registry = categoryRefsRegistry();
    const std::lock_guard lock(registry.mutex);
    registry.lists.insert(this);
}

int TWFCategoryRefs::DropEverywhere(const TWFCategory *category)
{
    // A null category is never removed, so the null entry that stands for unfiled topics survives
    // in every list.
    if (!category)
        return 0;
    CategoryRefsRegistry &registry = categoryRefsRegistry();
    const std::lock_guard lock(registry.mutex);
    qsizetype dropped = 0;
    // Holds the registry lock for the whole walk, so no list can be added or destroyed mid-loop.
    // The const_cast is only there because removeAll compares against a non-const pointer value.
    for (TWFCategoryRefs *list : registry.lists)
        dropped += list->removeAll(const_cast<TWFCategory *>(category));
    return int(dropped);
}

// ---------------------------------------------------------------------------------------------------

const std::array<QString, ViewColumnCount> ViewColumnNames{
    QStringLiteral("Title"),    QStringLiteral("Date"),    QStringLiteral("Age"),   QStringLiteral("Category"),
    QStringLiteral("Modified"), QStringLiteral("Created"), QStringLiteral("Status"),
};

// Indexed by TTitleFilter: six captions for the six enum values, with index 0 standing for tfNone.
const std::array<QString, 6> TitleFilterNames{
    QString(),
    QStringLiteral("is"),
    QStringLiteral("is not"),
    QStringLiteral("begins with"),
    QStringLiteral("ends with"),
    QStringLiteral("contains"),
};

namespace {

// A stored view is a few kilobytes; anything inflating past this is not a view.
constexpr qint64 MaxViewXmlBytes = 16LL * 1024 * 1024;

// The calendar day of a stored time: its whole days (the fraction is the time of day).
int64_t dayOf(double days)
{
    // NaN and infinities give day 0 instead of undefined behaviour in the integer conversion.
    if (!std::isfinite(days))
        return 0;
    // The clamp keeps the value inside int64_t before truncation. Truncation goes toward zero, so
    // 45000.75 gives 45000 and -1.5 gives -1.
    return int64_t(std::trunc(std::clamp(days, -1e9, 1e9)));
}

bool isBlankOrControl(QChar c)
{
    // Treats every UTF-16 code unit up to and including space (0x20) as blank, which covers tabs
    // and line breaks.
    return c.unicode() <= 0x20;
}

// Leading and trailing blanks and control characters removed.
QStringView trimmed(QStringView s)
{
    qsizetype start = 0;
    qsizetype end = s.size();
    // Two scans from the ends meet in the middle; an all-blank string gives an empty view rather
    // than a negative length.
    while (start < end && isBlankOrControl(s[start]))
        ++start;
    while (end > start && isBlankOrControl(s[end - 1]))
        --end;
    return s.sliced(start, end - start);
}

// The number formed by an attribute's leading digits (no digits: 0), saturating at cap; a missing
// attribute gives the default.
int64_t leadingNumber(const pugi::xml_attribute &attr, int64_t defaultValue, int64_t cap)
{
    if (!attr)
        return defaultValue;
    int64_t value = 0;
    // Stops at the first non-digit, so "12px" reads as 12, and "-5" or "" reads as 0 (there is no
    // sign handling).
    for (const char *p = attr.value(); *p >= '0' && *p <= '9'; ++p) {
        const int digit = *p - '0';
        // Tested before multiplying. For example, with cap 255 and "300": after "30", the check 30
        // > (255-0)/10 = 25 holds, so the result is 255.
        if (value > (cap - digit) / 10)
            return cap; // checked before multiplying: a cap near the top of int64_t must not overflow
        value = value * 10 + digit;
    }
    return value;
}

// Exactly "yes" (a missing attribute gives the default).
bool yesAttribute(const pugi::xml_attribute &attr, bool defaultValue)
{
    if (!attr)
        return defaultValue;
    return std::strcmp(attr.value(), "yes") == 0;
}

const char *yesNo(bool value)
{
    return value ? "yes" : "no";
}

void appendSince(pugi::xml_node &filter, const char *name, double since)
{
    // Only the whole-day part of since is written, so the time of day is lost in the XML.
    const QDate date = DayZero().addDays(dayOf(since));
    pugi::xml_node node = filter.append_child(name);
    node.append_attribute("year") = date.year();
    node.append_attribute("month") = date.month();
    node.append_attribute("day") = date.day();
}

// A since-date from its three parts; 0 (off) unless all three are set and form a real date.
double readSince(const pugi::xml_node &node)
{
    if (!node)
        return 0;
    // The caps only bound parsing. An out-of-range month or day such as 13 or 32 fails isValid
    // below, as does 30 February.
    const int64_t year = leadingNumber(node.attribute("year"), 0, 100000);
    const int64_t month = leadingNumber(node.attribute("month"), 0, 100);
    const int64_t day = leadingNumber(node.attribute("day"), 0, 100);
    // A missing or zero part means the filter is off, so a partial date never switches it on.
    if (year == 0 || month == 0 || day == 0)
        return 0;
    const QDate date{int(year), int(month), int(day)};
    if (!date.isValid())
        return 0;
    const double days = double(DayZero().daysTo(date));
    return days > 0 ? days : 0; // a date on or before the day count's origin cannot switch the filter on
}

// An entry of one of a view's fixed tables; an index outside the table reads as the fallback.
template <typename T, size_t N>
T entryOr(const std::array<T, N> &table, int index, T fallback)
{
    // Used with enum arguments as well, which convert to int. A TViewColumn of 7 or more therefore
    // returns the fallback.
    return index >= 0 && index < int(N) ? table[size_t(index)] : fallback;
}

// Sets an entry of one of a view's fixed tables; an index outside the table changes nothing.
template <typename T, size_t N>
void setEntry(std::array<T, N> &table, int index, T value)
{
    if (index >= 0 && index < int(N))
        table[size_t(index)] = value;
}

} // namespace

// Entries are checked below ViewColumnCount before they index seen, so an out-of-range value read
// from XML cannot overrun it.
bool IsColumnPermutation(const TViewColumnArray &columns)
{
    std::array<bool, ViewColumnCount> seen{};
    for (TViewColumn c : columns) {
        // Seven entries, each below seven and none repeated, must cover every column exactly once.
        // For example, {0,0,...} fails at the second entry.
        if (c >= ViewColumnCount || seen[c])
            return false;
        seen[c] = true;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// TWFView

TWFView::TWFView()
{
    Reset();
}

void TWFView::Reset()
{
    ColumnVisible.fill(true);
    // A new or reset view shows every column except Created.
    ColumnVisible[vcCreated] = false;
    ColumnOrder = DefaultColumnOrder;
    ColumnWidth = DefaultColumnWidths;
    SortOrder = DefaultSortOrder;
    SortDescending = false;
    ClearCategories();
    ClearFilter();
}

void TWFView::ClearCategories()
{
    FilterCategories.clear();
}

// Leaves ColumnVisible, ColumnOrder, widths and sort untouched. Turning StatusFilter off is paired
// with showing all four statuses, which is the same pairing SetStatusFilter keeps.
void TWFView::ClearFilter()
{
    TitleFilter = tfNone;
    TitleFilterText.clear();
    DateAgeFilter = daNone;
    ClearFlexDateRange(DateFilter);
    ClearFlexAgeRange(AgeFilter);
    FilterCategories.clear();
    StatusFilter = false;
    StatusShown.fill(true);
    ModifiedSince = 0;
    CreatedSince = 0;
}

void TWFView::CopyTo(TWFView *dest) const
{
    // A null or self destination is ignored. ID and Title are never copied, so a history entry or
    // fixed row keeps its own identity.
    if (!dest || dest == this)
        return;
    dest->ColumnVisible = ColumnVisible;
    dest->ColumnOrder = ColumnOrder;
    dest->ColumnWidth = ColumnWidth;
    dest->SortOrder = SortOrder;
    dest->SortDescending = SortDescending;
    dest->TitleFilter = TitleFilter;
    dest->TitleFilterText = TitleFilterText;
    dest->DateAgeFilter = DateAgeFilter;
    dest->DateFilter = DateFilter;
    dest->AgeFilter = AgeFilter;
    dest->FilterCategories = FilterCategories;
    dest->StatusFilter = StatusFilter;
    dest->StatusShown = StatusShown;
    dest->ModifiedSince = ModifiedSince;
    dest->CreatedSince = CreatedSince;
}

// Never checks for a repeat, so the same category can appear twice. DropCategory removes all
// copies, while RemoveCategory removes one.
int TWFView::AddCategory(TWFCategory *category)
{
    FilterCategories.append(category);
    return int(FilterCategories.size() - 1);
}

int TWFView::RemoveCategory(TWFCategory *category)
{
    const int index = IndexOfCategory(category);
    if (index >= 0)
        FilterCategories.removeAt(index);
    return index;
}

int TWFView::DropCategory(const TWFCategory *category)
{
    // Returns 0 for null without touching the list, so the unfiled entry is kept here just as in
    // DropEverywhere.
    if (!category)
        return 0;
    return int(FilterCategories.removeAll(const_cast<TWFCategory *>(category)));
}

int TWFView::IndexOfCategory(const TWFCategory *category) const
{
    return int(FilterCategories.indexOf(const_cast<TWFCategory *>(category)));
}

TWFCategory *TWFView::GetFilterCategory(int index) const
{
    if (index < 0 || index >= FilterCategories.size())
        return nullptr;
    return FilterCategories.at(index);
}

bool TWFView::GetColumnVisible(TViewColumn column) const
{
    return entryOr(ColumnVisible, column, false);
}

void TWFView::SetColumnVisible(TViewColumn column, bool visible)
{
    setEntry(ColumnVisible, column, visible);
}

TViewColumn TWFView::GetColumnOrder(int position) const
{
    return entryOr(ColumnOrder, position, vcTitle);
}

void TWFView::SetColumnOrder(int position, TViewColumn column)
{
    setEntry(ColumnOrder, position, column);
}

uint16_t TWFView::GetColumnWidth(TViewColumn column) const
{
    return entryOr(ColumnWidth, column, uint16_t(0));
}

void TWFView::SetColumnWidth(TViewColumn column, uint16_t width)
{
    setEntry(ColumnWidth, column, width);
}

TViewColumn TWFView::GetSortOrder(int priority) const
{
    return entryOr(SortOrder, priority, vcTitle);
}

void TWFView::SetSortOrder(int priority, TViewColumn column)
{
    setEntry(SortOrder, priority, column);
}

bool TWFView::GetStatusShown(TTopicStatus status) const
{
    return entryOr(StatusShown, status, false);
}

void TWFView::SetStatusShown(TTopicStatus status, bool shown)
{
    setEntry(StatusShown, status, shown);
}

// The range is stored in continuous form, which is the form MatchesTopicDate later tests overlap
// against.
void TWFView::SetDateFilter(const TFlexDateRange &range)
{
    DateFilter = range;
    MakeFlexDateRangeContinuous(DateFilter);
}

void TWFView::SetAgeFilter(const TFlexAgeRange &range)
{
    AgeFilter = range;
    MakeFlexAgeRangeContinuous(AgeFilter);
}

// Turning the filter off resets StatusShown, so turning it back on starts with every status shown.
void TWFView::SetStatusFilter(bool on)
{
    StatusFilter = on;
    if (!on)
        StatusShown.fill(true);
}

// Only an age filter is converted. Calling it for other filter types leaves DateFilter as set, and
// it must run again whenever birthDate changes.
void TWFView::ResolveAgeFilter(const TFlexDate &birthDate)
{
    if (DateAgeFilter == daAgeRange)
        DateFilter = AgeRangeToDateRange(AgeFilter, birthDate);
}

bool TWFView::MatchesTopic(const TWFTopic *topic) const
{
    if (!topic)
        return false;
    if (StatusFilter && !GetStatusShown(topic->Status()))
        return false;
    // Compares whole days, so a topic modified at any hour of the since day still passes.
    if (ModifiedSince > 0 && dayOf(topic->Modified()) < dayOf(ModifiedSince))
        return false;
    if (CreatedSince > 0 && dayOf(topic->Created()) < dayOf(CreatedSince))
        return false;
    // Both sides are trimmed first, so " Trip " and "Trip" compare as equal.
    if (TitleFilter != tfNone) {
        const QStringView text = trimmed(TitleFilterText);
        const QStringView title = trimmed(topic->Title());
        switch (TitleFilter) {
        case tfIs:
            if (CompareText(title, text) != 0)
                return false;
            break;
        case tfIsNot:
            if (CompareText(title, text) == 0)
                return false;
            break;
        case tfBeginsWith:
            if (!title.startsWith(text, Qt::CaseInsensitive))
                return false;
            break;
        case tfEndsWith:
            if (!title.endsWith(text, Qt::CaseInsensitive))
                return false;
            break;
        case tfContains:
            // An empty text fails every topic here, while the other four tests still run with it.
            if (text.isEmpty() || !title.contains(text, Qt::CaseInsensitive))
                return false;
            break;
        default:
            break; // a type no view writes filters nothing
        }
    }
    // An empty category list lets every topic through. Otherwise the topic's category pointer,
    // which is null for unfiled topics, must be in the list.
    if (!FilterCategories.isEmpty() && !FilterCategories.contains(topic->Category()))
        return false;
    return true;
}

bool TWFView::MatchesTopicDate(const TWFTopic *topic) const
{
    if (!topic)
        return false;
    // For daAgeRange the test uses DateFilter, not AgeFilter, so it is only right after
    // ResolveAgeFilter has run.
    switch (DateAgeFilter) {
    case daNone:
        return true;
    case daUndated:
        return IsFlexDateRangeEmpty(topic->DateRange());
    case daDateRange:
    // Topic ranges are tested for overlap, not containment, so a topic partly inside the filter
    // range passes.
    case daAgeRange:
        return FlexDateRangesOverlap(DateFilter, topic->DateRange());
    }
    return true;
}

bool TWFView::IsFiltered() const
{
    return HasTitleFilter() || HasDateAgeFilter() || HasCategoryFilter() || HasStatusFilter() ||
           HasModifiedSinceFilter() || HasCreatedSinceFilter();
}

// ---------------------------------------------------------------------------------------------------
// TWFViews

TWFViews::TWFViews(TWFDatabase *database, TWFCategories *categories) : FDatabase(database), FCategories(categories)
{
}

// Each step returns at the first failure, so a later step never runs over a half-made table.
bool TWFViews::CreateTable()
{
    if (!FDatabase)
        return false;
    // Titles compare without letter case, so favourites list in the order users expect.
    if (!FDatabase->Execute(QStringLiteral(
            "CREATE TABLE Views (ID INTEGER PRIMARY KEY AUTOINCREMENT, Title TEXT COLLATE NOCASE, Data BLOB)")))
        return false;
    if (!FDatabase->Execute(QStringLiteral("CREATE INDEX idxVTitle ON Views (Title)")))
        return false;
    // In a fresh AUTOINCREMENT table these two inserts get IDs 1 and 2, matching HomeViewID and
    // LastViewID. Their order must not change.
    TWFView view;
    view.Title = QStringLiteral("Home View");
    if (!AddView(view))
        return false;
    view.Title = QStringLiteral("Last View");
    return AddView(view);
}

bool TWFViews::AddView(TWFView &view)
{
    if (!FDatabase)
        return false;
    // Row and data go in together: a row without its view would read back as a default view.
    TWFTransaction transaction(*FDatabase);
    if (!transaction.Active())
        return false;
    // Inserts the row with only its title first, because SaveView can only update an existing row.
    if (!FDatabase->Execute(QStringLiteral("INSERT INTO Views (Title) VALUES (?)"),
                            {TWFDatabase::TextValue(view.Title, 255)}))
        return false;
    // An ID of zero or less is treated as a failed insert, and the function returns before Commit.
    const int64_t id = FDatabase->LastInsertID();
    if (id <= 0)
        return false;
    // If SaveView fails, Commit is never called. view.ID is set only after a successful commit, so
    // on failure it keeps its old value.
    if (!SaveView(id, &view) || !transaction.Commit())
        return false;
    view.ID = id;
    return true;
}

bool TWFViews::DeleteView(qint64 id)
{
    if (!FDatabase)
        return false;
    return FDatabase->Execute(QStringLiteral("DELETE FROM Views WHERE ID=?"), {id});
}

bool TWFViews::RenameView(qint64 id, const QString &title)
{
    if (!FDatabase)
        return false;
    return FDatabase->Execute(QStringLiteral("UPDATE Views SET Title=? WHERE ID=?"),
                              {TWFDatabase::TextValue(title, 255), id});
}

std::unique_ptr<TWFView> TWFViews::LoadView(qint64 id)
{
    if (!FDatabase)
        return nullptr;
    std::unique_ptr<TWFQuery> query =
        FDatabase->OpenQuery(QStringLiteral("SELECT ID, Title, Data FROM Views WHERE ID=?"), {id});
    // A missing row gives null, while a damaged row throws; LoadViewOrDefault folds both cases
    // into a default view.
    if (query->Eof())
        return nullptr;
    auto view = std::make_unique<TWFView>();
    view->ID = query->AsInt64(0);
    view->Title = query->AsString(1);
    const QByteArray data = query->AsBlob(2);
    // An empty blob reads as a default view, because the row holds only a title until data is
    // saved.
    if (!data.isEmpty()) {
        QByteArray xml;
        // The size limit stops a corrupt or inflated blob from expanding without bound into
        // memory.
        if (ZlibInflate(data, xml, MaxViewXmlBytes) != ZlibResult::Ok)
            throw EWFError(QStringLiteral("The stored view \"%1\" is damaged.").arg(view->Title));
        // Title is already set at this point, so any parse error raised inside names the view.
        XmlToView(xml, *view, FCategories);
    }
    return view;
}

std::unique_ptr<TWFView> TWFViews::LoadViewOrDefault(qint64 id, const QString &title)
{
    std::unique_ptr<TWFView> view;
    try {
        view = LoadView(id);
    } catch (const std::exception &) {
        view.reset();
    }
    if (!view) {
        view = std::make_unique<TWFView>();
        view->ID = id;
        view->Title = title;
    }
    return view;
}

bool TWFViews::SaveView(qint64 id, const TWFView *view)
{
    if (!FDatabase || !view)
        return false;
    // The whole view is rewritten each time; no part of the stored XML is merged with the new
    // data.
    const QByteArray data = ZlibDeflate(ViewToXml(*view));
    if (!FDatabase->Execute(QStringLiteral("UPDATE Views SET Title=?, Data=? WHERE ID=?"),
                            {TWFDatabase::TextValue(view->Title, 255), data, id}))
        return false;
    // An UPDATE that matches no row still succeeds, so the change count is what reports a missing
    // row. SaveFixedView depends on this false result to re-create the row.
    return FDatabase->Changes() > 0;
}

bool TWFViews::SaveFixedView(qint64 id, const TWFView *view)
{
    if (!FDatabase || !view || (id != HomeViewID && id != LastViewID))
        return false;
    // The two fixed rows keep the names every new project gives them, whatever view they hold now (the
    // view shown may carry a favourite's name).
    const QString title = id == HomeViewID ? QStringLiteral("Home View") : QStringLiteral("Last View");
    // Saves a copy, so the caller's view keeps its own title. CopyTo leaves the copy's ID at 0,
    // but SaveView uses id, not stored.ID.
    TWFView stored;
    view->CopyTo(&stored);
    stored.Title = title;
    // The fallback INSERT runs only when the update failed or touched no row.
    if (SaveView(id, &stored))
        return true;
    // A missing row comes back.
    if (!FDatabase->Execute(QStringLiteral("INSERT OR IGNORE INTO Views (ID, Title, Data) VALUES (?, ?, ?)"),
                            {id, TWFDatabase::TextValue(title, 255), ZlibDeflate(ViewToXml(stored))}))
        return false;
    // OR IGNORE leaves an existing row unchanged and reports no change, so an existing row whose
    // update failed still gives false.
    return FDatabase->Changes() > 0;
}

QList<TWFViewEntry> TWFViews::GetFavorites()
{
    QList<TWFViewEntry> list;
    if (!FDatabase)
        return list;
    // Rows 1 and 2 are skipped. ORDER BY Title follows the column's NOCASE collation, and ID
    // breaks ties between equal titles.
    std::unique_ptr<TWFQuery> query =
        FDatabase->OpenQuery(QStringLiteral("SELECT ID, Title FROM Views WHERE ID > ? ORDER BY Title, ID"),
                             {LastViewID});
    for (; !query->Eof(); query->Next())
        list.append({query->AsInt64(0), query->AsString(1)});
    return list;
}

// Writes every column's attributes, but a filter part only when it is on. XmlToView then leaves
// absent parts at the values Reset gave.
QByteArray TWFViews::ViewToXml(const TWFView &view)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("view");
    root.append_attribute("version") = "1.0";

    pugi::xml_node columns = root.append_child("columns");
    for (int i = 0; i < ViewColumnCount; ++i) {
        pugi::xml_node column = columns.append_child("column");
        column.append_attribute("id") = i;
        column.append_attribute("visible") = yesNo(view.ColumnVisible[i]);
        // ColumnOrder and SortOrder are indexed by position or priority, so attribute i holds the
        // entry at index i and not the column with id i.
        column.append_attribute("order") = unsigned(view.ColumnOrder[i]);
        column.append_attribute("width") = unsigned(view.ColumnWidth[i]);
        column.append_attribute("sortorder") = unsigned(view.SortOrder[i]);
    }
    root.append_child("sortdescending").append_attribute("value") = yesNo(view.SortDescending);

    pugi::xml_node filter = root.append_child("filter");
    // The date and age texts are written only for their own filter type; an age filter's resolved
    // DateFilter is not stored.
    if (view.TitleFilter != tfNone) {
        pugi::xml_node title = filter.append_child("title");
        title.append_attribute("type") = unsigned(view.TitleFilter);
        XmlSetElementText(title, view.TitleFilterText);
    }
    if (view.DateAgeFilter != daNone) {
        pugi::xml_node dateage = filter.append_child("dateage");
        dateage.append_attribute("type") = unsigned(view.DateAgeFilter);
        if (view.DateAgeFilter == daDateRange)
            dateage.append_attribute("date") = XmlUtf8(FlexDateRangeToText(view.DateFilter, true, false)).c_str();
        else if (view.DateAgeFilter == daAgeRange)
            dateage.append_attribute("age") =
                XmlUtf8(FlexAgeRangeToText(view.AgeFilter, true, false, false)).c_str();
    }
    if (!view.FilterCategories.isEmpty()) {
        pugi::xml_node categories = filter.append_child("categories");
        for (const TWFCategory *category : view.FilterCategories)
            categories.append_child("category").append_attribute("id") = category ? category->ID : 0;
    }
    if (view.StatusFilter) {
        pugi::xml_node status = filter.append_child("topicstatus");
        status.append_attribute("type") = 1;
        // Lists only the shown statuses. An empty list with type 1 reads back as a filter that
        // hides every status.
        for (unsigned s = 0; s < view.StatusShown.size(); ++s)
            if (view.StatusShown[s])
                status.append_child("status").append_attribute("id") = s;
    }
    if (view.ModifiedSince > 0)
        appendSince(filter, "modifiedsince", view.ModifiedSince);
    if (view.CreatedSince > 0)
        appendSince(filter, "createdsince", view.CreatedSince);
    return XmlSave(doc);
}

void TWFViews::XmlToView(const QByteArray &xml, TWFView &view, TWFCategories *categories)
{
    // Reset leaves ID and Title alone, so the caller's title is still available for error
    // messages.
    view.Reset();
    if (xml.isEmpty())
        return;
    pugi::xml_document doc;
    try {
        XmlLoad(doc, xml);
    } catch (const EXmlError &e) {
        throw EWFError(QStringLiteral("The stored view \"%1\" cannot be read: %2")
                           .arg(view.Title, QString::fromUtf8(e.what())));
    }
    const pugi::xml_node root = XmlRoot(doc);
    if (!root)
        return;

    if (const pugi::xml_node columns = XmlFindFirst(root, "columns")) {
        for (const pugi::xml_node &column : columns.children("column")) {
            // Out-of-range ids are skipped. Any attribute missing from a column element keeps the
            // value that Reset or an earlier element left.
            const int64_t id = leadingNumber(column.attribute("id"), 0, 1000);
            if (id < 0 || id >= ViewColumnCount)
                continue;
            view.ColumnVisible[id] = yesAttribute(column.attribute("visible"), true);
            // Values are capped, not checked. The permutation checks below replace an order or
            // sort array that repeats, drops or exceeds a column.
            view.ColumnOrder[id] = TViewColumn(leadingNumber(column.attribute("order"), view.ColumnOrder[id], 255));
            view.ColumnWidth[id] = uint16_t(leadingNumber(column.attribute("width"), view.ColumnWidth[id], 65535));
            view.SortOrder[id] = TViewColumn(leadingNumber(column.attribute("sortorder"), view.SortOrder[id], 255));
        }
        // The list and its header need each column exactly once; anything else would lose or repeat one.
        if (!IsColumnPermutation(view.ColumnOrder))
            view.ColumnOrder = DefaultColumnOrder;
        if (!IsColumnPermutation(view.SortOrder))
            view.SortOrder = DefaultSortOrder;
    }
    if (const pugi::xml_node sort = XmlFindFirst(root, "sortdescending"))
        view.SortDescending = yesAttribute(sort.attribute("value"), false);

    const pugi::xml_node filter = XmlFindFirst(root, "filter");
    if (!filter)
        return;
    if (const pugi::xml_node title = XmlFindFirst(filter, "title")) {
        // A type of 6 or more leaves tfNone from Reset, but the text is still read.
        const int64_t type = leadingNumber(title.attribute("type"), 0, 1000);
        if (type < 6)
            view.TitleFilter = TTitleFilter(type);
        view.TitleFilterText = XmlElementText(title);
    }
    // Both texts are parsed whatever the type. A text that fails to parse leaves an empty range
    // instead of partial data.
    if (const pugi::xml_node dateage = XmlFindFirst(filter, "dateage")) {
        const int64_t type = leadingNumber(dateage.attribute("type"), 0, 1000);
        if (type < 4)
            view.DateAgeFilter = TDateAgeFilter(type);
        bool error = false;
        view.DateFilter = TextToFlexDateRange(XmlToQString(dateage.attribute("date").value()), error);
        if (error)
            ClearFlexDateRange(view.DateFilter);
        error = false;
        view.AgeFilter = TextToFlexAgeRange(XmlToQString(dateage.attribute("age").value()), error);
        if (error)
            ClearFlexAgeRange(view.AgeFilter);
    }
    // With no category table the category part is skipped, so the view has no category filter.
    if (categories) {
        if (const pugi::xml_node list = XmlFindFirst(filter, "categories")) {
            for (const pugi::xml_node &category : list.children("category")) {
                const int64_t id = leadingNumber(category.attribute("id"), 0, INT64_MAX);
                // Id 0 gives the null unfiled entry. Any other id is whatever FindByID returns for
                // it.
                view.FilterCategories.append(id == 0 ? nullptr : categories->FindByID(id));
            }
        }
    }
    if (const pugi::xml_node status = XmlFindFirst(filter, "topicstatus")) {
        const int64_t type = leadingNumber(status.attribute("type"), 0, 1000);
        // A missing or unknown type leaves StatusFilter false from Reset. Only type 1 turns it on,
        // and the listed ids 0..3 are then the only statuses shown.
        if (type < 2)
            view.StatusFilter = type == 1;
        if (view.StatusFilter) {
            view.StatusShown.fill(false);
            for (const pugi::xml_node &entry : status.children("status")) {
                const int64_t id = leadingNumber(entry.attribute("id"), 0, 1000);
                if (id >= 0 && id <= 3)
                    view.StatusShown[id] = true;
            }
        }
    }
    // A missing element gives a null node, which readSince turns into 0, meaning the filter is
    // off.
    view.ModifiedSince = readSince(XmlFindFirst(filter, "modifiedsince"));
    view.CreatedSince = readSince(XmlFindFirst(filter, "createdsince"));
}

// ---------------------------------------------------------------------------------------------------
// TWFViewHistory

TWFViewHistory::TWFViewHistory() : FCurrent(std::make_unique<TWFView>())
{
}

TWFViewHistory::~TWFViewHistory() = default;

// Reading an index past the end appends default views up to it. For example, GetItem(3) on an
// empty history makes four entries.
TWFView *TWFViewHistory::GetItem(int index)
{
    if (index < 0)
        return nullptr;
    while (int(FItems.size()) <= index)
        FItems.push_back(std::make_unique<TWFView>());
    return FItems[size_t(index)].get();
}

// Starting from -1, the first push uses entry 0. With five entries at index 2, a push moves to 3,
// cuts the list to four entries and copies Current into the fourth.
void TWFViewHistory::Push()
{
    ++FIndex;
    if (int(FItems.size()) > FIndex + 1)
        FItems.resize(size_t(FIndex + 1));
    FCurrent->CopyTo(GetItem(FIndex));
}

bool TWFViewHistory::CanGoBack() const
{
    return FIndex > 0;
}

bool TWFViewHistory::CanGoForward() const
{
    // An empty or cleared history (index -1) cannot go forward even though it may hold entries.
    return FIndex >= 0 && FIndex < int(FItems.size()) - 1;
}

// Copies the entry into Current even when the index did not move, so at the first entry any
// unpushed edits to Current are replaced.
void TWFViewHistory::GoBack()
{
    if (CanGoBack())
        --FIndex;
    if (FIndex >= 0)
        GetItem(FIndex)->CopyTo(FCurrent.get());
}

void TWFViewHistory::GoForward()
{
    if (CanGoForward())
        ++FIndex;
    if (FIndex >= 0)
        GetItem(FIndex)->CopyTo(FCurrent.get());
}

// Only the entries and index are reset; Current keeps its view, so the next Push records it as
// entry 0.
void TWFViewHistory::Clear()
{
    FItems.clear();
    FIndex = -1;
}
