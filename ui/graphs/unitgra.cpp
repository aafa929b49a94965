#include "ui/graphs/unitgra.h"

#include <QAction>
#include <QBoxLayout>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QValueAxis>
#include <algorithm>
#include <optional>
#include <utility>

#include "acquisition/live_updates.h"
#include "common/text.h"
#include "ui/artwork/colours.h"
#include "ui/graphs/csv_export.h"
#include "ui/graphs/graph_chart_view.h"
#include "ui/graphs/graph_geometry.h"
#include "ui/graphs/point_report.h"
#include "ui/kit/report_window.h"

using namespace qv;

namespace {

constexpr int kFontPixels = 14;
// The value axis title runs along the plot's height; it shrinks to fit a
// small chart rather than lose its end.
constexpr int kLargestTitlePixels = 12;
constexpr int kSmallestTitlePixels = 8;
// What a chart's height holds besides its value axis title: the time axis,
// margins, and the room the title keeps at its ends.
constexpr int kBesideTitle = 40;

// Room a tick label needs along its axis, and the most ticks an axis takes.
constexpr double kPixelsPerTick = 30;
constexpr int kMostTicks = 4;
// Room a live chart keeps for what is still to come, as a fraction of what
// it shows: time goes on, values drift either way.
constexpr double kTimeHeadroom = 0.5;
constexpr double kValueHeadroom = 0.25;
// Drawings in a row while the axes' labels change the plot area; the
// labels settle at the second.
constexpr int kMostDrawings = 3;
// How far in time, in pixels, a click still takes a sample by its value.
constexpr double kClickPixels = 1;
// The time under the crosshair, finer than the axis' whole minutes.
constexpr const char* kReadoutTimeFormat = "0.00";

// Less spread than this many pixel rows in a column does not show.
constexpr double kFlatRows = 0.5;

// The legend and the notice above the charts of runs.
constexpr int kHeaderMargin = 3;
constexpr int kSwatchWidth = 24;
constexpr int kLegendSpacing = 12;

// A printed page's heading is this fraction of its height.
constexpr int kHeadingLines = 40;

QValueAxis* newAxis(const char* title, const char* numberFormat, bool titleShown) {
  auto* axis = new QValueAxis;
  QFont titleFont(QStringLiteral("Tahoma"));
  titleFont.setBold(true);
  titleFont.setPixelSize(kLargestTitlePixels);
  axis->setTitleFont(titleFont);
  axis->setTitleText(QString::fromUtf8(title));
  axis->setTitleVisible(titleShown);
  axis->setLabelFormat(AxisLabelFormat(numberFormat));
  return axis;
}

int tickCount(double length) {
  return std::clamp(static_cast<int>(length / kPixelsPerTick), 1, kMostTicks);
}

// Ticks on round values of the scale, labelled from its start.
void applyScale(QValueAxis* axis, const AxisScale& scale) {
  axis->setRange(scale.range.min, scale.range.max);
  if (scale.tickInterval > 0) {
    axis->setTickAnchor(0);
    axis->setTickInterval(scale.tickInterval);
    axis->setTickType(QValueAxis::TicksDynamic);
  } else {
    axis->setTickType(QValueAxis::TicksFixed);
  }
}

int titlePixelSize(QFont font, const QString& title, double room) {
  for (int pixels = kLargestTitlePixels; pixels > kSmallestTitlePixels; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).horizontalAdvance(title) <= room)
      return pixels;
  }
  return kSmallestTitlePixels;
}

}  // namespace

TFormGra::TFormGra(int channel, QWidget* parent)
    : ChildWindow(kGraphWindows[channel].kind, parent), source_(channel) {
  const GraphWindowInfo& info = kGraphWindows[channel];
  setWindowTitle(QString::fromUtf8(info.caption));
  // A zoom left by an earlier window named one of its charts, not ours.
  zoomedChart() = kNoZoomedChart;
  build();
  resize(info.designSize);
  refreshSeries();
  // A sample shows as soon as it is recorded.
  connect(&Live(), &LiveUpdates::measured, this, &TFormGra::refreshSeries);
}

