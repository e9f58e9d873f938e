#include "store/Backup.h"

#include "common/FullDisk.h"
#include "common/TestFiles.h"
#include "store/Database.h"
#include "store/FileStepHook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>

namespace {

// Something shaped like a database file: compressible pages with some noise.
QByteArray sampleProject(int size)
{
    QByteArray data;
    data.reserve(size);
    QRandomGenerator rng(42);
    while (data.size() < size) {
        data += "SQLite format 3 page of topics: Joanna's first day at school, 1958. ";
        data += char(rng.bounded(256));
    }
    data.truncate(size);
    return data;
}

QByteArray inflateAll(const QByteArray &stream, bool *complete = nullptr)
{
    QByteArray out;
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    z.avail_in = uInt(stream.size());
    char buf[65536];
    int rc = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef *>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, int(sizeof buf - z.avail_out));
    } while (rc == Z_OK);
    if (complete)
        *complete = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return out;
}

// Answers dialogs from a script and records what was asked.
class ScriptedChooser : public TBackupChooser
{
public:
    QString answer;
    QList<TSaveFileRequest> requests;
    QStringList warnings;
    int busyDepth = 0;
    QString chooseSaveFile(const TSaveFileRequest &request) override
    {
        requests.append(request);
        return answer;
    }
    void warning(const QString &text) override { warnings.append(text); }
    void busy(bool on) override { busyDepth += on ? 1 : -1; }
};

class BackupTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    QStringList strayFiles(const QStringList &expected) const { return ::strayFiles(dir.path(), expected); }
};

TEST_F(BackupTest, BackupBytesFieldByField)
{
    const QString project = path("Life.wfst");
    const QByteArray content = sampleProject(200 * 1024 + 17); // several 32 KB pieces and a remainder
    writeFile(project, content);
    const double when = 45678.75; // 21 Jan 2025, 18:00
    WriteBackupFile(project, path("Life.wfbk"), when);

    const QByteArray b = readFile(path("Life.wfbk"));
    const QByteArray storedPath = QFile::encodeName(project);
    const int n = storedPath.size() + 1;
    ASSERT_GT(b.size(), 22 + n);
    EXPECT_EQ(b.left(10), QByteArray("WFBACKUP1\0", 10));
    EXPECT_EQ(qFromLittleEndian<double>(b.constData() + 10), when);
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 18), n);
    EXPECT_EQ(b.mid(22, n - 1), storedPath);
    EXPECT_EQ(b.at(22 + n - 1), '\0');
    // The rest is one zlib stream (header 78 9C for level 6) that ends exactly at the end of the file.
    EXPECT_EQ(quint8(b.at(22 + n)), 0x78);
    EXPECT_EQ(quint8(b.at(22 + n + 1)), 0x9C);
    bool complete = false;
    EXPECT_EQ(inflateAll(b.mid(22 + n), &complete), content);
    EXPECT_TRUE(complete);
    EXPECT_TRUE(strayFiles({"Life.wfst", "Life.wfbk"}).isEmpty());
}

TEST_F(BackupTest, EmptyProjectStillMakesACompleteStream)
{
    writeFile(path("Empty.wfst"), {});
    WriteBackupFile(path("Empty.wfst"), path("Empty.wfbk"), 1.0);
    const std::optional<TBackupHeader> h = ReadBackupHeader(path("Empty.wfbk"));
    ASSERT_TRUE(h);
    bool complete = false;
    EXPECT_TRUE(inflateAll(readFile(path("Empty.wfbk")).mid(h->DataOffset), &complete).isEmpty());
    EXPECT_TRUE(complete);
}

