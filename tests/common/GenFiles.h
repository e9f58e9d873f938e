#pragma once
// The generator of genealogy files for tests, benchmarks and fuzzing seeds, written from the formats'
// public descriptions: DBF tables with FPT memo files (and the Tindlewick file sets made of them) and
// Tindlewick SQLite databases. Texts of DBF files are given as windows-1252 bytes.

#include "genealogy/lxUnicode.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace GenFiles {

inline void putLE32(QByteArray &out, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline void putLE16(QByteArray &out, qsizetype at, uint16_t v)
{
    out[at] = char(v & 0xFF);
    out[at + 1] = char(v >> 8);
}
inline void putBE32(QByteArray &out, qsizetype at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * (3 - i))) & 0xFF);
}
inline void putBE16(QByteArray &out, qsizetype at, uint16_t v)
{
    out[at] = char(v >> 8);
    out[at + 1] = char(v & 0xFF);
}

// An FPT memo file: a 512-byte header (next free block and block size, big-endian), then blocks of
// blockSize bytes; each memo is its type (1, text) and length, big-endian, then its bytes.
class FptWriter
{
public:
    explicit FptWriter(uint16_t blockSize = 64) : FBlockSize(blockSize), FBytes(512, '\0') {}

    // Appends a memo; returns its block number.
    uint32_t add(const QByteArray &text)
    {
        while (FBytes.size() % FBlockSize != 0)
            FBytes.append('\0');
        const auto block = uint32_t(FBytes.size() / FBlockSize);
        QByteArray head(8, '\0');
        putBE32(head, 0, 1);
        putBE32(head, 4, uint32_t(text.size()));
        FBytes += head + text;
        return block;
    }

    QByteArray bytes() const
    {
        QByteArray out = FBytes;
        while (out.size() % FBlockSize != 0)
            out.append('\0');
        putBE32(out, 0, uint32_t(out.size() / FBlockSize));
        putBE16(out, 6, FBlockSize);
        return out;
    }

private:
    uint16_t FBlockSize;
    QByteArray FBytes;
};

struct DbfField {
    QByteArray Name;
    char Type; // C text, N number, M memo (block number as text)
    uint8_t Length;
};

// A DBF table. Values are given per field as bytes: text left-aligned and numbers right-aligned in
// blanks; a memo field's value is its text, stored in the memo writer.
class DbfWriter
{
public:
    explicit DbfWriter(std::vector<DbfField> fields) : FFields(std::move(fields)) {}

    bool FoxProOffsets = true; // descriptors carry their offsets (dBase writes 0 in every one)
    bool Backlink = false;     // the 263 bytes FoxPro writes after the terminator

    void add(const std::vector<QByteArray> &values, bool deleted = false)
    {
        FRows.push_back({values, deleted});
    }

    uint16_t recordSize() const
    {
        int size = 1;
        for (const DbfField &f : FFields)
            size += f.Length;
        return uint16_t(size);
    }
    uint16_t headerSize() const { return uint16_t(32 + 32 * FFields.size() + 1 + (Backlink ? 263 : 0)); }

    // The table, with its memos added to memo (which may be null when no field is a memo).
    QByteArray bytes(FptWriter *memo) const
    {
        QByteArray out(headerSize(), '\0');
        out[0] = char(memo ? 0xF5 : 0x03);
        out[1] = char(124);
        out[2] = 1;
        out[3] = 1;
        putLE32(out, 4, uint32_t(FRows.size()));
        putLE16(out, 8, headerSize());
        putLE16(out, 10, recordSize());
        uint32_t offset = 1;
        for (size_t i = 0; i < FFields.size(); ++i) {
            const qsizetype at = 32 + 32 * qsizetype(i);
            const DbfField &f = FFields[i];
            for (qsizetype c = 0; c < f.Name.size() && c < 10; ++c)
                out[at + c] = f.Name[c];
            out[at + 11] = f.Type;
            putLE32(out, at + 12, FoxProOffsets ? offset : 0);
            out[at + 16] = char(f.Length);
            offset += f.Length;
        }
        out[32 + 32 * qsizetype(FFields.size())] = 0x0D;
        for (const auto &[values, deleted] : FRows) {
            QByteArray record(recordSize(), ' ');
            record[0] = deleted ? '*' : ' ';
            qsizetype at = 1;
            for (size_t i = 0; i < FFields.size(); ++i) {
                const DbfField &f = FFields[i];
                QByteArray value = i < values.size() ? values[i] : QByteArray();
                if (f.Type == 'M')
                    value = value.isEmpty() || !memo ? QByteArray() : QByteArray::number(memo->add(value));
                value = value.left(f.Length);
                const qsizetype pad = f.Length - value.size();
                const qsizetype start = (f.Type == 'N' || f.Type == 'M') ? at + pad : at;
                for (qsizetype c = 0; c < value.size(); ++c)
                    record[start + c] = value[c];
                at += f.Length;
            }
            out += record;
        }
        out.append(char(0x1A));
        return out;
    }

private:
    std::vector<DbfField> FFields;
    std::vector<std::pair<std::vector<QByteArray>, bool>> FRows;
};

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// ---------------------------------------------------------------------------------------------------
// The older Tindlewick file set: six DBF tables with memo files, named after the ".twg" file.

