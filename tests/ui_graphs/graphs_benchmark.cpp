// Prints how long the graphs window takes with full series: building it,
// refilling after a new sample, painting the grid and a zoomed chart, and
// following the mouse with the crosshair.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QMouseEvent>
#include <cstdio>

#include "acquisition/live_updates.h"
#include "acquisition/shared_state.h"
#include "common/settings_record.h"
#include "tests/ui_graphs/benchmark_samples.h"
#include "ui/graphs/graph_chart_view.h"
#include "ui/graphs/graph_tables.h"
#include "ui/graphs/unitgra.h"

using namespace qv;

namespace {

// Looks the chart up by the object name that kGraphCharts gives for that index; findChild yields
// nullptr when no child bears the name.
GraphChartView* chartOf(const TFormGra& window, int chart) {
  return window.findChild<GraphChartView*>(QLatin1String(kGraphCharts[chart].name));
}

// A sample was recorded: the window refills as it does after a poll.
void sampleRecorded() {
  // The time of this emit covers only the slots that run during it; a repaint they post waits for
  // the next processEvents, which main times on its own.
  emit Live().measured();
}

template <typename F>
double milliseconds(F&& f) {
  QElapsedTimer timer;
  timer.start();
  f();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is used so no display is needed, but a platform already set in the
  // environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InitSharedState();
  Settings.GraPos = QStringLiteral("0,0,900,540");
  // Two samples short of capacity, so the later fills at capacity minus one and at capacity each
  // add exactly one sample.
  FillBenchmarkSamples(ChannelData[0], kSeriesCapacity - 2);

  TFormGra* window = nullptr;
  std::printf("build with %d samples: %.1f ms\n", ChannelData[0].Count,
              milliseconds([&] { window = new TFormGra(0); }));
  window->show();
  std::printf("show and lay out: %.1f ms\n", milliseconds([] { QApplication::processEvents(); }));
  std::printf("paint grid: %.1f ms\n", milliseconds([&] { window->grab(); }));
  std::printf("refill, Count unchanged: %.3f ms\n", milliseconds([&] { sampleRecorded(); }));
  FillBenchmarkSamples(ChannelData[0], kSeriesCapacity - 1);
  std::printf("refill after one sample more: %.1f ms\n", milliseconds([&] { sampleRecorded(); }));
  std::printf("pending events (the repaint) after it: %.1f ms\n",
              milliseconds([] { QApplication::processEvents(); }));
  std::printf("paint grid again: %.1f ms\n", milliseconds([&] { window->grab(); }));
  std::printf("zoom and paint: %.1f ms\n", milliseconds([&] {
                // Chart 2 is zoomed by emitting its clicked signal directly, and grab then paints
                // the window in that state.
                emit chartOf(*window, 2)->clicked();
                window->grab();
              }));
  FillBenchmarkSamples(ChannelData[0], kSeriesCapacity);
  std::printf("zoomed refill after one sample more: %.1f ms\n",
              milliseconds([&] { sampleRecorded(); }));
  std::printf("back to the grid, eight charts catching up, and paint: %.1f ms\n", milliseconds([&] {
                // The double-click signal returns to the grid, and the time includes the other
                // charts taking in the sample added while one chart was zoomed.
                emit chartOf(*window, 2)->doubleClicked();
                window->grab();
              }));
  GraphChartView* chart = chartOf(*window, 2);
  std::printf("crosshair under the mouse: %.2f ms\n", milliseconds([&] {
                // sendEvent delivers the move synchronously to the viewport at the chart's centre,
                // so the time covers the crosshair's handling of it.
                QMouseEvent move(QEvent::MouseMove, QPointF(chart->rect().center()),
                                 chart->mapToGlobal(QPointF(chart->rect().center())), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(chart->viewport(), &move);
              }));
  // The window is deleted while the QApplication still exists.
  delete window;
  return 0;
}
