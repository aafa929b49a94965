#pragma once

#include <QString>

namespace qv {

// What a recorded run may do that the user must hear of at once.
enum class AlarmKind { Temp, Heatsink, Voltage, Capacity, Time, Supply };
inline constexpr int kAlarmKindCount = 6;

struct Alarm {
  int channel = 0;  // 0 or 1
  AlarmKind kind = AlarmKind::Temp;
  double value = 0;
  double limit = 0;
  QString runFile;
};

// "temp", "heatsink", "voltage", "capacity", "time", "supply": the words of
// qvctl's lines and of the OnAlarm command's arguments.
QString AlarmKindKey(AlarmKind kind);
// The supply alarms below its limit, every other above.
bool AlarmBelowLimit(AlarmKind kind);
// The value in its unit's decimals, with '.' whatever the locale: for
// commands and scripts.
QString AlarmValueText(AlarmKind kind, double value);
// "ALARM channel 1 temp 47.0 > 45.0".
QString AlarmLine(const Alarm& alarm);
// One word for the kind: "температура", "радиатор", "напряжение", "заряд",
// "время", "питание".
QString AlarmBrief(const Alarm& alarm);
// "температура аккумулятора 47,0 °C, предел 45,0 °C", in the user's locale.
QString AlarmDetail(const Alarm& alarm);
// "Канал 1: " and the detail.
QString AlarmReason(const Alarm& alarm);

}  // namespace qv
