#pragma once

#include <array>

namespace qv {

// The channels (0 and 1) whose series took a sample.
using SampledChannels = std::array<bool, 2>;

// Applies the measurement reply in Reply to the channels and the charger's
// state: a running channel takes a sample, an idle one has its live element
// rewritten. Writes no file: the recording appends what was sampled.
SampledChannels ApplyMeasurementReply(double now);

// How fast a quantity changed from one sample to the next, per second; 0
// when the samples are 0.01 s apart or less, too close for the clock to tell.
// The recording and a run read back from its file both use this rule.
double RatePerSecond(double from, double to, double seconds);

// Values of the measurement reply in Reply for channel 0 or 1.
bool ReplyChannelRunning(int channel);
double ReplyCapacity(int channel);

}  // namespace qv
