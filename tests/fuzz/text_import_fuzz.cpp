// libFuzzer target: a comma-separated file as the text import takes it — the header record tied to the fields
// by name, then every record decided and turned into a topic (title, date or date from the age, outline and
// text as a document) — must never crash, hang or grow without bound, whatever the dates, ages and texts say.
#include "TextDataFuzz.h"

#include "workspace/imports/TextImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        TCommaTextReader reader(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        QStringList header;
        if (!reader.ReadRecord(header))
            return 0;
        std::vector<TImportColumn> columns;
        for (qsizetype i = 0; i < header.size(); ++i)
            columns.push_back({header[i], int(i + 1)});
        TFieldColumns ties{};
        AutoMatchFields(columns, ties);
        TImportTimeChoice time;
        time.AllEvents = true;
        time.UndatedToo = true;
        const TFlexDate birthdate = MakeFlexDate(1950, 5, 5);
        QStringList fields;
        for (qint64 total = 0; total < textdatafuzz::MaxFields && reader.ReadRecord(fields);) {
            total += fields.size() + 1;
            (void)ImportRecordTopic(fields, ties, birthdate, time);
        }
    } catch (const ETextDataError &) {
        // a refused file is a good outcome
    }
    return 0;
}
