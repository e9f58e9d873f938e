// Insert File: where inserted content lands, the file kinds (RTF, text in its encodings, HTML, converted
// word-processor files), the choice of converter, and converters that fail, hang or are cancelled.
#include "RichPaneFixture.h"
#include "common/RtfFixtures.h"
#include "common/ScriptedPrompts.h"

#include "workspace/editor/EditorInsert.h"
#include "workspace/editor/OfficeConverter.h"
#include "workspace/editor/RtfReader.h"
#include "workspace/print/RtfWriter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace panefixture;
using namespace rtffixtures;

namespace {

// Filter entries of the dialog: 0 RTF, 1 text, 2 HTML, then the LibreOffice formats.
enum { RtfEntry = 0, TextEntry = 1, HtmlEntry = 2, WordEntry = 3 };

class InsertFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        oldTmp = qgetenv("TMPDIR");
        tmp = dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        qputenv("TMPDIR", tmp.toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("TMPDIR", oldTmp);
        TOfficeConverter::setCommand({});
        TOfficeConverter::setTimeoutMs(0);
    }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A stand-in converter: a shell script given its body.
    void standIn(const QByteArray &body)
    {
        const QString path = file(QStringLiteral("convert.sh"), "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        TOfficeConverter::setCommand(path);
    }
    bool insert(const QString &path, int entry, int position = -1)
    {
        QTextCursor c(&f.Document);
        c.setPosition(position < 0 ? f.Document.characterCount() - 1 : position);
        TOfficeConverter converter;
        return InsertFileAt(*f.Pane, c, path, entry, converter, nullptr);
    }
    QString pane() { return Describe(f.Pane->items(), f.Styles); }
    // The real LibreOffice writes Source in Format into OutDir, with a profile and temporary files of the
    // test's own.
    void libreOfficeWrites(const QString &source, const char *format, const QString &outDir)
    {
        QProcess soffice;
        soffice.setProgram(TOfficeConverter::command());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), dir.path());
        soffice.setProcessEnvironment(environment);
        soffice.setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                              "--headless", "--convert-to", QString::fromLatin1(format), "--outdir", outDir, source});
        soffice.start();
        ASSERT_TRUE(soffice.waitForFinished(240000));
    }

    QTemporaryDir dir;
    QString tmp;
    QByteArray oldTmp;
    TPaneFixture f;
    ScriptedPrompts prompts{QMessageBox::Ok};
};

TEST_F(InsertFileTest, FirstParagraphJoinsTheTextBeforeTheCaretAndTheLastTheTextAfterIt)
{
    const QString rtf = file(QStringLiteral("a.rtf"), "{\\rtf1 {\\b one}\\par\\qc two\\par\\pard three}");
    struct Case {
        const char *name;
        int position;
        QString pane;
    } cases[] = {
        {"middle of a paragraph", 6, "|l 'Hello ' b'one' |c 'two' |l 'threeworld' |l 'Last'"},
        {"start of the pane", 0, "|l b'one' |c 'two' |l 'threeHello world' |l 'Last'"},
        {"end of the pane", -1, "|l 'Hello world' |l 'Last' b'one' |c 'two' |l 'three'"},
    };
    for (const Case &c : cases) {
        f.setParagraphs({QStringLiteral("Hello world"), QStringLiteral("Last")});
        EXPECT_TRUE(insert(rtf, RtfEntry, c.position)) << c.name;
        EXPECT_EQ(pane(), c.pane) << c.name;
    }
    EXPECT_TRUE(prompts.asked.isEmpty());

    // One undo step takes the whole insert back.
    f.Document.undo();
    EXPECT_EQ(pane(), "|l 'Hello world' |l 'Last'");
}

TEST_F(InsertFileTest, RulesPicturesAndPageBreaksLandWhole)
{
    const QByteArray jpeg = Jpeg();
    const QString rtf = file(QStringLiteral("b.rtf"), "{\\rtf1 a\\par\\pard\\brdrb\\brdrs \\par\\pard\\qc{\\pict\\jpegblip " +
                                                          jpeg.toHex() + "}\\page z}");
    f.setParagraphs({QStringLiteral("Hello world")});
    EXPECT_TRUE(insert(rtf, RtfEntry, 6));
    // \page keeps the paragraph's properties: the last paragraph is centred too.
    EXPECT_EQ(pane(), "|l 'Hello a' |l <hr> |c <jpeg> |c! 'zworld'");
    EXPECT_EQ(f.Pane->items().at(2).Picture.Data, jpeg);
}

TEST_F(InsertFileTest, TextFilesInEachEncoding)
{
    const QString text = QStringLiteral("Caf\u00E9 \u20AC1");
    QStringEncoder utf16le(QStringConverter::Utf16LE), utf16be(QStringConverter::Utf16BE);
    QStringEncoder cp1252("windows-1252");
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 with BOM, CR LF", "\xEF\xBB\xBF" + (text + QStringLiteral("\r\nnext\r\n")).toUtf8()},
        {"UTF-8 without BOM, LF", (text + QStringLiteral("\nnext\n")).toUtf8()},
        {"UTF-16LE with BOM, CR", "\xFF\xFE" + QByteArray(utf16le.encode(text + QStringLiteral("\rnext")))},
        {"UTF-16BE with BOM", "\xFE\xFF" + QByteArray(utf16be.encode(text + QStringLiteral("\r\nnext")))},
        {"windows-1252", QByteArray(cp1252.encode(text + QStringLiteral("\r\nnext")))},
    };
    for (const Case &c : cases) {
        f.setParagraphs({QStringLiteral("x")});
        EXPECT_TRUE(insert(file(QStringLiteral("t.txt"), c.bytes), TextEntry)) << c.name;
        EXPECT_EQ(pane(), QStringLiteral("|l 'x") + text + QStringLiteral("' |l 'next'")) << c.name;
    }
}

