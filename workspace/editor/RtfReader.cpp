#include "workspace/editor/RtfReader.h"

#include "store/DocumentStyles.h"
#include "store/WFXml.h"
#include "workspace/editor/SymbolFonts.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <QtEndian>

#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <utility>
#include <memory>

namespace {

constexpr int TwipsPerPixel = 15;
constexpr int MaxDisplaySize = 32767;
constexpr int MaxFonts = 4096;

enum class Dest : quint8 {
    Text,      // read as document text
    Skip,      // read nothing (braces and \bin still counted)
    FontTable, // only \f, \fcharset and \cpg
    Pict,      // picture properties and data
    Upr,       // skipped, but its \ud child is read
    ShpInst,   // a shape's or an old drawing object's description: skipped, but the text of its text box
               // (\shptxt, \dptxbxtext) is read
    Pn,        // an old-style list label's description: its level, number style and font
    PnBefore,  // the label's text before the number (a bullet's whole text)
    PnAfter,   // the label's text after the number
    ListTable, // the list table: each list's levels with their number style, start, font and text
    LevelText, // a list level's text: its length, characters and the places of the level numbers
    ListOverrides, // the list override table: which list each \ls number stands for
};

enum class Align : quint8 { Left, Center, Right, Justify };

// What a group holds; restored at its closing brace.
struct GroupState {
    Dest dest = Dest::Text;
    bool bold = false, italic = false, underline = false, strike = false;
    Align align = Align::Left;
    bool pageBreakBefore = false;
    bool borderBottom = false;
    bool hidden = false; // \v: text no reader shows
    bool deleted = false; // \deleted: a tracked deletion, gone once the changes are accepted
    int font = -1;
    int assocFont = -1; // \af: the font of the run's other script, where some writers name a symbol font
    int uc = 1;
    int list = 0;      // \ls: the paragraph's list (0: none)
    int listLevel = 0; // \ilvl: its level in that list
    bool shapeResult = false; // inside \shprslt: what a shape shows to readers that do not know shapes

    // Text that is not part of the document as it reads with its changes accepted.
    bool invisible() const { return hidden || deleted; }
};

// What a group past the depth cap changes and its closing brace must undo: the destination, the hidden
// and font-style bits, the fonts and the \uc skip count. Consecutive levels that saved the same state share
// one entry.
struct OverflowLevel {
    Dest dest;
    quint8 bits; // hidden, bold, italic, underline, strike, deleted
    int font;
    int assocFont;
    int uc;
    int count;

