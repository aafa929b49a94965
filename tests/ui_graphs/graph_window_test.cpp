#include <gtest/gtest.h>
#include <QApplication>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QSet>
#include <QValueAxis>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>

#include "acquisition/shared_state.h"
#include "common/settings_record.h"
#include "tests/support/printers.h"
#include "tests/support/screenshot.h"
#include "tests/support/shown_windows.h"
#include "tests/support/window_management.h"
#include "tests/ui_graphs/drawn_lines.h"
#include "tests/ui_graphs/graph_parts.h"
#include "ui/artwork/colours.h"
#include "ui/graphs/graph_chart_view.h"
#include "ui/graphs/point_report.h"
#include "ui/graphs/unitgra.h"
#include "ui/kit/child_window.h"
#include "ui/kit/report_window.h"

using namespace qv;

namespace {

constexpr ChildKind kKinds[2] = {ChildKind::Gra, ChildKind::Gra2};

// Distinct values per quantity and sample, so that any mix-up shows.
double sampleValue(int quantity, int k) {
  return (quantity + 1) * 100 + k * 0.5;
}

void injectSamples(int channel, int count) {
  ChannelRecord& c = ChannelData[channel];
  double* const series[] = {c.Current, c.Voltage,    c.Temp, c.HeatsinkTemp, c.Capacity,
                            c.Power,   c.Resistance, c.dIdt, c.dVdt,         c.dTdt};
  // One more than recorded: the live element at Count must not be shown.
  for (int k = 0; k <= count && k < kSeriesCapacity; ++k) {
    c.Time[k] = k * 0.25;
    for (int q = 0; q < 10; ++q)
      series[q][k] = sampleValue(q, k);
  }
  c.Count = count;
}

class GraphWindow : public ::testing::Test {
 protected:
  GraphWindow() {
    InitSharedState();
    ResetWindowManagement();
    Settings.GraPos = QStringLiteral("10,10,557,311");
    Settings.Gra2Pos = QStringLiteral("30,30,571,317");
  }
  ~GraphWindow() override {
    QLocale::setDefault(QLocale::c());
    for (QWidget* window : QApplication::topLevelWidgets())
      delete window;
    ResetWindowManagement();
  }

  // The channel's "Вид" item, as the main window handles it.
  static void toggle(int channel) {
    ToggleChildWindow(kKinds[channel], [channel] { return new TFormGra(channel); });
  }
  TFormGra* open(int channel) {
    toggle(channel);
    auto* window = qobject_cast<TFormGra*>(ChildWindowInstance(kKinds[channel]));
    if (window) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
      QApplication::processEvents();  // lets the charts lay out their plot areas
    }
    return window;
  }

  // The charts own their series, so they are found through the charts.
  static QLineSeries* series(TFormGra& window, const char* name) {
    for (int k = 0; k < 9; ++k) {
      for (QAbstractSeries* s : ChartOf(window, k)->chart()->series()) {
        if (s->objectName() == QLatin1String(name))
          return qobject_cast<QLineSeries*>(s);
      }
    }
    ADD_FAILURE() << "no series " << name;
    static QLineSeries none;
    return &none;
  }

  // The texts the chart shows, as drawn: a title that does not fit is cut
  // short with an ellipsis.
  static QStringList shownTexts(GraphChartView& view) {
    QStringList texts;
    for (QGraphicsItem* item : view.scene()->items()) {
      if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
        texts << text->toPlainText();
    }
    return texts;
  }

