// The parser of the Jet helper's output, where the Legacy reader meets data from the file.
// The first byte gives the number of columns asked for.
#include "genealogy/LegacyReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    TJetRows rows;
    QString error;
    rows.Parse(QByteArrayView(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)), data[0] % 32, error);
    return 0;
}
