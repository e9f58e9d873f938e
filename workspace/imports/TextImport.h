#pragma once
// The text import without its window: the five fields a topic takes from a table, the automatic ties
// of columns to fields, the decision and the topic made for one record, and the run that reads the
// records of an open reader into a project. The wizard TfrmImportTextData drives these; tests and
// benchmarks use them directly.

#include "store/FlexDates.h"
#include "store/TopicStatus.h"
#include "workspace/imports/TextDataFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TWFDataFile;
class TWFTopic;

// The fields, row n of the field grid being field n (1-based; row 0 is the grid's heading).
inline constexpr int ImportFieldCount = 5;
extern const std::array<QString, ImportFieldCount> ImportFieldNames;
enum TImportField : int { ifTitle = 1, ifDate = 2, ifAge = 3, ifOrganizerText = 4, ifComposerText = 5 };

// For each field (index = row - 1) the 1-based number of the column tied to it, 0 for none. An int: a
// sheet may have more than 255 columns.
using TFieldColumns = std::array<int, ImportFieldCount>;

// One column name offered for tying, with the column it stands for. Names in a header repeat or are
// empty, so a tie always goes by the column number.
struct TImportColumn {
    QString Name;
    int Column = 0; // 1-based
};

// The alias names tried after every field's own name, in the order they are tried.
struct TImportAlias {
    TImportField Field;
    const char *Name;
};
extern const std::array<TImportAlias, 9> ImportFieldAliases;

// Ties Field to the last column of Columns named Name (compared ignoring case) and takes that column
// out of Columns, unless the field already has a column. True when a tie was made.
bool AutoMatchField(TImportField Field, const QString &Name, std::vector<TImportColumn> &Columns,
                    TFieldColumns &FieldColumns);
// The automatic ties of a new file: every field by its own name, then the aliases in their order.
void AutoMatchFields(std::vector<TImportColumn> &Columns, TFieldColumns &FieldColumns);

// The text of a field in a record: empty when the field is untied or the record is shorter.
QString ImportFieldText(const QStringList &Record, const TFieldColumns &FieldColumns, TImportField Field);

// Which records the user wants.
struct TImportTimeChoice {
    bool AllEvents = false;  // every dated record, whatever TimeSpan says
    bool UndatedToo = false; // records without a date as well
    TFlexDateRange TimeSpan;
};

// What one record becomes.
struct TImportTopic {
    QString Title;
    TFlexDateRange DateRange;
    TTopicStatus Status = tsNone;
    QByteArray Document; // empty when the record has neither outline nor text
    bool DateUnreadable = false; // the record's date could not be read: its text leads the topic's text
};

// Why a record is left out (ilIncluded when it is not).
enum TImportLeftOut : uint8_t {
    ilIncluded,
    ilUndated,         // no date, and undated records are not wanted
    ilUnreadableDate,  // a date that cannot be read, and undated records are not wanted
    ilOutsideTimeSpan, // dated outside the time span chosen
};

// The decision and the topic for one record: none when the record is left out, and then LeftOut (when
// given) says why. A missing date is worked out from the age and Birthdate; "|" in the outline and text
// columns starts a new line. A date that cannot be read gives none, and its text leads the topic's text,
// so that nothing the user wrote is lost. So does a date that cannot be placed: digits and punctuation
// that give no year ("5", "0.5"), or a range one of whose ends has neither month nor year ("5-10").
// DateNumber is the number a spreadsheet holds in the Date column, when it holds one: a whole number
// from 1 to 3000 shown as a number is a year as typed, any other number a day of the workbook's own
// calendar when it is one (18388 is 5 May 1950 in the 1900 system), and no date otherwise (0.5, -1).
std::optional<TImportTopic> ImportRecordTopic(const QStringList &Record, const TFieldColumns &FieldColumns,
                                              const TFlexDate &Birthdate, const TImportTimeChoice &Time,
                                              TImportLeftOut *LeftOut = nullptr,
                                              const std::optional<TTextDataReader::TNumberField> &DateNumber = {});

// Where the imported topics go.
struct TImportCategoryChoice {
    bool NewCategory = true;   // a category titled NewTitle (empty too) is made first
    QString NewTitle;
    qint64 ExistingID = 0;     // otherwise this category; 0 files them under none
};

struct TTextImportResult {
    int Added = 0;
    int Read = 0;             // data records read
    // The records left out, by why.
    int LeftOutUndated = 0;
    int LeftOutUnreadableDate = 0;
    int LeftOutOutsideTimeSpan = 0;
    // The records imported although their dates could not be read (undated, or dated by the age).
    int ImportedUnreadableDate = 0;
    bool Stopped = false;     // an error ended the run early
    bool Reloaded = false;    // the project's lists were read again from its file
    QStringList Messages;     // what went wrong, for the user
};

// What the user is told when a run is over: how many topics arrived, how many records were left out and
// why, and what went wrong; empty when every record became a topic and nothing went wrong.
QString TextImportSummary(const TTextImportResult &Result);

// What the run tells its caller as it goes.
struct TTextImportEvents {
    // A topic was stored (its row is added and selected).
    std::function<void(TWFTopic *topic)> TopicAdded;
    // The project's topics and categories were read again from the file: every topic pointer taken
    // before is gone and the list must be made afresh, before anything paints it.
    std::function<void()> Reloaded;
    // How far the reader is in its file.
    std::function<void(qint64 position, qint64 size)> Progress;
};

// Reads the records of Reader (whose header record was read already) and adds one topic per record the
// choices let in, through the store's import writer: the topics go in transactions of BatchSize, each
// topic with its document in a savepoint of its own. The first error (a topic that cannot be stored,
// a record that cannot be read) ends the run; the topics stored before it stay, with their rows. When
// SQLite itself throws a transaction away (disk full, I/O error), the topics of that transaction that
// had been stored are written once more, so what stays is still every topic before the error.
class TTextImportRun
{
public:
    static constexpr int DefaultBatchSize = 2000;

    TTextImportRun(TWFDataFile &DataFile, TTextDataReader &Reader, const TFieldColumns &FieldColumns);

    TImportTimeChoice Time;
    TImportCategoryChoice Category;
    TTextImportEvents Events;
    int BatchSize = DefaultBatchSize;

    TTextImportResult Run();

private:
    TWFDataFile &FDataFile;
    TTextDataReader &FReader;
    TFieldColumns FFieldColumns;
};
