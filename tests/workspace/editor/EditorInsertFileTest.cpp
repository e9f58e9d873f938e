// The topic editor's Insert File command and the RTF side of its pane's clipboard, through the window.
#include "RichPaneFixture.h"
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
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace panefixture;

namespace {

using NoList = RecordingTopicList;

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
        ASSERT_TRUE(QTest::qWaitForWindowActive(ed.get()));
        ed->Compose->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        ed.reset();
        data.Close();
        TOfficeConverter::setCommand({});
    }
    QString pane() { return Describe(TWFRichPane(ed->Compose->document(), &ed->Style).items(), ed->Style); }

    QTemporaryDir dir;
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
    EXPECT_EQ(ed->Compose->textCursor().position(), QStringLiteral("Before bold\ncentred\nend ").size());
    QApplication::processEvents();
    EXPECT_TRUE(ed->Modified);

    ed->actInsertFile->trigger(); // cancelled: nothing changes
    EXPECT_EQ(pane(), "|l 'Before ' b'bold' |c 'centred' |l 'end after'");
}

TEST_F(EditorInsertFile, ThePaneCopiesRtfAndPastesItBeforeHtml)
{
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/rtf"), "{\\rtf1\\qr {\\i\\f0\\fs60\\cf2 from rtf}}");
    mime->setHtml(QStringLiteral("<b>from html</b>"));
    QApplication::clipboard()->setMimeData(mime);
    ed->Compose->paste();
    EXPECT_EQ(pane(), "|r i'from rtf'");

    const QByteArray jpeg = rtffixtures::Jpeg(8, 8);
    auto *picture = new QMimeData;
    picture->setData(QStringLiteral("text/rtf"), "{\\rtf1 {\\b and }{\\pict\\jpegblip " + jpeg.toHex() + "}}");
    QApplication::clipboard()->setMimeData(picture);
    ed->Compose->paste();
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

} // namespace
