#include "common/QtPrinters.h"
#include "common/ModalDriver.h"
#include "workspace/app/ErrorMessage.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/controls/Wizard.h"
#include "workspace/controls/lxWizard.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "common/ScriptedPrompts.h"

#include <memory>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A five-page wizard: welcome, details (with an edit), a page that is disabled, import (with its
// own Next caption and Finish), progress. Every page event is logged.
class TestWizard : public TfrmWizard
{
public:
    TestWizard()
    {
        setWindowTitle("Test Wizard");
        pageWelcome = new TlxWizardWelcomePage(pnlWizard);
        pageWelcome->SetTitle("Welcome to the Test Wizard");
        pageWelcome->SetSubtitle("This wizard walks through a few pages.");
        pageWelcome->SetInstructions({"Click Next to continue."});
        pageWelcome->SetVisibleButtons({bkBack, bkNext, bkCancel});

        pageDetails = new TlxWizardInteriorPage(pnlWizard);
        pageDetails->SetTitle("Details");
        pageDetails->SetSubtitle("Type a name.");
        pageDetails->SetInstructions({"The name is used for the project."});
        pageDetails->SetVisibleButtons({bkBack, bkNext, bkCancel});
        auto *layout = new QVBoxLayout(pageDetails);
        layout->setContentsMargins(0, 0, 0, 0);
        txtName = new QLineEdit(pageDetails);
        layout->addWidget(txtName);
        layout->addStretch();

        pageSkipped = new TlxWizardInteriorPage(pnlWizard);
        pageSkipped->SetTitle("Skipped");
        pageSkipped->SetVisibleButtons({bkBack, bkNext, bkCancel});

        pageImport = new TlxWizardInteriorPage(pnlWizard);
        pageImport->SetTitle("Ready");
        pageImport->SetNextButtonCaption("&Import");
        pageImport->SetVisibleButtons({bkBack, bkNext, bkFinish, bkCancel});

        pageProcess = new TlxWizardProcessPage(pnlWizard);
        pageProcess->SetTitle("Importing");
        pageProcess->SetVisibleButtons({});

        for (int i = 0; i < pnlWizard->Pages().Count(); ++i) {
            TlxWizardCustomPage *page = pnlWizard->Pages()[i];
            page->OnExitPage = [this](QObject *s, TlxWizardCustomPage *) { log << "exit " + title(s); };
            page->OnEnterPage = [this](QObject *s, TlxWizardCustomPage *) {
                log << "enter " + title(s) + (pnlWizard->Buttons[bkFinish]->isVisibleTo(pnlWizard) ? " F" : " -");
            };
            page->OnPage = [this](QObject *s) {
                log << "page " + title(s) + (pnlWizard->Buttons[bkFinish]->isVisibleTo(pnlWizard) ? " F" : " -");
            };
        }
        pnlWizard->Loaded();
        FormCreate();
    }

    static QString title(QObject *page) { return static_cast<TlxWizardCustomPage *>(page)->Title(); }

    TlxWizardWelcomePage *pageWelcome;
    TlxWizardInteriorPage *pageDetails;
    TlxWizardInteriorPage *pageSkipped;
    TlxWizardInteriorPage *pageImport;
    TlxWizardProcessPage *pageProcess;
    QLineEdit *txtName;
    QStringList log;
};

class WizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TestWizard>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 60000));
        form->activateWindow();
        QApplication::processEvents();
    }

    TlxWizardButton *button(TlxWizardButtonKind kind) { return form->pnlWizard->Buttons[kind]; }
    void press(TlxWizardButtonKind kind) { QTest::mouseClick(button(kind), Qt::LeftButton); }
    TlxWizardCustomPage *active() { return form->pnlWizard->ActivePage(); }

    ScriptedPrompts prompts;
    std::unique_ptr<TestWizard> form;
};

} // namespace

