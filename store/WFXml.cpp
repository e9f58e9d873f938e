/*
 * Converts between a topic's XML document and the editor's outline tree and rich-text pane.
 * Loading parses the whole stream first and then rebuilds the outline item by item. Body elements
 * go through readNodes into insertItem, which turns break flags carried from element to element
 * into line marks on pane items. Saving builds the whole XML tree in memory before writing
 * anything: it walks the outline recursively and the pane's items in order, opens a "p" at each
 * new-paragraph mark, and stores pictures as hex text of zlib-compressed bytes. The writer and
 * WfxmlPictureFits share PictureFileOf and PictureReadable, so the editor refuses exactly the
 * pictures the writer would refuse.
 */
#include "store/WFXml.h"

#include "store/SaveFiles.h"
#include "store/Topics.h"
#include "store/ZlibStreams.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardItem>

#include <charconv>
#include <cstring>

namespace {

// A function-local static, so every TWFXml shares one handler, created on first use and empty
// until set.
TWFXml::MessageHandler &DefaultHandler()
{
    static TWFXml::MessageHandler handler;
    return handler;
}

// An exact, case-sensitive name match; body elements are matched this way, while "outline" and
// "document" are looked up without regard to case.
bool Is(const pugi::xml_node &node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}


// A whole decimal integer; anything else (empty, trailing characters, out of range) gives 0.
int ParseInt(const char *text)
{
    // from_chars must consume the whole string: "12" gives 12, but "12px" stops at 'p', so ptr !=
    // end and the result is 0; a leading '+' or space also gives 0.
    const char *end = text + std::strlen(text);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end)
        return 0;
    return value;
}

// Display sizes beyond this are not believed: they would only make the layout unusable.
constexpr int MaxDisplaySize = 32767;

// Returns 0 to 15, or -1 for any other character, which DecodeHex treats as failure.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Strict hexadecimal: an odd number of digits or any other character fails.
bool DecodeHex(const char *text, QByteArray &out)
{
    const size_t len = std::strlen(text);
    if (len % 2 != 0)
        return false;
    // Sized to half the digit count up front; a bad digit clears it, so the caller never sees
    // partial bytes. For example, "0aFF" gives the two bytes 0x0A and 0xFF.
    out.resize(static_cast<qsizetype>(len / 2));
    char *d = out.data();
    for (size_t i = 0; i < len; i += 2) {
        const int hi = HexValue(text[i]);
        const int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) {
            out.clear();
            return false;
        }
        *d++ = static_cast<char>((hi << 4) | lo);
    }
    return true;
}

std::string EncodeHex(const QByteArray &bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // Exactly two uppercase digits per byte, which DecodeHex reads back since it takes either
    // case.
    std::string out(static_cast<size_t>(bytes.size()) * 2, '\0');
    char *d = out.data();
    for (const char c : bytes) {
        // The cast to unsigned keeps bytes above 0x7F from turning into negative table indexes;
        // 0xC3 shifts to 12.
        const auto b = static_cast<unsigned char>(c);
        *d++ = digits[b >> 4];
        *d++ = digits[b & 0xF];
    }
    return out;
}

// A quality of -1 leaves the writer's default. Returns false for a null image or a failed write.
bool EncodeImage(const QImage &image, const char *format, QByteArray &out, int quality = -1)
{
    out.clear();
    if (image.isNull())
        return false;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    return writer.write(image);
}

void SetAttr(pugi::xml_node node, const char *name, const char *value)
{
    node.append_attribute(name).set_value(value);
}

