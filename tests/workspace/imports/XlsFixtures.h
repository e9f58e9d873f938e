#pragma once
// Workbooks built byte by byte: BIFF8 records put together by the test, wrapped in an OLE2 compound file made
// with libgsf, so every record kind and every damage can be shown without a committed binary.

#include "workspace/imports/XlsWorkbook.h"

#include <QByteArray>
#include <QString>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace xlsfix {

inline void put16(QByteArray &b, unsigned v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}

inline void put32(QByteArray &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

inline void putDouble(QByteArray &b, double d)
{
    uint64_t bits;
    memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i)
        b += char((bits >> (8 * i)) & 0xFF);
}

inline QByteArray rec(unsigned type, const QByteArray &body)
{
    QByteArray b;
    put16(b, type);
    put16(b, unsigned(body.size()));
    return b + body;
}

inline QByteArray bof(unsigned kind, unsigned version = 0x0600)
{
    QByteArray b;
    put16(b, version);
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 6);
    return rec(0x0809, b);
}

inline QByteArray eof() { return rec(0x000A, {}); }

// A string with a 16-bit count: 8-bit characters when every one fits, else UTF-16.
inline QByteArray ustr(const QString &s, bool forceWide = false)
{
    bool wide = forceWide;
    for (QChar c : s)
        wide = wide || c.unicode() > 0xFF;
    QByteArray b;
    put16(b, unsigned(s.size()));
    b += char(wide ? 1 : 0);
    for (QChar c : s) {
        if (wide)
            put16(b, c.unicode());
        else
            b += char(c.unicode());
    }
    return b;
}

inline QByteArray cellHead(unsigned row, unsigned col, unsigned xf = 15)
{
    QByteArray b;
    put16(b, row);
    put16(b, col);
    put16(b, xf);
    return b;
}

inline QByteArray labelSst(unsigned row, unsigned col, uint32_t index)
{
    QByteArray b = cellHead(row, col);
    put32(b, index);
    return rec(0x00FD, b);
}

inline QByteArray label(unsigned row, unsigned col, const QString &s) { return rec(0x0204, cellHead(row, col) + ustr(s)); }

inline QByteArray number(unsigned row, unsigned col, double v, unsigned xf = 15)
{
    QByteArray b = cellHead(row, col, xf);
    putDouble(b, v);
    return rec(0x0203, b);
}

inline QByteArray rk(unsigned row, unsigned col, uint32_t value, unsigned xf = 15)
{
    QByteArray b = cellHead(row, col, xf);
    put32(b, value);
    return rec(0x027E, b);
}

inline QByteArray boolErr(unsigned row, unsigned col, unsigned value, bool error)
{
    QByteArray b = cellHead(row, col);
    b += char(value);
    b += char(error ? 1 : 0);
    return rec(0x0205, b);
}

inline QByteArray dimensions(uint32_t firstRow, uint32_t rowsEnd, unsigned firstCol, unsigned colsEnd)
{
    QByteArray b;
    put32(b, firstRow);
    put32(b, rowsEnd);
    put16(b, firstCol);
    put16(b, colsEnd);
    put16(b, 0);
    return rec(0x0200, b);
}

// A formula cell whose cached result is the 8 bytes given (a number, or a typed result ending in FF FF).
// Older writers store it under record type 0x0206.
inline QByteArray formula(unsigned row, unsigned col, const QByteArray &result, unsigned xf = 15,
                          unsigned type = 0x0006)
{
    QByteArray b = cellHead(row, col, xf) + result;
    put16(b, 0);  // options
    put32(b, 0);  // reserved
    put16(b, 3);  // formula length
    b += QByteArray("\x1E\x01\x00", 3); // =1
    return rec(type, b);
}

inline QByteArray typedResult(unsigned kind, unsigned value)
{
    QByteArray b;
    b += char(kind);
    b += char(0);
    b += char(value);
    b += QByteArray(3, '\0');
    put16(b, 0xFFFF);
    return b;
}

// A record of the given type holding head and then a string whose characters go on in a CONTINUE record
// after the first splitAt of them (8-bit in the record); the CONTINUE record starts with its own flags byte
// (UTF-16 when wideAfter) and ends with tail.
inline QByteArray continuedString(unsigned type, const QByteArray &head, const QString &s, int splitAt,
                                  bool wideAfter, const QByteArray &tail = {})
{
    QByteArray first = head;
    put16(first, unsigned(s.size()));
    first += char(0);
    first += s.left(splitAt).toLatin1();
    QByteArray rest;
    rest += char(wideAfter ? 1 : 0);
    for (QChar c : s.mid(splitAt)) {
        if (wideAfter)
            put16(rest, c.unicode());
        else
            rest += char(c.unicode());
    }
    return rec(type, first) + rec(0x003C, rest + tail);
}

inline QByteArray xf(unsigned format)
{
    QByteArray b;
    put16(b, 0);
    put16(b, format);
    b += QByteArray(16, '\0');
    return rec(0x00E0, b);
}

inline QByteArray format(unsigned id, const QString &code)
{
    QByteArray b;
    put16(b, id);
    return rec(0x041E, b + ustr(code));
}

inline QByteArray sst(const std::vector<QString> &strings)
{
    QByteArray b;
    put32(b, uint32_t(strings.size()));
    put32(b, uint32_t(strings.size()));
    for (const QString &s : strings)
        b += ustr(s);
    return rec(0x00FC, b);
}

// A workbook stream: globals (Extra records after the defaults), a sheet list pointing at the sheet, the
// sheet's records between its BOF and EOF.
inline QByteArray workbookStream(const QByteArray &globalsExtra, const QByteArray &sheetBody)
{
    QByteArray head = bof(0x0005);
    head += rec(0x0042, QByteArray("\xB0\x04", 2));
    // 16 formats with the general number format, so cells can name format 15
    for (int i = 0; i < 16; ++i)
        head += xf(0);
    head += globalsExtra;
    QByteArray sheetRec;
    put32(sheetRec, 0);
    sheetRec += QByteArray(2, '\0');
    sheetRec += char(6);
    sheetRec += char(0);
    sheetRec += QByteArray("Sheet1");
    const qsizetype patchAt = head.size() + 4;
    head += rec(0x0085, sheetRec);
    head += eof();
    const uint32_t at = uint32_t(head.size());
    for (int i = 0; i < 4; ++i)
        head[patchAt + i] = char((at >> (8 * i)) & 0xFF);
    return head + bof(0x0010) + sheetBody + eof();
}

// The compound file holding the given streams.
inline QByteArray ole2(const std::vector<std::pair<const char *, QByteArray>> &streams)
{
    EnsureGsfInitialized();
    GsfOutput *sink = gsf_output_memory_new();
    GsfOutfile *ole = gsf_outfile_msole_new(sink);
    for (const auto &[name, data] : streams) {
        GsfOutput *child = gsf_outfile_new_child(ole, name, FALSE);
        gsf_output_write(child, size_t(data.size()), reinterpret_cast<const guint8 *>(data.constData()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    QByteArray out(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink))),
                   qsizetype(gsf_output_size(sink)));
    g_object_unref(sink);
    return out;
}

inline QByteArray workbook(const QByteArray &globalsExtra, const QByteArray &sheetBody)
{
    return ole2({{"Workbook", workbookStream(globalsExtra, sheetBody)}});
}

} // namespace xlsfix
