#include "store/WFXml.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/Topics.h"
#include "store/ZlibStreams.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageWriter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include "common/QtPrinters.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// One editor's worth of structures: a rich-text pane, an outline tree and the component between them and
// the document. Messages are collected instead of shown.
struct Editor {
    QTextDocument doc;
    TWFConfig config{nullptr};
    TWFStyleSheet styles;
    TWFRichPane pane{&doc, &styles};
    QStandardItemModel model;
    TWFOutlineTree tree{&model};
    TWFXml xml;
    QStringList messages;

    Editor()
    {
        BuildStyles(styles, config, false);
        xml.Composer = &pane;
        xml.Organizer = &tree;
        xml.setMessageHandler([this](const QString &m) { messages << m; });
    }
    QByteArray save()
    {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        xml.SaveToStream(b);
        return b.data();
    }
    void load(const QByteArray &bytes)
    {
        QBuffer b;
        b.setData(bytes);
        b.open(QIODevice::ReadOnly);
        xml.LoadFromStream(b);
    }
    void append(const QByteArray &bytes)
    {
        QBuffer b;
        b.setData(bytes);
        b.open(QIODevice::ReadOnly);
        xml.AppendFromStream(b);
    }
};

bool HasContent(const QByteArray &bytes)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return HasDocumentContent(b);
}

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, format);
    EXPECT_TRUE(w.write(image)) << w.errorString().toStdString();
    return out;
}

QImage Filled(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    return img;
}

QImage TestImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) % 256));
    return img;
}

TWFPaneItem Text(const QString &text, int style = 0, TWFLineMark mark = TWFLineMark::SameLine, int para = 0,
                 bool pageBreak = false)
{
    TWFPaneItem i;
    i.Kind = TWFItemKind::Text;
    i.Text = text;
    i.TextStyle = style;
    i.LineMark = mark;
    i.ParaStyle = para;
    i.PageBreakBefore = pageBreak;
    return i;
}

TWFPaneItem Para(const QString &text, int para = 0, int style = 0, bool pageBreak = false)
{
    return Text(text, style, TWFLineMark::NewParagraph, para, pageBreak);
}

TWFPaneItem Picture(const QString &type, const QByteArray &data, const QImage &image, int w, int h,
                    TWFLineMark mark = TWFLineMark::NewParagraph, int para = 0)
{
    TWFPaneItem i;
    i.Kind = TWFItemKind::Picture;
    i.Picture = {type, data, image, {}};
    i.Width = w;
    i.Height = h;
    i.LineMark = mark;
    i.ParaStyle = para;
    return i;
}

TWFPaneItem Rule(bool pageBreak = false)
{
    TWFPaneItem i;
    i.Kind = TWFItemKind::Rule;
    i.PageBreakBefore = pageBreak;
    return i;
}

// A readable one-line form of each item, so whole panes compare at once.
QStringList Describe(const QList<TWFPaneItem> &items)
{
    QStringList out;
    for (const TWFPaneItem &i : items) {
        const char *mark = i.LineMark == TWFLineMark::SameLine ? "-" : i.LineMark == TWFLineMark::NewLine ? "br" : "P";
        QString s = QStringLiteral("%1%2 para%3 ").arg(QLatin1String(mark), i.PageBreakBefore ? "+pb" : "").arg(i.ParaStyle);
        switch (i.Kind) {
        case TWFItemKind::Text:
            s += QStringLiteral("text%1 [%2]").arg(i.TextStyle).arg(i.Text);
            break;
        case TWFItemKind::Picture:
            s += QStringLiteral("pic %1 %2x%3 %4").arg(i.Picture.Type).arg(i.Width).arg(i.Height)
                     .arg(QString::fromLatin1(QCryptographicHash::hash(i.Picture.Data, QCryptographicHash::Md5).toHex()));
            break;
        case TWFItemKind::Rule:
            s += QStringLiteral("rule");
            break;
        case TWFItemKind::Other:
            s += QStringLiteral("other");
            break;
        }
        out << s;
    }
    return out;
}

QString DescribeOutline(QStandardItem *node)
{
    QStringList parts;
    for (; node; node = TWFOutlineTree::nextSibling(node)) {
        QString s = TWFOutlineTree::text(node) + (TWFOutlineTree::isExpanded(node) ? "+" : "-");
        if (QStandardItem *child = TWFOutlineTree::firstChild(node))
            s += "(" + DescribeOutline(child) + ")";
        parts << s;
    }
    return parts.join(QLatin1Char(' '));
}

pugi::xml_node Parse(pugi::xml_document &doc, const QByteArray &bytes)
{
    XmlLoad(doc, bytes);
    return XmlRoot(doc);
}

QStringList ChildNames(const pugi::xml_node &node)
{
    QStringList out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        out << QString::fromUtf8(c.name());
    return out;
}

QByteArray Inflated(const pugi::xml_node &image)
{
    const QByteArray packed = QByteArray::fromHex(image.attribute("data").value());
    QByteArray out;
    EXPECT_EQ(ZlibInflate(packed, out, 1 << 28), ZlibResult::Ok);
    return out;
}

QString Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(ZlibDeflate(bytes).toHex().toUpper());
}

QByteArray Wrap(const QString &body)
{
    return (QStringLiteral("<wfxml>") + body + QStringLiteral("</wfxml>")).toUtf8();
}

const QString Emoji = QString::fromUcs4(U"\U0001F600");

} // namespace

