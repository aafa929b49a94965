/*
 * Tests the port-choice dialog TFormCOM and the about window's text and windows. The PortDialog
 * fixture registers three port paths in Settings before each test. A test then shows the dialog,
 * picks an entry in ComboBox1 and clicks Button1 or Button2, and reads the outcome from
 * DeviceLink.ChosenPort and the dialog's result. Modal runs are taken over with SetModalRunner,
 * whose function gets the dialog and returns its result; each test that sets one clears it with an
 * empty runner afterwards. The about tests check the content and order of AboutInformationText,
 * then the TFormAbout layout, ShowReport windows and ShowAboutInformation.
 */
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest/QTest>

#include "common/settings_record.h"
#include "link/device_link.h"
#include "tests/support/children.h"
#include "tests/support/link_fixture.h"
#include "tests/support/shown_windows.h"
#include "ui/artwork/fonts.h"
#include "ui/kit/modal.h"
#include "ui/main/unitabout.h"
#include "ui/main/unitcom.h"

using namespace qv;

namespace {

class PortDialog : public LinkTest {
 protected:
  // Ports COM1, COM3 and COM12 exist (as files standing in for devices).
  void SetUp() override {
    // Numbers 1, 3 and 12 are chosen so that sorting as text puts COM12 between COM1 and COM3,
    // which the first test checks.
    for (int n : {1, 3, 12}) {
      const QString path = folder.file(QStringLiteral("tty%1").arg(n));
      WriteAll(path, "");
      // Each number maps to an empty file in the test folder, and the dialog shows that path
      // beside the COM name.
      Settings.PortPaths.insert(n, path);
    }
  }

  // Shown as Connect shows it, every time anew: the list is read again.
  static void show(TFormCOM& dialog) {
    // Hiding first makes show() act again even when the dialog is already visible, so the list is
    // rebuilt from the current Settings on each call.
    dialog.hide();
    dialog.show();
  }
  // The dialog's parts, by their names.
  static QComboBox* comboBox1(const TFormCOM& dialog) {
    return Child<QComboBox>(&dialog, "ComboBox1");
  }
  static QPushButton* button(const TFormCOM& dialog, const char* name) {
    return Child<QPushButton>(&dialog, name);
  }

