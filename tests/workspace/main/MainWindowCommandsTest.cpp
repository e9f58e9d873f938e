// The main window's tool bar, help, hidden dump commands, export records, the steps after imports and
// option changes, and the fixed views that come back when their rows are missing.
#include "EveryWindow.h"
#include "MainWindowFixture.h"

#include "common/AccessKeys.h"
#include "common/FaultVfs.h"
#include "common/ModalDriver.h"
#include "common/QtPrinters.h"
#include "common/ScriptedPrompts.h"
#include "common/SqlPeek.h"
#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "workspace/app/Preferences.h"
#include "workspace/dialogs/EditCategories.h"
#include "workspace/dialogs/EditCategoriesFrame.h"
#include "workspace/dialogs/NewProject.h"
#include "workspace/dialogs/RemoveCategory.h"
#include "workspace/dialogs/ProgramOptions.h"
#include "workspace/main/About.h"
#include "workspace/main/ExportRecords.h"
#include "workspace/main/Filter.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/controls/Timeline.h"
#include "workspace/main/Welcome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QMenuBar>
#include <QRadioButton>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QFileInfo>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWhatsThis>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

class MainCommands : public TMainWindowFixture
{
protected:
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        // The user data folder (where topic dumps go) is this test's own, not the test-mode folder that
        // every test process running at the same time shares.
        QStandardPaths::setTestModeEnabled(false);
        qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
    }
    void TearDown() override
    {
        TMainWindowFixture::TearDown();
        qunsetenv("XDG_DATA_HOME");
        QStandardPaths::setTestModeEnabled(true);
    }
    TfrmMain &window()
    {
        if (!frm) {
            createWindow();
            frm->ExecWelcome = [](TfrmWelcome &d) { d.radExit->setChecked(true); };
        }
        return *frm;
    }
    void focusRow(int row)
    {
        TfrmMain &w = window();
        w.Topics->selectionModel()->setCurrentIndex(w.TopicsProxy->index(row, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

QStringList toolbarNames(QToolBar *bar)
{
    QStringList names;
    for (QAction *action : bar->actions()) {
        if (action->isSeparator())
            names << "-";
        else if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
                 button && button->objectName() == "btnFavorites")
            names << "btnFavorites";
        else
            names << action->objectName();
    }
    return names;
}

} // namespace

TEST_F(MainCommands, ToolbarHasItsOrderPicturesWidthsAndHints)
{
    TfrmMain &w = window();
    EXPECT_EQ(toolbarNames(w.barToolbar),
              QStringList({"actViewBack", "actViewForward", "actViewHome", "btnFavorites", "-", "actViewFilter", "-",
                           "actTopicsAdd", "actTopicsDelete", "actTopicsEdit", "actTopicsRandom",
                           "actTopicsAddJournal", "-", "actHelpHelp", "actHelpWhatsThis"}));
    EXPECT_EQ(w.barToolbar->iconSize(), QSize(24, 24));
    int pictureWidth = -1;
    for (QToolButton *button : w.barToolbar->findChildren<QToolButton *>()) {
        if (!button->defaultAction() || button->objectName() == "qt_toolbar_ext_button")
            continue;
        const QString name = button->defaultAction()->objectName();
        EXPECT_FALSE(button->icon().isNull()) << name.toStdString();
        EXPECT_FALSE(button->icon().pixmap(24, 24).toImage().isNull()) << name.toStdString();
        EXPECT_FALSE(button->toolTip().isEmpty()) << name.toStdString();
        const bool withText = button->defaultAction() == w.actViewFilter || button->defaultAction() == w.actTopicsAdd;
        EXPECT_EQ(button->toolButtonStyle(), withText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly)
            << name.toStdString();
        if (!withText) {
            if (pictureWidth < 0)
                pictureWidth = button->width();
            EXPECT_EQ(button->minimumWidth(), button->maximumWidth()) << name.toStdString();
            EXPECT_EQ(button->maximumWidth(), w.barToolbar->widgetForAction(w.actViewBack)->maximumWidth())
                << name.toStdString();
        }
    }
    EXPECT_EQ(w.btnFavorites->defaultAction()->menu(), w.itmViewFavorites);
    EXPECT_EQ(w.btnFavorites->popupMode(), QToolButton::InstantPopup);

    // Every command a menu or button shows says what it does in the status bar.
    for (QAction *action : w.findChildren<QAction *>()) {
        if (action->objectName().startsWith("act")) {
            EXPECT_FALSE(action->statusTip().isEmpty()) << action->objectName().toStdString();
        }
    }
    EXPECT_EQ(w.actTopicsAdd->iconText(), "&Add Topic");
    EXPECT_EQ(w.actViewFilter->iconText(), "F&ilter");
}

TEST_F(MainCommands, FavouritesDropDownFollowsTheProjectAndListsTheFavourites)
{
    const QString a = project("A.wfst");
    TfrmMain &w = window();
    EXPECT_FALSE(w.btnFavorites->isEnabled());
    ASSERT_TRUE(w.OpenProject(a));
    EXPECT_TRUE(w.btnFavorites->isEnabled());
    TWFView favourite;
    favourite.Title = "By title";
    ASSERT_TRUE(w.DataFile->Views()->AddView(favourite));
    emit w.itmViewFavorites->aboutToShow();
    QStringList captions;
    for (QAction *item : w.itmViewFavorites->actions())
        captions << (item->isSeparator() ? "-" : item->text());
    EXPECT_EQ(captions, QStringList({"&Add to Favorite Views...", "&Organize Favorite Views...", "-", "By title"}));
}

TEST_F(MainCommands, FilterPictureTellsWhetherTheViewIsFiltered)
{
    const QString a = project("A.wfst");
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    const QImage plain = w.actViewFilter->icon().pixmap(24, 24).toImage();
    w.History->Current().TitleFilter = tfContains;
    w.History->Current().TitleFilterText = "zzz";
    w.ApplyView(true);
    ASSERT_TRUE(w.actViewFilter->isChecked());
    EXPECT_NE(w.actViewFilter->icon().pixmap(24, 24).toImage(), plain);
    w.RemoveFilter();
    EXPECT_EQ(w.actViewFilter->icon().pixmap(24, 24).toImage(), plain);
}

TEST_F(MainCommands, WhatsThisTextsAndWhereTheRightClickOffersThem)
{
    TfrmMain &w = window();
    const QString window = w.whatsThis(), toolbar = w.barToolbar->whatsThis(), timeline = w.Timeline->whatsThis(),
                  list = w.Topics->whatsThis(), status = w.statusBar()->whatsThis();
    const QStringList texts = {window, toolbar, timeline, list, status};
    for (const QString &t : texts)
        EXPECT_FALSE(t.isEmpty());
    EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), 5) << "one text per help context";
    EXPECT_EQ(w.menuBar()->whatsThis(), window);
    EXPECT_EQ(w.barTimeline->whatsThis(), timeline);
    EXPECT_EQ(w.Progress->whatsThis(), status);

    const struct {
        QWidget *control;
        bool offered;
    } table[] = {
        {w.Topics, false},    {w.Topics->viewport(), false}, {w.TopicsHeader, false}, {w.Timeline, true},
        {w.barToolbar, true}, {w.statusBar(), true},         {w.Progress, true},      {w.lblNoTimeline, true},
    };
    for (const auto &row : table)
        EXPECT_EQ(w.WhatsThisPopup(row.control), row.offered) << row.control->objectName().toStdString();
    QWidget withMenu;
    withMenu.setContextMenuPolicy(Qt::CustomContextMenu);
    EXPECT_FALSE(w.WhatsThisPopup(&withMenu));
}

