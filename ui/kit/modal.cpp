/*
 * Routes every modal dialog through one replaceable function, falling back to exec when none is
 * set.
 */
#include "ui/kit/modal.h"

#include <QDialog>

namespace {

std::function<int(QDialog&)>& runner() {
  static std::function<int(QDialog&)> current;
  return current;
}

}  // namespace

int RunModal(QDialog& dialog) {
  return runner() ? runner()(dialog) : dialog.exec();
}

void SetModalRunner(std::function<int(QDialog&)> newRunner) {
  runner() = std::move(newRunner);
}
