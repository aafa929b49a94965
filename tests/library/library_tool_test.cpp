// The library through qvctl as a user runs it: several processes on one
// program folder, one stopped dead, and the run files never touched.
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include "library/library_db.h"
#include "tests/library/run_files.h"
#include "tests/support/qvctl_run.h"
#include "tests/support/test_host.h"

using namespace qv;

namespace {

using Outcome = QvctlOutcome;

// Runs qvctl as a child process with --home on the test's temporary folder, and reads the database
// behind it through connections of its own.
class LibraryTool : public ::testing::Test {
 protected:
  QStringList withHome(const QStringList& arguments) {
    return QStringList{"--home", folder.path()} + arguments;
  }

  Outcome run(const QStringList& arguments) { return RunQvctl(withHome(arguments)); }

  // COUNT runs of the same samples, one a minute apart in name.
  void writeRuns(int count, int minutes) {
    // All files share one set of bytes and differ only in their names, one minute apart, so each
    // file is its own run on channel 1.
    const QByteArray bytes = LogLines(SteadyRun(1, minutes, false, 50));
    const QDateTime first(QDate(2024, 1, 1), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
      const QString name = first.addSecs(60 * i).toString("yyyyMMdd_HHmmss") + "_1.gra";
      WriteAll(GraFolder() + name, bytes);
    }
  }

  // What a second reader sees of the database, never waiting on a writer.
  std::optional<int> rowsSeen(const QString& connection) {
    // The connection lives in an inner scope so the QSqlDatabase and QSqlQuery are destroyed
    // before removeDatabase, as Qt expects. The result is empty when the file cannot be opened or
    // has no runs table yet.
    std::optional<int> rows;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
      db.setDatabaseName(LibraryFilePath());
      db.setConnectOptions("QSQLITE_OPEN_READONLY");
      QSqlQuery q(db);
      if (db.open() && q.exec("SELECT count(*) FROM runs") && q.next())
        rows = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
  }

  QString integrity() {
    QString result;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "integrity");
      db.setDatabaseName(LibraryFilePath());
      QSqlQuery q(db);
      if (db.open() && q.exec("PRAGMA integrity_check") && q.next())
        result = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase("integrity");
    return result;
  }

  // Files set aside as broken databases; any of them means a process judged the library broken.
  QStringList brokenFiles() { return QDir(folder.path()).entryList({"*.broken-*"}); }

  TempProgramFolder folder;
};

// SHA-256 of every file below root, subfolders included, keyed by full path, so comparing two maps
// catches changed, added and removed files.
QMap<QString, QByteArray> hashes(const QString& root) {
  QMap<QString, QByteArray> found;
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    found.insert(path, QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha256));
  }
  return found;
}

