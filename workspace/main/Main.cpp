/*
 * The main window builds the topic list, the timeline dock, the status bar and the View and Topics
 * menus, and shows each project's topics through the view at the head of the history. The list is
 * a model of rows behind a proxy that sorts and filters on request, shown in a tree view with its
 * own header. ApplyView is the hub: commands change History->Current() and then call it, and it
 * sets the menu checks, header marks, columns, sort and filter to match. It then copies the view
 * into AppliedView, so the next call redoes only what changed. Other windows add, visit and delete
 * rows through this window; rows added inside BeginBatch/EndBatch wait in FPendingRows until a
 * flush, and every reader flushes first. FHeaderByCode is raised around every header change made
 * by code, so the handlers meant for the user's drags and resizes leave those changes alone.
 */
#include "workspace/main/Main.h"

#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/Errors.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/FreeMemory.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/app/ModImages.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WaitCursor.h"
#include "workspace/controls/FindFiles.h"
#include "workspace/controls/Timeline.h"
#include "workspace/main/About.h"
#include "workspace/main/EditFavoriteView.h"
#include "workspace/main/Filter.h"
#include "workspace/main/OrganizeFavorites.h"
#include "workspace/main/Welcome.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QItemSelection>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <unordered_set>
#include <utility>

TfrmMain *frmMain = nullptr;

namespace {
// Object names of the column-visibility actions, indexed by column number: CreateViewActions gives
// action c the name at index c, so the order must follow the TViewColumn values.
const char *const ColumnActionNames[ViewColumnCount] = {"actViewColumnTitle",    "actViewColumnDate",
                                                        "actViewColumnAge",      "actViewColumnCategory",
                                                        "actViewColumnModified", "actViewColumnCreated",
                                                        "actViewColumnStatus"};
// Object names of the sort actions, indexed by column number in the same order as the column
// actions.
const char *const SortActionNames[ViewColumnCount] = {"actViewSortTitle",    "actViewSortDate",
                                                      "actViewSortAge",      "actViewSortCategory",
                                                      "actViewSortModified", "actViewSortCreated",
                                                      "actViewSortStatus"};
// Captions of the Sort menu's entries, one per column in column-number order; "&" marks the
// accelerator letter.
const char *const SortCaptions[ViewColumnCount] = {"&Title",    "&Date",     "&Age",   "&Category",
                                                   "&Modified", "C&reated", "&Status"};
// Captions of the Columns menu's entries, indexed by column number; the menu lists them in its own
// order, but action c always takes caption c.
const char *const ColumnMenuCaptions[ViewColumnCount] = {"&Title",    "&Date",     "&Age",   "&Category",
                                                         "&Modified", "C&reated", "&Status"};
} // namespace

// Lets a text chosen by the user stand literally in a menu: Qt reads a single "&" as an
// accelerator mark, so each one is doubled, e.g. "Q&A" becomes "Q&&A" and is shown as "Q&A". It is
// used for favourite titles and the quick filter's description.
QString MenuText(const QString &Text)
{
    QString escaped = Text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

// ---------------------------------------------------------------------------------------------------------

TTopicsHeader::TTopicsHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

// Only a left press counts; the release handler reports the end of that press once, which is when
// the window stores column widths the user dragged.
void TTopicsHeader::mousePressEvent(QMouseEvent *e)
{
    FPressed = e->button() == Qt::LeftButton;
    QHeaderView::mousePressEvent(e);
}

void TTopicsHeader::mouseMoveEvent(QMouseEvent *e)
{
    // FMoving is true only while the base class handles this move, and the rollback restores the
    // earlier value when it returns, also if the handler leaves early.
    QScopedValueRollback<bool> moving(FMoving, true);
    QHeaderView::mouseMoveEvent(e);
}

void TTopicsHeader::mouseReleaseEvent(QMouseEvent *e)
{
    // The base handler runs first, so the header has finished its own drag or click work before
    // any listener reads section sizes. The flag is cleared before the emit, so one left press
    // gives one signal, and a release with no left press (a right click, say) gives none.
    QHeaderView::mouseReleaseEvent(e);
    const bool wasPressed = FPressed;
    FPressed = false;
    if (wasPressed)
        emit mouseReleased();
}

void TElidedLabel::paintEvent(QPaintEvent *)
{
    // Paints the text itself, cut at the right with an ellipsis to the width of the contents
    // rectangle, so a long status text is shortened rather than clipped.
    QPainter painter(this);
    const QRect r = contentsRect();
    painter.drawText(r, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
}

// ---------------------------------------------------------------------------------------------------------

TfrmMain::TfrmMain(const QStringList &Arguments, QWidget *parent) : QMainWindow(parent), FArguments(Arguments)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Wrenfold"));
    setMinimumSize(640, 480);

    // The window owns the data file; DataFile is a plain pointer to it that the destructor nulls
    // before the file itself is freed.
    FDataFile = std::make_unique<TWFDataFile>();
    DataFile = FDataFile.get();
    History = std::make_unique<TWFViewHistory>();
    QuickFilterView = std::make_unique<TWFView>();

    actFileSearch = new QAction(QStringLiteral("&Search for Projects..."), this);
    actFileSearch->setObjectName(QStringLiteral("actFileSearch"));
    actFileExit = new QAction(QStringLiteral("E&xit"), this);
    actFileExit->setObjectName(QStringLiteral("actFileExit"));
    actFileOptions = new QAction(QStringLiteral("Op&tions..."), this);
    actFileOptions->setObjectName(QStringLiteral("actFileOptions"));
    actHelpAbout = new QAction(QStringLiteral("&About Wrenfold..."), this);
    actHelpAbout->setObjectName(QStringLiteral("actHelpAbout"));
    actHelpWebSite = new QAction(QStringLiteral("Wrenfold Web-&site"), this);
    actHelpWebSite->setObjectName(QStringLiteral("actHelpWebSite"));
    actTopicsEdit = new QAction(QStringLiteral("&Edit Topic..."), this);
    actTopicsEdit->setObjectName(QStringLiteral("actTopicsEdit"));
    // Ctrl+Return edits the topic; a double-click on a row triggers this same action.
    actTopicsEdit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));

    // CreateTopicList must come before CreateViewActions: it creates barTimeline, whose toggle
    // action CreateViewActions connects, and lblNoTimeline, which UpdateNoTimelineLink writes.
    CreateTopicList();
    CreateViewActions();
    CreateProjectActions();
    SetupLook();

    connect(actFileSearch, &QAction::triggered, this, guard([this] { actFileSearchExecute(); }));
    connect(actFileExit, &QAction::triggered, this, guard([this] { close(); }));
    connect(actHelpAbout, &QAction::triggered, this, guard([this] { actHelpAboutExecute(); }));
    connect(actHelpWebSite, &QAction::triggered, this, guard([this] { actHelpWebSiteExecute(); }));
    // The hint below the timeline reads as a link only while Options can run, so it is redrawn
    // each time the Options action changes, for instance when it is enabled or disabled.
    connect(actFileOptions, &QAction::changed, this, [this] { UpdateNoTimelineLink(); });
    ConnectSetupImports();

    UpdateNoTimelineLink();
    UpdateViewActions();

    // Seeded afresh from the system's random device on each start.
    Random.seed(std::random_device{}());
    resize(900, 600);
    // Without Preferences the window keeps its 900×600 size, the recent list starts empty and
    // TimelineWanted keeps its starting value.
    if (Preferences) {
        Preferences->RestoreWindow(this, Qt::WindowMaximized, 0, 0);
        Preferences->LoadList(QStringLiteral("MRU"), FRecent);
        // The key is the window's object name followed by "Timeline"; the timeline is wanted when
        // nothing is stored under it.
        TimelineWanted = Preferences->GetBool(objectName() + QStringLiteral("Timeline"), true);
        actViewTimeline->setChecked(TimelineWanted);
    }
    // Recent projects whose files are gone are no use to offer.
    QStringList kept;
    // Keeps the first copy of each path in stored order, drops empty and missing paths and stops
    // at MaxRecent entries; e.g. "a, gone, a, b" with "gone" deleted gives "a, b".
    for (const QString &path : std::as_const(FRecent))
        if (!path.isEmpty() && QFileInfo::exists(path) && !kept.contains(path) && kept.size() < MaxRecent)
            kept << path;
    FRecent = kept;
    UpdateRecentMenu();
    UpdateActions();
}

