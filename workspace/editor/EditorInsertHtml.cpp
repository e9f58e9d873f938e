#include "workspace/editor/EditorInsertHtml.h"

#include "workspace/editor/RtfReader.h"
#include "workspace/editor/SymbolFonts.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>

namespace {

// The marks the prepared page carries through the import: a label's place (the item's number between
// LabelOpen and LabelClose) and the text of a list's own small list (between ProbeOpen and ProbeClose).
// They are Unicode noncharacters, which no page has any use for; the page's own are left out (the
// document itself gives the first two, U+FDD0 and U+FDD1, a meaning of its own: frame ends).
constexpr char16_t LabelOpen = 0xFDD4;
constexpr char16_t LabelClose = 0xFDD5;
constexpr char16_t ProbeOpen = 0xFDD6;
constexpr char16_t ProbeClose = 0xFDD7;
constexpr char16_t DigitZero = 0xFDE0;

bool IsMark(QChar C)
{
    return C.unicode() >= 0xFDD0 && C.unicode() <= 0xFDEF;
}

QString Mark(char16_t Open, int Id, char16_t Close)
{
    QString out(QChar{Open});
    const QString digits = QString::number(Id);
    for (const QChar d : digits)
        out += QChar(char16_t(DigitZero + (d.unicode() - u'0')));
    out += QChar{Close};
    return out;
}

// The number in a mark starting at From (just after its opening character), and where the mark ends.
int ReadMark(QStringView Text, qsizetype From, char16_t Close, qsizetype *End)
{
    qint64 id = 0;
    qsizetype k = From;
    for (; k < Text.size() && Text.at(k).unicode() >= DigitZero && Text.at(k).unicode() <= DigitZero + 9; ++k)
        id = qMin<qint64>(id * 10 + (Text.at(k).unicode() - DigitZero), 1 << 30);
    const bool closed = k < Text.size() && Text.at(k).unicode() == Close;
    *End = closed ? k + 1 : k;
    return closed && k > From ? int(id) : -1;
}

// White space as the import skips it between words and tags; a no-break space is text.
bool IsBlank(QChar C)
{
    return C.isSpace() && C != QChar::Nbsp;
}

// What the import takes for space inside a tag.
bool IsTagSpace(QChar C)
{
    return C.isSpace() && C != QChar::ParagraphSeparator;
}

bool OneOf(QStringView Name, std::initializer_list<const char *> Names)
{
    return std::any_of(Names.begin(), Names.end(), [&](const char *n) { return Name == QLatin1String(n); });
}

// The elements the import starts a paragraph for, and those it lays out as a table.
bool IsBlockElement(QStringView Name)
{
    return OneOf(Name, {"blockquote", "body", "caption", "center", "dd", "div", "dl", "dt", "h1", "h2", "h3", "h4",
                        "h5", "h6", "hr", "li", "ol", "p", "pre", "qt", "td", "th", "ul"});
}

bool IsTableElement(QStringView Name)
{
    return OneOf(Name, {"table", "tbody", "tfoot", "thead", "tr"});
}

// The elements the import shows nothing of (nor of what they hold).
bool IsHiddenElement(QStringView Name)
{
    return OneOf(Name, {"head", "link", "meta", "script", "style", "title"});
}

// The elements the import closes at once, whatever follows them.
bool IsEmptyElement(QStringView Name)
{
    return OneOf(Name, {"br", "hr", "img", "meta"});
}

// Where a list item stops belonging to the list around it: a table between them.
bool IsListBoundary(QStringView Name)
{
    return OneOf(Name, {"caption", "table", "td", "th"});
}

// An integer as a browser reads one from an attribute: blanks, a sign and digits; anything after them is
// ignored. Unset without digits.
std::optional<qint64> AttributeInteger(QStringView Value)
{
    qsizetype k = 0;
    while (k < Value.size() && Value.at(k).isSpace())
        ++k;
    bool negative = false;
    if (k < Value.size() && (Value.at(k) == QLatin1Char('-') || Value.at(k) == QLatin1Char('+')))
        negative = Value.at(k++) == QLatin1Char('-');
    qint64 number = 0;
    const qsizetype first = k;
    for (; k < Value.size() && Value.at(k) >= QLatin1Char('0') && Value.at(k) <= QLatin1Char('9'); ++k)
        number = qMin<qint64>(number * 10 + (Value.at(k).unicode() - u'0'), 1'000'000'000);
    if (k == first)
        return std::nullopt;
    return negative ? -number : number;
}

// A list style keyword of CSS (list-style-type, or the list-style shorthand); none means no marker.
std::optional<QTextListFormat::Style> CssListStyle(QStringView Keyword)
{
    const QString k = Keyword.trimmed().toString().toLower();
    if (k == QLatin1String("none"))
        return QTextListFormat::ListStyleUndefined;
    if (k == QLatin1String("disc"))
        return QTextListFormat::ListDisc;
    if (k == QLatin1String("circle"))
        return QTextListFormat::ListCircle;
    if (k == QLatin1String("square"))
        return QTextListFormat::ListSquare;
    if (k == QLatin1String("decimal"))
        return QTextListFormat::ListDecimal;
    if (k == QLatin1String("lower-alpha") || k == QLatin1String("lower-latin"))
        return QTextListFormat::ListLowerAlpha;
    if (k == QLatin1String("upper-alpha") || k == QLatin1String("upper-latin"))
        return QTextListFormat::ListUpperAlpha;
    if (k == QLatin1String("lower-roman"))
        return QTextListFormat::ListLowerRoman;
    if (k == QLatin1String("upper-roman"))
        return QTextListFormat::ListUpperRoman;
    return std::nullopt;
}

// The style an item's type attribute gives it (the letters' case counts, the bullet names' does not).
std::optional<QTextListFormat::Style> TypeAttributeStyle(QStringView Value)
{
    const QStringView v = Value.trimmed();
    if (v == QLatin1String("1"))
        return QTextListFormat::ListDecimal;
    if (v == QLatin1String("a"))
        return QTextListFormat::ListLowerAlpha;
    if (v == QLatin1String("A"))
        return QTextListFormat::ListUpperAlpha;
    if (v == QLatin1String("i"))
        return QTextListFormat::ListLowerRoman;
    if (v == QLatin1String("I"))
        return QTextListFormat::ListUpperRoman;
    for (const char *bullet : {"disc", "circle", "square"})
        if (v.compare(QLatin1String(bullet), Qt::CaseInsensitive) == 0)
            return CssListStyle(v);
    return std::nullopt;
}

// The value of one property in a style attribute ("a: b; c: d"), the last one written.
std::optional<QStringView> StyleProperty(QStringView Style, QLatin1String Property)
{
    std::optional<QStringView> found;
    for (QStringView declaration : Style.split(QLatin1Char(';'))) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        if (declaration.left(colon).trimmed().compare(Property, Qt::CaseInsensitive) == 0)
            found = declaration.mid(colon + 1).trimmed();
    }
    return found;
}

// The list style a style attribute gives: list-style-type, or a keyword of list-style.
std::optional<QTextListFormat::Style> StyleAttributeListStyle(QStringView Style)
{
    std::optional<QTextListFormat::Style> style;
    if (const auto shorthand = StyleProperty(Style, QLatin1String("list-style")))
        for (QStringView word : shorthand->split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (const auto s = CssListStyle(word))
                style = s;
    if (const auto type = StyleProperty(Style, QLatin1String("list-style-type")))
        if (const auto s = CssListStyle(*type))
            style = s;
    return style;
}

struct TAttribute {
    QString Name;
    QStringView Value;
};

} // namespace

// Writes the page as the import is to read it, in one pass over its tags, following the import's own
// reading of tags (every "<" opens one, comments end at "-->", an end tag closes the nearest open element of
// its name) so that what is known here about open lists and items matches what the import builds. The page
// is copied as it stands but for:
// - list items, which become plain block elements (div) with the mark of their label before their first
//   content: text, a picture or a line break, or the first inline element that such content follows in
//   the same paragraph; an item closes the open item of its list, as in a browser;
// - each list, which gets one item of its own first (the probe), whose style tells what the page's style
//   sheet made of the list; menu and dir lists become ul lists;
// - scripts, noscript and template elements, which are left out with what they hold.
class THtmlPageWriter
{
public:
    THtmlPageWriter(THtmlPage &Page, QStringView Html) : FPage(Page), FHtml(Html), FSize(Html.size()) {}

