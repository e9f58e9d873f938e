// The main window's look and help: the pictures of the commands, the tool bar with its favourites
// drop-down, the status-bar hints, the "What's this?" texts with F1 and the right-click offer, and the
// program options.

#include "workspace/main/Main.h"

#include "workspace/app/ErrorReport.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/controls/Timeline.h"
#include "workspace/dialogs/ProgramOptions.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWhatsThis>

#include <algorithm>

namespace {
// Builds a resource path from the name. For example, "new" gives ":/images/new.svg".
QIcon picture(const char *name)
{
    return QIcon(QStringLiteral(":/images/") + QLatin1String(name) + QStringLiteral(".svg"));
}

// The help texts of the window's parts, by their help context.
const char *const HelpWindow = // 1360
    "<b>Wrenfold</b><br>The main window lists the topics of the open project. Use the menus to open, create "
    "and look after projects, to add and edit topics and to change how the list is shown.";
// The number beside each text is the help context given to the same part further down, in
// SetupLook.
const char *const HelpToolbar = // 1370
    "<b>Tool bar</b><br>Moves back and forward through the views you have used, shows the home view and your "
    "favourite views, sets the filter and adds, deletes and edits topics.";
const char *const HelpTimeline = // 1380
    "<b>Timeline</b><br>Shows how many topics fall in each year of the life. Drag the two handles to show "
    "only the topics of the years between them.";
const char *const HelpTopicList = // 1400
    "<b>Topic list</b><br>Every topic of the project that passes the filter. Click a column heading to sort "
    "by it, drag headings to arrange the columns, double-click a topic to edit it and right-click for more "
    "commands.";
const char *const HelpStatusBar = // 1460
    "<b>Status bar</b><br>Says how many topics the project holds and how many the filter shows; the bar on "
    "the right shows the progress of long work.";

// Offers "What's this?" on a right click where the window allows it.
class TWhatsThisPopupFilter : public QObject
{
public:
    // The filter is parented to the window, so it is deleted with it. The window is kept in order
    // to ask WhatsThisPopup about each control.
    explicit TWhatsThisPopupFilter(TfrmMain *window) : QObject(window), FWindow(window) {}

protected:
    // Only context-menu events on widgets are handled. Returning false lets the control show its
    // usual menu. Returning true after the offer stops the event from reaching the control, so no
    // second menu appears.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ContextMenu || !watched->isWidgetType())
            return false;
        auto *control = static_cast<QWidget *>(watched);
        if (!FWindow->WhatsThisPopup(control))
            return false;
        const QPoint at = static_cast<QContextMenuEvent *>(event)->globalPos();
        QString text;
        // Walks up from the control to the first widget that has a text. For example, a tool
        // button without one of its own takes the tool bar's text.
        for (const QWidget *w = control; w && text.isEmpty(); w = w->parentWidget())
            text = w->whatsThis();
        guarded([&] {
            QMenu menu;
            menu.setObjectName(QStringLiteral("popupWhatsThis"));
            QAction *item = menu.addAction(QStringLiteral("What's this?"));
            // exec blocks until the menu closes. The help text shows at the click point only when
            // the offered item was chosen.
            if (menu.exec(at) == item)
                QWhatsThis::showText(at, text, control);
        });
        return true;
    }

private:
    TfrmMain *FWindow;
};
} // namespace