QList<QString> SplitLines(const QString &text)
{
    QList<QString> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // Skips the LF of a CR LF pair so that it does not end a second, empty line:
            // "a\r\nb\n" gives "a" and "b", while "a\n\nb" gives "a", "" and "b".
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // Text after the last line end is the final line; a trailing line end leaves start == n and
    // adds nothing.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QByteArray SaveDocument(const pugi::xml_document &doc)
{
    return XmlSave(doc);
}

// A picture as the writer stores it: its type and its file bytes.
struct PictureFile {
    const char *type = "bitmap";
    QByteArray bytes;
    bool empty = false;      // an empty picture: written without data
    bool saveFailed = false; // encoding a picture made in memory failed; bytes hold what was saved
};

// The type is matched without regard to case. Metafile and JPEG bytes are kept as they are, and a
// JPEG held only as an image is encoded at quality 80. A bitmap with bytes is kept; anything else
// is re-stored as a BMP of what it shows. For example, type "PNG" with Data is decoded and written
// as a BMP under type "bitmap".
PictureFile PictureFileOf(const TWFPicture &picture)
{
    PictureFile file;
    const QString kind = picture.Type.toLower();
    // The picture's own bytes go back exactly as they came; only a picture made in memory is encoded.
    if (kind == QLatin1String("metafile")) {
        file.type = "metafile";
        file.bytes = picture.Data;
        file.empty = file.bytes.isEmpty();
    } else if (kind == QLatin1String("jpeg")) {
        file.type = "jpeg";
        file.bytes = picture.Data;
        if (file.bytes.isEmpty()) {
            // Empty only when there are neither bytes nor an image.
            file.empty = picture.Image.isNull();
            file.saveFailed = !file.empty && !EncodeImage(picture.Image, "JPEG", file.bytes, 80);
        }
    } else if (kind == QLatin1String("bitmap") && !picture.Data.isEmpty()) {
        file.bytes = picture.Data;
    } else {
        // Any other kind of picture is stored as a BMP of what it shows.
        QImage image = picture.Image;
        // Bytes without a decoded image are decoded first; if that fails the image stays null,
        // EncodeImage fails and saveFailed is set.
        if (image.isNull() && !picture.Data.isEmpty())
            image = QImage::fromData(picture.Data);
        file.empty = image.isNull() && picture.Data.isEmpty();
        file.saveFailed = !file.empty && !EncodeImage(image, "BMP", file.bytes);
    }
    return file;
}

// Whether the reader would take these picture bytes back: within the inflated-size cap and, for a
// picture it unpacks, within the image reader's allocation limit (which it applies while reading).
bool PictureReadable(const PictureFile &file)
{
    // The byte cap is the same one the reader passes to ZlibInflate. Metafiles, and pictures left
    // without bytes after a failed encoding, pass without a header check.
    if (file.empty)
        return true;
    if (file.bytes.size() > WfxmlMaxPictureBytes)
        return false;
    if (std::strcmp(file.type, "metafile") == 0 || file.bytes.isEmpty())
        return true;
    QBuffer buffer;
    buffer.setData(file.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size(); // from the header alone
    // allocationLimit is in megabytes, and 0 disables it, hence limit <= 0 accepts. With 256 MB
    // the limit is 268435456 bytes, so a 10000 x 10000 picture (400000000 bytes) is refused.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    // Without a size in the header there is nothing to judge, so the picture is accepted.
    if (!size.isValid() || limit <= 0)
        return true;
    // Four bytes a pixel: what the reader unpacks every picture of more than 8 bits a pixel into.
    return qint64(size.width()) * size.height() * 4 <= limit;
}

// Levels of the subtree below and including node (1 for a leaf). Iterative: a tree built in memory has
// no depth limit of its own.
int SubtreeLevels(const QStandardItem *node)
{
    int deepest = 0;
    // Each entry pairs an item with its level; children are pushed at level + 1, and only column 0
    // is followed.
    QList<std::pair<const QStandardItem *, int>> stack{{node, 1}};
    while (!stack.isEmpty()) {
        const auto [item, level] = stack.takeLast();
        deepest = qMax(deepest, level);
        for (int row = 0; row < item->rowCount(); ++row)
            if (const QStandardItem *child = item->child(row, 0))
                stack.append({child, level + 1});
    }
    return deepest;
}

// Recurses into each "item" element. An item without a "title" gets no text but still keeps its
// child items.
void CopyOutlineItems(const pugi::xml_node &from, pugi::xml_node to)
{
    for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || !Is(c, "item"))
            continue;
        pugi::xml_node item = to.append_child("item");
        const pugi::xml_node title = XmlFindFirst(c, "title");
        if (title)
            XmlSetElementText(item, XmlElementText(title));
        CopyOutlineItems(c, item);
    }
}

} // namespace

