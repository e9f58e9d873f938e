/*
 * Loads a PAF 5 file into the genealogy model. It reads the tables in order: event types, then the
 * fixed types placed after them, then individuals with six events each, families with two, child
 * links, and finally the free events. The order matters because later records refer to earlier
 * ones by record number, through the 1-based vectors that at() turns into null for any number that
 * was not read. A place is created the first time some offset refers to it and is shared after
 * that through FPlaces. Each date is a 12-byte field holding a form byte, a modifier byte and two
 * 5-byte parts. Each part is either a packed day number with flags or the offset of a date text.
 */
#include "genealogy/PAFReader.h"

#include "store/FlexDatesSegments.h"
#include "store/FlexDatesText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <exception>
#include <stdexcept>
#include <new>

namespace {

// The value is signed, so offsets and record numbers above 2^31 come out negative and fail every
// check for less than 1.
int32_t le32(const uint8_t *p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

bool isDeleted(uint8_t b) { return b == 'D' || b == 'd'; }

// How many records of a table a loop visits: the header's count, but never past the last record the
// file can locate (a damaged count would otherwise add millions of empty items).
int64_t loopCount(const TPaf5Database &db, int headerOffset, int table)
{
    return std::min<int64_t>(db.HeaderCount(headerOffset), db.LocatableRecords(table));
}

// Index 0 and any number past the loop count give null, as does a record that was skipped as
// deleted.
template <class T> T *at(const std::vector<T *> &items, int64_t recNo)
{
    return recNo >= 1 && recNo < int64_t(items.size()) ? items[size_t(recNo)] : nullptr;
}

} // namespace

// Codes %1, %2, %7 and %9 become [Name], %6 becomes [Desc], and the other four codes are dropped.
// For example, "%1 served %6 %4" becomes "[Name] served [Desc] ", which is then trimmed.
QString TPAFReader::ConvertTemplate(const QString &text)
{
    QString result = text;
    for (const char *code : {"%1", "%2", "%7", "%9"})
        result.replace(QLatin1String(code), QStringLiteral("[Name]"), Qt::CaseInsensitive);
    result.replace(QStringLiteral("%6"), QStringLiteral("[Desc]"), Qt::CaseInsensitive);
    for (const char *code : {"%3", "%4", "%5", "%8"})
        result.remove(QLatin1String(code), Qt::CaseInsensitive);
    return result.trimmed();
}

// Kind 1 packs a 24-bit day number into bytes 2 to 4, lowest byte first, and uses flag bits in
// byte 1 to blank the day, month or year. Kind 2 holds a 32-bit text offset in bytes 0 to 3. Any
// other kind leaves the date clear and counts as read.
bool TPAFReader::DecodeDatePart(int kind, const uint8_t *part, TFlexDate &date, QString *unread) const
{
    ClearFlexDate(date);
    if (kind == 1) {
        const uint8_t flags = part[1];
        if (flags & 0x10)
            date.Modifier = fmCalculated;
        const int64_t day = int64_t(part[2]) | int64_t(part[3]) << 8 | int64_t(part[4]) << 16;
        JulianDayToFlexDate(day, date);
        if (flags & 0x20)
            date.Day = 0;
        if (flags & 0x40)
            date.Month = 0;
        if (flags & 0x80)
            date.Year = 0;
    } else if (kind == 2 && FDb) {
        const QString text = FDb->ReadText(le32(part));
        bool error = false;
        date = TextToFlexDate(text, error);
        if (error) {
            ClearFlexDate(date);
            if (unread)
                *unread = text;
            return false;
        }
    }
    return true;
}

void TPAFReader::DecodeDate(const uint8_t *field, TFlexDateRange &date, QString *unread) const
{
    ClearFlexDateRange(date);
    if (unread)
        unread->clear();
    // The low nibble holds the form: below 2 there is no date, 2 is a single part, 3 is "or" and 4
    // is "to". Forms above 4 keep the cleared range type and still read an end part. Bits 4 to 5
    // give the kind of the start part at bytes 2 to 6, and bits 6 to 7 give the kind of the end
    // part at bytes 7 to 11.
    const int form = field[0] & 0x0F;
    if (form < 2)
        return;
    if (form == 3)
        date.RangeType = rtOr;
    else if (form == 4)
        date.RangeType = rtTo;
    QString startText, endText;
    bool whole = DecodeDatePart((field[0] >> 4) & 3, field + 2, date.StartDate, &startText);
    switch (field[1]) {
    case 1: date.StartDate.Modifier = fmAbout; break;
    case 2: date.StartDate.Modifier = fmAfter; break;
    case 3: date.StartDate.Modifier = fmBefore; break;
    case 4: date.StartDate.Modifier = fmEstimated; break;
    case 5: date.StartDate.Modifier = fmCalculated; break;
    default: break;
    }
    if (form != 2) {
        // The call comes before && whole, so the end part is always decoded and its text captured
        // even when the start part failed. The end part then takes the start's modifier, including
        // one set by byte 1.
        whole = DecodeDatePart((field[0] >> 6) & 3, field + 7, date.EndDate, &endText) && whole;
        date.EndDate.Modifier = date.StartDate.Modifier;
    }
    if (!whole) {
        // Half a date is a date the field does not say.
        ClearFlexDateRange(date);
        // For example, unread texts A and B give "A - B", while A with no end text gives just "A".
        if (unread)
            *unread = startText.isEmpty() || endText.isEmpty() ? startText + endText
                                                                : startText + QStringLiteral(" - ") + endText;
        return;
    }
    NormalizeFlexDateRange(date);
}

TGenPlace *TPAFReader::place(int32_t reference, bool temple)
{
    if (reference < 1)
        return nullptr;
    // operator[] inserts an empty entry, which the new place then fills. The place takes its ID
    // from the offset, and its temple flag comes from the first event that names that offset.
    TGenPlace *&found = FPlaces[reference];
    if (!found)
        found = AddPlace(reference, FDb->ReadText(reference), temple, false);
    return found;
}

void TPAFReader::AddPAFEvent(TGenEventType *eventType, TGenIDItem *owner, const uint8_t *dateField, int32_t placeRef,
                             int32_t descriptionRef, bool temple)
{
    static const uint8_t noDate[12] = {};
    // An all-zero field means no event at all, even when a place is given. A field whose date text
    // cannot be read still adds the event, with that text kept in its note.
    if (std::memcmp(dateField, noDate, sizeof noDate) == 0)
        return;
    TFlexDateRange date;
    QString unread;
    DecodeDate(dateField, date, &unread);
    TGenPlace *where = place(placeRef, temple);
    const QString description = descriptionRef > 0 ? FDb->ReadText(descriptionRef) : QString();
    FFixed.AddEvent(*this, eventType, owner, date, where, description, NoteWithDateText(unread, QString()));
}

// The five calls in readAll take the progress from 0 to the maximum of 5 that Read sets.
void TPAFReader::NextStep() { Progress(++FStep); }

bool TPAFReader::Read(const QString &fileName)
{
    if (!Database)
        return false;
    Status(QStringLiteral("Opening Database"));
    FStep = 0;
    Progress(0);
    ProgressMax(5);
    std::unique_ptr<TPaf5Database> db;
    try {
        db = TPaf5Database::Create(fileName);
    } catch (const std::exception &e) {
        Error(QString::fromStdString(e.what()));
        return false;
    }
    return ReadDatabase(std::move(db));
}

bool TPAFReader::ReadDatabase(std::unique_ptr<TPaf5Database> database)
{
    if (!Database)
        return false;
    FDb = std::move(database);
    const bool result = GuardedRead(QStringLiteral("There is not enough memory to read this PAF 5 file."), [&] {
        // Every PAF 5 file has its first group, and a group's map starts with its mark; anything else
        // (a file of another kind chosen by mistake) is not read at all.
        if (!FDb->HasPageList(0))
            throw std::runtime_error("This does not appear to be a valid PAF 5 file.");
        readAll();
        return true;
    });
    // The per-file state is dropped whatever the result, so no pointer into the file or the model
    // outlives the read and a later read starts fresh.
    FDb.reset();
    FPlaces.clear();
    FIndividuals.clear();
    FFamilies.clear();
    FEventTypes.clear();
    FFixed.Clear();
    return result;
}

void TPAFReader::readAll()
{
    using DB = TPaf5Database;
    FPlaces.clear();
    // Places already in the model keep being found by their ID, as a search of the list would.
    for (int i = Database->Places.Count(); i-- > 0;)
        FPlaces.insert(Database->Places.Items(i)->ID, Database->Places.Items(i));

    Status(QStringLiteral("Loading Event Types"));
    const int64_t typeCount = loopCount(*FDb, DB::HdrEventTypes, DB::tEventType);
    FEventTypes.assign(size_t(typeCount + 1), nullptr);
    // 221 bytes is the largest of the five record sizes, so this one buffer serves every table.
    uint8_t rec[DB::IndividualSize];
    for (int64_t n = 1; n <= typeCount; ++n) {
        FDb->ReadEventType(n, rec);
        // An event type record has its deletion mark at byte 84, its name offset at byte 0 and its
        // template offset at byte 16.
        if (isDeleted(rec[84]))
            continue;
        FEventTypes[size_t(n)] = AddEventType(int32_t(n), FDb->ReadText(le32(rec)),
                                              ConvertTemplate(FDb->ReadText(le32(rec + 16))));
    }
    // The fixed types follow the header's count, as events name them by it, whatever the pages hold.
    // A count that leaves no room for their IDs is damage: they then follow the records read.
    const int64_t headerTypes = FDb->HeaderCount(DB::HdrEventTypes);
    // For example, a header count of 40 gives the fixed types IDs 41 to 49.
    FFixedBase = headerTypes <= int64_t(std::numeric_limits<int32_t>::max()) - TGenFixedEventTypes::FixedTypeCount
                     ? headerTypes
                     : typeCount;
    FFixed.Add(*this, FFixedBase + 1);
    NextStep();

    Status(QStringLiteral("Loading Individuals"));
    const int64_t indivCount = loopCount(*FDb, DB::HdrIndividuals, DB::tIndividual);
    FIndividuals.assign(size_t(indivCount + 1), nullptr);
    for (int64_t n = 1; n <= indivCount; ++n) {
        FDb->ReadIndividual(n, rec);
        // The sex byte also serves as the deletion mark.
        const uint8_t sexByte = rec[202];
        if (isDeleted(sexByte))
            continue;
        const QString name = FDb->ReadName(le32(rec));
        QString given = name, surname;
        // A name such as "John /Smith/ Jr" gives the given name "John" and the surname "Smith",
        // and drops whatever follows the second slash. A name without a slash is all given name.
        const qsizetype slash = name.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            given = name.left(slash).trimmed();
            surname = name.mid(slash + 1, 255);
            const qsizetype end = surname.indexOf(QLatin1Char('/'));
            if (end >= 0)
                surname.truncate(end);
            surname = surname.trimmed();
        } else
            given = given.trimmed();
        const uint8_t sex = (sexByte == 'M' || sexByte == 'm') ? 1 : (sexByte == 'F' || sexByte == 'f') ? 2 : 0;
        TGenIndiv *indiv = AddIndividual(int32_t(n), given, surname, sex);
        FIndividuals[size_t(n)] = indiv;
        // Each 12-byte date field is followed 12 bytes later by its place offset. The two church
        // events pass true for temple, which only takes effect when they are the first to name a
        // place.
        AddPAFEvent(FFixed[ftBirth], indiv, rec + 64, le32(rec + 76), 0, false);
        AddPAFEvent(FFixed[ftChristening], indiv, rec + 88, le32(rec + 100), 0, false);
        AddPAFEvent(FFixed[ftDeath], indiv, rec + 112, le32(rec + 124), 0, false);
        AddPAFEvent(FFixed[ftBurial], indiv, rec + 136, le32(rec + 148), 0, false);
        AddPAFEvent(FFixed[ftLdsBaptism], indiv, rec + 160, le32(rec + 172), 0, true);
        AddPAFEvent(FFixed[ftLdsEndowment], indiv, rec + 181, le32(rec + 193), 0, true);
    }
    NextStep();

