/*
 * Runs a wizard that imports the topics of a Yearbox pack file into the project's data file. The
 * pack is picked from a list built from several folders, or named on a separate page, and LoadPack
 * parses it into PackXml and PackRoot, which the later pages read. The user then chooses the
 * groups, a time filter and a target category, and pageProcessPage writes the wanted topics
 * through a TWFImportWriter while adding rows to the topic list inside one batch. FormCreate must
 * run before the pages are used, and StartAnother pairs FormDestroy with FormCreate so each
 * further pass starts from fresh state.
 */
#include "workspace/imports/ImportYearboxes.h"

#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/FlexDatesText.h"
#include "store/ImportWriter.h"
#include "store/Topics.h"
#include "store/WFXml.h"
#include "store/XmlFile.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/app/ProgramInfo.h"
#include "workspace/app/TopicListOps.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WaitCursor.h"
#include "workspace/controls/FindFiles.h"
#include "workspace/controls/FlexEdit.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/controls/lxWizard.h"
#include "workspace/imports/YearboxPack.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// pageTimeEnterPage swaps between these two captions: the plural one is used when the project's
// history type is htFamily.
const char *const LifespanCaption = "&Events from the life-span of the main individual (recommended).";
const char *const LifespansCaption = "&Events from the life-spans of the main individuals (recommended).";
// Both lists use this one role: pack rows hold the pack's absolute path as a string, and group
// rows hold the group's position as an int.
constexpr int PathRole = Qt::UserRole + 1;

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Undoes the run's wait cursor and list batch on every way out.
struct TRunGuard {
    // The destructor body runs before members are destroyed, so the batch is closed while the wait
    // cursor is still shown.
    TWaitCursor Wait;
    TTopicListOps *List;
    // True only between BeginBatch and the first EndBatch, so an early EndBatch in pageProcessPage
    // turns the destructor's call into a no-op and the list sees exactly one end.
    bool Batch = false;
    // A null list opens no batch, and the guard then only holds the wait cursor.
    explicit TRunGuard(TTopicListOps *list) : List(list)
    {
        if (List) {
            List->BeginBatch();
            Batch = true;
        }
    }
    void EndBatch()
    {
        if (Batch) {
            Batch = false;
            List->EndBatch();
        }
    }
    ~TRunGuard()
    {
        EndBatch();
    }
};

} // namespace

// buildPages must create every widget before Loaded and FormCreate run, because FormCreate fills
// lstSelect and clears the other inputs.
TfrmImportYearboxes::TfrmImportYearboxes(TWFDataFile *DataFile, TTopicListOps *List, QWidget *parent)
    : TfrmWizard(parent), FDataFile(DataFile), FList(List)
{
    setWindowTitle(QStringLiteral("Import Yearboxes"));
    setObjectName(QStringLiteral("frmImportYearboxes"));
    buildPages();
    setProperty("helpContext", HelpContexts::ImportYearboxes);
    pnlWizard->Loaded();
    FormCreate();
}

// Drops the parsed pack so no node handle outlives its document.
TfrmImportYearboxes::~TfrmImportYearboxes()
{
    FormDestroy();
}

// A non-empty FolderOverride replaces the search entirely. Otherwise the candidates are tried in
// this order: the program folder, its installed pack folder, then the common data folder. The
// first candidate for each location wins, so when the installed folder resolves to the program
// folder, its packs are listed once, not twice.
QStringList TfrmImportYearboxes::PackFolders()
{
    if (!FolderOverride.isEmpty())
        return FolderOverride;
    QStringList candidates{ProgramFolder()};
    // An installed program keeps its packs in the data folder of its own prefix, which is not always the
    // system's first data folder (an installation into /usr, or into a folder of its own).
    candidates << InstalledPackFolder(ProgramFolder());
    const QString common = CommonAppDataFolder();
    if (!common.isEmpty())
        candidates << QDir(common).filePath(QStringLiteral("Wrenfold/Yearboxes"));
    QStringList folders;
    QStringList seen;
    for (const QString &folder : std::as_const(candidates)) {
        const QFileInfo info(folder);
        // canonicalFilePath is empty for a path that does not exist, so missing folders are keyed
        // by their cleaned absolute path instead, and two spellings of one missing folder still
        // collapse.
        const QString key = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
        if (seen.contains(key))
            continue;
        seen << key;
        folders << folder;
    }
    return folders;
}

