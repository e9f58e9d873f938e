#pragma once
// Spelling and thesaurus for the topic editor: hunspell with the system's English (US) dictionary,
// MyThes with the system's English thesaurus, and the user's own learned words, kept in the user's
// data folder. Without the dictionaries spelling is simply off; nothing fails.

#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

class Hunspell;
class MyThes;
class TlxPreferences;

// The checking options; the defaults of a new configuration.
struct TSpellOptions {
    bool LiveSpelling = true;      // mark misspelt words while the user types
    bool LiveCorrect = true;       // while typing, "THe" becomes "The" when that is a word
    bool Internet = true;          // skip web and e-mail addresses
    bool Abbreviations = true;     // a word's closing period is checked with it ("etc." is a word, "etc" not)
    bool Repeated = true;          // report a word written twice in a row
    bool DoubleCapitals = true;    // report words that begin with two capitals ("THe"); off: check them as "The"
    bool IgnoreUpcase = false;     // skip words in capitals
    bool IgnoreNumbers = false;    // skip words with digits
    bool PrimaryOnly = false;      // main dictionary only, not the learned words

    bool operator==(const TSpellOptions &) const = default;
};

// The options as kept in the preferences (group "SpellCheck"); a missing value reads as its default.
TSpellOptions ReadSpellOptions(TlxPreferences &Prefs);
void WriteSpellOptions(TlxPreferences &Prefs, const TSpellOptions &Options);

struct TThesaurusMeaning {
    QString Definition;
    QStringList Synonyms;
};

class TmodSpellCheck : public QObject
{
    Q_OBJECT
public:
    // Dictionaries by base path (".aff"/".dic", ".idx"/".dat" added); the learned words in WordListFile.
    TmodSpellCheck(const QString &DictionaryBase, const QString &ThesaurusBase, const QString &WordListFile,
                   QObject *parent = nullptr);
    // The system dictionaries and the user's own word list.
    explicit TmodSpellCheck(QObject *parent = nullptr);
    ~TmodSpellCheck() override;

    bool SpellingReady() const { return FSpell != nullptr; }
    bool ThesaurusReady() const { return FThesaurus != nullptr; }

    // Whether Word is accepted; PreviousWord is the word before it in the text (empty at the start),
    // so that a repeated word can be reported.
    bool CheckWord(const QString &Word, const QString &PreviousWord = QString()) const;
    // What live correction makes of a word as it is typed; empty when it stays as it is.
    QString LiveCorrection(const QString &Word) const;
    QStringList Suggest(const QString &Word) const;
    // Learns a word for good: written to the word list, and used from now on unless the checker
    // keeps to the main dictionary. When the list cannot be written the word is not learned at all and
    // Why (when given) receives the system's reason ("No space left on device"); it stays empty for a
    // text that is not one word.
    bool AddWord(const QString &Word, QString *Why = nullptr);
    void IgnoreWord(const QString &Word);
    QStringList LearnedWords() const { return FLearned; }
    QString WordListFile() const { return FWordListFile; }

    // The thesaurus entries of Word; looked up in lower case.
    QList<TThesaurusMeaning> Lookup(const QString &Word) const;

    const TSpellOptions &Options() const { return FOptions; }
    void SetOptions(const TSpellOptions &Options);

    static QString DefaultDictionaryBase();
    static QString DefaultThesaurusBase();
    static QString DefaultWordListFile(); // in the user's data folder

private:
    void LoadDictionary();
    bool Accepts(const QString &Word) const;

    QString FDictionaryBase;
    TSpellOptions FOptions;
    std::unique_ptr<Hunspell> FSpell;
    std::unique_ptr<MyThes> FThesaurus;
    QString FWordListFile;
    QStringList FLearned;
    QSet<QString> FIgnored;
};

extern TmodSpellCheck *modSpellCheck;
