/*
 * Tests how the main window opens, closes, places and saves its child windows, and how the macro
 * editor's save question interacts with closing the program. Each test starts the main window
 * through the fixture. Most tests then stop timer1 and call tick() by hand, so each tick happens
 * at a known point. A ShowOrder filter on the whole application records the kind of each child
 * window the first time it is shown. The fixture's destructor deletes every child instance listed
 * in kChildWindows, so no window from one test carries over into the next.
 */
#include <QAction>
#include <QFile>
#include <QShowEvent>
#include <QTextEdit>
#include <QtTest/QTest>

#include "common/folders.h"
#include "common/host.h"
#include "common/ini_file.h"
#include "common/settings_record.h"
#include "settings/settings.h"
#include "tests/support/children.h"
#include "tests/ui_main/main_window_fixture.h"
#include "ui/artwork/fonts.h"
#include "ui/graphs/unitgra.h"
#include "ui/instruments/unitdev.h"
#include "ui/kit/child_window.h"
#include "ui/macro/unitqvml.h"
#include "ui/memory/unitmem.h"

using namespace qv;

namespace {

// Records the child windows in the order they are first shown.
class ShowOrder : public QObject {
 public:
  // Only QEvent::Show is looked at, and only the first show of each kind is added, so a window
  // shown again does not appear twice. Returning false lets every event go on to its window
  // unchanged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      // KindOf gives no value for watched objects that are not child windows, and those are
      // skipped.
      const std::optional<ChildKind> kind = KindOf(watched);
      if (kind && !shown.contains(*kind))
        shown << *kind;
    }
    return false;
  }
  QList<ChildKind> shown;
};

class ProgramWindows : public MainWindowTest {
 protected:
  // The font substitutions are installed before any window is drawn. The filter goes on qApp so
  // that it sees Show events from every widget, including child windows created later.
  ProgramWindows() {
    InstallFontSubstitutions();
    qApp->installEventFilter(&order);
  }
  // The filter is removed before the member order is destroyed, so the application never calls
  // into a destroyed filter.
  ~ProgramWindows() override {
    qApp->removeEventFilter(&order);
    for (const ChildWindowInfo& info : kChildWindows)
      delete ChildWindowInstance(info.kind);
  }

  // Looks up the main form's menu action by the menu item name stored in the kind's ChildInfo.
  QAction* menuItem(ChildKind kind) { return form->item(ChildInfo(kind).menuItem); }
  // Reads the open flag at the kind's integer index. The toggle test shows that this flag stays
  // true after a close until that window's own tick.
  bool open(ChildKind kind) { return ChildWindowFlags[static_cast<int>(kind)].open; }

  ShowOrder order;
};

// The order the tests expect windows to appear in, which is also the order of the position keys
// checked in the exit test.
const QList<ChildKind> kAllInOrder{ChildKind::Dev,  ChildKind::Dev2, ChildKind::Gra,
                                   ChildKind::Gra2, ChildKind::Mem,  ChildKind::Qvml};

TEST_F(ProgramWindows, MaskOf63ReopensEveryWindowInOrderOnTheFirstTick) {
  // The settings file is written before the program starts, so it is read at startup. 63 has the
  // six low bits set, one for each window in kAllInOrder. MemPos is x,y,width,height, as the later
  // geometry check against QRect(30, 40, 500, 300) shows.
  WriteAll(SettingsFilePath(),
           "[COMMON]\r\nWnds=63\r\nMemPos=30,40,500,300\r\nDev2Pos=600,20,300,150\r\n");
  startMainWindow();
  // Stopping the timer leaves the single tick() below as the only tick, which shows that one tick
  // is enough to reopen all six windows.
  timer1()->stop();
  tick();
  EXPECT_EQ(order.shown, kAllInOrder);
  EXPECT_NE(qobject_cast<TFormDev*>(ChildWindowInstance(ChildKind::Dev)), nullptr);
  EXPECT_NE(qobject_cast<TFormDev*>(ChildWindowInstance(ChildKind::Dev2)), nullptr);
  EXPECT_NE(qobject_cast<TFormGra*>(ChildWindowInstance(ChildKind::Gra)), nullptr);
  EXPECT_NE(qobject_cast<TFormGra*>(ChildWindowInstance(ChildKind::Gra2)), nullptr);
  EXPECT_NE(qobject_cast<TFormMem*>(ChildWindowInstance(ChildKind::Mem)), nullptr);
  EXPECT_NE(qobject_cast<TFormQvml*>(ChildWindowInstance(ChildKind::Qvml)), nullptr);
  for (ChildKind kind : kAllInOrder)
    EXPECT_TRUE(menuItem(kind)->isChecked());
  // Each takes its stored place.
  EXPECT_EQ(ChildWindowInstance(ChildKind::Mem)->geometry(), QRect(30, 40, 500, 300));
}

// The timer keeps running in this test, because the close only completes on the window's next
// tick.
TEST_F(ProgramWindows, ToggleClosesAtTheWindowsNextTickWithItsPositionStored) {
  startMainWindow();
  for (ChildKind kind : kAllInOrder) {
    menuItem(kind)->trigger();
    ChildWindow* window = ChildWindowInstance(kind);
    ASSERT_NE(window, nullptr);
    // Moves the window to 70,80 and keeps its size, so the stored position must start with
    // "70,80,".
    window->setGeometry(QRect(QPoint(70, 80), window->size()));
    menuItem(kind)->trigger();
    // The position is stored as soon as the second trigger happens, even though the window is
    // still open at that point.
    const QString stored = Settings.*ChildInfo(kind).positionKey;
    EXPECT_TRUE(stored.startsWith("70,80,")) << stored.toStdString();
    EXPECT_TRUE(open(kind));  // until its own tick
    // Waits up to 3000 ms for the timer-driven tick to clear the open flag. On failure, the menu
    // item's name is printed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !open(kind); }, 3000)) << ChildInfo(kind).menuItem;
    EXPECT_FALSE(menuItem(kind)->isChecked());
  }
}

