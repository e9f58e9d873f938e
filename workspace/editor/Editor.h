#pragma once
// The topic editor: the modal window in which the user writes one topic — its header (title, date, age,
// category, status), its outline of points and its rich text. The main window makes one per use, loads a
// topic into it (or gives a new topic's caption), runs it modally and frees it. The editor stores what the
// user saved itself and, for a new topic, adds the topic's row to the main list through TTopicListOps.
//
// The window is split by responsibility: Editor.cpp builds it (widgets, actions, menus, tool bars, the
// header layout), EditorState.cpp keeps the modified state, the automatic status and the date and age
// coupling, EditorSave.cpp loads, saves and closes. The rules behind the state are plain functions in
// EditorRules.h.

#include "store/DocumentStyles.h"
#include "store/FlexDates.h"
#include "store/FlexDatesAges.h"
#include "workspace/controls/FlexEdit.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSplitter;
class QTimer;
class QToolBar;
class TCategoryComboBox;
class TEditorActions;
class TfrmOrganizer;
class TfrmWritingTips;
class TRichEdit;
class TRVPrintEnhanced;
class TStatusComboBox;
class TTopicListOps;
class TWFDataFile;
class TWFRichPane;
class TWFTopic;
class TWFXml;

// A file dialog's settings, kept for the prompt that shows it (every file dialog goes through UiPrompts).
struct TEditorFileDialog {
    QString Title;
    QString Filter;
};

// Help numbers of the window's parts, kept on the widgets as the "helpContext" property.
namespace EditorHelp {
inline constexpr int Window = 1650, MenuBar = 1660, ToolBar = 1670, Header = 1680, OrganizerPane = 1690,
                     OrganizerLabel = 1700, ComposerPane = 1790, ComposerLabel = 1800;
}

class TfrmEditor : public QDialog
{
    Q_OBJECT
public:
    // DataFile: the open project; List: the main window's topic list (new topics get their row there).
    // Neither is owned; List may be null (no list to add to).
    TfrmEditor(TWFDataFile *DataFile, TTopicListOps *List, QWidget *parent = nullptr);
    ~TfrmEditor() override;

    // ---- header strip
    QWidget *pnlInfo = nullptr;
    QLabel *lblTitle = nullptr;
    QLineEdit *txtTitle = nullptr;
    QLabel *lblDate = nullptr;
    TFlexEdit *txtDate = nullptr;
    QLabel *lblAge = nullptr;
    TFlexEdit *txtAge = nullptr;
    QLabel *lblFamilyAge = nullptr;
    QLabel *lblCategory = nullptr;
    TCategoryComboBox *cbxCategory = nullptr;
    QLabel *lblStatus = nullptr;
    TStatusComboBox *cbxStatus = nullptr;

    // ---- outline pane, splitter, composer pane
    QSplitter *Splitter = nullptr;
    QWidget *pnlOrganizer = nullptr;
    QToolBar *tbOrganizer = nullptr;
    QLabel *lblOrganizer = nullptr;
    TfrmOrganizer *Organizer = nullptr;
    QWidget *pnlComposer = nullptr;
    QToolBar *tbComposer = nullptr;
    QLabel *lblComposer = nullptr;
    TRichEdit *Compose = nullptr;
    QMenu *PopUpComposer = nullptr;
    TWFStyleSheet Style;

    // ---- menu bar and tool bar
    QMenuBar *MenuBar = nullptr;
    QMenu *mnuFile = nullptr;
    QMenu *mnuEdit = nullptr;
    QMenu *mnuFormat = nullptr;
    QMenu *mnuInsert = nullptr;
    QMenu *mnuTools = nullptr;
    QToolBar *ToolBar = nullptr;

    // ---- dialogs, made by the commands that use them
    TEditorFileDialog dlgInsertPicture;
    QDialog *dlgPrinterSetup = nullptr;
    QDialog *dlgFindText = nullptr;
    QDialog *dlgFindReplace = nullptr;
    QObject *OfficeConverter = nullptr;

