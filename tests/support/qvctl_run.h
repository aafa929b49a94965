#pragma once

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

// How a qvctl process ended: its exit code (-1 when it crashed), its
// outputs and how long it ran.
struct QvctlOutcome {
  int exitCode = -1;
  QString out;
  QString err;
  qint64 ms = 0;
};

// Runs the qvctl the test target names by QVCTL_PATH with nothing on stdin.
inline QvctlOutcome RunQvctl(
    const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  QElapsedTimer clock;
  clock.start();
  process.start(QVCTL_PATH, arguments);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(60000));
  QvctlOutcome outcome;
  outcome.ms = clock.elapsed();
  if (process.exitStatus() == QProcess::NormalExit)
    outcome.exitCode = process.exitCode();
  outcome.out = QString::fromUtf8(process.readAllStandardOutput());
  outcome.err = QString::fromUtf8(process.readAllStandardError());
  return outcome;
}
