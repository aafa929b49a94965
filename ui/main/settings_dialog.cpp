/*
 * Edits the program options in a modal form. The constructor fills each field from the current
 * options. OK gathers the fields back into a ProgramOptions, checks them, applies them and saves
 * the settings file. A value that fails the check is shown, and the dialog stays open with the
 * edits kept. Cancel only rejects, so nothing is applied. Each widget gets an object name, so it
 * can be looked up by that name.
 */
#include "ui/main/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/folders.h"
#include "common/messages.h"
#include "link/port.h"
#include "settings/program_options.h"
#include "settings/settings.h"

using namespace qv;

namespace {

// The port list shows COM names, and okClicked strips this prefix to get the number back, so both
// sides must use the same prefix.
const QString kComPrefix = QStringLiteral("COM");
// These are only the offered speeds: the box is editable, so any other typed text reaches the
// options as it stands.
constexpr int kSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

QString comName(int port) {
  return kComPrefix + QString::number(port);
}

// The ports present, and the configured one even when its device is gone.
QStringList portChoices(int configured) {
  // If the configured port, say 5, is missing from the enumeration, "COM5" is put first. Then
  // setCurrentText can still select it, and OK keeps it unless the user picks another.
  QStringList ports = EnumeratePorts();
  if (!ports.contains(comName(configured)))
    ports.prepend(comName(configured));
  return ports;
}

// Returns the same pointer it was given, so widgets can be named inside the member initialiser
// list.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

SettingsDialog::SettingsDialog(QWidget* parent)
    : QDialog(parent),
      port_(named(new QComboBox, "port")),
      speed_(named(new QComboBox, "speed")),
      interval_(named(new QLineEdit, "interval")),
      connectAtStart_(
          named(new QCheckBox(QStringLiteral("Подключать ЗУ при запуске")), "connectAtStart")),
      communicationLog_(named(new QCheckBox(QStringLiteral("Вести журнал обмена (папка LOG)")),
                              "communicationLog")),
      runEndCommand_(named(new QLineEdit, "runEndCommand")),
      heatsinkAlarm_(named(new QLineEdit, "heatsinkAlarm")),
      runTimeAlarm_(named(new QLineEdit, "runTimeAlarm")),
      supplyAlarm_(named(new QLineEdit, "supplyAlarm")),
      alarmCommand_(named(new QLineEdit, "alarmCommand")) {
  setWindowTitle(QStringLiteral("Параметры программы"));
  const ProgramOptions options = CurrentProgramOptions();
  port_->addItems(portChoices(options.port));
  port_->setCurrentText(comName(options.port));
  speed_->setEditable(true);
  for (const int speed : kSpeeds)
    speed_->addItem(QString::number(speed));
  // The text is set rather than an index, so a stored speed that is not in kSpeeds still shows in
  // the editable box.
  speed_->setCurrentText(options.speed);
  interval_->setText(options.interval);
  interval_->setToolTip(QStringLiteral("0 — не опрашивать ЗУ"));
  connectAtStart_->setChecked(options.connectAtStart);
  communicationLog_->setChecked(options.communicationLog);
  runEndCommand_->setText(options.runEndCommand);
  runEndCommand_->setPlaceholderText(QStringLiteral("нет"));
  runEndCommand_->setToolTip(
      QStringLiteral("Команде в конце передаются два аргумента: номер канала и имя файла записи"));
  heatsinkAlarm_->setText(options.heatsinkAlarm);
  runTimeAlarm_->setText(options.runTimeAlarm);
  supplyAlarm_->setText(options.supplyAlarm);
  for (QLineEdit* limit : {heatsinkAlarm_, runTimeAlarm_, supplyAlarm_})
    limit->setToolTip(QStringLiteral("0 — без тревоги"));
  alarmCommand_->setText(options.alarmCommand);
  alarmCommand_->setPlaceholderText(QStringLiteral("нет"));
  alarmCommand_->setToolTip(
      QStringLiteral("Команде передаются четыре аргумента: номер канала, вид тревоги "
                     "(temp, heatsink, voltage, capacity, time, supply), значение и имя файла "
                     "записи"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Порт:"), port_);
  form->addRow(QStringLiteral("Скорость (бит/с):"), speed_);
  form->addRow(QStringLiteral("Период опроса ЗУ (с):"), interval_);
  form->addRow(connectAtStart_);
  form->addRow(communicationLog_);
  form->addRow(kRunEndCommandText + u':', runEndCommand_);
  form->addRow(QStringLiteral("Тревога: радиатор выше (°C):"), heatsinkAlarm_);
  form->addRow(QStringLiteral("Тревога: запись дольше (мин):"), runTimeAlarm_);
  form->addRow(QStringLiteral("Тревога: питание ЗУ ниже (В):"), supplyAlarm_);
  form->addRow(kAlarmCommandText + u':', alarmCommand_);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QStringLiteral("Да"), QDialogButtonBox::AcceptRole)->setObjectName("ok");
  buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
      ->setObjectName("cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::okClicked);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  setMinimumWidth(420);
}

void SettingsDialog::okClicked() {
  // The port number is the text after the prefix: "COM3" gives 3, and a text with no digits gives
  // 0 from toInt, which is left to the check below. The values follow the order of ProgramOptions'
  // members, so both must change together.
  const ProgramOptions options{port_->currentText().mid(kComPrefix.size()).toInt(),
                               speed_->currentText(),
                               interval_->text(),
                               connectAtStart_->isChecked(),
                               communicationLog_->isChecked(),
                               runEndCommand_->text(),
                               heatsinkAlarm_->text(),
                               runTimeAlarm_->text(),
                               supplyAlarm_->text(),
                               alarmCommand_->text()};
  // Nothing is applied before the check passes; on a fault the dialog stays open with the user's
  // edits.
  if (const QString fault = ProgramOptionsFault(options); !fault.isEmpty()) {
    ShowMessage(fault);
    return;
  }
  ApplyProgramOptions(options);
  // A failed save is reported, but the options stay applied and the dialog still closes as
  // accepted.
  if (!SaveSettings())
    ShowMessage(CannotWriteFileText(SettingsFilePath()));
  accept();
}
