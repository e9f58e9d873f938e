// The main window's text import and topic-list export commands.

#include "workspace/main/Main.h"

#include "store/DataFile.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/imports/ImportTextData.h"
#include "workspace/imports/ListExport.h"
#include "workspace/imports/TextDataFiles.h"
#include "workspace/main/ExportRecords.h"

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTreeView>

namespace {
const QString ExportTitle = QStringLiteral("Export Topic List to File");
}

void TfrmMain::actFileImportTextDataExecute()
{
    {
        TfrmImportTextData form(DataFile, this, this);
        form.exec();
    }
    ApplySort();
    FilterQuestion(RefilterTopics(1), QStringLiteral("There is currently a filter in place that hides some of the "
                                                     "imported topics.  Would you like to remove the filter?"));
    Topics->selectionModel()->clearSelection();
}

void TfrmMain::actFileExportExecute()
{
    TFileDialogRequest request = ExportDialogRequest();
    const QString name = UiPrompts::instance().saveFile(this, request);
    if (!name.isEmpty())
        actFileExportAccept(name, request.FilterIndex);
}

void TfrmMain::actFileExportSaveDialogTypeChange(int FileType, QString &FileName, QString &DefaultExt)
{
    const QString ext = ExportExtension(FileType);
    if (ext.isEmpty())
        return;
    DefaultExt = ext;
    FileName = ReplaceExportExtension(FileName, FileType);
}

bool TfrmMain::actFileExportAccept(const QString &FileName, int FileType)
{
    try {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const std::vector<QStringList> records = ExportRecords();
        const bool written = ExportTopicRecords(FileType, FileName, QList<QStringList>(records.begin(), records.end()));
        QGuiApplication::restoreOverrideCursor();
        return written;
    } catch (const ETextDataError &e) {
        QGuiApplication::restoreOverrideCursor();
        UiPrompts::instance().message(this, QMessageBox::Critical, QStringLiteral("Wrenfold"),
                                      QStringLiteral("The topic list could not be exported.\n\n%1").arg(e.Message()),
                                      QMessageBox::Ok);
        return false;
    }
}

void TfrmMain::ReloadTopicRows()
{
    std::vector<TTopicNodeData> rows;
    TWFTopics *topics = DataFile->Topics();
    rows.reserve(size_t(topics->Count()));
    for (int i = 0; i < topics->Count(); ++i)
        rows.push_back({topics->GetTopic(i), false, true});
    TopicsModel->SetRows(std::move(rows));
    // Everything is sorted and filtered afresh.
    AppliedView.reset();
    SetupTimeline();
    ApplyView(false);
}
