/*
 * The packs window: a table of packs with their summary figures, the selected pack's runs beneath
 * it, and three charts of that pack's history. reload() reads the figures from the library and
 * refills the pack table, keeping the selection by name. A change of selection runs showHistory(),
 * which loads the pack's runs into history_, fills the runs table and rebuilds the capacity,
 * resistance and efficiency charts. The buttons work through the pack dialogs and the library and
 * then call RefreshLibraryWindows; export writes history_ with PackHistoryCsv, and printing draws
 * the charts. OpenPacksWindow keeps only one window, held in a guarded pointer.
 */
#include "ui/library/packs_window.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineSeries>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include "acquisition/run_export.h"
#include "common/clock.h"
#include "common/folders.h"
#include "common/messages.h"
#include "common/text.h"
#include "common/textfile.h"
#include "library/library_index.h"
#include "ui/kit/modal.h"
#include "ui/library/pack_dialogs.h"
#include "ui/library/runs_window.h"

using namespace qv;

namespace {

// Client size used when the window is first opened.
constexpr QSize kFirstSize{1000, 660};
// Packs, the selected one's runs, its charts: the charts get the most.
const QList<int> kPartHeights{120, 150, 390};
// QPointer becomes null when the window is destroyed, so the next OpenPacksWindow builds a new
// one.
QPointer<TFormPacks> packsWindow;

const QString kCsvFilter = QStringLiteral("Таблицы CSV (*.csv)");

// A missing figure gives an empty cell; otherwise format is the FormatNumber pattern.
QString optionalText(const std::optional<double>& value, const char* format) {
  return value ? FormatNumber(QString::fromLatin1(format), *value) : QString();
}

QString dayText(double days) {
  return DaysToDateTime(days).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

// The table is read-only and selects one whole row; rows are the font height plus 4 px, with no
// row numbers.
QTableWidget* newTable(const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
  return table;
}

// The row must already exist; callers set the row count first.
void setRow(QTableWidget* table, int row, const QStringList& texts) {
  for (int c = 0; c < texts.size(); ++c)
    table->setItem(row, c, new QTableWidgetItem(texts[c]));
}

// Zero margins and square corners let the chart fill its view; the minimum height keeps the
// splitter from squashing it below 180 px.
QChartView* newChart(const QString& title, const QString& name) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->setBackgroundRoundness(0);
  auto* view = new QChartView(chart);
  view->setObjectName(name);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(180);
  return view;
}

// A time axis takes milliseconds since the epoch.
double msOf(double days) {
  // Returned as double because chart x values are qreal.
  return static_cast<double>(DaysToDateTime(days).toMSecsSinceEpoch());
}

// The points of a figure a run may lack, those without left out.
QLineSeries* historySeries(
    const QList<PackHistoryPoint>& history, const QString& name,
    const std::function<std::optional<double>(const PackHistoryPoint&)>& of) {
  // x is the run's start. Skipped runs leave no point, so the line joins the nearest runs that do
  // have the figure.
  auto* series = new QLineSeries;
  series->setName(name);
  series->setPointsVisible(true);
  for (const PackHistoryPoint& point : history) {
    if (const std::optional<double> value = of(point))
      series->append(msOf(point.start), *value);
  }
  return series;
}

// The runs' span in milliseconds, one day added either side: a single run
// still shows.
struct TimeSpan {
  // The first and last run starts in ms; the one-day padding is added in showSeries, not stored.
  double first = 0;
  double last = 0;
};

// The series over the pack's time span and a value axis that holds them all.
void showSeries(QChart* chart, const QList<QLineSeries*>& series, const QString& unit,
                const std::optional<TimeSpan>& span) {
  // Each call rebuilds both axes and all series from scratch, so calling it again on the same
  // chart does not stack them.
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes())
    chart->removeAxis(axis);
  auto* time = new QDateTimeAxis;
  time->setFormat(QStringLiteral("dd.MM.yy"));
  time->setTickCount(4);
  auto* values = new QValueAxis;
  values->setTitleText(unit);
  chart->addAxis(time, Qt::AlignBottom);
  chart->addAxis(values, Qt::AlignLeft);
  // value_or makes the first point seed both bounds; later points widen them.
  std::optional<double> low;
  std::optional<double> high;
  for (QLineSeries* s : series) {
    chart->addSeries(s);
    s->attachAxis(time);
    s->attachAxis(values);
    for (const QPointF& p : s->points()) {
      low = std::min(low.value_or(p.y()), p.y());
      high = std::max(high.value_or(p.y()), p.y());
    }
  }
  // With no runs the time axis is hidden and its range left untouched.
  time->setVisible(span.has_value());
  if (span) {
    // One day is 86,400,000 ms: a single run at time T gives a range from T minus a day to T plus
    // a day.
    constexpr double kDayMs = 24 * 3600 * 1000;
    time->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(span->first - kDayMs)),
                   QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(span->last + kDayMs)));
  }
  if (low && high) {
    // Values 2.0 to 2.2 give a margin of max(0.02, 0.111) = 0.111 and a range of 0 to 2.311; the
    // lower end is never above zero, and a flat series still gets room.
    const double margin = std::max((*high - *low) * 0.1, std::abs(*high) * 0.05 + 1e-3);
    values->setRange(std::min(0.0, *low - margin), *high + margin);
  }
}

}  // namespace

