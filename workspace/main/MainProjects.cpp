// The main window's project commands: opening, closing and the welcome loop, the recent list, the
// File menu's commands and the rules that enable the commands.

#include "workspace/main/Main.h"

#include "store/Backup.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WaitCursor.h"
#include "workspace/controls/FindFiles.h"
#include "workspace/dialogs/StoreDialogs.h"
#include "workspace/main/StartUp.h"
#include "workspace/main/Welcome.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QUrl>
#include <QWhatsThis>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace {
const QString ProjectFilter = QStringLiteral("Wrenfold Projects (*.wfst)|*.wfst|All Files (*.*)|*.*");
const QString BackupFilter = QStringLiteral("Wrenfold Backup (*.wfbk)|*.wfbk|All Files (*.*)|*.*");

// Builds the dialog request that New, Open and Rename share. It sets the project filter and "wfst"
// as the default extension. The overwrite prompt is on only when the caller asks for it: New and
// Rename pass true, while Open leaves it off.
TFileDialogRequest projectDialog(const QString &title, const QString &fileName = {}, bool overwritePrompt = false)
{
    TFileDialogRequest request;
    request.Title = title;
    request.FileName = fileName;
    request.Filter = ProjectFilter;
    request.DefaultExt = QStringLiteral("wfst");
    request.OverwritePrompt = overwritePrompt;
    return request;
}

// errorBox and infoBox both show their text through the UiPrompts singleton, with the same caption
// and a single OK button. They differ only in the icon.
void errorBox(QWidget *parent, const QString &text)
{
    UiPrompts::instance().message(parent, QMessageBox::Critical, QStringLiteral("Wrenfold"), text, QMessageBox::Ok);
}

void infoBox(QWidget *parent, const QString &text)
{
    UiPrompts::instance().message(parent, QMessageBox::Information, QStringLiteral("Wrenfold"), text,
                                  QMessageBox::Ok);
}
} // namespace

