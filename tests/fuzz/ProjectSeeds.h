#pragma once
// A small project made with the store's own writers, for the targets that read project files and the
// documents and views kept in them: categories, topics with dates, statuses and documents, a favourite view.

#include "FuzzSupport.h"

#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/FlexDatesText.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "store/WFXml.h"

#include <QFile>

// Creates the project at path (replacing it); false when the store could not.
inline bool MakeFuzzProject(const QString &path)
{
    QFile::remove(path);
    TWFDataFile file;
    if (!file.CreateNew(path))
        return false;
    try {
        file.Open(path);
        TWFCategory *work = file.Categories()->Add(QStringLiteral("Work"));
        TWFCategory *home = file.Categories()->Add(QStringLiteral("Home \u00e9"));
        bool error = false;
        TWFTopic *a = file.Topics()->Add(QStringLiteral("First job"), work,
                                         TextToFlexDateRange(u"between May 1970 and 1972", error), tsWaiting);
        if (a)
            a->SetDocument(BuildWfxmlFromText(QStringLiteral("Boss\nDesk"), QStringLiteral("It began.")));
        file.Topics()->Add(QStringLiteral("Moving"), home, TextToFlexDateRange(u"abt 12 Mar 1980", error),
                           tsNone);
        TWFView view;
        view.Title = QStringLiteral("Work only");
        view.AddCategory(work);
        view.AddCategory(nullptr);
        file.Views()->AddView(view);
    } catch (const EWFError &) {
        return false;
    }
    return file.Close();
}

inline QByteArray ReadFuzzFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
