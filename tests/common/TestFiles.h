#pragma once
// Files for the store's file tests: reading and writing whole files, the fault hook removed whatever a
// test does, leftovers of an interrupted write, and small real projects.
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/FileStepHook.h"
#include "store/FlexDates.h"
#include "store/Topics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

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

// Leaves the project in file as a crash leaves it: a child process changes every topic and the settings
// in one transaction, with a cache so small that changed pages reach the file at once, and is killed
// before it commits. The file then holds pages of the unfinished work and its hot journal is needed to
// undo them.
inline void crashInTransaction(const QString &file)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        TWFDatabase db;
        if (db.Open(file) && db.Execute("PRAGMA cache_size=1") && db.BeginTransaction() &&
            db.Execute("UPDATE Topics SET Title = 'Half done', Data = zeroblob(3000)") &&
            db.Execute("DELETE FROM Config"))
            ::kill(::getpid(), SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(QFileInfo(file + "-journal").size(), 0);
}
