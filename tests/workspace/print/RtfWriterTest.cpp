// The RTF writer, checked on its text and with two independent readers: unrtf and LibreOffice.
#include "PrintFixture.h"
#include "common/QtPrinters.h"

#include "workspace/print/RVPrintEnhanced.h"
#include "workspace/print/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace printfixture;

namespace {

const QString Unicode = QStringLiteral("€ é Ж ") + QString::fromUcs4(U"\U0001F600");

// Style numbers among the sixteen: 8 bold, 4 italic, 2 underline, 1 strike-out.
enum { Plain = 0, Strike = 1, Under = 2, Italic = 4, Bold = 8 };

// A metafile of each kind, with just the header the writer looks at.
QByteArray PlaceableWmf()
{
    // The first 22 bytes are the header the writer strips. The "WMF without its placeable header"
    // case expects exactly mid(22) in hex. The three bytes from offset 22 give the remaining data
    // a start.
    QByteArray d(22 + 18, '\0');
    qToLittleEndian<quint32>(0x9AC6CDD7, d.data());
    qToLittleEndian<qint16>(0, d.data() + 6);
    qToLittleEndian<qint16>(0, d.data() + 8);
    // Against the 1440 at offset 14, the bounds 1440 by 720 give one inch by half an inch. The
    // writer should turn that into picw2540/pich1270 in hundredths of a millimetre and
    // picwgoal1440/pichgoal720 in twips.
    qToLittleEndian<qint16>(1440, d.data() + 10); // one inch by half an inch
    qToLittleEndian<qint16>(720, d.data() + 12);
    qToLittleEndian<quint16>(1440, d.data() + 14);
    d[22] = 1; // the metafile proper begins here
    d[23] = 0;
    d[24] = 9;
    return d;
}

// The record is 88 bytes long, with that size stored at offset 4 and the " EMF" text at offset 40.
// The expected fragment holds the whole buffer unchanged.
QByteArray Emf()
{
    QByteArray d(88, '\0');
    qToLittleEndian<quint32>(1, d.data());
    qToLittleEndian<quint32>(88, d.data() + 4);
    // 2540 hundredths of a millimetre is 25.4 mm, one inch. So the expected picture is
    // picw2540/pich2540 with goals of 1440 twips each way.
    qToLittleEndian<qint32>(2540, d.data() + 32); // frame: one inch square
    qToLittleEndian<qint32>(2540, d.data() + 36);
    d.replace(40, 4, " EMF");
    return d;
}

// Builds one document that exercises every feature the writer covers. The style number is the
// second argument of para/run, the alignment the third (0 left, 1 centre, 2 right, 3 justified,
// going by the expected \ql, \qc, \qr and \qj), and a true fourth argument asks for a page break
// before the paragraph.
struct Fixture {
    QTextDocument doc;
    TWFStyleSheet sheet = Styles(true);
    QByteArray jpeg = JpegBytes(120, 80);

    Fixture()
    {
        Builder b(doc, sheet);
        // Style 17 is expected to come out in the heading font at 14 pt: \f1\fs28\b.
        b.para(QStringLiteral("Chapter One"), 17);
        b.para(QStringLiteral("Left paragraph "), Plain, 0);
        b.run(QStringLiteral("bold"), Bold);
        b.run(QStringLiteral(" "), Plain);
        b.run(QStringLiteral("italic"), Italic);
        b.run(QStringLiteral(" "), Plain);
        b.run(QStringLiteral("underlined"), Under);
        b.run(QStringLiteral(" "), Plain);
        b.run(QStringLiteral("struck"), Strike);
        // A NewLine mark continues the same paragraph after a \line instead of starting a new one.
        b.run(QStringLiteral("second line"), Plain, TWFLineMark::NewLine);
        // This is one of the two paragraphs with a page break before it; the other is the "Signs"
        // paragraph. Together they account for the count of 2 that both the RTF and LibreOffice
        // checks expect.
        b.para(QStringLiteral("Centred paragraph"), Plain, 1, true);
        b.para(QStringLiteral("Right paragraph"), Plain, 2);
        b.para(QStringLiteral("Justified paragraph"), Plain, 3);
        b.rule();
        // Backslash and braces are RTF's own syntax characters. The expected text therefore
        // escapes them as \\, \{ and \}.
        b.para(QStringLiteral("Signs a\\b{c} and ") + Unicode, Plain, 0, true);
        // A JPEG of 120 by 80 pixels shown at 150 by 100. The goals come to 150 × 15 = 2250 and
        // 100 × 15 = 1500 twips, while picw/pich keep the pixel size of the bytes.
        b.picture(QStringLiteral("jpeg"), jpeg, QImage::fromData(jpeg), 150, 100);
        QImage bitmap(16, 8, QImage::Format_RGB32);
        bitmap.fill(Qt::red);
        // A picture with no encoded bytes, only an image. It is expected as PNG at 16 × 15 = 240
        // by 8 × 15 = 120 twips.
        b.picture(QStringLiteral("bitmap"), QByteArray(), bitmap);
        b.picture(QStringLiteral("metafile"), PlaceableWmf(), QImage());
        b.picture(QStringLiteral("metafile"), Emf(), QImage());
    }
};

// Writes the fixture to doc.rtf in Dir and returns the path. The QFile closes as the function
// returns, so the file is complete before any tool reads it.
QString Write(const Fixture &f, const QString &Dir)
{
    const QString name = Dir + QStringLiteral("/doc.rtf");
    QFile file(name);
    file.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteRtf(f.doc, f.sheet, file));
    return name;
}

