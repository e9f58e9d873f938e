#pragma once
// The reader of Family Tree Maker files (".ftw", and ".fbk" backups of the same form): individuals
// with names and sex, families with spouses and children, and the facts of both as events.

#include "genealogy/FTMDatabase.h"
#include "genealogy/GenDB.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

struct TFtmFactType {
    int32_t Code;
    const char16_t *Name;
    const char16_t *Template; // nullptr: the default template
};
extern const TFtmFactType FtmFactTypes[];
extern const int FtmFactTypeCount;
extern const int32_t FtmDescriptionFacts[12];
extern const int32_t FtmTempleFacts[4];

// A packed date pair as a date range.
void DecodeFTMDate(uint32_t packed1, uint32_t packed2, TFlexDateRange &date);

class TFTMReader : public TGenReader
{
public:
    using TGenReader::TGenReader;

    bool Read(const QString &fileName) override;
    // The same over a file's bytes in memory.
    bool ReadBytes(const QByteArray &bytes);

    void NextStep();
    void AddFactTypes();
    void LoadAuxRecords();
    TGenEvent *AddFact(TGenIDItem *owner, TGenEventType *eventType, uint32_t date1, uint32_t date2, uint32_t textRef);
    void LoadMoreFacts(TGenIDItem *owner, uint32_t start);
    void LoadIndividuals();
    void LoadFamilies();

private:
    bool readDatabase(const std::function<std::unique_ptr<TFtmDatabase>()> &open);

    int FStep = 0;
    std::unique_ptr<TFtmDatabase> FDb;
    TGenEventType *FBirth = nullptr, *FChristening = nullptr, *FDeath = nullptr, *FBurial = nullptr;
    TGenEventType *FFacts[13] = {};
    TGenEventType *FDescription = nullptr, *FMedical = nullptr, *FMarriage = nullptr, *FDivorce = nullptr;
    TGenEventType *FMarriageFact = nullptr;
};

// Registers the reader under "Family Tree Maker".
void RegisterFTMReader();