// Everything a topic can hold, written, read back and written again.
TEST(WFXml, RoundTripKeepsEverythingTheFormatHolds)
{
    Editor a;
    // Outline: nesting, an expanded parent, a collapsed one, leaves marked expanded, a node never named.
    QStandardItem *early = a.tree.addNode(nullptr);
    TWFOutlineTree::setText(early, "Early years");
    TWFOutlineTree::setExpanded(early, true);
    QStandardItem *school = a.tree.addNode(early);
    TWFOutlineTree::setText(school, "School");
    TWFOutlineTree::setExpanded(school, true); // a leaf never counts as expanded
    QStandardItem *friends = a.tree.addNode(early);
    TWFOutlineTree::setText(friends, "Friends");
    TWFOutlineTree::setExpanded(friends, false);
    TWFOutlineTree::setText(a.tree.addNode(friends), "Anna");
    TWFOutlineTree::setText(a.tree.addNode(nullptr), "Later");
    a.tree.addNode(nullptr);

    const QByteArray jpeg = Encoded(TestImage(64, 48), "JPEG");
    const QImage pngImage = TestImage(20, 10);
    const QByteArray png = Encoded(pngImage, "PNG");

    QList<TWFPaneItem> items = {Para("Left"), Para("Centred", 1), Para("Right", 2), Para("Justified", 3)};
    for (int s = 0; s < 16; ++s)
        items << Text(QStringLiteral("s%1").arg(s), s, s == 0 ? TWFLineMark::NewParagraph : TWFLineMark::SameLine);
    items << Para("bold", 0, 8) << Text(" ") << Text("italic", 4);
    items << Para("line one") << Text("line two", 0, TWFLineMark::NewLine);
    items << Picture("jpeg", jpeg, QImage::fromData(jpeg), 120, 80, TWFLineMark::NewParagraph, 1)
          << Text("caption", 0, TWFLineMark::SameLine, 1);
    items << Picture("png", png, pngImage, 0, 0);
    items << Rule() << Para("new page", 0, 0, true) << Rule(true);
    items << Para(QStringLiteral("€ é Ж ") + Emoji);
    for (const TWFPaneItem &i : items)
        a.pane.appendItem(i);
    // The pane gives back what it was given.
    ASSERT_EQ(Describe(a.pane.items()), Describe(items));

    const QByteArray first = a.save();

    pugi::xml_document xml;
    const pugi::xml_node root = Parse(xml, first);
    EXPECT_STREQ(root.name(), "wfxml");
    EXPECT_EQ(ChildNames(root), QStringList({"outline", "document"}));
    const pugi::xml_node outline = root.child("outline");
    EXPECT_FALSE(outline.attribute("visible"));
    const pugi::xml_node earlyItem = outline.child("item");
    EXPECT_FALSE(earlyItem.attribute("open"));
    EXPECT_STREQ(earlyItem.child("item").attribute("open").value(), "no"); // the leaf "School"
    EXPECT_STREQ(earlyItem.child("item").next_sibling("item").attribute("open").value(), "no");
    EXPECT_FALSE(outline.last_child().first_child()); // the unnamed node has no text

    const pugi::xml_node document = root.child("document");
    EXPECT_EQ(ChildNames(document), QStringList({"p", "p", "p", "p", "p", "p", "p", "p", "p", "hr", "pagebreak", "p",
                                                 "pagebreak", "hr", "p"}));
    QStringList aligns;
    for (pugi::xml_node p = document.child("p"); p; p = p.next_sibling("p"))
        aligns << QString::fromUtf8(p.attribute("align").value());
    EXPECT_EQ(aligns.mid(0, 4), QStringList({"", "center", "right", "justify"}));

    // The sixteen runs, each with its bits in the order b, u, i, s.
    pugi::xml_node run = document.child("p").next_sibling().next_sibling().next_sibling().next_sibling().first_child();
    for (int s = 0; s < 16; ++s, run = run.next_sibling()) {
        SCOPED_TRACE(s);
        QStringList attrs;
        for (pugi::xml_attribute at = run.first_attribute(); at; at = at.next_attribute())
            attrs << QStringLiteral("%1=%2").arg(at.name(), at.value());
        QStringList expected;
        if (s & 8)
            expected << "b=yes";
        if (s & 2)
            expected << "u=yes";
        if (s & 4)
            expected << "i=yes";
        if (s & 1)
            expected << "s=yes";
        EXPECT_EQ(attrs, expected);
    }
    const pugi::xml_node blank = document.child("p").next_sibling().next_sibling().next_sibling().next_sibling()
                                     .next_sibling().first_child().next_sibling();
    EXPECT_STREQ(blank.child_value(), " ");
    const pugi::xml_node lines = document.child("p").next_sibling().next_sibling().next_sibling().next_sibling()
                                     .next_sibling().next_sibling();
    EXPECT_EQ(ChildNames(lines), QStringList({"text", "br", "text"}));

    const pugi::xml_node jpegElement = XmlFindFirst(document, "image");
    QStringList jpegAttrs;
    for (pugi::xml_attribute at = jpegElement.first_attribute(); at; at = at.next_attribute())
        jpegAttrs << QString::fromUtf8(at.name());
    EXPECT_EQ(jpegAttrs, QStringList({"type", "width", "height", "data"}));
    EXPECT_STREQ(jpegElement.attribute("type").value(), "jpeg");
    EXPECT_STREQ(jpegElement.attribute("width").value(), "120");
    EXPECT_EQ(Inflated(jpegElement), jpeg);
    const QString data = QString::fromLatin1(jpegElement.attribute("data").value());
    EXPECT_EQ(data, data.toUpper());
    EXPECT_TRUE(data.startsWith("789C"));

    // A PNG has no class of its own in a document: it is stored as a BMP of its picture.
    const pugi::xml_node bitmap = XmlFindFirst(jpegElement.parent().next_sibling(), "image");
    EXPECT_STREQ(bitmap.attribute("type").value(), "bitmap");
    EXPECT_FALSE(bitmap.attribute("width"));
    const QByteArray bmp = Inflated(bitmap);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(QImage::fromData(bmp).convertToFormat(QImage::Format_RGB32), pngImage);

    // Read back: the same outline and items; written again: the same bytes, however often.
    Editor b;
    b.load(first);
    EXPECT_TRUE(b.messages.isEmpty());
    EXPECT_EQ(DescribeOutline(b.tree.firstNode()), "Early years+(School- Friends-(Anna-)) Later- -");
    items[items.size() - 5] = Picture("bitmap", bmp, pngImage, 0, 0);
    EXPECT_EQ(Describe(b.pane.items()), Describe(items));
    const QByteArray second = b.save();
    EXPECT_EQ(second, first);

    Editor c;
    c.load(second);
    EXPECT_EQ(c.save(), first);
}

