/*
 * Keeps a project's topics in memory in step with the Topics table. TWFTopics::Load builds the
 * list from live rows, Add inserts a row before the object joins the list, and the TWFTopic
 * setters write the row first and change memory after. Documents stay in the Data column:
 * GetDocument, SetDocument, DumpDocument and LoadDump unpack or pack it on each call, and
 * FDocumentUnreadable, set when unpacking fails, makes SetDocument refuse to overwrite that value.
 * Deletion takes two steps, MarkDeleted flagging topic and to-do rows and Free dropping the
 * objects; Delete does both for one topic.
 */
#include "store/Topics.h"

#include "store/Categories.h"
#include "store/ZlibStreams.h"

#include <QDir>
#include <QIODevice>
#include <QTemporaryFile>

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace {

// 0 is the stored Category of an unfiled topic; Load maps it back to null.
qint64 categoryID(const TWFCategory *category)
{
    return category ? category->ID : 0;
}

// A column the program writes as one byte. A value outside a byte (written by another tool, or a damaged
// file) is an unknown value like any other, not its low 8 bits: 261 must not read as 5.
uint8_t storedByte(qint64 value, uint8_t unknown)
{
    return value >= 0 && value <= 255 ? uint8_t(value) : unknown;
}

} // namespace

QString NewTempFileName()
{
    // QTemporaryFile fills the XXXXXX with random characters and creates the file on open, so the
    // name is already taken when it is returned.
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("~XXXXXX")));
    // Without this the file would be removed when file leaves scope, handing back a name with no
    // file behind it.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    const QString name = file.fileName();
    file.close();
    return name;
}

// ---------------------------------------------------------------------------------------------------

TWFTopic::TWFTopic(TWFDatabase *database)
    : TWFDatabaseItem(database)
    , FDateRange(ClearedFlexDateRange())
{
    // One clock read for both stamps, so a new topic's Created equals its Modified.
    FCreated = FModified = NowDays();
}

// Skips the clock read and the cleared date range; Load sets every field from the row.
TWFTopic::TWFTopic(TWFDatabase *database, LoadedTag)
    : TWFDatabaseItem(database)
{
}

void TWFTopic::SetCategory(TWFCategory *category)
{
    // An unchanged value writes nothing, so Modified is not bumped by a call that changes nothing.
    if (category == FCategory)
        return;
    // Written first: when the row cannot be written, memory keeps the value the row still has.
    const double modified = NowDays();
    WriteRow(QStringLiteral("UPDATE Topics SET Category=?, Modified=? WHERE ID=?"),
             {categoryID(category), modified, ID});
    FCategory = category;
    FModified = modified;
}

void TWFTopic::SetStatus(TTopicStatus status)
{
    if (status == FStatus)
        return;
    const double modified = NowDays();
    // As in SetCategory, a throwing WriteRow leaves FStatus and FModified as they were.
    WriteRow(QStringLiteral("UPDATE Topics SET Status=?, Modified=? WHERE ID=?"),
             {TopicStatusToByte(status), modified, ID});
    FStatus = status;
    FModified = modified;
}

void TWFTopic::Update(const QString &title, TWFCategory *category, const TFlexDateRange &range, TTopicStatus status)
{
    // Ranges count as equal when CompareFlexDateRanges gives 0; titles compare exactly, so a
    // change of case alone is written.
    if (title == FTitle && category == FCategory && CompareFlexDateRanges(range, FDateRange) == 0 && status == FStatus)
        return;
    const double modified = NowDays();
    // A detached topic skips the statement but still takes the new values in memory.
    if (Database) {
        TFlexDateKey startKey = EmptyDateKey;
        TFlexDateKey endKey = EmptyDateKey;
        uint8_t rangeType = 0;
        FlexDateRangeToKeys(range, startKey, endKey, rangeType);
        // The stored title goes through TextValue(title, 255) while FTitle keeps title as given.
        WriteRow(QStringLiteral("UPDATE Topics SET Title=?, DateStart=?, DateEnd=?, DateMods=?, "
                                "Category=?, Status=?, Modified=? WHERE ID=?"),
                 {TWFDatabase::TextValue(title, 255), qint64(startKey), qint64(endKey), rangeType,
                  categoryID(category), TopicStatusToByte(status), modified, ID});
    }
    FTitle = title;
    FCategory = category;
    FDateRange = range;
    FStatus = status;
    FModified = modified;
}

