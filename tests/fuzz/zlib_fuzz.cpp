// Inflating a stored document, view or picture: both forms of the inflater, under a cap.

#include "FuzzAppInit.h"

#include "store/ZlibStreams.h"
#include "store/WFXml.h"

#include <cstdlib>

namespace {

// The cap of a fuzz run: small enough that a bomb shows as TooLarge quickly.
constexpr qint64 Cap = 1 << 20;

void addSeeds(TFuzzSeedList &out)
{
    out.push_back({QStringLiteral("document.z"),
                   ZlibDeflate(BuildWfxmlFromText(QStringLiteral("A\nB"), QStringLiteral("Some text")))});
    out.push_back({QStringLiteral("empty.z"), ZlibDeflate(QByteArray())});
    out.push_back({QStringLiteral("zeros.z"), ZlibDeflate(QByteArray(Cap + 1, '\0'))});
    QByteArray mixed;
    for (int i = 0; i < 5000; ++i)
        mixed.append(char(i * 7 + (i >> 3)));
    out.push_back({QStringLiteral("mixed.z"), ZlibDeflate(mixed, 1)});
}

TFuzzSeeds seeds(addSeeds);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    QByteArray output;
    const ZlibResult result = ZlibInflate(bytes, output, Cap);
    if (result != ZlibResult::Ok && !output.isEmpty())
        abort();
    if (output.size() > Cap)
        abort();

    qint64 sunk = 0;
    bool ok = true;
    QByteArray thrown;
    try {
        ZlibInflate(bytes, Cap, [&](const char *, qsizetype n) { sunk += n; });
        thrown = ZlibInflate(bytes, Cap);
    } catch (const EWFError &) {
        ok = false;
    }
    // The two forms agree on what is a good stream and what it holds, and the sink never passes the cap.
    if (sunk > Cap || ok != (result == ZlibResult::Ok) || (ok && thrown != output))
        abort();
    if (ok && ZlibInflate(ZlibDeflate(output), Cap) != output)
        abort();
    return 0;
}