TEST(WFXml, RunsAndParagraphsCarryTheirStyleNumbersInTheDocument)
{
    Editor e;
    e.load(Wrap("<document><p align=\"justify\"><text>n</text><text b=\"yes\" i=\"yes\">bi</text>"
                "<text u=\"yes\" s=\"yes\" x=\"yes\" b=\"no\">us</text></p><p align=\"Right\"><text>r</text></p>"
                "</document>"));
    QTextBlock block = e.doc.firstBlock();
    EXPECT_EQ(block.blockFormat().intProperty(ParagraphStyleProperty), 3);
    EXPECT_EQ(TWFStyleSheet::HorizontalAlignment(block.blockFormat().alignment()), Qt::AlignJustify);
    QList<int> styles;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        styles << it.fragment().charFormat().intProperty(TextStyleProperty);
    EXPECT_EQ(styles, QList<int>({0, 12, 3}));
    // Attribute and value names of alignment are read without regard to case.
    EXPECT_EQ(block.next().blockFormat().intProperty(ParagraphStyleProperty), 2);
    EXPECT_EQ(TWFStyleSheet::HorizontalAlignment(block.next().blockFormat().alignment()), Qt::AlignRight);

    // Fonts are not stored: a run in another font, size and colour comes back in the body font with its bits.
    Editor w;
    QTextCursor cursor(&w.doc);
    QTextCharFormat foreign;
    foreign.setFontFamilies({"Courier"});
    foreign.setFontPointSize(20);
    foreign.setForeground(Qt::red);
    foreign.setFontWeight(QFont::Bold);
    cursor.insertText("big red", foreign);
    // An editor command that makes text italic without touching the style number still counts.
    cursor.insertText(" plain", w.styles.CharFormat(0));
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 5);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    cursor.mergeCharFormat(italic);
    const QByteArray saved = w.save();
    EXPECT_TRUE(saved.contains("<text b=\"yes\">big red</text><text> </text><text i=\"yes\">plain</text>"))
        << saved.constData();

    Editor r;
    r.load(saved);
    const QTextCharFormat back = r.doc.firstBlock().begin().fragment().charFormat();
    EXPECT_EQ(back.intProperty(TextStyleProperty), 8);
    EXPECT_EQ(back.fontFamilies().toStringList(), QStringList({"Times New Roman"}));
    EXPECT_EQ(back.fontPointSize(), 11);
    EXPECT_EQ(back.foreground().color(), QColor(Qt::black));
}

TEST(WFXml, ReadingRulesForNamesAndOpenState)
{
    Editor e;
    e.load("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"
           "<AnyRoot><OUTLINE>"
           "<item>absent<item>c</item></item><item open=\"yes\">yes<item>c</item></item>"
           "<item open=\"\">empty<item>c</item></item><item open=\"no\">no<item>c</item></item>"
           "<item open=\"NO\">NO<item>c</item></item><item open=\"Yes\">Yes<item>c</item></item>"
           "<Item>ignored</Item><item>Parent text<item>child text</item></item>"
           "</OUTLINE><Document>"
           "<p><text>one</text><Text>ignored</Text></p><P align=\"right\"><text>two</text></P>"
           "<p><other><text>nested</text></other></p>"
           "</Document></AnyRoot>");
    EXPECT_EQ(DescribeOutline(e.tree.firstNode()),
              "absent+(c+) yes+(c+) empty+(c+) no-(c+) NO-(c+) Yes-(c+) Parent text+(child text+)");
    // "P" is no paragraph, but what it holds is still read, in paragraph style 0; "Text" is not a run.
    EXPECT_EQ(Describe(e.pane.items()), QStringList({"P para0 text0 [one]", "P para0 text0 [two]", "P para0 text0 [nested]"}));
}