  // What the crosshair's readout shows, the one plain text in the chart's
  // scene; empty while it is hidden.
  static QString readoutText(GraphChartView& view) {
    QStringList texts;
    for (QGraphicsItem* item : view.scene()->items()) {
      if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item); text && text->isVisible())
        texts << text->text();
    }
    return texts.join(QStringLiteral(" | "));
  }

  static QList<int> visibleCharts(TFormGra& window) {
    QList<int> shown;
    for (int k = 0; k < 9; ++k) {
      if (ChartOf(window, k)->isVisible())
        shown << k;
    }
    return shown;
  }

  // The labels an axis shows, as its label format writes them.
  static QStringList axisLabels(const QValueAxis& axis) {
    QStringList labels;
    const double step = axis.tickInterval();
    const double slack = step * 1e-9;
    for (double v =
             std::ceil((axis.min() - axis.tickAnchor()) / step - 1e-9) * step + axis.tickAnchor();
         v <= axis.max() + slack; v += step)
      labels << QString::asprintf(axis.labelFormat().toLatin1().constData(), v);
    return labels;
  }

  // Viewport position of a series point.
  static QPoint pointPosition(GraphChartView& view, QLineSeries* line, int k) {
    const QPointF inChart = view.chart()->mapToPosition(line->at(k), line);
    return view.mapFromScene(view.chart()->mapToScene(inChart));
  }

  // Channel 0's window with count samples.
  TFormGra* openWithSamples(int count) {
    injectSamples(0, count);
    return open(0);
  }

  static void click(GraphChartView& view, QPoint at) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
  }
  static void doubleClick(GraphChartView& view, QPoint at) {
    click(view, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
  }
  // A click beside the plot zooms the chart and reports no sample; a double
  // click there brings the grid back.
  static void zoom(TFormGra& window, int chart) { click(*ChartOf(window, chart), kBesideThePlot); }
  static void unzoom(TFormGra& window, int chart) {
    doubleClick(*ChartOf(window, chart), kBesideThePlot);
  }
  static constexpr QPoint kBesideThePlot{2, 2};
};

// At the size a window first opens with, every axis title is whole, every
// axis shows three labels or more that differ ("0 0 1 1" or a lone "0" tell
// nothing; a time below 0 never was), and the time's unit is in the corner.
TEST_F(GraphWindow, TitlesFitAndLabelsDifferAtTheFirstSize) {
  const QSize first = ChildInfo(ChildKind::Gra).firstSize;
  for (const int samples : {1, 2, 40}) {
    injectSamples(0, samples);                              // a quarter of a minute apart
    std::fill_n(ChannelData[0].Current, samples + 1, 1.0);  // a current that does not change
    TFormGra* window = open(0);
    ASSERT_NE(window, nullptr);
    // The first size, and the shortest a window placed beside the main one
    // gets on a small screen.
    for (const int height : {first.height(), first.height() * 85 / 100}) {
      window->resize(first.width(), height);
      QApplication::processEvents();
      for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(testing::Message()
                     << samples << " samples, height " << height << ", chart " << k + 1);
        QChart* chart = ChartOf(*window, k)->chart();
        const auto* values = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
        const auto* time = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).first());
        const QStringList texts = shownTexts(*ChartOf(*window, k));
        EXPECT_TRUE(texts.contains(values->titleText()))
            << values->titleText().toStdString() << " shows as " << texts.join(" | ").toStdString();
        for (const QString& text : texts)
          EXPECT_FALSE(text.endsWith(QStringLiteral("..."))) << text.toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("мин"))) << texts.join(" | ").toStdString();
        for (const QValueAxis* axis : {time, values}) {
          const QStringList labels = axisLabels(*axis);
          EXPECT_GE(labels.size(), 3) << labels.join(' ').toStdString();
          EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
              << labels.join(' ').toStdString();
        }
        EXPECT_GE(time->min(), 0);
      }
    }
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A live chart keeps its axes while the samples fit them and grows them in
// steps; a new run, much shorter, is shown at its own scale.
TEST_F(GraphWindow, AxesGrowInStepsNotAtEverySample) {
  TFormGra* window = open(0);
  ASSERT_NE(window, nullptr);
  QChart* chart = ChartOf(*window, 1)->chart();
  const auto* time = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).first());
  const auto* volts = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
  ChannelRecord& c = ChannelData[0];
  int timeChanges = 0;
  int voltChanges = 0;
  constexpr int kSamples = 240;  // four hours of a sample a minute
  for (int k = 0; k < kSamples; ++k) {
    c.Time[k] = k;
    c.Voltage[k] = 1.2 + 0.3 * (1 - std::exp(-k / 60.0));
    c.Count = k + 1;
    const std::pair shownTime(time->min(), time->max());
    const std::pair shownVolts(volts->min(), volts->max());
    Tick(window, "Timer1");
    ASSERT_LE(time->min(), 0);
    ASSERT_GE(time->max(), c.Time[k]);
    ASSERT_LE(volts->min(), c.Voltage[0]);
    ASSERT_GE(volts->max(), c.Voltage[k]);
    timeChanges += shownTime != std::pair(time->min(), time->max());
    voltChanges += shownVolts != std::pair(volts->min(), volts->max());
  }
  EXPECT_LE(timeChanges, 10);
  EXPECT_LE(voltChanges, 10);
  c.Count = 3;  // a new run
  Tick(window, "Timer1");
  EXPECT_LE(time->max(), 10);
}

