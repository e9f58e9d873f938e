// The topic editor's Insert File command and the RTF side of its pane's clipboard, through the window.
#include "RichPaneFixture.h"
#include "common/GenFiles.h"
#include "common/RecordingTopicList.h"
#include "common/ProjectGenerator.h"
#include "common/RtfFixtures.h"
#include "common/ScriptedPrompts.h"
#include "common/TestPreferences.h"

#include "store/DataFile.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/TopicListOps.h"
#include "workspace/editor/Editor.h"
#include "workspace/editor/OfficeConverter.h"
#include "workspace/editor/RichEdit.h"
#include "workspace/editor/RtfReader.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QSettings>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace panefixture;

namespace {

using NoList = RecordingTopicList;

// Each test gets a fresh project in a temporary directory, an editor window over it, and prompts
// that answer Ok. The office converter points at a path that can't be started, so any conversion
// fails with the converter message.
class EditorInsertFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(ProjectGenerator::Generate(data, dir.filePath("Story.wfst"), {}));
        TOfficeConverter::setCommand(QStringLiteral("/nonexistent/soffice"));
        ed = std::make_unique<TfrmEditor>(&data, &list);
        ed->SetDefaultCaption(QStringLiteral("Add New Topic"));
        ed->show();
        QApplication::setActiveWindow(ed.get());
        // Waits up to 60 seconds for the window to become active before focusing the pane, since
        // the actions and clipboard act on the focused pane.
        ASSERT_TRUE(QTest::qWaitForWindowActive(ed.get(), 60000));
        ed->Compose->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The editor holds pointers to data and list, so it goes before data closes. The converter
        // command is reset so later tests see the default.
        ed.reset();
        data.Close();
        TOfficeConverter::setCommand({});
    }
    // Describes the editor's document through a new adapter over the editor's own sheet. In the
    // expected strings, "|l", "|c" and "|r" open a paragraph with an alignment, and b'…' or i'…'
    // is a bold or italic run.
    QString pane() { return Describe(TWFRichPane(ed->Compose->document(), &ed->Style).items(), ed->Style); }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Insert File with the dialog answered by the file and the filter entry the user chose.
    void insertFile(const QString &path, const QString &entry)
    {
        // Earlier messages are cleared so each insert is judged only by what it shows; the file
        // name and filter are queued for the one dialog the action opens.
        prompts.asked.clear();
        prompts.fileNames << path;
        prompts.selectedFilters << entry;
        ed->actInsertFile->trigger();
    }

    QTemporaryDir dir;
    // Built after dir because it takes a path inside it.
    TTestPreferences preferences{dir.filePath("settings")};
    TWFDataFile data;
    NoList list;
    std::unique_ptr<TfrmEditor> ed;
    ScriptedPrompts prompts{QMessageBox::Ok};
};

