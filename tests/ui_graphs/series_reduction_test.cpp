/*
 * Tests ReduceToColumns, which shrinks a sampled series to the points worth drawing on each screen
 * column, and the helpers around it. SameOnScreen decides whether two lines look the same,
 * PixelColumns lines a grid up with whole pixels, and ClosestSampleIndex finds the sample under a
 * click. The reduction cases use times equal to sample indices through reduce, so each expected
 * point reads as index and value. asPairs turns the result into std::pair lists, so whole lists
 * compare with brace-written expectations. A seeded random test checks the reduction against
 * columns filled one sample at a time.
 */
#include "ui/graphs/series_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using namespace qv;

namespace {

using Points = std::vector<std::pair<double, double>>;

// Non-finite inputs for the cases that must skip them when looking for the lowest and highest
// value.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Converts the QPointF results into pairs, keeping their order, so EXPECT_EQ can compare whole
// lists written as brace pairs.
Points asPairs(const QList<QPointF>& points) {
  Points pairs;
  for (const QPointF& p : points)
    pairs.emplace_back(p.x(), p.y());
  return pairs;
}

// Samples at times 0, 1, 2, ...
Points reduce(const std::vector<double>& values, const ColumnGrid& grid, double flatSpan = 0) {
  // Time k for sample k lets a kept point {k, v} name the index of the sample it came from.
  std::vector<double> time(values.size());
  for (size_t k = 0; k < time.size(); ++k)
    time[k] = static_cast<double>(k);
  return asPairs(
      ReduceToColumns(time.data(), values.data(), static_cast<int>(values.size()), grid, flatSpan));
}

// Each grid is written as start time, end time and column count. In "lowest after highest", grid
// {0, 10, 2} has columns five units wide. Column 0 holds 2, 9, 3, 0, 4 and keeps first 2, highest
// 9, lowest 0 and last 4, in the order they occurred. Column 1 holds 1, 6, 5, 7, 8, where first is
// also lowest and last is also highest, so it keeps only {5, 1} and {9, 8}. In "before and after
// the grid", times 0 and 1 fall into column 0 and times 6 and 7 into column 1.
TEST(ReduceToColumns, KeepsFirstLowestHighestAndLastOfEachColumnInSampleOrder) {
  const struct Case {
    const char* what;
    std::vector<double> values;  // at times 0, 1, 2, ...
    ColumnGrid grid;
    Points kept;
  } cases[] = {
      {"no samples", {}, {0, 10, 5}, {}},
      {"one sample", {7}, {0, 10, 5}, {{0, 7}}},
      {"two samples a column are all kept",
       {3, 9, 1, 4, 4, 8},
       {0, 6, 3},
       {{0, 3}, {1, 9}, {2, 1}, {3, 4}, {4, 4}, {5, 8}}},
      {"a spike up in the middle of a column",
       {5, 5, 5, 90, 5, 5, 5, 5},
       {0, 8, 1},
       {{0, 5}, {3, 90}, {7, 5}}},
      {"a spike down in the middle of a column",
       {5, 5, 5, 5, -90, 5, 5, 5},
       {0, 8, 1},
       {{0, 5}, {4, -90}, {7, 5}}},
      {"lowest after highest keeps the order of the samples",
       {2, 9, 3, 0, 4, 1, 6, 5, 7, 8},
       {0, 10, 2},
       {{0, 2}, {1, 9}, {3, 0}, {4, 4}, {5, 1}, {9, 8}}},
      {"first lowest and last highest are kept once", {0, 3, 2, 5, 9}, {0, 5, 1}, {{0, 0}, {4, 9}}},
      {"a flat column keeps its ends", {4, 4, 4, 4}, {0, 4, 1}, {{0, 4}, {3, 4}}},
      {"samples before and after the grid go to its edge columns",
       {1, 7, 2, 3, 8, 2, 6, 1},
       {2, 6, 2},
       {{0, 1}, {1, 7}, {3, 3}, {4, 8}, {7, 1}}},
      {"non-finite values are never lowest or highest",
       {3, nan, inf, -inf, 1, 6, 2},
       {0, 7, 1},
       {{0, 3}, {4, 1}, {5, 6}, {6, 2}}},
      {"no columns is one column", {1, 5, 0, 2}, {0, 4, 0}, {{0, 1}, {1, 5}, {2, 0}, {3, 2}}},
  };
  // The case name is attached to each failure, so a failing row can be found in the table.
  for (const Case& c : cases)
    EXPECT_EQ(reduce(c.values, c.grid), c.kept) << c.what;
}

TEST(ReduceToColumns, AColumnTooFlatToShowItsSpreadKeepsItsEnds) {
  // Column 0 (times 0 to 3) ranges from 4.8 to 5.3, about 0.5. Column 1 ranges from 5.0 to 9.0, so
  // its spike at time 5 stays whatever the flat span.
  const std::vector<double> values{5.0, 5.3, 4.8, 5.1, 5.0, 9.0, 5.2, 5.1};
  const ColumnGrid twoColumns{0, 8, 2};
  // The second column's spike is far more than the flat span.
  EXPECT_EQ(reduce(values, twoColumns, 0.5),
            (Points{{0, 5.0}, {3, 5.1}, {4, 5.0}, {5, 9.0}, {7, 5.1}}));
  // With a flat span of 0.4, column 0 is no longer flat, so its highest 5.3 and lowest 4.8 come
  // back between its ends.
  EXPECT_EQ(reduce(values, twoColumns, 0.4),
            (Points{{0, 5.0}, {1, 5.3}, {2, 4.8}, {3, 5.1}, {4, 5.0}, {5, 9.0}, {7, 5.1}}));
}

// Columns are 148 / 300, about 0.49, wide and samples lie 0.37 apart, so a column holds one or two
// samples. In a column of two, both samples are its first and last, so all 400 samples must come
// back in order.
TEST(ReduceToColumns, FewerThanTwoSamplesAColumnComeBackUnchanged) {
  std::vector<double> time;
  std::vector<double> values;
  for (int k = 0; k < 400; ++k) {
    time.push_back(k * 0.37);
    values.push_back(std::sin(k * 1.7) * 100);  // no two alike
  }
  const ColumnGrid grid{0, 400 * 0.37, 300};
  const QList<QPointF> points = ReduceToColumns(time.data(), values.data(), 400, grid);
  ASSERT_EQ(points.size(), 400);
  for (int k = 0; k < 400; ++k)
    EXPECT_EQ(points[k], QPointF(time[k], values[k])) << k;
}

// Random walks with jumps and repeated times, against their columns sorted
// out one sample at a time: every point is a sample, in order and once, and
// each column keeps its first, last, lowest and highest value.
TEST(ReduceToColumns, EachColumnKeepsItsSpanAndEndsOnRandomSeries) {
  // A fixed seed makes every run see the same series.
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> step(-1, 1);
  // About one step in five repeats the previous time, so several samples share a time and possibly
  // a column edge.
  std::bernoulli_distribution sameTime(0.2);
  for (int round = 0; round < 20; ++round) {
    const int count = 3000;
    // The column count changes every round, from 37 up to 246, so column edges fall in different
    // places relative to the 0.1 time step.
    const ColumnGrid grid{0, count * 0.1, 37 + round * 11};
    std::vector<double> time(count);
    std::vector<double> values(count);
    for (int k = 0; k < count; ++k) {
      time[k] = k == 0 ? 0 : time[k - 1] + (sameTime(random) ? 0 : 0.1);
      // Every 500th step is scaled by 50, giving jumps that must show up as a column's lowest or
      // highest value.
      values[k] = (k == 0 ? 0 : values[k - 1]) + step(random) * (k % 500 == 0 ? 50 : 1);
    }
    const QList<QPointF> points = ReduceToColumns(time.data(), values.data(), count, grid);

    // Each point is matched to the first equal sample after the previous match. A point that
    // cannot be matched was invented, repeated or out of order.
    std::vector<int> kept;  // the sample index of each point
    for (const QPointF& p : points) {
      const int from = kept.empty() ? 0 : kept.back() + 1;
      int k = from;
      while (k < count && QPointF(time[k], values[k]) != p)
        ++k;
      ASSERT_LT(k, count) << "not a later sample: " << p.x() << ", " << p.y();
      kept.push_back(k);
    }
    // Column c ends where column c + 1 begins; the last one takes the rest.
    const double width = (grid.timeEnd - grid.timeStart) / grid.columns;
    std::vector<std::vector<int>> all(grid.columns);
    std::vector<std::vector<int>> reduced(grid.columns);
    int c = 0;
    for (int k = 0; k < count; ++k) {
      // Mirrors the grid's column rule: a sample goes to the last column whose start is at or
      // before its time. Earlier times therefore land in column 0 and times past the end stay in
      // the last column.
      while (c + 1 < grid.columns && time[k] >= grid.timeStart + (c + 1) * width)
        ++c;
      all[c].push_back(k);
      // reduced[c] gets the indices of the kept samples that fall into column c.
      if (std::find(kept.begin(), kept.end(), k) != kept.end())
        reduced[c].push_back(k);
    }
    for (int column = 0; column < grid.columns; ++column) {
      const std::vector<int>& in = all[column];
      const std::vector<int>& out = reduced[column];
      // A column with no samples must yield no points.
      if (in.empty()) {
        EXPECT_TRUE(out.empty()) << column;
        continue;
      }
      ASSERT_FALSE(out.empty()) << column;
      EXPECT_EQ(out.front(), in.front()) << column;
      EXPECT_EQ(out.back(), in.back()) << column;
      // First, last, lowest and highest are at most four distinct samples.
      EXPECT_LE(out.size(), 4u) << column;
      const auto byValue = [&](int a, int b) { return values[a] < values[b]; };
      // Values are compared rather than indices, because a random walk can reach the same extreme
      // at two samples and either one will do.
      EXPECT_EQ(values[*std::min_element(out.begin(), out.end(), byValue)],
                values[*std::min_element(in.begin(), in.end(), byValue)])
          << column;
      EXPECT_EQ(values[*std::max_element(out.begin(), out.end(), byValue)],
                values[*std::max_element(in.begin(), in.end(), byValue)])
          << column;
    }
  }
}

TEST(SameOnScreen, WithinHalfAPixelOfEachOther) {
  const QList<QPointF> line = {{0, 0}, {1, 1}, {2, 0.5}};
  // This scale turns a time difference of 0.05 into half a pixel, and likewise a value difference
  // of 0.005.
  const QSizeF pixels(10, 100);  // a unit of time is 10 pixels, of value 100
  EXPECT_TRUE(SameOnScreen(line, line, pixels));
  // 1.04 moves the point 0.4 pixels across and 1.004 moves it 0.4 pixels up, both within half a
  // pixel.
  EXPECT_TRUE(SameOnScreen(line, {{0, 0}, {1.04, 1.004}, {2, 0.5}}, pixels));
  // 0.06 of time is 0.6 pixels, past the half-pixel limit.
  EXPECT_FALSE(SameOnScreen(line, {{0, 0}, {1.06, 1}, {2, 0.5}}, pixels));
  // 0.006 of value is 0.6 pixels, past the half-pixel limit.
  EXPECT_FALSE(SameOnScreen(line, {{0, 0}, {1, 1.006}, {2, 0.5}}, pixels));
  // Lines with different point counts never match, even when one is the start of the other.
  EXPECT_FALSE(SameOnScreen(line, {{0, 0}, {1, 1}}, pixels));
  EXPECT_FALSE(SameOnScreen({{0, nan}}, {{0, nan}}, pixels))
      << "a value that is none is drawn anew";
}

// The time range 0 to 100 is spread over width pixels starting at pixel left. At 10.5 a pixel is
// one time unit and the plot starts half a pixel into pixel 10, so the grid begins at time -0.5.
// Its 101 unit columns then end at 100.5. A width of zero or less falls back to one column over
// the whole range.
TEST(PixelColumns, ColumnsStartOnWholePixels) {
  const struct {
    double left, width;
    ColumnGrid grid;
  } cases[] = {
      {10, 100, {0, 100, 100}},
      // Starting half a pixel in: the first pixel column starts half a
      // pixel's time earlier, and one more column covers the last half.
      {10.5, 100, {-0.5, 100.5, 101}},
      {10.25, 100, {-0.25, 100.75, 101}},
      {0, 50, {0, 100, 50}},  // two time units a pixel
      {0, 0, {0, 100, 1}},
      {3, -5, {0, 100, 1}},
  };
  for (const auto& c : cases) {
    const ColumnGrid grid = PixelColumns({0, 100}, c.left, c.width);
    EXPECT_EQ(grid.columns, c.grid.columns) << c.left << " " << c.width;
    EXPECT_DOUBLE_EQ(grid.timeStart, c.grid.timeStart) << c.left << " " << c.width;
    EXPECT_DOUBLE_EQ(grid.timeEnd, c.grid.timeEnd) << c.left << " " << c.width;
  }
}

// Time decides first and value only among equally near times. At time 2 there is a run of three
// samples. For {1.6, 99} the nearest time is 2, and 35 is the closest of 30, 35 and 31, so index 3
// wins. At time 4, halfway between 3 and 5, a value of 40.5 picks the sample at 3 and 49.5 the one
// at 5. A NaN value leaves time alone to decide, but a non-finite time gives -1.
TEST(ClosestSampleIndex, NearestInTimeThenInValue) {
  // Times 0, 1, 2, 2, 2, 3, 5 with values telling them apart.
  const double time[] = {0, 1, 2, 2, 2, 3, 5};
  const double values[] = {10, 20, 30, 35, 31, 40, 50};
  const struct {
    QPointF point;
    int index;
  } cases[] = {
      {{0, 10}, 0},   {{1, 20}, 1},    {{3, 40}, 5},    {{5, 50}, 6},
      {{2, 30}, 2},   {{2, 35}, 3},    {{2, 31}, 4},    {{2, 34}, 3},   // one time, three values
      {{1.4, 0}, 1},  {{1.6, 99}, 3},  {{3.9, 0}, 5},   {{4.1, 0}, 6},  // between samples
      {{4, 40.5}, 5}, {{4, 49.5}, 6},                                   // halfway: the value
      {{2.5, 36}, 3}, {{2.5, 39}, 5},                                   // halfway into a run
      {{-7, 50}, 0},  {{80, 10}, 6},                                    // outside the samples
      {{1, nan}, 1},  {{nan, 20}, -1}, {{inf, 50}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClosestSampleIndex(time, values, 7, c.point), c.index)
        << c.point.x() << ", " << c.point.y();
  // No samples gives -1.
  EXPECT_EQ(ClosestSampleIndex(time, values, 0, {0, 10}), -1);
  // The count limits the search, so point {5, 50} falls back to index 2, the last of the first
  // three samples.
  EXPECT_EQ(ClosestSampleIndex(time, values, 3, {5, 50}), 2);  // only the first three count
}

// Many samples a pixel: those within the tolerance in time are told apart
// by their value, so a click on a spike takes the spike.
TEST(ClosestSampleIndex, WithinTheToleranceTheValueDecides) {
  // One hundred samples 0.1 apart, each with its index as its value, with a single spike at index
  // 52.
  std::vector<double> time(100);
  std::vector<double> values(100);
  for (int k = 0; k < 100; ++k) {
    time[k] = k * 0.1;
    values[k] = k;
  }
  values[52] = 500;  // a spike up
  // With tolerance 0.25 around time 5.0, samples 48 to 52 are candidates and 480 is closest to the
  // spike's 500. With tolerance 0.15 only samples 49 to 51 qualify, and 51 has the highest value.
  // With tolerance 0, or a negative one, only the nearest time counts, which is sample 50. Outside
  // the samples, the end sample (here 0) is taken.
  const struct {
    QPointF point;
    double tolerance;
    int index;
  } cases[] = {
      {{5.0, 480}, 0, 50},   {{5.0, 480}, 0.25, 52}, {{5.0, 480}, 0.15, 51}, {{5.0, 47}, 0.25, 48},
      {{5.04, 0}, 0.25, 48}, {{9.95, 480}, 0.3, 99}, {{-1, 480}, 0.25, 0},   {{5.0, 480}, -1, 50},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClosestSampleIndex(time.data(), values.data(), 100, c.point, c.tolerance), c.index)
        << c.point.x() << ", " << c.point.y() << " within " << c.tolerance;
}

// Among identical samples, whether the click hits them exactly or halfway to the next time, the
// lowest index wins.
TEST(ClosestSampleIndex, EqualSamplesGiveTheFirst) {
  const double time[] = {1, 1, 1, 2};
  const double values[] = {4, 4, 4, 4};
  EXPECT_EQ(ClosestSampleIndex(time, values, 4, {1, 4}), 0);
  EXPECT_EQ(ClosestSampleIndex(time, values, 4, {1.5, 4}), 0);
}

}  // namespace
