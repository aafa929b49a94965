/*
 * Shows the program's built-in Markdown documents in one help window, held by a guarded pointer,
 * so each ShowHelp call reuses the open window or makes and centres a new one. Showing a document
 * only sets the browser's source. When that source changes, documentShown gives every heading a
 * top margin and an anchor name from HeadingAnchor, titles the window from the first block, and
 * scrolls to the URL's fragment. The back and forward buttons start disabled and follow the
 * browser's history signals. A closed window deletes itself, and the guarded pointer then reads
 * null.
 */
#include "ui/help/unithelp.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The first size; placeFirstTime then bounds it to 90% of the screen's free area.
constexpr int kFirstWidth = 760;
constexpr int kFirstHeight = 640;
constexpr int kTextMargin = 12;
constexpr int kHeadingSpace = 12;
const QString kHelpCaption = QStringLiteral("Справка");

// By HelpDocument.
const char* const kDocumentFiles[] = {"user-guide.md", "qvml-reference.md"};

// QPointer reads null once the window is deleted after closing, so every user tests it before use.
QPointer<TFormHelp> helpWindow;

// The Markdown reader gives headings neither the names that links to
// sections need nor space above them.
void setUpHeadings(QTextDocument& document) {
  // Only heading blocks (level above zero) are changed; ordinary paragraphs keep their formats.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextBlockFormat spaced = block.blockFormat();
    if (spaced.headingLevel() == 0)
      continue;
    QTextCursor cursor(block);
    spaced.setTopMargin(kHeadingSpace);
    cursor.setBlockFormat(spaced);
    QTextCharFormat name;
    name.setAnchor(true);
    name.setAnchorNames({HeadingAnchor(block.text())});
    // Selecting to the end of the block puts the anchor name on the whole heading, and merging
    // keeps its existing bold and size.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(name);
  }
}

// A button starts disabled; the browser's backwardAvailable and forwardAvailable signals enable it
// once there is history.
QAction* addHistoryButton(QToolBar* bar, QStyle::StandardPixmap icon, const QString& caption,
                          QKeySequence::StandardKey key) {
  QAction* action = bar->addAction(bar->style()->standardIcon(icon), caption);
  action->setShortcut(key);
  action->setEnabled(false);
  return action;
}

// On the screen the user works on, in its middle, never larger than it.
void placeFirstTime(QWidget* window) {
  const QWidget* active = QApplication::activeWindow();
  // Falls back to the primary screen when none of the program's windows is active, and leaves the
  // window where it is if there is no screen at all.
  const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  const QRect area = screen->availableGeometry();
  // On a 1920 x 1080 free area the limit is 1728 x 972, so a 760 x 640 window keeps its size and
  // is then centred.
  window->resize(window->size().boundedTo(area.size() * 0.9));
  window->move(area.center() - window->rect().center());
}

}  // namespace

QUrl HelpDocumentUrl(HelpDocument document) {
  // The enum's value indexes kDocumentFiles, so UserGuide (0) gives qrc:/help/user-guide.md.
  return QUrl(QStringLiteral("qrc:/help/") +
              QLatin1String(kDocumentFiles[static_cast<int>(document)]));
}

QString HeadingAnchor(const QString& heading) {
  QString anchor;
  // "Getting Started: Tools!" becomes "getting-started-tools": letters, digits, "-" and "_" stay,
  // each blank becomes "-" (two blanks give "--"), anything else is dropped.
  for (const QChar ch : heading.trimmed().toLower()) {
    if (ch.isLetterOrNumber() || ch == u'-' || ch == u'_') {
      anchor += ch;
    } else if (ch == u' ') {
      anchor += u'-';
    }
  }
  return anchor;
}

// Uses the same rule as setUpHeadings, so these are exactly the names the shown headings carry.
QStringList HeadingAnchors(const QTextDocument& document) {
  QStringList anchors;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() > 0)
      anchors.append(HeadingAnchor(block.text()));
  }
  return anchors;
}

TFormHelp::TFormHelp(QWidget* parent)
    : QWidget(parent, Qt::Window),
      ToolBar1(new QToolBar(this)),
      TextBrowser1(new QTextBrowser(this)) {
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  TextBrowser1->setObjectName(QStringLiteral("TextBrowser1"));
  // Closing deletes the window, which clears helpWindow.
  setAttribute(Qt::WA_DeleteOnClose);
  // Help left open never keeps the program running.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(kFirstWidth, kFirstHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar1);
  layout->addWidget(TextBrowser1, 1);

  ToolBar1->setMovable(false);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QAction* back =
      addHistoryButton(ToolBar1, QStyle::SP_ArrowBack, QStringLiteral("Назад"), QKeySequence::Back);
  QAction* forward = addHistoryButton(ToolBar1, QStyle::SP_ArrowForward, QStringLiteral("Вперёд"),
                                      QKeySequence::Forward);
  connect(back, &QAction::triggered, TextBrowser1, &QTextBrowser::backward);
  connect(forward, &QAction::triggered, TextBrowser1, &QTextBrowser::forward);
  connect(TextBrowser1, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  connect(TextBrowser1, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

  TextBrowser1->setOpenExternalLinks(true);
  // Kept by the document whatever it shows.
  TextBrowser1->document()->setDocumentMargin(kTextMargin);
  connect(TextBrowser1, &QTextBrowser::sourceChanged, this, &TFormHelp::documentShown);
  // Escape closes, and so deletes, the window.
  new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
}

void TFormHelp::showDocument(HelpDocument document) {
  TextBrowser1->setSource(HelpDocumentUrl(document));
}

QString TFormHelp::documentTitle() const {
  return TextBrowser1->document()->firstBlock().text();
}

// The browser scrolled to a section before its heading had a name.
void TFormHelp::documentShown(const QUrl& url) {
  // Runs for every newly shown source, because a freshly loaded document's headings have no names.
  // The scroll to the fragment is repeated once those names exist.
  setUpHeadings(*TextBrowser1->document());
  setWindowTitle(kHelpCaption + QStringLiteral(" — ") + documentTitle());
  if (url.hasFragment())
    TextBrowser1->scrollToAnchor(url.fragment());
}

void ShowHelp(HelpDocument document) {
  // A window that is hidden but not yet deleted counts as gone, so a new one is made and placed. A
  // window that is still open stays where the user put it.
  if (!HelpWindowInstance()) {
    helpWindow = new TFormHelp;
    placeFirstTime(helpWindow);
  }
  helpWindow->showDocument(document);
  // Clearing only the minimized bit restores a minimized window and keeps any maximized state.
  helpWindow->setWindowState(helpWindow->windowState() & ~Qt::WindowMinimized);
  helpWindow->show();
  helpWindow->raise();
  helpWindow->activateWindow();
}

TFormHelp* HelpWindowInstance() {
  // A closed window is gone, even while its deletion is pending.
  return helpWindow && helpWindow->isVisible() ? helpWindow.data() : nullptr;
}

void CloseHelpWindow() {
  // Closing is enough: the deletion follows from WA_DeleteOnClose.
  if (helpWindow)
    helpWindow->close();
}
