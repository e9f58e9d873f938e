// The main window's Yearbox import command.

#include "workspace/main/Main.h"

#include "workspace/imports/ImportYearboxes.h"


void TfrmMain::actFileImportYearboxExecute()
{
    TfrmImportYearboxes form(DataFile, this, this);
    form.exec();
}