TEST_F(EditorInsertFile, InsertFileInsertsTheChosenFileAtTheCaret)
{
    ed->Compose->setPlainText(QStringLiteral("Before after"));
    QTextCursor c = ed->Compose->textCursor();
    // Caret 7 falls after "Before ", so the RTF's first paragraph joins "Before " and its last,
    // "end ", joins "after".
    c.setPosition(7);
    ed->Compose->setTextCursor(c);
    const QString path = dir.filePath(QStringLiteral("memory.rtf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 {\\b bold}\\par\\qc centred\\par\\pard end }");
    f.close();

    EXPECT_TRUE(ed->actInsertFile->isEnabled());
    EXPECT_EQ(ed->actInsertFile->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    prompts.fileNames << path;
    ed->actInsertFile->trigger();
    ASSERT_EQ(prompts.openFilters.size(), 1);
    EXPECT_TRUE(prompts.openFilters[0].startsWith("Rich Text Files (*.rtf);;Text Files (*.txt);;HTML Files (*.htm *.html)"));
    EXPECT_EQ(pane(), "|l 'Before ' b'bold' |c 'centred' |l 'end after'");
    // The caret ends after the inserted text: "Before bold\ncentred\nend " is 24 characters.
    EXPECT_EQ(ed->Compose->textCursor().position(), QStringLiteral("Before bold\ncentred\nend ").size());
    QApplication::processEvents();
    EXPECT_TRUE(ed->Modified);

    // No file name is queued this time, so the dialog comes back empty and the pane stays as it
    // was.
    ed->actInsertFile->trigger(); // cancelled: nothing changes
    EXPECT_EQ(pane(), "|l 'Before ' b'bold' |c 'centred' |l 'end after'");
}

TEST_F(EditorInsertFile, ThePaneCopiesRtfAndPastesItBeforeHtml)
{
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/rtf"), "{\\rtf1\\qr {\\i\\f0\\fs60\\cf2 from rtf}}");
    mime->setHtml(QStringLiteral("<b>from html</b>"));
    QApplication::clipboard()->setMimeData(mime);
    // The RTF wins over the HTML. Its font, size and colour don't show in the description; only
    // italic and right alignment do.
    ed->Compose->paste();
    EXPECT_EQ(pane(), "|r i'from rtf'");

    const QByteArray jpeg = rtffixtures::Jpeg(8, 8);
    auto *picture = new QMimeData;
    picture->setData(QStringLiteral("text/rtf"), "{\\rtf1 {\\b and }{\\pict\\jpegblip " + jpeg.toHex() + "}}");
    QApplication::clipboard()->setMimeData(picture);
    ed->Compose->paste();
    // Copying the whole pane must give RTF that reads back as the three items, with the picture's
    // JPEG bytes unchanged.
    ed->Compose->selectAll();
    ed->Compose->copy();
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->hasText());
    const TRtfReadResult back = ReadRtf(copied->data(QStringLiteral("text/rtf")), ed->Style);
    EXPECT_EQ(Describe(back.Items, ed->Style), "|r i'from rtf' b'and ' <jpeg>");
    ASSERT_EQ(back.Items.size(), 3);
    EXPECT_EQ(back.Items[2].Picture.Data, jpeg);
}

// Web applications' "export to Word" writes a web page under a Word name; LibreOffice's Word filter would
// refuse it, and the program reads web pages itself.
TEST_F(EditorInsertFile, WebPagesUnderWordNamesAreReadAsWebPages)
{
    const QString word97 = QStringLiteral("Word 97-2003 Documents (*.doc *.dot)");
    const QString word = QStringLiteral("Word Documents (*.docx *.docm *.dotx)");
    const QString rtf = QStringLiteral("Rich Text Files (*.rtf)");
    // Makes the UTF-16 little-endian body of the last case, which follows its byte-order mark.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    const struct {
        const char *name;
        QString entry;
        QByteArray bytes;
        QString pane;
    } cases[] = {
        {"export.doc", word97,
         "<html xmlns:o='urn:schemas-microsoft-com:office:office' xmlns:w='urn:schemas-microsoft-com:office:word' "
         "xmlns='http://www.w3.org/TR/REC-html40'><head><meta charset='utf-8'><title>Export</title>"
         "<!--[if gte mso 9]><xml><w:WordDocument><w:View>Print</w:View></w:WordDocument></xml><![endif]-->"
         "</head><body><p class=MsoNormal><b>Caf\xC3\xA9</b> days</p><p align=center>centred</p></body></html>",
         QStringLiteral("|l b'Caf\u00E9' ' days' |c 'centred'")},
        {"notes.docx", word, "\xEF\xBB\xBF<!DOCTYPE html>\r\n<html><body><p>under a docx name</p></body></html>",
         QStringLiteral("|l 'under a docx name'")},
        {"page.doc", rtf,
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- made by a web application -->\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p><i>xhtml</i></p></body></html>",
         QStringLiteral("|l i'xhtml'")},
        {"latin.doc", word97,
         "  <HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></HEAD>"
         "<BODY><P>caf\xE9</P></BODY></HTML>",
         QStringLiteral("|l 'caf\u00E9'")},
        {"wide.doc", word97, "\xFF\xFE" + QByteArray(utf16(u"<html><body><p>wide</p></body></html>")),
         QStringLiteral("|l 'wide'")},
    };
    for (const auto &c : cases) {
        ed->Compose->clear();
        insertFile(file(QString::fromLatin1(c.name), c.bytes), c.entry);
        // No message may be shown; the content alone decides that a file under a Word name or
        // filter is read as a web page.
        EXPECT_TRUE(prompts.asked.isEmpty()) << c.name << ": " << prompts.asked.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(pane(), c.pane) << c.name;
    }
}

