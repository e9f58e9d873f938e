#include "store/Views.h"

#include "common/FlexPrinters.h"
#include "common/FlexTexts.h"
#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/FlexDatesText.h"
#include "store/Topics.h"
#include "store/ZlibStreams.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

double dayNumber(int y, int m, int d)
{
    return double(DayZero().daysTo(QDate(y, m, d)));
}

TFlexDateRange parseRange(const char *text)
{
    bool error = false;
    TFlexDateRange r = TextToFlexDateRange(QString::fromUtf8(text), error);
    EXPECT_FALSE(error) << text;
    return r;
}

TFlexAgeRange parseAges(const char *text)
{
    bool error = false;
    TFlexAgeRange r = TextToFlexAgeRange(QString::fromUtf8(text), error);
    EXPECT_FALSE(error) << text;
    return r;
}

// Every field that a stored view carries, compared one by one so a failure names the field.
void expectSameView(const TWFView &a, const TWFView &b)
{
    EXPECT_EQ(a.ColumnVisible, b.ColumnVisible);
    EXPECT_EQ(a.ColumnOrder, b.ColumnOrder);
    EXPECT_EQ(a.ColumnWidth, b.ColumnWidth);
    EXPECT_EQ(a.SortOrder, b.SortOrder);
    EXPECT_EQ(a.SortDescending, b.SortDescending);
    EXPECT_EQ(a.TitleFilter, b.TitleFilter);
    EXPECT_EQ(a.TitleFilterText, b.TitleFilterText);
    EXPECT_EQ(a.DateAgeFilter, b.DateAgeFilter);
    EXPECT_EQ(a.DateFilter, b.DateFilter);
    EXPECT_EQ(a.AgeFilter, b.AgeFilter);
    EXPECT_EQ(a.FilterCategories, b.FilterCategories);
    EXPECT_EQ(a.StatusFilter, b.StatusFilter);
    EXPECT_EQ(a.StatusShown, b.StatusShown);
    EXPECT_EQ(a.ModifiedSince, b.ModifiedSince);
    EXPECT_EQ(a.CreatedSince, b.CreatedSince);
}

// A project database with the Categories, Topics and Views tables.
class ViewsDb : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TWFDatabase db;
    TWFCategories categories{&db};
    TWFTopics topics{&db, &categories};
    TWFViews views{&db, &categories};

    void SetUp() override
    {
        ASSERT_TRUE(db.CreateNew(dir.filePath("Views.wfst")));
        ASSERT_TRUE(categories.CreateTable());
        ASSERT_TRUE(topics.CreateTable());
        ASSERT_TRUE(views.CreateTable());
    }
};

// ---------------------------------------------------------------------------------------------------
// XML

TEST(ViewXml, DefaultViewWritesAndReadsTheDefaults)
{
    TWFView view;
    const QByteArray xml = TWFViews::ViewToXml(view);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"windows-1252\"?>")) << xml.constData();
    EXPECT_EQ(xml.count("<column "), 7);
    EXPECT_EQ(xml.count("visible=\"no\""), 1);
    EXPECT_TRUE(xml.contains("<column id=\"5\" visible=\"no\" order=\"4\" width=\"150\" sortorder=\"5\""))
        << xml.constData();
    EXPECT_TRUE(xml.contains("<column id=\"0\" visible=\"yes\" order=\"6\" width=\"240\" sortorder=\"1\""))
        << xml.constData();
    EXPECT_TRUE(xml.contains("<sortdescending value=\"no\""));
    EXPECT_TRUE(xml.contains("<filter />") || xml.contains("<filter/>")) << xml.constData();

    TWFView back;
    back.SortDescending = true;
    back.SetStatusFilter(true);
    TWFViews::XmlToView(xml, back, nullptr);
    expectSameView(back, TWFView());
    EXPECT_FALSE(back.IsFiltered());

    // An empty stored value leaves the defaults.
    TWFViews::XmlToView(QByteArray(), back, nullptr);
    expectSameView(back, TWFView());
}

