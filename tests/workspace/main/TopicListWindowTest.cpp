// The main window's topic list with a generated project: applying views, the history, the header,
// filtering scopes, the timeline coupling, the popup's quick filter and the list operations other
// windows use.
#include "workspace/main/Main.h"

#include "common/ModalDriver.h"
#include "common/ProjectGenerator.h"
#include "common/ScriptedPrompts.h"
#include "store/Views.h"
#include "workspace/controls/Timeline.h"
#include "workspace/dialogs/ProjectOptions.h"

#include <QAbstractItemModelTester>
#include <QDockWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "common/QtPrinters.h"
#include "workspace/editor/Editor.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Each test owns a temporary folder, the project's path and a main window. open must run before
// any helper that reads the list. TearDown clears the list before closing the data file, since the
// rows point at that file's topics.
class TopicListWindow : public ::testing::Test
{
protected:
    // Generates a project named Story.wfst in the temporary folder, then shows it. The editor hook
    // is replaced by a no-op, so double-clicks and edit commands return at once instead of waiting
    // on a dialog.
    void open(const TProjectOptions &options = {})
    {
        ASSERT_TRUE(dir.isValid());
        frm.ExecEditor = [](TfrmEditor &) {}; // opened and closed unchanged
        path = dir.filePath(QStringLiteral("Story.wfst"));
        ASSERT_TRUE(ProjectGenerator::Generate(*frm.DataFile, path, options));
        frm.ShowProject();
    }
    void TearDown() override
    {
        frm.ClearTopicList();
        frm.DataFile->Close();
    }

    // The history's current view. Tests edit it directly and then call ApplyView or another
    // command to take effect.
    TWFView &V() { return frm.History->Current(); }
    // rows counts every source row, hidden ones included; visible counts the proxy's rows, in
    // screen order.
    int rows() const { return frm.TopicsModel->rowCount(); }
    int visible() const { return frm.TopicsProxy->rowCount(); }
    // Marks every row as hidden behind the window's back; a refilter of all rows shows them again.
    void hideAllRows()
    {
        for (int i = 0; i < rows(); ++i)
            frm.TopicsModel->Row(i).Shown = false;
    }
    // True if any source row is marked shown; paired with hideAllRows, this shows whether a
    // refilter ran.
    bool anyShown() const
    {
        for (const TTopicNodeData &row : frm.TopicsModel->Rows())
            if (row.Shown)
                return true;
        return false;
    }
    // The proxy index, so row numbers follow the screen order after sorting and filtering.
    QModelIndex viewIndex(int row, int column) const { return frm.TopicsProxy->index(row, column); }
    // Maps the screen row through the proxy to its source row and returns that row's topic.
    TWFTopic *topicAt(int viewRow) const
    {
        return frm.TopicsModel->Rows()[size_t(frm.TopicsProxy->mapToSource(viewIndex(viewRow, 0)).row())].Topic;
    }

    // The selection is held as one range per run of neighbouring rows: no two ranges touch.
    void expectMergedRanges() const
    {
        // Collects each range's top and bottom and sorts them by top. Each range must then start
        // at least two rows after the previous one ends: [2,4] followed by [5,7] fails, because 5
        // is not greater than 4 + 1.
        std::vector<std::pair<int, int>> ranges;
        for (const QItemSelectionRange &range : frm.Topics->selectionModel()->selection())
            ranges.emplace_back(range.top(), range.bottom());
        std::sort(ranges.begin(), ranges.end());
        for (size_t i = 1; i < ranges.size(); ++i)
            EXPECT_GT(ranges[i].first, ranges[i - 1].second + 1) << "ranges " << i - 1 << " and " << i;
    }

    QTemporaryDir dir;
    QString path;
    TfrmMain frm;
};

} // namespace

