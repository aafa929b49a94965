// The run library on a temporary program folder: runs made by hand, the
// database in it.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "acquisition/run_export.h"
#include "acquisition/run_file.h"
#include "common/clock.h"
#include "common/cp1251.h"
#include "common/settings_record.h"
#include "library/pack_exchange.h"
#include "library/packs.h"
#include "library/run_library.h"
#include "settings/settings.h"
#include "tests/library/run_files.h"
#include "tests/support/test_host.h"

using namespace qv;

namespace {

class Library : public ::testing::Test {
 protected:
  // Settings.Pack holds the pack named for each channel and outlives a single test, so every name
  // a test sets is blanked here. Otherwise a later test's runs could take a pack they never added.
  void TearDown() override {
    for (QString& pack : Settings.Pack)
      pack.clear();
  }

  Pack addPack(LibraryDb& db, const QString& name, double mah = 2000) {
    return AddTestPack(db, name, mah);
  }

  // File keys of the listed runs in the order ListRuns returns them; the tests compare the whole
  // list, so order matters as much as content.
  QStringList listed(LibraryDb& db, const RunFilter& filter = {}) {
    QStringList files;
    for (const LibraryRun& run : ListRuns(db, filter))
      files << run.file;
    return files;
  }

  TempProgramFolder folder;
};

// Eneloop is rated 2000 mAh, so the cycles expected are all discharged Ah over 2 Ah: (1.9 + 0.5 +
// 1.7) / 2 = 2.05. Each discharge's Ah comes from SteadyRun as amps x minutes / 60, e.g. 2 A for
// 57 minutes is 1.9 Ah.
TEST_F(Library, PackFiguresComeFromItsRuns) {
  // Rated 2000 mAh: 1.9 Ah, then a short discharge of 0.5 Ah that says
  // nothing of the capacity, then 1.7 Ah, then a charge without a step.
  WriteRunFile("20240101_100000_1.gra", SteadyRun(2, 57, true, 50));
  WriteRunFile("20240201_100000_1.gra", SteadyRun(1, 30, true, 60));
  // This later discharge on channel 2 still belongs to the pack. Its 1.7 Ah against the rated 2 Ah
  // gives the expected 85 %, and its 70 mΩ step is the resistance the figures report.
  WriteRunFile("20240301_100000_2.gra", SteadyRun(2, 51, true, 70));
  // With no rest sample there is no step and no resistance, and as a charge it adds no discharged
  // Ah. It is still the latest run, so it sets the last use.
  WriteRunFile("20240401_100000_1.gra", SteadyRun(2, 60, false, 0, false));
  // Dated between the pack's own runs, so any leak of another pack's runs would show in the run
  // count, the cycles and the history's order.
  WriteRunFile("20240115_100000_1.gra", SteadyRun(2, 60, true, 90));  // another pack's
  LibraryDb db;
  ASSERT_TRUE(IndexRuns(db).ok);
  const Pack pack = addPack(db, "Eneloop");
  addPack(db, "Other");
  ASSERT_TRUE(AssignRuns(db,
                         {"20240101_100000_1.gra", "20240201_100000_1.gra", "20240301_100000_2.gra",
                          "20240401_100000_1.gra"},
                         pack.id));
  ASSERT_TRUE(AssignRuns(db, {"20240115_100000_1.gra"}, FindPack(db, "Other")->id));

  const QList<PackFigures> all = ListPackFigures(db);
  ASSERT_EQ(all.size(), 2);
  const PackFigures& f = all[0];
  EXPECT_EQ(f.pack.name, "Eneloop");
  EXPECT_EQ(f.runs, 4);
  EXPECT_NEAR(f.cycles, (1.9 + 0.5 + 1.7) / 2, 1e-9);
  ASSERT_TRUE(f.capacityAh && f.capacityPercent && f.irMilliohm && f.lastUse);
  EXPECT_NEAR(*f.capacityAh, 1.7, 1e-9);
  EXPECT_NEAR(*f.capacityPercent, 85, 1e-9);
  EXPECT_NEAR(*f.irMilliohm, 70, 1e-6);
  EXPECT_EQ(WallClockText(*f.lastUse), "2024-04-01 11:00:00");

  // History is expected in date order from the file names, so index 0 is the January run and index
  // 3 the April charge without a step.
  const QList<PackHistoryPoint> history = PackHistory(db, pack.id);
  ASSERT_EQ(history.size(), 4);
  EXPECT_EQ(history[0].file, "20240101_100000_1.gra");
  EXPECT_NEAR(history[0].dischargedAh, 1.9, 1e-9);
  EXPECT_NEAR(*history[1].irMilliohm, 60, 1e-6);
  EXPECT_FALSE(history[3].irMilliohm.has_value());

  // A pack with runs cannot be deleted, only retired; after retiring it is still found, with the
  // flag set.
  EXPECT_EQ(DeletePack(db, "Eneloop"), PackError::HasRuns);
  EXPECT_EQ(RetirePack(db, "Eneloop"), PackError::None);
  EXPECT_TRUE(FindPack(db, "Eneloop")->retired);
}

// Settings.Pack[1] names A, so renaming A through EditPack is expected to rename that channel's
// current pack too. After the rename A is no longer known, and B, which has no runs, can be
// deleted outright.
TEST_F(Library, PackEditsAreCheckedAndRenameTheCurrentPack) {
  LibraryDb db;
  Pack pack = addPack(db, "A");
  addPack(db, "B");
  Settings.Pack[1] = "A";
  Pack bad = pack;
  bad.cells = 0;
  EXPECT_EQ(EditPack(db, bad), PackError::BadValue);
  Pack taken = pack;
  taken.name = "B";
  // Editing A to take B's name and adding a second B are both refused with the same error.
  EXPECT_EQ(EditPack(db, taken), PackError::DuplicateName);
  EXPECT_EQ(AddPack(db, taken), PackError::DuplicateName);
  pack.name = "C";
  EXPECT_EQ(EditPack(db, pack), PackError::None);
  EXPECT_EQ(Settings.Pack[1], "C");
  EXPECT_EQ(RetirePack(db, "A"), PackError::UnknownPack);
  EXPECT_EQ(DeletePack(db, "B"), PackError::None);
  EXPECT_FALSE(FindPack(db, "B"));
}

// The packs are made in a scope of their own, so that database is closed before the run hooks are
// called. The first argument of LibraryRunStarted indexes Settings.Pack.
TEST_F(Library, ARunThatBeginsTakesItsChannelsPack) {
  {
    LibraryDb db;
    addPack(db, "Left");
    Pack retired = addPack(db, "Old");
    ASSERT_EQ(RetirePack(db, "Old"), PackError::None);
  }
  Settings.Pack[0] = "Left";
  Settings.Pack[1] = "Old";
  const QString left = GraFolder() + "20240501_080000_1.gra";
  const QString right = GraFolder() + "20240501_080000_2.gra";
  const QString demo = GraFolder() + "demo/20240501_080000_1.gra";
  // Each start is noted before its file exists; only the left and demo runs are ended, after their
  // samples are written.
  LibraryRunStarted(0, left);
  LibraryRunStarted(1, right);
  LibraryRunStarted(0, demo);
  WriteRunFile("20240501_080000_1.gra", SteadyRun(1, 30, false, 50));
  WriteRunFile("demo/20240501_080000_1.gra", SteadyRun(1, 30, false, 50));
  LibraryRunEnded(0, left);
  LibraryRunEnded(0, demo);

  LibraryDb db;
  const std::optional<LibraryRun> run = FindRun(db, "20240501_080000_1.gra");
  ASSERT_TRUE(run);
  EXPECT_EQ(run->packName, "Left");
  // 32 is the rest sample plus 31 loaded samples at minutes 1 to 31. The step from 1.30 V at rest
  // to 1.35 V at 1 A gives the 50 mΩ below.
  EXPECT_EQ(run->samples, 32);  // indexed when it ended
  EXPECT_NEAR(*run->irMilliohm, 50, 1e-6);
  // The right run's file is never written and its run never ended, so this row comes from its
  // start alone.
  EXPECT_FALSE(FindRun(db, "20240501_080000_2.gra")->packId);  // a retired pack takes none
  // Demo runs take no channel pack, even when the channel has one.
  EXPECT_FALSE(FindRun(db, "demo/20240501_080000_1.gra")->packId);
}

// The current packs go into the settings file under keys counted from 1, in CP1251 with CRLF line
// ends. An empty name is written and read back as empty, replacing the stale value.
TEST_F(Library, TheCurrentPacksAreKeptInTheSettingsFile) {
  Settings.Pack[0] = "Сборка 4S";
  Settings.Pack[1] = "";
  ASSERT_TRUE(SaveSettings());
  EXPECT_TRUE(ReadAll(SettingsFilePath()).contains(ToCp1251("Pack1=Сборка 4S\r\nPack2=\r\n")));
  Settings.Pack[0] = Settings.Pack[1] = "stale";
  LoadSettings();
  EXPECT_EQ(Settings.Pack[0], "Сборка 4S");
  EXPECT_EQ(Settings.Pack[1], "");
}

// Files under deleted/ are not indexed. The unreadable file is still indexed as one of the four,
// but it is also reported and given a warning.
TEST_F(Library, DemoRunsAreKeptApartAndDeletedOnesLeaveTheList) {
  WriteRunFile("20240101_100000_1.gra", SteadyRun(1, 10, false, 50));
  WriteRunFile("20240102_100000_2.gra", SteadyRun(1, 10, false, 50));
  WriteRunFile("demo/20240103_100000_1.gra", SteadyRun(1, 10, false, 50));
  WriteRunFile("deleted/20231231_100000_1.gra", SteadyRun(1, 10, false, 50));
  WriteAll(GraFolder() + "20240104_100000_1.gra", "not a sample\r\n");
  LibraryDb db;
  const IndexReport report = IndexRuns(db);
  EXPECT_EQ(report.indexed.size(), 4);
  EXPECT_EQ(report.unreadable, QStringList{"20240104_100000_1.gra"});
  // The plain list leaves demo runs out and shows the newest first by the date in the name.
  EXPECT_EQ(listed(db), QStringList({"20240104_100000_1.gra", "20240102_100000_2.gra",
                                     "20240101_100000_1.gra"}));
  EXPECT_FALSE(FindRun(db, "20240104_100000_1.gra")->warning.isEmpty());
  RunFilter demo;
  demo.demo = true;
  EXPECT_EQ(listed(db, demo), QStringList{"demo/20240103_100000_1.gra"});
  const Pack pack = addPack(db, "P");
  // Mixing a demo run into an assignment refuses it whole, so the plain run gets no pack either.
  EXPECT_FALSE(AssignRuns(db, {"20240101_100000_1.gra", "demo/20240103_100000_1.gra"}, pack.id));
  EXPECT_FALSE(FindRun(db, "20240101_100000_1.gra")->packId);  // all or nothing

  RunFilter second;
  // Channel 1 selects the file ending in _2, so the filter's channel counts from 0.
  second.channel = 1;
  EXPECT_EQ(listed(db, second), QStringList{"20240102_100000_2.gra"});
  RunFilter since;
  // From 2024-01-02 on this matches the 0102 file and the unreadable 0104 file; the demo 0103 run
  // stays out.
  since.since = DateTimeToDays(QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
  EXPECT_EQ(listed(db, since).size(), 2);

  // DeleteRun moves the file into deleted/, beside the older deleted run. A re-index then counts
  // it neither as indexed nor as missing, since it has left the list.
  ASSERT_TRUE(DeleteRun(db, "20240101_100000_1.gra"));
  EXPECT_FALSE(QFile::exists(GraFolder() + "20240101_100000_1.gra"));
  EXPECT_TRUE(QFile::exists(GraFolder() + "deleted/20240101_100000_1.gra"));
  EXPECT_TRUE(QFile::exists(GraFolder() + "deleted/20231231_100000_1.gra"));
  const IndexReport again = IndexRuns(db);
  EXPECT_TRUE(again.indexed.isEmpty());
  EXPECT_EQ(again.missing, 0);
  EXPECT_EQ(listed(db).size(), 2);
}

// A rewritten file is indexed again, and a removed one is counted missing and kept flagged rather
// than dropped. The 22 samples are the rest sample plus 21 loaded ones of the 20-minute run.
TEST_F(Library, OnlyNewChangedAndGoneFilesAreTouched) {
  WriteRunFile("20240101_100000_1.gra", SteadyRun(1, 10, false, 50));
  WriteRunFile("20240102_100000_1.gra", SteadyRun(1, 10, false, 50));
  LibraryDb db;
  EXPECT_EQ(IndexRuns(db).indexed.size(), 2);
  WriteRunFile("20240102_100000_1.gra", SteadyRun(1, 20, false, 50));
  QFile::remove(GraFolder() + "20240101_100000_1.gra");
  const IndexReport report = IndexRuns(db);
  EXPECT_EQ(report.indexed, QStringList{"20240102_100000_1.gra"});
  EXPECT_EQ(report.missing, 1);
  EXPECT_EQ(FindRun(db, "20240102_100000_1.gra")->samples, 22);
  EXPECT_TRUE(FindRun(db, "20240101_100000_1.gra")->missing);
}

// 4096 bytes of 'x' sit where the database should be. The host clock is set so that the set-aside
// name carries that moment as yyyyMMdd_hhmmss. Opening must keep those bytes intact under that
// name, tell the user once, and start a new database that the index can fill.
TEST_F(Library, ABrokenDatabaseIsSetAsideAndBuiltAgain) {
  WriteRunFile("20240101_100000_1.gra", SteadyRun(1, 10, false, 50));
  WriteAll(LibraryFilePath(), QByteArray(4096, 'x'));
  TestHost().now = DateTimeToDays(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
  const QString aside = LibraryFilePath() + ".broken-20240506_070809";
  LibraryDb db;
  ASSERT_TRUE(db.isOpen());
  EXPECT_TRUE(db.isNew());
  EXPECT_EQ(TestHost().messages, QStringList{BrokenLibraryText(aside)});
  EXPECT_EQ(ReadAll(aside), QByteArray(4096, 'x'));
  EXPECT_EQ(IndexRuns(db).indexed.size(), 1);
  EXPECT_EQ(ListRuns(db).size(), 1);
}

// A database opened with 1 as the constructor's second argument is filled by hand, with the row's
// size and mtime equal to the file's. Reopening with defaults must raise user_version to
// LibrarySchemaVersion() and, though the file looks unchanged, index it again so the resistance is
// filled. The pack, note and LiPo chemistry the user set must be kept.
TEST_F(Library, AnOldDatabaseIsMigratedKeepingWhatTheUserSaid) {
  WriteRunFile("20240101_100000_1.gra", SteadyRun(2, 30, true, 50));
  const QFileInfo file(GraFolder() + "20240101_100000_1.gra");
  {
    LibraryDb first(LibraryFilePath(), 1);
    ASSERT_TRUE(first.isOpen());
    // What the first version wrote: the file up to date, no resistance.
    ASSERT_TRUE(
        first.run("INSERT INTO packs(name, chemistry, cells, capacity_mah) "
                  "VALUES('P', 'LiPo', 3, 2200)"));
    ASSERT_TRUE(
        first.run("INSERT INTO runs(file, size, mtime, samples, pack_id, note) "
                  "VALUES(?, ?, ?, 32, 1, 'first')",
                  {"20240101_100000_1.gra", file.size(), file.lastModified().toMSecsSinceEpoch()}));
  }
  LibraryDb db;
  QSqlQuery version = db.query("PRAGMA user_version");
  ASSERT_TRUE(version.next());
  EXPECT_EQ(version.value(0).toInt(), LibrarySchemaVersion());
  EXPECT_EQ(IndexRuns(db).indexed.size(), 1);
  const std::optional<LibraryRun> run = FindRun(db, "20240101_100000_1.gra");
  ASSERT_TRUE(run && run->irMilliohm);
  EXPECT_NEAR(*run->irMilliohm, 50, 1e-6);
  EXPECT_EQ(run->packName, "P");
  EXPECT_EQ(run->note, "first");
  EXPECT_EQ(FindPack(db, "P")->chemistry, Chemistry::LiPo);
}

// The round trip covers a non-ASCII name and note, a retired pack with a set chemistry, and a note
// on a run with no pack.
TEST_F(Library, ExportAndImportCarryPacksAssignmentsAndNotes) {
  WriteRunFile("20240101_100000_1.gra", SteadyRun(1, 10, false, 50));
  WriteRunFile("20240102_100000_1.gra", SteadyRun(1, 10, false, 50));
  WriteRunFile("20240103_100000_1.gra", SteadyRun(1, 10, false, 50));
  QByteArray exported;
  {
    LibraryDb db;
    IndexRuns(db);
    Pack a = addPack(db, "Ä 1");
    a.note = "заметка";
    a.retired = true;
    a.chemistry = Chemistry::LiS;
    ASSERT_EQ(EditPack(db, a), PackError::None);
    const Pack b = addPack(db, "B", 800);
    ASSERT_TRUE(AssignRuns(db, {"20240101_100000_1.gra"}, a.id));
    ASSERT_TRUE(AssignRuns(db, {"20240102_100000_1.gra"}, b.id));
    ASSERT_TRUE(SetRunNote(db, "20240102_100000_1.gra", "warm"));
    ASSERT_TRUE(SetRunNote(db, "20240103_100000_1.gra", "no pack"));
    exported = PackExchangeJson(ExportPacks(db));
  }
  // The database and its -wal and -shm files are removed, so the import lands in a fresh library
  // that knows only the run files.
  QFile::remove(LibraryFilePath());
  QFile::remove(LibraryFilePath() + "-wal");
  QFile::remove(LibraryFilePath() + "-shm");
  LibraryDb db;
  IndexRuns(db);
  PackExchange exchange;
  QString error;
  ASSERT_TRUE(ParsePackExchange(exported, &exchange, &error)) << error.toStdString();
  // An assignment for a file the library lacks is reported, not fatal. report.runs is 3 because it
  // counts the note-only run, and the re-export must equal the first byte for byte.
  exchange.runs << RunAssignment{"20991231_000000_1.gra", "B", ""};
  const ImportReport report = ImportPacks(db, exchange);
  EXPECT_TRUE(report.ok);
  EXPECT_EQ(report.packs, 2);
  EXPECT_EQ(report.runs, 3);
  EXPECT_EQ(report.unknownRuns, QStringList{"20991231_000000_1.gra"});
  EXPECT_EQ(PackExchangeJson(ExportPacks(db)), exported);
}

TEST_F(Library, AnImportThatIsNotWholeIsRefused) {
  // Wraps the packs and runs in the qv20-packs envelope at version 1, so each case varies one
  // thing.
  const auto exchange = [](const char* packs, const char* runs) {
    return QByteArray(R"({"format":"qv20-packs","version":1,"packs":[)") + packs + R"(],"runs":[)" +
           runs + "]}";
  };
  const char* good = R"({"name":"A","chemistry":"NiMH","cells":4,"capacity_mah":2000})";
  const struct {
    const char* name;
    QByteArray json;
    bool valid;
  } cases[] = {
      {"a whole one", exchange(good, R"({"file":"x.gra","pack":"A","note":""})"), true},
      {"not JSON", "{\"format\":", false},
      {"another format", R"({"format":"other","version":1})", false},
      {"an unknown chemistry",
       exchange(R"({"name":"A","chemistry":"NiZn","cells":4,"capacity_mah":2000})", ""), false},
      {"no cells", exchange(R"({"name":"A","chemistry":"NiMH","cells":0,"capacity_mah":2000})", ""),
       false},
      {"part of a cell",
       exchange(R"({"name":"A","chemistry":"NiMH","cells":1.5,"capacity_mah":2000})", ""), false},
      {"a blank name",
       exchange(R"({"name":" ","chemistry":"NiMH","cells":4,"capacity_mah":1})", ""), false},
      {"a name twice", exchange((QByteArray(good) + "," + good).constData(), ""), false},
      {"a run of a pack not listed", exchange(good, R"({"file":"x.gra","pack":"B"})"), false},
      {"a run without a file", exchange(good, R"({"pack":"A"})"), false},
  };
  // A valid parse leaves the error empty; a refused one sets an error and leaves both packs and
  // runs empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackExchange parsed;
    QString error;
    EXPECT_EQ(ParsePackExchange(c.json, &parsed, &error), c.valid);
    EXPECT_EQ(error.isEmpty(), c.valid);
    EXPECT_EQ(parsed.packs.isEmpty() && parsed.runs.isEmpty(), !c.valid);  // none half read
  }
}

}  // namespace
