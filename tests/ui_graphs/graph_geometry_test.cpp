#include "ui/graphs/graph_geometry.h"

#include <gtest/gtest.h>

#include <QSet>
#include <cmath>
#include <limits>
#include <optional>

#include "tests/support/printers.h"

using namespace qv;

namespace {

TEST(ChartCells, GridOf557By311LeavesTheRemaindersUncovered) {
  const auto cells = ChartCells(QSize(557, 311), kNoZoomedChart);
  QRect covered;
  for (int k = 0; k < kChartCount; ++k) {
    EXPECT_TRUE(cells[k].visible);
    EXPECT_EQ(cells[k].geometry.size(), QSize(185, 103)) << k;
    // Column by column: charts 1..3 fill the first column.
    EXPECT_EQ(cells[k].geometry.topLeft(), QPoint(k / 3 * 185, k % 3 * 103)) << k;
    covered |= cells[k].geometry;
  }
  EXPECT_EQ(cells[8].geometry.topLeft(), QPoint(370, 206));
  EXPECT_EQ(covered, QRect(0, 0, 555, 309));  // columns 555, 556 and rows 309, 310 stay bare
}

TEST(ChartCells, ZoomedChartAloneFillsTheClientAtAnySize) {
  for (const QSize client : {QSize(557, 311), QSize(2, 1), QSize(800, 600)}) {
    const auto cells = ChartCells(client, 5);
    for (int k = 0; k < kChartCount; ++k)
      EXPECT_EQ(cells[k].visible, k == 5) << k;
    EXPECT_EQ(cells[5].geometry, QRect(QPoint(0, 0), client));
  }
}

TEST(ChartCells, WidthBelowThreeGivesEmptyCells) {
  const auto cells = ChartCells(QSize(2, 311), kNoZoomedChart);
  for (const ChartPlacement& cell : cells) {
    EXPECT_EQ(cell.geometry.width(), 0);
    EXPECT_EQ(cell.geometry.left(), 0);
    EXPECT_FALSE(cell.visible);
  }
}

TEST(ChartCells, ZoomOutsideTheNineMeansTheGrid) {
  for (const int zoomed : {kNoZoomedChart, 9, 100}) {
    const auto cells = ChartCells(QSize(300, 300), zoomed);
    for (const ChartPlacement& cell : cells)
      EXPECT_TRUE(cell.visible) << zoomed;
    EXPECT_EQ(cells[8].geometry, QRect(200, 200, 100, 100));
  }
}

TEST(SeriesRange, SpansTheFiniteValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<double> values;
    double min, max;
  } cases[] = {
      {{}, 0, 1},
      {{3.5}, 3.5, 3.5},
      {{2, 2, 2}, 2, 2},
      {{-1, 4, 0.5}, -1, 4},
      {{nan, 7, inf, -inf, 9}, 7, 9},
      {{nan}, 0, 1},
  };
  for (const Case& c : cases) {
    const ValueRange r = SeriesRange(c.values.data(), static_cast<int>(c.values.size()));
    EXPECT_EQ(r.min, c.min);
    EXPECT_EQ(r.max, c.max);
  }
  // Only the first count values count.
  const double values[] = {1, 2, 100};
  EXPECT_EQ(SeriesRange(values, 2).max, 2);
}

TEST(AscendingRange, FromTheEndsUnlessTheyCannotTell) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> values;
    double min, max;
  } cases[] = {
      {{}, 0, 1},          {{3.5}, 3.5, 3.5}, {{2, 2}, 2, 2}, {{0, 0.25, 0.5, 9}, 0, 9},
      {{1, 100, 5}, 1, 5},  // only the ends are read
      {{nan, 2, 4}, 2, 4},  // a non-finite end: the whole scan
      {{5, 7, 1}, 1, 7},    // out of order: the whole scan
  };
  for (const Case& c : cases) {
    const ValueRange r = AscendingRange(c.values.data(), static_cast<int>(c.values.size()));
    EXPECT_EQ(r.min, c.min) << c.values.size();
    EXPECT_EQ(r.max, c.max) << c.values.size();
  }
}

TEST(RecordedCount, StaysWithinTheSeries) {
  static ChannelRecord channel;  // far too big for the stack
  for (const auto& [count, shown] : {std::pair{0, 0},
                                     {-5, 0},
                                     {250, 250},
                                     {kSeriesCapacity, kSeriesCapacity},
                                     {kSeriesCapacity + 7, kSeriesCapacity}}) {
    channel.Count = count;
    EXPECT_EQ(RecordedCount(channel), shown) << count;
  }
}

