/*
 * Checks the genealogy model without parsing any file: the comparison helpers, how a reader's Add
 * methods fill a TGenDatabase, note compression, list searches, cleanup, renumbering, the Open
 * sequence and the reader registry. Most tests create a database and bind a TTestReader to it,
 * call the reader's item-building methods directly, then inspect the database's lists and links.
 * Open is driven with local reader classes whose Read adds items, reports or fails, so the
 * callbacks can be checked in the order they fire. The reader registry is global and shared by its
 * two tests, so they check counts relative to what is already there.
 */
#include "genealogy/GenDB.h"
#include "genealogy/GenReaderRegistry.h"
#include "store/TextCompare.h"

#include "common/FlexPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// A reader that reads nothing: the tests drive the item-building operations directly.
class TTestReader : public TGenReader
{
public:
    using TGenReader::TGenReader;
};

// Returns the text of each given-name word in stored order, including any empty word, so tests can
// see exactly how a name was split.
QStringList givenWords(const TGenIndiv *indiv)
{
    QStringList words;
    for (int i = 0; i < indiv->GivenNames.Count(); ++i)
        words << indiv->GivenNames.Items(i)->Text;
    return words;
}

// Returns a text list's words in the list's current order, so a test can check both the sort order
// and that each word appears once.
QStringList texts(const TGenTextList &list)
{
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.GetTextItem(i)->Text;
    return result;
}

// Each case gives the expected sign for CompareStr (ordinal, case-sensitive) and for CompareText
// (ASCII letters folded to upper case). For example, with "a" against "_", 'a' (0x61) is above '_'
// (0x5F) ordinally, but folded 'A' (0x41) is below it, giving 1 and -1.
TEST(CompareHelpers, OrdinalAsciiFoldAndPrefix)
{
    struct Case {
        const char16_t *a, *b;
        int str, text; // signs
    };
    const Case cases[] = {
        {u"abc", u"abc", 0, 0},     {u"abc", u"ABC", 1, 0},   {u"ab", u"abc", -1, -1},
        {u"B", u"a", -1, 1},        {u"é", u"É", 1, 1},       // only ASCII letters fold
        {u"", u"", 0, 0},           {u"a", u"_", 1, -1},      // letters compare as upper case
    };
    // Reduces a result to -1, 0 or 1, because only the sign of the compare functions is checked,
    // not their magnitude.
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const Case &c : cases) {
        EXPECT_EQ(sign(CompareStr(QStringView(c.a), QStringView(c.b))), c.str) << QString::fromUtf16(c.a).toStdString();
        EXPECT_EQ(sign(CompareText(QStringView(c.a), QStringView(c.b))), c.text) << QString::fromUtf16(c.a).toStdString();
    }
    // StrLIComp compares at most the given count of characters, ignoring case. The first 5 of
    // "Smithson" equal "SMITH", "Smi" runs out first and sorts lower, and with 6 characters
    // "Smiths" sorts above "SMITH".
    EXPECT_EQ(StrLIComp(u"Smithson", u"SMITH", 5), 0);
    EXPECT_LT(StrLIComp(u"Smi", u"SMITH", 5), 0);
    EXPECT_GT(StrLIComp(u"Smithson", u"SMITH", 6), 0);
}

