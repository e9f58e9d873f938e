#include "genealogy/GedcomReader.h"

#include "store/FlexDatesSegments.h"
#include "store/FlexDatesText.h"
#include "store/TextCompare.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

struct TGedcomEventInfo {
    const char *Tag;
    const char *Name;     // empty for EVEN and FACT: the event key names them
    const char *Template; // empty: DefaultEventTemplate
};

const TGedcomEventInfo GedcomEventTable[] = {
    {"ADOP", "Adoption", "[Name] [WasWere] adopted"},
    {"ANUL", "Annulment", "[Name] had a marriage annulled"},
    {"BAPL", "LDS Baptism", "[Name] [WasWere] baptized in The Church of Jesus Christ of Latter-day Saints"},
    {"BAPM", "Baptism", "[Name] [WasWere] baptized"},
    {"BARM", "Bar Mitzvah", "[Name] celebrated his bar mitzvah"},
    {"BASM", "Bas Mitzvah", "[Name] celebrated her bas mitzvah"},
    {"BIRT", "Birth", "[Name] [WasWere] born"},
    {"BLES", "Blessing", "[Name] [WasWere] blessed"},
    {"BURI", "Burial", "[Name] [WasWere] buried"},
    {"CENS", "Census", "[Name] appeared on the census"},
    {"CHR", "Christening", "[Name] [WasWere] christened"},
    {"CHRA", "Adult Christening", "[Name] [WasWere] christened as an adult"},
    {"CONF", "Confirmation", "[Name] [WasWere] confirmed"},
    {"CONL", "LDS Confirmation", "[Name] [WasWere] confirmed in The Church of Jesus Christ of Latter-day Saints"},
    {"CREM", "Cremation", "[Name] [WasWere] cremated"},
    {"DEAT", "Death", "[Name] died"},
    {"DIV", "Divorce", "[Name] [WasWere] divorced"},
    {"DIVF", "Divorce Filing", "[Name] filed for divorce"},
    {"EDUC", "Education", ""},
    {"EMIG", "Emigration", "[Name] emigrated"},
    {"ENDL", "LDS Endowment", "[Name] [WasWere] endowed in The Church of Jesus Christ of Latter-day Saints"},
    {"ENGA", "Engagement", "[Name] [WasWere] engaged"},
    {"EVEN", "", ""},
    {"FACT", "", ""},
    {"FCOM", "First Communion", "[Name] received First Holy Communion"},
    {"GRAD", "Graduation", "[Name] graduated"},
    {"IMMI", "Immigration", "[Name] immigrated"},
    {"MARB", "Marriage Bann", "[Name] had marriage banns published"},
    {"MARC", "Marriage Contract", "[Name] signed a marriage contract"},
    {"MARL", "Marriage License", "[Name] obtained a marriage license"},
    {"MARR", "Marriage", "[Name] [WasWere] married"},
    {"MARS", "Marriage Settlement", "[Name] obtained a marriage settlement"},
    {"NATU", "Naturalization", "[Name] [WasWere] naturalized"},
    {"OCCU", "Occupation", ""},
    {"ORDN", "Ordination", "[Name] [WasWere] ordained"},
    {"PROB", "Probate", "[Name] had an estate probated"},
    {"RESI", "Residence", ""},
    {"RETI", "Retirement", "[Name] retired"},
    {"SLGC", "LDS Sealing to Parents",
     "[Name] [WasWere] sealed to [HisHer] parents in The Church of Jesus Christ of Latter-day Saints"},
    {"SLGS", "LDS Sealing to Spouse",
     "[Name] [WasWere] sealed to each other in The Church of Jesus Christ of Latter-day Saints"},
    {"WILL", "Will", "[Name] signed a will"},
};

const TGedcomEventInfo *eventInfo(uint8_t tag)
{
    // Indexed by tag position once; the table is small and fixed.
    static const auto byTag = [] {
        std::array<const TGedcomEventInfo *, GedcomTagCount> map{};
        for (const TGedcomEventInfo &info : GedcomEventTable)
            map[GedcomTagIndex(info.Tag)] = &info;
        return map;
    }();
    return byTag[tag];
}

uint8_t tagOf(const char *tag) { return GedcomTagIndex(tag); }

// Progress is reported at most this often, so a window can paint every step it is shown.
constexpr qint64 ProgressIntervalMs = 50;

} // namespace

const char *const GedcomLdsTags[4] = {"ENDL", "BAPL", "SLGS", "SLGC"};

const TGedcomTagSet &GedcomEventTags()
{
    static const TGedcomTagSet set{"ADOP", "ANUL", "BAPL", "BAPM", "BARM", "BASM", "BIRT", "BLES", "BURI",
                                   "CENS", "CHR",  "CHRA", "CONF", "CONL", "CREM", "DEAT", "DIV",  "DIVF",
                                   "EDUC", "EMIG", "ENDL", "ENGA", "EVEN", "FACT", "FCOM", "GRAD", "IMMI",
                                   "MARB", "MARC", "MARL", "MARR", "MARS", "NATU", "OCCU", "ORDN", "PROB",
                                   "RESI", "RETI", "SLGC", "SLGS", "WILL"};
    return set;
}

