#include "workspace/app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

qint64 OverlapArea(const QRect &A, const QRect &B)
{
    const QRect common = A.intersected(B);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// The distance between two rectangles (0 when they touch or overlap), squared.
qint64 GapSquared(const QRect &A, const QRect &B)
{
    const qint64 dx = std::max<qint64>({0, qint64(B.left()) - A.right(), qint64(A.left()) - B.right()});
    const qint64 dy = std::max<qint64>({0, qint64(B.top()) - A.bottom(), qint64(A.top()) - B.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

QRect KeepFrameInside(const QRect &Frame, const QList<QRect> &Areas)
{
    if (Areas.isEmpty())
        return Frame;
    const QRect *best = &Areas.front();
    for (const QRect &area : Areas) {
        const qint64 overlap = OverlapArea(Frame, area), bestOverlap = OverlapArea(Frame, *best);
        if (overlap > bestOverlap || (overlap == bestOverlap && overlap == 0 && GapSquared(Frame, area) < GapSquared(Frame, *best)))
            best = &area;
    }
    const QRect &area = *best;
    QRect placed(Frame.topLeft(), QSize(std::min(Frame.width(), area.width()), std::min(Frame.height(), area.height())));
    // Right and bottom first, so that a window that cannot fit keeps its left and top edges on the screen.
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    return placed;
}

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        if (!screen->availableGeometry().isEmpty())
            areas << screen->availableGeometry();
    return areas;
}

QMargins WindowFrameMargins(const QWidget *Window)
{
    const auto margins = [](const QWidget *W) {
        const QRect frame = W->frameGeometry(), client = W->geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    };
    if (Window->isVisible() && !margins(Window).isNull())
        return margins(Window);
    if (const QWidget *owner = Window->parentWidget())
        return margins(owner->window());
    return {};
}

void KeepWindowInside(QWidget *Window, const QList<QRect> &Areas)
{
    const QMargins margins = WindowFrameMargins(Window);
    // pos() is where the frame starts; size() is the client area inside it.
    const QRect frame(Window->pos(), Window->size().grownBy(margins));
    const QRect placed = KeepFrameInside(frame, Areas);
    if (placed.size() != frame.size())
        Window->resize(placed.size().shrunkBy(margins));
    if (placed.topLeft() != frame.topLeft())
        Window->move(placed.topLeft());
}

void KeepWindowOnScreen(QWidget *Window)
{
    KeepWindowInside(Window, AvailableScreenAreas());
}

void CentreWindowOn(QWidget *Window, const QWidget *Owner)
{
    if (Owner) {
        const QMargins margins = WindowFrameMargins(Window);
        QRect frame(Window->pos(), Window->size().grownBy(margins));
        frame.moveCenter(Owner->window()->frameGeometry().center());
        Window->move(frame.topLeft());
    }
    KeepWindowOnScreen(Window);
}
