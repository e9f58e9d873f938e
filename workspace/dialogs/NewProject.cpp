/*
 * Runs the new-project wizard. The pages are welcome, subject type, an optional genealogy import,
 * one or two person pages, an optional Yearbox import and finish. Helpers in the anonymous
 * namespace build each page's controls, and the constructor routes the pages' enter, exit, Next
 * and Finish callbacks to member handlers. Person pages load from the project's config on entry
 * and write back on exit, while the subject type is written when Next is pressed. The config is
 * saved at Finish and again from FormDestroy, which FDestroyed limits to one run whether done or
 * the destructor gets there first.
 */
#include "workspace/dialogs/NewProject.h"

#include "store/Config.h"
#include "store/DataFile.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/controls/FlexEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

QRadioButton *radio(const QString &caption, const char *name, QWidget *parent)
{
    // Parenting the radio to the panel hands its lifetime to Qt's object tree. Radios sharing a
    // parent are auto-exclusive, so checking one clears its siblings without a button group.
    auto *button = new QRadioButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A page's own controls stand in a panel that fills the page's free area.
QVBoxLayout *pageLayout(QWidget *page)
{
    // The outer layout has no margins so the panel covers the page, and the inner 24/8 margins
    // indent the controls. Only the inner layout is returned; callers get the panel back through
    // its parentWidget().
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QWidget(page);
    layout->addWidget(panel);
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(24, 8, 24, 8);
    return inner;
}

// An offer to import: a "Yes" radio, chosen at first, a "No thanks." radio and a note on where the import
// can be started later; named rad<Stem>Yes, rad<Stem>No and lbl<Stem>2.
std::tuple<QRadioButton *, QRadioButton *, QLabel *> importChoicePage(QWidget *page, const char *stem,
                                                                     const QString &yes, const QString &note)
{
    QVBoxLayout *layout = pageLayout(page);
    // pageLayout returns only the panel's layout, so the panel that must parent the new controls
    // is recovered from it.
    QWidget *panel = layout->parentWidget();
    const QString name = QString::fromLatin1(stem);
    auto *yesButton = new QRadioButton(yes, panel);
    yesButton->setObjectName(QStringLiteral("rad%1Yes").arg(name));
    // Starting with Yes checked means pressing Next on this page runs the import unless the user
    // picks "No thanks."
    yesButton->setChecked(true);
    auto *noButton = new QRadioButton(QObject::tr("N&o thanks."), panel);
    noButton->setObjectName(QStringLiteral("rad%1No").arg(name));
    auto *label = new QLabel(note, panel);
    label->setObjectName(QStringLiteral("lbl%12").arg(name));
    label->setWordWrap(true);
    layout->addWidget(yesButton);
    layout->addWidget(noButton);
    layout->addSpacing(16);
    layout->addWidget(label);
    layout->addStretch();
    return {yesButton, noButton, label};
}

// The person controls of one page, with right-aligned labels.
TPersonControls personPage(QWidget *page, int n)
{
    QVBoxLayout *outer = pageLayout(page);
    QWidget *panel = outer->parentWidget();
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    outer->addLayout(form);
    outer->addStretch();
    TPersonControls c;
    // Both lambdas capture panel and n by reference and are used only inside this call. Each
    // appends n to the prefix, so page 1 gets txtGivenName1 and page 2 gets txtGivenName2.
    auto edit = [&](const char *prefix) {
        auto *box = new QLineEdit(panel);
        box->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n));
        return box;
    };
    auto date = [&](const char *prefix) {
        auto *box = new TFlexEdit(panel);
        box->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n));
        box->SetInputFormats({ffDate});
        box->SetForceContinuous(false);
        return box;
    };
    c.txtGivenName = edit("txtGivenName");
    c.txtSurname = edit("txtSurname");
    c.txtKnownAs = edit("txtKnownAs");
    c.radSexMale = new QRadioButton(QObject::tr("&Male"), panel);
    c.radSexMale->setObjectName(QStringLiteral("radSex%1Male").arg(n));
    c.radSexFemale = new QRadioButton(QObject::tr("&Female"), panel);
    c.radSexFemale->setObjectName(QStringLiteral("radSex%1Female").arg(n));
    c.radSexUnknown = new QRadioButton(QObject::tr("&Unknown"), panel);
    c.radSexUnknown->setObjectName(QStringLiteral("radSex%1Unknown").arg(n));
    // Unknown starts checked, so the sex always has a valid choice even if the config is never
    // loaded.
    c.radSexUnknown->setChecked(true);
    c.txtBirthdate = date("txtBirthdate");
    c.txtDeathdate = date("txtDeathdate");
    auto *sex = new QHBoxLayout;
    sex->addWidget(c.radSexMale);
    sex->addWidget(c.radSexFemale);
    sex->addWidget(c.radSexUnknown);
    sex->addStretch();
    form->addRow(QObject::tr("Given Name(s) :"), c.txtGivenName);
    form->addRow(QObject::tr("Surname :"), c.txtSurname);
    form->addRow(QObject::tr("Known As :"), c.txtKnownAs);
    // The sex row is a layout of three radios rather than a single widget; their shared panel
    // parent keeps them exclusive with each other.
    form->addRow(QObject::tr("Sex :"), sex);
    form->addRow(QObject::tr("Birthdate :"), c.txtBirthdate);
    form->addRow(QObject::tr("Death Date :"), c.txtDeathdate);
    return c;
}

} // namespace

