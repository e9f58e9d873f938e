#pragma once
// Writes small Jet 4 databases (the format of Legacy family files) for tests and benchmarks: page 0 with
// its masked header, the MSysObjects catalogue at page 2, one table-definition page per table, data pages
// holding rows from the end of the page, type-0 usage maps, and memos inline or over LVAL pages.
// Only what a reader of the published page layout needs is written: no indexes, no properties.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace JetWriter {

enum TType : uint8_t { jtByte = 0x02, jtInteger = 0x03, jtLong = 0x04, jtDouble = 0x07, jtText = 0x0a,
                       jtOle = 0x0b, jtMemo = 0x0c };

struct TColumn {
    QString Name;
    TType Type = jtText;
};

// Rows hold texts; an empty text is written as NULL. Numbers are parsed in the C locale.
struct TTable {
    QString Name;
    QList<TColumn> Columns;
    QList<QStringList> Rows;
};

struct TOptions {
    bool CompressText = true; // texts that allow it in the FF FE form
    int InlineMemoBytes = 64; // longer memos go to LVAL pages
};

constexpr int PageSize = 4096;

namespace detail {

inline void put16(QByteArray &b, int at, int v) { qToLittleEndian<quint16>(quint16(v), b.data() + at); }
inline void put32(QByteArray &b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

inline bool fixedType(TType t) { return t == jtByte || t == jtInteger || t == jtLong || t == jtDouble; }
inline int fixedSize(TType t) { return t == jtByte ? 1 : t == jtInteger ? 2 : t == jtLong ? 4 : 8; }

inline QByteArray ucs2(const QString &s)
{
    QByteArray out(s.size() * 2, '\0');
    for (qsizetype i = 0; i < s.size(); ++i)
        qToLittleEndian<quint16>(s[i].unicode(), out.data() + 2 * i);
    return out;
}

// The FF FE form: one byte per character while compressed, a 00 byte switches to two bytes per
// character and back. A character whose low byte is 0 cannot be written uncompressed (it would read as
// the switch), so such texts stay plain UCS-2.
inline QByteArray textBytes(const QString &s, bool compress)
{
    if (!compress || s.isEmpty())
        return ucs2(s);
    QByteArray out("\xff\xfe", 2);
    bool compressed = true;
    for (QChar c : s) {
        const ushort u = c.unicode();
        const bool narrow = u >= 1 && u <= 0xff;
        if (!narrow && (u & 0xff) == 0)
            return ucs2(s);
        if (narrow != compressed) {
            out += '\0';
            compressed = narrow;
        }
        if (narrow)
            out += char(u);
        else {
            out += char(u & 0xff);
            out += char(u >> 8);
        }
    }
    return out;
}

inline void rc4(const uint8_t *key, int keyLength, uint8_t *data, int length)
{
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keyLength]) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 0xff];
    }
}

class TFile
{
public:
    QList<QByteArray> Pages;

    int newPage(uint8_t type, quint32 owner)
    {
        QByteArray page(PageSize, '\0');
        page[0] = char(type);
        page[1] = 0x01;
        if (type == 0x01) {
            put32(page, 4, owner);
            put16(page, 2, PageSize - 14);
        }
        Pages << page;
        return int(Pages.size() - 1);
    }
    // Room left on a row page for one more row of the given size (with its offset entry).
    bool fits(int page, int size) const
    {
        const QByteArray &p = Pages[page];
        const int rows = qFromLittleEndian<quint16>(p.constData() + 12);
        const int top = rows ? (qFromLittleEndian<quint16>(p.constData() + 14 + 2 * (rows - 1)) & 0x1fff) : PageSize;
        return top - size >= 14 + 2 * (rows + 1) && rows < 255;
    }
    // Stores a row below the last one; returns its page-and-row pointer.
    quint32 addRow(int page, const QByteArray &row)
    {
        QByteArray &p = Pages[page];
        const int rows = qFromLittleEndian<quint16>(p.constData() + 12);
        const int top = rows ? (qFromLittleEndian<quint16>(p.constData() + 14 + 2 * (rows - 1)) & 0x1fff) : PageSize;
        const int start = top - int(row.size());
        if (start < 14 + 2 * (rows + 1))
            throw std::logic_error("Jet row does not fit its page");
        std::memcpy(p.data() + start, row.constData(), size_t(row.size()));
        put16(p, 14 + 2 * rows, start);
        put16(p, 12, rows + 1);
        put16(p, 2, start - (14 + 2 * (rows + 1)));
        return quint32(page) << 8 | quint32(rows);
    }
};

