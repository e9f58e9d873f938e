#pragma once
// A small read-only reader of one DBF table (dBase/FoxPro) and the FPT memo file beside it: the
// header, the field descriptors, records read one at a time by position, and text, integer and memo
// values. Every size in these files is taken as a claim to check against what the file holds, so a
// damaged table gives empty values, never a read beyond its data or an allocation it cannot back.

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One field descriptor (32 bytes in the file).
struct TFoxProField {
    std::array<char, 11> Name{}; // padded with NUL bytes
    char FieldType = 0;
    // In the record. Opening keeps the stored offsets only when they make a sound layout (dBase writes 0
    // in every descriptor, dBase IV writers may leave memory addresses); else the fields follow each other.
    uint32_t Offset = 0;
    uint8_t Length = 0;
    uint8_t Decimals = 0;
    std::array<uint8_t, 14> Reserved{};
};

uint32_t SwapLong(uint32_t value);
uint16_t SwapWord(uint16_t value);

// The path of the file named like path but in any letter case, as sets copied from another system
// name them (SMITH_P.DBF for SMITH_P.dbf); path itself when it exists or nothing matches. When
// several names match, the first in byte order is taken.
QString FoxProFindFile(const QString &path);

class QStringDecoder;

class TFoxProDatabase
{
public:
    // Opens the table and the ".fpt" file of the same name (both matched in any letter case). A table
    // that does not exist gives an inactive database; one that ends inside its header (an interrupted
    // copy) an active one without records, which HeaderCut tells.
    explicit TFoxProDatabase(const QString &fileName);
    // The same over open devices (the memo may be null); the database owns them.
    TFoxProDatabase(std::unique_ptr<QIODevice> table, std::unique_ptr<QIODevice> memo,
                    const QString &fileName = QString());
    ~TFoxProDatabase();
    TFoxProDatabase(const TFoxProDatabase &) = delete;
    TFoxProDatabase &operator=(const TFoxProDatabase &) = delete;

    bool Active() const { return FTable != nullptr; }
    // (EOF is the C library's macro, so the end test is spelled Eof.)
    bool Eof() const { return RecNo >= RecordCount; }
    void Next();
    void SetRecNo(int32_t value);
    bool Deleted();
    // The position of the first field named name (ASCII letters in any case; a stored name ends at its
    // first NUL), -1 when none.
    int FieldIndex(QStringView name) const;
    // The field's text in the current record up to its first NUL, trimmed, read in the table's code page.
    QString AsString(int field);
    // The leading whole number of AsString (0 when it does not begin with one), saturated to 32 bits.
    int32_t AsInteger(int field);
    // The memo whose block number the field holds; empty unless the field is a whole number. A memo
    // field of four bytes (as Visual FoxPro writes them) holds the number in binary, little-endian.
    QString MemoAsString(int field);
    // The memo at block: up to its first NUL, SUB pairs removed, soft line breaks (141 with its line feed,
    // and a lone 141 in windows-1252) as blanks, read in the table's code page. At most MaxMemoBytes of
    // it are read. A block is read once: what it gave is kept for the next record that names it.
    // The memos of a sound table do not overlap and no two records name one block, so all of them
    // together are no more than the memo file. Blocks that overlap one another (a damaged or crafted
    // file: one long block and others inside it, lengths that claim more than the file holds and texts
    // that run on, or thousands of records naming one long block) would make every record cost most of
    // the file: once MemoReadFactor times the memo file's size has been read or handed out again,
    // further memos read as empty and MemosDamaged says so.
    void ReadMemo(int64_t block, QString &text);
    // Whether a memo was read as empty because the memos read before it had taken more than the
    // memo file holds.
    bool MemosDamaged() const { return FMemosDamaged; }
    // How many memos a record named (a block above 0) that could not be read because there is no memo
    // file beside the table, or it could not be opened.
    int MemosMissing() const { return FMemosMissing; }
    // How many memos could not be read whole because the memo file ends before them: the block lies past
    // its end (or the file has no block size), or the text runs on past it.
    int MemosPastEnd() const { return FMemosPastEnd; }
    // How many sound memos were longer than MaxMemoBytes and were cut there.
    int MemosCut() const { return FMemosCut; }
    // How many memos a record named where no text begins: a negative block, a block inside the memo
    // file's header, or one whose block-type word is not that of a text (the middle of another memo,
    // or the padding after one). They read as empty.
    int MemosMisplaced() const { return FMemosMisplaced; }
    static constexpr int64_t MemoReadFactor = 2;
    // The code page of the table's texts, named by its language driver (header byte 29): one of the DOS
    // and Windows code pages, 1252 when the byte is 0 or names none of them.
    int CodePage() const { return FCodePage; }

    QString FileName;
    int32_t RecNo = 0;
    int32_t RecordCount = 0; // as the header says, but never more records than the file holds
    // The record count the header gives (0 when the file ends before it): more than RecordCount when the
    // table was cut short after its header.
    int64_t RecordsClaimed = 0;
    // The file ends inside its header (its first 32 bytes, or the descriptors the header size covers):
    // none of its records can be read.
    bool HeaderCut = false;
    int32_t FieldCount = 0;
    uint16_t RecordSize = 0;
    std::array<uint8_t, 32> Header{};
    std::vector<TFoxProField> Fields;
    std::array<uint8_t, 512> MemoHeader{}; // next-free-block and block-size fields in machine order
    // The longest memo read, as long as the longest value the reader of the SQLite generation takes:
    // a length beyond it is damage, and would cost its time and memory for every record naming it.
    int64_t MaxMemoBytes = 16 * 1024 * 1024;

private:
    void open(std::unique_ptr<QIODevice> table, std::unique_ptr<QIODevice> memo);
    // The raw bytes of the field in the current record (empty when they cannot be read).
    QByteArray fieldBytes(int field);
    bool loadRecord();
    QString decode(QByteArrayView bytes) const;
    // False when nothing sound was found at the block (the text is then empty and counted by its cause).
    bool readMemo(int64_t block, uint16_t size, QString &text);
    uint16_t blockSize() const;

    std::unique_ptr<QIODevice> FTable;
    std::unique_ptr<QIODevice> FMemo;
    int64_t FTableSize = 0, FMemoSize = 0;
    uint16_t FHeaderSize = 0;
    int FCodePage = 1252;
    std::unique_ptr<QStringDecoder> FDecoder; // null for windows-1252, read with the store's table
    // The current record, read whole on first use: one read per record instead of one per value.
    QByteArray FRecord;
    int32_t FRecordNo = -1;
    // The stretch of the table the current record was cut from.
    static constexpr int64_t ChunkBytes = 64 * 1024;
    QByteArray FChunk;
    int64_t FChunkStart = 0;
    // The memos read so far by block. Damaged or crafted files name one long block from thousands of
    // records. Sound memos do not overlap, so together they are no longer than the memo file: texts
    // beyond that much (overlapping blocks) are not kept.
    QHash<int64_t, QString> FMemos;
    int64_t FMemoBytesKept = 0;
    int64_t FMemoBytesRead = 0; // headers and texts of the memos read from the file
    bool FMemosDamaged = false;
    int FMemosMissing = 0, FMemosPastEnd = 0, FMemosCut = 0, FMemosMisplaced = 0;
};
