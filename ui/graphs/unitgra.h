#pragma once

#include <QList>
#include <array>
#include <optional>

#include "ui/graphs/graph_tables.h"
#include "ui/graphs/run_source.h"
#include "ui/graphs/series_reduction.h"
#include "ui/kit/child_window.h"
#include "ui/kit/printing.h"

class GraphChartView;
class QAction;
struct PlotClick;
class QLabel;
class QLineSeries;
class QPainter;
class QValueAxis;

// Nine charts of samples in a 3 x 3 grid, one of them enlarged on a click:
// the live graphs of a channel (0 or 1), or runs read back from their files,
// overlaid with times from each run's start.
class TFormGra : public ChildWindow, public Printable {
  Q_OBJECT

  // The window's parts are found by their names (object names) from outside:
  // Chart1..Chart9 in the order of kGraphCharts, each owning the series of
  // its quantities (named as in kGraphQuantities, the runs' in their order);
  // "legend", the files' names in their colours above the charts when there
  // are several runs; "notice", what was wrong with the files (damaged
  // lines, cut short), hidden when nothing was; and Timer1, whose every tick
  // shows the samples.
 public:
  // One of the "Вид" windows.
  explicit TFormGra(int channel, QWidget* parent = nullptr);
  // A window of its own beside them; several runs each take a colour and the
  // legend names their files.
  explicit TFormGra(QList<qv::LoadedRun> runs, QWidget* parent = nullptr);

  QString documentName() const override;
  QPageLayout::Orientation pageOrientation() const override { return QPageLayout::Landscape; }
  // The charts as they are shown, filling one page under a heading naming
  // the runs and their starts or the channel.
  void print(QPrinter& printer) override;

 protected:
  void tick() override;
  void closing() override;
  void resizeEvent(QResizeEvent* event) override;

 private slots:
  void LayoutCharts();
  void Chart1Click(int chart);
  void Chart1DblClick();
  // The point report of a sample of a run.
  void Chart1ClickSeries(int sample, int run = 0);
  // Shows the samples in every visible chart that shows fewer; every tick
  // does this.
  void refreshSeries();
  // "Экспорт в CSV..." of a run; of a channel, its current or last run.
  void exportCsv(int run);

 private:
  // A series of a quantity of a run.
  struct Line {
    QLineSeries* series;
    int run;
    int quantity;
  };

  void build();
  void buildChart(int index);
  void buildSeries(int run, int quantity);
  void buildHeader();
  void buildActions();
  QColor lineColour(int run, int quantity) const;
  int paintHeading(QPainter& painter, const QRect& page) const;
  // Where the charts go: below the header.
  int headerHeight() const;
  int& zoomedChart();
  void refillChart(int chart, int count);
  // Draws the shown samples reduced to the chart's pixel columns, again
  // while that changes the plot area.
  void drawChart(int chart);
  void drawOnce(int chart);
  // Whether the lines were reduced for the plot area as it is.
  bool drawnForPlot(int chart) const;
  // A run as a chart shows it: a channel's samples up to the chart's count.
  qv::RunSeries shownRun(int chart, int run) const;
  // The time span of the samples a chart shows.
  ValueRange shownTimes(int chart) const;
  void fitAxisTitle(int chart, int chartHeight);
  // The span of every sample of the chart's series.
  ValueRange chartValueRange(int chart) const;
  // Each line given its points, where they change what it draws.
  void replacePoints(int chart, const QList<QList<QPointF>>& points, bool rescaled);
  // The plot area, or before the first layout the chart's width.
  QRectF plotArea(int chart) const;
  // The axes' scales for the samples now shown, steady while they fit.
  void rescale(int chart, const QRectF& area);
  ColumnGrid columnGrid(int chart) const;
  // The time and value under the crosshair, in the chart's formats.
  QString readout(int chart, QPointF place) const;
  // The run and sample nearest in time to a click, of the line nearest to
  // it; nothing when the chart shows no sample.
  std::optional<std::pair<int, int>> sampleAt(int chart, const PlotClick& click) const;
  void printCharts(QPainter& painter, const QRect& room);

  const RunSource source_;
  int ownZoomedChart_ = qv::kNoZoomedChart;  // a channel keeps its own in its record
  std::array<GraphChartView*, kChartCount> charts_{};
  std::array<QValueAxis*, kChartCount> timeAxes_{};
  std::array<QValueAxis*, kChartCount> valueAxes_{};
  QList<Line> lines_;
  QWidget* header_ = nullptr;
  QWidget* legend_ = nullptr;
  QLabel* notice_ = nullptr;
  QAction* exportAction_ = nullptr;  // a channel's, enabled while it has samples
  // The sample count each chart shows; -1 before its first filling.
  std::array<int, kChartCount> shownCounts_;
  // The pixel columns each chart's series were reduced to.
  std::array<ColumnGrid, kChartCount> drawnGrids_{};
  std::array<double, kChartCount> drawnHeights_{};
  std::array<bool, kChartCount> drawing_{};
  // What each chart's axes show.
  std::array<std::optional<AxisScale>, kChartCount> timeScales_{};
  std::array<std::optional<AxisScale>, kChartCount> valueScales_{};
};
