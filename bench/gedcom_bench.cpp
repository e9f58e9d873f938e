// Reads a GEDCOM file into the genealogy model and reports what it found and how fast.
//   gedcom_bench [file.ged] [benchmark options]
// Without a file, a generated file of 200,000 individuals is read.
//   gedcom_bench --generate=out.ged   writes that generated file and ends.
// Besides, a generated file of 50 MB full of accented names is read twice, once written in ANSEL and
// once in UTF-8: the time of the first over the second is printed at the end (--benchmark_filter=Accented
// runs only these two).

#include "genealogy/GedcomReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QHash>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

QString gFileName;

// People in generations: each couple has children among the next people, every person a birth
// with date and place, half a death, every family a marriage; names and places from small sets.
QByteArray generatedGedcom(int individuals)
{
    QByteArray out = "0 HEAD\n1 SOUR BENCH\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
    out.reserve(qsizetype(individuals) * 220);
    const int families = individuals / 3;
    for (int i = 1; i <= individuals; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "0 @I" + n + "@ INDI\n1 NAME Given" + QByteArray::number(i % 700) + " Middle" +
               QByteArray::number(i % 37) + " /Surname" + QByteArray::number(i % 5000) + "/\n1 SEX " +
               (i % 2 ? "M" : "F") + "\n1 BIRT\n2 DATE " + QByteArray::number(1 + i % 28) + " MAR " +
               QByteArray::number(1700 + i % 300) + "\n2 PLAC Town" + QByteArray::number(i % 3000) + ", County" +
               QByteArray::number(i % 3000 % 200) + ", State" + QByteArray::number(i % 3000 % 50) +
               ", USA\n2 SOUR @S1@\n3 PAGE p. " + n + "\n";
        if (i % 2 == 0)
            out += "1 DEAT\n2 DATE ABT " + QByteArray::number(1760 + i % 300) + "\n2 PLAC Town" +
                   QByteArray::number(i % 1000) + ", County" + QByteArray::number(i % 1000 % 200) + ", State" +
                   QByteArray::number(i % 1000 % 50) + ", USA\n";
        if (i % 10 == 0)
            out += "1 OCCU Farmer\n2 NOTE Worked the land near the river for many years, and kept \n3 CONC a "
                   "diary of the weather.\n3 CONT It survives.\n";
        const int fams = (i - 1) / 2 + 1, famc = (i - 1) / 2 - families / 2;
        if (fams <= families)
            out += "1 FAMS @F" + QByteArray::number(fams) + "@\n";
        if (famc >= 1 && famc <= families)
            out += "1 FAMC @F" + QByteArray::number(famc) + "@\n";
        out += "1 CHAN\n2 DATE 1 JAN 2020\n";
    }
    for (int f = 1; f <= families; ++f) {
        out += "0 @F" + QByteArray::number(f) + "@ FAM\n1 HUSB @I" + QByteArray::number(2 * f - 1) + "@\n1 WIFE @I" +
               QByteArray::number(2 * f) + "@\n";
        for (int c = 0; c < 2; ++c) {
            const int child = 2 * (f + families / 2) - 1 + c;
            if (child <= individuals)
                out += "1 CHIL @I" + QByteArray::number(child) + "@\n";
        }
        out += "1 MARR\n2 DATE BET 1720 AND " + QByteArray::number(1720 + f % 300) + "\n2 PLAC Town" +
               QByteArray::number(f % 3000) + ", County" + QByteArray::number(f % 3000 % 200) + ", State" +
               QByteArray::number(f % 3000 % 50) + ", USA\n";
    }
    out += "0 @S1@ SOUR\n1 TITL Parish registers\n0 TRLR\n";
    return out;
}

