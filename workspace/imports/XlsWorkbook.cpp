#include "workspace/imports/XlsWorkbook.h"

#include "store/Cp1252.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QLocale>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

// Record types.
enum : uint16_t {
    RecFormula = 0x0006,
    // FORMULA under the numbers of Excel 3 and Excel 4, which some writers still put in Excel 97 workbooks.
    RecFormulaOld = 0x0206,
    RecFormulaOld4 = 0x0406,
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFilePass = 0x002F,
    RecFont = 0x0031,
    RecContinue = 0x003C,
    RecWindow1 = 0x003D,
    RecCodePage = 0x0042,
    RecBoundSheet = 0x0085,
    RecMulRk = 0x00BD,
    RecMulBlank = 0x00BE,
    RecRString = 0x00D6,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecDimensions = 0x0200,
    RecBlank = 0x0201,
    RecNumber = 0x0203,
    RecLabel = 0x0204,
    RecBoolErr = 0x0205,
    RecString = 0x0207,
    RecWindow2 = 0x023E,
    RecRk = 0x027E,
    RecStyle = 0x0293,
    RecFormat = 0x041E,
    RecBof = 0x0809,
};

constexpr uint16_t Biff8 = 0x0600;
constexpr uint16_t BofGlobals = 0x0005;
constexpr uint16_t BofWorksheet = 0x0010;
constexpr int MaxRecordData = 8224; // the most data one record carries in BIFF8
constexpr int MinStreamBytes = 4096; // below this a stream would go to the small-block store

const char *const MonthShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

uint16_t u16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t *p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
double f64(const uint8_t *p)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

