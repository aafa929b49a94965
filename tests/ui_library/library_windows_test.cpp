// The run library's windows, the channel's pack and the index at start, over
// runs made by hand.
#include <QChart>
#include <QCheckBox>
#include <QLineSeries>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QtTest/QTest>

#include "acquisition/shared_state.h"
#include "common/clock.h"
#include "common/settings_record.h"
#include "library/library_index.h"
#include "library/packs.h"
#include "library/run_library.h"
#include "link/device_link.h"
#include "tests/library/run_files.h"
#include "tests/support/wait.h"
#include "tests/ui_main/main_window_fixture.h"
#include "ui/library/pack_dialogs.h"
#include "ui/library/packs_window.h"
#include "ui/library/runs_window.h"
#include "ui/main/program_host.h"

using namespace qv;

namespace {

// Fixture over the main-window test base; each test writes its own run files and packs, and the
// destructor empties every channel's Settings.Pack so a pack chosen in one test is not in force at
// the next.
class LibraryWindows : public MainWindowTest {
 protected:
  ~LibraryWindows() override {
    for (QString& pack : Settings.Pack)
      pack.clear();
  }

  // Opens a library database just for this call; the 2000 mAh default is the rating the
  // channel-pack test expects to reach ChannelData.
  Pack addPack(const QString& name, double mah = 2000) {
    LibraryDb db;
    return AddTestPack(db, name, mah);
  }

  // Five runs of the charger and one of the demo charger: discharges of
  // 5, 30 and 120 minutes (7, 32 and 122 samples, which sort otherwise as
  // texts), a charge, a charge and discharge; the first two of pack
  // "Eneloop", the charge with a note.
  void writeRuns() {
    // The last digit of a file name is the one-based channel: the "_2" files are the ones the
    // journal filter with channel 1 keeps, the "_1" files those with channel 0.
    WriteRunFile("20240101_100000_1.gra", SteadyRun(1, 5, true, 50));
    WriteRunFile("20240201_100000_2.gra", SteadyRun(1, 30, true, 50));
    WriteRunFile("20240301_100000_1.gra", SteadyRun(1, 120, true, 50));
    WriteRunFile("20240401_100000_2.gra", SteadyRun(1, 60, false, 0, false));
    WriteRunFile("20240501_100000_1.gra", RestChargeRestDischarge());
    // Under demo/, so it appears only when a view asks for demo runs.
    WriteRunFile("demo/20240601_100000_1.gra", SteadyRun(1, 10, true, 50));
    LibraryDb db;
    // Indexing comes before the pack assignment and the note, since both name runs by file key.
    ASSERT_TRUE(IndexRuns(db).ok);
    eneloop = addPack("Eneloop");
    ASSERT_TRUE(AssignRuns(db, {"20240101_100000_1.gra", "20240201_100000_2.gra"}, eneloop.id));
    ASSERT_TRUE(SetRunNote(db, "20240401_100000_2.gra", "Зарядка перед полётом"));
  }

  // The files the journal shows, in its order.
  static QStringList shownFiles(const QTableView* table) {
    // Reads the File column through the table's own model, so the list follows the sort and filter
    // currently shown.
    QStringList files;
    for (int row = 0; row < table->model()->rowCount(); ++row)
      files << table->model()->index(row, RunsModel::File).data().toString();
    return files;
  }

