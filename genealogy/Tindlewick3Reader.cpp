/*
 * Reads a Tindlewick 3 file set (FoxPro tables of places, event types, people, families, children
 * and events that share the chosen file's base name) into the model through the reader's Add
 * methods. Read derives the base name, turns word indexing off, and runs readSet inside
 * GuardedRead. readSet loads the tables in a fixed order, because each later table looks up
 * records added by an earlier one, and it adds a place for each temple after the highest place
 * number. Missing tables, cut tables and damaged memo files are gathered as it goes. If the people
 * table is missing or cut and no one was read, it throws; other damage is reported once at the
 * end, and the read stands.
 */
#include "genealogy/Tindlewick3Reader.h"

#include "genealogy/TindleDates.h"
#include "store/Errors.h"
#include "store/FlexDatesText.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

// AddTemplePlaces numbers these temples from 1 in this order, after the highest place ID, so an
// entry's position here fixes the place that each event naming a temple refers to.
const std::array<std::string_view, 132> Tindlewick3TempleCodes{
    "ABA", "ACCRA", "ADELA", "ALBER", "ALBUQ", "ANCHO", "APIA", "ARIZO", "ASUNC", "ATLAN", "BAIRE", "BILLI",
    "BIRMI", "BISMA", "BOGOT", "BOISE", "BOSTO", "BOUNT", "BRISB", "BROUG", "CAMPI", "CARAC", "CHICA", "CIUJU",
    "COCHA", "COLJU", "COLSC", "COLUM", "COPEN", "CRIVE", "CURIT", "DALLA", "DENVE", "DETRO", "EDMON", "EHOUS",
    "FRANK", "FREIB", "FRESN", "FUKUO", "GUADA", "GUATE", "GUAYA", "HAGUE", "HALIF", "HAWAI", "HELSI", "HERMO",
    "HKONG", "HOUST", "IFALL", "JOHAN", "JRIVE", "KIEV", "KONA", "LANGE", "LIMA", "LOGAN", "LONDON", "LOUIS",
    "LUBBO", "LVEGA", "MADRI", "MANHA", "MANIL", "MANTI", "MEDFO", "MELBO", "MEMPH", "MERID", "MEXIC", "MNTVD",
    "MONTE", "MONTI", "MONTR", "MTIMP", "NASHV", "NAUV2", "NAUVO", "NBEAC", "NUKUA", "NYORK", "NZEAL", "OAKLA",
    "OAXAC", "OGDEN", "OKLAH", "ORLAN", "Other Temple", "PALEG", "PALMY", "PANAM", "PAPEE", "PERTH", "POFFI",
    "PORTL", "PREST", "PROVO", "RALEI", "RECIF", "REDLA", "REGIN", "RENO", "SACRA", "SANTI", "SANTO", "SDIEG",
    "SDOMI", "SEATT", "SEOUL", "SGEOR", "SJOSE", "SLAKE", "SLOUI", "SNOWF", "SPAUL", "SPMIN", "SPOKA", "STOCK",
    "SUVA", "SWISS", "SYDNE", "TAIPE", "TAMPI", "TGUTI", "TOKYO", "TORON", "VERAC", "VERNA", "VILLA", "WASHI",
    "WINTE",
};

// ConvertTemplate applies these pairs in this order and ignores case; a tag whose placeholder is
// empty is simply removed from the template.
const std::array<std::pair<std::u16string_view, std::u16string_view>, 16> Tindlewick3Markup{{
    {u"<name>", u"[Name]"},
    {u"<couple>", u"[Name]"},
    {u"<date>", u""},
    {u"<place>", u""},
    {u"<value>", u"[Desc]"},
    {u"<avalue>", u"[ADesc]"},
    {u"<HisHer>", u"[HisHer]"},
    {u"<HimHer>", u"[HimHer]"},
    {u"<?>", u""},
    {u"</?>", u""},
    {u"<b>", u""},
    {u"</b>", u""},
    {u"<u>", u""},
    {u"</u>", u""},
    {u"<i>", u""},
    {u"</i>", u""},
}};

