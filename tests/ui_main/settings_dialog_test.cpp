// "Параметры программы": what OK, Cancel and values it cannot take do.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include "common/ini_file.h"
#include "common/settings_record.h"
#include "settings/settings.h"
#include "tests/support/children.h"
#include "tests/ui_main/main_window_fixture.h"

using namespace qv;

namespace {

// Texts typed into the settings dialog, in field order, with acceptable defaults. A brace list
// such as {"9600", "3601"} replaces only the leading fields and keeps the rest.
struct Typed {
  QString speed = QStringLiteral("9600");
  QString interval = QStringLiteral("7");
  bool log = true;
  QString runEnd = QStringLiteral("true");
  QString heatsink = QStringLiteral("70");
  QString runTime = QStringLiteral("0");
  QString supply = QStringLiteral("0");
  QString onAlarm = {};
};

class ProgramSettings : public MainWindowTest {
 protected:
  // Fills the dialog when the program runs it, then presses a button.
  void answerWith(const Typed& typed, const char* button) {
    // typed and button are captured by value because the dialog runs after answerWith has
    // returned. The click decides dialog.result(), which becomes the run's result.
    answerDialog = [typed, button](QDialog& dialog) {
      dialog.findChild<QComboBox*>("speed")->setCurrentText(typed.speed);
      dialog.findChild<QLineEdit*>("interval")->setText(typed.interval);
      dialog.findChild<QCheckBox*>("communicationLog")->setChecked(typed.log);
      dialog.findChild<QLineEdit*>("runEndCommand")->setText(typed.runEnd);
      dialog.findChild<QLineEdit*>("heatsinkAlarm")->setText(typed.heatsink);
      dialog.findChild<QLineEdit*>("runTimeAlarm")->setText(typed.runTime);
      dialog.findChild<QLineEdit*>("supplyAlarm")->setText(typed.supply);
      dialog.findChild<QLineEdit*>("alarmCommand")->setText(typed.onAlarm);
      dialog.findChild<QPushButton*>(button)->click();
      return dialog.result();
    };
  }

