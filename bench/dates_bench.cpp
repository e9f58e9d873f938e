// Speed of reading and printing flexible dates. The topic list prints a date per visible row on every
// repaint and a date box reads its text on every keystroke, so both must stay far below a microsecond
// budget per item. Figures are per item (items_per_second).
#include "store/FlexDatesAges.h"
#include "store/FlexDatesText.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Every pass of a benchmark handles all 10,000 items.
constexpr int ItemCount = 10000;

// A mixed set like what users type and genealogy files hold: full dates, partial dates, qualifiers,
// numeric forms, and every kind of range.
std::vector<QString> makeTexts()
{
    const char *const months[] = {"Jan", "February", "mar", "APR", "May", "June", "Jul", "aug", "Sept", "Oct", "Nov", "December"};
    const char *const modifiers[] = {"", "abt ", "About ", "bef ", "Aft. ", "Est ", "calc "};
    const char *const joins[] = {" to ", " - ", "-", " and ", " or ", " through ", " until "};
    // A fixed seed gives the same set of texts on each run, so figures compare from run to run.
    std::mt19937 rng(10000);
    // Returns 0 to n-1, used to index the arrays above and to choose a form.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto oneDate = [&]() {
        const int year = 1700 + pick(320);
        // Six forms of one date: optional qualifier with a year, qualifier with month and year,
        // day month year, numeric day/month/year such as "5/11/1843", a weekday form, and month
        // with year.
        switch (pick(6)) {
        case 0:
            return QStringLiteral("%1%2").arg(QLatin1StringView(modifiers[pick(7)])).arg(year);
        case 1:
            return QStringLiteral("%1%2 %3").arg(QLatin1StringView(modifiers[pick(7)]), QLatin1StringView(months[pick(12)])).arg(year);
        case 2:
            return QStringLiteral("%1 %2 %3").arg(1 + pick(28)).arg(QLatin1StringView(months[pick(12)])).arg(year);
        case 3:
            return QStringLiteral("%1/%2/%3").arg(1 + pick(12)).arg(1 + pick(12)).arg(year);
        case 4:
            return QStringLiteral("Monday, %1 %2 %3").arg(1 + pick(28)).arg(QLatin1StringView(months[pick(12)])).arg(year);
        default:
            return QStringLiteral("%1 %2").arg(QLatin1StringView(months[pick(12)])).arg(year);
        }
    };
    std::vector<QString> texts;
    texts.reserve(ItemCount);
    for (int i = 0; i < ItemCount; ++i) {
        // One in four texts is "between ... and ...", one in four two dates joined by a
        // connective, the other half single dates.
        switch (pick(4)) {
        case 0:
            texts.push_back(QStringLiteral("between %1 and %2").arg(oneDate(), oneDate()));
            break;
        case 1:
            texts.push_back(oneDate() + QLatin1StringView(joins[pick(7)]) + oneDate());
            break;
        default:
            texts.push_back(oneDate());
            break;
        }
    }
    return texts;
}

const std::vector<QString> &texts()
{
    // Made once and shared, so generating texts is never timed.
    static const std::vector<QString> all = makeTexts();
    return all;
}

std::vector<TFlexDateRange> makeRanges()
{
    // Set here as well as in BM_TextToFlexDateRange, so the numeric forms are read with the same
    // day-first order in both.
    SetFlexDateOrder(TDateOrder::DayFirst);
    std::vector<TFlexDateRange> ranges;
    ranges.reserve(ItemCount);
    for (const QString &text : texts()) {
        // The error flag is not looked at; whatever range the parser returns is kept and printed.
        bool error = false;
        ranges.push_back(TextToFlexDateRange(text, error));
    }
    return ranges;
}

void BM_TextToFlexDateRange(benchmark::State &state)
{
    SetFlexDateOrder(TDateOrder::DayFirst);
    const auto &all = texts();
    for (auto _ : state) {
        for (const QString &text : all) {
            bool error = false;
            benchmark::DoNotOptimize(TextToFlexDateRange(text, error));
        }
    }
    // Items are passes times the 10,000 texts, so items_per_second is per date.
    state.SetItemsProcessed(state.iterations() * int64_t(all.size()));
}
BENCHMARK(BM_TextToFlexDateRange);

void BM_FlexDateRangeToText_ShortList(benchmark::State &state)
{
    // Parsed before the timed loop, so only printing is measured.
    const std::vector<TFlexDateRange> ranges = makeRanges();
    for (auto _ : state) {
        for (const TFlexDateRange &range : ranges)
            benchmark::DoNotOptimize(FlexDateRangeToText(range, false, false));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ranges.size()));
}
BENCHMARK(BM_FlexDateRangeToText_ShortList);

void BM_FlexDateRangeToText_LongWithWeekday(benchmark::State &state)
{
    const std::vector<TFlexDateRange> ranges = makeRanges();
    for (auto _ : state) {
        for (const TFlexDateRange &range : ranges)
            benchmark::DoNotOptimize(FlexDateRangeToText(range, true, true));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ranges.size()));
}
BENCHMARK(BM_FlexDateRangeToText_LongWithWeekday);

void BM_AgeAtDateAndPrint(benchmark::State &state)
{
    const std::vector<TFlexDateRange> ranges = makeRanges();
    // 1700 is the lowest year makeTexts produces, so the parsed start dates lie from that year up
    // to 2019.
    const TFlexDate birth = MakeFlexDate(1700, 3, 12);
    for (auto _ : state) {
        for (const TFlexDateRange &range : ranges)
            benchmark::DoNotOptimize(FlexAgeToText(AgeAtDate(range.StartDate, birth), false, false, true));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ranges.size()));
}
BENCHMARK(BM_AgeAtDateAndPrint);

} // namespace

// These benchmarks make no Qt application object.
BENCHMARK_MAIN();