TEST(GenModel, GivenNamesSplitAtBlanksAndShareWords)
{
    TGenDatabase db;
    TTestReader reader(&db);
    // The double blank yields no empty word, but the trailing blank leaves one empty word at the
    // end; GetGivenNames joins the words with single blanks and drops that empty word.
    TGenIndiv *john = reader.AddIndividual(1, u"John  Paul "_qs, u"Smith"_qs, 1);
    EXPECT_EQ(givenWords(john), (QStringList{"John", "Paul", ""}));
    EXPECT_EQ(john->GetGivenNames(), "John Paul");
    // A null given name still produces one empty word, and a null surname reads back as empty.
    TGenIndiv *nobody = reader.AddIndividual(2, QString(), QString(), 0);
    EXPECT_EQ(givenWords(nobody), QStringList{""});
    EXPECT_EQ(nobody->GetGivenNames(), "");
    EXPECT_EQ(nobody->GetSurname(), "");

    TGenIndiv *mary1 = reader.AddIndividual(3, u"Mary"_qs, u"Smith"_qs, 2);
    // The surname is trimmed before lookup, so " Smith " lands on the same surname item as
    // "Smith".
    TGenIndiv *mary2 = reader.AddIndividual(4, u"Mary"_qs, u" Smith "_qs, 2);
    TGenIndiv *mary3 = reader.AddIndividual(5, u"mary"_qs, u"smith"_qs, 2);
    // Equal given names share one word item, compared by pointer.
    ASSERT_EQ(mary1->GivenNames.Items(0), mary2->GivenNames.Items(0));
    EXPECT_NE(mary1->GivenNames.Items(0), mary3->GivenNames.Items(0)); // case-sensitive words
    EXPECT_EQ(mary1->GivenNames.Items(0)->Individuals.Count(), 2);
    EXPECT_EQ(mary1->Surname, john->Surname);
    EXPECT_EQ(mary2->Surname, john->Surname);
    // The "Smith" item lists john, mary1 and mary2; mary3's "smith" is a separate item.
    EXPECT_EQ(john->Surname->Individuals.Count(), 3);
    // The word lists stay sorted ordinally, each text once.
    EXPECT_EQ(texts(db.GivenNames), (QStringList{"", "John", "Mary", "Paul", "mary"}));
    // Ordinal order puts the empty word first and upper case before lower case, so "Smith" comes
    // before "smith".
    EXPECT_EQ(texts(db.Surnames), (QStringList{"", "Smith", "smith"}));
    EXPECT_EQ(db.GivenNames.SortState, TGenList::ssByText);
}

TEST(GenModel, FamiliesSpousesAndChildren)
{
    TGenDatabase db;
    TTestReader reader(&db);
    TGenIndiv *father = reader.AddIndividual(1, u"Adam"_qs, QString(), 1);
    TGenIndiv *mother = reader.AddIndividual(2, u"Eve"_qs, QString(), 2);
    TGenIndiv *unknown = reader.AddIndividual(3, u"Pat"_qs, QString(), 0);
    TGenIndiv *child = reader.AddIndividual(4, u"Cain"_qs, QString(), 1);
    // Passing the father to AddFamily links the family into his SpouseFamilies immediately,
    // without a separate AddSpouse call.
    TGenFamily *family = reader.AddFamily(7, father, nullptr);
    EXPECT_EQ(father->SpouseFamilies.Count(), 1);
    // The spouse is placed by sex: sex 2 fills Mother, and sex 1 would fill Father.
    reader.AddSpouse(family, mother);
    reader.AddSpouse(family, unknown); // unknown sex: not linked at all
    // A null family is ignored, so the mother's SpouseFamilies count stays at 1.
    reader.AddSpouse(nullptr, mother);
    reader.AddChild(family, child);
    // A null child is ignored, so only Cain is counted.
    reader.AddChild(family, nullptr);
    EXPECT_EQ(family->Father, father);
    EXPECT_EQ(family->Mother, mother);
    EXPECT_EQ(mother->SpouseFamilies.Count(), 1);
    EXPECT_EQ(unknown->SpouseFamilies.Count(), 0);
    EXPECT_EQ(family->Children.Count(), 1);
    EXPECT_EQ(child->ParentFamilies.Items(0), family);
}

