/*
 * Reads a genealogy database through TFtmDatabase into the model that TGenReader fills.
 * readDatabase opens the file, registers the built-in fact types, then scans the auxiliary records
 * for families and extra event types. It then loads the individuals with their fixed and chained
 * facts, and last the facts, spouses and children of each family the scan found. The order is
 * required: LoadFamilies walks Database->Families, which only LoadAuxRecords fills, and it links
 * people by ID, so LoadIndividuals must run first. AddFact relies on the event-type pointers that
 * AddFactTypes stores, and FDb lives only for one read.
 */
#include "genealogy/FTMReader.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <new>

// Each row gives a code, a display name and a sentence template, where nullptr means the default.
// Position matters: AddFactTypes keeps rows 0–3 as birth, christening, death and burial, and rows
// 4–16 as FFacts[0..12]. A row inserted before index 17 would therefore shift those pointers.
const TFtmFactType FtmFactTypes[] = {
    {0, u"Birth", u"[Name] was born"},
    {2067, u"Christening", u"[Name] was christened"},
    {1, u"Death", u"[Name] died [Desc]"},
    {2061, u"Burial", u"[Name] was buried"},
    {2, u"Fact 1", nullptr},
    {3, u"Fact 2", nullptr},
    {4, u"Fact 3", nullptr},
    {5, u"Fact 4", nullptr},
    {6, u"Fact 5", nullptr},
    {7, u"Fact 6", nullptr},
    {8, u"Fact 7", nullptr},
    {9, u"Fact 8", nullptr},
    {10, u"Fact 9", nullptr},
    {11, u"Fact 10", nullptr},
    {12, u"Fact 11", nullptr},
    {13, u"Fact 12", nullptr},
    {14, u"Fact 13", nullptr},
    {65521, u"Description", u"[Name] was described as [Desc]"},
    {65522, u"Medical Information", nullptr},
    {4098, u"Marriage", u"[Name] were married"},
    {4114, u"Divorce", u"[Name] were divorced"},
    {18, u"Marriage Fact", nullptr},
    {2048, u"Adoption", u"[Name] was adopted"},
    {4112, u"Annulment", u"[Name] had their marriage annulled"},
    {2050, u"Baptism", u"[Name] was baptized"},
    {2054, u"Bar Mitzvah", u"[Name] celebrated his bar mitzvah"},
    {2056, u"Bas Mitzvah", u"[Name] celebrated her bas mitzvah"},
    {2058, u"Blessing", u"[Name] was blessed"},
    {2063, u"Caste", u"[Name] was associated with [Desc]"},
    {2065, u"Census", u"[Name] appeared in the census"},
    {2069, u"Confirmation", u"[Name] was confirmed"},
    {2073, u"Cremation", u"[Name] was cremated"},
    {4113, u"Death of One Spouse", nullptr},
    {2075, u"Degree", u"[Name] received a degree"},
    {3072, u"Divorce Filed", u"[Name] filed for divorce"},
    {2078, u"Education", u"[Name] was educated [Desc]"},
    {2080, u"Elected", u"[Name] was elected as [Desc]"},
    {2082, u"Emigration", u"[Name] emigrated"},
    {3073, u"Engagement", u"[Name] were engaged"},
    {2049, u"Excommunication", u"[Name] was excommunicated"},
    {16, u"Family Begin Fact", nullptr},
    {17, u"Family End Fact", nullptr},
    {2051, u"First Communion", u"[Name] received first communion"},
    {4099, u"Friends", u"[Name] were friends"},
    {2053, u"Graduated", u"[Name] graduated"},
    {2055, u"Immigration", u"[Name] immigrated"},
    {2052, u"LDS Baptism", u"[Name] [WasWere] baptized in The Church of Jesus Christ of Latter-day Saints"},
    {2071, u"LDS Confirmation", u"[Name] [WasWere] confirmed in The Church of Jesus Christ of Latter-day Saints"},
    {2084, u"LDS Endowment", u"[Name] [WasWere] endowed in The Church of Jesus Christ of Latter-day Saints"},
    {2059, u"LDS Mission", u"[Name] served an LDS Mission"},
    {2079, u"LDS Sealing to Parents",
     u"[Name] [WasWere] sealed to [HisHer] parents in The Church of Jesus Christ of Latter-day Saints"},
    {3078, u"LDS Sealing to Spouse",
     u"[Name] [WasWere] sealed to each other in The Church of Jesus Christ of Latter-day Saints"},
    {3074, u"Marriage Bann", u"[Name] had marriage banns published"},
    {3075, u"Marriage Contract", u"[Name] signed a marriage contract"},
    {3076, u"Marriage License", u"[Name] obtained a marriage license"},
    {3077, u"Marriage Settlement", u"[Name] obtained a marriage settlement"},
    {2057, u"Military Service", u"[Name] served in the military"},
    {20, u"Name", u"[Name] was also known as [Desc]"},
    {2060, u"Namesake", u"[Name] was named after [Desc]"},
    {2062, u"Nationality", u"[Name] was [Desc]"},
    {2064, u"Naturalization", u"[Name] was naturalized"},
    {4115, u"None-Ending", nullptr},
    {2066, u"Occupation", u"[Name] was [ADesc]"},
    {4116, u"Ongoing-Ending", nullptr},
    {2068, u"Ordination", u"[Name] was ordained"},
    {4102, u"Other-Begin", nullptr},
    {4117, u"Other-Ending", nullptr},
    {4100, u"Partners", u"[Name] were partners"},
    {4103, u"Private-Begin", nullptr},
    {4120, u"Private-Ending", nullptr},
    {2070, u"Probate", u"[Name] had [HisHer] estate probated"},
    {2072, u"Property", u"[Name] owned [Desc]"},
    {2074, u"Religion", u"[Name] was [Desc]"},
    {2076, u"Residence", u"[Name] lived [Desc]"},
    {2077, u"Retirement", u"[Name] retired"},
    {4118, u"Separation", u"[Name] were separated"},
    {4101, u"Single", u"[Name] were single"},
    {2081, u"Social Security Number", u"[Name] had Social Security Number [Desc]"},
    {2083, u"Temple", nullptr},
    {4097, u"Unknown-Begin", nullptr},
    {4119, u"Unknown-Ending", nullptr},
    {2085, u"Will", u"[Name] signed a will"},
};
// Taken from the array itself, so adding a row needs no other change.
const int FtmFactTypeCount = int(std::size(FtmFactTypes));

