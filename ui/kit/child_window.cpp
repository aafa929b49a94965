/*
 * Runs the child windows' life: each one ticks on its own timer, the six known kinds share flags
 * indexed by kind, and any other window keeps its own. ToggleChildWindow opens a window or sets
 * closeRequested, and the window's next tick closes it; closing stores its position and clears
 * open. Showing or activating a window moves it to the head of frontOrder; destruction removes it
 * from both lists.
 */
#include "ui/kit/child_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>

#include "settings/window_position.h"
#include "ui/kit/window_layout.h"

using namespace qv;

// One per kind, indexed by the enum's value; a window beside the six uses its ownFlags_ instead.
ChildWindowFlagsRecord ChildWindowFlags[kChildWindowCount];
bool ProgramClosing = false;

namespace {

// Read only when a window is constructed, so SetChildWindowTickMs affects only windows made after
// it.
int tickMs = 500;

int indexOf(ChildKind kind) {
  return static_cast<int>(kind);
}

// QPointer turns null once the window is freed; with WA_DeleteOnClose that happens later than the
// close, so ChildWindowInstance also checks the open flag.
QPointer<ChildWindow> instances[kChildWindowCount];
// Every living child window, the one in front first.
QList<ChildWindow*> frontOrder;
// The windows beside the six, oldest first.
QList<ChildWindow*> freeWindows;

QString& positionSetting(ChildKind kind) {
  return Settings.*ChildInfo(kind).positionKey;
}

// The window the user chose a new one from, or another one shown: it tells
// how thick the window manager's frames are.
const QWidget* windowShown() {
  if (const QWidget* active = QApplication::activeWindow())
    return active;
  for (const QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && !window->isMinimized())
      return window;
  }
  return nullptr;
}

}  // namespace

QMargins FrameMargins(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

ChildWindow::ChildWindow(ChildKind kind, QWidget* parent) : ChildWindow(parent, kind) {}

ChildWindow::ChildWindow(QWidget* parent) : ChildWindow(parent, std::nullopt) {}

// The timer starts here, before the window is shown; only a window without a kind joins
// freeWindows.
ChildWindow::ChildWindow(QWidget* parent, std::optional<ChildKind> kind)
    : QWidget(parent, Qt::Window), Timer1(new QTimer(this)), kind_(kind) {
  setAttribute(Qt::WA_DeleteOnClose);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(tickMs);
  connect(Timer1, &QTimer::timeout, this, &ChildWindow::Timer1Timer);
  Timer1->start();
  if (!kind_)
    freeWindows.append(this);
}

ChildWindow::~ChildWindow() {
  frontOrder.removeOne(this);
  freeWindows.removeOne(this);
}

ChildWindowFlagsRecord& ChildWindow::flags() const {
  return kind_ ? ChildWindowFlags[indexOf(*kind_)] : ownFlags_;
}

QString ChildWindow::positionText() const {
  const QRect client = geometry();
  return WindowPositionText({client.x(), client.y(), client.width(), client.height()});
}

void ChildWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  comeToFront();
  if (positioned_)
    return;  // a window coming back from the task bar keeps its place
  positioned_ = true;
  if (kind_) {
    // The client area, as the position text is written: a frame's corner
    // here would move the window by its title bar at every opening.
    const WindowPosition p = ParseWindowPosition(positionSetting(*kind_));
    setGeometry(p.left, p.top, p.width, p.height);
    emit openChanged(true);
  }
  shown();
}

bool ChildWindow::confirmClose() {
  if (!closeConfirmed_)
    closeConfirmed_ = mayClose();
  return closeConfirmed_;
}

// A window the user keeps open goes on ticking, and a close the main window
// asked for is off; once the program ends, nothing keeps a window.
void ChildWindow::closeEvent(QCloseEvent* event) {
  // ProgramClosing overrides a refusal; otherwise the refused close clears closeRequested and
  // restarts the timer that Timer1Timer stopped, so the window ticks on.
  if (!confirmClose() && !ProgramClosing) {
    event->ignore();
    flags().closeRequested = false;
    Timer1->start();
    return;
  }
  Timer1->stop();
  closing();
  if (kind_) {
    positionSetting(*kind_) = positionText();
    emit openChanged(false);
  }
  flags().open = false;
  QWidget::closeEvent(event);
}

void ChildWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    comeToFront();
}

void ChildWindow::comeToFront() {
  frontOrder.removeOne(this);
  frontOrder.prepend(this);
}

void ChildWindow::Timer1Timer() {
  // Stopped during the tick so that a slow tick() or a close queues no further timeout; restarted
  // only when the window stays.
  Timer1->stop();
  if (ProgramClosing || flags().closeRequested) {
    close();
    return;
  }
  tick();
  Timer1->start();
}

void SetChildWindowTickMs(int ms) {
  tickMs = ms;
}

ChildWindow* ChildWindowInstance(ChildKind kind) {
  ChildWindow* window = instances[indexOf(kind)];
  // Null also when the pointer is still set but open is false, as between a close and the window
  // being freed.
  return window && ChildWindowFlags[indexOf(kind)].open ? window : nullptr;
}

void ToggleChildWindow(ChildKind kind, const ChildWindowFactory& create) {
  ChildWindowFlagsRecord& flags = ChildWindowFlags[indexOf(kind)];
  // open stays true until the window's own closeEvent clears it, so choosing the item twice before
  // the tick only repeats the request.
  if (flags.open) {
    if (ChildWindow* window = instances[indexOf(kind)])
      positionSetting(kind) = window->positionText();
    flags.closeRequested = true;
    return;
  }
  // open is set before create runs, so create sees the kind as open; a null result clears it again
  // and nothing is recorded.
  flags.open = true;
  flags.closeRequested = false;
  ChildWindow* window = create();
  flags.open = window != nullptr;
  if (!window)
    return;
  instances[indexOf(kind)] = window;
  window->show();
}

uint8_t OpenChildWindowsMask() {
  uint8_t mask = 0;
  // Ors each open kind's bit: Dev open alone gives 0x20, and Dev with Mem gives 0x22.
  for (const ChildWindowInfo& info : kChildWindows) {
    if (ChildWindowFlags[indexOf(info.kind)].open)
      mask |= info.maskBit;
  }
  return mask;
}

bool ChildWindowsMayClose() {
  // Windows confirmed so far; when one refuses, each of them forgets its confirmation, so the next
  // attempt asks all of them again.
  QList<ChildWindow*> asked;
  for (const ChildWindowInfo& info : kChildWindows) {
    ChildWindow* window = ChildWindowInstance(info.kind);
    if (!window)
      continue;
    asked << window;
    if (!window->confirmClose()) {
      for (ChildWindow* each : asked)
        each->forgetCloseConfirmation();
      return false;
    }
  }
  return true;
}

void CloseChildWindows() {
  for (const ChildWindowInfo& info : kChildWindows) {
    ChildWindow* window = ChildWindowInstance(info.kind);
    if (window)
      window->close();
  }
  // Copied: a closing window leaves the list when it is freed.
  const QList<ChildWindow*> free = freeWindows;
  for (ChildWindow* window : free)
    window->close();
}

QList<ChildWindow*> ChildWindowsFrontFirst() {
  QList<ChildWindow*> open;
  for (ChildWindow* window : frontOrder) {
    if (window->isVisible())
      open << window;
  }
  return open;
}

QList<ChildWindow*> FreeChildWindows() {
  QList<ChildWindow*> open;
  for (ChildWindow* window : freeWindows) {
    if (window->isVisible())
      open << window;
  }
  return open;
}

void ShowFreeWindow(ChildWindow* window, QSize firstSize) {
  // Frame thickness is read from a window already shown; with none shown, the margins are zero and
  // the primary screen is used.
  const QWidget* from = windowShown();
  const QMargins frame = from ? FrameMargins(*from) : QMargins();
  const QScreen* screen = from ? from->screen() : QApplication::primaryScreen();
  // A window not yet shown is not counted here, so the first free window gets an n of 0.
  const int n = static_cast<int>(FreeChildWindows().size());
  window->setGeometry(FreeWindowPlace(n, firstSize, screen->availableGeometry(), frame));
  window->show();
}
