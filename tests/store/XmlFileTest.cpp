/*
 * Tests the XML helpers mostly through save-and-load round trips. A helper writes one string both
 * as element text and as an attribute value, and another loads the bytes and reads the element
 * text back. The cases cover windows-1252 output with references for other characters, whitespace
 * kept and forbidden characters dropped, reading by declared or detected encoding, rejection of
 * malformed or too-deep input, case-insensitive lookup, and the writer's checks on names and
 * depth. Load and save failures both surface as EXmlError.
 */
#include "store/XmlFile.h"

#include <gtest/gtest.h>

namespace {

// Writes the text twice, as the content of t and, through XmlUtf8, as attribute v of a, so one
// save checks both the content escaping and the attribute escaping.
QByteArray SaveWithText(const QString &text)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("r");
    XmlSetElementText(root.append_child("t"), text);
    root.append_child("a").append_attribute("v").set_value(XmlUtf8(text).c_str());
    return XmlSave(doc);
}

// Returns the own text of the first element named element below the root; a load error propagates,
// so a broken case fails its test.
QString TextOf(const QByteArray &bytes, const char *element = "t")
{
    pugi::xml_document doc;
    XmlLoad(doc, bytes);
    return XmlElementText(XmlFindFirst(XmlRoot(doc), element));
}

// Builds depth nested empty e elements, e.g. depth 2 gives "<e><e></e></e>", to probe the
// XmlMaxDepth boundary.
QString Nested(int depth)
{
    QString s;
    for (int i = 0; i < depth; ++i)
        s += QStringLiteral("<e>");
    for (int i = 0; i < depth; ++i)
        s += QStringLiteral("</e>");
    return s;
}

} // namespace

TEST(XmlFile, WritesWindows1252WithReferencesForEverythingElse)
{
    // Mixes characters inside and outside windows-1252, one code point that QString stores as a
    // surrogate pair, and markup characters that must be escaped.
    const QString text = QStringLiteral("€ é Ж ") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" <&> \"q\"");
    const QByteArray bytes = SaveWithText(text);

    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"));
    // Characters windows-1252 has are written as raw single bytes; the others become one
    // hexadecimal reference each.
    EXPECT_TRUE(bytes.contains("\x80 \xE9 &#x0416; &#x1F600;")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("&#xD83D;")); // one reference per code point, never surrogate halves
    // 0xC3 is the UTF-8 lead byte of é, so finding it means the text went out as UTF-8.
    for (const char c : bytes)
        EXPECT_NE(static_cast<unsigned char>(c), 0xC3) << "UTF-8 leaked into the windows-1252 output";

    EXPECT_EQ(TextOf(bytes), text);
    pugi::xml_document doc;
    XmlLoad(doc, bytes);
    EXPECT_EQ(XmlToQString(XmlFindFirst(XmlRoot(doc), "a").attribute("v").value()), text);
}

TEST(XmlFile, KeepsWhitespaceOnlyTextAndDropsWhatXmlForbids)
{
    struct Case {
        QString written;
        QString readBack;
    };
    // A lone high surrogate stands for no code point, so it cannot be written and must be dropped.
    const QChar loneHigh(char16_t(0xD800));
    // The C0 controls and 0xFFFE are dropped, while the code points 0x81, 0x8D and 0x9D must come
    // back unchanged.
    const Case cases[] = {
        {QStringLiteral(" "), QStringLiteral(" ")},
        {QStringLiteral("\t  "), QStringLiteral("\t  ")},
        {QStringLiteral("  lead and trail  "), QStringLiteral("  lead and trail  ")},
        {QStringLiteral("a") + QChar(1) + QStringLiteral("b") + QChar(0x1F) + QChar(0xFFFE) + QStringLiteral("c"),
         QStringLiteral("abc")},
        {QStringLiteral("x") + loneHigh + QStringLiteral("y"), QStringLiteral("xy")},
        {QString(QChar(0x81)) + QChar(0x8D) + QChar(0x9D), QString(QChar(0x81)) + QChar(0x8D) + QChar(0x9D)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        const QByteArray bytes = SaveWithText(c.written);
        EXPECT_EQ(TextOf(bytes), c.readBack);
    }
}

TEST(XmlFile, ReadsByDeclaredOrDetectedEncoding)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    // ISO-8859-1 is read as windows-1252; undeclared input is read as UTF-8 when it is valid and
    // as windows-1252 otherwise; two surrogate references join into one code point.
    const Case cases[] = {
        {"windows-1252 declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r><t>\x80\xE9\x9F</t></r>",
         QStringLiteral("€éŸ")},
        {"ISO-8859-1 declared reads as windows-1252", "<?xml version='1.0' encoding='ISO-8859-1'?><r><t>\xE9</t></r>",
         QStringLiteral("é")},
        {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><t>\xE2\x82\xAC\xC3\xA9</t></r>",
         QStringLiteral("€é")},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF<r><t>\xC3\xA9</t></r>", QStringLiteral("é")},
        {"no declaration, valid UTF-8", "<r><t>\xC3\xA9</t></r>", QStringLiteral("é")},
        {"no declaration, windows-1252", "<r><t>\xE9t\xE9</t></r>", QStringLiteral("été")},
        {"references", "<r><t>&#x20AC;&#233;&#x1F600;</t></r>", QStringLiteral("€é") + QString::fromUcs4(U"\U0001F600")},
        {"surrogate pair written as two references", "<r><t>&#xD83D;&#xDE00;</t></r>",
         QString::fromUcs4(U"\U0001F600")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOf(c.bytes), c.text);
    }
}

