#include "ui/kit/window_layout.h"

#include <algorithm>

using namespace qv;

namespace {

// The dials' numbers stay readable down to this client size.
constexpr QSize kSmallestInstruments(300, 150);
// The grip along the bottom of a window the user may resize (openbox's).
constexpr int kResizeGrip = 5;

// One title bar.
int cascadeStep(const QMargins& frame) {
  return std::max(frame.top(), 24);
}

// The client area whose frame has its top left corner at the point.
QRect clientAt(QPoint frameTopLeft, QSize client, const QMargins& frame) {
  return QRect(frameTopLeft + QPoint(frame.left(), frame.top()), client);
}

QRect frameOf(const QRect& client, const QMargins& frame) {
  return client.marginsAdded(frame);
}

QRect titleBarOf(const QRect& outer, const QMargins& frame) {
  return {outer.left(), outer.top(), outer.width(), frame.top()};
}

// The frames of the six child windows, by kind.
struct Frames {
  QRect of[kChildWindowCount];
  QRect& operator[](ChildKind kind) { return of[static_cast<int>(kind)]; }
  const QRect& operator[](ChildKind kind) const { return of[static_cast<int>(kind)]; }
};

// The instruments keep their height at half their width: the largest, up to
// the first size, whose frame fits the room.
QSize instrumentsFitting(QSize room, const QMargins& frame) {
  const QSize client = room.shrunkBy(frame);
  const int height =
      std::min({ChildInfo(ChildKind::Dev).firstSize.height(), client.height(), client.width() / 2});
  return QSize(2 * height, height).grownBy(frame);
}

QSize graphsFitting(QSize room, const QMargins& frame) {
  return ChildInfo(ChildKind::Gra).firstSize.boundedTo(room.shrunkBy(frame)).grownBy(frame);
}

// Two frames of one size from the corner on, the second below the first or
// right of it.
void stackDown(Frames& frames, ChildKind first, ChildKind second, QPoint corner, QSize outer) {
  frames[first] = QRect(corner, outer);
  frames[second] = QRect(corner + QPoint(0, outer.height()), outer);
}

void sideBySide(Frames& frames, ChildKind first, ChildKind second, QPoint corner, QSize outer) {
  frames[first] = QRect(corner, outer);
  frames[second] = QRect(corner + QPoint(outer.width(), 0), outer);
}

// The room right of the main window's frame and below it, to the screen's
// edges.
QRect roomRight(const QRect& main, const QRect& available) {
  return QRect(QPoint(main.right() + 1, main.top()), available.bottomRight());
}

QRect roomBelow(const QRect& main, const QRect& available) {
  return QRect(QPoint(main.left(), main.bottom() + 1), available.bottomRight());
}

// Two windows of a sort with a title bar kept free, the largest frame of
// theirs a room holds, and their smallest client size.
struct Pair {
  ChildKind first;
  ChildKind second;
  QSize (*fitting)(QSize room, const QMargins& frame);
  QSize smallest;
};
const Pair kInstruments{ChildKind::Dev, ChildKind::Dev2, instrumentsFitting, kSmallestInstruments};
const Pair kGraphs{ChildKind::Gra, ChildKind::Gra2, graphsFitting, kSmallestGraphs};
const Pair kPairs[] = {kInstruments, kGraphs};

// One pair right of the main window, one below the other; the other pair
// below it, side by side. The pair below spreads over the screen's width
// when the pair beside stays level with the main window; it keeps under the
// main window when the pair beside runs down the screen.
Frames besideAndBelow(const QRect& main, const QRect& available, const QMargins& frame,
                      const Pair& beside, const Pair& below, bool belowSpreads) {
  const QRect right = roomRight(main, available);
  const QRect under = roomBelow(main, available);
  const int besideHeight = belowSpreads ? main.height() : right.height();
  const int belowWidth = belowSpreads ? under.width() : main.width();
  Frames frames;
  stackDown(frames, beside.first, beside.second, right.topLeft(),
            beside.fitting({right.width(), besideHeight / 2}, frame));
  sideBySide(frames, below.first, below.second, under.topLeft(),
             below.fitting({belowWidth / 2, under.height()}, frame));
  return frames;
}

// Every window of the pairs on the screen, clear of the others, at a size
// that shows what it holds.
bool fits(const Frames& frames, const QRect& main, const QRect& available, const QMargins& frame) {
  QList<QRect> placed{main};
  for (const Pair& pair : kPairs) {
    for (const ChildKind kind : {pair.first, pair.second}) {
      const QRect outer = frames[kind];
      const QSize client = outer.size().shrunkBy(frame);
      if (!available.contains(outer) || client.width() < pair.smallest.width() ||
          client.height() < pair.smallest.height())
        return false;
      for (const QRect& other : placed) {
        if (outer.intersects(other))
          return false;
      }
      placed << outer;
    }
  }
  return true;
}

// A screen too small: the pairs at their smallest, moved onto it.
Frames smallestOnScreen(Frames frames, const QRect& available, const QMargins& frame) {
  for (const Pair& pair : kPairs) {
    for (const ChildKind kind : {pair.first, pair.second}) {
      QRect& outer = frames[kind];
      const QSize client = outer.size().shrunkBy(frame).expandedTo(pair.smallest);
      outer =
          frameOf(KeptOnScreen(clientAt(outer.topLeft(), client, frame), available, frame), frame);
    }
  }
  return frames;
}

// The corners worth trying for a frame of this size: against the screen's
// edges and every placed frame's edges and title bar, on the screen.
QList<int> edgesFor(int length, int first, int last, const QList<int>& edges) {
  QList<int> starts{first, last + 1 - length};
  for (const int edge : edges)
    starts << edge << edge - length;
  for (int& start : starts)
    start = std::clamp(start, first, std::max(first, last + 1 - length));
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  return starts;
}

// Where a window beneath the others covers the least of them, clear of the
// bars kept free; the first such place from the top left among equals.
QRect leastCovering(QSize outer, const QList<QRect>& bars, const QList<QRect>& placed,
                    const QRect& available) {
  QList<int> xEdges;
  QList<int> yEdges;
  for (const QRect& other : placed) {
    xEdges << other.left() << other.right() + 1;
    yEdges << other.top() << other.bottom() + 1;
  }
  for (const QRect& bar : bars)
    yEdges << bar.bottom() + 1;
  QRect best;
  qint64 bestCost = -1;
  bool bestClear = false;
  for (const int y : edgesFor(outer.height(), available.top(), available.bottom(), yEdges)) {
    for (const int x : edgesFor(outer.width(), available.left(), available.right(), xEdges)) {
      const QRect candidate(QPoint(x, y), outer);
      const bool clear = std::none_of(bars.begin(), bars.end(),
                                      [&](const QRect& bar) { return candidate.intersects(bar); });
      const qint64 cost = CoveredArea(candidate, placed);
      if (bestCost < 0 || (clear && !bestClear) || (clear == bestClear && cost < bestCost)) {
        best = candidate;
        bestCost = cost;
        bestClear = clear;
      }
    }
  }
  return best;
}

}  // namespace

