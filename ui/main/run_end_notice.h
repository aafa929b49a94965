#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QSystemTrayIcon;

// Tells the user that a run ended, without blocking anything: a message from
// the tray icon where the desktop has a tray, else a note for the status
// bar; and a beep.
class RunEndNotice : public QObject {
  Q_OBJECT

 public:
  explicit RunEndNotice(QObject* parent = nullptr);

  void notify(int channel, const QString& path);
  // The program's tray icon; none where the desktop has no tray.
  QSystemTrayIcon* tray() const { return tray_; }

 signals:
  // For the status bar, where the desktop has no tray to show it.
  void note(int channel, const QString& text);

 private:
  static QString text(int channel, const QString& path);

  QSystemTrayIcon* tray_ = nullptr;
};
