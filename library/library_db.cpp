#include "library/library_db.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStringList>
#include <QThread>
#include <atomic>

#include "common/clock.h"
#include "common/folders.h"
#include "common/messages.h"

namespace qv {

namespace {

// The schema's steps, applied in order: step n takes a database of version n
// to version n + 1. A step is never changed once released; a new one is
// added at the end.
const QList<QStringList>& schemaSteps() {
  static const QList<QStringList> steps{
      {
          QStringLiteral("CREATE TABLE packs("
                         " id INTEGER PRIMARY KEY,"
                         " name TEXT NOT NULL UNIQUE,"
                         " chemistry TEXT NOT NULL,"
                         " cells INTEGER NOT NULL,"
                         " capacity_mah REAL NOT NULL,"
                         " in_service TEXT NOT NULL DEFAULT '',"
                         " note TEXT NOT NULL DEFAULT '',"
                         " retired INTEGER NOT NULL DEFAULT 0)"),
          QStringLiteral("CREATE TABLE runs("
                         " id INTEGER PRIMARY KEY,"
                         " file TEXT NOT NULL UNIQUE,"
                         " demo INTEGER NOT NULL DEFAULT 0,"
                         " size INTEGER NOT NULL DEFAULT -1,"
                         " mtime INTEGER NOT NULL DEFAULT -1,"
                         " channel INTEGER,"
                         " start REAL,"
                         " duration_min REAL NOT NULL DEFAULT 0,"
                         " samples INTEGER NOT NULL DEFAULT 0,"
                         " charged_ah REAL NOT NULL DEFAULT 0,"
                         " discharged_ah REAL NOT NULL DEFAULT 0,"
                         " charged_wh REAL NOT NULL DEFAULT 0,"
                         " discharged_wh REAL NOT NULL DEFAULT 0,"
                         " efficiency REAL,"
                         " voltage_max REAL NOT NULL DEFAULT 0,"
                         " temp_max REAL NOT NULL DEFAULT 0,"
                         " warning TEXT NOT NULL DEFAULT '',"
                         " missing INTEGER NOT NULL DEFAULT 0,"
                         " deleted INTEGER NOT NULL DEFAULT 0,"
                         " pack_id INTEGER REFERENCES packs(id),"
                         " note TEXT NOT NULL DEFAULT '')"),
      },
      {
          // The internal resistance, and the indexes of the list and of a
          // pack's history. Every run is read again for its new figure.
          QStringLiteral("ALTER TABLE runs ADD COLUMN ir_mohm REAL"),
          QStringLiteral("CREATE INDEX runs_by_start ON runs(start)"),
          QStringLiteral("CREATE INDEX runs_by_pack ON runs(pack_id, start)"),
          QStringLiteral("UPDATE runs SET size = -1"),
      },
  };
  return steps;
}

// Qt keeps connections by name; the thread id and a process-wide counter keep two LibraryDb
// objects, on one thread or on two, from sharing a name.
QString newConnectionName() {
  static std::atomic<int> counter{0};
  return QStringLiteral("qv-library-%1-%2")
      .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()))
      .arg(++counter);
}

QString brokenStamp() {
  return DaysToDateTime(Now()).toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

// SQLite's own side files of a database.
const QStringList kSideFiles{QStringLiteral("-wal"), QStringLiteral("-shm"),
                             QStringLiteral("-journal")};

// Qt binds a null QString as NULL; a text the library keeps is empty instead.
QVariant textOrValue(const QVariant& value) {
  // Only a null text is changed; empty non-null texts and other types pass as they are, so NOT
  // NULL text columns get '' rather than NULL.
  if (value.typeId() == QMetaType::QString && value.toString().isNull())
    return QStringLiteral("");
  return value;
}

}  // namespace

// The latest version is the count of steps, two here, so adding a step raises it by one.
int LibrarySchemaVersion() {
  return static_cast<int>(schemaSteps().size());
}

QString LibraryFilePath() {
  return ProgramFolder() + kLibraryFileName;
}

QString BrokenLibraryText(const QString& movedTo) {
  return QStringLiteral(
             "Библиотека записей повреждена и отложена в файл\n%1\n\n"
             "Она будет построена заново по файлам записей; аккумуляторы и "
             "заметки придётся ввести снова.")
      .arg(movedTo);
}

LibraryDb::LibraryDb(const QString& path) : LibraryDb(path, LibrarySchemaVersion()) {}

LibraryDb::LibraryDb(const QString& path, int version) : connection_(newConnectionName()) {
  // Read before opening, because opening creates a missing file.
  new_ = !QFileInfo::exists(path);
  open_ = openHealthy(path);
  // A file locked the whole time is someone else's, not broken.
  if (!open_ && !busy_ && QFileInfo::exists(path)) {
    // Closed first, so this connection no longer holds the file being moved.
    close();
    setAside(path);
    new_ = true;
    open_ = openFile(path);
  }
  open_ = open_ && migrate(version);
}

