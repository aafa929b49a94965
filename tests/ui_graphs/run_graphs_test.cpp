// The graphs window of runs read back from their files: the same window as a
// channel's, its samples from the runs.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QValueAxis>
#include <QtTest/QTest>

#include "acquisition/shared_state.h"
#include "common/messages.h"
#include "tests/support/printers.h"
#include "tests/support/screenshot.h"
#include "tests/support/shown_windows.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_host.h"
#include "tests/support/window_management.h"
#include "tests/ui_graphs/drawn_lines.h"
#include "tests/ui_graphs/graph_parts.h"
#include "ui/graphs/graph_chart_view.h"
#include "ui/graphs/point_report.h"
#include "ui/graphs/unitgra.h"
#include "ui/kit/child_window.h"
#include "ui/kit/modal.h"
#include "ui/kit/report_window.h"

using namespace qv;

namespace {

// Distinct values per run, quantity and sample, so that any mix-up shows.
double runValue(int run, int quantity, int k) {
  // Run 1, quantity 1, sample 37 gives 2000 + 200 + 18.5 = 2218.5; values stay distinct while
  // k*0.5 stays under 100, that is, for k below 200.
  return (run + 1) * 1000 + (quantity + 1) * 100 + k * 0.5;
}

// A run of count samples minutesApart, named like a recorded one.
LoadedRun makeRun(const QString& fileName, int run, int count, double minutesApart) {
  // The path is only a name under /runs/; the name's parsed fields, its start among them, come
  // from the file name.
  LoadedRun loaded;
  loaded.path = QStringLiteral("/runs/") + fileName;
  loaded.name = ParseRunFileName(fileName);
  for (int k = 0; k < count; ++k) {
    // Time goes in kTimeField and the ten quantities go in columns 1 to 10, while runValue numbers
    // the quantities from 0.
    loaded.columns[kTimeField].append(k * minutesApart);
    for (int q = 0; q < 10; ++q)
      loaded.columns[q + 1].append(runValue(run, q, k));
  }
  return loaded;
}

// Both names follow the recorded pattern, so ParseRunFileName yields a start for each; the CSV's
// first column and documentName later show that start.
const QString kFirstName = QStringLiteral("20261211_083124_1.gra");
const QString kSecondName = QStringLiteral("20261212_190005_2.gra");

class RunGraphs : public ::testing::Test {
 protected:
  RunGraphs() {
    InitSharedState();
    ResetWindowManagement();
    // Every modal dialog is handed to answerDialog instead of running, so a test answers it by
    // replacing that member.
    SetModalRunner([this](QDialog& dialog) { return answerDialog(dialog); });
  }
  ~RunGraphs() override {
    // Clearing the runner and ProgramClosing keeps one test's settings from reaching the next, and
    // leftover windows are deleted.
    SetModalRunner({});
    ProgramClosing = false;
    for (QWidget* window : QApplication::topLevelWidgets())
      delete window;
  }

  TFormGra* open(QList<LoadedRun> runs) {
    auto* window = new TFormGra(std::move(runs));
    // menuMarks counts openChanged emissions, which a window of loaded runs is expected not to
    // send.
    QObject::connect(window, &ChildWindow::openChanged, [this](bool) { ++menuMarks; });
    window->setGeometry(40, 40, 900, 540);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();  // lets the charts lay out their plot areas
    return window;
  }

  // The two runs of different lengths, days apart.
  TFormGra* openTwo() {
    // The first run ends at 29*0.5 = 14.5 minutes and the second at 49*0.25 = 12.25, so the first
    // run sets the end of the time axis.
    return open({makeRun(kFirstName, 0, 30, 0.5), makeRun(kSecondName, 1, 50, 0.25)});
  }

  // Only labels that are shown within the widget and have text are counted, so hidden or empty
  // labels stay out of the comparison.
  static QStringList labelTexts(QWidget* widget) {
    QStringList texts;
    for (QLabel* label : widget->findChildren<QLabel*>()) {
      if (label->isVisibleTo(widget) && !label->text().isEmpty())
        texts << label->text();
    }
    return texts;
  }

