/*
 * Implements qvctl's commands over the run library: packs, pack, runs, assign, note, delete and
 * index. Each command splits its arguments with parseWords and rejects unknown options before
 * touching the library. It then opens the library through openLibrary, which also re-indexes the
 * run files, so every command works on current data. Results are printed as a padded table through
 * printTable or as a single line of compact JSON. Every problem is reported as one stderr line
 * through PrintError, and each command returns a kExit code that tells usage, file and library
 * failures apart.
 */
#include "tools/qvctl/library_commands.h"

#include <unistd.h>
#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <cstdio>
#include <memory>
#include <optional>

#include "acquisition/run_export.h"
#include "common/clock.h"
#include "common/settings_record.h"
#include "common/text.h"
#include "common/textfile.h"
#include "library/pack_exchange.h"
#include "library/packs.h"
#include "library/run_library.h"
#include "settings/settings.h"
#include "tools/qvctl/device_commands.h"
#include "tools/qvctl/options.h"
#include "tools/qvctl/qvctl_host.h"

using namespace qv;

namespace {

// The words of a command line: options with a value, bare options, and the
// rest in order.
struct Words {
  // Each value option maps to its value. A value option appears at most once, because parseWords
  // rejects a repeat.
  QMap<QString, QString> values;
  // The bare options that were given. A flag repeated is stored only once.
  QSet<QString> flags;
  // The remaining words, such as actions, names and files, in the order given.
  QStringList rest;
};

// A value option is taken only the first time it appears and only if a word follows it. Otherwise
// the word falls through: a repeat or a trailing value option starts with "--" and makes the whole
// parse fail. A lone "-" counts as an ordinary word and goes into rest. Any word taken as a value
// is never checked, so "--pack -" and "--note --x" are both accepted.
std::optional<Words> parseWords(const QStringList& arguments, const QStringList& valueOptions,
                                const QStringList& flagOptions) {
  Words words;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& word = arguments[i];
    if (valueOptions.contains(word) && i + 1 < arguments.size() && !words.values.contains(word))
      words.values.insert(word, arguments[++i]);
    else if (flagOptions.contains(word))
      words.flags.insert(word);
    else if (word.startsWith(QLatin1String("--")) || (word.startsWith(u'-') && word.size() > 1))
      return std::nullopt;
    else
      words.rest << word;
  }
  return words;
}

int usage(const char* text) {
  std::fprintf(stderr, "usage: qvctl %s\n", text);
  return kExitUsage;
}

// Used when the library refuses an action it understood. Such failures exit with kExitLibrary.
int refused(const QString& why) {
  PrintError(why);
  return kExitLibrary;
}

// The library open and up to date, or nothing with one line on stderr. A
// broken database set aside says so.
std::unique_ptr<LibraryDb> openLibrary(IndexReport* report = nullptr,
                                       const IndexProgress& progress = {}) {
  // Messages the host collected while the LibraryDb was being constructed, such as a broken
  // database being set aside, are printed once and then cleared.
  QStringList& messages = TheQvctlHost().messages;
  auto db = std::make_unique<LibraryDb>();
  for (const QString& message : messages)
    PrintError(message);
  messages.clear();
  if (!db->isOpen()) {
    PrintError(QStringLiteral("cannot open the run library %1: %2")
                   .arg(LibraryFilePath(), db->lastError()));
    return nullptr;
  }
  // Indexing runs every time the library is opened, so listings and lookups see the current run
  // files. Progress goes to the caller's callback, and the report is copied out only if report is
  // given.
  const IndexReport indexed = IndexRuns(*db, progress);
  if (!indexed.ok) {
    PrintError(QStringLiteral("cannot update the run library: ") + db->lastError());
    return nullptr;
  }
  if (report)
    *report = indexed;
  return db;
}

// Accepts only dates in the exact yyyy-MM-dd form and takes midnight of that day, converted with
// DateTimeToDays.
std::optional<double> dateOf(const QString& text) {
  const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
  if (!date.isValid())
    return std::nullopt;
  return DateTimeToDays(QDateTime(date, QTime(0, 0)));
}

