#include <gtest/gtest.h>
#include <QImage>
#include <QLocale>

#include "acquisition/shared_state.h"
#include "common/clock.h"
#include "common/settings_record.h"
#include "link/device_link.h"
#include "tests/support/test_host.h"
#include "ui/main/status_bar.h"
#include "ui/main/status_note.h"

using namespace qv;

namespace {

class StatusTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSharedState();
    Settings = SettingsRecord{};
    now = DateTimeToDays(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    // Only the flags matter to the texts; nothing is sent.
    DeviceLink.PortOpen = true;
    ChargerState.AnsweredOpen = DeviceLink.Opens;  // the charger answered on this open
  }
  void TearDown() override {
    DeviceLink.PortOpen = false;
    ResetLinkCounters();
    QLocale::setDefault(QLocale::c());
  }
  double& now = TestHost().now.emplace(0);
};

TEST_F(StatusTexts, LinkSummary) {
  Settings.COM = 3;
  ChargerState.VersionText = "QV V2.0Z";
  DeviceLink.BytesReceived = 840;
  DeviceLink.BytesSent = 120;
  DeviceLink.Retries = 2;
  EXPECT_EQ(StatusPanelTexts()[0], "COM3=>QV V2.0Z (840/120/2)");
}

TEST_F(StatusTexts, ChannelSummaries) {
  struct Case {
    int mode;
    double secondsAgo;  // 0: no start time
    int state;
    double lastSample;  // seconds into the run; below 0: none recorded
    uint8_t bits;
    const char* channel1;
    const char* channel2;
  } cases[] = {
      {0, 3723, kStateRecording, 600, 0xB0, "Ch1:ЗУ 01:02:03 W.LV", "Ch2:ЗУ 01:02:03 ...I"},
      {0, 0, kStateRecording, -1, 0xB0, "Ch1:ЗУ W.LV", "Ch2:ЗУ ...I"},
      {1, 3723, kStateIdle, 600, 0x0F, "Ch1:БП Vc ...I", "Ch2:БП Vc WZLV"},
      {3, 25 * 3600 + 5, kStateRecordingOther, -1, 0x00, "Ch1:Макро 01:00:05 ...I",
       "Ch2:Макро 01:00:05 ...I"},
      // Stopped at 00:01:38, six seconds ago: the run's length stays.
      {0, 104, kStateEnded, 98, 0x00, "Ch1:ЗУ 00:01:38 ...I", "Ch2:ЗУ 00:01:38 ...I"},
      {2, 30 * 3600, kStateEndedOther, 25 * 3600 + 5, 0x41, "Ch1:БП Ic 01:00:05 .Z.I",
       "Ch2:БП Ic 01:00:05 ...V"},
      {2, 60, kStateEnded, -1, 0x00, "Ch1:БП Ic ...I", "Ch2:БП Ic ...I"},
  };
  for (const Case& c : cases) {
    for (ChannelRecord& channel : ChannelData) {
      channel.Mode = static_cast<uint8_t>(c.mode);
      channel.State = c.state;
      channel.StartTime = c.secondsAgo == 0 ? 0 : now - c.secondsAgo / 86400;
      channel.Count = c.lastSample < 0 ? 0 : 3;
      channel.Time[channel.Count] = c.secondsAgo / 60;  // the live values, not a sample
      if (channel.Count > 0)
        channel.Time[channel.Count - 1] = c.lastSample / 60;
    }
    ChargerState.StatusBits = c.bits;
    const auto texts = StatusPanelTexts();
    EXPECT_EQ(texts[1], QString::fromUtf8(c.channel1));
    EXPECT_EQ(texts[2], QString::fromUtf8(c.channel2));
  }
}

TEST_F(StatusTexts, ClosedPort) {
  DeviceLink.PortOpen = false;
  const auto texts = StatusPanelTexts();
  EXPECT_EQ(texts[0], "COM off");
  EXPECT_EQ(texts[1], "Ch1: off");
  EXPECT_EQ(texts[2], "Ch2: off");
}