    QString write()
    {
        FOut.reserve(FSize + FSize / 16 + 64);
        qsizetype i = 0;
        while (i < FSize) {
            const qsizetype lt = FHtml.indexOf(QLatin1Char('<'), i);
            text(FHtml.mid(i, (lt < 0 ? FSize : lt) - i));
            if (lt < 0)
                break;
            i = tag(lt);
        }
        // What the page left open ends here.
        placePending();
        for (qsizetype k = FStack.size() - 1; k >= 0; --k)
            if (FStack.at(k).K == Kind::List)
                finishList(FStack.at(k).Ref);
        return FOut;
    }

private:
    enum class Kind : unsigned char { Other, Item, List };
    struct TEntry {
        QString Name; // as the import sees it
        Kind K = Kind::Other;
        int Ref = -1; // the item or list
        bool Hidden = false;
    };
    // Open elements beyond this depth are not followed (the import itself slows down long before).
    static constexpr qsizetype MaxDepth = 512;

    void put(QStringView Text)
    {
        if (FTemplate > 0)
            return;
        (FPending.isEmpty() ? FOut : FDeferred) += Text;
        FSkipBlanks = false;
    }

    // Text as the page has it, without any marks of its own.
    void putText(QStringView Text)
    {
        if (FTemplate > 0)
            return;
        QString &to = FPending.isEmpty() ? FOut : FDeferred;
        FSkipBlanks = false;
        qsizetype from = 0;
        for (qsizetype k = 0; k < Text.size(); ++k)
            if (IsMark(Text.at(k))) {
                to += Text.mid(from, k - from);
                from = k + 1;
            }
        to += Text.mid(from);
    }