TEST(WFXml, BreaksAreWrittenWhereTheyBelongAndReadAsMarks)
{
    Editor e;
    e.load(Wrap("<document><p><text>a</text><br/><text>b</text><br/><text/><br/><text>c</text></p>"
                "<pagebreak/><p align=\"center\"><text>d</text></p><pagebreak/><hr/><br/><p><text>e</text></p>"
                "<hr/><hr/><p><text/></p><pagebreak/></document>"));
    EXPECT_EQ(Describe(e.pane.items()),
              QStringList({"P para0 text0 [a]", "br para0 text0 [b]", "br para0 text0 []", "br para0 text0 [c]",
                           "P+pb para1 text0 [d]", "P+pb para0 rule", "P para0 text0 [e]", "P para0 rule",
                           "P para0 rule", "P para0 text0 []"}));
    EXPECT_EQ(e.doc.firstBlock().text(), QStringLiteral("a\u2028b\u2028\u2028c"));
    EXPECT_TRUE(e.doc.firstBlock().next().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_TRUE(e.doc.firstBlock().next().next().blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));

    const QByteArray saved = e.save();
    EXPECT_TRUE(saved.contains("<document><p><text>a</text><br/><text>b</text><br/><text/><br/><text>c</text></p>"
                               "<pagebreak/><p align=\"center\"><text>d</text></p><pagebreak/><hr/><p><text>e</text></p>"
                               "<hr/><hr/><p><text/></p></document>"))
        << saved.constData();
}

TEST(WFXml, NothingTypedIntoTheEditorIsLost)
{
    Editor e;
    e.load(Wrap("<document><p><text>one</text></p><hr/><p><image type=\"jpeg\" data=\"" +
                Hex(Encoded(TestImage(8, 8), "JPEG")) + "\"/></p></document>"));
    EXPECT_FALSE(e.doc.isUndoAvailable()); // a freshly read document has nothing to undo
    const QTextBlock ruleBlock = e.doc.firstBlock().next();
    ASSERT_TRUE(ruleBlock.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
    // Text typed into a rule's paragraph follows the rule as a paragraph of its own.
    QTextCursor cursor(ruleBlock);
    cursor.insertText("typed on the rule");
    EXPECT_TRUE(e.doc.isUndoAvailable());
    const QByteArray saved = e.save();
    EXPECT_TRUE(saved.contains("<p><text>one</text></p><hr/><p><text>typed on the rule</text></p><p><image"))
        << saved.constData();

    // Reading another document drops the pictures of the last one.
    const QString oldPicture = e.doc.lastBlock().begin().fragment().charFormat().toImageFormat().name();
    ASSERT_TRUE(e.doc.resource(QTextDocument::ImageResource, QUrl(oldPicture)).isValid());
    e.load(Wrap("<document/>"));
    EXPECT_FALSE(e.doc.resource(QTextDocument::ImageResource, QUrl(oldPicture)).isValid());
    EXPECT_FALSE(e.doc.resource(PictureDataResource, TWFRichPane::PictureDataUrl(oldPicture)).isValid());
}

TEST(WFXml, TextOutsideWindows1252AndForbiddenCharactersAreHandledWithoutLoss)
{
    Editor e;
    const QString typed = QStringLiteral("€ é Ж ") + Emoji + QStringLiteral(" a") + QChar(0x7) + QStringLiteral("b");
    e.pane.appendItem(Para(typed));
    TWFOutlineTree::setText(e.tree.addNode(nullptr), QStringLiteral("Ж") + QChar(0x1) + Emoji);
    const QByteArray saved = e.save();
    EXPECT_TRUE(saved.contains("\x80 \xE9 &#x0416; &#x1F600; ab")) << saved.constData();

    Editor r;
    r.load(saved);
    EXPECT_EQ(Describe(r.pane.items()), QStringList({QStringLiteral("P para0 text0 [€ é Ж ") + Emoji + " ab]"}));
    EXPECT_EQ(TWFOutlineTree::text(r.tree.firstNode()), QStringLiteral("Ж") + Emoji);
}

TEST(WFXml, DamagedPicturesAreReportedAndDropped)
{
    const QString jpegHex = Hex(Encoded(TestImage(8, 8), "JPEG"));
    struct Case {
        const char *name;
        QString image;
        const char *message;
    };
    const Case cases[] = {
        {"odd number of digits", "<image type=\"jpeg\" data=\"789C0\"/>", MsgPictureDecompressError},
        {"not hexadecimal", "<image type=\"jpeg\" data=\"78ZZ\"/>", MsgPictureDecompressError},
        {"not a zlib stream", "<image type=\"jpeg\" data=\"DEADBEEF\"/>", MsgPictureDecompressError},
        {"truncated stream", "<image type=\"jpeg\" data=\"" + jpegHex.left(jpegHex.size() / 2) + "\"/>",
         MsgPictureDecompressError},
        {"bytes that are no picture", "<image type=\"jpeg\" data=\"" + Hex("hello") + "\"/>", MsgPictureLoadError},
        {"bitmap that is no picture", "<image data=\"" + Hex("BMxxxx") + "\"/>", MsgPictureLoadError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        e.load(Wrap("<document><p><text>before</text>" + c.image + "<text b=\"yes\">after</text></p></document>"));
        EXPECT_EQ(e.messages, QStringList({QString::fromLatin1(c.message)}));
        EXPECT_EQ(Describe(e.pane.items()), QStringList({"P para0 text0 [before]", "- para0 text8 [after]"}));
    }

    // Sizes that are not numbers leave 0; a good picture next to a damaged one is kept.
    Editor e;
    e.load(Wrap("<document><p><image type=\"JPEG\" width=\"12px\" height=\"-\" data=\"" + jpegHex +
                "\"/></p></document>"));
    EXPECT_TRUE(e.messages.isEmpty());
    ASSERT_EQ(e.pane.items().size(), 1);
    EXPECT_EQ(e.pane.items()[0].Picture.Type, "jpeg");
    EXPECT_EQ(e.pane.items()[0].Width, 0);
    EXPECT_EQ(e.pane.items()[0].Height, 0);
}

TEST(WFXml, MetafilesAndEmptyPicturesComeBackUnchanged)
{
    const QByteArray wmf = QByteArray("\xD7\xCD\xC6\x9A", 4) + QByteArray(60, '\x11');
    const QString element = "<image type=\"metafile\" width=\"100\" height=\"50\" data=\"" + Hex(wmf) + "\"/>";
    Editor e;
    e.load(Wrap("<document><p>" + element + "<image type=\"jpeg\"/></p></document>"));
    EXPECT_TRUE(e.messages.isEmpty());
    const QList<TWFPaneItem> items = e.pane.items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].Picture.Type, "metafile");
    EXPECT_EQ(items[0].Picture.Data, wmf);
    // Metafiles cannot be drawn here: the pane shows a placeholder of the stored display size, which is
    // never taken for the picture itself.
    EXPECT_TRUE(items[0].Picture.Image.isNull());
    const QTextImageFormat shown = e.doc.firstBlock().begin().fragment().charFormat().toImageFormat();
    EXPECT_EQ(e.doc.resource(QTextDocument::ImageResource, QUrl(shown.name())).value<QImage>().size(), QSize(100, 50));
    EXPECT_EQ(items[1].Picture.Type, "jpeg");
    EXPECT_TRUE(items[1].Picture.Data.isEmpty());

    const QByteArray saved = e.save();
    EXPECT_TRUE(saved.contains(("<p>" + element + "<image type=\"jpeg\"/></p>").toLatin1())) << saved.constData();
    EXPECT_TRUE(e.messages.isEmpty());
}

