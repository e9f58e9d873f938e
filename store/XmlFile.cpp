/*
 * Reads and writes the program's XML documents through pugixml, whose in-memory text is UTF-8.
 * XmlLoad picks an input encoding from a byte-order mark, the declaration or a UTF-8 validity
 * test, converts windows-1252 input to UTF-8, parses it, and then refuses elements nested past
 * XmlMaxDepth. XmlSave first runs the same depth check plus a name check, prints the nodes as raw
 * UTF-8, and converts that to windows-1252, writing character references for what the code page
 * cannot hold. The QString helpers drop characters XML cannot carry and put surrogate pairs back
 * together. The lookup helpers compare names ignoring ASCII case.
 */
#include "store/XmlFile.h"

#include "store/Cp1252.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Encodes cp as UTF-8 with 1 to 4 bytes chosen by its range. It is only called with values that
// passed XmlAllowed or a code-page table, so the four-byte branch never sees anything above
// 0x10FFFF.
void AppendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Example: U+1F600 gives F0 9F 98 80.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// XML 1.0 Char production: tab, LF and CR are the only controls allowed, surrogate halves, U+FFFE
// and U+FFFF are excluded, and so is anything past U+10FFFF, which includes the 0xFFFFFFFF error
// value of DecodeUtf8.
bool XmlAllowed(char32_t cp)
{
    if (cp < 0x20)
        return cp == 0x9 || cp == 0xA || cp == 0xD;
    if (cp >= 0xD800 && cp <= 0xDFFF)
        return false;
    return cp != 0xFFFE && cp != 0xFFFF && cp <= 0x10FFFF;
}

// Decodes one UTF-8 sequence at p (p < end). Returns the code point and advances p; an invalid byte gives
// 0xFFFFFFFF and advances by one. Three-byte forms of surrogates are decoded as such (CESU-style), so the
// caller can pair them.
char32_t DecodeUtf8(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p;
    int len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++p;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        ++p;
        return 0xFFFFFFFF;
    }
    // A lead byte whose sequence would run past end is treated as a single bad byte, so the caller
    // resumes at the next byte instead of reading beyond the buffer.
    if (end - p < len) {
        ++p;
        return 0xFFFFFFFF;
    }
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return 0xFFFFFFFF;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms by the smallest value each length may encode. Example: C0 80 decodes
    // to 0, which is below minimum[2] = 0x80, so it becomes an error.
    static constexpr char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF) {
        ++p;
        return 0xFFFFFFFF;
    }
    p += len;
    return cp;
}

// Strict check used to guess the encoding when there is no declared one. ASCII bytes are skipped
// without decoding, and encoded surrogates count as invalid here even though DecodeUtf8 accepts
// them.
bool IsValidUtf8(const QByteArray &bytes)
{
    auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    auto *end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const char32_t cp = DecodeUtf8(p, end);
        if (cp == 0xFFFFFFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
    }
    return true;
}

// Each byte at 0x80 or above is mapped through Cp1252Char and re-encoded. The reserve adds an
// eighth for the extra bytes that such characters take in UTF-8.
std::string Cp1252ToUtf8(const QByteArray &bytes)
{
    std::string out;
    out.reserve(static_cast<size_t>(bytes.size()) + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else
            AppendUtf8(out, Cp1252Char(b));
    }
    return out;
}