  QStringList listed(const TFormCOM& dialog) const {
    QStringList names;
    const QComboBox* list = comboBox1(dialog);
    for (int i = 0; i < list->count(); ++i) {
      // Only the three ports this fixture made are kept, matched on item data rather than on text,
      // so any other entries in the list do not change the comparison.
      const QString name = list->itemData(i).toString();
      if (name == "COM1" || name == "COM3" || name == "COM12")
        names << name;
    }
    return names;
  }
};

TEST_F(PortDialog, ListsPresentPortsSortedAsTextWithTheSettingSelected) {
  TFormCOM dialog;
  EXPECT_EQ(dialog.windowTitle(), "Открытие COM-порта");
  Settings.COM = 3;
  show(dialog);
  // Text order, not numeric order: COM12 comes before COM3.
  EXPECT_EQ(listed(dialog), (QStringList{"COM1", "COM12", "COM3"}));
  // The entry's text is the name, a dash and the path, the same text that PortListText builds.
  EXPECT_EQ(comboBox1(dialog)->currentText(), "COM3 — " + folder.file("tty3"));
  // No port 7 exists, so the selection falls back to the first entry.
  Settings.COM = 7;
  show(dialog);
  EXPECT_EQ(comboBox1(dialog)->currentIndex(), 0);
}

TEST_F(PortDialog, YesStoresTheChoiceAndCancelStoresNone) {
  TFormCOM dialog;
  show(dialog);
  QComboBox* list = comboBox1(dialog);
  list->setCurrentIndex(list->findData("COM12"));
  // Button1 accepts and stores 12 for the chosen COM12 entry. Button2 then rejects and resets
  // ChosenPort to 0.
  button(dialog, "Button1")->click();
  EXPECT_EQ(DeviceLink.ChosenPort, 12);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  button(dialog, "Button2")->click();
  EXPECT_EQ(DeviceLink.ChosenPort, 0);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The title bar read "Отк... орта" at the design's 177 pixels, and
// a COM number said nothing of the device behind it.
TEST_F(PortDialog, TheCaptionAndEveryDeviceShowWhole) {
  TFormCOM dialog;
  show(dialog);
  // The height stays fixed while the width grows to fit.
  EXPECT_EQ(dialog.height(), 74);
  QFont bold = dialog.font();
  bold.setBold(true);
  // Room for the caption beside the title bar's icon and three buttons.
  EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 120);
  const QComboBox* list = comboBox1(dialog);
  const QFontMetrics metrics(list->font());
  // Each entry's text width plus 30 pixels must fit within the box's width.
  for (int i = 0; i < list->count(); ++i) {
    EXPECT_LE(metrics.horizontalAdvance(list->itemText(i)) + 30, list->width())
        << list->itemText(i).toStdString();
  }
  // Button1 keeps a 9-pixel right margin however wide the dialog becomes.
  EXPECT_EQ(button(dialog, "Button1")->geometry().right(),
            dialog.width() - 9);  // still on the right

  EXPECT_EQ(PortListText("COM3"), "COM3 — " + folder.file("tty3"));
  // PortDialogWidth stays at 177 for small inputs. It widens to 250 when the first argument is
  // large and to 316 when the second is large, as these three cases fix.
  EXPECT_EQ(PortDialogWidth(10, 10), 177);
  EXPECT_EQ(PortDialogWidth(130, 10), 250);
  EXPECT_EQ(PortDialogWidth(10, 300), 316);
}

TEST_F(PortDialog, YesOnAnEmptyListKeepsTheDialogOpen) {
  Settings.PortPaths.clear();
  TFormCOM dialog;
  dialog.show();
  // The list is cleared after showing, so Button1 meets an empty list whatever show() put in it.
  comboBox1(dialog)->clear();
  DeviceLink.ChosenPort = 5;
  button(dialog, "Button1")->click();
  // Yes on an empty list gives one message, keeps the dialog open and leaves the earlier
  // ChosenPort of 5.
  EXPECT_EQ(messages.size(), 1);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(DeviceLink.ChosenPort, 5);
}

TEST_F(PortDialog, ClosingByTheFrameChangesNothing) {
  DeviceLink.ChosenPort = 4;
  // The runner rejects as the close box would and returns 0, so RunPortDialog meets a rejection
  // without a user.
  SetModalRunner([](QDialog& dialog) {
    dialog.reject();  // what the frame's close box does
    return 0;
  });
  RunPortDialog();
  // Clears the runner set above so it does not carry into later tests.
  SetModalRunner({});
  EXPECT_EQ(DeviceLink.ChosenPort, 4);
}

TEST(AboutWindow, TheProgramsOwnFactsAndNoPlaceholders) {
  const QString text = AboutInformationText();
  EXPECT_TRUE(text.contains(QStringLiteral("версия:   2.0, сборка "))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Qt:       ") + QString::fromLatin1(qVersion())));
  EXPECT_TRUE(text.contains(QStringLiteral("лицензия: GPL-3+ (Qt Charts); исходный код: MIT")));
  // Any '<' left in the text counts as an unfilled placeholder.
  EXPECT_FALSE(text.contains(u'<')) << "a placeholder is left";
}

TEST(AboutWindow, InformationTopicsInOrder) {
  const QString text = AboutInformationText();
  const QStringList markers{"qv20",
                            "Поддерживаются все предыдущие версии плат при условии прошивки *z.",
                            "Плата|Прошивка", "бесплатно", "Более подробно:"};
  // Starting at -1, each marker must be found after the previous one. A missing marker gives -1
  // and fails too.
  qsizetype at = -1;
  for (const QString& marker : markers) {
    const qsizetype next = text.indexOf(marker);
    EXPECT_GT(next, at) << marker.toStdString();
    at = next;
  }
  const QStringList lines = text.split('\n');
  const qsizetype header = lines.indexOf("Плата|Прошивка");
  ASSERT_GE(header, 0);
  int rows = 0;
  // Rows start two lines below the header, past the line that follows it, and run until a line
  // starting with ---. Each row must contain a '|', and there must be 8 rows.
  for (qsizetype i = header + 2; i < lines.size() && !lines[i].startsWith("---"); ++i) {
    EXPECT_TRUE(lines[i].contains('|')) << lines[i].toStdString();
    ++rows;
  }
  EXPECT_EQ(rows, 8);
}

// The first line was wider than the window, which scrolled sideways: every
// line shows whole at the window's own size and font.
TEST(AboutWindow, EveryLineShowsWholeAtTheWindowsSize) {
  InstallFontSubstitutions();
  TFormAbout about;
  about.show();
  // Processing events lets the window lay out before sizes are measured.
  QCoreApplication::processEvents();
  EXPECT_EQ(about.size(), QSize(685, 482));
  EXPECT_EQ(about.font().family(), "Courier New");
  EXPECT_EQ(about.font().pixelSize(), 15);
  const auto* memo = Child<QPlainTextEdit>(&about, "Memo1");
  const QFontMetrics metrics(memo->font());
  // The usable text width is the viewport's width minus the document margin on both sides.
  const int room =
      memo->viewport()->width() - 2 * static_cast<int>(memo->document()->documentMargin());
  for (const QString& line : AboutInformationText().split('\n'))
    EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString();
  // Zero scroll-bar maxima confirm that neither a long line nor the last line needs scrolling.
  EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0);  // the last line too
  EXPECT_TRUE(AboutInformationText().startsWith(
      QStringLiteral("QV v2.0 (qv20) — программа управления ЗУ QV, сборка ")));
}

TEST(AboutWindow, EscClosesEvenFromTheText) {
  TFormAbout about;
  about.show();
  auto* memo = Child<QPlainTextEdit>(&about, "Memo1");
  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Escape);
  EXPECT_FALSE(about.isVisible());
}

