#pragma once
// The open project: owns the database connection and every table object of the project store, opens a
// project file (creating it when it does not exist), closes it writing the settings, and compacts it.
// The main window keeps one for the whole run; every other window reaches the project through it.

#include <QString>

#include <memory>

class TWFCategories;
class TWFConfig;
class TWFDatabase;
class TWFRepositories;
class TWFToDos;
class TWFTopics;
class TWFViews;

class TWFDataFile
{
public:
    // Creates the parts in the order Database, Categories, Config, Topics, ToDos, Repositories, Views.
    TWFDataFile();
    // Closes, then frees the parts in the reverse order. Never throws.
    ~TWFDataFile();
    TWFDataFile(const TWFDataFile &) = delete;
    TWFDataFile &operator=(const TWFDataFile &) = delete;

    TWFDatabase *Database() const { return FDatabase.get(); }
    TWFCategories *Categories() const { return FCategories.get(); }
    TWFConfig *Config() const { return FConfig.get(); }
    TWFTopics *Topics() const { return FTopics.get(); }
    TWFToDos *ToDos() const { return FToDos.get(); }
    TWFRepositories *Repositories() const { return FRepositories.get(); }
    TWFViews *Views() const { return FViews.get(); }

    // Closes the current project (saving its settings), creates fileName when no file is there, connects
    // and loads the settings, the categories and the topics. Raises EWFError when the current project's
    // settings cannot be saved: that project then stays open as it was and nothing else happens.
    // Raises EWFError when the file cannot be created, opened or read as a project, and EWFFileRefused
    // (with nothing touched) when its name is one SQLite or the store's clean-up would take for another
    // file's companion (ReservedFileName), when a file of the program's own stands where SQLite keeps its
    // journal (OwnFileAsJournal), or, as EWFNameTooLong, when its name or path is too long for a
    // project; the data file is then closed, nothing was written to the file, and IsOpen() is false.
    void Open(const QString &fileName);
    // When a project is open: writes the settings, empties the lists (topics before the categories they
    // point to), resets the settings in memory to the defaults and disconnects. Harmless on a closed data
    // file. Never throws; false when the settings could not be written (the project is closed anyway).
    bool Close() noexcept;
    // Creates a new project file with its six tables, the "Version" key and the views "Home View" (1) and
    // "Last View" (2), replacing any file of that name, and leaves it closed. The project is built whole
    // in a temporary file beside it and renamed into place, so the name never holds a project only partly
    // made. False when any step failed; the name then holds what it held before, unless
    // Database()->Replaced() says that the project was made whole and only opening it failed. False, with
    // nothing done, when the project open now cannot save its settings (it stays open).
    bool CreateNew(const QString &fileName);
    // Removes the rows marked deleted and rewrites the open project's file without free space. The
    // objects in memory stay valid; the settings are not saved. False on failure: the file is as it was,
    // unless Database()->Replaced() says that it was compacted and only opening it again failed. Either
    // way the project may then no longer be open (IsOpen()), when its file would not open again. A
    // project that another connection has open (another copy of the program) is refused before any row
    // is removed.
    bool Compact();

    // Gives the open project the name newFileName, replacing any file of that name, with its settings
    // written first; the project is open under the new name afterwards, its objects in memory still
    // valid. The file under the old name is removed only once the project is open under the new one.
    // False when the project is not open or anything failed: it is then still open under its old name
    // and Database()->LastError() says why (see TWFDatabase::Rename).
    bool Rename(const QString &newFileName);

    // True when fileName is an SQLite database holding the six tables of a project. Reads the file
    // only; for checking a file before it is put in place of a project.
    static bool IsProjectFile(const QString &fileName);

    // The open project's path, and still the last one after Close.
    QString GetFileName() const;
    bool IsOpen() const;
    bool IsReadOnly() const;

private:
    bool saveSettings() noexcept;
    void clearLists() noexcept;
    void abandon() noexcept; // closes without writing anything; the settings in memory are reset

    std::unique_ptr<TWFDatabase> FDatabase;
    std::unique_ptr<TWFCategories> FCategories;
    std::unique_ptr<TWFConfig> FConfig;
    std::unique_ptr<TWFTopics> FTopics;
    std::unique_ptr<TWFToDos> FToDos;
    std::unique_ptr<TWFRepositories> FRepositories;
    std::unique_ptr<TWFViews> FViews;
    bool FOpened = false;
};
