#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

// The charger simulator qvsim as a child process of a test: start() waits for
// its device path, stop() ends it with SIGTERM and returns its statistics
// ("requests", "replies", "fault.silence", ...).
class SimProcess {
 public:
  explicit SimProcess(const QStringList& arguments = {});
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  bool start();
  QString devicePath() const { return devicePath_; }
  qint64 processId() const { return process_.processId(); }
  QMap<QString, qint64> stop();
  // Everything it wrote on stderr so far: with --trace, every exchange. It
  // goes to a file, which no amount of tracing fills up and which any thread
  // may read.
  QByteArray errorOutput() const;
  // Until its stderr holds the text `count` times; false after timeoutMs.
  // From any thread, without running the event loop.
  bool waitForErrorOutput(const QByteArray& text, int count, int timeoutMs) const;

  static QString programPath();

 private:
  QStringList arguments_;
  QProcess process_;
  QString devicePath_;
  QTemporaryFile errorFile_;
};
