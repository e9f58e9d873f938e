/*
 * Tests the spelling and thesaurus module. It covers dictionary checks and suggestions, thesaurus
 * meanings, learned words kept in a word-list file from one instance to the next, each
 * TSpellOptions flag, live correction of two leading capitals, and storing the options through
 * TPreferences. Each test points its TmodSpellCheck at a word list in its own temporary folder.
 * Some tests use a tiny hand-written dictionary so that every answer is known. The full-disk test
 * limits the room in that folder with TFullDisk and checks that a failed write changes neither the
 * in-memory word set nor the words on disk.
 */
#include "common/FullDisk.h"
#include "common/QtPrinters.h"
#include "workspace/app/ModSpellCheck.h"
#include "workspace/app/Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SpellCheck, DictionaryThesaurusAndLearnedWords)
{
    QTemporaryDir dir;
    // The words subfolder does not exist yet. The learned word is still found in the next run, so
    // saving the list creates the folder.
    const QString list = dir.filePath("words/learned.dic");
    {
        // The inner scope destroys this instance before the second one reads the same list.
        TmodSpellCheck spell(TmodSpellCheck::DefaultDictionaryBase(), TmodSpellCheck::DefaultThesaurusBase(), list);
        ASSERT_TRUE(spell.SpellingReady());
        ASSERT_TRUE(spell.ThesaurusReady());
        EXPECT_TRUE(spell.CheckWord("remember"));
        EXPECT_FALSE(spell.CheckWord("rememebr"));
        EXPECT_TRUE(spell.Suggest("rememebr").contains("remember"));
        EXPECT_FALSE(spell.CheckWord("Grandmaw"));
        // With the default options, a token shaped like an e-mail address is accepted without a
        // lookup.
        EXPECT_TRUE(spell.CheckWord("ann@wrenfold.org")); // addresses are not words
        TSpellOptions noInternet;
        noInternet.Internet = false;
        spell.SetOptions(noInternet);
        EXPECT_FALSE(spell.CheckWord("ann@wrenfold.org"));
        // The defaults are restored before learning a word, so only one option was changed above.
        spell.SetOptions(TSpellOptions());
        EXPECT_TRUE(spell.AddWord("Grandmaw"));
        EXPECT_TRUE(spell.CheckWord("Grandmaw"));
        // A meaning counts if any of its synonym lists holds the word; the loop checks all
        // meanings.
        const QList<TThesaurusMeaning> meanings = spell.Lookup("Happy"); // looked up in lower case
        ASSERT_FALSE(meanings.isEmpty());
        bool glad = false;
        for (const TThesaurusMeaning &m : meanings)
            glad = glad || m.Synonyms.contains("glad");
        EXPECT_TRUE(glad);
    }
    // The learned word is there in the next run.
    TmodSpellCheck again(TmodSpellCheck::DefaultDictionaryBase(), TmodSpellCheck::DefaultThesaurusBase(), list);
    EXPECT_TRUE(again.CheckWord("Grandmaw"));
    EXPECT_EQ(again.LearnedWords(), QStringList({"Grandmaw"}));
}

// A disk that fills up while the list of learned words is written anew: the word is not taken as learned,
// not even for the rest of this run, the system's reason comes back, and the words learned before are
// still there in the next run.
TEST(SpellCheck, AFullDiskKeepsTheLearnedWords)
{
    QTemporaryDir dir;
    const QString list = dir.filePath("learned.dic");
    QStringList before;
    // Three thousand words make the file large enough that half its size, and its size less 40
    // bytes, both fall partway through a rewrite.
    for (int i = 0; i < 3000; ++i)
        before << QStringLiteral("Grandmaw%1").arg(i);
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before.join('\n').toUtf8() + '\n');
    }
    {
        TmodSpellCheck spell(TmodSpellCheck::DefaultDictionaryBase(), TmodSpellCheck::DefaultThesaurusBase(), list);
        ASSERT_EQ(spell.LearnedWords(), before);
        // The size is taken before any addition, so a room of exactly this size holds the old
        // words but not the new one.
        const qint64 size = QFileInfo(list).size();
        // Nothing, half, all but the new word, all but the last few words: the last two fail only when
        // what is left in the file's buffer goes out.
        for (const long long room : {0LL, size / 2, size, size - 40}) {
            SCOPED_TRACE(room);
            // The limit object lives for one pass of the loop only; the AddWord after the loop
            // expects room again.
            TFullDisk disk(dir.path(), room);
            QString reason;
            EXPECT_FALSE(spell.AddWord(QStringLiteral("Grampaw"), &reason));
            // The reason is the system's own text for a full device.
            EXPECT_EQ(reason, QStringLiteral("No space left on device"));
            EXPECT_FALSE(spell.CheckWord(QStringLiteral("Grampaw")));
            EXPECT_FALSE(spell.LearnedWords().contains(QStringLiteral("Grampaw")));
            // The failed word is also absent from suggestions, so it never reached the in-memory
            // dictionary.
            EXPECT_FALSE(spell.Suggest(QStringLiteral("Grampaws")).contains(QStringLiteral("Grampaw")));
        }
        // With room again, the same word is learned.
        QString reason = QStringLiteral("left over");
        EXPECT_TRUE(spell.AddWord(QStringLiteral("Grampaw"), &reason));
        EXPECT_TRUE(reason.isEmpty());
        EXPECT_TRUE(spell.CheckWord(QStringLiteral("Grampaw")));
    }
    TmodSpellCheck again(TmodSpellCheck::DefaultDictionaryBase(), TmodSpellCheck::DefaultThesaurusBase(), list);
    EXPECT_EQ(again.LearnedWords(), before + QStringList{"Grampaw"});
    // After the failed rewrites, only the word list remains in the folder and no partial or extra
    // file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"learned.dic"});
}

