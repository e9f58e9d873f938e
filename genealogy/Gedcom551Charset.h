#pragma once
// Decoding the bytes of a GEDCOM file into text before it is split into lines. GEDCOM files come from
// many programs: the character set is taken from a byte-order mark first, then from the header's CHAR
// line, and bytes that are valid UTF-8 are read as UTF-8 whatever the header claims (writers often
// declare one set and write another).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

enum class TGedcomCharset {
    Utf8,
    Utf16LE,
    Utf16BE,
    Ansel,
    Windows1252, // also ANSI, ASCII with stray 8-bit bytes, ISO-8859-1
    Cp437,       // IBMPC
};

// The character set named by a header CHAR value; Windows1252 for a name not known.
TGedcomCharset GedcomCharsetFromName(QByteArrayView name);

// The CHAR value of the header of an 8-bit file (empty when there is none).
QByteArray GedcomHeaderCharName(QByteArrayView bytes);

// Which set the bytes are in: BOM, then UTF-16 without BOM (a zero byte beside the first digit), then
// valid UTF-8 with 8-bit bytes, then the header's CHAR.
TGedcomCharset DetectGedcomCharset(QByteArrayView bytes);

// Decodes the whole file. False (with error set) only when the bytes cannot be text in the set found:
// UTF-16 with broken surrogate pairs. A byte-order mark is not part of the text.
bool DecodeGedcomText(QByteArrayView bytes, QString &text, QString *error = nullptr,
                      TGedcomCharset *charset = nullptr);
// The same, into UTF-8. Bytes that are already UTF-8 (ASCII included) are taken over as they are.
bool DecodeGedcomToUtf8(QByteArray bytes, QByteArray &utf8, QString *error = nullptr,
                        TGedcomCharset *charset = nullptr);

// The single decoders, also used on their own.
QString DecodeAnsel(QByteArrayView bytes); // combining marks come before their base letter; result in NFC
QString DecodeWindows1252(QByteArrayView bytes);
QString DecodeCp437(QByteArrayView bytes);
// UTF-8 where every byte that does not start a valid sequence is read as windows-1252.
QString DecodeUtf8Lenient(QByteArrayView bytes);
// True when the bytes contain at least one 8-bit byte and are valid UTF-8 throughout.
bool IsNonAsciiUtf8(QByteArrayView bytes);
