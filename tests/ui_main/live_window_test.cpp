// The main window while a charger lives: the demo charger, connecting at
// start-up, and what the user is told when a run ends.
#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "acquisition/polling.h"
#include "acquisition/shared_state.h"
#include "common/commands.h"
#include "common/folders.h"
#include "common/messages.h"
#include "common/settings_record.h"
#include "link/device_link.h"
#include "link/exchange_queue.h"
#include "link/port.h"
#include "sim/demo_port.h"
#include "tests/acquisition/measurement.h"
#include "tests/support/children.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_host.h"
#include "tests/support/wait.h"
#include "tests/ui_main/main_window_fixture.h"
#include "ui/main/front_panel.h"

using namespace qv;

namespace {

class LiveWindow : public MainWindowTest {
 protected:
  // The simulator as COM1 in the settings file the window will read.
  void startSim(const QStringList& arguments, const QByteArray& common) {
    TestHost().serialPort = {};  // the real serial port
    sim = std::make_unique<SimProcess>(arguments);
    ASSERT_TRUE(sim->start());
    WriteAll(SettingsFilePath(),
             "[COMMON]\r\n" + common + "[PORTS]\r\nCOM1=" + sim->devicePath().toLatin1() + "\r\n");
  }

  QString linkPanel() const { return statusPanel(0)->text(); }

  // The fake port answers as a charger whose status byte is chargerStatus.
  void answerAsCharger() {
    port.responder = [this](const QByteArray& request) {
      Measurement m;
      m.status = chargerStatus;
      m.temp1 = batteryTemp;
      switch (static_cast<uint8_t>(request[0])) {
        case U_WhoAreYou:
          return ReplyChunks{Frame(U_WhoAreYou, "QV V2.3Z")};
        case U_GiveMeADC:
          return ReplyChunks{m.frame()};
        default:
          return ReplyChunks{Frame(U_GiveMeScr, QByteArray(80, ' ') + char(80))};
      }
    };
  }

