#include "genealogy/Gedcom551Charset.h"

#include "store/Cp1252.h"

#include <QHash>
#include <QStringDecoder>

#include <cstring>
#include <utility>

namespace {

// Code page 437 (IBM PC) for 0x80..0xFF.
const char16_t Cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ANSEL (the 8-bit set of GEDCOM): spacing characters 0xA1..0xCF, combining marks 0xE0..0xFE.
// 0 marks a byte with no character (dropped); 0xFFFD a byte the set leaves unassigned.
constexpr char16_t AnselDrop = 0;
char16_t anselSpacing(unsigned char b)
{
    switch (b) {
    case 0x88: case 0x89: return AnselDrop; // non-sort begin and end
    case 0x8D: return 0x200D;
    case 0x8E: return 0x200C;
    case 0xA1: return 0x0141; case 0xA2: return 0x00D8; case 0xA3: return 0x0110; case 0xA4: return 0x00DE;
    case 0xA5: return 0x00C6; case 0xA6: return 0x0152; case 0xA7: return 0x02B9; case 0xA8: return 0x00B7;
    case 0xA9: return 0x266D; case 0xAA: return 0x00AE; case 0xAB: return 0x00B1; case 0xAC: return 0x01A0;
    case 0xAD: return 0x01AF; case 0xAE: return 0x02BC; case 0xB0: return 0x02BB; case 0xB1: return 0x0142;
    case 0xB2: return 0x00F8; case 0xB3: return 0x0111; case 0xB4: return 0x00FE; case 0xB5: return 0x00E6;
    case 0xB6: return 0x0153; case 0xB7: return 0x02BA; case 0xB8: return 0x0131; case 0xB9: return 0x00A3;
    case 0xBA: return 0x00F0; case 0xBC: return 0x01A1; case 0xBD: return 0x01B0; case 0xBE: return 0x25A1;
    case 0xBF: return 0x25A0; case 0xC0: return 0x00B0; case 0xC1: return 0x2113; case 0xC2: return 0x2117;
    case 0xC3: return 0x00A9; case 0xC4: return 0x266F; case 0xC5: return 0x00BF; case 0xC6: return 0x00A1;
    case 0xC7: return 0x00DF; case 0xC8: return 0x20AC; case 0xCD: return 0x0065; case 0xCE: return 0x006F;
    case 0xCF: return 0x00DF;
    default: return 0xFFFD;
    }
}

char16_t anselCombining(unsigned char b)
{
    static const char16_t marks[31] = {
        0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, // E0..E7
        0x0308, 0x030C, 0x030A, 0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310, // E8..EF
        0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333, 0x0332, 0x0326, // F0..F7
        0x031C, 0x032E, 0xFE22, 0xFE23, 0,      0,      0x0313,         // F8..FE
    };
    return (b >= 0xE0 && b <= 0xFE) ? marks[b - 0xE0] : 0;
}

bool isBlankByte(char c) { return c == ' ' || c == '\t'; }

// Position of the first byte at or after from with the high bit set; size when none. Eight bytes at a
// time: most of a genealogy file is ASCII.
qsizetype firstNonAscii(const unsigned char *p, qsizetype size, qsizetype from = 0)
{
    qsizetype i = from;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            break;
    }
    for (; i < size; ++i)
        if (p[i] >= 0x80)
            return i;
    return size;
}

// Length of the valid UTF-8 sequence at p (strict: no overlong forms, surrogates or values above
// U+10FFFF), 0 when none starts there. cp receives the code point.
int utf8Sequence(const unsigned char *p, const unsigned char *end, char32_t &cp)
{
    const unsigned char b = p[0];
    int len;
    char32_t min;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        len = 2, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, cp = b & 0x07, min = 0x10000;
    } else
        return 0;
    if (end - p < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

QString decodeUtf16(QByteArrayView bytes, bool bigEndian, bool &ok)
{
    // An odd last byte (a stray end-of-file mark) is not text.
    QByteArrayView even = bytes.first(bytes.size() & ~qsizetype(1));
    QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                           QStringConverter::Flag::Stateless);
    QString text = decoder.decode(even);
    ok = !decoder.hasError();
    // A surrogate without its partner is not text in any form we can keep.
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    for (qsizetype i = 0; ok && i < n; ++i) {
        if (QChar::isHighSurrogate(p[i])) {
            if (i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
                ++i;
            else
                ok = false;
        } else if (QChar::isLowSurrogate(p[i]))
            ok = false;
    }
    return text;
}

} // namespace

QString DecodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        out[i] = Cp1252Char(b);
    }
    return text;
}

