/*
 * Compiles macro text into CompiledMacro's byte image. Comments are stripped first. Each line is
 * upper-cased, keeping "Tc" and "t" after "IF(", and its keywords are substituted. Each line is
 * then split into at most two statements, and each statement is matched to MacroCommandTable,
 * operand-checked, encoded and emitted after its command code. Errors become text in
 * MacroErrorList and raise errorCount; only an image overflow or too many lines stops compiling.
 * ReadMacroStatements applies the same preparation and splitting but emits nothing, listing each
 * statement's table entry and operand texts.
 */
#include "macro/compiler.h"

#include <QVector>

#include "common/settings_record.h"
#include "common/text.h"
#include "macro/byte_code.h"
#include "macro/command_table.h"
#include "macro/file_name.h"

namespace qv {

// Pairs go to ReplaceFirst in table order, each one working on the line the previous pairs
// produced.
const KeywordSubstitution KeywordSubstitutions[kKeywordSubstitutionCount] = {
    {"INPUT", "65535"}, {"PB", "1"},       {"NICD", "2"},      {"NIMH", "3"},
    {"LIPO", "4"},      {"LIION", "5"},    {"LIS", "6"},       {"LIFE", "7"},
    {"(START)", "(0)"}, {"(STOP)", "(1)"}, {"(CLICK)", "(2)"}, {"(FLAME)", "(3)"},
    {"(ERROR)", "(4)"},
};

// These endings are indexed by MacroError and follow kMacroErrorStart and the line index in each
// message.
const QString MacroErrorEndings[kMacroErrorCount] = {
    QStringLiteral(". Неверный синтаксис."),
    QStringLiteral(". Название команды не определено."),
    QStringLiteral(". Неверное количество операндов."),
    QStringLiteral(". Макрос длиннее 255 байт."),
    QStringLiteral(". Текст длиннее 256 строк."),
};

QStringList MacroErrorList;

namespace {

void reportLineError(int line, MacroError error) {
  // The message is still recorded after the count stops at 255.
  if (CompiledMacro.errorCount < 255)
    ++CompiledMacro.errorCount;  // never wraps back to 0
  ReportMacroError(kMacroErrorStart + QString::number(line) +
                   MacroErrorEndings[static_cast<int>(error)]);
}

QString textBefore(const QString& text, QChar ch) {
  return TrimmedText(text.section(ch, 0, 0));
}

// The key is the text before the first "=". Failing that, it is the text before ">" or "<" with
// the sign kept, or the text before "(". "IF(U>4" gives "IF(U>", matched against table patterns by
// prefix.
QString commandKey(const QString& statement) {
  if (statement.contains(u'='))
    return textBefore(statement, u'=');
  if (statement.contains(u'>'))
    return textBefore(statement, u'>') + u'>';
  if (statement.contains(u'<'))
    return textBefore(statement, u'<') + u'<';
  if (statement.contains(u'('))
    return textBefore(statement, u'(');
  return statement;
}

int givenOperandCount(const QString& statement, int expected) {
  const int commas = CountChar(statement, u',');
  // With no operands expected, any comma makes the count wrong. Otherwise commas plus one: "F(1,2"
  // counts 2.
  return expected == 0 ? commas : commas + 1;
}

// The text of operand j, or false when the statement holds none.
bool operandText(const QString& statement, int j, QString& text) {
  // Operand 0 of a statement with "=", ">" or "<" is the text after that sign, stopping at ")".
  // All other operands are comma fields inside the parentheses.
  if (j == 0 && statement.contains(u'=')) {
    text = TextField(statement, 1, u'=');
  } else if (j == 0 && statement.contains(u'>')) {
    text = TextField(TextField(statement, 1, u'>'), 0, u')');
  } else if (j == 0 && statement.contains(u'<')) {
    text = TextField(TextField(statement, 1, u'<'), 0, u')');
  } else if (statement.contains(u'(')) {
    text = TextField(TextField(TextField(statement, 1, u'('), 0, u')'), j, u',');
  } else {
    return false;
  }
  text = TrimmedText(text);
  return true;
}

QString substituteKeywords(QString line) {
  // A line containing "MACRO" anywhere gets no substitution at all.
  if (line.isEmpty() || line.contains(QStringLiteral("MACRO")))
    return line;
  for (const KeywordSubstitution& s : KeywordSubstitutions) {
    line = ReplaceFirst(line, QString::fromLatin1(s.word), QString::fromLatin1(s.replacement));
  }
  return line;
}

// The one or two statements of a line (already upper-cased and
// substituted): its text up to the first ";", split after a ")" so that an
// IF's action is the second.
std::pair<QString, QString> lineStatements(const QString& line) {
  // "IF(U>4)GO(1);x" yields "IF(U>4" and "GO(1". The ")" that splits them is gone, and any third
  // statement is dropped.
  const QString s = TextField(line, 0, u';');
  return {TextField(s, 0, u')'), TextField(s, 1, u')')};
}

QStringList preparedLines(const QString& text) {
  // Comments are stripped from the whole text before splitting, so a block comment may span lines.
  // Line breaks are kept, so line indexes still match the text.
  QStringList lines = StripComments(text).split(u'\n');
  for (QString& line : lines)
    line = substituteKeywords(UpperCaseMacroLine(line));
  return lines;
}

// Compiles the statements of one line (already upper-cased and substituted).
bool compileLine(int k, const QString& line) {
  const auto [a, b] = lineStatements(line);
  // A second statement without an IF is reported but still compiled.
  if (!b.isEmpty() && !a.contains(QStringLiteral("IF(")))
    reportLineError(k, MacroError::Syntax);
  // False comes only from an image overflow, and it ends CompileMacro's loop.
  if (!a.isEmpty() && !CompileStatement(k, a))
    return false;
  if (!b.isEmpty() && !CompileStatement(k, b))
    return false;
  return true;
}

}  // namespace

void ReportMacroError(const QString& message) {
  MacroErrorList.append(message);
}

QString StripComments(const QString& text) {
  const qsizetype n = text.size();
  QString result;
  result.reserve(n);
  int depth = 0;
  bool lineComment = false;
  // i is 0-based here; the pairs are the character and the next one, and the
  // two before it for the closing pair, so "*/" itself is still dropped.
  for (qsizetype i = 0; i < n; ++i) {
    const QChar ch = text[i];
    const QChar next = i + 1 < n ? text[i + 1] : QChar();
    if (ch == u'/' && next == u'*')
      ++depth;
    if (i >= 2 && text[i - 2] == u'*' && text[i - 1] == u'/')
      --depth;
    if (ch == u'/' && next == u'/')
      lineComment = true;
    // Line breaks are kept even inside a block comment, and they end a "//" comment.
    if (ch == u'\r' || ch == u'\n') {
      lineComment = false;
      result += ch;
    } else if (!lineComment && depth == 0) {
      result += ch;
    }
  }
  return result;
}

QString UpperCaseMacroLine(const QString& line) {
  QString upper = line;
  for (QChar& ch : upper)
    ch = ch.toUpper();
  const QString conditionStart = QStringLiteral("IF(");
  // Positions in upper and line match because toUpper is applied one QChar at a time. "if(tc<3"
  // becomes "IF(Tc<3", and "if(t>5" becomes "IF(t>5"; a capital "T" alone stays upper-case.
  for (qsizetype at = upper.indexOf(conditionStart); at >= 0;
       at = upper.indexOf(conditionStart, at + 1)) {
    const qsizetype begin = at + conditionStart.size();
    qsizetype end = begin;
    while (end < line.size() && line[end].isLetter())
      ++end;
    const QString subject = line.mid(begin, end - begin);
    if (subject.compare(QStringLiteral("Tc"), Qt::CaseInsensitive) == 0) {
      upper.replace(begin, 2, QStringLiteral("Tc"));
    } else if (subject == QStringLiteral("t")) {
      upper[begin] = u't';
    }
  }
  return upper;
}

int FindMacroCommand(const QString& statement) {
  const QString key = commandKey(statement);
  if (key.isEmpty())
    return -1;
  for (int entry = 0; entry < kMacroCommandCount; ++entry) {
    // The first entry whose pattern starts with the key wins, so table order decides between
    // patterns that share a prefix.
    if (MacroCommandTable[entry].pattern.startsWith(key))
      return entry;
  }
  return -1;
}

bool CompileStatement(int line, const QString& statement) {
  const int entry = FindMacroCommand(statement);
  // Unknown commands and wrong operand counts emit nothing and return true, so compiling goes on
  // with the next statement.
  if (entry < 0) {
    reportLineError(line, MacroError::UnknownCommand);
    return true;
  }
  const int expected = MacroOperandCount(entry);
  if (givenOperandCount(statement, expected) != expected) {
    reportLineError(line, MacroError::OperandCount);
    return true;
  }
  QByteArray operands;
  QString macroName;
  for (int j = 0; j < expected; ++j) {
    QString text;
    // An operand with no text adds no bytes.
    if (!operandText(statement, j, text))
      continue;
    const OperandKind kind = MacroOperandKind(entry, j);
    // Only an S operand changes CurrentMacroName, and only once the whole statement has fit into
    // the image.
    if (kind == OperandKind::S)
      macroName = MacroFileBaseName(text) + QStringLiteral(".QVML");
    operands += EncodeOperand(text, kind);
  }
  // The test covers the command code byte plus all operand bytes before anything is emitted, so a
  // statement that does not fit leaves no part of itself in the image.
  if (CompiledMacro.length + 1 + operands.size() > kMacroImageLimit) {
    reportLineError(line, MacroError::ImageTooLong);
    return false;
  }
  EmitCommandCode(line, entry);
  for (const char byte : operands)
    EmitByte(line, static_cast<uint8_t>(byte));
  if (!macroName.isEmpty())
    CurrentMacroName = macroName;
  return true;
}

void CompileMacro(const QString& text) {
  const QStringList lines = preparedLines(text);
  ResetCompiledMacro();
  MacroErrorList.clear();
  for (int i = 0; i < 3; ++i)
    EmitByte(0, 0);
  for (int k = 0; k < lines.size(); ++k) {
    // Lines past kMacroLineLimit are ignored while they hold nothing before ";". The first one
    // with content reports TextTooLong and ends compiling.
    if (k >= kMacroLineLimit) {
      // Only a line that holds a statement makes the text too long.
      if (TextField(lines[k], 0, u';').isEmpty())
        continue;
      reportLineError(k, MacroError::TextTooLong);
      break;
    }
    if (!compileLine(k, lines[k]))
      break;
  }
  // Sealing happens after a break too, so a failed compile still leaves a sealed image.
  SealMacroImage();
}

QList<MacroStatement> ReadMacroStatements(const QString& text) {
  const QStringList lines = preparedLines(text);
  QList<MacroStatement> statements;
  auto read = [&statements](int line, const QString& statement) {
    // Entry -1 marks an unknown command or a wrong operand count; such a statement keeps an empty
    // operand list.
    MacroStatement one{line, FindMacroCommand(statement), {}};
    if (one.entry >= 0) {
      const int expected = MacroOperandCount(one.entry);
      if (givenOperandCount(statement, expected) != expected)
        one.entry = -1;
      for (int j = 0; one.entry >= 0 && j < expected; ++j) {
        QString operand;
        // The result is ignored on purpose: a missing operand becomes an empty string, so the list
        // always holds exactly the expected count.
        operandText(statement, j, operand);
        one.operands << operand;
      }
    }
    statements << one;
  };
  // Lines beyond kMacroLineLimit are skipped silently, and MacroErrorList is left untouched.
  for (int k = 0; k < lines.size() && k < kMacroLineLimit; ++k) {
    const auto [a, b] = lineStatements(lines[k]);
    if (!a.isEmpty())
      read(k, a);
    if (!b.isEmpty())
      read(k, b);
  }
  return statements;
}

}  // namespace qv
