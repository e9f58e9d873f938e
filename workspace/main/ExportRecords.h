#pragma once
// The records of the topic-list export: what the list shows, as rows of texts.

#include "store/Views.h"
#include "workspace/main/TopicList.h"

#include <QStringList>

#include <array>
#include <vector>

class TFileDialogBox;
struct TFileDialogRequest;

class TWFTopic;

// First the captions of the view's visible columns, taken in the order of the column definitions
// (Title, Date, Age, Category, Modified, Created, Status), not in the order shown; then one record per
// topic of rows (the visible rows in display order), each column's cell text as the list shows it. The
// Status column's caption and cells are empty.
std::vector<QStringList> TopicExportRecords(const TWFView &view, const std::vector<const TWFTopic *> &rows,
                                            const TTopicAgeContext &age);

// The export's save dialog: title, the three types, "xls" by default.
TFileDialogRequest ExportDialogRequest();
// The export dialog's type change: the default extension follows the type picked, and a name in the
// file-name box takes the new extension in place of its own.
void ExportDialogTypeChange(TFileDialogBox &box);
