#pragma once
// What the benchmarks of the genealogy readers share: the counts a read reports beside its time, and the
// generated GEDCOM file of the size the readers are measured on.

#include "BenchMain.h"
#include "common/GenealogyFiles.h"
#include "genealogy/GenDB.h"

#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>

#include <cstdio>

// How much a reader found: individuals, families, events and places.
struct TBenchGenCounts {
    int Individuals = 0;
    int Families = 0;
    int Events = 0;
    int Places = 0;

    TBenchGenCounts() = default;
    explicit TBenchGenCounts(const TGenDatabase &db)
        : Individuals(db.Individuals.Count()), Families(db.Families.Count()), Events(db.Events.Count()),
          Places(db.Places.Count())
    {
    }

    // As the benchmark's counters.
    void report(benchmark::State &state) const
    {
        state.counters["individuals"] = Individuals;
        state.counters["families"] = Families;
        state.counters["events"] = Events;
        state.counters["places"] = Places;
    }
};

// Writes the generated GEDCOM file of 200,000 individuals (300 in a quick run) to path; says so on stderr
// when it cannot.
inline bool WriteBenchGedcom(const QString &path)
{
    QFile file(path);
    const int individuals = BenchSize(200000, 300);
    if (!file.open(QIODevice::WriteOnly) || file.write(genfiles::GeneratedGedcom(genfiles::BenchTree(individuals))) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}
