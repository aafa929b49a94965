/*
 * Shows a run's report window, whose run comes from source_: a channel's live record, or runs read
 * back from a file. refresh summarizes the source's first series into report_, and fillTables puts
 * report_ into the heading label and the two tables. Copy, report CSV and print all use that same
 * report_, so they match what is shown. A channel's report connects to the measured signal, and
 * tick then rebuilds only when the stamp of measurement count and sample count has moved. The
 * combo box can switch a channel's report to the other channel, but only to a channel that has a
 * run.
 */
#include "ui/runs/unitdiag.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTextDocument>

#include "acquisition/live_updates.h"
#include "acquisition/recording.h"
#include "acquisition/shared_state.h"
#include "common/folders.h"
#include "common/messages.h"
#include "common/textfile.h"
#include "ui/graphs/csv_export.h"
#include "ui/graphs/graph_geometry.h"
#include "ui/kit/modal.h"
#include "ui/kit/part_names.h"

using namespace qv;

namespace {

// Room above and below a row's text.
constexpr int kRowPadding = 6;

// The tables are read-only and unselectable, and rows get a fixed height of the font's height plus
// 6 pixels, so row count alone sets their total height.
QTableWidget* newTable() {
  auto* table = new QTableWidget;
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::NoFocus);
  table->verticalHeader()->hide();
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + kRowPadding);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

// Every row shown without scrolling: the figures are few and all matter.
void fitHeightToRows(QTableWidget* table) {
  // The hidden vertical header still sums the row heights; with rows 20 pixels high, five rows
  // give 100, then the column header and two frame widths are added.
  const int rows = table->verticalHeader()->length();
  table->setFixedHeight(rows + table->horizontalHeader()->sizeHint().height() +
                        2 * table->frameWidth());
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void fill(QTableWidget* table, const QStringList& columns, const QList<QStringList>& rows) {
  // clear drops old items and header labels, so a report with fewer phases leaves no stale rows; a
  // row shorter than the columns leaves its last cells empty.
  table->clear();
  table->setColumnCount(static_cast<int>(columns.size()));
  table->setHorizontalHeaderLabels(columns);
  table->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < rows[r].size(); ++c) {
      auto* cell = new QTableWidgetItem(rows[r][c]);
      // Numbers line up at the decimal separator's side.
      if (c > 0)
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(r, c, cell);
    }
  }
  // Columns are sized to their texts first; stretching the last one afterwards keeps the earlier
  // widths.
  table->resizeColumnsToContents();
  // The last column takes the rest of the width.
  table->horizontalHeader()->setSectionResizeMode(table->columnCount() - 1, QHeaderView::Stretch);
}

// Every caption and cell is HTML-escaped, so a "<" or "&" in a run's name prints as written.
QString htmlTable(const QStringList& columns, const QList<QStringList>& rows) {
  QString html = QStringLiteral("<table border=1 cellspacing=0 cellpadding=3><tr>");
  for (const QString& column : columns)
    html += QStringLiteral("<th>") + column.toHtmlEscaped() + QStringLiteral("</th>");
  html += QStringLiteral("</tr>");
  for (const QStringList& row : rows) {
    html += QStringLiteral("<tr>");
    for (const QString& cell : row)
      html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
    html += QStringLiteral("</tr>");
  }
  return html + QStringLiteral("</table>");
}

const QStringList kFigureColumns = {QStringLiteral("Величина"), QStringLiteral("Значение")};

QString channelName(int channel) {
  // Channels are counted from 0 inside and from 1 for the user: channel 0 shows as "Канал 1".
  return QStringLiteral("Канал %1").arg(channel + 1);
}

// A channel's report is named after the channel also while it shows the
// channel's last run from its file.
QString channelOrFileName(const RunSource& source, int channel) {
  return channel >= 0 ? channelName(channel) : source.name(0);
}

// The file the user names for a table, from GRA/ on; empty when cancelled.
QString chooseCsvFile(QWidget* parent, const QString& suggested) {
  QFileDialog dialog(parent, QStringLiteral("Экспорт в CSV"), GraFolder(), kCsvFileFilter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  dialog.selectFile(suggested);
  // A cancelled dialog or one with no file selected gives an empty path, which callers treat as
  // doing nothing.
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().first();
}

}  // namespace