TEST_F(GraphWindow, EachKindOpensItsChannelAndClosesAtTheTickAfterItsMenuItem) {
  for (int channel : {1, 0}) {
    TFormGra* window = open(channel);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), channel == 0 ? "Графики 1 канала" : "Графики 2 канала");
    EXPECT_EQ(window->size(), channel == 0 ? QSize(557, 311) : QSize(571, 317));
  }
  ChildWindowInstance(ChildKind::Gra)->resize(600, 330);
  toggle(0);
  EXPECT_TRUE(QTest::qWaitFor([] { return !ChildWindowFlags[2].open; }, 3000));
  EXPECT_TRUE(Settings.GraPos.endsWith(",600,330")) << Settings.GraPos.toStdString();
  EXPECT_NE(ChildWindowInstance(ChildKind::Gra2), nullptr);
}

TEST_F(GraphWindow, ChartsCarryTheirTitlesFormatsAndLines) {
  TFormGra* window = open(0);
  ASSERT_NE(window, nullptr);
  const struct {
    int chart;
    const char* axisTitle;
    const char* format;
    std::vector<const char*> series;
  } charts[] = {
      {0, "Ток (А)", "%.2f", {"Series1"}},
      {1, "V (В)", "%.2f", {"FastLineSeries1"}},
      {2, "Темп-ра (оС)", "%.2f", {"FastLineSeries2", "Series3"}},
      {3, "Емкость (Ач)", "%.2f", {"FastLineSeries3"}},
      {4, "Мощность (Вт)", "%.2f", {"FastLineSeries5"}},
      {5, "R (Ом)", "%.2f", {"FastLineSeries6"}},
      {6, "dI/dt (А/сек)", "%.2f", {"FastLineSeries7"}},
      {7, "dV/dt (В/сек)", "%.2f", {"FastLineSeries8"}},
      {8, "dT/dt (град/сек)", "%.2f", {"FastLineSeries9"}},
  };
  for (const auto& c : charts) {
    QChart* plot = ChartOf(*window, c.chart)->chart();
    EXPECT_EQ(ChartOf(*window, c.chart)->objectName(), QStringLiteral("Chart%1").arg(c.chart + 1));
    EXPECT_FALSE(plot->legend()->isVisible());
    EXPECT_TRUE(plot->title().isEmpty());
    auto* left = qobject_cast<QValueAxis*>(plot->axes(Qt::Vertical).value(0));
    auto* bottom = qobject_cast<QValueAxis*>(plot->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(left && bottom);
    EXPECT_EQ(left->titleText(), QString::fromUtf8(c.axisTitle));
    EXPECT_TRUE(left->isTitleVisible());
    EXPECT_EQ(left->labelFormat(), c.format);
    EXPECT_EQ(bottom->titleText(), "Время (мин)");
    EXPECT_FALSE(bottom->isTitleVisible());
    EXPECT_EQ(bottom->labelFormat(), "%.0f");
    QStringList names;
    for (QAbstractSeries* s : plot->series())
      names << s->objectName();
    QStringList expected;
    for (const char* name : c.series)
      expected << QString::fromLatin1(name);
    EXPECT_EQ(names, expected);
  }
  const struct {
    const char* series;
    QColor colour;
    const char* title;
  } lines[] = {
      {"Series1", QColor(255, 0, 0), "Ток (А)"},
      {"FastLineSeries1", QColor(0, 0, 255), "V (В)"},
      {"FastLineSeries2", QColor(0, 128, 0), "Темп-ра (oС)"},
      {"Series3", QColor(255, 255, 0), "Радиатор (oС)"},
      {"FastLineSeries3", QColor(255, 0, 255), "Емкость (Ач)"},
      {"FastLineSeries5", QColor(255, 128, 0), "Мощность (Вт)"},
      {"FastLineSeries6", QColor(128, 0, 255), "R (Ом)"},
      {"FastLineSeries7", QColor(255, 128, 128), "dI/dt (А/сек)"},
      {"FastLineSeries8", QColor(128, 255, 255), "dV/dt (В/сек)"},
      {"FastLineSeries9", QColor(0, 255, 0), "dT/dt (град/сек)"},
  };
  for (const auto& l : lines) {
    QLineSeries* line = series(*window, l.series);
    ASSERT_NE(line, nullptr) << l.series;
    EXPECT_EQ(line->pen().color(), l.colour) << l.series;
    EXPECT_EQ(line->pen().width(), 3) << l.series;
    EXPECT_EQ(line->pen().style(),
              std::string(l.series) == "Series3" ? Qt::DashLine : Qt::SolidLine)
        << l.series;
    EXPECT_FALSE(line->pointsVisible());
    EXPECT_EQ(line->name(), QString::fromUtf8(l.title));
  }
}

TEST_F(GraphWindow, SeriesShowTheRecordedSamplesAndFollowNewOnes) {
  injectSamples(1, 3);
  TFormGra* other = open(0);
  TFormGra* window = open(1);
  ASSERT_TRUE(window && other);
  // In the order of the per-sample log: I, V, T, Tc, E, P, R, dI/dt, dV/dt, dT/dt.
  const char* const names[] = {"Series1",         "FastLineSeries1", "FastLineSeries2",
                               "Series3",         "FastLineSeries3", "FastLineSeries5",
                               "FastLineSeries6", "FastLineSeries7", "FastLineSeries8",
                               "FastLineSeries9"};
  const auto expectSamples = [&](int count) {
    for (int q = 0; q < 10; ++q) {
      const QList<QPointF> points = series(*window, names[q])->points();
      ASSERT_EQ(points.size(), count) << names[q];
      for (int k = 0; k < count; ++k)
        EXPECT_EQ(points[k], QPointF(k * 0.25, sampleValue(q, k))) << names[q] << " " << k;
      EXPECT_EQ(series(*other, names[q])->count(), 0);
    }
  };
  expectSamples(3);

  injectSamples(1, 5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return SeriesOf(*window, 0)->count() == 5; }, 3000));
  expectSamples(5);
  // The axes take in every sample.
  auto* left = qobject_cast<QValueAxis*>(ChartOf(*window, 2)->chart()->axes(Qt::Vertical).value(0));
  auto* bottom =
      qobject_cast<QValueAxis*>(ChartOf(*window, 2)->chart()->axes(Qt::Horizontal).value(0));
  EXPECT_LE(left->min(), sampleValue(2, 0));
  EXPECT_GE(left->max(), sampleValue(3, 4));  // the heat sink's line lies above
  EXPECT_LE(bottom->min(), 0);
  EXPECT_GE(bottom->max(), 1);
}