TEST_F(ViewsDb, EveryFieldRoundTrips)
{
    TWFCategory *family = categories.Add("Family");
    TWFCategory *work = categories.Add("Work");
    ASSERT_TRUE(family && work);

    TWFView view;
    view.ColumnVisible = {true, false, true, false, true, true, false};
    view.ColumnOrder = {vcTitle, vcStatus, vcCreated, vcModified, vcCategory, vcAge, vcDate};
    view.ColumnWidth = {1, 65535, 0, 300, 77, 150, 26};
    view.SortOrder = {vcAge, vcCreated, vcModified, vcTitle, vcStatus, vcCategory, vcDate};
    view.SortDescending = true;
    view.TitleFilter = tfContains;
    view.TitleFilterText = QString::fromUtf8("Café € “quoted” 日本 😀 <&>\"'");
    view.DateAgeFilter = daDateRange;
    view.SetDateFilter(parseRange("between 5 May 1950 and Jun 1960"));
    view.AddCategory(work);
    view.AddCategory(nullptr);
    view.AddCategory(family);
    view.SetStatusFilter(true);
    view.SetStatusShown(tsNone, false);
    view.SetStatusShown(tsWaiting, false);
    view.ModifiedSince = dayNumber(2024, 2, 29);
    view.CreatedSince = dayNumber(1999, 12, 31);

    const QByteArray xml = TWFViews::ViewToXml(view);
    // windows-1252 bytes for é and €, a reference for what that code page lacks.
    EXPECT_TRUE(xml.contains("Caf\xE9 \x80 \x93quoted\x94")) << xml.constData();
    EXPECT_TRUE(xml.contains("&#x65E5;&#x672C;")) << xml.constData();
    EXPECT_TRUE(xml.contains("&#x1F600;")) << xml.constData();
    EXPECT_TRUE(xml.contains("<categories><category id=\"2\"") || xml.contains("<category id=\"2\""));

    TWFView back;
    TWFViews::XmlToView(xml, back, &categories);
    expectSameView(back, view);
    ASSERT_EQ(back.FilterCategoryCount(), 3);
    EXPECT_EQ(back.GetFilterCategory(0), work);
    EXPECT_EQ(back.GetFilterCategory(1), nullptr);
    EXPECT_EQ(back.GetFilterCategory(2), family);

    // The age filter goes through its text too.
    TWFView ages;
    ages.DateAgeFilter = daAgeRange;
    ages.SetAgeFilter(parseAges("about 12 years to 20 years 6 months"));
    TWFView agesBack;
    TWFViews::XmlToView(TWFViews::ViewToXml(ages), agesBack, &categories);
    expectSameView(agesBack, ages);
    EXPECT_FALSE(IsFlexAgeRangeEmpty(agesBack.AgeFilter));
}

