/*
 * Builds a read-only text dialog: the text fills the top and a fixed-height panel holds one
 * centred button that accepts it. ShowReport makes a modeless one that is freed on close, and
 * CloseReports finds these among the top-level widgets.
 */
#include "ui/kit/report_window.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/kit/captions.h"

namespace {

constexpr int kClientWidth = 685;
constexpr int kClientHeight = 482;
constexpr int kPanelHeight = 42;
constexpr int kButtonTop = 12;

}  // namespace

ReportWindow::ReportWindow(QWidget* parent)
    : QDialog(parent),
      Memo1(new QPlainTextEdit(this)),
      Panel1(new QWidget(this)),
      Button1(new QPushButton(QStringLiteral("Да"), Panel1)) {
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Button1->setObjectName(QStringLiteral("Button1"));
  setWindowTitle(kReportWindowCaption);
  QFont font(QStringLiteral("Courier New"));
  font.setPixelSize(15);
  setFont(font);
  resize(kClientWidth, kClientHeight);

  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  Panel1->setFixedHeight(kPanelHeight);
  Button1->setFixedSize(75, 25);
  // Only the top is set here; resizeEvent recentres the button horizontally at every size change.
  Button1->move(0, kButtonTop);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Memo1);
  layout->addWidget(Panel1);

  // Centred once, at construction, on the screen the dialog starts on, using the size already set
  // by resize.
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

void ReportWindow::setText(const QString& text) {
  Memo1->setPlainText(text);
}

void ReportWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The layout has no margins, so the panel is as wide as the dialog: at 685 wide, (685 - 75) / 2
  // = 305.
  Button1->move((Panel1->width() - Button1->width()) / 2, kButtonTop);
}

ReportWindow* ShowReport(const QString& report) {
  auto* window = new ReportWindow;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setText(report);
  window->show();
  return window;
}

void CloseReports() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* report = qobject_cast<ReportWindow*>(window);
    // Only shown reports with WA_DeleteOnClose are closed, so a ReportWindow made elsewhere
    // without it is left open.
    if (report && report->isVisible() && report->testAttribute(Qt::WA_DeleteOnClose))
      report->close();
  }
}
