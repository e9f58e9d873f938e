// The program's help: the pages shipped with it, Help › Help, F1 in every kind of window, the wizards'
// Help button, and where the program finds the pages.
#include "EveryWindow.h"
#include "MainWindowFixture.h"

#include "common/ModalDriver.h"
#include "common/ScriptedPrompts.h"

#include "store/Categories.h"
#include "workspace/app/ErrorMessage.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/controls/FindFilesDlg.h"
#include "workspace/controls/Timeline.h"
#include "workspace/dialogs/EditCategories.h"
#include "workspace/dialogs/ProgramOptions.h"
#include "workspace/dialogs/ProjectOptions.h"
#include "workspace/dialogs/RemoveCategory.h"
#include "workspace/editor/EditorSearch.h"
#include "workspace/editor/EditorSpelling.h"
#include "workspace/editor/RichEdit.h"
#include "workspace/editor/Readability.h"
#include "workspace/editor/Thesaurus.h"
#include "workspace/editor/WritingTips.h"
#include "workspace/imports/ImportTextData.h"
#include "workspace/imports/ImportYearboxes.h"
#include "workspace/imports/TextImport.h"
#include "workspace/main/About.h"
#include "workspace/main/EditFavoriteView.h"
#include "workspace/main/StartUp.h"
#include "workspace/main/Filter.h"
#include "workspace/main/OrganizeFavorites.h"
#include "workspace/main/Welcome.h"
#include "workspace/print/PrintPreview.h"
#include "workspace/print/Publisher.h"
#include "genealogy/wizard/ImportGenealogy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTextEdit>
#include <QWhatsThis>

#include <functional>
#include <memory>

namespace {

const QString HelpSource = QStringLiteral(WRENFOLD_HELP_SOURCE);

QString contentsPage() { return HelpSource + QLatin1Char('/') + THelpRouter::ContentsPageName(); }

QString readPage(const QString &name)
{
    QFile file(HelpSource + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool hasAnchor(const QString &page, const QString &anchor)
{
    return page.contains(QStringLiteral("id=\"%1\"").arg(anchor));
}

// The help pages as the program finds them, and every URL the program asks to open.
class Help : public TMainWindowFixture
{
protected:
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        THelpRouter::SetHelpFile(contentsPage());
        THelpRouter::SetUrlOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        TMainWindowFixture::TearDown();
        THelpRouter::SetUrlOpener(nullptr);
        THelpRouter::SetHelpFile(QString());
    }
    // The page (and its part) a URL leads to, relative to the help folder: "filter.html",
    // "main-window.html#timeline".
    static QString pageOf(const QUrl &url)
    {
        EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
        QString page = QDir(HelpSource).relativeFilePath(url.toLocalFile());
        if (url.hasFragment())
            page += QLatin1Char('#') + url.fragment();
        return page;
    }
    // What F1 on control opened, if anything.
    QString pressF1(QWidget *control)
    {
        opened.clear();
        control->activateWindow();
        control->setFocus();
        QTest::keyClick(control, Qt::Key_F1);
        return opened.size() == 1 ? pageOf(opened.first()) : QString::number(opened.size()) + " pages";
    }

    QList<QUrl> opened;
};

} // namespace

TEST_F(Help, HelpHelpIsEnabledWithThePagesAndOpensTheContents)
{
    THelpRouter::SetHelpFile(dir.filePath("nowhere/Wrenfold.html"));
    TfrmMain &w = createWindow();
    w.UpdateActions();
    EXPECT_FALSE(w.actHelpHelp->isEnabled()) << "no pages, nothing to open";

    THelpRouter::SetHelpFile(contentsPage());
    w.UpdateActions();
    ASSERT_TRUE(w.actHelpHelp->isEnabled());
    w.actHelpHelp->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(contentsPage()));
    EXPECT_EQ(pageOf(opened.first()), "Wrenfold.html");
}