// A missing figure prints as "-", and the unit is added only to a value that is present.
QString optionalText(const std::optional<double>& value, int decimals, const QString& unit = {}) {
  return value ? FormatFixed(*value, decimals) + unit : QStringLiteral("-");
}

QJsonValue optionalJson(const std::optional<double>& value) {
  return value ? QJsonValue(*value) : QJsonValue();
}

// A table: the columns padded to their widest cell.
void printTable(const QList<QStringList>& rows) {
  QList<qsizetype> widths;
  for (const QStringList& row : rows) {
    for (qsizetype c = 0; c < row.size(); ++c) {
      if (c >= widths.size())
        widths << 0;
      widths[c] = std::max(widths[c], row[c].size());
    }
  }
  for (const QStringList& row : rows) {
    QString line;
    for (qsizetype c = 0; c < row.size(); ++c)
      line += c + 1 < row.size() ? row[c].leftJustified(widths[c] + 2) : row[c];
    while (line.endsWith(u' '))
      line.chop(1);
    PrintLine(line);
  }
}

void printJson(const QJsonArray& array) {
  // Compact output keeps the whole array on one line.
  PrintLine(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

// --- packs ---

QJsonObject packFiguresJson(const PackFigures& f) {
  // The pack's own fields come from PackJson. Missing measurements and a missing last use become
  // JSON null.
  QJsonObject json = PackJson(f.pack);
  json.insert(QStringLiteral("runs"), f.runs);
  json.insert(QStringLiteral("cycles"), f.cycles);
  json.insert(QStringLiteral("measured_ah"), optionalJson(f.capacityAh));
  json.insert(QStringLiteral("measured_percent"), optionalJson(f.capacityPercent));
  json.insert(QStringLiteral("ir_mohm"), optionalJson(f.irMilliohm));
  json.insert(QStringLiteral("last_use"),
              f.lastUse ? QJsonValue(WallClockText(*f.lastUse)) : QJsonValue());
  return json;
}

QStringList packRow(const PackFigures& f) {
  const Pack& p = f.pack;
  // The measured capacity is stored in Ah but shown in mAh, for example 1.2 Ah prints as 1200,
  // next to the rated mAh.
  return {p.name,
          ChemistryName(p.chemistry),
          QString::number(p.cells),
          FormatFixed(p.capacityMah, 0),
          QString::number(f.runs),
          FormatFixed(f.cycles, 1),
          f.capacityAh ? FormatFixed(*f.capacityAh * 1000, 0) : QStringLiteral("-"),
          optionalText(f.capacityPercent, 0, QStringLiteral(" %")),
          optionalText(f.irMilliohm, 1),
          f.lastUse ? IsoDateText(*f.lastUse) : QStringLiteral("-"),
          p.retired ? QStringLiteral("retired") : QString()};
}

int listPacks(LibraryDb& db, bool json) {
  const QList<PackFigures> packs = ListPackFigures(db);
  if (json) {
    QJsonArray array;
    for (const PackFigures& f : packs)
      array.append(packFiguresJson(f));
    printJson(array);
    return kExitOk;
  }
  // The last header is empty. That column holds "retired" or nothing.
  QList<QStringList> rows{{QStringLiteral("pack"), QStringLiteral("kind"), QStringLiteral("cells"),
                           QStringLiteral("mAh"), QStringLiteral("runs"), QStringLiteral("cycles"),
                           QStringLiteral("holds mAh"), QStringLiteral("of rating"),
                           QStringLiteral("IR mOhm"), QStringLiteral("last use"), QString()}};
  for (const PackFigures& f : packs)
    rows << packRow(f);
  printTable(rows);
  return kExitOk;
}

int exportPacks(LibraryDb& db, const QString& file) {
  // If the file cannot be written, the command exits with kExitFile.
  if (!WriteFileSafely(file, PackExchangeJson(ExportPacks(db)))) {
    PrintError(QStringLiteral("cannot write ") + file);
    return kExitFile;
  }
  return kExitOk;
}

int importPacks(LibraryDb& db, const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    PrintError(QStringLiteral("cannot read ") + file);
    return kExitFile;
  }
  PackExchange exchange;
  QString error;
  // Unreadable exchange content is treated as a usage error and nothing is changed. A database
  // failure during import is a file error.
  if (!ParsePackExchange(in.readAll(), &exchange, &error)) {
    PrintError(file + QStringLiteral(": ") + error);
    return kExitUsage;
  }
  const ImportReport report = ImportPacks(db, exchange);
  if (!report.ok) {
    PrintError(QStringLiteral("cannot change the run library: ") + db.lastError());
    return kExitFile;
  }
  // Runs the library does not know are reported one per line but do not fail the import.
  for (const QString& run : report.unknownRuns)
    PrintError(run + QStringLiteral(": no such run in the library, left out"));
  PrintLine(QStringLiteral("imported %1 packs, %2 runs").arg(report.packs).arg(report.runs));
  return kExitOk;
}

// --- pack ---

const char* kPackUsage =
    "pack add NAME --chemistry KIND --cells N --capacity MAH [--in-service yyyy-mm-dd] "
    "[--note TEXT]\n"
    "       qvctl pack edit NAME [--name NEW] [--chemistry KIND] [--cells N] [--capacity MAH]\n"
    "                            [--in-service yyyy-mm-dd] [--note TEXT]\n"
    "       qvctl pack retire|delete NAME";

// The value options that pack add and pack edit accept.
const QStringList kPackValues{QStringLiteral("--name"),  QStringLiteral("--chemistry"),
                              QStringLiteral("--cells"), QStringLiteral("--capacity"),
                              QStringLiteral("--note"),  QStringLiteral("--in-service")};

// The values given put into the pack; false, with one line on stderr, for a
// bad one.
bool applyValues(const QMap<QString, QString>& values, Pack& pack) {
  // Values are applied in QMap key order. A bad --chemistry leaves the old chemistry in place. A
  // bad --in-service is still stored in the pack, but false is returned, so the caller never saves
  // it.
  for (auto it = values.begin(); it != values.end(); ++it) {
    const QString& option = it.key();
    const QString& value = it.value();
    bool ok = true;
    if (option == QLatin1String("--name")) {
      pack.name = value;
    } else if (option == QLatin1String("--chemistry")) {
      const std::optional<Chemistry> kind = ChemistryFromName(value);
      ok = kind.has_value();
      pack.chemistry = kind.value_or(pack.chemistry);
    } else if (option == QLatin1String("--cells")) {
      pack.cells = value.toInt(&ok);
      ok = ok && pack.cells > 0;
    } else if (option == QLatin1String("--capacity")) {
      pack.capacityMah = value.toDouble(&ok);
      ok = ok && pack.capacityMah > 0;
    } else if (option == QLatin1String("--in-service")) {
      ok = dateOf(value).has_value();
      pack.inService = value;
    } else if (option == QLatin1String("--note")) {
      pack.note = value;
    }
    if (!ok) {
      PrintError(option == QLatin1String("--chemistry")
                     ? QStringLiteral("--chemistry takes one of ") +
                           ChemistryNames().join(QStringLiteral(", "))
                     : QStringLiteral("bad value for %1: %2").arg(option, value));
      return false;
    }
  }
  return true;
}

// Maps a library result to an exit code: a bad value is a usage error, a database failure is a
// file error, and anything else is kExitLibrary.
int packResult(PackError error, const QString& name) {
  if (error == PackError::None)
    return kExitOk;
  PrintError(PackErrorText(error, name));
  return error == PackError::BadValue   ? kExitUsage
         : error == PackError::Database ? kExitFile
                                        : kExitLibrary;
}

// The name comes from the positional word, so --name is refused here. Chemistry, cells and
// capacity are all required.
int addPack(LibraryDb& db, const Words& words) {
  const QString& name = words.rest[1];
  if (!words.values.contains(QStringLiteral("--chemistry")) ||
      !words.values.contains(QStringLiteral("--cells")) ||
      !words.values.contains(QStringLiteral("--capacity")) ||
      words.values.contains(QStringLiteral("--name")))
    return usage(kPackUsage);
  Pack pack;
  pack.name = name;
  if (!applyValues(words.values, pack))
    return kExitUsage;
  return packResult(AddPack(db, pack), name);
}

int editPack(LibraryDb& db, const Words& words) {
  const QString& name = words.rest[1];
  std::optional<Pack> pack = FindPack(db, name);
  // An unknown name is reported through packResult, exactly as the library would report it.
  if (!pack)
    return packResult(PackError::UnknownPack, name);
  if (!applyValues(words.values, *pack))
    return kExitUsage;
  // The error text uses the pack's new name, since the edit may have renamed it.
  const int code = packResult(EditPack(db, *pack), pack->name);
  // A new name is also the channels' current pack's.
  if (code == kExitOk && pack->name != name && !SaveSettings()) {
    PrintError(QStringLiteral("cannot write ") + SettingsFilePath());
    return kExitFile;
  }
  return code;
}

// --- runs ---

QJsonObject runJson(const LibraryRun& r) {
  return {
      {QStringLiteral("file"), r.file},
      {QStringLiteral("demo"), r.demo},
      {QStringLiteral("channel"), r.channel >= 0 ? QJsonValue(r.channel + 1) : QJsonValue()},
      {QStringLiteral("start"), WallClockText(r.start)},
      {QStringLiteral("duration_min"), r.durationMin},
      {QStringLiteral("samples"), r.samples},
      {QStringLiteral("charged_ah"), r.chargedAh},
      {QStringLiteral("discharged_ah"), r.dischargedAh},
      {QStringLiteral("charged_wh"), r.chargedWh},
      {QStringLiteral("discharged_wh"), r.dischargedWh},
      {QStringLiteral("efficiency"), optionalJson(r.efficiency)},
      {QStringLiteral("voltage_max"), r.voltageMax},
      {QStringLiteral("temp_max"), r.tempMax},
      {QStringLiteral("ir_mohm"), optionalJson(r.irMilliohm)},
      {QStringLiteral("pack"), r.packId ? QJsonValue(r.packName) : QJsonValue()},
      {QStringLiteral("note"), r.note},
      {QStringLiteral("warning"), r.warning},
      {QStringLiteral("missing"), r.missing},
  };
}

QStringList runRow(const LibraryRun& r) {
  // A missing file replaces the warning in the remark. A note is appended after "; ", or stands
  // alone when there is no warning.
  QString remark = r.missing ? QStringLiteral("file missing") : r.warning;
  if (!r.note.isEmpty())
    remark = remark.isEmpty() ? r.note : remark + QStringLiteral("; ") + r.note;
  return {r.file,
          r.channel >= 0 ? QString::number(r.channel + 1) : QStringLiteral("-"),
          WallClockText(r.start),
          FormatFixed(r.durationMin, 1),
          FormatFixed(r.chargedAh, 3),
          FormatFixed(r.dischargedAh, 3),
          r.efficiency ? FormatFixed(*r.efficiency * 100, 1) + QStringLiteral(" %")
                       : QStringLiteral("-"),
          optionalText(r.irMilliohm, 1),
          r.packName.isEmpty() ? QStringLiteral("-") : r.packName,
          remark};
}

// The keys of the files given; an empty list, with one line on stderr, when
// one is not a run of the library.
QStringList runKeys(LibraryDb& db, const QStringList& files) {
  // All or nothing: the first file that has no key, or is not in the library, aborts the whole
  // list with an empty result.
  QStringList keys;
  for (const QString& file : files) {
    const QString key = RunKey(file);
    if (key.isEmpty() || !FindRun(db, key)) {
      PrintError(file + QStringLiteral(": not a run in the library"));
      return {};
    }
    keys << key;
  }
  return keys;
}

// On a terminal only: one update per percent.
class IndexMeter {
 public:
  // Progress is printed only on a terminal and only when the whole percent changes. Integer
  // division makes 37 of 120 show as 30%. "\r" rewrites the same line, and the last update ends it
  // with a newline. A total of 0 prints nothing.
  void operator()(int done, int total) {
    if (!isatty(STDERR_FILENO) || total == 0)
      return;
    const int percent = done * 100 / total;
    if (percent != shown_)
      std::fprintf(stderr, "\rindex: %3d%%%s", shown_ = percent, done == total ? "\n" : "");
  }

 private:
  // Starts at -1 so the first call always prints, even at 0%.
  int shown_ = -1;
};

}  // namespace

