/*
 * Writes an import into the open project as one database transaction, giving each category, topic
 * or caller step its own savepoint so that a failed item is undone alone while the run goes on.
 * Begin prepares the statements and opens the transaction. AddCategory, AddTopic and RunStep then
 * each set the savepoint, write, and release it or roll back to it, and Commit ends the run. When
 * the transaction is lost or the commit fails, abort rolls everything back, records a message,
 * clears FAddedIDs and reloads the lists from the file. An aborted writer refuses a later Begin.
 */
#include "store/ImportWriter.h"

#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/Topics.h"
#include "store/ZlibStreams.h"

#include <QElapsedTimer>

#include <limits>

namespace {

// Topics of one run are stamped with a clock read at most this often: reading the local time for
// each of several hundred thousand topics would cost more than storing them.
constexpr qint64 StampIntervalMs = 50;

// One clock shared by every writer, started on first use; only differences between its readings
// are used.
QElapsedTimer &runClock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock;
}

} // namespace

TWFImportWriter::TWFImportWriter(TWFDataFile &dataFile)
    : FDataFile(dataFile)
{
}

// A writer destroyed while still active, without Commit, rolls back quietly, adding no message,
// and reloads the lists so that topics added in memory disappear again.
TWFImportWriter::~TWFImportWriter()
{
    if (FActive) {
        TWFDatabase *db = FDataFile.Database();
        FActive = false;
        if (db->InTransaction())
            db->Rollback();
        reloadLists();
    }
}