const TGedcomTagSet &GedcomNoteTags()
{
    static const TGedcomTagSet set{"CONC", "CONT"};
    return set;
}

const TGedcomTagSet &GedcomLoadTags()
{
    static const TGedcomTagSet set =
        GedcomEventTags() + TGedcomTagSet{"CHIL", "CONC", "CONT", "DATE", "FAM",  "FAMC", "FAMS",
                                          "GIVN", "HEAD", "HUSB", "INDI", "NAME", "NOTE", "PLAC",
                                          "SEX",  "SURN", "TEMP", "TRLR", "TYPE", "WIFE"};
    return set;
}

QByteArrayView TGedcomKeyStore::Keep(QByteArrayView key)
{
    const auto size = size_t(key.size());
    if (FChunks.empty() || FChunkSize - FUsed < size) {
        FChunkSize = std::max<size_t>(64 * 1024, size);
        FChunks.reserve(FChunks.size() + 1);
        FChunks.push_back(std::make_unique_for_overwrite<char[]>(FChunkSize));
        FUsed = 0;
    }
    char *copy = FChunks.back().get() + FUsed;
    std::copy_n(key.data(), size, copy);
    FUsed += size;
    return QByteArrayView(copy, key.size());
}

void TGedcomKeyStore::Clear()
{
    FChunks.clear();
    FChunkSize = FUsed = 0;
}

TGenIDItem *TGedcomIndex::Add(QByteArrayView key, TGenIDItem *item)
{
    if (key.isEmpty())
        return nullptr;
    TGenHashedKey hashed(key);
    if (TGenIDItem *first = FItems.value(hashed, nullptr))
        return first; // a key met before keeps its first item
    hashed.Text = FKeys.Keep(key);
    FItems.insert(hashed, item);
    return item;
}

// ---------------------------------------------------------------------------------------------------

QString TGedcomReader::EventKey(const TGedcomItem *item) const
{
    static const uint8_t tagEVEN = tagOf("EVEN"), tagFACT = tagOf("FACT"), tagTYPE = tagOf("TYPE");
    if (item->Tag == tagEVEN || item->Tag == tagFACT) {
        const TGedcomItem *type = item->FindChild(tagTYPE);
        QString key = type ? type->Value() : item->Value();
        // An event that says nothing about its kind still needs a name to be listed under.
        if (key.isEmpty())
            key = item->Tag == tagEVEN ? QStringLiteral("Event") : QStringLiteral("Fact");
        return key;
    }
    return item->GetTagName();
}

QString TGedcomReader::EventName(const TGedcomItem *item) const
{
    const TGedcomEventInfo *info = eventInfo(item->Tag);
    if (!info || !*info->Name)
        return EventKey(item);
    return QString::fromLatin1(info->Name);
}

QString TGedcomReader::EventTemplate(const TGedcomItem *item) const
{
    const TGedcomEventInfo *info = eventInfo(item->Tag);
    if (!info || !*info->Template)
        return DefaultEventTemplate;
    return QString::fromLatin1(info->Template);
}

QString TGedcomReader::NoteText(const TGedcomItem *note)
{
    static const uint8_t tagCONT = tagOf("CONT"), tagCONC = tagOf("CONC");
    auto chopBlanks = [](QString &s) {
        qsizetype e = s.size();
        while (e > 0 && (s[e - 1] == QLatin1Char(' ') || s[e - 1] == QLatin1Char('\t')))
            --e;
        s.truncate(e);
    };
    QString text;
    if (note->PointerBytes().isEmpty()) {
        text = note->RawValue();
        qsizetype b = 0;
        while (b < text.size() && text[b].unicode() <= 32)
            ++b;
        text.remove(0, b);
    }
    for (const TGedcomItem *child : *note) {
        if (child->Tag == tagCONT) {
            chopBlanks(text); // blanks before a line break show nothing
            text += QStringLiteral("\r\n");
            text += child->RawValue();
        } else if (child->Tag == tagCONC) {
            text += child->RawValue(); // a blank where the writer split the line stays
        }
    }
    chopBlanks(text);
    return text;
}

void TGedcomReader::NextStep()
{
    ++FStep;
    const qint64 now = FClock.elapsed();
    if (FStep >= FStepMax || FLastReport < 0 || now - FLastReport >= ProgressIntervalMs) {
        // Cancel is asked before each report: a press made during a piece of work ends the read at the
        // piece's end, with no further report.
        FLastCancelCheck = -1;
        CheckCancel();
        FLastReport = now;
        Progress(FStep);
    }
    CheckCancel();
}

void TGedcomReader::CheckCancel()
{
    const qint64 now = FClock.elapsed();
    if (FLastCancelCheck >= 0 && now - FLastCancelCheck < ProgressIntervalMs)
        return;
    FLastCancelCheck = now;
    if (CancelRequested())
        throw EGenReadCancelled();
}

