// The new-project wizard through its buttons, on a project just created by the test.
#include "workspace/dialogs/NewProject.h"

#include "common/WizardPages.h"
#include "common/ModalDriver.h"
#include "common/ScriptedPrompts.h"
#include "common/SqlPeek.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "workspace/controls/FlexEdit.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test starts on a freshly created empty project; make builds the wizard under test, and the
// settings are read either in memory through config() or from the file through configValue.
class NewProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("New.wfst");
        ASSERT_TRUE(data.CreateNew(path));
        // The project is open before any wizard is made, so wizards can read and write its
        // settings.
        data.Open(path);
    }
    void TearDown() override
    {
        // The wizard goes first, because it may point at the data file closed on the next line.
        wizard.reset();
        data.Close();
    }
    // A new wizard replaces and destroys the previous one; with withData false its DataFile stays
    // null.
    TfrmNewProject &make(bool withData = true)
    {
        wizard = std::make_unique<TfrmNewProject>();
        wizard->DataFile = withData ? &data : nullptr;
        wizard->show();
        return *wizard;
    }
    // Presses the wizard panel's button of the given kind.
    void press(TlxWizardButtonKind kind) { wizard->pnlWizard->Buttons[kind]->click(); }
    bool nextEnabled() const { return wizard->pnlWizard->Buttons[bkNext]->isEnabled(); }
    // The page the wizard panel shows now.
    TlxWizardCustomPage *page() const { return wizard->pnlWizard->ActivePage(); }
    // From the welcome page to the first person's page with the subject given.
    void toName1(QRadioButton *subject)
    {
        press(bkNext);
        subject->click();
        press(bkNext);
        ASSERT_EQ(page(), wizard->pageName1);
    }
    // The open project's settings held in memory.
    TWFConfig &config() { return *data.Config(); }

    QTemporaryDir dir;
    QString path;
    TWFDataFile data;
    std::unique_ptr<TfrmNewProject> wizard;
};

// A stand-in for an import wizard: one page, finished or cancelled by the test.
class NestedWizard : public TfrmWizard
{
public:
    // Loaded runs only after the page exists, so the panel sets up with that page in it.
    NestedWizard()
    {
        setWindowTitle("Nested");
        page = new TlxWizardInteriorPage(pnlWizard);
        page->SetTitle("Import");
        page->SetVisibleButtons({bkBack, bkFinish, bkCancel});
        pnlWizard->Loaded();
    }
    TlxWizardInteriorPage *page;
};

} // namespace

TEST_F(NewProject, PagesCarryTheirTextsAndTheImportPagesWaitForTheirWizards)
{
    TfrmNewProject &w = make();
    EXPECT_EQ(w.windowTitle(), "Create New Wrenfold Project");
    EXPECT_EQ(page(), w.pageWelcome);
    EXPECT_EQ(w.pageWelcome->Title(), "Create a New Wrenfold Project");
    EXPECT_EQ(w.pageType->Subtitle(), "Who are you writing a history about?");
    EXPECT_EQ(w.pageFinish->VisibleButtons(), TlxWizardButtonSet({bkBack, bkFinish, bkCancel}));
    EXPECT_TRUE(w.radImportGenealogyYes->isChecked());
    EXPECT_TRUE(w.radYearboxesYes->isChecked());
    EXPECT_TRUE(w.radSex1Unknown->isChecked());
    EXPECT_FALSE(w.pageImportGenealogy->PageEnabled());
    EXPECT_FALSE(w.pageYearboxes->PageEnabled());
    // Only the genealogy function is given, so only its page is enabled; the empty ones keep the
    // yearbox page disabled.
    w.SetImports({[](TWFDataFile *) {}, {}, {}});
    EXPECT_TRUE(w.pageImportGenealogy->PageEnabled());
    EXPECT_FALSE(w.pageYearboxes->PageEnabled());
}

