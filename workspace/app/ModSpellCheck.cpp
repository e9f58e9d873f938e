/*
 * Puts a Hunspell checker and a MyThes thesaurus behind the program's spelling options and a file
 * of learned words. The constructor reads that file, opens the thesaurus when both its files
 * exist, then loads the checker, which LoadDictionary rebuilds when PrimaryOnly changes. CheckWord
 * applies the options in a fixed order before asking the checker, and AddWord writes the list to
 * disk before the checker learns the word. With no checker loaded, every word passes and
 * suggestions are empty.
 */
#include "workspace/app/ModSpellCheck.h"

#include "store/SaveFiles.h"

#include "workspace/app/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <hunspell/hunspell.hxx>
#include <mythes.hxx>

TmodSpellCheck *modSpellCheck = nullptr;

QString TmodSpellCheck::DefaultDictionaryBase() { return QStringLiteral("/usr/share/hunspell/en_US"); }
QString TmodSpellCheck::DefaultThesaurusBase() { return QStringLiteral("/usr/share/mythes/th_en_US_v2"); }

QString TmodSpellCheck::DefaultWordListFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/learned-words.dic");
}

TmodSpellCheck::TmodSpellCheck(QObject *parent)
    : TmodSpellCheck(DefaultDictionaryBase(), DefaultThesaurusBase(), DefaultWordListFile(), parent)
{
}

TmodSpellCheck::TmodSpellCheck(const QString &DictionaryBase, const QString &ThesaurusBase,
                               const QString &WordListFile, QObject *parent)
    : QObject(parent), FDictionaryBase(DictionaryBase), FWordListFile(WordListFile)
{
    setObjectName(QStringLiteral("modSpellCheck"));
    // The thesaurus opens only when both the .idx and .dat files exist; otherwise FThesaurus stays
    // empty and Lookup returns nothing.
    const QByteArray idx = QFile::encodeName(ThesaurusBase + QStringLiteral(".idx"));
    const QByteArray dat = QFile::encodeName(ThesaurusBase + QStringLiteral(".dat"));
    if (QFileInfo::exists(QFile::decodeName(idx)) && QFileInfo::exists(QFile::decodeName(dat)))
        FThesaurus = std::make_unique<MyThes>(idx.constData(), dat.constData());

    // One word per UTF-8 line; blanks around it are trimmed, and empty or repeated lines are
    // skipped. A missing or unreadable file leaves the list empty.
    QFile list(FWordListFile);
    if (list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&list);
        in.setEncoding(QStringConverter::Utf8);
        while (!in.atEnd()) {
            const QString word = in.readLine().trimmed();
            if (word.isEmpty() || FLearned.contains(word))
                continue;
            FLearned.append(word);
        }
    }
    LoadDictionary();
}

TmodSpellCheck::~TmodSpellCheck() = default;

void TmodSpellCheck::LoadDictionary()
{
    // Reset first: when either dictionary file is missing there is no checker, and CheckWord then
    // accepts every word.
    FSpell.reset();
    const QByteArray aff = QFile::encodeName(FDictionaryBase + QStringLiteral(".aff"));
    const QByteArray dic = QFile::encodeName(FDictionaryBase + QStringLiteral(".dic"));
    if (!QFileInfo::exists(QFile::decodeName(aff)) || !QFileInfo::exists(QFile::decodeName(dic)))
        return;
    FSpell = std::make_unique<Hunspell>(aff.constData(), dic.constData());
    // Learned words go into the checker itself so that they get its case rules ("Wrenfold" also
    // accepts "WRENFOLD") and appear among its suggestions.
    if (!FOptions.PrimaryOnly)
        for (const QString &w : std::as_const(FLearned))
            FSpell->add(w.toStdString());
}

void TmodSpellCheck::SetOptions(const TSpellOptions &Options)
{
    // Compared before FOptions is overwritten, because LoadDictionary reads the new PrimaryOnly to
    // decide whether to add the learned words.
    const bool reload = Options.PrimaryOnly != FOptions.PrimaryOnly;
    FOptions = Options;
    // The checker cannot forget an added word without marking it forbidden, which would also
    // hide a main-dictionary word of the same spelling: it is loaded afresh instead.
    if (reload)
        LoadDictionary();
}

