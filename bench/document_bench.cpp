// Loading and saving a topic document with pictures, against Qt's own HTML route for the same content.
//
// The document: 200 paragraphs of mixed runs and five JPEG pictures of about 200 KB each, shown at their own
// size. Both load routes end with the pane laid out (which is when Qt's HTML route decodes its pictures), so
// each does the same work before the document can be shown.

#include "BenchDocuments.h"
#include "BenchMain.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

// The paragraph number makes each text different.
QString ParagraphText(int i)
{
    return QStringLiteral("Paragraph %1 tells of the summer we spent at the lake, the long evenings on the porch, "
                          "the boat that leaked and the neighbours who always came by with something from the "
                          "garden. It was the year everything changed, and nobody noticed at the time.")
        .arg(i);
}

struct Fixture {
    TWFStyleSheet styles;
    QByteArray wfxml;
    QString html;

    Fixture()
    {
        // Built once and shared by the fixture's pane and by every document the benchmarks open.
        BuildStyles(styles, TWFConfig(nullptr), false);
        QTextDocument doc;
        TWFRichPane pane(&doc, &styles);
        TWFXml xml;
        xml.Composer = &pane;

        // The HTML is built beside the pane items so that both routes carry the same text,
        // alignment, bold runs and pictures.
        html = QStringLiteral("<html><body>");
        const char *alignNames[4] = {"left", "center", "right", "justify"};
        for (int i = 0; i < BenchParagraphCount; ++i) {
            // The same number picks both the paragraph style index and the HTML alignment: 0 to 3
            // pair with left, center, right and justify.
            const int para = i % 4;
            TWFPaneItem lead;
            // The bold lead opens the paragraph and the body continues it on the same line,
            // matching "<b>lead</b>body" in the HTML.
            lead.LineMark = TWFLineMark::NewParagraph;
            lead.ParaStyle = para;
            lead.TextStyle = TextStyleIndex(fsBold);
            lead.Text = QStringLiteral("Part %1. ").arg(i);
            pane.appendItem(lead);
            TWFPaneItem body;
            body.LineMark = TWFLineMark::SameLine;
            body.ParaStyle = para;
            body.Text = ParagraphText(i);
            pane.appendItem(body);
            html += QStringLiteral("<p align=\"%1\"><b>%2</b>%3").arg(QLatin1String(alignNames[para]), lead.Text, body.Text);
            // With 200 paragraphs and five pictures this is true for paragraphs 0, 40, 80, 120 and
            // 160.
            if (BenchPictureAfter(i)) {
                const QByteArray jpeg = BenchParagraphJpeg(i);
                TWFPaneItem picture;
                picture.Kind = TWFItemKind::Picture;
                picture.LineMark = TWFLineMark::SameLine;
                picture.ParaStyle = para;
                // The picture item keeps both the JPEG bytes and the decoded image; the HTML
                // embeds the same bytes as a base64 data URL, about a third larger.
                picture.Picture = {QStringLiteral("jpeg"), jpeg, QImage::fromData(jpeg), {}};
                pane.appendItem(picture);
                html += QStringLiteral("<img src=\"data:image/jpeg;base64,%1\">").arg(QString::fromLatin1(jpeg.toBase64()));
            }
            html += QStringLiteral("</p>");
        }
        html += QStringLiteral("</body></html>");
        // The topic document form of the pane, which BM_LoadWfxml reads and the save benchmarks
        // start from.
        wfxml = SavedWfxml(xml);
    }
};

const Fixture &TheFixture()
{
    static const Fixture fixture;
    return fixture;
}

void BM_LoadWfxml(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    for (auto _ : state) {
        // Made inside the loop, so loading also fills an outline and its making is timed with the
        // load.
        QStandardItemModel model;
        TWFOutlineTree tree(&model);
        TBenchOpenedDocument opened(f.styles, f.wfxml, &tree);
        // Asking for the size lays the document out, as BM_LoadHtml does, which is when the HTML
        // route decodes its pictures.
        benchmark::DoNotOptimize(opened.Document.size());
    }
    state.counters["bytes"] = static_cast<double>(f.wfxml.size());
}

void BM_LoadHtml(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    for (auto _ : state) {
        QTextDocument doc;
        doc.setHtml(f.html);
        benchmark::DoNotOptimize(doc.size());
    }
    state.counters["bytes"] = static_cast<double>(f.html.size());
}

// Each pass writes the whole document again.
void measureSaves(benchmark::State &state, TWFXml &xml)
{
    for (auto _ : state) {
        const QByteArray bytes = SavedWfxml(xml);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_SaveWfxml(benchmark::State &state)
{
    // Loaded once outside the timed loop; each pass then saves the same loaded document.
    TBenchOpenedDocument opened(TheFixture().styles, TheFixture().wfxml);
    measureSaves(state, opened.Xml);
}

// The first save after pictures were inserted: each picture is compressed once.
void BM_SaveWfxmlNewPictures(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    const TBenchOpenedDocument loaded(f.styles, f.wfxml);
    QTextDocument doc;
    TWFRichPane pane(&doc, &f.styles);
    // Items are copied, so clearing their compressed bytes leaves the loaded pane unchanged.
    for (TWFPaneItem item : loaded.Pane.items()) {
        // Without its compressed bytes a picture has only its decoded image, as one just inserted.
        item.Picture.Compressed.clear();
        pane.appendItem(item);
    }
    TWFXml xml;
    xml.Composer = &pane;
    measureSaves(state, xml);
}

void BM_SaveHtml(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    QTextDocument doc;
    doc.setHtml(f.html);
    // Laid out before timing, so the first pass does not pay for the layout.
    doc.size();
    for (auto _ : state) {
        QString html = doc.toHtml();
        benchmark::DoNotOptimize(html.data());
    }
}

BENCHMARK(BM_LoadWfxml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWfxml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWfxmlNewPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveHtml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    BenchOffscreenByDefault();
    // The offscreen platform is chosen first by default, and a GUI application is made before
    // documents are laid out and images decoded.
    QGuiApplication app(argc, argv);
    RunBenchmarks(argc, argv);
    return 0;
}
