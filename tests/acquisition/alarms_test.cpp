/*
 * Drives the alarm checks through real measurement exchanges. The fixture moves the shared clock
 * on, which counts in days, prepares a channel-1 measurement frame that the fake port returns for
 * any request, and keeps every alarm the host reports. A table runs each alarm kind through one
 * fixed sequence of values to show that an alarm is raised once and armed again only after a
 * margin. Further tests check that kinds without a limit stay silent, that run-time alarms fire
 * once per run, how an alarm reaches the log and the external command, and how alarm texts are
 * worded under a Russian default locale.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <functional>

#include "acquisition/alarms.h"
#include "acquisition/query.h"
#include "acquisition/recording.h"
#include "acquisition/shared_state.h"
#include "common/alarm.h"
#include "common/settings_record.h"
#include "tests/acquisition/measurement.h"
#include "tests/support/link_fixture.h"
#include "tests/support/test_host.h"
#include "tests/support/wait.h"

using namespace qv;

namespace {

constexpr uint8_t kChannel1Runs = 0x80;
// One second expressed in days, because measure() adds to the fixture's clock in days.
constexpr double kSecond = 1.0 / 86400;

// Channel 1 records on the fake port; every alarm the host hears of is kept.
class Alarms : public LinkTest {
 protected:
  void SetUp() override {
    InitSharedState();
    InitRecording();
    TestHost().onAlarm = [this](const Alarm& alarm) { raised << alarm; };
    openPort();
    // Ignores the request and always answers with the frame measure() prepared last.
    port.responder = [this](const QByteArray&) { return ReplyChunks{nextReply}; };
  }

  // One sample of channel 1; SET puts the watched value in.
  void measure(const std::function<void(Measurement&)>& set, double secondsLater = 2,
               uint8_t status = kChannel1Runs) {
    now += secondsLater * kSecond;
    Measurement m;
    // These defaults stay inside every limit in the tables, so only the field that set() changes
    // can raise an alarm.
    m.current1 = 100;
    m.voltage1 = 400;
    m.temp1 = 2500;
    m.heatsink = 3000;
    m.supply = 1200;
    m.capacity1 = 10;
    // 0x80 marks channel 1 as running; a status of 0 ends the run.
    m.status = status;
    set(m);
    nextReply = m.frame();
    QueryDevice(U_GiveMeADC);
  }

  QStringList alarmLogLines() const { return logLines().filter(QRegularExpression("^ALARM ")); }

  QByteArray nextReply;
  QList<Alarm> raised;
};

// Compares values as whole hundredths, which avoids floating-point noise; 45.1 becomes 4510.
int hundredths(double value) {
  return qRound(value * 100);
}

struct KindCase {
  const char* name;
  AlarmKind kind;
  std::optional<PackBattery> pack;
  std::function<void()> settings;  // the kind's setting, when it has one
  int Measurement::*word;          // the watched value, in hundredths
  // The values are in hundredths. notBackYet lies on the safe side of the limit but within its
  // margin, and backInside lies exactly one margin away. For temperature without a pack, the limit
  // is 45.00, and 43.10 does not re-arm the alarm while 43.00 does.
  int beyond, notBackYet, backInside;
  double limit;
};

// The margins implied by the rows are 2 °C for the battery, 5 °C for the heatsink, 0.05 V per
// cell, 0.05 of the rating for capacity, and 0.5 V for supply. For LiFe 4S, 14.80 - 4 × 0.05 =
// 14.60. Supply is the only kind that alarms below its limit.
const KindCase kKindCases[] = {
    {"temp without a pack", AlarmKind::Temp, std::nullopt, [] {}, &Measurement::temp1, 4510, 4310,
     4300, 45},
    {"temp of NiMH", AlarmKind::Temp, PackBattery{Chemistry::NiMH, 6, 2000}, [] {},
     &Measurement::temp1, 5010, 4810, 4800, 50},
    {"heatsink", AlarmKind::Heatsink, std::nullopt, [] {}, &Measurement::heatsink, 7010, 6510, 6500,
     70},
    {"heatsink set lower", AlarmKind::Heatsink, std::nullopt, [] { Settings.AlarmHeatsink = 50; },
     &Measurement::heatsink, 5010, 4510, 4500, 50},
    // (4.20 + 0.05) × 3 = 12.75 V, back inside by 0.05 V a cell.
    {"voltage of LiPo 3S", AlarmKind::Voltage, PackBattery{Chemistry::LiPo, 3, 2200}, [] {},
     &Measurement::voltage1, 1276, 1261, 1260, 12.75},
    {"voltage of LiFe 4S", AlarmKind::Voltage, PackBattery{Chemistry::LiFe, 4, 2200}, [] {},
     &Measurement::voltage1, 1481, 1461, 1460, 14.80},
    // 1.2 × 1000 mAh, back inside by 0.05 of the rating.
    {"capacity", AlarmKind::Capacity, PackBattery{Chemistry::NiMH, 4, 1000}, [] {},
     &Measurement::capacity1, 121, 116, 115, 1.2},
    {"supply", AlarmKind::Supply, std::nullopt, [] { Settings.AlarmSupply = 11; },
     &Measurement::supply, 1099, 1149, 1150, 11},
};

TEST_F(Alarms, EachKindIsRaisedOnceAndArmedAgainWhenBackInsideByItsMargin) {
  const SettingsRecord base = Settings;
  for (const KindCase& c : kKindCases) {
    SCOPED_TRACE(c.name);
    Settings = base;
    c.settings();
    ChannelData[0].Pack = c.pack;
    raised.clear();
    const auto at = [&](int value) { return [&c, value](Measurement& m) { m.*c.word = value; }; };
    measure([](Measurement&) {}, 2, 0);  // every case begins a run of its own
    measure(at(c.backInside));
    // Trace of the sequence: the first beyond raises an alarm, the second stays silent, notBackYet
    // does not re-arm, the third beyond stays silent, backInside re-arms, and the last beyond
    // raises again, which gives exactly two alarms.
    for (int value : {c.beyond, c.beyond, c.notBackYet, c.beyond, c.backInside, c.beyond})
      measure(at(value));
    ASSERT_EQ(raised.size(), 2);
    for (const Alarm& alarm : raised) {
      EXPECT_EQ(alarm.channel, 0);
      EXPECT_EQ(alarm.kind, c.kind);
      // Both alarms are raised on a beyond sample, so both carry that value.
      EXPECT_EQ(hundredths(alarm.value), c.beyond);
      EXPECT_EQ(hundredths(alarm.limit), hundredths(c.limit));
      EXPECT_EQ(alarm.runFile, ChannelData[0].LogPath);
    }
  }
}

TEST_F(Alarms, KindsWithoutTheirLimitStaySilent) {
  const SettingsRecord base = Settings;
  const struct {
    const char* name;
    std::function<void()> settings;
    std::function<void(Measurement&)> set;
  } cases[] = {
      {"voltage without a pack", [] {}, [](Measurement& m) { m.voltage1 = 6000; }},
      {"capacity without a pack", [] {}, [](Measurement& m) { m.capacity1 = 9000; }},
      {"voltage of LiS, which has no maximum",
       [] {
         ChannelData[0].Pack = PackBattery{Chemistry::LiS, 2, 1000};
       },
       [](Measurement& m) { m.voltage1 = 6000; }},
      {"heatsink off", [] { Settings.AlarmHeatsink = 0; },
       [](Measurement& m) { m.heatsink = 9900; }},
      {"supply off", [] {}, [](Measurement& m) { m.supply = 100; }},
      {"run time off", [] {}, [](Measurement&) {}},
      {"channel not recording", [] {},
       [](Measurement& m) {
         m.temp1 = 9000;
         m.status = 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pack is cleared on every pass because the LiS case sets it inside its own settings step.
    ChannelData[0].Pack.reset();
    Settings = base;
    c.settings();
    raised.clear();
    measure([](Measurement&) {}, 2, 0);
    // A one-hour step makes the run long enough that a run-time limit, if one were set, would
    // trip; the "run time off" case relies on this.
    measure(c.set, 3600);
    measure(c.set);
    EXPECT_TRUE(raised.isEmpty());
  }
}

TEST_F(Alarms, RunTimeIsRaisedOnceARunAndAgainInTheNextRun) {
  Settings.AlarmRunMinutes = 2;
  const auto same = [](Measurement&) {};
  measure(same);
  measure(same, 60);
  EXPECT_TRUE(raised.isEmpty());
  // The run began at the first sample, so 121 s have now passed, which is more than two minutes.
  // The alarm is raised on this sample or the next one.
  measure(same, 61);
  measure(same, 60);
  ASSERT_EQ(raised.size(), 1);
  EXPECT_EQ(raised[0].kind, AlarmKind::Time);
  EXPECT_EQ(raised[0].limit, 2);
  EXPECT_GT(raised[0].value, 2);
  // A new run starts on the next sample. Its 121 s step passes the limit again, which gives the
  // second alarm.
  measure(same, 2, 0);  // the run ends
  measure(same);
  measure(same, 121);
  EXPECT_EQ(raised.size(), 2);
}

TEST_F(Alarms, ARaisedAlarmIsALogLineAndTheCommandGetsChannelKindValueAndFile) {
  const QString out = folder.file("alarm.txt");
  const QString script = folder.file("alarm.sh");
  // The script writes its arguments 2 to 5, separated by '|', into the file named by its first
  // argument; that first argument is `out`, appended to OnAlarm.
  WriteAll(script, "printf '%s|%s|%s|%s' \"$2\" \"$3\" \"$4\" \"$5\" > \"$1\"\n");
  Settings.OnAlarm = "sh " + script + " " + out;
  measure([](Measurement& m) { m.temp1 = 4726; });
  ASSERT_EQ(raised.size(), 1);
  EXPECT_EQ(alarmLogLines(), QStringList{"ALARM channel 1 temp 47.3 > 45.0"});
  // The command's output is polled for up to 5 s instead of being expected at once.
  ASSERT_TRUE(WaitFor([&] { return QFile(out).size() > 0; }, 5000));
  EXPECT_EQ(QString::fromUtf8(ReadAll(out)), "1|temp|47.3|" + ChannelData[0].LogPath);

  // With SaveComLog off, the heatsink alarm still reaches the host but adds no new ALARM line.
  Settings.SaveComLog = false;
  measure([](Measurement& m) { m.heatsink = 9000; });
  EXPECT_EQ(raised.size(), 2);
  EXPECT_EQ(alarmLogLines().size(), 1);
}

TEST(AlarmTexts, TheLineHasPointsAndTheReasonTheUsersDecimals) {
  const QLocale before;
  // The reason text follows the default locale, which gives a decimal comma here. The log line
  // keeps points in any locale. EXPECT failures don't abort, so the restore at the end still runs.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const struct {
    Alarm alarm;
    const char* line;
    const char* reason;
  } cases[] = {
      {{0, AlarmKind::Temp, 47.26, 45, "a.gra"},
       "ALARM channel 1 temp 47.3 > 45.0",
       "Канал 1: температура аккумулятора 47,3 °C, предел 45,0 °C"},
      {{1, AlarmKind::Heatsink, 71, 70, {}},
       "ALARM channel 2 heatsink 71.0 > 70.0",
       "Канал 2: температура радиатора 71,0 °C, предел 70,0 °C"},
      {{0, AlarmKind::Voltage, 12.8, 12.75, {}},
       "ALARM channel 1 voltage 12.80 > 12.75",
       "Канал 1: напряжение 12,80 В, предел 12,75 В"},
      {{0, AlarmKind::Capacity, 1.21, 1.2, {}},
       "ALARM channel 1 capacity 1.210 > 1.200",
       "Канал 1: заряжено 1,210 Ач, предел 1,200 Ач"},
      {{1, AlarmKind::Time, 121.4, 120, {}},
       "ALARM channel 2 time 121 > 120",
       "Канал 2: время записи 121 мин, предел 120 мин"},
      {{0, AlarmKind::Supply, 10.5, 11, {}},
       "ALARM channel 1 supply 10.50 < 11.00",
       "Канал 1: напряжение питания ЗУ 10,50 В, предел 11,00 В"},
  };
  // Each kind has its own decimals (one for temperature, two for voltage and supply, three for
  // capacity, none for time), and supply uses '<' because it alarms below its limit.
  for (const auto& c : cases) {
    EXPECT_EQ(AlarmLine(c.alarm), QString::fromUtf8(c.line));
    EXPECT_EQ(AlarmReason(c.alarm), QString::fromUtf8(c.reason));
  }
  QLocale::setDefault(before);
}

}  // namespace