// A document as another writer may have left it: windows-1252 text, names in other letter cases,
// elements in unexpected places, values out of range.
TEST_F(ViewsDb, ReadsLenientlyAndRefusesBrokenValues)
{
    TWFCategory *family = categories.Add("Family");
    ASSERT_TRUE(family);
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
                           "<VIEW version=\"1.0\"><wrapper><Columns>"
                           "<column id=\"9\" visible=\"no\" width=\"5\"/>"           // ignored: no such column
                           "<column id=\"2\" visible=\"YES\" width=\"88px\"/>"       // not exactly yes
                           "<column id=\"3\" order=\"3\" sortorder=\"3\"/>"          // repeats a column
                           "<Column id=\"4\" visible=\"no\"/>"                       // name must match exactly
                           "</Columns></wrapper>"
                           "<SortDescending value=\"yes\"/>"
                           "<Filter>"
                           "<deep><TITLE type=\"7\">  Ren\xE9\x80 </TITLE></deep>"
                           "<dateage type=\"2\" date=\"not a date at all\"/>"
                           "<categories><category id=\"0\"/><category id=\"999\"/><category id=\"1\"/>"
                           "<other id=\"1\"/></categories>"
                           "<topicstatus type=\"1\"><status id=\"3\"/><status id=\"8\"/><status/></topicstatus>"
                           "<modifiedsince year=\"2021\" month=\"2\" day=\"30\"/>"   // no such day
                           "<createdsince year=\"2021\" month=\"2\" day=\"0\"/>"     // a part missing
                           "</Filter></VIEW>";
    TWFView view;
    TWFViews::XmlToView(xml, view, &categories);
    EXPECT_TRUE(view.SortDescending);
    EXPECT_FALSE(view.ColumnVisible[vcAge]);
    EXPECT_EQ(view.ColumnWidth[vcAge], 88);
    EXPECT_TRUE(view.ColumnVisible[vcModified]);
    // Column 3's order and sort now repeat a column: both fall back to the defaults.
    EXPECT_EQ(view.ColumnOrder, DefaultColumnOrder);
    EXPECT_EQ(view.SortOrder, DefaultSortOrder);
    EXPECT_EQ(view.TitleFilter, tfNone); // type 7 leaves the filter off ...
    EXPECT_EQ(view.TitleFilterText, QString::fromUtf8("  René€ ")); // ... but sets the text
    EXPECT_EQ(view.DateAgeFilter, daDateRange);
    EXPECT_TRUE(IsFlexDateRangeEmpty(view.DateFilter));
    ASSERT_EQ(view.FilterCategoryCount(), 3);
    EXPECT_EQ(view.GetFilterCategory(0), nullptr);
    EXPECT_EQ(view.GetFilterCategory(1), nullptr); // a deleted category stands for unfiled topics
    EXPECT_EQ(view.GetFilterCategory(2), family);
    EXPECT_TRUE(view.StatusFilter);
    EXPECT_EQ(view.StatusShown, (std::array<bool, 4>{true, false, false, true})); // id missing reads 0
    EXPECT_EQ(view.ModifiedSince, 0);
    EXPECT_EQ(view.CreatedSince, 0);

    // A valid column order is taken as stored.
    TWFView custom;
    custom.ColumnOrder = {vcDate, vcTitle, vcStatus, vcAge, vcCategory, vcModified, vcCreated};
    TWFView back;
    TWFViews::XmlToView(TWFViews::ViewToXml(custom), back, nullptr);
    EXPECT_EQ(back.ColumnOrder, custom.ColumnOrder);
    // A column order out of range falls back as well.
    QByteArray outOfRange = TWFViews::ViewToXml(custom);
    outOfRange.replace("order=\"1\"", "order=\"12\"");
    TWFViews::XmlToView(outOfRange, back, nullptr);
    EXPECT_EQ(back.ColumnOrder, DefaultColumnOrder);

    // Not well-formed.
    EXPECT_THROW(TWFViews::XmlToView("<view><columns></view>", back, nullptr), EWFError);
}

// ---------------------------------------------------------------------------------------------------
// Matching

