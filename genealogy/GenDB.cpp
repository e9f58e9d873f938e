/*
 * Builds and holds the in-memory genealogy model: lists that sort themselves only when a look-up
 * needs an order, the items they hold (places, individuals, events with zlib-packed notes), and
 * the reader operations that add items and link them both ways. Readers add through TGenReader,
 * which finds or makes shared texts (surnames, given names, place parts) by halving over a sorted
 * list, optionally with a hash in front of it. Adding marks a list unsorted; the find-or-add paths
 * insert at the halving position and mark it sorted again. TGenDatabase::Open runs a reader,
 * treats a file that added no one as a failure, then runs Cleanup, which frees names, places and
 * event types nothing refers to and shrinks every list. Cancellation is latched in the database
 * and polled by counts and timers, so a stopped read ends by an exception caught in GuardedRead.
 */
#include "genealogy/GenDB.h"

#include "store/Errors.h"
#include "store/FlexDatesText.h"
#include "store/TextCompare.h"

#include <QElapsedTimer>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <unordered_set>


// AddEventType uses this when a reader gives an empty template.
const QString DefaultEventTemplate = QStringLiteral("[Name]: [Event]");
// Indexed by an individual's Sex: AddSpouse likewise takes 1 as the father and 2 as the mother.
const QString GenSexNames[3] = {QStringLiteral("Unknown"), QStringLiteral("Male"), QStringLiteral("Female")};

