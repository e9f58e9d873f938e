// The main window's genealogy import command: the wizard over the open project, its topics added to
// the list, sorted and filtered, and the selection cleared afterwards.
#include "workspace/main/Main.h"

#include "common/ModalDriver.h"
#include "common/ProjectGenerator.h"
#include "common/ScriptedPrompts.h"
#include "genealogy/wizard/ImportGenealogy.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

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
