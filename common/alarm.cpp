/*
 * Turns an Alarm into text in two styles: fixed-decimal lines and command arguments with a '.'
 * point, and Russian sentences with units in the user's locale. Every function looks up the kind's
 * row in kKinds by the enumerator's value, so the table's rows must stay in the enum's order.
 */
#include "common/alarm.h"

#include <QLocale>

namespace qv {

namespace {

struct AlarmKindInfo {
  const char* key;
  const char* what;   // in the reason, after the channel
  const char* brief;  // where there is room for a word
  const char* unit;
  int decimals;
};

// decimals sets both styles: for a voltage of 4.2, 2 decimals give "4.20" for commands and "4,20
// В" where the locale's point is a comma.
const AlarmKindInfo kKinds[kAlarmKindCount] = {
    {"temp", "температура аккумулятора", "температура", "°C", 1},
    {"heatsink", "температура радиатора", "радиатор", "°C", 1},
    {"voltage", "напряжение", "напряжение", "В", 2},
    {"capacity", "заряжено", "заряд", "Ач", 3},
    {"time", "время записи", "время", "мин", 0},
    {"supply", "напряжение питания ЗУ", "питание", "В", 2},
};

const AlarmKindInfo& infoOf(AlarmKind kind) {
  return kKinds[static_cast<int>(kind)];
}

// QLocale() is the default locale, so the separator follows the user's setting: a Temp value of 47
// gives "47,0 °C" under a Russian default.
QString localText(AlarmKind kind, double value) {
  return QLocale().toString(value, 'f', infoOf(kind).decimals) + u' ' +
         QString::fromUtf8(infoOf(kind).unit);
}

}  // namespace

QString AlarmKindKey(AlarmKind kind) {
  return QString::fromLatin1(infoOf(kind).key);
}

bool AlarmBelowLimit(AlarmKind kind) {
  return kind == AlarmKind::Supply;
}

QString AlarmValueText(AlarmKind kind, double value) {
  return QString::number(value, 'f', infoOf(kind).decimals);
}

// channel is held from 0 and shown from 1; the sign follows AlarmBelowLimit, so a supply alarm
// reads "supply 11.50 < 12.00".
QString AlarmLine(const Alarm& alarm) {
  return QStringLiteral("ALARM channel %1 %2 %3 %4 %5")
      .arg(alarm.channel + 1)
      .arg(AlarmKindKey(alarm.kind), AlarmValueText(alarm.kind, alarm.value),
           AlarmBelowLimit(alarm.kind) ? QStringLiteral("<") : QStringLiteral(">"),
           AlarmValueText(alarm.kind, alarm.limit));
}

QString AlarmBrief(const Alarm& alarm) {
  return QString::fromUtf8(infoOf(alarm.kind).brief);
}

QString AlarmDetail(const Alarm& alarm) {
  return QStringLiteral("%1 %2, предел %3")
      .arg(QString::fromUtf8(infoOf(alarm.kind).what), localText(alarm.kind, alarm.value),
           localText(alarm.kind, alarm.limit));
}

QString AlarmReason(const Alarm& alarm) {
  return QStringLiteral("Канал %1: ").arg(alarm.channel + 1) + AlarmDetail(alarm);
}

}  // namespace qv
