// The program's main window against the simulator on a pseudo-terminal.
#include <QLabel>
#include <QtTest/QTest>

#include "acquisition/shared_state.h"
#include "common/cp1251.h"
#include "common/settings_record.h"
#include "link/device_link.h"
#include "link/port.h"
#include "tests/support/children.h"
#include "tests/support/screenshot.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_host.h"
#include "tests/support/wait.h"
#include "tests/ui_main/main_window_fixture.h"
#include "ui/main/front_panel.h"
#include "ui/main/panel_view.h"

using namespace qv;

namespace {

// Fixture that runs the main window against a simulator process through the real serial-port
// layer; each test calls startWith before anything else, because the window is only created there.
class SimMainWindow : public MainWindowTest {
 protected:
  // The real serial port, not the fake one.
  SimMainWindow() { TestHost().serialPort = {}; }

  // Order matters: the ini mapping COM1 to the simulator's device is written before
  // startMainWindow; the COM log is switched on afterwards so logLines can be checked; choosePort
  // answers every port question with 1, which is COM1.
  void startWith(const QStringList& simArguments) {
    sim = std::make_unique<SimProcess>(simArguments);
    ASSERT_TRUE(sim->start());
    WriteAll(folder.file("qv20.ini"), ("[PORTS]\r\nCOM1=" + sim->devicePath() + "\r\n").toLatin1());
    startMainWindow();
    Settings.SaveComLog = true;
    TestHost().choosePort = [] { DeviceLink.ChosenPort = 1; };
  }

  // ScreenImage.Chars holds rows of 20 CP1251 bytes, so row 1 starts at byte 20; the row is
  // converted before it is compared with Russian text.
  QString displayRow(int row) const {
    return FromCp1251(QByteArray(reinterpret_cast<const char*>(ScreenImage.Chars) + 20 * row, 20));
  }

  std::unique_ptr<SimProcess> sim;
};

// Choosing N40 connects and identifies the charger, after which the window shows the charger's
// screen and both status panels and has N40 checked.
TEST_F(SimMainWindow, ConnectMirrorsTheChargersScreen) {
  startWith({});
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  ASSERT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
  EXPECT_TRUE(ChargerState.DeviceIdentified);
  EXPECT_TRUE(displayRow(0).contains("Главное меню")) << displayRow(0).toStdString();
  // The bracket holds bytes received, bytes sent and retries, in the format the status bar test
  // checks.
  EXPECT_EQ(statusPanel(0)->text(), "COM1=>QV V2.3Z (93/2/0)");
  EXPECT_TRUE(statusPanel(1)->text().startsWith("Ch1:ЗУ "));
  EXPECT_TRUE(form->item("N40")->isChecked());
  const QString path = SaveScreenshot(*form, "main_window_connected");
  EXPECT_FALSE(path.isEmpty());

  // The pictured OK button sends U_OK and shows the new screen.
  const int cursorBefore = ScreenImage.CursorPos;
  // The cursor moves after "down", and "up" puts it back, so each click reached the charger and
  // its new screen was read back.
  QTest::mouseClick(image1(), Qt::LeftButton, {}, ButtonCentre[1]);  // down
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_NE(ScreenImage.CursorPos, cursorBefore);
  QTest::mouseClick(image1(), Qt::LeftButton, {}, ButtonCentre[2]);  // up
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(ScreenImage.CursorPos, cursorBefore);
  // ButtonCentre[3] hits button 4, which ButtonCommand maps to U_OK; the log must show that
  // command and its bytes, and the port stays open.
  QTest::mouseClick(image1(), Qt::LeftButton, {}, ButtonCentre[3]);
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_TRUE(DeviceLink.PortOpen);
  const QStringList log = logLines();
  EXPECT_TRUE(log.contains("U_OK: Кнопка ОК нажата")) << log.join("\n").toStdString();
  EXPECT_TRUE(log.contains("Send (01) E1"));
  SaveScreenshot(*form, "main_window_after_ok");
}

// A version text the program does not accept is reported once, and the port is closed again, so
// the status bar reads "COM off".
TEST_F(SimMainWindow, UnsupportedVersionIsSaid) {
  startWith({"--version-text", "QV V9.9Z"});
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(messages, QStringList{"Данное устройство не поддерживается!"});
  EXPECT_FALSE(DeviceLink.PortOpen);
  EXPECT_EQ(statusPanel(0)->text(), "COM off");
}

TEST_F(SimMainWindow, CancelledDialogCannotConnect) {
  startWith({});
  // ChosenPort 0 stands for a cancelled port dialog: no port opens and only the failure message
  // appears.
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 0; };
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(messages, QStringList{"Не удалось установить связь с ЗУ!"});
}

TEST_F(SimMainWindow, SilentChargerClosesThePortAndTheDisplayShowsM) {
  // With this simulator fault, the OK press after a successful Connect gets no usable answer: the
  // port closes, row 0 fills with 'M' and N41 becomes the checked item.
  startWith({"--fault", "nak=1"});
  Connect();
  ASSERT_TRUE(DeviceLink.PortOpen);
  QTest::mouseClick(image1(), Qt::LeftButton, {}, ButtonCentre[3]);
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_FALSE(DeviceLink.PortOpen);
  EXPECT_EQ(displayRow(0), QString(20, u'M'));
  EXPECT_TRUE(form->item("N41")->isChecked());
}

}  // namespace
