// An RTF file (or clipboard RTF) read by the RTF reader and inserted into the middle of a topic's
// rich-text pane, as Insert File and Paste do; the topic is then saved and its document read back, which
// must always succeed: whatever the reader lets in, a topic document can hold.

#include "FuzzAppInit.h"

#include "common/RtfFixtures.h"

#include "store/Config.h"
#include "store/DocumentStyles.h"
#include "store/WFXml.h"
#include "workspace/editor/EditorInsert.h"
#include "workspace/editor/RtfReader.h"
#include "workspace/print/RtfWriter.h"

#include <QBuffer>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

namespace {

struct TPane {
    QTextDocument Document;
    TWFConfig Config{nullptr};
    TWFStyleSheet Styles;
    TWFRichPane Pane{&Document, &Styles};
    TPane() { BuildStyles(Styles, Config, false); }
};

// The seeds: the writers' forms of RTF, and the program's own writer.
void addSeeds(TFuzzSeedList &out)
{
    using namespace rtffixtures;
    out.push_back({QStringLiteral("word.rtf"), WordDocument()});
    out.push_back({QStringLiteral("word97.rtf"), Word97Document()});
    out.push_back({QStringLiteral("wordpad.rtf"), WordPadDocument()});
    out.push_back({QStringLiteral("libreoffice.rtf"), LibreOfficeDocument()});
    out.push_back({QStringLiteral("textedit.rtf"), TextEditDocument()});
    out.push_back({QStringLiteral("charsets.rtf"), CharsetDocument()});

    TPane pane;
    const QList<TWFPaneItem> items = ReadRtf(WordDocument(), pane.Styles).Items;
    for (const TWFPaneItem &item : items)
        pane.Pane.appendItem(item);
    TWFPaneItem rule;
    rule.Kind = TWFItemKind::Rule;
    pane.Pane.appendItem(rule);
    TWFPaneItem emf;
    emf.Kind = TWFItemKind::Picture;
    emf.Picture.Type = QStringLiteral("metafile");
    emf.Picture.Data = Emf();
    pane.Pane.appendItem(emf);
    pane.Pane.format();
    out.push_back({QStringLiteral("own-writer.rtf"), RtfOf(pane.Document, pane.Styles)});
    // With the paper, orientation, margins and page count of a printed book.
    QByteArray paged;
    QBuffer buffer(&paged);
    buffer.open(QIODevice::WriteOnly);
    const TRtfPages pages{QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(30, 12, 15, 25),
                                      QPageLayout::Millimeter),
                          3,
                          {}};
    WriteRtf(pane.Document, pane.Styles, buffer, &pages);
    out.push_back({QStringLiteral("own-writer-paged.rtf"), paged});
}

TFuzzSeeds seeds(addSeeds);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    TPane pane;
    const TRtfReadResult read = ReadRtf(bytes, pane.Styles);
    (void)RtfItemsPlainText(read.Items);

    // Into the middle of a paragraph, between two others.
    TWFPaneItem text;
    text.Text = QStringLiteral("before after");
    pane.Pane.appendItem(text);
    text.Text = QStringLiteral("next");
    pane.Pane.appendItem(text);
    pane.Pane.format();
    QTextCursor cursor(&pane.Document);
    cursor.setPosition(7);
    InsertPaneItems(pane.Pane, cursor, read.Items);

    TWFXml xml;
    xml.Composer = &pane.Pane;
    xml.setMessageHandler([](const QString &) {});
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    try {
        xml.SaveToStream(saved);
    } catch (const EWFError &e) {
        std::fprintf(stderr, "saving the document failed: %s\n", e.what());
        std::abort();
    }
    TPane again;
    TWFXml back;
    back.Composer = &again.Pane;
    back.setMessageHandler([](const QString &) {});
    QBuffer in;
    in.setData(saved.data());
    in.open(QIODevice::ReadOnly);
    try {
        back.LoadFromStream(in);
    } catch (const EWFError &e) {
        std::fprintf(stderr, "the saved document does not read back: %s\n", e.what());
        std::abort();
    }
    return 0;
}
