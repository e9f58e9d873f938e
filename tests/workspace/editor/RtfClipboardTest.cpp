// The pane's clipboard, rich-text side: pasted RTF, HTML and text reach the pane only as the style
// sheet's styles, and copying offers RTF from our writer beside plain text.
#include "RichPaneFixture.h"
#include "common/RtfFixtures.h"

#include "store/WFXml.h"
#include "workspace/editor/EditorInsert.h"
#include "workspace/editor/RtfClipboard.h"
#include "workspace/editor/RtfReader.h"

#include <QBuffer>
#include <QMimeData>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <set>
#include <string>

using namespace panefixture;
using namespace rtffixtures;

namespace {

// Every element name of a saved topic document.
std::set<std::string> ElementNames(const QByteArray &Xml)
{
    // A parse failure fails the test through EXPECT_TRUE, but the walk below still runs over
    // whatever loaded.
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(Xml.constData(), size_t(Xml.size())));
    std::set<std::string> names;
    // traverse calls for_each for every node below the document. Returning true keeps the walk
    // going, and only element nodes are recorded, so text and attribute content never add names.
    struct Walker : pugi::xml_tree_walker {
        std::set<std::string> *names;
        bool for_each(pugi::xml_node &node) override
        {
            if (node.type() == pugi::node_element)
                names->insert(node.name());
            return true;
        }
    } walker;
    // Must be set before traverse, because for_each writes through it.
    walker.names = &names;
    doc.traverse(walker);
    return names;
}

class RtfClipboardTest : public ::testing::Test
{
protected:
    TPaneFixture f;

    void paste(const QMimeData &mime, int position)
    {
        QTextCursor c = f.cursorAt(position);
        EXPECT_TRUE(InsertRichMime(*f.Pane, c, &mime));
    }
    // Only the sheet's sixteen text styles (in the body font) and four alignments are in the pane.
    void expectOnlySheetStyles()
    {
        // The family of text style 0 is taken as the body font. Every text fragment must carry it,
        // whatever its style number.
        const QString family = f.Styles.TextStyles.at(0).Font.Name;
        for (QTextBlock b = f.Document.begin(); b.isValid(); b = b.next()) {
            // The paragraph style is a custom block property. Each of the four styles fixes one
            // alignment, so pasted justify or centring must arrive as one of them.
            const int para = b.blockFormat().intProperty(ParagraphStyleProperty);
            EXPECT_TRUE(para >= 0 && para < 4);
            EXPECT_EQ(b.blockFormat().alignment(), f.Styles.ParaAlignment(para));
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat cf = it.fragment().charFormat();
                // Pictures carry an image format and no text style.
                if (cf.isImageFormat())
                    continue;
                ASSERT_TRUE(cf.hasProperty(TextStyleProperty)) << it.fragment().text().toStdString();
                const int style = cf.intProperty(TextStyleProperty);
                EXPECT_TRUE(style >= 0 && style < 16);
                EXPECT_EQ(cf.fontFamilies().toStringList().value(0), family) << it.fragment().text().toStdString();
                EXPECT_EQ(cf.fontPointSize(), f.Styles.CharFormat(style).fontPointSize());
                // A foreground colour may stay only if it equals the style's own, so a pasted
                // colour such as the red heading must be gone.
                EXPECT_FALSE(cf.hasProperty(QTextFormat::ForegroundBrush) &&
                             cf.foreground() != f.Styles.CharFormat(style).foreground());
            }
        }
    }
    // Saves the pane to memory in the program's XML topic form. Composer must point at the pane
    // before SaveToStream.
    QByteArray saved()
    {
        TWFXml xml;
        xml.Composer = f.Pane.get();
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        xml.SaveToStream(b);
        return b.data();
    }
};

TEST_F(RtfClipboardTest, PastedContentReachesThePaneOnlyAsTheSheetsStyles)
{
    QMimeData rtf;
    rtf.setData(QStringLiteral("text/rtf"), WordDocument());
    QMimeData richtext;
    richtext.setData(QStringLiteral("text/richtext"), LibreOfficeDocument());
    QMimeData html;
    html.setHtml(QStringLiteral("<h1 style='color:red'>Head</h1><p style='text-align:justify'><span "
                                "style='font-family:Courier;font-size:40pt;background:yellow'>big <b>bold</b></span></p>"));
    QMimeData text;
    text.setText(QStringLiteral("one\ntwo"));
    f.setParagraphs({QStringLiteral("Start end")});
    // Each paste lands in the document as the earlier pastes left it, so each position counts into
    // text that has already grown.
    paste(rtf, 6);
    paste(richtext, 0);
    paste(html, 3);
    paste(text, 1);
    expectOnlySheetStyles();
    EXPECT_TRUE(f.Pane->items().size() > 20);

    // Any foreign markup that came through a paste would add an element name outside this set.
    const std::set<std::string> vocabulary = {"wfxml", "document", "p", "text", "image", "br", "hr", "pagebreak"};
    for (const std::string &name : ElementNames(saved()))
        EXPECT_TRUE(vocabulary.count(name)) << name;
}

