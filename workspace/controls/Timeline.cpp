/*
 * Draws a bar chart of how many dates fall in each year from a first to a last year, with two
 * draggable filter handles that bound a year range, and supplies the free layout and rule
 * functions the widget draws with. The widget keeps one count and one mark per year, indexed from
 * the first year. CalcTimelineLayout turns size, font and axes into a plot rectangle with a whole
 * number of pixels per year, which YearToX and XToYear use to map between years and pixels. Keys
 * and drags both go through MoveFilterHandle; keys fire handle events at once, drags only on
 * release and only for handles that moved.
 */
#include "workspace/controls/Timeline.h"

#include "workspace/app/ErrorReport.h"

#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// How long a hint stays up when the mouse does not move it (the usual hint hide pause).
constexpr int HintHidePauseMs = 2500;

int clampYear(int value)
{
    // Years are kept in 0..TimelineLastYear, so counts, marks and filter bounds never index
    // outside that span.
    return std::clamp(value, 0, TimelineLastYear);
}

int roundHalfEven(double value)
{
    // The halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value)); // the default rounding mode rounds halves to even
}

// A rectangle filled with the brush and outlined with the pen, covering left..right-1 and top..bottom-1.
void drawRectangle(QPainter &canvas, int left, int top, int right, int bottom, const QColor &brush, const QColor &pen)
{
    // An empty or inverted rectangle draws nothing, which happens for bars one pixel wide.
    if (right <= left || bottom <= top)
        return;
    canvas.fillRect(QRect(left, top, right - left, bottom - top), brush);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    // A one-pixel pen outlines width+1 by height+1 pixels, so the outline is shrunk by one to stay
    // on the filled area's edge pixels.
    canvas.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Rules

QColor BlendColors(const QColor &color1, const QColor &color2, double fraction)
{
    Q_ASSERT_X(fraction >= 0.0 && fraction <= 1.0, "BlendColors", "fraction outside 0..1");
    // Out-of-range fractions still assert in debug builds, but release builds clamp them instead
    // of extrapolating.
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Each channel moves linearly from color1 (fraction 0) to color2 (fraction 1); 0 and 255 at
    // 0.5 give 127.5, which rounds to 128.
    auto mix = [fraction](int c1, int c2) { return std::clamp(roundHalfEven(c1 + fraction * (c2 - c1)), 0, 255); };
    // Alpha is not blended: the result is always opaque.
    return QColor(mix(color1.red(), color2.red()), mix(color1.green(), color2.green()),
                  mix(color1.blue(), color2.blue()));
}

TTimelineLayout CalcTimelineLayout(int width, int height, int minYear, int maxYear, int yearLabelWidth,
                                   int fontPoints, bool topAxis, bool bottomAxis)
{
    TTimelineLayout layout;
    // An inverted range still counts as one year, so the division below never divides by zero.
    layout.Years = std::max(maxYear - minYear + 1, 1);
    // The label column shrinks by 14 pixels from the measured "Year " width and vanishes when
    // neither axis is shown.
    layout.LabelWidth = topAxis || bottomAxis ? yearLabelWidth - 14 : 0;
    // 36 pixels are kept free, 18 on each side of the plot, for the filter handles.
    const int available = width - layout.LabelWidth - 36;
    // A control narrower than its margins has no room for bars at all, not a negative width per year.
    layout.PixelsPerYear = std::max(available, 0) / layout.Years;
    layout.PlotTop = topAxis ? fontPoints + 14 : 7;
    layout.PlotBottom = bottomAxis ? height - fontPoints - 14 : height - 7;
    // Integer division leaves spare pixels, split evenly to centre the plot: width 250, no axes,
    // years 1900..1999 give available 214, 2 pixels per year, PlotLeft (214-200)/2+18 = 25 and
    // PlotRight 225.
    layout.PlotLeft = (available - layout.Years * layout.PixelsPerYear) / 2 + layout.LabelWidth + 18;
    layout.PlotRight = layout.PlotLeft + layout.Years * layout.PixelsPerYear;
    return layout;
}

int TimelineYearToX(const TTimelineLayout &layout, int minYear, int maxYear, int year)
{
    // Years before the first one share a fixed spot 5 pixels left of the plot, where a filter
    // handle stands for "no lower limit"; with a first year of 0 no year can be earlier.
    if (year < minYear && minYear != 0)
        return layout.PlotLeft - 5;
    if (year > maxYear && maxYear < TimelineLastYear)
        return layout.PlotRight + 5;
    // Each year's x is its bar's left edge; its bar covers PixelsPerYear pixels from there.
    return layout.PlotLeft + (year - minYear) * layout.PixelsPerYear;
}

int TimelineXToYear(const TTimelineLayout &layout, int minYear, int maxYear, int x)
{
    if (layout.PixelsPerYear == 0)
        return 0;
    // The year is added before truncating, so the value is positive and truncation acts as floor:
    // one pixel left of the plot with 2 pixels per year gives 1899.5, then 1899.
    const int year = int(std::trunc(double(x - layout.PlotLeft) / layout.PixelsPerYear + minYear));
    // Positions left or right of the plot come back as the sentinels 0 and TimelineLastYear, which
    // the drag code reads as "beyond the edge".
    if (year < minYear)
        return 0;
    if (year > maxYear)
        return TimelineLastYear;
    return year;
}

std::optional<std::pair<int, int>> TimelineSegmentYears(uint32_t fromDay, uint32_t toDay, int minYear, int maxYear)
{
    // Integer division by 10000 turns a day value into the year compared below, so 19450508 gives
    // 1945.
    int from = int(fromDay / 10000);
    int to = int(toDay / 10000);
    const bool fromInside = from >= minYear && from <= maxYear;
    const bool toInside = to >= minYear && to <= maxYear;
    // A segment is dropped only when neither end lies in the range; otherwise its ends are cut to
    // the range, so 1890..1950 in 1900..1999 counts 1900..1950.
    if (!fromInside && !toInside)
        return std::nullopt;
    from = std::max(from, minYear);
    to = std::min(to, maxYear);
    return std::make_pair(from, to);
}

QString TimelineYearHintText(int year, int minYear, int maxYear, bool isFamily, int birthYear, int birthYear2)
{
    // Year 0 and years outside the range get no hint; ShowYearHint then leaves the hint as it is.
    if (year < minYear || year > maxYear || year == 0)
        return {};
    QString text = QStringLiteral("Year: %1").arg(year);
    auto age = [&](const char *label, int birth) {
        // An age is added only for a known birth year (non-zero) not after the year shown: year
        // 1950 with birth 1920 adds "Age: 30".
        if (birth != 0 && birth <= year)
            text += QLatin1Char('\n') + QLatin1String(label) + QString::number(year - birth);
    };
    if (isFamily) {
        age("Husband's Age: ", birthYear);
        age("Wife's Age: ", birthYear2);
    } else {
        age("Age: ", birthYear);
    }
    return text;
}

std::pair<int, int> TimelineTickSteps(int years, int plotWidth, int wwwwWidth)
{
    plotWidth = std::max(plotWidth, 1);
    // Three "WWWW" widths of pixels are turned into years, divided by 5, rounded and multiplied by
    // 5, so labels stay about that far apart on multiples of 5: 100 years on 200 pixels with a
    // 40-pixel "WWWW" give 12, so a major step of 60.
    const int major = std::max(5 * roundHalfEven(double(years) / plotWidth * 3.0 * wwwwWidth / 5.0), 1);
    // The minor step is about a fifth of the major one, again a multiple of 5 but never below 1:
    // 60 gives 5*round(2.4) = 10, while 5 gives 5*round(0.2) = 0, then 1.
    const int minor = std::max(5 * roundHalfEven(major / 25.0), 1);
    return {major, minor};
}

std::optional<int> TimelineHandleTarget(int current, int value, bool relative, int minYear, int maxYear)
{
    // With the first year 0 or the last 3000 there is no year outside: the handle stops at the edge.
    const int lowest = std::max(minYear - 1, 0);
    // The handle may stand one year outside the range on each side, the "no limit" position, but
    // never outside 0..TimelineLastYear.
    const int highest = std::min(maxYear + 1, TimelineLastYear);
    if (relative) {
        // A handle beyond the edge is first moved to that one outside year, so one step inward
        // lands on the edge year: min 1900, current 0, Right key gives 1899+1 = 1900.
        if (current < minYear && minYear != 0)
            current = minYear - 1;
        else if (current > maxYear && maxYear < TimelineLastYear)
            current = maxYear + 1;
        value = current + value;
    }
    value = std::clamp(value, lowest, highest);
    // No move means no target, so callers fire no event and show no hint for a key that hits the
    // limit.
    if (value == current)
        return std::nullopt;
    return value;
}

// ---------------------------------------------------------------------------------------------------------
// TTimeline

TTimeline::TTimeline(QWidget *parent)
    : QWidget(parent), m_counts(1, 0), m_marks(1, false), m_hintWindow(new QLabel(this, Qt::ToolTip)),
      m_hintTimer(new QTimer(this))
{
    // Every item starts with one count and one mark slot for the one-year range; Resize keeps
    // their length equal to the number of years.
    resize(250, 75);
    setFocusPolicy(Qt::StrongFocus);
    // Opaque painting means paintEvent must cover the whole rectangle, which its background fill
    // does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse tracking lets mouseMoveEvent update the hover hint and cursor without a button down.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_hintWindow->setForegroundRole(QPalette::ToolTipText);
    m_hintWindow->setBackgroundRole(QPalette::ToolTipBase);
    // The label is a separate tool-tip window used for the dragged handle's year, apart from the
    // widget's own hover tool tip.
    m_hintWindow->setAutoFillBackground(true);
    m_hintWindow->setMargin(2);
    m_hintWindow->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_hintWindow->hide();

    m_hintTimer->setSingleShot(true);
    m_hintTimer->setInterval(HintHidePauseMs);
    // The timer hides a hint that the mouse or keys have not moved for the pause.
    connect(m_hintTimer, &QTimer::timeout, m_hintWindow, &QWidget::hide);
    Relayout();
}

TTimeline::~TTimeline() = default;

void TTimeline::Relayout()
{
    // Handle rectangles depend on the layout, so they must be rebuilt after it, also for mouse hit
    // tests before the next paint.
    m_layout = CalcLayout();
    UpdateHandleRects();
}

void TTimeline::Resize()
{
    const size_t length = size_t(m_maxYear - m_minYear + 1);
    // Entries keep their index from m_minYear; growing adds zeros or false at the end and
    // shrinking drops entries from the end.
    m_counts.resize(length, 0);
    m_marks.resize(length, false);
}

void TTimeline::SetMinYear(int value)
{
    value = clampYear(value);
    m_minYear = value;
    // The range never inverts: a first year after the last one drags the last year along, and
    // SetMaxYear does the same the other way.
    if (m_maxYear < value)
        m_maxYear = value;
    Resize();
    Relayout();
    update();
}

void TTimeline::SetMaxYear(int value)
{
    value = clampYear(value);
    m_maxYear = value;
    if (value < m_minYear)
        m_minYear = value;
    Resize();
    Relayout();
    update();
}

void TTimeline::SetFilterMin(int value)
{
    value = clampYear(value);
    // The filter bounds follow the same rule, but change no array sizes, only handle positions and
    // bar colours.
    m_filterMin = value;
    if (m_filterMax < value)
        m_filterMax = value;
    Relayout();
    update();
}

void TTimeline::SetFilterMax(int value)
{
    value = clampYear(value);
    m_filterMax = value;
    if (value < m_filterMin)
        m_filterMin = value;
    Relayout();
    update();
}

void TTimeline::SetAxisTop(TTimelineAxis value)
{
    m_axisTop = value;
    Relayout();
    update();
}

void TTimeline::SetAxisBottom(TTimelineAxis value)
{
    m_axisBottom = value;
    Relayout();
    update();
}

void TTimeline::SetIsFamily(bool value)
{
    m_isFamily = value;
    update();
}

void TTimeline::SetBirthYear(int value)
{
    m_birthYear = clampYear(value);
    update();
}

void TTimeline::SetBirthYear2(int value)
{
    m_birthYear2 = clampYear(value);
    update();
}

uint32_t TTimeline::GetYearCount(int year) const
{
    if (year < m_minYear || year > m_maxYear)
        return 0;
    // The range check above keeps the index inside the arrays; outside years read as 0.
    return m_counts[size_t(year - m_minYear)];
}

void TTimeline::SetYearCount(int year, uint32_t value)
{
    if (year < m_minYear || year > m_maxYear)
        return;
    // Years outside the range are ignored silently rather than growing the arrays.
    m_counts[size_t(year - m_minYear)] = value;
    update();
}

void TTimeline::ClearCounts()
{
    std::fill(m_counts.begin(), m_counts.end(), 0);
}

bool TTimeline::GetYearMarked(int year) const
{
    if (year < m_minYear || year > m_maxYear)
        return false;
    return m_marks[size_t(year - m_minYear)];
}

void TTimeline::SetYearMarked(int year, bool value)
{
    if (year < m_minYear || year > m_maxYear)
        return;
    m_marks[size_t(year - m_minYear)] = value;
    update();
}

void TTimeline::ClearMarks()
{
    std::fill(m_marks.begin(), m_marks.end(), false);
    update();
}

void TTimeline::AddDates(const TFlexDateRange &dates)
{
    ChangeDates(dates, false);
}

void TTimeline::ChangeDates(const TFlexDateRange &dates, bool remove)
{
    // One buffer for every call: counting a whole list must not allocate once per topic.
    FlexDateRangeToSegments(dates, m_segments);
    // Each segment adds or removes one count for every year it covers inside the range.
    ChangeSegments(m_segments, remove);
}

void TTimeline::ChangeSegments(const TFlexDateSegments &segments, bool remove)
{
    for (const TFlexDateSegment &segment : segments) {
        const auto years = TimelineSegmentYears(segment.FromDay, segment.ToDay, m_minYear, m_maxYear);
        if (!years)
            continue;
        for (int year = years->first; year <= years->second; ++year) {
            uint32_t &count = m_counts[size_t(year - m_minYear)];
            // Removing never takes a count below zero, so removing dates that were never added
            // leaves the chart unchanged.
            if (!remove)
                ++count;
            else if (count > 0)
                --count;
        }
    }
    update();
}

void TTimeline::MarkDates(const TFlexDateRange &dates)
{
    // Marks are replaced, not added to: only the years of these dates stay marked.
    std::fill(m_marks.begin(), m_marks.end(), false);
    for (const TFlexDateSegment &segment : FlexDateRangeToSegments(dates)) {
        const auto years = TimelineSegmentYears(segment.FromDay, segment.ToDay, m_minYear, m_maxYear);
        if (!years)
            continue;
        for (int year = years->first; year <= years->second; ++year)
            m_marks[size_t(year - m_minYear)] = true;
    }
    update();
}

TTimelineLayout TTimeline::CalcLayout() const
{
    const QFontMetrics metrics(font());
    // The label width comes from the text "Year " and the axis heights from the font's point size,
    // so both follow font changes.
    return CalcTimelineLayout(width(), height(), m_minYear, m_maxYear, metrics.horizontalAdvance(QStringLiteral("Year ")),
                              QFontInfo(font()).pointSize(), m_axisTop != tlNoAxis, m_axisBottom != tlNoAxis);
}

int TTimeline::YearToX(int year) const
{
    return TimelineYearToX(m_layout, m_minYear, m_maxYear, year);
}

int TTimeline::XToYear(int x) const
{
    return TimelineXToYear(m_layout, m_minYear, m_maxYear, x);
}

QString TTimeline::GetYearHintText(int year) const
{
    return TimelineYearHintText(year, m_minYear, m_maxYear, m_isFamily, m_birthYear, m_birthYear2);
}

void TTimeline::ShowYearHint(int year)
{
    // A handle moved outside the range, to its "no limit" position, hides its hint instead of
    // showing an empty one.
    if (year < m_minYear || year > m_maxYear) {
        HideYearHint();
        return;
    }
    const QString text = GetYearHintText(year);
    if (text.isEmpty())
        return;
    m_hintWindow->setText(text);
    QSize size = m_hintWindow->sizeHint();
    // The hint is never wider than the control and is placed just below the plot, 7 pixels right
    // of the year's bar.
    size.setWidth(std::min(size.width(), width()));
    m_hintWindow->resize(size);
    m_hintWindow->move(mapToGlobal(QPoint(YearToX(year) + 7, m_layout.PlotBottom + 3)));
    m_hintWindow->show();
    // While dragging, the hint stays up until release hides it; otherwise it hides after the
    // pause.
    if (!IsDragging())
        m_hintTimer->start();
}

void TTimeline::HideYearHint()
{
    m_hintTimer->stop();
    m_hintWindow->hide();
}

void TTimeline::MoveFilterHandle(int handle, int value, bool relative)
{
    // Handle 1 is the filter's lower bound and handle 2 its upper bound.
    const int current = handle == 1 ? m_filterMin : m_filterMax;
    const std::optional<int> target = TimelineHandleTarget(current, value, relative, m_minYear, m_maxYear);
    if (!target)
        return;
    if (handle == 1)
        SetFilterMin(*target);
    else
        SetFilterMax(*target);
    ShowYearHint(handle == 1 ? m_filterMin : m_filterMax);
    // During a drag, mouseReleaseEvent fires the events once, comparing with the values at press.
    if (!IsDragging())
        FireHandleEvent(handle);
}

void TTimeline::FireHandleEvent(int handle)
{
    // Handlers run from key and mouse events: an exception must not reach Qt.
    guarded([&] {
        if (handle == 1 && OnFilterMinMove)
            OnFilterMinMove(this, m_filterMin);
        else if (handle == 2 && OnFilterMaxMove)
            OnFilterMaxMove(this, m_filterMax);
    });
}

void TTimeline::UpdateHandleRects()
{
    const int top = m_layout.PlotTop - 5;
    const int bottom = m_layout.PlotBottom + 5;
    // The lower handle's notch sits on its year's left edge and the upper handle's on its year's
    // right edge; both stand 5 pixels beyond the plot when outside the range, matching
    // TimelineYearToX.
    int x = m_filterMin < m_minYear || m_filterMin > m_maxYear ? m_layout.PlotLeft - 5 : YearToX(m_filterMin);
    // The lower handle spans x-10..x+4 and the upper x-5..x+9, 5 pixels taller than the plot at
    // both ends.
    m_handleRect[0] = QRect(QPoint(x - 10, top), QPoint(x + 5 - 1, bottom - 1));
    x = m_filterMax < m_minYear || m_filterMax > m_maxYear ? m_layout.PlotRight + 5
                                                            : YearToX(m_filterMax) + m_layout.PixelsPerYear;
    m_handleRect[1] = QRect(QPoint(x - 5, top), QPoint(x + 10 - 1, bottom - 1));
}

// ---------------------------------------------------------------------------------------------------------
// Painting

void TTimeline::paintEvent(QPaintEvent *)
{
    // The layout is rebuilt here too, so painting always uses the current size and font.
    m_layout = CalcLayout();
    QPainter canvas(this);
    const QColor background = palette().color(QPalette::Window);
    if (OnPaintBackground)
        guarded([&] { OnPaintBackground(this, canvas, rect()); });
    else
        canvas.fillRect(rect(), background);

    // Order matters: axes fill the plot first, bars go over it, and handles are drawn last so they
    // stay on top.
    PaintAxes(canvas);
    PaintBars(canvas);
    if (hasFocus()) {
        // A dotted focus rectangle around the plot, like the platform's own.
        QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        canvas.setPen(pen);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(QRect(QPoint(m_layout.PlotLeft, m_layout.PlotTop),
                              QPoint(m_layout.PlotRight - 1, m_layout.PlotBottom - 1)));
    }
    // Handle rectangles are rebuilt from the new layout before painting them and before the next
    // hit test.
    UpdateHandleRects();
    PaintHandle(canvas, 1);
    PaintHandle(canvas, 2);
}

void TTimeline::PaintAxes(QPainter &canvas)
{
    const QFontMetrics metrics(font());
    const auto [majorStep, minorStep] =
        TimelineTickSteps(m_layout.Years, m_layout.PlotRight - m_layout.PlotLeft, metrics.horizontalAdvance("WWWW"));
    canvas.setFont(font());
    if (m_axisTop != tlNoAxis)
        PaintAxis(canvas, m_axisTop, true, majorStep, minorStep);
    if (m_axisBottom != tlNoAxis)
        PaintAxis(canvas, m_axisBottom, false, majorStep, minorStep);

    const QPalette &pal = palette();
    const int left = m_layout.PlotLeft, top = m_layout.PlotTop;
    const int right = m_layout.PlotRight, bottom = m_layout.PlotBottom;
    // Sunken edge around the plot enlarged by one pixel.
    canvas.setPen(pal.color(QPalette::Dark));
    // Dark on top and left, light on bottom and right gives the sunken look, one pixel outside the
    // plot.
    canvas.drawLine(left - 1, bottom, left - 1, top - 1);
    canvas.drawLine(left - 1, top - 1, right, top - 1);
    canvas.setPen(pal.color(QPalette::Light));
    canvas.drawLine(right, top - 1, right, bottom);
    canvas.drawLine(right, bottom, left - 1, bottom);

    if (right > left && bottom > top)
        canvas.fillRect(QRect(left, top, right - left, bottom - top),
                        BlendColors(pal.color(QPalette::Button), pal.color(QPalette::Base), 0.5));
    const QColor outside = pal.color(QPalette::Button);
    // Years before the lower bound are shaded darker; a bound outside the range shades nothing,
    // because its x lies off the plot.
    if (m_filterMin >= m_minYear) {
        const int x = std::min(YearToX(m_filterMin), right);
        if (x > left && bottom > top)
            canvas.fillRect(QRect(left, top, x - left, bottom - top), outside);
    }
    if (m_filterMax <= m_maxYear) {
        // The shaded part on the right starts at the left edge of the year after the upper bound.
        const int x = std::max(YearToX(m_filterMax + 1), left);
        if (right > x && bottom > top)
            canvas.fillRect(QRect(x, top, right - x, bottom - top), outside);
    }
}

void TTimeline::PaintAxis(QPainter &canvas, TTimelineAxis axis, bool top, int majorStep, int minorStep)
{
    const QFontMetrics metrics(font());
    canvas.setPen(palette().color(QPalette::Dark));
    canvas.setBrush(Qt::NoBrush);
    const QString caption = axis == tlAgeAxis ? QStringLiteral("Age") : QStringLiteral("Year");
    // The axis caption sits in the label column at the left, with the top or bottom labels.
    const int captionY = top ? 2 : height() - metrics.height() - 2;
    canvas.drawText(QRect(4, captionY, metrics.horizontalAdvance(caption) + 1, metrics.height()),
                    Qt::AlignLeft | Qt::AlignTop, caption);

    for (int year = m_minYear; year <= m_maxYear; ++year) {
        int n = year;
        if (axis == tlAgeAxis)
            n = top ? year - m_minYear : year - m_birthYear;
        const int x = YearToX(year);
        // The remainder is zero for negative multiples too, so ages before birth also get ticks.
        if (n % majorStep == 0) {
            if (top)
                canvas.drawLine(x, m_layout.PlotTop - 8, x, m_layout.PlotTop - 1);
            else
                canvas.drawLine(x, m_layout.PlotBottom, x, m_layout.PlotBottom + 7);
            const QString number = QString::number(n);
            const int y = top ? 2 : height() - metrics.height() - 2;
            canvas.drawText(QRect(x, y, metrics.horizontalAdvance(number) + 1, metrics.height()),
                            Qt::AlignLeft | Qt::AlignTop, number);
        } else if (n % minorStep == 0) {
            if (top)
                canvas.drawLine(x, m_layout.PlotTop - 4, x, m_layout.PlotTop - 1);
            else
                canvas.drawLine(x, m_layout.PlotBottom, x, m_layout.PlotBottom + 3);
        }
    }
}

void TTimeline::PaintBars(QPainter &canvas)
{
    const QPalette &pal = palette();
    const QColor normal = BlendColors(pal.color(QPalette::Base), pal.color(QPalette::Highlight), 0.5);
    const QColor marked = BlendColors(pal.color(QPalette::Base), pal.color(QPalette::Link), 0.75);
    const QColor outside = BlendColors(pal.color(QPalette::Dark), pal.color(QPalette::Button), 0.5);
    // The arrays are never empty, since the range always has at least one year, so dereferencing
    // max_element is valid.
    const uint32_t largest = *std::max_element(m_counts.begin(), m_counts.end());
    const int ppy = m_layout.PixelsPerYear;

    for (int year = m_minYear; year <= m_maxYear; ++year) {
        const uint32_t count = m_counts[size_t(year - m_minYear)];
        // Bar heights are relative to the largest count; years with no count draw no bar at all.
        const double fraction = largest == 0 ? 0.0 : double(count) / double(largest);
        if (fraction <= 0.0)
            continue;
        const bool isOutside = year < m_filterMin || year > m_filterMax;
        const int left = YearToX(year) + 1;
        const int right = left + ppy - 1;
        int top = m_layout.PlotTop + 1;
        const int bottom = m_layout.PlotBottom - 1;
        // Example: plot 7..68 gives top 8 and bottom 67, a range of 57; a count of 5 against a
        // largest of 10 moves the top down by trunc(28.5) = 28, to 36.
        top += int(std::trunc((1.0 - fraction) * (bottom - top - 2)));
        // Years outside the filter are grey, marked years take the link colour, others the
        // highlight colour.
        const QColor brush = isOutside ? outside : GetYearMarked(year) ? marked : normal;
        drawRectangle(canvas, left, top, right, bottom, brush, isOutside ? pal.color(QPalette::Dark) : QColor(Qt::black));
        // The bevel needs at least 3 pixels of width; narrower bars stay flat.
        if (right - left < 3)
            continue;
        canvas.setPen(BlendColors(brush, Qt::white, 0.5));
        canvas.drawPolyline(QPolygon({QPoint(right - 3, top + 1), QPoint(left + 1, top + 1), QPoint(left + 1, bottom - 2)}));
        canvas.setPen(BlendColors(brush, Qt::black, 0.25));
        canvas.drawLine(right - 2, top + 2, right - 2, bottom - 2);
    }
}

void TTimeline::PaintHandle(QPainter &canvas, int handle)
{
    const QPalette &pal = palette();
    const QRect r = m_handleRect[handle - 1];
    // The inclusive QRect edges become exclusive right and bottom values for the shape below.
    const int left = r.left(), top = r.top(), right = r.right() + 1, bottom = r.bottom() + 1;
    // x is the handle's notch, the year edge that UpdateHandleRects placed the rectangle around.
    const int x = handle == 1 ? left + 10 : left + 5;
    QPolygon outline;
    QPolygon bevel;
    if (handle == 1) {
        outline << QPoint(left, bottom - 1) << QPoint(left, top) << QPoint(right - 1, top) << QPoint(x, top + 5)
                << QPoint(x, bottom - 6) << QPoint(right - 1, bottom - 1);
        bevel << QPoint(left + 1, bottom - 2) << QPoint(left + 1, top + 1) << QPoint(right - 3, top + 1)
              << QPoint(x - 1, top + 5) << QPoint(x - 1, bottom - 6) << QPoint(right - 3, bottom - 2)
              << QPoint(left + 1, bottom - 2);
    } else {
        outline << QPoint(right - 1, top) << QPoint(right - 1, bottom - 1) << QPoint(left, bottom - 1)
                << QPoint(x, bottom - 6) << QPoint(x, top + 5) << QPoint(left, top);
        bevel << QPoint(right - 2, top + 1) << QPoint(right - 2, bottom - 2) << QPoint(left + 2, bottom - 2)
              << QPoint(x + 1, bottom - 6) << QPoint(x + 1, top + 5) << QPoint(left + 2, top + 1)
              << QPoint(right - 2, top + 1);
    }
    canvas.setPen(pal.color(QPalette::Dark));
    canvas.setBrush(pal.color(QPalette::Button));
    canvas.drawPolygon(outline);
    canvas.setBrush(Qt::NoBrush);
    const QColor first = handle == 1 ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
    const QColor second = handle == 1 ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
    canvas.setPen(first);
    canvas.drawPolyline(bevel);
    canvas.setPen(second);
    // Redrawing the first three bevel points lights the left and top edges of handle 1 and darkens
    // the right and bottom edges of handle 2, so both look lit from the top left.
    canvas.drawPolyline(bevel.mid(0, 3));
}

// ---------------------------------------------------------------------------------------------------------
// Input

void TTimeline::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The layout depends on the widget's size and, below, its font, so both changes rebuild it.
    Relayout();
}

