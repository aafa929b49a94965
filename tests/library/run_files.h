#pragma once

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <vector>

#include "common/folders.h"
#include "library/packs.h"
#include "tests/acquisition/hand_run.h"
#include "tests/support/temp_folder.h"

// Run files made by hand for the library's tests.

// A steady run: a sample at rest at minute 0 unless fromRest is false, then
// one a minute at `amps` for `minutes` minutes, charging or discharging. The
// step from rest moves the voltage by amps x milliohm, which the file keeps
// exactly when it is a whole number of hundredths of a volt.
inline std::vector<HandSample> SteadyRun(double amps, int minutes, bool discharge, double milliohm,
                                         bool fromRest = true) {
  const double rest = 1.30;
  const double drop = amps * milliohm / 1000;
  const double loaded = discharge ? rest - drop : rest + drop;
  std::vector<HandSample> samples;
  if (fromRest)
    samples.push_back({0, 0, rest, 22, 25, 0, 0});
  for (int k = 0; k <= minutes; ++k) {
    const double ah = amps * k / 60;
    samples.push_back({1.0 + k, amps, loaded, 23, 26, discharge ? -ah : ah, amps * loaded});
  }
  return samples;
}

// Writes the samples as the recorder does into GRA/KEY.
inline void WriteRunFile(const QString& key, const std::vector<HandSample>& samples) {
  const QString path = qv::GraFolder() + key;
  QDir().mkpath(QFileInfo(path).path());
  WriteAll(path, LogLines(samples));
}

// A NiMH pack of four cells, added to the library; the test fails when the
// library refuses it.
inline qv::Pack AddTestPack(qv::LibraryDb& db, const QString& name, double mah = 2000) {
  qv::Pack pack;
  pack.name = name;
  pack.chemistry = qv::Chemistry::NiMH;
  pack.cells = 4;
  pack.capacityMah = mah;
  EXPECT_EQ(qv::AddPack(db, pack), qv::PackError::None);
  return pack;
}
