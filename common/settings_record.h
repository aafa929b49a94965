#pragma once

#include <QMap>
#include <QString>
#include <cstdint>

#include "common/chemistry.h"

namespace qv {

// The values of the settings file while the program runs. The file itself is
// read and written by the settings library; the default member values are the
// defaults of a missing key.
inline const QString kDefaultPosition = QStringLiteral("100, 100, 100, 100");
inline const QString kDefaultMacro = QStringLiteral("macro.qvml");

// The Timer setting: seconds between two polls of the charger, 0 for none.
inline constexpr int kDefaultPollingSeconds = 3;
inline constexpr int kLongestPollingSeconds = 3600;

struct SettingsRecord {
  int COM = 1;
  int COMSpeed = 38400;
  int Timer = kDefaultPollingSeconds;
  bool AutoComStart = false;
  bool SaveComLog = false;
  uint8_t OpenWindowsMask = 0;  // key Wnds
  QString MainPos = kDefaultPosition;
  QString DevPos = kDefaultPosition;
  QString Dev2Pos = kDefaultPosition;
  QString GraPos = kDefaultPosition;
  QString Gra2Pos = kDefaultPosition;
  QString MemPos = kDefaultPosition;
  QString QvmlPos = kDefaultPosition;
  // The macro file kept for each channel; the program hands it to the
  // channels after loading and takes it back before saving.
  QString LastMacro[2] = {kDefaultMacro, kDefaultMacro};
  // The pack on each channel: a run that begins is given to it; empty for
  // none.
  QString Pack[2];
  // Started detached with the channel number and the run's file when a run
  // ends; empty for none.
  QString OnRunEnd;
  // Alarms beside the chemistry's: the heat sink's temperature (°C), a run's
  // length (minutes) and the charger's supply voltage (V); 0 for none. The
  // command started, like OnRunEnd, with the channel, the alarm's kind, its
  // value and the run's file.
  double AlarmHeatsink = 70;
  int AlarmRunMinutes = 0;
  double AlarmSupply = 0;
  QString OnAlarm;
  // Section PORTS: COM number -> device path, ahead of the fixed mapping.
  QMap<int, QString> PortPaths;
  // Section LIMITS: the chemistry limits the checks and alarms use, the
  // makers' figures unless the user wrote others.
  ChemistryLimitTable Limits = DefaultChemistryLimits();
};

inline constexpr int kMacroListCapacity = 100;
inline constexpr int kMaxComNumber = 99;

struct MacroNameListRecord {
  QString Names[kMacroListCapacity];
  int Count = 0;
};

extern SettingsRecord Settings;
extern MacroNameListRecord MacroNameList;
extern QString CurrentMacroName;  // key LastQvmlName

}  // namespace qv
