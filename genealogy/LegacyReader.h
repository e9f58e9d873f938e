#pragma once
// The Legacy reader: places, temples, event types with their sentences, individuals with their vital and
// church events, families, children and all other events of a Legacy family file, into the genealogy
// model. The reader asks a row source for some columns of a table and walks the rows as texts; the
// source for a family file on disc reads the Jet database (kept apart from the reading logic so that
// the logic can be exercised over rows held in memory).

#include "genealogy/GenDB.h"
#include "genealogy/GenFixedEventTypes.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

#include <memory>
#include <stdexcept>

// Rows of texts from one table at a time. A NULL reads as an empty text. Errors (a missing table or
// column, a damaged file) are thrown as std::runtime_error with a message for the user.
class TLegacyRowSource
{
public:
    virtual ~TLegacyRowSource() = default;
    // Starts on the given columns of a table; the rows hold them in this order.
    virtual void Open(const QString &table, const QStringList &columns) = 0;
    // The next row; false after the last.
    virtual bool Next(QStringList &row) = 0;
    // How many values of the rows given so far were longer than the source can give, and were cut.
    virtual int CutValues() const { return 0; }
};

// Tables held in memory.
class TLegacyMemorySource : public TLegacyRowSource
{
public:
    struct TTable {
        QStringList Columns;
        QList<QStringList> Rows;
    };
    void AddTable(const QString &name, const QStringList &columns, const QList<QStringList> &rows = {});
    void RemoveTable(const QString &name) { FTables.remove(name.toLower()); }
    void Open(const QString &table, const QStringList &columns) override;
    bool Next(QStringList &row) override;

private:
    QHash<QString, TTable> FTables; // by name in lower case (Jet names are case-insensitive)
    QString FOpen; // the table being walked, by key
    QList<int> FPositions;
    int FRow = 0;
};

// The helper program's output for one table (see genealogy/jetrows/JetRows.cpp), parsed with caps on
// what it may hold: the helper reads a file from outside and may be cut short or fail at any point.
struct TJetRows {
    // The longest value the helper sends: a memo of the most the library reads, as UTF-8.
    static constexpr qsizetype MaxValueBytes = 64 * 1024 * 1024;
    static constexpr qsizetype MaxRows = 2000000;
    static constexpr qsizetype MaxStreamBytes = qsizetype(512) * 1024 * 1024;

    QList<QStringList> Rows;
    int CutValues = 0;   // values the helper marked as cut at the longest it can give
    bool Ended = false;  // the end mark arrived
    char FailCode = 0;   // the helper's failure: 1 not a Jet file, 2 no such table, 3 no such column
    QString FailName;
    // False (with a message) for a stream that breaks the format or a cap.
    bool Parse(QByteArrayView data, int columns, QString &error);
};

// Rows of a Jet database on disc, read by the helper program beside the program, one table per run.
// A run that stays silent too long, or outlasts the deadline its file's size allows (a helper that
// trickles a byte now and then), is ended and the file reported as damaged; one the user cancels is
// ended too, and the read stops without a message.
class TJetRowSource : public TLegacyRowSource
{
public:
    static constexpr int TimeoutMs = 30000; // without any output
    static constexpr qint64 DeadlineBaseMs = 60000; // a run's whole time: this, and DeadlinePerMBMs
    static constexpr qint64 DeadlinePerMBMs = 10000; // for each megabyte of the file

    // cancelled is asked every few moments while the helper runs; true ends the run.
    explicit TJetRowSource(const QString &fileName, std::function<bool()> cancelled = {});
    void Open(const QString &table, const QStringList &columns) override;
    bool Next(QStringList &row) override;
    int CutValues() const override { return FCutValues; }

    // Where the helper is looked for: beside the running program (HelperOverride when set, for tests).
    static QString HelperPath();
    static inline QString HelperOverride;
    // The longest a run of the helper may take for a file of that many bytes (DeadlineOverrideMs when
    // set, for tests).
    static qint64 DeadlineMs(qint64 fileSize);
    static inline qint64 DeadlineOverrideMs = 0;
    // True when the file starts as a Jet database does.
    static bool LooksLikeJet(const QString &fileName);

private:
    std::function<bool()> FCancelled;
    // Started when a table's rows arrived: while they are worked on, Cancel is asked as often as during
    // the helper's run.
    QElapsedTimer FCancelAsked;
    QString FFileName;
    QList<QStringList> FRows;
    qsizetype FRow = 0;
    int FCutValues = 0;
};

class TLegacyReader : public TGenReader
{
public:
    using TGenReader::TGenReader;

    bool Read(const QString &fileName) override;
    // Reads from a row source (memory in tests); false with a message when a step fails, keeping what
    // was added before.
    bool ReadRows(TLegacyRowSource &source);

    // A date column's text. A date kept as text that cannot be read whole leaves the range empty and
    // gives that text in unread (when asked), for the event's note.
    static void DecodeDate(const QString &text, TFlexDateRange &date, QString *unread = nullptr);
    static QString ConvertSentence(const QString &sentence);
    static QString ReplaceSentenceField(const QString &text, const QString &field, const QString &replacement);
    static QString RemoveTrailingWord(const QString &text, const QString &word);
    static double DMSToDegrees(double value);

    // The version from the text of its setting: the leading digits, within 0..255 (no digits: 0).
    static int VersionNumber(const QString &text);

    using TFixedType = TGenFixedEventTypes::TFixedType;
    using enum TGenFixedEventTypes::TFixedType;

private:
    void OpenQuery(const QString &table, const QStringList &columns);
    void NextStep();
    void readAll();
    // Reads the whole table, ordered by the number in its first column when ordered is set.
    QList<QStringList> rows(const QString &table, const QStringList &columns, bool ordered);
    void AddLegacyEvent(TFixedType type, TGenIDItem *owner, const QString &date, const QString &note,
                        const QString &placeID, bool temple);
    void AddLegacyEvent(TGenEventType *type, TGenIDItem *owner, const QString &date, const QString &note,
                        const QString &placeID, const QString &description, bool temple);
    qint64 id(const QString &text, const char *column) const;

    TLegacyRowSource *FSource = nullptr;
    QString FFileName; // as the user named it, for messages
    QString FTable;
    int FStep = 0;
    int FVersion = 0;
    qint64 FMaxPlaceID = 0;
    TGenFixedEventTypes FFixed;
    // Items by ID: every row links by ID, and a search of a model list re-sorts it after each addition.
    QHash<qint64, TGenPlace *> FPlaces;
    QHash<qint64, TGenIndiv *> FIndividuals;
    QHash<qint64, TGenFamily *> FFamilies;
    QHash<qint64, TGenEventType *> FEventTypes;
};

// Registers the reader under "Legacy".
void RegisterLegacyReader();
