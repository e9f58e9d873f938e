// Insert File's reading of a file before any reader sees it: a web page's characters by the rules browsers
// follow, what a file seems to be whatever its name, and the memory a read asks for; and a Word document's
// nested lists as they arrive through LibreOffice.
#include "RichPaneFixture.h"
#include "common/HeapInUse.h"
#include "common/RtfFixtures.h"
#include "common/ScriptedPrompts.h"

#include "workspace/editor/EditorInsert.h"
#include "workspace/editor/OfficeConverter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace panefixture;

namespace {

// Filter entries of the dialog: 0 RTF, 1 text, 2 HTML, then the LibreOffice formats.
enum { RtfEntry = 0, TextEntry = 1, HtmlEntry = 2, WordEntry = 3, Word97Entry = 4 };

class InsertFileReadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The Word formats are offered, but no conversion can run.
        TOfficeConverter::setCommand(QStringLiteral("/nonexistent/soffice"));
    }
    void TearDown() override
    {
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
    bool insert(const QString &path, int entry)
    {
        QTextCursor c(&f.Document);
        c.setPosition(f.Document.characterCount() - 1);
        TOfficeConverter converter;
        return InsertFileAt(*f.Pane, c, path, entry, converter, nullptr);
    }
    QString pane() { return Describe(f.Pane->items(), f.Styles); }

    QTemporaryDir dir;
    TPaneFixture f;
    ScriptedPrompts prompts{QMessageBox::Ok};
};

// A page that names no encoding, or names it too late, is UTF-8 when its bytes are, else windows-1252;
// a page labelled Latin-1 or ASCII is windows-1252, whose curly quotes, dashes and euro sign Latin-1 has
// as control characters. A fragment under a Word name has nowhere to name its encoding at all.
TEST_F(InsertFileReadingTest, WebPagesAreDecodedAsBrowsersDecodeThem)
{
    const QByteArray cafe = "Caf\xE9 in M\xFCnchen";
    const QString cafeText = QStringLiteral("Caf\u00E9 in M\u00FCnchen");
    const QByteArray quotes = "\x93quoted\x94 \x96 \x97 \x80" "5";
    const QString quotesText = QStringLiteral("\u201Cquoted\u201D \u2013 \u2014 \u20AC5");
    const QByteArray late = "<html><head><!--" + QByteArray(1100, 'x') +
                            "--><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></head>";
    const struct {
        const char *name;
        const char *file;
        int entry;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"windows-1252 page without a charset", "page.html", RtfEntry, "<html><body><p>" + cafe + "</p></body></html>",
         cafeText},
        {"windows-1252 fragment under a Word name", "export.doc", Word97Entry, "<p>" + cafe + "</p>", cafeText},
        {"its meta tag after the first 1,024 bytes", "late.htm", HtmlEntry, late + "<body><p>" + cafe + "</p></body></html>",
         cafeText},
        {"labelled iso-8859-1", "latin1.html", RtfEntry,
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head><body><p>" +
             quotes + "</p></body></html>",
         quotesText},
        {"labelled us-ascii", "ascii.html", RtfEntry, "<meta charset=\"us-ascii\"><p>" + quotes + "</p>", quotesText},
        {"labelled latin1, quoted charset", "l1.html", RtfEntry,
         "<META HTTP-EQUIV=content-type CONTENT='text/html;charset=\"LATIN1\"'><p>" + quotes + "</p>", quotesText},
        {"UTF-8 without a charset", "utf8.html", RtfEntry, "<p>" + cafeText.toUtf8() + "</p>", cafeText},
        {"labelled UTF-16 in ASCII bytes: UTF-8", "wide-label.html", RtfEntry,
         "<meta charset=utf-16><p>" + cafeText.toUtf8() + "</p>", cafeText},
        {"a meta tag inside a comment counts for nothing", "commented.html", RtfEntry,
         "<!-- <meta charset=utf-8> --><p>" + cafe + "</p>", cafeText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.setParagraphs({});
        prompts.asked.clear();
        EXPECT_TRUE(insert(file(QString::fromLatin1(c.file), c.bytes), c.entry));
        EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(pane(), "|l '" + c.text + "'");
    }
}

