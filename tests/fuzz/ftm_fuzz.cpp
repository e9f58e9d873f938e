// libFuzzer target: the Family Tree Maker reader on any bytes, read from memory as the program reads a
// file, must refuse them with a message or fill the model, never crash, hang or grow without bound.
// The packed-date decoder and the name splitter get the same bytes directly.
#include "genealogy/FTMReader.h"

#include <QByteArray>
#include <QString>

#include <glib.h>

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // libgsf warns about every damaged container on stderr; the fuzzer's own output is what matters here.
    g_log_set_default_handler([](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        TGenDatabase db;
        db.OnError = [](TGenDatabase *, const QString &) {};
        TFTMReader reader(&db);
        (void)reader.ReadBytes(bytes);
        db.Cleanup();
        for (int i = 0; i < db.Individuals.Count(); ++i)
            (void)db.Individuals.Items(i)->GetGivenNames();
    }
    if (size >= 8) {
        uint32_t packed[2];
        memcpy(packed, data, sizeof packed);
        TFlexDateRange range;
        DecodeFTMDate(packed[0], packed[1], range);
    }
    QString name(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i < size / 2; ++i)
        name[qsizetype(i)] = QChar(char16_t(data[2 * i] | data[2 * i + 1] << 8));
    QString given, surname, suffix;
    TFtmDatabase::SplitName(name, given, surname, suffix);
    return 0;
}