TEST_F(GraphWindow, AZoomedChartFollowsAndTheOthersCatchUpOnTheGrid) {
  injectSamples(0, 4);
  TFormGra* window = open(0);
  ASSERT_NE(window, nullptr);
  zoom(*window, 2);
  injectSamples(0, 9);
  Tick(window, "Timer1");
  EXPECT_EQ(series(*window, "FastLineSeries2")->count(), 9);
  EXPECT_EQ(series(*window, "Series3")->count(), 9);
  unzoom(*window, 2);
  for (int q = 0; q < 10; ++q) {
    ASSERT_EQ(SeriesOf(*window, q)->count(), 9) << q;
    EXPECT_EQ(SeriesOf(*window, q)->at(8).y(), sampleValue(q, 8)) << q;
  }
}

TEST_F(GraphWindow, CountBeyondTheSeriesShowsAllOfThemAndNoMore) {
  injectSamples(0, kSeriesCapacity);
  ChannelData[0].Count = kSeriesCapacity + 10;
  TFormGra* window = open(0);
  ASSERT_NE(window, nullptr);
  // Drawn from a few points a pixel column, each line still runs from the
  // first sample to the last of the series.
  const QPointF last((kSeriesCapacity - 1) * 0.25, 0);
  for (int q = 0; q < 10; ++q) {
    const QList<QPointF> points = SeriesOf(*window, q)->points();
    ASSERT_GE(points.size(), 2) << q;
    EXPECT_EQ(points.first(), QPointF(0, sampleValue(q, 0))) << q;
    EXPECT_EQ(points.last(), last + QPointF(0, sampleValue(q, kSeriesCapacity - 1))) << q;
  }
  auto* bottom =
      qobject_cast<QValueAxis*>(ChartOf(*window, 0)->chart()->axes(Qt::Horizontal).value(0));
  EXPECT_GE(bottom->max(), last.x());
}

