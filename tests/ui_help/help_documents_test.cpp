/*
 * Checks that the Markdown help documents built into the program as Qt resources agree with the
 * program itself. The user guide must quote the hint strings of greyed menu items. The QVML
 * reference must list every macro statement with its decimal and hex code, every compiler message
 * ending, every editor template and every keyword substitution. Each document is also parsed with
 * QTextDocument to collect heading anchors made by HeadingAnchor. Every link shown in a
 * QTextBrowser must resolve to one of the documents and one of its anchors, and no two headings of
 * a document may share an anchor.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <algorithm>

#include "macro/command_table.h"
#include "macro/compiler.h"
#include "macro/templates.h"
#include "ui/help/unithelp.h"
#include "ui/kit/unavailable.h"

using namespace qv;

namespace {

// The documents the link and heading tests walk through.
const HelpDocument kDocuments[] = {HelpDocument::UserGuide, HelpDocument::QvmlReference};

// The Markdown as the program carries it.
QString markdownOf(const QUrl& url) {
  // A ':' in front of the URL's path names the Qt resource. A resource that cannot be opened gives
  // an empty string, so the content checks then fail on the missing text.
  QFile file(u':' + url.path());
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(file.readAll());
}

QString reference() {
  return markdownOf(HelpDocumentUrl(HelpDocument::QvmlReference));
}

TEST(UserGuide, QuotesTheGreyedItemsHintsAsTheMenuShowsThem) {
  // simplified() turns line breaks and runs of spaces into single spaces, so a hint wrapped across
  // Markdown lines still matches.
  const QString text = markdownOf(HelpDocumentUrl(HelpDocument::UserGuide)).simplified();
  for (const QString& hint : {kUnavailableHint, kNoDocumentHint})
    EXPECT_TRUE(text.contains(u'«' + hint + u'»')) << hint.toStdString();
}

TEST(QvmlReference, NamesEveryStatementWithItsCode) {
  const QStringList lines = reference().split(u'\n');
  for (const MacroCommand& command : MacroCommandTable) {
    // A statement's row in the table starts with its pattern in backticks as the first cell.
    const QString start = QStringLiteral("| `") + command.pattern + QStringLiteral("` |");
    const auto row = std::find_if(lines.begin(), lines.end(),
                                  [&](const QString& line) { return line.startsWith(start); });
    ASSERT_NE(row, lines.end()) << command.pattern.toStdString();
    // The hex code is padded with zeros to two upper-case digits, so code 10 must appear as "| 10
    // | 0A |" in the same row.
    const QString codes = QStringLiteral("| %1 | %2 |")
                              .arg(command.code)
                              .arg(QString::number(command.code, 16).toUpper(), 2, u'0');
    EXPECT_TRUE(row->contains(codes)) << row->toStdString() << " lacks " << codes.toStdString();
  }
}

TEST(QvmlReference, QuotesEveryCompilerMessageAsTheEditorShowsIt) {
  const QString text = reference();
  for (const QString& ending : MacroErrorEndings) {
    // Matches the message start, any line of digits and the ending, all inside « », with the fixed
    // parts escaped so they match literally.
    const QRegularExpression message(u'«' + QRegularExpression::escape(kMacroErrorStart) +
                                     QStringLiteral("\\d+") + QRegularExpression::escape(ending) +
                                     u'»');
    EXPECT_TRUE(message.match(text).hasMatch()) << ending.toStdString();
  }
}

TEST(QvmlReference, ShowsEveryTemplateAsTheEditorWritesIt) {
  const QString text = reference();
  for (const MacroTemplate& macroTemplate : MacroTemplates) {
    // The template must appear as the whole body of a fenced code block, exactly as stored.
    const QString block =
        QStringLiteral("```\n") + QString::fromLatin1(macroTemplate.text) + QStringLiteral("\n```");
    EXPECT_TRUE(text.contains(block)) << macroTemplate.text;
  }
}

TEST(QvmlReference, ListsEveryWordThatStandsForANumber) {
  const QString text = reference();
  for (const KeywordSubstitution& s : KeywordSubstitutions) {
    // The word in backticks and its replacement must sit in adjacent cells of one row.
    const QString row =
        QStringLiteral("| `%1` | %2 |").arg(QLatin1String(s.word), QLatin1String(s.replacement));
    EXPECT_TRUE(text.contains(row)) << row.toStdString();
  }
}

// Anchors are lower-cased and trimmed. Spaces become hyphens, while dots, colons and commas are
// dropped, so "qv20.ini" becomes "qv20ini". Hyphens inside words stay.
TEST(HeadingAnchor, AsTheDocumentsLinkToHeadings) {
  const struct {
    const char* heading;
    const char* anchor;
  } cases[] = {
      {"Сообщения компилятора", "сообщения-компилятора"},
      {"Файл настроек qv20.ini", "файл-настроек-qv20ini"},
      {"Суффиксы значений: C, S, A и INPUT", "суффиксы-значений-c-s-a-и-input"},
      {"Программы командной строки: qvctl и qvsim", "программы-командной-строки-qvctl-и-qvsim"},
      {"Байт-код и листинг", "байт-код-и-листинг"},
      {"  Шаблоны ", "шаблоны"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HeadingAnchor(QString::fromUtf8(c.heading)), QString::fromUtf8(c.anchor))
        << c.heading;
  }
}

// A link that leads nowhere shows an empty page or the top of a document.
TEST(HelpDocuments, EveryLinkReachesADocumentAndItsSection) {
  // Maps each document's resource path to the anchors of its headings, so a resolved link can be
  // checked by path and then by fragment.
  QMap<QString, QStringList> anchorsByPath;
  for (const HelpDocument document : kDocuments) {
    const QUrl url = HelpDocumentUrl(document);
    QTextDocument parsed;
    parsed.setMarkdown(markdownOf(url));
    // An empty parse means the resource is missing, and every later check would be meaningless.
    ASSERT_FALSE(parsed.isEmpty()) << url.toString().toStdString();
    anchorsByPath.insert(url.path(), HeadingAnchors(parsed));
  }
  int links = 0;
  for (const HelpDocument document : kDocuments) {
    QTextBrowser browser;
    // The browser renders the document as a reader sees it, so the links checked are the ones that
    // are actually clickable.
    browser.setSource(HelpDocumentUrl(document));
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QString href = it.fragment().charFormat().anchorHref();
        if (href.isEmpty())
          continue;
        ++links;
        // Relative links are resolved against the shown document, so a bare "#fragment" points
        // into the same file.
        const QUrl target = browser.source().resolved(QUrl(href));
        ASSERT_TRUE(anchorsByPath.contains(target.path())) << href.toStdString();
        if (target.hasFragment()) {
          EXPECT_TRUE(anchorsByPath[target.path()].contains(target.fragment()))
              << href.toStdString();
        }
      }
    }
  }
  // Guards against passing vacuously when no links are found.
  EXPECT_GT(links, 0);
}

TEST(HelpDocuments, HeadingsAreUniqueLinkTargets) {
  for (const HelpDocument document : kDocuments) {
    QTextDocument parsed;
    parsed.setMarkdown(markdownOf(HelpDocumentUrl(document)));
    // Two equal anchors would leave a link unable to reach the second heading.
    QStringList anchors = HeadingAnchors(parsed);
    const qsizetype count = anchors.size();
    anchors.removeDuplicates();
    EXPECT_EQ(anchors.size(), count) << HelpDocumentUrl(document).toString().toStdString();
  }
}

}  // namespace
