#pragma once
// The new-project wizard: right after the main window has created an empty project it asks whose
// history this is, offers the genealogy and event-pack imports, and asks for the names, sex and dates of
// the one or two subject persons. Everything goes into the project's settings, stored on Finish and
// again when the wizard is destroyed, so what the pages took is kept after Cancel too.
//
// The two imports are other wizards, reached through hooks the main window fills (TNewProjectImports).
// Without a hook its page is disabled and the wizard passes it by.

#include "workspace/controls/Wizard.h"

#include <functional>

class QLabel;
class QLineEdit;
class QRadioButton;
class TFlexEdit;
class TWFDataFile;

// How the wizard reaches the import wizards and the main window.
struct TNewProjectImports {
    // Each runs its import wizard modally over the project and returns when that wizard has closed,
    // however it ended. The genealogy import is told that it comes from a new project.
    std::function<void(TWFDataFile *dataFile)> ImportGenealogy;
    std::function<void(TWFDataFile *dataFile)> ImportYearboxes;
    // After either: the main window shows its current view again (without a history step) and repaints.
    std::function<void()> AfterImport;
};

// The controls of one subject person.
struct TPersonControls {
    QLineEdit *txtGivenName = nullptr;
    QLineEdit *txtSurname = nullptr;
    QLineEdit *txtKnownAs = nullptr;
    QRadioButton *radSexMale = nullptr;
    QRadioButton *radSexFemale = nullptr;
    QRadioButton *radSexUnknown = nullptr;
    TFlexEdit *txtBirthdate = nullptr;
    TFlexEdit *txtDeathdate = nullptr;
};

class TfrmNewProject : public TfrmWizard
{
    Q_OBJECT
public:
    explicit TfrmNewProject(QWidget *parent = nullptr);
    ~TfrmNewProject() override;

    // The project; set before the wizard is shown. Without one the pages run but nothing is read or stored.
    TWFDataFile *DataFile = nullptr;
    // Enables the import pages whose hooks are set.
    void SetImports(const TNewProjectImports &imports);
    const TNewProjectImports &Imports() const { return FImports; }

    TlxWizardWelcomePage *pageWelcome;
    TlxWizardInteriorPage *pageType;
    TlxWizardInteriorPage *pageImportGenealogy;
    TlxWizardInteriorPage *pageName1;
    TlxWizardInteriorPage *pageName2;
    TlxWizardInteriorPage *pageYearboxes;
    TlxWizardInteriorPage *pageFinish;

    QRadioButton *radTypeMyself;
    QRadioButton *radTypeAnother;
    QRadioButton *radTypeFamily;
    QRadioButton *radImportGenealogyYes;
    QRadioButton *radImportGenealogyNo;
    QLabel *lblImportGenealogy2;
    QRadioButton *radYearboxesYes;
    QRadioButton *radYearboxesNo;
    QLabel *lblYearboxes2;

    QLineEdit *txtGivenName1, *txtSurname1, *txtKnownAs1;
    QRadioButton *radSex1Male, *radSex1Female, *radSex1Unknown;
    TFlexEdit *txtBirthdate1, *txtDeathdate1;
    QLineEdit *txtGivenName2, *txtSurname2, *txtKnownAs2;
    QRadioButton *radSex2Male, *radSex2Female, *radSex2Unknown;
    TFlexEdit *txtBirthdate2, *txtDeathdate2;

    void radTypeClick();
    void pageTypeEnterPage();
    void pageTypeNextButtonClick();
    void pageImportGenealogyNextButtonClick();
    void pageName1EnterPage();
    void pageName1ExitPage();
    void pageName1NextButtonClick();
    void pageName2EnterPage();
    void pageName2ExitPage();
    void pageYearboxesNextButtonClick();
    void pageFinishFinishButtonClick();
    // Stores the settings once more; runs when the wizard closes (or, never shown, is destroyed).
    void FormDestroy();

    void done(int result) override;

private:
    TPersonControls Person(int n) const;
    void LoadPerson(int n);
    void StorePerson(int n);
    // Runs a nested import wizard with this one kept open beneath it, then lets the main window catch up.
    void RunNested(const std::function<void(TWFDataFile *)> &wizard);
    void SaveConfig();

    TNewProjectImports FImports;
    bool FDestroyed = false;
    bool FSaveFailureShown = false;
};
