/*
 * Prints a child window through the Printable interface: the print dialog runs through RunModal,
 * and an accepted dialog hands the chosen printer to the window.
 */
#include "ui/kit/printing.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrinter>

#include "common/messages.h"
#include "ui/kit/child_window.h"
#include "ui/kit/modal.h"

using namespace qv;

void PrintWindow(Printable& window, QWidget* dialogParent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(window.documentName());
  printer.setPageOrientation(window.pageOrientation());
  QPrintDialog dialog(&printer, dialogParent);
  if (RunModal(dialog) == QDialog::Accepted)
    window.print(printer);
}

void PrintFrontWindow(QWidget* dialogParent) {
  // The first printable window in front order wins, so a window in front that cannot print is
  // skipped.
  for (ChildWindow* window : ChildWindowsFrontFirst()) {
    if (auto* printable = dynamic_cast<Printable*>(window)) {
      PrintWindow(*printable, dialogParent);
      return;
    }
  }
  ShowMessage(QStringLiteral("Нечего печатать: откройте окно графиков или диагноза."));
}

QAction* AddPrintAction(QWidget* window, Printable& printable) {
  auto* action = new QAction(QStringLiteral("Печать..."), window);
  action->setObjectName(QStringLiteral("printAction"));
  action->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // The lambda holds a reference to printable; window as the context disconnects it when the
  // window is destroyed.
  QObject::connect(action, &QAction::triggered, window,
                   [window, &printable] { PrintWindow(printable, window); });
  window->addAction(action);
  return action;
}
