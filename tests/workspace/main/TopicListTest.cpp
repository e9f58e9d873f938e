// The topic list's rules without a window: comparing rows, changing the sort by a column, comparing
// views, the timeline's handles and date filters, the quick filter, cell and status texts.
#include "workspace/main/TopicList.h"

#include "store/Categories.h"
#include "store/FlexDatesText.h"
#include "store/TextCompare.h"
#include "store/Topics.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include <climits>
#include <functional>
#include <memory>

namespace {

// Owns the categories and topics the tests build without a project store. Each object sits behind
// a unique_ptr, so the raw pointers handed out stay valid while the vectors grow, for as long as
// the fixture lives.
struct DetachedTopics {
    std::vector<std::unique_ptr<TWFCategory>> categories;
    std::vector<std::unique_ptr<TWFTopic>> topics;

    // Makes a category with the given title and order number. The fixture keeps ownership, and the
    // returned pointer is what topics and views refer to.
    TWFCategory *category(const QString &title, int order)
    {
        auto c = std::make_unique<TWFCategory>();
        c->SetTitle(title);
        c->SetCatOrder(order);
        categories.push_back(std::move(c));
        return categories.back().get();
    }
    // Fills a new topic through Update. A null category is how these tests make an unfiled topic,
    // and the status defaults to tsNone.
    TWFTopic *topic(const QString &title, TWFCategory *category, const TFlexDateRange &range,
                    TTopicStatus status = tsNone)
    {
        auto t = std::make_unique<TWFTopic>();
        t->Update(title, category, range, status);
        topics.push_back(std::move(t));
        return topics.back().get();
    }
};

// A range covering one exact day, for example day(1970, 1, 1).
TFlexDateRange day(int y, int m, int d) { return MakeFlexDateRange(MakeFlexDate(y, m, d)); }

// Only the sign of a comparison is checked, so a comparison may return any magnitude and still
// pass.
int sgn(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

} // namespace

// Each case makes two topics that tie on every key before the one named, so the expected sign must
// come from that key.
TEST(TopicCompare, DefaultOrderFallsThroughDateCategoryStatusTitle)
{
    DetachedTopics f;
    TWFCategory *order0 = f.category("Zeta", 0);
    TWFCategory *order1 = f.category("Alpha", 1);
    TWFCategory *order2 = f.category("Beta", 2);
    TWFCategory *huge = f.category("Huge", INT_MAX);
    const TWFView view; // Date, Category, Status, Title, Modified, Created, Age

    // expected is the sign of CompareTopics(a, b) under the default view. The loop also checks the
    // swapped pair, so a comparison that is not antisymmetric fails.
    struct Case {
        const char *name;
        TWFTopic *a;
        TWFTopic *b;
        int expected;
    } cases[] = {
        {"earlier date first", f.topic("B", order2, day(1970, 1, 1)), f.topic("A", order1, day(1971, 1, 1)), -1},
        {"equal dates: category order", f.topic("A", order2, day(1970, 1, 1)), f.topic("B", order1, day(1970, 1, 1)), 1},
        {"order 0 before order 1", f.topic("A", order0, day(1970, 1, 1)), f.topic("A", order1, day(1970, 1, 1)), -1},
        {"unfiled after the largest order", f.topic("A", nullptr, day(1970, 1, 1)), f.topic("A", huge, day(1970, 1, 1)), 1},
        {"same category: status", f.topic("A", order1, day(1970, 1, 1), tsComplete),
         f.topic("B", order1, day(1970, 1, 1), tsInProgress), 1},
        {"then title, A-Z without case", f.topic("apple", order1, day(1970, 1, 1)),
         f.topic("Banana", order1, day(1970, 1, 1)), -1},
        {"undated before dated", f.topic("A", order1, TFlexDateRange{}), f.topic("A", order1, day(1900, 1, 1)), -1},
    };
    // Swapping the two topics must negate the sign. For example, "unfiled after the largest order"
    // expects 1 for (null, INT_MAX) and -1 for (INT_MAX, null).
    for (const Case &c : cases) {
        EXPECT_EQ(sgn(CompareTopics(c.a, c.b, view)), c.expected) << c.name;
        EXPECT_EQ(sgn(CompareTopics(c.b, c.a, view)), -c.expected) << c.name << " (reversed)";
    }
}

TEST(TopicCompare, TitleOrderIsCompareTextWhereverTheTitlesDiffer)
{
    // The sort decides most titles on their first characters alone; it must never disagree with the
    // full comparison, least of all where one title is the start of another.
    DetachedTopics f;
    // Only the first priority names a column; the other six hold a value that names none, so the
    // title alone must decide every pair.
    TWFView view;
    const TViewColumn none = TViewColumn(9);
    view.SortOrder = {vcTitle, none, none, none, none, none, none};
    // The explicit size keeps embedded null characters in the string. The default of -1 stops at
    // the first null, so u"ab\0" with size 3 and u"ab" differ only by the count.
    const auto u = [](const char16_t *text, qsizetype size = -1) { return QString::fromUtf16(text, size); };
    // The pairs cover an empty title, titles that are the start of others, case-only differences,
    // embedded and trailing nulls, accented letters, the highest UTF-16 code unit, and differences
    // at the fifth character and beyond.
    const QString pairs[][2] = {
        {u(u""), u(u"a")},
        {u(u"ab"), u(u"abc")},
        {u(u"abcd"), u(u"abcde")},
        {u(u"ABCD"), u(u"abcd")},
        {u(u"abc"), u(u"ABD")},
        {u(u"Zeta"), u(u"apple")},
        {u(u"a_b"), u(u"aZb")},
        {u(u"ab\0", 3), u(u"ab")},
        {u(u"ab\0x", 4), u(u"ab")},
        {u(u"ab"), u(u"ab\0\0", 4)},
        {u(u"\u00e9t\u00e9"), u(u"ete")},
        {u(u"\uffffa"), u(u"\uffff")},
        {u(u"same start, different end"), u(u"same start, different END")},
        {u(u"abcdefgh"), u(u"abcdefgi")},
        {u(u"abcdEFG"), u(u"abcdefg")},
        {u(u"abcd"), u(u"abcd\0", 5)},
        {u(u"abcdef"), u(u"abcdefghij")},
        {u(u"abcd\0\0\0\0x", 9), u(u"abcd")},
        {u(u"abcd_fgh"), u(u"abcdZfgh")},
    };
    // Both topics are unfiled and undated, and the trace prints the pair so a failure names the
    // strings compared.
    for (const auto &p : pairs) {
        SCOPED_TRACE((p[0] + " | " + p[1]).toStdString());
        TWFTopic *a = f.topic(p[0], nullptr, TFlexDateRange{});
        TWFTopic *b = f.topic(p[1], nullptr, TFlexDateRange{});
        // The expected sign comes from CompareText itself rather than a fixed value, so the sort
        // must follow whatever CompareText does with case, accents and nulls.
        EXPECT_EQ(sgn(CompareTopics(a, b, view)), sgn(CompareText(p[0], p[1])));
        EXPECT_EQ(sgn(CompareTopics(b, a, view)), sgn(CompareText(p[1], p[0])));
    }
}

TEST(TopicCompare, TimesWithinAMillisecondAreEqualAndKeysAboveSixAreSkipped)
{
    const QString a = QStringLiteral("Alpha"), b = QStringLiteral("Beta");
    // One millisecond as a fraction of a day, since Modified and Created are given in days here.
    // Half of it added to 100.0 still falls within the same millisecond.
    const double ms = 1.0 / 86400000.0;
    // The key holds pointers to the caller's string, so the title must outlive the key; a and b
    // live for the whole test. Modified and Created get the same time, so either time column
    // compares the same way.
    const auto key = [](const QString &title, double modified) {
        TTopicSortKey k;
        k.Title = k.CatTitle = &title;
        k.Modified = k.Created = modified;
        return k;
    };
    // Modified decides first, and Title breaks ties on it.
    const TViewColumnArray modifiedThenTitle{vcModified, vcTitle, vcDate, vcAge, vcCategory, vcCreated, vcStatus};
    // Half a millisecond apart: equal on Modified, so the title decides.
    EXPECT_EQ(CompareTopicKeys(key(b, 100.0), key(a, 100.0 + ms / 2), modifiedThenTitle), 1);
    // Two milliseconds apart: the earlier time comes first whatever the titles.
    EXPECT_EQ(CompareTopicKeys(key(b, 100.0), key(a, 100.0 + 2 * ms), modifiedThenTitle), -1);
    // A priority that names no column is skipped.
    const TViewColumnArray junkFirst{TViewColumn(9), vcTitle, vcDate, vcAge, vcCategory, vcCreated, vcStatus};
    // The first priority names no column and is skipped, so Title decides: Alpha before Beta gives
    // -1, even though a's time of 200 is later than b's 100.
    EXPECT_EQ(CompareTopicKeys(key(a, 200.0), key(b, 100.0), junkFirst), -1);
}

TEST(TopicCompare, DescendingReversesTheWholeOrderAndTiesKeepTheirPlaces)
{
    DetachedTopics f;
    TWFCategory *c = f.category("Only", 1);
    // Four rows in one category on one date, with titles b, a, c, a at indexes 0 to 3.
    std::vector<TTopicNodeData> rows;
    for (const char *title : {"b", "a", "c", "a"})
        rows.push_back({f.topic(QString::fromLatin1(title), c, day(1970, 1, 1)), false, true});
    TWFView view;
    // Title first; the times are left out (keys above 6 are skipped) so the two "a" rows tie.
    const TViewColumn none = TViewColumn(9);
    view.SortOrder = {vcTitle, vcCategory, vcStatus, vcDate, vcAge, none, none};
    // Ascending: the two "a" rows, 1 and then 3 in their input order, followed by b (0) and c (2).
    EXPECT_EQ(SortedRowOrder(rows, view), (std::vector<int>{1, 3, 0, 2}));
    view.SortDescending = true;
    // Descending reverses the comparison, giving c (2) and b (0) before the "a" rows. The two "a"
    // rows still keep their input order 1 and then 3, so ties are not reversed.
    EXPECT_EQ(SortedRowOrder(rows, view), (std::vector<int>{2, 0, 1, 3}));
}

// A sort of many rows ranks the categories once and keeps the titles in one buffer; its order must be
// the one the comparison of two topics gives, with categories of equal order numbers decided by their
// titles (letter case aside) and titles that differ only past their first four characters.
TEST(TopicCompare, SortOfManyRowsAgreesWithThePairwiseComparison)
{
    // "family" and "Family" share order number 1 with "Work", so their ranks must come from the
    // titles compared without case. The null entry adds unfiled rows.
    DetachedTopics f;
    TWFCategory *cats[] = {f.category("Travel", 2), f.category("family", 1), f.category("Family", 1),
                           f.category("Work", 1), f.category("Zoo", 0), nullptr};
    // Several titles share their first three or four characters ("Sum", "Summe", "Summer ..."),
    // and one is empty, so ties past a short prefix must be decided correctly.
    const char *titles[] = {"Summer holidays", "summer Holidays", "Summer camp", "Sum", "Summe", "", "wedding", "Wedding day"};
    std::vector<TTopicNodeData> rows;
    // 240 = 8 × 6 × 5. The title cycles every row, the category changes every 8 rows over the 6
    // entries, the year cycles over three, and every fourth row is complete, so every category
    // gets every title.
    for (int i = 0; i < 240; ++i)
        rows.push_back({f.topic(QString::fromLatin1(titles[i % 8]), cats[(i / 8) % 6], day(1970 + i % 3, 1, 1),
                                TTopicStatus(i % 4 == 0 ? tsComplete : tsNone)),
                        false, true});
    const TViewColumn none = TViewColumn(9);
    // The orders include the default, short orders padded with the no-column value, and one whose
    // first priority names no column.
    const TViewColumnArray orders[] = {
        {vcDate, vcCategory, vcStatus, vcTitle, vcModified, vcCreated, vcAge},
        {vcCategory, vcTitle, none, none, none, none, none},
        {vcTitle, vcStatus, none, none, none, none, none},
        {vcStatus, vcTitle, vcDate, none, none, none, none},
        {none, vcAge, vcTitle, vcCategory, none, none, none},
        {vcModified, vcTitle, none, none, none, none, none},
    };
    for (const TViewColumnArray &order : orders)
        for (const bool descending : {false, true}) {
            TWFView view;
            view.SortOrder = order;
            view.SortDescending = descending;
            std::vector<int> expected(rows.size());
            std::iota(expected.begin(), expected.end(), 0);
            // stable_sort with the pairwise comparison gives the expected order. Descending only
            // flips which sign counts as "before", so ties keep their input order in both
            // directions, as in the previous test.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const int result = CompareTopics(rows[size_t(a)].Topic, rows[size_t(b)].Topic, view);
                return descending ? result > 0 : result < 0;
            });
            // The message names the leading column by number and the direction.
            EXPECT_EQ(SortedRowOrder(rows, view), expected) << int(order[0]) << (descending ? " descending" : "");
        }
}

