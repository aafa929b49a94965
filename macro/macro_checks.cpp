/*
 * Checks a macro text against the limits of the battery kind it names and produces warnings that
 * sit beside the compiler's errors. ReadMacroStatements supplies the statements with their table
 * entries and operand texts. batteryOf gathers the kind, cell count and capacity from anywhere in
 * the program. Checker then walks the statements once in order, tracking the charge or discharge
 * section it is in. Limits are looked up only when a kind is found, so without one only the
 * no-chemistry and no-end warnings can appear. Warnings are collected in visiting order and
 * finally sorted by line.
 */
#include "macro/macro_checks.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>

#include "common/text.h"
#include "macro/command_table.h"
#include "macro/compiler.h"

namespace qv {

namespace {

// The table's codes of the statements the checks read.
enum Code {
  // Each constant must equal the code column of MacroCommandTable for its statement; codeOf maps a
  // statement to that column.
  kDischargeSection = 3,
  kChargeSection = 4,
  kEndSection = 5,
  kFaze = 8,
  kEndFaze = 9,
  kAkkType = 21,
  kSeries = 22,
  kCapacity = 23,
  kStopMacro = 40,
  kStopFaze = 42,
  kConstantI = 60,
  kConstantV = 61,
  kStaticV = 62,
  kTrickle = 63,
  kDesulf = 64,
  kIfTemperatureAbove = 81,
  kIfVoltageBelow = 82,
  kIfVoltageAbove = 83,
  kIfDeltaPeak = 89,
};

// What INPUT becomes: a value entered at the charger.
const QString kInputValue = QStringLiteral("65535");

// Set by the charge and discharge section statements and cleared by the end of a section; a phase
// is judged by the section its FAZE lies in.
enum class Section { None, Charge, Discharge };

// An operand as written: its number and the letter after it.
struct Value {
  double number = 0;
  QChar suffix;  // 'S' a cell, 'C' the capacity, 'A', or none
};

// A rejected statement (entry -1) gets code 0, which is none of the codes above, so every check
// passes it over.
int codeOf(const MacroStatement& statement) {
  return statement.entry < 0 ? 0 : MacroCommandTable[statement.entry].code;
}

// Only the first operand is read. The suffix is the last of S, C and A, in that order, that the
// text contains anywhere: "0.9S" gives S, and a text holding both C and A gives A. INPUT and
// statements without operands give no value, so they are never checked.
std::optional<Value> valueOf(const MacroStatement& statement) {
  if (statement.operands.isEmpty() || statement.operands[0] == kInputValue)
    return std::nullopt;
  const QString& text = statement.operands[0];
  Value value{TextToReal(text), QChar()};
  for (QChar letter : {u'S', u'C', u'A'}) {
    if (text.contains(letter))
      value.suffix = letter;
  }
  return value;
}

// Two decimals in the user's locale, so 4.2 may read "4,20" in a message.
QString number(double value) {
  return QLocale().toString(value, 'f', 2);
}

// A whole operand as the byte code holds it: its whole part, in one byte
// (modulus 256) or two (65536).
int heldWhole(double value, double modulus) {
  if (!std::isfinite(value))
    return 0;
  const double held = std::fmod(std::floor(value), modulus);
  return static_cast<int>(held < 0 ? held + modulus : held);
}

// What the program says of the battery, wherever it says it.
struct Battery {
  std::optional<Chemistry> chemistry;
  std::optional<int> cells;
  std::optional<double> capacityMah;
  int macroLine = 0;  // where a missing kind is reported
};

// The first AKK_TYPE with a value sets the kind, the first SERIES above zero sets the cells, and
// the first CAPACITY above zero in two bytes sets the capacity; later ones are ignored, and
// sections play no part.
Battery batteryOf(const QList<MacroStatement>& statements) {
  Battery battery;
  bool named = false;
  for (const MacroStatement& s : statements) {
    const std::optional<Value> value = valueOf(s);
    if (s.entry == 0 && !named) {  // MACRO(name)
      battery.macroLine = s.line;
      named = true;
    }
    if (!value)
      continue;
    const int code = codeOf(s);
    // The kind and cells are read from one byte and the capacity from two, as the byte code holds
    // them, so a capacity written as 70000 reads as 4464.
    const int byte = heldWhole(value->number, 256);
    if (code == kAkkType && !battery.chemistry)
      battery.chemistry = ChemistryFromCode(byte);
    else if (code == kSeries && !battery.cells && byte > 0)
      battery.cells = byte;
    else if (code == kCapacity && !battery.capacityMah && heldWhole(value->number, 65536) > 0)
      battery.capacityMah = heldWhole(value->number, 65536);
  }
  return battery;
}

// A voltage per cell: S values are; plain ones are divided by the cells when
// the program gives them; none otherwise.
std::optional<double> perCell(const Value& value, const Battery& battery) {
  // For example, 8.4 with SERIES=2 gives 4.2 per cell. A C or A suffix, or a plain value without a
  // cell count, gives none, and the voltage check is skipped.
  if (value.suffix == u'S')
    return value.number;
  if (value.suffix.isNull() && battery.cells)
    return value.number / *battery.cells;
  return std::nullopt;
}

// A current as a multiple of the capacity.
std::optional<double> perCapacity(const Value& value, const Battery& battery) {
  // "2" or "2A" with a capacity of 2000 mAh gives 2 * 1000 / 2000 = 1.0C. An S value, or a non-C
  // value without a capacity, gives none.
  if (value.suffix == u'C')
    return value.number;
  if (value.suffix != u'S' && battery.capacityMah)
    return value.number * 1000.0 / *battery.capacityMah;
  return std::nullopt;
}

// Every code from kConstantI to kDesulf counts as setting output, so a code added inside that
// range counts as well.
bool setsCurrentOrVoltage(int code) {
  return code >= kConstantI && code <= kDesulf;
}

// A statement the compiler rejects is no condition.
bool isCondition(const MacroStatement& statement) {
  // Conditions are told apart by their table pattern, not by their code.
  return statement.entry >= 0 && MacroCommandTable[statement.entry].pattern.startsWith(u"IF(");
}

bool endsPhase(int code) {
  return code == kStopFaze || code == kStopMacro;
}

class Checker {
 public:
  // limits_ and kind_ keep their defaults when no kind is found. checkValue returns before using
  // them then, and the nickel test in checkPhase fails.
  Checker(const QList<MacroStatement>& statements, const ChemistryLimitTable& limits)
      : statements_(statements), battery_(batteryOf(statements)) {
    if (battery_.chemistry) {
      limits_ = limits[ChemistryIndex(*battery_.chemistry)];
      kind_ = ChemistryName(*battery_.chemistry);
    }
  }