struct TwgPlace {
    int Id;
    QByteArray Name, Note;
};
struct TwgFactType {
    int Id;
    QByteArray Name, Details;
};
struct TwgPerson {
    int Id;
    QByteArray Sex, Given, Surname;
};
struct TwgFamily {
    int Id, Father, Mother;
};
struct TwgChild {
    int Child, Family;
};
struct TwgEvent {
    int Type;
    QByteArray OwnerType;
    int Owner, Place;
    QByteArray PlaceType, Date, Details, Note;
};

struct TwgSet {
    std::vector<TwgPlace> Places;
    std::vector<TwgFactType> FactTypes;
    std::vector<TwgPerson> People;
    std::vector<TwgFamily> Families;
    std::vector<TwgChild> Children;
    std::vector<TwgEvent> Events;
    std::vector<int> DeletedPeople; // positions in People written as deleted records
    bool FoxProOffsets = true;

    static QByteArray num(int v) { return QByteArray::number(v); }

    // The six tables (and their memo files) as name suffix -> bytes.
    std::vector<std::pair<QString, QByteArray>> files() const
    {
        std::vector<std::pair<QString, QByteArray>> out;
        auto put = [&](const char *suffix, DbfWriter &table, bool memo) {
            FptWriter fpt;
            table.FoxProOffsets = FoxProOffsets;
            out.push_back({QString::fromLatin1(suffix) + QStringLiteral(".dbf"), table.bytes(memo ? &fpt : nullptr)});
            if (memo)
                out.push_back({QString::fromLatin1(suffix) + QStringLiteral(".fpt"), fpt.bytes()});
        };
        DbfWriter p({{"PLACEID", 'N', 10}, {"NAME", 'C', 120}, {"NOTE", 'M', 10}});
        for (const TwgPlace &r : Places)
            p.add({num(r.Id), r.Name, r.Note});
        put("_P", p, true);
        DbfWriter t({{"FACTTYPEID", 'N', 10}, {"NAME", 'C', 40}, {"DETAILS", 'M', 10}});
        for (const TwgFactType &r : FactTypes)
            t.add({num(r.Id), r.Name, r.Details});
        put("_T", t, true);
        DbfWriter i({{"PERSONID", 'N', 10}, {"SEX", 'C', 1}, {"GIVEN", 'C', 60}, {"SURNAME", 'C', 40}});
        for (size_t k = 0; k < People.size(); ++k) {
            const TwgPerson &r = People[k];
            const bool deleted = std::find(DeletedPeople.begin(), DeletedPeople.end(), int(k)) != DeletedPeople.end();
            i.add({num(r.Id), r.Sex, r.Given, r.Surname}, deleted);
        }
        put("_I", i, false);
        DbfWriter f({{"FAMILYID", 'N', 10}, {"FATHERID", 'N', 10}, {"MOTHERID", 'N', 10}});
        for (const TwgFamily &r : Families)
            f.add({num(r.Id), num(r.Father), num(r.Mother)});
        put("_F", f, false);
        DbfWriter c({{"CHILDID", 'N', 10}, {"FAMILYID", 'N', 10}});
        for (const TwgChild &r : Children)
            c.add({num(r.Child), num(r.Family)});
        put("_C", c, false);
        DbfWriter e({{"EVENTID", 'N', 10}, {"EVENTTYPE", 'N', 10}, {"OWNERTYPE", 'C', 1}, {"OWNERID", 'N', 10},
                     {"PLACEID", 'N', 10}, {"PLACETYPE", 'C', 1}, {"DATE", 'C', 40}, {"DETAILS", 'M', 10},
                     {"NOTE", 'M', 10}});
        int eventID = 0;
        for (const TwgEvent &r : Events)
            e.add({num(++eventID), num(r.Type), r.OwnerType, num(r.Owner), num(r.Place), r.PlaceType, r.Date, r.Details,
                   r.Note});
        put("_E", e, true);
        return out;
    }