TEST(NiceTickInterval, RoundStepsOfAboutAQuarter) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double span, step;
  } cases[] = {
      {1599.5, 500}, {4, 1}, {0.25, 0.1}, {7, 2},   {0.3, 0.1},
      {30, 10},      {0, 0}, {-3, 0},     {inf, 0}, {4e-9, 1e-9},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(NiceTickInterval(c.span), c.step) << c.span;
}

TEST(NiceTickInterval, NeverFinerThanTheLabelsCanTellApart) {
  // A run of a few seconds: whole minutes, or the labels read "0 0 1 1".
  EXPECT_DOUBLE_EQ(NiceTickInterval(0.2, LabelResolution("0")), 1);
  EXPECT_DOUBLE_EQ(NiceTickInterval(40, LabelResolution("0")), 10);
  EXPECT_DOUBLE_EQ(NiceTickInterval(0.01, LabelResolution("#0.00")), 0.01);
  EXPECT_DOUBLE_EQ(LabelResolution("0.0"), 0.1);
}

TEST(AxisLabelFormat, DecimalsOfThePattern) {
  EXPECT_EQ(AxisLabelFormat("0"), "%.0f");
  EXPECT_EQ(AxisLabelFormat("0.00"), "%.2f");
  EXPECT_EQ(AxisLabelFormat("#0.00"), "%.2f");
}

// The labels an axis of the scale shows, as its number pattern writes them.
QStringList labelsOf(const AxisScale& scale, const char* pattern) {
  QStringList labels;
  const int steps =
      static_cast<int>(std::lround((scale.range.max - scale.range.min) / scale.tickInterval));
  for (int i = 0; i <= steps; ++i)
    labels << QString::asprintf(AxisLabelFormat(pattern).toLatin1().constData(),
                                scale.range.min + i * scale.tickInterval);
  return labels;
}

// Every axis shows at least three labels that differ, from one round tick to
// another; time never below 0; a single value has room either side.
TEST(FitScale, ThreeDistinctLabelsFromRoundTicks) {
  const struct Case {
    const char* name;
    ValueRange data;
    const char* pattern;
    int ticks;
    double headroom;
    ValueRange range;
    double interval;
  } cases[] = {
      {"one sample at minute 0", {0, 0}, "0", 4, 0.5, {0, 2}, 1},
      {"the first half minute", {0, 0.5}, "0", 4, 0.5, {0, 2}, 1},
      {"a short time axis", {0, 0.5}, "0", 1, 0.5, {0, 2}, 1},
      {"ten minutes and half again", {0, 10}, "0", 4, 0.5, {0, 15}, 5},
      {"a run read back", {0, 95}, "0", 4, 0, {0, 100}, 50},
      {"one current", {1.5, 1.5}, "#0.00", 2, 0, {0, 3}, 1},
      {"no current", {0, 0}, "#0.00", 2, 0.25, {0, 2}, 1},
      {"a voltage that barely moves", {1.41, 1.42}, "#0.00", 2, 0, {1.41, 1.43}, 0.01},
      {"a falling rate", {-0.004, -0.001}, "#0.00", 4, 0.25, {-0.01, 0.01}, 0.01},
      {"both signs", {-3.2, 7.9}, "0.00", 4, 0, {-5, 10}, 5},
  };
  for (const Case& c : cases) {
    const AxisScale scale = FitScale(c.data, LabelResolution(c.pattern), c.ticks, c.headroom);
    EXPECT_NEAR(scale.range.min, c.range.min, 1e-12) << c.name;
    EXPECT_NEAR(scale.range.max, c.range.max, 1e-12) << c.name;
    EXPECT_DOUBLE_EQ(scale.tickInterval, c.interval) << c.name;
    EXPECT_TRUE(scale.range.contains(c.data)) << c.name;
    const QStringList labels = labelsOf(scale, c.pattern);
    EXPECT_GE(labels.size(), 3) << c.name;
    EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
        << c.name << ": " << labels.join(' ').toStdString();
  }
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(FitScale({0, inf}, 1, 4).tickInterval, 0);
}

