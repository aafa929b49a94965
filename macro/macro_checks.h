#pragma once

#include <QList>
#include <QString>

#include "common/chemistry.h"

namespace qv {

// What a charge program does that a battery of its kind may not take, found
// beside the compiler's errors; the compilation itself is untouched.
struct MacroWarning {
  int line = 0;  // from 0, as the compiler's messages count lines
  QString rule;  // "no-chemistry", "voltage-limit", "discharge-limit",
                 // "current-limit", "no-end", "no-peak"
  QString message;
};

// The warnings of a program in line order. Values entered at the charger
// (INPUT) are never checked.
QList<MacroWarning> CheckMacro(const QString& text, const ChemistryLimitTable& limits);

// "LINE: RULE: text", as qvctl prints a warning.
QString MacroWarningLine(const MacroWarning& warning);
// "Предупреждение в строке: LINE (RULE). text", as the editor lists it
// beneath the compiler's errors.
QString MacroWarningText(const MacroWarning& warning);

}  // namespace qv
