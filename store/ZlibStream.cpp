#include "store/ZlibStream.h"

#include <limits>

namespace {

struct PastTheCap {};

} // namespace

ZlibResult ZlibInflate(const QByteArray &Compressed, QByteArray &Output, qint64 MaxSize)
{
    Output.clear();
    ZlibResult result = ZlibResult::Ok;
    try {
        // The cap is checked here rather than by the inflater so that passing it can be told from damage.
        ZlibInflate(Compressed, std::numeric_limits<qint64>::max(), [&](const char *data, qsizetype size) {
            if (Output.size() + size > MaxSize)
                throw PastTheCap{};
            Output.append(data, size);
        });
    } catch (const PastTheCap &) {
        result = ZlibResult::TooLarge;
    } catch (const EWFCompressionError &) {
        result = ZlibResult::Damaged;
    }
    if (result != ZlibResult::Ok)
        Output.clear();
    return result;
}
