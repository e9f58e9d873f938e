#pragma once
// The PAF 5 reader: event types, individuals with their vital and church events, families with their
// marriages, children, and all other events of a PAF 5 file, into the genealogy model.

#include "genealogy/GenDB.h"
#include "genealogy/GenFixedEventTypes.h"
#include "genealogy/PAF5Database.h"

#include <QHash>

#include <memory>
#include <vector>

class TPAFReader : public TGenReader
{
public:
    using TGenReader::TGenReader;

    bool Read(const QString &fileName) override;
    // Reads from a database already open (memory in tests and fuzzing); the reader takes it.
    bool ReadDatabase(std::unique_ptr<TPaf5Database> database);

    // A 12-byte date field into a range. Date texts are looked up in the open file (none without one)
    // and read whole or not at all: a field with a date text that cannot be read is no date, and its text
    // (the texts of both parts, when both are texts) comes back in unread (when asked), for the note.
    void DecodeDate(const uint8_t *field, TFlexDateRange &date, QString *unread = nullptr) const;
    // One 5-byte part of a date field of the given kind; false for a date text that cannot be read, whose
    // text comes back in unread.
    bool DecodeDatePart(int kind, const uint8_t *part, TFlexDate &date, QString *unread = nullptr) const;
    // A PAF sentence template in the model's placeholders.
    static QString ConvertTemplate(const QString &text);

    // The nine fixed event types, in the order of their IDs after the file's own.
    using TFixedType = TGenFixedEventTypes::TFixedType;
    using enum TGenFixedEventTypes::TFixedType;

private:
    void AddPAFEvent(TGenEventType *eventType, TGenIDItem *owner, const uint8_t *dateField, int32_t placeRef,
                     int32_t descriptionRef, bool temple);
    TGenPlace *place(int32_t reference, bool temple);
    void NextStep();
    void readAll();

    std::unique_ptr<TPaf5Database> FDb;
    int FStep = 0;
    TGenFixedEventTypes FFixed;
    // Places by the file offset of their text: events share a place by reference, and a search of the
    // model's place list after every addition would re-sort it each time.
    QHash<int32_t, TGenPlace *> FPlaces;
    // Items by record number (1-based; index 0 unused), for the links between records.
    std::vector<TGenIndiv *> FIndividuals;
    std::vector<TGenFamily *> FFamilies;
    std::vector<TGenEventType *> FEventTypes;
    int64_t FFixedBase = 0; // the fixed types have the IDs FFixedBase + 1 .. FFixedBase + 9
    // The event type an event's type number names: a type read from the file, or a fixed type.
    TGenEventType *eventType(int64_t number) const;
};

// Registers the reader under "PAF 5".
void RegisterPAFReader();