double rkValue(uint32_t rk)
{
    double v;
    if (rk & 0x02) {
        v = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

QString errorText(uint8_t code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

// What a number format shows of a date serial number: its bits, or 0 for a format that is no date or time.
// The elapsed units count a duration from zero in whole hours, minutes or seconds, and hold no day.
enum : uint16_t {
    DsDate = 0x01,      // the day
    DsTime = 0x02,      // the time of day
    DsSeconds = 0x04,   // the time with its seconds
    DsAmPm = 0x08,      // a 12-hour clock
    DsTimeIfAny = 0x10, // the time only when the number holds one (see builtInDateStyle)
    DsElapsedHours = 0x20,
    DsElapsedMinutes = 0x40,
    DsElapsedSeconds = 0x80,
    DsElapsed = DsElapsedHours | DsElapsedMinutes | DsElapsedSeconds,
    DsMinutes = 0x100,  // elapsed hours with their minutes ("[h]:mm"; "[h]" alone shows whole hours)
    // A date that shows no day: its month and year ("mmm-yy", "mm/yyyy"), or its year alone ("yyyy"). The
    // day the number holds is one the format hides, and a date read from the cell places no more than it.
    DsMonthYear = 0x200,
    DsYearOnly = 0x400,
};

// The built-in formats, which a workbook names by number without their codes. Numbers 27 to 58 stand for
// formats of the writer's language: 32 and 33 are times in every one, 34, 35, 55 and 56 times in Chinese
// and dates in Japanese and Korean, so those show the day when there is one and the time when there is one.
uint16_t builtInDateStyle(int id)
{
    switch (id) {
    case 17: return DsDate | DsMonthYear;             // mmm-yy
    case 14: case 15: case 16:
    case 27: case 28: case 29: case 30: case 31: case 36:
    case 50: case 51: case 52: case 53: case 54: case 57: case 58:
        return DsDate;
    case 18: return DsTime | DsAmPm;                  // h:mm AM/PM
    case 19: return DsTime | DsSeconds | DsAmPm;      // h:mm:ss AM/PM
    case 20: case 32: return DsTime;                  // h:mm
    case 21: case 33: return DsTime | DsSeconds;      // h:mm:ss
    case 22: return DsDate | DsTime;                  // m/d/yy h:mm
    case 34: case 55: return DsDate | DsTimeIfAny;
    case 35: case 56: return DsDate | DsTimeIfAny | DsSeconds;
    case 45: case 47: return DsTime | DsSeconds;      // mm:ss, mm:ss.0
    case 46: return DsElapsedHours | DsMinutes | DsSeconds; // [h]:mm:ss
    default: return 0;
    }
}

// A format of the user's, by the codes of its first section outside quoted text, escapes and brackets: day
// or year codes make a date; hours, seconds and AM/PM a time, and month codes beside them are minutes
// (month codes alone are a month); [h], [m] or [s] an elapsed time, whose hours show their minutes only
// when minutes or seconds follow them. A date with a year and no day code shows its month and year, or
// its year alone.
uint16_t formatDateStyle(QStringView code)
{
    bool day = false, year = false, month = false, hour = false, seconds = false, ampm = false;
    uint16_t elapsed = 0;
    auto startsWith = [&](qsizetype at, QStringView word) {
        return code.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = code[i].unicode();
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype close = code.indexOf(QLatin1Char('"'), i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i + 1);
            const QStringView inside = code.mid(i + 1, (close < 0 ? code.size() : close) - i - 1);
            if (!inside.isEmpty() && elapsed == 0) {
                const char16_t unit = QChar::toLower(inside[0].unicode());
                bool same = true; // [hh], [mm], [ss]: one letter repeated
                for (QChar k : inside)
                    same = same && QChar::toLower(k.unicode()) == unit;
                if (same && unit == u'h')
                    elapsed = DsElapsedHours;
                else if (same && unit == u'm')
                    elapsed = DsElapsedMinutes;
                else if (same && unit == u's')
                    elapsed = DsElapsedSeconds;
                seconds = seconds || (same && unit == u's');
            }
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (startsWith(i, u"AM/PM")) {
            ampm = true;
            i += 4;
        } else if (startsWith(i, u"A/P")) {
            ampm = true;
            i += 2;
        } else if (startsWith(i, u"上午/下午")) {
            ampm = true;
            i += 4;
        } else if (c == u'd' || c == u'D') {
            day = true;
        } else if (c == u'y' || c == u'Y') {
            year = true;
        } else if (c == u'm' || c == u'M') {
            month = true;
        } else if (c == u'h' || c == u'H') {
            hour = true;
        } else if (c == u's' || c == u'S') {
            seconds = true;
        }
    }
    if (elapsed)
        return uint16_t(elapsed | (seconds ? DsSeconds : 0) | (month || seconds ? DsMinutes : 0));
    const bool time = hour || seconds || ampm;
    uint16_t style = 0;
    if (day || year || (month && !time))
        style |= DsDate;
    if (year && !day && !time)
        style |= month ? DsMonthYear : DsYearOnly;
    if (time)
        style |= uint16_t(DsTime | (seconds ? DsSeconds : 0) | (ampm ? DsAmPm : 0));
    return style;
}

// What a zero shows under a format whose third section is for zeros and holds only text: that text
// (quoted text, escaped characters, other characters that are no code, a currency symbol in brackets;
// padding and fill give nothing). None when the format has fewer sections, conditions of its own, or a
// zero section with codes of a number, a date or a text in it.
std::optional<QString> zeroSectionText(QStringView code)
{
    int section = 0;
    bool sectionStart = true;
    QString text;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = code[i].unicode();
        if (c == u'[') {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i + 1);
            const QStringView inside = code.mid(i + 1, (close < 0 ? code.size() : close) - i - 1);
            if (sectionStart && !inside.isEmpty() && (inside[0] == u'<' || inside[0] == u'>' || inside[0] == u'='))
                return std::nullopt; // sections chosen by conditions, not by sign
            if (section == 2 && inside.startsWith(u'$')) {
                const qsizetype dash = inside.indexOf(QLatin1Char('-'));
                text += inside.mid(1, dash < 0 ? -1 : dash - 1);
            }
            i = close < 0 ? code.size() : close;
            continue;
        }
        sectionStart = false;
        if (c == u';') {
            ++section;
            sectionStart = true;
        } else if (c == u'"') {
            const qsizetype close = code.indexOf(QLatin1Char('"'), i + 1);
            if (section == 2)
                text += code.mid(i + 1, (close < 0 ? code.size() : close) - i - 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\') {
            if (section == 2 && i + 1 < code.size())
                text += code[i + 1];
            ++i;
        } else if (c == u'_' || c == u'*') {
            ++i;
        } else if (section == 2) {
            const bool codeChar = (c >= u'0' && c <= u'9') || c == u'#' || c == u'?' || c == u'@' ||
                                  (c < 0x80 && QChar::isLetter(c));
            if (codeChar)
                return std::nullopt;
            text += QChar(c);
        }
    }
    if (section < 2)
        return std::nullopt;
    return text;
}

[[noreturn]] void damaged(const QString &file, const QString &why)
{
    throw EXlsError(QStringLiteral("\"%1\" is damaged: %2.").arg(file, why));
}

// Releases a GObject at the end of a scope.
struct GObjectRef {
    gpointer p = nullptr;
    explicit GObjectRef(gpointer object) : p(object) {}
    ~GObjectRef()
    {
        if (p)
            g_object_unref(p);
    }
    GObjectRef(const GObjectRef &) = delete;
    GObjectRef &operator=(const GObjectRef &) = delete;
};

} // namespace

void EnsureGsfInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// ---------------------------------------------------------------------------------------------------------
// Reading

// Reads the records of one Workbook stream into a workbook.
class TXlsParser
{
public:
    TXlsParser(const uint8_t *data, size_t size, const QString &file, TXlsWorkbook &book)
        : FData(data), FSize(size), FFile(file), FBook(book)
    {
    }

    void run()
    {
        size_t pos = 0;
        readGlobals(pos);
        size_t sheet = FSheetPos;
        if (!FHaveSheet) // no sheet list: the first worksheet is the next substream
            sheet = pos;
        readSheet(sheet);
        finish();
    }

private:
    struct Record {
        uint16_t type = 0;
        const uint8_t *body = nullptr;
        size_t len = 0;
        size_t next = 0;
    };

    bool record(size_t pos, Record &r) const
    {
        if (pos > FSize || FSize - pos < 4)
            return false;
        r.type = u16(FData + pos);
        r.len = u16(FData + pos + 2);
        if (FSize - pos - 4 < r.len)
            damaged(FFile, QStringLiteral("a record runs past the end of the workbook"));
        r.body = FData + pos + 4;
        r.next = pos + 4 + r.len;
        return true;
    }

    void readGlobals(size_t &pos)
    {
        Record r;
        if (!record(pos, r) || r.type != RecBof || r.len < 4)
            throw EXlsError(QStringLiteral("\"%1\" is not an Excel 97 workbook.").arg(FFile));
        if (u16(r.body) != Biff8)
            throw EXlsError(QStringLiteral("\"%1\" was saved by Excel 95 or older. Save it as an Excel 97-2003 "
                                           "workbook (.xls) to import it.").arg(FFile));
        pos = r.next;
        for (;;) {
            if (!record(pos, r))
                damaged(FFile, QStringLiteral("the workbook ends before its end record"));
            pos = r.next;
            switch (r.type) {
            case RecEof:
                return;
            case RecFilePass:
                throw EXlsError(QStringLiteral("\"%1\" is protected by a password. Save it without a password "
                                               "to import it.").arg(FFile));
            case RecCodePage:
                if (r.len >= 2)
                    FCodePage = u16(r.body);
                break;
            case RecDateMode:
                if (r.len >= 2)
                    FBook.FDate1904 = u16(r.body) != 0;
                break;
            case RecFormat:
                if (r.len >= 2) {
                    // A format whose text is damaged is lost alone: its cells read as General.
                    uint16_t style = 0;
                    std::optional<QString> zero;
                    try {
                        const QString code = plainString(r, 2);
                        style = formatDateStyle(code);
                        if (style != 0)
                            zero = zeroSectionText(code);
                    } catch (const EXlsError &) {
                    }
                    FFormatStyles.insert(u16(r.body), style);
                    if (zero)
                        FFormatZeroTexts.insert(u16(r.body), *zero);
                    else
                        FFormatZeroTexts.remove(u16(r.body));
                }
                break;
            case RecXf:
                if (r.len >= 4 && FXfFormats.size() < 65536)
                    FXfFormats.push_back(u16(r.body + 2));
                break;
            case RecBoundSheet:
                // The first sheet in the list that is a worksheet (not a chart or a module).
                if (r.len >= 6 && !FHaveSheet && r.body[5] == 0) {
                    FHaveSheet = true;
                    FSheetPos = u32(r.body);
                }
                break;
            case RecSst:
                pos = readSst(r);
                break;
            default:
                break;
            }
        }
    }

    // A string of a record outside the shared strings (a 16-bit count, flags, characters), starting at byte
    // at of the record. Characters that do not fit go on in the CONTINUE records after it, each starting
    // with a flags byte of its own, as in the shared strings.
    QString plainString(const Record &r, size_t at) const
    {
        if (r.len < at + 3)
            damaged(FFile, QStringLiteral("a text is cut short"));
        size_t left = u16(r.body + at);
        const uint8_t flags = r.body[at + 2];
        at += 3;
        if (flags & 0x08)
            at += 2;
        if (flags & 0x04)
            at += 4;
        if (at > r.len)
            damaged(FFile, QStringLiteral("a text is cut short"));
        bool wide = flags & 0x01;
        Record piece = r;
        QString s;
        for (;;) {
            const size_t width = wide ? 2 : 1;
            const size_t k = std::min(left, (piece.len - at) / width);
            appendChars(s, piece.body + at, k, wide);
            at += k * width;
            left -= k;
            if (left == 0)
                return s;
            // The rest follows in a CONTINUE record; a character split between two records is damage.
            Record next;
            if (at != piece.len || !record(piece.next, next) || next.type != RecContinue || next.len == 0)
                damaged(FFile, QStringLiteral("a text is cut short"));
            piece = next;
            wide = piece.body[0] & 0x01;
            at = 1;
        }
    }

    void appendChars(QString &s, const uint8_t *p, size_t count, bool wide) const
    {
        const qsizetype old = s.size();
        s.resize(old + qsizetype(count));
        QChar *out = s.data() + old;
        if (wide) {
            for (size_t i = 0; i < count; ++i)
                out[i] = QChar(u16(p + 2 * i));
        } else {
            // One byte per character is Latin-1; writers that declare windows-1252 put its characters in the
            // range Latin-1 leaves to control codes.
            const bool cp1252 = FCodePage == 1252;
            for (size_t i = 0; i < count; ++i) {
                const uint8_t b = p[i];
                out[i] = QChar(cp1252 ? Cp1252Char(b) : char16_t(b));
            }
        }
    }

    // The shared strings: the SST record and the CONTINUE records after it read as one run of pieces. A
    // string's characters may cross into the next piece, which then starts with a new flags byte.
    size_t readSst(const Record &sst)
    {
        std::vector<std::pair<const uint8_t *, size_t>> pieces{{sst.body, sst.len}};
        size_t pos = sst.next;
        Record r;
        while (record(pos, r) && r.type == RecContinue) {
            pieces.emplace_back(r.body, r.len);
            pos = r.next;
        }
        if (sst.len < 8)
            damaged(FFile, QStringLiteral("the shared strings are cut short"));
        const uint32_t unique = u32(sst.body + 4);
        size_t piece = 0, off = 8;
        auto atEnd = [&] { return piece >= pieces.size(); };
        auto normalize = [&] {
            while (piece < pieces.size() && off >= pieces[piece].second) {
                ++piece;
                off = 0;
            }
        };
        auto byte = [&]() -> uint8_t {
            normalize();
            if (atEnd())
                damaged(FFile, QStringLiteral("the shared strings are cut short"));
            return pieces[piece].first[off++];
        };
        auto skip = [&](uint64_t n) {
            while (n > 0) {
                normalize();
                if (atEnd())
                    damaged(FFile, QStringLiteral("the shared strings are cut short"));
                const uint64_t k = std::min<uint64_t>(n, pieces[piece].second - off);
                off += size_t(k);
                n -= k;
            }
        };
        for (uint32_t i = 0; i < unique; ++i) {
            normalize();
            if (atEnd())
                break; // fewer strings than announced: the cells say whether any is missing
            size_t count = byte();
            count |= size_t(byte()) << 8;
            const uint8_t flags = byte();
            uint32_t runs = 0, ext = 0;
            if (flags & 0x08) {
                runs = byte();
                runs |= uint32_t(byte()) << 8;
            }
            if (flags & 0x04) {
                for (int k = 0; k < 4; ++k)
                    ext |= uint32_t(byte()) << (8 * k);
            }
            bool wide = flags & 0x01;
            QString text;
            text.reserve(qsizetype(std::min<size_t>(count, 8224)));
            size_t left = count;
            while (left > 0) {
                if (piece < pieces.size() && off >= pieces[piece].second) {
                    ++piece;
                    off = 0;
                    if (atEnd())
                        damaged(FFile, QStringLiteral("the shared strings are cut short"));
                    if (pieces[piece].second == 0)
                        damaged(FFile, QStringLiteral("a shared string continues in an empty record"));
                    wide = pieces[piece].first[off++] & 0x01;
                    continue;
                }
                if (atEnd())
                    damaged(FFile, QStringLiteral("the shared strings are cut short"));
                const size_t avail = pieces[piece].second - off;
                const size_t k = std::min(left, wide ? avail / 2 : avail);
                if (k == 0)
                    damaged(FFile, QStringLiteral("a shared string is split inside a character"));
                appendChars(text, pieces[piece].first + off, k, wide);
                off += k * (wide ? 2 : 1);
                left -= k;
            }
            skip(uint64_t(runs) * 4 + ext);
            FBook.FTexts.push_back(std::move(text));
        }
        FSstCount = FBook.FTexts.size();
        return pos;
    }

    // What the format of a cell format shows of a date (0: a plain number). A FORMAT record of the
    // workbook replaces a built-in format of its number.
    uint16_t dateStyleOfXf(uint16_t xf) const
    {
        if (xf >= FXfFormats.size())
            return 0;
        const uint16_t fmt = FXfFormats[xf];
        const auto found = FFormatStyles.constFind(fmt);
        return found != FFormatStyles.constEnd() ? *found : builtInDateStyle(fmt);
    }

    // What a zero shows under the date format of a cell format whose zero section is text; null for
    // any other.
    const QString *zeroTextOfXf(uint16_t xf) const
    {
        if (xf >= FXfFormats.size())
            return nullptr;
        const auto found = FFormatZeroTexts.constFind(FXfFormats[xf]);
        return found != FFormatZeroTexts.constEnd() ? &*found : nullptr;
    }

    bool place(uint32_t row, uint32_t col)
    {
        if (col >= uint32_t(XlsMaxColumns) || row >= uint32_t(XlsMaxRows))
            return false; // outside what a worksheet holds
        if (!FAnyCell) {
            FAnyCell = true;
            FMinRow = FMaxRow = row;
            FMinCol = FMaxCol = col;
        } else {
            FMinRow = std::min(FMinRow, row);
            FMaxRow = std::max(FMaxRow, row);
            FMinCol = std::min(FMinCol, col);
            FMaxCol = std::max(FMaxCol, col);
        }
        return true;
    }

    void addNumber(uint32_t row, uint32_t col, uint16_t xf, double value)
    {
        if (!place(row, col))
            return;
        TXlsWorkbook::TCell c;
        c.Row = row;
        c.Col = uint16_t(col);
        const uint16_t style = dateStyleOfXf(xf);
        if (style && value == 0) {
            if (const QString *zero = zeroTextOfXf(xf)) {
                addText(row, col, *zero);
                return;
            }
        }
        c.Kind = style ? TXlsWorkbook::TCellKind::Date : TXlsWorkbook::TCellKind::Number;
        c.Code = style;
        c.Value = value;
        FBook.FCells.push_back(c);
    }

    void addText(uint32_t row, uint32_t col, QString text)
    {
        if (!place(row, col))
            return;
        TXlsWorkbook::TCell c;
        c.Row = row;
        c.Col = uint16_t(col);
        c.Kind = TXlsWorkbook::TCellKind::Text;
        c.Text = uint32_t(FBook.FTexts.size());
        FBook.FTexts.push_back(std::move(text));
        FBook.FCells.push_back(c);
    }

    void addCode(uint32_t row, uint32_t col, TXlsWorkbook::TCellKind kind, uint8_t code)
    {
        if (!place(row, col))
            return;
        TXlsWorkbook::TCell c;
        c.Row = row;
        c.Col = uint16_t(col);
        c.Kind = kind;
        c.Code = code;
        FBook.FCells.push_back(c);
    }

    void needLength(const Record &r, size_t len) const
    {
        if (r.len < len)
            damaged(FFile, QStringLiteral("a cell record is cut short"));
    }

    void readSheet(size_t pos)
    {
        Record r;
        if (!record(pos, r) || r.type != RecBof || r.len < 4)
            damaged(FFile, QStringLiteral("the first worksheet is missing"));
        int depth = 0;
        bool pendingString = false;
        uint32_t pendingRow = 0, pendingCol = 0;
        for (;;) {
            if (!record(pos, r))
                damaged(FFile, QStringLiteral("the worksheet ends before its end record"));
            pos = r.next;
            if (r.type == RecBof) {
                ++depth; // a chart inside the sheet has its own substream
                continue;
            }
            if (r.type == RecEof) {
                if (--depth == 0)
                    return;
                continue;
            }
            if (depth != 1)
                continue;
            if (r.type == RecString) {
                if (pendingString) {
                    addText(pendingRow, pendingCol, plainString(r, 0));
                    pendingString = false;
                }
                continue;
            }
            const bool cell = r.type == RecFormula || r.type == RecFormulaOld || r.type == RecFormulaOld4 ||
                              r.type == RecLabelSst ||
                              r.type == RecLabel || r.type == RecRString || r.type == RecNumber || r.type == RecRk ||
                              r.type == RecMulRk || r.type == RecBlank || r.type == RecMulBlank ||
                              r.type == RecBoolErr;
            if (!cell)
                continue;
            if (pendingString) { // a string result whose STRING record never came
                addText(pendingRow, pendingCol, QString());
                pendingString = false;
            }
            needLength(r, 6);
            const uint32_t row = u16(r.body);
            const uint32_t col = u16(r.body + 2);
            const uint16_t xf = u16(r.body + 4);
            switch (r.type) {
            case RecLabelSst: {
                needLength(r, 10);
                const uint32_t index = u32(r.body + 6);
                if (index >= FSstCount)
                    damaged(FFile, QStringLiteral("a cell refers to a shared string that does not exist"));
                if (place(row, col)) {
                    TXlsWorkbook::TCell c;
                    c.Row = row;
                    c.Col = uint16_t(col);
                    c.Kind = TXlsWorkbook::TCellKind::Text;
                    c.Text = index;
                    FBook.FCells.push_back(c);
                }
                break;
            }
            case RecLabel:
            case RecRString:
                addText(row, col, plainString(r, 6));
                break;
            case RecNumber:
                needLength(r, 14);
                addNumber(row, col, xf, f64(r.body + 6));
                break;
            case RecRk:
                needLength(r, 10);
                addNumber(row, col, xf, rkValue(u32(r.body + 6)));
                break;
            case RecMulRk: {
                const size_t count = (r.len - 6) / 6;
                for (size_t i = 0; i < count; ++i) {
                    const uint8_t *p = r.body + 4 + 6 * i;
                    addNumber(row, col + uint32_t(i), u16(p), rkValue(u32(p + 2)));
                }
                break;
            }
            case RecBlank:
                place(row, col);
                break;
            case RecMulBlank: {
                const size_t count = (r.len - 6) / 2;
                for (size_t i = 0; i < count && col + i < size_t(XlsMaxColumns); ++i)
                    place(row, col + uint32_t(i));
                break;
            }
            case RecBoolErr:
                needLength(r, 8);
                addCode(row, col, r.body[7] ? TXlsWorkbook::TCellKind::Error : TXlsWorkbook::TCellKind::Boolean,
                        r.body[6]);
                break;
            case RecFormula:
            case RecFormulaOld:
            case RecFormulaOld4: {
                // Only the result is read, at the same place in every layout: the older layouts' fixed part
                // ends after their flags (16 bytes), the newer one's 4 bytes later.
                needLength(r, r.type == RecFormula ? 20 : 16);
                const uint8_t *v = r.body + 6;
                if (u16(v + 6) != 0xFFFF) {
                    addNumber(row, col, xf, f64(v));
                } else if (v[0] == 0) {
                    pendingString = true;
                    pendingRow = row;
                    pendingCol = col;
                } else if (v[0] == 1) {
                    addCode(row, col, TXlsWorkbook::TCellKind::Boolean, v[2]);
                } else if (v[0] == 2) {
                    addCode(row, col, TXlsWorkbook::TCellKind::Error, v[2]);
                } else {
                    addText(row, col, QString());
                }
                break;
            }
            default:
                break;
            }
        }
    }

    void finish()
    {
        auto &cells = FBook.FCells;
        auto before = [](const TXlsWorkbook::TCell &a, const TXlsWorkbook::TCell &b) {
            return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
        };
        // Writers put cells in row order; only a sheet that does not is sorted.
        if (!std::is_sorted(cells.begin(), cells.end(), before))
            std::stable_sort(cells.begin(), cells.end(), before);
        // A position written twice keeps its last cell.
        size_t kept = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (kept > 0 && cells[kept - 1].Row == cells[i].Row && cells[kept - 1].Col == cells[i].Col)
                cells[kept - 1] = cells[i];
            else
                cells[kept++] = cells[i];
        }
        cells.resize(kept);
        if (FAnyCell) {
            FBook.FFirstRow = int(FMinRow);
            FBook.FLastRow = int(FMaxRow);
            FBook.FFirstCol = int(FMinCol);
            FBook.FLastCol = int(FMaxCol);
        }
    }

    const uint8_t *FData;
    size_t FSize;
    QString FFile;
    TXlsWorkbook &FBook;
    uint16_t FCodePage = 1200;
    std::vector<uint16_t> FXfFormats;
    QHash<uint16_t, uint16_t> FFormatStyles; // the workbook's own formats by number: what they show of a date
    QHash<uint16_t, QString> FFormatZeroTexts; // of those that are dates, what a zero shows when it is text
    bool FHaveSheet = false;
    size_t FSheetPos = 0;
    size_t FSstCount = 0;
    bool FAnyCell = false;
    uint32_t FMinRow = 0, FMaxRow = 0, FMinCol = 0, FMaxCol = 0;
};

