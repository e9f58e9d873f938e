#pragma once
// The topic-list export: the file types of its save dialog and the writing of the records the main
// window hands over (the header record first, then one record per visible row) into a file of the
// chosen type. The file appears only once every record is written; a failure leaves a file of that
// name as it was.

#include <QList>
#include <QString>
#include <QStringList>

// The save dialog's types, 1-based as the dialog counts them.
inline constexpr int ExportTypeXls = 1;
inline constexpr int ExportTypeTab = 2;
inline constexpr int ExportTypeComma = 3;
extern const QString ExportFilter;

// "xls", "txt" or "csv" for the types 1, 2 and 3; empty for any other.
QString ExportExtension(int FileType);
// FileName with its extension replaced by the type's (added when it has none); unchanged when empty
// or for an unknown type.
QString ReplaceExportExtension(const QString &FileName, int FileType);

// Writes Records into FileName as the type says; false (nothing written) for an unknown type. Throws
// ETextDataError when the file cannot be written, and before anything is written when the records do
// not fit the type (an Excel 97 sheet holds 65,536 rows and 256 columns).
bool ExportTopicRecords(int FileType, const QString &FileName, const QList<QStringList> &Records);