  std::unique_ptr<SimProcess> sim;
  uint8_t chargerStatus = 0x80;  // channel 1 runs
  int batteryTemp = 2500;        // hundredths of °C
};

TEST_F(LiveWindow, TheDemoChargerIsPolledAndRecordedLikeARealOne) {
  startMainWindow();
  Settings.SaveComLog = true;
  form->setDemoCharger(sim::CreateDemoPort);
  form->item("N41")->trigger();
  ASSERT_TRUE(WaitForLinkIdle());
  ASSERT_TRUE(DeviceLink.PortOpen);
  EXPECT_TRUE(DeviceLink.DemoCharger);
  EXPECT_TRUE(form->item("N41")->isChecked());
  EXPECT_FALSE(form->item("N40")->isChecked());
  EXPECT_TRUE(linkPanel().startsWith("Демо=>QV V2.3Z (")) << linkPanel().toStdString();
  EXPECT_TRUE(timer2()->isActive());

  const QImage before = PanelBitmap;
  pollTick();
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_NE(PanelBitmap, before) << "a poll redraws the measured values on the panel";
  pollTick();
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(ChannelData[0].State, kStateRecording);  // the demo charges channel 1
  EXPECT_EQ(ChannelData[0].Count, 2);
  EXPECT_TRUE(QDir(GraFolder()).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(QDir(GraFolder() + "demo").entryList(QDir::Files).size(), 1);
  EXPECT_TRUE(statusPanel(1)->text().startsWith("Ch1:ЗУ ")) << statusPanel(1)->text().toStdString();
  EXPECT_TRUE(logLines().contains("U_GiveMeADC: Запрос на состояние ADC"));
  EXPECT_EQ(port.opens, 0);  // no serial port was touched

  form->item("N41")->trigger();  // again: the demo charger goes
  EXPECT_FALSE(DeviceLink.PortOpen);
  EXPECT_FALSE(timer2()->isActive());
  EXPECT_TRUE(form->item("N41")->isChecked());
  EXPECT_EQ(linkPanel(), "COM off");
  EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
}

TEST_F(LiveWindow, ConnectAtStartPollsWithoutAnyDialog) {
  startSim({}, "AutoComStart=1\r\nTimer=1\r\n");
  TestHost().choosePort = [] { ADD_FAILURE() << "no port dialog at start"; };
  startMainWindow();
  ASSERT_TRUE(WaitFor([this] { return timer2()->isActive(); }, 5000));
  EXPECT_EQ(timer2()->interval(), 1000);
  EXPECT_EQ(linkPanel().left(15), "COM1=>QV V2.3Z ");
  EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
}

TEST_F(LiveWindow, ConnectAtStartToASilentChargerOnlySaysSo) {
  startSim({"--fault", "silence=1"}, "AutoComStart=1\r\n");
  startMainWindow();
  ASSERT_TRUE(WaitFor([this] { return noteLabel()->isVisible(); }, 5000));
  EXPECT_EQ(noteLabel()->text(), "COM1: ЗУ не отвечает");
  EXPECT_FALSE(DeviceLink.PortOpen);
  EXPECT_FALSE(timer2()->isActive());
  EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
}

// The end of a run stays in the status bar, fitted to it, until the
// channel's next run; the run's time stops with it.
TEST_F(LiveWindow, ARunThatEndsIsToldInTheStatusBarUntilTheNextRun) {
  const auto pollAfter = [&](double seconds) {
    now += seconds / 86400;
    pollTick();
    ASSERT_TRUE(WaitForLinkIdle());
  };
  startMainWindow();
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 1; };
  answerAsCharger();
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  ASSERT_TRUE(timer2()->isActive());
  pollAfter(0);
  pollAfter(98);  // the last sample, at 00:01:38
  const QString file = ChannelData[0].LogPath.section(u'/', -1);
  chargerStatus = 0;
  pollAfter(3);
  pollAfter(6);
  EXPECT_TRUE(statusPanel(1)->text().startsWith("Ch1:ЗУ 00:01:38 "))
      << statusPanel(1)->text().toStdString();
  // Offscreen there is no tray: the status bar says it.
  EXPECT_TRUE(noteLabel()->isVisibleTo(form.get()));
  EXPECT_EQ(noteLabel()->toolTip(), "Канал 1: запись окончена (" + file + ")");
  EXPECT_LE(noteLabel()->fontMetrics().horizontalAdvance(noteLabel()->text()),
            noteLabel()->contentsRect().width());
  EXPECT_LE(noteLabel()->geometry().right(), statusBar1()->contentsRect().right());

  chargerStatus = 0x80;
  pollAfter(60);
  EXPECT_NE(ChannelData[0].LogPath.section(u'/', -1), file);
  EXPECT_FALSE(noteLabel()->isVisibleTo(form.get()));
  EXPECT_TRUE(messages.isEmpty());
}

// A dialog left open during a charge stops nothing: every poll's sample is
// recorded while the user takes his time to answer.
TEST_F(LiveWindow, RecordingGoesOnWhileADialogIsOpen) {
  startMainWindow();
  form->setDemoCharger(sim::CreateDemoPort);
  form->item("N41")->trigger();
  ASSERT_TRUE(WaitForLinkIdle());
  poller()->setInterval(20);
  int before = 0;
  int during = 0;
  answerDialog = [&](QDialog&) {
    before = ChannelData[0].Count;
    WaitFor([&] { return ChannelData[0].Count >= before + 5; }, 5000);  // answered late
    during = ChannelData[0].Count - before;
    return int(QDialog::Rejected);
  };
  choose("N18");  // the program's settings
  EXPECT_GE(during, 5);
  EXPECT_EQ(ChannelData[0].State, kStateRecording);
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(ReadAll(ChannelData[0].LogPath).count("\r\n"), ChannelData[0].Count)
      << "one line a sample, none lost";
}

// The battery overheats while a dialog waits for the user: the recording
// goes on, and the alarm waits, red and sounding, until it is acknowledged.
TEST_F(LiveWindow, AnAlarmDuringADialogSoundsUntilAcknowledgedAndStopsNothing) {
  const QLocale locale;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  startMainWindow();
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 1; };
  answerAsCharger();
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  poller()->setInterval(20);
  int before = 0;
  int during = 0;
  answerDialog = [&](QDialog&) {
    before = ChannelData[0].Count;
    batteryTemp = 5000;
    WaitFor(
        [&] {
          now += 1.0 / 86400;
          return ChannelData[0].Count >= before + 5;
        },
        5000);  // answered late
    during = ChannelData[0].Count - before;
    return int(QDialog::Rejected);
  };
  choose("N18");
  EXPECT_GE(during, 5);
  poller()->stop();
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(ReadAll(ChannelData[0].LogPath).count("\r\n"), ChannelData[0].Count);

