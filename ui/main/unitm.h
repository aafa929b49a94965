#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

#include "common/alarm.h"
#include "common/port_io.h"

class PanelView;
namespace qv {
class Poller;
}
class RunEndNotice;
class AlarmNotice;
class StatusNote;
class ProgressPanel;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
namespace qv {
class LibraryIndexer;
}
class ChildWindow;
enum class ChildKind : int;
struct StandardLayout;

// The main window: the charger's front panel, the menu, the status bar and
// the child windows' management.
class TFormM : public QMainWindow {
  Q_OBJECT

  // First: Timer2 is its timer.
  qv::Poller* const poller_;

  // The window's parts, found by these names (object names) from outside:
  // Poller (polling the charger), Image1, StatusBar1, Timer1, Timer2,
  // StatusPanel0..2, ProgressPanel, NoteLabel (what the status bar says
  // about the link or a run that ended), WaitLabel (shown while an exchange
  // is waited for).
  PanelView* const Image1;
  QStatusBar* const StatusBar1;
  QTimer* const Timer1;
  QTimer* const Timer2;
  QLabel* statusPanels[3];
  ProgressPanel* const progressPanel;
  StatusNote* const noteLabel;
  QLabel* const waitLabel;
  QLabel* const libraryLabel;  // LibraryLabel: the library's index under way
  qv::LibraryIndexer* const indexer_;

 public:
  TFormM();
  ~TFormM() override;

  // False when the panel picture could not be loaded: the program ends.
  bool started() const { return started_; }
  // A menu item by its name ("N40").
  QAction* item(const char* name) const;

  // The main window while one is open.
  static TFormM* openWindow();

  // Where "Демо режим (без ЗУ)" gets its charger from.
  using DemoChargerFactory = std::function<std::unique_ptr<qv::SerialPortIo>()>;
  void setDemoCharger(DemoChargerFactory factory);

  void refreshStatus();
  // A memory read's progress in the status bar, between two blocks.
  void showReadProgress();
  void noticeRunEnd(int channel, const QString& path);
  // Until the user acknowledges it.
  void noticeAlarm(const qv::Alarm& alarm);
  // The channel's next run began: the note of its last run's end goes.
  void noticeRunStart(int channel);
  // The library's index that began with the window, until it ends.
  qv::LibraryIndexer* indexer() const { return indexer_; }
  // Opens the port being polled again after a lost link, without asking:
  // the demo charger or the configured port.
  bool reopenCharger();

 protected:
  void closeEvent(QCloseEvent* event) override;  // FormClose

 private slots:
  void N40Click();
  void N41Click();
  void N18Click();  // program settings
  void N32Click();  // cascade
  void N33Click();  // standard layout
  void N7Click();
  void GRA1Click();  // open recorded runs
  void N5Click();    // print the window in front
  void N22Click();   // reports of the channels' runs
  void N30Click();   // report of a recorded run
  void N10Click();   // the user guide
  void N36Click();   // the macro language reference
  void N12Click();
  void N42Click();  // channel 1's pack
  void N43Click();  // channel 2's pack
  void N44Click();  // the journal of runs
  void N45Click();  // the packs
  void Timer1Timer();
  void Image1MouseDown(QPoint position, QSize size);
  void Image1MouseUp(QPoint position, QSize size);

 private:
  void buildMenu();
  QAction* addItem(QMenu* menu, const char* name, const QString& caption, const char* shortcut);
  void toggle(ChildKind kind);
  ChildWindow* createChild(ChildKind kind);
  void showPanel();
  bool drawWholePanel();
  void redrawDisplay();
  void applyWindowPosition();
  void moveToStandardCorner();
  void placeFirstTime(ChildKind kind);
  StandardLayout standardLayout() const;
  QMargins childFrameMargins() const;
  void afterVersionReply(bool answered);
  void startDemo();
  void stopCharger();
  void pollRealCharger();
  void autoConnect();
  void showNote(const QString& text);
  void redrawAfterPoll();
  void choosePack(int channel);
  void startIndex();
  void showIndexProgress(int done, int total);

  RunEndNotice* const runEndNotice_;
  AlarmNotice* alarmNotice_ = nullptr;
  DemoChargerFactory demoCharger_;
  bool pollingDemo_ = false;  // what reopenCharger opens
  bool started_ = false;
  bool FirstTickDone = false;
  bool moveToCornerWhenFramed_ = false;  // a first start: no stored place
};