namespace {

// Without the blanks and controls at either end.
QStringView trimView(QStringView text)
{
    // Every code point up to 32 counts as a blank, so tabs, CR and LF go too, but not U+00A0. "
    // Paris\t" gives "Paris"; an all-blank text gives an empty view.
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

QString GenTrim(QStringView text) { return trimView(text).toString(); }

// ---------------------------------------------------------------------------------------------------
// Lists

int TGenList::Add(TGenItem *item)
{
    // Any add marks the list unsorted, even an append in order; the next Find then re-sorts the
    // whole list.
    FItems.push_back(item);
    SortState = ssUnsorted;
    return int(FItems.size()) - 1;
}

void TGenList::Insert(int index, TGenItem *item)
{
    // An index out of range, negative or at the end, appends. Callers that insert at a halving
    // position set SortState back themselves.
    if (index < 0 || size_t(index) >= FItems.size())
        FItems.push_back(item);
    else
        FItems.insert(FItems.begin() + index, item);
    SortState = ssUnsorted;
}

// Removing keeps the order of the rest, so SortState is left as it was.
void TGenList::Delete(int index) { FItems.erase(FItems.begin() + index); }

int TGenList::IndexOf(const TGenItem *item) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// Swapping with an empty vector releases the capacity too, which clear() would keep; the items
// themselves are not freed.
void TGenList::Clear() { std::vector<TGenItem *>().swap(FItems); }

// Deletes every item the list holds. TGenDatabase::Clear calls this on its own lists; the lists
// inside items are only trimmed by Cleanup.
void TGenList::FreeItems()
{
    for (TGenItem *item : FItems)
        delete item;
    Clear();
}

// An empty list gives back all its memory; otherwise shrink_to_fit is a request the library may
// ignore.
void TGenList::TrimCapacity()
{
    if (FItems.empty())
        Clear();
    else
        FItems.shrink_to_fit();
}

namespace {

// Searching by halving: index of an item with that key and found, or the insert position. The first
// equal item the halving meets ends the search.
template <class Cmp> void halve(int count, Cmp compareMiddle, int &index, bool &found)
{
    // Keys 2, 4, 4, 7 seeking 4: middle 1 matches, so found, index 1 and high 0 end the loop.
    // Seeking 5 ends with index 3 (before 7), seeking 1 with index 0, and an empty list with index
    // 0, not found.
    int low = 0, high = count - 1;
    found = false;
    while (high >= low) {
        const int middle = (low + high) / 2;
        const int c = compareMiddle(middle); // middle's key against the sought one
        if (c < 0)
            low = middle + 1;
        else {
            high = middle - 1;
            if (c == 0) {
                found = true;
                // Keeping low at the match makes it the result; as high is now below low, the loop
                // ends here.
                low = middle;
            }
        }
    }
    index = low;
}

} // namespace

void TGenIDList::SortByID()
{
    // A stable sort keeps items with equal IDs in the order they were added.
    std::stable_sort(FItems.begin(), FItems.end(), [](TGenItem *a, TGenItem *b) {
        return static_cast<TGenIDItem *>(a)->ID < static_cast<TGenIDItem *>(b)->ID;
    });
    SortState = ssByID;
}

void TGenIDList::Find(int32_t id, int &index, bool &found)
{
    // Sorting is done lazily here, so each Add followed by a Find costs a full sort.
    if (SortState != ssByID)
        SortByID();
    halve(
        Count(),
        [&](int m) {
            const int32_t v = GetIDItem(m)->ID;
            return v < id ? -1 : (v == id ? 0 : 1);
        },
        index, found);
}

TGenIDItem *TGenIDList::FindItemByID(int32_t id)
{
    int index;
    bool found;
    Find(id, index, found);
    // Null when no item has that ID.
    return found ? GetIDItem(index) : nullptr;
}

void TGenIDList::Renumber()
{
    // IDs become 1 to Count in the list's present order, whatever they were before.
    for (int i = 0; i < Count(); ++i)
        GetIDItem(i)->ID = i + 1;
}

// These casts take the list to hold only items of that kind.
TGenIndiv *TGenIndivList::FindByID(int32_t id) { return static_cast<TGenIndiv *>(FindItemByID(id)); }
TGenFamily *TGenFamilyList::FindByID(int32_t id) { return static_cast<TGenFamily *>(FindItemByID(id)); }
TGenEventType *TGenEventTypeList::FindByID(int32_t id) { return static_cast<TGenEventType *>(FindItemByID(id)); }
TGenPlace *TGenPlaceList::FindByID(int32_t id) { return static_cast<TGenPlace *>(FindItemByID(id)); }

void TGenTextList::SortByText()
{
    std::stable_sort(FItems.begin(), FItems.end(), [](TGenItem *a, TGenItem *b) {
        // Sort and search both use CompareStr, so the halving follows the same order the list was
        // sorted in.
        return CompareStr(static_cast<TGenText *>(a)->Text, static_cast<TGenText *>(b)->Text) < 0;
    });
    SortState = ssByText;
}

void TGenTextList::Find(QStringView text, int &index, bool &found)
{
    if (SortState != ssByText)
        SortByText();
    halve(Count(), [&](int m) { return CompareStr(GetTextItem(m)->Text, text); }, index, found);
}

void TGenPlaceList::SortByName()
{
    std::stable_sort(FItems.begin(), FItems.end(), [](TGenItem *a, TGenItem *b) {
        // Places are ordered by their display name (joined parts), not by any single part; the
        // by-text state stands for this order here.
        return CompareStr(static_cast<TGenPlace *>(a)->GetName(), static_cast<TGenPlace *>(b)->GetName()) < 0;
    });
    SortState = ssByText;
}

void TGenPlaceList::FindByName(const QString &name, int &index, bool &found)
{
    if (SortState != ssByText)
        SortByName();
    // FindOrAddPlace brings its key into the GetName form before calling, so equal places compare
    // equal.
    halve(Count(), [&](int m) { return CompareStr(Items(m)->GetName(), name); }, index, found);
}

// ---------------------------------------------------------------------------------------------------
// Items

namespace {

// The display rule for place parts: joined with ", " and trimmed after each step.
template <class PartText> QString joinPlaceParts(int count, PartText part)
{
    // Parts "Town", "", "County" give "Town,, County": the empty part leaves "Town," after
    // trimming. A leading empty part vanishes, a trailing one leaves "Town,".
    QString result;
    for (int i = 0; i < count; ++i) {
        if (!result.isEmpty())
            result += QStringLiteral(", ");
        result = GenTrim(QString(result + part(i)));
    }
    return result;
}

int32_t degreesToStored(double degrees)
{
    // Stored in units of 1e-7 degree: NaN becomes 0, infinities go to the int32 limits.
    if (!std::isfinite(degrees)) {
        if (std::isnan(degrees))
            return 0;
        return degrees > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    }
    // 51.5074 becomes 515074000. Any value beyond about ±214.7 degrees is clamped to the int32
    // limits.
    const double v = std::round(degrees * 10000000.0);
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

} // namespace

const QString &TGenPlace::GetName() const
{
    // The cached name is rebuilt only when the number of parts differs from the count it was last
    // built with.
    if (FNameParts != PlaceNames.Count()) {
        FName = joinPlaceParts(PlaceNames.Count(), [this](int i) { return PlaceNames.Items(i)->Text; });
        FNameParts = PlaceNames.Count();
    }
    return FName;
}

void TGenPlace::SetLatitude(double degrees) { Latitude = degreesToStored(degrees); }
void TGenPlace::SetLongitude(double degrees) { Longitude = degreesToStored(degrees); }

QString TGenIndiv::GetGivenNames() const
{
    // Words are joined with one blank and the whole is trimmed, so the empty last word
    // AddGivenNames adds leaves no trailing blank ("Anna", "" gives "Anna").
    QString result;
    for (int i = 0; i < GivenNames.Count(); ++i) {
        if (i > 0)
            result += QLatin1Char(' ');
        result += GivenNames.Items(i)->Text;
    }
    return GenTrim(result);
}

QString TGenIndiv::GetSurname() const { return Surname ? Surname->Text : QString(); }

// An individual without a birth event gives a cleared range.
TFlexDateRange TGenIndiv::GetBirthDate() const { return Birth ? Birth->Date : ClearedFlexDateRange(); }
TFlexDateRange TGenIndiv::GetDeathDate() const { return Death ? Death->Date : ClearedFlexDateRange(); }

QString TGenEvent::GetPlaceName() const { return Place ? Place->GetName() : QString(); }

namespace {

// One deflate state for every note: setting a state up costs far more than compressing a short note,
// and files hold hundreds of thousands of notes. The output is the zlib format at level 6, exactly as
// compress2 writes it. (The model lives on the user-interface thread only.)
class TNoteCompressor
{
public:
    TNoteCompressor()
    {
        // When setting up fails, FReady stays false and every compress gives an empty array, so
        // SetNote stores notes plain.
        FReady = deflateInit2(&FStream, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~TNoteCompressor()
    {
        if (FReady)
            deflateEnd(&FStream);
    }
    // The zlib stream of data, or an empty array when it would not be shorter than limit bytes.
    // The same data again gives the stream made last, shared: readers add the same note (a shared
    // note record, a writer's stock text) to one event after another.
    QByteArray compress(const QByteArray &data, qsizetype limit)
    {
        // The whole data is compared, which costs far less than deflating it again.
        if (FReady && limit == FLastLimit && data == FLastData)
            return FLastResult;
        QByteArray result = deflateOnce(data, limit);
        FLastData = data;
        FLastLimit = limit;
        FLastResult = result;
        return result;
    }

private:
    QByteArray deflateOnce(const QByteArray &data, qsizetype limit)
    {
        // Resetting reuses the state set up once instead of building a new one.
        if (!FReady || deflateReset(&FStream) != Z_OK)
            return QByteArray();
        // deflateBound is the worst-case size, so one deflate call with Z_FINISH can write the
        // whole stream and must end with Z_STREAM_END.
        QByteArray out(qsizetype(deflateBound(&FStream, uLong(data.size()))), Qt::Uninitialized);
        FStream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        FStream.avail_in = uInt(data.size());
        FStream.next_out = reinterpret_cast<Bytef *>(out.data());
        FStream.avail_out = uInt(out.size());
        // A stream not shorter than limit is dropped: SetNote passes the plain size, so a 20-byte
        // note whose stream takes more than 20 bytes stays plain.
        if (deflate(&FStream, Z_FINISH) != Z_STREAM_END || qsizetype(FStream.total_out) >= limit)
            return QByteArray();
        out.truncate(qsizetype(FStream.total_out));
        // Drops the spare room left from the worst-case size.
        out.squeeze();
        return out;
    }

    z_stream FStream{};
    bool FReady = false;
    QByteArray FLastData, FLastResult;
    qsizetype FLastLimit = -1;
};

} // namespace

void TGenEvent::SetNote(const QString &text)
{
    // Built once, on the first note set, and reused for the life of the program.
    static TNoteCompressor compressor;
    // Cleared first, so an empty text leaves the event with no note at all.
    Note.clear();
    NoteCompressed = false;
    FNoteSize = 0;
    if (text.isEmpty())
        return;
    QByteArray plain = text.toUtf8();
    QByteArray packed = compressor.compress(plain, plain.size());
    if (!packed.isEmpty()) {
        Note = packed;
        NoteCompressed = true;
        // GetNote needs the plain length to size the buffer for uncompress.
        FNoteSize = uint32_t(plain.size());
    } else {
        Note = plain;
    }
}

QString TGenEvent::GetNote() const
{
    if (!NoteCompressed)
        return QString::fromUtf8(Note);
    // The buffer is made exactly as large as the plain text was.
    QByteArray plain(qsizetype(FNoteSize), Qt::Uninitialized);
    uLongf size = FNoteSize;
    // A stream that does not unpack gives an empty note rather than an error.
    if (uncompress(reinterpret_cast<Bytef *>(plain.data()), &size, reinterpret_cast<const Bytef *>(Note.constData()),
                   uLong(Note.size())) != Z_OK)
        return QString();
    plain.truncate(qsizetype(size));
    return QString::fromUtf8(plain);
}

// ---------------------------------------------------------------------------------------------------
// Reader operations

bool TGenReader::Read(const QString &) { return false; }

// Only Status asks the user; Progress and ProgressMax read the database's cancel state without
// asking again.
void TGenReader::Status(const QString &text)
{
    // A press made during the step before is heard here at the latest, so no step begins after it.
    if (!CancelRequested())
        Database->DoStatus(text);
}

void TGenReader::ProgressMax(int n)
{
    if (!Database->Cancelled())
        Database->DoProgressMax(n);
}

void TGenReader::Progress(int n)
{
    if (!Database->Cancelled())
        Database->DoProgressChange(n);
}
void TGenReader::Error(const QString &text) { Database->DoError(text); }

// Without a database there is no one to ask, so nothing is cancelled.
bool TGenReader::CancelRequested() { return Database && Database->DoCancelQuery(); }

void TGenReader::askWhileAdding()
{
    // Often enough to stop within a few milliseconds, seldom enough that the wizard's look at its events
    // costs nothing next to the records read meanwhile.
    constexpr unsigned AddsBetweenQuestions = 1024;
    // The 1024th add asks, then the count starts again; the adds made before a stop stay in the
    // model.
    if (++FAddedSinceAsked < AddsBetweenQuestions)
        return;
    FAddedSinceAsked = 0;
    // GuardedRead catches this and ends the read silently.
    if (CancelRequested())
        throw EGenReadCancelled();
}

TGenIndiv *TGenReader::AddIndividual(int32_t id, QStringView givenNames, QStringView surname, uint8_t sex)
{
    askWhileAdding();
    // The item is in the database's list before its fields are set.
    auto *indiv = new TGenIndiv;
    Database->Individuals.Add(indiv);
    indiv->ID = id;
    AddGivenNames(givenNames, indiv);
    // findOrAddText never gives null, so every individual made here has a surname item, the
    // empty-text one for an empty surname.
    indiv->Surname = FindOrAddSurname(surname);
    indiv->Surname->Individuals.Add(indiv);
    indiv->Sex = sex;
    return indiv;
}

// Either parent may be null; only a given parent gets the family in its spouse list.
TGenFamily *TGenReader::AddFamily(int32_t id, TGenIndiv *father, TGenIndiv *mother)
{
    askWhileAdding();
    auto *family = new TGenFamily;
    Database->Families.Add(family);
    family->ID = id;
    family->Father = father;
    if (father)
        father->SpouseFamilies.Add(family);
    family->Mother = mother;
    if (mother)
        mother->SpouseFamilies.Add(family);
    return family;
}

void TGenReader::AddChild(TGenFamily *family, TGenIndiv *indiv)
{
    // A null family or individual is ignored, so readers may pass unresolved links straight
    // through.
    if (!family || !indiv)
        return;
    family->Children.Add(indiv);
    indiv->ParentFamilies.Add(family);
}

void TGenReader::AddSpouse(TGenFamily *family, TGenIndiv *indiv)
{
    if (!family || !indiv)
        return;
    // A spouse whose sex is neither 1 nor 2 is not linked to the family at all.
    if (indiv->Sex == 1)
        family->Father = indiv;
    else if (indiv->Sex == 2)
        family->Mother = indiv;
    else
        return;
    indiv->SpouseFamilies.Add(family);
}

TGenEventType *TGenReader::AddEventType(int32_t id, const QString &name, const QString &templ)
{
    // IDs are not checked for duplicates here.
    auto *type = new TGenEventType;
    Database->EventTypes.Add(type);
    type->ID = id;
    type->Name = name;
    type->Template = templ.isEmpty() ? DefaultEventTemplate : templ;
    return type;
}

// The owner's own event list is filled by AddIndividualEvent and AddFamilyEvent, not here.
TGenEvent *TGenReader::AddEvent(TGenEventType *eventType, TGenIDItem *owner, const TFlexDateRange &date,
                                TGenPlace *place, const QString &description, const QString &note)
{
    askWhileAdding();
    auto *event = new TGenEvent;
    Database->Events.Add(event);
    event->EventType = eventType;
    if (eventType)
        eventType->Events.Add(event);
    event->Owner = owner;
    event->Date = date;
    event->Place = place;
    if (place)
        place->Events.Add(event);
    event->Description = description;
    event->SetNote(note);
    return event;
}

bool ReadDateText(QStringView text, TFlexDateRange &date)
{
    // An unreadable text gives a cleared range and false; a readable one is normalized before it
    // is returned.
    bool error = false;
    date = TextToFlexDateRange(text, error);
    if (error) {
        ClearFlexDateRange(date);
        return false;
    }
    NormalizeFlexDateRange(date);
    return true;
}

QString NoteWithDateText(const QString &dateText, const QString &note)
{
    // Date text "ABT 1750?" with note "Baptised" gives "ABT 1750?\r\nBaptised"; a blank date text
    // leaves the note unchanged.
    const QString text = dateText.trimmed();
    if (text.isEmpty())
        return note;
    return note.isEmpty() ? text : text + QStringLiteral("\r\n") + note;
}

namespace {

// Whether a later birth, death or marriage takes the place of the one an individual or family is listed
// with: it does, unless it has no date and the earlier one has one ("1 BIRT Y" after a dated birth only
// says again that the person was born).
bool replaces(const TGenEvent *later, const TGenEvent *earlier)
{
    // No earlier event: replaces. Later dated: replaces. Both undated: the later replaces. Only a
    // later undated event against an earlier dated one keeps the earlier.
    return !earlier || !IsFlexDateRangeEmpty(later->Date) || IsFlexDateRangeEmpty(earlier->Date);
}

} // namespace

TGenEvent *TGenReader::AddIndividualEvent(TGenEventType *eventType, TGenIndiv *indiv, const TFlexDateRange &date,
                                          TGenPlace *place, const QString &description, const QString &note,
                                          bool isBirth, bool isChristening, bool isDeath, bool isBurial)
{
    TGenEvent *event = AddEvent(eventType, indiv, date, place, description, note);
    if (indiv) {
        indiv->Events.Add(event);
        if (isBirth && replaces(event, indiv->Birth))
            indiv->Birth = event;
        // A christening stands in for the birth only until a birth is known. Once a dated CHR
        // fills Birth, an undated BIRT does not replace it, since replaces keeps the dated one.
        if (isChristening && !indiv->Birth)
            indiv->Birth = event;
        if (isDeath && replaces(event, indiv->Death))
            indiv->Death = event;
        // Likewise a burial stands in only while no death is known.
        if (isBurial && !indiv->Death)
            indiv->Death = event;
    }
    return event;
}

TGenEvent *TGenReader::AddFamilyEvent(TGenEventType *eventType, TGenFamily *family, const TFlexDateRange &date,
                                      TGenPlace *place, const QString &description, const QString &note,
                                      bool isMarriage)
{
    TGenEvent *event = AddEvent(eventType, family, date, place, description, note);
    if (family) {
        family->Events.Add(event);
        if (isMarriage && replaces(event, family->Marriage))
            family->Marriage = event;
    }
    return event;
}

TGenPlace *TGenReader::AddPlace(int32_t id, const QString &name, bool templeLookup, bool dedupe)
{
    // Coordinates 0, 0 mean none are given.
    return AddPlaceEx(id, name, 0, 0, templeLookup, dedupe);
}

TGenPlace *TGenReader::AddPlaceEx(int32_t id, const QString &name, double latitude, double longitude,
                                  bool templeLookup, bool dedupe)
{
    QString placeName = name;
    // A temple code found in the table replaces the name and may set coordinates.
    if (templeLookup)
        LookupTemple(name, placeName, latitude, longitude);
    TGenPlace *place;
    // With dedupe the id is used only when the place is new; without it a new place is always
    // appended, which marks Places unsorted.
    if (dedupe)
        place = FindOrAddPlace(placeName, id);
    else {
        place = new TGenPlace;
        Database->Places.Add(place);
        place->ID = id;
        AddPlaceNames(placeName, place);
    }
    // Only non-zero coordinates are stored, so a place found again keeps its earlier coordinates
    // when none are given.
    if (latitude != 0 || longitude != 0) {
        place->SetLatitude(latitude);
        place->SetLongitude(longitude);
    }
    return place;
}

QString GenPlaceKey(const QString &name)
{
    QString key;
    // " Paris ,France" gives "Paris, France"; empty parts stay, so "Town,,County" gives "Town, ,
    // County".
    for (QStringView part : QStringView(name).split(QLatin1Char(','))) {
        if (!key.isEmpty())
            key += QStringLiteral(", ");
        key += GenTrim(part);
    }
    return key;
}

TGenPlace *TGenReader::FindOrAddPlace(const QString &name, int32_t id)
{
    const QString key = GenPlaceKey(name);
    // Stored places are compared by their display name, so the key is brought into that form too:
    // a name with an empty part ("Town, , County") must find the place it made before.
    const auto parts = QStringView(key).split(QLatin1Char(','));
    const QString display = joinPlaceParts(int(parts.size()), [&](int i) { return GenTrim(parts[i]); });
    int index;
    bool found;
    Database->Places.FindByName(display, index, found);
    if (found)
        return Database->Places.Items(index);
    auto *place = new TGenPlace;
    place->ID = id;
    // Inserting at the halving position keeps the name order, so the list is marked sorted and the
    // next look-up does not sort again.
    Database->Places.Insert(index, place);
    Database->Places.SortState = TGenList::ssByText;
    // The parts are added after the insert; the place's display name matches its position only
    // from here on.
    AddPlaceNames(key, place);
    return place;
}

void TGenReader::AddPlaceNames(const QString &text, TGenPlace *place)
{
    // Parts are appended to any the place already has, and only the new ones get the link back to
    // the place.
    const int first = place->PlaceNames.Count();
    for (QStringView part : QStringView(text).split(QLatin1Char(',')))
        place->PlaceNames.Add(FindOrAddPlaceName(part));
    for (int i = first; i < place->PlaceNames.Count(); ++i)
        place->PlaceNames.Items(i)->Places.Add(place);
}

namespace {

template <class T, class List>
T *findOrAddText(List &list, QStringView text, QHash<TGenHashedKey<QStringView>, TGenText *> *wordIndex)
{
    // Both the hash and the sorted list are searched with the trimmed text, so " Smith " finds
    // "Smith".
    const QStringView trimmed = trimView(text);
    if (wordIndex) {
        // The optional hash answers before the halving search over the sorted list.
        if (TGenText *known = wordIndex->value(TGenHashedKey(trimmed), nullptr))
            return static_cast<T *>(known);
    }
    int index;
    bool found;
    list.Find(trimmed, index, found);
    T *item;
    if (found)
        item = list.Items(index);
    else {
        item = new T;
        item->Text = trimmed.toString();
        list.Insert(index, item);
        // The insert kept the order, so the list stays sorted without a new sort.
        list.SortState = TGenList::ssByText;
    }
    if (wordIndex)
        wordIndex->insert(TGenHashedKey(QStringView(item->Text)), item); // the key refers to the item's own text
    return item;
}

} // namespace

void TGenReader::IndexWords(bool on)
{
    // Switching either way starts with empty hashes, so they only hold items met since.
    FIndexWords = on;
    FGivenNameIndex.clear();
    FSurnameIndex.clear();
    FPlaceNameIndex.clear();
}

bool TGenReader::GuardedRead(const QString &outOfMemory, const std::function<bool()> &read)
{
    // Cancellation is silent, a lack of memory reports the caller's message, EWFError its own
    // message, other standard exceptions their what(); every caught case returns false.
    try {
        return read();
    } catch (const EGenReadCancelled &) {
        // The user stopped it: nothing to tell.
    } catch (const std::bad_alloc &) {
        Error(outOfMemory);
    } catch (const EWFError &e) {
        Error(e.Message());
    } catch (const std::exception &e) {
        Error(QString::fromUtf8(e.what()));
    }
    return false;
}

TGenPlaceName *TGenReader::FindOrAddPlaceName(QStringView text)
{
    return findOrAddText<TGenPlaceName>(Database->PlaceNames, text, FIndexWords ? &FPlaceNameIndex : nullptr);
}

TGenSurname *TGenReader::FindOrAddSurname(QStringView text)
{
    return findOrAddText<TGenSurname>(Database->Surnames, text, FIndexWords ? &FSurnameIndex : nullptr);
}

TGenGivenName *TGenReader::FindOrAddGivenName(QStringView text)
{
    return findOrAddText<TGenGivenName>(Database->GivenNames, text, FIndexWords ? &FGivenNameIndex : nullptr);
}

void TGenReader::AddGivenNames(QStringView text, TGenIndiv *indiv)
{
    const int first = indiv->GivenNames.Count();
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only the space splits words: "Anna  Maria " gives "Anna", "Maria" and an empty word; the
        // double blank adds nothing.
        if (text[i] == QLatin1Char(' ')) {
            if (i > start)
                indiv->GivenNames.Add(FindOrAddGivenName(text.sliced(start, i - start)));
            start = i + 1;
        }
    }
    // The text after the last blank is always a word, even when empty.
    indiv->GivenNames.Add(FindOrAddGivenName(text.sliced(start)));
    // Only the words added here get the individual in their list.
    for (int i = first; i < indiv->GivenNames.Count(); ++i)
        indiv->GivenNames.Items(i)->Individuals.Add(indiv);
}

bool TGenWriter::Write(const QString &) { return false; }

// ---------------------------------------------------------------------------------------------------
// Temples

void LookupTemple(const QString &name, QString &templeName, double &latitude, double &longitude)
{
    // Without a match the name stays as given and the coordinates are left untouched.
    templeName = name;
    // Only the first five characters are compared with the codes.
    const QStringView key = QStringView(name).left(5);
    int low = 0, high = TempleCount - 1;
    // The halving relies on TempleTable being ordered by code under CompareText; the search goes
    // on after a match, so the last matching row met wins.
    while (high >= low) {
        const int middle = (low + high) / 2;
        const TTemple &row = TempleTable[middle];
        const int c = CompareText(QString::fromLatin1(row.Code), key);
        if (c < 0)
            low = middle + 1;
        else {
            if (c == 0) {
                templeName = QString::fromUtf8(row.Name);
                // Table coordinates are in the same 1e-7 degree units as stored places.
                latitude = row.Latitude / 10000000.0;
                longitude = row.Longitude / 10000000.0;
            }
            high = middle - 1;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Registry

QString TGenReaderInfo::GetFilter() const
{
    // Description "GEDCOM files" with mask "*.ged" gives "GEDCOM files (*.ged)|*.ged".
    return Description + QStringLiteral(" (") + FilterMask + QStringLiteral(")|") + FilterMask;
}

void TGenReaderList::Add(std::unique_ptr<TGenReaderInfo> info)
{
    FItems.push_back(std::move(info));
    // The list is sorted by name only when Items is next called.
    Sorted = false;
}

void TGenReaderList::Sort()
{
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto &a, const auto &b) { return CompareStr(a->Name, b->Name) < 0; });
    Sorted = true;
}

TGenReaderInfo *TGenReaderList::Items(int index)
{
    if (!Sorted)
        Sort();
    return FItems[size_t(index)].get();
}

TGenReaderList &GenReaders()
{
    // Built on first use, so registering from other start-up code does not depend on the order
    // statics are built in.
    static TGenReaderList list;
    return list;
}

TGenWriterList &GenWriters()
{
    static TGenWriterList list;
    return list;
}

void RegisterGenReader(const QString &name, const QString &description, const QString &defaultExt,
                       const QString &filterMask, const QString &initialDir, TGenReaderClass readerClass)
{
    auto info = std::make_unique<TGenReaderInfo>();
    info->Name = name;
    info->Description = description;
    info->DefaultExt = defaultExt;
    info->FilterMask = filterMask;
    info->InitialDir = initialDir;
    info->ReaderClass = readerClass;
    // The registry keeps the info for the rest of the program.
    GenReaders().Add(std::move(info));
}

// ---------------------------------------------------------------------------------------------------
// Database

TGenDatabase::TGenDatabase() : ReaderClass(GenReaderClass<TGenReader>()), WriterClass(GenWriterClass<TGenWriter>()) {}

// Clear frees the stopped reader before the items it may name.
TGenDatabase::~TGenDatabase() { Clear(); }

void TGenDatabase::Clear()
{
    // Its copies and indexes may name items of the model: the reader goes first.
    FStoppedReader.reset();
    // A new model starts uncancelled, so DoCancelQuery asks the user again.
    FCancelled = false;
    FileName.clear();
    ReaderClass = GenReaderClass<TGenReader>();
    WriterClass = GenWriterClass<TGenWriter>();
    Individuals.FreeItems();
    Families.FreeItems();
    EventTypes.FreeItems();
    Events.FreeItems();
    Surnames.FreeItems();
    GivenNames.FreeItems();
    Places.FreeItems();
    PlaceNames.FreeItems();
    Media.FreeItems();
    Citations.FreeItems();
    Sources.FreeItems();
}

bool TGenDatabase::Open(const QString &fileName, TGenReaderClass readerClass)
{
    // A reader kept from an earlier stopped read is freed before the new one starts.
    FStoppedReader.reset();
    FCancelled = false;
    FileName = fileName;
    ReaderClass = readerClass ? readerClass : GenReaderClass<TGenReader>();
    std::unique_ptr<TGenReader> reader = ReaderClass(this);
    DoStatus(QStringLiteral("Opening ") + fileName);
    // The model is not cleared here, so success is judged by the count of people added, not the
    // total.
    const int before = Individuals.Count();
    bool result = reader->Read(fileName);
    // Stopped by the user: nothing more is done for a model that is about to be thrown away, and a
    // press made while the reader finished its last piece is heard before the next step begins. The
    // reader is not freed here: the user waits for the page they go back to, not for the freeing.
    if (DoCancelQuery()) {
        FStoppedReader = std::move(reader);
        return false;
    }
    // A file that gave no one has nothing to import: no success, and the user is told why (the
    // reader's own reason when it knows one and failed for it).
    if (result && Individuals.Count() == before) {
        DoError(QStringLiteral("The file \"%1\" holds no people.").arg(fileName));
        result = false;
    }
    DoStatus(QStringLiteral("Cleaning Up"));
    // Cleanup fails only when the user stops it; the reader is kept as for a stopped read. A file
    // with no people still gets cleaned up.
    if (!Cleanup() || DoCancelQuery()) {
        FStoppedReader = std::move(reader);
        return false;
    }
    DoStatus(QStringLiteral("Done"));
    return result;
}

void TGenDatabase::Renumber()
{
    // IDs become 1 to Count in each list's present order; events and name texts are not
    // renumbered.
    Individuals.Renumber();
    Families.Renumber();
    EventTypes.Renumber();
    Places.Renumber();
    Media.Renumber();
    Citations.Renumber();
    Sources.Renumber();
}

namespace {

// Frees and removes the items that pred marks unused, keeping the order of the rest.
template <class T, class List, class Pred> void freeUnused(List &list, Pred unused)
{
    // Each item is deleted inside the predicate, so no other list may still point at it; step 3
    // unlinks places first for this reason.
    list.RemoveIf([&](TGenItem *item) {
        T *typed = static_cast<T *>(item);
        if (!unused(typed))
            return false;
        delete typed;
        return true;
    });
}

} // namespace

bool TGenDatabase::Cleanup()
{
    // A file of hundreds of thousands of people takes a while here too: the user may stop between two
    // steps, and within the long walks every few dozen milliseconds. Each step leaves the model whole.
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    int walked = 0;
    const auto stopped = [&](bool stepDone) {
        // At the end of a step the user is asked at once; within a walk only every 1024th item,
        // and only when 50 ms have passed: 1024 items in 30 ms do not ask, the next chance is at
        // 2048.
        if (!stepDone && (++walked % 1024 != 0 || sinceAsked.elapsed() < 50))
            return false;
        sinceAsked.restart();
        return DoCancelQuery();
    };

    // 1. Event types without events go; the others' event lists shrink.
    freeUnused<TGenEventType>(EventTypes, [](TGenEventType *t) { return t->Events.Count() == 0; });
    for (int i = 0; i < EventTypes.Count(); ++i)
        EventTypes.Items(i)->Events.TrimCapacity();
    if (stopped(true))
        return false;

    // 2. Surnames, then given names, that nobody bears.
    freeUnused<TGenSurname>(Surnames, [](TGenSurname *n) { return n->Individuals.Count() == 0; });
    for (int i = 0; i < Surnames.Count(); ++i)
        Surnames.Items(i)->Individuals.TrimCapacity();
    freeUnused<TGenGivenName>(GivenNames, [](TGenGivenName *n) { return n->Individuals.Count() == 0; });
    for (int i = 0; i < GivenNames.Count(); ++i)
        GivenNames.Items(i)->Individuals.TrimCapacity();
    if (stopped(true))
        return false;

    // 3. Places without events: first unlinked from their parts, then freed.
    std::unordered_set<const TGenItem *> unusedPlaces;
    for (int i = 0; i < Places.Count(); ++i)
        if (Places.Items(i)->Events.Count() == 0)
            unusedPlaces.insert(Places.Items(i));
    if (!unusedPlaces.empty()) {
        // Each part is unlinked once even when several unused places share it.
        std::unordered_set<TGenPlaceName *> touched;
        for (const TGenItem *item : unusedPlaces) {
            const auto *place = static_cast<const TGenPlace *>(item);
            for (int j = 0; j < place->PlaceNames.Count(); ++j)
                touched.insert(place->PlaceNames.Items(j));
        }
        // Parts drop the places first, so none still points at a place that is freed below.
        for (TGenPlaceName *part : touched)
            part->Places.RemoveIf([&](TGenItem *p) { return unusedPlaces.count(p) != 0; });
        freeUnused<TGenPlace>(Places, [&](TGenPlace *p) { return unusedPlaces.count(p) != 0; });
    }
    // Only the places that remain are walked here.
    for (int i = 0; i < Places.Count(); ++i) {
        Places.Items(i)->Events.TrimCapacity();
        if (stopped(false))
            return false;
    }
    if (stopped(true))
        return false;

    // 4. Place parts that no place holds any more.
    freeUnused<TGenPlaceName>(PlaceNames, [](TGenPlaceName *n) { return n->Places.Count() == 0; });
    for (int i = 0; i < PlaceNames.Count(); ++i)
        PlaceNames.Items(i)->Places.TrimCapacity();
    if (stopped(true))
        return false;

    // 5. and 6. Families and individuals stay, also without events; their lists shrink.
    for (int i = 0; i < Families.Count(); ++i) {
        Families.Items(i)->Children.TrimCapacity();
        Families.Items(i)->Events.TrimCapacity();
        if (stopped(false))
            return false;
    }
    for (int i = 0; i < Individuals.Count(); ++i) {
        TGenIndiv *indiv = Individuals.Items(i);
        indiv->SpouseFamilies.TrimCapacity();
        indiv->ParentFamilies.TrimCapacity();
        indiv->Events.TrimCapacity();
        if (stopped(false))
            return false;
    }
    if (stopped(true))
        return false;

    // 7. The database's own lists.
    Individuals.TrimCapacity();
    Families.TrimCapacity();
    EventTypes.TrimCapacity();
    Events.TrimCapacity();
    Surnames.TrimCapacity();
    GivenNames.TrimCapacity();
    Places.TrimCapacity();
    PlaceNames.TrimCapacity();
    Media.TrimCapacity();
    Citations.TrimCapacity();
    Sources.TrimCapacity();
    return true;
}

void TGenDatabase::DoStatus(const QString &status)
{
    // Each callback is optional; without one the call does nothing.
    if (OnStatus)
        OnStatus(this, status);
}

void TGenDatabase::DoProgressMax(int progressMax)
{
    if (OnProgressMax)
        OnProgressMax(this, progressMax);
}

void TGenDatabase::DoProgressChange(int progress)
{
    if (OnProgressChange)
        OnProgressChange(this, progress);
}

void TGenDatabase::DoError(const QString &message)
{
    if (OnError)
        OnError(this, message);
}

bool TGenDatabase::DoCancelQuery()
{
    // Once the user has cancelled, the answer stays true without asking again, until Open or Clear
    // resets it.
    if (!FCancelled && OnCancelQuery && OnCancelQuery(this))
        FCancelled = true;
    return FCancelled;
}
