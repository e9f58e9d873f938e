#pragma once
// The generator of the binary genealogy files for tests, benchmarks and fuzzing seeds, written from the
// formats' public descriptions: DBF tables with FPT memo files (and the Tindlewick file sets made of
// them), Tindlewick SQLite databases and Family Tree Maker compound files. Texts of DBF files are given
// as bytes of the table's code page (windows-1252 unless its language driver names another). GEDCOM
// files come from common/GenealogyFiles.h.

#include "genealogy/lxUnicode.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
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

// Memo blocks that overlap one another, as only a damaged or crafted memo file has them.
enum class MemoDamage {
    None,
    // The first memo's length reaches the end of the file, and its text (no NUL in it) covers every
    // other block: each of those lies inside it, its length word being text that claims far more than
    // the file holds.
    OneLongBlock,
    // Every memo's length claims 2 GB, and nothing in the blocks (no NUL) ends a text that runs on: each
    // memo runs to the end of the file.
    LengthsPastTheEnd,
};

// An FPT memo file: a 512-byte header (next free block and block size, big-endian), then blocks of
// blockSize bytes; each memo is its type (1, text) and length, big-endian, then its bytes.
class FptWriter
{
public:
    explicit FptWriter(uint16_t blockSize = 64) : FBlockSize(blockSize), FBytes(512, '\0') {}

    MemoDamage Damage = MemoDamage::None;

    // Appends a memo; returns its block number.
    uint32_t add(const QByteArray &text)
    {
        while (FBytes.size() % FBlockSize != 0)
            FBytes.append('\0');
        const auto block = uint32_t(FBytes.size() / FBlockSize);
        FStarts.push_back(FBytes.size());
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
        if (Damage == MemoDamage::OneLongBlock && !FStarts.empty()) {
            const qsizetype first = FStarts.front();
            const QByteArray filler("a memo that the others lie inside ");
            for (qsizetype at = first + 8; at < out.size(); ++at)
                out[at] = filler[(at - first - 8) % filler.size()];
            putBE32(out, first + 4, uint32_t(out.size() - first - 8));
        } else if (Damage == MemoDamage::LengthsPastTheEnd) {
            for (qsizetype at = 512; at < out.size(); ++at)
                if (out[at] == '\0')
                    out[at] = ' ';
            for (const qsizetype start : FStarts) {
                putBE32(out, start, 0x01010101);
                putBE32(out, start + 4, 0x7F7F7F7F);
            }
        }
        return out;
    }

private:
    uint16_t FBlockSize;
    QByteArray FBytes;
    std::vector<qsizetype> FStarts; // where each memo begins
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
    uint8_t LanguageDriver = 0; // header byte 29: the code page the texts are written in (0: none named)
    // When not empty, what descriptor i stores as its offset instead of the real one (dBase IV writers
    // leave memory addresses there); the records are laid out by the lengths all the same.
    std::vector<uint32_t> StoredOffsets;
    // Records whose memos have the same text name one block for it, as a damaged or crafted table may:
    // every record then reads the same block.
    bool ShareMemos = false;
    // A Visual FoxPro table: version byte 0x30, the 263-byte backlink, and memo fields of four bytes
    // holding the block number in binary, little-endian (whatever length the field list gives them).
    bool VisualFoxPro = false;
    // When set, what a memo field stores in place of the block its text was written at: the pointers of
    // a damaged table, which miss their texts.
    std::function<int64_t(int64_t block)> MemoPointers;

    void add(const std::vector<QByteArray> &values, bool deleted = false)
    {
        FRows.push_back({values, deleted});
    }

    uint8_t length(const DbfField &f) const { return VisualFoxPro && f.Type == 'M' ? 4 : f.Length; }
    uint16_t recordSize() const
    {
        int size = 1;
        for (const DbfField &f : FFields)
            size += length(f);
        return uint16_t(size);
    }
    uint16_t headerSize() const
    {
        return uint16_t(32 + 32 * FFields.size() + 1 + (Backlink || VisualFoxPro ? 263 : 0));
    }