TEST(ViewMatching, TitleFilters)
{
    TWFTopic topic;
    topic.Update(QString::fromUtf8("  Joanna \t"), nullptr, TFlexDateRange{}, tsNone);
    TWFTopic accented;
    accented.Update(QString::fromUtf8("ÉCOLE d'été"), nullptr, TFlexDateRange{}, tsNone);
    struct Case {
        TTitleFilter filter;
        const char *text;
        const TWFTopic *topic;
        bool matches;
    };
    const Case cases[] = {
        {tfContains, "ann", &topic, true},
        {tfContains, "ANN", &topic, true},
        {tfContains, "anna x", &topic, false},
        {tfContains, "", &topic, false}, // an empty text is contained in nothing
        {tfIs, "joanna", &topic, true},
        {tfIs, "  JOANNA  ", &topic, true},
        {tfIs, "joann", &topic, false},
        {tfIsNot, "joanna", &topic, false},
        {tfIsNot, "joann", &topic, true},
        {tfBeginsWith, "jo", &topic, true},
        {tfBeginsWith, "", &topic, true},
        {tfBeginsWith, "anna", &topic, false},
        {tfEndsWith, "NNA", &topic, true},
        {tfEndsWith, "", &topic, true},
        {tfEndsWith, "jo", &topic, false},
        // "is" ignores the case of A-Z only; the others follow the letters' own case rules.
        {tfIs, "école d'été", &accented, false},
        {tfIs, "École D'été", &accented, true},
        {tfBeginsWith, "école", &accented, true},
        {tfContains, "ÉTÉ", &accented, true},
    };
    for (const Case &c : cases) {
        TWFView view;
        view.TitleFilter = c.filter;
        view.TitleFilterText = QString::fromUtf8(c.text);
        EXPECT_EQ(view.MatchesTopic(c.topic), c.matches) << int(c.filter) << " '" << c.text << "'";
        EXPECT_TRUE(view.IsFiltered());
    }
    TWFView none;
    EXPECT_TRUE(none.MatchesTopic(&topic));
    EXPECT_TRUE(none.MatchesTopicDate(&topic));
    EXPECT_FALSE(none.MatchesTopic(nullptr));
    EXPECT_FALSE(none.MatchesTopicDate(nullptr));
}

