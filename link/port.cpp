#include "link/port.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>
#include <functional>

#include "common/host.h"
#include "common/messages.h"
#include "common/settings_record.h"
#include "link/com_log.h"
#include "link/device_link.h"
#include "link/exchange_queue.h"
#include "link/link_thread.h"

namespace qv {

namespace {

struct PortFamily {
  int firstCom;
  int count;
  const char* prefix;
};

constexpr PortFamily kFamilies[] = {
    {1, 32, "/dev/ttyS"},
    {33, 32, "/dev/ttyUSB"},
    {65, 35, "/dev/ttyACM"},
};

QString fixedPortPath(int n) {
  for (const PortFamily& family : kFamilies) {
    if (n >= family.firstCom && n < family.firstCom + family.count) {
      return QLatin1String(family.prefix) + QString::number(n - family.firstCom);
    }
  }
  return {};
}

QString comName(int port) {
  return QStringLiteral("COM") + QString::number(port);
}

// The end of the messages about settings that could not be read.
const QString kButFine = QStringLiteral("!\n\nЭто нехорошо, но ладно!");

// Why the last OpenPort failed, in Russian, for the status bar; the command
// line keeps DeviceLink.LastPortError. Empty when its messages say why.
QString lastOpenFault;

// A short reason first: the status bar cuts a long note at its end.
QString deviceFault(const QString& path) {
  if (path.isEmpty())
    return QStringLiteral("нет такого порта");
  const QFileInfo device(path);
  if (!device.exists())
    return QStringLiteral("нет устройства ") + path;
  if (!device.isReadable() || !device.isWritable())
    return QStringLiteral("нет доступа к %1 (нужна группа dialout)").arg(path);
  return QStringLiteral("%1 занято или не является портом").arg(path);
}

// What setting up a device on the link thread came to; the window's thread
// says it.
struct OpenResult {
  bool opened = false;
  QString error;
  bool lineSettingsRead = false;
  bool timeoutsRead = false;
  bool lineSettingsApplied = false;
  bool timeoutsApplied = false;
};

// The steps that touch the device, on the thread that will use it.
// The port object is made there too: the system's belongs to the thread
// that makes it.
using PortMaker = std::function<std::unique_ptr<SerialPortIo>()>;

OpenResult openOnLink(const PortMaker& makePort, const QString& path, int baud,
                      const PortTimeouts& timeouts) {
  OpenResult result;
  RunOnLink([&] {
    DeviceLinkRecord& link = DeviceLink;
    link.Port = makePort();
    if (path.isEmpty() || !link.Port->open(path)) {
      result.error = path.isEmpty() ? QString() : link.Port->errorText();
      link.Port.reset();
      return;
    }
    result.opened = true;
    result.lineSettingsRead = link.Port->readLineSettings();
    result.timeoutsRead = link.Port->readTimeouts();
    result.lineSettingsApplied = link.Port->applyLineSettings(baud);
    if (result.lineSettingsApplied)
      result.timeoutsApplied = link.Port->applyTimeouts(timeouts);
  });
  return result;
}

bool failOpen(const QString& message) {
  ShowMessage(message);
  ClosePort();
  return false;
}

// Opens and sets up the device; name is what the messages call it.
bool openDevice(const PortMaker& makePort, const QString& path, const QString& name, int baud) {
  DeviceLinkRecord& link = DeviceLink;
  const PortTimeouts timeouts{ReadIntervalTimeout(baud), ReadTotalTimeoutMultiplier(baud)};
  const OpenResult result = openOnLink(makePort, path, baud, timeouts);
  if (!result.opened) {
    link.LastPortError = path.isEmpty() ? QStringLiteral("no device for %1").arg(name)
                                        : path + QStringLiteral(": ") + result.error;
    ShowMessage(QStringLiteral("Не могу открыть ") + name + QLatin1Char('!'));
    return false;
  }
  link.LastPortError.clear();
  link.PortOpen = true;
  link.DevicePath = path;
  if (!result.lineSettingsRead)
    ShowMessage(QStringLiteral("Ошибка чтения DCB ") + name + kButFine);
  if (!result.timeoutsRead)
    ShowMessage(QStringLiteral("Ошибка чтения TimeOuts ") + name + kButFine);
  link.LineSettingsBaud = baud;
  if (!result.lineSettingsApplied) {
    return failOpen(
        QStringLiteral("Не могу установить параметры работы порта(DCB).\n\n"
                       "Извините программа работать не будет."));
  }
  link.Timeouts = timeouts;
  WriteComLog(QStringLiteral("to.ReadIntervalTimeout=") + QString::number(timeouts.readInterval));
  WriteComLog(QStringLiteral("to.ReadTotalTimeoutMultiplier=") +
              QString::number(timeouts.readTotalPerByte));
  if (!result.timeoutsApplied) {
    return failOpen(
        QStringLiteral("Не могу установить таймауты порта.\n\n"
                       "Извините программа работать не будет."));
  }
  ResetLinkCounters();
  ++link.Opens;
  return true;
}

}  // namespace

int ReadIntervalTimeout(int baud) {
  return 8000 / baud + 20;
}
int ReadTotalTimeoutMultiplier(int baud) {
  return 16000 / baud + 20;
}

QString ComPortPath(int n) {
  if (n < 1 || n > kMaxComNumber)
    return {};
  const auto mapped = Settings.PortPaths.constFind(n);
  if (mapped != Settings.PortPaths.constEnd() && !mapped->isEmpty())
    return *mapped;
  return fixedPortPath(n);
}

QStringList EnumeratePorts() {
  // The fixed families list only what the system reports as a serial device:
  // /dev/ttyS* nodes exist even without hardware behind them.
  QSet<QString> present;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    present.insert(info.systemLocation());
  QStringList names;
  for (int n = 1; n <= kMaxComNumber; ++n) {
    const QString path = ComPortPath(n);
    const bool mapped = Settings.PortPaths.contains(n);
    if (mapped ? QFileInfo::exists(path) : present.contains(path))
      names << comName(n);
  }
  names.sort();
  return names;
}

bool OpenPort(int port, int baud) {
  DeviceLinkRecord& link = DeviceLink;
  lastOpenFault.clear();
  if (baud <= 0 || port < 1 || link.PortOpen) {
    // No message here; the command line and the status bar still say why.
    if (!link.PortOpen) {
      if (baud <= 0) {
        link.LastPortError = QStringLiteral("no usable speed: %1 baud").arg(baud);
        lastOpenFault = QStringLiteral("недопустимая скорость %1 бит/с").arg(baud);
      } else {
        link.LastPortError = QStringLiteral("no port COM%1").arg(port);
        lastOpenFault = QStringLiteral("нет порта COM%1").arg(port);
      }
    }
    return false;
  }
  const QString path = ComPortPath(port);
  if (openDevice(CreateSerialPort, path, comName(port), baud))
    return true;
  if (!link.LastPortError.isEmpty())
    lastOpenFault = deviceFault(path);
  return false;
}

bool OpenDemoPort(std::unique_ptr<SerialPortIo> port, int baud) {
  if (DeviceLink.PortOpen || baud <= 0)
    return false;
  const bool opened =
      openDevice([&port] { return std::move(port); }, kDemoPortName, kDemoChargerName, baud);
  DeviceLink.DemoCharger = opened;
  return opened;
}

bool OpenPortQuietly(int port, int baud, QString* why) {
  const MessageCapture capture;
  const bool opened = OpenPort(port, baud);
  if (!opened && why) {
    *why = lastOpenFault.isEmpty() ? capture.messages().join(QLatin1Char(' ')) : lastOpenFault;
  }
  return opened;
}

bool ClosePort() {
  DeviceLinkRecord& link = DeviceLink;
  if (!link.PortOpen)
    return false;
  // An exchange still on its way is over before the port goes.
  RunOnLink([] {
    DeviceLink.Port->restoreSettings();
    DeviceLink.Port->close();
    DeviceLink.Port.reset();
  });
  link.PortOpen = false;
  DropExchanges();
  link.DemoCharger = false;
  link.DevicePath.clear();
  ResetLinkCounters();
  return true;
}

void Connect() {
  DeviceLinkRecord& link = DeviceLink;
  if (!link.PortOpen) {
    CurrentHost().choosePort();
    if (link.ChosenPort > 0) {
      Settings.COM = link.ChosenPort;
      OpenPort(Settings.COM, Settings.COMSpeed);
      if (!link.PortOpen)
        ShowMessage(comName(Settings.COM) + QStringLiteral(" не открылся!!!"));
    }
  }
  StatusRefresh();
}

void StatusRefresh() {
  CurrentHost().refreshStatus();
}

}  // namespace qv
