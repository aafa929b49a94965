#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// "Открытие COM-порта": picks one of the ports present; the answer goes to
// DeviceLink.ChosenPort (0 for Cancel, unchanged when closed by the frame).
class TFormCOM : public QDialog {
  Q_OBJECT

  // The dialog's parts, found by these names (object names) from outside:
  // the port list, "Да" and "Отмена".
  QComboBox* const ComboBox1;
  QPushButton* const Button1;
  QPushButton* const Button2;

 public:
  explicit TFormCOM(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private slots:
  void Button1Click();
  void Button2Click();

 private:
  void FormShow();
  void fitWidth();
};

// An entry of the port list: "COM3 — /dev/ttyUSB0", the COM number with the
// device it stands for (the name alone when it stands for none).
QString PortListText(const QString& comName);
// The dialog's client width: the design's 177 pixels, or what the caption
// in the title bar or the widest entry of the list needs.
int PortDialogWidth(int titleWidth, int listWidth);

// The port dialog of Connect: creates the window, shows it modally, frees it.
void RunPortDialog();