// The build-time WRENFOLD_YEARBOXES_FROM_BIN path is joined onto ProgramFolder and cleaned so any
// ".." segments collapse. An absolute value would be taken as it is by QDir::filePath.
QString TfrmImportYearboxes::InstalledPackFolder(const QString &ProgramFolder)
{
    return QDir::cleanPath(QDir(ProgramFolder).filePath(QStringLiteral(WRENFOLD_YEARBOXES_FROM_BIN)));
}

void TfrmImportYearboxes::buildPages()
{
    auto interior = [this](const char *name, const QString &title, const QString &subtitle) {
        auto *page = new TlxWizardInteriorPage(pnlWizard);
        page->setObjectName(QString::fromLatin1(name));
        page->SetTitle(title);
        page->SetSubtitle(subtitle);
        return page;
    };

    pageWelcome = new TlxWizardWelcomePage(pnlWizard);
    pageWelcome->setObjectName(QStringLiteral("pageWelcome"));
    pageWelcome->SetTitle(QStringLiteral("Import Yearboxes"));
    {
        auto *layout = new QVBoxLayout(pageWelcome);
        layout->addWidget(wrapped(QStringLiteral("A Yearbox is a collection of dated topics on one subject: timelines, "
                                                 "historical events, what life was like, and prompts to help you "
                                                 "remember."),
                                  pageWelcome));
        layout->addWidget(wrapped(QStringLiteral("This wizard adds the topics of a Yearbox to your project, each with "
                                                 "its date, its title and an outline of points to write about."),
                                  pageWelcome));
        layout->addStretch();
    }

    pageSelect = interior("pageSelect", QStringLiteral("Yearbox"), QStringLiteral("Which Yearbox do you want to import?"));
    {
        auto *layout = new QVBoxLayout(pageSelect);
        radSelectList = new QRadioButton(QStringLiteral("Import a Yearbox from the &list:"), pageSelect);
        radSelectList->setObjectName(QStringLiteral("radSelectList"));
        lstSelect = new QListWidget(pageSelect);
        lstSelect->setObjectName(QStringLiteral("lstSelect"));
        radSelectOther = new QRadioButton(QStringLiteral("Import a Yearbox that is not &on the list."), pageSelect);
        radSelectOther->setObjectName(QStringLiteral("radSelectOther"));
        layout->addWidget(radSelectList);
        layout->addWidget(lstSelect, 1);
        layout->addWidget(radSelectOther);
        // Both radios share one handler, which only recomputes whether Next is enabled.
        connect(radSelectList, &QRadioButton::clicked, this, guard([this] { radSelectListClick(); }));
        connect(radSelectOther, &QRadioButton::clicked, this, guard([this] { radSelectListClick(); }));
        connect(lstSelect, &QListWidget::currentItemChanged, this, guard([this] { lstSelectFocusChanged(); }));
        // A double-click acts as Next only when Next is enabled, so it cannot skip the rule in
        // updateSelectNext.
        connect(lstSelect, &QListWidget::itemDoubleClicked, this, guard([this] {
                    if (pnlWizard->Buttons[bkNext]->isEnabled())
                        pnlWizard->Buttons[bkNext]->Click();
                }));
        pageSelect->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageSelectEnterPage(); };
        pageSelect->OnNextButtonClick = [this](QObject *, bool &stop) { pageSelectNextButtonClick(stop); };
    }

    pageFilename = interior("pageFilename", QStringLiteral("Filename"),
                            QStringLiteral("Where is the Yearbox you want to import?"));
    {
        auto *layout = new QGridLayout(pageFilename);
        layout->addWidget(wrapped(QStringLiteral("Type the name of the Yearbox file, or use Browse or Search for Files "
                                                 "to find it."),
                                  pageFilename),
                          0, 0, 1, 2);
        txtFileName = new QLineEdit(pageFilename);
        txtFileName->setObjectName(QStringLiteral("txtFileName"));
        btnFileName = new QPushButton(QStringLiteral("B&rowse"), pageFilename);
        btnFileName->setObjectName(QStringLiteral("btnFileName"));
        btnFileNameSearch = new QPushButton(QStringLiteral("&Search for Files"), pageFilename);
        btnFileNameSearch->setObjectName(QStringLiteral("btnFileNameSearch"));
        layout->addWidget(txtFileName, 1, 0);
        layout->addWidget(btnFileName, 1, 1);
        layout->addWidget(btnFileNameSearch, 2, 1);
        layout->setRowStretch(3, 1);
        connect(txtFileName, &QLineEdit::textChanged, this, guard([this] { txtFileNameChange(); }));
        connect(btnFileName, &QPushButton::clicked, this, guard([this] { btnFileNameClick(); }));
        connect(btnFileNameSearch, &QPushButton::clicked, this, guard([this] { btnFileNameSearchClick(); }));
        // Entering the page rechecks the current text so that Next matches whether the file exists
        // now.
        pageFilename->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { txtFileNameChange(); };
        pageFilename->OnNextButtonClick = [this](QObject *, bool &stop) { pageFilenameNextButtonClick(stop); };
    }

    pageGroups = interior("pageGroups", QStringLiteral("Item Types"),
                          QStringLiteral("Which kinds of items do you want to import?"));
    {
        auto *layout = new QGridLayout(pageGroups);
        lstGroups = new QListWidget(pageGroups);
        lstGroups->setObjectName(QStringLiteral("lstGroups"));
        btnGroupsSelectAll = new QPushButton(QStringLiteral("&Select All"), pageGroups);
        btnGroupsSelectAll->setObjectName(QStringLiteral("btnGroupsSelectAll"));
        btnGroupsUnselectAll = new QPushButton(QStringLiteral("&Unselect All"), pageGroups);
        btnGroupsUnselectAll->setObjectName(QStringLiteral("btnGroupsUnselectAll"));
        layout->addWidget(lstGroups, 0, 0, 3, 1);
        layout->addWidget(btnGroupsSelectAll, 0, 1);
        layout->addWidget(btnGroupsUnselectAll, 1, 1);
        layout->setRowStretch(2, 1);
        // Tag 0 checks every group, and any other tag unchecks them all.
        connect(btnGroupsSelectAll, &QPushButton::clicked, this, guard([this] { btnGroupsSelectClick(0); }));
        connect(btnGroupsUnselectAll, &QPushButton::clicked, this, guard([this] { btnGroupsSelectClick(1); }));
    }

    pageTime = interior("pageTime", QStringLiteral("Time Span"), QStringLiteral("Which events do you want to import?"));
    {
        auto *layout = new QVBoxLayout(pageTime);
        radTimeAll = new QRadioButton(QStringLiteral("&All events."), pageTime);
        radTimeAll->setObjectName(QStringLiteral("radTimeAll"));
        radTimeLifespan = new QRadioButton(QString::fromLatin1(LifespanCaption), pageTime);
        radTimeLifespan->setObjectName(QStringLiteral("radTimeLifespan"));
        lblTimeLifespan = new QLabel(pageTime);
        lblTimeLifespan->setObjectName(QStringLiteral("lblTimeLifespan"));
        lblTimeLifespan->setIndent(20);
        radTimeCustom = new QRadioButton(QStringLiteral("Events from this &date range:"), pageTime);
        radTimeCustom->setObjectName(QStringLiteral("radTimeCustom"));
        txtTimeCustom = new TFlexEdit(pageTime);
        txtTimeCustom->setObjectName(QStringLiteral("txtTimeCustom"));
        txtTimeCustom->SetInputFormats({ffDates});
        txtTimeCustom->SetForceContinuous(true);
        chkTimeUndated = new QCheckBox(QStringLiteral("&Import items which do not have dates."), pageTime);
        chkTimeUndated->setObjectName(QStringLiteral("chkTimeUndated"));
        chkTimeUndated->setChecked(true);
        radTimeLifespan->setChecked(true);
        layout->addWidget(radTimeAll);
        layout->addWidget(radTimeLifespan);
        layout->addWidget(lblTimeLifespan);
        layout->addWidget(radTimeCustom);
        auto *custom = new QHBoxLayout;
        custom->addSpacing(20);
        custom->addWidget(txtTimeCustom);
        layout->addLayout(custom);
        layout->addSpacing(8);
        layout->addWidget(chkTimeUndated);
        layout->addStretch();
        // OnChange is a callback rather than a Qt signal, so the handler is wrapped with guarded
        // directly instead of through connect.
        txtTimeCustom->OnChange = [this](QObject *) { guarded([this] { txtTimeCustomChange(); }); };
        // Only the custom radio is wired here; its handler moves focus to the range field when
        // that radio is checked.
        connect(radTimeCustom, &QRadioButton::clicked, this, guard([this] { radTimeAllClick(); }));
        pageTime->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageTimeEnterPage(); };
        pageTime->OnNextButtonClick = [this](QObject *, bool &stop) {
            // A custom range must read before the run uses it.
            if (radTimeCustom->isChecked() && !txtTimeCustom->ValidateWithBeep()) {
                txtTimeCustom->setFocus();
                stop = true;
            }
        };
    }

    pageCategory = interior("pageCategory", QStringLiteral("Category"),
                            QStringLiteral("Which category should the new topics go into?"));
    {
        auto *layout = new QVBoxLayout(pageCategory);
        radCategoryNew = new QRadioButton(QStringLiteral("Into a ne&w category:"), pageCategory);
        radCategoryNew->setObjectName(QStringLiteral("radCategoryNew"));
        radCategoryNew->setChecked(true);
        txtCategoryNew = new QLineEdit(pageCategory);
        txtCategoryNew->setObjectName(QStringLiteral("txtCategoryNew"));
        radCategoryExisting = new QRadioButton(QStringLiteral("Into an &existing category:"), pageCategory);
        radCategoryExisting->setObjectName(QStringLiteral("radCategoryExisting"));
        lstCategoryExisting = new TCategoryListBox(pageCategory);
        lstCategoryExisting->setObjectName(QStringLiteral("lstCategoryExisting"));
        lstCategoryExisting->SetShowUnfiled(true); // filled by FormCreate
        layout->addWidget(radCategoryNew);
        layout->addWidget(txtCategoryNew);
        layout->addWidget(radCategoryExisting);
        layout->addWidget(lstCategoryExisting, 1);
        // textEdited fires only on user edits, so the default name set in pageCategoryEnterPage
        // does not change which radio is chosen.
        connect(txtCategoryNew, &QLineEdit::textEdited, this, guard([this] { radCategoryNew->setChecked(true); }));
        connect(lstCategoryExisting, &QListWidget::itemClicked, this, guard([this] { lstCategoryExistingClick(); }));
        connect(radCategoryNew, &QRadioButton::clicked, this, guard([this] { txtCategoryNew->setFocus(); }));
        connect(radCategoryExisting, &QRadioButton::clicked, this, guard([this] { lstCategoryExisting->setFocus(); }));
        pageCategory->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageCategoryEnterPage(); };
    }

    pageFinish = interior("pageFinish", QStringLiteral("Ready to Import"),
                          QStringLiteral("The wizard is ready to import the Yearbox."));
    // On the last page before the run, Next reads "Import".
    pageFinish->SetNextButtonCaption(QStringLiteral("&Import"));
    {
        auto *layout = new QVBoxLayout(pageFinish);
        layout->addWidget(wrapped(QStringLiteral("Click Import to add the Yearbox's topics to your project."), pageFinish));
        layout->addStretch();
    }

    pageProcess = new TlxWizardProcessPage(pnlWizard);
    pageProcess->setObjectName(QStringLiteral("pageProcess"));
    pageProcess->SetTitle(QStringLiteral("Importing Yearbox"));
    pageProcess->SetSubtitle(QStringLiteral("Please wait while the Yearbox is imported."));
    // No buttons show while the run is in progress, so the user cannot navigate away mid-import.
    pageProcess->SetVisibleButtons({});
    pageProcess->OnPage = [this](QObject *) { pageProcessPage(); };

    pageAnother = interior("pageAnother", QStringLiteral("Import Another"),
                           QStringLiteral("Would you like to import another Yearbox?"));
    // These buttons match the No answer checked below; radAnotherClick swaps them when the answer
    // changes.
    pageAnother->SetVisibleButtons({bkFinish, bkCancel, bkHelp});
    {
        auto *layout = new QVBoxLayout(pageAnother);
        radAnotherYes = new QRadioButton(QStringLiteral("&Yes.  Import another Yearbox."), pageAnother);
        radAnotherYes->setObjectName(QStringLiteral("radAnotherYes"));
        radAnotherNo = new QRadioButton(QStringLiteral("N&o.  I am finished importing Yearboxes."), pageAnother);
        radAnotherNo->setObjectName(QStringLiteral("radAnotherNo"));
        radAnotherNo->setChecked(true);
        layout->addWidget(radAnotherYes);
        layout->addWidget(radAnotherNo);
        layout->addStretch();
        // toggled fires both when Yes is checked and when it is unchecked, so choosing No also
        // restores the Finish button.
        connect(radAnotherYes, &QRadioButton::toggled, this, guard([this] { radAnotherClick(); }));
        // Every pass asks afresh with No chosen: Enter after an import ends the wizard rather than
        // starting yet another pass because the last answer was Yes.
        pageAnother->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) {
            radAnotherNo->setChecked(true);
            radAnotherClick();
        };
        pageAnother->OnFinishButtonClick = [this](QObject *, bool &stop) { pageAnotherFinishButtonClick(stop); };
        // Next here never advances: with Yes checked it restarts the wizard at pageSelect, and
        // otherwise it just stays.
        pageAnother->OnNextButtonClick = [this](QObject *, bool &stop) {
            stop = true;
            if (radAnotherYes->isChecked())
                StartAnother();
        };
    }
}