  static QPoint pointPosition(GraphChartView& view, QLineSeries* line, int k) {
    // The sample's value is mapped to the chart item's coordinates, then to the scene, then to the
    // view's viewport coordinates, which is where the clicks are sent.
    const QPointF inChart = view.chart()->mapToPosition(line->at(k), line);
    return view.mapFromScene(view.chart()->mapToScene(inChart));
  }

  int menuMarks = 0;
  // Messages the program reports to the user collect in this list; tests expect it to stay empty
  // when nothing has failed.
  QStringList& messages = TestHost().messages;
  std::function<int(QDialog&)> answerDialog = [](QDialog& dialog) {
    dialog.reject();
    return static_cast<int>(QDialog::Rejected);
  };
};

TEST_F(RunGraphs, TwoRunsOverlayInEveryChartEachInItsOwnColourFromItsOwnStart) {
  TFormGra* window = openTwo();
  EXPECT_EQ(window->windowTitle(), "Графики: " + kFirstName + ", " + kSecondName);
  const int counts[] = {30, 50};
  const double apart[] = {0.5, 0.25};
  for (int q = 0; q < 10; ++q) {
    QLineSeries* first = SeriesOf(*window, q, 0);
    QLineSeries* second = SeriesOf(*window, q, 1);
    // The two runs of one quantity are separate series on the same chart, told apart by colour but
    // drawn with the same pen style.
    ASSERT_NE(first, second);
    EXPECT_EQ(first->chart(), second->chart()) << q;
    EXPECT_NE(first->pen().color(), second->pen().color()) << q;
    EXPECT_EQ(first->pen().style(), second->pen().style()) << q;
    for (int run = 0; run < 2; ++run) {
      const QList<QPointF> points = SeriesOf(*window, q, run)->points();
      ASSERT_EQ(points.size(), counts[run]) << q << " " << run;
      // Both begin at minute 0, though the second started a day later.
      for (int k = 0; k < counts[run]; ++k)
        EXPECT_EQ(points[k], QPointF(k * apart[run], runValue(run, q, k))) << q << " " << run;
      // A run keeps one colour through all the charts.
      EXPECT_EQ(SeriesOf(*window, q, run)->pen().color(), SeriesOf(*window, 0, run)->pen().color());
    }
  }
  // Each axis takes in both runs, from one round tick to the next: runs read
  // back are whole, so no room is kept for more.
  auto* time =
      qobject_cast<QValueAxis*>(ChartOf(*window, 0)->chart()->axes(Qt::Horizontal).value(0));
  auto* value =
      qobject_cast<QValueAxis*>(ChartOf(*window, 0)->chart()->axes(Qt::Vertical).value(0));
  // The time axis starts at 0 and ends within one tick past 14.5. The value axis spans
  // runValue(0,0,0) = 1100 to runValue(1,0,49) = 2124.5, with each bound within one tick.
  EXPECT_EQ(time->min(), 0);
  EXPECT_GE(time->max(), 29 * 0.5);
  EXPECT_LT(time->max(), 29 * 0.5 + time->tickInterval());
  EXPECT_LE(value->min(), runValue(0, 0, 0));
  EXPECT_GT(value->min(), runValue(0, 0, 0) - value->tickInterval());
  EXPECT_GE(value->max(), runValue(1, 0, 49));
  EXPECT_LT(value->max(), runValue(1, 0, 49) + value->tickInterval());

  ASSERT_TRUE(LegendOf(*window)->isVisible());
  const QStringList legend = labelTexts(LegendOf(*window));
  EXPECT_TRUE(legend.contains(kFirstName)) << legend.join(" | ").toStdString();
  EXPECT_TRUE(legend.contains(kSecondName)) << legend.join(" | ").toStdString();
  // The charts lie below the legend.
  EXPECT_GE(ChartOf(*window, 0)->geometry().top(),
            LegendOf(*window)->mapTo(window, QPoint(0, LegendOf(*window)->height())).y());
  // Neither run has skipped lines, so the notice stays hidden.
  EXPECT_FALSE(NoticeOf(*window)->isVisible());

  // On the screen, each chart shows both runs' lines, each in its run's colour.
  const QImage image = SavedScreenshot(*window, QStringLiteral("graphs_two_runs"));
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.size(), window->size());
  // For each chart and run, the expected lines are the quantities that kGraphQuantities assigns to
  // that chart, checked against the screenshot in that run's colour.
  for (int chart = 0; chart < kChartCount; ++chart) {
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(testing::Message() << "chart " << chart << " run " << run);
      QList<ExpectedLine> lines;
      for (int q = 0; q < 10; ++q) {
        if (kGraphQuantities[q].chart != chart)
          continue;
        ExpectedLine& line = lines.emplace_back(ExpectedLine{SeriesOf(*window, q, run), {}});
        for (int k = 0; k < counts[run]; ++k)
          line.samples << QPointF(k * apart[run], runValue(run, q, k));
      }
      ExpectDrawnLines(image, *window, *ChartOf(*window, chart), lines,
                       SeriesOf(*window, 0, run)->pen().color());
    }
  }
}

