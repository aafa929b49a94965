#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace qv {

// A figure a run may lack, as the database keeps it: NULL for none.
inline QVariant SqlValue(const std::optional<double>& value) {
  return value ? QVariant(*value) : QVariant();
}
inline std::optional<double> OptionalFigure(const QVariant& value) {
  return value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
}

// The run library's database, "qv20.db" in the program folder. It holds what
// is derived from the run files (each run's figures) and what the user said
// (packs, which run is whose, notes); the run files stay the record.
inline const QString kLibraryFileName = QStringLiteral("qv20.db");

// The schema's version as the database keeps it (PRAGMA user_version).
int LibrarySchemaVersion();

// How long a change waits for another process's change to end.
inline constexpr int kLibraryBusyMs = 5000;

QString LibraryFilePath();

// "Библиотека записей повреждена ..." with where the broken file went.
QString BrokenLibraryText(const QString& movedTo);

// One connection to the database, for the thread that opens it. Opening
// brings the schema up to date; a file that cannot be opened or fails its
// integrity check is moved aside as "qv20.db.broken-yyyymmdd_hhnnss" with a
// message, and a new one is made (the next index fills it from the files).
class LibraryDb {
 public:
  explicit LibraryDb(const QString& path = LibraryFilePath());
  // Opened on an older schema up to `version` only: for the migration tests.
  LibraryDb(const QString& path, int version);
  ~LibraryDb();
  LibraryDb(const LibraryDb&) = delete;
  LibraryDb& operator=(const LibraryDb&) = delete;

  bool isOpen() const { return open_; }
  // The file was made anew (new or set aside as broken).
  bool isNew() const { return new_; }
  QString lastError() const { return error_; }

  // A statement with its values bound in order, run; false (with
  // lastError()) when it fails.
  bool exec(QSqlQuery& query);
  QSqlQuery query(const QString& text, const QVariantList& values = {});
  bool run(const QString& text, const QVariantList& values = {});

  // WORK in one transaction, taken for writing at once so that two processes
  // never both read and then both want to write; undone when WORK returns
  // false or a statement fails.
  bool change(const std::function<bool()>& work);

 private:
  // Opens and checks the file, trying again while another connection holds
  // it locked (a second process making or migrating it).
  bool openHealthy(const QString& path);
  bool openFile(const QString& path);
  void noteError(const QSqlError& error);
  bool isHealthy();
  void close();
  void setAside(const QString& path);
  bool migrate(int version);
  // PRAGMA user_version; -1 when it cannot be read.
  int schemaVersion();

  QString connection_;
  QSqlDatabase db_;
  bool open_ = false;
  bool new_ = false;
  QString error_;
  bool busy_ = false;  // the last failure was another connection's lock
};

}  // namespace qv
