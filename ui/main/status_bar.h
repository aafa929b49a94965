#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>

// The texts of the first three status panels from the shared state; the
// charger's name and the channels only while it answers on the open port.
std::array<QString, 3> StatusPanelTexts();
QString ModeName(int mode);
// "hh:nn:ss " since the channel's start while it records; once its run
// ended, the run's length up to its last sample; else empty.
QString ElapsedText(int channel);

// The memory-read progress: its text (unclamped) and where the bar ends.
QString ProgressText(double progress);
int ProgressBarRight(const QRect& rect, double progress);
// Where the percentage is written in the panel: centred across, and down as
// far as the panel lets it show whole.
QRect ProgressTextRect(const QRect& rect, const QFontMetrics& metrics, const QString& text);

// The owner-drawn fourth panel: a bar over the part read and the percentage.
class ProgressPanel : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressPanel(QWidget* parent = nullptr);
  void setProgress(double progress);
  // Room for the widest percentage a read shows, whatever else the bar holds.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double progress_ = 0;
};