bool ChannelHasRun(int channel) {
  // This checks only that a last run path is noted, without reading the file, so it is cheaper
  // than ChannelRun.
  return RecordedCount(ChannelData[channel]) > 0 || !LastRunPath(channel).isEmpty();
}

// Samples recorded on the channel take precedence over the noted file, and the file is read again
// on every call.
std::optional<RunSource> ChannelRun(int channel) {
  if (RecordedCount(ChannelData[channel]) > 0)
    return RunSource(channel);
  const QString path = LastRunPath(channel);
  LoadedRun run;
  QString error;
  if (path.isEmpty() || !LoadRun(path, &run, &error))
    return std::nullopt;
  return RunSource(QList<LoadedRun>{std::move(run)});
}

TFormDiag::TFormDiag(int channel, QWidget* parent)
    : TFormDiag(ChannelRun(channel).value_or(RunSource(channel)), channel, parent) {}

TFormDiag::TFormDiag(LoadedRun run, QWidget* parent)
    : TFormDiag(RunSource(QList<LoadedRun>{std::move(run)}), -1, parent) {}

TFormDiag::TFormDiag(RunSource source, int channel, QWidget* parent)
    : ChildWindow(parent),
      ChannelBox(new QComboBox),
      Label1(new QLabel),
      StringGrid1(newTable()),
      StringGrid2(newTable()),
      Button1(new QPushButton(QStringLiteral("Копировать"))),
      Button2(new QPushButton(QStringLiteral("Экспорт в CSV..."))),
      Button4(new QPushButton(QStringLiteral("Точки в CSV..."))),
      Button3(new QPushButton(QStringLiteral("Печать..."))),
      source_(std::move(source)),
      channel_(channel) {
  // All parts exist by now, since the member initializers run before the body, and build lays them
  // out.
  build();
}

void TFormDiag::build() {
  setWindowTitle(QStringLiteral("Диагноз: ") + channelOrFileName(source_, channel_));
  // The object names let outside code find each part, as the header says.
  NameParts({
      {ChannelBox, "ChannelBox"},
      {Label1, "Label1"},
      {StringGrid1, "StringGrid1"},
      {StringGrid2, "StringGrid2"},
      {Button1, "Button1"},
      {Button2, "Button2"},
      {Button4, "Button4"},
      {Button3, "Button3"},
  });
  auto* column = new QVBoxLayout(this);
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* top = new QHBoxLayout;
  ChannelBox->addItems({channelName(0), channelName(1)});
  ChannelBox->setToolTip(QStringLiteral("Текущая или последняя запись канала"));
  ChannelBox->setVisible(channel_ >= 0);
  top->addWidget(ChannelBox);
  top->addWidget(Label1, 1);
  column->addLayout(top);
  column->addWidget(StringGrid1);
  column->addWidget(new QLabel(QStringLiteral("Фазы")));
  column->addWidget(StringGrid2, 1);
  auto* buttons = new QHBoxLayout;
  Button1->setToolTip(
      QStringLiteral("Скопировать весь отчёт в буфер обмена (столбцы через табуляцию), Ctrl+C"));
  Button2->setToolTip(QStringLiteral("Итоги и фазы в файл CSV для табличного редактора"));
  Button4->setToolTip(QStringLiteral("Все точки записи в файл CSV, как из окна графиков"));
  for (QPushButton* button : {Button1, Button2, Button4, Button3})
    buttons->addWidget(button);
  buttons->addStretch();
  column->addLayout(buttons);
  // Channel reports only: the box's items are enabled or disabled before it can be used.
  if (channel_ >= 0) {
    offerChannels();
    connect(ChannelBox, &QComboBox::activated, this, &TFormDiag::showChannel);
  }

  auto* copy = new QAction(this);
  copy->setShortcut(QKeySequence::Copy);
  // Ctrl+C works while the focus is anywhere in this window, not only on the button.
  copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(copy);
  connect(copy, &QAction::triggered, this, &TFormDiag::Button1Click);
  connect(Button1, &QPushButton::clicked, this, &TFormDiag::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TFormDiag::Button2Click);
  connect(Button4, &QPushButton::clicked, this, &TFormDiag::Button4Click);
  QAction* print = AddPrintAction(this, *this);
  // The button triggers the same print action that AddPrintAction registers, so both paths print
  // identically.
  connect(Button3, &QPushButton::clicked, print, &QAction::trigger);
  // The first report is built before subscribing to measurements, so tick always finds a report_
  // to compare against.
  refresh();
  if (channel_ >= 0)
    connect(&Live(), &LiveUpdates::measured, this, &TFormDiag::tick);
}

