#pragma once
// The project options: who the history is about (names, sex and dates of one or two subjects), the five
// fonts of the published document, and the project's categories. The first two tabs are stored together
// on OK only; category changes are stored as they are made, and their order when the dialog closes.

#include "store/Config.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QDialogButtonBox;
class QFontDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TFlexEdit;
class TframeEditCategories;
class TTopicListOps;
class TWFDataFile;

// The font choice of the styles tab: a document font carries a colour, which Qt's font dialog has not,
// so the font dialog is shown with a colour button beside it.
class TFontColorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFontColorDialog(QWidget *parent = nullptr);

    QFontDialog *FontPicker;
    QPushButton *btnColor;
    QLabel *pnlColor;

    TWFFont Font() const;
    void SetFont(const TWFFont &font);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    // The colour button's own dialog; tests replace it.
    std::function<std::optional<QColor>(const QColor &current)> ChooseColor;

private:
    TColor FColor = clBlack;
    TWFFont FOriginal;
    QFont FShown;
};

class TfrmProjectOptions : public QDialog
{
    Q_OBJECT
public:
    TfrmProjectOptions(TWFDataFile *dataFile, TTopicListOps *topicList, QWidget *parent = nullptr);
    ~TfrmProjectOptions() override;

    TWFDataFile *DataFile;

    QTabWidget *PageControl;
    QWidget *pageNamesAndDates;
    QWidget *tabStyles;
    QWidget *pageCategories;

    QGroupBox *grpHistoryAbout;
    QButtonGroup *grpHistoryAboutItems;
    QGroupBox *boxIndiv1, *boxIndiv2;
    QLineEdit *txtGivenName1, *txtSurname1, *txtKnownAs1;
    QComboBox *cbxSex1;
    TFlexEdit *txtBirthdate1, *txtDeathdate1;
    QLabel *lblDeathdate1;
    QLineEdit *txtGivenName2, *txtSurname2, *txtKnownAs2;
    QComboBox *cbxSex2;
    TFlexEdit *txtBirthdate2, *txtDeathdate2;

    // The sample labels in the order document title, chapter title, topic title, topic date, normal text,
    // each with its "Change Font" button (Tag 0 to 4) and the font it stands for.
    std::array<QLabel *, 5> lblStyles{};
    QPushButton *btnStylesDocumentTitle, *btnStylesChapterTitle, *btnStylesTopicTitle, *btnStylesTopicDate,
        *btnStylesNormalText;
    std::array<TWFFont, 5> StyleFonts;
    TFontColorDialog *FontDialog;

    TframeEditCategories *frameEditCategories;

    QPushButton *btnOK;
    QPushButton *btnCancel;

    // The selected history type (-1 when none).
    int HistoryAboutIndex() const;
    void SetHistoryAboutIndex(int index);

    void FormCreate();
    void grpHistoryAboutClick();
    void btnStylesChangeFontClick(QPushButton *button);
    // Stores the first two tabs; false (the dialog stays open) when the project's settings could not be
    // written, in which case memory is as it was before.
    bool btnOKClick();
    void FormDestroy();

    void done(int result) override;

private:
    void ShowStyle(int tag);
    bool FDestroyed = false;
};

// Where the sex drop-down and the stored value meet: items "Unknown", "Female", "Male" for 2, 1, 0.
int SexToItem(int sex);
int ItemToSex(int item);