void TWFTopic::RestoreMemoryState(const TMemoryState &state)
{
    // Writes nothing and leaves FCreated and ID alone: only the fields Update and the setters
    // change are put back.
    FTitle = state.Title;
    FCategory = state.Category;
    FDateRange = state.DateRange;
    FStatus = state.Status;
    FModified = state.Modified;
}

QByteArray TWFTopic::storedData() const
{
    // A detached topic has no row, so it reads as having no document.
    if (!Database)
        return {};
    auto query = Database->OpenQuery(QStringLiteral("SELECT Data FROM Topics WHERE ID=?"), {ID});
    return query->Eof() ? QByteArray() : query->AsBlob(0);
}

QByteArray TWFTopic::GetDocument() const
{
    const QByteArray data = storedData();
    // An empty Data never reaches ZlibInflate, so it never marks the topic unreadable.
    if (data.isEmpty())
        return {};
    try {
        return ZlibInflate(data, MaxDocumentSize);
    } catch (const EWFCompressionError &) {
        // The mark is set before the exception leaves, so a later SetDocument refuses to replace
        // the damaged value; mutable lets this const read record it.
        FDocumentUnreadable = true;
        throw;
    }
}

void TWFTopic::SetDocument(const QByteArray &document)
{
    if (!Database)
        return;
    // Checked before anything else, so even an empty document cannot clear a damaged value;
    // LoadDump clears the flag first to get past this.
    if (FDocumentUnreadable)
        throw EWFError(QStringLiteral("The stored document of \"%1\" could not be read, so it is kept as it is "
                                      "and not replaced.")
                           .arg(FTitle));
    // The same bound GetDocument and DumpDocument unpack to, so any document stored here can be
    // read back.
    if (document.size() > MaxDocumentSize)
        throw EWFError(QStringLiteral("The document is too large to store (%1 bytes).").arg(document.size()));
    // An empty document binds an empty array, which GetDocument reads back as no document.
    const QByteArray data = document.isEmpty() ? QByteArray() : ZlibDeflate(document, ZlibLevel);
    const double now = NowDays();
    // A document that was not stored must not pass for saved: the writer's text would be lost unseen.
    WriteRow(QStringLiteral("UPDATE Topics SET Data=?, Modified=? WHERE ID=?"), {data, now, ID});
    // Modified moves only when a row was changed; with no row for this ID nothing is stamped.
    if (Database->Changes() > 0)
        FModified = now;
}

std::unique_ptr<QFile> TWFTopic::DumpDocument(const QString &fileName) const
{
    // An empty fileName asks for a fresh temporary name; an empty answer means no file could be
    // made.
    const QString name = fileName.isEmpty() ? NewTempFileName() : fileName;
    if (name.isEmpty())
        throw EWFError(QStringLiteral("No temporary file could be created."));
    auto file = std::make_unique<QFile>(name);
    // Truncate empties an existing file, so a shorter document leaves no old tail behind.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw EWFError(QStringLiteral("%1 could not be created: %2").arg(name, file->errorString()));
    // A dump cut short by a full disk would be read back as the whole document.
    const auto writeFailed = [&] {
        return EWFError(QStringLiteral("%1 could not be created: %2").arg(name, file->errorString()));
    };
    const QByteArray data = storedData();
    if (!data.isEmpty()) {
        try {
            // Bytes go to the file as they are unpacked; the EWFError a short write throws is not
            // caught below and leaves through ZlibInflate.
            ZlibInflate(data, MaxDocumentSize, [&](const char *bytes, qsizetype size) {
                if (file->write(bytes, size) != size)
                    throw writeFailed();
            });
        } catch (const EWFCompressionError &) {
            // What was unpacked before the damage is kept: the dump exists to look at such documents.
        }
    }
    // The flush reports a full disk that the buffered writes above may not have.
    if (!file->flush())
        throw writeFailed();
    // Rewound so the caller reads from the first byte without seeking.
    file->seek(0);
    return file;
}

void TWFTopic::LoadDump(QIODevice *stream)
{
    if (!stream)
        return;
    stream->seek(0);
    // One byte past the limit is read, so a stream of MaxDocumentSize + 1 bytes reaches
    // SetDocument too large and is refused instead of being cut to the limit and stored as if
    // whole.
    const QByteArray document = stream->read(MaxDocumentSize + 1);
    const bool unreadable = FDocumentUnreadable;
    FDocumentUnreadable = false; // a dump replaces the document on purpose
    try {
        SetDocument(document);
    } catch (...) {
        // A refused or failed store puts the flag back, so a damaged document stays protected
        // after a failed dump load.
        FDocumentUnreadable = unreadable;
        throw;
    }
    stream->seek(0);
}