// Each refusal leaves the writer inactive and explains itself in FMessages.
bool TWFImportWriter::Begin()
{
    TWFDatabase *db = FDataFile.Database();
    if (FActive || FAborted) {
        FMessages << QStringLiteral("An import is already under way.");
        return false;
    }
    if (!FDataFile.IsOpen() || !db->IsConnected()) {
        FMessages << QStringLiteral("No project is open.");
        return false;
    }
    if (db->InTransaction()) {
        FMessages << QStringLiteral("The project is busy with other changes.");
        return false;
    }
    FInsert = db->Prepare(QStringLiteral("INSERT INTO Topics (Title, DateStart, DateEnd, DateMods, Category, Status, "
                                         "Created, Modified, Data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    FSavepoint = db->Prepare(QStringLiteral("SAVEPOINT wf_import_item"));
    FRelease = db->Prepare(QStringLiteral("RELEASE wf_import_item"));
    FRollbackTo = db->Prepare(QStringLiteral("ROLLBACK TO wf_import_item"));
    if (!FInsert || !FSavepoint || !FRelease || !FRollbackTo || !db->BeginTransaction()) {
        FMessages << QStringLiteral("The project cannot be written: %1").arg(db->LastError());
        FInsert.reset();
        return false;
    }
    FDeflater = std::make_unique<TZlibDeflater>();
    FActive = true;
    return true;
}

// A negative FStampAt forces a first reading. Calls at 0, 30 and 60 ms return the stamp read at 0
// for the first two and a fresh one at 60.
double TWFImportWriter::stamp()
{
    const qint64 now = runClock().elapsed();
    if (FStampAt < 0 || now - FStampAt >= StampIntervalMs) {
        FStamp = NowDays();
        FStampAt = now;
    }
    return FStamp;
}

bool TWFImportWriter::lostTransaction()
{
    return !FDataFile.Database()->InTransaction();
}

// A failed SAVEPOINT aborts the whole import only when the transaction itself is gone; otherwise
// the caller treats it as a failure of its item.
bool TWFImportWriter::savepoint()
{
    if (FSavepoint->Run())
        return true;
    if (lostTransaction())
        abort(FDataFile.Database()->LastError());
    return false;
}

bool TWFImportWriter::release()
{
    return FRelease->Run();
}

void TWFImportWriter::rollbackToSavepoint()
{
    // Undo the item's writes, then drop the savepoint itself; the transaction stays open.
    if (!lostTransaction()) {
        FRollbackTo->Run();
        FRelease->Run();
    }
}

// Setting FAborted makes Begin refuse any further run with this writer.
void TWFImportWriter::abort(const QString &message)
{
    FActive = false;
    FAborted = true;
    TWFDatabase *db = FDataFile.Database();
    if (db->InTransaction())
        db->Rollback();
    FMessages << QStringLiteral("The import could not be written and nothing of it was kept: %1").arg(message);
    FAddedIDs.clear();
    reloadLists();
}

void TWFImportWriter::reloadLists()
{
    // The lists must show exactly what the file holds. Topics point at categories, so they go first.
    FInsert.reset();
    FSavepoint.reset();
    FRelease.reset();
    FRollbackTo.reset();
    // If loading fails, the topic list is left empty rather than partly filled.
    try {
        FDataFile.Topics()->Clear();
        FDataFile.Categories()->Load();
        FDataFile.Config()->Load();
        FDataFile.Topics()->Load();
    } catch (const EWFError &e) {
        FDataFile.Topics()->Clear();
        FMessages << QStringLiteral("The project could not be read again: %1").arg(e.Message());
    }
}

// A null category or a failed release both lead to the rollback path; the category made in memory
// is removed so the list matches the rows the savepoint rollback leaves.
TWFCategory *TWFImportWriter::AddCategory(const QString &title)
{
    if (!FActive || !savepoint())
        return nullptr;
    TWFCategory *category = FDataFile.Categories()->Add(title);
    if (category && release())
        return category;
    const QString error = FDataFile.Database()->LastError();
    if (lostTransaction()) {
        abort(error);
        return nullptr;
    }
    if (category)
        FDataFile.Categories()->Remove(category);
    rollbackToSavepoint();
    FMessages << QStringLiteral("The category \"%1\" could not be added: %2").arg(title, error);
    return nullptr;
}

// The size check and the deflation come before the savepoint, so these failures leave the database
// untouched. Every failure of an item counts in FFailed, but an abort does not.
TWFTopic *TWFImportWriter::AddTopic(const QString &title, TWFCategory *category, const TFlexDateRange &range,
                                    TTopicStatus status, const QByteArray &document)
{
    if (!FActive)
        return nullptr;
    auto failed = [&](const QString &why) -> TWFTopic * {
        ++FFailed;
        FMessages << QStringLiteral("\"%1\" could not be added: %2").arg(title, why);
        return nullptr;
    };
    if (document.size() > TWFTopic::MaxDocumentSize)
        return failed(QStringLiteral("its document is too large."));
    QByteArray data;
    try {
        if (!document.isEmpty())
            data = FDeflater->Deflate(document);
    } catch (const EWFError &e) {
        return failed(e.Message());
    }
    if (!savepoint())
        return FAborted ? nullptr : failed(FDataFile.Database()->LastError());

    TWFDatabase *db = FDataFile.Database();
    TFlexDateKey startKey = EmptyDateKey;
    TFlexDateKey endKey = EmptyDateKey;
    uint8_t rangeType = 0;
    FlexDateRangeToKeys(range, startKey, endKey, rangeType);
    const double now = stamp();
    FInsert->BindText(1, TWFDatabase::CutText(title, 255));
    FInsert->BindInt64(2, startKey);
    FInsert->BindInt64(3, endKey);
    FInsert->BindInt64(4, rangeType);
    FInsert->BindInt64(5, category ? category->ID : 0);
    FInsert->BindInt64(6, TopicStatusToByte(status));
    FInsert->BindDouble(7, now);
    FInsert->BindDouble(8, now);
    FInsert->BindBlob(9, data);
    using TopicID = decltype(TWFTopic::ID);
    bool ok = FInsert->Run();
    const int64_t id = ok ? db->LastInsertID() : 0;
    // An id outside the range of TWFTopic::ID is treated as a failed insert, and the item's row is
    // rolled back.
    ok = ok && id > 0 && id <= std::numeric_limits<TopicID>::max() && release();
    if (!ok) {
        const QString error = db->LastError();
        if (lostTransaction()) {
            abort(error);
            return nullptr;
        }
        rollbackToSavepoint();
        return failed(error);
    }
    // The topic object is built from the values just bound rather than read back; created and
    // modified share one stamp.
    auto topic = std::unique_ptr<TWFTopic>(new TWFTopic(db, TWFTopic::LoadedTag{}));
    topic->ID = TopicID(id);
    topic->FTitle = title;
    topic->FCategory = category;
    topic->FDateRange = range;
    topic->FStatus = status;
    topic->FCreated = topic->FModified = now;
    TWFTopic *result = topic.get();
    FDataFile.Topics()->TWFDatabaseItems::Add(topic.release());
    FAddedIDs.push_back(qint64(id));
    return result;
}

// The step runs inside its own savepoint. An EWFError it throws is caught and gives the message; a
// plain false takes the database error only if it changed during the step, else failureText stands
// alone.
bool TWFImportWriter::RunStep(const std::function<bool()> &step, const QString &failureText)
{
    if (!FActive || !savepoint())
        return false;
    bool ok = false;
    QString error;
    // The database keeps its last failure until the next one: only a new one belongs to this step.
    const QString earlierError = FDataFile.Database()->LastError();
    try {
        ok = step();
    } catch (const EWFError &e) {
        error = e.Message();
    }
    if (ok && release())
        return true;
    if (error.isEmpty() && FDataFile.Database()->LastError() != earlierError)
        error = FDataFile.Database()->LastError();
    if (lostTransaction()) {
        abort(error);
        return false;
    }
    rollbackToSavepoint();
    FMessages << (error.isEmpty() ? failureText : failureText + QStringLiteral(": ") + error);
    return false;
}

// A failed commit aborts, so nothing of the run is kept and the lists are reloaded.
bool TWFImportWriter::Commit()
{
    if (!FActive)
        return false;
    TWFDatabase *db = FDataFile.Database();
    FInsert.reset();
    FSavepoint.reset();
    FRelease.reset();
    FRollbackTo.reset();
    if (db->Commit()) {
        FActive = false;
        return true;
    }
    abort(db->LastError());
    return false;
}