// HTML character references to text; consecutive references to the halves of a surrogate pair become
// the one character they make.
QString DecodeEntities(const QString &Html)
{
    // The converters write non-ASCII text as references. This turns those references back into
    // characters so the output can be compared with Unicode directly.
    QString out;
    static const QRegularExpression ref(QStringLiteral("&(#\\d+|[a-z]+);"));
    qsizetype pos = 0;
    for (auto it = ref.globalMatch(Html); it.hasNext();) {
        const auto m = it.next();
        out += Html.mid(pos, m.capturedStart() - pos);
        const QString name = m.captured(1);
        // A numeric reference becomes one UTF-16 unit. A character outside the 16-bit range
        // therefore arrives as two references, and the two halves appended in turn rebuild the
        // pair. Named references other than the three handled here are copied through unchanged.
        if (name.startsWith(QLatin1Char('#')))
            out += QChar(char16_t(name.mid(1).toInt()));
        else if (name == QLatin1String("euro"))
            out += QChar(0x20AC);
        else if (name == QLatin1String("eacute"))
            out += QChar(0xE9);
        else if (name == QLatin1String("amp"))
            out += QLatin1Char('&');
        else
            out += m.captured(0);
        // The text between and after the matches is carried over as it is, so only the references
        // themselves change.
        pos = m.capturedEnd();
    }
    return out + Html.mid(pos);
}

} // namespace

TEST(RtfWriter, WritesTheDocumentsPiecesInRtf)
{
    Fixture f;
    const QByteArray rtf = RtfOf(f.doc, f.sheet);
    // Latin-1 is safe for the comparisons because the next check requires every byte to be ASCII.
    const QString text = QString::fromLatin1(rtf);
    auto hex = [](const QByteArray &b) { return QString::fromLatin1(b.toHex()); };
    QString flat = text;
    // The writer may break its output into lines, for example inside hex picture data. The
    // fragments are therefore looked for with the newlines taken out.
    flat.remove(QLatin1Char('\n'));

    EXPECT_TRUE(text.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0")));
    // Nothing outside ASCII is written as it is.
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return uchar(c) < 0x80; }));

    // Each fragment is a piece of the expected RTF. The text in "what" names it in the failure
    // message.
    struct Case {
        const char *what;
        QString fragment;
    } cases[] = {
        {"body font first in the font table", QStringLiteral("{\\fonttbl{\\f0\\fnil Times New Roman;}{\\f1\\fnil Arial;}}")},
        {"black in the colour table", QStringLiteral("{\\colortbl;\\red0\\green0\\blue0;}")},
        {"chapter title style", QStringLiteral("{\\f1\\fs28\\cf1\\b Chapter One}")},
        {"bold run", QStringLiteral("{\\f0\\fs22\\cf1\\b bold}")},
        {"italic run", QStringLiteral("{\\f0\\fs22\\cf1\\i italic}")},
        {"underlined run", QStringLiteral("{\\f0\\fs22\\cf1\\ul underlined}")},
        {"struck run", QStringLiteral("{\\f0\\fs22\\cf1\\strike struck}")},
        {"line break", QStringLiteral("\\line {\\f0\\fs22\\cf1 second line}")},
        {"page break and centring", QStringLiteral("\\pard\\plain\\pagebb\\qc\\sa165")},
        {"right", QStringLiteral("\\pard\\plain\\qr\\sa165")},
        {"justified", QStringLiteral("\\pard\\plain\\qj\\sa165")},
        {"rule", QStringLiteral("\\pard\\plain\\ql\\sa165\\brdrb\\brdrs")},
        {"escapes", QStringLiteral("Signs a\\\\b\\{c\\} and \\u8364? \\u233? \\u1046? \\u-10179?\\u-8704?}")},
        {"JPEG as its own bytes", QStringLiteral("{\\pict\\jpegblip\\picw120\\pich80\\picwgoal2250\\pichgoal1500") +
                                      hex(f.jpeg) + QLatin1Char('}')},
        {"bitmap as PNG", QStringLiteral("{\\pict\\pngblip\\picw16\\pich8\\picwgoal240\\pichgoal120")},
        {"WMF without its placeable header", QStringLiteral("{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720") +
                                                 hex(PlaceableWmf().mid(22)) + QLatin1Char('}')},
        {"EMF as it is", QStringLiteral("{\\pict\\emfblip\\picw2540\\pich2540\\picwgoal1440\\pichgoal1440") + hex(Emf()) +
                             QLatin1Char('}')},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(flat.contains(c.fragment)) << c.what << ": " << c.fragment.toStdString();
    // Exactly the two paragraphs built with the page-break flag carry \pagebb.
    EXPECT_EQ(text.count(QStringLiteral("\\pagebb")), 2);
    // Groups balance once the escaped characters are set aside.
    QString groups = text;
    // Escaped backslashes must go first. Otherwise in "\\{" the second backslash would be taken as
    // escaping the brace, and a real group opening would be removed.
    groups.replace(QStringLiteral("\\\\"), QString()).remove(QStringLiteral("\\{")).remove(QStringLiteral("\\}"));
    EXPECT_EQ(groups.count(QLatin1Char('{')), groups.count(QLatin1Char('}')));
}

