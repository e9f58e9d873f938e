// Insert File's reading of a file: its bytes within the size limit, and a web page's characters by the
// rules browsers follow.
#include "workspace/editor/EditorInsert.h"

#include <QIODevice>
#include <QStringDecoder>

TReadWithin ReadWithin(QIODevice &Device, qint64 Max, QByteArray &Bytes)
{
    Bytes.clear();
    const qint64 size = Device.size();
    if (size > Max)
        return TReadWithin::TooLarge;
    // The toolkit's read(n) makes room for n bytes at once, whatever the device holds: the request is the
    // size found, and a device that holds more than it said is read on in pieces up to one byte past the
    // limit.
    constexpr qint64 Piece = 1024 * 1024;
    qint64 want = qMax<qint64>(size, 0) + 1;
    for (;;) {
        const qint64 room = qMin(want, Max + 1 - qint64(Bytes.size()));
        if (room <= 0)
            break;
        const qsizetype at = Bytes.size();
        Bytes.resize(at + qsizetype(room));
        const qint64 got = Device.read(Bytes.data() + at, room);
        if (got < 0) {
            Bytes.clear();
            return TReadWithin::Unreadable;
        }
        Bytes.resize(at + qsizetype(got));
        if (got == 0 || (got < room && !Device.isSequential() && Device.atEnd()))
            break;
        want = Piece;
    }
    if (Bytes.size() > Max) {
        Bytes.clear();
        return TReadWithin::TooLarge;
    }
    Bytes.squeeze();
    return TReadWithin::Ok;
}