TEST(ViewMatching, StatusAndCategories)
{
    TWFCategory family;
    TWFCategory work;
    TWFTopic filed;
    filed.Update("a", &family, TFlexDateRange{}, tsWaiting);
    TWFTopic unfiled;
    unfiled.Update("b", nullptr, TFlexDateRange{}, tsComplete);

    TWFView view;
    view.SetStatusFilter(true);
    view.StatusShown = {false, false, true, false};
    EXPECT_TRUE(view.MatchesTopic(&filed));
    EXPECT_FALSE(view.MatchesTopic(&unfiled));
    view.SetStatusFilter(false); // shows every status again
    EXPECT_EQ(view.StatusShown, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_TRUE(view.MatchesTopic(&unfiled));

    view.AddCategory(&work);
    EXPECT_FALSE(view.MatchesTopic(&filed));
    EXPECT_FALSE(view.MatchesTopic(&unfiled));
    view.AddCategory(nullptr); // unfiled topics pass
    EXPECT_TRUE(view.MatchesTopic(&unfiled));
    view.AddCategory(&family);
    EXPECT_TRUE(view.MatchesTopic(&filed));
    EXPECT_EQ(view.RemoveCategory(&family), 2);
    EXPECT_EQ(view.RemoveCategory(&family), -1);
    EXPECT_FALSE(view.MatchesTopic(&filed));
    EXPECT_EQ(view.GetFilterCategory(5), nullptr);
    view.ClearFilter();
    EXPECT_FALSE(view.IsFiltered());
}

TEST(ViewMatching, DateAndAgeFilters)
{
    TWFTopic undated;
    TWFTopic in1955;
    in1955.Update("x", nullptr, parseRange("about 1955"), tsNone);
    TWFTopic early;
    early.Update("y", nullptr, parseRange("3 Mar 1920 to 1925"), tsNone);

    TWFView view;
    view.DateAgeFilter = daUndated;
    EXPECT_TRUE(view.MatchesTopicDate(&undated));
    EXPECT_FALSE(view.MatchesTopicDate(&in1955));

    view.DateAgeFilter = daDateRange;
    view.SetDateFilter(parseRange("1950 or 1956")); // made continuous: 1950 through 1956
    EXPECT_EQ(view.DateFilter.RangeType, rtThrough);
    EXPECT_TRUE(view.MatchesTopicDate(&in1955));
    EXPECT_FALSE(view.MatchesTopicDate(&early));
    EXPECT_FALSE(view.MatchesTopicDate(&undated));
    EXPECT_TRUE(view.MatchesTopic(&early)); // the date is not part of MatchesTopic

    // Ages 20 to 30 of someone born in 1900 are 1920 to 1930.
    view.DateAgeFilter = daAgeRange;
    view.SetAgeFilter(parseAges("20 years to 30 years"));
    view.ResolveAgeFilter(MakeFlexDate(1900, 1, 1));
    EXPECT_TRUE(view.MatchesTopicDate(&early));
    EXPECT_FALSE(view.MatchesTopicDate(&in1955));
    // Resolving only touches an age filter.
    view.DateAgeFilter = daDateRange;
    const TFlexDateRange before = view.DateFilter;
    view.ResolveAgeFilter(MakeFlexDate(1800));
    EXPECT_EQ(view.DateFilter, before);
}

// A filter is stored as its text: every date or age filter the readers accept comes back from the
// stored view as the same filter.
TEST(ViewXml, DateAndAgeFiltersComeBackAsStored)
{
    std::vector<QString> texts;
    for (const char16_t *t : TrickyTexts)
        texts.push_back(QString::fromUtf16(t));
    std::mt19937 rng(2009);
    for (int i = 0; i < 5000; ++i)
        texts.push_back(randomDateLikeText(rng));

    for (const QString &text : texts) {
        bool error = true;
        const TFlexDateRange dates = TextToFlexDateRange(text, error);
        if (!error) {
            TWFView view, back;
            view.DateAgeFilter = daDateRange;
            view.SetDateFilter(dates);
            TWFViews::XmlToView(TWFViews::ViewToXml(view), back, nullptr);
            EXPECT_EQ(back.DateFilter, view.DateFilter) << text.toStdString();
        }
        const TFlexAgeRange ages = TextToFlexAgeRange(text, error);
        if (!error) {
            TWFView view, back;
            view.DateAgeFilter = daAgeRange;
            view.SetAgeFilter(ages);
            TWFViews::XmlToView(TWFViews::ViewToXml(view), back, nullptr);
            EXPECT_EQ(back.AgeFilter, view.AgeFilter) << text.toStdString();
        }
    }
}

// Since-filters compare calendar days: the whole since-day counts, whatever the time of day.
TEST_F(ViewsDb, SinceFiltersCompareCalendarDays)
{
    const double since = dayNumber(2020, 6, 15);
    struct Case {
        double modified;
        double created;
        bool passesModified;
        bool passesCreated;
    };
    const Case cases[] = {
        {since + 0.999, since - 0.001, true, false}, // 23:59 on the day; created the evening before
        {since - 0.001, since, false, true},
        {since + 400, since + 0.5, true, true},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(topics.Add("t", nullptr, TFlexDateRange{}, tsNone));
        const int32_t id = topics.GetTopic(topics.Count() - 1)->ID;
        ASSERT_TRUE(db.Execute("UPDATE Topics SET Modified=?, Created=? WHERE ID=?", {c.modified, c.created, id}));
    }
    ASSERT_TRUE(topics.Load());
    ASSERT_EQ(topics.Count(), 3);
    TWFView modified;
    modified.ModifiedSince = since + 0.75; // the time of day of the filter does not count either
    TWFView created;
    created.CreatedSince = since;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(modified.MatchesTopic(topics.GetTopic(i)), cases[i].passesModified) << i;
        EXPECT_EQ(created.MatchesTopic(topics.GetTopic(i)), cases[i].passesCreated) << i;
    }
    // The stored form is the calendar day.
    TWFView back;
    TWFViews::XmlToView(TWFViews::ViewToXml(modified), back, nullptr);
    EXPECT_EQ(back.ModifiedSince, since);
    EXPECT_TRUE(TWFViews::ViewToXml(modified).contains("<modifiedsince year=\"2020\" month=\"6\" day=\"15\""));
}

// ---------------------------------------------------------------------------------------------------
// Stored views

