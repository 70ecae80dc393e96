#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace orbitest {

// Where a top-level window goes: the client rectangle of size `size` centred on `centre`, moved
// so that with `frame` (the window manager's border and title bar) around it, it lies wholly
// inside `available`; a window larger than `available` less its frame is shrunk to fit. Screen
// coordinates throughout.
[[nodiscard]] QRect placedOnScreen(QSize size, QPoint centre, QMargins frame, const QRect& available);

// Places `window`, a top-level not yet shown, centred over the client area of `over` (nullptr:
// over the middle of its screen), with its frame on the screen. Call it before show(): a window
// that is moved once the window manager has it may be drawn in one place while its pop-ups
// (a combo box's list) open where the program last thought it was.
//
// The frame is not known before a window is shown; it is taken to be that of `over`, else of
// any window of the program already on screen, and none when no window manager draws one.
void placeCentred(QWidget* window, const QWidget* over);

} // namespace orbitest
