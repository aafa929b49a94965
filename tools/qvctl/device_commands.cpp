/*
 * Implements qvctl's commands that talk to the charger: identify, screen, press, poll and
 * read-memory. PrepareDevice must run first. It installs the qvctl host, loads the settings and
 * lays the command-line options over them. Each command opens a port through OpenChargerPort,
 * either the demo charger or a real port via Connect. It then sends query codes and reads the
 * results back from shared state: ChargerState, ScreenImage, ChannelData and MemoryImage. Failures
 * are detected by DeviceLink.PortOpen being false afterwards. Results go to stdout one line at a
 * time, each problem goes to stderr as a single line, and each command returns one of the kExit
 * codes.
 */
#include "tools/qvctl/device_commands.h"

#include <unistd.h>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "acquisition/polling.h"
#include "acquisition/query.h"
#include "acquisition/recording.h"
#include "acquisition/sample_log.h"
#include "acquisition/shared_state.h"
#include "common/clock.h"
#include "common/commands.h"
#include "common/cp1251.h"
#include "common/folders.h"
#include "common/messages.h"
#include "common/settings_record.h"
#include "link/device_link.h"
#include "link/port.h"
#include "memory/memory_image.h"
#include "settings/settings.h"
#include "sim/demo_port.h"
#include "tools/qvctl/poll_schedule.h"
#include "tools/qvctl/qvctl_host.h"

using namespace qv;

namespace {

// A device path from --port: it stands in for the configured COM number, and
// the messages name it as the user gave it.
QString givenPortPath;

// The single message used for every exchange that produced no usable data, so all such failures
// read alike.
const QString kNoReply =
    QStringLiteral("no usable reply from the charger (silent, bad checksums or not understood)");

// A query that failed closes the port.
bool query(uint8_t code) {
  // Success is judged only by the port still being open after QueryDevice returns.
  QueryDevice(code);
  if (DeviceLink.PortOpen)
    return true;
  PrintError(kNoReply);
  return false;
}

// The core calls the port "COM" + the configured number.
QString namingTheGivenPort(QString message) {
  // Without --port, the core's messages are printed exactly as they are.
  if (givenPortPath.isEmpty())
    return message;
  // The word boundaries keep COM1 from matching inside COM12. For example, with Settings.COM 3 and
  // --port /dev/ttyUSB0, "cannot open COM3" becomes "cannot open /dev/ttyUSB0".
  const QRegularExpression configured(QStringLiteral("\\bCOM%1\\b").arg(Settings.COM));
  return message.replace(configured, givenPortPath);
}

// Prints each screen row as kScreenColumns bytes taken from ScreenImage.Chars and decoded from
// CP1251. A value at or beyond kScreenCells is reported as no cursor.
void printScreen() {
  for (int row = 0; row < kScreenRows; ++row) {
    const QByteArray cells(reinterpret_cast<const char*>(ScreenImage.Chars) + row * kScreenColumns,
                           kScreenColumns);
    PrintLine(FromCp1251(cells));
  }
  const int cursor = ScreenImage.CursorPos;
  if (cursor < kScreenCells) {
    // The cursor is a flat cell index: row is the index divided by kScreenColumns, column is the
    // remainder.
    PrintLine(QStringLiteral("cursor: %1 (row %2, column %3)")
                  .arg(cursor)
                  .arg(cursor / kScreenColumns)
                  .arg(cursor % kScreenColumns));
  } else {
    PrintLine(QStringLiteral("cursor: none"));
  }
}

// Shared by screen and press: open the port, send one code, and print the screen the reply left in
// ScreenImage.
int screenAfter(uint8_t code) {
  if (!OpenChargerPort())
    return kExitPort;
  if (!query(code))
    return kExitNoReply;
  printScreen();
  return kExitOk;
}

// Sleeps for the rest of the time until ms has elapsed on clock. If that moment has already
// passed, it returns at once without sleeping.
void waitUntil(const QElapsedTimer& clock, qint64 ms) {
  const qint64 wait = ms - clock.elapsed();
  if (wait > 0)
    QThread::msleep(static_cast<unsigned long>(wait));
}

}  // namespace

