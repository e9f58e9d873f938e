// The set-up commands of the main window: removing a category through the category dialog over the
// window's own list and views, and a new user's first project through New, the wizard and the options.
#include "workspace/main/Main.h"

#include "common/ModalDriver.h"
#include "common/ProjectGenerator.h"
#include "common/ScriptedPrompts.h"
#include "common/SqlPeek.h"
#include "store/DataFile.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "workspace/app/Preferences.h"
#include "workspace/controls/FlexEdit.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/controls/Timeline.h"
#include "workspace/dialogs/EditCategories.h"
#include "workspace/dialogs/EditCategoriesFrame.h"
#include "workspace/dialogs/NewProject.h"
#include "workspace/dialogs/ProjectOptions.h"
#include "workspace/dialogs/RemoveCategory.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Linear search by title that returns the first match, or null when there is none.
TWFCategory *categoryNamed(TWFDataFile &data, const QString &title)
{
    for (int i = 0; i < data.Categories()->Count(); ++i)
        if (data.Categories()->GetCategory(i)->Title() == title)
            return data.Categories()->GetCategory(i);
    return nullptr;
}

// Counts topics whose category pointer equals the given one. A null category counts unfiled
// topics.
int topicsIn(TWFDataFile &data, const TWFCategory *category)
{
    int n = 0;
    for (int i = 0; i < data.Topics()->Count(); ++i)
        n += data.Topics()->GetTopic(i)->Category() == category;
    return n;
}

// The three ways the removal dialog can deal with the category's topics.
enum class Choice { Unfiled, Other, Delete };

// A generated project of 40 topics in four categories, shown in the main window.
bool showGeneratedProject(TfrmMain &frm, const QString &path)
{
    TProjectOptions options;
    options.Topics = 40;
    if (!ProjectGenerator::Generate(*frm.DataFile, path, options))
        return false;
    frm.ShowProject();
    return true;
}

} // namespace

