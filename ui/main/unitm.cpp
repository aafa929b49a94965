#include "ui/main/unitm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include "acquisition/live_updates.h"
#include "acquisition/polling.h"
#include "acquisition/query.h"
#include "acquisition/recording.h"
#include "acquisition/shared_state.h"
#include "common/commands.h"
#include "common/folders.h"
#include "common/messages.h"
#include "common/settings_record.h"
#include "library/library_index.h"
#include "link/device_link.h"
#include "link/exchange_queue.h"
#include "link/link_thread.h"
#include "link/port.h"
#include "memory/memory_image.h"
#include "settings/settings.h"
#include "settings/window_position.h"
#include "ui/artwork/artwork.h"
#include "ui/help/unithelp.h"
#include "ui/kit/captions.h"
#include "ui/kit/child_window.h"
#include "ui/kit/modal.h"
#include "ui/kit/printing.h"
#include "ui/kit/report_window.h"
#include "ui/kit/unavailable.h"
#include "ui/kit/window_layout.h"
#include "ui/library/pack_dialogs.h"
#include "ui/library/packs_window.h"
#include "ui/library/runs_window.h"
#include "ui/main/alarm_notice.h"
#include "ui/main/child_windows.h"
#include "ui/main/front_panel.h"
#include "ui/main/panel_view.h"
#include "ui/main/run_end_notice.h"
#include "ui/main/settings_dialog.h"
#include "ui/main/status_bar.h"
#include "ui/main/status_note.h"
#include "ui/main/unitabout.h"
#include "ui/runs/runs.h"

using namespace qv;

namespace {

constexpr int kTickMs = 500;
// An exchange that takes longer than a good reply is said in the status bar.
constexpr int kWaitShownAfterMs = 400;
const QString kWaitingForChargerText = QStringLiteral("Ждём ответа ЗУ...");
constexpr int kPanelTextMargin = 10;

TFormM* shownMainWindow = nullptr;  // the main window while one is open

// Items added in table order; those without an action do nothing when
// chosen.
struct TableItem {
  const char* menu;
  const char* name;
  const char* caption;
  const char* shortcut;
  void (TFormM::*click)() = nullptr;
};

const QString kRunFileFilter = QStringLiteral("Записи заряда и разряда (*.gra)");

// Files of recorded runs the user picks, from GRA/ on; none when cancelled.
QStringList chooseRunFiles(QWidget* parent, const QString& caption, QFileDialog::FileMode mode) {
  QFileDialog dialog(parent, caption, GraFolder(), kRunFileFilter);
  dialog.setFileMode(mode);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (RunModal(dialog) != QDialog::Accepted)
    return {};
  return dialog.selectedFiles();
}

QString clientPositionText(const QRect& client) {
  return WindowPositionText({client.x(), client.y(), client.width(), client.height()});
}
// Items the charger's protocol has no frames for, and documents the program
// does not hold.
const char* const kUnavailableItems[] = {"N25", "N24", "N26", "N8", "N17", "N21"};
const char* const kMissingDocuments[] = {"N9", "N16"};

}  // namespace

