/*
 * Turns topics into the rows of the topic list: each cell's text, the sort, tests of whether a
 * view's sort or filter changed, quick filters, and the Qt model, proxy and delegate that show
 * them. A sort makes a TTopicSortKey for each row and packs the keys into this thread's
 * TSortKeyArray, where categories become ranks and titles after their first four characters are
 * folded into one buffer. It orders that array and returns the source rows in their new order,
 * which TTopicListModel::Reorder or ReorderKeepingSelection apply while persistent indexes and the
 * selection stay with their topics. CompareTopicKeys gives the same order straight from two
 * topics. The proxy hides rows whose Shown flag is false, and the delegate draws grid lines and
 * icons over the standard painting.
 */
#include "workspace/main/TopicList.h"

#include "store/Categories.h"
#include "store/Database.h"
#include "store/FlexDatesSegments.h"
#include "store/TextCompare.h"
#include "store/Topics.h"
#include "workspace/app/FontStyles.h"
#include "workspace/app/ModImages.h"
#include "workspace/controls/Timeline.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QHelpEvent>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <unordered_map>

// Indexed by column number, in the order of the column constants used in the switches below.
const std::array<TTopicColumnDef, ViewColumnCount> TopicColumns{{
    {"Title", Qt::AlignLeft, 240, 16, 0xFFFF},
    {"Date", Qt::AlignRight, 120, 16, 0xFFFF},
    {"Age", Qt::AlignRight, 100, 16, 0xFFFF},
    {"Category", Qt::AlignLeft, 70, 70, 0xFFFF},
    {"Modified", Qt::AlignLeft, 150, 70, 0xFFFF},
    {"Created", Qt::AlignLeft, 150, 70, 0xFFFF},
    {"", Qt::AlignRight, 26, 18, 32},
}};

// Column numbers outside the table leave the width as given; e.g. a width below a column's
// MinWidth comes back as that MinWidth.
int ClampColumnWidth(int column, int width)
{
    if (column < 0 || column >= ViewColumnCount)
        return width;
    return std::clamp(width, TopicColumns[size_t(column)].MinWidth, TopicColumns[size_t(column)].MaxWidth);
}

namespace {
// One shared text, so every unfiled key points to the same address and categoryIndex files all
// unfiled rows under one category.
const QString &unfiledText()
{
    static const QString text = QString::fromLatin1(TopicListTexts::Unfiled);
    return text;
}

// Two stored times closer than this are the same moment.
constexpr double OneMillisecond = 1.0 / 86400000.0;

// E.g. two times half a millisecond apart (about 5.8e-9 days) compare equal; times two
// milliseconds apart do not.
int compareTimes(double a, double b)
{
    if (std::fabs(a - b) < OneMillisecond)
        return 0;
    return a < b ? -1 : 1;
}

template <typename T>
int sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A value DaysToDateTime cannot convert gives a null QDate.
QDate dateOfDays(double days)
{
    const QDateTime dt = DaysToDateTime(days);
    return dt.isValid() ? dt.date() : QDate();
}
} // namespace

