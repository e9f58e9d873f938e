// The bytes of a GEDCOM file before it is split into lines: character-set detection and decoding.

#include "FuzzAppInit.h"
#include "GedcomSeeds.h"

#include "genealogy/Gedcom551Charset.h"

#include <cstdlib>

static TFuzzSeeds seeds(AddGedcomSeeds);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    (void)GedcomHeaderCharName(bytes);
    (void)DetectGedcomCharset(bytes);

    QString text, error;
    TGedcomCharset set = TGedcomCharset::Utf8;
    const bool decoded = DecodeGedcomText(bytes, text, &error, &set);
    QByteArray utf8;
    QString error8;
    TGedcomCharset set8 = TGedcomCharset::Utf8;
    const bool decoded8 = DecodeGedcomToUtf8(bytes.toByteArray(), utf8, &error8, &set8);
    // Both forms read the same text the same way (byte-order marks repeated after the first may be kept by
    // one and dropped by the other: they are not text either way).
    const auto withoutMark = [](QByteArray b) {
        while (b.startsWith("\xEF\xBB\xBF"))
            b.remove(0, 3);
        return b;
    };
    if (decoded != decoded8 || set != set8 || (decoded && withoutMark(utf8) != withoutMark(text.toUtf8())))
        abort();

    // Each decoder on its own takes any bytes.
    (void)DecodeAnsel(bytes);
    (void)DecodeWindows1252(bytes);
    (void)DecodeCp437(bytes);
    (void)DecodeUtf8Lenient(bytes);
    (void)IsNonAsciiUtf8(bytes);
    return 0;
}
