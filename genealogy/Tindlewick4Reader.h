#pragma once
// The reader of the SQLite generation of Tindlewick files (".twgc"): places, fact types, people,
// families, children and events, read from the user's database without changing it or its side files.
// The database is untrusted input: its schema may put views where tables are expected and its columns
// may hold any type, so every query runs under caps on rows, work between rows and value lengths.

#include "genealogy/GenDB.h"

#include <QString>

#include <cstdint>
#include <string_view>

// The sentence template of a fact type by its ID; empty for an ID without one.
QString Tindlewick4FactTemplates(int64_t factTypeID);

// The caps every read runs under.
struct TTindlewick4Limits {
    int64_t MaxRowsPerTable = 4'000'000;
    // Virtual-machine instructions a query may run before its next row: a view or a damaged index
    // can make a query run for ever without a row.
    int64_t MaxStepsBetweenRows = 200'000'000;
    int MaxValueBytes = 16 * 1024 * 1024; // the longest text or blob SQLite will hand over
    // The longest description or note kept, in characters: a longer one is cut there and the user told.
    // (An event row may hold more than MaxValueBytes, up to the size of the file.)
    int64_t MaxTextChars = 16 * 1024 * 1024;
};

class TTindlewick4Reader : public TGenReader
{
public:
    using TGenReader::TGenReader;

    bool Read(const QString &fileName) override;
    void NextStep();

    TTindlewick4Limits Limits;

private:
    void readDatabase(const QString &fileName);

    int FStep = 0;
};
