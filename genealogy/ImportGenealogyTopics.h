#pragma once
// Turning the events of a genealogy model into project topics: the sentence that titles each event,
// the time-span test, the list of events in the order they are imported, the import itself and, for
// a project started from a genealogy file, its main persons in the project's settings. No widget is
// involved: the import wizard drives these, and tests and benchmarks use them directly.

#include "genealogy/GenDB.h"
#include "store/Config.h"
#include "store/FlexDates.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class TWFCategory;
class TWFDataFile;
class TWFImportWriter;

// The title of an event: its type's template (DefaultEventTemplate when blank) with the persons, their
// relationship to the main persons, "was"/"were", "his"/"her" and the description put in. Only the
// template's own placeholder words are expanded, so names and descriptions from the file stay as
// they are, brackets and all.
QString EventTitle(const TGenEvent *event);

// The time-span choices of the wizard, as values.
struct TGenTimeChoice {
    bool AllDates = false;   // every dated event, whatever TimeSpan says
    bool UndatedToo = false; // events without a date as well
    TFlexDateRange TimeSpan;
};
bool EventInTimeSpan(const TGenEvent *event, const TGenTimeChoice &choice);

// One row of the events list: an event and whether it is checked.
struct TGenEventRow {
    TGenEvent *Event = nullptr;
    bool Checked = true;
};
// One event type with its events, as the events list shows it.
struct TGenEventTypeRow {
    TGenEventType *Type = nullptr;
    std::vector<TGenEventRow> Events;
};
// Every event type in name order (ASCII case-insensitive; equal names keep model order), each with
// its events in the order they were read whose owner is a selected individual or a family with a
// selected father or mother, all checked. Types without such events are listed too, empty.
std::vector<TGenEventTypeRow> ListEventsToImport(const TGenDatabase *database);

// The two persons whose names go into a new project's settings. For a family history, person 1 is
// the male main person and person 2 the female one; the same individual never fills both, and a
// person left out is null (its keys are then left as they were).
void ChooseMainPersons(THistoryType historyType, TGenIndiv *subject, TGenIndiv *spouse, TGenIndiv *&person1,
                       TGenIndiv *&person2);
// Names, sex, birth and death dates of the two persons into the settings (memory only).
void WriteMainPersons(TWFConfig &config, const TGenIndiv *person1, const TGenIndiv *person2);

// What the user chose for one import.
struct TGenImportChoices {
    TGenIndiv *Subject = nullptr;
    TGenIndiv *Spouse = nullptr;
    TGenTimeChoice Time;
    bool NewCategory = false;  // make a category titled NewCategoryTitle in the run
    QString NewCategoryTitle;
    TWFCategory *Category = nullptr; // the existing category otherwise; null files topics under none
    bool FromNewProject = false;     // fill the project's main persons after the events
};

struct TGenImportResult {
    int Added = 0;
    int Failed = 0;
    bool ConfigSaved = false;   // the main persons were stored (when asked for)
    bool Aborted = false;       // nothing was kept; the project's lists were reloaded
    QStringList Messages;       // what went wrong, for the user
};

// Imports the checked events of an events list into a project in one transaction. Announces its
// start, each topic once it is committed, and its end, so the main window's list can stop painting,
// add one selected row per topic, and paint again.
class TGenEventImport : public QObject {
    Q_OBJECT
public:
    explicit TGenEventImport(TWFDataFile *dataFile, QObject *parent = nullptr);

    // A topic that cannot be stored is skipped and reported; a settings step that fails is reported and
    // leaves the settings as the file holds them. When the run is lost as a whole, nothing of it stays
    // and the project's categories, settings and topics are read again: pointers to them taken before
    // the run (choices.Category among them) are then no longer valid.
    TGenImportResult Run(const std::vector<TGenEventTypeRow> &rows, const TGenImportChoices &choices);

    // One event: title, date, status and a document holding the place and the note.
    static bool ImportEvent(TWFImportWriter &writer, const TGenEvent *event, TWFCategory *category);

signals:
    void importStarted();
    void progressMaxChanged(int max);
    void progressChanged(int position);
    void topicImported(qint64 topicID);
    // The run was lost and the project's lists were read again from the file: show them afresh.
    void projectReloaded();
    void importFinished();

private:
    TWFDataFile *FDataFile;
};