  auto* window = Child<QDialog>(form.get(), "AlarmWindow");
  auto* sound = Child<QTimer>(form.get(), "AlarmSound");
  ASSERT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(window->windowTitle(), "Тревога");
  EXPECT_EQ(Child<QLabel>(window, "AlarmReasons")->text(),
            "Канал 1: температура аккумулятора 50,0 °C, предел 45,0 °C")
      << "raised once, however many samples were beyond";
  EXPECT_TRUE(sound->isActive());
  EXPECT_TRUE(statusPanel(1)->text().endsWith(" | Тревога: температура"))
      << statusPanel(1)->text().toStdString();
  EXPECT_EQ(statusPanel(1)->toolTip(), "Канал 1: температура аккумулятора 50,0 °C, предел 45,0 °C");
  EXPECT_LE(form->width(), 800) << "the window keeps its width";
  EXPECT_FALSE(statusPanel(1)->styleSheet().isEmpty());
  EXPECT_TRUE(statusPanel(2)->styleSheet().isEmpty());

  Child<QPushButton>(window, "AlarmAccepted")->click();
  EXPECT_FALSE(sound->isActive());
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(statusPanel(1)->styleSheet().isEmpty());
  EXPECT_FALSE(statusPanel(1)->text().contains("Тревога"));
  EXPECT_TRUE(statusPanel(1)->toolTip().isEmpty());

  // Another alarm; a click on the red panel acknowledges it too.
  form->noticeAlarm({1, AlarmKind::Heatsink, 71, 70, {}});
  EXPECT_TRUE(sound->isActive());
  EXPECT_FALSE(statusPanel(2)->styleSheet().isEmpty());
  QTest::mouseClick(statusPanel(1), Qt::LeftButton);
  EXPECT_TRUE(sound->isActive()) << "channel 1's panel is not red";
  QTest::mouseClick(statusPanel(2), Qt::LeftButton);
  EXPECT_FALSE(sound->isActive());
  EXPECT_TRUE(statusPanel(2)->styleSheet().isEmpty());
  EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
  QLocale::setDefault(locale);
}

// Leaving the program while the charger is waited for ends at once, and
// meanwhile the status bar says what it waits for.
TEST_F(LiveWindow, LeavingWhileASilentChargerIsWaitedForEndsAtOnce) {
  startSim({"--fault", "silence=1"}, "");
  startMainWindow();
  ASSERT_TRUE(OpenPortQuietly(1, 38400));
  QTest::mouseClick(image1(), Qt::LeftButton, {}, QPoint(20, 20));  // asks for the screen
  ASSERT_TRUE(ExchangeInFlight());
  // The status bar says what is waited for.
  const auto* waiting = Child<QLabel>(form.get(), "WaitLabel");
  ASSERT_TRUE(WaitFor([&] { return waiting->isVisibleTo(form.get()); }, 2000));
  EXPECT_EQ(waiting->text(), "Ждём ответа ЗУ...");
  QElapsedTimer clock;
  clock.start();
  closeMainWindow();
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_FALSE(DeviceLink.PortOpen);
  EXPECT_TRUE(QFile::exists(SettingsFilePath()));
}

