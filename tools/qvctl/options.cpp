/*
 * Parses the global options that come before the command word. The first word not starting with
 * '-' is the command, and every word after it is passed on untouched, so something like "check
 * FILE --json" is never seen here. A help word among the leading options stops parsing at once.
 * Any other failure returns nothing and sets *error to one line, and main prints that line
 * followed by the usage. UsageText lists the exit codes that the ExitCode enum defines, so the two
 * must be changed together.
 */
#include "tools/qvctl/options.h"

#include <QRegularExpression>

#include "common/settings_record.h"

using namespace qv;

namespace {

// "3", "COM3", "com3": the COM number; -1 for a number out of range; 0 for
// anything else, which is a device path.
int comNumberOf(const QString& port) {
  // Static, so the pattern is built once. It is anchored at both ends, so "COM3" gives 3 and
  // "com3x" or "/dev/ttyUSB0" give 0. "COM0" and a number too large for an int give -1, because
  // toInt fails or the number is outside 1 to kMaxComNumber.
  static const QRegularExpression comName(QStringLiteral("^(?:com)?(\\d+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = comName.match(port);
  if (!match.hasMatch())
    return 0;
  bool ok = false;
  const int number = match.captured(1).toInt(&ok);
  return ok && number >= 1 && number <= kMaxComNumber ? number : -1;
}

bool isHelp(const QString& word) {
  return word == QLatin1String("--help") || word == QLatin1String("-h") ||
         word == QLatin1String("help");
}

// Moves i onto the value only when there is one. On failure i stays on the option, and the check
// after the loop relies on that to name the option. The value may itself start with '-': "--home
// -x" takes "-x" as the folder.
bool takeValue(const QStringList& words, int& i, QString* value) {
  if (i + 1 >= words.size())
    return false;
  *value = words[++i];
  return true;
}

}  // namespace

std::optional<Options> ParseOptions(const QStringList& words, QString* error) {
  Options options;
  int i = 0;
  // Stops at the first word that does not start with '-'. A break inside also ends the loop, but
  // leaves i on the option that lacked its value.
  for (; i < words.size() && words[i].startsWith(QLatin1Char('-')); ++i) {
    const QString& word = words[i];
    QString value;
    // Options after the help word are not checked: "--help --bogus" prints the help, while
    // "--bogus --help" fails first on the unknown option.
    if (isHelp(word)) {
      options.help = true;
      return options;
    }
    if (word == QLatin1String("--port")) {
      if (!takeValue(words, i, &options.port))
        break;
      // 0 here means the port is treated as a device path.
      options.comNumber = comNumberOf(options.port);
      if (options.comNumber < 0) {
        *error = QStringLiteral("--port takes a COM number from 1 to %1 or a device path")
                     .arg(kMaxComNumber);
        return std::nullopt;
      }
    } else if (word == QLatin1String("--baud")) {
      // The comma expression stores the number and then tests ok. "--baud abc" fails on ok and
      // "--baud 0" fails the positive test; both leave baud set, but no Options are returned.
      bool ok = false;
      if (!takeValue(words, i, &value) || (options.baud = value.toInt(&ok), !ok) ||
          options.baud <= 0) {
        *error = QStringLiteral("--baud needs a positive number");
        return std::nullopt;
      }
    } else if (word == QLatin1String("--demo")) {
      options.demo = true;
    } else if (word == QLatin1String("--log")) {
      options.log = true;
    } else if (word == QLatin1String("--yes")) {
      options.yes = true;
    } else if (word == QLatin1String("--home")) {
      if (!takeValue(words, i, &options.home))
        break;
    } else {
      *error = QStringLiteral("unknown option ") + word;
      return std::nullopt;
    }
  }
  // A dash word can remain here only after a break. Example: "--port" as the last word leaves i on
  // it, and the error reads "--port needs a value".
  if (i < words.size() && words[i].startsWith(QLatin1Char('-'))) {
    *error = words[i] + QStringLiteral(" needs a value");
    return std::nullopt;
  }
  // Checked after the loop, so the order of --demo and --port does not matter.
  if (options.demo && !options.port.isEmpty()) {
    *error = QStringLiteral("--demo needs no --port");
    return std::nullopt;
  }
  if (i >= words.size()) {
    *error = QStringLiteral("no command given");
    return std::nullopt;
  }
  options.command = words[i];
  options.arguments = words.mid(i + 1);
  // The command word cannot start with '-', so only "help" matches here. "qvctl macro --help"
  // passes --help on to macro as an argument.
  options.help = isHelp(options.command);
  return options;
}

QString UsageText() {
  return QStringLiteral(
      "usage: qvctl [--port N|COMn|PATH | --demo] [--baud N] [--log] [--yes] [--home DIR]\n"
      "             COMMAND\n"
      "       qvctl --help\n"
      "--demo: the commands talk to the built-in demo charger (no port needed);\n"
      "        its runs are recorded into GRA/demo/\n"
      "commands:\n"
      "  identify                      print the charger's version\n"
      "  screen                        print the charger's display and cursor\n"
      "  press cancel|down|up|ok       press a front-panel button, print the display\n"
      "  poll [--interval S] [--count N]\n"
      "                                print the measurements of both channels every\n"
      "                                S seconds (1) at a fixed rate\n"
      "  record [--interval S] [--until-end]\n"
      "                                record every run into GRA/ as the program does,\n"
      "                                printing each run's file; --until-end stops once\n"
      "                                every recorded run has ended\n"
      "  read-memory flash|eeprom|sram|all --out FILE\n"
      "                                read the charger's memory into a dump file\n"
      "  macro compile|listing|format FILE\n"
      "                                compile, list or lay out a macro file\n"
      "  macro check FILE [--json]     the macro's warnings against its battery's\n"
      "                                limits, one a line (LINE: RULE: text); exit 6\n"
      "                                when it has warnings only\n"
      "  soak [--exchanges N]          measurements, screens and memory blocks until N\n"
      "                                exchanges (1000), printing the link's counters\n"
      "  summary FILE [--json]         print a recorded run's figures and phases, with\n"
      "                                --json as one JSON object (no charger needed)\n"
      "  export FILE --csv OUT         write a recorded run as a table for spreadsheets\n"
      "                                (no charger needed)\n"
      "run library (no charger needed; each first indexes the runs in GRA/):\n"
      "  index                         read the runs new or changed since the last\n"
      "                                index into the library, printing each\n"
      "  runs [--pack NAME] [--channel 1|2] [--since yyyy-mm-dd] [--json]\n"
      "                                list the runs, the latest first; with --demo\n"
      "                                the demo charger's\n"
      "  packs [--json]                list the packs: cycles, what each still holds,\n"
      "                                internal resistance, last use\n"
      "  packs --export FILE | --import FILE\n"
      "                                write or read the packs and which run is whose\n"
      "                                (JSON)\n"
      "  pack add NAME --chemistry KIND --cells N --capacity MAH\n"
      "           [--in-service yyyy-mm-dd] [--note TEXT]\n"
      "                                a new pack; KIND one of Pb, NiCd, NiMH, LiPo,\n"
      "                                LiIon, LiS, LiFe\n"
      "  pack edit NAME [--name NEW] [--chemistry KIND] [--cells N] [--capacity MAH]\n"
      "           [--in-service yyyy-mm-dd] [--note TEXT]\n"
      "  pack retire NAME | pack delete NAME\n"
      "                                retire a pack; only one without runs is deleted\n"
      "  assign --pack NAME|- FILE...  give runs to a pack (- to none); FILE a path or\n"
      "                                a name under GRA/\n"
      "  note FILE TEXT                keep a note with a run\n"
      "  delete FILE...                move runs into GRA/deleted/\n"
      "exit codes: 0 done, 1 usage or macro errors or a run file without samples,\n"
      "            2 no usable reply from the charger, 3 device not supported,\n"
      "            4 port cannot be opened, 5 file error, 6 a macro with\n"
      "            warnings only, 7 the library refused\n"
      "            (unknown pack or run, a name taken, a pack with runs)\n");
}