TEST_F(NewProject, NextWaitsForASubjectAndStaysEnabledOnComingBack)
{
    TfrmNewProject &w = make();
    press(bkNext);
    ASSERT_EQ(page(), w.pageType);
    // No subject is chosen at first, so Next is disabled.
    EXPECT_FALSE(nextEnabled());
    for (QRadioButton *r : {w.radTypeMyself, w.radTypeAnother, w.radTypeFamily})
        EXPECT_FALSE(r->isChecked());
    w.radTypeAnother->click();
    EXPECT_TRUE(nextEnabled());
    press(bkNext);
    // Next stores the chosen type.
    EXPECT_EQ(config().HistoryType, htAnotherIndividual);
    press(bkBack);
    ASSERT_EQ(page(), w.pageType);
    EXPECT_TRUE(w.radTypeAnother->isChecked());
    EXPECT_TRUE(nextEnabled());
}

TEST_F(NewProject, TheSecondPersonFollowsOnlyForAFamily)
{
    const struct {
        const char *name;
        // A pointer to member picks the matching radio button on each new wizard.
        QRadioButton *TfrmNewProject::*subject;
        THistoryType type;
        bool second;
    } cases[] = {
        {"myself", &TfrmNewProject::radTypeMyself, htMyself, false},
        {"another", &TfrmNewProject::radTypeAnother, htAnotherIndividual, false},
        {"family", &TfrmNewProject::radTypeFamily, htFamily, true},
    };
    for (const auto &c : cases) {
        TfrmNewProject &w = make();
        // The next make destroys this wizard without asking, because Finished is set at the end of
        // each pass.
        toName1(w.*c.subject);
        EXPECT_EQ(config().HistoryType, c.type) << c.name;
        press(bkNext);
        EXPECT_EQ(page(), c.second ? w.pageName2 : w.pageFinish) << c.name;
        wizard->Finished = true; // closes without asking
    }
}

TEST_F(NewProject, FamilyThenMyselfClearsTheSecondPersonAndTheDeathDate)
{
    TfrmNewProject &w = make();
    toName1(w.radTypeFamily);
    // The death date is typed on the first person's page before moving on.
    QTest::keyClicks(w.txtDeathdate1, "3 Mar 2001");
    press(bkNext);
    ASSERT_EQ(page(), w.pageName2);
    QTest::keyClicks(w.txtGivenName2, "Ruth");
    QTest::keyClicks(w.txtBirthdate2, "1931");
    press(bkBack);
    EXPECT_EQ(config().GivenName2, "Ruth") << "Back stores the page it leaves";
    EXPECT_EQ(config().Birthdate2.Year, 1931);
    EXPECT_EQ(config().Deathdate.Year, 2001);
    press(bkBack);
    ASSERT_EQ(page(), w.pageType);
    // Switching the subject from Family to Myself must clear the family-only values when Next
    // leaves the type page.
    w.radTypeMyself->click();
    press(bkNext);
    EXPECT_TRUE(config().GivenName2.isEmpty());
    EXPECT_EQ(config().Birthdate2.Year, 0);
    EXPECT_EQ(config().Deathdate.Year, 0);
    EXPECT_TRUE(w.txtDeathdate1->text().isEmpty()) << "the page shows what the settings now hold";
    press(bkNext);
    EXPECT_EQ(page(), w.pageFinish);
}

