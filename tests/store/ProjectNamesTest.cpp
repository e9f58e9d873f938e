// Project names as long as the file system allows, in plain and in multi-byte letters, through every
// operation that builds a file beside the project: each works, or says that the name is too long
// before it has touched anything.

#include "common/TestFiles.h"

#include "store/Backup.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/Topics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Answers the restore's save dialog with a fixed name.
class FixedChooser : public TBackupChooser
{
public:
    QString answer;
    QStringList warnings;
    QString chooseSaveFile(const TSaveFileRequest &) override { return answer; }
    void warning(const QString &text) override { warnings << text; }
};

// A file name of exactly `bytes` bytes (in the file system's encoding) ending in extension, made of
// letter (one character of one or more bytes) and as many 'a' as needed to fill it exactly.
QString nameOfBytes(int bytes, const QString &letter, const QString &extension)
{
    const int letterBytes = int(QFile::encodeName(letter).size());
    const int room = bytes - int(QFile::encodeName(extension).size());
    return letter.repeated(room / letterBytes) + QString(room % letterBytes, QLatin1Char('a')) + extension;
}

bool saysTooLong(const QString &message)
{
    return message.contains(QLatin1String("too long"));
}

TEST(ProjectNames, EveryLengthIsMadeCompactedBackedUpAndRestoredOrRefusedAsTooLong)
{
    const struct {
        const char *script;
        QString letter;
    } scripts[] = {
        {"ASCII", QStringLiteral("w")},
        {"two-byte letters", QString::fromUtf8("\xC3\xA9")},   // é
        {"three-byte letters", QString::fromUtf8("\xE8\xA8\x98")}, // 記
        {"four-byte letters", QString::fromUtf8("\xF0\x9F\x8C\xB3")}, // a tree, outside the BMP
    };
    int worked = 0, refused = 0;
    for (const auto &script : scripts) {
        for (int bytes = 230; bytes <= 255; ++bytes) {
            SCOPED_TRACE(std::string(script.script) + ", " + std::to_string(bytes) + " bytes");
            QTemporaryDir dir;
            const QString name = nameOfBytes(bytes, script.letter, QStringLiteral(".wfst"));
            ASSERT_EQ(QFile::encodeName(name).size(), bytes);
            const QString project = dir.filePath(name);
            const QString backup = dir.filePath(nameOfBytes(bytes, script.letter, QStringLiteral(".wfbk")));
            // A sound backup of another project, restored onto the long name.
            const QString other = dir.filePath(QStringLiteral("Other.wfst"));
            const QString otherBackup = dir.filePath(QStringLiteral("Other.wfbk"));
            makeProject(other, 2, 10);
            WriteBackupFile(other, otherBackup, 1.0);

            TWFDataFile df;
            if (!df.CreateNew(project)) {
                // Refused: said so, and nothing was left behind.
                EXPECT_TRUE(saysTooLong(df.Database()->LastError())) << df.Database()->LastError().toStdString();
                EXPECT_FALSE(df.Database()->Replaced());
                EXPECT_EQ(strayFiles(dir.path(), {"Other.wfst", "Other.wfbk"}).join(", ").toStdString(), "");
                FixedChooser chooser;
                chooser.answer = project;
                QString restored;
                try {
                    RestoreProject(otherBackup, restored, chooser);
                    ADD_FAILURE() << "restored onto a name that cannot be a project";
                } catch (const EBackupError &e) {
                    EXPECT_TRUE(saysTooLong(e.Message())) << e.what();
                    // The backup is sound: it is not blamed.
                    EXPECT_FALSE(e.Message().contains(QLatin1String(InvalidBackupMessage))) << e.what();
                }
                EXPECT_TRUE(restored.isEmpty());
                EXPECT_EQ(strayFiles(dir.path(), {"Other.wfst", "Other.wfbk"}).join(", ").toStdString(), "");
                ++refused;
                continue;
            }
            // What a process that died while compacting it left goes when it opens; what one left for a
            // project whose name differs only in its last letter, which a cut name may share, stays.
            QList<uint> letters = name.toUcs4();
            ++letters[letters.size() - 6]; // the letter before ".wfst", one code point on (as many bytes)
            const QString twin = dir.filePath(QString::fromUcs4(reinterpret_cast<const char32_t *>(letters.constData()),
                                                                letters.size()));
            ASSERT_EQ(QFile::encodeName(QFileInfo(twin).fileName()).size(), bytes);
            const QString leftover = ProjectTempTemplate(project).replace(QStringLiteral("XXXXXX"), QStringLiteral("k3Xq9Z"));
            const QString twinLeftover = ProjectTempTemplate(twin).replace(QStringLiteral("XXXXXX"), QStringLiteral("k3Xq9Z"));
            ASSERT_NE(leftover, twinLeftover);
            for (const QString &file : {leftover, leftover + "-journal", twinLeftover})
                writeFile(file, "a copy cut short");
            // Made: it opens, takes a topic, compacts, backs up and comes back from its backup.
            df.Open(project);
            EXPECT_FALSE(QFile::exists(leftover));
            EXPECT_FALSE(QFile::exists(leftover + "-journal"));
            ASSERT_TRUE(QFile::remove(twinLeftover)) << "another project's leftover stays";
            ASSERT_TRUE(df.IsOpen());
            ASSERT_TRUE(df.Topics()->Add(QStringLiteral("Kept"), nullptr, MakeFlexDateRange(MakeFlexDate(1950)), tsNone));
            ASSERT_TRUE(df.Topics()->Add(QStringLiteral("Gone"), nullptr, MakeFlexDateRange(MakeFlexDate(1951)), tsNone));
            df.Topics()->Delete(df.Topics()->GetTopic(1));
            EXPECT_TRUE(df.Compact()) << df.Database()->LastError().toStdString();
            EXPECT_TRUE(df.IsOpen());
            ASSERT_TRUE(df.Close());
            EXPECT_EQ(topicTitles(project), QStringList{"Kept"});

            WriteBackupFile(project, backup, 1.0);
            const QByteArray made = readFile(project);
            ASSERT_TRUE(QFile::remove(project));
            FixedChooser chooser;
            chooser.answer = project;
            QString restored;
            RestoreProject(backup, restored, chooser);
            EXPECT_EQ(restored, project);
            EXPECT_EQ(readFile(project), made);
            EXPECT_EQ(topicTitles(project), QStringList{"Kept"});
            // Restored over the project that is there now, from another backup.
            RestoreProject(otherBackup, restored, chooser);
            EXPECT_EQ(topicTitles(project), (QStringList{"Memory 0", "Memory 1"}));
            EXPECT_TRUE(chooser.warnings.isEmpty());
            EXPECT_EQ(strayFiles(dir.path(), {name, QFileInfo(backup).fileName(), "Other.wfst", "Other.wfbk"})
                          .join(", ")
                          .toStdString(),
                      "");
            ++worked;
        }
    }
    // Every name whose journal fits beside it is a project; the rest are refused.
    EXPECT_EQ(worked, 4 * (247 - 230 + 1));
    EXPECT_EQ(refused, 4 * (255 - 247));
}

TEST(ProjectNames, APathLongerThanTheDatabaseTakesIsRefusedAsTooLong)
{
    // Folders the file system takes, whose path with a fitting name passes what SQLite opens.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QString(200, QLatin1Char('d')) + "/" + QString(200, QLatin1Char('e')));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString project = folder + "/" + QString(150, QLatin1Char('p')) + ".wfst";
    TWFDataFile df;
    EXPECT_FALSE(df.CreateNew(project));
    EXPECT_TRUE(saysTooLong(df.Database()->LastError())) << df.Database()->LastError().toStdString();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A shorter name in the same folder is a project.
    EXPECT_TRUE(df.CreateNew(folder + "/Story.wfst")) << df.Database()->LastError().toStdString();
}

} // namespace
