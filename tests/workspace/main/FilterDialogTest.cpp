// The filter dialog through its widgets: loading and storing every tab, the rules that turn choices
// into "no filter", the period list, validation and the tab marks.
#include "workspace/main/Filter.h"

#include "common/ProjectGenerator.h"
#include "common/QtPrinters.h"
#include "workspace/main/TopicList.h"
#include "store/Views.h"
#include "workspace/controls/FlexEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives the day count of the date at 00:00. The tests compare this against ModifiedSince and
// CreatedSince, where 0 means no filter.
double midnight(const QDate &date) { return DateTimeToDays(QDateTime(date, QTime(0, 0))); }

class FilterDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TProjectOptions options;
        options.Topics = 3;
        ASSERT_TRUE(ProjectGenerator::Generate(dataFile, dir.filePath(QStringLiteral("Filter.wfst")), options));
    }
    void TearDown() override { dataFile.Close(); }

    // Makes a filter dialog whose Today is fixed, by default 1 June 2024, so period lists and
    // their dates are the same on every run.
    std::unique_ptr<TfrmFilter> dialog(const QDate &today = QDate(2024, 6, 1))
    {
        auto dlg = std::make_unique<TfrmFilter>(dataFile.Categories());
        dlg->Today = [today] { return today; };
        return dlg;
    }
    TWFCategory *category(int i) { return dataFile.Categories()->GetCategory(i); }

    QTemporaryDir dir;
    TWFDataFile dataFile;
};

} // namespace

// Each case loads a view filtered on one tab only. It checks that tab's radio, saves into a fresh
// view, and requires the same filter back.
TEST_F(FilterDialog, EveryTabRoundTrips)
{
    struct Case {
        const char *name;
        std::function<void(TWFView &)> filter;
        std::function<QRadioButton *(TfrmFilter &)> radio;
    };
    const Case cases[] = {
        {"title", [](TWFView &v) { v.TitleFilter = tfEndsWith; v.TitleFilterText = QStringLiteral(" ville"); },
         [](TfrmFilter &d) { return d.radTitleCustom; }},
        {"undated", [](TWFView &v) { v.DateAgeFilter = daUndated; }, [](TfrmFilter &d) { return d.radDateNoDate; }},
        {"date range",
         [](TWFView &v) {
             v.DateAgeFilter = daDateRange;
             // 1960 through June 1965, a year-only start and a year-and-month end.
             v.SetDateFilter(MakeFlexDateRange(MakeFlexDate(1960), MakeFlexDate(1965, 6), rtThrough));
         },
         [](TfrmFilter &d) { return d.radDateCustomDate; }},
        {"age range",
         [](TWFView &v) {
             v.DateAgeFilter = daAgeRange;
             v.SetAgeFilter({MakeFlexAge(10), MakeFlexAge(20), rtThrough});
         },
         [](TfrmFilter &d) { return d.radDateCustomAge; }},
        {"categories", [this](TWFView &v) { v.AddCategory(category(2)); v.AddCategory(nullptr); },
         [](TfrmFilter &d) { return d.radCategoryCustom; }},
        {"status",
         [](TWFView &v) {
             v.SetStatusFilter(true);
             v.SetStatusShown(tsNone, false);
             v.SetStatusShown(tsComplete, false);
         },
         [](TfrmFilter &d) { return d.radStatusCustom; }},
        {"modified since a day", [](TWFView &v) { v.ModifiedSince = midnight(QDate(2001, 3, 15)); },
         [](TfrmFilter &d) { return d.radModifiedCustom; }},
        {"created within a period", [](TWFView &v) { v.CreatedSince = midnight(QDate(2024, 5, 18)); },
         [](TfrmFilter &d) { return d.radCreatedList; }},
    };
    for (const Case &c : cases) {
        TWFView original;
        // stored starts as a fresh view, so a true sort flag there must come from the dialog
        // carrying over the view it loaded.
        original.SortDescending = true;
        c.filter(original);
        auto dlg = dialog();
        dlg->LoadFromView(original);
        EXPECT_TRUE(c.radio(*dlg)->isChecked()) << c.name;
        TWFView stored;
        dlg->SaveToView(stored);
        EXPECT_FALSE(ViewFilterChanged(stored, &original)) << c.name;
        EXPECT_EQ(stored.FilterCategories, original.FilterCategories) << c.name;
        EXPECT_TRUE(stored.SortDescending) << c.name;
        int marked = 0;
        for (int i = 0; i < dlg->Pages->count(); ++i)
            marked += dlg->Pages->tabText(i) != dlg->FilterPageCaptions[i];
        EXPECT_EQ(marked, 1) << c.name << ": one tab carries the mark";
    }
}