// ---------------------------------------------------------------------------------------------------

TWFTopics::TWFTopics(TWFDatabase *database, TWFCategories *categories)
    : TWFDatabaseItems(database)
    , FCategories(categories)
{
}

bool TWFTopics::CreateTable()
{
    if (!FDatabase)
        return false;
    // A row inserted without dates gets EmptyDateKey in DateStart and DateEnd.
    return FDatabase->Execute(
               QStringLiteral("CREATE TABLE Topics (ID INTEGER PRIMARY KEY AUTOINCREMENT, Category INTEGER DEFAULT 0, "
                              "Deleted INTEGER DEFAULT 0, Status INTEGER DEFAULT 0, Title TEXT, "
                              "DateStart INTEGER DEFAULT %1, DateEnd INTEGER DEFAULT %1, DateMods INTEGER DEFAULT 0, "
                              "Created REAL DEFAULT %2, Modified REAL DEFAULT %2, Data BLOB )")
                   .arg(EmptyDateKey)
                   .arg(QLatin1String(NowDaysDefault)))
        && FDatabase->Execute(QStringLiteral("CREATE INDEX idxTDeleted ON Topics (Deleted)"));
}

void TWFTopics::Purge()
{
    // Only 1 is purged, matching Load, which keeps every other value live.
    if (FDatabase)
        FDatabase->Execute(QStringLiteral("DELETE FROM Topics WHERE Deleted = 1"));
}

bool TWFTopics::Load()
{
    TWFDatabaseItems::Load();
    if (!FDatabase)
        return false;
    // Only the program's own mark (1) hides a topic: any other value (text or a number written by another
    // tool) leaves it live, so it is neither hidden nor purged. "+Deleted" keeps SQLite off the Deleted
    // index: nearly every row is live, so one walk of the table in ID order is about twice as fast as an
    // index lookup per row followed by a sort.
    auto query = FDatabase->OpenQuery(
        QStringLiteral("SELECT ID, Title, DateStart, DateEnd, DateMods, Category, Status, Created, Modified "
                       "FROM Topics WHERE +Deleted IS NOT 1 ORDER BY ID"));
    for (; !query->Eof(); query->Next()) {
        // LoadedTag skips the constructor's clock read; every field is set from the row.
        auto topic = std::unique_ptr<TWFTopic>(new TWFTopic(FDatabase, TWFTopic::LoadedTag{}));
        topic->ID = query->AsInt64(0);
        topic->FTitle = query->AsString(1);
        topic->FDateRange = KeysToFlexDateRange(query->AsInt64(2), query->AsInt64(3),
                                                storedByte(query->AsInt64(4), RangeTypeToByte(rtSingle)));
        const int64_t category = query->AsInt64(5);
        // FindByID is asked only for a nonzero ID with a category list present; otherwise the
        // topic stays unfiled.
        if (category != 0 && FCategories)
            topic->FCategory = FCategories->FindByID(category);
        // A Status outside a byte reads as not started, as does any byte other than 100, 200 or
        // 255.
        topic->FStatus = ByteToTopicStatus(storedByte(query->AsInt64(6), TopicStatusToByte(tsNone)));
        topic->FCreated = query->AsDouble(7);
        topic->FModified = query->AsDouble(8);
        // The list takes ownership; rows arrive in ID order, so the list ends up in ID order.
        TWFDatabaseItems::Add(topic.release());
    }
    return true;
}