namespace {

// Wraps the UTF-16 data without copying it, so the viewed literal must outlive the view; the
// constants above are static, so they do.
QStringView view(std::u16string_view s) { return QStringView(s.data(), qsizetype(s.size())); }

// The place memo holds free text, then the latitude and the longitude, each behind a form feed.
void noteCoordinates(const QString &note, double &latitude, double &longitude)
{
    // Both are reset first, so a note without form feeds, or with only a latitude, leaves the
    // missing values at 0. For example, "Town\fN51.5\fW0.12" gives 51.5 and -0.12.
    latitude = longitude = 0;
    const qsizetype first = note.indexOf(u'\f');
    if (first < 0)
        return;
    const QStringView rest = QStringView(note).mid(first + 1);
    const qsizetype second = rest.indexOf(u'\f');
    // With a single form feed, the whole rest of the note is the latitude.
    if (second < 0) {
        latitude = ParseCoordinate(rest);
        return;
    }
    latitude = ParseCoordinate(rest.left(second));
    const QStringView after = rest.mid(second + 1);
    // A third form feed ends the longitude, and anything after it is ignored.
    const qsizetype third = after.indexOf(u'\f');
    longitude = ParseCoordinate(third < 0 ? after : after.left(third));
}

} // namespace

// Returns 0 for empty, unparsable or non-finite text, so a failed value cannot be told apart from
// a real 0. For example, "S33.9" gives -33.9 and "N33.9" gives 33.9.
double ParseCoordinate(QStringView text)
{
    if (text.isEmpty())
        return 0;
    // The first character is the hemisphere, whatever it is; the degrees follow, read without the
    // user's locale.
    bool ok = false;
    double value = QLocale::c().toDouble(text.mid(1).trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // Only uppercase S and W negate; any other first character leaves the value positive.
    if (text[0] == u'S' || text[0] == u'W')
        value = -value;
    return value;
}

void TTindlewick3Reader::NextStep()
{
    // readSet calls this once after each of its six loading stages, which matches ProgressMax(6).
    ++FStep;
    Progress(FStep);
}

// Both outputs are cleared before anything else, so each early return leaves an empty range and no
// unread text.
void TTindlewick3Reader::DecodeDate(QStringView text, TFlexDateRange &date, QString *unread)
{
    ClearFlexDateRange(date);
    if (unread)
        unread->clear();
    if (text.isEmpty())
        return;
    // A text date is the code after its "T"; a lone "T" is no date. Text that ReadDateText cannot
    // read is returned through unread, without the "T".
    if (text[0] == u'T' && text.size() >= 2) {
        if (!ReadDateText(text.mid(1), date) && unread)
            *unread = text.mid(1).toString();
        return;
    }
    // A coded date needs 22 characters: sign at 1, year at 2-5, month at 6-7, day at 8-9, kind at
    // 10, then the second part's sign at 11 and its year, month and day at 12-19. Shorter codes
    // and unknown kinds give no date.
    if (text[0] != u'D' || text.size() < 22)
        return;
    // Characters counted from 1 in the file's description; index = character - 1 here.
    auto readDate = [&](qsizetype signAt, qsizetype yearAt, TFlexDate &d) {
        const int year = TindleLeadingNumber(text.mid(yearAt, 4));
        // Only a sign character of '0' makes the year negative. Digits cut short read as far as
        // they go, so a blank month or day becomes 0.
        d.Year = int16_t(text[signAt] == u'0' ? -year : year);
        d.Month = uint8_t(TindleLeadingNumber(text.mid(yearAt + 4, 2)));
        d.Day = uint8_t(TindleLeadingNumber(text.mid(yearAt + 6, 2)));
    };
    readDate(1, 2, date.StartDate);
    // For example, a kind of '5' with years 1900 and 1910 gives "between 1900 and 1910". Kinds 1,
    // 3, 4 and 8 modify a single date; any other character leaves a plain single date.
    switch (text[10].unicode()) {
    case u'1':
        date.StartDate.Modifier = fmBefore;
        break;
    case u'3':
        date.StartDate.Modifier = fmAbout;
        break;
    case u'4':
        date.StartDate.Modifier = fmEstimated;
        break;
    case u'8':
        date.StartDate.Modifier = fmAfter;
        break;
    case u'5':
        date.RangeType = rtBetween;
        break;
    case u'6':
        date.RangeType = rtOr;
        break;
    case u'7':
        date.RangeType = rtFromTo;
        break;
    default:
        break;
    }
    // The second part is read only for the three range kinds; a single date ignores characters
    // 11-19.
    if (date.RangeType != rtSingle)
        readDate(11, 12, date.EndDate);
    NormalizeFlexDateRange(date);
}

QString TTindlewick3Reader::ConvertTemplate(const QString &markup)
{
    // Tags are removed before the checks below, so a template made only of tags falls back to the
    // default.
    QString text = markup;
    for (const auto &[tag, placeholder] : Tindlewick3Markup)
        text.replace(view(tag).toString(), view(placeholder).toString(), Qt::CaseInsensitive);
    if (text.isEmpty())
        return DefaultEventTemplate;
    // Only one trailing period is removed. The "[NEED TO DEFINE" check that follows matches case
    // exactly, unlike the tag replacement.
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text.startsWith(QLatin1StringView("[NEED TO DEFINE")))
        return DefaultEventTemplate;
    return GenTrim(text);
}

