/*
 * Works out how each individual is related to one or two main persons and names that relation.
 * ComputeRelationships resets everyone to RelationNone. Then, for each main person,
 * ClassifyRelatives has MarkRelatives mark as RelationOther all unclassified kin reachable through
 * parent and child links. It then walks every entry of RelationPaths with ApplyRelationPath, which
 * lowers the code of each person at a path's end. Codes only ever go down, so results from both
 * main persons merge, with the lower code winning. Codes and the selected mark share the low byte
 * of TGenItem::Flags.
 */
#include "genealogy/ImportGenealogyRelations.h"

#include <vector>

// This table and the three below are indexed by relationship code, so their order must match codes
// 0 to 21 and the codes in RelationPaths.
const QString RelationGroupNames[RelationCount] = {
    QStringLiteral("Self"), QStringLiteral("Spouses"), QStringLiteral("Children"), QStringLiteral("Grandchildren"),
    QStringLiteral("Great-grandchildren"), QStringLiteral("Great-great-grandchildren"), QStringLiteral("Parents"),
    QStringLiteral("Grandparents"), QStringLiteral("Great-grandparents"), QStringLiteral("Great-great-grandparents"),
    QStringLiteral("Siblings"), QStringLiteral("Nieces and Nephews"), QStringLiteral("Aunts and Uncles"),
    QStringLiteral("Cousins"), QStringLiteral("Parents-in-law"), QStringLiteral("Siblings-in-law"),
    QStringLiteral("Children-in-law"), QStringLiteral("Step-parents"), QStringLiteral("Half-siblings"),
    QStringLiteral("Step-siblings"), QStringLiteral("Other Relations"), QStringLiteral("No Relation"),
};

const QString RelationNames[RelationCount] = {
    QStringLiteral("Self"), QStringLiteral("Spouse"), QStringLiteral("Child"), QStringLiteral("Grandchild"),
    QStringLiteral("Great-grandchild"), QStringLiteral("Great-great-grandchild"), QStringLiteral("Parent"),
    QStringLiteral("Grandparent"), QStringLiteral("Great-grandparent"), QStringLiteral("Great-great-grandparent"),
    QStringLiteral("Sibling"), QStringLiteral("Niece or Nephew"), QStringLiteral("Aunt or Uncle"),
    QStringLiteral("Cousin"), QStringLiteral("Parent-in-law"), QStringLiteral("Sibling-in-law"),
    QStringLiteral("Child-in-law"), QStringLiteral("Step-parent"), QStringLiteral("Half-sibling"),
    QStringLiteral("Step-sibling"), QStringLiteral("Relative"), QStringLiteral("No Relation"),
};

const QString RelationNamesMale[RelationCount] = {
    QStringLiteral("Self"), QStringLiteral("Husband"), QStringLiteral("Son"), QStringLiteral("Grandson"),
    QStringLiteral("Great-grandson"), QStringLiteral("Great-great-grandson"), QStringLiteral("Father"),
    QStringLiteral("Grandfather"), QStringLiteral("Great-grandfather"), QStringLiteral("Great-great-grandfather"),
    QStringLiteral("Brother"), QStringLiteral("Nephew"), QStringLiteral("Uncle"), QStringLiteral("Cousin"),
    QStringLiteral("Father-in-law"), QStringLiteral("Brother-in-law"), QStringLiteral("Son-in-law"),
    QStringLiteral("Step-father"), QStringLiteral("Half-brother"), QStringLiteral("Step-brother"),
    QStringLiteral("Relative"), QStringLiteral("No Relation"),
};

