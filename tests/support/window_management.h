#pragma once

#include <optional>

#include "ui/kit/child_kind.h"

class QObject;

// No window closing and every child window's flags cleared: the state the
// window-management tests start from and leave behind.
void ResetWindowManagement();

// Which of the six open child windows the window is; none for any other.
std::optional<ChildKind> KindOf(const QObject* window);