TfrmMain::~TfrmMain()
{
    // The list's rows point into the project's topics: let go of them before the project goes.
    if (TopicsModel)
        TopicsModel->Clear();
    // The views hold pointers to the project's categories (see ClearCategories and DropCategory),
    // so they are released before the data file.
    QuickFilterView.reset();
    AppliedView.reset();
    History.reset();
    DataFile = nullptr;
    FDataFile.reset();
}

void TfrmMain::CreateTopicList()
{
    // A failure to load the status images is caught here, so the window is still built; the
    // delegate then gets whatever StatusIcons holds.
    try {
        AddResourceBitmap(StatusIcons, QStringLiteral("STATUSICONS"));
    } catch (const std::exception &) {
        // Without its icons the list still shows every text; the status column stays blank.
    }
    // A transparent 16×16 pixmap, the size of the list's icons, handed to the model as its blank
    // icon.
    BlankIcon = QPixmap(16, 16);
    BlankIcon.fill(Qt::transparent);

    TopicsModel = new TTopicListModel(this);
    TopicsModel->SetBlankIcon(BlankIcon);
    TopicsModel->SetFilterMark(FilterMarkImage());
    TopicsProxy = new TTopicListProxy(this);
    TopicsProxy->setSourceModel(TopicsModel);
    // With dynamic sorting and filtering off, the proxy reorders and refilters only when the
    // window asks (ReorderKeepingSelection, Refilter), not on each change to a row.
    TopicsProxy->setDynamicSortFilter(false);

    Topics = new QTreeView(this);
    Topics->setObjectName(QStringLiteral("Topics"));
    TopicsHeader = new TTopicsHeader(Topics);
    Topics->setHeader(TopicsHeader);
    Topics->setModel(TopicsProxy);
    // The header asks its selection model, for every section it paints, whether the whole column is
    // selected, which walks the rows: with thousands of rows selected after an import, each repaint of
    // the progress bar during a long pass painted the header too and cost a walk over the list per
    // column. Whole rows are selected here, never columns, so the header is given a selection of its own
    // that stays empty.
    TopicsHeader->setSelectionModel(new QItemSelectionModel(TopicsProxy, TopicsHeader));
    TopicsDelegate = new TTopicListDelegate(Topics);
    TopicsDelegate->SetStatusIcons(StatusIcons.Images);
    Topics->setItemDelegate(TopicsDelegate);
    Topics->setFrameShape(QFrame::NoFrame);
    Topics->setRootIsDecorated(false);
    Topics->setUniformRowHeights(true);
    Topics->setItemsExpandable(false);
    Topics->setAllColumnsShowFocus(true);
    // Clicks select whole rows, which is what lets the header's own selection model stay empty.
    Topics->setSelectionBehavior(QAbstractItemView::SelectRows);
    Topics->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Topics->setSortingEnabled(false);
    Topics->setIconSize(QSize(16, 16));
    Topics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The context menu is built by the window (TopicsGetPopupMenu) rather than by the view.
    Topics->setContextMenuPolicy(Qt::CustomContextMenu);
    // The selection keeps its colour when the list loses the focus.
    QPalette palette = Topics->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    Topics->setPalette(palette);

    TopicsHeader->setSectionsMovable(true);
    // Every column may be dragged, the title too (a tree view holds its first column in place).
    TopicsHeader->setFirstSectionMovable(true);
    TopicsHeader->setSectionsClickable(true);
    TopicsHeader->setHighlightSections(false);
    TopicsHeader->setSortIndicatorShown(true);
    TopicsHeader->setStretchLastSection(false);
    // The header's minimum applies to every section, so the status column's minimum is the floor
    // for all columns; ClampColumnWidth keeps each column within its own limits.
    TopicsHeader->setMinimumSectionSize(TopicColumns[vcStatus].MinWidth);
    TopicsHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    TopicsHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    {
        // Each column starts at its design width, and the status column is put at the left edge;
        // like every header change made by code, this runs with FHeaderByCode raised.
        QScopedValueRollback<bool> byCode(FHeaderByCode, true);
        for (int c = 0; c < ViewColumnCount; ++c)
            TopicsHeader->resizeSection(c, TopicColumns[size_t(c)].DesignWidth);
        TopicsHeader->setSectionResizeMode(vcStatus, QHeaderView::Fixed);
        // moveSection works in screen positions: the status column goes from wherever it stands to
        // position 0.
        TopicsHeader->moveSection(TopicsHeader->visualIndex(vcStatus), 0);
    }
    setCentralWidget(Topics);
    Topics->hide();

    connect(TopicsHeader, &QHeaderView::sectionClicked, this, guard([this](int c) { TopicsHeaderClick(c); }));
    // ApplyView also moves sections, always with FHeaderByCode raised, so only a drag by the user
    // reaches TopicsHeaderDragged and changes the view's column order.
    connect(TopicsHeader, &QHeaderView::sectionMoved, this, guard([this](int, int, int) {
                if (!FHeaderByCode)
                    TopicsHeaderDragged();
            }));
    connect(TopicsHeader, &QHeaderView::sectionResized, this,
            guard([this](int c, int, int) { TopicsColumnResize(c); }));
    // The mouse-up after a resize drag is when the new widths are stored into the view, once per
    // drag rather than once per pixel.
    connect(TopicsHeader, &TTopicsHeader::mouseReleased, this, guard([this] { TopicsHeaderMouseUp(); }));
    connect(TopicsHeader, &QWidget::customContextMenuRequested, this, guard([this](const QPoint &pos) {
                popupHeader->popup(TopicsHeader->mapToGlobal(pos));
            }));
    connect(Topics, &QAbstractItemView::doubleClicked, this,
            guard([this](const QModelIndex &index) { TopicsDblClick(index); }));
    // The popup opens only when the right-click landed on a row; TopicsGetPopupMenu also selects
    // that row if it was not selected.
    connect(Topics, &QWidget::customContextMenuRequested, this, guard([this](const QPoint &pos) {
                if (TopicsGetPopupMenu(pos))
                    popupTopics->popup(Topics->viewport()->mapToGlobal(pos));
            }));
    // A new focused row moves the timeline's marks to that topic's dates.
    connect(Topics->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guard([this] { TopicsFocusChanged(); }));
    // A new order of the rows makes the header lay its sections out again, and it brings hidden
    // columns back with a sliver of room (its minimum width): a blank column where each stood. Hiding
    // them afresh gives the room back; this runs after the header's own handling.
    connect(TopicsProxy, &QAbstractItemModel::layoutChanged, this, [this] {
        QScopedValueRollback<bool> byCode(FHeaderByCode, true);
        for (int c = 0; c < TopicsHeader->count(); ++c)
            if (TopicsHeader->isSectionHidden(c)) {
                TopicsHeader->setSectionHidden(c, false);
                TopicsHeader->setSectionHidden(c, true);
            }
    });
    // Any change in the number of rows refreshes the status text; inside a batch the refresh waits
    // for EndBatch.
    connect(TopicsModel, &QAbstractItemModel::rowsInserted, this, guard([this] { TopicsStructureChange(); }));
    connect(TopicsModel, &QAbstractItemModel::rowsRemoved, this, guard([this] { TopicsStructureChange(); }));
    connect(TopicsModel, &QAbstractItemModel::modelReset, this, guard([this] { TopicsStructureChange(); }));

    // The timeline in its dock above the list.
    barTimeline = new QDockWidget(QStringLiteral("Timeline"), this);
    barTimeline->setObjectName(QStringLiteral("barTimeline"));
    barTimeline->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    auto *timelineBox = new QWidget(barTimeline);
    auto *timelineLayout = new QVBoxLayout(timelineBox);
    timelineLayout->setContentsMargins(0, 0, 0, 0);
    timelineLayout->setSpacing(0);
    lblNoTimeline = new QLabel(
        QStringLiteral("You must have a death date or birth date entered to display the timeline.  Click here to "
                       "go to Project Options."),
        timelineBox);
    lblNoTimeline->setObjectName(QStringLiteral("lblNoTimeline"));
    lblNoTimeline->setAlignment(Qt::AlignCenter);
    lblNoTimeline->setWordWrap(true);
    // The window's eventFilter turns a left click on this label into the Options command, when
    // that command can run.
    lblNoTimeline->installEventFilter(this);
    Timeline = new TTimeline(timelineBox);
    Timeline->setObjectName(QStringLiteral("Timeline"));
    timelineLayout->addWidget(lblNoTimeline);
    timelineLayout->addWidget(Timeline);
    // The dock has a fixed height of 70 pixels, whether the label or the timeline is showing.
    timelineBox->setFixedHeight(70);
    barTimeline->setWidget(timelineBox);
    addDockWidget(Qt::TopDockWidgetArea, barTimeline);
    barTimeline->hide();
    // Closing the dock is caught in eventFilter, so the user's wish not to see the timeline is
    // remembered.
    barTimeline->installEventFilter(this);
    // Dragging either handle rebuilds the date filter from both handles: the moved one's new value
    // and the other's current value.
    Timeline->OnFilterMinMove = [this](QObject *, int value) {
        guarded([&] { TimelineToDateFilter(value, Timeline->FilterMax()); });
    };
    Timeline->OnFilterMaxMove = [this](QObject *, int value) {
        guarded([&] { TimelineToDateFilter(Timeline->FilterMin(), value); });
    };
    Timeline->OnPaintBackground = [this](QObject *, QPainter &canvas, const QRect &rect) {
        canvas.fillRect(rect, Timeline->palette().color(QPalette::Button));
    };

    // Status bar: the status text, and the progress of long work.
    lblStatusText = new TElidedLabel(this);
    lblStatusText->setObjectName(QStringLiteral("lblStatusText"));
    lblStatusText->setMinimumWidth(160);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setFixedWidth(100);
    // The bar shows a percentage and stays hidden except while RefilterTopics runs.
    Progress->setRange(0, 100);
    Progress->setTextVisible(false);
    Progress->hide();
    statusBar()->setObjectName(QStringLiteral("Status"));
    // The label stretches over the free width; the progress bar sits as a permanent widget at the
    // right.
    statusBar()->addWidget(lblStatusText, 1);
    statusBar()->addPermanentWidget(Progress);
}

