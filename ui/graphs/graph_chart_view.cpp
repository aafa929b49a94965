/*
 * A QChartView that turns mouse input into clicked, plotClicked and doubleClicked signals, and
 * draws a dotted crosshair with a text readout that follows the mouse over the plot area.
 * plotPlaceAt maps a viewport position through the scene into chart coordinates and then into the
 * units of the first horizontal and vertical value axes; both the crosshair and click reporting
 * rely on it. A release emits clicked at once and holds its place for the double-click interval. A
 * double click stops that timer, so plotClicked fires only for single clicks. The crosshair items
 * are children of the chart, set above its series, and hidden whenever the plot may move under
 * them.
 */
#include "ui/graphs/graph_chart_view.h"

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QTextDocument>
#include <QValueAxis>
#include <optional>

#include "ui/artwork/colours.h"
#include "ui/graphs/graph_geometry.h"

using namespace qv;

namespace {

constexpr double kReadoutPadding = 2;
constexpr int kReadoutPixels = 11;
// The corner caption: left of the bottom axis' first number, as low as its
// numbers.
constexpr double kCaptionGap = 8;
constexpr double kCaptionDrop = 3;
// Above the lines.
constexpr double kCrosshairZ = 100;

// Looks only at the first axis of that orientation; returns null if there is none or it is not a
// QValueAxis.
const QValueAxis* valueAxis(const QChart& chart, Qt::Orientation orientation) {
  const QList<QAbstractAxis*> axes = chart.axes(orientation);
  return axes.isEmpty() ? nullptr : qobject_cast<const QValueAxis*>(axes.first());
}

}  // namespace

GraphChartView::GraphChartView(QWidget* parent) : QChartView(parent) {
  // The view would grow its minimum to what the chart's axes need; the
  // window's layout decides the size, and a chart squeezed below it is fine.
  chart()->setMinimumSize(0, 0);
  // Tracking delivers move events with no button held, which the crosshair needs.
  viewport()->setMouseTracking(true);
  pendingTimer_.setSingleShot(true);
  // Emits the place stored at the release; the single shot means one emit per click.
  connect(&pendingTimer_, &QTimer::timeout, this, [this] { emit plotClicked(pendingClick_); });
  buildCrosshair();
}

void GraphChartView::setReadout(std::function<QString(QPointF)> readout) {
  readout_ = std::move(readout);
}

std::optional<PlotClick> GraphChartView::plotPlaceAt(QPoint position) const {
  QChart* plot = chart();
  const QRectF area = plot->plotArea();
  const QPointF inChart = plot->mapFromScene(mapToScene(position));
  const QValueAxis* x = valueAxis(*plot, Qt::Horizontal);
  const QValueAxis* y = valueAxis(*plot, Qt::Vertical);
  // Degenerate axis ranges are rejected because they would divide by zero below.
  if (area.isEmpty() || !area.contains(inChart) || !x || !y || x->max() <= x->min() ||
      y->max() <= y->min())
    return std::nullopt;
  const QSizeF scale(area.width() / (x->max() - x->min()), area.height() / (y->max() - y->min()));
  // Example: a plot area starting at x 50 with width 400 and an x axis from 0 to 100 gives 4
  // pixels per unit, so chart x 250 reads 0 + 200 / 4 = 50. Y is measured down from the top, so
  // the top edge is the axis maximum.
  const QPointF value(x->min() + (inChart.x() - area.left()) / scale.width(),
                      y->max() - (inChart.y() - area.top()) / scale.height());
  return PlotClick{value, scale};
}

void GraphChartView::buildCrosshair() {
  // Pen width 0 is cosmetic, one pixel wide at any scale.
  QPen pen(ToQColor(kBlack), 0, Qt::DotLine);
  // Parenting to the chart ties the items' lifetime and coordinates to it. The text is a child of
  // the box, so placing the box carries the text with it.
  across_ = new QGraphicsLineItem(chart());
  upright_ = new QGraphicsLineItem(chart());
  readoutBox_ = new QGraphicsRectItem(chart());
  readoutItem_ = new QGraphicsSimpleTextItem(readoutBox_);
  for (QGraphicsLineItem* line : {across_, upright_})
    line->setPen(pen);
  readoutBox_->setBrush(ToQColor(kReadoutBackground));
  readoutBox_->setPen(QPen(ToQColor(kBlack), 0));
  readoutItem_->setPos(kReadoutPadding, kReadoutPadding);
  QFont small = readoutItem_->font();
  small.setPixelSize(kReadoutPixels);
  readoutItem_->setFont(small);
  for (QGraphicsItem* item :
       std::initializer_list<QGraphicsItem*>{across_, upright_, readoutBox_}) {
    item->setZValue(kCrosshairZ);
    item->hide();
  }
}