TGenEventType *TGedcomReader::eventType(const TGedcomItem *event, bool &lds)
{
    static const uint8_t tagEVEN = tagOf("EVEN"), tagFACT = tagOf("FACT");
    // Apart from EVEN and FACT, whose key is their text, a tag always gives the same key and so,
    // once its type is found or added, the same type.
    const bool byTag = event->Tag != tagEVEN && event->Tag != tagFACT;
    if (byTag && FTypeByTag[event->Tag].Type) {
        lds = FTypeByTag[event->Tag].Lds;
        return FTypeByTag[event->Tag].Type;
    }
    const QString key = EventKey(event);
    lds = false;
    for (const char *ldsTag : GedcomLdsTags)
        if (key == QLatin1String(ldsTag))
            lds = true;
    TGenEventType *type = FEventTypes->value(key, nullptr);
    if (!type) {
        type = AddEventType(0, EventName(event), EventTemplate(event));
        FEventTypes->insert(key, type);
    }
    if (byTag)
        FTypeByTag[event->Tag] = {type, lds};
    return type;
}

void TGedcomReader::LoadEvents(TGenIDItem *owner, const TGedcomItem *record)
{
    static const uint8_t tagDATE = tagOf("DATE"), tagPLAC = tagOf("PLAC"), tagTEMP = tagOf("TEMP"),
                         tagNOTE = tagOf("NOTE");
    const TGedcomTagSet &events = GedcomEventTags();
    auto *indiv = dynamic_cast<TGenIndiv *>(owner);
    auto *family = dynamic_cast<TGenFamily *>(owner);
    for (const TGedcomItem *child : *record) {
        if (!events.contains(child->Tag))
            continue;
        bool lds = false;
        TGenEventType *type = eventType(child, lds);

        TFlexDateRange date;
        QString unreadDate;
        if (const TGedcomItem *dateItem = child->FindChild(tagDATE)) {
            TGenHashedKey key(dateItem->ValueBytes());
            auto known = FDateCache.constFind(key);
            if (known == FDateCache.constEnd()) {
                TDateRead read;
                read.Range = GedcomDateToFlexDateRange(dateItem->Value(), &read.Read);
                key.Text = FCacheKeys.Keep(key.Text);
                known = FDateCache.insert(key, read);
            }
            date = known->Range;
            if (!known->Read)
                unreadDate = dateItem->Value();
        } else
            ClearFlexDateRange(date);

        // The place text: its PLAC, else its TEMP (a temple code). The cache is keyed on the text as
        // it stands in the file, so a known place costs no text of its own.
        const TGedcomItem *placeItem = child->FindChild(tagPLAC);
        if (!placeItem || placeItem->ValueBytes().isEmpty() || !placeItem->PointerBytes().isEmpty()) {
            if (const TGedcomItem *temp = child->FindChild(tagTEMP)) {
                placeItem = temp;
                lds = true;
            }
        }
        const QByteArrayView placeKey = placeItem ? placeItem->ValueBytes() : QByteArrayView();
        auto &places = FPlaceCache[lds ? 1 : 0];
        TGenHashedKey hashedPlace(placeKey);
        TGenPlace *place = places.value(hashedPlace, nullptr);
        if (!place) {
            place = AddPlace(0, placeItem ? placeItem->Value() : QString(), lds, true);
            hashedPlace.Text = FCacheKeys.Keep(placeKey);
            places.insert(hashedPlace, place);
        }

        QString note;
        if (const TGedcomItem *noteItem = child->FindChild(tagNOTE)) {
            note = NoteText(noteItem);
            const QByteArrayView pointer = noteItem->PointerBytes();
            if (!pointer.isEmpty()) {
                if (const TGedcomItem *record = FFile->NOTE.FindByXRef(pointer)) {
                    if (!note.isEmpty())
                        note += QStringLiteral("\r\n");
                    auto text = FNoteRecordTexts.find(record);
                    if (text == FNoteRecordTexts.end())
                        text = FNoteRecordTexts.insert(record, NoteText(record));
                    note += *text;
                }
            }
        }

        // A date text the range does not say all of (not read, or a word or phrase beside the date)
        // stays with the event as it was, ahead of the note.
        if (!unreadDate.isEmpty())
            note = note.isEmpty() ? unreadDate : unreadDate + QStringLiteral("\r\n") + note;

        // Most events take the value Y or nothing: Y says the event happened ("1 DEAT Y": this person
        // died) and describes nothing.
        const QString value = child->Value();
        const bool happened = value.size() == 1 && (value[0] == QLatin1Char('Y') || value[0] == QLatin1Char('y'));
        const QString description = value == type->Name || happened ? QString() : value;

        if (indiv)
            AddIndividualEvent(type, indiv, date, place, description, note, type == FBirthType,
                               type == FChristeningType, type == FDeathType, type == FBurialType);
        else if (family)
            AddFamilyEvent(type, family, date, place, description, note, type == FMarriageType);
    }
}

