/*
 * Runs a wizard that reads a genealogy file through a reader chosen from the registry into a
 * TGenDatabase, lets the user pick a subject, an optional spouse, relatives, events, a time span
 * and a category, and then hands those choices to TGenEventImport. Each page's enter and Next
 * handlers set or read shared state: Subject, Spouse, the list models, and the RelativesChanged
 * and EventsChanged flags. These flags decide whether a later page rebuilds its tree or keeps what
 * the user checked. The file is read synchronously on the load page, so FLoading,
 * FLoadCancelRequested and FCancelGesture coordinate Cancel, Esc and closing while it runs.
 * ExecuteImportGenealogy shows the form modally and forwards the import's signals to a topic list
 * and a reload callback.
 */
#include "genealogy/wizard/ImportGenealogy.h"

#include "genealogy/ImportGenealogyRelations.h"
#include "genealogy/ImportGenealogyTopics.h"
#include "genealogy/GenReaderRegistry.h"
#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/FlexDatesText.h"
#include "store/Topics.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/FreeMemory.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/app/TopicListOps.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WaitCursor.h"
#include "workspace/controls/FindFiles.h"
#include "workspace/controls/FlexEdit.h"
#include "workspace/controls/StatusCategoryBoxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Persons are coloured by sex on rows that are not selected; a selected row keeps the colours of the
// selection, whatever the model's text colour.
class TPersonRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Decides whether the row is selected in two ways: from the cell's own state, or from the
    // view's selection model for the whole row. Every column of a selected row then gets the same
    // treatment.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call runs first so the model's text colour is already in the palette; the loop
        // below then overwrites it.
        QStyledItemDelegate::initStyleOption(option, index);
        const auto *view = qobject_cast<const QAbstractItemView *>(option->widget);
        const bool selected = (option->state & QStyle::State_Selected) ||
                              (view && view->selectionModel() && view->selectionModel()->isRowSelected(index.row(), index.parent()));
        if (!selected)
            return;
        // All three colour groups are set, so the highlighted text colour also holds when the
        // window or view is inactive or disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            option->palette.setBrush(group, QPalette::Text, option->palette.brush(group, QPalette::HighlightedText));
    }
};

