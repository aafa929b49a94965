#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qv {

// The battery kinds of the macro language, numbered as AKK_TYPE numbers them.
enum class Chemistry { Pb = 1, NiCd, NiMH, LiPo, LiIon, LiS, LiFe };
inline constexpr int kChemistryCount = 7;
inline constexpr std::array<Chemistry, kChemistryCount> kChemistries = {
    Chemistry::Pb,    Chemistry::NiCd, Chemistry::NiMH, Chemistry::LiPo,
    Chemistry::LiIon, Chemistry::LiS,  Chemistry::LiFe};

// "Pb", "NiCd", "NiMH", "LiPo", "LiIon", "LiS", "LiFe".
QString ChemistryName(Chemistry chemistry);
// Every kind's name, in the order above.
QStringList ChemistryNames();
// By name, in any case ("NIMH", "nimh"); none for another word.
std::optional<Chemistry> ChemistryFromName(const QString& name);
// By its AKK_TYPE number; none outside 1..7.
std::optional<Chemistry> ChemistryFromCode(int code);

// What a battery of the kind takes; none where the makers give no figure.
struct ChemistryLimits {
  std::optional<double> chargeMaxCellV;
  std::optional<double> dischargeMinCellV;
  std::optional<double> chargeMaxC;  // charge current, in multiples of the capacity
  double batteryTempMaxC = 45;
};

// Indexed by ChemistryIndex. The defaults are the makers' datasheet figures
// chargers use; qv20.ini's section [LIMITS] may override any of them.
using ChemistryLimitTable = std::array<ChemistryLimits, kChemistryCount>;
int ChemistryIndex(Chemistry chemistry);
const ChemistryLimitTable& DefaultChemistryLimits();

// What the checks and alarms need of a pack.
struct PackBattery {
  Chemistry chemistry = Chemistry::LiPo;
  int cells = 1;         // in series
  double ratingMah = 0;  // rated capacity
};

// The charger and the byte code hold volts, amperes and multiples of C in
// hundredths: a value is beyond a limit only when it is in hundredths.
bool AboveLimit(double value, double limit);
bool BelowLimit(double value, double limit);

}  // namespace qv