TEST_F(MainCommands, F1ShowsTheFocusedControlsText)
{
    const QString a = project("A.wfst");
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    w.activateWindow();
    w.Topics->setFocus();
    EXPECT_TRUE(w.actHelpHelp->shortcut().isEmpty()) << "F1 belongs to the context help";
    QTest::keyClick(w.Topics, Qt::Key_F1);
    QWidget *popup = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && QByteArray(top->metaObject()->className()) == "QWhatsThat")
            popup = top;
    ASSERT_NE(popup, nullptr);
    QWhatsThis::hideText();
}

TEST_F(MainCommands, ProgramOptionsHasItsPagesAndListsDictionaries)
{
    QTemporaryDir dicts;
    for (const char *name : {"en_GB.dic", "en_GB.aff", "de_DE.dic", "de_DE.aff", "orphan.dic"}) {
        QFile f(dicts.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(TfrmProgramOptions::InstalledDictionaries({dicts.path(), dir.filePath("none")}),
              QStringList({"de_DE", "en_GB"}));
    TfrmProgramOptions options;
    QStringList pages;
    for (int i = 0; i < options.PageControl->count(); ++i)
        pages << options.PageControl->tabText(i);
    EXPECT_EQ(pages, QStringList({"&Names and Dates", "&Author", "&Spell Check"}));
    EXPECT_TRUE(window().actToolsProgramOptions->isEnabled());
}

TEST_F(MainCommands, DumpRoundTripAndDamagedDumps)
{
    const QString a = project("A.wfst", 3);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    focusRow(0);
    TWFTopic *topic = w.FocusedTopic();
    ASSERT_NE(topic, nullptr);
    const QByteArray original = "<wfxml><document><p><text>first text</text></p></document></wfxml>";
    topic->SetDocument(original);

    const QString dump = TfrmMain::TopicDumpFileName();
    EXPECT_EQ(QFileInfo(dump).absolutePath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        << "in the user's data folder";
    w.actTopicDumpToFile->trigger();
    QFile file(dump);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);
    file.close();

    topic->SetDocument("<wfxml><document><p><text>changed</text></p></document></wfxml>");
    ScriptedPrompts prompts(QMessageBox::No);
    w.actTopicGetFromDump->trigger(); // asked, and No keeps the text
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].startsWith("Replace the text of \""));
    EXPECT_NE(topic->GetDocument(), original);
    prompts.answers = {QMessageBox::Yes};
    w.actTopicGetFromDump->trigger();
    EXPECT_EQ(topic->GetDocument(), original);

    // Files that are not topic documents are refused without a question.
    const QByteArray damaged[] = {QByteArray("<wfxml><document>"), QByteArray("<other/>"), QByteArray(),
                                  QByteArray("\x00\x01garbage", 9)};
    for (const QByteArray &bytes : damaged) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        prompts.asked.clear();
        prompts.answers = {QMessageBox::Yes};
        w.actTopicGetFromDump->trigger();
        ASSERT_EQ(prompts.asked.size(), 1) << bytes.toStdString();
        EXPECT_TRUE(prompts.asked[0].contains("does not hold a topic's text")) << bytes.toStdString();
        EXPECT_EQ(topic->GetDocument(), original);
    }
    // Beyond the store's cap the file is not even read.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(TWFTopic::MaxDocumentSize + 1));
    file.close();
    prompts.asked.clear();
    w.actTopicGetFromDump->trigger();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].contains("too large"));
    EXPECT_EQ(topic->GetDocument(), original);
    QFile::remove(dump);
}