// With far more samples than pixel columns every line has about two points a
// column (the samples rise, so a column's first and last are its lowest and
// highest) for the plot width of the moment: in the grid, resized, zoomed.
TEST_F(GraphWindow, LinesFollowThePlotWidthThroughResizeAndZoom) {
  injectSamples(0, kSeriesCapacity);
  TFormGra* window = open(0);
  ASSERT_NE(window, nullptr);
  QLineSeries* line = SeriesOf(*window, 0);
  QChart* plot = ChartOf(*window, 0)->chart();
  const auto* time = qobject_cast<QValueAxis*>(plot->axes(Qt::Horizontal).first());
  // The columns the samples take: the axis leaves room for more.
  const auto expectTwoPointsAColumn = [&](const char* when) {
    const double width =
        plot->plotArea().width() * (kSeriesCapacity - 1) * 0.25 / (time->max() - time->min());
    EXPECT_GE(line->count(), 2 * std::floor(width)) << when << ", " << width << " pixels";
    EXPECT_LE(line->count(), 2 * (std::ceil(width) + 1)) << when << ", " << width << " pixels";
  };
  expectTwoPointsAColumn("grid");
  const qsizetype inGrid = line->count();
  window->resize(900, 540);
  QApplication::processEvents();
  expectTwoPointsAColumn("resized");
  zoom(*window, 0);
  QApplication::processEvents();
  expectTwoPointsAColumn("zoomed");
  EXPECT_GT(line->count(), 4 * inGrid);
  unzoom(*window, 0);
  QApplication::processEvents();
  expectTwoPointsAColumn("grid again");
}

TEST_F(GraphWindow, ClickZoomsResizeFollowsDoubleClickBringsTheGridBack) {
  TFormGra* window = open(0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ChartOf(*window, 8)->geometry(), QRect(370, 206, 185, 103));
  GraphChartView& chart6 = *ChartOf(*window, 5);
  click(chart6, QPoint(20, 20));
  EXPECT_EQ(ChannelData[0].ZoomedChart, 5);
  EXPECT_EQ(visibleCharts(*window), QList<int>{5});
  EXPECT_EQ(chart6.geometry(), window->rect());
  // A second click on it keeps it zoomed.
  click(chart6, QPoint(30, 30));
  EXPECT_EQ(visibleCharts(*window), QList<int>{5});

  window->resize(700, 400);
  QApplication::processEvents();
  EXPECT_EQ(visibleCharts(*window), QList<int>{5});
  EXPECT_EQ(chart6.geometry(), QRect(0, 0, 700, 400));

  doubleClick(chart6, QPoint(40, 40));
  EXPECT_EQ(ChannelData[0].ZoomedChart, kNoZoomedChart);
  EXPECT_EQ(visibleCharts(*window).size(), 9);
  EXPECT_EQ(chart6.geometry(), QRect(233, 266, 233, 133));
  EXPECT_EQ(ChartOf(*window, 8)->geometry(), QRect(466, 266, 233, 133));
  EXPECT_TRUE(ShownWindows<ReportWindow>().isEmpty());  // the series are empty
}

