// Project names and paths as long as the file system and the database allow, in plain and in multi-byte
// letters, through every operation that builds a file beside the project: each works, or says that the
// name is too long before it has touched anything.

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

#include <QMap>

#include <algorithm>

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
                // A project given such a name outside the program says so when it is opened, rather than
                // failing at its first change for want of room for its journal's name.
                ASSERT_TRUE(QFile::copy(other, project));
                try {
                    df.Open(project);
                    ADD_FAILURE() << "opened a project whose journal cannot be made";
                } catch (const EWFNameTooLong &e) {
                    EXPECT_TRUE(saysTooLong(e.Message())) << e.what();
                }
                EXPECT_FALSE(df.IsOpen());
                EXPECT_EQ(readFile(project), readFile(other)) << "nothing was written";
                ASSERT_TRUE(QFile::remove(project));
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

// A folder whose whole path (its real one, as the database sees it) is exactly `bytes` long, made of
// components the file system takes.
QString folderOfBytes(const QString &base, int bytes)
{
    EXPECT_TRUE(QDir().mkpath(base));
    QString folder = QFileInfo(base).canonicalFilePath();
    if (folder.isEmpty())
        return {};
    int part = 0;
    while (QFile::encodeName(folder).size() < bytes) {
        const int room = bytes - int(QFile::encodeName(folder).size()) - 1;
        // Never leave a last piece of less than one letter.
        const int length = room > 200 ? std::min(200, room - 2) : room;
        folder += QLatin1Char('/') + QString(length, QLatin1Char('a' + part++ % 26));
    }
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(QFile::encodeName(folder).size(), bytes);
    return folder;
}

TEST(ProjectNames, EveryWholePathLengthIsMadeCompactedBackedUpAndRestoredOrRefusedAsTooLong)
{
    QTemporaryDir dir;
    // A sound project and its backup, kept where paths are short.
    const QString sound = dir.filePath(QStringLiteral("Sound.wfst"));
    const QString soundBackup = dir.filePath(QStringLiteral("Sound.wfbk"));
    makeProject(sound, 3, 10);
    WriteBackupFile(sound, soundBackup, 1.0);
    const QStringList soundTitles = topicTitles(sound);

    const QString name = QStringLiteral("Childhood memories 01.wfst"); // 26 bytes
    QList<int> created, opened;
    for (int length = 480; length <= 530; ++length) {
        SCOPED_TRACE(std::to_string(length) + " bytes");
        const QString folder = folderOfBytes(dir.filePath(QStringLiteral("deep%1").arg(length)),
                                             length - 1 - int(QFile::encodeName(name).size()));
        ASSERT_FALSE(folder.isEmpty());
        const QString project = folder + QLatin1Char('/') + name;
        ASSERT_EQ(QFile::encodeName(project).size(), length);
        const QString backup = folder + QStringLiteral("/Childhood memories 01.wfbk");

        TWFDataFile df;
        if (df.CreateNew(project)) {
            created << length;
            df.Open(project);
            ASSERT_TRUE(df.Topics()->Add(QStringLiteral("Kept"), nullptr, MakeFlexDateRange(MakeFlexDate(1950)), tsNone));
            ASSERT_TRUE(df.Topics()->Add(QStringLiteral("Gone"), nullptr, MakeFlexDateRange(MakeFlexDate(1951)), tsNone));
            df.Topics()->Delete(df.Topics()->GetTopic(1));
            EXPECT_TRUE(df.Compact()) << df.Database()->LastError().toStdString();
            EXPECT_TRUE(df.IsOpen());
            ASSERT_TRUE(df.Close());
            EXPECT_EQ(topicTitles(project), QStringList{"Kept"});
            WriteBackupFile(project, backup, 1.0);
            FixedChooser chooser;
            chooser.answer = project;
            QString restored;
            RestoreProject(soundBackup, restored, chooser);
            EXPECT_EQ(restored, project);
            EXPECT_EQ(topicTitles(project), soundTitles);
            // And back from its own backup.
            RestoreProject(backup, restored, chooser);
            EXPECT_EQ(topicTitles(project), QStringList{"Kept"});
            EXPECT_EQ(strayFiles(folder, {name, QFileInfo(backup).fileName()}).join(", ").toStdString(), "");
            continue;
        }
        EXPECT_TRUE(saysTooLong(df.Database()->LastError())) << df.Database()->LastError().toStdString();
        EXPECT_EQ(strayFiles(folder, {}).join(", ").toStdString(), "");
        // A backup file takes a path of any length.
        WriteBackupFile(sound, backup, 1.0);
        EXPECT_EQ(topicTitles(sound), soundTitles);
        // A sound backup restored there: the path is blamed, not the backup.
        FixedChooser chooser;
        chooser.answer = project;
        QString restored;
        try {
            RestoreProject(backup, restored, chooser);
            ADD_FAILURE() << "restored onto a path that cannot hold a project";
        } catch (const EBackupError &e) {
            EXPECT_TRUE(saysTooLong(e.Message())) << e.what();
            EXPECT_FALSE(e.Message().contains(QLatin1String(InvalidBackupMessage))) << e.what();
        }
        EXPECT_TRUE(restored.isEmpty());
        EXPECT_EQ(strayFiles(folder, {QFileInfo(backup).fileName()}).join(", ").toStdString(), "");

        // A project moved there from outside the program either opens and takes changes, or says at
        // once that its path is too long.
        ASSERT_TRUE(QFile::copy(sound, project));
        try {
            df.Open(project);
            opened << length;
            EXPECT_TRUE(df.Topics()->Add(QStringLiteral("Written"), nullptr, TFlexDateRange{}, tsNone))
                << df.Database()->LastError().toStdString();
            // What needs a file beside it is refused as too long, and the project stays open.
            EXPECT_FALSE(df.Compact());
            EXPECT_TRUE(saysTooLong(df.Database()->LastError())) << df.Database()->LastError().toStdString();
            EXPECT_TRUE(df.IsOpen());
            EXPECT_TRUE(df.Close());
        } catch (const EWFError &e) {
            EXPECT_TRUE(saysTooLong(e.Message())) << e.what();
            EXPECT_FALSE(df.IsOpen());
        }
        EXPECT_EQ(strayFiles(folder, {name, QFileInfo(backup).fileName()}).join(", ").toStdString(), "");
    }
    // The database takes a path up to 512 bytes with its journal's 8 more; a new or compacted project is
    // built in a file 11 bytes longer than its own name ("TEMP", ".XXXXXX").
    QList<int> expectCreated, expectOpened;
    for (int length = 480; length <= 493; ++length)
        expectCreated << length;
    for (int length = 494; length <= 504; ++length)
        expectOpened << length;
    EXPECT_EQ(created, expectCreated);
    EXPECT_EQ(opened, expectOpened);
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

// Every file in folder with its bytes: what must not change.
QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        contents.insert(name, readFile(QDir(folder).filePath(name)));
    return contents;
}

