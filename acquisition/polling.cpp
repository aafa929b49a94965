/*
 * Identifies the charger on the open port and keeps polling it in the background. Each Poller
 * timer tick posts a measurement query and, from its callback, a screen query. polling_ keeps only
 * one poll in flight, and endPoll clears it and emits polled. When the port is found closed, lose
 * stops the tick and hands over to the single-shot reconnect timer. Its attempts reopen the port
 * if needed and identify the charger again, doubling the pause after each failure. active_ and
 * reconnecting_ decide which timer may run.
 */
#include "acquisition/polling.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "acquisition/query.h"
#include "acquisition/shared_state.h"
#include "common/commands.h"
#include "common/host.h"
#include "common/settings_record.h"
#include "link/device_link.h"
#include "link/port.h"

namespace qv {

int PollingIntervalSeconds(int timerSetting) {
  if (timerSetting >= 0 && timerSetting <= kLongestPollingSeconds)
    return timerSetting;
  return kDefaultPollingSeconds;
}

namespace {

bool supportedVersionReplied() {
  // The port must still be open, since a failed query closes it, and Reply[0] must echo the
  // identify code before VersionText is trusted.
  return DeviceLink.PortOpen && DeviceLink.Reply[0] == U_WhoAreYou &&
         IsSupportedVersion(ChargerState.VersionText);
}

void closeUnidentified() {
  if (ClosePort())
    StatusRefresh();
}

}  // namespace

bool IdentifyCharger() {
  if (!DeviceLink.PortOpen)
    return false;
  QueryDevice(U_WhoAreYou);
  if (supportedVersionReplied()) {
    QueryDevice(U_GiveMeScr);
    if (DeviceLink.PortOpen)
      return true;
  }
  closeUnidentified();
  return false;
}

void IdentifyChargerThen(std::function<void(bool identified)> then) {
  if (!DeviceLink.PortOpen) {
    then(false);
    return;
  }
  // The screen query is only posted from the identify callback, after a supported version came
  // back.
  PostQuery(U_WhoAreYou, ExchangeUrgency::User, [then](bool) {
    if (!supportedVersionReplied()) {
      closeUnidentified();
      then(false);
      return;
    }
    PostQuery(U_GiveMeScr, ExchangeUrgency::User, [then](bool) {
      if (!DeviceLink.PortOpen)
        closeUnidentified();
      then(DeviceLink.PortOpen);
    });
  });
}

Poller::Poller(QObject* parent)
    : QObject(parent), timer_(new QTimer(this)), reconnectTimer_(new QTimer(this)) {
  timer_->setObjectName(QStringLiteral("Timer2"));
  timer_->setInterval(interval_);
  reconnectTimer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &Poller::poll);
  connect(reconnectTimer_, &QTimer::timeout, this, &Poller::attemptReconnect);
}

void Poller::setInterval(int milliseconds) {
  // A negative interval becomes 0, which stops the tick. A positive one restarts it only while
  // active and not reconnecting.
  interval_ = std::max(milliseconds, 0);
  timer_->setInterval(interval_);
  if (interval_ == 0)
    timer_->stop();
  else if (active_ && !reconnecting_)
    timer_->start();
}

void Poller::setReconnectPauses(int firstMs, int longestMs) {
  firstPauseMs_ = firstMs;
  // The ceiling is never below the first pause: 2000 and 30000 give pauses of 2, 4, 8, 16 and then
  // 30 s.
  longestPauseMs_ = std::max(firstMs, longestMs);
}

void Poller::start() {
  reconnectTimer_->stop();
  reconnecting_ = false;
  active_ = interval_ > 0;
  setNote({});
  if (active_)
    timer_->start(interval_);
}

void Poller::stop() {
  active_ = false;
  reconnecting_ = false;
  timer_->stop();
  reconnectTimer_->stop();
  setNote({});
}

void Poller::poll() {
  if (!active_ || reconnecting_ || polling_)
    return;  // a poll is never queued twice
  if (!DeviceLink.PortOpen) {
    lose();
    return;
  }
  polling_ = true;
  // The QPointer lets the callbacks see that the Poller was destroyed before they touch it.
  const QPointer<Poller> self(this);
  PostQuery(U_GiveMeADC, ExchangeUrgency::Background, [self](bool) {
    if (!self)
      return;
    if (!self->active_ || !DeviceLink.PortOpen) {
      self->endPoll();
      return;
    }
    PostQuery(U_GiveMeScr, ExchangeUrgency::Background, [self](bool) {
      if (self)
        self->endPoll();
    });
  });
}

void Poller::endPoll() {
  polling_ = false;
  if (!active_ || reconnecting_)
    return;
  if (!DeviceLink.PortOpen)
    lose();
  emit polled();
}

void Poller::lose() {
  timer_->stop();
  reconnecting_ = true;
  nextPauseMs_ = firstPauseMs_;
  scheduleReconnect();
}

void Poller::scheduleReconnect() {
  reconnectTimer_->start(nextPauseMs_);
  setNote(
      QStringLiteral("Нет связи с ЗУ, новая попытка через %1 с").arg((nextPauseMs_ + 999) / 1000));
}

void Poller::attemptReconnect() {
  if (!reconnecting_)
    return;
  setNote(QStringLiteral("Переподключение к ЗУ..."));
  // A port that is still open skips the reopen. A failed reopen counts as a failed attempt and
  // doubles the pause.
  if (!DeviceLink.PortOpen && !CurrentHost().reopenPort()) {
    reconnectFailed();
    return;
  }
  const QPointer<Poller> self(this);
  IdentifyChargerThen([self](bool found) {
    if (!self || !self->reconnecting_)
      return;  // stopped meanwhile
    if (found)
      self->reconnectDone();
    else
      self->reconnectFailed();
  });
}

void Poller::reconnectDone() {
  reconnecting_ = false;
  setNote({});
  timer_->start(interval_);
  emit reconnected();
  emit polled();
}

void Poller::reconnectFailed() {
  nextPauseMs_ = std::min(nextPauseMs_ * 2, longestPauseMs_);
  scheduleReconnect();
}

void Poller::setNote(const QString& note) {
  emit noteChanged(note);
}

}  // namespace qv
