/*
 * Runs the journal window: a table of all library runs behind a bar of filters and a row of action
 * buttons. The constructor chains model, RunsFilter and table view, builds filters and actions,
 * then reload reads normal and demo runs into the model and applyFilters turns the filter widgets
 * into a RunsView. Each action reads the selection as run keys through the proxy, works on the
 * library or the run files, then reloads this window or, via RefreshLibraryWindows, every library
 * window. A single journal is kept in runsWindow and reused by OpenRunsWindow.
 */
#include "ui/library/runs_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "acquisition/run_file.h"
#include "common/messages.h"
#include "library/packs.h"
#include "ui/graphs/csv_export.h"
#include "ui/kit/modal.h"
#include "ui/library/packs_window.h"
#include "ui/runs/runs.h"

using namespace qv;

namespace {

constexpr QSize kFirstSize{980, 520};
// Rows measured when fitting columns to their contents.
constexpr int kMeasuredRows = 300;
// QPointer turns null when the window is destroyed, so a closed journal is made afresh.
QPointer<TFormRuns> runsWindow;

// Order must match RunKind: applyFilters casts the combo index straight to it.
const char* const kKinds[] = {"Все", "Заряд", "Разряд", "Заряд и разряд"};

// The button triggers the action, so the button row and the table's context menu run the same
// handler.
QPushButton* actionButton(QAction* action) {
  auto* button = new QPushButton(action->text());
  button->setObjectName(action->objectName());
  QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  return button;
}

}  // namespace

TFormRuns::TFormRuns(QWidget* parent)
    : ChildWindow(parent),
      model_(new RunsModel(this)),
      filter_(new RunsFilter(this)),
      table_(new QTableView),
      pack_(new QComboBox),
      channel_(new QComboBox),
      period_(new QCheckBox(QStringLiteral("С"))),
      from_(new QDateEdit(QDate::currentDate().addMonths(-1))),
      to_(new QDateEdit(QDate::currentDate())),
      kind_(new QComboBox),
      noteText_(new QLineEdit),
      demo_(new QCheckBox(QStringLiteral("Демо"))) {
  setWindowTitle(QStringLiteral("Журнал записей"));
  // The view shows proxy rows; anything reading the selection must map back to the model.
  filter_->setSourceModel(model_);
  table_->setObjectName(QStringLiteral("Runs"));
  table_->setModel(filter_);
  table_->setSortingEnabled(true);
  // Newest first by default, sorting on the raw start value.
  table_->sortByColumn(RunsModel::Start, Qt::DescendingOrder);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  table_->horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);
  // The actions added in buildActions become the table's context menu.
  table_->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(table_, &QTableView::doubleClicked, this, &TFormRuns::openGraphs);
  auto* layout = new QVBoxLayout(this);
  auto* filters = new QHBoxLayout;
  buildFilters(filters);
  layout->addLayout(filters);
  layout->addWidget(table_, 1);
  auto* buttons = new QHBoxLayout;
  buildActions(buttons);
  layout->addLayout(buttons);
  // Last, because applyFilters reads the filter widgets built above.
  reload();
}

void TFormRuns::buildFilters(QLayout* layout) {
  pack_->setObjectName(QStringLiteral("PackFilter"));
  channel_->setObjectName(QStringLiteral("ChannelFilter"));
  period_->setObjectName(QStringLiteral("PeriodFilter"));
  from_->setObjectName(QStringLiteral("FromDate"));
  to_->setObjectName(QStringLiteral("ToDate"));
  kind_->setObjectName(QStringLiteral("KindFilter"));
  noteText_->setObjectName(QStringLiteral("NoteFilter"));
  demo_->setObjectName(QStringLiteral("DemoFilter"));
  // Index 0 means every channel; 1 and 2 become channels 0 and 1 in applyFilters.
  channel_->addItems(
      {QStringLiteral("Все каналы"), QStringLiteral("Канал 1"), QStringLiteral("Канал 2")});
  for (const char* kind : kKinds)
    kind_->addItem(QString::fromUtf8(kind));
  from_->setCalendarPopup(true);
  to_->setCalendarPopup(true);
  noteText_->setPlaceholderText(QStringLiteral("текст в заметке"));
  noteText_->setClearButtonEnabled(true);
  layout->addWidget(new QLabel(QStringLiteral("Аккумулятор:")));
  layout->addWidget(pack_);
  layout->addWidget(channel_);
  layout->addWidget(period_);
  layout->addWidget(from_);
  layout->addWidget(new QLabel(QStringLiteral("по")));
  layout->addWidget(to_);
  layout->addWidget(kind_);
  layout->addWidget(noteText_);
  layout->addWidget(demo_);
  // Any filter change rebuilds the whole view.
  const auto apply = [this] { applyFilters(); };
  connect(pack_, &QComboBox::currentIndexChanged, this, apply);
  connect(channel_, &QComboBox::currentIndexChanged, this, apply);
  connect(kind_, &QComboBox::currentIndexChanged, this, apply);
  connect(period_, &QCheckBox::toggled, this, apply);
  connect(demo_, &QCheckBox::toggled, this, apply);
  connect(from_, &QDateEdit::dateChanged, this, apply);
  connect(to_, &QDateEdit::dateChanged, this, apply);
  connect(noteText_, &QLineEdit::textChanged, this, apply);
}

