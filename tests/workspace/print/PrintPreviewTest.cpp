// The print preview window, driven through its widgets.
#include "PrintFixture.h"
#include "common/QtPrinters.h"
#include "common/ScriptedPrompts.h"
#include "common/TestPreferences.h"

#include "workspace/print/PrintPreview.h"
#include "workspace/print/RVPrintEnhanced.h"

#include <QAction>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <QToolBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace printfixture;

namespace {

struct PreviewFixture {
    QTextDocument source;
    TWFStyleSheet sheet = Styles();
    TRVPrintEnhanced print;
    TfrmPrintPreview form;
    int beeps = 0;

    explicit PreviewFixture(bool WithPrint = true)
    {
        LongDocument(source, sheet);
        print.DocumentTitle = QStringLiteral("My Life Story");
        print.setPageSize(QPageSize(QPageSize::A4));
        print.AssignSource(&source, sheet);
        print.FormatPages();
        form.Beep = [this] { ++beeps; };
        if (WithPrint)
            form.SetPrint(&print);
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form, 60000));
    }

    struct Enabled {
        bool first, previous, next, last;
        bool operator==(const Enabled &) const = default;
    };
    Enabled enabled() const
    {
        return {form.actPageFirst->isEnabled(), form.actPagePrevious->isEnabled(), form.actPageNext->isEnabled(),
                form.actPageLast->isEnabled()};
    }
    void type(const QString &Text)
    {
        form.txtPageNumber->setFocus();
        form.txtPageNumber->selectAll();
        QTest::keyClick(form.txtPageNumber, Qt::Key_Backspace);
        QTest::keyClicks(form.txtPageNumber, Text);
        QTest::keyClick(form.txtPageNumber, Qt::Key_Return);
    }
    QString status() const { return form.lblOf->text(); }
};

} // namespace

TEST(PrintPreview, WindowAndStartingState)
{
    PreviewFixture f;
    if (const QString folder = qEnvironmentVariable("WRENFOLD_SCREENSHOTS"); !folder.isEmpty()) {
        f.form.resize(900, 700);
        QApplication::processEvents();
        f.form.grab().save(folder + QStringLiteral("/preview.png"));
    }
    EXPECT_EQ(f.form.windowTitle(), QStringLiteral("Print Preview"));
    // At least 600 wide, and wide enough for the whole tool bar.
    EXPECT_EQ(f.form.minimumHeight(), 200);
    EXPECT_GE(f.form.minimumWidth(), 600);
    EXPECT_GE(f.form.minimumWidth(), f.form.ToolBar->sizeHint().width());
    EXPECT_EQ(TfrmPrintPreview::HelpContext, 91800);
    const int pages = f.print.PagesCount();
    ASSERT_GE(pages, 4);
    EXPECT_EQ(f.form.PageCount, pages);
    EXPECT_EQ(f.form.Preview->pageCount(), pages);
    EXPECT_EQ(f.form.CurrentPage(), 1);
    EXPECT_EQ(f.form.txtPageNumber->text(), QStringLiteral("1"));
    EXPECT_EQ(f.status(), QStringLiteral(" of ") + QString::number(pages));
    EXPECT_EQ(f.form.lblPage->text(), QStringLiteral("Page "));
    EXPECT_TRUE(f.form.IsFitted());

    const QStringList captions = [&] {
        QStringList c;
        for (QAction *a : {f.form.actPrint, f.form.actPrintSetup, f.form.actPDF, f.form.actRTF, f.form.actPageFirst,
                           f.form.actPagePrevious, f.form.actPageNext, f.form.actPageLast, f.form.actExit})
            c << a->text();
        return c;
    }();
    EXPECT_EQ(captions, (QStringList{"&Print...", "Print &Setup...", "Save as P&DF...", "Save as &RTF", "&First Page",
                                     "Pre&vious Page", "&Next Page", "&Last Page", "&Exit"}));

    // A click on the page shows it at 100 %, another fits it to the window again.
    auto *view = f.form.Preview->findChild<QGraphicsView *>();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
    EXPECT_FALSE(f.form.IsFitted());
    EXPECT_DOUBLE_EQ(f.form.Preview->zoomFactor(), 1.0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
    EXPECT_TRUE(f.form.IsFitted());
}

// A preview of a long book draws no page in advance and keeps no other: a page is drawn when it is shown, on
// a device of the resolution it is shown at, and drawn again only when it is shown at another.
TEST(PrintPreview, OnlyThePageShownIsDrawnAtTheResolutionItIsShown)
{
    TPagePreview preview;
    QList<std::pair<int, int>> drawn; // page and resolution, each time one is drawn
    preview.setPages(3000, QSizeF(595, 842), [&](QPainter &Painter, int Page, int Dpi) {
        drawn.append({Page, Dpi});
        EXPECT_EQ(Painter.device()->logicalDpiY(), Dpi);
    });
    preview.resize(600, 500);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 60000));
    const auto shown = [&] {
        drawn.clear();
        preview.view()->viewport()->repaint();
        return drawn;
    };
    const int screen = preview.logicalDpiY();

    // Opened: the first page only, the last time whole in a window lower than the page.
    preview.view()->viewport()->repaint();
    ASSERT_FALSE(drawn.isEmpty());
    for (const auto &[page, dpi] : drawn)
        EXPECT_EQ(page, 1);
    const int fitted = drawn.last().second;
    EXPECT_LT(fitted, screen);
    EXPECT_TRUE(shown().isEmpty()); // kept while it is shown

    preview.setCurrentPage(1500);
    EXPECT_EQ(shown(), (QList<std::pair<int, int>>{{1500, fitted}}));
    preview.setZoomFactor(1.0);
    EXPECT_EQ(shown(), (QList<std::pair<int, int>>{{1500, screen}}));
    preview.fitInView();
    EXPECT_EQ(shown(), (QList<std::pair<int, int>>{{1500, fitted}}));
    EXPECT_EQ(preview.pageCount(), 3000);
    EXPECT_EQ(preview.currentPage(), 1500);

    // The page fitted, a notch of the wheel turns to the next page or the one before.
    const auto wheel = [&](int Delta) {
        QWheelEvent event(QPointF(50, 50), preview.view()->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, Delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview.view()->viewport(), &event);
        return preview.currentPage();
    };
    EXPECT_EQ(wheel(-120), 1501);
    EXPECT_EQ(wheel(-60), 1501);
    EXPECT_EQ(wheel(-60), 1502);
    EXPECT_EQ(wheel(120), 1501);
    preview.setCurrentPage(1);
    EXPECT_EQ(wheel(120), 1);
}