  QList<MacroWarning> run() {
    if (!battery_.chemistry) {
      warn(battery_.macroLine, QStringLiteral("no-chemistry"),
           QStringLiteral("Не указан тип аккумулятора: пределы напряжения и тока не проверены. "
                          "Добавьте строку AKK_TYPE=..., например AKK_TYPE=LiPo;"));
    }
    for (int i = 0; i < statements_.size(); ++i)
      visit(i);
    // The sort is stable, so warnings on one line keep their visiting order, and a no-chemistry
    // warning comes before the others on its line.
    std::stable_sort(warnings_.begin(), warnings_.end(),
                     [](const MacroWarning& a, const MacroWarning& b) { return a.line < b.line; });
    return warnings_;
  }

 private:
  // A FAZE statement is checked only as a phase. The statements inside the phase are still visited
  // one by one afterwards, so each also gets its value checked.
  void visit(int i) {
    const MacroStatement& s = statements_[i];
    switch (codeOf(s)) {
      case kChargeSection:
        section_ = Section::Charge;
        break;
      case kDischargeSection:
        section_ = Section::Discharge;
        break;
      case kEndSection:
        section_ = Section::None;
        break;
      case kFaze:
        checkPhase(i);
        break;
      default:
        checkValue(s);
    }
  }

  void checkValue(const MacroStatement& s) {
    const std::optional<Value> value = valueOf(s);
    if (!value || !battery_.chemistry)
      return;
    const int code = codeOf(s);
    // Values are judged only inside the matching section: kConstantV or kIfVoltageAbove while
    // charging, kIfVoltageBelow while discharging, and kConstantI while charging; outside any
    // section nothing is checked.
    if (section_ == Section::Charge && (code == kConstantV || code == kIfVoltageAbove))
      checkChargeVoltage(s.line, *value);
    else if (section_ == Section::Discharge && code == kIfVoltageBelow)
      checkDischargeVoltage(s.line, *value);
    else if (section_ == Section::Charge && code == kConstantI)
      checkChargeCurrent(s.line, *value);
  }

  void checkChargeVoltage(int line, const Value& value) {
    warnBeyond(line, "voltage-limit", perCell(value, battery_), limits_.chargeMaxCellV, AboveLimit,
               QStringLiteral("Напряжение заряда %1 В на элемент выше предела %2 В для %3: "
                              "уменьшите значение."));
  }

