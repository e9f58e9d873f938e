#include "common/QtPrinters.h"
#include "workspace/app/ModSpellCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SpellCheck, DictionaryThesaurusAndLearnedWords)
{
    QTemporaryDir dir;
    const QString list = dir.filePath("words/learned.dic");
    {
        TmodSpellCheck spell(TmodSpellCheck::DefaultDictionaryBase(), TmodSpellCheck::DefaultThesaurusBase(), list);
        ASSERT_TRUE(spell.SpellingReady());
        ASSERT_TRUE(spell.ThesaurusReady());
        EXPECT_TRUE(spell.CheckWord("remember"));
        EXPECT_FALSE(spell.CheckWord("rememebr"));
        EXPECT_TRUE(spell.Suggest("rememebr").contains("remember"));
        EXPECT_FALSE(spell.CheckWord("Grandmaw"));
        EXPECT_TRUE(spell.CheckWord("ann@wrenfold.org")); // addresses are not words
        spell.Options.Internet = false;
        EXPECT_FALSE(spell.CheckWord("ann@wrenfold.org"));
        spell.Options.Internet = true;
        EXPECT_TRUE(spell.AddWord("Grandmaw"));
        EXPECT_TRUE(spell.CheckWord("Grandmaw"));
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

TEST(SpellCheck, MissingDictionariesTurnSpellingOff)
{
    QTemporaryDir dir;
    TmodSpellCheck spell(dir.filePath("none"), dir.filePath("none"), dir.filePath("learned.dic"));
    EXPECT_FALSE(spell.SpellingReady());
    EXPECT_TRUE(spell.CheckWord("anythingatall"));
    EXPECT_TRUE(spell.Lookup("happy").isEmpty());
}

TEST(SpellCheck, LearnedWordsLiveInTheUsersDataFolder)
{
    const QString file = TmodSpellCheck::DefaultWordListFile();
    EXPECT_TRUE(file.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/"));
    EXPECT_FALSE(file.startsWith(QCoreApplication::applicationDirPath()));
}

} // namespace
