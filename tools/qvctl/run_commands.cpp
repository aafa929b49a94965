/*
 * Runs the qvctl "summary" and "export" commands. Each checks its arguments and then loads the run
 * through loadRun, which prints load errors and warnings on stderr and picks the exit code.
 * summary condenses the series with SummarizeRun and prints it either as aligned text or as one
 * line of compact JSON. export reloads the file with its rate columns as written and saves them as
 * CSV. Bad arguments return kExitUsage, and a file that cannot be read or written returns
 * kExitFile.
 */
#include "tools/qvctl/run_commands.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cstdio>
#include <optional>

#include "acquisition/run_analysis.h"
#include "acquisition/run_export.h"
#include "acquisition/run_file.h"
#include "common/text.h"
#include "tools/qvctl/device_commands.h"
#include "tools/qvctl/options.h"

using namespace qv;

namespace {

// The exit code for a file that opens but that LoadRun still rejects, kept apart from kExitFile
// for a file that cannot be read.
constexpr int kExitNoSamples = 1;

// Returns kExitUsage so that a command can end with "return usage(...)".
int usage(const char* text) {
  std::fprintf(stderr, "usage: qvctl %s\n", text);
  return kExitUsage;
}

// True only for a regular file that opens for reading. The && skips the open for a directory, and
// the file closes when the QFile goes out of scope.
bool readable(const QString& path) {
  QFile file(path);
  return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

// The run in the file, its warning said; nothing, with *exitCode and one
// line on stderr, when the file gives no sample.
std::optional<LoadedRun> loadRun(const QString& path, int* exitCode,
                                 RateColumns rates = RateColumns::Derived) {
  LoadedRun run;
  QString error;
  // On failure the run's warning, if there is one, is added in parentheses, so stderr gets a
  // single line.
  if (!LoadRun(path, &run, &error, rates)) {
    if (!run.warning().isEmpty())
      error += QStringLiteral(" (") + run.warning() + u')';
    PrintError(error);
    *exitCode = readable(path) ? kExitNoSamples : kExitFile;
    return std::nullopt;
  }
  // A load that succeeds with a warning still returns the run; the warning goes to stderr with the
  // path in front.
  if (!run.warning().isEmpty())
    PrintError(path + QStringLiteral(": ") + run.warning());
  return run;
}

// The figures under their keys, full precision.
QJsonObject jsonOf(const QList<Figure>& figures) {
  QJsonObject object;
  // A figure without a value becomes JSON null, so its key is always present. Two figures with the
  // same key leave only the later one.
  for (const Figure& figure : figures)
    object.insert(QLatin1String(figure.quantity->key),
                  figure.value ? QJsonValue(*figure.value) : QJsonValue());
  return object;
}

// Shape: the summary's figure keys, plus "phases" as an array of objects that each hold the phase
// figures and "kind". "kind" and "phases" are inserted last, so they replace any figure with the
// same key.
QByteArray summaryJson(const RunSummary& s) {
  QJsonArray phases;
  for (const RunPhase& phase : s.phases) {
    QJsonObject object = jsonOf(PhaseFigures(phase));
    object.insert(QStringLiteral("kind"), QLatin1String(PhaseKindKey(phase.kind)));
    phases.append(object);
  }
  QJsonObject object = jsonOf(SummaryFigures(s));
  object.insert(QStringLiteral("phases"), phases);
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// "0.175 Ah": the value in its unit's decimals and symbol.
QString amount(const Quantity& quantity, double value) {
  return QuantityText(quantity, value) + u' ' + quantity.unit.symbol;
}

// A label and its value, the values in one column.
QString row(const char* label, const QString& value) {
  // The label is left-justified in 12 characters and is never cut. "temperature" has 11, so every
  // value starts in column 14.
  return QStringLiteral("%1 %2").arg(QLatin1String(label), -12).arg(value);
}

// The kind is padded to 9 characters after two spaces, and each value is right-justified in 9.
// That way the header built in summaryText lines up with every phaseLine row, while a value longer
// than 9 characters pushes the later columns to the right.
QString phaseRow(const QString& kind, const QStringList& values) {
  QString text = QStringLiteral("  %1").arg(kind, -9);
  for (const QString& value : values)
    text += QStringLiteral("%1").arg(value, 9);
  return text;
}

QString phaseLine(const RunPhase& phase) {
  QStringList values;
  // Each figure's value is dereferenced without a check, so PhaseFigures has to give a value for
  // every phase figure. The columns come in PhaseFigures order under a fixed header.
  for (const Figure& figure : PhaseFigures(phase))
    values << QuantityText(*figure.quantity, *figure.value);
  return phaseRow(QLatin1String(PhaseKindKey(phase.kind)), values);
}

QStringList summaryText(const LoadedRun& run, const RunSummary& s) {
  QStringList lines{row("file", run.path)};
  // The start and channel lines appear only when the file name gave them. The channel is stored
  // from zero, so channel 0 prints as "channel 1".
  if (run.name.start)
    lines << row("start", WallClockText(*run.name.start));
  if (run.name.channel >= 0)
    lines << row("channel", QString::number(run.name.channel + 1));
  lines << row("samples", QuantityText(kSamples, s.samples))
        << row("duration", amount(kDuration, s.durationMin))
        << row("charged", amount(kChargedAh, s.chargedAh) + QStringLiteral(", ") +
                              amount(kChargedWh, s.chargedWh))
        << row("discharged", amount(kDischargedAh, s.dischargedAh) + QStringLiteral(", ") +
                                 amount(kDischargedWh, s.dischargedWh))
        << row("efficiency",
               s.efficiency ? amount(kEfficiency, *s.efficiency) : QStringLiteral("-"))
        << row("voltage",
               QStringLiteral("lowest %1, highest %2, at the end %3")
                   .arg(amount(kVoltageMin, s.voltageMin), amount(kVoltageMax, s.voltageMax),
                        amount(kVoltageEnd, s.voltageEnd)))
        << row("temperature",
               QStringLiteral("battery up to %1, heat sink up to %2")
                   .arg(amount(kTempMax, s.tempMax), amount(kHeatsinkMax, s.heatsinkMax)))
        << QStringLiteral("phases:")
        << phaseRow(QStringLiteral("kind"),
                    {QStringLiteral("from min"), QStringLiteral("to min"), QStringLiteral("Ah"),
                     QStringLiteral("Wh"), QStringLiteral("V start"), QStringLiteral("V end"),
                     QStringLiteral("T max")});
  for (const RunPhase& phase : s.phases)
    lines << phaseLine(phase);
  return lines;
}

}  // namespace

// Takes exactly one FILE, with at most one "--json" in any position. Example: ["run", "--json"]
// leaves files ["run"], json true, and 1 + 1 == 2 passes. ["--json", "--json", "run"] removes 2,
// so json is false and 1 + 0 != 3 gives usage. A leading '-' on the remaining file rejects any
// other option.
int RunSummaryCommand(const QStringList& arguments) {
  const char* kUsage = "summary FILE [--json]";
  QStringList files = arguments;
  const bool json = files.removeAll(QStringLiteral("--json")) == 1;
  if (files.size() != 1 || files[0].startsWith(u'-') || files.size() + json != arguments.size())
    return usage(kUsage);
  int exitCode = kExitOk;
  const std::optional<LoadedRun> run = loadRun(files[0], &exitCode);
  if (!run)
    return exitCode;
  const RunSummary summary = SummarizeRun(run->series());
  if (json) {
    PrintLine(QString::fromUtf8(summaryJson(summary)));
  } else {
    for (const QString& line : summaryText(*run, summary))
      PrintLine(line);
  }
  return kExitOk;
}

int RunExportCommand(const QStringList& arguments) {
  const char* kUsage = "export FILE --csv OUT";
  const qsizetype option = arguments.indexOf(QStringLiteral("--csv"));
  // Accepts "FILE --csv OUT" (option 1: file at 0, out at 2) or "--csv OUT FILE" (option 0: file
  // at 2, out at 1). Any other placement, or a count other than three, gives usage.
  if (arguments.size() != 3 || (option != 0 && option != 1))
    return usage(kUsage);
  const QString file = arguments[option == 0 ? 2 : 0];
  const QString out = arguments[option + 1];
  if (file.startsWith(u'-'))
    return usage(kUsage);
  int exitCode = kExitOk;
  // A copy of the file's figures, not the program's view of them.
  const std::optional<LoadedRun> run = loadRun(file, &exitCode, RateColumns::AsWritten);
  if (!run)
    return exitCode;
  // QLocale() is the default locale, which the CSV writer is given for its number format. A failed
  // write returns kExitFile.
  if (!WriteRunCsv(out, run->series(), run->name.start, QLocale())) {
    PrintError(QStringLiteral("cannot write ") + out);
    return kExitFile;
  }
  return kExitOk;
}