// The value of the declaration's encoding pseudo-attribute, lower-cased; empty without one.
std::string DeclaredEncoding(const QByteArray &bytes)
{
    // Only a declaration at the very first byte counts. A byte-order mark or leading white space
    // means no declared encoding.
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype close = bytes.indexOf("?>");
    // Looks for "?>" only within the first 1024 bytes, so a huge input with no closing mark is
    // never searched to its end.
    if (close < 0 || close > 1024)
        return {};
    const QByteArray decl = bytes.left(close);
    qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    // Skips past the word "encoding", then allows white space around "=". Example: `<?xml
    // version="1.0" encoding = 'UTF-8'?>` gives "utf-8".
    at += 8;
    while (at < decl.size() && (decl[at] == ' ' || decl[at] == '\t' || decl[at] == '\r' || decl[at] == '\n'))
        ++at;
    if (at >= decl.size() || decl[at] != '=')
        return {};
    ++at;
    while (at < decl.size() && (decl[at] == ' ' || decl[at] == '\t' || decl[at] == '\r' || decl[at] == '\n'))
        ++at;
    if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\''))
        return {};
    const char quote = decl[at++];
    const qsizetype endQuote = decl.indexOf(quote, at);
    if (endQuote < 0)
        return {};
    return decl.mid(at, endQuote - at).toLower().toStdString();
}

// True when the input holds nothing but white space, declarations, processing instructions and comments:
// such a document reads as one without a root instead of an error.
bool HasNoMarkupContent(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (s.compare(i, 2, "<?") == 0) {
            const size_t e = s.find("?>", i + 2);
            if (e == std::string_view::npos)
                return false;
            i = e + 2;
        } else if (s.compare(i, 4, "<!--") == 0) {
            const size_t e = s.find("-->", i + 4);
            if (e == std::string_view::npos)
                return false;
            i = e + 3;
        } else {
            // Any other markup, including a DOCTYPE or an element, means the missing root is a
            // real error. An unclosed comment or PI also returns false, so the parser's own
            // message gets reported.
            return false;
        }
    }
    return true;
}

// Visits every node of the document in document order with its depth (the root element is at depth 1).
// Iterative: a check must not itself recurse as deep as the document it distrusts.
template <typename Visit>
void VisitNodes(const pugi::xml_document &doc, Visit visit)
{
    // depth starts at 1 for the document's top-level nodes. Non-element nodes are visited as well,
    // so text directly under the root is reported at depth 2.
    int depth = 1; // of the node visited
    pugi::xml_node node = doc.first_child();
    while (node) {
        visit(node, depth);
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        // Climbs until it finds an ancestor with a next sibling. Getting back to doc means the
        // whole tree has been visited.
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == doc)
                return;
        }
        if (node)
            node = node.next_sibling();
    }
}

// Run after a parse that succeeded. Only elements count toward the cap, not text or comments.
void CheckDepth(const pugi::xml_document &doc)
{
    VisitNodes(doc, [](const pugi::xml_node &node, int depth) {
        if (node.type() == pugi::node_element && depth > XmlMaxDepth)
            throw EXmlError(QStringLiteral("The document is nested too deeply."));
    });
}

// An XML name made of ASCII letters, digits and ".-_:", not starting with a digit, "." or "-". Names
// are ASCII in every file the program writes: a name outside windows-1252 would otherwise go out as a
// character reference, which no XML reader accepts in a name.
bool IsAsciiName(const char *name)
{
    const auto startChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
    };
    // An empty name fails here because '\0' is not a start character.
    if (!startChar(*name))
        return false;
    for (const char *p = name + 1; *p; ++p)
        if (!startChar(*p) && !(*p >= '0' && *p <= '9') && *p != '.' && *p != '-')
            return false;
    return true;
}

// The writer's side of the reader's caps: a document the reader would refuse is never written.
void CheckWritable(const pugi::xml_document &doc)
{
    // Runs before anything is printed, so a refused document produces no output at all.
    VisitNodes(doc, [](const pugi::xml_node &node, int depth) {
        if (node.type() != pugi::node_element)
            return;
        if (depth > XmlMaxDepth)
            throw EXmlError(QStringLiteral("The document is nested more than %1 levels deep.").arg(XmlMaxDepth));
        if (!IsAsciiName(node.name()))
            throw EXmlError(QStringLiteral("The element name \"%1\" is not a plain ASCII XML name.")
                                .arg(XmlToQString(node.name())));
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            if (!IsAsciiName(a.name()))
                throw EXmlError(QStringLiteral("The attribute name \"%1\" is not a plain ASCII XML name.")
                                    .arg(XmlToQString(a.name())));
    });
}

