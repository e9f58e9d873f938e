/*
 * Adds the fixed event types through a reader and hands events to the reader's individual or
 * family event calls. Add must run first: AddEvent marks vital events by comparing pointers with
 * the types Add recorded, and after Clear none of them match.
 */
#include "genealogy/GenFixedEventTypes.h"

#include <algorithm>
#include <iterator>

void TGenFixedEventTypes::Add(TGenReader &reader, int64_t firstID)
{
    // IDs follow index order, so with firstID 100 the birth type gets 100 and marriage gets 104.
    for (int i = 0; i < FixedTypeCount; ++i)
        FTypes[i] = reader.AddEventType(int32_t(firstID + i), QString::fromUtf8(GenFixedEventTypes[i].Name),
                                        QString::fromUtf8(GenFixedEventTypes[i].Template));
}

void TGenFixedEventTypes::Clear() { std::fill(std::begin(FTypes), std::end(FTypes), nullptr); }

void TGenFixedEventTypes::AddEvent(TGenReader &reader, TGenEventType *type, TGenIDItem *owner,
                                   const TFlexDateRange &date, TGenPlace *place, const QString &description,
                                   const QString &note) const
{
    // A file's own type that is also named Birth is not the recorded pointer, so it never becomes
    // the individual's birth.
    if (auto *indiv = dynamic_cast<TGenIndiv *>(owner))
        reader.AddIndividualEvent(type, indiv, date, place, description, note, type == FTypes[ftBirth],
                                  type == FTypes[ftChristening], type == FTypes[ftDeath], type == FTypes[ftBurial]);
    else
        reader.AddFamilyEvent(type, dynamic_cast<TGenFamily *>(owner), date, place, description, note,
                              type == FTypes[ftMarriage]);
}
