/*
 * Reads records out of a PAF 5 file, which is split into fixed-size pages of fixed-size records.
 * The constructor reads the header and the page directory, which holds a 16-bit page count for
 * each group and table. It then turns each group's valid allocation map into a page list: 32 start
 * positions followed by that group's record pages, sorted by table. RecordOffset walks the groups
 * in order, using the directory counts to find the group that holds a record number and the page
 * list to find its page and slot. LocatableRecords repeats that walk to find the last record that
 * can be reached, and every read goes through readAt, which zero-fills first.
 */
#include "genealogy/PAF5Database.h"

#include "store/Cp1252.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Both readers assemble the value byte by byte, so neither alignment nor host byte order matters.
uint32_t le32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
// The result is signed so that a damaged directory entry reads as negative, which directoryPages
// then counts as zero.
int16_t le16(const uint8_t *p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

} // namespace

// Each byte becomes exactly one QChar through Cp1252Char, so the text is as long as the input.
QString DecodeWindows1252(const char *bytes, int length)
{
    QString text(length, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < length; ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        out[i] = QChar(Cp1252Char(b));
    }
    return text;
}

TPaf5Database::TPaf5Database(std::unique_ptr<QIODevice> device) : FDevice(std::move(device))
{
    // A sequential device gets a size of 0, so every readAt returns zeros and the group loop below
    // stops at once.
    FSize = FDevice->isSequential() ? 0 : FDevice->size();
    // If the header runs past the end of the file, its missing part reads as zeros, and
    // HeaderCount then gives 0 for those fields.
    readAt(0, FHeader.data(), HeaderSize);
    std::array<uint8_t, DirectoryRows * TableCount * 2> directory{};
    readAt(DirectoryOffset, directory.data(), int(directory.size()));
    // Entry i of FDirectory belongs to group i / 32 and table i % 32 + 1, the layout that
    // directoryPages indexes.
    for (size_t i = 0; i < FDirectory.size(); ++i)
        FDirectory[i] = le16(&directory[i * 2]);
    // Page lists exist for the first 31 groups only; a larger count in the header names none beyond them.
    const uint32_t groups = std::min<uint32_t>(HeaderCount(HdrGroupCount), GroupCount);
    std::vector<uint8_t> map(PageSize);
    for (uint32_t g = 0; g < groups; ++g) {
        // For example, group 1's map lies at 67108864 + 12288 = 67121152.
        const qint64 base = qint64(g) * GroupSize + GroupBase;
        if (base >= FSize)
            break; // nothing of this group or any later one is in the file
        readAt(base, map.data(), PageSize);
        // A group whose map lacks the mark is skipped, but later groups are still tried.
        if (map[0] != ValidMapMark)
            continue;
        ReadAllocationMap(map.data(), FPageLists[g]);
        FHasPageList[g] = true;
        // This holds one past the highest valid group, so it is not the number of valid groups
        // when some are skipped.
        FPageListCount = int(g) + 1;
    }
}

std::unique_ptr<TPaf5Database> TPaf5Database::Create(const QString &fileName)
{
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("The file \"%1\" could not be opened: %2").arg(fileName, file->errorString()).toStdString());
    return std::make_unique<TPaf5Database>(std::move(file));
}

int TPaf5Database::RecordsPerPage(int table)
{
    switch (table) {
    case tIndividual: return 37;
    case tFamily: return 77;
    case tChild: return 178;
    case tEvent: return 138;
    case tEventType: return 57;
    default: return 0;
    }
}

int TPaf5Database::RecordSize(int table)
{
    switch (table) {
    case tIndividual: return IndividualSize;
    case tFamily: return FamilySize;
    case tChild: return ChildSize;
    case tEvent: return EventSize;
    case tEventType: return EventTypeSize;
    default: return 0;
    }
}

uint32_t TPaf5Database::HeaderCount(int offset) const { return le32(&FHeader[size_t(offset)]); }

// Byte j of the map, for j from 1 to 8191, names the table (1 to 32) that owns page j; any other
// value means no table. A counting pass and a running sum give each table a start index from 32
// upward, then a second pass fills in the pages in ascending order. For example, map bytes 2, 3, 2
// on pages 1 to 3 give list[1] = 32, list[2] = 34, then list[32..34] = 1, 3, 2. At most 32 + 8191
// entries are used, so the list always fits.
void TPaf5Database::ReadAllocationMap(const uint8_t *map, std::array<int16_t, PageListSize> &pageList)
{
    pageList.fill(0);
    int counts[TableCount] = {};
    for (int j = 1; j < PagesPerGroup; ++j)
        if (map[j] >= 1 && map[j] <= TableCount)
            ++counts[map[j] - 1];
    int next[TableCount];
    int start = TableCount;
    for (int t = 0; t < TableCount; ++t) {
        pageList[size_t(t)] = int16_t(start);
        next[t] = start;
        start += counts[t];
    }
    for (int j = 1; j < PagesPerGroup; ++j)
        if (map[j] >= 1 && map[j] <= TableCount)
            pageList[size_t(next[map[j] - 1]++)] = int16_t(j);
}

