/*
 * Layout and scale arithmetic for the graph window. It covers nine charts in a 3 x 3 grid or one
 * zoomed over the whole area, value ranges that skip non-finite samples, and axis scales with
 * 1-2-5 steps from NiceTickInterval. FitScale builds a fresh scale, TrimToSamples narrows it to
 * the samples, and SteadyScale keeps a shown one while it still fits. The rest is picking the
 * nearest point in pixels, keeping the crosshair readout inside the plot and fitting the chart
 * layout to a printed page.
 */
#include "ui/graphs/graph_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace qv;

namespace {

constexpr int kGridSize = 3;

// The span of value(0) .. value(count - 1) by the rules of SeriesRange.
template <typename Value>
ValueRange rangeOf(int count, Value value) {
  // With no finite value the result is the default ValueRange{}.
  bool any = false;
  ValueRange range;
  for (int k = 0; k < count; ++k) {
    const double v = value(k);
    if (!std::isfinite(v))
      continue;
    if (!any) {
      range = {v, v};
      any = true;
    }
    range.min = std::min(range.min, v);
    range.max = std::max(range.max, v);
  }
  return any ? range : ValueRange{};
}

}  // namespace

// Fills column by column: chart k sits in column k / 3 and row k % 3. For a 900 x 600 client each
// cell is 300 x 200, so chart 4 is at (300, 200). Integer division leaves any remainder pixels
// unused. A zoomedChart out of range means no zoom.
std::array<ChartPlacement, kChartCount> ChartCells(QSize client, int zoomedChart) {
  const int w = client.width() / kGridSize;
  const int h = client.height() / kGridSize;
  std::array<ChartPlacement, kChartCount> placements;
  const bool zoomed = zoomedChart >= 0 && zoomedChart < kChartCount;
  for (int k = 0; k < kChartCount; ++k) {
    ChartPlacement& p = placements[k];
    if (zoomed) {
      p.visible = k == zoomedChart;
      // When zoomed, the other charts are only made invisible; their geometry stays at its
      // default.
      if (p.visible)
        p.geometry = QRect(QPoint(0, 0), client);
    } else {
      p.geometry = QRect(k / kGridSize * w, k % kGridSize * h, w, h);
      // A client under 3 pixels in a dimension gives empty cells, which are hidden.
      p.visible = !p.geometry.isEmpty();
    }
  }
  return placements;
}

int RecordedCount(const ChannelRecord& channel) {
  return std::clamp(channel.Count, 0, kSeriesCapacity);
}

ValueRange SeriesRange(const double* values, int count) {
  return rangeOf(count, [values](int k) { return values[k]; });
}

// Values must ascend. When the first and last are finite and in order, only those two are read;
// otherwise the whole series is scanned.
ValueRange AscendingRange(const double* values, int count) {
  if (count <= 0)
    return {};
  const double first = values[0];
  const double last = values[count - 1];
  if (!std::isfinite(first) || !std::isfinite(last) || first > last)
    return SeriesRange(values, count);
  return rangeOf(2, [first, last](int k) { return k == 0 ? first : last; });
}

ValueRange Union(const ValueRange& a, const ValueRange& b) {
  return {std::min(a.min, b.min), std::max(a.max, b.max)};
}

// Example: span 37 with 5 ticks gives raw 7.4, magnitude 1 and residual 7.4, so the factor and
// step are 10. Span 0.37 with 4 ticks gives raw 0.0925, magnitude 0.01 and residual 9.25, so the
// step is 0.1. The step is never below the label resolution, and 0 means no usable step.
double NiceTickInterval(double span, double resolution, int ticks) {
  if (!std::isfinite(span) || span <= 0)
    return 0;
  const double raw = span / std::max(ticks, 1);
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double residual = raw / magnitude;
  const double factor = residual <= 1 ? 1 : residual <= 2 ? 2 : residual <= 5 ? 5 : 10;
  const double step = std::max(factor * magnitude, resolution);
  return std::isfinite(step) && step > 0 ? step : 0;
}

namespace {

int patternDecimals(const char* pattern) {
  const QString text = QString::fromLatin1(pattern);
  const qsizetype point = text.indexOf(u'.');
  // Counts every character after the first point: "0.00" gives 2, a pattern without a point gives
  // 0.
  return static_cast<int>(point < 0 ? 0 : text.size() - point - 1);
}

}  // namespace

double LabelResolution(const char* pattern) {
  // "0.00" gives 0.01, the smallest step its labels can tell apart.
  return std::pow(10.0, -patternDecimals(pattern));
}

QString AxisLabelFormat(const char* pattern) {
  // "0.00" gives "%.2f".
  return QStringLiteral("%.%1f").arg(patternDecimals(pattern));
}