TEST(SortByColumn, MovesTheColumnToTheFrontAndTogglesTheFirstKey)
{
    TWFView view;
    view.SortOrder = {vcDate, vcCategory, vcStatus, vcTitle, vcModified, vcCreated, vcAge};
    view.SortDescending = true;
    // Status moves to the front and the other columns keep their relative order. A new first key
    // starts ascending even though the view was descending.
    ASSERT_TRUE(SortViewByColumn(view, vcStatus));
    EXPECT_EQ(view.SortOrder,
              (TViewColumnArray{vcStatus, vcDate, vcCategory, vcTitle, vcModified, vcCreated, vcAge}));
    EXPECT_FALSE(view.SortDescending);
    // Clicking the column that is already first only toggles the direction.
    SortViewByColumn(view, vcStatus);
    EXPECT_TRUE(view.SortDescending);
    SortViewByColumn(view, vcStatus);
    EXPECT_FALSE(view.SortDescending) << "two clicks on the first key return to ascending";
    const TViewColumnArray before = view.SortOrder;
    // Column numbers 7 and -1 are rejected with false, and the stored order is left as it was.
    EXPECT_FALSE(SortViewByColumn(view, 7));
    EXPECT_FALSE(SortViewByColumn(view, -1));
    EXPECT_EQ(view.SortOrder, before);
}

