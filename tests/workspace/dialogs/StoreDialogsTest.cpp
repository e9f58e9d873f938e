#include "common/ScriptedPrompts.h"
#include "store/Backup.h"
#include "store/DataFile.h"
#include "store/DocumentStyles.h"
#include "store/Topics.h"
#include "store/WFXml.h"
#include "workspace/dialogs/StoreDialogs.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

QString MakeProject(const QString &path)
{
    TWFDataFile data;
    data.Open(path);
    data.Topics()->Add(QStringLiteral("First day at school"), nullptr, TFlexDateRange{}, tsNone);
    data.Close();
    return path;
}

TEST(StoreDialogs, BackupAndRestoreAskThroughTheProgramsPrompts)
{
    QTemporaryDir dir;
    const QString project = MakeProject(dir.filePath("Life.wfst"));
    ScriptedPrompts prompts;
    TUiBackupChooser chooser;

    // The user names the backup without an extension: it gets ".wfbk".
    prompts.fileNames << dir.filePath("Saved");
    QString backup;
    BackupProject(project, backup, chooser);
    EXPECT_EQ(backup, dir.filePath("Saved.wfbk"));
    EXPECT_EQ(prompts.titles.last(), "Backup Wrenfold Project");
    EXPECT_TRUE(QFile::exists(backup));

    // Restoring suggests the path the project was backed up from.
    prompts.fileNames << dir.filePath("Restored.wfst");
    QString restored;
    RestoreProject(backup, restored, chooser);
    EXPECT_EQ(prompts.titles.last(), "Restore Wrenfold Project from Backup");
    EXPECT_EQ(prompts.saveDirs.last(), project);
    EXPECT_EQ(restored, dir.filePath("Restored.wfst"));
    TWFDataFile data;
    data.Open(restored);
    ASSERT_EQ(data.Topics()->Count(), 1);
    EXPECT_EQ(data.Topics()->GetTopic(0)->Title(), "First day at school");

    // A file that is no backup gives the warning and no file dialog; cancelling a dialog gives nothing.
    const int dialogsBefore = prompts.saveDirs.size();
    QString none;
    RestoreProject(project, none, chooser);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(prompts.asked.last(), "Invalid Wrenfold Backup file.");
    EXPECT_EQ(prompts.saveDirs.size(), dialogsBefore);
    BackupProject(project, none, chooser);
    EXPECT_TRUE(none.isEmpty());
}

TEST(StoreDialogs, DamagedPictureMessageReachesTheUser)
{
    ScriptedPrompts prompts(QMessageBox::Ok);
    InstallDocumentMessageHandler();
    QTextDocument document;
    TWFStyleSheet styles;
    TWFRichPane pane(&document, &styles);
    TWFXml xml;
    xml.Composer = &pane;
    QByteArray text("<?xml version=\"1.0\"?><wfxml><document><p><image type=\"jpeg\" data=\"DEADBEEF\"/></p>"
                    "</document></wfxml>");
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    xml.LoadFromStream(buffer);
    EXPECT_EQ(prompts.asked, QStringList({"There was an error decompressing a picture."}));
    TWFXml::setDefaultMessageHandler({});
}

} // namespace
