/*
 * Maps battery kinds to names, AKK_TYPE codes and table indices, holds the default limit table,
 * and compares measured values with limits as the charger's hundredths hold them. kNames,
 * kChemistries and the table rows all follow the enum's order from Pb at 1, which ChemistryIndex's
 * minus one turns into array positions.
 */
#include "common/chemistry.h"

#include <cmath>

namespace qv {

namespace {

const char* const kNames[kChemistryCount] = {"Pb", "NiCd", "NiMH", "LiPo", "LiIon", "LiS", "LiFe"};

// As the byte code holds a value: whole hundredths, the rest dropped.
double heldHundredths(double value) {
  // The 1e-6 keeps a product just under a whole hundredth from losing it: 0.29 * 100 is
  // 28.999999999999996, which floors to 28 alone but to 29 with the nudge.
  return std::floor(value * 100.0 + 1e-6);
}

}  // namespace

int ChemistryIndex(Chemistry chemistry) {
  return static_cast<int>(chemistry) - 1;
}

QString ChemistryName(Chemistry chemistry) {
  return QString::fromLatin1(kNames[ChemistryIndex(chemistry)]);
}

QStringList ChemistryNames() {
  QStringList names;
  for (Chemistry chemistry : kChemistries)
    names << ChemistryName(chemistry);
  return names;
}

// The whole string is compared, so " NiMH" with a space gives none.
std::optional<Chemistry> ChemistryFromName(const QString& name) {
  for (Chemistry chemistry : kChemistries) {
    if (name.compare(ChemistryName(chemistry), Qt::CaseInsensitive) == 0)
      return chemistry;
  }
  return std::nullopt;
}

// The range check comes before the cast, so no code outside 1..7 becomes an enumerator without a
// name or table row.
std::optional<Chemistry> ChemistryFromCode(int code) {
  if (code < 1 || code > kChemistryCount)
    return std::nullopt;
  return static_cast<Chemistry>(code);
}

const ChemistryLimitTable& DefaultChemistryLimits() {
  static const ChemistryLimitTable table = {{
      {2.45, 1.75, 0.3, 45},                           // Pb
      {1.80, 0.80, 2, 50},                             // NiCd
      {1.80, 0.90, 1, 50},                             // NiMH
      {4.20, 2.75, 2, 45},                             // LiPo
      {4.20, 2.50, 1, 45},                             // LiIon
      {std::nullopt, std::nullopt, std::nullopt, 45},  // LiS
      {3.65, 2.00, 4, 45},                             // LiFe
  }};
  return table;
}

// The value is floored to hundredths but the limit rounded: with a limit of 4.20, a value of
// 4.2099 holds 420 and is not above, while 4.21 holds 421 and is.
bool AboveLimit(double value, double limit) {
  return heldHundredths(value) > std::round(limit * 100.0);
}

bool BelowLimit(double value, double limit) {
  return heldHundredths(value) < std::round(limit * 100.0);
}

}  // namespace qv
