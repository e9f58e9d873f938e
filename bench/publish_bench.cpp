// Publishing a history to PDF, against Qt's own printing of the same joined document.
//
// The project: 500 generated topics of about 300 words in three paragraphs, 8 categories, every tenth topic
// with a 1600 x 1200 JPEG photograph; or the project named on the command line, whose visible topics (its
// last view, as the main window shows them) are published. Three measurements in the same run:
//   - the whole run from the open project: the history assembled by chapters from the visible rows, laid out
//     in pages and written as PDF;
//   - the PDF step alone: the assembled history laid out and written as PDF;
//   - the yardstick: QTextDocument::print of the same assembled history to a QPdfWriter, its pictures
//     decoded beforehand, as Qt's printing holds them.
// Then the memory the pictures cost: the peak of publishing a book of 100 topics of the same text once with a
// 1600 x 1200 photograph in every fourth topic and once in every topic, as the wizard does it (the history
// assembled, shown in the print preview page by page, and saved as PDF), each from the same ground (what
// freed memory the allocator keeps is given back first). Four times the photographs may cost at most 1.6
// times the peak: pictures are held as their files, not decoded, until a page draws them.
// --keep=FILE.pdf or --keep=FILE.rtf keeps what was written, so the output can be opened with other tools.

#include "BenchMemory.h"
#include "common/ProjectGenerator.h"

#include "store/DataFile.h"
#include "store/WFXml.h"
#include "workspace/main/Main.h"
#include "workspace/print/PrintPreview.h"
#include "workspace/print/Publisher.h"
#include "workspace/print/RVPrintEnhanced.h"
#include "BenchMain.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace {

QString gProject;
QString gKeep;
TfrmMain *gMain = nullptr;

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

struct TTimes {
    double wall = 0;
    double cpu = 0;
};
TTimes gWhole, gPdf, gYardstick;
int gPages = 0, gTopics = 0;
// The peaks of the book with a photograph in every fourth topic and in every topic, in bytes.
long long gPhotosPeak[2] = {0, 0};
// The peak of the whole run, which is measured first: the process's peak when it ends.
long long gWholePeak = 0;
int gPhotos[2] = {0, 0};

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
double wallSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The publisher's document and what writes it, as the wizard holds them.
struct TBook {
    TWFStyleSheet Style;
    QTextDocument Document;
    TWFRichPane Pane{&Document, &Style};
    TWFXml Xml;
    TRVPrintEnhanced Print;

    TBook()
    {
        Document.setUndoRedoEnabled(false);
        Xml.Composer = &Pane;
        Print.setPageSize(QPageSize(QPageSize::A4));
        Print.DocumentTitle = QStringLiteral("History of the Bench");
    }
};

void Assemble(TBook &Book)
{
    TWFDataFile &data = *gMain->DataFile;
    BuildStyles(Book.Style, *data.Config(), true);
    Book.Pane.clear();
    const QList<TPublishChapter> chapters = PublishChapters(true, &gMain->CurrentView(), *data.Categories());
    const TPublishResult result = AssembleHistory(
        Book.Pane, Book.Xml, chapters,
        [](const std::function<bool(TWFTopic *)> &Visit) { gMain->VisitVisibleRows(Visit); }, TPublishSettings{});
    Book.Pane.format();
    gTopics = result.TopicsPublished;
}

bool WritePdf(TBook &Book, const QString &FileName)
{
    Book.Print.AssignSource(&Book.Document, Book.Style);
    Book.Print.FormatPages();
    gPages = Book.Print.PagesCount();
    return Book.Print.WritePDF(FileName);
}

QString OutFile(const char *Name)
{
    return tempDir().filePath(QString::fromLatin1(Name));
}

template <typename F>
void Measure(benchmark::State &state, TTimes &Times, F &&Work)
{
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        const double w0 = wallSeconds(), c0 = cpuSeconds();
        Work();
        wall += wallSeconds() - w0;
        cpu += cpuSeconds() - c0;
    }
    Times.wall = wall / double(state.iterations());
    Times.cpu = cpu / double(state.iterations());
    state.counters["pages"] = gPages;
    state.counters["topics"] = gTopics;
    state.counters["peak_RSS_MB"] = double(peakResidentBytes()) / 1e6;
}