// Event type IDs whose text is stored as the event's description rather than as a place.
const int32_t FtmDescriptionFacts[12] = {20, 2060, 2062, 2063, 2066, 2072, 2074, 2076, 2078, 2080, 2081, 65521};
// Event type IDs whose place text is added with true as the third argument of AddPlace.
const int32_t FtmTempleFacts[4] = {2052, 2079, 2084, 3078};

namespace {

// A linear search, which is enough for these fixed tables of 12 and 4 entries.
template <size_t N> bool contains(const int32_t (&table)[N], int32_t code)
{
    return std::find(std::begin(table), std::end(table), code) != std::end(table);
}

// Clamps rather than wraps, so a field of 40000 becomes 32767 instead of a negative year.
int16_t yearOf(uint32_t half) { return int16_t(std::min<uint32_t>(half, INT16_MAX)); }

// The high half is the year, bits 9–15 of the low half the month and bits 3–8 the day; bits 0–2
// are the kind that DecodeFTMDate reads. Example: low 0x0C78 gives month 6 and day 15.
void unpackDay(uint32_t packed, TFlexDate &date)
{
    const uint32_t low = packed & 0xFFFF;
    date.Year = yearOf(packed >> 16);
    date.Month = uint8_t(low >> 9);
    date.Day = uint8_t((low >> 3) & 63);
}

// A record number from the file as a model ID; numbers beyond the ID range name no item.
int32_t idOf(uint32_t number) { return number > uint32_t(INT32_MAX) ? 0 : int32_t(number); }

} // namespace

