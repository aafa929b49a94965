// The packs' import on arbitrary bytes: a list is taken whole or refused with
// a reason; what is taken holds only valid packs, unique names and runs of
// listed packs, and is written and read back unchanged. On a sample of the
// inputs it is also imported into a database and exported again, every pack
// there as it was read. Input: the JSON file.
#include <QFile>

#include "library/pack_exchange.h"
#include "library/run_library.h"
#include "tests/fuzz/fuzz_support.h"

using namespace qv;

namespace {

void checkTaken(const PackExchange& exchange) {
  QStringList names;
  for (const Pack& pack : exchange.packs) {
    fuzzCheck(!pack.name.isEmpty() && pack.name == pack.name.trimmed(),
              "a pack has a name without blanks around it");
    fuzzCheck(pack.cells > 0 && pack.capacityMah > 0, "a pack has cells and a rating");
    fuzzCheck(!names.contains(pack.name), "no name is taken twice");
    names << pack.name;
  }
  for (const RunAssignment& run : exchange.runs) {
    fuzzCheck(!run.file.isEmpty(), "a run names its file");
    fuzzCheck(run.pack.isEmpty() || names.contains(run.pack), "a run's pack is listed");
  }
}

void checkRoundTrip(const PackExchange& exchange) {
  PackExchange again;
  QString error;
  fuzzCheck(ParsePackExchange(PackExchangeJson(exchange), &again, &error),
            "what is written reads back");
  fuzzCheck(again.packs == exchange.packs && again.runs == exchange.runs,
            "what is written reads back unchanged");
}

// Into a new database: the packs come out as they went in.
void checkImport(const PackExchange& exchange) {
  for (const char* side : {"", "-wal", "-shm"})
    QFile::remove(LibraryFilePath() + QLatin1String(side));
  LibraryDb db;
  fuzzCheck(db.isOpen(), "a new library opens");
  const ImportReport report = ImportPacks(db, exchange);
  fuzzCheck(report.ok, "a list that was read imports");
  fuzzCheck(report.unknownRuns.size() == exchange.runs.size(), "an empty library has no runs");
  QList<Pack> imported = ExportPacks(db).packs;
  fuzzCheck(imported.size() == exchange.packs.size(), "every pack is imported");
  for (Pack& pack : imported) {
    pack.id = 0;
    fuzzCheck(exchange.packs.contains(pack), "every pack comes out as it went in");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUpFuzzProgramFolder();
  const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  PackExchange exchange;
  QString error;
  const bool taken = ParsePackExchange(json, &exchange, &error);
  fuzzCheck(taken == error.isEmpty(), "a refusal says why, and only a refusal");
  if (!taken) {
    fuzzCheck(exchange.packs.isEmpty() && exchange.runs.isEmpty(),
              "a refused list is not half read");
    return 0;
  }
  checkTaken(exchange);
  checkRoundTrip(exchange);
  if (isSampled(data, size))
    checkImport(exchange);
  return 0;
}