TEST_F(NewProject, NamesAreStoredAsTypedWithSexAndDatesAndFinishSaves)
{
    TfrmNewProject &w = make();
    toName1(w.radTypeAnother);
    // Leading and trailing spaces are typed on purpose and kept when stored.
    QTest::keyClicks(w.txtGivenName1, "  Ada Mary ");
    QTest::keyClicks(w.txtSurname1, "Lowe");
    QTest::keyClicks(w.txtKnownAs1, "Nan");
    w.radSex1Female->click();
    QTest::keyClicks(w.txtBirthdate1, "5 May 1920");
    QTest::keyClicks(w.txtDeathdate1, "1999");
    press(bkNext);
    ASSERT_EQ(page(), w.pageFinish);
    EXPECT_EQ(configValue(path, "GivenName"), "") << "nothing is stored before Finish";
    press(bkFinish);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(configValue(path, "GivenName"), "  Ada Mary ");
    EXPECT_EQ(configValue(path, "Surname"), "Lowe");
    EXPECT_EQ(configValue(path, "KnownAs"), "Nan");
    // Female is stored as Sex 1.
    EXPECT_EQ(config().Sex, 1);
    EXPECT_EQ(config().Birthdate, MakeFlexDate(1920, 5, 5));
    EXPECT_EQ(config().Deathdate.Year, 1999);
    // Another individual is stored as 1 here; a family is stored as 2 in the cancel test.
    EXPECT_EQ(configValue(path, "HistoryType"), "1");

    // The page shows the settings again when it is entered, with the sex mapped back.
    data.Config()->Sex = 0;
    TfrmNewProject &again = make();
    toName1(again.radTypeAnother);
    EXPECT_EQ(again.txtGivenName1->text(), "  Ada Mary ");
    EXPECT_TRUE(again.radSex1Male->isChecked());
    EXPECT_EQ(again.txtBirthdate1->Date, MakeFlexDate(1920, 5, 5));
    wizard->Finished = true;
}

TEST_F(NewProject, CancelKeepsWhatPagesTookButNotThePageItLeavesFrom)
{
    // Every question is answered Yes, so Cancel closes the wizard.
    ScriptedPrompts prompts(QMessageBox::Yes);
    {
        TfrmNewProject &w = make();
        toName1(w.radTypeFamily);
        QTest::keyClicks(w.txtGivenName1, "Ada");
        press(bkNext);
        ASSERT_EQ(page(), w.pageName2);
        QTest::keyClicks(w.txtGivenName2, "Ben"); // typed, never taken
        press(bkCancel);
        EXPECT_EQ(prompts.asked, QStringList({"Do you want to close this wizard?"}));
        EXPECT_FALSE(w.isVisible());
    }
    // Next stored Ada when it left the first person's page; Ben was still on the open page when
    // Cancel came.
    EXPECT_EQ(configValue(path, "GivenName"), "Ada");
    EXPECT_EQ(configValue(path, "GivenName2"), "");
    // The family choice was taken by the type page's Next.
    EXPECT_EQ(configValue(path, "HistoryType"), "2");

    // Answering No keeps the wizard open.
    prompts.answers = {QMessageBox::No};
    TfrmNewProject &w = make();
    press(bkCancel);
    EXPECT_TRUE(w.isVisible());
    // Finished is set so that TearDown can destroy the wizard without asking.
    wizard->Finished = true;
}

TEST_F(NewProject, WithoutAProjectThePagesRunAndTouchNothing)
{
    TfrmNewProject &w = make(false);
    // With the second person's page disabled, a family skips straight from the first person to the
    // finish page.
    w.pageName2->setEnabled(false);
    toName1(w.radTypeFamily);
    QTest::keyClicks(w.txtGivenName1, "Ada");
    press(bkNext);
    EXPECT_EQ(page(), w.pageFinish) << "the second page keeps its state";
    press(bkFinish);
    // Without a DataFile the wizard writes nothing, so the project keeps its default type and an
    // empty name.
    EXPECT_EQ(config().HistoryType, htMyself);
    EXPECT_TRUE(config().GivenName.isEmpty());
}

