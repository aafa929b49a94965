/*
 * Drives the macro editor window (TFormQvml) through Qt test events and checks its layout,
 * colouring, compiled listing, file commands, toolbar and menu items, and the questions asked on
 * closing or switching macros. The fixture resets shared program state, including window
 * management, the macro name list, the current macro name and the stored editor position. It also
 * routes every modal dialog to the replaceable answerDialog callback. Each test writes macro files
 * into MacroFolder, sets CurrentMacroName, opens the editor as the main menu does, acts through
 * keys, clicks and named actions, then reads the result back from the named child widgets and the
 * test host's recorded questions. The destructor closes and deletes any live form and restores the
 * modal runner and ProgramClosing, so no state carries into the next test.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest/QTest>

#include "common/folders.h"
#include "common/host.h"
#include "common/messages.h"
#include "common/settings_record.h"
#include "common/textfile.h"
#include "macro/byte_code.h"
#include "macro/colours.h"
#include "macro/formatter.h"
#include "macro/listing.h"
#include "macro/rtf.h"
#include "macro/templates.h"
#include "tests/support/children.h"
#include "tests/support/pixels.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_host.h"
#include "tests/support/window_management.h"
#include "ui/artwork/fonts.h"
#include "ui/help/unithelp.h"
#include "ui/kit/child_window.h"
#include "ui/kit/modal.h"
#include "ui/kit/unavailable.h"
#include "ui/macro/rich_text.h"
#include "ui/macro/unitqvml.h"

using namespace qv;

namespace {

// Exact text the editor is expected to ask before dropping edited text; tests compare the host's
// recorded questions against it.
const QString kSaveQuestion = QStringLiteral("Сохранить изменения?");
// Stored as comma-separated x,y,width,height; the first position test shows blanks after the
// commas are accepted too.
const QString kEditorPosition = QStringLiteral("10,20,787,420");

// Turns the built-in template's Latin-1 text into a QString. It serves both as file content and as
// the input FormatMacroText lays out for the expected editor text.
QString templateText(MacroTemplateKind kind) {
  return QString::fromLatin1(MacroTemplateOf(kind).text);
}

// The shared flags record of the Qvml child kind, indexed by the enum's value; tests read its open
// and closeRequested fields.
ChildWindowFlagsRecord& editorFlags() {
  return ChildWindowFlags[static_cast<int>(ChildKind::Qvml)];
}

// Row texts in display order; an empty widget gives an empty list.
QStringList itemsOf(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i)
    items.append(list->item(i)->text());
  return items;
}

QTextCharFormat formatAt(const QTextEdit* box, int line, int column) {
  QTextCursor cursor(box->document()->findBlockByNumber(line));
  cursor.setPosition(cursor.position() + column + 1);  // the format of the character before
  return cursor.charFormat();
}

// With the default column 0 this is the first character's background, which the tests treat as the
// whole line's colour.
QColor backgroundAt(const QTextEdit* box, int line, int column = 0) {
  return formatAt(box, line, column).background().color();
}

class MacroEditorWindow : public ::testing::Test {
 protected:
  // Fonts and window state are reset before the position is stored, because open() reads
  // Settings.QvmlPos when it builds the form. The runner lambda captures this, so a test that
  // reassigns answerDialog changes how every later dialog is answered.
  MacroEditorWindow() {
    InstallFontSubstitutions();
    ResetWindowManagement();
    MacroNameList = MacroNameListRecord();
    CurrentMacroName.clear();
    Settings.QvmlPos = kEditorPosition;
    SetModalRunner([this](QDialog& dialog) { return answerDialog(dialog); });
  }
  // Answers are cleared first, so a question the closing form may ask does not consume a reply
  // left over from the test. form is checked because QPointer turns null once a test has deleted
  // the form itself.
  ~MacroEditorWindow() override {
    answers.clear();
    if (form) {
      form->close();
      delete form.data();
    }
    SetModalRunner({});
    ProgramClosing = false;
  }

  // As the main window's menu item opens it.
  static void toggle() {
    // The same request a second time while the editor is open is how the Cancel test reaches the
    // close question from the menu path.
    ToggleChildWindow(ChildKind::Qvml, [] { return new TFormQvml; });
  }
  // ASSERT_TRUE in a void helper only leaves the helper; the calling test goes on after a failure.
  void open() {
    toggle();
    form = qobject_cast<TFormQvml*>(ChildWindowInstance(ChildKind::Qvml));
    ASSERT_TRUE(form);
  }
  // The file is written and the name set before open(), because the editor loads the current macro
  // while it is being created.
  void openWith(const QString& name, const QString& text) {
    put(name, text);
    CurrentMacroName = name;
    open();
  }
  static void put(const QString& name, const QString& text) {
    ASSERT_TRUE(WriteTextFile(MacroFolder() + name, text));
  }
  // Decodes whatever the editor wrote; saved files are RTF (see the closing test), so plain
  // reading would not match the text.
  static QString fileText(const QString& name) {
    return DecodeMacroFile(ReadAll(MacroFolder() + name));
  }

  // Every key goes to RichEdit1, the macro text, wherever focus happens to be.
  void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(richEdit1(), static_cast<Qt::Key>(key), modifiers);
  }
  void type(const QString& text) { QTest::keyClicks(richEdit1(), text); }
  // To the empty line after the last statement and type there.
  void typeAtTheEnd(const QString& text) {
    // Ctrl+End puts the caret at the end of the document, which for a laid-out template is the
    // trailing empty line.
    key(Qt::Key_End, Qt::ControlModifier);
    type(text);
  }
  // The rectangle of a cursor at the line's start, moved 2 pixels right, falls inside that line's
  // first character, so the click moves the caret into that block.
  void clickLine(int line) {
    QTextCursor cursor(richEdit1()->document()->findBlockByNumber(line));
    const QPoint at = richEdit1()->cursorRect(cursor).center() + QPoint(2, 0);
    QTest::mouseClick(richEdit1()->viewport(), Qt::LeftButton, {}, at);
  }
  // Includes the blanks the layout pads lines with.
  QString line(int k) const { return richEdit1()->document()->findBlockByNumber(k).text(); }
  int caretLine() const { return richEdit1()->textCursor().blockNumber(); }
  // Rows of the info panel: the tests read the name from row 0, the cycle count from row 4 and the
  // error count from row 5.
  QString info(int k) const { return listBox3()->item(k)->text(); }
  // The one row of the hex view shown on light red, or -1.
  int highlightedRow() const {
    QList<int> rows;
    for (int row = 0; row < richEdit2()->document()->blockCount(); ++row) {
      if (backgroundAt(richEdit2(), row) == ToQColor(kLightRed))
        rows.append(row);
    }
    return rows.size() == 1 ? rows.front() : -1;
  }

  // Declared before form, so it is built before any form exists and destroyed only after the
  // destructor body has deleted the form.
  TempProgramFolder folder;
  // Becomes null when a test deletes the form, which the destructor relies on.
  QPointer<TFormQvml> form;

  // The editor's parts, by their names.
  QListWidget* listBox1() const { return Child<QListWidget>(form.data(), "ListBox1"); }
  QListWidget* listBox2() const { return Child<QListWidget>(form.data(), "ListBox2"); }
  QListWidget* listBox3() const { return Child<QListWidget>(form.data(), "ListBox3"); }
  QTextEdit* richEdit1() const { return Child<QTextEdit>(form.data(), "RichEdit1"); }
  QTextEdit* richEdit2() const { return Child<QTextEdit>(form.data(), "RichEdit2"); }
  QToolBar* toolBar1() const { return Child<QToolBar>(form.data(), "ToolBar1"); }
  // Expected to stay active while the editor stays open; the cancelled-close tests check it.
  QTimer* timer1() const { return Child<QTimer>(form.data(), "Timer1"); }
  // The test host's, under the names these tests use.
  QStringList& asked = TestHost().questions;
  QStringList& shown = TestHost().messages;
  // Queued yes/no replies, taken one per question in order; a test expecting two questions queues
  // two.
  QList<bool>& answers = TestHost().answers;
  // By default every dialog is rejected, so file and print dialogs act as cancelled unless a test
  // replaces this.
  std::function<int(QDialog&)> answerDialog = [](QDialog&) {
    return static_cast<int>(QDialog::Rejected);
  };
};

TEST_F(MacroEditorWindow, TakesItsStoredPositionAndStoresItOnClose) {
  // One case with blanks after the commas, one without; both must parse to the same kind of
  // rectangle.
  const std::pair<QString, QRect> cases[] = {
      {QStringLiteral("100, 100, 100, 100"), QRect(100, 100, 100, 100)},
      {QStringLiteral("20,30,600,400"), QRect(20, 30, 600, 400)},
  };
  // Each pass deletes the form, so the next open() builds a fresh one that reads the changed
  // setting.
  for (const auto& [text, rect] : cases) {
    Settings.QvmlPos = text;
    open();
    EXPECT_EQ(form->geometry(), rect) << text.toStdString();  // the client area
    form->setGeometry(55, 66, 700, 380);
    form->close();
    // Written back without blanks, whatever form was read in.
    EXPECT_EQ(Settings.QvmlPos, QStringLiteral("55,66,700,380"));
    EXPECT_FALSE(editorFlags().open);
    delete form.data();
  }
}

TEST_F(MacroEditorWindow, OpensTheCurrentMacroLaidOutColouredAndCompiled) {
  put(QStringLiteral("Other.qvml"), templateText(MacroTemplateKind::Name0));
  // A name-list entry with no file behind it; the expected list still shows it as the first row.
  MacroNameList.Names[MacroNameList.Count++] = QStringLiteral("Gone.qvml");
  openWith(QStringLiteral("Pb0.qvml"), templateText(MacroTemplateKind::Pb));

  EXPECT_EQ(richEdit1()->toPlainText(), FormatMacroText(templateText(MacroTemplateKind::Pb)).text);
  EXPECT_EQ(itemsOf(listBox1()), (QStringList{"Gone.qvml", "Other.qvml", "Pb0.qvml"}));
  // Row 2 is Pb0.qvml, the current macro, selected on opening.
  EXPECT_EQ(listBox1()->currentRow(), 2);
  // The name is shown upper-cased, after a fixed prefix.
  EXPECT_EQ(info(0), QStringLiteral("   Имя: PB0.QVML"));
  EXPECT_EQ(richEdit2()->toPlainText(), ShowMacroListing(0).hexRows.join(u'\n'));
  EXPECT_EQ(highlightedRow(), 0);
  // The template discharges lead to 0.9 V a cell: a warning in its own colour.
  ASSERT_TRUE(listBox2()->isVisible());
  ASSERT_EQ(listBox2()->count(), 1);
  EXPECT_TRUE(listBox2()->item(0)->text().startsWith(
      QStringLiteral("Предупреждение в строке: 5 (discharge-limit). Разряд до ")));
  EXPECT_EQ(listBox2()->item(0)->foreground().color(), QColor(140, 80, 20));

  // MACRO(Pb0); / AKK_TYPE = Pb; / DISCHARGE_SECTION; / FAZE; ...
  const QTextEdit* text = richEdit1();
  EXPECT_EQ(backgroundAt(text, 0), ToQColor(kLightRed));
  EXPECT_EQ(backgroundAt(text, 2), ToQColor(kLightGreen));
  EXPECT_EQ(backgroundAt(text, 4), ToQColor(kSkyBlue));
  ASSERT_TRUE(line(1).startsWith(QStringLiteral("   AKK_TYPE = Pb;")));
  // Column 3 is the keyword after the three-blank indent. In "   AKK_TYPE = Pb;", column 14 is the
  // value Pb: 3 blanks, 8 letters of AKK_TYPE, then " = " at 11 to 13.
  EXPECT_EQ(formatAt(text, 1, 3).foreground().color(), ToQColor(kPurple));
  EXPECT_EQ(formatAt(text, 1, 14).foreground().color(), ToQColor(kBlue));
  EXPECT_EQ(formatAt(text, 1, 3).fontWeight(), QFont::Bold);
}

TEST_F(MacroEditorWindow, WithNothingToOpenTheSampleListingStays) {
  put(QStringLiteral("Pb0.qvml"), templateText(MacroTemplateKind::Pb));
  // No file of that name exists, so the editor shows no text. It keeps a four-row sample listing
  // with a placeholder name and leaves the list unselected.
  CurrentMacroName = QStringLiteral("Missing.qvml");
  open();
  EXPECT_TRUE(richEdit1()->toPlainText().isEmpty());
  EXPECT_EQ(info(0), QStringLiteral("     Имя: Pb12345"));
  EXPECT_EQ(richEdit2()->document()->blockCount(), 4);
  EXPECT_EQ(itemsOf(listBox1()), QStringList{"Pb0.qvml"});
  EXPECT_EQ(listBox1()->currentRow(), -1);
}

TEST_F(MacroEditorWindow, TypingWithinALineOrOntoAnEmptyOneNeitherFormatsNorCompiles) {
  openWith(QStringLiteral("Pb0.qvml"), templateText(MacroTemplateKind::Pb));
  // Index of the trailing empty line; the block count is last + 1 before typing.
  const int last = richEdit1()->document()->blockCount() - 1;  // the empty line
  typeAtTheEnd(QStringLiteral("CYCLE(3);"));
  key(Qt::Key_Return);
  // After Return the typed line is left raw: no indent, and the cycle count stays 0 because
  // nothing was compiled.
  EXPECT_EQ(line(last), QStringLiteral("CYCLE(3);"));
  EXPECT_EQ(info(4), QStringLiteral("Cycles: 0"));

  key(Qt::Key_Up);  // back onto the filled line
  // Leaving the line lays it out with a three-blank indent and pads it to 50 characters, then
  // compiles, so the cycle count becomes 1.
  EXPECT_EQ(line(last), QStringLiteral("   CYCLE(3);").leftJustified(50));
  EXPECT_EQ(richEdit1()->document()->blockCount(),
            last + 2);  // the empty line is gone
  EXPECT_EQ(info(4), QStringLiteral("Cycles: 1"));
  // Caret and listing highlight both follow the Up key to the line just formatted.
  EXPECT_EQ(caretLine(), last);
  EXPECT_EQ(highlightedRow(), last);
}

TEST_F(MacroEditorWindow, ArrowKeysAndClicksOntoAnotherLineMoveTheHighlightedRow) {
  openWith(QStringLiteral("Pb0.qvml"), templateText(MacroTemplateKind::Pb));
  key(Qt::Key_Down);
  EXPECT_EQ(highlightedRow(), 1);
  clickLine(4);
  EXPECT_EQ(caretLine(), 4);
  EXPECT_EQ(highlightedRow(), 4);
  // Within the line nothing changes.
  key(Qt::Key_Right);
  EXPECT_EQ(highlightedRow(), 4);

  // A held key: only letting it go at last counts.
  const auto send = [this](QEvent::Type type, bool repeated) {
    QKeyEvent event(type, Qt::Key_Down, Qt::NoModifier, QString(), repeated);
    QApplication::sendEvent(richEdit1(), &event);
  };
  send(QEvent::KeyPress, false);
  send(QEvent::KeyRelease, true);
  send(QEvent::KeyPress, true);
  send(QEvent::KeyRelease, true);
  EXPECT_EQ(highlightedRow(), 4);
  send(QEvent::KeyPress, true);
  // Only this final, non-repeated release moves the highlight, straight to row 7 (4 + 3).
  send(QEvent::KeyRelease, false);
  EXPECT_EQ(highlightedRow(), 7);
}

TEST_F(MacroEditorWindow, ErrorListAppearsAndStaysUntilDoubleClicked) {
  openWith(QStringLiteral("LiFe0.qvml"), templateText(MacroTemplateKind::LiFe));
  const int last = richEdit1()->document()->blockCount() - 1;
  typeAtTheEnd(QStringLiteral("BOGUS;"));
  // Typing alone does not compile, so the error list stays hidden.
  EXPECT_FALSE(listBox2()->isVisible());
  key(Qt::Key_Up);
  EXPECT_TRUE(listBox2()->isVisible());
  // The error message carries the block number of the faulty line, here last.
  EXPECT_EQ(itemsOf(listBox2()),
            QStringList{
                QStringLiteral("Ошибка в строке: %1. Название команды не определено.").arg(last)});
  EXPECT_EQ(info(5), QStringLiteral("Errors: 1"));

  // Remove the faulty line and compile again.
  key(Qt::Key_Down);
  // Back on the faulty line: Home, Shift+End and Delete empty it, then Up compiles the text again.
  key(Qt::Key_Home);
  key(Qt::Key_End, Qt::ShiftModifier);
  key(Qt::Key_Delete);
  key(Qt::Key_Up);
  EXPECT_EQ(info(5), QStringLiteral("Errors: 0"));
  EXPECT_TRUE(listBox2()->isVisible());
  // The list stays visible though empty; only the double click below hides it.
  EXPECT_EQ(listBox2()->count(), 0);

  QTest::mouseDClick(listBox2()->viewport(), Qt::LeftButton);
  EXPECT_FALSE(listBox2()->isVisible());
}

TEST_F(MacroEditorWindow, ClosingAsksToSaveAChangedText) {
  struct Case {
    bool edit;
    bool answer;
    QStringList questions;
    bool saved;
  };
  // Edited and answered yes saves RTF. Edited and answered no leaves the plain file. Unedited asks
  // nothing and saves nothing.
  const Case cases[] = {
      {true, true, {kSaveQuestion}, true},
      {true, false, {kSaveQuestion}, false},
      {false, true, {}, false},
  };
  const QString original = templateText(MacroTemplateKind::Pb);
  for (const Case& c : cases) {
    asked.clear();
    // One reply per pass; the unedited pass leaves it unused, and the next pass replaces it.
    answers = {c.answer};
    openWith(QStringLiteral("Pb0.qvml"), original);
    if (c.edit)
      typeAtTheEnd(QStringLiteral("MUSIC(CLICK);"));
    form->close();
    EXPECT_EQ(asked, c.questions);
    EXPECT_FALSE(editorFlags().open);
    const QByteArray bytes = ReadAll(MacroFolder() + QStringLiteral("Pb0.qvml"));
    EXPECT_EQ(IsRtf(bytes), c.saved);
    EXPECT_EQ(DecodeMacroFile(bytes).contains(QStringLiteral("MUSIC(CLICK);")), c.saved);
    if (c.saved) {  // with its colouring
      // The saved RTF is expected to carry this colour-table entry along with the text.
      EXPECT_TRUE(bytes.contains("\\red255\\green160\\blue160"));
    }
    delete form.data();
  }
}

// The question of a closing editor had "Нет" as its default and no
// way back; "Отмена" now keeps the editor open with the text as it was.
TEST_F(MacroEditorWindow, ClosingOffersCancelWhichKeepsTheTextAsItWas) {
  const QString original = templateText(MacroTemplateKind::Pb);
  openWith(QStringLiteral("Pb0.qvml"), original);
  typeAtTheEnd(QStringLiteral("MUSIC(CLICK);"));
  const QString edited = richEdit1()->toPlainText();
  // Recorded so the test can show Cancel leaves the caret where it was, not only the text.
  const int caret = richEdit1()->textCursor().position();
  // A three-way reply, taken by the cancellable question and not by the yes/no answers queue.
  TestHost().choices = {Answer::Cancel};
  form->close();
  EXPECT_EQ(TestHost().cancellableQuestions, QStringList{kSaveQuestion});
  EXPECT_TRUE(editorFlags().open);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(timer1()->isActive());
  EXPECT_EQ(richEdit1()->toPlainText(), edited);
  EXPECT_EQ(richEdit1()->textCursor().position(), caret);
  EXPECT_EQ(fileText(QStringLiteral("Pb0.qvml")), original);

  // The main window's menu item asks the same; "Отмена" keeps it open.
  TestHost().choices = {Answer::Cancel};
  toggle();
  // The request from the menu path is expected to be handled through the event loop; qWaitFor
  // keeps processing events for up to 3000 ms until the flag clears.
  ASSERT_TRUE(QTest::qWaitFor([] { return !editorFlags().closeRequested; }, 3000));
  EXPECT_TRUE(editorFlags().open);
  EXPECT_EQ(richEdit1()->toPlainText(), edited);

  // Yes now saves the edited text and lets the window close.
  TestHost().choices = {Answer::Yes};
  form->close();
  EXPECT_FALSE(editorFlags().open);
  EXPECT_TRUE(fileText(QStringLiteral("Pb0.qvml")).contains(QStringLiteral("MUSIC(CLICK);")));
}

// "Файл / Открыть" did nothing.
TEST_F(MacroEditorWindow, OpenCopiesTheChosenFileIntoTheFolderAndLoadsIt) {
  QTemporaryDir elsewhere;
  const QString outside = elsewhere.filePath(QStringLiteral("Gel7.qvml"));
  ASSERT_TRUE(WriteTextFile(outside, QStringLiteral("MACRO(Gel7);FAZE;END_FAZE;END_MACRO;")));
  put(QStringLiteral("A.qvml"), QStringLiteral("MACRO(A);END_MACRO;"));
  open();
  QString chosenFilter;
  // Starts as AnyFile, so the later check proves the editor set ExistingFile on the dialog.
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  QString toChoose = outside;
  // Captures the locals by reference; later steps change toChoose and the dialog picks up the new
  // path.
  answerDialog = [&](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    if (!files)
      return static_cast<int>(QDialog::Rejected);
    chosenFilter = files->nameFilters().join(u';');
    mode = files->fileMode();
    files->selectFile(toChoose);
    return static_cast<int>(QDialog::Accepted);
  };
  // The action is looked up by object name and triggered as a menu click would.
  form->item("N4")->trigger();
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  EXPECT_TRUE(chosenFilter.contains(QStringLiteral("*.qvml"))) << chosenFilter.toStdString();
  EXPECT_EQ(fileText(QStringLiteral("Gel7.qvml")),
            QStringLiteral("MACRO(Gel7);FAZE;END_FAZE;END_MACRO;"));
  EXPECT_TRUE(line(0).startsWith(QStringLiteral("MACRO(Gel7);"))) << line(0).toStdString();
  EXPECT_EQ(itemsOf(listBox1()), (QStringList{"A.qvml", "Gel7.qvml"}));
  EXPECT_EQ(listBox1()->currentRow(), 1);
  // No file of that name was in the folder, so nothing was asked.
  EXPECT_TRUE(asked.isEmpty());

  // A file of that name in the folder is replaced only when the user says so.
  ASSERT_TRUE(WriteTextFile(outside, QStringLiteral("MACRO(Gel7);END_MACRO;")));
  // Refusing the replacement keeps the folder's earlier copy, checked just below.
  answers = {false};
  form->item("N4")->trigger();
  EXPECT_EQ(asked, QStringList{QStringLiteral("Файл Gel7.qvml уже существует. Заменить?")});
  EXPECT_EQ(fileText(QStringLiteral("Gel7.qvml")),
            QStringLiteral("MACRO(Gel7);FAZE;END_FAZE;END_MACRO;"));
  asked.clear();
  answers = {true};
  form->item("N4")->trigger();
  EXPECT_EQ(fileText(QStringLiteral("Gel7.qvml")), QStringLiteral("MACRO(Gel7);END_MACRO;"));
  EXPECT_FALSE(line(1).contains(QStringLiteral("FAZE")));

  // A file of the folder itself is only loaded.
  asked.clear();
  // A file already inside the macro folder is loaded without a copy or a question and selects row
  // 0.
  toChoose = MacroFolder() + QStringLiteral("A.qvml");
  form->item("N4")->trigger();
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_TRUE(line(0).startsWith(QStringLiteral("MACRO(A);")));
  EXPECT_EQ(listBox1()->currentRow(), 0);

  // Cancelled: nothing changes.
  answerDialog = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
  form->item("N4")->trigger();
  EXPECT_TRUE(line(0).startsWith(QStringLiteral("MACRO(A);")));
}

// "Правка / Вырезать, Копировать, Вставить" did nothing; copied
// lines keep the blanks the layout pads them with.
TEST_F(MacroEditorWindow, EditItemsCutCopyAndPasteWithoutTrailingBlanks) {
  openWith(QStringLiteral("Pb0.qvml"), templateText(MacroTemplateKind::Pb));
  // Precondition: without the padding the check for trailing blanks would prove nothing.
  ASSERT_TRUE(line(1).endsWith(u' ')) << "the layout pads its lines";
  QTextCursor lines(richEdit1()->document()->findBlockByNumber(1));
  lines.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
  lines.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  richEdit1()->setTextCursor(lines);
  const QString second = line(1);
  const QString third = line(2);
  QApplication::clipboard()->clear();
  form->item("N16")->trigger();  // copy
  const QString copied = QApplication::clipboard()->text();
  // Strips trailing blanks only; leading indentation stays in the expected text.
  const auto withoutTrailingBlanks = [](QString text) {
    while (text.endsWith(u' '))
      text.chop(1);
    return text;
  };
  // The two copied lines joined by one line break, each without its padding.
  EXPECT_EQ(copied, withoutTrailingBlanks(second) + u'\n' + withoutTrailingBlanks(third));
  for (const QString& each : copied.split(u'\n'))
    EXPECT_FALSE(each.endsWith(u' ')) << each.toStdString();
  EXPECT_EQ(line(1), second);  // copying leaves the text alone

  // The keys do the same.
  QApplication::clipboard()->clear();
  key(Qt::Key_C, Qt::ControlModifier);
  // Ctrl+C must give exactly what the menu item copied.
  EXPECT_EQ(QApplication::clipboard()->text(), copied);

  form->item("N20")->trigger();  // cut
  EXPECT_EQ(QApplication::clipboard()->text(), copied);
  // Cutting removed the selected lines, including the one holding AKK_TYPE.
  EXPECT_FALSE(richEdit1()->toPlainText().contains(QStringLiteral("AKK_TYPE")));

  // Caret to the end first, so the paste goes after the remaining text.
  key(Qt::Key_End, Qt::ControlModifier);
  QApplication::clipboard()->setText(QStringLiteral("MUSIC(CLICK);"));
  form->item("N17")->trigger();  // paste
  EXPECT_TRUE(richEdit1()->toPlainText().contains(QStringLiteral("MUSIC(CLICK);")));
}

TEST_F(MacroEditorWindow, SwitchingEntriesAsksToSaveFirst) {
  // Runs once per answer; the files are rewritten each pass because answering yes changes A.qvml.
  for (const bool answer : {true, false}) {
    put(QStringLiteral("A.qvml"), QStringLiteral("MACRO(A);FAZE;END_FAZE;END_MACRO;"));
    put(QStringLiteral("B.qvml"), QStringLiteral("MACRO(B);END_MACRO;"));
    CurrentMacroName = QStringLiteral("A.qvml");
    open();
    ASSERT_EQ(itemsOf(listBox1()), (QStringList{"A.qvml", "B.qvml"}));
    typeAtTheEnd(QStringLiteral("LIGHT(1);"));
    asked.clear();
    answers = {answer};
    // Clicking the centre of row 1 switches to B.qvml while A's text is edited.
    const QRect entry = listBox1()->visualItemRect(listBox1()->item(1));
    QTest::mouseClick(listBox1()->viewport(), Qt::LeftButton, {}, entry.center());
    EXPECT_EQ(asked, QStringList{kSaveQuestion});
    EXPECT_TRUE(line(0).startsWith(QStringLiteral("MACRO(B);")));
    EXPECT_EQ(listBox1()->currentRow(), 1);
    // B loads whatever the answer; A keeps the typed line only when the answer was yes.
    EXPECT_EQ(fileText(QStringLiteral("A.qvml")).contains(QStringLiteral("LIGHT(1);")), answer);
    form->close();
    delete form.data();
  }
}

TEST_F(MacroEditorWindow, TheListGettingTheFocusLoadsNothing) {
  put(QStringLiteral("A.qvml"), QStringLiteral("MACRO(A);END_MACRO;"));
  put(QStringLiteral("B.qvml"), QStringLiteral("MACRO(B);END_MACRO;"));
  open();  // no current macro: nothing chosen
  ASSERT_EQ(itemsOf(listBox1()), (QStringList{"A.qvml", "B.qvml"}));
  form->activateWindow();
  // Tab focus alone must not pick a row or load anything.
  listBox1()->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_TRUE(richEdit1()->toPlainText().isEmpty());
  EXPECT_TRUE(CurrentMacroName.isEmpty());
  // The keyboard chooses like the mouse.
  QTest::keyClick(listBox1(), Qt::Key_Down);
  EXPECT_TRUE(line(0).startsWith(QStringLiteral("MACRO("))) << line(0).toStdString();
  EXPECT_FALSE(CurrentMacroName.isEmpty());
}

TEST_F(MacroEditorWindow, ATextThatCouldNotBeSavedKeepsTheWindowOpen) {
  put(QStringLiteral("B.qvml"), QStringLiteral("MACRO(B);END_MACRO;"));
  openWith(QStringLiteral("A.qvml"), QStringLiteral("MACRO(A);END_MACRO;"));
  // Renamed to a macro whose file exists; replacing it is refused.
  richEdit1()->setPlainText(QStringLiteral("MACRO(B);FAZE;END_FAZE;END_MACRO;"));
  // Yes to saving, then no to replacing B.qvml, so the save fails and the window stays.
  answers = {true, false};
  form->close();
  EXPECT_EQ(asked,
            (QStringList{kSaveQuestion, QStringLiteral("Файл B.qvml уже существует. Заменить?")}));
  EXPECT_TRUE(editorFlags().open);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(timer1()->isActive());
  // The refused replacement leaves B.qvml untouched.
  EXPECT_EQ(fileText(QStringLiteral("B.qvml")), QStringLiteral("MACRO(B);END_MACRO;"));

  // The program ending closes it all the same.
  ProgramClosing = true;
  // Re-queued, as the first pair was used up; with ProgramClosing set the window closes even
  // though saving fails again.
  answers = {true, false};
  form->close();
  EXPECT_FALSE(editorFlags().open);
}

TEST_F(MacroEditorWindow, TemplateAddAndMoveCommands) {
  open();
  // Two template entries, added in this order, make the list's first two rows.
  form->item("Pb1")->trigger();
  form->item("LiPo1")->trigger();
  EXPECT_TRUE(line(0).startsWith(QStringLiteral("MACRO(LiPo0);")));
  // The new entry gets the NAME0 template, an upper-case file name, the last row and the
  // selection.
  form->item("ToolButton6")->trigger();  // add
  EXPECT_TRUE(line(0).startsWith(QStringLiteral("MACRO(NAME0);")));
  EXPECT_EQ(itemsOf(listBox1()), (QStringList{"Pb0.QVML", "LiPo0.QVML", "NAME0.QVML"}));
  EXPECT_EQ(listBox1()->currentRow(), 2);
  EXPECT_EQ(info(0), QStringLiteral("   Имя: NAME0.QVML"));

  // Up swaps the entry with the one above, and the selection follows it to row 1.
  form->item("ToolButton4")->trigger();  // up
  EXPECT_EQ(itemsOf(listBox1()), (QStringList{"Pb0.QVML", "NAME0.QVML", "LiPo0.QVML"}));
  EXPECT_EQ(listBox1()->currentRow(), 1);
  form->item("ToolButton5")->trigger();  // down
  // The second Down finds the entry already last and changes nothing.
  form->item("ToolButton5")->trigger();  // the last stays last
  EXPECT_EQ(itemsOf(listBox1()), (QStringList{"Pb0.QVML", "LiPo0.QVML", "NAME0.QVML"}));
  EXPECT_EQ(listBox1()->currentRow(), 2);
  // None of these commands asks a question.
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(MacroEditorWindow, DeleteAsksAndEmptiesTheEditor) {
  put(QStringLiteral("A.qvml"), QStringLiteral("MACRO(A);END_MACRO;"));
  openWith(QStringLiteral("B.qvml"), QStringLiteral("MACRO(B);END_MACRO;"));
  // Answering no leaves the file in place.
  answers = {false};
  form->item("ToolButton7")->trigger();
  EXPECT_EQ(asked, QStringList{QStringLiteral("Удалить B.qvml?")});
  EXPECT_TRUE(QFile::exists(MacroFolder() + QStringLiteral("B.qvml")));

  answers = {true};
  // Answering yes removes the file and its list row, clears the selection and empties the text.
  form->item("ToolButton7")->trigger();
  EXPECT_FALSE(QFile::exists(MacroFolder() + QStringLiteral("B.qvml")));
  EXPECT_EQ(itemsOf(listBox1()), QStringList{"A.qvml"});
  EXPECT_EQ(listBox1()->currentRow(), -1);
  EXPECT_TRUE(richEdit1()->toPlainText().isEmpty());
  // The empty text compiled: the header alone, for no macro.
  EXPECT_EQ(richEdit2()->toPlainText(), QStringLiteral("03 00 D4 "));
  // With no macro the name row holds only its prefix.
  EXPECT_EQ(info(0), QStringLiteral("   Имя: "));
}

TEST_F(MacroEditorWindow, SaveWritesWithoutAskingAndSelectsTheSavedFile) {
  openWith(QStringLiteral("A.qvml"), QStringLiteral("MACRO(A);END_MACRO;"));
  // The text names a different macro; saving writes under that name, not under A.qvml.
  richEdit1()->setPlainText(QStringLiteral("MACRO(Lead1);FAZE;END_FAZE;END_MACRO;"));
  form->item("N5")->trigger();
  // Saving asks nothing, even for a new file name, and writes RTF.
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_TRUE(IsRtf(ReadAll(MacroFolder() + QStringLiteral("Lead1.qvml"))));
  EXPECT_EQ(itemsOf(listBox1()), (QStringList{"A.qvml", "Lead1.qvml"}));
  EXPECT_EQ(listBox1()->currentRow(), 1);
  // The toolbar's save button is the same command.
  richEdit1()->setPlainText(QStringLiteral("MACRO(Lead1);END_MACRO;"));
  form->item("ToolButton1")->trigger();
  // The toolbar button overwrites the same file with the changed text.
  EXPECT_EQ(fileText(QStringLiteral("Lead1.qvml")), QStringLiteral("MACRO(Lead1);END_MACRO;"));
}

TEST_F(MacroEditorWindow, PrintsThroughThePrintDialog) {
  openWith(QStringLiteral("Pb0.qvml"), templateText(MacroTemplateKind::Pb));
  // The PDF path lies in the fixture's temporary folder, so the printed output is removed with it.
  const QString pdf = folder.file(QStringLiteral("macro.pdf"));
  bool accept = false;
  QString documentName;
  answerDialog = [&](QDialog& dialog) {
    auto* print = qobject_cast<QPrintDialog*>(&dialog);
    if (!print || !accept)
      return static_cast<int>(QDialog::Rejected);
    documentName = print->printer()->docName();
    print->printer()->setOutputFormat(QPrinter::PdfFormat);
    print->printer()->setOutputFileName(pdf);
    return static_cast<int>(QDialog::Accepted);
  };
  // With accept false the dialog is rejected and no file may appear.
  form->item("ToolButton2")->trigger();
  EXPECT_FALSE(QFile::exists(pdf));

  accept = true;
  form->item("ToolButton2")->trigger();
  // The printer's document name is the upper-cased file name of the current macro.
  EXPECT_EQ(documentName, QStringLiteral("PB0.QVML"));
  EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF"));
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(MacroEditorWindow, ToolbarButtonsHaveHintsAndTheirOwnPictures) {
  open();
  const QList<QAction*> buttons = toolBar1()->actions();
  // Twelve actions: three separators at 2, 7 and 10 leave nine buttons (12 - 3).
  ASSERT_EQ(buttons.size(), 12);
  QList<QImage> pictures;
  for (int i = 0; i < buttons.size(); ++i) {
    QWidget* button = toolBar1()->widgetForAction(buttons[i]);
    const bool separator = i == 2 || i == 7 || i == 10;
    ASSERT_EQ(buttons[i]->isSeparator(), separator) << i;
    if (separator) {
      EXPECT_EQ(button->width(), 8);
      continue;
    }
    // Each real button is 31 by 30 and has a non-empty hint.
    EXPECT_EQ(button->size(), QSize(31, 30)) << i;
    EXPECT_FALSE(buttons[i]->toolTip().isEmpty()) << i;
    pictures.append(buttons[i]->icon().pixmap(24, 24).toImage());
  }
  ASSERT_EQ(pictures.size(), 9);
  for (int i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i].size(), QSize(24, 24));
    // Pixel-wise comparison of every pair, so two buttons sharing one picture fail.
    for (int j = 0; j < i; ++j)
      EXPECT_NE(pictures[i], pictures[j]) << i << " looks like " << j;
  }
}

TEST_F(MacroEditorWindow, ChargerMacroCommandsAreGreyedWithTheReason) {
  open();
  const QStringList greyed = {"ToolButton9", "ToolButton10", "N10", "N11"};
  // Every plain action, without separators and submenus, is enabled except the four listed.
  for (QAction* action : form->findChildren<QAction*>()) {
    if (action->isSeparator() || action->menu())
      continue;
    const QString name = action->objectName();
    EXPECT_EQ(action->isEnabled(), !greyed.contains(name)) << name.toStdString();
  }
  for (const char* name : {"N10", "N11"}) {
    QAction* action = form->item(name);
    EXPECT_EQ(action->toolTip(), kUnavailableHint) << name;
    // value(0) gives null when there is no associated object, which the next assertion catches.
    auto* menu = qobject_cast<QMenu*>(action->associatedObjects().value(0));
    ASSERT_NE(menu, nullptr) << name;
    // The menu must show tooltips, or the reason on N10 and N11 would never be seen.
    EXPECT_TRUE(menu->toolTipsVisible()) << name;
  }
  // A tool button's hint is its only caption: it stays, the reason follows.
  EXPECT_EQ(form->item("ToolButton9")->toolTip(),
            QStringLiteral("Прочитать из ЗУ\n") + kUnavailableHint);
  EXPECT_EQ(form->item("ToolButton10")->toolTip(),
            QStringLiteral("Записать в ЗУ\n") + kUnavailableHint);
}

TEST_F(MacroEditorWindow, HelpButtonAndItemShowTheLanguageReference) {
  open();
  for (const char* name : {"ToolButton12", "QVML1"}) {
    // Both actions must open help at the QVML reference document.
    form->item(name)->trigger();
    TFormHelp* help = HelpWindowInstance();
    ASSERT_NE(help, nullptr) << name;
    const auto* browser = Child<QTextBrowser>(help, "TextBrowser1");
    EXPECT_EQ(browser->source(), HelpDocumentUrl(HelpDocument::QvmlReference));
    EXPECT_TRUE(browser->toPlainText().startsWith("Справочник языка QVML\n"));
    // Closed after each pass, so the second action opens the window anew.
    CloseHelpWindow();
  }
}

TEST_F(MacroEditorWindow, Screenshot) {
  openWith(QStringLiteral("Pb0.qvml"), templateText(MacroTemplateKind::Pb));
  clickLine(4);
  const QImage image = SavedScreenshot(*form, QStringLiteral("macro_editor"));
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.size(), form->size());
  // The clicked line's row of the listing shows on light red, no other row.
  const QTextEdit& listing = *richEdit2();
  for (int row = 0; row < listing.document()->blockCount(); ++row) {
    const QRect area = ShownParagraph(listing, *form, row);
    // Counts pixels of exactly light red, with a tolerance of 0, inside the row's area on the
    // captured image.
    const int reddened = ColourCount(image, area, ToQColor(kLightRed), 0);
    // Row 4 needs more than 20 red pixels per pixel row of its height; a row 16 pixels high needs
    // over 320. Every other row needs none.
    if (row == 4)
      EXPECT_GT(reddened, area.height() * 20) << "at " << area.y();
    else
      EXPECT_EQ(reddened, 0) << "row " << row << " at " << area.y();
  }
}

}  // namespace
