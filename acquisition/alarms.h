#pragma once

#include <QList>

#include "common/alarm.h"

namespace qv {

// While a run records, each new sample is held against the limits: the
// battery's temperature (the pack's chemistry, else 45 °C), the heat sink's,
// the voltage a cell (the pack's chemistry and cells), the charge put in
// (1.2 × the pack's rating), the run's length and the charger's supply
// voltage (settings). An alarm is raised once a run and kind, and armed again
// when its value has come back inside the limit by a margin.

// The alarms the channel's newest sample raises, now.
QList<Alarm> CheckAlarms(int channel);
// A new run on the channel: every alarm armed.
void ArmAlarms(int channel);
// Logs the alarm (with the communication log on), tells the host and starts
// the OnAlarm command.
void RaiseAlarm(const Alarm& alarm);
// OnAlarm with the channel (from 1), the kind, the value and the run's file.
void StartAlarmCommand(const Alarm& alarm);

}  // namespace qv
