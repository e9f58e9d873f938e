#pragma once
// The main window as the window tests drive it: preferences of the test's own, project files generated in
// the test's folder, and a window whose editor and New command never wait for a user.

#include "workspace/main/Main.h"

#include "common/ProjectGenerator.h"
#include "common/TestPreferences.h"
#include "store/DataFile.h"
#include "workspace/dialogs/NewProject.h"
#include "workspace/editor/Editor.h"

#include <QAction>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

class TMainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { frm.reset(); }

    // Makes the window. The editor saves a new topic under a title of its own and leaves an existing one
    // alone; New runs the set-up wizard, which these tests leave at once. The welcome dialog is the test's.
    TfrmMain &createWindow(const QStringList &arguments = {})
    {
        frm = std::make_unique<TfrmMain>(arguments);
        frm->ExecEditor = [](TfrmEditor &e) {
            if (!e.Topic) {
                e.txtTitle->setText(QStringLiteral("New Topic"));
                e.actFileSaveExecute();
            }
        };
        frm->ExecNewProject = [](TfrmNewProject &) {};
        return *frm;
    }
    // A generated project of that many topics in the test's folder, closed.
    QString project(const QString &name, int topics = 12)
    {
        const QString path = dir.filePath(name);
        TWFDataFile data;
        TProjectOptions options;
        options.Topics = topics;
        EXPECT_TRUE(ProjectGenerator::Generate(data, path, options));
        data.Close();
        return path;
    }

    // Opens the project in the window, shows it and puts the focus in the topic list, where keys go.
    static void showOpen(TfrmMain &w, const QString &path)
    {
        ASSERT_TRUE(w.OpenProject(path));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
        w.Topics->setFocus();
    }
    // Whether a key pressed in the topic list triggers the action. The questions the action asks are the
    // caller's to answer.
    static bool keyReaches(TfrmMain &w, Qt::Key key, Qt::KeyboardModifiers modifiers, QAction *action)
    {
        bool reached = false;
        auto c = QObject::connect(action, &QAction::triggered, [&] { reached = true; });
        QTest::keyClick(w.Topics, key, modifiers);
        QObject::disconnect(c);
        return reached;
    }

    QTemporaryDir dir;
    TTestPreferences preferences{dir.filePath("settings")};
    std::unique_ptr<TfrmMain> frm;
};