// Resets every piece of per-pass state. It is called from the constructor and from each
// StartAnother.
void TfrmImportYearboxes::FormCreate()
{
    TfrmWizard::FormCreate();
    // A fresh document is made for each pass, and PackRoot is cleared because it was a handle into
    // the old document.
    PackXml = std::make_unique<pugi::xml_document>();
    PackRoot = pugi::xml_node();
    PackFileName.clear();
    // Without a data file or config, the lifespan is a cleared range, and pageTimeEnterPage then
    // forces "All events".
    LifeSpan = FDataFile && FDataFile->Config() ? FDataFile->Config()->GetLifeSpan() : ClearedFlexDateRange();
    lstSelect->setUpdatesEnabled(false);
    lstSelect->clear();
    for (const QString &folder : PackFolders())
        ListPacks(folder);
    // Rows from every folder are taken out, sorted by full path without regard to case, and put
    // back. Because the folder prefix leads the path, /a/Zeta.ybox sorts before /b/Alpha.ybox, and
    // stable_sort keeps folder order for paths that differ only in case.
    QList<QListWidgetItem *> rows;
    while (lstSelect->count())
        rows << lstSelect->takeItem(0);
    std::stable_sort(rows.begin(), rows.end(), [](QListWidgetItem *a, QListWidgetItem *b) {
        return lstSelectCompareNodes(a->data(PathRole).toString(), b->data(PathRole).toString());
    });
    for (QListWidgetItem *row : rows)
        lstSelect->addItem(row);
    // Leaving no row current keeps Next on the select page disabled until a row is picked or Other
    // is chosen.
    lstSelect->setCurrentItem(nullptr);
    lstSelect->setUpdatesEnabled(true);
    lstGroups->clear();
    txtFileName->clear();
    txtCategoryNew->clear();
    // Each pass offers the project's categories as they are: the one an earlier pass made is one of them.
    lstCategoryExisting->SetDataFile(FDataFile);
    ClosePrompt = QStringLiteral("Do you want to stop importing a Yearbox?");
}