// The default generated project holds 40 topics, and all of them show.
TEST_F(TopicListWindow, ProjectArrivesSortedFilteredAndCounted)
{
    open();
    EXPECT_EQ(rows(), 40);
    EXPECT_EQ(visible(), 40);
    EXPECT_EQ(frm.lblStatusText->text(), QStringLiteral("40 topics"));
    EXPECT_TRUE(frm.Timeline->isVisibleTo(&frm));
    EXPECT_FALSE(frm.lblNoTimeline->isVisibleTo(&frm));
    // Showing a project puts exactly one view into the history.
    EXPECT_EQ(frm.History->Count(), 1);
    // Default sort: by date, ascending; the sort column is shaded and carries the header's glyph.
    for (int i = 1; i < visible(); ++i)
        EXPECT_LE(CompareTopics(topicAt(i - 1), topicAt(i), V()), 0) << i;
    EXPECT_EQ(frm.TopicsHeader->sortIndicatorSection(), int(vcDate));
    // Cells in the sort column get a background colour; cells in other columns have none.
    EXPECT_EQ(viewIndex(0, vcDate).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF7, 0xF7, 0xF7));
    EXPECT_FALSE(viewIndex(0, vcTitle).data(Qt::BackgroundRole).isValid());
    // Design layout: status first on screen, Created hidden.
    EXPECT_EQ(frm.TopicsHeader->visualIndex(vcStatus), 0);
    EXPECT_TRUE(frm.TopicsHeader->isSectionHidden(vcCreated));
    // Both testers are attached before the following sort, timeline filter, row addition and row
    // deletion, so they check the model signals those calls send.
    QAbstractItemModelTester modelTester(frm.TopicsModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester proxyTester(frm.TopicsProxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    frm.SortByColumn(vcTitle);
    frm.TimelineToDateFilter(1960, 1970);
    frm.AddTopicRow(frm.DataFile->Topics()->GetTopic(0), true);
    frm.DeleteTopicRows({frm.DataFile->Topics()->GetTopic(0)});
}

TEST_F(TopicListWindow, StatusTextSingularAndFiltered)
{
    // A project generated with a single topic.
    open({1});
    EXPECT_EQ(frm.lblStatusText->text(), QStringLiteral("1 topic"));
    // The point lies where no row is, so no menu is offered.
    EXPECT_FALSE(frm.TopicsGetPopupMenu(QPoint(10, 300))) << "no menu outside the rows";
    // The topic is added to the store and given a row without taking the focus; the status text
    // follows.
    TWFTopic *extra = frm.DataFile->Topics()->Add(QStringLiteral("Extra"), nullptr, {}, tsNone);
    frm.AddTopicRow(extra, false);
    EXPECT_EQ(frm.lblStatusText->text(), QStringLiteral("2 topics"));
    V().TitleFilter = tfIs;
    V().TitleFilterText = QStringLiteral("no such topic");
    // A title that matches nothing hides both rows, so the text gains "(0 showing)".
    frm.ApplyView(true);
    EXPECT_EQ(frm.lblStatusText->text(), QStringLiteral("2 topics (0 showing)"));
}

TEST_F(TopicListWindow, ColumnChangesNeitherSortNorFilter)
{
    open();
    // Counts layout changes, which is how a re-sort would show up.
    QSignalSpy sorted(frm.TopicsModel, &QAbstractItemModel::layoutChanged);
    // If ApplyView filtered again, hidden rows would come back, so hiding them first shows whether
    // it did.
    hideAllRows();
    V().SetColumnVisible(vcCreated, true);
    V().SetColumnWidth(vcTitle, 300);
    frm.ApplyView(true);
    EXPECT_EQ(sorted.count(), 0);
    EXPECT_FALSE(anyShown()) << "the rows were not filtered again";
    EXPECT_FALSE(frm.TopicsHeader->isSectionHidden(vcCreated));
    EXPECT_EQ(frm.TopicsHeader->sectionSize(vcTitle), 300);
    // The View menu's column action follows the new visibility.
    EXPECT_TRUE(frm.actViewColumn[vcCreated]->isChecked());
}

TEST_F(TopicListWindow, EachComparedFilterFieldFiltersAgain)
{
    open();
    TWFCategory *first = frm.DataFile->Categories()->GetCategory(0);
    const std::pair<const char *, std::function<void(TWFView &)>> changes[] = {
        {"title", [](TWFView &v) { v.TitleFilter = tfContains; v.TitleFilterText = QStringLiteral("e"); }},
        {"title text", [](TWFView &v) { v.TitleFilterText = QStringLiteral("E"); }},
        {"date", [](TWFView &v) { v.DateAgeFilter = daDateRange; v.SetDateFilter(MakeFlexDateRange(MakeFlexDate(1900), MakeFlexDate(2100), rtThrough)); }},
        {"age", [](TWFView &v) { v.SetAgeFilter({MakeFlexAge(1), {}, rtSingle}); }},
        {"status switch", [](TWFView &v) { v.SetStatusFilter(true); }},
        {"status flag", [](TWFView &v) { v.StatusShown[tsWaiting] = false; }},
        {"modified", [](TWFView &v) { v.ModifiedSince = 2; }},
        {"created", [](TWFView &v) { v.CreatedSince = 2; }},
        {"categories", [&](TWFView &v) { v.AddCategory(first); v.AddCategory(nullptr); }},
        {"category in place", [&](TWFView &v) { v.FilterCategories[0] = frm.DataFile->Categories()->GetCategory(1); }},
    };
    // The changes build on one another, and each differs from the view applied before it. After
    // each one, rows hidden behind the window's back must show again, proving that a refilter ran.
    for (const auto &[name, change] : changes) {
        hideAllRows();
        change(V());
        frm.ApplyView(false);
        EXPECT_TRUE(anyShown()) << name << ": the rows were filtered again";
    }
}

TEST_F(TopicListWindow, HistoryGrowsOnlyByAppliedViews)
{
    open();
    const int start = frm.History->Count();
    // Sorting and toggling a column each add one history entry.
    frm.SortByColumn(vcTitle);
    frm.actViewColumnExecute(vcCreated);
    EXPECT_EQ(frm.History->Count(), start + 2);
    // Back twice and forward once land on the sort entry, where Created is still hidden.
    frm.actViewBackExecute();
    frm.actViewBackExecute();
    frm.actViewForwardExecute();
    EXPECT_EQ(frm.History->Count(), start + 2) << "back and forward move within the history";
    EXPECT_EQ(V().SortOrder[0], vcTitle);
    EXPECT_FALSE(V().GetColumnVisible(vcCreated));
    // The window moving and sizing sections itself is not the user's doing.
    V().ColumnOrder = {vcTitle, vcDate, vcStatus, vcAge, vcCategory, vcModified, vcCreated};
    V().SetColumnWidth(vcDate, 90);
    // Applying a reordered layout and then sizing a section from code adds no history entry. The
    // stored Title width stays at 240, and Title is first on screen.
    frm.ApplyView(false);
    frm.TopicsHeader->resizeSection(vcTitle, 180);
    EXPECT_EQ(frm.History->Count(), start + 2);
    EXPECT_EQ(V().GetColumnWidth(vcTitle), 240) << "a width set by code is not stored";
    EXPECT_EQ(frm.TopicsHeader->visualIndex(vcTitle), 0);
}

TEST_F(TopicListWindow, UserDragAndBorderResizeAreStored)
{
    open();
    frm.resize(1000, 600);
    frm.show();
    // Mouse events reach the header only once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm, 60000));
    QHeaderView *header = frm.TopicsHeader;
    QWidget *viewport = header->viewport();
    const int count = frm.History->Count();

    // Drag the Date column's right border 40 pixels to the right.
    const int border = header->sectionViewportPosition(vcDate) + header->sectionSize(vcDate) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(border, y));
    QTest::mouseMove(viewport, QPoint(border + 20, y));
    QTest::mouseMove(viewport, QPoint(border + 40, y));
    EXPECT_EQ(frm.History->Count(), count) << "stored on release, not while dragging";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(border + 40, y));
    EXPECT_EQ(V().GetColumnWidth(vcDate), 160);
    EXPECT_EQ(frm.History->Count(), count + 1);

    // Drag the Title column's header onto the far right.
    const QPoint from(header->sectionViewportPosition(vcTitle) + 20, y);
    const QPoint to(header->sectionViewportPosition(vcModified) + header->sectionSize(vcModified) - 5, y);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(viewport, from + (to - from) * step / 10);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    // The stored column order must agree with the header's position for Title. A position other
    // than 1 shows that it moved, and the stored order must still be a permutation of the columns.
    EXPECT_EQ(V().GetColumnOrder(header->visualIndex(vcTitle)), vcTitle);
    EXPECT_NE(header->visualIndex(vcTitle), 1);
    EXPECT_EQ(frm.History->Count(), count + 2);
    EXPECT_TRUE(IsColumnPermutation(V().ColumnOrder));
}