TEST_F(RtfClipboardTest, RtfComesBeforeHtmlAndTextAndPlainTextTakesTheCaretsStyle)
{
    QMimeData all;
    all.setData(QStringLiteral("text/rtf"), "{\\rtf1 {\\i from rtf}}");
    all.setHtml(QStringLiteral("<b>from html</b>"));
    all.setText(QStringLiteral("from text"));
    // RTF is taken first when it parses. When the text/rtf data is not RTF, the HTML is used, and
    // plain text only after both.
    EXPECT_EQ(Describe(MimeDataItems(&all, f.Styles), f.Styles), "|l i'from rtf'");
    all.setData(QStringLiteral("text/rtf"), "not rtf at all");
    EXPECT_EQ(Describe(MimeDataItems(&all, f.Styles), f.Styles), "|l b'from html'");

    QMimeData text;
    text.setText(QStringLiteral("typed\r\nlines"));
    TWFPaneItem bold;
    bold.Text = QStringLiteral("ab");
    bold.TextStyle = 8;
    f.Pane->appendItem(bold);
    f.Pane->format();
    // Plain text inserted at 1 inside the bold 'ab' takes the bold style. 'a' joins 'typed', the
    // CRLF becomes a single paragraph break, and 'lines' joins the 'b' after it.
    paste(text, 1);
    EXPECT_EQ(Describe(f.Pane->items(), f.Styles), "|l b'atyped' |l b'linesb'");
    EXPECT_FALSE(CanInsertRichMime(nullptr));
    QMimeData image;
    image.setImageData(QImage(2, 2, QImage::Format_RGB32));
    // A clipboard holding only an image offers nothing this insert takes.
    EXPECT_FALSE(CanInsertRichMime(&image));
    EXPECT_TRUE(CanInsertRichMime(&all));
}

TEST_F(RtfClipboardTest, CopyOffersRtfAndPlainTextThatPasteBackTheSame)
{
    const QByteArray jpeg = Jpeg(20, 10);
    // The picture's goal size of 600 × 300 twips shows as 40 × 20 pixels, at 15 twips to the
    // pixel.
    const QByteArray rtf = "{\\rtf1\\qc Hello {\\b bold} world\\line next\\par\\pard\\qr{\\pict\\jpegblip\\picwgoal600\\pichgoal300 " +
                           jpeg.toHex() + "} after\\par tail}";
    QTextCursor c = f.cursorAt(0);
    InsertPaneItems(*f.Pane, c, ReadRtf(rtf, f.Styles).Items);
    EXPECT_EQ(Describe(f.Pane->items(), f.Styles), "|c 'Hello ' b'bold' ' world' /'next' |r <jpeg 40x20> ' after' |r 'tail'");

    // From inside "Hello" to inside "after".
    QTextCursor sel = f.cursorAt(2);
    sel.setPosition(f.Document.find(QStringLiteral("after")).selectionStart() + 1, QTextCursor::KeepAnchor);
    std::unique_ptr<QMimeData> mime(RichMimeFromSelection(*f.Pane, sel));
    ASSERT_TRUE(mime);
    EXPECT_TRUE(mime->hasFormat(QStringLiteral("text/rtf")));
    // The plain-text side ends the line break and the paragraph with newlines and leaves out the
    // picture's object character. It reads 'llo bold world', 'next' and then ' a'.
    EXPECT_EQ(mime->text(), QStringLiteral("llo bold world\nnext\n\uFFFC a").remove(QChar(0xFFFC)));

    TPaneFixture other;
    QTextCursor at = other.cursorAt(0);
    EXPECT_TRUE(InsertRichMime(*other.Pane, at, mime.get()));
    const QList<TWFPaneItem> items = other.Pane->items();
    // The copied RTF pastes back with the same alignments, bits, line break, picture size and
    // cut-off ends as the selection.
    EXPECT_EQ(Describe(items, other.Styles), "|c 'llo ' b'bold' ' world' /'next' |r <jpeg 40x20> ' a'");
    for (const TWFPaneItem &item : items) {
        if (item.Kind == TWFItemKind::Picture) {
            EXPECT_EQ(item.Picture.Data, jpeg);
        }
    }

    // A cursor with no selection gives no clipboard data at all.
    EXPECT_EQ(RichMimeFromSelection(*f.Pane, f.cursorAt(3)), nullptr);
}

} // namespace
