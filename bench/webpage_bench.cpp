// Inserting a web page with Insert File: a page of one list of 20,000 items against the same text as
// 20,000 paragraphs in the same run, and each at twice the size, every page inserted into an empty pane as
// the command inserts it. A list should cost about what its paragraphs cost, and twice the items about
// twice the time, as twice the paragraphs do. The ratios are printed after the run.

#include "BenchMain.h"

#include "common/ScriptedPrompts.h"
#include "store/Config.h"
#include "store/DocumentPanes.h"
#include "store/DocumentStyles.h"
#include "workspace/editor/EditorInsert.h"
#include "workspace/editor/OfficeConverter.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

const int Items = BenchSize(20000, 200);

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString itemText(int i)
{
    return QStringLiteral("Item %1 of the list: the summer at the lake, and the <b>boat</b> that leaked").arg(i);
}

// The page of Count items, as one list or as paragraphs, written once.
QString pagePath(bool list, int count)
{
    static std::map<std::pair<bool, int>, QString> paths;
    QString &path = paths[{list, count}];
    if (!path.isEmpty())
        return path;
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>\n");
    html += list ? QStringLiteral("<ol>\n") : QString();
    for (int i = 0; i < count; ++i)
        html += (list ? QStringLiteral("<li>%1</li>\n") : QStringLiteral("<p>%1</p>\n")).arg(itemText(i));
    html += list ? QStringLiteral("</ol>\n") : QString();
    html += QStringLiteral("</body></html>\n");
    path = scratch().filePath(QStringLiteral("%1-%2.html").arg(list ? "list" : "paragraphs").arg(count));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0)
        qFatal("could not write %s", qPrintable(path));
    return path;
}

void insertPage(benchmark::State &state, bool list)
{
    const int count = int(state.range(0));
    const QString path = pagePath(list, count);
    TWFStyleSheet styles;
    BuildStyles(styles, TWFConfig(nullptr), false);
    TOfficeConverter::setCommand(QStringLiteral("/nonexistent/soffice"));
    for (auto _ : state) {
        QTextDocument document;
        TWFRichPane pane(&document, &styles);
        QTextCursor cursor(&document);
        ScriptedPrompts prompts(QMessageBox::Ok);
        TOfficeConverter converter;
        if (!InsertFileAt(pane, cursor, path, 0, converter, nullptr) || document.blockCount() < count)
            state.SkipWithError("the page did not arrive whole");
    }
}

void BM_InsertListPage(benchmark::State &state)
{
    insertPage(state, true);
}

void BM_InsertParagraphPage(benchmark::State &state)
{
    insertPage(state, false);
}

// A few runs each where a run is short, so that the first run's growing of the heap weighs less.
BENCHMARK(BM_InsertParagraphPage)
    ->ArgName("items")
    ->Arg(Items)
    ->Arg(2 * Items)
    ->MinTime(BenchMinTime(3.0))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_InsertListPage)
    ->ArgName("items")
    ->Arg(Items)
    ->Arg(2 * Items)
    ->MinTime(BenchMinTime(3.0))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    BenchOffscreenByDefault();
    QApplication app(argc, argv);
    RatioReporter reporter;
    RunBenchmarks(argc, argv, &reporter);
    const auto ratio = [&](const char *what, const std::string &a, const std::string &b) {
        if (reporter.times.count(a) && reporter.times.count(b) && reporter.times[b] > 0)
            BenchPrintf("%s: %.2fx\n", what, reporter.times[a] / reporter.times[b]);
    };
    const std::string items = std::to_string(Items), twice = std::to_string(2 * Items);
    ratio("a page of one list against its text as paragraphs (at most 3.00x)", "BM_InsertListPage/items:" + items,
          "BM_InsertParagraphPage/items:" + items);
    ratio("a list of twice the items", "BM_InsertListPage/items:" + twice, "BM_InsertListPage/items:" + items);
    ratio("twice the paragraphs", "BM_InsertParagraphPage/items:" + twice, "BM_InsertParagraphPage/items:" + items);
    return 0;
}