// The kind in the low three bits of packed1 selects the form. Kind 4 is a year range with both
// years in packed1, and kinds 0–3 are a single day with a modifier. Kind 6 is a day range whose
// end comes from packed2, and any other kind is a day with no modifier set here.
void DecodeFTMDate(uint32_t packed1, uint32_t packed2, TFlexDateRange &date)
{
    ClearFlexDateRange(date);
    const uint32_t low = packed1 & 0xFFFF;
    const uint32_t high = packed1 >> 16;
    const uint32_t kind = low & 7;
    if (kind == 4) {
        date.RangeType = rtBetween;
        // Example: packed1 = (1900 << 20) | (1910 << 4) | 4 gives start year 1900 and end year
        // 1910.
        date.StartDate.Year = yearOf(high >> 4);
        date.EndDate.Year = yearOf(low >> 4);
    } else {
        unpackDay(packed1, date.StartDate);
        switch (kind) {
        case 0: date.StartDate.Modifier = fmBefore; break;
        case 1: date.StartDate.Modifier = fmAbout; break;
        case 2: date.StartDate.Modifier = fmExact; break;
        case 3: date.StartDate.Modifier = fmAfter; break;
        default: break;
        }
        if (kind == 6) {
            unpackDay(packed2, date.EndDate);
            date.EndDate.Modifier = fmExact;
            // An end with no year takes the start's year, so a range within one year stays within
            // it.
            if (date.EndDate.Year == 0)
                date.EndDate.Year = date.StartDate.Year;
        }
    }
    NormalizeFlexDateRange(date);
}

// Read and ReadBytes share one pipeline and differ only in how TFtmDatabase is constructed.
bool TFTMReader::Read(const QString &fileName)
{
    return readDatabase([&] { return std::make_unique<TFtmDatabase>(fileName); });
}

bool TFTMReader::ReadBytes(const QByteArray &bytes)
{
    return readDatabase([&] { return std::make_unique<TFtmDatabase>(bytes); });
}

bool TFTMReader::readDatabase(const std::function<std::unique_ptr<TFtmDatabase>()> &open)
{
    // Without a target model there is nothing to fill, so the read fails before opening anything.
    if (!Database)
        return false;
    IndexWords(true); // this reader alone changes the model until it returns
    const bool result =
        GuardedRead(QStringLiteral("There is not enough memory to read this Family Tree Maker database."), [&] {
            Status(QStringLiteral("Opening Database"));
            FStep = 0;
            Progress(0);
            // The maximum of 3 matches the three NextStep calls below.
            ProgressMax(3);
            FDb = open();
            // A database that failed to open reports its own message, and the read returns false.
            if (!FDb->IsOpen()) {
                Error(FDb->ErrorMessage);
                return false;
            }
            Status(QStringLiteral("Examining File"));
            AddFactTypes();
            LoadAuxRecords();
            NextStep();
            Status(QStringLiteral("Loading Individuals"));
            LoadIndividuals();
            NextStep();
            Status(QStringLiteral("Loading Families"));
            LoadFamilies();
            NextStep();
            // Renumbering runs once, after every individual and family has added its places.
            Database->Places.Renumber();
            return true;
        });
    // Released whether the read succeeded or not, so no file handle outlives the call.
    FDb.reset();
    IndexWords(false);
    return result;
}

void TFTMReader::NextStep()
{
    ++FStep;
    Progress(FStep);
}

// The first four rows go to the named pointers and rows 4–16 to FFacts by position; for example,
// row 5 (code 3) becomes FFacts[1]. Later rows are matched by their code instead.
void TFTMReader::AddFactTypes()
{
    TGenEventType **keep[] = {&FBirth, &FChristening, &FDeath, &FBurial};
    for (int i = 0; i < FtmFactTypeCount; ++i) {
        const TFtmFactType &row = FtmFactTypes[i];
        TGenEventType *type =
            AddEventType(row.Code, QString::fromUtf16(row.Name), row.Template ? QString::fromUtf16(row.Template) : QString());
        if (i < 4)
            *keep[i] = type;
        else if (i < 17)
            FFacts[i - 4] = type;
        else if (row.Code == 65521)
            FDescription = type;
        else if (row.Code == 65522)
            FMedical = type;
        else if (row.Code == 4098)
            FMarriage = type;
        else if (row.Code == 4114)
            FDivorce = type;
        else if (row.Code == 18)
            FMarriageFact = type;
    }
}

