// libFuzzer target: the Excel 97 reader on any bytes must refuse or read them, never crash, hang or grow
// without bound.
#include "TextDataFuzz.h"

#include <glib.h>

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
