/*
 * Tests for the project settings store. Each fixture test opens a fresh project file whose Config
 * table holds only the Version row, drives TWFConfig, and checks the key/value rows with raw SQL.
 * Loading fills each missing key with its default, saving is all or nothing, and the typed readers
 * parse stored text leniently and insert missing keys. Tests with a null database check the
 * in-memory rules alone: how the history type clears fields, the life span worked out from the
 * dates and a replaceable clock, and how fonts map to Qt.
 */
#include "store/Config.h"
#include "common/FlexPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

TFlexDate D(int y, int m = 0, int d = 0, TFlexModifier mod = fmExact) { return MakeFlexDate(y, m, d, mod); }

// A new project file holding only the Config table and its "Version" row.
class ConfigFile : public ::testing::Test {
protected:
    // Each test starts from a table that holds nothing but the Version row.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(db.CreateNew(dir.filePath("Story.wfst")));
        ASSERT_TRUE(TWFConfig(&db).CreateTable()) << db.LastError().toStdString();
    }

    // The table as stored, read with raw SQL; a NULL value shows as "<null>".
    std::map<QString, QString> rows()
    {
        std::map<QString, QString> all;
        for (auto q = db.OpenQuery("SELECT ConfigKey, ConfigValue FROM Config"); !q->Eof(); q->Next())
            all[q->AsString(0)] = q->IsNull(1) ? QStringLiteral("<null>") : q->AsString(1);
        return all;
    }
    // Replaces any row already stored under the key, so a test can put several values under one
    // key in turn.
    void store(const QString &key, const QVariant &value)
    {
        ASSERT_TRUE(db.Execute("INSERT OR REPLACE INTO Config (ConfigKey, ConfigValue) VALUES (?, ?)", {key, value}));
    }

    // Declared before db so the folder outlives the database file inside it.
    QTemporaryDir dir;
    TWFDatabase db;
};

TEST_F(ConfigFile, NewProjectGetsEveryKeyWithItsDefault)
{
    EXPECT_EQ(rows(), (std::map<QString, QString>{{"Version", "1"}}));
    TWFConfig config(&db);
    ASSERT_TRUE(config.Load());

    const auto all = rows();
    // Loading writes a default row for each key it reads, 49 in all, Version included.
    EXPECT_EQ(all.size(), 49u);
    // An empty default such as KnownAs is stored as NULL. Birthdate "0" is an empty date.
    const std::pair<const char *, const char *> expected[] = {
        {"Version", "1"},          {"KnownAs", "<null>"},           {"Sex", "?"},
        {"Birthdate", "0"},        {"Deathdate2", "0"},             {"Sex2", "?"},
        {"HistoryType", "0"},      {"DocumentTitleName", "Arial"},  {"DocumentTitleSize", "16"},
        {"DocumentTitleBold", "1"}, {"DocumentTitleItalic", "0"},   {"ChapterTitleSize", "14"},
        {"TopicTitleSize", "12"},  {"TopicDateName", "Times New Roman"}, {"TopicDateItalic", "1"},
        {"TopicDateBold", "0"},    {"NormalTextSize", "11"},        {"NormalTextBold", "0"},
        {"NormalTextStrikeout", "0"}, {"NormalTextColor", "0"},     {"NormalTextUnderline", "0"},
    };
    for (const auto &[key, value] : expected) {
        ASSERT_TRUE(all.count(key)) << key;
        EXPECT_EQ(all.at(key), QString::fromLatin1(value)) << key;
    }
    // The stored "?" reads back as 2.
    EXPECT_EQ(config.Sex, 2);
    EXPECT_EQ(config.HistoryType, htMyself);
    EXPECT_TRUE(IsFlexDateEmpty(config.Birthdate));
    EXPECT_EQ(config.TopicDateFont, (TWFFont{"Times New Roman", 11, fsItalic, clBlack}));

    // Loading again changes nothing.
    ASSERT_TRUE(config.Load());
    EXPECT_EQ(rows(), all);
}