// PackRoot is cleared before the document it points into is released.
void TfrmImportYearboxes::FormDestroy()
{
    lstGroups->clear();
    PackRoot = pugi::xml_node();
    PackXml.reset();
}

void TfrmImportYearboxes::ListPacks(const QString &Folder)
{
    // An empty path would make QDir list the current directory, so it is skipped.
    if (Folder.isEmpty())
        return;
    const QDir dir(Folder);
    // Hidden and system files are listed as well. NoSort is used because FormCreate sorts the rows
    // of all folders together.
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.ybox")}, QDir::Files | QDir::Hidden | QDir::System,
                                                    QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        // Only entries whose last suffix is ybox, in any case, become rows.
        if (entry.isDir() || entry.suffix().compare(QLatin1String("ybox"), Qt::CaseInsensitive) != 0)
            continue;
        // The row shows the name without its last suffix, for example "Old Times.v2" for Old
        // Times.v2.ybox, while the full path is kept in PathRole and in the tooltip.
        auto *row = new QListWidgetItem(lstSelectGetText(entry.absoluteFilePath()));
        row->setData(PathRole, entry.absoluteFilePath());
        row->setToolTip(QDir::toNativeSeparators(entry.absoluteFilePath()));
        lstSelect->addItem(row);
    }
}

