#include "workspace/app/WindowPlacement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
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

// The frame the window system has put around a shown window; none before it has. Asked of the window
// system each time: the widget keeps the frame it was told of at its last move or resize, and one told
// before the window manager had framed the window can be the window's own outline, narrower than the
// window itself, which no frame is.
QMargins OwnFrameMargins(const QWidget *W)
{
    if (!W->isVisible())
        return {};
    QMargins margins;
    if (const QWindow *handle = W->windowHandle()) {
        margins = handle->frameMargins();
    } else {
        const QRect frame = W->frameGeometry(), client = W->geometry();
        margins = QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    }
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return {};
    return margins;
}

// The client area of a window as the window system has it.
QRect ClientArea(const QWidget *W)
{
    const QWindow *handle = W->windowHandle();
    return handle && W->isVisible() ? handle->geometry() : W->geometry();
}

// Watches a window from its showing until the window manager has settled it, and keeps its whole frame
// inside the areas meanwhile. Until the window manager has framed the window its frame was a guess, and
// a placement made with the guess may have put the title bar above the screen or the bottom edge below
// it; and a window manager may place the window again after it has reported the frame (openbox, now and
// then, puts the client area at the screen's corner, the title bar above the screen). So every placement
// seen during the watch is checked with the frame the window really has. The window counts as settled
// once it is framed and neither its frame nor its place has changed for a moment; the watch ends then,
// so that the user's own moves afterwards are never undone. A window manager that keeps the client area
// where it was asked for sends no event when it adds the frame around it, so the frame is also looked
// for at short intervals while the window is shown.
class TFramedWatcher : public QObject
{
public:
    static inline const QString Name = QStringLiteral("wfFramedWatcher");
    // How long after the window is shown the watch lasts at most. A window system that frames nothing,
    // or a window manager that keeps moving the window, ends the watch then.
    static constexpr int WatchMilliseconds = 5000;
    // How long a framed window keeps its frame and place unchanged before it counts as settled.
    static constexpr int SettledMilliseconds = 500;
    static constexpr int LookMilliseconds = 25;

    TFramedWatcher(QWidget *Window, const QList<QRect> &Areas) : QObject(Window), FWindow(Window), FAreas(Areas)
    {
        setObjectName(Name);
        FLook.setInterval(LookMilliseconds);
        connect(&FLook, &QTimer::timeout, this, [this] {
            FLooked += LookMilliseconds;
            check();
            if (FLooked >= WatchMilliseconds || (FFramed && FUnchanged.elapsed() >= SettledMilliseconds))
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
    // Once the frame is known: notes whether the frame or the place changed, and keeps the frame inside.
    void check()
    {
        if (FDone || !FWindow->isVisible() || OwnFrameMargins(FWindow).isNull())
            return;
        const QRect frame = ClientArea(FWindow).marginsAdded(OwnFrameMargins(FWindow));
        if (!FFramed || frame != FFrame) {
            FFramed = true;
            FFrame = frame;
            FUnchanged.start();
        }
        // The window manager places maximised and full-screen windows itself.
        if (!(FWindow->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            KeepWindowInside(FWindow, FAreas);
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
    bool FFramed = false;   // the window manager has framed the window
    QRect FFrame;           // the frame last seen
    QElapsedTimer FUnchanged; // since the frame last changed
    bool FDone = false;
};

// Puts Window's frame, of the width Margins, at Point. Before the window exists, a place given to the
// widget is its frame's, and the window manager puts the frame there when it frames the window. Once it
// exists, the widget turns a place into one for its client area with the frame it was last told of,
// none before the window manager has framed it, which put the client area at Point and the title bar
// above it; so the client area is placed, inside the frame the window has or is expected to have.
void PlaceFrame(QWidget *Window, const QPoint &Point, const QMargins &Margins)
{
    if (!Window->testAttribute(Qt::WA_WState_Created))
        Window->move(Point);
    else
        Window->setGeometry(QRect(Point + QPoint(Margins.left(), Margins.top()), Window->size()));
}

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
    // A framed window: its frame around the client area where the window system has it. Before that,
    // pos() is where the frame is to start, and size() the client area inside it.
    const bool framed = Window->windowHandle() && !OwnFrameMargins(Window).isNull();
    const QRect frame = framed ? ClientArea(Window).marginsAdded(margins) : QRect(Window->pos(), Window->size().grownBy(margins));
    const QRect placed = KeepFrameInside(frame, Areas);
    if (placed.size() != frame.size())
        Window->resize(placed.size().shrunkBy(margins));
    if (placed.topLeft() != frame.topLeft())
        PlaceFrame(Window, placed.topLeft(), margins);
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
        PlaceFrame(Window, frame.topLeft(), margins);
    }
    KeepWindowOnScreen(Window);
}