TFormGra::TFormGra(QList<LoadedRun> runs, QWidget* parent)
    : ChildWindow(parent), source_(std::move(runs)) {
  QStringList names;
  for (int run = 0; run < source_.runCount(); ++run)
    names << source_.name(run);
  setWindowTitle(QStringLiteral("Графики: ") + names.join(QStringLiteral(", ")));
  build();
  refreshSeries();
}

void TFormGra::build() {
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(kFontPixels);
  setFont(font);
  for (int k = 0; k < kChartCount; ++k)
    buildChart(k);
  for (int run = 0; run < source_.runCount(); ++run) {
    for (int q = 0; q < kQuantityCount; ++q)
      buildSeries(run, q);
  }
  shownCounts_.fill(-1);
  buildHeader();
  buildActions();
}

void TFormGra::buildChart(int index) {
  const GraphChartInfo& info = kGraphCharts[index];
  auto* view = new GraphChartView(this);
  view->setObjectName(QString::fromLatin1(info.name));
  view->setFrameStyle(QFrame::Box | QFrame::Sunken);
  view->setBackgroundBrush(palette().color(QPalette::Window));
  QChart* plot = view->chart();
  plot->legend()->hide();
  plot->setBackgroundVisible(false);
  plot->setPlotAreaBackgroundVisible(false);
  plot->setMargins(QMargins(2, 2, 2, 2));
  plot->layout()->setContentsMargins(0, 0, 0, 0);
  plot->setLocalizeNumbers(true);
  QLocale numbers;  // the user's decimal separator, no digit grouping
  numbers.setNumberOptions(numbers.numberOptions() | QLocale::OmitGroupSeparator);
  plot->setLocale(numbers);
  timeAxes_[index] = newAxis(kTimeAxisTitle, kTimeNumberFormat, false);
  // The axis' title would take a row from charts that have none to spare:
  // its unit goes in the corner beside the numbers.
  view->setCornerCaption(QString::fromUtf8(kTimeAxisUnit));
  valueAxes_[index] = newAxis(info.axisTitle, info.numberFormat, true);
  plot->addAxis(timeAxes_[index], Qt::AlignBottom);
  plot->addAxis(valueAxes_[index], Qt::AlignLeft);
  // A resize or zoom gives the plot other pixel columns.
  connect(plot, &QChart::plotAreaChanged, this, [this, index] {
    if (shownCounts_[index] >= 0 && !drawnForPlot(index))
      drawChart(index);
  });
  connect(view, &GraphChartView::clicked, this, [this, index] { Chart1Click(index); });
  connect(view, &GraphChartView::plotClicked, this, [this, index](const PlotClick& click) {
    if (const auto sample = sampleAt(index, click))
      Chart1ClickSeries(sample->second, sample->first);
  });
  connect(view, &GraphChartView::doubleClicked, this, &TFormGra::Chart1DblClick);
  view->setReadout([this, index](QPointF place) { return readout(index, place); });
  charts_[index] = view;
}

QColor TFormGra::lineColour(int run, int quantity) const {
  if (source_.runCount() == 1)
    return ToQColor(kGraphQuantities[quantity].colour);
  return ToQColor(kRunColours[run % kRunColours.size()]);
}

void TFormGra::buildSeries(int run, int quantity) {
  const GraphQuantityInfo& info = kGraphQuantities[quantity];
  auto* line = new QLineSeries;
  line->setObjectName(QString::fromLatin1(info.seriesName));
  line->setName(SeriesTitle(info));
  QPen pen(lineColour(run, quantity));
  pen.setWidth(kSeriesLineWidth);
  if (info.dashed)
    pen.setStyle(Qt::DashLine);
  line->setPen(pen);
  QChart* plot = charts_[info.chart]->chart();
  plot->addSeries(line);
  line->attachAxis(timeAxes_[info.chart]);
  line->attachAxis(valueAxes_[info.chart]);
  lines_.append({line, run, quantity});
}