QString TfrmImportYearboxes::lstSelectGetText(const QString &Path)
{
    return QFileInfo(Path).completeBaseName();
}

// This is a case-insensitive less-than, suitable as a strict ordering for stable_sort.
bool TfrmImportYearboxes::lstSelectCompareNodes(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) < 0;
}

// Next is enabled when Other is chosen, or when the list is chosen and has a current row. With
// neither radio checked, Next stays disabled.
void TfrmImportYearboxes::updateSelectNext()
{
    const bool next = radSelectOther->isChecked() || (radSelectList->isChecked() && lstSelect->currentItem());
    pageSelect->EnableButton(bkNext, next);
}

void TfrmImportYearboxes::radSelectListClick()
{
    updateSelectNext();
}

void TfrmImportYearboxes::pageSelectEnterPage()
{
    updateSelectNext();
}

// Picking a row implies the list choice, so that radio is checked for the user.
void TfrmImportYearboxes::lstSelectFocusChanged()
{
    if (lstSelect->currentItem())
        radSelectList->setChecked(true);
    updateSelectNext();
}

// Only EYearboxError is turned into a warning and a false result; any other exception passes to
// the caller.
bool TfrmImportYearboxes::loadPackOrSay(const QString &FileName)
{
    try {
        LoadPack(FileName);
        return true;
    } catch (const EYearboxError &e) {
        UiPrompts::instance().message(this, QMessageBox::Warning, windowTitle(), e.Message(), QMessageBox::Ok,
                                      QMessageBox::Ok);
        return false;
    }
}