// Record 0 is skipped. A record marked 's' at byte 59 becomes a family whose ID is its record
// number; LoadFamilies later reads that same record by that ID.
void TFTMReader::LoadAuxRecords()
{
    const int64_t count = FDb->AuxRecordCount();
    uint8_t record[TFtmDatabase::AuxRecordSize];
    for (int64_t n = 1; n < count; ++n) {
        if (!FDb->ReadAuxRecord(n, record))
            break; // the stream ends before its size says: what follows would all be zeros
        if (record[59] == 's') {
            AddFamily(int32_t(n), nullptr, nullptr);
        } else if (record[59] == 198 && record[0] == 'F' && record[1] == 'L') {
            const int32_t code = FtmWord(record, 6);
            // Only codes in the two gaps between the built-in blocks 2048–2085, 3072–3078 and 4097
            // onward are taken, so a record cannot redefine a built-in type.
            if ((code >= 2086 && code <= 3071) || (code >= 3079 && code <= 4096)) {
                QString name;
                FDb->ReadAuxString(FtmDword(record, 14), 1, name);
                AddEventType(code, name, DefaultEventTemplate);
            }
        }
    }
}

// Builds one event from two packed dates and a text reference. It returns null for a missing owner
// or type, for an empty fact, or for an owner that is neither an individual nor a family.
TGenEvent *TFTMReader::AddFact(TGenIDItem *owner, TGenEventType *eventType, uint32_t date1, uint32_t date2,
                               uint32_t textRef)
{
    if (!owner || !eventType)
        return nullptr;
    const uint32_t low = date1 & 0xFFFF;
    // A fact counts as empty when its date is all zero (kind 0 or 2 with no day, month or year)
    // and it has no text. For example, date1 = 2 with textRef 0 adds nothing.
    if ((low == 0 || low == 2) && (date1 >> 16) == 0 && textRef == 0)
        return nullptr;
    TFlexDateRange date;
    DecodeFTMDate(date1, date2, date);
    QString text;
    FDb->ReadAuxString(textRef, 1, text);
    QString description;
    TGenPlace *place = nullptr;
    if (contains(FtmDescriptionFacts, eventType->ID))
        description = text;
    else
        place = AddPlace(0, text, contains(FtmTempleFacts, eventType->ID), true);
    // The booleans tell the model whether this event is the individual's birth, christening, death
    // or burial.
    if (auto *indiv = dynamic_cast<TGenIndiv *>(owner))
        return AddIndividualEvent(eventType, indiv, date, place, description, QString(), eventType == FBirth,
                                  eventType == FChristening, eventType == FDeath, eventType == FBurial);
    if (auto *family = dynamic_cast<TGenFamily *>(owner))
        return AddFamilyEvent(eventType, family, date, place, description, QString(), eventType == FMarriage);
    return nullptr;
}

// The chain at start lists 6-byte entries, each a 16-bit type code and the start of that type's
// fact chain. Every fact chain is a run of 17-byte facts.
void TFTMReader::LoadMoreFacts(TGenIDItem *owner, uint32_t start)
{
    if (!owner)
        return;
    QByteArray list;
    FDb->ReadAuxChain(start, list);
    const auto *p = reinterpret_cast<const uint8_t *>(list.constData());
    qsizetype at = 0;
    QByteArray facts;
    for (int entry = 0;; ++entry) {
        // Each group of eight entries is preceded by two bytes that are skipped. Entry 0 is at
        // offset 2, entry 7 at 44 and entry 8 at 52.
        if (entry % 8 == 0)
            at += 2;
        if (at + 6 > list.size())
            break;
        const int32_t code = FtmWord(p, int(at));
        const uint32_t factStart = FtmDword(p, int(at + 2));
        at += 6;
        // A zero code and a code with no registered type are both skipped, so their facts are
        // never read.
        if (code == 0)
            continue;
        TGenEventType *type = Database->EventTypes.FindByID(code);
        if (!type)
            continue;
        FDb->ReadAuxChain(factStart, facts);
        const auto *f = reinterpret_cast<const uint8_t *>(facts.constData());
        // A trailing piece shorter than 17 bytes is ignored.
        for (qsizetype r = 0; r + 17 <= facts.size(); r += 17) {
            const uint8_t *fact = f + r;
            TGenEventType *factType = type;
            // Family begin and end facts name their real type in byte 16. For example, byte 2
            // gives 0x1002 = 4098, Marriage, for code 16, and 0x1012 = 4114, Divorce, for code 17.
            if (code == 16)
                factType = Database->EventTypes.FindByID(0x1000 | fact[16]);
            else if (code == 17)
                factType = Database->EventTypes.FindByID(0x1010 | fact[16]);
            if (factType)
                AddFact(owner, factType, FtmDword(fact, 0), FtmDword(fact, 4), FtmDword(fact, 8));
        }
    }
}

