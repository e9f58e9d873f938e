#pragma once
// The genealogy import wizard: the user picks the genealogy program and file, the wizard loads it,
// the user chooses the subject (and, for a family history, the spouse), the relatives, the events,
// a time span and a category, and the chosen events become topics of the project.
//
// The form runs on its own over a project it is given (DataFile) and opens no other window; whoever
// shows it listens to its import signals to keep a topic list in step. ExecuteImportGenealogy is the
// one way the main window and the new-project wizard start it.

#include "genealogy/GenDB.h"
#include "genealogy/wizard/ImportGenealogyModels.h"
#include "store/FlexDates.h"
#include "workspace/controls/Wizard.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TCategoryListBox;
class TFlexEdit;
class TlxFindFilesDialog;
class TTopicListOps;
class TWFCategory;
class TWFDataFile;

// A tree of the wizard with its own type-ahead: the typed text gathers until the tree's own time-out
// passes without a key (Qt's interval is one setting for the whole program). Match decides a row;
// without one, a row matches when its first column starts with the text, ignoring case.
class TGenTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit TGenTreeView(QWidget *parent = nullptr);

    int SearchTimeout = 2000; // milliseconds
    std::function<bool(const QModelIndex &row, const QString &text)> Match;
    QString SearchBuffer() const { return FBuffer; }
    bool Searching() const { return FTimer.isActive(); }

    void keyboardSearch(const QString &search) override;

signals:
    // The tree began (searching true) or ended a type-ahead search.
    void searchStateChanged(bool searching);

protected:
    // Qt makes the first row current when a list without one takes the focus; here a row is focused
    // only by the user's choice, so a subject is never picked by tabbing into the list.
    void focusInEvent(QFocusEvent *e) override;

private:
    QString FBuffer;
    QTimer FTimer;
};

class TfrmImportGenealogy : public TfrmWizard
{
    Q_OBJECT
public:
    explicit TfrmImportGenealogy(TWFDataFile *dataFile = nullptr, QWidget *parent = nullptr);
    ~TfrmImportGenealogy() override;

    // Pages, in order.
    TlxWizardWelcomePage *pageWelcome;
    TlxWizardInteriorPage *pageFileType;
    TlxWizardInteriorPage *pageFileName;
    TlxWizardProcessPage *pageLoadFile;
    TlxWizardInteriorPage *pageIndiv;
    TlxWizardInteriorPage *pageSpouse;
    TlxWizardInteriorPage *pageRelatives;
    TlxWizardInteriorPage *pageEvents;
    TlxWizardInteriorPage *pageTime;
    TlxWizardInteriorPage *pageCategory;
    TlxWizardInteriorPage *pageFinish;
    TlxWizardProcessPage *pageProcess;

    QListWidget *lstFileType;
    QLineEdit *txtFileName;
    QPushButton *btnFileName;
    QPushButton *btnFileNameSearch;
    TGenTreeView *lstIndiv;
    QLabel *lblIndivSearch;
    QRadioButton *radSpouseNoSpouse;
    QRadioButton *radSpouseSelect;
    TGenTreeView *lstSpouse;
    TGenTreeView *lstRelatives;
    QPushButton *btnRelativesSelectAll;
    QPushButton *btnRelativesUnselectAll;
    TGenTreeView *lstEvents;
    QPushButton *btnEventsSelectAll;
    QPushButton *btnEventsUnselectAll;
    QRadioButton *radTimeAll;
    QRadioButton *radTimeLifeSpan;
    QLabel *lblTimeLifespan;
    QRadioButton *radTimeCustom;
    TFlexEdit *txtTimeCustom;
    QCheckBox *chkTimeNoDates;
    QLabel *lblCategory;
    QRadioButton *radCategoryNew;
    QLabel *lblCategoryNew;
    QLineEdit *txtCategoryNew;
    QRadioButton *radCategoryExisting;
    TCategoryListBox *lstCategoryExisting;
    TlxFindFilesDialog *dlgFileNameSearch;

    TGenPersonListModel *IndivModel;
    TGenPersonListModel *SpouseModel;
    TGenRelativesModel *RelativesModel;
    TGenEventsModel *EventsModel;

    // The open dialog's set-up, taken from the chosen program.
    QString dlgFileNameTitle;
    QString dlgFileNameFilter;
    QString dlgFileNameInitialDir;
    QString dlgFileNameDefaultExt;

