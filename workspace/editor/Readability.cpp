/*
 * Measures the readability of the text in a text edit, using either the selection or the whole
 * document, and shows the results in a fixed-size dialog. On its first show, the dialog reads the
 * pane items of its Source and feeds them in order to a TReadabilityCounter. The counter splits
 * characters into words at separators and into sentences at marks, and counts paragraphs at line
 * marks. ReadabilityFigures turns those counts into averages, indices and percentages; each is
 * left empty when its divisor is zero. FormatFixed and BarPosition then write the figures into the
 * labels and bars. Between calls the counter keeps the word being built and the flag for a
 * preceding "to be" word, so items must be fed in document order and the sequence closed with
 * Finish.
 */
#include "workspace/editor/Readability.h"

#include "workspace/app/ErrorReport.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/app/WaitCursor.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QPushButton>
#include <QStringView>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Upper case, and kept in ascending strcmp order, because IsParticiple looks words up with
// std::binary_search; an entry placed out of order can make lookups miss.
const std::array<const char *, 106> PastParticiples = {
    "ABIDED",   "ARISEN",    "AWAKED",   "BEGOTTEN", "BEGUN",    "BEHELD",   "BET",      "BID",       "BIDDEN",
    "BIDDEN",   "BIT",       "BITTEN",   "BLED",     "BLOWN",    "BORNE",    "BOUND",    "BRED",      "BROADCAST",
    "BROKEN",   "BURST",     "CAST",     "CHOSEN",   "CLUNG",    "COME",     "COST",     "DRAWN",     "DRIVEN",
    "DRUNK",    "DUG",       "EATEN",    "FALLEN",   "FLUNG",    "FORBIDDEN", "FORBORNE", "FORECAST", "FORGOTTEN",
    "FOUGHT",   "FOUND",     "FROZEN",   "GIVEN",    "GOT",      "GROUND",   "GROWN",    "HELD",      "HIT",
    "HUNG",     "HURT",      "KNOWN",    "LAIN",     "LED",      "LEFT",     "LET",      "LIT",       "MET",
    "PUT",      "QUIT",      "READ",     "RID",      "RIDDEN",   "RIDDEN",   "RISEN",    "RUN",       "RUNG",
    "SAT",      "SEEN",      "SET",      "SHAKEN",   "SHED",     "SHONE",    "SHOT",     "SHRUNK",    "SHUT",
    "SLAIN",    "SLID",      "SLIT",     "SLUNG",    "SMITTEN",  "SPED",     "SPLIT",    "SPOKEN",    "SPREAD",
    "SPRUNG",   "SPUN",      "STOLEN",   "STOOD",    "STRIDDEN", "STRUCK",   "STRUNG",   "STUCK",     "STUNG",
    "STUNK",    "SUNG",      "SWEAT",    "SWORN",    "SWUM",     "SWUNG",    "TAKEN",    "THROWN",    "THRUST",
    "TORN",     "TROD",      "WON",      "WORN",     "WOUND",    "WOVEN",    "WRUNG",
};

namespace {

// Only the ten ASCII vowels count, with y not among them, so "rhythm" has no vowel run and counts
// 0 syllables.
bool IsVowel(char32_t c)
{
    switch (c) {
    case 'A': case 'E': case 'I': case 'O': case 'U':
    case 'a': case 'e': case 'i': case 'o': case 'u':
        return true;
    default:
        return false;
    }
}

// Counts code points, not UTF-16 units, so a character outside the Basic Multilingual Plane adds 1
// to Characters and to length tests.
qsizetype CodePoints(const QString &s)
{
    return s.toUcs4().size();
}

} // namespace

// Every mark ends a sentence, even with no word before it: "Wait..." counts three sentences and
// "e.g." two.
bool TReadabilityCounter::IsSentenceMark(char32_t c)
{
    return c == '!' || c == '.' || c == '?';
}

// Anything else, such as a tab, hyphen, apostrophe or digit, joins the word, so "well-known" and
// "don't" are one word each.
bool TReadabilityCounter::IsWordSeparator(char32_t c)
{
    switch (c) {
    case ' ': case '"': case '(': case ')': case ',': case '/':
    case ':': case ';': case '\\': case '{': case '}':
        return true;
    default:
        return false;
    }
}

