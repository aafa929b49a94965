#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <map>

class QTimer;

namespace qv {

// How late ticks came, in whole milliseconds: kept as a count per
// millisecond, so that a long run costs no more memory than a short one.
class LatenessRecord {
 public:
  void add(qint64 ms);
  qint64 count() const { return count_; }
  qint64 max() const;
  // The lower median; 0 before the first tick.
  qint64 median() const;

 private:
  std::map<qint64, qint64> counts_;
  qint64 count_ = 0;
};

// How long the thread it lives on is kept from its events: a 10 ms timer
// there notes how late each tick comes. The figures are written to the file
// every few seconds and when the meter ends, so that a killed program leaves
// them too: "max.ms M", "median.ms N", "seconds S" and "ticks T", a line each.
class StallMeter : public QObject {
  Q_OBJECT

 public:
  explicit StallMeter(const QString& path, QObject* parent = nullptr);
  ~StallMeter() override;

  QByteArray report() const;

 private:
  void tick();
  void write() const;

  const QString path_;
  QTimer* const timer_;
  QElapsedTimer clock_;
  qint64 lastTickNs_ = 0;
  qint64 lastWriteMs_ = 0;
  LatenessRecord lateness_;
};

}  // namespace qv
