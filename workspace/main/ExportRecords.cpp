#include "workspace/main/ExportRecords.h"

#include "workspace/app/UiPrompts.h"

#include <QFileInfo>

std::vector<QStringList> TopicExportRecords(const TWFView &view, const std::vector<const TWFTopic *> &rows,
                                            const TTopicAgeContext &age)
{
    std::vector<int> columns;
    for (int c = 0; c < ViewColumnCount; ++c)
        if (view.GetColumnVisible(TViewColumn(c)))
            columns.push_back(c);
    std::vector<QStringList> records;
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

TFileDialogSpec ExportDialogSpec()
{
    TFileDialogSpec spec;
    spec.Title = QStringLiteral("Export Topic List to File");
    spec.Filter = QStringLiteral("Microsoft Excel Spreadsheet Files (*.xls)|*.xls|Tab-delimited Text Files "
                                 "(*.txt)|*.txt|Comma-separated Text Files (*.csv)|*.csv");
    spec.DefaultExt = QStringLiteral("xls");
    spec.OverwritePrompt = true;
    spec.TypeChange = ExportDialogTypeChange;
    return spec;
}

void ExportDialogTypeChange(TFileDialogBox &box)
{
    const int type = box.FilterIndex();
    if (type < 1 || type > int(ExportExtensions.size()))
        return;
    const QString ext = QString::fromLatin1(ExportExtensions[size_t(type - 1)]);
    box.SetDefaultExt(ext);
    const QString name = box.FileNameText();
    if (name.trimmed().isEmpty())
        return;
    const QString suffix = QFileInfo(name).suffix();
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    box.SetFileNameText(base + QLatin1Char('.') + ext);
}
