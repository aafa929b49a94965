/*
 * Measures how long the event loop is held up: a precise 10 ms timer calls tick, which files each
 * interval's overrun, rounded to milliseconds, in LatenessRecord's per-millisecond counts. report
 * turns those into four lines, written from tick at most every two seconds and once more when the
 * meter is destroyed.
 */
#include "common/stall_meter.h"

#include <QTimer>

#include "common/textfile.h"

namespace qv {

namespace {

constexpr int kTickMs = 10;
constexpr qint64 kWriteEveryMs = 2000;
constexpr qint64 kNsPerMs = 1000000;

}  // namespace

void LatenessRecord::add(qint64 ms) {
  ++counts_[ms];
  ++count_;
}

qint64 LatenessRecord::max() const {
  return counts_.empty() ? 0 : counts_.rbegin()->first;
}

qint64 LatenessRecord::median() const {
  // With 4 ticks rank is 1, so the second smallest is returned; with none, (0 - 1) / 2 truncates
  // to 0 and the loop finds nothing, giving 0.
  const qint64 rank = (count_ - 1) / 2;  // the lower middle, from 0
  qint64 seen = 0;
  for (const auto& [ms, count] : counts_) {
    seen += count;
    if (seen > rank)
      return ms;
  }
  return 0;
}

StallMeter::StallMeter(const QString& path, QObject* parent)
    : QObject(parent), path_(path), timer_(new QTimer(this)) {
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(kTickMs);
  connect(timer_, &QTimer::timeout, this, &StallMeter::tick);
  clock_.start();
  timer_->start();
}

StallMeter::~StallMeter() {
  write();
}

QByteArray StallMeter::report() const {
  return "max.ms " + QByteArray::number(lateness_.max()) + "\nmedian.ms " +
         QByteArray::number(lateness_.median()) + "\nseconds " +
         QByteArray::number(clock_.elapsed() / 1000) + "\nticks " +
         QByteArray::number(lateness_.count()) + "\n";
}

void StallMeter::tick() {
  const qint64 ns = clock_.nsecsElapsed();
  // lastTickNs_ starts at 0, the clock's start, so the first tick is measured from construction; a
  // tick that comes early gives a negative lateness, counted as 0.
  const qint64 lateNs = ns - lastTickNs_ - kTickMs * kNsPerMs;
  lastTickNs_ = ns;
  // Rounds to the nearest millisecond: 10,600,000 ns late gives (10,600,000 + 500,000) / 1,000,000
  // = 11.
  lateness_.add(lateNs > 0 ? (lateNs + kNsPerMs / 2) / kNsPerMs : 0);
  if (clock_.elapsed() - lastWriteMs_ >= kWriteEveryMs) {
    lastWriteMs_ = clock_.elapsed();
    write();
  }
}

// A report that cannot be written leaves the last one.
void StallMeter::write() const {
  (void)WriteFileSafely(path_, report());
}

}  // namespace qv