// The process page is enabled again because the previous pass disabled it. The filename page is
// enabled only for Other, so the list path passes over it.
void TfrmImportYearboxes::pageSelectNextButtonClick(bool &Stop)
{
    pageProcess->setEnabled(true);
    pageFilename->setEnabled(radSelectOther->isChecked());
    // A pack picked from the list is loaded here; a named file is loaded when leaving the filename
    // page. A failed load keeps the user on this page.
    if (radSelectList->isChecked()) {
        QListWidgetItem *row = lstSelect->currentItem();
        if (!row || !loadPackOrSay(row->data(PathRole).toString()))
            Stop = true;
    }
}

void TfrmImportYearboxes::txtFileNameChange()
{
    const QString name = txtFileName->text().trimmed();
    // isFile rejects directories as well as missing paths, so Next requires an existing regular
    // file.
    pageFilename->EnableButton(bkNext, !name.isEmpty() && QFileInfo(name).isFile());
}

void TfrmImportYearboxes::btnFileNameClick()
{
    TFileDialogRequest request;
    request.Title = QStringLiteral("Import Yearbox");
    request.Filter = QStringLiteral("Yearbox Files (*.ybox)|*.ybox");
    request.DefaultExt = QStringLiteral("ybox");
    request.FileMustExist = true;
    // The dialog starts in the folder of whatever is already typed; a relative entry resolves
    // against the current directory.
    if (!txtFileName->text().isEmpty())
        request.FileName = QFileInfo(QDir::fromNativeSeparators(txtFileName->text())).absolutePath();
    const QString name = UiPrompts::instance().openFile(this, request);
    if (name.isEmpty())
        return;
    txtFileName->setText(QDir::toNativeSeparators(name));
    txtFileName->setCursorPosition(txtFileName->text().size());
    txtFileName->setFocus();
}

void TfrmImportYearboxes::btnFileNameSearchClick()
{
    TlxFindFilesDialog dialog;
    dialog.Title = QStringLiteral("Search for Files");
    dialog.OKButtonText = QStringLiteral("&OK");
    dialog.SearchMasks = QStringLiteral("*.ybox");
    if (!dialog.Execute(this))
        return;
    // Setting the text fires textChanged, which enables or disables Next for the new name.
    txtFileName->setText(QDir::toNativeSeparators(dialog.Filename()));
    txtFileName->setCursorPosition(txtFileName->text().size());
    txtFileName->setFocus();
}

void TfrmImportYearboxes::pageFilenameNextButtonClick(bool &Stop)
{
    // The name is trimmed exactly as txtFileNameChange trims it, so the file that was checked is
    // the file that gets loaded.
    if (!loadPackOrSay(QDir::fromNativeSeparators(txtFileName->text().trimmed())))
        Stop = true;
}

// Clears the group list and parses the file into PackXml. On any failure it resets the document,
// disables the groups page and rethrows for loadPackOrSay. On success it adds one checked row per
// group.
void TfrmImportYearboxes::LoadPack(const QString &FileName)
{
    const TWaitCursor wait;
    // Painting of the group list is turned back on whether the load returns normally or throws.
    struct TRestore {
        QListWidget *List;
        ~TRestore() { List->setUpdatesEnabled(true); }
    } restore{lstGroups};
    // The name is stored before parsing; pageCategoryEnterPage takes the default category name
    // from it.
    PackFileName = FileName;
    lstGroups->setUpdatesEnabled(false);
    lstGroups->clear();
    PackRoot = pugi::xml_node();
    try {
        LoadYearboxPackFile(FileName, *PackXml);
    } catch (...) {
        PackXml->reset();
        pageGroups->setEnabled(false);
        throw;
    }
    PackRoot = XmlRoot(*PackXml);
    int index = 0;
    // Rows follow YearboxGroups order, and pageProcessPage pairs row i with group i by that
    // position.
    for (const pugi::xml_node &group : YearboxGroups(PackRoot)) {
        auto *row = new QListWidgetItem(YearboxText(group, "title"));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Checked);
        row->setData(PathRole, index++);
        lstGroups->addItem(row);
    }
    // The page is offered only when there is a choice: with a single group, that group stays
    // checked and the page is skipped.
    pageGroups->setEnabled(lstGroups->count() > 1);
}