  void checkDischargeVoltage(int line, const Value& value) {
    warnBeyond(line, "discharge-limit", perCell(value, battery_), limits_.dischargeMinCellV,
               BelowLimit,
               QStringLiteral("Разряд до %1 В на элемент ниже предела %2 В для %3: "
                              "увеличьте порог."));
  }

  void checkChargeCurrent(int line, const Value& value) {
    warnBeyond(line, "current-limit", perCapacity(value, battery_), limits_.chargeMaxC, AboveLimit,
               QStringLiteral("Ток заряда %1C выше предела %2C для %3: уменьшите ток."));
  }

  // The message gets the value, the limit and the kind.
  void warnBeyond(int line, const char* rule, std::optional<double> value,
                  std::optional<double> limit, bool (*beyond)(double, double),
                  const QString& message) {
    // No warning is made when no per-cell or per-capacity value could be derived, or when the kind
    // has no such limit.
    if (value && limit && beyond(*value, *limit))
      warn(line, QString::fromLatin1(rule), message.arg(number(*value), number(*limit), kind_));
  }

  // A phase from its FAZE to its END_FAZE (or the program's end): what it
  // sets and which IF(...) ends it.
  void checkPhase(int start) {
    bool setsOutput = false, setsCurrent = false, ended = false, endedByPeak = false;
    // The scan stops at the next END_FAZE, or at the end of the program when there is none.
    for (int i = start + 1; i < statements_.size() && codeOf(statements_[i]) != kEndFaze; ++i) {
      const int code = codeOf(statements_[i]);
      setsOutput = setsOutput || setsCurrentOrVoltage(code);
      setsCurrent = setsCurrent || code == kConstantI;
      // A phase counts as ended only by a condition followed on the same line by STOP_FAZE or
      // STOP_MACRO: "IF(t>60)STOP_FAZE;" reads as two statements of one line, while a stop on a
      // line of its own does not count.
      const bool endingIf = i + 1 < statements_.size() &&
                            statements_[i + 1].line == statements_[i].line &&
                            endsPhase(codeOf(statements_[i + 1])) && isCondition(statements_[i]);
      ended = ended || endingIf;
      endedByPeak =
          endedByPeak || (endingIf && (code == kIfDeltaPeak || code == kIfTemperatureAbove));
    }
    // Both phase warnings go on the FAZE line.
    const int line = statements_[start].line;
    if (setsOutput && !ended) {
      warn(line, QStringLiteral("no-end"),
           QStringLiteral("Фазу с током или напряжением ничто не завершает: добавьте условие, "
                          "например IF(t>...)STOP_FAZE;"));
    }
    const bool nickel =
        battery_.chemistry == Chemistry::NiCd || battery_.chemistry == Chemistry::NiMH;
    // section_ is still the section of the FAZE here, since the phase's later statements have not
    // been visited yet. A nickel charge phase with a constant current needs a delta-peak or
    // temperature-above ending; a time condition alone is not enough.
    if (nickel && section_ == Section::Charge && setsCurrent && !endedByPeak) {
      warn(line, QStringLiteral("no-peak"),
           QStringLiteral("Заряд %1 без условия по дельта-пику или температуре: добавьте "
                          "IF(DELTA_PEAK>...)STOP_FAZE; или IF(T>...)STOP_FAZE;")
               .arg(kind_));
    }
  }

  void warn(int line, const QString& rule, const QString& message) {
    warnings_.append({line, rule, message});
  }

  // Only a reference: the list must outlive the Checker, which CheckMacro ensures by keeping it
  // for the whole of run.
  const QList<MacroStatement>& statements_;
  const Battery battery_;
  ChemistryLimits limits_;
  QString kind_;
  Section section_ = Section::None;
  QList<MacroWarning> warnings_;
};

}  // namespace

QList<MacroWarning> CheckMacro(const QString& text, const ChemistryLimitTable& limits) {
  // The statements are read as the compiler reads them, so warning lines match the lines of its
  // error messages.
  const QList<MacroStatement> statements = ReadMacroStatements(text);
  return Checker(statements, limits).run();
}

QString MacroWarningText(const MacroWarning& warning) {
  return QStringLiteral("Предупреждение в строке: %1 (%2). %3")
      .arg(warning.line)
      .arg(warning.rule, warning.message);
}

QString MacroWarningLine(const MacroWarning& warning) {
  return QStringLiteral("%1: %2: %3").arg(warning.line).arg(warning.rule, warning.message);
}

}  // namespace qv