// The date in the locale's short format, with the time added only when it is not midnight; empty
// for a value that gives no valid date and time.
QString TopicTimeText(double days)
{
    const QDateTime dt = DaysToDateTime(days);
    if (!dt.isValid())
        return {};
    const QLocale locale;
    QString text = locale.toString(dt.date(), QLocale::ShortFormat);
    if (dt.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(dt.time(), QLocale::ShortFormat);
    return text;
}

// A family history gets two ages, H from Birthdate and W from Birthdate2, each with the last flag
// of FlexAgeRangeToText set; any other history gets one age from Birthdate.
QString TopicAgeText(const TFlexDateRange &range, const TTopicAgeContext &age)
{
    if (age.HistoryType == htFamily)
        return QStringLiteral("H: ") +
               FlexAgeRangeToText(DateRangeToAgeRange(range, age.Birthdate), false, false, true) +
               QStringLiteral("; W: ") +
               FlexAgeRangeToText(DateRangeToAgeRange(range, age.Birthdate2), false, false, true);
    return FlexAgeRangeToText(DateRangeToAgeRange(range, age.Birthdate), false, false, false);
}

// A null topic gives empty text in every column; the status column falls to default and gets no
// text, since the delegate draws it as an icon.
QString TopicCellText(const TWFTopic *topic, int column, const TTopicAgeContext &age)
{
    if (!topic)
        return {};
    switch (column) {
    case vcTitle:
        return topic->Title();
    case vcDate:
        return FlexDateRangeToText(topic->DateRange(), false, false);
    case vcAge:
        return TopicAgeText(topic->DateRange(), age);
    case vcCategory:
        return topic->Category() ? topic->Category()->Title() : unfiledText();
    case vcModified:
        return TopicTimeText(topic->Modified());
    case vcCreated:
        return TopicTimeText(topic->Created());
    default:
        return {};
    }
}

// Packs the first four characters, each through AsciiUpper, 16 bits apiece with the first
// character highest, so comparing two prefixes as numbers compares those characters in order. E.g.
// "Ab" gives AsciiUpper('A') in the top 16 bits, AsciiUpper('b') in the next, and zero in the
// lowest 32.
uint64_t TitleSortPrefix(QStringView title)
{
    // Missing characters count as 0, below every character, just as CompareText puts a shorter text
    // first. Equal prefixes say nothing, and the texts are compared in full.
    uint64_t prefix = 0;
    for (qsizetype i = 0; i < 4; ++i)
        prefix = (prefix << 16) | (i < title.size() ? AsciiUpper(title[i].unicode()) : 0u);
    return prefix;
}

// Asks for memory ahead of the loop in SortedRowOrder: the topic 16 rows on, and the title's
// characters 8 rows on, whose topic was already asked for eight rows earlier. Near the end of rows
// nothing is prefetched.
void PrefetchRowsAhead(const std::vector<TTopicNodeData> &rows, size_t i)
{
    constexpr size_t TopicAhead = 16, TitleAhead = 8;
    if (i + TopicAhead < rows.size())
        PrefetchTopic(rows[i + TopicAhead].Topic);
    if (i + TitleAhead < rows.size() && rows[i + TitleAhead].Topic)
        PrefetchMemory(rows[i + TitleAhead].Topic->Title().constData());
}

// topic must not be null. The title texts are kept as pointers, so the key is only good while the
// topic and its category live.
TTopicSortKey MakeTopicSortKey(const TWFTopic *topic)
{
    TTopicSortKey key;
    key.Title = &topic->Title();
    key.TitlePrefix = TitleSortPrefix(topic->Title());
    FlexDateRangeToKeys(topic->DateRange(), key.DateStart, key.DateEnd, key.DateType);
    if (const TWFCategory *category = topic->Category()) {
        key.CatOrder = category->CatOrder();
        key.CatTitle = &category->Title();
    } else {
        // Unfiled rows come after every category, whatever the order numbers.
        key.CatOrder = int64_t(INT_MAX) + 1;
        key.CatTitle = &unfiledText();
    }
    key.Modified = topic->Modified();
    key.Created = topic->Created();
    key.Status = uint8_t(topic->Status());
    return key;
}

namespace {
// The keys of every row of one sort in one contiguous array, built once per sort. Categories become
// their rank among the categories present, and the titles past their packed first four characters are
// folded as CompareText folds them into one buffer of text, so a comparison reads neither a topic, a
// category nor a text of its own, and never folds a character twice.
class TSortKeyArray
{
public:
    // One row's keys, copied about during the sort. TitleLength is the whole title's length, the
    // first four characters included, and CatRank holds an index into FCategories until Finish
    // turns it into a rank.
    struct Entry {
        uint64_t TitlePrefix;
        TFlexDateKey DateStart, DateEnd;
        double Modified, Created;
        uint32_t TailOffset; // where the title's characters after the fourth start in the text buffer
        uint32_t TitleLength;
        int32_t CatRank;
        // The row's index in the list given to SortedRowOrder: the last tie-breaker, and what the
        // sort hands back.
        int32_t Row;
        uint8_t DateType, Status;
    };

    // Empty, with room for count entries. The memory of the last sort is kept: fresh memory of this
    // size costs more to touch than the sort itself.
    void Reset(size_t count)
    {
        FEntries.clear();
        FTexts.clear();
        FCategories.clear();
        FCategoryIndex.clear();
        FLastCategory = -1;
        // clear keeps the capacity, so after the first sort this reserve seldom allocates.
        FEntries.reserve(count);
    }
    // Empty, and its memory given back.
    void Release()
    {
        Reset(0);
        // clear alone keeps the capacity; swapping with an empty vector is what hands the memory
        // back.
        std::vector<Entry>().swap(FEntries);
        std::vector<char16_t>().swap(FTexts);
        std::vector<Entry>().swap(FSpareEntries);
        std::vector<char16_t>().swap(FSpareTexts);
        std::vector<Leading>().swap(FLeading);
        std::vector<Category>().swap(FCategories);
        decltype(FCategoryIndex)().swap(FCategoryIndex);
    }

    // E.g. a title of 6 characters has a tail of 2; one of 3 characters has none.
    static size_t TailLength(const QString &title) { return title.size() > 4 ? size_t(title.size() - 4) : 0; }

    void Add(const TTopicSortKey &key, int row)
    {
        // A key with a null title pointer sorts as an empty title.
        static const QString empty;
        const QString &title = key.Title ? *key.Title : empty;
        Entry entry{};
        // From the text itself, which the tail below continues.
        entry.TitlePrefix = TitleSortPrefix(title);
        entry.DateStart = key.DateStart;
        entry.DateEnd = key.DateEnd;
        entry.Modified = key.Modified;
        entry.Created = key.Created;
        entry.TailOffset = uint32_t(FTexts.size());
        entry.TitleLength = uint32_t(title.size());
        const size_t tail = TailLength(title);
        FTexts.resize(FTexts.size() + tail);
        // Read only when tail is above zero, that is when the title has more than four characters,
        // so the +4 stays within the text.
        const char16_t *from = reinterpret_cast<const char16_t *>(title.constData()) + 4;
        char16_t *to = FTexts.data() + entry.TailOffset;
        // Folded once here, so compareTails compares plain code units and never folds again.
        for (size_t i = 0; i < tail; ++i)
            to[i] = AsciiUpper(from[i]);
        // For now the category's index in FCategories; Finish replaces it with a rank.
        entry.CatRank = categoryIndex(key.CatOrder, key.CatTitle ? key.CatTitle : &empty);
        entry.Row = row;
        entry.DateType = key.DateType;
        entry.Status = key.Status;
        FEntries.push_back(entry);
    }

    // Turns each entry's category into its rank: by order number, then by CompareText of the titles;
    // categories that compare equal share a rank.
    void Finish()
    {
        // Must run after the last Add and before Sort. E.g. categories added as A (order 2), B
        // (order 1) and C (order 2, equal to A by CompareText) get ranks B 0, A 1, C 1.
        std::vector<int> byOrder(FCategories.size());
        std::iota(byOrder.begin(), byOrder.end(), 0);
        std::sort(byOrder.begin(), byOrder.end(), [&](int a, int b) { return compareCategories(a, b) < 0; });
        std::vector<int32_t> rank(FCategories.size());
        for (size_t i = 0; i < byOrder.size(); ++i)
            rank[size_t(byOrder[i])] =
                i > 0 && compareCategories(byOrder[i - 1], byOrder[i]) == 0 ? rank[size_t(byOrder[i - 1])] : int32_t(i);
        for (Entry &entry : FEntries)
            entry.CatRank = rank[size_t(entry.CatRank)];
    }

    std::vector<Entry> &Entries() { return FEntries; }

    // Puts the entries in the order of the view, ties by row. Most of a sort's time went to memory: a
    // comparison that reaches the titles reads two places anywhere in a buffer as large as every title,
    // so past the size of the processor's caches each row cost more the more rows there were. Instead
    // the rows are first ordered by their first key alone, as one number each in a small array; then the
    // entries and their titles are laid out in that order, so that each run of rows that tie on it lies
    // together in memory, and only those runs are sorted by the whole comparison.
    void Sort(const TViewColumnArray &order, bool descending)
    {
        // Ties on every column fall to the row index, always ascending, so equal rows keep their
        // list order even in a descending sort.
        const auto before = [&](const Entry &a, const Entry &b) {
            const int result = Compare(a, b, order);
            return result != 0 ? (descending ? result > 0 : result < 0) : a.Row < b.Row;
        };
        // The first entry of order that names a column; values past the last column are skipped
        // here as Compare skips them.
        const TViewColumn *first = std::find_if(order.begin(), order.end(),
                                                [](TViewColumn column) { return int(column) < ViewColumnCount; });
        // With no real column in order at all, Compare always gives 0 and the rows stay in row
        // order.
        if (first == order.end() || *first == vcModified || *first == vcCreated) {
            // Times compare equal within a millisecond, which no single number says.
            std::sort(FEntries.begin(), FEntries.end(), before);
            return;
        }
        FLeading.resize(FEntries.size());
        for (size_t i = 0; i < FEntries.size(); ++i) {
            const uint64_t key = leadingKey(FEntries[i], *first);
            // Complementing a key reverses its order, so a descending sort still sorts the numbers
            // upward; e.g. keys 1 and 2 become 0xFF…FE and 0xFF…FD.
            FLeading[i] = {descending ? ~key : key, uint32_t(i)};
        }
        // Entries are in row order, so the index keeps ties in row order.
        std::sort(FLeading.begin(), FLeading.end(), [](const Leading &a, const Leading &b) {
            return a.Key != b.Key ? a.Key < b.Key : a.Index < b.Index;
        });
        FSpareEntries.clear();
        FSpareEntries.reserve(FEntries.size());
        FSpareTexts.clear();
        FSpareTexts.reserve(FTexts.size());
        for (const Leading &leading : FLeading) {
            // Each entry goes over with its title tail, so entries next to each other get their
            // texts next to each other.
            Entry entry = FEntries[leading.Index];
            const uint32_t tail = entry.TitleLength > 4 ? entry.TitleLength - 4 : 0;
            const uint32_t offset = uint32_t(FSpareTexts.size());
            FSpareTexts.insert(FSpareTexts.end(), FTexts.begin() + entry.TailOffset,
                               FTexts.begin() + entry.TailOffset + tail);
            entry.TailOffset = offset;
            FSpareEntries.push_back(entry);
        }
        // Swapped, not copied: the old arrays become the spare memory of the next sort.
        FEntries.swap(FSpareEntries);
        FTexts.swap(FSpareTexts);
        // FLeading is in the order of the new FEntries, so each run of equal keys in it marks a
        // run of entries to sort in full; e.g. keys 3, 3, 5 give a run of two, the only one
        // compared further.
        for (size_t start = 0; start < FLeading.size();) {
            size_t end = start + 1;
            while (end < FLeading.size() && FLeading[end].Key == FLeading[start].Key)
                ++end;
            if (end - start > 1)
                std::sort(FEntries.begin() + std::ptrdiff_t(start), FEntries.begin() + std::ptrdiff_t(end), before);
            start = end;
        }
    }

    // Returns the first nonzero result, column by column in order. Age sorts exactly as Date: by
    // start, then end, then kind of date.
    int Compare(const Entry &a, const Entry &b, const TViewColumnArray &order) const
    {
        for (TViewColumn column : order) {
            int result = 0;
            switch (column) {
            case vcTitle:
                // The packed numbers decide first; only equal prefixes go on to the folded tails.
                result = a.TitlePrefix != b.TitlePrefix ? (a.TitlePrefix < b.TitlePrefix ? -1 : 1) : compareTails(a, b);
                break;
            case vcDate:
            case vcAge:
                result = sign(a.DateStart, b.DateStart);
                if (result == 0)
                    result = sign(a.DateEnd, b.DateEnd);
                if (result == 0)
                    result = sign(a.DateType, b.DateType);
                break;
            case vcCategory:
                result = sign(a.CatRank, b.CatRank);
                break;
            case vcModified:
                result = compareTimes(a.Modified, b.Modified);
                break;
            case vcCreated:
                result = compareTimes(a.Created, b.Created);
                break;
            case vcStatus:
                result = sign(a.Status, b.Status);
                break;
            default:
                break; // not a column: skipped
            }
            if (result != 0)
                return result;
        }
        return 0;
    }

private:
    // Categories are told apart by title address and order, so two categories with equal texts
    // stay apart until Finish ranks them equal.
    struct Category {
        int64_t Order;
        const QString *Title;
    };
    struct Leading {
        uint64_t Key;
        // The entry's place before Sort lays the entries out again.
        uint32_t Index;
    };

    // The entry's value in the column as a number that orders as the comparison orders that column
    // first: two entries whose numbers differ compare as their numbers do.
    static uint64_t leadingKey(const Entry &entry, TViewColumn column)
    {
        // Flipping the top bit maps signed order onto unsigned; e.g. -1 becomes 0x7FF…F and 0
        // becomes 0x800…0, so -1 still comes first.
        const auto ordered = [](int64_t value) { return uint64_t(value) ^ (uint64_t(1) << 63); };
        switch (column) {
        case vcTitle:
            return entry.TitlePrefix;
        case vcDate:
        case vcAge:
            // The start date alone; entries with the same start form one run, which the full
            // comparison orders by end and kind.
            return ordered(entry.DateStart);
        case vcCategory:
            return ordered(entry.CatRank);
        case vcStatus:
            return entry.Status;
        default:
            // The two time columns never reach here as first key, since Sort sorts them in full.
            return 0;
        }
    }

    // A hit on the last category skips the hash lookup; otherwise the pair of title address and
    // order is looked up and appended when new.
    int32_t categoryIndex(int64_t order, const QString *title)
    {
        // Rows of one category come in any order, but there are few categories.
        if (FLastCategory >= 0 && FCategories[size_t(FLastCategory)].Order == order &&
            FCategories[size_t(FLastCategory)].Title == title)
            return FLastCategory;
        const auto [it, added] = FCategoryIndex.try_emplace({title, order}, int32_t(FCategories.size()));
        if (added)
            FCategories.push_back({order, title});
        FLastCategory = it->second;
        return it->second;
    }

    int compareCategories(int a, int b) const
    {
        const Category &x = FCategories[size_t(a)], &y = FCategories[size_t(b)];
        const int result = sign(x.Order, y.Order);
        // Order numbers first, then CompareText of the titles: the same rule CompareTopicKeys uses
        // for the category column.
        return result != 0 ? result : CompareText(*x.Title, *y.Title);
    }

    // Two titles whose first four characters compare equal: the rest, then the shorter first.
    int compareTails(const Entry &a, const Entry &b) const
    {
        // E.g. "ABCDE" against "ABCD": the common tail is empty, so the lengths decide and the
        // longer title comes second.
        const uint32_t tailA = a.TitleLength > 4 ? a.TitleLength - 4 : 0;
        const uint32_t tailB = b.TitleLength > 4 ? b.TitleLength - 4 : 0;
        const char16_t *x = FTexts.data() + a.TailOffset;
        const char16_t *y = FTexts.data() + b.TailOffset;
        const uint32_t common = std::min(tailA, tailB);
        for (uint32_t i = 0; i < common; ++i)
            if (x[i] != y[i])
                return x[i] < y[i] ? -1 : 1;
        return sign(a.TitleLength, b.TitleLength);
    }

    struct PairHash {
        size_t operator()(const std::pair<const QString *, int64_t> &key) const
        {
            // XOR of the two hashes; an equal hash only means a longer lookup, since the map still
            // compares the keys themselves.
            return std::hash<const void *>()(key.first) ^ std::hash<int64_t>()(key.second);
        }
    };

    std::vector<Entry> FEntries;
    std::vector<char16_t> FTexts;
    // The arrays the entries and titles are laid out into by Sort, and the first keys it orders.
    std::vector<Entry> FSpareEntries;
    std::vector<char16_t> FSpareTexts;
    std::vector<Leading> FLeading;
    std::vector<Category> FCategories;
    std::unordered_map<std::pair<const QString *, int64_t>, int32_t, PairHash> FCategoryIndex;
    int32_t FLastCategory = -1;
};
} // namespace

int CompareTopicKeys(const TTopicSortKey &a, const TTopicSortKey &b, const TViewColumnArray &order)
{
    // Compares the topics' own texts, apart from the array a sort builds, so that it can stand as the
    // measure of that sort's order.
    for (TViewColumn column : order) {
        int result = 0;
        switch (column) {
        case vcTitle:
            // Equal prefixes go to CompareText over the whole titles, where TSortKeyArray compares
            // its folded tails.
            result = a.TitlePrefix != b.TitlePrefix ? (a.TitlePrefix < b.TitlePrefix ? -1 : 1)
                                                    : CompareText(*a.Title, *b.Title);
            break;
        case vcDate:
        case vcAge:
            result = sign(a.DateStart, b.DateStart);
            if (result == 0)
                result = sign(a.DateEnd, b.DateEnd);
            if (result == 0)
                result = sign(a.DateType, b.DateType);
            break;
        case vcCategory:
            // Order numbers first, then titles, matching the rank Finish gives each category.
            result = sign(a.CatOrder, b.CatOrder);
            if (result == 0)
                result = CompareText(*a.CatTitle, *b.CatTitle);
            break;
        case vcModified:
            result = compareTimes(a.Modified, b.Modified);
            break;
        case vcCreated:
            result = compareTimes(a.Created, b.Created);
            break;
        case vcStatus:
            result = sign(a.Status, b.Status);
            break;
        default:
            break; // not a column: skipped
        }
        if (result != 0)
            return result < 0 ? -1 : 1;
    }
    return 0;
}

int CompareTopics(const TWFTopic *a, const TWFTopic *b, const TWFView &view)
{
    // Builds both keys from the topics on each call.
    return CompareTopicKeys(MakeTopicSortKey(a), MakeTopicSortKey(b), view.SortOrder);
}

namespace {
// Only the user-interface thread sorts the list; the array is kept for the next sort.
TSortKeyArray &sortKeys()
{
    // thread_local gives each thread its own array; its memory stays until ReleaseSortMemory.
    thread_local TSortKeyArray keys;
    return keys;
}
} // namespace

void ReleaseSortMemory()
{
    sortKeys().Release();
}

// Returns, for each position of the sorted list, the index in rows of the row that goes there. A
// row without a topic sorts with empty title and category texts and its other keys as
// TTopicSortKey starts them.
std::vector<int> SortedRowOrder(const std::vector<TTopicNodeData> &rows, const TWFView &view)
{
    static const QString empty;
    TSortKeyArray &keys = sortKeys();
    keys.Reset(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        PrefetchRowsAhead(rows, i);
        if (rows[i].Topic) {
            keys.Add(MakeTopicSortKey(rows[i].Topic), int(i));
        } else {
            TTopicSortKey key;
            key.Title = key.CatTitle = &empty;
            keys.Add(key, int(i));
        }
    }
    // Finish must follow the last Add: the ranks need every category present.
    keys.Finish();
    keys.Sort(view.SortOrder, view.SortDescending);
    const std::vector<TSortKeyArray::Entry> &entries = keys.Entries();
    std::vector<int> order;
    order.reserve(entries.size());
    for (const TSortKeyArray::Entry &entry : entries)
        order.push_back(entry.Row);
    return order;
}

// A click on the leading column flips the direction; any other column moves to the front,
// ascending, and the columns before its old place move down one. E.g. order Title, Date, Age and a
// click on Age give Age, Title, Date. Only a column number out of range returns false.
bool SortViewByColumn(TWFView &view, int column)
{
    if (column < 0 || column >= ViewColumnCount)
        return false;
    if (view.SortOrder[0] == column) {
        view.SortDescending = !view.SortDescending;
        return true;
    }
    view.SortDescending = false;
    int former = ViewColumnCount - 1; // a column missing from the order pushes out the last key
    for (int i = 1; i < ViewColumnCount; ++i)
        if (view.SortOrder[size_t(i)] == column) {
            former = i;
            break;
        }
    for (int i = former; i >= 1; --i)
        view.SortOrder[size_t(i)] = view.SortOrder[size_t(i - 1)];
    view.SortOrder[0] = TViewColumn(column);
    return true;
}

bool ViewSortChanged(const TWFView &view, const TWFView *applied)
{
    // No applied view counts as a change.
    return !applied || view.SortOrder != applied->SortOrder || view.SortDescending != applied->SortDescending;
}

bool ViewFilterChanged(const TWFView &view, const TWFView *applied)
{
    // No applied view counts as a change, as in ViewSortChanged.
    if (!applied)
        return true;
    const TWFView &a = *applied;
    if (view.TitleFilter != a.TitleFilter || view.TitleFilterText != a.TitleFilterText ||
        view.DateAgeFilter != a.DateAgeFilter || CompareFlexDateRanges(view.DateFilter, a.DateFilter) != 0 ||
        CompareFlexAgeRanges(view.AgeFilter, a.AgeFilter) != 0 || view.StatusFilter != a.StatusFilter ||
        view.ModifiedSince != a.ModifiedSince || view.CreatedSince != a.CreatedSince ||
        view.FilterCategoryCount() != a.FilterCategoryCount())
        return true;
    if (view.StatusShown != a.StatusShown)
        return true;
    return view.FilterCategories != a.FilterCategories;
}

// E.g. (1, 1, false) gives "1 topic", and (5, 2, true) gives "5 topics (2 showing)".
QString TopicStatusText(int rows, int visibleRows, bool filtered)
{
    QString text = QString::number(rows) + QStringLiteral(" topic");
    if (rows != 1)
        text += QLatin1Char('s');
    if (filtered)
        text += QStringLiteral(" (") + QString::number(visibleRows) + QStringLiteral(" showing)");
    return text;
}

// Both handles outside minYear to maxYear clear the filter; only the upper inside gives "before
// upper + 1"; the lower inside with the upper past maxYear gives "after lower − 1"; anything else
// gives lower through upper. E.g. with years 1900 to 2000, handles 1890 and 1950 give before 1951.
void TimelineHandlesToFilter(int lower, int upper, int minYear, int maxYear, TDateAgeFilter &kind,
                             TFlexDateRange &range)
{
    ClearFlexDateRange(range);
    const auto within = [&](int year) { return year >= minYear && year <= maxYear; };
    if (!within(lower) && !within(upper)) {
        kind = daNone;
        return;
    }
    kind = daDateRange;
    if (lower < minYear && within(upper))
        range = MakeFlexDateRange(MakeFlexDate(upper + 1, 0, 0, fmBefore));
    else if (within(lower) && upper > maxYear)
        range = MakeFlexDateRange(MakeFlexDate(lower - 1, 0, 0, fmAfter));
    else
        range = MakeFlexDateRange(MakeFlexDate(lower), MakeFlexDate(upper), rtThrough);
}

// Undated gives (0, 0). A date or age filter gives the first segment's bounds, each divided by
// 10000, of a copy whose age filter is resolved against birthdate, so the view itself stays
// unchanged; no segments, or any other filter, gives the full span (0, TimelineLastYear).
std::pair<int, int> ViewTimelineHandles(const TWFView &view, const TFlexDate &birthdate)
{
    switch (view.DateAgeFilter) {
    case daUndated:
        return {0, 0};
    case daDateRange:
    case daAgeRange: {
        TWFView resolved;
        view.CopyTo(&resolved);
        resolved.ResolveAgeFilter(birthdate);
        const TFlexDateSegments segments = FlexDateRangeToSegments(resolved.DateFilter);
        if (segments.empty())
            return {0, TimelineLastYear};
        return {int(segments.front().FromDay / 10000), int(segments.front().ToDay / 10000)};
    }
    default:
        return {0, TimelineLastYear};
    }
}

// Copies current into result, narrows one filter to the topic's value in column and returns the
// text that describes it. Any column not listed, the title among them, filters on the title's
// first word; e.g. "Old mill road" gives begins with "Old", and a title without a blank is used
// whole.
QString BuildQuickFilter(const TWFView &current, const TWFTopic &topic, int column, const TFlexDate &birthdate,
                         TWFView &result)
{
    current.CopyTo(&result);
    const QLocale locale;
    switch (column) {
    case vcDate:
        result.DateAgeFilter = daDateRange;
        result.SetDateFilter(topic.DateRange());
        return QStringLiteral("Date = ") + FlexDateRangeToText(topic.DateRange(), false, false);
    case vcAge:
        result.DateAgeFilter = daAgeRange;
        result.SetAgeFilter(DateRangeToAgeRange(topic.DateRange(), birthdate));
        return QStringLiteral("Age = ") + FlexAgeRangeToText(result.AgeFilter, false, false, false);
    case vcCategory:
        result.ClearCategories();
        result.AddCategory(topic.Category());
        return QStringLiteral("Category = ") + (topic.Category() ? topic.Category()->Title() : unfiledText());
    case vcModified:
    case vcCreated: {
        const bool modified = column == vcModified;
        const QDate day = dateOfDays(modified ? topic.Modified() : topic.Created());
        // Midnight at the start of that day, so every topic changed or created that day stays in.
        const double since = DateTimeToDays(QDateTime(day, QTime(0, 0)));
        (modified ? result.ModifiedSince : result.CreatedSince) = since;
        return (modified ? QStringLiteral("Modified since ") : QStringLiteral("Created since ")) +
               locale.toString(day, QLocale::ShortFormat);
    }
    case vcStatus:
        result.SetStatusFilter(true);
        // Every status is hidden first, so only the topic's own status shows.
        result.StatusShown.fill(false);
        result.SetStatusShown(topic.Status(), true);
        return QStringLiteral("Status = ") + TopicStatusNames[topic.Status()];
    default: {
        const QString &title = topic.Title();
        const qsizetype blank = title.indexOf(QLatin1Char(' '));
        result.TitleFilter = tfBeginsWith;
        result.TitleFilterText = blank < 0 ? title : title.left(blank);
        return QStringLiteral("Title begins with \"") + result.TitleFilterText + QLatin1Char('"');
    }
    }
}

// The first filter image of modImages once loaded, otherwise the bundled icon at 12 by 12.
QPixmap FilterMarkImage()
{
    if (modImages && !modImages->FilterImage.Images.isEmpty())
        return modImages->FilterImage.Images.first();
    return QIcon(QStringLiteral(":/images/filter.svg")).pixmap(QSize(12, 12));
}

// ---------------------------------------------------------------------------------------------------------
// TTopicListModel

TTopicListModel::TTopicListModel(QObject *parent) : QAbstractTableModel(parent) {}

int TTopicListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(FRows.size());
}

int TTopicListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ViewColumnCount; }

QVariant TTopicListModel::data(const QModelIndex &index, int role) const
{
    // Rows past FRows and columns past the last give nothing, whatever the role.
    if (!index.isValid() || index.row() >= int(FRows.size()) || index.column() >= ViewColumnCount)
        return {};
    const TWFTopic *topic = FRows[size_t(index.row())].Topic;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return TopicCellText(topic, column, FAge);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(TopicColumns[size_t(column)].Alignment | Qt::AlignVCenter);
    case Qt::DecorationRole:
        // The blank decoration makes the style leave room at the cell's left, where the delegate
        // draws the category icon.
        if (column == vcTitle && !FBlank.isNull())
            return FBlank;
        return {};
    case Qt::FontRole:
        if (topic && topic->Category())
            return StyledFont(QApplication::font(), topic->Category()->FontStyle());
        return {};
    case Qt::ForegroundRole:
        // Selected rows are drawn in the highlight's text colour by the style whatever this says.
        if (topic && topic->Category())
            return TColorToQColor(topic->Category()->FontColor());
        // A topic without a category shows its Unfiled text in the palette's Dark colour.
        if (topic && column == vcCategory)
            return QApplication::palette().color(QPalette::Dark);
        return {};
    case Qt::BackgroundRole:
        if (column == FSortColumn)
            return QColor(0xF7, 0xF7, 0xF7);
        return {};
    case TopicRole:
        // The topic as a bare pointer, null for a row without one; the model keeps ownership.
        return QVariant::fromValue(static_cast<void *>(const_cast<TWFTopic *>(topic)));
    case CategoryIconRole:
        if (column == vcTitle && topic && topic->Category())
            return QVariant::fromValue(static_cast<void *>(topic->Category()));
        return {};
    case StatusRole:
        if (column == vcStatus && topic)
            return int(topic->Status());
        return {};
    default:
        return {};
    }
}

