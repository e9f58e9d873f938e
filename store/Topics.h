#pragma once
// The topics of a project. Every change made through these objects is written to the Topics table at
// once by one statement, and only when a value really changes; a topic's document is not held in
// memory but read from and written to its Data column on demand, as one zlib stream.

#include "store/Database.h"
#include "store/FlexDates.h"
#include "store/TopicStatus.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TWFCategory;
class TWFCategories;

// A new empty file with an unguessable name in the user's temporary folder; empty when none could be
// made. The caller owns and removes the file.
QString NewTempFileName();

class TWFTopic : public TWFDatabaseItem {
public:
    // Documents beyond this size are neither stored nor unpacked: a damaged or hostile Data value
    // cannot make the program allocate without bound.
    static constexpr qint64 MaxDocumentSize = qint64(256) * 1024 * 1024;

    // An empty, unfiled, not started topic stamped with the current time.
    explicit TWFTopic(TWFDatabase *database = nullptr);

    const QString &Title() const { return FTitle; }
    TWFCategory *Category() const { return FCategory; }
    const TFlexDateRange &DateRange() const { return FDateRange; }
    TTopicStatus Status() const { return FStatus; }
    double Created() const { return FCreated; }   // days since 30 Dec 1899, local time
    double Modified() const { return FModified; } // days since 30 Dec 1899, local time

    // Setters change, when the value differs, the row (when attached to a database) and then memory. A
    // failed write raises EWFDatabaseError and memory keeps the old value.
    void SetCategory(TWFCategory *category);
    void SetStatus(TTopicStatus status);
    // Sets all four header fields with one statement when any of them differs (titles compare
    // case-sensitively, ranges by their keys).
    void Update(const QString &title, TWFCategory *category, const TFlexDateRange &range, TTopicStatus status);

    // The stored document; empty when there is none (or no database / no row). Throws EWFError for a
    // Data value that is not one complete zlib stream, or one that unpacks beyond MaxDocumentSize.
    QByteArray GetDocument() const;
    // Stores document deflated (an empty document empties Data) and stamps Modified. Throws EWFError
    // for a document beyond MaxDocumentSize, EWFDatabaseError when it cannot be stored, and EWFError
    // while DocumentUnreadable() holds: a document that failed to load is never saved over. Nothing
    // happens for a detached topic.
    void SetDocument(const QByteArray &document);
    // The stored document could not be read the last time it was loaded for editing
    // (TWFXml::LoadFromTopic), or could not be unpacked by GetDocument. Cleared by a successful load and
    // by LoadDump, which replaces the document on purpose.
    bool DocumentUnreadable() const { return FDocumentUnreadable; }

    // The header fields and the modification stamp as held in memory. A caller that wrote the topic inside
    // a transaction that was then rolled back puts them back with RestoreMemoryState, so memory shows what
    // the project holds again; nothing is written.
    struct TMemoryState {
        QString Title;
        TWFCategory *Category = nullptr;
        TFlexDateRange DateRange;
        TTopicStatus Status = tsNone;
        double Modified = 0;
    };
    TMemoryState MemoryState() const { return {FTitle, FCategory, FDateRange, FStatus, FModified}; }
    void RestoreMemoryState(const TMemoryState &state);
    // Writes the unpacked document into fileName (a new temporary file when empty) and returns that
    // file open for reading and writing at position 0. A damaged Data value leaves what was unpacked
    // so far. Throws EWFError when the file cannot be created or written.
    std::unique_ptr<QFile> DumpDocument(const QString &fileName) const;
    // Stores the whole content of stream as the document, replacing even one that could not be read;
    // nothing for a null stream.
    void LoadDump(QIODevice *stream);

private:
    friend class TWFTopics;
    friend class TWFXml; // marks a document that failed to load
    friend class TWFImportWriter;
    struct LoadedTag {};
    TWFTopic(TWFDatabase *database, LoadedTag); // fields filled by the loader, no clock read

    QByteArray storedData() const;

    QString FTitle;
    TWFCategory *FCategory = nullptr;
    TFlexDateRange FDateRange;
    TTopicStatus FStatus = tsNone;
    double FCreated = 0;
    double FModified = 0;
    mutable bool FDocumentUnreadable = false;
};

// All topics of a project that are not marked deleted, in ID order after loading.
class TWFTopics : public TWFDatabaseItems {
public:
    // categories: where Load finds each topic's category (may be set later with SetCategories).
    explicit TWFTopics(TWFDatabase *database, TWFCategories *categories = nullptr);

    TWFCategories *Categories() const { return FCategories; }
    void SetCategories(TWFCategories *categories) { FCategories = categories; }

    bool CreateTable() override;
    // Removes the rows the program itself marked deleted (Deleted = 1); other values are left alone.
    void Purge() override;
    // Reads every topic not marked deleted (Deleted other than 1); false without a database. Throws
    // EWFDatabaseError when the query fails. Categories must be loaded first; an unknown category ID gives
    // an unfiled topic.
    bool Load() override;

    TWFTopic *GetTopic(int index) const { return static_cast<TWFTopic *>(GetItem(index)); }
    TWFTopic *FindTopic(qint64 id) { return static_cast<TWFTopic *>(FindByID(id)); }
    // Inserts a row and returns the new topic; null without a database. Raises EWFDatabaseError when no row
    // was stored.
    TWFTopic *Add(const QString &title, TWFCategory *category, const TFlexDateRange &range, TTopicStatus status);
    // Marks the row and its to-do rows deleted; the object is removed and freed in every case.
    // False for null or when a statement failed.
    bool Delete(TWFTopic *topic);
    // Many topics: marks their rows and their to-do rows deleted, in the order of their IDs, each
    // statement prepared once; with stopAtFailure nothing more is written once a topic failed. Returns
    // the topics handed to the database (the one that failed among them), in the order given, and
    // counts those that failed in failed. The objects stay in the list: Free takes them out. progress,
    // when given, hears how many topics have been handed over after each one (tens of thousands take a
    // while, which a window shows).
    std::vector<TWFTopic *> MarkDeleted(const std::vector<TWFTopic *> &topics, bool stopAtFailure, int &failed,
                                        const std::function<void(size_t done)> &progress = {});
    // Takes the topics out of the list and frees them, in one pass over it whatever their number.
    void Free(const std::vector<TWFTopic *> &topics);
    // Unfiles, in memory only, every topic filed under category (which is about to be freed; its
    // rows are cleared by the statement that deletes it).
    void ClearCategory(const TWFCategory *category);

private:
    TWFCategories *FCategories;
};
