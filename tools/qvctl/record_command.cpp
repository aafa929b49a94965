/*
 * Runs the record command. It checks the interval, opens the port, sets up the recording and gives
 * the alarms each channel's pack from the library. It then identifies the charger and polls on a
 * timer in the Qt event loop. The shared host's run tracking decides when --until-end ends that
 * loop; without --until-end the loop runs until something else ends it.
 */
#include "tools/qvctl/record_command.h"

#include <QCoreApplication>
#include <cmath>

#include "acquisition/polling.h"
#include "acquisition/recording.h"
#include "acquisition/shared_state.h"
#include "common/settings_record.h"
#include "library/packs.h"
#include "link/port.h"
#include "tools/qvctl/device_commands.h"
#include "tools/qvctl/options.h"
#include "tools/qvctl/qvctl_host.h"

using namespace qv;

namespace {

struct RecordOptions {
  double intervalSeconds = 0;
  bool untilEnd = false;
};

bool parse(const QStringList& arguments, RecordOptions* options) {
  // The default comes from the settings' timer, and --interval replaces it.
  options->intervalSeconds = PollingIntervalSeconds(Settings.Timer);
  for (int i = 0; i < arguments.size(); ++i) {
    bool ok = true;
    if (arguments[i] == QLatin1String("--until-end")) {
      options->untilEnd = true;
    } else if (arguments[i] == QLatin1String("--interval") && i + 1 < arguments.size()) {
      options->intervalSeconds = arguments[++i].toDouble(&ok);
    } else {
      // An unknown word, or --interval as the last word, fails here.
      ok = false;
    }
    if (!ok)
      return false;
  }
  // "--interval 0.01" is rejected, and so is a value that does not parse, because ok is false for
  // it.
  return options->intervalSeconds >= 0.05 && options->intervalSeconds <= 3600;
}

// The alarms of a channel hold its pack's chemistry, cells and rating.
void handChannelPacks() {
  // The library is opened only when a channel names a pack. A name not found there leaves that
  // channel's Pack as it was.
  if (Settings.Pack[0].isEmpty() && Settings.Pack[1].isEmpty())
    return;
  LibraryDb db;
  for (int channel = 0; channel < 2; ++channel) {
    const QString& name = Settings.Pack[channel];
    const std::optional<Pack> pack = name.isEmpty() ? std::nullopt : FindPack(db, name);
    if (pack)
      ChannelData[channel].Pack = PackBattery{pack->chemistry, pack->cells, pack->capacityMah};
  }
}

}  // namespace

int RunRecord(const QStringList& arguments) {
  RecordOptions options;
  if (!parse(arguments, &options)) {
    PrintError(QStringLiteral("record takes --interval SECONDS (0.05 to 3600) and --until-end"));
    return kExitUsage;
  }
  if (!OpenChargerPort())
    return kExitPort;
  InitRecording();
  handChannelPacks();
  if (const int code = IdentifyOrExplain(); code != kExitOk)
    return code;

  QvctlHost& host = TheQvctlHost();
  host.stopWhenAllEnded = options.untilEnd;
  Poller poller;
  // Seconds become rounded milliseconds: 0.05 gives 50 and 1.5 gives 1500.
  poller.setInterval(static_cast<int>(std::lround(options.intervalSeconds * 1000)));
  QObject::connect(&poller, &Poller::noteChanged, [](const QString& note) {
    if (!note.isEmpty())
      PrintError(note);
  });
  poller.start();
  poller.poll();  // the first sample now, not one interval later
  // Runs may start and end during the first poll, before any event loop exists. Qt's exit does
  // nothing when no loop is running, so that case is checked here rather than left to exec.
  return options.untilEnd && host.allRunsEnded() ? kExitOk : QCoreApplication::exec();
}