TEST(ViewChanges, OnlyTheComparedFieldsCountAsFilterChanges)
{
    // The view holds raw category pointers, so these two stack objects differ by identity alone.
    TWFCategory a, b;
    TWFView applied;
    applied.AddCategory(&a);
    // Each entry changes exactly one field that ViewFilterChanged compares, including replacing a
    // category in place while the count stays the same.
    const std::pair<const char *, std::function<void(TWFView &)>> filterChanges[] = {
        {"title kind", [](TWFView &v) { v.TitleFilter = tfContains; }},
        {"title text case", [](TWFView &v) { v.TitleFilterText = QStringLiteral("X"); }},
        {"date/age kind", [](TWFView &v) { v.DateAgeFilter = daUndated; }},
        {"date range", [](TWFView &v) { v.SetDateFilter(day(1970, 1, 1)); }},
        {"age range", [](TWFView &v) { v.SetAgeFilter({MakeFlexAge(3), {}, rtSingle}); }},
        {"status switch", [](TWFView &v) { v.StatusFilter = true; }},
        {"status flag", [](TWFView &v) { v.StatusShown[tsWaiting] = false; }},
        {"modified since", [](TWFView &v) { v.ModifiedSince = 45000; }},
        {"created since", [](TWFView &v) { v.CreatedSince = 45000; }},
        {"category count", [&](TWFView &v) { v.AddCategory(&b); }},
        {"another category in the same place", [&](TWFView &v) { v.FilterCategories[0] = &b; }},
    };
    // Each change is made on a fresh copy of the applied view, so exactly one field differs per
    // check. None of these changes may count as a sort change.
    for (const auto &[name, change] : filterChanges) {
        TWFView view;
        applied.CopyTo(&view);
        change(view);
        EXPECT_TRUE(ViewFilterChanged(view, &applied)) << name;
        EXPECT_FALSE(ViewSortChanged(view, &applied)) << name;
    }
    // Column visibility, width and screen order are layout only; they change neither the filter
    // nor the sort.
    TWFView columnsOnly;
    applied.CopyTo(&columnsOnly);
    columnsOnly.SetColumnVisible(vcCreated, true);
    columnsOnly.SetColumnWidth(vcTitle, 300);
    columnsOnly.ColumnOrder = {vcTitle, vcStatus, vcDate, vcAge, vcCategory, vcModified, vcCreated};
    EXPECT_FALSE(ViewFilterChanged(columnsOnly, &applied));
    EXPECT_FALSE(ViewSortChanged(columnsOnly, &applied));
    // The direction alone makes a sort change.
    columnsOnly.SortDescending = true;
    EXPECT_TRUE(ViewSortChanged(columnsOnly, &applied));
    // With no applied view to compare against, both checks report a change.
    EXPECT_TRUE(ViewFilterChanged(columnsOnly, nullptr));
    EXPECT_TRUE(ViewSortChanged(columnsOnly, nullptr));
}