// Above the charts: the legend of several runs and what was wrong with their
// files. A channel's window has neither.
void TFormGra::buildHeader() {
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("header"));
  auto* rows = new QVBoxLayout(header_);
  rows->setContentsMargins(kHeaderMargin, kHeaderMargin, kHeaderMargin, kHeaderMargin);
  rows->setSpacing(kHeaderMargin);
  legend_ = new QWidget;
  legend_->setObjectName(QStringLiteral("legend"));
  auto* entries = new QHBoxLayout(legend_);
  entries->setContentsMargins(0, 0, 0, 0);
  for (int run = 0; run < source_.runCount(); ++run) {
    QPixmap swatch(kSwatchWidth, kSeriesLineWidth * 2);
    swatch.fill(lineColour(run, 0));
    auto* colour = new QLabel;
    colour->setPixmap(swatch);
    entries->addWidget(colour);
    entries->addWidget(new QLabel(source_.name(run)));
    entries->addSpacing(kLegendSpacing);
  }
  entries->addStretch();
  rows->addWidget(legend_);
  legend_->setVisible(source_.runCount() > 1);

  QStringList warnings;
  for (const LoadedRun& run : source_.loadedRuns()) {
    if (!run.warning().isEmpty())
      warnings << run.fileName() + QStringLiteral(": ") + run.warning();
  }
  notice_ = new QLabel(warnings.join(QLatin1Char('\n')));
  notice_->setObjectName(QStringLiteral("notice"));
  notice_->setWordWrap(true);
  notice_->setStyleSheet(QStringLiteral("QLabel { background: #fff3b0; padding: 2px; }"));
  rows->addWidget(notice_);
  notice_->setVisible(!warnings.isEmpty());
  header_->setVisible(legend_->isVisibleTo(header_) || notice_->isVisibleTo(header_));
}

void TFormGra::buildActions() {
  setContextMenuPolicy(Qt::ActionsContextMenu);
  AddPrintAction(this, *this);
  for (int run = 0; run < source_.runCount(); ++run) {
    // With several runs the item names the file it writes.
    const QString caption = source_.runCount() == 1
                                ? QStringLiteral("Экспорт в CSV...")
                                : QStringLiteral("Экспорт в CSV (%1)...").arg(source_.name(run));
    auto* action = new QAction(caption, this);
    action->setObjectName(QStringLiteral("exportCsv%1").arg(run + 1));
    connect(action, &QAction::triggered, this, [this, run] { exportCsv(run); });
    addAction(action);
    if (source_.live())
      exportAction_ = action;
  }
}

void TFormGra::refreshSeries() {
  const int count = source_.sampleCount();
  if (exportAction_)
    exportAction_->setEnabled(count > 0);  // a channel that never recorded has nothing
  for (int k = 0; k < kChartCount; ++k) {
    // A hidden chart catches up when it is shown again.
    if (shownCounts_[k] != count && charts_[k]->isVisibleTo(this))
      refillChart(k, count);
  }
}

void TFormGra::refillChart(int chart, int count) {
  shownCounts_[chart] = count;
  drawChart(chart);
}

RunSeries TFormGra::shownRun(int chart, int run) const {
  RunSeries series = source_.series(run);
  // A channel records on while a hidden chart waits to catch up.
  if (source_.live())
    series.count = std::max(shownCounts_[chart], 0);
  return series;
}

void TFormGra::drawChart(int chart) {
  // Setting the axes may lay the chart out at once, with another plot area:
  // that drawing is done after this one, not within it, which would then
  // put back points reduced for the old area.
  if (drawing_[chart])
    return;
  drawing_[chart] = true;
  for (int pass = 0; pass < kMostDrawings && (pass == 0 || !drawnForPlot(chart)); ++pass)
    drawOnce(chart);
  drawing_[chart] = false;
}