bool WfxmlPictureFits(const TWFPicture &Picture)
{
    // Runs the writer's own conversion, so a JPEG held only as an image is encoded here too, and
    // the answer matches writePicture's refusal.
    return PictureReadable(PictureFileOf(Picture));
}

int WfxmlOutlineLevel(const QStandardItem *Node)
{
    int level = 0;
    // Counts the node and each ancestor; a top-level item has a null parent(), which gives 1.
    for (; Node; Node = Node->parent())
        ++level;
    return level;
}

bool WfxmlOutlineFits(const QStandardItem *Parent, const QStandardItem *Node)
{
    // A null Node counts as one level. With a limit of 10, a parent at level 8 accepts a subtree
    // of 2 levels but not one of 3.
    return WfxmlOutlineLevel(Parent) + (Node ? SubtreeLevels(Node) : 1) <= WfxmlMaxOutlineLevel;
}

void TWFXml::setDefaultMessageHandler(MessageHandler Handler)
{
    // Affects every instance without its own handler; an empty function sends messages back to
    // qWarning.
    DefaultHandler() = std::move(Handler);
}

void TWFXml::message(const char *Text) const
{
    const QString text = QString::fromLatin1(Text);
    // Order of precedence: the instance's handler, then the shared default, then the debug log.
    if (m_handler)
        m_handler(text);
    else if (DefaultHandler())
        DefaultHandler()(text);
    else
        qWarning().noquote() << text;
}

// --- Reading ---------------------------------------------------------------------------------------------

void TWFXml::LoadFromStream(QIODevice &Stream)
{
    pugi::xml_document doc;
    // XmlLoad throws on a parse failure before anything below runs, so a failed load leaves the
    // tree and the pane as they were.
    XmlLoad(doc, Stream.readAll());
    const pugi::xml_node root = XmlRoot(doc);
    if (!root)
        return;
    // Both are cleared before either is read, so the outline and the body always come from the
    // same document.
    if (Organizer)
        Organizer->clear();
    if (Composer)
        Composer->clear();
    if (Organizer)
        readOutline(root);
    if (Composer) {
        readDocument(root, false);
        // This format also runs when readDocument found no "document" element and returned before
        // its own format call.
        Composer->format();
    }
}

void TWFXml::AppendFromStream(QIODevice &Stream)
{
    pugi::xml_document doc;
    XmlLoad(doc, Stream.readAll());
    const pugi::xml_node root = XmlRoot(doc);
    if (!root || !Composer)
        return;
    // Append mode seeds the reading state from the pane's last item, so the appended body
    // continues after it.
    readDocument(root, true);
}

void TWFXml::readOutline(const pugi::xml_node &Root)
{
    const pugi::xml_node outline = XmlChildNoCase(Root, "outline");
    if (outline)
        readOutlineItems(outline, nullptr);
}

void TWFXml::readOutlineItems(const pugi::xml_node &Parent, QStandardItem *Node)
{
    for (pugi::xml_node c = Parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || !Is(c, "item"))
            continue;
        // A null Node adds a top-level node, as readOutline passes.
        QStandardItem *node = Organizer->addNode(Node);
        // Only the item's own text: its child items are nodes of their own.
        TWFOutlineTree::setText(node, XmlElementText(c));
        readOutlineItems(c, node);
        const pugi::xml_attribute open = c.attribute("open");
        // A missing "open", "yes" or an empty value means expanded; any other value, such as the
        // writer's "no" or "YES", collapses.
        const bool expanded = !open || std::strcmp(open.value(), "yes") == 0 || *open.value() == '\0';
        TWFOutlineTree::setExpanded(node, expanded);
    }
}

void TWFXml::readDocument(const pugi::xml_node &Root, bool Append)
{
    const pugi::xml_node document = XmlChildNoCase(Root, "document");
    if (!document)
        return;
    // Reset for each read so that a break left over from an earlier load does not apply here.
    m_pendingLineBreak = false;
    m_pendingPageBreak = false;
    m_paneHasItems = false;
    m_lastWasRule = false;
    m_lastParaStyle = 0;
    if (Append) {
        // When the pane has no last item, it counts as empty, and the first appended item starts a
        // paragraph.
        if (const std::optional<TWFPaneItem> last = Composer->lastItem()) {
            m_paneHasItems = true;
            m_lastWasRule = last->Kind == TWFItemKind::Rule;
            m_lastParaStyle = last->ParaStyle;
        }
    }
    readNodes(document);
    Composer->format();
}