void TfrmImportYearboxes::btnGroupsSelectClick(int Tag)
{
    for (int i = 0; i < lstGroups->count(); ++i)
        lstGroups->item(i)->setCheckState(Tag == 0 ? Qt::Checked : Qt::Unchecked);
}

void TfrmImportYearboxes::pageTimeEnterPage()
{
    // When there is no lifespan the text is empty, which forces "All events" and disables the
    // lifespan choice below.
    const QString text = FlexDateRangeToText(LifeSpan, true, true);
    lblTimeLifespan->setText(text);
    // The custom field is seeded only when empty, so a range the user typed on an earlier visit
    // stays.
    if (txtTimeCustom->text().isEmpty())
        txtTimeCustom->setText(text);
    const bool family = FDataFile && FDataFile->Config() && FDataFile->Config()->HistoryType == htFamily;
    radTimeLifespan->setText(QString::fromLatin1(family ? LifespansCaption : LifespanCaption));
    if (text.isEmpty()) {
        radTimeAll->setChecked(true);
        radTimeLifespan->setEnabled(false);
    } else {
        radTimeLifespan->setEnabled(true);
    }
}

// Any edit to the range selects the custom choice.
void TfrmImportYearboxes::txtTimeCustomChange()
{
    radTimeCustom->setChecked(true);
}

void TfrmImportYearboxes::radTimeAllClick()
{
    if (radTimeCustom->isChecked())
        txtTimeCustom->setFocus();
}

void TfrmImportYearboxes::pageCategoryEnterPage()
{
    // FormCreate clears the name on each pass, so each pack suggests its own base name, for
    // example "Sixties" for Sixties.ybox, while a name the user typed is kept.
    if (txtCategoryNew->text().isEmpty())
        txtCategoryNew->setText(QFileInfo(PackFileName).completeBaseName());
    // A highlighted row under "new category" would read as a second choice.
    if (radCategoryNew->isChecked()) {
        lstCategoryExisting->setCurrentItem(nullptr);
        lstCategoryExisting->clearSelection();
    }
}

void TfrmImportYearboxes::lstCategoryExistingClick()
{
    // The existing choice is taken only when the clicked row ends up selected; a click that leaves
    // nothing selected falls back to a new category.
    const bool selected = lstCategoryExisting->currentItem() && lstCategoryExisting->currentItem()->isSelected();
    radCategoryExisting->setChecked(selected);
    if (!selected)
        radCategoryNew->setChecked(true);
}