    bool sameState(const OverflowLevel &o) const
    {
        return dest == o.dest && bits == o.bits && font == o.font && assocFont == o.assocFont && uc == o.uc;
    }
};

// An old-style list label (\pn): what its group says.
struct PnState {
    enum class Style : quint8 { Decimal, UpperLetter, LowerLetter, UpperRoman, LowerRoman };
    bool bullet = false;
    bool continued = false; // \pnlvlcont: a paragraph of the item before, without a label
    int level = 0;          // 0 for a simple list (\pnlvlbody), else the outline level 1-9
    int start = 1;
    Style style = Style::Decimal;
    int font = -1;
    QString before, after;
};
constexpr int PnLevels = 10;
constexpr qsizetype PnMaxText = 32;

// A level of a list of the list table (\listlevel): how its label is made where the paragraph gives
// none of its own.
struct ListLevel {
    int numberFormat = 0; // \levelnfc: 0 decimal, 1 and 2 Roman, 3 and 4 letters, 23 bullet, 255 none
    int start = 1;        // \levelstartat
    int follow = 0;       // \levelfollow: a tab (0), a space (1) or nothing (2) after the label
    int font = -1;        // the font of its text
    // \leveltext as read: its bytes (a length, characters in the level's font, the level numbers'
    // places 0-8) and the \u characters among them.
    struct Token {
        bool byte;
        char32_t value;
    };
    QList<Token> text;
};
struct ListDefinition {
    int id = 0;
    QList<ListLevel> levels;
};
constexpr int ListLevels = 9;
constexpr qsizetype MaxLists = 4096;
constexpr qsizetype MaxLevelTextTokens = 64;
constexpr qsizetype MaxListLabel = 64;
// Text boxes inside text boxes kept apart up to this depth.
constexpr qsizetype MaxBoxNesting = 8;
// The nesting shown by tabs before a list label ends here: deeper levels are still labelled, at this indent.
constexpr int MaxListIndentTabs = 9;

enum class Blip : quint8 { None, Jpeg, Png, Dib, Wbitmap, Wmf, Emf, Unknown };

struct PictState {
    Blip blip = Blip::None;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    int bitsPixel = 1, widthBytes = 0;
    QByteArray data;
    int nibble = -1; // a hexadecimal digit waiting for its partner
    bool overflow = false;
};

// A symbol font's bytes are glyph numbers, not characters of a code page. The fonts with a table of their
// glyphs get code pages of their own, beyond any real one.
constexpr int SymbolCodePage = 42;
constexpr int SymbolGlyphsCodePage = 0x5300042;
constexpr int WingdingsGlyphsCodePage = 0x5700042;
constexpr int ZapfDingbatsGlyphsCodePage = 0x5A00042;

bool IsGlyphsCodePage(int codePage)
{
    return codePage == SymbolGlyphsCodePage || codePage == WingdingsGlyphsCodePage ||
           codePage == ZapfDingbatsGlyphsCodePage;
}

// Code pages by \fcharset value; 1 (the default charset) and unknown values follow the document's.
int CharsetCodePage(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return SymbolCodePage;
    case 77: return 10000;  // Mac Roman
    case 78: return 10001;  // Mac Japanese
    case 79: return 10003;  // Mac Korean
    case 80: return 10008;  // Mac simplified Chinese
    case 81: return 10002;  // Mac traditional Chinese
    case 82: return 1361;   // Mac Johab
    case 83: return 10005;  // Mac Hebrew
    case 84: return 10004;  // Mac Arabic
    case 85: return 10006;  // Mac Greek
    case 86: return 10081;  // Mac Turkish
    case 87: return 10021;  // Mac Thai
    case 88: return 10029;  // Mac Central European
    case 89: return 10007;  // Mac Cyrillic
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

// The named characters that stand for one character of text.
char16_t NamedCharacter(const char *word)
{
    static const std::map<std::string_view, char16_t> names = {
        {"emdash", 0x2014},  {"endash", 0x2013},    {"emspace", 0x2003}, {"enspace", 0x2002},
        {"qmspace", 0x2005}, {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},   {"zwnj", 0x200C},
        {"ltrmark", 0x200E}, {"rtlmark", 0x200F},   {"tab", u'\t'},
    };
    const auto it = names.find(word);
    return it == names.end() ? 0 : it->second;
}

// Destinations whose content is never document text, even when not marked with \*.
bool IsSkippedDestination(const char *word)
{
    static const char *const skipped[] = {
        "colortbl", "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "footnote", "nonshppict", "fldinst", "objdata", "objclass", "objname", "revtbl",
        "filetbl", "listtable", "listoverridetable", "rsidtbl", "xe", "tc", "txe", "rxe", "bkmkstart", "bkmkend",
        "template", "author", "operator", "title", "subject", "keywords", "comment", "doccomm", "buptim",
        "creatim", "printim", "revtim", "hlinkbase", "company", "category", "manager", "atnid", "atnauthor",
        "annotation", "atrfstart", "atrfend", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn",
        "nonesttables", "do", "userprops", "docvar", "fchars", "lchars", "pgdsctbl", "themedata",
        "colorschememapping", "datastore", "latentstyles", "mmathPr", "generator", "xmlnstbl", "falt", "panose",
        "fname", "shpinst", "NeXTGraphic", "pgptbl", "protusertbl",
        "expandedcolortbl", "listpicture", "fontemb", "fontfile", "background", "pnseclvl",
    };
    for (const char *s : skipped)
        if (std::strcmp(s, word) == 0)
            return true;
    return false;
}

// The names Qt may know a Windows code page by, best first. The Mac code pages that have no codec of
// their own get the nearest one that reads the same bytes the same way (the Mac CJK code pages are their
// Windows counterparts plus a few vendor symbols).
QList<QByteArray> CodePageCodecNames(int codePage)
{
    switch (codePage) {
    case 437: return {"IBM437"};
    case 850: return {"IBM850"};
    case 874: return {"windows-874", "TIS-620"};
    case 932: return {"Shift_JIS", "windows-31j"};
    case 936: return {"GBK", "GB2312"};
    case 949: return {"windows-949", "EUC-KR"};
    case 950: return {"Big5"};
    case 1361: return {"johab", "windows-1361"};
    case 10000: return {"macintosh", "x-mac-roman", "MacRoman"};
    case 10001: return {"x-mac-japanese", "Shift_JIS"};
    case 10002: return {"x-mac-chinesetrad", "Big5"};
    case 10003: return {"x-mac-korean", "windows-949", "EUC-KR"};
    case 10004: return {"x-mac-arabic"};
    case 10005: return {"x-mac-hebrew"};
    case 10006: return {"x-mac-greek"};
    case 10007: return {"x-mac-cyrillic"};
    case 10008: return {"x-mac-chinesesimp", "GBK", "GB2312"};
    case 10021: return {"x-mac-thai"};
    case 10029: return {"x-mac-centraleurroman", "x-mac-ce"};
    case 10079: return {"x-mac-icelandic"};
    case 10081: return {"x-mac-turkish"};
    default: return {"windows-" + QByteArray::number(codePage)};
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

class RtfParser
{
public:
    RtfParser(const QByteArray &in, const TWFStyleSheet &styles) : m_in(in), m_styles(styles) {}

    TRtfReadResult run();

private:
    // --- input
    void group();
    void endGroup();
    void controlWord(const char *word, bool hasParam, int param);
    void controlSymbol(char c);
    void textByte(char c);
    void binary(int count);

    // --- text
    void appendUnicode(char16_t c);
    void appendCodePoint(char32_t c);
    void unicodeCharacter(int value);
    void flushBytes();
    void flushText();
    QStringDecoder *decoderFor(int codePage);
    int currentCodePage() const;
    int fontCodePage(int font) const;
    TSymbolFont symbolFont(int font) const;
    void fontNameByte(char c);
    void finishFontName();
    QString decodeGlyphs(const QByteArray &bytes, int codePage);
    bool consumeSkip();
    void flushPendingSpaces();
    void pushOverflowLevel();
    void popOverflowLevel();

    // --- old-style list labels
    void pnControlWord(const char *w, bool hasParam, int param);
    void pnTextByte(char c);
    void pnTextCharacter(char32_t c);
    void finishPn();
    void finishLabel();

    // --- the list table and the labels made from it
    void listControlWord(const char *w, bool hasParam, int param);
    void levelTextToken(bool byte, char32_t value);
    ListLevel *currentLevel();
    QString listLabel(const GroupState &s);
    void prefixParagraph(const QString &text);

    // --- footnotes and endnotes
    void startNote();
    void finishNote();
    void noteMark();
    bool nextNoteIsEndnote();

    // --- items
    TWFPaneItem &push(TWFPaneItem item);
    void textRun(const QString &text);
    void lineBreak();
    void endParagraph(bool always);
    void pageBreak();
    void finishPicture();
    int textStyle() const;
    bool full() const
    {
        qsizetype held = m_out.Items.size() + m_noteBody.items.size() + m_notes[0].size() + m_notes[1].size() +
                         m_boxFollowers[0].size() + m_boxFollowers[1].size();
        for (const BoxFrame &box : m_boxes)
            held += box.body.items.size() + box.followers.size();
        return held >= RtfMaxItems;
    }

    GroupState &st() { return m_stack.back(); }
    const GroupState &st() const { return m_stack.back(); }

    const QByteArray &m_in;
    const TWFStyleSheet &m_styles;
    TRtfReadResult m_out;

    QList<GroupState> m_stack;
    int m_overflow = 0;        // groups opened beyond RtfMaxGroupDepth and not yet closed
    GroupState m_overflowSaved; // the deepest kept state, restored when they all close
    QList<OverflowLevel> m_overflowLevels; // what each of those groups restores, run-length coded
    qsizetype m_pendingSpaces = 0; // spaces just after a group's brace: text unless a destination follows
    // A star just after a group's brace (after as many of those spaces): some writers leave out the
    // backslash of \*; before a destination word it marks it, before anything else it is text.
    qsizetype m_pendingStar = -1;
    bool m_ignorableNext = false; // \* seen: the next control word names a destination we may skip
    bool m_groupStart = false;    // the last token opened a group
    int m_skip = 0;               // fallback characters of a \u still to skip

    int m_docCodePage = 1252;
    int m_defaultFont = -1;
    int m_fontEntry = -1; // the font table entry being read
    qsizetype m_fontEntryDepth = -1; // the depth of its group
    QByteArray m_fontName; // its name so far
    QHash<int, int> m_fontCodePages;
    QHash<int, TSymbolFont> m_symbolFonts; // the fonts named as symbol fonts
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
    QSet<int> m_substitutedCodePages; // those decoded by windows-1252 for want of a codec

    // Text not yet made into a run: bytes of one code page, then decoded text.
    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    QString m_text;
    int m_textStyle = 0;

    // The paragraph being built.
    qsizetype m_paraStart = 0; // index of its first item
    TWFLineMark m_nextMark = TWFLineMark::NewParagraph;
    bool m_pendingPageBreak = false;

    // The old-style list label being read and the depth of its group; whether the paragraph has its label
    // (written by the writer, or made from \pn), whether it and the one before belong to a list, and the
    // numbers of each level of the list so far (0: none yet).
    PnState m_pn;
    qsizetype m_pnDepth = -1;
    bool m_labelInPara = false;
    bool m_listPara = false;
    bool m_prevListPara = false;
    int m_pnNumbers[PnLevels] = {};

    // The label made from \pn last: the items before it and the end of the text it ends; it stands until
    // the paragraph ends or the writer's own label replaces it. The group of the writer's label being read.
    bool m_madeLabel = false;
    qsizetype m_madeLabelItems = 0;
    qsizetype m_madeLabelEnd = 0;
    qsizetype m_labelGroupDepth = -1;
    qsizetype m_labelItems = 0;

    // Footnotes (0) and endnotes (1): how each kind is numbered, how many were read, and the paragraphs of
    // those read, which follow the text. While a note is read its paragraphs are built in m_out.Items and
    // the text's paragraph state waits in m_noteBody.
    enum class NoteNumbers : quint8 { Arabic, LowerLetter, UpperLetter, LowerRoman, UpperRoman, Symbols };
    NoteNumbers m_noteNumbers[2] = {NoteNumbers::Arabic, NoteNumbers::Arabic};
    int m_noteStart[2] = {1, 1};
    int m_noteCount[2] = {0, 0};
    QList<TWFPaneItem> m_notes[2];
    int m_noteKinds = 0; // \fet: 1 when every note is an endnote
    qsizetype m_noteDepth = -1;
    bool m_noteIsEndnote = false;
    // Whether the note being read has an automatic number (a note with the writer's own mark takes none),
    // and whether the text has marked the next note with one.
    bool m_noteNumbered = false;
    bool m_noteMarked = false;
    // The paragraph state of the text (or a note's) set aside while a note or a text box is read.
    struct ParagraphState {
        QList<TWFPaneItem> items;
        qsizetype paraStart = 0;
        TWFLineMark nextMark = TWFLineMark::NewParagraph;
        bool pendingPageBreak = false, labelInPara = false, listPara = false, prevListPara = false;
    };
    void setAside(ParagraphState &saved);
    void takeBack(ParagraphState &saved);
    ParagraphState m_noteBody;
    // The text boxes being read, the innermost last: each one's paragraphs are read apart, while the
    // paragraph it is anchored in waits in its body, and then follow that paragraph once it ends (the
    // text's boxes in m_boxFollowers[0], a note's in [1], those of a box's paragraph in its followers).
    struct BoxFrame {
        qsizetype depth = -1; // its group
        ParagraphState body;
        QList<TWFPaneItem> followers;
    };
    QList<BoxFrame> m_boxes;
    bool m_boxEnded = false; // the paragraph holds only boxes yet: its mark makes no empty paragraph
    QList<TWFPaneItem> m_boxFollowers[2];
    QList<TWFPaneItem> &boxFollowers();
    void startBox();
    void finishBox();
    void placeBoxFollowers();
    // Where the next \footnote of the input is, and whether it is an endnote: a mark in the text is numbered
    // before its note is read.
    qsizetype m_pos = 0;
    qsizetype m_nextNoteAt = -1;
    bool m_nextNoteEndnote = false;

    // The list table, the list each \ls number stands for, and the numbers of each list's levels so far
    // (INT_MIN: none yet). The group of the list level being read, and the list of the override read.
    QList<ListDefinition> m_lists;
    QHash<int, qsizetype> m_listsById;
    QHash<int, int> m_listOverrides;
    QHash<int, std::array<int, ListLevels>> m_listNumbers;
    qsizetype m_listLevelDepth = -1;
    int m_overrideList = 0;
    // The characters of text read so far: the labels made from the table never make the text longer than
    // the input, since one paragraph mark of a long list may stand for a long label.
    qsizetype m_textChars = 0;

    // The picture being read, and the depth of the group that holds it.
    std::unique_ptr<PictState> m_pict;
    qsizetype m_pictDepth = -1;
    qint64 m_decodedBytes = 0;
};

TRtfReadResult RtfParser::run()
{
    qsizetype i = 0;
    const qsizetype n = m_in.size();
    while (i < n && (m_in[i] == ' ' || m_in[i] == '\t' || m_in[i] == '\r' || m_in[i] == '\n'))
        ++i;
    if (n - i < 5 || std::memcmp(m_in.constData() + i, "{\\rtf", 5) != 0) {
        m_out.IsRtf = false;
        m_out.Complete = false;
        return m_out;
    }
    m_out.IsRtf = true;
    m_stack.reserve(64);

    bool started = false;
    const char *p = m_in.constData();
    while (i < n) {
        const char c = p[i];
        if (c == ' ' && m_groupStart) {
            // Writers put spaces between a brace and its destination word ("{ \\fonttbl"): whether they
            // are text is known only from what follows.
            ++i;
            ++m_pendingSpaces;
            continue;
        }
        if (c == '*' && m_groupStart && m_pendingStar < 0 && st().dest != Dest::Skip) {
            ++i;
            m_pendingStar = m_pendingSpaces;
            continue;
        }
        if ((m_pendingSpaces > 0 || m_pendingStar >= 0) && c != '\\' && c != '\r' && c != '\n')
            flushPendingSpaces();
        if (c == '{') {
            ++i;
            group();
            started = true;
            m_groupStart = true;
            continue;
        }
        if (!started) {
            ++i;
            continue;
        }
        if (c == '}') {
            ++i;
            endGroup();
            m_groupStart = false;
            if (m_stack.isEmpty() && m_overflow == 0)
                break; // the document's own group has closed; anything after it is not RTF
            continue;
        }
        if (c == '\\') {
            ++i;
            if (i >= n)
                break;
            if (IsLetter(p[i])) {
                char word[RtfMaxControlWordLength + 1];
                int len = 0;
                while (i < n && IsLetter(p[i])) {
                    if (len < RtfMaxControlWordLength)
                        word[len] = p[i];
                    ++len;
                    ++i;
                }
                // A longer word than any RTF defines is nobody's: it is read and ignored.
                const bool tooLong = len > RtfMaxControlWordLength;
                word[qMin(len, RtfMaxControlWordLength)] = '\0';
                bool hasParam = false, negative = false;
                qint64 value = 0;
                if (i < n && p[i] == '-' && i + 1 < n && p[i + 1] >= '0' && p[i + 1] <= '9') {
                    negative = true;
                    ++i;
                }
                while (i < n && p[i] >= '0' && p[i] <= '9') {
                    hasParam = true;
                    if (value <= INT_MAX)
                        value = value * 10 + (p[i] - '0');
                    ++i;
                }
                const int param = int(qBound(qint64(INT_MIN + 1), negative ? -value : value, qint64(INT_MAX)));
                if (i < n && p[i] == ' ')
                    ++i;
                if (tooLong) {
                    flushPendingSpaces();
                    m_ignorableNext = false;
                    m_groupStart = false;
                    consumeSkip();
                    continue;
                }
                if (std::strcmp(word, "bin") == 0) {
                    flushPendingSpaces();
                    const qint64 count = hasParam ? qMax(0, param) : 0;
                    const qint64 take = qMin<qint64>(count, n - i);
                    if (m_skip > 0) {
                        --m_skip;
                    } else if (st().dest == Dest::Pict && m_pict) {
                        if (m_pict->data.size() + take > WfxmlMaxPictureBytes)
                            m_pict->overflow = true;
                        else
                            m_pict->data.append(p + i, take);
                    }
                    i += take;
                    if (take < count)
                        m_out.Complete = false;
                    m_groupStart = false;
                    continue;
                }
                m_pos = i;
                controlWord(word, hasParam, param);
                m_groupStart = false;
                continue;
            }
            const char sym = p[i++];
            if (sym != '*')
                flushPendingSpaces();
            if (sym == '\'') {
                int hi = i < n ? HexValue(p[i]) : -1;
                int lo = i + 1 < n ? HexValue(p[i + 1]) : -1;
                if (hi >= 0 && lo >= 0) {
                    i += 2;
                    if (!consumeSkip()) {
                        if (st().dest == Dest::Text)
                            textByte(char(hi * 16 + lo));
                        else if (st().dest == Dest::PnBefore || st().dest == Dest::PnAfter)
                            pnTextByte(char(hi * 16 + lo));
                        else if (st().dest == Dest::LevelText)
                            levelTextToken(true, char32_t(hi * 16 + lo));
                    }
                } else {
                    consumeSkip();
                }
                m_groupStart = false;
                continue;
            }
            controlSymbol(sym);
            // \* belongs to the group's opening: the destination word comes next.
            if (sym != '*')
                m_groupStart = false;
            continue;
        }
        ++i;
        if (c == '\r' || c == '\n')
            continue;
        m_groupStart = false;
        if (st().dest == Dest::Pict) {
            if (m_pict && !m_pict->overflow) {
                const int v = HexValue(c);
                if (v >= 0) {
                    if (m_pict->nibble < 0) {
                        m_pict->nibble = v;
                    } else {
                        if (m_pict->data.size() >= WfxmlMaxPictureBytes)
                            m_pict->overflow = true;
                        else
                            m_pict->data.append(char(m_pict->nibble * 16 + v));
                        m_pict->nibble = -1;
                    }
                }
            }
            continue;
        }
        if (consumeSkip())
            continue;
        if (st().dest == Dest::FontTable) {
            fontNameByte(c);
            continue;
        }
        if (st().dest == Dest::PnBefore || st().dest == Dest::PnAfter) {
            if (static_cast<unsigned char>(c) >= 0x20)
                pnTextByte(c);
            continue;
        }
        if (st().dest == Dest::LevelText) {
            levelTextToken(true, static_cast<unsigned char>(c));
            continue;
        }
        if (st().dest != Dest::Text)
            continue;
        if (c == '\t') {
            appendUnicode(u'\t');
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20)
            continue;
        textByte(c);
    }
    if (!m_stack.isEmpty() || m_overflow > 0) {
        // The input ended inside a group: what was read stands.
        flushPendingSpaces();
        m_out.Complete = false;
        while (!m_stack.isEmpty() || m_overflow > 0)
            endGroup();
    }
    return m_out;
}

void RtfParser::group()
{
    m_skip = 0;
    if (m_stack.size() >= RtfMaxGroupDepth) {
        flushBytes();
        if (m_overflow == 0)
            m_overflowSaved = st();
        ++m_overflow;
        pushOverflowLevel();
        return;
    }
    flushBytes();
    if (m_stack.isEmpty())
        m_stack.append(GroupState{});
    else
        m_stack.append(m_stack.back());
}

void RtfParser::endGroup()
{
    m_skip = 0;
    m_ignorableNext = false;
    if (m_overflow > 0) {
        flushBytes();
        popOverflowLevel();
        if (--m_overflow == 0)
            st() = m_overflowSaved;
        return;
    }
    if (m_stack.isEmpty())
        return;
    flushBytes();
    if (m_pict && m_stack.size() - 1 == m_pictDepth) {
        flushText();
        finishPicture();
    }
    // An entry ends with its own group (or the table's, for entries written without one).
    if (m_stack.back().dest == Dest::FontTable && m_stack.size() - 1 <= m_fontEntryDepth) {
        finishFontName();
        m_fontEntry = -1;
        m_fontEntryDepth = -1;
    }
    if (m_stack.size() - 1 == m_labelGroupDepth)
        finishLabel();
    if (m_stack.size() - 1 == m_noteDepth)
        finishNote();
    if (!m_boxes.isEmpty() && m_stack.size() - 1 == m_boxes.back().depth)
        finishBox();
    if (m_stack.size() - 1 == m_listLevelDepth)
        m_listLevelDepth = -1;
    if (m_stack.size() == 1) {
        // The document ends: its last paragraph, when it holds anything or a line break waits, then the
        // footnotes and the endnotes.
        flushText();
        if (m_out.Items.size() > m_paraStart || m_nextMark == TWFLineMark::NewLine)
            endParagraph(false);
        placeBoxFollowers();
        for (QList<TWFPaneItem> *notes : {&m_notes[0], &m_notes[1]}) {
            for (TWFPaneItem &item : *notes) {
                if (m_out.Items.size() >= RtfMaxItems) {
                    m_out.Complete = false;
                    break;
                }
                m_out.Items.append(std::move(item));
            }
            notes->clear();
        }
        m_paraStart = m_out.Items.size();
    }
    m_stack.removeLast();
    // The label is text of the paragraph, in the group around its description.
    if (m_pnDepth >= 0 && m_stack.size() == m_pnDepth)
        finishPn();
}

void RtfParser::flushPendingSpaces()
{
    const qsizetype star = std::exchange(m_pendingStar, -1);
    const qsizetype spaces = std::exchange(m_pendingSpaces, 0);
    if (m_stack.isEmpty() || st().dest != Dest::Text)
        return;
    for (qsizetype k = 0; k <= spaces; ++k) {
        if (k == star)
            textByte('*');
        if (k < spaces)
            textByte(' ');
    }
}

void RtfParser::pushOverflowLevel()
{
    const GroupState &s = st();
    const quint8 bits = quint8((s.hidden ? 1 : 0) | (s.bold ? 2 : 0) | (s.italic ? 4 : 0) | (s.underline ? 8 : 0) |
                               (s.strike ? 16 : 0) | (s.deleted ? 32 : 0));
    const OverflowLevel level{s.dest, bits, s.font, s.assocFont, s.uc, 1};
    if (!m_overflowLevels.isEmpty() && m_overflowLevels.back().sameState(level))
        ++m_overflowLevels.back().count;
    else
        m_overflowLevels.append(level);
}

void RtfParser::popOverflowLevel()
{
    if (m_overflowLevels.isEmpty())
        return;
    OverflowLevel &level = m_overflowLevels.back();
    GroupState &s = st();
    s.dest = level.dest;
    s.hidden = level.bits & 1;
    s.bold = level.bits & 2;
    s.italic = level.bits & 4;
    s.underline = level.bits & 8;
    s.strike = level.bits & 16;
    s.deleted = level.bits & 32;
    s.font = level.font;
    s.assocFont = level.assocFont;
    s.uc = level.uc;
    if (--level.count == 0)
        m_overflowLevels.removeLast();
}

bool RtfParser::consumeSkip()
{
    if (m_skip <= 0)
        return false;
    --m_skip;
    return true;
}

int RtfParser::currentCodePage() const
{
    return fontCodePage(st().font >= 0 ? st().font : m_defaultFont);
}

// The code page of a font's bytes: a symbol font's own, the font table's, else the document's.
int RtfParser::fontCodePage(int font) const
{
    if (font >= 0) {
        switch (m_symbolFonts.value(font, TSymbolFont::None)) {
        case TSymbolFont::Symbol: return SymbolGlyphsCodePage;
        case TSymbolFont::Wingdings: return WingdingsGlyphsCodePage;
        case TSymbolFont::ZapfDingbats: return ZapfDingbatsGlyphsCodePage;
        default: break;
        }
        const auto it = m_fontCodePages.constFind(font);
        if (it != m_fontCodePages.constEnd() && it.value() > 0)
            return it.value();
    }
    return m_docCodePage;
}

TSymbolFont RtfParser::symbolFont(int font) const
{
    if (font < 0)
        return TSymbolFont::None;
    const TSymbolFont named = m_symbolFonts.value(font, TSymbolFont::None);
    if (named != TSymbolFont::None)
        return named;
    return m_fontCodePages.value(font, 0) == SymbolCodePage ? TSymbolFont::Other : TSymbolFont::None;
}

void RtfParser::fontNameByte(char c)
{
    if (m_fontEntry < 0)
        return;
    if (c == ';')
        finishFontName();
    else if (m_fontName.size() < 64 && static_cast<unsigned char>(c) >= 0x20)
        m_fontName.append(c);
}

void RtfParser::finishFontName()
{
    if (m_fontEntry >= 0 && !m_fontName.isEmpty()) {
        const TSymbolFont kind = SymbolFontByName(QString::fromLatin1(m_fontName));
        if (kind != TSymbolFont::None)
            m_symbolFonts.insert(m_fontEntry, kind);
        else
            m_symbolFonts.remove(m_fontEntry);
    }
    m_fontName.clear();
}

// Glyph bytes of the symbol fonts with a table; a glyph without a Unicode equivalent keeps the
// private-use character Unicode-aware writers give it.
QString RtfParser::decodeGlyphs(const QByteArray &bytes, int codePage)
{
    const TSymbolFont font = codePage == SymbolGlyphsCodePage      ? TSymbolFont::Symbol
                             : codePage == WingdingsGlyphsCodePage ? TSymbolFont::Wingdings
                                                                   : TSymbolFont::ZapfDingbats;
    QString out;
    for (char b : bytes) {
        const auto glyph = static_cast<unsigned char>(b);
        char32_t c = SymbolFontCharacter(font, glyph);
        if (c == 0)
            c = glyph < 0x20 ? glyph : 0xF000 + glyph;
        const char32_t one[] = {c};
        out += QString::fromUcs4(one, 1);
    }
    return out;
}

QStringDecoder *RtfParser::decoderFor(int codePage)
{
    auto it = m_decoders.find(codePage);
    if (it == m_decoders.end()) {
        std::unique_ptr<QStringDecoder> decoder;
        for (const QByteArray &name : CodePageCodecNames(codePage)) {
            decoder = std::make_unique<QStringDecoder>(name.constData());
            if (decoder->isValid())
                break;
            decoder.reset();
        }
        // No codec for it: windows-1252 stands in, and what it decodes is counted as substituted.
        if (!decoder)
            m_substitutedCodePages.insert(codePage);
        it = m_decoders.emplace(codePage, decoder ? std::move(decoder) : std::make_unique<QStringDecoder>("windows-1252"))
                 .first;
    }
    return it->second.get();
}

void RtfParser::textByte(char c)
{
    if (st().invisible())
        return;
    const int cp = currentCodePage();
    if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = cp;
    m_bytes.append(c);
}

void RtfParser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    QString decoded;
    if (m_bytesCodePage == 1252) {
        // The common case, without a decoder.
        bool ascii = true;
        for (char b : std::as_const(m_bytes))
            ascii = ascii && static_cast<unsigned char>(b) < 0x80;
        decoded = ascii ? QString::fromLatin1(m_bytes) : decoderFor(1252)->decode(m_bytes);
    } else if (IsGlyphsCodePage(m_bytesCodePage)) {
        decoded = decodeGlyphs(m_bytes, m_bytesCodePage);
    } else if (m_bytesCodePage == SymbolCodePage) {
        // Only the bullet that lists put before their items has a meaning worth keeping.
        for (char b : std::as_const(m_bytes))
            decoded += static_cast<unsigned char>(b) == 0xB7 ? QChar(0x2022) : QChar(static_cast<unsigned char>(b));
    } else {
        QStringDecoder *d = decoderFor(m_bytesCodePage);
        if (m_substitutedCodePages.contains(m_bytesCodePage))
            for (char b : std::as_const(m_bytes))
                m_out.Substituted += static_cast<unsigned char>(b) >= 0x80 ? 1 : 0;
        decoded = d->decode(m_bytes);
        // A multi-byte code page keeps an unfinished character for the next call; it will not come.
        d->resetState();
    }
    m_bytes.clear();
    for (const QChar ch : std::as_const(decoded))
        appendUnicode(ch.unicode());
}

// A \u character: the private-use characters of a symbol font are that font's glyphs. Writers name the
// font in \f, or only in \af (the run's other script), or not at all.
void RtfParser::unicodeCharacter(int value)
{
    if (value >= 0xF020 && value <= 0xF0FF) {
        const int font = st().font >= 0 ? st().font : m_defaultFont;
        TSymbolFont kind = symbolFont(font);
        if (kind == TSymbolFont::None) {
            const TSymbolFont other = symbolFont(st().assocFont);
            if (other != TSymbolFont::Other)
                kind = other;
        }
        if (const char32_t c = SymbolFontCharacter(kind, char32_t(value))) {
            appendCodePoint(c);
            return;
        }
    }
    appendUnicode(char16_t(value));
}

void RtfParser::appendCodePoint(char32_t c)
{
    if (c > 0xFFFF) {
        const char32_t one[] = {c};
        const QString pair = QString::fromUcs4(one, 1);
        for (const QChar half : pair)
            appendUnicode(half.unicode());
    } else {
        appendUnicode(char16_t(c));
    }
}

void RtfParser::pnControlWord(const char *w, bool hasParam, int param)
{
    using Style = PnState::Style;
    if (std::strcmp(w, "pnlvlblt") == 0) {
        m_pn.bullet = true;
    } else if (std::strcmp(w, "pnlvlbody") == 0) {
        m_pn.level = 0;
    } else if (std::strcmp(w, "pnlvlcont") == 0) {
        m_pn.continued = true;
    } else if (std::strcmp(w, "pnlvl") == 0) {
        m_pn.level = hasParam ? qBound(0, param, PnLevels - 1) : 0;
    } else if (std::strcmp(w, "pnstart") == 0) {
        m_pn.start = hasParam ? qBound(0, param, 1000000) : 1;
    } else if (std::strcmp(w, "pnf") == 0) {
        if (hasParam && m_fontCodePages.contains(param))
            m_pn.font = param;
    } else if (std::strcmp(w, "pndec") == 0 || std::strcmp(w, "pncard") == 0 || std::strcmp(w, "pnord") == 0 ||
               std::strcmp(w, "pnordt") == 0) {
        m_pn.style = Style::Decimal;
    } else if (std::strcmp(w, "pnucltr") == 0) {
        m_pn.style = Style::UpperLetter;
    } else if (std::strcmp(w, "pnlcltr") == 0) {
        m_pn.style = Style::LowerLetter;
    } else if (std::strcmp(w, "pnucrm") == 0) {
        m_pn.style = Style::UpperRoman;
    } else if (std::strcmp(w, "pnlcrm") == 0) {
        m_pn.style = Style::LowerRoman;
    }
}

// A byte of the label's text, in the label's font (the paragraph's when it names none).
void RtfParser::pnTextByte(char c)
{
    const int cp = m_pn.font >= 0 ? fontCodePage(m_pn.font) : currentCodePage();
    QString decoded;
    if (IsGlyphsCodePage(cp))
        decoded = decodeGlyphs(QByteArray(1, c), cp);
    else if (cp == SymbolCodePage)
        decoded = static_cast<unsigned char>(c) == 0xB7 ? QString(QChar(0x2022)) : QString(QChar(static_cast<unsigned char>(c)));
    else {
        QStringDecoder *d = decoderFor(cp);
        decoded = d->decode(QByteArray(1, c));
        d->resetState();
    }
    for (const QChar ch : std::as_const(decoded))
        pnTextCharacter(ch.unicode());
}

void RtfParser::pnTextCharacter(char32_t c)
{
    if (m_pn.font >= 0 && c >= 0xF020 && c <= 0xF0FF)
        if (const char32_t glyph = SymbolFontCharacter(symbolFont(m_pn.font), c))
            c = glyph;
    QString &text = st().dest == Dest::PnBefore ? m_pn.before : m_pn.after;
    if (text.size() >= PnMaxText || c < 0x20)
        return;
    const char32_t one[] = {c};
    text += c > 0xFFFF ? QString::fromUcs4(one, 1) : QString(QChar(char16_t(c)));
}

// The \pn group has closed: its label starts the paragraph, unless the writer gave the label itself.
void RtfParser::finishPn()
{
    m_pnDepth = -1;
    const PnState pn = std::exchange(m_pn, PnState{});
    if (pn.continued || m_labelInPara || st().dest != Dest::Text || st().invisible())
        return;
    QString label;
    if (pn.bullet) {
        label = pn.before.isEmpty() && pn.after.isEmpty() ? QString(QChar(0x2022)) : pn.before + pn.after;
        if (label == QString(QChar(0x00B7)))
            label = QString(QChar(0x2022)); // the bullet a middle dot stands for outside a symbol font
    } else {
        // One list runs over consecutive labelled paragraphs; each level counts on until a level above
        // it has another item.
        if (!m_prevListPara)
            std::fill(std::begin(m_pnNumbers), std::end(m_pnNumbers), 0);
        int &number = m_pnNumbers[pn.level];
        number = number > 0 ? qMin(number + 1, 1000000) : qMax(pn.start, 1);
        for (int deeper = pn.level + 1; deeper < PnLevels; ++deeper)
            m_pnNumbers[deeper] = 0;
        QString text;
        switch (pn.style) {
        case PnState::Style::Decimal: text = QString::number(number); break;
        case PnState::Style::UpperLetter: text = LetterNumber(number, true); break;
        case PnState::Style::LowerLetter: text = LetterNumber(number, false); break;
        case PnState::Style::UpperRoman: text = RomanNumber(number, true); break;
        case PnState::Style::LowerRoman: text = RomanNumber(number, false); break;
        }
        label = pn.before + text + pn.after;
    }
    m_labelInPara = true;
    m_listPara = true;
    flushText();
    m_madeLabelItems = m_out.Items.size();
    for (const QChar ch : std::as_const(label))
        appendUnicode(ch.unicode());
    appendUnicode(u'\t');
    m_madeLabel = true;
    m_madeLabelEnd = m_text.size();
}

// The writer's label group has closed. A middle dot alone in it, in a font that is no symbol font, is the
// bullet word processors draw for it.
void RtfParser::finishLabel()
{
    m_labelGroupDepth = -1;
    if (m_out.Items.size() != m_labelItems)
        return;
    qsizetype dot = -1;
    for (qsizetype k = 0; k < m_text.size(); ++k) {
        const QChar ch = m_text.at(k);
        if (ch == QChar(0x00B7) && dot < 0)
            dot = k;
        else if (ch != QLatin1Char('\t') && ch != QLatin1Char(' '))
            return;
    }
    if (dot >= 0)
        m_text[dot] = QChar(0x2022);
}

ListLevel *RtfParser::currentLevel()
{
    if (m_listLevelDepth < 0 || m_lists.isEmpty() || m_lists.back().levels.isEmpty())
        return nullptr;
    return &m_lists.back().levels.back();
}

// A word of the list table: a list, a level of it, and their properties.
void RtfParser::listControlWord(const char *w, bool hasParam, int param)
{
    if (std::strcmp(w, "list") == 0) {
        m_listLevelDepth = -1;
        if (m_lists.size() < MaxLists)
            m_lists.append(ListDefinition{});
        else
            m_out.Complete = false;
        return;
    }
    if (std::strcmp(w, "listlevel") == 0) {
        // Only a list's first nine levels exist.
        m_listLevelDepth = -1;
        if (!m_lists.isEmpty() && m_lists.back().levels.size() < ListLevels) {
            m_lists.back().levels.append(ListLevel{});
            m_listLevelDepth = m_stack.size() - 1;
        }
        return;
    }
    if (std::strcmp(w, "listid") == 0) {
        if (hasParam && !m_lists.isEmpty()) {
            m_lists.back().id = param;
            m_listsById.insert(param, m_lists.size() - 1);
        }
        return;
    }
    ListLevel *level = currentLevel();
    if (!level || !hasParam)
        return;
    if (std::strcmp(w, "levelnfc") == 0)
        level->numberFormat = param;
    else if (std::strcmp(w, "levelstartat") == 0)
        level->start = qBound(0, param, 1000000);
    else if (std::strcmp(w, "levelfollow") == 0)
        level->follow = param;
    else if (std::strcmp(w, "f") == 0 && m_fontCodePages.contains(param))
        level->font = param;
}

void RtfParser::levelTextToken(bool byte, char32_t value)
{
    ListLevel *level = currentLevel();
    if (level && level->text.size() < MaxLevelTextTokens)
        level->text.append({byte, value});
}

// The label the list table gives a paragraph of list s.list at level s.listLevel, with what follows it,
// counted on from the list's paragraphs before; empty when the table does not describe the list, the level
// has no label or the paragraph has its own.
QString RtfParser::listLabel(const GroupState &s)
{
    const auto override = m_listOverrides.constFind(s.list);
    if (override == m_listOverrides.constEnd())
        return {};
    const qsizetype index = m_listsById.value(override.value(), -1);
    if (index < 0 || m_lists.at(index).levels.isEmpty())
        return {};
    const ListDefinition *list = &m_lists.at(index);
    // A simple list has one level for all.
    const int levelIndex = qMin<int>(s.listLevel, int(list->levels.size()) - 1);
    auto numbers = m_listNumbers.find(s.list);
    if (numbers == m_listNumbers.end()) {
        if (m_listNumbers.size() >= MaxLists)
            return {};
        std::array<int, ListLevels> none;
        none.fill(INT_MIN);
        numbers = m_listNumbers.insert(s.list, none);
    }
    std::array<int, ListLevels> &counts = numbers.value();
    const ListLevel &level = list->levels.at(levelIndex);
    int &number = counts[size_t(levelIndex)];
    number = number == INT_MIN ? level.start : qMin(number + 1, 1000000);
    for (int deeper = levelIndex + 1; deeper < ListLevels; ++deeper)
        counts[size_t(deeper)] = INT_MIN;
    // A paragraph with its own label, or past what the labels may add, is only counted.
    if (m_labelInPara || m_textChars >= m_in.size())
        return {};

    // The text: its first character is its length; bytes 0-8 stand for the numbers of those levels.
    const int cp = fontCodePage(level.font);
    const TSymbolFont symbol = symbolFont(level.font);
    QString label;
    std::array<QString, ListLevels> shownNumbers; // each level's number in its style, made once
    const qsizetype length = level.text.isEmpty() ? 0 : qsizetype(level.text.front().value);
    for (qsizetype k = 1; k <= length && k < level.text.size() && label.size() < MaxListLabel; ++k) {
        const ListLevel::Token token = level.text.at(k);
        if (token.byte && token.value < ListLevels) {
            const int shown = int(token.value);
            if (shown > levelIndex || counts[size_t(shown)] == INT_MIN)
                continue;
            QString &number = shownNumbers[size_t(shown)];
            if (number.isNull()) {
                const int n = counts[size_t(shown)];
                switch (list->levels.at(qMin<int>(shown, int(list->levels.size()) - 1)).numberFormat) {
                case 1: number = RomanNumber(n, true); break;
                case 2: number = RomanNumber(n, false); break;
                case 3: number = LetterNumber(n, true); break;
                case 4: number = LetterNumber(n, false); break;
                case 22: number = (n >= 0 && n < 10 ? QStringLiteral("0") : QString()) + QString::number(n); break;
                case 23:
                case 255: number = QLatin1String(""); break;
                default: number = QString::number(n); break;
                }
            }
            label += number;
            continue;
        }
        char32_t c = token.value;
        if (token.byte) {
            const QByteArray byte(1, char(token.value));
            QString decoded;
            if (IsGlyphsCodePage(cp))
                decoded = decodeGlyphs(byte, cp);
            else if (cp == SymbolCodePage)
                decoded = token.value == 0xB7 ? QString(QChar(0x2022)) : QString(QChar(char16_t(token.value)));
            else {
                QStringDecoder *d = decoderFor(cp);
                decoded = d->decode(byte);
                d->resetState();
            }
            label += decoded;
            continue;
        }
        if (c >= 0xF020 && c <= 0xF0FF)
            if (const char32_t glyph = SymbolFontCharacter(symbol, c))
                c = glyph;
        if (c >= 0x20 && (c < 0xD800 || c > 0xDFFF)) {
            const char32_t one[] = {c};
            label += QString::fromUcs4(one, 1);
        }
    }
    // The bullet a middle dot stands for outside a symbol font.
    if (label == QString(QChar(0x00B7)))
        label = QString(QChar(0x2022));
    if (label.trimmed().isEmpty())
        return {};
    label.truncate(MaxListLabel);
    return label + (level.follow == 1 ? QStringLiteral(" ") : level.follow == 2 ? QString() : QStringLiteral("\t"));
}

// Text put before the paragraph being closed: into its first run when that is text, else as a run of its own.
void RtfParser::prefixParagraph(const QString &text)
{
    TWFPaneItem &first = m_out.Items[m_paraStart];
    if (first.Kind == TWFItemKind::Rule)
        return;
    if (first.Kind == TWFItemKind::Text) {
        first.Text.prepend(text);
        return;
    }
    if (full()) {
        m_out.Complete = false;
        return;
    }
    TWFPaneItem item;
    item.Kind = TWFItemKind::Text;
    item.TextStyle = textStyle();
    item.Text = text;
    first.LineMark = TWFLineMark::SameLine;
    m_out.Items.insert(m_paraStart, std::move(item));
}

namespace {

// *, dagger, double dagger, section sign, then each doubled, and so on.
QString SymbolNumber(int n)
{
    static const char16_t marks[] = {u'*', 0x2020, 0x2021, 0x00A7};
    if (n <= 0 || n > 40)
        return QString::number(n);
    return QString((n - 1) / 4 + 1, QChar(marks[(n - 1) % 4]));
}

} // namespace

// A footnote or endnote starts: its paragraphs are built apart from the text's, which wait.
void RtfParser::startNote()
{
    flushText();
    setAside(m_noteBody);
    m_madeLabel = false;
    m_noteDepth = m_stack.size() - 1;
    m_noteIsEndnote = m_noteKinds == 1;
    m_noteNumbered = std::exchange(m_noteMarked, false);
}

// The note's group closes: its last paragraph ends, its paragraphs join those of its kind, and the text's
// paragraph goes on where it stood.
void RtfParser::finishNote()
{
    flushText();
    if (m_out.Items.size() > m_paraStart || m_nextMark == TWFLineMark::NewLine)
        endParagraph(false);
    const int kind = m_noteIsEndnote ? 1 : 0;
    if (m_noteNumbered)
        m_noteCount[kind] = qMin(m_noteCount[kind] + 1, 1000000);
    placeBoxFollowers();
    for (TWFPaneItem &item : m_out.Items)
        m_notes[kind].append(std::move(item));
    m_out.Items.clear();
    takeBack(m_noteBody);
    m_noteDepth = -1;
}

void RtfParser::setAside(ParagraphState &saved)
{
    saved.items = std::exchange(m_out.Items, {});
    saved.paraStart = std::exchange(m_paraStart, 0);
    saved.nextMark = std::exchange(m_nextMark, TWFLineMark::NewParagraph);
    saved.pendingPageBreak = std::exchange(m_pendingPageBreak, false);
    saved.labelInPara = std::exchange(m_labelInPara, false);
    saved.listPara = std::exchange(m_listPara, false);
    saved.prevListPara = std::exchange(m_prevListPara, false);
    m_madeLabel = false;
}

void RtfParser::takeBack(ParagraphState &saved)
{
    m_out.Items = std::exchange(saved.items, {});
    m_paraStart = saved.paraStart;
    m_nextMark = saved.nextMark;
    m_pendingPageBreak = saved.pendingPageBreak;
    m_labelInPara = saved.labelInPara;
    m_listPara = saved.listPara;
    m_prevListPara = saved.prevListPara;
    m_madeLabel = false;
}

// Where the boxes anchored in the paragraph being read wait: those of the innermost box being read, or,
// in a note opened inside that box (or in the text), the note's (or the text's).
QList<TWFPaneItem> &RtfParser::boxFollowers()
{
    if (!m_boxes.isEmpty() && m_boxes.back().depth > m_noteDepth)
        return m_boxes.back().followers;
    return m_boxFollowers[m_noteDepth >= 0 ? 1 : 0];
}

// A text box's text starts (\shptxt, \dptxbxtext): its paragraphs are built apart, also inside another
// box, while the paragraph it is anchored in waits.
void RtfParser::startBox()
{
    flushText();
    BoxFrame box;
    box.depth = m_stack.size() - 1;
    setAside(box.body);
    m_boxes.append(std::move(box));
}

// The box's group closes: its last paragraph ends (with the boxes anchored in it after it), and its
// paragraphs wait for the end of the one it is anchored in, which goes on.
void RtfParser::finishBox()
{
    flushText();
    if (m_out.Items.size() > m_paraStart || m_nextMark == TWFLineMark::NewLine)
        endParagraph(false);
    placeBoxFollowers();
    BoxFrame box = m_boxes.takeLast();
    QList<TWFPaneItem> items = std::exchange(m_out.Items, {});
    takeBack(box.body);
    QList<TWFPaneItem> &followers = boxFollowers();
    for (TWFPaneItem &item : items)
        followers.append(std::move(item));
    m_boxEnded = m_out.Items.size() == m_paraStart && m_nextMark != TWFLineMark::NewLine;
}

// The paragraph text boxes were anchored in has ended: the boxes' paragraphs follow it.
void RtfParser::placeBoxFollowers()
{
    QList<TWFPaneItem> &followers = boxFollowers();
    if (followers.isEmpty())
        return;
    for (TWFPaneItem &item : followers) {
        if (m_out.Items.size() >= RtfMaxItems) {
            m_out.Complete = false;
            break;
        }
        m_out.Items.append(std::move(item));
    }
    followers.clear();
    m_paraStart = m_out.Items.size();
    m_nextMark = TWFLineMark::NewParagraph;
}

// The automatic number of a note (\chftn): in a note its own, in the text the number of the note that
// follows it. Both read "[n]" in the note's numbering, since the document cannot raise it.
void RtfParser::noteMark()
{
    const int kind = (m_noteDepth >= 0 ? m_noteIsEndnote : nextNoteIsEndnote()) ? 1 : 0;
    (m_noteDepth >= 0 ? m_noteNumbered : m_noteMarked) = true;
    const int number = qMin(m_noteStart[kind] + m_noteCount[kind], 1000000);
    QString text;
    switch (m_noteNumbers[kind]) {
    case NoteNumbers::Arabic: text = QString::number(number); break;
    case NoteNumbers::LowerLetter: text = LetterNumber(number, false); break;
    case NoteNumbers::UpperLetter: text = LetterNumber(number, true); break;
    case NoteNumbers::LowerRoman: text = RomanNumber(number, false); break;
    case NoteNumbers::UpperRoman: text = RomanNumber(number, true); break;
    case NoteNumbers::Symbols: text = SymbolNumber(number); break;
    }
    appendUnicode(u'[');
    for (const QChar ch : std::as_const(text))
        appendUnicode(ch.unicode());
    appendUnicode(u']');
}

// Whether the next \footnote of the input is an endnote (\ftnalt right after it). The answer is kept until
// the reading passes that note, so the input is searched once.
bool RtfParser::nextNoteIsEndnote()
{
    if (m_noteKinds == 1)
        return true;
    if (m_nextNoteAt < m_pos) {
        const char *p = m_in.constData();
        const qsizetype n = m_in.size();
        m_nextNoteAt = n;
        m_nextNoteEndnote = false;
        static const QByteArray footnote = QByteArrayLiteral("\\footnote");
        static const QByteArray ftnalt = QByteArrayLiteral("\\ftnalt");
        for (qsizetype at = m_in.indexOf(footnote, m_pos); at >= 0; at = m_in.indexOf(footnote, at + 1)) {
            qsizetype end = at + footnote.size();
            if (end < n && IsLetter(p[end]))
                continue;
            m_nextNoteAt = at;
            while (end < n && (p[end] == ' ' || p[end] == '\r' || p[end] == '\n'))
                ++end;
            m_nextNoteEndnote = n - end >= ftnalt.size() && std::memcmp(p + end, ftnalt.constData(), ftnalt.size()) == 0 &&
                                (end + ftnalt.size() == n || !IsLetter(p[end + ftnalt.size()]));
            break;
        }
    }
    return m_nextNoteEndnote;
}

void RtfParser::appendUnicode(char16_t c)
{
    // Bytes read before this character come before it.
    flushBytes();
    if (st().invisible())
        return;
    // Characters the document cannot keep, or that the pane gives a meaning of its own, are left out:
    // control characters (XML cannot hold them), the object mark, non-characters.
    if ((c < 0x20 && c != u'\t') || c == 0x7F || c == 0xFFFC || c == 0xFFFE || c == 0xFFFF)
        return;
    if (c == 0x2028) {
        lineBreak();
        return;
    }
    if (c == 0x2029) {
        endParagraph(true);
        return;
    }
    const int style = textStyle();
    if (!m_text.isEmpty() && style != m_textStyle)
        flushText();
    m_textStyle = style;
    m_text.append(QChar(c));
}

int RtfParser::textStyle() const
{
    TFontStyles bits;
    const GroupState &s = st();
    if (s.bold)
        bits |= fsBold;
    if (s.italic)
        bits |= fsItalic;
    if (s.underline)
        bits |= fsUnderline;
    if (s.strike)
        bits |= fsStrikeOut;
    const int found = m_styles.FindTextStyle(bits);
    return found >= 0 ? found : 0;
}

void RtfParser::flushText()
{
    flushBytes();
    if (m_text.isEmpty())
        return;
    // Surrogates must come in pairs; a lone one is no character.
    for (qsizetype k = 0; k < m_text.size(); ++k) {
        const QChar ch = m_text.at(k);
        if (ch.isHighSurrogate() && k + 1 < m_text.size() && m_text.at(k + 1).isLowSurrogate()) {
            ++k;
        } else if (ch.isSurrogate()) {
            m_text[k] = QChar(0xFFFD);
        }
    }
    textRun(m_text);
    m_text.clear();
}

TWFPaneItem &RtfParser::push(TWFPaneItem item)
{
    item.LineMark = m_nextMark;
    m_nextMark = TWFLineMark::SameLine;
    m_boxEnded = false;
    m_out.Items.append(std::move(item));
    return m_out.Items.back();
}

void RtfParser::textRun(const QString &text)
{
    m_textChars += text.size();
    if (full()) {
        m_out.Complete = false;
        return;
    }
    if (m_nextMark == TWFLineMark::SameLine && m_out.Items.size() > m_paraStart) {
        TWFPaneItem &last = m_out.Items.back();
        if (last.Kind == TWFItemKind::Text && last.TextStyle == m_textStyle) {
            last.Text += text;
            return;
        }
    }
    TWFPaneItem item;
    item.Kind = TWFItemKind::Text;
    item.TextStyle = m_textStyle;
    item.Text = text;
    push(std::move(item));
}

void RtfParser::lineBreak()
{
    flushText();
    // A line that holds nothing is an empty run, so the break is not lost.
    if (m_nextMark != TWFLineMark::SameLine) {
        if (full()) {
            m_out.Complete = false;
            return;
        }
        TWFPaneItem empty;
        empty.TextStyle = textStyle();
        push(std::move(empty));
    }
    m_nextMark = TWFLineMark::NewLine;
}

// Closes the paragraph: its items take the alignment in force now (RTF gives a paragraph the properties
// it has at its end). An empty paragraph is an empty run, or a rule when it has a bottom border; with
// Always false an empty paragraph is not made.
void RtfParser::endParagraph(bool always)
{
    flushText();
    const GroupState &s = st();
    const bool onlyBoxes = std::exchange(m_boxEnded, false);
    if (m_out.Items.size() == m_paraStart) {
        if ((!always || onlyBoxes) && m_nextMark != TWFLineMark::NewLine) {
            placeBoxFollowers();
            return;
        }
        if (full()) {
            m_out.Complete = false;
            return;
        }
        TWFPaneItem empty;
        if (s.borderBottom && m_nextMark == TWFLineMark::NewParagraph) {
            empty.Kind = TWFItemKind::Rule;
        } else {
            empty.TextStyle = textStyle();
        }
        push(std::move(empty));
    } else if (m_nextMark == TWFLineMark::NewLine && !full()) {
        TWFPaneItem empty;
        empty.TextStyle = textStyle();
        push(std::move(empty));
    }
    // A paragraph of a list (\ls) that gives no label of its own gets the one the list table describes;
    // each level of nesting below the first is shown by a tab before the label, as the indent it stands
    // for cannot be kept.
    if (s.list > 0) {
        QString prefix = listLabel(s);
        if (m_labelInPara)
            prefix.clear();
        if (m_labelInPara || !prefix.isEmpty())
            prefix.prepend(QString(qMin(s.listLevel, MaxListIndentTabs), QLatin1Char('\t')));
        if (m_textChars + prefix.size() > m_in.size()) {
            m_out.Complete = false;
        } else if (!prefix.isEmpty()) {
            m_textChars += prefix.size();
            prefixParagraph(prefix);
        }
    }
    m_prevListPara = std::exchange(m_listPara, false);
    m_labelInPara = false;
    m_madeLabel = false;
    Qt::Alignment a = Qt::AlignLeft;
    switch (s.align) {
    case Align::Left: a = Qt::AlignLeft; break;
    case Align::Center: a = Qt::AlignHCenter; break;
    case Align::Right: a = Qt::AlignRight; break;
    case Align::Justify: a = Qt::AlignJustify; break;
    }
    int para = m_styles.FindParaStyle(a);
    if (para < 0)
        para = 0;
    TWFPaneItem &first = m_out.Items[m_paraStart];
    first.LineMark = TWFLineMark::NewParagraph;
    first.PageBreakBefore = m_pendingPageBreak || s.pageBreakBefore;
    m_pendingPageBreak = false;
    for (qsizetype k = m_paraStart; k < m_out.Items.size(); ++k)
        m_out.Items[k].ParaStyle = para;
    m_paraStart = m_out.Items.size();
    m_nextMark = TWFLineMark::NewParagraph;
    placeBoxFollowers();
}

void RtfParser::pageBreak()
{
    flushText();
    if (m_out.Items.size() > m_paraStart || m_nextMark == TWFLineMark::NewLine)
        endParagraph(false);
    m_pendingPageBreak = true;
}

void RtfParser::controlSymbol(char c)
{
    if (c == '*') {
        m_ignorableNext = m_groupStart;
        return;
    }
    if (consumeSkip())
        return;
    if (st().dest != Dest::Text)
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        textByte(c);
        break;
    case '~':
        appendUnicode(0x00A0);
        break;
    case '_':
        appendUnicode(0x2011);
        break;
    case '\r':
    case '\n':
        if (!st().invisible())
            endParagraph(true);
        break;
    case '\t':
        appendUnicode(u'\t');
        break;
    default: // \- (optional hyphen), \: , \| and the rest show nothing
        break;
    }
}

void RtfParser::controlWord(const char *w, bool hasParam, int param)
{
    bool ignorable = m_ignorableNext;
    m_ignorableNext = false;
    GroupState &s = st();
    const bool groupStart = m_groupStart;

    // A \u and the fallback characters it skips.
    if (std::strcmp(w, "u") == 0 && hasParam) {
        flushPendingSpaces();
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        int v = param;
        if (v < 0)
            v += 65536;
        if (v < 0 || v > 0xFFFF)
            v = 0xFFFD;
        if (s.dest == Dest::Text)
            unicodeCharacter(v);
        else if (s.dest == Dest::PnBefore || s.dest == Dest::PnAfter)
            pnTextCharacter(char32_t(v));
        else if (s.dest == Dest::LevelText)
            levelTextToken(false, char32_t(v));
        m_skip = s.uc;
        return;
    }
    if (consumeSkip())
        return;

    if (std::strcmp(w, "uc") == 0) {
        s.uc = hasParam ? qBound(0, param, RtfMaxSkipCount) : 1;
        return;
    }

    // Destinations: only at the start of a group (spaces before the word are no text then).
    if (groupStart && s.dest != Dest::Skip) {
        const qsizetype spaces = std::exchange(m_pendingSpaces, 0);
        const qsizetype star = std::exchange(m_pendingStar, -1);
        // A star without its backslash before the group's first word is the writer's \*.
        ignorable = ignorable || star >= 0;
        if (s.dest == Dest::Pn) {
            // The label's text around the number.
            if (std::strcmp(w, "pntxtb") == 0 || std::strcmp(w, "pntxta") == 0) {
                s.dest = w[5] == 'b' ? Dest::PnBefore : Dest::PnAfter;
                return;
            }
        }
        if (s.dest == Dest::Upr && std::strcmp(w, "ud") == 0) {
            flushBytes();
            s.dest = Dest::Text;
            return;
        }
        if (s.dest == Dest::ShpInst) {
            if (std::strcmp(w, "shptxt") == 0 || std::strcmp(w, "dptxbxtext") == 0) {
                // A text box's paragraphs stand apart from the text around its anchor, and those of a
                // box inside it from the box's (a box nested past all reason is read as its box's text).
                s.dest = Dest::Text;
                if (m_boxes.size() < MaxBoxNesting)
                    startBox();
                return;
            }
        } else if (s.dest == Dest::Text && !s.invisible() && m_overflow == 0 &&
                   (std::strcmp(w, "shpinst") == 0 || (std::strcmp(w, "do") == 0 && !s.shapeResult))) {
            // A shape, or a drawing object of Word 6 and 95 (read even when marked ignorable). The drawing
            // object that a shape's result holds for older readers repeats the shape, which is read.
            flushBytes();
            s.dest = Dest::ShpInst;
            return;
        } else if (std::strcmp(w, "shprslt") == 0 && !ignorable && m_overflow == 0) {
            s.shapeResult = true;
            return;
        }
        if (s.dest == Dest::ListTable) {
            // Lists and their levels are groups inside the table; a level's text is read, and its
            // numbers, the list's name and anything unknown are not.
            if (std::strcmp(w, "leveltext") == 0 && currentLevel()) {
                s.dest = Dest::LevelText;
                currentLevel()->text.clear();
                return;
            }
            if (ignorable || std::strcmp(w, "levelnumbers") == 0 || std::strcmp(w, "listname") == 0 ||
                std::strcmp(w, "leveltext") == 0 || IsSkippedDestination(w)) {
                s.dest = Dest::Skip;
                return;
            }
        } else if (s.dest == Dest::ListOverrides) {
            // An override's own levels (\lfolevel) are not read.
            if (std::strcmp(w, "listoverride") != 0) {
                s.dest = Dest::Skip;
                return;
            }
        } else if ((std::strcmp(w, "listtable") == 0 || std::strcmp(w, "listoverridetable") == 0) &&
                   s.dest == Dest::Text && m_overflow == 0) {
            // Read even when marked ignorable: they describe the labels of paragraphs that give none.
            flushBytes();
            s.dest = w[4] == 't' ? Dest::ListTable : Dest::ListOverrides;
            return;
        }
        if (s.dest == Dest::FontTable) {
            // Font entries are groups inside the table; the groups inside an entry (the panose number,
            // the alternative and the untagged names, an embedded font) hold no part of its name.
            if (ignorable || IsSkippedDestination(w)) {
                s.dest = Dest::Skip;
                return;
            }
        } else if (std::strcmp(w, "fonttbl") == 0) {
            flushBytes();
            s.dest = Dest::FontTable;
            return;
        } else if (std::strcmp(w, "pict") == 0) {
            flushText();
            // A picture past the depth cap is dropped: its group shares the deepest kept state.
            if (m_pict || s.dest != Dest::Text || m_overflow > 0) {
                if (m_overflow > 0)
                    m_out.Complete = false;
                s.dest = Dest::Skip;
            } else {
                s.dest = Dest::Pict;
                m_pict = std::make_unique<PictState>();
                m_pictDepth = m_stack.size() - 1;
            }
            return;
        } else if (std::strcmp(w, "shppict") == 0) {
            return; // its \pict is read like any other
        } else if (std::strcmp(w, "upr") == 0) {
            flushBytes();
            s.dest = Dest::Upr;
            return;
        } else if (std::strcmp(w, "nesttableprops") == 0) {
            // A nested table's row properties; writers put the nested cells' text in it too.
            return;
        } else if (std::strcmp(w, "pn") == 0 && s.dest == Dest::Text) {
            // Read even when marked ignorable: the label it describes is shown where no \pntext gives it.
            flushBytes();
            if (m_pnDepth >= 0 || m_overflow > 0) {
                s.dest = Dest::Skip;
            } else {
                s.dest = Dest::Pn;
                m_pn = PnState{};
                m_pnDepth = m_stack.size() - 1;
            }
            return;
        } else if (std::strcmp(w, "footnote") == 0 && s.dest == Dest::Text && !s.invisible() && m_overflow == 0 &&
                   m_noteDepth < 0) {
            // Read even when marked ignorable: a topic has no notes, so the note's text goes after the text.
            startNote();
            return;
        } else if (ignorable || IsSkippedDestination(w)) {
            flushBytes();
            s.dest = Dest::Skip;
            return;
        } else if ((std::strcmp(w, "pntext") == 0 || std::strcmp(w, "listtext") == 0) && s.dest == Dest::Text) {
            // The writer's own label for the paragraph. Some writers give it after the \pn that describes
            // the same label: the writer's stands, or, when text followed the one made, that one.
            if (m_madeLabel && m_out.Items.size() == m_madeLabelItems && m_text.size() == m_madeLabelEnd &&
                m_bytes.isEmpty()) {
                m_text.clear();
                m_madeLabel = false;
            } else if (m_labelInPara) {
                s.dest = Dest::Skip;
                return;
            }
            flushText();
            m_labelInPara = true;
            m_listPara = true;
            m_labelGroupDepth = m_stack.size() - 1;
            m_labelItems = m_out.Items.size();
        }
        m_pendingSpaces = spaces;
        m_pendingStar = star;
    }
    flushPendingSpaces();

    switch (s.dest) {
    case Dest::Skip:
    case Dest::Upr:
    case Dest::ShpInst:
    case Dest::PnBefore:
    case Dest::PnAfter:
    case Dest::LevelText:
        return;
    case Dest::ListTable:
        listControlWord(w, hasParam, param);
        return;
    case Dest::ListOverrides:
        if (std::strcmp(w, "listid") == 0 && hasParam) {
            m_overrideList = param;
        } else if (std::strcmp(w, "ls") == 0 && hasParam && m_listOverrides.size() < MaxLists) {
            m_listOverrides.insert(param, m_overrideList);
        }
        return;
    case Dest::Pn:
        pnControlWord(w, hasParam, param);
        return;
    case Dest::FontTable:
        if (std::strcmp(w, "f") == 0 && hasParam) {
            finishFontName();
            m_fontEntry = -1;
            if (m_fontCodePages.contains(param) || m_fontCodePages.size() < MaxFonts) {
                m_fontEntry = param;
                m_fontEntryDepth = m_stack.size() - 1;
                m_fontCodePages.insert(param, 0); // the document's code page until it says otherwise
            }
        } else if ((std::strcmp(w, "fcharset") == 0 || std::strcmp(w, "cpg") == 0) && hasParam && m_fontEntry >= 0) {
            // \cpg is the more exact of the two; \fcharset 0 or 1 leaves the document's code page.
            int &cp = m_fontCodePages[m_fontEntry];
            if (w[1] == 'p')
                cp = param;
            else if (cp == 0)
                cp = CharsetCodePage(param);
        }
        return;
    case Dest::Pict: {
        PictState &pic = *m_pict;
        const std::pair<const char *, Blip> blips[] = {
            {"jpegblip", Blip::Jpeg}, {"pngblip", Blip::Png},     {"dibitmap", Blip::Dib},
            {"wbitmap", Blip::Wbitmap}, {"wmetafile", Blip::Wmf}, {"emfblip", Blip::Emf},
            {"macpict", Blip::Unknown}, {"pmmetafile", Blip::Unknown},
        };
        for (const auto &[name, blip] : blips)
            if (std::strcmp(w, name) == 0) {
                pic.blip = blip;
                return;
            }
        if (!hasParam)
            return;
        if (std::strcmp(w, "picw") == 0) pic.picw = param;
        else if (std::strcmp(w, "pich") == 0) pic.pich = param;
        else if (std::strcmp(w, "picwgoal") == 0) pic.goalw = param;
        else if (std::strcmp(w, "pichgoal") == 0) pic.goalh = param;
        else if (std::strcmp(w, "picscalex") == 0) pic.scalex = param;
        else if (std::strcmp(w, "picscaley") == 0) pic.scaley = param;
        else if (std::strcmp(w, "wbmbitspixel") == 0) pic.bitsPixel = param;
        else if (std::strcmp(w, "wbmwidthbytes") == 0) pic.widthBytes = param;
        return;
    }
    case Dest::Text:
        break;
    }

    // Document properties.
    if (std::strcmp(w, "ansi") == 0) { m_docCodePage = 1252; return; }
    if (std::strcmp(w, "mac") == 0) { m_docCodePage = 10000; return; }
    if (std::strcmp(w, "pc") == 0) { m_docCodePage = 437; return; }
    if (std::strcmp(w, "pca") == 0) { m_docCodePage = 850; return; }
    if (std::strcmp(w, "ansicpg") == 0) {
        if (hasParam && param > 0)
            m_docCodePage = param;
        return;
    }
    if (std::strcmp(w, "deff") == 0) {
        if (hasParam)
            m_defaultFont = param;
        return;
    }

    // Footnotes and endnotes: their numbering (for the document or a section alike) and their marks.
    if (std::strcmp(w, "chftn") == 0) {
        noteMark();
        return;
    }
    if (std::strcmp(w, "ftnalt") == 0) {
        if (m_noteDepth >= 0)
            m_noteIsEndnote = true;
        return;
    }
    if (std::strcmp(w, "fet") == 0) {
        m_noteKinds = hasParam ? param : 0;
        return;
    }
    {
        const char *name = w[0] == 's' ? w + 1 : w; // \sftnnar, \saftnstart: the section's
        const int kind = name[0] == 'a' ? 1 : 0;
        if (kind == 1)
            ++name;
        if (std::strcmp(name, "ftnstart") == 0) {
            if (hasParam)
                m_noteStart[kind] = qBound(0, param, 1000000);
            return;
        }
        static const std::pair<const char *, NoteNumbers> numberings[] = {
            {"ftnnar", NoteNumbers::Arabic},      {"ftnnalc", NoteNumbers::LowerLetter},
            {"ftnnauc", NoteNumbers::UpperLetter}, {"ftnnrlc", NoteNumbers::LowerRoman},
            {"ftnnruc", NoteNumbers::UpperRoman},  {"ftnnchi", NoteNumbers::Symbols},
        };
        for (const auto &[numbering, style] : numberings)
            if (std::strcmp(name, numbering) == 0) {
                m_noteNumbers[kind] = style;
                return;
            }
    }

    // Character properties.
    const bool on = !hasParam || param != 0;
    if (std::strcmp(w, "b") == 0) { flushBytes(); s.bold = on; return; }
    if (std::strcmp(w, "i") == 0) { flushBytes(); s.italic = on; return; }
    if (std::strcmp(w, "strike") == 0 || std::strcmp(w, "striked") == 0) { flushBytes(); s.strike = on; return; }
    if (std::strcmp(w, "ul") == 0 || std::strcmp(w, "uld") == 0 || std::strcmp(w, "uldb") == 0 ||
        std::strcmp(w, "ulw") == 0 || std::strcmp(w, "uldash") == 0 || std::strcmp(w, "ulth") == 0 ||
        std::strcmp(w, "ulwave") == 0) {
        flushBytes();
        s.underline = on;
        return;
    }
    if (std::strcmp(w, "ulnone") == 0) { flushBytes(); s.underline = false; return; }
    if (std::strcmp(w, "v") == 0) { flushBytes(); s.hidden = on; return; }
    if (std::strcmp(w, "deleted") == 0) { flushBytes(); s.deleted = on; return; }
    if (std::strcmp(w, "plain") == 0) {
        flushBytes();
        s.bold = s.italic = s.underline = s.strike = s.hidden = s.deleted = false;
        s.font = s.assocFont = -1;
        return;
    }
    if (std::strcmp(w, "f") == 0) {
        // A font the table does not name is none of the document's: the font in force stays (Word names
        // fonts for other scripts with \dbch and \hich beside the one its text is in).
        flushBytes();
        if (hasParam && (m_fontCodePages.isEmpty() || m_fontCodePages.contains(param)))
            s.font = param;
        return;
    }
    if (std::strcmp(w, "af") == 0) {
        if (hasParam && m_fontCodePages.contains(param))
            s.assocFont = param;
        return;
    }

    // Paragraph properties.
    if (std::strcmp(w, "pard") == 0) {
        s.align = Align::Left;
        s.pageBreakBefore = false;
        s.borderBottom = false;
        s.list = 0;
        s.listLevel = 0;
        return;
    }
    if (std::strcmp(w, "ls") == 0) {
        s.list = hasParam ? qMax(0, param) : 0;
        return;
    }
    if (std::strcmp(w, "ilvl") == 0) {
        s.listLevel = hasParam ? qBound(0, param, ListLevels - 1) : 0;
        return;
    }
    if (std::strcmp(w, "ql") == 0) { s.align = Align::Left; return; }
    if (std::strcmp(w, "qc") == 0) { s.align = Align::Center; return; }
    if (std::strcmp(w, "qr") == 0) { s.align = Align::Right; return; }
    if (std::strcmp(w, "qj") == 0 || std::strcmp(w, "qd") == 0) { s.align = Align::Justify; return; }
    if (std::strcmp(w, "pagebb") == 0) { s.pageBreakBefore = on; return; }
    if (std::strcmp(w, "brdrb") == 0) { s.borderBottom = true; return; }

    // Breaks. A hidden or deleted paragraph mark joins its paragraph to the next.
    if (std::strcmp(w, "par") == 0) {
        if (!s.invisible())
            endParagraph(true);
        return;
    }
    if (std::strcmp(w, "line") == 0) {
        if (!s.invisible())
            lineBreak();
        return;
    }
    if (std::strcmp(w, "page") == 0) { pageBreak(); return; }
    if (std::strcmp(w, "sect") == 0 || std::strcmp(w, "cell") == 0 || std::strcmp(w, "nestcell") == 0 ||
        std::strcmp(w, "row") == 0 || std::strcmp(w, "nestrow") == 0) {
        // A cell's text is a paragraph of its own; an empty cell adds nothing.
        endParagraph(false);
        return;
    }

    if (const char16_t ch = NamedCharacter(w)) {
        appendUnicode(ch);
        return;
    }
}

void RtfParser::finishPicture()
{
    std::unique_ptr<PictState> pic = std::move(m_pict);
    m_pictDepth = -1;
    if (pic->overflow || pic->data.isEmpty()) {
        m_out.Complete = false;
        return;
    }
    if (full()) {
        m_out.Complete = false;
        return;
    }

    TWFPaneItem item;
    item.Kind = TWFItemKind::Picture;
    QByteArray bytes;
    bool decode = true;
    switch (pic->blip) {
    case Blip::Jpeg:
        item.Picture.Type = QStringLiteral("jpeg");
        bytes = pic->data;
        break;
    case Blip::Png:
        item.Picture.Type = QStringLiteral("bitmap");
        bytes = pic->data;
        break;
    case Blip::Dib: {
        // A DIB without its file header: one is put in front so that it is a BMP file.
        const QByteArray &d = pic->data;
        if (d.size() < 40) {
            m_out.Complete = false;
            return;
        }
        const quint32 headerSize = qFromLittleEndian<quint32>(d.constData());
        const quint16 bitCount = qFromLittleEndian<quint16>(d.constData() + 14);
        const quint32 compression = qFromLittleEndian<quint32>(d.constData() + 16);
        quint32 colours = qFromLittleEndian<quint32>(d.constData() + 32);
        if (colours == 0 && bitCount <= 8)
            colours = 1u << bitCount;
        qint64 offset = 14 + qint64(headerSize) + qint64(qMin<quint32>(colours, 256)) * 4;
        if (headerSize == 40 && (compression == 3 || compression == 6))
            offset += compression == 3 ? 12 : 16;
        QByteArray file(14, '\0');
        file[0] = 'B';
        file[1] = 'M';
        qToLittleEndian<quint32>(quint32(14 + d.size()), file.data() + 2);
        qToLittleEndian<quint32>(quint32(qMin<qint64>(offset, 14 + d.size())), file.data() + 10);
        bytes = file + d;
        item.Picture.Type = QStringLiteral("bitmap");
        break;
    }
    case Blip::Wbitmap: {
        // A device-dependent bitmap: rows of WidthBytes bytes, top down, of the given bits per pixel.
        const int w = pic->picw, h = pic->pich, stride = pic->widthBytes;
        const int bpp = pic->bitsPixel;
        if (w <= 0 || h <= 0 || stride <= 0 || qint64(stride) * h > pic->data.size() ||
            (bpp != 1 && bpp != 24 && bpp != 32) || qint64(w) * bpp > qint64(stride) * 8 ||
            qint64(w) * h * 4 > QImageReader::allocationLimit() * 1024LL * 1024) {
            m_out.Complete = false;
            return;
        }
        QImage image(w, h, bpp == 1 ? QImage::Format_Mono : QImage::Format_RGB32);
        if (image.isNull()) {
            m_out.Complete = false;
            return;
        }
        if (bpp == 1) {
            image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        }
        for (int y = 0; y < h; ++y) {
            const auto *row = reinterpret_cast<const uchar *>(pic->data.constData()) + qint64(y) * stride;
            if (bpp == 1) {
                std::memcpy(image.scanLine(y), row, size_t((w + 7) / 8));
            } else {
                auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
                const int step = bpp / 8;
                for (int x = 0; x < w; ++x)
                    out[x] = qRgb(row[x * step + 2], row[x * step + 1], row[x * step]);
            }
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "BMP")) {
            m_out.Complete = false;
            return;
        }
        item.Picture.Type = QStringLiteral("bitmap");
        item.Picture.Image = image;
        decode = false;
        m_decodedBytes += qint64(w) * h * 4;
        break;
    }
    case Blip::Wmf:
    case Blip::Emf:
        item.Picture.Type = QStringLiteral("metafile");
        bytes = pic->data;
        decode = false;
        break;
    case Blip::None:
    case Blip::Unknown:
        // A picture of a kind the document cannot hold.
        m_out.Complete = false;
        return;
    }

    QSize own;
    if (decode) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize header = reader.size();
        const qint64 need = header.isValid() ? qint64(header.width()) * header.height() * 4 : 0;
        QImage image;
        if (m_decodedBytes + need > RtfMaxDecodedPictureBytes || !reader.read(&image) || image.isNull()) {
            // A picture that cannot be shown cannot be kept either: the document would not read it back.
            m_out.Complete = false;
            return;
        }
        m_decodedBytes += qint64(image.width()) * image.height() * 4;
        item.Picture.Image = image;
        own = image.size();
    } else if (!item.Picture.Image.isNull()) {
        own = item.Picture.Image.size();
    }
    item.Picture.Data = bytes;