    TGenIndiv *Subject = nullptr;
    TGenIndiv *Spouse = nullptr;
    bool RelativesChanged = false;
    bool EventsChanged = false;
    TFlexDateRange LifeSpan;
    TFlexDateRange TimeSpan;
    TWFCategory *Category = nullptr;
    TWFDataFile *DataFile = nullptr;
    bool FromNewProject = false;
    std::unique_ptr<TGenDatabase> Database;
    // What the last import reported (for the caller and for tests).
    TGenImportResult ImportResult;

    void FormCreate() override;
    void FormShow();
    void FormDestroy();

    void pageFileTypeEnterPage();
    void lstFileTypeClick();
    void pageFileNameEnterPage(TlxWizardCustomPage *fromPage = nullptr);
    void pageFileNameNextButtonClick();
    void txtFileNameChange();
    void btnFileNameClick();
    void btnFileNameSearchClick();
    void pageLoadFilePage();
    // Frees the loaded model and the lists built on it, and gives the memory back to the system.
    void ReleaseLoadedFile();
    // Whether the user has asked to stop the load (pending presses are handled first).
    bool LoadStopped();
    void DatabaseStatus(const QString &status);
    void DatabaseProgressMax(int max);
    void DatabaseProgressChange(int position);
    void DatabaseError(const QString &message);

    void pageIndivEnterPage();
    void pageIndivNextButtonClick();
    void lstIndivFocusChanged();
    bool lstIndivIncrementalSearch(const QModelIndex &row, const QString &text);
    void lstIndivStateChange(bool searching);
    void pageSpouseEnterPage();
    void pageSpouseNextButtonClick();
    void radSpouseSelectClick();
    void lstSpouseFocusChanged();

    void pageRelativesEnterPage();
    void pageRelativesNextButtonClick();
    void StoreRelativeSelection();
    void lstRelativesChecked();
    void btnRelativesSelectClick(int tag);
    void pageEventsEnterPage();
    void btnEventsSelectClick(int tag);

    void pageTimeEnterPage();
    void radSelectTimeClick(int tag);
    void txtTimeCustomChange();

    void pageCategoryEnterPage();
    void radCategoryClick(int tag);
    void lstCategoryExistingClick();
    void txtCategoryNewChange();

    void pageProcessPage();

    // The trees' handlers by name: the rules live in the models (ImportGenealogyModels.h), which
    // the views ask through the usual roles.
    QString lstIndivGetText(const QModelIndex &index) const { return index.data(Qt::DisplayRole).toString(); }
    static int lstIndivCompareNodes(const TGenPersonKey &a, const TGenPersonKey &b) { return ComparePersons(a, b); }
    QColor lstIndivPaintText(const QModelIndex &index) const { return index.data(Qt::ForegroundRole).value<QColor>(); }
    QString lstRelativesGetText(const QModelIndex &index) const { return index.data(Qt::DisplayRole).toString(); }
    QString lstEventsGetText(const QModelIndex &index) const { return index.data(Qt::DisplayRole).toString(); }
    QString GetHint(const QModelIndex &index) const { return index.data(Qt::ToolTipRole).toString(); }

    // The registry entry of the program chosen in lstFileType; null when none is chosen.
    TGenReaderInfo *SelectedReader() const;

signals:
    // The import's progress, for a topic list that must stay in step with the project.
    void importStarted();
    void topicImported(qint64 topicID);
    // The import was lost as a whole and the project's lists were read again: show them afresh.
    void projectReloaded();
    void importFinished();

protected:
    void showEvent(QShowEvent *e) override;
    // While a file loads, closing the window asks the load to stop instead.
    void closeEvent(QCloseEvent *e) override;
    // While a file loads, a press on Cancel stops the load.
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildPages();
    void setSpouseTexts();
    void ClearSelectedMarks();

    bool FShown = false;
    bool FLoadFailed = false;        // the last load of Database->FileName failed or raised
    bool FLoading = false;           // a file is being loaded (Cancel asks the reader to stop)
    bool FLoadCancelRequested = false;
    bool FCancelGesture = false;       // a press on Cancel stopped the load: its release and second click may follow
    QPointer<QWidget> FFocusAfterStop; // where the focus went when a stopped load returned to the file name
    bool FLifeSpanDisabled = false;  // no life span could be worked out: the choice stays off
    QElapsedTimer FProgressClock;    // limits repaints of the load page's progress
};

// Shows the genealogy import over dataFile modally. A topic list (may be null) gets one selected row
// per imported topic between BeginBatch and EndBatch; reloaded runs when the import was lost and the
// project's lists were read again. fromNewProject makes the import fill the project's main persons.
// True when the import ran to its end (not when the user cancelled).
bool ExecuteImportGenealogy(QWidget *parent, TWFDataFile *dataFile, bool fromNewProject, TTopicListOps *topicList,
                            const std::function<void()> &reloaded = {});