    void text(QStringView Text)
    {
        if (Text.isEmpty() || FTemplate > 0)
            return;
        if (FSkipBlanks && std::all_of(Text.begin(), Text.end(), IsBlank))
            return;
        if (!FPending.isEmpty() && FHidden == 0) {
            const auto first =
                std::find_if(Text.begin(), Text.end(), [](QChar c) { return !IsBlank(c) && !IsMark(c); });
            if (first != Text.end()) {
                const qsizetype k = first - Text.begin();
                putText(Text.left(k));
                placePending();
                putText(Text.mid(k));
                return;
            }
        }
        putText(Text);
    }

    // The labels waiting for their item's first content go in: before the first inline element of the
    // content's paragraph when there is one, else where the content starts.
    void placePending()
    {
        if (FPending.isEmpty())
            return;
        QString marks;
        for (const int item : std::as_const(FPending))
            marks += Mark(LabelOpen, item, LabelClose);
        if (FDeferredTagAt >= 0) {
            FOut += QStringView(FDeferred).left(FDeferredTagAt);
            FOut += marks;
            FOut += QStringView(FDeferred).mid(FDeferredTagAt);
        } else {
            FOut += FDeferred;
            FOut += marks;
        }
        FDeferred.clear();
        FDeferredTagAt = -1;
        FPending.clear();
    }

    // A paragraph ends or starts before any content came: what waited goes out without the labels, which
    // wait on for the next paragraph.
    void blockBoundary()
    {
        if (FPending.isEmpty())
            return;
        FOut += FDeferred;
        FDeferred.clear();
        FDeferredTagAt = -1;
    }

    void push(const QString &Name, Kind K = Kind::Other, int Ref = -1, bool Hidden = false)
    {
        FStack.append({Name, K, Ref, Hidden});
        if (Hidden)
            ++FHidden;
    }

    // Whether closing the elements from index At up closes an item whose label still waits.
    bool closesPending(qsizetype At) const
    {
        for (qsizetype k = At; k < FStack.size(); ++k)
            if (FStack.at(k).K == Kind::Item && FPending.contains(FStack.at(k).Ref))
                return true;
        return false;
    }

    // The elements from index At up are closed (the caller has written what closes them).
    void popTo(qsizetype At)
    {
        if (closesPending(At))
            placePending();
        while (FStack.size() > At) {
            const TEntry e = FStack.takeLast();
            if (e.Hidden)
                --FHidden;
            if (e.K == Kind::List)
                finishList(e.Ref);
        }
    }

    // Closes the elements from index At up by writing their end tags, innermost first.
    void closeFrom(qsizetype At)
    {
        if (closesPending(At))
            placePending();
        for (qsizetype k = FStack.size() - 1; k >= At; --k)
            put(QString(QLatin1String("</") + FStack.at(k).Name + QLatin1Char('>')));
        popTo(At);
        // The import would add the blanks between items to the item before.
        FSkipBlanks = true;
    }

    qsizetype findOpen(QStringView Name) const
    {
        for (qsizetype k = FStack.size() - 1; k >= 0; --k)
            if (FStack.at(k).Name == Name)
                return k;
        return -1;
    }

    qsizetype findOpen(std::initializer_list<const char *> Names) const
    {
        for (qsizetype k = FStack.size() - 1; k >= 0; --k)
            if (OneOf(FStack.at(k).Name, Names))
                return k;
        return -1;
    }