TEST(XmlFile, RefusesBadAndTooDeepDocumentsAndAcceptsEmptyOnes)
{
    pugi::xml_document doc;
    // Input with no element loads without throwing and leaves no root element.
    for (const QByteArray &empty : {QByteArray(), QByteArray("  \n"), QByteArray("<?xml version=\"1.0\"?>\n<!-- -->")}) {
        EXPECT_NO_THROW(XmlLoad(doc, empty));
        EXPECT_FALSE(XmlRoot(doc));
    }
    // A failed load throws and leaves doc with no root element.
    for (const QByteArray &bad : {QByteArray("<r><t></r>"), QByteArray("hello")}) {
        SCOPED_TRACE(bad.constData());
        EXPECT_THROW(XmlLoad(doc, bad), EXmlError);
        EXPECT_FALSE(XmlRoot(doc));
    }
    // Exactly XmlMaxDepth levels load, one more throws, and input far past the limit throws the
    // same error.
    EXPECT_NO_THROW(XmlLoad(doc, Nested(XmlMaxDepth).toUtf8()));
    EXPECT_THROW(XmlLoad(doc, Nested(XmlMaxDepth + 1).toUtf8()), EXmlError);
    EXPECT_THROW(XmlLoad(doc, Nested(100000).toUtf8()), EXmlError);
}

TEST(XmlFile, FindsTheFirstElementDepthFirstIgnoringCaseAndReadsOwnTextOnly)
{
    pugi::xml_document doc;
    XmlLoad(doc, "<root><a><TITLE>inner</TITLE></a><title>outer</title>"
                 "<item>Own <b>child</b>text<item>x</item>\n  </item></root>");
    const pugi::xml_node root = XmlRoot(doc);
    // The search is depth-first and ignores case, so the nested TITLE wins over the later direct
    // child title.
    EXPECT_EQ(XmlElementText(XmlFindFirst(root, "title")), QStringLiteral("inner"));
    EXPECT_FALSE(XmlFindFirst(XmlFindFirst(root, "title"), "title")); // the element itself is not a candidate
    // XmlChildNoCase looks only at direct children, so it finds the outer element.
    EXPECT_EQ(XmlElementText(XmlChildNoCase(root, "TITLE")), QStringLiteral("outer"));
    EXPECT_FALSE(XmlFindFirst(root, "missing"));
    // Only item's own text nodes count, "Own " and "text"; the text of b and of the nested item is
    // skipped.
    EXPECT_EQ(XmlElementText(XmlChildNoCase(root, "item")), QStringLiteral("Own text"));
}

// Names are plain ASCII in every file the program writes: a name the writer would have to turn into a
// character reference is one no reader accepts, so it is refused before anything is written.
TEST(XmlFile, WriterRefusesNamesNoReaderAccepts)
{
    struct Case {
        const char *element;
        const char *attribute;
        bool written;
    };
    // ASCII names that use _, -, . and : are written. Any non-ASCII name is refused, in or out of
    // windows-1252, as are a leading digit, a space and an empty name.
    const Case cases[] = {
        {"wfxml", "open", true},
        {"_x-1.2:y", "Data_2", true},
        {"caf\xC3\xA9", "v", false},       // é: inside windows-1252
        {"\xE6\x97\xA5", "v", false},      // 日: outside it
        {"item", "na\xC3\xAFve", false},   // ï in an attribute name
        {"item", "\xF0\x9F\x98\x80", false},
        {"9lives", "v", false},
        {"two words", "v", false},
        {"item", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.element << " / " << c.attribute);
        pugi::xml_document doc;
        // The bad names get into the tree here, so the refusal under test is XmlSave's.
        doc.append_child("r").append_child(c.element).append_attribute(c.attribute).set_value("1");
        if (!c.written) {
            EXPECT_THROW(XmlSave(doc), EXmlError);
            continue;
        }
        const QByteArray bytes = XmlSave(doc);
        pugi::xml_document back;
        // ASSERT ends the whole test on failure, because the reads below need a loaded root.
        ASSERT_NO_THROW(XmlLoad(back, bytes));
        EXPECT_STREQ(XmlRoot(back).first_child().name(), c.element);
        EXPECT_STREQ(XmlRoot(back).first_child().first_attribute().name(), c.attribute);
    }
}

// The writer keeps to the reader's depth limit: what it writes, the reader takes back.
TEST(XmlFile, WriterKeepsToTheReadersDepth)
{
    for (int depth : {XmlMaxDepth, XmlMaxDepth + 1}) {
        pugi::xml_document doc;
        // Starting from the document node makes depth the total element nesting, counted the same
        // way as in Nested.
        pugi::xml_node node = doc;
        for (int i = 0; i < depth; ++i)
            node = node.append_child("e");
        if (depth > XmlMaxDepth) {
            EXPECT_THROW(XmlSave(doc), EXmlError);
            continue;
        }
        pugi::xml_document back;
        EXPECT_NO_THROW(XmlLoad(back, XmlSave(doc)));
    }
}
