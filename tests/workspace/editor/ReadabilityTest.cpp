/*
 * Checks the readability counter, the number formatting the dialog uses and the dialog itself
 * against figures worked out by hand. Text reaches the counter as pane items: either built
 * directly with Pane::text, or read back through TfrmReadability::SourceItems from a QTextEdit
 * that the editor's rich pane filled. The dialog is pointed at that edit through Source and shown,
 * and then its labels and bars are read. The counter cases each pin one counting rule, and the
 * memoir passage ties every figure together.
 */
#include "workspace/editor/Readability.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// A rich-text pane filled from items, as the editor's pane is.
struct Pane {
    // Declared before pane, because members are built in declaration order and pane is built from
    // edit's document and from styles.
    QTextEdit edit;
    TWFStyleSheet styles;
    TWFRichPane pane{edit.document(), &styles};

    // The default mark starts a new paragraph, so items built with the defaults give one paragraph
    // each.
    static TWFPaneItem text(const QString &t, TWFLineMark mark = TWFLineMark::NewParagraph)
    {
        TWFPaneItem item;
        item.Text = t;
        item.LineMark = mark;
        return item;
    }
    // One paragraph per line of Text.
    explicit Pane(const QString &Text = QString())
    {
        pane.clear();
        // A null string leaves the pane empty, but an empty non-null string still splits into one
        // empty paragraph; the empty-document dialog case depends on the null form.
        if (!Text.isNull())
            for (const QString &line : Text.split(QLatin1Char('\n')))
                pane.appendItem(text(line));
        pane.format();
    }
    // The anchor stays at from and the cursor moves to to. Positions count one per character plus
    // one at each block boundary.
    void select(int from, int to)
    {
        QTextCursor c(edit.document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
    }
};

// Field order matches the brace lists of the cases, so each list reads paragraphs, sentences,
// words, characters, syllables, big words, passive, unique.
struct Counts {
    qint64 Paragraphs, Sentences, Words, Characters, Syllables, BigWords, Passive, Unique;
};

void ExpectCounts(const TReadabilityCounter &c, const Counts &e, const std::string &what)
{
    // Names the case in every failure message, since one loop checks many cases.
    SCOPED_TRACE(what);
    EXPECT_EQ(c.Paragraphs, e.Paragraphs);
    EXPECT_EQ(c.Sentences, e.Sentences);
    EXPECT_EQ(c.Words, e.Words);
    EXPECT_EQ(c.Characters, e.Characters);
    EXPECT_EQ(c.Syllables, e.Syllables);
    EXPECT_EQ(c.BigWords, e.BigWords);
    EXPECT_EQ(c.PassiveCount, e.Passive);
    EXPECT_EQ(c.UniqueWords(), e.Unique);
}

// Gives one sentence of n words with one distinct word, so the share of distinct words is 100/n
// percent; the few-words dialog cases are built on this.
QString Words(int n)
{
    QStringList w;
    for (int i = 0; i < n; ++i)
        w << QStringLiteral("word");
    return w.join(QLatin1Char(' ')) + QLatin1Char('.');
}

// A memoir passage of 300 words whose figures were worked out by hand: 5 paragraphs, 19 sentences (the
// years count as words without syllables), 6 passive constructions (was covered, were given, was scrubbed,
// were seated, was poured, were married; "was born", "was built", "was sent" and "were written" are not
// in the table), 15 words of three or more syllables.
const char *const Memoir =
    "My grandmother was born in a small farmhouse near the river in the spring of 1921. The house was built by "
    "her father and his two brothers, and it stood on a low hill above the fields. Every morning she walked with "
    "her sisters to the school in the village, a journey of nearly three miles. In winter the road was covered "
    "with snow, and the children were given warm bread to carry in their pockets.\n"
    "She often told me that the kitchen was the heart of the house. Her mother baked on Fridays, and the smell of "
    "cinnamon filled every room. The table was made of oak, and it was scrubbed until it shone. When visitors "
    "came, they were seated near the stove, and tea was poured from a blue enamel pot.\n"
    "In 1939 the war changed everything. Her oldest brother was sent overseas, and the family waited anxiously "
    "for his letters. Some of them arrived months after they were written. My grandmother kept every one of them "
    "in a wooden box, tied with a faded ribbon. I have read them many times, and I can still hear her voice when "
    "I look at the careful handwriting.\n"
    "After the war she moved to the city and found work in a bakery. She met my grandfather there, and they were "
    "married in the autumn of 1948. They rented two rooms above a shoe shop, and on Sundays they took the tram to "
    "the park. She said those were the happiest years of her life, because everything seemed possible and nobody "
    "was afraid any more.\n"
    "Later they bought a house with a garden, where she grew roses, beans and tomatoes. She lived there until she "
    "was ninety years old, and she never stopped telling stories about the farm by the river.";

} // namespace