    // A word of a tag as the import reads it: quoted, or up to a blank, "=", "<", ">" or "/>".
    qsizetype word(qsizetype Pos, QStringView *Word) const
    {
        if (Pos < FSize && FHtml.at(Pos) == QLatin1Char('"')) {
            const qsizetype end = FHtml.indexOf(QLatin1Char('"'), Pos + 1);
            *Word = FHtml.mid(Pos + 1, (end < 0 ? FSize : end) - Pos - 1);
            return end < 0 ? FSize : end + 1;
        }
        if (Pos < FSize && FHtml.at(Pos) == QLatin1Char('\'')) {
            qsizetype k = Pos + 1;
            while (k < FSize && !(FHtml.at(k) == QLatin1Char('\'') && FHtml.at(k - 1) != QLatin1Char('\\')))
                ++k;
            *Word = FHtml.mid(Pos + 1, k - Pos - 1);
            return k < FSize ? k + 1 : FSize;
        }
        qsizetype k = Pos;
        while (k < FSize) {
            const QChar c = FHtml.at(k);
            const bool closes = c == QLatin1Char('/') && k + 1 < FSize && FHtml.at(k + 1) == QLatin1Char('>');
            if (c == QLatin1Char('>') || closes || c == QLatin1Char('<') || c == QLatin1Char('=') || c.isSpace())
                break;
            ++k;
        }
        *Word = FHtml.mid(Pos, k - Pos);
        return k;
    }

    qsizetype skipTagSpace(qsizetype Pos) const
    {
        while (Pos < FSize && IsTagSpace(FHtml.at(Pos)))
            ++Pos;
        return Pos;
    }

    // One tag starting at Lt; returns where the page goes on after it.
    qsizetype tag(qsizetype Lt)
    {
        qsizetype pos = skipTagSpace(Lt + 1);
        if (pos < FSize && FHtml.at(pos) == QLatin1Char('!')) {
            qsizetype end;
            if (pos + 2 < FSize && FHtml.at(pos + 1) == QLatin1Char('-') && FHtml.at(pos + 2) == QLatin1Char('-')) {
                const qsizetype close = FHtml.indexOf(QLatin1String("-->"), pos + 3);
                end = close < 0 ? FSize : close + 3;
            } else {
                const qsizetype close = FHtml.indexOf(QLatin1Char('>'), pos + 1);
                end = close < 0 ? FSize : close + 1;
            }
            put(FHtml.mid(Lt, end - Lt));
            return end;
        }
        if (pos < FSize && FHtml.at(pos) == QLatin1Char('/')) {
            QStringView name;
            pos = word(pos + 1, &name);
            const qsizetype close = FHtml.indexOf(QLatin1Char('>'), pos);
            const qsizetype end = close < 0 ? FSize : close + 1;
            endTag(name.trimmed().toString().toLower(), FHtml.mid(Lt, end - Lt));
            return end;
        }
        QStringView rawName;
        pos = word(pos, &rawName);
        const QString name = rawName.toString().toLower();
        const qsizetype attributesFrom = pos;
        QList<TAttribute> attributes;
        while (pos < FSize) {
            pos = skipTagSpace(pos);
            if (pos >= FSize || FHtml.at(pos) == QLatin1Char('>') || FHtml.at(pos) == QLatin1Char('/'))
                break;
            QStringView key;
            pos = word(pos, &key);
            if (key.isEmpty())
                break;
            pos = skipTagSpace(pos);
            QStringView value = QStringView(u"1");
            if (pos < FSize && FHtml.at(pos) == QLatin1Char('=')) {
                pos = skipTagSpace(pos + 1);
                pos = word(pos, &value);
            }
            if (!value.isEmpty())
                attributes.append({key.toString().toLower(), value});
        }
        bool closed = false;
        while (pos < FSize && FHtml.at(pos) != QLatin1Char('>')) {
            closed = closed || FHtml.at(pos) == QLatin1Char('/');
            ++pos;
        }
        const qsizetype attributesTo = pos;
        const qsizetype end = pos < FSize ? pos + 1 : FSize;
        startTag(name, FHtml.mid(Lt, end - Lt), FHtml.mid(attributesFrom, attributesTo - attributesFrom), attributes,
                 closed);
        if (FResumeAt >= 0) {
            const qsizetype resume = FResumeAt;
            FResumeAt = -1;
            return qMax(resume, end);
        }
        return end;
    }

    static std::optional<QStringView> attribute(const QList<TAttribute> &Attributes, QLatin1String Name)
    {
        for (const TAttribute &a : Attributes)
            if (a.Name == Name)
                return a.Value;
        return std::nullopt;
    }

    // The attributes as written, for the element that takes the tag's place; a "/" that would close it at
    // once is left out (a browser keeps a list or an item open after one).
    static QString keptAttributes(QStringView Written, const QList<TAttribute> &Attributes, bool Closed)
    {
        if (!Closed)
            return Written.toString();
        QString out;
        for (const TAttribute &a : Attributes) {
            QString value = a.Value.toString();
            value.replace(QLatin1Char('"'), QLatin1String("&quot;"));
            out += QLatin1Char(' ') + a.Name + QLatin1String("=\"") + value + QLatin1Char('"');
        }
        return out;
    }

