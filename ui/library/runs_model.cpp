/*
 * Presents library runs as a table model with one row per run and a fixed set of columns, and
 * filters them through a proxy. value gives each cell's raw figure, which is also the sort role;
 * text turns that figure into the shown string with the column's number format from kColumns; data
 * picks between the two by role. RunShown decides from a RunsView whether a run is visible, and
 * RunsFilter asks it for each source row, running the filter again whenever setView supplies a new
 * view.
 */
#include "ui/library/runs_model.h"

#include "common/clock.h"
#include "common/text.h"

using namespace qv;

namespace {

// A format marks a numeric column, which is also what right-aligns it in data.
struct ColumnInfo {
  const char* title;
  const char* format;  // for a number; null for a text
};

// Indexed by Column, so the entries must stay in the enum's order; sizing the array by ColumnCount
// makes the compiler reject surplus entries.
const ColumnInfo kColumns[RunsModel::ColumnCount] = {
    {"Файл", nullptr},           {"Канал", nullptr},         {"Начало", nullptr},
    {"Длительность, мин", "0"},  {"Отсчётов", nullptr},      {"Заряжено, Ач", "0.000"},
    {"Заряжено, Втч", "0.00"},   {"Разряжено, Ач", "0.000"}, {"Разряжено, Втч", "0.00"},
    {"КПД, %", "0.0"},           {"Макс. V", "0.00"},        {"Макс. T, °C", "0.0"},
    {"R внутр., мОм", "0.0"},    {"Аккумулятор", nullptr},   {"Заметка", nullptr},
    {"Предупреждение", nullptr},
};

// An absent figure becomes a null QVariant, so text shows an empty cell rather than a zero, and
// the sort sees no value.
QVariant optional(const std::optional<double>& value) {
  return value ? QVariant(*value) : QVariant();
}

}  // namespace

void RunsModel::setRuns(QList<LibraryRun> runs) {
  // The reset makes attached views and the proxy re-read every row and sort and filter afresh.
  beginResetModel();
  runs_ = std::move(runs);
  endResetModel();
}

int RunsModel::rowCount(const QModelIndex& parent) const {
  // A flat table: no valid index has children.
  return parent.isValid() ? 0 : static_cast<int>(runs_.size());
}

int RunsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant RunsModel::value(const LibraryRun& run, int column) const {
  switch (column) {
    case File:
      return run.file;
    case Channel:
      return run.channel;
    case Start:
      return run.start;
    case Duration:
      return run.durationMin;
    case Samples:
      return run.samples;
    case ChargedAh:
      return run.chargedAh;
    case ChargedWh:
      return run.chargedWh;
    case DischargedAh:
      return run.dischargedAh;
    case DischargedWh:
      return run.dischargedWh;
    case Efficiency:
      return optional(run.efficiency);
    case VoltageMax:
      return run.voltageMax;
    case TempMax:
      return run.tempMax;
    case Resistance:
      return optional(run.irMilliohm);
    case PackName:
      return run.packName;
    case Note:
      return run.note;
    case Warning:
      // A missing file replaces whatever warning the run carries.
      return run.missing ? QStringLiteral("файла нет") : run.warning;
  }
  return {};
}

QString RunsModel::text(const LibraryRun& run, int column) const {
  const QVariant v = value(run, column);
  // Channels are stored from 0 and shown from 1, so channel 0 reads "1"; a negative channel shows
  // an empty cell.
  if (column == Channel)
    return run.channel < 0 ? QString() : QString::number(run.channel + 1);
  if (column == Start)
    return DaysToDateTime(run.start).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
  // Text columns and absent figures come out as their plain string; every other figure goes
  // through FormatNumber with its column's pattern.
  if (v.isNull() || !kColumns[column].format)
    return v.toString();
  return FormatNumber(QString::fromLatin1(kColumns[column].format), v.toDouble());
}

QVariant RunsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid())
    return {};
  // The index comes from this model, so its row lies within runs_.
  const LibraryRun& r = runs_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return text(r, index.column());
    case SortRole:
      return value(r, index.column());
    case Qt::TextAlignmentRole:
      // Samples has no format but is a count, so it is right-aligned as well.
      return kColumns[index.column()].format || index.column() == Samples
                 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                 : QVariant();
    default:
      return {};
  }
}

QVariant RunsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= ColumnCount)
    return {};
  return QString::fromUtf8(kColumns[section].title);
}

// Each set criterion can reject the run and unset ones pass; the demo flag must match exactly, so
// demo and real runs never show together.
bool RunShown(const LibraryRun& run, const RunsView& view) {
  if (run.demo != view.demo)
    return false;
  if ((view.packId && run.packId != view.packId) || (view.withoutPack && run.packId))
    return false;
  if (view.channel && run.channel != *view.channel)
    return false;
  const QDate day = DaysToDateTime(run.start).date();
  // Compared by calendar day, so a run starting late on the "to" day still shows.
  if ((view.from && day < *view.from) || (view.to && day > *view.to))
    return false;
  const bool charged = run.chargedAh > 0;
  const bool discharged = run.dischargedAh > 0;
  // A run that only charged passes Charge but not Both; Any lets through even a run that neither
  // charged nor discharged.
  switch (view.kind) {
    case RunKind::Any:
      break;
    case RunKind::Charge:
      if (!charged)
        return false;
      break;
    case RunKind::Discharge:
      if (!discharged)
        return false;
      break;
    case RunKind::Both:
      if (!charged || !discharged)
        return false;
      break;
  }
  // An empty note text accepts every run.
  return view.noteText.isEmpty() || run.note.contains(view.noteText, Qt::CaseInsensitive);
}

RunsFilter::RunsFilter(QObject* parent) : QSortFilterProxyModel(parent) {
  // Sorting on raw figures orders numbers and dates by value, not as strings.
  setSortRole(RunsModel::SortRole);
}

void RunsFilter::setView(const RunsView& view) {
  view_ = view;
  // The view is replaced whole; invalidateFilter re-tests every source row against it.
  invalidateFilter();
}

bool RunsFilter::filterAcceptsRow(int row, const QModelIndex&) const {
  // The cast relies on the source always being a RunsModel; row is a source row, not a proxy row.
  const auto* runs = static_cast<const RunsModel*>(sourceModel());
  return RunShown(runs->run(row), view_);
}
