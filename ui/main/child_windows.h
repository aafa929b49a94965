#pragma once

#include "ui/kit/child_kind.h"

class ChildWindow;

// A new window of the kind: the instruments or graphs of a channel, the
// memory viewer or the macro editor.
ChildWindow* CreateChildWindow(ChildKind kind);