void TWFXml::readNodes(const pugi::xml_node &Parent)
{
    const TWFStyleSheet &styles = Composer->styles();
    int groupStyle = 0;
    // Only a "p" sets the group style; its first "align" attribute (name matched without case)
    // decides, and an unknown value stays left.
    if (Is(Parent, "p")) {
        Qt::Alignment alignment = Qt::AlignLeft;
        for (pugi::xml_attribute a = Parent.first_attribute(); a; a = a.next_attribute()) {
            if (!XmlEqualsNoCase(a.name(), "align"))
                continue;
            if (XmlEqualsNoCase(a.value(), "right"))
                alignment = Qt::AlignRight;
            else if (XmlEqualsNoCase(a.value(), "center"))
                alignment = Qt::AlignHCenter;
            else if (XmlEqualsNoCase(a.value(), "justify"))
                alignment = Qt::AlignJustify;
            break;
        }
        // A negative result (no style with that alignment) falls back to style 0; a sheet without
        // a justified style gives justified paragraphs style 0.
        groupStyle = qMax(0, styles.FindParaStyle(alignment));
    }

    bool first = true;
    for (pugi::xml_node c = Parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        TWFPaneItem item;
        bool made = false;
        if (Is(c, "text")) {
            TFontStyles bits;
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
                // The value must be exactly "yes": b="YES" or b="1" leaves the run plain, and
                // unknown attributes are ignored.
                if (std::strcmp(a.value(), "yes") != 0)
                    continue;
                if (std::strcmp(a.name(), "b") == 0)
                    bits |= fsBold;
                else if (std::strcmp(a.name(), "u") == 0)
                    bits |= fsUnderline;
                else if (std::strcmp(a.name(), "i") == 0)
                    bits |= fsItalic;
                else if (std::strcmp(a.name(), "s") == 0)
                    bits |= fsStrikeOut;
            }
            item.Kind = TWFItemKind::Text;
            item.Text = XmlElementText(c);
            // A sheet without the combination cannot show it; the run keeps its text in the base style.
            item.TextStyle = qMax(0, styles.FindTextStyle(bits));
            made = true;
        } else if (Is(c, "image")) {
            made = makePictureItem(c, item);
        } else if (Is(c, "hr")) {
            item.Kind = TWFItemKind::Rule;
            made = true;
        } else if (Is(c, "br")) {
            // A br or a pagebreak makes no item; it only sets a flag for the next inserted item,
            // so several br in a row give one line break.
            m_pendingLineBreak = true;
        } else if (Is(c, "pagebreak")) {
            m_pendingPageBreak = true;
        }
        if (made) {
            // first marks the first made item of this element only; a br before it does not change
            // that.
            insertItem(std::move(item), first, groupStyle);
            first = false;
        }
        // Nested elements are flattened into one item sequence in document order; a nested element
        // that is not "p" gets group style 0 and its own first item.
        if (c.first_child())
            readNodes(c);
    }
}