TFormM::TFormM()
    : poller_(new Poller(this)),
      Image1(new PanelView),
      StatusBar1(new QStatusBar),
      Timer1(new QTimer(this)),
      Timer2(poller_->timer()),
      progressPanel(new ProgressPanel),
      noteLabel(new StatusNote),
      waitLabel(new QLabel),
      libraryLabel(new QLabel),
      indexer_(new LibraryIndexer(this)),
      runEndNotice_(new RunEndNotice(this)) {
  setWindowTitle(kMainWindowCaption);
  poller_->setObjectName(QStringLiteral("Poller"));
  Image1->setObjectName(QStringLiteral("Image1"));
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  Timer1->setObjectName(QStringLiteral("Timer1"));
  progressPanel->setObjectName(QStringLiteral("ProgressPanel"));
  noteLabel->setObjectName(QStringLiteral("NoteLabel"));
  QPalette sky = palette();
  sky.setColor(QPalette::Window, kWindowSkyBlue);
  setPalette(sky);
  Image1->setFixedSize(kPictureWidth, kPictureHeight);
  setCentralWidget(Image1);
  setStatusBar(StatusBar1);
  StatusBar1->setSizeGripEnabled(false);
  for (int i = 0; i < 3; ++i) {
    statusPanels[i] = new QLabel;
    statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    StatusBar1->addWidget(statusPanels[i]);
  }
  StatusBar1->addWidget(progressPanel);
  StatusBar1->addWidget(noteLabel, 1);
  noteLabel->hide();
  waitLabel->setObjectName(QStringLiteral("WaitLabel"));
  waitLabel->setText(kWaitingForChargerText);
  StatusBar1->addPermanentWidget(waitLabel);
  waitLabel->hide();
  libraryLabel->setObjectName(QStringLiteral("LibraryLabel"));
  StatusBar1->addPermanentWidget(libraryLabel);
  libraryLabel->hide();
  layout()->setSizeConstraint(QLayout::SetFixedSize);  // a fixed border: no resizing
  buildMenu();

  connect(Image1, &PanelView::pressed, this, &TFormM::Image1MouseDown);
  connect(Image1, &PanelView::released, this, &TFormM::Image1MouseUp);
  Timer1->setInterval(kTickMs);
  connect(Timer1, &QTimer::timeout, this, &TFormM::Timer1Timer);
  connect(&Live(), &LiveUpdates::measured, this, &TFormM::redrawAfterPoll);
  connect(&Live(), &LiveUpdates::displayChanged, this, &TFormM::redrawAfterPoll);
  connect(poller_, &Poller::noteChanged, this, &TFormM::showNote);
  connect(runEndNotice_, &RunEndNotice::note, noteLabel, &StatusNote::setRunEndNote);
  alarmNotice_ = new AlarmNotice({statusPanels[1], statusPanels[2]}, runEndNotice_->tray(), this);
  connect(alarmNotice_, &AlarmNotice::changed, this, &TFormM::refreshStatus);
  connect(indexer_, &LibraryIndexer::progress, this, &TFormM::showIndexProgress);
  connect(indexer_, &LibraryIndexer::finished, this, [this] {
    libraryLabel->hide();
    RefreshLibraryWindows();
  });

  shownMainWindow = this;
  ClearMemoryImage();
  InitSharedState();
  LoadSettings();
  for (int i = 0; i < 2; ++i)
    ChannelData[i].LastMacro = Settings.LastMacro[i];
  {  // The checks and alarms know each channel's pack from the start.
    LibraryDb db;
    ApplyChannelPacks(db);
  }
  InitRecording();
  poller_->setInterval(PollingIntervalSeconds(Settings.Timer) * 1000);
  applyWindowPosition();
  started_ = drawWholePanel();
  redrawDisplay();
  refreshStatus();
  Timer1->start();
  startIndex();
  // Once the window is up: a silent charger must not keep it from showing.
  if (Settings.AutoComStart)
    QTimer::singleShot(0, this, &TFormM::autoConnect);
}

TFormM::~TFormM() {
  poller_->stop();
  shownMainWindow = nullptr;
}

TFormM* TFormM::openWindow() {
  return shownMainWindow;
}

void TFormM::setDemoCharger(DemoChargerFactory factory) {
  demoCharger_ = std::move(factory);
}

void TFormM::showReadProgress() {
  progressPanel->setProgress(MemoryImage.ReadProgress);
}

void TFormM::noticeRunEnd(int channel, const QString& path) {
  runEndNotice_->notify(channel, path);
}

void TFormM::noticeAlarm(const Alarm& alarm) {
  alarmNotice_->raise(alarm);
}

void TFormM::noticeRunStart(int channel) {
  noteLabel->runStarted(channel);
}

QAction* TFormM::item(const char* name) const {
  return findChild<QAction*>(QLatin1String(name));
}

QAction* TFormM::addItem(QMenu* menu, const char* name, const QString& caption,
                         const char* shortcut) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(name));
  action->setShortcut(QKeySequence(QLatin1String(shortcut)));
  return action;
}