TEST(ReadabilityCounter, CountsTheRulesCases)
{
    using L = TWFLineMark;
    struct Case {
        const char *what;
        QList<TWFPaneItem> items;
        Counts expected; // paragraphs, sentences, words, characters, syllables, big words, passive, unique
    };
    // Characters count letters, apostrophes, hyphens and tabs inside words, but not spaces or
    // points: 'The cake was baked.' gives 3+4+3+5 = 15. A paragraph end closes an open sentence
    // ('rhythm' gives 1) unless the text before it ends in a space, so 'One two ' followed by
    // 'Three' is one sentence over two paragraphs. Each point is a sentence, so 'Wait...' gives 3.
    // 'It is was baked.' gives no passive, because 'was' right after 'is' does not start a check
    // of its own.
    const QList<Case> cases = {
        {"passive, silent e", {Pane::text("The cake was baked.")}, {1, 1, 4, 15, 5, 0, 1, 4}},
        {"tired is no participle", {Pane::text("It was tired.")}, {1, 1, 3, 10, 4, 0, 0, 3}},
        {"participle from the table", {Pane::text("They were given it.")}, {1, 1, 4, 15, 5, 0, 1, 4}},
        {"the word after a be word is never a be word", {Pane::text("It is was baked.")}, {1, 1, 4, 12, 5, 0, 0, 4}},
        {"no vowels", {Pane::text("rhythm")}, {1, 1, 1, 6, 0, 0, 0, 1}},
        {"vowel runs", {Pane::text("area")}, {1, 1, 1, 4, 2, 0, 0, 1}},
        {"every point is a sentence", {Pane::text("Wait...")}, {1, 3, 1, 4, 1, 0, 0, 1}},
        {"apostrophe and hyphen belong to the word", {Pane::text("don't well-known")}, {1, 1, 2, 15, 3, 0, 0, 2}},
        {"a tab belongs to the word", {Pane::text("a\tb")}, {1, 1, 1, 3, 1, 0, 0, 1}},
        {"a word over two runs counts once",
         {Pane::text("bold"), Pane::text("face", L::SameLine)},
         {1, 1, 1, 8, 2, 0, 0, 1}},
        {"a line break ends the line's sentence",
         {Pane::text("one"), Pane::text("two", L::NewLine)},
         {2, 2, 2, 6, 2, 0, 0, 2}},
        {"a trailing space leaves the sentence open",
         {Pane::text("One two "), Pane::text("Three")},
         {2, 1, 3, 11, 3, 0, 0, 3}},
        {"empty paragraphs count", {Pane::text("A."), Pane::text(""), Pane::text("B.")}, {3, 2, 2, 2, 1, 0, 0, 2}},
        {"a picture ends a word", {Pane::text("ab"), [] { TWFPaneItem p; p.Kind = TWFItemKind::Picture;
                                                          // A picture between two runs on one line splits 'ab'
                                                          // from 'cd'. 'cd' has no vowel, so the two words
                                                          // give one syllable.
                                                          p.LineMark = L::SameLine; return p; }(),
                                   Pane::text("cd", L::SameLine)},
         {1, 1, 2, 4, 1, 0, 0, 2}},
        {"distinct words ignore case; big words", {Pane::text("Beautiful beautiful BEAUTIFUL day.")},
         {1, 1, 4, 30, 10, 3, 0, 2}},
        {"only a to z are vowels or change case", {Pane::text("\u00e9t\u00e9 \u00c9T\u00c9 y")},
         {1, 1, 3, 7, 0, 0, 0, 2}},
        {"nothing at all", {}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases)
        ExpectCounts(CountReadability(c.items), c.expected, c.what);
}

TEST(ReadabilityCounter, PastParticipleTableIsSortedForHalving)
{
    // IsParticiple halves the table, so the table must stay sorted by strcmp. The lookup takes
    // upper-case words, which is why 'taken' fails where 'TAKEN' passes.
    EXPECT_TRUE(std::is_sorted(PastParticiples.begin(), PastParticiples.end(),
                               [](const char *a, const char *b) { return std::strcmp(a, b) < 0; }));
    for (const char *w : {"ABIDED", "BIDDEN", "RIDDEN", "WRUNG", "SWEAT", "TAKEN"})
        EXPECT_TRUE(TReadabilityCounter::IsParticiple(QString::fromLatin1(w))) << w;
    for (const char *w : {"TIRED", "ED", "BORN", "taken", "GIVE"})
        EXPECT_FALSE(TReadabilityCounter::IsParticiple(QString::fromLatin1(w))) << w;
}

TEST(ReadabilityFormat, HalvesRoundAwayFromZero)
{
    struct Case {
        long double value;
        int decimals;
        const char *shown;
    } cases[] = {
        {12.5L, 0, "13"},  {0.5L, 0, "1"},     {0.49L, 0, "0"},    {0.25L, 1, "0.3"}, {2.35L, 1, "2.4"},
        {9.96L, 1, "10.0"}, {99.95L, 1, "100.0"}, {0.0L, 1, "0.0"}, {1e-20L, 1, "0.0"}, {1234.5L, 0, "1235"},
        {100.0L / 3, 1, "33.3"}, {-2.5L, 0, "-3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), QString::fromLatin1(c.shown)) << double(c.value);
    // BarPosition clamps to 0..100 and drops the fraction: 150 gives 100, -3 gives 0 and 55.9
    // gives 55.
    EXPECT_EQ(BarPosition(150), 100);
    EXPECT_EQ(BarPosition(-3), 0);
    EXPECT_EQ(BarPosition(55.9L), 55);
}

TEST(ReadabilityDialog, SelectionStartingMidParagraphMeasuresItsWholeFirstItem)
{
    Pane p;
    p.pane.appendItem(Pane::text("First one here."));
    p.pane.appendItem(Pane::text("Alpha beta "));
    TWFPaneItem bold = Pane::text("gamma delta.", TWFLineMark::SameLine);
    // Another text style makes 'gamma delta.' a run of its own inside the second paragraph.
    bold.TextStyle = 1; // a run of its own
    p.pane.appendItem(bold);
    p.pane.appendItem(Pane::text("Last one."));
    // From inside "beta" to inside "gamma".
    const int second = p.edit.document()->findBlockByNumber(1).position();
    p.select(second + 8, second + 13);
    TfrmReadability dialog;
    dialog.Source = &p.edit;
    // Both runs the selection touches are measured whole and the first paragraph is left out:
    // 'Alpha beta gamma delta.' gives 4 words, 5+4+5+5 = 19 characters and one sentence.
    ExpectCounts(CountReadability(dialog.SourceItems()), {1, 1, 4, 19, 8, 0, 0, 4}, "selection");

    // A selection within one run takes that run only, however little of it is selected.
    p.select(second + 1, second + 2);
    // Only 'Alpha beta ' is measured: 2 words and 9 characters. No sentence is counted, because
    // the run ends in a space and so the sentence stays open.
    ExpectCounts(CountReadability(dialog.SourceItems()), {1, 0, 2, 9, 4, 0, 0, 2}, "one run");
}

TEST(ReadabilityDialog, ShowsFiguresAndTheFewWordsNote)
{
    struct Case {
        QString text;
        const char *words, *fog, *kincaid, *passive, *unique, *big;
        int fogBar, passiveBar;
        bool note;
    };
    // The Fog index is 0.4 × (words per sentence + percentage of big words), so 150 words in one
    // sentence give 60.0. The grade is 0.39 × words per sentence + 11.8 × syllables per word −
    // 15.59, so 58.5 + 11.8 − 15.59 = 54.71 shows as 54.7. Distinct words are 1/200 = 0.5%, shown
    // as 1%, but 1/201 = 0.4975%, shown as 0%. In the memoir, 0.4 × (300/19 + 5) = 8.32 shows as
    // 8.3. Its passive share is 6/19 = 31.6%, shown as 32% on the label and 31 on the bar.
    const QList<Case> cases = {
        // An empty document keeps every "0".
        {QString(), "0", "0", "0", "0%", "0%", "0%", 0, 0, false},
        // 1 passive sentence of 8: 12.5% shows as 13%.
        {"It was baked. A. B. C. D. E. F. G.", "10", "0.5", "0.0", "13%", "100%", "0%", 3, 12, true},
        {Words(150), "150", "60.0", "54.7", "0%", "1%", "0%", 100, 0, true},
        {Words(200), "200", "80.0", "74.2", "0%", "1%", "0%", 100, 0, true},
        {Words(201), "201", "80.4", "74.6", "0%", "0%", "0%", 100, 0, false},
        {QString::fromLatin1(Memoir), "300", "8.3", "5.9", "32%", "58%", "5%", 55, 31, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words);
        Pane p(c.text);
        TfrmReadability dialog;
        dialog.Source = &p.edit;
        // The figures are read only after show(); the dialog has been pointed at Source before
        // that.
        dialog.show();
        EXPECT_EQ(dialog.txtWords->text(), QString::fromLatin1(c.words));
        EXPECT_EQ(dialog.txtFogIndex->text(), QString::fromLatin1(c.fog));
        EXPECT_EQ(dialog.txtFleschKincaid->text(), QString::fromLatin1(c.kincaid));
        EXPECT_EQ(dialog.txtPassiveVoice->text(), QString::fromLatin1(c.passive));
        EXPECT_EQ(dialog.txtPctUniqueWords->text(), QString::fromLatin1(c.unique));
        EXPECT_EQ(dialog.txtPctBigWords->text(), QString::fromLatin1(c.big));
        EXPECT_EQ(dialog.barFogIndex->value(), c.fogBar);
        EXPECT_EQ(dialog.barPassiveVoice->value(), c.passiveBar);
        EXPECT_EQ(dialog.boxReadability->title().contains(
                      "(Note: Results may be unreliable since there are fewer than 200 words.)"),
                  c.note);
        // The caption, note and all, can be read in the fixed-width dialog; the figures keep their size.
        EXPECT_LE(QFontMetrics(dialog.boxReadability->font()).horizontalAdvance(dialog.boxReadability->title()),
                  dialog.boxReadability->width());
        EXPECT_EQ(dialog.txtFogIndex->font().pointSizeF(), dialog.font().pointSizeF());
        EXPECT_EQ(dialog.width(), 500);
    }
}

TEST(ReadabilityDialog, MemoirFiguresWorkedOutByHand)
{
    Pane p(QString::fromLatin1(Memoir));
    TfrmReadability dialog;
    dialog.Source = &p.edit;
    dialog.show();
    // The per-unit figures derive from the counts: 19/5 = 3.8 sentences per paragraph, 300/19 =
    // 15.79 words per sentence, 389/300 = 1.297 syllables per word and 1259/300 = 4.197 characters
    // per word, each shown to one decimal.
    const QList<std::pair<QLabel *, const char *>> shown = {
        {dialog.txtParagraphs, "5"},        {dialog.txtSentences, "19"},           {dialog.txtWords, "300"},
        {dialog.txtBigWords, "15"},         {dialog.txtUniqueWords, "173"},        {dialog.txtSyllables, "389"},
        {dialog.txtCharacters, "1259"},     {dialog.txtSentencesPerParagraph, "3.8"},
        {dialog.txtWordsPerSentence, "15.8"}, {dialog.txtSyllablesPerWord, "1.3"}, {dialog.txtCharactersPerWord, "4.2"},
    };
    for (const auto &[label, text] : shown)
        EXPECT_EQ(label->text(), QString::fromLatin1(text)) << label->objectName().toStdString();
    // Bars take the whole part of the figure. Distinct words are 173/300 = 57.7%, so the bar is 57
    // while the label shows 58%. Big words are 15/300 = 5%.
    EXPECT_EQ(dialog.barFleschKincaid->value(), 39);
    EXPECT_EQ(dialog.barPctUniqueWords->value(), 57);
    EXPECT_EQ(dialog.barPctBigWords->value(), 5);
    EXPECT_EQ(dialog.width(), 500);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Readability Check"));
}
