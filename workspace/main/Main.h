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
#include <QMenu>
#include <QStyleOptionMenuItem>
#include <QStringList>

#include <array>
#include <functional>
#include <random>
#include <memory>

class QAction;
class QToolBar;
class TfrmNewProject;
class QToolButton;
class TfrmWelcome;
class TfrmEditor;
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
    // The user is moving the mouse with the left button held: a section resized now is the user's
    // border drag. A click that re-sorts the list also resizes sections while the button is down,
    // and that is not the user's.
    bool Dragging() const { return FPressed && FMoving; }

signals:
    void mouseReleased();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool FPressed = false;
    bool FMoving = false;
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

// A menu whose items may carry their own text colour (the category colours) in the property
// ItemColorProperty, used while an item is drawn in its plain state (not highlighted, not disabled).
class TColoredMenu : public QMenu
{
public:
    using QMenu::QMenu;
    static constexpr const char *ItemColorProperty = "itemColor";
    // How the item is drawn now.
    QStyleOptionMenuItem ItemStyle(const QAction *action) const;

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};

// The recent-projects list holds at most this many full paths.
inline constexpr int MaxRecent = 6;

// Text shown in a menu item as typed: an ampersand in a caption would otherwise mark a mnemonic.
QString MenuText(const QString &Text);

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

    bool FirstActivation = true;

    QAction *actFileNew = nullptr;
    QAction *actFileOpen = nullptr;
    QAction *actFileClose = nullptr;
    QAction *actFileCompact = nullptr;
    QAction *actFileBackup = nullptr;
    QAction *actFileRestore = nullptr;
    QAction *actFileRename = nullptr;
    QAction *actFileDelete = nullptr;
    QAction *actTopicsAdd = nullptr;
    QAction *actTopicsDelete = nullptr;
    QAction *actTopicsRandom = nullptr;
    QAction *actTopicsAddJournal = nullptr;
    QAction *actToolsPublisher = nullptr;
    QAction *actFileImportYearbox = nullptr;
    QAction *actFileImportGenealogy = nullptr;
    QAction *actFileImportTextData = nullptr;
    QAction *actFileExport = nullptr;
    QAction *actTopicsEditCategories = nullptr;
    QAction *actToolsProgramOptions = nullptr;
    QAction *actHelpHelp = nullptr;
    QAction *actHelpWhatsThis = nullptr;
    QAction *actHelpSupport = nullptr;
    QAction *itmFilePublish = nullptr;
    QMenu *mnuFile = nullptr;
    QMenu *itmFileMRU = nullptr; // the recent projects, shown inline in the File menu
    TColoredMenu *itmTopicsChangeCategory = nullptr;
    QMenu *itmTopicsChangeStatus = nullptr;
    QToolBar *barToolbar = nullptr;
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
    // Shows or hides the timeline's dock; the choice outlives the project and the run (stored with the
    // window's placement), since the dock's own close button is the only other way to hide it.
    QAction *actViewTimeline = nullptr;
    bool TimelineWanted = true;
    // Shows the dock when a project is open and the user wants it.
    void UpdateTimelineDock();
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

    // Offers the welcome dialog until a project is open or the user leaves; acts on each choice.
    void ShowWelcome();
    QStringList RecentFiles() const { return FRecent; }
    // Shows the welcome dialog modally; tests replace it to pick a choice.
    std::function<void(TfrmWelcome &)> ExecWelcome;
    // Shows the topic editor modally; tests replace it to act in the editor instead.
    std::function<void(TfrmEditor &)> ExecEditor;
    // The generator of the random topic; seeded once per window, tests seed it themselves.
    std::mt19937_64 Random;

    // Projects.
    static QString MapOldExtension(const QString &FileName);
    // Opens FileName as the project shown. Only New passes Create: any other missing file is reported
    // and dropped from the recent list. True when the project ended up open.
    bool OpenProject(const QString &FileName, bool Create = false);
    void CloseProject();
    void RestoreAndOpen(const QString &BackupFile);
    // Recomputes which commands may run; called after every change of state.
    void UpdateActions();
    void AddRecent(const QString &FileName);
    void RemoveRecent(const QString &FileName);

    void actFileNewExecute();
    void actFileOpenExecute();
    void actFileCloseExecute();
    void actFileCompactExecute();
    void actFileBackupExecute();
    void actFileRestoreExecute();
    void actFileRenameExecute();
    void actFileDeleteExecute();
    void MRUListClick(const QString &FileName);

    // Topic commands.
    // Where the topic editor comes in: Add and Journal create a topic here, Edit reloads its row.
    // Returns the topic added or edited, or null.
    TWFTopic *OpenEditor(TWFTopic *topic, const QString &Caption, bool Journal = false);
    void actTopicsAddExecute();
    void actTopicsAddJournalExecute();
    void actTopicsEditExecute();
    void actTopicsDeleteExecute();
    void actTopicsRandomExecute();
    void itmTopicsChangeStatusPopup();
    void itmTopicsChangeStatusDoClick(int Status);
    void itmTopicsChangeCategoryPopup();
    void itmTopicsChangeCategoryDoClick(qint64 ID);
    // Asks Question when Hidden and removes the filter on Yes.
    void FilterQuestion(bool Hidden, const QString &Question);
    // Makes the topic's row, when it is shown, the one selected and focused row; scrolls the focused row
    // into view.
    void FocusTopicRow(const TWFTopic *topic);
    void actFileSearchExecute();
    // Text import and list export (MainImportText.cpp).
    void actFileImportTextDataExecute();
    void actFileExportExecute();
    void actFileExportSaveDialogTypeChange(int FileType, QString &FileName, QString &DefaultExt);
    // Writes the list into FileName as the type says; false (the user told) when it could not.
    bool actFileExportAccept(const QString &FileName, int FileType);
    void actToolsPublisherExecute();
    // Yearbox import (MainImportYearbox.cpp).
    void actFileImportYearboxExecute();
    void actFileImportGenealogyExecute();

    // Project set-up: categories, project options and the new-project wizard (MainSetup.cpp).
    void actTopicsEditCategoriesExecute();
    void actFileOptionsExecute();
    // Runs the new-project wizard over the project just created.
    void RunNewProjectWizard();
    // Gives the new-project wizard the two import wizards it hands over to.
    void ConnectSetupImports();
    // Shows the new-project wizard modally; tests replace it to drive the pages.
    std::function<void(TfrmNewProject &)> ExecNewProject;
    // The import wizards the new-project wizard hands over to; empty until those wizards are part of
    // the program, and the wizard then passes their pages by.
    std::function<void(TWFDataFile *)> NewProjectImportGenealogy;
    std::function<void(TWFDataFile *)> NewProjectImportYearboxes;
    // Replace the project search and the trash in tests; empty = the real ones.
    std::function<QString()> SearchProjects;
    std::function<bool(const QString &)> MoveToTrash;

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
    // As ShowProgress, and the whole window is painted with the bar, so that a long piece of work that
    // never returns to the event loop leaves no stale image (the question before it) on the window.
    void ShowProgressAndRepaint(int Position, int Max);
    // The least time in milliseconds between two paints of the progress of long work; tests set 0 to
    // see every step.
    int ProgressPaintInterval = 50;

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
    void DeleteTopicRows(const std::vector<TWFTopic *> &topics) override;
    void ReloadTopicRows() override;
    void ReshowView() override;
    void SortAndFilterSelected() override;
    TWFView &CurrentView() override;
    void RemoveCategoryFromViews(const TWFCategory *category) override;

    // The window's pictures, tool bar, status tips and "What's this?" help (MainLook.cpp).
    void SetupLook();
    QToolButton *btnFavorites = nullptr; // the tool bar's drop-down of the favourite views
    QAction *actHelpContext = nullptr;   // F1: the help page of the focused control
    QAction *actTopicDumpToFile = nullptr;
    QAction *actTopicGetFromDump = nullptr;
    void actHelpWhatsThisExecute();
    void actHelpContextExecute();
    // Whether a right click on control offers "What's this?": only where the control has no menu of
    // its own, never on the topic list.
    bool WhatsThisPopup(const QWidget *control) const;
    void actToolsProgramOptionsExecute();
    // The dump of the focused topic's document, in the user's data folder.
    static QString TopicDumpFileName();
    void actTopicDumpToFileExecute();
    void actTopicGetFromDumpExecute();
    // The export's records: the visible columns' captions, then the visible rows in display order.
    std::vector<QStringList> ExportRecords() const;
    // What follows every import that added selected rows: the list sorted, the imported rows filtered
    // with the filter question, the status text, the selection cleared, and the memory the import freed
    // given back.
    void FinishImport();
    // What follows a change of the project's options: the timeline and the age texts and filters
    // follow the new dates.
    void ProjectOptionsChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    void FormActivate();