// Installs a zero-margin vertical layout on the page, so the page's content lines up with the
// page's own frame.
QVBoxLayout *pageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// A page's check tree with "Select All" and "Unselect All" below it at the right; the objects are
// named lst<name>, btn<name>SelectAll and btn<name>UnselectAll, the buttons tagged 0 and 1.
void addCheckTree(QWidget *page, const QString &name, TGenTreeView *&tree, QPushButton *&selectAll,
                  QPushButton *&unselectAll)
{
    // The button tags 0 and 1 match the argument of btnRelativesSelectClick and
    // btnEventsSelectClick, where 0 checks every item and 1 unchecks every item.
    auto *layout = pageLayout(page);
    tree = new TGenTreeView(page);
    tree->setObjectName(QStringLiteral("lst") + name);
    selectAll = new QPushButton(QStringLiteral("&Select All"), page);
    selectAll->setObjectName(QStringLiteral("btn") + name + QStringLiteral("SelectAll"));
    selectAll->setProperty("tag", 0);
    unselectAll = new QPushButton(QStringLiteral("&Unselect All"), page);
    unselectAll->setObjectName(QStringLiteral("btn") + name + QStringLiteral("UnselectAll"));
    unselectAll->setProperty("tag", 1);
    layout->addWidget(tree, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(selectAll);
    row->addWidget(unselectAll);
    layout->addLayout(row);
}

// Settings shared by all four trees: whole rows are chosen one at a time, and nothing can be
// edited in place. The vertical scroll bar is always on, so the viewport's width does not change
// as rows are added or hidden.
void setupTree(TGenTreeView *tree)
{
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setAllColumnsShowFocus(true);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree->setUniformRowHeights(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Person lists are flat tables, with columns the user can reorder and resize; buildPages then sets
// the first two widths.
void setupPersonList(TGenTreeView *tree)
{
    setupTree(tree);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->header()->setSectionsMovable(true);
    tree->header()->setSectionResizeMode(QHeaderView::Interactive);
}

// Check trees show groups with expand decorations and no header row.
void setupCheckTree(TGenTreeView *tree)
{
    setupTree(tree);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
}

// A radio button of an auto-exclusive group unchecked by code (Qt only unchecks it by checking another).
void uncheckRadio(QRadioButton *button)
{
    // Auto-exclusive is turned back on straight away, so later clicks in the group exclude each
    // other again.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TGenTreeView

TGenTreeView::TGenTreeView(QWidget *parent) : QTreeView(parent)
{
    // The single-shot timer marks the end of a typed search. When the user pauses for
    // SearchTimeout milliseconds, the buffer is emptied and listeners are told the search has
    // ended.
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, guard([this] {
                FBuffer.clear();
                emit searchStateChanged(false);
            }));
}

// On focus, QTreeView may make a row current when none was. That row is made non-current again
// with NoUpdate, and the currentChanged signal this sends keeps the Next button disabled until the
// user really picks someone.
void TGenTreeView::focusInEvent(QFocusEvent *e)
{
    const bool hadCurrent = currentIndex().isValid();
    QTreeView::focusInEvent(e);
    if (!hadCurrent && currentIndex().isValid() && selectionModel())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// Replaces the view's own type-ahead. Keys typed before the timer runs out are joined in FBuffer:
// typing "s" and then "m" within the timeout searches for "sm". Only top-level rows in column 0
// are tried, from the first row down, and the first match becomes current and is scrolled to. When
// no row matches, the current row and the buffer stay as they are. Empty input, and a view without
// a model, are ignored.
void TGenTreeView::keyboardSearch(const QString &search)
{
    if (search.isEmpty() || !model())
        return;
    // A key that arrives after the timer has stopped begins a new search, so the stale buffer is
    // dropped first.
    const bool starting = !FTimer.isActive();
    if (starting)
        FBuffer.clear();
    FBuffer += search;
    // Each key restarts the timeout, so the search lasts as long as the user keeps typing.
    FTimer.start(SearchTimeout);
    if (starting)
        emit searchStateChanged(true);
    QAbstractItemModel *m = model();
    const int rows = m->rowCount(rootIndex());
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m->index(row, 0, rootIndex());
        // Match lets a list decide how rows compare, as the subject list does by surname and given
        // names. Without Match, the display text must start with the buffer, ignoring case: "Sm"
        // matches "Smith, John".
        const bool matches = Match ? Match(index, FBuffer)
                                   : index.data(Qt::DisplayRole).toString().startsWith(FBuffer, Qt::CaseInsensitive);
        if (matches) {
            setCurrentIndex(index);
            scrollTo(index);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Building the form

TfrmImportGenealogy::TfrmImportGenealogy(TWFDataFile *dataFile, QWidget *parent)
    : TfrmWizard(parent), DataFile(dataFile)
{
    // buildPages must run before FormCreate, which fills lstFileType and lstCategoryExisting, both
    // created there.
    setWindowTitle(QStringLiteral("Import Genealogy"));
    resize(600, 440);
    buildPages();
    setProperty("helpContext", HelpContexts::ImportGenealogy);
    pnlWizard->Loaded();
    FormCreate();
}

// FormDestroy empties the list models before the genealogy model is released.
TfrmImportGenealogy::~TfrmImportGenealogy() { FormDestroy(); }

void TfrmImportGenealogy::buildPages()
{
    // 1. Welcome.
    pageWelcome = new TlxWizardWelcomePage(pnlWizard);
    pageWelcome->SetTitle(QStringLiteral("Import Genealogy"));
    pageWelcome->SetInstructions({QStringLiteral("Wrenfold can import information from your genealogy software.  This "
                                                 "saves you the effort of re-entering important names, dates, and "
                                                 "notes into the project."),
                                  QString(), QStringLiteral("Click \"Next\" to begin.")});

    // 2. Genealogy program.
    pageFileType = new TlxWizardInteriorPage(pnlWizard);
    pageFileType->SetTitle(QStringLiteral("Genealogy Software"));
    pageFileType->SetSubtitle(QStringLiteral("What genealogy software do you use?"));
    pageFileType->SetInstructions({QStringLiteral(
        "Select the genealogy program from which you wish to import data.  If it is not listed, use your genealogy "
        "program to export your data to a GEDCOM file and select \"GEDCOM File\".  Click \"Next\" to continue.")});
    // Filled with one item per registered reader in FormCreate.
    lstFileType = new QListWidget(pageFileType);
    lstFileType->setObjectName(QStringLiteral("lstFileType"));
    pageLayout(pageFileType)->addWidget(lstFileType);

    // 3. File name.
    pageFileName = new TlxWizardInteriorPage(pnlWizard);
    pageFileName->SetTitle(QStringLiteral("Filename"));
    pageFileName->SetSubtitle(QStringLiteral("What is the name of the genealogy file to import?"));
    pageFileName->SetInstructions({QStringLiteral(
        "Enter the filename of the data you wish to import.  Click on the \"Browse\" button to browse your computer "
        "for the file.  Click on the \"Search for Files\" button to search your computer for files.  Click \"Next\" "
        "to continue.")});
    {
        auto *layout = pageLayout(pageFileName);
        auto *row = new QHBoxLayout;
        // Next on this page stays disabled until this text names an existing file (see
        // txtFileNameChange).
        txtFileName = new QLineEdit(pageFileName);
        txtFileName->setObjectName(QStringLiteral("txtFileName"));
        btnFileName = new QPushButton(QStringLiteral("B&rowse"), pageFileName);
        btnFileName->setObjectName(QStringLiteral("btnFileName"));
        row->addWidget(txtFileName, 1);
        row->addWidget(btnFileName);
        layout->addLayout(row);
        layout->addStretch(1);
        auto *bottom = new QHBoxLayout;
        btnFileNameSearch = new QPushButton(QStringLiteral("&Search for Files"), pageFileName);
        btnFileNameSearch->setObjectName(QStringLiteral("btnFileNameSearch"));
        bottom->addStretch(1);
        bottom->addWidget(btnFileNameSearch);
        layout->addLayout(bottom);
    }

    // 4. Loading.
    pageLoadFile = new TlxWizardProcessPage(pnlWizard);
    pageLoadFile->SetTitle(QStringLiteral("Loading Genealogy File"));
    pageLoadFile->SetSubtitle(QStringLiteral("Please wait while I load the genealogy file"));
    pageLoadFile->SetStatus(QStringLiteral("Loading Genealogy File"));
    // A range of 0 to 100 until the reader reports its own maximum through DatabaseProgressMax.
    pageLoadFile->SetMaxValue(100);
    pageLoadFile->SetPosition(0);

    // 5. Subject.
    pageIndiv = new TlxWizardInteriorPage(pnlWizard);
    pageIndiv->SetTitle(QStringLiteral("Subject of History"));
    pageIndiv->SetSubtitle(QStringLiteral("Who is this history about?"));
    pageIndiv->SetInstructions({QStringLiteral(
        "Select the individual about which you are writing from the list.  To search for an individual, type a name "
        "in the form \"Surname, Given Names\".  Click \"Next\" to continue.")});
    {
        auto *layout = pageLayout(pageIndiv);
        lstIndiv = new TGenTreeView(pageIndiv);
        lstIndiv->setObjectName(QStringLiteral("lstIndiv"));
        lblIndivSearch = new QLabel(pageIndiv);
        lblIndivSearch->setObjectName(QStringLiteral("lblIndivSearch"));
        // Plain text, so the typed search characters are shown literally and never read as markup.
        lblIndivSearch->setTextFormat(Qt::PlainText);
        layout->addWidget(lstIndiv, 1);
        layout->addWidget(lblIndivSearch);
    }

    // 6. Spouse.
    pageSpouse = new TlxWizardInteriorPage(pnlWizard);
    pageSpouse->SetTitle(QStringLiteral("Spouse"));
    pageSpouse->SetSubtitle(QStringLiteral("Who is the spouse in the family?"));
    pageSpouse->SetInstructions({QStringLiteral("Select the spouse of the family about which you are writing from "
                                                "the list.  Click \"Next\" to continue.")});
    {
        auto *layout = pageLayout(pageSpouse);
        // Neither spouse radio starts checked, so the page's Next stays disabled until the user
        // chooses one or picks a row.
        radSpouseNoSpouse = new QRadioButton(QStringLiteral("The spouse is not listed in this file."), pageSpouse);
        radSpouseNoSpouse->setObjectName(QStringLiteral("radSpouseNoSpouse"));
        radSpouseSelect = new QRadioButton(QStringLiteral("The spouse is in the following list:"), pageSpouse);
        radSpouseSelect->setObjectName(QStringLiteral("radSpouseSelect"));
        lstSpouse = new TGenTreeView(pageSpouse);
        lstSpouse->setObjectName(QStringLiteral("lstSpouse"));
        layout->addWidget(radSpouseNoSpouse);
        layout->addWidget(radSpouseSelect);
        layout->addWidget(lstSpouse, 1);
    }

    // 7. Relatives.
    pageRelatives = new TlxWizardInteriorPage(pnlWizard);
    pageRelatives->SetTitle(QStringLiteral("Relatives"));
    pageRelatives->SetSubtitle(QStringLiteral("Which relatives do you wish to import?"));
    pageRelatives->SetInstructions({QStringLiteral("Select the relatives for which you would like to import data.")});
    addCheckTree(pageRelatives, QStringLiteral("Relatives"), lstRelatives, btnRelativesSelectAll,
                 btnRelativesUnselectAll);

    // 8. Events.
    pageEvents = new TlxWizardInteriorPage(pnlWizard);
    pageEvents->SetTitle(QStringLiteral("Events"));
    pageEvents->SetSubtitle(QStringLiteral("Which events do you wish to import?"));
    pageEvents->SetInstructions({QStringLiteral("Which events do you want to import?")});
    addCheckTree(pageEvents, QStringLiteral("Events"), lstEvents, btnEventsSelectAll, btnEventsUnselectAll);

    // 9. Time span.
    pageTime = new TlxWizardInteriorPage(pnlWizard);
    pageTime->SetTitle(QStringLiteral("Time Span"));
    pageTime->SetSubtitle(QStringLiteral("What is the time span of events to import?"));
    pageTime->SetInstructions({QStringLiteral(
        "Choose the time span of events that you wish to import.  Click \"Next\" to continue.")});
    {
        auto *layout = pageLayout(pageTime);
        radTimeAll = new QRadioButton(QStringLiteral("&All events."), pageTime);
        radTimeAll->setObjectName(QStringLiteral("radTimeAll"));
        // Tags 1 to 3 are passed to radSelectTimeClick; only 3 (the custom range) moves the focus.
        radTimeAll->setProperty("tag", 1);
        radTimeLifeSpan =
            new QRadioButton(QStringLiteral("&Events from the life-span of the main individual(s)."), pageTime);
        radTimeLifeSpan->setObjectName(QStringLiteral("radTimeLifeSpan"));
        radTimeLifeSpan->setProperty("tag", 2);
        radTimeLifeSpan->setChecked(true);
        lblTimeLifespan = new QLabel(pageTime);
        lblTimeLifespan->setObjectName(QStringLiteral("lblTimeLifespan"));
        lblTimeLifespan->setTextFormat(Qt::PlainText);
        lblTimeLifespan->setIndent(20);
        radTimeCustom = new QRadioButton(QStringLiteral("Events from this &date range:"), pageTime);
        radTimeCustom->setObjectName(QStringLiteral("radTimeCustom"));
        radTimeCustom->setProperty("tag", 3);
        txtTimeCustom = new TFlexEdit(pageTime);
        txtTimeCustom->setObjectName(QStringLiteral("txtTimeCustom"));
        // Accepts either a single date or a range of dates.
        txtTimeCustom->SetInputFormats({ffDate, ffDates});
        txtTimeCustom->SetForceContinuous(false);
        chkTimeNoDates = new QCheckBox(QStringLiteral("&Import items which do not have dates."), pageTime);
        chkTimeNoDates->setObjectName(QStringLiteral("chkTimeNoDates"));
        layout->addWidget(radTimeAll);
        layout->addWidget(radTimeLifeSpan);
        layout->addWidget(lblTimeLifespan);
        layout->addWidget(radTimeCustom);
        auto *row = new QHBoxLayout;
        row->addSpacing(20);
        row->addWidget(txtTimeCustom, 1);
        layout->addLayout(row);
        layout->addStretch(1);
        layout->addWidget(chkTimeNoDates);
    }

    // 10. Category.
    pageCategory = new TlxWizardInteriorPage(pnlWizard);
    pageCategory->SetTitle(QStringLiteral("Category"));
    pageCategory->SetSubtitle(QStringLiteral("In which category do you want to place the imported items?"));
    pageCategory->SetInstructions({QStringLiteral("Choose whether to place the imported topics into a new category or "
                                                  "an existing category.  Click \"Next\" to continue.")});
    {
        auto *layout = pageLayout(pageCategory);
        lblCategory = new QLabel(QStringLiteral("In which category do you want to place the imported items?\n"),
                                 pageCategory);
        lblCategory->setObjectName(QStringLiteral("lblCategory"));
        lblCategory->setTextFormat(Qt::PlainText);
        radCategoryNew = new QRadioButton(QStringLiteral("In a ne&w category:"), pageCategory);
        radCategoryNew->setObjectName(QStringLiteral("radCategoryNew"));
        // Tags 1 and 2 are the values radCategoryClick tests to focus the name field or the list.
        radCategoryNew->setProperty("tag", 1);
        radCategoryNew->setChecked(true);
        lblCategoryNew = new QLabel(QStringLiteral("Name:"), pageCategory);
        lblCategoryNew->setObjectName(QStringLiteral("lblCategoryNew"));
        txtCategoryNew = new QLineEdit(pageCategory);
        txtCategoryNew->setObjectName(QStringLiteral("txtCategoryNew"));
        lblCategoryNew->setBuddy(txtCategoryNew);
        radCategoryExisting = new QRadioButton(QStringLiteral("In an &existing category:"), pageCategory);
        radCategoryExisting->setObjectName(QStringLiteral("radCategoryExisting"));
        radCategoryExisting->setProperty("tag", 2);
        lstCategoryExisting = new TCategoryListBox(pageCategory);
        lstCategoryExisting->setObjectName(QStringLiteral("lstCategoryExisting"));
        lstCategoryExisting->SetShowUnfiled(true);
        layout->addWidget(lblCategory);
        layout->addWidget(radCategoryNew);
        auto *row = new QHBoxLayout;
        row->addSpacing(20);
        row->addWidget(lblCategoryNew);
        row->addWidget(txtCategoryNew, 1);
        layout->addLayout(row);
        layout->addWidget(radCategoryExisting);
        auto *row2 = new QHBoxLayout;
        row2->addSpacing(20);
        row2->addWidget(lstCategoryExisting, 1);
        layout->addLayout(row2, 1);
    }

    // 11. Ready.
    pageFinish = new TlxWizardInteriorPage(pnlWizard);
    pageFinish->SetTitle(QStringLiteral("Ready to Import"));
    // The Next button on this page reads "Import" and leads to pageProcess, where the import runs.
    pageFinish->SetNextButtonCaption(QStringLiteral("&Import"));
    pageFinish->SetInstructions({QStringLiteral("You are now ready to import the genealogical data."), QString(),
                                 QStringLiteral("To proceed, click \"Import\"."), QString(),
                                 QStringLiteral("Note: This may take several minutes.")});

    // 12. Importing.
    pageProcess = new TlxWizardProcessPage(pnlWizard);
    pageProcess->SetTitle(QStringLiteral("Importing Genealogy"));
    pageProcess->SetSubtitle(QStringLiteral("Please wait while I import the genealogical data"));
    pageProcess->SetStatus(QStringLiteral("Importing Genealogy"));
    pageProcess->SetMaxValue(100);
    pageProcess->SetPosition(0);

    // The title and masks set here are placeholders; lstFileTypeClick replaces both for the chosen
    // reader.
    dlgFileNameSearch = new TlxFindFilesDialog(this);
    dlgFileNameSearch->Title = QStringLiteral("Search for Files");
    dlgFileNameSearch->OKButtonText = QStringLiteral("&OK");

    // The lists.
    IndivModel = new TGenPersonListModel(this);
    // The subject list hides the relation column; the spouse list keeps the model's default.
    IndivModel->ShowRelation = false;
    SpouseModel = new TGenPersonListModel(this);
    RelativesModel = new TGenRelativesModel(this);
    EventsModel = new TGenEventsModel(this);
    // Models are set before any selectionModel() connection below, because setting a model gives
    // the view a new selection model.
    lstIndiv->setModel(IndivModel);
    lstSpouse->setModel(SpouseModel);
    lstRelatives->setModel(RelativesModel);
    lstEvents->setModel(EventsModel);
    // Both person lists get the same setup and starting widths for the first two columns: 120 and
    // 170 pixels.
    for (TGenTreeView *list : {lstIndiv, lstSpouse}) {
        setupPersonList(list);
        list->header()->resizeSection(0, 120);
        list->header()->resizeSection(1, 170);
    }
    setupCheckTree(lstRelatives);
    setupCheckTree(lstEvents);
    // Sex colouring with highlighted text on selected rows applies to the person lists and the
    // relatives tree, but not to the events tree.
    for (TGenTreeView *list : {lstIndiv, lstSpouse, lstRelatives})
        list->setItemDelegate(new TPersonRowDelegate(list));
    lstIndiv->SearchTimeout = 3000;
    lstSpouse->SearchTimeout = 2000;
    // Only the subject list searches by surname and given names; the spouse list uses the prefix
    // match on display text.
    lstIndiv->Match = [this](const QModelIndex &row, const QString &text) { return lstIndivIncrementalSearch(row, text); };

    // Events.
    pageFileType->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageFileTypeEnterPage(); };
    // itemSelectionChanged catches keyboard changes as well as clicks, so the Next button and file
    // dialog settings follow every change of program.
    connect(lstFileType, &QListWidget::itemSelectionChanged, this, guard([this] { lstFileTypeClick(); }));
    pageFileName->OnEnterPage = [this](QObject *, TlxWizardCustomPage *from) { pageFileNameEnterPage(from); };
    pageFileName->OnNextButtonClick = [this](QObject *, bool &) { pageFileNameNextButtonClick(); };
    connect(txtFileName, &QLineEdit::textChanged, this, guard([this] { txtFileNameChange(); }));
    connect(btnFileName, &QPushButton::clicked, this, guard([this] { btnFileNameClick(); }));
    connect(btnFileNameSearch, &QPushButton::clicked, this, guard([this] { btnFileNameSearchClick(); }));
    // Every load shows the page from its first step, painted before what an earlier load held is freed,
    // not the step where that load ended.
    pageLoadFile->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) {
        pageLoadFile->SetStatus(QStringLiteral("Loading Genealogy File"));
        pageLoadFile->SetMaxValue(100);
        pageLoadFile->SetPosition(0);
    };
    // OnPage runs the whole synchronous load; see pageLoadFilePage.
    pageLoadFile->OnPage = [this](QObject *) { pageLoadFilePage(); };
    // A load can be stopped: Cancel then asks the reader to end (readers ask now and then, also while
    // they wait on the Legacy reader's helper), and the user is back at the file name.
    pageLoadFile->SetVisibleButtons({bkCancel, bkHelp});
    pageLoadFile->SetEnabledButtons({bkCancel, bkHelp});
    // stop is set only while a file loads, so on this page Cancel turns into a request the reader
    // sees at its next cancel query.
    pageLoadFile->OnCancelButtonClick = [this](QObject *, bool &stop) {
        if (FLoading) {
            FLoadCancelRequested = true;
            stop = true;
        }
    };
    // The filter lets the press on Cancel stop a load before the button's click would complete;
    // see eventFilter.
    pnlWizard->Buttons[bkCancel]->installEventFilter(this);

    pageIndiv->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageIndivEnterPage(); };
    pageIndiv->OnNextButtonClick = [this](QObject *, bool &) { pageIndivNextButtonClick(); };
    // Next on the subject page follows whether a row is current; this also catches the reset made
    // in TGenTreeView::focusInEvent.
    connect(lstIndiv->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guard([this] { lstIndivFocusChanged(); }));
    connect(lstIndiv, &TGenTreeView::searchStateChanged, this, guard([this](bool s) { lstIndivStateChange(s); }));

    pageSpouse->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageSpouseEnterPage(); };
    pageSpouse->OnNextButtonClick = [this](QObject *, bool &) { pageSpouseNextButtonClick(); };
    // Both spouse radios only re-evaluate Next; the choice itself is read in
    // pageSpouseNextButtonClick.
    connect(radSpouseNoSpouse, &QRadioButton::clicked, this, guard([this] { radSpouseSelectClick(); }));
    connect(radSpouseSelect, &QRadioButton::clicked, this, guard([this] { radSpouseSelectClick(); }));
    connect(lstSpouse->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guard([this] { lstSpouseFocusChanged(); }));

    pageRelatives->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageRelativesEnterPage(); };
    pageRelatives->OnNextButtonClick = [this](QObject *, bool &) { pageRelativesNextButtonClick(); };
    // Only check changes made by the user are connected, so they mark the events tree for
    // rebuilding; Select All and Unselect All set EventsChanged themselves.
    connect(RelativesModel, &TGenCheckTreeModel::userChecked, this, guard([this] { lstRelativesChecked(); }));
    connect(btnRelativesSelectAll, &QPushButton::clicked, this, guard([this] { btnRelativesSelectClick(0); }));
    connect(btnRelativesUnselectAll, &QPushButton::clicked, this, guard([this] { btnRelativesSelectClick(1); }));

    pageEvents->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageEventsEnterPage(); };
    connect(btnEventsSelectAll, &QPushButton::clicked, this, guard([this] { btnEventsSelectClick(0); }));
    connect(btnEventsUnselectAll, &QPushButton::clicked, this, guard([this] { btnEventsSelectClick(1); }));

    pageTime->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageTimeEnterPage(); };
    for (QRadioButton *r : {radTimeAll, radTimeLifeSpan, radTimeCustom}) {
        const int tag = r->property("tag").toInt();
        // Each radio's tag is read once here and captured by value in its handler.
        connect(r, &QRadioButton::clicked, this, guard([this, tag] { radSelectTimeClick(tag); }));
    }
    txtTimeCustom->OnChange = [this](QObject *) { guarded([this] { txtTimeCustomChange(); }); };

    pageCategory->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageCategoryEnterPage(); };
    connect(radCategoryNew, &QRadioButton::clicked, this, guard([this] { radCategoryClick(1); }));
    connect(radCategoryExisting, &QRadioButton::clicked, this, guard([this] { radCategoryClick(2); }));
    connect(lstCategoryExisting, &QListWidget::itemClicked, this, guard([this] { lstCategoryExistingClick(); }));
    // The user's choice by keyboard counts like a click; a list filled by code chooses nothing.
    connect(lstCategoryExisting, &QListWidget::itemSelectionChanged, this, guard([this] {
                if (lstCategoryExisting->hasFocus())
                    lstCategoryExistingClick();
            }));
    // textEdited fires only for the user's edits, not for the setText in pageCategoryEnterPage.
    connect(txtCategoryNew, &QLineEdit::textEdited, this, guard([this] { txtCategoryNewChange(); }));

    // Runs the import and closes the wizard when it ends.
    pageProcess->OnPage = [this](QObject *) { pageProcessPage(); };
}

