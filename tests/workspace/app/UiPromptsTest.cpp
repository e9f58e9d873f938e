/*
 * Tests UiPrompts. It checks the conversion of "description|pattern" filter strings into Qt name
 * filters, then the save and open dialogs: default extension, overwrite question, cancel, and a
 * hook called when the file type changes. It ends with a long path in a message box laid out by
 * WidgetUiPrompts. Dialogs asked for through UiPrompts::instance() take their file names, chosen
 * types and answers in order from the ScriptedPrompts object in scope, which also records what was
 * asked and shown. WhenModal inspects and closes the real message box once it is shown.
 */
#include "workspace/app/UiPrompts.h"

#include "common/ModalDriver.h"
#include "common/ScriptedPrompts.h"

#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(UiPrompts, FiltersBecomeQtNameFilters)
{
    // "*.*" becomes "*"; several ';'-separated patterns are joined with spaces and added in
    // parentheses to a bare description; a lone description or an empty string gives no filters.
    const struct {
        const char *in;
        QStringList out;
    } cases[] = {
        {"Wrenfold Projects (*.wfst)|*.wfst|All Files (*.*)|*.*", {"Wrenfold Projects (*.wfst)", "All Files (*)"}},
        {"Microsoft Excel Spreadsheet Files (*.xls)|*.xls|Tab-delimited Text Files (*.txt)|*.txt|Comma-separated "
         "Text Files (*.csv)|*.csv",
         {"Microsoft Excel Spreadsheet Files (*.xls)", "Tab-delimited Text Files (*.txt)",
          "Comma-separated Text Files (*.csv)"}},
        // Several patterns; a description without its own list of patterns.
        {"Pictures|*.png;*.jpg", {"Pictures (*.png *.jpg)"}},
        {"Odd", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UiPrompts::QtNameFilters(c.in), c.out) << c.in;
}

TEST(UiPrompts, SaveAddsTheExtensionAndAsksBeforeReplacing)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("old.wfst");
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // No is the answer given when none is scripted.
    ScriptedPrompts prompts(QMessageBox::No);
    TFileDialogRequest request;
    request.Title = "Save";
    request.DefaultExt = "wfst";
    request.OverwritePrompt = true;
    // "old" names the existing file once the extension is added: asked, No shows the dialog again.
    prompts.fileNames = {dir.filePath("old"), dir.filePath("new")};
    // Traced: "old" gets ".wfst" added and names the existing file, so the question is asked; No
    // shows the dialog again, and "new" becomes new.wfst. That makes two dialogs and one question.
    EXPECT_EQ(UiPrompts::instance().saveFile(nullptr, request), dir.filePath("new.wfst"));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].contains("old.wfst already exists"));
    EXPECT_EQ(prompts.dialogs.size(), 2);

    prompts.asked.clear();
    prompts.answers = {QMessageBox::Yes};
    prompts.fileNames = {existing};
    // Yes keeps the existing file's name.
    EXPECT_EQ(UiPrompts::instance().saveFile(nullptr, request), existing);
    EXPECT_EQ(prompts.asked.size(), 1);

    // Without the question, and for open dialogs, nothing is asked; a name with an extension keeps it.
    request.OverwritePrompt = false;
    prompts.asked.clear();
    prompts.fileNames = {existing, dir.filePath("x.txt")};
    EXPECT_EQ(UiPrompts::instance().saveFile(nullptr, request), existing);
    // The open dialog takes the next scripted name, keeps its own extension and asks nothing.
    EXPECT_EQ(UiPrompts::instance().openFile(nullptr, request), dir.filePath("x.txt"));
    EXPECT_TRUE(prompts.asked.isEmpty());
    prompts.fileNames = {};
    // With no scripted name left, the dialog counts as cancelled and gives an empty string.
    EXPECT_EQ(UiPrompts::instance().saveFile(nullptr, request), QString()) << "cancelled";
}

TEST(UiPrompts, TheChosenTypeAndTheTypeChangeHook)
{
    ScriptedPrompts prompts;
    TFileDialogRequest request;
    request.Filter = "Excel (*.xls)|*.xls|Tab (*.txt)|*.txt|Comma (*.csv)|*.csv";
    request.DefaultExt = "xls";
    request.FileName = "/tmp/list.xls";
    int calls = 0;
    // FilterIndex is 1-based, so value(index - 1) picks the matching extension. Traced: index 3
    // gives "csv", and "/tmp/list.xls" is cut after its last dot and becomes "/tmp/list.csv".
    request.TypeChange = [&](TFileDialogBox &box) {
        ++calls;
        const QString ext = QStringList({"xls", "txt", "csv"}).value(box.FilterIndex() - 1);
        box.SetDefaultExt(ext);
        QString name = box.FileNameText();
        name = name.left(name.lastIndexOf('.') + 1) + ext;
        box.SetFileNameText(name);
    };
    prompts.fileTypes = {3};
    // The result shows that "<box>" makes the scripted dialog return the name text left in the box
    // after the hook ran.
    prompts.fileNames = {"<box>"};
    EXPECT_EQ(UiPrompts::instance().saveFile(nullptr, request), "/tmp/list.csv");
    // The chosen type is written back into the request.
    EXPECT_EQ(request.FilterIndex, 3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(prompts.boxExts, QStringList({"csv"}));
}

TEST(UiPrompts, AMessageBoxShowsALongPathWholeWrappedOverLines)
{
    // A file name of 198 characters in a folder: the message must show all of it, folder included.
    const QString path = QStringLiteral("/home/mary/Documents/Family/Memoirs/Published/") + QString(194, QLatin1Char('b')) +
                         QStringLiteral(".pdf");
    const QString text = QStringLiteral("The file \"%1\" could not be written.\n\nNo space left on device").arg(path);
    QString shown;
    bool fits = false, whole = false, tall = false, onScreen = false;
    WhenModal<QMessageBox>([&](QMessageBox *box) {
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            // Zero-width spaces (U+200B) are removed so that the text shown can be compared with
            // the original.
            shown = label->text().remove(QChar(0x200B));
            // The label's right edge must lie inside the box.
            fits = label->geometry().right() < box->width();
            // No piece of the text that cannot be broken is wider than the label.
            whole = label->minimumSizeHint().width() <= label->width();
            // The label must be at least as tall as its text needs when wrapped at its width.
            tall = label->height() >= label->heightForWidth(label->width());
            onScreen = box->screen()->availableGeometry().contains(box->frameGeometry());
        }
        // Accepting closes the box so that message() returns.
        box->accept();
    });
    WidgetUiPrompts prompts;
    prompts.message(nullptr, QMessageBox::Critical, QStringLiteral("Save to PDF File"), text, QMessageBox::Ok,
                    QMessageBox::NoButton);
    EXPECT_EQ(shown, text);
    EXPECT_TRUE(fits);
    EXPECT_TRUE(whole);
    EXPECT_TRUE(tall);
    EXPECT_TRUE(onScreen);
}
