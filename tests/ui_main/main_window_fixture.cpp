/*
 * Sets up and tears down the main-window fixture: it copies the panel picture into the test
 * folder, resets window bookkeeping and shared state, and sends modal runs to answerDialog.
 */
#include "tests/ui_main/main_window_fixture.h"

#include <QFile>

#include "acquisition/shared_state.h"
#include "common/settings_record.h"
#include "link/port.h"
#include "ui/kit/child_window.h"
#include "ui/kit/modal.h"

using namespace qv;

MainWindowTest::MainWindowTest() {
  QFile::copy(QStringLiteral(QV_PICTURE_PATH), folder.file("qv2x.bmp"));
  ResetWindowManagement();
  InitSharedState();
  // The lambda reads answerDialog only when a dialog runs, so a test can replace it after
  // construction and still catch later dialogs.
  SetModalRunner([this](QDialog& dialog) { return answerDialog(dialog); });
}

MainWindowTest::~MainWindowTest() {
  if (form)
    form->hide();
  // The form is destroyed while the runner still forwards to answerDialog; the runner is cleared
  // only afterwards.
  form.reset();
  SetModalRunner({});
  ResetWindowManagement();
}

void MainWindowTest::startMainWindow() {
  form = std::make_unique<TFormM>();
  ASSERT_TRUE(form->started()) << messages.join(' ').toStdString();
  form->show();
}

void MainWindowTest::closeMainWindow() {
  form->close();
}
