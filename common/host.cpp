/*
 * Supplies Host's do-nothing defaults and keeps the one installed host in a file-level pointer.
 * CurrentHost returns it, or a static default Host when none is installed, so callers always get a
 * usable reference.
 */
#include "common/host.h"

#include <QDateTime>
#include <cstdio>

#include "common/clock.h"

namespace qv {

namespace {

Host* installed = nullptr;

}  // namespace

// A host ending while installed clears the pointer, so CurrentHost falls back to the default
// instead of a destroyed object; a host already replaced leaves it alone.
Host::~Host() {
  if (installed == this)
    installed = nullptr;
}

void Host::showMessage(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

bool Host::ask(const QString&) {
  return false;
}

// The default never answers Cancel.
Answer Host::askYesNoCancel(const QString& question) {
  return ask(question) ? Answer::Yes : Answer::No;
}

double Host::now() {
  return DateTimeToDays(QDateTime::currentDateTime());
}

QString Host::programFolder() {
  return {};
}

QString Host::executableFolder() {
  return {};
}

void Host::choosePort() {}

void Host::refreshStatus() {}

void Host::memoryReadProgress() {}

bool Host::reopenPort() {
  return false;
}

std::unique_ptr<SerialPortIo> Host::makeSerialPort() {
  return nullptr;
}

void Host::runStarted(int, const QString&) {}

void Host::runEnded(int, const QString&) {}

void Host::alarmRaised(const Alarm&) {}

void InstallHost(Host* host) {
  installed = host;
}

Host& CurrentHost() {
  static Host fallback;
  return installed ? *installed : fallback;
}

}  // namespace qv
