#pragma once
// The records of the topic-list export: what the list shows, as rows of texts.

#include "store/Views.h"
#include "workspace/main/TopicList.h"

#include <QStringList>

#include <vector>

class TWFTopic;

// First the captions of the view's visible columns, taken in the order of the column definitions
// (Title, Date, Age, Category, Modified, Created, Status), not in the order shown; then one record per
// topic of rows (the visible rows in display order), each column's cell text as the list shows it. The
// Status column's caption and cells are empty.
std::vector<QStringList> TopicExportRecords(const TWFView &view, const std::vector<const TWFTopic *> &rows,
                                            const TTopicAgeContext &age);
