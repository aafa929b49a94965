// qv20: the control program of the QV charger.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>
#include <memory>

#include "common/folders.h"
#include "common/messages.h"
#include "common/stall_meter.h"
#include "link/port.h"
#include "sim/demo_port.h"
#include "ui/artwork/artwork.h"
#include "ui/artwork/fonts.h"
#include "ui/main/program_host.h"
#include "ui/main/unitcom.h"
#include "ui/main/unitm.h"
#include "ui/runs/runs.h"

using namespace qv;

namespace {

// A failure that escapes an event handler is shown and the program goes on.
class Application : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      ShowMessage(QString::fromLocal8Bit(error.what()));
    } catch (...) {
      ShowMessage(QString());
    }
    return false;
  }
};

// The program speaks Russian: so do the toolkit's own dialogs and buttons
// ("Да", "Нет", the file dialog), where Qt's translations are installed.
void installToolkitTranslation(QApplication& app) {
  static QTranslator translator;
  if (translator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(&translator);
  }
}

// The value after "--name"; empty when the option is not given. Arguments
// the program does not know are left alone.
QString optionValue(const QStringList& arguments, const QString& name) {
  const qsizetype at = arguments.indexOf(name);
  if (at > 0 && at + 1 < arguments.size())
    return arguments[at + 1];
  return {};
}

// "--home DIR" runs the program with another folder than its own as its
// program folder (settings, LOG, GRA, QVML, MEM), as qvctl does.
QString homeOption(const QStringList& arguments) {
  const QString home = optionValue(arguments, QStringLiteral("--home"));
  return home.isEmpty() ? home : QDir(home).absolutePath();
}

}  // namespace

int main(int argc, char** argv) {
  Application app(argc, argv);
  app.setApplicationName(QStringLiteral("qv20"));
  // Lets the desktop match the windows with qv20.desktop and its icon.
  app.setDesktopFileName(QStringLiteral("qv20"));
  app.setWindowIcon(ProgramIcon());
  ProgramHost host;
  host.home = homeOption(app.arguments());
  InstallHost(&host);
  installToolkitTranslation(app);
  InstallFontSubstitutions();
  TFormM form;
  if (!form.started())
    return 1;
  form.setDemoCharger(sim::CreateDemoPort);
  form.show();
  // "--stall-report FILE": how long the window's thread was kept from its
  // events, for tools/bench-stall.sh.
  std::unique_ptr<StallMeter> stallMeter;
  const QString stallReport = optionValue(app.arguments(), QStringLiteral("--stall-report"));
  if (!stallReport.isEmpty())
    stallMeter = std::make_unique<StallMeter>(stallReport);
  // "--demo" starts on the built-in demo charger, as its menu item does.
  if (app.arguments().contains(QStringLiteral("--demo")))
    form.item("N41")->trigger();
  // Runs the desktop passes, as "Открыть файл" opens them.
  const QStringList runFiles = RunFileArguments(app.arguments());
  if (!runFiles.isEmpty())
    OpenRunGraphs(runFiles);
  return app.exec();
}
