/*
 * Builds RTF documents as byte strings, each shaped like one writer's output, plus small encoded
 * pictures to embed in them. TestImage draws a picture and Encoded runs it through QImageWriter
 * into memory; Jpeg, Png and Dib wrap that, while Emf and Wmf assemble minimal metafiles byte by
 * byte. Hex turns picture bytes into wrapped hex text, which WordDocument and LibreOfficeDocument
 * splice between literal RTF pieces inside a \pict group. Every function is inline and keeps no
 * state, so each call builds its bytes afresh.
 */
#pragma once
// RTF documents in the forms real writers produce (Word, WordPad, LibreOffice, TextEdit, older Word with
// 8-bit text in a font's character set), made from the published description of the RTF format, and small pictures to
// put in them. Shared by the reader's tests, its fuzz target's seeds and its benchmark.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace rtffixtures {

// A picture of Width x Height with a few shapes, so that it is not one flat colour.
inline QImage TestImage(int Width, int Height, QColor Colour = QColor(40, 120, 200))
{
    // RGB32 has no alpha channel, so the JPEG and BMP writers get the same pixels PNG does.
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Colour);
    QPainter p(&image);
    p.setBrush(Qt::yellow);
    // The ellipse fills the middle half of the picture: for the default 16 x 12 JPEG its bounding
    // rectangle starts at (4, 3) and is 8 x 6.
    p.drawEllipse(QRect(Width / 4, Height / 4, Width / 2, Height / 2));
    p.setPen(Qt::black);
    // Corner-to-corner diagonal, e.g. (0, 0) to (15, 11) for 16 x 12, so each encoded picture has
    // edges and more than one colour.
    p.drawLine(0, 0, Width - 1, Height - 1);
    return image;
}

// Encodes an image in the named Qt image format entirely in memory; Format is the writer's format
// name, such as "jpeg", "png" or "bmp".
inline QByteArray Encoded(const QImage &Image, const char *Format, int Quality = -1)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so whatever the writer produces is what is returned.
    QBuffer buffer(&bytes);
    // The buffer must be opened for writing before QImageWriter is given it.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, Format);
    // A negative Quality leaves the writer's own default; Png passes none, Jpeg passes 85.
    if (Quality >= 0)
        writer.setQuality(Quality);
    writer.write(Image);
    return bytes;
}

inline QByteArray Jpeg(int Width = 16, int Height = 12)
{
    return Encoded(TestImage(Width, Height), "jpeg", 85);
}

inline QByteArray Png(int Width = 10, int Height = 8)
{
    // The default 10 x 8 matches \picw10\pich8 in LibreOfficeDocument.
    return Encoded(TestImage(Width, Height, Qt::green), "png");
}

// A DIB as \dibitmap holds it: a BMP file without its 14-byte file header.
inline QByteArray Dib(int Width = 6, int Height = 4)
{
    // Bytes 0 to 13 are the BMP file header; what remains begins with the bitmap's info header.
    return Encoded(TestImage(Width, Height, Qt::red), "bmp").mid(14);
}

// An enhanced metafile with just its header record and the end record.
inline QByteArray Emf()
{
    // 108 bytes: an 88-byte header record at offset 0 followed by a 20-byte end record at offset
    // 88, so 88 + 20 = 108 ends exactly at the buffer's end.
    QByteArray d(108, '\0');
    qToLittleEndian<quint32>(1, d.data());      // EMR_HEADER
    qToLittleEndian<quint32>(88, d.data() + 4); // its size
    qToLittleEndian<qint32>(0, d.data() + 24);  // frame, hundredths of a millimetre: 2 x 1 cm
    qToLittleEndian<qint32>(0, d.data() + 28);
    qToLittleEndian<qint32>(2000, d.data() + 32);
    qToLittleEndian<qint32>(1000, d.data() + 36);
    // The four characters " EMF" at offset 40 are the metafile's signature field.
    std::memcpy(d.data() + 40, " EMF", 4);
    qToLittleEndian<quint32>(0x10000, d.data() + 44);
    // The value at offset 48 equals the whole buffer's length, 108.
    qToLittleEndian<quint32>(108, d.data() + 48);
    // The end record starts where the 88-byte header record ends.
    qToLittleEndian<quint32>(14, d.data() + 88); // EMR_EOF
    qToLittleEndian<quint32>(20, d.data() + 92);
    return d;
}