QString DecodeCp437(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        out[i] = b >= 0x80 ? Cp437High[b - 0x80] : char16_t(b);
    }
    return text;
}

namespace {

// A letter carries at most a few marks in any script; a run longer than this is kept as it came
// rather than spending time in reordering what no writer meant.
constexpr qsizetype MaxComposedMarks = 8;

// Appends a letter (or nothing, base 0) with the marks that belong to it, in composed form. Each
// letter is composed on its own, so the work grows with the text, not with its square; nothing in
// ANSEL composes across letters. A letter with one mark, by far the most common case, is looked up
// in a table filled as the text goes.
void appendComposed(QString &text, char16_t base, const QString &marks, QHash<quint32, QString> &seen)
{
    if (marks.isEmpty()) {
        if (base)
            text += QChar(base);
        return;
    }
    if (!base && !text.isEmpty() && text.back().unicode() >= 0x20 && !text.back().isSurrogate()) {
        // Marks with no letter of their own (before a line end or at the end) follow the text's last
        // character, and the composed form takes them onto it, as it would for the whole text.
        base = text.back().unicode();
        text.chop(1);
    }
    if (marks.size() > MaxComposedMarks) {
        if (base)
            text += QChar(base);
        text += marks;
        return;
    }
    if (marks.size() == 1 && base) {
        const quint32 key = (quint32(base) << 16) | marks[0].unicode();
        auto it = seen.constFind(key);
        if (it == seen.cend()) {
            QString cluster;
            cluster += QChar(base);
            cluster += marks;
            it = seen.insert(key, cluster.normalized(QString::NormalizationForm_C));
        }
        text += *it;
        return;
    }
    QString cluster;
    if (base)
        cluster += QChar(base);
    cluster += marks;
    text += cluster.normalized(QString::NormalizationForm_C);
}

} // namespace

QString DecodeAnsel(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    QString pending; // combining marks waiting for their base letter
    QHash<quint32, QString> seen;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (const char16_t mark = anselCombining(b)) {
            pending += QChar(mark);
            continue;
        }
        char16_t c = b < 0x80 ? char16_t(b) : anselSpacing(b);
        if (b >= 0x80 && c == AnselDrop)
            continue;
        if (pending.isEmpty()) {
            text += QChar(c);
        } else if (c < 0x20) {
            // A mark before a line end or other control has no letter to sit on.
            appendComposed(text, 0, pending, seen);
            pending.clear();
            text += QChar(c);
        } else {
            appendComposed(text, c, pending, seen);
            pending.clear();
        }
    }
    appendComposed(text, 0, pending, seen);
    return text;
}

namespace {

// Whether p[from, size) is well-formed UTF-8; from is where the first non-ASCII byte is (or size).
bool isValidUtf8From(const unsigned char *p, qsizetype size, qsizetype from)
{
    for (qsizetype i = from; i < size;) {
        char32_t cp;
        const int len = utf8Sequence(p + i, p + size, cp);
        if (len == 0)
            return false;
        i = firstNonAscii(p, size, i + len);
    }
    return true;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    return isValidUtf8From(p, bytes.size(), firstNonAscii(p, bytes.size()));
}

} // namespace

QString DecodeUtf8Lenient(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype nonAscii = firstNonAscii(p, bytes.size());
    if (nonAscii == bytes.size())
        return QString::fromLatin1(bytes); // the fastest widening there is
    if (isValidUtf8From(p, bytes.size(), nonAscii))
        return QString::fromUtf8(bytes);
    const auto *end = p + bytes.size();
    QString text;
    text.reserve(bytes.size());
    while (p < end) {
        char32_t cp;
        const int len = utf8Sequence(p, end, cp);
        if (len == 0) {
            const unsigned char b = *p++;
            text += QChar(Cp1252Char(b));
        } else {
            p += len;
            if (cp >= 0x10000) {
                text += QChar(QChar::highSurrogate(cp));
                text += QChar(QChar::lowSurrogate(cp));
            } else
                text += QChar(char16_t(cp));
        }
    }
    return text;
}

bool IsNonAsciiUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype nonAscii = firstNonAscii(p, bytes.size());
    return nonAscii != bytes.size() && isValidUtf8From(p, bytes.size(), nonAscii);
}

TGedcomCharset GedcomCharsetFromName(QByteArrayView name)
{
    const QByteArray n = name.toByteArray().trimmed().toUpper();
    if (n == "ANSEL")
        return TGedcomCharset::Ansel;
    if (n == "UTF-8" || n == "UTF8")
        return TGedcomCharset::Utf8;
    if (n == "IBMPC" || n == "IBM PC" || n == "IBM-PC" || n == "IBM DOS" || n == "CP437" || n == "DOS"
        || n == "OEM")
        return TGedcomCharset::Cp437;
    // ANSI, ASCII (whose stray 8-bit bytes are Windows text in practice), IBM WINDOWS, ISO-8859-1, and
    // UNICODE without the zero bytes of UTF-16.
    return TGedcomCharset::Windows1252;
}