TEST_F(BackupTest, BackupAndRestoreThroughTheDialogs)
{
    const QString project = path("Life.wfst");
    makeProject(project, 5);
    const QByteArray content = readFile(project);

    ScriptedChooser chooser;
    chooser.answer = path("Saved"); // no suffix: the default extension is added
    QString backupFile;
    BackupProject(project, backupFile, chooser);
    EXPECT_EQ(backupFile, path("Saved.wfbk"));
    ASSERT_EQ(chooser.requests.size(), 1);
    EXPECT_EQ(chooser.requests[0].Title, "Backup Wrenfold Project");
    EXPECT_EQ(chooser.requests[0].Filter, "Wrenfold Backup Files (*.wfbk);;All Files (*.*)");
    EXPECT_EQ(chooser.requests[0].DefaultExt, "wfbk");
    EXPECT_EQ(chooser.busyDepth, 0);

    // Restoring suggests the path the project was backed up from and replaces it when chosen; a
    // journal of the replaced file goes with it.
    writeFile(project, "something else");
    writeFile(project + "-journal", "journal of the old file");
    chooser.answer = project;
    QString restored;
    RestoreProject(backupFile, restored, chooser);
    ASSERT_EQ(chooser.requests.size(), 2);
    EXPECT_EQ(chooser.requests[1].Title, "Restore Wrenfold Project from Backup");
    EXPECT_EQ(chooser.requests[1].Filter, "Wrenfold Projects (*.wfst);;All Files (*.*)");
    EXPECT_EQ(chooser.requests[1].DefaultExt, "wfst");
    EXPECT_EQ(chooser.requests[1].FileName, project);
    EXPECT_EQ(restored, project);
    EXPECT_EQ(readFile(project), content);
    EXPECT_TRUE(chooser.warnings.isEmpty());
    EXPECT_EQ(chooser.busyDepth, 0);
    EXPECT_TRUE(strayFiles({"Life.wfst", "Saved.wfbk"}).isEmpty());

    // A restored project is as readable to others as any file the user makes, not private to the
    // restoring run; one that replaces a file keeps that file's permissions.
    writeFile(path("Plain.txt"), "x");
    const QFileDevice::Permissions usual = QFileInfo(path("Plain.txt")).permissions();
    chooser.answer = path("New.wfst");
    RestoreProject(backupFile, restored, chooser);
    EXPECT_EQ(QFileInfo(path("New.wfst")).permissions(), usual);
    const QFileDevice::Permissions kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    const QFileDevice::Permissions modeBits = kept | QFileDevice::ExeOwner | QFileDevice::WriteGroup
                                              | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                              | QFileDevice::WriteOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(project, kept));
    chooser.answer = project;
    RestoreProject(backupFile, restored, chooser);
    EXPECT_EQ(QFileInfo(project).permissions() & modeBits, kept);
}

TEST_F(BackupTest, CancelledDialogsWriteNothing)
{
    writeFile(path("Life.wfst"), "project");
    ScriptedChooser chooser; // answers empty
    QString backupFile = "stale";
    BackupProject(path("Life.wfst"), backupFile, chooser);
    EXPECT_TRUE(backupFile.isEmpty());
    WriteBackupFile(path("Life.wfst"), path("Life.wfbk"), 1.0);
    QString restored = "stale";
    RestoreProject(path("Life.wfbk"), restored, chooser);
    EXPECT_TRUE(restored.isEmpty());
    EXPECT_TRUE(strayFiles({"Life.wfst", "Life.wfbk"}).isEmpty());
}

TEST_F(BackupTest, TargetThatIsTheSourceIsRefused)
{
    const QByteArray content = sampleProject(5000);
    writeFile(path("Life.wfst"), content);
    ASSERT_TRUE(QFile::link(path("Life.wfst"), path("Alias.wfbk")));
    ScriptedChooser chooser;

    // Backing a project up into itself (here through a symbolic link) would destroy it.
    chooser.answer = path("Alias.wfbk");
    QString backupFile;
    BackupProject(path("Life.wfst"), backupFile, chooser);
    EXPECT_TRUE(backupFile.isEmpty());
    EXPECT_EQ(chooser.warnings.size(), 1);
    EXPECT_EQ(readFile(path("Life.wfst")), content);

    // Restoring over the backup being read would destroy the backup.
    WriteBackupFile(path("Life.wfst"), path("Life.wfbk"), 1.0);
    const QByteArray backup = readFile(path("Life.wfbk"));
    chooser.answer = dir.path() + "/sub/../Life.wfbk";
    QDir(dir.path()).mkdir("sub");
    QString restored;
    RestoreProject(path("Life.wfbk"), restored, chooser);
    EXPECT_TRUE(restored.isEmpty());
    EXPECT_EQ(chooser.warnings.size(), 2);
    EXPECT_EQ(readFile(path("Life.wfbk")), backup);
}

