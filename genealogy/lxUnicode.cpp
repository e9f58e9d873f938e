#include "genealogy/lxUnicode.h"

#include "store/TextCompare.h"

#include <QCollator>
#include <QLocale>

#include <cstring>

uint32_t UnicodeCompareLocale = MakeLCID(MakeLangID(9, 1), 0);

namespace {

QCollator makeCollator(const QLocale &locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    collator.setNumericMode(false);
    return collator;
}

// The key's whole UTF-16 units, copied: SQLite's buffer need not be aligned for 16-bit reads.
QString keyText(int len, const void *key)
{
    const qsizetype units = key && len > 0 ? len / 2 : 0;
    QString text(units, Qt::Uninitialized);
    if (units > 0)
        std::memcpy(text.data(), key, size_t(units) * 2);
    return text;
}

int sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

} // namespace

int CompareTextLocale(const QString &s1, const QString &s2, uint8_t locale)
{
    // Collators are costly to make and a collation runs once per key comparison: one of each kind,
    // made on first use. SQLite calls the collation on the thread that steps the statement, and
    // readers run on the user-interface thread; thread_local keeps any other caller safe as well.
    thread_local const QCollator english = makeCollator(QLocale(QLocale::English, QLocale::UnitedStates));
    thread_local const QCollator user = makeCollator(QLocale::system());
    return sign((locale == 0 ? english : user).compare(s1, s2));
}

int CompareTWNOCASE(void *, int len1, const void *key1, int len2, const void *key2)
{
    try {
        const QString a = keyText(len1, key1), b = keyText(len2, key2);
        try {
            return CompareTextLocale(a, b, 0);
        } catch (...) {
            // Nothing may unwind through SQLite: an ordinal comparison keeps the order total.
            return sign(CompareStr(a, b));
        }
    } catch (...) {
        return 0; // not even the keys could be copied
    }
}
