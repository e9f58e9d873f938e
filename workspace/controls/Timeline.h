#pragma once
// The life timeline above the topic list: one bar per year whose height is the number of listed topics in
// that year, the focused topic's years highlighted, an age and a year axis, and two handles that bound a
// year filter. Moving a handle by mouse or keyboard raises an event from which the main window builds the
// view's date filter.
//
// Years are whole numbers 0..3000 held in int, so that "one year before the first" never wraps. A handle
// one year outside MinYear..MaxYear means that side has no limit.
//
// The layout, coordinate and handle rules are plain functions below the class; the widget calls them.

#include "store/FlexDates.h"
#include "store/FlexDatesSegments.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPainter;
class QTimer;

enum TTimelineAxis : uint8_t { tlNoAxis, tlAgeAxis, tlYearAxis };

using TTimelineChangeEvent = std::function<void(QObject *sender, int value)>;
using TTimelinePaintBackgroundEvent = std::function<void(QObject *sender, QPainter &canvas, const QRect &rect)>;

inline constexpr int TimelineLastYear = 3000;

// Mixes two colours channel by channel: c1 + fraction × (c2 − c1), rounded half to even.
// fraction must lie in 0..1.
QColor BlendColors(const QColor &color1, const QColor &color2, double fraction);

// The plot's place in the control. Right and bottom are one past the last pixel, like the edges of
// the bars: a year's bar spans YearToX(year) .. YearToX(year) + PixelsPerYear.
struct TTimelineLayout {
    int Years = 1;
    int LabelWidth = 0;
    int PixelsPerYear = 0;
    int PlotLeft = 0;
    int PlotTop = 0;
    int PlotRight = 0;
    int PlotBottom = 0;
};

// yearLabelWidth is the text width of "Year "; fontPoints the control font's size in points.
TTimelineLayout CalcTimelineLayout(int width, int height, int minYear, int maxYear, int yearLabelWidth,
                                   int fontPoints, bool topAxis, bool bottomAxis);

// Year to x and back, by the rules of the plot (see TTimeline::YearToX and XToYear).
int TimelineYearToX(const TTimelineLayout &layout, int minYear, int maxYear, int year);
int TimelineXToYear(const TTimelineLayout &layout, int minYear, int maxYear, int x);

// The years a day segment (yyyymmdd ends) counts in, cut to minYear..maxYear; nullopt when neither end
// lies within the shown years.
std::optional<std::pair<int, int>> TimelineSegmentYears(uint32_t fromDay, uint32_t toDay, int minYear, int maxYear);

// The hint for a year: "Year: " and the year, then the age of the subject (or of each spouse).
QString TimelineYearHintText(int year, int minYear, int maxYear, bool isFamily, int birthYear, int birthYear2);

// Major and minor tick steps of the axes.
std::pair<int, int> TimelineTickSteps(int years, int plotWidth, int wwwwWidth);

// Where a handle moves to: the new value, or nullopt when it stays where it is. handle 1 is the
// lower, 2 the upper; relative moves count from the handle's value (one outside the shown years
// counts as just outside).
std::optional<int> TimelineHandleTarget(int current, int value, bool relative, int minYear, int maxYear);

class TTimeline : public QWidget
{
    Q_OBJECT
public:
    explicit TTimeline(QWidget *parent = nullptr);
    ~TTimeline() override;

    int MinYear() const { return m_minYear; }
    void SetMinYear(int value);
    int MaxYear() const { return m_maxYear; }
    void SetMaxYear(int value);
    int FilterMin() const { return m_filterMin; }
    void SetFilterMin(int value);
    int FilterMax() const { return m_filterMax; }
    void SetFilterMax(int value);

    TTimelineAxis AxisTop() const { return m_axisTop; }
    void SetAxisTop(TTimelineAxis value);
    TTimelineAxis AxisBottom() const { return m_axisBottom; }
    void SetAxisBottom(TTimelineAxis value);
    bool IsFamily() const { return m_isFamily; }
    void SetIsFamily(bool value);
    int BirthYear() const { return m_birthYear; }
    void SetBirthYear(int value);
    int BirthYear2() const { return m_birthYear2; }
    void SetBirthYear2(int value);

    // Fired after a keyboard move, and at the end of a drag for each handle that moved (lower first).
    TTimelineChangeEvent OnFilterMinMove;
    TTimelineChangeEvent OnFilterMaxMove;
    // Paints the background in place of the plain fill.
    TTimelinePaintBackgroundEvent OnPaintBackground;

    uint32_t GetYearCount(int year) const;
    void SetYearCount(int year, uint32_t value);
    void ClearCounts();
    bool GetYearMarked(int year) const;
    void SetYearMarked(int year, bool value);
    void ClearMarks();

    // Counts a topic's dates in (or out of, with remove) the years their day segments touch.
    void AddDates(const TFlexDateRange &dates);
    void ChangeDates(const TFlexDateRange &dates, bool remove);
    // Marks the years of one range (the focused topic's), clearing earlier marks.
    void MarkDates(const TFlexDateRange &dates);

    int YearToX(int year) const;
    int XToYear(int x) const;
    TTimelineLayout CalcLayout() const;
    const TTimelineLayout &Layout() const { return m_layout; }

    QString GetYearHintText(int year) const;
    void ShowYearHint(int year);
    void HideYearHint();
    // The hint text of the year under the mouse.
    QString Hint() const { return m_hint; }
    QLabel *HintWindow() const { return m_hintWindow; }

    void MoveFilterHandle(int handle, int value, bool relative);

    // The handles as last painted, for hit tests.
    QRect LowerHandleRect() const { return m_handleRect[0]; }
    QRect UpperHandleRect() const { return m_handleRect[1]; }
    bool IsDragging() const { return m_dragHandle != 0; }

    QSize sizeHint() const override { return {250, 75}; }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void Resize();
    // The layout and the handles' hit rectangles follow every change of size, years, axes or handles.
    void Relayout();
    void ChangeSegments(const TFlexDateSegments &segments, bool remove);
    void UpdateHandleRects();
    void PaintAxes(QPainter &canvas);
    void PaintAxis(QPainter &canvas, TTimelineAxis axis, bool top, int majorStep, int minorStep);
    void PaintBars(QPainter &canvas);
    void PaintHandle(QPainter &canvas, int handle);
    void FireHandleEvent(int handle);

    int m_minYear = 0;
    int m_maxYear = 0;
    int m_filterMin = 0;
    int m_filterMax = TimelineLastYear;
    TTimelineAxis m_axisTop = tlNoAxis;
    TTimelineAxis m_axisBottom = tlNoAxis;
    bool m_isFamily = false;
    int m_birthYear = 0;
    int m_birthYear2 = 0;

    std::vector<uint32_t> m_counts;
    TFlexDateSegments m_segments; // scratch for ChangeDates
    std::vector<bool> m_marks;
    TTimelineLayout m_layout;
    QRect m_handleRect[2];

    int m_dragHandle = 0; // 0 none, 1 lower, 2 upper
    int m_dragStartMin = 0;
    int m_dragStartMax = 0;

    QString m_hint;
    QLabel *m_hintWindow;
    QTimer *m_hintTimer;
};
