/*
 * Turns a run's summary into a report made of rows of text cells, then writes that report either
 * as tab-separated text or as CSV. BuildRunReport fills in the heading, a caption and value pair
 * for each of the summary's figures, the phase table's column names and one row per phase.
 * RunReportText and RunReportCsv only read the report, so one built report can be exported both
 * ways.
 */
#include "ui/runs/run_report.h"

using namespace qv;

namespace {

const QString kNone = QStringLiteral("—");

QString figureText(const Figure& figure, const QLocale& locale) {
  // A figure with no value shows as a dash rather than as a number.
  return figure.value ? QuantityText(*figure.quantity, *figure.value, locale) : kNone;
}

QStringList phaseRow(const RunPhase& phase, const QLocale& locale) {
  QStringList row{PhaseKindName(phase.kind)};
  for (const Figure& figure : PhaseFigures(phase))
    row << figureText(figure, locale);
  return row;
}

QString tabbed(const QStringList& cells) {
  return cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

// Quotes only the fields that hold the separator, a quote or a newline, and doubles each quote
// inside: a"b becomes "a""b".
QString csvField(QString text, QChar separator) {
  if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n'))
    return text;
  text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + text + u'"';
}

QString csvLine(const QStringList& cells, QChar separator) {
  QStringList fields;
  for (const QString& cell : cells)
    fields << csvField(cell, separator);
  return fields.join(separator) + QStringLiteral("\r\n");
}

}  // namespace

RunReport BuildRunReport(const QString& heading, const RunSummary& summary, const QLocale& locale) {
  RunReport report;
  report.heading = heading;
  for (const Figure& figure : SummaryFigures(summary))
    report.figures << QStringList{QuantityCaption(*figure.quantity), figureText(figure, locale)};
  report.phaseColumns = {QStringLiteral("Фаза")};
  // Any phase's figures name the columns.
  for (const Figure& figure : PhaseFigures(RunPhase()))
    report.phaseColumns << QuantityCaption(*figure.quantity);
  for (const RunPhase& phase : summary.phases)
    report.phases << phaseRow(phase, locale);
  return report;
}

QString RunReportText(const RunReport& report) {
  QString text = report.heading + QLatin1Char('\n');
  for (const QStringList& figure : report.figures)
    text += tabbed(figure);
  // An empty line separates the figures from the phase table.
  text += QLatin1Char('\n') + tabbed(report.phaseColumns);
  for (const QStringList& phase : report.phases)
    text += tabbed(phase);
  return text;
}

QByteArray RunReportCsv(const RunReport& report, const QLocale& locale) {
  // When the locale writes 3,5 for a decimal, ';' separates the fields so that numbers are not
  // split. Any other decimal point uses ','.
  const QChar separator = locale.decimalPoint() == QStringLiteral(",") ? u';' : u',';
  QString text = csvLine({report.heading}, separator);
  for (const QStringList& figure : report.figures)
    text += csvLine(figure, separator);
  text += QStringLiteral("\r\n") + csvLine(report.phaseColumns, separator);
  for (const QStringList& phase : report.phases)
    text += csvLine(phase, separator);
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
