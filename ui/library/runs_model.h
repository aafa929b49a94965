#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QSortFilterProxyModel>
#include <optional>

#include "library/run_library.h"

// Every run of the library, a row each; the sort role holds the figure
// itself, so that numbers and dates sort as such.
class RunsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    File,
    Channel,
    Start,
    Duration,
    Samples,
    ChargedAh,
    ChargedWh,
    DischargedAh,
    DischargedWh,
    Efficiency,
    VoltageMax,
    TempMax,
    Resistance,
    PackName,
    Note,
    Warning,
    ColumnCount
  };
  static constexpr int SortRole = Qt::UserRole;

  using QAbstractTableModel::QAbstractTableModel;
  void setRuns(QList<qv::LibraryRun> runs);
  const qv::LibraryRun& run(int row) const { return runs_[row]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QVariant value(const qv::LibraryRun& run, int column) const;
  QString text(const qv::LibraryRun& run, int column) const;

  QList<qv::LibraryRun> runs_;
};

// What a run did: any charge, any discharge, or both.
enum class RunKind { Any, Charge, Discharge, Both };

// Which runs the journal shows.
struct RunsView {
  bool demo = false;  // the demo charger's runs instead of the charger's
  std::optional<qint64> packId;
  bool withoutPack = false;  // only the runs of no pack
  std::optional<int> channel;
  std::optional<QDate> from;  // start on or after
  std::optional<QDate> to;    // start on or before
  RunKind kind = RunKind::Any;
  QString noteText;  // within the note, any case
};

bool RunShown(const qv::LibraryRun& run, const RunsView& view);

class RunsFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit RunsFilter(QObject* parent = nullptr);
  void setView(const RunsView& view);

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

 private:
  RunsView view_;
};
