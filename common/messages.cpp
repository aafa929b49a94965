/*
 * Routes messages and questions to the current host unless a MessageCapture lives. Captures nest
 * through outer_, which holds only when they end in reverse order of their start, as scoped
 * objects do.
 */
#include "common/messages.h"

#include "common/host.h"

namespace qv {

namespace {

MessageCapture* capture = nullptr;  // the innermost one living

}  // namespace

QString CannotWriteFileText(const QString& path) {
  return QStringLiteral("Не удалось записать файл ") + path;
}

void ShowMessage(const QString& text) {
  if (capture)
    capture->messages_ << text;
  else
    CurrentHost().showMessage(text);
}

// Under a capture the host is never asked, so the answer is false.
bool AskYesNo(const QString& question) {
  return !capture && CurrentHost().ask(question);
}

Answer AskYesNoCancel(const QString& question) {
  return capture ? Answer::No : CurrentHost().askYesNoCancel(question);
}

MessageCapture::MessageCapture() : outer_(capture) {
  capture = this;
}

MessageCapture::~MessageCapture() {
  capture = outer_;
}

}  // namespace qv
