// libFuzzer target: the Excel 97 reader on any bytes must refuse or read them, never crash, hang or grow
// without bound.
#include "TextDataFuzz.h"

#include "FuzzSupport.h"
#include "workspace/imports/XlsFixtures.h"

#include <glib.h>

namespace {

// Strings that go on in CONTINUE records (a number format, a label, a formula's text result) and formulas
// under the older record type.
void addSeeds(TFuzzSeedList &out)
{
    using namespace xlsfix;
    QByteArray formatHead;
    put16(formatHead, 164);
    const QByteArray globals =
        continuedString(0x041E, formatHead, QStringLiteral("\"on \"dd/mm/yyyy"), 4, false) + xf(164);
    QByteArray seven;
    putDouble(seven, 7);
    const QByteArray sheet =
        continuedString(0x0204, cellHead(0, 0), QStringLiteral("Müller Жанна"), 7, true) +
        formula(0, 1, typedResult(0, 0)) + continuedString(0x0207, QByteArray(), QStringLiteral("result"), 2, true) +
        number(0, 2, 18388, 16) + formula(1, 0, seven, 15, 0x0206) + formula(1, 1, typedResult(0, 0), 15, 0x0206) +
        rec(0x0207, ustr(QStringLiteral("made")));
    out.push_back({QStringLiteral("continued.xls"), workbook(globals, sheet)});

    // A Date column of numbers, general and date-formatted, in both date systems, as the text import
    // decides them.
    QByteArray dates = label(0, 0, QStringLiteral("Date")) + label(0, 1, QStringLiteral("Title"));
    const double values[] = {0.5, -1, 60.5, 60, 18388, 18388.75, 1950, 5, 0, 3001, 2958466};
    unsigned row = 1;
    for (double v : values) {
        dates += number(row, 0, v, 15) + label(row, 1, QStringLiteral("T"));
        dates += number(row + 1, 0, v, 16) + label(row + 1, 1, QStringLiteral("T"));
        row += 2;
    }
    out.push_back({QStringLiteral("date_column.xls"), workbook(xf(14), dates)});
    out.push_back({QStringLiteral("date_column_1904.xls"),
                   workbook(xf(14) + rec(0x0022, QByteArray("\x01\x00", 2)), dates)});
}

TFuzzSeeds seeds(addSeeds);

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // libgsf warns about every damaged container on stderr; the fuzzer's own output is what matters here.
    g_log_set_default_handler([](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    textdatafuzz::Xls(data, size);
    return 0;
}