TEST(WFXml, AppendKeepsWhatThePaneHadAndLeavesTheOutline)
{
    Editor e;
    e.load(Wrap("<outline><item>kept</item></outline><document><p align=\"center\"><text>first</text></p></document>"));
    const QString jpegHex = Hex(Encoded(TestImage(8, 8), "JPEG"));
    e.append(Wrap("<outline><item>not read</item></outline><document><p><text>second</text></p><hr/>"
                  "<p><image type=\"jpeg\" data=\"" + jpegHex + "\"/></p></document>"));
    e.append(Wrap("<outline/>")); // no document: nothing
    EXPECT_EQ(DescribeOutline(e.tree.firstNode()), "kept+");
    const QStringList items = Describe(e.pane.items());
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.mid(0, 3), QStringList({"P para1 text0 [first]", "P para0 text0 [second]", "P para0 rule"}));
    EXPECT_TRUE(items[3].startsWith("P para0 pic jpeg"));
    // A break pending at the start of an appended document continues the pane's last paragraph.
    e.append(Wrap("<document><p><text>x</text></p></document>"));
    e.append(Wrap("<document><br/><p><text>y</text></p></document>"));
    EXPECT_EQ(Describe(e.pane.items()).mid(4), QStringList({"P para0 text0 [x]", "br para0 text0 [y]"}));

    // Appending to an empty pane fills its first paragraph.
    Editor p;
    p.xml.Organizer = nullptr;
    p.append(Wrap("<document><p><text>only</text></p></document>"));
    EXPECT_EQ(p.doc.blockCount(), 1);
    EXPECT_EQ(Describe(p.pane.items()), QStringList({"P para0 text0 [only]"}));
}

TEST(WFXml, LoadFailuresLeaveEverythingAsItWas)
{
    Editor e;
    e.load(Wrap("<outline><item>mine</item></outline><document><p><text>body</text></p></document>"));
    const QByteArray before = e.save();
    QString deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<item>";
    for (const QByteArray &bad : {QByteArray("<wfxml><document><p></document></wfxml>"),
                                  Wrap("<outline>" + deep + "</outline>")}) {
        EXPECT_THROW(e.load(bad), EXmlError);
        EXPECT_EQ(e.save(), before);
    }
    EXPECT_NO_THROW(e.load(QByteArray())); // no root: nothing read, nothing cleared
    EXPECT_EQ(e.save(), before);

    Editor fresh;
    fresh.load(QByteArray());
    const QByteArray empty = fresh.save();
    EXPECT_TRUE(empty.endsWith("<wfxml><outline/><document/></wfxml>")) << empty.constData();
    EXPECT_FALSE(HasContent(empty));
    EXPECT_FALSE(HasContent(QByteArray()));

    // The publisher's own component: only a pane, so only the body is written.
    Editor publisher;
    publisher.xml.Organizer = nullptr;
    EXPECT_TRUE(publisher.save().endsWith("<wfxml><document/></wfxml>"));
}