// Gathers pugixml's printed output in one string so it can be transcoded in a single pass.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), size); }
};

// UTF-8 as pugixml writes it into windows-1252 with character references.
QByteArray Utf8ToCp1252(const std::string &utf8)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(utf8.size()));
    auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    auto *end = p + utf8.size();
    char ref[16];
    while (p < end) {
        if (*p < 0x80) {
            // Plain ASCII: copy the whole stretch at once.
            const unsigned char *start = p;
            // A control character other than tab, LF or CR ends the ASCII run. It is then skipped
            // below instead of being copied.
            while (p < end && *p < 0x80) {
                if (*p < 0x20 && *p != 0x9 && *p != 0xA && *p != 0xD)
                    break;
                ++p;
            }
            out.append(reinterpret_cast<const char *>(start), p - start);
            if (p < end && *p < 0x20)
                ++p; // a forbidden control character: dropped
            continue;
        }
        char32_t cp = DecodeUtf8(p, end);
        // Joins a three-byte high half with a following three-byte low half. Example: ED A0 BD ED
        // B8 80 gives D83D and DE00, so 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && p < end) {
            const unsigned char *next = p;
            const char32_t low = DecodeUtf8(next, end);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                p = next;
            }
        }
        // Drops invalid bytes (0xFFFFFFFF), lone surrogate halves, U+FFFE/U+FFFF and other
        // forbidden code points.
        if (!XmlAllowed(cp))
            continue;
        const int b = Cp1252Byte(cp);
        if (b >= 0) {
            out.append(static_cast<char>(b));
        } else {
            // At least four hex digits, so U+0100 gives "&#x0100;" and U+1F600 gives "&#x1F600;".
            // The 16-byte buffer fits the longest form, "&#x10FFFF;".
            const int n = std::snprintf(ref, sizeof ref, "&#x%04X;", static_cast<unsigned>(cp));
            out.append(ref, n);
        }
    }
    return out;
}

} // namespace

// Doc is reset at the start and on every failure path, so a caller never sees half of a rejected
// document.
void XmlLoad(pugi::xml_document &Doc, const QByteArray &Bytes)
{
    Doc.reset();
    if (Bytes.size() > XmlMaxDocumentBytes)
        throw EXmlError(QStringLiteral("The document is too large."));

    std::string utf8;
    pugi::xml_encoding encoding = pugi::encoding_utf8;
    // A UTF-16 byte-order mark sends the original bytes straight to pugixml with automatic
    // detection. A UTF-8 mark is removed and the rest is taken as UTF-8 without any check.
    const bool utf8Bom = Bytes.startsWith("\xEF\xBB\xBF");
    const bool utf16Bom = Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF");
    if (utf16Bom) {
        encoding = pugi::encoding_auto;
    } else if (utf8Bom) {
        utf8.assign(Bytes.constData() + 3, static_cast<size_t>(Bytes.size() - 3));
    } else {
        const std::string declared = DeclaredEncoding(Bytes);
        // A declared encoding other than UTF-8, such as "windows-1252", always leads to the
        // code-page conversion, even when the bytes would be valid UTF-8.
        const bool isUtf8 = declared == "utf-8" || declared == "utf8" || (declared.empty() && IsValidUtf8(Bytes));
        if (isUtf8)
            utf8.assign(Bytes.constData(), static_cast<size_t>(Bytes.size()));
        else
            utf8 = Cp1252ToUtf8(Bytes);
    }

    // parse_ws_pcdata keeps text nodes that hold only white space, which the default flags would
    // discard.
    const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata;
    pugi::xml_parse_result result;
    // load_buffer copies the buffer it is given, so the local utf8 string does not need to outlive
    // the document.
    if (utf16Bom)
        result = Doc.load_buffer(Bytes.constData(), static_cast<size_t>(Bytes.size()), flags, encoding);
    else
        result = Doc.load_buffer(utf8.data(), utf8.size(), flags, encoding);

    // Empty or comment-only input is accepted as a document with no root. Example: "" or "<?xml
    // version='1.0'?>\n" returns an empty Doc without throwing.
    if (result.status == pugi::status_no_document_element && (utf16Bom || HasNoMarkupContent(utf8))) {
        Doc.reset();
        return;
    }
    if (!result) {
        Doc.reset();
        throw EXmlError(QStringLiteral("%1 at offset %2").arg(QLatin1String(result.description())).arg(result.offset));
    }
    // The depth cap is applied after parsing, so an over-deep document is rejected just like one
    // that fails to parse.
    try {
        CheckDepth(Doc);
    } catch (...) {
        Doc.reset();
        throw;
    }
}