TEST_F(MainCommands, ExportRecordsAreTheVisibleColumnsInDefinitionOrderAndTheRowsAsShown)
{
    const QString a = project("A.wfst", 20);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    TWFView &V = w.History->Current();
    V.SetColumnVisible(vcAge, false);
    V.SetColumnVisible(vcModified, false);
    V.SetColumnVisible(vcStatus, true);
    V.SetColumnVisible(vcCreated, true);
    // Shown in another order than defined: the records keep the definition order.
    V.SetColumnOrder(0, vcCategory);
    V.SortDescending = true;
    V.TitleFilter = tfContains;
    V.TitleFilterText = "e";
    w.ApplyView(true);

    const std::vector<QStringList> records = w.ExportRecords();
    ASSERT_EQ(int(records.size()), w.VisibleRowCount() + 1);
    ASSERT_LT(w.VisibleRowCount(), w.TopicsModel->rowCount()) << "the filter hides some rows";
    EXPECT_EQ(records[0], QStringList({"Title", "Date", "Category", "Created", ""}));
    for (int r = 0; r < w.VisibleRowCount(); ++r) {
        const QModelIndex row = w.TopicsProxy->index(r, 0);
        QStringList shown;
        for (int c : {vcTitle, vcDate, vcCategory, vcCreated})
            shown << w.TopicsProxy->index(r, c).data().toString();
        shown << QString();
        EXPECT_EQ(records[size_t(r) + 1], shown) << r;
        EXPECT_FALSE(row.data().toString().isEmpty());
    }
    // Straight from the function: an empty list gives the captions alone.
    EXPECT_EQ(TopicExportRecords(V, {}, {}).size(), 1u);
}

