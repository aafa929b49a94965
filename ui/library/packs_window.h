#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>

#include "library/packs.h"
#include "ui/kit/child_window.h"
#include "ui/kit/printing.h"

class QChart;
class QChartView;
class QTableWidget;

// A pack's history as a table a spreadsheet opens: UTF-8 with a byte order
// mark, ";" between fields under a decimal comma, else ",".
QByteArray PackHistoryCsv(const QList<qv::PackHistoryPoint>& history, const QLocale& locale);

// "Аккумуляторы": every pack with what its runs tell of it; the one
// selected shows its runs and charts over time of its capacity against the
// rating, its internal resistance and its efficiency.
class TFormPacks : public ChildWindow, public Printable {
  Q_OBJECT

 public:
  explicit TFormPacks(QWidget* parent = nullptr);
  void reload();
  QTableWidget* packsTable() const { return packs_; }
  QList<QChart*> charts() const;

  QString documentName() const override;
  QPageLayout::Orientation pageOrientation() const override { return QPageLayout::Landscape; }
  void print(QPrinter& printer) override;

 private:
  void showHistory();
  const qv::Pack* selectedPack() const;
  void createPack();
  void editPack();
  void retirePack();
  void deletePack();
  void exportHistory();

  QList<qv::PackFigures> figures_;
  QList<qv::PackHistoryPoint> history_;
  QTableWidget* const packs_;
  QTableWidget* const runs_;
  QChartView* const capacity_;
  QChartView* const resistance_;
  QChartView* const efficiency_;
};

TFormPacks* OpenPacksWindow();
// The open window reads the library again.
void RefreshPacksWindow();