TEST(GenModel, BirthDeathPreferenceOrder)
{
    TGenDatabase db;
    TTestReader reader(&db);
    TGenIndiv *p = reader.AddIndividual(1, u"A"_qs, QString(), 1);
    // An empty template falls back to DefaultEventTemplate.
    TGenEventType *t = reader.AddEventType(0, u"X"_qs, QString());
    EXPECT_EQ(t->Template, DefaultEventTemplate);
    const TFlexDateRange d1 = MakeFlexDateRange(MakeFlexDate(1900)), d2 = MakeFlexDateRange(MakeFlexDate(1901));
    // The four trailing flags mark birth, christening, death and burial in that order. With no
    // birth yet, a christening fills Birth.
    TGenEvent *chr = reader.AddIndividualEvent(t, p, d1, nullptr, {}, {}, false, true, false, false);
    EXPECT_EQ(p->Birth, chr);
    TGenEvent *birth = reader.AddIndividualEvent(t, p, d2, nullptr, {}, {}, true, false, false, false);
    EXPECT_EQ(p->Birth, birth);
    reader.AddIndividualEvent(t, p, d1, nullptr, {}, {}, false, true, false, false);
    EXPECT_EQ(p->Birth, birth); // a christening never replaces a birth
    // Burial and death follow the same rule as christening and birth: the death replaces the
    // burial, and the later burial does not displace the death.
    TGenEvent *burial = reader.AddIndividualEvent(t, p, d1, nullptr, {}, {}, false, false, false, true);
    TGenEvent *death = reader.AddIndividualEvent(t, p, d2, nullptr, {}, {}, false, false, true, false);
    reader.AddIndividualEvent(t, p, d1, nullptr, {}, {}, false, false, false, true);
    EXPECT_NE(burial, death);
    EXPECT_EQ(p->Death, death);
    EXPECT_EQ(p->GetBirthDate(), d2);
    // All six events stay in the individual's and the type's lists, whether or not they were
    // chosen as Birth or Death.
    EXPECT_EQ(p->Events.Count(), 6);
    EXPECT_EQ(t->Events.Count(), 6);
    TGenIndiv *q = reader.AddIndividual(2, u"B"_qs, QString(), 2);
    EXPECT_TRUE(IsFlexDateRangeEmpty(q->GetBirthDate()));
    // An event without owner, type or place is still kept by the database.
    reader.AddEvent(nullptr, nullptr, d1, nullptr, {}, {});
    // Six individual events plus this one give seven in the database.
    EXPECT_EQ(db.Events.Count(), 7);
}

TEST(GenModel, PlacesDeduplicateByKeyAndShareParts)
{
    TGenDatabase db;
    TTestReader reader(&db);
    // The third flag asks for a temple lookup, and the fourth reuses an existing place with the
    // same key. The name is split at commas into trimmed parts.
    TGenPlace *salem = reader.AddPlace(0, u"Salem, Oregon"_qs, false, true);
    EXPECT_EQ(reader.AddPlace(0, u" Salem ,Oregon "_qs, false, true), salem);
    EXPECT_EQ(salem->GetName(), "Salem, Oregon");
    TGenPlace *a = reader.AddPlace(0, u"Salem, Oregon"_qs, false, false);
    // With the reuse flag off, each call makes a new place, but the name parts are still shared
    // word items.
    TGenPlace *b = reader.AddPlace(0, u"Salem, Oregon"_qs, false, false);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->PlaceNames.Items(0), b->PlaceNames.Items(0));
    EXPECT_EQ(a->PlaceNames.Items(1), salem->PlaceNames.Items(1));
    // The "Salem" word is referenced by salem, a and b.
    EXPECT_EQ(salem->PlaceNames.Items(0)->Places.Count(), 3);

    // Names with empty parts find the place they made before (the key and the stored name are
    // compared in the same form); display keeps the bare comma.
    struct Case {
        const char16_t *first, *again, *display;
    };
    // A blank empty part keeps its comma without the blank, a leading empty part is dropped, and a
    // name that is only blanks becomes empty.
    const Case cases[] = {
        {u"Town, , County", u"Town,,County", u"Town,, County"},
        {u"Town,", u"Town ,  ", u"Town,"},
        {u",Ohio", u"Ohio", u"Ohio"},
        {u"", u"  ", u""},
    };
    for (const Case &c : cases) {
        // Each case must add exactly one place, proving the second spelling reused the first.
        const int before = db.Places.Count();
        TGenPlace *p = reader.AddPlace(0, QString::fromUtf16(c.first), false, true);
        EXPECT_EQ(reader.AddPlace(0, QString::fromUtf16(c.again), false, true), p)
            << QString::fromUtf16(c.first).toStdString();
        EXPECT_EQ(p->GetName(), QString::fromUtf16(c.display));
        EXPECT_EQ(db.Places.Count(), before + 1);
    }
}

