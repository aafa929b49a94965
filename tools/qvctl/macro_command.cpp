/*
 * Runs the macro subcommands on one file. It reads the file, lays it out with the formatter, then
 * prints one of three things: the compiled image as bytes, the listing, or the formatted text. The
 * check subcommand instead tests the macro against the limits in the settings file. The compiler
 * reports through shared state (CompiledMacro, MacroErrorList), so these are read only after
 * CompileMacro has run on the formatted text. Compiler messages always go to stderr after the
 * requested output, which keeps stdout to that output alone.
 */
#include "tools/qvctl/macro_command.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "common/folders.h"
#include "common/ini_file.h"
#include "common/settings_record.h"
#include "common/text.h"
#include "macro/byte_code.h"
#include "macro/compiler.h"
#include "macro/formatter.h"
#include "macro/listing.h"
#include "macro/macro_checks.h"
#include "macro/store.h"
#include "settings/settings.h"
#include "tools/qvctl/options.h"

using namespace qv;

namespace {

// Same value as kExitUsage, as the usage text's exit code 1 says.
constexpr int kExitMacroErrors = 1;

// Writes the UTF-8 bytes as they are, with no newline added and no format handling, so a '%' in a
// macro's text prints unchanged.
void print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

// Reads the image of the last CompileMacro call and puts each byte through HexByte, all on one
// line separated by spaces. An empty image gives a lone newline.
QString imageText() {
  QStringList bytes;
  for (int i = 0; i < CompiledMacro.length; ++i)
    bytes.append(HexByte(CompiledMacro.image[i]));
  return bytes.join(u' ') + u'\n';
}

QString listingText() {
  const MacroListing listing = ShowMacroListing(-1);
  return (listing.info + listing.hexRows).join(u'\n') + u'\n';
}

// Each warning becomes an object with line, rule and message, so no warnings gives an empty array.
QByteArray warningsJson(const QList<MacroWarning>& warnings) {
  QJsonArray list;
  for (const MacroWarning& w : warnings) {
    list.append(QJsonObject{{QStringLiteral("line"), w.line},
                            {QStringLiteral("rule"), w.rule},
                            {QStringLiteral("message"), w.message}});
  }
  return QJsonDocument(list).toJson(QJsonDocument::Indented);
}

// "check FILE [--json]": the compiler's messages on stderr, the warnings on
// stdout.
int checkMacro(const QString& formatted, bool json) {
  // Settings.Limits comes from the settings file, so the check uses the same limits the user
  // configured.
  IniFile ini;  // the limits the user wrote, read without creating anything
  ini.load(SettingsFilePath());
  ReadSettings(ini);
  CompileMacro(formatted);
  const QList<MacroWarning> warnings = CheckMacro(formatted, Settings.Limits);
  if (json) {
    print(stdout, QString::fromUtf8(warningsJson(warnings)));
  } else {
    for (const MacroWarning& warning : warnings)
      print(stdout, MacroWarningLine(warning) + u'\n');
  }
  for (const QString& message : MacroErrorList)
    print(stderr, message + u'\n');
  // Errors win over warnings: a macro with both exits 1, not 6.
  if (CompiledMacro.errorCount > 0)
    return kExitMacroErrors;
  return warnings.isEmpty() ? kExitOk : kExitMacroWarnings;
}

}  // namespace

int RunMacroCommand(const QStringList& args) {
  const QStringList commands = {QStringLiteral("compile"), QStringLiteral("listing"),
                                QStringLiteral("format"), QStringLiteral("check")};
  // --json counts only as the third word after check; "compile FILE --json" has three words and no
  // json, so it is a usage error.
  const bool json =
      args.size() == 3 && args[0] == QLatin1String("check") && args[2] == QLatin1String("--json");
  // Short-circuiting keeps args[0] from being read when there are no words.
  if ((args.size() != 2 && !json) || !commands.contains(args[0])) {
    print(stderr, QStringLiteral("usage: qvctl macro compile|listing|format|check FILE\n"));
    return kExitUsage;
  }
  const QString& path = args[1];
  bool read = false;
  const QString text = ReadMacroFile(path, &read);
  if (!read) {
    print(stderr, QStringLiteral("qvctl: cannot read ") + path + u'\n');
    return kExitFile;
  }
  // As when the editor loads a file: named after it until MACRO( ) compiles.
  CurrentMacroName = QFileInfo(path).fileName();
  const QString formatted = FormatMacroText(text).text;
  if (args[0] == QLatin1String("check"))
    return checkMacro(formatted, json);
  CompileMacro(formatted);
  if (args[0] == QLatin1String("compile"))
    print(stdout, imageText());
  if (args[0] == QLatin1String("listing"))
    print(stdout, listingText());
  if (args[0] == QLatin1String("format"))
    print(stdout, formatted);
  // An unreadable macro still prints its output first, then its errors.
  for (const QString& message : MacroErrorList)
    print(stderr, message + u'\n');
  return CompiledMacro.errorCount > 0 ? kExitMacroErrors : kExitOk;
}