// "BEEN" and "BEING" are not listed, so in "has been taken" no word is tested as a participle.
bool TReadabilityCounter::IsBeWord(const QString &UpperWord)
{
    static const char *const be[] = {"BE", "AM", "WAS", "IS", "ARE", "WERE"};
    for (const char *w : be)
        if (UpperWord == QLatin1String(w))
            return true;
    return false;
}

// A word passes if it is in the table or, failing that, ends in ED and is not TIRED. So after
// "was", "shed" passes through the table and "RED" through its ending. Because the lookup compares
// UTF-8 bytes, a word with non-ASCII letters can only pass through the ED test.
bool TReadabilityCounter::IsParticiple(const QString &UpperWord)
{
    if (CodePoints(UpperWord) < 3)
        return false;
    const QByteArray key = UpperWord.toUtf8();
    if (std::binary_search(PastParticiples.begin(), PastParticiples.end(), key.constData(),
                           [](const char *a, const char *b) { return std::strcmp(a, b) < 0; }))
        return true;
    return UpperWord.endsWith(QLatin1String("ED")) && UpperWord != QLatin1String("TIRED");
}

// Counts runs of vowels, so "beautiful" gives eau, i, u = 3 and becomes a big word. "the" keeps
// its e, since the letter before h is no vowel, and counts 1; "be" is too short for the silent-e
// test. Both cases are checked because the word arrives in its own case.
int TReadabilityCounter::SyllablesOf(const QString &Word)
{
    const QList<uint> c = Word.toUcs4();
    qsizetype n = c.size();
    // A silent e: "cake" has one syllable, "area" two.
    if (n >= 3 && (c[n - 1] == 'E' || c[n - 1] == 'e') && !IsVowel(c[n - 2]) && IsVowel(c[n - 3]))
        --n;
    int syllables = 0;
    bool inVowels = false;
    for (qsizetype i = 0; i < n; ++i) {
        const bool vowel = IsVowel(c[i]);
        if (vowel && !inVowels)
            ++syllables;
        inVowels = vowel;
    }
    return syllables;
}

// Steps through UTF-16 units, joining a surrogate pair into one code point so that tests and
// upper-casing see whole characters; the last line of the loop skips the pair's second unit. The
// word is left open at the end of Text, so two text items on the same line continue one word, as
// when formatting changes inside a word.
void TReadabilityCounter::ScanText(const QString &Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar ch = Text.at(i);
        char32_t c = ch.unicode();
        qsizetype units = 1;
        if (ch.isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(ch, Text.at(i + 1));
            units = 2;
        }
        if (IsSentenceMark(c)) {
            EndSentence();
        } else if (IsWordSeparator(c)) {
            EndWord();
        } else {
            const QStringView piece = QStringView(Text).mid(i, units);
            WordText += piece;
            // Only a to z change: the count knows no other letters' cases.
            UpperWord += (c >= 'a' && c <= 'z') ? QString(QChar(char16_t(c - 'a' + 'A'))) : piece.toString();
        }
        i += units - 1;
    }
}

// An empty word is ignored, so runs of separators add no words. With "was taken", "WAS" sets
// AfterBe and "TAKEN" then counts as passive. With "is being taken", "BEING" uses up the test and
// "taken" is never tested. Words are made distinct by their upper-cased form, so "The" and "the"
// count once.
void TReadabilityCounter::EndWord()
{
    if (WordText.isEmpty())
        return;
    Characters += CodePoints(WordText);
    Words += 1;
    // The word right after a "to be" word is only ever tested as a participle.
    if (AfterBe) {
        if (IsParticiple(UpperWord))
            PassiveCount += 1;
        AfterBe = false;
    } else {
        AfterBe = IsBeWord(UpperWord);
    }
    const int syllables = SyllablesOf(WordText);
    Syllables += syllables;
    if (syllables >= 3)
        BigWords += 1;
    FDistinct.insert(UpperWord);
    WordText.clear();
    UpperWord.clear();
}

// Clearing AfterBe stops a "to be" word from pairing with a word in the next sentence, so "It was.
// Taken" counts no passive.
void TReadabilityCounter::EndSentence()
{
    EndWord();
    AfterBe = false;
    Sentences += 1;
}