TEST(GenModel, TempleLookup)
{
    // Adjacent temple codes must compare strictly ascending under CompareText, so the table has no
    // duplicates and stays in case-folded order.
    for (int i = 1; i < TempleCount; ++i)
        EXPECT_LT(CompareText(QString::fromLatin1(TempleTable[i - 1].Code), QString::fromLatin1(TempleTable[i].Code)), 0) << i;

    struct Case {
        const char16_t *name, *expected;
    };
    // Codes match regardless of case, and a trailing "temple" word is accepted. "sl" resolves to
    // Salt Lake, but "SL Utah" does not, and any unmatched name comes back unchanged.
    const Case cases[] = {
        {u"SLAKE", u"Salt Lake Temple"},  {u"slake temple", u"Salt Lake Temple"},
        {u"sl", u"Salt Lake Temple"},     {u"SL Utah", u"SL Utah"},
        {u"xyz", u"xyz"},                 {u"NAUV2", u"Nauvoo Illinois (new) Temple"},
        {u"WINTE", u"Winter Quarters Nebraska Temple"}, {u"ABA", u"Aba Nigeria Temple"},
        {u"", u""},
    };
    for (const Case &c : cases) {
        QString name;
        // Preset coordinates reveal whether the lookup wrote them.
        double lat = 12.5, lon = -3.25;
        LookupTemple(QString::fromUtf16(c.name), name, lat, lon);
        EXPECT_EQ(name, QString::fromUtf16(c.expected));
        if (name == QString::fromUtf16(c.name)) {
            EXPECT_EQ(lat, 12.5); // the caller's coordinates stay when nothing matches
            EXPECT_EQ(lon, -3.25);
        }
    }
    TGenDatabase db;
    TTestReader reader(&db);
    // With the temple flag set, the resolved temple name is split at its comma into two place
    // parts.
    TGenPlace *toronto = reader.AddPlace(0, u"toron"_qs, true, true);
    EXPECT_EQ(toronto->GetName(), "Toronto Ontario, Canada Temple");
    ASSERT_EQ(toronto->PlaceNames.Count(), 2);
    EXPECT_EQ(toronto->PlaceNames.Items(0)->Text, "Toronto Ontario");
    EXPECT_EQ(toronto->PlaceNames.Items(1)->Text, "Canada Temple");
}

