#include "genealogy/ImportGenealogyRelations.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

TEST(RelationMarks, SelectedBitAndCodeShareTheLowByteOnly)
{
    TGenItem item;
    item.Flags = 0xABCD0000u;
    SetSelected(&item, true);
    EXPECT_TRUE(IsSelected(&item));
    EXPECT_EQ(item.Flags, 0xABCD0001u);
    SetRelationship(&item, 13); // clears the selected bit with the rest of the low byte
    EXPECT_FALSE(IsSelected(&item));
    EXPECT_EQ(item.Flags, 0xABCD0000u | 26u);
    EXPECT_EQ(GetRelationship(&item), 13);
    SetSelected(&item, true);
    EXPECT_EQ(GetRelationship(&item), 13);
    SetSelected(&item, false);
    EXPECT_EQ(item.Flags, 0xABCD0000u | 26u);

    // Low bytes that no code writes: 44 and above read as "No Relation", odd ones as their half.
    struct Case {
        uint32_t low;
        uint8_t code;
    };
    for (const Case c : {Case{0, 0}, {1, 0}, {43, 21}, {44, 21}, {45, 21}, {255, 21}, {42, 21}, {40, 20}}) {
        item.Flags = 0xFF000000u | c.low;
        EXPECT_EQ(GetRelationship(&item), c.code) << c.low;
    }
}

TEST(RelationNames, TablesHaveEveryCodeNamedFourWays)
{
    EXPECT_EQ(RelationGroupNames[11], QStringLiteral("Nieces and Nephews"));
    EXPECT_EQ(RelationNames[11], QStringLiteral("Niece or Nephew"));
    EXPECT_EQ(RelationNamesMale[17], QStringLiteral("Step-father"));
    EXPECT_EQ(RelationNamesFemale[9], QStringLiteral("Great-great-grandmother"));
    for (int code = 0; code < RelationCount; ++code) {
        EXPECT_FALSE(RelationGroupNames[code].isEmpty()) << code;
        EXPECT_FALSE(RelationNames[code].isEmpty()) << code;
        EXPECT_FALSE(RelationNamesMale[code].isEmpty()) << code;
        EXPECT_FALSE(RelationNamesFemale[code].isEmpty()) << code;
    }
}

// A family with a person for every relationship code, in words of the subject John Paul Smith (male).
// Variants: whether John and his wife Wendy have a child together (else John's son Carl has no known
// mother), and which main persons are chosen.
struct Family {
    TGenDatabase db;
    std::map<std::string, TGenIndiv *> p;

    explicit Family(bool commonChild)
    {
        TGenReader r(&db);
        int id = 0;
        auto person = [&](const char *key, const char *given, const char *surname, uint8_t sex) {
            p[key] = r.AddIndividual(++id, QString::fromUtf8(given), QString::fromUtf8(surname), sex);
        };
        auto family = [&](const char *father, const char *mother, std::initializer_list<const char *> children) {
            TGenFamily *f = r.AddFamily(++id, father ? p.at(father) : nullptr, mother ? p.at(mother) : nullptr);
            for (const char *c : children)
                r.AddChild(f, p.at(c));
            return f;
        };
        person("subject", "John Paul", "Smith", 1);
        person("wife", "Wendy", "Brown", 2);
        person("son", "Carl", "Smith", 1);
        person("daughterInLaw", "Dora", "Smith", 2);
        person("granddaughter", "Gina", "Smith", 2);
        person("greatGranddaughter", "Hanna", "Lee", 2);
        person("greatGreatGrandson", "Ivo", "Lee", 1);
        person("father", "John", "Smith", 1);
        person("mother", "Mary", "Jones", 2);
        person("brother", "Bob", "Smith", 1);
        person("sisterInLawByBrother", "Sue", "Smith", 2);
        person("nibling", "Kim", "Smith", 0);
        person("grandfather", "Adam", "Smith", 1);
        person("grandmother", "Eve", "Smith", 2);
        person("aunt", "Alice", "Smith", 2);
        person("uncleByMarriage", "Ulf", "Berg", 1);
        person("cousin", "Cora", "Berg", 2);
        person("greatGrandfather", "Abel", "Smith", 1);
        person("greatGreatGrandmother", "Ada", "Smith", 2);
        person("greatAunt", "Olga", "Smith", 2);
        person("greatAuntsChild", "Otto", "Moss", 0);
        person("fatherInLaw", "Walt", "Brown", 1);
        person("motherInLaw", "Wilma", "Brown", 2);
        person("wifesBrother", "Will", "Brown", 1);
        person("wifesBrothersWife", "Winnie", "Brown", 2);
        person("wifesGrandmother", "Wanda", "Grey", 2);
        person("wifesAunt", "Vera", "Grey", 2);
        person("wifesCousin", "Vic", "Grey", 1);
        person("stepMother", "Stella", "Smith", 2);
        person("halfBrother", "Hal", "Smith", 1);
        person("stepMothersFormerHusband", "Xaver", "Ost", 1);
        person("stepMothersChild", "Sam", "Ost", 0);
        person("formerHusbandsOtherWife", "Yvonne", "Ost", 2);
        person("stepSibling", "Tam", "Ost", 0);
        person("wifesFormerHusband", "Rex", "Roe", 1);
        person("stranger", "Zed", "Nobody", 0);

        family("subject", "wife", commonChild ? std::initializer_list<const char *>{"son"} : std::initializer_list<const char *>{});
        if (!commonChild)
            family("subject", nullptr, {"son"});
        family("son", "daughterInLaw", {"granddaughter"});
        family(nullptr, "granddaughter", {"greatGranddaughter"});
        family(nullptr, "greatGranddaughter", {"greatGreatGrandson"});
        family("father", "mother", {"subject", "brother"});
        family("brother", "sisterInLawByBrother", {"nibling"});
        family("grandfather", "grandmother", {"father", "aunt"});
        family("uncleByMarriage", "aunt", {"cousin"});
        family("greatGrandfather", nullptr, {"grandfather", "greatAunt"});
        family(nullptr, "greatGreatGrandmother", {"greatGrandfather"});
        family(nullptr, "greatAunt", {"greatAuntsChild"});
        family("fatherInLaw", "motherInLaw", {"wife", "wifesBrother"});
        family("wifesFormerHusband", "wife", {});
        family("wifesBrother", "wifesBrothersWife", {});
        family(nullptr, "wifesGrandmother", {"motherInLaw", "wifesAunt"});
        family(nullptr, "wifesAunt", {"wifesCousin"});
        family("father", "stepMother", {"halfBrother"});
        family("stepMothersFormerHusband", "stepMother", {"stepMothersChild"});
        family("stepMothersFormerHusband", "formerHusbandsOtherWife", {"stepSibling"});
    }

