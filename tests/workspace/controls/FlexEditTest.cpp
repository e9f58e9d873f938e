/*
 * Tests the text reading of date and age boxes: the free function ValidateFlexText, the colour
 * rule FlexEditShowsRed, and TFlexEdit widgets in a plain window and inside a wizard. The reading
 * depends on a global date order, so each fixture sets day-first order in SetUp and passes
 * std::nullopt in TearDown, and the plain wizard tests do the same in their bodies. TwoBoxes
 * builds a shown, active window whose first box counts OnChange and OnExit calls and checks what
 * its handlers can see. Tests type with QTest, then drain the event queue so queued focus returns
 * have run before the assertions look at the focus.
 */
#include "common/FlexPrinters.h"
#include "common/QtPrinters.h"
#include "common/ScriptedPrompts.h"
#include "store/FlexDatesText.h"
#include "workspace/controls/FlexEdit.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/controls/Wizard.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Pins the date order only for the pure validation checks, so numeric dates read the same on every
// machine, and undoes it afterwards so later tests start unpinned.
class FlexValidationTest : public ::testing::Test
{
protected:
    void SetUp() override { SetFlexDateOrder(TDateOrder::DayFirst); }
    void TearDown() override { SetFlexDateOrder(std::nullopt); }
};

// A window with two date boxes and an OK button.
class TwoBoxes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetFlexDateOrder(TDateOrder::DayFirst);
        auto *layout = new QVBoxLayout(&window);
        first = new TFlexEdit(&window);
        second = new TFlexEdit(&window);
        ok = new QPushButton("OK", &window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(ok);
        first->SetInputFormats({ffDates});
        second->SetInputFormats({ffDates});
        // Re-reads the current text inside the handler and compares it with what the box reports;
        // any difference sets staleInChange, which the typing test expects to stay false.
        first->OnChange = [this](QObject *) {
            ++changes;
            // Handlers see the text already read.
            const TFlexValidation now = ValidateFlexText(first->text(), first->InputFormats(), false);
            // Dates are compared only when the fresh read has dates, because a failed read keeps
            // the box's last value.
            staleInChange |= now.Valid != first->Valid() || (now.HasDates && now.Dates != first->Dates);
        };
        first->OnExit = [this](QObject *) { ++exits; };
        window.show();
        window.activateWindow();
        // Focus and key handling act as they do for a user only in an active window; ASSERT stops
        // the test if the window never activates within the 60 s wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
        first->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { SetFlexDateOrder(std::nullopt); }

    // Sends Tab to whichever widget holds the focus now, so it works after the focus has moved
    // away from first.
    void leaveWithTab()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents(); // a queued return of the focus runs here
    }

    QWidget window;
    TFlexEdit *first = nullptr;
    TFlexEdit *second = nullptr;
    QPushButton *ok = nullptr;
    // Only first has handlers, so these count first's events alone.
    int changes = 0;
    int exits = 0;
    bool staleInChange = false;
};

} // namespace

TEST_F(FlexValidationTest, KindsAreTriedInOrderAndTheLastOneWritesTheText)
{
    // A single date read as a date and as a range: both kinds, the range's text.
    TFlexValidation v = ValidateFlexText("5 May 1950", {ffDate, ffDates}, false);
    EXPECT_TRUE(v.Valid);
    EXPECT_EQ(v.OutputFormats, (TFlexFormats{ffDate, ffDates}));
    EXPECT_EQ(v.CanonicalText, "Friday, 5 May 1950");
    EXPECT_EQ(v.Date, MakeFlexDate(1950, 5, 5));
    EXPECT_EQ(v.Dates, MakeFlexDateRange(MakeFlexDate(1950, 5, 5)));

    // A year and a month with a hyphen is that month, as one date and as a range; a year's range stays one.
    v = ValidateFlexText("1986-03", {ffDate, ffDates}, false);
    EXPECT_EQ(v.OutputFormats, (TFlexFormats{ffDate, ffDates}));
    EXPECT_EQ(v.CanonicalText, "March 1986");
    EXPECT_EQ(v.Date, MakeFlexDate(1986, 3));
    EXPECT_EQ(ValidateFlexText("1950-55", {ffDates}, false).CanonicalText, "1950 to 1955");

    // A range does not read as one date.
    v = ValidateFlexText("1950 to 1955", {ffDate, ffDates}, false);
    EXPECT_EQ(v.OutputFormats, (TFlexFormats{ffDates}));
    EXPECT_FALSE(v.HasDate);

    // Continuous form on request.
    v = ValidateFlexText("1950 or 1955", {ffDates}, true);
    // The expected value is built by hand: an rtOr range made continuous, then written out with
    // both flags true.
    TFlexDateRange expected = MakeFlexDateRange(MakeFlexDate(1950), MakeFlexDate(1955), rtOr);
    MakeFlexDateRangeContinuous(expected);
    EXPECT_EQ(v.Dates, expected);
    EXPECT_EQ(v.CanonicalText, FlexDateRangeToText(expected, true, true));
    // Without the continuous flag the same text keeps its rtOr type.
    EXPECT_EQ(ValidateFlexText("1950 or 1955", {ffDates}, false).Dates.RangeType, rtOr);

    // Ages print in the long form with the "Age " prefix.
    v = ValidateFlexText("about 30", {ffAges}, false);
    EXPECT_TRUE(v.Valid);
    EXPECT_EQ(v.CanonicalText, FlexAgeRangeToText(v.Ages, true, true, false));
    EXPECT_TRUE(v.CanonicalText.contains("Age")) << v.CanonicalText.toStdString();

    // Nothing accepted: valid, nothing read.
    v = ValidateFlexText("anything", {}, false);
    EXPECT_TRUE(v.Valid);
    EXPECT_TRUE(v.OutputFormats.isEmpty());

    // The trailing "x" word makes the text unreadable as every one of the four kinds.
    EXPECT_FALSE(ValidateFlexText("abt 195 x", {ffDate, ffDates, ffAge, ffAges}, false).Valid);
}