TEST_F(InsertFileTest, HtmlWithBitsAlignmentAndPictures)
{
    const QByteArray jpeg = Jpeg(12, 9);
    file(QStringLiteral("beside.png"), Png(5, 5));
    QDir().mkpath(dir.filePath(QStringLiteral("inner")));
    const QByteArray html = "<html><body><p align=center><b>Bold</b> <i>it</i> <u>u</u> <s>s</s> "
                            "<span style=\"font-size:30pt;color:red;font-family:Courier\">big</span></p>"
                            "<p align=right><img src=\"data:image/jpeg;base64," +
                            jpeg.toBase64() +
                            "\" width=24 height=18> <img src=\"beside.png\"> <img src=\"../outside.png\"> "
                            "<img src=\"http://example.org/x.png\"></p>"
                            "<table><tr><td>c1</td><td>c2</td></tr></table></body></html>";
    file(QStringLiteral("outside.png"), Png(4, 4));
    const QString path = file(QStringLiteral("inner/page.html"), html);
    QFile::copy(dir.filePath(QStringLiteral("beside.png")), dir.filePath(QStringLiteral("inner/beside.png")));
    EXPECT_TRUE(insert(path, RtfEntry));
    const QList<TWFPaneItem> items = f.Pane->items();
    EXPECT_EQ(Describe(items, f.Styles), "|c b'Bold' ' ' i'it' ' ' u'u' ' ' s's' ' big' |r <jpeg 24x18> ' ' <bitmap> '  ' |l 'c1' |l 'c2'");
    for (const TWFPaneItem &item : items) {
        if (item.Picture.Type == QLatin1String("jpeg")) {
            EXPECT_EQ(item.Picture.Data, jpeg); // the data: picture's own bytes
        }
    }
}

