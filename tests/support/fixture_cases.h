#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Test vectors kept as text under tests/fixtures/, one case a line:
//   BYTES : EXPECTED
// BYTES are pairs of hexadecimal digits, blanks between them optional, none
// for no bytes; EXPECTED is the rest of the line after the first ":",
// trimmed, which the test reads as it needs. Blank lines and lines starting
// with "#" are skipped. UTF-8.
struct FixtureCase {
  int line = 0;  // in the file, for the test's messages
  QByteArray bytes;
  QString expected;
};

// The cases of tests/fixtures/<name>. A missing or empty file, or a line
// that does not read, fails the running test.
QList<FixtureCase> ReadFixtureCases(const QString& name);
