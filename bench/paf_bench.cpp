// Reads a PAF 5 file into the genealogy model, in the same run as the equivalent GEDCOM file, and prints
// the time of the first over the second.
//   paf_bench [file.paf|file.fdb] [options]    reads that file and prints what it found
//   paf_bench --generate=out.paf|out.fdb       writes the generated PAF 5 or Legacy file and ends
// The generated file holds 100,000 individuals, whose births name 50,000 distinct places, and their
// families; the GEDCOM file holds the same people, places and families, and so does the generated Legacy
// file, whose read is reported beside them.

#include "genealogy/GedcomReader.h"
#include "genealogy/LegacyReader.h"
#include "genealogy/PAFReader.h"

#include "../tests/genealogy/PafFileBuilder.h"
#include "common/JetWriter.h"
#include "BenchGenealogy.h"
#include "BenchMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int Individuals = BenchSize(100000, 300);
const int Places = BenchSize(50000, 150);
const int Families = Individuals / 3;

QString gPafFile, gGedcomFile, gLegacyFile, gGivenFile;
double gSeconds[3] = {0, 0, 0}; // PAF, GEDCOM, Legacy

// Day numbers wrap every 100,000 people: person 1 gets 2378498 (1800-01-02), and person 100,000
// gets 2378497 again (i % 100000 is 0).
uint32_t dayNumber(int i) { return 2378497 + uint32_t(i % 100000); } // from 1800 on

struct TCivilDate {
    int Day, Month, Year;
};

// Person i's day number as a Gregorian date (1800-01-01 is day 2378497), for the files that write dates out.
TCivilDate birthDate(int i)
{
    // Integer division is meant throughout: a is shifted so that the year count starts from a
    // fixed epoch, bq counts 400-year cycles, d counts 4-year cycles, and m is the month counted
    // from March. The last line turns m back into a January-based month and moves the year when m
    // is 10 or 11.
    const int64_t jd = dayNumber(i);
    int64_t a = jd + 32044, bq = (4 * a + 3) / 146097, c = a - 146097 * bq / 4, d = (4 * c + 3) / 1461,
            e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
    return {int(e - (153 * m + 2) / 5 + 1), int(m + 3 - 12 * (m / 10)), int(100 * bq + d - 4800 + m / 10)};
}

// Husbands are odd and wives even, which matches the sex each record gives by parity. Family 1 is
// persons 1 and 2, and the last family of 33,333 is persons 66,665 and 66,666.
int fatherOf(int f) { return 2 * f - 1; }
// The two children of family f are the couple of family f + Families / 2. Family 1's children are
// 33,333 and 33,334, who are husband and wife of family 16,667, so the tree has several
// generations rather than isolated couples.
int childOf(int f, int c) { return 2 * (f + Families / 2) - 1 + c; }

PafFileBuilder generatedPaf()
{
    // All three tables share one running page counter, so their pages are consecutive and the text
    // page comes after the last of them.
    PafFileBuilder b;
    int page = 1;
    const auto pagesFor = [&](int table, int records) {
        std::vector<int> pages;
        // One page per recordsPerPage(table) records, rounded up, and at least none when records
        // is 0.
        for (int n = 0; n < records; n += PafFileBuilder::recordsPerPage(table)) {
            b.givePage(0, page, table);
            pages.push_back(page++);
        }
        return pages;
    };
    const std::vector<int> indivPages = pagesFor(2, Individuals);
    const std::vector<int> familyPages = pagesFor(3, Families);
    const std::vector<int> childPages = pagesFor(5, 2 * Families);
    b.setTextPage(page);
    // Each place text is stored once, and people point to it by index. With 100,000 people and
    // 50,000 places, persons i and i + 50,000 share a place (person 50,000 uses Town0).
    std::vector<int32_t> places(Places);
    for (int p = 0; p < Places; ++p)
        places[size_t(p)] = b.text("Town" + QByteArray::number(p) + ", County" + QByteArray::number(p % 200) +
                                   ", USA");
    std::vector<QByteArray> people;
    people.reserve(Individuals);
    for (int i = 1; i <= Individuals; ++i) {
        QByteArray rec = PafFileBuilder::record(2);
        // Given names repeat every 700 people and surnames every 5,000, so the name store holds
        // far fewer distinct entries than people.
        PafFileBuilder::set32(rec, 0, uint32_t(b.name("Given" + QByteArray::number(i % 700) + " /Surname" +
                                                      QByteArray::number(i % 5000) + "/")));
        PafFileBuilder::setDayDate(rec, 64, 2, 0, dayNumber(i));
        PafFileBuilder::set32(rec, 76, uint32_t(places[size_t(i % Places)]));
        rec[202] = i % 2 ? 'M' : 'F';
        people.push_back(rec);
    }
    b.putRecords(2, indivPages, people);
    std::vector<QByteArray> families, children;
    for (int f = 1; f <= Families; ++f) {
        QByteArray rec = PafFileBuilder::record(3);
        PafFileBuilder::set32(rec, 4, uint32_t(fatherOf(f)));
        PafFileBuilder::set32(rec, 8, uint32_t(fatherOf(f) + 1));
        families.push_back(rec);
        for (int c = 0; c < 2; ++c)
            if (childOf(f, c) <= Individuals) {
                QByteArray child = PafFileBuilder::record(5);
                PafFileBuilder::set32(child, 0, uint32_t(f));
                PafFileBuilder::set32(child, 12, uint32_t(childOf(f, c)));
                children.push_back(child);
            }
    }
    b.putRecords(3, familyPages, families);
    b.putRecords(5, childPages, children);
    // The header counts must agree with the records just put, which is why the child count is
    // taken from what was actually added.
    b.setCount(22, Individuals);
    b.setCount(130, Families);
    b.setCount(230, uint32_t(children.size()));
    return b;
}