TEST_F(RunGraphs, OneRunTakesTheQuantitiesColoursAndNoLegend) {
  TFormGra* window = open({makeRun(kFirstName, 0, 10, 1)});
  EXPECT_EQ(window->windowTitle(), "Графики: " + kFirstName);
  EXPECT_FALSE(LegendOf(*window)->isVisible());
  // Charts from the top, as in a channel's window.
  EXPECT_EQ(ChartOf(*window, 0)->geometry().topLeft(), QPoint(0, 0));
  // With one run, each quantity keeps its own colour and style instead of a colour per run.
  EXPECT_EQ(SeriesOf(*window, 0)->pen().color(), QColor(255, 0, 0));
  EXPECT_EQ(SeriesOf(*window, 1)->pen().color(), QColor(0, 0, 255));
  EXPECT_EQ(SeriesOf(*window, 3)->pen().style(), Qt::DashLine);
}

TEST_F(RunGraphs, DamagedOrCutFilesAreToldAboveTheChartsWithoutABox) {
  LoadedRun damaged = makeRun(kFirstName, 0, 10, 1);
  // Three skipped lines mark the first run as damaged, and the notice must quote its warning text
  // after the file name.
  damaged.skippedLines = 3;
  LoadedRun whole = makeRun(kSecondName, 1, 10, 1);
  TFormGra* window = open({damaged, whole});
  ASSERT_TRUE(NoticeOf(*window)->isVisible());
  const QString notice = NoticeOf(*window)->text();
  EXPECT_TRUE(notice.contains(kFirstName + ": " + damaged.warning())) << notice.toStdString();
  EXPECT_FALSE(notice.contains(kSecondName)) << notice.toStdString();
  EXPECT_GE(ChartOf(*window, 0)->geometry().top(),
            NoticeOf(*window)->mapTo(window, QPoint(0, NoticeOf(*window)->height())).y());
  // No message was queued, so the damage is told only in the notice.
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RunGraphs, AClickOnAPointOfTheSecondRunReportsThatRunsSample) {
  TFormGra* window = openTwo();
  GraphChartView& voltage = *ChartOf(*window, 1);
  const int k = 37;  // beyond the first run's samples
  QTest::mouseClick(voltage.viewport(), Qt::LeftButton, {},
                    pointPosition(voltage, SeriesOf(*window, 1, 1), k));
  ASSERT_TRUE(QTest::qWaitFor([] { return ShownWindows<ReportWindow>().size() == 1; }, 3000));
  const ReportWindow* report = ShownWindows<ReportWindow>()[0];
  const QString text = ReportText(report);
  // Index 37 and the total of 50 show that the click picked the second run's sample, and the title
  // names that run's file.
  EXPECT_TRUE(text.contains("Index =  37.00")) << text.toStdString();
  EXPECT_TRUE(text.contains("V(В)  =" + FormatReportNumber(runValue(1, 1, k))))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith("Всего точек:50")) << text.toStdString();
  EXPECT_EQ(report->windowTitle(), kSecondName);
  // The zoom is the window's own: no channel's record changed.
  EXPECT_EQ(ChannelData[0].ZoomedChart, kNoZoomedChart);
  EXPECT_EQ(ChannelData[1].ZoomedChart, kNoZoomedChart);

  // Zoomed now: a point of the first run, at the same time as a sample of
  // the second.
  QApplication::processEvents();
  // Sample 4 of the first run lies at 4*0.5 = 2.0 minutes, the same time as the second run's
  // sample 8 (8*0.25). Only its value, 1202 against 2204, points to the first run.
  QTest::mouseClick(voltage.viewport(), Qt::LeftButton, {},
                    pointPosition(voltage, SeriesOf(*window, 1, 0), 4));
  ASSERT_TRUE(QTest::qWaitFor([] { return ShownWindows<ReportWindow>().size() == 2; }, 3000));
  // The two reports are matched by window title, since their order in the list is not relied on.
  const QStringList titles = {ShownWindows<ReportWindow>()[0]->windowTitle(),
                              ShownWindows<ReportWindow>()[1]->windowTitle()};
  const ReportWindow* first = ShownWindows<ReportWindow>()[titles.indexOf(kFirstName)];
  EXPECT_TRUE(ReportText(first).contains("V(В)  =" + FormatReportNumber(runValue(0, 1, 4))));
  EXPECT_TRUE(ReportText(first).endsWith("Всего точек:30"));
}

