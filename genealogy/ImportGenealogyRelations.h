#pragma once
// How each individual of a genealogy model is related to the main person or persons of a history (the
// subject and, for a family history, the spouse): 22 relationship codes, from "Self" (0) to
// "No Relation" (21), each named four ways. The import wizard keeps the code and the person's
// selected mark in the low byte of TGenItem::Flags; nothing else in the model reads them.

#include "genealogy/GenDB.h"

#include <QString>

#include <cstdint>

constexpr int RelationCount = 22;
constexpr uint8_t RelationSelf = 0;
constexpr uint8_t RelationOther = 20;      // a blood relative no path names
constexpr uint8_t RelationNone = 21;

extern const QString RelationGroupNames[RelationCount]; // captions of the groups of relatives
extern const QString RelationNames[RelationCount];      // for a person of unknown sex
extern const QString RelationNamesMale[RelationCount];
extern const QString RelationNamesFemale[RelationCount];

// Bit 0 of the flags: chosen for the import.
bool IsSelected(const TGenItem *item);
void SetSelected(TGenItem *item, bool value);
// Bits 1 to 7: the code times 2. A low byte of 44 or more reads as "No Relation".
uint8_t GetRelationship(const TGenItem *item);
// Writes code times 2 into the whole low byte, which clears the selected mark; the other bytes stay.
void SetRelationship(TGenItem *item, uint8_t code);

// The relation's name by the person's sex (neutral for unknown sex).
const QString &RelationName(const TGenIndiv *indiv);

// Gives every individual of the database its code relative to subject and spouse (either may be
// null), clearing every selected mark. A lower code always wins over a higher one.
void ComputeRelationships(TGenDatabase *database, TGenIndiv *subject, TGenIndiv *spouse);
// One main person's share of the classification: marks its blood kin, then follows the named paths.
void ClassifyRelatives(TGenIndiv *indiv);
// Marks with code 20 everyone reached from indiv over parent and child links who still has code 21,
// indiv included; nothing when indiv is null or already classified. Walks without recursion, so a
// line of any length is safe.
void MarkRelatives(TGenIndiv *indiv);
// Follows path (letters P parent, C child, B brother or sister, S partner) from indiv, never stepping
// straight back to the person just come from, and lowers to code the code of everyone at its end.
// depth counts from 1; another letter ends the path without a result.
void ApplyRelationPath(TGenIndiv *indiv, TGenIndiv *from, QStringView path, uint8_t code, int depth);