// Each case runs in a fresh directory with a fresh window and project, so the cases do not affect
// one another.
TEST(MainSetup, RemovingACategoryReachesMemoryTheWholeListTheViewsAndTheFile)
{
    const struct {
        const char *name;
        Choice choice;
    } cases[] = {{"unfiled", Choice::Unfiled}, {"other category", Choice::Other}, {"delete", Choice::Delete}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Story.wfst");
        TfrmMain frm;
        ASSERT_TRUE(showGeneratedProject(frm, path));
        TWFDataFile &data = *frm.DataFile;
        TWFCategory *school = categoryNamed(data, "School");
        TWFCategory *work = categoryNamed(data, "Work");
        TWFCategory *travel = categoryNamed(data, "Travel");
        // IDs are kept because the School object is freed by the removal. Later checks look it up
        // by ID, in memory and in the file.
        const qint64 schoolID = school->ID, travelID = travel->ID;
        const int count = topicsIn(data, school);
        const int inTravel = topicsIn(data, travel);
        const int rowsBefore = frm.TopicsModel->rowCount();
        // The category must hold several topics, so that moving or deleting them is visible.
        ASSERT_GE(count, 3);

        // The category twice in a filter kept in the history; the view shown hides its topics.
        TWFView &V = frm.History->Current();
        // The first applied view lists School twice plus Work and stays in the history. The second
        // lists only Work, so every School row is hidden.
        V.ClearCategories();
        V.AddCategory(school);
        V.AddCategory(school);
        V.AddCategory(work);
        frm.ApplyView(true);
        V.ClearCategories();
        V.AddCategory(work);
        frm.ApplyView(true);
        int hidden = 0;
        for (const TTopicNodeData &row : frm.TopicsModel->Rows())
            hidden += row.Topic->Category() == school && !row.Shown;
        // Every School row is hidden, so the removal must reach rows the proxy does not show.
        ASSERT_EQ(hidden, count) << "every topic of the category is hidden by the view";

        QString prompt, comboStart;
        QStringList comboItems;
        // The outer handler selects School by ID in the category dialog. The inner handler for the
        // removal dialog is registered before Remove is clicked, so it runs while that dialog is
        // modal.
        WhenModal<TfrmEditCategories>([&](TfrmEditCategories *d) {
            TframeEditCategories &f = *d->frameEditCategories;
            for (int i = 0; i < f.lstCategories->count(); ++i)
                if (f.lstCategories->ItemCategoryID(i) == schoolID)
                    f.lstCategories->setCurrentRow(i);
            WhenModal<TfrmRemoveCategory>([&](TfrmRemoveCategory *r) {
                prompt = r->lblPrompt->text();
                comboStart = r->cbxCategory->currentText();
                for (int i = 0; i < r->cbxCategory->count(); ++i)
                    comboItems << r->cbxCategory->itemText(i);
                // Unfiled is the option checked when the dialog opens.
                EXPECT_TRUE(r->radUnfiled->isChecked());
                if (c.choice == Choice::Other) {
                    r->cbxCategory->setCurrentIndex(r->cbxCategory->findText("Travel"));
                    r->cbxCategoryClick(); // choosing in the box picks its option
                    EXPECT_TRUE(r->radCategory->isChecked());
                } else if (c.choice == Choice::Delete) {
                    r->radDelete->click();
                }
                r->btnOK->click();
            });
            f.btnRemove->click();
            // After the removal no category is selected, so the edit box and move buttons are
            // disabled, and the list drops from four entries to three.
            EXPECT_FALSE(f.boxEdit->isEnabled()) << "nothing is selected afterwards";
            EXPECT_FALSE(f.btnMoveUp->isEnabled());
            EXPECT_FALSE(f.btnMoveDown->isEnabled());
            EXPECT_EQ(f.lstCategories->count(), 3);
            d->btnClose->click();
        });
        ASSERT_TRUE(frm.actTopicsEditCategories->isEnabled());
        frm.actTopicsEditCategories->trigger();

        EXPECT_EQ(prompt, QString("There are %1 topics currently assigned to the category \"School\".  What do you "
                                  "wish to do with them?")
                              .arg(count));
        // The box starts at Unfiled and no longer offers the category being removed.
        EXPECT_EQ(comboStart, "Unfiled");
        EXPECT_FALSE(comboItems.contains("School"));
        EXPECT_TRUE(comboItems.contains("Travel"));

        // Memory and the list, hidden rows included.
        EXPECT_EQ(data.Categories()->FindByID(schoolID), nullptr);
        // The current view's filter now holds only Work.
        EXPECT_EQ(frm.History->Current().FilterCategoryCount(), 1);
        int listTravel = 0, listUnfiled = 0, rows = 0;
        // VisitRows visits every row, hidden ones included. Returning true keeps the visit going.
        frm.VisitRows([&](TWFTopic *t) {
            ++rows;
            listTravel += t->Category() == travel;
            listUnfiled += t->Category() == nullptr;
            return true;
        });
        EXPECT_EQ(rows, frm.TopicsModel->rowCount());
        // Only Delete takes the category's topics out of the list and out of memory. The other
        // choices keep the row count.
        const int expectedRows = c.choice == Choice::Delete ? rowsBefore - count : rowsBefore;
        EXPECT_EQ(rows, expectedRows);
        EXPECT_EQ(data.Topics()->Count(), expectedRows);
        // Travel gains the moved topics only when Other was chosen.
        EXPECT_EQ(listTravel, inTravel + (c.choice == Choice::Other ? count : 0));
        EXPECT_EQ(topicsIn(data, travel), listTravel);
        if (c.choice == Choice::Unfiled) {
            // At least, because the project may already hold unfiled topics.
            EXPECT_GE(listUnfiled, count);
        }

        // Back to the view that held the category twice, then close: nothing may reach a freed category.
        frm.actViewBackExecute();
        EXPECT_EQ(frm.History->Current().FilterCategoryCount(), 1);
        // The project is closed before the file is read through SQL.
        frm.CloseProject();

        // The file.
        EXPECT_EQ(sqlValue(path, QString("SELECT COUNT(*) FROM Categories WHERE ID=%1").arg(schoolID)), "0");
        EXPECT_EQ(sqlValue(path, QString("SELECT COUNT(*) FROM Topics WHERE Category=%1").arg(schoolID)), "0");
        // Deleted topics stay in the file with Deleted=1, one for each School topic when Delete
        // was chosen.
        EXPECT_EQ(sqlValue(path, "SELECT COUNT(*) FROM Topics WHERE Deleted=1"),
                  QString::number(c.choice == Choice::Delete ? count : 0));
        EXPECT_EQ(sqlValue(path, QString("SELECT COUNT(*) FROM Topics WHERE Category=%1 AND Deleted=0").arg(travelID)),
                  QString::number(inTravel + (c.choice == Choice::Other ? count : 0)));
        // The remaining categories are numbered 1 to 3 with no gap where School was.
        EXPECT_EQ(sqlColumn(path, "SELECT CatOrder FROM Categories ORDER BY CatOrder"), QStringList({"1", "2", "3"}));
    }
}

