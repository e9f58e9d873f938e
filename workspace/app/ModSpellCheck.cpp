#include "workspace/app/ModSpellCheck.h"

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
    : QObject(parent), FWordListFile(WordListFile)
{
    setObjectName(QStringLiteral("modSpellCheck"));
    const QByteArray aff = QFile::encodeName(DictionaryBase + QStringLiteral(".aff"));
    const QByteArray dic = QFile::encodeName(DictionaryBase + QStringLiteral(".dic"));
    if (QFileInfo::exists(QFile::decodeName(aff)) && QFileInfo::exists(QFile::decodeName(dic)))
        FSpell = std::make_unique<Hunspell>(aff.constData(), dic.constData());
    const QByteArray idx = QFile::encodeName(ThesaurusBase + QStringLiteral(".idx"));
    const QByteArray dat = QFile::encodeName(ThesaurusBase + QStringLiteral(".dat"));
    if (QFileInfo::exists(QFile::decodeName(idx)) && QFileInfo::exists(QFile::decodeName(dat)))
        FThesaurus = std::make_unique<MyThes>(idx.constData(), dat.constData());

    QFile list(FWordListFile);
    if (list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&list);
        in.setEncoding(QStringConverter::Utf8);
        while (!in.atEnd()) {
            const QString word = in.readLine().trimmed();
            if (word.isEmpty() || FLearned.contains(word))
                continue;
            FLearned.append(word);
            if (FSpell)
                FSpell->add(word.toStdString());
        }
    }
}

TmodSpellCheck::~TmodSpellCheck() = default;

bool TmodSpellCheck::CheckWord(const QString &Word) const
{
    if (!FSpell || Word.isEmpty() || FIgnored.contains(Word))
        return true;
    if (Options.PrimaryOnly && FLearned.contains(Word))
        return true;
    if (Options.Internet
        && (Word.contains(QLatin1Char('@')) || Word.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
            || Word.contains(QLatin1String("://"))))
        return true;
    if (Options.IgnoreUpcase && Word == Word.toUpper() && Word != Word.toLower())
        return true;
    if (Options.IgnoreNumbers && std::any_of(Word.begin(), Word.end(), [](QChar c) { return c.isDigit(); }))
        return true;
    return FSpell->spell(Word.toStdString());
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

bool TmodSpellCheck::AddWord(const QString &Word)
{
    const QString word = Word.trimmed();
    if (word.isEmpty() || word.contains(QLatin1Char('\n')))
        return false;
    if (!FLearned.contains(word))
        FLearned.append(word);
    if (FSpell)
        FSpell->add(word.toStdString());
    // The whole list is written anew through a temporary file, so a failed write keeps the old one.
    QDir().mkpath(QFileInfo(FWordListFile).absolutePath());
    QSaveFile file(FWordListFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (const QString &w : std::as_const(FLearned))
        file.write(w.toUtf8() + '\n');
    return file.commit();
}

void TmodSpellCheck::IgnoreWord(const QString &Word) { FIgnored.insert(Word); }

QList<TThesaurusMeaning> TmodSpellCheck::Lookup(const QString &Word) const
{
    QList<TThesaurusMeaning> out;
    if (!FThesaurus || Word.isEmpty())
        return out;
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
    if (count > 0)
        FThesaurus->CleanUpAfterLookup(&entries, count);
    return out;
}
