// qvctl as a user runs it, against the simulator on a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

#include "sim/memory_image.h"
#include "tests/acquisition/hand_run.h"
#include "tests/support/qvctl_run.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"
#include "tools/qvctl/poll_schedule.h"

using namespace qv;

namespace {

using Outcome = QvctlOutcome;

// Fixture for qvctl against the simulator. Each test gets its own temporary program folder, and
// `environment` is what the child qvctl runs with, so subclasses can change its locale.
class Qvctl : public ::testing::Test {
 protected:
  void startSim(const QStringList& arguments = {}) {
    // Assigning a new simulator destroys the previous one, whose destructor stops it, so a loop
    // can start one simulator per case.
    sim = std::make_unique<SimProcess>(arguments);
    ASSERT_TRUE(sim->start());
  }

  // qvctl with the temporary program folder and the simulator's device.
  Outcome run(const QStringList& arguments, bool withPort = true) {
    QStringList all{"--home", folder.path()};
    // withPort false leaves the port out, for commands that need none or tests that give their own
    // --port. Without a started simulator no port is added either.
    if (withPort && sim)
      all << "--port" << sim->devicePath();
    // `all << arguments` appends to the local list, so the caller's arguments come after --home
    // and --port.
    return RunQvctl(all << arguments, environment);
  }

