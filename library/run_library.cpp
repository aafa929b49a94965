/*
 * Keeps the database's runs table in step with the run files under GRA/. IndexRuns compares a scan
 * of the folder with the rows already kept, marks the vanished ones missing and passes new or
 * changed files to readAndWriteRuns, which reads them on a thread pool while the calling thread
 * writes them in transactions of kBatchFiles. The other functions work through a file's key, its
 * path under GRA/: listing with filters, giving runs to packs, notes, and deleting by moving the
 * file into GRA/deleted/ and renaming its row's key. LibraryRunStarted makes a run's row with its
 * channel's pack, and LibraryRunEnded fills in its figures through IndexRun.
 */
#include "library/run_library.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <vector>

#include "acquisition/recording.h"
#include "acquisition/run_analysis.h"
#include "acquisition/run_file.h"
#include "common/clock.h"
#include "common/folders.h"
#include "common/settings_record.h"
#include "library/internal_resistance.h"
#include "library/packs.h"

namespace qv {

namespace {

// Key prefix of deleted runs: scanRunFiles skips keys that begin with it, and freeDeletedPath puts
// files under it.
const QString kDeletedFolder = QStringLiteral("deleted/");

// Files read between two writes: a batch is one transaction, so a process
// that is stopped keeps what it wrote before.
constexpr int kBatchFiles = 128;

// A run file as the folder lists it.
struct RunStamp {
  // Path relative to graRoot(), as stored in runs.file.
  QString key;
  QString path;  // found on the calling thread: the host is asked there only
  qint64 size = -1;
  qint64 mtime = -1;  // ms since the epoch
};

// What the library keeps of a file's contents.
struct ReadRun {
  RunStamp stamp;
  // -1 when the file name gives no channel; written as NULL.
  int channel = -1;
  double start = 0;
  RunSummary summary;
  std::optional<double> ir;
  // Not empty when the file could not be loaded or its reader warned; writeRuns lists such keys as
  // unreadable.
  QString warning;
};

// The trailing '/' makes mid(root.size()) give a key without a leading '/', and keeps RunKey's
// startsWith from matching a sibling folder such as "GRA2".
QString graRoot() {
  return QDir::cleanPath(QFileInfo(GraFolder()).absoluteFilePath()) + QLatin1Char('/');
}

// A demo key is written with demo = 1; LibraryRunStarted ignores it and AssignRuns never matches
// it.
bool isDemoKey(const QString& key) {
  return key.startsWith(kDemoRunFolder);
}

RunStamp stampOf(const QString& key, const QFileInfo& info) {
  return {key, info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// Every run file under GRA/ but the deleted ones.
QList<RunStamp> scanRunFiles() {
  QList<RunStamp> files;
  const QString root = graRoot();
  // Recursive walk over every *.gra file below the root.
  QDirIterator it(root, {QStringLiteral("*.gra")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    // With root "/home/u/GRA/" and the file "/home/u/GRA/demo/a.gra" the key is "demo/a.gra".
    const QString key = QDir::cleanPath(info.absoluteFilePath()).mid(root.size());
    if (!key.startsWith(kDeletedFolder))
      files << stampOf(key, info);
  }
  return files;
}

ReadRun readRun(const RunStamp& stamp) {
  ReadRun read;
  read.stamp = stamp;
  // The name gives the channel and, when it holds one, the start.
  const RunName name = ParseRunFileName(QFileInfo(stamp.key).fileName());
  read.channel = name.channel;
  LoadedRun run;
  QString error;
  // The figures need no rates: the file's own spare deriving them again.
  if (LoadRun(stamp.path, &run, &error, RateColumns::AsWritten)) {
    read.warning = run.warning();
    read.summary = SummarizeRun(run.series());
    read.ir = InternalResistanceMilliohm(run.series());
  } else {
    read.warning =
        run.warning().isEmpty() ? error : error + QStringLiteral(" (") + run.warning() + u')';
  }
  // Fallback start for a name without one: the modification time less the duration, converted to
  // days by kMinutesPerDay; for a failed load the duration is zero, so it is the modification time
  // itself.
  const double modified = DateTimeToDays(QDateTime::fromMSecsSinceEpoch(stamp.mtime)) -
                          read.summary.durationMin / kMinutesPerDay;
  read.start = name.start.value_or(modified);
  return read;
}

// Upsert by file: a re-read overwrites the figures and clears missing, but leaves pack_id, note
// and deleted as they were, since the update sets none of them. Callers wrap it in db.change.
bool writeRun(LibraryDb& db, const ReadRun& r) {
  const RunSummary& s = r.summary;
  return db.run(
      QStringLiteral(
          "INSERT INTO runs(file, demo, size, mtime, channel, start, duration_min, samples, "
          "charged_ah, discharged_ah, charged_wh, discharged_wh, efficiency, voltage_max, "
          "temp_max, ir_mohm, warning, missing) "
          "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0) "
          "ON CONFLICT(file) DO UPDATE SET demo = excluded.demo, size = excluded.size, "
          "mtime = excluded.mtime, channel = excluded.channel, start = excluded.start, "
          "duration_min = excluded.duration_min, samples = excluded.samples, "
          "charged_ah = excluded.charged_ah, discharged_ah = excluded.discharged_ah, "
          "charged_wh = excluded.charged_wh, discharged_wh = excluded.discharged_wh, "
          "efficiency = excluded.efficiency, voltage_max = excluded.voltage_max, "
          "temp_max = excluded.temp_max, ir_mohm = excluded.ir_mohm, "
          "warning = excluded.warning, missing = 0"),
      {r.stamp.key, isDemoKey(r.stamp.key), r.stamp.size, r.stamp.mtime,
       r.channel >= 0 ? QVariant(r.channel) : QVariant(), r.start, s.durationMin, s.samples,
       s.chargedAh, s.dischargedAh, s.chargedWh, s.dischargedWh, SqlValue(s.efficiency),
       s.voltageMax, s.tempMax, SqlValue(r.ir), r.warning});
}

// One transaction per batch; the first refused write makes the lambda return false and stops the
// loop. Keys go into the report as each row is written.
bool writeRuns(LibraryDb& db, const ReadRun* runs, int count, IndexReport& report) {
  return db.change([&] {
    for (const ReadRun* run = runs; run < runs + count; ++run) {
      if (!writeRun(db, *run))
        return false;
      report.indexed << run->stamp.key;
      if (!run->warning.isEmpty())
        report.unreadable << run->stamp.key;
    }
    return true;
  });
}

// Reads the files on every core while the calling thread writes what was
// read, a batch at a time in order. Each result is written by its own task
// only and read once its batch's semaphore says the batch is done.
bool readAndWriteRuns(LibraryDb& db, const QList<RunStamp>& stamps, IndexReport& report,
                      const IndexProgress& progress) {
  const int total = static_cast<int>(stamps.size());
  // Rounds up: 300 files give 3 batches of 128, 128 and 44.
  const int batches = (total + kBatchFiles - 1) / kBatchFiles;
  std::vector<ReadRun> results(total);
  // One semaphore per batch, released once by each of its files' tasks.
  std::vector<QSemaphore> read(batches);
  // A pool of its own, so waitForDone below waits only for these tasks.
  QThreadPool pool;
  pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
  // Every file is queued at once; the tasks hold references to results, stamps and read, which
  // stay valid because the pool is waited for before returning.
  for (int i = 0; i < total; ++i) {
    pool.start([&results, &stamps, &read, i] {
      results[i] = readRun(stamps[i]);
      read[i / kBatchFiles].release();
    });
  }
  bool ok = true;
  // A failed write stops the batches that remain.
  for (int batch = 0; batch < batches && ok; ++batch) {
    const int from = batch * kBatchFiles;
    const int count = std::min(kBatchFiles, total - from);
    // Blocks until every file of the batch is read, in whatever order they finished; batches are
    // written in order, so progress only rises.
    read[batch].acquire(count);
    ok = writeRuns(db, results.data() + from, count, report);
    // Frees the written results' memory while later batches are still being read.
    std::fill_n(results.begin() + from, count, ReadRun{});  // written: no longer kept
    if (progress)
      progress(from + count, total);
  }
  // After a failure, clear drops the tasks not started yet, and waitForDone waits for the running
  // ones, which still write into results and read.
  pool.clear();
  pool.waitForDone();
  return ok;
}

struct KnownRun {
  qint64 size = -1;
  qint64 mtime = -1;
  bool missing = false;
};

// Rows marked deleted are left out, so their keys under deleted/ never count as known.
QHash<QString, KnownRun> knownRuns(LibraryDb& db) {
  QHash<QString, KnownRun> known;
  QSqlQuery q =
      db.query(QStringLiteral("SELECT file, size, mtime, missing FROM runs WHERE deleted = 0"));
  while (q.next())
    known.insert(q.value(0).toString(),
                 {q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toBool()});
  return known;
}

// An empty list needs no transaction and counts as success.
bool markMissing(LibraryDb& db, const QStringList& keys) {
  if (keys.isEmpty())
    return true;
  return db.change([&] {
    for (const QString& key : keys) {
      if (!db.run(QStringLiteral("UPDATE runs SET missing = 1 WHERE file = ?"), {key}))
        return false;
    }
    return true;
  });
}

// Ends in a WHERE so callers append " AND ..." conditions; the column order is the one runOf reads
// by index. The LEFT JOIN keeps runs without a pack, whose name then reads as empty.
const QString kRunColumns = QStringLiteral(
    "SELECT r.id, r.file, r.demo, r.channel, r.start, r.duration_min, r.samples, r.charged_ah, "
    "r.discharged_ah, r.charged_wh, r.discharged_wh, r.efficiency, r.voltage_max, r.temp_max, "
    "r.ir_mohm, r.warning, r.missing, r.pack_id, p.name, r.note "
    "FROM runs r LEFT JOIN packs p ON p.id = r.pack_id WHERE r.deleted = 0");

// The indexes must follow kRunColumns; a NULL channel becomes -1, and a NULL pack_id leaves packId
// empty.
LibraryRun runOf(const QSqlQuery& q) {
  LibraryRun run;
  run.id = q.value(0).toLongLong();
  run.file = q.value(1).toString();
  run.demo = q.value(2).toBool();
  run.channel = q.value(3).isNull() ? -1 : q.value(3).toInt();
  run.start = q.value(4).toDouble();
  run.durationMin = q.value(5).toDouble();
  run.samples = q.value(6).toInt();
  run.chargedAh = q.value(7).toDouble();
  run.dischargedAh = q.value(8).toDouble();
  run.chargedWh = q.value(9).toDouble();
  run.dischargedWh = q.value(10).toDouble();
  run.efficiency = OptionalFigure(q.value(11));
  run.voltageMax = q.value(12).toDouble();
  run.tempMax = q.value(13).toDouble();
  run.irMilliohm = OptionalFigure(q.value(14));
  run.warning = q.value(15).toString();
  run.missing = q.value(16).toBool();
  if (!q.value(17).isNull())
    run.packId = q.value(17).toLongLong();
  run.packName = q.value(18).toString();
  run.note = q.value(19).toString();
  return run;
}

// Creates GRA/deleted/ if needed and finds an unused name there: if "a.gra" is taken it tries
// "a_2.gra", then "a_3.gra", and so on.
QString freeDeletedPath(const QString& fileName) {
  const QString folder = GraFolder() + kDeletedFolder;
  QDir().mkpath(folder);
  QString path = folder + fileName;
  const QFileInfo info(fileName);
  for (int n = 2; QFileInfo::exists(path); ++n)
    path =
        folder + QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix());
  return path;
}

}  // namespace

// A file counts as unchanged only when it is known with the same size and mtime and is not marked
// missing, so a missing file that comes back is read again and loses its missing mark. Missing
// files are marked before reading; if that fails, nothing is read, since the && skips
// readAndWriteRuns.
IndexReport IndexRuns(LibraryDb& db, const IndexProgress& progress) {
  IndexReport report;
  const QHash<QString, KnownRun> known = knownRuns(db);
  QList<RunStamp> changed;
  QSet<QString> present;
  for (const RunStamp& stamp : scanRunFiles()) {
    present.insert(stamp.key);
    const auto it = known.constFind(stamp.key);
    if (it != known.constEnd() && it->size == stamp.size && it->mtime == stamp.mtime &&
        !it->missing)
      ++report.unchanged;
    else
      changed << stamp;
  }
  QStringList gone;
  // Only rows not already missing are marked, so report.missing counts just the files gone since
  // the last index.
  for (auto it = known.constBegin(); it != known.constEnd(); ++it) {
    if (!present.contains(it.key()) && !it->missing)
      gone << it.key();
  }
  report.missing = static_cast<int>(gone.size());
  report.ok = markMissing(db, gone);
  report.ok = report.ok && readAndWriteRuns(db, changed, report, progress);
  return report;
}

// False for a path outside GRA/ or one that is not a file; the single row gets a transaction of
// its own.
bool IndexRun(LibraryDb& db, const QString& path) {
  const QString key = RunKey(path);
  const QFileInfo info(RunPath(key));
  if (key.isEmpty() || !info.isFile())
    return false;
  const ReadRun read = readRun(stampOf(key, info));
  return db.change([&] { return writeRun(db, read); });
}

QString RunKey(const QString& pathOrName) {
  // A relative path names a file from the working folder when there is
  // one, else under GRA/.
  QString path = pathOrName;
  // A relative path containing '/' that exists from the working folder is resolved from there;
  // anything else relative, such as a bare "a.gra", is taken under GRA/ even if a file of that
  // name exists in the working folder.
  if (QFileInfo(path).isRelative() && !(path.contains(u'/') && QFileInfo::exists(path)))
    path = GraFolder() + pathOrName;
  const QString root = graRoot();
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  // Empty for anything outside GRA/.
  return absolute.startsWith(root) ? absolute.mid(root.size()) : QString();
}

QString RunPath(const QString& key) {
  return GraFolder() + key;
}

// The demo condition always applies; each set field of the filter adds one more condition. Newest
// start first, ties broken by file name, descending.
QList<LibraryRun> ListRuns(LibraryDb& db, const RunFilter& filter) {
  QString text = kRunColumns + QStringLiteral(" AND r.demo = ?");
  QVariantList values{filter.demo};
  if (filter.packId) {
    text += QStringLiteral(" AND r.pack_id = ?");
    values << *filter.packId;
  }
  if (filter.channel) {
    text += QStringLiteral(" AND r.channel = ?");
    values << *filter.channel;
  }
  if (filter.since) {
    text += QStringLiteral(" AND r.start >= ?");
    values << *filter.since;
  }
  QList<LibraryRun> runs;
  QSqlQuery q = db.query(text + QStringLiteral(" ORDER BY r.start DESC, r.file DESC"), values);
  while (q.next())
    runs << runOf(q);
  return runs;
}

std::optional<LibraryRun> FindRun(LibraryDb& db, const QString& key) {
  QSqlQuery q = db.query(kRunColumns + QStringLiteral(" AND r.file = ?"), {key});
  if (!q.next())
    return std::nullopt;
  return runOf(q);
}

// No pack writes NULL. Each key must update exactly one row; an unknown, deleted or demo key makes
// the lambda return false at that key.
bool AssignRuns(LibraryDb& db, const QStringList& keys, std::optional<qint64> packId) {
  const QVariant pack = packId ? QVariant(*packId) : QVariant();
  return db.change([&] {
    for (const QString& key : keys) {
      QSqlQuery q = db.query(
          QStringLiteral("UPDATE runs SET pack_id = ? WHERE file = ? AND deleted = 0 AND demo = 0"),
          {pack, key});
      if (q.numRowsAffected() != 1)
        return false;
    }
    return true;
  });
}

// False when no row that is not deleted has the key.
bool SetRunNote(LibraryDb& db, const QString& key, const QString& note) {
  return db.change([&] {
    QSqlQuery q = db.query(
        QStringLiteral("UPDATE runs SET note = ? WHERE file = ? AND deleted = 0"), {note, key});
    return q.numRowsAffected() == 1;
  });
}

// The target name is chosen before the transaction. The row's key becomes the deleted key, freeing
// the old key for a new file; the file is renamed only after the row update matched, and a failed
// rename makes the result false.
bool DeleteRun(LibraryDb& db, const QString& key) {
  const QString path = RunPath(key);
  const QString target = freeDeletedPath(QFileInfo(path).fileName());
  // For example "deleted/a_2.gra".
  const QString deletedKey = target.mid(GraFolder().size());
  return db.change([&] {
    QSqlQuery q = db.query(
        QStringLiteral("UPDATE runs SET file = ?, deleted = 1 WHERE file = ? AND deleted = 0"),
        {deletedKey, key});
    return q.numRowsAffected() == 1 && QFile::rename(path, target);
  });
}

// Only channels 0 and 1 and keys under GRA/ that are not demo runs. An unknown or retired pack
// gives a NULL pack_id; for an existing row only pack_id changes, and the figures come when the
// run ends through IndexRun.
void LibraryRunStarted(int channel, const QString& path) {
  const QString key = RunKey(path);
  if (channel < 0 || channel > 1 || key.isEmpty() || isDemoKey(key))
    return;
  LibraryDb db;
  const QString packName = Settings.Pack[channel];
  const std::optional<Pack> pack = packName.isEmpty() ? std::nullopt : FindPack(db, packName);
  const QVariant packId = pack && !pack->retired ? QVariant(pack->id) : QVariant();
  db.change([&] {
    return db.run(QStringLiteral("INSERT INTO runs(file, channel, pack_id) VALUES(?, ?, ?) "
                                 "ON CONFLICT(file) DO UPDATE SET pack_id = excluded.pack_id"),
                  {key, channel, packId});
  });
}

// The channel is not used: the file's name tells it to readRun.
void LibraryRunEnded(int, const QString& path) {
  LibraryDb db;
  IndexRun(db, path);
}

}  // namespace qv