    uint8_t code(const char *key) const { return GetRelationship(p.at(key)); }
};

TEST(Relationships, EveryCodeAndItsNameBySex)
{
    Family f(true);
    ComputeRelationships(&f.db, f.p["subject"], nullptr);
    struct Case {
        const char *key;
        uint8_t code;
        const char *name; // by the person's sex
    };
    const Case cases[] = {
        {"subject", 0, "Self"},
        {"wife", 1, "Wife"},
        {"son", 2, "Son"},
        {"granddaughter", 3, "Granddaughter"},
        {"greatGranddaughter", 4, "Great-granddaughter"},
        {"greatGreatGrandson", 5, "Great-great-grandson"},
        {"father", 6, "Father"},
        {"mother", 6, "Mother"},
        {"grandfather", 7, "Grandfather"},
        {"grandmother", 7, "Grandmother"},
        {"greatGrandfather", 8, "Great-grandfather"},
        {"greatGreatGrandmother", 9, "Great-great-grandmother"},
        {"brother", 10, "Brother"},
        {"nibling", 11, "Niece or Nephew"},
        {"aunt", 12, "Aunt"},
        {"uncleByMarriage", 12, "Uncle"},
        {"cousin", 13, "Cousin"},
        {"motherInLaw", 14, "Mother-in-law"},
        {"fatherInLaw", 14, "Father-in-law"},
        {"sisterInLawByBrother", 15, "Sister-in-law"},
        {"wifesBrother", 15, "Brother-in-law"},
        {"wifesBrothersWife", 15, "Sister-in-law"},
        {"daughterInLaw", 16, "Daughter-in-law"},
        // The father's parents are known: his own children and partners must not pass for the
        // subject's cousins, aunts and uncles.
        {"stepMother", 17, "Step-mother"},
        {"halfBrother", 18, "Half-brother"},
        // A step-parent's child by another marriage: the step from her reaches all her children.
        {"stepMothersChild", 18, "Half-sibling"},
        {"stepSibling", 19, "Step-sibling"},
        {"greatAunt", 20, "Relative"},
        {"greatAuntsChild", 20, "Relative"},
        // Reached through the couple's child, so part of the subject's blood kin walk.
        {"wifesCousin", 20, "Relative"},
        // The kin walk follows every parent and child link: from the half-brother to his mother, her
        // other child, its father and on.
        {"stepMothersFormerHusband", 20, "Relative"},
        {"formerHusbandsOtherWife", 20, "Relative"},
        {"wifesFormerHusband", 21, "No Relation"},
        {"stranger", 21, "No Relation"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(f.code(c.key), c.code) << c.key;
        EXPECT_EQ(s(RelationName(f.p[c.key])), c.name) << c.key;
    }
    // Every code appears, and nobody is left selected.
    std::set<int> codes;
    for (int i = 0; i < f.db.Individuals.Count(); ++i) {
        codes.insert(GetRelationship(f.db.Individuals.Items(i)));
        EXPECT_FALSE(IsSelected(f.db.Individuals.Items(i)));
    }
    EXPECT_EQ(codes.size(), size_t(RelationCount));
}

TEST(Relationships, TheChosenSpouseIsClassifiedLikeTheSubject)
{
    struct Case {
        bool commonChild;
        bool wifeChosen;
        uint8_t motherInLaw, wifesCousin, wife;
    };
    const Case cases[] = {
        {true, false, 14, 20, 1},
        {false, false, 14, 21, 1}, // no child links the two families
        {true, true, 6, 13, 0},
        {false, true, 6, 13, 0},
    };
    for (const Case &c : cases) {
        Family f(c.commonChild);
        for (int i = 0; i < f.db.Individuals.Count(); ++i)
            SetSelected(f.db.Individuals.Items(i), true);
        ComputeRelationships(&f.db, f.p["subject"], c.wifeChosen ? f.p["wife"] : nullptr);
        const std::string label = std::string(c.commonChild ? "common child" : "no child") +
                                  (c.wifeChosen ? ", wife chosen" : "");
        EXPECT_EQ(f.code("motherInLaw"), c.motherInLaw) << label;
        EXPECT_EQ(f.code("wifesCousin"), c.wifesCousin) << label;
        EXPECT_EQ(f.code("wife"), c.wife) << label;
        EXPECT_EQ(f.code("subject"), 0) << label;
        EXPECT_FALSE(IsSelected(f.p["stranger"])) << label;
    }
}

TEST(Relationships, MainPersonsRelatedByBloodBothStaySelf)
{
    Family f(true);
    ComputeRelationships(&f.db, f.p["subject"], f.p["brother"]);
    EXPECT_EQ(f.code("subject"), 0);
    EXPECT_EQ(f.code("brother"), 0);
    EXPECT_EQ(f.code("nibling"), 2); // the brother's own child
    EXPECT_EQ(f.code("son"), 2);
}

TEST(Relationships, PathsStepNeitherBackNorThroughUnknownSex)
{
    TGenDatabase db;
    TGenReader r(&db);
    TGenIndiv *a = r.AddIndividual(1, u"A", u"X", 0);
    TGenIndiv *b = r.AddIndividual(2, u"B", u"X", 2);
    TGenIndiv *c = r.AddIndividual(3, u"C", u"X", 1);
    TGenFamily *fam = r.AddFamily(4, a, b); // a of unknown sex placed as father
    r.AddChild(fam, c);
    ComputeRelationships(&db, a, nullptr);
    EXPECT_EQ(GetRelationship(b), 20); // S reaches nobody from a person of unknown sex; the child links them
    EXPECT_EQ(GetRelationship(c), 2);

    // "SP" from b's side: b's husband's parents; "CS" must not come back to b through the child.
    ComputeRelationships(&db, b, nullptr);
    EXPECT_EQ(GetRelationship(a), 1);
    EXPECT_EQ(GetRelationship(b), 0);
    ApplyRelationPath(c, nullptr, u"PC", 0, 1); // back to c is never taken
    EXPECT_EQ(GetRelationship(c), 2);
    ApplyRelationPath(c, nullptr, u"PX", 0, 1); // an unknown letter gives nothing
    EXPECT_EQ(GetRelationship(a), 1);
}

TEST(Relationships, LongLinesAreWalkedWithoutRecursion)
{
    // One male line of 100,000 generations: from its youngest the blood kin walk goes up through
    // 100,000 parents, from its oldest down through 100,000 children.
    constexpr int generations = 100000;
    TGenDatabase db;
    TGenReader r(&db);
    std::vector<TGenIndiv *> line;
    line.reserve(generations);
    TGenFamily *previous = nullptr;
    for (int i = 1; i <= generations; ++i) {
        TGenIndiv *p = r.AddIndividual(i, u"G", u"Line", 1);
        if (previous)
            r.AddChild(previous, p);
        previous = r.AddFamily(i, p, nullptr);
        line.push_back(p);
    }
    struct Case {
        int subject;
        std::vector<std::pair<int, uint8_t>> expected; // index in the line, code
    };
    const Case cases[] = {
        {generations - 1, {{generations - 1, 0}, {generations - 2, 6}, {generations - 5, 9}, {generations - 6, 20}, {0, 20}}},
        {0, {{0, 0}, {1, 2}, {4, 5}, {5, 20}, {generations - 1, 20}}},
    };
    for (const Case &c : cases) {
        ComputeRelationships(&db, line[size_t(c.subject)], nullptr);
        for (const auto &[index, code] : c.expected)
            EXPECT_EQ(GetRelationship(line[size_t(index)]), code) << "subject " << c.subject << ", person " << index;
        int marked = 0;
        for (TGenIndiv *p : line)
            marked += GetRelationship(p) != 21;
        EXPECT_EQ(marked, generations);
    }
}

} // namespace