TfrmNewProject::TfrmNewProject(QWidget *parent) : TfrmWizard(parent)
{
    setObjectName(QStringLiteral("frmNewProject"));
    setWindowTitle(tr("Create New Wrenfold Project"));
    // Every page except the finish page shows this set; the finish page swaps Next and Help for
    // Finish.
    const TlxWizardButtonSet interior{bkBack, bkNext, bkCancel, bkHelp};

    pageWelcome = new TlxWizardWelcomePage(pnlWizard);
    pageWelcome->setObjectName(QStringLiteral("pageWelcome"));
    pageWelcome->SetTitle(tr("Create a New Wrenfold Project"));
    pageWelcome->SetInstructions({tr("I will guide you through the steps of creating and setting up your new "
                                     "Wrenfold project."),
                                  QString(), tr("Click \"Next\" to begin.")});
    pageWelcome->SetVisibleButtons(interior);

    pageType = new TlxWizardInteriorPage(pnlWizard);
    pageType->setObjectName(QStringLiteral("pageType"));
    pageType->SetTitle(tr("Subject"));
    pageType->SetSubtitle(tr("Who are you writing a history about?"));
    pageType->SetInstructions({tr("Select the subject of this history.  Click \"Next\" to continue.")});
    pageType->SetVisibleButtons(interior);
    {
        QVBoxLayout *layout = pageLayout(pageType);
        QWidget *panel = layout->parentWidget();
        radTypeMyself = radio(tr("&Myself"), "radTypeMyself", panel);
        radTypeAnother = radio(tr("&Another Individual"), "radTypeAnother", panel);
        radTypeFamily = radio(tr("A &Family"), "radTypeFamily", panel);
        for (QRadioButton *button : {radTypeMyself, radTypeAnother, radTypeFamily}) {
            layout->addWidget(button);
            // Each click re-evaluates whether Next may be pressed on this page.
            connect(button, &QRadioButton::clicked, this, guard([this] { radTypeClick(); }));
        }
        layout->addStretch();
    }
    // No subject radio starts checked, so entering the page disables Next until a subject is
    // chosen. On a return via Back, the earlier choice keeps Next enabled.
    pageType->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageTypeEnterPage(); };
    pageType->OnNextButtonClick = [this](QObject *, bool &) { pageTypeNextButtonClick(); };

    pageImportGenealogy = new TlxWizardInteriorPage(pnlWizard);
    pageImportGenealogy->setObjectName(QStringLiteral("pageImportGenealogy"));
    pageImportGenealogy->SetTitle(tr("Import Genealogy"));
    pageImportGenealogy->SetSubtitle(tr("Would you like to import genealogical data?"));
    pageImportGenealogy->SetInstructions(
        {tr("Wrenfold can import data from your genealogy program.  This saves you the effort of re-entering "
            "important names, dates, and notes into the project.  "),
         QString(),
         tr("Choose whether you want to import data from your genealogy program.  Click \"Next\" to continue.")});
    pageImportGenealogy->SetVisibleButtons(interior);
    // std::tie unpacks the helper's tuple straight into the member pointers.
    std::tie(radImportGenealogyYes, radImportGenealogyNo, lblImportGenealogy2) =
        importChoicePage(pageImportGenealogy, "ImportGenealogy", tr("&Yes, help me import my genealogical data."),
                         tr("You may also import genealogical data at any time by selecting "
                            "\"File > Import > Genealogy...\" from the main menu."));
    pageImportGenealogy->OnNextButtonClick = [this](QObject *, bool &) { pageImportGenealogyNextButtonClick(); };

    pageName1 = new TlxWizardInteriorPage(pnlWizard);
    pageName1->setObjectName(QStringLiteral("pageName1"));
    pageName1->SetTitle(tr("Personal Information"));
    pageName1->SetSubtitle(tr("Please tell me about the subject of this history"));
    pageName1->SetInstructions(
        {tr("Please enter some basic information about the person that is the subject of this history.")});
    pageName1->SetVisibleButtons(interior);
    // The returned controls are spread into members because Person(n) later rebuilds the struct
    // from those members.
    const TPersonControls p1 = personPage(pageName1, 1);
    txtGivenName1 = p1.txtGivenName;
    txtSurname1 = p1.txtSurname;
    txtKnownAs1 = p1.txtKnownAs;
    radSex1Male = p1.radSexMale;
    radSex1Female = p1.radSexFemale;
    radSex1Unknown = p1.radSexUnknown;
    txtBirthdate1 = p1.txtBirthdate;
    txtDeathdate1 = p1.txtDeathdate;
    // Loading on entry and storing on exit keep the fields and the config in step when the user
    // moves Back and Next across the page.
    pageName1->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageName1EnterPage(); };
    pageName1->OnExitPage = [this](QObject *, TlxWizardCustomPage *) { pageName1ExitPage(); };
    pageName1->OnNextButtonClick = [this](QObject *, bool &) { pageName1NextButtonClick(); };

    pageName2 = new TlxWizardInteriorPage(pnlWizard);
    pageName2->setObjectName(QStringLiteral("pageName2"));
    pageName2->SetTitle(tr("Personal Information (Continued)"));
    pageName2->SetSubtitle(tr("Please tell me about the other subject of this history."));
    pageName2->SetInstructions({tr("Please enter some basic information about the other subject of this history.")});
    pageName2->SetVisibleButtons(interior);
    const TPersonControls p2 = personPage(pageName2, 2);
    txtGivenName2 = p2.txtGivenName;
    txtSurname2 = p2.txtSurname;
    txtKnownAs2 = p2.txtKnownAs;
    radSex2Male = p2.radSexMale;
    radSex2Female = p2.radSexFemale;
    radSex2Unknown = p2.radSexUnknown;
    txtBirthdate2 = p2.txtBirthdate;
    txtDeathdate2 = p2.txtDeathdate;
    pageName2->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageName2EnterPage(); };
    pageName2->OnExitPage = [this](QObject *, TlxWizardCustomPage *) { pageName2ExitPage(); };

    pageYearboxes = new TlxWizardInteriorPage(pnlWizard);
    pageYearboxes->setObjectName(QStringLiteral("pageYearboxes"));
    pageYearboxes->SetTitle(tr("Import Yearboxes"));
    pageYearboxes->SetSubtitle(tr("Would you like to import timelines, events, and memory triggers?"));
    pageYearboxes->SetInstructions(
        {tr("Wrenfold comes with a wide variety of \"Yearboxes\".  Yearboxes are packaged sets of timelines, events, "
            "prompts, and memory triggers that assist you in writing your Wrenfold.  Click \"Next\" to continue.")});
    pageYearboxes->SetVisibleButtons(interior);
    std::tie(radYearboxesYes, radYearboxesNo, lblYearboxes2) =
        importChoicePage(pageYearboxes, "Yearboxes", tr("&Yes, help me import Yearboxes."),
                         tr("You may also import Yearboxes at any time by selecting "
                            "\"File > Import > Yearbox...\" from the main menu."));
    pageYearboxes->OnNextButtonClick = [this](QObject *, bool &) { pageYearboxesNextButtonClick(); };

    pageFinish = new TlxWizardInteriorPage(pnlWizard);
    pageFinish->setObjectName(QStringLiteral("pageFinish"));
    pageFinish->SetTitle(tr("Wrenfold Project is Ready"));
    pageFinish->SetInstructions({tr("That's it!  Your Wrenfold Project is now ready."), QString(),
                                 tr("Remember, you can import additional information by selecting \"File\" > "
                                    "\"Import\" from the main menu."),
                                 QString(), tr("To add a new event or story, click \"Add Topic\" on the main toolbar."),
                                 QString(), tr("To begin writing, double-click on any topic in the list.")});
    pageFinish->SetVisibleButtons({bkBack, bkFinish, bkCancel});
    // Only the finish page saves the config from a button; the other pages write into the
    // in-memory config only.
    pageFinish->OnFinishButtonClick = [this](QObject *, bool &) { pageFinishFinishButtonClick(); };

    // Until the main window hands over the import wizards their pages are passed by.
    pageImportGenealogy->setEnabled(false);
    pageYearboxes->setEnabled(false);

    resize(540, 400);
    setProperty("helpContext", HelpContexts::NewProject);
    pnlWizard->Loaded();
    FormCreate();
}

