/*
 * Tests the help window TFormHelp as reached from the main window. Menu items N10 and N36 and the
 * Shift+F1 and Ctrl+F2 keys show the user guide or the QVML reference in one shared window, whose
 * title follows the document. Links between the two documents are followed by a mouse click on the
 * link, and the view must then start at the linked heading, with the toolbar's first action going
 * back. The fixture's destructor closes the help window so no test inherits one. A screenshot test
 * checks that the title is drawn in the text colour.
 */
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QtTest/QTest>

#include "tests/support/pixels.h"
#include "tests/support/screenshot.h"
#include "tests/support/shown_windows.h"
#include "tests/ui_main/main_window_fixture.h"
#include "ui/help/unithelp.h"

using namespace qv;

namespace {

// Each title is its document's first heading and also ends the window title after "Справка — ".
const QString kGuideTitle = QStringLiteral("Руководство пользователя");
const QString kReferenceTitle = QStringLiteral("Справочник языка QVML");

class HelpWindow : public MainWindowTest {
 protected:
  ~HelpWindow() override { CloseHelpWindow(); }

  // Clicks the first link to href in the shown document, as the user would.
  static void clickLink(QTextBrowser* browser, const QString& href) {
    QTextDocument* document = browser->document();
    // Walks every block and its fragments in order, so the first matching link in the document is
    // the one clicked.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().anchorHref() != href)
          continue;
        QTextCursor inside(document);
        // The cursor goes one character inside the fragment, so its rectangle lies within the link
        // rather than on its boundary with the text before it.
        inside.setPosition(fragment.position() + 1);
        browser->setTextCursor(inside);
        // Scrolling the cursor into view first makes the click land on visible text.
        browser->ensureCursorVisible();
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {},
                          browser->cursorRect(inside).center());
        return;
      }
    }
    // Reached only when no fragment carries the href; the test goes on but is marked failed.
    ADD_FAILURE() << "no link to " << href.toStdString();
  }

  static QTextBrowser* textBrowser1(const TFormHelp* help) {
    return Child<QTextBrowser>(help, "TextBrowser1");
  }
  // The title of the document shown: its first heading.
  static QString documentTitle(const TFormHelp* help) {
    return textBrowser1(help)->document()->firstBlock().text();
  }

  // The text of the first line in the browser's view.
  static QString topLine(QTextBrowser* browser) {
    // The point is the viewport's horizontal middle, 10 pixels below its top, so the block found
    // is the first visible line.
    return browser->cursorForPosition(QPoint(browser->viewport()->width() / 2, 10)).block().text();
  }
};

TEST_F(HelpWindow, HelpItemsShowTheirDocumentInOneWindow) {
  startMainWindow();
  struct Case {
    const char* item;
    HelpDocument document;
    QString title;
  } cases[] = {
      {"N10", HelpDocument::UserGuide, kGuideTitle},
      {"N36", HelpDocument::QvmlReference, kReferenceTitle},
      {"N36", HelpDocument::QvmlReference, kReferenceTitle},
      {"N10", HelpDocument::UserGuide, kGuideTitle},
  };
  // The cases return to each document again, so every trigger must leave exactly one window, and
  // it must be the same one as the first.
  TFormHelp* first = nullptr;
  for (const Case& c : cases) {
    form->item(c.item)->trigger();
    const QList<TFormHelp*> windows = ShownWindows<TFormHelp>();
    ASSERT_EQ(windows.size(), 1) << c.item;
    TFormHelp* help = windows[0];
    if (!first)
      first = help;
    EXPECT_EQ(help, first) << c.item;
    EXPECT_EQ(HelpWindowInstance(), help);
    const QTextBrowser* browser = textBrowser1(help);
    // The source must equal the document URL exactly, with no fragment.
    EXPECT_EQ(browser->source(), HelpDocumentUrl(c.document)) << c.item;
    EXPECT_TRUE(browser->toPlainText().startsWith(c.title + u'\n')) << c.item;
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Справка — ") + c.title) << c.item;
  }
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HelpWindow, ShortcutsOpenTheHelp) {
  startMainWindow();
  // The main window is made active and waited for before each key press, so that the key reaches
  // it.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form.get(), Qt::Key_F1, Qt::ShiftModifier);
  ASSERT_NE(HelpWindowInstance(), nullptr);
  EXPECT_EQ(documentTitle(HelpWindowInstance()), kGuideTitle);

  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form.get(), Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(documentTitle(HelpWindowInstance()), kReferenceTitle);
  // Ctrl+F2 switched the existing window instead of opening another.
  EXPECT_EQ(ShownWindows<TFormHelp>().size(), 1);
}