TEST(WizardButtonLayout, GapTable)
{
    const QRect client(0, 0, 492, 356);
    const std::array<int, 5> widths{75, 75, 75, 75, 75};
    const int top = 356 - 42 + 10;
    struct Case {
        TlxWizardButtonSet visible;
        // left edges of Back, Next, Finish, Cancel, Help; -1 = not placed
        std::array<int, 5> left;
    };
    const int cancel = 492 - 8 - 75; // 409
    const Case cases[] = {
        // Back, Next, (10), Cancel
        {{bkBack, bkNext, bkCancel}, {cancel - 10 - 75 - 1 - 75, cancel - 10 - 75, -1, cancel, -1}},
        // Back, Next, (10), Finish, Cancel
        {{bkBack, bkNext, bkFinish, bkCancel},
         {cancel - 1 - 75 - 10 - 75 - 1 - 75, cancel - 1 - 75 - 10 - 75, cancel - 1 - 75, cancel, -1}},
        // Back, Finish, (10), Cancel
        {{bkBack, bkFinish, bkCancel}, {cancel - 10 - 75 - 1 - 75, -1, cancel - 10 - 75, cancel, -1}},
        // Help at the left; a missing Cancel takes no room
        {{bkNext, bkHelp}, {-1, 492 - 8 - 75, -1, -1, 8}},
    };
    for (const Case &c : cases) {
        const auto places = LayoutWizardButtons(client, 42, c.visible, widths);
        for (int kind = 0; kind < 5; ++kind) {
            SCOPED_TRACE(testing::Message() << "set " << int(c.visible.toByte()) << " kind " << kind);
            if (c.left[kind] < 0) {
                EXPECT_FALSE(places[kind].has_value());
            } else {
                ASSERT_TRUE(places[kind].has_value());
                EXPECT_EQ(places[kind]->left(), c.left[kind]);
                EXPECT_EQ(places[kind]->top(), top);
                EXPECT_EQ(places[kind]->height(), 25);
            }
        }
    }
    // A bar below 26 pixels collapses every button to height 0 at the origin.
    for (int bar : {0, 25}) {
        const auto places = LayoutWizardButtons(client, bar, {bkBack, bkNext, bkCancel}, widths);
        for (const auto &place : places) {
            ASSERT_TRUE(place.has_value());
            EXPECT_EQ(place->topLeft(), QPoint(0, 0));
            EXPECT_EQ(place->height(), 0);
        }
    }
}

TEST(WizardButtonStates, FirstPageDefaultAndCaption)
{
    // No page: Back, Next, Cancel shown, only Cancel enabled, default left alone.
    auto none = WizardButtonStates(false, {}, {}, false, false, {});
    EXPECT_EQ(none.visible, (TlxWizardButtonSet{bkBack, bkNext, bkCancel}));
    EXPECT_EQ(none.enabled, (TlxWizardButtonSet{bkCancel}));
    EXPECT_FALSE(none.defaultButton);
    EXPECT_EQ(none.nextCaption, "&Next >");

    // The first enabled page never has Back enabled; Help without a context stays hidden.
    auto first = WizardButtonStates(true, lxAllWizardButtons, lxAllWizardButtons, true, false, "&Import");
    EXPECT_FALSE(first.enabled.contains(bkBack));
    EXPECT_FALSE(first.visible.contains(bkHelp));
    EXPECT_EQ(first.defaultButton, bkNext);
    EXPECT_EQ(first.nextCaption, "&Import");

    auto withHelp = WizardButtonStates(true, lxAllWizardButtons, lxAllWizardButtons, false, true, {});
    EXPECT_TRUE(withHelp.visible.contains(bkHelp));
    EXPECT_TRUE(withHelp.enabled.contains(bkBack));

    // Finish is the default only when Next cannot be; with neither the default stays as it was.
    auto finish = WizardButtonStates(true, {bkNext, bkFinish}, {bkFinish}, false, false, {});
    EXPECT_EQ(finish.defaultButton, bkFinish);
    auto neither = WizardButtonStates(true, {bkNext, bkCancel}, {bkCancel}, false, false, {});
    EXPECT_FALSE(neither.defaultButton);
}

