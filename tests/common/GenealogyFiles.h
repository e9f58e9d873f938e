#pragma once
// The generator of GEDCOM files for tests and benchmarks: generated family trees of any size, a file
// of accented names (in UTF-8, and the same in ANSEL), and a single line of generations. Extend it
// here rather than writing another; the binary genealogy formats are made in common/GenFiles.h.

#include <QByteArray>

namespace genfiles {

// A family tree in generations: each couple has children among the later people, every person a
// birth with date and place, every second person a death, every family a marriage. Names and places
// come from small sets, so words repeat as in real files.
struct TreeOptions {
    int Individuals = 1000;
    int GivenNames = 500;  // distinct given names
    int MiddleNames = 0;   // distinct middle names; 0 for none
    int Surnames = 2000;   // distinct surnames
    int Towns = 300;       // distinct birth places
    int Counties = 40;
    // The fuller variety of real files: a complete header, states and a country in places, source
    // citations, places of death, an occupation with a note for every tenth person, change dates,
    // children listed in their families, marriages with a date range and a place.
    bool Rich = false;
};
QByteArray GeneratedGedcom(const TreeOptions &options);

// The tree the benchmarks read: rich, with names and places from larger sets.
TreeOptions BenchTree(int individuals);

// People with accented names and places, about `bytes` of text, as UTF-8 with its header naming it.
QByteArray AccentedGedcomUtf8(qsizetype bytes);
// The same file in ANSEL: each accented letter as its combining mark(s) followed by the letter.
QByteArray GedcomUtf8ToAnsel(const QByteArray &utf8);

// One line of generations: each person (male, I1 the oldest) is the only child of the family of the
// one before, each with a birth event dated a year after the parent's.
QByteArray GedcomFamilyLine(int generations);

} // namespace genfiles