TEST_F(ConfigFile, SaveAndLoadRoundTrip)
{
    TWFConfig config(&db);
    config.SetHistoryType(htFamily);
    config.KnownAs = "Bill";
    config.GivenName = "William Henry";
    // Quotes and SQL text in a value must come back unchanged.
    config.Surname = "O'Brien'); DROP TABLE Config;--";
    config.Sex = 0;
    config.Birthdate = D(1920, 3, 12, fmAbout);
    config.Deathdate = D(1990, 0, 0, fmBefore);
    config.KnownAs2 = "Mae";
    config.GivenName2 = "Mary \u00c9lise";
    config.Surname2 = QString(300, u'x');
    config.Sex2 = 1;
    config.Birthdate2 = D(1922);
    config.Deathdate2 = D(-30000, 1, 1); // a key beyond 32 bits
    config.DocumentTitleFont = {"DejaVu Sans", 20, fsBold | fsUnderline | fsStrikeOut, TColor(0x00336699)};
    // An empty font name and a system colour must round-trip.
    config.NormalTextFont = {"", 9, {}, clWindowText};
    ASSERT_TRUE(config.Save());

    TWFConfig loaded(&db);
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.HistoryType, htFamily);
    EXPECT_EQ(loaded.KnownAs, config.KnownAs);
    EXPECT_EQ(loaded.GivenName, config.GivenName);
    EXPECT_EQ(loaded.Surname, config.Surname);
    EXPECT_EQ(loaded.Sex, 0);
    EXPECT_EQ(loaded.Birthdate, config.Birthdate);
    EXPECT_EQ(loaded.Deathdate, config.Deathdate);
    EXPECT_EQ(loaded.KnownAs2, "Mae");
    EXPECT_EQ(loaded.GivenName2, config.GivenName2);
    EXPECT_EQ(loaded.Surname2, QString(255, u'x')); // values are cut to 255 characters
    EXPECT_EQ(loaded.Sex2, 1);
    EXPECT_EQ(loaded.Birthdate2, D(1922));
    EXPECT_EQ(loaded.Deathdate2, D(-30000, 1, 1));
    EXPECT_EQ(loaded.DocumentTitleFont, config.DocumentTitleFont);
    EXPECT_EQ(loaded.NormalTextFont, config.NormalTextFont);
    EXPECT_EQ(loaded.ChapterTitleFont, (TWFFont{"Arial", 14, fsBold, clBlack}));
    // The date is stored as year, two-digit month and two-digit day followed by one digit for the
    // modifier: 1920, 03, 12, then 2 for fmAbout.
    EXPECT_EQ(rows().at("Birthdate"), "192003122");
    // The colour is stored as a signed 32-bit number, so 0x80000008 is written as -2147483640.
    EXPECT_EQ(rows().at("NormalTextColor"), QString::number(int32_t(0x80000008)));
    EXPECT_EQ(rows().at("NormalTextName"), "<null>"); // an empty value is stored as NULL
    // Saving adds no keys beyond those Load wrote.
    EXPECT_EQ(rows().size(), 49u);
}

TEST_F(ConfigFile, StoredValuesAreReadLeniently)
{
    // Text the code does not expect still gives a value. "female" reads as 1 and is saved back as
    // "F"; "x" reads as 2 and is saved as "?".
    store("Sex", "female");
    store("Sex2", "x");
    // A history type out of range falls back to htMyself.
    store("HistoryType", "7");
    // A death date and a second person are stored here, but a htMyself history drops them on load.
    store("Deathdate", "195000005");
    store("Birthdate", "192003122abc"); // leading digits
    store("KnownAs2", "Kept only for a family");
    TWFConfig config(&db);
    ASSERT_TRUE(config.Load());
    EXPECT_EQ(config.Sex, 1);
    EXPECT_EQ(config.Sex2, 2);
    EXPECT_EQ(config.HistoryType, htMyself);
    EXPECT_EQ(config.Birthdate, D(1920, 3, 12, fmAbout));
    // Your own history has no death date and no second person, whatever the file holds.
    EXPECT_TRUE(IsFlexDateEmpty(config.Deathdate));
    EXPECT_TRUE(config.KnownAs2.isEmpty());
    // Saving writes the normalised values back in place of what was stored.
    ASSERT_TRUE(config.Save());
    EXPECT_EQ(rows().at("HistoryType"), "0");
    EXPECT_EQ(rows().at("Deathdate"), "0");
    EXPECT_EQ(rows().at("KnownAs2"), "<null>");
    EXPECT_EQ(rows().at("Sex"), "F");
    EXPECT_EQ(rows().at("Sex2"), "?");
}

