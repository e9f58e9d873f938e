/*
 * Builds the rows of text for the topic-list export and the request for its save dialog.
 * TopicExportRecords picks the visible columns once and uses that same column list for the caption
 * row and every topic row, so all records have the same length. ExportDialogRequest installs
 * ExportDialogTypeChange as the dialog's type-change handler.
 */
#include "workspace/main/ExportRecords.h"

#include "workspace/app/UiPrompts.h"
#include "workspace/imports/ListExport.h"

#include <QFileInfo>

std::vector<QStringList> TopicExportRecords(const TWFView &view, const std::vector<const TWFTopic *> &rows,
                                            const TTopicAgeContext &age)
{
    std::vector<int> columns;
    for (int c = 0; c < ViewColumnCount; ++c)
        if (view.GetColumnVisible(TViewColumn(c)))
            columns.push_back(c);
    std::vector<QStringList> records;
    // One extra slot for the caption row.
    records.reserve(rows.size() + 1);
    QStringList captions;
    for (int c : columns)
        captions << (c == vcStatus ? QString() : QString::fromLatin1(TopicColumns[size_t(c)].Caption));
    records.push_back(captions);
    for (const TWFTopic *topic : rows) {
        QStringList record;
        for (int c : columns)
            record << (c == vcStatus || !topic ? QString() : TopicCellText(topic, c, age));
        records.push_back(record);
    }
    return records;
}

TFileDialogRequest ExportDialogRequest()
{
    TFileDialogRequest request;
    request.Title = QStringLiteral("Export Topic List to File");
    request.Filter = ExportFilter;
    request.DefaultExt = ExportExtension(ExportTypeXls);
    request.FilterIndex = ExportTypeXls;
    request.OverwritePrompt = true;
    request.TypeChange = ExportDialogTypeChange;
    return request;
}

void ExportDialogTypeChange(TFileDialogBox &box)
{
    const int type = box.FilterIndex();
    const QString ext = ExportExtension(type);
    // A type with no extension leaves both the default and the typed name unchanged.
    if (ext.isEmpty())
        return;
    box.SetDefaultExt(ext);
    const QString name = box.FileNameText();
    // A blank name box stays blank rather than gaining a bare extension.
    if (!name.trimmed().isEmpty())
        box.SetFileNameText(ReplaceExportExtension(name, type));
}
