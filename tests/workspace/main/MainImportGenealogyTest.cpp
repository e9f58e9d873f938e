// The main window's genealogy import command: the wizard over the open project, its topics added to
// the list, sorted and filtered, and the selection cleared afterwards.
#include "workspace/main/Main.h"

#include "common/ModalDriver.h"
#include "common/ProjectGenerator.h"
#include "common/ScriptedPrompts.h"
#include "common/TestPreferences.h"
#include "genealogy/wizard/ImportGenealogy.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "workspace/controls/Timeline.h"
#include "workspace/dialogs/NewProject.h"
#include "workspace/imports/ImportYearboxes.h"
#include "workspace/main/TopicList.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char *const CoupleGedcom = R"(0 HEAD
1 CHAR UTF-8
0 @I1@ INDI
1 NAME Ada /Lovelace/
1 SEX F
1 BIRT
2 DATE 10 DEC 1815
1 DEAT
2 DATE 27 NOV 1852
0 @I2@ INDI
1 NAME William /King/
1 SEX M
0 @F1@ FAM
1 HUSB @I2@
1 WIFE @I1@
1 MARR
2 DATE 8 JUL 1835
0 TRLR
)";

// Ada, born in 1950, with eight censuses a year from 1951 to 1990, 320 in all.
QByteArray CensusGedcom()
{
    QByteArray text = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ada /Lovelace/\n1 SEX F\n1 BIRT\n2 DATE 1950\n";
    for (int i = 0; i < 320; ++i)
        text += "1 CENS\n2 DATE " + QByteArray::number(1951 + i % 40) + "\n";
    return text + "0 TRLR\n";
}

// Goes through the wizard choosing the file, Ada as the subject and every event.
void importAda(TfrmImportGenealogy *wizard, const QString &file)
{
    auto next = [wizard] { wizard->pnlWizard->Buttons[bkNext]->click(); };
    next();
    wizard->lstFileType->setCurrentItem(wizard->lstFileType->findItems(QStringLiteral("GEDCOM File"), Qt::MatchExactly).value(0));
    next();
    wizard->txtFileName->setText(file);
    next();
    ASSERT_EQ(wizard->pnlWizard->ActivePage(), wizard->pageIndiv);
    for (int row = 0; row < wizard->IndivModel->rowCount(); ++row)
        if (wizard->IndivModel->Key(row).GivenNames == QStringLiteral("Ada"))
            wizard->lstIndiv->setCurrentIndex(wizard->IndivModel->index(row, 0));
    for (int i = 0; i < 12 && wizard->isVisible(); ++i)
        next();
}

} // namespace

TEST(MainImportGenealogy, ImportedTopicsJoinTheListAndTheSelectionIsCleared)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedPrompts prompts(QMessageBox::No);
    TfrmMain frm;
    const QString project = dir.filePath(QStringLiteral("Story.wfst"));
    ASSERT_TRUE(ProjectGenerator::Generate(*frm.DataFile, project));
    frm.ShowProject();
    frm.UpdateActions();
    ASSERT_TRUE(frm.actFileImportGenealogy->isEnabled());
    const int before = frm.TopicsModel->rowCount();

    const QString file = dir.filePath(QStringLiteral("ada.ged"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(CoupleGedcom);
    }
    WhenModal<TfrmImportGenealogy>([file](TfrmImportGenealogy *wizard) { importAda(wizard, file); });
    frm.actFileImportGenealogy->trigger();

    EXPECT_EQ(frm.TopicsModel->rowCount(), frm.DataFile->Topics()->Count());
    EXPECT_EQ(frm.TopicsModel->rowCount(), before + 3) << "birth, death and marriage";
    EXPECT_TRUE(frm.Topics->selectionModel()->selectedRows().isEmpty());

    // Without a project the command is off.
    frm.ClearTopicList();
    frm.DataFile->Close();
    frm.UpdateActions();
    EXPECT_FALSE(frm.actFileImportGenealogy->isEnabled());
}