// A web page's list items keep their labels as text, as the RTF reader keeps a word processor's: numbers
// from the list's start and type, bullets for unordered lists, one tab of indent a level of nesting. A
// web page's body alone (no html, head or body tag) under a Word name is a web page too.
TEST_F(InsertFileTest, WebPagesKeepTheirListLabelsAndBodiesUnderWordNamesAreWebPages)
{
    TOfficeConverter::setCommand(QStringLiteral("/nonexistent/soffice"));
    const struct {
        const char *name;
        const char *file;
        int entry;
        QByteArray html;
        QString pane;
    } cases[] = {
        {"steps and items", "recipe.html", RtfEntry,
         "<html><body><p>Scones</p><ol><li>Preheat the oven</li><li>Mix the <b>flour</b></li></ol>"
         "<ul><li>Flour</li><li>Milk</li></ul></body></html>",
         QStringLiteral("|l 'Scones' |l '1.\tPreheat the oven' |l '2.\tMix the ' b'flour' |l '\u2022\tFlour' "
                        "|l '\u2022\tMilk'")},
        {"numbers from start and type", "numbers.htm", RtfEntry,
         "<ol start=\"3\" type=\"a\"><li>c</li><li>d</li></ol><ol type=\"A\" start=\"27\"><li>aa</li></ol>"
         "<ol type=i start=4><li>four</li></ol><ol type=\"I\"><li>one</li><li>two</li></ol>"
         "<ol type=\"1\" start=\"0\"><li>zero</li></ol><ol style=\"list-style-type: upper-roman\" start='9'>"
         "<li>nine</li></ol><ol start=\"x\"><li>one again</li></ol>",
         QStringLiteral("|l 'c.\tc' |l 'd.\td' |l 'AA.\taa' |l 'iv.\tfour' |l 'I.\tone' |l 'II.\ttwo' "
                        "|l '0.\tzero' |l 'IX.\tnine' |l '1.\tone again'")},
        {"nesting by indent, bullets by type", "nested.html", RtfEntry,
         "<html><body><ol><li>Mix<ul><li>flour</li><li>milk<ol type=a start=2><li>warm</li></ol></li></ul></li>"
         "<li>Bake</li></ol><ul type=\"circle\"><li>c</li></ul><ul style=\"list-style-type:square\"><li>s</li>"
         "</ul><!-- <ol start=5><li>not read</li></ol> --></body></html>",
         QStringLiteral("|l '1.\tMix' |l '\t\u2022\tflour' |l '\t\u2022\tmilk' |l '\t\tb.\twarm' "
                        "|l '2.\tBake' |l '\u25E6\tc' |l '\u25AA\ts'")},
        {"a page's body under a Word name", "export.doc", WordEntry,
         "<div><p>Hello <b>you</b></p><ul><li>one</li></ul></div>",
         QStringLiteral("|l 'Hello ' b'you' |l '\u2022\tone'")},
        {"a table under a Word name", "table.doc", WordEntry, "\r\n<table><tr><td>c1</td><td>c2</td></tr></table>",
         QStringLiteral("|l 'c1' |l 'c2'")},
        {"a heading after a comment under a docx name", "heading.docx", WordEntry,
         "<!-- exported --> <H1 class=title>Title</H1><P>text</P>", QStringLiteral("|l b'Title' |l 'text'")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.setParagraphs({});
        prompts.asked.clear();
        EXPECT_TRUE(insert(file(QString::fromLatin1(c.file), c.html), c.entry));
        EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(pane(), c.pane);
    }
}

// Every web page below is inserted into an empty pane through Insert File, as the user inserts it.
class WebPageTest : public InsertFileTest
{
protected:
    struct Page {
        const char *name;
        QByteArray html;
        QString pane;
    };
    void expectPages(std::initializer_list<Page> Pages)
    {
        for (const Page &p : Pages) {
            SCOPED_TRACE(p.name);
            f.setParagraphs({});
            prompts.asked.clear();
            EXPECT_TRUE(insert(file(QStringLiteral("page.html"), p.html), RtfEntry));
            EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(pane(), p.pane);
        }
    }
};

// A list at the very start of a table cell keeps its first label, in the look of the item's text.
TEST_F(WebPageTest, ListsThatStartATableCellKeepTheirFirstLabel)
{
    expectPages({
        {"a numbered list from 5", "<table><tr><td><ol start=5><li>A</li><li>B</li></ol></td></tr></table>",
         QStringLiteral("|l '5.\tA' |l '6.\tB'")},
        {"a bulleted list, then a cell of text", "<table><tr><td><ul><li>u</li></ul></td><td>after</td></tr></table>",
         QStringLiteral("|l '\u2022\tu' |l 'after'")},
        // As LibreOffice writes a list in a table: paragraphs in the items, the cell's own look.
        {"LibreOffice's export", "<table cellpadding=4><tr valign=top><td width=50% bgcolor=#ffffcc style=\"border: 1px solid "
                                 "#000000\"><ol>\n\t<li><p><b>One</b></p></li>\n\t<li><p>Two</p></li>\n</ol></td></tr></table>",
         QStringLiteral("|l '1.\t' b'One' |l '2.\tTwo'")},
    });
}

// Word's "Save as Web Page" writes a bullet as a glyph of a symbol font, in a span the browser hides
// from other browsers or in a comment only Word reads: the glyphs arrive as the characters they show.
TEST_F(WebPageTest, WordsSymbolFontBulletsArriveAsTheCharactersTheyShow)
{
    const QString gap = QString(QChar(0xA0)) + QLatin1Char(' ');
    expectPages({
        {"Symbol in a hidden-list span",
         "<meta http-equiv=Content-Type content=\"text/html; charset=windows-1252\">"
         "<p class=MsoListParagraphCxSpFirst style='text-indent:-.25in;mso-list:l0 level1 lfo1'><![if !supportLists]>"
         "<span style='font-family:Symbol;mso-fareast-font-family:Symbol'><span style='mso-list:Ignore'>\xB7<span "
         "style='font:7.0pt \"Times New Roman\"'>&nbsp; </span></span></span><![endif]>Bullet one</p>",
         QStringLiteral("|l '\u2022") + gap + QStringLiteral("Bullet one'")},
        {"Wingdings in a comment only Word reads",
         "<p style='mso-list:l1 level1 lfo2'><!--[if !supportLists]--><span style='font-family:Wingdings'><span "
         "style='mso-list:Ignore'>&#167;<span style='font:7.0pt \"Times New Roman\"'>&nbsp; </span></span></span>"
         "<!--[endif]-->Square</p>",
         QStringLiteral("|l '\u25AA") + gap + QStringLiteral("Square'")},
        {"Greek and a bullet by font name", "<p><font face=\"Symbol\">a</font>-D and <span style=\"font-family: "
                                            "'Symbol', serif\">&#183;</span> dot, <span style=\"font-family:Arial\">"
                                            "&#183;</span> kept</p>",
         QStringLiteral("|l '\u03B1-D and \u2022 dot, \u00B7 kept'")},
    });
}

// Numbers and bullets as a browser shows them: reversed lists count down, an item's value sets its number,
// a list without markers has none, an item outside any list has a bullet, and a list that is its item's
// only content stands on the item's line.
TEST_F(WebPageTest, ListLabelsFollowTheListsAndItemsAttributes)
{
    expectPages({
        {"reversed", "<ol reversed><li>a<li>b<li>c</ol>", QStringLiteral("|l '3.\ta' |l '2.\tb' |l '1.\tc'")},
        {"reversed from 10", "<ol reversed start=10><li>a</li><li>b</li></ol>", QStringLiteral("|l '10.\ta' |l '9.\tb'")},
        {"reversed with a value", "<ol reversed><li>seven<li value=6>six<li>five</ol>",
         QStringLiteral("|l '7.\tseven' |l '6.\tsix' |l '5.\tfive'")},
        {"an item's value", "<ol type=A><li>a</li><li value=7>b</li><li>c</li></ol>",
         QStringLiteral("|l 'A.\ta' |l 'G.\tb' |l 'H.\tc'")},
        {"a menu without markers", "<ul style=\"list-style-type:none\"><li>Home</li><li>About</li></ul>",
         QStringLiteral("|l 'Home' |l 'About'")},
        {"no markers from the style sheet",
         "<style>.menu { list-style: none } ol { list-style-type: upper-roman }</style><ul class=menu><li>Home</ul>"
         "<ol><li>one</ol>",
         QStringLiteral("|l 'Home' |l 'I.\tone'")},
        {"an item's own style", "<ul><li style=\"list-style-type:square\">s</li><li type=circle>c</li></ul>",
         QStringLiteral("|l '\u25AA\ts' |l '\u25E6\tc'")},
        {"items outside a list and in a menu", "<p>x</p><li>outside</li><menu><li>in a menu</li></menu>",
         QStringLiteral("|l 'x' |l '\u2022\toutside' |l '\u2022\tin a menu'")},
        {"a list as an item's only content",
         "<ol><li><ul><li>inner one</li><li>inner two</li></ul></li><li>second</li></ol>",
         QStringLiteral("|l '1.\t\u2022\tinner one' |l '\t\u2022\tinner two' |l '2.\tsecond'")},
        {"an empty item", "<ol><li>a</li><li></li><li>c</li></ol>", QStringLiteral("|l '1.\ta' |l '2.\t' |l '3.\tc'")},
    });
}

// What a page does not show a reader (<noscript> where scripts run, a template's pattern) is left out.
TEST_F(WebPageTest, WhatAPageHidesIsLeftOut)
{
    expectPages({
        {"noscript", "<p>one.<noscript>NoscriptWord</noscript> two</p>", QStringLiteral("|l 'one. two'")},
        {"templates, nested", "<template><p>pattern</p><template>inner</template>more</template><p>shown</p>",
         QStringLiteral("|l 'shown'")},
        {"markup in a script", "<ol><li>a<script>document.write('</ol><li>b');</script></li><li>c</li></ol>",
         QStringLiteral("|l '1.\ta' |l '2.\tc'")},
    });
}

// Lists as the last round left them: nested twelve deep (the indent stops growing after nine levels), in
// block quotes, and Word's typed labels in both of its hidden forms.
TEST_F(WebPageTest, NestedListsQuotedListsAndWordsLabelsHold)
{
    QByteArray deep;
    QString deepPane;
    for (int level = 0; level < 12; ++level) {
        deep += "<ul><li>L" + QByteArray::number(level);
        deepPane += QStringLiteral("|l '") + QString(qMin(level, 9), QLatin1Char('\t')) + QStringLiteral("\u2022\tL%1' ").arg(level);
    }
    deep += QByteArray("</li></ul>").repeated(12);
    expectPages({
        {"twelve levels", deep, deepPane.trimmed()},
        {"in block quotes", "<blockquote><ol start=3><li>q1</li><li>q2<blockquote><ul><li>inner</li></ul></blockquote>"
                            "</li></ol></blockquote>",
         QStringLiteral("|l '3.\tq1' |l '4.\tq2' |l '\t\u2022\tinner'")},
        {"Word's typed labels", "<p style='mso-list:l0 level1 lfo1'><![if !supportLists]>1.<![endif]>First</p>"
                                "<p style='mso-list:l0 level1 lfo1'><!--[if !supportLists]-->2.<!--[endif]-->Second</p>",
         QStringLiteral("|l '1.First' |l '2.Second'")},
    });
}

// A page of 2 MB with paragraphs, lists and tables arrives with every paragraph once, in its order.
TEST_F(WebPageTest, ALargePageArrivesOnceInOrder)
{
    QByteArray html = "<html><body>";
    QStringList expected;
    int n = 0;
    while (html.size() < 2 * 1024 * 1024) {
        const QByteArray words = " of the page, with words enough to make it long and "
                                 "<b>some bold</b> and <i>italic</i> text in it.";
        switch (n % 4) {
        case 0:
            html += "<p>Paragraph " + QByteArray::number(n) + words + "</p>\n";
            expected << QStringLiteral("Paragraph %1").arg(n);
            break;
        case 1:
            html += "<ol start=" + QByteArray::number(n) + ">";
            for (int i = 0; i < 40; ++i) {
                html += "<li>Item " + QByteArray::number(n) + "." + QByteArray::number(i) + words + "</li>\n";
                expected << QStringLiteral("%1.\tItem %2.%3").arg(n + i).arg(n).arg(i);
            }
            html += "</ol>\n";
            break;
        case 2:
            html += "<table><tr><td>Cell " + QByteArray::number(n) + words + "</td><td><ul><li>Cell item " +
                    QByteArray::number(n) + "</li></ul></td></tr></table>\n";
            expected << QStringLiteral("Cell %1").arg(n) << QStringLiteral("\u2022\tCell item %1").arg(n);
            break;
        default:
            html += "<ul><li>Bullet " + QByteArray::number(n) + "<ul><li>Sub " + QByteArray::number(n) + "</li></ul></li></ul>\n";
            expected << QStringLiteral("\u2022\tBullet %1").arg(n) << QStringLiteral("\t\u2022\tSub %1").arg(n);
            break;
        }
        ++n;
    }
    html += "</body></html>";
    f.setParagraphs({});
    EXPECT_TRUE(insert(file(QStringLiteral("large.html"), html), RtfEntry));
    QStringList got;
    for (const TWFPaneItem &item : f.Pane->items())
        if (item.LineMark == TWFLineMark::NewParagraph && !item.Text.isEmpty())
            got << item.Text;
    // The document adds an empty paragraph after a table; only the page's own paragraphs are counted.
    for (qsizetype i = 0; i < qMin(got.size(), expected.size()); ++i)
        ASSERT_TRUE(got.at(i).startsWith(expected.at(i))) << "paragraph " << i << ": " << got.at(i).toStdString();
    EXPECT_EQ(got.size(), expected.size());
}

TEST_F(InsertFileTest, TheConverterIsTheChosenEntryOrTheExtensions)
{
    const QString html = file(QStringLiteral("page.dat"), "<p><b>from html</b></p>");
    const QString htm = file(QStringLiteral("page.htm"), "<p>by extension</p>");
    const QString unknown = file(QStringLiteral("notes.xyz"), "whatever");
    TOfficeConverter::setCommand(QStringLiteral("/nonexistent/soffice"));

    f.setParagraphs({});
    EXPECT_TRUE(insert(html, HtmlEntry)); // an HTML entry chosen: its converter, whatever the name
    EXPECT_TRUE(insert(htm, RtfEntry));   // RTF chosen, another extension typed: the extension's converter
    EXPECT_EQ(pane(), "|l b'from html' 'by extension'");

    // RTF chosen and a name no converter knows: a message, nothing inserted.
    prompts.asked.clear();
    EXPECT_FALSE(insert(unknown, RtfEntry));
    EXPECT_EQ(prompts.asked, QStringList{QStringLiteral("There is no converter for files like \"notes.xyz\".")});
    EXPECT_EQ(pane(), "|l b'from html' 'by extension'");
}

// "Text Files" chosen: the file is text whatever its name, even one that begins like RTF.
TEST_F(InsertFileTest, TextChosenReadsAnyFileAsText)
{
    TOfficeConverter::setCommand(QStringLiteral("/nonexistent/soffice"));
    const struct {
        const char *name;
        QByteArray bytes;
        QString pane;
    } cases[] = {
        {"notes.md", "# Notes\n\n*caf\xC3\xA9*\n", QStringLiteral("|l '# Notes' |l '' |l '*caf\u00E9*'")},
        {"README", "no extension\r\nat all", "|l 'no extension' |l 'at all'"},
        {"source.rtf", "{\\rtf1 {\\b x}}", "|l '{\\rtf1 {\\b x}}'"},
        {"letter.doc", "{\\rtf1 y}", "|l '{\\rtf1 y}'"},
    };
    for (const auto &c : cases) {
        f.setParagraphs({});
        prompts.asked.clear();
        EXPECT_TRUE(insert(file(QString::fromLatin1(c.name), c.bytes), TextEntry)) << c.name;
        EXPECT_TRUE(prompts.asked.isEmpty()) << c.name << ": " << prompts.asked.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(pane(), c.pane) << c.name;
    }
}

TEST_F(InsertFileTest, TheCommandOffersRtfTextAndTheConvertersAndUsesTheChosenEntry)
{
    TOfficeConverter::setCommand(QStringLiteral("/nonexistent/soffice"));
    f.setParagraphs({});
    prompts.fileNames << file(QStringLiteral("page.txt"), "<p><i>html after all</i></p>");
    prompts.selectedFilters << QStringLiteral("HTML Files (*.htm *.html)");
    QTextCursor c = f.cursorAt(0);
    EXPECT_TRUE(InsertFileCommand(*f.Pane, c, nullptr));
    ASSERT_EQ(prompts.openFilters.size(), 1);
    EXPECT_TRUE(prompts.openFilters[0].startsWith(
        "Rich Text Files (*.rtf);;Text Files (*.txt);;HTML Files (*.htm *.html);;Word Documents (*.docx *.docm *.dotx);;"));
    // ".txt" is always read as text: the chosen entry only picks among converters.
    EXPECT_EQ(pane(), "|l '<p><i>html after all</i></p>'");

    EXPECT_FALSE(InsertFileCommand(*f.Pane, c, nullptr)); // cancelled
    EXPECT_EQ(pane(), "|l '<p><i>html after all</i></p>'");
}

TEST_F(InsertFileTest, FailuresAreToldAndInsertNothing)
{
    f.setParagraphs({QStringLiteral("keep")});
    struct Case {
        const char *name;
        QString path;
        int entry;
        QString message;
    };
    QFile big(dir.filePath(QStringLiteral("big.rtf")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("{\\rtf1 ");
    ASSERT_TRUE(big.resize(InsertFileMaxBytes() + 1)); // sparse: costs no disk
    big.close();
    const QString noRead = file(QStringLiteral("locked.rtf"), "{\\rtf1 x}");
    QFile::setPermissions(noRead, QFileDevice::Permissions());
    const bool rootReadsAnyway = QFile(noRead).open(QIODevice::ReadOnly);

    TOfficeConverter::setCommand(QStringLiteral("/nonexistent/soffice"));
    const Case cases[] = {
        {"not RTF", file(QStringLiteral("plain.rtf"), "just text"), RtfEntry, "The file \"plain.rtf\" is not a Rich Text file."},
        {"too large", big.fileName(), RtfEntry, "The file \"big.rtf\" is too large to insert."},
        {"missing file", dir.filePath(QStringLiteral("gone.txt")), TextEntry, "The file \"gone.txt\" could not be read."},
        {"converter missing", file(QStringLiteral("w.docx"), "PK"), WordEntry,
         "The converter for \"w.docx\" could not be started."},
    };
    for (const Case &c : cases) {
        prompts.asked.clear();
        EXPECT_FALSE(insert(c.path, c.entry)) << c.name;
        EXPECT_EQ(prompts.asked, QStringList{c.message}) << c.name;
    }
    if (!rootReadsAnyway) {
        prompts.asked.clear();
        EXPECT_FALSE(insert(noRead, RtfEntry));
        EXPECT_EQ(prompts.asked, QStringList{QStringLiteral("The file \"locked.rtf\" could not be read.")});
    }
    EXPECT_EQ(pane(), "|l 'keep'");
}

TEST_F(InsertFileTest, ConverterRunsWithAnArgumentListAndItsResultIsInserted)
{
    // The stand-in notes its arguments and writes an RTF where it was told to.
    const QString args = dir.filePath(QStringLiteral("args.txt"));
    standIn("for a in \"$@\"; do echo \"$a\"; done > '" + args.toUtf8() +
            "'\nout=''\nwhile [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n"
            "name=$(basename \"$1\"); printf '{\\\\rtf1 {\\\\b converted}\\\\par}' > \"$out/${name%.*}.rtf\"\n");
    const QString odd = file(QStringLiteral("-odd name; rm x.docx"), "PK");
    f.setParagraphs({});
    EXPECT_TRUE(insert(odd, WordEntry));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(pane(), "|l b'converted'");

    QFile a(args);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QStringList list = QString::fromUtf8(a.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(list.size(), 9);
    EXPECT_TRUE(list[0].startsWith(QStringLiteral("-env:UserInstallation=file://") + tmp + QStringLiteral("/wrenfold-convert-")));
    // The chosen format's import filter is forced: LibreOffice guesses no other.
    EXPECT_EQ(list.mid(1, 6),
              (QStringList{"--headless", "--norestore", "--infilter=MS Word 2007 XML", "--convert-to", "rtf", "--outdir"}));
    EXPECT_TRUE(list[7].startsWith(tmp + QStringLiteral("/wrenfold-convert-")));
    EXPECT_EQ(list[8], odd); // one argument, as it is
    EXPECT_TRUE(QDir(tmp).isEmpty()); // the private folder is gone
}

// A file of the chosen family in another version or under another family member's name: the filters of
// the family that read its kind of file are tried in turn, the extension's own first, until one loads it.
// The stand-in loads a file only with the filter named in the file, as LibreOffice does with a forced filter.
TEST_F(InsertFileTest, EveryVersionOfTheChosenFamilyIsConverted)
{
    const QString tried = dir.filePath(QStringLiteral("tried.txt"));
    standIn("filter=''; out=''\nfor a in \"$@\"; do case \"$a\" in --infilter=*) filter=\"${a#--infilter=}\";; esac; done\n"
            "echo \"$filter\" >> '" + tried.toUtf8() + "'\n"
            "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n"
            "if grep -q \"load:$filter;\" \"$1\"; then name=$(basename \"$1\"); "
            "printf '{\\\\rtf1 read by %s}' \"$filter\" > \"$out/${name%.*}.rtf\"; "
            "else echo 'Error: source file could not be loaded'; fi\n");
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), zip("PK\x03\x04", 4);
    const int DocEntry = WordEntry + 1;
    const struct {
        const char *name;
        QByteArray bytes;
        int entry;
        QStringList tried;
        bool inserted;
    } cases[] = {
        {"w97.doc", ole + "load:MS Word 97;", DocEntry, {"MS Word 97"}, true},
        {"w95.doc", ole + "load:MS Word 95;", DocEntry, {"MS Word 97", "MS Word 95"}, true},
        {"w6.doc", ole + "load:MS WinWord 6.0;", DocEntry, {"MS Word 97", "MS Word 95", "MS WinWord 6.0"}, true},
        {"docx-named.doc", zip + "load:MS Word 2007 XML;", DocEntry, {"MS Word 2007 XML"}, true},
        {"doc-named.docx", ole + "load:MS Word 97;", WordEntry, {"MS Word 97"}, true},
        {"template.dot", ole + "load:MS Word 97 Vorlage;", DocEntry, {"MS Word 97 Vorlage"}, true},
        // Not of the family, or damaged: the message, and only the kind's filters were asked.
        {"sheet.doc", ole + "a spreadsheet", DocEntry, {"MS Word 97", "MS Word 95", "MS WinWord 6.0"}, false},
        {"damaged.doc", "random bytes", DocEntry, {"MS Word 97"}, false},
        {"damaged.docx", zip + "load:writer8;", WordEntry, {"MS Word 2007 XML", "MS Word 2007 XML VBA"}, false},
    };
    for (const auto &c : cases) {
        QFile::remove(tried);
        f.setParagraphs({QString::fromLatin1(c.inserted ? "" : "keep")});
        prompts.asked.clear();
        EXPECT_EQ(insert(file(QString::fromLatin1(c.name), c.bytes), c.entry), c.inserted) << c.name;
        QFile log(tried);
        EXPECT_TRUE(log.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), c.tried) << c.name;
        if (c.inserted) {
            EXPECT_TRUE(prompts.asked.isEmpty()) << c.name;
            EXPECT_EQ(pane(), "|l 'read by " + c.tried.back() + "'") << c.name;
        } else {
            const QString family = c.entry == DocEntry ? "Word 97-2003 Documents" : "Word Documents";
            EXPECT_EQ(prompts.asked, QStringList{"The file \"" + QString::fromLatin1(c.name) +
                                                 "\" could not be converted: it could not be read as " + family + "."})
                << c.name;
            EXPECT_EQ(pane(), "|l 'keep'") << c.name;
        }
    }
    EXPECT_TRUE(QDir(tmp).isEmpty());
}

// Word processors save RTF under a .doc name; the converter's forced filter would refuse it.
TEST_F(InsertFileTest, RtfUnderAWordNameIsReadAsRtf)
{
    TOfficeConverter::setCommand(QStringLiteral("/nonexistent/soffice"));
    const QString doc = file(QStringLiteral("letter.doc"), "{\\rtf1 {\\b inside}\\par}");
    f.setParagraphs({});
    EXPECT_TRUE(insert(doc, WordEntry));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(pane(), "|l b'inside'");
}

TEST_F(InsertFileTest, AConverterThatNeverEndsIsKilled)
{
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    standIn("echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 600\n");
    TOfficeConverter::setTimeoutMs(1500);
    f.setParagraphs({QStringLiteral("keep")});
    EXPECT_FALSE(insert(file(QStringLiteral("w.doc"), "x"), WordEntry + 1));
    EXPECT_EQ(prompts.asked, QStringList{QStringLiteral("Converting \"w.doc\" took too long and was stopped.")});
    EXPECT_EQ(pane(), "|l 'keep'");
    EXPECT_TRUE(QDir(tmp).isEmpty());
    QFile p(pidFile);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(p.readAll().trimmed().toLongLong());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), -1); // the converter is gone
}