// People with accented names and places, about Bytes of text, as UTF-8 with its header naming it.
QByteArray accentedGedcomUtf8(qsizetype bytes)
{
    static const char16_t *const given[] = {u"Renée", u"Zoë", u"François", u"José", u"Åsa", u"Hélène", u"Jürgen", u"Inés"};
    static const char16_t *const surnames[] = {u"Duprée", u"Brontë", u"Müller", u"Niño", u"Ångström", u"Lefèvre", u"Côté"};
    static const char16_t *const places[] = {u"Québec, Canada", u"Montréal, Québec", u"Zürich, Schweiz", u"Málaga, España"};
    QString text = QStringLiteral("0 HEAD\n1 SOUR BENCH\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n");
    text.reserve(bytes);
    for (int i = 1; text.size() < bytes; ++i) {
        const QString n = QString::number(i);
        text += QStringLiteral("0 @I") + n + QStringLiteral("@ INDI\n1 NAME ") + QString::fromUtf16(given[i % 8]) +
                QStringLiteral(" /") + QString::fromUtf16(surnames[i % 7]) + QStringLiteral("/\n1 SEX ") +
                (i % 2 ? QStringLiteral("M") : QStringLiteral("F")) + QStringLiteral("\n1 BIRT\n2 DATE ") +
                QString::number(1 + i % 28) + QStringLiteral(" MAR ") + QString::number(1700 + i % 300) +
                QStringLiteral("\n2 PLAC ") + QString::fromUtf16(places[i % 4]) + QStringLiteral("\n");
        if (i % 4 == 0)
            text += QStringLiteral("1 OCCU Élève à l'école\n2 NOTE Née près de la rivière, élevée à Québec.\n");
    }
    text += QStringLiteral("0 TRLR\n");
    return text.toUtf8();
}

// The same file in ANSEL: each accented letter as its combining mark(s) followed by the letter.
QByteArray toAnsel(const QByteArray &utf8)
{
    static const QHash<char16_t, char> marks = {{0x0300, char(0xE1)}, {0x0301, char(0xE2)}, {0x0302, char(0xE3)},
                                                {0x0303, char(0xE4)}, {0x0308, char(0xE8)}, {0x030A, char(0xEA)},
                                                {0x0327, char(0xF0)}};
    QByteArray out;
    out.reserve(utf8.size());
    const QString text = QString::fromUtf8(utf8).replace(QStringLiteral("CHAR UTF-8"), QStringLiteral("CHAR ANSEL"));
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
            continue;
        }
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        for (qsizetype k = 1; k < d.size(); ++k)
            out += marks.value(d[k].unicode(), '?');
        out += d[0].unicode() < 0x80 ? char(d[0].unicode()) : '?';
    }
    return out;
}

// The two accented files, written once per run.
const QString &accentedFile(bool ansel)
{
    static QTemporaryDir dir;
    static QString files[2];
    QString &name = files[ansel ? 1 : 0];
    if (name.isEmpty()) {
        static const QByteArray utf8 = accentedGedcomUtf8(50'000'000);
        name = dir.filePath(ansel ? QStringLiteral("accented-ansel.ged") : QStringLiteral("accented-utf8.ged"));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(ansel ? toAnsel(utf8) : utf8) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    }
    return name;
}

// Resident memory of this process in bytes (Linux), 0 when unknown.
long long residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long long kb = 0;
            status >> kb;
            return kb * 1024;
        }
        std::string rest;
        std::getline(status, rest);
    }
    return 0;
}