TEST_F(MainCommands, ImportsEndWithSortFilterQuestionAndNoSelection)
{
    const QString a = project("A.wfst", 6);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    TWFView &V = w.History->Current();
    V.TitleFilter = tfBeginsWith;
    V.TitleFilterText = "Imported";
    w.ApplyView(true);
    // An import adds selected rows; one of them passes the filter, one does not.
    w.BeginBatch();
    for (const char *title : {"Imported one", "Other import"}) {
        TWFTopic *topic = w.DataFile->Topics()->Add(title, nullptr, {}, tsNone);
        ASSERT_NE(topic, nullptr);
        w.AddTopicRow(topic, false);
    }
    w.EndBatch();
    ScriptedPrompts prompts(QMessageBox::Yes);
    w.FinishImport();
    EXPECT_EQ(prompts.asked, QStringList({"There is currently a filter in place that hides some of the imported "
                                          "topics.  Would you like to remove the filter?"}));
    EXPECT_FALSE(w.History->Current().IsFiltered());
    EXPECT_EQ(w.VisibleRowCount(), 8);
    EXPECT_TRUE(w.Topics->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(w.lblStatusText->text(), "8 topics");
}

TEST_F(MainCommands, NewOptionsRecountTheTimelineAndAges)
{
    const QString a = project("A.wfst", 10);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    TWFView &V = w.History->Current();
    V.SetColumnVisible(vcAge, true);
    w.ApplyView(true);
    int dated = -1;
    for (int r = 0; r < w.TopicsModel->rowCount() && dated < 0; ++r)
        if (!w.TopicsModel->index(r, vcAge).data().toString().isEmpty())
            dated = r;
    ASSERT_GE(dated, 0);
    const QString before = w.TopicsModel->index(dated, vcAge).data().toString();
    w.DataFile->Config()->Birthdate = MakeFlexDate(1900, 1, 1);
    w.ProjectOptionsChanged();
    EXPECT_NE(w.TopicsModel->index(dated, vcAge).data().toString(), before);
    EXPECT_EQ(w.Timeline->MinYear(), 1900);
}

TEST_F(MainCommands, MissingHomeAndLastViewRowsComeBack)
{
    const QString a = project("A.wfst", 4);
    {
        TWFDataFile data;
        data.Open(a);
        ASSERT_TRUE(data.Database()->Execute("DELETE FROM Views WHERE ID IN (1, 2)"));
        data.Close();
    }
    TfrmMain &w = window();
    ScriptedPrompts prompts(QMessageBox::Ok);
    ASSERT_TRUE(w.OpenProject(a)) << "opens with the default view";
    w.SortByColumn(vcTitle);
    w.actViewSetAsHome->trigger();
    w.SortByColumn(vcCategory);
    w.CloseProject();
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join("|").toStdString();

    TWFDataFile data;
    data.Open(a);
    std::unique_ptr<TWFView> home = data.Views()->LoadView(HomeViewID);
    std::unique_ptr<TWFView> last = data.Views()->LoadView(LastViewID);
    ASSERT_TRUE(home && last);
    EXPECT_EQ(home->GetSortOrder(0), vcTitle);
    EXPECT_EQ(last->GetSortOrder(0), vcCategory);
    EXPECT_TRUE(data.Views()->GetFavorites().isEmpty()) << "no favourite made by the way";
}

TEST_F(MainCommands, CategorySubmenuDrawsTheCategoryColoursAndAGreyUnfiled)
{
    const QString a = project("A.wfst", 4);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    w.itmTopicsChangeCategoryPopup();
    const QList<QAction *> items = w.itmTopicsChangeCategory->actions();
    ASSERT_EQ(items.size(), w.DataFile->Categories()->Count() + 1);
    for (int i = 0; i + 1 < items.size(); ++i) {
        const TWFCategory *category = w.DataFile->Categories()->GetCategory(i);
        const QStyleOptionMenuItem style = w.itmTopicsChangeCategory->ItemStyle(items[i]);
        EXPECT_EQ(style.palette.color(QPalette::Text), TColorToQColor(category->FontColor())) << i;
        EXPECT_EQ(items[i]->font().bold(), category->FontStyle().testFlag(fsBold)) << i;
        EXPECT_FALSE(items[i]->icon().isNull());
    }
    const QStyleOptionMenuItem unfiled = w.itmTopicsChangeCategory->ItemStyle(items.last());
    EXPECT_EQ(unfiled.palette.color(QPalette::Text), w.itmTopicsChangeCategory->palette().color(QPalette::Dark));
    // A disabled item keeps the style's own colours.
    items.first()->setEnabled(false);
    EXPECT_NE(w.itmTopicsChangeCategory->ItemStyle(items.first()).palette.color(QPalette::Text),
              TColorToQColor(w.DataFile->Categories()->GetCategory(0)->FontColor()));
}

TEST_F(MainCommands, ListPopupEndsWithEditAndDelete)
{
    TfrmMain &w = window();
    QStringList names;
    for (QAction *item : w.popupTopics->actions())
        names << (item->isSeparator() ? "-" : item->menu() ? item->menu()->objectName() : item->objectName());
    EXPECT_EQ(names, QStringList({"itmTopicsQuickFilter", "itmTopicsFilter", "-", "itmTopicsChangeCategory",
                                  "itmTopicsChangeStatus", "-", "actTopicsEdit", "actTopicsDelete"}));
    EXPECT_EQ(w.itmTopicsFilter->text(), "&Filter...");
}

// The Filter button shows whether the view shown is filtered; with no project there is no view, and the
// button must not stay down from the project closed.
TEST_F(MainCommands, TheFilterButtonIsUpWhileNoProjectIsOpen)
{
    TfrmMain &w = window();
    w.show();
    auto *button = qobject_cast<QToolButton *>(w.barToolbar->widgetForAction(w.actViewFilter));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(w.OpenProject(project("A.wfst")));
    w.History->Current().TitleFilter = tfContains;
    w.History->Current().TitleFilterText = "e";
    w.ApplyView(true);
    ASSERT_TRUE(button->isChecked());
    w.CloseProject(); // File > Close, before the welcome dialog comes back
    EXPECT_FALSE(w.DataFile->IsOpen());
    EXPECT_FALSE(w.actViewFilter->isChecked());
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(button->isEnabled());
    // The project opened next shows its own view's state.
    ASSERT_TRUE(w.OpenProject(project("B.wfst")));
    EXPECT_EQ(button->isChecked(), w.History->Current().IsFiltered());
}

TEST_F(MainCommands, DumpKeysReachTheirCommands)
{
    const QString a = project("A.wfst", 3);
    TfrmMain &w = window();
    ASSERT_NO_FATAL_FAILURE(showOpen(w, a));
    const struct {
        Qt::Key key;
        QAction *action;
    } table[] = {{Qt::Key_5, w.actTopicDumpToFile}, {Qt::Key_6, w.actTopicGetFromDump}};
    for (const auto &row : table) {
        ScriptedPrompts prompts(QMessageBox::No);
        EXPECT_TRUE(keyReaches(w, row.key, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, row.action))
            << row.action->objectName().toStdString();
    }
}

namespace {
QStringList storedTitles(const QString &path)
{
    TWFDataFile data;
    data.Open(path);
    QStringList titles;
    for (int i = 0; i < data.Topics()->Count(); ++i)
        titles << data.Topics()->GetTopic(i)->Title();
    data.Close();
    return titles;
}
} // namespace

TEST_F(MainCommands, ADeleteThatCannotBeWrittenSaysWhichTopicsStay)
{
    const QString clean = project("Count.wfst", 8);
    int writes = 0;
    {
        // A clean run counts the writes a delete of three topics makes.
        FaultVfsScope faults("Count.wfst", 0);
        TfrmMain &w = window();
        ASSERT_TRUE(w.OpenProject(clean));
        faults.writes();
        const int before = faults.writes();
        w.Topics->selectionModel()->select(QItemSelection(w.TopicsProxy->index(0, 0), w.TopicsProxy->index(2, 0)),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ScriptedPrompts prompts(QMessageBox::Yes);
        w.actTopicsDelete->trigger();
        writes = faults.writes() - before;
        ASSERT_EQ(prompts.asked.size(), 1);
        w.CloseProject();
        frm.reset();
    }
    ASSERT_GT(writes, 1);
    for (const int failAt : {1, writes}) {
        const QString path = project(QStringLiteral("D%1.wfst").arg(failAt), 8);
        const QStringList all = storedTitles(path);
        FaultVfsScope faults(QFileInfo(path).fileName().toUtf8(), 0);
        TfrmMain &w = window();
        ASSERT_TRUE(w.OpenProject(path));
        QStringList chosen;
        for (int r = 0; r < 3; ++r)
            chosen << w.TopicsProxy->index(r, 0).data().toString();
        w.Topics->selectionModel()->select(QItemSelection(w.TopicsProxy->index(0, 0), w.TopicsProxy->index(2, 0)),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        faultvfs::state().writes = 0;
        faultvfs::state().failAtWrite = failAt;
        ScriptedPrompts prompts(QMessageBox::Yes);
        w.actTopicsDelete->trigger();
        faultvfs::state().failAtWrite = 0;
        ASSERT_TRUE(faults.failed()) << failAt;
        ASSERT_EQ(prompts.asked.size(), 2) << failAt << prompts.asked.join("|").toStdString();
        EXPECT_TRUE(prompts.asked[1].startsWith("The topics could not be deleted; the project keeps all of them."))
            << failAt;
        const int listed = w.TopicsModel->rowCount();
        EXPECT_GE(listed, 5) << failAt;
        // The rows that left the list are named; the project keeps every topic.
        for (int r = 0; r < 3; ++r) {
            bool inList = false;
            for (const TTopicNodeData &row : w.TopicsModel->Rows())
                inList = inList || row.Topic->Title() == chosen[r];
            EXPECT_NE(inList, prompts.asked[1].contains("\n" + chosen[r])) << failAt << " " << chosen[r].toStdString();
        }
        w.CloseProject();
        frm.reset();
        EXPECT_EQ(storedTitles(path), all) << failAt;
    }
}

// Deleted topics leave the list in one change however they lie in it: one row at a time, each removal
// walked the whole list and the store's list, so that deleting tens of thousands froze the window for
// longer than importing them. What is left (the rows and their order, the focused row, the timeline's
// counts, the count of unfinished topics, the status bar and the file) is what the topics left give.
TEST_F(MainCommands, DeletedTopicsLeaveTheListInOneChange)
{
    enum class How { One, All, EveryThird, Category };
    for (const How how : {How::One, How::All, How::EveryThird, How::Category}) {
        SCOPED_TRACE(int(how));
        const QString path = project(QStringLiteral("Many%1.wfst").arg(int(how)), 600);
        TfrmMain &w = window();
        ASSERT_TRUE(w.OpenProject(path));
        QItemSelectionModel &selection = *w.Topics->selectionModel();
        const int count = w.TopicsProxy->rowCount();
        ASSERT_EQ(count, 600);
        const auto topicAt = [&](int viewRow) {
            return w.TopicsModel->Rows()[size_t(w.TopicsProxy->mapToSource(w.TopicsProxy->index(viewRow, 0)).row())]
                .Topic;
        };
        const TWFCategory *school = nullptr;
        for (int i = 0; i < w.DataFile->Categories()->Count(); ++i)
            if (w.DataFile->Categories()->GetCategory(i)->Title() == "School")
                school = w.DataFile->Categories()->GetCategory(i);
        ASSERT_NE(school, nullptr);
        // The rows to delete, by view row; the focus on one of them, whose place the next row left takes.
        const auto chosen = [&](int row) {
            switch (how) {
            case How::One:
                return row == 5;
            case How::All:
                return true;
            case How::EveryThird:
                return row % 3 == 0;
            case How::Category:
                return topicAt(row)->Category() == school;
            }
            return false;
        };
        int focus = 0;
        while (!chosen(focus))
            ++focus;
        std::vector<qint64> left;
        qint64 nextFocus = -1;
        for (int row = 0; row < count; ++row)
            if (!chosen(row)) {
                left.push_back(topicAt(row)->ID);
                if (row > focus && nextFocus < 0)
                    nextFocus = topicAt(row)->ID;
            }
        ASSERT_GT(count - int(left.size()), how == How::One ? 0 : 100) << "the rows lie in many pieces";
        selection.setCurrentIndex(w.TopicsProxy->index(focus, 0), QItemSelectionModel::NoUpdate);

        QSignalSpy removed(w.TopicsModel, &QAbstractItemModel::rowsRemoved);
        QSignalSpy layout(w.TopicsModel, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(w.TopicsModel, &QAbstractItemModel::modelReset);
        if (how == How::Category) {
            WhenModal<TfrmEditCategories>([&](TfrmEditCategories *d) {
                TframeEditCategories &f = *d->frameEditCategories;
                for (int i = 0; i < f.lstCategories->count(); ++i)
                    if (f.lstCategories->ItemCategory(i) == school)
                        f.lstCategories->setCurrentRow(i);
                WhenModal<TfrmRemoveCategory>([&](TfrmRemoveCategory *r) {
                    r->radDelete->click();
                    r->btnOK->click();
                });
                f.btnRemove->click();
                d->btnClose->click();
            });
            w.actTopicsEditCategories->trigger();
        } else {
            QItemSelection rows;
            for (int row = 0; row < count; ++row)
                if (chosen(row))
                    rows.select(w.TopicsProxy->index(row, 0), w.TopicsProxy->index(row, ViewColumnCount - 1));
            selection.select(rows, QItemSelectionModel::Select);
            ScriptedPrompts prompts(QMessageBox::Yes);
            w.actTopicsDelete->trigger();
            ASSERT_EQ(prompts.asked.size(), 1) << prompts.asked.join("|").toStdString();
        }
        EXPECT_LE(removed.count() + layout.count() + reset.count(), 1)
            << removed.count() << " removals, " << layout.count() << " layouts, " << reset.count() << " resets";

        std::vector<qint64> shown;
        for (int row = 0; row < w.TopicsProxy->rowCount(); ++row)
            shown.push_back(topicAt(row)->ID);
        EXPECT_EQ(shown, left);
        EXPECT_EQ(w.TopicsModel->rowCount(), int(left.size()));
        EXPECT_EQ(w.DataFile->Topics()->Count(), int(left.size()));
        if (how != How::Category) {
            const QModelIndex current = selection.currentIndex();
            ASSERT_TRUE(current.isValid() || nextFocus < 0);
            if (current.isValid()) {
                EXPECT_EQ(topicAt(current.row())->ID, nextFocus);
            }
            EXPECT_FALSE(selection.hasSelection());
        }
        EXPECT_EQ(w.lblStatusText->text(), left.size() == 1 ? QString("1 topic") : QString("%1 topics").arg(left.size()));
        std::vector<uint32_t> years;
        for (int y = w.Timeline->MinYear(); y <= w.Timeline->MaxYear(); ++y)
            years.push_back(w.Timeline->GetYearCount(y));
        const int unfinished = w.UnfinishedCount;
        w.RefilterTopics(2);
        std::vector<uint32_t> recounted;
        for (int y = w.Timeline->MinYear(); y <= w.Timeline->MaxYear(); ++y)
            recounted.push_back(w.Timeline->GetYearCount(y));
        EXPECT_EQ(years, recounted);
        EXPECT_EQ(unfinished, w.UnfinishedCount);
        w.CloseProject();
        frm.reset();
        std::sort(left.begin(), left.end());
        QStringList stored = sqlColumn(path, "SELECT ID FROM Topics WHERE Deleted=0 ORDER BY ID");
        std::vector<qint64> storedIDs;
        for (const QString &id : stored)
            storedIDs.push_back(id.toLongLong());
        EXPECT_EQ(storedIDs, left);
    }
}

// Deleting thousands of topics takes a while on the window's thread: after Yes the window is painted
// again at once (the question's image must not stay over the list) and the status bar's progress moves
// on while the topics are marked, the list still showing them; the outcome is what a delete gives.
TEST_F(MainCommands, ALargeDeleteShowsItsProgressAndRepaintsTheWindow)
{
    const QString path = project(QStringLiteral("Large.wfst"), 3000);
    TfrmMain &w = window();
    showOpen(w, path);
    w.ProgressPaintInterval = 0; // every step painted, however fast the machine
    const int count = w.TopicsProxy->rowCount();
    ASSERT_EQ(count, 3000);
    const auto topicAt = [&](int viewRow) {
        return w.TopicsModel->Rows()[size_t(w.TopicsProxy->mapToSource(w.TopicsProxy->index(viewRow, 0)).row())].Topic;
    };
    // Every row but each tenth.
    std::vector<qint64> left;
    QItemSelection rows;
    for (int row = 0; row < count; ++row) {
        if (row % 10 == 0)
            left.push_back(topicAt(row)->ID);
        else
            rows.select(w.TopicsProxy->index(row, 0), w.TopicsProxy->index(row, ViewColumnCount - 1));
    }
    w.Topics->selectionModel()->select(rows, QItemSelectionModel::Select);

    // What is painted while every row is still in the list: the list, and the bar with its value.
    class TPaints : public QObject
    {
    public:
        TPaints(TfrmMain &w, int rows) : FWindow(w), FRows(rows) {}
        bool eventFilter(QObject *watched, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && FWindow.TopicsModel->rowCount() == FRows) {
                if (watched == FWindow.Progress)
                    Values << FWindow.Progress->value();
                else
                    ++ListPaints;
            }
            return false;
        }
        QList<int> Values;
        int ListPaints = 0;

    private:
        TfrmMain &FWindow;
        int FRows;
    } paints(w, count);
    ScriptedPrompts prompts(QMessageBox::Yes);
    w.Progress->installEventFilter(&paints);
    w.Topics->viewport()->installEventFilter(&paints);
    w.actTopicsDelete->trigger();
    w.Progress->removeEventFilter(&paints);
    w.Topics->viewport()->removeEventFilter(&paints);
    ASSERT_EQ(prompts.asked, QStringList{QStringLiteral("Are you sure you want to delete these 2700 items?")});

    EXPECT_GT(paints.ListPaints, 0) << "the list was not painted after the question";
    QList<int> distinct = paints.Values;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GE(distinct.size(), 5) << "the progress did not move on";
    EXPECT_TRUE(std::is_sorted(paints.Values.begin(), paints.Values.end()));
    EXPECT_FALSE(w.Progress->isVisible());

    std::vector<qint64> shown;
    for (int row = 0; row < w.TopicsProxy->rowCount(); ++row)
        shown.push_back(topicAt(row)->ID);
    EXPECT_EQ(shown, left);
    EXPECT_EQ(w.DataFile->Topics()->Count(), int(left.size()));
    EXPECT_EQ(w.lblStatusText->text(), QStringLiteral("%1 topics").arg(left.size()));
    w.CloseProject();
    std::sort(left.begin(), left.end());
    std::vector<qint64> stored;
    for (const QString &id : sqlColumn(path, "SELECT ID FROM Topics WHERE Deleted=0 ORDER BY ID"))
        stored.push_back(id.toLongLong());
    EXPECT_EQ(stored, left);
}

TEST(ExportDialog, TypeChangeSwapsTheExtension)
{
    ScriptedPrompts prompts;
    const struct {
        const char *typed;
        int type;
        const char *box, *ext;
    } cases[] = {
        {"/home/ada/list.xls", 3, "/home/ada/list.csv", "csv"},
        {"list", 2, "list.txt", "txt"},
        {"my.list.xls", 2, "my.list.txt", "txt"},
        {"", 3, "", "csv"},
        {"list.csv", 1, "list.xls", "xls"},
    };
    for (const auto &c : cases) {
        TFileDialogRequest request = ExportDialogRequest();
        request.FileName = c.typed;
        prompts.fileTypes = {c.type};
        prompts.fileNames = {"x"};
        prompts.boxTexts.clear();
        prompts.boxExts.clear();
        UiPrompts::instance().saveFile(nullptr, request);
        EXPECT_EQ(prompts.boxTexts.value(0), QString(c.box)) << c.typed;
        EXPECT_EQ(prompts.boxExts.value(0), QString(c.ext)) << c.typed;
        EXPECT_EQ(request.FilterIndex, c.type);
    }
    EXPECT_EQ(UiPrompts::QtNameFilters(ExportDialogRequest().Filter).size(), 3);
}

TEST_F(MainCommands, AddingUnderAFilterThatHidesTheTopicAsksToRemoveIt)
{
    const QString a = project("A.wfst", 5);
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(a));
    const QString question =
        "There is currently a filter in place that hides the new topic.  Would you like to remove the filter?";
    const struct {
        QAction *action;
        QMessageBox::StandardButton answer;
        bool filteredAfter;
    } table[] = {{w.actTopicsAdd, QMessageBox::No, true}, {w.actTopicsAddJournal, QMessageBox::Yes, false}};
    for (const auto &row : table) {
        TWFView &V = w.History->Current();
        V.TitleFilter = tfIs;
        V.TitleFilterText = "nothing has this title";
        w.ApplyView(true);
        ScriptedPrompts prompts(row.answer);
        row.action->trigger();
        EXPECT_EQ(prompts.asked, QStringList({question})) << row.action->objectName().toStdString();
        EXPECT_EQ(w.History->Current().IsFiltered(), row.filteredAfter);
        // Without a filter nothing is asked.
        w.RemoveFilter();
        prompts.asked.clear();
        row.action->trigger();
        EXPECT_TRUE(prompts.asked.isEmpty());
    }
}

TEST_F(MainCommands, FilterCheckFollowsTheViewWhateverTheDialogEndsWith)
{
    const QString a = project("A.wfst", 5);
    TfrmMain &w = window();
    showOpen(w, a);
    QToolButton *button = nullptr;
    for (QAction *action : w.barToolbar->actions())
        if (action == w.actViewFilter)
            button = qobject_cast<QToolButton *>(w.barToolbar->widgetForAction(action));
    ASSERT_NE(button, nullptr);
    // Ctrl+F and the tool-bar button, each cancelled with and without a filter in place, then applied.
    const struct {
        bool filtered;
        bool viaButton;
        const char *close;
        bool filteredAfter;
    } table[] = {
        {false, false, "btnCancel", false}, {false, true, "btnCancel", false}, {true, false, "btnCancel", true},
        {true, true, "btnCancel", true},    {true, false, "btnRemove", false}, {false, true, "btnApply", false},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(std::string(row.close) + (row.viaButton ? " from the button" : " from Ctrl+F") +
                     (row.filtered ? ", filtered" : ""));
        TWFView &V = w.History->Current();
        V.ClearFilter();
        if (row.filtered) {
            V.TitleFilter = tfContains;
            V.TitleFilterText = "a";
        }
        w.ApplyView(true);
        ASSERT_EQ(w.actViewFilter->isChecked(), row.filtered);
        const QString close = row.close;
        bool shown = false;
        WhenModal<TfrmFilter>([&shown, close](TfrmFilter *d) {
            shown = true;
            d->findChild<QPushButton *>(close)->click();
        });
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 60000));
        w.Topics->setFocus();
        if (row.viaButton)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            QTest::keyClick(w.Topics, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(shown);
        EXPECT_EQ(w.History->Current().IsFiltered(), row.filteredAfter);
        EXPECT_EQ(w.actViewFilter->isChecked(), row.filteredAfter);
        EXPECT_EQ(button->isChecked(), row.filteredAfter);
    }
}

TEST_F(MainCommands, ANewTopicShownByRemovingTheFilterIsSelectedFocusedAndScrolledTo)
{
    const QString a = project("A.wfst", 80);
    TfrmMain &w = window();
    w.resize(900, 500);
    showOpen(w, a);
    const struct {
        QAction *action;
        const char *question;
    } table[] = {
        {w.actTopicsAddJournal, "There is currently a filter in place that hides the new topic.  Would you like to "
                                "remove the filter?"},
        {w.actTopicsAdd, "There is currently a filter in place that hides the new topic.  Would you like to remove "
                         "the filter?"},
        {w.actTopicsEdit, "There is currently a filter in place that hides the edited topic.  Would you like to "
                          "remove the filter?"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.action->objectName().toStdString());
        // The list starts at its top with the first row focused; the topic sorts to the far end (a journal
        // entry is dated today; the others sort by title here).
        w.SortByColumn(vcTitle);
        w.SortByColumn(vcTitle);
        w.Topics->scrollToTop();
        w.Topics->setCurrentIndex(w.TopicsProxy->index(0, 0));
        TWFTopic *edited = row.action == w.actTopicsEdit ? w.FocusedTopic() : nullptr;
        w.ExecEditor = [edited](TfrmEditor &e) {
            if (edited) {
                e.txtTitle->setText("AAA edited out of the filter");
                e.actFileSaveExecute();
            } else if (!e.Topic) {
                e.txtTitle->setText("AAA new");
                e.actFileSaveExecute();
            }
        };
        if (row.action == w.actTopicsAddJournal)
            w.SortByColumn(vcDate);
        TWFView &V = w.History->Current();
        V.TitleFilter = tfIs;
        V.TitleFilterText = "nothing has this title";
        w.ApplyView(true);
        if (edited) {
            // Editing needs the topic shown: the filter lets the first topic through until the edit.
            V.TitleFilter = tfIs;
            V.TitleFilterText = edited->Title();
            w.ApplyView(true);
            w.Topics->setCurrentIndex(w.TopicsProxy->index(0, 0));
        }
        const int before = w.TopicsModel->rowCount();
        ScriptedPrompts prompts(QMessageBox::Yes);
        row.action->trigger();
        EXPECT_EQ(prompts.asked, QStringList({row.question}));
        ASSERT_FALSE(w.History->Current().IsFiltered());
        TWFTopic *topic = w.FocusedTopic();
        ASSERT_NE(topic, nullptr) << "the topic is the focused row";
        EXPECT_EQ(w.TopicsModel->rowCount(), before + (edited ? 0 : 1));
        if (edited)
            EXPECT_EQ(topic, edited);
        else
            EXPECT_TRUE(topic->Title() == "AAA new" || topic->Title() == "Journal Entry");
        const QModelIndexList selected = w.Topics->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected[0].row(), w.Topics->currentIndex().row());
        QCoreApplication::processEvents();
        const QRect rect = w.Topics->visualRect(w.Topics->currentIndex());
        EXPECT_TRUE(w.Topics->viewport()->rect().contains(rect)) << "scrolled into view";
        EXPECT_GT(w.Topics->verticalScrollBar()->maximum(), 0) << "the list is longer than the window";
    }
}