TEST_F(InsertFileTest, CancelStopsTheConverter)
{
    standIn("exec sleep 600\n");
    f.setParagraphs({QStringLiteral("keep")});
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible()) {
                seen = true;
                if (auto *button = d->findChild<QPushButton *>())
                    button->click();
            }
    });
    poll.start(100);
    EXPECT_FALSE(insert(file(QStringLiteral("w.odt"), "x"), RtfEntry));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(prompts.asked.isEmpty()); // the user's own choice needs no message
    EXPECT_EQ(pane(), "|l 'keep'");
    EXPECT_TRUE(QDir(tmp).isEmpty());
}

// A conversion shows that it runs, from the converter's start until its result has been read: the progress
// window with the file's name and the wait cursor, with the windows going on repainting (a poll of the
// event loop sees them, also while the large result is read; then nothing stops the window, not Cancel,
// which is disabled, nor Esc). Both are gone afterwards, whether the conversion worked or failed.
TEST_F(InsertFileTest, AConversionShowsThatItRunsUntilItsResultIsRead)
{
    // A converter's result that takes a while to read: a large part the reader passes over, as converters
    // write pictures and document data, and one paragraph.
    QByteArray result = "{\\rtf1\\ansi {\\*\\datastore ";
    result += QByteArray(6 * 1024 * 1024, 'a');
    result += "}Converted letter\\par}";
    const QString converted = file(QStringLiteral("converted.rtf"), result);
    const QString ended = dir.filePath(QStringLiteral("ended"));
    const QByteArray toOutDir = "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n";
    struct Tick {
        bool ended, shown, waiting;
        QString label;
        bool reading = false; // Cancel disabled
    };
    const struct {
        const char *name;
        QByteArray body;
        bool inserted;
    } cases[] = {
        {"a result",
         toOutDir + "sleep 1\ncp '" + converted.toUtf8() + "' \"$out/w.rtf\"\n: > '" + ended.toUtf8() + "'\n", true},
        {"a failure", "sleep 1\n: > '" + ended.toUtf8() + "'\nexit 3\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(ended);
        standIn(c.body);
        f.setParagraphs({QStringLiteral("keep")});
        prompts.asked.clear();
        QList<Tick> ticks;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            Tick t{QFileInfo::exists(ended), false, false, {}};
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible()) {
                    t.shown = true;
                    t.label = d->labelText();
                    const auto *cancel = d->findChild<QPushButton *>();
                    t.reading = cancel && !cancel->isEnabled();
                    if (t.reading && !ticks.isEmpty() && !ticks.back().reading)
                        QTest::keyClick(d, Qt::Key_Escape);
                }
            const QCursor *cursor = QGuiApplication::overrideCursor();
            t.waiting = cursor && cursor->shape() == Qt::WaitCursor;
            ticks << t;
        });
        poll.start(10);
        QWidget window;
        window.show();
        QTextCursor at(&f.Document);
        at.setPosition(f.Document.characterCount() - 1);
        TOfficeConverter converter;
        EXPECT_EQ(InsertFileAt(*f.Pane, at, file(QStringLiteral("w.wpd"), "x"), RtfEntry, converter, &window),
                  c.inserted);
        poll.stop();
        ASSERT_FALSE(ticks.isEmpty());
        qsizetype reading = 0;
        for (const Tick &t : ticks) {
            EXPECT_TRUE(t.shown);
            EXPECT_TRUE(t.waiting);
            EXPECT_EQ(t.label, QStringLiteral("Converting \"w.wpd\"..."));
            EXPECT_TRUE(t.ended || !t.reading);
            reading += t.ended && t.reading;
        }
        if (c.inserted) {
            EXPECT_GE(reading, 3) << "the windows repaint while the result is read";
            EXPECT_EQ(pane(), "|l 'keepConverted letter'");
            EXPECT_TRUE(prompts.asked.isEmpty());
        } else {
            EXPECT_EQ(pane(), "|l 'keep'");
            EXPECT_EQ(prompts.asked.size(), 1);
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QProgressDialog *>(w) && w->isVisible());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(QDir(tmp).isEmpty());
}