// Every way a backup can be unusable leaves the project it would replace exactly as it was.
TEST_F(BackupTest, BadBackupsLeaveTheTargetUntouched)
{
    const QByteArray original = sampleProject(40000);
    const QByteArray other = sampleProject(90000).toLower();
    writeFile(path("Other.wfst"), other);
    WriteBackupFile(path("Other.wfst"), path("Good.wfbk"), 2.0);
    const QByteArray good = readFile(path("Good.wfbk"));
    const std::optional<TBackupHeader> h = ReadBackupHeader(path("Good.wfbk"));
    ASSERT_TRUE(h);
    const int dataStart = int(h->DataOffset);

    auto withN = [&](qint32 n) {
        QByteArray b = good;
        qToLittleEndian<qint32>(n, b.data() + 18);
        return b;
    };
    QByteArray flipped = good;
    for (int i = dataStart + 200; i < dataStart + 260; ++i)
        flipped[i] = char(flipped[i] ^ 0x5A);
    // Sound streams of what is not a project: some other bytes, and a database without its tables.
    const QString plainDb = path("Plain.db");
    {
        TWFDatabase db;
        ASSERT_TRUE(db.CreateNew(plainDb));
        ASSERT_TRUE(db.Execute("CREATE TABLE Topics (ID INTEGER PRIMARY KEY)"));
    }
    WriteBackupFile(plainDb, path("Plain.wfbk"), 2.0);
    const QByteArray plainBackup = readFile(path("Plain.wfbk"));
    QFile::remove(plainDb);
    QFile::remove(path("Plain.wfbk"));
    QByteArray badChecksum = good;
    badChecksum[badChecksum.size() - 1] = char(badChecksum.back() ^ 1);

    struct Case {
        const char *name;
        QByteArray bytes;
        bool asksForTarget; // false: refused at the header with the warning
    };
    const Case cases[] = {
        {"empty file", QByteArray(), false},
        {"a project file", other.left(4000), false},
        {"signature without NUL", QByteArray("WFBACKUP1X") + good.mid(10), false},
        {"header cut short", good.left(15), false},
        {"N negative", withN(-1), false},
        {"N zero", withN(0), false},
        {"N huge", withN(0x7FFFFFFF), false},
        {"N past the end", withN(good.size()), false},
        {"path cut short", good.left(30), false},
        {"stream damaged", flipped, true},
        {"stream truncated", good.left(good.size() - 200), true},
        {"stream missing", good.left(dataStart), true},
        {"checksum wrong", badChecksum, true},
        {"not a database", good, true},
        {"a database without the project's tables", plainBackup, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("Life.wfst"), original);
        writeFile(path("Bad.wfbk"), c.bytes);
        ScriptedChooser chooser;
        chooser.answer = path("Life.wfst");
        QString restored = "stale";
        if (c.asksForTarget) {
            try {
                RestoreProject(path("Bad.wfbk"), restored, chooser);
                ADD_FAILURE() << "a damaged stream was restored";
            } catch (const EBackupError &e) {
                EXPECT_TRUE(e.Message().startsWith("Invalid Wrenfold Backup file.")) << e.what();
            }
            EXPECT_EQ(chooser.requests.size(), 1);
        } else {
            RestoreProject(path("Bad.wfbk"), restored, chooser);
            EXPECT_TRUE(chooser.requests.isEmpty());
            EXPECT_EQ(chooser.warnings, QStringList{"Invalid Wrenfold Backup file."});
        }
        EXPECT_TRUE(restored.isEmpty());
        EXPECT_EQ(readFile(path("Life.wfst")), original);
        EXPECT_EQ(chooser.busyDepth, 0);
        EXPECT_TRUE(strayFiles({"Life.wfst", "Bad.wfbk", "Good.wfbk", "Other.wfst"}).isEmpty())
            << strayFiles({"Life.wfst", "Bad.wfbk", "Good.wfbk", "Other.wfst"}).join(", ").toStdString();
    }
}