void TfrmMain::SetupLook()
{
    // Each entry gives an action its picture and, where statusTip is set, a hint. A null picture
    // leaves the icon alone.
    const struct {
        QAction *action;
        const char *picture;
        const char *statusTip; // for the commands whose hint has no long text
    } pictures[] = {
        {actFileNew, "new", nullptr},
        {actFileOpen, "open", nullptr},
        {actFileClose, "close", nullptr},
        {actFileSearch, "search", nullptr},
        {actFileOptions, "options", nullptr},
        {actFileCompact, "compact", nullptr},
        {actFileBackup, "backup", "Saves a copy of the current Wrenfold Project in a backup file"},
        {actFileRestore, "restore", "Restores a Wrenfold Project from a backup file"},
        {actFileRename, "rename", nullptr},
        {actFileDelete, "deleteproject", "Moves the current Wrenfold Project to the trash"},
        {actFileExit, "exit", nullptr},
        {actFileImportYearbox, "import", "Import timelines and events from Yearbox event packs"},
        {actFileImportGenealogy, "import", nullptr},
        {actFileImportTextData, "import", nullptr},
        {actFileExport, "export", "Saves the topic list as a spreadsheet or text file"},
        {actToolsPublisher, "publish", "Joins the topics of the current view into one document"},
        {itmFilePublish, "publish", "Joins the topics of the current view into one document"},
        {actToolsProgramOptions, "programoptions", "View and edit the options of the program"},
        {actHelpHelp, "help", "Opens the help"},
        {actHelpWhatsThis, "whatsthis", "Click a part of the window to learn what it is"},
        {actHelpSupport, "support", nullptr},
        {actHelpWebSite, "web", "Go to the Wrenfold Web-site"},
        {actHelpAbout, "about", "Shows the version of Wrenfold"},
        {actTopicsAdd, "topicadd", nullptr},
        {actTopicsDelete, "topicdelete", "Deletes the selected topics"},
        {actTopicsEdit, "topicedit", "Opens the focused topic for editing"},
        {actTopicsRandom, "topicrandom", "Opens an unfinished topic picked at random"},
        {actTopicsAddJournal, "journal", "Adds a topic for today's journal entry"},
        {actTopicsEditCategories, "categories", "Add, change and remove the categories of topics"},
        {actViewBack, "back", "Shows the view before this one"},
        {actViewForward, "forward", "Shows the view after this one"},
        {actViewHome, "home", "Shows the home view of the project"},
        {actViewFilter, "filter24", "Choose which topics the list shows"},
        {actViewAddToFavorites, "favorites", "Keeps the current view among the favourite views"},
        {actViewOrganizeFavorites, nullptr, "Rename and remove favourite views"},
        {actViewSetAsHome, nullptr, "Makes the current view the home view of the project"},
        {actViewTimeline, nullptr, "Shows or hides the timeline above the topic list"},
        {itmViewFavorites->menuAction(), "favorites", "Shows one of the favourite views"},
        {actTopicDumpToFile, nullptr, "Writes the focused topic's text to the dump file"},
        {actTopicGetFromDump, nullptr, "Reads the focused topic's text back from the dump file"},
    };
    // Entries whose action has not been created are skipped.
    for (const auto &p : pictures) {
        if (!p.action)
            continue;
        if (p.picture)
            p.action->setIcon(picture(p.picture));
        // A hint the action already has is kept. The table only fills in the ones that are
        // missing.
        if (p.statusTip && p.action->statusTip().isEmpty())
            p.action->setStatusTip(QString::fromLatin1(p.statusTip));
    }
    // The column caption loses the ampersand that marks its mnemonic. A caption that ends up empty
    // is named "Status" in both hints.
    for (int c = 0; c < ViewColumnCount; ++c) {
        const QString column = QString(QString::fromLatin1(TopicColumns[size_t(c)].Caption)).remove(QLatin1Char('&'));
        actViewColumn[size_t(c)]->setStatusTip(QStringLiteral("Shows or hides the %1 column").arg(column.isEmpty() ? QStringLiteral("Status") : column));
        actViewSort[size_t(c)]->setStatusTip(QStringLiteral("Sorts the list by %1").arg(column.isEmpty() ? QStringLiteral("Status") : column));
    }

    // The tool bar: pictures only, but for Filter and Add Topic, which show their text beside it.
    barToolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    actViewFilter->setIconText(QStringLiteral("F&ilter"));
    btnFavorites = new QToolButton(barToolbar);
    btnFavorites->setObjectName(QStringLiteral("btnFavorites"));
    btnFavorites->setDefaultAction(itmViewFavorites->menuAction());
    btnFavorites->setPopupMode(QToolButton::InstantPopup);
    btnFavorites->setToolTip(QStringLiteral("Favorite Views"));
    // The favourites drop-down goes right after Home. If Home is missing or is the last item,
    // afterHome stays null and insertWidget appends the button at the end.
    QAction *afterHome = nullptr;
    const QList<QAction *> items = barToolbar->actions();
    // Stopping one short of the end keeps items[i + 1] in range.
    for (qsizetype i = 0; i + 1 < items.size(); ++i)
        if (items[i] == actViewHome)
            afterHome = items[i + 1];
    barToolbar->insertWidget(afterHome, btnFavorites);
    QList<QToolButton *> pictureButtons, textButtons;
    for (QAction *action : barToolbar->actions()) {
        // Separators have no QToolButton, so the cast gives null and they are skipped. The
        // favourites drop-down comes back through widgetForAction as a QToolButton and joins the
        // picture-only group.
        auto *button = qobject_cast<QToolButton *>(barToolbar->widgetForAction(action));
        if (!button)
            continue;
        // The style is set before the widths are measured, so the hints of these two buttons
        // already include their text.
        if (action == actViewFilter || action == actTopicsAdd) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            textButtons << button;
        } else {
            pictureButtons << button;
        }
    }
    // Buttons of one kind share one width.
    for (const QList<QToolButton *> &group : {pictureButtons, textButtons}) {
        int width = 0;
        for (QToolButton *button : group)
            width = std::max(width, button->sizeHint().width());
        for (QToolButton *button : group)
            button->setFixedWidth(width);
    }

    // "What's this?": the texts of the parts of the window; F1 shows the focused control's.
    setWhatsThis(QString::fromLatin1(HelpWindow));
    // The menu bar has its own copy of the window's text. The parent walk in the popup filter
    // would not reach the window's text from the menu bar in any case.
    menuBar()->setWhatsThis(QString::fromLatin1(HelpWindow));
    barToolbar->setWhatsThis(QString::fromLatin1(HelpToolbar));
    barTimeline->setWhatsThis(QString::fromLatin1(HelpTimeline));
    Timeline->setWhatsThis(QString::fromLatin1(HelpTimeline));
    lblNoTimeline->setWhatsThis(QString::fromLatin1(HelpTimeline));
    Topics->setWhatsThis(QString::fromLatin1(HelpTopicList));
    statusBar()->setWhatsThis(QString::fromLatin1(HelpStatusBar));
    lblStatusText->setWhatsThis(QString::fromLatin1(HelpStatusBar));
    Progress->setWhatsThis(QString::fromLatin1(HelpStatusBar));

    // The help numbers of the same parts: F1 opens the help page of the focused one.
    const struct {
        QWidget *control;
        int context;
    } contexts[] = {{this, 1360},          {menuBar(), 1360},      {barToolbar, 1370},  {barTimeline, 1380},
                    {Timeline, 1380},      {lblNoTimeline, 1380},  {Topics, 1400},      {statusBar(), 1460},
                    {lblStatusText, 1460}, {Progress, 1460}};
    // The same numbers are stored on each part in the "helpContext" property. The numbers match
    // those beside the help texts above.
    for (const auto &part : contexts)
        part.control->setProperty("helpContext", part.context);
    THelpRouter::Install();

    // F1 belongs to the context help; the help contents have no key of their own.
    actHelpHelp->setShortcut({});
    actHelpContext = new QAction(QStringLiteral("Context Help"), this);
    actHelpContext->setObjectName(QStringLiteral("actHelpContext"));
    actHelpContext->setShortcut(QKeySequence(Qt::Key_F1));
    // WindowShortcut lets F1 work from any control in the window. The action has to be added to
    // the window because it sits in no menu or tool bar that would give its shortcut a widget.
    actHelpContext->setShortcutContext(Qt::WindowShortcut);
    actHelpContext->setStatusTip(QStringLiteral("Shows the help of the focused part of the window"));
    addAction(actHelpContext);
    connect(actHelpContext, &QAction::triggered, this, guard([this] { actHelpContextExecute(); }));

    // One filter serves every listed part. The topic list is left out here and is also refused by
    // WhatsThisPopup.
    auto *popupFilter = new TWhatsThisPopupFilter(this);
    const QList<QWidget *> controls = {menuBar(),     barToolbar,    barTimeline,   Timeline,
                                       lblNoTimeline, statusBar(), lblStatusText, Progress};
    for (QWidget *control : controls)
        control->installEventFilter(popupFilter);
    // Only the tool buttons that exist at this point get the filter. Buttons added to the tool bar
    // later do not.
    for (QToolButton *button : barToolbar->findChildren<QToolButton *>())
        button->installEventFilter(popupFilter);

    connect(actToolsProgramOptions, &QAction::triggered, this, guard([this] { actToolsProgramOptionsExecute(); }));
}