const QString RelationNamesFemale[RelationCount] = {
    QStringLiteral("Self"), QStringLiteral("Wife"), QStringLiteral("Daughter"), QStringLiteral("Granddaughter"),
    QStringLiteral("Great-granddaughter"), QStringLiteral("Great-great-granddaughter"), QStringLiteral("Mother"),
    QStringLiteral("Grandmother"), QStringLiteral("Great-grandmother"), QStringLiteral("Great-great-grandmother"),
    QStringLiteral("Sister"), QStringLiteral("Niece"), QStringLiteral("Aunt"), QStringLiteral("Cousin"),
    QStringLiteral("Mother-in-law"), QStringLiteral("Sister-in-law"), QStringLiteral("Daughter-in-law"),
    QStringLiteral("Step-mother"), QStringLiteral("Half-sister"), QStringLiteral("Step-sister"),
    QStringLiteral("Relative"), QStringLiteral("No Relation"),
};

bool IsSelected(const TGenItem *item)
{
    return (item->Flags & 1u) != 0;
}

void SetSelected(TGenItem *item, bool value)
{
    item->Flags = value ? (item->Flags | 1u) : (item->Flags & ~1u);
}

uint8_t GetRelationship(const TGenItem *item)
{
    const uint32_t low = item->Flags & 0xFFu;
    // The division drops the selected bit, so a selected person with code 3 (low byte 7) reads as
    // 3. Any code from 22 upward reads as RelationNone.
    return low >= 44 ? RelationNone : uint8_t(low / 2);
}

void SetRelationship(TGenItem *item, uint8_t code)
{
    // Bit 0 of the new low byte is always zero, so setting a code clears the selected mark.
    item->Flags = (item->Flags & ~0xFFu) | (uint32_t(code * 2u) & 0xFFu);
}

const QString &RelationName(const TGenIndiv *indiv)
{
    const uint8_t code = GetRelationship(indiv);
    // GetRelationship never returns more than 21, so the index stays within every table.
    switch (indiv->Sex) {
    case 1:
        return RelationNamesMale[code];
    case 2:
        return RelationNamesFemale[code];
    default:
        return RelationNames[code];
    }
}

namespace {

// A path is a string of steps read left to right: "PBC" is a parent's sibling's child, giving code
// 13. Several paths may share a code, as "PB" and "PBS" both give 12.
struct TRelationPath {
    const char16_t *Path;
    uint8_t Code;
};

// In this order; where two paths reach one person the lower code stays whatever the order.
constexpr TRelationPath RelationPaths[] = {
    {u"", 0},     {u"S", 1},    {u"C", 2},     {u"CC", 3},   {u"CCC", 4},  {u"CCCC", 5}, {u"P", 6},  {u"PP", 7},
    {u"PPP", 8},  {u"PPPP", 9}, {u"B", 10},    {u"PS", 17},  {u"PSC", 18}, {u"PSSC", 19}, {u"BC", 11},
    {u"PB", 12},  {u"PBC", 13}, {u"PBS", 12},  {u"CS", 16},  {u"SP", 14},  {u"BS", 15},  {u"SB", 15},
    {u"SBS", 15},
};

void lowerTo(TGenIndiv *indiv, uint8_t code)
{
    // Lowering only: a person reached both by "PS" (17) and by "P" (6) keeps 6, whichever path
    // runs first.
    if (GetRelationship(indiv) > code)
        SetRelationship(indiv, code);
}

} // namespace

void ComputeRelationships(TGenDatabase *database, TGenIndiv *subject, TGenIndiv *spouse)
{
    // Resetting through SetRelationship also clears every selected mark.
    if (database) {
        for (int i = 0; i < database->Individuals.Count(); ++i)
            SetRelationship(database->Individuals.Items(i), RelationNone);
    }
    if (subject)
        ClassifyRelatives(subject);
    // This runs after the subject, so anyone already classified from the subject keeps the lower
    // of the two codes.
    if (spouse)
        ClassifyRelatives(spouse);
}

void ClassifyRelatives(TGenIndiv *indiv)
{
    MarkRelatives(indiv);
    // Depth starts at 1. For the empty path, 1 exceeds the length 0, so the person is lowered
    // straight to code 0 (Self).
    for (const TRelationPath &p : RelationPaths)
        ApplyRelationPath(indiv, nullptr, QStringView(p.Path), p.Code, 1);
}