// The table's rule: a box that is not red changes colour only when the character left of the caret
// is a blank; a red box follows validity on every change.
TEST(FlexEditColour, ChangesOnlyAfterABlankOrWhenRed)
{
    struct Case {
        bool redNow;
        const char *text;
        int caret;
        bool valid;
        bool red;
    };
    // Each row is redNow, text, caret position, validity, then the expected colour.
    const Case cases[] = {
        {false, "abt 195x", 8, false, false}, // mid-word: left alone
        {false, "abt 195x ", 9, false, true}, // word finished: red
        {true, "abt 195", 7, true, false},    // red: looked at on every change
        {true, "abt 195x", 8, false, true},
        {false, "abt 195x ", 7, false, false}, // the caret's left neighbour decides, not the end
        {false, "", 0, false, false},
        {false, " ", 1, true, false},
    };
    // Failures print the text and caret so the failing row can be found.
    for (const Case &c : cases)
        EXPECT_EQ(FlexEditShowsRed(c.redNow, c.text, c.caret, c.valid), c.red) << c.text << " @" << c.caret;
}

TEST_F(TwoBoxes, TypingTurnsRedAfterAFinishedWordAndBackAtOnce)
{
    // Worked count: these 7 keys, "x", the blank and two Backspaces make the 11 changes expected
    // below.
    QTest::keyClicks(first, "abt 195");
    EXPECT_TRUE(first->Valid());
    EXPECT_FALSE(first->IsRed());
    QTest::keyClicks(first, "x");
    EXPECT_FALSE(first->Valid());
    EXPECT_FALSE(first->IsRed()) << "not red in the middle of a word";
    QTest::keyClicks(first, " ");
    EXPECT_TRUE(first->IsRed());
    EXPECT_EQ(first->palette().color(QPalette::Text), QColor(Qt::red));
    QTest::keyClick(first, Qt::Key_Backspace);
    EXPECT_TRUE(first->IsRed()) << "abt 195x still does not read";
    QTest::keyClick(first, Qt::Key_Backspace);
    EXPECT_TRUE(first->Valid());
    EXPECT_FALSE(first->IsRed()) << "turns back as soon as it reads";
    EXPECT_NE(first->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(changes, 11) << "one change per key";
    EXPECT_FALSE(staleInChange);
    // "abt 195" reads as the year 195 with month and day 0 and the fmAbout modifier.
    EXPECT_EQ(first->Dates, MakeFlexDateRange(MakeFlexDate(195, 0, 0, fmAbout)));
}

TEST_F(TwoBoxes, LeavingReformatsOrHoldsTheFocusOnce)
{
    // Ten key clicks, so ten changes; leaving must not add one for the reformat.
    QTest::keyClicks(first, "5 may 1950");
    leaveWithTab();
    EXPECT_EQ(first->text(), "Friday, 5 May 1950");
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(changes, 10) << "the reformat is not the user's change";

    // An unreadable text keeps the focus once and keeps its value fields.
    first->setFocus();
    // End puts the caret after the reformatted text, so "q" is appended to it.
    QTest::keyClick(first, Qt::Key_End);
    QTest::keyClicks(first, "q");
    EXPECT_FALSE(first->Valid());
    EXPECT_EQ(first->Dates, MakeFlexDateRange(MakeFlexDate(1950, 5, 5))) << "a failed read keeps the last value";
    leaveWithTab();
    EXPECT_TRUE(first->hasFocus()) << "held once";
    EXPECT_EQ(first->text(), "Friday, 5 May 1950q");
    EXPECT_EQ(exits, 1) << "no exit while the text does not read";
    // The second Tab with unchanged text moves on, so an unreadable box holds the focus at most
    // once per text.
    leaveWithTab();
    EXPECT_TRUE(second->hasFocus()) << "the second leave with the same text lets go";

    // Two unreadable boxes never pass the focus back and forth for good.
    QTest::keyClicks(second, "zz ");
    first->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The focus is sampled after draining the queue and must stay on the same widget through five
    // more drains, so the two boxes do not keep handing it back and forth.
    QWidget *settled = QApplication::focusWidget();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), settled);

    // A hidden box lets the focus go.
    ok->setFocus();
    first->setFocus();
    first->selectAll();
    QTest::keyClicks(first, "qq");
    // Hiding the focused unreadable box must give up the focus instead of taking it back.
    first->hide();
    QApplication::processEvents();
    EXPECT_FALSE(first->hasFocus());
}