TEST(WFXml, ContentTestCountsElementsAndRealText)
{
    struct Case {
        QByteArray xml;
        bool content;
    };
    const Case cases[] = {
        {Wrap("<document><pagebreak/></document>"), true},
        {Wrap("<document/>"), false},
        {Wrap("<document>\n  \t</document>"), false},
        {Wrap("<document>words</document>"), true},
        {Wrap("<outline><item>x</item></outline>"), false},
        {Wrap("<x><DOCUMENT><p/></DOCUMENT></x>"), true},                         // found depth-first
        {Wrap("<x><document/></x><document><p/></document>"), false},            // only the first one counts
        {"<?xml version=\"1.0\"?>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml.constData());
        EXPECT_EQ(HasContent(c.xml), c.content);
    }
    EXPECT_THROW(HasContent("<wfxml><document>"), EXmlError);
}

TEST(WFXml, BuildsDocumentsFromPlainText)
{
    struct Case {
        QString outline, body;
        QByteArray expected; // the saved document after the declaration
    };
    const Case cases[] = {
        {"", "", "<wfxml/>"},
        {"", "one\r\ntwo", "<wfxml><document><p><text>one</text></p><p><text>two</text></p></document></wfxml>"},
        {"a\rb\n", "", "<wfxml><outline visible=\"yes\"><item>a</item><item>b</item></outline></wfxml>"},
        {"x\n\ny", "\n", "<wfxml><outline visible=\"yes\"><item>x</item><item/><item>y</item></outline>"
                          "<document><p><text/></p></document></wfxml>"},
        {"", " \n€", "<wfxml><document><p><text> </text></p><p><text>\x80</text></p></document></wfxml>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.constData());
        const QByteArray built = BuildWfxmlFromText(c.outline, c.body);
        EXPECT_EQ(built, QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n") + c.expected);
    }

    // What a builder writes reads back as such.
    Editor e;
    e.load(BuildWfxmlFromText("point", "first\n\nthird"));
    EXPECT_EQ(DescribeOutline(e.tree.firstNode()), "point+");
    EXPECT_EQ(Describe(e.pane.items()),
              QStringList({"P para0 text0 [first]", "P para0 text0 []", "P para0 text0 [third]"}));
}

TEST(WFXml, BuildsAnOutlineFromAnEventPackTopic)
{
    pugi::xml_document pack;
    XmlLoad(pack, "<pack><topic><title>Topic</title>"
                  "<item><TITLE>First</TITLE><item><title>First.1</title></item></item>"
                  "<item><item><title>only nested</title></item></item>"
                  "<Item><title>ignored</title></Item>"
                  "<item><note>no title</note></item>"
                  "</topic></pack>");
    const QByteArray built = BuildWfxmlOutline(XmlFindFirst(XmlRoot(pack), "topic"));
    EXPECT_TRUE(built.endsWith("<wfxml><outline visible=\"yes\"><item>First<item>First.1</item></item>"
                               "<item>only nested<item>only nested</item></item><item/></outline></wfxml>"))
        << built.constData();
    EXPECT_TRUE(BuildWfxmlOutline(pugi::xml_node()).endsWith("<wfxml/>"));
}

TEST(WFXml, SaveToFileWritesTheSameDocument)
{
    Editor e;
    e.load(BuildWfxmlFromText("o", "b"));
    QTemporaryDir dir;
    const QString path = dir.filePath("topic.wfxml");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(10000, 'z'));
    old.close();
    e.xml.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), e.save());
    EXPECT_THROW(e.xml.SaveToFile(dir.filePath("missing/folder/x.wfxml")), EXmlError);
}

TEST(WFXml, APicturesStoredStreamIsWrittenBackAsItCame)
{
    // A stream made at another compression level (header 78 DA) is kept, not recompressed at level 6.
    const QByteArray jpeg = Encoded(TestImage(16, 16), "JPEG");
    QByteArray packed(static_cast<qsizetype>(compressBound(static_cast<uLong>(jpeg.size()))), '\0');
    uLongf packedSize = static_cast<uLongf>(packed.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                        reinterpret_cast<const Bytef *>(jpeg.constData()), static_cast<uLong>(jpeg.size()), 9),
              Z_OK);
    packed.truncate(static_cast<qsizetype>(packedSize));
    const QByteArray hex = packed.toHex().toUpper();
    ASSERT_TRUE(hex.startsWith("78DA"));

    Editor e;
    e.load(Wrap("<document><p><image type=\"jpeg\" data=\"" + QString::fromLatin1(hex) + "\"/></p></document>"));
    ASSERT_EQ(e.pane.items().size(), 1);
    EXPECT_EQ(e.pane.items()[0].Picture.Data, jpeg);
    EXPECT_TRUE(e.save().contains("data=\"" + hex + "\""));

    // A picture put into the pane without a stream is compressed at level 6.
    Editor n;
    n.pane.appendItem(Picture("jpeg", jpeg, QImage::fromData(jpeg), 0, 0));
    EXPECT_TRUE(n.save().contains("data=\"" + ZlibDeflate(jpeg).toHex().toUpper() + "\""));
}

TEST(WFXml, APicturePastedFromElsewhereIsStoredAsABitmap)
{
    // A PNG pasted as HTML is neither a JPEG nor a metafile: it is stored as a BMP of its picture.
    const QImage png = TestImage(12, 6);
    Editor e;
    QTextCursor cursor(&e.doc);
    cursor.insertHtml("<p>see <img src=\"data:image/png;base64," + QString::fromLatin1(Encoded(png, "PNG").toBase64()) +
                      "\"></p>");
    const QByteArray saved = e.save();
    pugi::xml_document xml;
    const pugi::xml_node image = XmlFindFirst(Parse(xml, saved), "image");
    ASSERT_TRUE(image) << saved.constData();
    EXPECT_STREQ(image.attribute("type").value(), "bitmap");
    const QByteArray bmp = Inflated(image);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(QImage::fromData(bmp).convertToFormat(QImage::Format_RGB32), png);
}

TEST(WFXml, APictureThatInflatesPastTheCapIsDropped)
{
    // A few hundred KB of hexadecimal that would inflate to more than any picture may hold.
    const QByteArray bomb = ZlibDeflate(QByteArray(WfxmlMaxPictureBytes + 1, '\0'));
    ASSERT_LT(bomb.size(), 1 << 20);
    Editor e;
    e.load(Wrap("<document><p><text>kept</text><image type=\"bitmap\" data=\"" + QString::fromLatin1(bomb.toHex()) +
                "\"/></p></document>"));
    EXPECT_EQ(e.messages, QStringList({QString::fromLatin1(MsgPictureDecompressError)}));
    EXPECT_EQ(Describe(e.pane.items()), QStringList({"P para0 text0 [kept]"}));
}