// The file information block at the start of a Word document's main stream: its signature (Word 97-2003,
// or Word 6 and 95), the version and the flags, whose bit 8 says the document is encrypted.
QByteArray WordFile(quint16 ident, quint16 flags)
{
    QByteArray fib(1024, '\0');
    const quint16 fields[] = {ident, 0x00C1, 0, 0x0409, 0, flags};
    // The six 16-bit fields are written little-endian at the start of a 1024-byte block, which is
    // stored with an empty table stream in a compound file.
    for (int i = 0; i < 6; ++i) {
        fib[2 * i] = char(fields[i] & 0xFF);
        fib[2 * i + 1] = char(fields[i] >> 8);
    }
    return GenFiles::compoundFile({{"WordDocument", fib}, {"1Table", QByteArray(512, '\0')}});
}

// An empty file and a document locked with a password are told for what they are; a converter could
// only say that it failed, and nothing is inserted.
TEST_F(EditorInsertFile, EmptyAndLockedWordFilesSayWhyNothingIsInserted)
{
    const QString word97 = QStringLiteral("Word 97-2003 Documents (*.doc *.dot)");
    const QString word = QStringLiteral("Word Documents (*.docx *.docm *.dotx)");
    // Encrypted is the bit 8 flag. Complex is set with it in one case so another flag beside it
    // can't hide the lock.
    constexpr quint16 Word97 = 0xA5EC, Word6 = 0xA5DC, Encrypted = 0x0100, Complex = 0x0004;
    // A compound file holding only encryption streams, which the docx case expects to be taken as
    // locked with a password.
    const QByteArray package = GenFiles::compoundFile({{"EncryptionInfo", QByteArray(200, '\x04')},
                                             {"EncryptedPackage", QByteArray(6000, '\x5A')}});
    const struct {
        const char *name;
        QString entry;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"empty.doc", word97, {}, "The file \"empty.doc\" is empty."},
        {"empty.docx", word, {}, "The file \"empty.docx\" is empty."},
        {"locked.doc", word97, WordFile(Word97, Encrypted | Complex),
         "\"locked.doc\" is protected by a password. Save it without a password to insert it."},
        {"locked95.doc", word97, WordFile(Word6, Encrypted),
         "\"locked95.doc\" is protected by a password. Save it without a password to insert it."},
        {"locked.docx", word, package,
         "\"locked.docx\" is protected by a password. Save it without a password to insert it."},
        // Not locked: on to the converter, which this test has none of.
        {"open.doc", word97, WordFile(Word97, Complex), "The converter for \"open.doc\" could not be started."},
    };
    for (const auto &c : cases) {
        ed->Compose->setPlainText(QStringLiteral("keep"));
        insertFile(file(QString::fromLatin1(c.name), c.bytes), c.entry);
        // Each file shows exactly its one message, and the pane keeps "keep".
        EXPECT_EQ(prompts.asked, QStringList{QString::fromUtf8(c.message)}) << c.name;
        EXPECT_EQ(pane(), "|l 'keep'") << c.name;
    }
}

} // namespace
