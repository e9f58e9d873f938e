#pragma once
// Files for the store's file tests: reading and writing whole files, the fault hook removed whatever a
// test does, leftovers of an interrupted write, and small real projects.
#include "store/DataFile.h"
#include "store/FileStepHook.h"
#include "store/FlexDates.h"
#include "store/Topics.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

// Removes a fault hook whatever the test does.
struct HookScope {
    explicit HookScope(TFileStepHook hook) { SetFileStepHook(std::move(hook)); }
    ~HookScope() { SetFileStepHook({}); }
};

// Names in folder other than the expected ones: leftovers of an interrupted write.
inline QStringList strayFiles(const QString &folder, const QStringList &expected)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &e : expected)
        names.removeAll(e);
    return names;
}

inline QStringList topicTitles(TWFDataFile &df)
{
    QStringList titles;
    for (int i = 0; i < df.Topics()->Count(); ++i)
        titles << df.Topics()->GetTopic(i)->Title();
    return titles;
}

// The titles of the live topics of the project in file.
inline QStringList topicTitles(const QString &file)
{
    TWFDataFile df;
    df.Open(file);
    return topicTitles(df);
}

// A real project with topics "Memory 0" onwards, each with a document of its number repeated.
inline void makeProject(const QString &file, int topics, int repeats = 3000)
{
    TWFDataFile df;
    df.Open(file);
    for (int i = 0; i < topics; ++i) {
        TWFTopic *topic = df.Topics()->Add(QString("Memory %1").arg(i), nullptr,
                                           MakeFlexDateRange(MakeFlexDate(1940 + i % 60)), tsNone);
        ASSERT_TRUE(topic);
        topic->SetDocument(QByteArray("<wfxml>") + QByteArray::number(i).repeated(repeats) + "</wfxml>");
    }
}