namespace {

bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(QByteArrayView Text, qsizetype At, QByteArrayView Word)
{
    if (At + Word.size() > Text.size())
        return false;
    for (qsizetype k = 0; k < Word.size(); ++k)
        if (AsciiLower(Text[At + k]) != Word[k])
            return false;
    return true;
}

// One attribute of a tag from At (which moves past it); false at the tag's end.
bool NextAttribute(QByteArrayView Text, qsizetype &At, QByteArray &Name, QByteArray &Value)
{
    const qsizetype n = Text.size();
    Name.clear();
    Value.clear();
    while (At < n && (IsAsciiSpace(Text[At]) || Text[At] == '/'))
        ++At;
    if (At >= n || Text[At] == '>')
        return false;
    // The name, up to '=' (a first '=' belongs to it), white space, '/' or '>'.
    do {
        Name += AsciiLower(Text[At]);
        ++At;
    } while (At < n && Text[At] != '=' && Text[At] != '/' && Text[At] != '>' && !IsAsciiSpace(Text[At]));
    while (At < n && IsAsciiSpace(Text[At]))
        ++At;
    if (At >= n || Text[At] != '=')
        return true;
    ++At;
    while (At < n && IsAsciiSpace(Text[At]))
        ++At;
    if (At >= n)
        return true;
    if (Text[At] == '"' || Text[At] == '\'') {
        const char quote = Text[At++];
        while (At < n && Text[At] != quote)
            Value += AsciiLower(Text[At++]);
        if (At < n)
            ++At;
        return true;
    }
    while (At < n && !IsAsciiSpace(Text[At]) && Text[At] != '>')
        Value += AsciiLower(Text[At++]);
    return true;
}

// The encoding named in a content type's "charset=" (quoted or not); empty when none.
QByteArray CharsetOfContentType(const QByteArray &Content)
{
    qsizetype at = 0;
    for (;;) {
        at = Content.indexOf("charset", at);
        if (at < 0)
            return {};
        at += 7;
        while (at < Content.size() && IsAsciiSpace(Content[at]))
            ++at;
        if (at < Content.size() && Content[at] == '=')
            break;
    }
    ++at;
    while (at < Content.size() && IsAsciiSpace(Content[at]))
        ++at;
    if (at >= Content.size())
        return {};
    if (Content[at] == '"' || Content[at] == '\'') {
        const qsizetype end = Content.indexOf(Content[at], at + 1);
        return end < 0 ? QByteArray() : Content.mid(at + 1, end - at - 1);
    }
    qsizetype end = at;
    while (end < Content.size() && !IsAsciiSpace(Content[end]) && Content[end] != ';')
        ++end;
    return Content.mid(at, end - at);
}

// The encoding a page's meta tag in its first 1,024 bytes declares, as browsers look for it (comments,
// other tags and their attribute values passed over); empty when none does.
QByteArray DeclaredCharset(QByteArrayView Bytes)
{
    const QByteArrayView text = Bytes.first(qMin<qsizetype>(Bytes.size(), 1024));
    const qsizetype n = text.size();
    qsizetype i = 0;
    QByteArray name, value;
    while (i < n) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (StartsWithNoCase(text, i, "<!--")) {
            // The first "-->" whose dashes may be the opening's own.
            qsizetype end = i + 2;
            while (end + 2 < n && !(text[end] == '-' && text[end + 1] == '-' && text[end + 2] == '>'))
                ++end;
            i = end + 3;
            continue;
        }
        if (StartsWithNoCase(text, i, "<meta") && i + 5 < n && (IsAsciiSpace(text[i + 5]) || text[i + 5] == '/')) {
            qsizetype at = i + 5;
            QByteArray charset, contentCharset;
            bool contentType = false;
            while (NextAttribute(text, at, name, value)) {
                if (name == "http-equiv" && value == "content-type")
                    contentType = true;
                else if (name == "content" && contentCharset.isEmpty())
                    contentCharset = CharsetOfContentType(value);
                else if (name == "charset" && charset.isEmpty())
                    charset = value;
            }
            const QByteArray found = !charset.isEmpty() ? charset : contentType ? contentCharset : QByteArray();
            if (!found.trimmed().isEmpty())
                return found.trimmed();
            i = at + 1;
            continue;
        }
        const bool closing = i + 1 < n && text[i + 1] == '/';
        const qsizetype letter = i + (closing ? 2 : 1);
        if (letter < n && ((text[letter] >= 'a' && text[letter] <= 'z') || (text[letter] >= 'A' && text[letter] <= 'Z'))) {
            // Another tag: its attributes may hold a '>' or a "<meta".
            qsizetype at = letter;
            while (at < n && !IsAsciiSpace(text[at]) && text[at] != '>')
                ++at;
            while (NextAttribute(text, at, name, value)) {
            }
            i = at + 1;
            continue;
        }
        if (i + 1 < n && (text[i + 1] == '!' || text[i + 1] == '/' || text[i + 1] == '?')) {
            const qsizetype end = text.indexOf('>', i + 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        ++i;
    }
    return {};
}

// Browsers read a page labelled Latin-1 or ASCII as windows-1252, which has printable characters (curly
// quotes, dashes, the euro sign) where Latin-1 has control characters; a page that names UTF-16 in a meta
// tag cannot be UTF-16, since the tag was read as ASCII, and is read as UTF-8.
QByteArray WebEncodingName(const QByteArray &Label)
{
    static const char *const windows1252[] = {
        "ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100",
        "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252",
        "x-cp1252"};
    static const char *const utf16[] = {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff",
                                        "unicodefffe", "utf-16", "utf-16be", "utf-16le"};
    const QByteArray label = Label.trimmed().toLower();
    for (const char *name : windows1252)
        if (label == name)
            return "windows-1252";
    for (const char *name : utf16)
        if (label == name)
            return "UTF-8";
    return label;
}

} // namespace

QString DecodeWebPage(const QByteArray &Bytes)
{
    // A byte-order mark outranks any label; without one a label found early decides, and a page with
    // neither is read as a text file is: UTF-8 when its bytes are valid UTF-8, else windows-1252.
    const bool marked =
        Bytes.startsWith("\xEF\xBB\xBF") || Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF");
    if (!marked) {
        if (const QByteArray declared = DeclaredCharset(Bytes); !declared.isEmpty()) {
            QStringDecoder decoder(WebEncodingName(declared).constData());
            if (decoder.isValid())
                return decoder.decode(Bytes);
        }
    }
    return DecodeTextFile(Bytes);
}
