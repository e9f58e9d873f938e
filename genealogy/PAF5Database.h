#pragma once
// Read-only access to a PAF 5 file: fixed-size pages of fixed-size records, located by table and record
// number through the page directory and the allocation map of each 64 MiB group.
//
// Every number in the file is little-endian. The file comes from outside: counts, page positions and
// offsets are all bounded here, and a record that cannot be located, or that lies past the end of the
// file, reads as zeros.

#include <QIODevice>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class TPaf5Database
{
public:
    static constexpr int HeaderSize = 1677;
    static constexpr qint64 DirectoryOffset = 4096;
    static constexpr int DirectoryRows = 128;
    static constexpr int TableCount = 32;
    static constexpr int PageSize = 8192;
    static constexpr int PagesPerGroup = 8192; // page 0 is the allocation map, 1..8191 hold records
    static constexpr qint64 GroupSize = qint64(1) << 26;
    static constexpr qint64 GroupBase = 12288;  // of page 0 within a group
    static constexpr int GroupCount = 31;       // groups that have page lists
    static constexpr int PageListSize = 8224;   // 32 start positions and up to 8191 page numbers
    static constexpr uint8_t ValidMapMark = 11;

    // The tables this program reads.
    enum TTable : int { tIndividual = 2, tFamily = 3, tChild = 5, tEvent = 12, tEventType = 13 };
    static constexpr int IndividualSize = 221, FamilySize = 106, ChildSize = 46, EventSize = 59, EventTypeSize = 143;
    static constexpr int TextRecordSize = 269, TextHeadSize = 13, NameRecordSize = 271, NameHeadSize = 15;
    static constexpr int TextSize = 256;

    // Header fields.
    static constexpr int HdrGroupCount = 18, HdrIndividuals = 22, HdrFamilies = 130, HdrChildren = 230,
                         HdrEventTypes = 250, HdrEvents = 290;

    // Takes an open, readable device. Reads the header, the page directory and the allocation map of every
    // group the header names (at most the groups that have page lists).
    explicit TPaf5Database(std::unique_ptr<QIODevice> device);
    // Opens the file for reading; throws std::runtime_error with a message for the user when it cannot.
    static std::unique_ptr<TPaf5Database> Create(const QString &fileName);

    static int RecordsPerPage(int table);
    static int RecordSize(int table);

    // The file offset of a record, or -1 when the record cannot be located.
    qint64 RecordOffset(int table, int64_t recNo) const;
    // The highest record number of the table that the page directory and the maps can locate; 0 for none.
    // Records beyond it can never be read, so no loop over a table needs to go further.
    int64_t LocatableRecords(int table) const;

    // Fill the buffer with the record (RecordSize bytes), zeros where it is not located or not in the file.
    void ReadIndividual(int64_t recNo, uint8_t *record) const { readRecord(tIndividual, recNo, record); }
    void ReadFamily(int64_t recNo, uint8_t *record) const { readRecord(tFamily, recNo, record); }
    void ReadChild(int64_t recNo, uint8_t *record) const { readRecord(tChild, recNo, record); }
    void ReadEvent(int64_t recNo, uint8_t *record) const { readRecord(tEvent, recNo, record); }
    void ReadEventType(int64_t recNo, uint8_t *record) const { readRecord(tEventType, recNo, record); }

    // The 8-bit text of a text record (TextRecordSize bytes read into buffer; the text part is zeros for
    // an offset below 1).
    void ReadTextRecord(qint64 offset, uint8_t *buffer) const;
    // The text of a text record up to its first NUL, decoded from windows-1252; empty for an offset below 1.
    QString ReadText(qint64 offset) const;
    // The name record's text, UTF-8 decoded; empty for an offset below 1.
    QString ReadName(qint64 offset) const;

    // Builds a group's page list from its allocation map (PageSize bytes, byte 0 the validity mark).
    static void ReadAllocationMap(const uint8_t *map, std::array<int16_t, PageListSize> &pageList);

    uint32_t HeaderCount(int offset) const;
    int PageListCount() const { return FPageListCount; }
    bool HasPageList(int group) const { return group >= 0 && group < GroupCount && FHasPageList[size_t(group)]; }
    qint64 FileSize() const { return FSize; }

private:
    void readRecord(int table, int64_t recNo, uint8_t *record) const;
    // Reads length bytes at offset; whatever lies past the end of the file reads as zeros.
    void readAt(qint64 offset, uint8_t *buffer, int length) const;
    // How many pages the directory gives the table in a group (negative counts as none).
    int directoryPages(int group, int table) const;
    int runLength(int group, int table) const;

    std::unique_ptr<QIODevice> FDevice;
    qint64 FSize = 0;
    std::array<uint8_t, HeaderSize> FHeader{};
    std::array<int16_t, DirectoryRows * TableCount> FDirectory{};
    std::array<std::array<int16_t, PageListSize>, GroupCount> FPageLists{};
    std::array<bool, GroupCount> FHasPageList{};
    int FPageListCount = 0;
};

// windows-1252 bytes to text.
QString DecodeWindows1252(const char *bytes, int length);
