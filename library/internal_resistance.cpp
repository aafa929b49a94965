/*
 * Estimates a run's internal resistance from the points where the current jumps. Each such pair of
 * consecutive samples gives one |dV/dI| in milliohms, and the result is the median of those
 * readings.
 */
#include "library/internal_resistance.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

bool isStep(double minutes, double current0, double current1) {
  const double change = std::abs(current1 - current0);
  const double larger = std::max(std::abs(current0), std::abs(current1));
  // A negative time gap never counts. Example: 0.5 A to 2.0 A is a change of 1.5 A, which is over
  // 0.1 A and over 0.2 × 2.0 = 0.4 A, so it counts.
  return minutes >= 0 && minutes <= kStepMaxMinutes && change >= kStepMinAmps &&
         change >= kStepMinShare * larger;
}

double median(std::vector<double> values) {
  const size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  if (values.size() % 2)
    return values[middle];
  const double upper = values[middle];
  // For an even count, nth_element leaves every value before the middle no larger than it, so
  // their maximum is the lower middle; {3,1,4,2} gives (3 + 2) / 2 = 2.5.
  return (upper + *std::max_element(values.begin(), values.begin() + middle)) / 2;
}

}  // namespace

std::optional<double> InternalResistanceMilliohm(const RunSeries& run) {
  std::vector<double> steps;
  for (int k = 1; k < run.count; ++k) {
    const double current0 = run[kCurrentField][k - 1];
    const double current1 = run[kCurrentField][k];
    if (!isStep(run[kTimeField][k] - run[kTimeField][k - 1], current0, current1))
      continue;
    const double volts = run[kVoltageField][k] - run[kVoltageField][k - 1];
    // The divisor is at least kStepMinAmps here, so it is never zero.
    steps.push_back(std::abs(volts / (current1 - current0)) * 1000);
  }
  if (steps.empty())
    return std::nullopt;
  return median(std::move(steps));
}

}  // namespace qv
