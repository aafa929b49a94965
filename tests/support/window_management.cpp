#include "tests/support/window_management.h"

#include "ui/kit/child_window.h"

void ResetWindowManagement() {
  ProgramClosing = false;
  for (ChildWindowFlagsRecord& flags : ChildWindowFlags)
    flags = {};
}
