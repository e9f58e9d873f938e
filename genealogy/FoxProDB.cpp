#include "genealogy/FoxProDB.h"

#include "genealogy/Gedcom551Charset.h"
#include "store/Errors.h"
#include "store/TextCompare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

uint32_t readLE32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t readLE16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t readBE32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }
uint16_t readBE16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }

// Exactly size bytes at offset of a device holding deviceSize bytes, or false.
bool readAt(QIODevice *device, int64_t deviceSize, int64_t offset, char *data, int64_t size)
{
    if (!device || offset < 0 || size < 0 || offset > deviceSize - size || !device->seek(offset))
        return false;
    int64_t done = 0;
    while (done < size) {
        const qint64 n = device->read(data + done, size - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool isBlankOrControl(char c) { return uint8_t(c) <= 0x20; }

// Up to the first NUL, trimmed of blanks and control characters at both ends.
QByteArrayView fieldText(QByteArrayView bytes)
{
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        bytes = bytes.first(nul);
    while (!bytes.isEmpty() && isBlankOrControl(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isBlankOrControl(bytes.back()))
        bytes.chop(1);
    return bytes;
}

// An optional sign and the digits after it, as far as they go; saturates at the 64-bit limits.
// wholeText is set when nothing else follows and at least one digit was read.
// (Read from the field's bytes: its digits and signs are the same in every 8-bit code page.)
int64_t leadingNumber(QByteArrayView text, bool &wholeText)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const qsizetype digitsFrom = i;
    int64_t value = 0;
    constexpr int64_t cap = std::numeric_limits<int64_t>::max() / 10 - 10;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value >= cap ? cap : value * 10 + (text[i] - '0');
    wholeText = i > digitsFrom && i == text.size();
    return negative ? -value : value;
}

// The code page a language driver (header byte 29) names, for the drivers of the DOS and Windows code
// pages; 0 for none, or one this reader does not know.
int languageDriverCodePage(uint8_t driver)
{
    switch (driver) {
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18: case 0x19:
    case 0x1B:
        return 437;
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A: case 0x1D:
    case 0x25: case 0x37:
        return 850;
    case 0x03: case 0x57: case 0x58: case 0x59: return 1252;
    case 0x08: case 0x17: case 0x66: return 865;
    case 0x1C: case 0x6C: return 863;
    case 0x1F: case 0x22: case 0x23: case 0x40: case 0x64: case 0x87: return 852;
    case 0x24: return 860;
    case 0x26: case 0x65: return 866;
    case 0x67: return 861;
    case 0x6A: case 0x86: return 737;
    case 0x6B: case 0x88: return 857;
    case 0x13: case 0x7B: return 932;
    case 0x4D: case 0x7A: return 936;
    case 0x4E: case 0x79: return 949;
    case 0x4F: case 0x78: return 950;
    case 0x50: case 0x7C: return 874;
    case 0x7D: return 1255;
    case 0x7E: return 1256;
    case 0xC8: return 1250;
    case 0xC9: return 1251;
    case 0xCA: return 1254;
    case 0xCB: return 1253;
    case 0xCC: return 1257;
    default: return 0;
    }
}

// A decoder of a code page other than windows-1252 (each value is decoded on its own), null when the
// platform has none for it.
std::unique_ptr<QStringDecoder> codePageDecoder(int codePage)
{
    QByteArray name;
    switch (codePage) {
    case 932: name = "Shift_JIS"; break;
    case 936: name = "GBK"; break;
    case 950: name = "Big5"; break;
    default: name = (codePage < 1000 ? "IBM" : "windows-") + QByteArray::number(codePage); break;
    }
    auto decoder = std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
    if (!decoder->isValid() && codePage < 1000)
        decoder = std::make_unique<QStringDecoder>(("cp" + QByteArray::number(codePage)).constData(),
                                                   QStringConverter::Flag::Stateless);
    return decoder->isValid() ? std::move(decoder) : nullptr;
}

// Whether the offsets the descriptors store make a sound layout: every field inside the record after its
// deletion flag, no two fields sharing a byte. dBase writes 0 in every one, and dBase IV writers may
// leave memory addresses there.
bool soundOffsets(const std::vector<TFoxProField> &fields, uint16_t recordSize)
{
    std::vector<std::pair<int64_t, int64_t>> spans;
    spans.reserve(fields.size());
    for (const TFoxProField &f : fields) {
        if (f.Offset < 1 || int64_t(f.Offset) + f.Length > recordSize)
            return false;
        spans.emplace_back(f.Offset, int64_t(f.Offset) + f.Length);
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second)
            return false;
    return true;
}

} // namespace

uint32_t SwapLong(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

uint16_t SwapWord(uint16_t value) { return uint16_t((value >> 8) | (value << 8)); }

QString FoxProFindFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return path;
    const QDir dir = info.dir();
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return CompareStr(a, b) < 0; });
    const QString wanted = info.fileName();
    for (const QString &name : names)
        if (SameText(name, wanted))
            return dir.filePath(name);
    return path;
}

