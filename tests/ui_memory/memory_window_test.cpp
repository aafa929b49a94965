/*
 * Checks the memory window TFormMem: how the dump font size is chosen, the dump text shown for
 * each memory area, the layout at its first size, loading and saving the dump file, and reads from
 * a charger. MemoryWindow builds the shared state and window management and shows a fresh form;
 * its LinkTest base supplies the fake port (writes, opens) and the recorded messages, questions
 * and answer. SimMemoryWindow replaces the fake port with the real port layer and a simulator
 * process. The window is created and shown in the fixture's constructor, so every test starts from
 * a visible form.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QtTest/QTest>
#include <cstring>
#include <memory>

#include "acquisition/shared_state.h"
#include "common/settings_record.h"
#include "link/device_link.h"
#include "link/port.h"
#include "link/serial_port.h"
#include "memory/memory_image.h"
#include "sim/memory_image.h"
#include "tests/support/children.h"
#include "tests/support/link_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/sim_process.h"
#include "tests/support/test_host.h"
#include "tests/support/wait.h"
#include "tests/support/window_management.h"
#include "ui/artwork/fonts.h"
#include "ui/kit/child_window.h"
#include "ui/memory/unitmem.h"

using namespace qv;

namespace {

// FitDumpFontSize(room, measure) returns the largest size whose measured line fits room, but never
// less than the smallest readable size, even when nothing fits (room 300 or 0 still gives 12).
TEST(DumpFont, LargestSizeWhoseLineFitsButNeverUnreadable) {
  // Integer width of a 69-character line at 0.6 em a letter; size 13 gives 69 * 13 * 6 / 10 = 538,
  // size 12 gives 496.
  const auto lineOf69 = [](int size) { return 69 * size * 6 / 10; };  // 0.6 em a letter
  struct Case {
    int room;
    int size;
  } cases[] = {
      {2000, 30},  // the largest is enough
      {538, 13},   // 69 * 7.8 = 538
      {537, 12},   // 13 no longer fits
      {300, 12},   // 7 would fit, but 12 is the smallest readable
      {0, 12},     // nothing fits
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitDumpFontSize(c.room, lineOf69), c.size) << c.room;
  // Nothing below the smallest readable size is tried.
  int smallest = 100;
  // A measure of 1000 never fits room 1, so every candidate is measured; the lowest one it was
  // asked for is kSmallestDumpFont + 1.
  FitDumpFontSize(1, [&](int size) {
    smallest = std::min(smallest, size);
    return 1000;
  });
  EXPECT_EQ(smallest, kSmallestDumpFont + 1);
}

class MemoryWindow : public LinkTest {
 protected:
  MemoryWindow() {
    InstallFontSubstitutions();
    InitSharedState();
    ResetWindowManagement();
    form = std::make_unique<TFormMem>();
    form->show();
  }
  // The form is destroyed before window management is reset, so the reset does not happen while
  // the window still exists.
  ~MemoryWindow() override {
    form.reset();
    ResetWindowManagement();
  }

  QStringList memoLines() const { return memo1()->toPlainText().split('\n'); }

  // The window's parts, by their names.
  QGroupBox* groupBox1() const { return Child<QGroupBox>(form.get(), "GroupBox1"); }
  QPlainTextEdit* memo1() const { return Child<QPlainTextEdit>(form.get(), "Memo1"); }
  // The font is fitted at the second tick after a resize.
  void fitAfterResize() {
    QCoreApplication::processEvents();  // the resize reaches the window
    Tick(form.get(), "Timer1");
    Tick(form.get(), "Timer1");
  }
  QPushButton* button(int n) const {
    return Child<QPushButton>(form.get(), QStringLiteral("Button%1").arg(n));
  }
  // The area's button, from 0: RadioButton1 and on.
  void chooseArea(int area) const {
    Child<QRadioButton>(form.get(), QStringLiteral("RadioButton%1").arg(area + 1))->click();
  }

  std::unique_ptr<TFormMem> form;
};

// Switching areas only redraws the memo from MemoryImage. Each line is a 4-digit address, 16 bytes
// as " XX" (48 characters), a space and 16 text characters: 4 + 48 + 1 + 16 = 69. Line counts show
// each area's size: 64 lines are 0x400 bytes from 0x4000, and 1216 lines are 0x4C00 bytes from 0.
TEST_F(MemoryWindow, AreasSwitchWithoutAnyExchange) {
  const uint8_t row[16] = {0x09, 0x20, 0x41, 0x0A, 0x0D, 0x1F, 0xC0, 0xFF,
                           0x00, 0x7E, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35};
  std::memcpy(MemoryImage.Bytes + 0x4400, row, 16);
  struct Case {
    int button;
    int lines;
    const char* first;
  } cases[] = {{1, 64, "4000"}, {2, 128, "4400"}, {3, 1216, "0000"}, {0, 1024, "0000"}};
  for (const Case& c : cases) {
    chooseArea(c.button);
    const QStringList lines = memoLines();
    ASSERT_EQ(lines.size(), c.lines) << c.button;
    EXPECT_TRUE(lines.first().startsWith(c.first)) << c.button;
    for (const QString& line : lines)
      ASSERT_EQ(line.size(), 69) << line.toStdString();
  }
  chooseArea(2);
  EXPECT_EQ(memoLines().first(),
            "4400 09 20 41 0A 0D 1F C0 FF 00 7E 30 31 32 33 34 35 . A...Ая.~012345");
  // Neither the area switch nor the dump needs the port: it is never opened and nothing is written
  // to it.
  EXPECT_TRUE(port.writes.isEmpty());
  EXPECT_EQ(port.opens, 0);
}

// At the window's first size the dump was drawn about 7 pixels
// high; the font stays "Courier New", at a size a user reads.
TEST_F(MemoryWindow, TheDumpIsReadableAtTheFirstSize) {
  // This is the window's first size.
  form->resize(652, 294);
  fitAfterResize();
  const QFont font = memo1()->font();
  EXPECT_EQ(font.family(), "Courier New");
  EXPECT_GE(font.pixelSize(), kSmallestDumpFont);
  EXPECT_GE(QFontMetrics(font).ascent(), 10);
  // A wide window fits a larger one, whose line still fits the box.
  form->resize(1400, 500);
  fitAfterResize();
  const QFont wide = memo1()->font();
  EXPECT_GT(wide.pixelSize(), font.pixelSize());
  // The widest line stays inside the viewport with 8 pixels to spare, and a horizontal scroll bar
  // maximum of 0 means nothing has to be scrolled.
  EXPECT_LE(QFontMetrics(wide).horizontalAdvance(memoLines().first()),
            memo1()->viewport()->width() - 8);
  EXPECT_EQ(memo1()->horizontalScrollBar()->maximum(), 0);
}

// The group's title lost its first letter to the window's edge,
// and "Прочитать ВСЁ из файла" was cut at both ends.
TEST_F(MemoryWindow, TheGroupsTitleAndButtonsShowWhole) {
  form->resize(652, 294);
  QApplication::processEvents();
  QGroupBox* group = groupBox1();
  QStyleOptionGroupBox option;
  option.initFrom(group);
  option.text = group->title();
  option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  // The style gives the title's rectangle; mapped into the form, it must start at least 2 pixels
  // in and be wide enough for the whole title.
  const QRect title =
      group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
  EXPECT_GE(group->mapTo(form.get(), title.topLeft()).x(), 2);
  EXPECT_GE(title.width(), group->fontMetrics().horizontalAdvance(group->title()));
  EXPECT_GE(group->width(), 164);
  for (int n : {1, 2, 3}) {
    const QPushButton* shown = button(n);
    EXPECT_GE(shown->width(), shown->sizeHint().width()) << shown->text().toStdString();
  }
}

// Button2 loads DumpFilePath; with no file there, the message names the path and neither the image
// nor the memo changes.
TEST_F(MemoryWindow, MissingDumpFileIsSaidAndTheImageKept) {
  MemoryImage.Bytes[0] = 0x41;
  button(2)->click();
  EXPECT_EQ(messages, QStringList{"Ошибка открытия файла " + DumpFilePath()});
  EXPECT_EQ(MemoryImage.Bytes[0], 0x41);
  EXPECT_TRUE(memoLines().first().startsWith("0000 41"));
}

// Button3 saves a file of kDumpLength bytes, and Button2 restores byte 0x4BFF after
// ClearMemoryImage.
TEST_F(MemoryWindow, SavedDumpLoadsBack) {
  MemoryImage.Bytes[0x4BFF] = 0x5A;
  button(3)->click();
  ASSERT_TRUE(messages.isEmpty());
  EXPECT_EQ(ReadAll(DumpFilePath()).size(), kDumpLength);
  ClearMemoryImage();
  button(2)->click();
  EXPECT_EQ(MemoryImage.Bytes[0x4BFF], 0x5A);
  // Replacing the file asks; No leaves it as it was.
  MemoryImage.Bytes[0x4BFF] = 0x11;
  // When the file already exists, saving asks exactly one question; answering No leaves 0x5A in
  // the file although the image now holds 0x11.
  answer = false;
  button(3)->click();
  EXPECT_EQ(questions.size(), 1);
  EXPECT_EQ(static_cast<uint8_t>(ReadAll(DumpFilePath()).at(0x4BFF)), 0x5A);
}

// With ChosenPort 0 the read is dropped without an exchange and without a message.
TEST_F(MemoryWindow, NoPortChosenReadsNothing) {
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 0; };
  button(1)->click();
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_TRUE(port.writes.isEmpty());
  EXPECT_TRUE(messages.isEmpty());
}

// The real port layer against the simulator.
class SimMemoryWindow : public MemoryWindow {
 protected:
  // Clearing the serialPort override makes the window use the real port layer; startSim maps port
  // 1 to the simulator's device and chooses it.
  SimMemoryWindow() { TestHost().serialPort = {}; }
  void startSim(const QStringList& arguments) {
    sim = std::make_unique<SimProcess>(arguments);
    ASSERT_TRUE(sim->start());
    Settings.PortPaths.insert(1, sim->devicePath());
    TestHost().choosePort = [] { DeviceLink.ChosenPort = 1; };
  }
  // The port is closed before the fixture and the simulator are torn down.
  ~SimMemoryWindow() override { ClosePort(); }
  std::unique_ptr<SimProcess> sim;
};

// The bytes read from 0x4000 up to 0x4400 match the simulator's synthetic image over the same
// range, the memo shows the 64 lines of that area, and ReadProgress is back to 0 once the read
// ends.
TEST_F(SimMemoryWindow, ReadsTheChargersEeprom) {
  startSim({});
  chooseArea(1);
  button(1)->click();
  ASSERT_TRUE(WaitForLinkIdle());
  ASSERT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
  const QByteArray expected = sim::SyntheticMemoryImage().mid(0x4000, 0x400);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(MemoryImage.Bytes) + 0x4000, 0x400), expected);
  EXPECT_EQ(memoLines().size(), 64);
  EXPECT_EQ(memoLines().first(), DumpLine(0x4000));
  EXPECT_EQ(MemoryImage.ReadProgress, 0);
  form->resize(700, 420);
  SaveScreenshot(*form, "memory_window");
}

TEST_F(SimMemoryWindow, FailedBlocksAreCountedAndKeepTheirBytes) {
  startSim({"--fault", "badcrc=1"});
  // Filling the area with 0xAA first shows that bytes from failed blocks are never written into
  // the image.
  std::memset(MemoryImage.Bytes + 0x4000, 0xAA, 0x400);
  chooseArea(1);
  button(1)->click();
  ASSERT_TRUE(WaitForLinkIdle());
  // All 16 blocks of the area are counted as failed, including those never requested after the
  // read gave up.
  EXPECT_EQ(messages, QStringList{"Не удалось прочитать блоков: 16"});
  for (int a = 0x4000; a < 0x4400; ++a)
    ASSERT_EQ(MemoryImage.Bytes[a], 0xAA) << a;
  // Three blocks of five attempts each, then the read gave up.
  EXPECT_EQ(sim->stop().value("requests"), 15);
}

}  // namespace
