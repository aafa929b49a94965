/*
 * Splits a run's samples into phases, sums them into a whole-run summary, and turns the summary
 * and each phase into labelled figures. phasesOf cuts the sample range wherever the active test
 * flips. phaseOf fills each stretch with trapezoid integrals of current and power, its end
 * voltages and its highest temperature. SummarizeRun adds the phases' amounts by kind.
 * SummaryFigures and PhaseFigures pair each value with its Quantity, whose Unit QuantityCaption
 * and QuantityText use for the caption and the scaled, rounded text.
 */
#include "acquisition/run_analysis.h"

#include <algorithm>

#include "common/text.h"

namespace qv {

namespace {

// Sample times are in minutes, so a step's mean value times its minutes divided by 60 gives
// amp-hours or watt-hours.
constexpr double kMinutesPerHour = 60;

bool isActive(const RunSeries& run, int k) {
  return run[kCurrentField][k] > kActiveCurrent;
}

// Capacity decides first; only when it is equal at both ends does the voltage decide, and a tie
// counts as charge. For example, 1.20 to 1.20 Ah with 4.10 to 4.10 V gives Charge.
PhaseKind activeKind(const RunSeries& run, int first, int last) {
  const double* capacity = run[kCapacityField];
  if (capacity[last] != capacity[first])
    return capacity[last] > capacity[first] ? PhaseKind::Charge : PhaseKind::Discharge;
  const double* voltage = run[kVoltageField];
  return voltage[last] >= voltage[first] ? PhaseKind::Charge : PhaseKind::Discharge;
}

// The trapezoid rule over the steps between samples first .. last.
double integral(const RunSeries& run, int field, int first, int last) {
  const double* values = run[field];
  const double* time = run[kTimeField];
  double sum = 0;
  // For example, 1 A and 3 A thirty minutes apart give (1 + 3) / 2 * 30 / 60 = 1 Ah. A one-sample
  // phase (first == last) skips the loop and gives 0.
  for (int k = first + 1; k <= last; ++k)
    sum += (values[k] + values[k - 1]) / 2 * (time[k] - time[k - 1]) / kMinutesPerHour;
  return sum;
}

double highest(const double* values, int first, int last) {
  // last is inclusive, hence the + 1. Every caller passes first <= last, so the range is never
  // empty and the dereference is valid.
  return *std::max_element(values + first, values + last + 1);
}

RunPhase phaseOf(const RunSeries& run, int first, int last) {
  RunPhase phase;
  // Every sample of a phase shares the active test, so the first one decides whether it is a rest.
  phase.kind = isActive(run, first) ? activeKind(run, first, last) : PhaseKind::Rest;
  phase.first = first;
  phase.last = last;
  phase.startMin = run[kTimeField][first];
  phase.endMin = run[kTimeField][last];
  phase.ah = integral(run, kCurrentField, first, last);
  phase.wh = integral(run, kPowerField, first, last);
  phase.voltageStart = run[kVoltageField][first];
  phase.voltageEnd = run[kVoltageField][last];
  phase.tempMax = highest(run[kTempField], first, last);
  return phase;
}

QList<RunPhase> phasesOf(const RunSeries& run) {
  QList<RunPhase> phases;
  int first = 0;
  // k runs one past the end so that the final stretch is closed at k == run.count, and the
  // short-circuit keeps isActive from reading index count. For example, activity F, F, T, T gives
  // a rest over 0..1 and then an active phase over 2..3.
  for (int k = 1; k <= run.count; ++k) {
    if (k == run.count || isActive(run, k) != isActive(run, first)) {
      phases.append(phaseOf(run, first, k - 1));
      first = k;
    }
  }
  return phases;
}

}  // namespace

RunSummary SummarizeRun(const RunSeries& run) {
  RunSummary summary;
  if (run.count <= 0)
    return summary;
  const int last = run.count - 1;
  const double* voltage = run[kVoltageField];
  summary.samples = run.count;
  summary.durationMin = run[kTimeField][last] - run[kTimeField][0];
  summary.voltageMin = *std::min_element(voltage, voltage + run.count);
  summary.voltageMax = highest(voltage, 0, last);
  summary.voltageEnd = voltage[last];
  summary.tempMax = highest(run[kTempField], 0, last);
  summary.heatsinkMax = highest(run[kHeatsinkField], 0, last);
  summary.phases = phasesOf(run);
  for (const RunPhase& phase : summary.phases) {
    if (phase.kind == PhaseKind::Charge) {
      summary.chargedAh += phase.ah;
      summary.chargedWh += phase.wh;
    } else if (phase.kind == PhaseKind::Discharge) {
      summary.dischargedAh += phase.ah;
      summary.dischargedWh += phase.wh;
    }
  }
  // Efficiency is set only when both energies are positive, so a charge-only run has none and
  // nothing divides by zero. For example, 10 Wh charged and 8.5 Wh discharged give 0.85, which
  // kPercent's scale shows as 85.0.
  if (summary.chargedWh > 0 && summary.dischargedWh > 0)
    summary.efficiency = summary.dischargedWh / summary.chargedWh;
  return summary;
}

const char* PhaseKindKey(PhaseKind kind) {
  switch (kind) {
    case PhaseKind::Charge:
      return "charge";
    case PhaseKind::Discharge:
      return "discharge";
    case PhaseKind::Rest:
      // Rest falls through to the return after the switch, which also covers any value outside the
      // enumeration.
      break;
  }
  return "rest";
}

QString PhaseKindName(PhaseKind kind) {
  switch (kind) {
    case PhaseKind::Charge:
      return QStringLiteral("Заряд");
    case PhaseKind::Discharge:
      return QStringLiteral("Разряд");
    case PhaseKind::Rest:
      break;
  }
  return QStringLiteral("Пауза");
}

QList<Figure> SummaryFigures(const RunSummary& s) {
  return {
      {&kSamples, s.samples},           {&kDuration, s.durationMin},
      {&kChargedAh, s.chargedAh},       {&kChargedWh, s.chargedWh},
      {&kDischargedAh, s.dischargedAh}, {&kDischargedWh, s.dischargedWh},
      {&kEfficiency, s.efficiency},     {&kVoltageMin, s.voltageMin},
      {&kVoltageMax, s.voltageMax},     {&kVoltageEnd, s.voltageEnd},
      {&kTempMax, s.tempMax},           {&kHeatsinkMax, s.heatsinkMax},
  };
}

QList<Figure> PhaseFigures(const RunPhase& p) {
  return {
      {&kPhaseStart, p.startMin},  {&kPhaseEnd, p.endMin},           {&kPhaseAh, p.ah},
      {&kPhaseWh, p.wh},           {&kVoltageStart, p.voltageStart}, {&kVoltageEnd, p.voltageEnd},
      {&kPhaseTempMax, p.tempMax},
  };
}

QString QuantityCaption(const Quantity& quantity) {
  if (quantity.unit.name.isEmpty())
    return quantity.caption;
  return quantity.caption + QStringLiteral(" (") + quantity.unit.name + u')';
}

QString QuantityText(const Quantity& quantity, double value, const QLocale& locale) {
  // The unit's scale is applied before rounding, so 0.853 with kPercent is written as 85.3.
  return FormatFixed(value * quantity.unit.scale, quantity.unit.decimals, locale);
}

}  // namespace qv
