// Opening a long topic in the topic editor as the user does it: the window made, the saved topic loaded
// (LoadTopic), shown with live spelling on and laid out to its end; against inserting the same text into an
// open, empty editor with Insert File (the RTF the topic was made from), shown and laid out the same way.
// At 1,000 and 10,000 paragraphs of about forty words each, so that the cost per paragraph can be compared:
// ten times the paragraphs should cost about ten times the time. The ratios are printed after the run.

#include "workspace/editor/Editor.h"

#include "BenchWindows.h"
#include "common/ProjectGenerator.h"
#include "common/RecordingTopicList.h"
#include "common/ScriptedPrompts.h"
#include "store/DataFile.h"
#include "store/Topics.h"
#include "workspace/app/ModSpellCheck.h"
#include "workspace/editor/RichEdit.h"
#include "workspace/print/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// A paragraph of a life story, a little different each time. Like real memories it names people and
// places the dictionary does not know, and now and then has a misspelt word: live spelling marks something
// in every paragraph.
QString ParagraphText(int i)
{
    static const char *const names[] = {"Pellingford", "Quarrendon", "Auntie Marjolein", "Blackwaterby",
                                        "Uncle Teodor"};
    static const char *const sentences[] = {
        "We spent the summer at the lake, and the evenings on the porch went on until the stars came out.",
        "My grandmother kept a kitchen garden behind the house where beans and tomatoes grew in long rows.",
        "The school stood at the end of the village road, and in winter we walked there through the snow.",
        "Father worked at the mill for thirty years and never once missed a day, or so he liked to say.",
        "Nobody noticed at the time that everything was changing, and perhaps that was for the best.",
    };
    QString text = QString::fromLatin1(sentences[i % 5]) + QLatin1Char(' ') +
                   QString::fromLatin1(sentences[(i * 3 + 1) % 5]);
    text += QStringLiteral(" That was the year of %1.").arg(QLatin1String(names[i % 5]));
    if (i % 7 == 0)
        text += QStringLiteral(" We remmeber it still.");
    return text;
}

// A project of one topic whose document is N paragraphs, made as the user makes it: the RTF file inserted
// with Insert File into the topic's editor, then saved.
struct LongTopic {
    QTemporaryDir dir;
    TWFDataFile data;
    RecordingTopicList list;
    QString rtfPath;
    TWFTopic *topic = nullptr;

    explicit LongTopic(int paragraphs)
    {
        TProjectOptions options;
        options.Topics = 1;
        if (!ProjectGenerator::Generate(data, dir.filePath(QStringLiteral("Long.wfst")), options))
            qFatal("could not generate the project");
        topic = data.Topics()->GetTopic(0);

        TWFStyleSheet styles;
        BuildStyles(styles, TWFConfig(nullptr), false);
        QTextDocument doc;
        TWFRichPane pane(&doc, &styles);
        for (int i = 0; i < paragraphs; ++i) {
            TWFPaneItem lead;
            lead.ParaStyle = i % 11 == 0 ? 1 : 0;
            lead.TextStyle = TextStyleIndex(fsBold);
            lead.Text = QStringLiteral("%1. ").arg(i + 1);
            pane.appendItem(lead);
            TWFPaneItem body;
            body.LineMark = TWFLineMark::SameLine;
            body.ParaStyle = lead.ParaStyle;
            body.Text = ParagraphText(i);
            pane.appendItem(body);
        }
        pane.format();
        rtfPath = dir.filePath(QStringLiteral("story.rtf"));
        QFile file(rtfPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(RtfOf(doc, styles)) < 0)
            qFatal("could not write the RTF");
        file.close();

        TfrmEditor editor(&data, &list);
        editor.LoadTopic(topic);
        editor.show();
        insertFile(editor, rtfPath);
        if (!editor.actFileSaveExecute())
            qFatal("could not save the topic");
    }