TEST_F(MainCommands, TimelineClosedByItsButtonComesBackFromTheViewMenuAndStaysAsLeft)
{
    const QString a = project("A.wfst", 5);
    TfrmMain &w = window();
    EXPECT_FALSE(w.actViewTimeline->isEnabled()) << "no project, no timeline";
    showOpen(w, a);
    EXPECT_TRUE(w.mnuView->actions().contains(w.actViewTimeline));
    EXPECT_TRUE(w.actViewTimeline->isEnabled());
    EXPECT_TRUE(w.actViewTimeline->isChecked());
    ASSERT_TRUE(w.barTimeline->isVisible());
    auto *closeButton = w.barTimeline->findChild<QAbstractButton *>("qt_dockwidget_closebutton");
    ASSERT_NE(closeButton, nullptr);
    closeButton->click();
    EXPECT_FALSE(w.barTimeline->isVisible());
    EXPECT_FALSE(w.actViewTimeline->isChecked());
    w.actViewTimeline->trigger();
    EXPECT_TRUE(w.barTimeline->isVisible());
    EXPECT_TRUE(w.actViewTimeline->isChecked());

    // Closed again, it stays closed when another project opens and in the next run.
    closeButton->click();
    w.CloseProject();
    ASSERT_TRUE(w.OpenProject(a));
    EXPECT_FALSE(w.barTimeline->isVisible());
    w.close();
    frm.reset();
    TfrmMain &next = window();
    showOpen(next, a);
    EXPECT_FALSE(next.barTimeline->isVisible());
    EXPECT_FALSE(next.actViewTimeline->isChecked());
    next.actViewTimeline->trigger();
    EXPECT_TRUE(next.barTimeline->isVisible());
    next.CloseProject();
    EXPECT_FALSE(next.barTimeline->isVisible()) << "hidden while no project is open";
    EXPECT_TRUE(next.actViewTimeline->isChecked());
}

