// The main window's publishing command: always enabled, it tells the user when no project is open and
// otherwise opens the publishing wizard on the list as shown.
#include "workspace/main/Main.h"

#include "common/ModalDriver.h"
#include "common/ProjectGenerator.h"
#include "common/ScriptedPrompts.h"
#include "store/DataFile.h"
#include "workspace/print/Publisher.h"

#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Checks the publish command both without and with an open project.
TEST(MainPublish, CommandIsAlwaysEnabledAndOpensTheWizardOnlyWithAProject)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Settings go to a file inside the temporary directory instead of the user's own settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
    const QString path = dir.filePath(QStringLiteral("family.wfst"));
    {
        TWFDataFile data;
        TProjectOptions options;
        options.Topics = 5;
        ASSERT_TRUE(ProjectGenerator::Generate(data, path, options));
        data.Config()->GivenName = QStringLiteral("Ada");
        data.Config()->Surname = QStringLiteral("Lee");
        ASSERT_TRUE(data.Config()->Save());
        data.Close();
    }

    ScriptedPrompts prompts(QMessageBox::Ok);
    TfrmMain window;
    // With no project open, the publisher action and its File menu item stay enabled.
    window.UpdateActions();
    EXPECT_TRUE(window.actToolsPublisher->isEnabled());
    EXPECT_TRUE(window.itmFilePublish->isEnabled());
    EXPECT_EQ(window.itmFilePublish->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    window.itmFilePublish->trigger();
    // Without a project the command shows only the NoProject message and opens no wizard.
    EXPECT_EQ(prompts.asked, QStringList{QString::fromLatin1(PublisherTexts::NoProject)});

    ASSERT_TRUE(window.OpenProject(path));
    EXPECT_TRUE(window.actToolsPublisher->isEnabled());
    QString proposed;
    int rows = -1;
    // Records the proposed title and the window's visible row count while the wizard is modal,
    // then cancels.
    WhenModal<TfrmPublisher>([&](TfrmPublisher *form) {
        proposed = form->txtTitle->text();
        rows = window.VisibleRowCount();
        form->pnlWizard->Buttons[bkCancel]->click(); // the close question: Yes
    });
    // Queued before the trigger, because Cancel asks its close question while the wizard is still
    // modal.
    prompts.answers << QMessageBox::Yes;
    window.actToolsPublisher->trigger();
    EXPECT_EQ(proposed, QStringLiteral("History of Ada Lee"));
    EXPECT_EQ(rows, 5);
    // Two prompts in all: the no-project message and the close question.
    EXPECT_EQ(prompts.asked.size(), 2);
    // No modal widget is left after the wizard closes.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window.CloseProject();
}
