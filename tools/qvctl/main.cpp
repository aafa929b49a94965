// qvctl: the charger from the command line, on the program's own core.
#include <QCoreApplication>
#include <cstdio>
#include <optional>

#include "link/port.h"
#include "tools/qvctl/device_commands.h"
#include "tools/qvctl/library_commands.h"
#include "tools/qvctl/macro_command.h"
#include "tools/qvctl/options.h"
#include "tools/qvctl/record_command.h"
#include "tools/qvctl/run_commands.h"
#include "tools/qvctl/soak_command.h"

using namespace qv;

namespace {

int usage(const QString& error) {
  std::fprintf(stderr, "qvctl: %s\n", error.toUtf8().constData());
  std::fputs(UsageText().toUtf8().constData(), stderr);
  return kExitUsage;
}

// Asked for, the usage is the output.
int help() {
  std::fputs(UsageText().toUtf8().constData(), stdout);
  return kExitOk;
}

// The library's commands need the program folder and settings, not the port.
std::optional<int> runLibraryCommand(const Options& options) {
  // Returns nothing for any other command, so run goes on to the charger commands.
  const QString& command = options.command;
  const QStringList& arguments = options.arguments;
  if (command == QLatin1String("index"))
    return RunIndexCommand(arguments);
  if (command == QLatin1String("runs"))
    return RunRunsCommand(arguments, options.demo);
  if (command == QLatin1String("packs"))
    return RunPacksCommand(arguments);
  if (command == QLatin1String("pack"))
    return RunPackCommand(arguments);
  if (command == QLatin1String("assign"))
    return RunAssignCommand(arguments);
  if (command == QLatin1String("note"))
    return RunNoteCommand(arguments);
  if (command == QLatin1String("delete"))
    return RunDeleteCommand(arguments);
  return std::nullopt;
}

int run(const Options& options) {
  const QString& command = options.command;
  // ParseOptions also sets help for the command word "help", so "qvctl help" ends here, before any
  // host or device setup.
  if (options.help)
    return help();
  // Installed before every command, including those on files.
  InstallQvctlHost(options);
  // Commands on files: no charger, so no port and no port settings.
  if (command == QLatin1String("macro"))
    return RunMacroCommand(options.arguments);
  if (command == QLatin1String("summary"))
    return RunSummaryCommand(options.arguments);
  if (command == QLatin1String("export"))
    return RunExportCommand(options.arguments);
  // The file commands above return before this point, so they never touch the device setup. The
  // library commands run after it because they need the program folder and settings.
  PrepareDevice(options);
  if (const std::optional<int> code = runLibraryCommand(options))
    return *code;
  if (command == QLatin1String("identify"))
    return RunIdentify();
  if (command == QLatin1String("screen"))
    return RunScreen();
  if (command == QLatin1String("press"))
    return RunPress(options.arguments);
  if (command == QLatin1String("poll"))
    return RunPoll(options.arguments);
  if (command == QLatin1String("read-memory"))
    return RunReadMemory(options.arguments);
  if (command == QLatin1String("record"))
    return RunRecord(options.arguments);
  if (command == QLatin1String("soak"))
    return RunSoak(options.arguments);
  // Reached only after every known command name has failed to match.
  return usage(QStringLiteral("unknown command ") + command);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString error;
  // mid(1) drops the program's own name. A parse failure returns before run, so ClosePort is
  // skipped on that path.
  const std::optional<Options> options = ParseOptions(app.arguments().mid(1), &error);
  if (!options)
    return usage(error);
  const int code = run(*options);
  // Runs for every command that got past parsing, including the file commands.
  ClosePort();
  return code;
}