void GraphChartView::showCrosshair(QPoint position) {
  const std::optional<PlotClick> place = plotPlaceAt(position);
  // Hides the crosshair outside the plot area, and until setReadout has given a text function.
  if (!place || !readout_) {
    hideCrosshair();
    return;
  }
  const QRectF area = chart()->plotArea();
  const QPointF at = chart()->mapFromScene(mapToScene(position));
  across_->setLine(area.left(), at.y(), area.right(), at.y());
  upright_->setLine(at.x(), area.top(), at.x(), area.bottom());
  readoutItem_->setText(readout_(place->value));
  // The box is the text's bounds plus the padding on each side, with the text placed at the
  // padding offset.
  const QSizeF size =
      readoutItem_->boundingRect().size() + QSizeF(2 * kReadoutPadding, 2 * kReadoutPadding);
  readoutBox_->setRect(QRectF(QPointF(0, 0), size));
  readoutBox_->setPos(ReadoutPlace(area, at, size));
  for (QGraphicsItem* item : std::initializer_list<QGraphicsItem*>{across_, upright_, readoutBox_})
    item->show();
}

void GraphChartView::hideCrosshair() {
  for (QGraphicsItem* item : std::initializer_list<QGraphicsItem*>{across_, upright_, readoutBox_})
    item->hide();
}

void GraphChartView::setCornerCaption(const QString& text) {
  // Created on the first call, and the plotAreaChanged connection is made only then, so later
  // calls only change the text and re-place it.
  if (!corner_) {
    corner_ = new QGraphicsTextItem(chart());
    corner_->document()->setDocumentMargin(0);
    connect(chart(), &QChart::plotAreaChanged, this, &GraphChartView::placeCornerCaption);
  }
  corner_->setPlainText(text);
  placeCornerCaption();
}

// Right-aligned to clear the bottom axis' first number, which is centred on
// the plot's left edge.
void GraphChartView::placeCornerCaption() {
  const QRectF area = chart()->plotArea();
  // Takes the first horizontal axis' label font so the caption matches its numbers, and falls back
  // to the view's font when there is no such axis.
  corner_->setFont(chart()->axes(Qt::Horizontal).value(0)
                       ? chart()->axes(Qt::Horizontal).first()->labelsFont()
                       : font());
  const QSizeF size = corner_->boundingRect().size();
  corner_->setPos(area.left() - kCaptionGap - size.width(), area.bottom() + kCaptionDrop);
}

void GraphChartView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton)
    return;
  // The press is only marked; the base handler is not called. The mark pairs the release with a
  // press in this view, so a release alone emits nothing.
  pressed_ = true;
}

void GraphChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_)
    return;
  pressed_ = false;
  const QPoint position = event->position().toPoint();
  // A drag that ends outside the viewport emits nothing.
  if (!viewport()->rect().contains(position))
    return;
  // Read before the click zooms the chart and moves its plot.
  const std::optional<PlotClick> place = plotPlaceAt(position);
  hideCrosshair();
  emit clicked();
  if (place) {
    pendingClick_ = *place;
    pendingTimer_.start(QApplication::doubleClickInterval());
  }
}

// In a double click Qt sends press, release, double click and release. Stopping the timer drops
// the first release's pending plotClicked, and clearing pressed_ keeps the last release from
// emitting clicked again.
void GraphChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton)
    return;
  pressed_ = false;
  pendingTimer_.stop();
  emit doubleClicked();
}

void GraphChartView::mouseMoveEvent(QMouseEvent* event) {
  showCrosshair(event->position().toPoint());
  // The base handler is still called after the crosshair is updated.
  QChartView::mouseMoveEvent(event);
}

void GraphChartView::leaveEvent(QEvent* event) {
  hideCrosshair();
  QChartView::leaveEvent(event);
}

// Another size, as for a zoom or a printed page, moves the plot under it.
void GraphChartView::resizeEvent(QResizeEvent* event) {
  hideCrosshair();
  QChartView::resizeEvent(event);
}