TFoxProDatabase::TFoxProDatabase(const QString &fileName) : FileName(fileName)
{
    const QString tablePath = FoxProFindFile(fileName);
    if (!QFileInfo(tablePath).isFile())
        return; // a missing table reads as an empty one
    auto table = std::make_unique<QFile>(tablePath);
    if (!table->open(QIODevice::ReadOnly))
        throw EWFError(QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(tablePath)));

    const QFileInfo tableInfo(tablePath);
    const QString name = tableInfo.fileName();
    const QString base = name.contains(u'.') ? name.left(name.lastIndexOf(u'.')) : name;
    const QString memoPath = FoxProFindFile(tableInfo.dir().filePath(base + QStringLiteral(".fpt")));
    std::unique_ptr<QFile> memo;
    if (QFileInfo(memoPath).isFile()) {
        memo = std::make_unique<QFile>(memoPath);
        if (!memo->open(QIODevice::ReadOnly))
            memo.reset(); // a memo file that cannot be read gives empty memos, like a missing one
    }
    open(std::move(table), std::move(memo));
}

TFoxProDatabase::TFoxProDatabase(std::unique_ptr<QIODevice> table, std::unique_ptr<QIODevice> memo,
                                 const QString &fileName)
    : FileName(fileName)
{
    if (table)
        open(std::move(table), std::move(memo));
}

TFoxProDatabase::~TFoxProDatabase() = default;

void TFoxProDatabase::open(std::unique_ptr<QIODevice> table, std::unique_ptr<QIODevice> memo)
{
    FTable = std::move(table);
    FMemo = std::move(memo);
    // Asking a file for its size costs a system call: once is enough for a file only read.
    FTableSize = FTable->size();
    FMemoSize = FMemo ? FMemo->size() : 0;
    if (!readAt(FTable.get(), FTableSize, 0, reinterpret_cast<char *>(Header.data()), 32)) {
        // An interrupted copy: not even the header is whole, so no record can be found. The table reads
        // as one without records, and says why.
        Header.fill(0);
        HeaderCut = true;
        return;
    }

    const uint32_t claimedRecords = readLE32(&Header[4]);
    RecordsClaimed = claimedRecords;
    FHeaderSize = readLE16(&Header[8]);
    RecordSize = readLE16(&Header[10]);
    HeaderCut = FTableSize < FHeaderSize;

    // Descriptors up to the header size, or up to the terminator: FoxPro writes a 263-byte backlink
    // after it that would otherwise count as eight more descriptors. A header size below 32 has none.
    const int claimedFields = FHeaderSize >= 32 ? (FHeaderSize - 32) / 32 : 0;
    Fields.reserve(size_t(claimedFields));
    bool readable = true;
    for (int i = 0; i < claimedFields; ++i) {
        uint8_t raw[32] = {};
        if (readable && !readAt(FTable.get(), FTableSize, 32 + 32 * int64_t(i), reinterpret_cast<char *>(raw), 32)) {
            readable = false; // this one and the rest lie beyond the file: all zero
            std::memset(raw, 0, sizeof raw);
        }
        if (raw[0] == 0x0D)
            break;
        TFoxProField field;
        std::memcpy(field.Name.data(), raw, 11);
        field.FieldType = char(raw[11]);
        field.Offset = readLE32(raw + 12);
        field.Length = raw[16];
        field.Decimals = raw[17];
        std::memcpy(field.Reserved.data(), raw + 18, 14);
        Fields.push_back(field);
    }
    FieldCount = int32_t(Fields.size());
    // Offsets that make no sound layout are worked out from the lengths: the fields one after the other.
    if (!soundOffsets(Fields, RecordSize)) {
        uint32_t offset = 1;
        for (TFoxProField &field : Fields) {
            field.Offset = offset;
            offset += field.Length;
        }
    }

    // Never more records than the file holds after its header.
    const int64_t available = std::max<int64_t>(0, FTableSize - FHeaderSize);
    const int64_t fitting = RecordSize == 0 ? 0 : available / RecordSize;
    RecordCount = int32_t(std::min<int64_t>({int64_t(claimedRecords), fitting, std::numeric_limits<int32_t>::max()}));

    if (const int codePage = languageDriverCodePage(Header[29]); codePage != 0 && codePage != 1252) {
        FDecoder = codePageDecoder(codePage);
        if (FDecoder)
            FCodePage = codePage;
    }

    if (FMemo) {
        if (!readAt(FMemo.get(), FMemoSize, 0, reinterpret_cast<char *>(MemoHeader.data()), 512))
            MemoHeader.fill(0);
        const uint32_t nextFree = readBE32(&MemoHeader[0]);
        const uint16_t size = readBE16(&MemoHeader[6]);
        std::memcpy(&MemoHeader[0], &nextFree, 4);
        std::memcpy(&MemoHeader[6], &size, 2);
    }
}