void TWFXml::insertItem(TWFPaneItem Item, bool FirstInGroup, int GroupParaStyle)
{
    // For example, <p><text/><br/><text/></p><p><text/></p> gives NewParagraph, NewLine,
    // NewParagraph. A rule always starts a paragraph and takes any pending page break.
    TWFLineMark mark;
    bool pageBreak = false;
    if (Item.Kind == TWFItemKind::Rule) {
        mark = TWFLineMark::NewParagraph;
        pageBreak = m_pendingPageBreak;
    } else if (m_pendingPageBreak) {
        mark = TWFLineMark::NewParagraph;
        pageBreak = true;
    } else if (m_pendingLineBreak) {
        mark = TWFLineMark::NewLine;
    } else {
        mark = FirstInGroup ? TWFLineMark::NewParagraph : TWFLineMark::SameLine;
    }
    // The pane's first item and whatever follows a rule start a paragraph.
    if (!m_paneHasItems || m_lastWasRule)
        mark = TWFLineMark::NewParagraph;

    Item.LineMark = mark;
    // A page break is only kept on a paragraph start, and it wins over a pending line break.
    Item.PageBreakBefore = mark == TWFLineMark::NewParagraph && pageBreak;
    // A continuing item takes the previous paragraph's style, so a NewLine inside a centered
    // paragraph stays centered.
    Item.ParaStyle = mark == TWFLineMark::NewParagraph ? GroupParaStyle : m_lastParaStyle;
    // Both flags are cleared even when unused; a line break just before a rule is dropped.
    m_pendingLineBreak = false;
    m_pendingPageBreak = false;

    Composer->appendItem(Item);
    m_paneHasItems = true;
    m_lastWasRule = Item.Kind == TWFItemKind::Rule;
    m_lastParaStyle = Item.ParaStyle;
}

bool TWFXml::makePictureItem(const pugi::xml_node &Element, TWFPaneItem &Item) const
{
    // Unknown types become bitmap, and when an attribute repeats, the last one wins.
    QString type = QStringLiteral("bitmap");
    QByteArray bytes;
    QByteArray compressed;
    int width = 0, height = 0;
    for (pugi::xml_attribute a = Element.first_attribute(); a; a = a.next_attribute()) {
        if (std::strcmp(a.name(), "type") == 0) {
            if (XmlEqualsNoCase(a.value(), "metafile"))
                type = QStringLiteral("metafile");
            else if (XmlEqualsNoCase(a.value(), "jpeg"))
                type = QStringLiteral("jpeg");
            else
                type = QStringLiteral("bitmap");
        } else if (std::strcmp(a.name(), "width") == 0) {
            width = ParseInt(a.value());
        } else if (std::strcmp(a.name(), "height") == 0) {
            height = ParseInt(a.value());
        } else if (std::strcmp(a.name(), "data") == 0) {
            // A bad hex string or a failed or oversized inflate drops only this element; readNodes
            // goes on with the next one.
            if (!DecodeHex(a.value(), compressed) ||
                ZlibInflate(compressed, bytes, WfxmlMaxPictureBytes) != ZlibResult::Ok) {
                message(MsgPictureDecompressError);
                return false;
            }
        }
    }

    QImage image;
    // Metafile bytes are kept undecoded; without a data attribute the item is still made, as a
    // picture with no bytes or image.
    if (!bytes.isEmpty() && type != QLatin1String("metafile")) {
        // Qt's reader keeps to its allocation limit, so a small file claiming a huge picture fails here
        // instead of exhausting memory.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // A photograph shows upright, as its EXIF orientation says; its bytes stay as they came.
        reader.setAutoTransform(true);
        // The reader picks the format from the bytes' content, not from the type attribute.
        if (!reader.read(&image) || image.isNull()) {
            message(MsgPictureLoadError);
            return false;
        }
    }
    Item.Kind = TWFItemKind::Picture;
    Item.Picture.Type = type;
    Item.Picture.Data = bytes;
    Item.Picture.Image = image;
    if (!bytes.isEmpty())
        Item.Picture.Compressed = compressed;
    // Negative sizes become 0 and 40000 becomes 32767; 0 also stands for a missing or unparsable
    // attribute.
    Item.Width = qBound(0, width, MaxDisplaySize);
    Item.Height = qBound(0, height, MaxDisplaySize);
    return true;
}

// --- Writing ---------------------------------------------------------------------------------------------

void TWFXml::SaveToStream(QIODevice &Stream)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("wfxml");
    if (Organizer)
        writeOutline(root);
    if (Composer)
        writeDocument(root);
    // Built completely first, so an exception from the outline or a picture leaves Stream
    // untouched.
    const QByteArray bytes = SaveDocument(doc);
    // A short write counts as a failure and carries the device's error text.
    if (Stream.write(bytes) != bytes.size())
        throw EXmlError(QStringLiteral("The document could not be written. %1").arg(Stream.errorString()));
}

