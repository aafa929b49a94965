/*
 * Exercises reading run files. ParseRun turns bytes into per-field columns and counts damaged
 * lines; LoadRun reads a file and names the run from it; DeriveRates recomputes the rate columns;
 * ParseRunFileName and RunFileName map file names to a start time and channel. Good lines come
 * from sampleNo through LogLine, so every test knows the values a good line holds and can check
 * them in order with expectSamplesInOrder. The fixture resets the default locale around each test
 * because LogLine writes numbers by it.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "acquisition/measurement.h"
#include "acquisition/run_file.h"
#include "acquisition/shared_state.h"
#include "common/clock.h"
#include "tests/acquisition/hand_run.h"
#include "tests/support/temp_folder.h"

using namespace qv;

namespace {

// Sample k of the runs below: every value has two decimals, so the text the
// recorder writes reads back exactly; the capacity turns negative.
HandSample sampleNo(int k) {
  // Sample 2, for instance, is {1.0, 1.02, 14.02, 25.1, 30, 0.0, 14.48}; every value stays within
  // two decimals.
  return {k * 0.5, 1 + k * 0.01, 14 + k * 0.01, 25.1, 30, -0.5 + k * 0.25, 14.5 - k * 0.01};
}

QByteArray linesOf(int first, int count) {
  QByteArray bytes;
  for (int k = first; k < first + count; ++k)
    bytes += LogLine(sampleNo(k));
  return bytes;
}

// The run holds samples 0 .. count-1 of sampleNo, in order, as written.
void expectSamplesInOrder(const LoadedRun& run, const char* name) {
  for (int k = 0; k < run.count(); ++k) {
    // ValuesOf gives all kLogFields values of a hand sample, so the comparison covers the rate
    // fields too.
    const std::array<double, kLogFields> expected = ValuesOf(sampleNo(k));
    for (int field = 0; field < kLogFields; ++field)
      ASSERT_DOUBLE_EQ(run.columns[field][k], expected[field]) << name << ": sample " << k;
  }
}

class RunFile : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale::c()); }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    WriteAll(path, bytes);
    return path;
  }

  QTemporaryDir dir;
};

TEST_F(RunFile, DamagedLinesAreCountedAndSkipped) {
  const QByteArray third = LogLine(sampleNo(2));
  // The first sample's line with its CR LF removed and one more 11-character field added, making
  // twelve fields.
  const QByteArray twelveFields = linesOf(0, 1).chopped(2) + ";       1.00\r\n";
  // Each field is 11 characters plus a separator, so 10 * 12 - 1 bytes are the first ten fields
  // without the separator after them.
  const QByteArray tenFields = linesOf(0, 1).left(10 * 12 - 1) + "\r\n";
  QByteArray nulInField = linesOf(1, 1);
  // Byte 20 lies inside the second field, which spans bytes 12 to 22.
  nulInField[20] = '\0';
  QByteArray notNumbers = linesOf(1, 1);
  // The second, third and fourth fields start at bytes 12, 24 and 36; each replacement is 11
  // characters, so the line keeps its shape and only that field's text changes.
  notNumbers.replace(12, 11, "        nan");
  QByteArray infinite = linesOf(1, 1);
  infinite.replace(24, 11, "       -inf");
  QByteArray exponent = linesOf(1, 1);
  exponent.replace(36, 11, "     2.5e+3");
  struct Case {
    const char* name;
    QByteArray bytes;
    int count;
    int skipped;
  } cases[] = {
      {"whole lines read as written", linesOf(0, 3), 3, 0},
      {"a last line cut by a crash", linesOf(0, 2) + third.left(40), 2, 1},
      // Its last field reads as a number, but not the one being written.
      {"a last line cut inside its last field", linesOf(0, 2) + third.chopped(3), 2, 1},
      {"a cut line, the next one on a line of its own",
       linesOf(0, 1) + third.left(50) + "\r\n" + linesOf(1, 1), 2, 1},
      {"junk lines between the samples",
       linesOf(0, 1) + "Hello, world\r\n;;;;;;;;;;\r\n" + twelveFields + tenFields + linesOf(1, 1),
       2, 4},
      {"binary bytes",
       linesOf(0, 1) + QByteArray("\x00\xff\x01\x80;\x7f", 6) + "\r\n" + nulInField + linesOf(1, 1),
       2, 2},
      {"nan, inf and exponents, which the recorder never writes",
       linesOf(0, 1) + notNumbers + infinite + exponent, 1, 3},
      {"blank lines are neither samples nor damage",
       "\r\n" + linesOf(0, 1) + "   \t \r\n\r\n" + linesOf(1, 1) + "\r\n", 2, 0},
      {"line feeds without carriage returns", QByteArray(linesOf(0, 3)).replace("\r\n", "\n"), 3,
       0},
      {"fields without padding", "0;1;14;25.1;30;-0.5;14.5;0;0;0;0\r\n", 1, 0},
      {"an empty file", "", 0, 0},
      {"damaged lines only", "QV 2.0\r\n\x1b[2J\r\n", 0, 2},
      {"a lone cut line", third.left(30), 0, 1},
  };
  for (const Case& c : cases) {
    LoadedRun run;
    // ParseRun reports success only when at least one sample was read, so an empty file and a file
    // of damaged lines both fail.
    EXPECT_EQ(ParseRun(c.bytes, &run), c.count > 0) << c.name;
    EXPECT_EQ(run.count(), c.count) << c.name;
    EXPECT_EQ(run.skippedLines, c.skipped) << c.name;
    // None of these inputs reaches the line limit.
    EXPECT_FALSE(run.cut) << c.name;
    EXPECT_TRUE(
        std::all_of(run.columns.begin(), run.columns.end(),
                    [&](const QVector<double>& column) { return column.size() == c.count; }))
        << c.name << ": every series has every sample";
    expectSamplesInOrder(run, c.name);
    // The warning is empty exactly when no line was skipped.
    EXPECT_EQ(run.warning().isEmpty(), c.skipped == 0) << c.name;
  }
}

TEST_F(RunFile, WarningCountsTheSkippedLines) {
  LoadedRun run;
  // "x" and "y" are damaged; the blank line between them is not counted.
  ASSERT_TRUE(ParseRun(linesOf(0, 2) + "x\r\n\r\ny\r\n" + linesOf(2, 1), &run));
  EXPECT_EQ(run.warning(), "пропущено повреждённых строк: 2");
}

// Ten megabytes in one line, then a sample: the line is one damaged line.
TEST_F(RunFile, TenMegabyteLineIsOneDamagedLine) {
  constexpr qsizetype kTenMegabytes = 10 * 1024 * 1024;
  struct Case {
    const char* name;
    QByteArray line;
    int skipped;
  } cases[] = {
      {"digits without a separator", QByteArray(kTenMegabytes, '7'), 1},
      {"separators only", QByteArray(kTenMegabytes, ';'), 1},
      {"a sample whose last field goes on",
       linesOf(0, 1).chopped(2) + QByteArray(kTenMegabytes, '0'), 1},
      {"fields of a sample repeated", linesOf(0, 1).chopped(2).repeated(80000).left(kTenMegabytes),
       1},
      {"blanks only", QByteArray(kTenMegabytes, ' '), 0},
  };
  for (const Case& c : cases) {
    // LoadRun reads from a file, so the long line goes through the file reader as well as the
    // parser.
    const QString path = write("long.gra", c.line + "\r\n" + linesOf(0, 1));
    LoadedRun run;
    QString error;
    ASSERT_TRUE(LoadRun(path, &run, &error)) << c.name << ": " << error.toStdString();
    EXPECT_EQ(run.count(), 1) << c.name;
    // Blanks only make a blank line, which is not damage.
    EXPECT_EQ(run.skippedLines, c.skipped) << c.name;
    expectSamplesInOrder(run, c.name);
  }
}

class LongRun : public RunFile {
 protected:
  // count lines of samples whose time is the line's index in minutes.
  static QByteArray numberedLines(int count) {
    // The first sample's line after its 11-character time field, starting with the separator.
    const QByteArray rest = linesOf(0, 1).mid(11);
    QByteArray bytes;
    bytes.reserve(count * rest.size() + count * 11);
    for (int k = 0; k < count; ++k)
      bytes += FormatLogValue(k).toLatin1() + rest;
    return bytes;
  }
};

TEST_F(LongRun, ReadsTheFirst50000LinesAndSaysTheFileWasCut) {
  // Five lines past the limit, and a junk line after them.
  const QString path = write("long.gra", numberedLines(kRunLineLimit + 5) + "junk\r\n");
  LoadedRun run;
  QString error;
  ASSERT_TRUE(LoadRun(path, &run, &error));
  EXPECT_EQ(kRunLineLimit, 50000);
  EXPECT_EQ(run.count(), kRunLineLimit);
  // The last line read is number 49999, whose time is 49999.
  EXPECT_DOUBLE_EQ(run.columns[kTimeField].last(), kRunLineLimit - 1);
  EXPECT_TRUE(run.cut);
  EXPECT_EQ(run.skippedLines, 0) << "lines past the limit are not read";
  EXPECT_EQ(run.warning(), "файл длиннее 50\u00A0000 строк, прочитаны только первые 50\u00A0000");
}

TEST_F(LongRun, ExactlyTheLimitIsWhole) {
  LoadedRun run;
  ASSERT_TRUE(ParseRun(numberedLines(kRunLineLimit), &run));
  EXPECT_EQ(run.count(), kRunLineLimit);
  EXPECT_FALSE(run.cut);
  EXPECT_TRUE(run.warning().isEmpty());
}

TEST_F(LongRun, DamagedAndCutAreBothSaid) {
  LoadedRun run;
  // The damaged line does not use up the limit: 50000 samples are still read, and the one after
  // them is cut.
  ASSERT_TRUE(ParseRun("garbage\r\n" + numberedLines(kRunLineLimit + 1), &run));
  EXPECT_EQ(run.count(), kRunLineLimit);
  EXPECT_EQ(run.warning(),
            "пропущено повреждённых строк: 1; файл длиннее 50\u00A0000 строк, "
            "прочитаны только первые 50\u00A0000");
}

// A file recorded under a Russian locale reads on a machine with a decimal
// point and the other way round, also both in one file.
TEST_F(RunFile, EitherDecimalSeparatorReadsTheSameValues) {
  // The Russian default makes LogLine write decimal commas.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const QByteArray comma = linesOf(0, 4);
  ASSERT_TRUE(comma.contains("      -0,50;")) << comma.constData();
  QLocale::setDefault(QLocale::c());
  const QByteArray point = linesOf(0, 4);
  // Each line is 133 bytes (eleven 11-character fields, ten separators, CR LF), so the third array
  // holds two comma lines followed by two point lines.
  for (const QByteArray& bytes : {comma, point, comma.left(2 * 133) + point.mid(2 * 133)}) {
    LoadedRun run;
    ASSERT_TRUE(ParseRun(bytes, &run)) << bytes.constData();
    EXPECT_EQ(run.count(), 4);
    EXPECT_EQ(run.skippedLines, 0);
    expectSamplesInOrder(run, bytes.left(40).constData());
  }
}

// The rates of a file's samples, derived anew where the file only rounds
// them: sample 0 has none; the file's value stays where it says more.
TEST_F(RunFile, RatesAreDerivedWhereTheFileOnlyRoundsThem) {
  struct Case {
    const char* name;
    double minutes;                 // of the second sample; the first is at 0
    double current, voltage, temp;  // of the second; the first has 1, 14, 25
    std::array<double, 3> written;  // dI/dt, dV/dt, dT/dt of the second
    std::array<double, 3> read;
  } cases[] = {
      {"a slow charge", 0.5, 1, 14.01, 25.05, {0, 0, 0}, {0, 0.01 / 30, 0.05 / 30}},
      {"rounded up", 0.5, 1.3, 14, 25, {0.01, 0, 0}, {0.3 / 30, 0, 0}},
      {"falling", 1, 0.4, 13.4, 24.4, {-0.01, -0.01, -0.01}, {-0.01, -0.01, -0.01}},
      {"one time", 0, 2, 15, 26, {0, 0, 0}, {0, 0, 0}},
      {"one time, the file's own rates", 0, 2, 15, 26, {0.5, 0.25, 0.02}, {0.5, 0.25, 0.02}},
      {"more than rounding", 0.5, 1, 14, 25, {0.2, 0.01, -0.03}, {0.2, 0.01, -0.03}},
  };
  for (const Case& c : cases) {
    HandSample first{0, 1, 14, 25, 30, 0, 14};
    HandSample second{c.minutes, c.current, c.voltage, c.temp, 30, 0, 14};
    QByteArray bytes = LogLine(first) + LogLine(second);
    // The rates are the last three fields of the second line.
    for (int r = 0; r < 3; ++r) {
      // Each of the last three fields takes 12 bytes with its separator: from the end, subtract 2
      // for CR LF and 12 per field, then add 1 to step past the separator. For dI/dt in the
      // 266-byte pair this gives 266 - 2 - 36 + 1 = 229.
      const qsizetype at = bytes.size() - 2 - (3 - r) * 12 + 1;
      bytes.replace(at, 11, FormatLogValue(c.written[r]).toLatin1());
    }
    LoadedRun run;
    ASSERT_TRUE(ParseRun(bytes, &run)) << c.name;
    // Before DeriveRates the column holds the file's value.
    EXPECT_EQ(run.columns[kDVdtField][1], c.written[1]) << c.name << ": parsed as written";
    // In "a slow charge", 0.01 V over 0.5 minute (30 s) is about 0.00033 V/s, which the file's two
    // decimals write as 0; DeriveRates gives 0.01/30 back.
    DeriveRates(run);
    const int fields[] = {kDIdtField, kDVdtField, kDTdtField};
    for (int r = 0; r < 3; ++r) {
      // Sample 0 has no predecessor, so its rates are 0.
      EXPECT_EQ(run.columns[fields[r]][0], 0) << c.name << ", rate " << r;
      EXPECT_NEAR(run.columns[fields[r]][1], c.read[r], 1e-12) << c.name << ", rate " << r;
    }
  }
}

// Recorded, written as the recorder writes and read back, a run has the
// rates it had live; a copy of the file keeps the file's two decimals.
TEST_F(RunFile, ARunReadBackHasTheRatesItHadLive) {
  ChannelRecord& c = ChannelData[0];
  ClearSeries(c);
  constexpr int kSamples = 40;
  // 3 s is 0.05 minute, so every time is written exactly.
  constexpr double kSeconds = 3;  // whole hundredths of a minute, as the log writes the time
  for (int k = 0; k < kSamples; ++k) {
    c.Time[k] = k * kSeconds / 60;
    // Integer division makes each value step by 0.01 only every few samples, so most rates are 0
    // and the rest are 0.01 over 3 s, about 0.0033, which rounds to 0.00 in the file.
    c.Current[k] = 2 - 0.01 * (k / 7);
    c.Voltage[k] = 1.3 + 0.01 * (k / 3);
    c.Temp[k] = 25 + 0.01 * (k * k / 50);
    if (k > 0) {
      c.dIdt[k] = RatePerSecond(c.Current[k - 1], c.Current[k], kSeconds);
      c.dVdt[k] = RatePerSecond(c.Voltage[k - 1], c.Voltage[k], kSeconds);
      c.dTdt[k] = RatePerSecond(c.Temp[k - 1], c.Temp[k], kSeconds);
    }
  }
  c.Count = kSamples;
  QByteArray bytes;
  for (int k = 0; k < kSamples; ++k)
    bytes += SampleLine(c, k).toLatin1() + "\r\n";
  const QString path = write("20240131_120000_1.gra", bytes);
  LoadedRun run;
  QString error;
  ASSERT_TRUE(LoadRun(path, &run, &error)) << error.toStdString();
  LoadedRun copy;
  // AsWritten keeps the rate columns as the file rounds them; the first load uses the default,
  // which derives them.
  ASSERT_TRUE(LoadRun(path, &copy, &error, RateColumns::AsWritten));
  bool anyRounded = false;
  for (const int field : {kDIdtField, kDVdtField, kDTdtField}) {
    for (int k = 0; k < kSamples; ++k) {
      // kLogSeries maps a field to the ChannelRecord member that holds it, so the live value comes
      // from the same series the file was written from.
      const double live = (c.*kLogSeries[field])[k];
      EXPECT_NEAR(run.columns[field][k], live, 1e-9) << "field " << field << ", sample " << k;
      // The copy equals the live rate rounded to two decimals.
      EXPECT_EQ(copy.columns[field][k], std::round(live * 100) / 100) << "field " << field;
      anyRounded = anyRounded || copy.columns[field][k] != live;
    }
  }
  EXPECT_TRUE(anyRounded) << "the file must round some rate for the case to tell";
}

TEST(RunFileName, StartAndChannelFromTheName) {
  const double start = DateTimeToDays(QDateTime(QDate(2024, 1, 31), QTime(12, 34, 56)));
  struct Case {
    const char* name;
    std::optional<double> start;
    int channel;
  } cases[] = {
      {"20240131_123456_1.gra", start, 0},          {"20240131_123456_2.gra", start, 1},
      {"20240131_123456_2_3.gra", start, 1},        {"20240131_123456_1_12.gra", start, 0},
      {"20240131_123456_1.GRA", start, 0},          {"20240131_123456_3.gra", std::nullopt, -1},
      {"20240131_123456_0.gra", std::nullopt, -1},  {"20240131_123456.gra", std::nullopt, -1},
      {"20240131_1234_1.gra", std::nullopt, -1},    {"20241331_123456_1.gra", std::nullopt, -1},
      {"20240230_123456_1.gra", std::nullopt, -1},  {"20240131_243456_1.gra", std::nullopt, -1},
      {"20240131_123456_1_.gra", std::nullopt, -1}, {"20240131_123456_1.gra.bak", std::nullopt, -1},
      {"20240131_123456_1.txt", std::nullopt, -1},  {"run 20240131_123456_1.gra", std::nullopt, -1},
      {"٢٠٢٤٠١٣١_123456_1.gra", std::nullopt, -1},  {"", std::nullopt, -1},
  };
  for (const Case& c : cases) {
    // The channel is the name's 1 or 2 made zero-based, and a "_n" suffix is allowed. Any other
    // shape, an impossible month, day or hour, another extension, a prefix or non-ASCII digits
    // give no start and channel -1.
    const RunName name = ParseRunFileName(QString::fromUtf8(c.name));
    EXPECT_EQ(name.start.has_value(), c.start.has_value()) << c.name;
    if (name.start && c.start) {
      EXPECT_DOUBLE_EQ(*name.start, *c.start) << c.name;
    }
    EXPECT_EQ(name.channel, c.channel) << c.name;
  }
}

TEST(RunFileName, ReadsWhatTheRecorderNames) {
  const double start = DateTimeToDays(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)));
  for (int channel : {0, 1}) {
    for (int suffix : {1, 2, 17}) {
      const QString name = RunFileName(start, channel, suffix);
      // Every name the recorder makes for either channel must parse back to the same start and
      // channel, whatever the suffix.
      const RunName read = ParseRunFileName(name);
      ASSERT_TRUE(read.start) << name.toStdString();
      EXPECT_DOUBLE_EQ(*read.start, start) << name.toStdString();
      EXPECT_EQ(read.channel, channel) << name.toStdString();
    }
  }
}

// The recorder names the file by the wall clock; in the hour that the spring
// clock change skips that is still the start the name says.
TEST(RunFileName, StartInTheHourAClockChangeSkips) {
  const QByteArray zone = qgetenv("TZ");
  // In this zone 02:30 on that day is a wall time that does not exist locally.
  qputenv("TZ", "Europe/Berlin");
  tzset();
  const RunName name = ParseRunFileName("20240331_023000_1.gra");
  // TZ is restored, and unset if it was absent, before any assertion, so a failure cannot leave
  // the zone set for later tests.
  zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
  tzset();
  ASSERT_TRUE(name.start);
  // A day count from the epoch the code's day numbers use; 02:30 adds 2.5/24 of a day, with no
  // shift for the skipped hour.
  const double day = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 31)));
  EXPECT_DOUBLE_EQ(*name.start, day + 2.5 / 24);
}

TEST_F(RunFile, LoadedFileKnowsItsNameAndWallClock) {
  // Channel 2 with a "_2" suffix.
  const QString path = write("20240131_235930_2_2.gra", linesOf(0, 4));
  LoadedRun run;
  QString error;
  ASSERT_TRUE(LoadRun(path, &run, &error)) << error.toStdString();
  EXPECT_EQ(run.path, path);
  EXPECT_EQ(run.fileName(), "20240131_235930_2_2.gra");
  EXPECT_EQ(run.name.channel, 1);
  // Sample 3 is 1.5 minutes after 23:59:30.
  ASSERT_TRUE(run.wallClock(3));
  EXPECT_EQ(DaysToDateTime(*run.wallClock(3)), QDateTime(QDate(2024, 2, 1), QTime(0, 1)));
  // Indices outside 0 .. count-1 give no wall clock.
  EXPECT_FALSE(run.wallClock(-1));
  EXPECT_FALSE(run.wallClock(4));

  // Loading into the same run replaces the name too: a name that doesn't parse gives channel -1
  // and no start.
  ASSERT_TRUE(LoadRun(write("copy.gra", linesOf(0, 4)), &run, &error));
  EXPECT_EQ(run.name.channel, -1);
  EXPECT_FALSE(run.wallClock(0)) << "the start is not known";
}

TEST_F(RunFile, FilesThatCannotBeReadSaySoAndLeaveNothingOfAnEarlierRun) {
  struct Case {
    const char* name;
    QString path;
  } cases[] = {
      {"a missing file", dir.filePath("20240131_123456_1.gra")},
      {"a folder", dir.path()},
      {"a device that never ends", "/dev/zero"},
      {"an empty file", write("empty.gra", "")},
      {"a file without a whole sample line", write("cut.gra", linesOf(0, 1).left(100))},
  };
  for (const Case& c : cases) {
    LoadedRun run;
    QString error;
    // A good run is loaded first each time, so the failed load must be seen to clear it.
    ASSERT_TRUE(LoadRun(write("good.gra", linesOf(0, 3) + "junk\r\n"), &run, &error));
    EXPECT_FALSE(LoadRun(c.path, &run, &error)) << c.name;
    EXPECT_TRUE(error.contains(c.path)) << c.name << ": " << error.toStdString();
    // The path is set even when loading fails, and the error names it.
    EXPECT_EQ(run.path, c.path) << c.name;
    EXPECT_TRUE(std::all_of(run.columns.begin(), run.columns.end(),
                            [](const QVector<double>& column) { return column.isEmpty(); }))
        << c.name << ": samples of the earlier run are left";
  }
}

}  // namespace