TEST_F(Help, F1OpensThePageOfTheFocusedWindowPart)
{
    TfrmMain &w = createWindow();
    showOpen(w, project("A.wfst"));

    TfrmFilter filter(w.DataFile->Categories(), &w);
    TfrmEditor editor(w.DataFile, &w);
    TfrmNewProject wizard;
    for (QWidget *window : std::initializer_list<QWidget *>{&filter, &editor, &wizard}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 60000));
    }
    const struct {
        QWidget *control;
        const char *page;
    } table[] = {
        {w.Topics, "main-window.html#topic-list"},
        {w.Timeline, "main-window.html#timeline"},
        {filter.findChild<QTabWidget *>(), "filter.html"},
        {editor.txtTitle, "editor.html#header"},
        {editor.Compose, "editor.html#composer"},
        {wizard.pnlWizard->Buttons[bkCancel], "new-project.html"},
    };
    for (const auto &row : table) {
        ASSERT_NE(row.control, nullptr) << row.page;
        EXPECT_EQ(pressF1(row.control), row.page);
    }
    EXPECT_EQ(QWhatsThis::inWhatsThisMode(), false);
}

TEST_F(Help, WizardHelpButtonOpensTheWizardsPage)
{
    TfrmMain &w = createWindow();
    ASSERT_TRUE(w.OpenProject(project("A.wfst")));
    TfrmNewProject newProject;
    TfrmImportGenealogy genealogy(w.DataFile);
    TfrmPublisher publisher(w.DataFile, &w);
    TfrmImportTextData text(w.DataFile, &w);
    TfrmImportYearboxes yearboxes(w.DataFile, &w);
    const struct {
        TfrmWizard *wizard;
        const char *page;
    } table[] = {
        {&newProject, "new-project.html"},     {&genealogy, "import-genealogy.html"},
        {&publisher, "publish.html"},          {&text, "import-text.html"},
        {&yearboxes, "import-yearboxes.html"},
    };
    for (const auto &row : table) {
        row.wizard->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(row.wizard, 60000));
        TlxWizardButton *help = row.wizard->pnlWizard->Buttons[bkHelp];
        EXPECT_TRUE(help->isVisible()) << row.page;
        opened.clear();
        QTest::mouseClick(help, Qt::LeftButton);
        ASSERT_EQ(opened.size(), 1) << row.page;
        EXPECT_EQ(pageOf(opened.first()), row.page);
        row.wizard->Finished = true; // closes without asking
        row.wizard->close();
    }
}

// Without a program to show the pages (no web browser installed), every way into the help tells the user
// which page could not be opened and where it lies, so it can be opened by hand.
TEST_F(Help, APageThatCannotBeShownIsNamedWithItsPath)
{
    ScriptedPrompts prompts(QMessageBox::Ok);
    THelpRouter::SetUrlOpener([this](const QUrl &url) {
        opened << url;
        return false;
    });
    TfrmMain &w = createWindow();
    showOpen(w, project("A.wfst"));
    TfrmNewProject wizard;
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard, 60000));
    const QString folder = QFileInfo(contentsPage()).absolutePath();
    const struct {
        const char *way;
        std::function<void()> ask;
        const char *page;
    } table[] = {
        {"Help > Contents", [&] { w.actHelpHelp->trigger(); }, "Wrenfold.html"},
        {"F1 in the topic list", [&] { pressF1(w.Topics); }, "main-window.html"},
        {"F1 in the main window", [&] { w.actHelpContextExecute(); }, "main-window.html"},
        {"a wizard's Help button",
         [&] { QTest::mouseClick(wizard.pnlWizard->Buttons[bkHelp], Qt::LeftButton); }, "new-project.html"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.way);
        prompts.asked.clear();
        opened.clear();
        row.ask();
        ASSERT_EQ(opened.size(), 1) << "the page was tried";
        ASSERT_EQ(prompts.asked.size(), 1) << "the user is told, once";
        EXPECT_TRUE(prompts.asked.first().contains(QDir::toNativeSeparators(folder + '/' + row.page)))
            << prompts.asked.first().toStdString();
        EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    }
    wizard.Finished = true;
    wizard.close();
}