// A name that SQLite takes for another file's companion (its journal, write-ahead log, shared memory or
// super-journal), or that the store's clean-up takes for a project's temporary or leftover copy, would
// be deleted as such once that file is opened: Rename, New, Restore and Backup refuse it before anything
// begins, whether or not the other file is there, and say why.
TEST(ProjectNames, NamesTakenForAnotherFilesCompanionAreRefusedBeforeAnythingBegins)
{
    QTemporaryDir dir;
    const QString memoir = dir.filePath("Memoir.wfst");
    const QString life = dir.filePath("Life.wfst");
    const QString lifeBackup = dir.filePath("Life.wfbk");
    makeProject(memoir, 4, 10);
    makeProject(life, 3, 10);
    WriteBackupFile(life, lifeBackup, 1.0);
    const QStringList memoirTitles = topicTitles(memoir), lifeTitles = topicTitles(life);
    const QMap<QString, QByteArray> before = folderContents(dir.path());

    const struct {
        const char *name;
        const char *said; // what the message says after the name
    } names[] = {
        {"Memoir.wfst-journal", "SQLite would take a file of that name for the journal of \"Memoir.wfst\""},
        {"Memoir.wfst-wal", "SQLite would take a file of that name for the journal of \"Memoir.wfst\""},
        {"Memoir.wfst-shm", "SQLite would take a file of that name for the journal of \"Memoir.wfst\""},
        {"Life.wfst-journal", "SQLite would take a file of that name for the journal of \"Life.wfst\""},
        {"Nowhere.wfst-journal", "SQLite would take a file of that name for the journal of \"Nowhere.wfst\""},
        {"Life.wfst-mj0A1B2C9D3", "SQLite would take a file of that name for a journal of \"Life.wfst\""},
        {"TEMPLife.wfst.k3Xq9Z", "Wrenfold would take a file of that name for a temporary copy of \"Life.wfst\""},
        {"Life.wfst.renaming", "Wrenfold would take a file of that name for a copy that an unfinished renaming of \"Life.wfst\""},
    };
    TWFDataFile df;
    df.Open(memoir);
    for (const auto &n : names) {
        SCOPED_TRACE(n.name);
        const QString target = dir.filePath(n.name);
        const QString project = QStringLiteral("\"%1\" cannot be the name of a Wrenfold project: %2").arg(n.name, n.said);
        const QString backup = QStringLiteral("\"%1\" cannot be the name of a Wrenfold backup: %2").arg(n.name, n.said);

        EXPECT_FALSE(df.Rename(target));
        EXPECT_TRUE(df.Database()->LastError().startsWith(project)) << df.Database()->LastError().toStdString();
        EXPECT_TRUE(df.IsOpen());
        EXPECT_EQ(df.GetFileName(), memoir);

        TWFDataFile maker;
        EXPECT_FALSE(maker.CreateNew(target));
        EXPECT_TRUE(maker.Database()->LastError().startsWith(project)) << maker.Database()->LastError().toStdString();

        FixedChooser chooser;
        chooser.answer = target;
        QString written;
        RestoreProject(lifeBackup, written, chooser);
        EXPECT_TRUE(written.isEmpty());
        BackupProject(life, written, chooser);
        EXPECT_TRUE(written.isEmpty());
        ASSERT_EQ(chooser.warnings.size(), 2);
        EXPECT_TRUE(chooser.warnings[0].startsWith(project)) << chooser.warnings[0].toStdString();
        EXPECT_TRUE(chooser.warnings[1].startsWith(backup)) << chooser.warnings[1].toStdString();
        // The store's own routines refuse it too, whoever calls them.
        EXPECT_THROW(WriteBackupFile(life, target, 1.0), EBackupError);
        EXPECT_THROW(ExtractBackup(lifeBackup, *ReadBackupHeader(lifeBackup), target), EBackupError);

        EXPECT_EQ(folderContents(dir.path()), before) << "something was made, changed or removed";
    }
    // Nothing was taken for a file of either project: both come back whole.
    ASSERT_TRUE(df.Close());
    EXPECT_EQ(topicTitles(memoir), memoirTitles);
    EXPECT_EQ(topicTitles(life), lifeTitles);
}

