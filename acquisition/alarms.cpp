/*
 * Decides, for each channel and alarm kind, whether the newest sample crosses its limit. A raised
 * flag per channel and kind makes each crossing give one Alarm, and the flag clears only once the
 * value is back inside the limit by that kind's margin. watched picks the value, limit and margin
 * from the pack's chemistry limits or the settings. beyond and backInside compare them in the
 * direction AlarmBelowLimit gives, and CheckAlarms walks every kind for the last sample. ArmAlarms
 * clears a channel's flags, and RaiseAlarm logs, notifies the host and starts the user command for
 * each alarm.
 */
#include "acquisition/alarms.h"

#include <optional>

#include "acquisition/recording.h"
#include "acquisition/shared_state.h"
#include "common/chemistry.h"
#include "common/host.h"
#include "common/settings_record.h"
#include "link/com_log.h"

namespace qv {

namespace {

constexpr double kNoPackTempMax = 45;           // °C
constexpr double kVoltageAllowance = 0.05;      // V a cell above the charge maximum
constexpr double kCapacityAllowance = 1.2;      // × the rating
constexpr double kMargins[kAlarmKindCount] = {  // back inside by this to arm again
    2.0,                                        // temp, °C
    5.0,                                        // heatsink, °C
    0.05,                                       // voltage, V a cell
    0.05,                                       // capacity, × the rating
    0,                                          // time only grows within a run
    0.5};                                       // supply, V

// Indexed [channel][kind], so channel must be 0 or 1. A true entry holds back another alarm of
// that kind until backInside or ArmAlarms clears it.
bool raised[2][kAlarmKindCount] = {};

struct Watched {
  double value = 0;
  double limit = 0;
  double margin = 0;
};

const ChemistryLimits* packLimits(const ChannelRecord& c) {
  return c.Pack ? &Settings.Limits[ChemistryIndex(c.Pack->chemistry)] : nullptr;
}

// The sample's value and its limit for the kind; none when no limit applies.
std::optional<Watched> watched(const ChannelRecord& c, int k, AlarmKind kind) {
  const ChemistryLimits* limits = packLimits(c);
  const double margin = kMargins[static_cast<int>(kind)];
  switch (kind) {
    case AlarmKind::Temp:
      return Watched{c.Temp[k], limits ? limits->batteryTempMaxC : kNoPackTempMax, margin};
    case AlarmKind::Heatsink:
      if (Settings.AlarmHeatsink <= 0)
        return std::nullopt;
      return Watched{c.HeatsinkTemp[k], Settings.AlarmHeatsink, margin};
    case AlarmKind::Voltage:
      if (!limits || !limits->chargeMaxCellV || c.Pack->cells < 1)
        return std::nullopt;
      // The limit scales with the cell count: a 4.20 V maximum over 3 cells gives (4.20 + 0.05) ×
      // 3 = 12.75 V, and the alarm rearms once the voltage is not above 12.75 − 0.15 = 12.60 V.
      return Watched{c.Voltage[k], (*limits->chargeMaxCellV + kVoltageAllowance) * c.Pack->cells,
                     margin * c.Pack->cells};
    case AlarmKind::Capacity:
      if (!c.Pack || c.Pack->ratingMah <= 0)
        return std::nullopt;
      // The rating is in mAh and the sample in Ah: a 2000 mAh pack alarms above 2.4 Ah and rearms
      // once the capacity is not above 2.3 Ah.
      return Watched{c.Capacity[k], kCapacityAllowance * c.Pack->ratingMah / 1000,
                     margin * c.Pack->ratingMah / 1000};
    case AlarmKind::Time:
      if (Settings.AlarmRunMinutes <= 0)
        return std::nullopt;
      return Watched{c.Time[k], static_cast<double>(Settings.AlarmRunMinutes), margin};
    case AlarmKind::Supply:
      if (Settings.AlarmSupply <= 0)
        return std::nullopt;
      // Supply is one charger-wide voltage, so both channels watch the same value with separate
      // flags.
      return Watched{ChargerState.SupplyVoltage, Settings.AlarmSupply, margin};
  }
  return std::nullopt;
}

bool beyond(AlarmKind kind, const Watched& w) {
  return AlarmBelowLimit(kind) ? BelowLimit(w.value, w.limit) : AboveLimit(w.value, w.limit);
}

// In hundredths as beyond: 1.15 Ah is back inside 1.2 Ah by 0.05 Ah.
bool backInside(AlarmKind kind, const Watched& w) {
  return AlarmBelowLimit(kind) ? !BelowLimit(w.value, w.limit + w.margin)
                               : !AboveLimit(w.value, w.limit - w.margin);
}

}  // namespace

QList<Alarm> CheckAlarms(int channel) {
  const ChannelRecord& c = ChannelData[channel];
  QList<Alarm> alarms;
  if (c.Count < 1)
    return alarms;
  const int k = c.Count - 1;
  for (int i = 0; i < kAlarmKindCount; ++i) {
    const auto kind = static_cast<AlarmKind>(i);
    const std::optional<Watched> w = watched(c, k, kind);
    if (!w)
      continue;
    bool& up = raised[channel][i];
    if (!up && beyond(kind, *w)) {
      up = true;
      alarms.append({channel, kind, w->value, w->limit, c.LogPath});
    } else if (up && backInside(kind, *w)) {
      up = false;
    }
  }
  return alarms;
}

void ArmAlarms(int channel) {
  for (bool& up : raised[channel])
    up = false;
}

void RaiseAlarm(const Alarm& alarm) {
  if (Settings.SaveComLog)
    WriteComLog(AlarmLine(alarm));
  CurrentHost().alarmRaised(alarm);
  StartAlarmCommand(alarm);
}

void StartAlarmCommand(const Alarm& alarm) {
  StartUserCommand(Settings.OnAlarm, {QString::number(alarm.channel + 1), AlarmKindKey(alarm.kind),
                                      AlarmValueText(alarm.kind, alarm.value), alarm.runFile});
}

}  // namespace qv