TEST(PrintPreview, NavigationKeysAndEnabling)
{
    PreviewFixture f;
    const int last = f.form.PageCount;
    using E = PreviewFixture::Enabled;

    struct Step {
        const char *what;
        std::function<void()> act;
        int page;
    } steps[] = {
        {"Down", [&] { QTest::keyClick(&f.form, Qt::Key_Down); }, 2},
        {"Down", [&] { QTest::keyClick(&f.form, Qt::Key_Down); }, 3},
        {"Up", [&] { QTest::keyClick(&f.form, Qt::Key_Up); }, 2},
        {"End", [&] { QTest::keyClick(&f.form, Qt::Key_End); }, last},
        {"Down at the end", [&] { f.form.actPageNext->trigger(); }, last},
        {"Home", [&] { QTest::keyClick(&f.form, Qt::Key_Home); }, 1},
        {"Up at the start", [&] { f.form.actPagePrevious->trigger(); }, 1},
        {"Last", [&] { f.form.actPageLast->trigger(); }, last},
        {"First", [&] { f.form.actPageFirst->trigger(); }, 1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        f.form.setFocus();
        s.act();
        EXPECT_EQ(f.form.CurrentPage(), s.page);
        EXPECT_EQ(f.form.txtPageNumber->text(), QString::number(s.page));
        EXPECT_EQ(f.enabled(), (E{s.page > 1, s.page > 1, s.page < last, s.page < last}));
    }
    EXPECT_TRUE(f.form.actPrint->isEnabled());
    EXPECT_TRUE(f.form.actPrintSetup->isEnabled());
    EXPECT_TRUE(f.form.actPDF->isEnabled());
}

TEST(PrintPreview, TypedPageNumbers)
{
    PreviewFixture f;
    const int last = f.form.PageCount;
    struct Case {
        QString typed;
        int page;
        int beeps;
    } cases[] = {
        {QStringLiteral("3"), 3, 0},
        {QStringLiteral("0"), 1, 0},
        {QString(), 1, 0},
        {QStringLiteral("999"), last, 0},
        {QStringLiteral("2"), 2, 0},
        {QStringLiteral("ab"), 1, 2}, // refused: nothing typed, so the empty box reads as page 1
        {QStringLiteral("-4"), 4, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        f.beeps = 0;
        f.type(c.typed);
        EXPECT_EQ(f.beeps, c.beeps);
        EXPECT_EQ(f.form.CurrentPage(), c.page);
        EXPECT_EQ(f.form.txtPageNumber->text(), QString::number(c.page));
    }

    // Leaving the box goes to the page typed, too.
    f.form.actPageFirst->trigger();
    f.form.txtPageNumber->setFocus();
    f.form.txtPageNumber->setText(QStringLiteral("3"));
    f.form.Preview->setFocus();
    EXPECT_EQ(f.form.CurrentPage(), 3);
    EXPECT_EQ(f.form.txtPageNumber->text(), QStringLiteral("3"));
}

TEST(PrintPreview, PageSetUpToASmallerPaperFormatsThePagesAgain)
{
    PreviewFixture f;
    const int a4Pages = f.form.PageCount;
    ScriptedPrompts prompts;
    // Cancelled: nothing changes.
    f.form.actPrintSetup->trigger();
    EXPECT_EQ(prompts.pageSetupsShown, 1);
    EXPECT_EQ(f.form.PageCount, a4Pages);

    f.form.actPageLast->trigger();
    EXPECT_FALSE(f.form.actPageNext->isEnabled());
    prompts.pageSetupAnswers << [](QPrinter &printer) { return printer.setPageSize(QPageSize(QPageSize::A5)); };
    f.form.actPrintSetup->trigger();
    const int a5Pages = f.form.PageCount;
    EXPECT_GT(a5Pages, a4Pages);
    EXPECT_EQ(a5Pages, f.print.PagesCount());
    EXPECT_EQ(f.form.Preview->pageCount(), a5Pages);
    EXPECT_EQ(f.status(), QStringLiteral(" of ") + QString::number(a5Pages));
    EXPECT_EQ(f.print.pageSize().id(), QPageSize::A5);
    // Where the last A4 page was, more A5 pages follow.
    EXPECT_LT(f.form.CurrentPage(), a5Pages);
    EXPECT_TRUE(f.form.actPageNext->isEnabled());
    EXPECT_TRUE(f.form.actPageLast->isEnabled());
    f.form.actPageLast->trigger();
    EXPECT_EQ(f.form.CurrentPage(), a5Pages);
}

TEST(PrintPreview, WithoutAPrintObjectOnlyRtfAndExitAreOn)
{
    PreviewFixture f(false);
    ScriptedPrompts prompts;
    EXPECT_EQ(f.form.PageCount, 0);
    EXPECT_EQ(f.status(), QStringLiteral(" of 0"));
    for (QAction *a : {f.form.actPrint, f.form.actPrintSetup, f.form.actPDF, f.form.actPageFirst,
                       f.form.actPagePrevious, f.form.actPageNext, f.form.actPageLast})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(f.form.actRTF->isEnabled());
    EXPECT_TRUE(f.form.actExit->isEnabled());
    f.form.actRTF->trigger();
    EXPECT_TRUE(prompts.titles.isEmpty());
    f.type(QStringLiteral("2"));
    EXPECT_EQ(f.form.CurrentPage(), 0);
    f.form.actExit->trigger();
    EXPECT_FALSE(f.form.isVisible());
}

TEST(PrintPreview, TheToolBarsAcceleratorsPressItsButtons)
{
    PreviewFixture f;
    ScriptedPrompts prompts; // every dialog the buttons open is cancelled
    f.form.actPageLast->trigger();
    struct Case {
        Qt::Key key;
        QAction *action;
    };
    // Every accelerator of the tool bar belongs to one button only, so Alt and its letter press it.
    const Case cases[] = {
        {Qt::Key_P, f.form.actPrint},        {Qt::Key_S, f.form.actPrintSetup}, {Qt::Key_D, f.form.actPDF},
        {Qt::Key_R, f.form.actRTF},          {Qt::Key_F, f.form.actPageFirst},  {Qt::Key_N, f.form.actPageNext},
        {Qt::Key_L, f.form.actPageLast},     {Qt::Key_V, f.form.actPagePrevious}, {Qt::Key_E, f.form.actExit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        int triggered = 0;
        const auto connection = QObject::connect(c.action, &QAction::triggered, [&] { ++triggered; });
        // Previous, Next and First need a page to move to.
        if (c.action == f.form.actPageNext || c.action == f.form.actPageLast)
            f.form.actPageFirst->trigger();
        else if (c.action != f.form.actExit)
            f.form.actPageLast->trigger();
        QTest::keyClick(&f.form, c.key, Qt::AltModifier);
        // A button pressed by its accelerator shows itself pressed for a moment before it clicks.
        for (int wait = 0; wait < 100 && triggered == 0; ++wait)
            QTest::qWait(10);
        EXPECT_EQ(triggered, 1);
        QObject::disconnect(connection);
    }
    EXPECT_EQ(prompts.pageSetupsShown, 1);
    EXPECT_EQ(prompts.titles, QStringList({"Save to PDF File", "Save to RTF File"}));
    // None of the buttons is hidden in the tool bar's overflow, where its accelerator would not reach it.
    EXPECT_GE(f.form.ToolBar->width(), f.form.ToolBar->sizeHint().width());
    EXPECT_FALSE(f.form.isVisible()) << "Alt+E closes the preview";
}

TEST(PrintPreview, PageSetUpShowsTheMarginsInUseAndAppliesThoseChosen)
{
    PreviewFixture f;
    ScriptedPrompts prompts;
    const int pages = f.form.PageCount;
    QMarginsF shown;
    prompts.pageSetupAnswers << [&](QPrinter &printer) {
        shown = printer.pageLayout().margins(QPageLayout::Millimeter);
        return printer.setPageMargins(QMarginsF(40, 40, 40, 40), QPageLayout::Millimeter);
    };
    f.form.actPrintSetup->trigger();
    EXPECT_NEAR(shown.left(), 20, 0.01);
    EXPECT_NEAR(shown.top(), 20, 0.01);
    EXPECT_NEAR(shown.right(), 20, 0.01);
    EXPECT_NEAR(shown.bottom(), 20, 0.01);
    EXPECT_NEAR(f.print.LeftMarginMM, 40, 0.01);
    EXPECT_NEAR(f.print.BottomMarginMM, 40, 0.01);
    EXPECT_GT(f.form.PageCount, pages) << "wider margins leave less room on each page";

    // Shown again, the set-up offers what is now in use.
    prompts.pageSetupAnswers << [&](QPrinter &printer) {
        shown = printer.pageLayout().margins(QPageLayout::Millimeter);
        return false;
    };
    f.form.actPrintSetup->trigger();
    EXPECT_NEAR(shown.left(), 40, 0.01);
}

// A small window the preview is opened over, as from the topic editor, and a formatted long document.
struct PlacementOwner {
    QWidget owner;
    QTextDocument source;
    TWFStyleSheet sheet = Styles();
    TRVPrintEnhanced print;
    PlacementOwner()
    {
        owner.resize(760, 560);
        owner.move(20, 20);
        owner.show();
        LongDocument(source, sheet);
        print.AssignSource(&source, sheet);
        print.FormatPages();
    }
};

TEST(PrintPreview, OpensWhollyOnTheScreenWhateverItsStoredPlacement)
{
    QTemporaryDir settings;
    TTestPreferences preferences(settings.path());
    QSettings stored(QSettings::IniFormat, QSettings::UserScope, "Wrenfold", "Wrenfold");
    // Last shown over a large main window; now opened from a small editor window.
    stored.setValue("frmPrintPreviewLeft", -159);
    stored.setValue("frmPrintPreviewTop", -87);
    stored.setValue("frmPrintPreviewWidth", 1180);
    stored.setValue("frmPrintPreviewHeight", 874);
    stored.sync();

    PlacementOwner o;
    TfrmPrintPreview form(&o.owner);
    form.SetPrint(&o.print);
    form.show();
    QApplication::processEvents();
    const QRect screen = form.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(form.frameGeometry())) << testing::PrintToString(screen) << " "
                                                     << testing::PrintToString(form.frameGeometry());
}

// The window manager may place the window again after the frame it reports first (openbox does, now and
// then, when the preview is opened again: the client area at the screen's corner, the title bar above
// the screen). A placement that comes before the window manager has settled the window is kept on the
// screen too, and the placement stored on closing is the one on the screen.
TEST(PrintPreview, APlacementTheWindowManagerMakesLateIsKeptOnTheScreen)
{
    QTemporaryDir settings;
    TTestPreferences preferences(settings.path());
    QSettings stored(QSettings::IniFormat, QSettings::UserScope, "Wrenfold", "Wrenfold");
    PlacementOwner o;
    auto form = std::make_unique<TfrmPrintPreview>(&o.owner);
    form->SetPrint(&o.print);
    form->show();
    const QRect screen = form->screen()->availableGeometry();
    // The first frame report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->frameGeometry() != form->geometry(); }, 60000));
    QApplication::processEvents();
    ASSERT_TRUE(screen.contains(form->frameGeometry()));

    // Then the window manager's own placement, as on the screen where the fault was seen: the frame
    // one pixel left of the screen and its title bar above it.
    form->move(screen.topLeft() - QPoint(1, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(form->frameGeometry()); }, 60000))
        << testing::PrintToString(screen) << " " << testing::PrintToString(form->frameGeometry());
    form.reset();
    stored.sync();
    EXPECT_GE(stored.value("frmPrintPreviewLeft").toInt(), screen.left());
    EXPECT_GE(stored.value("frmPrintPreviewTop").toInt(), screen.top());
}