void TfrmMain::CreateProjectActions()
{
    // make creates an action owned by the window and adds it to the window's own action list, so
    // its shortcut works even where no menu shows it. A hint is split at its first bar:
    // "New|Create a new ..." gives the tooltip "New" and the rest as the status tip. A hint
    // without a bar becomes both tips, and an empty hint sets neither.
    auto make = [this](const QString &caption, const char *name, const QString &hint = {}) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty()) {
            const qsizetype bar = hint.indexOf(QLatin1Char('|'));
            action->setToolTip(bar < 0 ? hint : hint.left(bar));
            action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
        }
        addAction(action);
        return action;
    };
    const QList<QKeySequence> enter = {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    // withEnter pairs one modifier with both the main Return key and the keypad Enter key, so
    // either key works for the command.
    auto withEnter = [&](Qt::KeyboardModifiers mods) {
        QList<QKeySequence> keys;
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)})
            keys << QKeySequence(QKeyCombination(mods, Qt::Key(key)));
        return keys;
    };

    actFileNew = make(QStringLiteral("&New Project..."), "actFileNew", QStringLiteral("New|Create a new Wrenfold Project"));
    actFileOpen = make(QStringLiteral("&Open Project..."), "actFileOpen",
                       QStringLiteral("Open|Opens an existing Wrenfold Project"));
    actFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    actFileClose = make(QStringLiteral("&Close"), "actFileClose", QStringLiteral("Close|Close the current Wrenfold Project"));
    // actFileSearch, actFileOptions, actFileExit and actTopicsEdit are not made here; only their
    // tips or shortcuts are set. They must already exist before this method runs.
    actFileSearch->setToolTip(QStringLiteral("Search"));
    actFileSearch->setStatusTip(QStringLiteral("Search your computer for Wrenfold Projects"));
    actFileOptions->setToolTip(QStringLiteral("Options"));
    actFileOptions->setStatusTip(QStringLiteral("View and edit Project Options"));
    actFileCompact = make(QStringLiteral("Co&mpact Project"), "actFileCompact",
                          QStringLiteral("Compact|Cleans and removes wasted space from the current Wrenfold Project"));
    // Backup, Restore and Delete are made without a hint, so make leaves their tips unset.
    actFileBackup = make(QStringLiteral("&Backup Project..."), "actFileBackup");
    actFileRestore = make(QStringLiteral("&Restore from Backup..."), "actFileRestore");
    actFileRename = make(QStringLiteral("Ren&ame Project..."), "actFileRename",
                         QStringLiteral("Rename Project|Saves the current project with a new name"));
    actFileDelete = make(QStringLiteral("&Delete Project..."), "actFileDelete");
    actFileExit->setToolTip(QStringLiteral("Exit"));
    actFileExit->setStatusTip(QStringLiteral("Quits the application"));

    actTopicsAdd = make(QStringLiteral("&Add New Topic..."), "actTopicsAdd", QStringLiteral("Add a Journal Entry Topic"));
    // Shift, Ctrl and Alt with Return or Enter choose Add, Edit and Random topic respectively, so
    // the three commands never share a key.
    actTopicsAdd->setShortcuts(withEnter(Qt::ShiftModifier));
    actTopicsAdd->setIconText(QStringLiteral("&Add Topic"));
    actTopicsDelete = make(QStringLiteral("&Delete Topics..."), "actTopicsDelete");
    actTopicsDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    actTopicsEdit->setShortcuts(withEnter(Qt::ControlModifier));
    actTopicsRandom = make(QStringLiteral("Edit &Random Topic..."), "actTopicsRandom");
    actTopicsRandom->setShortcuts(withEnter(Qt::AltModifier));
    actTopicsAddJournal = make(QStringLiteral("Add &Journal Topic..."), "actTopicsAddJournal");
    (void)enter;

    // Commands whose windows are not part of the program yet: present, and disabled until they land.
    actToolsPublisher = make(QStringLiteral("&Publisher..."), "actToolsPublisher");
    // The three import commands are only placed in the Import submenu below. Whether they are
    // enabled is decided in UpdateActions, with Yearbox and Genealogy needing a writable project.
    actFileImportYearbox = make(QStringLiteral("&Yearbox..."), "actFileImportYearbox");
    actFileImportGenealogy = make(QStringLiteral("&Genealogy..."), "actFileImportGenealogy",
                                  QStringLiteral("Import Genealogy|Import names, dates, and events from your genealogy software"));
    actFileImportTextData = make(QStringLiteral("&Text File"), "actFileImportTextData",
                                 QStringLiteral("Import Text File|Import topics from a text file"));
    actFileExport = make(QStringLiteral("&Export..."), "actFileExport");
    actTopicsEditCategories = make(QStringLiteral("Edit &Categories..."), "actTopicsEditCategories");
    actTopicsEditCategories->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    actToolsProgramOptions = make(QStringLiteral("&Program Options..."), "actToolsProgramOptions");
    actHelpHelp = make(QStringLiteral("&Help..."), "actHelpHelp");
    actHelpHelp->setShortcut(QKeySequence::HelpContents);
    actHelpWhatsThis = make(QStringLiteral("&What's this?"), "actHelpWhatsThis");
    actHelpSupport = make(QStringLiteral("&Online Support"), "actHelpSupport",
                          QStringLiteral("Go to the Wrenfold Support Web-site"));
    // In the action list only: no menu entry, no button.
    actTopicDumpToFile = make(QStringLiteral("Dump to File"), "actTopicDumpToFile");
    // Dump and Get From Dump reach the user only through these shortcuts. They work because make
    // added both actions to the window itself.
    actTopicDumpToFile->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_5));
    actTopicGetFromDump = make(QStringLiteral("Get From Dump File"), "actTopicGetFromDump");
    actTopicGetFromDump->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_6));

    // The File menu.
    mnuFile->addAction(actFileNew);
    mnuFile->addAction(actFileOpen);
    mnuFile->addAction(actFileClose);
    mnuFile->addAction(actFileSearch);
    mnuFile->addSeparator();
    // The publisher under its File menu caption.
    itmFilePublish = mnuFile->addAction(QStringLiteral("&Publish History..."));
    itmFilePublish->setObjectName(QStringLiteral("itmFilePublish"));
    itmFilePublish->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(itmFilePublish, &QAction::triggered, actToolsPublisher, &QAction::trigger);
    mnuFile->addSeparator();
    QMenu *import = mnuFile->addMenu(QStringLiteral("&Import"));
    import->setObjectName(QStringLiteral("itmFileImport"));
    import->addAction(actFileImportYearbox);
    import->addAction(actFileImportGenealogy);
    import->addAction(actFileImportTextData);
    mnuFile->addAction(actFileExport);
    mnuFile->addAction(actFileOptions);
    mnuFile->addSeparator();
    mnuFile->addAction(actFileDelete);
    mnuFile->addAction(actFileRename);
    mnuFile->addAction(actFileCompact);
    mnuFile->addAction(actFileBackup);
    mnuFile->addAction(actFileRestore);
    // itmFileMRU is not placed in any menu here. UpdateRecentMenu fills it with the same entry
    // actions that it inserts into the File menu.
    itmFileMRU = new QMenu(this); // holds the recent entries; they are copied inline into the File menu
    itmFileMRU->setObjectName(QStringLiteral("itmFileMRU"));
    // The two named separators mark where the recent entries go. UpdateRecentMenu deletes every
    // action between them on each rebuild, so nothing else may be added between these two lines.
    mnuFile->addSeparator()->setObjectName(QStringLiteral("sepMRUStart"));
    mnuFile->addSeparator()->setObjectName(QStringLiteral("sepMRUEnd"));
    mnuFile->addAction(actFileExit);

    // The Topics menu, rebuilt in its order around the filter command.
    mnuTopics->clear();
    mnuTopics->addAction(actTopicsAdd);
    mnuTopics->addAction(actTopicsDelete);
    mnuTopics->addAction(actTopicsEdit);
    mnuTopics->addAction(actTopicsRandom);
    mnuTopics->addAction(actTopicsAddJournal);
    mnuTopics->addSeparator();
    mnuTopics->addAction(actViewFilter);
    mnuTopics->addSeparator();
    mnuTopics->addAction(actTopicsEditCategories);
    // The Change Category and Change Status submenus are shared by the Topics menu and the topic
    // popup. Their contents are filled on aboutToShow, each time either one opens.
    itmTopicsChangeCategory = new TColoredMenu(QStringLiteral("Change Ca&tegory"), this);
    mnuTopics->addMenu(itmTopicsChangeCategory);
    itmTopicsChangeCategory->setObjectName(QStringLiteral("itmTopicsChangeCategory"));
    itmTopicsChangeStatus = mnuTopics->addMenu(QStringLiteral("Change &Status"));
    itmTopicsChangeStatus->setObjectName(QStringLiteral("itmTopicsChangeStatus"));
    connect(itmTopicsChangeCategory, &QMenu::aboutToShow, this, guard([this] { itmTopicsChangeCategoryPopup(); }));
    connect(itmTopicsChangeStatus, &QMenu::aboutToShow, this, guard([this] { itmTopicsChangeStatusPopup(); }));
    popupTopics->addSeparator();
    popupTopics->addMenu(itmTopicsChangeCategory);
    popupTopics->addMenu(itmTopicsChangeStatus);
    popupTopics->addSeparator();
    popupTopics->addAction(actTopicsEdit);
    popupTopics->addAction(actTopicsDelete);

    QMenu *tools = menuBar()->addMenu(QStringLiteral("T&ools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    tools->addSeparator();
    tools->addAction(actToolsProgramOptions);
    // The Tools menu is built, but its entry in the menu bar is hidden.
    tools->menuAction()->setVisible(false);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(actHelpHelp);
    help->addAction(actHelpWhatsThis);
    help->addAction(actHelpSupport);
    help->addAction(actHelpWebSite);
    help->addSeparator();
    help->addAction(actHelpAbout);

    // The tool bar.
    barToolbar = addToolBar(QStringLiteral("Toolbar"));
    barToolbar->setObjectName(QStringLiteral("barToolbar"));
    barToolbar->setIconSize(QSize(24, 24));
    barToolbar->setMovable(false);
    barToolbar->addAction(actViewBack);
    barToolbar->addAction(actViewForward);
    barToolbar->addAction(actViewHome);
    barToolbar->addSeparator();
    barToolbar->addAction(actViewFilter);
    barToolbar->addSeparator();
    barToolbar->addAction(actTopicsAdd);
    barToolbar->addAction(actTopicsDelete);
    barToolbar->addAction(actTopicsEdit);
    barToolbar->addAction(actTopicsRandom);
    barToolbar->addAction(actTopicsAddJournal);
    barToolbar->addSeparator();
    barToolbar->addAction(actHelpHelp);
    barToolbar->addAction(actHelpWhatsThis);
    barToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // Most commands call the window's own Execute methods; Help and Online Support call
    // THelpRouter directly.
    connect(actFileNew, &QAction::triggered, this, guard([this] { actFileNewExecute(); }));
    connect(actFileOpen, &QAction::triggered, this, guard([this] { actFileOpenExecute(); }));
    connect(actFileClose, &QAction::triggered, this, guard([this] { actFileCloseExecute(); }));
    connect(actFileCompact, &QAction::triggered, this, guard([this] { actFileCompactExecute(); }));
    connect(actFileBackup, &QAction::triggered, this, guard([this] { actFileBackupExecute(); }));
    connect(actFileRestore, &QAction::triggered, this, guard([this] { actFileRestoreExecute(); }));
    connect(actFileRename, &QAction::triggered, this, guard([this] { actFileRenameExecute(); }));
    connect(actFileDelete, &QAction::triggered, this, guard([this] { actFileDeleteExecute(); }));
    connect(actTopicsAdd, &QAction::triggered, this, guard([this] { actTopicsAddExecute(); }));
    connect(actTopicsAddJournal, &QAction::triggered, this, guard([this] { actTopicsAddJournalExecute(); }));
    connect(actTopicsEdit, &QAction::triggered, this, guard([this] { actTopicsEditExecute(); }));
    connect(actTopicsDelete, &QAction::triggered, this, guard([this] { actTopicsDeleteExecute(); }));
    connect(actTopicsRandom, &QAction::triggered, this, guard([this] { actTopicsRandomExecute(); }));
    connect(actFileImportTextData, &QAction::triggered, this, guard([this] { actFileImportTextDataExecute(); }));
    connect(actFileExport, &QAction::triggered, this, guard([this] { actFileExportExecute(); }));
    connect(actToolsPublisher, &QAction::triggered, this, guard([this] { actToolsPublisherExecute(); }));
    connect(actFileImportYearbox, &QAction::triggered, this, guard([this] { actFileImportYearboxExecute(); }));
    connect(actFileImportGenealogy, &QAction::triggered, this, guard([this] { actFileImportGenealogyExecute(); }));
    connect(actTopicsEditCategories, &QAction::triggered, this, guard([this] { actTopicsEditCategoriesExecute(); }));
    connect(actFileOptions, &QAction::triggered, this, guard([this] { actFileOptionsExecute(); }));
    connect(actHelpHelp, &QAction::triggered, this,
            guard([] { THelpRouter::ShowContents(); }));
    connect(actHelpWhatsThis, &QAction::triggered, this, guard([this] { actHelpWhatsThisExecute(); }));
    connect(actTopicDumpToFile, &QAction::triggered, this, guard([this] { actTopicDumpToFileExecute(); }));
    connect(actTopicGetFromDump, &QAction::triggered, this, guard([this] { actTopicGetFromDumpExecute(); }));
    connect(actHelpSupport, &QAction::triggered, this, guard([] { THelpRouter::OpenWebPage(QUrl(SupportWebPage())); }));
}

// ---------------------------------------------------------------------------------------------------------
// State

void TfrmMain::UpdateActions()
{
    // Reading commands need only an open project, while commands that add, delete or import topics
    // also need it writable. For example, opening a read-only file enables Edit and Export but
    // leaves Add and Delete disabled.
    const bool open = DataFile && DataFile->IsOpen();
    const bool writable = open && !DataFile->IsReadOnly();
    for (QAction *action : {actFileClose, actFileCompact, actFileDelete, actTopicsEdit, actTopicsRandom,
                            actFileImportTextData, actFileExport, actFileOptions, actTopicsEditCategories})
        action->setEnabled(open);
    for (QAction *action : {actTopicsAdd, actTopicsDelete, actTopicsAddJournal, actFileImportYearbox,
                            actFileImportGenealogy})
        action->setEnabled(writable);
    actHelpHelp->setEnabled(THelpRouter::Available());
    // Both copy the file of the project opened in this run; before one was opened there is none.
    const bool hadProject = DataFile && !DataFile->GetFileName().isEmpty();
    actFileBackup->setEnabled(hadProject);
    actFileRename->setEnabled(hadProject);
    itmViewFavorites->menuAction()->setEnabled(open);
    // The view commands are updated last, from the same project state.
    UpdateViewActions();
}

void TfrmMain::AddRecent(const QString &FileName)
{
    // Paths are stored in absolute form, so a file reached through two relative names gives a
    // single entry. removeAll before prepend moves an existing entry to the top instead of
    // duplicating it: adding b to [a, b, c] gives [b, a, c]. The list is then trimmed from the end
    // to MaxRecent entries.
    const QString path = QFileInfo(FileName).absoluteFilePath();
    FRecent.removeAll(path);
    FRecent.prepend(path);
    while (FRecent.size() > MaxRecent)
        FRecent.removeLast();
    UpdateRecentMenu();
}

void TfrmMain::RemoveRecent(const QString &FileName)
{
    // Both the absolute form and the name as passed are removed, so an entry stored in either form
    // goes.
    FRecent.removeAll(QFileInfo(FileName).absoluteFilePath());
    FRecent.removeAll(FileName);
    UpdateRecentMenu();
}

void TfrmMain::UpdateRecentMenu()
{
    // The entries stand between the two marker separators of the File menu.
    const QList<QAction *> actions = mnuFile->actions();
    // The markers are found by object name, not by position, so actions added to the File menu
    // before or after them do not matter.
    qsizetype start = -1, end = -1;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->objectName() == QLatin1String("sepMRUStart"))
            start = i;
        else if (actions[i]->objectName() == QLatin1String("sepMRUEnd"))
            end = i;
    }
    // If either marker is missing, the menu is left as it is.
    if (start < 0 || end < 0)
        return;
    // The loop works on the snapshot taken before any removal, so the indexes stay valid.
    // deleteLater is used instead of delete because this can run from inside an entry's own
    // triggered signal: clicking an entry opens the project, which calls AddRecent and so lands
    // back here.
    for (qsizetype i = start + 1; i < end; ++i) {
        mnuFile->removeAction(actions[i]);
        actions[i]->deleteLater();
    }
    // The entries are owned by mnuFile, so clearing itmFileMRU only detaches them from it.
    itmFileMRU->clear();
    for (int i = 0; i < FRecent.size(); ++i) {
        const QString path = FRecent[i];
        // Labels count from 1 with an accelerator, while object names count from 0. For example,
        // the third path gets the label "&3 " followed by its menu text and the name itmFileMRU2.
        // Each lambda holds its own copy of the path, so the entry keeps opening that file even
        // after FRecent changes.
        auto *entry = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(MenuText(path)), mnuFile);
        entry->setObjectName(QStringLiteral("itmFileMRU%1").arg(i));
        connect(entry, &QAction::triggered, this, guard([this, path] { MRUListClick(path); }));
        // Inserting each entry before the end marker keeps the entries in list order.
        mnuFile->insertAction(actions[end], entry);
        itmFileMRU->addAction(entry);
    }
    // With no recent entries the start marker is hidden, so only one separator shows.
    actions[start]->setVisible(!FRecent.isEmpty());
}

