// The charge-program checks on arbitrary editor text, formatted as the editor
// compiles it: they never crash, each warning names a line the compiler
// reads and a known rule, and they leave the compilation as it was.
#include <QSet>

#include "common/chemistry.h"
#include "macro/byte_code.h"
#include "macro/compiler.h"
#include "macro/formatter.h"
#include "macro/macro_checks.h"
#include "tests/fuzz/fuzz_support.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QSet<QString> rules = {"no-chemistry",  "voltage-limit", "discharge-limit",
                                      "current-limit", "no-end",        "no-peak"};
  const QString text = FormatMacroText(textOfBytes(data, size)).text;
  CompileMacro(text);
  const QByteArray image(reinterpret_cast<const char*>(CompiledMacro.image), CompiledMacro.length);
  for (const MacroWarning& warning : CheckMacro(text, DefaultChemistryLimits())) {
    fuzzCheck(warning.line >= 0 && warning.line < kMacroLineLimit, "a warning names a line");
    fuzzCheck(rules.contains(warning.rule), "a warning names a known rule");
    fuzzCheck(!warning.message.isEmpty(), "a warning says what to change");
  }
  fuzzCheck(
      QByteArray(reinterpret_cast<const char*>(CompiledMacro.image), CompiledMacro.length) == image,
      "the checks leave the compilation alone");
  return 0;
}