TEST_F(NewProject, TheNestedImportRunsWithTheWizardStillOpenAndItMovesOn)
{
    ScriptedPrompts prompts(QMessageBox::Yes);
    // Built on the stack and run with exec, not through make, so the import runs inside a modal
    // loop.
    TfrmNewProject w;
    w.DataFile = &data;
    int nestedRuns = 0, afterImports = 0;
    bool outerShownDuring = false, outerEnabledDuring = true;
    TNewProjectImports imports;
    imports.ImportGenealogy = [&](TWFDataFile *dataFile) {
        // The import must receive the wizard's own data file.
        EXPECT_EQ(dataFile, &data);
        ++nestedRuns;
        // Its exec blocks inside the outer wizard's Next until the watcher below presses Finish.
        NestedWizard nested;
        // (The stand-in has no meta-object of its own, so it is found by its title.)
        WhenModal<TfrmWizard>([&](TfrmWizard *n) {
            EXPECT_EQ(n, &nested);
            outerShownDuring = w.isVisible();
            outerEnabledDuring = w.isEnabled();
            // What an import started from a new project writes into the settings.
            data.Config()->GivenName = QStringLiteral("Imported");
            n->pnlWizard->Buttons[bkFinish]->click();
        });
        nested.exec();
    };
    // Counts how many times the wizard calls the hook that runs after an import.
    imports.AfterImport = [&] { ++afterImports; };
    w.SetImports(imports);

    TlxWizardCustomPage *afterNested = nullptr;
    bool stillModal = false;
    QString shownName;
    // The outer wizard is driven from inside its own modal loop, once it is the active modal
    // widget.
    WhenModal<TfrmNewProject>([&](TfrmNewProject *d) {
        d->pnlWizard->Buttons[bkNext]->click();
        d->radTypeMyself->click();
        d->pnlWizard->Buttons[bkNext]->click();
        EXPECT_EQ(d->pnlWizard->ActivePage(), d->pageImportGenealogy);
        d->pnlWizard->Buttons[bkNext]->click(); // Yes: the import runs, then the wizard moves on
        afterNested = d->pnlWizard->ActivePage();
        shownName = d->txtGivenName1->text();
        // True only if the outer wizard is again the active modal widget, visible and enabled.
        stillModal = QApplication::activeModalWidget() == d && d->isVisible() && d->isEnabled();
        // No thanks: back and on again without another import.
        d->pnlWizard->Buttons[bkBack]->click();
        d->radImportGenealogyNo->click();
        d->pnlWizard->Buttons[bkNext]->click();
        // Cancel closes the wizard, since the prompts answer Yes, and exec returns.
        d->pnlWizard->Buttons[bkCancel]->click();
    });
    w.exec();
    EXPECT_EQ(nestedRuns, 1);
    // One import and one after-import call, because the second pass chose No.
    EXPECT_EQ(afterImports, 1);
    EXPECT_TRUE(outerShownDuring);
    EXPECT_FALSE(outerEnabledDuring) << "the set-up wizard takes no input beneath the import";
    EXPECT_EQ(afterNested, w.pageName1);
    EXPECT_EQ(shownName, "Imported") << "the person page shows what the import wrote";
    EXPECT_TRUE(stillModal) << "the set-up wizard is still running when the import returns";
}

TEST_F(NewProject, EveryPageShowsItsTextsWholeBesideThePictures)
{
    for (const qreal scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        // Fonts are scaled for this pass, to 1.0 and then 1.25.
        wizardpages::TScaledFont font(scale);
        TfrmNewProject &w = make();
        EXPECT_FALSE(w.pnlWizard->ImageSmall().isNull());
        EXPECT_FALSE(w.pnlWizard->ImageBig().isNull());
        // Each page is checked under a name tied to the scale, for cut-off texts and for
        // accelerator keys shared on one page.
        wizardpages::ForEachPage(&w, scale == 1.0 ? "newproject" : "newproject-125", [&](TlxWizardCustomPage *page) {
            SCOPED_TRACE(page->objectName().toStdString());
            { const QStringList found = wizardpages::CutTexts(&w, page); EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString(); }
            { const QStringList found = wizardpages::SharedAccelerators(&w, page); EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString(); }
        });
        // Finished lets the reset destroy the wizard without asking, before the next scale builds
        // a new one.
        w.Finished = true;
        wizard.reset();
    }
}