// A sentence is closed only when a word is pending, so text already ended by a mark adds no extra
// sentence. A final word without a mark still counts one sentence. Paragraphs grows on every call,
// whether or not text follows.
void TReadabilityCounter::EndParagraph()
{
    if (!WordText.isEmpty())
        EndSentence();
    AfterBe = false;
    Paragraphs += 1;
}

// Any item not marked SameLine starts a paragraph. A non-text item, such as one sitting between
// letters, ends the current word but not the sentence.
void TReadabilityCounter::AddItem(const TWFPaneItem &Item)
{
    if (Item.LineMark != TWFLineMark::SameLine)
        EndParagraph();
    if (Item.Kind == TWFItemKind::Text)
        ScanText(Item.Text);
    else
        EndWord();
}

// Closes trailing text without a sentence mark: "Hello world" ends as 2 words in 1 sentence.
void TReadabilityCounter::Finish()
{
    if (!WordText.isEmpty())
        EndSentence();
}

TReadabilityCounter CountReadability(const QList<TWFPaneItem> &Items)
{
    TReadabilityCounter count;
    for (const TWFPaneItem &item : Items)
        count.AddItem(item);
    count.Finish();
    return count;
}

// Each figure stays empty when its divisor is zero. Worked example: 100 words, 5 sentences, 10 big
// words and 150 syllables give a Fog Index of 0.4 × (20 + 10) = 12 and a Flesch-Kincaid grade of
// 7.8 + 17.7 − 15.59 = 9.91. Indices are clamped at 0 and percentages at 100. FewWords covers 1 to
// 200 words, so empty text shows no note.
TReadabilityFigures ReadabilityFigures(const TReadabilityCounter &Count)
{
    TReadabilityFigures f;
    const long double words = Count.Words;
    const long double sentences = Count.Sentences;
    if (Count.Paragraphs > 0)
        f.SentencesPerParagraph = sentences / Count.Paragraphs;
    if (Count.Sentences > 0)
        f.WordsPerSentence = words / sentences;
    if (Count.Words > 0) {
        f.SyllablesPerWord = Count.Syllables / words;
        f.CharactersPerWord = Count.Characters / words;
    }
    f.FewWords = Count.Words > 0 && Count.Words <= 200;
    if (Count.Sentences > 0 && Count.Words > 0) {
        f.FogIndex = std::max(0.0L, 0.4L * (words / sentences + 100 * Count.BigWords / words));
        f.FleschKincaid = std::max(0.0L, 0.39L * words / sentences + 11.8L * Count.Syllables / words - 15.59L);
    }
    if (Count.Sentences > 0)
        f.PassiveVoice = std::min(100.0L, Count.PassiveCount / sentences * 100);
    if (Count.Words > 0) {
        f.PctUniqueWords = std::min(100.0L, Count.UniqueWords() / words * 100);
        f.PctBigWords = std::min(100.0L, Count.BigWords / words * 100);
    }
    return f;
}

// Rounds on decimal digits rather than binary ones. For 2.25 with one decimal: the digits are
// 2250…, the exponent is 0 and keep is 2; digits[2] is '5', so "22" becomes "23" and the result is
// "2.3". For 9.96: the carry turns "99" into "100", the exponent rises to 1, and the result is
// "10.0". A non-finite value gives "0".
QString FormatFixed(long double Value, int Decimals)
{
    if (!std::isfinite(Value))
        return QStringLiteral("0");
    // The value's first 18 significant digits, rounded half away from zero at the wanted place: so a value
    // that prints as ...5 in full goes up, as the reader of the figure expects.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(Value));
    // buf holds one digit, a point, 17 more digits and the exponent, so skipping the point leaves
    // 18 significant digits.
    std::string digits(1, buf[0]);
    digits += std::string(buf + 2, 17);
    int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    int keep = exponent + 1 + Decimals; // digits before the rounding place
    // A negative keep means the first significant digit lies at least two places past the rounding
    // place, so the value rounds to zero: 0.04 with no decimals gives "0".
    if (keep < 0) {
        digits.clear();
    } else if (keep < int(digits.size())) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && digits[i] == '9'; --i)
                digits[i] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
    }
    // digits now stand for 0.d1d2... × 10^(exponent + 1), Decimals places after the point at most.
    const int intDigits = exponent + 1;
    std::string whole, fraction;
    for (int i = 0; i < intDigits; ++i)
        whole += i < int(digits.size()) ? digits[i] : '0';
    for (int i = 0; i < Decimals; ++i) {
        const int at = intDigits + i;
        fraction += at >= 0 && at < int(digits.size()) ? digits[at] : '0';
    }
    if (whole.empty())
        whole = "0";
    std::string out = whole + (Decimals > 0 ? "." + fraction : std::string());
    // The sign is added only when a nonzero digit shows, so −0.04 at one decimal prints "0.0", not
    // "-0.0".
    if (Value < 0 && out.find_first_not_of("0.") != std::string::npos)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.c_str());
}

