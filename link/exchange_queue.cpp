/*
 * Runs exchanges with the device one at a time on the link thread while their results come back to
 * the asking thread. PostExchange queues a Job, and dispatch, when nothing is in flight, takes the
 * first User job or else the oldest, and posts it to the link thread. There it is sent, then
 * finish is queued back to the thread of home; finish takes the result or reports it dropped, and
 * dispatches the next job. DropExchanges raises the epoch, so a job in flight at that moment is
 * reported dropped when it returns.
 */
#include "link/exchange_queue.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>

#include "link/device_link.h"
#include "link/link_thread.h"
#include "link/protocol.h"

namespace qv {

namespace {

struct Job {
  Exchange exchange;
  ExchangeUrgency urgency = ExchangeUrgency::Background;
  ExchangeDone done;
  int epoch = 0;  // DropExchanges() since: a job of an earlier epoch is dropped
};

struct Queue {
  QObject home;  // lives on the thread that asks: results come back to it
  std::deque<std::shared_ptr<Job>> waiting;
  // At most one job: dispatch starts nothing while this is set.
  std::shared_ptr<Job> inFlight;
  QElapsedTimer since;
  int epoch = 0;
};

Queue& queue() {
  static Queue instance;
  return instance;
}

void dispatch();

// done is deferred by a zero timer on home, so it never runs inside the caller's own call, for
// example during DropExchanges while a port closes.
void tellLater(ExchangeDone done, ExchangeOutcome outcome) {
  if (done)
    QTimer::singleShot(0, &queue().home, [done, outcome] { done(outcome); });
}

void finish(const std::shared_ptr<Job>& job) {
  Queue& q = queue();
  q.inFlight.reset();
  // A job from before a DropExchanges, or one whose port has since closed, is not taken. Otherwise
  // done runs directly, since finish itself already runs as a queued call.
  if (job->epoch != q.epoch || !DeviceLink.PortOpen) {
    tellLater(job->done, ExchangeOutcome::Dropped);
  } else {
    TakeExchange(job->exchange);
    if (job->done) {
      job->done(job->exchange.accepted ? ExchangeOutcome::Accepted : ExchangeOutcome::Failed);
    }
  }
  dispatch();
}

// Only called with a non-empty waiting list, which dispatch checks first.
std::shared_ptr<Job> takeNext() {
  auto& waiting = queue().waiting;
  auto next = std::find_if(waiting.begin(), waiting.end(),
                           [](const auto& job) { return job->urgency == ExchangeUrgency::User; });
  if (next == waiting.end())
    next = waiting.begin();
  std::shared_ptr<Job> job = *next;
  waiting.erase(next);
  return job;
}

void dispatch() {
  Queue& q = queue();
  if (q.inFlight || q.waiting.empty())
    return;
  q.inFlight = takeNext();
  // Measures the wait that ExchangeWaitMs reports.
  q.since.start();
  std::shared_ptr<Job> job = q.inFlight;
  // The job is shared by pointer: the link thread fills its exchange, and finish reads it only
  // after the queued call arrives.
  PostToLink([job] {
    if (DeviceLink.Port)
      SendCommandOn(*DeviceLink.Port, job->exchange);
    QMetaObject::invokeMethod(
        &queue().home, [job] { finish(job); }, Qt::QueuedConnection);
  });
}

}  // namespace

void PostExchange(const uint8_t* request, int length, ExchangeUrgency urgency, ExchangeDone done) {
  Queue& q = queue();
  // With the port closed nothing is queued, and done hears Dropped later.
  if (!DeviceLink.PortOpen) {
    tellLater(std::move(done), ExchangeOutcome::Dropped);
    return;
  }
  auto job = std::make_shared<Job>();
  job->exchange = ExchangeOf(request, length);
  job->urgency = urgency;
  job->done = std::move(done);
  job->epoch = q.epoch;
  q.waiting.push_back(std::move(job));
  dispatch();
}

bool ExchangeInFlight() {
  return queue().inFlight != nullptr;
}

qint64 ExchangeWaitMs() {
  return ExchangeInFlight() ? queue().since.elapsed() : 0;
}

int ExchangesPending() {
  const Queue& q = queue();
  return static_cast<int>(q.waiting.size()) + (q.inFlight ? 1 : 0);
}

// The job in flight is not told here; its finish sees the changed epoch.
void DropExchanges() {
  Queue& q = queue();
  ++q.epoch;
  for (const std::shared_ptr<Job>& job : q.waiting)
    tellLater(job->done, ExchangeOutcome::Dropped);
  q.waiting.clear();
}

}  // namespace qv