bool TGedcomReader::readFile(const QString &fileName)
{
    static const uint8_t tagNAME = tagOf("NAME"), tagGIVN = tagOf("GIVN"), tagSURN = tagOf("SURN"),
                         tagSEX = tagOf("SEX"), tagHUSB = tagOf("HUSB"), tagWIFE = tagOf("WIFE"),
                         tagCHIL = tagOf("CHIL"), tagFAMC = tagOf("FAMC"), tagFAMS = tagOf("FAMS");

    Status(QStringLiteral("Reading GEDCOM File"));
    FStep = 0;
    FStepMax = 1;
    FLastReport = -1;
    FLastCancelCheck = -1;
    FClock.start();
    Progress(0);
    ProgressMax(FStepMax);
    QString error;
    // Reading a large file and splitting it into lines take a while: Cancel is heard meanwhile too.
    FFile->OnWork = [this] { CheckCancel(); };
    if (!FFile->LoadFromFile(fileName, GedcomLoadTags(), &error)) {
        Error(error);
        return false;
    }
    if (FFile->LinesRead == 0) {
        Error(QStringLiteral("The file \"%1\" is empty.").arg(fileName));
        return false;
    }
    if (!FFile->Header && FFile->INDI.Count() == 0 && FFile->FAM.Count() == 0) {
        Error(QStringLiteral("The file \"%1\" is not a GEDCOM file.").arg(fileName));
        return false;
    }
    // One step for the file, one for each individual and family, one for each individual's links.
    FStepMax = 1 + 2 * FFile->INDI.Count() + FFile->FAM.Count();
    ProgressMax(FStepMax);
    NextStep();

    FBirthType = AddEventType(0, QStringLiteral("Birth"), QStringLiteral("[Name] [WasWere] born"));
    FEventTypes->insert(QStringLiteral("BIRT"), FBirthType);
    FChristeningType = AddEventType(0, QStringLiteral("Christening"), QStringLiteral("[Name] [WasWere] christened"));
    FEventTypes->insert(QStringLiteral("CHR"), FChristeningType);
    FDeathType = AddEventType(0, QStringLiteral("Death"), QStringLiteral("[Name] died"));
    FEventTypes->insert(QStringLiteral("DEAT"), FDeathType);
    FBurialType = AddEventType(0, QStringLiteral("Burial"), QStringLiteral("[Name] [WasWere] buried"));
    FEventTypes->insert(QStringLiteral("BURI"), FBurialType);
    FMarriageType = AddEventType(0, QStringLiteral("Marriage"), QStringLiteral("[Name] [WasWere] married"));
    FEventTypes->insert(QStringLiteral("MARR"), FMarriageType);

    Status(QStringLiteral("Loading Individuals"));
    // What each INDI record's identifier finds, in record order, for the links made last.
    std::vector<TGenIndiv *> byRecord;
    byRecord.reserve(size_t(FFile->INDI.Count()));
    FIndividuals->Reserve(FFile->INDI.Count());
    FFamilies->Reserve(FFile->FAM.Count());
    for (const TGedcomItem *record : FFile->INDI) {
        // The names are views into these texts: no text of their own per individual.
        QString nameValue, givnValue, surnValue;
        QStringView given, surname;
        if (const TGedcomItem *name = record->FindChild(tagNAME)) {
            nameValue = name->Value();
            const QStringView v(nameValue);
            const qsizetype slash = v.indexOf(QLatin1Char('/'));
            if (slash >= 0) {
                given = v.left(slash).trimmed();
                surname = v.mid(slash + 1, 255).trimmed();
                const qsizetype end = surname.indexOf(QLatin1Char('/'));
                if (end >= 0)
                    surname.truncate(end);
            } else
                given = v;
            if (const TGedcomItem *givn = name->FindChild(tagGIVN)) {
                givnValue = givn->Value();
                given = givnValue;
            }
            if (const TGedcomItem *surn = name->FindChild(tagSURN)) {
                surnValue = surn->Value();
                surname = surnValue;
            }
        }
        // The first letter of the value decides; read from the bytes, since only ASCII letters count.
        uint8_t sex = 0;
        if (const TGedcomItem *sexItem = record->FindChild(tagSEX)) {
            const QByteArrayView v = sexItem->PointerBytes().isEmpty() ? sexItem->ValueBytes() : QByteArrayView();
            const char16_t c = v.isEmpty() ? 0 : AsciiUpper(char16_t(static_cast<unsigned char>(v[0])));
            sex = c == u'F' ? 2 : (c == u'M' ? 1 : 0);
        }
        TGenIndiv *indiv = AddIndividual(0, given, surname, sex);
        // The record's own links are its own person's, also when another record has the same
        // identifier (the index keeps the first for pointers from elsewhere).
        FIndividuals->Add(record->XRefBytes(), indiv);
        byRecord.push_back(indiv);
        LoadEvents(indiv, record);
        NextStep();
    }

    Status(QStringLiteral("Loading Families"));
    auto individual = [&](const TGedcomItem *link) -> TGenIndiv * {
        return link ? static_cast<TGenIndiv *>(FIndividuals->Find(link->PointerBytes())) : nullptr;
    };
    // The identifier of each family's own record: a person already linked (by the family's HUSB,
    // WIFE or CHIL) to a family of that identifier is not linked again to another of the same.
    QHash<const TGenFamily *, QByteArrayView> familyKeys;
    familyKeys.reserve(FFile->FAM.Count());
    for (const TGedcomItem *record : FFile->FAM) {
        TGenFamily *family = AddFamily(0, individual(record->FindChild(tagHUSB)), individual(record->FindChild(tagWIFE)));
        FFamilies->Add(record->XRefBytes(), family);
        familyKeys.insert(family, record->XRefBytes());
        for (const TGedcomItem *child : *record)
            if (child->Tag == tagCHIL)
                AddChild(family, individual(child));
        LoadEvents(family, record);
        NextStep();
    }

    Status(QStringLiteral("Indexing Records"));
    const auto linkedUnder = [&](const TGenFamilyList &families, QByteArrayView key) {
        for (int f = 0; f < families.Count(); ++f)
            if (familyKeys.value(families.Items(f)) == key)
                return true;
        return false;
    };
    for (size_t i = 0; i < byRecord.size(); ++i) {
        const TGedcomItem *record = FFile->INDI.Items(int(i));
        if (TGenIndiv *indiv = byRecord[i]) {
            for (const TGedcomItem *child : *record) {
                if (child->Tag != tagFAMC)
                    continue;
                auto *family = static_cast<TGenFamily *>(FFamilies->Find(child->PointerBytes()));
                if (family && !linkedUnder(indiv->ParentFamilies, child->PointerBytes()))
                    AddChild(family, indiv);
            }
            for (const TGedcomItem *child : *record) {
                if (child->Tag != tagFAMS)
                    continue;
                auto *family = static_cast<TGenFamily *>(FFamilies->Find(child->PointerBytes()));
                if (family && !linkedUnder(indiv->SpouseFamilies, child->PointerBytes()))
                    AddSpouse(family, indiv);
            }
        }
        NextStep();
    }
    // Every GEDCOM file ends with its trailer line. One without it was most likely cut short (an
    // interrupted copy or download): what it held after the cut is missing, and the user is told so
    // rather than shown a part as if it were the whole. (A file that gave no one is told that instead.)
    if (!FFile->Trailer && FFile->INDI.Count() > 0) {
        const QLocale english(QLocale::English);
        const int people = FFile->INDI.Count(), families = FFile->FAM.Count();
        Error(QStringLiteral("The file \"%1\" ends before its trailer line (0 TRLR), so it may have been cut short: "
                             "only what comes before the cut was read (%2 and %3).")
                  .arg(fileName,
                       people == 1 ? QStringLiteral("1 person") : english.toString(people) + QStringLiteral(" people"),
                       families == 1 ? QStringLiteral("1 family")
                                     : english.toString(families) + QStringLiteral(" families")));
    }
    return true;
}