void TFormM::buildMenu() {
  static const TableItem table[] = {
      {"Файл", "GRA1", "Открыть файл", "Ctrl+O", &TFormM::GRA1Click},
      {"Файл", "N5", "Печать", "Ctrl+P", &TFormM::N5Click},
      {"Файл", "N44", "Журнал записей", "Ctrl+J", &TFormM::N44Click},
      {"Файл", "N45", "Аккумуляторы", "Ctrl+B", &TFormM::N45Click},
      {"Работа", "N25", "Пуск канала 1 ...", "Ctrl+F3"},
      {"Работа", "N24", "Пуск канала 2 ...", "Ctrl+F4"},
      {"Работа", "N26", "Паника (все остановить)", "Ctrl+Esc"},
      {"Работа", "N22", "Диагноз аккумулятора", "Ctrl+D", &TFormM::N22Click},
      {"Работа", "N30", "Диагноз по файлу GRA", "Ctrl+E", &TFormM::N30Click},
      {"Работа", "N42", "Аккумулятор канала 1...", "", &TFormM::N42Click},
      {"Работа", "N43", "Аккумулятор канала 2...", "", &TFormM::N43Click},
      {"Настройки", "N8", "Общие настройки ЗУ", "Alt+Z"},
      {"Настройки", "N17", "Регулировка канала 1", "Ctrl+1"},
      {"Настройки", "N21", "Регулировка канала 2", "Ctrl+2"},
      {"Помощь", "N9", "Теория", "Alt+F1"},
      {"Помощь", "N16", "Схема", "Ctrl+F1"},
  };
  auto tableItems = [this](QMenu* menu, const char* title) {
    for (const TableItem& t : table) {
      if (qstrcmp(t.menu, title) != 0)
        continue;
      QAction* action = addItem(menu, t.name, QString::fromUtf8(t.caption), t.shortcut);
      if (t.click)
        connect(action, &QAction::triggered, this, t.click);
    }
  };
  auto menuOf = [this](const char* title) { return menuBar()->addMenu(QString::fromUtf8(title)); };

  QMenu* file = menuOf("Файл");
  tableItems(file, "Файл");
  file->addSeparator();
  connect(addItem(file, "N7", QStringLiteral("Выход"), "Alt+X"), &QAction::triggered, this,
          &TFormM::N7Click);

  QMenu* work = menuOf("Работа");
  QAction* connectItem = addItem(work, "N40", QStringLiteral("Подключить ЗУ"), "Ctrl+Z");
  connectItem->setCheckable(true);
  connect(connectItem, &QAction::triggered, this, &TFormM::N40Click);
  QAction* demo = addItem(work, "N41", QStringLiteral("Демо режим (без ЗУ)"), "Ctrl+M");
  demo->setCheckable(true);
  demo->setChecked(true);
  connect(demo, &QAction::triggered, this, &TFormM::N41Click);
  work->addSeparator();
  tableItems(work, "Работа");

  QMenu* view = menuOf("Вид");
  view->menuAction()->setShortcut(QKeySequence(QStringLiteral("Alt+Z")));
  for (const ChildWindowInfo& info : kChildWindows) {
    QAction* action =
        addItem(view, info.menuItem, QString::fromUtf8(info.menuCaption), info.shortcut);
    action->setCheckable(true);
    const ChildKind kind = info.kind;
    connect(action, &QAction::triggered, this, [this, kind] { toggle(kind); });
  }

  QMenu* settings = menuOf("Настройки");
  connect(addItem(settings, "N18", QStringLiteral("Параметры программы"), "Alt+P"),
          &QAction::triggered, this, &TFormM::N18Click);
  tableItems(settings, "Настройки");
  QMenu* windows = menuOf("Окна");
  connect(addItem(windows, "N32", QStringLiteral("Каскад"), "Ctrl+K"), &QAction::triggered, this,
          &TFormM::N32Click);
  connect(addItem(windows, "N33", QStringLiteral("Стандарт"), "Ctrl+C"), &QAction::triggered, this,
          &TFormM::N33Click);
  QMenu* help = menuOf("Помощь");
  connect(addItem(help, "N10", QStringLiteral("Эксплуатация"), "Shift+F1"), &QAction::triggered,
          this, &TFormM::N10Click);
  tableItems(help, "Помощь");
  connect(addItem(help, "N36", QStringLiteral("Макросы"), "Ctrl+F2"), &QAction::triggered, this,
          &TFormM::N36Click);
  help->addSeparator();
  connect(addItem(help, "N12", QStringLiteral("О программе"), "F1"), &QAction::triggered, this,
          &TFormM::N12Click);

  for (const char* name : kUnavailableItems)
    MarkUnavailable(item(name));
  for (const char* name : kMissingDocuments)
    MarkUnavailable(item(name), kNoDocumentHint);
}