// ---------------------------------------------------------------------------------------------------------
// Life

void TfrmMain::FormActivate()
{
    // Only the first activation runs the rest of this method; every later activation returns here.
    if (!FirstActivation)
        return;
    FirstActivation = false;
    QString candidate;
    // A first argument that names an existing file wins over the most recent project; otherwise
    // the top recent entry is opened. If neither ends up open, ShowWelcome loops because no
    // project is open.
    if (!FArguments.isEmpty() && QFileInfo(FArguments.first()).isFile())
        candidate = FArguments.first();
    if (!candidate.isEmpty())
        OpenProject(candidate);
    else if (!FRecent.isEmpty())
        OpenProject(FRecent.first());
    ShowWelcome();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The project is closed, storing its last view and settings, before the recent list, the
    // window and the timeline flag are saved to Preferences.
    guarded([this] { CloseProject(); });
    guarded([this] {
        if (Preferences) {
            Preferences->SaveList(QStringLiteral("MRU"), FRecent);
            Preferences->SaveWindow(this);
            // The timeline flag is saved under a key made from the window's object name followed
            // by "Timeline".
            Preferences->SetBool(objectName() + QStringLiteral("Timeline"), TimelineWanted);
        }
    });
    event->accept();
    // Closing the main window ends the program, whatever other windows are still open.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// ---------------------------------------------------------------------------------------------------------
// Projects

QString TfrmMain::MapOldExtension(const QString &FileName)
{
    // Only the suffixes "wfs" and "wfb" are changed, and they are matched in any case. For
    // "Diary.WFS", which is 9 characters with a 3-character suffix, base is "Diary." and the
    // result is "Diary.wfst"; "old.wfb" becomes "old.wfbk". Any other name, and an empty one,
    // comes back unchanged.
    const QFileInfo info(FileName);
    const QString ext = info.suffix().toLower();
    if (FileName.isEmpty() || (ext != QLatin1String("wfs") && ext != QLatin1String("wfb")))
        return FileName;
    const QString base = FileName.left(FileName.size() - info.suffix().size());
    return base + (ext == QLatin1String("wfs") ? QStringLiteral("wfst") : QStringLiteral("wfbk"));
}

bool TfrmMain::OpenProject(const QString &Name, bool Create)
{
    // An empty name returns before anything is closed, so the project that is open stays open.
    if (Name.isEmpty())
        return false;
    const QString FileName = MapOldExtension(Name);
    // A backup file given as a project is restored instead. The result only tells whether some
    // project is open afterward, which can be the previous one that RestoreAndOpen reopened after
    // a failed restore.
    if (QFileInfo(FileName).suffix().toLower() == QLatin1String("wfbk")) {
        RestoreAndOpen(FileName);
        return DataFile->IsOpen();
    }
    TWaitCursor wait;
    // The current project is closed before the existence check, so a missing file leaves the
    // window with no project.
    CloseProject();
    const QString shortName = QFileInfo(FileName).fileName();
    if (!Create && !QFileInfo(FileName).isFile()) {
        // Only New makes a project; a name that has gone away is not opened as an empty new one.
        RemoveRecent(FileName);
        errorBox(this, QStringLiteral("%1 could not be found.").arg(QDir::toNativeSeparators(FileName)));
        UpdateActions();
        return false;
    }
    // The progress bar is reset and shown for the open. Both the success path and the failure path
    // hide it again.
    Progress->setValue(0);
    Progress->show();
    try {
        DataFile->Open(FileName);
        // The name is added to the recent list only after Open succeeds. A file that fails to open
        // is not added, but an entry it already had is kept.
        AddRecent(FileName);
        setWindowTitle(QStringLiteral("Wrenfold - ") + shortName);
        ShowProject();
    } catch (const std::exception &e) {
        // Never a half-open window: the project is let go without writing anything back into it.
        TopicsModel->Clear();
        ClearTopicList();
        lblStatusText->clear(); // no project, no count of its topics
        DataFile->Database()->Close();
        DataFile->Close();
        setWindowTitle(QStringLiteral("Wrenfold"));
        Progress->hide();
        UpdateActions();
        // A sound project refused for its name (too long, or one SQLite would take for another file's
        // journal) or for a file beside it is not called damaged: the user is told what to do.
        if (const auto *refused = dynamic_cast<const EWFFileRefused *>(&e))
            errorBox(this, QStringLiteral("%1 could not be opened.\n\n%2").arg(shortName, refused->Message()));
        else
            errorBox(this, shortName + QStringLiteral(" is not a valid Wrenfold file."));
        return false;
    }
    Progress->hide();
    UpdateActions();
    return true;
}

void TfrmMain::CloseProject()
{
    // Only the first failure is kept, and it is shown after the window has been emptied. If the
    // view cannot be stored and the close also fails, only the view message appears.
    QString failure;
    if (DataFile->IsOpen()) {
        if (!DataFile->IsReadOnly()) {
            try {
                // The current history entry is stored as the view under LastViewID. A read-only
                // project skips this step.
                if (!DataFile->Views()->SaveFixedView(LastViewID, &History->Current()))
                    failure = QStringLiteral("The last view of the project could not be stored.");
            } catch (const std::exception &e) {
                failure = QStringLiteral("The last view of the project could not be stored: %1")
                              .arg(QString::fromUtf8(e.what()));
            }
        }
        const bool readOnly = DataFile->IsReadOnly();
        // A failed Close is reported only for a writable project, and only when nothing failed
        // before it.
        if (!DataFile->Close() && !readOnly && failure.isEmpty())
            failure = QStringLiteral("The settings of the project could not be stored.");
    }
    ClearTopicList();
    // No project, no count of its topics.
    lblStatusText->clear();
    setWindowTitle(QStringLiteral("Wrenfold"));
    UnfinishedCount = 0;
    UpdateActions();
    if (!failure.isEmpty())
        errorBox(this, failure);
}

void TfrmMain::RestoreAndOpen(const QString &BackupFile)
{
    // The previous name is captured before closing, so a failed or cancelled restore reopens that
    // project. With no earlier project, nothing is reopened.
    const QString previous = DataFile->GetFileName();
    CloseProject();
    QString restored;
    try {
        TUiBackupChooser chooser(this);
        // RestoreProject fills restored with the project it made. If it stays empty, or the
        // restore throws, the previous project comes back instead.
        RestoreProject(BackupFile, restored, chooser);
    } catch (const std::exception &e) {
        errorBox(this, QString::fromUtf8(e.what()));
        restored.clear();
    }
    if (!restored.isEmpty())
        OpenProject(restored);
    else if (!previous.isEmpty())
        OpenProject(previous);
}

void TfrmMain::ShowWelcome()
{
    // A loop, not calls within calls: each choice runs to its end and the dialog comes back while no
    // project is open and the user has not left.
    while (!DataFile->IsOpen() && !FClosing) {
        // A fresh dialog is built on each pass and filled with the current recent list, skipping
        // empty entries. ExecWelcome, when set, runs the dialog in place of exec.
        TfrmWelcome dialog(this);
        for (const QString &path : std::as_const(FRecent))
            if (!path.isEmpty())
                dialog.lstRecent->addItem(path);
        if (ExecWelcome)
            ExecWelcome(dialog);
        else
            dialog.exec();
        // A New or Open that is cancelled or fails loops back to the dialog. Search and a recent
        // entry loop back only when nothing opened, by the loop condition. Exit sets FClosing and
        // closes the window, and no choice at all returns with the window empty.
        if (dialog.radNew->isChecked()) {
            if (!FileNew())
                continue;
        } else if (dialog.radOpen->isChecked()) {
            if (!FileOpen())
                continue;
        } else if (dialog.radSearch->isChecked()) {
            FileSearch();
        } else if (dialog.radRecent->isChecked()) {
            QListWidgetItem *item = dialog.lstRecent->currentItem();
            if (!item || !item->isSelected())
                return; // the window stays empty, as asked
            OpenProject(item->text());
        } else if (dialog.radExit->isChecked()) {
            FClosing = true;
            close();
            return;
        } else {
            return;
        }
    }
}

bool TfrmMain::FileNew()
{
    // The overwrite prompt is on, so the dialog asks before replacing the name as typed.
    TFileDialogRequest request = projectDialog(QStringLiteral("Enter the Name of the New Wrenfold Project"), {}, true);
    QString name = UiPrompts::instance().saveFile(this, request);
    if (name.isEmpty())
        return false;
    // An old extension is mapped to the new one, so typing "life.wfs" creates "life.wfst".
    const QString mapped = MapOldExtension(name);
    // Said before the project open now is closed: nothing has begun.
    if (const QString problem = ProjectNameProblem(mapped); !problem.isEmpty()) {
        errorBox(this, problem);
        return false;
    }
    // mapped differs from name only when an old extension was typed.
    if (mapped != name && QFileInfo::exists(mapped)) {
        // The dialog asked about the name typed, not about this one.
        if (UiPrompts::instance().message(this, QMessageBox::Question, QStringLiteral("Wrenfold"),
                                          QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                              .arg(QDir::toNativeSeparators(mapped)),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    // The new project is made before the one open now is closed, so that when it cannot be made (a full
    // disk, a folder that cannot be written) that one stays open as it was. Only a new project in place
    // of the open one's own file is made after closing it.
    if (DataFile->IsOpen() && IsSameExistingFile(mapped, DataFile->GetFileName()))
        CloseProject();
    // A separate local TWFDataFile makes the file, not DataFile. The new project is then opened
    // through DataFile by OpenProject.
    TWFDataFile maker;
    bool made = false;
    {
        // The wait cursor lasts only for the creation, so the error box below appears with the
        // normal cursor.
        TWaitCursor wait;
        made = maker.CreateNew(mapped);
    }
    if (!made) {
        // Made but not opened: the message says so, as the name no longer holds what it held before.
        errorBox(this, maker.Database()->Replaced()
                           ? maker.Database()->LastError()
                           : QStringLiteral("%1 could not be created.\n\n%2")
                                 .arg(QDir::toNativeSeparators(mapped), maker.Database()->LastError()));
        return false;
    }
    // Create is passed as true. The wizard, timeline, sort and refilter run only once the new
    // project is open.
    if (!OpenProject(mapped, true))
        return false;
    RunNewProjectWizard();
    SetupTimeline();
    ApplySort();
    RefilterTopics(2);
    return true;
}

bool TfrmMain::FileOpen()
{
    TFileDialogRequest request = projectDialog(QStringLiteral("Open Wrenfold Project"));
    // The result is true once a name was picked, even if opening it failed. ShowWelcome's loop
    // condition then decides whether the dialog returns.
    const QString name = UiPrompts::instance().openFile(this, request);
    if (name.isEmpty())
        return false;
    OpenProject(name);
    return true;
}

void TfrmMain::FileSearch()
{
    // When SearchProjects is set, it replaces the dialog. An empty result reaches OpenProject,
    // which returns false at once.
    if (SearchProjects) {
        OpenProject(SearchProjects());
        return;
    }
    TlxFindFilesDialog dlgFindFiles;
    dlgFindFiles.Title = QStringLiteral("Search for Wrenfold Projects");
    dlgFindFiles.SearchMasks = QStringLiteral("*.wfst");
    if (dlgFindFiles.Execute(this))
        OpenProject(dlgFindFiles.Filename());
}

void TfrmMain::actFileNewExecute()
{
    // After each of these commands, ShowWelcome does nothing while a project is open and otherwise
    // brings the welcome dialog back.
    FileNew();
    ShowWelcome();
}

void TfrmMain::actFileOpenExecute()
{
    FileOpen();
    ShowWelcome();
}

void TfrmMain::actFileSearchExecute()
{
    FileSearch();
    ShowWelcome();
}

void TfrmMain::MRUListClick(const QString &FileName)
{
    OpenProject(FileName);
    ShowWelcome();
}

void TfrmMain::actFileCloseExecute()
{
    CloseProject();
    // Before the first activation no welcome dialog is shown here; FormActivate shows it then.
    if (!FirstActivation)
        ShowWelcome();
}

void TfrmMain::actFileCompactExecute()
{
    bool done = false;
    {
        TWaitCursor wait;
        // Compact can leave the project closed, whether or not it succeeded, so IsOpen is checked
        // next.
        done = DataFile->Compact();
    }
    // While the project is still open, only a failed compact is reported.
    if (DataFile->IsOpen()) {
        if (!done)
            errorBox(this, QStringLiteral("The project could not be compacted; it was left as it was.\n\n%1")
                               .arg(DataFile->Database()->LastError()));
        return;
    }
    // Compacted or not, the project is no longer connected to its file: the window lets it go rather
    // than show topics that can no longer be written, and says what happened.
    LetProjectGo(DataFile->Database()->Replaced()
                     ? DataFile->Database()->LastError()
                     : QStringLiteral("The project could not be compacted; it was left as it was, but it could not "
                                      "be opened again.\n\n%1")
                           .arg(DataFile->Database()->LastError()));
}

void TfrmMain::LetProjectGo(const QString &why)
{
    // CloseProject closes the file only when IsOpen reports it open. The extra Close here also
    // runs when it does not, as after a compact that left the project disconnected.
    CloseProject();
    DataFile->Close();
    errorBox(this, why);
    if (!FirstActivation)
        ShowWelcome();
}

void TfrmMain::actFileBackupExecute()
{
    // The name is read before closing. The backup is made from the closed file, after CloseProject
    // has stored its last view and settings.
    const QString name = DataFile->GetFileName();
    CloseProject();
    try {
        QString backup;
        TUiBackupChooser chooser(this);
        BackupProject(name, backup, chooser);
    } catch (...) {
        // The project comes back whatever became of the backup.
        OpenProject(name);
        throw;
    }
    OpenProject(name);
}

void TfrmMain::actFileRestoreExecute()
{
    TFileDialogRequest request;
    request.Title = QStringLiteral("Restore Wrenfold Project from Backup");
    request.Filter = BackupFilter;
    request.DefaultExt = QStringLiteral("wfbk");
    const QString name = UiPrompts::instance().openFile(this, request);
    // A cancelled dialog returns without showing the welcome dialog, so the window stays as it
    // was.
    if (name.isEmpty())
        return;
    RestoreAndOpen(name);
    ShowWelcome();
}

void TfrmMain::actFileRenameExecute()
{
    const QString oldName = DataFile->GetFileName();
    TFileDialogRequest request = projectDialog(QStringLiteral("Rename Wrenfold Project"), oldName, true);
    const QString newName = UiPrompts::instance().saveFile(this, request);
    if (newName.isEmpty())
        return;
    // Absolute paths are compared first. IsSameExistingFile then catches the same file reached
    // under another path.
    const QString oldPath = QFileInfo(oldName).absoluteFilePath();
    const QString newPath = QFileInfo(newName).absoluteFilePath();
    if (oldPath == newPath || IsSameExistingFile(oldPath, newPath)) {
        infoBox(this, QStringLiteral("The project already has this name."));
        return;
    }
    // Said before anything begins, as for a new project.
    if (const QString problem = ProjectNameProblem(newPath); !problem.isEmpty()) {
        errorBox(this, problem);
        return;
    }
    // The project moves to its new name while it is open; one closed since it was opened comes back first.
    if (!DataFile->IsOpen() && !OpenProject(oldPath))
        return;
    bool renamed = false;
    {
        TWaitCursor wait;
        renamed = DataFile->Rename(newPath);
    }
    if (!renamed) {
        // The project is still open under its old name, and its file as it was.
        errorBox(this, DataFile->Database()->LastError());
        UpdateActions();
        return;
    }
    // The list, the view and the history stay as they are: the same project, under another name.
    RemoveRecent(oldPath);
    AddRecent(newPath);
    setWindowTitle(QStringLiteral("Wrenfold - ") + QFileInfo(newPath).fileName());
    UpdateActions();
    // The rename can succeed yet leave the old file behind. OldFileKept gives the reason when
    // there is one; otherwise a generic phrase is used.
    if (QFileInfo::exists(oldPath)) {
        const QString why = DataFile->Database()->OldFileKept();
        errorBox(this, QStringLiteral("The project was renamed to %1, but %2 could not be removed: %3.")
                           .arg(QDir::toNativeSeparators(newPath), QDir::toNativeSeparators(oldPath),
                                why.isEmpty() ? QStringLiteral("it is still there") : why));
    }
}

void TfrmMain::actFileDeleteExecute()
{
    // The prompt shows the absolute path with native separators, so the user sees exactly which
    // file will go.
    const QString path = QDir::toNativeSeparators(QFileInfo(DataFile->GetFileName()).absoluteFilePath());
    QString answer;
    if (!UiPrompts::instance().inputText(
            this, QStringLiteral("Delete Project"),
            QStringLiteral("Are you sure you want to delete the current project?  You will lose all work on "
                           "this person's history.\n\n%1\n\nType \"Yes\" here to confirm:")
                .arg(path),
            answer))
        return;
    // The check ignores case, so "Yes" and "YES" confirm while "y" does not. Cancelling the prompt
    // returns without a message; any other answer reports that nothing was deleted.
    if (answer.toLower() != QLatin1String("yes")) {
        infoBox(this, QStringLiteral("Project was not deleted."));
        return;
    }
    // The file name is read before closing. The project stays closed even if trashing fails, and
    // in that case its recent entry is kept.
    const QString file = DataFile->GetFileName();
    CloseProject();
    // MoveToTrash, when set, replaces QFile::moveToTrash.
    if (MoveToTrash ? MoveToTrash(file) : QFile::moveToTrash(file))
        RemoveRecent(file);
    else
        errorBox(this, QStringLiteral("%1 could not be moved to the trash; it was not deleted.")
                           .arg(QDir::toNativeSeparators(file)));
    ShowWelcome();
}
