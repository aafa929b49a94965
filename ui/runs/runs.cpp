/*
 * Opens run windows from files or channels and picks run files out of the program's arguments.
 * Files are read through loadRuns, which keeps the runs that loaded and gathers every failure into
 * one message. A window of either kind opens through ShowFreeWindow at a fixed first size. Channel
 * reports are reused: a channel whose report is already open gets that window raised rather than a
 * second one.
 */
#include "ui/runs/runs.h"

#include "common/messages.h"
#include "ui/graphs/graph_geometry.h"
#include "ui/graphs/unitgra.h"
#include "ui/runs/unitdiag.h"

using namespace qv;

namespace {

const QSize kGraphsFirstSize(960, 600);
const QSize kReportFirstSize(800, 600);

// The options that take a value.
const QStringList kValueOptions = {QStringLiteral("--home")};

// The runs that could be read; one message for all that could not.
QList<LoadedRun> loadRuns(const QStringList& paths) {
  // Failed files are skipped rather than stopping the loop, so one bad path in three still leaves
  // two runs to show.
  QList<LoadedRun> runs;
  QStringList failures;
  for (const QString& path : paths) {
    LoadedRun run;
    QString error;
    if (LoadRun(path, &run, &error))
      runs << std::move(run);
    else
      failures << error;
  }
  if (!failures.isEmpty())
    ShowMessage(failures.join(QLatin1Char('\n')));
  return runs;
}

TFormDiag* openChannelReport(int channel) {
  // Only free child windows that are TFormDiag and report the same channel match; file reports
  // have channel -1 and never match 0 or 1.
  for (ChildWindow* window : FreeChildWindows()) {
    auto* report = qobject_cast<TFormDiag*>(window);
    if (report && report->channel() == channel) {
      report->raise();
      report->activateWindow();
      return report;
    }
  }
  auto* report = new TFormDiag(channel);
  ShowFreeWindow(report, kReportFirstSize);
  return report;
}

}  // namespace

TFormGra* OpenRunGraphs(const QStringList& paths) {
  QList<LoadedRun> runs = loadRuns(paths);
  if (runs.isEmpty())
    return nullptr;
  auto* window = new TFormGra(std::move(runs));
  ShowFreeWindow(window, kGraphsFirstSize);
  return window;
}

TFormDiag* OpenFileReport(const QString& path) {
  QList<LoadedRun> runs = loadRuns({path});
  if (runs.isEmpty())
    return nullptr;
  auto* report = new TFormDiag(std::move(runs.first()));
  ShowFreeWindow(report, kReportFirstSize);
  return report;
}

QList<TFormDiag*> OpenChannelReports() {
  QList<TFormDiag*> reports;
  for (int channel = 0; channel < 2; ++channel) {
    // ChannelRun may read the channel's last run file here, so a noted file that cannot be read
    // counts as no run.
    if (ChannelRun(channel))
      reports << openChannelReport(channel);
  }
  if (reports.isEmpty())
    ShowMessage(QStringLiteral("Записанных измерений пока нет ни по одному каналу."));
  return reports;
}

QStringList RunFileArguments(const QStringList& arguments) {
  QStringList files;
  // Index 0 is the program itself. For {"qv", "--home", "x.gra", "a.GRA"}, "x.gra" is skipped as
  // the value of --home, and only "a.GRA" is kept, since the suffix test ignores case.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (kValueOptions.contains(argument))
      ++i;
    else if (!argument.startsWith(QLatin1Char('-')) &&
             argument.endsWith(QStringLiteral(".gra"), Qt::CaseInsensitive))
      files << argument;
  }
  return files;
}
