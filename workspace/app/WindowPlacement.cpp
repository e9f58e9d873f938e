#include "workspace/app/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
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

namespace {

// The frame the window system has put around a shown window; none before it has.
QMargins OwnFrameMargins(const QWidget *W)
{
    if (!W->isVisible())
        return {};
    const QRect frame = W->frameGeometry(), client = W->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// Watches a window until the window manager has framed it, then keeps the whole frame inside the areas
// once: until then its size was a guess, and a placement made with the guess may have put the title bar
// above the screen or the bottom edge below it. A window manager that keeps the client area where it was
// asked for sends no event when it adds the frame around it, so the frame is also looked for at short
// intervals while the window is shown.
class TFramedWatcher : public QObject
{
public:
    static inline const QString Name = QStringLiteral("wfFramedWatcher");
    // How long after the window is shown a frame may still come. A window system that frames nothing
    // ends the watch then, so that later moves of the user's are never undone.
    static constexpr int WatchMilliseconds = 5000;
    static constexpr int LookMilliseconds = 25;

    TFramedWatcher(QWidget *Window, const QList<QRect> &Areas) : QObject(Window), FWindow(Window), FAreas(Areas)
    {
        setObjectName(Name);
        FLook.setInterval(LookMilliseconds);
        connect(&FLook, &QTimer::timeout, this, [this] {
            FLooked += LookMilliseconds;
            if (!check() && FLooked >= WatchMilliseconds)
                finish();
        });
        Window->installEventFilter(this);
        if (Window->isVisible())
            FLook.start();
    }

    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        const QEvent::Type type = Event->type();
        if (Watched == FWindow && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)) {
            if (type == QEvent::Show && !FLook.isActive())
                FLook.start();
            check();
        }
        return false;
    }

private:
    // Once the frame is known: places the window with it and ends the watch.
    bool check()
    {
        if (FDone || !FWindow->isVisible() || OwnFrameMargins(FWindow).isNull())
            return false;
        finish();
        // The window manager places maximised and full-screen windows itself.
        if (!(FWindow->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            KeepWindowInside(FWindow, FAreas);
        return true;
    }
    void finish()
    {
        FDone = true;
        FLook.stop();
        FWindow->removeEventFilter(this);
        setObjectName(QString());
        deleteLater();
    }

    QWidget *FWindow;
    QList<QRect> FAreas;
    QTimer FLook;
    int FLooked = 0;
    bool FDone = false;
};

} // namespace

QMargins WindowFrameMargins(const QWidget *Window)
{
    if (Window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    QMargins margins = OwnFrameMargins(Window);
    if (margins.isNull())
        if (const QWidget *owner = Window->parentWidget())
            margins = OwnFrameMargins(owner->window());
    // The window manager gives every window of the program the same decoration: a window shown now is
    // the best guess for one that has no frame yet and no owner.
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (!margins.isNull())
            break;
        if (other != Window && !(other->windowFlags() & Qt::FramelessWindowHint) &&
            (other->windowType() == Qt::Window || other->windowType() == Qt::Dialog))
            margins = OwnFrameMargins(other);
    }
    return margins;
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
    // A window not framed yet is checked again once it is, with the frame it really has.
    if (OwnFrameMargins(Window).isNull() && !(Window->windowFlags() & Qt::FramelessWindowHint) &&
        !Window->findChild<QObject *>(TFramedWatcher::Name, Qt::FindDirectChildrenOnly))
        new TFramedWatcher(Window, Areas);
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