void TWFXml::SaveToFile(const QString &FileName)
{
    // QSaveFile writes to a temporary file; when SaveToStream throws, it is discarded uncommitted
    // and any existing file stays.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EXmlError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file.errorString()));
    SaveToStream(file);
    // CommitWhole returns an empty reason on success.
    if (const QString reason = CommitWhole(file); !reason.isEmpty())
        throw EXmlError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, reason));
}

void TWFXml::LoadFromTopic(TWFTopic &Topic)
{
    try {
        QByteArray document = Topic.GetDocument();
        QBuffer buffer(&document);
        buffer.open(QIODevice::ReadOnly);
        LoadFromStream(buffer);
    } catch (...) {
        // The pane still shows what it showed before (or nothing): saving that would replace the
        // stored document, which may only be damaged in one place, for good.
        Topic.FDocumentUnreadable = true;
        throw;
    }
    // Only reached when the load succeeded.
    Topic.FDocumentUnreadable = false;
}

void TWFXml::SaveToTopic(TWFTopic &Topic)
{
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    buffer.close();
    Topic.SetDocument(document);
}

namespace {

void WriteOutlineNode(pugi::xml_node parent, QStandardItem *node, int level)
{
    // A deeper outline would make the whole document unreadable; checked before recursing further.
    if (node && level > WfxmlMaxOutlineLevel)
        throw EXmlError(QStringLiteral("The outline is nested more than %1 levels deep.").arg(WfxmlMaxOutlineLevel));
    for (; node; node = TWFOutlineTree::nextSibling(node)) {
        pugi::xml_node item = parent.append_child("item");
        if (TWFOutlineTree::hasText(node))
            XmlSetElementText(item, TWFOutlineTree::text(node));
        // A leaf never counts as expanded.
        if (!(TWFOutlineTree::isExpanded(node) && node->hasChildren()))
            SetAttr(item, "open", "no");
        WriteOutlineNode(item, TWFOutlineTree::firstChild(node), level + 1);
    }
}

} // namespace

void TWFXml::writeOutline(pugi::xml_node Root) const
{
    pugi::xml_node outline = Root.append_child("outline");
    WriteOutlineNode(outline, Organizer->firstNode(), 1);
}

void TWFXml::writeDocument(pugi::xml_node Root) const
{
    pugi::xml_node document = Root.append_child("document");
    const TWFStyleSheet &styles = Composer->styles();
    // Closed at each NewParagraph and by a rule. The reader gives every item after a rule a
    // NewParagraph mark.
    pugi::xml_node paragraph; // the open paragraph; none at the start
    for (const TWFPaneItem &item : Composer->items()) {
        if (item.LineMark != TWFLineMark::SameLine) {
            if (item.LineMark == TWFLineMark::NewLine)
                (paragraph ? paragraph : document).append_child("br");
            if (item.LineMark == TWFLineMark::NewParagraph) {
                paragraph = pugi::xml_node();
                if (item.PageBreakBefore)
                    document.append_child("pagebreak");
                if (item.Kind == TWFItemKind::Rule) {
                    // Rules sit at document level, outside any "p", after a pagebreak element when
                    // one is marked.
                    document.append_child("hr");
                    continue;
                }
                paragraph = document.append_child("p");
                const Qt::Alignment alignment = styles.ParaAlignment(item.ParaStyle);
                // Only these three alignments are written; left or any other value writes no
                // attribute and reads back as left.
                if (alignment == Qt::AlignRight)
                    SetAttr(paragraph, "align", "right");
                else if (alignment == Qt::AlignHCenter)
                    SetAttr(paragraph, "align", "center");
                else if (alignment == Qt::AlignJustify)
                    SetAttr(paragraph, "align", "justify");
            }
        }
        if (!paragraph)
            continue;
        if (item.Kind == TWFItemKind::Picture) {
            writePicture(paragraph, item);
        } else if (item.Kind == TWFItemKind::Text) {
            pugi::xml_node text = paragraph.append_child("text");
            const TFontStyles bits = styles.FontStyleOf(item.TextStyle);
            if (bits.testFlag(fsBold))
                SetAttr(text, "b", "yes");
            if (bits.testFlag(fsUnderline))
                SetAttr(text, "u", "yes");
            if (bits.testFlag(fsItalic))
                SetAttr(text, "i", "yes");
            if (bits.testFlag(fsStrikeOut))
                SetAttr(text, "s", "yes");
            XmlSetElementText(text, item.Text);
        }
    }
}

