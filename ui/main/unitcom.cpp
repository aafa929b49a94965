#include "ui/main/unitcom.h"

#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "common/messages.h"
#include "common/settings_record.h"
#include "link/device_link.h"
#include "link/port.h"
#include "ui/kit/modal.h"
#include "ui/kit/part_names.h"

using namespace qv;

namespace {

constexpr int kClientWidth = 177;
constexpr int kClientHeight = 74;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// What a title bar holds beside the caption: the icon and three buttons
// with their gaps (openbox, xfwm, KWin and Mutter take 80 to 110 pixels).
constexpr int kTitleBarExtras = 120;
const QString kComPrefix = QStringLiteral("COM");
const QString kDeviceSeparator = QStringLiteral(" — ");

// The list's width for its widest entry: the box's own size hint is worked
// out once and kept.
int listWidth(const QComboBox& box) {
  int widest = 0;
  for (int i = 0; i < box.count(); ++i)
    widest = std::max(widest, box.fontMetrics().horizontalAdvance(box.itemText(i)));
  QStyleOptionComboBox option;
  option.initFrom(&box);
  const QSize text(widest, box.fontMetrics().height());
  return box.style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, &box).width();
}

// A title bar draws its caption in a bold face of about the window's size.
int titleWidth(const QWidget& window) {
  QFont bold = window.font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(window.windowTitle());
}

}  // namespace

QString PortListText(const QString& comName) {
  bool ok = false;
  const int number = comName.mid(kComPrefix.size()).toInt(&ok);
  const QString device = ok ? ComPortPath(number) : QString();
  return device.isEmpty() ? comName : comName + kDeviceSeparator + device;
}

int PortDialogWidth(int titleWidth, int listWidth) {
  return std::max({kClientWidth, titleWidth + kTitleBarExtras, listWidth + 2 * kMargin});
}

TFormCOM::TFormCOM(QWidget* parent)
    : QDialog(parent),
      ComboBox1(new QComboBox(this)),
      Button1(new QPushButton(QStringLiteral("Да"), this)),
      Button2(new QPushButton(QStringLiteral("Отмена"), this)) {
  setWindowTitle(QStringLiteral("Открытие COM-порта"));
  NameParts({{ComboBox1, "ComboBox1"}, {Button1, "Button1"}, {Button2, "Button2"}});
  ComboBox1->setEditable(false);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &TFormCOM::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TFormCOM::Button2Click);
  fitWidth();
}

// The design's 177 pixels cut the caption in the title bar and the devices
// in the list: the dialog grows to what they need, centred on the screen.
void TFormCOM::fitWidth() {
  const int width = PortDialogWidth(titleWidth(*this), listWidth(*ComboBox1));
  setFixedSize(width, kClientHeight);
  ComboBox1->setGeometry(kMargin, kMargin, width - 2 * kMargin, ComboBox1->sizeHint().height());
  const int buttonTop = kClientHeight - kMargin - kButtonHeight;
  Button2->setGeometry(kMargin, buttonTop, kButtonWidth, kButtonHeight);
  Button1->setGeometry(width - kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

void TFormCOM::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TFormCOM::FormShow() {
  ComboBox1->clear();
  for (const QString& name : EnumeratePorts())
    ComboBox1->addItem(PortListText(name), name);
  if (ComboBox1->count() > 0)
    ComboBox1->setCurrentIndex(0);
  const int configured = ComboBox1->findData(kComPrefix + QString::number(Settings.COM));
  if (configured >= 0)
    ComboBox1->setCurrentIndex(configured);
  fitWidth();
}

// The number is read from the entry's text up to the device it stands for.
void TFormCOM::Button1Click() {
  const QString number =
      ComboBox1->currentText().section(kDeviceSeparator, 0, 0).mid(kComPrefix.size());
  bool ok = false;
  const int port = number.toInt(&ok);
  if (!ok) {
    ShowMessage(QStringLiteral("«%1» — не номер порта").arg(number));
    return;
  }
  DeviceLink.ChosenPort = port;
  accept();
}

void TFormCOM::Button2Click() {
  DeviceLink.ChosenPort = 0;
  reject();
}

void RunPortDialog() {
  TFormCOM dialog;
  RunModal(dialog);
}
