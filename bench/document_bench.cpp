// Loading and saving a topic document with pictures, against Qt's own HTML route for the same content.
//
// The document: 200 paragraphs of mixed runs and five JPEG pictures of about 200 KB each, shown at their own
// size. Both load routes end with the pane laid out (which is when Qt's HTML route decodes its pictures), so
// each does the same work before the document can be shown.

#include "store/WFXml.h"

#include "BenchPictures.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

constexpr int ParagraphCount = 200;
constexpr int PictureCount = 5;
constexpr qsizetype PictureBytes = 200 * 1024;

QByteArray MakeJpeg(quint32 seed)
{
    return BenchPhotoJpeg(seed, PictureBytes);
}

QString ParagraphText(int i)
{
    return QStringLiteral("Paragraph %1 tells of the summer we spent at the lake, the long evenings on the porch, "
                          "the boat that leaked and the neighbours who always came by with something from the "
                          "garden. It was the year everything changed, and nobody noticed at the time.")
        .arg(i);
}

struct Fixture {
    QByteArray wfxml;
    QString html;

    Fixture()
    {
        TWFStyleSheet styles;
        BuildStyles(styles, TWFConfig(nullptr), false);
        QTextDocument doc;
        TWFRichPane pane(&doc, &styles);
        TWFXml xml;
        xml.Composer = &pane;

        html = QStringLiteral("<html><body>");
        const char *alignNames[4] = {"left", "center", "right", "justify"};
        for (int i = 0; i < ParagraphCount; ++i) {
            const int para = i % 4;
            TWFPaneItem lead;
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
            if (i % (ParagraphCount / PictureCount) == 0) {
                const QByteArray jpeg = MakeJpeg(static_cast<quint32>(i) + 1);
                TWFPaneItem picture;
                picture.Kind = TWFItemKind::Picture;
                picture.LineMark = TWFLineMark::SameLine;
                picture.ParaStyle = para;
                picture.Picture = {QStringLiteral("jpeg"), jpeg, QImage::fromData(jpeg)};
                pane.appendItem(picture);
                html += QStringLiteral("<img src=\"data:image/jpeg;base64,%1\">").arg(QString::fromLatin1(jpeg.toBase64()));
            }
            html += QStringLiteral("</p>");
        }
        html += QStringLiteral("</body></html>");

        QBuffer out(&wfxml);
        out.open(QIODevice::WriteOnly);
        xml.SaveToStream(out);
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
    TWFStyleSheet styles;
    BuildStyles(styles, TWFConfig(nullptr), false);
    for (auto _ : state) {
        QTextDocument doc;
        TWFRichPane pane(&doc, &styles);
        QStandardItemModel model;
        TWFOutlineTree tree(&model);
        TWFXml xml;
        xml.Composer = &pane;
        xml.Organizer = &tree;
        QBuffer in;
        in.setData(f.wfxml);
        in.open(QIODevice::ReadOnly);
        xml.LoadFromStream(in);
        benchmark::DoNotOptimize(doc.size());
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

void BM_SaveWfxml(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    TWFStyleSheet styles;
    BuildStyles(styles, TWFConfig(nullptr), false);
    QTextDocument doc;
    TWFRichPane pane(&doc, &styles);
    TWFXml xml;
    xml.Composer = &pane;
    QBuffer in;
    in.setData(f.wfxml);
    in.open(QIODevice::ReadOnly);
    xml.LoadFromStream(in);
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        xml.SaveToStream(out);
        benchmark::DoNotOptimize(bytes.data());
    }
}

// The first save after pictures were inserted: each picture is compressed once.
void BM_SaveWfxmlNewPictures(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    TWFStyleSheet styles;
    BuildStyles(styles, TWFConfig(nullptr), false);
    QTextDocument source;
    TWFRichPane loaded(&source, &styles);
    TWFXml reader;
    reader.Composer = &loaded;
    QBuffer in;
    in.setData(f.wfxml);
    in.open(QIODevice::ReadOnly);
    reader.LoadFromStream(in);
    QTextDocument doc;
    TWFRichPane pane(&doc, &styles);
    for (TWFPaneItem item : loaded.items()) {
        item.Picture.Compressed.clear();
        pane.appendItem(item);
    }
    TWFXml xml;
    xml.Composer = &pane;
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        xml.SaveToStream(out);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_SaveHtml(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    QTextDocument doc;
    doc.setHtml(f.html);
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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
