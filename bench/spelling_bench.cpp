// Live spelling of the topic editor: the first highlighting pass over a 50,000-word document against the
// spell checker's own word test over the same words (the yardstick), and one keystroke's re-highlighting
// against that first pass. The ratios are printed at the end of the run.

#include "workspace/app/ModSpellCheck.h"
#include "workspace/editor/EditorSpelling.h"
#include "BenchMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int WordCount = 50000;
constexpr int WordsPerParagraph = 100;

// 50,000 words of common English in paragraphs of 100, 2 % of them misspelt by a swapped pair of letters.
const QString &DocumentText()
{
    static const QString text = [] {
        const QStringList common = QString("the of and to in is was he for it with as his on be at by had are but from "
                                           "or have an they which one you were her all she there would their we him "
                                           "been has when who will more no if out so said what up its about into than "
                                           "them can only other new some could time these two may then do first any "
                                           "my now such like our over man me even most made after also did many before "
                                           "must through back years where much your way well down should because each "
                                           "just those people how too little state good very make world still own see "
                                           "men work long get here between both life being under never day same another "
                                           "know while last might us great old year off come since against go came right "
                                           "used take three remember summer grandmother kitchen garden village school")
                                       .split(' ');
        QRandomGenerator rng(7);
        QString out;
        for (int i = 0; i < WordCount; ++i) {
            QString w = common[int(rng.bounded(common.size()))];
            if (rng.bounded(100) < 2 && w.size() >= 3)
                std::swap(w[1], w[2]); // "teh", "remmeber"
            out += w;
            out += (i + 1) % WordsPerParagraph == 0 ? QStringLiteral(".\n") : QStringLiteral(" ");
        }
        return out;
    }();
    return text;
}

TmodSpellCheck &Spell()
{
    static QTemporaryDir dir;
    static TmodSpellCheck spell(TmodSpellCheck::DefaultDictionaryBase(), TmodSpellCheck::DefaultThesaurusBase(),
                                dir.filePath("learned.dic"));
    modSpellCheck = &spell;
    return spell;
}

double g_checkWords = 0, g_firstPass = 0, g_keystroke = 0; // seconds per iteration

// The yardstick: the checker's word test over the same words, as the highlighter cuts them.
void BM_CheckWord_50000(benchmark::State &state)
{
    TmodSpellCheck &spell = Spell();
    QList<TSpellWord> words;
    QStringList paragraphs = DocumentText().split('\n', Qt::SkipEmptyParts);
    QList<QList<TSpellWord>> cut;
    for (const QString &p : paragraphs)
        cut.append(SpellWords(p));
    int wrong = 0;
    QElapsedTimer t;
    qint64 ns = 0;
    for (auto _ : state) {
        t.start();
        wrong = 0;
        for (const QList<TSpellWord> &ws : cut)
            for (const TSpellWord &w : ws)
                wrong += spell.CheckWord(w.CheckAs, w.Previous) ? 0 : 1;
        ns += t.nsecsElapsed();
    }
    g_checkWords = double(ns) / 1e9 / double(state.iterations());
    state.counters["misspelt"] = wrong;
}
BENCHMARK(BM_CheckWord_50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first pass: live spelling switched on over the whole document.
void BM_LiveSpellingFirstPass_50000(benchmark::State &state)
{
    Spell();
    QTextDocument doc;
    doc.setPlainText(DocumentText());
    qint64 ns = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        TComposeHighlighter live;
        t.start();
        live.setActive(&doc); // checks the whole document at once
        ns += t.nsecsElapsed();
        state.PauseTiming();
        live.setActive(nullptr);
        state.ResumeTiming();
    }
    g_firstPass = double(ns) / 1e9 / double(state.iterations());
    // What the last pass marked, to be compared with the yardstick's count.
    TComposeHighlighter live;
    live.setActive(&doc);
    int marked = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        marked += int(b.layout()->formats().size());
    state.counters["misspelt"] = marked;
}
BENCHMARK(BM_LiveSpellingFirstPass_50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One keystroke in the middle of the document with live spelling on: a letter typed, then taken back.
void BM_LiveSpellingKeystroke_50000(benchmark::State &state)
{
    Spell();
    QTextDocument doc;
    doc.setPlainText(DocumentText());
    TComposeHighlighter live;
    live.setActive(&doc);
    QTextCursor c(doc.findBlockByNumber(doc.blockCount() / 2));
    c.movePosition(QTextCursor::EndOfWord);
    qint64 ns = 0;
    qint64 keys = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        c.insertText(QStringLiteral("x"));
        c.deletePreviousChar();
        ns += t.nsecsElapsed();
        keys += 2;
    }
    g_keystroke = double(ns) / 1e9 / double(keys);
    state.counters["keystrokes"] = double(keys);
}
BENCHMARK(BM_LiveSpellingKeystroke_50000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    BenchOffscreenByDefault();
    QApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    if (g_checkWords > 0 && g_firstPass > 0)
        BenchPrintf("first pass / CheckWord over the same words: %.2f (target <= 3)\n", g_firstPass / g_checkWords);
    if (g_firstPass > 0 && g_keystroke > 0)
        BenchPrintf("one keystroke / first pass: %.5f (target <= 0.01)\n", g_keystroke / g_firstPass);
    return 0;
}