void TFormRuns::buildActions(QLayout* layout) {
  struct Item {
    const char* name;
    const char* caption;
    void (TFormRuns::*handler)();
  };
  static const Item items[] = {
      {"OpenRuns", "Графики", &TFormRuns::openGraphs},
      {"Report", "Отчёт", &TFormRuns::openReport},
      {"Csv", "Экспорт в CSV...", &TFormRuns::exportCsv},
      {"AssignPack", "Аккумулятор...", &TFormRuns::assignPack},
      {"EditNote", "Заметка...", &TFormRuns::editNote},
      {"DeleteRuns", "Удалить", &TFormRuns::deleteRuns},
  };
  for (const Item& item : items) {
    auto* action = new QAction(QString::fromUtf8(item.caption), this);
    action->setObjectName(QLatin1String(item.name));
    connect(action, &QAction::triggered, this, item.handler);
    table_->addAction(action);
    layout->addWidget(actionButton(action));
  }
  // The layout is the QHBoxLayout the constructor passes; the stretch keeps the buttons at the
  // left.
  static_cast<QHBoxLayout*>(layout)->addStretch();
}

// "Все", "без аккумулятора", then every pack by name.
void TFormRuns::fillPacks() {
  // The choice is kept by its data, a pack id, so it survives the refill; signals are blocked so
  // clearing does not refilter against a half-built list.
  const QVariant chosen = pack_->currentData();
  const QSignalBlocker quiet(pack_);
  pack_->clear();
  pack_->addItem(QStringLiteral("Все"));
  pack_->addItem(QStringLiteral("без аккумулятора"), qint64(0));
  LibraryDb db;
  for (const Pack& pack : ListPacks(db))
    pack_->addItem(pack.name, pack.id);
  // A pack no longer listed gives -1, which falls back to "Все".
  pack_->setCurrentIndex(std::max(0, pack_->findData(chosen)));
}

void TFormRuns::reload() {
  fillPacks();
  LibraryDb db;
  RunFilter demo;
  // The model holds real and demo runs alike; the Демо box picks between them through RunShown.
  demo.demo = true;
  QList<LibraryRun> runs = ListRuns(db);
  runs += ListRuns(db, demo);
  model_->setRuns(std::move(runs));
  applyFilters();
  // Measured over the rows in sight and a few hundred more: quick with any
  // number of runs.
  table_->resizeColumnsToContents();
}

void TFormRuns::applyFilters() {
  RunsView view;
  view.demo = demo_->isChecked();
  const QVariant pack = pack_->currentData();
  // No data means "Все", 0 means "без аккумулятора", anything else is a pack id.
  if (pack.isValid() && pack.toLongLong() != 0)
    view.packId = pack.toLongLong();
  view.channel = channel_->currentIndex() > 0 ? std::optional<int>(channel_->currentIndex() - 1)
                                              : std::nullopt;
  // Dates restrict only while the period box is ticked.
  if (period_->isChecked()) {
    view.from = from_->date();
    view.to = to_->date();
  }
  view.kind = static_cast<RunKind>(kind_->currentIndex());
  view.noteText = noteText_->text();
  view.withoutPack = pack.isValid() && pack.toLongLong() == 0;
  filter_->setView(view);
}

QStringList TFormRuns::selectedKeys() const {
  QStringList keys;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows())
    keys << model_->run(filter_->mapToSource(index).row()).file;
  return keys;
}

