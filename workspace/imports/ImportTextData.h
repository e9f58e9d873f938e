#pragma once
// The text import wizard: the user picks a tab-separated, comma-separated or Excel 97 file, ties its
// columns to the fields a topic takes from a table, chooses a time span and a category, and the
// records are added as topics to the open project and as selected rows to the main window's list.
// The rules (ties, the decision per record, the run) live in TextImport.h; this is the window.

#include "workspace/controls/Wizard.h"
#include "workspace/imports/TextDataFiles.h"
#include "workspace/imports/TextImport.h"

#include <QListWidget>
#include <QStringList>
#include <QTableWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class TCategoryListBox;
class TFlexEdit;
class TTopicListOps;
class TWFDataFile;

// The texts of a drag between the column list and the field grid: where it came from and which row.
namespace ImportDragTexts {
inline const char *const MimeType = "application/x-wrenfold-import-field";
}

// A drag out of the column list or the field grid: the row under the last left-button press, which
// starts its drag once the mouse has moved the platform's drag distance with the button held.
class TImportDragPress
{
public:
    // Row: what the press is on, -1 when nothing there can be dragged.
    void Press(const QMouseEvent *e, int Row);
    // The pressed row when this move starts its drag (the press is then spent), otherwise -1.
    int TakeDragRow(const QMouseEvent *e);

private:
    QPoint FAt;
    int FRow = -1;
};

// The column list of the field page: its items carry their column number, they can be dragged onto
// the grid, and tied cells of the grid can be dropped on it.
class TImportColumnList : public QListWidget
{
    Q_OBJECT
public:
    explicit TImportColumnList(QWidget *parent = nullptr);
    // A grid row dropped at an insert position (-1: the end).
    std::function<void(int gridRow, int insertPosition)> OnDropGridRow;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    TImportDragPress FPress;
};

// The field grid: a heading row ("Field", "Import From") and one row per field; items of the list are
// dropped on its rows and its tied cells are dragged back to the list.
class TFieldMatchGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TFieldMatchGrid(QWidget *parent = nullptr);
    // A list item dropped on a row.
    std::function<void(int gridRow, int listIndex)> OnDropListItem;
    // Whether a row has a column to drag.
    std::function<bool(int gridRow)> RowIsTied;
    // Default cell sizes from the client area: half its width, a sixth of its height.
    void SetCellSizes();
    // Wide enough that each half holds the longest field name whole.
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    TImportDragPress FPress; // rows of field cells only
};

class TfrmImportTextData : public TfrmWizard
{
    Q_OBJECT
public:
    // DataFile is the open project; List the main window's topic list (may be null).
    TfrmImportTextData(TWFDataFile *DataFile, TTopicListOps *List, QWidget *parent = nullptr);
    ~TfrmImportTextData() override;

    TlxWizardWelcomePage *pageWelcome;
    TlxWizardInteriorPage *pageFileType;
    TlxWizardInteriorPage *pageFileName;
    TlxWizardInteriorPage *pageFields;
    TlxWizardInteriorPage *pageTime;
    TlxWizardInteriorPage *pageCategory;
    TlxWizardInteriorPage *pageFinish;
    TlxWizardProcessPage *pageProcess;

    QListWidget *lstFileType;
    QLineEdit *txtFileName;
    QPushButton *btnFileName;
    QPushButton *btnFileNameSearch;
    TImportColumnList *lstFieldsImport;
    TFieldMatchGrid *grdFieldsMatch;
    QPushButton *btnFieldsAdd;
    QPushButton *btnFieldsRemove;
    QLabel *lblTimeLifespan;
    QRadioButton *radTimeAll;
    QRadioButton *radTimeLifespan;
    QRadioButton *radTimeCustom;
    TFlexEdit *txtTimeCustom;
    QCheckBox *chkTimeUndated;
    QRadioButton *radCategoryNew;
    QLineEdit *txtCategoryNew;
    QRadioButton *radCategoryExisting;
    TCategoryListBox *lstCategoryExisting;

    // The open dialog's and the search dialog's settings for the chosen type.
    struct TDialogSettings {
        QString OpenTitle;
        QString DefaultExt;
        QString Filter; // "Caption|*.ext"
        QString SearchTitle;
        QString SearchMasks;
    };
    TDialogSettings dlgSettings;
    // The open dialog's file name and initial folder, emptied when the type changes.
    QString dlgFileNameName;
    QString dlgFileNameInitialDir;
    static TDialogSettings DialogSettingsFor(int FileType);

    // State.
    std::unique_ptr<TTextDataReader> Reader;
    QStringList HeaderFields;
    TFieldColumns FieldColumns{};
    TFlexDateRange LifeSpan;
    // What the last run did (for the caller and tests).
    TTextImportResult Result;
    // Topics per transaction of the run.
    int BatchSize = TTextImportRun::DefaultBatchSize;

    void FormCreate() override;
    void FormDestroy();
    void lstFileTypeClick();
    void btnFileNameClick();
    void btnFileNameSearchClick();
    void txtFileNameChange();
    // Steps 1 to 5 of entering the field page; false (the message shown) when the file cannot be read.
    bool pageFieldsEnterPage();
    void pageTimeEnterPage();
    void pageCategoryEnterPage();
    void pageProcessPage();
    void AssignField(int Row, int ListIndex);
    void UnassignField(int Row, int InsertPosition);

    // The type picked in lstFileType (-1 none).
    int FileType() const;
    // The choices as values.
    TImportTimeChoice TimeChoice() const;
    TImportCategoryChoice CategoryChoice() const;

private:
    void BuildPages();
    void RedrawGrid();

    TWFDataFile *FDataFile;
    TTopicListOps *FList;
};