void TTindlewick3Reader::AddTemplePlaces(int64_t firstID)
{
    // Temple i gets the ID firstID + i. For example, with a highest place of 250, ABA is 251 and
    // WINTE is 382. The loop stops at the first ID past the int32 range, so the temples after it
    // are not added.
    for (int i = 1; i <= int(Tindlewick3TempleCodes.size()); ++i) {
        const int64_t id = firstID + i;
        if (id > std::numeric_limits<int32_t>::max())
            break; // no event could name it
        const std::string_view code = Tindlewick3TempleCodes[size_t(i - 1)];
        AddPlace(int32_t(id), QString::fromLatin1(code.data(), qsizetype(code.size())), true, false);
    }
}

std::unique_ptr<TFoxProDatabase> TTindlewick3Reader::OpenTable(const QString &suffix)
{
    // The base name is the chosen file's path without its extension, so "/data/smith" with
    // "_P.dbf" opens "/data/smith_P.dbf".
    return std::make_unique<TFoxProDatabase>(FBaseName + suffix);
}

bool TTindlewick3Reader::Read(const QString &fileName)
{
    // Without a model, nothing is changed and the read fails.
    if (!Database)
        return false;
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // The dot is searched for only in the file name, so a dot in a folder name is never taken as
    // the extension. For example, "/data/smith.twg" gives "/data/smith", and a name without a dot
    // keeps the whole path.
    FBaseName = dot < 0 ? fileName : fileName.left(fileName.size() - (name.size() - dot));
    FFileName = fileName;
    IndexWords(true); // this reader alone changes the model until it returns
    // The lambda itself always returns true, so a false result comes from GuardedRead.
    const bool result = GuardedRead(QStringLiteral("There is not enough memory to read \"%1\".").arg(fileName), [&] {
        readSet();
        return true;
    });
    // Indexing is turned back on whatever GuardedRead returned.
    IndexWords(false);
    return result;
}

