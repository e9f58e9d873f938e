#pragma once
// The one way an import (genealogy, text, event packs) writes topics into a project. A run is one
// transaction; each topic goes in with its document inside a savepoint of its own, so a topic is never
// stored without its document. A topic that fails is rolled back to its savepoint and the run goes on;
// the caller decides whether to stop. When SQLite itself rolls the whole transaction back (disk full,
// I/O error) or the commit fails, the run is lost: the project's lists in memory are reloaded from
// the file so they show exactly what it holds, and Aborted() tells the caller to say so.
//
// Statements are kept prepared and the compressor is reused for the whole run: an import writes
// hundreds of thousands of small topics.

#include "store/FlexDates.h"
#include "store/TopicStatus.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TWFCategory;
class TWFDataFile;
class TWFStatement;
class TWFTopic;
class TZlibDeflater;

class TWFImportWriter {
public:
    explicit TWFImportWriter(TWFDataFile &dataFile);
    // Rolls back a run that was begun and not committed, reloading the lists.
    ~TWFImportWriter();
    TWFImportWriter(const TWFImportWriter &) = delete;
    TWFImportWriter &operator=(const TWFImportWriter &) = delete;

    // Opens the run's transaction; false (Message() says why) when the project is not open or
    // cannot be written, or a transaction is already open.
    bool Begin();
    // A new category inside the run; null when it could not be stored.
    TWFCategory *AddCategory(const QString &title);
    // One topic with its document (an empty document stores none), stamped now. The new topic is in
    // the project's topic list afterwards. Null when it failed: nothing of it stays in the file or in
    // memory, Failed() counts it, and the run can go on unless Aborted().
    TWFTopic *AddTopic(const QString &title, TWFCategory *category, const TFlexDateRange &range,
                       TTopicStatus status, const QByteArray &document);
    // Runs step inside a savepoint (it may use the store's own transactions, which join the run).
    // False, with the step's writes rolled back, when it returns false or throws EWFError.
    bool RunStep(const std::function<bool()> &step, const QString &failureText);
    // Ends the run; false when the commit failed, which loses the run (Aborted()).
    bool Commit();

    bool Active() const { return FActive; }
    bool Aborted() const { return FAborted; }
    int Added() const { return int(FAddedIDs.size()); }
    int Failed() const { return FFailed; }
    // The topics stored, in order; after an abort they are gone from file and memory alike.
    const std::vector<qint64> &AddedIDs() const { return FAddedIDs; }
    // The failures of the run, one line each, for the user.
    const QStringList &Messages() const { return FMessages; }

private:
    bool savepoint();
    bool release();
    void rollbackToSavepoint();
    // After a failed statement: true when SQLite has ended the whole transaction.
    bool lostTransaction();
    void abort(const QString &message);
    void reloadLists();
    double stamp();

    TWFDataFile &FDataFile;
    std::unique_ptr<TWFStatement> FInsert, FSavepoint, FRelease, FRollbackTo;
    std::unique_ptr<TZlibDeflater> FDeflater;
    bool FActive = false;
    bool FAborted = false;
    int FFailed = 0;
    std::vector<qint64> FAddedIDs;
    QStringList FMessages;
    double FStamp = 0;
    qint64 FStampAt = -1;
};