TEST_F(ViewsDb, NewTableHoldsHomeAndLastView)
{
    std::unique_ptr<TWFView> home = views.LoadView(HomeViewID);
    std::unique_ptr<TWFView> last = views.LoadView(LastViewID);
    ASSERT_TRUE(home && last);
    EXPECT_EQ(home->Title, "Home View");
    EXPECT_EQ(last->Title, "Last View");
    expectSameView(*home, TWFView());
    expectSameView(*last, TWFView());
    EXPECT_EQ(views.LoadView(3), nullptr);
    EXPECT_TRUE(views.GetFavorites().isEmpty());
    // Stored as a zlib stream of level 6.
    std::unique_ptr<TWFQuery> q = db.OpenQuery("SELECT Data FROM Views WHERE ID=1");
    EXPECT_TRUE(q->AsBlob(0).startsWith("\x78\x9C"));
}

TEST_F(ViewsDb, FavouritesAddRenameDelete)
{
    TWFView view;
    view.SortDescending = true;
    for (const char *title : {"beta", "Alpha", "alpha", "Beta"}) {
        view.Title = title;
        ASSERT_TRUE(views.AddView(view));
    }
    EXPECT_EQ(view.ID, 6);
    QStringList titles;
    QList<int32_t> ids;
    for (const TWFViewEntry &e : views.GetFavorites()) {
        titles << e.Title;
        ids << e.ID;
    }
    // Titles without regard to case, equal titles by ID.
    EXPECT_EQ(titles, (QStringList{"Alpha", "alpha", "beta", "Beta"}));
    EXPECT_EQ(ids, (QList<int32_t>{4, 5, 3, 6}));

    EXPECT_TRUE(views.RenameView(3, QString(300, QLatin1Char('x'))));
    std::unique_ptr<TWFView> renamed = views.LoadView(3);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->Title.size(), 255);
    EXPECT_TRUE(renamed->SortDescending);
    const QString title = QString::fromUtf8("Fête à l’école 😀 日本");
    EXPECT_TRUE(views.RenameView(3, title));
    EXPECT_EQ(views.LoadView(3)->Title, title);
    EXPECT_TRUE(views.DeleteView(3));
    EXPECT_EQ(views.LoadView(3), nullptr);
    EXPECT_EQ(views.GetFavorites().size(), 3);

    // Saving into a missing row creates nothing.
    EXPECT_FALSE(views.SaveView(42, &view));
    EXPECT_EQ(views.LoadView(42), nullptr);
    EXPECT_FALSE(views.SaveView(1, nullptr));
}

TEST_F(ViewsDb, FailedInsertIsReported)
{
    ASSERT_TRUE(db.Execute("DROP TABLE Views"));
    TWFView view;
    view.Title = "Lost";
    EXPECT_FALSE(views.AddView(view));
    EXPECT_EQ(view.ID, 0);

    TWFViews detached(nullptr, nullptr);
    EXPECT_FALSE(detached.AddView(view));
    EXPECT_FALSE(detached.CreateTable());
    EXPECT_EQ(detached.LoadView(1), nullptr);
    EXPECT_TRUE(detached.GetFavorites().isEmpty());
}

