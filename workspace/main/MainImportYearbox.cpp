// The main window's Yearbox import command.

#include "workspace/main/Main.h"

#include "workspace/imports/ImportYearboxes.h"

#include <QItemSelectionModel>
#include <QTreeView>

void TfrmMain::actFileImportYearboxExecute()
{
    TfrmImportYearboxes form(DataFile, this, this);
    // A lost run reloads the project's lists; the rows must then be made again from them.
    form.OnProjectReloaded = [this] { ShowProject(); };
    form.exec();
}
