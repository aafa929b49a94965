#include "ui/main/program_host.h"

#include <QApplication>
#include <QMessageBox>

#include "common/messages.h"
#include "library/run_library.h"
#include "ui/kit/captions.h"
#include "ui/kit/modal.h"
#include "ui/main/unitcom.h"
#include "ui/main/unitm.h"

using namespace qv;

namespace {

// A box needs a window to belong to, or the window manager may put it behind
// the main window, which it blocks: right after a dialog closes no window is
// active.
QWidget* boxParent() {
  if (QWidget* active = QApplication::activeWindow())
    return active;
  return TFormM::openWindow();
}

}  // namespace

void ProgramHost::showMessage(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, kMainWindowCaption, text, QMessageBox::Ok, boxParent());
  RunModal(box);
}

bool ProgramHost::ask(const QString& question) {
  QMessageBox box(QMessageBox::Question, kQuestionTitle, question,
                  QMessageBox::Yes | QMessageBox::No, boxParent());
  box.setDefaultButton(QMessageBox::No);
  return RunModal(box) == QMessageBox::Yes;
}

// Enter saves, Esc and the frame's close button go back.
Answer ProgramHost::askYesNoCancel(const QString& question) {
  QMessageBox box(QMessageBox::Question, kQuestionTitle, question,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, boxParent());
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (RunModal(box)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return Answer::Cancel;
  }
}

void ProgramHost::choosePort() {
  RunPortDialog();
}

bool ProgramHost::reopenPort() {
  TFormM* window = TFormM::openWindow();
  return window && window->reopenCharger();
}

void ProgramHost::refreshStatus() {
  if (TFormM* window = TFormM::openWindow())
    window->refreshStatus();
}

void ProgramHost::memoryReadProgress() {
  if (TFormM* window = TFormM::openWindow())
    window->showReadProgress();
}

// The run takes its channel's pack before its first sample.
void ProgramHost::runStarted(int channel, const QString& path) {
  LibraryRunStarted(channel, path);
  if (TFormM* window = TFormM::openWindow())
    window->noticeRunStart(channel);
}

void ProgramHost::runEnded(int channel, const QString& path) {
  LibraryRunEnded(channel, path);
  if (TFormM* window = TFormM::openWindow())
    window->noticeRunEnd(channel, path);
}

void ProgramHost::alarmRaised(const Alarm& alarm) {
  if (TFormM* window = TFormM::openWindow())
    window->noticeAlarm(alarm);
}