// A date written year first (ISO 8601) means the same in every locale: typed into a box where dates
// with digits are month first, it reads and is written out as that day; a month and a two-digit year with
// a hyphen, as spreadsheets write them, is that month.
TEST_F(TwoBoxes, YearFirstAndMonthYearDatesReadInEveryOrder)
{
    const std::pair<const char *, const char *> cases[] = {
        {"1986-03-15", "Saturday, 15 March 1986"},
        {"1986/3/15", "Saturday, 15 March 1986"},
        {"Mar-86", "March 1986"},
        {"1914-18", "1914 to 1918"},
    };
    // Both orders run over the same cases, showing the year-first forms do not depend on the order
    // set.
    for (TDateOrder order : {TDateOrder::MonthFirst, TDateOrder::DayFirst}) {
        SetFlexDateOrder(order);
        for (const auto &[typed, shown] : cases) {
            SCOPED_TRACE(typed);
            first->setFocus();
            // Selecting all lets the typed text replace the previous case's reformatted text.
            first->selectAll();
            QTest::keyClicks(first, typed);
            EXPECT_TRUE(first->Valid());
            leaveWithTab();
            EXPECT_EQ(first->text().toStdString(), shown);
            EXPECT_TRUE(second->hasFocus());
        }
    }
}

TEST_F(TwoBoxes, ScreenshotOfValidAndInvalidBoxes)
{
    // first is filled by code, so it reads and shows no red; second is typed with a trailing
    // blank, so it turns red.
    first->SetDates(MakeFlexDateRange(MakeFlexDate(1950, 12, 25), MakeFlexDate(1955), rtFromTo));
    second->setFocus();
    QTest::keyClicks(second, "abt 195 smay ");
    EXPECT_FALSE(first->IsRed());
    EXPECT_TRUE(second->IsRed());
    window.resize(320, 110);
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    // The picture is written only when the variable names a folder; the checks below run either
    // way.
    if (qEnvironmentVariableIsSet("WRENFOLD_SCREENSHOTS"))
        image.save(qEnvironmentVariable("WRENFOLD_SCREENSHOTS") + "/flexedit.png");
    // What the picture is for: the readable range in the ordinary text colour, the unreadable text in red.
    EXPECT_EQ(first->text(), "From Monday, 25 December 1950 to 1955");
    const auto inkOf = [&](QWidget *box) {
        const qreal dpr = image.devicePixelRatio();
        // The box's window position and size are scaled by the device pixel ratio so high-density
        // grabs are sampled at the right pixels.
        const QRect r(box->mapTo(&window, QPoint(0, 0)) * dpr, box->size() * dpr);
        int red = 0, dark = 0;
        // A 3-pixel inset on every side keeps the frame out of the counts.
        for (int y = r.top() + 3; y < r.bottom() - 3; ++y)
            for (int x = r.left() + 3; x < r.right() - 3; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Red counts strongly red pixels and dark counts near-black ones; more than 20 of
                // a kind is taken as text drawn in that colour.
                red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
                dark += c.red() < 90 && c.green() < 90 && c.blue() < 90;
            }
        return std::make_pair(red, dark);
    };
    const auto [firstRed, firstDark] = inkOf(first);
    const auto [secondRed, secondDark] = inkOf(second);
    EXPECT_EQ(firstRed, 0);
    EXPECT_GT(firstDark, 20) << "the valid text shows";
    EXPECT_GT(secondRed, 20) << "the invalid text shows in red";
}

