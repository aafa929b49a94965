#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <array>

#include "ui/graphs/graph_tables.h"

struct ChartPlacement {
  QRect geometry;
  bool visible = true;
};

// Where the nine charts go: a 3 x 3 grid of equal cells, column by column,
// the division remainders left uncovered; or the zoomed chart alone over the
// whole client area. A zoomed index outside the nine means the grid. Empty
// cells are hidden, or a chart would keep its own minimum size there.
std::array<ChartPlacement, kChartCount> ChartCells(QSize client, int zoomedChart);

// The recorded samples of a channel that can be shown: Count kept within the
// series, since nothing stops a channel at their end.
int RecordedCount(const qv::ChannelRecord& channel);

struct ValueRange {
  double min = 0;
  double max = 1;

  bool operator==(const ValueRange&) const = default;
  bool contains(const ValueRange& other) const { return min <= other.min && other.max <= max; }
};

// The span of the first count values, non-finite ones ignored; {0, 1} when
// none is finite.
ValueRange SeriesRange(const double* values, int count);
// The same for values that do not decrease, from the first and the last
// alone; the whole scan when they are not finite or out of order.
ValueRange AscendingRange(const double* values, int count);
ValueRange Union(const ValueRange& a, const ValueRange& b);

// A round step (1, 2 or 5 times a power of ten) giving about `ticks` steps
// over span, never finer than the labels' resolution, so that no two labels
// read the same; 0 when span is not a usable positive number.
double NiceTickInterval(double span, double resolution = 0, int ticks = 4);

// What an axis shows: a range from one labelled tick to another.
struct AxisScale {
  ValueRange range;
  double tickInterval = 0;  // 0: the data could not be scaled

  bool operator==(const AxisScale&) const = default;
};

// The range of an axis over data: from one round tick to another, about
// `ticks` steps apart and at least two (three labels the resolution tells
// apart); a single value with a margin of 1 either side; `headroom`, a
// fraction of the span, added either side for values still to come; never
// below 0 when the data is not.
AxisScale FitScale(const ValueRange& data, double resolution, int ticks, double headroom = 0);

// The scale shown kept while it holds the data and is not far looser than a
// fresh fit: a growing line moves its axis in steps, a new run fits it anew.
AxisScale SteadyScale(const AxisScale* shown, const ValueRange& data, double resolution, int ticks,
                      double headroom);

// The axis of a whole run, which takes no more samples, trimmed to its
// samples so that they fill the plot; left as it is where the trimmed range
// would show fewer than three labels.
AxisScale TrimToSamples(const AxisScale& scale, const ValueRange& samples);

// The smallest step a number pattern ("0", "0.00", "#0.00") can show.
double LabelResolution(const char* pattern);

// The printf form of a number pattern "0", "0.00" or "#0.00".
QString AxisLabelFormat(const char* pattern);

// Of the candidates, the one nearest to target in pixels, through the scale
// pixelsPerUnit; -1 for none.
int NearestInPixels(const QList<QPointF>& candidates, QPointF target, QSizeF pixelsPerUnit);

// Where the readout beside a crosshair goes: above and right of the cursor,
// turned to the other side of it where the plot ends, and inside the plot
// when the plot is large enough.
QPointF ReadoutPlace(const QRectF& plot, QPointF cursor, QSizeF readout);

// The charts of a window laid out over a printed page of `page` size: the
// grid (or the zoomed chart) filling it, in units of a window whose charts
// are `chartsHeight` high, and the scale from those units to the page.
struct PrintedCharts {
  std::array<ChartPlacement, kChartCount> cells;
  double scale = 1;
};
PrintedCharts PrintLayout(QSizeF page, int chartsHeight, int zoomedChart);