TEST_F(TopicListWindow, StoredWidthsAreClampedBeforeTheyReachTheHeader)
{
    open();
    // Widths outside the limits go through the same clamp as ClampColumnWidth: Status 400 becomes
    // 32 and Category 5 becomes 70.
    V().SetColumnWidth(vcStatus, 400);
    V().SetColumnWidth(vcCategory, 5);
    frm.ApplyView(false);
    EXPECT_EQ(frm.TopicsHeader->sectionSize(vcStatus), 32);
    EXPECT_EQ(frm.TopicsHeader->sectionSize(vcCategory), 70);
}

TEST_F(TopicListWindow, RefilterScopesResultCountsAndTimeline)
{
    open();
    // Completed topics only: all rows are filtered, some end hidden.
    V().SetStatusFilter(true);
    for (TTopicStatus s : {tsNone, tsInProgress, tsWaiting})
        V().SetStatusShown(s, false);
    frm.ApplyView(true);
    int complete = 0;
    for (const TTopicNodeData &row : frm.TopicsModel->Rows())
        complete += row.Topic->Status() == tsComplete;
    ASSERT_GT(complete, 0);
    ASSERT_LT(complete, rows());
    EXPECT_EQ(visible(), complete);
    // Only complete topics show, so none are counted as unfinished.
    EXPECT_EQ(frm.UnfinishedCount, 0);
    // Refiltering everything returns true here, as rows stay hidden. In this test, true comes back
    // exactly where the refiltered scope leaves a row hidden.
    EXPECT_TRUE(frm.RefilterTopics(2));

    // This clears the filter in the view only; nothing is refiltered until the calls below.
    V().ClearFilter();
    // Scope 0: only the focused row is filtered again.
    frm.Topics->setCurrentIndex(viewIndex(0, 0));
    // FocusedRow is a source row index, so it is compared with indexes into Rows.
    const int focused = frm.FocusedRow();
    hideAllRows();
    // Only the focused row is refiltered; every other row stays as hideAllRows left it.
    EXPECT_FALSE(frm.RefilterTopics(0));
    for (int i = 0; i < rows(); ++i)
        EXPECT_EQ(frm.TopicsModel->Rows()[size_t(i)].Shown, i == focused) << i;
    EXPECT_EQ(visible(), 1);
    // UnfinishedCount follows the shown rows, so only the focused row can count.
    EXPECT_EQ(frm.UnfinishedCount, frm.TopicsModel->Rows()[size_t(focused)].Topic->Status() != tsComplete ? 1 : 0);
    EXPECT_TRUE(frm.RefilterTopics(2) == false);

    // Scope 1: the selected rows.
    frm.Topics->selectionModel()->select(viewIndex(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    frm.Topics->selectionModel()->select(viewIndex(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const int selectedA = frm.TopicsProxy->mapToSource(viewIndex(2, 0)).row();
    const int selectedB = frm.TopicsProxy->mapToSource(viewIndex(5, 0)).row();
    V().TitleFilter = tfIs;
    V().TitleFilterText = QStringLiteral("nothing matches this");
    // A title that matches nothing hides exactly the two selected rows; the rest keep their shown
    // state.
    EXPECT_TRUE(frm.RefilterTopics(1));
    for (int i = 0; i < rows(); ++i)
        EXPECT_EQ(frm.TopicsModel->Rows()[size_t(i)].Shown, i != selectedA && i != selectedB) << i;
    V().ClearFilter();
    // Filter cleared and all rows refiltered, so the timeline counts below start from every row.
    frm.RefilterTopics(2);

    // A date filter hides rows but the timeline still counts every row that passes the other filters.
    std::vector<uint32_t> counts;
    for (int year = frm.Timeline->MinYear(); year <= frm.Timeline->MaxYear(); ++year)
        counts.push_back(frm.Timeline->GetYearCount(year));
    // The date filter hides rows, but each year's count stays as before. The handles sit at 1960
    // and 1962, the Date header is marked as filtered, the filter action is checked, and the
    // progress bar is hidden again.
    frm.TimelineToDateFilter(1960, 1962);
    EXPECT_LT(visible(), rows());
    for (int year = frm.Timeline->MinYear(); year <= frm.Timeline->MaxYear(); ++year)
        EXPECT_EQ(frm.Timeline->GetYearCount(year), counts[size_t(year - frm.Timeline->MinYear())]) << year;
    EXPECT_EQ(frm.Timeline->FilterMin(), 1960);
    EXPECT_EQ(frm.Timeline->FilterMax(), 1962);
    EXPECT_TRUE(frm.TopicsModel->FilterMarks()[vcDate]);
    EXPECT_TRUE(frm.actViewFilter->isChecked());
    EXPECT_FALSE(frm.Progress->isVisible());
}

TEST_F(TopicListWindow, TimelineHiddenWithoutLifeSpan)
{
    // A project with neither a birthdate nor a deathdate has no timeline, only the label.
    TProjectOptions noLifeSpan;
    noLifeSpan.Birthdate = {};
    noLifeSpan.Deathdate = {};
    open(noLifeSpan);
    EXPECT_FALSE(frm.Timeline->isVisibleTo(&frm));
    EXPECT_TRUE(frm.lblNoTimeline->isVisibleTo(&frm));
    // The spy counts runs of the options command. A modal hook cancels the dialog so the click
    // returns.
    QSignalSpy options(frm.actFileOptions, &QAction::triggered);
    frm.actFileOptions->setEnabled(true);
    int dialogs = 0;
    WhenModal<TfrmProjectOptions>([&](TfrmProjectOptions *d) {
        ++dialogs;
        d->btnCancel->click();
    });
    frm.lblNoTimelineClick();
    EXPECT_EQ(options.count(), 1);
    EXPECT_EQ(dialogs, 1) << "the link opens the project options";
    // With the command disabled the label does nothing and loses its underline.
    frm.actFileOptions->setEnabled(false);
    frm.lblNoTimelineClick();
    EXPECT_EQ(options.count(), 1) << "a link only while the command can run";
    EXPECT_FALSE(frm.lblNoTimeline->font().underline());
}

TEST_F(TopicListWindow, QuickFilterFromThePopupOnTheClickedColumn)
{
    open();
    frm.resize(1000, 600);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm, 60000));
    // The Category cell of screen row 3. Row 0 is selected first so that the test can see the
    // popup replace the selection.
    const QRect cell = frm.Topics->visualRect(viewIndex(3, vcCategory));
    frm.Topics->selectionModel()->select(viewIndex(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Opening the popup on the cell focuses row 3, records the column and selects that row alone.
    ASSERT_TRUE(frm.TopicsGetPopupMenu(cell.center()));
    EXPECT_EQ(frm.PopupColumn, int(vcCategory));
    EXPECT_EQ(frm.Topics->currentIndex().row(), 3);
    EXPECT_FALSE(frm.Topics->selectionModel()->isRowSelected(0, {})) << "the clicked row alone is selected";
    TWFTopic *topic = frm.FocusedTopic();
    // Building the popup names the quick filter after the focused topic's value in the popup
    // column, with "Unfiled" when it has no category.
    frm.popupTopicsPopup();
    const QString category = topic->Category() ? topic->Category()->Title() : QStringLiteral("Unfiled");
    EXPECT_EQ(frm.itmTopicsQuickFilter->text(), QStringLiteral("&Quick Filter (Category = ") + category + QLatin1Char(')'));
    // The quick filter sets a category filter, so every visible topic shares the focused topic's
    // category.
    frm.itmTopicsQuickFilterClick();
    EXPECT_TRUE(V().HasCategoryFilter());
    for (int i = 0; i < visible(); ++i)
        EXPECT_EQ(topicAt(i)->Category(), topic->Category());
    EXPECT_TRUE(frm.TopicsModel->FilterMarks()[vcCategory]);
    // Removing the filter brings back every row and unchecks the filter action.
    frm.RemoveFilter();
    EXPECT_EQ(visible(), rows());
    EXPECT_FALSE(frm.actViewFilter->isChecked());
}

TEST_F(TopicListWindow, FocusMarksTheTimelineAndDoubleClickEdits)
{
    open();
    frm.Topics->setCurrentIndex(viewIndex(10, 0));
    const TFlexDateRange range = frm.FocusedTopic()->DateRange();
    ASSERT_FALSE(IsFlexDateRangeEmpty(range)) << "row 10 of the date-sorted project is dated";
    const TFlexDateSegments segments = FlexDateRangeToSegments(range);
    // The year of the focused range's first segment, FromDay divided by 10000, must be marked on
    // the timeline.
    EXPECT_TRUE(frm.Timeline->GetYearMarked(int(segments.front().FromDay / 10000)));
    QSignalSpy edit(frm.actTopicsEdit, &QAction::triggered);
    // A double-click on row 12 moves the current row there and runs the edit command; the editor
    // hook set in open returns at once.
    frm.TopicsDblClick(viewIndex(12, 1));
    EXPECT_EQ(edit.count(), 1);
    EXPECT_EQ(frm.Topics->currentIndex().row(), 12);
}

TEST_F(TopicListWindow, DescendingModifiedListsNewestFirst)
{
    open();
    // The first click sorts ascending; a second click on the same column turns the order
    // descending.
    frm.SortByColumn(vcModified);
    for (int i = 1; i < visible(); ++i)
        EXPECT_LE(topicAt(i - 1)->Modified(), topicAt(i)->Modified()) << i;
    frm.SortByColumn(vcModified);
    EXPECT_EQ(frm.TopicsHeader->sortIndicatorOrder(), Qt::DescendingOrder);
    for (int i = 1; i < visible(); ++i)
        EXPECT_GE(topicAt(i - 1)->Modified(), topicAt(i)->Modified()) << i;
}

TEST_F(TopicListWindow, UnreadableHomeViewKeepsTheCurrentView)
{
    open();
    // Message boxes are answered with Ok and recorded.
    ScriptedPrompts prompts(QMessageBox::Ok);
    frm.SortByColumn(vcTitle);
    // The stored data of the view with ID 1 is replaced by bytes that are not a zlib stream. The
    // test expects Home to show one prompt and leave the current view, sorted by title, in place.
    ASSERT_TRUE(frm.DataFile->Database()->Execute(QStringLiteral("UPDATE Views SET Data = ? WHERE ID = 1"),
                                                  {QByteArray("not a zlib stream")}));
    frm.actViewHomeExecute();
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(V().SortOrder[0], vcTitle);
}

TEST_F(TopicListWindow, HomeAndFavouritesReplaceTheCurrentView)
{
    open();
    frm.SortByColumn(vcTitle);
    // Home becomes the view sorted by title; a later Home brings that order back.
    frm.actViewSetAsHomeExecute();
    frm.SortByColumn(vcStatus);
    frm.actViewHomeExecute();
    EXPECT_EQ(V().SortOrder[0], vcTitle);

    // A titled view sorted by status is added to the stored favourites.
    V().Title = QStringLiteral("By status");
    frm.SortByColumn(vcStatus);
    ASSERT_TRUE(frm.DataFile->Views()->AddView(V()));
    frm.SortByColumn(vcDate);
    // The menu is rebuilt when it pops up and is expected to hold four items, the added favourite
    // last. Triggering it applies its sort.
    frm.itmViewFavoritesPopup();
    const QList<QAction *> items = frm.itmViewFavorites->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[3]->text(), QStringLiteral("By status"));
    items[3]->trigger();
    EXPECT_EQ(V().SortOrder[0], vcStatus);
    frm.itmViewFavoritesPopup();
    EXPECT_EQ(frm.itmViewFavorites->actions().size(), 4) << "rebuilt, not appended";
}

TEST_F(TopicListWindow, DeletedCategoryLeavesNoViewPointingAtIt)
{
    open();
    TWFCategory *doomed = frm.DataFile->Categories()->GetCategory(0);
    // The category goes into the filter twice along with nullptr. A sort after applying this adds
    // a later history entry, so an earlier entry still holds the category when it is deleted.
    V().AddCategory(doomed);
    V().AddCategory(nullptr);
    V().AddCategory(doomed);
    frm.ApplyView(true);
    frm.SortByColumn(vcTitle);
    frm.Topics->setCurrentIndex(viewIndex(0, 0));
    frm.popupTopicsPopup();

    // What the category editor does before it frees a category.
    frm.RemoveCategoryFromViews(doomed);
    ASSERT_TRUE(frm.DataFile->Categories()->Delete(doomed, frm.DataFile->Topics()));
    // Going back reaches the entry that listed the category twice; both copies are gone and only
    // nullptr remains.
    frm.actViewBackExecute();
    EXPECT_EQ(V().FilterCategories, (QList<TWFCategory *>{nullptr}));
    // Storing the view reads each category's ID.
    EXPECT_TRUE(frm.DataFile->Views()->SaveView(LastViewID, &V()));
    // Unfiled topics, including the doomed category's, now pass.
    for (int i = 0; i < visible(); ++i)
        EXPECT_EQ(topicAt(i)->Category(), nullptr);
    EXPECT_GT(visible(), 0);
}

TEST_F(TopicListWindow, ListOperationsForOtherWindows)
{
    open();
    // The window serves other windows through this interface.
    TTopicListOps &ops = frm;
    // Inside a batch the status text waits: after two additions it still says 40. EndBatch updates
    // it and selects both new rows.
    ops.BeginBatch();
    TWFTopic *a = frm.DataFile->Topics()->Add(QStringLiteral("Imported A"), nullptr, {}, tsNone);
    TWFTopic *b = frm.DataFile->Topics()->Add(QStringLiteral("Imported B"), nullptr, {}, tsNone);
    ops.AddTopicRow(a, false);
    ops.AddTopicRow(b, false);
    EXPECT_EQ(frm.lblStatusText->text(), QStringLiteral("40 topics")) << "once per batch";
    ops.EndBatch();
    EXPECT_EQ(frm.lblStatusText->text(), QStringLiteral("42 topics"));
    EXPECT_EQ(frm.Topics->selectionModel()->selectedRows().size(), 2);

    V().TitleFilter = tfBeginsWith;
    V().TitleFilterText = QStringLiteral("Imported");
    frm.ApplyView(true);
    int seen = 0;
    // Only shown rows are visited, and returning true continues the visit.
    ops.VisitVisibleRows([&](TWFTopic *t) {
        EXPECT_TRUE(t == a || t == b);
        ++seen;
        return true;
    });
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(ops.VisibleRowCount(), 2);
    int all = 0;
    // The visitor returns false on its fifth call, so the visit stops there.
    ops.VisitRows([&](TWFTopic *) { return ++all < 5; });
    EXPECT_EQ(all, 5) << "a visitor may stop early";

    // Deleting a leaves 41 rows, and only b passes the title filter.
    ops.DeleteTopicRows({a});
    EXPECT_EQ(rows(), 41);
    EXPECT_EQ(ops.VisibleRowCount(), 1);

    TWFTopic *c = frm.DataFile->Topics()->Add(QStringLiteral("Editor's new topic"), nullptr, {}, tsNone);
    // Outside a batch, a row added with focus takes the focus and the whole selection.
    ops.AddTopicRow(c, true);
    EXPECT_EQ(frm.FocusedTopic(), c);
    EXPECT_EQ(frm.Topics->selectionModel()->selectedRows().size(), 1);
    frm.ApplySort();
    // The new topic's title does not begin with "Imported", so refiltering the focused row hides
    // it and returns true.
    EXPECT_TRUE(frm.RefilterTopics(0)) << "the filter hides the new topic";
    // CurrentView hands out the history's current view itself, not a copy.
    EXPECT_EQ(&ops.CurrentView(), &V());
}

// The rows of a batch join the list together, in one insertion, selected as one range; whoever reads
// the list inside the batch sees them, and a reload inside it forgets them with the topics they showed.
TEST_F(TopicListWindow, BatchRowsJoinTheListInOneInsertion)
{
    open();
    TTopicListOps &ops = frm;
    std::vector<TWFTopic *> added;
    // The 500 topics go into the store before the batch starts, so only row additions happen
    // inside it.
    for (int i = 0; i < 500; ++i)
        added.push_back(frm.DataFile->Topics()->Add(QStringLiteral("Imported %1").arg(i), nullptr, {}, tsNone));
    QSignalSpy inserted(frm.TopicsModel, &QAbstractItemModel::rowsInserted);
    QSignalSpy selectionChanges(frm.Topics->selectionModel(), &QItemSelectionModel::selectionChanged);
    ops.BeginBatch();
    for (TWFTopic *topic : added)
        ops.AddTopicRow(topic, false);
    ops.EndBatch();
    // All 500 rows arrive in one insertion, and the selection changes at most twice.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_LE(selectionChanges.count(), 2) << "cleared, then the new rows selected at once";
    EXPECT_EQ(frm.Topics->selectionModel()->selection().size(), 1) << "one range";
    std::vector<TWFTopic *> selected;
    for (const QModelIndex &index : frm.Topics->selectionModel()->selectedRows())
        selected.push_back(frm.TopicsModel->Rows()[size_t(frm.TopicsProxy->mapToSource(index).row())].Topic);
    std::sort(selected.begin(), selected.end());
    std::vector<TWFTopic *> expected = added;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
    // 40 generated rows plus 500 new ones, all shown until a filter runs.
    EXPECT_EQ(visible(), 540) << "new rows show until they are filtered";
    EXPECT_EQ(frm.lblStatusText->text(), QStringLiteral("540 topics"));

    // Read inside a batch: the rows added so far are there.
    TWFTopic *late = frm.DataFile->Topics()->Add(QStringLiteral("Late"), nullptr, {}, tsNone);
    ops.BeginBatch();
    ops.AddTopicRow(late, false);
    bool found = false;
    // The visitor stops as soon as it reaches the late row, so found reports whether a row added
    // inside the open batch is visible to readers.
    ops.VisitRows([&](TWFTopic *t) { return !(found = t == late); });
    EXPECT_TRUE(found);
    ops.DeleteTopicRows({late});
    ops.EndBatch();
    // Adding and deleting within one batch leaves the count at 540.
    EXPECT_EQ(rows(), 540);

    // A reload inside a batch (a lost import): the waiting row goes with the topic it showed.
    TWFTopic *lost = frm.DataFile->Topics()->Add(QStringLiteral("Lost"), nullptr, {}, tsNone);
    ops.BeginBatch();
    ops.AddTopicRow(lost, false);
    // The topic leaves the store while its row is still waiting in the batch. The reload must drop
    // that row, so the rows match the store's count and the topic has no row.
    frm.DataFile->Topics()->Remove(lost);
    ops.ReloadTopicRows();
    ops.EndBatch();
    EXPECT_EQ(rows(), frm.DataFile->Topics()->Count());
    EXPECT_EQ(frm.TopicsModel->RowOf(lost), -1);
}

TEST_F(TopicListWindow, NoStatementRunsWhileManyRowsAreSortedFilteredAndPainted)
{
    TProjectOptions options;
    // 100,000 topics, so any per-row query would show up clearly.
    options.Topics = 100000;
    open(options);
    frm.resize(1000, 700);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm, 60000));
    int statements = 0;
    sqlite3 *db = frm.DataFile->Database()->Handle();
    ASSERT_NE(db, nullptr);
    // SQLITE_TRACE_STMT calls the callback as each statement runs; the counter is passed in as the
    // context pointer.
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT,
                     [](unsigned, void *context, void *, void *) {
                         ++*static_cast<int *>(context);
                         return 0;
                     },
                     &statements);
    // Sorts, a title filter, a category filter, a timeline date filter, a column change, an apply
    // and a full paint of the viewport.
    frm.SortByColumn(vcCategory);
    frm.SortByColumn(vcTitle);
    V().TitleFilter = tfContains;
    V().TitleFilterText = QStringLiteral("Summer");
    V().AddCategory(frm.DataFile->Categories()->GetCategory(1));
    frm.TimelineToDateFilter(1960, 1990);
    V().SetColumnVisible(vcCreated, true);
    frm.ApplyView(true);
    frm.Topics->viewport()->grab();
    // Tracing is switched off before the counter goes out of scope.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    EXPECT_EQ(statements, 0);
    EXPECT_EQ(rows(), 100000);
    EXPECT_GT(visible(), 0);
}

