#include "common/QtPrinters.h"
#include "store/FlexDates.h"
#include "workspace/controls/Timeline.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct MoveLog {
    QStringList events;
    void attach(TTimeline &t)
    {
        t.OnFilterMinMove = [this](QObject *, int v) { events << QString("min %1").arg(v); };
        t.OnFilterMaxMove = [this](QObject *, int v) { events << QString("max %1").arg(v); };
    }
};

class TimelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        timeline = std::make_unique<TTimeline>();
        timeline->resize(700, 90);
        timeline->SetAxisTop(tlAgeAxis);
        timeline->SetAxisBottom(tlYearAxis);
        timeline->SetMinYear(1950);
        timeline->SetMaxYear(2000);
        timeline->SetFilterMin(1950);
        timeline->SetFilterMax(2000);
        timeline->SetBirthYear(1950);
        log.attach(*timeline);
        timeline->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(timeline.get(), 60000));
        timeline->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(timeline.get(), 60000));
        timeline->repaint(); // the handles' hit rectangles come from painting
    }

    QPoint centre(const QRect &r) { return r.center(); }
    QPoint atYear(int year) { return {timeline->YearToX(year) + 1, timeline->Layout().PlotTop + 5}; }

    std::unique_ptr<TTimeline> timeline;
    MoveLog log;
};

TFlexDateRange range(int fromYear, int toYear = 0, TFlexModifier modifier = fmExact)
{
    return MakeFlexDateRange(MakeFlexDate(fromYear, 0, 0, modifier),
                             toYear ? MakeFlexDate(toYear) : TFlexDate{}, toYear ? rtTo : rtSingle);
}

} // namespace

TEST(TimelineRules, LayoutIsCentredInWholePixels)
{
    // 51 years in 700 pixels with both axes.
    const int yearLabel = 30;
    TTimelineLayout l = CalcTimelineLayout(700, 90, 1950, 2000, yearLabel, 9, true, true);
    EXPECT_EQ(l.Years, 51);
    EXPECT_EQ(l.LabelWidth, 16);
    EXPECT_EQ(l.PixelsPerYear, (700 - 16 - 36) / 51); // 12
    EXPECT_EQ(l.PlotLeft, (648 - 51 * 12) / 2 + 16 + 18);
    EXPECT_EQ(l.PlotRight, l.PlotLeft + 51 * 12);
    EXPECT_EQ(l.PlotTop, 9 + 14);
    EXPECT_EQ(l.PlotBottom, 90 - 9 - 14);

    // Without axes there is no label column and the plot keeps 7 pixels above and below.
    l = CalcTimelineLayout(700, 90, 1950, 2000, yearLabel, 9, false, false);
    EXPECT_EQ(l.LabelWidth, 0);
    EXPECT_EQ(l.PlotTop, 7);
    EXPECT_EQ(l.PlotBottom, 83);

    // More years than pixels: 0 pixels per year; a control narrower than its margins too, never
    // a negative width.
    for (int width : {300, 20, 0}) {
        l = CalcTimelineLayout(width, 90, 0, 3000, yearLabel, 9, true, true);
        EXPECT_EQ(l.PixelsPerYear, 0) << width;
        EXPECT_EQ(l.PlotRight, l.PlotLeft);
        EXPECT_EQ(TimelineXToYear(l, 0, 3000, 150), 0) << "no division by zero";
    }
}