int RunPacksCommand(const QStringList& arguments) {
  const char* kUsage = "packs [--json] | --export FILE | --import FILE";
  const std::optional<Words> words =
      parseWords(arguments, {QStringLiteral("--export"), QStringLiteral("--import")},
                 {QStringLiteral("--json")});
  // No positional words are allowed, and at most one of --json, --export and --import may be
  // given.
  if (!words || !words->rest.isEmpty() || words->values.size() + words->flags.size() > 1)
    return usage(kUsage);
  const std::unique_ptr<LibraryDb> db = openLibrary();
  if (!db)
    return kExitFile;
  if (words->values.contains(QStringLiteral("--export")))
    return exportPacks(*db, words->values.value(QStringLiteral("--export")));
  if (words->values.contains(QStringLiteral("--import")))
    return importPacks(*db, words->values.value(QStringLiteral("--import")));
  return listPacks(*db, words->flags.contains(QStringLiteral("--json")));
}

// retire and delete take only a name and no value options. add and edit take the name plus options
// from kPackValues.
int RunPackCommand(const QStringList& arguments) {
  const std::optional<Words> words = parseWords(arguments, kPackValues, {});
  if (!words || words->rest.size() != 2)
    return usage(kPackUsage);
  const QString& action = words->rest[0];
  const QString& name = words->rest[1];
  const bool bare = words->values.isEmpty();
  const bool add = action == QLatin1String("add");
  const bool edit = action == QLatin1String("edit");
  if (!add && !edit &&
      !((action == QLatin1String("retire") || action == QLatin1String("delete")) && bare))
    return usage(kPackUsage);
  const std::unique_ptr<LibraryDb> db = openLibrary();
  if (!db)
    return kExitFile;
  if (add)
    return addPack(*db, *words);
  if (edit)
    return editPack(*db, *words);
  if (action == QLatin1String("retire"))
    return packResult(RetirePack(*db, name), name);
  return packResult(DeletePack(*db, name), name);
}

