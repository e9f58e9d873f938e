#pragma once
// Writes PAF 5 files for tests and benchmarks from the file's layout: header counts, the page
// directory, allocation maps, fixed-size records and text records. Pages are given to tables
// explicitly, so a test can interleave tables or damage any field. The file is held as patches at
// offsets, so a file past the first 64 MiB group can be written sparse.

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class PafFileBuilder
{
public:
    static constexpr qint64 GroupSize = qint64(1) << 26;
    static constexpr qint64 PageBase = 12288;
    static constexpr int PageSize = 8192;

    static int recordsPerPage(int table)
    {
        switch (table) {
        case 2: return 37;
        case 3: return 77;
        case 5: return 178;
        case 12: return 138;
        case 13: return 57;
        default: return 1;
        }
    }
    static int recordSize(int table)
    {
        switch (table) {
        case 2: return 221;
        case 3: return 106;
        case 5: return 46;
        case 12: return 59;
        case 13: return 143;
        default: return 1;
        }
    }

    PafFileBuilder() : FHeader(1677, '\0'), FDirectory(8192, '\0') { setCount(18, 1); }

    // A header field (group count 18, individuals 22, families 130, children 230, event types 250,
    // events 290).
    void setCount(int offset, uint32_t value) { qToLittleEndian(value, FHeader.data() + offset); }
    void setDirectory(int group, int table, int16_t pages)
    {
        qToLittleEndian(pages, FDirectory.data() + (group * 32 + table - 1) * 2);
    }
    int16_t directory(int group, int table) const
    {
        return qFromLittleEndian<int16_t>(FDirectory.constData() + (group * 32 + table - 1) * 2);
    }
    // The allocation map of a group, created valid (first byte 11) on first use.
    QByteArray &map(int group)
    {
        QByteArray &m = FMaps[group];
        if (m.isEmpty()) {
            m = QByteArray(PageSize, '\0');
            m[0] = 11;
        }
        return m;
    }
    // Gives a page of a group to a table in the map and counts it in the directory.
    void givePage(int group, int page, int table)
    {
        map(group)[page] = char(table);
        setDirectory(group, table, int16_t(directory(group, table) + 1));
    }

    static qint64 pageOffset(int group, int page) { return group * GroupSize + PageBase + qint64(page) * PageSize; }
    void put(qint64 offset, const QByteArray &bytes) { FPatches.emplace_back(offset, bytes); }
    // A record at a page and slot of a group.
    void putRecord(int group, int page, int slot, int table, const QByteArray &record)
    {
        put(pageOffset(group, page) + qint64(slot) * recordSize(table), record);
    }
    // Records 1..n of a table laid over the given pages of group 0, in order.
    void putRecords(int table, const std::vector<int> &pages, const std::vector<QByteArray> &records)
    {
        const int perPage = recordsPerPage(table);
        for (size_t i = 0; i < records.size(); ++i)
            putRecord(0, pages[i / size_t(perPage)], int(i % size_t(perPage)), table, records[i]);
    }

    // Text records are appended from the given page of group 0 on (a page no table owns).
    void setTextPage(int page) { FTextNext = pageOffset(0, page); }
    // A text record (8-bit text after a 13-byte head); returns its offset.
    int32_t text(const QByteArray &bytes) { return addText(bytes, 13, 269); }
    // A name record (UTF-8 after a 15-byte head); returns its offset.
    int32_t name(const QByteArray &utf8) { return addText(utf8, 15, 271); }

    static QByteArray record(int table) { return QByteArray(recordSize(table), '\0'); }
    static void set32(QByteArray &record, int offset, uint32_t value)
    {
        qToLittleEndian(value, record.data() + offset);
    }
    // A date field of one or two day-number parts (kind 1 each).
    static void setDayDate(QByteArray &record, int offset, int form, int qualifier, uint32_t day, uint8_t flags = 0,
                           uint32_t day2 = 0, uint8_t flags2 = 0)
    {
        record[offset] = char(form | 1 << 4 | 1 << 6);
        record[offset + 1] = char(qualifier);
        putDayPart(record, offset + 2, day, flags);
        if (day2)
            putDayPart(record, offset + 7, day2, flags2);
    }
    static void putDayPart(QByteArray &record, int offset, uint32_t day, uint8_t flags)
    {
        record[offset + 1] = char(flags);
        record[offset + 2] = char(day & 0xFF);
        record[offset + 3] = char((day >> 8) & 0xFF);
        record[offset + 4] = char((day >> 16) & 0xFF);
    }

    // The whole file in memory (for a file within the first group).
    QByteArray bytes() const
    {
        QByteArray out;
        for (const auto &[offset, data] : layers()) {
            if (out.size() < offset + data.size())
                out.resize(offset + data.size(), '\0');
            std::copy(data.begin(), data.end(), out.begin() + offset);
        }
        return out;
    }
    // The file on disc; a file past its first group is written sparse.
    bool write(const QString &path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        qint64 end = 0;
        for (const auto &[offset, data] : layers()) {
            file.seek(offset);
            file.write(data);
            end = std::max(end, offset + qint64(data.size()));
        }
        return file.resize(end);
    }

private:
    int32_t addText(const QByteArray &bytes, int head, int size)
    {
        QByteArray rec(size, '\0');
        std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), size - head), rec.begin() + head);
        const qint64 at = FTextNext;
        FTextNext += size;
        put(at, rec);
        return int32_t(at);
    }
    std::vector<std::pair<qint64, QByteArray>> layers() const
    {
        std::vector<std::pair<qint64, QByteArray>> all{{0, FHeader}, {4096, FDirectory}};
        for (const auto &[group, m] : FMaps)
            all.emplace_back(group * GroupSize + PageBase, m);
        all.insert(all.end(), FPatches.begin(), FPatches.end());
        return all;
    }

    QByteArray FHeader;
    QByteArray FDirectory;
    std::map<int, QByteArray> FMaps;
    std::vector<std::pair<qint64, QByteArray>> FPatches;
    qint64 FTextNext = pageOffset(0, 100);
};