  // Reads a COMMON key straight from the file on disk. It gives "-" when the key or the file is
  // missing, which tells an unwritten value apart from an empty one.
  QString ini(const char* key) const {
    IniFile file;
    file.load(SettingsFilePath());
    return file.readString("COMMON", QLatin1String(key), "-");
  }
};

TEST_F(ProgramSettings, OkWritesTheFileAtOnceAndTheIntervalTakesEffect) {
  startMainWindow();
  answerWith({}, "ok");
  form->item("N18")->trigger();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
  EXPECT_EQ(ini("COMSpeed"), "9600");
  EXPECT_EQ(ini("Timer"), "7");
  // The checked log box is stored as 1.
  EXPECT_EQ(ini("SaveComLog"), "1");
  EXPECT_EQ(ini("OnRunEnd"), "true");
  EXPECT_EQ(Settings.COMSpeed, 9600);
  // 7 seconds from the dialog becomes a 7000 ms polling interval at once.
  EXPECT_EQ(timer2()->interval(), 7000);
}

// The limits are typed in the user's decimals and kept with a point.
TEST_F(ProgramSettings, AlarmLimitsAndCommandAreTakenInTheUsersDecimals) {
  // The current default locale is kept and restored at the end, so later tests do not run with
  // comma decimals.
  const QLocale locale;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  startMainWindow();
  Settings.AlarmSupply = 11.5;
  QString shownSupply;
  answerDialog = [&](QDialog& dialog) {
    shownSupply = dialog.findChild<QLineEdit*>("supplyAlarm")->text();
    dialog.reject();
    return int(QDialog::Rejected);
  };
  form->item("N18")->trigger();
  // AlarmSupply 11.5 is shown with the locale's comma, as 11,5.
  EXPECT_EQ(shownSupply, "11,5");

  Typed typed;
  // A comma decimal, blank padding and a point decimal are all accepted. Stored values use a point
  // and are trimmed: " 240 " becomes 240, and the command loses its outer blanks.
  typed.heatsink = "65,5";
  typed.runTime = " 240 ";
  typed.supply = "10.8";
  typed.onAlarm = " true --loud ";
  answerWith(typed, "ok");
  form->item("N18")->trigger();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
  EXPECT_EQ(ini("AlarmHeatsink"), "65.5");
  EXPECT_EQ(ini("AlarmRunMinutes"), "240");
  EXPECT_EQ(ini("AlarmSupply"), "10.8");
  EXPECT_EQ(ini("OnAlarm"), "true --loud");
  EXPECT_EQ(Settings.AlarmRunMinutes, 240);
  QLocale::setDefault(locale);
}

// Each field says its unit in brackets and uses the words of the guide and of
// the messages that check it.
TEST_F(ProgramSettings, FieldsNameWhatTheyHoldAndItsUnit) {
  startMainWindow();
  QStringList labels;
  QString log;
  answerDialog = [&](QDialog& dialog) {
    auto* layout = dialog.findChild<QFormLayout*>();
    for (const char* field : {"port", "speed", "interval", "runEndCommand", "heatsinkAlarm",
                              "runTimeAlarm", "supplyAlarm", "alarmCommand"}) {
      // labelForField gives the label the form layout pairs with each field. A missing label
      // becomes an empty string, so the comparison still shows which field lacks one.
      auto* label = qobject_cast<QLabel*>(layout->labelForField(dialog.findChild<QWidget*>(field)));
      labels << (label ? label->text() : QString());
    }
    log = dialog.findChild<QCheckBox*>("communicationLog")->text();
    dialog.findChild<QPushButton*>("cancel")->click();
    return dialog.result();
  };
  form->item("N18")->trigger();
  EXPECT_EQ(labels, (QStringList{"Порт:", "Скорость (бит/с):", "Период опроса ЗУ (с):",
                                 "Команда по окончании записи:", "Тревога: радиатор выше (°C):",
                                 "Тревога: запись дольше (мин):", "Тревога: питание ЗУ ниже (В):",
                                 "Команда при тревоге:"}));
  EXPECT_EQ(log, "Вести журнал обмена (папка LOG)");
}

TEST_F(ProgramSettings, CancelChangesNothing) {
  startMainWindow();
  answerWith({}, "cancel");
  form->item("N18")->trigger();
  // The defaults of 38400 bit/s and 3 seconds remain, and no settings file is created.
  EXPECT_EQ(Settings.COMSpeed, 38400);
  EXPECT_EQ(Settings.Timer, 3);
  EXPECT_FALSE(QFile::exists(SettingsFilePath()));
}

TEST_F(ProgramSettings, ValuesItCannotTakeAreSaidAndNeverStored) {
  // Each case changes one field from valid defaults. "0" is below the speed floor of 50, "3601" is
  // one past 3600, "2.5" is not whole, "1.5" minutes is not whole, and "31" exceeds 30 V. Messages
  // are matched by prefix, so a short prefix covers related inputs.
  const struct Case {
    Typed typed;
    const char* message;
  } cases[] = {
      {{"fast"}, "Скорость порта должна быть целым числом от 50 до 4000000 бит/с."},
      {{"0"}, "Скорость порта должна быть целым числом"},
      {{"9600", "3601"}, "Период опроса должен быть целым числом секунд от 0 до 3600"},
      {{"9600", "-1"}, "Период опроса"},
      {{"9600", "2.5"}, "Период опроса"},
      {{"9600", "7", true, "no-such-program-here --now"},
       "Команда по окончании записи не найдена: no-such-program-here"},
      {{"9600", "7", true, "true", "hot"},
       "Предел температуры радиатора должен быть числом от 0 до 150 °C (0 — без тревоги)."},
      {{"9600", "7", true, "true", "-5"}, "Предел температуры радиатора"},
      {{"9600", "7", true, "true", "70", "1.5"},
       "Предел времени записи должен быть целым числом минут от 0 до 100000 (0 — без тревоги)."},
      {{"9600", "7", true, "true", "70", "0", "31"},
       "Предел напряжения питания ЗУ должен быть числом от 0 до 30 В (0 — без тревоги)."},
      {{"9600", "7", true, "true", "70", "0", "0", "no-such-alarm-program 1"},
       "Команда при тревоге не найдена: no-such-alarm-program"},
  };
  startMainWindow();
  for (const Case& c : cases) {
    messages.clear();
    answerWith(c.typed, "ok");
    QDialog::DialogCode result = QDialog::Accepted;
    // The filling answer is kept in pressed and wrapped. The wrapper records in result how the
    // dialog stood after OK, which must not be Accepted when a value is refused.
    const auto pressed = answerDialog;
    answerDialog = [&](QDialog& dialog) {
      result = static_cast<QDialog::DialogCode>(pressed(dialog));
      return static_cast<int>(dialog.result());
    };
    form->item("N18")->trigger();
    // A refused value gives exactly one message. Nothing is stored: Settings keeps 38400 and 3,
    // and the file is never created.
    ASSERT_EQ(messages.size(), 1) << c.message;
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8(c.message))) << messages[0].toStdString();
    EXPECT_NE(result, QDialog::Accepted) << "the dialog stays open";
    EXPECT_EQ(Settings.COMSpeed, 38400);
    EXPECT_EQ(Settings.Timer, 3);
    EXPECT_FALSE(QFile::exists(SettingsFilePath()));
  }
}

}  // namespace
