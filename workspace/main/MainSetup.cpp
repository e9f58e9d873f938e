// The main window's set-up commands: the category editor, the project options and the new-project
// wizard that follows New.

#include "workspace/main/Main.h"

#include "store/DataFile.h"
#include "workspace/dialogs/EditCategories.h"
#include "workspace/dialogs/NewProject.h"
#include "workspace/dialogs/ProjectOptions.h"
#include "workspace/imports/ImportYearboxes.h"
#include "genealogy/wizard/ImportGenealogy.h"

#include <QTreeView>

void TfrmMain::actTopicsEditCategoriesExecute()
{
    {
        TfrmEditCategories dialog(DataFile, this, this);
        dialog.exec();
    }
    // Titles, colours, styles and the order show at once; removed categories leave the filter.
    ApplyView(false);
}

void TfrmMain::actFileOptionsExecute()
{
    {
        TfrmProjectOptions dialog(DataFile, this, this);
        dialog.exec();
    }
    // The life span, the ages and the categories may all have changed.
    SetupTimeline();
    ApplyView(false);
    Topics->viewport()->update();
}

void TfrmMain::RunNewProjectWizard()
{
    TfrmNewProject wizard(this);
    wizard.DataFile = DataFile;
    TNewProjectImports imports;
    imports.ImportGenealogy = NewProjectImportGenealogy;
    imports.ImportYearboxes = NewProjectImportYearboxes;
    imports.AfterImport = [this] {
        ApplyView(false);
        Topics->viewport()->repaint();
    };
    wizard.SetImports(imports);
    if (ExecNewProject)
        ExecNewProject(wizard);
    else
        wizard.exec();
}

void TfrmMain::ConnectSetupImports()
{
    NewProjectImportGenealogy = [this](TWFDataFile *dataFile) {
        ExecuteImportGenealogy(this, dataFile, true, this, [this] {
            ClearTopicList();
            ShowProject();
        });
        // The wizard leaves its rows where it added them, selected: they are sorted among the others
        // and let go as after the import from the File menu, while the set-up wizard goes on over the
        // list. (The Yearbox import sorts its own.)
        FinishImport();
    };
    NewProjectImportYearboxes = [this](TWFDataFile *dataFile) {
        TfrmImportYearboxes wizard(dataFile, this, this);
        wizard.exec();
    };
}