void TfrmImportGenealogy::FormCreate()
{
    TfrmWizard::FormCreate();
    // Without a data file, the category list is left without one.
    if (DataFile)
        lstCategoryExisting->SetDataFile(DataFile);

    // Each item carries its own registry entry, so the list's order never has to agree with the registry's.
    lstFileType->clear();
    // Built-in readers are registered before the registry is read, so the list has them on first
    // use.
    RegisterBuiltInGenReaders();
    TGenReaderList &readers = GenReaders();
    for (int i = 0; i < readers.Count(); ++i) {
        TGenReaderInfo *info = readers.Items(i);
        auto *item = new QListWidgetItem(info->Name, lstFileType);
        // Stores the registry entry's address, which SelectedReader casts back; the entries must
        // stay alive as long as this form does.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(info)));
    }
    // Sorting is turned on after the items are added, so the list shows the readers in name order,
    // whatever the registry's order.
    lstFileType->setSortingEnabled(true);

    // Starting values for the choices and flags that later pages test.
    Subject = nullptr;
    Spouse = nullptr;
    RelativesChanged = false;
    EventsChanged = false;
    FromNewProject = false;

    // Each form owns its own genealogy model, released in FormDestroy.
    Database = std::make_unique<TGenDatabase>();
    // The model's callbacks must not throw: each runs guarded.
    Database->OnProgressMax = [this](TGenDatabase *, int max) { guarded([&] { DatabaseProgressMax(max); }); };
    Database->OnProgressChange = [this](TGenDatabase *, int position) {
        guarded([&] { DatabaseProgressChange(position); });
    };
    Database->OnStatus = [this](TGenDatabase *, const QString &status) { guarded([&] { DatabaseStatus(status); }); };
    Database->OnError = [this](TGenDatabase *, const QString &message) { guarded([&] { DatabaseError(message); }); };
    // Asked while a reader reads or waits: the events let Cancel through.
    Database->OnCancelQuery = [this](TGenDatabase *) {
        QCoreApplication::processEvents();
        return FLoadCancelRequested;
    };
}

