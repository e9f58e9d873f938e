#include "workspace/app/HelpRouter.h"

#include "workspace/app/ErrorReport.h"
#include "workspace/app/UiPrompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#ifndef WRENFOLD_HELP_FROM_BIN
#define WRENFOLD_HELP_FROM_BIN "../share/Wrenfold/help"
#endif

namespace {
QString helpFile;
THelpRouter::TUrlOpener urlOpener;

const std::vector<THelpTopic> topics = {
    // The main window and its parts.
    {1360, "main-window.html", nullptr},
    {1370, "main-window.html", "toolbar"},
    {1380, "main-window.html", "timeline"},
    {1400, "main-window.html", "topic-list"},
    {1460, "main-window.html", "status-bar"},
    // The topic editor and its parts.
    {1650, "editor.html", nullptr},
    {1660, "editor.html", "menus"},
    {1670, "editor.html", "toolbar"},
    {1680, "editor.html", "header"},
    {1690, "editor.html", "outline"},
    {1700, "editor.html", "outline"},
    {1790, "editor.html", "composer"},
    {1800, "editor.html", "composer"},
    // Dialogs and wizards.
    {1270, "categories.html", nullptr},
    {1480, "filter.html", nullptr},
    {91800, "print-preview.html", nullptr},
    {HelpContexts::Welcome, "welcome.html", nullptr},
    {HelpContexts::FavoriteView, "favorites.html", "add"},
    {HelpContexts::OrganizeFavorites, "favorites.html", "organize"},
    {HelpContexts::RemoveCategory, "categories.html", "remove"},
    {HelpContexts::ProjectOptions, "project-options.html", nullptr},
    {HelpContexts::ProgramOptions, "program-options.html", nullptr},
    {HelpContexts::NewProject, "new-project.html", nullptr},
    {HelpContexts::ImportTextData, "import-text.html", nullptr},
    {HelpContexts::ImportYearboxes, "import-yearboxes.html", nullptr},
    {HelpContexts::ImportGenealogy, "import-genealogy.html", nullptr},
    {HelpContexts::Publisher, "publish.html", nullptr},
    {HelpContexts::FindFiles, "search.html", nullptr},
    {HelpContexts::FindReplace, "find-replace.html", nullptr},
    {HelpContexts::SpellCheck, "spelling.html", nullptr},
    {HelpContexts::SpellOptions, "spelling.html", "options"},
    {HelpContexts::Thesaurus, "thesaurus.html", nullptr},
    {HelpContexts::Readability, "readability.html", nullptr},
    {HelpContexts::WritingTips, "writing-tips.html", nullptr},
    {HelpContexts::ErrorReport, "error-report.html", nullptr},
};

// Opens a page in the system's browser; when no program takes it (no web browser is installed), the user
// is told, in Message with %1 for where the page is, so it can still be read. True when the page was
// opened or the user was told; false when there was no page to open.
bool openUrl(const QUrl &url, const QString &title, const QString &message)
{
    if (url.isEmpty())
        return false;
    if (urlOpener ? urlOpener(url) : QDesktopServices::openUrl(url))
        return true;
    const QString path = QDir::toNativeSeparators(url.isLocalFile() ? url.toLocalFile() : url.toString());
    UiPrompts::instance().message(QApplication::activeWindow(), QMessageBox::Warning, title, message.arg(path),
                                  QMessageBox::Ok);
    return true;
}

bool openHelpPage(const QUrl &url)
{
    return openUrl(url, QStringLiteral("Wrenfold Help"),
                   QStringLiteral("The help page could not be opened: no web browser was found to show it.\n\n"
                                  "You can open it in a web browser yourself:\n%1"));
}

// F1 anywhere in the program: the page of the focused control. A key that finds no page goes on as if
// nothing had looked at it, so a window with an F1 of its own still gets it.
class THelpKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // Keys go to the focused control, so the receiver is the part the user is in.
        const auto *control = static_cast<QWidget *>(watched);
        bool shown = false;
        guarded([&] { shown = THelpRouter::ShowHelpFor(control); });
        return shown;
    }
};

QPointer<THelpKeyFilter> keyFilter;
} // namespace

const std::vector<THelpTopic> &THelpRouter::Topics() { return topics; }

const THelpTopic *THelpRouter::FindTopic(int Context)
{
    for (const THelpTopic &topic : topics)
        if (topic.Context == Context)
            return &topic;
    return nullptr;
}

QString THelpRouter::FindHelpFile(const QString &ProgramFolder)
{
    const QDir folder(ProgramFolder);
    for (const QString &place : {QStringLiteral("help"), QStringLiteral(WRENFOLD_HELP_FROM_BIN)}) {
        const QFileInfo file(folder.filePath(place + QLatin1Char('/') + ContentsPageName()));
        if (file.isFile())
            return QDir::cleanPath(file.absoluteFilePath());
    }
    return {};
}

QString THelpRouter::HelpFile() { return helpFile; }

void THelpRouter::SetHelpFile(const QString &FileName) { helpFile = FileName; }

bool THelpRouter::Available() { return !helpFile.isEmpty() && QFileInfo(helpFile).isFile(); }

QUrl THelpRouter::ContentsUrl() { return Available() ? QUrl::fromLocalFile(helpFile) : QUrl(); }

QUrl THelpRouter::ContextUrl(int Context)
{
    const THelpTopic *topic = FindTopic(Context);
    if (!topic || !Available())
        return {};
    QUrl url = QUrl::fromLocalFile(QFileInfo(helpFile).dir().filePath(QString::fromLatin1(topic->Page)));
    if (topic->Anchor)
        url.setFragment(QString::fromLatin1(topic->Anchor));
    return url;
}

bool THelpRouter::ShowContents() { return openHelpPage(ContentsUrl()); }

bool THelpRouter::ShowContext(int Context) { return openHelpPage(ContextUrl(Context)); }

bool THelpRouter::OpenWebPage(const QUrl &Url)
{
    return openUrl(Url, QStringLiteral("Wrenfold"),
                   QStringLiteral("The web page could not be opened: no web browser was found to show it.\n\n"
                                  "You can open it in a web browser yourself:\n%1"));
}

int THelpRouter::ContextOf(const QWidget *Control)
{
    for (const QWidget *w = Control; w; w = w->parentWidget()) {
        const int context = w->property("helpContext").toInt();
        if (context != 0)
            return context;
    }
    return 0;
}

bool THelpRouter::ShowHelpFor(const QWidget *Control)
{
    const int context = ContextOf(Control);
    return context != 0 && ShowContext(context);
}

void THelpRouter::Install()
{
    if (keyFilter || !qApp)
        return;
    keyFilter = new THelpKeyFilter(qApp);
    qApp->installEventFilter(keyFilter);
}

void THelpRouter::SetUrlOpener(TUrlOpener Opener) { urlOpener = std::move(Opener); }