QStringList TFormRuns::selectedPaths() const {
  QStringList paths;
  for (const QString& key : selectedKeys())
    paths << RunPath(key);
  // The message is shown here, so callers need only check for an empty list.
  if (paths.isEmpty())
    ShowMessage(QStringLiteral("Выберите записи в таблице."));
  return paths;
}

void TFormRuns::openGraphs() {
  const QStringList paths = selectedPaths();
  if (!paths.isEmpty())
    OpenRunGraphs(paths);
}

void TFormRuns::openReport() {
  for (const QString& path : selectedPaths())
    OpenFileReport(path);
}

void TFormRuns::exportCsv() {
  for (const QString& path : selectedPaths()) {
    LoadedRun run;
    QString error;
    // A run that fails to load is reported and the rest still export.
    if (!LoadRun(path, &run, &error)) {
      ShowMessage(error);
      continue;
    }
    ExportRunCsv(this, run.series(), run.wallClock(0), run.fileName());
  }
}

void TFormRuns::assignPack() {
  const QStringList keys = selectedKeys();
  if (keys.isEmpty())
    return ShowMessage(QStringLiteral("Выберите записи в таблице."));
  LibraryDb db;
  // "нет" sits at index 0, so name i belongs to packs[i - 1]; retired packs are not offered.
  QStringList names{QStringLiteral("нет")};
  QList<Pack> packs;
  for (const Pack& pack : ListPacks(db)) {
    if (!pack.retired) {
      packs << pack;
      names << pack.name;
    }
  }
  QInputDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("Аккумулятор записей"));
  dialog.setLabelText(QStringLiteral("Записи (%1) относятся к аккумулятору:").arg(keys.size()));
  dialog.setComboBoxItems(names);
  if (RunModal(dialog) != QDialog::Accepted)
    return;
  const int chosen = static_cast<int>(names.indexOf(dialog.textValue()));
  // Choosing the third name, for example, gives index 2 and packs[1]; choosing "нет" gives 0 and
  // clears the pack.
  const std::optional<qint64> packId =
      chosen > 0 ? std::optional<qint64>(packs[chosen - 1].id) : std::nullopt;
  if (!AssignRuns(db, keys, packId))
    ShowMessage(PackErrorText(PackError::Database, {}));
  // Both windows refresh, even after a failure, since pack figures depend on the runs assigned.
  RefreshLibraryWindows();
}

void TFormRuns::editNote() {
  const QStringList keys = selectedKeys();
  if (keys.isEmpty())
    return ShowMessage(QStringLiteral("Выберите записи в таблице."));
  LibraryDb db;
  QInputDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("Заметка"));
  dialog.setLabelText(QStringLiteral("Заметка к записи %1:").arg(keys.first()));
  // Prefilled with the first selected run's note, or empty when that run is not found; the
  // accepted text then goes to every selected run.
  dialog.setTextValue(FindRun(db, keys.first()).value_or(LibraryRun{}).note);
  if (RunModal(dialog) != QDialog::Accepted)
    return;
  for (const QString& key : keys)
    SetRunNote(db, key, dialog.textValue());
  // Only this window reloads: notes change no pack figures.
  reload();
}

void TFormRuns::deleteRuns() {
  const QStringList keys = selectedKeys();
  if (keys.isEmpty())
    return ShowMessage(QStringLiteral("Выберите записи в таблице."));
  if (!AskYesNo(QStringLiteral("Удалить записи (%1)? Файлы переносятся в GRA/deleted/.")
                    .arg(keys.size())))
    return;
  LibraryDb db;
  for (const QString& key : keys) {
    // A failed delete is reported and the remaining keys are still tried.
    if (!DeleteRun(db, key))
      ShowMessage(QStringLiteral("Не удалось удалить запись %1!").arg(key));
  }
  RefreshLibraryWindows();
}

TFormRuns* OpenRunsWindow() {
  // An open journal is reloaded and raised rather than a second one made.
  if (runsWindow) {
    runsWindow->reload();
    runsWindow->raise();
    runsWindow->activateWindow();
    return runsWindow;
  }
  runsWindow = new TFormRuns;
  ShowFreeWindow(runsWindow, kFirstSize);
  return runsWindow;
}

void RefreshLibraryWindows() {
  if (runsWindow)
    runsWindow->reload();
  RefreshPacksWindow();
}
