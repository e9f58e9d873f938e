#pragma once
// The in-memory genealogy model that every genealogy file reader fills and the import wizard reads:
// individuals, families, events, event types, places, and the shared words of given names, surnames and
// place names. Also the base of the readers with the operations they use to create and link items, the
// registry of readers, the temple-code table and the compression of event notes.
//
// Ownership: the database owns every item through its eleven lists; every other list and every
// item-to-item link is a plain reference. The model is used on the user-interface thread only.

#include "genealogy/GenItemPool.h"
#include "store/FlexDates.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TGenDatabase;
class TGenReader;
class TGenIndiv;
class TGenFamily;
class TGenEvent;
class TGenEventType;
class TGenPlace;
class TGenPlaceName;
class TGenGivenName;
class TGenSurname;

// ---------------------------------------------------------------------------------------------------
// Items

// Base of every model item. Flags belongs to whoever browses the model (the import wizard keeps its
// per-person marks there); the model never reads it.
class TGenItem
{
public:
    TGenItem() = default;
    virtual ~TGenItem() = default;
    TGenItem(const TGenItem &) = delete;
    TGenItem &operator=(const TGenItem &) = delete;

    uint32_t Flags = 0;
};

// An item that carries the record number it had in its source file.
class TGenIDItem : public TGenItem
{
public:
    int32_t ID = 0;
};

// An item that is one shared text (a name word or a place part).
class TGenText : public TGenItem
{
public:
    QString Text;
};

// A hash key that carries its hash, for tables keyed on views of texts: a look-up probes past
// several keys, and comparing their hashes first spares a visit to each one's text (on a large file
// a cache miss each).
template <class View> struct TGenHashedKey {
    explicit TGenHashedKey(View text) : Text(text), Hash(qHash(text)) {}
    View Text;
    size_t Hash;
    friend bool operator==(const TGenHashedKey &a, const TGenHashedKey &b)
    {
        return a.Hash == b.Hash && a.Text == b.Text;
    }
    friend size_t qHash(const TGenHashedKey &key, size_t seed) { return key.Hash ^ seed; }
};

// ---------------------------------------------------------------------------------------------------
// Lists

// Base of every model list: a list of references with a note of the order it is known to be in.
// Lists never own their items; TGenDatabase frees the items of its own lists explicitly.
class TGenList
{
public:
    enum : uint8_t { ssUnsorted = 0, ssByID = 1, ssByText = 2 };

    int Count() const { return int(FItems.size()); }
    TGenItem *GetItem(int index) const { return FItems[size_t(index)]; }
    int Add(TGenItem *item);
    void Insert(int index, TGenItem *item);
    void Delete(int index);
    int IndexOf(const TGenItem *item) const;
    void Clear();
    void FreeItems();
    void TrimCapacity();
    size_t Capacity() const { return FItems.capacity(); }

    uint8_t SortState = ssUnsorted;

    // Removes, in one pass and keeping the order of the rest, every entry for which pred is true.
    template <class Pred> int RemoveIf(Pred pred);

protected:
    std::vector<TGenItem *> FItems;
};

template <class Pred> int TGenList::RemoveIf(Pred pred)
{
    const size_t before = FItems.size();
    FItems.erase(std::remove_if(FItems.begin(), FItems.end(), pred), FItems.end());
    return int(before - FItems.size());
}

// A list of items with IDs, searched by ID.
class TGenIDList : public TGenList
{
public:
    TGenIDItem *GetIDItem(int index) const { return static_cast<TGenIDItem *>(FItems[size_t(index)]); }
    void SortByID();
    // Sorts by ID first when the list is not known to be in ID order, then searches by halving.
    void Find(int32_t id, int &index, bool &found);
    TGenIDItem *FindItemByID(int32_t id);
    void Renumber();
};

// A list of shared texts, searched by text with CompareStr.
class TGenTextList : public TGenList
{
public:
    TGenText *GetTextItem(int index) const { return static_cast<TGenText *>(FItems[size_t(index)]); }
    void SortByText();
    void Find(QStringView text, int &index, bool &found);
};

// Typed access over one of the list bases.
template <class T, class Base> class TGenTypedList : public Base
{
public:
    T *Items(int index) const { return static_cast<T *>(this->GetItem(index)); }
    int Add(T *item) { return Base::Add(item); }
};

class TGenGivenNameList : public TGenTypedList<TGenGivenName, TGenTextList>
{
};
class TGenSurnameList : public TGenTypedList<TGenSurname, TGenTextList>
{
};
class TGenPlaceNameList : public TGenTypedList<TGenPlaceName, TGenTextList>
{
};