void TFTMReader::LoadIndividuals()
{
    const int64_t count = FDb->IndRecordCount();
    uint8_t record[TFtmDatabase::IndRecordSize];
    uint8_t a1[TFtmDatabase::AuxRecordSize], a2[TFtmDatabase::AuxRecordSize], a3[TFtmDatabase::AuxRecordSize],
        a4[TFtmDatabase::AuxRecordSize], a5[TFtmDatabase::AuxRecordSize], a6[TFtmDatabase::AuxRecordSize];
    QString name, continuation, given, surname, suffix;
    // Record numbers become individual IDs, which LoadFamilies later looks up to link spouses and
    // children.
    for (int64_t n = 1; n < count; ++n) {
        if (!FDb->ReadIndRecord(n, record))
            break; // the stream ends before its size says
        const uint16_t flags = FtmWord(record, 76);
        // A record with bit 0x10 set creates no individual, so family links to its number find
        // nothing.
        if (flags & 0x10)
            continue;
        // Reset to 19 each time, because the previous record may have truncated or extended the
        // name.
        name.resize(19);
        for (int i = 0; i < 19; ++i)
            name[i] = QChar(FtmWord(record, 86 + 2 * i));
        // The fixed part holds 19 UTF-16 units. Only a name that fills all of them without a NUL
        // is continued from the text that dword 24 references.
        const qsizetype nul = name.indexOf(QChar(0));
        if (nul >= 0) {
            name.truncate(nul); // the name ends here; its continuation is not part of it
        } else {
            FDb->ReadAuxString(FtmDword(record, 24), 1, continuation);
            name += continuation;
        }
        TFtmDatabase::SplitName(name, given, surname, suffix);
        // Only the values 1 and 2 are passed on as a sex, and 0 and 3 become 0. For example, flags
        // 0x40 gives 2.
        const uint8_t sexBits = (flags >> 5) & 3;
        TGenIndiv *indiv = AddIndividual(int32_t(n), given, surname, sexBits == 1 || sexBits == 2 ? sexBits : 0);

        FDb->ReadAuxRecord(FtmDword(record, 28), a1);
        FDb->ReadAuxRecord(FtmDword(record, 32), a2);
        FDb->ReadAuxRecord(FtmDword(record, 40), a3);
        FDb->ReadAuxRecord(FtmDword(record, 124), a4);
        // a5 and a6 are found through a4, so a4 must be read first.
        FDb->ReadAuxRecord(FtmDword(a4, 0), a5);
        FDb->ReadAuxRecord(FtmDword(a4, 4), a6);

        AddFact(indiv, FBirth, FtmDword(record, 0), FtmDword(a5, 0), FtmDword(record, 8));
        TGenEvent *death = AddFact(indiv, FDeath, FtmDword(record, 4), FtmDword(a5, 4), FtmDword(record, 12));
        // Fact k takes its first date from a1 (k ≤ 7) or a2, its second from a5 (k ≤ 11) or a6,
        // and its text from a1 or a2. For example, k = 9 reads a2@4, a5@40 and text a2@28.
        for (int k = 1; k <= 13; ++k) {
            const uint32_t first = k <= 7 ? FtmDword(a1, 4 * (k - 1)) : FtmDword(a2, 4 * (k - 8));
            const uint32_t second = k <= 11 ? FtmDword(a5, 8 + 4 * (k - 1)) : FtmDword(a6, 4 * (k - 12));
            const uint32_t text = k <= 7 ? FtmDword(a1, 28 + 4 * (k - 1)) : FtmDword(a2, 24 + 4 * (k - 8));
            AddFact(indiv, FFacts[k - 1], first, second, text);
        }
        // Death text is not a description type, so AddFact left the description empty. It is
        // filled here from a3.
        if (death)
            FDb->ReadAuxString(FtmDword(a3, 8), 1, death->Description);
        LoadMoreFacts(indiv, FtmDword(a4, 8));
    }
}