void TFormM::toggle(ChildKind kind) {
  // The window, not the click, owns the check mark.
  const bool open = ChildWindowFlags[static_cast<int>(kind)].open;
  item(ChildInfo(kind).menuItem)->setChecked(open);
  if (!open)
    placeFirstTime(kind);
  ToggleChildWindow(kind, [this, kind] { return createChild(kind); });
}

// The window, not the click, owns its item's check mark.
ChildWindow* TFormM::createChild(ChildKind kind) {
  ChildWindow* window = CreateChildWindow(kind);
  QAction* menuItem = item(ChildInfo(kind).menuItem);
  connect(window, &ChildWindow::openChanged, menuItem, &QAction::setChecked);
  return window;
}

// A window the user never placed opens at its place in the standard
// arrangement; a stored place stays as it is.
void TFormM::placeFirstTime(ChildKind kind) {
  QString& position = Settings.*ChildInfo(kind).positionKey;
  if (position == kDefaultPosition)
    position = clientPositionText(standardLayout().place(kind));
}

// The menu stays free as the title bar does: a window over it hides it.
StandardLayout TFormM::standardLayout() const {
  const int head = FrameMargins(*this).top() + menuBar()->geometry().bottom() + 1;
  const QRect screenArea = screen()->availableGeometry();
  // A window opened before the first tick is placed beside where this one
  // is about to go, not where it waits to be framed.
  const QRect mainFrame = moveToCornerWhenFramed_ && !FirstTickDone
                              ? StandardMainFrame(frameGeometry().size(), screenArea)
                              : frameGeometry();
  return ArrangeStandard(mainFrame, head, screenArea, childFrameMargins());
}

// The frame of an open child window, or a guess before the window manager
// has framed one.
QMargins TFormM::childFrameMargins() const {
  for (const ChildWindow* window : ChildWindowsFrontFirst()) {
    const QMargins frame = FrameMargins(*window);
    if (!frame.isNull())
      return frame;
  }
  return ResizableFrameGuess(FrameMargins(*this));
}

void TFormM::N18Click() {
  SettingsDialog dialog(this);
  if (RunModal(dialog) == QDialog::Accepted)
    poller_->setInterval(PollingIntervalSeconds(Settings.Timer) * 1000);
}

void TFormM::N32Click() {
  int n = 0;
  for (const ChildWindowInfo& info : kChildWindows) {
    if (ChildWindow* window = ChildWindowInstance(info.kind)) {
      window->setGeometry(
          CascadePlace(n++, window->size(), screen()->availableGeometry(), childFrameMargins()));
      window->raise();
    }
  }
}

void TFormM::N33Click() {
  moveToStandardCorner();
  const StandardLayout layout = standardLayout();
  for (const ChildWindowInfo& info : kChildWindows) {
    ChildWindow* window = ChildWindowInstance(info.kind);
    if (!window)
      continue;
    window->setGeometry(layout.place(info.kind));
    if (PlacedBeneath(info.kind))
      window->lower();
    else
      window->raise();
  }
}

// The client area's corner, as it is written: the frame's corner would move
// the window by its title bar at every start. A main window never placed
// takes its place in the standard arrangement once its frame is known.
void TFormM::applyWindowPosition() {
  moveToCornerWhenFramed_ = Settings.MainPos == kDefaultPosition;
  if (moveToCornerWhenFramed_)
    return;
  const WindowPosition p = ParseWindowPosition(Settings.MainPos);
  setGeometry(p.left, p.top, width(), height());
}

// Where the standard arrangement puts this window; move() places the frame.
void TFormM::moveToStandardCorner() {
  move(StandardMainFrame(frameGeometry().size(), screen()->availableGeometry()).topLeft());
}

void TFormM::showPanel() {
  Image1->setPicture(PanelBitmap);
}

bool TFormM::drawWholePanel() {
  const bool drawn = DrawWholePanel();
  if (!drawn) {
    const QString found = FindPanelPicture();
    ShowMessage(found.isEmpty()
                    ? QStringLiteral("Не найден файл %1.\n\nГде искали:\n%2")
                          .arg(kPanelPictureFile, PanelPictureFolders().join(QLatin1Char('\n')))
                    : QStringLiteral("Не удалось загрузить изображение %1.").arg(found));
  }
  showPanel();
  return drawn;
}

void TFormM::redrawDisplay() {
  DrawDisplay();
  showPanel();
}