TWFTopic *TWFTopics::Add(const QString &title, TWFCategory *category, const TFlexDateRange &range, TTopicStatus status)
{
    if (!FDatabase)
        return nullptr;
    // The constructor stamps Created and Modified now, and those are the values inserted, so row
    // and memory agree.
    auto topic = std::make_unique<TWFTopic>(FDatabase);
    topic->FTitle = title;
    topic->FCategory = category;
    topic->FDateRange = range;
    topic->FStatus = status;
    TFlexDateKey startKey = EmptyDateKey;
    TFlexDateKey endKey = EmptyDateKey;
    uint8_t rangeType = 0;
    FlexDateRangeToKeys(range, startKey, endKey, rangeType);
    // A failed insert throws before the object joins the list; the unique_ptr then frees it.
    if (!FDatabase->Execute(QStringLiteral("INSERT INTO Topics (Title, DateStart, DateEnd, DateMods, Category, Status, "
                                           "Created, Modified) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                            {TWFDatabase::TextValue(title, 255), qint64(startKey), qint64(endKey), rangeType,
                             categoryID(category), TopicStatusToByte(status), topic->FCreated, topic->FModified}))
        throw EWFDatabaseError(FDatabase->LastError());
    const int64_t id = FDatabase->LastInsertID();
    // A nonpositive ID means no row was given: AUTOINCREMENT IDs start at 1.
    if (id <= 0)
        throw EWFDatabaseError(QStringLiteral("The new topic was given no row."));
    topic->ID = id;
    TWFTopic *result = topic.get();
    TWFDatabaseItems::Add(topic.release());
    return result;
}

bool TWFTopics::Delete(TWFTopic *topic)
{
    if (!topic)
        return false;
    int failed = 0;
    // Free runs whatever MarkDeleted reported, so the object leaves the list even when its row
    // stayed unmarked; the return value tells the caller.
    MarkDeleted({topic}, true, failed);
    Free({topic});
    return failed == 0;
}

std::vector<TWFTopic *> TWFTopics::MarkDeleted(const std::vector<TWFTopic *> &topics, bool stopAtFailure, int &failed,
                                               const std::function<void(size_t done)> &progress)
{
    // Without a database the statements stay null and every topic counts as failed.
    std::unique_ptr<TWFStatement> markTopic, markToDo;
    if (FDatabase && !topics.empty()) {
        markTopic = FDatabase->Prepare(QStringLiteral("UPDATE Topics SET Deleted=1 WHERE ID=?"));
        markToDo = FDatabase->Prepare(QStringLiteral("UPDATE ToDo SET Deleted=1 WHERE Topic=?"));
    }
    // In the order of the rows in the file: in the order of the list, each row lies on a page of its own
    // anywhere in a file larger than the database's cache, which then writes and reads pages back and
    // forth for every topic.
    std::vector<size_t> order(topics.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorting indexes leaves the caller's vector untouched; stable_sort keeps equal IDs in given
    // order and null entries sort as ID 0, first: IDs [30, 10, null] give order [2, 1, 0].
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const qint64 x = topics[a] ? topics[a]->ID : 0, y = topics[b] ? topics[b]->ID : 0;
        return x < y;
    });
    // Records which entries reached the loop, so the result comes back in the caller's order
    // rather than ID order.
    std::vector<char> handed(topics.size(), 0);
    size_t done = 0;
    for (const size_t i : order) {
        // Set before the statements run, so the topic that fails is in the result too.
        handed[i] = 1;
        const TWFTopic *topic = topics[i];
        // The topic row is marked before its to-do rows: a failed topic statement skips the to-do
        // statement, while a to-do failure leaves the topic row already marked.
        const bool ok = topic && markTopic && markToDo && markTopic->BindInt64(1, topic->ID) && markTopic->Run() &&
                        markToDo->BindInt64(1, topic->ID) && markToDo->Run();
        // Failed topics count toward progress as well.
        if (progress)
            progress(++done);
        if (!ok) {
            ++failed;
            // Every topic later in ID order is left unmarked and out of the result.
            if (stopAtFailure)
                break;
        }
    }
    std::vector<TWFTopic *> result;
    result.reserve(topics.size());
    for (size_t i = 0; i < topics.size(); ++i)
        if (handed[i])
            result.push_back(topics[i]);
    return result;
}

void TWFTopics::Free(const std::vector<TWFTopic *> &topics)
{
    // One topic goes straight to Remove without building a set.
    if (topics.size() == 1) {
        Remove(topics.front());
        return;
    }
    // The set gives one lookup per list item, so the pass stays linear in the list's size however
    // many topics go.
    const std::unordered_set<const TWFDatabaseItem *> going(topics.begin(), topics.end());
    RemoveIf([&](const TWFDatabaseItem *item) { return going.count(item) > 0; });
}

void TWFTopics::ClearCategory(const TWFCategory *category)
{
    if (!category)
        return;
    // Pointers are compared, so only topics holding this exact object are unfiled; nothing is
    // written.
    for (int i = 0; i < Count(); ++i) {
        TWFTopic *topic = GetTopic(i);
        if (topic->FCategory == category)
            topic->FCategory = nullptr;
    }
}