QByteArray generatedGedcom()
{
    static const char *months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    QByteArray out = "0 HEAD\n1 CHAR UTF-8\n";
    for (int i = 1; i <= Individuals; ++i) {
        // The same day as the PAF file's day number, written out.
        const auto [day, month, year] = birthDate(i);
        const int p = i % Places;
        out += "0 @I" + QByteArray::number(i) + "@ INDI\n1 NAME Given" + QByteArray::number(i % 700) + " /Surname" +
               QByteArray::number(i % 5000) + "/\n1 SEX " + (i % 2 ? "M" : "F") + "\n1 BIRT\n2 DATE " +
               QByteArray::number(day) + " " + months[month - 1] + " " + QByteArray::number(year) +
               "\n2 PLAC Town" + QByteArray::number(p) + ", County" + QByteArray::number(p % 200) + ", USA\n";
    }
    for (int f = 1; f <= Families; ++f) {
        out += "0 @F" + QByteArray::number(f) + "@ FAM\n1 HUSB @I" + QByteArray::number(fatherOf(f)) +
               "@\n1 WIFE @I" + QByteArray::number(fatherOf(f) + 1) + "@\n";
        for (int c = 0; c < 2; ++c)
            if (childOf(f, c) <= Individuals)
                out += "1 CHIL @I" + QByteArray::number(childOf(f, c)) + "@\n";
    }
    return out + "0 TRLR\n";
}

// The same family as a Legacy (Jet 4) file: births with coded dates and places, families and children.
QList<JetWriter::TTable> generatedLegacy()
{
    using namespace JetWriter;
    // Types come from the column name: names starting with "ID" become long, Gender becomes a
    // byte, and everything else is text. Latitude and Longitude are changed to double afterwards.
    const auto columns = [](const char *names) {
        QList<TColumn> out;
        for (const QString &c : QString::fromUtf8(names).split(QLatin1Char(' ')))
            out << TColumn{c, c.startsWith(QLatin1String("ID")) ? jtLong : c == QLatin1String("Gender") ? jtByte
                                                                            : jtText};
        return out;
    };
    QList<TTable> t;
    t << TTable{"tblHR", columns("Item Setting"), {{"Version", "6.0"}}};
    TTable places{"tblLR", columns("IDLR Location Latitude Longitude"), {}};
    places.Columns[2].Type = places.Columns[3].Type = jtDouble;
    for (int p = 0; p < Places; ++p)
        places.Rows << QStringList{QString::number(p + 1), QStringLiteral("Town%1, County%2, USA").arg(p).arg(p % 200),
                                   "0", "0"};
    t << places << TTable{"tblTR", columns("IDTR Temple"), {}};
    t << TTable{"tblET", columns("IDET EventType Sentence"), {}};
    TTable people{"tblIR", columns("IDIR GivenName Surname Gender BirthD BirthNote IDLRBirth ChrisD ChrisNote IDLRChris "
                                   "DeathD DeathNote IDLRDeath BuriedD BuriedNote IDLRBuried BaptismD IDTRBaptism "
                                   "EndowD IDTREndow"),
                  {}};
    for (int i = 1; i <= Individuals; ++i) {
        const auto [day, month, year] = birthDate(i);
        // The table has 20 columns, and only the ID, names, gender, birth date and birth place are
        // filled. The rest stay empty strings.
        QStringList r(20);
        r[0] = QString::number(i);
        r[1] = QStringLiteral("Given%1").arg(i % 700);
        r[2] = QStringLiteral("Surname%1").arg(i % 5000);
        // Odd persons get "0" and even persons "1", following the same parity as M and F in the
        // other two files.
        r[3] = i % 2 ? "0" : "1";
        // Two zeros, then day, month and year padded to 2, 2 and 4 digits. 1800-01-02 becomes
        // "0002011800".
        r[4] = QStringLiteral("00%1%2%3").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(year, 4, 10, QLatin1Char('0'));
        r[6] = QString::number(i % Places + 1);
        people.Rows << r;
    }
    t << people;
    TTable families{"tblMR", columns("IDMR IDIRHusb IDIRWife MarD IDLRMar Notes SealD IDTRSeal"), {}};
    TTable children{"tblCR", columns("IDCR IDIR IDMR ParSealD IDTRParSeal"), {}};
    for (int f = 1; f <= Families; ++f) {
        families.Rows << QStringList{QString::number(f), QString::number(fatherOf(f)), QString::number(fatherOf(f) + 1)};
        for (int c = 0; c < 2; ++c)
            if (childOf(f, c) <= Individuals)
                children.Rows << QStringList{QString::number(children.Rows.size() + 1), QString::number(childOf(f, c)),
                                             QString::number(f)};
    }
    t << families << children << TTable{"tblER", columns("IDER IDIR IDType IDET EventD IDLREvent Desc Description"), {}};
    return t;
}