int TPaf5Database::directoryPages(int group, int table) const
{
    // The table number is 1-based, so table 1 of group g sits at index g * 32.
    return std::max<int>(0, FDirectory[size_t(group * TableCount + table - 1)]);
}

// The run of table t is list[t-1] up to list[t]. In the example above, table 2 spans 34 - 32 = 2
// pages.
int TPaf5Database::runLength(int group, int table) const
{
    if (!HasPageList(group))
        return 0;
    const auto &list = FPageLists[size_t(group)];
    const int start = list[size_t(table - 1)];
    int end = PageListSize;
    if (table < TableCount)
        end = list[size_t(table)];
    else // the last table's run ends where the page numbers do
        for (end = start; end < PageListSize && list[size_t(end)] != 0;)
            ++end;
    return std::max(0, end - start);
}

// For example, with 37 individuals per page and 2 directory pages in group 0, record 80 passes the
// 74 records of group 0. In group 1 it is then n = 6, at position 0 and slot 5.
qint64 TPaf5Database::RecordOffset(int table, int64_t recNo) const
{
    const int perPage = RecordsPerPage(table);
    if (perPage == 0 || recNo < 1)
        return -1;
    int64_t before = 0;
    for (int g = 0; g < GroupCount; ++g) {
        const int64_t inGroup = int64_t(directoryPages(g, table)) * perPage;
        if (recNo > before + inGroup) {
            before += inGroup;
            continue;
        }
        if (!HasPageList(g))
            return -1;
        const int64_t n = recNo - before;
        const int64_t position = (n - 1) / perPage;
        // A position past the table's own run would take a page of the next table.
        if (position >= runLength(g, table))
            return -1;
        const int page = FPageLists[size_t(g)][size_t(FPageLists[size_t(g)][size_t(table - 1)] + position)];
        if (page < 1 || page >= PagesPerGroup)
            return -1;
        const int slot = int((n - 1) % perPage);
        // Every table's records per page times its record size fits within 8192 bytes (for
        // individuals, 37 * 221 = 8177), so a slot never runs off its page.
        return qint64(g) * GroupSize + GroupBase + qint64(page) * PageSize + qint64(slot) * RecordSize(table);
    }
    return -1;
}

int64_t TPaf5Database::LocatableRecords(int table) const
{
    const int perPage = RecordsPerPage(table);
    int64_t before = 0, last = 0;
    for (int g = 0; g < GroupCount; ++g) {
        const int pages = directoryPages(g, table);
        // Directory pages beyond the run still advance the count in before, so record numbers in
        // later groups agree with RecordOffset.
        const int usable = std::min(pages, runLength(g, table));
        if (usable > 0)
            last = before + int64_t(usable) * perPage;
        before += int64_t(pages) * perPage;
    }
    return last;
}

void TPaf5Database::readAt(qint64 offset, uint8_t *buffer, int length) const
{
    std::memset(buffer, 0, size_t(length));
    if (offset < 0 || offset >= FSize)
        return;
    if (!FDevice->seek(offset))
        return;
    // The read is capped at the bytes left before FSize, so a record that straddles the end keeps
    // its zero tail.
    const qint64 got = FDevice->read(reinterpret_cast<char *>(buffer), std::min<qint64>(length, FSize - offset));
    if (got < length)
        std::memset(buffer + std::max<qint64>(got, 0), 0, size_t(length - std::max<qint64>(got, 0)));
}

void TPaf5Database::readRecord(int table, int64_t recNo, uint8_t *record) const
{
    const qint64 offset = RecordOffset(table, recNo);
    if (offset < 0)
        std::memset(record, 0, size_t(RecordSize(table)));
    else
        readAt(offset, record, RecordSize(table));
}

void TPaf5Database::ReadTextRecord(qint64 offset, uint8_t *buffer) const
{
    if (offset < 1)
        std::memset(buffer, 0, TextRecordSize);
    else
        readAt(offset, buffer, TextRecordSize);
}

QString TPaf5Database::ReadText(qint64 offset) const
{
    if (offset < 1)
        return QString();
    // 269 bytes is the 13-byte head plus 256 text bytes, so qstrnlen's cap of 256 keeps a text
    // without a NUL inside the buffer.
    uint8_t buffer[TextRecordSize];
    ReadTextRecord(offset, buffer);
    const char *text = reinterpret_cast<const char *>(buffer + TextHeadSize);
    return DecodeWindows1252(text, int(qstrnlen(text, TextSize)));
}

QString TPaf5Database::ReadName(qint64 offset) const
{
    if (offset < 1)
        return QString();
    // 271 bytes is the 15-byte head plus 256 bytes; the name is decoded as UTF-8 rather than
    // windows-1252.
    uint8_t buffer[NameRecordSize];
    readAt(offset, buffer, NameRecordSize);
    const char *text = reinterpret_cast<const char *>(buffer + NameHeadSize);
    return QString::fromUtf8(text, qsizetype(qstrnlen(text, TextSize)));
}
