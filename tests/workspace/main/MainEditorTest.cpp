// The main window's topic commands through the topic editor.

#include "MainWindowFixture.h"

#include "common/ScriptedPrompts.h"
#include "store/DataFile.h"
#include "store/Topics.h"
#include "workspace/app/Preferences.h"
#include "workspace/editor/Editor.h"
#include "workspace/editor/RichEdit.h"

#include <QDate>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class MainEditor : public TMainWindowFixture
{
protected:
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        const QString path = project("Story.wfst", 6);
        // Stops here if making the project already failed a check, so OpenProject is never handed
        // a path that was not made.
        ASSERT_FALSE(HasFailure());
        frm = std::make_unique<TfrmMain>();
        ASSERT_TRUE(frm->OpenProject(path));
    }
    // Rows of the topic list's model; the generated project starts with six, which the tests count
    // against.
    int rows() const { return frm->TopicsModel->rowCount(); }
};

TEST_F(MainEditor, JournalEntryStartsDatedTodayAndIsAddedAsTheFocusedRow)
{
    QString title, caption;
    TFlexDateRange dates;
    // ExecEditor stands in for running the editor; the lambda sees it as it would be shown,
    // records its title, caption and dates, types text and saves, so trigger returns after the
    // save.
    frm->ExecEditor = [&](TfrmEditor &e) {
        title = e.txtTitle->text();
        caption = e.windowTitle();
        dates = e.txtDate->Dates;
        QTextCursor(e.Compose->document()).insertText(QStringLiteral("Rain all day."));
        EXPECT_TRUE(e.actFileSaveExecute());
    };
    frm->actTopicsAddJournal->trigger();
    EXPECT_EQ(title, "Journal Entry");
    EXPECT_EQ(caption, "Journal Entry");
    const QDate today = QDate::currentDate();
    EXPECT_EQ(dates.RangeType, rtSingle);
    // Today as a single date with no end; a comparison result of 0 means the editor's dates are
    // exactly that.
    EXPECT_EQ(CompareFlexDateRanges(dates, TFlexDateRange{MakeFlexDate(today.year(), today.month(), today.day()),
                                                          {},
                                                          rtSingle}),
              0);
    // The six generated topics plus the saved entry.
    EXPECT_EQ(rows(), 7);
    ASSERT_NE(frm->FocusedTopic(), nullptr);
    EXPECT_EQ(frm->FocusedTopic()->Title(), "Journal Entry");
    EXPECT_TRUE(QString::fromLatin1(frm->FocusedTopic()->GetDocument()).contains("Rain all day."));
}

TEST_F(MainEditor, ClosingANewTopicUnsavedAddsNoRow)
{
    QString caption;
    // The editor is left without saving, so both the list and the stored topics keep the project's
    // six.
    frm->ExecEditor = [&](TfrmEditor &e) { caption = e.windowTitle(); };
    frm->actTopicsAdd->trigger();
    EXPECT_EQ(caption, "Add New Topic");
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(frm->DataFile->Topics()->Count(), 6);
}

TEST_F(MainEditor, EditLoadsTheFocusedTopicAndADamagedOneIsNotShown)
{
    // Focuses the third row so the edit command has a topic to load.
    frm->Topics->setCurrentIndex(frm->Topics->model()->index(2, 0));
    TWFTopic *focused = frm->FocusedTopic();
    ASSERT_NE(focused, nullptr);
    TWFTopic *loaded = nullptr;
    int shown = 0;
    frm->ExecEditor = [&](TfrmEditor &e) {
        ++shown;
        loaded = e.Topic;
        EXPECT_EQ(e.txtTitle->text(), focused->Title());
    };
    frm->actTopicsEdit->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(loaded, focused);

    // Overwrites the focused topic's stored data in the database directly, so the next edit finds
    // it unreadable.
    const QByteArray damaged("\x78\x9c\x01\x02 damaged", 11);
    ASSERT_TRUE(frm->DataFile->Database()->Execute(QStringLiteral("UPDATE Topics SET Data=? WHERE ID=?"),
                                                   {damaged, focused->ID}));
    // Answers the one expected message with Ok and records it; the editor must not be shown again.
    ScriptedPrompts prompts(QMessageBox::Ok);
    frm->actTopicsEdit->trigger();
    EXPECT_EQ(shown, 1) << "a topic that cannot be read is not opened";
    EXPECT_EQ(prompts.asked.size(), 1);
    // Reads the row back to check that the failed open left the stored bytes untouched.
    auto query = frm->DataFile->Database()->OpenQuery(QStringLiteral("SELECT Data FROM Topics WHERE ID=?"),
                                                      {focused->ID});
    EXPECT_EQ(query->AsBlob(0), damaged);
}

} // namespace