// Written from the pages, the RTF keeps what they keep: a title's lines together and with what follows, the
// empty paragraphs under it, a one-line paragraph kept whole, and the first two lines of the text the title
// goes with; nothing else. Without pages nothing is kept.
TEST(RtfWriter, ParagraphsAreKeptAsThePagesKeepThem)
{
    // Each title is a single paragraph: a style-18 line, then a style-19 date after a line break,
    // with keep-with-next set. The document has eleven paragraphs in all, matching the eleven
    // entries expected below.
    QTextDocument doc;
    const TWFStyleSheet sheet = Styles(true);
    const QString longText = QStringLiteral("words of a paragraph long enough to run over several lines ").repeated(12);
    {
        Builder b(doc, sheet);
        const auto title = [&](const QString &Text) {
            b.para(Text, 18);
            b.run(QStringLiteral("a date"), 19, TWFLineMark::NewLine);
            b.keepWithNext();
        };
        title(QStringLiteral("Title one"));
        b.para(QString());
        b.para(QString());
        b.para(longText);
        b.para(QStringLiteral("A paragraph of its own."));
        title(QStringLiteral("Title two"));
        b.para(QStringLiteral("One line."));
        b.para(longText);
        title(QStringLiteral("Title three, no text"));
        title(QStringLiteral("Title four"));
        b.para(QStringLiteral("Its only line."));
    }
    // Only RTF written through the print object, after FormatPages, carries keep marks; the plain
    // RtfOf call at the end yields none.
    TRVPrintEnhanced print;
    print.setPageSize(QPageSize(QPageSize::A4));
    print.AssignSource(&doc, sheet);
    print.FormatPages();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.rtf"));
    ASSERT_TRUE(print.WriteRTF(file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // For each \pard\plain, collects which of keep, keepn and widctlpar follow it, in that order,
    // as a space-joined string. Paragraphs with none give an empty string.
    const auto marks = [](const QString &Rtf) {
        QStringList found;
        static const QRegularExpression paragraph(QStringLiteral("\\\\pard\\\\plain((?:\\\\[a-z]+-?\\d*)*)"));
        for (auto it = paragraph.globalMatch(Rtf); it.hasNext();) {
            // Adding a trailing backslash lets the last control word be matched like the others.
            // Requiring a backslash on both sides stops "keep" from matching inside "keepn".
            const QString controls = it.next().captured(1) + QLatin1Char('\\');
            QStringList words;
            for (const char *word : {"keep", "keepn", "widctlpar"})
                if (controls.contains(QLatin1Char('\\') + QLatin1String(word) + QLatin1Char('\\')))
                    words << QLatin1String(word);
            found << words.join(QLatin1Char(' '));
        }
        return found;
    };
    // In order, the expected marks are for: title one, the two empty paragraphs, the long text, "A
    // paragraph of its own.", title two, "One line.", the second long text, title three, title
    // four and "Its only line.".
    EXPECT_EQ(marks(QString::fromLatin1(in.readAll())),
              (QStringList{QStringLiteral("keep keepn"), QStringLiteral("keep keepn"), QStringLiteral("keep keepn"),
                           QStringLiteral("widctlpar"), QString(), QStringLiteral("keep keepn"),
                           QStringLiteral("keep keepn"), QString(), QStringLiteral("keep"),
                           QStringLiteral("keep keepn"), QStringLiteral("keep")}));
    // The same document written without laid-out pages gives eleven paragraphs with no marks at
    // all.
    EXPECT_EQ(marks(QString::fromLatin1(RtfOf(doc, sheet))), QStringList(11, QString()));
}

TEST(RtfWriter, UnrtfReadsTheText)
{
    // The check depends on an external reader, so it is skipped rather than failed when the tool
    // is absent.
    if (!HaveTool(QStringLiteral("unrtf")))
        GTEST_SKIP() << "unrtf is not installed";
    QTemporaryDir dir;
    Fixture f;
    const QString file = Write(f, dir.path());

    const ToolRun text = RunTool(QStringLiteral("unrtf"), {QStringLiteral("--text"), file});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // Only ASCII text is checked here. The Unicode characters are checked through the HTML output
    // below.
    const QString out = QString::fromUtf8(text.out);
    for (const char *expected : {"Chapter One", "Left paragraph bold italic underlined struck", "second line",
                                 "Centred paragraph", "Right paragraph", "Justified paragraph", "Signs a\\b{c} and"})
        EXPECT_TRUE(out.contains(QLatin1String(expected))) << expected << "\n" << out.toStdString();

    // Its text output knows ASCII only; its HTML output keeps every character as a reference.
    const ToolRun html = RunTool(QStringLiteral("unrtf"), {QStringLiteral("--html"), file});
    ASSERT_EQ(html.exitCode, 0);
    // The HTML has every non-ASCII character as a reference. Decoding it must give back the exact
    // Unicode string, including the surrogate pair.
    EXPECT_TRUE(DecodeEntities(QString::fromUtf8(html.out)).contains(Unicode)) << html.out.toStdString();
}

TEST(RtfWriter, LibreOfficeKeepsFormattingBreaksAndPictures)
{
    if (!HaveTool(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed (package libreoffice-writer-nogui)";
    QTemporaryDir dir;
    Fixture f;
    const QString file = Write(f, dir.path());

    // A private profile and home, so nothing of the user's is touched and runs do not collide.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With HOME and the user installation both inside the temporary directory, LibreOffice uses a
    // new profile that is removed with the directory.
    QDir(dir.path()).mkdir(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    const ToolRun r = RunTool(QStringLiteral("soffice"),
                          {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("html"),
                           QStringLiteral("--outdir"), dir.filePath(QStringLiteral("out")), file},
                          180000, env);
    // On failure, the converter's error output is printed to help diagnose it.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile htmlFile(dir.filePath(QStringLiteral("out/doc.html")));
    ASSERT_TRUE(htmlFile.open(QIODevice::ReadOnly)) << r.out.toStdString() << r.err.toStdString();
    // LibreOffice wraps its lines anywhere a blank is.
    const QString html = DecodeEntities(QString::fromUtf8(htmlFile.readAll())).replace(QLatin1Char('\n'), QLatin1Char(' '));

    // Bold, italic, underline and strike-out each survive as their HTML element, and all four
    // alignments appear as paragraph attributes.
    for (const char *expected :
         {"<b>bold</b>", "<i>italic</i>", "<u>underlined</u>", "struck</font></font></strike>",
          "<p align=\"center\"", "<p align=\"right\"", "<p align=\"justify\"", "<p align=\"left\""})
        EXPECT_TRUE(html.contains(QLatin1String(expected))) << expected;
    // The two \pagebb paragraphs become two page-break-before styles.
    EXPECT_EQ(html.count(QStringLiteral("page-break-before: always")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("border-bottom: 1px solid #000000")));
    // At least two of the four pictures must come through as images.
    EXPECT_GE(html.count(QStringLiteral("<img ")), 2);
    EXPECT_TRUE(html.contains(Unicode));
    EXPECT_TRUE(html.contains(QStringLiteral("Signs a\\b{c} and")));
}

// Saved through the print object, the RTF opens in a word processor on the paper, the orientation and the
// margins the pages were laid out with.
TEST(RtfWriter, LibreOfficeOpensItOnThePaperAndMarginsOfThePageSetUp)
{
    if (!HaveTool(QStringLiteral("soffice")) || !HaveTool(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "LibreOffice or poppler is not installed";
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QPageSize size;
        QPageLayout::Orientation orientation;
        QMarginsF marginsMM; // left, top, right, bottom
        QSizeF paperPoints;  // as it lies
    };
    // Paper sizes in points as the sheet lies, at 72 / 25.4 points per millimetre. A4 is 210 × 297
    // mm, giving 595.3 × 841.9. A5 on its side is 210 × 148 mm, giving 595.3 × 419.5. Letter is
    // 8.5 × 11 inches, giving 612 × 792.
    const Case cases[] = {
        {"a4", QPageSize(QPageSize::A4), QPageLayout::Portrait, {20, 20, 20, 20}, {595.3, 841.9}},
        {"a5wide", QPageSize(QPageSize::A5), QPageLayout::Landscape, {30, 12, 15, 25}, {595.3, 419.5}},
        {"letter", QPageSize(QPageSize::Letter), QPageLayout::Portrait, {25, 35, 20, 20}, {612, 792}},
    };
    QStringList files;
    QTextDocument source;
    const TWFStyleSheet sheet = Styles();
    LongDocument(source, sheet);
    // Each case lays out the same long source with its own paper and margins, then writes the
    // result to its own RTF file.
    for (const Case &c : cases) {
        TRVPrintEnhanced print;
        print.setPageSize(c.size, c.orientation);
        print.LeftMarginMM = c.marginsMM.left();
        print.TopMarginMM = c.marginsMM.top();
        print.RightMarginMM = c.marginsMM.right();
        print.BottomMarginMM = c.marginsMM.bottom();
        print.AssignSource(&source, sheet);
        print.FormatPages();
        files << dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".rtf"));
        ASSERT_TRUE(print.WriteRTF(files.back()));
        // Its page count is that of the pages laid out.
        if (HaveTool(QStringLiteral("unrtf"))) {
            const ToolRun unrtf =
                RunTool(QStringLiteral("unrtf"), {QStringLiteral("--nopict"), QStringLiteral("--text"), files.back()});
            // unrtf reports the page count it reads from the RTF. It must equal the number of
            // pages the print object laid out.
            const QString count = QStringLiteral("### total pages: %1\n").arg(print.PagesCount());
            EXPECT_TRUE(QString::fromUtf8(unrtf.out).contains(count)) << c.name << " " << print.PagesCount();
        }
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QDir(dir.path()).mkdir(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    const QStringList args{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"),  QStringLiteral("--convert-to"),
                           QStringLiteral("pdf"),         QStringLiteral("--outdir"),
                           dir.filePath(QStringLiteral("out"))};
    // All three files are converted in a single LibreOffice run. Each PDF is named after its RTF
    // file in the out directory.
    const ToolRun r = RunTool(QStringLiteral("soffice"), args + files, 180000, env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const qreal pointsPerMM = 72 / 25.4;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir.filePath(QStringLiteral("out/") + QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        const QString info = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {pdf}).out);
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        // Within one point either way, the PDF page is the paper the case asked for.
        EXPECT_NEAR(size.captured(1).toDouble(), c.paperPoints.width(), 1);
        EXPECT_NEAR(size.captured(2).toDouble(), c.paperPoints.height(), 1);
        // The text begins at the left and top margins.
        const QString boxes = QString::fromUtf8(
            RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                                  QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")})
                .out);
        static const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\""));
        // The smallest xMin and yMin over all words on the first page give where the text starts.
        // For example, a 20 mm margin is 20 × 72 / 25.4 ≈ 56.7 points.
        qreal left = 1e9, top = 1e9;
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            left = qMin(left, m.captured(1).toDouble());
            top = qMin(top, m.captured(2).toDouble());
        }
        EXPECT_NEAR(left, c.marginsMM.left() * pointsPerMM, 2);
        // The top is allowed more slack than the left, 4 points instead of 2.
        EXPECT_NEAR(top, c.marginsMM.top() * pointsPerMM, 4);
    }
}
