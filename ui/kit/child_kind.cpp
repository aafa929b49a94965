/*
 * The table of the six child windows, one row per kind: menu item name, caption, shortcut, mask
 * bit, stored position member and first client size.
 */
#include "ui/kit/child_kind.h"

using namespace qv;

const ChildWindowInfo kChildWindows[kChildWindowCount] = {
    {ChildKind::Dev,
     "N19",
     "Приборы 1 канал",
     "Ctrl+F5",
     0x20,
     &SettingsRecord::DevPos,
     {426, 213}},
    {ChildKind::Dev2,
     "N14",
     "Приборы 2 канал",
     "Ctrl+F6",
     0x10,
     &SettingsRecord::Dev2Pos,
     {426, 213}},
    {ChildKind::Gra,
     "N15",
     "Графики 1 канал",
     "Ctrl+F7",
     0x08,
     &SettingsRecord::GraPos,
     {720, 420}},
    {ChildKind::Gra2,
     "N34",
     "Графики 2 канал",
     "Ctrl+F8",
     0x04,
     &SettingsRecord::Gra2Pos,
     {720, 420}},
    {ChildKind::Mem, "N31", "Память", "Alt+M", 0x02, &SettingsRecord::MemPos, {652, 294}},
    {ChildKind::Qvml, "N35", "Редактор QVML", "Alt+R", 0x01, &SettingsRecord::QvmlPos, {787, 395}},
};

// Indexes by the enum's value, so each row must stay at its kind's position in the table.
const ChildWindowInfo& ChildInfo(ChildKind kind) {
  return kChildWindows[static_cast<int>(kind)];
}