void BM_ReadGedcom(benchmark::State &state)
{
    const qint64 size = QFileInfo(gFileName).size();
    int individuals = 0, families = 0, events = 0, places = 0;
    for (auto _ : state) {
        TGenDatabase db;
        db.OnError = [](TGenDatabase *, const QString &message) {
            std::fprintf(stderr, "error: %s\n", qPrintable(message));
        };
        if (!db.Open(gFileName, GenReaderClass<TGedcomReader>()))
            state.SkipWithError("the file could not be read");
        individuals = db.Individuals.Count();
        families = db.Families.Count();
        events = db.Events.Count();
        places = db.Places.Count();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["individuals"] = individuals;
    state.counters["families"] = families;
    state.counters["events"] = events;
    state.counters["places"] = places;
    state.counters["file_MB"] = double(size) / 1e6;
    state.counters["peak_RSS_per_file_size"] = size ? double(residentBytes()) / double(size) : 0;
}
BENCHMARK(BM_ReadGedcom)->Unit(benchmark::kMillisecond)->Iterations(3);

// Seconds per read of each accented file, for the ratio printed at the end.
double gAccentedSeconds[2] = {0, 0};

// The same names in ANSEL and in UTF-8: decoding ANSEL (marks before letters, composed letter by
// letter) should cost little beside the read itself. The UTF-8 file is the yardstick.
void readAccented(benchmark::State &state, bool ansel)
{
    const QString &fileName = accentedFile(ansel);
    int individuals = 0;
    QElapsedTimer clock;
    qint64 nanos = 0;
    for (auto _ : state) {
        TGenDatabase db;
        clock.start();
        if (!db.Open(fileName, GenReaderClass<TGedcomReader>()))
            state.SkipWithError("the file could not be read");
        nanos += clock.nsecsElapsed();
        individuals = db.Individuals.Count();
        // The names must have come through whole in both files.
        if (db.Individuals.Count() > 0 && db.Individuals.Items(0)->GetSurname() != QStringLiteral("Brontë"))
            state.SkipWithError("the names were not decoded");
    }
    gAccentedSeconds[ansel ? 1 : 0] = double(nanos) / 1e9 / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * QFileInfo(fileName).size());
    state.counters["individuals"] = individuals;
    state.counters["file_MB"] = double(QFileInfo(fileName).size()) / 1e6;
    state.SetLabel(ansel ? "ANSEL" : "UTF-8 (yardstick)");
}
void BM_ReadAccentedUtf8(benchmark::State &state) { readAccented(state, false); }
void BM_ReadAccentedAnsel(benchmark::State &state) { readAccented(state, true); }
BENCHMARK(BM_ReadAccentedUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadAccentedAnsel)->Unit(benchmark::kMillisecond)->Iterations(3);

// A yardstick for the figure above on the machine at hand: reading the same file and cutting it into
// one string per line, nothing more.
void BM_ReadAndSplitLines(benchmark::State &state)
{
    const qint64 size = QFileInfo(gFileName).size();
    size_t lines = 0;
    for (auto _ : state) {
        QFile file(gFileName);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file could not be opened");
            break;
        }
        const QByteArray bytes = file.readAll();
        std::vector<QByteArray> split;
        for (qsizetype pos = 0; pos < bytes.size();) {
            qsizetype end = bytes.indexOf('\n', pos);
            if (end < 0)
                end = bytes.size();
            split.push_back(bytes.mid(pos, end - pos));
            pos = end + 1;
        }
        lines = split.size();
        benchmark::DoNotOptimize(split.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_ReadAndSplitLines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The first argument that is not a benchmark option names the file.
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--generate=", 11) == 0) {
            QFile out(QString::fromLocal8Bit(argv[i] + 11));
            return out.open(QIODevice::WriteOnly) && out.write(generatedGedcom(200000)) > 0 ? 0 : 1;
        }
        if (i > 0 && argv[i][0] != '-' && gFileName.isEmpty())
            gFileName = QString::fromLocal8Bit(argv[i]);
        else
            args.push_back(argv[i]);
    }
    if (gFileName.isEmpty()) {
        gFileName = dir.filePath(QStringLiteral("generated.ged"));
        QFile file(gFileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(generatedGedcom(200000)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(gFileName));
            return 1;
        }
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gAccentedSeconds[0] > 0 && gAccentedSeconds[1] > 0)
        std::printf("ANSEL / UTF-8 read time of the accented file: %.2f\n", gAccentedSeconds[1] / gAccentedSeconds[0]);
    return 0;
}