TEST(AboutWindow, ButtonStaysCentred) {
  TFormAbout about;
  about.show();
  const auto* panel = Child<QWidget>(&about, "Panel1");
  const auto* button = Child<QPushButton>(&about, "Button1");
  // At the design width, a narrower one and a wider one, the button stays at half of the panel's
  // width less 75, and 12 pixels from the top.
  for (int width : {685, 400, 1001}) {
    about.resize(width, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(button->x(), (panel->width() - 75) / 2) << width;
    EXPECT_EQ(button->y(), 12);
  }
  EXPECT_EQ(button->text(), "Да");
  EXPECT_FALSE(Child<QTextEdit>(&about, "RichEdit1")->isVisible());
  EXPECT_EQ(about.windowTitle(), "О программе");
}

TEST(AboutWindow, EachReportIsAWindowOfItsOwn) {
  QPointer<ReportWindow> first = ShowReport("one");
  QPointer<ReportWindow> second = ShowReport("two");
  EXPECT_EQ(ReportText(first), "one");
  EXPECT_EQ(ReportText(second), "two");
  EXPECT_EQ(first->windowTitle(), "О программе");
  Child<QPushButton>(first.data(), "Button1")->click();
  // Clicking Button1 schedules deletion. Delivering DeferredDelete events now lets the QPointers
  // show that only the first report was destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  ASSERT_FALSE(second.isNull());
  EXPECT_TRUE(second->isVisible());
  second->close();
}

TEST(AboutWindow, InformationOpensModallyFromItsTop) {
  int runs = 0;
  // Each modal run is checked: it holds the full information text, with the cursor at position 0
  // so it opens at its top.
  SetModalRunner([&](QDialog& dialog) {
    EXPECT_EQ(ReportText(&dialog), AboutInformationText());
    EXPECT_EQ(Child<QPlainTextEdit>(&dialog, "Memo1")->textCursor().position(), 0);
    ++runs;
    return 0;
  });
  ShowAboutInformation(nullptr);
  ShowAboutInformation(nullptr);
  SetModalRunner({});
  // Two calls give two runs, so each call runs the dialog once.
  EXPECT_EQ(runs, 2);
}

}  // namespace