  Pack eneloop;
};

TEST_F(LibraryWindows, ChannelPackReachesSettingsChannelAndStatusBar) {
  addPack("Eneloop");
  addPack("Old");
  {
    LibraryDb db;
    ASSERT_EQ(RetirePack(db, "Old"), PackError::None);
  }
  startMainWindow();
  struct Case {
    const char* item;
    int channel;
    const char* choice;
  } cases[] = {{"N43", 1, "Eneloop"}, {"N43", 1, "нет"}, {"N42", 0, "Eneloop"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    QStringList offered;
    // The dialog is answered in code, recording the rows offered and selecting the choice by its
    // text.
    answerDialog = [&](QDialog& dialog) {
      auto* list = dialog.findChild<QListWidget*>(QStringLiteral("Packs"));
      for (int row = 0; row < list->count(); ++row)
        offered << list->item(row)->text();
      list->setCurrentRow(static_cast<int>(offered.indexOf(QString::fromUtf8(c.choice))));
      dialog.accept();
      return int(QDialog::Accepted);
    };
    choose(c.item);
    EXPECT_EQ(offered, QStringList({"нет", "Eneloop"}));  // the retired one is not offered
    const bool none = QString::fromUtf8(c.choice) == kNoPackText;
    EXPECT_EQ(Settings.Pack[c.channel], none ? QString() : QString::fromUtf8(c.choice));
    ASSERT_EQ(ChannelData[c.channel].Pack.has_value(), !none);
    if (!none) {
      EXPECT_EQ(ChannelData[c.channel].Pack->chemistry, Chemistry::NiMH);
      EXPECT_EQ(ChannelData[c.channel].Pack->cells, 4);
      EXPECT_EQ(ChannelData[c.channel].Pack->ratingMah, 2000);
    }
    // The pack's name shows in the status bar only while the port counts as open and answered, so
    // both are faked for the check and the port is closed again after it.
    DeviceLink.PortOpen = true;
    ChargerState.AnsweredOpen = DeviceLink.Opens;
    // Status panels are offset by one from the channel, so channel 0's text is panel 1.
    EXPECT_EQ(StatusPanelTexts()[c.channel + 1].endsWith(QStringLiteral(" [Акк: Eneloop]")), !none);
    DeviceLink.PortOpen = false;
  }
  // Kept with the settings, and taken again at the next start.
  closeMainWindow();
  // In-memory pack and setting are cleared so the checks after the next start can only pass if
  // both were reloaded from stored settings.
  form.reset();
  ChannelData[0].Pack.reset();
  Settings.Pack[0].clear();
  startMainWindow();
  EXPECT_EQ(Settings.Pack[0], "Eneloop");
  EXPECT_TRUE(ChannelData[0].Pack.has_value());
  EXPECT_FALSE(ChannelData[1].Pack.has_value());
}

TEST_F(LibraryWindows, RunStartedWhileAPackIsChosenIsItsRun) {
  addPack("Eneloop");
  // The pack is chosen before the run starts; the run takes the pack in force at that moment.
  SetChannelPack(1, "Eneloop");
  const QString key = QStringLiteral("20240101_100000_2.gra");
  WriteRunFile(key, SteadyRun(1, 30, true, 50));
  ProgramHost host;
  host.runStarted(1, RunPath(key));
  host.runEnded(1, RunPath(key));
  LibraryDb db;
  const std::optional<LibraryRun> run = FindRun(db, key);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->packName, "Eneloop");
  // 30 minutes gives 32 samples, filled in from the file at runEnded rather than at runStarted.
  EXPECT_EQ(run->samples, 32);  // its figures came at its end
}

TEST_F(LibraryWindows, JournalFilters) {
  writeRuns();
  RunsModel model;
  LibraryDb db;
  RunFilter demo;
  demo.demo = true;
  // Ordinary and demo runs go into one model so the filter, not the list, has to keep them apart.
  model.setRuns(ListRuns(db) + ListRuns(db, demo));
  RunsFilter filter;
  filter.setSourceModel(&model);
  // Sorting by file name makes each expected list follow name order.
  filter.sort(RunsModel::File);
  const QStringList all{"20240101_100000_1.gra", "20240201_100000_2.gra", "20240301_100000_1.gra",
                        "20240401_100000_2.gra", "20240501_100000_1.gra"};
  struct Case {
    const char* name;
    std::function<void(RunsView&)> set;
    QStringList files;
  } cases[] = {
      {"all", [](RunsView&) {}, all},
      {"demo", [](RunsView& v) { v.demo = true; }, {"demo/20240601_100000_1.gra"}},
      {"pack",
       [&](RunsView& v) { v.packId = eneloop.id; },
       {"20240101_100000_1.gra", "20240201_100000_2.gra"}},
      {"no pack",
       [](RunsView& v) { v.withoutPack = true; },
       {"20240301_100000_1.gra", "20240401_100000_2.gra", "20240501_100000_1.gra"}},
      {"channel 2",
       [](RunsView& v) { v.channel = 1; },
       {"20240201_100000_2.gra", "20240401_100000_2.gra"}},
      {"dates",
       [](RunsView& v) {
         v.from = QDate(2024, 2, 1);
         v.to = QDate(2024, 3, 1);
       },
       {"20240201_100000_2.gra", "20240301_100000_1.gra"}},
      {"charge",
       [](RunsView& v) { v.kind = RunKind::Charge; },
       {"20240401_100000_2.gra", "20240501_100000_1.gra"}},
      {"discharge",
       [](RunsView& v) { v.kind = RunKind::Discharge; },
       {"20240101_100000_1.gra", "20240201_100000_2.gra", "20240301_100000_1.gra",
        "20240501_100000_1.gra"}},
      {"both", [](RunsView& v) { v.kind = RunKind::Both; }, {"20240501_100000_1.gra"}},
      {"note", [](RunsView& v) { v.noteText = "ПОЛЁТ"; }, {"20240401_100000_2.gra"}},
      {"pack and channel",
       [&](RunsView& v) {
         v.packId = eneloop.id;
         v.channel = 0;
       },
       {"20240101_100000_1.gra"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh view for each case keeps one case's settings from leaking into the next.
    RunsView view;
    c.set(view);
    filter.setView(view);
    QStringList files;
    for (int row = 0; row < filter.rowCount(); ++row)
      files << filter.index(row, RunsModel::File).data().toString();
    EXPECT_EQ(files, c.files);
  }
}

TEST_F(LibraryWindows, JournalSortsFiguresAsNumbersAndHidesDemoRuns) {
  writeRuns();
  startMainWindow();
  choose("N44");
  TFormRuns* window = OpenRunsWindow();
  QTableView* table = window->table();
  // Five, not six: the demo run is hidden until the demo box is ticked.
  EXPECT_EQ(table->model()->rowCount(), 5);
  EXPECT_FALSE(shownFiles(table).join(' ').contains("demo/"));

  // With 5, 30 and 120 minute runs the counts are 7, 32 and 122, an order that text sorting would
  // break.
  table->sortByColumn(RunsModel::Samples, Qt::AscendingOrder);
  QList<int> samples;
  for (int row = 0; row < table->model()->rowCount(); ++row)
    samples << table->model()->index(row, RunsModel::Samples).data().toInt();
  EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end()));
  // As texts 122 would come before 32 and 7.
  EXPECT_TRUE(samples.contains(7) && samples.contains(32) && samples.contains(122));

  window->findChild<QCheckBox*>(QStringLiteral("DemoFilter"))->setChecked(true);
  EXPECT_EQ(shownFiles(table), QStringList({"demo/20240601_100000_1.gra"}));
}

TEST_F(LibraryWindows, PacksWindowShowsFiguresAndHistoryCharts) {
  writeRuns();
  startMainWindow();
  choose("N45");
  TFormPacks* window = OpenPacksWindow();
  QTableWidget* packs = window->packsTable();
  // Only Eneloop has runs here; its row's column 4 counts them.
  ASSERT_EQ(packs->rowCount(), 1);
  EXPECT_EQ(packs->item(0, 0)->text(), "Eneloop");
  EXPECT_EQ(packs->item(0, 4)->text(), "2");  // runs
  packs->selectRow(0);
  const auto* history = window->findChild<QTableWidget*>(QStringLiteral("PackRuns"));
  EXPECT_EQ(history->rowCount(), 2);
  const QList<QChart*> charts = window->charts();
  ASSERT_EQ(charts.size(), 3);
  // One capacity point per run of the pack, so two points for its two runs.
  EXPECT_EQ(charts[0]->series().size(), 2);  // capacity against the rating line
  EXPECT_EQ(charts[1]->series().size(), 1);
  EXPECT_EQ(charts[2]->series().size(), 1);
  const auto* capacity = static_cast<QXYSeries*>(charts[0]->series()[0]);
  EXPECT_EQ(capacity->count(), 2);
}

TEST_F(LibraryWindows, PackHistoryCsvFollowsTheLocale) {
  const QList<PackHistoryPoint> history{{"20240101_100000_1.gra",
                                         DateTimeToDays(QDateTime(QDate(2024, 1, 1), QTime(10, 0))),
                                         61.5, 1.25, 52.5, std::nullopt}};
  struct Case {
    QLocale locale;
    const char* row;
  } cases[] = {
      {QLocale(QLocale::Russian), "20240101_100000_1.gra;2024-01-01 10:00:00;61,5;1,250;52,5;"},
      {QLocale::c(), "20240101_100000_1.gra,2024-01-01 10:00:00,61.5,1.250,52.5,"},
  };
  for (const Case& c : cases) {
    const QByteArray csv = PackHistoryCsv(history, c.locale);
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));  // a spreadsheet takes it as UTF-8
    const QStringList lines = QString::fromUtf8(csv).split(QStringLiteral("\r\n"));
    // Each line ends in CRLF, so splitting leaves an empty item after the last one.
    ASSERT_EQ(lines.size(), 3);  // the header, the run, nothing after the last line end
    EXPECT_EQ(lines[1], QString::fromUtf8(c.row));
  }
}