TEST_F(FilterDialog, ChoicesThatMeanNoFilter)
{
    // Every category ticked is no category filter; none ticked is none either.
    for (int tag : {1, 2}) {
        auto dlg = dialog();
        dlg->LoadFromView(TWFView());
        dlg->radCategoryCustom->setChecked(true);
        dlg->btnSelectClick(tag);
        TWFView v;
        dlg->SaveToView(v);
        EXPECT_FALSE(v.HasCategoryFilter()) << tag;
    }
    // No status ticked hides every topic; every status ticked is no status filter.
    {
        auto dlg = dialog();
        dlg->LoadFromView(TWFView());
        dlg->radStatusCustom->setChecked(true);
        // Tag 4 clears every status tick. That saves as a status filter with all four statuses
        // hidden.
        dlg->btnSelectClick(4);
        TWFView v;
        dlg->SaveToView(v);
        EXPECT_TRUE(v.StatusFilter);
        EXPECT_EQ(v.StatusShown, (std::array<bool, 4>{false, false, false, false}));
        // Tag 3 ticks every status. The save then drops the status filter and moves the radio back
        // to no filter.
        dlg->btnSelectClick(3);
        dlg->SaveToView(v);
        EXPECT_FALSE(v.StatusFilter);
        EXPECT_TRUE(dlg->radStatusNoFilter->isChecked());
    }
    // Empty custom boxes are no filter; a month and year is the first of that month.
    {
        auto dlg = dialog();
        dlg->LoadFromView(TWFView());
        dlg->radDateCustomDate->setChecked(true);
        dlg->radModifiedCustom->setChecked(true);
        dlg->radCreatedCustom->setChecked(true);
        // Only the created box has text, so only CreatedSince is set. "May 2008" saves as 1 May
        // 2008.
        dlg->txtCreated->setText(QStringLiteral("May 2008"));
        TWFView v;
        dlg->SaveToView(v);
        EXPECT_EQ(v.DateAgeFilter, daNone);
        EXPECT_EQ(v.ModifiedSince, 0);
        EXPECT_EQ(v.CreatedSince, midnight(QDate(2008, 5, 1)));
    }
}

TEST(FilterPeriods, StartsCountBackFromToday)
{
    struct Case {
        QDate today;
        int index;
        QDate start;
    } cases[] = {
        {QDate(2023, 8, 31), 6, QDate(2023, 2, 28)}, {QDate(2023, 3, 31), 4, QDate(2023, 2, 28)},
        {QDate(2024, 2, 29), 7, QDate(2023, 2, 28)}, {QDate(2024, 3, 1), 0, QDate(2024, 2, 29)},
        {QDate(2024, 3, 1), 3, QDate(2024, 2, 16)},  {QDate(2024, 5, 31), 5, QDate(2024, 2, 29)},
        {QDate(2024, 3, 1), 8, QDate(2024, 3, 1)},
    };
    // Worked numbers for the cases: index 4 from 31 March 2023 steps back one month to the 28
    // February clamp, and index 6 from 31 August 2023 steps back six months to the same day. Index
    // 7 from 29 February 2024 steps back a year to 28 February 2023. Index 0 gives the day before,
    // index 3 gives 14 days before, and index 8 gives the day itself.
    for (const Case &c : cases)
        EXPECT_EQ(FilterPeriodStart(c.today, c.index), c.start) << c.today.toString(Qt::ISODate).toStdString() << " " << c.index;

    // A since-date typed without a year takes this year; 29 February of a common year is its 28th.
    EXPECT_EQ(FilterSinceFromDate(MakeFlexDate(0, 2, 29), QDate(2023, 6, 1)), midnight(QDate(2023, 2, 28)));
    EXPECT_EQ(FilterSinceFromDate(MakeFlexDate(0, 2, 29), QDate(2024, 6, 1)), midnight(QDate(2024, 2, 29)));
    EXPECT_EQ(FilterSinceFromDate(MakeFlexDate(1999), QDate(2024, 6, 1)), midnight(QDate(1999, 1, 1)));
    // An empty date gives 0, which stores as no filter.
    EXPECT_EQ(FilterSinceFromDate(TFlexDate{}, QDate(2024, 6, 1)), 0);
}

