// Legacy date texts as they come from a family file's date columns.
#include "genealogy/LegacyReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFlexDateRange date;
    TLegacyReader::DecodeDate(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)), date);
    return 0;
}