void TFTMReader::LoadFamilies()
{
    uint8_t f1[TFtmDatabase::AuxRecordSize], f2[TFtmDatabase::AuxRecordSize], f3[TFtmDatabase::AuxRecordSize];
    QByteArray children;
    const int families = Database->Families.Count();
    for (int i = 0; i < families; ++i) {
        TGenFamily *family = Database->Families.Items(i);
        // Each family's ID is the auxiliary record number recorded by LoadAuxRecords.
        FDb->ReadAuxRecord(family->ID, f1);
        FDb->ReadAuxRecord(FtmDword(f1, 48), f2);
        // Example: a word of 3 at f2 offset 56 and 5 at f1 offset 57 give record 3 << 8 | 5 = 773.
        FDb->ReadAuxRecord(int64_t(uint32_t(FtmWord(f2, 56)) << 8 | FtmWord(f1, 57)), f3);

        // Byte 56 packs the begin kind in its low nibble and the end kind in its high nibble.
        // Kinds 0 and 2 mean marriage and divorce. Any other kind is offset into the family codes:
        // 0x53 gives 4099, Friends, and 4117, Other-Ending.
        const int beginKind = f1[56] & 0x0F;
        const int endKind = f1[56] >> 4;
        TGenEventType *begin = beginKind == 0 || beginKind == 2 ? FMarriage
                                                                : Database->EventTypes.FindByID(4096 + beginKind);
        // A kind with no registered type gives a null type, and AddFact then adds nothing.
        AddFact(family, begin, FtmDword(f1, 24), FtmDword(f2, 44), FtmDword(f1, 36));
        TGenEventType *end = endKind == 0 || endKind == 2 ? FDivorce : Database->EventTypes.FindByID(4112 + endKind);
        AddFact(family, end, FtmDword(f1, 28), FtmDword(f2, 48), FtmDword(f1, 40));
        AddFact(family, FMarriageFact, FtmDword(f1, 32), FtmDword(f2, 52), FtmDword(f2, 0));
        LoadMoreFacts(family, FtmDword(f3, 8));

        // Spouses are at dwords 0 and 4. idOf turns numbers beyond the ID range into 0, which is
        // skipped together with a plain 0.
        for (int at : {0, 4})
            if (const int32_t id = idOf(FtmDword(f1, at)))
                if (TGenIndiv *spouse = Database->Individuals.FindByID(id))
                    AddSpouse(family, spouse);
        auto addChild = [&](uint32_t number) {
            if (const int32_t id = idOf(number))
                if (TGenIndiv *child = Database->Individuals.FindByID(id))
                    AddChild(family, child);
        };
        // Four children are stored inline at dwords 8–20. Further children follow as 4-byte
        // numbers in the chain that dword 52 references.
        for (int at = 8; at <= 20; at += 4)
            addChild(FtmDword(f1, at));
        FDb->ReadAuxChain(FtmDword(f1, 52), children);
        const auto *c = reinterpret_cast<const uint8_t *>(children.constData());
        for (qsizetype at = 0; at + 4 <= children.size(); at += 4)
            addChild(FtmDword(c, int(at)));
    }
}

// Registers GenReaderClass<TFTMReader> so this reader is offered for .ftw and .fbk files.
void RegisterFTMReader()
{
    RegisterGenReader(QStringLiteral("Family Tree Maker"), QStringLiteral("Family Tree Maker Files"),
                      QStringLiteral("ftw"), QStringLiteral("*.ftw;*.fbk"), QString(), GenReaderClass<TFTMReader>());
}