// A line that grows moves its axis now and then, not at every sample; a new
// run, far smaller, is fitted anew.
TEST(SteadyScale, GrowsInStepsAndRefitsANewRun) {
  std::optional<AxisScale> shown;
  int changes = 0;
  for (int k = 0; k <= 600; ++k) {  // ten hours of a sample a minute
    const AxisScale next = SteadyScale(shown ? &*shown : nullptr, {0, double(k)}, 1, 4, 0.5);
    ASSERT_TRUE(next.range.contains({0, double(k)})) << k;
    ASSERT_GE((next.range.max - next.range.min) / next.tickInterval, 2 - 1e-9) << k;
    changes += !shown || *shown != next;
    shown = next;
  }
  EXPECT_LE(changes, 12);
  const AxisScale again = SteadyScale(&*shown, {0, 0.3}, 1, 4, 0.5);
  EXPECT_EQ(again.range, (ValueRange{0, 2}));
  // A voltage that wanders within what the axis shows keeps it.
  const AxisScale voltage = FitScale({1.30, 1.45}, 0.01, 4, 0.25);
  EXPECT_EQ(SteadyScale(&voltage, {1.28, 1.47}, 0.01, 4, 0.25), voltage);
}

// A whole run fills the plot where its axis keeps three labels.
TEST(TrimToSamples, WhereThreeLabelsStillShow) {
  const AxisScale rounded{{0, 15}, 5};
  EXPECT_EQ(TrimToSamples(rounded, {0, 14.5}), (AxisScale{{0, 14.5}, 5}));
  EXPECT_EQ(TrimToSamples(rounded, {0, 10}), (AxisScale{{0, 10}, 5}));
  EXPECT_EQ(TrimToSamples(rounded, {0, 9.75}), rounded) << "0 and 5 alone";
  EXPECT_EQ(TrimToSamples(rounded, {0.5, 14.5}), rounded) << "5 and 10 alone";
  EXPECT_EQ(TrimToSamples({{-20, 40}, 20}, {-10, 16}), (AxisScale{{-20, 40}, 20}));
  EXPECT_EQ(TrimToSamples({{-10, 20}, 10}, {-10, 16}), (AxisScale{{-10, 16}, 10}));
}

TEST(NearestInPixels, WeighsTheAxesByTheirPixels) {
  // A unit of time is 10 pixels, a unit of value 100.
  const QList<QPointF> candidates = {{0, 0}, {1, 0.5}, {3, 0.1}};
  EXPECT_EQ(NearestInPixels(candidates, {1.6, 0.1}, QSizeF(10, 100)), 2);
  EXPECT_EQ(NearestInPixels(candidates, {1.6, 0.1}, QSizeF(100, 10)), 1);
  EXPECT_EQ(NearestInPixels({}, {0, 0}, QSizeF(1, 1)), -1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(NearestInPixels({{0, nan}, {5, 5}}, {0, 0}, QSizeF(1, 1)), 1);
}

// Above and right of the cursor, turned where the plot ends, kept inside a
// plot too small for it.
TEST(ReadoutPlace, BesideTheCursorAndInsideThePlot) {
  const QRectF plot(10, 20, 200, 100);
  const QSizeF readout(60, 30);
  const struct {
    QPointF cursor;
    QPointF place;
  } cases[] = {
      {{50, 80}, {56, 44}},    // above right
      {{190, 80}, {124, 44}},  // right edge: to the left
      {{50, 30}, {56, 36}},    // top edge: below
      {{190, 30}, {124, 36}},  // the corner
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadoutPlace(plot, c.cursor, readout), c.place)
        << c.cursor.x() << "," << c.cursor.y();
  EXPECT_EQ(ReadoutPlace(QRectF(0, 0, 40, 20), {20, 10}, readout), QPointF(0, 0));
}

// On a landscape page the grid fills the page: the charts keep the height
// they have in the window, and the page's width decides theirs.
TEST(PrintLayout, TheGridFillsThePage) {
  const QSizeF page(2800, 1800);
  for (const int zoomed : {kNoZoomedChart, 4}) {
    const PrintedCharts printed = PrintLayout(page, 300, zoomed);
    EXPECT_DOUBLE_EQ(printed.scale, 6);
    QRect covered;
    for (const ChartPlacement& cell : printed.cells) {
      if (cell.visible)
        covered |= cell.geometry;
    }
    const QRectF onPage(covered.topLeft() * printed.scale, covered.size() * printed.scale);
    EXPECT_EQ(onPage.topLeft(), QPointF(0, 0)) << zoomed;
    // Up to two units of remainder, as on the screen.
    EXPECT_GE(onPage.width(), page.width() - 3 * printed.scale) << zoomed;
    EXPECT_GE(onPage.height(), page.height() - 3 * printed.scale) << zoomed;
    EXPECT_LE(onPage.right(), page.width()) << zoomed;
  }
}

}  // namespace