QMargins ResizableFrameGuess(const QMargins& fixedFrame) {
  QMargins frame = fixedFrame;
  frame.setBottom(std::max(frame.bottom(), kResizeGrip));
  return frame;
}

QRect KeptOnScreen(const QRect& client, const QRect& available, const QMargins& frame) {
  const QSize room = available.marginsRemoved(frame).size();
  const QSize size(std::min(client.width(), room.width()),
                   std::min(client.height(), room.height()));
  QRect outer = frameOf(QRect(client.topLeft(), size), frame);
  outer.moveLeft(std::clamp(outer.left(), available.left(), available.right() + 1 - outer.width()));
  outer.moveTop(std::clamp(outer.top(), available.top(), available.bottom() + 1 - outer.height()));
  return outer.marginsRemoved(frame);
}

qint64 CoveredArea(const QRect& frame, const QList<QRect>& others) {
  qint64 area = 0;
  for (const QRect& other : others) {
    const QRect common = frame.intersected(other);
    area += qint64(common.width()) * common.height();
  }
  return area;
}

QRect StandardMainFrame(QSize mainFrameSize, const QRect& available) {
  return QRect(available.topLeft(), mainFrameSize);
}

bool PlacedBeneath(ChildKind kind) {
  return std::none_of(std::begin(kPairs), std::end(kPairs), [kind](const Pair& pair) {
    return kind == pair.first || kind == pair.second;
  });
}

StandardLayout ArrangeStandard(const QRect& mainFrame, int mainHead, const QRect& available,
                               const QMargins& childFrame) {
  Frames frames = besideAndBelow(mainFrame, available, childFrame, kInstruments, kGraphs, true);
  if (!fits(frames, mainFrame, available, childFrame)) {
    frames = besideAndBelow(mainFrame, available, childFrame, kGraphs, kInstruments, false);
    if (!fits(frames, mainFrame, available, childFrame))
      frames = smallestOnScreen(frames, available, childFrame);
  }
  QList<QRect> placed{mainFrame};
  QList<QRect> bars{QRect(mainFrame.topLeft(), QSize(mainFrame.width(), mainHead))};
  for (const ChildWindowInfo& info : kChildWindows) {
    if (!PlacedBeneath(info.kind)) {
      placed << frames[info.kind];
      bars << titleBarOf(frames[info.kind], childFrame);
    }
  }
  for (const ChildWindowInfo& info : kChildWindows) {
    if (!PlacedBeneath(info.kind))
      continue;
    const QSize outer = info.firstSize.grownBy(childFrame).boundedTo(available.size());
    frames[info.kind] = leastCovering(outer, bars, placed, available);
    placed << frames[info.kind];
  }
  StandardLayout layout;
  for (int i = 0; i < kChildWindowCount; ++i)
    layout.children[i] = frames.of[i].marginsRemoved(childFrame);
  return layout;
}

QRect CascadePlace(int n, QSize client, const QRect& available, const QMargins& frame) {
  const int step = cascadeStep(frame);
  const QPoint corner = available.topLeft() + QPoint(n * step, n * step);
  return KeptOnScreen(clientAt(corner, client, frame), available, frame);
}

QRect FreeWindowPlace(int n, QSize client, const QRect& available, const QMargins& frame) {
  const QSize outer = client.grownBy(frame);
  const QPoint centred = available.center() - QPoint(outer.width() / 2, outer.height() / 2);
  const int step = cascadeStep(frame);
  return KeptOnScreen(clientAt(centred + QPoint(n * step, n * step), client, frame), available,
                      frame);
}
