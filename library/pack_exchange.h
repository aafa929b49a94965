#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "library/library_db.h"
#include "library/packs.h"

namespace qv {

// What the user said, to take to another program folder: the packs, and
// which run is whose and its note, by the run's file under GRA/. As JSON:
//   {"format": "qv20-packs", "version": 1,
//    "packs": [{"name", "chemistry", "cells", "capacity_mah", "in_service",
//               "note", "retired"}...],
//    "runs": [{"file", "pack" (null for none), "note"}...]}
struct RunAssignment {
  QString file;
  QString pack;  // empty for none
  QString note;

  bool operator==(const RunAssignment&) const = default;
};

struct PackExchange {
  QList<Pack> packs;  // ids are not taken along
  QList<RunAssignment> runs;
};

// A pack's own fields as JSON, as the export and qvctl write them.
QJsonObject PackJson(const Pack& pack);
QByteArray PackExchangeJson(const PackExchange& exchange);
// False, with *error saying what is wrong, for anything but a whole and
// valid exchange: known chemistries, names unique, counts and ratings above
// zero, every run's pack among the packs or none.
bool ParsePackExchange(const QByteArray& json, PackExchange* exchange, QString* error);

// The packs and every run with a pack or a note.
PackExchange ExportPacks(LibraryDb& db);

struct ImportReport {
  bool ok = false;
  int packs = 0;  // added or replaced, by name
  int runs = 0;
  QStringList unknownRuns;  // files the library does not have
};
// In one transaction: packs by name are added or replaced, the runs the
// library has take their pack and note.
ImportReport ImportPacks(LibraryDb& db, const PackExchange& exchange);

}  // namespace qv
