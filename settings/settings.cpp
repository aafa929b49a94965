/*
 * Moves the program settings between an INI file and the global Settings record, together with the
 * recent macro name list, the current macro name, COM port paths and per-chemistry limits.
 * LoadSettings and SaveSettings wrap ReadSettings and WriteSettings around the settings file.
 * SaveSettings first loads the existing file, so sections this code reads but never writes, PORTS
 * and LIMITS, keep what they held. Missing keys fall back to a freshly built SettingsRecord or to
 * the makers' chemistry figures.
 */
#include "settings/settings.h"

#include <QFileInfo>
#include <QLocale>

#include "common/folders.h"
#include "common/ini_file.h"
#include "common/settings_record.h"
#include "common/text.h"

namespace qv {

namespace {

const QString kCommon = QStringLiteral("COMMON");
const QString kQvml = QStringLiteral("QVML");
const QString kPorts = QStringLiteral("PORTS");
const QString kLimits = QStringLiteral("LIMITS");

// Pairs an INI key with a member pointer of SettingsRecord, so reading and writing window
// positions share one table; s.*p.field selects the member.
struct PositionKey {
  const char* key;
  QString SettingsRecord::*field;
};

const PositionKey kPositionKeys[] = {
    {"MainPos", &SettingsRecord::MainPos}, {"DevPos", &SettingsRecord::DevPos},
    {"Dev2Pos", &SettingsRecord::Dev2Pos}, {"GraPos", &SettingsRecord::GraPos},
    {"Gra2Pos", &SettingsRecord::Gra2Pos}, {"MemPos", &SettingsRecord::MemPos},
    {"QvmlPos", &SettingsRecord::QvmlPos},
};

QString macroKey(int i) {
  return QStringLiteral("n") + QString::number(i);
}

// A list entry must name a file inside the macro folder, never a path.
bool isPlainFileName(const QString& name) {
  // Rejecting both separators and "." or ".." keeps MacroFolder() + name inside the macro folder.
  return !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String("..") &&
         name != QLatin1String(".");
}

void loadMacroNameList(const IniFile& ini) {
  // Reading stops at the first empty entry. Entries that are paths or whose files are gone are
  // skipped without gaps: n0=a, n1=gone, n2=b gives Names {a, b} and Count 2.
  MacroNameList.Count = 0;
  for (int i = 0; i < kMacroListCapacity; ++i) {
    const QString name = ini.readString(kQvml, macroKey(i), QString());
    if (name.isEmpty())
      break;
    if (isPlainFileName(name) && QFileInfo::exists(MacroFolder() + name)) {
      MacroNameList.Names[MacroNameList.Count++] = name;
    }
  }
}

void saveMacroNameList(IniFile& ini) {
  // The list is closed by one empty entry unless it is full.
  int last = MacroNameList.Count;
  if (MacroNameList.Count < kMacroListCapacity) {
    MacroNameList.Names[MacroNameList.Count].clear();
  } else {
    last = kMacroListCapacity - 1;
  }
  for (int i = 0; i <= last; ++i)
    ini.writeString(kQvml, macroKey(i), MacroNameList.Names[i]);
}

// The number n of a "COMn" key, 1 to kMaxComNumber, or 0.
int comNumberOf(const QString& key) {
  const QLatin1String prefix("COM");
  if (!key.startsWith(prefix, Qt::CaseInsensitive))
    return 0;
  const QString digits = key.mid(prefix.size());
  bool ok = false;
  const int n = digits.toInt(&ok);
  // The round trip through QString::number allows one spelling per port: "com3" gives 3, since the
  // prefix ignores case, but "COM03" or "COM+3" gives 0.
  return ok && n >= 1 && n <= kMaxComNumber && QString::number(n) == digits ? n : 0;
}

// Only the keys there are: asking for every number would read the section
// kMaxComNumber times.
void loadPortPaths(const IniFile& ini) {
  Settings.PortPaths.clear();
  for (const QString& key : ini.keys(kPorts)) {
    const int n = comNumberOf(key);
    // "COM3" and "com3" both map to 3; the first one listed wins, and empty paths are not stored.
    if (n == 0 || Settings.PortPaths.contains(n))
      continue;
    // The first of repeated keys counts, as for every other key.
    const QString path = ini.readString(kPorts, key, QString());
    if (!path.isEmpty())
      Settings.PortPaths.insert(n, path);
  }
}

// "LastMacro1" and "LastMacro2".
QString lastMacroKey(int channel) {
  return QStringLiteral("LastMacro%1").arg(channel + 1);
}

// A number of [COMMON], written with '.' or ','.
double readReal(const IniFile& ini, const QString& key, double fallback) {
  const QString text = TrimmedText(ini.readString(kCommon, key, QString()));
  return text.isEmpty() ? fallback : TextToReal(text);
}

// Reads back as the same number: "65.5", never six digits rounded.
QString exactText(double value) {
  // FloatingPointShortest writes the fewest digits that parse back to the identical double.
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A limit written as a number replaces the maker's figure; "-" removes it.
void readLimit(const IniFile& ini, const QString& key, std::optional<double>& limit) {
  const QString text = TrimmedText(ini.readString(kLimits, key, QString()));
  if (text == QLatin1String("-"))
    limit.reset();
  else if (!text.isEmpty())
    limit = TextToReal(text);
}

// Keys "<kind>ChargeV", "<kind>DischargeV", "<kind>ChargeC" and "<kind>TempMax",
// e.g. "LiPoChargeV=4.35".
void loadChemistryLimits(const IniFile& ini) {
  for (Chemistry chemistry : kChemistries) {
    // Each load starts from the makers' figures, so a key deleted from the file brings the default
    // back.
    ChemistryLimits& limits = Settings.Limits[ChemistryIndex(chemistry)];
    limits = DefaultChemistryLimits()[ChemistryIndex(chemistry)];
    const QString kind = ChemistryName(chemistry);
    readLimit(ini, kind + QStringLiteral("ChargeV"), limits.chargeMaxCellV);
    readLimit(ini, kind + QStringLiteral("DischargeV"), limits.dischargeMinCellV);
    readLimit(ini, kind + QStringLiteral("ChargeC"), limits.chargeMaxC);
    // The temperature limit is not optional, so it goes through a temporary: "-" empties the
    // temporary, and value_or then keeps the default, so this limit can be changed but never
    // removed.
    std::optional<double> temperature = limits.batteryTempMaxC;
    readLimit(ini, kind + QStringLiteral("TempMax"), temperature);
    limits.batteryTempMaxC = temperature.value_or(limits.batteryTempMaxC);
  }
}

// "Pack1" and "Pack2".
QString packKey(int channel) {
  return QStringLiteral("Pack%1").arg(channel + 1);
}

}  // namespace

void LoadSettings() {
  CreateWorkingFolders();
  IniFile ini;
  ini.load(SettingsFilePath());
  ReadSettings(ini);
}

void ReadSettings(const IniFile& ini) {
  const SettingsRecord defaults;
  SettingsRecord& s = Settings;
  s.COM = ini.readInteger(kCommon, QStringLiteral("COM"), defaults.COM);
  s.COMSpeed = ini.readInteger(kCommon, QStringLiteral("COMSpeed"), defaults.COMSpeed);
  s.Timer = ini.readInteger(kCommon, QStringLiteral("Timer"), defaults.Timer);
  s.AutoComStart = ini.readBool(kCommon, QStringLiteral("AutoComStart"), defaults.AutoComStart);
  s.SaveComLog = ini.readBool(kCommon, QStringLiteral("SaveComLog"), defaults.SaveComLog);
  for (int i = 0; i < 2; ++i)
    s.LastMacro[i] = ini.readString(kCommon, lastMacroKey(i), defaults.LastMacro[i]);
  for (int i = 0; i < 2; ++i)
    s.Pack[i] = ini.readString(kCommon, packKey(i), defaults.Pack[i]);
  // Only the low 8 bits fit the mask; 0x1FF gives 0xFF.
  s.OpenWindowsMask =
      static_cast<uint8_t>(ini.readInteger(kCommon, QStringLiteral("Wnds"), 0) & 0xFF);
  for (const PositionKey& p : kPositionKeys) {
    // Positions fall back to kDefaultPosition, not to a field of defaults.
    s.*p.field = ini.readString(kCommon, QLatin1String(p.key), kDefaultPosition);
  }
  s.OnRunEnd = ini.readString(kCommon, QStringLiteral("OnRunEnd"), defaults.OnRunEnd);
  s.OnAlarm = ini.readString(kCommon, QStringLiteral("OnAlarm"), defaults.OnAlarm);
  s.AlarmHeatsink = readReal(ini, QStringLiteral("AlarmHeatsink"), defaults.AlarmHeatsink);
  s.AlarmRunMinutes =
      ini.readInteger(kCommon, QStringLiteral("AlarmRunMinutes"), defaults.AlarmRunMinutes);
  s.AlarmSupply = readReal(ini, QStringLiteral("AlarmSupply"), defaults.AlarmSupply);
  CurrentMacroName = ini.readString(kQvml, QStringLiteral("LastQvmlName"), QString());
  loadMacroNameList(ini);
  loadPortPaths(ini);
  loadChemistryLimits(ini);
}

bool SaveSettings() {
  IniFile ini;
  // Loading before writing keeps keys and sections WriteSettings does not touch.
  ini.load(SettingsFilePath());
  WriteSettings(ini);
  // The result is that of writing the file.
  return ini.save(SettingsFilePath());
}

void WriteSettings(IniFile& ini) {
  const SettingsRecord& s = Settings;
  ini.writeInteger(kCommon, QStringLiteral("COM"), s.COM);
  ini.writeInteger(kCommon, QStringLiteral("COMSpeed"), s.COMSpeed);
  ini.writeInteger(kCommon, QStringLiteral("Timer"), s.Timer);
  ini.writeBool(kCommon, QStringLiteral("AutoComStart"), s.AutoComStart);
  ini.writeBool(kCommon, QStringLiteral("SaveComLog"), s.SaveComLog);
  for (int i = 0; i < 2; ++i)
    ini.writeString(kCommon, lastMacroKey(i), s.LastMacro[i]);
  for (int i = 0; i < 2; ++i)
    ini.writeString(kCommon, packKey(i), s.Pack[i]);
  ini.writeInteger(kCommon, QStringLiteral("Wnds"), s.OpenWindowsMask);
  for (const PositionKey& p : kPositionKeys)
    ini.writeString(kCommon, QLatin1String(p.key), s.*p.field);
  ini.writeString(kCommon, QStringLiteral("OnRunEnd"), s.OnRunEnd);
  ini.writeString(kCommon, QStringLiteral("OnAlarm"), s.OnAlarm);
  ini.writeString(kCommon, QStringLiteral("AlarmHeatsink"), exactText(s.AlarmHeatsink));
  ini.writeInteger(kCommon, QStringLiteral("AlarmRunMinutes"), s.AlarmRunMinutes);
  ini.writeString(kCommon, QStringLiteral("AlarmSupply"), exactText(s.AlarmSupply));
  ini.writeString(kQvml, QStringLiteral("LastQvmlName"), CurrentMacroName);
  saveMacroNameList(ini);
}

}  // namespace qv