// A large import joins the list in one insertion and is selected in one step: row by row, the list
// and the selection walked everything they held for every topic, and the window froze for hours.
TEST(MainImportGenealogy, ManyImportedTopicsJoinTheListAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedPrompts prompts(QMessageBox::No); // the filter stays
    TfrmMain frm;
    ASSERT_TRUE(ProjectGenerator::Generate(*frm.DataFile, dir.filePath(QStringLiteral("Story.wfst"))));
    frm.ShowProject();
    frm.UpdateActions();
    // The 1950s only: most of the census topics arrive hidden.
    TWFView &view = frm.History->Current();
    view.DateAgeFilter = daDateRange;
    view.SetDateFilter(MakeFlexDateRange(MakeFlexDate(1950), MakeFlexDate(1959), rtThrough));
    frm.ApplyView(true);
    const int before = frm.TopicsModel->rowCount();
    const uint32_t counted1975 = frm.Timeline->GetYearCount(1975);
    qint64 lastID = 0;
    for (int i = 0; i < before; ++i)
        lastID = std::max<qint64>(lastID, frm.DataFile->Topics()->GetTopic(i)->ID);

    const QString file = dir.filePath(QStringLiteral("census.ged"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(CensusGedcom());
    }
    QSignalSpy inserted(frm.TopicsModel, &QAbstractItemModel::rowsInserted);
    QItemSelectionModel *selection = frm.Topics->selectionModel();
    QSignalSpy selectionChanges(selection, &QItemSelectionModel::selectionChanged);
    qsizetype mostSelected = 0;
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, &frm,
                     [&] { mostSelected = std::max(mostSelected, selection->selectedRows().size()); });
    WhenModal<TfrmImportGenealogy>([file](TfrmImportGenealogy *wizard) { importAda(wizard, file); });
    frm.actFileImportGenealogy->trigger();

    const int imported = frm.DataFile->Topics()->Count() - before;
    ASSERT_EQ(imported, 321) << "the birth and 320 censuses";
    ASSERT_EQ(inserted.count(), 1) << "one insertion for the whole import";
    EXPECT_EQ(inserted.at(0).at(2).toInt() - inserted.at(0).at(1).toInt() + 1, imported);
    EXPECT_LE(selectionChanges.count(), 4) << "cleared, selected once, cleared";
    EXPECT_EQ(mostSelected, imported) << "every new row selected";
    EXPECT_TRUE(selection->selectedRows().isEmpty());

    // The wizard said how many arrived. Sorted and filtered with the rest: the 1950s rows show, the
    // question was asked, the timeline counts every imported year and the status bar counts every row.
    EXPECT_EQ(prompts.asked.value(0), QStringLiteral("321 topics were imported."));
    EXPECT_EQ(prompts.asked.value(1), QStringLiteral("There is currently a filter in place that hides some of the "
                                                     "imported topics.  Would you like to remove the filter?"));
    int shown1950s = 0;
    for (int i = 0; i < frm.TopicsProxy->rowCount(); ++i) {
        const QModelIndex index = frm.TopicsProxy->mapToSource(frm.TopicsProxy->index(i, 0));
        const TWFTopic *topic = frm.TopicsModel->Rows()[size_t(index.row())].Topic;
        if (topic->ID > lastID && topic->DateRange().StartDate.Year > 1950)
            ++shown1950s;
        if (i > 0) {
            const QModelIndex previous = frm.TopicsProxy->mapToSource(frm.TopicsProxy->index(i - 1, 0));
            EXPECT_LE(CompareTopics(frm.TopicsModel->Rows()[size_t(previous.row())].Topic, topic, view), 0) << i;
        }
    }
    EXPECT_EQ(shown1950s, 9 * 8) << "1951 to 1959, eight censuses each";
    EXPECT_EQ(frm.Timeline->GetYearCount(1975), counted1975 + 8);
    EXPECT_EQ(frm.lblStatusText->text(), QStringLiteral("%1 topics (%2 showing)")
                                             .arg(before + imported)
                                             .arg(frm.TopicsProxy->rowCount()));
    frm.ClearTopicList();
    frm.DataFile->Close();
}