bool TFormGra::drawnForPlot(int chart) const {
  return columnGrid(chart) == drawnGrids_[chart] &&
         charts_[chart]->chart()->plotArea().height() == drawnHeights_[chart];
}

void TFormGra::drawOnce(int chart) {
  const std::optional<AxisScale> shownTime = timeScales_[chart];
  const std::optional<AxisScale> shownValue = valueScales_[chart];
  rescale(chart, plotArea(chart));
  const ColumnGrid grid = columnGrid(chart);
  drawnGrids_[chart] = grid;
  // A column whose values stay within half a pixel row shows no spread.
  const ValueRange& range = valueScales_[chart]->range;
  const double rows = charts_[chart]->chart()->plotArea().height();
  const double flatSpan = rows > 0 ? (range.max - range.min) / rows * kFlatRows : 0;
  drawnHeights_[chart] = rows;
  QList<QList<QPointF>> points;
  for (const Line& line : lines_) {
    const GraphQuantityInfo& info = kGraphQuantities[line.quantity];
    if (info.chart != chart)
      continue;
    const RunSeries run = shownRun(chart, line.run);
    points << ReduceToColumns(run[kTimeField], run[QuantityField(info)], run.count, grid, flatSpan);
  }
  replacePoints(chart, points,
                shownTime != timeScales_[chart] || shownValue != valueScales_[chart]);
}

void TFormGra::replacePoints(int chart, const QList<QList<QPointF>>& points, bool rescaled) {
  const QRectF area = plotArea(chart);
  const ValueRange& time = timeScales_[chart]->range;
  const ValueRange& value = valueScales_[chart]->range;
  const QSizeF pixelsPerUnit(area.width() / (time.max - time.min),
                             area.height() / (value.max - value.min));
  // Replacing a line lays it out anew, its pen's outline included: the cost
  // of a tick. A line that would look the same keeps its points.
  QList<std::pair<QLineSeries*, const QList<QPointF>*>> changed;
  qsizetype i = 0;
  for (const Line& line : lines_) {
    if (kGraphQuantities[line.quantity].chart != chart)
      continue;
    const QList<QPointF>& own = points[i++];
    if (!SameOnScreen(line.series->points(), own, pixelsPerUnit))
      changed.append({line.series, &own});
  }
  // Emptied first, so that new ranges do not lay out the old points once
  // more before the new ones come.
  if (rescaled) {
    for (const auto& line : changed)
      line.first->clear();
  }
  applyScale(timeAxes_[chart], *timeScales_[chart]);
  applyScale(valueAxes_[chart], *valueScales_[chart]);
  for (const auto& line : changed)
    line.first->replace(*line.second);
}

void TFormGra::rescale(int chart, const QRectF& area) {
  // A run read back is whole, and a full series takes no more samples: no
  // room for more.
  const bool live = source_.live() && source_.sampleCount() < kSeriesCapacity;
  const auto steady = [](const std::optional<AxisScale>& shown, const ValueRange& samples,
                         const char* format, double length, double headroom) {
    return SteadyScale(shown ? &*shown : nullptr, samples, LabelResolution(format),
                       tickCount(length), headroom);
  };
  const ValueRange times = shownTimes(chart);
  timeScales_[chart] =
      steady(timeScales_[chart], times, kTimeNumberFormat, area.width(), live ? kTimeHeadroom : 0);
  const ValueRange values = chartValueRange(chart);
  valueScales_[chart] = steady(valueScales_[chart], values, kGraphCharts[chart].numberFormat,
                               area.height(), live ? kValueHeadroom : 0);
  if (!live) {
    timeScales_[chart] = TrimToSamples(*timeScales_[chart], times);
    valueScales_[chart] = TrimToSamples(*valueScales_[chart], values);
  }
}