uint16_t TFoxProDatabase::blockSize() const
{
    uint16_t size;
    std::memcpy(&size, &MemoHeader[6], 2);
    return size;
}

void TFoxProDatabase::Next()
{
    if (!Eof())
        ++RecNo;
}

void TFoxProDatabase::SetRecNo(int32_t value) { RecNo = value; }

bool TFoxProDatabase::loadRecord()
{
    if (FRecordNo == RecNo)
        return !FRecord.isEmpty();
    FRecordNo = RecNo;
    FRecord.clear();
    const int64_t offset = int64_t(FHeaderSize) + int64_t(RecNo) * RecordSize;
    if (offset < FChunkStart || offset + RecordSize > FChunkStart + FChunk.size()) {
        // Records are read in order: the next ones come with this one, in one read of the file.
        const int64_t size = std::min<int64_t>(std::max<int64_t>(ChunkBytes, RecordSize), FTableSize - offset);
        FChunk.resize(qsizetype(std::max<int64_t>(size, 0)));
        FChunkStart = offset;
        if (size < RecordSize || !readAt(FTable.get(), FTableSize, offset, FChunk.data(), size)) {
            FChunk.clear();
            return false;
        }
    }
    FRecord = FChunk.mid(qsizetype(offset - FChunkStart), RecordSize);
    return !FRecord.isEmpty();
}

bool TFoxProDatabase::Deleted()
{
    if (!Active() || RecNo < 0 || RecNo >= RecordCount || !loadRecord())
        return false;
    return FRecord.at(0) == '*';
}

int TFoxProDatabase::FieldIndex(QStringView name) const
{
    for (int i = 0; i < FieldCount; ++i) {
        // Up to the first NUL (writers leave other bytes after it), trimmed of blanks and control characters.
        QByteArrayView trimmed(Fields[size_t(i)].Name.data(), 11);
        if (const qsizetype nul = trimmed.indexOf('\0'); nul >= 0)
            trimmed = trimmed.first(nul);
        while (!trimmed.isEmpty() && isBlankOrControl(trimmed.front()))
            trimmed = trimmed.sliced(1);
        while (!trimmed.isEmpty() && isBlankOrControl(trimmed.back()))
            trimmed.chop(1);
        if (SameText(QString::fromLatin1(trimmed), name))
            return i;
    }
    return -1;
}

QByteArray TFoxProDatabase::fieldBytes(int field)
{
    if (!Active() || field < 0 || field >= FieldCount || RecNo < 0 || RecNo >= RecordCount)
        return {};
    const TFoxProField &f = Fields[size_t(field)];
    if (int64_t(f.Offset) + f.Length <= RecordSize) {
        if (!loadRecord())
            return {};
        return FRecord.mid(qsizetype(f.Offset), f.Length);
    }
    // A field that reaches past its record reads what lies there in the file, as the descriptor says.
    QByteArray bytes(f.Length, Qt::Uninitialized);
    if (!readAt(FTable.get(), FTableSize, int64_t(FHeaderSize) + int64_t(RecNo) * RecordSize + f.Offset, bytes.data(),
                f.Length))
        return {};
    return bytes;
}

QString TFoxProDatabase::AsString(int field)
{
    const QByteArray bytes = fieldBytes(field);
    return decode(fieldText(bytes));
}

QString TFoxProDatabase::decode(QByteArrayView bytes) const
{
    return FDecoder ? FDecoder->decode(bytes) : DecodeWindows1252(bytes);
}