// A Windows metafile without a placeable header: header and end record.
inline QByteArray Wmf()
{
    // 24 bytes: an 18-byte header followed by a 6-byte end record. WMF sizes are counted in 16-bit
    // words.
    QByteArray d(24, '\0');
    qToLittleEndian<quint16>(1, d.data());
    // 9 words = 18 bytes, the header's length, which is also the offset of the end record.
    qToLittleEndian<quint16>(9, d.data() + 2);
    qToLittleEndian<quint16>(0x300, d.data() + 4);
    // 12 words = 24 bytes, the whole file's length.
    qToLittleEndian<quint32>(12, d.data() + 6);
    qToLittleEndian<quint32>(3, d.data() + 12);
    // 3 words = 6 bytes, so the end record fills offsets 18 to 23; the record's function word at
    // 22 stays zero.
    qToLittleEndian<quint32>(3, d.data() + 18); // the end record
    return d;
}

// Picture data as RTF carries it: two lowercase hex digits per byte, broken into lines of 128
// digits (64 bytes) with a newline after each. For 100 bytes that gives a 128-digit line and a
// 72-digit line. Empty input gives an empty result.
inline QByteArray Hex(const QByteArray &Bytes)
{
    QByteArray out;
    const QByteArray hex = Bytes.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + "\n";
    return out;
}

