#include <gtest/gtest.h>

#include "ui/kit/window_layout.h"

#include <algorithm>

using namespace qv;

namespace {

const QMargins kFrame(1, 20, 1, 1);  // a title bar and thin borders
const QRect kScreen(0, 0, 1600, 1000);

TEST(WindowLayout, KeptOnScreenMovesInAndShrinksOnlyWhenNeeded) {
  const struct Case {
    const char* what;
    QRect client;
    QRect kept;
  } cases[] = {
      {"inside stays", {200, 150, 400, 300}, {200, 150, 400, 300}},
      {"past the right edge moves left", {1500, 150, 400, 300}, {1199, 150, 400, 300}},
      {"above the top keeps its title bar on the screen",
       {200, -50, 400, 300},
       {200, 20, 400, 300}},
      {"too big shrinks to the screen", {0, 0, 2000, 1200}, {1, 20, 1598, 979}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeptOnScreen(c.client, kScreen, kFrame), c.kept) << c.what;
}

// What openbox adds: a fixed-size main window of 800 x 518 gets a title bar
// and thin borders, a window the user may resize a grip along its bottom too.
const QSize kMainFrameSize(802, 539);
const int kMainHead = 42;  // its title bar and menu
const QMargins kChildFrame(1, 20, 1, 5);

constexpr ChildKind kTitledKinds[] = {ChildKind::Dev, ChildKind::Dev2, ChildKind::Gra,
                                      ChildKind::Gra2};

// The main window and the six in the standard arrangement, as frames; the
// main window first.
QList<QRect> standardFrames(const QRect& screen) {
  const QRect main = StandardMainFrame(kMainFrameSize, screen);
  const StandardLayout layout = ArrangeStandard(main, kMainHead, screen, kChildFrame);
  QList<QRect> frames{main};
  for (const ChildWindowInfo& info : kChildWindows)
    frames << layout.place(info.kind).marginsAdded(kChildFrame);
  return frames;
}

QRect frameOf(const QList<QRect>& frames, ChildKind kind) {
  return frames[1 + static_cast<int>(kind)];
}

QList<QRect> titledFrames(const QList<QRect>& frames) {
  QList<QRect> titled{frames.first()};
  for (const ChildKind kind : kTitledKinds)
    titled << frameOf(frames, kind);
  return titled;
}

// The bars kept free: the main window's head and the others' title bars.
QList<QRect> freeBars(const QList<QRect>& titled) {
  QList<QRect> bars;
  for (const QRect& frame : titled)
    bars << QRect(frame.left(), frame.top(), frame.width(), kChildFrame.top());
  bars.first().setHeight(kMainHead);
  return bars;
}

bool clearOfBars(const QRect& frame, const QList<QRect>& titled) {
  const QList<QRect> bars = freeBars(titled);
  for (int i = 0; i < titled.size(); ++i) {
    if (titled[i] != frame && frame.intersects(bars[i]))
      return false;
  }
  return true;
}

const struct Screen {
  const char* name;
  QRect available;
  bool roomy;  // the main window, the instruments and the graphs clear of one another
} kScreens[] = {
    {"1366 x 768", {0, 0, 1366, 768}, false},
    {"1366 x 768 below a panel", {0, 28, 1366, 740}, false},
    {"1600 x 1000", {0, 0, 1600, 1000}, true},
    {"1920 x 1080", {0, 0, 1920, 1080}, true},
};

TEST(StandardLayout, EveryWindowOnTheScreenAndEveryTitleBarFree) {
  for (const Screen& screen : kScreens) {
    const QList<QRect> frames = standardFrames(screen.available);
    const QList<QRect> titled = titledFrames(frames);
    for (int i = 0; i < frames.size(); ++i) {
      EXPECT_TRUE(screen.available.contains(frames[i])) << screen.name << " window " << i;
      EXPECT_TRUE(clearOfBars(frames[i], titled)) << screen.name << " window " << i;
    }
    for (const ChildKind kind : {ChildKind::Gra, ChildKind::Gra2}) {
      const QSize graphs = frameOf(frames, kind).marginsRemoved(kChildFrame).size();
      EXPECT_GE(graphs.width(), kSmallestGraphs.width()) << screen.name;
      EXPECT_GE(graphs.height(), kSmallestGraphs.height()) << screen.name;
    }
    // The instruments keep their height at half their width: the window
    // would change a place of another shape.
    for (const ChildKind kind : {ChildKind::Dev, ChildKind::Dev2}) {
      const QSize dials = frameOf(frames, kind).marginsRemoved(kChildFrame).size();
      EXPECT_EQ(dials.height(), dials.width() / 2) << screen.name;
    }
    if (!screen.roomy)
      continue;
    for (int i = 0; i < titled.size(); ++i) {
      for (int j = i + 1; j < titled.size(); ++j)
        EXPECT_FALSE(titled[i].intersects(titled[j])) << screen.name << " " << i << " " << j;
    }
  }
}

TEST(StandardLayout, WhereTheScreenHasRoomEveryWindowKeepsItsFirstSize) {
  const QList<QRect> frames = standardFrames({0, 0, 1920, 1080});
  for (const ChildWindowInfo& info : kChildWindows)
    EXPECT_EQ(frameOf(frames, info.kind).marginsRemoved(kChildFrame).size(), info.firstSize)
        << info.menuItem;
  // The memory window finds a place that covers nothing.
  QList<QRect> others = frames;
  others.removeOne(frameOf(frames, ChildKind::Mem));
  EXPECT_EQ(CoveredArea(frameOf(frames, ChildKind::Mem), others), 0);
}

// No place on a fine grid, clear of the bars kept free, covers less of the
// windows placed before than the memory window's and the macro editor's.
TEST(StandardLayout, TheWindowsBeneathCoverTheLeast) {
  for (const Screen& screen : kScreens) {
    const QList<QRect> frames = standardFrames(screen.available);
    const QList<QRect> titled = titledFrames(frames);
    QList<QRect> placed = titled;
    for (const ChildKind kind : {ChildKind::Mem, ChildKind::Qvml}) {
      const QRect chosen = frameOf(frames, kind);
      const qint64 cost = CoveredArea(chosen, placed);
      const QRect& a = screen.available;
      for (int y = a.top(); y + chosen.height() <= a.bottom() + 1; y += 4) {
        for (int x = a.left(); x + chosen.width() <= a.right() + 1; x += 4) {
          const QRect other(QPoint(x, y), chosen.size());
          if (clearOfBars(other, titled)) {
            ASSERT_GE(CoveredArea(other, placed), cost) << screen.name << " " << x << "," << y;
          }
        }
      }
      placed << chosen;
    }
  }
}

TEST(StandardLayout, EveryWindowStaysOnASmallScreen) {
  const QRect small(0, 0, 1024, 600);
  for (const QRect& frame : standardFrames(small))
    EXPECT_TRUE(small.contains(frame)) << frame.x() << "," << frame.y();
}

TEST(WindowLayout, CascadeStepsByATitleBar) {
  const QRect first = CascadePlace(0, {400, 300}, kScreen, kFrame);
  const QRect second = CascadePlace(1, {400, 300}, kScreen, kFrame);
  EXPECT_EQ(first.topLeft(), QPoint(1, 20));
  EXPECT_EQ(second.topLeft() - first.topLeft(), QPoint(24, 24));
  EXPECT_TRUE(kScreen.contains(CascadePlace(60, {400, 300}, kScreen, kFrame).marginsAdded(kFrame)));
}

}  // namespace