int RunRunsCommand(const QStringList& arguments, bool demo) {
  const char* kUsage = "runs [--pack NAME] [--channel 1|2] [--since yyyy-mm-dd] [--json]";
  const std::optional<Words> words = parseWords(
      arguments, {QStringLiteral("--pack"), QStringLiteral("--channel"), QStringLiteral("--since")},
      {QStringLiteral("--json")});
  if (!words || !words->rest.isEmpty())
    return usage(kUsage);
  RunFilter filter;
  filter.demo = demo;
  // The user's channel 1 or 2 becomes the stored 0 or 1. Any other value is a usage error.
  if (words->values.contains(QStringLiteral("--channel"))) {
    const QString channel = words->values.value(QStringLiteral("--channel"));
    if (channel != QLatin1String("1") && channel != QLatin1String("2"))
      return usage(kUsage);
    filter.channel = channel.toInt() - 1;
  }
  if (words->values.contains(QStringLiteral("--since"))) {
    // A --since value that is not a valid yyyy-MM-dd date is a usage error.
    filter.since = dateOf(words->values.value(QStringLiteral("--since")));
    if (!filter.since)
      return usage(kUsage);
  }
  const std::unique_ptr<LibraryDb> db = openLibrary();
  if (!db)
    return kExitFile;
  // The pack name can only be resolved once the library is open, so an unknown name fails after
  // opening.
  if (words->values.contains(QStringLiteral("--pack"))) {
    const QString name = words->values.value(QStringLiteral("--pack"));
    const std::optional<Pack> pack = FindPack(*db, name);
    if (!pack)
      return packResult(PackError::UnknownPack, name);
    filter.packId = pack->id;
  }
  const QList<LibraryRun> runs = ListRuns(*db, filter);
  if (words->flags.contains(QStringLiteral("--json"))) {
    QJsonArray array;
    for (const LibraryRun& run : runs)
      array.append(runJson(run));
    printJson(array);
    return kExitOk;
  }
  QList<QStringList> rows{{QStringLiteral("file"), QStringLiteral("ch"), QStringLiteral("start"),
                           QStringLiteral("min"), QStringLiteral("charged Ah"),
                           QStringLiteral("discharged Ah"), QStringLiteral("efficiency"),
                           QStringLiteral("IR mOhm"), QStringLiteral("pack"), QString()}};
  for (const LibraryRun& run : runs)
    rows << runRow(run);
  printTable(rows);
  return kExitOk;
}