// Before the chart lays itself out: a font set from its own layout signal
// leaves the axis labels measured for the old one.
void TFormGra::fitAxisTitle(int chart, int chartHeight) {
  QValueAxis* axis = valueAxes_[chart];
  QFont font = axis->titleFont();
  const int pixels = titlePixelSize(font, axis->titleText(), chartHeight - kBesideTitle);
  if (font.pixelSize() != pixels) {
    font.setPixelSize(pixels);
    axis->setTitleFont(font);
  }
}

ValueRange TFormGra::chartValueRange(int chart) const {
  std::optional<ValueRange> range;
  for (const Line& line : lines_) {
    const GraphQuantityInfo& info = kGraphQuantities[line.quantity];
    if (info.chart != chart)
      continue;
    const RunSeries run = shownRun(chart, line.run);
    const ValueRange own = SeriesRange(run[QuantityField(info)], run.count);
    range = range ? Union(*range, own) : own;
  }
  return range.value_or(ValueRange{});
}

ValueRange TFormGra::shownTimes(int chart) const {
  std::optional<ValueRange> range;
  for (int run = 0; run < source_.runCount(); ++run) {
    const RunSeries series = shownRun(chart, run);
    const ValueRange own = AscendingRange(series[kTimeField], series.count);
    range = range ? Union(*range, own) : own;
  }
  return range.value_or(ValueRange{});
}

QRectF TFormGra::plotArea(int chart) const {
  const QRectF area = charts_[chart]->chart()->plotArea();
  // Before its first layout a chart has no plot area; its whole width will
  // do until the layout comes.
  return area.width() < 1 ? QRectF(0, 0, charts_[chart]->width(), 0) : area;
}

ColumnGrid TFormGra::columnGrid(int chart) const {
  const QRectF area = plotArea(chart);
  const ValueRange time = timeScales_[chart] ? timeScales_[chart]->range : shownTimes(chart);
  return PixelColumns(time, area.left(), area.width());
}

QString TFormGra::readout(int chart, QPointF place) const {
  const QString time = FormatNumber(QString::fromLatin1(kReadoutTimeFormat), place.x());
  const QString value =
      FormatNumber(QString::fromLatin1(kGraphCharts[chart].numberFormat), place.y());
  return time + QStringLiteral(" мин\n") + value;
}

std::optional<std::pair<int, int>> TFormGra::sampleAt(int chart, const PlotClick& click) const {
  // Of each line the sample nearest in time; of those, the nearest on the
  // screen, which tells overlaid runs apart.
  QList<QPointF> candidates;
  QList<std::pair<int, int>> samples;
  for (const Line& line : lines_) {
    const GraphQuantityInfo& info = kGraphQuantities[line.quantity];
    if (info.chart != chart)
      continue;
    const RunSeries run = shownRun(chart, line.run);
    const double* values = run[QuantityField(info)];
    // A pixel's width of time either side: what the click cannot tell apart.
    const int k = ClosestSampleIndex(run[kTimeField], values, run.count, click.value,
                                     kClickPixels / click.pixelsPerUnit.width());
    if (k < 0)
      continue;
    candidates << QPointF(run[kTimeField][k], values[k]);
    samples << std::pair(line.run, k);
  }
  const int nearest = NearestInPixels(candidates, click.value, click.pixelsPerUnit);
  if (nearest < 0)
    return std::nullopt;
  return samples[nearest];
}

int TFormGra::headerHeight() const {
  if (!header_->isVisibleTo(this))
    return 0;
  // A long notice wraps to the window's width.
  return header_->hasHeightForWidth() ? header_->heightForWidth(width())
                                      : header_->sizeHint().height();
}

int& TFormGra::zoomedChart() {
  return source_.live() ? ChannelData[source_.channel()].ZoomedChart : ownZoomedChart_;
}