TEST(Timeline, HandlesBecomeDateFiltersAndComeBackFromThem)
{
    // lower and upper are handle years on a timeline that runs from 1950 to 2010, as passed below.
    // text is the expected long form of the resulting range, and empty for no filter.
    struct Case {
        int lower, upper;
        TDateAgeFilter kind;
        const char *text; // long form of the stored range
    } cases[] = {
        {1949, 1960, daDateRange, "Before 1961"}, // lower handle dragged below the first year
        {1955, 2011, daDateRange, "After 1954"},
        {1949, 2011, daNone, ""},
        {1955, 1960, daDateRange, "1955 through 1960"},
    };
    // kind and range start as values that no case expects, so every call must overwrite both. The
    // daNone case must also empty the 1999 range.
    for (const Case &c : cases) {
        TDateAgeFilter kind = daUndated;
        TFlexDateRange range = day(1999, 1, 1);
        // A handle past either end opens that side. With lower 1949 and upper 1960 the result is
        // "Before 1961", which is upper + 1. With 1955 and 2011 it is "After 1954", which is lower
        // - 1. With both past the ends there is no filter.
        TimelineHandlesToFilter(c.lower, c.upper, 1950, 2010, kind, range);
        EXPECT_EQ(kind, c.kind) << c.lower << ".." << c.upper;
        EXPECT_EQ(FlexDateRangeToText(range, true, false), QString::fromLatin1(c.text)) << c.lower << ".." << c.upper;
    }

    // With no date filter the handles cover the whole span (0, 3000); an undated filter gives (0,
    // 0).
    TWFView view;
    EXPECT_EQ(ViewTimelineHandles(view, {}), std::make_pair(0, 3000));
    view.DateAgeFilter = daUndated;
    EXPECT_EQ(ViewTimelineHandles(view, {}), std::make_pair(0, 0));
    view.DateAgeFilter = daDateRange;
    view.SetDateFilter(MakeFlexDateRange(MakeFlexDate(1955), MakeFlexDate(1960), rtThrough));
    EXPECT_EQ(ViewTimelineHandles(view, {}), std::make_pair(1955, 1960));
    // "Before 1961" maps back to an upper handle of 1960, the inverse of the first case above.
    view.SetDateFilter(MakeFlexDateRange(MakeFlexDate(1961, 0, 0, fmBefore)));
    EXPECT_EQ(ViewTimelineHandles(view, {}).second, 1960);
    // An age filter is placed through the birth date: ages 10 to 12 of someone born in 1950.
    view.DateAgeFilter = daAgeRange;
    view.SetAgeFilter({MakeFlexAge(10), MakeFlexAge(12), rtThrough});
    // For someone born 1950-05-05, age 10 begins in 1960, which sets the lower handle. Age 12 runs
    // into 1963, so the test asks only that the upper handle reach at least 1962.
    const auto handles = ViewTimelineHandles(view, MakeFlexDate(1950, 5, 5));
    EXPECT_EQ(handles.first, 1960);
    EXPECT_GE(handles.second, 1962);
}