// Every command must exit 0, and afterwards the GRA tree, demo and unreadable files included, must
// be unchanged. The assign command takes both a bare key and a full path, and '-' as the pack.
TEST_F(LibraryTool, RunFilesStayByteForByteWhateverTheLibraryDoes) {
  writeRuns(3, 20);
  WriteRunFile("demo/20240301_100000_2.gra", SteadyRun(2, 20, true, 40));
  WriteAll(GraFolder() + "20240401_100000_1.gra", "\x01\x02 not a run");
  const QMap<QString, QByteArray> before = hashes(GraFolder());
  const QString exported = folder.file("packs.json");
  for (const QStringList& command : QList<QStringList>{
           {"index"},
           {"pack", "add", "P", "--chemistry", "LiPo", "--cells", "3", "--capacity", "2200"},
           {"assign", "--pack", "P", "20240101_000000_1.gra",
            GraFolder() + "20240101_000100_1.gra"},
           {"note", "20240101_000200_1.gra", "a note"},
           {"assign", "--pack", "-", "20240101_000000_1.gra"},
           {"packs", "--export", exported},
           {"packs", "--import", exported},
           {"runs", "--json"},
           {"--demo", "runs"},
           {"packs"}}) {
    SCOPED_TRACE(command.join(' ').toStdString());
    const Outcome r = run(command);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  EXPECT_EQ(hashes(GraFolder()), before);
}

// The cases run in order and build on each other: A is added before the duplicate, assigned before
// its delete is refused, and retired last, which packs --json then shows. Library refusals exit 7,
// a bad option exits 1 and a missing import file exits 5; a null error skips the text check.
TEST_F(LibraryTool, RefusalsSayWhyWithTheirExitCodes) {
  writeRuns(1, 10);
  const struct {
    QStringList command;
    int exitCode;
    const char* error;
  } cases[] = {
      {{"pack", "add", "A", "--chemistry", "NiMH", "--cells", "4", "--capacity", "2000"}, 0, ""},
      {{"pack", "add", "A", "--chemistry", "NiMH", "--cells", "4", "--capacity", "2000"},
       7,
       "qvctl: Аккумулятор «A» уже есть!\n"},
      {{"pack", "add", "B", "--chemistry", "NiZn", "--cells", "4", "--capacity", "2000"},
       1,
       "qvctl: --chemistry takes one of Pb, NiCd, NiMH, LiPo, LiIon, LiS, LiFe\n"},
      {{"pack", "edit", "X", "--cells", "2"}, 7, "qvctl: Аккумулятор «X» не найден!\n"},
      {{"assign", "--pack", "X", "20240101_000000_1.gra"},
       7,
       "qvctl: Аккумулятор «X» не найден!\n"},
      {{"assign", "--pack", "A", "nosuch.gra"}, 7, "qvctl: nosuch.gra: not a run in the library\n"},
      {{"assign", "--pack", "A", "20240101_000000_1.gra"}, 0, ""},
      {{"pack", "delete", "A"},
       7,
       "qvctl: У аккумулятора «A» есть записи: его можно только списать.\n"},
      {{"pack", "retire", "A"}, 0, ""},
      {{"packs", "--import", folder.file("none.json")}, 5, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command.join(' ').toStdString());
    const Outcome r = run(c.command);
    EXPECT_EQ(r.exitCode, c.exitCode);
    if (c.error) {
      EXPECT_EQ(r.err, c.error);
    }
  }
  const Outcome packs = run({"packs", "--json"});
  EXPECT_TRUE(packs.out.contains("\"retired\":true")) << packs.out.toStdString();
}

// Both indexers start on the same 400 files at once. Each must exit 0, and the database must end
// with one row per file, pass the integrity check and have nothing set aside.
TEST_F(LibraryTool, TwoProcessesIndexingAtOnceBothFinish) {
  constexpr int kRuns = 400;
  writeRuns(kRuns, 120);
  QProcess first;
  QProcess second;
  first.start(QVCTL_PATH, withHome({"index"}));
  second.start(QVCTL_PATH, withHome({"index"}));
  for (QProcess* process : {&first, &second}) {
    ASSERT_TRUE(process->waitForFinished(60000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
  }
  EXPECT_EQ(rowsSeen("rows"), kRuns);
  EXPECT_EQ(integrity(), "ok");
  EXPECT_TRUE(brokenFiles().isEmpty());
}

TEST_F(LibraryTool, AnIndexStoppedDeadLeavesASoundDatabase) {
  constexpr int kRuns = 1000;
  writeRuns(kRuns, 600);
  QProcess index;
  index.start(QVCTL_PATH, withHome({"index"}));
  ASSERT_TRUE(index.waitForStarted());
  // Stopped once the first batches are in.
  QElapsedTimer clock;
  clock.start();
  int polls = 0;
  // Each poll uses a fresh connection name; the loop stops once the first rows are visible or
  // after 30 s.
  while (rowsSeen(QStringLiteral("poll%1").arg(++polls)).value_or(0) == 0 &&
         clock.elapsed() < 30000)
    QThread::msleep(2);
  // If the index has already ended, killing it would prove nothing, so the test stops here.
  ASSERT_EQ(index.state(), QProcess::Running) << "the index ended before it could be stopped";
  index.kill();
  ASSERT_TRUE(index.waitForFinished(10000));
  const int rows = rowsSeen("after").value_or(0);
  // Some rows but not all: the batches written before the kill survived, and the rest were not
  // written.
  EXPECT_GT(rows, 0);
  EXPECT_LT(rows, kRuns);
  EXPECT_EQ(integrity(), "ok");

  // A new index must bring the killed process's database to all 1000 rows without setting it
  // aside.
  const Outcome again = run({"index"});
  EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
  EXPECT_EQ(rowsSeen("done"), kRuns);
  EXPECT_TRUE(brokenFiles().isEmpty());
}

}  // namespace
