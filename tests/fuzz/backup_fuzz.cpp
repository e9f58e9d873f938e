// Restoring a project from a backup file: the header, the inflation of the project into the chosen file,
// and opening what was restored.

#include "FuzzAppInit.h"
#include "ProjectSeeds.h"

#include "store/Backup.h"

namespace {

// Answers every save-file question with Answer and drops warnings, so a restore runs through
// without a user.
class TAnswerChooser : public TBackupChooser
{
public:
    QString Answer;
    QString chooseSaveFile(const TSaveFileRequest &) override { return Answer; }
    void warning(const QString &) override {}
};

// Builds a project with the store's writers and backs it up; when any step throws or fails, the
// seeds made so far are all that is registered.
void addSeeds(TFuzzSeedList &out)
{
    const QString project = FuzzScratchPath(QStringLiteral("seed.wfst"));
    const QString backup = FuzzScratchPath(QStringLiteral("seed.wfbk"));
    if (!MakeFuzzProject(project))
        return;
    try {
        WriteBackupFile(project, backup, 45000.25);
    } catch (const EWFError &) {
        return;
    }
    const QByteArray bytes = ReadFuzzFile(backup);
    out.push_back({QStringLiteral("project.wfbk"), bytes});
    // The same header over an empty project file.
    QFile::resize(project, 0);
    try {
        WriteBackupFile(project, backup, 0);
        out.push_back({QStringLiteral("empty.wfbk"), ReadFuzzFile(backup)});
    } catch (const EWFError &) {
    }
}

TFuzzSeeds seeds(addSeeds);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Made once per process, so every input is written to and restored into the same two scratch
    // paths.
    static const QString backup = FuzzScratchPath(QStringLiteral("input.wfbk"));
    static const QString target = FuzzScratchPath(QStringLiteral("restored.wfst"));
    if (!FuzzWriteFile(backup, FuzzBytes(data, size)))
        return 0;
    // Clears what an earlier input restored, so the file opened below can only come from this
    // input.
    QFile::remove(target);
    TAnswerChooser chooser;
    chooser.Answer = target;
    QString restored;
    try {
        RestoreProject(backup, restored, chooser);
    } catch (const EWFError &) {
        return 0;
    }
    // No restored name means nothing to open.
    if (restored.isEmpty())
        return 0;
    TWFDataFile file;
    try {
        file.Open(restored);
    } catch (const EWFError &) {
        return 0;
    }
    file.Close();
    return 0;
}