// Word 2016: rsids, list and style tables, theme and data-store blobs, latent styles, an inline picture
// as \shppict with its \nonshppict fallback, a field, a bulleted list and a table.
inline QByteArray WordDocument()
{
    // The \pict group is left open at the end of this string so that the JPEG's hex can follow
    // \jpegblip and \blipuid directly.
    QByteArray r =
        "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff31507\\deff0\\stshfdbch31505\\rsidroot6830349"
        "{\\fonttbl{\\f0\\fbidi \\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
        "{\\f3\\fbidi \\froman\\fcharset2\\fprq2{\\*\\panose 05050102010706020507}Symbol;}"
        "{\\f37\\fbidi \\fswiss\\fcharset0\\fprq2{\\*\\panose 020f0502020204030204}Calibri;}}\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\n"
        "{\\*\\defchp \\f31506\\fs22 }{\\*\\defpap \\ql \\li0\\ri0\\sa160\\sl259\\slmult1 }\n"
        "{\\stylesheet{\\ql \\li0\\ri0\\sa160\\widctlpar\\f37\\fs22 \\snext0 \\sqformat \\spriority0 Normal;}"
        "{\\*\\cs10 \\additive \\ssemihidden Default Paragraph Font;}}\n"
        "{\\*\\listtable{\\list\\listtemplateid-1{\\listlevel\\levelnfc23\\leveljc0\\levelfollow0\\levelstartat1"
        "{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f3\\fi-360\\li720}{\\listname ;}\\listid1}}\n"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n"
        "{\\*\\rsidtbl \\rsid6830349\\rsid9000001}{\\mmathPr\\mmathFont34\\mbrkBin0}\n"
        "{\\info{\\title Memories}{\\author Someone}{\\creatim\\yr2024\\mo5\\dy1\\hr10\\min3}}\n"
        "{\\*\\xmlnstbl {\\xmlns1 http://schemas.microsoft.com/office/word/2003/wordml}}\n"
        "\\paperw12240\\paperh15840\\margl1440\\margr1440\\viewkind1\\viewscale100\\rsidroot6830349 "
        "\\fet0{\\*\\wgrffmtfilter 2450}\\sectd \\linex0\\endnhere\\sectlinegrid360\\sectdefaultcl\\sftnbj "
        "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang {\\pntxta .}}\n"
        "\\pard\\plain \\ltrpar\\qc \\li0\\ri0\\sa160\\sl259\\slmult1\\widctlpar\\wrapdefault\\rsid6830349 "
        "\\rtlch\\fcs1 \\af31507\\afs22 \\ltrch\\fcs0 \\f37\\fs22\\lang1033 {\\rtlch\\fcs1 \\af31507 \\ltrch\\fcs0 "
        "\\b\\insrsid6830349 My first }{\\rtlch\\fcs1 \\ltrch\\fcs0 \\b\\i\\insrsid6830349 summer}"
        "{\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid6830349 \\par }\n"
        "\\pard \\ltrpar\\qj \\li0\\ri0\\sa160\\widctlpar\\rsid6830349 {\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid6830349 "
        "We went to the lake \\endash  it was \\ldblquote wonderful\\rdblquote .\\line Next line with "
        "}{\\rtlch\\fcs1 \\ltrch\\fcs0 \\ul\\insrsid6830349 underline}{\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid6830349 "
        " and }{\\rtlch\\fcs1 \\ltrch\\fcs0 \\strike\\insrsid6830349 struck}{\\rtlch\\fcs1 \\ltrch\\fcs0 "
        "\\insrsid6830349 .\\par }\n"
        "\\pard \\ltrpar\\ql {\\field{\\*\\fldinst {\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid6830349  HYPERLINK "
        "\"https://example.org/\" }}{\\fldrslt {\\rtlch\\fcs1 \\ltrch\\fcs0 \\ul\\cf2\\insrsid6830349 a link}}}"
        "\\sectd \\ltrsect{\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid6830349 \\par }\n"
        "{\\listtext\\pard\\plain\\ltrpar \\rtlch\\fcs1 \\af31507 \\ltrch\\fcs0 \\f3\\fs22 \\loch\\af3\\hich\\af3"
        "\\dbch\\af31505\\insrsid6830349 \\loch\\af3\\hich\\af3\\dbch\\f31505 \\'b7\\tab}\\pard\\plain \\ltrpar"
        "\\ql \\fi-360\\li720\\ls1 {\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid6830349 Swimming\\par }\n"
        "\\pard\\plain \\ltrpar\\ql {\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid6830349 "
        "{\\*\\shppict{\\pict{\\*\\picprop\\shplid1025{\\sp{\\sn shapeType}{\\sv 75}}}"
        "\\picscalex50\\picscaley50\\piccropl0\\piccropr0\\picw423\\pich317\\picwgoal240\\pichgoal180"
        "\\jpegblip\\bliptag-1{\\*\\blipuid 0123456789abcdef0123456789abcdef}\n";
    // Jpeg's default is 16 x 12, which is not what \picw423\pich317 states, so this picture's
    // declared size and its real pixels differ.
    r += Hex(Jpeg());
    // The first two braces close \pict and \shppict. The \nonshppict fallback then carries a short
    // literal \wmetafile8 hex string rather than Wmf(). What follows is a two-row table (\trowd
    // ... \cell ... \row), a \page break and a right-aligned "Signed". Then come the themedata,
    // colour-scheme, latent-style and datastore destinations, and the final brace closes the \rtf1
    // group.
    r += "}}{\\nonshppict{\\pict\\picscalex50\\picscaley50\\picw423\\pich317\\picwgoal240\\pichgoal180"
         "\\wmetafile8\\bliptag-1 0100090000030000000000000000}}}{\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid6830349 \\par }\n"
         "\\trowd \\irow0\\irowband0\\ltrrow\\ts11\\trgaph108\\trleft-108\\trbrdrt\\brdrs\\brdrw10 \\trbrdrb"
         "\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 \\cellx4680\\clbrdrb\\brdrs\\brdrw10 \\cellx9360\\pard\\plain"
         " \\ltrpar\\ql \\intbl {\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid6830349 Year\\cell Place\\cell }\\pard\\plain"
         " \\ltrpar\\ql \\intbl {\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid6830349 \\trowd \\irow0\\cellx4680"
         "\\cellx9360\\row }\\pard\\plain \\ltrpar\\ql \\intbl {\\rtlch\\fcs1 \\ltrch\\fcs0 \\insrsid6830349 "
         "1962\\cell Lakeside\\cell }\\pard\\plain \\ltrpar\\ql \\intbl {\\insrsid6830349 \\trowd\\irow1\\lastrow"
         "\\cellx4680\\cellx9360\\row }\\pard \\ltrpar\\ql {\\insrsid6830349 \\page }\\pard\\qr {\\insrsid6830349 "
         "Signed\\par }\n"
         "{\\*\\themedata 504b030414000600080000002100e9de0fbfff0000001c020000130000005b436f6e74656e74}\n"
         "{\\*\\colorschememapping 3c3f786d6c2076657273696f6e3d22312e30}\n"
         "{\\*\\latentstyles\\lsdstimax376\\lsdlockeddef0{\\lsdlockedexcept \\lsdqformat1 \\lsdpriority0 Normal;}}\n"
         "{\\*\\datastore 01050000020000001800000004d0000000000000000000}}\n";
    return r;
}

// WordPad: \viewkind4\uc1, a Unicode character with its one-byte fallback, and old-style numbering text.
inline QByteArray WordPadDocument()
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}}\n"
           "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \n"
           "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Caf\\'e9 \\u8364?5 \\b bold\\b0  \\i italic\\i0\\par\n"
           "{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}\n"
           "\\fi-360\\li720\\sa200\\sl276\\slmult1 First\\par\n"
           "{\\pntext\\f0 2.\\tab}Second\\par\n"
           "\\pard\\sa200\\sl276\\slmult1\\qc Centered\\par\n}\n";
}