void read(benchmark::State &state, const QString &fileName, TGenReaderClass readerClass, double *seconds)
{
    TBenchGenCounts counts;
    QString message;
    QElapsedTimer clock;
    // Each iteration opens a fresh database, so no reader reuses what an earlier pass loaded. Only
    // Open is timed, and *seconds and counts keep the last iteration's values.
    for (auto _ : state) {
        TGenDatabase db;
        // Only the last error message is kept, and it is printed once after all iterations.
        db.OnError = [&](TGenDatabase *, const QString &m) { message = m; };
        clock.start();
        db.Open(fileName, readerClass);
        if (seconds)
            *seconds = double(clock.nsecsElapsed()) / 1e9;
        counts = TBenchGenCounts(db);
    }
    counts.report(state);
    if (!message.isEmpty())
        BenchPrintf("%s: %s\n", qPrintable(fileName), qPrintable(message));
}

void BM_ReadPaf(benchmark::State &state) { read(state, gPafFile, GenReaderClass<TPAFReader>(), &gSeconds[0]); }
void BM_ReadEquivalentGedcom(benchmark::State &state)
{
    read(state, gGedcomFile, GenReaderClass<TGedcomReader>(), &gSeconds[1]);
}
void BM_ReadLegacy(benchmark::State &state)
{
    read(state, gLegacyFile, GenReaderClass<TLegacyReader>(), &gSeconds[2]);
}
void BM_ReadGivenFile(benchmark::State &state)
{
    // A .fdb extension, in any case, picks the Legacy reader; any other file is read as PAF 5.
    const bool legacy = gGivenFile.endsWith(QLatin1String(".fdb"), Qt::CaseInsensitive);
    read(state, gGivenFile, legacy ? GenReaderClass<TLegacyReader>() : GenReaderClass<TPAFReader>(), nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        // --generate= writes one file and ends at once, before any benchmark is registered or run.
        // Only .fdb selects the Legacy writer.
        if (std::strncmp(argv[i], "--generate=", 11) == 0) {
            const QString out = QString::fromLocal8Bit(argv[i] + 11);
            if (out.endsWith(QLatin1String(".fdb"), Qt::CaseInsensitive))
                return JetWriter::WriteFile(out, generatedLegacy()) ? 0 : 1;
            return generatedPaf().write(out) ? 0 : 1;
        }
        // The first argument after the program name that does not start with '-' is taken as the
        // file to read. Every other argument, including argv[0] and any later positional one, goes
        // on to the benchmark library.
        if (i > 0 && argv[i][0] != '-' && gGivenFile.isEmpty())
            gGivenFile = QString::fromLocal8Bit(argv[i]);
        else
            args.push_back(argv[i]);
    }
    // The generated files live in this directory, so it has to outlive RunBenchmarks at the end of
    // main.
    QTemporaryDir dir;
    if (!gGivenFile.isEmpty()) {
        benchmark::RegisterBenchmark("ReadGivenFile", BM_ReadGivenFile)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1));
    } else {
        gPafFile = dir.filePath(QStringLiteral("generated.paf"));
        gGedcomFile = dir.filePath(QStringLiteral("generated.ged"));
        gLegacyFile = dir.filePath(QStringLiteral("generated.fdb"));
        QFile gedcom(gGedcomFile);
        // The writes happen in order and stop at the first failure: PAF first, then Legacy, then
        // GEDCOM. QFile::write returns a negative value when it fails.
        if (!generatedPaf().write(gPafFile) || !JetWriter::WriteFile(gLegacyFile, generatedLegacy()) || !gedcom.open(QIODevice::WriteOnly) || gedcom.write(generatedGedcom()) < 0) {
            std::fprintf(stderr, "cannot write the generated files\n");
            return 1;
        }
        gedcom.close();
        benchmark::RegisterBenchmark("ReadPaf", BM_ReadPaf)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
        benchmark::RegisterBenchmark("ReadEquivalentGedcom", BM_ReadEquivalentGedcom)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchIterations(3));
        benchmark::RegisterBenchmark("ReadLegacy", BM_ReadLegacy)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1));
    }
    RunBenchmarks(int(args.size()), args.data());
    // Both times stay 0 when a file was given or a benchmark was filtered out, so a ratio is
    // printed only when both of its reads ran.
    if (gSeconds[0] > 0 && gSeconds[1] > 0)
        BenchPrintf("PAF 5 / GEDCOM read time: %.2f (target: at most 2)\n", gSeconds[0] / gSeconds[1]);
    if (gSeconds[2] > 0 && gSeconds[1] > 0)
        BenchPrintf("Legacy / GEDCOM read time: %.2f (no target)\n", gSeconds[2] / gSeconds[1]);
    return 0;
}
