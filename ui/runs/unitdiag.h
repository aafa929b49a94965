#pragma once

#include "ui/graphs/run_source.h"
#include "ui/kit/child_window.h"
#include "ui/kit/printing.h"
#include "ui/runs/run_report.h"

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// A channel has a run to report: samples in its record (its current run, or
// the last one while no other began), or a last run noted in qv20.ini whose
// file is there (after a restart).
bool ChannelHasRun(int channel);
// That run: the channel's record, live, or the noted file read back; none
// when neither is there or the file cannot be read.
std::optional<RunSource> ChannelRun(int channel);

// The report of a run: its figures and its phases. Of a run read back from
// its file, or of a channel's current or last run, live while it records; a
// channel's report switches to the other channel.
class TFormDiag : public ChildWindow, public Printable {
  Q_OBJECT

  // The window's parts, found by these names (object names) from outside.
  QComboBox* const ChannelBox;      // "Канал 1", "Канал 2"; a channel's report only
  QLabel* const Label1;             // the run's name and start
  QTableWidget* const StringGrid1;  // the figures
  QTableWidget* const StringGrid2;  // the phases
  QPushButton* const Button1;       // copy
  QPushButton* const Button2;       // the report to CSV
  QPushButton* const Button4;       // the samples to CSV
  QPushButton* const Button3;       // print

 public:
  explicit TFormDiag(int channel, QWidget* parent = nullptr);
  explicit TFormDiag(qv::LoadedRun run, QWidget* parent = nullptr);

  // The channel reported, 0 or 1; -1 for a file's report.
  int channel() const { return channel_; }

  QString documentName() const override;
  QPageLayout::Orientation pageOrientation() const override { return QPageLayout::Portrait; }
  void print(QPrinter& printer) override;

 protected:
  // A channel's report follows its measurements.
  void tick() override;

 private slots:
  // The report of the samples as they are now.
  void refresh();
  // A channel's report shows that channel's run instead; nothing happens
  // when it has none.
  void showChannel(int channel);
  // The whole report as tab-separated text to the clipboard.
  void Button1Click();
  // "Экспорт в CSV...": the report, figures and phases, to a CSV file.
  void Button2Click();
  // "Точки в CSV...": the run's samples, as the graphs window exports them.
  void Button4Click();

 private:
  TFormDiag(RunSource source, int channel, QWidget* parent);
  void build();
  void fillTables();
  void offerChannels();
  // What moves when a channel's samples may have changed.
  QPair<int, int> channelStamp() const;

  RunSource source_;
  int channel_ = -1;
  RunReport report_;
  QPair<int, int> shownStamp_{-1, -1};
};