// Fragments of web pages that begin with their text, with any element of a page, or after a long comment,
// and a web page named as RTF, are web pages; text without tags under those names is not.
TEST_F(InsertFileReadingTest, WhatAFileSeemsToBeCountsBeforeItsName)
{
    const struct {
        const char *name;
        const char *file;
        int entry;
        QByteArray bytes;
        QString pane;      // empty: nothing inserted
        QString message;   // what the user is told
    } cases[] = {
        {"a fragment beginning with text", "letter.doc", Word97Entry, "Dear Ann,<br>We had <b>fun</b>.",
         "|l 'Dear Ann,' /'We had ' b'fun' '.'", {}},
        {"a fragment beginning with a label", "form.doc", Word97Entry, "<label>Name:</label> Ann <i>Smith</i>",
         "|l 'Name: Ann ' i'Smith'", {}},
        {"a fragment after a comment of 5,000 bytes", "long.docx", WordEntry,
         "<!--" + QByteArray(5000, '-') + "--><p>After the comment</p>", "|l 'After the comment'", {}},
        {"a web page named as RTF", "page.rtf", RtfEntry, "<html><body><p><b>Not</b> RTF</p></body></html>",
         "|l b'Not' ' RTF'", {}},
        {"text without tags named as RTF", "plain.rtf", RtfEntry, "if a <b then c", {},
         "The file \"plain.rtf\" is not a Rich Text file."},
        {"a comment that never ends", "open.doc", Word97Entry, "<!--" + QByteArray(9000, 'x'), {},
         "The converter for \"open.doc\" could not be started."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.setParagraphs({});
        prompts.asked.clear();
        EXPECT_EQ(insert(file(QString::fromLatin1(c.file), c.bytes), c.entry), !c.pane.isEmpty());
        EXPECT_EQ(prompts.asked.join(QLatin1Char('\n')), c.message);
        EXPECT_EQ(pane(), c.pane);
    }
}

// Every route of Insert File reads a small file into a buffer of its size: the toolkit's read(n) makes
// room for n bytes at once, and a request of the largest document (256 MB) once ended the program where
// memory was limited. The converter's result is read the same way.
TEST_F(InsertFileReadingTest, ASmallFileAsksForLittleMemory)
{
    if (!TLargestAllocation::counted())
        GTEST_SKIP() << "only the sanitizer's allocator reports each block";
    const QString script = file(QStringLiteral("convert.sh"),
                                "#!/bin/sh\nwhile [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n"
                                "name=$(basename \"$1\"); printf '{\\\\rtf1 converted}' > \"$out/${name%.*}.rtf\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct {
        const char *file;
        int entry;
        QByteArray bytes;
        const char *command;
    } cases[] = {
        {"page.html", RtfEntry,
         "<html><head><title>Small</title></head><body><p>A page of one hundred and seventy-two bytes, "
         "inserted as a web page.</p><p>Done.</p></body></html>",
         nullptr},
        {"story.rtf", RtfEntry, "{\\rtf1 {\\b small} RTF\\par}", nullptr},
        {"notes.txt", TextEntry, "small text\n", nullptr},
        {"fragment.doc", Word97Entry, "<p>small fragment</p>", nullptr},
        {"letter.odt", WordEntry + 2, "PK\x03\x04 a package", "convert.sh"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        TOfficeConverter::setCommand(c.command ? script : QStringLiteral("/nonexistent/soffice"));
        f.setParagraphs({});
        prompts.asked.clear();
        const QString path = file(QString::fromLatin1(c.file), c.bytes);
        TLargestAllocation watch;
        EXPECT_TRUE(insert(path, c.entry));
        EXPECT_LT(watch.largest(), 16LL * 1024 * 1024);
        EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(QLatin1Char('\n')).toStdString();
    }
}

// A .docx with nested numbered and bulleted lists, written by LibreOffice and inserted through it: each
// level below the first arrives a tab further in, as the same nesting does from a web page.
TEST_F(InsertFileReadingTest, NestedListsOfAWordDocumentKeepTheirIndent)
{
    if (TOfficeConverter::command().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    TOfficeConverter::setCommand({});
    TOfficeConverter::setTimeoutMs(240000);
    const QString source = file(
        QStringLiteral("nested.rtf"),
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fnil\\fcharset2 Symbol;}}\n"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1\\levelfollow0{\\leveltext\\'02\\'00.;}"
        "{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc4\\levelstartat1\\levelfollow0{\\leveltext\\'02\\'01);}"
        "{\\levelnumbers\\'01;}\\fi-360\\li1440}\\listid1}\n"
        "{\\list\\listtemplateid2{\\listlevel\\levelnfc23\\levelstartat1\\levelfollow0{\\leveltext\\'01\\u-3913 ?;}"
        "{\\levelnumbers;}\\f1\\fi-360\\li720}{\\listlevel\\levelnfc23\\levelstartat1\\levelfollow0{\\leveltext\\'01"
        "\\u9702 ?;}{\\levelnumbers;}\\fi-360\\li1440}\\listid2}}\n"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}{\\listoverride\\listid2"
        "\\listoverridecount0\\ls2}}\n"
        "\\pard Rooms\\par\n\\pard\\ls1\\ilvl0\\fi-360\\li720 My house\\par\n\\pard\\ls1\\ilvl1\\fi-360\\li1440 My room\\par\n"
        "\\pard\\ls1\\ilvl0\\fi-360\\li720 Garden\\par\n\\pard\\ls2\\ilvl0\\fi-360\\li720 Top bullet\\par\n"
        "\\pard\\ls2\\ilvl1\\fi-360\\li1440 Sub bullet\\par\n\\pard End\\par}\n");
    QProcess soffice;
    soffice.setProgram(TOfficeConverter::command());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), dir.path());
    soffice.setProcessEnvironment(environment);
    soffice.setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                          "--headless", "--convert-to", "docx", "--outdir", dir.filePath("written"), source});
    soffice.start();
    ASSERT_TRUE(soffice.waitForFinished(240000));
    const QString docx = dir.filePath(QStringLiteral("written/nested.docx"));
    ASSERT_TRUE(QFile::exists(docx));

    f.setParagraphs({});
    EXPECT_TRUE(insert(docx, WordEntry));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(QLatin1Char('\n')).toStdString();
    // LibreOffice writes a space before a number's label.
    EXPECT_EQ(pane(), QStringLiteral("|l 'Rooms' |l ' 1.\tMy house' |l '\t a)\tMy room' |l ' 2.\tGarden' "
                                     "|l '\u2022\tTop bullet' |l '\t\u25E6\tSub bullet' |l 'End'"));
}

