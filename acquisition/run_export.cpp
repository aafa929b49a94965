/*
 * Writes a run's samples as CSV text for spreadsheets. The text has a heading row, then one row
 * per sample with the wall-clock time when the run's start is known, the minutes and the other ten
 * log fields. The separator and decimal mark follow the locale. The text starts with the UTF-8
 * byte order mark and is written through WriteFileSafely.
 */
#include "acquisition/run_export.h"

#include "acquisition/run_analysis.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/textfile.h"

namespace qv {

namespace {

constexpr int kValueDecimals = 4;

// The columns after the date-time, in the order of a log line.
QStringList headings() {
  const QString& deg = kDegreesCelsius;
  const QStringList all = {
      QStringLiteral("Время (мин)"),
      QStringLiteral("I (А)"),
      QStringLiteral("V (В)"),
      "T (" + deg + ')',
      "Tc (" + deg + ')',
      QStringLiteral("E (Ач)"),
      QStringLiteral("P (Вт)"),
      QStringLiteral("R (Ом)"),
      QStringLiteral("dI/dt (А/с)"),
      QStringLiteral("dV/dt (В/с)"),
      "dT/dt (" + deg + "/с)",
  };
  // RunCsv writes the time and then fields 1 to kLogFields - 1 in each row, so this list must have
  // exactly one heading per field.
  Q_ASSERT(all.size() == kLogFields);
  return all;
}

struct CsvStyle {
  QChar separator;
  QChar decimal;
};

CsvStyle styleFor(const QLocale& locale) {
  // A comma as decimal point would clash with a comma separator, so such locales get semicolons
  // between fields.
  return locale.decimalPoint() == QStringLiteral(",") ? CsvStyle{u';', u','} : CsvStyle{u',', u'.'};
}

QString number(double value, int decimals, QChar decimal) {
  QString text = QString::number(value, 'f', decimals);
  if (decimal != u'.')
    text.replace(u'.', decimal);
  return text;
}

}  // namespace

QString WallClockText(double days) {
  return DaysToDateTime(days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QByteArray RunCsv(const RunSeries& run, std::optional<double> start, const QLocale& locale) {
  const CsvStyle style = styleFor(locale);
  QString text = QStringLiteral("Дата и время");
  for (const QString& heading : headings())
    text += style.separator + heading;
  text += QStringLiteral("\r\n");
  for (int k = 0; k < run.count; ++k) {
    // Without a known start the date-time cell stays empty, but the separator below is still
    // written, so the columns stay under their headings.
    if (start)
      text += WallClockText(*start + run[kTimeField][k] / kMinutesPerDay);
    // Minutes keep the two decimals of the log; every other field gets kValueDecimals.
    text += style.separator + number(run[kTimeField][k], kMinutes.decimals, style.decimal);
    for (int field = 1; field < kLogFields; ++field)
      text += style.separator + number(run[field][k], kValueDecimals, style.decimal);
    text += QStringLiteral("\r\n");
  }
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool WriteRunCsv(const QString& path, const RunSeries& run, std::optional<double> start,
                 const QLocale& locale) {
  return WriteFileSafely(path, RunCsv(run, start, locale));
}

}  // namespace qv