void PrintLine(const QString& text) {
  std::fputs(text.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  // Each line is flushed, so output piped into another program arrives line by line and in order
  // with stderr.
  std::fflush(stdout);
}

void PrintError(const QString& text) {
  QString line = text;
  // Newlines become spaces and simplified() collapses runs of whitespace, so even a multi-line
  // message fills one stderr line.
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  std::fprintf(stderr, "qvctl: %s\n", line.simplified().toUtf8().constData());
}

bool OpenChargerPort() {
  QvctlHost& host = TheQvctlHost();
  QStringList& messages = host.messages;
  // Messages are cleared first so that only the messages from this open attempt explain a failure.
  messages.clear();
  if (host.demo) {
    OpenDemoCharger();
  } else {
    Connect();
  }
  if (DeviceLink.PortOpen)
    return true;
  QString why = namingTheGivenPort(messages.join(QStringLiteral(" ")));
  // If the host collected no message, the fallback names the configured COM number. Any
  // LastPortError text is then added in parentheses.
  if (why.isEmpty())
    why = QStringLiteral("no port to open (COM%1)").arg(Settings.COM);
  if (!DeviceLink.LastPortError.isEmpty())
    why += QStringLiteral(" (") + DeviceLink.LastPortError + QLatin1Char(')');
  PrintError(why);
  return false;
}

bool OpenDemoCharger() {
  return OpenDemoPort(sim::CreateDemoPort(), kDemoBaud);
}

void InstallQvctlHost(const Options& options) {
  QvctlHost& host = TheQvctlHost();
  host.home = options.home;
  host.demo = options.demo;
  host.answerYes = options.yes;
  InstallHost(&host);
}

// The host is installed before LoadSettings so that messages raised while loading reach it.
void PrepareDevice(const Options& options) {
  InstallQvctlHost(options);
  InitSharedState();
  LoadSettings();
  // --log can only turn the COM log on, never off. A baud rate is applied only when it is
  // positive.
  Settings.SaveComLog = Settings.SaveComLog || options.log;
  if (options.baud > 0)
    Settings.COMSpeed = options.baud;
  // COM is forced to at least 1, so a path given with --port is stored under a valid number.
  if (Settings.COM < 1)
    Settings.COM = 1;
  // --com takes precedence over --port. The path from --port is stored under the current COM
  // number and also kept for rewriting messages.
  if (options.comNumber > 0) {
    Settings.COM = options.comNumber;
  } else if (!options.port.isEmpty()) {
    givenPortPath = options.port;
    Settings.PortPaths.insert(Settings.COM, givenPortPath);
  }
}

int RunIdentify() {
  if (!OpenChargerPort())
    return kExitPort;
  if (!query(U_WhoAreYou))
    return kExitNoReply;
  // An empty version text means no reply, even if the port stayed open.
  if (ChargerState.VersionText.isEmpty()) {
    PrintError(QStringLiteral("the charger did not answer with its version"));
    return kExitNoReply;
  }
  // The version is printed even when it is unsupported, before exiting with kExitUnsupported.
  PrintLine(ChargerState.VersionText);
  if (ChargerState.DeviceIdentified)
    return kExitOk;
  PrintError(kUnsupportedChargerText);
  return kExitUnsupported;
}

int IdentifyOrExplain() {
  if (IdentifyCharger())
    return kExitOk;
  const QString& version = ChargerState.VersionText;
  // When identification fails, an empty or supported version shows that the exchange itself
  // failed. Only a version that was read and not supported is reported as an unsupported charger.
  if (version.isEmpty() || IsSupportedVersion(version)) {
    PrintError(kNoReply);
    return kExitNoReply;
  }
  PrintError(kUnsupportedChargerText);
  return kExitUnsupported;
}

int RunScreen() {
  return screenAfter(U_GiveMeScr);
}

int RunPress(const QStringList& arguments) {
  static const QMap<QString, uint8_t> buttons = {{QStringLiteral("cancel"), U_CANCEL},
                                                 {QStringLiteral("down"), U_DOWN},
                                                 {QStringLiteral("up"), U_UP},
                                                 {QStringLiteral("ok"), U_OK}};
  // Exactly one argument is accepted, and it must be one of the four button names.
  if (arguments.size() != 1 || !buttons.contains(arguments[0])) {
    PrintError(QStringLiteral("press needs one of: cancel down up ok"));
    return kExitUsage;
  }
  return screenAfter(buttons.value(arguments[0]));
}

int RunPoll(const QStringList& arguments) {
  double interval = 1;
  int count = 0;  // 0: until interrupted
  for (int i = 0; i < arguments.size(); ++i) {
    // Every option needs a value after it. A trailing option or any other word is a usage error.
    // An interval of 0 and a count of 0 are both accepted.
    bool ok = i + 1 < arguments.size();
    if (ok && arguments[i] == QLatin1String("--interval")) {
      interval = arguments[++i].toDouble(&ok);
      ok = ok && interval >= 0;
    } else if (ok && arguments[i] == QLatin1String("--count")) {
      count = arguments[++i].toInt(&ok);
      ok = ok && count >= 0;
    } else {
      ok = false;
    }
    if (!ok) {
      PrintError(QStringLiteral("poll takes --interval SECONDS and --count N"));
      return kExitUsage;
    }
  }
  if (!OpenChargerPort())
    return kExitPort;
  // Recording is turned off, so polling only prints samples.
  SetRecordingEnabled(false);  // watching only: no runs, no files
  // Every channel's StartTime is set to the current time before the first query.
  const double start = Now();
  for (ChannelRecord& channel : ChannelData)
    channel.StartTime = start;
  // The interval is rounded to whole milliseconds, for example 0.25 s becomes 250 ms.
  const qint64 intervalMs = std::llround(interval * 1000);
  QElapsedTimer sinceFirst;
  sinceFirst.start();
  PollSlot slot{0, 0};
  // A count of 0 polls until the process is interrupted. The first query is sent at once, and each
  // later one waits for the slot that NextPollSlot computes from the previous slot's index, the
  // elapsed time and the interval.
  for (int n = 0; count == 0 || n < count; ++n) {
    if (n > 0) {
      slot = NextPollSlot(slot.index, sinceFirst.elapsed(), intervalMs);
      waitUntil(sinceFirst, slot.atMs);
    }
    int before[2] = {ChannelData[0].Count, ChannelData[1].Count};
    if (!query(U_GiveMeADC))
      return kExitNoReply;
    for (int i = 0; i < 2; ++i) {
      const ChannelRecord& channel = ChannelData[i];
      // If the query added a sample, k is its index: a Count of 5 before and 6 after gives k = 5.
      // Otherwise k is channel.Count.
      const int k = channel.Count > before[i] ? channel.Count - 1 : channel.Count;
      PrintLine(
          QStringLiteral("Ch%1 %2 ").arg(i + 1).arg(StateLetters(ChargerState.StatusBits, i)) +
          SampleLine(channel, k));
    }
  }
  return kExitOk;
}

int RunReadMemory(const QStringList& arguments) {
  const MemoryArea* area = nullptr;
  QString out;
  for (int i = 0; i < arguments.size(); ++i) {
    // If several area names are given, the last one wins.
    if (arguments[i] == QLatin1String("--out") && i + 1 < arguments.size()) {
      out = arguments[++i];
    } else if (const MemoryArea* named = MemoryAreaNamed(arguments[i])) {
      area = named;
    }
  }
  if (!area || out.isEmpty()) {
    PrintError(QStringLiteral("read-memory needs flash|eeprom|sram|all and --out FILE"));
    return kExitUsage;
  }
  if (!OpenChargerPort())
    return kExitPort;
  const int blocks = area->blocks();
  // The host holds the block count only while ReadMemory runs and is reset to 0 afterwards.
  TheQvctlHost().memoryBlocks = blocks;
  const bool read = ReadMemory(area->first, static_cast<uint16_t>(area->size()), kMemoryBlock);
  TheQvctlHost().memoryBlocks = 0;
  // On a terminal, a newline ends the line left on stderr during the read.
  if (isatty(STDERR_FILENO))
    std::fputc('\n', stderr);
  // A dump of nothing but the zeros the image starts with would pass for
  // the charger's memory.
  if (!read || MemoryImage.FailedBlocks == blocks) {
    PrintError(kNoReply + QStringLiteral("; ") + out + QStringLiteral(" not written"));
    return kExitNoReply;
  }
  QStringList& messages = TheQvctlHost().messages;
  messages.clear();
  // The messages are cleared so that an empty list after a failed SaveDump means the existing file
  // was kept because it was not confirmed.
  if (!SaveDump(out, 0, kDumpLength)) {
    PrintError(messages.isEmpty() ? out + QStringLiteral(" exists and was not replaced (add --yes)")
                                  : messages.join(QStringLiteral(" ")));
    return kExitFile;
  }
  // A partial read is still written to the file, but the command exits with kExitNoReply and
  // reports how many blocks failed.
  if (MemoryImage.FailedBlocks > 0) {
    PrintError(QStringLiteral("%1 of %2 blocks could not be read; the file holds zeros for them")
                   .arg(MemoryImage.FailedBlocks)
                   .arg(blocks));
    return kExitNoReply;
  }
  return kExitOk;
}