TEST_F(RunGraphs, IsNoneOfTheSixAndAnyNumberMayBeOpenTillTheProgramCloses) {
  TFormGra* first = openTwo();
  TFormGra* second = openTwo();
  // Neither window counts among the tracked child windows: no flag is set and no openChanged is
  // sent. Yet both are listed as free windows, in opening order.
  EXPECT_EQ(menuMarks, 0);
  for (const ChildWindowFlagsRecord& flags : ChildWindowFlags)
    EXPECT_FALSE(flags.open);
  EXPECT_EQ(FreeChildWindows(), (QList<ChildWindow*>{first, second}));
  first->close();
  EXPECT_EQ(menuMarks, 0);
  // Closing only schedules deletion, and the window leaves the list once DeferredDelete is
  // dispatched.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FreeChildWindows(), QList<ChildWindow*>{second});

  // With ProgramClosing set, the remaining window goes away by itself within three seconds.
  ProgramClosing = true;
  EXPECT_TRUE(QTest::qWaitFor([] { return FreeChildWindows().isEmpty(); }, 3000));
}

TEST_F(RunGraphs, ExportsEachRunToTheFileTheUserNames) {
  TempProgramFolder folder;
  TFormGra* window = openTwo();
  QStringList offered;
  QString target = folder.file(QStringLiteral("second.csv"));
  // The dialog must be a save dialog; the test records the name it first offers and answers with
  // target.
  answerDialog = [&](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    if (!files)
      return static_cast<int>(QDialog::Rejected);
    offered << files->selectedFiles().value(0);
    EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
    files->selectFile(target);
    return static_cast<int>(QDialog::Accepted);
  };
  QList<QAction*> exports;
  for (QAction* action : window->actions()) {
    if (action->text().startsWith("Экспорт в CSV"))
      exports << action;
  }
  ASSERT_EQ(exports.size(), 2);
  // There is one export action per run, in run order, so the second action names the second file.
  EXPECT_TRUE(exports[1]->text().contains(kSecondName));
  exports[1]->trigger();
  ASSERT_EQ(offered.size(), 1);
  // The offered name is the run's file name with .csv in place of .gra.
  EXPECT_TRUE(offered[0].endsWith("20261212_190005_2.csv")) << offered[0].toStdString();
  const QStringList lines = QString::fromUtf8(ReadAll(target)).split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 51);  // the heading and the second run's 50 samples
  // The first column is the run's start parsed from its name, then time 0.00, then runValue(1,q,0)
  // for q from 0 to 9, which is 2100 to 3000 with four decimals.
  EXPECT_EQ(lines[1],
            "2026-12-12 19:00:05,0.00,2100.0000,2200.0000,2300.0000,2400.0000,"
            "2500.0000,2600.0000,2700.0000,2800.0000,2900.0000,3000.0000");
  EXPECT_TRUE(messages.isEmpty());

  // A file that cannot be written says so: here a folder holds its name.
  target = folder.file(QStringLiteral("taken.csv"));
  ASSERT_TRUE(QDir().mkdir(target));
  // answerDialog holds target by reference, so this export chooses the new path, where a folder
  // now stands.
  exports[0]->trigger();
  // The failed write is reported as a message naming the path.
  EXPECT_EQ(messages, QStringList{"Не удалось записать файл " + target});
}