TEST_F(ViewsDb, DamagedOrMissingLastViewFallsBackToDefault)
{
    TWFView custom;
    custom.Title = "Last View";
    custom.SortDescending = true;
    ASSERT_TRUE(views.SaveView(LastViewID, &custom));
    EXPECT_TRUE(views.LoadViewOrDefault(LastViewID, "Last View")->SortDescending);

    struct Case {
        const char *name;
        QByteArray data;
    };
    const Case cases[] = {
        {"not zlib", QByteArray("garbage that is no zlib stream")},
        {"truncated zlib", ZlibDeflate(TWFViews::ViewToXml(custom)).left(20)},
        {"not xml", ZlibDeflate("<view><columns>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.Execute("UPDATE Views SET Data=? WHERE ID=?", {c.data, LastViewID}));
        EXPECT_THROW(views.LoadView(LastViewID), EWFError);
        std::unique_ptr<TWFView> fallback = views.LoadViewOrDefault(LastViewID, "Last View");
        ASSERT_TRUE(fallback);
        EXPECT_EQ(fallback->ID, LastViewID);
        EXPECT_EQ(fallback->Title, "Last View");
        expectSameView(*fallback, TWFView());
    }
    ASSERT_TRUE(views.DeleteView(LastViewID));
    std::unique_ptr<TWFView> missing = views.LoadViewOrDefault(LastViewID, "Last View");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->ID, LastViewID);
}

// ---------------------------------------------------------------------------------------------------
// History

TEST(ViewHistory, PushBackForward)
{
    TWFViewHistory history;
    EXPECT_EQ(history.Index(), -1);
    EXPECT_EQ(history.GetItem(-1), nullptr);
    history.GoBack(); // nothing to copy on an empty history
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());

    for (uint16_t width : {10, 20, 30}) {
        history.Current().ColumnWidth[vcTitle] = width;
        history.Push();
    }
    EXPECT_EQ(history.Count(), 3);
    EXPECT_TRUE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());
    history.GoBack();
    EXPECT_EQ(history.Current().ColumnWidth[vcTitle], 20);
    history.GoBack();
    EXPECT_EQ(history.Current().ColumnWidth[vcTitle], 10);
    EXPECT_FALSE(history.CanGoBack());
    history.GoBack(); // at the start: the first entry is copied again
    EXPECT_EQ(history.Index(), 0);
    history.GoForward();
    EXPECT_EQ(history.Current().ColumnWidth[vcTitle], 20);
    history.GoBack();

    // A push after going back drops the entries ahead.
    history.Current().ColumnWidth[vcTitle] = 99;
    history.Push();
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_EQ(history.Count(), 2);
    EXPECT_EQ(history.GetItem(1)->ColumnWidth[vcTitle], 99);
    // Entries are snapshots: editing Current does not change them.
    history.Current().ColumnWidth[vcTitle] = 1;
    history.GoBack();
    EXPECT_EQ(history.Current().ColumnWidth[vcTitle], 10);
    history.GoForward();
    EXPECT_EQ(history.Current().ColumnWidth[vcTitle], 99);

    history.Clear();
    EXPECT_EQ(history.Count(), 0);
    history.Push();
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_FALSE(history.CanGoForward());
    // GetItem grows the list with default views.
    EXPECT_EQ(history.GetItem(4)->ColumnWidth[vcTitle], 240);
    EXPECT_EQ(history.Count(), 5);
}

// Favourites and filter categories whose row IDs pass 2^32 keep their own IDs: listing, loading and
// deleting such a favourite reach that row and no other (not the Home View, ID 1).
TEST_F(ViewsDb, ViewAndCategoryIDsPast32Bits)
{
    const qint64 favourite = (qint64(1) << 32) + 1;
    const qint64 categoryID = (qint64(1) << 32) + 7;
    ASSERT_TRUE(db.Execute("UPDATE sqlite_sequence SET seq=? WHERE name='Views'", {favourite - 1}));
    ASSERT_TRUE(db.Execute("INSERT INTO Categories (ID, Title) VALUES (7, 'Low'), (?, 'High')", {categoryID}));
    ASSERT_TRUE(categories.Load());
    TWFCategory *high = categories.FindByID(categoryID);
    ASSERT_NE(high, nullptr);

    TWFView view;
    view.Title = "Far away";
    view.AddCategory(high);
    ASSERT_TRUE(views.AddView(view));
    EXPECT_EQ(view.ID, favourite);
    const QList<TWFViewEntry> favourites = views.GetFavorites();
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_EQ(favourites[0].ID, favourite);

    std::unique_ptr<TWFView> loaded = views.LoadView(favourite);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->ID, favourite);
    EXPECT_EQ(loaded->FilterCategories, TWFCategoryRefs({high}));
    EXPECT_EQ(views.LoadView(1)->Title, "Home View");

    EXPECT_TRUE(views.DeleteView(favourite));
    EXPECT_EQ(views.LoadView(favourite), nullptr);
    ASSERT_NE(views.LoadView(HomeViewID), nullptr);
    EXPECT_EQ(views.LoadView(HomeViewID)->Title, "Home View");

    // An ID beyond what any row can have is no category, not the category of its low digits.
    TWFView odd;
    TWFViews::XmlToView("<view><filter><categories><category id=\"99999999999999999999999\"/></categories>"
                        "</filter></view>",
                        odd, &categories);
    EXPECT_EQ(odd.FilterCategories, TWFCategoryRefs({nullptr}));
}