namespace {

// The letter after a single "&" of a caption, in upper case; a null character when there is none.
QChar accessKey(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

QString plainCaption(QString caption)
{
    return caption.remove(u'&').replace(QStringLiteral("\u2026"), QStringLiteral("...")).trimmed();
}

} // namespace

// Alt+F then a letter must run one command, not only move between the items that share it; Alt and a
// letter in a window must reach one control, not only move the focus between two (and Enter then runs
// the default button). Every window, its menus and its popup menus; the main window also without a
// project, when other controls are shown; every page of every wizard with the buttons it shows, also
// once a choice on the page has shown others.
TEST_F(MainCommands, EveryWindowAndMenuGivesEachCaptionItsOwnAccessKey)
{
    TfrmMain &w = window();
    w.show();
    const auto expectNone = [](const char *name, const QStringList &clashes) {
        EXPECT_TRUE(clashes.isEmpty()) << name << ":\n" << clashes.join(QLatin1Char('\n')).toStdString();
    };
    expectNone("main window without a project", accesskeys::WindowClashes(&w));
    ASSERT_TRUE(w.OpenProject(project("A.wfst")));
    // A wizard's pages entered without a file to read may say so: the messages wait for no one.
    ScriptedPrompts prompts;
    auto windows = EveryWindow(w);
    windows.emplace_back("about", [] { return new TfrmAbout; });
    for (const auto &[name, make] : windows) {
        std::unique_ptr<QWidget> made(make());
        QWidget *shown = made ? made.get() : &w;
        if (auto *welcome = qobject_cast<TfrmWelcome *>(shown))
            welcome->lstRecent->addItem(dir.filePath("A.wfst"));
        shown->show();
        expectNone(name, accesskeys::WindowClashes(shown));
        if (made)
            made->hide();
    }
}

// Every item of the File menu, its submenu too, is reached from the keyboard with Alt+F and a letter.
TEST_F(MainCommands, EveryItemOfTheFileMenuHasAnAccessKey)
{
    TfrmMain &w = window();
    ASSERT_TRUE(w.OpenProject(project("A.wfst")));
    w.CloseProject();
    ASSERT_TRUE(w.OpenProject(project("B.wfst")));
    std::function<void(QMenu *)> check = [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            EXPECT_FALSE(accessKey(action->text()).isNull())
                << menu->title().toStdString() << ": \"" << action->text().toStdString() << "\"";
            if (action->menu())
                check(action->menu());
        }
    };
    check(w.mnuFile);
}

// The new-project wizard tells where the imports are found later: the path must lead to real menu items.
TEST_F(MainCommands, TheNewProjectWizardNamesTheImportCommandsAsTheMenuShowsThem)
{
    TfrmMain &w = window();
    TfrmNewProject wizard;
    for (QLabel *label : {wizard.lblImportGenealogy2, wizard.lblYearboxes2}) {
        const QString text = label->text();
        SCOPED_TRACE(text.toStdString());
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\"([^\"]+)\"")).match(text);
        ASSERT_TRUE(m.hasMatch());
        const QStringList path = m.captured(1).split(QStringLiteral(" > "));
        ASSERT_EQ(path.size(), 3);
        QList<QAction *> level = w.menuBar()->actions();
        QAction *found = nullptr;
        for (const QString &step : path) {
            found = nullptr;
            for (QAction *action : level)
                if (!action->isSeparator() && plainCaption(action->text()) == step)
                    found = action;
            ASSERT_TRUE(found) << "no menu item \"" << step.toStdString() << "\"";
            level = found->menu() ? found->menu()->actions() : QList<QAction *>();
        }
        EXPECT_EQ(found->objectName(), label == wizard.lblImportGenealogy2 ? "actFileImportGenealogy" : "actFileImportYearbox");
    }
}