    // The end of a raw element's text (a script's, a style sheet's): its end tag, or the page's end.
    qsizetype rawEnd(qsizetype From, QLatin1String Name) const
    {
        const qsizetype end = FHtml.indexOf(QLatin1String("</") + Name, From, Qt::CaseInsensitive);
        return end < 0 ? FSize : end;
    }

    void startTag(const QString &Name, QStringView Raw, QStringView Attributes,
                  const QList<TAttribute> &Parsed, bool Closed);
    void endTag(const QString &Name, QStringView Raw);
    void listItem(QStringView Attributes, const QList<TAttribute> &Parsed, bool Closed);
    void listStart(const QString &Name, QStringView Attributes, const QList<TAttribute> &Parsed, bool Closed);
    void finishList(int List);

    // Where the page reader is after a start tag that takes a raw text (set by startTag).
    qsizetype FResumeAt = -1;

    THtmlPage &FPage;
    QStringView FHtml;
    qsizetype FSize;
    QString FOut;
    // While labels wait for their item's content, what comes is held here, and FDeferredTagAt is where
    // the first inline element in it starts.
    QString FDeferred;
    qsizetype FDeferredTagAt = -1;
    QList<int> FPending;
    QList<TEntry> FStack;
    int FHidden = 0;
    int FTemplate = 0;
    // Blanks right after the markup of a list or an item are no text of the page.
    bool FSkipBlanks = false;

};

void THtmlPageWriter::startTag(const QString &Name, QStringView Raw, QStringView Attributes,
                               const QList<TAttribute> &Parsed, bool Closed)
{
    const qsizetype after = Raw.data() - FHtml.data() + Raw.size();
    if (Name == QLatin1String("script") || Name == QLatin1String("noscript")) {
        // Neither is shown: a script never, noscript only where scripts do not run. Their text is left out,
        // so that markup written in a script cannot close the page's elements either.
        const qsizetype end = rawEnd(after, QLatin1String(Name == QLatin1String("script") ? "script" : "noscript"));
        const qsizetype close = end < FSize ? FHtml.indexOf(QLatin1Char('>'), end) : -1;
        FResumeAt = close < 0 ? FSize : close + 1;
        return;
    }
    if (Name == QLatin1String("template")) {
        // What a template holds is only a pattern for scripts.
        if (!Closed)
            ++FTemplate;
        return;
    }
    if (FTemplate > 0) {
        if (Name == QLatin1String("style"))
            FResumeAt = rawEnd(after, QLatin1String("style"));
        return;
    }
    if (Name.isEmpty()) {
        put(Raw);
        return;
    }

    // Elements closed by this one as the import closes them.
    qsizetype closes = -1;
    if (Name == QLatin1String("p")) {
        // A paragraph closes the inline elements up to the nearest block when that block is a paragraph.
        for (qsizetype k = FStack.size() - 1; k >= 0; --k)
            if (IsBlockElement(FStack.at(k).Name)) {
                if (FStack.at(k).Name == QLatin1String("p"))
                    closes = k;
                break;
            }
    } else if (Name == QLatin1String("td") || Name == QLatin1String("th")) {
        if (const qsizetype row = findOpen(QStringView(u"tr")); row >= 0)
            closes = row + 1;
    } else if (Name == QLatin1String("tr")) {
        if (const qsizetype table = findOpen({"table", "thead", "tbody", "tfoot"}); table >= 0)
            closes = table + 1;
    } else if (OneOf(Name, {"thead", "tbody", "tfoot", "caption"})) {
        if (const qsizetype table = findOpen(QStringView(u"table")); table >= 0)
            closes = table + 1;
    } else if (Name == QLatin1String("dd")) {
        const qsizetype list = findOpen({"dt", "dl"});
        closes = list + 1;
    } else if (Name == QLatin1String("dt")) {
        closes = findOpen(QStringView(u"dl")) + 1;
    } else if (Name == QLatin1String("body")) {
        if (const qsizetype head = findOpen(QStringView(u"head")); head >= 0)
            closes = head;
    }
    if (closes >= 0 && closes < FStack.size())
        popTo(closes);

    if (Name == QLatin1String("li")) {
        listItem(Attributes, Parsed, Closed);
        return;
    }
    if (OneOf(Name, {"ol", "ul", "menu", "dir"})) {
        listStart(Name, Attributes, Parsed, Closed);
        return;
    }

    const bool hidden = IsHiddenElement(Name);
    if (IsBlockElement(Name) || IsTableElement(Name)) {
        blockBoundary();
    } else if (!FPending.isEmpty() && FHidden == 0 && !hidden) {
        if (Name == QLatin1String("img") || Name == QLatin1String("br")) {
            put(Raw);
            // The label goes before the picture or the line break, which start the item's content.
            if (FDeferredTagAt < 0)
                FDeferredTagAt = FDeferred.size() - Raw.size();
            placePending();
            return;
        }
        if (FDeferredTagAt < 0)
            FDeferredTagAt = FDeferred.size();
    }
    put(Raw);
    if (Name == QLatin1String("style") && !Closed) {
        // A style sheet's text is the import's to read, as written.
        const qsizetype end = rawEnd(after, QLatin1String("style"));
        put(FHtml.mid(after, end - after));
        FResumeAt = end;
    }
    if (!Closed && !IsEmptyElement(Name) && FStack.size() < MaxDepth)
        push(Name, Kind::Other, -1, hidden);
}

void THtmlPageWriter::endTag(const QString &Name, QStringView Raw)
{
    if (Name == QLatin1String("template")) {
        if (FTemplate > 0)
            --FTemplate;
        return;
    }
    if (FTemplate > 0)
        return;
    if (Name == QLatin1String("li")) {
        // The item of the innermost list, unless a list or a table stands between.
        for (qsizetype k = FStack.size() - 1; k >= 0; --k) {
            const TEntry &e = FStack.at(k);
            if (e.K == Kind::List || IsListBoundary(e.Name))
                return;
            if (e.K == Kind::Item) {
                blockBoundary();
                closeFrom(k);
                return;
            }
        }
        return;
    }
    const bool renamed = OneOf(Name, {"menu", "dir"});
    const QString name = renamed ? QStringLiteral("ul") : Name;
    const qsizetype open = findOpen(QStringView(name));
    if (IsBlockElement(name) || IsTableElement(name))
        blockBoundary();
    if (open >= 0 && closesPending(open))
        placePending();
    if (renamed)
        put(QStringLiteral("</ul>"));
    else
        put(Raw);
    if (open >= 0) {
        FSkipBlanks = FStack.at(open).K != Kind::Other;
        popTo(open);
    }
}

void THtmlPageWriter::listItem(QStringView Attributes, const QList<TAttribute> &Parsed, bool Closed)
{
    // A new item closes the open item of its list, and whatever is open inside it.
    for (qsizetype k = FStack.size() - 1; k >= 0; --k) {
        const TEntry &e = FStack.at(k);
        if (e.K == Kind::List || IsListBoundary(e.Name))
            break;
        if (e.K == Kind::Item) {
            blockBoundary();
            closeFrom(k);
            break;
        }
    }
    blockBoundary();
    const QString kept = QLatin1String("<div") + keptAttributes(Attributes, Parsed, Closed) + QLatin1Char('>');
    if (FStack.size() >= MaxDepth) {
        put(kept);
        return;
    }

    // The list it belongs to, and how many lists it is nested in (a table between starts afresh).
    THtmlPage::TItem item;
    int lists = 0;
    for (qsizetype k = FStack.size() - 1; k >= 0 && !IsListBoundary(FStack.at(k).Name); --k)
        if (FStack.at(k).K == Kind::List) {
            if (item.List < 0)
                item.List = FStack.at(k).Ref;
            ++lists;
        }
    item.Depth = qMax(0, lists - 1);
    if (const auto value = attribute(Parsed, QLatin1String("value")))
        item.Value = AttributeInteger(*value);
    if (const auto type = attribute(Parsed, QLatin1String("type")))
        item.OwnStyle = TypeAttributeStyle(*type);
    if (const auto style = attribute(Parsed, QLatin1String("style")))
        if (const auto s = StyleAttributeListStyle(*style))
            item.OwnStyle = s;
    // An item outside any list counts on its own; a list's items are counted when the list ends.
    item.Number = item.Value.value_or(1);
    const int id = int(FPage.FItems.size());
    FPage.FItems.append(item);
    if (item.List >= 0)
        FPage.FLists[item.List].Items.append(id);

    put(kept);
    push(QStringLiteral("div"), Kind::Item, id);
    FPending.append(id);
    FSkipBlanks = true;
}

void THtmlPageWriter::listStart(const QString &Name, QStringView Attributes, const QList<TAttribute> &Parsed,
                                bool Closed)
{
    blockBoundary();
    const bool ordered = Name == QLatin1String("ol");
    const QString name = ordered ? QStringLiteral("ol") : QStringLiteral("ul");
    const QString kept = QLatin1Char('<') + name + keptAttributes(Attributes, Parsed, Closed) + QLatin1Char('>');
    if (FStack.size() >= MaxDepth) {
        put(QString(QLatin1String("<div") + keptAttributes(Attributes, Parsed, Closed) + QLatin1Char('>')));
        return;
    }
    THtmlPage::TList list;
    list.Ordered = ordered;
    list.Reversed = ordered && attribute(Parsed, QLatin1String("reversed")).has_value();
    if (ordered)
        if (const auto start = attribute(Parsed, QLatin1String("start")))
            list.Start = AttributeInteger(*start);
    const int id = int(FPage.FLists.size());
    FPage.FLists.append(list);
    put(kept);
    put(QString(QLatin1String("<li>") + Mark(ProbeOpen, id, ProbeClose) + QLatin1String("</li>")));
    push(name, Kind::List, id);
    FSkipBlanks = true;
}

// The numbers of a list's items, once all of them are known: from the start (1 when none is given)
// upward, or in a reversed list downward from the start, or when it has none from the number that gives
// the first item with a value of its own that value (else from the number of items); an item's value
// sets its own number and the count goes on from there.
void THtmlPageWriter::finishList(int List)
{
    THtmlPage::TList &list = FPage.FLists[List];
    qint64 next = list.Start.value_or(1);
    if (list.Reversed && !list.Start) {
        next = list.Items.size();
        for (qsizetype k = 0; k < list.Items.size(); ++k)
            if (const auto value = FPage.FItems.at(list.Items.at(k)).Value) {
                next = *value + k;
                break;
            }
    }
    for (const int id : std::as_const(list.Items)) {
        THtmlPage::TItem &item = FPage.FItems[id];
        const qint64 number = item.Value.value_or(next);
        item.Number = number;
        next = list.Reversed ? number - 1 : number + 1;
    }
}

THtmlPage::THtmlPage(const QString &Html)
{
    THtmlPageWriter writer(*this, Html);
    FHtml = writer.write();
}

void THtmlPage::readImport(QTextDocument &Doc)
{
    for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next()) {
        const QTextList *list = b.textList();
        if (!list)
            continue;
        const QString text = b.text();
        const qsizetype at = text.indexOf(QChar(ProbeOpen));
        if (at < 0)
            continue;
        qsizetype end = 0;
        const int id = ReadMark(text, at + 1, ProbeClose, &end);
        if (id >= 0 && id < FLists.size() && !FLists.at(id).Style)
            FLists[id].Style = list->format().style();
    }
    MapSymbolFontText(Doc);
}

