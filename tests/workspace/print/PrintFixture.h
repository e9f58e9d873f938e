#pragma once
// Documents and helpers shared by the printing tests: a document built through the rich-text pane the
// way the editor and the publisher build theirs, and the command-line oracles run on what was written.

#include "store/Config.h"
#include "store/DocumentPanes.h"
#include "store/DocumentStyles.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

namespace printfixture {

inline TWFStyleSheet Styles(bool WithDocumentStyles = false)
{
    TWFConfig config(nullptr);
    TWFStyleSheet sheet;
    BuildStyles(sheet, config, WithDocumentStyles);
    return sheet;
}

// A photograph-like picture: a gradient with a few shapes, as JPEG bytes.
inline QByteArray JpegBytes(int Width, int Height, QColor Tint = QColor(40, 90, 160))
{
    QImage img(Width, Height, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, Width, Height);
    g.setColorAt(0, Tint);
    g.setColorAt(1, QColor(230, 200, 120));
    p.fillRect(img.rect(), g);
    p.setBrush(QColor(250, 250, 250));
    p.drawEllipse(QRect(Width / 5, Height / 5, Width / 3, Height / 3));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 85);
    return bytes;
}

struct Builder {
    explicit Builder(QTextDocument &Doc, const TWFStyleSheet &Sheet) : pane(&Doc, &Sheet) {}

    void para(const QString &Text, int TextStyle = 0, int ParaStyle = 0, bool PageBreak = false)
    {
        TWFPaneItem item;
        item.Text = Text;
        item.TextStyle = TextStyle;
        item.ParaStyle = ParaStyle;
        item.PageBreakBefore = PageBreak;
        pane.appendItem(item);
    }
    void run(const QString &Text, int TextStyle, TWFLineMark Mark = TWFLineMark::SameLine)
    {
        TWFPaneItem item;
        item.Text = Text;
        item.TextStyle = TextStyle;
        item.LineMark = Mark;
        pane.appendItem(item);
    }
    void picture(const QString &Type, const QByteArray &Data, const QImage &Image, int Width = 0, int Height = 0,
                 TWFLineMark Mark = TWFLineMark::NewParagraph)
    {
        TWFPaneItem item;
        item.Kind = TWFItemKind::Picture;
        item.LineMark = Mark;
        item.Picture.Type = Type;
        item.Picture.Data = Data;
        item.Picture.Image = Image;
        item.Width = Width;
        item.Height = Height;
        pane.appendItem(item);
    }
    // The last paragraph is to be printed with the first lines after it, as the publisher marks a title.
    void keepWithNext()
    {
        QTextCursor c(pane.document());
        c.movePosition(QTextCursor::End);
        QTextBlockFormat keep;
        keep.setProperty(KeepWithNextProperty, true);
        c.mergeBlockFormat(keep);
    }
    void rule(bool PageBreak = false)
    {
        TWFPaneItem item;
        item.Kind = TWFItemKind::Rule;
        item.PageBreakBefore = PageBreak;
        pane.appendItem(item);
    }

    TWFRichPane pane;
};

// The marker of paragraph N of the long document; each occurs once in it.
inline QString Marker(int N)
{
    return QStringLiteral("Para%1end").arg(N, 3, 10, QLatin1Char('0'));
}

// About three pages of text in three sections, the second and third each starting a new page, and a
// photograph in the first section. Paragraph markers run from 1 to ParagraphCount.
inline constexpr int ParagraphCount = 120;
inline constexpr int SectionStarts[] = {1, 41, 91}; // the paragraphs that start a section

inline void LongDocument(QTextDocument &Doc, const TWFStyleSheet &Sheet)
{
    Builder b(Doc, Sheet);
    for (int n = 1; n <= ParagraphCount; ++n) {
        const bool breakBefore = n == SectionStarts[1] || n == SectionStarts[2];
        b.para(Marker(n) + QStringLiteral(" some words to make up the line of this paragraph"), 0, 0, breakBefore);
        if (n == 5) {
            const QByteArray jpeg = JpegBytes(300, 200);
            b.picture(QStringLiteral("jpeg"), jpeg, QImage::fromData(jpeg), 150, 100);
        }
    }
}

// A published book: chapters of topics, each chapter after the first starting a page, each topic a title
// with its date on a line of its own (kept with the first lines of its text) and paragraphs of 20 to 150
// words, every third topic with a picture (a few of them taller than a page) and now and then a rule.
// Every word the book prints is a token met once in it: "w" and a number, "t" for a title, "d" for a date,
// "c" for a chapter, so a line printed twice or not at all shows by its tokens.
inline void BookDocument(QTextDocument &Doc, const TWFStyleSheet &Sheet, int Topics)
{
    Builder b(Doc, Sheet);
    const QByteArray jpeg = JpegBytes(48, 36);
    const QImage image = QImage::fromData(jpeg);
    int word = 0;
    auto words = [&](int Count) {
        QStringList list;
        for (int i = 0; i < Count; ++i)
            list << QStringLiteral("w%1").arg(++word);
        return list.join(QLatin1Char(' '));
    };
    for (int t = 1; t <= Topics; ++t) {
        if (t % 40 == 1)
            b.para(QStringLiteral("Chapter c%1").arg(t / 40 + 1), 17, 0, t > 1);
        b.para(QStringLiteral("t%1 ").arg(t) + words(3), 18);
        b.run(QStringLiteral("d%1 ").arg(t) + words(2), 19, TWFLineMark::NewLine);
        b.keepWithNext();
        const int paragraphs = 1 + t % 3;
        for (int p = 0; p < paragraphs; ++p) {
            b.para(words(20 + (t * 37 + p * 53) % 131));
            if (p == 0 && t % 3 == 0) {
                const int height = t % 27 == 0 ? 1400 : 120 + (t * 71) % 520;
                b.picture(QStringLiteral("jpeg"), jpeg, image, 160 + (t * 29) % 480, height);
            }
        }
        if (t % 11 == 0)
            b.rule();
    }
}

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs an oracle tool without a shell, with a time-out, in a folder of its own that goes with it (unrtf
// writes the pictures it finds into the folder it runs in). Paths in Args must be absolute.
inline ToolRun RunTool(const QString &Program, const QStringList &Args, int TimeoutMs = 60000,
                   const QProcessEnvironment &Env = QProcessEnvironment::systemEnvironment())
{
    QTemporaryDir workDir;
    QProcess p;
    p.setProcessEnvironment(Env);
    if (workDir.isValid())
        p.setWorkingDirectory(workDir.path());
    p.start(Program, Args);
    ToolRun r;
    if (!p.waitForStarted(TimeoutMs))
        return r;
    if (!p.waitForFinished(TimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

inline bool HaveTool(const QString &Program)
{
    return !QStandardPaths::findExecutable(Program).isEmpty();
}

// The page count pdfinfo reads in a PDF file; -1 when it reads none.
inline int PdfPages(const QString &File)
{
    const ToolRun r = RunTool(QStringLiteral("pdfinfo"), {File});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(r.out));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace printfixture
