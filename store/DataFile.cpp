#include "store/DataFile.h"

#include "store/Categories.h"
#include "store/Config.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "store/Repositories.h"
#include "store/ToDo.h"
#include "store/Topics.h"
#include "store/Views.h"

#include <QFile>
#include <QFileInfo>

TWFDataFile::TWFDataFile()
    : FDatabase(std::make_unique<TWFDatabase>())
    , FCategories(std::make_unique<TWFCategories>(FDatabase.get()))
    , FConfig(std::make_unique<TWFConfig>(FDatabase.get()))
    , FTopics(std::make_unique<TWFTopics>(FDatabase.get(), FCategories.get()))
    , FToDos(std::make_unique<TWFToDos>(FDatabase.get()))
    , FRepositories(std::make_unique<TWFRepositories>(FDatabase.get()))
    , FViews(std::make_unique<TWFViews>(FDatabase.get(), FCategories.get()))
{
    // Deleting a category unfiles the topics in memory that point at it.
    FCategories->SetTopics(FTopics.get());
}

TWFDataFile::~TWFDataFile()
{
    Close();
    FViews.reset();
    FRepositories.reset();
    FToDos.reset();
    FTopics.reset();
    FConfig.reset();
    FCategories.reset();
    FDatabase.reset();
}

void TWFDataFile::Open(const QString &fileName)
{
    // The settings of the project open now are written first. When that fails the project stays open,
    // so they are not lost without a word: the caller reports it and can try again.
    if (IsOpen() && !saveSettings())
        throw EWFError(QStringLiteral("The settings of %1 could not be saved: %2")
                           .arg(GetFileName(), FDatabase->LastError()));
    abandon();
    const QString real = QFileInfo(fileName).canonicalFilePath();
    const bool existing = !real.isEmpty();
    // A project under a name that SQLite or the clean-up of another project takes for a file of that
    // project's would be deleted as such: it is not opened (nor made) under that name.
    for (const QString &name : existing ? QStringList{fileName, real} : QStringList{fileName})
        if (const QString reserved = ReservedFileName(name, TFileKind::Project, existing); !reserved.isEmpty())
            throw EWFFileRefused(reserved);
    // SQLite would open such a file, then fail its first write for want of room for its journal's name.
    // The real file is checked: the journal is kept beside it, through any link. A missing one is made
    // in a temporary file first, which must fit too.
    if (const QString tooLong = ProjectNameTooLong(existing ? real : fileName, existing); !tooLong.isEmpty())
        throw EWFNameTooLong(tooLong);
    // SQLite reads a journal beside the file before anything else, and deletes one that is not a journal.
    if (const QString own = OwnFileAsJournal(fileName); !own.isEmpty())
        throw EWFFileRefused(own);
    // Temporaries that a creation, compaction or restore of this project left when the process died.
    RemoveStaleTemporaries(fileName);
    if (const QFileInfo link(fileName); link.isSymLink()) // a compaction works beside the real file
        RemoveStaleTemporaries(link.canonicalFilePath());
    if (!QFileInfo::exists(fileName) && !CreateNew(fileName))
        throw EWFError(FDatabase->Replaced() ? FDatabase->LastError() // made, but it would not open
                                             : QStringLiteral("%1 could not be created: %2").arg(fileName, FDatabase->LastError()));
    if (!FDatabase->Open(fileName)) {
        // A sound project that another copy is replacing right now is not called damaged.
        if (FDatabase->OpenWaitedOut())
            throw EWFFileRefused(FDatabase->LastError());
        throw EWFError(FDatabase->LastError());
    }
    FOpened = true;
    try {
        // Loading settings inserts the keys a project lacks. In one transaction, so a project that turns
        // out to be unreadable is left exactly as it was.
        TWFTransaction transaction(*FDatabase);
        if (!transaction.Active())
            throw EWFError(QStringLiteral("%1 cannot be written: %2").arg(fileName, FDatabase->LastError()));
        FDatabase->RemoveUnusedJournal();
        if (!FConfig->Load() || !FCategories->Load() || !FTopics->Load())
            throw EWFError(QStringLiteral("%1 could not be read.").arg(fileName));
        if (!transaction.Commit())
            throw EWFError(QStringLiteral("%1 cannot be written: %2").arg(fileName, FDatabase->LastError()));
    } catch (...) {
        abandon();
        throw;
    }
}

bool TWFDataFile::saveSettings() noexcept
{
    try {
        return FConfig->Save();
    } catch (...) {
        return false;
    }
}

bool TWFDataFile::Close() noexcept
{
    const bool saved = !IsOpen() || saveSettings();
    abandon();
    return saved;
}

void TWFDataFile::clearLists() noexcept
{
    FRepositories->Clear();
    FToDos->Clear();
    FTopics->Clear(); // topics point at categories: they go first
    FCategories->Clear();
}

void TWFDataFile::abandon() noexcept
{
    clearLists();
    FConfig->Reset(); // the next project starts from the defaults, not from this one's settings
    FDatabase->Close();
    FOpened = false;
}

bool TWFDataFile::CreateNew(const QString &fileName)
{
    FDatabase->ClearReplaced();
    if (IsOpen() && !saveSettings())
        return false; // as in Open: the project whose settings could not be saved stays open
    abandon();
    // The tables are made in the temporary file the database builds the project in, so a project
    // whose creation was cut short never stands under the name the user gave.
    const bool made = FDatabase->CreateNew(fileName, [this] {
        TWFTransaction transaction(*FDatabase);
        return transaction.Active() && FConfig->CreateTable() && FCategories->CreateTable() &&
               FTopics->CreateTable() && FToDos->CreateTable() && FRepositories->CreateTable() &&
               FViews->CreateTable() && transaction.Commit();
    });
    FDatabase->Close();
    return made;
}

bool TWFDataFile::IsProjectFile(const QString &fileName)
{
    return TWFDatabase::HasTables(fileName, {QStringLiteral("Config"), QStringLiteral("Categories"),
                                             QStringLiteral("Topics"), QStringLiteral("ToDo"),
                                             QStringLiteral("Repositories"), QStringLiteral("Views")});
}

bool TWFDataFile::Compact()
{
    FDatabase->ClearReplaced();
    if (!IsOpen())
        return false;
    // Rows marked deleted are purged only once nothing stands in the compaction's way.
    return FDatabase->Compact([this] {
        FRepositories->Purge();
        FToDos->Purge();
        FTopics->Purge();
    });
}

bool TWFDataFile::Rename(const QString &newFileName)
{
    FDatabase->ClearReplaced();
    if (!IsOpen())
        return FDatabase->Rename(newFileName); // says that no project is open
    // The settings held in memory go into the copy. A project that cannot be written had none changed.
    return FDatabase->Rename(newFileName, [this] { return IsReadOnly() || saveSettings(); });
}

QString TWFDataFile::GetFileName() const
{
    return FDatabase->FileName();
}

bool TWFDataFile::IsOpen() const
{
    return FOpened && FDatabase->IsConnected();
}

bool TWFDataFile::IsReadOnly() const
{
    return FDatabase->ReadOnly();
}
