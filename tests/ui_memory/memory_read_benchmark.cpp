// Prints how long the memory window's "Прочитать из ЗУ" takes for each area
// named on the command line (eeprom, all...) against the charger on DEVICE,
// e.g. a simulator gone silent (tools/bench-silent-read.sh).
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>

#include "acquisition/shared_state.h"
#include "common/folders.h"
#include "common/messages.h"
#include "common/settings_record.h"
#include "link/device_link.h"
#include "link/port.h"
#include "memory/memory_image.h"
#include "tests/support/test_host.h"
#include "tests/support/wait.h"
#include "ui/main/program_host.h"
#include "ui/memory/unitmem.h"

using namespace qv;

namespace {

// Picks the area's radio button, clicks Button1 and times the read until the link is idle or 60000
// ms have passed. The printed line shows the elapsed seconds, MemoryImage.FailedBlocks against the
// area's block count, and the messages from this read only, because they are cleared first.
void timeRead(TFormMem& form, const MemoryArea& area) {
  QStringList& messages = TestHost().messages;
  messages.clear();
  // The button number comes from the area's index in kMemoryAreas, so area must be an element of
  // that array; its first entry selects RadioButton1.
  form.findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(&area - kMemoryAreas + 1))
      ->click();
  QElapsedTimer clock;
  clock.start();
  form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  // The result is ignored on purpose, so a read that is still busy at the limit is timed and
  // printed all the same.
  WaitForLinkIdle(60000);
  const double seconds = static_cast<double>(clock.elapsed()) / 1000;
  std::printf("window %-6s %8.1f s  %3d of %3d blocks not read  %s\n", area.name, seconds,
              MemoryImage.FailedBlocks, area.blocks(), qPrintable(messages.join(QLatin1Char(' '))));
  std::fflush(stdout);
}

}  // namespace

// Arguments are DEVICE then one or more area names; with fewer than two it prints usage and exits
// with 1.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList arguments = app.arguments().mid(1);
  if (arguments.size() < 2) {
    std::fputs("usage: memory_read_benchmark DEVICE AREA...\n", stderr);
    return 1;
  }
  // The recording host is installed before the shared state and the window are set up; the program
  // folder is a temporary directory, and port 1 is mapped to DEVICE and chosen whenever a port is
  // asked for.
  RecordingHost<ProgramHost> host;
  InstallHost(&host);
  const QTemporaryDir home;
  TestHost().programFolder = home.path() + QLatin1Char('/');
  InitSharedState();
  Settings.PortPaths.insert(1, arguments[0]);
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 1; };
  TFormMem form;
  form.show();
  // Areas are read in the order given; the first unknown name ends the run with exit code 1, after
  // any earlier reads have been printed.
  for (const QString& name : arguments.mid(1)) {
    const MemoryArea* area = MemoryAreaNamed(name);
    if (!area) {
      std::fprintf(stderr, "unknown area %s\n", qPrintable(name));
      return 1;
    }
    timeRead(form, *area);
  }
  ClosePort();
  return 0;
}
