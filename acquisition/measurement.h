#pragma once

#include <array>

namespace qv {

// The channels (0 and 1) whose series took a sample.
using SampledChannels = std::array<bool, 2>;

// Applies the measurement reply in Reply to the channels and the charger's
// state: a running channel takes a sample, an idle one has its live element
// rewritten. Writes no file: the recording appends what was sampled.
SampledChannels ApplyMeasurementReply(double now);

// Values of the measurement reply in Reply for channel 0 or 1.
bool ReplyChannelRunning(int channel);
double ReplyCapacity(int channel);

}  // namespace qv