TEST_F(InsertFileTest, AConverterThatFailsIsToldWithItsReason)
{
    const struct {
        const char *name;
        QByteArray body;
        QString message;
    } cases[] = {
        {"an exit code", "exit 3\n", "The file \"w.wpd\" could not be converted: the converter ended with exit code 3."},
        // LibreOffice ends with 0 when the forced filter cannot load the file, and writes nothing.
        {"no document, and LibreOffice's word for it", "echo 'Error: source file could not be loaded'\nexit 0\n",
         "The file \"w.wpd\" could not be converted: it could not be read as WordPerfect Documents."},
        {"no document, nothing said", "exit 0\n", "The file \"w.wpd\" could not be converted: the converter produced no document."},
        {"an empty document",
         "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n: > \"$out/w.rtf\"\n",
         "The file \"w.wpd\" could not be converted: the converter produced an empty document."},
    };
    f.setParagraphs({QStringLiteral("keep")});
    const QString wpd = file(QStringLiteral("w.wpd"), "x");
    for (const auto &c : cases) {
        standIn(c.body);
        prompts.asked.clear();
        EXPECT_FALSE(insert(wpd, RtfEntry)) << c.name;
        EXPECT_EQ(prompts.asked, QStringList{c.message}) << c.name;
    }
    EXPECT_EQ(pane(), "|l 'keep'");
}