// Builds the filter from the time page, opens the writer, then creates the new category (with the
// pack's icon) or takes the selected one. It imports each checked group in order and commits
// unless the writer aborted. An aborted run means the project's lists were reloaded, so topic rows
// are rebuilt rather than sorted.
void TfrmImportYearboxes::pageProcessPage()
{
    QStringList problems;
    bool reloaded = false;
    {
        TRunGuard run(FList);
        TYearboxFilter filter;
        filter.Undated = chkTimeUndated->isChecked();
        // For "All events" the range stays cleared, and AllEvents carries the choice.
        filter.AllEvents = radTimeAll->isChecked();
        if (radTimeLifespan->isChecked()) {
            filter.TimeSpan = LifeSpan;
        } else if (radTimeCustom->isChecked()) {
            // The range is parsed again here so that Dates matches the text; the Next hook on the
            // time page has already refused unreadable text.
            txtTimeCustom->Validate(false);
            filter.TimeSpan = txtTimeCustom->Dates;
        } else {
            filter.TimeSpan = ClearedFlexDateRange();
        }
        filter.Birthdate = FDataFile->Config()->Birthdate;

        TWFImportWriter writer(*FDataFile);
        // If Begin fails, nothing is written and only the writer's messages are reported.
        if (!writer.Begin()) {
            problems << writer.Messages();
        } else {
            TWFCategory *category = nullptr;
            bool go = true;
            if (radCategoryNew->isChecked()) {
                category = writer.AddCategory(txtCategoryNew->text());
                // A category that could not be made stops the groups from running, but the writer
                // still commits or reports below.
                if (!category) {
                    go = false;
                } else {
                    try {
                        // The pack's icon is applied only when the pack has one; an icon error
                        // stops the import but keeps the new category.
                        const QImage icon = YearboxIcon(PackRoot);
                        if (!icon.isNull()) {
                            QImage bitmap = icon;
                            writer.RunStep(
                                [&] {
                                    category->SetIcon(bitmap);
                                    return true;
                                },
                                QStringLiteral("The category's icon could not be stored."));
                        }
                    } catch (const EYearboxError &e) {
                        // The category stays, with the icon every new category has.
                        problems << e.Message();
                        go = false;
                    }
                }
            } else {
                category = lstCategoryExisting->SelectedCategory();
            }
            const QList<pugi::xml_node> groups = YearboxGroups(PackRoot);
            // Progress counts every row, checked or not. With three rows it moves through 0, 1 and
            // 2, then ends at 3.
            pageProcess->SetMaxValue(int(lstGroups->count()));
            // The loop is bounded by both the row count and the group count, and it stops at the
            // first group whose import fails.
            for (int i = 0; go && i < lstGroups->count() && i < groups.size(); ++i) {
                pageProcess->SetPosition(i);
                pageProcess->SetStatus(lstGroups->item(i)->text());
                if (lstGroups->item(i)->checkState() == Qt::Checked)
                    go = ImportGroup(groups[i], writer, category, filter);
            }
            pageProcess->SetPosition(lstGroups->count());
            // Commit runs only for a run the writer did not abort; its messages are gathered in
            // either case.
            if (!writer.Aborted())
                writer.Commit();
            problems << writer.Messages();
            reloaded = writer.Aborted();
        }
        // A lost run reloaded the project's lists: the rows are made afresh from them before the list
        // may paint again.
        if (FList && reloaded)
            FList->ReloadTopicRows();
        // The batch is ended before sorting, so the sort and filter apply to the finished set of
        // rows.
        run.EndBatch();
        if (FList && !reloaded)
            FList->SortAndFilterSelected();
    }
    // The heading says the import failed for an aborted run, and that it was incomplete otherwise.
    if (!problems.isEmpty())
        UiPrompts::instance().message(this, QMessageBox::Warning, windowTitle(),
                                      (reloaded ? QStringLiteral("The Yearbox could not be imported.\n\n")
                                                : QStringLiteral("The Yearbox was not imported completely.\n\n")) +
                                          problems.join(QLatin1Char('\n')),
                                      QMessageBox::Ok, QMessageBox::Ok);
    // Leaving the process page disabled moves on to "Import Another", and Back can never run it again.
    pageProcess->setEnabled(false);
}

// For each topic that YearboxTopicWanted accepts, which also fills in its date, adds a topic with
// that date. Topics with items get an outline built from them, and the rest get an empty document.
// It returns false at the first topic the writer refuses, and true otherwise, including when no
// topic is wanted.
bool TfrmImportYearboxes::ImportGroup(const pugi::xml_node &Group, TWFImportWriter &Writer, TWFCategory *Category,
                                      const TYearboxFilter &Filter)
{
    for (const pugi::xml_node &topic : YearboxTopics(Group)) {
        TFlexDateRange date;
        if (!YearboxTopicWanted(topic, Filter, date))
            continue;
        const QString title = YearboxText(topic, "title");
        // An empty document is passed when the topic has no items, so no outline is built for it.
        const QByteArray document = YearboxHasItems(topic) ? BuildWfxmlOutline(topic) : QByteArray();
        TWFTopic *added = Writer.AddTopic(title, Category, date, tsNone, document);
        if (!added)
            return false; // the topics before it stay
        if (FList)
            FList->AddTopicRow(added, false);
    }
    return true;
}

// With No, Finish proceeds and closes the wizard; with Yes, Finish is cancelled and a new pass
// starts instead.
void TfrmImportYearboxes::pageAnotherFinishButtonClick(bool &Stop)
{
    if (!radAnotherYes->isChecked())
        return;
    Stop = true;
    StartAnother();
}

void TfrmImportYearboxes::radAnotherClick()
{
    // Yes shows Next in place of Finish, so Enter starts another pass rather than ending the
    // wizard.
    pageAnother->SetVisibleButtons(radAnotherYes->isChecked() ? TlxWizardButtonSet{bkNext, bkCancel, bkHelp}
                                                              : TlxWizardButtonSet{bkFinish, bkCancel, bkHelp});
}

// FormDestroy runs before FormCreate so the old document is released before a fresh one is made.
// Then the wizard jumps back to the select page with the pack list rebuilt.
void TfrmImportYearboxes::StartAnother()
{
    FormDestroy();
    FormCreate();
    pnlWizard->SetActivePage(pageSelect);
}