void TTimeline::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        Relayout();
}

void TTimeline::keyPressEvent(QKeyEvent *e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // Shift moves the upper handle; without it the keys move the lower one.
    const int handle = shift ? 2 : 1;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        MoveFilterHandle(handle, -1, true);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        MoveFilterHandle(handle, +1, true);
        break;
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        // Home and PageUp move toward the start: the lower handle to its "no limit" spot (0 is
        // clamped to one year before the range), the upper one to the first year; End and PageDown
        // do the opposite.
        if (shift)
            MoveFilterHandle(2, m_minYear, false);
        else
            MoveFilterHandle(1, 0, false);
        break;
    case Qt::Key_End:
    case Qt::Key_PageDown:
        if (shift)
            MoveFilterHandle(2, TimelineLastYear, false);
        else
            MoveFilterHandle(1, m_maxYear, false);
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void TTimeline::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    update();
}

void TTimeline::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}

void TTimeline::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
        update();
    }
    // The filter at press is kept so release fires events only for bounds the drag changed.
    m_dragStartMin = m_filterMin;
    m_dragStartMax = m_filterMax;
    const QPoint p = e->position().toPoint();
    // A press outside both handles starts no drag.
    if (m_handleRect[0].contains(p))
        m_dragHandle = 1;
    else if (m_handleRect[1].contains(p))
        m_dragHandle = 2;
}