// A memo's 12-byte field: inline, or the text on one or more LVAL pages.
inline QByteArray memoField(TFile &file, const QString &value, const TOptions &options)
{
    QByteArray data = textBytes(value, options.CompressText);
    QByteArray field(12, '\0');
    if (data.size() <= options.InlineMemoBytes) {
        put32(field, 0, 0x80000000u | quint32(data.size()));
        return field + data;
    }
    constexpr int Chunk = 4000; // data bytes per LVAL page
    if (data.size() <= Chunk) {
        const int page = file.newPage(0x01, 0);
        std::memcpy(file.Pages[page].data() + 4, "LVAL", 4);
        put32(field, 0, 0x40000000u | quint32(data.size()));
        put32(field, 4, file.addRow(page, data));
        return field;
    }
    // Chained rows: each starts with the pointer to the next (0 at the last). Written back to front.
    quint32 next = 0;
    for (qsizetype at = ((data.size() - 1) / Chunk) * Chunk; at >= 0; at -= Chunk) {
        const int page = file.newPage(0x01, 0);
        std::memcpy(file.Pages[page].data() + 4, "LVAL", 4);
        QByteArray row(4, '\0');
        put32(row, 0, next);
        next = file.addRow(page, row + data.mid(at, Chunk));
    }
    put32(field, 0, quint32(data.size()));
    put32(field, 4, next);
    return field;
}

inline QByteArray rowBytes(TFile &file, const TTable &table, const QStringList &values, const TOptions &options)
{
    const int columns = int(table.Columns.size());
    QByteArray fixed;
    QList<QByteArray> variable;
    QByteArray nullMask((columns + 7) / 8, '\0');
    for (int i = 0; i < columns; ++i) {
        const TColumn &c = table.Columns[i];
        const QString v = values.value(i);
        const bool present = !v.isEmpty();
        if (present)
            nullMask[i / 8] = char(nullMask[i / 8] | (1 << (i % 8)));
        if (fixedType(c.Type)) {
            QByteArray b(fixedSize(c.Type), '\0');
            if (present) {
                bool ok = false;
                if (c.Type == jtDouble) {
                    const double d = v.toDouble(&ok);
                    std::memcpy(b.data(), &d, 8);
                } else {
                    const qint64 n = v.toLongLong(&ok);
                    for (int k = 0; k < b.size(); ++k)
                        b[k] = char(n >> (8 * k));
                }
                if (!ok)
                    throw std::invalid_argument("Jet writer: not a number: " + v.toStdString());
            }
            fixed += b;
        } else if (!present)
            variable << QByteArray();
        else if (c.Type == jtMemo)
            variable << memoField(file, v, options);
        else
            variable << textBytes(v, options.CompressText);
    }
    QByteArray row(2, '\0');
    put16(row, 0, columns);
    row += fixed;
    QList<int> offsets;
    for (const QByteArray &v : variable) {
        offsets << int(row.size());
        row += v;
    }
    offsets << int(row.size()); // where the variable data ends
    for (qsizetype i = offsets.size() - 1; i >= 0; --i) {
        QByteArray o(2, '\0');
        put16(o, 0, offsets[i]);
        row += o;
    }
    QByteArray count(2, '\0');
    put16(count, 0, int(variable.size()));
    return row + count + nullMask;
}

inline QByteArray definitionPage(const TTable &table, quint32 usageMap, quint32 freeMap, int rows)
{
    QByteArray p(PageSize, '\0');
    p[0] = 0x02;
    p[1] = 0x01;
    put32(p, 16, quint32(rows));
    p[40] = 0x4e; // an ordinary table
    int variableCount = 0, fixedOffset = 0;
    for (const TColumn &c : table.Columns)
        variableCount += fixedType(c.Type) ? 0 : 1;
    put16(p, 41, int(table.Columns.size()));
    put16(p, 43, variableCount);
    put16(p, 45, int(table.Columns.size()));
    put32(p, 55, usageMap);
    put32(p, 59, freeMap);
    int at = 63, variableNumber = 0;
    for (int i = 0; i < table.Columns.size(); ++i) {
        const TColumn &c = table.Columns[i];
        p[at] = char(c.Type);
        put16(p, at + 5, i);
        put16(p, at + 9, i);
        if (fixedType(c.Type)) {
            p[at + 15] = 0x03; // fixed, may be null
            put16(p, at + 21, fixedOffset);
            put16(p, at + 23, fixedSize(c.Type));
            fixedOffset += fixedSize(c.Type);
        } else {
            p[at + 15] = 0x02;
            put16(p, at + 7, variableNumber++);
            if (c.Type == jtText) {
                put16(p, at + 11, 0x0409); // general sort order
                put16(p, at + 23, 510);
            }
        }
        at += 25;
    }
    for (const TColumn &c : table.Columns) {
        const QByteArray name = ucs2(c.Name);
        put16(p, at, int(name.size()));
        std::memcpy(p.data() + at + 2, name.constData(), size_t(name.size()));
        at += 2 + int(name.size());
    }
    if (at > PageSize)
        throw std::logic_error("Jet writer: too many columns for one definition page");
    put32(p, 8, quint32(at)); // length of the definition
    put16(p, 2, PageSize - at);
    return p;
}

} // namespace detail

