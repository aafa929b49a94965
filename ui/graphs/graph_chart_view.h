#pragma once

#include <QChartView>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <functional>
#include <optional>

class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QGraphicsTextItem;

// A click in the plot area: where, in the units of the axes, and how many
// pixels a unit of each axis then was.
struct PlotClick {
  QPointF value;
  QSizeF pixelsPerUnit;
};

// A chart control that tells a click, a click in its plot area that is no
// part of a double click, and a double click; and that follows the mouse
// over the plot with a crosshair and a readout of the place.
class GraphChartView : public QChartView {
  Q_OBJECT

 public:
  explicit GraphChartView(QWidget* parent = nullptr);

  // The readout's text of a place in the axes' units.
  void setReadout(std::function<QString(QPointF)> readout);
  // A text in the corner left of the bottom axis' numbers and below the left
  // axis' ones, such as the bottom axis' unit.
  void setCornerCaption(const QString& text);

 signals:
  // At the release, so that a double click zooms first.
  void clicked();
  // Once a double click can no longer follow, with the place as the plot
  // was at the release.
  void plotClicked(const PlotClick& click);
  void doubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The place under a viewport position; none outside the plot area.
  std::optional<PlotClick> plotPlaceAt(QPoint position) const;
  void buildCrosshair();
  void showCrosshair(QPoint position);
  void hideCrosshair();
  void placeCornerCaption();

  bool pressed_ = false;
  PlotClick pendingClick_;
  QTimer pendingTimer_;
  std::function<QString(QPointF)> readout_;
  QGraphicsLineItem* across_ = nullptr;
  QGraphicsLineItem* upright_ = nullptr;
  QGraphicsRectItem* readoutBox_ = nullptr;
  QGraphicsSimpleTextItem* readoutItem_ = nullptr;
  QGraphicsTextItem* corner_ = nullptr;
};