// The caps are checked before printing, and the size cap again after transcoding, so an exception
// leaves no partial output.
QByteArray XmlSave(const pugi::xml_document &Doc)
{
    CheckWritable(Doc);
    StringWriter writer;
    // format_raw adds no indentation, so white-space text round-trips unchanged. Control
    // characters are skipped here and again by Utf8ToCp1252.
    const unsigned flags = pugi::format_raw | pugi::format_no_declaration | pugi::format_skip_control_chars;
    for (pugi::xml_node child = Doc.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_declaration)
            continue;
        child.print(writer, "", flags, pugi::encoding_utf8);
    }
    // The code-page declaration always comes first. Declaration nodes in Doc are skipped above so
    // that only this one appears.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n";
    out += Utf8ToCp1252(writer.out);
    // The size limit is measured on the final windows-1252 bytes, references and declaration
    // included.
    if (out.size() > XmlMaxDocumentBytes)
        throw EXmlError(QStringLiteral("The document is too large."));
    return out;
}

// A first pass checks whether Text is already XML-clean. If it is, the whole string is converted
// in one call; otherwise the second loop filters one code point at a time.
std::string XmlUtf8(const QString &Text)
{
    bool clean = true;
    const qsizetype n = Text.size();
    const QChar *d = Text.constData();
    // A valid pair is consumed in one step through (++i, true). A high half with no low after it,
    // or a lone low half, makes the text unclean.
    for (qsizetype i = 0; i < n && clean; ++i) {
        const char16_t u = d[i].unicode();
        if (u < 0x20)
            clean = u == 0x9 || u == 0xA || u == 0xD;
        else if (u == 0xFFFE || u == 0xFFFF)
            clean = false;
        else if (QChar::isHighSurrogate(u))
            clean = i + 1 < n && QChar::isLowSurrogate(d[i + 1].unicode()) && (++i, true);
        else if (QChar::isLowSurrogate(u))
            clean = false;
    }
    if (clean)
        return Text.toStdString();

    std::string out;
    out.reserve(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = d[i].unicode();
        if (QChar::isHighSurrogate(cp)) {
            if (i + 1 < n && QChar::isLowSurrogate(d[i + 1].unicode())) {
                cp = QChar::surrogateToUcs4(d[i], d[i + 1]);
                ++i;
            } else {
                // An unpaired high surrogate is dropped. A lone low half is removed by XmlAllowed
                // below.
                continue;
            }
        }
        if (XmlAllowed(cp))
            AppendUtf8(out, cp);
    }
    return out;
}