// The whole file as bytes.
inline QByteArray Write(const QList<TTable> &userTables, const TOptions &options = {})
{
    using namespace detail;
    TTable catalogue{QStringLiteral("MSysObjects"),
                     {{QStringLiteral("Id"), jtLong},
                      {QStringLiteral("Name"), jtText},
                      {QStringLiteral("Type"), jtInteger},
                      {QStringLiteral("Flags"), jtLong},
                      {QStringLiteral("LvProp"), jtOle}},
                     {}};
    QList<TTable> tables{catalogue};
    tables += userTables;
    TFile file;
    file.newPage(0x00, 0); // 0: header
    file.newPage(0x01, 0); // 1: usage maps (more map pages follow the data when needed)
    for (qsizetype i = 0; i < tables.size(); ++i)
        file.newPage(0x02, 0); // 2: the catalogue, then one per table
    tables[0].Rows << QStringList{QStringLiteral("2"), QStringLiteral("MSysObjects"), QStringLiteral("1"),
                                  QString::number(qint32(0x80000002u)), QString()};
    for (qsizetype i = 1; i < tables.size(); ++i)
        tables[0].Rows << QStringList{QString::number(2 + i), tables[i].Name, QStringLiteral("1"),
                                      QStringLiteral("0"), QString()};

    struct TRun { QList<int> Pages; };
    QList<TRun> runs(tables.size());
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const quint32 owner = quint32(2 + t);
        int page = -1;
        for (const QStringList &values : tables[t].Rows) {
            const QByteArray row = rowBytes(file, tables[t], values, options);
            if (row.size() > PageSize - 16)
                throw std::logic_error("Jet writer: row too long for a page");
            if (page < 0 || !file.fits(page, int(row.size()))) {
                page = file.newPage(0x01, owner);
                runs[t].Pages << page;
            }
            file.addRow(page, row);
        }
    }

    // Usage maps: type 0, a start page and a bitmap of the table's data pages; free-space maps empty.
    int mapPage = 1;
    const auto addMap = [&](const QByteArray &map) {
        if (!file.fits(mapPage, int(map.size())))
            mapPage = file.newPage(0x01, 0);
        return file.addRow(mapPage, map);
    };
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const QList<int> &pages = runs[t].Pages;
        const int first = pages.isEmpty() ? 0 : pages.first();
        const int span = pages.isEmpty() ? 1 : pages.last() - first + 1;
        QByteArray map(5 + (span + 7) / 8, '\0');
        put32(map, 1, quint32(first));
        for (int p : pages)
            map[5 + (p - first) / 8] = char(map[5 + (p - first) / 8] | (1 << ((p - first) % 8)));
        const quint32 usage = addMap(map);
        const quint32 freeSpace = addMap(QByteArray(6, '\0'));
        file.Pages[2 + int(t)] = definitionPage(tables[t], usage, freeSpace, int(tables[t].Rows.size()));
    }

    // Page 0: the version (Jet 4) and the header block, masked with RC4 under a fixed key.
    QByteArray &header = file.Pages[0];
    header[1] = 0x01;
    std::memcpy(header.data() + 4, "Standard Jet DB", 15);
    put32(header, 0x14, 1);
    QByteArray block(128, '\0');
    put16(block, 0x3c - 0x18, 1252);  // code page
    put16(block, 0x6e - 0x18, 0x409); // sort order
    const uint8_t key[4] = {0xc7, 0xda, 0x39, 0x6b};
    rc4(key, 4, reinterpret_cast<uint8_t *>(block.data()), int(block.size()));
    std::memcpy(header.data() + 0x18, block.constData(), size_t(block.size()));

    QByteArray out;
    out.reserve(file.Pages.size() * PageSize);
    for (const QByteArray &p : file.Pages)
        out += p;
    return out;
}

inline bool WriteFile(const QString &path, const QList<TTable> &tables, const TOptions &options = {})
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Write(tables, options)) >= 0;
}

} // namespace JetWriter