TEST_F(WizardTest, NavigatesWithDisabledPageVetoAndEventOrder)
{
    form->pageSkipped->setEnabled(false);
    EXPECT_EQ(active(), form->pageWelcome);
    EXPECT_FALSE(button(bkBack)->isEnabled()) << "Back is never enabled on the first page";
    EXPECT_FALSE(form->pageWelcome->EnabledButtons().contains(bkBack)) << "the page keeps the change";
    EXPECT_TRUE(button(bkNext)->isDefault());
    EXPECT_EQ(form->log, QStringList({"enter Welcome to the Test Wizard -"})) << "no OnPage before the window shows";
    form->log.clear();

    // Back on the first page does nothing, even when pressed from code.
    button(bkBack)->Click();
    EXPECT_EQ(active(), form->pageWelcome);

    press(bkNext);
    EXPECT_EQ(active(), form->pageDetails);
    EXPECT_TRUE(button(bkBack)->isEnabled());
    EXPECT_EQ(form->log, QStringList({"exit Welcome to the Test Wizard", "enter Details -", "page Details -"}));
    EXPECT_TRUE(form->txtName->hasFocus()) << "the first control of the new page takes the focus";

    // A page handler that stops the press vetoes the wizard's handler and the move.
    int wizardNext = 0;
    form->pnlWizard->SetButtonEvent(bkNext, [&](QObject *) { ++wizardNext; });
    form->pageDetails->OnNextButtonClick = [](QObject *, bool &stop) { stop = true; };
    form->log.clear();
    press(bkNext);
    EXPECT_EQ(active(), form->pageDetails);
    EXPECT_EQ(wizardNext, 0);
    EXPECT_TRUE(form->log.isEmpty());

    // A selection handler that clears the target keeps the page.
    form->pageDetails->OnNextButtonClick = nullptr;
    form->pnlWizard->OnSelectNextPage = [](QObject *, TlxWizardCustomPage *, TlxWizardCustomPage *&to) { to = nullptr; };
    press(bkNext);
    EXPECT_EQ(active(), form->pageDetails);
    EXPECT_EQ(wizardNext, 1) << "the wizard's handler runs before the move is selected";
    form->pnlWizard->OnSelectNextPage = nullptr;

    // The disabled page is skipped; buttons follow the new page before its OnPage.
    form->log.clear();
    press(bkNext);
    EXPECT_EQ(active(), form->pageImport);
    EXPECT_EQ(form->log, QStringList({"exit Details", "enter Ready -", "page Ready F"}));
    EXPECT_EQ(button(bkNext)->text(), "&Import");
    EXPECT_TRUE(button(bkFinish)->isVisible());
    EXPECT_TRUE(button(bkNext)->isDefault());

    press(bkBack);
    EXPECT_EQ(active(), form->pageDetails) << "Back skips the disabled page too";
    EXPECT_EQ(button(bkNext)->text(), "&Next >");
    EXPECT_FALSE(button(bkFinish)->isVisible());

    // Activating a disabled page from code does nothing.
    form->pnlWizard->SetActivePage(form->pageSkipped);
    EXPECT_EQ(active(), form->pageDetails);
}

TEST_F(WizardTest, ButtonBarCollapsesAndReturns)
{
    TlxWizard *wizard = form->pnlWizard;
    wizard->SetActivePage(form->pageImport);
    // Next and Finish together: Back, Next, (10), Finish, (1), Cancel.
    EXPECT_EQ(button(bkCancel)->geometry().left() - button(bkFinish)->geometry().right(), 2);
    EXPECT_EQ(button(bkFinish)->geometry().left() - button(bkNext)->geometry().right(), 11);
    EXPECT_EQ(button(bkNext)->geometry().left() - button(bkBack)->geometry().right(), 2);

    wizard->SetActivePage(form->pageProcess);
    EXPECT_EQ(wizard->ButtonBarHeight(), 0);
    EXPECT_EQ(form->pageProcess->geometry(), wizard->rect()) << "the page reaches the bottom";
    for (TlxWizardButton *b : wizard->Buttons) {
        EXPECT_FALSE(b->isVisible());
        EXPECT_EQ(b->height(), 0);
    }
    // Esc does nothing while Cancel is hidden.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_TRUE(form->isVisible());

    wizard->SetActivePage(form->pageDetails);
    EXPECT_EQ(wizard->ButtonBarHeight(), 42);
    EXPECT_EQ(form->pageDetails->geometry().height(), wizard->height() - 42);
    EXPECT_EQ(button(bkNext)->geometry().top(), wizard->height() - 42 + 10);
    EXPECT_EQ(button(bkNext)->height(), 25);
    // Only Next: Back, Next, (10), Cancel.
    EXPECT_EQ(button(bkCancel)->geometry().left() - button(bkNext)->geometry().right(), 11);
}