QString THtmlPage::labelOf(int Item) const
{
    const TItem &item = FItems.at(Item);
    const TList *list = item.List >= 0 ? &FLists.at(item.List) : nullptr;
    QTextListFormat::Style style = list && list->Ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
    if (item.OwnStyle)
        style = *item.OwnStyle;
    else if (list && list->Style)
        style = *list->Style;
    const int number = int(qBound(qint64(-1000000), item.Number, qint64(1000000)));
    switch (style) {
    case QTextListFormat::ListStyleUndefined: return {};
    case QTextListFormat::ListCircle: return QString(QChar(0x25E6));
    case QTextListFormat::ListSquare: return QString(QChar(0x25AA));
    case QTextListFormat::ListDecimal: return QString::number(number) + QLatin1Char('.');
    case QTextListFormat::ListLowerAlpha: return LetterNumber(number, false) + QLatin1Char('.');
    case QTextListFormat::ListUpperAlpha: return LetterNumber(number, true) + QLatin1Char('.');
    case QTextListFormat::ListLowerRoman: return RomanNumber(number, false) + QLatin1Char('.');
    case QTextListFormat::ListUpperRoman: return RomanNumber(number, true) + QLatin1Char('.');
    default: return QString(QChar(0x2022));
    }
}

QList<TWFPaneItem> THtmlPage::finish(QList<TWFPaneItem> Items) const
{
    // Runs of one look on one line are one run first, so that no mark is split between two. The list is
    // worked on in place: a long page's items are many.
    qsizetype kept = 0;
    for (qsizetype k = 0; k < Items.size(); ++k) {
        TWFPaneItem &item = Items[k];
        if (kept > 0 && item.Kind == TWFItemKind::Text && item.LineMark == TWFLineMark::SameLine &&
            Items.at(kept - 1).Kind == TWFItemKind::Text && Items.at(kept - 1).TextStyle == item.TextStyle) {
            Items[kept - 1].Text += item.Text;
            continue;
        }
        if (kept != k)
            Items[kept] = std::move(item);
        ++kept;
    }
    Items.resize(kept);

    struct TStart {
        TWFLineMark LineMark;
        int ParaStyle;
        bool PageBreakBefore;
    };
    bool trimSpaces = false; // spaces right after a label, here or in the next run of its line
    bool started = false;    // a probe's paragraph was left out: its start, for what follows on its line
    TStart start{TWFLineMark::NewParagraph, 0, false};
    kept = 0;
    for (qsizetype k = 0; k < Items.size(); ++k) {
        TWFPaneItem &item = Items[k];
        const auto keep = [&] {
            if (kept != k)
                Items[kept] = std::move(item);
            ++kept;
        };
        if (item.LineMark != TWFLineMark::SameLine)
            trimSpaces = false;
        if (started && item.LineMark == TWFLineMark::SameLine) {
            item.LineMark = start.LineMark;
            item.ParaStyle = start.ParaStyle;
            item.PageBreakBefore = start.PageBreakBefore;
        }
        started = false;
        if (item.Kind != TWFItemKind::Text) {
            trimSpaces = false;
            keep();
            continue;
        }
        const QString &text = item.Text;
        if (!trimSpaces && std::none_of(text.begin(), text.end(), IsMark)) {
            keep();
            continue;
        }
        QString written;
        written.reserve(text.size() + 8);
        bool probe = false;
        int column = -1; // after a label: the tab stop where its item's text starts
        for (qsizetype k = 0; k < text.size(); ++k) {
            const QChar c = text.at(k);
            if (c.unicode() == LabelOpen || c.unicode() == ProbeOpen) {
                const bool label = c.unicode() == LabelOpen;
                qsizetype end = k + 1;
                const int id = ReadMark(text, k + 1, label ? LabelClose : ProbeClose, &end);
                k = end - 1;
                probe = probe || !label;
                if (!label || id < 0 || id >= FItems.size())
                    continue;
                // A label right after another (a list that is its item's only content) stands on the same
                // line, one tab stop on.
                const int depth = qMin(FItems.at(id).Depth, MaxIndentTabs);
                const QString labelText = labelOf(id);
                written += QString(column >= 0 ? qMax(0, depth - column) : depth, QLatin1Char('\t'));
                written += labelText;
                if (!labelText.isEmpty())
                    written += QLatin1Char('\t');
                column = labelText.isEmpty() ? depth : depth + 1;
                trimSpaces = true;
                continue;
            }
            if (IsMark(c) || (trimSpaces && c == QLatin1Char(' ')))
                continue;
            trimSpaces = false;
            column = -1;
            written += c;
        }
        if (probe && written.trimmed().isEmpty()) {
            // The probe's own paragraph: left out, and its start passes to anything after it on its line.
            if (item.LineMark == TWFLineMark::NewParagraph) {
                start = TStart{item.LineMark, item.ParaStyle, item.PageBreakBefore};
                started = true;
            }
            continue;
        }
        item.Text = written;
        keep();
    }
    Items.resize(kept);
    return Items;
}