// The web commands say so when no program takes their address (no web browser is installed), and give
// the address to open by hand; with a browser nothing is asked.
TEST_F(Help, AWebPageThatCannotBeShownIsNamedWithItsAddress)
{
    ScriptedPrompts prompts(QMessageBox::Ok);
    bool browser = false;
    THelpRouter::SetUrlOpener([&](const QUrl &url) {
        opened << url;
        return browser;
    });
    TfrmMain &w = createWindow();
    showOpen(w, project("A.wfst"));
    const struct {
        const char *way;
        std::function<void()> ask;
        QString address;
    } table[] = {
        {"Help > Online Support", [&] { w.actHelpSupport->trigger(); }, SupportWebPage()},
        {"Help > Web-site", [&] { w.actHelpWebSite->trigger(); }, ProductWebSite()},
        {"the link of the About box",
         [&] {
             WhenModal<TfrmAbout>([](TfrmAbout *about) {
                 emit about->lblWeb->linkActivated(ProductWebSite());
                 about->close();
             }, 6000);
             w.actHelpAbout->trigger();
         },
         ProductWebSite()},
    };
    for (bool withBrowser : {false, true}) {
        browser = withBrowser;
        for (const auto &row : table) {
            SCOPED_TRACE(std::string(row.way) + (withBrowser ? " with a browser" : " without a browser"));
            prompts.asked.clear();
            opened.clear();
            row.ask();
            ASSERT_EQ(opened, QList<QUrl>{QUrl(row.address)}) << "the address was tried, once";
            if (withBrowser) {
                EXPECT_TRUE(prompts.asked.isEmpty());
            } else {
                ASSERT_EQ(prompts.asked.size(), 1) << "the user is told, once";
                EXPECT_TRUE(prompts.asked.first().contains(row.address)) << prompts.asked.first().toStdString();
                EXPECT_TRUE(prompts.asked.first().contains(QStringLiteral("no web browser")));
            }
        }
    }
}

// Every window of the program, every part of it that carries a help number: the number leads to a page
// that is there, and to a place on it that is there.
TEST_F(Help, EveryHelpNumberOfEveryWindowLeadsToAPage)
{
    TfrmMain &w = createWindow();
    ASSERT_TRUE(w.OpenProject(project("A.wfst")));
    const auto windows = EveryWindow(w);
    QSet<int> used;
    for (const auto &[name, make] : windows) {
        std::unique_ptr<QWidget> made(make());
        QWidget *window = made ? made.get() : &w;
        const int own = THelpRouter::ContextOf(window);
        EXPECT_NE(own, 0) << name << ": F1 would find no page";
        QList<QWidget *> parts = window->findChildren<QWidget *>();
        parts << window;
        for (const QWidget *part : parts) {
            const int context = part->property("helpContext").toInt();
            if (context == 0)
                continue;
            used << context;
            const THelpTopic *topic = THelpRouter::FindTopic(context);
            ASSERT_NE(topic, nullptr) << name << ": help number " << context << " leads nowhere";
            const QString page = readPage(QString::fromLatin1(topic->Page));
            EXPECT_FALSE(page.isEmpty()) << name << ": " << topic->Page << " is missing";
            if (topic->Anchor) {
                EXPECT_TRUE(hasAnchor(page, QString::fromLatin1(topic->Anchor)))
                    << name << ": " << topic->Page << " has no part " << topic->Anchor;
            }
        }
    }
    // The numbers the windows use are exactly the ones the router knows: none left over from a window
    // that is gone.
    QSet<int> known;
    for (const THelpTopic &topic : THelpRouter::Topics())
        known << topic.Context;
    EXPECT_EQ(used, known);
}

// The pages hang together: the contents reaches every page, and every link and picture of every page
// leads to something that is there.
TEST_F(Help, PagesLinkToPagesAndPicturesThatAreThere)
{
    const QStringList pages = QDir(HelpSource).entryList({"*.html"}, QDir::Files);
    ASSERT_TRUE(pages.contains(THelpRouter::ContentsPageName()));
    const QString contents = readPage(THelpRouter::ContentsPageName());
    static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    for (const QString &name : pages) {
        const std::string shown = name.toStdString();
        const QString page = readPage(name);
        if (name != THelpRouter::ContentsPageName()) {
            EXPECT_TRUE(contents.contains(QStringLiteral("href=\"%1\"").arg(name))) << shown << " is not in the contents";
        }
        EXPECT_TRUE(page.contains("<title>")) << shown;
        for (auto it = link.globalMatch(page); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (target.startsWith("http:") || target.startsWith("https:") || target.startsWith("mailto:"))
                continue;
            const QString file = target.section('#', 0, 0);
            const QString anchor = target.section('#', 1);
            const QString targetPage = file.isEmpty() ? name : file;
            EXPECT_TRUE(QFileInfo::exists(HelpSource + '/' + targetPage)) << shown << " -> " << target.toStdString();
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(hasAnchor(readPage(targetPage), anchor)) << shown << " -> " << target.toStdString();
            }
        }
    }
}