TEST_F(HelpWindow, GuideLinkLeadsToTheReferenceSectionAndBack) {
  startMainWindow();
  form->item("N10")->trigger();
  TFormHelp* help = HelpWindowInstance();
  ASSERT_NE(help, nullptr);
  QTextBrowser* browser = textBrowser1(help);
  QAction* back = Child<QToolBar>(help, "ToolBar1")->actions().value(0);
  ASSERT_NE(back, nullptr);
  // Back starts disabled because nothing has been visited before.
  EXPECT_FALSE(back->isEnabled());

  clickLink(browser, QStringLiteral("qvml-reference.md#сообщения-компилятора"));
  // The fragment is dropped before comparing, because the link carries the section anchor.
  EXPECT_EQ(browser->source().adjusted(QUrl::RemoveFragment),
            HelpDocumentUrl(HelpDocument::QvmlReference));
  EXPECT_EQ(help->windowTitle(), QStringLiteral("Справка — ") + kReferenceTitle);
  // The section is at the top of the view, not the document's start.
  EXPECT_GT(browser->verticalScrollBar()->value(), 0);
  EXPECT_EQ(topLine(browser), QStringLiteral("Сообщения компилятора"));

  ASSERT_TRUE(back->isEnabled());
  // Back returns to the guide's exact URL and restores its window title.
  back->trigger();
  EXPECT_EQ(browser->source(), HelpDocumentUrl(HelpDocument::UserGuide));
  EXPECT_EQ(help->windowTitle(), QStringLiteral("Справка — ") + kGuideTitle);
}

TEST_F(HelpWindow, ReferenceLinksBackToTheGuide) {
  startMainWindow();
  form->item("N36")->trigger();
  QTextBrowser* browser = textBrowser1(HelpWindowInstance());
  clickLink(browser, QStringLiteral("user-guide.md#редактор-макросов"));
  EXPECT_EQ(documentTitle(HelpWindowInstance()), kGuideTitle);
  // The link in the other direction also puts the target heading at the top of the view.
  EXPECT_EQ(topLine(browser), QStringLiteral("Редактор макросов"));
}

TEST_F(HelpWindow, ClosesWithTheMainWindow) {
  startMainWindow();
  form->item("N10")->trigger();
  ASSERT_NE(HelpWindowInstance(), nullptr);
  closeMainWindow();
  // Closing the main window clears the instance pointer and leaves no TFormHelp shown.
  EXPECT_EQ(HelpWindowInstance(), nullptr);
  EXPECT_TRUE(ShownWindows<TFormHelp>().isEmpty());
}

TEST_F(HelpWindow, Screenshot) {
  startMainWindow();
  form->item("N10")->trigger();
  TFormHelp& help = *HelpWindowInstance();
  // The screenshot is the size of the whole window, so rectangles relative to the window apply to
  // it.
  const QImage image = SavedScreenshot(help, QStringLiteral("help"));
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.size(), help.size());
  // The guide opens at its title, written in the text's colour.
  const QTextBrowser& browser = *textBrowser1(&help);
  ASSERT_EQ(browser.document()->firstBlock().text(), kGuideTitle);
  const QRect title = ShownParagraph(browser, help, 0);
  const QColor ink = browser.palette().color(QPalette::Text);
  // The title needs at least five text-coloured pixels per pixel of its height, so an empty title
  // or one in the wrong colour fails.
  EXPECT_GT(ColourCount(image, title, ink), title.height() * 5) << "at " << title.y();
}

}  // namespace
