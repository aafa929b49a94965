/*
 * Drives the main window through the fixture. It covers the menu layout and greyed items, the
 * start-up state, settings read at start and written at exit, connecting to a charger over the
 * fake port, clicks on the panel picture, and the boxes ProgramHost shows. Each test builds its
 * own window with startMainWindow. Link tests set TestHost().choosePort, script port.responder and
 * trigger an item or click. They then wait with WaitForLinkIdle before checking port.writes,
 * messages, DeviceLink, ChargerState and the status panels.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest/QTest>

#include "acquisition/polling.h"
#include "acquisition/shared_state.h"
#include "common/commands.h"
#include "common/cp1251.h"
#include "common/folders.h"
#include "common/ini_file.h"
#include "common/settings_record.h"
#include "link/device_link.h"
#include "link/port.h"
#include "memory/memory_image.h"
#include "settings/settings.h"
#include "tests/support/children.h"
#include "tests/support/test_host.h"
#include "tests/support/wait.h"
#include "tests/ui_main/main_window_fixture.h"
#include "ui/kit/child_window.h"
#include "ui/kit/report_window.h"
#include "ui/kit/unavailable.h"
#include "ui/main/front_panel.h"
#include "ui/main/panel_view.h"
#include "ui/main/program_host.h"
#include "ui/main/status_bar.h"

using namespace qv;

namespace {

using MainWindow = MainWindowTest;

TEST_F(MainWindow, MenuHoldsEveryItemWithItsCaptionAndShortcut) {
  startMainWindow();
  struct Row {
    const char* menu;
    const char* name;
    const char* caption;
    const char* shortcut;
    // True only for the connect and demo pair and for the view items, whose check marks the window
    // keeps.
    bool checkable;
  } rows[] = {
      {"Файл", "GRA1", "Открыть файл", "Ctrl+O", false},
      {"Файл", "N5", "Печать", "Ctrl+P", false},
      {"Файл", "N44", "Журнал записей", "Ctrl+J", false},
      {"Файл", "N45", "Аккумуляторы", "Ctrl+B", false},
      {"Файл", "N7", "Выход", "Alt+X", false},
      {"Работа", "N40", "Подключить ЗУ", "Ctrl+Z", true},
      {"Работа", "N41", "Демо режим (без ЗУ)", "Ctrl+M", true},
      {"Работа", "N25", "Пуск канала 1 ...", "Ctrl+F3", false},
      {"Работа", "N24", "Пуск канала 2 ...", "Ctrl+F4", false},
      {"Работа", "N26", "Паника (все остановить)", "Ctrl+Esc", false},
      {"Работа", "N22", "Диагноз аккумулятора", "Ctrl+D", false},
      {"Работа", "N30", "Диагноз по файлу GRA", "Ctrl+E", false},
      {"Работа", "N42", "Аккумулятор канала 1...", "", false},
      {"Работа", "N43", "Аккумулятор канала 2...", "", false},
      {"Вид", "N19", "Приборы 1 канал", "Ctrl+F5", true},
      {"Вид", "N14", "Приборы 2 канал", "Ctrl+F6", true},
      {"Вид", "N15", "Графики 1 канал", "Ctrl+F7", true},
      {"Вид", "N34", "Графики 2 канал", "Ctrl+F8", true},
      {"Вид", "N31", "Память", "Alt+M", true},
      {"Вид", "N35", "Редактор QVML", "Alt+R", true},
      {"Настройки", "N18", "Параметры программы", "Alt+P", false},
      {"Настройки", "N8", "Общие настройки ЗУ", "Alt+Z", false},
      {"Настройки", "N17", "Регулировка канала 1", "Ctrl+1", false},
      {"Настройки", "N21", "Регулировка канала 2", "Ctrl+2", false},
      {"Окна", "N32", "Каскад", "Ctrl+K", false},
      {"Окна", "N33", "Стандарт", "Ctrl+C", false},
      {"Помощь", "N10", "Эксплуатация", "Shift+F1", false},
      {"Помощь", "N9", "Теория", "Alt+F1", false},
      {"Помощь", "N16", "Схема", "Ctrl+F1", false},
      {"Помощь", "N36", "Макросы", "Ctrl+F2", false},
      {"Помощь", "N12", "О программе", "F1", false},
  };
  // Menus and items in their order.
  QStringList menus;
  // Holds each menu's item names in menu-bar order, with separators dropped. Flattened into
  // actualOrder, it must equal the table's row order, so the table fixes both which items exist
  // and where they stand.
  QList<QStringList> itemsByMenu;
  for (QAction* menuAction : form->menuBar()->actions()) {
    menus << menuAction->text();
    QStringList names;
    for (QAction* action : menuAction->menu()->actions()) {
      if (!action->isSeparator())
        names << action->objectName();
    }
    itemsByMenu << names;
  }
  EXPECT_EQ(menus, (QStringList{"Файл", "Работа", "Вид", "Настройки", "Окна", "Помощь"}));
  QStringList expectedOrder;
  QStringList actualOrder;
  for (const QStringList& names : itemsByMenu)
    actualOrder << names;
  for (const Row& row : rows) {
    expectedOrder << row.name;
    QAction* action = form->item(row.name);
    ASSERT_NE(action, nullptr) << row.name;
    EXPECT_EQ(action->text(), QString::fromUtf8(row.caption)) << row.name;
    // An empty shortcut string gives an empty QKeySequence, so N42 and N43 must have no shortcut
    // at all.
    EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut))) << row.name;
    EXPECT_EQ(action->isCheckable(), row.checkable) << row.name;
    // Finds the row's menu by its title in the captured menus list and requires that particular
    // menu to hold the action, not just some menu.
    EXPECT_EQ(form->menuBar()
                  ->actions()[menus.indexOf(QString::fromUtf8(row.menu))]
                  ->menu()
                  ->actions()
                  .contains(action),
              true)
        << row.name;
  }
  EXPECT_EQ(actualOrder, expectedOrder);
  // Index 2 is the third menu, Вид. Its own menu-bar action carries Alt+Z, the same sequence as
  // item N8.
  EXPECT_EQ(form->menuBar()->actions()[2]->shortcut(), QKeySequence("Alt+Z"));
}

TEST_F(MainWindow, ItemsTheChargerCannotDoAreGreyedWithTheReason) {
  startMainWindow();
  // The channel start and panic items, the charger-settings items, and the two help documents N9
  // and N16.
  const QStringList greyed = {"N25", "N24", "N26", "N8", "N17", "N21", "N9", "N16"};
  const QStringList documents = {"N9", "N16"};
  for (QAction* menuAction : form->menuBar()->actions()) {
    QMenu* menu = menuAction->menu();
    bool holdsGreyed = false;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator())
        continue;
      const bool unavailable = greyed.contains(action->objectName());
      holdsGreyed = holdsGreyed || unavailable;
      EXPECT_EQ(action->isEnabled(), !unavailable) << action->objectName().toStdString();
      // Only the greyed items say anything when the pointer rests on them.
      const QString why =
          documents.contains(action->objectName()) ? kNoDocumentHint : kUnavailableHint;
      EXPECT_EQ(action->toolTip() == why, unavailable) << action->objectName().toStdString();
    }
    // Tooltip display is on just for the menus that hold at least one greyed item.
    EXPECT_EQ(menu->toolTipsVisible(), holdsGreyed) << menuAction->text().toStdString();
  }
}

TEST_F(MainWindow, StartsWithTheDemoMarkAndNoPort) {
  startMainWindow();
  EXPECT_TRUE(form->item("N41")->isChecked());
  EXPECT_FALSE(form->item("N40")->isChecked());
  EXPECT_EQ(statusPanel(0)->text(), "COM off");
  EXPECT_EQ(statusPanel(1)->text(), "Ch1: off");
  EXPECT_EQ(statusPanel(2)->text(), "Ch2: off");
  // The start-up refresh without a port put "M" into every cell.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ScreenImage.Chars), 80), QByteArray(80, 'M'));
  EXPECT_EQ(image1()->size(), QSize(800, 480));
  // The polling timer stays stopped without a port. Its interval comes from the default setting of
  // 3 seconds, so 3 × 1000 = 3000 ms. The window's own timer runs from start.
  EXPECT_FALSE(timer2()->isActive());
  EXPECT_EQ(timer2()->interval(), 3000);
  EXPECT_TRUE(timer1()->isActive());
}

TEST_F(MainWindow, ItemsWithoutActionDoNothing) {
  startMainWindow();
  const QWidgetList windows = QApplication::topLevelWidgets();
  // N18 is the one enabled item here. Its dialog goes through the modal runner, where the default
  // answerDialog rejects it, so no message, port open or lasting top-level window may follow.
  for (const char* name : {"N25", "N24", "N26", "N18", "N8", "N17", "N21", "N9", "N16"}) {
    form->item(name)->trigger();
  }
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(port.opens, 0);
  EXPECT_EQ(QApplication::topLevelWidgets(), windows);
}

TEST_F(MainWindow, TheReadPercentageStaysReadableBesideLongTexts) {
  startMainWindow();
  openPort();
  // Long counters, a full version and an overlong note fill the other panels. The progress panel
  // has to keep its width against them.
  ChargerState.VersionText = QStringLiteral("QV V2.3Z");
  DeviceLink.BytesReceived = 12345678;
  DeviceLink.BytesSent = 1234567;
  DeviceLink.Retries = 12345;
  form->refreshStatus();
  emit poller()->noteChanged(QStringLiteral("Нет связи с ЗУ, новая попытка через 30 с") +
                             QString(40, u'!'));
  QApplication::processEvents();
  const QFontMetrics metrics(progressPanel()->font());
  // The panel must fit ProgressText(1) plus 8 pixels, measured in the panel's own font.
  EXPECT_GE(progressPanel()->width(), metrics.horizontalAdvance(ProgressText(1)) + 8);
  EXPECT_LE(statusBar1()->width(),
            form->width());  // the window did not grow
}

TEST_F(MainWindow, MainPositionTakesLeftAndTopOnly) {
  // MainPos is left, top, width, height. The 5, 5 size is ignored because the picture fixes the
  // client area at 800×480. Timer=7 gives 7000 ms.
  WriteAll(SettingsFilePath(), "[COMMON]\r\nMainPos=-1200, 35, 5, 5\r\nTimer=7\r\n");
  startMainWindow();
  // The client area's corner; the test platform keeps the frame's left
  // border on the screen, as some window managers do.
  EXPECT_EQ(form->geometry().top(), 35);
  // Only an upper bound is checked for left, since the platform may shift it right of -1200.
  EXPECT_LE(form->geometry().left(), -1198);
  EXPECT_EQ(image1()->size(), QSize(800, 480));
  EXPECT_EQ(timer2()->interval(), 7000);
}

TEST_F(MainWindow, PollingIntervalFromAHandEditedFileStaysSane) {
  // Values outside 0..3600 seconds, such as 2147483647 and -5, fall back to 3000 ms. 3600 becomes
  // 3600 × 1000 = 3600000 ms, and 0 stays 0. No port is open, so the timer never starts.
  for (const auto& [text, interval] :
       {std::pair{"Timer=2147483647", 3000}, std::pair{"Timer=-5", 3000},
        std::pair{"Timer=3600", 3600000}, std::pair{"Timer=0", 0}}) {
    WriteAll(SettingsFilePath(), QByteArray("[COMMON]\r\n") + text + "\r\n");
    // Each round builds a new window; the previous one is destroyed when form is reassigned.
    startMainWindow();
    EXPECT_EQ(timer2()->interval(), interval) << text;
    EXPECT_FALSE(timer2()->isActive());
  }
}

TEST_F(MainWindow, CancelledPortChoiceCannotConnect) {
  startMainWindow();
  // Port 0 is what a cancelled port dialog leaves, so the connect fails with the single link
  // message.
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 0; };
  choose("N40");
  // The connect runs on the link, which must be reported idle before messages are read.
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(messages, QStringList{"Не удалось установить связь с ЗУ!"});
}

// The connect command went on to the screen request because an
// earlier charger had been recognised, asked for a port again and, after
// "Отмена", the status bar still named the old charger.
TEST_F(MainWindow, AConnectToASilentPortSaysSoAfterAChargerWasRecognised) {
  startMainWindow();
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 1; };
  bool silent = false;
  // The responder answers the identify request with a supported version. It answers anything else
  // with an 81-byte screen frame: 80 blanks, then char(80). Once silent is set, it returns no
  // chunks at all.
  port.responder = [&silent](const QByteArray& request) {
    if (silent)
      return ReplyChunks{};
    if (request[0] == char(U_WhoAreYou))
      return ReplyChunks{Frame(U_WhoAreYou, "QV V2.3Z")};
    return ReplyChunks{Frame(U_GiveMeScr, QByteArray(80, ' ') + char(80))};
  };
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  ASSERT_TRUE(ChargerState.DeviceIdentified);
  ASSERT_TRUE(statusPanel(0)->text().startsWith("COM1=>QV V2.3Z"));

  // The charger goes quiet and the port is closed, as after a lost link.
  silent = true;
  // ChargerState is left untouched here, so DeviceIdentified stays true into the next connect.
  poller()->stop();
  ClosePort();
  form->refreshStatus();
  const int dialogsBefore = TestHost().portDialogs;
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(messages, QStringList{"Не удалось установить связь с ЗУ!"});
  EXPECT_EQ(TestHost().portDialogs, dialogsBefore + 1);  // asked once, not again
  EXPECT_FALSE(DeviceLink.PortOpen);
  EXPECT_TRUE(ChargerState.DeviceIdentified);  // once set, never cleared
  EXPECT_EQ(statusPanel(0)->text(), "COM off");
  EXPECT_FALSE(timer2()->isActive());

  // Chosen while the port is still open: the same message, the port closed.
  silent = false;
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 1; };
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  ASSERT_TRUE(DeviceLink.PortOpen);
  messages.clear();
  silent = true;
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(messages, QStringList{"Не удалось установить связь с ЗУ!"});
  EXPECT_FALSE(DeviceLink.PortOpen);
  EXPECT_EQ(statusPanel(0)->text(), "COM off");

  // A cancelled port choice after a recognised charger: one dialog, the
  // message, and no charger in the bar.
  messages.clear();
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 0; };
  const int dialogsThen = TestHost().portDialogs;
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  // Exactly one port dialog for the cancelled choice, even though a charger had been recognised
  // before.
  EXPECT_EQ(TestHost().portDialogs, dialogsThen + 1);
  EXPECT_EQ(messages, QStringList{"Не удалось установить связь с ЗУ!"});
  EXPECT_EQ(statusPanel(0)->text(), "COM off");
}

// While the port is open but no charger answered on it yet, the bar names
// the port only.
TEST_F(MainWindow, TheBarNamesAChargerOnlyOnceItAnsweredOnTheOpenPort) {
  startMainWindow();
  ChargerState.VersionText = QStringLiteral("QV V2.3Z");
  // A version and DeviceIdentified are set by hand, with no exchange on the newly opened port. The
  // bar must therefore name the port and zero counters only.
  ChargerState.DeviceIdentified = true;
  openPort();
  form->refreshStatus();
  EXPECT_EQ(statusPanel(0)->text(), "COM1=> (0/0/0)");
  EXPECT_EQ(statusPanel(1)->text(), "Ch1: off");
  EXPECT_EQ(statusPanel(2)->text(), "Ch2: off");
}

TEST_F(MainWindow, UnsupportedChargerGetsThePortClosed) {
  startMainWindow();
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 1; };
  // Every request gets the same identify reply with version V3.0Z. The program refuses it and
  // closes the port exactly once.
  port.responder = [](const QByteArray&) { return ReplyChunks{Frame(U_WhoAreYou, "QV V3.0Z")}; };
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(messages, QStringList{"Данное устройство не поддерживается!"});
  EXPECT_FALSE(DeviceLink.PortOpen);
  EXPECT_EQ(port.closes, 1);
}

TEST_F(MainWindow, ConnectIdentifiesThenFetchesTheScreen) {
  startMainWindow();
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 1; };
  port.responder = [](const QByteArray& request) {
    if (request[0] == char(U_WhoAreYou))
      return ReplyChunks{Frame(U_WhoAreYou, "QV V2.3Z")};
    // HELLO padded with blanks to 80 characters, then one more byte, char(80): 81 bytes in all.
    QByteArray screen = QByteArray("HELLO").leftJustified(80, ' ');
    screen.append(char(80));
    return ReplyChunks{Frame(U_GiveMeScr, screen)};
  };
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
  // Exactly two single-byte requests: the identify request first, then the screen request.
  EXPECT_EQ(port.writes, (QList<QByteArray>{"\x87", "\x96"}));
  EXPECT_EQ(ScreenImage.Chars[0], 'H');
  EXPECT_TRUE(form->item("N40")->isChecked());
  EXPECT_FALSE(form->item("N41")->isChecked());
  EXPECT_EQ(statusPanel(0)->text(), "COM1=>QV V2.3Z (93/2/0)");
  // Once recognised, a later connect command identifies again and fetches
  // the screen, with no message; the item keeps its mark, which the window
  // sets, not the click.
  choose("N40");
  ASSERT_TRUE(WaitForLinkIdle());
  // The second connect adds the same two requests, giving four writes in total.
  EXPECT_EQ(port.writes.size(), 4);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_TRUE(form->item("N40")->isChecked());
}

TEST_F(MainWindow, ReleaseOnTheOkButtonSendsOkAndRedraws) {
  startMainWindow();
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 1; };
  port.responder = [](const QByteArray& request) {
    QByteArray screen = QByteArray("PRESSED").leftJustified(80, ' ');
    screen.append(char(80));
    // The reply echoes the request's first byte as its frame command, so any button command gets a
    // matching screen reply.
    return ReplyChunks{Frame(static_cast<uint8_t>(request[0]), screen)};
  };
  // Pressed on button 1, released on button 4: the release decides.
  QTest::mousePress(image1(), Qt::LeftButton, {}, ButtonCentre[0]);
  // No port is open yet, so the release first asks for one through choosePort (port 1), and only
  // then sends the command.
  QTest::mouseRelease(image1(), Qt::LeftButton, {}, ButtonCentre[3]);
  ASSERT_TRUE(WaitForLinkIdle());
  ASSERT_EQ(port.writes.size(), 1);
  // Only the release's button command is written; the press wrote nothing.
  EXPECT_EQ(port.writes[0], QByteArray("\xE1"));
  EXPECT_EQ(ScreenImage.Chars[0], 'P');
  // Anywhere else asks for the screen.
  QTest::mouseClick(image1(), Qt::LeftButton, {}, QPoint(20, 20));
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(port.writes.last(), QByteArray("\x96"));
}

TEST_F(MainWindow, ReleaseWithoutAPortAsksForOne) {
  startMainWindow();
  int dialogs = 0;
  // choosePort only counts the dialogs and sets no port, so nothing can be written.
  TestHost().choosePort = [&] { ++dialogs; };
  QTest::mouseClick(image1(), Qt::LeftButton, {}, QPoint(100, 100));
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(port.writes.isEmpty());
}

TEST_F(MainWindow, ExitWritesTheSettingsThenClosesThePort) {
  startMainWindow();
  openPort();
  // Moves the window to 120,80 so the saved MainPos can be checked against known numbers.
  form->setGeometry(QRect(QPoint(120, 80), form->size()));
  closeMainWindow();
  EXPECT_TRUE(ProgramClosing);
  EXPECT_FALSE(DeviceLink.PortOpen);
  IniFile ini;
  ini.load(SettingsFilePath());
  // The client area: the picture and the status bar below it.
  EXPECT_EQ(ini.readString("COMMON", "MainPos", ""),
            QStringLiteral("120,80,800,%1").arg(480 + statusBar1()->height()));
  // The speed is written even though it was never changed, keeping its default of 38400.
  EXPECT_EQ(ini.readInteger("COMMON", "COMSpeed", 0), 38400);
  EXPECT_EQ(ini.readInteger("COMMON", "Wnds", -1), 0);
}

// The settings and the channels know nothing of each other: the window hands
// the macro names over at start and takes them back at exit.
TEST_F(MainWindow, ChannelsKeepTheirMacroNamesFromStartToExit) {
  // The file is written in CP1251. Only channel 1's macro is given, so channel 2 keeps macro.qvml.
  WriteAll(SettingsFilePath(), ToCp1251("[COMMON]\r\nLastMacro1=Заряд.qvml\r\n"));
  // A stray byte put into the memory image before start must be cleared by start-up.
  MemoryImage.Bytes[100] = 7;
  startMainWindow();
  EXPECT_EQ(ChannelData[0].LastMacro, "Заряд.qvml");
  EXPECT_EQ(ChannelData[1].LastMacro, "macro.qvml");
  EXPECT_EQ(MemoryImage.Bytes[100], 0);  // a fresh start reads no old image
  ChannelData[1].LastMacro = QStringLiteral("Литий.qvml");
  closeMainWindow();
  IniFile ini;
  ini.load(SettingsFilePath());
  EXPECT_EQ(ini.readString("COMMON", "LastMacro1", ""), "Заряд.qvml");
  EXPECT_EQ(ini.readString("COMMON", "LastMacro2", ""), "Литий.qvml");
}

// Right after the port dialog closes no window is active; a box without a
// parent could then stay hidden behind the main window it blocks.
TEST_F(MainWindow, MessageBoxesBelongToTheMainWindowWhenNoneIsActive) {
  startMainWindow();
  QList<QWidget*> parents;
  answerDialog = [&](QDialog& dialog) {
    parents << dialog.parentWidget();
    dialog.reject();
    return static_cast<int>(QDialog::Rejected);
  };
  // Clearing the active window reproduces the state right after the port dialog closes.
  QApplication::setActiveWindow(nullptr);
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  // The host is built by the test with no parent given, yet both of its boxes must be parented to
  // the main window.
  ProgramHost host;
  host.showMessage(QStringLiteral("Сообщение"));
  host.ask(QStringLiteral("Вопрос?"));
  EXPECT_EQ(parents, (QList<QWidget*>{form.get(), form.get()}));
}

// Enter in the save question of a closing window discarded the
// edits. The three-way question saves on Enter and goes back on Esc.
TEST_F(MainWindow, AQuestionThatMayBeCalledOffDefaultsToYesAndEscGoesBack) {
  startMainWindow();
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
  QMessageBox::StandardButton byEscape = QMessageBox::NoButton;
  QString title;
  // Starting with Cancel checks that the box's result maps to Answer::Cancel; the later calls
  // switch to Yes and No.
  int answerWith = QMessageBox::Cancel;
  answerDialog = [&](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    if (!box)
      return static_cast<int>(QDialog::Rejected);
    buttons = box->standardButtons();
    byDefault = box->standardButton(box->defaultButton());
    byEscape = box->standardButton(box->escapeButton());
    title = box->windowTitle();
    return answerWith;
  };
  ProgramHost host;
  EXPECT_EQ(host.askYesNoCancel(QStringLiteral("Сохранить изменения?")), Answer::Cancel);
  EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(byDefault, QMessageBox::Yes);
  EXPECT_EQ(byEscape, QMessageBox::Cancel);
  EXPECT_EQ(title, "Внимание!!!");
  answerWith = QMessageBox::Yes;
  EXPECT_EQ(host.askYesNoCancel(QStringLiteral("?")), Answer::Yes);
  answerWith = QMessageBox::No;
  EXPECT_EQ(host.askYesNoCancel(QStringLiteral("?")), Answer::No);
}

TEST_F(MainWindow, ExitClosesThePointReportsLeftOpen) {
  startMainWindow();
  // QPointer turns null if the report is deleted at exit, so the check accepts a deleted or a
  // hidden report.
  QPointer<ReportWindow> report = ShowReport(QStringLiteral("Точка на графике..."));
  ASSERT_TRUE(report->isVisible());
  closeMainWindow();
  EXPECT_TRUE(report.isNull() || !report->isVisible());
}

TEST_F(MainWindow, MissingPictureIsNamedWithEveryFolderSearched) {
  // Without the picture, the constructor reports failure through started() and through one
  // message. That message must name the file and give one searched folder per line.
  QFile::remove(folder.file("qv2x.bmp"));
  // Built directly rather than through startMainWindow, whose ASSERT on started() would end the
  // test.
  form = std::make_unique<TFormM>();
  EXPECT_FALSE(form->started());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("qv2x.bmp"));
  const QStringList lines = messages[0].split('\n');
  for (const QString& searched : {QDir::cleanPath(folder.path()), QDir::currentPath(),
                                  QDir::cleanPath(InstalledDataFolder())})
    EXPECT_TRUE(lines.contains(searched)) << searched.toStdString();
}

}  // namespace