QString XmlToQString(const char *Utf8)
{
    // Null and empty input both give an empty QString.
    if (!Utf8 || !*Utf8)
        return {};
    const size_t len = std::strlen(Utf8);
    // Only the lead byte 0xED can start an encoded surrogate; without one the standard decoder serves.
    if (!std::memchr(Utf8, '\xED', len))
        return QString::fromUtf8(Utf8, static_cast<qsizetype>(len));

    QString out;
    out.reserve(static_cast<qsizetype>(len));
    auto *p = reinterpret_cast<const unsigned char *>(Utf8);
    auto *end = p + len;
    while (p < end) {
        const char32_t cp = DecodeUtf8(p, end);
        // Bytes that are not valid UTF-8 become U+FFFD instead of being dropped.
        if (cp == 0xFFFFFFFF) {
            out += QChar(QChar::ReplacementCharacter);
        } else if (cp >= 0xD800 && cp <= 0xDBFF) {
            const unsigned char *next = p;
            const char32_t low = next < end ? DecodeUtf8(next, end) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // A stored pair of encoded halves is put back as the two UTF-16 units it stands
                // for. If the next sequence is not a low half, it is left for the next iteration.
                out += QChar(static_cast<char16_t>(cp));
                out += QChar(static_cast<char16_t>(low));
                p = next;
            }
            // an unpaired half stands for no character: dropped
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            // unpaired low half: dropped
        } else {
            out += QString::fromUcs4(&cp, 1);
        }
    }
    return out;
}

// Counts text and CDATA pieces first. A lone piece in an element with no child elements is
// returned as it is, even if it is only white space or line ends.
QString XmlElementText(const pugi::xml_node &Element)
{
    bool hasElements = false;
    int pieces = 0;
    for (pugi::xml_node c = Element.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element)
            hasElements = true;
        else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            ++pieces;
    }
    if (pieces == 0)
        return {};
    if (pieces == 1 && !hasElements) {
        for (pugi::xml_node c = Element.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
                return XmlToQString(c.value());
    }
    // Example: <a>\n  <b/>\n</a> has two pieces that are both indentation, so the result is empty.
    // <a>x<b/>y</a> gives "xy".
    std::string joined;
    for (pugi::xml_node c = Element.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata)
            continue;
        const char *v = c.value();
        // Indentation between child elements (white space with a line end) is layout, not text.
        if (hasElements && c.type() == pugi::node_pcdata && std::strspn(v, " \t\r\n") == std::strlen(v) &&
            std::strpbrk(v, "\r\n"))
            continue;
        joined += v;
    }
    return XmlToQString(joined.c_str());
}

// The next sibling is saved before remove_child, because the removed node can no longer be used to
// step forward.
void XmlSetElementText(pugi::xml_node Element, const QString &Text)
{
    for (pugi::xml_node c = Element.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            Element.remove_child(c);
        c = next;
    }
    const std::string utf8 = XmlUtf8(Text);
    // The new text is prepended, so it comes before any child elements that remain.
    if (!utf8.empty())
        Element.prepend_child(pugi::node_pcdata).set_value(utf8.c_str());
}

// Only A-Z are folded, so bytes of multi-byte UTF-8 names must match exactly.
bool XmlEqualsNoCase(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    // Both pointers must reach their terminators together. Example: "Topic" against "topics" stops
    // with 's' left over, giving false.
    return *a == *b;
}

bool XmlNameIs(const pugi::xml_node &Node, const char *Name) { return XmlEqualsNoCase(Node.name(), Name); }

// Same preorder walk as VisitNodes, but without depth. It stops when climbing gets back to Parent,
// so nodes after Parent are never searched.
pugi::xml_node XmlFindFirst(const pugi::xml_node &Parent, const char *Name)
{
    pugi::xml_node node = Parent.first_child();
    while (node) {
        if (node.type() == pugi::node_element && XmlNameIs(node, Name))
            return node;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            if (node == Parent)
                return {};
        }
        if (node)
            node = node.next_sibling();
    }
    return {};
}

pugi::xml_node XmlChildNoCase(const pugi::xml_node &Parent, const char *Name)
{
    for (pugi::xml_node c = Parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && XmlNameIs(c, Name))
            return c;
    return {};
}

// Skips declarations, comments and processing instructions that come before the root.
pugi::xml_node XmlRoot(const pugi::xml_document &Doc)
{
    for (pugi::xml_node c = Doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return c;
    return {};
}
