#pragma once

#include <QSize>
#include <QString>
#include <cstdint>

#include "common/settings_record.h"

// The six child windows in the fixed order every loop over them uses.
enum class ChildKind : int { Dev, Dev2, Gra, Gra2, Mem, Qvml };
inline constexpr int kChildWindowCount = 6;

struct ChildWindowInfo {
  ChildKind kind;
  const char* menuItem;  // object name of its "Вид" item
  const char* menuCaption;
  const char* shortcut;
  uint8_t maskBit;  // its bit in OpenWindowsMask
  QString qv::SettingsRecord::*positionKey;
  QSize firstSize;  // client size before the user gives it one
};

extern const ChildWindowInfo kChildWindows[kChildWindowCount];
const ChildWindowInfo& ChildInfo(ChildKind kind);