TEST_F(GraphWindow, NarrowWindowShowsNothingUntilAChartIsZoomed) {
  TFormGra* window = open(1);
  ASSERT_NE(window, nullptr);
  const QSize wide = window->size();
  window->resize(2, 200);
  QApplication::processEvents();
  if (window->width() != 2)
    GTEST_SKIP() << "the platform keeps a minimum width";
  EXPECT_TRUE(visibleCharts(*window).isEmpty());
  // Zoomed where it can be clicked, the chart fills the narrow window.
  window->resize(wide);
  QApplication::processEvents();
  zoom(*window, 3);
  window->resize(2, 200);
  QApplication::processEvents();
  EXPECT_EQ(visibleCharts(*window), QList<int>{3});
  EXPECT_EQ(ChartOf(*window, 3)->geometry(), QRect(0, 0, 2, 200));
}

TEST_F(GraphWindow, ClosingForgetsTheZoomSoTheNextWindowStartsInTheGrid) {
  TFormGra* window = open(0);
  ASSERT_NE(window, nullptr);
  click(*ChartOf(*window, 2), QPoint(15, 15));
  ASSERT_EQ(ChannelData[0].ZoomedChart, 2);
  window->close();
  EXPECT_EQ(ChannelData[0].ZoomedChart, kNoZoomedChart);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  ChannelData[0].ZoomedChart = 7;  // left over however it came
  window = open(0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(visibleCharts(*window).size(), 9);
}

TEST_F(GraphWindow, ClickOnASeriesPointZoomsAndReportsThatSample) {
  injectSamples(0, 40);
  TFormGra* window = open(0);
  ASSERT_NE(window, nullptr);
  GraphChartView& heat = *ChartOf(*window, 2);
  QLineSeries* heatSink = series(*window, "Series3");
  const int k = 17;
  click(heat, pointPosition(heat, heatSink, k));
  // Zoomed at once; the report once no double click can follow.
  EXPECT_EQ(visibleCharts(*window), QList<int>{2});
  EXPECT_TRUE(ShownWindows<ReportWindow>().isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([] { return ShownWindows<ReportWindow>().size() == 1; }, 3000));
  const QString text = ReportText(ShownWindows<ReportWindow>()[0]);
  EXPECT_TRUE(text.contains("Index =  17.00")) << text.toStdString();
  EXPECT_TRUE(text.contains("Tc(оС)= 408.50")) << text.toStdString();  // sampleValue(3, 17)
  EXPECT_TRUE(text.endsWith("Всего точек:40"));

  // Zoomed now: another point, another window; the first stays.
  QApplication::processEvents();
  click(heat, pointPosition(heat, series(*window, "FastLineSeries2"), 3));
  ASSERT_TRUE(QTest::qWaitFor([] { return ShownWindows<ReportWindow>().size() == 2; }, 3000));
  QStringList indexLines;
  for (ReportWindow* report : ShownWindows<ReportWindow>())
    indexLines << ReportText(report).split(u'\n').value(2);
  indexLines.sort();
  EXPECT_EQ(indexLines, QStringList({"Index =   3.00", "Index =  17.00"}));
}

// Far more samples than pixel columns: the lines are drawn from a few
// samples a column, and a click still names the very sample under it.
TEST_F(GraphWindow, ClickOnAReducedLineReportsTheSampleUnderIt) {
  injectSamples(0, kSeriesCapacity);
  ChannelRecord& c = ChannelData[0];
  c.HeatsinkTemp[4321] = 9999;  // a spike up amid rising lines
  // Two samples of one time, a spike up and one down: the value tells them
  // apart.
  c.Time[9001] = c.Time[9000];
  c.Temp[9000] = 9000;
  c.Temp[9001] = -900;
  TFormGra* window = open(0);
  ASSERT_NE(window, nullptr);
  GraphChartView& heat = *ChartOf(*window, 2);
  QLineSeries* heatSink = series(*window, "Series3");
  QLineSeries* battery = series(*window, "FastLineSeries2");
  ASSERT_LT(heatSink->count(), kSeriesCapacity / 20);
  const auto pointWithValue = [](QLineSeries* line, double value) {
    const QList<QPointF> points = line->points();
    for (qsizetype i = 0; i < points.size(); ++i) {
      if (points[i].y() == value)
        return static_cast<int>(i);
    }
    ADD_FAILURE() << "no point of value " << value;
    return 0;
  };
  const auto newReport = [&](qsizetype before) {
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ShownWindows<ReportWindow>().size() == before + 1; }, 3000));
    const QList<ReportWindow*> all = ShownWindows<ReportWindow>();
    QStringList texts;
    for (ReportWindow* report : all)
      texts << ReportText(report);
    texts.sort();
    return texts;
  };

  click(heat, pointPosition(heat, heatSink, pointWithValue(heatSink, 9999)));
  EXPECT_EQ(visibleCharts(*window), QList<int>{2});
  QStringList texts = newReport(0);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].contains("Index =4321.00")) << texts[0].toStdString();
  EXPECT_TRUE(texts[0].contains("Tc(оС)=9999.00")) << texts[0].toStdString();

  // Zoomed and drawn anew for the wider plot.
  QApplication::processEvents();
  click(heat, pointPosition(heat, battery, pointWithValue(battery, -900)));
  texts = newReport(1);
  ASSERT_EQ(texts.size(), 2);
  const QString tie = texts.filter("T(оС) =-900.00").value(0);
  EXPECT_TRUE(tie.contains("Index =9001.00")) << texts.join("\n---\n").toStdString();

  // An ordinary point well inside the line: a pixel holds many samples, and
  // the report is of one of them, as near in time as a pixel tells.
  const QList<QPointF> points = battery->points();
  const auto inside = std::find_if(points.begin(), points.end(),
                                   [](QPointF p) { return p.x() > 1500 && p.x() < 2000; });
  ASSERT_NE(inside, points.end());
  const int k = static_cast<int>(std::lround(inside->x() / 0.25));
  ASSERT_NE(k, inside - points.begin());
  click(heat, pointPosition(heat, battery, static_cast<int>(inside - points.begin())));
  texts = newReport(2);
  ASSERT_EQ(texts.size(), 3);
  const auto* time = qobject_cast<QValueAxis*>(heat.chart()->axes(Qt::Horizontal).first());
  const double samplesAPixel =
      (time->max() - time->min()) / heat.chart()->plotArea().width() / 0.25;
  texts.removeAll(tie);
  texts.removeAll(texts.filter("Index =4321.00").value(0));
  ASSERT_EQ(texts.size(), 1);
  const double reported = texts[0].split(u'\n').value(2).mid(7).trimmed().toDouble();
  EXPECT_LE(std::abs(reported - k), 2 * samplesAPixel) << texts[0].toStdString();
}