// A channel without a run cannot be chosen.
void TFormDiag::offerChannels() {
  auto* items = qobject_cast<QStandardItemModel*>(ChannelBox->model());
  for (int channel = 0; channel < 2; ++channel)
    items->item(channel)->setEnabled(channel == channel_ || ChannelHasRun(channel));
  // The blocker keeps this programmatic selection from emitting the box's change signals.
  const QSignalBlocker blocker(ChannelBox);
  ChannelBox->setCurrentIndex(channel_);
}

void TFormDiag::showChannel(int channel) {
  std::optional<RunSource> run = ChannelRun(channel);
  if (run) {
    // When the chosen channel has no run, channel_ and source_ stay as they were, and
    // offerChannels below moves the box back to the channel still shown.
    channel_ = channel;
    source_ = std::move(*run);
    setWindowTitle(QStringLiteral("Диагноз: ") + channelOrFileName(source_, channel_));
    // The old channel's stamp must not be compared against the new one's samples.
    shownStamp_ = {-1, -1};
    refresh();
  }
  offerChannels();
}

void TFormDiag::refresh() {
  if (source_.live())
    shownStamp_ = channelStamp();
  // QLocale() is also used for the report's CSV, keeping the number texts and the CSV's field
  // separator in the same locale.
  report_ = BuildRunReport(source_.description(0), SummarizeRun(source_.series(0)), QLocale());
  fillTables();
}

void TFormDiag::fillTables() {
  Label1->setText(report_.heading);
  fill(StringGrid1, kFigureColumns, report_.figures);
  fitHeightToRows(StringGrid1);
  fill(StringGrid2, report_.phaseColumns, report_.phases);
}

QPair<int, int> TFormDiag::channelStamp() const {
  // The pair changes when either the overall measurement count or this series' sample count moves.
  return {MeasurementCount(), source_.series(0).count};
}

// A channel shown from its last run's file follows its record once the
// channel records again.
void TFormDiag::tick() {
  if (channel_ < 0)
    return;
  // A channel shown from its file switches to the live record once samples appear there. A live
  // one is rebuilt only when its stamp differs, not on every measurement. The box is re-offered
  // each tick because the other channel may have gained a run.
  if (!source_.live() && RecordedCount(ChannelData[channel_]) > 0)
    showChannel(channel_);
  else if (source_.live() && channelStamp() != shownStamp_)
    refresh();
  offerChannels();
}

void TFormDiag::Button1Click() {
  QGuiApplication::clipboard()->setText(RunReportText(report_));
}

void TFormDiag::Button2Click() {
  const QString path = chooseCsvFile(
      this, QFileInfo(source_.name(0)).completeBaseName() + QStringLiteral("_диагноз.csv"));
  // Nothing happens on cancel; only a failed write shows a message.
  if (!path.isEmpty() && !WriteFileSafely(path, RunReportCsv(report_, QLocale())))
    ShowMessage(CannotWriteFileText(path));
}

void TFormDiag::Button4Click() {
  // This exports the samples of the first series, not the report's figures.
  ExportRunCsv(this, source_.series(0), source_.start(0), source_.name(0));
}

QString TFormDiag::documentName() const {
  // The window title, which names the channel or file, becomes the printed document's name.
  return windowTitle();
}

void TFormDiag::print(QPrinter& printer) {
  QTextDocument document;
  // The printout uses the same texts as the window: the heading, the figures table, then the
  // phases table.
  document.setHtml(QStringLiteral("<h3>") + report_.heading.toHtmlEscaped() +
                   QStringLiteral("</h3>") + htmlTable(kFigureColumns, report_.figures) +
                   QStringLiteral("<h4>Фазы</h4>") +
                   htmlTable(report_.phaseColumns, report_.phases));
  document.print(&printer);
}
