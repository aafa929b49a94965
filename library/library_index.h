#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "common/chemistry.h"
#include "library/library_db.h"
#include "library/run_library.h"

class QThread;

namespace qv {

// What the checks and alarms take of the pack named; none for no name, a
// pack unknown or retired.
std::optional<PackBattery> PackBatteryOf(LibraryDb& db, const QString& name);
// Each channel's current pack (Settings.Pack) into ChannelData[ch].Pack.
void ApplyChannelPacks(LibraryDb& db);

// Indexes the library on a thread of its own, with its own connection: the
// thread that starts it goes on with its events and hears of the progress
// and the end through queued signals.
class LibraryIndexer : public QObject {
  Q_OBJECT

 public:
  explicit LibraryIndexer(QObject* parent = nullptr);
  // Waits for an index under way: the database stays whole.
  ~LibraryIndexer() override;

  // False while one is under way.
  bool start();
  bool running() const { return thread_ != nullptr; }

 signals:
  void progress(int done, int total);
  void finished(const qv::IndexReport& report);

 private:
  QThread* thread_ = nullptr;
};

}  // namespace qv