    Status(QStringLiteral("Loading Families"));
    const int64_t familyCount = loopCount(*FDb, DB::HdrFamilies, DB::tFamily);
    FFamilies.assign(size_t(familyCount + 1), nullptr);
    for (int64_t n = 1; n <= familyCount; ++n) {
        FDb->ReadFamily(n, rec);
        if (isDeleted(rec[97]))
            continue;
        // The two partner record numbers sit at bytes 4 and 8, and either may resolve to null.
        TGenFamily *family = AddFamily(int32_t(n), at(FIndividuals, le32(rec + 4)), at(FIndividuals, le32(rec + 8)));
        FFamilies[size_t(n)] = family;
        AddPAFEvent(FFixed[ftMarriage], family, rec + 52, le32(rec + 64), 0, false);
        AddPAFEvent(FFixed[ftLdsSealingToSpouse], family, rec + 76, le32(rec + 88), 0, false);
    }
    NextStep();

    Status(QStringLiteral("Loading Children"));
    const int64_t childCount = loopCount(*FDb, DB::HdrChildren, DB::tChild);
    for (int64_t n = 1; n <= childCount; ++n) {
        FDb->ReadChild(n, rec);
        if (rec[37] == 'D')
            continue;
        // The family number is at byte 0 and the individual at byte 12. A link needs both, so a
        // child whose family was deleted is dropped along with its sealing event.
        TGenFamily *family = at(FFamilies, le32(rec));
        TGenIndiv *child = at(FIndividuals, le32(rec + 12));
        if (!family || !child)
            continue;
        AddChild(family, child);
        AddPAFEvent(FFixed[ftLdsSealingToParents], child, rec + 16, le32(rec + 28), 0, true);
    }
    NextStep();

