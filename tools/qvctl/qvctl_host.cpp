#include "tools/qvctl/qvctl_host.h"

#include <unistd.h>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#include "common/alarm.h"
#include "common/settings_record.h"
#include "library/run_library.h"
#include "link/device_link.h"
#include "link/port.h"
#include "tools/qvctl/device_commands.h"
#include "tools/qvctl/options.h"

using namespace qv;

// Supplies the command line's Host callbacks. Questions are answered by --yes or by a reply typed
// on an interactive stdin. Reopening the port goes back to the demo charger or the configured
// port. Started and ended runs are passed to the library and tracked, so record --until-end can
// stop the Qt event loop.
bool QvctlHost::ask(const QString& question) {
  if (answerYes)
    return true;
  // When stdin is not a terminal the answer is no, so a script never waits for input and never
  // replaces a file without --yes.
  if (!isatty(STDIN_FILENO))
    return false;
  std::fprintf(stderr, "%s [y/N] ", question.toUtf8().constData());
  char answer[16] = {};
  if (!std::fgets(answer, sizeof answer, stdin))
    return false;
  // Only the first character counts: "yes" is yes, and an empty line is no.
  return answer[0] == 'y' || answer[0] == 'Y';
}

void QvctlHost::choosePort() {
  DeviceLink.ChosenPort = Settings.COM;
}

bool QvctlHost::reopenPort() {
  if (demo)
    return OpenDemoCharger();
  return OpenPortQuietly(Settings.COM, Settings.COMSpeed);
}

// On a terminal only: one update per percent.
void QvctlHost::memoryReadProgress() {
  if (memoryBlocks <= 0 || !isatty(STDERR_FILENO))
    return;
  // Example: with 200 blocks the percentage goes up every 2 blocks, and each change overwrites the
  // line through '\r'.
  const int percent = std::min(100, ++blocksRead_ * 100 / memoryBlocks);
  if (percent != percentShown_)
    std::fprintf(stderr, "\rread-memory: %3d%%", percentShown_ = percent);
}

void QvctlHost::runStarted(int channel, const QString& path) {
  ++runsStarted;
  running.insert(channel);
  LibraryRunStarted(channel, path);
  PrintLine(path);
}

void QvctlHost::runEnded(int channel, const QString& path) {
  running.remove(channel);
  LibraryRunEnded(channel, path);
  // Ends the event loop that RunRecord started with exec.
  if (stopWhenAllEnded && allRunsEnded())
    QCoreApplication::exit(kExitOk);
}

void QvctlHost::alarmRaised(const Alarm& alarm) {
  PrintLine(AlarmLine(alarm));
}

QvctlHost& TheQvctlHost() {
  static QvctlHost host;
  return host;
}