// Index 3 on 1 June 2024 stores 18 May. On 1 June it reloads as index 3 again. On 2 June, 18 May
// is no longer index 3, so it reloads as that fixed date in the custom box.
TEST_F(FilterDialog, APeriodReopensAsThePeriodOnlyOnTheDayItWasChosen)
{
    const QDate day(2024, 6, 1);
    TWFView v;
    {
        auto dlg = dialog(day);
        dlg->LoadFromView(v);
        dlg->cbxModified->setCurrentIndex(3);
        // Qt's QComboBox emits activated only on user interaction, not on setCurrentIndex, so the
        // signal is emitted here to run the handler that chooses the list radio.
        emit dlg->cbxModified->activated(3);
        EXPECT_TRUE(dlg->radModifiedList->isChecked());
        dlg->SaveToView(v);
    }
    EXPECT_EQ(v.ModifiedSince, midnight(QDate(2024, 5, 18)));
    {
        auto dlg = dialog(day);
        dlg->LoadFromView(v);
        EXPECT_TRUE(dlg->radModifiedList->isChecked());
        EXPECT_EQ(dlg->cbxModified->currentIndex(), 3);
    }
    {
        auto dlg = dialog(day.addDays(1));
        dlg->LoadFromView(v);
        EXPECT_TRUE(dlg->radModifiedCustom->isChecked());
        EXPECT_EQ(dlg->txtModified->Date, MakeFlexDate(2024, 5, 18));
    }
}

TEST_F(FilterDialog, UnreadableBoxesKeepItOpenAndCancelAlwaysCloses)
{
    struct Case {
        const char *name;
        std::function<void(TfrmFilter &)> set;
        bool closes;
        bool removeCloses = false; // Remove chooses no filter first, so the age box no longer counts
    } cases[] = {
        {"bad date", [](TfrmFilter &d) { d.txtDate->setText(QStringLiteral("31 Zorg")); }, false},
        {"bad modified", [](TfrmFilter &d) { d.txtModified->setText(QStringLiteral("31 Zorg")); }, false},
        {"bad created", [](TfrmFilter &d) { d.txtCreated->setText(QStringLiteral("12 years")); }, false},
        {"bad age, radio chosen",
         [](TfrmFilter &d) {
             d.radDateCustomAge->setChecked(true);
             d.txtAge->setText(QStringLiteral("12 zorg"));
         },
         false, true},
        {"bad age, radio not chosen", [](TfrmFilter &d) { d.txtAge->setText(QStringLiteral("12 zorg")); }, true},
        {"all readable", [](TfrmFilter &d) { d.txtDate->setText(QStringLiteral("1960 to 1970")); }, true},
    };
    for (const Case &c : cases) {
        // Every case is tried with both Apply and Remove, reached through a pointer to the button
        // member.
        for (auto button : {&TfrmFilter::btnApply, &TfrmFilter::btnRemove}) {
            auto dlg = dialog();
            dlg->LoadFromView(TWFView());
            c.set(*dlg);
            dlg->show();
            (dlg.get()->*button)->click();
            // An unreadable age box blocks Remove only when its radio is chosen. The date,
            // modified and created boxes block Apply whether or not their radios are chosen.
            const bool closes = c.closes || (button == &TfrmFilter::btnRemove && c.removeCloses);
            EXPECT_EQ(dlg->isVisible(), !closes) << c.name;
            if (dlg->isVisible()) {
                dlg->btnCancel->click();
                EXPECT_FALSE(dlg->isVisible()) << c.name;
                EXPECT_EQ(dlg->result(), QDialog::Rejected);
            } else {
                // Closing through Apply or Remove accepts the dialog.
                EXPECT_EQ(dlg->result(), QDialog::Accepted);
            }
        }
    }
}

