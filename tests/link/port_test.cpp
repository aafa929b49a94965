/*
 * Tests opening, configuring, closing and choosing the serial port through the LinkTest fixture,
 * whose fake port counts opens, closes and restores, keeps the applied speed, time-outs and device
 * path, and can be told to fail at any single step. Each test drives OpenPort, OpenPortQuietly,
 * ClosePort, Connect, ComPortPath or EnumeratePorts and then checks DeviceLink, Settings, the log
 * lines and the messages list, which catches every message shown to the user. A port that is
 * already open refuses a second open, so tests that open in a loop close the port at the end of
 * each pass.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/settings_record.h"
#include "link/device_link.h"
#include "link/port.h"
#include "tests/support/link_fixture.h"
#include "tests/support/test_host.h"

using namespace qv;

namespace {

using Port = LinkTest;

// Port 0 and speeds of zero or below are refused before the device is touched, so opens stays 0;
// with COM1 open, opening COM2 is refused too and opens stays 1. None of these refusals shows a
// message.
TEST_F(Port, RefusesWithoutAnyMessage) {
  EXPECT_FALSE(OpenPort(0, 38400));
  EXPECT_FALSE(OpenPort(1, 0));
  EXPECT_FALSE(OpenPort(1, -9600));
  EXPECT_EQ(port.opens, 0);
  ASSERT_TRUE(OpenPort(1, 38400));
  EXPECT_FALSE(OpenPort(2, 38400));
  EXPECT_EQ(port.opens, 1);
  EXPECT_TRUE(messages.isEmpty());
}

// The table pins the interval and per-byte read time-outs chosen for each speed: 38400 and 115200
// both give 20/20, and lower speeds give larger values, up to 26/33 at 1200.
TEST_F(Port, TimeoutsFollowTheSpeed) {
  struct Case {
    int baud;
    int interval;
    int perByte;
  } cases[] = {{38400, 20, 20}, {9600, 20, 21}, {2400, 23, 26}, {1200, 26, 33}, {115200, 20, 20}};
  for (const Case& c : cases) {
    ASSERT_TRUE(OpenPort(1, c.baud));
    EXPECT_EQ(port.appliedBaud, c.baud);
    EXPECT_EQ(port.appliedTimeouts.readInterval, c.interval);
    EXPECT_EQ(port.appliedTimeouts.readTotalPerByte, c.perByte);
    // The last two log lines of each open name the two time-outs, interval first, with the same
    // numbers that reached the port.
    const QStringList log = logLines();
    EXPECT_EQ(log.mid(log.size() - 2),
              (QStringList{QStringLiteral("to.ReadIntervalTimeout=%1").arg(c.interval),
                           QStringLiteral("to.ReadTotalTimeoutMultiplier=%1").arg(c.perByte)}));
    // Without this close the next pass's OpenPort would be refused, because the port would still
    // be open.
    ClosePort();
  }
}

// Each case turns on one FakePort failure through a member pointer. A failure to read the current
// line settings or time-outs still opens the port, with a warning; a failure to apply either one
// leaves the port closed. Each case yields exactly one message.
TEST_F(Port, OpenFailuresAndTheirMessages) {
  struct Case {
    bool FakePort::Failures::*failure;
    bool opens;
    const char* message;
  } cases[] = {
      {&FakePort::Failures::open, false, "Не могу открыть COM3!"},
      {&FakePort::Failures::readLineSettings, true,
       "Ошибка чтения DCB COM3!\n\nЭто нехорошо, но ладно!"},
      {&FakePort::Failures::readTimeouts, true,
       "Ошибка чтения TimeOuts COM3!\n\nЭто нехорошо, но ладно!"},
      {&FakePort::Failures::applyLineSettings, false,
       "Не могу установить параметры работы порта(DCB).\n\nИзвините программа работать не будет."},
      {&FakePort::Failures::applyTimeouts, false,
       "Не могу установить таймауты порта.\n\nИзвините программа работать не будет."},
  };
  for (const Case& c : cases) {
    // Clearing every flag first leaves only this case's failure active.
    port.fail = {};
    port.fail.*c.failure = true;
    messages.clear();
    EXPECT_EQ(OpenPort(3, 38400), c.opens) << c.message;
    // PortOpen must match what OpenPort returned: true after a read failure, false after an apply
    // failure.
    EXPECT_EQ(DeviceLink.PortOpen, c.opens);
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
    ClosePort();
  }
}

// The status bar gets a short Russian reason; qvctl keeps the English one.
TEST_F(Port, QuietOpensSayWhyInRussianForTheStatusBar) {
  // Quiet opens show no message (checked at the end) but fill why with a Russian reason and
  // DeviceLink.LastPortError with an English one.
  QString why;
  EXPECT_FALSE(OpenPortQuietly(1, 0, &why));
  EXPECT_EQ(why, "недопустимая скорость 0 бит/с");
  EXPECT_EQ(DeviceLink.LastPortError, "no usable speed: 0 baud");
  EXPECT_FALSE(OpenPortQuietly(0, 38400, &why));
  EXPECT_EQ(why, "нет порта COM0");
  // A number above kMaxComNumber gets a different reason from port 0, which is named by its
  // number.
  EXPECT_FALSE(OpenPortQuietly(kMaxComNumber + 1, 38400, &why));
  EXPECT_EQ(why, "нет такого порта");

  // With open failing and no file at the mapped path, the reason says the device is missing, and
  // LastPortError is the path followed by the fake's error text.
  port.fail.open = true;
  const QString missing = folder.file("missing");
  Settings.PortPaths[3] = missing;
  EXPECT_FALSE(OpenPortQuietly(3, 38400, &why));
  EXPECT_EQ(why, "нет устройства " + missing);
  EXPECT_EQ(DeviceLink.LastPortError, missing + ": fake failure");

  // Here a file exists and can be written, yet open still fails, so the reason is that the device
  // is busy or is not a port.
  const QString busy = folder.file("busy");
  QFile(busy).open(QIODevice::WriteOnly);
  Settings.PortPaths[3] = busy;
  EXPECT_FALSE(OpenPortQuietly(3, 38400, &why));
  EXPECT_EQ(why, busy + " занято или не является портом");
  EXPECT_TRUE(messages.isEmpty());
}

// A read-only file makes the failed open an access fault, and the reason names the group needed.
// Root can still write the file, so the test skips itself there.
TEST_F(Port, QuietOpenSaysWhenTheDeviceMayNotBeUsed) {
  const QString locked = folder.file("locked");
  QFile(locked).open(QIODevice::WriteOnly);
  QFile::setPermissions(locked, QFileDevice::ReadOwner);
  if (QFileInfo(locked).isWritable())
    GTEST_SKIP() << "the file stays writable (root): no access fault to see";
  port.fail.open = true;
  Settings.PortPaths[3] = locked;
  QString why;
  EXPECT_FALSE(OpenPortQuietly(3, 38400, &why));
  EXPECT_EQ(why, "нет доступа к " + locked + " (нужна группа dialout)");
}

// Opening the demo port goes through the same failure message, which names the demo charger
// instead of a COM number.
TEST_F(Port, MessagesCallTheDemoChargerDemoZu) {
  port.fail.open = true;
  EXPECT_FALSE(OpenDemoPort(CreateSerialPort(), kDemoBaud));
  EXPECT_EQ(messages, QStringList{"Не могу открыть демо-ЗУ!"});
}

// ClosePort returns false when nothing is open. After an open, it restores the device once, closes
// it once and zeroes BytesSent and Retries.
TEST_F(Port, CloseRestoresTheDeviceAndClearsCounters) {
  EXPECT_FALSE(ClosePort());
  openPort();
  DeviceLink.BytesSent = 5;
  DeviceLink.Retries = 2;
  EXPECT_TRUE(ClosePort());
  EXPECT_EQ(port.restores, 1);
  EXPECT_EQ(port.closes, 1);
  EXPECT_FALSE(DeviceLink.PortOpen);
  EXPECT_EQ(DeviceLink.BytesSent, 0);
  EXPECT_EQ(DeviceLink.Retries, 0);
}

TEST_F(Port, ConnectCancelledLeavesPortClosedAndSettingAlone) {
  Settings.COM = 4;
  int dialogs = 0;
  TestHost().choosePort = [&] {
    ++dialogs;
    DeviceLink.ChosenPort = 0;
  };
  Connect();
  EXPECT_EQ(dialogs, 1);
  EXPECT_FALSE(DeviceLink.PortOpen);
  EXPECT_EQ(Settings.COM, 4);
  EXPECT_EQ(statusRefreshes, 1);
  EXPECT_TRUE(messages.isEmpty());
}

// Settings.COM takes the choice before the open is tried, so it holds 12 after a failure. The
// failure gives both the open message and Connect's own message.
TEST_F(Port, ConnectStoresTheChoiceEvenWhenOpeningFails) {
  port.fail.open = true;
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 12; };
  Connect();
  EXPECT_EQ(Settings.COM, 12);
  EXPECT_EQ(messages, (QStringList{"Не могу открыть COM12!", "COM12 не открылся!!!"}));
  EXPECT_EQ(statusRefreshes, 1);
}

// The second Connect finds the port open and shows no dialog, yet it still refreshes the status.
// Port 2 maps to /dev/ttyS1 and opens at Settings.COMSpeed.
TEST_F(Port, ConnectOpensTheChosenPortAtTheSetSpeedOnce) {
  Settings.COMSpeed = 9600;
  int dialogs = 0;
  TestHost().choosePort = [&] {
    ++dialogs;
    DeviceLink.ChosenPort = 2;
  };
  Connect();
  Connect();
  EXPECT_TRUE(DeviceLink.PortOpen);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(port.openedDevice, "/dev/ttyS1");
  EXPECT_EQ(port.appliedBaud, 9600);
  EXPECT_EQ(statusRefreshes, 2);
}

// The chooser leaves ChosenPort untouched, so the earlier choice of 5 is opened and stored.
TEST_F(Port, ClosingTheDialogByItsFrameReopensTheEarlierChoice) {
  DeviceLink.ChosenPort = 5;
  TestHost().choosePort = [] {};
  Connect();
  EXPECT_TRUE(DeviceLink.PortOpen);
  EXPECT_EQ(Settings.COM, 5);
}

// Numbers 1–32 map to ttyS(n−1), 33–64 to ttyUSB(n−33) and 65–99 to ttyACM(n−65); 99 gives
// ttyACM34. Numbers outside 1–99 give an empty path. A PortPaths entry overrides only its own
// number.
TEST_F(Port, ComNumbersMapOntoDeviceFamilies) {
  struct Case {
    int n;
    const char* path;
  } cases[] = {{1, "/dev/ttyS0"},
               {32, "/dev/ttyS31"},
               {33, "/dev/ttyUSB0"},
               {64, "/dev/ttyUSB31"},
               {65, "/dev/ttyACM0"},
               {99, "/dev/ttyACM34"},
               {0, ""},
               {100, ""},
               {-3, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(ComPortPath(c.n), QString::fromUtf8(c.path)) << c.n;
  Settings.PortPaths.insert(1, "/dev/serial/by-id/usb-charger");
  Settings.PortPaths.insert(70, "/tmp/qvsim");
  EXPECT_EQ(ComPortPath(1), "/dev/serial/by-id/usb-charger");
  EXPECT_EQ(ComPortPath(70), "/tmp/qvsim");
  EXPECT_EQ(ComPortPath(2), "/dev/ttyS1");
}

// COM1, COM3 and COM12 get files but COM40's path is left missing, so only the first three are
// listed. Real devices on the machine may also appear, hence the filter. Sorting is by text, so
// COM12 comes before COM3, and no name is longer than five characters, the length of COM99.
TEST_F(Port, EnumerationListsMappedDevicesThatExistSortedAsText) {
  for (int n : {1, 3, 12, 40}) {
    const QString path = folder.file(QStringLiteral("dev%1").arg(n));
    Settings.PortPaths.insert(n, path);
    if (n != 40)
      WriteAll(path, "");
  }
  QStringList listed = EnumeratePorts();
  QStringList ours;
  for (const QString& name : listed) {
    if (name == "COM1" || name == "COM3" || name == "COM12" || name == "COM40")
      ours << name;
  }
  EXPECT_EQ(ours, (QStringList{"COM1", "COM12", "COM3"}));
  QStringList sorted = listed;
  sorted.sort();
  EXPECT_EQ(listed, sorted);
  for (const QString& name : listed)
    EXPECT_LE(name.size(), 5);
}

}  // namespace