TEST_F(InsertFileTest, FilterListsHtmlAndTheOfficeFormatsOnlyWithLibreOffice)
{
    TOfficeConverter::setCommand(QStringLiteral("/usr/bin/true"));
    EXPECT_EQ(TOfficeConverter().filterEntries().mid(0, 3),
              (QStringList{"HTML Files (*.htm *.html)", "Word Documents (*.docx *.docm *.dotx)",
                           "Word 97-2003 Documents (*.doc *.dot)"}));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.filePath(QStringLiteral("nothing")).toLocal8Bit());
    TOfficeConverter::setCommand({});
    EXPECT_EQ(TOfficeConverter().filterEntries(), QStringList{"HTML Files (*.htm *.html)"});
    qputenv("PATH", path);
}

// LibreOffice writes .docx, .doc and .odt from a document the test makes; each is inserted through the
// LibreOffice converter, so what arrives is LibreOffice-written RTF read by our reader.
class LibreOfficeTest : public InsertFileTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(LibreOfficeTest, WordProcessorFilesKeepTextBitsAlignmentsAndPictures)
{
    if (TOfficeConverter::command().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    TOfficeConverter::setTimeoutMs(240000);
    // The source: our own writer's RTF of a document with bits, alignments, a table-free body and a JPEG.
    TPaneFixture source;
    const QByteArray jpeg = Jpeg(64, 48);
    auto text = [&](const QString &t, int style, TWFLineMark mark, Qt::Alignment a) {
        TWFPaneItem item;
        item.Text = t;
        item.TextStyle = style;
        item.LineMark = mark;
        item.ParaStyle = source.Styles.FindParaStyle(a);
        source.Pane->appendItem(item);
    };
    text(QStringLiteral("Plain "), 0, TWFLineMark::NewParagraph, Qt::AlignLeft);
    text(QStringLiteral("bold"), 8, TWFLineMark::SameLine, Qt::AlignLeft);
    text(QStringLiteral("Centered italic"), 4, TWFLineMark::NewParagraph, Qt::AlignHCenter);
    text(QStringLiteral("Right underlined"), 2, TWFLineMark::NewParagraph, Qt::AlignRight);
    text(QStringLiteral("Justified struck"), 1, TWFLineMark::NewParagraph, Qt::AlignJustify);
    TWFPaneItem picture;
    picture.Kind = TWFItemKind::Picture;
    picture.Picture.Type = QStringLiteral("jpeg");
    picture.Picture.Data = jpeg;
    picture.Picture.Image = QImage::fromData(jpeg);
    source.Pane->appendItem(picture);
    source.Pane->format();
    const QString rtf = file(QStringLiteral("source.rtf"), RtfOf(source.Document, source.Styles));

    const QString format = QString::fromLatin1(GetParam());
    libreOfficeWrites(rtf, GetParam(), dir.path());
    const QString converted = dir.filePath(QStringLiteral("source.") + format);
    ASSERT_TRUE(QFile::exists(converted));

    f.setParagraphs({});
    EXPECT_TRUE(insert(converted, RtfEntry));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(QLatin1Char('\n')).toStdString();
    const QList<TWFPaneItem> items = f.Pane->items();
    const QString shown = Describe(items, f.Styles);
    EXPECT_TRUE(shown.startsWith("|l 'Plain ' b'bold' |c i'Centered italic' |r u'Right underlined' |j s'Justified struck' |l <"))
        << shown.toStdString();
    bool pictureKept = false;
    for (const TWFPaneItem &item : items) {
        if (item.Kind == TWFItemKind::Picture)
            pictureKept = item.Picture.Image.size() == QSize(64, 48);
    }
    EXPECT_TRUE(pictureKept) << shown.toStdString();
    EXPECT_TRUE(QDir(tmp).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Formats, LibreOfficeTest, ::testing::Values("docx", "doc", "odt"));

// Lists with Symbol and Wingdings bullets and Symbol-font Greek, written by LibreOffice as .docx, .odt and
// .doc and inserted through it: the bullets and letters arrive as the characters they show. A .docx saved
// under a .doc name arrives with the .doc type.
TEST_F(InsertFileTest, BulletsAndSymbolLettersThroughLibreOfficeAndADocxUnderADocName)
{
    if (TOfficeConverter::command().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    TOfficeConverter::setTimeoutMs(240000);
    const QString source = file(
        QStringLiteral("list.rtf"),
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fnil\\fcharset2 Symbol;}"
        "{\\f2\\fnil\\fcharset2 Wingdings;}}\n"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\levelstartat1\\levelfollow0"
        "{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f1\\fi-360\\li720}\\listid1}"
        "{\\list\\listtemplateid2{\\listlevel\\levelnfc23\\levelstartat1\\levelfollow0{\\leveltext\\'01"
        "\\u-3929 ?;}{\\levelnumbers;}\\f2\\fi-360\\li720}\\listid2}}\n"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid2\\listoverridecount0\\ls2}}\n"
        "\\pard\\ls1\\fi-360\\li720 First item\\par\\pard\\ls1\\fi-360\\li720 Second item\\par\n"
        "\\pard\\ls2\\fi-360\\li720 Square item\\par\n"
        "\\pard {\\f1 a}-D-Glucosidase\\par}\n");
    const QString written = dir.filePath(QStringLiteral("written"));
    for (const char *format : {"docx", "odt", "doc"})
        libreOfficeWrites(source, format, written);
    ASSERT_TRUE(QFile::copy(written + QStringLiteral("/list.docx"), dir.filePath(QStringLiteral("renamed.doc"))));