// LibreOffice: \uc1\u with \'hh fallbacks, \hich/\loch font switches, a PNG picture.
inline QByteArray LibreOfficeDocument()
{
    QByteArray r = "{\\rtf1\\ansi\\deff4\\adeflang1025\n"
                   "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f4\\froman\\fprq2\\fcharset0 "
                   "Liberation Serif{\\*\\falt Times New Roman};}}\n"
                   "{\\colortbl;\\red0\\green0\\blue0;}\n"
                   "{\\stylesheet{\\s0\\snext0\\rtlch\\af8\\afs24\\alang1081 \\ltrch\\lang2057\\loch\\f4\\fs24 "
                   "Normal;}}{\\*\\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}"
                   "{\\info{\\creatim\\yr2024\\mo1\\dy2\\hr3\\min4}{\\*\\company }}\\deftab709\n"
                   "\\hyphauto1\\viewscale100\\formshade{\\*\\pgdsctbl\n{\\pgdsc0\\pgdscuse451\\pgwsxn11906"
                   "\\pghsxn16838\\pgdscnxt0 Default Page Style;}}\n"
                   "\\formshade\\paperh16838\\paperw11906\\margl1134\\margr1134\\margt1134\\margb1134\\sectd"
                   "\\sbknone\\pgndec\\sftnnar\\saftnnrlc\\sectunlocked1\\pgwsxn11906\\pghsxn16838\n"
                   "{\\*\\ftnsep\\chftnsep}\\pgndec\\pard\\plain \\s0\\qr\\rtlch\\af8\\afs24\\alang1081 "
                   "\\ltrch\\lang2057\\langfe2052\\hich\\af4\\loch\\f4\\fs24{\\rtlch \\ltrch\\loch\\b "
                   "Right }{\\rtlch \\ltrch\\loch\\uc1\\u8220\\'93quoted\\u8221\\'94}\n"
                   "\\par \\pard\\plain \\s0\\ql\\rtlch\\af8\\afs24 \\ltrch\\loch\\f4\\fs24{\\rtlch \\ltrch\\loch "
                   "{\\*\\flymaincnt5\\flyanchor0\\flycntnt}{\\pict\\picscalex100\\picscaley100\\piccropl0"
                   "\\piccropr0\\piccropt0\\piccropb0\\picw10\\pich8\\picwgoal150\\pichgoal120\\pngblip\n";
    // Png() is 10 x 8 pixels, as \picw10\pich8 declare; \picwgoal150\pichgoal120 make that 15
    // twips per pixel in each direction.
    r += Hex(Png());
    // Closes \pict and the enclosing {\rtlch group; the last brace closes \rtf1.
    r += "}}\n\\par }";
    return r;
}

// macOS TextEdit: \cocoartf, \uc0\u8217 without fallback, \expandedcolortbl, \partightenfactor.
inline QByteArray TextEditDocument()
{
    return "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\n\\cocoatextscaling0\\cocoaplatform0"
           "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\fswiss\\fcharset0 Helvetica-Bold;}\n"
           "{\\colortbl;\\red255\\green255\\blue255;}\n{\\*\\expandedcolortbl;;}\n"
           "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400\\viewkind0\n"
           "\\pard\\tx566\\tx1133\\pardirnatural\\partightenfactor0\n\n"
           "\\f0\\fs24 \\cf0 It\\uc0\\u8217 s \n\\f1\\b mine\n\\f0\\b0 \\\n"
           "next line\\uc0\\u55357 \\u56832 }";
}

