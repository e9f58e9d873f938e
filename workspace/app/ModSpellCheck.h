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

// The checking options; the defaults of a new configuration.
struct TSpellOptions {
    bool LiveSpelling = true;
    bool LiveCorrect = true;
    bool Internet = true;          // skip web and e-mail addresses
    bool Abbreviations = true;
    bool Repeated = true;          // report a word written twice
    bool DoubleCapitals = true;    // report words that begin with two capitals
    bool IgnoreUpcase = false;     // skip words in capitals
    bool IgnoreNumbers = false;    // skip words with digits
    bool PrimaryOnly = false;      // main dictionary only, not the learned words
};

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

    bool CheckWord(const QString &Word) const;
    QStringList Suggest(const QString &Word) const;
    // Learns a word for good (written to the word list) or for this run only.
    bool AddWord(const QString &Word);
    void IgnoreWord(const QString &Word);
    QStringList LearnedWords() const { return FLearned; }
    QString WordListFile() const { return FWordListFile; }

    // The thesaurus entries of Word; looked up in lower case.
    QList<TThesaurusMeaning> Lookup(const QString &Word) const;

    TSpellOptions Options;

    static QString DefaultDictionaryBase();
    static QString DefaultThesaurusBase();
    static QString DefaultWordListFile(); // in the user's data folder

private:
    std::unique_ptr<Hunspell> FSpell;
    std::unique_ptr<MyThes> FThesaurus;
    QString FWordListFile;
    QStringList FLearned;
    QSet<QString> FIgnored;
};

extern TmodSpellCheck *modSpellCheck;