// A date or age range that does not read, a single word with no blank after it included, stops Apply (the
// button, or Return for the default button): the box turns red and has the focus, on its own tab when the
// user had gone on to another.
TEST_F(FilterDialog, AnUnreadableRangeTurnsRedAndTakesTheFocusOnApply)
{
    const struct {
        const char *name;
        bool age;
        const char *text;
        bool byReturn;
        bool otherTab;
    } cases[] = {
        {"date range, Apply", false, "forever", false, false},
        {"date range, Return", false, "forever", true, false},
        {"date range, Apply from the Title tab", false, "forever", false, true},
        {"age range, Apply", true, "about twenty", false, false},
        {"age range, Return", true, "about twenty", true, false},
        {"age range, Apply from the Status tab", true, "about twenty", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto dlg = dialog();
        dlg->LoadFromView(TWFView());
        dlg->show();
        dlg->activateWindow();
        // The window must be active so that focus, typing and Return reach its widgets.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get(), 60000));
        dlg->Pages->setCurrentWidget(dlg->pageDate);
        TFlexEdit *box = c.age ? dlg->txtAge : dlg->txtDate;
        box->setFocus(Qt::TabFocusReason);
        // Typing into the box chooses its custom radio, which the next assertion checks.
        QTest::keyClicks(box, c.text);
        ASSERT_FALSE(box->Valid());
        ASSERT_TRUE((c.age ? dlg->radDateCustomAge : dlg->radDateCustomDate)->isChecked());
        if (c.otherTab) {
            // Moving to another tab checks that Apply brings the date tab back before it focuses
            // the box.
            dlg->Pages->setCurrentWidget(c.age ? dlg->pageStatus : dlg->pageTitle);
            QApplication::processEvents();
        }
        QSignalSpy applied(dlg->btnApply, &QPushButton::clicked);
        if (c.byReturn)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(dlg->btnApply, Qt::LeftButton);
        // The spy accepts a click that was already delivered or one that arrives later, since
        // Return reaches Apply through the default button.
        ASSERT_TRUE(applied.count() > 0 || applied.wait(60000));
        // Several event passes let the tab change and the focus move, made by the handler, settle
        // before they are checked.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->Pages->currentWidget(), dlg->pageDate);
        EXPECT_TRUE(box->IsRed());
        EXPECT_TRUE(box->hasFocus());
        dlg->btnCancel->click();
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
    }
}

TEST_F(FilterDialog, RemoveFilterKeepsColumnsAndSort)
{
    TWFView v;
    // Title leads the sort order and the Created column is shown. Remove must clear the filters
    // but keep both of these.
    v.SortOrder = {vcTitle, vcDate, vcAge, vcCategory, vcModified, vcCreated, vcStatus};
    v.SetColumnVisible(vcCreated, true);
    v.TitleFilter = tfContains;
    v.TitleFilterText = QStringLiteral("sea");
    v.AddCategory(category(0));
    v.ModifiedSince = midnight(QDate(2020, 1, 1));
    auto dlg = dialog();
    dlg->LoadFromView(v);
    dlg->show();
    dlg->btnRemove->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // Saving after Remove gives an unfiltered view, while the sort order and columns come through
    // unchanged.
    dlg->SaveToView(v);
    EXPECT_FALSE(v.IsFiltered());
    EXPECT_EQ(v.SortOrder[0], vcTitle);
    EXPECT_TRUE(v.GetColumnVisible(vcCreated));
}

TEST_F(FilterDialog, TabMarksFollowTheUsersChoicesAndLoadingFlipsNothing)
{
    auto dlg = dialog();
    dlg->LoadFromView(TWFView());
    for (int i = 0; i < dlg->Pages->count(); ++i) {
        EXPECT_EQ(dlg->Pages->tabText(i), dlg->FilterPageCaptions[i]);
        EXPECT_TRUE(dlg->Pages->tabIcon(i).isNull());
    }
    dlg->radDateNoDate->click();
    // A marked tab gets two leading blanks before its caption and an icon.
    EXPECT_EQ(dlg->Pages->tabText(1), QStringLiteral("  &Date / Age"));
    EXPECT_FALSE(dlg->Pages->tabIcon(1).isNull());
    dlg->txtTitle->setText(QStringLiteral("code"));
    EXPECT_TRUE(dlg->radTitleNoFilter->isChecked()) << "text set by code is not the user's";
    // Typed text is the user's, so it chooses the custom title radio and marks the Title tab.
    QTest::keyClicks(dlg->txtTitle, QStringLiteral("x"));
    EXPECT_TRUE(dlg->radTitleCustom->isChecked());
    EXPECT_EQ(dlg->Pages->tabText(0), QStringLiteral("  &Title"));

    // The select buttons set check states without choosing the tab's radio; a user's tick does.
    dlg->btnCategoriesUnselectAll->click();
    // Unselect All clears the ticks but leaves the no-filter radio chosen.
    EXPECT_TRUE(dlg->radCategoryNoFilter->isChecked());
    EXPECT_EQ(dlg->lstCategories->item(0)->checkState(), Qt::Unchecked);
    dlg->btnStatusUnselectAll->click();
    EXPECT_TRUE(dlg->radStatusNoFilter->isChecked());
    dlg->lstStatus->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dlg->radStatusCustom->isChecked());

    // A filtered view loads into its radios without any handler moving them.
    TWFView v;
    v.AddCategory(category(1));
    auto second = dialog();
    second->LoadFromView(v);
    EXPECT_TRUE(second->radCategoryCustom->isChecked());
    // Loading a category filter must not change the radio of any other tab.
    EXPECT_TRUE(second->radTitleNoFilter->isChecked());
    int checked = 0;
    for (int i = 0; i < second->lstCategories->count(); ++i)
        checked += second->lstCategories->item(i)->checkState() == Qt::Checked;
    EXPECT_EQ(checked, 1);
    // The last category row reads "Unfiled", and status row 2 reads "Waiting for Information".
    EXPECT_EQ(second->lstCategoriesGetText(second->lstCategories->count() - 1), QStringLiteral("Unfiled"));
    EXPECT_EQ(second->lstStatusGetText(2), QStringLiteral("Waiting for Information"));
}