TfrmNewProject::~TfrmNewProject()
{
    // FormDestroy is a no-op here if done already ran it.
    guarded([this] { FormDestroy(); });
}

void TfrmNewProject::SetImports(const TNewProjectImports &imports)
{
    FImports = imports;
    // An empty std::function converts to false, so a page stays disabled unless a wizard for it
    // was supplied. For example, passing only ImportYearboxes leaves the genealogy page disabled.
    pageImportGenealogy->setEnabled(bool(FImports.ImportGenealogy));
    pageYearboxes->setEnabled(bool(FImports.ImportYearboxes));
}

void TfrmNewProject::radTypeClick()
{
    // Next is enabled as soon as any of the three subjects is checked.
    pageType->EnableButton(bkNext, radTypeMyself->isChecked() || radTypeAnother->isChecked()
                                       || radTypeFamily->isChecked());
}

void TfrmNewProject::pageTypeEnterPage() { radTypeClick(); }

void TfrmNewProject::pageTypeNextButtonClick()
{
    // Without a project nothing is recorded, and the choice lives only in the radios.
    if (!DataFile)
        return;
    TWFConfig *config = DataFile->Config();
    if (radTypeAnother->isChecked())
        config->SetHistoryType(htAnotherIndividual);
    else if (radTypeMyself->isChecked())
        config->SetHistoryType(htMyself);
    else if (radTypeFamily->isChecked())
        config->SetHistoryType(htFamily);
}