TEST_F(WizardTest, EscAndCloseBoxAskBeforeClosing)
{
    press(bkNext);
    ASSERT_EQ(active(), form->pageDetails);
    bool pageCancel = false;
    form->pageDetails->OnCancelButtonClick = [&](QObject *, bool &) { pageCancel = true; };

    prompts.answers = {QMessageBox::No};
    QTest::keyClick(form->txtName, Qt::Key_Escape);
    EXPECT_EQ(prompts.asked, QStringList({"Do you want to close this wizard?"}));
    EXPECT_TRUE(pageCancel) << "Esc presses the Cancel button";
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(active(), form->pageDetails);

    prompts.answers = {QMessageBox::No};
    form->close(); // the window's close box
    EXPECT_EQ(prompts.asked.size(), 2);
    EXPECT_TRUE(form->isVisible());

    form->reject(); // what a plain dialog does on Esc
    EXPECT_EQ(prompts.asked.size(), 3);
    EXPECT_TRUE(form->isVisible());

    form->ClosePrompt = "Stop importing?";
    prompts.answers = {QMessageBox::Yes};
    press(bkCancel);
    EXPECT_EQ(prompts.asked.last(), "Stop importing?");
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Finished);
}

TEST_F(WizardTest, FinishClosesWithoutAsking)
{
    form->pnlWizard->SetActivePage(form->pageImport);
    bool vetoFirst = true;
    form->pageImport->OnFinishButtonClick = [&](QObject *, bool &stop) { stop = vetoFirst; };
    press(bkFinish);
    EXPECT_TRUE(form->isVisible()) << "a vetoed Finish changes nothing";
    EXPECT_FALSE(form->Finished);
    vetoFirst = false;
    press(bkFinish);
    EXPECT_TRUE(form->Finished);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(WizardTest, DisablingAndRemovingPagesMovesTheActivePage)
{
    TlxWizard *wizard = form->pnlWizard;
    wizard->SetActivePage(form->pageImport);
    form->pageImport->setEnabled(false);
    EXPECT_EQ(active(), form->pageProcess) << "the next enabled page after it";
    form->pageProcess->setEnabled(false);
    EXPECT_EQ(active(), form->pageSkipped) << "else the nearest enabled page before it";

    // Disabling the whole window (as a modal box does) does not count as disabling a page.
    form->setEnabled(false);
    EXPECT_EQ(active(), form->pageSkipped);
    form->setEnabled(true);

    // Removing a page that is not active still activates the next enabled page after it.
    wizard->SetActivePage(form->pageWelcome);
    form->pageProcess->setEnabled(true);
    form->pageDetails->SetWizard(nullptr);
    EXPECT_EQ(form->pageDetails->Wizard(), nullptr);
    EXPECT_EQ(active(), form->pageSkipped);
    EXPECT_EQ(wizard->Pages().Count(), 4);
    delete form->pageDetails; // now parentless: ours to free
    form->pageDetails = nullptr;

    // Deleting the active page on its own leaves the wizard on the next enabled page.
    delete form->pageSkipped;
    form->pageSkipped = nullptr;
    EXPECT_EQ(active(), form->pageProcess);
    EXPECT_EQ(wizard->Pages().Count(), 3);

    EXPECT_TRUE(wizard->PageComesBefore(nullptr, form->pageWelcome));
    EXPECT_FALSE(wizard->PageComesBefore(form->pageWelcome, nullptr));
    EXPECT_TRUE(wizard->PageComesBefore(form->pageWelcome, form->pageProcess));
    TlxWizard other;
    auto *stranger = new TlxWizardInteriorPage(&other);
    EXPECT_THROW(wizard->PageComesBefore(form->pageWelcome, stranger), ElxWizardError);
}

TEST_F(WizardTest, AHandlerThatThrowsWhileAPageIsDeletedIsReported)
{
    // Deleting the active page enters the next one from the page's destructor: what that page's
    // handler raises becomes the error dialog instead of ending the program.
    form->pageDetails->OnEnterPage = [](QObject *, TlxWizardCustomPage *) {
        throw std::runtime_error("enter failed");
    };
    ASSERT_EQ(active(), form->pageWelcome);
    QString shown;
    WhenModal<TfrmErrorMessage>([&](TfrmErrorMessage *d) {
        shown = d->lblErrorMessage->text();
        d->btnDontSend->click();
    });
    delete form->pageWelcome;
    form->pageWelcome = nullptr;
    EXPECT_EQ(shown, "enter failed");
    EXPECT_EQ(form->pnlWizard->Pages().Count(), 4);
}

TEST_F(WizardTest, ProcessPageRepaintsAtOnce)
{
    TlxWizardProcessPage *page = form->pageProcess;
    form->pnlWizard->SetActivePage(page);
    QApplication::processEvents();
    PaintCounter pagePaints(page);
    PaintCounter barPaints(page->ProgressBar());

    page->SetStatus("Reading people");
    EXPECT_EQ(pagePaints.count, 1) << "painted before returning, without the event loop";
    page->SetStatus("Reading people");
    EXPECT_EQ(pagePaints.count, 1) << "the same text does not repaint";

    page->SetMaxValue(10);
    page->SetPosition(4);
    EXPECT_EQ(page->Position(), 4);
    EXPECT_EQ(page->MaxValue(), 10);
    EXPECT_GE(barPaints.count, 2);
    page->SetPosition(25);
    EXPECT_EQ(page->Position(), 10) << "clamped to the maximum";
}

TEST_F(WizardTest, PageLayoutsLeaveTheHeaderFree)
{
    // Interior page: band of 55 pixels (no small picture), then 15 down and 40 in from each side,
    // then the instructions.
    TlxWizardInteriorPage *page = form->pageDetails;
    const QRect area = page->FreeArea();
    EXPECT_EQ(area.left(), 40);
    EXPECT_EQ(page->width() - 1 - area.right(), 40);
    EXPECT_GT(area.top(), 55 + 15) << "the instructions take room below the band";
    EXPECT_EQ(page->contentsRect(), area);

    // A taller small picture makes the band taller.
    form->pnlWizard->SetImageSmall(QPixmap(55, 80));
    EXPECT_EQ(page->FreeArea().top(), area.top() + 25);
    EXPECT_EQ(page->contentsRect(), page->FreeArea());

    // Welcome page: a big picture takes a strip of its aspect over the page's height.
    QPixmap big(164, 314);
    big.fill(Qt::darkCyan);
    form->pnlWizard->SetImageBig(big);
    const int strip = int(164.0 / 314.0 * (form->pageWelcome->height() + 1));
    EXPECT_EQ(form->pageWelcome->FreeArea().left(), strip + 15);
}

// A wizard taller than the standard one (the genealogy import's 600 x 440) shows its welcome picture
// larger: drawn from the picture's source at that size, it has the same pixels as the source drawn there
// directly, where the standard-size picture stretched would be blocky.
TEST_F(WizardTest, ATallerWelcomePageDrawsItsPictureAtTheSizeShown)
{
    for (const QSize size : {QSize(600, 440), QSize(492, 356)}) {
        SCOPED_TRACE(size.height());
        form->resize(size);
        QApplication::processEvents();
        TlxWizardCustomPage *page = form->pageWelcome;
        ASSERT_EQ(active(), page);
        const QImage shot = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = shot.devicePixelRatio();
        const int strip = int(164.0 / 314.0 * (page->height() + 1));
        const QSize pixels = (QSizeF(strip, page->height()) * ratio).toSize();
        const QImage source = WizardImageBig(pixels).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(source.size(), pixels) << "the picture's source is part of the program";
        int differing = 0;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                differing += shot.pixel(x, y) != source.pixel(x, y);
        EXPECT_EQ(differing, 0) << "of " << pixels.width() * pixels.height() << " pixels in the strip";
        EXPECT_EQ(page->FreeArea().left(), strip + 15);
    }
}

TEST_F(WizardTest, ScreenshotShowsPicturesPagesAndProgress)
{
    const QColor picture(70, 110, 160);
    QPixmap small(55, 55);
    small.fill(picture);
    QPixmap big(164, 314);
    big.fill(picture);
    form->pnlWizard->SetImageSmall(small);
    form->pnlWizard->SetImageBig(big);
    const QString dir = qEnvironmentVariable("WRENFOLD_SCREENSHOTS");
    // The colour of the form's picture at a point of a page.
    const auto pixel = [&](const QImage &image, QWidget *page, QPoint at) {
        return image.pixelColor(page->mapTo(form.get(), at) * image.devicePixelRatio());
    };

    // Welcome: the big picture runs down the left edge, the page's own colour fills the rest.
    QApplication::processEvents();
    const QImage welcome = form->grab().toImage();
    TlxWizardCustomPage *first = form->pageWelcome;
    EXPECT_EQ(pixel(welcome, first, QPoint(10, first->height() / 2)), picture);
    EXPECT_EQ(pixel(welcome, first, QPoint(10, first->height() - 5)), picture);
    EXPECT_EQ(pixel(welcome, first, QPoint(first->width() - 5, first->height() - 5)),
              first->palette().color(QPalette::Base));

    // Details: a white band with the small picture at its right end, the field below it.
    press(bkNext);
    form->txtName->setText("Our family story");
    QApplication::processEvents();
    const QImage details = form->grab().toImage();
    EXPECT_EQ(details.size(), form->size() * form->devicePixelRatio());
    TlxWizardCustomPage *second = form->pageDetails;
    EXPECT_EQ(pixel(details, second, QPoint(second->width() - 10, 10)), picture);
    EXPECT_EQ(pixel(details, second, QPoint(5, 5)), QColor(Qt::white));
    EXPECT_TRUE(form->txtName->isVisible());
    EXPECT_GT(form->txtName->mapTo(second, QPoint(0, 0)).y(), 55) << "the field stands below the band";

    // Process: the status and the bar at 4 of 10.
    form->pnlWizard->SetActivePage(form->pageProcess);
    form->pageProcess->SetStatus("Importing 4 of 10 events");
    form->pageProcess->SetMaxValue(10);
    form->pageProcess->SetPosition(4);
    QApplication::processEvents();
    const QImage process = form->grab().toImage();
    EXPECT_TRUE(form->pageProcess->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(form->pageProcess->ProgressBar()->isVisible());
    EXPECT_EQ(form->pageProcess->ProgressBar()->value(), 4);
    EXPECT_EQ(form->pageProcess->ProgressBar()->maximum(), 10);
    EXPECT_EQ(pixel(process, form->pageProcess, QPoint(form->pageProcess->width() - 10, 10)), picture);
    if (!dir.isEmpty()) {
        welcome.save(dir + "/wizard-welcome.png");
        details.save(dir + "/wizard-details.png");
        process.save(dir + "/wizard-process.png");
    }
}

TEST(WizardLifetime, CallerOwnsTheFormAndPagesGoWithIt)
{
    ScriptedPrompts prompts;
    QPointer<TlxWizardCustomPage> page;
    {
        TfrmWizard form;
        page = new TlxWizardInteriorPage(form.pnlWizard);
        new TlxWizardProcessPage(form.pnlWizard);
        form.pnlWizard->Loaded();
        EXPECT_EQ(form.pnlWizard->ActivePage(), page.data());
        form.Finished = true;
        form.close();
    }
    EXPECT_TRUE(page.isNull());
}

TEST(WizardLifetime, ModalRunEndsOnEscAndYes)
{
    ScriptedPrompts prompts;
    prompts.answers = {QMessageBox::No, QMessageBox::Yes};
    auto form = std::make_unique<TestWizard>();
    int escapes = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, form.get(), [&] {
        if (form->isVisible() && escapes < 5) {
            ++escapes;
            QTest::keyClick(form.get(), Qt::Key_Escape);
        }
    });
    timer.start();
    form->exec();
    EXPECT_EQ(escapes, 2) << "No kept the wizard open, Yes closed it";
    EXPECT_EQ(prompts.asked.size(), 2);
    EXPECT_FALSE(form->Finished);
    form.reset(); // the caller frees it, once
}
