#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

#include "ui/kit/child_kind.h"

// Where the child windows go when the user has not placed them, and the two
// arrangements of the "Окна" menu. Every rectangle is a client area unless
// its name says frame; a frame is what the window manager adds around a
// client area (title bar, borders).

// The frame a child window will get, guessed from the main window's before
// any child is shown: a window the user may resize can carry a grip along its
// bottom that a fixed-size one has not.
QMargins ResizableFrameGuess(const QMargins& fixedFrame);

// A client area moved (and shrunk when it is too big) so that its frame lies
// on the available area of the screen.
QRect KeptOnScreen(const QRect& client, const QRect& available, const QMargins& frame);

// How much of the other frames a frame covers, in pixels, counting twice
// where they overlap.
qint64 CoveredArea(const QRect& frame, const QList<QRect>& others);

// The main window's frame in the standard arrangement: the screen's top left
// corner, where the most room is left beside it and below it.
QRect StandardMainFrame(QSize mainFrameSize, const QRect& available);

// The memory window and the macro editor go beneath the others.
bool PlacedBeneath(ChildKind kind);

// The client areas of the six child windows in the standard arrangement
// around the main window's frame, whose head (title bar and menu) is
// mainHead high. Where the screen has room, the instruments stand right of
// the main window, one below the other, and the graphs below it, side by
// side; where it has not, the graphs take the column to its right and the
// instruments, made smaller, the strip below it. Neither the main window,
// the instruments nor the graphs cover one another, the main window's head
// or a title bar, and the graphs keep at least kSmallestGraphs; the memory
// window and the macro editor then go where they cover the least of the
// others, clear of those bars. On a screen too small for this every window
// still lies on it.
struct StandardLayout {
  QRect children[kChildWindowCount];
  QRect place(ChildKind kind) const { return children[static_cast<int>(kind)]; }
};
inline constexpr QSize kSmallestGraphs(500, 300);
StandardLayout ArrangeStandard(const QRect& mainFrame, int mainHead, const QRect& available,
                               const QMargins& childFrame);

// The n-th window (from 0) of a cascade from the screen's top left, each one
// a title bar lower and further right; on the screen.
QRect CascadePlace(int n, QSize client, const QRect& available, const QMargins& frame);

// The n-th (from 0) of the windows beside the six that are open: centred on
// the screen, each later one a title bar lower and further right; on the
// screen.
QRect FreeWindowPlace(int n, QSize client, const QRect& available, const QMargins& frame);