namespace {

// Refuses what is plainly no Excel 97 file by its first bytes (the whole file, or at least its first 512).
void checkSignature(const QByteArray &head, qint64 fileSize, const QString &name)
{
    if (head.startsWith("PK\x03\x04"))
        throw EXlsError(QStringLiteral("\"%1\" is an Excel 2007 or later workbook (.xlsx). Save it as an Excel "
                                       "97-2003 workbook (.xls) to import it.").arg(name));
    static const char Ole2Magic[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    if (fileSize < 512 || head.size() < 8 || memcmp(head.constData(), Ole2Magic, 8) != 0)
        throw EXlsError(QStringLiteral("\"%1\" is not an Excel 97 workbook.").arg(name));
}

// Reads the workbook in an OLE2 container; takes over Input.
std::unique_ptr<TXlsWorkbook> readContainer(GsfInput *Input, qint64 fileSize, const QString &name,
                                            std::unique_ptr<TXlsWorkbook> book)
{
    GObjectRef input(Input);
    std::unique_ptr<uint8_t[]> stream;
    size_t streamSize = 0;
    {
        GError *error = nullptr;
        GObjectRef ole(gsf_infile_msole_new(Input, &error));
        if (error)
            g_error_free(error);
        if (!ole.p)
            damaged(name, QStringLiteral("its compound-file structure cannot be read"));
        GsfInfile *infile = GSF_INFILE(ole.p);
        // Excel 97 names its stream "Workbook", Excel 95 and older "Book"; some writers put Excel 97 records
        // under the older name. The records' own version says which Excel wrote them, so a "Book" stream
        // is read too (when no "Workbook" stream is there) and refused only when its records are older.
        const int children = gsf_infile_num_children(infile);
        int workbook = -1, book = -1;
        for (int i = 0; i < children; ++i) {
            const char *child = gsf_infile_name_by_index(infile, i);
            if (!child)
                continue;
            if (g_ascii_strcasecmp(child, "Workbook") == 0 && workbook < 0)
                workbook = i;
            else if (g_ascii_strcasecmp(child, "Book") == 0 && book < 0)
                book = i;
        }
        if (workbook < 0)
            workbook = book;
        if (workbook < 0)
            throw EXlsError(QStringLiteral("\"%1\" is not an Excel 97 workbook.").arg(name));
        GObjectRef child(gsf_infile_child_by_index(infile, workbook));
        if (!child.p)
            damaged(name, QStringLiteral("its workbook stream cannot be opened"));
        GsfInput *in = GSF_INPUT(child.p);
        const gsf_off_t size = gsf_input_size(in);
        // A stream is stored inside the file: a size beyond the file's own is damage, not a reason to allocate.
        if (size < 0 || size > XlsMaxStreamBytes || size > fileSize)
            damaged(name, QStringLiteral("its workbook stream is too large"));
        streamSize = size_t(size);
        stream.reset(new uint8_t[streamSize + 1]);
        if (size > 0 && !gsf_input_read(in, streamSize, stream.get()))
            damaged(name, QStringLiteral("its workbook stream cannot be read"));
    }
    TXlsParser(stream.get(), streamSize, name, *book).run();
    return book;
}

} // namespace

std::unique_ptr<TXlsWorkbook> TXlsWorkbook::Read(const QByteArray &Bytes, const QString &FileName)
{
    EnsureGsfInitialized();
    const QString name = FileName.isEmpty() ? QStringLiteral("The file") : FileName;
    checkSignature(Bytes.left(8), Bytes.size(), name);
    GsfInput *input = gsf_input_memory_new(reinterpret_cast<const guint8 *>(Bytes.constData()),
                                           gsf_off_t(Bytes.size()), FALSE);
    return readContainer(input, Bytes.size(), name, std::unique_ptr<TXlsWorkbook>(new TXlsWorkbook));
}

std::unique_ptr<TXlsWorkbook> TXlsWorkbook::ReadFile(const QString &FileName)
{
    EnsureGsfInitialized();
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ETextDataError(QStringLiteral("Cannot read \"%1\": %2").arg(FileName, file.errorString()));
    if (file.size() > XlsMaxFileBytes)
        throw EXlsError(QStringLiteral("\"%1\" is too large to be an Excel 97 workbook.").arg(FileName));
    const qint64 fileSize = file.size();
    checkSignature(file.read(8), fileSize, FileName);
    file.close();
    GError *error = nullptr;
    GsfInput *input = gsf_input_stdio_new(QFile::encodeName(FileName).constData(), &error);
    if (!input) {
        const QString why = error ? QString::fromUtf8(error->message) : QString();
        if (error)
            g_error_free(error);
        throw ETextDataError(QStringLiteral("Cannot read \"%1\": %2").arg(FileName, why));
    }
    return readContainer(input, fileSize, FileName, std::unique_ptr<TXlsWorkbook>(new TXlsWorkbook));
}

QString TXlsWorkbook::GeneralNumberText(double Value)
{
    if (!std::isfinite(Value))
        return QStringLiteral("#NUM!");
    if (Value == 0)
        return QStringLiteral("0");
    char buf[40];
    snprintf(buf, sizeof buf, "%.15g", Value);
    QString s = QString::fromLatin1(buf);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    const QString point = QLocale::system().decimalPoint();
    if (point != QLatin1String("."))
        s.replace(QLatin1Char('.'), point);
    return s;
}

QString TXlsWorkbook::DateSerialText(double Serial, bool Date1904)
{
    if (!std::isfinite(Serial))
        return QString();
    const double whole = std::floor(Serial);
    QDate date;
    if (Date1904) {
        if (whole < 0 || whole > 2957003)
            return QString();
        date = QDate(1904, 1, 1).addDays(qint64(whole));
    } else {
        // The 1900 system counts a 29 February 1900 that never was: day 60 is no date, and the days after it
        // are one higher than their distance from 31 December 1899.
        if (whole < 1 || whole == 60 || whole > 2958465)
            return QString();
        date = whole < 60 ? QDate(1899, 12, 31).addDays(qint64(whole)) : QDate(1899, 12, 30).addDays(qint64(whole));
    }
    return QStringLiteral("%1 %2 %3").arg(date.day()).arg(QLatin1String(MonthShort[date.month() - 1])).arg(date.year());
}

QString TXlsWorkbook::DateTimeSerialText(double Serial, uint16_t Style, bool Date1904)
{
    if (!std::isfinite(Serial) || Serial < 0 || Serial >= 2958466)
        return QString();
    if (Style & DsElapsed) {
        // Seconds are rounded to the nearest as Excel shows them; the units below the first are cut.
        const qint64 total = std::llround(Serial * 86400);
        const bool seconds = Style & DsSeconds;
        if (Style & DsElapsedSeconds)
            return QString::number(total);
        if (Style & DsElapsedMinutes)
            return seconds ? QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'))
                           : QString::number(total / 60);
        if (!(Style & DsMinutes))
            return QString::number(total / 3600);
        QString text = QStringLiteral("%1:%2").arg(total / 3600).arg(total / 60 % 60, 2, 10, QLatin1Char('0'));
        if (seconds)
            text += QStringLiteral(":%1").arg(total % 60, 2, 10, QLatin1Char('0'));
        return text;
    }
    double whole = std::floor(Serial);
    const qint64 secondsOfDay = std::llround((Serial - whole) * 86400);
    // A number under one day is a time of day and has no date; but the 1904 system's day 0 is
    // 1 January 1904, which a format with a day shows.
    const bool timeOfDay = whole < 1 && !(Date1904 && (Style & DsDate));
    const bool time = (Style & DsTime) || ((Style & DsTimeIfAny) && (secondsOfDay != 0 || timeOfDay));
    if (!time) {
        if (!(Style & DsDate))
            return QString();
        // "5 May 1950", or as much of it as the format shows: "May 1950", "1950".
        const QString date = DateSerialText(Serial, Date1904);
        if (Style & DsYearOnly)
            return date.section(QLatin1Char(' '), 2);
        if (Style & DsMonthYear)
            return date.section(QLatin1Char(' '), 1);
        return date;
    }
    qint64 second = secondsOfDay;
    if (second >= 86400) { // rounded up to the next midnight
        second -= 86400;
        whole += 1;
    }
    const int hour = int(second / 3600);
    QString text;
    if (Style & DsAmPm)
        text = QStringLiteral("%1:%2").arg(hour % 12 == 0 ? 12 : hour % 12).arg(second / 60 % 60, 2, 10, QLatin1Char('0'));
    else
        text = QStringLiteral("%1:%2").arg(hour).arg(second / 60 % 60, 2, 10, QLatin1Char('0'));
    if (Style & DsSeconds)
        text += QStringLiteral(":%1").arg(second % 60, 2, 10, QLatin1Char('0'));
    if (Style & DsAmPm)
        text += hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM");
    // A day that a time format hides is kept, so the text import can date the row by it; a time
    // format shows the time of a number that is no day (the 1900 system's 29 February 1900).
    if (timeOfDay)
        return text;
    const QString day = DateSerialText(whole, Date1904);
    if (day.isEmpty())
        return (Style & DsDate) ? QString() : text;
    return day + QLatin1Char(' ') + text;
}

const TXlsWorkbook::TCell *TXlsWorkbook::CellAt(int Row, int Col) const
{
    if (Row < 0 || Col < 0)
        return nullptr;
    const auto it = std::lower_bound(FCells.begin(), FCells.end(), std::pair{uint32_t(Row), uint32_t(Col)},
                                     [](const TCell &c, const std::pair<uint32_t, uint32_t> &at) {
                                         return c.Row != at.first ? c.Row < at.first : c.Col < at.second;
                                     });
    if (it == FCells.end() || it->Row != uint32_t(Row) || it->Col != uint32_t(Col))
        return nullptr;
    return &*it;
}

QStringList TXlsWorkbook::RowTexts(int Row) const
{
    const int width = FLastCol - FFirstCol + 1;
    QStringList fields(width);
    auto it = std::lower_bound(FCells.begin(), FCells.end(), uint32_t(Row),
                               [](const TCell &c, uint32_t row) { return c.Row < row; });
    for (; it != FCells.end() && it->Row == uint32_t(Row); ++it) {
        const int at = int(it->Col) - FFirstCol;
        if (at < 0 || at >= width)
            continue;
        QString &out = fields[at];
        switch (it->Kind) {
        case TCellKind::Number:
            out = GeneralNumberText(it->Value);
            break;
        case TCellKind::Date:
            out = DateTimeSerialText(it->Value, it->Code, FDate1904);
            if (out.isEmpty())
                out = GeneralNumberText(it->Value);
            break;
        case TCellKind::Text:
            out = it->Text < FTexts.size() ? FTexts[it->Text] : QString();
            break;
        case TCellKind::Boolean:
            out = it->Code ? QStringLiteral("Yes") : QStringLiteral("No");
            break;
        case TCellKind::Error:
            out = errorText(it->Code);
            break;
        }
    }
    return fields;
}

// ---------------------------------------------------------------------------------------------------------
// Writing

namespace {

class RecordWriter
{
public:
    QByteArray out;

