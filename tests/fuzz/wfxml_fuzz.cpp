// A topic document read into the editor's outline tree and rich-text pane, then written back, as opening and
// saving a topic does.

#include "FuzzAppInit.h"

#include "store/Config.h"
#include "store/DocumentStyles.h"
#include "store/WFXml.h"
#include "store/ZlibStreams.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QStandardItemModel>
#include <QTextDocument>

namespace {

// The parts of one editor. Document, Styles and Model are declared before Pane and Tree, which
// take their addresses, and TWFXml is wired to the pane and the tree in the constructor.
struct TEditorParts {
    QTextDocument Document;
    TWFConfig Config{nullptr};
    TWFStyleSheet Styles;
    TWFRichPane Pane{&Document, &Styles};
    QStandardItemModel Model;
    TWFOutlineTree Tree{&Model};
    TWFXml Xml;

    TEditorParts()
    {
        // Styles are built from a config with no parent before any document is loaded.
        BuildStyles(Styles, Config, false);
        Xml.Composer = &Pane;
        Xml.Organizer = &Tree;
        // Swallows the reader's messages, so damaged input produces no output.
        Xml.setMessageHandler([](const QString &) {});
    }
    // Saves into an in-memory buffer and returns its bytes.
    QByteArray save()
    {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        Xml.SaveToStream(b);
        return b.data();
    }
};

// Encodes the image in the named format into a byte array, for use as a picture's stored data.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// Documents the program's own writer makes: outline and text, styled runs and breaks, and pictures.
void addSeeds(TFuzzSeedList &out)
{
    out.push_back({QStringLiteral("text.wfxml"),
                   BuildWfxmlFromText(QStringLiteral("Childhood\nSchool"), QStringLiteral("First line\nSecond line"))});
    TEditorParts parts;
    QStandardItem *a = parts.Tree.addNode(nullptr);
    TWFOutlineTree::setText(a, QStringLiteral("Point"));
    TWFOutlineTree::setExpanded(a, true);
    TWFOutlineTree::setText(parts.Tree.addNode(a), QStringLiteral("Sub point \u00e9"));

    TWFPaneItem text;
    text.Kind = TWFItemKind::Text;
    text.Text = QStringLiteral("Plain ");
    parts.Pane.appendItem(text);
    text.Text = QStringLiteral("bold");
    text.TextStyle = 1;
    // SameLine keeps "bold" on the line of "Plain "; NewLine puts the next run on a line of its
    // own.
    text.LineMark = TWFLineMark::SameLine;
    parts.Pane.appendItem(text);
    text.Text = QStringLiteral("next line");
    text.LineMark = TWFLineMark::NewLine;
    parts.Pane.appendItem(text);
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Each pair is the type name stored for the picture and the format its bytes are encoded in,
    // so "bitmap" is seeded as both PNG and BMP.
    const std::pair<const char *, const char *> pictures[] = {{"jpeg", "jpeg"}, {"bitmap", "png"}, {"bitmap", "bmp"}};
    for (const auto &[type, format] : pictures) {
        TWFPaneItem picture;
        picture.Kind = TWFItemKind::Picture;
        picture.Picture.Type = QString::fromLatin1(type);
        picture.Picture.Data = encoded(image, format);
        // Both the encoded bytes and the decoded image are set, with a page break before each
        // picture.
        picture.Picture.Image = image;
        picture.PageBreakBefore = true;
        parts.Pane.appendItem(picture);
    }
    TWFPaneItem rule;
    rule.Kind = TWFItemKind::Rule;
    parts.Pane.appendItem(rule);
    // The pane is formatted before saving, just as the fuzz input is formatted after loading.
    parts.Pane.format();
    out.push_back({QStringLiteral("pictures.wfxml"), parts.save()});
}

TFuzzSeeds seeds(addSeeds);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    TEditorParts parts;
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    try {
        parts.Xml.LoadFromStream(in);
    } catch (const EWFError &) {
        return 0;
    }
    parts.Pane.format();
    (void)parts.Pane.items();
    // Saving what was read is what a user does next; the saved document is read again.
    const QByteArray saved = parts.save();
    // A fresh editor reads the saved bytes; an error there is caught and ignored.
    TEditorParts again;
    QBuffer back;
    back.setData(saved);
    back.open(QIODevice::ReadOnly);
    try {
        again.Xml.LoadFromStream(back);
    } catch (const EWFError &) {
    }
    // Loading left the input at its end. It is rewound once for HasDocumentContent and once more
    // before AppendFromStream, because each one reads from the current position.
    in.seek(0);
    try {
        (void)HasDocumentContent(in);
        in.seek(0);
        // Appends the same input onto the document already loaded into these parts.
        parts.Xml.AppendFromStream(in);
    } catch (const EWFError &) {
    }
    return 0;
}