void TTindlewick3Reader::readSet()
{
    Status(QStringLiteral("Opening Database"));
    FStep = 0;
    Progress(0);
    ProgressMax(6);
    // Counts in the messages are formatted in English, for example 1,234, whatever the user's
    // locale is.
    const QLocale english(QLocale::English);
    // The table files that are not there, by name; a missing table reads as an empty one.
    QStringList missing;
    // The tables an interrupted copy cut short, each with what it lost; what they still hold is read.
    QStringList cutTables;
    struct TTable {
        std::unique_ptr<TFoxProDatabase> Db;
        QString Why; // why the table gave fewer records than its header names; empty when it did not
    };
    // OpenTable always returns an object, even for a missing file, so the field lookups below run
    // on an inactive table too. Each table gets at most one reason, checked in this order:
    // missing, cut header, no records, fewer records.
    auto openTable = [&](const QString &suffix) {
        TTable table{OpenTable(suffix), {}};
        const TFoxProDatabase &db = *table.Db;
        const QString name = QFileInfo(FBaseName + suffix).fileName();
        if (!db.Active())
            missing << name;
        else if (db.HeaderCut)
            table.Why = QStringLiteral("the table file %1 ends inside its header, so none of its records could be "
                                       "read")
                            .arg(name);
        else if (db.RecordsClaimed > db.RecordCount && db.RecordCount == 0)
            table.Why = QStringLiteral("the table file %1 holds none of its %2 records")
                            .arg(name, english.toString(qlonglong(db.RecordsClaimed)));
        else if (db.RecordsClaimed > db.RecordCount)
            table.Why = QStringLiteral("the table file %1 holds only %2 of its %3 records")
                            .arg(name, english.toString(db.RecordCount), english.toString(qlonglong(db.RecordsClaimed)));
        if (!table.Why.isEmpty())
            cutTables << table.Why;
        return table;
    };
    // The model may already hold people, so "no one was read" means that this count did not rise.
    const int peopleBefore = Database->Individuals.Count();
    bool peopleTableMissing = false;
    QString peopleTableCut;
    // What the memo files could not give whole, by file: those missing, those whose blocks overlap, those
    // with texts past their end (the first of these that applies to a file), those whose records name
    // places where no text begins, and those with sound texts cut at the longest a memo may be.
    QStringList missingMemos, overlappingMemos, shortMemos, misplacedMemos, cutMemoFiles;
    int cutMemos = 0;
    // Takes the MaxMemoBytes of the last cut file, which the final message states as the limit.
    int64_t longestMemo = 0;
    // A file appears in at most one of the missing, overlapping and past-end lists, in that order
    // of precedence. Misplaced texts count only when none are missing, and cut texts are counted
    // independently. The memo name comes from the table name, for example "smith_E.dbf" gives
    // "smith_E.fpt", without its folder.
    auto checkMemos = [&](const TTable &table, const QString &suffix) {
        const TFoxProDatabase &db = *table.Db;
        const QString memoFile = QFileInfo(FBaseName + suffix).completeBaseName() + QStringLiteral(".fpt");
        if (db.MemosMissing() > 0)
            missingMemos << memoFile;
        else if (db.MemosDamaged())
            overlappingMemos << memoFile;
        else if (db.MemosPastEnd() > 0)
            shortMemos << memoFile;
        if (db.MemosMissing() == 0 && db.MemosMisplaced() > 0)
            misplacedMemos << (db.MemosMisplaced() == 1
                                   ? QStringLiteral("a record names a place in %1 where no text begins").arg(memoFile)
                                   : QStringLiteral("%1 records name places in %2 where no text begins")
                                         .arg(english.toString(db.MemosMisplaced()), memoFile));
        if (db.MemosCut() > 0) {
            longestMemo = db.MaxMemoBytes;
            cutMemos += db.MemosCut();
            cutMemoFiles << memoFile;
        }
    };

    // Walks the records that are not marked deleted.
    auto each = [](TFoxProDatabase &db, auto &&body) {
        for (db.SetRecNo(0); !db.Eof(); db.Next())
            if (!db.Deleted())
                body();
    };

    Status(QStringLiteral("Loading Place Names"));
    // Temples are numbered after the highest place ID seen here. If no place ID is above 0, the
    // temples start at 1.
    int64_t highestPlace = 0;
    {
        TTable t = openTable(QStringLiteral("_P.dbf"));
        const int id = t.Db->FieldIndex(u"PLACEID");
        const int name = t.Db->FieldIndex(u"NAME");
        const int note = t.Db->FieldIndex(u"NOTE");
        each(*t.Db, [&] {
            double latitude, longitude;
            noteCoordinates(t.Db->MemoAsString(note), latitude, longitude);
            const int32_t placeID = t.Db->AsInteger(id);
            AddPlaceEx(placeID, t.Db->AsString(name), latitude, longitude, false, false);
            highestPlace = std::max<int64_t>(highestPlace, placeID);
        });
        checkMemos(t, QStringLiteral("_P.dbf"));
    }
    // This must run before the events are read, since they map temple numbers with the same
    // highestPlace.
    AddTemplePlaces(highestPlace);
    NextStep();

    Status(QStringLiteral("Loading Event Types"));
    // Matched by exact, case-sensitive name; if a name occurs twice, the last record wins. Any of
    // these left null never matches, because of the type checks at the event calls.
    TGenEventType *birthType = nullptr, *christeningType = nullptr, *deathType = nullptr, *burialType = nullptr,
                  *marriageType = nullptr;
    {
        TTable t = openTable(QStringLiteral("_T.dbf"));
        const int id = t.Db->FieldIndex(u"FACTTYPEID");
        const int name = t.Db->FieldIndex(u"NAME");
        const int details = t.Db->FieldIndex(u"DETAILS");
        each(*t.Db, [&] {
            const QString typeName = t.Db->AsString(name);
            TGenEventType *type = AddEventType(t.Db->AsInteger(id), typeName, ConvertTemplate(t.Db->MemoAsString(details)));
            if (typeName == u"Birth")
                birthType = type;
            else if (typeName == u"Christen")
                christeningType = type;
            else if (typeName == u"Death")
                deathType = type;
            else if (typeName == u"Burial")
                burialType = type;
            else if (typeName == u"Marriage")
                marriageType = type;
        });
        checkMemos(t, QStringLiteral("_T.dbf"));
    }
    NextStep();

    Status(QStringLiteral("Loading Individuals"));
    {
        TTable t = openTable(QStringLiteral("_I.dbf"));
        // Used after all tables are read, to tell a set whose tables lie elsewhere from one that
        // has no people.
        peopleTableMissing = !t.Db->Active();
        peopleTableCut = t.Why;
        const int id = t.Db->FieldIndex(u"PERSONID");
        const int sexField = t.Db->FieldIndex(u"SEX");
        const int given = t.Db->FieldIndex(u"GIVEN");
        const int surname = t.Db->FieldIndex(u"SURNAME");
        each(*t.Db, [&] {
            const QString sexText = t.Db->AsString(sexField);
            const QChar first = sexText.isEmpty() ? QChar() : sexText[0];
            // The first letter decides: F or f gives 2, M or m gives 1, anything else (including
            // empty) gives 0.
            const uint8_t sex = (first == u'F' || first == u'f') ? 2 : (first == u'M' || first == u'm') ? 1 : 0;
            AddIndividual(t.Db->AsInteger(id), t.Db->AsString(given), t.Db->AsString(surname), sex);
        });
    }
    NextStep();

    Status(QStringLiteral("Loading Families"));
    {
        TTable t = openTable(QStringLiteral("_F.dbf"));
        const int id = t.Db->FieldIndex(u"FAMILYID");
        const int fatherID = t.Db->FieldIndex(u"FATHERID");
        const int motherID = t.Db->FieldIndex(u"MOTHERID");
        // A parent ID below 1 means no parent, and no lookup is done.
        auto person = [&](int field) {
            const int32_t personID = t.Db->AsInteger(field);
            return personID < 1 ? nullptr : Database->Individuals.FindByID(personID);
        };
        each(*t.Db, [&] {
            TGenIndiv *father = person(fatherID);
            TGenIndiv *mother = person(motherID);
            AddFamily(t.Db->AsInteger(id), father, mother);
        });
    }
    NextStep();

    Status(QStringLiteral("Loading Children"));
    {
        TTable t = openTable(QStringLiteral("_C.dbf"));
        const int childID = t.Db->FieldIndex(u"CHILDID");
        const int familyID = t.Db->FieldIndex(u"FAMILYID");
        each(*t.Db, [&] {
            AddChild(Database->Families.FindByID(t.Db->AsInteger(familyID)),
                     Database->Individuals.FindByID(t.Db->AsInteger(childID)));
        });
    }
    NextStep();

    Status(QStringLiteral("Loading Events"));
    {
        TTable t = openTable(QStringLiteral("_E.dbf"));
        const int typeID = t.Db->FieldIndex(u"EVENTTYPE");
        const int ownerType = t.Db->FieldIndex(u"OWNERTYPE");
        const int ownerID = t.Db->FieldIndex(u"OWNERID");
        const int placeID = t.Db->FieldIndex(u"PLACEID");
        const int placeType = t.Db->FieldIndex(u"PLACETYPE");
        const int dateField = t.Db->FieldIndex(u"DATE");
        const int details = t.Db->FieldIndex(u"DETAILS");
        const int note = t.Db->FieldIndex(u"NOTE");
        each(*t.Db, [&] {
            const QString owner = t.Db->AsString(ownerType);
            // Only family ("F") and person ("P") events are kept, and the match is case-sensitive;
            // records of any other owner type are skipped.
            if (owner != u"F" && owner != u"P")
                return;
            TGenEventType *type = Database->EventTypes.FindByID(t.Db->AsInteger(typeID));
            TFlexDateRange date;
            QString unreadDate;
            DecodeDate(t.Db->AsString(dateField), date, &unreadDate);
            TGenPlace *place = nullptr;
            // Kept as 64-bit so that adding highestPlace cannot overflow before the int32 range
            // check. For example, temple number 3 with a highest place of 250 becomes 253, which
            // is ADELA.
            int64_t placeNumber = t.Db->AsInteger(placeID);
            if (placeNumber >= 1) {
                // A temple is named by its number among the temples added after the highest place.
                if (t.Db->AsString(placeType).toUpper() == u"T")
                    placeNumber += highestPlace;
                if (placeNumber <= std::numeric_limits<int32_t>::max())
                    place = Database->Places.FindByID(int32_t(placeNumber));
            }
            const QString description = t.Db->MemoAsString(details);
            const QString noteText = NoteWithDateText(unreadDate, t.Db->MemoAsString(note));
            if (owner == u"F") {
                // The type null checks stop an event with an unknown type from matching a role
                // type that the file never defined, since both pointers would be null.
                AddFamilyEvent(type, Database->Families.FindByID(t.Db->AsInteger(ownerID)), date, place, description,
                               noteText, type && type == marriageType);
            } else {
                AddIndividualEvent(type, Database->Individuals.FindByID(t.Db->AsInteger(ownerID)), date, place,
                                   description, noteText, type && type == birthType, type && type == christeningType,
                                   type && type == deathType, type && type == burialType);
            }
        });
        checkMemos(t, QStringLiteral("_E.dbf"));
    }
    NextStep();

    // The ".twg" file alone, or without its people's table: the user picked the set's name, but its
    // tables are elsewhere.
    if (peopleTableMissing && Database->Individuals.Count() == peopleBefore) {
        const QString files = missing.size() == 1
                                  ? QStringLiteral("the table file %1 is not").arg(missing[0])
                                  : QStringLiteral("the table files %1 and %2 are not")
                                        .arg(missing.mid(0, missing.size() - 1).join(QStringLiteral(", ")), missing.last());
        throw EWFError(QStringLiteral("The file \"%1\" holds no people: %2 beside it.").arg(FFileName, files));
    }
    // A people's table cut before its first person: that is why no one was read.
    if (!peopleTableCut.isEmpty() && Database->Individuals.Count() == peopleBefore)
        throw EWFError(QStringLiteral("The file \"%1\" holds no people: %2.").arg(FFileName, peopleTableCut));
    // Everything else was read: the user is told, and the read stands.
    auto list = [](const QStringList &files) {
        // Joins the items as "a, b and c"; a single item stands alone.
        return files.size() == 1 ? files[0]
                                 : QStringLiteral("%1 and %2").arg(files.mid(0, files.size() - 1).join(QStringLiteral(", ")),
                                                                   files.last());
    };
    // Each memo problem becomes one clause, and the misplaced ones keep their own wording; all
    // clauses share a single message.
    QStringList troubles;
    if (!missingMemos.isEmpty())
        troubles << QStringLiteral("the texts kept in %1 are missing, as %2 not there")
                        .arg(list(missingMemos), missingMemos.size() == 1 ? QStringLiteral("that file is")
                                                                           : QStringLiteral("those files are"));
    if (!overlappingMemos.isEmpty())
        troubles << QStringLiteral("the texts kept in %1 overlap one another").arg(list(overlappingMemos));
    if (!shortMemos.isEmpty())
        troubles << QStringLiteral("the texts kept in %1 reach past the end of %2")
                        .arg(list(shortMemos), shortMemos.size() == 1 ? QStringLiteral("that file")
                                                                       : QStringLiteral("those files"));
    for (const QString &misplaced : misplacedMemos)
        troubles << misplaced;
    // Messages are separated by blank lines, and Error is called once, only if there is any
    // message.
    QStringList messages;
    if (!cutTables.isEmpty())
        messages << QStringLiteral("The file set \"%1\" is cut short: %2.").arg(FFileName, cutTables.join(QStringLiteral("; ")));
    if (!troubles.isEmpty())
        messages << QStringLiteral("The file set \"%1\" is damaged: %2, and those that could not be read are left "
                                   "empty.")
                        .arg(FFileName, troubles.join(QStringLiteral("; ")));
    if (cutMemos > 0) {
        // This is the limit of the last cut file, used for every file named.
        const QString longest = QLocale(QLocale::English).toString(qlonglong(longestMemo));
        messages << (cutMemos == 1 ? QStringLiteral("In the file set \"%1\", a text kept in %2 is longer than %3 "
                                                    "characters; only its first %3 characters were read.")
                                         .arg(FFileName, list(cutMemoFiles), longest)
                                   : QStringLiteral("In the file set \"%1\", %2 texts kept in %3 are longer than %4 "
                                                    "characters; only the first %4 characters of each were read.")
                                         .arg(FFileName, QString::number(cutMemos), list(cutMemoFiles), longest));
    }
    if (!messages.isEmpty())
        Error(messages.join(QStringLiteral("\n\n")));
}
