/*
 * Compares texts either ordinally or by UTF-16 code unit with only a-z folded to A-Z; when one
 * text is a prefix of the other, the shorter sorts first.
 */
#include "store/TextCompare.h"

#include <algorithm>

int CompareStr(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}

int CompareText(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        // Folding up, not down, puts letters before '_' (0x5F): "a" sorts before "_", and "a_"
        // equals "A_".
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - (u'a' - u'A'));
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - (u'a' - u'A'));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
