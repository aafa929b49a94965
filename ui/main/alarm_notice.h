#pragma once

#include <QDialog>
#include <QList>
#include <QObject>
#include <QString>
#include <array>

#include "common/alarm.h"

class QLabel;
class QSystemTrayIcon;
class QTimer;

// The "Тревога" window: the open alarms, each with its value and limit, and
// "Принято". It never blocks: the charger goes on being polled and recorded.
class AlarmWindow : public QDialog {
  Q_OBJECT

 public:
  explicit AlarmWindow(QWidget* parent);
  void showAlarms(const QList<qv::Alarm>& alarms);

 signals:
  void acknowledged();

 private:
  QLabel* const reasons_;
};

// Makes an alarm heard until the user acknowledges it: the channel's status
// panel red with the kind (the reason in its tooltip), a beep every two seconds, the "Тревога"
// window and a tray message where the desktop has a tray. A click on a red panel or "Принято"
// acknowledges every open alarm.
class AlarmNotice : public QObject {
  Q_OBJECT

 public:
  // PANELS are the channels' status panels; TRAY may be none.
  AlarmNotice(std::array<QLabel*, 2> panels, QSystemTrayIcon* tray, QWidget* window);

  void raise(const qv::Alarm& alarm);
  void acknowledge();
  // What the channel's panel says after its usual text while an alarm of
  // the channel is open (its kind in a word); else empty.
  QString panelSuffix(int channel) const;
  // The newest open alarm's reason for the channel, its panel's tooltip.
  QString openReason(int channel) const;

 signals:
  // The panels' texts are to be set again.
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void markPanels();
  const qv::Alarm* newestOpen(int channel) const;

  std::array<QLabel*, 2> panels_;
  QSystemTrayIcon* const tray_;
  AlarmWindow* const window_;
  QTimer* const sound_;
  QList<qv::Alarm> open_;
};
