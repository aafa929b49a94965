/*
 * Checks InternalResistanceMilliohm against a table of hand-made sample series. Each case becomes
 * a loaded run through RunOf, and the figure found must be present exactly when one is expected,
 * and then match it. The cases fix which current steps count: samples at most a minute apart, a
 * change of at least 0.1 A and at least 20 % of the larger current, and time moving forward. They
 * also fix that the result is the median of the counted steps, the mean of the middle two for an
 * even count.
 */
#include <gtest/gtest.h>

#include "library/internal_resistance.h"
#include "tests/acquisition/hand_run.h"

using namespace qv;

namespace {

struct IrCase {
  const char* name;
  std::vector<HandSample> samples;  // minutes, amps, volts
  std::optional<double> milliohm;
};

HandSample at(double minutes, double amps, double volts) {
  return {minutes, amps, volts};
}

// In the first case the voltage rises 0.10 V while the current goes from 0 to 2 A, and 0.10 / 2 =
// 0.05 Ω, so 50 mΩ. The even-count case finds steps of 0.04 V / 1 A = 40 mΩ and 0.06 V / 1 A = 60
// mΩ and expects their mean.
const IrCase kCases[] = {
    {"a step from rest counts", {at(0, 0, 1.30), at(0.05, 2, 1.40)}, 50},
    {"a step down counts the same", {at(0, 2, 1.40), at(0.05, 0, 1.30)}, 50},
    {"samples a minute apart still count", {at(0, 0, 1.30), at(1.0, 1, 1.36)}, 60},
    {"samples more than a minute apart do not", {at(0, 0, 1.30), at(1.05, 1, 1.36)}, {}},
    {"a change under 0.1 A does not count", {at(0, 0, 1.30), at(0.05, 0.09, 1.35)}, {}},
    {"a change under 20 % of the larger current does not count",
     {at(0, 2.0, 1.40), at(0.05, 2.3, 1.45)},
     {}},
    {"exactly 20 % of the larger current counts", {at(0, 2.0, 1.40), at(0.05, 2.5, 1.45)}, 100},
    {"a steady current has no step", {at(0, 1, 1.3), at(0.05, 1, 1.31), at(0.1, 1, 1.32)}, {}},
    {"the median of an odd count of steps",
     {at(0, 0, 1.30), at(0.05, 1, 1.34), at(0.1, 0, 1.29), at(0.15, 1, 1.39)},
     50},
    {"the mean of the middle two of an even count",
     {at(0, 0, 1.30), at(0.05, 1, 1.34), at(0.1, 0, 1.28)},
     (40.0 + 60) / 2},
    {"time going back is no step", {at(5, 0, 1.30), at(0.05, 2, 1.40)}, {}},
    {"no samples, no figure", {}, {}},
};

TEST(InternalResistance, TakesTheMedianOfTheStepsThatCount) {
  for (const IrCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const LoadedRun run = RunOf(c.samples);
    const std::optional<double> found = InternalResistanceMilliohm(run.series());
    ASSERT_EQ(found.has_value(), c.milliohm.has_value());
    if (found) {
      EXPECT_NEAR(*found, *c.milliohm, 1e-9);
    }
  }
}

}  // namespace