// A picture the reader would refuse (too large once inflated, or too large for the image reader to
// unpack) is refused by the editor's insert (WfxmlPictureFits) and by the writer, instead of being saved
// without a word and dropped at the next load.
TEST(WFXml, PicturesTheReaderWouldRefuseAreNeverWritten)
{
    QByteArray hugeJpeg = Encoded(TestImage(16, 16), "JPEG"); // its header made to claim 30000 x 30000
    const qsizetype sof = hugeJpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    hugeJpeg[sof + 5] = hugeJpeg[sof + 7] = char(0x75);
    hugeJpeg[sof + 6] = hugeJpeg[sof + 8] = char(0x30);
    const QByteArray pastCap = QByteArray("\xD7\xCD\xC6\x9A", 4) + QByteArray(WfxmlMaxPictureBytes - 3, '\x11');

    struct Case {
        const char *name;
        TWFPicture picture;
        bool tryWriting; // encoding the pasted picture twice would only repeat the same check, slowly
    };
    const Case cases[] = {
        {"jpeg too large to unpack", {"jpeg", hugeJpeg, QImage(), {}}, true},
        {"metafile one byte past the cap", {"metafile", pastCap, QImage(), {}}, true},
        // A 7000 x 6600 picture pasted from elsewhere is stored as a BMP of about 139 MB.
        {"pasted 7000 x 6600", {"bitmap", {}, Filled(7000, 6600), {}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(WfxmlPictureFits(c.picture));
        if (!c.tryWriting)
            continue;
        Editor e;
        e.pane.appendItem(Para("before"));
        e.pane.appendItem(Picture(c.picture.Type, c.picture.Data, c.picture.Image, 0, 0));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        try {
            e.xml.SaveToStream(out);
            ADD_FAILURE() << "written";
        } catch (const EXmlError &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromLatin1(MsgPictureTooLarge));
        }
        EXPECT_TRUE(out.data().isEmpty()) << "nothing is written";
        EXPECT_EQ(e.pane.itemCount(), 2) << "the picture is still in the pane";
    }
}

// Up to the cap, a picture goes out and comes back byte for byte.
TEST(WFXml, PicturesUpToTheCapRoundTrip)
{
    const QByteArray jpeg = Encoded(TestImage(16, 16), "JPEG");
    const QByteArray wmfHeader("\xD7\xCD\xC6\x9A", 4);
    const QByteArray atCap = wmfHeader + QByteArray(WfxmlMaxPictureBytes - wmfHeader.size(), '\x11');
    const TWFPicture pictures[] = {{"jpeg", jpeg, QImage::fromData(jpeg), {}}, {"metafile", atCap, QImage(), {}}};
    for (const TWFPicture &picture : pictures) {
        SCOPED_TRACE(picture.Type.toStdString());
        EXPECT_TRUE(WfxmlPictureFits(picture));
        Editor e;
        e.pane.appendItem(Para("before"));
        e.pane.appendItem(Picture(picture.Type, picture.Data, picture.Image, 0, 0));
        Editor back;
        back.load(e.save());
        EXPECT_TRUE(back.messages.isEmpty()) << back.messages.join(' ').toStdString();
        const QList<TWFPaneItem> items = back.pane.items();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[1].Picture.Type, picture.Type);
        EXPECT_TRUE(items[1].Picture.Data == picture.Data) << "picture bytes differ";
    }
}