    // The size shown: the goal size in twips, else the picture's own size (a metafile's in hundredths of a
    // millimetre), each scaled by its percentage.
    auto scaled = [](qint64 v, int percent) {
        if (percent <= 0)
            percent = 100;
        return qint64(v) * qMin(percent, 100000) / 100;
    };
    qint64 w = 0, h = 0;
    if (pic->goalw > 0 && pic->goalh > 0) {
        w = (qint64(pic->goalw) + TwipsPerPixel / 2) / TwipsPerPixel;
        h = (qint64(pic->goalh) + TwipsPerPixel / 2) / TwipsPerPixel;
    } else if (own.isValid() && !own.isEmpty()) {
        w = own.width();
        h = own.height();
    } else if (pic->picw > 0 && pic->pich > 0) {
        w = qint64(pic->picw) * 96 / 2540;
        h = qint64(pic->pich) * 96 / 2540;
    }
    w = qBound(qint64(0), scaled(w, pic->scalex), qint64(MaxDisplaySize));
    h = qBound(qint64(0), scaled(h, pic->scaley), qint64(MaxDisplaySize));
    if (own.isValid() && w == own.width() && h == own.height())
        w = h = 0; // its own size
    item.Width = int(w);
    item.Height = int(h);
    push(std::move(item));
}

} // namespace

