/*
 * Polls a condition until a deadline. WaitFor runs the event loop between looks and WaitUntil only
 * sleeps; WaitForLinkIdle waits for the exchange queue to empty.
 */
#include "tests/support/wait.h"

#include "link/exchange_queue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired())
      return false;
    // Events run for up to 10 ms, then a 2 ms sleep keeps the loop from spinning.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired())
      return false;
    QThread::msleep(2);
  }
  return true;
}

bool WaitForLinkIdle(int timeoutMs) {
  const bool idle = WaitFor([] { return qv::ExchangesPending() == 0; }, timeoutMs);
  QCoreApplication::processEvents();  // what the last result queued
  return idle;
}
