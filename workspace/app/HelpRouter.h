#pragma once
// The program's help: HTML pages shipped with the program, one per window, opened in the system's
// browser. Every window (and the parts of the main window and the editor) carries a help number in its
// "helpContext" property; the router turns a number into its page and the place on that page, and F1
// anywhere in the program opens the page of the focused control's window part. Tests replace the URL
// opener so nothing is launched.

#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QWidget;

// One help number and where it leads: a page of the help folder and, when the page covers more than one
// part of a window, the anchor of that part.
struct THelpTopic {
    int Context;
    const char *Page;
    const char *Anchor; // nullptr: the top of the page
};

// The help numbers of the windows that have no number of their own elsewhere.
namespace HelpContexts {
inline constexpr int Welcome = 2010, FavoriteView = 2020, OrganizeFavorites = 2030, RemoveCategory = 2040,
                     ProjectOptions = 2050, ProgramOptions = 2060, NewProject = 2070, ImportTextData = 2080,
                     ImportYearboxes = 2090, ImportGenealogy = 2100, Publisher = 2110, FindFiles = 2120,
                     FindReplace = 2140, SpellCheck = 2150, SpellOptions = 2160, Thesaurus = 2170,
                     Readability = 2180, WritingTips = 2190, ErrorReport = 2200;
}

class THelpRouter
{
public:
    // The name of the contents page, which links to every other page.
    static QString ContentsPageName() { return QStringLiteral("Wrenfold.html"); }

    // Every help number the program's windows use, with its page.
    static const std::vector<THelpTopic> &Topics();
    // The topic of Context; nullptr when the number is unknown.
    static const THelpTopic *FindTopic(int Context);

    // The contents page for a program in ProgramFolder (with its trailing slash): the "help" folder beside
    // the program (the build tree), else the installed share folder next to the program's bin folder.
    // Empty when neither holds it.
    static QString FindHelpFile(const QString &ProgramFolder);

    // The contents page the Help commands open; empty until the start-up sets it.
    static QString HelpFile();
    static void SetHelpFile(const QString &FileName);
    // Whether the contents page is there to be opened.
    static bool Available();

    // The file URL of the contents page, and of the page (with its anchor) of a help number; empty when
    // there is no help or the number is unknown.
    static QUrl ContentsUrl();
    static QUrl ContextUrl(int Context);

    // Open the contents, or the page of a help number; false when there is nothing to open. A page that no
    // program takes (no web browser is installed) is named to the user with its path instead.
    static bool ShowContents();
    static bool ShowContext(int Context);

    // Opens an address of the web (the support page, the web site) in the system's browser; when no
    // program takes it, the user is given the address to open by hand. False when Url is empty.
    static bool OpenWebPage(const QUrl &Url);

    // The help number of a control: its own "helpContext", else its nearest parent's; 0 when none.
    static int ContextOf(const QWidget *Control);
    // F1 on Control: opens the page of its help number; false (nothing done) when there is no help or no
    // number, so the caller can say something else instead.
    static bool ShowHelpFor(const QWidget *Control);

    // Makes F1 open the help of the focused control in every window of the program. Safe to call more
    // than once.
    static void Install();

    // Opens a URL in the system's browser; tests put their own here (nullptr restores the system's).
    using TUrlOpener = std::function<bool(const QUrl &)>;
    static void SetUrlOpener(TUrlOpener Opener);
};
