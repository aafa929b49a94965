#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

#include "acquisition/run_file.h"
#include "common/messages.h"

namespace qv {

// What a run did, phase by phase. A phase is a longest stretch of
// consecutive samples that are all active (current above kActiveCurrent) or
// all at rest. An active phase charges when the capacity counter is higher
// at its last sample than at its first, discharges when it is lower, and,
// when it is equal, charges when the voltage has not fallen.

inline constexpr double kActiveCurrent = 0.005;  // A

enum class PhaseKind { Charge, Discharge, Rest };

struct RunPhase {
  PhaseKind kind = PhaseKind::Rest;
  int first = 0;  // sample indices, both included
  int last = 0;
  double startMin = 0;
  double endMin = 0;
  // By the trapezoid rule over the steps between the phase's samples.
  double ah = 0;
  double wh = 0;
  double voltageStart = 0;
  double voltageEnd = 0;
  double tempMax = 0;
};

struct RunSummary {
  int samples = 0;
  double durationMin = 0;  // last time - first
  double chargedAh = 0;    // over the charge phases
  double chargedWh = 0;
  double dischargedAh = 0;  // over the discharge phases
  double dischargedWh = 0;
  double voltageMin = 0;
  double voltageMax = 0;
  double voltageEnd = 0;
  double tempMax = 0;
  double heatsinkMax = 0;
  std::optional<double> efficiency;  // discharged Wh / charged Wh, with both
  QList<RunPhase> phases;
};

// Nothing for a run without samples.
RunSummary SummarizeRun(const RunSeries& run);

// "charge", "discharge", "rest": the words of the machine-readable outputs.
const char* PhaseKindKey(PhaseKind kind);
// "Заряд", "Разряд", "Пауза": what the windows show.
QString PhaseKindName(PhaseKind kind);

// How a run's figures are written, alike in the report window, its copies
// and CSV, and qvctl: minutes to a hundredth as the log writes them;
// voltage, charge and energy to a thousandth, so a small pack's mV, mAh and
// mWh show; temperatures and percentages to a tenth.
struct Unit {
  QString symbol;  // in qvctl's English texts: "Wh"
  QString name;    // in the windows: "Втч"; empty for a count
  int decimals = 0;
  double scale = 1;  // the texts write value × scale
};

inline const Unit kCount{};
inline const Unit kMinutes{QStringLiteral("min"), QStringLiteral("мин"), 2};
inline const Unit kVolts{QStringLiteral("V"), QStringLiteral("В"), 3};
inline const Unit kAmpHours{QStringLiteral("Ah"), QStringLiteral("Ач"), 3};
inline const Unit kWattHours{QStringLiteral("Wh"), QStringLiteral("Втч"), 3};
inline const Unit kDegrees{QStringLiteral("°C"), kDegreesCelsius, 1};
inline const Unit kPercent{QStringLiteral("%"), QStringLiteral("%"), 1, 100};

struct Quantity {
  const char* key;  // in the machine-readable outputs: "charged_wh"
  QString caption;  // in the windows, before the unit: "Заряжено"
  const Unit& unit;
};

// The whole run's.
inline const Quantity kSamples{"samples", QStringLiteral("Число измерений"), kCount};
inline const Quantity kDuration{"duration_min", QStringLiteral("Длительность"), kMinutes};
inline const Quantity kChargedAh{"charged_ah", QStringLiteral("Заряжено"), kAmpHours};
inline const Quantity kChargedWh{"charged_wh", QStringLiteral("Заряжено"), kWattHours};
inline const Quantity kDischargedAh{"discharged_ah", QStringLiteral("Разряжено"), kAmpHours};
inline const Quantity kDischargedWh{"discharged_wh", QStringLiteral("Разряжено"), kWattHours};
inline const Quantity kEfficiency{"efficiency", QStringLiteral("КПД по энергии"), kPercent};
inline const Quantity kVoltageMin{"voltage_min", QStringLiteral("Наименьшее напряжение"), kVolts};
inline const Quantity kVoltageMax{"voltage_max", QStringLiteral("Наибольшее напряжение"), kVolts};
inline const Quantity kTempMax{"temp_max", QStringLiteral("Наибольшая температура аккумулятора"),
                               kDegrees};
inline const Quantity kHeatsinkMax{"heatsink_max",
                                   QStringLiteral("Наибольшая температура радиатора"), kDegrees};
// A phase's; the voltage at the end is the whole run's too.
inline const Quantity kPhaseStart{"start_min", QStringLiteral("Начало"), kMinutes};
inline const Quantity kPhaseEnd{"end_min", QStringLiteral("Конец"), kMinutes};
inline const Quantity kPhaseAh{"ah", QStringLiteral("Емкость"), kAmpHours};
inline const Quantity kPhaseWh{"wh", QStringLiteral("Энергия"), kWattHours};
inline const Quantity kVoltageStart{"voltage_start", QStringLiteral("Напряжение в начале"), kVolts};
inline const Quantity kVoltageEnd{"voltage_end", QStringLiteral("Напряжение в конце"), kVolts};
inline const Quantity kPhaseTempMax{"temp_max", QStringLiteral("Наибольшая температура"), kDegrees};

struct Figure {
  const Quantity* quantity = nullptr;
  std::optional<double> value;  // none when the run has no such figure
};

// The whole run's figures, in the order the report lists them.
QList<Figure> SummaryFigures(const RunSummary& summary);
// A phase's figures after its kind, in the order of the report's columns.
QList<Figure> PhaseFigures(const RunPhase& phase);

// "Заряжено (Втч)"; a count's caption alone.
QString QuantityCaption(const Quantity& quantity);
// The value in the unit's decimals, with the locale's decimal separator and
// no digit grouping.
QString QuantityText(const Quantity& quantity, double value, const QLocale& locale = QLocale());

}  // namespace qv