void TFormM::N40Click() {
  // The demo charger gives way: the user asks for a real one.
  if (DeviceLink.DemoCharger)
    stopCharger();
  Connect();
  if (!DeviceLink.PortOpen) {
    afterVersionReply(false);
    return;
  }
  const QPointer<TFormM> self(this);
  PostQuery(U_WhoAreYou, ExchangeUrgency::User, [self](bool answered) {
    if (self)
      self->afterVersionReply(answered);
  });
}

// A charger recognised once (DeviceIdentified is never cleared) lets a later
// unsupported answer through; no answer at all ends this connect whatever
// answered before: the screen request would only ask for a port again.
void TFormM::afterVersionReply(bool answered) {
  if (!answered || !ChargerState.DeviceIdentified) {
    stopCharger();
    refreshStatus();  // the bar must not go on naming a closed port
    ShowMessage(answered ? kUnsupportedChargerText : kNoChargerLinkText);
    redrawDisplay();
    return;
  }
  const QPointer<TFormM> self(this);
  PostQuery(U_GiveMeScr, ExchangeUrgency::User, [self](bool) {
    if (!self)
      return;
    if (DeviceLink.PortOpen)
      self->pollRealCharger();
    self->redrawDisplay();
  });
}

void TFormM::N41Click() {
  if (DeviceLink.DemoCharger) {
    stopCharger();
  } else if (!DeviceLink.PortOpen || AskYesNo(kDemoInsteadOfChargerQuestion)) {
    startDemo();  // a real charger is left only when the user says so
  }
  refreshStatus();
  drawWholePanel();
}

void TFormM::startDemo() {
  if (!demoCharger_)
    return;
  stopCharger();
  pollingDemo_ = true;
  if (!reopenCharger())
    return;
  const QPointer<TFormM> self(this);
  IdentifyChargerThen([self](bool identified) {
    if (self && identified)
      self->poller_->start();
  });
}

bool TFormM::reopenCharger() {
  if (pollingDemo_)
    return demoCharger_ && OpenDemoPort(demoCharger_(), kDemoBaud);
  return OpenPortQuietly(Settings.COM, Settings.COMSpeed);
}

void TFormM::stopCharger() {
  poller_->stop();
  if (!DeviceLink.PortOpen)
    return;
  // An exchange waiting for a silent charger gives up at once.
  InterruptLink();
  ClosePort();
}

void TFormM::pollRealCharger() {
  pollingDemo_ = false;
  poller_->start();
}

// No dialog and no message box: the status bar says what went wrong.
void TFormM::autoConnect() {
  if (DeviceLink.PortOpen)
    return;  // the user was quicker
  const QString port = QStringLiteral("COM") + QString::number(Settings.COM);
  QString why;
  if (!OpenPortQuietly(Settings.COM, Settings.COMSpeed, &why)) {
    showNote(port + QStringLiteral(" не открылся: ") + why);
    refreshStatus();
    return;
  }
  const QPointer<TFormM> self(this);
  IdentifyChargerThen([self, port](bool identified) {
    if (!self)
      return;
    if (identified) {
      self->pollRealCharger();
    } else {
      self->showNote(ChargerState.VersionText.isEmpty()
                         ? port + QStringLiteral(": ЗУ не отвечает")
                         : port + QStringLiteral(": устройство не поддерживается"));
    }
    self->refreshStatus();
    self->redrawAfterPoll();
  });
}

void TFormM::showNote(const QString& text) {
  noteLabel->setLinkNote(text);
}

// No message box from here: a picture gone missing is said at start-up and
// after a click, not at every poll.
void TFormM::redrawAfterPoll() {
  DrawWholePanel();
  showPanel();
}

void TFormM::N7Click() {
  close();
}

void TFormM::GRA1Click() {
  const QStringList paths =
      chooseRunFiles(this, QStringLiteral("Открыть файл"), QFileDialog::ExistingFiles);
  if (!paths.isEmpty())
    OpenRunGraphs(paths);
}

void TFormM::N5Click() {
  PrintFrontWindow(this);
}

void TFormM::N22Click() {
  OpenChannelReports();
}

void TFormM::N30Click() {
  const QStringList paths =
      chooseRunFiles(this, QStringLiteral("Диагноз по файлу GRA"), QFileDialog::ExistingFile);
  if (!paths.isEmpty())
    OpenFileReport(paths.first());
}

void TFormM::N10Click() {
  ShowHelp(HelpDocument::UserGuide);
}