// The demo charger takes the place of a connected charger only when the user
// says so; "No" leaves the charger polled and its run recorded.
TEST_F(LiveWindow, TheDemoAsksBeforeItReplacesAConnectedCharger) {
  startMainWindow();
  form->setDemoCharger(sim::CreateDemoPort);
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 1; };
  answerAsCharger();  // channel 1 runs
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  pollTick();
  ASSERT_TRUE(WaitForLinkIdle());
  const QString run = ChannelData[0].LogPath;
  ASSERT_EQ(ChannelData[0].State, kStateRecording);

  TestHost().answers = {false};
  form->item("N41")->trigger();
  EXPECT_EQ(questions, QStringList{kDemoInsteadOfChargerQuestion});
  EXPECT_TRUE(DeviceLink.PortOpen);
  EXPECT_FALSE(DeviceLink.DemoCharger);
  EXPECT_TRUE(form->item("N40")->isChecked());
  EXPECT_FALSE(form->item("N41")->isChecked());
  EXPECT_TRUE(timer2()->isActive());
  pollTick();
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(ChannelData[0].LogPath, run);
  EXPECT_EQ(ChannelData[0].Count, 2);

  TestHost().answers = {true};
  form->item("N41")->trigger();
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_TRUE(DeviceLink.DemoCharger);
  EXPECT_TRUE(timer2()->isActive());
  pollTick();
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_TRUE(ChannelData[0].LogPath.startsWith(GraFolder() + "demo/"))
      << ChannelData[0].LogPath.toStdString();
  EXPECT_EQ(ReadAll(run).count("\r\n"), 2);  // no demo sample in the charger's run

  form->item("N41")->trigger();  // the demo charger goes without a question
  EXPECT_FALSE(DeviceLink.PortOpen);
  EXPECT_EQ(questions.size(), 2);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
}

// A lost link comes back on what was polled: the configured port or the demo
// charger, never the other.
TEST_F(LiveWindow, ALostLinkIsReopenedOnWhatWasPolled) {
  startMainWindow();
  poller()->setReconnectPauses(10, 10);
  form->setDemoCharger(sim::CreateDemoPort);
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 1; };
  port.responder = [](const QByteArray& request) {
    if (static_cast<uint8_t>(request[0]) == U_WhoAreYou)
      return ReplyChunks{Frame(U_WhoAreYou, "QV V2.3Z")};
    if (static_cast<uint8_t>(request[0]) == U_GiveMeADC)
      return ReplyChunks{Measurement().frame()};
    return ReplyChunks{Frame(U_GiveMeScr, QByteArray(80, ' ') + char(80))};
  };
  bool back = false;
  QObject::connect(poller(), &Poller::reconnected, [&] { back = true; });
  const auto loseAndWait = [&] {
    back = false;
    ClosePort();
    pollTick();
    EXPECT_TRUE(poller()->reconnecting());
    return WaitFor([&] { return back; }, 5000);
  };

  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  ASSERT_EQ(port.opens, 1);
  ASSERT_TRUE(loseAndWait());
  EXPECT_EQ(port.opens, 2);
  EXPECT_FALSE(DeviceLink.DemoCharger);

  TestHost().answers = {true};  // leave the charger for the demo
  choose("N41");
  ASSERT_TRUE(WaitForLinkIdle());
  ASSERT_TRUE(DeviceLink.DemoCharger);
  ASSERT_TRUE(loseAndWait());
  EXPECT_TRUE(DeviceLink.DemoCharger);
  EXPECT_EQ(port.opens, 2);
  EXPECT_EQ(TestHost().portDialogs, 1);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
}

}  // namespace