TEST_F(TopicListWindow, AHeaderClickIsOneStepOfTheHistory)
{
    open();
    frm.resize(1000, 600);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm, 60000));
    QWidget *viewport = frm.TopicsHeader->viewport();
    const int y = frm.TopicsHeader->height() / 2;
    const int count = frm.History->Count();
    // Sorting by a column whose title widths change, so the re-sort may size columns while the mouse is down.
    for (int column : {int(vcTitle), int(vcCategory), int(vcTitle)}) {
        // Each click lands in the middle of the section: Title, then Category, then Title again.
        const int x = frm.TopicsHeader->sectionViewportPosition(column) + frm.TopicsHeader->sectionSize(column) / 2;
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(x, y));
    }
    // Three clicks add three history entries. ColumnResized stays false, so column sizing done
    // during a re-sort is not taken as a user resize.
    EXPECT_EQ(frm.History->Count(), count + 3) << "one entry per click";
    EXPECT_EQ(V().SortOrder[0], vcTitle);
    EXPECT_FALSE(frm.ColumnResized);
    // One Go Back undoes one click.
    QTest::keyClick(frm.Topics, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(V().SortOrder[0], vcCategory);
    // One more step returns to the first Title click. That click moved Title before the default
    // order's Date, so Date is second.
    QTest::keyClick(frm.Topics, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(V().SortOrder[0], vcTitle);
    EXPECT_EQ(V().SortOrder[1], vcDate);
}

TEST_F(TopicListWindow, HiddenColumnsLeaveNoGapWhereTheyStood)
{
    open();
    frm.resize(1100, 600);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm, 60000));
    // Views that hide a column in the middle and show one at the end, applied after views that did not,
    // as reopening a project whose last view was stored that way does.
    const struct {
        std::vector<TViewColumn> hidden, shown;
    } layouts[] = {
        {{vcAge}, {vcCreated}},
        {{vcAge, vcCategory}, {vcCreated}},
        {{}, {vcCreated}},
        {{vcDate, vcModified}, {vcCreated, vcAge}},
    };
    // Each layout is tried twice: once applied directly and resorted, and once stored as the last
    // view and reloaded.
    for (const auto &layout : layouts) {
        for (int round = 0; round < 2; ++round) {
            // The default layout is applied first, so each round changes columns from a view that
            // showed them all in place.
            V().Reset();
            frm.ApplyView(true);
            for (TViewColumn c : layout.hidden)
                V().SetColumnVisible(c, false);
            for (TViewColumn c : layout.shown)
                V().SetColumnVisible(c, true);
            if (round == 1) {
                // Through the project's stored last view, as on reopening.
                ASSERT_TRUE(frm.DataFile->Views()->SaveFixedView(LastViewID, &V()));
                frm.ClearTopicList();
                frm.ShowProject();
            } else {
                frm.ApplyView(true);
                // A new order of the rows lays the header out again.
                frm.SortByColumn(vcTitle);
                // Two clicks on Title toggle it to descending, so the rows are sorted twice.
                frm.SortByColumn(vcTitle);
            }
            // Pending layout events run before the header is measured.
            QCoreApplication::processEvents();
            // Every visible column starts where the one before it on the screen ends, and no hidden
            // column takes any room.
            int expected = 0;
            // Walking the screen positions in order, hidden sections must take no width. Each
            // visible section must start at the running total, with its stored width after
            // clamping, and the header's length must equal the final total.
            for (int position = 0; position < ViewColumnCount; ++position) {
                const int column = frm.TopicsHeader->logicalIndex(position);
                if (frm.TopicsHeader->isSectionHidden(column)) {
                    EXPECT_EQ(frm.Topics->columnWidth(column), 0) << column;
                    continue;
                }
                EXPECT_EQ(frm.TopicsHeader->sectionPosition(column), expected) << "column " << column;
                EXPECT_EQ(frm.TopicsHeader->sectionSize(column),
                          ClampColumnWidth(column, V().GetColumnWidth(TViewColumn(column))))
                    << "column " << column;
                expected += frm.TopicsHeader->sectionSize(column);
            }
            EXPECT_EQ(frm.TopicsHeader->length(), expected);
        }
    }
}

