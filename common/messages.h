#pragma once

#include <QString>
#include <QStringList>

#include "common/host.h"

namespace qv {

// Every message box and Yes/No question of the program goes through here to
// the host, so the windows can show QMessageBox and tests can record and
// answer.
inline const QString kQuestionTitle = QStringLiteral("Внимание!!!");

// Texts said in more than one place.
// Degrees Celsius in the program's own texts (a Cyrillic С after the sign).
inline const QString kDegreesCelsius = QStringLiteral("°С");
inline const QString kUnsupportedChargerText =
    QStringLiteral("Данное устройство не поддерживается!");
inline const QString kNoChargerLinkText = QStringLiteral("Не удалось установить связь с ЗУ!");
inline const QString kDemoInsteadOfChargerQuestion = QStringLiteral(
    "Подключено зарядное устройство.\n\n"
    "Перейти в демо режим? Связь с ЗУ будет закрыта, запись с него прекратится.");
// The file chooser's filter for a CSV export.
inline const QString kCsvFileFilter = QStringLiteral("Файлы CSV (*.csv)");
// The program-options field naming the command started when a run ends.
inline const QString kRunEndCommandText = QStringLiteral("Команда по окончании записи");
// The program-options field naming the command started on an alarm.
inline const QString kAlarmCommandText = QStringLiteral("Команда при тревоге");
// "Не удалось записать файл " + path.
QString CannotWriteFileText(const QString& path);

void ShowMessage(const QString& text);
// A Yes/No question titled kQuestionTitle; true for Yes.
bool AskYesNo(const QString& question);
// The same with "Отмена" and Yes the default (Host::askYesNoCancel).
Answer AskYesNoCancel(const QString& question);

// While one lives, messages are collected instead of shown and questions are
// answered No, also those that could be called off: for work the user did
// not ask for, such as reconnecting.
class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  const QStringList& messages() const { return messages_; }

 private:
  friend void ShowMessage(const QString& text);
  MessageCapture* outer_;
  QStringList messages_;
};

}  // namespace qv