namespace {

// Steps an axis keeps at least, for three labels.
constexpr int kLeastSteps = 2;
// Either side of a single value.
constexpr double kFlatMargin = 1;
// How much looser than a fresh fit a shown scale may be.
constexpr double kLoosest = 4;
// What a division may be off by when a range ends on a step.
constexpr double kStepSlack = 1e-9;
// Between the cursor and the readout.
constexpr double kReadoutGap = 6;

double spanOf(const ValueRange& r) {
  return r.max - r.min;
}

}  // namespace

AxisScale FitScale(const ValueRange& data, double resolution, int ticks, double headroom) {
  ticks = std::max(ticks, kLeastSteps);
  double low = data.min;
  double high = data.max;
  // The negated test also catches NaN and flat data: 5 to 5 becomes 4 to 6.
  if (!(high > low)) {
    low -= kFlatMargin;
    high += kFlatMargin;
  }
  const double room = (high - low) * headroom;
  low -= room;
  high += room;
  // Headroom must not carry non-negative data below zero.
  if (data.min >= 0)
    low = std::max(low, 0.0);
  // Trace: data 3.2 to 7.9 with headroom 0.05 pads to 2.965 to 8.135. With 5 ticks the step is 2,
  // the ends round out to 2 and 10, and the result is 2 to 10 in steps of 2.
  const double step = NiceTickInterval(high - low, resolution, ticks);
  if (step <= 0)
    return {data, 0};
  // The slack keeps a division that is a hair past a whole number from rounding out one more step.
  low = std::floor(low / step + kStepSlack) * step;
  high = std::ceil(high / step - kStepSlack) * step;
  high = std::max(high, low + kLeastSteps * step);
  if (!std::isfinite(low) || !std::isfinite(high))
    return {data, 0};
  return {{low, high}, step};
}

AxisScale TrimToSamples(const AxisScale& scale, const ValueRange& samples) {
  const double step = scale.tickInterval;
  if (!(step > 0) || !scale.range.contains(samples))
    return scale;
  // Counts the step multiples that fall within the samples. With step 2 and samples 2.5 to 9.1
  // that is 4 - 2 + 1 = 3 (4, 6, 8), so the range narrows to the samples. Samples 2.5 to 5.5 give
  // only 4, so the scale stays as it is.
  const double labels =
      std::floor(samples.max / step + kStepSlack) - std::ceil(samples.min / step - kStepSlack) + 1;
  if (labels < kLeastSteps + 1)
    return scale;
  return {samples, step};
}

AxisScale SteadyScale(const AxisScale* shown, const ValueRange& data, double resolution, int ticks,
                      double headroom) {
  const AxisScale fresh = FitScale(data, resolution, ticks, headroom);
  // Keeps the shown scale while its range still holds the data and it is at most 4 times the fresh
  // span, so the axis does not jump with each sample. Shown 0 to 100 against a fresh 0 to 20
  // refits, since 100 > 80.
  const bool keep = shown && shown->tickInterval > 0 && fresh.tickInterval > 0 &&
                    shown->range.contains(data) &&
                    spanOf(shown->range) <= kLoosest * spanOf(fresh.range);
  return keep ? *shown : fresh;
}

int NearestInPixels(const QList<QPointF>& candidates, QPointF target, QSizeF pixelsPerUnit) {
  int best = -1;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (qsizetype i = 0; i < candidates.size(); ++i) {
    const QPointF d = candidates[i] - target;
    // The distance is measured in pixels, so both axes weigh as they look on screen.
    const double distance =
        std::hypot(d.x() * pixelsPerUnit.width(), d.y() * pixelsPerUnit.height());
    // A NaN distance never wins, a tie keeps the earlier index, and an empty list returns -1.
    if (distance < bestDistance || (best < 0 && !std::isnan(distance))) {
      best = static_cast<int>(i);
      bestDistance = distance;
    }
  }
  return best;
}

QPointF ReadoutPlace(const QRectF& plot, QPointF cursor, QSizeF readout) {
  // Prefers above and to the right of the cursor. Plot right 400, cursor x 390 and width 60 give
  // 396 + 60 > 400, so the readout moves left to 390 - 6 - 60 = 324.
  double left = cursor.x() + kReadoutGap;
  if (left + readout.width() > plot.right())
    left = cursor.x() - kReadoutGap - readout.width();
  double top = cursor.y() - kReadoutGap - readout.height();
  if (top < plot.top())
    top = cursor.y() + kReadoutGap;
  // A plot too small for either side: inside it as far as it goes.
  left = std::max(std::min(left, plot.right() - readout.width()), plot.left());
  top = std::max(std::min(top, plot.bottom() - readout.height()), plot.top());
  return {left, top};
}

PrintedCharts PrintLayout(QSizeF page, int chartsHeight, int zoomedChart) {
  PrintedCharts printed;
  if (chartsHeight <= 0 || page.isEmpty())
    return printed;
  // The charts keep the height they have on the screen, so their texts keep
  // their size beside the lines; the width is the page's.
  printed.scale = page.height() / chartsHeight;
  const QSize units(static_cast<int>(page.width() / printed.scale), chartsHeight);
  printed.cells = ChartCells(units, zoomedChart);
  return printed;
}