void BM_WholeRun(benchmark::State &state)
{
    Measure(state, gWhole, [&] {
        TBook book;
        Assemble(book);
        if (!WritePdf(book, OutFile("whole.pdf")))
            state.SkipWithError("the PDF could not be written");
    });
    gWholePeak = peakResidentBytes();
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_PdfStep(benchmark::State &state)
{
    TBook book;
    Assemble(book);
    Measure(state, gPdf, [&] {
        if (!WritePdf(book, OutFile("step.pdf")))
            state.SkipWithError("the PDF could not be written");
    });
}
BENCHMARK(BM_PdfStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// The history's pictures decoded, as Qt's own printing draws them (the history holds them as their files).
void DecodePictures(QTextDocument &Document)
{
    for (QTextBlock b = Document.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QUrl name(f.toImageFormat().name());
            const QVariant shown = Document.resource(QTextDocument::ImageResource, name);
            if (shown.userType() != QMetaType::QByteArray)
                continue;
            QBuffer file;
            file.setData(shown.toByteArray());
            file.open(QIODevice::ReadOnly);
            QImageReader reader(&file);
            reader.setAutoTransform(true);
            Document.addResource(QTextDocument::ImageResource, name, reader.read());
        }
}

void BM_YardstickQtPrint(benchmark::State &state)
{
    TBook book;
    Assemble(book);
    DecodePictures(book.Document);
    Measure(state, gYardstick, [&] {
        QPdfWriter writer(OutFile("yardstick.pdf"));
        writer.setPageLayout(book.Print.pageLayout());
        book.Document.print(&writer);
    });
}
BENCHMARK(BM_YardstickQtPrint)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// A project of the bench's text with a photograph in every PictureEvery-th topic.
QString PhotosProject(int PictureEvery)
{
    const QString name = tempDir().filePath(QStringLiteral("photos%1.wfst").arg(PictureEvery));
    TWFDataFile data;
    TProjectOptions options;
    options.Topics = BenchSize(100, 8);
    options.ExtraCategories = 4;
    options.DocumentWords = 300;
    options.PictureEvery = PictureEvery;
    options.PictureSize = QSize(1600, 1200);
    if (!ProjectGenerator::Generate(data, name, options))
        return QString();
    data.Close();
    return name;
}

void BM_PhotosPeak(benchmark::State &state)
{
    const int every[2] = {4, 1};
    const int pages = gPages, topics = gTopics;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            state.PauseTiming();
            const QString project = PhotosProject(every[i]);
            if (project.isEmpty() || !gMain->OpenProject(project)) {
                state.SkipWithError("the project could not be made");
                return;
            }
            // From the same ground: what the steps before freed is given back, and the peak starts anew.
            malloc_trim(0);
            resetPeakResident();
            state.ResumeTiming();
            {
                TBook book;
                Assemble(book);
                if (!WritePdf(book, OutFile("photos.pdf")))
                    state.SkipWithError("the PDF could not be written");
                TfrmPrintPreview preview;
                preview.SetPrint(&book.Print);
                preview.show();
                for (int page = 1; page <= book.Print.PagesCount(); ++page) {
                    preview.actPageNext->trigger();
                    preview.grab();
                }
            }
            gPhotosPeak[i] = peakResidentBytes();
            gPhotos[i] = gTopics / every[i];
        }
    }
    state.counters["peak_MB_every_4th"] = double(gPhotosPeak[0]) / 1e6;
    state.counters["peak_MB_every"] = double(gPhotosPeak[1]) / 1e6;
    // The figures printed and --keep are the bench's own project's.
    gPages = pages;
    gTopics = topics;
    gMain->OpenProject(gProject);
}
BENCHMARK(BM_PhotosPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

bool OpenProject()
{
    if (gProject.isEmpty()) {
        gProject = tempDir().filePath(QStringLiteral("bench.wfst"));
        TWFDataFile data;
        TProjectOptions options;
        options.Topics = BenchSize(500, 20);
        options.ExtraCategories = 4;
        options.DocumentWords = 300;
        options.PictureEvery = 10;
        options.PictureSize = QSize(1600, 1200);
        if (!ProjectGenerator::Generate(data, gProject, options))
            return false;
        data.Close();
    }
    return gMain->OpenProject(gProject);
}

void Keep()
{
    if (gKeep.isEmpty())
        return;
    TBook book;
    Assemble(book);
    book.Print.AssignSource(&book.Document, book.Style);
    book.Print.FormatPages();
    const bool ok = gKeep.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive) ? book.Print.WriteRTF(gKeep)
                                                                                : book.Print.WritePDF(gKeep);
    BenchPrintf("%s %s (%d pages)\n", ok ? "kept" : "could not write", qPrintable(gKeep), book.Print.PagesCount());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The main window keeps its recent list in the settings: never the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--keep=", 7) == 0)
            gKeep = QString::fromLocal8Bit(argv[i] + 7);
        else if (i > 0 && argv[i][0] != '-' && gProject.isEmpty())
            gProject = QString::fromLocal8Bit(argv[i]);
        else
            args.push_back(argv[i]);
    }
    TfrmMain window;
    gMain = &window;
    if (!OpenProject()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(gProject));
        return 1;
    }
    RunBenchmarks(int(args.size()), args.data());
    if (gYardstick.wall > 0) {
        BenchPrintf("visible rows: %d, topics published: %d, pages: %d\n", gMain->VisibleRowCount(), gTopics, gPages);
        BenchPrintf("against the yardstick (wall clock %.3f s, processor %.3f s):\n", gYardstick.wall, gYardstick.cpu);
        BenchPrintf("  PDF step: %.2f (wall clock), %.2f (processor time)\n", gPdf.wall / gYardstick.wall,
                    gPdf.cpu / gYardstick.cpu);
        BenchPrintf("  whole run: %.2f (wall clock), %.2f (processor time)\n", gWhole.wall / gYardstick.wall,
                    gWhole.cpu / gYardstick.cpu);
        if (gWholePeak > 0)
            BenchPrintf("peak memory of the whole run: %.0f MB\n", double(gWholePeak) / 1e6);
    }
    if (gPhotosPeak[0] > 0 && gPhotosPeak[1] > 0)
        BenchPrintf("photos: peak %.0f MB with %d photographs, %.0f MB with %d: %.2f times (at most 1.6)\n",
                    double(gPhotosPeak[0]) / 1e6, gPhotos[0], double(gPhotosPeak[1]) / 1e6, gPhotos[1],
                    double(gPhotosPeak[1]) / double(gPhotosPeak[0]));
    Keep();
    window.CloseProject();
    return 0;
}