TRtfReadResult ReadRtf(const QByteArray &Rtf, const TWFStyleSheet &Styles)
{
    RtfParser parser(Rtf, Styles);
    return parser.run();
}

QString RtfItemsPlainText(const QList<TWFPaneItem> &Items)
{
    QString out;
    bool first = true;
    for (const TWFPaneItem &item : Items) {
        if (item.LineMark == TWFLineMark::NewParagraph) {
            if (!first)
                out += QLatin1Char('\n');
            first = false;
        } else if (item.LineMark == TWFLineMark::NewLine) {
            out += QLatin1Char(' ');
        }
        if (item.Kind == TWFItemKind::Text)
            out += item.Text;
    }
    if (!first)
        out += QLatin1Char('\n');
    return out;
}

QString RomanNumber(int n, bool upper)
{
    if (n <= 0 || n >= 4000)
        return QString::number(n);
    static const std::pair<int, const char *> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                          {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                          {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                          {1, "i"}};
    QString out;
    for (const auto &[value, letters] : parts)
        for (; n >= value; n -= value)
            out += QLatin1String(letters);
    return upper ? out.toUpper() : out;
}

QString LetterNumber(int n, bool upper)
{
    if (n <= 0 || n > 26 * 40)
        return QString::number(n);
    const QChar letter = QChar((upper ? 'A' : 'a') + (n - 1) % 26);
    return QString((n - 1) / 26 + 1, letter);
}