// A charger recognised on an earlier open, or whose identify failed, is not
// named: the port is open, but nothing said who is behind it.
TEST_F(StatusTexts, NoChargerBeforeItAnswersOnTheOpenPort) {
  Settings.COM = 1;
  ChargerState.VersionText = "QV V2.3Z";
  ChargerState.DeviceIdentified = true;
  for (const int answeredOpen : {-1, DeviceLink.Opens - 1}) {
    ChargerState.AnsweredOpen = answeredOpen;
    const auto texts = StatusPanelTexts();
    EXPECT_EQ(texts[0], "COM1=> (0/0/0)");
    EXPECT_EQ(texts[1], "Ch1: off");
    EXPECT_EQ(texts[2], "Ch2: off");
  }
  ChargerState.AnsweredOpen = DeviceLink.Opens;
  EXPECT_EQ(StatusPanelTexts()[0], "COM1=>QV V2.3Z (0/0/0)");
}

TEST_F(StatusTexts, ModesBeyondTheTable) {
  EXPECT_EQ(ModeName(7), "Режим 7");
}

TEST(Progress, TextIsUnclampedAndTheBarClamped) {
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const QRect rect(10, 0, 100, 20);
  struct Case {
    double p;
    const char* text;
    int right;
  } cases[] = {{0.5, "50,0%", 60},
               {1.7, "170,0%", 110},
               {0, "0,0%", 10},
               {-0.3, "-30,0%", 10},
               {0.333, "33,3%", 43}};
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressText(c.p), QString::fromUtf8(c.text)) << c.p;
    EXPECT_EQ(ProgressBarRight(rect, c.p), c.right) << c.p;
  }
  QLocale::setDefault(QLocale::c());
}

// The percentage's top sat 4 pixels down a panel as high as the
// text, which cut its lower third off.
TEST(Progress, ThePercentageShowsWholeInThePanel) {
  ProgressPanel panel;
  const QFontMetrics metrics(panel.font());
  for (const int height : {panel.minimumSizeHint().height(), metrics.height(), 40}) {
    const QRect rect(0, 0, panel.minimumSizeHint().width(), height);
    const QRect text = ProgressTextRect(rect, metrics, ProgressText(0.505));
    EXPECT_TRUE(rect.contains(text)) << height;
  }
  // Where there is room, 4 pixels down as ever.
  EXPECT_EQ(ProgressTextRect(QRect(0, 0, 100, 40), metrics, "50,5%").top(), 4);

  // Drawn: the text's lowest row of ink is inside the panel, above its edge.
  panel.resize(panel.minimumSizeHint());
  panel.setProgress(0.505);
  const QImage image = panel.grab().toImage();
  int lowestInk = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 100)
        lowestInk = y;
    }
  }
  EXPECT_GE(lowestInk, 0);
  EXPECT_LT(lowestInk, image.height() - 1);
}

TEST(Progress, HalfABarIsSkyBlueOnTheLeft) {
  ProgressPanel panel;
  panel.resize(200, 20);
  panel.setProgress(0.5);
  const QImage image = panel.grab().toImage();
  EXPECT_EQ(image.pixelColor(20, 18), QColor(166, 202, 240));
  EXPECT_NE(image.pixelColor(180, 18), QColor(166, 202, 240));
  panel.setProgress(0);
  EXPECT_NE(panel.grab().toImage().pixelColor(20, 18), QColor(166, 202, 240));
}

TEST(Note, ALongNoteIsCutToItsRoomAndWholeInTheTooltip) {
  StatusNote label;
  const QString whole = QStringLiteral("Канал 2: запись окончена, 20240501_120000_2_14.gra");
  label.setRunEndNote(1, whole);
  label.resize(120, 20);
  EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << label.text().toStdString();
  EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), label.contentsRect().width());
  EXPECT_EQ(label.toolTip(), whole);
  label.resize(label.fontMetrics().horizontalAdvance(whole) + 10, 20);
  EXPECT_EQ(label.text(), whole);
}

// A link note goes before the end of a run; that one stays until the same
// channel begins its next run.
TEST(Note, ARunsEndStaysUntilTheChannelsNextRun) {
  StatusNote label;
  label.resize(600, 20);
  label.setRunEndNote(0, "ended");
  label.setLinkNote("no link");
  EXPECT_EQ(label.text(), "no link");
  label.setLinkNote({});
  EXPECT_EQ(label.text(), "ended");
  label.runStarted(1);
  EXPECT_EQ(label.text(), "ended");
  label.runStarted(0);
  EXPECT_EQ(label.text(), "");
  EXPECT_TRUE(label.isHidden());
  label.setLinkNote("no link");
  label.runStarted(0);
  EXPECT_EQ(label.text(), "no link");
}

}  // namespace
