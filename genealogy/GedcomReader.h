#pragma once
// The GEDCOM 5.5.1 reader: walks the tree of a loaded GEDCOM file and fills the genealogy model with
// individuals, families and their events (type, date, place, description, note).

#include "genealogy/Gedcom551.h"
#include "genealogy/GenDB.h"

#include <QElapsedTimer>
#include <QHash>
#include <QByteArrayView>

#include <array>
#include <memory>
#include <vector>

// Copies of look-up keys, packed together in the order they were kept. A key's own text lies wherever
// its line was in a file of many megabytes; a look-up that finds the key compares the texts, and
// reaching back into the file for each would cost a cache miss. Copies live until cleared.
class TGedcomKeyStore
{
public:
    QByteArrayView Keep(QByteArrayView key);
    void Clear();

private:
    std::vector<std::unique_ptr<char[]>> FChunks;
    size_t FChunkSize = 0;
    size_t FUsed = 0;
};

// Model items by cross-reference key (case-sensitive); the index keeps copies of its keys. Look-ups
// are hashed: files hold hundreds of thousands of records. When a key is added twice the first item
// keeps it.
class TGedcomIndex
{
public:
    // Returns the item the key finds afterwards (the first one added with it); null for an empty key.
    TGenIDItem *Add(QByteArrayView key, TGenIDItem *item);
    // Room for that many keys at once, so a large file's index is not rebuilt as it grows.
    void Reserve(int count) { FItems.reserve(count); }
    // An empty key (a record without identifier, a link without pointer) finds nothing.
    TGenIDItem *Find(QByteArrayView key) const
    {
        return key.isEmpty() ? nullptr : FItems.value(TGenHashedKey(key), nullptr);
    }
    int Count() const { return int(FItems.size()); }

private:
    QHash<TGenHashedKey<QByteArrayView>, TGenIDItem *> FItems;
    TGedcomKeyStore FKeys;
};

class TGedcomReader : public TGenReader
{
public:
    using TGenReader::TGenReader;

    bool Read(const QString &fileName) override;

    QString EventKey(const TGedcomItem *item) const;
    QString EventName(const TGedcomItem *item) const;
    QString EventTemplate(const TGedcomItem *item) const;
    // The note's text with its CONC and CONT lines: CONT starts a new line (CR LF), CONC continues
    // the line, keeping the blank where a writer split it.
    static QString NoteText(const TGedcomItem *note);

private:
    void LoadEvents(TGenIDItem *owner, const TGedcomItem *record);
    // The type of an event line, found or added by its key; lds tells whether the key is an LDS
    // ordinance (its place may be a temple code).
    TGenEventType *eventType(const TGedcomItem *event, bool &lds);
    void NextStep();
    // Asks, at most once a progress interval, whether the user cancelled, and ends the read if so.
    void CheckCancel();
    bool readFile(const QString &fileName);
    void clearCaches();

    // What a read the user stopped still holds: its copy of the file and its indexes, freed with the
    // reader (which the database keeps until it is cleared) rather than while the read ends.
    struct TStoppedRead {
        std::unique_ptr<TGedcomFile> File;
        std::unique_ptr<TGedcomIndex> Individuals, Families;
        std::unique_ptr<QHash<QString, TGenEventType *>> EventTypes;
    } FStopped;
    TGedcomFile *FFile = nullptr;
    TGedcomIndex *FIndividuals = nullptr;
    TGedcomIndex *FFamilies = nullptr;
    QHash<QString, TGenEventType *> *FEventTypes = nullptr;
    // The type each tag (other than EVEN and FACT) found in this read.
    struct TTagType {
        TGenEventType *Type = nullptr;
        bool Lds = false;
    };
    std::array<TTagType, GedcomTagCount> FTypeByTag{};
    // Every event of a file names its place: the same text finds the same place again without
    // building its key (the look-up is deterministic while the reader is the only one adding).
    QHash<TGenHashedKey<QByteArrayView>, TGenPlace *> FPlaceCache[2]; // without and with temple look-up
    // Many events share a date text; each text is read once.
    struct TDateRead {
        TFlexDateRange Range;
        bool Read = true; // false: the range does not say all of the text, which is kept with the event
    };
    QHash<TGenHashedKey<QByteArrayView>, TDateRead> FDateCache;
    TGedcomKeyStore FCacheKeys; // the keys of the caches above
    // The text of each NOTE record once: one record may be shared by thousands of events.
    QHash<const TGedcomItem *, QString> FNoteRecordTexts;
    TGenEventType *FBirthType = nullptr, *FChristeningType = nullptr, *FDeathType = nullptr,
                  *FBurialType = nullptr, *FMarriageType = nullptr;
    int FStep = 0;
    int FStepMax = 0;
    qint64 FLastReport = -1;
    qint64 FLastCancelCheck = -1;
    QElapsedTimer FClock;
};

// The tag sets the reader works with.
const TGedcomTagSet &GedcomEventTags();
const TGedcomTagSet &GedcomNoteTags();
const TGedcomTagSet &GedcomLoadTags();
extern const char *const GedcomLdsTags[4];

// A GEDCOM date value read into a range: calendar escapes, INT with its phrase, dual years
// ("1750/51" is 1751 by today's reckoning), B.C. years and years below 100 (a GEDCOM year is the year
// written, "14" is A.D. 14) are prepared here; the rest is the flexible-date parser's. A date the
// parser cannot read whole, and a date in a calendar other than the Gregorian and the Julian (whose
// years cannot be compared with ours), gives the empty range: a part of such a date would be a
// made-up date. Only a complete date (day, month and year) followed by one short word keeps its date
// ("21 NOV 1952 IF", a temple code after an ordinance date). read, when given, is cleared whenever the
// range does not say all the text says (no date, a word beside the date, a phrase beside INT): the
// caller then keeps the text.
TFlexDateRange GedcomDateToFlexDateRange(const QString &value, bool *read = nullptr);

// Registers the reader under "GEDCOM File".
void RegisterGedcomReader();