// NaN and negative values fail the test and give 0. Other values are truncated, not rounded, so
// 49.9 gives 49, and anything from 100 up gives 100, matching the bars' range.
int BarPosition(long double Value)
{
    if (!(Value > 0))
        return 0;
    return Value >= 100 ? 100 : int(Value);
}

// ---------------------------------------------------------------------------------------------------------

namespace {

// Right-aligned with a minimum width, so that the numbers in a column line up.
QLabel *NumberLabel(const char *Name, const QString &Text, QWidget *Parent)
{
    auto *l = new QLabel(Text, Parent);
    l->setObjectName(QLatin1String(Name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(48);
    return l;
}

// The range 0 to 100 matches what BarPosition returns; the bar shows no text because the number
// sits in its own label.
QProgressBar *Bar(const char *Name, QWidget *Parent)
{
    auto *b = new QProgressBar(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setRange(0, 100);
    b->setValue(0);
    b->setTextVisible(false);
    b->setFixedHeight(14);
    return b;
}

// The three marks of a scale over a bar: at its start, middle and end.
QWidget *Scale(const QString &Low, const QString &Middle, const QString &High, QWidget *Parent)
{
    auto *w = new QWidget(Parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto *low = new QLabel(Low, w);
    auto *middle = new QLabel(Middle, w);
    auto *high = new QLabel(High, w);
    middle->setAlignment(Qt::AlignHCenter);
    high->setAlignment(Qt::AlignRight);
    // The three labels share the width equally at stretch 1. Aligned left, centre and right, they
    // mark the start, middle and end of the bar below.
    for (QLabel *label : {low, middle, high}) {
        QFont f = label->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        label->setFont(f);
        l->addWidget(label, 1);
    }
    return w;
}

// The caption of a group box in a font small enough for the box's width, its contents keeping theirs: the
// note appended to the readability caption is longer than the fixed-width dialog in most fonts.
void FitGroupTitle(QGroupBox *Box)
{
    // Each direct child gets its current size set explicitly, so the box's smaller title font set
    // below is not passed down to it.
    for (QWidget *child : Box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QFont own = child->font();
        own.setPointSizeF(own.pointSizeF()); // held, not inherited from the box
        child->setFont(own);
    }
    // Starts from the parent's font, so the title shrinks from full size in steps of 0.5 point
    // until it fits inside both margins plus 8 pixels, or reaches 6 points.
    QFont title = Box->parentWidget() ? Box->parentWidget()->font() : Box->font();
    const int room = Box->width() - 2 * Box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin) - 8;
    while (QFontMetrics(title).horizontalAdvance(Box->title()) > room && title.pointSizeF() > 6)
        title.setPointSizeF(title.pointSizeF() - 0.5);
    Box->setFont(title);
}

const char *const ReadabilityCaption = " Readability ";
const char *const FewWordsNote = " (Note: Results may be unreliable since there are fewer than 200 words.)";

} // namespace

// Builds the dialog in three group boxes: counts, averages, and the readability bars. Each label
// starts as "0" or "0%", and FormShow leaves that text in place when a figure is empty.
TfrmReadability::TfrmReadability(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmReadability"));
    setWindowTitle(QStringLiteral("Readability Check"));
    setProperty("helpContext", HelpContexts::Readability);

    auto *counts = new QGroupBox(QStringLiteral("Counts"), this);
    auto *countGrid = new QGridLayout(counts);
    int row = 0;
    // The caption goes into the same group box as its value, taken from the value label's parent.
    auto addRow = [](QGridLayout *grid, int &r, const QString &caption, QLabel *value) {
        grid->addWidget(new QLabel(caption, value->parentWidget()), r, 0);
        grid->addWidget(value, r, 1);
        ++r;
    };
    addRow(countGrid, row, QStringLiteral("Paragraphs :"), txtParagraphs = NumberLabel("txtParagraphs", "0", counts));
    addRow(countGrid, row, QStringLiteral("Sentences :"), txtSentences = NumberLabel("txtSentences", "0", counts));
    addRow(countGrid, row, QStringLiteral("Words :"), txtWords = NumberLabel("txtWords", "0", counts));
    addRow(countGrid, row, QStringLiteral("Big Words* :"), txtBigWords = NumberLabel("txtBigWords", "0", counts));
    addRow(countGrid, row, QStringLiteral("Unique Words :"),
           txtUniqueWords = NumberLabel("txtUniqueWords", "0", counts));
    addRow(countGrid, row, QStringLiteral("Syllables :"), txtSyllables = NumberLabel("txtSyllables", "0", counts));
    addRow(countGrid, row, QStringLiteral("Characters :"), txtCharacters = NumberLabel("txtCharacters", "0", counts));

    auto *averages = new QGroupBox(QStringLiteral("Averages"), this);
    auto *averageGrid = new QGridLayout(averages);
    row = 0;
    addRow(averageGrid, row, QStringLiteral("Sentences per Paragraph :"),
           txtSentencesPerParagraph = NumberLabel("txtSentencesPerParagraph", "0", averages));
    addRow(averageGrid, row, QStringLiteral("Words per Sentence :"),
           txtWordsPerSentence = NumberLabel("txtWordsPerSentence", "0", averages));
    addRow(averageGrid, row, QStringLiteral("Syllables per Word :"),
           txtSyllablesPerWord = NumberLabel("txtSyllablesPerWord", "0", averages));
    addRow(averageGrid, row, QStringLiteral("Characters per Word :"),
           txtCharactersPerWord = NumberLabel("txtCharactersPerWord", "0", averages));
    // The averages box has four rows against the seven of the counts box; this stretch row keeps
    // its rows at the top.
    averageGrid->setRowStretch(row, 1);

    boxReadability = new QGroupBox(QLatin1String(ReadabilityCaption), this);
    boxReadability->setObjectName(QStringLiteral("boxReadability"));
    auto *grid = new QGridLayout(boxReadability);
    // Column 2 holds the bars and scales, so they take all the width the fixed-size dialog leaves.
    grid->setColumnStretch(2, 1);
    row = 0;
    auto addBar = [&](const QString &caption, QLabel *value, QProgressBar *bar) {
        grid->addWidget(new QLabel(caption, boxReadability), row, 0);
        grid->addWidget(value, row, 1);
        grid->addWidget(bar, row, 2);
        ++row;
    };
    // Each scale sits in the bar column above its bars: Simple, Ideal and Complex above the two
    // indices, and 0% to 100% above the three percentages.
    grid->addWidget(Scale(QStringLiteral("Simple"), QStringLiteral("Ideal"), QStringLiteral("Complex"), boxReadability),
                    row++, 2);
    addBar(QStringLiteral("Fog Index :"), txtFogIndex = NumberLabel("txtFogIndex", "0", boxReadability),
           barFogIndex = Bar("barFogIndex", boxReadability));
    addBar(QStringLiteral("Flesch-Kincaid Grade :"),
           txtFleschKincaid = NumberLabel("txtFleschKincaid", "0", boxReadability),
           barFleschKincaid = Bar("barFleschKincaid", boxReadability));
    grid->addWidget(Scale(QStringLiteral("0%"), QStringLiteral("50%"), QStringLiteral("100%"), boxReadability), row++,
                    2);
    addBar(QStringLiteral("% Sentences with Passive Voice :"),
           txtPassiveVoice = NumberLabel("txtPassiveVoice", "0%", boxReadability),
           barPassiveVoice = Bar("barPassiveVoice", boxReadability));
    addBar(QStringLiteral("% Unique Words :"), txtPctUniqueWords = NumberLabel("txtPctUniqueWords", "0%", boxReadability),
           barPctUniqueWords = Bar("barPctUniqueWords", boxReadability));
    addBar(QStringLiteral("% Big Words :"), txtPctBigWords = NumberLabel("txtPctBigWords", "0%", boxReadability),
           barPctBigWords = Bar("barPctBigWords", boxReadability));
    auto *footnote =
        new QLabel(QStringLiteral("* Big words are words with three or more syllables."), boxReadability);
    footnote->setObjectName(QStringLiteral("lblFootnote"));
    grid->addWidget(footnote, row++, 0, 1, 3);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->addWidget(counts, 1);
    top->addWidget(averages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(boxReadability);
    layout->addLayout(buttons);

    // The height is fixed when the dialog is built, so a longer title added later cannot enlarge
    // the dialog; FitGroupTitle shrinks the title instead.
    setFixedSize(500, sizeHint().height());
}

// With no Source, the list is empty and FormShow does nothing. When text is selected, only the
// items between the selection's start and end are counted.
QList<TWFPaneItem> TfrmReadability::SourceItems() const
{
    if (!Source)
        return {};
    // The items carry no styles here: an empty style sheet is enough to read them.
    const TWFStyleSheet styles;
    const TWFRichPane pane(Source->document(), &styles);
    const QTextCursor cursor = Source->textCursor();
    if (cursor.hasSelection())
        return pane.items(cursor.selectionStart(), cursor.selectionEnd());
    return pane.items();
}

void TfrmReadability::FormShow()
{
    if (!Source)
        return;
    TWaitCursor wait;

    const TReadabilityCounter count = CountReadability(SourceItems());
    const TReadabilityFigures f = ReadabilityFigures(count);

    txtCharacters->setText(QString::number(count.Characters));
    txtSyllables->setText(QString::number(count.Syllables));
    txtWords->setText(QString::number(count.Words));
    txtBigWords->setText(QString::number(count.BigWords));
    txtUniqueWords->setText(QString::number(count.UniqueWords()));
    txtSentences->setText(QString::number(count.Sentences));
    txtParagraphs->setText(QString::number(count.Paragraphs));

    auto setOne = [](QLabel *label, const std::optional<long double> &value) {
        if (value)
            label->setText(FormatFixed(*value, 1));
    };
    setOne(txtSentencesPerParagraph, f.SentencesPerParagraph);
    setOne(txtWordsPerSentence, f.WordsPerSentence);
    setOne(txtSyllablesPerWord, f.SyllablesPerWord);
    setOne(txtCharactersPerWord, f.CharactersPerWord);

    // The note is added only on this path and the caption is never reset, which is why the counts
    // are taken only once per dialog.
    if (f.FewWords) {
        boxReadability->setTitle(QLatin1String(ReadabilityCaption) + QLatin1String(FewWordsNote));
        FitGroupTitle(boxReadability);
    }
    // The bar scales an index so that 15 fills it and 7.5, under "Ideal", fills half: a Fog Index
    // of 12 shows at 80.
    auto setIndex = [](QLabel *label, QProgressBar *bar, const std::optional<long double> &value) {
        if (!value)
            return;
        label->setText(FormatFixed(*value, 1));
        bar->setValue(BarPosition(*value / 15 * 100));
    };
    setIndex(txtFogIndex, barFogIndex, f.FogIndex);
    setIndex(txtFleschKincaid, barFleschKincaid, f.FleschKincaid);
    auto setPercent = [](QLabel *label, QProgressBar *bar, const std::optional<long double> &value) {
        if (!value)
            return;
        label->setText(FormatFixed(*value, 0) + QLatin1Char('%'));
        bar->setValue(BarPosition(*value));
    };
    setPercent(txtPassiveVoice, barPassiveVoice, f.PassiveVoice);
    setPercent(txtPctUniqueWords, barPctUniqueWords, f.PctUniqueWords);
    setPercent(txtPctBigWords, barPctBigWords, f.PctBigWords);
}

// The text is counted on the first show only; later shows keep those figures even if Source's text
// has changed since.
void TfrmReadability::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    guarded([this] { FormShow(); });
}
