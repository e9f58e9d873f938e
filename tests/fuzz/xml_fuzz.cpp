// The XML layer every document goes through: decoding (windows-1252, UTF-8, UTF-16), parsing under the size
// and depth caps, the text helpers, and writing back.

#include "FuzzAppInit.h"

#include "store/Views.h"
#include "store/WFXml.h"
#include "store/XmlFile.h"

#include <QBuffer>
#include <QStandardItemModel>
#include <QTextDocument>

#include <cstdlib>

namespace {

// Walks every element below the node and checks its name and its attributes' names for any byte of
// 0x80 or above. The recursion is as deep as the document, which XmlLoad has already kept within
// its depth cap.
bool namesAreAscii(const pugi::xml_node &node)
{
    for (const char *p = node.name(); *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    for (const pugi::xml_attribute &a : node.attributes())
        for (const char *p = a.name(); *p; ++p)
            if (static_cast<unsigned char>(*p) >= 0x80)
                return false;
    for (const pugi::xml_node &c : node.children())
        if (!namesAreAscii(c))
            return false;
    return true;
}

// Documents the program writes, in each encoding a reader meets.
void addSeeds(TFuzzSeedList &out)
{
    TWFView view;
    view.TitleFilter = tfContains;
    view.TitleFilterText = QStringLiteral("Caf\u00e9 \u20ac <&> \U0001F600");
    const QByteArray viewXml = TWFViews::ViewToXml(view);
    out.push_back({QStringLiteral("view-cp1252.xml"), viewXml});
    QByteArray utf8 = viewXml;
    // Only the declared encoding changes, so the same bytes are also read as UTF-8.
    utf8.replace("windows-1252", "UTF-8");
    out.push_back({QStringLiteral("view-utf8.xml"), utf8});
    out.push_back({QStringLiteral("document.xml"),
                   BuildWfxmlFromText(QStringLiteral("One\nTwo"), QStringLiteral("Body \u00e9\n\tIndented"))});
    // Covers a comment, a doctype, named and numeric character references, CDATA and a processing
    // instruction.
    out.push_back({QStringLiteral("comments.xml"),
                   "<?xml version=\"1.0\"?><!-- c --><!DOCTYPE a><a x='1' y=\"&amp;&#x41;&#65;\"><![CDATA[<z>]]>"
                   "<?pi data?><b/>text</a>"});
    const QString text = QStringLiteral("<a b=\"\u00e9\">\u20ac</a>");
    // A byte order mark of FF FE, then the string's UTF-16 units as they sit in memory, which are
    // little-endian on the usual hosts.
    out.push_back({QStringLiteral("utf16le.xml"),
                   QByteArray("\xFF\xFE") +
                       QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)});
}

TFuzzSeeds seeds(addSeeds);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    pugi::xml_document doc;
    try {
        // Input the loader refuses ends here.
        XmlLoad(doc, FuzzBytes(data, size));
    } catch (const EXmlError &) {
        return 0;
    }
    const pugi::xml_node root = XmlRoot(doc);
    (void)XmlElementText(root);
    (void)XmlFindFirst(doc, "document");
    (void)XmlChildNoCase(root, "outline");
    // Only the root's direct children are converted.
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling())
        (void)XmlToQString(n.value());

    QByteArray saved;
    try {
        saved = XmlSave(doc);
    } catch (const EXmlError &) {
        return 0;
    }
    // Whatever was read and written again reads back (names outside ASCII are the writer's to refuse).
    if (namesAreAscii(doc)) {
        pugi::xml_document again;
        try {
            XmlLoad(again, saved);
        } catch (const EXmlError &) {
            abort();
        }
    }
    return 0;
}