// A stream that unpacks past the cap (a damaged or crafted backup) stops there and changes nothing.
TEST_F(BackupTest, RestoreStopsAtTheCap)
{
    makeProject(path("Life.wfst"), 3);
    WriteBackupFile(path("Life.wfst"), path("Life.wfbk"), 1.0);
    const qint64 size = QFileInfo(path("Life.wfst")).size();
    const std::optional<TBackupHeader> h = ReadBackupHeader(path("Life.wfbk"));
    ASSERT_TRUE(h);
    writeFile(path("Target.wfst"), "the project to keep");
    try {
        ExtractBackup(path("Life.wfbk"), *h, path("Target.wfst"), size - 1);
        ADD_FAILURE() << "restored past the cap";
    } catch (const EBackupError &e) {
        EXPECT_TRUE(e.Message().contains("unpacks to more than")) << e.what();
    }
    EXPECT_EQ(readFile(path("Target.wfst")), "the project to keep");
    EXPECT_TRUE(strayFiles({"Life.wfst", "Life.wfbk", "Target.wfst"}).isEmpty());

    // At the cap exactly, the project is restored.
    ExtractBackup(path("Life.wfbk"), *h, path("Target.wfst"), size);
    EXPECT_EQ(topicTitles(path("Target.wfst")), (QStringList{"Memory 0", "Memory 1", "Memory 2"}));
}

TEST_F(BackupTest, UnreadableFilesRaise)
{
    ScriptedChooser chooser;
    chooser.answer = path("Life.wfbk");
    QString out;
    EXPECT_THROW(BackupProject(path("Missing.wfst"), out, chooser), EBackupError);
    EXPECT_FALSE(QFile::exists(path("Life.wfbk")));
    EXPECT_THROW(RestoreProject(path("Missing.wfbk"), out, chooser), EBackupError);
    // A target in a folder that does not exist.
    writeFile(path("Life.wfst"), "x");
    EXPECT_THROW(WriteBackupFile(path("Life.wfst"), path("no/such/dir/Life.wfbk"), 1.0), EBackupError);
}