    // ---- actions (the format and organizer actions carry their tag as data)
    QAction *actFileSave = nullptr;
    QAction *actFilePrint = nullptr;
    QAction *actFilePrintPreview = nullptr;
    QAction *actFilePrinterSetup = nullptr;
    QAction *actFileSavePDF = nullptr;
    QAction *actFileSaveRTF = nullptr;
    QAction *actFileClose = nullptr;
    QAction *actEditUndo = nullptr;
    QAction *actEditRedo = nullptr;
    QAction *actEditCut = nullptr;
    QAction *actEditCopy = nullptr;
    QAction *actEditPaste = nullptr;
    QAction *actEditSelectAll = nullptr;
    QAction *actEditFind = nullptr;
    QAction *actEditFindNext = nullptr;
    QAction *actEditFindReplace = nullptr;
    QAction *actFormatStyles = nullptr;
    QAction *actFormatBold = nullptr;
    QAction *actFormatItalic = nullptr;
    QAction *actFormatUnderline = nullptr;
    QAction *actFormatStrikeout = nullptr;
    QAction *actFormatLeft = nullptr;
    QAction *actFormatCenter = nullptr;
    QAction *actFormatRight = nullptr;
    QAction *actFormatFull = nullptr;
    QAction *actInsertPicture = nullptr;
    QAction *actInsertFile = nullptr;
    QAction *actInsertHorizontalLine = nullptr;
    QAction *actInsertPageBreak = nullptr;
    QAction *actInsertRemovePageBreak = nullptr;
    QAction *actToolsSpellCheck = nullptr;
    QAction *actToolsThesaurus = nullptr;
    QAction *actToolsReadability = nullptr;
    QAction *actWritingTips = nullptr;
    QAction *actLiveSpell = nullptr;
    QAction *actSpellCheckConfigure = nullptr;
    QAction *actOrganizerAddItem = nullptr;
    QAction *actOrganizerAddSubitem = nullptr;
    QAction *actOrganizerMoveLeft = nullptr;
    QAction *actOrganizerMoveRight = nullptr;
    QAction *actOrganizerMoveUp = nullptr;
    QAction *actOrganizerMoveDown = nullptr;

    // ---- state
    // The topic being edited; null for a new topic until it is saved. The category dialog can delete it
    // while the window is open, so it is looked up again by TopicID whenever that dialog returns.
    TWFTopic *Topic = nullptr;
    qint64 TopicID = 0;
    QString DefaultCaption;
    bool Modified = false;
    bool StatusTouched = false;
    QDialog *SearchDialog = nullptr;
    TFlexDateRange DatesOnEnter;
    TFlexAgeRange AgesOnEnter;

    // ---- owned objects
    TfrmWritingTips *WritingTips = nullptr;
    TRVPrintEnhanced *Print = nullptr;
    std::unique_ptr<TWFXml> WFXmlInterface;
    std::unique_ptr<TWFRichPane> Composer; // the document format's view of Compose
    TEditorActions *Commands = nullptr;    // the editing commands (pictures, styles, search, spelling, printing)

    // Opens the category dialog over the editor. The main window sets it; without one, "Edit Categories..."
    // does nothing. The editor re-reads its topic and categories afterwards either way.
    std::function<void(QWidget *Owner)> OnEditCategories;

    TWFDataFile *DataFile() const { return FDataFile; }

    // Fills the window from an existing topic. Throws when the topic's stored document cannot be read;
    // the window is then not to be shown.
    void LoadTopic(TWFTopic *ATopic);
    // The caption shown while the title box is empty.
    void SetDefaultCaption(const QString &Caption);
    void UpdateFamilyAges();
    // The date box and then the age box read; the first that does not turns red, beeps and gets the focus.
    bool DatesValid();
    // Recomputes Modified, the automatic status and the enabled state of the actions.
    void UpdateModified();
    // A new topic's starting title and dates (the age and family ages follow the dates).
    void SetNewTopic(const QString &Title, const TFlexDateRange &Dates);
    // The topic this window saved, null until a save was done.
    TWFTopic *SavedTopic() const { return FSaveDone ? Topic : nullptr; }
    // Saves and closes; returns whether the save was done (false: refused or failed, the window stays).
    bool actFileSaveExecute();
    // Insert File: a chosen RTF, text or converted file at the caret of Compose (EditorInsertFile.cpp).
    void actInsertFileExecute();

    // Runs UpdateModified once the current event is done; every change that can alter the state asks
    // for it, and several asks in one go cost one run.
    void ScheduleUpdate();

    // The window as shown modally: exec() with the placement and live spelling of showing.
    int ShowModal();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Editor.cpp
    void FormCreate();
    void CreateActions();
    void CreateMenus();
    void CreateWidgets();
    void LayoutHeader();
    void FormDestroy();

    // EditorState.cpp
    void UpdateActions();
    void txtTitleChange();
    void txtDateChange();
    void txtDateEnter();
    void txtDateExit();
    void txtAgeChange();
    void txtAgeEnter();
    void txtAgeExit();
    void cbxStatusClick();
    void cbxCategoryEditCategories();
    void AfterEditCategories();
    void ShowCaption();
    // Gives the one empty paragraph of an empty pane paragraph style 0, so that typed paragraphs carry its
    // spacing from the start; neither undoable nor a modification.
    void StyleEmptyPane();
    void SetAgeFromDates();
    void SetDatesFromAges();

    // EditorSave.cpp
    bool FormCloseQuery();
    bool StoreTopic();

    TWFDataFile *FDataFile;
    TTopicListOps *FList;
    QTimer *FUpdateTimer = nullptr;
    bool FClosing = false;      // the window is closing with the user's consent
    bool FSaveDone = false;
    bool FCategoriesEdited = false; // the category dialog ran during the current choice in the box
};
