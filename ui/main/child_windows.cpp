/*
 * Maps each window kind to a new window; the instrument and graph kinds come in pairs that differ
 * only in the channel, 0 or 1, passed on.
 */
#include "ui/main/child_windows.h"

#include "ui/graphs/unitgra.h"
#include "ui/instruments/unitdev.h"
#include "ui/macro/unitqvml.h"
#include "ui/memory/unitmem.h"

ChildWindow* CreateChildWindow(ChildKind kind) {
  switch (kind) {
    case ChildKind::Dev:
      return new TFormDev(0);
    case ChildKind::Dev2:
      return new TFormDev(1);
    case ChildKind::Gra:
      return new TFormGra(0);
    case ChildKind::Gra2:
      return new TFormGra(1);
    case ChildKind::Mem:
      return new TFormMem;
    case ChildKind::Qvml:
      return new TFormQvml;
  }
  return nullptr;
}
