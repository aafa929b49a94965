#pragma once

#include <functional>

#include "ui/kit/child_window.h"

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The smallest size of the dump's font that a user reads without effort, in
// pixels: a narrower box scrolls sideways rather than shrink the font.
inline constexpr int kSmallestDumpFont = 12;
// The largest pixel size from 30 down at which a line of the dump fits the
// room the text box has for it; never below kSmallestDumpFont.
int FitDumpFontSize(int room, const std::function<int(int pixelSize)>& lineWidth);

// "Просмотр памяти": reads the charger's memory into the image, shows an area
// of it as a hex dump and saves or loads the dump file.
class TFormMem : public ChildWindow {
  Q_OBJECT

  // The window's parts, found by these names (object names) from outside:
  // GroupBox1, RadioButton1..4 (the areas), Button1..3, Memo1 (the dump).
  QGroupBox* const GroupBox1;
  QRadioButton* RadioButton[4];
  QPushButton* const Button1;
  QPushButton* const Button2;
  QPushButton* const Button3;
  QPlainTextEdit* const Memo1;

 public:
  TFormMem();

 protected:
  void shown() override;  // FormShow
  void tick() override;   // Timer1Timer
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;  // Memo1DblClick

 private slots:
  void ShowDump();
  void Button1Click();
  // A read the button started is over: the dump shows what it got.
  void readDone();
  void Button2Click();
  void Button3Click();

 private:
  int selectedArea() const;
  void fitFont();

  int fontCountdown_ = 2;
};
