// Reading and writing 65,000 rows of .xls, .csv and .tsv against the same rows as plain UTF-8 lines through
// QFile in the same run; the ratios are printed at the end.
//
// Given a file (.xls, .csv, .txt or .tsv) it reads that file instead and prints its number of rows and
// columns, and with --cells every row as tab-separated UTF-8 text, so a real workbook can be checked against
// what a spreadsheet program shows.

#include "workspace/imports/TextDataFiles.h"
#include "BenchMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

const int Rows = BenchSize(65000, 1000);

// Built once, on the first call, and shared by every benchmark, so each format and the plain lines
// carry identical rows. The header row is the first of the Rows entries, so the loop adds Rows - 1
// data rows after it.
const std::vector<QStringList> &rows()
{
    static const std::vector<QStringList> data = [] {
        std::vector<QStringList> r;
        r.reserve(Rows);
        r.push_back({"Title", "Notes", "Date", "Quote"});
        // The notes mix accented letters, a euro sign, Cyrillic and an emoji beyond the Basic
        // Multilingual Plane, and the quote column holds double quotes and a comma, so a writer
        // has to encode and quote, not copy bytes. For example, i = 97 gives the quote `say "hi",
        // 0`.
        for (int i = 1; i < Rows; ++i)
            r.push_back({QStringLiteral("Row %1").arg(i), QStringLiteral("Müller café € Ж 😀 %1").arg(i),
                         QStringLiteral("5 May 1950"), QStringLiteral("say \"hi\", %1").arg(i % 97)});
        return r;
    }();
    return data;
}

QTemporaryDir &scratch()
{
    // Every benchmark writes into this one folder, which lives until the program ends.
    static QTemporaryDir dir;
    return dir;
}

// Each type gets a file of its own, so a read always finds the rows of its own format.
QString fileFor(TTextDataType type)
{
    switch (type) {
    case TTextDataType::Tab:
        return scratch().filePath("rows.tsv");
    case TTextDataType::Comma:
        return scratch().filePath("rows.csv");
    case TTextDataType::Xls:
        return scratch().filePath("rows.xls");
    }
    return {};
}

void writeRows(TTextDataType type)
{
    auto writer = CreateTextDataWriter(type, fileFor(type));
    for (const QStringList &r : rows())
        writer->WriteRecord(r);
    writer->Finish();
}

void BM_Write(benchmark::State &state)
{
    // The value is the Arg registered for this run, 0, 1 or 2, taken as a TTextDataType.
    const auto type = TTextDataType(state.range(0));
    for (auto _ : state)
        writeRows(type);
}

void BM_Read(benchmark::State &state)
{
    const auto type = TTextDataType(state.range(0));
    // The file is written once before the timed loop, so the loop times reading alone.
    writeRows(type);
    for (auto _ : state) {
        auto reader = CreateTextDataReader(type, fileFor(type));
        QStringList fields;
        qint64 n = 0;
        // The fields are counted into n, and n is kept with DoNotOptimize, so the reading cannot
        // be dropped as unused.
        while (reader->ReadRecord(fields))
            n += fields.size();
        benchmark::DoNotOptimize(n);
    }
}

// The yardstick: the same rows as UTF-8 lines written and read with QFile.
void BM_PlainLinesWrite(benchmark::State &state)
{
    const QString name = scratch().filePath("rows.lines");
    for (auto _ : state) {
        QFile f(name);
        // WriteOnly truncates the file on each iteration, and f closes as it leaves scope, so the
        // flush to disk is timed too.
        f.open(QIODevice::WriteOnly);
        for (const QStringList &r : rows()) {
            f.write(r.join(QLatin1Char('\t')).toUtf8());
            f.write("\n");
        }
    }
}

void BM_PlainLinesRead(benchmark::State &state)
{
    // The lines are written first here, so this benchmark does not depend on BM_PlainLinesWrite
    // having run.
    const QString name = scratch().filePath("rows.lines");
    {
        QFile f(name);
        f.open(QIODevice::WriteOnly);
        for (const QStringList &r : rows()) {
            f.write(r.join(QLatin1Char('\t')).toUtf8());
            f.write("\n");
        }
    }
    for (auto _ : state) {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        qint64 n = 0;
        while (!f.atEnd())
            n += QString::fromUtf8(f.readLine()).split(QLatin1Char('\t')).size();
        benchmark::DoNotOptimize(n);
    }
}

// The name for t has to match what TTextDataType(t) selects in BM_Read and BM_Write, because the
// printed ratios label the Arg numbers with it.
const char *typeName(int t) { return t == 0 ? "tsv" : t == 1 ? "csv" : "xls"; }

BENCHMARK(BM_PlainLinesWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLinesRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

int dumpFile(const QString &name, bool cells)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    // Any suffix other than xls or csv, including txt, is read as tab-separated.
    const TTextDataType type = suffix == QLatin1String("xls")   ? TTextDataType::Xls
                               : suffix == QLatin1String("csv") ? TTextDataType::Comma
                                                                : TTextDataType::Tab;
    try {
        auto reader = CreateTextDataReader(type, name);
        QStringList fields;
        qint64 rowCount = 0, columns = 0;
        while (reader->ReadRecord(fields)) {
            ++rowCount;
            // The count of columns is that of the widest row, so ragged rows still report their
            // full width.
            columns = std::max<qint64>(columns, fields.size());
            if (cells)
                std::printf("%s\n", fields.join(QLatin1Char('\t')).toUtf8().constData());
        }
        std::printf("rows: %lld, columns: %lld\n", static_cast<long long>(rowCount), static_cast<long long>(columns));
        return 0;
    } catch (const ETextDataError &e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString file;
    bool cells = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--cells")
            cells = true;
        else if (a.rfind("--", 0) != 0)
            file = QString::fromLocal8Bit(argv[i]);
    }
    if (!file.isEmpty())
        return dumpFile(file, cells);

    RatioReporter reporter;
    RunBenchmarks(argc, argv, &reporter);
    const double plainRead = reporter.times["BM_PlainLinesRead"];
    const double plainWrite = reporter.times["BM_PlainLinesWrite"];
    // Ratios are printed only when both yardsticks have a positive time. For example, a read of
    // 120 ms against a plain read of 40 ms prints 3.00x.
    if (plainRead > 0 && plainWrite > 0) {
        BenchPrintf("\nRatios against plain UTF-8 lines through QFile (%d rows):\n", Rows);
        for (int t = 0; t < 3; ++t) {
            const double read = reporter.times["BM_Read/" + std::to_string(t)];
            const double write = reporter.times["BM_Write/" + std::to_string(t)];
            BenchPrintf("  %s  read %.2fx  write %.2fx\n", typeName(t), read / plainRead, write / plainWrite);
        }
    }
    return 0;
}