class TGenIndivList : public TGenTypedList<TGenIndiv, TGenIDList>
{
public:
    TGenIndiv *FindByID(int32_t id);
};
class TGenFamilyList : public TGenTypedList<TGenFamily, TGenIDList>
{
public:
    TGenFamily *FindByID(int32_t id);
};
class TGenEventTypeList : public TGenTypedList<TGenEventType, TGenIDList>
{
public:
    TGenEventType *FindByID(int32_t id);
};
class TGenPlaceList : public TGenTypedList<TGenPlace, TGenIDList>
{
public:
    TGenPlace *FindByID(int32_t id);
    void SortByName();
    // Sorts by display name first when the list is not in that order, then searches by halving.
    void FindByName(const QString &name, int &index, bool &found);
};
class TGenEventList : public TGenTypedList<TGenEvent, TGenList>
{
};
// Media, citations and sources have no item class; their lists stay empty.
class TGenMediaList : public TGenIDList
{
};
class TGenCitationList : public TGenIDList
{
};
class TGenSourceList : public TGenIDList
{
};

// ---------------------------------------------------------------------------------------------------
// Item classes

// A name word shared by every individual whose name holds it.
class TGenName : public TGenText
{
public:
    TGenIndivList Individuals;
};

class TGenGivenName : public TGenName
{
};

class TGenSurname : public TGenName
{
};

// One comma-separated part of place names, shared by every place that holds it.
class TGenPlaceName : public TGenText
{
public:
    TGenPlaceList Places;
};

class TGenPlace : public TGenIDItem
{
public:
    TGenEventList Events;
    TGenPlaceNameList PlaceNames; // the comma parts of the name, in order
    int32_t Latitude = 0;         // degrees times 10,000,000; 0 when unknown
    int32_t Longitude = 0;

    // The parts joined with ", ", trimmed after each step, so an empty part leaves a bare comma.
    const QString &GetName() const;
    // Store degrees times 10,000,000, rounded; values beyond the stored integer are clamped.
    void SetLatitude(double degrees);
    void SetLongitude(double degrees);

private:
    // The display name is compared on every place look-up, so it is built once. Parts are shared
    // words whose text never changes; a change in the number of parts rebuilds it.
    mutable QString FName;
    mutable int FNameParts = -1;
};

class TGenIndiv : public TGenIDItem, public TGenPooled<TGenIndiv>
{
public:
    TGenGivenNameList GivenNames;
    TGenSurname *Surname = nullptr;
    uint8_t Sex = 0; // 0 unknown, 1 male, 2 female (index into GenSexNames)
    TGenEvent *Birth = nullptr;
    TGenEvent *Death = nullptr;
    TGenFamilyList ParentFamilies;
    TGenFamilyList SpouseFamilies;
    TGenEventList Events;
    TGenMediaList Media;

    QString GetGivenNames() const;
    QString GetSurname() const;
    TFlexDateRange GetBirthDate() const;
    TFlexDateRange GetDeathDate() const;
};

class TGenFamily : public TGenIDItem, public TGenPooled<TGenFamily>
{
public:
    TGenIndiv *Father = nullptr;
    TGenIndiv *Mother = nullptr;
    TGenEvent *Marriage = nullptr;
    TGenIndivList Children;
    TGenEventList Events;
    TGenMediaList Media;
};

extern const QString DefaultEventTemplate;

// A date a file holds as text, read whole: true with the range the text gives, or false with the empty
// range when the text cannot be read (a word that is no date word, a number it does not place).
bool ReadDateText(QStringView text, TFlexDateRange &date);
// The note of an event whose date text could not be read: that text ahead of the note, on a line of its
// own, so that nothing the file says is lost.
QString NoteWithDateText(const QString &dateText, const QString &note);

class TGenEventType : public TGenIDItem
{
public:
    TGenEventList Events;
    QString Name;
    QString Template = DefaultEventTemplate;
};

class TGenEvent : public TGenItem, public TGenPooled<TGenEvent>
{
public:
    TGenEventType *EventType = nullptr;
    TGenIDItem *Owner = nullptr; // the TGenIndiv or TGenFamily it belongs to
    TFlexDateRange Date;
    TGenPlace *Place = nullptr;
    QString Description;
    // The note as UTF-8, or its zlib stream when that is shorter (NoteCompressed).
    QByteArray Note;
    bool NoteCompressed = false;
    TGenMediaList Media;

    QString GetPlaceName() const;
    QString GetNote() const;
    void SetNote(const QString &text);

private:
    uint32_t FNoteSize = 0; // bytes of the UTF-8 note before compression
};

// ---------------------------------------------------------------------------------------------------
// Readers, writers and the registry

// A reader "class": makes a reader of one kind for a database.
using TGenReaderClass = std::unique_ptr<TGenReader> (*)(TGenDatabase *database);

template <class R> std::unique_ptr<TGenReader> CreateGenReader(TGenDatabase *database)
{
    return std::make_unique<R>(database);
}
template <class R> constexpr TGenReaderClass GenReaderClass() { return &CreateGenReader<R>; }

