// A DBF table with its FPT memo file, read value by value as the file-set reader reads it, and the
// same table given to the file-set reader for each of its six tables. The input is the table's
// length (4 bytes, little-endian, taken modulo what follows), the table, then the memo file.

#include "FuzzAppInit.h"

#include "common/GenFiles.h"
#include "genealogy/Tindlewick3Reader.h"

#include <QBuffer>

namespace {

QByteArray pack(const QByteArray &table, const QByteArray &memo)
{
    QByteArray out(4, '\0');
    GenFiles::putLE32(out, 0, uint32_t(table.size()));
    return out + table + memo;
}

// A table with its memo file: the table first, since writing it fills the memo file.
QByteArray pack(const GenFiles::DbfWriter &table, GenFiles::FptWriter &memo)
{
    const QByteArray tableBytes = table.bytes(&memo);
    return pack(tableBytes, memo.bytes());
}

std::unique_ptr<QIODevice> device(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

void addSeeds(TFuzzSeedList &out)
{
    using namespace GenFiles;
    TwgSet set;
    set.Places = {{1, "Provo, Utah", "text\fN40.5\fW111.8"}, {2, "S\xe3o Paulo", "\fS23.5"}};
    set.FactTypes = {{1, "Birth", "<name> was born <date> <place>."}, {6, "Marriage", "<couple> <b>wed</b>"}};
    set.People = {{1, "M", "Jo\xe9l", "Smith"}, {2, "F", "Mary", "Jones"}, {3, "", "Kid", "Smith"}};
    set.DeletedPeople = {2};
    set.Families = {{10, 1, 2}};
    set.Children = {{3, 10}};
    set.Events = {{1, "P", 1, 1, "", "D11900010500119100000000", "born\x8dhere", "a\x1a\x1anote"},
                  {6, "F", 10, 3, "T", "Tabt 1920", "", ""},
                  {1, "P", 3, 2, "", "D01900000051191000000000", "", ""}};
    for (const bool foxPro : {true, false}) {
        set.FoxProOffsets = foxPro;
        const auto files = set.files();
        for (size_t i = 0; i < files.size(); ++i) {
            if (!files[i].first.endsWith(QStringLiteral(".dbf")))
                continue;
            const bool memo = i + 1 < files.size() && files[i + 1].first.endsWith(QStringLiteral(".fpt"));
            out.push_back({QStringLiteral("%1%2.bin").arg(foxPro ? "fox" : "dbase", files[i].first.left(2)),
                           pack(files[i].second, memo ? files[i + 1].second : QByteArray())});
        }
    }
    // A table with the 263-byte backlink after its descriptors.
    DbfWriter backlink({{"NAME", 'C', 10}, {"NOTE", 'M', 10}});
    backlink.Backlink = true;
    backlink.add({"x", "memo text"});
    FptWriter memo(512);
    out.push_back({QStringLiteral("backlink.bin"), pack(backlink, memo)});
    // A table in windows-1251 whose descriptors hold memory addresses and names with bytes after their NUL,
    // and one in DOS 866 with its fields stored out of order.
    DbfWriter cyrillic({{QByteArray("NAME\0\x7f\x01", 7), 'C', 12}, {"NOTE", 'M', 10}});
    cyrillic.LanguageDriver = 0xC9;
    cyrillic.StoredOffsets = {0x0041F2A0u, 0x0041F2C0u};
    cyrillic.add({"\xe0\xec\xe1\xf3\xeb", "\xe0\xec\x8d\xe1"});
    FptWriter cyrillicMemo;
    out.push_back({QStringLiteral("cp1251.bin"), pack(cyrillic, cyrillicMemo)});
    DbfWriter dos({{"GIVEN", 'C', 6}, {"SURNAME", 'C', 6}});
    dos.LanguageDriver = 0x65;
    dos.StoredOffsets = {7, 1};
    dos.add({"\x8f\xf1\xe2\xe0", "\x8f\xf1"});
    out.push_back({QStringLiteral("cp866.bin"), pack(dos.bytes(nullptr), {})});
    // Many records naming one long memo block: read once, not once a record. (Small enough that the
    // fuzzer's inputs made from it stay quick to read.)
    DbfWriter shared({{"NOTE", 'M', 10}});
    shared.ShareMemos = true;
    const QByteArray longMemo = QByteArray("a memo that many records name\x8d\n").repeated(500);
    for (int i = 0; i < 800; ++i)
        shared.add({longMemo});
    FptWriter sharedMemo;
    out.push_back({QStringLiteral("memo-block-shared.bin"), pack(shared, sharedMemo)});
    // Memo blocks that overlap one another, every record naming a block of its own: one long block
    // holding the others, and lengths that claim more than the file, running on to its end.
    for (const auto &[damage, name] : {std::pair{MemoDamage::OneLongBlock, "memo-blocks-inside-one.bin"},
                                       std::pair{MemoDamage::LengthsPastTheEnd, "memo-lengths-past-end.bin"}}) {
        DbfWriter overlapping({{"DETAILS", 'M', 10}, {"NOTE", 'M', 10}});
        for (int i = 0; i < 120; ++i)
            overlapping.add({"details " + QByteArray::number(i), "note " + QByteArray::number(i)});
        FptWriter overlappingMemo;
        overlappingMemo.Damage = damage;
        out.push_back({QString::fromLatin1(name), pack(overlapping, overlappingMemo)});
    }
    // Visual FoxPro: memo fields of four bytes holding the block number in binary.
    DbfWriter visual({{"NAME", 'C', 10}, {"NOTE", 'M', 10}});
    visual.VisualFoxPro = true;
    visual.add({"x", "a visual memo"});
    visual.add({"y", ""});
    FptWriter visualMemo;
    out.push_back({QStringLiteral("visual-foxpro.bin"), pack(visual, visualMemo)});
    // Memo pointers that miss their texts: into the header of a memo file of one-byte blocks, one byte on,
    // and negative.
    for (const auto &[move, name] : {std::pair{+[](int64_t b) { return 1 + b % 7; }, "memo-pointers-into-header.bin"},
                                     std::pair{+[](int64_t b) { return b + 1; }, "memo-pointers-one-byte-on.bin"},
                                     std::pair{+[](int64_t b) { return -b; }, "memo-pointers-negative.bin"}}) {
        DbfWriter moved({{"NOTE", 'M', 10}});
        moved.MemoPointers = move;
        for (int i = 0; i < 4; ++i)
            moved.add({"note " + QByteArray::number(i)});
        FptWriter movedMemo(1);
        out.push_back({QString::fromLatin1(name), pack(moved, movedMemo)});
    }
    // A table cut short inside its third record.
    DbfWriter cut({{"NAME", 'C', 10}});
    for (int i = 0; i < 5; ++i)
        cut.add({"name " + QByteArray::number(i)});
    out.push_back({QStringLiteral("table-cut-short.bin"), pack(cut.bytes(nullptr).left(cut.headerSize() + 25), {})});
}

TFuzzSeeds seeds(addSeeds);

// The file-set reader with the fuzzed table standing for every table of the set.
class TFuzzSetReader : public TTindlewick3Reader
{
public:
    TFuzzSetReader(TGenDatabase *database, QByteArray table, QByteArray memo)
        : TTindlewick3Reader(database), FTable(std::move(table)), FMemo(std::move(memo))
    {
    }

protected:
    std::unique_ptr<TFoxProDatabase> OpenTable(const QString &suffix) override
    {
        return std::make_unique<TFoxProDatabase>(device(FTable), device(FMemo), suffix);
    }

private:
    QByteArray FTable, FMemo;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const QByteArray bytes = FuzzBytes(data + 4, size - 4);
    const uint32_t claimed = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                             uint32_t(data[3]) << 24;
    const qsizetype split = qsizetype(claimed % uint32_t(bytes.size() + 1));
    const QByteArray table = bytes.left(split), memo = bytes.mid(split);

    try {
        TFoxProDatabase db(device(table), device(memo));
        for (const char16_t *name : {u"PLACEID", u"NAME", u"NOTE", u"DATE"})
            (void)db.FieldIndex(name);
        for (db.SetRecNo(0); !db.Eof(); db.Next()) {
            (void)db.Deleted();
            for (int f = 0; f < db.FieldCount; ++f) {
                (void)db.AsString(f);
                (void)db.AsInteger(f);
                (void)db.MemoAsString(f);
            }
        }
    } catch (const std::exception &) {
        // a table shorter than its header: the reader reports it
    }

    TGenDatabase model;
    model.OnError = [](TGenDatabase *, const QString &) {};
    TFuzzSetReader reader(&model, table, memo);
    (void)reader.Read(QStringLiteral("fuzz.twg"));
    model.Cleanup();
    return 0;
}