int RunAssignCommand(const QStringList& arguments) {
  const char* kUsage = "assign --pack NAME|- FILE...";
  const std::optional<Words> words = parseWords(arguments, {QStringLiteral("--pack")}, {});
  if (!words || words->rest.isEmpty() || !words->values.contains(QStringLiteral("--pack")))
    return usage(kUsage);
  const std::unique_ptr<LibraryDb> db = openLibrary();
  if (!db)
    return kExitFile;
  // "-" leaves packId empty, which AssignRuns receives as no pack.
  const QString name = words->values.value(QStringLiteral("--pack"));
  std::optional<qint64> packId;
  if (name != QLatin1String("-")) {
    const std::optional<Pack> pack = FindPack(*db, name);
    if (!pack)
      return packResult(PackError::UnknownPack, name);
    packId = pack->id;
  }
  const QStringList keys = runKeys(*db, words->rest);
  if (keys.isEmpty())
    return kExitLibrary;
  // When AssignRuns returns false, the command reports that demo runs cannot take a pack.
  if (!AssignRuns(*db, keys, packId))
    return refused(QStringLiteral("a demo run takes no pack"));
  return kExitOk;
}

int RunNoteCommand(const QStringList& arguments) {
  // Exactly a file and a text are required. A file word starting with "-" is taken as a misplaced
  // option.
  if (arguments.size() != 2 || arguments[0].startsWith(u'-'))
    return usage("note FILE TEXT");
  const std::unique_ptr<LibraryDb> db = openLibrary();
  if (!db)
    return kExitFile;
  const QStringList keys = runKeys(*db, {arguments[0]});
  if (keys.isEmpty())
    return kExitLibrary;
  if (!SetRunNote(*db, keys[0], arguments[1])) {
    PrintError(QStringLiteral("cannot change the run library: ") + db->lastError());
    return kExitFile;
  }
  return kExitOk;
}