// The outline is nested no deeper than the reader accepts: a document at the limit is written and read
// back, one level more is refused by the writer as it is by the reader.
TEST(WFXml, OutlineDepthIsOneLimitForWriterReaderAndPane)
{
    const auto chain = [](TWFOutlineTree &tree, int levels) {
        QStandardItem *node = nullptr;
        for (int level = 1; level <= levels; ++level) {
            node = tree.addNode(node);
            TWFOutlineTree::setText(node, QString::number(level));
        }
        return node; // the deepest
    };
    const auto depthOf = [](QStandardItem *node) {
        int depth = 0;
        for (; node; node = TWFOutlineTree::firstChild(node))
            ++depth;
        return depth;
    };

    Editor atLimit;
    QStandardItem *deepest = chain(atLimit.tree, WfxmlMaxOutlineLevel);
    EXPECT_EQ(WfxmlOutlineLevel(deepest), WfxmlMaxOutlineLevel);
    const QByteArray saved = atLimit.save();
    Editor back;
    back.load(saved);
    EXPECT_EQ(depthOf(back.tree.firstNode()), WfxmlMaxOutlineLevel);

    Editor past;
    chain(past.tree, WfxmlMaxOutlineLevel + 1);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_THROW(past.xml.SaveToStream(out), EXmlError);
    EXPECT_TRUE(out.data().isEmpty());
    QByteArray deeper = saved;
    const QByteArray item = "<item open=\"no\">extra</item>";
    deeper.replace("<item open=\"no\">" + QByteArray::number(WfxmlMaxOutlineLevel) + "</item>",
                   "<item>" + QByteArray::number(WfxmlMaxOutlineLevel) + item + "</item>");
    ASSERT_NE(deeper, saved);
    EXPECT_THROW(back.load(deeper), EXmlError);

    // What the outline pane asks before it adds a child, indents, moves or pastes.
    QStandardItem *top = atLimit.tree.firstNode();
    QStandardItem *sibling = atLimit.tree.addNode(nullptr);
    struct Case {
        const char *name;
        QStandardItem *parent;
        QStandardItem *node;
        bool fits;
    };
    const Case cases[] = {
        {"a new child of the deepest item", deepest, nullptr, false},
        {"a new child one level up", deepest->parent(), nullptr, true},
        {"the whole chain at the top level", nullptr, top, true},
        {"the whole chain indented under a sibling", sibling, top, false},
        {"a leaf indented under a sibling", top, sibling, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WfxmlOutlineFits(c.parent, c.node), c.fits) << c.name;
    EXPECT_EQ(WfxmlOutlineLevel(nullptr), 0);
}

// A topic's document that fails to load is never saved back over the stored one: not by the editor
// that showed nothing, nor by one still showing another topic. Only a deliberate replacement
// (LoadDump) may replace it.
TEST(WFXml, ADocumentThatFailedToLoadIsNeverSavedOver)
{
    QTemporaryDir dir;
    TWFDataFile data;
    data.Open(dir.filePath("Story.wfst"));
    TWFTopic *healthy = data.Topics()->Add("Healthy", nullptr, TFlexDateRange{}, tsNone);
    TWFTopic *damaged = data.Topics()->Add("Damaged", nullptr, TFlexDateRange{}, tsNone);
    ASSERT_TRUE(healthy && damaged);
    healthy->SetDocument(Wrap("<document><p><text>healthy</text></p></document>"));
    const auto storedData = [&](const TWFTopic *topic) {
        return data.Database()->OpenQuery("SELECT Data FROM Topics WHERE ID=?", {topic->ID})->AsBlob(0);
    };

    QByteArray tooDeep = "<wfxml><outline>";
    for (int i = 0; i < XmlMaxDepth; ++i)
        tooDeep += "<item>";
    const QByteArray damages[] = {
        ZlibDeflate(Wrap("<document><p><text>cut off")).left(20), // a stream without its end
        ZlibDeflate(Wrap("<document><p><text>not well-formed</p></document>")),
        ZlibDeflate(tooDeep),
    };
    const qint64 healthyID = healthy->ID;
    const qint64 damagedID = damaged->ID;
    for (const QByteArray &stored : damages) {
        ASSERT_TRUE(data.Database()->Execute("UPDATE Topics SET Data=? WHERE ID=?", {stored, damagedID}));
        for (bool showingAnother : {false, true}) {
            SCOPED_TRACE(showingAnother ? "editor showing another topic" : "fresh editor");
            ASSERT_TRUE(data.Topics()->Load()); // topics that know nothing of earlier failures
            healthy = data.Topics()->FindTopic(healthyID);
            damaged = data.Topics()->FindTopic(damagedID);
            EXPECT_FALSE(damaged->DocumentUnreadable());
            Editor e;
            if (showingAnother)
                e.xml.LoadFromTopic(*healthy);
            EXPECT_ANY_THROW(e.xml.LoadFromTopic(*damaged));
            EXPECT_TRUE(damaged->DocumentUnreadable());
            EXPECT_THROW(e.xml.SaveToTopic(*damaged), EWFError);
            EXPECT_THROW(damaged->SetDocument(BuildWfxmlFromText({}, "new")), EWFError);
            EXPECT_EQ(storedData(damaged), stored);
            EXPECT_FALSE(healthy->DocumentUnreadable());
        }
    }

    // Loading a dump replaces the document on purpose; from then on it loads and saves as usual.
    QBuffer dump;
    dump.setData(BuildWfxmlFromText("point", "repaired"));
    dump.open(QIODevice::ReadOnly);
    damaged->LoadDump(&dump);
    EXPECT_FALSE(damaged->DocumentUnreadable());
    Editor e;
    e.xml.LoadFromTopic(*damaged);
    EXPECT_EQ(DescribeOutline(e.tree.firstNode()), QStringLiteral("point+"));
    e.pane.appendItem(Para("more"));
    e.xml.SaveToTopic(*damaged);
    Editor again;
    again.xml.LoadFromTopic(*damaged);
    EXPECT_EQ(Describe(again.pane.items()), QStringList({"P para0 text0 [repaired]", "P para0 text0 [more]"}));
}

TEST(WFXml, PicturesThatCannotBeDrawnTakeLittleMemoryAtAnyDisplaySize)
{
    // A few bytes each, at the largest display size a document may give: the placeholders must not hold
    // pixels of that size, or a small document exhausts memory.
    QByteArray body;
    for (int i = 0; i < 40; ++i)
        body += "<image type=\"metafile\" width=\"32767\" height=\"16000\" data=\"" +
                Hex(QByteArray("\xD7\xCD\xC6\x9A", 4)).toLatin1() + "\"/>";
    Editor e;
    e.load(Wrap("<document><p>" + QString::fromLatin1(body) + "</p></document>"));
    ASSERT_EQ(e.pane.items().size(), 40);
    const QTextImageFormat shown = e.doc.firstBlock().begin().fragment().charFormat().toImageFormat();
    EXPECT_EQ(shown.width(), 32767);
    EXPECT_EQ(shown.height(), 16000);
    const QImage placeholder = e.doc.resource(QTextDocument::ImageResource, QUrl(shown.name())).value<QImage>();
    EXPECT_EQ(placeholder.size(), QSize(256, 125)); // the shape, not the size
}
