/*
 * Resets the global window-closing state and every child window's flags, and finds which
 * registered child window a given object is.
 */
#include "tests/support/window_management.h"

#include "ui/kit/child_window.h"

void ResetWindowManagement() {
  ProgramClosing = false;
  for (ChildWindowFlagsRecord& flags : ChildWindowFlags)
    flags = {};
}

std::optional<ChildKind> KindOf(const QObject* window) {
  for (const ChildWindowInfo& info : kChildWindows) {
    if (window && ChildWindowInstance(info.kind) == window)
      return info.kind;
  }
  return std::nullopt;
}
