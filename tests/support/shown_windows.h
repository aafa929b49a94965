#pragma once

#include <QApplication>
#include <QList>
#include <QPlainTextEdit>
#include <QWidget>

#include "tests/support/children.h"

// The top-level windows of that class on the screen, in no particular order.
template <typename Window>
QList<Window*> ShownWindows() {
  QList<Window*> found;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
      found << window;
  }
  return found;
}

// The text a report window shows, in its Memo1.
inline QString ReportText(const QWidget* report) {
  const auto* memo = Child<QPlainTextEdit>(report, "Memo1");
  return memo ? memo->toPlainText() : QString();
}
