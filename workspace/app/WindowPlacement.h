#pragma once
// Keeps windows where the user can reach them. Every window that is centred on its owner or put back where
// it was last time goes through here, so that none opens with its title bar above the screen or beyond
// its edge: a stored placement may come from another screen layout, and a window centred on a smaller
// owner may stick out on every side.

#include <QList>
#include <QMargins>
#include <QRect>

class QWidget;

// Where a window whose frame is Frame goes so that all of it lies in one of Areas (the screens' usable
// areas): the area it overlaps most, or the nearest when it overlaps none. A frame larger than the area
// is cut to it; a frame already inside stays where it is. Without areas the frame is left as it is.
QRect KeepFrameInside(const QRect &Frame, const QList<QRect> &Areas);

// The usable areas of the screens (without panels and docks).
QList<QRect> AvailableScreenAreas();

// The width of the frame the window system puts around Window: its own once it is shown and framed,
// else that of its owner's window, else that of another window shown now (the best guesses before the
// window has a frame of its own), else none. None for a window without a frame.
QMargins WindowFrameMargins(const QWidget *Window);

// Moves Window, and shrinks it when it is larger, so that its frame lies inside Areas. The window manager
// frames a window only once it is shown, and may place it again after that; so a window not framed yet
// is watched from its showing until the window manager has settled it, and every placement meanwhile is
// checked with the frame the window really has.
void KeepWindowInside(QWidget *Window, const QList<QRect> &Areas);
void KeepWindowOnScreen(QWidget *Window);

// Centres Window on Owner's window and keeps it on the screen.
void CentreWindowOn(QWidget *Window, const QWidget *Owner);
