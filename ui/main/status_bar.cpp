#include "ui/main/status_bar.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "acquisition/query.h"
#include "acquisition/shared_state.h"
#include "common/clock.h"
#include "common/settings_record.h"
#include "common/text.h"
#include "link/device_link.h"
#include "link/port.h"
#include "ui/artwork/artwork.h"

using namespace qv;

namespace {

constexpr int kTextTop = 4;
constexpr int kProgressMargin = 12;

// " [Акк: NAME]" while the channel has a pack.
QString packText(int channel) {
  const QString& pack = Settings.Pack[channel];
  return pack.isEmpty() ? QString() : QStringLiteral(" [Акк: %1]").arg(pack);
}

QString channelText(int channel) {
  const ChannelRecord& c = ChannelData[channel];
  return QStringLiteral("Ch%1:").arg(channel + 1) + ModeName(c.Mode) + QLatin1Char(' ') +
         ElapsedText(channel) + StateLetters(ChargerState.StatusBits, channel) + packText(channel);
}

}  // namespace

QString ModeName(int mode) {
  static const QString names[] = {QStringLiteral("ЗУ"), QStringLiteral("БП Vc"),
                                  QStringLiteral("БП Ic"), QStringLiteral("Макро")};
  if (mode >= 0 && mode < 4)
    return names[mode];
  return QStringLiteral("Режим ") + QString::number(mode);
}

// A run that ended shows its length up to its last sample: the time since it
// began would go on counting after the channel stopped.
QString ElapsedText(int channel) {
  const ChannelRecord& c = ChannelData[channel];
  if (c.StartTime == 0 || c.State == kStateIdle)
    return {};
  if (c.State == kStateRecording || c.State == kStateRecordingOther)
    return TimeText(Now() - c.StartTime) + QLatin1Char(' ');
  if (c.Count <= 0)
    return {};
  return TimeText(c.Time[c.Count - 1] / kMinutesPerDay) + QLatin1Char(' ');
}

// A charger is named, and its channels summed up, only once it answered on
// the port open now: an earlier charger's name would say a dead port works.
std::array<QString, 3> StatusPanelTexts() {
  const QString channelsOff[2] = {QStringLiteral("Ch1: off"), QStringLiteral("Ch2: off")};
  if (!DeviceLink.PortOpen)
    return {QStringLiteral("COM off"), channelsOff[0], channelsOff[1]};
  const QString port = DeviceLink.DemoCharger
                           ? kDemoPortName
                           : QStringLiteral("COM") + QString::number(Settings.COM);
  const bool answering = ChargerAnswering();
  const QString link = QStringLiteral("%1=>%2 (%3/%4/%5)")
                           .arg(port, answering ? ChargerState.VersionText : QString())
                           .arg(DeviceLink.BytesReceived)
                           .arg(DeviceLink.BytesSent)
                           .arg(DeviceLink.Retries);
  if (!answering)
    return {link, channelsOff[0], channelsOff[1]};
  return {link, channelText(0), channelText(1)};
}

QString ProgressText(double progress) {
  return FormatNumber(QStringLiteral("0.0"), progress * 100) + QLatin1Char('%');
}

// The text's top goes 4 pixels down, which on a panel as high as the text
// cut its lower third: 4 pixels where there is room, less where not.
QRect ProgressTextRect(const QRect& rect, const QFontMetrics& metrics, const QString& text) {
  const int width = metrics.horizontalAdvance(text);
  const int x = (rect.left() + rect.left() + rect.width() - width) / 2;
  const int top = std::clamp((rect.height() - metrics.height()) / 2, 0, kTextTop);
  return {x, rect.top() + top, width, metrics.height()};
}

int ProgressBarRight(const QRect& rect, double progress) {
  const double p = std::clamp(progress, 0.0, 1.0);
  const int left = rect.left();
  const int right = rect.left() + rect.width();
  return static_cast<int>(std::trunc(left + (right - left) * p));
}

ProgressPanel::ProgressPanel(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
}

QSize ProgressPanel::minimumSizeHint() const {
  const int text = QFontMetrics(font()).horizontalAdvance(ProgressText(1));
  return {text + 2 * kProgressMargin, QFontMetrics(font()).height() + 2};
}

QSize ProgressPanel::sizeHint() const {
  return minimumSizeHint();
}

void ProgressPanel::setProgress(double progress) {
  progress_ = progress;
  repaint();
}

void ProgressPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor face = palette().color(QPalette::Button);
  const QString text = ProgressText(progress_);
  const double p = std::clamp(progress_, 0.0, 1.0);
  if (p == 0) {
    painter.fillRect(rect(), face);
    return;
  }
  const int edge = ProgressBarRight(rect(), p);
  painter.fillRect(QRect(QPoint(rect().left(), rect().top()), QPoint(edge - 1, rect().bottom())),
                   kWindowSkyBlue);
  painter.fillRect(QRect(QPoint(edge, rect().top()), rect().bottomRight()), face);
  painter.setPen(palette().color(QPalette::WindowText));
  const QFontMetrics metrics(font());
  const QRect place = ProgressTextRect(rect(), metrics, text);
  painter.drawText(place.left(), place.top() + metrics.ascent(), text);
}
