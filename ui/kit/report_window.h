#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// A read-only text window with one closing button, "Да", centred beneath the
// text: the program information, or a report handed to it. It appears at the
// centre of the screen; Esc closes it. Its parts are found by their names
// (object names) from outside: Memo1 (the text), Panel1, Button1.
class ReportWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ReportWindow(QWidget* parent = nullptr);

  void setText(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;  // FormResize

 private:
  QPlainTextEdit* const Memo1;
  QWidget* const Panel1;
  QPushButton* const Button1;
};

// A report in a new window of its own, modeless; it frees itself when closed.
ReportWindow* ShowReport(const QString& report);
// Closes every report window: they end with the program.
void CloseReports();