TEST(QuickFilter, EachColumnAddsItsConditionFromTheFocusedTopic)
{
    DetachedTopics f;
    TWFCategory *travel = f.category("Travel", 1);
    TWFTopic *topic = f.topic("Summer holidays 1975", travel, day(1975, 7, 5), tsInProgress);
    TWFTopic *unfiled = f.topic("Letters", nullptr, day(1975, 7, 5));
    // Created is shown in the current view, so the result can be seen to start as a copy of it.
    TWFView current;
    current.SetColumnVisible(vcCreated, true);

    TWFView result;
    // The title condition uses the title's first word with "begins with", so "Summer holidays
    // 1975" becomes "Summer".
    EXPECT_EQ(BuildQuickFilter(current, *topic, vcTitle, {}, result), QStringLiteral("Title begins with \"Summer\""));
    EXPECT_EQ(result.TitleFilter, tfBeginsWith);
    EXPECT_EQ(result.TitleFilterText, QStringLiteral("Summer"));
    EXPECT_TRUE(result.GetColumnVisible(vcCreated)) << "built on a copy of the current view";
    // Column 42 names no column; the quick filter falls back to the title condition.
    EXPECT_EQ(BuildQuickFilter(current, *unfiled, 42, {}, result), QStringLiteral("Title begins with \"Letters\""));

    // The date condition is the focused topic's own range, and its text is built the same way as
    // FlexDateRangeToText(range, false, false).
    const QString dateText = BuildQuickFilter(current, *topic, vcDate, {}, result);
    EXPECT_EQ(dateText, QStringLiteral("Date = ") + FlexDateRangeToText(topic->DateRange(), false, false));
    EXPECT_EQ(result.DateAgeFilter, daDateRange);
    EXPECT_EQ(CompareFlexDateRanges(result.DateFilter, day(1975, 7, 5)), 0);

    // Born 1950-05-05 and dated 1975-07-05, the topic is 25, past that year's birthday.
    EXPECT_TRUE(BuildQuickFilter(current, *topic, vcAge, MakeFlexDate(1950, 5, 5), result).startsWith(QStringLiteral("Age = 25")));
    EXPECT_EQ(result.DateAgeFilter, daAgeRange);

    EXPECT_EQ(BuildQuickFilter(current, *topic, vcCategory, {}, result), QStringLiteral("Category = Travel"));
    EXPECT_EQ(result.FilterCategories, (QList<TWFCategory *>{travel}));
    // An unfiled topic gives a category list holding only nullptr and the caption "Unfiled".
    EXPECT_EQ(BuildQuickFilter(current, *unfiled, vcCategory, {}, result), QStringLiteral("Category = Unfiled"));
    EXPECT_EQ(result.FilterCategories, (QList<TWFCategory *>{nullptr}));

    EXPECT_EQ(BuildQuickFilter(current, *topic, vcStatus, {}, result), QStringLiteral("Status = In Progress"));
    EXPECT_TRUE(result.StatusFilter);
    // The status filter is switched on with only the focused topic's status left shown.
    EXPECT_EQ(result.StatusShown, (std::array<bool, 4>{false, true, false, false}));

    EXPECT_TRUE(BuildQuickFilter(current, *topic, vcModified, {}, result).startsWith(QStringLiteral("Modified since ")));
    // The since fields take the whole-day part of the topic's time, so the filter starts at the
    // beginning of that day.
    EXPECT_EQ(result.ModifiedSince, std::floor(topic->Modified()));
    EXPECT_TRUE(BuildQuickFilter(current, *topic, vcCreated, {}, result).startsWith(QStringLiteral("Created since ")));
    EXPECT_EQ(result.CreatedSince, std::floor(topic->Created()));
}