void TfrmNewProject::RunNested(const std::function<void(TWFDataFile *)> &wizard)
{
    // An empty wizard returns before disabling the form, so there is nothing to restore.
    if (!wizard)
        return;
    // Hiding a dialog ends its exec(), and this wizard must go on afterwards: it stays shown beneath the
    // nested one, taking no input until that one has closed.
    setEnabled(false);
    // Reenable is declared before the calls, so its destructor re-enables and raises this form
    // after both the nested wizard and AfterImport, even when either throws.
    struct Reenable {
        TfrmNewProject *form;
        ~Reenable()
        {
            form->setEnabled(true);
            form->raise();
            form->activateWindow();
        }
    } reenable{this};
    wizard(DataFile);
    // AfterImport runs only when set and only after the nested wizard has returned.
    if (FImports.AfterImport)
        FImports.AfterImport();
}

void TfrmNewProject::pageImportGenealogyNextButtonClick()
{
    // With "No thanks." chosen, Next simply moves on.
    if (radImportGenealogyYes->isChecked())
        RunNested(FImports.ImportGenealogy);
}

TPersonControls TfrmNewProject::Person(int n) const
{
    // Any n other than 1 yields the second person's controls.
    if (n == 1)
        return {txtGivenName1, txtSurname1, txtKnownAs1, radSex1Male, radSex1Female, radSex1Unknown, txtBirthdate1,
                txtDeathdate1};
    return {txtGivenName2, txtSurname2, txtKnownAs2, radSex2Male, radSex2Female, radSex2Unknown, txtBirthdate2,
            txtDeathdate2};
}

