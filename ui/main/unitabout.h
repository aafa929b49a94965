#pragma once

#include "ui/kit/report_window.h"

class QTextEdit;

// "О программе": the report window with the program's information text.
class TFormAbout : public ReportWindow {
  Q_OBJECT

 public:
  explicit TFormAbout(QWidget* parent = nullptr);

 private:
  QTextEdit* const RichEdit1;
};

// The information text, modal.
void ShowAboutInformation(QWidget* parent);

QString AboutInformationText();