    Status(QStringLiteral("Loading Events"));
    const int64_t eventCount = loopCount(*FDb, DB::HdrEvents, DB::tEvent);
    for (int64_t n = 1; n <= eventCount; ++n) {
        FDb->ReadEvent(n, rec);
        // A kind of 'M' makes the owner at byte 8 a family, and any other kind makes it an
        // individual. The type is at byte 16, the date at byte 20, the place at byte 32 and the
        // description at byte 12.
        const uint8_t kind = rec[44];
        if (kind == 'D')
            continue;
        TGenEventType *type = eventType(le32(rec + 16));
        const int32_t ownerNo = le32(rec + 8);
        TGenIDItem *owner = kind == 'M' ? static_cast<TGenIDItem *>(at(FFamilies, ownerNo))
                                        : static_cast<TGenIDItem *>(at(FIndividuals, ownerNo));
        AddPAFEvent(type, owner, rec + 20, le32(rec + 32), le32(rec + 12), false);
    }
    NextStep();
}

TGenEventType *TPAFReader::eventType(int64_t number) const
{
    // With FFixedBase at 40, number 41 gives FFixed[0] and 49 gives FFixed[8]; every other number
    // is looked up among the types read from the file.
    if (number > FFixedBase && number <= FFixedBase + TGenFixedEventTypes::FixedTypeCount)
        return FFixed[int(number - FFixedBase - 1)];
    return at(FEventTypes, number);
}

void RegisterPAFReader()
{
    RegisterGenReader(QStringLiteral("PAF 5"), QStringLiteral("PAF Files"), QStringLiteral("paf"),
                      QStringLiteral("*.paf"), QString(), GenReaderClass<TPAFReader>());
}
