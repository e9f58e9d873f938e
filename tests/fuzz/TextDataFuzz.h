#pragma once
// What the fuzz targets of the data-file readers run on one input: the reader opened on the bytes as the text
// import opens a file, then every record read. The suites replay the same calls over the committed seeds.

#include "workspace/imports/TextDataFiles.h"
#include "workspace/imports/TextImport.h"
#include "workspace/imports/XlsWorkbook.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace textdatafuzz {

// Reading is linear in the fields it yields, but a damaged workbook with one cell in its first and one in its
// last possible position yields 65,536 rows of 256 fields: stop counting time there, not at the end.
inline constexpr qint64 MaxFields = 1'000'000;

template <class Reader, class... Args>
void readAll(Args &&...args)
{
    try {
        Reader reader(std::forward<Args>(args)...);
        QStringList fields;
        for (qint64 total = 0; total < MaxFields && reader.ReadRecord(fields);)
            total += fields.size() + 1;
    } catch (const ETextDataError &) {
        // a refused file is a good outcome; anything else escaping is a finding
    }
}

// Records whose first column also goes through the text import's date decision, with the number its cell
// holds: enough to reach every kind of cell, few enough that a sheet of 65,536 rows stays quick.
inline constexpr qint64 MaxDecidedRecords = 2000;

inline void Xls(const uint8_t *data, size_t size)
{
    try {
        TXlsTextReader reader(QStringLiteral("fuzz.xls"), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        const TImportTimeChoice any{true, true, {}};
        QStringList fields;
        qint64 records = 0;
        for (qint64 total = 0; total < MaxFields && reader.ReadRecord(fields); ++records) {
            total += fields.size() + 1;
            if (records < MaxDecidedRecords) {
                (void)ImportRecordTopic(fields, TFieldColumns{0, 1}, TFlexDate{}, any, nullptr, reader.NumberField(0));
                (void)reader.NumberField(fields.size() - 1);
                (void)reader.NumberField(fields.size());
            }
        }
    } catch (const ETextDataError &) {
        // a refused file is a good outcome; anything else escaping is a finding
    }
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