TEST(SpellCheck, MissingDictionariesTurnSpellingOff)
{
    QTemporaryDir dir;
    // With no dictionary found, spelling is off. CheckWord then accepts any word and Lookup
    // returns nothing, so nothing is marked wrong.
    TmodSpellCheck spell(dir.filePath("none"), dir.filePath("none"), dir.filePath("learned.dic"));
    EXPECT_FALSE(spell.SpellingReady());
    EXPECT_TRUE(spell.CheckWord("anythingatall"));
    EXPECT_TRUE(spell.Lookup("happy").isEmpty());
}

TEST(SpellCheck, LearnedWordsLiveInTheUsersDataFolder)
{
    const QString file = TmodSpellCheck::DefaultWordListFile();
    // The list lives in the user's writable application-data folder, not beside the program.
    EXPECT_TRUE(file.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/"));
    EXPECT_FALSE(file.startsWith(QCoreApplication::applicationDirPath()));
}

// A dictionary of a few words, so that every answer below is known.
QString TinyDictionary(const QTemporaryDir &dir)
{
    // The function returns the base path without an extension, in the form the constructor takes
    // for its dictionary. The .dic file starts with its word count, 6.
    const QString base = dir.filePath("tiny");
    QFile aff(base + ".aff"), dic(base + ".dic");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(aff.open(QIODevice::WriteOnly) && dic.open(QIODevice::WriteOnly));
    aff.write("SET UTF-8\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ\n");
    dic.write("6\ncat\nthe\ngrandmother\netc.\nhello\nday\n");
    return base;
}

// Each option against the words it is about; every other option at its default.
TEST(SpellCheck, EachOptionDoesWhatItSays)
{
    QTemporaryDir dir;
    const QString base = TinyDictionary(dir);
    // The option is a pointer to a bool member, and nullptr leaves every option at its default.
    // The previous word is what the repeated-word check compares with.
    struct Case {
        const char *what;
        bool TSpellOptions::*option;
        bool value;
        const char *word;
        const char *previous;
        bool accepted;
    };
    // Traced: "The" before "the" counts as a repeat, so the comparison ignores case. With two
    // capitals allowed, "GRandmother" is checked as "Grandmother", while "CAT" in all capitals is
    // not a two-capital case. With abbreviations off, "etc." fails but "cat." passes, so a
    // trailing period is dropped for ordinary words.
    const Case cases[] = {
        {"defaults", nullptr, false, "cat", "", true},
        {"defaults", nullptr, false, "caat", "", false},
        {"repeated reported", &TSpellOptions::Repeated, true, "the", "The", false},
        {"repeated reported", &TSpellOptions::Repeated, true, "the", "cat", true},
        {"repeated allowed", &TSpellOptions::Repeated, false, "the", "The", true},
        {"two capitals reported", &TSpellOptions::DoubleCapitals, true, "GRandmother", "", false},
        {"two capitals reported", &TSpellOptions::DoubleCapitals, true, "CAT", "", true},
        {"two capitals checked as one", &TSpellOptions::DoubleCapitals, false, "GRandmother", "", true},
        {"two capitals checked as one", &TSpellOptions::DoubleCapitals, false, "GRandmothr", "", false},
        {"abbreviations", &TSpellOptions::Abbreviations, true, "etc.", "", true},
        {"abbreviations", &TSpellOptions::Abbreviations, true, "cat.", "", true},
        {"no abbreviations", &TSpellOptions::Abbreviations, false, "etc.", "", false},
        {"no abbreviations", &TSpellOptions::Abbreviations, false, "cat.", "", true},
        {"capitals checked", &TSpellOptions::IgnoreUpcase, false, "CAAT", "", false},
        {"capitals skipped", &TSpellOptions::IgnoreUpcase, true, "CAAT", "", true},
        {"digits checked", &TSpellOptions::IgnoreNumbers, false, "cat2", "", false},
        {"digits skipped", &TSpellOptions::IgnoreNumbers, true, "cat2", "", true},
        {"addresses skipped", &TSpellOptions::Internet, true, "www.caat.org", "", true},
        {"addresses checked", &TSpellOptions::Internet, false, "www.caat.org", "", false},
    };
    TmodSpellCheck spell(base, dir.filePath("none"), dir.filePath("learned.dic"));
    ASSERT_TRUE(spell.SpellingReady());
    // Each pass starts from default options, so only the one flag named in the case differs.
    for (const Case &c : cases) {
        TSpellOptions options;
        if (c.option)
            options.*c.option = c.value;
        spell.SetOptions(options);
        EXPECT_EQ(spell.CheckWord(c.word, c.previous), c.accepted) << c.what << ": " << c.word;
    }
}

TEST(SpellCheck, LiveCorrectionFixesTwoCapitalsOnlyWhenOn)
{
    QTemporaryDir dir;
    TmodSpellCheck spell(TinyDictionary(dir), dir.filePath("none"), dir.filePath("learned.dic"));
    // Live correction is on by default.
    EXPECT_TRUE(spell.Options().LiveCorrect);
    EXPECT_EQ(spell.LiveCorrection("GRandmother"), "Grandmother");
    // Only "the" is in the dictionary, yet "THe" is corrected to the capitalised form "The".
    EXPECT_EQ(spell.LiveCorrection("THe"), "The");
    EXPECT_EQ(spell.LiveCorrection("CAT"), "");       // a word in capitals is no typing slip
    // Live correction gives an empty string whenever the corrected form is not a known word.
    EXPECT_EQ(spell.LiveCorrection("GRandmothr"), ""); // nothing known to correct it to
    EXPECT_EQ(spell.LiveCorrection("cat"), "");
    TSpellOptions off;
    off.LiveCorrect = false;
    spell.SetOptions(off);
    EXPECT_EQ(spell.LiveCorrection("GRandmother"), "");
}

// Keeping to the main dictionary leaves the learned words out, also those learned meanwhile and
// those read from the word list at start; turning it off brings them back.
TEST(SpellCheck, PrimaryOnlyLeavesLearnedWordsOut)
{
    QTemporaryDir dir;
    const QString base = TinyDictionary(dir);
    const QString list = dir.filePath("learned.dic");
    TSpellOptions primary;
    primary.PrimaryOnly = true;
    {
        TmodSpellCheck spell(base, dir.filePath("none"), list);
        EXPECT_TRUE(spell.AddWord("Wrenfold"));
        EXPECT_TRUE(spell.CheckWord("Wrenfold"));
        // A learned word is also accepted in all capitals.
        EXPECT_TRUE(spell.CheckWord("WRENFOLD"));
        spell.SetOptions(primary);
        EXPECT_FALSE(spell.CheckWord("Wrenfold"));
        // Learning still succeeds and is saved under PrimaryOnly, but the word is not used for
        // checking or suggestions until the option is off.
        EXPECT_TRUE(spell.AddWord("Grandmaw"));
        EXPECT_FALSE(spell.CheckWord("Grandmaw"));
        EXPECT_FALSE(spell.Suggest("Grandmav").contains("Grandmaw"));
        EXPECT_TRUE(spell.CheckWord("cat")); // the main dictionary is whole again
        spell.SetOptions(TSpellOptions());
        EXPECT_TRUE(spell.CheckWord("Wrenfold"));
        EXPECT_TRUE(spell.CheckWord("Grandmaw"));
        EXPECT_TRUE(spell.CheckWord("cat"));
    }
    TmodSpellCheck again(base, dir.filePath("none"), list);
    again.SetOptions(primary);
    // Both words are kept in the order learned, including the one learned under PrimaryOnly, and
    // LearnedWords reports them whatever the option.
    EXPECT_EQ(again.LearnedWords(), QStringList({"Wrenfold", "Grandmaw"}));
    EXPECT_FALSE(again.CheckWord("Wrenfold"));
}

TEST(SpellCheck, OptionsAreKeptInThePreferences)
{
    QTemporaryDir dir;
    // User-scope INI settings are pointed at the temporary folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    TPreferences prefs;
    // A new configuration: the defaults, written back.
    EXPECT_EQ(ReadSpellOptions(prefs), TSpellOptions());
    // Reading a new configuration stores the defaults, so LiveCorrect now reads as true even with
    // false as the fallback.
    EXPECT_TRUE(prefs.GetBool("SpellCheck/LiveCorrect", false));
    bool TSpellOptions::*const fields[] = {&TSpellOptions::LiveSpelling,   &TSpellOptions::LiveCorrect,
                                           &TSpellOptions::Internet,       &TSpellOptions::Abbreviations,
                                           &TSpellOptions::Repeated,       &TSpellOptions::DoubleCapitals,
                                           &TSpellOptions::IgnoreUpcase,   &TSpellOptions::IgnoreNumbers,
                                           &TSpellOptions::PrimaryOnly};
    // One field at a time is flipped from its default, written and read back, so each of the nine
    // fields round-trips on its own.
    for (const auto field : fields) {
        TSpellOptions changed;
        changed.*field = !(changed.*field);
        WriteSpellOptions(prefs, changed);
        EXPECT_EQ(ReadSpellOptions(prefs), changed);
    }
}

} // namespace