int RunDeleteCommand(const QStringList& arguments) {
  if (arguments.isEmpty() || arguments[0].startsWith(u'-'))
    return usage("delete FILE...");
  const std::unique_ptr<LibraryDb> db = openLibrary();
  if (!db)
    return kExitFile;
  const QStringList keys = runKeys(*db, arguments);
  if (keys.isEmpty())
    return kExitLibrary;
  // Stops at the first run that cannot be moved. Runs moved before it stay moved.
  for (const QString& key : keys) {
    if (!DeleteRun(*db, key)) {
      PrintError(QStringLiteral("cannot move %1 into GRA/deleted/").arg(key));
      return kExitFile;
    }
  }
  return kExitOk;
}

int RunIndexCommand(const QStringList& arguments) {
  if (!arguments.isEmpty())
    return usage("index");
  IndexReport report;
  IndexMeter meter;
  // std::ref passes the meter itself rather than a copy, so its last shown percent carries over
  // between progress calls.
  const std::unique_ptr<LibraryDb> db = openLibrary(&report, std::ref(meter));
  if (!db)
    return kExitFile;
  for (const QString& file : report.indexed) {
    const std::optional<LibraryRun> run = FindRun(*db, file);
    // Each file read during indexing is printed, followed by its warning if the library stored
    // one.
    PrintLine(run && !run->warning.isEmpty() ? file + QStringLiteral(": ") + run->warning : file);
  }
  PrintLine(QStringLiteral("index: %1 read (%2 with a warning), %3 unchanged, %4 gone")
                .arg(report.indexed.size())
                .arg(report.unreadable.size())
                .arg(report.unchanged)
                .arg(report.missing));
  return kExitOk;
}
