#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "common/chemistry.h"
#include "library/library_db.h"

namespace qv {

struct Pack {
  qint64 id = 0;
  QString name;  // unique
  Chemistry chemistry = Chemistry::NiMH;
  int cells = 1;           // in series
  double capacityMah = 0;  // rated
  QString inService;       // yyyy-mm-dd
  QString note;
  bool retired = false;

  double ratedAh() const { return capacityMah / 1000; }
  bool operator==(const Pack&) const = default;
};

enum class PackError { None, UnknownPack, DuplicateName, BadValue, HasRuns, Database };

// The message the windows show for the error about the pack NAME.
QString PackErrorText(PackError error, const QString& name);

// "yyyy-mm-dd" of a date-time in days.
QString IsoDateText(double days);

std::optional<Pack> FindPack(LibraryDb& db, const QString& name);
// Every pack by name, the retired too.
QList<Pack> ListPacks(LibraryDb& db);

// A new pack, its id set; in service today unless said.
PackError AddPack(LibraryDb& db, Pack& pack);
// Replaces what is kept of pack.id; a new name is also the channels' current
// pack's (Settings.Pack) where it was the old one.
PackError EditPack(LibraryDb& db, const Pack& pack);
PackError RetirePack(LibraryDb& db, const QString& name);
// Only a pack without runs; one with runs is retired instead.
PackError DeletePack(LibraryDb& db, const QString& name);

// A run of a pack as its history shows it, the oldest first.
struct PackHistoryPoint {
  QString file;
  double start = 0;  // days
  double durationMin = 0;
  double dischargedAh = 0;
  std::optional<double> irMilliohm;
  std::optional<double> efficiency;
};
// The pack's runs over time, for the charts; the demo charger's never.
QList<PackHistoryPoint> PackHistory(LibraryDb& db, qint64 packId);

// What a pack's runs tell of its age.
struct PackFigures {
  Pack pack;
  int runs = 0;
  // Equivalent full cycles: all its runs discharged over its rating.
  double cycles = 0;
  // What its latest run that discharged at least half the rating took out.
  std::optional<double> capacityAh;
  std::optional<double> capacityPercent;  // of the rating
  std::optional<double> irMilliohm;       // of its latest run that has one
  std::optional<double> lastUse;          // the latest run's end, in days
};
PackFigures FiguresOf(const Pack& pack, const QList<PackHistoryPoint>& history);
// Every pack's figures, by name.
QList<PackFigures> ListPackFigures(LibraryDb& db);

}  // namespace qv
