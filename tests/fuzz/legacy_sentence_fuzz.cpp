// Legacy event sentences as they come from a family file's event-type table.
#include "genealogy/LegacyReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TLegacyReader::ConvertSentence(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
