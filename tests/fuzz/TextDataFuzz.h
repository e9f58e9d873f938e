#pragma once
// What the fuzz targets of the data-file readers run on one input: the reader opened on the bytes as the text
// import opens a file, then every record read. The suites replay the same calls over the committed seeds.

#include "workspace/imports/TextDataFiles.h"
#include "workspace/imports/XlsWorkbook.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace textdatafuzz {

// A worksheet holds at most 65,536 rows; a text file read here holds at most a few thousand lines.
inline constexpr int MaxRecords = 70000;

template <class Reader, class... Args>
void readAll(Args &&...args)
{
    try {
        Reader reader(std::forward<Args>(args)...);
        QStringList fields;
        for (int i = 0; i < MaxRecords && reader.ReadRecord(fields); ++i) {
        }
    } catch (const ETextDataError &) {
        // a refused file is a good outcome; anything else escaping is a finding
    }
}

inline void Xls(const uint8_t *data, size_t size)
{
    readAll<TXlsTextReader>(QStringLiteral("fuzz.xls"), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
}

inline void Tab(const uint8_t *data, size_t size)
{
    readAll<TTabTextReader>(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
}

inline void Comma(const uint8_t *data, size_t size)
{
    readAll<TCommaTextReader>(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
}

} // namespace textdatafuzz
