/*
 * Runs the simulator as a child process. Its stderr goes to a temporary file, and the first line
 * it prints on stdout is taken as the device path. Stopping sends a terminate request and reads
 * the file's "key value" lines as statistics. start() must succeed before devicePath() means
 * anything; the destructor stops the process.
 */
#include "tests/support/sim_process.h"

#include <QDeadlineTimer>
#include <QFile>

#include "tests/support/wait.h"

namespace {

constexpr int kStartMs = 5000;
constexpr int kStopMs = 5000;

// "key value" lines; anything else the simulator says is skipped.
QMap<QString, qint64> parseStatistics(const QByteArray& text) {
  QMap<QString, qint64> values;
  for (const QByteArray& line : text.split('\n')) {
    // Each line is split into words: "requests 20" gives requests → 20, while a second word that
    // is not a number leaves the line out.
    const QList<QByteArray> fields = line.trimmed().split(' ');
    if (fields.size() != 2)
      continue;
    bool ok = false;
    const qint64 value = fields[1].toLongLong(&ok);
    if (ok)
      values.insert(QString::fromLatin1(fields[0]), value);
  }
  return values;
}

}  // namespace

SimProcess::SimProcess(const QStringList& arguments) : arguments_(arguments) {}

SimProcess::~SimProcess() {
  stop();
}

QString SimProcess::programPath() {
  return QStringLiteral(QVSIM_PATH);
}

bool SimProcess::start() {
  if (!errorFile_.open())
    return false;
  process_.setStandardErrorFile(errorFile_.fileName());
  process_.start(programPath(), arguments_);
  if (!process_.waitForStarted(kStartMs))
    return false;
  const QDeadlineTimer deadline(kStartMs);
  // Waits for a whole line within the same 5 s budget, giving up early if the process has already
  // exited.
  while (!process_.canReadLine()) {
    if (deadline.hasExpired() || process_.state() != QProcess::Running)
      return false;
    process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
  }
  devicePath_ = QString::fromLocal8Bit(process_.readLine().trimmed());
  return !devicePath_.isEmpty();
}

QMap<QString, qint64> SimProcess::stop() {
  if (process_.state() == QProcess::NotRunning)
    return {};
  process_.terminate();
  if (!process_.waitForFinished(kStopMs)) {
    // A process that ignored the terminate request is killed, and its statistics are not read.
    process_.kill();
    process_.waitForFinished(kStopMs);
    return {};
  }
  return parseStatistics(errorOutput());
}

QByteArray SimProcess::errorOutput() const {
  QFile file(errorFile_.fileName());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool SimProcess::waitForErrorOutput(const QByteArray& text, int count, int timeoutMs) const {
  return WaitUntil([&] { return errorOutput().count(text) >= count; }, timeoutMs);
}