private:
    void CreateTopicList();
    void CreateViewActions();
    void CreateProjectActions();
    void UpdateRecentMenu();
    // The welcome choices; false when the user cancelled the dialog it showed.
    bool FileNew();
    bool FileOpen();
    // The project is no longer connected to its file (a compaction that could not open it again): the
    // window closes it without writing to it, says why and offers the welcome choices.
    void LetProjectGo(const QString &why);
    void FileSearch();
    bool FClosing = false;
    std::vector<TWFTopic *> SelectedTopicsInOrder() const;
    void actHelpAboutExecute();
    void actHelpWebSiteExecute();
    void BeginListUpdate();
    void EndListUpdate();
    // One row for each of the open project's topics, in list order, in place of the list's rows.
    void LoadTopicRows();
    void UpdateNoTimelineLink();
    void UpdateViewActions();
    // Copies a stored view into the current view; false (and a message) when it cannot be read.
    bool LoadStoredView(qint64 ID);
    TFlexDate Birthdate() const;

    QStringList FArguments;
    QStringList FRecent;
    int FUpdateDepth = 0;
    int FBatchDepth = 0;
    // Rows added inside a batch, not yet in the list: they join it in one insertion and one selection.
    std::vector<TWFTopic *> FPendingRows;
    void FlushPendingRows();
    bool FStatusPending = false;
    // Header changes made by the window itself, which are not the user's.
    bool FHeaderByCode = false;
    // The applied copy lost a category of its filter, so the next ApplyView filters whatever it finds.
    bool FFilterStale = false;
    QElapsedTimer FProgressPainted;
};

extern TfrmMain *frmMain;
