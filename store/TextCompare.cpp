#include "store/TextCompare.h"

#include <algorithm>

int CompareStr(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int StrLIComp(QStringView a, QStringView b, qsizetype maxLen)
{
    if (maxLen < 0)
        maxLen = 0;
    const qsizetype la = std::min(a.size(), maxLen), lb = std::min(b.size(), maxLen);
    const qsizetype n = std::min(la, lb);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = AsciiUpper(a[i].unicode()), y = AsciiUpper(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

int CompareText(QStringView a, QStringView b)
{
    return StrLIComp(a, b, std::max(a.size(), b.size()));
}