    // Writes the set beside dir/base.twg (the .twg file itself is empty); returns the .twg path. With
    // upperCase, every name is upper case (as sets copied from Windows often are).
    QString write(const QString &dir, const QString &base, bool upperCase = false) const
    {
        auto name = [&](QString n) { return upperCase ? n.toUpper() : n; };
        const QString twg = QDir(dir).filePath(name(base + QStringLiteral(".twg")));
        writeFile(twg, QByteArray());
        for (const auto &[suffix, bytes] : files())
            writeFile(QDir(dir).filePath(name(base + suffix)), bytes);
        return twg;
    }
};

// ---------------------------------------------------------------------------------------------------
// The SQLite generation. Values are bound as given: a test may put any type in any column.

using SqlValue = std::optional<std::variant<int64_t, double, std::string, QByteArray>>; // nullopt = NULL

struct TwgcDatabase {
    struct Row {
        std::vector<SqlValue> Values;
    };
    std::vector<Row> Places;    // PlaceID, PlaceType, Name, Latitude, Longitude
    std::vector<Row> FactTypes; // FactTypeID, Name
    std::vector<Row> People;    // PersonID, Sex
    std::vector<Row> Names;     // OwnerID, Given, Surname, IsPrimary
    std::vector<Row> Families;  // FamilyID, FatherID, MotherID
    std::vector<Row> Children;  // ChildID, FamilyID
    std::vector<Row> Events;    // EventID, EventType, OwnerType, OwnerID, PlaceID, Date, Details, Note
    bool WithChildTable = true;
    int PageSize = 0; // 0: SQLite's default; small pages make small files (fuzzing seeds)
    // Extra statements run after the tables are filled (views, triggers, damage).
    std::vector<std::string> Extra;

    static SqlValue I(int64_t v) { return v; }
    static SqlValue T(const char *utf8) { return std::string(utf8); }

