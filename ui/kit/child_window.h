#pragma once

#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "ui/kit/child_kind.h"

struct ChildWindowFlagsRecord {
  bool open = false;            // the window exists and is shown
  bool closeRequested = false;  // it closes itself at its next tick
};

extern ChildWindowFlagsRecord ChildWindowFlags[kChildWindowCount];
// Set once when the main window begins to close.
extern bool ProgramClosing;

// What the window manager adds around the window's client area.
QMargins FrameMargins(const QWidget& window);

// A child window: it takes its stored position when shown and says so to its
// menu item; its 500 ms timer first closes it when the program ends or the
// main window asked; closing stores its position, clears its flag and frees
// it.
class ChildWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ChildWindow(ChildKind kind, QWidget* parent = nullptr);
  // A window beside the six, of which any number may be open (a loaded run,
  // a report): placed by whoever opens it, with no stored position and no
  // menu mark; it closes with the program.
  explicit ChildWindow(QWidget* parent = nullptr);
  ~ChildWindow() override;
  // Left, top, width and height of the client area, without blanks: what
  // showing the window applies again, so a window stays where it was.
  QString positionText() const;
  // Asks what must be asked before the window closes (unsaved edits); false
  // when the user chose to keep it open. Asked once: a window that may close
  // closes without asking again, until forgetCloseConfirmation.
  bool confirmClose();
  void forgetCloseConfirmation() { closeConfirmed_ = false; }

 signals:
  // One of the six has opened or closed: its "Вид" item's check mark.
  void openChanged(bool open);

 protected:
  // Hooks for the windows themselves.
  virtual void shown() {}
  virtual void tick() {}     // a timer tick that did not close the window
  virtual void closing() {}  // before the position is stored
  // True when the window may close now; it may ask the user first.
  virtual bool mayClose() { return true; }

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private slots:
  void Timer1Timer();

 private:
  ChildWindow(QWidget* parent, std::optional<ChildKind> kind);
  ChildWindowFlagsRecord& flags() const;
  void comeToFront();

  QTimer* const Timer1;
  const std::optional<ChildKind> kind_;      // none for a window beside the six
  mutable ChildWindowFlagsRecord ownFlags_;  // a window beside the six
  bool positioned_ = false;
  bool closeConfirmed_ = false;
};

// The period of every child window's timer: 500 ms; tests shorten it.
void SetChildWindowTickMs(int ms);

// The open instance, or null.
ChildWindow* ChildWindowInstance(ChildKind kind);

// A "Вид" item chosen: an open window stores its position and is asked to
// close at its next tick; a closed one is made by create and shown.
using ChildWindowFactory = std::function<ChildWindow*()>;
void ToggleChildWindow(ChildKind kind, const ChildWindowFactory& create);
// The mask of the open windows.
uint8_t OpenChildWindowsMask();
// Asks every open window, in order, whether it may close (the macro editor
// about unsaved edits); false as soon as one is to stay open, and then none
// counts as asked. The main window asks before it begins to close.
bool ChildWindowsMayClose();
// Closes every open window now, in order, each storing its position; then
// the windows beside the six.
void CloseChildWindows();

// The open child windows of either sort, the one shown or activated last
// first: the one in front of the others.
QList<ChildWindow*> ChildWindowsFrontFirst();
// The open windows beside the six, oldest first.
QList<ChildWindow*> FreeChildWindows();
// Shows a window beside the six at its first size, placed after those open.
void ShowFreeWindow(ChildWindow* window, QSize firstSize);