    // Insert File through the editor's own command, the dialog answered with Path.
    static void insertFile(TfrmEditor &editor, const QString &path)
    {
        ScriptedPrompts prompts(QMessageBox::Ok);
        prompts.fileNames << path;
        editor.actInsertFile->trigger();
        if (!prompts.asked.isEmpty())
            qFatal("Insert File said: %s", qPrintable(prompts.asked.join(QLatin1Char('\n'))));
    }
};

std::map<int, std::unique_ptr<LongTopic>> topics;

LongTopic &topicOf(int paragraphs)
{
    std::unique_ptr<LongTopic> &t = topics[paragraphs];
    if (!t)
        t = std::make_unique<LongTopic>(paragraphs);
    return *t;
}

// Whatever the window still has to do once the event loop turns: lay the pane out to its end.
void settle(TfrmEditor &editor)
{
    QApplication::processEvents();
    benchmark::DoNotOptimize(editor.Compose->document()->documentLayout()->documentSize());
}

void BM_OpenTopic(benchmark::State &state)
{
    LongTopic &t = topicOf(int(state.range(0)));
    for (auto _ : state) {
        auto editor = std::make_unique<TfrmEditor>(&t.data, &t.list);
        editor->LoadTopic(t.topic);
        editor->show();
        settle(*editor);
        state.PauseTiming();
        if (editor->Compose->document()->blockCount() < state.range(0))
            qFatal("the topic opened with %d paragraphs", editor->Compose->document()->blockCount());
        editor.reset();
        state.ResumeTiming();
    }
}

void BM_InsertFile(benchmark::State &state)
{
    LongTopic &t = topicOf(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<TfrmEditor>(&t.data, &t.list);
        editor->SetDefaultCaption(QStringLiteral("Add New Topic"));
        editor->show();
        settle(*editor);
        state.ResumeTiming();
        LongTopic::insertFile(*editor, t.rtfPath);
        settle(*editor);
        state.PauseTiming();
        editor->Compose->document()->setModified(false);
        editor->Modified = false;
        editor.reset();
        state.ResumeTiming();
    }
}

// A long topic and one ten times as long (small ones in a quick run).
const int Short = BenchSize(1000, 50);
const int Long = 10 * Short;

BENCHMARK(BM_OpenTopic)->ArgName("paragraphs")->Arg(Short)->Arg(Long)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InsertFile)->ArgName("paragraphs")->Arg(Short)->Arg(Long)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    BenchOffscreenByDefault();
    QApplication app(argc, argv);
    initWrenfoldResources();
    QTemporaryDir learned;
    // Live spelling checks with the real dictionary, as in the program.
    TmodSpellCheck spell(TmodSpellCheck::DefaultDictionaryBase(), TmodSpellCheck::DefaultThesaurusBase(),
                         learned.filePath(QStringLiteral("learned.dic")));
    modSpellCheck = &spell;
    RatioReporter reporter;
    RunBenchmarks(argc, argv, &reporter);
    topics.clear();
    modSpellCheck = nullptr;
    const auto ratio = [&](const char *what, const std::string &a, const std::string &b) {
        if (reporter.times.count(a) && reporter.times.count(b) && reporter.times[b] > 0)
            BenchPrintf("%s: %.2fx\n", what, reporter.times[a] / reporter.times[b]);
    };
    const std::string shortName = std::to_string(Short), longName = std::to_string(Long);
    ratio("opening ten times the paragraphs (at most 12.00x)", "BM_OpenTopic/paragraphs:" + longName,
          "BM_OpenTopic/paragraphs:" + shortName);
    ratio("inserting ten times the paragraphs", "BM_InsertFile/paragraphs:" + longName,
          "BM_InsertFile/paragraphs:" + shortName);
    ratio("opening the longer topic against inserting it (at most 2.00x)", "BM_OpenTopic/paragraphs:" + longName,
          "BM_InsertFile/paragraphs:" + longName);
    return 0;
}