QByteArray GedcomHeaderCharName(QByteArrayView bytes)
{
    // The header is short; look only at its lines (up to the next level-0 line).
    qsizetype pos = 0;
    bool first = true;
    const qsizetype limit = std::min<qsizetype>(bytes.size(), 1 << 20);
    while (pos < limit) {
        qsizetype eol = pos;
        while (eol < limit && bytes[eol] != '\r' && bytes[eol] != '\n')
            ++eol;
        QByteArrayView line = bytes.sliced(pos, eol - pos).trimmed();
        pos = eol + 1;
        if (line.isEmpty())
            continue;
        if (line.startsWith('0') && line.size() > 1 && isBlankByte(line[1])) {
            if (!first)
                break;
        } else if (line.startsWith('1') && line.size() > 1 && isBlankByte(line[1])) {
            QByteArrayView rest = line.sliced(2).trimmed();
            if (rest.size() >= 4 && rest.first(4).toByteArray().toUpper() == "CHAR"
                && (rest.size() == 4 || isBlankByte(rest[4])))
                return rest.sliced(4).trimmed().toByteArray();
        }
        first = false;
    }
    return QByteArray();
}

TGedcomCharset DetectGedcomCharset(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TGedcomCharset::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        return TGedcomCharset::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return TGedcomCharset::Utf16BE;
    if (bytes.size() >= 2) {
        if (bytes[0] == 0 && bytes[1] != 0)
            return TGedcomCharset::Utf16BE;
        if (bytes[0] != 0 && bytes[1] == 0)
            return TGedcomCharset::Utf16LE;
    }
    if (IsNonAsciiUtf8(bytes))
        return TGedcomCharset::Utf8;
    const QByteArray name = GedcomHeaderCharName(bytes);
    return name.isEmpty() ? TGedcomCharset::Windows1252 : GedcomCharsetFromName(name);
}

bool DecodeGedcomText(QByteArrayView bytes, QString &text, QString *error, TGedcomCharset *charset)
{
    const TGedcomCharset set = DetectGedcomCharset(bytes);
    if (charset)
        *charset = set;
    bool ok = true;
    switch (set) {
    case TGedcomCharset::Utf8:
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        text = DecodeUtf8Lenient(bytes);
        break;
    case TGedcomCharset::Utf16LE:
    case TGedcomCharset::Utf16BE: {
        const bool be = set == TGedcomCharset::Utf16BE;
        if (bytes.startsWith(be ? "\xFE\xFF" : "\xFF\xFE"))
            bytes = bytes.sliced(2);
        text = decodeUtf16(bytes, be, ok);
        break;
    }
    case TGedcomCharset::Ansel:
        text = DecodeAnsel(bytes);
        break;
    case TGedcomCharset::Cp437:
        text = DecodeCp437(bytes);
        break;
    case TGedcomCharset::Windows1252:
        text = DecodeWindows1252(bytes);
        break;
    }
    if (!ok) {
        text.clear();
        if (error)
            *error = QStringLiteral("The file is not valid UTF-16 text.");
    }
    return ok;
}

bool DecodeGedcomToUtf8(QByteArray bytes, QByteArray &utf8, QString *error, TGedcomCharset *charset)
{
    // ASCII reads the same in every 8-bit set: the common case is settled with one quick scan. (A
    // UTF-16 file is never all ASCII: its zero bytes are, but the first two bytes tell it apart.)
    const bool utf16Start = bytes.size() >= 2 && ((bytes[0] == 0) != (bytes[1] == 0));
    if (!utf16Start
        && firstNonAscii(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size()) == bytes.size()) {
        if (charset)
            *charset = DetectGedcomCharset(bytes);
        utf8 = std::move(bytes);
        return true;
    }
    const TGedcomCharset set = DetectGedcomCharset(bytes);
    if (charset)
        *charset = set;
    if (set == TGedcomCharset::Utf8) {
        // A mark or a header can claim UTF-8 over bytes that are not; those are read leniently.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        if (isValidUtf8(bytes)) {
            utf8 = std::move(bytes);
            return true;
        }
        utf8 = DecodeUtf8Lenient(bytes).toUtf8();
        return true;
    }
    QString text;
    if (!DecodeGedcomText(bytes, text, error))
        return false;
    bytes = QByteArray();
    utf8 = text.toUtf8();
    return true;
}