// Puts the cursor into "What's this?" mode. The next click on a part shows its text.
void TfrmMain::actHelpWhatsThisExecute() { QWhatsThis::enterWhatsThisMode(); }

void TfrmMain::actHelpContextExecute()
{
    QWidget *control = QApplication::focusWidget();
    // When no control has focus, or the focused one belongs to another window such as a dialog,
    // the main window's own help is used instead.
    if (!control || control->window() != this)
        control = this;
    // Nothing more is done when the help was found for the control.
    if (THelpRouter::ShowHelpFor(control))
        return;
    // Without the help pages the part still says what it is.
    QString text;
    QWidget *owner = control;
    for (; owner && text.isEmpty(); owner = owner->parentWidget())
        text = owner->whatsThis();
    if (!text.isEmpty())
        QWhatsThis::showText(control->mapToGlobal(control->rect().center()), text, control);
}

bool TfrmMain::WhatsThisPopup(const QWidget *control) const
{
    if (!control)
        return false;
    // Any widget inside the topic list, such as its viewport or header, is refused, because the
    // list has menus of its own.
    for (const QWidget *w = control; w; w = w->parentWidget())
        if (w == Topics)
            return false;
    // A control with a menu of its own keeps it.
    const Qt::ContextMenuPolicy policy = control->contextMenuPolicy();
    // Only the DefaultContextMenu and NoContextMenu policies let the offer through.
    return policy != Qt::CustomContextMenu && policy != Qt::ActionsContextMenu && policy != Qt::PreventContextMenu;
}

void TfrmMain::actToolsProgramOptionsExecute()
{
    TfrmProgramOptions dialog(this);
    dialog.exec();
    // The window is repainted once the dialog closes, whatever the user chose in it.
    update();
}
