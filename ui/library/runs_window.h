#pragma once

#include <QStringList>

#include "ui/kit/child_window.h"
#include "ui/library/runs_model.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableView;

// "Журнал записей": every run of the library in a table, filtered and
// sorted; the runs selected open in graphs, as a report or as CSV, go to a
// pack, take a note or are deleted.
class TFormRuns : public ChildWindow {
  Q_OBJECT

 public:
  explicit TFormRuns(QWidget* parent = nullptr);
  // Reads the library again, keeping the filters.
  void reload();
  // The selected runs' files under GRA/, in the table's order.
  QStringList selectedKeys() const;
  QTableView* table() const { return table_; }

 private:
  void buildFilters(QLayout* layout);
  void buildActions(QLayout* layout);
  void fillPacks();
  void applyFilters();
  QStringList selectedPaths() const;
  void openGraphs();
  void openReport();
  void exportCsv();
  void assignPack();
  void editNote();
  void deleteRuns();

  RunsModel* const model_;
  RunsFilter* const filter_;
  QTableView* const table_;
  QComboBox* const pack_;
  QComboBox* const channel_;
  QCheckBox* const period_;
  QDateEdit* const from_;
  QDateEdit* const to_;
  QComboBox* const kind_;
  QLineEdit* const noteText_;
  QCheckBox* const demo_;
};

// The journal, one for the program: made or brought to the front.
TFormRuns* OpenRunsWindow();
// The open library windows read the library again (an index ended, a pack
// changed).
void RefreshLibraryWindows();
