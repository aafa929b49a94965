/*
 * Writes the user's packs and run assignments as JSON, reads them back and applies them to a
 * library. The export lists the packs and each live run with a pack or a note. ParsePackExchange
 * checks a whole document through the Fields reader and keeps only the first fault in *error.
 * ImportPacks then, in one transaction, adds or replaces the packs by name and points runs, found
 * by file, at their ids.
 */
#include "library/pack_exchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace qv {

namespace {

// Checked on read: any other format text or version refuses the whole document.
const QString kFormat = QStringLiteral("qv20-packs");
constexpr int kVersion = 1;

QJsonObject runJson(const RunAssignment& r) {
  return {
      {QStringLiteral("file"), r.file},
      {QStringLiteral("pack"), r.pack.isEmpty() ? QJsonValue() : QJsonValue(r.pack)},
      {QStringLiteral("note"), r.note},
  };
}

// The reader of one JSON object that remembers the first thing wrong.
class Fields {
 public:
  // All Fields objects of one parse share the same *error, so once any field has failed, ok()
  // stays false for the rest.
  Fields(const QJsonObject& object, QString where, QString* error)
      : object_(object), where_(std::move(where)), error_(error) {}

  QString text(const char* key, bool required) {
    const QJsonValue value = object_.value(QLatin1String(key));
    if (value.isString())
      return value.toString();
    // An optional text that is absent or null reads as empty; any other non-text value, such as a
    // number, still fails.
    if (required || !(value.isUndefined() || value.isNull()))
      fail(key, "a text");
    return {};
  }
  double number(const char* key) {
    const QJsonValue value = object_.value(QLatin1String(key));
    // Absent, non-number, zero, negative and infinite values all fail. The value is still
    // returned, and the caller relies on ok().
    if (!value.isDouble() || !(value.toDouble() > 0) || !std::isfinite(value.toDouble()))
      fail(key, "a number above zero");
    return value.toDouble();
  }
  bool flag(const char* key) {
    const QJsonValue value = object_.value(QLatin1String(key));
    if (!value.isBool() && !value.isUndefined())
      fail(key, "true or false");
    return value.toBool();
  }
  void fail(const char* key, const char* wanted) {
    if (error_->isEmpty())
      *error_ = QStringLiteral("%1: \"%2\" must be %3")
                    .arg(where_, QLatin1String(key), QLatin1String(wanted));
  }
  bool ok() const { return error_->isEmpty(); }

 private:
  QJsonObject object_;
  QString where_;
  QString* error_;
};

bool parsePack(const QJsonValue& value, int index, Pack* pack, QString* error) {
  Fields f(value.toObject(), QStringLiteral("pack %1").arg(index + 1), error);
  // A non-object reads as an empty object, so every later field fails too, but only this first
  // message is kept, e.g. pack 3: "pack" must be an object.
  if (!value.isObject())
    f.fail("pack", "an object");
  // Blanks at either end are dropped, so "A " and "A" are the same name in the duplicate check.
  pack->name = f.text("name", true).trimmed();
  if (pack->name.isEmpty())
    f.fail("name", "a text that is not blank");
  const std::optional<Chemistry> kind = ChemistryFromName(f.text("chemistry", true));
  if (!kind)
    f.fail("chemistry", qPrintable(ChemistryNames().join(u'|')));
  // Only a placeholder: with no kind, ok() is already false.
  pack->chemistry = kind.value_or(Chemistry::NiMH);
  const double cells = f.number("cells");
  // cells has already passed > 0; 3.5 fails the whole-number test and 1001 fails the limit.
  if (cells != std::floor(cells) || cells > 1000)
    f.fail("cells", "a whole number up to 1000");
  // Converted only while every check so far has held, so a failed value is never cast; otherwise
  // it becomes 0.
  pack->cells = f.ok() ? static_cast<int>(cells) : 0;
  pack->capacityMah = f.number("capacity_mah");
  pack->inService = f.text("in_service", false);
  pack->note = f.text("note", false);
  pack->retired = f.flag("retired");
  return f.ok();
}

bool parseRun(const QJsonValue& value, int index, RunAssignment* run, QString* error) {
  Fields f(value.toObject(), QStringLiteral("run %1").arg(index + 1), error);
  if (!value.isObject())
    f.fail("run", "an object");
  run->file = f.text("file", true);
  if (run->file.isEmpty())
    f.fail("file", "a file name");
  run->pack = f.text("pack", false);
  run->note = f.text("note", false);
  return f.ok();
}

bool parseExchange(const QByteArray& json, PackExchange* exchange, QString* error) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  const QJsonObject object = document.object();
  if (!document.isObject()) {
    *error = QStringLiteral("not a JSON object: ") + parseError.errorString();
    return false;
  }
  // A missing version reads as 0, so it fails like a wrong one.
  if (object.value(QStringLiteral("format")).toString() != kFormat ||
      object.value(QStringLiteral("version")).toInt() != kVersion) {
    *error = QStringLiteral("not a pack list of version %1").arg(kVersion);
    return false;
  }
  // A missing "packs" or "runs" reads as an empty array, so a document with neither list is
  // accepted.
  const QJsonArray packs = object.value(QStringLiteral("packs")).toArray();
  QSet<QString> names;
  for (int i = 0; i < packs.size(); ++i) {
    Pack pack;
    if (!parsePack(packs[i], i, &pack, error))
      return false;
    if (names.contains(pack.name)) {
      *error = QStringLiteral("pack \"%1\" is there twice").arg(pack.name);
      return false;
    }
    names.insert(pack.name);
    exchange->packs << pack;
  }
  const QJsonArray runs = object.value(QStringLiteral("runs")).toArray();
  for (int i = 0; i < runs.size(); ++i) {
    RunAssignment run;
    if (!parseRun(runs[i], i, &run, error))
      return false;
    // A run may only name a pack from the same document, which ImportPacks relies on for its id
    // lookup.
    if (!run.pack.isEmpty() && !names.contains(run.pack)) {
      *error = QStringLiteral("run %1: pack \"%2\" is not in the list").arg(i + 1).arg(run.pack);
      return false;
    }
    exchange->runs << run;
  }
  return true;
}

}  // namespace

