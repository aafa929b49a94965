#pragma once

#include <optional>

#include "acquisition/run_file.h"

namespace qv {

// A step counts when the current changes between two consecutive samples at
// most kStepMaxMinutes apart by at least kStepMinAmps and by at least
// kStepMinShare of the larger of the two currents: then the voltage moved
// with the current alone, and R = |dV / dI|.
inline constexpr double kStepMaxMinutes = 1.0;
inline constexpr double kStepMinAmps = 0.1;
inline constexpr double kStepMinShare = 0.2;

// The median of the run's steps in milliohms; nothing without a step.
std::optional<double> InternalResistanceMilliohm(const RunSeries& run);

}  // namespace qv