// A device that holds more than it says (a file that grows while it is read) is read no further than one
// byte past the limit.
class GrowingDevice : public QIODevice
{
public:
    GrowingDevice(qint64 Said, qint64 Holds) : m_said(Said), m_holds(Holds) { open(QIODevice::ReadOnly); }
    qint64 size() const override { return m_said; }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char *Data, qint64 Max) override
    {
        const qint64 n = qMin(Max, m_holds - m_given);
        std::fill(Data, Data + n, 'x');
        m_given += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_said, m_holds, m_given = 0;
};

TEST(ReadWithin, ReadsWhatIsThereAndNoMoreThanTheLimit)
{
    const struct {
        const char *name;
        qint64 said, holds, max;
        TReadWithin result;
        qsizetype size;
    } cases[] = {
        {"as said", 100, 100, 1000, TReadWithin::Ok, 100},
        {"grew, within the limit", 100, 3000000, 8000000, TReadWithin::Ok, 3000000},
        {"grew past the limit", 100, 3000000, 1000000, TReadWithin::TooLarge, 0},
        {"said more than the limit", 2000000, 10, 1000000, TReadWithin::TooLarge, 0},
        {"exactly the limit", 1000, 1000, 1000, TReadWithin::Ok, 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GrowingDevice device(c.said, c.holds);
        QByteArray bytes;
        TLargestAllocation watch;
        EXPECT_EQ(ReadWithin(device, c.max, bytes), c.result);
        EXPECT_EQ(bytes.size(), c.size);
        if (TLargestAllocation::counted()) {
            EXPECT_LT(watch.largest(), 2 * qMax<qint64>(c.said, qMin(c.holds, c.max + 1)) + 2 * 1024 * 1024);
        }
    }
}

} // namespace