namespace {
// Two capitals followed by a lower-case letter somewhere after them: "THe", "WEdnesday"; not "TV" or "NASA".
bool HasDoubleCapitals(const QString &Word)
{
    if (Word.size() < 3 || !Word[0].isUpper() || !Word[1].isUpper())
        return false;
    return std::any_of(Word.begin() + 2, Word.end(), [](QChar c) { return c.isLower(); });
}

QString WithSecondLowered(const QString &Word)
{
    QString w = Word;
    w[1] = w[1].toLower();
    return w;
}
} // namespace

// Asks the checker directly, so the checker must be loaded; CheckWord and LiveCorrection test
// FSpell before calling.
bool TmodSpellCheck::Accepts(const QString &Word) const
{
    return FSpell->spell(Word.toStdString());
}

bool TmodSpellCheck::CheckWord(const QString &Word, const QString &PreviousWord) const
{
    if (!FSpell || Word.isEmpty())
        return true;
    // Repetition is tested before any exception and ignores case: after "The", "the" fails even
    // when it is ignored or spelled right.
    if (FOptions.Repeated && !PreviousWord.isEmpty() && Word.compare(PreviousWord, Qt::CaseInsensitive) == 0)
        return false;
    if (FIgnored.contains(Word))
        return true;
    if (FOptions.Internet
        && (Word.contains(QLatin1Char('@')) || Word.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
            || Word.contains(QLatin1String("://"))))
        return true;
    // Only words with letters count as all capitals: "NASA" is skipped, but "42" equals its lower
    // case too and goes on to the number rule.
    if (FOptions.IgnoreUpcase && Word == Word.toUpper() && Word != Word.toLower())
        return true;
    if (FOptions.IgnoreNumbers && std::any_of(Word.begin(), Word.end(), [](QChar c) { return c.isDigit(); }))
        return true;
    QString word = Word;
    // Without Abbreviations, trailing dots are dropped, so "etc." is checked as "etc", and "..."
    // becomes empty and passes.
    if (!FOptions.Abbreviations)
        while (word.endsWith(QLatin1Char('.')))
            word.chop(1);
    if (word.isEmpty())
        return true;
    // With DoubleCapitals on, "THe" fails outright; with it off, "THe" is checked as "The".
    if (HasDoubleCapitals(word)) {
        if (FOptions.DoubleCapitals)
            return false;
        word = WithSecondLowered(word);
    }
    return Accepts(word);
}

QString TmodSpellCheck::LiveCorrection(const QString &Word) const
{
    // Gives a fix only for a double-capital word whose lowered form the checker accepts:
    // "WEdnesday" gives "Wednesday". An empty result means the word stays as it is.
    if (!FSpell || !FOptions.LiveCorrect || !HasDoubleCapitals(Word))
        return QString();
    const QString fixed = WithSecondLowered(Word);
    return Accepts(fixed) ? fixed : QString();
}

QStringList TmodSpellCheck::Suggest(const QString &Word) const
{
    QStringList out;
    if (!FSpell || Word.isEmpty())
        return out;
    for (const std::string &s : FSpell->suggest(Word.toStdString()))
        out.append(QString::fromStdString(s));
    return out;
}