// Fails the k-th write, then the rename, of backup and restore in turn: the file being replaced is
// never damaged and no temporary file is left behind.
TEST_F(BackupTest, InterruptedAtEveryStepLeavesTargetsIntact)
{
    makeProject(path("Life.wfst"), 80);
    const QByteArray content = readFile(path("Life.wfst"));
    WriteBackupFile(path("Life.wfst"), path("Fresh.wfbk"), 3.0);
    const std::optional<TBackupHeader> h = ReadBackupHeader(path("Fresh.wfbk"));
    ASSERT_TRUE(h);
    const QByteArray oldBackup = "an older backup that must survive";
    const QByteArray oldProject = sampleProject(20000).toUpper();

    using Operation = std::function<void()>;
    struct Target {
        const char *name;
        QString file;
        QByteArray before;
        Operation run;
    };
    const Target targets[] = {
        {"backup", path("Old.wfbk"), oldBackup,
         [&] { WriteBackupFile(path("Life.wfst"), path("Old.wfbk"), 4.0); }},
        {"restore", path("Old.wfst"), oldProject,
         [&] { ExtractBackup(path("Fresh.wfbk"), *h, path("Old.wfst")); }},
    };
    for (const Target &t : targets) {
        SCOPED_TRACE(t.name);
        int writesSeen = 0;
        for (int failAt = 1;; ++failAt) {
            writeFile(t.file, t.before);
            int writes = 0;
            bool failedSomething = false;
            {
                HookScope hook([&](TFileStep step, const QString &) {
                    if (step == TFileStep::Write && ++writes == failAt) {
                        failedSomething = true;
                        return false;
                    }
                    return true;
                });
                try {
                    t.run();
                } catch (const EBackupError &) {
                }
            }
            if (!failedSomething) {
                writesSeen = writes;
                break;
            }
            ASSERT_EQ(readFile(t.file), t.before) << "failed at write " << failAt;
            ASSERT_TRUE(strayFiles({"Life.wfst", "Fresh.wfbk", "Old.wfbk", "Old.wfst"}).isEmpty());
        }
        EXPECT_GT(writesSeen, 2);
        // The final rename refused.
        writeFile(t.file, t.before);
        {
            HookScope hook([](TFileStep step, const QString &) { return step != TFileStep::Commit; });
            EXPECT_THROW(t.run(), EBackupError);
        }
        EXPECT_EQ(readFile(t.file), t.before);
        EXPECT_TRUE(strayFiles({"Life.wfst", "Fresh.wfbk", "Old.wfbk", "Old.wfst"}).isEmpty());
    }
    // Unhindered, the restore gives back the project.
    ExtractBackup(path("Fresh.wfbk"), *h, path("Old.wfst"));
    EXPECT_EQ(readFile(path("Old.wfst")), content);
}

// A disk that fills up during a backup or a restore: the message gives the system's reason, the file
// being replaced stays as it was and nothing is left behind. (A full disk that takes a piece into Qt's
// buffer fails only the last flush, which a plain commit of a save file would not notice.)
TEST_F(BackupTest, AFullDiskIsReportedWithTheSystemsReason)
{
    makeProject(path("Life.wfst"), 80);
    {
        // A picture-like document that packs badly, so the backup is large too.
        TWFDataFile df;
        df.Open(path("Life.wfst"));
        QByteArray noise(96 * 1024, '\0');
        QRandomGenerator rng(7);
        for (char &c : noise)
            c = char(rng.bounded(256));
        df.Topics()->GetTopic(0)->SetDocument(noise);
    }
    const QByteArray content = readFile(path("Life.wfst"));
    WriteBackupFile(path("Life.wfst"), path("Life.wfbk"), 3.0);
    const std::optional<TBackupHeader> h = ReadBackupHeader(path("Life.wfbk"));
    ASSERT_TRUE(h);
    // No room at all; room for part of the first piece; room for about half of what is written.
    for (const int room : {0, 3000, -2}) {
        for (const bool restore : {false, true}) {
            const qint64 written = restore ? content.size() : QFileInfo(path("Life.wfbk")).size();
            ASSERT_GT(written, 6000);
            SCOPED_TRACE(std::string(restore ? "restore" : "backup") + " with room for " + std::to_string(room));
            QTemporaryDir full(QDir::tempPath() + QStringLiteral("/full-XXXXXX"));
            ASSERT_TRUE(full.isValid());
            const QString target = full.filePath(restore ? "Old.wfst" : "Old.wfbk");
            const QByteArray before = "the file that was there";
            writeFile(target, before);
            QString message;
            {
                TFullDisk disk(full.path(), room < 0 ? written / -room : room);
                try {
                    if (restore)
                        ExtractBackup(path("Life.wfbk"), *h, target);
                    else
                        WriteBackupFile(path("Life.wfst"), target, 4.0);
                    ADD_FAILURE() << "written on a full disk";
                } catch (const EBackupError &e) {
                    message = e.Message();
                }
            }
            EXPECT_TRUE(message.contains("No space left on device")) << message.toStdString();
            EXPECT_FALSE(message.contains("Unknown error")) << message.toStdString();
            EXPECT_EQ(readFile(target), before);
            EXPECT_EQ(QDir(full.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(target).fileName()});
        }
    }
    EXPECT_EQ(readFile(path("Life.wfst")), content);
}

} // namespace