void TfrmMain::CreateViewActions()
{
    // Each action is also added to the window, so its shortcut works while the window is active,
    // whether or not a menu showing it is open.
    auto make = [this](const QString &caption, const char *name) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        addAction(action);
        return action;
    };
    actViewBack = make(QStringLiteral("Go Back"), "actViewBack");
    actViewBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    actViewForward = make(QStringLiteral("Go Forward"), "actViewForward");
    actViewForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    actViewHome = make(QStringLiteral("Show Home View"), "actViewHome");
    actViewHome->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    actViewFilter = make(QStringLiteral("&Filter"), "actViewFilter");
    actViewFilter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The check tells whether a filter is in place; ApplyView and UpdateViewActions set it.
    actViewFilter->setCheckable(true);
    actViewAddToFavorites = make(QStringLiteral("&Add to Favorite Views..."), "actViewAddToFavorites");
    actViewOrganizeFavorites = make(QStringLiteral("&Organize Favorite Views..."), "actViewOrganizeFavorites");
    actViewSetAsHome = make(QStringLiteral("&Set as Home View"), "actViewSetAsHome");
    actViewTimeline = make(QStringLiteral("&Timeline"), "actViewTimeline");
    actViewTimeline->setCheckable(true);
    actViewTimeline->setChecked(TimelineWanted);
    for (int c = 0; c < ViewColumnCount; ++c) {
        actViewColumn[size_t(c)] = make(QString::fromLatin1(ColumnMenuCaptions[c]), ColumnActionNames[c]);
        actViewColumn[size_t(c)]->setCheckable(true);
        // The action's data holds its column number, so a handler can tell which column it stands
        // for.
        actViewColumn[size_t(c)]->setData(c);
        actViewSort[size_t(c)] = make(QString::fromLatin1(SortCaptions[c]), SortActionNames[c]);
        actViewSort[size_t(c)]->setCheckable(true);
        actViewSort[size_t(c)]->setData(c);
        // The column number is captured by value, so each action's handler acts on its own column.
        connect(actViewColumn[size_t(c)], &QAction::triggered, this, guard([this, c] { actViewColumnExecute(c); }));
        connect(actViewSort[size_t(c)], &QAction::triggered, this, guard([this, c] { actViewSortExecute(c); }));
    }

    connect(actViewBack, &QAction::triggered, this, guard([this] { actViewBackExecute(); }));
    connect(actViewForward, &QAction::triggered, this, guard([this] { actViewForwardExecute(); }));
    connect(actViewHome, &QAction::triggered, this, guard([this] { actViewHomeExecute(); }));
    connect(actViewFilter, &QAction::triggered, this, guard([this] { actViewFilterExecute(); }));
    connect(actViewAddToFavorites, &QAction::triggered, this, guard([this] { actViewAddToFavoritesExecute(); }));
    connect(actViewOrganizeFavorites, &QAction::triggered, this,
            guard([this] { actViewOrganizeFavoritesExecute(); }));
    connect(actViewSetAsHome, &QAction::triggered, this, guard([this] { actViewSetAsHomeExecute(); }));
    // Both View › Timeline and the dock's own toggle action record the wish; UpdateTimelineDock
    // then shows the dock only while a project is open.
    for (QAction *toggle : {actViewTimeline, barTimeline->toggleViewAction()})
        connect(toggle, &QAction::triggered, this, guard([this](bool checked) {
                    TimelineWanted = checked;
                    UpdateTimelineDock();
                }));

    // The View menu; the columns listed in the order they stand at design.
    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuView->addAction(actViewBack);
    mnuView->addAction(actViewForward);
    mnuView->addAction(actViewHome);
    mnuView->addSeparator();
    itmViewFavorites = mnuView->addMenu(QStringLiteral("&Favorite Views"));
    itmViewFavorites->setObjectName(QStringLiteral("itmViewFavorites"));
    itmViewFavorites->addAction(actViewAddToFavorites);
    itmViewFavorites->addAction(actViewOrganizeFavorites);
    itmViewFavorites->addSeparator();
    connect(itmViewFavorites, &QMenu::aboutToShow, this, guard([this] { itmViewFavoritesPopup(); }));
    mnuView->addSeparator();
    mnuView->addAction(actViewSetAsHome);
    popupHeader = mnuView->addMenu(QStringLiteral("&Columns"));
    popupHeader->setObjectName(QStringLiteral("popupHeader"));
    // Status comes first, matching the left-edge place CreateTopicList gives it.
    for (int c : {vcStatus, vcTitle, vcDate, vcAge, vcCategory, vcModified, vcCreated})
        popupHeader->addAction(actViewColumn[size_t(c)]);
    mnuViewSort = mnuView->addMenu(QStringLiteral("S&ort"));
    mnuViewSort->setObjectName(QStringLiteral("mnuViewSort"));
    for (int c = 0; c < ViewColumnCount; ++c)
        mnuViewSort->addAction(actViewSort[size_t(c)]);
    mnuView->addSeparator();
    mnuView->addAction(actViewTimeline);

    mnuTopics = menuBar()->addMenu(QStringLiteral("&Topics"));
    mnuTopics->setObjectName(QStringLiteral("mnuTopics"));
    mnuTopics->addAction(actTopicsEdit);
    mnuTopics->addSeparator();
    mnuTopics->addAction(actViewFilter);

    // The list's popup menu.
    popupTopics = new QMenu(this);
    popupTopics->setObjectName(QStringLiteral("popupTopics"));
    // Its caption is rewritten each time the popup opens, to describe the filter the click would
    // apply.
    itmTopicsQuickFilter = popupTopics->addAction(QStringLiteral("&Quick Filter"));
    itmTopicsQuickFilter->setObjectName(QStringLiteral("itmTopicsQuickFilter"));
    itmTopicsFilter = popupTopics->addAction(QStringLiteral("&Filter..."));
    itmTopicsFilter->setObjectName(QStringLiteral("itmTopicsFilter"));
    connect(popupTopics, &QMenu::aboutToShow, this, guard([this] { popupTopicsPopup(); }));
    connect(itmTopicsQuickFilter, &QAction::triggered, this, guard([this] { itmTopicsQuickFilterClick(); }));
    connect(itmTopicsFilter, &QAction::triggered, this, guard([this] { itmTopicsFilterClick(); }));
}