bool TmodSpellCheck::AddWord(const QString &Word, QString *Why)
{
    const auto fail = [Why](const QString &Reason) {
        if (Why)
            *Why = Reason;
        return false;
    };
    if (Why)
        Why->clear();
    // A blank or multi-line word is refused with Why left empty, since one line of the list could
    // not hold it.
    const QString word = Word.trimmed();
    if (word.isEmpty() || word.contains(QLatin1Char('\n')))
        return false; // nothing a word list could hold
    // The word counts as learned only once the list on disk holds it: a word taken into the checker first
    // would pass as learned for the rest of the run and be gone at the next. The whole list is written
    // anew through a temporary file, so a failed write keeps the old one.
    QStringList learned = FLearned;
    // A word already learned is not appended twice, but the list is still written and the call can
    // succeed.
    if (!learned.contains(word))
        learned.append(word);
    QDir().mkpath(QFileInfo(FWordListFile).absolutePath());
    QSaveFile file(FWordListFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(file.errorString());
    QByteArray text;
    for (const QString &w : std::as_const(learned))
        text += w.toUtf8() + '\n';
    if (const QString reason = WriteWhole(file, text.constData(), text.size()); !reason.isEmpty()) {
        // Drops the temporary file so the old list stays as it was; FLearned and the checker are
        // not changed either.
        file.cancelWriting();
        return fail(reason);
    }
    if (const QString reason = CommitWhole(file); !reason.isEmpty())
        return fail(reason);
    FLearned = learned;
    // Matches LoadDictionary: under PrimaryOnly the word goes into the list but reaches the
    // checker only once PrimaryOnly is turned off.
    if (FSpell && !FOptions.PrimaryOnly)
        FSpell->add(word.toStdString());
    return true;
}

// Held only in memory and matched exactly as spelled, so a word cased differently is still
// checked.
void TmodSpellCheck::IgnoreWord(const QString &Word) { FIgnored.insert(Word); }

QList<TThesaurusMeaning> TmodSpellCheck::Lookup(const QString &Word) const
{
    QList<TThesaurusMeaning> out;
    if (!FThesaurus || Word.isEmpty())
        return out;
    // Looked up in lower case, so "House" finds the entries of "house".
    const QByteArray word = Word.toLower().toUtf8();
    mentry *entries = nullptr;
    const int count = FThesaurus->Lookup(word.constData(), int(word.size()), &entries);
    for (int i = 0; i < count; ++i) {
        TThesaurusMeaning m;
        m.Definition = QString::fromUtf8(entries[i].defn ? entries[i].defn : "");
        for (int j = 0; j < entries[i].count; ++j)
            m.Synonyms.append(QString::fromUtf8(entries[i].psyns[j]));
        out.append(m);
    }
    // The entries are freed only when some were returned; a missing definition becomes an empty
    // string.
    if (count > 0)
        FThesaurus->CleanUpAfterLookup(&entries, count);
    return out;
}

namespace {
// Pairs each preferences key with the option field it holds, so reading and writing go through one
// table and use the same keys.
struct TSpellOptionName {
    const char *Name;
    bool TSpellOptions::*Field;
};
const TSpellOptionName SpellOptionNames[] = {
    {"SpellCheck/LiveSpelling", &TSpellOptions::LiveSpelling},
    {"SpellCheck/LiveCorrect", &TSpellOptions::LiveCorrect},
    {"SpellCheck/Internet", &TSpellOptions::Internet},
    {"SpellCheck/Abbreviations", &TSpellOptions::Abbreviations},
    {"SpellCheck/Repeated", &TSpellOptions::Repeated},
    {"SpellCheck/DoubleCapitals", &TSpellOptions::DoubleCapitals},
    {"SpellCheck/IgnoreUpcase", &TSpellOptions::IgnoreUpcase},
    {"SpellCheck/IgnoreNumbers", &TSpellOptions::IgnoreNumbers},
    {"SpellCheck/PrimaryOnly", &TSpellOptions::PrimaryOnly},
};
} // namespace

TSpellOptions ReadSpellOptions(TlxPreferences &Prefs)
{
    TSpellOptions options;
    // Preferences that cannot be opened give the default options; a key that is missing keeps its
    // field's default.
    if (!Prefs.Open())
        return options;
    for (const TSpellOptionName &n : SpellOptionNames)
        options.*n.Field = Prefs.ReadBool(QLatin1String(n.Name), options.*n.Field);
    Prefs.Close();
    return options;
}

void WriteSpellOptions(TlxPreferences &Prefs, const TSpellOptions &Options)
{
    if (!Prefs.Open())
        return;
    for (const TSpellOptionName &n : SpellOptionNames)
        Prefs.WriteBool(QLatin1String(n.Name), Options.*n.Field);
    Prefs.Close();
}
