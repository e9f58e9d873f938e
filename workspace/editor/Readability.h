#pragma once
// The Readability Check: counts the words, sentences, syllables and paragraphs of a topic's rich text (or of
// the selected part of it) and shows averages, the Fog index, the Flesch-Kincaid grade, and the shares of
// sentences in the passive voice, of distinct words and of big words.
//
// The counting is a plain class fed with the rich-text pane's items; the dialog only shows its results.

#include "store/DocumentPanes.h"

#include <QDialog>
#include <QString>

#include <array>
#include <optional>
#include <set>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

// Past participles that do not end in "ED", in ascending ordinal order (two stand twice), searched by
// halving against an upper-case word.
extern const std::array<const char *, 106> PastParticiples;

// One run of counting. Characters are counted as Unicode code points.
class TReadabilityCounter
{
public:
    qint64 Characters = 0;
    qint64 Words = 0;
    qint64 Syllables = 0;
    qint64 BigWords = 0; // words of three or more syllables
    qint64 Sentences = 0;
    qint64 PassiveCount = 0;
    qint64 Paragraphs = 0;

    // The word being collected: as typed, and with a to z upper-cased.
    QString WordText;
    QString UpperWord;
    // The word before was a form of "to be", so this one may make a passive construction.
    bool AfterBe = false;

    // The distinct words (upper-cased), compared without regard to case.
    qint64 UniqueWords() const { return qint64(FDistinct.size()); }

    // Feeds one item of the pane: a new paragraph or line ends the last; a picture, rule or other object
    // ends a word; text is scanned. An item that continues its line leaves the word being collected open,
    // so a word split over two differently styled runs counts once.
    void AddItem(const TWFPaneItem &Item);
    // Ends the count: a word still being collected ends a sentence.
    void Finish();

    void ScanText(const QString &Text);
    void EndWord();
    void EndSentence();
    void EndParagraph();

    static bool IsSentenceMark(char32_t c);
    static bool IsWordSeparator(char32_t c);
    static bool IsBeWord(const QString &UpperWord);
    static bool IsParticiple(const QString &UpperWord);
    // Runs of vowels (A E I O U only), a silent final e not counted.
    static int SyllablesOf(const QString &Word);

private:
    struct CaseInsensitiveLess {
        bool operator()(const QString &a, const QString &b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
    };
    std::set<QString, CaseInsensitiveLess> FDistinct;
};

// Counts Items in order, as the dialog does.
TReadabilityCounter CountReadability(const QList<TWFPaneItem> &Items);

// What the dialog shows of a count; a figure is absent where its divisor is 0.
struct TReadabilityFigures {
    std::optional<long double> SentencesPerParagraph, WordsPerSentence, SyllablesPerWord, CharactersPerWord;
    std::optional<long double> FogIndex, FleschKincaid; // never below 0
    std::optional<long double> PassiveVoice, PctUniqueWords, PctBigWords; // percentages, at most 100
    bool FewWords = false; // 1 to 200 words: the results may be unreliable
};
TReadabilityFigures ReadabilityFigures(const TReadabilityCounter &Count);

// Value with Decimals decimals, halves rounded away from zero (12.5 with none gives "13").
QString FormatFixed(long double Value, int Decimals);
// A bar's position for a value: truncated and held to 0..100.
int BarPosition(long double Value);

class TfrmReadability : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReadability(QWidget *owner = nullptr);

    // The rich-text pane to measure, set before showing; not owned.
    QTextEdit *Source = nullptr;

    QLabel *txtParagraphs, *txtSentences, *txtWords, *txtBigWords, *txtUniqueWords, *txtSyllables, *txtCharacters;
    QLabel *txtSentencesPerParagraph, *txtWordsPerSentence, *txtSyllablesPerWord, *txtCharactersPerWord;
    QGroupBox *boxReadability;
    QLabel *txtFogIndex, *txtFleschKincaid, *txtPassiveVoice, *txtPctUniqueWords, *txtPctBigWords;
    QProgressBar *barFogIndex, *barFleschKincaid, *barPassiveVoice, *barPctUniqueWords, *barPctBigWords;
    QPushButton *btnOK;

    // Counts the source (once) and fills the labels and bars.
    void FormShow();
    // The items measured: the selection's items, whole, or every item of the pane.
    QList<TWFPaneItem> SourceItems() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool FShown = false;
};
