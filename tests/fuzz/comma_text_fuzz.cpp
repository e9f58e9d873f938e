// libFuzzer target: the comma-separated text reader on any bytes must refuse or read them, never crash, hang or grow
// without bound.
#include "TextDataFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    textdatafuzz::Comma(data, size);
    return 0;
}