TEST(TimelineRules, YearsAndCoordinates)
{
    const TTimelineLayout l = CalcTimelineLayout(700, 90, 1950, 2000, 30, 9, true, true);
    const int left = l.PlotLeft, right = l.PlotRight, ppy = l.PixelsPerYear;
    struct Case {
        int year, x;
    };
    for (const Case &c : {Case{1950, left}, Case{1951, left + ppy}, Case{2000, left + 50 * ppy},
                          Case{1949, left - 5}, Case{0, left - 5}, Case{2001, right + 5}, Case{3000, right + 5}}) {
        EXPECT_EQ(TimelineYearToX(l, 1950, 2000, c.year), c.x) << c.year;
    }
    for (const Case &c : {Case{1950, left}, Case{1950, left + ppy - 1}, Case{1951, left + ppy}, Case{2000, right - 1},
                          Case{3000, right}, Case{0, left - 1}, Case{0, 0}}) {
        EXPECT_EQ(TimelineXToYear(l, 1950, 2000, c.x), c.year) << c.x;
    }

    // Starting at the year 0 nothing lies below the first year and nothing wraps.
    const TTimelineLayout z = CalcTimelineLayout(700, 90, 0, 40, 30, 9, true, true);
    EXPECT_EQ(TimelineYearToX(z, 0, 40, 0), z.PlotLeft);
    EXPECT_EQ(TimelineXToYear(z, 0, 40, z.PlotLeft - 30), 0);
    // Ending at 3000 nothing lies above the last year.
    const TTimelineLayout e = CalcTimelineLayout(700, 90, 2990, 3000, 30, 9, true, true);
    EXPECT_EQ(TimelineYearToX(e, 2990, 3000, 3000), e.PlotLeft + 10 * e.PixelsPerYear);
}

TEST(TimelineRules, HandleTargets)
{
    struct Case {
        int current, value;
        bool relative;
        int minYear, maxYear;
        std::optional<int> target;
    };
    const Case cases[] = {
        {1950, 0, false, 1950, 2000, 1949},      // Home: no lower limit
        {1949, -1, true, 1950, 2000, {}},        // Left with no limit already
        {0, -1, true, 1950, 2000, {}},           // a far-out value counts as just outside
        {0, 1, true, 1950, 2000, 1950},
        {3000, 1, true, 1950, 2000, {}},         // Right past the last year
        {3000, -1, true, 1950, 2000, 2000},
        {2000, 3000, false, 1950, 2000, 2001},   // Shift+End: no upper limit
        {0, -1, true, 0, 40, {}},                // first year 0: stays at 0, no wrap
        {0, 0, false, 0, 40, {}},
        {3000, 1, true, 2990, 3000, {}},         // last year 3000: stays at 3000
        {1960, 1960, false, 1950, 2000, {}},     // no move
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TimelineHandleTarget(c.current, c.value, c.relative, c.minYear, c.maxYear), c.target)
            << c.current << " " << c.value << " " << c.relative << " " << c.minYear;
    }
}

TEST(TimelineRules, HintTextsColoursAndTicks)
{
    EXPECT_EQ(TimelineYearHintText(1960, 1950, 2000, false, 1950, 0), "Year: 1960\nAge: 10");
    EXPECT_EQ(TimelineYearHintText(1960, 1950, 2000, true, 1950, 1952), "Year: 1960\nHusband's Age: 10\nWife's Age: 8");
    EXPECT_EQ(TimelineYearHintText(1951, 1950, 2000, true, 1950, 1952), "Year: 1951\nHusband's Age: 1");
    EXPECT_EQ(TimelineYearHintText(1960, 1950, 2000, false, 0, 0), "Year: 1960");
    EXPECT_EQ(TimelineYearHintText(1949, 1950, 2000, false, 1950, 0), "");
    EXPECT_EQ(TimelineYearHintText(0, 0, 40, false, 0, 0), "") << "the year 0 has no hint";

    EXPECT_EQ(BlendColors(QColor(0, 0, 0), QColor(255, 255, 255), 0.5), QColor(128, 128, 128)); // 127.5 -> 128
    EXPECT_EQ(BlendColors(QColor(0, 0, 0), QColor(5, 3, 1), 0.5), QColor(2, 2, 0));             // halves to even
    EXPECT_EQ(BlendColors(QColor(10, 20, 30), QColor(200, 100, 0), 0.0), QColor(10, 20, 30));
    EXPECT_EQ(BlendColors(QColor(10, 20, 30), QColor(200, 100, 0), 1.0), QColor(200, 100, 0));

    // 51 years over 612 pixels with "WWWW" 40 wide: 5 x round(2.0) = 10, minor 5 x round(0.4) -> 1.
    EXPECT_EQ(TimelineTickSteps(51, 612, 40), std::make_pair(10, 1));
    EXPECT_EQ(TimelineTickSteps(5, 48, 40), std::make_pair(10, 1)) << "2.5 rounds to 2";
    EXPECT_EQ(TimelineTickSteps(7, 48, 40), std::make_pair(20, 5)) << "3.5 rounds to 4";
    EXPECT_EQ(TimelineTickSteps(3001, 0, 40), std::make_pair(5 * 72024, 5 * 14405)) << "plot width taken as 1";
    EXPECT_EQ(TimelineTickSteps(10, 600, 40), std::make_pair(1, 1)) << "at least 1";
}

