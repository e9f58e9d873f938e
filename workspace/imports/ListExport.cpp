/*
 * Maps the save dialog's 1-based type numbers to file extensions and to reader/writer types,
 * rewrites a file name's extension to match a type, and passes the records to the matching writer,
 * which leaves the named file untouched until its Finish commits.
 */
#include "workspace/imports/ListExport.h"

#include "workspace/imports/TextDataFiles.h"
#include "workspace/imports/XlsWorkbook.h"

#include <QFileInfo>

// Pairs of description and pattern separated by "|", in the order xls, txt, csv, so the dialog's
// 1-based index matches ExportTypeXls, ExportTypeTab and ExportTypeComma.
const QString ExportFilter =
    QStringLiteral("Microsoft Excel Spreadsheet Files (*.xls)|*.xls|Tab-delimited Text Files (*.txt)|*.txt|"
                   "Comma-separated Text Files (*.csv)|*.csv");

QString ExportExtension(int FileType)
{
    switch (FileType) {
    case ExportTypeXls:
        return QStringLiteral("xls");
    case ExportTypeTab:
        return QStringLiteral("txt");
    case ExportTypeComma:
        return QStringLiteral("csv");
    default:
        return QString();
    }
}

QString ReplaceExportExtension(const QString &FileName, int FileType)
{
    const QString ext = ExportExtension(FileType);
    if (FileName.isEmpty() || ext.isEmpty())
        return FileName;
    const QFileInfo info(FileName);
    const QString suffix = info.suffix();
    // Only the name part is looked at: a period in a folder name is no extension.
    const qsizetype nameStart = FileName.size() - info.fileName().size();
    QString base = FileName;
    // Example: "out/list.v2.txt" with type 3 gives suffix "txt", loses ".txt" and becomes
    // "out/list.v2.csv"; "out/report" has no suffix and becomes "out/report.csv".
    if (!suffix.isEmpty() && FileName.size() - suffix.size() - 1 >= nameStart)
        base.chop(suffix.size() + 1);
    return base + QLatin1Char('.') + ext;
}

bool ExportTopicRecords(int FileType, const QString &FileName, const QList<QStringList> &Records)
{
    TTextDataType type;
    switch (FileType) {
    case ExportTypeXls:
        type = TTextDataType::Xls;
        break;
    case ExportTypeTab:
        type = TTextDataType::Tab;
        break;
    case ExportTypeComma:
        type = TTextDataType::Comma;
        break;
    default:
        return false;
    }
    // Checked before the writer exists, so no file is created. Records includes the header record,
    // so it counts toward the limit.
    if (type == TTextDataType::Xls && Records.size() > XlsMaxRows)
        throw EXlsError(QStringLiteral("The list has %1 rows; an Excel 97 worksheet holds at most %2. Export it "
                                       "as text instead.")
                            .arg(Records.size())
                            .arg(XlsMaxRows));
    // The writer opens its temporary file here and throws ETextDataError if it cannot.
    std::unique_ptr<TTextDataWriter> writer = CreateTextDataWriter(type, FileName);
    for (const QStringList &record : Records)
        writer->WriteRecord(record);
    // Only Finish writes and commits; if it throws, the writer's destructor discards the temporary
    // file.
    writer->Finish();
    return true;
}
