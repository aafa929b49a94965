#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// What a pack is made of.
enum class Chemistry { Pb, NiCd, NiMH, LiPo, LiIon, LiS, LiFe };

// "Pb", "NiCd", ...: the name the user types and the database keeps.
QString ChemistryName(Chemistry kind);
// Every kind's name in the order above.
QStringList ChemistryNames();
// The kind of a name, letter case aside; nothing for anything else.
std::optional<Chemistry> ParseChemistry(const QString& name);

}  // namespace qv