// The help calls the fields the user joins columns to by the names the text import wizard shows.
TEST_F(Help, TheTextImportPageNamesTheFieldsAsTheWizardDoes)
{
    const QString page = readPage(QStringLiteral("import-text.html"));
    ASSERT_FALSE(page.isEmpty());
    // A caption may wrap onto the next line of the page.
    QString flowing = page;
    flowing.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const QString &field : ImportFieldNames)
        EXPECT_TRUE(flowing.contains(QStringLiteral("<span class=\"caption\">%1</span>").arg(field)))
            << field.toStdString();
}

// The program finds the pages beside itself (the build tree, where `make run` starts it) and in the
// shared data folder of an installation; with neither, Help › Help stays off.
TEST(HelpFiles, TheProgramFindsItsPagesWhereTheyAreShipped)
{
    QTemporaryDir root;
    const auto page = [&](const QString &folder) {
        QDir().mkpath(root.filePath(folder));
        QFile file(root.filePath(folder + "/Wrenfold.html"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return QDir::cleanPath(file.fileName());
    };
    QDir().mkpath(root.filePath("none/bin"));
    const QString beside = page("build/help");
    const QString installed = page("usr/share/Wrenfold/help");
    QDir().mkpath(root.filePath("usr/bin"));
    EXPECT_EQ(THelpRouter::FindHelpFile(root.filePath("build/")), beside);
    EXPECT_EQ(THelpRouter::FindHelpFile(root.filePath("usr/bin/")), installed);
    EXPECT_EQ(THelpRouter::FindHelpFile(root.filePath("none/bin/")), QString());

    // The build put the pages beside the program.
    const QString built = THelpRouter::FindHelpFile(QStringLiteral(WRENFOLD_PROGRAM_FOLDER));
    ASSERT_FALSE(built.isEmpty());
    EXPECT_EQ(QFileInfo(built).dir().entryList({"*.html"}), QDir(HelpSource).entryList({"*.html"}));
}

// `cmake --install` puts the help pages and the Yearbox packs into one folder of the shared data folder,
// and the program, from the bin folder beside it, finds both there.
TEST(HelpFiles, AnInstallationKeepsPagesAndPacksInOneFolderTheProgramFinds)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.start(QStringLiteral(WRENFOLD_CMAKE_COMMAND),
                  {"--install", QStringLiteral(WRENFOLD_BUILD_FOLDER), "--prefix", prefix.path(), "--component", "data"});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    const QDir root(prefix.path());
    QDir().mkpath(root.filePath("bin")); // where the program goes
    // One folder of the program's own under share.
    const QStringList shared = QDir(root.filePath("share")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(shared, QStringList({"Wrenfold"}));
    const QString ours = QDir::cleanPath(root.filePath("share/Wrenfold"));

    const QString help = THelpRouter::FindHelpFile(root.filePath("bin/"));
    EXPECT_EQ(help, ours + "/help/Wrenfold.html");
    EXPECT_EQ(QDir(ours + "/help").entryList({"*.html"}), QDir(HelpSource).entryList({"*.html"}));

    const QString packs = TfrmImportYearboxes::InstalledPackFolder(root.filePath("bin/"));
    EXPECT_EQ(packs, ours + "/Yearboxes");
    EXPECT_EQ(QDir(packs).entryList({"*.ybox"}).size(),
              QDir(QStringLiteral(WRENFOLD_PROGRAM_FOLDER)).entryList({"*.ybox"}).size());
    EXPECT_FALSE(QDir(packs).entryList({"*.ybox"}).isEmpty());
}