namespace {

TSymbolFont SymbolFontOf(const QTextCharFormat &Format)
{
    const QStringList families = Format.property(QTextFormat::FontFamilies).toStringList();
    if (families.isEmpty())
        return TSymbolFont::None;
    QString family = families.first().trimmed();
    if (family.size() >= 2 && (family.startsWith(QLatin1Char('"')) || family.startsWith(QLatin1Char('\''))) &&
        family.endsWith(family.front()))
        family = family.mid(1, family.size() - 2);
    return SymbolFontByName(family);
}

} // namespace

void MapSymbolFontText(QTextDocument &Doc)
{
    struct TEdit {
        int At;
        int Length;
        QString Text;
        QTextCharFormat Format;
    };
    QList<TEdit> edits;
    for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            const QTextCharFormat format = f.charFormat();
            if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
                continue;
            const TSymbolFont font = SymbolFontOf(format);
            if (font == TSymbolFont::None)
                continue;
            const QString text = f.text();
            QString mapped;
            bool changed = false;
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                // A no-break space is spacing in any font, not the glyph at its place.
                const bool glyph = u != 0xA0 && ((u >= 0x20 && u <= 0xFF) || (u >= 0xF020 && u <= 0xF0FF));
                if (const char32_t m = glyph ? SymbolFontCharacter(font, u) : 0; m != 0 && m != u) {
                    const char32_t one[] = {m};
                    mapped += QString::fromUcs4(one, 1);
                    changed = true;
                } else {
                    mapped += c;
                }
            }
            if (changed)
                edits.append({f.position(), f.length(), mapped, format});
        }
    if (edits.isEmpty())
        return;
    QTextCursor cursor(&Doc);
    cursor.beginEditBlock();
    for (auto e = edits.crbegin(); e != edits.crend(); ++e) {
        cursor.setPosition(e->At);
        cursor.setPosition(e->At + e->Length, QTextCursor::KeepAnchor);
        cursor.insertText(e->Text, e->Format);
    }
    cursor.endEditBlock();
}
