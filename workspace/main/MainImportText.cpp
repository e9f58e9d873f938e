// The main window's text import and topic-list export commands.

#include "workspace/main/Main.h"

#include "store/DataFile.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WaitCursor.h"
#include "workspace/imports/ImportTextData.h"
#include "workspace/imports/ListExport.h"
#include "workspace/imports/TextDataFiles.h"
#include "workspace/main/ExportRecords.h"

namespace {
const QString ExportTitle = QStringLiteral("Export Topic List to File");
}

// The form lives in its own block, so the import dialog is destroyed before FinishImport sorts the
// list, re-filters the selected rows and may ask about the filter. FinishImport runs whether or
// not anything was imported.
void TfrmMain::actFileImportTextDataExecute()
{
    {
        TfrmImportTextData form(DataFile, this, this);
        form.exec();
    }
    FinishImport();
}

void TfrmMain::actFileExportExecute()
{
    // The request carries the dialog's settings. On return, its FilterIndex holds the file type
    // the user picked, and that index is passed on as the export type.
    TFileDialogRequest request = ExportDialogRequest();
    const QString name = UiPrompts::instance().saveFile(this, request);
    // An empty name means the dialog was cancelled, so nothing is written. The result of the
    // export is not used here, since actFileExportAccept has already told the user of any failure.
    if (!name.isEmpty())
        actFileExportAccept(name, request.FilterIndex);
}

void TfrmMain::actFileExportSaveDialogTypeChange(int FileType, QString &FileName, QString &DefaultExt)
{
    // An empty extension means the type has none of its own, so the file name and the default
    // extension are left as the user had them.
    const QString ext = ExportExtension(FileType);
    if (ext.isEmpty())
        return;
    DefaultExt = ext;
    FileName = ReplaceExportExtension(FileName, FileType);
}

bool TfrmMain::actFileExportAccept(const QString &FileName, int FileType)
{
    try {
        // Restored before the message below, whatever the export throws.
        TWaitCursor wait;
        const std::vector<QStringList> records = ExportRecords();
        // The records are the visible columns' captions followed by the visible rows in display
        // order. They are copied into the QList the writer takes. Errors other than ETextDataError
        // are not caught here.
        return ExportTopicRecords(FileType, FileName, QList<QStringList>(records.begin(), records.end()));
    } catch (const ETextDataError &e) {
        UiPrompts::instance().message(this, QMessageBox::Critical, QStringLiteral("Wrenfold"),
                                      QStringLiteral("The topic list could not be exported.\n\n%1").arg(e.Message()),
                                      QMessageBox::Ok);
        return false;
    }
}

void TfrmMain::ReloadTopicRows()
{
    LoadTopicRows();
    // Everything is sorted and filtered afresh.
    AppliedView.reset();
    // The timeline is rebuilt from the reloaded rows before the view is applied. The view is
    // applied with PushHistory false, so a reload leaves the back/forward history as it was.
    SetupTimeline();
    ApplyView(false);
}