// A selection in several pieces, made with the keyboard and the mouse as a user makes it, stays on the
// same topics through every sort, with the focus on the same topic, and is held as one range per run of
// neighbouring rows; also when a filter hides rows between the selected ones.
TEST_F(TopicListWindow, ASplitSelectionKeepsItsTopicsThroughSorts)
{
    open();
    frm.resize(1000, 900);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm, 60000));
    frm.Topics->setFocus();
    // The row is scrolled into view first, so its rectangle lies on screen; the click lands on the
    // Title cell.
    const auto click = [&](int viewRow, Qt::KeyboardModifiers modifiers) {
        const QModelIndex index = viewIndex(viewRow, vcTitle);
        frm.Topics->scrollTo(index);
        QTest::mouseClick(frm.Topics->viewport(), Qt::LeftButton, modifiers,
                          frm.Topics->visualRect(index).center());
    };
    // Sorted by pointer, so two selections compare equal whatever their screen order.
    const auto selectedTopics = [&] {
        std::vector<TWFTopic *> topics;
        for (const QModelIndex &index : frm.Topics->selectionModel()->selectedRows())
            topics.push_back(topicAt(index.row()));
        std::sort(topics.begin(), topics.end());
        return topics;
    };
    const struct {
        const char *what;
        bool filtered;
        std::function<void()> select;
    } cases[] = {
        {"all but one", false,
         [&] {
             // Select all, then Ctrl-click to drop row 7, leaving two runs.
             QTest::keyClick(frm.Topics, Qt::Key_A, Qt::ControlModifier);
             click(7, Qt::ControlModifier);
         }},
        {"scattered rows", false,
         [&] {
             // Runs 3–4, 10–12 and 20 in screen order.
             click(3, {});
             for (int row : {4, 10, 11, 12, 20})
                 click(row, Qt::ControlModifier);
         }},
        {"a range and a row", false,
         [&] {
             // Shift-click extends from 2 to 9, then Ctrl adds row 15.
             click(2, {});
             click(9, Qt::ShiftModifier);
             click(15, Qt::ControlModifier);
         }},
        {"all but one under a filter", true,
         [&] {
             QTest::keyClick(frm.Topics, Qt::Key_A, Qt::ControlModifier);
             click(5, Qt::ControlModifier);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        V().Reset();
        // Hides complete topics, so rows between selected ones are filtered out.
        if (c.filtered) {
            V().SetStatusFilter(true);
            V().SetStatusShown(tsComplete, false);
        }
        frm.ApplyView(true);
        ASSERT_EQ(visible() < rows(), c.filtered);
        c.select();
        const std::vector<TWFTopic *> before = selectedTopics();
        // The selection must hold more than one topic but not every visible row.
        ASSERT_GT(before.size(), 1u);
        ASSERT_LT(before.size(), size_t(visible()));
        TWFTopic *const focused = frm.FocusedTopic();
        ASSERT_NE(focused, nullptr);
        // Title twice, ascending then descending, then three other columns. After each sort the
        // same topics stay selected, the focus stays on the same topic, and no two ranges touch.
        for (int column : {int(vcTitle), int(vcTitle), int(vcCategory), int(vcStatus), int(vcDate)}) {
            frm.TopicsHeaderClick(column);
            EXPECT_EQ(selectedTopics(), before) << "after sorting by " << column;
            EXPECT_EQ(frm.FocusedTopic(), focused);
            expectMergedRanges();
        }
        // The next click starts a selection of its own, as after any sort.
        click(0, {});
        // A plain click leaves exactly one selected row.
        EXPECT_EQ(frm.Topics->selectionModel()->selectedRows().size(), 1);
    }
}

// Filtering again with a selection in two pieces keeps the selected topics that stay shown, as merged
// ranges, both when few rows come or go and when so many do that the list is laid out afresh.
TEST_F(TopicListWindow, FilteringKeepsTheSelectedTopicsThatStayShown)
{
    TProjectOptions options;
    // 300 topics give enough rows for "most rows hidden" to exceed a small change.
    options.Topics = 300;
    open(options);
    frm.resize(1000, 700);
    frm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm, 60000));
    // A set, so the comparison ignores screen order.
    const auto selectedTopics = [&] {
        std::set<TWFTopic *> topics;
        for (const QModelIndex &index : frm.Topics->selectionModel()->selectedRows())
            topics.insert(topicAt(index.row()));
        return topics;
    };
    const struct {
        const char *what;
        std::function<void()> filter;
    } cases[] = {
        {"one row hidden",
         [&] {
             // Hides row 20's topic and any other topic with the same title.
             V().TitleFilter = tfIsNot;
             V().TitleFilterText = topicAt(20)->Title();
         }},
        {"most rows hidden",
         [&] {
             // Hiding both complete and unmarked topics leaves only the other statuses.
             V().SetStatusFilter(true);
             V().SetStatusShown(tsComplete, false);
             V().SetStatusShown(tsNone, false);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The filter is cleared and applied, so each case starts with every row shown.
        V().ClearFilter();
        frm.ApplyView(true);
        frm.Topics->setFocus();
        // Select all, then Ctrl-click row 8 off, leaving every row but one selected in two pieces.
        QTest::keyClick(frm.Topics, Qt::Key_A, Qt::ControlModifier);
        const QModelIndex off = viewIndex(8, vcTitle);
        QTest::mouseClick(frm.Topics->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          frm.Topics->visualRect(off).center());
        std::set<TWFTopic *> expected = selectedTopics();
        ASSERT_EQ(expected.size(), size_t(rows() - 1));
        TWFTopic *const focused = frm.FocusedTopic();
        c.filter();
        frm.ApplyView(true);
        ASSERT_LT(visible(), rows());
        // Topics the filter hid are dropped from the expected selection.
        for (const TTopicNodeData &row : frm.TopicsModel->Rows())
            if (!row.Shown)
                expected.erase(row.Topic);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(selectedTopics(), expected);
        expectMergedRanges();
        // The focus is checked only when the focused topic's row is still shown.
        if (frm.TopicsModel->Row(frm.TopicsModel->RowOf(focused)).Shown) {
            EXPECT_EQ(frm.FocusedTopic(), focused);
        }
    }
}
