/*
 * Translates between Chemistry kinds and their names through the one table kKinds, so naming,
 * listing and parsing share one spelling and one order.
 */
#include "library/chemistry.h"

#include <array>
#include <utility>

namespace qv {

namespace {

constexpr std::array<std::pair<Chemistry, const char*>, 7> kKinds{{
    {Chemistry::Pb, "Pb"},
    {Chemistry::NiCd, "NiCd"},
    {Chemistry::NiMH, "NiMH"},
    {Chemistry::LiPo, "LiPo"},
    {Chemistry::LiIon, "LiIon"},
    {Chemistry::LiS, "LiS"},
    {Chemistry::LiFe, "LiFe"},
}};

}  // namespace

QString ChemistryName(Chemistry kind) {
  for (const auto& [k, name] : kKinds) {
    if (k == kind)
      return QLatin1String(name);
  }
  // Reached only for a value missing from kKinds, and the caller then gets an empty text.
  return {};
}

QStringList ChemistryNames() {
  QStringList names;
  for (const auto& kind : kKinds)
    names << QLatin1String(kind.second);
  return names;
}

std::optional<Chemistry> ParseChemistry(const QString& name) {
  for (const auto& [kind, text] : kKinds) {
    // Case is ignored, so "lipo" gives LiPo.
    if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
      return kind;
  }
  return std::nullopt;
}

}  // namespace qv