TEST(GenModel, CoordinatesRoundAndClamp)
{
    TGenDatabase db;
    TTestReader reader(&db);
    TGenPlace *p = reader.AddPlaceEx(0, u"Here"_qs, 45.12345678, -122.5, false, true);
    // Degrees are stored as integers at 10^7 per degree, rounded. For example, 45.12345678 gives
    // 451234567.8, which rounds to 451234568, and -122.5 gives -1225000000.
    EXPECT_EQ(p->Latitude, 451234568);
    EXPECT_EQ(p->Longitude, -1225000000);
    // Values beyond the stored integer are clamped, not wrapped or undefined.
    p->SetLatitude(1e12);
    p->SetLongitude(-1e12);
    EXPECT_EQ(p->Latitude, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(p->Longitude, std::numeric_limits<int32_t>::min());
    // NaN stores 0, while infinities clamp like other out-of-range values.
    p->SetLatitude(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(p->Latitude, 0);
    p->SetLongitude(std::numeric_limits<double>::infinity());
    EXPECT_EQ(p->Longitude, std::numeric_limits<int32_t>::max());
    // A de-duplicated place takes the coordinates of a later call too.
    EXPECT_EQ(reader.AddPlaceEx(0, u"Here"_qs, 1, 2, false, true), p);
    // One degree is stored as 10000000.
    EXPECT_EQ(p->Latitude, 10000000);
}

TEST(GenModel, NotesCompressedOnlyWhenShorter)
{
    TGenEvent event;
    // A short note is kept uncompressed because compression would not make it shorter.
    event.SetNote(u"Short note"_qs);
    EXPECT_FALSE(event.NoteCompressed);
    EXPECT_EQ(event.GetNote(), "Short note");

    QString longNote;
    for (int i = 0; i < 200; ++i)
        longNote += u"He farmed the land by the river, année après année. "_qs;
    // Two hundred copies of the same sentence compress far below their UTF-8 size.
    event.SetNote(longNote);
    EXPECT_TRUE(event.NoteCompressed);
    // Note holds bytes, so it is compared against the UTF-8 length of the text.
    EXPECT_LT(event.Note.size(), longNote.toUtf8().size());
    EXPECT_EQ(quint8(event.Note[0]), 0x78); // a zlib stream
    EXPECT_EQ(event.GetNote(), longNote);

    // The same note on the next event, then a different one: each event reads its own.
    TGenEvent same, other;
    same.SetNote(longNote);
    other.SetNote(longNote + u"!"_qs);
    // The same text compresses to the same bytes on another event.
    EXPECT_EQ(same.Note, event.Note);
    EXPECT_EQ(same.GetNote(), longNote);
    EXPECT_EQ(other.GetNote(), longNote + u"!"_qs);

    // A null note clears both the stored bytes and the compressed flag.
    event.SetNote(QString());
    EXPECT_FALSE(event.NoteCompressed);
    EXPECT_TRUE(event.Note.isEmpty());
    EXPECT_EQ(event.GetNote(), "");
}

TEST(GenModel, SearchesSortByTheirKey)
{
    TGenDatabase db;
    TTestReader reader(&db);
    reader.AddIndividual(30, u"C"_qs, QString(), 0);
    TGenIndiv *ten = reader.AddIndividual(10, u"A"_qs, QString(), 0);
    reader.AddIndividual(20, u"B"_qs, QString(), 0);
    // A second individual with ID 10 is kept. FindByID returns one of the two, and either one has
    // ID 10.
    reader.AddIndividual(10, u"A2"_qs, QString(), 0);
    EXPECT_EQ(db.Individuals.FindByID(20)->GetGivenNames(), "B");
    // FindByID leaves the list sorted by ID.
    EXPECT_EQ(db.Individuals.SortState, TGenList::ssByID);
    EXPECT_EQ(db.Individuals.FindByID(15), nullptr);
    const TGenIndiv *dup = db.Individuals.FindByID(10);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->ID, 10);
    (void)ten;
    int index;
    bool found;
    // When the ID is not found, index is where it would be inserted. With IDs 10, 10, 20 and 30,
    // the value 25 belongs before 30, at index 3.
    db.Individuals.Find(25, index, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(index, 3);
    TGenIndivList empty;
    // An empty list reports not found at index 0.
    empty.Find(1, index, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(index, 0);

    // The place list alternates between ID and name order as the sought key changes.
    TGenPlace *b = reader.AddPlace(1, u"B"_qs, false, false);
    TGenPlace *a = reader.AddPlace(2, u"A"_qs, false, false);
    EXPECT_EQ(db.Places.FindByID(1), b);
    // Searching by name re-sorts the list by text, and the next FindByID switches it back to ID
    // order.
    db.Places.FindByName(u"A"_qs, index, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(db.Places.Items(index), a);
    EXPECT_EQ(db.Places.SortState, TGenList::ssByText);
    EXPECT_EQ(db.Places.FindByID(1), b);
    EXPECT_EQ(db.Places.SortState, TGenList::ssByID);
}

TEST(GenModel, CleanupDropsUnusedAndRenumberCounts)
{
    TGenDatabase db;
    TTestReader reader(&db);
    TGenEventType *used = reader.AddEventType(0, u"Used"_qs, QString());
    reader.AddEventType(0, u"Unused"_qs, QString());
    TGenIndiv *withEvent = reader.AddIndividual(0, u"Ann"_qs, u"Lee"_qs, 2);
    TGenIndiv *without = reader.AddIndividual(0, u"Bob"_qs, u"Ray"_qs, 1);
    TGenPlace *kept = reader.AddPlace(0, u"Springfield, Ohio"_qs, false, true);
    reader.AddPlace(0, u"Shelbyville, Ohio"_qs, false, true);
    reader.AddPlace(0, u"Nowhere, Kansas"_qs, false, true);
    reader.AddIndividualEvent(used, withEvent, {}, kept, {}, {}, false, false, false, false);
    // Surname words that nobody bears any more.
    db.Surnames.Items(0)->Individuals.Clear();

    // Cleanup drops event types and places that no event uses, along with name words left without
    // items. "Lee" sorts first and its individual list was emptied, so only "Ray" survives. "Ohio"
    // survives through Springfield.
    db.Cleanup();
    EXPECT_EQ(db.EventTypes.Count(), 1);
    EXPECT_EQ(db.Individuals.Count(), 2); // individuals stay without events
    ASSERT_EQ(db.Places.Count(), 1);
    EXPECT_EQ(db.Places.Items(0), kept);
    EXPECT_EQ(texts(db.PlaceNames), (QStringList{"Ohio", "Springfield"}));
    EXPECT_EQ(db.PlaceNames.Items(0)->Places.Count(), 1);
    EXPECT_EQ(texts(db.Surnames), (QStringList{"Ray"}));
    EXPECT_EQ(texts(db.GivenNames), (QStringList{"Ann", "Bob"}));
    // The empty event list of an individual without events has its storage released.
    EXPECT_EQ(without->Events.Capacity(), 0u);

    // Renumber assigns IDs from 1 in list order, replacing the zeros given when the items were
    // added.
    db.Renumber();
    EXPECT_EQ(db.Individuals.Items(0)->ID, 1);
    EXPECT_EQ(db.Individuals.Items(1)->ID, 2);
    EXPECT_EQ(db.EventTypes.Items(0)->ID, 1);

    // Clear empties every list and resets FileName.
    db.Clear();
    EXPECT_EQ(db.Individuals.Count(), 0);
    EXPECT_EQ(db.Events.Count(), 0);
    EXPECT_EQ(db.FileName, "");
}

TEST(GenModel, OpenReportsStepsAndCleansUpAfterAFailedRead)
{
    // A reader that adds one unused word and fails.
    class TFailingReader : public TGenReader
    {
    public:
        using TGenReader::TGenReader;
        // Calls each reporting method once, adds one item that cleanup will drop and one it keeps,
        // then reports failure.
        bool Read(const QString &) override
        {
            Status(u"Working"_qs);
            ProgressMax(2);
            Progress(1);
            AddEventType(0, u"Nobody"_qs, QString());
            AddIndividual(0, u"Kept"_qs, QString(), 0);
            return false;
        }
    };
    TGenDatabase db;
    QStringList log;
    // The database passes itself as the sender of every callback.
    db.OnStatus = [&](TGenDatabase *sender, const QString &s) {
        EXPECT_EQ(sender, &db);
        log << s;
    };
    db.OnProgressMax = [&](TGenDatabase *, int n) { log << QStringLiteral("max %1").arg(n); };
    db.OnProgressChange = [&](TGenDatabase *, int n) { log << QStringLiteral("at %1").arg(n); };
    // Open reports "Opening" with the file name, then the reader's reports, then "Cleaning Up" and
    // "Done" even after a failed read. It also records the file name and runs the cleanup.
    EXPECT_FALSE(db.Open(u"/x/y.ged"_qs, GenReaderClass<TFailingReader>()));
    EXPECT_EQ(log, (QStringList{"Opening /x/y.ged", "Working", "max 2", "at 1", "Cleaning Up", "Done"}));
    EXPECT_EQ(db.FileName, "/x/y.ged");
    EXPECT_EQ(db.EventTypes.Count(), 0);
    EXPECT_EQ(db.Individuals.Count(), 1);
    // The base reader reads nothing.
    EXPECT_FALSE(db.Open(u"/x/z.ged"_qs, GenReaderClass<TGenReader>()));
}

// A read that added no individual is no success, whatever its reader says: the user is told the file
// holds no people, unless the reader failed and said why itself.
TEST(GenModel, AReadThatGaveNoOneIsNoSuccess)
{
    // What the reader of a case does; the case table sets it before each read.
    static std::function<bool(TGenReader &)> read;
    // Open creates the reader itself through GenReaderClass, so the case's behaviour reaches Read
    // through the static function rather than through a constructor argument.
    class TScriptedReader : public TGenReader
    {
    public:
        using TGenReader::TGenReader;
        bool Read(const QString &) override { return read(*this); }
    };
    struct Case {
        const char *name;
        std::function<bool(TGenReader &)> read;
        bool someoneBefore; // the model already holds a person from an earlier read
        bool result;
        QStringList errors;
    };
    const QString noPeople = QStringLiteral("The file \"/x/f.ged\" holds no people.");
    // Success requires that the read itself added an individual, whatever Read returns. The "no
    // people" message is given only when the reader reported no error of its own.
    const Case cases[] = {
        {"families and events, no person",
         [](TGenReader &r) {
             TGenFamily *family = r.AddFamily(1, nullptr, nullptr);
             r.AddFamilyEvent(r.AddEventType(1, u"Marriage"_qs, QString()), family, TFlexDateRange(), nullptr,
                              QString(), QString(), true);
             return true;
         },
         false, false, {noPeople}},
        {"nothing at all", [](TGenReader &) { return true; }, false, false, {noPeople}},
        {"no one new after an earlier read", [](TGenReader &) { return true; }, true, false, {noPeople}},
        {"a failure the reader explained",
         [](TGenReader &r) {
             r.Error(u"Broken."_qs);
             return false;
         },
         false, false, {u"Broken."_qs}},
        {"one person", [](TGenReader &r) { return r.AddIndividual(1, u"Ann"_qs, QString(), 2) != nullptr; }, false,
         true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGenDatabase db;
        QStringList errors;
        db.OnError = [&](TGenDatabase *, const QString &message) { errors << message; };
        // Adds a person before Open so that the case can show earlier individuals do not count
        // toward success.
        if (c.someoneBefore) {
            TTestReader earlier(&db);
            earlier.AddIndividual(1, u"Earlier"_qs, QString(), 1);
        }
        read = c.read;
        EXPECT_EQ(db.Open(u"/x/f.ged"_qs, GenReaderClass<TScriptedReader>()), c.result);
        EXPECT_EQ(errors, c.errors);
    }
    // Resets the static function so that it does not keep the last case's function after the test
    // ends.
    read = nullptr;
}

// The built-in readers come from their own list, once however often it is asked for.
TEST(GenRegistry, BuiltInReadersAreRegisteredOnce)
{
    RegisterBuiltInGenReaders();
    // The second call must add nothing.
    RegisterBuiltInGenReaders();
    for (const char *name : {"GEDCOM File", "Tindlewick", "PAF 5", "Legacy", "Family Tree Maker"}) {
        int found = 0;
        for (int i = 0; i < GenReaders().Count(); ++i)
            found += GenReaders().Items(i)->Name == QLatin1String(name) ? 1 : 0;
        EXPECT_EQ(found, 1) << name;
    }
}

TEST(GenRegistry, NameOrderAndFilter)
{
    RegisterBuiltInGenReaders();
    TGenReaderList &readers = GenReaders();
    ASSERT_GE(readers.Count(), 1);
    // The registry is global and may already hold readers from another test, so counts are checked
    // relative to this starting value.
    const int before = readers.Count();
    // The arguments are name, description, default extension, patterns, initial directory and
    // reader class.
    RegisterGenReader(u"Zebra"_qs, u"Zebra Files"_qs, u"zeb"_qs, u"*.zeb"_qs, QString(), GenReaderClass<TTestReader>());
    RegisterGenReader(u"Ark"_qs, u"Ark Files"_qs, u"ark"_qs, u"*.ark;*.arc"_qs, QString(), GenReaderClass<TTestReader>());
    ASSERT_EQ(readers.Count(), before + 2);
    // The registry keeps readers sorted by name, so "Ark" comes first and "Zebra" last among these
    // entries.
    EXPECT_EQ(readers.Items(0)->Name, "Ark");
    EXPECT_TRUE(readers.Sorted);
    EXPECT_EQ(readers.Items(readers.Count() - 1)->Name, "Zebra");
    // A filter is the description followed by the patterns in parentheses, then a bar and the
    // patterns again.
    EXPECT_EQ(readers.Items(0)->GetFilter(), "Ark Files (*.ark;*.arc)|*.ark;*.arc");
    const TGenReaderInfo *gedcom = nullptr;
    for (int i = 0; i < readers.Count(); ++i)
        if (readers.Items(i)->Name == u"GEDCOM File"_qs)
            gedcom = readers.Items(i);
    ASSERT_NE(gedcom, nullptr);
    EXPECT_EQ(gedcom->GetFilter(), "GEDCOM Files (*.ged)|*.ged");
    EXPECT_EQ(gedcom->DefaultExt, "ged");
    EXPECT_EQ(gedcom->InitialDir, "");
    EXPECT_EQ(GenSexNames[0], "Unknown");
    EXPECT_EQ(GenSexNames[2], "Female");
    EXPECT_EQ(DefaultEventTemplate, "[Name]: [Event]");
}

} // namespace