// A project or a backup that came to stand under a journal's name outside the program (renamed so by an
// earlier version, or in a file manager) is never deleted: the program does not open it under that name,
// does not open, make or replace the file whose journal it would be, and removes no journal file that is
// one of them. Once it is renamed in a file manager, both projects open whole.
TEST(ProjectNames, AProjectOrABackupUnderAJournalsNameIsNeverDeleted)
{
    QTemporaryDir dir;
    const QString life = dir.filePath("Life.wfst");
    const QString memoir = dir.filePath("Memoir.wfst");
    makeProject(life, 3, 10);
    makeProject(memoir, 4, 10);
    const QString lifeBackup = dir.filePath("Life.wfbk");
    WriteBackupFile(life, lifeBackup, 1.0);
    const QStringList lifeTitles = topicTitles(life), memoirTitles = topicTitles(memoir);

    const struct {
        const char *kind;
        QString from;
    } owns[] = {{"a project", memoir}, {"a backup", lifeBackup}};
    for (const auto &own : owns) {
        SCOPED_TRACE(own.kind);
        const QString journal = life + "-journal";
        ASSERT_TRUE(QFile::copy(own.from, journal));
        const QMap<QString, QByteArray> before = folderContents(dir.path());
        const QString standsThere = journal + " stands where SQLite keeps the journal of " + life;

        TWFDataFile df;
        try {
            df.Open(journal);
            ADD_FAILURE() << "opened under a journal's name";
        } catch (const EWFFileRefused &e) {
            EXPECT_TRUE(e.Message().contains("rename the file in a file manager to a name that does not end in "
                                              "\"-journal\", then open it again"))
                << e.what();
        }
        try {
            df.Open(life);
            ADD_FAILURE() << "opened the file whose journal it would be";
        } catch (const EWFFileRefused &e) {
            EXPECT_TRUE(e.Message().startsWith(standsThere)) << e.what();
        }
        EXPECT_FALSE(df.IsOpen());
        EXPECT_FALSE(df.CreateNew(life));
        EXPECT_TRUE(df.Database()->LastError().startsWith(standsThere)) << df.Database()->LastError().toStdString();
        try {
            ExtractBackup(lifeBackup, *ReadBackupHeader(lifeBackup), life);
            ADD_FAILURE() << "restored over the file whose journal it would be";
        } catch (const EBackupError &e) {
            EXPECT_TRUE(e.Message().contains(standsThere)) << e.what();
        }
        const QString other = dir.filePath("Other.wfst");
        makeProject(other, 1, 10);
        df.Open(other);
        EXPECT_FALSE(df.Rename(life));
        EXPECT_TRUE(df.Database()->LastError().contains(standsThere)) << df.Database()->LastError().toStdString();
        ASSERT_TRUE(df.Close());
        ASSERT_TRUE(QFile::remove(other));
        QString why;
        EXPECT_FALSE(RemoveJournalFiles(life, &why));
        EXPECT_TRUE(why.startsWith(standsThere)) << why.toStdString();
        EXPECT_EQ(folderContents(dir.path()), before) << "something was made, changed or removed";

        // Renamed in a file manager, it is what it was, and the project beside it opens whole.
        const QString renamed = dir.filePath(QStringLiteral("Renamed.") + QFileInfo(own.from).suffix());
        ASSERT_TRUE(QFile::rename(journal, renamed));
        EXPECT_EQ(readFile(renamed), readFile(own.from));
        EXPECT_EQ(topicTitles(life), lifeTitles);
        ASSERT_TRUE(QFile::remove(renamed));
    }
    EXPECT_EQ(topicTitles(memoir), memoirTitles);
}

} // namespace