void TFormM::N36Click() {
  ShowHelp(HelpDocument::QvmlReference);
}

void TFormM::N12Click() {
  ShowAboutInformation(this);
}

void TFormM::N42Click() {
  choosePack(0);
}

void TFormM::N43Click() {
  choosePack(1);
}

void TFormM::N44Click() {
  OpenRunsWindow();
}

void TFormM::N45Click() {
  OpenPacksWindow();
}

void TFormM::choosePack(int channel) {
  if (!ChooseChannelPack(this, channel))
    return;
  refreshStatus();
  RefreshLibraryWindows();
}

// On a thread of its own: the window answers while a large GRA/ is read.
void TFormM::startIndex() {
  libraryLabel->setText(QStringLiteral("Библиотека записей..."));
  libraryLabel->show();
  indexer_->start();
}

void TFormM::showIndexProgress(int done, int total) {
  libraryLabel->setText(QStringLiteral("Библиотека записей: %1 из %2").arg(done).arg(total));
}

void TFormM::Timer1Timer() {
  Timer1->stop();
  waitLabel->setVisible(ExchangeWaitMs() >= kWaitShownAfterMs);
  ScreenImage.Blink = !ScreenImage.Blink;
  if (ScreenImage.CursorPos < kScreenCells)
    redrawDisplay();
  if (!FirstTickDone) {
    FirstTickDone = true;
    // Shown for a tick now: the window manager has framed it.
    if (moveToCornerWhenFramed_)
      moveToStandardCorner();
    for (const ChildWindowInfo& info : kChildWindows) {
      if (Settings.OpenWindowsMask & info.maskBit)
        item(info.menuItem)->trigger();
    }
  }
  Timer1->start();
}

void TFormM::Image1MouseDown(QPoint position, QSize size) {
  const QPoint p = MapToPicture(position, size);
  DrawButtons(HitTest(p.x(), p.y()));
  showPanel();
}

void TFormM::Image1MouseUp(QPoint position, QSize size) {
  const QPoint p = MapToPicture(position, size);
  const int button = HitTest(p.x(), p.y());
  DrawButtons(0);
  showPanel();
  // Queued behind a poll on its way, never dropped.
  const QPointer<TFormM> self(this);
  PostQuery(ButtonCommand(button), ExchangeUrgency::User, [self](bool) {
    if (self)
      self->drawWholePanel();
  });
}

void TFormM::refreshStatus() {
  if (ProgramClosing)
    return;
  if (!DeviceLink.PortOpen) {
    ApplyPortClosedState();
    MemoryImage.ReadProgress = 0;
  }
  // The demo charger is no charger: its item keeps the mark while it runs.
  const bool chargerPort = DeviceLink.PortOpen && !DeviceLink.DemoCharger;
  item("N40")->setChecked(chargerPort);
  item("N41")->setChecked(!chargerPort);
  std::array<QString, 3> texts = StatusPanelTexts();
  for (int channel = 0; channel < 2 && alarmNotice_; ++channel)
    texts[channel + 1] += alarmNotice_->panelSuffix(channel);
  const QFontMetrics metrics(StatusBar1->font());
  for (int i = 0; i < 3; ++i) {
    statusPanels[i]->setText(texts[i]);
    statusPanels[i]->setFixedWidth(metrics.horizontalAdvance(texts[i]) + kPanelTextMargin);
  }
  progressPanel->setProgress(MemoryImage.ReadProgress);
}

// A window that keeps unsaved edits ("Отмена") keeps the program running.
void TFormM::closeEvent(QCloseEvent* event) {
  if (!ChildWindowsMayClose()) {
    event->ignore();
    return;
  }
  ProgramClosing = true;
  Timer1->stop();
  Settings.OpenWindowsMask = OpenChildWindowsMask();
  CloseChildWindows();
  // A point report left open would keep the program running.
  CloseReports();
  CloseHelpWindow();
  // Picture and status bar: the menu bar is no part of the client area
  // where menus live in the frame.
  Settings.MainPos = WindowPositionText(
      {geometry().x(), geometry().y(), Image1->width(), Image1->height() + StatusBar1->height()});
  for (int i = 0; i < 2; ++i)
    Settings.LastMacro[i] = ChannelData[i].LastMacro;
  if (!SaveSettings())
    ShowMessage(CannotWriteFileText(SettingsFilePath()));
  stopCharger();
  QMainWindow::closeEvent(event);
}
