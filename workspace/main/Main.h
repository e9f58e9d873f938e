#pragma once
// The main window: the topic list of the open project with its views (columns, sort order, filter),
// the back/forward history, home and favourite views, the quick filter, the timeline above the list
// and the status bar; and the program's commands that exist so far (search for projects, About,
// Exit), offering the welcome dialog when it first becomes active with no project open.

#include "workspace/app/Resample.h"
#include "workspace/app/TopicListOps.h"
#include "workspace/main/TopicList.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>

class QAction;
class QDockWidget;
class QMenu;
class QProgressBar;
class QTreeView;
class TTimeline;
class TWFDataFile;
class TWFViewHistory;

// The list's header: tells when the user lets go of the mouse, so a border drag is stored once, on
// release, and only when the user made it.
class TTopicsHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TTopicsHeader(QWidget *parent = nullptr);
    bool Pressed() const { return FPressed; }

signals:
    void mouseReleased();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool FPressed = false;
};

// A status text cut with an ellipsis when the panel is too narrow.
class TElidedLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *e) override;
};

class TfrmMain : public QMainWindow, public TTopicListOps
{
    Q_OBJECT
public:
    explicit TfrmMain(const QStringList &Arguments = {}, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The project, open or not, for the whole run; the view history whose current view is the view shown.
    std::unique_ptr<TWFDataFile> FDataFile;
    TWFDataFile *DataFile = nullptr;
    std::unique_ptr<TWFViewHistory> History;
    // The view as last applied; none before the first ApplyView of a project.
    std::unique_ptr<TWFView> AppliedView;
    // The current view with the quick filter of the popup menu's column added.
    std::unique_ptr<TWFView> QuickFilterView;
    int PopupColumn = 0;
    bool ColumnResized = false;
    // Visible rows whose topic is not completed.
    int UnfinishedCount = 0;

    QAction *actFileSearch = nullptr;
    QAction *actFileExit = nullptr;
    QAction *actHelpAbout = nullptr;
    QAction *actHelpWebSite = nullptr;
    // Run by the list and the timeline label; their handlers belong to the project commands.
    QAction *actTopicsEdit = nullptr;
    QAction *actFileOptions = nullptr;

    QAction *actViewBack = nullptr;
    QAction *actViewForward = nullptr;
    QAction *actViewHome = nullptr;
    QAction *actViewFilter = nullptr;
    QAction *actViewAddToFavorites = nullptr;
    QAction *actViewOrganizeFavorites = nullptr;
    QAction *actViewSetAsHome = nullptr;
    std::array<QAction *, ViewColumnCount> actViewColumn{}; // actViewColumnTitle … actViewColumnStatus by tag
    std::array<QAction *, ViewColumnCount> actViewSort{};   // actViewSortTitle … actViewSortStatus by tag

    QMenu *mnuView = nullptr;
    QMenu *mnuTopics = nullptr;
    QMenu *itmViewFavorites = nullptr;
    QMenu *popupHeader = nullptr; // the View menu's Columns submenu
    QMenu *mnuViewSort = nullptr;
    QMenu *popupTopics = nullptr;
    QAction *itmTopicsQuickFilter = nullptr;
    QAction *itmTopicsFilter = nullptr;

    QTreeView *Topics = nullptr;
    TTopicsHeader *TopicsHeader = nullptr;
    TTopicListModel *TopicsModel = nullptr;
    TTopicListProxy *TopicsProxy = nullptr;
    TTopicListDelegate *TopicsDelegate = nullptr;
    QDockWidget *barTimeline = nullptr;
    TTimeline *Timeline = nullptr;
    QLabel *lblNoTimeline = nullptr;
    TElidedLabel *lblStatusText = nullptr; // panel 0 of Status
    QProgressBar *Progress = nullptr;      // panel 1 of Status
    TImageList StatusIcons;
    QPixmap BlankIcon;

    // Offers the welcome dialog and acts on the choice.
    void ShowWelcome();
    QStringList RecentFiles() const { return FRecent; }

    // The open project's topics into the list (one row each, in list order, at once), the stored last
    // view as the current view, the timeline set up and the view applied.
    void ShowProject();
    // Empties and hides the list and the timeline and clears the history.
    void ClearTopicList();

    void ApplyView(bool PushHistory);
    void ApplySort();
    // Filters the rows of the scope again (0 the focused row, 1 the selected rows, 2 all rows); true
    // when a row of the scope ends up hidden.
    bool RefilterTopics(int Scope);
    void SortByColumn(int Column);
    void RemoveFilter();
    void SetupTimeline();
    void TimelineToDateFilter(int Lower, int Upper);
    void UpdateStatusText();
    void ShowProgress(int Position, int Max);

    // The list's own events, public so the commands of the window and tests can run them.
    void TopicsHeaderClick(int Column);
    void TopicsHeaderDragged();
    void TopicsColumnResize(int Column);
    void TopicsHeaderMouseUp();
    void TopicsDblClick(const QModelIndex &index);
    void TopicsFocusChanged();
    void TopicsStructureChange();
    // Whether a menu shows for a right click at pos (viewport coordinates); selects the row under it.
    bool TopicsGetPopupMenu(const QPoint &pos);
    void popupTopicsPopup();
    void itmTopicsQuickFilterClick();
    void itmTopicsFilterClick();
    void itmViewFavoritesPopup();
    void itmViewSelectFavoriteClick(qint64 ID);
    void lblNoTimelineClick();

    void actViewBackExecute();
    void actViewForwardExecute();
    void actViewHomeExecute();
    void actViewSetAsHomeExecute();
    void actViewFilterExecute();
    void actViewAddToFavoritesExecute();
    void actViewOrganizeFavoritesExecute();
    void actViewColumnExecute(int Tag);
    void actViewSortExecute(int Tag);

    // The source row of the focused row, or -1; its topic, or null.
    int FocusedRow() const;
    TWFTopic *FocusedTopic() const;

    // TTopicListOps
    void AddTopicRow(TWFTopic *topic, bool focus) override;
    void BeginBatch() override;
    void EndBatch() override;
    void VisitRows(const std::function<bool(TWFTopic *topic)> &visit) const override;
    void VisitVisibleRows(const std::function<bool(TWFTopic *topic)> &visit) const override;
    int VisibleRowCount() const override;
    void DeleteTopicRow(const TWFTopic *topic) override;
    void ReshowView() override;
    void SortAndFilterSelected() override;
    TWFView &CurrentView() override;
    void RemoveCategoryFromViews(const TWFCategory *category) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateTopicList();
    void CreateViewActions();
    void FormActivate();
    void actFileSearchExecute();
    void actHelpAboutExecute();
    void actHelpWebSiteExecute();
    void BeginListUpdate();
    void EndListUpdate();
    void UpdateNoTimelineLink();
    void UpdateViewActions();
    // Copies a stored view into the current view; false (and a message) when it cannot be read.
    bool LoadStoredView(qint64 ID);
    TFlexDate Birthdate() const;

    QStringList FArguments;
    QStringList FRecent;
    bool FActivated = false;
    int FUpdateDepth = 0;
    int FBatchDepth = 0;
    bool FStatusPending = false;
    // Header changes made by the window itself, which are not the user's.
    bool FHeaderByCode = false;
    // The applied copy lost a category of its filter, so the next ApplyView filters whatever it finds.
    bool FFilterStale = false;
    QElapsedTimer FProgressPainted;
};

extern TfrmMain *frmMain;
