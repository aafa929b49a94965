#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "library/library_db.h"

namespace qv {

// A run as the library lists it: the file's figures, and what the user said.
struct LibraryRun {
  qint64 id = 0;
  QString file;  // under GRA/, '/' between folders: "demo/20240101_120000_1.gra"
  bool demo = false;
  int channel = -1;  // 0 or 1; -1 when the name does not tell
  double start = 0;  // date-time in days: the name's, else the file's time less the duration
  double durationMin = 0;
  int samples = 0;
  double chargedAh = 0;
  double dischargedAh = 0;
  double chargedWh = 0;
  double dischargedWh = 0;
  std::optional<double> efficiency;
  double voltageMax = 0;
  double tempMax = 0;
  std::optional<double> irMilliohm;
  QString warning;       // what the reader said of the file; empty when all is well
  bool missing = false;  // the file is gone from GRA/
  std::optional<qint64> packId;
  QString packName;
  QString note;
};

// Which runs a list shows: the charger's or the demo charger's, and of
// those all that the values set allow.
struct RunFilter {
  bool demo = false;
  std::optional<qint64> packId;
  std::optional<int> channel;
  std::optional<double> since;  // start at or after, in days
};

// What an index did.
struct IndexReport {
  QStringList indexed;     // files read (new or changed), as LibraryRun::file
  QStringList unreadable;  // among them, those with a warning
  int unchanged = 0;
  int missing = 0;  // files listed that are gone
  bool ok = true;   // false when the database refused a change
};

// Called with the files read so far and the files to read.
using IndexProgress = std::function<void(int done, int total)>;

// Brings the library up to date with GRA/ (the demo charger's runs in
// GRA/demo/ apart, GRA/deleted/ left out): reads only the files that are new
// or changed in size or time since the last index, on every core, writing
// what it read in batches, each one transaction.
IndexReport IndexRuns(LibraryDb& db, const IndexProgress& progress = {});

// Reads one run file into the library now (the end of a run).
bool IndexRun(LibraryDb& db, const QString& path);

// The key of a run file: its path under GRA/; empty for a file outside.
// A bare name, or a relative path to no file, is taken under GRA/.
QString RunKey(const QString& pathOrName);
// The file of a key.
QString RunPath(const QString& key);

// The library window's list, the latest first.
QList<LibraryRun> ListRuns(LibraryDb& db, const RunFilter& filter = {});
std::optional<LibraryRun> FindRun(LibraryDb& db, const QString& key);

// Gives the runs to the pack (none: to no pack). False when one is not in
// the library; nothing changes then.
bool AssignRuns(LibraryDb& db, const QStringList& keys, std::optional<qint64> packId);
bool SetRunNote(LibraryDb& db, const QString& key, const QString& note);

// Moves the run's file into GRA/deleted/ and takes it out of the list; what
// was said of it stays in the database.
bool DeleteRun(LibraryDb& db, const QString& key);

// A run begins: it takes its channel's current pack (Settings.Pack), the
// charger's runs only. The program and qvctl call it from the host's
// runStarted.
void LibraryRunStarted(int channel, const QString& path);
// A run ended: its figures go into the library at once (host's runEnded).
void LibraryRunEnded(int channel, const QString& path);

}  // namespace qv