// A channel's window exports the channel's run, under the name of its file,
// once there is a sample to export.
TEST_F(RunGraphs, AChannelsWindowExportsItsRun) {
  TempProgramFolder folder;
  TFormGra window(1);
  QAction* exportCsv = window.findChild<QAction*>(QStringLiteral("exportCsv1"));
  ASSERT_NE(exportCsv, nullptr);
  ASSERT_TRUE(window.actions().contains(exportCsv));
  EXPECT_FALSE(exportCsv->isEnabled()) << "nothing recorded yet";

  ChannelRecord& c = ChannelData[1];
  const LoadedRun run = makeRun(kSecondName, 0, 12, 0.5);
  for (int field = 0; field < kLogFields; ++field)
    std::copy_n(run.columns[field].constData(), run.count(), c.*kLogSeries[field]);
  // The run's columns have been copied into channel 1's arrays through kLogSeries's member
  // pointers; Count, start and log path are now set as a recording would set them.
  c.Count = run.count();
  c.StartTime = *run.name.start;
  c.LogPath = folder.file(kSecondName);
  // A timer tick lets the window see the new Count and enable the action.
  Tick(&window, "Timer1");
  ASSERT_TRUE(exportCsv->isEnabled());
  QString offered;
  const QString target = folder.file(QStringLiteral("channel.csv"));
  answerDialog = [&](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    if (!files)
      return static_cast<int>(QDialog::Rejected);
    offered = files->selectedFiles().value(0);
    files->selectFile(target);
    return static_cast<int>(QDialog::Accepted);
  };
  exportCsv->trigger();
  // The offered name comes from the log path's file name with .csv.
  EXPECT_TRUE(offered.endsWith("20261212_190005_2.csv")) << offered.toStdString();
  const QStringList lines = QString::fromUtf8(ReadAll(target)).split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1 + 12);
  // This is run index 0, so the first quantity reads runValue(0,0,0) = 1100.
  EXPECT_TRUE(lines[1].startsWith("2026-12-12 19:00:05,0.00,1100.0000,")) << lines[1].toStdString();
  EXPECT_TRUE(messages.isEmpty());
  ClearSeries(c);
  c.LogPath.clear();
}

// A file of the runs' charts is named by when they began, with no file's
// extension in the middle of its name.
TEST_F(RunGraphs, PrintedRunsAreNamedByTheirStarts) {
  EXPECT_EQ(openTwo()->documentName(), "Графики 20261211_083124 20261212_190005");
  EXPECT_EQ(open({makeRun(kSecondName, 0, 5, 1)})->documentName(), "Графики 20261212_190005");
  // Dots inside a name become underscores and the extension is dropped, and the repeated run
  // appears only once in the name.
  EXPECT_EQ(open({makeRun(QStringLiteral("charge.v2.gra"), 0, 5, 1), makeRun(kFirstName, 1, 5, 1),
                  makeRun(kFirstName, 1, 5, 1)})
                ->documentName(),
            "Графики charge_v2 20261211_083124");
}

}  // namespace