  TempProgramFolder folder;
  std::unique_ptr<SimProcess> sim;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(Qvctl, IdentifyPrintsTheVersion) {
  startSim();
  const Outcome r = run({"identify"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "QV V2.3Z\n");
}

TEST_F(Qvctl, UnsupportedVersionExitsThree) {
  // The refused version is still printed on stdout, and the refusal goes to stderr alone.
  startSim({"--version-text", "QV V9.9Z"});
  const Outcome r = run({"identify"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, "QV V9.9Z\n");
  EXPECT_EQ(r.err, "qvctl: Данное устройство не поддерживается!\n");
}

TEST_F(Qvctl, NoUsableReplyExitsTwoWithinTheTimeouts) {
  // Silence, a broken checksum and a refusal each leave identify with no usable reply: exit 2, one
  // error line, and the retries end well under 10 s.
  for (const char* fault : {"silence=1", "badcrc=1", "nak=1"}) {
    startSim({"--fault", fault});
    const Outcome r = run({"identify"});
    EXPECT_EQ(r.exitCode, 2) << fault;
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_LT(r.ms, 10000) << fault;
  }
}

TEST_F(Qvctl, MissingPortIsOneClearLine) {
  // No simulator runs here, so withPort is false. A device path that does not exist is an open
  // failure with exit 4, and the error names it.
  const Outcome r = run({"--port", folder.file("no-such-device"), "identify"}, false);
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.err.count('\n'), 1);
  EXPECT_TRUE(r.err.contains("no-such-device")) << r.err.toStdString();
}

TEST_F(Qvctl, SpeedZeroInTheSettingsIsNamed) {
  startSim();
  WriteAll(folder.file("qv20.ini"), "[COMMON]\r\nCOMSpeed=0\r\n");
  const Outcome r = run({"identify"});
  EXPECT_EQ(r.exitCode, 4);
  // The port is named, and the reason is given in parentheses.
  EXPECT_EQ(r.err, "qvctl: " + sim->devicePath() + " не открылся!!! (no usable speed: 0 baud)\n");
  // --baud overrides the zero speed from the settings, so the same port then opens.
  EXPECT_EQ(run({"--baud", "38400", "identify"}).exitCode, 0);
}

// qv20.ini names COM5; what the user gave on the command line is what the
// error names.
TEST_F(Qvctl, PortErrorsNameThePortAsGiven) {
  const QString missing = folder.file("missing7");
  // [PORTS] maps COM7 to a path that does not exist, while the default port in the settings is
  // COM5.
  WriteAll(folder.file("qv20.ini"),
           "[COMMON]\r\nCOM=5\r\n[PORTS]\r\nCOM7=" + missing.toUtf8() + "\r\n");
  // A path is named as given, while every spelling of port 7 (either case, or a bare number) is
  // named as COM7.
  struct Case {
    QString port;
    QString named;
  } cases[] = {
      {folder.file("no-such-device"), folder.file("no-such-device")},
      {"COM7", "COM7"},
      {"com7", "COM7"},
      {"7", "COM7"},
  };
  for (const Case& c : cases) {
    const Outcome r = run({"--port", c.port, "identify"}, false);
    EXPECT_EQ(r.exitCode, 4) << c.port.toStdString();
    EXPECT_TRUE(r.err.startsWith("qvctl: Не могу открыть " + c.named + "! " + c.named +
                                 " не открылся!!! ("))
        << r.err.toStdString();
    // The default COM5 from the settings never shows up, so an explicit --port replaces it rather
    // than falling back to it.
    EXPECT_FALSE(r.err.contains("COM5")) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1);
  }
}

TEST_F(Qvctl, PortAsComNumberOrNameInAnyCase) {
  startSim();
  WriteAll(folder.file("qv20.ini"),
           "[COMMON]\r\nCOM=5\r\n[PORTS]\r\nCOM3=" + sim->devicePath().toUtf8() + "\r\n");
  // All four spellings reach COM3, which the settings map to the simulator's device.
  for (const char* port : {"3", "COM3", "com3", "Com3"}) {
    const Outcome r = run({"--port", port, "identify"}, false);
    EXPECT_EQ(r.exitCode, 0) << port << ": " << r.err.toStdString();
    EXPECT_EQ(r.out, "QV V2.3Z\n") << port;
  }
  // Port numbers 0 and 100 are refused with exit 1, the usage-error code, not the 4 of a port that
  // fails to open.
  for (const char* port : {"0", "COM0", "100", "com100"})
    EXPECT_EQ(run({"--port", port, "identify"}, false).exitCode, 1) << port;
}

TEST_F(Qvctl, CommunicationLogFromTheSettingsOrTheOption) {
  startSim();
  struct Case {
    const char* setting;
    bool option;
    bool logged;
  } cases[] = {{"1", false, true}, {"0", true, true}, {"0", false, false}};
  for (const Case& c : cases) {
    // The LOG folder is removed before each case so the count sees only this run's file. Paths
    // here join folder.path() and a name directly.
    QDir(folder.path() + "LOG").removeRecursively();
    WriteAll(folder.file("qv20.ini"), QByteArray("[COMMON]\r\nSaveComLog=") + c.setting + "\r\n");
    QStringList arguments{"identify"};
    if (c.option)
      arguments.prepend("--log");
    ASSERT_EQ(run(arguments).exitCode, 0);
    const QStringList logs = QDir(folder.path() + "LOG").entryList(QDir::Files);
    EXPECT_EQ(logs.size(), c.logged ? 1 : 0) << c.setting << c.option;
    if (!logs.isEmpty()) {
      // The log holds the name of the request that identify sends.
      EXPECT_TRUE(ReadAll(folder.path() + "LOG/" + logs[0]).contains("U_WhoAreYou"));
    }
  }
}

TEST_F(Qvctl, BusyPortIsRefused) {
  startSim();
  QProcess holder;
  // A second qvctl keeps polling the same device every 0.2 s. Its first output shows it holds the
  // port before the test runs identify.
  holder.start(QVCTL_PATH,
               {"--home", folder.path(), "--port", sim->devicePath(), "poll", "--interval", "0.2"});
  ASSERT_TRUE(holder.waitForReadyRead(5000));
  const Outcome r = run({"identify"});
  holder.kill();
  holder.waitForFinished();
  // A port already held by another process is refused like any port that cannot open: exit 4 and
  // one line.
  EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
  EXPECT_EQ(r.err.count('\n'), 1);
}

TEST_F(Qvctl, ScreenAndPress) {
  startSim();
  const Outcome screen = run({"screen"});
  ASSERT_EQ(screen.exitCode, 0) << screen.err.toStdString();
  // Four screen rows of 20 characters each, then a "cursor: " line; SkipEmptyParts drops the
  // trailing empty entry.
  QStringList lines = screen.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 5);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(lines[i].size(), 20) << lines[i].toStdString();
  EXPECT_TRUE(lines[4].startsWith("cursor: ")) << lines[4].toStdString();
  const Outcome down = run({"press", "down"});
  ASSERT_EQ(down.exitCode, 0);
  // Pressing down prints the screen again, and its cursor line differs from the one before.
  EXPECT_NE(down.out.split('\n')[4], lines[4]);
  // An unknown key name is a usage error.
  EXPECT_EQ(run({"press", "sideways"}).exitCode, 1);
}

TEST_F(Qvctl, PollPrintsBothChannelsPerReply) {
  startSim({"--start", "1", "--step-seconds", "30"});
  // Interval 0 polls back to back. Three replies give six lines, one per channel, alternating Ch1
  // and Ch2.
  const Outcome r = run({"poll", "--interval", "0", "--count", "3"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(lines[i].startsWith(i % 2 == 0 ? "Ch1 " : "Ch2 ")) << lines[i].toStdString();
    EXPECT_EQ(lines[i].size(), 4 + 5 + 131) << lines[i].toStdString();
    // Each line holds ten semicolons, so eleven fields.
    EXPECT_EQ(lines[i].count(';'), 10);
  }
  EXPECT_EQ(lines[0].mid(4, 1), "W");  // channel 1 runs
  EXPECT_TRUE(QDir(folder.path() + "GRA").isEmpty()) << "poll only watches";
}

// Milliseconds of each request the simulator traced, from its start.
QList<qint64> requestTimes(const QByteArray& trace) {
  QList<qint64> times;
  for (const QByteArray& line : trace.split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    // For each trace line whose second word is "rx", the first word is seconds since the start,
    // rounded to whole ms: "1.2345 rx …" gives 1235. Lines of other kinds are skipped.
    if (fields.size() >= 3 && fields[1] == "rx")
      times << std::llround(fields[0].toDouble() * 1000);
  }
  return times;
}

// Every reply comes 300 ms late; the requests still go every 500 ms, not
// every 800.
TEST_F(Qvctl, PollKeepsItsPeriodWhateverTheExchangesTake) {
  // The simulator's delay fault holds every reply for 300 ms, and tracing puts each request's time
  // on its stderr.
  startSim({"--trace", "--fault", "delay=1", "--delay-ms", "300"});
  const Outcome r = run({"poll", "--interval", "0.5", "--count", "5"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Stopping waits for the simulator to end, so its trace is complete when it is read.
  sim->stop();
  // The trace holds one rx line per request, five here.
  const QList<qint64> times = requestTimes(sim->errorOutput());
  ASSERT_EQ(times.size(), 5) << sim->errorOutput().toStdString();
  const qint64 span = times.last() - times.first();
  // Five requests span four intervals, 2000 ms in all; the bounds allow 50 ms early and 600 ms
  // late.
  EXPECT_GE(span, 4 * 500 - 50);
  EXPECT_LT(span, 4 * 500 + 600);  // interval plus exchange would be 3200
}

TEST(PollSchedule, SlotsKeepToTheGridAndSkipOnlyWhatIsTooLate) {
  // Each case gives the last slot index, the current time and the interval, along with the slot
  // NextPollSlot should pick.
  struct Case {
    const char* name;
    qint64 last;
    qint64 nowMs;
    qint64 intervalMs;
    PollSlot next;
  } cases[] = {
      {"an exchange within its interval waits for the next slot", 0, 300, 1000, {1, 1000}},
      {"a slot a little late goes at once", 0, 1300, 1000, {1, 1300}},
      {"half an interval late is still on time", 0, 1500, 1000, {1, 1500}},
      {"further behind the slot is skipped for the next", 0, 1600, 1000, {2, 2000}},
      {"a long overrun skips to the first slot on time", 3, 7400, 1000, {7, 7400}},
      {"later slots stay on the grid", 7, 7450, 1000, {8, 8000}},
      {"no interval: one after the other", 4, 1234, 0, {5, 1234}},
  };
  for (const Case& c : cases) {
    // With last 0, now 1600 and interval 1000, slot 1 at 1000 is 600 ms late, more than half an
    // interval, so it is skipped for slot 2 at 2000. With last 3 and now 7400, slot 7 at 7000 is
    // only 400 ms late, so it goes at once and slots 4 to 6 are skipped. With interval 0 the index
    // just steps and the time is now.
    const PollSlot next = NextPollSlot(c.last, c.nowMs, c.intervalMs);
    EXPECT_EQ(next.index, c.next.index) << c.name;
    EXPECT_EQ(next.atMs, c.next.atMs) << c.name;
  }
}

TEST_F(Qvctl, RecordPrintsTheRunsFileAndStopsOnceEveryRunEnded) {
  startSim({"--start", "1", "--time-scale", "3000"});
  // No --count is given, so --until-end is what ends this record and lets qvctl exit by itself.
  const Outcome r = run({"record", "--interval", "0.2", "--until-end"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList printed = r.out.split('\n', Qt::SkipEmptyParts);
  // The only stdout line is the path of the run's file under GRA, named by date, time and channel
  // 1.
  ASSERT_EQ(printed.size(), 1);
  EXPECT_TRUE(QRegularExpression("/GRA/\\d{8}_\\d{6}_1\\.gra$").match(printed[0]).hasMatch())
      << printed[0].toStdString();
  const QByteArray lines = ReadAll(printed[0]);
  // The file holds at least two CRLF-ended samples, and the first is at time 0.00.
  EXPECT_GE(lines.count("\r\n"), 2);
  EXPECT_TRUE(lines.startsWith("       0.00;"));
}

// A heat sink at room temperature is beyond a limit of 1 °C: one line, the
// command started with the channel, the kind, the value and the run's file.
TEST_F(Qvctl, RecordPrintsAnAlarmOnceAndStartsItsCommand) {
  const QString out = folder.file("alarm.txt");
  // The alarm command is a shell script that writes its four arguments, joined by "|", to
  // alarm.txt; OnAlarm in the settings runs it through sh.
  WriteAll(folder.file("alarm.sh"),
           "printf '%s|%s|%s|%s' \"$1\" \"$2\" \"$3\" \"$4\" > " + out.toUtf8() + "\n");
  WriteAll(folder.file("qv20.ini"), "[COMMON]\r\nAlarmHeatsink=1\r\nOnAlarm=sh " +
                                        folder.file("alarm.sh").toUtf8() + "\r\n");
  startSim({"--start", "1", "--time-scale", "3000"});
  const Outcome r = run({"record", "--interval", "0.2", "--until-end"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList printed = r.out.split('\n', Qt::SkipEmptyParts);
  // First comes the run's file path, then one alarm line. The pattern pins channel 1, the heatsink
  // kind, a one-decimal value and the limit 1.0.
  ASSERT_EQ(printed.size(), 2) << r.out.toStdString();
  const QRegularExpressionMatch alarm =
      QRegularExpression("^ALARM channel 1 heatsink (\\d+\\.\\d) > 1\\.0$").match(printed[1]);
  ASSERT_TRUE(alarm.hasMatch()) << printed[1].toStdString();
  // The command runs outside qvctl, so its file is polled for up to 5 s rather than read at once.
  ASSERT_TRUE(WaitFor([&] { return QFile(out).size() > 0; }, 5000));
  // The arguments arrive as channel, kind and value exactly as printed, then the run's file path.
  EXPECT_EQ(QString::fromUtf8(ReadAll(out)),
            QStringList({"1", "heatsink", alarm.captured(1), printed[0]}).join('|'));
}

// The channel's pack, named in qv20.ini, gives the charge its limit: 1.2 ×
// 10 mAh is soon passed.
TEST_F(Qvctl, RecordHoldsTheChargeAgainstTheChannelsPack) {
  // The heat-sink alarm is switched off, so the only alarm line can be the capacity one; Pack1
  // ties channel 1 to the pack named tiny.
  WriteAll(folder.file("qv20.ini"), "[COMMON]\r\nAlarmHeatsink=0\r\nPack1=tiny\r\n");
  // The pack is added first, without a port, through qvctl's own pack command.
  ASSERT_EQ(run({"pack", "add", "tiny", "--chemistry", "NiMH", "--cells", "12", "--capacity", "10"},
                false)
                .exitCode,
            0);
  startSim({"--start", "1", "--time-scale", "3000"});
  const Outcome r = run({"record", "--interval", "0.2", "--until-end"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList printed = r.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(printed.size(), 2) << r.out.toStdString();
  // The capacity is printed with three decimals against the limit of 0.012.
  EXPECT_TRUE(QRegularExpression("^ALARM channel 1 capacity \\d+\\.\\d{3} > 0\\.012$")
                  .match(printed[1])
                  .hasMatch())
      << printed[1].toStdString();
}

TEST_F(Qvctl, RecordFromASilentChargerExitsTwoWithinTheTimeouts) {
  startSim({"--fault", "silence=1"});
  const Outcome r = run({"record", "--until-end"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  EXPECT_LT(r.ms, 5000);
  // Unlike poll, record refuses an interval of 0 as a usage error.
  EXPECT_EQ(run({"record", "--interval", "0"}, false).exitCode, 1);
}

// The recorder is killed and started again, and in between the charger goes
// silent for a while: one run, one file, the time going on.
TEST_F(Qvctl, ARunSurvivesAKilledRecorderAndASilentCharger) {
  startSim({"--start", "1"});
  const QString gra = folder.path() + "GRA/";
  // Counts the CRLF-ended lines in the run's file. It gives 0 unless GRA holds exactly one file,
  // so a second file can never satisfy a wait.
  const auto lines = [&] {
    const QStringList files = QDir(gra).entryList(QDir::Files);
    return files.size() == 1 ? ReadAll(gra + files[0]).count("\r\n") : qsizetype(0);
  };
  const QStringList arguments{"--home", folder.path(), "--port", sim->devicePath(),
                              "record", "--interval",  "0.2"};
  QProcess first;
  first.start(QVCTL_PATH, arguments);
  ASSERT_TRUE(WaitFor([&] { return lines() >= 3; }, 10000));
  // The first recorder is killed after three samples, with no chance to tidy up.
  first.kill();
  first.waitForFinished();

  QProcess second;
  // The second recorder must take up the same run and file rather than start a new one, as the
  // checks below require.
  second.start(QVCTL_PATH, arguments);
  ASSERT_TRUE(WaitFor([&] { return lines() >= 6; }, 10000));
  ::kill(static_cast<pid_t>(sim->processId()), SIGSTOP);
  // SIGSTOP freezes the simulator so the charger falls silent while its device stays open; SIGCONT
  // below lets it answer again.
  QByteArray said;  // stderr comes in pieces
  // A screen request on the wire when the charger stops takes its full
  // time-outs, 16.6 s, before the link counts as lost.
  ASSERT_TRUE(WaitFor(
      [&] {
        // The 25 s limit leaves room above the 16.6 s of time-outs.
        said += second.readAllStandardError();
        return said.contains("Нет связи");
      },
      25000));
  ::kill(static_cast<pid_t>(sim->processId()), SIGCONT);
  // This count is taken after the charger resumes, so three new lines prove recording went on in
  // the same file.
  const qsizetype before = lines();
  ASSERT_TRUE(WaitFor([&] { return lines() >= before + 3; }, 20000));
  second.kill();
  second.waitForFinished();

  const QStringList files = QDir(gra).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  // Each recorder printed the one file's path, so both wrote the same run.
  EXPECT_EQ(QString::fromUtf8(first.readAllStandardOutput()).trimmed(), gra + files[0]);
  EXPECT_EQ(QString::fromUtf8(second.readAllStandardOutput()).trimmed(), gra + files[0]);
  double previous = -1;
  for (const QByteArray& line : ReadAll(gra + files[0]).split('\n')) {
    if (line.trimmed().isEmpty())
      continue;
    // The first 11 characters hold the minutes. They never go back, so the restart and the silence
    // kept the run's time going on.
    const double minutes = line.left(11).trimmed().toDouble();
    EXPECT_GE(minutes, previous) << line.constData();
    previous = minutes;
  }
}

// --demo: every device command against the built-in demo charger, no port
// needed; its runs are recorded apart from the charger's.
TEST_F(Qvctl, TheDemoChargerAnswersEveryDeviceCommand) {
  // Every command here runs with --demo and no port, and the demo charger gives the same version
  // text as the simulator.
  const Outcome identify = run({"--demo", "identify"});
  EXPECT_EQ(identify.exitCode, 0) << identify.err.toStdString();
  EXPECT_EQ(identify.out, "QV V2.3Z\n");

  const Outcome screen = run({"--demo", "press", "down"});
  EXPECT_EQ(screen.exitCode, 0) << screen.err.toStdString();
  // press prints the screen afterwards: four rows and the cursor line.
  EXPECT_EQ(screen.out.split('\n', Qt::SkipEmptyParts).size(), 5);

  const Outcome poll = run({"--demo", "poll", "--interval", "0", "--count", "2"});
  EXPECT_EQ(poll.exitCode, 0) << poll.err.toStdString();
  const QStringList lines = poll.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].startsWith("Ch1 W..I ")) << lines[0].toStdString();  // it charges

  const QString out = folder.file("eeprom.bin");
  const Outcome read = run({"--demo", "read-memory", "eeprom", "--out", out});
  EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
  // The demo's memory matches the simulator's synthetic image over the compared range.
  EXPECT_EQ(ReadAll(out).mid(0x4000, 0x400), sim::SyntheticMemoryImage().mid(0x4000, 0x400));

  QProcess record;
  record.start(QVCTL_PATH, {"--home", folder.path(), "--demo", "record", "--interval", "0.1"});
  // Without --until-end this record would run on, so the test reads its first line, the file's
  // path, and then kills it.
  ASSERT_TRUE(WaitFor([&] { return record.canReadLine(); }, 10000));
  const QString path = QString::fromUtf8(record.readLine()).trimmed();
  record.kill();
  record.waitForFinished();
  EXPECT_TRUE(QRegularExpression("/GRA/demo/\\d{8}_\\d{6}_1\\.gra$").match(path).hasMatch())
      << path.toStdString();
  // Demo runs go to GRA/demo. Listing only files ignores that subfolder, so GRA itself must hold
  // no files.
  EXPECT_TRUE(QDir(folder.path() + "GRA").entryList(QDir::Files).isEmpty());

  const Outcome both = run({"--demo", "--port", "COM1", "identify"});
  // --demo together with --port is a usage error (exit 1), and stderr begins with the reason.
  EXPECT_EQ(both.exitCode, 1);
  EXPECT_TRUE(both.err.startsWith("qvctl: --demo needs no --port\n")) << both.err.toStdString();
}

TEST_F(Qvctl, ReadMemoryWritesTheDumpFile) {
  startSim();
  const QString out = folder.file("MEM/eeprom.bin");
  const Outcome r = run({"--log", "read-memory", "eeprom", "--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QByteArray dump = ReadAll(out);
  ASSERT_EQ(dump.size(), 0x4C00);
  EXPECT_EQ(dump.mid(0x4000, 0x400), sim::SyntheticMemoryImage().mid(0x4000, 0x400));
  // Below the compared range the dump is all zero bytes.
  EXPECT_EQ(dump.left(0x4000), QByteArray(0x4000, '\0'));
  // The communication log went to the program folder.
  const QStringList logs = QDir(folder.path() + "LOG").entryList(QDir::Files);
  ASSERT_EQ(logs.size(), 1);
  EXPECT_EQ(ReadAll(folder.path() + "LOG/" + logs[0]).count("U_ReadMemory"), 16);

  // An existing file is replaced only when asked to.
  const Outcome again = run({"read-memory", "sram", "--out", out});
  // Without --yes an existing output file is refused with exit 5 and left byte for byte as it was.
  EXPECT_EQ(again.exitCode, 5);
  EXPECT_EQ(ReadAll(out), dump);
  EXPECT_EQ(run({"--yes", "read-memory", "sram", "--out", out}).exitCode, 0);
  // With --yes the sram dump replaces it and differs from the eeprom one.
  EXPECT_NE(ReadAll(out), dump);
}

// Nothing read, nothing written: no dump is created and an older one stays.
TEST_F(Qvctl, ReadMemoryThatGotNoBlockWritesNoFile) {
  // Under the bad-checksum fault no block is read: exit 2, and one error line saying the file was
  // not written.
  startSim({"--fault", "badcrc=1"});
  const QString out = folder.file("MEM/dump.bin");
  const Outcome none = run({"read-memory", "eeprom", "--out", out});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.err.count('\n'), 1) << none.err.toStdString();
  EXPECT_TRUE(none.err.contains(out + " not written")) << none.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(out));

  WriteAll(out, "an older dump");
  // Even with --yes and the all range, a failed read leaves an existing file untouched.
  const Outcome kept = run({"--yes", "read-memory", "all", "--out", out});
  EXPECT_EQ(kept.exitCode, 2);
  EXPECT_EQ(kept.err.count('\n'), 1) << kept.err.toStdString();
  EXPECT_EQ(ReadAll(out), "an older dump");
  // Each read gave up after three blocks of five attempts.
  EXPECT_EQ(sim->stop().value("requests"), 2 * 3 * 5);
}

QMap<QString, qint64> figuresOf(const QString& out) {
  QMap<QString, qint64> figures;
  // The first word is the key and the rest the value; a value that does not read as a number
  // becomes 0.
  for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
    figures.insert(line.section(' ', 0, 0), line.section(' ', 1).toLongLong());
  return figures;
}

TEST_F(Qvctl, SoakCountsEveryExchange) {
  startSim();
  // Four rounds of measurement, screen, measurement, memory block, measurement.
  const Outcome r = run({"soak", "--exchanges", "20"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QMap<QString, qint64> f = figuresOf(r.out);
  EXPECT_EQ(f.value("exchanges"), 20);
  // Every exchange was a command accepted on its first try, with no failure and no retry.
  EXPECT_EQ(f.value("commands"), 20);
  EXPECT_EQ(f.value("accepted"), 20);
  EXPECT_EQ(f.value("failed"), 0);
  EXPECT_EQ(f.value("retries"), 0);
  // Sent: 12 measurement and 4 screen requests of one byte each, plus 4 memory requests of five.
  // Received: 12 measurements of 25 bytes, 4 screens of 83 and 4 memory blocks of 69. The counts
  // come from four rounds of three measurements, one screen and one block.
  EXPECT_EQ(f.value("bytes.sent"), 16 * 1 + 4 * 5);
  EXPECT_EQ(f.value("bytes.received"), 12 * 25 + 4 * 83 + 4 * 69);
  // The port opened once for all 20 exchanges.
  EXPECT_EQ(f.value("port.opens"), 1);
  // Only the presence of the longest memory time is checked, not its value.
  EXPECT_TRUE(f.contains("longest.memory.ms"));
  // The simulator counted the same 20 requests, so none was repeated or lost.
  EXPECT_EQ(sim->stop().value("requests"), 20);
}

TEST_F(Qvctl, SoakCarriesOnAfterFailedCommands) {
  startSim({"--fault", "nak=1"});
  const Outcome r = run({"soak", "--exchanges", "10"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QMap<QString, qint64> f = figuresOf(r.out);
  EXPECT_EQ(f.value("exchanges"), 10);
  // Ten refused exchanges make two failed commands, and the soak still ends with exit 0.
  EXPECT_EQ(f.value("commands"), 2);
  EXPECT_EQ(f.value("failed"), 2);
  EXPECT_EQ(f.value("retries"), 10);  // five a command: one more than it repeats
  // One byte comes back per refused exchange, ten in all.
  EXPECT_EQ(f.value("bytes.received"), 10);
  EXPECT_EQ(f.value("port.opens"), 2);  // the failed measurement closed the port
  // Zero exchanges is a usage error.
  EXPECT_EQ(run({"soak", "--exchanges", "0"}).exitCode, 1);
}

// Recorded runs read back: files made here, no charger anywhere.
class QvctlRunFile : public Qvctl {
 protected:
  // Fixes both this process and the child qvctl to the C locale, so numbers read and print with
  // points; the export test changes LC_ALL per case.
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    environment.insert("LC_ALL", "C");
  }
  // Restores the C locale so a test that changed the default leaves no trace.
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  // Writes the lines as a run file under GRA. The default name carries a start time, which the
  // summary and export take as the run's start.
  QString runFile(const QByteArray& lines, const QString& name = "20240131_235930_1.gra") {
    const QString path = folder.file("GRA/" + name);
    WriteAll(path, lines);
    return path;
  }

  static QJsonObject jsonOf(const Outcome& r) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_TRUE(document.isObject()) << r.out.toStdString();
    // The JSON must be a single object on a single line. A parse error or another shape fails the
    // test, yet an object is still returned.
    EXPECT_EQ(r.out.count('\n'), 1) << "one line, one object";
    return document.object();
  }
};

QStringList sorted(QStringList words) {
  // QJsonObject::keys() comes back sorted, so the expected lists are sorted too, to compare equal.
  words.sort();
  return words;
}

// The figures of the hand-worked run in run_analysis_test.cpp.
TEST_F(QvctlRunFile, SummaryAsJsonHasExactlyItsKeys) {
  // The file's lines are built from the hand-worked samples, so every figure below has a known
  // value.
  const Outcome r = run({"summary", runFile(LogLines(RestChargeRestDischarge())), "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "");
  const QJsonObject summary = jsonOf(r);
  EXPECT_EQ(summary.keys(),
            sorted({"samples", "duration_min", "charged_ah", "discharged_ah", "charged_wh",
                    "discharged_wh", "voltage_min", "voltage_max", "voltage_end", "temp_max",
                    "heatsink_max", "efficiency", "phases"}));
  EXPECT_EQ(summary["samples"].toInt(), 10);
  EXPECT_DOUBLE_EQ(summary["duration_min"].toDouble(), 17);
  EXPECT_NEAR(summary["charged_ah"].toDouble(), 0.175, 1e-9);
  EXPECT_NEAR(summary["discharged_ah"].toDouble(), 0.15, 1e-9);
  EXPECT_NEAR(summary["charged_wh"].toDouble(), 2.36, 1e-9);
  EXPECT_NEAR(summary["discharged_wh"].toDouble(), 1.7475, 1e-9);
  EXPECT_DOUBLE_EQ(summary["voltage_min"].toDouble(), 11.2);
  EXPECT_DOUBLE_EQ(summary["voltage_max"].toDouble(), 14);
  EXPECT_DOUBLE_EQ(summary["voltage_end"].toDouble(), 11.5);
  EXPECT_DOUBLE_EQ(summary["temp_max"].toDouble(), 26);
  EXPECT_DOUBLE_EQ(summary["heatsink_max"].toDouble(), 36);
  // Efficiency is discharged over charged energy: 1.7475 / 2.36 ≈ 0.7405.
  EXPECT_NEAR(summary["efficiency"].toDouble(), 1.7475 / 2.36, 1e-9);

  const QJsonArray phases = summary["phases"].toArray();
  ASSERT_EQ(phases.size(), 4);
  const char* const kinds[] = {"rest", "charge", "rest", "discharge"};
  // Phase bounds are in minutes; each phase ends at its last sample, one minute before the next
  // phase starts.
  const double starts[] = {0, 2, 9, 11};
  const double ends[] = {1, 8, 10, 17};
  for (int i = 0; i < 4; ++i) {
    const QJsonObject phase = phases[i].toObject();
    EXPECT_EQ(phase.keys(), sorted({"kind", "start_min", "end_min", "ah", "wh", "voltage_start",
                                    "voltage_end", "temp_max"}))
        << i;
    EXPECT_EQ(phase["kind"].toString(), kinds[i]);
    EXPECT_DOUBLE_EQ(phase["start_min"].toDouble(), starts[i]) << i;
    EXPECT_DOUBLE_EQ(phase["end_min"].toDouble(), ends[i]) << i;
  }
  const QJsonObject charge = phases[1].toObject();
  EXPECT_NEAR(charge["ah"].toDouble(), 0.175, 1e-9);
  EXPECT_NEAR(charge["wh"].toDouble(), 2.36, 1e-9);
  EXPECT_DOUBLE_EQ(charge["voltage_start"].toDouble(), 13);
  EXPECT_DOUBLE_EQ(charge["voltage_end"].toDouble(), 14);
  EXPECT_DOUBLE_EQ(charge["temp_max"].toDouble(), 26);
}

TEST_F(QvctlRunFile, EfficiencyIsNullWithoutChargeAndDischarge) {
  const std::vector<HandSample> charge = {{0, 1, 12, 20, 25, 0, 12}, {60, 1, 13, 21, 26, 1, 13}};
  const QJsonObject summary = jsonOf(run({"summary", runFile(LogLines(charge)), "--json"}));
  // With no discharge the efficiency key stays but holds JSON null, not 0.
  ASSERT_TRUE(summary.contains("efficiency"));
  EXPECT_TRUE(summary["efficiency"].isNull());
  EXPECT_NEAR(summary["charged_ah"].toDouble(), 1, 1e-9);
  EXPECT_EQ(summary["discharged_wh"].toDouble(), 0);
}

TEST_F(QvctlRunFile, SummaryReadsAsText) {
  const Outcome r = run({"summary", runFile(LogLines(RestChargeRestDischarge()))});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  for (const char* line : {"start        2024-01-31 23:59:30", "channel      1", "samples      10",
                           "duration     17.00 min", "charged      0.175 Ah, 2.360 Wh",
                           "discharged   0.150 Ah, 1.748 Wh", "efficiency   74.0 %"}) {
    // The text form rounds: 1.7475 Wh prints as 1.748, and 0.7405 as 74.0 %.
    EXPECT_TRUE(lines.contains(line)) << line << "\n" << r.out.toStdString();
  }
  const qsizetype table = lines.indexOf("phases:");
  ASSERT_GE(table, 0) << r.out.toStdString();
  // After "phases:" come one header row and four phase rows, so table + 3 is the second phase row,
  // the charge.
  ASSERT_EQ(lines.size(), table + 2 + 4) << r.out.toStdString();
  const QStringList charge = lines[table + 3].split(' ', Qt::SkipEmptyParts);
  EXPECT_EQ(charge,
            QStringList({"charge", "2.00", "8.00", "0.175", "2.360", "13.000", "14.000", "26.0"}));
}

TEST_F(QvctlRunFile, DamagedLinesAreOneWarningOnStderr) {
  const QByteArray lines = LogLines(RestChargeRestDischarge());
  // A junk line is spliced into the middle and an unfinished line left at the end. That gives two
  // damaged lines and one stderr warning, and the ten good samples still count.
  const Outcome r =
      run({"summary", runFile(lines.left(3 * 133) + "junk\r\n" + lines.mid(3 * 133) + "   1.00;"),
           "--json"});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("пропущено повреждённых строк: 2")) << r.err.toStdString();
  EXPECT_EQ(jsonOf(r)["samples"].toInt(), 10);
}

TEST_F(QvctlRunFile, FilesWithoutSamplesAndWrongCommandLines) {
  const QString good = runFile(LogLines(RestChargeRestDischarge()));
  struct Case {
    const char* name;
    QStringList arguments;
    int exitCode;
  } cases[] = {
      {"an empty file", {"summary", runFile("", "empty.gra")}, 1},
      {"damaged lines only", {"summary", runFile("junk\r\n\x01\x02\r\n", "junk.gra"), "--json"}, 1},
      {"a missing file", {"summary", folder.file("GRA/none.gra")}, 5},
      {"a folder", {"summary", folder.file("GRA")}, 5},
      {"no file", {"summary", "--json"}, 1},
      {"two files", {"summary", good, good}, 1},
      {"an unknown option", {"summary", good, "--xml"}, 1},
      {"export without --csv", {"export", good}, 1},
      {"export without OUT", {"export", good, "--csv"}, 1},
      {"export of an empty file",
       {"export", runFile("", "empty.gra"), "--csv", folder.file("e.csv")},
       1},
  };
  for (const Case& c : cases) {
    // All these commands run without a port. Each must print nothing on stdout and exactly one
    // error line; exit 5 marks a file that cannot be read as such, and 1 marks the rest.
    const Outcome r = run(c.arguments, false);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << c.name << ": " << r.err.toStdString();
    EXPECT_EQ(r.out, "") << c.name;
  }
  // An export that fails on an empty run file creates no CSV.
  EXPECT_FALSE(QFileInfo::exists(folder.file("e.csv")));
}

// Reading a file needs no charger: a port that does not exist, a speed the
// settings cannot open and a communication log asked for change nothing.
TEST_F(QvctlRunFile, NoPortIsOpenedAndNoPortSettingsRead) {
  WriteAll(folder.file("qv20.ini"), "[COMMON]\r\nCOMSpeed=0\r\n");
  const QString file = runFile(LogLines(RestChargeRestDischarge()));
  for (const QStringList& command :
       {QStringList{"summary", file}, QStringList{"export", file, "--csv", folder.file("r.csv")}}) {
    const Outcome r =
        run(QStringList{"--log", "--port", folder.file("no-such-device")} + command, false);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
  }
  // No communication log was written for either command.
  EXPECT_TRUE(QDir(folder.path() + "LOG").isEmpty());
}

// The table in the user's locale: a Russian one gets ";" and decimal commas,
// the C locale "," and points; the date-times start at the name's 23:59:30.
// It copies the file's figures.
TEST_F(QvctlRunFile, ExportWritesTheTableInTheUsersLocale) {
  const std::vector<HandSample> samples = RestChargeRestDischarge();
  const QString file = runFile(LogLines(samples));
  struct Case {
    const char* locale;
    QChar separator;
    QLocale reading;
  } cases[] = {{"ru_RU.UTF-8", u';', QLocale(QLocale::Russian, QLocale::Russia)},
               {"C", u',', QLocale::c()}};
  for (const Case& c : cases) {
    // LC_ALL changes only the child's environment, and `reading` parses numbers the way that
    // locale writes them.
    environment.insert("LC_ALL", c.locale);
    const QString out = folder.file(QString("run-%1.csv").arg(c.locale));
    const Outcome r = run({"export", file, "--csv", out});
    ASSERT_EQ(r.exitCode, 0) << c.locale << ": " << r.err.toStdString();
    EXPECT_EQ(r.out, "");
    const QByteArray csv = ReadAll(out);
    // The CSV begins with a UTF-8 byte-order mark, which is stripped before the text is split into
    // CRLF rows.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF")) << c.locale;
    const QStringList rows = QString::fromUtf8(csv.mid(3)).split("\r\n", Qt::SkipEmptyParts);
    // One header row plus one row per sample.
    ASSERT_EQ(rows.size(), 1 + 10) << c.locale;
    EXPECT_TRUE(rows[0].startsWith(QString("Дата и время") + c.separator + "Время (мин)"))
        << rows[0].toStdString();
    // Row 1 + 8 is the ninth sample. Its first field is the date-time, so the file's fields sit
    // one place to the right, hence 1 + the field index.
    const QStringList eighth = rows[1 + 8].split(c.separator);
    ASSERT_EQ(eighth.size(), 12) << rows[1 + 8].toStdString();
    EXPECT_EQ(eighth[0], "2024-02-01 00:14:30") << c.locale;  // 15 minutes after the start
    EXPECT_EQ(c.reading.toDouble(eighth[1 + kVoltageField]), samples[8].voltage) << c.locale;
    EXPECT_EQ(c.reading.toDouble(eighth[1 + kPowerField]), samples[8].power) << c.locale;
    // The file's rates, as written, though the window derives them anew.
    EXPECT_EQ(c.reading.toDouble(eighth[1 + kDTdtField]), 0) << c.locale;
  }
}

TEST_F(QvctlRunFile, ExportThatCannotBeWrittenExitsFive) {
  const QString out = folder.file("missing/run.csv");
  // The output path sits in a folder that does not exist.
  const Outcome r = run({"export", runFile(LogLines(RestChargeRestDischarge())), "--csv", out});
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.err, "qvctl: cannot write " + out + "\n");
  // The folder is not created to make the write succeed.
  EXPECT_FALSE(QFileInfo::exists(folder.file("missing")));
}

TEST_F(Qvctl, HelpIsTheUsageOnStdout) {
  for (const char* help : {"--help", "-h", "help"}) {
    const Outcome r = run({help}, false);
    EXPECT_EQ(r.exitCode, 0) << help;
    EXPECT_TRUE(r.out.startsWith("usage: qvctl ")) << help;
    EXPECT_TRUE(r.out.contains("exit codes:")) << help;
    EXPECT_TRUE(r.err.isEmpty()) << help << ": " << r.err.toStdString();
  }
  // Help wins over other options, as this --port 3 case shows.
  EXPECT_EQ(run({"--port", "3", "--help"}, false).exitCode, 0);
}

TEST_F(Qvctl, UsageErrors) {
  // No command, an unknown command, a non-numeric --baud and read-memory without --out all exit 1,
  // the usage code.
  EXPECT_EQ(run({}, false).exitCode, 1);
  EXPECT_EQ(run({"frobnicate"}, false).exitCode, 1);
  EXPECT_EQ(run({"--baud", "x", "identify"}, false).exitCode, 1);
  EXPECT_EQ(run({"read-memory", "eeprom"}, false).exitCode, 1);
}

}  // namespace