void TfrmNewProject::LoadPerson(int n)
{
    if (!DataFile)
        return;
    const TWFConfig *config = DataFile->Config();
    const TPersonControls c = Person(n);
    c.txtGivenName->setText(n == 1 ? config->GivenName : config->GivenName2);
    c.txtSurname->setText(n == 1 ? config->Surname : config->Surname2);
    c.txtKnownAs->setText(n == 1 ? config->KnownAs : config->KnownAs2);
    // Sex is stored as 0 for male and 1 for female; any other value, such as 2 or 7, checks
    // Unknown. Exclusivity clears the other two radios.
    const uint8_t sex = n == 1 ? config->Sex : config->Sex2;
    (sex == 0 ? c.radSexMale : sex == 1 ? c.radSexFemale : c.radSexUnknown)->setChecked(true);
    c.txtBirthdate->SetDate(n == 1 ? config->Birthdate : config->Birthdate2);
    c.txtDeathdate->SetDate(n == 1 ? config->Deathdate : config->Deathdate2);
}

void TfrmNewProject::StorePerson(int n)
{
    if (!DataFile)
        return;
    TWFConfig *config = DataFile->Config();
    const TPersonControls c = Person(n);
    // This is the reverse mapping, with Unknown written as 2. A loaded 7 is therefore stored back
    // as 2 once the page is left.
    const uint8_t sex = c.radSexMale->isChecked() ? 0 : c.radSexFemale->isChecked() ? 1 : 2;
    if (n == 1) {
        config->GivenName = c.txtGivenName->text();
        config->Surname = c.txtSurname->text();
        config->KnownAs = c.txtKnownAs->text();
        config->Sex = sex;
        config->Birthdate = c.txtBirthdate->Date;
        config->Deathdate = c.txtDeathdate->Date;
    } else {
        config->GivenName2 = c.txtGivenName->text();
        config->Surname2 = c.txtSurname->text();
        config->KnownAs2 = c.txtKnownAs->text();
        config->Sex2 = sex;
        config->Birthdate2 = c.txtBirthdate->Date;
        config->Deathdate2 = c.txtDeathdate->Date;
    }
}

void TfrmNewProject::pageName1EnterPage() { LoadPerson(1); }
void TfrmNewProject::pageName1ExitPage() { StorePerson(1); }

void TfrmNewProject::pageName1NextButtonClick()
{
    // Runs before the wizard looks for the next page, so one person's history skips the second page.
    if (DataFile)
        pageName2->setEnabled(DataFile->Config()->HistoryType == htFamily);
}

void TfrmNewProject::pageName2EnterPage() { LoadPerson(2); }
void TfrmNewProject::pageName2ExitPage() { StorePerson(2); }

void TfrmNewProject::pageYearboxesNextButtonClick()
{
    if (radYearboxesYes->isChecked())
        RunNested(FImports.ImportYearboxes);
}

void TfrmNewProject::SaveConfig()
{
    // A closed or missing project makes saving a no-op, so the destructor can call this after the
    // project is gone.
    if (!DataFile || !DataFile->IsOpen())
        return;
    // Save() returning true means success. After a failure has been reported once, later failures
    // on this form stay silent.
    if (DataFile->Config()->Save() || FSaveFailureShown)
        return;
    // The values stay in memory and are written again when the project closes; the user hears of it now.
    FSaveFailureShown = true;
    // The warning uses the wizard's title as its caption and offers only OK.
    UiPrompts::instance().message(this, QMessageBox::Warning, windowTitle(),
                                  tr("The project's settings could not be stored."), QMessageBox::Ok);
}

void TfrmNewProject::pageFinishFinishButtonClick()
{
    // The wizard's own Finish handling closes the form afterwards, without asking.
    SaveConfig();
}

void TfrmNewProject::FormDestroy()
{
    // FDestroyed makes the first of done and the destructor do the work and the second return.
    // Closing by Cancel also saves, so values already stored from the pages persist.
    if (FDestroyed)
        return;
    FDestroyed = true;
    SaveConfig();
}

void TfrmNewProject::done(int result)
{
    // The base class ends the dialog first; the config is saved only afterwards, whatever the
    // result code.
    TfrmWizard::done(result);
    guarded([this] { FormDestroy(); });
}
