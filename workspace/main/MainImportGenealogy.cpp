// The main window's genealogy import command.
#include "workspace/main/Main.h"

#include "genealogy/wizard/ImportGenealogy.h"
#include "store/DataFile.h"

void TfrmMain::actFileImportGenealogyExecute()
{
    if (!DataFile || !DataFile->IsOpen())
        return;
    // A run that was lost has had the project's lists read again: every row would point at freed
    // topics, so the list is shown afresh from the project.
    ExecuteImportGenealogy(this, DataFile, false, this, [this] {
        ClearTopicList();
        ShowProject();
    });
    FinishImport();
}
