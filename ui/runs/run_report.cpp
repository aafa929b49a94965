#include "ui/runs/run_report.h"

#include "common/messages.h"

using namespace qv;

namespace {

// Decimals: minutes and temperatures to a tenth, energy to a hundredth,
// charge and voltage to a thousandth.
constexpr int kMinuteDecimals = 1;
constexpr int kAhDecimals = 3;
constexpr int kWhDecimals = 2;
constexpr int kVoltDecimals = 3;
constexpr int kTempDecimals = 1;
constexpr int kPercentDecimals = 1;

const QString kNone = QStringLiteral("—");
const QString kVoltageEnd = QStringLiteral("Напряжение в конце (В)");

// "(unit)" after a caption; energy in Втч, written like the charts' Ач.
QString energy(const char* caption) {
  return QString::fromUtf8(caption) + QStringLiteral(" (Втч)");
}
QString degrees(const char* caption) {
  return QString::fromUtf8(caption) + QStringLiteral(" (") + kDegreesCelsius + u')';
}

class Numbers {
 public:
  explicit Numbers(QLocale locale) : locale_(std::move(locale)) {
    locale_.setNumberOptions(locale_.numberOptions() | QLocale::OmitGroupSeparator);
  }
  QString operator()(double value, int decimals) const {
    return locale_.toString(value, 'f', decimals);
  }
  QString operator()(int value) const { return locale_.toString(value); }

 private:
  QLocale locale_;
};

QList<QStringList> figuresOf(const RunSummary& s, const Numbers& n) {
  return {
      {QStringLiteral("Число измерений"), n(s.samples)},
      {QStringLiteral("Длительность (мин)"), n(s.durationMin, kMinuteDecimals)},
      {QStringLiteral("Заряжено (Ач)"), n(s.chargedAh, kAhDecimals)},
      {energy("Заряжено"), n(s.chargedWh, kWhDecimals)},
      {QStringLiteral("Разряжено (Ач)"), n(s.dischargedAh, kAhDecimals)},
      {energy("Разряжено"), n(s.dischargedWh, kWhDecimals)},
      {QStringLiteral("КПД по энергии (%)"),
       s.efficiency ? n(*s.efficiency * 100, kPercentDecimals) : kNone},
      {QStringLiteral("Наименьшее напряжение (В)"), n(s.voltageMin, kVoltDecimals)},
      {QStringLiteral("Наибольшее напряжение (В)"), n(s.voltageMax, kVoltDecimals)},
      {kVoltageEnd, n(s.voltageEnd, kVoltDecimals)},
      {degrees("Наибольшая температура аккумулятора"), n(s.tempMax, kTempDecimals)},
      {degrees("Наибольшая температура радиатора"), n(s.heatsinkMax, kTempDecimals)},
  };
}

QStringList phaseRow(const RunPhase& p, const Numbers& n) {
  return {PhaseKindName(p.kind),          n(p.startMin, kMinuteDecimals),
          n(p.endMin, kMinuteDecimals),   n(p.ah, kAhDecimals),
          n(p.wh, kWhDecimals),           n(p.voltageStart, kVoltDecimals),
          n(p.voltageEnd, kVoltDecimals), n(p.tempMax, kTempDecimals)};
}

QString tabbed(const QStringList& cells) {
  return cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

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
  const Numbers numbers(locale);
  RunReport report;
  report.heading = heading;
  report.figures = figuresOf(summary, numbers);
  report.phaseColumns = {
      QStringLiteral("Фаза"),
      QStringLiteral("Начало (мин)"),
      QStringLiteral("Конец (мин)"),
      QStringLiteral("Емкость (Ач)"),
      energy("Энергия"),
      QStringLiteral("Напряжение в начале (В)"),
      kVoltageEnd,
      degrees("Наибольшая температура"),
  };
  for (const RunPhase& phase : summary.phases)
    report.phases << phaseRow(phase, numbers);
  return report;
}

QString RunReportText(const RunReport& report) {
  QString text = report.heading + QLatin1Char('\n');
  for (const QStringList& figure : report.figures)
    text += tabbed(figure);
  text += QLatin1Char('\n') + tabbed(report.phaseColumns);
  for (const QStringList& phase : report.phases)
    text += tabbed(phase);
  return text;
}

QByteArray RunReportCsv(const RunReport& report, const QLocale& locale) {
  const QChar separator = locale.decimalPoint() == QStringLiteral(",") ? u';' : u',';
  QString text = csvLine({report.heading}, separator);
  for (const QStringList& figure : report.figures)
    text += csvLine(figure, separator);
  text += QStringLiteral("\r\n") + csvLine(report.phaseColumns, separator);
  for (const QStringList& phase : report.phases)
    text += csvLine(phase, separator);
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
