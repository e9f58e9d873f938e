#pragma once
// The event types that the PAF 5 and Legacy readers add themselves, after the file's own types, in the order
// of the fixed-type indices (birth, christening, death, burial, marriage, the four LDS ordinances), and the
// record of them that a reader keeps during a read.

#include "genealogy/GenDB.h"

#include <cstdint>

struct TGenFixedEventType {
    const char *Name;
    const char *Template;
};

inline constexpr TGenFixedEventType GenFixedEventTypes[] = {
    {"Birth", "[Name] [WasWere] born"},
    {"Christening", "[Name] [WasWere] christened"},
    {"Death", "[Name] died"},
    {"Burial", "[Name] [WasWere] buried"},
    {"Marriage", "[Name] [WasWere] married"},
    {"LDS Baptism", "[Name] [WasWere] baptized in The Church of Jesus Christ of Latter-day Saints"},
    {"LDS Endowment", "[Name] [WasWere] endowed in The Church of Jesus Christ of Latter-day Saints"},
    {"LDS Sealing to Parents",
     "[Name] [WasWere] sealed to [HisHer] parents in The Church of Jesus Christ of Latter-day Saints"},
    {"LDS Sealing to Spouse",
     "[Name] [WasWere] sealed to each other in The Church of Jesus Christ of Latter-day Saints"},
};
inline constexpr int GenFixedEventTypeCount = int(sizeof GenFixedEventTypes / sizeof GenFixedEventTypes[0]);

// The fixed types one read added, by index.
class TGenFixedEventTypes
{
public:
    enum TFixedType { ftBirth, ftChristening, ftDeath, ftBurial, ftMarriage, ftLdsBaptism, ftLdsEndowment,
                      ftLdsSealingToParents, ftLdsSealingToSpouse, FixedTypeCount };

    // Adds the types through reader, with the IDs from firstID on.
    void Add(TGenReader &reader, int64_t firstID);
    // Forgets the types (they stay in the model).
    void Clear();
    TGenEventType *operator[](int type) const { return FTypes[type]; }

    // Adds an event of type to owner, an individual's or else a family's; the fixed birth, christening,
    // death, burial and marriage types make it that vital event of its owner.
    void AddEvent(TGenReader &reader, TGenEventType *type, TGenIDItem *owner, const TFlexDateRange &date,
                  TGenPlace *place, const QString &description, const QString &note) const;

private:
    TGenEventType *FTypes[FixedTypeCount] = {};
};
static_assert(TGenFixedEventTypes::FixedTypeCount == GenFixedEventTypeCount);