void MarkRelatives(TGenIndiv *indiv)
{
    // Returns at once for anyone who already has a code, for example a spouse reached earlier from
    // the subject.
    if (!indiv || GetRelationship(indiv) != RelationNone)
        return;
    // Depth first with an explicit stack, visiting in the same order a recursive walk would: fathers
    // and mothers of each parent family, then the children of each own family. Each person is marked
    // when pushed, so nobody enters the stack twice and it never holds more than the blood kin.
    SetRelationship(indiv, RelationOther);
    std::vector<TGenIndiv *> stack{indiv};
    // Holds the kin newly marked from the person just popped.
    std::vector<TGenIndiv *> next;
    while (!stack.empty()) {
        TGenIndiv *x = stack.back();
        stack.pop_back();
        next.clear();
        auto visit = [&](TGenIndiv *y) {
            if (y && GetRelationship(y) == RelationNone) {
                SetRelationship(y, RelationOther);
                next.push_back(y);
            }
        };
        for (int i = 0; i < x->ParentFamilies.Count(); ++i) {
            const TGenFamily *f = x->ParentFamilies.Items(i);
            visit(f->Father);
            visit(f->Mother);
        }
        for (int i = 0; i < x->SpouseFamilies.Count(); ++i) {
            const TGenFamily *f = x->SpouseFamilies.Items(i);
            for (int c = 0; c < f->Children.Count(); ++c)
                visit(f->Children.Items(c));
        }
        // Pushing them in reverse means the first one found is popped first, as a recursive walk
        // would visit it.
        stack.insert(stack.end(), next.rbegin(), next.rend());
    }
}

void ApplyRelationPath(TGenIndiv *indiv, TGenIndiv *from, QStringView path, uint8_t code, int depth)
{
    if (!indiv)
        return;
    // All letters have been followed, so this person is the end of the path.
    if (depth > path.size()) {
        lowerTo(indiv, code);
        return;
    }
    auto step = [&](TGenIndiv *y) {
        // The person just left is never re-entered, so a step cannot lead straight back to where
        // it came from.
        if (y && y != from)
            ApplyRelationPath(y, indiv, path, code, depth + 1);
    };
    // depth counts from 1, so this picks the letter for the current step.
    switch (path[depth - 1].unicode()) {
    case u'P':
        for (int i = 0; i < indiv->ParentFamilies.Count(); ++i) {
            const TGenFamily *f = indiv->ParentFamilies.Items(i);
            step(f->Father);
            step(f->Mother);
        }
        break;
    case u'C':
        for (int i = 0; i < indiv->SpouseFamilies.Count(); ++i) {
            const TGenFamily *f = indiv->SpouseFamilies.Items(i);
            for (int c = 0; c < f->Children.Count(); ++c)
                step(f->Children.Items(c));
        }
        break;
    case u'B':
        // Brothers and sisters only. Counting the person among its own siblings would let "PBC" reach a
        // parent's children by another partner (half-siblings named cousins), "PBS" a parent's other
        // partner (a step-parent named aunt or uncle) and "SBS" a spouse's former partner; the person
        // itself gains nothing, being reached by a shorter path in every case.
        for (int i = 0; i < indiv->ParentFamilies.Count(); ++i) {
            const TGenFamily *f = indiv->ParentFamilies.Items(i);
            for (int c = 0; c < f->Children.Count(); ++c) {
                TGenIndiv *sibling = f->Children.Items(c);
                if (sibling != indiv)
                    step(sibling);
            }
        }
        break;
    case u'S':
        for (int i = 0; i < indiv->SpouseFamilies.Count(); ++i) {
            const TGenFamily *f = indiv->SpouseFamilies.Items(i);
            // Partners are found by the person's own sex: a man's partner is the family's mother,
            // a woman's the father. For a person of unknown sex, an S step reaches no one, so the
            // path ends there.
            if (indiv->Sex == 1)
                step(f->Mother);
            else if (indiv->Sex == 2)
                step(f->Father);
        }
        break;
    default:
        break;
    }
}