TEST_F(ProgramWindows, ExitWritesTheMaskAndEveryPositionKey) {
  startMainWindow();
  timer1()->stop();
  // Each window is placed 10 pixels further right: Dev at 10, Dev2 at 20, and so on up to Qvml at
  // 60. The key loop below expects the same sequence.
  int left = 10;
  for (ChildKind kind : kAllInOrder) {
    menuItem(kind)->trigger();
    ChildWindow* window = ChildWindowInstance(kind);
    window->setGeometry(QRect(QPoint(left, 25), window->size()));
    left += 10;
  }
  // Closing the main window writes the settings. The file is then read back independently through
  // IniFile.
  closeMainWindow();
  IniFile ini;
  ini.load(SettingsFilePath());
  // All six windows were open at exit, so the stored mask is 63. The default of -1 makes a missing
  // key fail the test.
  EXPECT_EQ(ini.readInteger("COMMON", "Wnds", -1), 63);
  left = 10;
  for (const char* key : {"DevPos", "Dev2Pos", "GraPos", "Gra2Pos", "MemPos", "QvmlPos"}) {
    const QString value = ini.readString("COMMON", key, "");
    EXPECT_TRUE(value.startsWith(QStringLiteral("%1,25,").arg(left)))
        << key << " " << value.toStdString();
    left += 10;
  }
  // Exiting clears every window's open flag.
  for (ChildKind kind : kAllInOrder)
    EXPECT_FALSE(open(kind));
}

// Closing the program asked about the editor's edits with "Нет"
// as the default and no way back. Now "Отмена" keeps the program and every
// window open with the text as it was; the question is asked once.
TEST_F(ProgramWindows, CancelInTheEditorsSaveQuestionKeepsTheProgramOpen) {
  startMainWindow();
  timer1()->stop();
  // Dev is opened as well, to show that cancelling also keeps an unrelated window open.
  menuItem(ChildKind::Dev)->trigger();
  menuItem(ChildKind::Qvml)->trigger();
  auto* editor = qobject_cast<TFormQvml*>(ChildWindowInstance(ChildKind::Qvml));
  ASSERT_NE(editor, nullptr);
  // RichEdit1 is the editor's text widget. Changing its text gives the editor unsaved edits, which
  // is what triggers the question.
  auto* text = Child<QTextEdit>(editor, "RichEdit1");
  text->setPlainText(QStringLiteral("MACRO(Kept);FAZE;END_FAZE;END_MACRO;"));
  const QString macroFile = MacroFolder() + QStringLiteral("Kept.qvml");

  // The test host answers the next cancellable question with Cancel.
  TestHost().choices = {Answer::Cancel};
  closeMainWindow();
  // Exactly one cancellable question is recorded, even though both the program and the editor take
  // part in closing.
  EXPECT_EQ(TestHost().cancellableQuestions, QStringList{"Сохранить изменения?"});
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(ProgramClosing);
  EXPECT_TRUE(open(ChildKind::Dev));
  EXPECT_TRUE(open(ChildKind::Qvml));
  EXPECT_EQ(text->toPlainText(), "MACRO(Kept);FAZE;END_FAZE;END_MACRO;");
  // Cancel must not save, so no Kept.qvml exists in the macro folder.
  EXPECT_FALSE(QFile::exists(macroFile));

  // The editor's own close goes back the same way.
  TestHost().choices = {Answer::Cancel};
  // Closing only the editor asks the same question. Cancel keeps the editor visible and its open
  // flag set.
  editor->close();
  EXPECT_TRUE(open(ChildKind::Qvml));
  EXPECT_TRUE(editor->isVisible());

  // "Да" saves, asked once more, and the program ends.
  TestHost().cancellableQuestions.clear();
  TestHost().choices = {Answer::Yes};
  closeMainWindow();
  EXPECT_EQ(TestHost().cancellableQuestions, QStringList{"Сохранить изменения?"});
  EXPECT_TRUE(ProgramClosing);
  EXPECT_FALSE(open(ChildKind::Qvml));
  EXPECT_FALSE(open(ChildKind::Dev));
  // Answering Yes writes Kept.qvml into MacroFolder() before the program ends.
  EXPECT_TRUE(QFile::exists(macroFile));
}

// "Нет" closes without saving, asked once although the program asks first
// and the editor's close follows.
TEST_F(ProgramWindows, NoInTheEditorsSaveQuestionClosesWithoutSaving) {
  startMainWindow();
  timer1()->stop();
  menuItem(ChildKind::Qvml)->trigger();
  auto* editor = qobject_cast<TFormQvml*>(ChildWindowInstance(ChildKind::Qvml));
  ASSERT_NE(editor, nullptr);
  // Only the macro editor is opened here. Its unsaved text would be saved as Lost.qvml, which the
  // test expects never to exist.
  Child<QTextEdit>(editor, "RichEdit1")->setPlainText(QStringLiteral("MACRO(Lost);END_MACRO;"));
  TestHost().choices = {Answer::No};
  closeMainWindow();
  EXPECT_EQ(TestHost().cancellableQuestions, QStringList{"Сохранить изменения?"});
  EXPECT_FALSE(open(ChildKind::Qvml));
  // Answering No closes the editor without writing the file.
  EXPECT_FALSE(QFile::exists(MacroFolder() + QStringLiteral("Lost.qvml")));
}

}  // namespace