// Word 97 as it writes a document with tracked changes, footnotes and endnotes and old-style bulleted lists:
// a panose group in every font-table entry before the font's name (and an alternative name that is not the
// font's), the section-numbering descriptions, a Symbol-font bullet as a private-use \u, a deletion beside
// its replacement, a footnote and an endnote, each with its automatic number in the text and in the note.
inline QByteArray Word97Document()
{
    return "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033"
           "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
           "{\\f3\\froman\\fcharset2\\fprq2{\\*\\panose 05050102010706020507}Symbol;}\n"
           "{\\f14\\fnil\\fcharset2\\fprq2{\\*\\panose 05000000000000000000}Wingdings;}"
           "{\\f28\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604030504040204}Tahoma{\\*\\falt Symbol};}}\n"
           "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}\n"
           "{\\stylesheet{\\widctlpar\\adjustright \\fs20\\cgrid \\snext0 Normal;}{\\*\\cs10 \\additive Default "
           "Paragraph Font;}{\\s15\\widctlpar\\adjustright \\fs20\\cgrid \\sbasedon0 \\snext15 footnote text;}"
           "{\\*\\cs16 \\additive \\super \\sbasedon10 footnote reference;}{\\s17\\widctlpar\\adjustright \\fs20"
           "\\cgrid \\sbasedon0 \\snext17 endnote text;}{\\*\\cs18 \\additive \\super \\sbasedon10 endnote reference;}}\n"
           "{\\*\\revtbl {Unknown;}{Jane Doe;}}\n"
           "{\\info{\\title Report}{\\author Jane Doe}{\\operator Jane Doe}{\\creatim\\yr1999\\mo9\\dy1\\hr9\\min5}"
           "{\\version2}{\\edmins3}{\\nofpages1}{\\*\\company Home}{\\vern8247}}\n"
           "\\widowctrl\\ftnbj\\aenddoc\\revisions\\revprop3\\formshade\\viewkind1\\viewscale100\\pgbrdrhead"
           "\\pgbrdrfoot \\fet2\\aftnnrlc\\sectd \\linex0\\endnhere\\sectdefaultcl "
           "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}"
           "{\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}"
           "{\\*\\pnseclvl5\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}\n"
           "\\pard\\plain \\widctlpar\\adjustright \\fs20\\cgrid {Enzyme }{\\f3 a}{-D-Glucosidase and }{\\f3 b}{ }"
           "{\\f3 g}{.\\par }\n"
           "{\\pntext\\pard\\plain\\f3\\fs20\\cgrid \\'b7\\tab}\\pard \\fi-360\\li360\\widctlpar{\\*\\pn \\pnlvlblt"
           "\\pnf3\\pnindent360{\\pntxtb \\'b7}}\\adjustright {Milk\\par }\n"
           "{\\pntext\\pard\\plain\\f14\\fs20\\cgrid \\'a7\\tab}\\pard \\fi-360\\li720\\widctlpar{\\*\\pn \\pnlvlblt"
           "\\pnf14\\pnindent360{\\pntxtb \\'a7}}\\adjustright {Eggs\\par }\n"
           "{\\pntext\\pard\\plain\\f14\\fs20\\cgrid \\'d8\\tab}\\pard \\fi-360\\li720\\widctlpar{\\*\\pn \\pnlvlblt"
           "\\pnf14\\pnindent360{\\pntxtb \\'d8}}\\adjustright {Bread\\par }\n"
           "\\pard \\widctlpar\\adjustright {\\f3 \\u-3913\\'b7}{\\tab Unicode bullet\\par }\n"
           "{\\f28 a}{ stays a letter\\par }\n"
           "{(Revised September }{\\deleted\\revauthdel1\\revdttmdel641400865 17}{\\revised\\revauth1"
           "\\revdttm641400865 28}{, 1999)\\par }\n"
           "{There is a footnote here.}{\\cs16\\super \\chftn {\\footnote \\pard\\plain \\s15\\widctlpar\\adjustright "
           "\\fs20\\cgrid {\\cs16\\super \\chftn } Told by my aunt.}}{ And an endnote.}{\\cs18\\super \\chftn "
           "{\\footnote \\ftnalt \\pard\\plain \\s17\\widctlpar\\adjustright \\fs20\\cgrid {\\cs18\\super \\chftn } From "
           "the parish book.}}{\\par }\n"
           "{Last line.\\par }}\n";
}

// Older Word writing 8-bit text in its fonts' character sets: Cyrillic (204), Central European (238) and
// Greek (161), in a document whose own code page is 1252.
inline QByteArray CharsetDocument()
{
    // Each paragraph's \plain\fN picks the font whose \fcharset decides the code page for that
    // paragraph's \'hh bytes, in place of \ansicpg1252. The last paragraph uses f0 with
    // \fcharset0, so its bytes are read in the document's own code page.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
           "{\\f1\\froman\\fcharset204 Times New Roman Cyr;}{\\f2\\fswiss\\fcharset238 Arial CE;}"
           "{\\f3\\froman\\fcharset161 Times New Roman Greek;}}\n"
           "\\pard\\plain\\f1 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par\n"
           "\\pard\\plain\\f2 \\'8aal\\'e1t\\par\n"
           "\\pard\\plain\\f3 \\'e1\\'e2\\'e3\\par\n"
           "\\pard\\plain\\f0 \\'e9t\\'e9\\par}";
}

} // namespace rtffixtures
