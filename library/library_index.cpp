/*
 * Ties pack records to the channels and indexes the library in the background. LibraryIndexer runs
 * IndexRuns on its own thread, with a LibraryDb built on that thread.
 */
#include "library/library_index.h"

#include <QThread>

#include "acquisition/shared_state.h"
#include "common/settings_record.h"
#include "library/packs.h"

namespace qv {

std::optional<PackBattery> PackBatteryOf(LibraryDb& db, const QString& name) {
  if (name.isEmpty())
    return std::nullopt;
  const std::optional<Pack> pack = FindPack(db, name);
  if (!pack || pack->retired)
    return std::nullopt;
  return PackBattery{pack->chemistry, pack->cells, pack->capacityMah};
}

void ApplyChannelPacks(LibraryDb& db) {
  // Two channels, 0 and 1; a missing, unknown or retired pack leaves that channel with none.
  for (int ch = 0; ch < 2; ++ch)
    ChannelData[ch].Pack = PackBatteryOf(db, Settings.Pack[ch]);
}

LibraryIndexer::LibraryIndexer(QObject* parent) : QObject(parent) {
  // Registering the name lets IndexReport travel through the queued finished signal.
  qRegisterMetaType<IndexReport>("qv::IndexReport");
}

LibraryIndexer::~LibraryIndexer() {
  if (!thread_)
    return;
  thread_->wait();
  delete thread_;
}

bool LibraryIndexer::start() {
  if (thread_)
    return false;
  // The signals are emitted on the worker thread and queued to this one.
  thread_ = QThread::create([this] {
    LibraryDb db;
    const IndexReport report =
        IndexRuns(db, [this](int done, int total) { emit progress(done, total); });
    emit finished(report);
  });
  // With this as context, the slot runs on this object's thread once the worker ends; it clears
  // thread_ there, so start() may be called again.
  connect(thread_, &QThread::finished, this, [this] {
    thread_->deleteLater();
    thread_ = nullptr;
  });
  thread_->start(QThread::LowPriority);
  return true;
}

}  // namespace qv