QJsonObject PackJson(const Pack& p) {
  return {
      {QStringLiteral("name"), p.name},
      {QStringLiteral("chemistry"), ChemistryName(p.chemistry)},
      {QStringLiteral("cells"), p.cells},
      {QStringLiteral("capacity_mah"), p.capacityMah},
      {QStringLiteral("in_service"), p.inService},
      {QStringLiteral("note"), p.note},
      {QStringLiteral("retired"), p.retired},
  };
}

QByteArray PackExchangeJson(const PackExchange& exchange) {
  QJsonArray packs;
  for (const Pack& pack : exchange.packs)
    packs.append(PackJson(pack));
  QJsonArray runs;
  for (const RunAssignment& run : exchange.runs)
    runs.append(runJson(run));
  const QJsonObject object{
      {QStringLiteral("format"), kFormat},
      {QStringLiteral("version"), kVersion},
      {QStringLiteral("packs"), packs},
      {QStringLiteral("runs"), runs},
  };
  return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

bool ParsePackExchange(const QByteArray& json, PackExchange* exchange, QString* error) {
  *exchange = {};
  error->clear();
  // Read whole or not at all.
  PackExchange read;
  if (!parseExchange(json, &read, error))
    return false;
  *exchange = std::move(read);
  return true;
}

PackExchange ExportPacks(LibraryDb& db) {
  PackExchange exchange;
  exchange.packs = ListPacks(db);
  // The LEFT JOIN keeps runs that have a note but no pack; their null name reads as empty text and
  // is written as JSON null. Deleted runs are left out.
  QSqlQuery q = db.query(QStringLiteral(
      "SELECT r.file, p.name, r.note FROM runs r LEFT JOIN packs p ON p.id = r.pack_id "
      "WHERE r.deleted = 0 AND (r.pack_id IS NOT NULL OR r.note <> '') ORDER BY r.file"));
  while (q.next())
    exchange.runs << RunAssignment{q.value(0).toString(), q.value(1).toString(),
                                   q.value(2).toString()};
  return exchange;
}

namespace {

// The pack's id, added or replaced by name.
std::optional<qint64> putPack(LibraryDb& db, const Pack& pack) {
  const QVariantList values{ChemistryName(pack.chemistry),
                            pack.cells,
                            pack.capacityMah,
                            pack.inService,
                            pack.note,
                            pack.retired,
                            pack.name};
  // When the name is already there, the row keeps its id, and so its runs, and only the other
  // fields change.
  if (!db.run(QStringLiteral("INSERT INTO packs(chemistry, cells, capacity_mah, in_service, note, "
                             "retired, name) VALUES(?, ?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT(name) DO UPDATE SET chemistry = excluded.chemistry, "
                             "cells = excluded.cells, capacity_mah = excluded.capacity_mah, "
                             "in_service = excluded.in_service, note = excluded.note, "
                             "retired = excluded.retired"),
              values))
    return std::nullopt;
  // Looked up by name in both cases, since an update produces no new insert id.
  QSqlQuery id = db.query(QStringLiteral("SELECT id FROM packs WHERE name = ?"), {pack.name});
  return id.next() ? std::optional<qint64>(id.value(0).toLongLong()) : std::nullopt;
}

}  // namespace

ImportReport ImportPacks(LibraryDb& db, const PackExchange& exchange) {
  ImportReport report;
  // Any failed statement rolls back every pack and run change made before it.
  report.ok = db.change([&] {
    QHash<QString, qint64> ids;
    for (const Pack& pack : exchange.packs) {
      const std::optional<qint64> id = putPack(db, pack);
      if (!id)
        return false;
      ids.insert(pack.name, *id);
    }
    for (const RunAssignment& run : exchange.runs) {
      // ids holds each pack just written. This relies on the run's pack being among
      // exchange.packs, as ParsePackExchange checks; a name that is not there gives 0 from
      // QHash::value.
      const QVariant pack = run.pack.isEmpty() ? QVariant() : QVariant(ids.value(run.pack));
      QSqlQuery q = db.query(
          QStringLiteral("UPDATE runs SET pack_id = ?, note = ? WHERE file = ? AND deleted = 0"),
          {pack, run.note, run.file});
      if (!q.isActive())
        return false;
      // file is UNIQUE, so at most one row matches; a deleted run or a file unknown here goes to
      // unknownRuns without failing the import.
      if (q.numRowsAffected() == 1)
        ++report.runs;
      else
        report.unknownRuns << run.file;
    }
    report.packs = static_cast<int>(exchange.packs.size());
    return true;
  });
  return report;
}

}  // namespace qv