void TTimeline::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    // The hover hint is set only while the mouse is over the plot; outside it the last hint stays
    // as the tool tip.
    if (p.x() >= m_layout.PlotLeft && p.x() < m_layout.PlotRight && p.y() >= m_layout.PlotTop &&
        p.y() < m_layout.PlotBottom) {
        const QString hint = GetYearHintText(XToYear(p.x()));
        if (hint != m_hint) {
            m_hint = hint;
            setToolTip(m_hint);
            // A hint already up follows the mouse from year to year.
            if (QToolTip::isVisible() && !IsDragging())
                QToolTip::showText(e->globalPosition().toPoint(), m_hint, this);
        }
    }
    if (IsDragging()) {
        setCursor(Qt::PointingHandCursor);
        const int year = XToYear(p.x());
        // A year in range moves the handle; left of the plot (year 0) only the lower handle and
        // right of it only the upper handle accept the move, reaching their "no limit" spot
        // through the clamp.
        if ((year >= m_minYear && year <= m_maxYear) || (year == 0 && m_dragHandle == 1) ||
            (year > m_maxYear && m_dragHandle == 2))
            MoveFilterHandle(m_dragHandle, year, false);
    } else if (m_handleRect[0].contains(p) || m_handleRect[1].contains(p)) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

bool TTimeline::event(QEvent *e)
{
    // While a handle is dragged its own hint shows the handle's year; the hover hint stays away.
    if (e->type() == QEvent::ToolTip && IsDragging()) {
        // The event is ignored but reported as handled, so QWidget shows no tool tip.
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

void TTimeline::mouseReleaseEvent(QMouseEvent *e)
{
    if (!IsDragging()) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    HideYearHint();
    unsetCursor();
    // The drag ends before firing, so handlers already see the control at rest.
    m_dragHandle = 0;
    if (m_filterMin != m_dragStartMin)
        FireHandleEvent(1);
    if (m_filterMax != m_dragStartMax)
        FireHandleEvent(2);
}