TEST_F(FilterDialog, EveryTabMarkedStillFitsWithoutScrollArrows)
{
    TWFView v;
    v.TitleFilter = tfContains;
    v.TitleFilterText = QStringLiteral("summer");
    v.DateAgeFilter = daUndated;
    v.AddCategory(category(0));
    v.SetStatusFilter(true);
    v.SetStatusShown(tsComplete, false);
    // Any nonzero day marks the Modified tab and the Created tab.
    v.ModifiedSince = 40000;
    v.CreatedSince = 40000;
    // Each round checks the tabs with no marks, then with all six marked.
    for (bool marked : {false, true}) {
        auto dlg = dialog();
        dlg->LoadFromView(marked ? v : TWFView());
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get(), 60000));
        QTabBar *tabs = dlg->Pages->tabBar();
        int tabsWidth = 0;
        for (int i = 0; i < tabs->count(); ++i) {
            EXPECT_EQ(!dlg->Pages->tabIcon(i).isNull(), marked) << i;
            tabsWidth += tabs->tabRect(i).width();
        }
        // The widths of all the tab rectangles must add up to no more than the bar, so no tab is
        // cut off.
        EXPECT_LE(tabsWidth, tabs->width()) << "every tab shows whole";
        for (QToolButton *arrow : tabs->findChildren<QToolButton *>())
            EXPECT_FALSE(arrow->isVisible()) << "no scroll arrows";
        // The dialog keeps its fixed size (at least the designed one) whatever the marks.
        EXPECT_GE(dlg->width(), 500);
        // The minimum size equals the maximum, so the dialog cannot be resized and its height
        // stays 350.
        EXPECT_EQ(dlg->height(), 350);
        EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
    }
}

// Alt and a letter must reach one control: the six tabs and the dialog's buttons are there whichever tab
// is shown, the controls of the tab shown only with it.
TEST_F(FilterDialog, EachTabGivesEveryControlItsOwnAccessKey)
{
    auto dlg = dialog();
    dlg->LoadFromView(TWFView());
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get(), 60000));
    // Each tab is shown in turn, since only the controls of the shown tab compete for keys with
    // the tab captions and the three buttons.
    for (int tab = 0; tab < dlg->Pages->count(); ++tab) {
        dlg->Pages->setCurrentIndex(tab);
        SCOPED_TRACE(dlg->Pages->tabText(tab).toStdString());
        QStringList captions;
        for (int i = 0; i < dlg->Pages->count(); ++i)
            captions << dlg->Pages->tabText(i);
        QList<QWidget *> controls = dlg->Pages->currentWidget()->findChildren<QWidget *>();
        controls << dlg->btnApply << dlg->btnRemove << dlg->btnCancel;
        for (QWidget *control : controls) {
            // Hidden controls cannot take Alt keys, so they are left out.
            if (!control->isVisible())
                continue;
            if (auto *button = qobject_cast<QAbstractButton *>(control))
                captions << button->text();
            else if (auto *label = qobject_cast<QLabel *>(control))
                captions << label->text();
        }
        QHash<QKeySequence, QString> keys;
        for (const QString &caption : captions) {
            // mnemonic gives the Alt key marked by the caption's "&". Captions with no mark give
            // an empty key and are skipped.
            const QKeySequence key = QKeySequence::mnemonic(caption);
            if (key.isEmpty())
                continue;
            // A second caption with a key already taken is a clash. The message names both
            // captions and the shared key.
            EXPECT_FALSE(keys.contains(key)) << "\"" << caption.toStdString() << "\" and \""
                                             << keys.value(key).toStdString() << "\" share "
                                             << key.toString().toStdString();
            keys.insert(key, caption);
        }
    }
}
