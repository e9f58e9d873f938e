// Reading RTF into the rich-text pane, against loading the same document from its topic document form
// (TWFXml) in the same run: 200 paragraphs of mixed runs and five JPEG pictures of about 200 KB each, the
// RTF written by the program's own writer. Both routes end with the items in a pane.
//
// Given an .rtf file on the command line it reads that file instead and prints its paragraph and picture
// counts, and with --text the document's plain text (one paragraph a line), so any real RTF file can be
// checked against what a word processor shows:
//     rtf_bench [--text] file.rtf

#include "BenchDocuments.h"
#include "BenchMain.h"
#include "BenchMemory.h"

#include "workspace/editor/RtfReader.h"
#include "workspace/print/RtfWriter.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct Fixture {
    TWFStyleSheet styles;
    QByteArray rtf;
    QByteArray wfxml;

    Fixture()
    {
        BuildStyles(styles, TWFConfig(nullptr), false);
        QTextDocument doc;
        TWFRichPane pane(&doc, &styles);
        for (int i = 0; i < BenchParagraphCount; ++i) {
            TWFPaneItem lead;
            lead.ParaStyle = i % 4;
            lead.TextStyle = TextStyleIndex(fsBold);
            lead.Text = QStringLiteral("Part %1. ").arg(i);
            pane.appendItem(lead);
            TWFPaneItem body;
            body.LineMark = TWFLineMark::SameLine;
            body.Text = QStringLiteral("Paragraph %1 tells of the summer we spent at the lake \u2013 the long evenings "
                                       "on the porch, the boat that leaked and the neighbours who always came by "
                                       "with something from the garden.")
                            .arg(i);
            pane.appendItem(body);
            if (BenchPictureAfter(i)) {
                const QByteArray jpeg = BenchParagraphJpeg(i);
                TWFPaneItem picture;
                picture.Kind = TWFItemKind::Picture;
                picture.LineMark = TWFLineMark::SameLine;
                picture.Picture = {QStringLiteral("jpeg"), jpeg, QImage::fromData(jpeg), {}};
                pane.appendItem(picture);
            }
        }
        pane.format();
        rtf = RtfOf(doc, styles);
        TWFXml xml;
        xml.Composer = &pane;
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
        TBenchOpenedDocument opened(f.styles, f.wfxml);
        benchmark::DoNotOptimize(opened.Document.characterCount());
    }
    state.counters["bytes"] = static_cast<double>(f.wfxml.size());
}

void BM_ReadRtf(benchmark::State &state)
{
    const Fixture &f = TheFixture();
    for (auto _ : state) {
        QTextDocument doc;
        TWFRichPane pane(&doc, &f.styles);
        const TRtfReadResult read = ReadRtf(f.rtf, f.styles);
        for (const TWFPaneItem &item : read.Items)
            pane.appendItem(item);
        pane.format();
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.counters["bytes"] = static_cast<double>(f.rtf.size());
    state.counters["peak_MB"] = static_cast<double>(peakResidentBytes()) / (1024.0 * 1024.0);
}

BENCHMARK(BM_LoadWfxml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond);

// Reads one file and prints what it holds.
int CheckFile(const QString &path, bool text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    TWFStyleSheet styles;
    BuildStyles(styles, TWFConfig(nullptr), false);
    const TRtfReadResult read = ReadRtf(file.readAll(), styles);
    if (!read.IsRtf) {
        std::fprintf(stderr, "%s is not RTF\n", qPrintable(path));
        return 1;
    }
    int paragraphs = 0, pictures = 0;
    for (const TWFPaneItem &item : read.Items) {
        paragraphs += item.LineMark == TWFLineMark::NewParagraph ? 1 : 0;
        pictures += item.Kind == TWFItemKind::Picture ? 1 : 0;
    }
    std::printf("%s: %d paragraphs, %d pictures%s\n", qPrintable(path), paragraphs, pictures,
                read.Complete ? "" : " (damaged: what could be read)");
    if (text)
        std::fputs(RtfItemsPlainText(read.Items).toUtf8().constData(), stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    BenchOffscreenByDefault();
    QGuiApplication app(argc, argv);
    bool text = false;
    QString file;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--text")
            text = true;
        else if (!arg.startsWith("--"))
            file = QString::fromLocal8Bit(arg);
    }
    if (!file.isEmpty())
        return CheckFile(file, text);
    RunBenchmarks(argc, argv);
    return 0;
}
