#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/ImportWriter.h"
#include "store/Topics.h"
#include "store/ZlibStreams.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Project {
    QTemporaryDir dir;
    QString path;
    TWFDataFile df;

    Project()
    {
        path = dir.filePath(QStringLiteral("Life.wfst"));
        EXPECT_TRUE(df.CreateNew(path));
        df.Open(path);
    }
    QStringList fileTitles()
    {
        QStringList titles;
        for (auto q = df.Database()->OpenQuery(QStringLiteral("SELECT Title FROM Topics ORDER BY ID")); !q->Eof(); q->Next())
            titles << q->AsString(0);
        return titles;
    }
    QStringList memoryTitles()
    {
        QStringList titles;
        for (int i = 0; i < df.Topics()->Count(); ++i)
            titles << df.Topics()->GetTopic(i)->Title();
        return titles;
    }
};

TEST(ZlibDeflater, KeptStateGivesTheSameStreams)
{
    TZlibDeflater deflater;
    QByteArray text;
    for (int i = 0; text.size() < 100000; ++i)
        text += "Line " + QByteArray::number(i * 7919 % 1000) + " of a note, ";
    // Sizes around the piece size, each compressed twice to show the state is reset between streams.
    for (const qsizetype size : {qsizetype(1), qsizetype(100), ZlibPieceSize - 1, ZlibPieceSize, ZlibPieceSize + 1,
                                 qsizetype(100000)}) {
        const QByteArray data = text.left(size);
        for (int round = 0; round < 2; ++round) {
            const QByteArray stream = deflater.Deflate(data);
            EXPECT_EQ(stream, ZlibDeflate(data)) << size;
            EXPECT_EQ(ZlibInflate(stream, 1 << 20), data) << size;
        }
    }
}

TEST(ImportWriter, AFailedTopicLeavesNothingAndTheRunGoesOn)
{
    Project p;
    ASSERT_TRUE(p.df.Database()->Execute(QStringLiteral(
        "CREATE TRIGGER refuse AFTER INSERT ON Topics WHEN NEW.Title = 'Refused' "
        "BEGIN SELECT RAISE(ABORT, 'no'); END")));
    TWFImportWriter writer(p.df);
    ASSERT_TRUE(writer.Begin());
    EXPECT_FALSE(TWFImportWriter(p.df).Begin()); // one run at a time
    TWFCategory *category = writer.AddCategory(QStringLiteral("Imported"));
    ASSERT_TRUE(category);
    const QByteArray document = "<wfxml><document><p><text>x</text></p></document></wfxml>";
    EXPECT_TRUE(writer.AddTopic(QStringLiteral("One"), category, MakeFlexDateRange(MakeFlexDate(1900)), tsNone, document));
    EXPECT_FALSE(writer.AddTopic(QStringLiteral("Refused"), category, {}, tsNone, document));
    EXPECT_FALSE(writer.Aborted());
    TWFTopic *two = writer.AddTopic(QStringLiteral("Two"), nullptr, {}, tsInProgress, {});
    ASSERT_TRUE(two);
    // A step that fails has its writes undone; the run goes on.
    EXPECT_FALSE(writer.RunStep(
        [&] {
            return p.df.Database()->Execute(QStringLiteral("INSERT INTO Config (ConfigKey, ConfigValue) VALUES ('Half', '1')"))
                && false;
        },
        QStringLiteral("The step failed")));
    EXPECT_TRUE(writer.RunStep([] { return true; }, QString()));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(writer.Added(), 2);
    EXPECT_EQ(writer.Failed(), 1);
    ASSERT_EQ(writer.Messages().size(), 2);
    EXPECT_TRUE(writer.Messages()[0].contains(QStringLiteral("Refused")));
    EXPECT_EQ(writer.Messages()[1], QStringLiteral("The step failed"));
    EXPECT_EQ(writer.AddedIDs().back(), qint64(two->ID));

    const QStringList titles{QStringLiteral("One"), QStringLiteral("Two")};
    EXPECT_EQ(p.fileTitles(), titles);
    EXPECT_EQ(p.memoryTitles(), titles);
    EXPECT_TRUE(p.df.Database()->OpenQuery(QStringLiteral("SELECT * FROM Config WHERE ConfigKey='Half'"))->Eof());
    EXPECT_EQ(p.df.Topics()->GetTopic(0)->GetDocument(), document);
    EXPECT_EQ(p.df.Topics()->GetTopic(0)->Category(), category);
    EXPECT_TRUE(p.df.Topics()->GetTopic(1)->GetDocument().isEmpty());
    EXPECT_FALSE(p.df.Database()->InTransaction());
}

TEST(ImportWriter, ARunNotCommittedIsUndoneInFileAndMemory)
{
    Project p;
    ASSERT_TRUE(p.df.Topics()->Add(QStringLiteral("Before"), nullptr, {}, tsNone));
    {
        TWFImportWriter writer(p.df);
        ASSERT_TRUE(writer.Begin());
        writer.AddCategory(QStringLiteral("Imported"));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(writer.AddTopic(QString::number(i), nullptr, {}, tsNone, {}));
        EXPECT_EQ(p.df.Topics()->Count(), 6);
    }
    EXPECT_EQ(p.fileTitles(), QStringList{QStringLiteral("Before")});
    EXPECT_EQ(p.memoryTitles(), QStringList{QStringLiteral("Before")});
    EXPECT_EQ(p.df.Categories()->Count(), 0);

    // A closed project has nothing to write to, also through a statement prepared before.
    EXPECT_FALSE(p.df.Database()->Prepare(QStringLiteral("INSERT INTO Nowhere VALUES (?)")));
    auto statement = p.df.Database()->Prepare(QStringLiteral("INSERT INTO Topics (Title) VALUES (?)"));
    ASSERT_TRUE(statement);
    p.df.Close();
    statement->BindText(1, QStringLiteral("Late"));
    EXPECT_FALSE(statement->Run());
    TWFImportWriter closed(p.df);
    EXPECT_FALSE(closed.Begin());
    EXPECT_FALSE(closed.AddTopic(QStringLiteral("x"), nullptr, {}, tsNone, {}));
    EXPECT_EQ(closed.Messages().size(), 1);
}

} // namespace