TEST(TopicCells, AgeColumnForOnePersonAndForAFamily)
{
    // The one-person context has no second birthdate; the family context has two.
    TTopicAgeContext one{htMyself, MakeFlexDate(1950, 5, 5), {}};
    TTopicAgeContext family{htFamily, MakeFlexDate(1950, 5, 5), MakeFlexDate(1952, 8, 1)};
    const TFlexDateRange when = day(1980, 1, 1);
    // On 1980-01-01, someone born 1950-05-05 has not yet had the year's birthday and is 29;
    // someone born 1952-08-01 is 27.
    EXPECT_EQ(TopicAgeText(when, family), QStringLiteral("H: 29; W: 27"));
    // One person's age is the full text of the age range derived from the topic's range, not a
    // bare count of years.
    EXPECT_EQ(TopicAgeText(when, one),
              FlexAgeRangeToText(DateRangeToAgeRange(when, one.Birthdate), false, false, false));
    EXPECT_NE(TopicAgeText(when, one), QStringLiteral("29")) << "one person's age is shown in full";
}

TEST(TopicCells, StatusTextAndWidthLimits)
{
    // A count of 1 gives the singular. The third argument adds the "(n showing)" part even when n
    // is 0; without it, equal or zero counts give the plain form.
    EXPECT_EQ(TopicStatusText(1, 1, false), QStringLiteral("1 topic"));
    EXPECT_EQ(TopicStatusText(2, 0, true), QStringLiteral("2 topics (0 showing)"));
    EXPECT_EQ(TopicStatusText(0, 0, false), QStringLiteral("0 topics"));
    EXPECT_EQ(TopicStatusText(5, 5, false), QStringLiteral("5 topics"));

    // The status width is held between 18 and 32, so 100 becomes 32 and 0 becomes 18. Category and
    // Modified are raised to at least 70, and a Title width of 300 passes unchanged.
    EXPECT_EQ(ClampColumnWidth(vcStatus, 100), 32);
    EXPECT_EQ(ClampColumnWidth(vcStatus, 0), 18);
    EXPECT_EQ(ClampColumnWidth(vcCategory, 10), 70);
    EXPECT_EQ(ClampColumnWidth(vcModified, 12), 70);
    EXPECT_EQ(ClampColumnWidth(vcTitle, 300), 300);
}

TEST(TopicCells, TimesOmitMidnight)
{
    // DateTimeToDays turns both times into the day-count form used by TopicTimeText. Midnight
    // shows only the locale's short date, and noon shows that same date followed by a space and
    // the time.
    const double noon = DateTimeToDays(QDateTime(QDate(2020, 3, 4), QTime(12, 30)));
    const double midnight = DateTimeToDays(QDateTime(QDate(2020, 3, 4), QTime(0, 0)));
    EXPECT_EQ(TopicTimeText(midnight), QLocale().toString(QDate(2020, 3, 4), QLocale::ShortFormat));
    EXPECT_TRUE(TopicTimeText(noon).startsWith(TopicTimeText(midnight) + QLatin1Char(' ')));
}

