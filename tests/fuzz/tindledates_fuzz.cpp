// The coded dates of both Tindlewick generations: decoding, the phrase, the direct conversion to a
// range and, for the older dates, their reading into a range.

#include "FuzzAppInit.h"

#include "common/GenFiles.h"
#include "genealogy/Tindlewick3Reader.h"
#include "genealogy/TindleDates.h"
#include "store/FlexDates.h"

namespace {

void addSeeds(TFuzzSeedList &out)
{
    using GenFiles::TindleCode;
    const std::string codes[] = {
        TindleCode('D', 'R', 1900, 1, 5, 'A', 1910, 12, 31, 'A'),
        TindleCode('D', '-', -50, 0, 0, 'C', 1910, 0, 0, '6', true, true),
        TindleCode('R', 'S', 1750, 1, 0, '?', 1751, 4, 0, '.', true),
        TindleCode('Q', 'O', 1700, 1, 5, '1', 1701, 13, 22, '5'),
        TindleCode('D', 'Y', 0, 0, 5, 'L'),
        "Tabout 12 March 1750",
        "D11900010500119100000000", // the older form
        "D01900000051191000000000",
        "T5 \xe2\x80\x93 6 June 1950",
    };
    int n = 0;
    for (const std::string &code : codes)
        out.push_back({QStringLiteral("code%1.txt").arg(n++), QByteArray::fromStdString(code)});
}

TFuzzSeeds seeds(addSeeds);

void decode(const QString &text)
{
    TTindleDate date;
    ParseTindleDate(date, text);
    (void)TindleDateToText(date);
    TFlexDateRange range = TindleDateToFlexDateRange(date);
    TFlexDateKey start, end;
    uint8_t type;
    FlexDateRangeToKeys(range, start, end, type);
    TTindlewick3Reader::DecodeDate(text, range);
    FlexDateRangeToKeys(range, start, end, type);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    decode(QString::fromUtf8(bytes));   // the SQLite generation's text
    decode(QString::fromLatin1(bytes)); // the DBF generation's 8-bit text
    // Every record the decoder can produce, also those no code spells (quarters and months past
    // their tables, every letter position), built from the bytes directly.
    if (size >= 13) {
        TTindleDate date;
        date.Kind = data[0] % 6;
        date.Modifier = data[1];
        date.Qualifier1 = data[2];
        date.Qualifier2 = data[3];
        date.Year1 = int16_t(data[4] | data[5] << 8);
        date.Year2 = int16_t(data[6] | data[7] << 8);
        date.Month1 = data[8];
        date.Month2 = data[9];
        date.Day1 = data[10];
        date.Day2 = data[11];
        date.DoubleDated1 = data[12] & 1;
        date.DoubleDated2 = data[12] & 2;
        date.Text = QString::fromUtf8(bytes.mid(13));
        (void)TindleDateToText(date);
        (void)TindleDateToFlexDateRange(date);
    }
    return 0;
}