QVariant TTopicListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ViewColumnCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromLatin1(TopicColumns[size_t(section)].Caption);
    case Qt::DecorationRole:
        // Only the columns marked by SetFilterMarks show the filter image.
        if (FMarks[size_t(section)] && !FMark.isNull())
            return FMark;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(TopicColumns[size_t(section)].Alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

void TTopicListModel::SetRows(std::vector<TTopicNodeData> rows)
{
    // A reset: views drop their selection, and persistent indexes become invalid.
    beginResetModel();
    FRows = std::move(rows);
    endResetModel();
}

void TTopicListModel::Clear() { SetRows({}); }

int TTopicListModel::AddRow(TWFTopic *topic)
{
    const int row = int(FRows.size());
    beginInsertRows({}, row, row);
    FRows.push_back({topic, false, true});
    endInsertRows();
    return row;
}

int TTopicListModel::AddRows(const std::vector<TWFTopic *> &topics)
{
    // Returns the first new row, or -1 when nothing is added.
    if (topics.empty())
        return -1;
    const int first = int(FRows.size());
    beginInsertRows({}, first, first + int(topics.size()) - 1);
    for (TWFTopic *topic : topics)
        FRows.push_back({topic, false, true});
    endInsertRows();
    return first;
}

int TTopicListModel::RemoveMarkedRows(const std::vector<char> &marks)
{
    // marks needs one flag per row; a size that differs removes nothing. Returns the number of
    // rows removed.
    if (marks.size() != FRows.size())
        return 0;
    // The pieces of neighbouring marked rows, first to last.
    std::vector<std::pair<int, int>> pieces;
    for (size_t i = 0; i < marks.size(); ++i) {
        if (!marks[i])
            continue;
        // E.g. marks 0, 1, 1, 0, 1 give the pieces (1, 2) and (4, 4).
        if (!pieces.empty() && pieces.back().second == int(i) - 1)
            pieces.back().second = int(i);
        else
            pieces.emplace_back(int(i), int(i));
    }
    if (pieces.empty())
        return 0;
    // Each removal costs the proxy and the view a walk over every row however small the piece, so more
    // than one piece goes as one new layout.
    if (pieces.size() == 1) {
        const auto [first, last] = pieces.front();
        beginRemoveRows({}, first, last);
        FRows.erase(FRows.begin() + first, FRows.begin() + last + 1);
        endRemoveRows();
        return last - first + 1;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    // Each old row's new row, -1 for a removed row, so persistent indexes on removed rows become
    // invalid.
    std::vector<int> newRowOf(FRows.size(), -1);
    size_t kept = 0;
    for (size_t i = 0; i < FRows.size(); ++i) {
        if (marks[i])
            continue;
        newRowOf[i] = int(kept);
        // Kept rows slide down in order; kept never passes i, so no row is overwritten before it
        // is read.
        FRows[kept++] = FRows[i];
    }
    const int removed = int(FRows.size() - kept);
    FRows.resize(kept);
    movePersistentIndexes(newRowOf);
    emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    return removed;
}

void TTopicListModel::movePersistentIndexes(const std::vector<int> &newRowOf)
{
    // Each persistent index, the selection and the current row among them, moves to its row's new
    // place in the same column.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from) {
        const int row = index.isValid() ? newRowOf[size_t(index.row())] : -1;
        to.append(row >= 0 ? createIndex(row, index.column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
}

int TTopicListModel::RowOf(const TWFTopic *topic) const
{
    // A linear search; -1 when the topic has no row.
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].Topic == topic)
            return int(i);
    return -1;
}

void TTopicListModel::Reorder(const std::vector<int> &order)
{
    // order[i] is the old row that goes to position i, as SortedRowOrder returns it, and must name
    // each row once; an order of the wrong size is ignored.
    if (order.size() != FRows.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<TTopicNodeData> rows;
    rows.reserve(FRows.size());
    std::vector<int> newRowOf(FRows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        rows.push_back(FRows[size_t(order[i])]);
        // E.g. order 2, 0, 1 puts old row 2 first and makes newRowOf 1, 2, 0.
        newRowOf[size_t(order[i])] = int(i);
    }
    FRows = std::move(rows);
    movePersistentIndexes(newRowOf);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<char> TakeSelectedRows(const QSortFilterProxyModel &proxy, QItemSelectionModel &selection)
{
    // Returns one flag per source row, set for each selected row, and clears the selection; empty
    // when nothing is selected or the proxy has no model.
    if (!selection.hasSelection() || !proxy.sourceModel())
        return {};
    const int count = proxy.sourceModel()->rowCount();
    std::vector<char> selected(size_t(count), 0);
    for (const QItemSelectionRange &range : selection.selection())
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // Selection ranges are in proxy rows, so each is mapped to its source row before
            // flagging.
            const int source = proxy.mapToSource(proxy.index(row, 0)).row();
            if (source >= 0 && source < count)
                selected[size_t(source)] = 1;
        }
    // Quietly: the same topics are selected again once the rows stand still, just as Qt says nothing
    // when it carries a selection through a new layout itself; the list repaints after the change
    // anyway. The current row is one persistent index and keeps to its topic by itself.
    const QSignalBlocker quiet(&selection);
    selection.clearSelection();
    return selected;
}

// Selects again the source rows flagged in selected, as runs of neighbouring proxy rows spanning
// every column; rows the proxy hides are skipped. E.g. flagged rows shown at proxy rows 3, 4 and 7
// give the ranges 3 to 4 and 7.
void SelectMarkedRows(const QSortFilterProxyModel &proxy, QItemSelectionModel &selection,
                      const std::vector<char> &selected)
{
    const QAbstractItemModel *model = proxy.sourceModel();
    if (!model)
        return;
    QItemSelection restored;
    const int lastColumn = proxy.columnCount() - 1;
    int runStart = -1, runEnd = -1;
    const auto closeRun = [&] {
        if (runStart >= 0)
            restored.append(QItemSelectionRange(proxy.index(runStart, 0), proxy.index(runEnd, lastColumn)));
    };
    const int count = std::min(int(selected.size()), model->rowCount());
    for (int row = 0; row < count; ++row) {
        if (!selected[size_t(row)])
            continue;
        const int shown = proxy.mapFromSource(model->index(row, 0)).row();
        if (shown < 0)
            continue;
        if (runStart >= 0 && shown == runEnd + 1) {
            runEnd = shown;
            continue;
        }
        closeRun();
        runStart = runEnd = shown;
    }
    closeRun();
    if (!restored.isEmpty()) {
        // The ranges span every column already; asked to widen them to rows, Qt would merge each one
        // into all the ranges before it, which grows with the square of their number.
        const QSignalBlocker quiet(&selection);
        selection.select(restored, QItemSelectionModel::Select);
    }
}

void ReorderKeepingSelection(TTopicListModel &model, QSortFilterProxyModel &proxy, QItemSelectionModel &selection,
                             const std::vector<int> &order)
{
    // Without a selection, or with an order of the wrong size, the rows are only reordered.
    if (order.size() != model.Rows().size() || !selection.hasSelection()) {
        model.Reorder(order);
        return;
    }
    const std::vector<char> before = TakeSelectedRows(proxy, selection);
    model.Reorder(order);
    std::vector<char> after(before.size());
    // Old row order[row] now stands at row, so it passes its flag there.
    for (size_t row = 0; row < order.size(); ++row)
        after[row] = before[size_t(order[row])];
    SelectMarkedRows(proxy, selection, after);
}

void TTopicListModel::SetSortColumn(int column)
{
    if (column == FSortColumn)
        return;
    FSortColumn = column;
    // Only the sort column's shading changes, so the whole table is announced for the background
    // role alone.
    if (!FRows.empty())
        emit dataChanged(index(0, 0), index(int(FRows.size()) - 1, ViewColumnCount - 1), {Qt::BackgroundRole});
}

void TTopicListModel::SetFilterMarks(const std::array<bool, ViewColumnCount> &marks)
{
    // Unchanged marks emit nothing, so the header does not repaint for nothing.
    if (marks == FMarks)
        return;
    FMarks = marks;
    emit headerDataChanged(Qt::Horizontal, 0, ViewColumnCount - 1);
}

// ---------------------------------------------------------------------------------------------------------

bool TTopicListProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const auto *model = static_cast<const TTopicListModel *>(sourceModel());
    // Rows past the model's list are refused; otherwise the row's Shown flag decides.
    return sourceRow < int(model->Rows().size()) && model->Rows()[size_t(sourceRow)].Shown;
}

// ---------------------------------------------------------------------------------------------------------

TTopicListDelegate::TTopicListDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void TTopicListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The standard painting comes first, so the grid line and icons below are drawn over it.
    QStyledItemDelegate::paint(painter, option, index);
    // Horizontal grid lines between rows.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
    if (index.column() == vcTitle) {
        auto *category = static_cast<TWFCategory *>(index.data(TTopicListModel::CategoryIconRole).value<void *>());
        // Title cells without a category draw no icon.
        if (!category)
            return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QRect cell = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
        // Drawn at the left of the decoration's rect and the top of the row.
        category->DrawIcon(painter, cell.left(), option.rect.top());
    } else if (index.column() == vcStatus) {
        const QVariant status = index.data(TTopicListModel::StatusRole);
        if (!status.isValid())
            return;
        const int image = status.toInt();
        // A status with no matching icon draws nothing.
        if (image < 0 || image >= FStatusIcons.size())
            return;
        const QPixmap &icon = FStatusIcons[image];
        // Centred across the cell, one pixel below its top.
        const int x = option.rect.left() + (option.rect.width() - icon.width()) / 2;
        painter->drawPixmap(x, option.rect.top() + 1, icon);
    }
}

bool TTopicListDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Only a text the column cuts is worth a tool tip.
    const QString text = index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // Texts that fit within the text rect less 6 pixels get no tip; returning true in both cases
    // keeps the default tool tip from showing.
    if (text.isEmpty() || opt.fontMetrics.horizontalAdvance(text) <= textRect.width() - 6) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), text, view);
    return true;
}