// A semicolon separates fields when the locale's decimal point is a comma, so numbers like 1,5
// stay in one field. Missing figures become empty fields, and every row ends with CRLF.
QByteArray PackHistoryCsv(const QList<PackHistoryPoint>& history, const QLocale& locale) {
  const QChar separator = locale.decimalPoint() == QStringLiteral(",") ? u';' : u',';
  const auto number = [&](const std::optional<double>& value, int decimals) {
    return value ? locale.toString(*value, 'f', decimals) : QString();
  };
  QString text = QStringList{QStringLiteral("Файл"),
                             QStringLiteral("Начало"),
                             QStringLiteral("Длительность, мин"),
                             QStringLiteral("Разряжено, Ач"),
                             QStringLiteral("R внутр., мОм"),
                             QStringLiteral("КПД, %")}
                     .join(separator) +
                 QStringLiteral("\r\n");
  for (const PackHistoryPoint& p : history) {
    text += QStringList{p.file,
                        WallClockText(p.start),
                        number(p.durationMin, 1),
                        number(p.dischargedAh, 3),
                        number(p.irMilliohm, 1),
                        number(p.efficiency, 1)}
                .join(separator) +
            QStringLiteral("\r\n");
  }
  // A fixed three-byte prefix goes before the UTF-8 text.
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Columns of the pack table, in the order reload() writes them.
TFormPacks::TFormPacks(QWidget* parent)
    : ChildWindow(parent),
      packs_(
          newTable({QStringLiteral("Аккумулятор"), QStringLiteral("Тип"), QStringLiteral("Банок"),
                    QStringLiteral("Ёмкость, мАч"), QStringLiteral("Записей"),
                    QStringLiteral("Циклов"), QStringLiteral("Ёмкость, Ач"),
                    QStringLiteral("% от номинала"), QStringLiteral("R внутр., мОм"),
                    QStringLiteral("Последняя запись"), QStringLiteral("Списан")})),
      runs_(newTable({QStringLiteral("Файл"), QStringLiteral("Начало"),
                      QStringLiteral("Длительность, мин"), QStringLiteral("Разряжено, Ач"),
                      QStringLiteral("R внутр., мОм"), QStringLiteral("КПД, %")})),
      capacity_(newChart(QStringLiteral("Ёмкость"), QStringLiteral("CapacityChart"))),
      resistance_(
          newChart(QStringLiteral("Внутреннее сопротивление"), QStringLiteral("ResistanceChart"))),
      efficiency_(newChart(QStringLiteral("КПД"), QStringLiteral("EfficiencyChart"))) {
  setWindowTitle(QStringLiteral("Аккумуляторы"));
  packs_->setObjectName(QStringLiteral("Packs"));
  runs_->setObjectName(QStringLiteral("PackRuns"));
  // Rows must stay in figures_ order, because selectedPack maps the current row straight to an
  // index in figures_.
  packs_->setSortingEnabled(false);
  // A double-click makes its row current first, so editPack edits the clicked pack.
  connect(packs_, &QTableWidget::itemSelectionChanged, this, &TFormPacks::showHistory);
  connect(packs_, &QTableWidget::cellDoubleClicked, this, &TFormPacks::editPack);

  auto* buttons = new QHBoxLayout;
  struct Item {
    const char* name;
    const char* caption;
    void (TFormPacks::*handler)();
  };
  // Captions are UTF-8 and converted with fromUtf8; each handler is a member pointer connected to
  // its button's click.
  static const Item items[] = {
      {"NewPack", "Новый...", &TFormPacks::createPack},
      {"EditPack", "Изменить...", &TFormPacks::editPack},
      {"RetirePack", "Списать", &TFormPacks::retirePack},
      {"DeletePack", "Удалить", &TFormPacks::deletePack},
      {"ExportHistory", "Экспорт в CSV...", &TFormPacks::exportHistory},
  };
  for (const Item& item : items) {
    auto* button = new QPushButton(QString::fromUtf8(item.caption));
    button->setObjectName(QLatin1String(item.name));
    connect(button, &QPushButton::clicked, this, item.handler);
    buttons->addWidget(button);
  }
  buttons->addStretch();

  auto* charts = new QWidget;
  auto* chartRow = new QHBoxLayout(charts);
  chartRow->setContentsMargins(0, 0, 0, 0);
  chartRow->addWidget(capacity_);
  chartRow->addWidget(resistance_);
  chartRow->addWidget(efficiency_);
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(packs_);
  split->addWidget(runs_);
  split->addWidget(charts);
  // Only the charts grow when the window is resized; kPartHeights sets the first split.
  split->setStretchFactor(2, 1);
  split->setSizes(kPartHeights);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(split, 1);
  AddPrintAction(this, *this);
  // Runs last, so that every widget it fills already exists.
  reload();
}

QList<QChart*> TFormPacks::charts() const {
  return {capacity_->chart(), resistance_->chart(), efficiency_->chart()};
}

// The name is taken before figures_ is replaced, because selectedPack points into it. If no row
// has that name, for example after a delete, row 0 is selected; -1 is used when there are no
// packs.
void TFormPacks::reload() {
  const QString current = selectedPack() ? selectedPack()->name : QString();
  LibraryDb db;
  figures_ = ListPackFigures(db);
  // Selecting while signals are blocked does not run showHistory for each change, so it is called
  // once at the end.
  const QSignalBlocker quiet(packs_);
  packs_->setRowCount(static_cast<int>(figures_.size()));
  int selected = figures_.isEmpty() ? -1 : 0;
  for (int row = 0; row < figures_.size(); ++row) {
    const PackFigures& f = figures_[row];
    setRow(packs_, row,
           {f.pack.name, ChemistryName(f.pack.chemistry), QString::number(f.pack.cells),
            FormatNumber(QStringLiteral("0"), f.pack.capacityMah), QString::number(f.runs),
            FormatNumber(QStringLiteral("0.0"), f.cycles), optionalText(f.capacityAh, "0.000"),
            optionalText(f.capacityPercent, "0"), optionalText(f.irMilliohm, "0.0"),
            f.lastUse ? dayText(*f.lastUse) : QString(),
            f.pack.retired ? QStringLiteral("да") : QString()});
    if (f.pack.name == current)
      selected = row;
  }
  packs_->resizeColumnsToContents();
  packs_->selectRow(selected);
  showHistory();
}

// The pointer stays valid only until the next reload replaces figures_.
const Pack* TFormPacks::selectedPack() const {
  const int row = packs_->currentRow();
  return row >= 0 && row < figures_.size() ? &figures_[row].pack : nullptr;
}

// With no selected pack history_ becomes empty, clearing the runs table and the charts.
void TFormPacks::showHistory() {
  const Pack* pack = selectedPack();
  LibraryDb db;
  history_ = pack ? PackHistory(db, pack->id) : QList<PackHistoryPoint>{};
  runs_->setRowCount(static_cast<int>(history_.size()));
  for (int row = 0; row < history_.size(); ++row) {
    const PackHistoryPoint& p = history_[row];
    setRow(runs_, row,
           {p.file, dayText(p.start), FormatNumber(QStringLiteral("0"), p.durationMin),
            FormatNumber(QStringLiteral("0.000"), p.dischargedAh),
            optionalText(p.irMilliohm, "0.0"), optionalText(p.efficiency, "0.0")});
  }
  runs_->resizeColumnsToContents();

  // Runs with zero discharge are shown in the table but left off the capacity chart.
  const auto discharged = [](const PackHistoryPoint& p) -> std::optional<double> {
    return p.dischargedAh > 0 ? std::optional<double>(p.dischargedAh) : std::nullopt;
  };
  QLineSeries* capacity = historySeries(history_, QStringLiteral("Разряжено, Ач"), discharged);
  auto* rating = new QLineSeries;
  rating->setName(QStringLiteral("Номинал"));
  rating->setPen(QPen(Qt::red, 1, Qt::DashLine));
  // The dashed rated line runs at ratedAh() from the first entry of history_ to the last, and is
  // empty when there are no runs.
  if (pack && !history_.isEmpty()) {
    rating->append(msOf(history_.first().start), pack->ratedAh());
    rating->append(msOf(history_.last().start), pack->ratedAh());
  }
  // The first and last entries of history_ give the span that all three charts share.
  const std::optional<TimeSpan> span =
      history_.isEmpty()
          ? std::nullopt
          : std::optional<TimeSpan>({msOf(history_.first().start), msOf(history_.last().start)});
  showSeries(capacity_->chart(), {capacity, rating}, QStringLiteral("Ач"), span);
  showSeries(resistance_->chart(),
             {historySeries(history_, QStringLiteral("R внутр."),
                            [](const PackHistoryPoint& p) { return p.irMilliohm; })},
             QStringLiteral("мОм"), span);
  showSeries(efficiency_->chart(),
             {historySeries(history_, QStringLiteral("КПД"),
                            [](const PackHistoryPoint& p) { return p.efficiency; })},
             QStringLiteral("%"), span);
}

// Other windows are refreshed only when a pack was actually added.
void TFormPacks::createPack() {
  if (CreatePack(this))
    RefreshLibraryWindows();
}

void TFormPacks::editPack() {
  if (const Pack* pack = selectedPack(); pack && EditPackInteractively(this, *pack))
    RefreshLibraryWindows();
}

// ApplyChannelPacks and the refresh run even when the library refuses the retirement.
void TFormPacks::retirePack() {
  const Pack* pack = selectedPack();
  if (!pack || !AskYesNo(QStringLiteral("Списать аккумулятор «%1»?").arg(pack->name)))
    return;
  LibraryDb db;
  if (const PackError error = RetirePack(db, pack->name); error != PackError::None)
    ShowMessage(PackErrorText(error, pack->name));
  ApplyChannelPacks(db);
  RefreshLibraryWindows();
}

// As with retiring, the channels and windows are updated even after a refusal.
void TFormPacks::deletePack() {
  const Pack* pack = selectedPack();
  if (!pack || !AskYesNo(QStringLiteral("Удалить аккумулятор «%1»?").arg(pack->name)))
    return;
  LibraryDb db;
  if (const PackError error = DeletePack(db, pack->name); error != PackError::None)
    ShowMessage(PackErrorText(error, pack->name));
  ApplyChannelPacks(db);
  RefreshLibraryWindows();
}

// Writes history_, the runs of the pack loaded at the last selection, using the system locale's
// separator; cancelling or picking no file writes nothing.
void TFormPacks::exportHistory() {
  const Pack* pack = selectedPack();
  if (!pack)
    return;
  QFileDialog dialog(this, QStringLiteral("Экспорт в CSV"), GraFolder(), kCsvFilter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  dialog.selectFile(pack->name + QStringLiteral("_история.csv"));
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const QString path = dialog.selectedFiles().first();
  if (!WriteFileSafely(path, PackHistoryCsv(history_, QLocale())))
    ShowMessage(CannotWriteFileText(path));
}

// Also used as the heading of the printed page.
QString TFormPacks::documentName() const {
  const Pack* pack = selectedPack();
  return pack ? QStringLiteral("Аккумулятор %1").arg(pack->name) : windowTitle();
}

// The pack's name and figures, then its three charts across the page.
void TFormPacks::print(QPrinter& printer) {
  // The heading takes the first line and the charts start two lines down. On a page 900 px wide
  // each chart gets 300 px, drawn square unless the remaining height is smaller.
  QPainter painter(&printer);
  const QRect page = painter.viewport();
  const int line = painter.fontMetrics().height();
  painter.drawText(page.left(), page.top() + line, documentName());
  const QRect room = page.adjusted(0, 2 * line, 0, 0);
  const QList<QChartView*> views{capacity_, resistance_, efficiency_};
  const int width = room.width() / static_cast<int>(views.size());
  for (int k = 0; k < views.size(); ++k) {
    const QRect cell(room.left() + k * width, room.top(), width, std::min(room.height(), width));
    views[k]->render(&painter, cell, views[k]->viewport()->rect());
  }
}

// An open window is reloaded and raised instead of opening a second one.
TFormPacks* OpenPacksWindow() {
  if (packsWindow) {
    packsWindow->reload();
    packsWindow->raise();
    packsWindow->activateWindow();
    return packsWindow;
  }
  packsWindow = new TFormPacks;
  ShowFreeWindow(packsWindow, kFirstSize);
  return packsWindow;
}

// Does nothing when the window is not open.
void RefreshPacksWindow() {
  if (packsWindow)
    packsWindow->reload();
}