// Anywhere in the plot a click reports the sample nearest in time, however
// far the line is; beside the plot, or as part of a double click, it only
// zooms or brings the grid back.
TEST_F(GraphWindow, AClickAnywhereInThePlotReportsTheSampleNearestInTime) {
  TFormGra* window = openWithSamples(40);
  ASSERT_NE(window, nullptr);
  GraphChartView& current = *ChartOf(*window, 0);
  // The line rises left to right; above it, at the time of sample 20.
  const QPoint atTwenty = pointPosition(current, SeriesOf(*window, 0), 20);
  const QPoint top = pointPosition(current, SeriesOf(*window, 0), 39);
  click(current, QPoint(atTwenty.x(), top.y()));
  EXPECT_EQ(visibleCharts(*window), QList<int>{0});
  ASSERT_TRUE(QTest::qWaitFor([] { return ShownWindows<ReportWindow>().size() == 1; }, 3000));
  EXPECT_TRUE(ReportText(ShownWindows<ReportWindow>()[0]).contains("Index =  20.00"));
  delete ShownWindows<ReportWindow>()[0];

  QApplication::processEvents();  // zoomed: the plot is larger
  const QRectF plot = current.chart()->plotArea();
  const QPoint belowThePlot = current.mapFromScene(
      current.chart()->mapToScene(QPointF(plot.center().x(), plot.bottom() + 8)));
  const QPoint inThePlot = current.mapFromScene(current.chart()->mapToScene(plot.center()));
  click(current, belowThePlot);
  doubleClick(current, inThePlot);
  EXPECT_EQ(visibleCharts(*window).size(), 9);
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  EXPECT_TRUE(ShownWindows<ReportWindow>().isEmpty());
}

