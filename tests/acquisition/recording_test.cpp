/*
 * Drives the recorder end to end through a fake serial link, checking the channel record, the run
 * files in the GRA folder, the RUNS notes in the settings file and the run start and end hooks.
 * Each measure call moves the shared clock on, sets one measurement frame as the port's next reply
 * and queries the device. restart re-initialises the shared state and the recorder while the files
 * stay; ClosePort followed by openPort is a reconnect. Together they decide when a run goes on in
 * its file and when a new one begins. The SameRun tests call IsSameRun directly on hand-made run
 * tails.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "acquisition/query.h"
#include "acquisition/recording.h"
#include "acquisition/run_file.h"
#include "acquisition/shared_state.h"
#include "common/clock.h"
#include "common/folders.h"
#include "common/ini_file.h"
#include "common/settings_record.h"
#include "link/device_link.h"
#include "link/port.h"
#include "sim/demo_port.h"
#include "tests/acquisition/measurement.h"
#include "tests/support/link_fixture.h"
#include "tests/support/test_host.h"
#include "tests/support/wait.h"

using namespace qv;

namespace {

// Status the tests send while channel 1 is running; a status of 0 reports it stopped, which is
// what ends a run in these tests.
constexpr uint8_t kChannel1Runs = 0x80;
// One second as a fraction of a day, since now and the run start times are day numbers: 30 s is 30
// * kSecond.
constexpr double kSecond = 1.0 / 86400;

class Recording : public LinkTest {
 protected:
  void SetUp() override {
    InitSharedState();
    InitRecording();
    // The hooks log each run start and end as text, so a test can compare whole sequences,
    // including a run reported started twice when it goes on after a restart.
    TestHost().onRunStarted = [this](int channel, const QString& path) {
      started << runText(channel, path);
    };
    TestHost().onRunEnded = [this](int channel, const QString& path) {
      ended << runText(channel, path);
    };
    openPort();
    // Every query is answered with whatever measure last put in nextReply, so a test sets the
    // reply first and queries after.
    port.responder = [this](const QByteArray&) { return ReplyChunks{nextReply}; };
  }

  // The channel is zero-based and the text one-based: channel 0 with a path ending in X.gra gives
  // "1 X.gra".
  static QString runText(int channel, const QString& path) {
    return QString::number(channel + 1) + QLatin1Char(' ') + path.section(u'/', -1);
  }

  // The defaults describe a sample two seconds after the previous one with channel 1 running. Only
  // the capacity counter varies; current 100 and voltage 1400 read back as 1.00 and 14.00 in the
  // file.
  void measure(int capacity1, uint8_t status = kChannel1Runs, double secondsLater = 2) {
    // The clock moves before the query so the sample is stamped with the new time.
    now += secondsLater * kSecond;
    Measurement m;
    m.current1 = 100;
    m.voltage1 = 1400;
    m.capacity1 = capacity1;
    m.status = status;
    nextReply = m.frame();
    QueryDevice(U_GiveMeADC);
  }

  // The program ends and starts again: only the files remain.
  void restart() {
    InitSharedState();
    InitRecording();
  }

  static QStringList fileLines(const QString& path) {
    // Lines end with CR LF, so the split leaves an empty string after the last one; removing
    // empties makes the size the number of samples.
    QStringList lines = QString::fromLatin1(ReadAll(path)).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    return lines;
  }

  static QString note(const char* key, const char* section = "RUNS") {
    IniFile ini;
    ini.load(SettingsFilePath());
    // "-" stands for a missing key, which keeps it apart from "0" and "1".
    return ini.readString(QLatin1String(section), QLatin1String(key), QStringLiteral("-"));
  }

  // Stands in for the demo charger on the fake port, whose replies the test
  // chooses.
  void openFakeDemo() {
    ClosePort();
    // The fixture's port is reopened as the demo, so the responder and nextReply still supply its
    // frames.
    ASSERT_TRUE(OpenDemoPort(CreateSerialPort(), kDemoBaud));
  }

  QByteArray nextReply;
  QStringList started;
  QStringList ended;
};

TEST_F(Recording, RunBeginsAtSampleZeroInItsOwnFileAndEndsWhenTheChannelStops) {
  // A first sample with the channel stopped leaves it idle and creates no file.
  measure(0, 0);
  const ChannelRecord& c = ChannelData[0];
  EXPECT_EQ(c.State, kStateIdle);
  EXPECT_TRUE(QDir(GraFolder()).isEmpty());

  // The run's start time is this sample's time, and the file is named from it and the one-based
  // channel.
  measure(5);  // 10:15:06
  const double start = now;
  ASSERT_EQ(c.State, kStateRecording);
  EXPECT_EQ(c.StartTime, start);
  EXPECT_EQ(c.LogPath, GraFolder() + "20240131_101506_1.gra");
  EXPECT_EQ(c.Count, 1);
  EXPECT_EQ(c.DialFlags & kDialShowsSample, kDialShowsSample);
  EXPECT_EQ(started, QStringList{"1 20240131_101506_1.gra"});
  EXPECT_EQ(note("Run1Ended"), "0");

  // Thirty seconds later is 0.5 minute, the second line's time field.
  measure(7, kChannel1Runs, 30);
  const QStringList lines = fileLines(c.LogPath);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith("       0.00;       1.00;      14.00;"))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("       0.50;")) << lines[1].toStdString();
  EXPECT_EQ(ChannelData[1].State, kStateIdle);
  EXPECT_TRUE(ChannelData[1].LogPath.isEmpty());

  // The stopping sample ends the run without being written: Count and the line count both stay at
  // 2.
  measure(7, 0);
  EXPECT_EQ(c.State, kStateEnded);
  EXPECT_EQ(c.Count, 2);
  EXPECT_EQ(c.DialFlags & kDialShowsSample, 0);
  EXPECT_EQ(ended, QStringList{"1 20240131_101506_1.gra"});
  EXPECT_EQ(note("Run1Ended"), "1");
  EXPECT_EQ(fileLines(c.LogPath).size(), 2);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Recording, EveryRunGetsAFileOfItsOwnAlsoWithinOneSecond) {
  measure(5);
  // Stopped 0.1 s later and started again 0.1 s after that, both runs begin in the same second, so
  // the second file takes a "_2" suffix.
  measure(5, 0, 0.1);
  measure(1, kChannel1Runs, 0.1);
  const ChannelRecord& c = ChannelData[0];
  EXPECT_EQ(started, (QStringList{"1 20240131_101504_1.gra", "1 20240131_101504_1_2.gra"}));
  EXPECT_EQ(c.Count, 1);  // the series started again
  EXPECT_EQ(fileLines(GraFolder() + "20240131_101504_1.gra").size(), 1);
  EXPECT_EQ(fileLines(c.LogPath).size(), 1);
}

TEST_F(Recording, ARunNotSeenToEndGoesOnInItsFileAfterARestart) {
  measure(10);
  const double start = now;
  const QString path = ChannelData[0].LogPath;
  measure(20, kChannel1Runs, 60);
  restart();
  // Two minutes after the last sample and with a higher counter, the reloaded run goes on; its
  // times are 0, 1 and 3 minutes from the start.
  measure(30, kChannel1Runs, 120);

  const ChannelRecord& c = ChannelData[0];
  EXPECT_EQ(c.LogPath, path);
  EXPECT_EQ(c.StartTime, start);
  ASSERT_EQ(c.Count, 3);
  // Counter 20 was written to the file and reads back as 0.2.
  EXPECT_DOUBLE_EQ(c.Capacity[1], 0.2);  // reloaded from the file
  EXPECT_NEAR(c.Time[2], 3.0, 1e-6);
  const QStringList lines = fileLines(path);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[2].startsWith("       3.00;"));
  EXPECT_EQ(started.size(), 2);
  // Going on after a restart reports the start again with the same file.
  EXPECT_EQ(started[1], started[0]);
  EXPECT_TRUE(ended.isEmpty());
}

TEST_F(Recording, ARestartThatFindsADifferentRunStartsAFreshFile) {
  measure(50);
  const QString first = ChannelData[0].LogPath;
  restart();
  measure(10);  // the counter went back: the charger began anew
  EXPECT_NE(ChannelData[0].LogPath, first);
  EXPECT_EQ(ChannelData[0].Count, 1);
  EXPECT_EQ(fileLines(first).size(), 1);
  // The RUNS note now names the new file.
  EXPECT_EQ(note("Run1"), ChannelData[0].LogPath.section(u'/', -1));
}

TEST_F(Recording, ARestartThatFindsTheChannelStoppedClosesTheNote) {
  measure(50);
  restart();
  // The first sample after the restart finds the channel stopped, so the old run's note is closed.
  measure(50, 0);
  EXPECT_EQ(note("Run1Ended"), "1");
  measure(60);  // a later run is a new one, whatever its counter
  EXPECT_EQ(started.size(), 2);
  EXPECT_NE(started[1], started[0]);
}

TEST_F(Recording, AfterAReconnectTheCounterDecidesWhetherTheRunGoesOn) {
  measure(100);
  const QString first = ChannelData[0].LogPath;
  ClosePort();
  openPort();
  // Five minutes after the last sample, across a reconnect and with a higher counter, the run goes
  // on.
  measure(110, kChannel1Runs, 300);
  EXPECT_EQ(ChannelData[0].LogPath, first);
  EXPECT_EQ(ChannelData[0].Count, 2);
  EXPECT_TRUE(ended.isEmpty());

  ClosePort();
  openPort();
  // A lower counter after the reconnect ends the old run, reports its end and starts a new file
  // with this same sample.
  measure(5);
  EXPECT_EQ(ended, QStringList{"1 " + first.section(u'/', -1)});
  EXPECT_NE(ChannelData[0].LogPath, first);
  EXPECT_EQ(ChannelData[0].State, kStateRecording);
  EXPECT_EQ(fileLines(first).size(), 2);
}

// The same charger on the same device carries its run on; another device or
// another charger (its version) never does, after a restart or a reconnect,
// and the run left behind is not told as ended: nobody saw it end.
TEST_F(Recording, ARunGoesOnOnlyWithSamplesFromItsSource) {
  // The changes are named objects because each Case holds only a reference to one; they outlive
  // the loop.
  const std::function<void()> sameCharger = [] {};
  const std::function<void()> anotherDevice = [] { Settings.PortPaths.insert(1, "/dev/ttyUSB5"); };
  const std::function<void()> anotherCharger = [] { ChargerState.VersionText = "QV V2.3Y"; };
  const struct Case {
    const char* what;
    bool restarting;
    const std::function<void()>& change;
    bool goesOn;
  } cases[] = {
      {"same charger, restart", true, sameCharger, true},
      {"another device, restart", true, anotherDevice, false},
      {"another charger, restart", true, anotherCharger, false},
      {"same charger, reconnect", false, sameCharger, true},
      {"another device, reconnect", false, anotherDevice, false},
      {"another charger, reconnect", false, anotherCharger, false},
  };
  for (const Case& k : cases) {
    // Each case starts from the same source: no port path override and one charger version.
    Settings.PortPaths.clear();
    ChargerState.VersionText = "QV V2.3Z";
    ClosePort();
    openPort();
    // The stopped sample first clears any run left by the previous case, so measure(10) begins a
    // new one.
    measure(0, 0);
    measure(10);
    const QString first = ChannelData[0].LogPath;
    // Only ends reported during the case itself count.
    ended.clear();
    if (k.restarting) {
      restart();
      // After restart the version is set again, so only k.change can make it differ.
      ChargerState.VersionText = "QV V2.3Z";
    }
    k.change();
    ClosePort();
    openPort();
    measure(20, kChannel1Runs, 60);
    EXPECT_EQ(ChannelData[0].LogPath == first, k.goesOn) << k.what;
    // A run that goes on writes its second sample into the first file; otherwise that file keeps
    // its single line.
    EXPECT_EQ(fileLines(first).size(), k.goesOn ? 2 : 1) << k.what;
    EXPECT_TRUE(ended.isEmpty()) << k.what;
  }
}

// The demo charger's runs go to GRA/demo/ under notes of their own: the
// charger's run is left while the demo runs and goes on in its file when the
// charger is back.
TEST_F(Recording, DemoRunsAreKeptApartFromTheChargersRuns) {
  measure(10);
  const QString real = ChannelData[0].LogPath;
  openFakeDemo();
  // The demo sample comes thirty seconds later with a lower counter, yet it starts a run of its
  // own under the demo folder.
  measure(5, kChannel1Runs, 30);
  const QString demo = ChannelData[0].LogPath;
  EXPECT_EQ(QFileInfo(demo).absolutePath() + "/", GraFolder() + "demo/");
  // The charger's run is left open: its ended note is still 0 and no end is reported.
  EXPECT_EQ(note("Run1Ended"), "0");
  EXPECT_EQ(note("Run1", "RUNS_DEMO"), demo.section(u'/', -1));
  EXPECT_TRUE(ended.isEmpty());

  ClosePort();
  openPort();
  measure(20, kChannel1Runs, 30);
  EXPECT_EQ(ChannelData[0].LogPath, real);
  EXPECT_EQ(fileLines(real).size(), 2);
  EXPECT_EQ(fileLines(demo).size(), 1);
  // Only files are listed, so the demo subfolder does not count; the top folder holds the
  // charger's file alone.
  EXPECT_EQ(QDir(GraFolder()).entryList(QDir::Files), QStringList{real.section(u'/', -1)});

  restart();
  openFakeDemo();
  measure(5, kChannel1Runs, 30);  // a demo run goes on only in the demo's folder
  EXPECT_EQ(ChannelData[0].LogPath, demo);
  EXPECT_EQ(fileLines(real).size(), 2);
}

// The demo charger runs in real time: the capacity it counts is the current
// it reports integrated over the recorded time.
TEST_F(Recording, TheDemoChargersCapacityIsItsCurrentOverTime) {
  double seconds = 0;
  ClosePort();
  // The demo port takes its time from seconds, so the simulated charge and the recorder's clock
  // advance together by 10 s per query.
  ASSERT_TRUE(OpenDemoPort(std::make_unique<sim::DemoPort>([&] { return seconds; }), kDemoBaud));
  // 55 queries 10 s apart give about nine minutes of samples.
  for (int i = 0; i < 55; ++i) {
    seconds += 10;
    now += 10 * kSecond;
    QueryDevice(U_GiveMeADC);
  }
  const QString path = ChannelData[0].LogPath;
  ClosePort();
  LoadedRun run;
  QString error;
  ASSERT_TRUE(LoadRun(path, &run, &error)) << error.toStdString();
  const QVector<double>& minutes = run.columns[kTimeField];
  const QVector<double>& amps = run.columns[kCurrentField];
  double integrated = 0;
  // Trapezoid rule: the mean current of each step times its minutes, divided by 60 for hours, sums
  // to amp-hours.
  for (int k = 1; k < run.count(); ++k)
    integrated += (amps[k - 1] + amps[k]) / 2 * (minutes[k] - minutes[k - 1]) / 60;
  const double counted = run.columns[kCapacityField][run.count() - 1];
  // A floor on the counted capacity keeps the 4% tolerance from passing on near-zero values.
  EXPECT_GT(counted, 0.1);
  EXPECT_NEAR(integrated, counted, 0.04 * counted);
}

TEST(SameRun, TimeSinceTheLastSampleAndTheCapacityCounterDecide) {
  const RunTail tail{1000.0, 30.0, 0.50};  // last sample 30 min after the start, 0.5 Ah
  // Last sample as a day number: 30 minutes is 30/1440 of a day.
  const double lastSample = 1000.0 + 30.0 / 1440;
  struct Case {
    double minutesLater;
    double capacityNow;
    bool same;
  } cases[] = {
      {2, 0.55, true},   {59, 0.50, true}, {0, 0.49, true},  // within the tolerance
      {60, 0.50, true},                                      // no more than 60 min away
      {61, 0.80, false},                                     // too long away
      {2, 0.10, false},                                      // the counter went back
      {2, -0.60, false},                                     // it turned: a discharge now
      {-2, 0.50, false},                                     // the clock went back
  };
  for (const Case& c : cases) {
    // Minutes are added as fractions of a day, the form the recorder's times take.
    EXPECT_EQ(IsSameRun(tail, lastSample + c.minutesLater / 1440, c.capacityNow), c.same)
        << c.minutesLater << " min later, " << c.capacityNow << " Ah";
  }
  // Under a discharge both values are negative, and a further fall from -0.50 to -0.70 is still
  // the same run.
  EXPECT_TRUE(IsSameRun({1000.0, 30.0, -0.50}, lastSample, -0.70));
}

// Times are day numbers: an hour's gap computed from them misses 60 minutes
// by a rounding error, which must not decide.
TEST(SameRun, AnHourAfterAnyStartIsStillTheSameRun) {
  const QDateTime first(QDate(2026, 12, 13), QTime(8, 0));
  for (int k = 0; k < 500; ++k) {
    // Steps of 7,777,777 ms, just over two hours, spread the 500 starts over different times of
    // day and millisecond parts.
    const QDateTime started = first.addMSecs(k * 7'777'777LL);
    const RunTail tail{DateTimeToDays(started), 30.0, 0.50};
    // The tail's last sample is 30 minutes after the start, so 90 minutes after the start is
    // exactly 60 minutes after it.
    const QDateTime anHourAfterTheLast = started.addSecs(90 * 60);
    EXPECT_TRUE(IsSameRun(tail, DateTimeToDays(anHourAfterTheLast), 0.50))
        << started.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_FALSE(IsSameRun(tail, DateTimeToDays(anHourAfterTheLast.addSecs(1)), 0.50));
  }
}

TEST_F(Recording, SetPointsAreAbsentAndWatchingOnlyWritesNothing) {
  EXPECT_EQ(ChannelData[0].CurrentSetPoint, kNoSetPoint);
  EXPECT_EQ(ChannelData[1].VoltageSetPoint, kNoSetPoint);
  // Recording is off only for this one sample: the channel is still measured, but no file is
  // written and no start is reported.
  SetRecordingEnabled(false);
  measure(5);
  SetRecordingEnabled(true);
  EXPECT_TRUE(QDir(GraFolder()).isEmpty());
  EXPECT_TRUE(started.isEmpty());
}

TEST_F(Recording, TheRunEndCommandGetsTheChannelAndTheFile) {
  const QString out = folder.file("ended.txt");
  const QString script = folder.file("ended.sh");
  // The script writes its second and third arguments into a file named from its first plus ".txt".
  WriteAll(script, "printf '%s %s' \"$2\" \"$3\" > \"$1.txt\"\n");
  // The expected text shows that the recorder passes the one-based channel and the file's path
  // after the configured command, so the argument ".../ended" makes the output land in ended.txt.
  Settings.OnRunEnd = "sh " + script + " " + folder.file("ended");
  measure(5);
  measure(5, 0);
  // The command runs as a separate process, so the test polls for its output for up to 5000 before
  // comparing.
  ASSERT_TRUE(WaitFor([&] { return QFile(out).size() > 0; }, 5000));
  EXPECT_EQ(QString::fromUtf8(ReadAll(out)), "1 " + ChannelData[0].LogPath);
}

}  // namespace
