#pragma once

#include <QLabel>
#include <QLineSeries>
#include <QWidget>

#include "tests/support/children.h"
#include "ui/graphs/graph_chart_view.h"
#include "ui/graphs/graph_tables.h"

// The parts of a graphs window, by their names.

// Chart1 .. Chart9, from 0 in the order of kGraphCharts.
inline GraphChartView* ChartOf(const QWidget& window, int chart) {
  return Child<GraphChartView>(&window, kGraphCharts[chart].name);
}

// The line of a quantity (from 0 in the order of kGraphQuantities) of a run:
// its chart owns the lines of every run, in the order of the runs.
inline QLineSeries* SeriesOf(const QWidget& window, int quantity, int run = 0) {
  const GraphQuantityInfo& info = kGraphQuantities[quantity];
  int seen = 0;
  if (const GraphChartView* view = ChartOf(window, info.chart)) {
    for (QAbstractSeries* series : view->chart()->series()) {
      if (series->objectName() == QLatin1String(info.seriesName) && seen++ == run)
        return qobject_cast<QLineSeries*>(series);
    }
  }
  ADD_FAILURE() << "no series " << info.seriesName << " of run " << run;
  static QLineSeries none;
  return &none;
}

// The files' names in their colours, above the charts of several runs.
inline QWidget* LegendOf(const QWidget& window) {
  return Child<QWidget>(&window, "legend");
}

// What was wrong with the files, above the charts.
inline QLabel* NoticeOf(const QWidget& window) {
  return Child<QLabel>(&window, "notice");
}

// How many runs the window shows: the lines of the current.
inline int RunCountOf(const QWidget& window) {
  const GraphQuantityInfo& current = kGraphQuantities[0];
  int runs = 0;
  for (const QAbstractSeries* series : ChartOf(window, current.chart)->chart()->series())
    runs += series->objectName() == QLatin1String(current.seriesName);
  return runs;
}
