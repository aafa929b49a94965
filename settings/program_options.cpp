/*
 * Converts between the settings record in memory and the text a user types in the program options
 * dialog. CurrentProgramOptions turns the stored numbers into strings, with reals in the user's
 * locale. ProgramOptionsFault checks the fields in a fixed order and returns only the first
 * message. ApplyProgramOptions parses the fields back into the settings and dereferences each
 * parsed value directly, so it may only be called with options for which ProgramOptionsFault
 * returned an empty string.
 */
#include "settings/program_options.h"

#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <optional>

#include "common/messages.h"
#include "common/settings_record.h"

namespace qv {

namespace {

constexpr int kSlowestSpeed = 50;
constexpr int kFastestSpeed = 4000000;
constexpr double kHottestHeatsink = 150;  // °C
constexpr int kLongestRunMinutes = 100000;
constexpr double kHighestSupply = 30;  // V

// A whole number within the limits, or nothing.
std::optional<int> wholeNumber(const QString& text, int lowest, int highest) {
  // The text is trimmed first, so " 9600 " passes; toInt rejects fractions such as "9600.5" and
  // values outside int.
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok || value < lowest || value > highest)
    return std::nullopt;
  return value;
}

// A number in the user's decimals (or with a point) within the limits, or
// nothing.
std::optional<double> realNumber(const QString& text, double lowest, double highest) {
  bool ok = false;
  // The user's locale gets the first try; only when it rejects the text is the C locale, with its
  // decimal point, tried.
  double value = QLocale().toDouble(text.trimmed(), &ok);
  if (!ok)
    value = QLocale::c().toDouble(text.trimmed(), &ok);
  // Both limits are inclusive, so 0 passes, which the messages describe as no alarm.
  if (!ok || value < lowest || value > highest)
    return std::nullopt;
  return value;
}

QString localNumber(double value) {
  // Written in the user's locale so that realNumber reads it back on its first try.
  return QLocale().toString(value);
}

bool programFound(const QString& program) {
  // A word with a slash is taken as a path and must be an executable file; a bare name must be
  // found on the search path.
  if (program.contains(u'/'))
    return QFileInfo(program).isExecutable();
  return !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace

ProgramOptions CurrentProgramOptions() {
  const SettingsRecord& s = Settings;
  return {s.COM,
          QString::number(s.COMSpeed),
          QString::number(s.Timer),
          s.AutoComStart,
          s.SaveComLog,
          s.OnRunEnd,
          localNumber(s.AlarmHeatsink),
          QString::number(s.AlarmRunMinutes),
          localNumber(s.AlarmSupply),
          s.OnAlarm};
}

// Why the command cannot be started, or empty.
QString commandFault(const QString& command, const QString& name) {
  // splitCommand honours quotes, so a quoted program path with spaces stays one word; a blank
  // command gives no words and therefore no fault.
  const QStringList words = QProcess::splitCommand(command);
  if (!words.isEmpty() && !programFound(words.first()))
    return name + QStringLiteral(" не найдена: ") + words.first();
  return {};
}

QString ProgramOptionsFault(const ProgramOptions& o) {
  // The port is already an int, so only its range is checked.
  if (o.port < 1 || o.port > kMaxComNumber)
    return QStringLiteral("Номер порта должен быть от 1 до %1.").arg(kMaxComNumber);
  if (!wholeNumber(o.speed, kSlowestSpeed, kFastestSpeed)) {
    return QStringLiteral("Скорость порта должна быть целым числом от %1 до %2 бит/с.")
        .arg(kSlowestSpeed)
        .arg(kFastestSpeed);
  }
  if (!wholeNumber(o.interval, 0, kLongestPollingSeconds)) {
    return QStringLiteral(
               "Период опроса должен быть целым числом секунд от 0 до %1 (0 — без опроса).")
        .arg(kLongestPollingSeconds);
  }
  if (!realNumber(o.heatsinkAlarm, 0, kHottestHeatsink)) {
    return QStringLiteral(
               "Предел температуры радиатора должен быть числом от 0 до %1 °C "
               "(0 — без тревоги).")
        .arg(localNumber(kHottestHeatsink));
  }
  if (!wholeNumber(o.runTimeAlarm, 0, kLongestRunMinutes)) {
    return QStringLiteral(
               "Предел времени записи должен быть целым числом минут от 0 до %1 "
               "(0 — без тревоги).")
        .arg(kLongestRunMinutes);
  }
  if (!realNumber(o.supplyAlarm, 0, kHighestSupply)) {
    return QStringLiteral(
               "Предел напряжения питания ЗУ должен быть числом от 0 до %1 В "
               "(0 — без тревоги).")
        .arg(localNumber(kHighestSupply));
  }
  // The run-end command is checked before the alarm command; only the first fault is reported.
  if (QString fault = commandFault(o.runEndCommand, kRunEndCommandText); !fault.isEmpty())
    return fault;
  return commandFault(o.alarmCommand, kAlarmCommandText);
}

void ApplyProgramOptions(const ProgramOptions& o) {
  SettingsRecord& s = Settings;
  s.COM = o.port;
  // Safe to dereference only because ProgramOptionsFault accepted these same strings with the same
  // limits.
  s.COMSpeed = *wholeNumber(o.speed, kSlowestSpeed, kFastestSpeed);
  s.Timer = *wholeNumber(o.interval, 0, kLongestPollingSeconds);
  s.AutoComStart = o.connectAtStart;
  s.SaveComLog = o.communicationLog;
  // Commands are stored trimmed of surrounding blanks.
  s.OnRunEnd = o.runEndCommand.trimmed();
  s.AlarmHeatsink = *realNumber(o.heatsinkAlarm, 0, kHottestHeatsink);
  s.AlarmRunMinutes = *wholeNumber(o.runTimeAlarm, 0, kLongestRunMinutes);
  s.AlarmSupply = *realNumber(o.supplyAlarm, 0, kHighestSupply);
  s.OnAlarm = o.alarmCommand.trimmed();
}

}  // namespace qv