    static void exec(sqlite3 *db, const std::string &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(sql + ": " + message);
        }
    }

    static void insert(sqlite3 *db, const char *table, const char *columns, int count, const std::vector<Row> &rows)
    {
        std::string sql = std::string("INSERT INTO ") + table + "(" + columns + ") VALUES (";
        for (int i = 0; i < count; ++i)
            sql += i ? ",?" : "?";
        sql += ")";
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql);
        for (const Row &row : rows) {
            sqlite3_reset(statement);
            for (int i = 0; i < count; ++i) {
                const SqlValue v = size_t(i) < row.Values.size() ? row.Values[size_t(i)] : SqlValue();
                if (!v)
                    sqlite3_bind_null(statement, i + 1);
                else if (auto *n = std::get_if<int64_t>(&*v))
                    sqlite3_bind_int64(statement, i + 1, *n);
                else if (auto *d = std::get_if<double>(&*v))
                    sqlite3_bind_double(statement, i + 1, *d);
                else if (auto *s = std::get_if<std::string>(&*v))
                    sqlite3_bind_text(statement, i + 1, s->c_str(), int(s->size()), SQLITE_TRANSIENT);
                else {
                    const QByteArray &b = std::get<QByteArray>(*v);
                    sqlite3_bind_blob(statement, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                }
            }
            if (sqlite3_step(statement) != SQLITE_DONE)
                throw std::runtime_error(sql);
        }
        sqlite3_finalize(statement);
    }

    // Creates the database at path (replacing any file there). The tables carry more columns than
    // the reader reads, text columns collated TWNOCASE and indexes on them, and statistics, so that
    // the planner reads fact types through their name index, in the collation's order.
    void write(const QString &path) const
    {
        QFile::remove(path);
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("cannot create " + path.toStdString());
        sqlite3_create_collation_v2(db, "TWNOCASE", SQLITE_UTF16LE, nullptr, CompareTWNOCASE, nullptr);
        try {
            if (PageSize)
                exec(db, "PRAGMA page_size=" + std::to_string(PageSize));
            exec(db, "BEGIN");
            exec(db, "CREATE TABLE PlaceTable(PlaceID INTEGER PRIMARY KEY, PlaceType INT, Name TEXT COLLATE TWNOCASE, "
                     "Abbrev TEXT, Normalized TEXT, Latitude INT, Longitude INT, LatLongExact INT, MasterID INT, "
                     "Note TEXT)");
            exec(db, "CREATE INDEX idxPlaceName ON PlaceTable(Name)");
            exec(db, "CREATE TABLE FactTypeTable(FactTypeID INTEGER PRIMARY KEY, OwnerType INT, Name TEXT COLLATE "
                     "TWNOCASE, Abbrev TEXT, GedcomTag TEXT, UseValue INT, UseDate INT, UsePlace INT, Sentence TEXT)");
            exec(db, "CREATE INDEX idxFactTypeName ON FactTypeTable(Name)");
            exec(db, "CREATE TABLE PersonTable(PersonID INTEGER PRIMARY KEY, UniqueID TEXT, Sex INT, EditDate REAL, "
                     "ParentID INT, SpouseID INT, Color INT, Living INT, Note TEXT)");
            exec(db, "CREATE TABLE NameTable(NameID INTEGER PRIMARY KEY, OwnerID INT, Surname TEXT COLLATE TWNOCASE, "
                     "Given TEXT COLLATE TWNOCASE, Prefix TEXT, Suffix TEXT, Nickname TEXT, NameType INT, Date TEXT, "
                     "IsPrimary INT)");
            exec(db, "CREATE INDEX idxSurname ON NameTable(Surname)");
            exec(db, "CREATE INDEX idxNameOwnerID ON NameTable(OwnerID)");
            exec(db, "CREATE TABLE FamilyTable(FamilyID INTEGER PRIMARY KEY, FatherID INT, MotherID INT, ChildID INT, "
                     "HusbOrder INT, WifeOrder INT, Note TEXT)");
            if (WithChildTable)
                exec(db, "CREATE TABLE ChildTable(RecID INTEGER PRIMARY KEY, ChildID INT, FamilyID INT, RelFather INT, "
                         "RelMother INT, ChildOrder INT)");
            exec(db, "CREATE TABLE EventTable(EventID INTEGER PRIMARY KEY, EventType INT, OwnerType INT, OwnerID INT, "
                     "FamilyID INT, PlaceID INT, SiteID INT, Date TEXT, SortDate INT, IsPrimary INT, Details TEXT, "
                     "Note TEXT)");
            insert(db, "PlaceTable", "PlaceID, PlaceType, Name, Latitude, Longitude", 5, Places);
            insert(db, "FactTypeTable", "FactTypeID, Name", 2, FactTypes);
            insert(db, "PersonTable", "PersonID, Sex", 2, People);
            insert(db, "NameTable", "OwnerID, Given, Surname, IsPrimary", 4, Names);
            insert(db, "FamilyTable", "FamilyID, FatherID, MotherID", 3, Families);
            if (WithChildTable)
                insert(db, "ChildTable", "ChildID, FamilyID", 2, Children);
            insert(db, "EventTable", "EventID, EventType, OwnerType, OwnerID, PlaceID, Date, Details, Note", 8, Events);
            for (const std::string &sql : Extra)
                exec(db, sql);
            exec(db, "COMMIT");
            exec(db, "ANALYZE");
            if (PageSize)
                exec(db, "VACUUM");
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
        sqlite3_close_v2(db);
    }
};

// A Tindlewick coded date ("D", "R", "Q") from its parts, as the SQLite generation stores it:
// kind, modifier, then sign, year, month, day and the double-dating mark of each part, each part
// followed by its qualifier.
inline std::string TindleCode(char kind, char modifier, int year1, int month1, int day1, char qualifier1 = '.',
                              int year2 = 0, int month2 = 0, int day2 = 0, char qualifier2 = '.',
                              bool double1 = false, bool double2 = false)
{
    auto part = [](int year, int month, int day, bool dd) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%c%04d%02d%02d%c", year < 0 ? '-' : '+', year < 0 ? -year : year, month,
                      day, dd ? '/' : '.');
        return std::string(buffer);
    };
    return std::string(1, kind) + modifier + part(year1, month1, day1, double1) + qualifier1 +
           part(year2, month2, day2, double2) + qualifier2;
}

} // namespace GenFiles