// Base of the genealogy file readers: Read fills the database; the other operations create and link
// model items so that every reader keeps the model's invariants the same way.
class TGenReader
{
public:
    explicit TGenReader(TGenDatabase *database) : Database(database) {}
    virtual ~TGenReader() = default;

    // Fills Database from the file; true on success. The base reads nothing.
    virtual bool Read(const QString &fileName);

    // A new step is announced only when the user has not asked to stop; once they have, neither steps
    // nor progress are reported any more.
    void Status(const QString &text);
    void ProgressMax(int n);
    void Progress(int n);
    // Reports a failure the user must see (the import wizard shows it in a message box).
    void Error(const QString &text);
    // Whether the user asked to stop the read (asked by a reader that waits on something slow).
    bool CancelRequested();

    TGenIndiv *AddIndividual(int32_t id, QStringView givenNames, QStringView surname, uint8_t sex);
    TGenFamily *AddFamily(int32_t id, TGenIndiv *father, TGenIndiv *mother);
    void AddChild(TGenFamily *family, TGenIndiv *indiv);
    void AddSpouse(TGenFamily *family, TGenIndiv *indiv);
    TGenEventType *AddEventType(int32_t id, const QString &name, const QString &templ);
    TGenEvent *AddEvent(TGenEventType *eventType, TGenIDItem *owner, const TFlexDateRange &date, TGenPlace *place,
                        const QString &description, const QString &note);
    TGenEvent *AddIndividualEvent(TGenEventType *eventType, TGenIndiv *indiv, const TFlexDateRange &date,
                                  TGenPlace *place, const QString &description, const QString &note, bool isBirth,
                                  bool isChristening, bool isDeath, bool isBurial);
    TGenEvent *AddFamilyEvent(TGenEventType *eventType, TGenFamily *family, const TFlexDateRange &date,
                              TGenPlace *place, const QString &description, const QString &note, bool isMarriage);
    TGenPlace *AddPlace(int32_t id, const QString &name, bool templeLookup, bool dedupe);
    TGenPlace *AddPlaceEx(int32_t id, const QString &name, double latitude, double longitude, bool templeLookup,
                          bool dedupe);
    TGenPlace *FindOrAddPlace(const QString &name, int32_t id);
    void AddPlaceNames(const QString &text, TGenPlace *place);
    TGenPlaceName *FindOrAddPlaceName(QStringView text);
    TGenSurname *FindOrAddSurname(QStringView text);
    TGenGivenName *FindOrAddGivenName(QStringView text);
    void AddGivenNames(QStringView text, TGenIndiv *indiv);

    TGenDatabase *Database;

protected:
    // While on, the shared words (given names, surnames, place names) this reader finds or adds are
    // also kept in hash indexes: a large file names the same words hundreds of thousands of times,
    // and a hash look-up is far cheaper than a search of the sorted list. A word not in an index is
    // still looked for in the list. Only for the span of a read, while nothing else can remove
    // words from the model; turning it off empties the indexes.
    void IndexWords(bool on);
    // Runs a read and reports what it throws as an error the user sees: outOfMemory when memory ran
    // out, the exception's own text otherwise. True when read returned true without throwing.
    bool GuardedRead(const QString &outOfMemory, const std::function<bool()> &read);

private:
    // Asks whether the user stopped the read once every so many people, families and events added, and
    // throws EGenReadCancelled when they did: a step of a large file runs for seconds, and a reader that
    // asks only between its steps would keep the user waiting that long.
    void askWhileAdding();

    bool FIndexWords = false;
    QHash<TGenHashedKey<QStringView>, TGenText *> FGivenNameIndex, FSurnameIndex, FPlaceNameIndex;
    unsigned FAddedSinceAsked = 0;
};

// The writer side exists for symmetry; no writer is ever registered.
class TGenWriter
{
public:
    explicit TGenWriter(TGenDatabase *database) : Database(database) {}
    virtual ~TGenWriter() = default;
    virtual bool Write(const QString &fileName);
    TGenDatabase *Database;
};
using TGenWriterClass = std::unique_ptr<TGenWriter> (*)(TGenDatabase *database);

template <class W> std::unique_ptr<TGenWriter> CreateGenWriter(TGenDatabase *database)
{
    return std::make_unique<W>(database);
}
template <class W> constexpr TGenWriterClass GenWriterClass() { return &CreateGenWriter<W>; }

// One registry entry: a genealogy program the import wizard offers.
class TGenReaderInfo
{
public:
    QString Name;        // shown in the wizard's list; the sort key
    QString Description; // the kind of file
    QString DefaultExt;  // without the dot
    QString FilterMask;  // masks separated by ";"
    QString InitialDir;
    TGenReaderClass ReaderClass = nullptr;

    // One entry of an open dialog's filter: "Description (mask)|mask".
    QString GetFilter() const;
};