void TGedcomReader::clearCaches()
{
    IndexWords(false);
    FTypeByTag.fill({});
    // They belong to the file being read.
    FPlaceCache[0].clear();
    FPlaceCache[1].clear();
    FDateCache.clear();
    FCacheKeys.Clear();
    FNoteRecordTexts.clear();
}

bool TGedcomReader::Read(const QString &fileName)
{
    if (!Database)
        return false;
    // Held out here, not inside the read: a read the user stops leaves them whole for the reader to keep.
    std::unique_ptr<TGedcomFile> file;
    std::unique_ptr<TGedcomIndex> individuals, families;
    std::unique_ptr<QHash<QString, TGenEventType *>> eventTypes;
    const bool result = GuardedRead(QStringLiteral("There is not enough memory to read \"%1\".").arg(fileName), [&] {
        file = std::make_unique<TGedcomFile>();
        individuals = std::make_unique<TGedcomIndex>();
        families = std::make_unique<TGedcomIndex>();
        eventTypes = std::make_unique<QHash<QString, TGenEventType *>>();
        FFile = file.get();
        FIndividuals = individuals.get();
        FFamilies = families.get();
        FEventTypes = eventTypes.get();
        clearCaches();
        IndexWords(true); // this reader alone changes the model until it returns
        const bool read = readFile(fileName);
        clearCaches();
        // The indexes belong to this read: they go with the file, before anything else can use them.
        FIndividuals = FFamilies = nullptr;
        FEventTypes = nullptr;
        FFile = nullptr;
        individuals.reset();
        families.reset();
        eventTypes.reset();
        file.reset();
        Database->Renumber();
        return read;
    });
    FIndividuals = FFamilies = nullptr;
    FEventTypes = nullptr;
    FFile = nullptr;
    if (Database->Cancelled()) {
        // Stopped: the copy of a large file and the caches built from it are freed with the reader,
        // once the wizard is back on its file page.
        FStopped = {std::move(file), std::move(individuals), std::move(families), std::move(eventTypes)};
        return result;
    }
    clearCaches();
    return result;
}

void RegisterGedcomReader()
{
    RegisterGenReader(QStringLiteral("GEDCOM File"), QStringLiteral("GEDCOM Files"), QStringLiteral("ged"),
                      QStringLiteral("*.ged"), QString(), GenReaderClass<TGedcomReader>());
}

// ---------------------------------------------------------------------------------------------------
// Dates