// A category with no topics is removed at once. For one with topics, choosing Delete and then
// Cancel must change nothing.
TEST(MainSetup, ACategoryNoTopicUsesGoesWithoutAQuestionAndCancelKeepsEverything)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Story.wfst");
    TfrmMain frm;
    ASSERT_TRUE(ProjectGenerator::Generate(*frm.DataFile, path, {}));
    frm.ShowProject();
    TWFDataFile &data = *frm.DataFile;
    // Spare is added with no topics, so removing it needs no dialog.
    TWFCategory *spare = data.Categories()->Add("Spare");
    ASSERT_TRUE(spare);
    const qint64 spareID = spare->ID;
    const qint64 schoolID = categoryNamed(data, "School")->ID;
    const int inSchool = topicsIn(data, categoryNamed(data, "School"));
    int removalDialogs = 0;
    WhenModal<TfrmEditCategories>([&](TfrmEditCategories *d) {
        TframeEditCategories &f = *d->frameEditCategories;
        auto select = [&](qint64 id) {
            for (int i = 0; i < f.lstCategories->count(); ++i)
                if (f.lstCategories->ItemCategoryID(i) == id)
                    f.lstCategories->setCurrentRow(i);
        };
        select(spareID);
        f.btnRemove->click(); // no topics: gone at once
        select(schoolID);
        WhenModal<TfrmRemoveCategory>([&](TfrmRemoveCategory *r) {
            ++removalDialogs;
            r->radDelete->click();
            r->btnCancel->click();
        });
        f.btnRemove->click();
        d->btnClose->click();
    });
    frm.actTopicsEditCategories->trigger();
    // The removal dialog appeared only once, for School.
    EXPECT_EQ(removalDialogs, 1);
    EXPECT_EQ(data.Categories()->FindByID(spareID), nullptr);
    ASSERT_NE(data.Categories()->FindByID(schoolID), nullptr);
    EXPECT_EQ(topicsIn(data, data.Categories()->FindByID(schoolID)), inSchool);
    // Spare is already gone from the file while the project is still open.
    EXPECT_EQ(sqlValue(path, QString("SELECT COUNT(*) FROM Categories WHERE ID=%1").arg(spareID)), "0");
    frm.CloseProject();
}

