/*
 * Turns each raised alarm into a non-blocking alert that keeps going until it is acknowledged.
 * raise adds the alarm to the open list, repaints both channel panels from that list and emits
 * changed so the panel texts are rebuilt through panelSuffix. It then refills the window with
 * every open alarm and starts the repeating beep. acknowledge can come from the window's button,
 * its frame or a press on a red panel through the event filter, and it clears the whole list at
 * once. Each panel's colour, tooltip and suffix come from the newest open alarm of its channel.
 */
#include "ui/main/alarm_notice.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

using namespace qv;

namespace {

constexpr int kBeepIntervalMs = 2000;
constexpr int kTrayMessageMs = 15000;
const QString kAlarmTitle = QStringLiteral("Тревога");
const QString kRedPanel = QStringLiteral("QLabel { background: #d01010; color: white; }");

}  // namespace

AlarmWindow::AlarmWindow(QWidget* parent) : QDialog(parent), reasons_(new QLabel) {
  setObjectName(QStringLiteral("AlarmWindow"));
  setWindowTitle(kAlarmTitle);
  setModal(false);
  reasons_->setObjectName(QStringLiteral("AlarmReasons"));
  auto* buttons = new QDialogButtonBox;
  QPushButton* accept = buttons->addButton(QStringLiteral("Принято"), QDialogButtonBox::AcceptRole);
  accept->setObjectName(QStringLiteral("AlarmAccepted"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(reasons_);
  layout->addWidget(buttons);
  connect(accept, &QPushButton::clicked, this, &AlarmWindow::acknowledged);
  // Closing the window by its frame also says the user has seen it.
  connect(this, &QDialog::rejected, this, &AlarmWindow::acknowledged);
}

void AlarmWindow::showAlarms(const QList<Alarm>& alarms) {
  QStringList lines;
  for (const Alarm& alarm : alarms)
    lines << AlarmReason(alarm);
  // The list is rebuilt from every open alarm on each raise, one reason per line, and adjustSize
  // fits the window to the new text.
  reasons_->setText(lines.join(u'\n'));
  adjustSize();
  show();
  raise();
}

AlarmNotice::AlarmNotice(std::array<QLabel*, 2> panels, QSystemTrayIcon* tray, QWidget* window)
    : QObject(window),
      panels_(panels),
      tray_(tray),
      window_(new AlarmWindow(window)),
      sound_(new QTimer(this)) {
  sound_->setObjectName(QStringLiteral("AlarmSound"));
  sound_->setInterval(kBeepIntervalMs);
  // The timer only repeats the beep; raise sounds the first one directly.
  connect(sound_, &QTimer::timeout, this, [] { QApplication::beep(); });
  connect(window_, &AlarmWindow::acknowledged, this, &AlarmNotice::acknowledge);
  // Both panels are watched so that a press on a red one can acknowledge.
  for (QLabel* panel : panels_)
    panel->installEventFilter(this);
}

void AlarmNotice::raise(const Alarm& alarm) {
  open_ << alarm;
  markPanels();
  emit changed();
  window_->showAlarms(open_);
  if (tray_)
    tray_->showMessage(kAlarmTitle, AlarmReason(alarm), QSystemTrayIcon::Critical, kTrayMessageMs);
  QApplication::beep();
  // Starting a running QTimer restarts its interval, so a second alarm resets the two-second
  // rhythm from now.
  sound_->start();
}

void AlarmNotice::acknowledge() {
  // With nothing open, nothing is touched and changed is not emitted again.
  if (open_.isEmpty())
    return;
  open_.clear();
  sound_->stop();
  window_->hide();
  markPanels();
  emit changed();
}

const Alarm* AlarmNotice::newestOpen(int channel) const {
  // The scan runs from the end, so when one channel has several open alarms the last one raised
  // wins.
  for (auto alarm = open_.crbegin(); alarm != open_.crend(); ++alarm) {
    if (alarm->channel == channel)
      return &*alarm;
  }
  return nullptr;
}

QString AlarmNotice::panelSuffix(int channel) const {
  const Alarm* alarm = newestOpen(channel);
  return alarm ? QStringLiteral(" | Тревога: ") + AlarmBrief(*alarm) : QString();
}

QString AlarmNotice::openReason(int channel) const {
  const Alarm* alarm = newestOpen(channel);
  return alarm ? AlarmReason(*alarm) : QString();
}

bool AlarmNotice::eventFilter(QObject* watched, QEvent* event) {
  // A panel counts as red only while its channel has an open alarm; presses on other panels and
  // all other events pass by.
  const bool redPanel = (watched == panels_[0] && !panelSuffix(0).isEmpty()) ||
                        (watched == panels_[1] && !panelSuffix(1).isEmpty());
  if (event->type() == QEvent::MouseButtonPress && redPanel)
    acknowledge();
  // The press still reaches the label after acknowledging.
  return QObject::eventFilter(watched, event);
}

void AlarmNotice::markPanels() {
  for (int channel = 0; channel < 2; ++channel) {
    const QString reason = openReason(channel);
    // An empty reason clears the style sheet and tooltip, so acknowledging gives the panels back
    // their own look.
    panels_[channel]->setStyleSheet(reason.isEmpty() ? QString() : kRedPanel);
    panels_[channel]->setToolTip(reason);
  }
}