TEST_F(ConfigFile, ReadIntegerAndReadBool)
{
    struct Case {
        const char *stored;
        int32_t expected;
    };
    // Text without leading digits gives 0, an explicit plus sign is accepted, and anything after
    // the digits is ignored. A number that does not fit in 32 bits, however long, gives the
    // caller's default instead.
    const Case cases[] = {
        {"12", 12},
        {"-2147483640", -2147483640},
        {"+5", 5},
        {"12abc", 12},
        {"abc", 0},
        {"-5x", 0},
        {"", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", 77},                     // does not fit: the default
        {"-2147483649", 77},
        {"123456789012345678901234567890", 77},
        {"123456789012345678901234567890abc", 77},
        {"\u0661\u0662", 0},                    // digits of another script are not digits here
    };
    TWFConfig config(&db);
    for (const Case &c : cases) {
        store("Number", QString::fromUtf8(c.stored));
        EXPECT_EQ(config.ReadInteger("Number", 77), c.expected) << c.stored;
    }
    // A missing key is inserted with the default and gives it back.
    EXPECT_EQ(config.ReadInteger("Missing", -3), -3);
    EXPECT_EQ(rows().at("Missing"), "-3");

    store("Flag", "yes");
    // Only "1" means true. "yes" reads as false even though the default is true.
    EXPECT_FALSE(config.ReadBool("Flag", true));
    store("Flag", "1");
    EXPECT_TRUE(config.ReadBool("Flag", false));
    // A missing flag is inserted as "1" and returns its default.
    EXPECT_TRUE(config.ReadBool("NewFlag", true));
    EXPECT_EQ(rows().at("NewFlag"), "1");
}

TEST_F(ConfigFile, KeysAndValuesAreCut)
{
    TWFConfig config(&db);
    const QString longKey = QString(50, u'k') + "tail";
    // Keys are cut to 50 characters and values to 255, so this writes the 50 k's with 255 v's.
    config.WriteString(longKey, QString(400, u'v'));
    EXPECT_TRUE(config.KeyExists(QString(50, u'k')));
    EXPECT_EQ(config.ReadString(longKey, "other"), QString(255, u'v'));
    config.WriteString(longKey, "changed"); // the cut key is found and updated, not inserted twice
    EXPECT_EQ(config.ReadString(QString(50, u'k'), ""), "changed");
    // The table holds the Version row plus the one cut key.
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(ConfigFile, SaveIsAllOrNothing)
{
    TWFConfig config(&db);
    ASSERT_TRUE(config.Load());
    // The last font key of a save fails to write.
    ASSERT_TRUE(db.Execute("CREATE TRIGGER refuse BEFORE UPDATE ON Config WHEN NEW.ConfigKey='NormalTextColor' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    config.KnownAs = "Changed";
    config.NormalTextFont.Size = 30;
    // The save runs in one transaction. When the last write is refused, KnownAs, written earlier
    // in the same save, is rolled back as well.
    EXPECT_FALSE(config.Save());
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(rows().at("KnownAs"), "<null>");
    EXPECT_EQ(rows().at("NormalTextSize"), "11");

    ASSERT_TRUE(db.Execute("DROP TRIGGER refuse"));
    // The same object in memory saves once the refusal is gone.
    EXPECT_TRUE(config.Save());
    EXPECT_EQ(rows().at("KnownAs"), "Changed");
}

TEST(ConfigWithoutDatabase, DoesNothingAndSaysSo)
{
    TWFConfig config(nullptr);
    config.KnownAs = "Kept";
    // Without a database, Load fails and leaves the values in memory untouched, defaults included.
    EXPECT_FALSE(config.Load());
    EXPECT_EQ(config.KnownAs, "Kept");
    EXPECT_EQ(config.DocumentTitleFont.Name, "Arial");
    EXPECT_FALSE(config.Save());
    EXPECT_FALSE(config.KeyExists("KnownAs"));
    // A read without a database gives an empty string, not the default.
    EXPECT_EQ(config.ReadString("KnownAs", "default"), QString());
    EXPECT_FALSE(config.CreateTable());
}

TEST(ConfigSettings, HistoryTypeClearsWhatItDoesNotHave)
{
    TWFConfig config(nullptr);
    auto fill = [&] {
        config.Deathdate = D(1990);
        config.KnownAs2 = config.GivenName2 = config.Surname2 = "x";
        config.Sex2 = 1;
        config.Birthdate2 = D(1920);
        config.Deathdate2 = D(1991);
    };
    fill();
    // A family history keeps every field.
    config.SetHistoryType(htFamily);
    EXPECT_EQ(config.Deathdate, D(1990));
    EXPECT_EQ(config.KnownAs2, "x");
    // Another individual's history clears the second person's names and dates but keeps the first
    // death date.
    config.SetHistoryType(htAnotherIndividual);
    EXPECT_EQ(config.Deathdate, D(1990));
    EXPECT_TRUE(config.KnownAs2.isEmpty() && config.GivenName2.isEmpty() && config.Surname2.isEmpty());
    EXPECT_TRUE(IsFlexDateEmpty(config.Birthdate2) && IsFlexDateEmpty(config.Deathdate2));
    EXPECT_EQ(config.Sex2, 1); // sex is left alone
    fill();
    // An own history clears the death date as well as the second person.
    config.SetHistoryType(htMyself);
    EXPECT_TRUE(IsFlexDateEmpty(config.Deathdate));
    EXPECT_TRUE(config.KnownAs2.isEmpty());
}

TEST(ConfigSettings, LifeSpan)
{
    struct Case {
        const char *name;
        THistoryType type;
        TFlexDate birth, death, birth2, death2;
        TFlexDateRange span;
    };
    const TFlexDate none = ClearedFlexDate();
    // An open end is 85 years after the birth, capped at the clock's year and marked about. So
    // 1900 gives 1985, while 1950 gives 2026 because 2035 lies past the clock. A missing start is
    // 85 years before the death: 2001 gives 1916, and for a family with deaths only the earlier
    // death counts, so 1975 gives 1890. Two deaths end at the later one, 1980. With no birth and
    // only one death, the range is cleared.
    const Case cases[] = {
        {"own history, no death", htMyself, D(1900, 3, 12), none, none, none,
         {D(1900, 3, 12), D(1985, 0, 0, fmAbout), rtThrough}},
        {"born 1950: about now", htMyself, D(1950), none, none, none, {D(1950), D(2026, 0, 0, fmAbout), rtThrough}},
        {"another person, both dates", htAnotherIndividual, D(1900), D(1970), none, none, {D(1900), D(1970), rtThrough}},
        {"another person, only a death", htAnotherIndividual, none, D(2001), none, none,
         {D(1916, 0, 0, fmAbout), D(2001), rtThrough}},
        {"family, one death", htFamily, D(1900), D(1960), D(1898), none, {D(1898), D(1985, 0, 0, fmAbout), rtThrough}},
        {"family, two deaths", htFamily, D(1900), D(1980), D(1898), D(1975), {D(1898), D(1980), rtThrough}},
        {"family, only the second birth", htFamily, none, none, D(1910), none,
         {D(1910), D(1995, 0, 0, fmAbout), rtThrough}},
        {"family, deaths only", htFamily, none, D(1980), none, D(1975), {D(1890, 0, 0, fmAbout), D(1980), rtThrough}},
        {"family, one death and no birth", htFamily, none, D(1980), none, none, ClearedFlexDateRange()},
        {"nothing known", htMyself, none, none, none, none, ClearedFlexDateRange()},
    };
    for (const Case &c : cases) {
        TWFConfig config(nullptr);
        // The clock is replaced so that each result is fixed.
        config.SetTodayFunction([] { return QDate(2026, 12, 16); });
        config.HistoryType = c.type;
        config.Birthdate = c.birth;
        config.Deathdate = c.death;
        config.Birthdate2 = c.birth2;
        config.Deathdate2 = c.death2;
        EXPECT_EQ(config.GetLifeSpan(), c.span) << c.name;
    }
    // The clock decides where an open life ends.
    TWFConfig config(nullptr);
    config.Birthdate = D(1950);
    config.SetTodayFunction([] { return QDate(2031, 1, 1); });
    EXPECT_EQ(config.GetLifeSpan().EndDate, D(2031, 0, 0, fmAbout));
}

TEST(ConfigSettings, FontsMapToQt)
{
    const TWFFont font{"DejaVu Serif", 13, fsItalic | fsStrikeOut, TColor(0x00102030)};
    const QFont qfont = font.ToQFont();
    EXPECT_EQ(qfont.family(), "DejaVu Serif");
    EXPECT_EQ(qfont.pointSize(), 13);
    EXPECT_FALSE(qfont.bold());
    EXPECT_TRUE(qfont.italic());
    EXPECT_FALSE(qfont.underline());
    EXPECT_TRUE(qfont.strikeOut());
    EXPECT_EQ(font.ToQColor(), QColor(0x30, 0x20, 0x10)); // 0x00BBGGRR
    // QFont carries no colour, so the colour is passed in separately for the round trip.
    EXPECT_EQ(TWFFont::FromQFont(qfont, font.Color), font);
    // A stored size that makes no sense leaves Qt's default size.
    const TWFFont badSize{"Arial", -4, {}, clBlack};
    // A negative stored size leaves Qt's default point size, which is positive.
    EXPECT_GT(badSize.ToQFont().pointSize(), 0);
}

} // namespace