TEST(ViewCategories, DropCategoryRemovesEveryOccurrence)
{
    TWFCategory a, b;
    TWFView view;
    view.FilterCategories = {&a, nullptr, &a, &b, &a};
    EXPECT_EQ(view.DropCategory(&a), 3);
    EXPECT_EQ(view.FilterCategories, TWFCategoryRefs({nullptr, &b}));
    EXPECT_EQ(view.DropCategory(&a), 0);
    EXPECT_EQ(view.DropCategory(nullptr), 0) << "the unfiled entry is not a category";
    EXPECT_EQ(view.FilterCategories, TWFCategoryRefs({nullptr, &b}));
}

// The views held in memory keep pointers to categories. Deleting a category, and closing the project
// (which frees them all), must leave no view anywhere pointing at a freed one: not the current view,
// not the history's snapshots, not a copy a dialog works on, not views moved around in a container.
// Run under AddressSanitizer, any use of a freed category fails this test.
TEST(ViewCategories, NoViewKeepsAFreedCategory)
{
    QTemporaryDir dir;
    TWFDataFile data;
    data.Open(dir.filePath("Story.wfst"));
    TWFCategory *gone = data.Categories()->Add("Gone");
    TWFCategory *kept = data.Categories()->Add("Kept");
    ASSERT_TRUE(gone && kept);
    const qint64 keptID = kept->ID;
    TWFTopic *topic = data.Topics()->Add("Filed", kept, TFlexDateRange{}, tsNone);
    ASSERT_NE(topic, nullptr);

    TWFViewHistory history;
    history.Current().AddCategory(gone);
    history.Current().AddCategory(kept);
    history.Current().AddCategory(gone);
    history.Push();
    history.Current().ClearCategories();
    history.Current().AddCategory(gone);
    history.Push();
    TWFView copy;
    history.Current().CopyTo(&copy);
    std::vector<TWFView> moved(1);
    history.GetItem(0)->CopyTo(&moved[0]);
    moved.resize(50); // moves the first view to new storage

    EXPECT_TRUE(data.Categories()->Delete(gone));

    history.GoBack();
    EXPECT_EQ(history.Current().FilterCategories, TWFCategoryRefs({kept}));
    EXPECT_TRUE(history.GetItem(1)->FilterCategories.isEmpty());
    EXPECT_TRUE(copy.FilterCategories.isEmpty());
    EXPECT_EQ(moved[0].FilterCategories, TWFCategoryRefs({kept}));
    EXPECT_TRUE(history.Current().MatchesTopic(topic));
    EXPECT_TRUE(TWFViews::ViewToXml(history.Current()).contains(
        QStringLiteral("<category id=\"%1\"/>").arg(keptID).toUtf8()));
    EXPECT_TRUE(data.Views()->SaveView(LastViewID, &history.Current()));

    // Closing frees every category: the views are still there and must still be usable.
    data.Close();
    for (TWFView *view : {&history.Current(), history.GetItem(0), history.GetItem(1), &copy, &moved[0]}) {
        EXPECT_TRUE(view->FilterCategories.isEmpty());
        EXPECT_FALSE(TWFViews::ViewToXml(*view).contains("<category "));
    }
    history.GoForward();
    EXPECT_TRUE(history.Current().FilterCategories.isEmpty());
}

} // namespace