    void add(uint16_t type, const QByteArray &body)
    {
        put16(type);
        put16(uint16_t(body.size()));
        out += body;
    }
    void put16(uint16_t v)
    {
        out += char(v & 0xFF);
        out += char(v >> 8);
    }
};

void put16(QByteArray &b, uint16_t v)
{
    b += char(v & 0xFF);
    b += char(v >> 8);
}

void put32(QByteArray &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

QByteArray bytes(std::initializer_list<uint8_t> list)
{
    QByteArray b;
    for (uint8_t v : list)
        b += char(v);
    return b;
}

QByteArray bof(uint16_t kind)
{
    QByteArray b;
    put16(b, Biff8);
    put16(b, kind);
    put16(b, 0x0DBB); // build
    put16(b, 0x07CC); // year
    put32(b, 0);      // file history
    put32(b, 0x06);   // lowest version that reads it: Excel 97
    return b;
}

// A short string: 8-bit count, flags, UTF-16 characters.
QByteArray shortString(const QString &s)
{
    QByteArray b;
    b += char(s.size());
    b += char(0x01);
    for (QChar c : s)
        put16(b, c.unicode());
    return b;
}

} // namespace

TXlsWorkbookWriter::TXlsWorkbookWriter(const QString &FileName)
    : FFileName(FileName)
{
}

void TXlsWorkbookWriter::AddRow(const QStringList &Fields)
{
    if (FRows.size() >= size_t(XlsMaxRows))
        throw EXlsError(QStringLiteral("\"%1\" cannot be written: an Excel 97 worksheet holds at most %2 rows.")
                            .arg(FFileName)
                            .arg(XlsMaxRows));
    if (Fields.size() > XlsMaxColumns)
        throw EXlsError(QStringLiteral("\"%1\" cannot be written: an Excel 97 worksheet holds at most %2 columns.")
                            .arg(FFileName)
                            .arg(XlsMaxColumns));
    for (const QString &f : Fields)
        if (f.size() > XlsMaxTextChars)
            throw EXlsError(QStringLiteral("\"%1\" cannot be written: an Excel 97 cell holds at most %2 "
                                           "characters.").arg(FFileName).arg(XlsMaxTextChars));
    std::vector<uint32_t> row;
    row.reserve(size_t(Fields.size()));
    for (const QString &f : Fields) {
        if (f.isEmpty()) {
            row.push_back(UINT32_MAX); // a blank cell
            continue;
        }
        auto found = FIndex.constFind(f);
        uint32_t index;
        if (found == FIndex.constEnd()) {
            index = uint32_t(FStrings.size());
            FIndex.insert(f, index);
            FStrings.push_back(f);
        } else {
            index = *found;
        }
        row.push_back(index);
        ++FStringRefs;
    }
    FRows.push_back(std::move(row));
}

QByteArray TXlsWorkbookWriter::Save() const
{
    RecordWriter w;
    w.add(RecBof, bof(BofGlobals));
    w.add(RecCodePage, bytes({0xB0, 0x04})); // 1200: UTF-16
    w.add(RecWindow1, bytes({0, 0, 0, 0, 0x00, 0x40, 0x00, 0x20, 0x38, 0, 0, 0, 0, 0, 1, 0, 0x58, 0x02}));
    {
        QByteArray font;
        put16(font, 200);    // height in twentieths of a point
        put16(font, 0);      // attributes
        put16(font, 0x7FFF); // automatic colour
        put16(font, 400);    // normal weight
        put16(font, 0);      // no super/subscript
        font += bytes({0, 0, 0, 0});
        font += shortString(QStringLiteral("Arial"));
        for (int i = 0; i < 4; ++i) // the first four font slots, which readers expect filled
            w.add(RecFont, font);
    }
    // Fifteen style formats, then the one cell format every cell uses (index 15).
    const QByteArray styleXf = bytes({0, 0, 0, 0, 0xF5, 0xFF, 0x20, 0, 0, 0xF4, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20});
    const QByteArray cellXf = bytes({0, 0, 0, 0, 0x01, 0x00, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x20});
    for (int i = 0; i < 15; ++i)
        w.add(RecXf, styleXf);
    w.add(RecXf, cellXf);
    w.add(RecStyle, bytes({0x00, 0x80, 0x00, 0xFF})); // built-in "Normal" on style format 0
    const qsizetype sheetOffsetAt = w.out.size() + 4;
    {
        QByteArray sheet;
        put32(sheet, 0); // patched below
        sheet += bytes({0, 0});
        sheet += shortString(QStringLiteral("Sheet1"));
        w.add(RecBoundSheet, sheet);
    }
    {
        // Shared strings, split into CONTINUE records; a string's characters that go on in the next record
        // are preceded there by their flags byte.
        QByteArray cur;
        put32(cur, uint32_t(std::min<qint64>(FStringRefs, UINT32_MAX)));
        put32(cur, uint32_t(FStrings.size()));
        bool first = true;
        auto flush = [&] {
            w.add(first ? RecSst : RecContinue, cur);
            first = false;
            cur.clear();
        };
        for (const QString &s : FStrings) {
            if (cur.size() + 3 + (s.isEmpty() ? 0 : 2) > MaxRecordData)
                flush();
            put16(cur, uint16_t(s.size()));
            cur += char(0x01);
            qsizetype at = 0;
            while (at < s.size()) {
                const qsizetype room = (MaxRecordData - cur.size()) / 2;
                if (room == 0) {
                    flush();
                    cur += char(0x01);
                    continue;
                }
                const qsizetype k = std::min(room, s.size() - at);
                for (qsizetype i = 0; i < k; ++i)
                    put16(cur, s[at + i].unicode());
                at += k;
            }
        }
        flush();
    }
    w.add(RecEof, QByteArray());

    const uint32_t sheetOffset = uint32_t(w.out.size());
    for (int i = 0; i < 4; ++i)
        w.out[sheetOffsetAt + i] = char((sheetOffset >> (8 * i)) & 0xFF);

    w.add(RecBof, bof(BofWorksheet));
    size_t columns = 0;
    for (const auto &row : FRows)
        columns = std::max(columns, row.size());
    {
        QByteArray dim;
        put32(dim, 0);
        put32(dim, columns ? uint32_t(FRows.size()) : 0); // one past the last row
        put16(dim, 0);
        put16(dim, uint16_t(columns)); // one past the last column
        put16(dim, 0);
        w.add(RecDimensions, dim);
    }
    for (size_t r = 0; r < FRows.size(); ++r) {
        for (size_t c = 0; c < FRows[r].size(); ++c) {
            QByteArray cell;
            put16(cell, uint16_t(r));
            put16(cell, uint16_t(c));
            put16(cell, 15);
            if (FRows[r][c] == UINT32_MAX) {
                w.add(RecBlank, cell);
            } else {
                put32(cell, FRows[r][c]);
                w.add(RecLabelSst, cell);
            }
        }
    }
    w.add(RecWindow2, bytes({0xB6, 0x06, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    w.add(RecEof, QByteArray());
    if (w.out.size() < MinStreamBytes)
        w.out.append(MinStreamBytes - w.out.size(), '\0');

    EnsureGsfInitialized();
    GObjectRef sink(gsf_output_memory_new());
    {
        GObjectRef ole(gsf_outfile_msole_new(GSF_OUTPUT(sink.p)));
        if (!ole.p)
            throw EXlsError(QStringLiteral("\"%1\" cannot be written: the compound file cannot be made.").arg(FFileName));
        GObjectRef stream(gsf_outfile_new_child(GSF_OUTFILE(ole.p), "Workbook", FALSE));
        bool ok = stream.p && gsf_output_write(GSF_OUTPUT(stream.p), size_t(w.out.size()),
                                               reinterpret_cast<const guint8 *>(w.out.constData()));
        if (stream.p)
            ok = gsf_output_close(GSF_OUTPUT(stream.p)) && ok;
        ok = gsf_output_close(GSF_OUTPUT(ole.p)) && ok;
        if (!ok)
            throw EXlsError(QStringLiteral("\"%1\" cannot be written: the compound file cannot be made.").arg(FFileName));
    }
    const gsf_off_t size = gsf_output_size(GSF_OUTPUT(sink.p));
    const guint8 *data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.p));
    // (closing the compound file closed its memory sink too)
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}
