// Reads a Family Tree Maker file into the genealogy model and reports what it found and how fast.
//   ftm_bench [file.ftw] [benchmark options]   also reads the named file and prints its counts
//   ftm_bench --generate=out.ftw              writes the generated file and ends
// A generated file of 100,000 individuals is read in the same run as the equivalent generated GEDCOM
// file, the yardstick; the time of the first over the second is printed at the end.

#include "common/GenFiles.h"
#include "genealogy/FTMReader.h"
#include "genealogy/GedcomReader.h"
#include "BenchGenealogy.h"
#include "BenchMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int Individuals = BenchSize(100'000, 300);

QString place(int i) { return QStringLiteral("Town%1, County%2, USA").arg(i % 3000).arg(i % 200); }

// People with names, sex, a birth with date and place, every second one a death; a family for every
// three people, each with a couple, two children and a marriage with date and place.
QByteArray generatedFtm()
{
    using F = GenFiles::FtmFile;
    F f;
    f.Ind.reserve(qsizetype(Individuals + 1) * 128);
    f.Aux.reserve(qsizetype(Individuals) * 64 * 6);
    for (int i = 1; i <= Individuals; ++i) {
        const uint32_t p = f.person(QStringLiteral("Given%1 Middle%2 Surname%3").arg(i % 700).arg(i % 37).arg(i % 5000),
                                    i % 2 ? 1 : 2);
        f.fact(p, -1, F::date(1700 + i % 300, 3, 1 + i % 28, 2), 0, place(i));
        if (i % 2 == 0)
            f.fact(p, 0, F::date(1760 + i % 300, 0, 0, 1), 0, place(i % 1000));
    }
    const int families = Individuals / 3;
    for (int fam = 1; fam <= families; ++fam) {
        std::vector<uint32_t> children;
        for (int c = 0; c < 2; ++c)
            if (const int child = 2 * (fam + families / 2) - 1 + c; child <= Individuals)
                children.push_back(uint32_t(child));
        const F::Family family = f.family(uint32_t(2 * fam - 1), uint32_t(2 * fam), children);
        f.familyFact(family, 0, F::date(1720 + fam % 300, 6, 1, 2), 0, place(fam));
    }
    return f.bytes();
}

QByteArray generatedGedcom()
{
    QByteArray out = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
    const int families = Individuals / 3;
    for (int i = 1; i <= Individuals; ++i) {
        out += QStringLiteral("0 @I%1@ INDI\n1 NAME Given%2 Middle%3 /Surname%4/\n1 SEX %5\n1 BIRT\n2 DATE %6 MAR "
                              "%7\n2 PLAC %8\n")
                   .arg(i).arg(i % 700).arg(i % 37).arg(i % 5000).arg(i % 2 ? u'M' : u'F').arg(1 + i % 28)
                   .arg(1700 + i % 300).arg(place(i)).toUtf8();
        if (i % 2 == 0)
            out += QStringLiteral("1 DEAT\n2 DATE ABT %1\n2 PLAC %2\n").arg(1760 + i % 300).arg(place(i % 1000)).toUtf8();
    }
    for (int fam = 1; fam <= families; ++fam) {
        out += QStringLiteral("0 @F%1@ FAM\n1 HUSB @I%2@\n1 WIFE @I%3@\n").arg(fam).arg(2 * fam - 1).arg(2 * fam).toUtf8();
        for (int c = 0; c < 2; ++c)
            if (const int child = 2 * (fam + families / 2) - 1 + c; child <= Individuals)
                out += "1 CHIL @I" + QByteArray::number(child) + "@\n";
        out += QStringLiteral("1 MARR\n2 DATE 1 JUN %1\n2 PLAC %2\n").arg(1720 + fam % 300).arg(place(fam)).toUtf8();
    }
    return out + "0 TRLR\n";
}

QTemporaryDir gDir;
QString gFtmFile, gGedcomFile;
double gSeconds[2] = {0, 0};

void readInto(benchmark::State &state, const QString &fileName, TGenReaderClass readerClass, double &seconds)
{
    QElapsedTimer clock;
    qint64 nanos = 0;
    TBenchGenCounts counts;
    for (auto _ : state) {
        TGenDatabase db;
        clock.start();
        if (!db.Open(fileName, readerClass))
            state.SkipWithError("the file could not be read");
        nanos += clock.nsecsElapsed();
        counts = TBenchGenCounts(db);
    }
    seconds = double(nanos) / 1e9 / double(state.iterations());
    counts.report(state);
}

void BM_ReadFtm(benchmark::State &state) { readInto(state, gFtmFile, GenReaderClass<TFTMReader>(), gSeconds[0]); }
void BM_ReadGedcomYardstick(benchmark::State &state)
{
    readInto(state, gGedcomFile, GenReaderClass<TGedcomReader>(), gSeconds[1]);
}
BENCHMARK(BM_ReadGedcomYardstick)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_ReadFtm)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void readNamedFile(const QString &fileName)
{
    TGenDatabase db;
    QString message;
    db.OnError = [&](TGenDatabase *, const QString &text) { message = text; };
    const bool ok = db.Open(fileName, GenReaderClass<TFTMReader>());
    BenchPrintf("%s: %s; individuals %d, families %d, events %d, places %d\n", qPrintable(fileName),
                ok ? "read" : "failed", db.Individuals.Count(), db.Families.Count(), db.Events.Count(),
                db.Places.Count());
    if (!message.isEmpty())
        BenchPrintf("message: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest{argv[0]};
    QString named;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--generate=", 11) == 0) {
            GenFiles::writeFile(QString::fromLocal8Bit(argv[i] + 11), generatedFtm());
            return 0;
        }
        if (argv[i][0] != '-')
            named = QString::fromLocal8Bit(argv[i]);
        else
            rest.push_back(argv[i]);
    }
    BenchTakeReportFormat(argc, argv); // the named file's line comes before the run
    if (!named.isEmpty())
        readNamedFile(named);
    gFtmFile = gDir.filePath(QStringLiteral("generated.ftw"));
    gGedcomFile = gDir.filePath(QStringLiteral("generated.ged"));
    GenFiles::writeFile(gFtmFile, generatedFtm());
    GenFiles::writeFile(gGedcomFile, generatedGedcom());
    RunBenchmarks(int(rest.size()), rest.data());
    if (gSeconds[1] > 0)
        BenchPrintf("Family Tree Maker read / GEDCOM read: %.2f (target at most 2)\n", gSeconds[0] / gSeconds[1]);
    return 0;
}
