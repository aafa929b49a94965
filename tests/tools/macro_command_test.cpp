/*
 * Runs "qvctl macro" as a child process on macro files written to a temporary folder, and checks
 * its stdout, stderr and exit code for compiling, listing, formatting and checking. The check test
 * also shows that a qv20.ini in the folder given by --home changes which limits apply.
 */
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "common/textfile.h"
#include "macro/rtf.h"
#include "tests/macro/macro_test_support.h"
#include "tests/support/qvctl_run.h"

using namespace qv;

namespace {

using CommandRun = QvctlOutcome;

// Runs "qvctl macro" with the arguments.
CommandRun runCommand(const QStringList& args) {
  return RunQvctl(QStringList{"macro"} + args);
}

class MacroCommand : public ::testing::Test {
 protected:
  // Writes the text under the name in the test's own temporary folder and returns the path. A
  // failed write fails the test, but the path is still returned.
  QString file(const QString& name, const QString& text) {
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(WriteTextFile(path, text));
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(MacroCommand, CompilePrintsTheSealedImage) {
  const CommandRun run = runCommand({"compile", file("pb.qvml", "MACRO(Pb0);END_MACRO;")});
  EXPECT_EQ(run.out, "09 00 00 01 50 42 30 00 F2\n");  // formatted first: two lines
  EXPECT_TRUE(run.err.isEmpty());
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(MacroCommand, ListingOfTheNiMhTemplate) {
  const CommandRun run =
      runCommand({"listing", file("n.qvml", TemplateText(MacroTemplateKind::NiMh))});
  const QStringList lines = run.out.split(u'\n');
  // Six header lines, fifteen lines of bytes, and an empty last entry left by the final newline.
  ASSERT_EQ(lines.size(), 6 + 15 + 1);
  EXPECT_EQ(lines[0], "   Имя: NIMH0.QVML");
  EXPECT_EQ(lines[2], "   CRC: 212");
  EXPECT_EQ(lines[6], "24 17 00 01 4E 49 4D 48 30 00 ");
  EXPECT_EQ(lines[20], "D4 ");
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(MacroCommand, FormatReadsRtfAndReportsErrors) {
  const QString text = QStringLiteral("MACRO(X); // тест\nBOGUS;\n");
  const QString path = dir_.filePath("x.qvml");
  // The file is written as RTF, and the command's output equals the formatted plain text, so
  // format reads the text out of the RTF first.
  ASSERT_TRUE(WriteFileSafely(path, MacroTextToRtf(text, {})));
  const CommandRun run = runCommand({"format", path});
  EXPECT_EQ(run.out, FormatMacroText(text).text);
  EXPECT_EQ(run.err, "Ошибка в строке: 1. Название команды не определено.\n");
  EXPECT_EQ(run.exitCode, 1);
}

TEST_F(MacroCommand, FileWithoutMacroStatementListsUnderItsFileName) {
  const CommandRun run = runCommand({"listing", file("plain.qvml", "FAZE;")});
  EXPECT_TRUE(run.out.startsWith("   Имя: plain.qvml\n"));
}

// "check" under a program folder of its own, whose qv20.ini may hold limits.
TEST_F(MacroCommand, CheckSaysWhatALimitForbidsAndExitsBySeverity) {
  const QString lipo = file("lipo.qvml",
                            "MACRO(L);AKK_TYPE=LiPo;CHARGE_SECTION;FAZE;CONSTANT_V=4.35S;"
                            "IF(I<0.1A)STOP_FAZE;END_FAZE;END_SECTION;END_MACRO;");
  const QString pb = file("pb.qvml", TemplateText(MacroTemplateKind::Pb));
  const QString broken = file("broken.qvml", "MACRO(B);AKK_TYPE=LiPo;BOGUS;");
  auto check = [this](const QStringList& args) { return runCommand(QStringList{"check"} + args); };
  // The exit codes here are 0 with no findings, 6 when a limit is reported and 1 when the text
  // does not compile.
  const CommandRun clean = check({file("lf.qvml", TemplateText(MacroTemplateKind::LiFe))});
  EXPECT_EQ(clean.out, "");
  EXPECT_EQ(clean.exitCode, 0);

  const CommandRun warned = check({lipo});
  EXPECT_TRUE(warned.out.startsWith("4: voltage-limit: ")) << warned.out.toStdString();
  EXPECT_EQ(warned.out.count(u'\n'), 1);
  EXPECT_EQ(warned.exitCode, 6);

  const CommandRun json = check({pb, "--json"});
  const QJsonArray list = QJsonDocument::fromJson(json.out.toUtf8()).array();
  ASSERT_EQ(list.size(), 1);
  // keys() comes back sorted, so this also proves there are no other keys.
  EXPECT_EQ(list[0].toObject().keys(), (QStringList{"line", "message", "rule"}));
  EXPECT_EQ(list[0]["line"].toInt(), 5);
  EXPECT_EQ(list[0]["rule"].toString(), "discharge-limit");
  EXPECT_EQ(json.exitCode, 6);

  const CommandRun failed = check({broken});
  EXPECT_EQ(failed.err, "Ошибка в строке: 2. Название команды не определено.\n");
  EXPECT_EQ(failed.exitCode, 1);

  // The user's own limit in qv20.ini is the one checked.
  ASSERT_TRUE(WriteTextFile(dir_.filePath("qv20.ini"), "[LIMITS]\r\nLiPoChargeV=4.35\r\n"));
  // --home must come before the subcommand, which is why this call does not go through runCommand.
  const CommandRun ownLimits = RunQvctl({"--home", dir_.path(), "macro", "check", lipo});
  EXPECT_EQ(ownLimits.out, "");
  EXPECT_EQ(ownLimits.exitCode, 0);
}

TEST_F(MacroCommand, WrongUse) {
  // No subcommand, an unknown subcommand and a missing input file all end with a nonzero code; the
  // missing file writes to stderr only.
  EXPECT_NE(runCommand({}).exitCode, 0);
  EXPECT_NE(runCommand({"run", "x"}).exitCode, 0);
  const CommandRun missing = runCommand({"compile", dir_.filePath("none.qvml")});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_TRUE(missing.out.isEmpty());
  EXPECT_FALSE(missing.err.isEmpty());
}

}  // namespace