    // The table, with its memos added to memo (which may be null when no field is a memo).
    QByteArray bytes(FptWriter *memo) const
    {
        QByteArray out(headerSize(), '\0');
        out[0] = char(VisualFoxPro ? 0x30 : memo ? 0xF5 : 0x03);
        if (VisualFoxPro && memo)
            out[28] = 0x02; // the table has a memo file
        out[1] = char(124);
        out[2] = 1;
        out[3] = 1;
        putLE32(out, 4, uint32_t(FRows.size()));
        putLE16(out, 8, headerSize());
        putLE16(out, 10, recordSize());
        out[29] = char(LanguageDriver);
        uint32_t offset = 1;
        for (size_t i = 0; i < FFields.size(); ++i) {
            const qsizetype at = 32 + 32 * qsizetype(i);
            const DbfField &f = FFields[i];
            for (qsizetype c = 0; c < f.Name.size() && c < 10; ++c)
                out[at + c] = f.Name[c];
            out[at + 11] = f.Type;
            putLE32(out, at + 12, i < StoredOffsets.size() ? StoredOffsets[i] : FoxProOffsets ? offset : 0);
            out[at + 16] = char(length(f));
            offset += length(f);
        }
        out[32 + 32 * qsizetype(FFields.size())] = 0x0D;
        std::map<QByteArray, uint32_t> blocks; // memo text -> its block, when shared
        auto memoBlock = [&](const QByteArray &text) {
            if (!ShareMemos)
                return memo->add(text);
            const auto found = blocks.find(text);
            return found != blocks.end() ? found->second : blocks[text] = memo->add(text);
        };
        for (const auto &[values, deleted] : FRows) {
            QByteArray record(recordSize(), ' ');
            record[0] = deleted ? '*' : ' ';
            qsizetype at = 1;
            for (size_t i = 0; i < FFields.size(); ++i) {
                const DbfField &f = FFields[i];
                const uint8_t fieldLength = length(f);
                QByteArray value = i < values.size() ? values[i] : QByteArray();
                if (f.Type == 'M') {
                    int64_t block = value.isEmpty() || !memo ? 0 : memoBlock(value);
                    if (block != 0 && MemoPointers)
                        block = MemoPointers(block);
                    if (VisualFoxPro) {
                        value = QByteArray(4, '\0');
                        putLE32(value, 0, uint32_t(block));
                    } else
                        value = block == 0 ? QByteArray() : QByteArray::number(qlonglong(block));
                }
                value = value.left(fieldLength);
                const qsizetype pad = fieldLength - value.size();
                const qsizetype start = (f.Type == 'N' || f.Type == 'M') ? at + pad : at;
                for (qsizetype c = 0; c < value.size(); ++c)
                    record[start + c] = value[c];
                at += fieldLength;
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
    MemoDamage EventMemoDamage = MemoDamage::None; // of the events' memo file
    // Events whose memos have the same text name one block for it (see DbfWriter::ShareMemos).
    bool ShareEventMemos = false;
    // Every table written as Visual FoxPro writes it (see DbfWriter::VisualFoxPro).
    bool VisualFoxPro = false;
    uint16_t MemoBlockSize = 64; // of every memo file
    // The events' memo pointers, when they miss their texts (see DbfWriter::MemoPointers).
    std::function<int64_t(int64_t block)> EventMemoPointers;

    static QByteArray num(int v) { return QByteArray::number(v); }

    // The six tables (and their memo files) as name suffix -> bytes.
    std::vector<std::pair<QString, QByteArray>> files() const
    {
        std::vector<std::pair<QString, QByteArray>> out;
        auto put = [&](const char *suffix, DbfWriter &table, bool memo) {
            FptWriter fpt(MemoBlockSize);
            const bool events = QByteArrayView(suffix) == "_E";
            if (events)
                fpt.Damage = EventMemoDamage;
            table.FoxProOffsets = FoxProOffsets;
            table.VisualFoxPro = VisualFoxPro;
            table.ShareMemos = ShareEventMemos && events;
            if (events)
                table.MemoPointers = EventMemoPointers;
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
        char buffer[40]; // room for any int, so a test's odd value is written whole
        std::snprintf(buffer, sizeof buffer, "%c%04d%02d%02d%c", year < 0 ? '-' : '+', year < 0 ? -year : year, month,
                      day, dd ? '/' : '.');
        return std::string(buffer);
    };
    return std::string(1, kind) + modifier + part(year1, month1, day1, double1) + qualifier1 +
           part(year2, month2, day2, double2) + qualifier2;
}


// ---------------------------------------------------------------------------------------------------
// Compound (OLE2) files and the Family Tree Maker streams in them.

// A compound file holding the given streams in its root storage, written by libgsf. Streams under
// 4,096 bytes go to the mini-stream, larger ones to the file's own sectors.
inline QByteArray compoundFile(const std::vector<std::pair<std::string, QByteArray>> &streams)
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
    GsfOutput *sink = gsf_output_memory_new();
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    for (const auto &[name, data] : streams) {
        GsfOutput *child = gsf_outfile_new_child(ole, name.c_str(), FALSE);
        gsf_output_write(child, size_t(data.size()), reinterpret_cast<const guint8 *>(data.constData()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    const QByteArray out(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink))),
                         qsizetype(gsf_output_size(sink)));
    g_object_unref(sink); // closed with the compound file
    return out;
}

// The IND.DB stream (128-byte individual records) and the AUX.DB stream (64-byte records: families,
// fact definitions and chains of 50 data bytes) of a Family Tree Maker file. Record 0 of each is
// left empty; every builder appends records and returns the number of the first.
struct FtmFile {
    QByteArray Ind = QByteArray(128, '\0');
    QByteArray Aux = QByteArray(64, '\0');
    bool WithInd = true;
    bool WithAux = true;

    // Packed dates: the year in the upper half; month, day and kind in the lower.
    static uint32_t date(int year, int month, int day, int kind)
    {
        return uint32_t(year) << 16 | uint32_t(month) << 9 | uint32_t(day) << 3 | uint32_t(kind);
    }
    static uint32_t yearSpan(int from, int to) { return uint32_t(from) << 20 | uint32_t(to) << 4 | 4; }

    uint32_t auxRecord()
    {
        Aux.append(QByteArray(64, '\0'));
        return uint32_t(Aux.size() / 64 - 1);
    }
    void aux32(uint32_t n, int at, uint32_t v) { putLE32(Aux, qsizetype(n) * 64 + at, v); }
    void aux16(uint32_t n, int at, uint16_t v) { putLE16(Aux, qsizetype(n) * 64 + at, v); }
    void aux8(uint32_t n, int at, uint8_t v) { Aux[qsizetype(n) * 64 + at] = char(v); }
    void ind32(uint32_t n, int at, uint32_t v) { putLE32(Ind, qsizetype(n) * 128 + at, v); }
    void ind16(uint32_t n, int at, uint16_t v) { putLE16(Ind, qsizetype(n) * 128 + at, v); }

    // A chained datum: 50 bytes a record, the next record in dword 0, the total length in the first
    // record's dword 4.
    uint32_t chain(const QByteArray &datum)
    {
        if (datum.isEmpty())
            return 0;
        uint32_t first = 0, previous = 0;
        for (qsizetype at = 0; at < datum.size(); at += 50) {
            const uint32_t n = auxRecord();
            const QByteArray piece = datum.mid(at, 50);
            Aux.replace(qsizetype(n) * 64 + 8, piece.size(), piece);
            if (previous)
                aux32(previous, 0, n);
            else {
                first = n;
                aux32(n, 4, uint32_t(datum.size()));
            }
            previous = n;
        }
        return first;
    }
    static QByteArray utf16(const QString &text)
    {
        QByteArray out;
        for (QChar c : text) {
            out.append(char(c.unicode() & 0xFF));
            out.append(char(c.unicode() >> 8));
        }
        return out;
    }
    uint32_t text(const QString &value) { return chain(utf16(value)); }

    uint32_t factDefinition(uint16_t code, const QString &name)
    {
        const uint32_t nameChain = text(name);
        const uint32_t n = auxRecord();
        aux8(n, 0, 'F');
        aux8(n, 1, 'L');
        aux16(n, 6, code);
        aux32(n, 14, nameChain);
        aux8(n, 59, 198);
        return n;
    }

    // An individual: the first 19 characters of the name in the record, the rest chained. sex 1 male,
    // 2 female.
    uint32_t person(const QString &name, int sex, uint16_t moreFlags = 0)
    {
        Ind.append(QByteArray(128, '\0'));
        const uint32_t n = uint32_t(Ind.size() / 128 - 1);
        const QByteArray head = utf16(name.left(19));
        Ind.replace(qsizetype(n) * 128 + 86, head.size(), head);
        if (name.size() > 19)
            ind32(n, 24, text(name.mid(19)));
        ind16(n, 76, uint16_t(sex << 5 | moreFlags));
        return n;
    }

    // The AUX records an individual's facts live in, made on first use.
    uint32_t a(uint32_t person, int which)
    {
        const int at = which == 1 ? 28 : which == 2 ? 32 : which == 3 ? 40 : 124;
        const qsizetype pos = qsizetype(person) * 128 + at;
        uint32_t n = uint32_t(uchar(Ind[pos])) | uint32_t(uchar(Ind[pos + 1])) << 8 |
                     uint32_t(uchar(Ind[pos + 2])) << 16 | uint32_t(uchar(Ind[pos + 3])) << 24;
        if (!n) {
            n = auxRecord();
            ind32(person, at, n);
        }
        return n;
    }
    uint32_t a4Link(uint32_t person, int at)
    {
        const uint32_t a4 = a(person, 4);
        const qsizetype pos = qsizetype(a4) * 64 + at;
        uint32_t n = uint32_t(uchar(Aux[pos])) | uint32_t(uchar(Aux[pos + 1])) << 8 |
                     uint32_t(uchar(Aux[pos + 2])) << 16 | uint32_t(uchar(Aux[pos + 3])) << 24;
        if (!n) {
            n = auxRecord();
            aux32(a4, at, n);
        }
        return n;
    }
    // Birth (fact -1), death (fact 0) and numbered facts 1 to 13 of an individual.
    void fact(uint32_t person, int k, uint32_t date1, uint32_t date2, const QString &place)
    {
        const uint32_t placeChain = place.isEmpty() ? 0 : text(place);
        const uint32_t a5 = a4Link(person, 0);
        if (k <= 0) {
            ind32(person, k < 0 ? 0 : 4, date1);
            ind32(person, k < 0 ? 8 : 12, placeChain);
            aux32(a5, k < 0 ? 0 : 4, date2);
            return;
        }
        const uint32_t holder = a(person, k <= 7 ? 1 : 2);
        aux32(holder, k <= 7 ? 4 * (k - 1) : 4 * (k - 8), date1);
        aux32(holder, k <= 7 ? 28 + 4 * (k - 1) : 24 + 4 * (k - 8), placeChain);
        if (k <= 11)
            aux32(a5, 8 + 4 * (k - 1), date2);
        else
            aux32(a4Link(person, 4), 4 * (k - 12), date2);
    }
    void deathDescription(uint32_t person, const QString &value) { aux32(a(person, 3), 8, text(value)); }

    struct Fact {
        uint32_t Date1 = 0, Date2 = 0;
        QString Text;
        uint8_t SubCode = 0;
    };
    // A list of further facts: (code, facts) entries of 6 bytes, 2 bytes skipped before entries 0, 8, ...
    uint32_t factList(const std::vector<std::pair<uint16_t, std::vector<Fact>>> &entries)
    {
        QByteArray list;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i % 8 == 0)
                list.append(2, '\0');
            QByteArray records;
            for (const Fact &f : entries[i].second) {
                QByteArray r(17, '\0');
                putLE32(r, 0, f.Date1);
                putLE32(r, 4, f.Date2);
                putLE32(r, 8, f.Text.isEmpty() ? 0 : text(f.Text));
                r[16] = char(f.SubCode);
                records += r;
            }
            QByteArray e(6, '\0');
            putLE16(e, 0, entries[i].first);
            putLE32(e, 2, chain(records));
            list += e;
        }
        return chain(list);
    }
    void moreFacts(uint32_t person, const std::vector<std::pair<uint16_t, std::vector<Fact>>> &entries)
    {
        const uint32_t list = factList(entries);
        aux32(a(person, 4), 8, list);
    }

    // A family: its F1 record (kind "s") and F2; F3 only when it has further facts.
    struct Family {
        uint32_t F1 = 0, F2 = 0;
    };
    Family family(uint32_t spouse1, uint32_t spouse2, std::vector<uint32_t> children = {}, uint8_t status = 0)
    {
        QByteArray more;
        for (size_t i = 4; i < children.size(); ++i) {
            QByteArray d(4, '\0');
            putLE32(d, 0, children[i]);
            more += d;
        }
        const uint32_t moreChain = chain(more);
        Family f;
        f.F2 = auxRecord();
        f.F1 = auxRecord();
        aux32(f.F1, 0, spouse1);
        aux32(f.F1, 4, spouse2);
        for (size_t i = 0; i < children.size() && i < 4; ++i)
            aux32(f.F1, 8 + 4 * int(i), children[i]);
        aux32(f.F1, 48, f.F2);
        aux32(f.F1, 52, moreChain);
        aux8(f.F1, 56, status);
        aux8(f.F1, 59, 's');
        return f;
    }
    // Relationship begin (0), end (1) and marriage fact (2) of a family.
    void familyFact(const Family &f, int which, uint32_t date1, uint32_t date2, const QString &place)
    {
        const uint32_t placeChain = place.isEmpty() ? 0 : text(place);
        aux32(f.F1, 24 + 4 * which, date1);
        aux32(f.F2, 44 + 4 * which, date2);
        if (which == 2)
            aux32(f.F2, 0, placeChain);
        else
            aux32(f.F1, 36 + 4 * which, placeChain);
    }
    // The family's further facts, through an F3 record whose number is split over F2 and F1.
    void familyMoreFacts(const Family &f, const std::vector<std::pair<uint16_t, std::vector<Fact>>> &entries)
    {
        const uint32_t list = factList(entries);
        const uint32_t f3 = auxRecord();
        aux32(f3, 8, list);
        aux16(f.F2, 56, uint16_t(f3 >> 8));
        aux16(f.F1, 57, uint16_t(f3 & 0xFF));
        aux8(f.F1, 59, 's'); // word 57 reaches into byte 58 only, but keep the kind whatever it held
    }

    QByteArray bytes() const
    {
        std::vector<std::pair<std::string, QByteArray>> streams;
        if (WithInd)
            streams.push_back({"IND.DB", Ind});
        if (WithAux)
            streams.push_back({"AUX.DB", Aux});
        streams.push_back({"GENERAL.DB", QByteArray(64, '\0')});
        return compoundFile(streams);
    }
};

// A stand-in for the Legacy reader's Jet helper that never falls silent and never finishes in time:
// it prints one byte every half second for half a minute, then creates finishedMarker. A reader that
// ends it early leaves no marker.
inline bool WriteTricklingJetHelper(const QString &path, const QString &finishedMarker)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QStringLiteral("#!/bin/sh\ni=0\nwhile [ $i -lt 60 ]; do printf R; sleep 0.5; i=$((i+1)); done\n"
                           "touch '%1'\n")
                .arg(finishedMarker)
                .toUtf8());
    f.close();
    return f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

} // namespace GenFiles