TEST_F(LibraryWindows, IndexRunsBesideTheWindowAndShowsProgress) {
  // 300 files are enough for indexing to take several progress steps.
  for (int k = 0; k < 300; ++k)
    WriteRunFile(QStringLiteral("20230101_%1_1.gra").arg(100000 + k), SteadyRun(1, 60, true, 50));
  startMainWindow();
  LibraryIndexer* indexer = form->indexer();
  auto* label = form->findChild<QLabel*>(QStringLiteral("LibraryLabel"));
  ASSERT_TRUE(indexer->running());
  EXPECT_FALSE(label->isHidden());
  QStringList progress;
  QObject::connect(indexer, &LibraryIndexer::progress, label, [&] { progress << label->text(); });
  int eventsWhileIndexing = 0;
  // A 1 ms timer that fires while the indexer is still running shows the event loop keeps running
  // during indexing.
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] {
    if (indexer->running())
      ++eventsWhileIndexing;
  });
  beat.start(1);
  ASSERT_TRUE(WaitFor([&] { return !indexer->running(); }, 30000));
  EXPECT_GT(eventsWhileIndexing, 0);
  ASSERT_FALSE(progress.isEmpty());
  // The last progress text counts against the 300 files.
  EXPECT_TRUE(progress.last().endsWith(QStringLiteral("из 300"))) << progress.last().toStdString();
  EXPECT_TRUE(label->isHidden());
  LibraryDb db;
  EXPECT_EQ(ListRuns(db).size(), 300);
}

}  // namespace