void TFormGra::LayoutCharts() {
  const int top = headerHeight();
  header_->setGeometry(0, 0, width(), top);
  const auto placements = ChartCells(QSize(width(), height() - top), zoomedChart());
  for (int k = 0; k < kChartCount; ++k) {
    // Another size takes as many ticks as it holds.
    if (placements[k].geometry.size() != charts_[k]->size())
      timeScales_[k] = valueScales_[k] = std::nullopt;
    fitAxisTitle(k, placements[k].geometry.height());
    charts_[k]->setGeometry(placements[k].geometry.translated(0, top));
    charts_[k]->setVisible(placements[k].visible);
  }
  refreshSeries();
}

void TFormGra::Chart1Click(int chart) {
  zoomedChart() = chart;
  LayoutCharts();
}

void TFormGra::Chart1DblClick() {
  zoomedChart() = kNoZoomedChart;
  LayoutCharts();
}

void TFormGra::Chart1ClickSeries(int sample, int run) {
  if (source_.live()) {
    ShowPointReport(source_.channel(), sample);
    return;
  }
  // Several reports of several runs: each says whose sample it shows.
  if (ReportWindow* report = ShowPointReport(source_.series(run), sample))
    report->setWindowTitle(source_.name(run));
}

void TFormGra::exportCsv(int run) {
  const QString file = source_.fileName(run);
  ExportRunCsv(this, source_.series(run), source_.start(run),
               file.isEmpty() ? source_.name(run) : file);
}

QString TFormGra::documentName() const {
  return source_.live() ? windowTitle() : source_.filesName();
}

void TFormGra::print(QPrinter& printer) {
  QPainter painter(&printer);
  const QRect page = painter.viewport();
  const int headingBottom = paintHeading(painter, page);
  printCharts(painter, page.adjusted(0, headingBottom - page.top(), 0, 0));
}

// The charts laid out anew over the page, drawn there, then laid out for the
// window again: a chart drawn to another shape keeps its texts' size.
void TFormGra::printCharts(QPainter& painter, const QRect& room) {
  const PrintedCharts printed = PrintLayout(room.size(), height() - headerHeight(), zoomedChart());
  painter.save();
  painter.translate(room.topLeft());
  painter.scale(printed.scale, printed.scale);
  painter.setPen(QPen(Qt::gray, 0));
  for (int k = 0; k < kChartCount; ++k) {
    const ChartPlacement& cell = printed.cells[k];
    if (!cell.visible || !charts_[k]->isVisible())
      continue;
    GraphChartView* view = charts_[k];
    view->resize(cell.geometry.size());
    view->chart()->layout()->activate();
    // The scene, not the widget: lines and texts stay lines and texts.
    view->render(&painter, cell.geometry, view->viewport()->rect());
    painter.drawRect(cell.geometry);
  }
  painter.restore();
  LayoutCharts();
  for (GraphChartView* view : charts_)
    view->chart()->layout()->activate();
}

// A line for each run, in the run's colour when there are several; the
// bottom of the last.
int TFormGra::paintHeading(QPainter& painter, const QRect& page) const {
  QFont headingFont = font();
  headingFont.setPixelSize(std::max(page.height() / kHeadingLines, 1));
  painter.setFont(headingFont);
  const int lineHeight = QFontMetrics(headingFont, painter.device()).height();
  int top = page.top();
  for (int run = 0; run < source_.runCount(); ++run) {
    painter.setPen(source_.runCount() > 1 ? lineColour(run, 0) : QColor(Qt::black));
    painter.drawText(QRect(page.left(), top, page.width(), lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     source_.description(run));
    top += lineHeight;
  }
  return top + lineHeight / 2;
}

void TFormGra::tick() {
  refreshSeries();
}

void TFormGra::closing() {
  zoomedChart() = kNoZoomedChart;
}

void TFormGra::resizeEvent(QResizeEvent* event) {
  ChildWindow::resizeEvent(event);
  LayoutCharts();
}
