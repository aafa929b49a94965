/*
 * Keeps the pack records and the figures drawn from their runs. Every change goes through
 * changeOrError, which runs the work inside LibraryDb::change and reduces the outcome to one
 * PackError. Checks for a taken name or for linked runs happen inside that write transaction, so
 * no other process can write between check and change. After a committed edit, the channels'
 * chosen pack in Settings follows the new name. PackHistory and ListPackFigures read live,
 * non-demo runs in start order, and FiguresOf folds them into capacity, resistance, cycles and
 * last use.
 */
#include "library/packs.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "common/clock.h"
#include "common/settings_record.h"

namespace qv {

namespace {

// The column order must match the indexes packOf reads.
const QString kPackColumns = QStringLiteral(
    "id, name, chemistry, cells, capacity_mah, in_service, note, retired FROM packs");

Pack packOf(const QSqlQuery& q) {
  Pack pack;
  pack.id = q.value(0).toLongLong();
  pack.name = q.value(1).toString();
  // When ChemistryFromName gives nothing, the pack reads as NiMH.
  pack.chemistry = ChemistryFromName(q.value(2).toString()).value_or(Chemistry::NiMH);
  pack.cells = q.value(3).toInt();
  pack.capacityMah = q.value(4).toDouble();
  pack.inService = q.value(5).toString();
  pack.note = q.value(6).toString();
  pack.retired = q.value(7).toBool();
  return pack;
}

bool isValid(const Pack& pack) {
  // The name must already be trimmed: " Pack" is refused rather than corrected.
  return !pack.name.trimmed().isEmpty() && pack.name == pack.name.trimmed() && pack.cells > 0 &&
         pack.capacityMah > 0;
}

bool nameTaken(LibraryDb& db, const QString& name, qint64 exceptId) {
  QSqlQuery q =
      db.query(QStringLiteral("SELECT id FROM packs WHERE name = ? AND id <> ?"), {name, exceptId});
  return q.next();
}

// The channels' current pack follows its new name.
void renameCurrentPack(const QString& from, const QString& to) {
  for (QString& current : Settings.Pack) {
    if (current == from)
      current = to;
  }
}

PackError changeOrError(LibraryDb& db, const std::function<PackError()>& work) {
  PackError error = PackError::None;
  const bool done = db.change([&] {
    error = work();
    return error == PackError::None;
  });
  // The work's own error wins. If the work returned None but the change still failed, e.g. at
  // COMMIT, the result is Database.
  return error != PackError::None ? error : done ? PackError::None : PackError::Database;
}

}  // namespace

QString PackErrorText(PackError error, const QString& name) {
  switch (error) {
    case PackError::None:
      return {};
    case PackError::UnknownPack:
      return QStringLiteral("Аккумулятор «%1» не найден!").arg(name);
    case PackError::DuplicateName:
      return QStringLiteral("Аккумулятор «%1» уже есть!").arg(name);
    case PackError::BadValue:
      return QStringLiteral(
                 "Для аккумулятора «%1» нужны название, число банок и ёмкость больше нуля!")
          .arg(name);
    case PackError::HasRuns:
      return QStringLiteral("У аккумулятора «%1» есть записи: его можно только списать.").arg(name);
    case PackError::Database:
      return QStringLiteral("Не удалось изменить библиотеку записей!");
  }
  return {};
}

QString IsoDateText(double days) {
  return DaysToDateTime(days).toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<Pack> FindPack(LibraryDb& db, const QString& name) {
  QSqlQuery q = db.query(
      QStringLiteral("SELECT ") + kPackColumns + QStringLiteral(" WHERE name = ?"), {name});
  if (!q.next())
    return std::nullopt;
  return packOf(q);
}

QList<Pack> ListPacks(LibraryDb& db) {
  QList<Pack> packs;
  QSqlQuery q =
      db.query(QStringLiteral("SELECT ") + kPackColumns + QStringLiteral(" ORDER BY name"));
  while (q.next())
    packs << packOf(q);
  return packs;
}

PackError AddPack(LibraryDb& db, Pack& pack) {
  if (!isValid(pack))
    return PackError::BadValue;
  // An empty date becomes today, as yyyy-MM-dd, before the transaction starts.
  if (pack.inService.isEmpty())
    pack.inService = IsoDateText(Now());
  return changeOrError(db, [&] {
    if (nameTaken(db, pack.name, 0))
      return PackError::DuplicateName;
    QSqlQuery q = db.query(
        QStringLiteral("INSERT INTO packs(name, chemistry, cells, capacity_mah, in_service, "
                       "note, retired) VALUES(?, ?, ?, ?, ?, ?, ?)"),
        {pack.name, ChemistryName(pack.chemistry), pack.cells, pack.capacityMah, pack.inService,
         pack.note, pack.retired});
    if (!q.isActive())
      return PackError::Database;
    // The new id is written back into the caller's pack.
    pack.id = q.lastInsertId().toLongLong();
    return PackError::None;
  });
}

PackError EditPack(LibraryDb& db, const Pack& pack) {
  if (!isValid(pack))
    return PackError::BadValue;
  QString oldName;
  const PackError error = changeOrError(db, [&] {
    QSqlQuery old = db.query(QStringLiteral("SELECT name FROM packs WHERE id = ?"), {pack.id});
    if (!old.next())
      return PackError::UnknownPack;
    // Kept for renaming the channels' pack after the commit; Settings is not touched if the change
    // fails.
    oldName = old.value(0).toString();
    if (nameTaken(db, pack.name, pack.id))
      return PackError::DuplicateName;
    return db.run(QStringLiteral("UPDATE packs SET name = ?, chemistry = ?, cells = ?, "
                                 "capacity_mah = ?, in_service = ?, note = ?, retired = ? "
                                 "WHERE id = ?"),
                  {pack.name, ChemistryName(pack.chemistry), pack.cells, pack.capacityMah,
                   pack.inService, pack.note, pack.retired, pack.id})
               ? PackError::None
               : PackError::Database;
  });
  if (error == PackError::None)
    renameCurrentPack(oldName, pack.name);
  return error;
}

PackError RetirePack(LibraryDb& db, const QString& name) {
  // Found by name outside the transaction; EditPack then works by id.
  std::optional<Pack> pack = FindPack(db, name);
  if (!pack)
    return PackError::UnknownPack;
  pack->retired = true;
  return EditPack(db, *pack);
}

PackError DeletePack(LibraryDb& db, const QString& name) {
  return changeOrError(db, [&] {
    const std::optional<Pack> pack = FindPack(db, name);
    if (!pack)
      return PackError::UnknownPack;
    // Runs marked deleted count too, since their rows still point at the pack.
    if (db.query(QStringLiteral("SELECT 1 FROM runs WHERE pack_id = ?"), {pack->id}).next())
      return PackError::HasRuns;
    return db.run(QStringLiteral("DELETE FROM packs WHERE id = ?"), {pack->id})
               ? PackError::None
               : PackError::Database;
  });
}

namespace {

// The text ends inside the WHERE clause, so callers append " AND ..." and ORDER BY. Column 6,
// pack_id, is read only by ListPackFigures.
const QString kHistoryColumns = QStringLiteral(
    "file, start, duration_min, discharged_ah, ir_mohm, efficiency, pack_id FROM runs "
    "WHERE pack_id IS NOT NULL AND deleted = 0 AND demo = 0");

PackHistoryPoint pointOf(const QSqlQuery& q) {
  PackHistoryPoint point;
  point.file = q.value(0).toString();
  point.start = q.value(1).toDouble();
  point.durationMin = q.value(2).toDouble();
  point.dischargedAh = q.value(3).toDouble();
  point.irMilliohm = OptionalFigure(q.value(4));
  point.efficiency = OptionalFigure(q.value(5));
  return point;
}

}  // namespace

QList<PackHistoryPoint> PackHistory(LibraryDb& db, qint64 packId) {
  QList<PackHistoryPoint> history;
  QSqlQuery q = db.query(QStringLiteral("SELECT ") + kHistoryColumns +
                             QStringLiteral(" AND pack_id = ? ORDER BY start, file"),
                         {packId});
  while (q.next())
    history << pointOf(q);
  return history;
}

PackFigures FiguresOf(const Pack& pack, const QList<PackHistoryPoint>& history) {
  PackFigures f;
  f.pack = pack;
  f.runs = static_cast<int>(history.size());
  double discharged = 0;
  for (const PackHistoryPoint& run : history) {
    discharged += run.dischargedAh;
    // The history is in start order, so the latest run that discharged at least half the rating
    // sets the capacity. Example: rated 2.0 Ah with runs of 0.5, 1.8 and 1.6 Ah gives 1.6 Ah and
    // 80 %.
    if (pack.ratedAh() > 0 && run.dischargedAh >= pack.ratedAh() / 2) {
      f.capacityAh = run.dischargedAh;
      f.capacityPercent = run.dischargedAh / pack.ratedAh() * 100;
    }
    // In the same way, the latest run that has a resistance figure sets it.
    if (run.irMilliohm)
      f.irMilliohm = run.irMilliohm;
    f.lastUse =
        std::max(f.lastUse.value_or(run.start), run.start + run.durationMin / kMinutesPerDay);
  }
  if (pack.ratedAh() > 0)
    f.cycles = discharged / pack.ratedAh();
  return f;
}

QList<PackFigures> ListPackFigures(LibraryDb& db) {
  // One query serves all packs, grouped by pack_id; a pack with no runs gets an empty history and
  // zero runs.
  QHash<qint64, QList<PackHistoryPoint>> histories;
  QSqlQuery q = db.query(QStringLiteral("SELECT ") + kHistoryColumns +
                         QStringLiteral(" ORDER BY start, file"));
  while (q.next())
    histories[q.value(6).toLongLong()] << pointOf(q);
  QList<PackFigures> figures;
  for (const Pack& pack : ListPacks(db))
    figures << FiguresOf(pack, histories.value(pack.id));
  return figures;
}

}  // namespace qv