void TfrmMain::UpdateViewActions()
{
    // Everything that acts on a view is enabled only while a project is open.
    const bool open = DataFile && DataFile->IsOpen();
    for (QAction *action : {actViewHome, actViewFilter, actViewAddToFavorites, actViewOrganizeFavorites,
                            actViewSetAsHome, actViewTimeline})
        action->setEnabled(open);
    // Without a project no view is shown, so none is filtered: the button must not stay down from the
    // project that was closed.
    if (!open) {
        actViewFilter->setChecked(false);
        actViewFilter->setIcon(QIcon(QStringLiteral(":/images/filter24.svg")));
    }
    // Offered only where there is a view to go to: a project just opened has nothing behind it.
    actViewBack->setEnabled(open && History && History->CanGoBack());
    actViewForward->setEnabled(open && History && History->CanGoForward());
    for (int c = 0; c < ViewColumnCount; ++c) {
        actViewColumn[size_t(c)]->setEnabled(open);
        actViewSort[size_t(c)]->setEnabled(open);
    }
}

void TfrmMain::UpdateNoTimelineLink()
{
    // The label is a link only while the command it leads to can run.
    const bool link = actFileOptions && actFileOptions->isEnabled();
    QFont font = lblNoTimeline->font();
    font.setUnderline(link);
    lblNoTimeline->setFont(font);
    QPalette palette = lblNoTimeline->palette();
    // The text is dark blue whether or not it is a link; only the underline and the cursor follow
    // the Options command.
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    lblNoTimeline->setPalette(palette);
    lblNoTimeline->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TfrmMain::UpdateTimelineDock()
{
    // The dock shows only while both hold: the user wants it and a project is open.
    barTimeline->setVisible(TimelineWanted && DataFile && DataFile->IsOpen());
    actViewTimeline->setChecked(TimelineWanted);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The dock's close button: the user no longer wants the timeline, until View › Timeline.
    if (watched == barTimeline && event->type() == QEvent::Close) {
        TimelineWanted = false;
        actViewTimeline->setChecked(false);
        // Returning false lets the close go on, so the dock still closes.
        return false;
    }
    if (watched == lblNoTimeline && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        guarded([this] { lblNoTimelineClick(); });
        // Returning true consumes the release, so the label does nothing more with it.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------
// The list and its views

TFlexDate TfrmMain::Birthdate() const
{
    // An empty date when no project or configuration is loaded.
    return DataFile && DataFile->Config() ? DataFile->Config()->Birthdate : TFlexDate{};
}

void TfrmMain::BeginListUpdate()
{
    // Calls nest: only the outermost Begin turns painting off and only the matching End turns it
    // back on. ApplyView, for instance, calls ApplySort and RefilterTopics, which each begin and
    // end, but the list repaints only at ApplyView's own EndListUpdate.
    if (FUpdateDepth++ == 0)
        Topics->setUpdatesEnabled(false);
}

void TfrmMain::EndListUpdate()
{
    // An End with no matching Begin is ignored, so the depth never goes below zero.
    if (FUpdateDepth > 0 && --FUpdateDepth == 0)
        Topics->setUpdatesEnabled(true);
}

void TfrmMain::ShowProject()
{
    // The order matters: rows first, so the first ApplyView sorts and filters them. AppliedView is
    // cleared so nothing counts as already applied, and SetupTimeline sets the years before
    // ApplyView checks them.
    TWaitCursor wait;
    LoadTopicRows();
    Topics->show();
    UpdateTimelineDock();
    AppliedView.reset();
    FFilterStale = false;
    std::unique_ptr<TWFView> last = DataFile->Views()->LoadViewOrDefault(LastViewID, QStringLiteral("Last View"));
    last->CopyTo(&History->Current());
    // The restored view carries no title, so it is not shown as a favourite.
    History->Current().Title.clear();
    UpdateActions();
    SetupTimeline();
    ApplyView(true);
}

void TfrmMain::LoadTopicRows()
{
    // Rows still waiting for their batch may point at topics the project no longer holds.
    FPendingRows.clear();
    std::vector<TTopicNodeData> rows;
    TWFTopics *topics = DataFile->Topics();
    rows.reserve(size_t(topics->Count()));
    for (int i = 0; i < topics->Count(); ++i)
        rows.push_back({topics->GetTopic(i), false, true});
    TopicsModel->SetRows(std::move(rows));
}

void TfrmMain::ClearTopicList()
{
    // Pending rows, rows, sort memory, history and the views' categories all point into the
    // closing project, so each is let go here.
    FPendingRows.clear();
    TopicsModel->Clear();
    ReleaseSortMemory();
    Topics->hide();
    History->Clear();
    // Nothing may keep pointing at the categories of a project that is no longer open.
    History->Current().ClearCategories();
    History->Current().Title.clear();
    AppliedView.reset();
    // The quick filter view is reset so none of its values outlive the project.
    QuickFilterView->Reset();
    barTimeline->hide();
    UnfinishedCount = 0;
    UpdateViewActions();
}

// The view at the head of the history is applied in numbered steps. Cheap steps (menus, marks,
// columns, timeline handles) run every time. Sorting and filtering run only when the view differs
// from AppliedView, or when FFilterStale says the list's matches are out of date.
void TfrmMain::ApplyView(bool PushHistory)
{
    TWFView &V = History->Current();
    // 1. The timeline shows when it has years to show; the hint takes its place otherwise.
    const bool timeline = Timeline->MinYear() > 0 && Timeline->MaxYear() > 0;
    Timeline->setVisible(timeline);
    lblNoTimeline->setVisible(!timeline);

    BeginListUpdate();
    // 2. Menu checks.
    for (int c = 0; c < ViewColumnCount; ++c) {
        actViewColumn[size_t(c)]->setChecked(V.GetColumnVisible(TViewColumn(c)));
        // A Sort entry is checked only when its column is the view's first sort key.
        actViewSort[size_t(c)]->setChecked(V.SortOrder[0] == c);
    }
    const bool filtered = V.IsFiltered();
    actViewFilter->setChecked(filtered);
    actViewFilter->setIcon(QIcon(filtered ? QStringLiteral(":/images/filteron.svg") : QStringLiteral(":/images/filter24.svg")));

    // 3. Filter marks in the header.
    std::array<bool, ViewColumnCount> marks{};
    marks[vcTitle] = V.HasTitleFilter();
    // The Date column carries the mark for both the undated and the date-range filters; the Age
    // column carries it only for the age-range filter.
    marks[vcDate] = V.DateAgeFilter == daUndated || V.DateAgeFilter == daDateRange;
    marks[vcAge] = V.DateAgeFilter == daAgeRange;
    marks[vcCategory] = V.HasCategoryFilter();
    marks[vcModified] = V.HasModifiedSinceFilter();
    marks[vcCreated] = V.HasCreatedSinceFilter();
    TopicsModel->SetFilterMarks(marks);

    // 4. Columns: visibility, screen positions, widths within each column's limits.
    {
        QScopedValueRollback<bool> byCode(FHeaderByCode, true);
        for (int c = 0; c < ViewColumnCount; ++c)
            TopicsHeader->setSectionHidden(c, !V.GetColumnVisible(TViewColumn(c)));
        // A column order that is not a permutation of all columns is not applied, and the screen
        // order stays as it is. Walking left to right, each position receives its column, and a
        // move only shifts columns to the right of that position, so those already placed stay.
        // E.g. wanting Status then Title: Status moves to position 0, then Title to 1.
        if (IsColumnPermutation(V.ColumnOrder))
            for (int position = 0; position < ViewColumnCount; ++position) {
                const int from = TopicsHeader->visualIndex(V.ColumnOrder[size_t(position)]);
                if (from != position)
                    TopicsHeader->moveSection(from, position);
            }
        for (int c = 0; c < ViewColumnCount; ++c)
            TopicsHeader->resizeSection(c, ClampColumnWidth(c, V.GetColumnWidth(TViewColumn(c))));
    }

    // 5, 6. What changed since the view was last applied.
    const bool sortChanged = ViewSortChanged(V, AppliedView.get());
    // FFilterStale forces a refilter after RemoveCategoryFromViews, even when the view's filter
    // compares as unchanged.
    const bool filterChanged = ViewFilterChanged(V, AppliedView.get()) || FFilterStale;
    // An empty view is created here so the copy made once the list is up to date has a target.
    if (!AppliedView)
        AppliedView = std::make_unique<TWFView>();

    // 7. Timeline handles from the date or age filter.
    const auto [filterMin, filterMax] = ViewTimelineHandles(V, Birthdate());
    Timeline->SetFilterMin(filterMin);
    Timeline->SetFilterMax(filterMax);

    // 8. Sort and filter only what needs it.
    if (sortChanged)
        ApplySort();
    if (filterChanged) {
        FFilterStale = false;
        // Scope 2 re-matches every row.
        RefilterTopics(2);
    }
    // 9, 10.
    V.CopyTo(AppliedView.get());
    // Back and Forward apply with false, so moving through the history adds no entries to it.
    if (PushHistory)
        History->Push();
    // 11.
    const QModelIndex current = Topics->currentIndex();
    if (current.isValid())
        Topics->scrollTo(current);
    EndListUpdate();
    UpdateViewActions();
}

void TfrmMain::ApplySort()
{
    // Pending rows are added first, so they are sorted with the rest.
    FlushPendingRows();
    const TWFView &V = History->Current();
    BeginListUpdate();
    // A first sort key outside the columns gives -1: no column is the model's sort column and the
    // header shows no sort indicator.
    const int first = V.SortOrder[0] < ViewColumnCount ? int(V.SortOrder[0]) : -1;
    TopicsModel->SetSortColumn(first);
    {
        QScopedValueRollback<bool> byCode(FHeaderByCode, true);
        TopicsHeader->setSortIndicator(first, V.SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    // The rows take the order SortedRowOrder computes for the view, and the selected rows stay
    // selected through the move.
    ReorderKeepingSelection(*TopicsModel, *TopicsProxy, *Topics->selectionModel(),
                            SortedRowOrder(TopicsModel->Rows(), V));
    EndListUpdate();
}

// Scope 0 re-matches only the focused row, 1 only the selected rows and 2 every row; any other
// value re-matches none. The timeline counts and UnfinishedCount are rebuilt from all rows' flags
// in every case. Returns true when some row in scope ended up hidden.
bool TfrmMain::RefilterTopics(int Scope)
{
    FlushPendingRows();
    TWaitCursor wait;
    BeginListUpdate();
    Timeline->ClearCounts();
    UnfinishedCount = 0;
    TWFView &V = History->Current();
    // The age filter is resolved against the birth date before any row is matched.
    V.ResolveAgeFilter(Birthdate());

    const int count = TopicsModel->rowCount();
    std::vector<bool> inScope;
    if (Scope == 0 || Scope == 1) {
        inScope.assign(size_t(count), false);
        if (Scope == 0) {
            const int focused = FocusedRow();
            if (focused >= 0)
                inScope[size_t(focused)] = true;
        } else {
            // Range by range: asking row by row whether it is selected walks every range each time,
            // and a sorted import leaves as many ranges as there are gaps between its rows.
            for (const QItemSelectionRange &range : Topics->selectionModel()->selection())
                for (int row = range.top(); row <= range.bottom(); ++row) {
                    // Selection ranges are in view rows; inScope is indexed by source rows, hence
                    // the mapping.
                    const int source = TopicsProxy->mapToSource(TopicsProxy->index(row, 0)).row();
                    if (source >= 0 && source < count)
                        inScope[size_t(source)] = true;
                }
        }
    }

    Progress->setValue(0);
    Progress->show();
    // The bar is painted only once the pass has run for a while: a quick pass shows no progress, and
    // a repaint costs more than thousands of rows.
    FProgressPainted.start();
    ShowProgress(0, count);
    bool result = false;
    int changedRows = 0;
    const std::vector<TTopicNodeData> &rows = TopicsModel->Rows();
    for (int i = 0; i < count; ++i) {
        PrefetchRowsAhead(rows, size_t(i));
        TTopicNodeData &row = TopicsModel->Row(i);
        // Rows out of scope keep their earlier flags but still count on the timeline and in
        // UnfinishedCount, which were reset above, so both cover the whole list.
        if (Scope == 2 || (!inScope.empty() && inScope[size_t(i)])) {
            row.Matched = V.MatchesTopic(row.Topic);
            // A row shows only when it passes both the filter and the date test. Matched alone
            // decides whether its dates reach the timeline, so a topic hidden by the date filter
            // still appears on the timeline.
            const bool shown = row.Matched && V.MatchesTopicDate(row.Topic);
            if (shown != row.Shown) {
                row.Shown = shown;
                ++changedRows;
            }
            if (!row.Shown)
                result = true;
        }
        if (row.Matched && row.Topic)
            Timeline->AddDates(row.Topic->DateRange());
        if (row.Shown && row.Topic && row.Topic->Status() != tsComplete)
            ++UnfinishedCount;
        // Passing count - 1 as the maximum makes the last row read as 100 percent.
        ShowProgress(i, count - 1);
    }
    // The proxy walks every row again, so it is asked only when a row came or went; the selection is
    // carried over by the window, in one step (see TakeSelectedRows).
    if (changedRows > 0) {
        QItemSelectionModel &selection = *Topics->selectionModel();
        // The selection is taken off before the proxy refilters and put back after, one step each,
        // so it is not carried through the change row by row.
        const std::vector<char> selected = TakeSelectedRows(*TopicsProxy, selection);
        TopicsProxy->Refilter(changedRows);
        SelectMarkedRows(*TopicsProxy, selection, selected);
    }
    Progress->hide();
    EndListUpdate();
    UpdateStatusText();
    return result;
}

// Worked example: 10000 rows give Max 9999. Position 5121 returns at once (not a multiple of 256).
// Position 5120, 50 ms after the last paint, gives lround(51.2) = 51 percent. A Max of 0 gives 100
// and avoids dividing by zero. The clock restarts after each check that got past the 50 ms test,
// whether or not the percentage changed.
void TfrmMain::ShowProgress(int Position, int Max)
{
    // The bar is set and painted at most every 50 ms, the clock read every 256 rows: setting its value
    // and painting it cost far more than the rows between two percentages.
    if ((Position & 255) != 0 || !Progress->isVisible())
        return;
    if (FProgressPainted.isValid() && FProgressPainted.elapsed() < ProgressPaintInterval)
        return;
    const int percent = Max == 0 ? 100 : int(std::lround(double(Position) / double(Max) * 100.0));
    if (percent != Progress->value()) {
        Progress->setValue(percent);
        Progress->repaint();
    }
    FProgressPainted.start();
}

// Throttled like ShowProgress, but it sets the value even when unchanged and repaints the whole
// window instead of only the bar.
void TfrmMain::ShowProgressAndRepaint(int Position, int Max)
{
    if ((Position & 255) != 0 || !Progress->isVisible())
        return;
    if (FProgressPainted.isValid() && FProgressPainted.elapsed() < ProgressPaintInterval)
        return;
    Progress->setValue(Max == 0 ? 100 : int(std::lround(double(Position) / double(Max) * 100.0)));
    repaint();
    FProgressPainted.start();
}

void TfrmMain::SortByColumn(int Column)
{
    // The view is applied and pushed only when SortViewByColumn reports a change.
    if (SortViewByColumn(History->Current(), Column))
        ApplyView(true);
}

void TfrmMain::RemoveFilter()
{
    // Clearing the filter is a new view in the history, so Back brings the filter back.
    History->Current().ClearFilter();
    ApplyView(true);
}

void TfrmMain::SetupTimeline()
{
    TWFConfig *config = DataFile->Config();
    // The timeline spans the years of the project's life span; the second birth year is given only
    // for family histories and is 0 otherwise.
    const TFlexDateRange span = config->GetLifeSpan();
    Timeline->SetMinYear(span.StartDate.Year);
    Timeline->SetMaxYear(span.EndDate.Year);
    const bool family = config->HistoryType == htFamily;
    Timeline->SetIsFamily(family);
    Timeline->SetAxisTop(family ? tlNoAxis : tlAgeAxis);
    Timeline->SetBirthYear(config->Birthdate.Year);
    Timeline->SetBirthYear2(family ? config->Birthdate2.Year : 0);
    // The timeline shows only when the life span is not empty; ApplyView decides again from the
    // years each time it runs.
    const bool visible = !IsFlexDateRangeEmpty(span);
    Timeline->setVisible(visible);
    lblNoTimeline->setVisible(!visible);
    TopicsModel->SetAgeContext({config->HistoryType, config->Birthdate, config->Birthdate2});
}

void TfrmMain::TimelineToDateFilter(int Lower, int Upper)
{
    TWFView &V = History->Current();
    // The kind starts as daNone, so that is what the view gets unless TimelineHandlesToFilter sets
    // another.
    TDateAgeFilter kind = daNone;
    TFlexDateRange range;
    // The handle positions become a filter kind and date range, measured within the timeline's
    // first and last years.
    TimelineHandlesToFilter(Lower, Upper, Timeline->MinYear(), Timeline->MaxYear(), kind, range);
    V.DateAgeFilter = kind;
    V.SetDateFilter(range);
    ApplyView(true);
}

void TfrmMain::UpdateStatusText()
{
    // The text is built from the total number of rows, the number shown and whether a filter is in
    // place.
    lblStatusText->setText(
        TopicStatusText(TopicsModel->rowCount(), TopicsProxy->rowCount(), History->Current().IsFiltered()));
}

// ---------------------------------------------------------------------------------------------------------
// Header and list events

void TfrmMain::TopicsHeaderClick(int Column) { SortByColumn(Column); }

void TfrmMain::TopicsHeaderDragged()
{
    // After a drag by the user, each column's screen position is read back into the view; a
    // position outside the columns is skipped.
    TWFView &V = History->Current();
    for (int c = 0; c < ViewColumnCount; ++c) {
        const int position = TopicsHeader->visualIndex(c);
        if (position >= 0 && position < ViewColumnCount)
            V.SetColumnOrder(position, TViewColumn(c));
    }
    ApplyView(true);
}

void TfrmMain::TopicsColumnResize(int Column)
{
    // Resizes made by code return here; that covers the snap-back below, which would otherwise
    // come round again through the same signal.
    if (FHeaderByCode)
        return;
    // Below a column's minimum the border goes back to it.
    const int size = TopicsHeader->sectionSize(Column);
    // A visible column narrowed below its minimum, or widened past its limit, is set back to the
    // clamped width.
    if (!TopicsHeader->isSectionHidden(Column) && size != ClampColumnWidth(Column, size)) {
        QScopedValueRollback<bool> byCode(FHeaderByCode, true);
        TopicsHeader->resizeSection(Column, ClampColumnWidth(Column, size));
    }
    // Only a resize during the user's drag marks the widths for the mouse-up to store.
    if (TopicsHeader->Dragging())
        ColumnResized = true;
}

void TfrmMain::TopicsHeaderMouseUp()
{
    if (!ColumnResized)
        return;
    ColumnResized = false;
    TWFView &V = History->Current();
    // Only visible columns are read; hidden ones keep the widths stored in the view.
    for (int c = 0; c < ViewColumnCount; ++c)
        if (!TopicsHeader->isSectionHidden(c))
            V.SetColumnWidth(TViewColumn(c), uint16_t(ClampColumnWidth(c, TopicsHeader->sectionSize(c))));
    ApplyView(true);
}

void TfrmMain::TopicsDblClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The double-clicked row becomes the current one without changing the selection, so the edit
    // command finds it as the focused row.
    Topics->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    actTopicsEdit->trigger();
}

int TfrmMain::FocusedRow() const
{
    const QModelIndex current = Topics->currentIndex();
    // The focused row as a source row, or -1 when no row has the focus.
    return current.isValid() ? TopicsProxy->mapToSource(current).row() : -1;
}

TWFTopic *TfrmMain::FocusedTopic() const
{
    const int row = FocusedRow();
    // A row number outside the model gives null rather than a pointer read out of range.
    return row >= 0 && row < TopicsModel->rowCount() ? TopicsModel->Rows()[size_t(row)].Topic : nullptr;
}

void TfrmMain::TopicsFocusChanged()
{
    if (const TWFTopic *topic = FocusedTopic())
        Timeline->MarkDates(topic->DateRange());
    else
        Timeline->ClearMarks();
}

void TfrmMain::TopicsStructureChange()
{
    // Inside a batch the status text is refreshed once, at EndBatch.
    if (FBatchDepth > 0) {
        FStatusPending = true;
        return;
    }
    UpdateStatusText();
}

bool TfrmMain::TopicsGetPopupMenu(const QPoint &pos)
{
    // The column under the click, found from its x position, or -1 outside all columns. The quick
    // filter and the filter dialog read it.
    PopupColumn = TopicsHeader->logicalIndexAt(pos.x());
    const QModelIndex index = Topics->indexAt(pos);
    if (!index.isValid())
        return false;
    QItemSelectionModel *selection = Topics->selectionModel();
    // A right-click on an unselected row selects that row alone; on a selected row it keeps the
    // whole selection.
    if (!selection->isRowSelected(index.row(), QModelIndex())) {
        selection->clearSelection();
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    return true;
}

void TfrmMain::popupTopicsPopup()
{
    const TWFTopic *topic = FocusedTopic();
    if (!topic)
        return;
    // BuildQuickFilter fills QuickFilterView from the current view, the focused topic and the
    // clicked column, and returns its description. So the menu's text and what a click applies
    // always agree.
    const QString description = BuildQuickFilter(History->Current(), *topic, PopupColumn, Birthdate(), *QuickFilterView);
    itmTopicsQuickFilter->setText(QStringLiteral("&Quick Filter (") + MenuText(description) + QLatin1Char(')'));
}

void TfrmMain::itmTopicsQuickFilterClick()
{
    if (!FocusedTopic())
        return;
    QuickFilterView->CopyTo(&History->Current());
    ApplyView(true);
}

void TfrmMain::itmTopicsFilterClick()
{
    if (!FocusedTopic())
        return;
    // The dialog starts from the quick filter view built when the popup opened, not from the
    // current view, and opens on the tab of the clicked column; OK writes the result into the
    // current view.
    TfrmFilter dialog(DataFile->Categories(), this);
    dialog.LoadFromView(*QuickFilterView);
    switch (PopupColumn) {
    case vcDate:
    case vcAge:
        dialog.Pages->setCurrentWidget(dialog.pageDate);
        break;
    case vcCategory:
        dialog.Pages->setCurrentWidget(dialog.pageCategory);
        break;
    case vcModified:
        dialog.Pages->setCurrentWidget(dialog.pageModified);
        break;
    case vcCreated:
        dialog.Pages->setCurrentWidget(dialog.pageCreated);
        break;
    default:
        dialog.Pages->setCurrentIndex(0);
        break;
    }
    if (dialog.exec() == QDialog::Accepted) {
        dialog.SaveToView(History->Current());
        ApplyView(true);
    }
}

void TfrmMain::lblNoTimelineClick()
{
    // The hint acts only while Options can run, matching the link look UpdateNoTimelineLink gives
    // it.
    if (actFileOptions->isEnabled())
        actFileOptions->trigger();
}

// ---------------------------------------------------------------------------------------------------------
// View commands

void TfrmMain::actViewBackExecute()
{
    // The history moves first; ApplyView then shows its new head without pushing another entry.
    History->GoBack();
    ApplyView(false);
}

void TfrmMain::actViewForwardExecute()
{
    History->GoForward();
    ApplyView(false);
}

bool TfrmMain::LoadStoredView(qint64 ID)
{
    try {
        // A null result leaves the current view as it is; true is returned all the same. False
        // comes only from a read that threw EWFError, after the warning.
        std::unique_ptr<TWFView> view = DataFile->Views()->LoadView(int32_t(ID));
        if (view) {
            view->CopyTo(&History->Current());
            // The view shown carries a favourite's name only while it is that favourite.
            History->Current().Title = ID > LastViewID ? view->Title : QString();
        }
        return true;
    } catch (const EWFError &) {
        UiPrompts::instance().message(this, QMessageBox::Warning, QStringLiteral("Wrenfold"),
                                      QStringLiteral("This view could not be read from the project. The list "
                                                     "keeps the view it shows now."),
                                      QMessageBox::Ok);
        return false;
    }
}

void TfrmMain::actViewHomeExecute()
{
    // The result is ignored: when the read fails, the view already shown is applied again and
    // pushed onto the history.
    LoadStoredView(HomeViewID);
    ApplyView(true);
}

void TfrmMain::actViewSetAsHomeExecute()
{
    // The current view is stored as the home view; only a failed store shows a message.
    if (!DataFile->Views()->SaveFixedView(HomeViewID, &History->Current()))
        UiPrompts::instance().message(this, QMessageBox::Warning, QStringLiteral("Wrenfold"),
                                      QStringLiteral("The home view could not be stored."), QMessageBox::Ok);
}

void TfrmMain::itmViewFavoritesPopup()
{
    const QList<QAction *> items = itmViewFavorites->actions();
    // The first three entries are Add, Organize and the separator. The favourites after them are
    // rebuilt at each opening, and the old actions are deleted later, not at once, because this
    // runs from the menu's own signal.
    for (qsizetype i = 3; i < items.size(); ++i) {
        itmViewFavorites->removeAction(items[i]);
        items[i]->deleteLater();
    }
    if (!DataFile->IsOpen())
        return;
    for (const TWFViewEntry &entry : DataFile->Views()->GetFavorites()) {
        QAction *item = itmViewFavorites->addAction(MenuText(entry.Title));
        // The ID is copied into the handler, so each entry loads its own favourite.
        const qint64 id = entry.ID;
        item->setData(id);
        connect(item, &QAction::triggered, this, guard([this, id] { itmViewSelectFavoriteClick(id); }));
    }
}

void TfrmMain::itmViewSelectFavoriteClick(qint64 ID)
{
    LoadStoredView(ID);
    ApplyView(true);
}

void TfrmMain::actViewFilterExecute()
{
    TfrmFilter dialog(DataFile->Categories(), this);
    dialog.LoadFromView(History->Current());
    dialog.Pages->setCurrentIndex(0);
    if (dialog.exec() == QDialog::Accepted) {
        dialog.SaveToView(History->Current());
        ApplyView(true);
    }
    // The command's check tells whether a filter is in place; the click that opened the dialog toggled it.
    actViewFilter->setChecked(History->Current().IsFiltered());
}

void TfrmMain::actViewAddToFavoritesExecute()
{
    TfrmEditFavoriteView dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TWFView &V = History->Current();
    // The current view takes the typed name as its title and is stored as a new favourite; it
    // keeps that title afterwards.
    V.Title = dialog.txtName->text();
    DataFile->Views()->AddView(V);
}

void TfrmMain::actViewOrganizeFavoritesExecute()
{
    TfrmOrganizeFavorites dialog(this);
    dialog.DataFile = DataFile;
    dialog.exec();
}

void TfrmMain::actViewColumnExecute(int Tag)
{
    // A tag that is not a column number does nothing.
    if (Tag < 0 || Tag >= ViewColumnCount)
        return;
    TWFView &V = History->Current();
    // Toggles the column's visibility in the current view and applies it as a new history entry.
    V.SetColumnVisible(TViewColumn(Tag), !V.GetColumnVisible(TViewColumn(Tag)));
    ApplyView(true);
}

void TfrmMain::actViewSortExecute(int Tag) { SortByColumn(Tag); }

// ---------------------------------------------------------------------------------------------------------
// List operations for other windows

void TfrmMain::AddTopicRow(TWFTopic *topic, bool focus)
{
    // Inside a batch the rows wait and join the list together when it ends: one insertion and one
    // selection for the whole import, where a row at a time costs the list and the selection a walk
    // over everything they hold.
    if (FBatchDepth > 0 && !focus) {
        // A row that must take the focus never waits: pending rows are flushed before it, so the
        // list keeps the order the rows came in.
        FPendingRows.push_back(topic);
        return;
    }
    FlushPendingRows();
    const int row = TopicsModel->AddRow(topic);
    const QModelIndex index = TopicsProxy->mapFromSource(TopicsModel->index(row, 0));
    QItemSelectionModel *selection = Topics->selectionModel();
    // A focused row replaces the selection; any other row is added to it.
    if (focus) {
        selection->clearSelection();
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TfrmMain::FlushPendingRows()
{
    if (FPendingRows.empty())
        return;
    // The waiting rows are moved out before they are added, so any flush reached while AddRows
    // runs finds nothing to add a second time.
    const std::vector<TWFTopic *> topics = std::exchange(FPendingRows, {});
    const int first = TopicsModel->AddRows(topics);
    // New rows are shown until they are filtered, so they normally stand together at the end of the
    // view; runs of neighbouring rows become one range each whatever the view does.
    QItemSelection added;
    int runStart = -1, runEnd = -1;
    const auto closeRun = [&] {
        if (runStart >= 0)
            added.append(QItemSelectionRange(TopicsProxy->index(runStart, 0),
                                             TopicsProxy->index(runEnd, ViewColumnCount - 1)));
    };
    // The new rows are numbered from the first source row AddRows returns. Rows the proxy does not
    // show are skipped, and neighbouring view rows join one range. E.g. new rows at view rows 10,
    // 11, 12 and 20 give two ranges, 10–12 and 20.
    for (int row = first; row < first + int(topics.size()); ++row) {
        const QModelIndex index = TopicsProxy->mapFromSource(TopicsModel->index(row, 0));
        if (!index.isValid())
            continue;
        if (index.row() == runEnd + 1 && runStart >= 0) {
            runEnd = index.row();
            continue;
        }
        closeRun();
        runStart = runEnd = index.row();
    }
    closeRun();
    if (!added.isEmpty())
        Topics->selectionModel()->select(added, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TfrmMain::BeginBatch()
{
    // Batches nest; the selection is cleared at the start, so after the batch it holds the rows
    // the batch added.
    ++FBatchDepth;
    BeginListUpdate();
    Topics->selectionModel()->clearSelection();
}

void TfrmMain::EndBatch()
{
    // An EndBatch with no matching BeginBatch is ignored.
    if (FBatchDepth == 0)
        return;
    // Only the outermost EndBatch adds the waiting rows, as one insertion and one selection.
    if (FBatchDepth == 1)
        FlushPendingRows();
    EndListUpdate();
    // The status text is refreshed once, when the outermost batch ends and a row change came in
    // during it.
    if (--FBatchDepth == 0 && FStatusPending) {
        FStatusPending = false;
        UpdateStatusText();
    }
}

void TfrmMain::VisitRows(const std::function<bool(TWFTopic *)> &visit) const
{
    // A reader sees every row added so far, also inside a batch.
    const_cast<TfrmMain *>(this)->FlushPendingRows();
    // A copy, so the visitor may delete rows as it goes.
    const std::vector<TTopicNodeData> rows = TopicsModel->Rows();
    for (const TTopicNodeData &row : rows)
        if (!visit(row.Topic))
            return;
}

void TfrmMain::VisitVisibleRows(const std::function<bool(TWFTopic *)> &visit) const
{
    const_cast<TfrmMain *>(this)->FlushPendingRows();
    // Visits only the rows the proxy shows, in screen order. The count is taken once, and rows are
    // read from the model as it stands, not from a copy as VisitRows does.
    const int count = TopicsProxy->rowCount();
    for (int i = 0; i < count; ++i) {
        const int row = TopicsProxy->mapToSource(TopicsProxy->index(i, 0)).row();
        if (!visit(TopicsModel->Rows()[size_t(row)].Topic))
            return;
    }
}

int TfrmMain::VisibleRowCount() const
{
    const_cast<TfrmMain *>(this)->FlushPendingRows();
    return TopicsProxy->rowCount();
}

void TfrmMain::DeleteTopicRows(const std::vector<TWFTopic *> &topics)
{
    FlushPendingRows();
    if (topics.empty())
        return;
    // The topics to delete go into a set, so each row's test costs one lookup, and marks flags the
    // rows to delete by source row.
    const std::unordered_set<const TWFTopic *> going(topics.begin(), topics.end());
    const std::vector<TTopicNodeData> &rows = TopicsModel->Rows();
    std::vector<char> marks(rows.size(), 0);
    bool any = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTopicNodeData &row = rows[i];
        if (!row.Topic || !going.count(row.Topic))
            continue;
        marks[i] = 1;
        any = true;
        // The timeline and the random topic stop counting the topic with its row, whoever deletes it, so
        // no bar stands for a topic that is gone until the next filtering.
        if (row.Matched)
            Timeline->ChangeDates(row.Topic->DateRange(), true);
        // The unfinished count drops with each shown, unfinished row that goes, and never below
        // zero.
        if (row.Shown && row.Topic->Status() != tsComplete && UnfinishedCount > 0)
            --UnfinishedCount;
    }
    if (!any)
        return;

    // The focus goes where it goes when one row is removed: to the first row left below the focused one,
    // else the last above it.
    QItemSelectionModel &selection = *Topics->selectionModel();
    const TWFTopic *focus = nullptr;
    if (const QModelIndex current = selection.currentIndex(); current.isValid()) {
        const auto leftAt = [&](int viewRow) -> const TWFTopic * {
            const int row = TopicsProxy->mapToSource(TopicsProxy->index(viewRow, 0)).row();
            return row >= 0 && !marks[size_t(row)] ? rows[size_t(row)].Topic : nullptr;
        };
        const int shown = TopicsProxy->rowCount();
        for (int viewRow = current.row(); viewRow < shown && !focus; ++viewRow)
            focus = leftAt(viewRow);
        for (int viewRow = current.row() - 1; viewRow >= 0 && !focus; --viewRow)
            focus = leftAt(viewRow);
    }
    // The selection comes off before and what is left of it goes back after, in one step each, rather
    // than being carried through the change a row at a time.
    std::vector<char> selected = TakeSelectedRows(*TopicsProxy, selection);
    if (!selected.empty()) {
        // The entries of the deleted rows are dropped and the others keep their order, so the
        // flags line up with the rows left.
        size_t kept = 0;
        for (size_t i = 0; i < marks.size(); ++i)
            if (!marks[i])
                selected[kept++] = selected[i];
        selected.resize(kept);
    }
    BeginListUpdate();
    TopicsModel->RemoveMarkedRows(marks);
    SelectMarkedRows(*TopicsProxy, selection, selected);
    // The new focus is found by its topic, because row numbers change when rows are removed.
    if (focus)
        selection.setCurrentIndex(TopicsProxy->mapFromSource(TopicsModel->index(TopicsModel->RowOf(focus), 0)),
                                  QItemSelectionModel::NoUpdate);
    EndListUpdate();
    // Many rows leave as one new layout, which the status bar does not hear of.
    TopicsStructureChange();
}

void TfrmMain::ReshowView()
{
    // Applies the current view again without a history entry, and leaves no row selected.
    ApplyView(false);
    Topics->selectionModel()->clearSelection();
}

void TfrmMain::SortAndFilterSelected()
{
    // The whole list is sorted again, but only the selected rows are matched again (scope 1),
    // which reads the selection before it is cleared.
    ApplySort();
    RefilterTopics(1);
    Topics->selectionModel()->clearSelection();
    ReleaseFreedMemory();
}

TWFView &TfrmMain::CurrentView() { return History->Current(); }

void TfrmMain::RemoveCategoryFromViews(const TWFCategory *category)
{
    if (!category)
        return;
    // The category is dropped from the current view and from every view in the history.
    History->Current().DropCategory(category);
    for (int i = 0; i < History->Count(); ++i)
        History->GetItem(i)->DropCategory(category);
    // When the applied view held the category, its rows must be filtered again at the next
    // ApplyView, even though the views now compare as equal.
    if (AppliedView && AppliedView->IndexOfCategory(category) >= 0) {
        AppliedView->DropCategory(category);
        // The topics of the category are about to be unfiled, which the filter may now let through.
        FFilterStale = true;
    }
    // The quick filter view is also cleared of the category.
    QuickFilterView->DropCategory(category);
}

// ---------------------------------------------------------------------------------------------------------
// Start-up and the commands that exist so far

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // While FirstActivation is set, FormActivate runs after the window has appeared, from the
    // event loop rather than inside the show event.
    if (FirstActivation) {
        // After the window has appeared, from the event loop.
        QTimer::singleShot(0, this, guard([this] { FormActivate(); }));
    }
}

void TfrmMain::actHelpAboutExecute()
{
    TfrmAbout dialog(this);
    // The About dialog's web link opens the same page as the Help command.
    connect(&dialog, &TfrmAbout::lblWebClick, this, guard([this] { actHelpWebSiteExecute(); }));
    dialog.exec();
}

void TfrmMain::actHelpWebSiteExecute() { THelpRouter::OpenWebPage(QUrl(ProductWebSite())); }

