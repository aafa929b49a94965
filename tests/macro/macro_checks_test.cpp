/*
 * Tests CheckMacro, which warns where a macro program exceeds a chemistry's voltage, current or
 * discharge limits, or has a phase that nothing ends. It also warns when a nickel charge has no
 * peak end and when a program gives no chemistry. Programs are first laid out by FormatMacroText,
 * and each warning is reduced to "line:rule". The table tests check each rule at and beyond its
 * limit, a changed limit table, the bundled templates, and that checking leaves compilation
 * unchanged.
 */
#include <gtest/gtest.h>

#include "common/chemistry.h"
#include "macro/byte_code.h"
#include "macro/compiler.h"
#include "macro/formatter.h"
#include "macro/macro_checks.h"
#include "macro/templates.h"

using namespace qv;

namespace {

// "line:rule" of each warning, for a program given one statement a line.
QStringList warningsOf(const QString& program,
                       const ChemistryLimitTable& limits = DefaultChemistryLimits()) {
  // Line numbers count the formatted text, one statement per line, from 0.
  QStringList found;
  for (const MacroWarning& w : CheckMacro(FormatMacroText(program).text, limits))
    found << QStringLiteral("%1:%2").arg(w.line).arg(w.rule);
  return found;
}

// A LiPo program of two cells of 2000 mAh: lines 0-4 up to CHARGE_SECTION,
// FAZE on line 5, the phase's statements from line 6 on.
QString lipoCharge(const QString& phase, const QString& header = "SERIES=2;CAPACITY=2000;") {
  return "MACRO(T);AKK_TYPE=LiPo;" + header + "CHARGE_SECTION;FAZE;" + phase +
         "END_FAZE;END_SECTION;END_MACRO;";
}

struct Case {
  const char* name;
  QString program;
  QStringList expected;
};

TEST(MacroChecks, EachRuleWarnsBeyondItsLimitAndOnlyThere) {
  // With two cells, a plain 8.6 is 4.3 per cell, over the 4.2 limit. SERIES=258 keeps only its low
  // byte, 258 − 256 = 2, and so counts as two cells. At 2000 mAh, 4A is 2C and passes, while a
  // plain 5 (5 A, 2.5C) and 3C both warn. Phase warnings point at the FAZE line, limit warnings at
  // the statement that breaks the limit.
  const Case cases[] = {
      // Voltages: S per cell; plain divided by SERIES; plain unchecked without it.
      {"S value at the limit", lipoCharge("CONSTANT_V=4.2S;IF(I<0.1A)STOP_FAZE;"), {}},
      {"S value above it",
       lipoCharge("CONSTANT_V=4.35S;IF(I<0.1A)STOP_FAZE;"),
       {"6:voltage-limit"}},
      {"a third decimal the byte code drops",
       lipoCharge("CONSTANT_V=4.209S;IF(I<0.1A)STOP_FAZE;"),
       {}},
      {"plain value over two cells",
       lipoCharge("CONSTANT_V=8.6;IF(I<0.1A)STOP_FAZE;"),
       {"6:voltage-limit"}},
      {"SERIES as its byte holds it: 258 is 2 cells",
       lipoCharge("CONSTANT_V=8.6;IF(I<0.1A)STOP_FAZE;", "SERIES=258;CAPACITY=2000;"),
       {"6:voltage-limit"}},
      {"plain value without SERIES",
       lipoCharge("CONSTANT_V=8.6;IF(I<0.1A)STOP_FAZE;", "CAPACITY=2000;"),
       {}},
      {"IF(V>...) threshold",
       lipoCharge("CONSTANT_I=1C;IF(V>4.3S)STOP_FAZE;"),
       {"7:voltage-limit"}},
      {"INPUT is never checked", lipoCharge("CONSTANT_V=INPUT;IF(I<0.1A)STOP_FAZE;"), {}},
      // Currents: C directly; A and plain through CAPACITY.
      {"C above the maximum",
       lipoCharge("CONSTANT_I=3C;IF(V>4.2S)STOP_FAZE;"),
       {"6:current-limit"}},
      {"A within it", lipoCharge("CONSTANT_I=4A;IF(V>4.2S)STOP_FAZE;"), {}},
      {"plain above it", lipoCharge("CONSTANT_I=5;IF(V>4.2S)STOP_FAZE;"), {"6:current-limit"}},
      {"A without CAPACITY", lipoCharge("CONSTANT_I=5A;IF(V>4.2S)STOP_FAZE;", "SERIES=2;"), {}},
      // Phases.
      {"a phase nothing ends", lipoCharge("CONSTANT_I=1C;"), {"5:no-end"}},
      {"an IF that only beeps ends nothing",
       lipoCharge("CONSTANT_I=1C;IF(V>4.2S)MUSIC(STOP);"),
       {"5:no-end"}},
      {"a phase that sets nothing", lipoCharge("MUSIC(STOP);"), {}},
      {"a condition the compiler rejects ends nothing",
       lipoCharge("CONSTANT_I=1C;IF(Q>4.2S)STOP_FAZE;"),
       {"5:no-end"}},
      // Discharge.
      {"discharge below the minimum",
       "MACRO(T);AKK_TYPE=LiPo;DISCHARGE_SECTION;FAZE;CONSTANT_I=1C;IF(V<2.5S)STOP_FAZE;"
       "END_FAZE;END_SECTION;END_MACRO;",
       {"5:discharge-limit"}},
      {"a discharge's threshold is not a charge's",
       "MACRO(T);AKK_TYPE=LiPo;DISCHARGE_SECTION;FAZE;CONSTANT_I=1C;IF(V>4.5S)STOP_FAZE;"
       "END_FAZE;END_SECTION;END_MACRO;",
       {}},
      // Nickel charges end on the peak or the battery's temperature.
      {"NiMH without a peak",
       "MACRO(T);AKK_TYPE=NiMH;CHARGE_SECTION;FAZE;CONSTANT_I=1C;IF(t>60)STOP_FAZE;END_FAZE;"
       "END_SECTION;END_MACRO;",
       {"3:no-peak"}},
      {"NiCd ended by temperature",
       "MACRO(T);AKK_TYPE=NiCd;CHARGE_SECTION;FAZE;CONSTANT_I=1C;IF(T>45)STOP_FAZE;END_FAZE;"
       "END_SECTION;END_MACRO;",
       {}},
      {"no kind: one warning and no limit",
       "MACRO(T);CHARGE_SECTION;FAZE;CONSTANT_V=9S;IF(I<0.1A)STOP_FAZE;END_FAZE;END_SECTION;",
       {"0:no-chemistry"}},
  };
  // Case names are printed with failures, since many cases share the same program frame.
  for (const Case& c : cases)
    EXPECT_EQ(warningsOf(c.program), c.expected) << c.name;
}

// The limit table is an argument: raising LiPo's charge limit to 4.35 silences the warning, while
// the default table still warns on the same program.
TEST(MacroChecks, AnOverriddenLimitIsTheOneChecked) {
  ChemistryLimitTable limits = DefaultChemistryLimits();
  limits[ChemistryIndex(Chemistry::LiPo)].chargeMaxCellV = 4.35;
  const QString program = lipoCharge("CONSTANT_V=4.35S;IF(I<0.1A)STOP_FAZE;");
  EXPECT_TRUE(warningsOf(program, limits).isEmpty());
  EXPECT_EQ(warningsOf(program), QStringList{"6:voltage-limit"});
}

// Every bundled template is checked with the default limits. Only Pb0.QVML may warn, and only
// once: a discharge-limit warning on its IF(V<0.9S), whose message must contain 1.75.
TEST(MacroChecks, OfTheTemplatesOnlyTheLeadAcidOneWarnsOfItsDeepDischarge) {
  for (const MacroTemplate& t : MacroTemplates) {
    const QString text = FormatMacroText(QString::fromLatin1(t.text)).text;
    const QList<MacroWarning> warnings = CheckMacro(text, DefaultChemistryLimits());
    if (QString::fromLatin1(t.fileName) == "Pb0.QVML") {
      ASSERT_EQ(warnings.size(), 1);
      EXPECT_EQ(warnings[0].rule, "discharge-limit");
      EXPECT_EQ(warnings[0].line, 5);  // IF(V<0.9S), as the compiler counts
      EXPECT_TRUE(warnings[0].message.contains("1.75")) << warnings[0].message.toStdString();
    } else {
      EXPECT_TRUE(warnings.isEmpty()) << t.fileName << ": " << warnings.size();
    }
  }
}

// A compile after CheckMacro must give the same image and error list as the compile before it, so
// checking leaves nothing behind that changes what the compiler produces.
TEST(MacroChecks, TheCompilationIsUntouched) {
  const QString text = FormatMacroText(QString::fromLatin1(MacroTemplates[0].text)).text;
  CompileMacro(text);
  const QByteArray before(reinterpret_cast<const char*>(CompiledMacro.image), CompiledMacro.length);
  const QStringList errors = MacroErrorList;
  CheckMacro(text, DefaultChemistryLimits());
  CompileMacro(text);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(CompiledMacro.image), CompiledMacro.length),
            before);
  EXPECT_EQ(MacroErrorList, errors);
}

}  // namespace
