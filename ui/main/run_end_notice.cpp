/*
 * Tells the user a run ended without blocking anything. Where the desktop has a tray that shows
 * messages, it shows a tray message. Otherwise it emits the note signal for the status bar. It
 * beeps in both cases.
 */
#include "ui/main/run_end_notice.h"

#include <QApplication>
#include <QFileInfo>
#include <QSystemTrayIcon>

#include "ui/artwork/artwork.h"
#include "ui/kit/captions.h"

using namespace qv;

namespace {

constexpr int kTrayMessageMs = 10000;

}  // namespace

RunEndNotice::RunEndNotice(QObject* parent) : QObject(parent) {
  if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
    tray_ = new QSystemTrayIcon(ProgramIcon(), this);
    tray_->setToolTip(kMainWindowCaption);
    tray_->show();
  }
}

// Channel 0 shows as "Канал 1", and only the file name of the path is kept.
QString RunEndNotice::text(int channel, const QString& path) {
  return QStringLiteral("Канал %1: запись окончена (%2)")
      .arg(channel + 1)
      .arg(QFileInfo(path).fileName());
}

void RunEndNotice::notify(int channel, const QString& path) {
  if (tray_) {
    tray_->showMessage(kMainWindowCaption, text(channel, path), QSystemTrayIcon::Information,
                       kTrayMessageMs);
  } else {
    emit note(channel, text(channel, path));
  }
  QApplication::beep();
}