int32_t TFoxProDatabase::AsInteger(int field)
{
    bool whole = false;
    const QByteArray bytes = fieldBytes(field);
    const int64_t value = leadingNumber(fieldText(bytes), whole);
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

QString TFoxProDatabase::MemoAsString(int field)
{
    bool whole = false;
    const QByteArray bytes = fieldBytes(field);
    int64_t block = 0;
    const char type = field >= 0 && field < FieldCount ? Fields[size_t(field)].FieldType : 0;
    if (bytes.size() == 4 && Fields[size_t(field)].Length == 4 && (type == 'M' || type == 'G' || type == 'P')) {
        // Visual FoxPro keeps the block number of a memo as a 32-bit binary number, 0 for none.
        block = readLE32(reinterpret_cast<const uint8_t *>(bytes.constData()));
        whole = true;
    } else {
        block = leadingNumber(fieldText(bytes), whole);
    }
    QString text;
    if (whole)
        ReadMemo(block, text);
    return text;
}

void TFoxProDatabase::ReadMemo(int64_t block, QString &text)
{
    text.clear();
    if (block == 0)
        return; // no memo
    if (!FMemo) {
        ++FMemosMissing;
        return;
    }
    if (block < 0) {
        ++FMemosMisplaced;
        return;
    }
    const uint16_t size = blockSize();
    if (size == 0) {
        ++FMemosPastEnd; // no block can be found in it
        return;
    }
    if (const auto known = FMemos.constFind(block); known != FMemos.cend()) {
        // A text handed out again costs the record what reading it would: thousands of records naming one
        // long block are as costly as overlapping blocks, and as damaged.
        if (known->size() > MemoReadFactor * FMemoSize - FMemoBytesRead) {
            FMemosDamaged = true;
            return;
        }
        FMemoBytesRead += known->size();
        text = *known;
        return;
    }
    // Only what was found is kept: a block where no memo begins is counted again for each record naming it.
    if (!readMemo(block, size, text))
        return;
    if (FMemoBytesKept + text.size() <= FMemoSize) {
        FMemos.insert(block, text);
        FMemoBytesKept += text.size();
    }
}

bool TFoxProDatabase::readMemo(int64_t block, uint16_t size, QString &text)
{
    const int64_t memoSize = FMemoSize;
    if (block > memoSize / size) {
        ++FMemosPastEnd; // beyond the file (and block * size stays far from overflowing)
        return false;
    }
    const int64_t offset = block * size;
    if (offset < int64_t(MemoHeader.size())) {
        ++FMemosMisplaced; // inside the header, where no memo can begin
        return false;
    }
    // What is left of what the memos of this file may cost (see ReadMemo).
    const int64_t budget = MemoReadFactor * memoSize - FMemoBytesRead;
    if (budget < 8) {
        FMemosDamaged = true;
        return false;
    }
    uint8_t head[8];
    if (offset > memoSize - 8) {
        ++FMemosPastEnd;
        return false;
    }
    if (!readAt(FMemo.get(), memoSize, offset, reinterpret_cast<char *>(head), 8))
        return false;
    FMemoBytesRead += 8;
    // A memo of text begins with the block type 1. Anything else there is the middle of another memo,
    // the padding after one, or a picture: not the text the record names.
    if (readBE32(head) != 1) {
        ++FMemosMisplaced;
        return false;
    }
    // The length is a claim: never more than the memo file holds after it, nor more than a memo may hold.
    const int64_t claimed = readBE32(head + 4);
    const int64_t inFile = memoSize - offset - 8;
    const int64_t longest = std::max<int64_t>(MaxMemoBytes, 0);
    const int64_t length = std::min<int64_t>({claimed, inFile, longest});
    // The text ends at its first NUL. It is read in pieces that grow from one block, so a length that
    // claims more than the text holds (it runs into the NUL padding of its block, or the next block's
    // head) costs about what the text does; a sound memo, one block or less, is one read.
    QByteArray bytes;
    int64_t left = budget - 8;
    int64_t piece = size;
    bool ended = false; // at a NUL
    for (int64_t done = 0; done < length; piece *= 2) {
        const int64_t n = std::min(piece, length - done);
        if (n > left) {
            FMemosDamaged = true;
            return false;
        }
        bytes.resize(qsizetype(done + n));
        if (!readAt(FMemo.get(), memoSize, offset + 8 + done, bytes.data() + done, n))
            return false;
        FMemoBytesRead += n;
        left -= n;
        if (const void *nul = std::memchr(bytes.constData() + done, 0, size_t(n))) {
            bytes.truncate(qsizetype(static_cast<const char *>(nul) - bytes.constData()));
            ended = true;
            break;
        }
        done += n;
    }
    // A text that did not end where its length says: the file ended first, or it is longer than a memo
    // may be.
    if (!ended && length < claimed) {
        if (length == inFile && inFile < longest)
            ++FMemosPastEnd;
        else
            ++FMemosCut;
    }
    bytes.replace(QByteArrayView("\x1a\x1a", 2), QByteArrayView());
    // A soft line break (byte 141 and a line feed) is where the memo editor wrapped a line: a blank keeps the
    // words beside it apart. A lone 141 is a soft break too in windows-1252, where it is no character; in
    // other code pages it can be a letter and is left to the decoder.
    bytes.replace(QByteArrayView("\x8d\n", 2), QByteArrayView(" ", 1));
    if (!FDecoder)
        bytes.replace(char(141), ' ');
    text = decode(bytes);
    return true;
}