TEST_F(TwoBoxes, ValuesSetByCodeFireNoChange)
{
    // Values set by code write the canonical text and validity but fire no OnChange, so changes
    // stays 0 throughout.
    first->SetDate(MakeFlexDate(1950, 12, 25));
    EXPECT_EQ(first->text(), "Monday, 25 December 1950");
    EXPECT_TRUE(first->Valid());
    first->SetDates(MakeFlexDateRange(MakeFlexDate(1950), MakeFlexDate(1955), rtBetween));
    EXPECT_EQ(first->Dates.RangeType, rtBetween);
    EXPECT_EQ(changes, 0);

    first->SetInputFormats({ffAges});
    TFlexAgeRange ages;
    ages.StartAge = MakeFlexAge(30);
    first->SetAges(ages);
    EXPECT_EQ(first->text(), FlexAgeRangeToText(ages, true, true, false));
    EXPECT_EQ(changes, 0);

    // Accepting only one date clears the other value fields.
    first->Dates = MakeFlexDateRange(MakeFlexDate(1950));
    first->Age = MakeFlexAge(3);
    first->SetInputFormats({ffDate});
    EXPECT_TRUE(IsFlexDateRangeEmpty(first->Dates));
    EXPECT_TRUE(IsFlexAgeEmpty(first->Age));
    EXPECT_TRUE(IsFlexAgeRangeEmpty(first->Ages));
}

TEST(FlexEditInWizard, CancelAlwaysClosesWithAnUnreadableDate)
{
    SetFlexDateOrder(TDateOrder::DayFirst);
    // Answers Yes to every question and records its text in asked.
    ScriptedPrompts prompts(QMessageBox::Yes);
    TfrmWizard form;
    auto *page = new TlxWizardInteriorPage(form.pnlWizard);
    page->SetVisibleButtons({bkBack, bkNext, bkCancel});
    auto *date = new TFlexEdit(page);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(date);
    date->SetInputFormats({ffDates});
    new TlxWizardInteriorPage(form.pnlWizard);
    form.pnlWizard->Loaded();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 60000));
    date->setFocus();
    QTest::keyClicks(date, "not a date ");
    ASSERT_FALSE(date->Valid());

    TlxWizardButton *cancel = form.pnlWizard->Buttons[bkCancel];
    // Press and release are split so the event queue can be drained between them; a queued focus
    // return from the unreadable box would run there, yet Cancel must still hold the focus.
    QTest::mousePress(cancel, Qt::LeftButton);
    QApplication::processEvents(); // the box would take the focus back here
    EXPECT_TRUE(cancel->hasFocus());
    QTest::mouseRelease(cancel, Qt::LeftButton);
    // Exactly one question is recorded, so the unreadable date raised no prompt of its own.
    EXPECT_EQ(prompts.asked, QStringList({"Do you want to close this wizard?"}));
    EXPECT_FALSE(form.isVisible());
    SetFlexDateOrder(std::nullopt);
}

TEST(FlexEditInWizard, EnterLeavesTheBoxBeforeThePageChanges)
{
    SetFlexDateOrder(TDateOrder::DayFirst);
    ScriptedPrompts prompts(QMessageBox::Yes);
    TfrmWizard form;
    auto *page = new TlxWizardInteriorPage(form.pnlWizard);
    auto *date = new TFlexEdit(page);
    (new QVBoxLayout(page))->addWidget(date);
    date->SetInputFormats({ffDates});
    auto *next = new TlxWizardInteriorPage(form.pnlWizard);
    QStringList log;
    // Each handler appends to one log so the order of box exit, page exit and page enter can be
    // checked together.
    date->OnExit = [&](QObject *) { log << "box exit " + date->text(); };
    page->OnExitPage = [&](QObject *, TlxWizardCustomPage *) { log << "page exit"; };
    next->OnEnterPage = [&](QObject *, TlxWizardCustomPage *) { log << "page enter"; };
    form.pnlWizard->Loaded();
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 60000));
    date->setFocus();
    QTest::keyClicks(date, "5 may 1950");
    QTest::keyClick(date, Qt::Key_Return); // presses the default button, Next
    EXPECT_EQ(form.pnlWizard->ActivePage(), next);
    // The box exit is logged with the reformatted text, so the box has left and rewritten itself
    // before the page changes.
    EXPECT_EQ(log, QStringList({"box exit Friday, 5 May 1950", "page exit", "page enter"}));
    form.Finished = true;
    SetFlexDateOrder(std::nullopt);
}