// The mouse over a plot draws a crosshair with the time and the value
// under it, in the user's decimal separator; off the plot it goes.
TEST_F(GraphWindow, HoverShowsACrosshairWithTheTimeAndValue) {
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  TFormGra* window = openWithSamples(40);
  ASSERT_NE(window, nullptr);
  GraphChartView& voltage = *ChartOf(*window, 1);
  QTest::mouseMove(voltage.viewport(), pointPosition(voltage, SeriesOf(*window, 1), 12));
  const QStringList readout = readoutText(voltage).split(u'\n');
  ASSERT_EQ(readout.size(), 2) << readoutText(voltage).toStdString();
  EXPECT_TRUE(readout[0].endsWith(" мин")) << readout[0].toStdString();
  const QLocale russian;
  // A pixel's worth of either.
  EXPECT_NEAR(russian.toDouble(readout[0].chopped(4)), 12 * 0.25, 0.1) << readout[0].toStdString();
  EXPECT_NEAR(russian.toDouble(readout[1]), sampleValue(1, 12), 0.5) << readout[1].toStdString();
  QTest::mouseMove(voltage.viewport(), QPoint(2, 2));
  EXPECT_TRUE(readoutText(voltage).isEmpty());
}

// A charge of a few hours: current tapering, voltage rising, the heat sink
// above the battery.
void injectChargeCurve(int channel, int count) {
  ChannelRecord& c = ChannelData[channel];
  for (int k = 0; k < count; ++k) {
    const double t = k * 0.5;  // minutes
    const double i = 2.0 * std::exp(-t / 400) + 0.1;
    c.Time[k] = t;
    c.Current[k] = i;
    c.Voltage[k] = 1.2 + 0.25 * (1 - std::exp(-t / 200)) + 0.05 * channel;
    c.Temp[k] = 24 + 8 * (1 - std::exp(-t / 300));
    c.HeatsinkTemp[k] = 30 + 10 * (1 - std::exp(-t / 150));
    c.Capacity[k] = (k > 0 ? c.Capacity[k - 1] : 0) + i * 0.5 / 60;
    c.Power[k] = i * c.Voltage[k];
    c.Resistance[k] = c.Voltage[k] / i;
    if (k > 0) {
      c.dIdt[k] = (i - c.Current[k - 1]) / 30;
      c.dVdt[k] = (c.Voltage[k] - c.Voltage[k - 1]) / 30;
      c.dTdt[k] = (c.Temp[k] - c.Temp[k - 1]) / 30;
    }
  }
  c.Count = count;
}

TEST_F(GraphWindow, Screenshots) {
  // As its users see it: decimal commas, and long times without grouping.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  Settings.GraPos = QStringLiteral("20,20,900,540");
  Settings.Gra2Pos = QStringLiteral("40,40,900,540");
  for (int channel : {0, 1}) {
    injectChargeCurve(channel, 2400 + 800 * channel);
    TFormGra* window = open(channel);
    ASSERT_NE(window, nullptr);
    const QImage image = SavedScreenshot(*window, QStringLiteral("graphs_%1").arg(channel + 1));
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), window->size());
    // Every quantity's line in its colour where its samples lie.
    const ChannelRecord& data = ChannelData[channel];
    for (int q = 0; q < kQuantityCount; ++q) {
      const GraphQuantityInfo& quantity = kGraphQuantities[q];
      SCOPED_TRACE(testing::Message() << "channel " << channel << " " << quantity.seriesName);
      QList<QPointF> samples;
      for (int k = 0; k < data.Count; ++k)
        samples << QPointF(data.Time[k], (data.*quantity.values)[k]);
      ExpectDrawnLines(image, *window, *ChartOf(*window, quantity.chart),
                       {{SeriesOf(*window, q), samples}}, ToQColor(quantity.colour));
    }
  }
}

}  // namespace