namespace {

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A run of digits as a number, saturating far above any year.
int digitsValue(QStringView s)
{
    int v = 0;
    for (QChar c : s)
        v = std::min(v * 10 + (c.unicode() - '0'), 1000000);
    return v;
}

bool isBcMarker(QStringView word)
{
    char letters[4];
    int n = 0;
    for (QChar c : word) {
        if (c == QLatin1Char('.'))
            continue;
        if (n == 3)
            return false;
        letters[n++] = char(AsciiUpper(c.unicode()));
    }
    return (n == 2 && letters[0] == 'B' && letters[1] == 'C')
           || (n == 3 && letters[0] == 'B' && letters[1] == 'C' && letters[2] == 'E');
}

// A month's name or abbreviation ("AUG", "August", "Aug."): a number before it is a day, not a year. A
// word that only begins like one ("JULIAN") is none, as the parser reads it.
bool isMonthWord(QStringView word)
{
    if (word.endsWith(QLatin1Char('.')))
        word.chop(1);
    if (word.size() < 3 || word.size() > 9)
        return false;
    std::string upper;
    for (QChar c : word) {
        const char16_t u = AsciiUpper(c.unicode());
        if (u < u'A' || u > u'Z')
            return false;
        upper.push_back(char(u));
    }
    const TKeyPair *row = FindKeyword(DateKeywords, upper);
    return row && row->Kind == kkUnit;
}

// True when a date holds anything the parser would misread: an escape, a phrase, a slash (dual
// year), INT, an era, a number with leading zeros, or a number of one or two digits that is no day
// before its month (so a year below 100, which the parser would put in the 1900s). Most dates need
// none of this, "19 AUG 1950" among them.
bool needsPreparation(QStringView value)
{
    bool shortNumberBefore = false;
    for (QStringView word : value.tokenize(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (shortNumberBefore && !isMonthWord(word))
            return true;
        for (QChar c : word)
            if (c == QLatin1Char('@') || c == QLatin1Char('(') || c == QLatin1Char('/'))
                return true;
        if (SameText(word, u"INT") || isBcMarker(word))
            return true;
        if (allDigits(word) && word[0] == QLatin1Char('0'))
            return true;
        shortNumberBefore = allDigits(word) && word.size() <= 2;
    }
    return shortNumberBefore;
}

// "1750/51": the year a dual date falls in by today's reckoning (the later one), or "" when the word
// is not a dual year.
QString dualYear(QStringView word)
{
    const qsizetype slash = word.indexOf(QLatin1Char('/'));
    if (slash < 3 || slash > 4 || word.size() - slash - 1 < 1 || word.size() - slash - 1 > 4)
        return QString();
    const QStringView left = word.first(slash), right = word.sliced(slash + 1);
    if (!allDigits(left) || !allDigits(right))
        return QString();
    const int next = digitsValue(left) + 1;
    int modulus = 1;
    for (qsizetype i = 0; i < right.size(); ++i)
        modulus *= 10;
    if (next % modulus != digitsValue(right))
        return QString();
    return QString::number(next);
}

// Years the flexible-date parser would misread are replaced by stand-ins and set afterwards. A
// stand-in is a leap year under either calendar rule, so no day is refused on its account, and it is
// no year written in the date: a year the parser gives back with a stand-in's value can then only be
// that stand-in, whichever end of the range the parser put it in.
constexpr int FirstYearStandIn = 2800;
constexpr int LastYearStandIn = 3000;

bool isLeapInBothCalendars(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// 29 February of a year up to 1752 that the Gregorian calendar gives no leap day (1700, 1500): the model
// counts those years by the Julian calendar, where the day is, but a date of GEDCOM's default calendar
// names a day that never was.
bool lacksGregorianLeapDay(const TFlexDate &date)
{
    return date.Month == 2 && date.Day == 29 && date.Year >= 1 && date.Year <= 1752
           && !isLeapInBothCalendars(date.Year);
}

// The model counts days by the Julian calendar up to this year and by the Gregorian after it.
constexpr int LastJulianYear = 1752;

// Words that stand for a calendar escape while a date is prepared: an escape belongs to the end of
// the range it is written in. (No text can hold them: an escape is the only "@#" a date keeps, and
// these have none.)
const QString JulianMark = QStringLiteral("\x01J");
const QString GregorianMark = QStringLiteral("\x01G");

// The Julian day number of a day of the Julian calendar (4 October 1582 is 2299160).
int64_t julianCalendarDayNumber(int year, int month, int day)
{
    const int a = (14 - month) / 12;
    const int64_t y = int64_t(year) + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - 32083;
}

// A Julian-calendar date after LastJulianYear moved to the day the model's Gregorian calendar gives it;
// a date without its day or month stays as it is. False when the Julian calendar has no such day, or
// its Gregorian day is past the last year a date can hold.
bool julianToModelCalendar(TFlexDate &date)
{
    if (date.Month < 1 || date.Month > 12 || date.Day == 0)
        return true;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int length = date.Month == 2 && date.Year % 4 != 0 ? 28 : days[date.Month - 1];
    if (date.Day > length)
        return false;
    TFlexDate moved = date;
    JulianDayToFlexDate(julianCalendarDayNumber(date.Year, date.Month, date.Day), moved);
    if (moved.Year > 3000 || moved.Year == 0)
        return false;
    date = moved;
    return true;
}

// The length of the text before a last word that is one short word of letters ("IF" in "21 NOV 1952
// IF": one vendor writes an ordinance's temple code after its date); -1 when the text does not end so.
qsizetype beforeShortLastWord(QStringView value)
{
    constexpr qsizetype MaxLetters = 5; // the longest temple code
    QStringView text = value.trimmed();
    const qsizetype blank = text.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return -1;
    const QStringView word = text.sliced(blank + 1);
    if (word.isEmpty() || word.size() > MaxLetters)
        return -1;
    for (QChar c : word) {
        const char16_t u = AsciiUpper(c.unicode());
        if (u < u'A' || u > u'Z')
            return -1;
    }
    return text.first(blank).trimmed().isEmpty() ? -1 : (text.data() - value.data()) + blank;
}

// A single date with its day, month and year.
bool isCompleteDate(const TFlexDateRange &range)
{
    return range.RangeType == rtSingle && range.StartDate.Year != 0 && range.StartDate.Month != 0 &&
           range.StartDate.Day != 0;
}

TFlexDateRange readGedcomDate(const QString &value, bool *read);

} // namespace

TFlexDateRange GedcomDateToFlexDateRange(const QString &value, bool *read)
{
    bool whole = true;
    TFlexDateRange range = readGedcomDate(value, &whole);
    if (!whole && IsFlexDateRangeEmpty(range)) {
        // A complete date and one short word after it keeps the date; the word goes with the text.
        if (const qsizetype end = beforeShortLastWord(value); end > 0) {
            bool leadWhole = true;
            const TFlexDateRange lead = readGedcomDate(value.left(end), &leadWhole);
            if (leadWhole && isCompleteDate(lead))
                range = lead;
        }
    }
    if (read)
        *read = whole;
    return range;
}

namespace {

TFlexDateRange readGedcomDate(const QString &value, bool *read)
{
    if (read)
        *read = true;
    // What the parser could read whole, in the form every stored date has; nothing of a date it could
    // read only in part.
    auto parsed = [read](QStringView text) {
        bool error = false;
        TFlexDateRange range = TextToFlexDateRange(text, error);
        if (error) {
            if (read)
                *read = false;
            return ClearedFlexDateRange();
        }
        NormalizeFlexDateRange(range);
        return range;
    };
    // Most dates need no preparation; those go to the parser as they stand. They are of GEDCOM's
    // default calendar, the Gregorian.
    if (!needsPreparation(value)) {
        const TFlexDateRange range = parsed(value);
        if (lacksGregorianLeapDay(range.StartDate) || lacksGregorianLeapDay(range.EndDate)) {
            if (read)
                *read = false;
            return ClearedFlexDateRange();
        }
        return range;
    }

    QString text = value;

    // Calendar escapes. Only dates in the Gregorian or Julian calendar share our years; each escape
    // becomes a word marking its calendar.
    for (qsizetype at = text.indexOf(QLatin1String("@#")); at >= 0; at = text.indexOf(QLatin1String("@#"))) {
        const qsizetype close = text.indexOf(QLatin1Char('@'), at + 2);
        const qsizetype end = close < 0 ? text.size() : close + 1;
        QString calendar = text.mid(at + 2, (close < 0 ? text.size() : close) - at - 2).trimmed().toUpper();
        if (calendar.startsWith(QLatin1Char('D')))
            calendar.remove(0, 1);
        if (calendar != QLatin1String("GREGORIAN") && calendar != QLatin1String("JULIAN")) {
            if (read)
                *read = false;
            return ClearedFlexDateRange();
        }
        text.replace(at, end - at,
                     QLatin1Char(' ') + (calendar == QLatin1String("JULIAN") ? JulianMark : GregorianMark) +
                         QLatin1Char(' '));
    }

    // "(B.C.)" is an era, not a phrase.
    text.replace(QLatin1String("(B.C.)"), QLatin1String(" B.C. "), Qt::CaseInsensitive);
    // A date phrase: "INT 1850 (about when the church burned)" is the date before it; a phrase alone
    // is all there is to read.
    if (const qsizetype open = text.indexOf(QLatin1Char('(')); open >= 0) {
        const QString before = text.left(open).trimmed();
        QString dateBefore = before;
        dateBefore.remove(JulianMark).remove(GregorianMark);
        if (!dateBefore.trimmed().isEmpty()) {
            text = before;
            if (read)
                *read = false; // the range cannot hold the phrase: the text stays with the event
        } else {
            const qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
            text = before + QLatin1Char(' ') + text.mid(open + 1, close < 0 ? -1 : close - open - 1);
        }
    }

    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // INT opens the date, behind the calendar escape when there is one ("@#DJULIAN@ INT 1 JAN 1800 (...)").
    qsizetype opening = 0;
    while (opening < words.size() && (words[opening] == JulianMark || words[opening] == GregorianMark))
        ++opening;
    if (opening < words.size() && SameText(words[opening], u"INT"))
        words.removeAt(opening);
    for (QString &word : words)
        if (const QString year = dualYear(word); !year.isEmpty())
            word = year;
    // GEDCOM has no day 0 and no year 0; the model would take such a number for a part not given.
    for (const QString &word : std::as_const(words))
        if (allDigits(word) && digitsValue(word) == 0) {
            if (read)
                *read = false;
            return ClearedFlexDateRange();
        }

    // The stand-ins of this date: the first two that no run of digits in the date spells.
    int standIns[2] = {0, 0};
    {
        QList<int> written;
        for (const QString &w : std::as_const(words))
            for (qsizetype i = 0; i < w.size();) {
                qsizetype end = i;
                while (end < w.size() && w[end] >= QLatin1Char('0') && w[end] <= QLatin1Char('9'))
                    ++end;
                if (end > i)
                    written.append(digitsValue(QStringView(w).sliced(i, end - i)));
                i = end + 1;
            }
        int found = 0;
        for (int y = FirstYearStandIn; y <= LastYearStandIn && found < 2; ++y)
            if (isLeapInBothCalendars(y) && !written.contains(y))
                standIns[found++] = y;
    }

    // The calendar of each end: its own escape, else the one written ahead of the whole date
    // ("@#DJULIAN@ BET 1700 AND 1701"), else the Gregorian.
    struct Calendar {
        bool named = false;
        bool julian = false;
    } calendars[2];
    const bool leadingJulian = !words.isEmpty() && words.first() == JulianMark;
    auto julianAt = [&](int segment) {
        return calendars[segment].named ? calendars[segment].julian : segment == 1 && leadingJulian;
    };

    // The year is the last number of each end of the range; the end begins at AND, TO, OR or a dash.
    struct YearFix {
        bool needed = false;
        bool julian = false; // a Julian year after the model's: the day moves to the Gregorian calendar
        int16_t year = 0;
    } fixes[2];
    // What each end holds: its last number, how many numbers, a month word, an era.
    struct Segment {
        int lastNumber = -1;
        int numbers = 0;
        int monthAt = -1;
        int bcAt = -1;
        bool plainYear = false; // a year of four digits, read as written
    } ends[2];
    int segment = 0;
    auto closeSegment = [&] {
        const Segment &here = ends[segment];
        const int lastNumber = here.lastNumber;
        // A number followed by a month is a day ("19 AUG"), and the segment has no year.
        if (lastNumber < 0 || here.monthAt > lastNumber)
            return;
        const QString &word = words[lastNumber];
        const int v = digitsValue(word);
        const bool bc = here.bcAt > lastNumber;
        // A short second year after a first year of four digits completes it, as the parser reads it:
        // "1914 - 18" is 1914 to 1918, "1030 OR 36" 1030 or 1036.
        const Segment &first = ends[0];
        if (segment == 1 && here.numbers == 1 && here.monthAt < 0 && here.bcAt < 0 && first.numbers == 1
            && first.monthAt < 0 && first.plainYear && word.size() == 2)
            return;
        // A GEDCOM year under 100 is that year, however many digits it is written with ("14",
        // "0045"); the parser would read it as a year of the 1900s. A Julian year after the model's
        // has leap days the parser would refuse (29 FEB 1800).
        const bool julianLater = !bc && v > LastJulianYear && v <= 3000 && julianAt(segment);
        if ((((bc || v < 100) && v > 0 && v <= 32767) || julianLater) && standIns[segment] != 0) {
            fixes[segment].needed = true;
            fixes[segment].julian = julianLater;
            fixes[segment].year = int16_t(bc ? -v : v);
            words[lastNumber] = QString::number(standIns[segment]);
        } else if (!bc && word.size() == 4) {
            ends[segment].plainYear = true;
        }
    };
    for (int i = 0; i < words.size(); ++i) {
        const QString &w = words[i];
        if (w == JulianMark || w == GregorianMark) {
            calendars[segment] = {true, w == JulianMark};
        } else if (segment == 0
                   && (SameText(w, u"AND") || SameText(w, u"TO") || SameText(w, u"OR") || w == QLatin1String("-"))) {
            closeSegment();
            segment = 1;
        } else if (allDigits(w)) {
            ends[segment].lastNumber = i;
            ++ends[segment].numbers;
        } else if (isBcMarker(w))
            ends[segment].bcAt = i;
        else if (isMonthWord(w))
            ends[segment].monthAt = i;
    }
    closeSegment();
    const bool gregorian = !julianAt(0) && (segment == 0 || !julianAt(1));
    words.removeIf([](const QString &w) { return isBcMarker(w) || w == JulianMark || w == GregorianMark; });

    TFlexDateRange range = parsed(words.join(QLatin1Char(' ')));
    for (TFlexDate *date : {&range.StartDate, &range.EndDate}) {
        for (int segment = 0; segment < 2; ++segment)
            if (fixes[segment].needed && date->Year == standIns[segment]) {
                date->Year = fixes[segment].year;
                if (fixes[segment].julian) {
                    // The day the model keeps is not the day written: the text stays with the event.
                    if (read)
                        *read = false;
                    if (!julianToModelCalendar(*date))
                        return ClearedFlexDateRange();
                }
                break;
            }
        // A day the model's calendar lacks in the year written (29 FEB 0014, 29 FEB 45 B.C.), or the
        // date's own calendar (29 FEB 1700 in the Gregorian): the date cannot be kept as written, and
        // normalising would quietly drop its day.
        if (date->Day > FlexDaysInMonth(date->Month, date->Year) || (gregorian && lacksGregorianLeapDay(*date))) {
            if (read)
                *read = false;
            return ClearedFlexDateRange();
        }
    }
    NormalizeFlexDateRange(range);
    return range;
}

} // namespace