void TWFXml::writePicture(pugi::xml_node Paragraph, const TWFPaneItem &Item) const
{
    const TWFPicture &picture = Item.Picture;
    // The same conversion that WfxmlPictureFits checks.
    const PictureFile file = PictureFileOf(picture);
    // Stored without a word, such a picture would be dropped by the next load and lost by the save
    // after it: the whole save is refused instead, while the picture is still in the pane.
    if (!PictureReadable(file))
        throw EXmlError(QString::fromLatin1(MsgPictureTooLarge));
    // The failure is reported, but the element is still written with whatever bytes there are.
    if (file.saveFailed)
        message(MsgPictureSaveError);
    const char *type = file.type;
    const QByteArray &bytes = file.bytes;
    const bool empty = file.empty;

    pugi::xml_node element = Paragraph.append_child("image");
    SetAttr(element, "type", type);
    if (Item.Width != 0)
        element.append_attribute("width").set_value(Item.Width);
    if (Item.Height != 0)
        element.append_attribute("height").set_value(Item.Height);
    // Only the type and size attributes; the reader turns this back into a picture without bytes.
    if (empty)
        return; // an empty picture stays empty
    // The stream a picture was read from is written back as it was; only new bytes are compressed.
    QByteArray compressed;
    // QByteArray copies share storage, so equal pointers mean PictureFileOf passed Data through
    // unchanged. A re-encoded BMP has its own buffer and is deflated anew.
    if (!picture.Compressed.isEmpty() && bytes.constData() == picture.Data.constData() &&
        bytes.size() == picture.Data.size()) {
        compressed = picture.Compressed;
    } else {
        try {
            compressed = ZlibDeflate(bytes);
        } catch (const EWFCompressionError &) {
            // On a compression failure the element stays, with no data attribute.
            message(MsgPictureCompressError);
            return;
        }
    }
    // Hex text doubles the size: each compressed byte becomes two characters.
    SetAttr(element, "data", EncodeHex(compressed).c_str());
}

// --- Builders and the content test -----------------------------------------------------------------------

QByteArray BuildWfxmlFromText(const QString &OutlineText, const QString &BodyText)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("wfxml");
    if (!OutlineText.isEmpty()) {
        pugi::xml_node outline = root.append_child("outline");
        // The reader in this file does not look at "visible".
        SetAttr(outline, "visible", "yes");
        for (const QString &line : SplitLines(OutlineText))
            XmlSetElementText(outline.append_child("item"), line);
    }
    if (!BodyText.isEmpty()) {
        pugi::xml_node document = root.append_child("document");
        for (const QString &line : SplitLines(BodyText))
            XmlSetElementText(document.append_child("p").append_child("text"), line);
    }
    return SaveDocument(doc);
}

QByteArray BuildWfxmlOutline(const pugi::xml_node &PackTopic)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("wfxml");
    // A null PackTopic writes no "outline" at all.
    if (PackTopic) {
        pugi::xml_node outline = root.append_child("outline");
        SetAttr(outline, "visible", "yes");
        CopyOutlineItems(PackTopic, outline);
    }
    return SaveDocument(doc);
}

bool HasDocumentContent(QIODevice &Stream)
{
    pugi::xml_document doc;
    XmlLoad(doc, Stream.readAll());
    const pugi::xml_node root = XmlRoot(doc);
    if (!root)
        return false;
    const pugi::xml_node document = XmlFindFirst(root, "document");
    if (!document)
        return false;
    // White space between elements is layout; only elements or real text count as content.
    for (pugi::xml_node c = document.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element)
            return true;
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            const char *v = c.value();
            // All white space when the span covers the whole string: "  x" gives 2 against a
            // length of 3, which counts as content.
            if (std::strspn(v, " \t\r\n") != std::strlen(v))
                return true;
        }
    }
    return false;
}
