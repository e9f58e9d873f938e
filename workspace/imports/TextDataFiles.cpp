/*
 * Reads and writes tables as records of text fields in three formats: tab-separated text,
 * comma-separated text and Excel 97 workbooks. A TTextLineSource reads from a file or a byte array
 * and settles the encoding once, on construction: byte-order mark, then UTF-16 without a mark,
 * then strict UTF-8, and windows-1252 for anything else. It also judges whether the bytes look
 * like text, then decodes in 64 KiB pieces and hands out lines. The tab and comma readers split
 * those lines into fields, and the comma reader joins lines while a quote is open. Writers collect
 * all content in memory; only Finish writes it through a QSaveFile and commits it.
 */
#include "workspace/imports/TextDataFiles.h"

#include "workspace/imports/XlsWorkbook.h"

#include "store/Cp1252.h"
#include "store/FileStepHook.h"
#include "store/SaveFiles.h"

#include <QSaveFile>
#include <QStringDecoder>

namespace {

// ReadPiece is also the amount of consumed text ReadLine lets build up before it trims its buffer.
constexpr qint64 ReadPiece = 64 * 1024;
constexpr qint64 WritePiece = 64 * 1024;

QString cannotRead(const QString &file, const QString &why)
{
    return QStringLiteral("Cannot read \"%1\": %2").arg(file, why);
}

QString cannotWrite(const QString &file, const QString &why)
{
    return QStringLiteral("Cannot write \"%1\": %2").arg(file, why);
}

// Keeps the trailing slash: "C:/data/list.csv" gives "C:/data/". A name without a slash gives an
// empty string, because lastIndexOf returns -1.
QString folderOf(const QString &fileName)
{
    return fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

// A strict UTF-8 check that can be fed in pieces: no overlong forms, no surrogates, nothing past U+10FFFF.
class Utf8Check
{
public:
    // FNeed counts the continuation bytes still due. FLow and FHigh bound the next one; they are
    // narrowed only for the first continuation after E0, ED, F0 or F4, which rules out overlong
    // forms, surrogates and code points above U+10FFFF. Example: E0 9F is rejected because 9F is
    // below A0. C0, C1, F5 to FF and stray continuation bytes fail as leads.
    bool feed(const unsigned char *p, qint64 n)
    {
        for (qint64 i = 0; i < n; ++i) {
            const unsigned char b = p[i];
            if (FNeed == 0) {
                if (b < 0x80)
                    continue;
                if (b >= 0xC2 && b <= 0xDF) {
                    FNeed = 1;
                    FLow = 0x80, FHigh = 0xBF;
                } else if (b >= 0xE0 && b <= 0xEF) {
                    FNeed = 2;
                    FLow = b == 0xE0 ? 0xA0 : 0x80;
                    FHigh = b == 0xED ? 0x9F : 0xBF;
                } else if (b >= 0xF0 && b <= 0xF4) {
                    FNeed = 3;
                    FLow = b == 0xF0 ? 0x90 : 0x80;
                    FHigh = b == 0xF4 ? 0x8F : 0xBF;
                } else {
                    return false;
                }
            } else {
                if (b < FLow || b > FHigh)
                    return false;
                // Later continuation bytes may take the full 80..BF range.
                FLow = 0x80, FHigh = 0xBF;
                --FNeed;
            }
        }
        return true;
    }
    // False when the input ended partway through a sequence.
    bool complete() const { return FNeed == 0; }

private:
    int FNeed = 0;
    unsigned char FLow = 0x80, FHigh = 0xBF;
};

// The quote state of comma-separated text after Text, given whether it starts inside a quoted field. Mirrors
// SplitCommaText exactly, so a record is joined over lines just when the splitter would see an open quote.
bool commaScanEndsInQuote(QStringView text, bool inQuote)
{
    enum { FieldStart, Unquoted, Quoted } state = inQuote ? Quoted : FieldStart;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        switch (state) {
        case FieldStart:
            // A quote opens a quoted field only as the field's first character; a quote inside
            // unquoted text is an ordinary character.
            state = c == QLatin1Char('"') ? Quoted : (c == QLatin1Char(',') ? FieldStart : Unquoted);
            break;
        case Unquoted:
            if (c == QLatin1Char(','))
                state = FieldStart;
            break;
        case Quoted:
            if (c == QLatin1Char('"')) {
                // A doubled quote inside a quoted field stands for one quote and does not close
                // the field.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"'))
                    ++i;
                else // the closing quote: what follows up to the comma is ordinary text
                    state = Unquoted;
            }
            break;
        }
    }
    return state == Quoted;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// SplitCommaText

void SplitCommaText(const QString &Line, QStringList &Fields)
{
    // Appends to Fields without clearing it. An empty line adds no field at all, while "," adds
    // two empty fields.
    const qsizetype n = Line.size();
    if (n == 0)
        return;
    qsizetype i = 0;
    for (;;) {
        if (i == n) { // after a comma at the end: an empty last field
            Fields.append(QString());
            return;
        }
        if (Line[i] == QLatin1Char('"')) {
            QString field;
            ++i;
            for (;;) {
                if (i >= n) { // no closing quote: the field runs to the end of the line
                    Fields.append(field);
                    return;
                }
                const QChar c = Line[i];
                if (c == QLatin1Char('"')) {
                    if (i + 1 < n && Line[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    // The closing quote. Text after it up to the comma (padding, or a stray word) belongs to
                    // the field, as common spreadsheet readers have it; its quotes are ordinary characters.
                    const qsizetype comma = Line.indexOf(QLatin1Char(','), i + 1);
                    // Example: the text "ab" x,c yields the fields ab x and c. The text after the
                    // closing quote is kept, including its leading space.
                    field += QStringView(Line).mid(i + 1, (comma < 0 ? n : comma) - i - 1);
                    Fields.append(field);
                    if (comma < 0)
                        return;
                    i = comma + 1;
                    break;
                }
                field += c;
                ++i;
            }
        } else {
            // Unquoted fields keep their spaces and quotes as they are.
            const qsizetype comma = Line.indexOf(QLatin1Char(','), i);
            if (comma < 0) {
                Fields.append(Line.mid(i));
                return;
            }
            Fields.append(Line.mid(i, comma - i));
            i = comma + 1;
        }
    }
}

bool CommaTextEndsInQuote(const QString &Line)
{
    return commaScanEndsInQuote(Line, false);
}

// ---------------------------------------------------------------------------------------------------------
// Reading lines

TTextLineSource::TTextLineSource(const QString &FileName)
    : FName(FileName)
    , FFile(std::make_unique<QFile>(FileName))
{
    // Opened read-only; a failure throws with the system's reason.
    if (!FFile->open(QIODevice::ReadOnly))
        throw ETextDataError(cannotRead(FileName, FFile->errorString()));
    // Reads through the data once or twice before any line is handed out, then seeks back to where
    // the text starts.
    detectEncoding();
}

TTextLineSource::TTextLineSource(const QByteArray &Bytes)
    : FMemory(Bytes)
{
    detectEncoding();
}

TTextLineSource::~TTextLineSource() = default;

// Counts raw bytes consumed, not characters handed out; because decoding reads ahead a piece at a
// time, this can be up to one piece ahead of the lines returned.
qint64 TTextLineSource::Position() const
{
    return FFile ? FFile->pos() : FMemoryPos;
}

qint64 TTextLineSource::Size() const
{
    return FFile ? FFile->size() : qint64(FMemory.size());
}

qint64 TTextLineSource::readRaw(char *data, qint64 max)
{
    if (FFile) {
        const qint64 got = FFile->read(data, max);
        if (got < 0)
            throw ETextDataError(cannotRead(FName, FFile->errorString()));
        return got;
    }
    // A read past the end of the bytes returns 0, which every loop here treats as the end.
    const qint64 got = std::min(max, qint64(FMemory.size()) - FMemoryPos);
    memcpy(data, FMemory.constData() + FMemoryPos, size_t(got));
    FMemoryPos += got;
    return got;
}

bool TTextLineSource::seekRaw(qint64 pos)
{
    if (FFile)
        return FFile->seek(pos);
    // A seek past the end is clamped to the end and still succeeds.
    FMemoryPos = std::min(pos, qint64(FMemory.size()));
    return true;
}

void TTextLineSource::detectEncoding()
{
    // Zero-filled so that a file shorter than three bytes cannot match a mark.
    unsigned char head[3] = {0, 0, 0};
    const qint64 got = readRaw(reinterpret_cast<char *>(head), 3);
    qint64 start = 0;
    if (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
        FEncoding = TEncoding::Utf8Bom;
        start = 3;
    } else if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
        FEncoding = TEncoding::Utf16LE;
        start = 2;
    } else if (got >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
        FEncoding = TEncoding::Utf16BE;
        start = 2;
    } else if (seekRaw(0) && bareUtf16(start)) {
        // (UTF-16 without a byte-order mark, told by its zero bytes)
    } else {
        // Valid UTF-8 from end to end is UTF-8; anything else was written in the 8-bit code page.
        if (!seekRaw(0))
            throw ETextDataError(cannotRead(FName, FFile ? FFile->errorString() : QString()));
        Utf8Check check;
        bool valid = true;
        QByteArray piece(ReadPiece, Qt::Uninitialized);
        for (;;) {
            const qint64 n = readRaw(piece.data(), ReadPiece);
            if (n == 0)
                break;
            if (!check.feed(reinterpret_cast<const unsigned char *>(piece.constData()), n)) {
                valid = false;
                break;
            }
        }
        // Example: "caf" followed by byte E9 and then the end of the file: E9 starts a three-byte
        // sequence that never completes, so the file counts as windows-1252. An empty file counts
        // as UTF-8.
        FEncoding = valid && check.complete() ? TEncoding::Utf8 : TEncoding::Windows1252;
    }
    // checkText reads everything again. The final seek then puts decoding just after any
    // byte-order mark.
    checkText(start);
    if (!seekRaw(start))
        throw ETextDataError(cannotRead(FName, FFile ? FFile->errorString() : QString()));
}

bool TTextLineSource::bareUtf16(qint64 &start)
{
    // Tables are mostly Latin letters, digits, separators and line ends, whose high bytes are zero in UTF-16:
    // in the first piece, more than half the characters in one byte order have a zero high byte and a few at
    // most a zero low byte. Those characters must be text, not control codes, so a file of small 16-bit
    // numbers is not taken for UTF-16.
    QByteArray piece(ReadPiece, Qt::Uninitialized);
    const qint64 n = readRaw(piece.data(), ReadPiece);
    const auto *p = reinterpret_cast<const unsigned char *>(piece.constData());
    // A trailing odd byte is ignored.
    const qint64 pairs = n / 2;
    if (pairs == 0)
        return false;
    qint64 zeros[2] = {0, 0}, textual[2] = {0, 0};
    for (qint64 i = 0; i < pairs; ++i) {
        // high 0 means the first byte of each pair is zero, as in big-endian text; high 1 means
        // the second byte is zero, as in little-endian text.
        for (int high = 0; high < 2; ++high) {
            if (p[2 * i + high] != 0)
                continue;
            ++zeros[high];
            const unsigned char low = p[2 * i + 1 - high];
            if (low >= 0x20 || low == '\t' || low == '\n' || low == '\r')
                ++textual[high];
        }
    }
    for (int high = 0; high < 2; ++high) {
        const qint64 other = zeros[1 - high];
        // Example: 100 pairs of a letter followed by 00 give zeros[1] = 100, which is more than
        // 50; zeros[0] = 0, which is at most 10; textual = 100, which is at least 90; so the data
        // is taken as little-endian. Pairs 01 00 fail the textual test.
        if (zeros[high] * 2 > pairs && other * 10 <= zeros[high] && textual[high] * 10 >= zeros[high] * 9) {
            FEncoding = high == 1 ? TEncoding::Utf16LE : TEncoding::Utf16BE;
            // There is no mark to skip, so the text starts at byte 0.
            start = 0;
            return true;
        }
    }
    return false;
}

void TTextLineSource::checkText(qint64 start)
{
    if (!seekRaw(start))
        throw ETextDataError(cannotRead(FName, FFile ? FFile->errorString() : QString()));
    // Lines end at LF, CR or CR LF, as ReadLine has them.
    qint64 lines = 0, nulLines = 0;
    bool lineOpen = false, lineNul = false, afterCr = false;
    // Counts lines and the lines holding a NUL. afterCr makes a CR LF pair end only one line,
    // matching ReadLine.
    auto character = [&](char32_t c) {
        if (c == u'\n' && afterCr) {
            afterCr = false;
            return;
        }
        afterCr = c == u'\r';
        if (c == u'\n' || c == u'\r') {
            ++lines;
            nulLines += lineNul ? 1 : 0;
            lineOpen = lineNul = false;
            return;
        }
        lineOpen = true;
        lineNul = lineNul || c == 0;
    };
    const bool utf16 = FEncoding == TEncoding::Utf16LE || FEncoding == TEncoding::Utf16BE;
    bool valid = true;
    Utf8Check utf8;
    bool highSurrogate = false;
    QByteArray carry; // a UTF-16 unit split between pieces
    QByteArray piece(ReadPiece, Qt::Uninitialized);
    for (;;) {
        const qint64 n = readRaw(piece.data(), ReadPiece);
        if (n == 0)
            break;
        const auto *p = reinterpret_cast<const unsigned char *>(piece.constData());
        if (utf16) {
            // carry holds an odd byte left over from the previous piece, so units stay aligned.
            const QByteArray bytes = carry + QByteArray::fromRawData(piece.constData(), n);
            const qsizetype units = bytes.size() / 2;
            carry = bytes.mid(units * 2);
            const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
            for (qsizetype i = 0; i < units; ++i) {
                const char16_t u = FEncoding == TEncoding::Utf16LE ? char16_t(b[2 * i] | (b[2 * i + 1] << 8))
                                                                   : char16_t((b[2 * i] << 8) | b[2 * i + 1]);
                const bool low = QChar::isLowSurrogate(u);
                // A low surrogate is valid only directly after a high one; one mismatch makes the
                // data invalid for good.
                valid = valid && low == highSurrogate;
                highSurrogate = QChar::isHighSurrogate(u);
                character(u);
            }
            continue;
        }
        // Plain UTF-8 was already validated in detectEncoding; windows-1252 can never be invalid.
        if (FEncoding == TEncoding::Utf8Bom)
            valid = valid && utf8.feed(p, n);
        for (qint64 i = 0; i < n; ++i) {
            // The five bytes windows-1252 leaves undefined count like NULs: letters of other code pages
            // (Ť and Ќ among them) may stand in some lines of a real text file, but not in most.
            if (FEncoding == TEncoding::Windows1252 &&
                (p[i] == 0x81 || p[i] == 0x8D || p[i] == 0x8F || p[i] == 0x90 || p[i] == 0x9D))
                lineNul = true;
            // UTF-8 is fed byte by byte; this is enough, because multi-byte sequences contain no
            // 00, CR or LF bytes.
            character(p[i]);
        }
    }
    // A last line without a line end still counts.
    if (lineOpen) {
        ++lines;
        nulLines += lineNul ? 1 : 0;
    }
    valid = valid && !highSurrogate && (FEncoding != TEncoding::Utf8Bom || utf8.complete());
    // Example: 10 lines with 5 marked gives 10 <= 10, so the data looks like text; 6 marked lines
    // would not.
    FLooksLikeText = valid && nulLines * 2 <= lines;
}

bool TTextLineSource::fillBuffer()
{
    QByteArray raw(ReadPiece, Qt::Uninitialized);
    const qint64 n = readRaw(raw.data(), ReadPiece);
    // At the end of input, an incomplete UTF-8 or UTF-16 tail becomes one replacement character.
    if (n == 0) {
        FAtEnd = true;
        if (!FPendingBytes.isEmpty()) { // a character cut off by the end of the file
            FText += QChar(QChar::ReplacementCharacter);
            FPendingBytes.clear();
        }
        return false;
    }
    raw.truncate(n);
    switch (FEncoding) {
    case TEncoding::Windows1252: {
        const qsizetype old = FText.size();
        FText.resize(old + n);
        QChar *out = FText.data() + old;
        for (qint64 i = 0; i < n; ++i) {
            const unsigned char b = static_cast<unsigned char>(raw[i]);
            // Each byte maps to exactly one character.
            out[i] = QChar(Cp1252Char(b));
        }
        break;
    }
    case TEncoding::Utf8:
    case TEncoding::Utf8Bom: {
        // Keep a trailing incomplete sequence for the next piece so no character is split.
        QByteArray bytes = FPendingBytes + raw;
        qsizetype cut = bytes.size();
        // Example: the bytes end with E2 82. back 1 finds a continuation byte; back 2 finds E2,
        // which needs 3 bytes, more than 2, so both bytes wait for the next piece. A complete last
        // sequence gives len == back and nothing is held. Invalid bytes go to fromUtf8, which
        // replaces them.
        for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
            const unsigned char b = static_cast<unsigned char>(bytes[bytes.size() - back]);
            if ((b & 0xC0) == 0x80)
                continue;
            const int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (len > back)
                cut = bytes.size() - back;
            break;
        }
        FPendingBytes = bytes.mid(cut);
        FText += QString::fromUtf8(bytes.constData(), cut);
        break;
    }
    case TEncoding::Utf16LE:
    case TEncoding::Utf16BE: {
        QByteArray bytes = FPendingBytes + raw;
        const qsizetype units = bytes.size() / 2;
        // An odd trailing byte waits for the next piece. Surrogate pairs split across pieces need
        // no care, because QString stores UTF-16 units.
        FPendingBytes = bytes.mid(units * 2);
        const qsizetype old = FText.size();
        FText.resize(old + units);
        QChar *out = FText.data() + old;
        const bool le = FEncoding == TEncoding::Utf16LE;
        for (qsizetype i = 0; i < units; ++i) {
            const auto b0 = static_cast<unsigned char>(bytes[2 * i]);
            const auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
            out[i] = QChar(le ? char16_t(b0 | (b1 << 8)) : char16_t((b0 << 8) | b1));
        }
        break;
    }
    }
    return true;
}

bool TTextLineSource::ReadLine(QString &Line)
{
    // A pushed-back line comes first and does not advance FLineNumber, since it was counted when
    // first read.
    if (FPushedBack) {
        Line = std::move(*FPushedBack);
        FPushedBack.reset();
        return true;
    }
    // Only text added after a refill is scanned again; the loop starts at scanFrom, not at
    // FTextPos.
    qsizetype scanFrom = FTextPos;
    for (;;) {
        qsizetype end = -1;
        const QChar *p = FText.constData();
        for (qsizetype i = scanFrom; i < FText.size(); ++i) {
            if (p[i] == QLatin1Char('\n') || p[i] == QLatin1Char('\r')) {
                end = i;
                break;
            }
        }
        if (end >= 0) {
            // A CR at the very end of the buffer may be half of a CR LF, so the next piece is read
            // first. scanFrom stays put, so this CR is found again.
            if (p[end] == QLatin1Char('\r') && end + 1 == FText.size() && !FAtEnd) {
                fillBuffer(); // a LF may follow in the next piece
                continue;
            }
            // Lines longer than TextDataMaxLineChars are refused rather than returned cut short.
            if (end - FTextPos > TextDataMaxLineChars)
                break;
            takeLine(Line, end - FTextPos);
            qsizetype next = end + 1;
            if (p[end] == QLatin1Char('\r') && next < FText.size() && p[next] == QLatin1Char('\n'))
                ++next;
            FTextPos = next;
            // Consumed text is dropped only once more than a piece of it has built up, which
            // limits repeated copying while keeping FText bounded.
            if (FTextPos > ReadPiece) {
                FText.remove(0, FTextPos);
                FTextPos = 0;
            }
            ++FLineNumber;
            return true;
        }
        // Stops reading early when the text already buffered without a line end exceeds the limit.
        if (FText.size() - FTextPos > TextDataMaxLineChars)
            break;
        scanFrom = FText.size();
        // At the end of input, whatever remains is the last line, which has no line end.
        if (FAtEnd || !fillBuffer()) {
            if (FTextPos >= FText.size())
                return false;
            if (FText.size() - FTextPos > TextDataMaxLineChars)
                break;
            takeLine(Line, FText.size() - FTextPos);
            FText.clear();
            FTextPos = 0;
            ++FLineNumber;
            return true;
        }
    }
    // Names the 1-based number of the line being read. A source read from memory is called "the
    // file".
    throw ETextDataError(QStringLiteral("Line %1 of \"%2\" is longer than %3 characters.")
                             .arg(FLineNumber + 1)
                             .arg(FName.isEmpty() ? QStringLiteral("the file") : FName)
                             .arg(TextDataMaxLineChars));
}

void TTextLineSource::takeLine(QString &Line, qsizetype length)
{
    // Example: "a", NUL, "b" becomes "ab".
    Line = FText.mid(FTextPos, length);
    // A NUL is no character of any field: it goes, the rest of its field and line stay.
    if (Line.contains(QChar::Null))
        Line.remove(QChar::Null);
}

// Holds one line only; a second PushBack before a read replaces the first.
void TTextLineSource::PushBack(const QString &Line)
{
    FPushedBack = Line;
}

// ---------------------------------------------------------------------------------------------------------
// Readers

TTextDataReader::TTextDataReader(const QString &FileName)
    : FFileName(FileName)
    , FPath(folderOf(FileName))
{
}

TTextDataReader::~TTextDataReader() = default;

// The base reader yields no records.
bool TTextDataReader::ReadRecord(QStringList &Fields)
{
    Fields.clear();
    return false;
}

// Only the workbook reader gives number details; text formats have none.
std::optional<TTextDataReader::TNumberField> TTextDataReader::NumberField(qsizetype) const { return std::nullopt; }

TTabTextReader::TTabTextReader(const QString &FileName)
    : TTextDataReader(FileName)
    , FSource(FileName)
{
}

TTabTextReader::TTabTextReader(const QByteArray &Bytes)
    : TTextDataReader(QString())
    , FSource(Bytes)
{
}

bool TTabTextReader::ReadRecord(QStringList &Fields)
{
    Fields.clear();
    QString line;
    if (!FSource.ReadLine(line))
        return false;
    // Every tab splits the line, even inside quotes. Example: "say ""hi""" in quotes becomes say
    // "hi". A field that is a single quote stays as it is.
    Fields = line.split(QLatin1Char('\t'));
    for (QString &field : Fields) {
        // Spreadsheets quote a field and double the quotes inside it; the enclosing pair goes, and with it
        // the doubling.
        if (field.size() > 1 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"'))) {
            field = field.mid(1, field.size() - 2);
            field.replace(QLatin1String("\"\""), QLatin1String("\""));
        }
    }
    return true;
}

TCommaTextReader::TCommaTextReader(const QString &FileName)
    : TTextDataReader(FileName)
    , FSource(FileName)
{
}

TCommaTextReader::TCommaTextReader(const QByteArray &Bytes)
    : TTextDataReader(QString())
    , FSource(Bytes)
{
}

bool TCommaTextReader::ReadRecord(QStringList &Fields)
{
    Fields.clear();
    QString record;
    if (!FSource.ReadLine(record))
        return false;
    if (CommaTextEndsInQuote(record)) {
        // A cell holding line breaks: the record goes on until its quote closes, within a cap.
        qsizetype continued = 0;
        QString next;
        bool open = true;
        while (open && FSource.ReadLine(next)) {
            // A line that would go over the cap is pushed back to be read as the next record. The
            // record so far then keeps an open quote, and SplitCommaText runs its last field to
            // the end of the text.
            if (continued + 1 + next.size() > TextDataMaxContinuedChars) {
                FSource.PushBack(next);
                break;
            }
            continued += 1 + next.size();
            // Joined lines are separated by LF, whatever line end the file used.
            record += QLatin1Char('\n');
            record += next;
            // Each added line is scanned starting inside the quote, which is where the previous
            // line left off.
            open = commaScanEndsInQuote(next, true);
        }
    }
    SplitCommaText(record, Fields);
    return true;
}

TXlsTextReader::TXlsTextReader(const QString &FileName)
    : TTextDataReader(FileName)
{
    // Throws if the workbook cannot be read; rows are then handed out from its first row to its
    // last.
    FWorkbook = TXlsWorkbook::ReadFile(FileName);
    FNextRow = FWorkbook->FirstRow();
}

TXlsTextReader::TXlsTextReader(const QString &FileName, const QByteArray &Bytes)
    : TTextDataReader(FileName)
{
    FWorkbook = TXlsWorkbook::Read(Bytes, FileName);
    FNextRow = FWorkbook->FirstRow();
}

TXlsTextReader::~TXlsTextReader() = default;

qint64 TXlsTextReader::Position() const
{
    // Position and Size are counted in rows, so progress for a workbook is measured in rows read.
    return qint64(FNextRow) - FWorkbook->FirstRow();
}

qint64 TXlsTextReader::Size() const
{
    return qint64(FWorkbook->LastRow()) - FWorkbook->FirstRow() + 1;
}

bool TXlsTextReader::ReadRecord(QStringList &Fields)
{
    Fields.clear();
    // Reset first, so NumberField answers only for the row just read and gives nothing once
    // reading has passed the end.
    FLastRowRead = -1;
    if (FNextRow > FWorkbook->LastRow())
        return false;
    Fields = FWorkbook->RowTexts(FNextRow);
    FLastRowRead = FNextRow;
    ++FNextRow;
    return true;
}

std::optional<TTextDataReader::TNumberField> TXlsTextReader::NumberField(qsizetype Index) const
{
    // Index counts from the workbook's first column, as the fields from RowTexts do.
    if (FLastRowRead < 0 || Index < 0 || Index > FWorkbook->LastColumn() - FWorkbook->FirstColumn())
        return std::nullopt;
    const TXlsWorkbook::TCell *cell = FWorkbook->CellAt(FLastRowRead, FWorkbook->FirstColumn() + int(Index));
    if (!cell)
        return std::nullopt;
    TNumberField number;
    number.Value = cell->Value;
    number.Date1904 = FWorkbook->Date1904();
    switch (cell->Kind) {
    case TXlsWorkbook::TCellKind::Number:
        break;
    case TXlsWorkbook::TCellKind::Date:
        number.DateFormat = true;
        // ShownAsNumber is true when the cell's date format gives no text for this value.
        number.ShownAsNumber = TXlsWorkbook::DateTimeSerialText(cell->Value, cell->Code, number.Date1904).isEmpty();
        break;
    default:
        return std::nullopt;
    }
    return number;
}

// ---------------------------------------------------------------------------------------------------------
// Writers

TTextDataWriter::TTextDataWriter(const QString &FileName)
    : FFileName(FileName)
    , FPath(folderOf(FileName))
    , FFile(std::make_unique<QSaveFile>(FileName))
{
    // QSaveFile writes to a temporary file; the named file changes only when the write commits.
    // Opening here means a folder that cannot be written to fails before any record is gathered.
    if (!FFile->open(QIODevice::WriteOnly))
        throw ETextDataError(QStringLiteral("Cannot create \"%1\": %2").arg(FileName, FFile->errorString()));
}

TTextDataWriter::~TTextDataWriter()
{
    // Not finished: the temporary file goes, the named file stays as it was.
    if (FFile && FFile->isOpen())
        FFile->cancelWriting();
}

void TTextDataWriter::requireOpen() const
{
    // Throws after a successful Finish and after a failed one, since both drop FFile.
    if (FFinished || !FFile)
        throw ETextDataError(cannotWrite(FFileName, QStringLiteral("the file is already closed")));
}

void TTextDataWriter::Finish()
{
    // Calling Finish a second time after success does nothing.
    if (FFinished)
        return;
    requireOpen();
    try {
        const QByteArray content = Content();
        // The file-step hook is asked before each piece is written and before the commit; a
        // refusal fails the export like a write error would.
        for (qint64 at = 0; at < content.size(); at += WritePiece) {
            const qint64 n = std::min(WritePiece, qint64(content.size()) - at);
            if (!FileStepAllowed(TFileStep::Write, FFileName))
                throw ETextDataError(cannotWrite(FFileName, QStringLiteral("write refused")));
            if (const QString reason = WriteWhole(*FFile, content.constData() + at, n); !reason.isEmpty())
                throw ETextDataError(cannotWrite(FFileName, reason));
        }
        if (!FileStepAllowed(TFileStep::Commit, FFileName))
            throw ETextDataError(cannotWrite(FFileName, QStringLiteral("rename refused")));
        if (const QString reason = CommitWhole(*FFile); !reason.isEmpty())
            throw ETextDataError(cannotWrite(FFileName, reason));
    } catch (...) {
        if (FFile->isOpen())
            FFile->cancelWriting();
        FFile.reset();
        throw;
    }
    FFinished = true;
    FFile.reset();
}

void TTextLinesWriter::addLine(const QString &Line)
{
    requireOpen();
    FText += Line;
    // Every line, the last one included, ends in CR LF.
    FText += QLatin1String("\r\n");
}

QByteArray TTextLinesWriter::Content()
{
    // One byte per character while the code page covers every character.
    QByteArray out(FText.size(), Qt::Uninitialized);
    char *p = out.data();
    for (qsizetype i = 0; i < FText.size(); ++i) {
        const int b = Cp1252Byte(FText[i].unicode());
        // The first character the code page cannot hold switches the whole file to UTF-8 with a
        // byte-order mark, which TTextLineSource recognizes when reading.
        if (b < 0) // a character the code page lacks: the whole file goes as UTF-8
            return QByteArray("\xEF\xBB\xBF") + FText.toUtf8();
        p[i] = char(b);
    }
    return out;
}

void TTabTextWriter::WriteRecord(const QStringList &Fields)
{
    addLine(Fields.join(QLatin1Char('\t')));
}

QString TCommaTextWriter::QuoteField(const QString &Field)
{
    // Empty fields stay bare. Leading or trailing spaces, control characters (tabs and line breaks
    // among them), quotes and commas force quoting. Example: a,b becomes "a,b", and say "hi"
    // becomes "say ""hi""".
    if (Field.isEmpty())
        return Field;
    bool quote = Field.front() == QLatin1Char(' ') || Field.back() == QLatin1Char(' ');
    for (qsizetype i = 0; !quote && i < Field.size(); ++i) {
        const char16_t c = Field[i].unicode();
        quote = c < 32 || c == u'"' || c == u',';
    }
    if (!quote)
        return Field;
    QString out = Field;
    out.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

void TCommaTextWriter::WriteRecord(const QStringList &Fields)
{
    QStringList quoted;
    quoted.reserve(Fields.size());
    for (const QString &field : Fields)
        quoted.append(QuoteField(field));
    addLine(quoted.join(QLatin1Char(',')));
}

TXlsTextWriter::TXlsTextWriter(const QString &FileName)
    : TTextDataWriter(FileName)
    , FWorkbook(std::make_unique<TXlsWorkbookWriter>(FileName))
{
}

TXlsTextWriter::~TXlsTextWriter() = default;

// Rows are held by the workbook writer; Content asks it for the file's bytes only when Finish
// runs.
void TXlsTextWriter::WriteRecord(const QStringList &Fields)
{
    requireOpen();
    FWorkbook->AddRow(Fields);
}

QByteArray TXlsTextWriter::Content()
{
    return FWorkbook->Save();
}

// ---------------------------------------------------------------------------------------------------------

std::unique_ptr<TTextDataReader> CreateTextDataReader(TTextDataType Type, const QString &FileName)
{
    // Returns nullptr for a value outside the three types.
    switch (Type) {
    case TTextDataType::Tab:
        return std::make_unique<TTabTextReader>(FileName);
    case TTextDataType::Comma:
        return std::make_unique<TCommaTextReader>(FileName);
    case TTextDataType::Xls:
        return std::make_unique<TXlsTextReader>(FileName);
    }
    return nullptr;
}

std::unique_ptr<TTextDataWriter> CreateTextDataWriter(TTextDataType Type, const QString &FileName)
{
    switch (Type) {
    case TTextDataType::Tab:
        return std::make_unique<TTabTextWriter>(FileName);
    case TTextDataType::Comma:
        return std::make_unique<TCommaTextWriter>(FileName);
    case TTextDataType::Xls:
        return std::make_unique<TXlsTextWriter>(FileName);
    }
    return nullptr;
}
