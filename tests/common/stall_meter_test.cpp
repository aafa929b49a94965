#include <gtest/gtest.h>

#include <vector>

#include "common/stall_meter.h"

using namespace qv;

namespace {

TEST(Lateness, MaxAndLowerMedian) {
  struct Case {
    std::vector<qint64> ticks;
    qint64 max;
    qint64 median;
  } cases[] = {
      {{}, 0, 0},
      {{7}, 7, 7},
      {{0, 5400, 1, 0, 2}, 5400, 1},  // one stall does not move the median
      {{3, 1}, 3, 1},                 // an even count takes the lower middle
      {{2, 2, 2, 9, 9, 9}, 9, 2},
  };
  for (const Case& c : cases) {
    LatenessRecord record;
    for (qint64 ms : c.ticks)
      record.add(ms);
    EXPECT_EQ(record.count(), static_cast<qint64>(c.ticks.size()));
    EXPECT_EQ(record.max(), c.max);
    EXPECT_EQ(record.median(), c.median);
  }
}

}  // namespace
