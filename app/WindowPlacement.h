#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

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

// Where a frame of frameSize whose top-left corner should be at wanted goes: moved as little as
// needed to lie wholly inside available; a frame larger than available keeps its top-left corner
// (and so its title bar) on it. Screen coordinates.
[[nodiscard]] QPoint keptOnScreen(QPoint wanted, QSize frameSize, const QRect& available);

// Moves window, a top-level not yet shown, so that its frame's top-left corner is at wanted, kept
// inside the available area of the screen that holds wanted (the primary screen when none does).
// The frame is estimated as placeCentred does, else from the style's title bar and border.
void placeOnScreen(QWidget* window, QPoint wanted);

// The main window's place (its frame's top-left corner) as remembered in Orbitest's config folder
// ("window.json": {"x": 198, "y": 112}); nullopt when none is remembered or it cannot be read.
[[nodiscard]] std::optional<QPoint> rememberedWindowPlace();
// Remembers place for the next run. A place that cannot be stored is left unremembered without a
// word: it only spares the user a move.
void rememberWindowPlace(QPoint place);

} // namespace orbitest
