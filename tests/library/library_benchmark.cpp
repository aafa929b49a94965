// How the run library copes with thousands of runs. tools/bench-library.sh
// runs it twice:
//   library_benchmark make FOLDER RUNS   writes RUNS two-hour charges polled
//                                        every 3 s into FOLDER/GRA/
//   library_benchmark measure FOLDER     indexes them into a new database
//                                        (cold), again (warm), adds small runs
//                                        up to kListedRuns and times the list
//                                        and one pack's history
// The last line of measure is "figures COLD_S WARM_MS LIST_MS TREND_MS RUNS".
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "acquisition/run_file.h"
#include "acquisition/sample_log.h"
#include "common/folders.h"
#include "common/host.h"
#include "library/packs.h"
#include "library/run_library.h"

using namespace qv;

namespace {

constexpr int kSamples = 2400;  // two hours every 3 s
constexpr double kSampleMinutes = 3.0 / 60;
constexpr int kVariants = 16;
constexpr int kListedRuns = 5000;
constexpr int kPackRuns = 300;
constexpr int kRepeats = 5;

class BenchHost : public Host {
 public:
  QString programFolder() override { return folder; }
  void showMessage(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
  QString folder;
};

QByteArray line(const std::array<double, kLogFields>& values) {
  QString text;
  for (double value : values) {
    if (!text.isEmpty())
      text += QLatin1Char(';');
    text += FormatLogValue(value);
  }
  return text.toLatin1() + "\r\n";
}

// A 1 A charge of a four-cell pack, resting one sample in every 200 as a
// charger does to measure it; variant v differs in current and voltage.
QByteArray chargeRun(int v, int samples) {
  QByteArray bytes;
  const double amps = 1.0 + 0.05 * v;
  double ah = 0;
  for (int k = 0; k < samples; ++k) {
    const double level = static_cast<double>(k) / samples;
    const double current = k % 200 == 199 ? 0 : amps;
    const double voltage = 4 * (1.25 + 0.2 * level) + current * (0.08 + 0.002 * v);
    ah += current * kSampleMinutes / 60;
    bytes += line({k * kSampleMinutes, current, voltage, 22 + 10 * std::pow(level, 4), 30, ah,
                   current * voltage, current > 0 ? voltage / current : 0, 0, 0, 0});
  }
  return bytes;
}

QString runName(QDateTime start) {
  return start.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral("_1.gra");
}

bool writeRuns(const QString& folder, const QString& prefix, int count, int samples,
               const QDateTime& first) {
  std::vector<QByteArray> variants;
  for (int v = 0; v < kVariants; ++v)
    variants.push_back(chargeRun(v, samples));
  QDir().mkpath(folder);
  for (int i = 0; i < count; ++i) {
    QFile file(folder + prefix + runName(first.addSecs(3 * 3600LL * i)));
    if (!file.open(QIODevice::WriteOnly) || file.write(variants[i % kVariants]) < 0)
      return false;
  }
  return true;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <class Work>
double medianMs(Work work) {
  std::vector<double> times;
  for (int i = 0; i < kRepeats; ++i) {
    QElapsedTimer clock;
    clock.start();
    work();
    times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  return median(times);
}

void removeDatabase() {
  for (const char* side : {"", "-wal", "-shm"})
    QFile::remove(LibraryFilePath() + QLatin1String(side));
}

int measure() {
  removeDatabase();
  QElapsedTimer clock;
  clock.start();
  int indexed = 0;
  {
    LibraryDb db;
    indexed = static_cast<int>(IndexRuns(db).indexed.size());
  }
  const double coldS = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  std::printf("cold: %d runs in %.2f s\n", indexed, coldS);

  const double warmMs = medianMs([] {
    LibraryDb db;
    IndexRuns(db);
  });
  std::printf("warm: %.1f ms, nothing changed\n", warmMs);

  // Small runs up to the list's size, and a pack of many runs.
  const int small = std::max(0, kListedRuns - indexed);
  if (!writeRuns(GraFolder(), QStringLiteral("small_"), small, 20,
                 QDateTime(QDate(2010, 1, 1), QTime(0, 0)))) {
    std::fprintf(stderr, "cannot write the small runs\n");
    return 1;
  }
  LibraryDb db;
  IndexRuns(db);
  Pack pack;
  pack.name = QStringLiteral("bench");
  pack.capacityMah = 2000;
  pack.cells = 4;
  AddPack(db, pack);
  QStringList keys;
  for (const LibraryRun& run : ListRuns(db)) {
    if (keys.size() < kPackRuns)
      keys << run.file;
  }
  AssignRuns(db, keys, pack.id);

  qsizetype listed = 0;
  const double listMs = medianMs([&] { listed = ListRuns(db).size(); });
  std::printf("list: %lld runs in %.1f ms\n", static_cast<long long>(listed), listMs);
  qsizetype points = 0;
  const double trendMs = medianMs([&] { points = PackHistory(db, pack.id).size(); });
  std::printf("trend: %lld runs of one pack in %.2f ms\n", static_cast<long long>(points), trendMs);
  std::printf("figures %.3f %.1f %.1f %.2f %d %lld\n", coldS, warmMs, listMs, trendMs, indexed,
              static_cast<long long>(listed));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList words = app.arguments().mid(1);
  if (words.size() < 2) {
    std::fprintf(stderr, "usage: library_benchmark make FOLDER RUNS | measure FOLDER\n");
    return 1;
  }
  BenchHost host;
  host.folder = QDir(words[1]).absolutePath() + QLatin1Char('/');
  InstallHost(&host);
  CreateWorkingFolders();
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  int code = 1;
  if (words[0] == QLatin1String("make") && words.size() == 3)
    code = writeRuns(GraFolder(), QString(), words[2].toInt(), kSamples,
                     QDateTime(QDate(2020, 1, 1), QTime(0, 0)))
               ? 0
               : 1;
  else if (words[0] == QLatin1String("measure"))
    code = measure();
  InstallHost(nullptr);
  return code;
}
