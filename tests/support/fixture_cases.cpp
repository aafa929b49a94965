/*
 * Reads fixture cases from a text file. Each line that is neither blank nor a comment is split at
 * its first colon: the part before it is checked and decoded as hex, and the rest is kept,
 * trimmed, as the expectation. A bad line fails the test but is skipped, so the remaining cases
 * still run.
 */
#include "tests/support/fixture_cases.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>

namespace {

// Whole pairs of hexadecimal digits, blanks anywhere between them.
bool isHexBytes(QString text) {
  // Blanks are removed first, so "0a 1B" reads as two bytes, while "0a1" fails because its digits
  // don't pair up.
  text.remove(QRegularExpression(QStringLiteral("\\s")));
  static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
  return hex.match(text).hasMatch();
}

}  // namespace

QList<FixtureCase> ReadFixtureCases(const QString& name) {
  // The name is appended with no separator, so the folder macro must end with one.
  const QString path = QStringLiteral(QV_FIXTURE_FOLDER) + name;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    ADD_FAILURE() << "cannot read " << path.toStdString();
    return {};
  }
  QList<FixtureCase> cases;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  for (int k = 0; k < lines.size(); ++k) {
    const QString line = lines[k].trimmed();
    if (line.isEmpty() || line.startsWith(u'#'))
      continue;
    const qsizetype colon = line.indexOf(u':');
    const QString bytes = line.left(colon);
    if (colon < 0 || !isHexBytes(bytes)) {
      ADD_FAILURE() << path.toStdString() << ":" << k + 1 << ": not BYTES : EXPECTED";
      continue;
    }
    // Line numbers are one-based and count blank and comment lines too, so they match the file as
    // an editor shows it.
    cases.append({k + 1, QByteArray::fromHex(bytes.toLatin1()), line.mid(colon + 1).trimmed()});
  }
  if (cases.isEmpty())
    ADD_FAILURE() << path.toStdString() << " holds no case";
  return cases;
}