bool TfrmImportGenealogy::eventFilter(QObject *watched, QEvent *e)
{
    // Press, double click and release count only for the left button; other buttons pass through.
    const bool leftButton = (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick ||
                             e->type() == QEvent::MouseButtonRelease) &&
                            static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton;
    // Everything other than the left button on Cancel goes to the base filter unchanged.
    if (watched != pnlWizard->Buttons[bkCancel] || !leftButton)
        return TfrmWizard::eventFilter(watched, e);
    // The load goes on between a click's press and its release (the user holds the button a moment,
    // or the window system hands the release over late), so while a file loads the press on Cancel
    // stops it, as Esc does on its key press. The press is taken here: the button never goes down, and
    // the release, which may come once the wizard is back on the file name, clicks nothing there.
    if (FLoading) {
        // The press and the double click are swallowed; the release is let through while the load
        // still runs, because the button never went down.
        if (e->type() != QEvent::MouseButtonRelease) {
            FLoadCancelRequested = true;
            FCancelGesture = true;
            return true;
        }
        return TfrmWizard::eventFilter(watched, e);
    }
    // Once the wizard is back on the file name, what follows of the click that stopped the load belongs
    // to it: its release and, for a double click, the second click (the window system makes one only of
    // a press that follows closely, on the same spot). Neither asks whether to close the wizard, and the
    // focus they gave Cancel goes back to the file name, where Enter loads again. A new press is a new
    // click.
    if (FCancelGesture) {
        // A fresh press ends the stopped gesture, and it goes on to be handled as a normal click.
        if (e->type() == QEvent::MouseButtonPress) {
            FCancelGesture = false;
        } else {
            // The focus goes back to the widget saved in pageLoadFilePage, if it can still take
            // it.
            if (FFocusAfterStop && FFocusAfterStop->isVisible() && FFocusAfterStop->isEnabled())
                FFocusAfterStop->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return TfrmWizard::eventFilter(watched, e);
}

// Closing during a load becomes a cancel request. The window stays open, and the load's own
// handler brings the user back to the file name.
void TfrmImportGenealogy::closeEvent(QCloseEvent *e)
{
    if (FLoading) {
        FLoadCancelRequested = true;
        e->ignore();
        return;
    }
    TfrmWizard::closeEvent(e);
}

// FormShow runs once, on the first show only, after the base class has shown the window.
void TfrmImportGenealogy::showEvent(QShowEvent *e)
{
    TfrmWizard::showEvent(e);
    if (!FShown) {
        FShown = true;
        guarded([this] { FormShow(); });
    }
}

void TfrmImportGenealogy::FormShow()
{
    // The category list is given the data file again if the project's categories object has
    // changed since FormCreate.
    if (DataFile && lstCategoryExisting->Categories() != DataFile->Categories())
        lstCategoryExisting->SetDataFile(DataFile);
    // The spouse page takes part only for an open project whose history type is a family;
    // pageIndivNextButtonClick tests this with PageEnabled.
    const bool family = DataFile && DataFile->IsOpen() && DataFile->Config()->HistoryType == htFamily;
    pageSpouse->setEnabled(family);
}

void TfrmImportGenealogy::FormDestroy()
{
    // The models point into the genealogy model: empty them before it goes.
    IndivModel->Clear();
    SpouseModel->Clear();
    RelativesModel->Clear();
    EventsModel->Clear();
    Database.reset();
}

TGenReaderInfo *TfrmImportGenealogy::SelectedReader() const
{
    // Returns null when nothing is selected; with single selection, the first selected item is the
    // only one.
    const QList<QListWidgetItem *> selected = lstFileType->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    return static_cast<TGenReaderInfo *>(selected.first()->data(Qt::UserRole).value<void *>());
}

// ---------------------------------------------------------------------------------------------------
// Genealogy program and file

void TfrmImportGenealogy::pageFileTypeEnterPage()
{
    // Next depends on a program being selected, including when the user comes back to this page.
    pageFileType->EnableButton(bkNext, SelectedReader() != nullptr);
}

void TfrmImportGenealogy::lstFileTypeClick()
{
    TGenReaderInfo *info = SelectedReader();
    pageFileType->EnableButton(bkNext, info != nullptr);
    if (!info)
        return;
    // A file name chosen for another program is dropped, because the new reader may not read it.
    txtFileName->clear();
    dlgFileNameTitle = QStringLiteral("Import ") + info->Description;
    dlgFileNameDefaultExt = info->DefaultExt;
    dlgFileNameFilter = FileDialogFilter(*info);
    dlgFileNameInitialDir = info->InitialDir;
    dlgFileNameSearch->Title = QStringLiteral("Search for ") + info->Description;
    // The search looks for the reader's default extension: with DefaultExt "ged", the mask is
    // "*.ged".
    dlgFileNameSearch->SearchMasks = QStringLiteral("*.") + info->DefaultExt;
}

void TfrmImportGenealogy::pageFileNameEnterPage(TlxWizardCustomPage *fromPage)
{
    // Re-evaluates Next on every entry, since the file may have been moved or deleted meanwhile.
    txtFileNameChange();
    // Back from the pages of a loaded file: what they built and let go of goes back to the system, once
    // this page has been painted (a stopped load gives back its own after that too).
    if (fromPage && fromPage->PageIndex() > pageLoadFile->PageIndex())
        QMetaObject::invokeMethod(this, [] { ReleaseFreedMemory(); }, Qt::QueuedConnection);
}

void TfrmImportGenealogy::txtFileNameChange()
{
    const QFileInfo file(txtFileName->text());
    // Both an empty name and a path to a folder keep Next disabled.
    pageFileName->EnableButton(bkNext, !txtFileName->text().isEmpty() && file.exists() && file.isFile());
}

void TfrmImportGenealogy::pageFileNameNextButtonClick()
{
    // Load again for another file, for another program (the user may have picked the wrong one) and
    // after a load that failed; the same file with the same program keeps the choices made since.
    const TGenReaderInfo *info = SelectedReader();
    // Example: the same path and the same reader after a successful load gives sameFile and
    // sameReader true and FLoadFailed false, so the load page is disabled and passed over.
    // Subject, spouse and checked items then stay as they were.
    const bool sameFile = txtFileName->text() == Database->FileName;
    const bool sameReader = info && info->ReaderClass == Database->ReaderClass;
    pageLoadFile->setEnabled(!sameFile || !sameReader || FLoadFailed);
}

void TfrmImportGenealogy::btnFileNameClick()
{
    TFileDialogRequest request;
    request.Title = dlgFileNameTitle;
    // The dialog's starting name is the reader's initial folder, so it opens there.
    request.FileName = dlgFileNameInitialDir;
    request.Filter = dlgFileNameFilter;
    // A name typed without its extension gets the reader's own.
    request.DefaultExt = dlgFileNameDefaultExt;
    request.FileMustExist = true;
    // An empty name means the dialog was cancelled, and the text field is left alone.
    const QString name = UiPrompts::instance().openFile(this, request);
    if (name.isEmpty())
        return;
    txtFileName->setText(name);
    // The cursor goes to the end so that the end of a long path, with the file name, is visible.
    txtFileName->setCursorPosition(int(name.size()));
}

void TfrmImportGenealogy::btnFileNameSearchClick()
{
    // A cancelled search leaves the file name alone.
    if (!dlgFileNameSearch->Execute(this))
        return;
    const QString name = dlgFileNameSearch->Filename();
    txtFileName->setText(name);
    txtFileName->setCursorPosition(int(name.size()));
}

// ---------------------------------------------------------------------------------------------------
// Loading

void TfrmImportGenealogy::DatabaseStatus(const QString &status) { pageLoadFile->SetStatus(status); }

void TfrmImportGenealogy::DatabaseProgressMax(int max)
{
    pageLoadFile->SetMaxValue(max);
    // Starting the clock here means the first position after a new maximum waits out the 50 ms
    // like the others.
    FProgressClock.start();
}

void TfrmImportGenealogy::DatabaseProgressChange(int position)
{
    // Readers report every record; painting each one would cost more than the reading.
    if (FProgressClock.isValid() && FProgressClock.elapsed() < 50 && position < pageLoadFile->MaxValue())
        return;
    FProgressClock.start();
    pageLoadFile->SetPosition(position);
}

void TfrmImportGenealogy::DatabaseError(const QString &message)
{
    // A modal box, shown while the reader is still inside Open; the reader decides afterwards
    // whether to go on.
    UiPrompts::instance().message(this, QMessageBox::Critical, windowTitle(), message, QMessageBox::Ok);
}

void TfrmImportGenealogy::ReleaseLoadedFile()
{
    // The lists point into the model: they go first.
    IndivModel->Clear();
    SpouseModel->Clear();
    RelativesModel->Clear();
    EventsModel->Clear();
    // Subject and Spouse point into the model, so they are cleared before it is.
    Subject = nullptr;
    Spouse = nullptr;
    Database->Clear();
    // A large file holds hundreds of megabytes, which go back to the system now rather than staying
    // with the process for the next load.
    ReleaseFreedMemory();
}

// Returns the model's answer to its cancel query. Through the handler set in FormCreate, this also
// delivers pending input and reports FLoadCancelRequested.
bool TfrmImportGenealogy::LoadStopped() { return Database->DoCancelQuery(); }

void TfrmImportGenealogy::pageLoadFilePage()
{
    // Any load invalidates the relatives tree, even one that ends up stopped.
    RelativesChanged = true;
    // A load counts as failed until every step below has finished.
    FLoadFailed = true;
    FLoadCancelRequested = false;
    FCancelGesture = false;
    bool loaded = false;
    {
        TWaitCursor wait;
        // What an earlier load held goes before this one takes its own.
        ReleaseLoadedFile();
        // FLoading is set only after the earlier file is released, so Cancel, Esc and close act on
        // this read alone.
        FLoading = true;
        guarded([this, &loaded] {
            const TGenReaderInfo *info = SelectedReader();
            FProgressClock.invalidate();
            // A null reader class is passed when no program is selected.
            const bool read = Database->Open(txtFileName->text(), info ? info->ReaderClass : nullptr);
            // Each step below begins only when the user has not pressed Cancel meanwhile.
            if (LoadStopped())
                return;
            pageLoadFile->SetStatus(QStringLiteral("Preparing List of Individuals"));
            std::vector<TGenIndiv *> persons;
            // Copied into a vector because the person model takes its list that way.
            persons.reserve(size_t(Database->Individuals.Count()));
            for (int i = 0; i < Database->Individuals.Count(); ++i)
                persons.push_back(Database->Individuals.Items(i));
            // SetPersons is handed a stop test, so it can give up partway through a large list;
            // false means it stopped.
            if (!IndivModel->SetPersons(persons, [this] { return LoadStopped(); }))
                return;
            // The person list lays its rows out now, while Cancel still stops the load, rather than
            // when its page is first painted.
            lstIndiv->doItemsLayout();
            if (LoadStopped())
                return;
            // Cleared only after the list is built and laid out, so a stopped load still counts as
            // failed.
            FLoadFailed = !read;
            // A read that failed and loaded no one (the reader has said why): the file or the program
            // was the wrong one, and the person list would have nothing to choose.
            loaded = read || !persons.empty();
        });
        if (loaded) {
            // On to the person page, which is painted at once.
            pageLoadFile->setEnabled(false);
            // A press made before that page appeared is still waiting to be handled: it was meant for
            // the load, not for the page the user has not seen yet.
            QCoreApplication::processEvents();
            // A cancel pressed during that last processing still turns the load into a stopped
            // one.
            loaded = !FLoadCancelRequested;
        }
        // Cleared while still inside the wait cursor's scope, before any navigation below.
        FLoading = false;
    }
    if (!loaded) {
        // Back to the file name, to try again, before anything else: a large model, and the copy of the
        // file that a stopped reader still holds, take a moment to free, and the user waits for them on
        // the page that has come back.
        RelativesChanged = true;
        // The page change comes before the release, so the user sees the file name page while
        // memory is freed under the wait cursor.
        pnlWizard->SetActivePage(pageFileName);
        // Remembered so that the rest of the click that stopped the load can give the focus back
        // here (see eventFilter).
        FFocusAfterStop = focusWidget();
        TWaitCursor wait;
        ReleaseLoadedFile();
        return;
    }
    // The read's own working memory (the file's lines and indexes) is free now.
    ReleaseFreedMemory();
}

// ---------------------------------------------------------------------------------------------------
// Subject and spouse

void TfrmImportGenealogy::pageIndivEnterPage()
{
    // Next follows whether a row is current, so coming back with the last choice still current
    // keeps it enabled.
    pageIndiv->EnableButton(bkNext, lstIndiv->currentIndex().isValid());
    if (DataFile && DataFile->IsOpen() && DataFile->Config()->HistoryType == htFamily) {
        QStringList lines = pageIndiv->Instructions();
        for (QString &line : lines) {
            const qsizetype at = line.indexOf(QStringLiteral("Select the individual"));
            if (at >= 0) {
                // Replaces the 21 characters of "Select the individual". Once the first matching
                // line is changed the phrase is gone, so entering the page again changes nothing
                // more.
                line.replace(at, 21, QStringLiteral("Select the husband or wife from the family"));
                break;
            }
        }
        pageIndiv->SetInstructions(lines);
    }
}

void TfrmImportGenealogy::lstIndivFocusChanged()
{
    pageIndiv->EnableButton(bkNext, lstIndiv->currentIndex().isValid());
}

bool TfrmImportGenealogy::lstIndivIncrementalSearch(const QModelIndex &row, const QString &text)
{
    // Called once for each row tried during a search; the label is set only when its text differs,
    // so rows after the first do not repaint it.
    const QString shown = QStringLiteral("Searching for: ") + text.trimmed();
    if (lblIndivSearch->text() != shown)
        lblIndivSearch->setText(shown);
    const TGenPersonKey &key = IndivModel->Key(row.row());
    // Compares against the model's sort key for that row, not the displayed text.
    return IndivSearchMatches(text, key.Surname, key.GivenNames);
}

void TfrmImportGenealogy::lstIndivStateChange(bool searching)
{
    // When a search starts, the buffer already holds the first typed key; when it ends, the label
    // is emptied.
    lblIndivSearch->setText(searching ? QStringLiteral("Searching for: ") + lstIndiv->SearchBuffer() : QString());
}

void TfrmImportGenealogy::pageIndivNextButtonClick()
{
    TGenIndiv *person = IndivModel->Person(lstIndiv->currentIndex().row());
    // Choosing the same subject again keeps the spouse, relatives and events as they were.
    if (!person || person == Subject)
        return;
    RelativesChanged = true;
    Subject = person;
    Spouse = nullptr;
    // Partners are collected only when the spouse page takes part in the wizard.
    if (pageSpouse->PageEnabled()) {
        std::vector<TGenIndiv *> partners;
        for (int i = 0; i < person->SpouseFamilies.Count(); ++i) {
            const TGenFamily *family = person->SpouseFamilies.Items(i);
            // In each family where the subject is father or mother, the other parent is a
            // candidate. Families without another parent add nothing, and a partner in two
            // families appears twice.
            TGenIndiv *other = family->Father == person ? family->Mother
                             : family->Mother == person ? family->Father
                                                        : nullptr;
            if (other)
                partners.push_back(other);
        }
        SpouseModel->SetPersons(partners);
    }
}

void TfrmImportGenealogy::setSpouseTexts()
{
    // Sex 0 is passed when no subject is set.
    const uint8_t sex = Subject ? Subject->Sex : 0;
    // Works from the texts as they stand now, so each entry rewrites the wording left by the
    // previous one.
    pageSpouse->SetTitle(AdjustSpouseWording(pageSpouse->Title(), sex));
    pageSpouse->SetSubtitle(AdjustSpouseWording(pageSpouse->Subtitle(), sex));
    QStringList lines = pageSpouse->Instructions();
    for (QString &line : lines)
        line = AdjustSpouseWording(line, sex);
    pageSpouse->SetInstructions(lines);
    radSpouseNoSpouse->setText(AdjustSpouseWording(radSpouseNoSpouse->text(), sex));
    radSpouseSelect->setText(AdjustSpouseWording(radSpouseSelect->text(), sex));
}

void TfrmImportGenealogy::pageSpouseEnterPage()
{
    // Next is re-evaluated first, because the spouse list may have been refilled for a new
    // subject.
    radSpouseSelectClick();
    setSpouseTexts();
}

void TfrmImportGenealogy::radSpouseSelectClick()
{
    // Either a current row in the list or the "not listed" choice enables Next.
    pageSpouse->EnableButton(bkNext, lstSpouse->currentIndex().isValid() || radSpouseNoSpouse->isChecked());
}

void TfrmImportGenealogy::lstSpouseFocusChanged()
{
    // Picking a row, by click or key, also selects the "in the following list" choice.
    if (lstSpouse->currentIndex().isValid())
        radSpouseSelect->setChecked(true);
    radSpouseSelectClick();
}

void TfrmImportGenealogy::pageSpouseNextButtonClick()
{
    // RelativesChanged is raised only when the stored spouse actually changes, so passing through
    // the page leaves the relatives tree as it was.
    if (radSpouseNoSpouse->isChecked()) {
        if (Spouse) {
            Spouse = nullptr;
            RelativesChanged = true;
        }
        return;
    }
    // The current row of the spouse list is taken as the spouse.
    TGenIndiv *person = SpouseModel->Person(lstSpouse->currentIndex().row());
    if (person != Spouse) {
        Spouse = person;
        RelativesChanged = true;
    }
}

// ---------------------------------------------------------------------------------------------------
// Relatives and events

void TfrmImportGenealogy::ClearSelectedMarks()
{
    // Clears the selection mark on every individual in the loaded file.
    for (int i = 0; i < Database->Individuals.Count(); ++i)
        SetSelected(Database->Individuals.Items(i), false);
}

void TfrmImportGenealogy::pageRelativesEnterPage()
{
    // Without a new file, subject or spouse, the tree keeps the user's checks.
    if (!RelativesChanged)
        return;
    ClearSelectedMarks();
    RelativesChanged = false;
    // A rebuilt relatives tree forces the events tree to be rebuilt too.
    EventsChanged = true;
    TWaitCursor wait;
    // Relationships are computed from the subject and the spouse; the spouse may be null.
    ComputeRelationships(Database.get(), Subject, Spouse);
    RelativesModel->Build(Database.get());
    // Empty groups stay in the tree, hidden, so each group's row is its code.
    for (int code = 0; code < RelationCount; ++code)
        lstRelatives->setRowHidden(code, QModelIndex(), RelativesModel->IsEmptyGroup(code));
}

void TfrmImportGenealogy::lstRelativesChecked() { EventsChanged = true; }

void TfrmImportGenealogy::btnRelativesSelectClick(int tag)
{
    // Tag 0 checks every relative and tag 1 unchecks every relative; either way the events depend
    // on the result.
    RelativesModel->SetAllChecked(tag == 0);
    EventsChanged = true;
    // Repaints the tree so the new check states show at once.
    lstRelatives->viewport()->update();
}

void TfrmImportGenealogy::StoreRelativeSelection() { RelativesModel->StoreSelection(); }

void TfrmImportGenealogy::pageRelativesNextButtonClick()
{
    // Every mark is cleared first, so the stored selection starts from no one marked.
    ClearSelectedMarks();
    StoreRelativeSelection();
}

void TfrmImportGenealogy::pageEventsEnterPage()
{
    // Rebuilt only after a change of relatives, so the user's event checks survive going back and
    // forth.
    if (!EventsChanged)
        return;
    EventsChanged = false;
    TWaitCursor wait;
    EventsModel->Build(Database.get());
    // Groups with no events are hidden, keeping each group in its row.
    for (int row = 0; row < EventsModel->rowCount(); ++row)
        lstEvents->setRowHidden(row, QModelIndex(), EventsModel->IsEmptyGroup(row));
}

void TfrmImportGenealogy::btnEventsSelectClick(int tag)
{
    // No flag is raised, since the events tree is the last list the import reads.
    EventsModel->SetAllChecked(tag == 0);
    lstEvents->viewport()->update();
}

// ---------------------------------------------------------------------------------------------------
// Time span and category

void TfrmImportGenealogy::pageTimeEnterPage()
{
    // The range type chosen before is kept while the dates are recomputed from the subject and
    // spouse.
    LifeSpan = WizardLifeSpan(Subject, Spouse, LifeSpan.RangeType);
    // When the people give no dates, the project's own life span is used.
    if (IsFlexDateRangeEmpty(LifeSpan) && DataFile && DataFile->IsOpen())
        LifeSpan = DataFile->Config()->GetLifeSpan();
    lblTimeLifespan->setText(FlexDateRangeToText(LifeSpan, true, true));
    // The custom field is filled only while it is empty, so the user's own range is kept on
    // re-entry.
    if (txtTimeCustom->text().isEmpty())
        txtTimeCustom->SetDates(LifeSpan);
    // With no life span to show, All is chosen and the life-span choice is disabled; this form
    // does not enable it again.
    if (lblTimeLifespan->text().isEmpty()) {
        radTimeAll->setChecked(true);
        FLifeSpanDisabled = true;
    }
    radTimeLifeSpan->setEnabled(!FLifeSpanDisabled);
}

void TfrmImportGenealogy::radSelectTimeClick(int tag)
{
    // Tags 1 and 2 need nothing; tag 3 puts the cursor where the dates are typed.
    if (tag == 3)
        txtTimeCustom->setFocus();
}

void TfrmImportGenealogy::txtTimeCustomChange()
{
    // Only edits made while the field has focus select the custom range; SetDates from
    // pageTimeEnterPage does not.
    if (txtTimeCustom->hasFocus())
        radTimeCustom->setChecked(true);
}

void TfrmImportGenealogy::pageCategoryEnterPage()
{
    // The name is derived from the loaded file's name, but only while the field is empty, so a
    // name the user typed stays.
    if (txtCategoryNew->text().isEmpty())
        txtCategoryNew->setText(CategoryNameFromFile(Database->FileName));
}

void TfrmImportGenealogy::radCategoryClick(int tag)
{
    if (tag == 1)
        txtCategoryNew->setFocus();
    else if (tag == 2)
        lstCategoryExisting->setFocus();
}

void TfrmImportGenealogy::lstCategoryExistingClick()
{
    // A current item that is also selected chooses the existing category. Otherwise that radio is
    // unchecked, which can leave neither category choice checked.
    if (lstCategoryExisting->currentItem() && lstCategoryExisting->currentItem()->isSelected())
        radCategoryExisting->setChecked(true);
    else
        uncheckRadio(radCategoryExisting);
}

void TfrmImportGenealogy::txtCategoryNewChange()
{
    // Like txtTimeCustomChange: only the user's edits, with focus, choose a new category.
    if (txtCategoryNew->hasFocus())
        radCategoryNew->setChecked(true);
}

// ---------------------------------------------------------------------------------------------------
// Import

void TfrmImportGenealogy::pageProcessPage()
{
    {
        TWaitCursor wait;
        // All, the default when neither radio matches, passes a cleared range together with
        // AllDates set.
        if (radTimeLifeSpan->isChecked()) {
            TimeSpan = LifeSpan;
        } else if (radTimeCustom->isChecked()) {
            // The custom text is validated before its dates are read.
            txtTimeCustom->Validate(false);
            TimeSpan = txtTimeCustom->Dates;
        } else {
            TimeSpan = ClearedFlexDateRange();
        }

        TGenImportChoices choices;
        choices.Subject = Subject;
        choices.Spouse = Spouse;
        choices.Time.AllDates = radTimeAll->isChecked();
        choices.Time.UndatedToo = chkTimeNoDates->isChecked();
        choices.Time.TimeSpan = TimeSpan;
        if (radCategoryNew->isChecked()) {
            choices.NewCategory = true;
            choices.NewCategoryTitle = txtCategoryNew->text();
            // Cleared here so that the search after the run below finds the category by its title
            // alone.
            Category = nullptr;
        } else {
            Category = lstCategoryExisting->SelectedCategory();
            choices.Category = Category;
        }
        // Passed as true only when there is a data file to import into.
        choices.FromNewProject = FromNewProject && DataFile;

        // The import object lives only for this block, and its connections end with it.
        TGenEventImport import(DataFile);
        // These four connect the import's signals to this form's signals of the same names, which
        // ExecuteImportGenealogy has connected to the topic list and reload callback.
        connect(&import, &TGenEventImport::importStarted, this, &TfrmImportGenealogy::importStarted);
        connect(&import, &TGenEventImport::topicImported, this, &TfrmImportGenealogy::topicImported);
        connect(&import, &TGenEventImport::projectReloaded, this, &TfrmImportGenealogy::projectReloaded);
        connect(&import, &TGenEventImport::importFinished, this, &TfrmImportGenealogy::importFinished);
        connect(&import, &TGenEventImport::progressMaxChanged, pageProcess, &TlxWizardProcessPage::SetMaxValue);
        connect(&import, &TGenEventImport::progressChanged, pageProcess, &TlxWizardProcessPage::SetPosition);
        // Runs synchronously over the events tree's rows; progress goes straight to the process
        // page.
        ImportResult = import.Run(EventsModel->Rows(), choices);

        if (choices.NewCategory && !ImportResult.Aborted && DataFile && DataFile->IsOpen()) {
            // The category the run made is the newest of that title.
            TWFCategories *categories = DataFile->Categories();
            for (int i = 0; i < categories->Count(); ++i) {
                TWFCategory *c = categories->GetCategory(i);
                // Example: categories titled "Smith" with IDs 4 and 9 give the one with ID 9.
                if (c->Title() == choices.NewCategoryTitle && (!Category || c->ID > Category->ID))
                    Category = c;
            }
        } else if (ImportResult.Aborted) {
            Category = nullptr; // the lists were read again
        }
    }
    // The wizard closes at once, so it says how many topics arrived before it goes.
    if (ImportResult.Aborted || ImportResult.Failed > 0 || !ImportResult.Messages.isEmpty()) {
        QString text = ImportResult.Aborted
                           ? QStringLiteral("The import could not be completed; nothing was imported.")
                           : QStringLiteral("%1 topics were imported; %2 could not be imported.")
                                 .arg(ImportResult.Added)
                                 .arg(ImportResult.Failed);
        if (!ImportResult.Messages.isEmpty())
            text += QStringLiteral("\n\n") + ImportResult.Messages.mid(0, 10).join(QLatin1Char('\n'));
        UiPrompts::instance().message(this, QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok);
    } else {
        // The wording follows the count: 0 gives "No topics", 1 the singular, and more than 1 the
        // number.
        const QString text = ImportResult.Added == 0   ? QStringLiteral("No topics were imported.")
                             : ImportResult.Added == 1 ? QStringLiteral("1 topic was imported.")
                                                       : QStringLiteral("%1 topics were imported.").arg(ImportResult.Added);
        UiPrompts::instance().message(this, QMessageBox::Information, windowTitle(), text, QMessageBox::Ok);
    }
    // Finished is set before close, whatever the result, so ExecuteImportGenealogy reports that
    // the import page ran.
    Finished = true;
    // FLoading is false here, so closeEvent closes the form normally.
    close();
}

// ---------------------------------------------------------------------------------------------------

bool ExecuteImportGenealogy(QWidget *parent, TWFDataFile *dataFile, bool fromNewProject, TTopicListOps *topicList,
                            const std::function<void()> &reloaded)
{
    // The form lives on the stack; exec shows it modally and returns when it closes.
    TfrmImportGenealogy form(dataFile, parent);
    form.FromNewProject = fromNewProject;
    if (topicList) {
        // Each connection uses the form as its context, so the connections end when the form is
        // destroyed.
        QObject::connect(&form, &TfrmImportGenealogy::importStarted, &form,
                         guard([topicList] { topicList->BeginBatch(); }));
        QObject::connect(&form, &TfrmImportGenealogy::topicImported, &form,
                         guard([topicList, dataFile](qint64 id) {
                             // A topic is looked up by its ID in the data file, and an ID that is
                             // not found adds no row.
                             if (TWFTopic *topic = dataFile->Topics()->FindTopic(id))
                                 topicList->AddTopicRow(topic, false);
                         }));
        QObject::connect(&form, &TfrmImportGenealogy::importFinished, &form,
                         guard([topicList] { topicList->EndBatch(); }));
    }
    if (reloaded)
        QObject::connect(&form, &TfrmImportGenealogy::projectReloaded, &form, guard([reloaded] { reloaded(); }));
    form.exec();
    // True only when the import page ran, including a run that aborted or had failures; false when
    // the user left earlier.
    return form.Finished;
}