LibraryDb::~LibraryDb() {
  close();
}

bool LibraryDb::openHealthy(const QString& path) {
  QDeadlineTimer deadline(kLibraryBusyMs);
  for (;;) {
    // Cleared on each try, so only a lock seen on this try leads to another one.
    busy_ = false;
    if (openFile(path) && isHealthy())
      return true;
    if (!busy_ || deadline.hasExpired())
      return false;
    // openFile adds the connection again under the same name, so the old one is removed first;
    // tries repeat every 20 ms until the deadline.
    close();
    QThread::msleep(20);
  }
}

void LibraryDb::noteError(const QSqlError& error) {
  error_ = error.text();
  // SQLITE_BUSY and SQLITE_LOCKED, with their extended codes.
  const int code = error.nativeErrorCode().toInt() & 0xFF;
  busy_ = code == 5 || code == 6;
}

bool LibraryDb::openFile(const QString& path) {
  db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db_.setDatabaseName(path);
  // SQLite itself waits up to kLibraryBusyMs for a lock before a statement fails as busy.
  db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kLibraryBusyMs));
  if (!db_.open()) {
    noteError(db_.lastError());
    return false;
  }
  return run(QStringLiteral("PRAGMA journal_mode = WAL")) &&
         run(QStringLiteral("PRAGMA synchronous = NORMAL")) &&
         run(QStringLiteral("PRAGMA foreign_keys = ON"));
}

bool LibraryDb::isHealthy() {
  QSqlQuery check = query(QStringLiteral("PRAGMA integrity_check"));
  // The single result row reads "ok" only for a sound file; otherwise the rows describe the
  // problems.
  return check.isActive() && check.next() && check.value(0).toString() == QLatin1String("ok");
}

void LibraryDb::close() {
  if (!db_.isValid())
    return;
  db_.close();
  // removeDatabase wants no QSqlDatabase still using the connection, so db_ is emptied first.
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(connection_);
}

// Moved, never removed: what the user said may still be read from it.
void LibraryDb::setAside(const QString& path) {
  const QString broken = path + QStringLiteral(".broken-") + brokenStamp();
  QFile::rename(path, broken);
  for (const QString& side : kSideFiles)
    QFile::rename(path + side, broken + side);
  ShowMessage(BrokenLibraryText(broken));
}

int LibraryDb::schemaVersion() {
  QSqlQuery current = query(QStringLiteral("PRAGMA user_version"));
  return current.next() ? current.value(0).toInt() : -1;
}

// Read first, so that a database already up to date is not locked for it;
// then again inside the transaction, as another process may have migrated
// it meanwhile.
bool LibraryDb::migrate(int version) {
  const int found = schemaVersion();
  // -1 means the open connection cannot even read its version, so migration is not tried.
  if (found < 0)
    return false;
  if (found >= version)
    return true;
  return change([&] {
    const QList<QStringList>& steps = schemaSteps();
    const int current = schemaVersion();
    if (current < 0)
      return false;
    // The loop is also bounded by the known steps, so a version above them stops at the last step.
    // Example: found 0 and version 2 run step 0 and then step 1, setting user_version to 1 and
    // then to 2.
    for (int step = current; step < version && step < steps.size(); ++step) {
      for (const QString& statement : steps[step]) {
        if (!run(statement))
          return false;
      }
      // Written in the same transaction as its step, so a failure rolls back both and the version
      // never claims a step that was not done.
      if (!run(QStringLiteral("PRAGMA user_version = %1").arg(step + 1)))
        return false;
    }
    return true;
  });
}

bool LibraryDb::exec(QSqlQuery& query) {
  if (query.exec())
    return true;
  noteError(query.lastError());
  return false;
}

QSqlQuery LibraryDb::query(const QString& text, const QVariantList& values) {
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  if (!q.prepare(text)) {
    noteError(q.lastError());
    // A query that fails to prepare is returned inactive, so run() reports false.
    return q;
  }
  for (const QVariant& value : values)
    q.addBindValue(textOrValue(value));
  exec(q);
  return q;
}

bool LibraryDb::run(const QString& text, const QVariantList& values) {
  return query(text, values).isActive();
}

bool LibraryDb::change(const std::function<bool()>& work) {
  // IMMEDIATE takes the write lock at BEGIN, waiting up to the busy timeout, rather than at the
  // first write.
  if (!run(QStringLiteral("BEGIN IMMEDIATE")))
    return false;
  if (work() && run(QStringLiteral("COMMIT")))
    return true;
  // ROLLBACK goes through run() and could overwrite error_, so the failure's own text is kept and
  // put back.
  const QString why = error_;
  run(QStringLiteral("ROLLBACK"));
  error_ = why;
  return false;
}

}  // namespace qv