// The imports that the new-project wizard starts leave the list as those from the File menu do: the
// rows in the view's order and none selected, while the wizard goes on over the window. The couple's
// events come in the order of their kinds (the birth of 1815, the death of 1852, then the marriage of
// 1835), and the Yearbox's two events after them (1845, then 1825).
TEST(MainImportGenealogy, FromTheNewProjectWizardTheRowsAreSortedAndLetGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TTestPreferences preferences(dir.filePath(QStringLiteral("settings")));
    const QString file = dir.filePath(QStringLiteral("ada.ged"));
    const QString pack = dir.filePath(QStringLiteral("Engines.ybox"));
    for (const auto &[name, text] : {std::pair{file, QByteArray(CoupleGedcom)},
                                     std::pair{pack, QByteArray("<pack><group><title>Engines</title>"
                                                                "<topic><date>1845</date><title>Later</title></topic>"
                                                                "<topic><date>1825</date><title>Earlier</title></topic>"
                                                                "</group></pack>")}}) {
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    ScriptedPrompts prompts(QMessageBox::No);
    prompts.fileNames = {dir.filePath(QStringLiteral("Ada"))};
    TfrmMain w;
    WhenModal<TfrmImportGenealogy>([file](TfrmImportGenealogy *wizard) { importAda(wizard, file); });
    // The list's rows in display order, and how many are selected.
    const auto shownTopics = [&w] {
        std::vector<const TWFTopic *> topics;
        for (int i = 0; i < w.TopicsProxy->rowCount(); ++i)
            topics.push_back(w.TopicsModel->Rows()[size_t(w.TopicsProxy->mapToSource(w.TopicsProxy->index(i, 0)).row())].Topic);
        return topics;
    };
    const auto expectSorted = [&](const char *when, size_t count, int lastYear) {
        SCOPED_TRACE(when);
        const std::vector<const TWFTopic *> topics = shownTopics();
        ASSERT_EQ(topics.size(), count);
        const TWFView &view = w.History->Current();
        ASSERT_EQ(view.SortOrder[0], vcDate) << "the Date column carries the sort mark";
        for (size_t i = 1; i < topics.size(); ++i)
            EXPECT_LE(CompareTopics(topics[i - 1], topics[i], view), 0)
                << topics[i - 1]->Title().toStdString() << " before " << topics[i]->Title().toStdString();
        EXPECT_EQ(topics.front()->DateRange().StartDate.Year, 1815);
        EXPECT_EQ(topics.back()->DateRange().StartDate.Year, lastYear);
        EXPECT_TRUE(w.Topics->selectionModel()->selectedRows().isEmpty());
    };
    bool imported = false;
    w.ExecNewProject = [&](TfrmNewProject &wizard) {
        auto press = [&](TlxWizardButtonKind kind) { wizard.pnlWizard->Buttons[kind]->click(); };
        press(bkNext);
        wizard.radTypeMyself->click();
        press(bkNext);
        ASSERT_TRUE(wizard.radImportGenealogyYes->isChecked());
        press(bkNext);
        ASSERT_EQ(wizard.pnlWizard->ActivePage(), wizard.pageName1) << "on after the genealogy import";
        expectSorted("after the genealogy import, the wizard still open", 3, 1852);
        press(bkNext);
        ASSERT_EQ(wizard.pnlWizard->ActivePage(), wizard.pageYearboxes);
        ASSERT_TRUE(wizard.radYearboxesYes->isChecked());
        WhenModal<TfrmImportYearboxes>([pack](TfrmImportYearboxes *yearbox) {
            auto next = [yearbox] { yearbox->pnlWizard->Buttons[bkNext]->click(); };
            next();
            yearbox->radSelectOther->click();
            next();
            yearbox->txtFileName->setText(pack);
            next();
            yearbox->radTimeAll->click();
            for (int i = 0; i < 4 && yearbox->pnlWizard->ActivePage() != yearbox->pageAnother; ++i)
                next();
            ASSERT_EQ(yearbox->pnlWizard->ActivePage(), yearbox->pageAnother);
            yearbox->pnlWizard->Buttons[bkFinish]->click();
        });
        press(bkNext);
        ASSERT_EQ(wizard.pnlWizard->ActivePage(), wizard.pageFinish) << "on after the Yearbox import";
        imported = true;
        expectSorted("after the Yearbox import, the wizard still open", 5, 1852);
        press(bkFinish);
    };
    w.actFileNew->trigger();
    ASSERT_TRUE(imported);
    expectSorted("after the wizard", 5, 1852);
    w.CloseProject();
}