    // LibreOffice writes a space before the labels of an .odt's list items.
    auto expected = [](const QString &indent) {
        return "|l '" + indent + QStringLiteral("\u2022\tFirst item' |l '") + indent + QStringLiteral("\u2022\tSecond item' |l '") +
               indent + QStringLiteral("\u25AA\tSquare item' |l '\u03B1-D-Glucosidase'");
    };
    const struct {
        QString path;
        int entry;
        QString pane;
    } cases[] = {
        {written + QStringLiteral("/list.docx"), WordEntry, expected({})},
        {written + QStringLiteral("/list.odt"), WordEntry + 2, expected(QStringLiteral(" "))},
        {written + QStringLiteral("/list.doc"), WordEntry + 1, expected({})},
        {dir.filePath(QStringLiteral("renamed.doc")), WordEntry + 1, expected({})},
    };
    for (const auto &c : cases) {
        f.setParagraphs({});
        prompts.asked.clear();
        EXPECT_TRUE(insert(c.path, c.entry)) << c.path.toStdString();
        EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(pane(), c.pane) << c.path.toStdString();
    }
    EXPECT_TRUE(QDir(tmp).isEmpty());
}

// Word 97's document with a footnote, an endnote, bulleted lists, Symbol letters and a tracked change,
// written by LibreOffice as .docx and that .docx as .doc and .odt, each inserted through it: the notes' text follows
// the text, numbered as the marks in it, the bullets and letters arrive and the change reads accepted.
TEST_F(InsertFileTest, FootnotesBulletsAndChangesThroughLibreOffice)
{
    if (TOfficeConverter::command().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    TOfficeConverter::setTimeoutMs(240000);
    const QString written = dir.filePath(QStringLiteral("written"));
    libreOfficeWrites(file(QStringLiteral("notes.rtf"), Word97Document()), "docx", written);
    for (const char *format : {"doc", "odt"})
        libreOfficeWrites(written + QStringLiteral("/notes.docx"), format, written);
    // LibreOffice makes one list of Word 97's three, with its first bullet.
    const QString expected = QStringLiteral(
        "|l 'Enzyme \u03B1-D-Glucosidase and \u03B2 \u03B3.' |l '\u2022\tMilk' |l '\u2022\tEggs' |l '\u2022\tBread' "
        "|l '\u2022\tUnicode bullet' |l 'a stays a letter' |l '(Revised September 28, 1999)' "
        "|l 'There is a footnote here.[1] And an endnote.[i]' |l 'Last line.' |l '[1] Told by my aunt.' "
        "|l '[i] From the parish book.'");
    const struct {
        const char *name;
        int entry;
        QString pane;
    } cases[] = {
        {"notes.docx", WordEntry, expected},
        {"notes.doc", WordEntry + 1, expected},
        // LibreOffice's RTF of an .odt carries its tracked deletions as plain text before the document.
        {"notes.odt", WordEntry + 2, "|l '17' " + expected},
    };
    for (const auto &c : cases) {
        f.setParagraphs({});
        prompts.asked.clear();
        EXPECT_TRUE(insert(written + QLatin1Char('/') + QLatin1String(c.name), c.entry)) << c.name;
        EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(pane(), c.pane) << c.name;
    }
    EXPECT_TRUE(QDir(tmp).isEmpty());
}

// Damaged word-processor files through the real LibreOffice: read by the chosen format's filter they fail
// (read any other way they would arrive as a page of garbage), and a sound file of that format arrives.
TEST_F(InsertFileTest, DamagedFilesThroughLibreOfficeInsertNothingAndSayWhy)
{
    if (TOfficeConverter::command().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    TOfficeConverter::setTimeoutMs(240000);
    QByteArray damaged(2000, '\0');
    QRandomGenerator random(34);
    for (char &c : damaged)
        c = char(random.bounded(256));
    const int OdtEntry = WordEntry + 2;
    const struct {
        QString name;
        int entry;
        QString message;
    } cases[] = {
        {"damaged.docx", WordEntry, "The file \"damaged.docx\" could not be converted: it could not be read as Word Documents."},
        {"damaged.odt", OdtEntry, "The file \"damaged.odt\" could not be converted: it could not be read as OpenDocument Text."},
    };
    f.setParagraphs({QStringLiteral("keep")});
    for (const auto &c : cases) {
        prompts.asked.clear();
        EXPECT_FALSE(insert(file(c.name, damaged), c.entry)) << c.name.toStdString();
        EXPECT_EQ(prompts.asked, QStringList{c.message}) << c.name.toStdString();
        EXPECT_EQ(pane(), "|l 'keep'") << c.name.toStdString();
    }

    const QString good = file(QStringLiteral("good.fodt"),
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
                              "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                              "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
                              "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
                              "<text:p>Sound text arrives</text:p></office:text></office:body></office:document>\n");
    prompts.asked.clear();
    EXPECT_TRUE(insert(good, OdtEntry));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(pane().contains("Sound text arrives")) << pane().toStdString();
    EXPECT_TRUE(QDir(tmp).isEmpty());
}

} // namespace