TEST_F(TimelineTest, LayoutOfTheWidget)
{
    const QFontMetrics metrics(timeline->font());
    const int labelWidth = metrics.horizontalAdvance("Year ") - 14;
    const int points = QFontInfo(timeline->font()).pointSize();
    const TTimelineLayout &l = timeline->Layout();
    EXPECT_EQ(l.Years, 51);
    EXPECT_EQ(l.LabelWidth, labelWidth);
    EXPECT_EQ(l.PixelsPerYear, (700 - labelWidth - 36) / 51);
    EXPECT_EQ(l.PlotLeft, (700 - labelWidth - 36 - 51 * l.PixelsPerYear) / 2 + labelWidth + 18);
    EXPECT_EQ(l.PlotTop, points + 14);
    EXPECT_EQ(l.PlotBottom, 90 - points - 14);
}

TEST_F(TimelineTest, CountsAndMarks)
{
    timeline->AddDates(range(1960, 1965));
    for (int year = 1959; year <= 1966; ++year)
        EXPECT_EQ(timeline->GetYearCount(year), year >= 1960 && year <= 1965 ? 1u : 0u) << year;

    timeline->ClearCounts();
    timeline->AddDates(range(1940, 0, fmAfter)); // covers the whole span: counts nowhere
    for (int year = 1950; year <= 2000; ++year)
        ASSERT_EQ(timeline->GetYearCount(year), 0u) << year;
    timeline->AddDates(range(1955, 0, fmAfter));
    EXPECT_EQ(timeline->GetYearCount(1955), 0u);
    EXPECT_EQ(timeline->GetYearCount(1956), 1u);
    EXPECT_EQ(timeline->GetYearCount(2000), 1u);
    timeline->AddDates(range(1930, 1952)); // begins before the span: cut to its first year
    EXPECT_EQ(timeline->GetYearCount(1950), 1u);
    EXPECT_EQ(timeline->GetYearCount(1952), 1u);
    timeline->AddDates(ClearedFlexDateRange()); // undated: the segment 0..0 lies outside
    EXPECT_EQ(timeline->GetYearCount(1950), 1u);

    timeline->ChangeDates(range(1930, 1952), true);
    timeline->ChangeDates(range(1930, 1952), true); // never below 0
    EXPECT_EQ(timeline->GetYearCount(1950), 0u);

    // Two separate dates count in their own years only.
    timeline->ClearCounts();
    timeline->AddDates(MakeFlexDateRange(MakeFlexDate(1960), MakeFlexDate(1970), rtOr));
    EXPECT_EQ(timeline->GetYearCount(1960), 1u);
    EXPECT_EQ(timeline->GetYearCount(1965), 0u);
    EXPECT_EQ(timeline->GetYearCount(1970), 1u);

    // Years outside the arrays read 0 and are not written.
    timeline->SetYearCount(1900, 5);
    EXPECT_EQ(timeline->GetYearCount(1900), 0u);
    // Moving the first year keeps values by index.
    timeline->SetMinYear(1960);
    EXPECT_EQ(timeline->GetYearCount(1960), 0u) << "index 0 was 1950, which had 0";
    EXPECT_EQ(timeline->GetYearCount(1970), 1u) << "index 10 was 1960";
    EXPECT_EQ(timeline->GetYearCount(1980), 1u) << "index 20 was 1970";

    timeline->MarkDates(range(1990, 1992));
    timeline->MarkDates(range(1995));
    EXPECT_FALSE(timeline->GetYearMarked(1990)) << "marking clears earlier marks";
    EXPECT_TRUE(timeline->GetYearMarked(1995));
    timeline->ClearMarks();
    EXPECT_FALSE(timeline->GetYearMarked(1995));
}