TEST(MainSetup, ANewFamilyProjectShowsItsLifeSpanAndAgesAndFollowsTheOptions)
{
    QTemporaryDir dir;
    // Settings go to the temporary directory, and a fresh Preferences object is created for this
    // test. It is deleted only after the block has destroyed the window.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
    Preferences = new TPreferences;
    {
        ScriptedPrompts prompts;
        // The answer to the file name prompt has no extension. The project is created as
        // Family.wfst.
        prompts.fileNames = {dir.filePath("Family")};
        TfrmMain w;
        // Without the import wizards their pages are passed by.
        w.NewProjectImportGenealogy = {};
        w.NewProjectImportYearboxes = {};
        // Replaces running the wizard with scripted clicks through the type page, both partners'
        // pages and the finish page. The ASSERT here only leaves the lambda.
        w.ExecNewProject = [](TfrmNewProject &wizard) {
            auto press = [&](TlxWizardButtonKind kind) { wizard.pnlWizard->Buttons[kind]->click(); };
            press(bkNext);
            wizard.radTypeFamily->click();
            press(bkNext);
            QTest::keyClicks(wizard.txtGivenName1, "Harold");
            wizard.radSex1Male->click();
            QTest::keyClicks(wizard.txtBirthdate1, "2 Feb 1920");
            press(bkNext);
            QTest::keyClicks(wizard.txtGivenName2, "Wilma");
            wizard.radSex2Female->click();
            QTest::keyClicks(wizard.txtBirthdate2, "9 Sep 1925");
            press(bkNext);
            ASSERT_EQ(wizard.pnlWizard->ActivePage(), wizard.pageFinish);
            press(bkFinish);
        };
        w.actFileNew->trigger();
        ASSERT_TRUE(w.DataFile->IsOpen());
        const QString path = dir.filePath("Family.wfst");
        EXPECT_EQ(configValue(path, "GivenName2"), "Wilma");
        // The timeline starts at the earliest birth year, 1920.
        EXPECT_EQ(w.Timeline->MinYear(), 1920);
        EXPECT_GT(w.Timeline->MaxYear(), 1990);
        EXPECT_TRUE(w.Timeline->isVisibleTo(&w));
        EXPECT_FALSE(w.lblNoTimeline->isVisibleTo(&w));

        TWFTopic *wedding = w.DataFile->Topics()->Add("Wedding", nullptr, MakeFlexDateRange(MakeFlexDate(1950, 6, 1)), tsNone);
        ASSERT_TRUE(wedding);
        w.AddTopicRow(wedding, true);
        w.RefilterTopics(2);
        auto ageText = [&] {
            return w.TopicsModel->index(w.TopicsModel->RowOf(wedding), vcAge).data(Qt::DisplayRole).toString();
        };
        // Wedding on 1 Jun 1950. Harold, born 2 Feb 1920, is 30. Wilma, born 9 Sep 1925, has not
        // had her birthday yet, so she is 24.
        EXPECT_TRUE(ageText().startsWith("H: 30")) << ageText().toStdString();
        EXPECT_TRUE(ageText().contains("; W: 24")) << ageText().toStdString();

        // A birth date changed in the options moves the timeline and the ages.
        WhenModal<TfrmProjectOptions>([](TfrmProjectOptions *d) {
            d->txtBirthdate1->selectAll();
            QTest::keyClicks(d->txtBirthdate1, "2 Feb 1910");
            d->btnOK->click();
        });
        w.actFileOptions->trigger();
        EXPECT_EQ(w.Timeline->MinYear(), 1910);
        EXPECT_TRUE(ageText().startsWith("H: 40")) << ageText().toStdString();
        w.CloseProject();
    }
    // Deleted after the block, so the window no longer exists.
    delete Preferences;
    Preferences = nullptr;
}

TEST(MainSetup, TopicsDeletedWithTheirCategoryLeaveTheTimeline)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Story.wfst");
    TfrmMain frm;
    ASSERT_TRUE(showGeneratedProject(frm, path));
    TWFDataFile &data = *frm.DataFile;
    // What the timeline and the random topic count for the topics the list holds now.
    const auto expectCountsOfTheList = [&] {
        TTimeline fresh;
        fresh.SetMinYear(frm.Timeline->MinYear());
        fresh.SetMaxYear(frm.Timeline->MaxYear());
        int unfinished = 0;
        frm.VisitRows([&](TWFTopic *t) {
            fresh.AddDates(t->DateRange());
            unfinished += t->Status() != tsComplete;
            return true;
        });
        // Compares the count for every year in the range, reporting any year that differs.
        for (int year = fresh.MinYear(); year <= fresh.MaxYear(); ++year)
            EXPECT_EQ(frm.Timeline->GetYearCount(year), fresh.GetYearCount(year)) << year;
        EXPECT_EQ(frm.UnfinishedCount, unfinished);
    };
    expectCountsOfTheList();
    const qint64 schoolID = categoryNamed(data, "School")->ID;
    ASSERT_GE(topicsIn(data, categoryNamed(data, "School")), 3);
    WhenModal<TfrmEditCategories>([&](TfrmEditCategories *d) {
        TframeEditCategories &f = *d->frameEditCategories;
        for (int i = 0; i < f.lstCategories->count(); ++i)
            if (f.lstCategories->ItemCategoryID(i) == schoolID)
                f.lstCategories->setCurrentRow(i);
        WhenModal<TfrmRemoveCategory>([&](TfrmRemoveCategory *r) {
            // Deleting the School topics must take their dates off the timeline and lower the
            // unfinished count.
            r->radDelete->click();
            r->btnOK->click();
        });
        f.btnRemove->click();
        d->btnClose->click();
    });
    frm.actTopicsEditCategories->trigger();
    ASSERT_EQ(data.Categories()->FindByID(schoolID), nullptr);
    // The counts must match the smaller list after the deletion.
    expectCountsOfTheList();
    frm.CloseProject();
}