class TGenReaderList
{
public:
    int Count() const { return int(FItems.size()); }
    // The index-th entry in name order (sorts first when needed).
    TGenReaderInfo *Items(int index);
    void Add(std::unique_ptr<TGenReaderInfo> info);
    void Sort();
    void Clear() { FItems.clear(); }
    bool Sorted = false;

private:
    std::vector<std::unique_ptr<TGenReaderInfo>> FItems;
};

class TGenWriterList
{
public:
    int Count() const { return 0; }
    bool Sorted = false;
};

// The registry of readers; the built-in ones are put in by RegisterBuiltInGenReaders (GenReaderRegistry.h).
TGenReaderList &GenReaders();
TGenWriterList &GenWriters();
void RegisterGenReader(const QString &name, const QString &description, const QString &defaultExt,
                       const QString &filterMask, const QString &initialDir, TGenReaderClass readerClass);

// ---------------------------------------------------------------------------------------------------
// The database

class TGenDatabase
{
public:
    TGenDatabase();
    ~TGenDatabase();
    TGenDatabase(const TGenDatabase &) = delete;
    TGenDatabase &operator=(const TGenDatabase &) = delete;

    QString FileName;
    TGenReaderClass ReaderClass;
    TGenWriterClass WriterClass;

    TGenIndivList Individuals;
    TGenFamilyList Families;
    TGenEventTypeList EventTypes;
    TGenEventList Events;
    TGenSurnameList Surnames;
    TGenGivenNameList GivenNames;
    TGenPlaceList Places;
    TGenPlaceNameList PlaceNames;
    TGenMediaList Media;
    TGenCitationList Citations;
    TGenSourceList Sources;

    // Plain callbacks; a handler must not throw.
    std::function<void(TGenDatabase *sender, const QString &status)> OnStatus;
    std::function<void(TGenDatabase *sender, int progressMax)> OnProgressMax;
    std::function<void(TGenDatabase *sender, int progress)> OnProgressChange;
    // Part of the writer side, which has no writer: never fired.
    std::function<void(TGenDatabase *sender, TGenItem *item, bool &stop)> OnWriteItem;
    // A reader's failure, in the user's words; the caller shows it (a message box with the error icon).
    std::function<void(TGenDatabase *sender, const QString &message)> OnError;
    // Asked now and then while a reader reads or waits, at the start of every step and while the model
    // is cleaned up; true stops the load, which then ends without a message.
    std::function<bool(TGenDatabase *sender)> OnCancelQuery;

    // Loads a file with a reader of the given kind; the reader's result, but false (with a message)
    // when the reader added no individual. The model keeps what the reader added, cleaned up, also
    // when the read failed. A load the user stopped ends at once with false: it reports no further step
    // and is not cleaned up (whoever stopped it throws the model away), and its reader, with whatever
    // it still holds of the file, is kept until Clear.
    bool Open(const QString &fileName, TGenReaderClass readerClass);
    // Frees the reader of a stopped load, then the model.
    void Clear();
    void Renumber();
    // False when the user stopped it midway (through OnCancelQuery): what was not reached stays as it was.
    bool Cleanup();

    void DoStatus(const QString &status);
    void DoProgressMax(int progressMax);
    void DoProgressChange(int progress);
    void DoError(const QString &message);
    // Asks OnCancelQuery, until it once says yes: from then on until the next Open or Clear the answer
    // is yes without asking.
    bool DoCancelQuery();
    // Whether the user stopped the current load (a cancel query said yes).
    bool Cancelled() const { return FCancelled; }

private:
    bool FCancelled = false;
    // The reader of the load the user stopped: a large file's parsed copy takes a moment to free, which
    // the caller spends once it has shown the page the user goes back to.
    std::unique_ptr<TGenReader> FStoppedReader;
};

// Thrown by a reader's step when the user asked to stop; the read ends with False and no message.
struct EGenReadCancelled : std::exception {
    const char *what() const noexcept override { return "The read was cancelled."; }
};

// ---------------------------------------------------------------------------------------------------
// Global data

extern const QString GenSexNames[3];

struct TTemple {
    const char *Code;
    const char *Name; // UTF-8
    int32_t Latitude; // degrees times 10,000,000
    int32_t Longitude;
};
constexpr int TempleCount = 183;
extern const TTemple TempleTable[TempleCount];

// When the first five characters of name spell a temple code (any letter case), templeName becomes
// the temple's name and the coordinates the temple's; otherwise templeName is name and the coordinates
// keep what the caller passed.
void LookupTemple(const QString &name, QString &templeName, double &latitude, double &longitude);

// Trimmed of blanks and control characters at both ends.
QString GenTrim(QStringView text);

// The place key of a name: its comma parts trimmed and joined with ", ".
QString GenPlaceKey(const QString &name);