TEST_F(TimelineTest, HandlesByKeyboard)
{
    timeline->setFocus();
    QTest::keyClick(timeline.get(), Qt::Key_Home);
    EXPECT_EQ(timeline->FilterMin(), 1949);
    QTest::keyClick(timeline.get(), Qt::Key_Left);
    EXPECT_EQ(timeline->FilterMin(), 1949);
    QTest::keyClick(timeline.get(), Qt::Key_Right);
    QTest::keyClick(timeline.get(), Qt::Key_Down);
    EXPECT_EQ(timeline->FilterMin(), 1951);
    QTest::keyClick(timeline.get(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(timeline->FilterMax(), 2001);
    QTest::keyClick(timeline.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(timeline->FilterMax(), 2000);
    QTest::keyClick(timeline.get(), Qt::Key_End);
    EXPECT_EQ(timeline->FilterMin(), 2000);
    QTest::keyClick(timeline.get(), Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(timeline->FilterMax(), 1950);
    EXPECT_EQ(timeline->FilterMin(), 1950) << "the lower handle follows the upper one down";
    EXPECT_EQ(log.events, QStringList({"min 1949", "min 1950", "min 1951", "max 2001", "max 2000", "min 2000", "max 1950"}));
    EXPECT_TRUE(timeline->HintWindow()->isVisible());
    EXPECT_EQ(timeline->HintWindow()->text(), "Year: 1950\nAge: 0");

    // Starting at the year 0 the lower handle cannot go below it.
    log.events.clear();
    timeline->SetMinYear(0);
    timeline->SetFilterMin(0);
    QTest::keyClick(timeline.get(), Qt::Key_Left);
    QTest::keyClick(timeline.get(), Qt::Key_Home);
    EXPECT_EQ(timeline->FilterMin(), 0);
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(TimelineTest, HandlesByDrag)
{
    timeline->SetFilterMin(1960);
    timeline->SetFilterMax(1980);
    timeline->repaint();

    // Drag the upper handle left past the lower one: the lower follows; events only at the end.
    QTest::mousePress(timeline.get(), Qt::LeftButton, {}, centre(timeline->UpperHandleRect()));
    ASSERT_TRUE(timeline->IsDragging());
    QTest::mouseMove(timeline.get(), atYear(1970));
    EXPECT_EQ(timeline->FilterMax(), 1970);
    QTest::mouseMove(timeline.get(), atYear(1955));
    EXPECT_EQ(timeline->FilterMax(), 1955);
    EXPECT_EQ(timeline->FilterMin(), 1955);
    // The upper handle cannot leave the plot on the left.
    QTest::mouseMove(timeline.get(), QPoint(2, atYear(1950).y()));
    EXPECT_EQ(timeline->FilterMax(), 1955);
    EXPECT_TRUE(log.events.isEmpty());
    QTest::mouseRelease(timeline.get(), Qt::LeftButton, {}, atYear(1955));
    EXPECT_FALSE(timeline->IsDragging());
    EXPECT_EQ(log.events, QStringList({"min 1955", "max 1955"}));
    EXPECT_FALSE(timeline->HintWindow()->isVisible());

    // The lower handle may leave on its own side: no lower limit.
    log.events.clear();
    timeline->SetFilterMax(1990);
    timeline->repaint();
    QTest::mousePress(timeline.get(), Qt::LeftButton, {}, centre(timeline->LowerHandleRect()));
    QTest::mouseMove(timeline.get(), QPoint(timeline->Layout().PlotLeft - 20, atYear(1950).y()));
    QTest::mouseRelease(timeline.get(), Qt::LeftButton, {}, QPoint(timeline->Layout().PlotLeft - 20, 20));
    EXPECT_EQ(timeline->FilterMin(), 1949);
    EXPECT_EQ(log.events, QStringList({"min 1949"}));

    // A press away from the handles starts no drag, and a press and release in place fires nothing.
    log.events.clear();
    QTest::mouseClick(timeline.get(), Qt::LeftButton, {}, atYear(1975));
    QTest::mouseClick(timeline.get(), Qt::LeftButton, {}, centre(timeline->UpperHandleRect()));
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_TRUE(timeline->hasFocus());

    // Moving over the plot sets the hint text of the year below the mouse, and resting there shows it.
    QTest::mouseMove(timeline.get(), atYear(1962));
    EXPECT_EQ(timeline->Hint(), "Year: 1962\nAge: 12");
    const auto rest = [&](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, timeline->mapToGlobal(at));
        QApplication::sendEvent(timeline.get(), &help);
    };
    rest(atYear(1962));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Year: 1962\nAge: 12");
    // The hint shown follows the mouse to the next year.
    QTest::mouseMove(timeline.get(), atYear(1971));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Year: 1971\nAge: 21");
    QToolTip::hideText();
}

TEST_F(TimelineTest, ScreenshotWithCountsMarksAndHandles)
{
    for (int year = 1950; year <= 2000; ++year)
        timeline->SetYearCount(year, uint32_t((year * 7) % 11));
    timeline->MarkDates(range(1968, 1972));
    timeline->SetFilterMin(1958);
    timeline->SetFilterMax(1990);
    timeline->setFocus();
    QApplication::processEvents();
    const QImage image = timeline->grab().toImage();
    EXPECT_EQ(image.size(), timeline->size() * timeline->devicePixelRatio());
    if (qEnvironmentVariableIsSet("WRENFOLD_SCREENSHOTS"))
        image.save(qEnvironmentVariable("WRENFOLD_SCREENSHOTS") + "/timeline.png");

    // What the picture is for: each bar in its colour, the years outside the filter greyed, the handles.
    const TTimelineLayout &l = timeline->Layout();
    ASSERT_GE(l.PixelsPerYear, 8);
    const QPalette &pal = timeline->palette();
    const QColor normal = BlendColors(pal.color(QPalette::Base), pal.color(QPalette::Highlight), 0.5);
    const QColor marked = BlendColors(pal.color(QPalette::Base), pal.color(QPalette::Link), 0.75);
    const QColor outsideBar = BlendColors(pal.color(QPalette::Dark), pal.color(QPalette::Button), 0.5);
    const QColor plot = BlendColors(pal.color(QPalette::Button), pal.color(QPalette::Base), 0.5);
    const QColor outsidePlot = pal.color(QPalette::Button);
    const qreal dpr = image.devicePixelRatio();
    const auto at = [&](int year, int y) {
        return image.pixelColor(QPoint(timeline->YearToX(year) + l.PixelsPerYear / 2, y) * dpr);
    };
    const int lowInBar = l.PlotBottom - 4; // every bar drawn reaches down here
    const int highInPlot = l.PlotTop + 3;  // above the bars of small counts
    EXPECT_EQ(at(1960, lowInBar), normal) << "count 3";
    EXPECT_EQ(at(1970, lowInBar), marked) << "the focused topic's year";
    EXPECT_EQ(at(1955, lowInBar), outsideBar) << "below the lower handle";
    EXPECT_EQ(at(1995, lowInBar), outsideBar) << "above the upper handle";
    EXPECT_EQ(at(1958, lowInBar), plot) << "count 0: no bar";
    EXPECT_EQ(at(1960, highInPlot), plot);
    EXPECT_EQ(at(1955, highInPlot), outsidePlot);
    EXPECT_EQ(at(1991, highInPlot), outsidePlot);
    const QRect lower = timeline->LowerHandleRect();
    EXPECT_EQ(image.pixelColor(QPoint(lower.left() + 4, lower.center().y()) * dpr), outsidePlot)
        << "the lower handle's face";
}
