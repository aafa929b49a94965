/*
 * Decodes the charger's measurement reply into each channel's sample series and the shared charger
 * state. For each channel, ApplyMeasurementReply writes the element at Count from words of
 * hundredths. Only a channel with its running bit set advances Count and gets rates against the
 * previous element, so an idle channel keeps rewriting its live element. A channel whose bit is
 * clear, or whose series is full, leaves the recording state.
 */
#include "acquisition/measurement.h"

#include "acquisition/shared_state.h"
#include "common/clock.h"
#include "link/device_link.h"

namespace qv {

namespace {

constexpr int kStatusByte = 23;
constexpr int kSupplyWord = 13;
constexpr int kHeatsinkWord = 15;
constexpr double kCapacityWrapLimit = 103.0;
constexpr double kCapacityWrap = 655.36;
constexpr double kSecondsPerDay = 24.0 * 60 * 60;
constexpr double kMinRateInterval = 0.01;  // seconds

// Where a channel's values sit in the measurement reply.
struct ChannelWords {
  int current;
  int voltage;
  int temp;
  int capacity;
  uint8_t runningBit;
};

constexpr ChannelWords kChannelWords[2] = {
    {1, 3, 5, 17, 0x80},
    {7, 9, 11, 19, 0x08},
};

double word(int at) {
  // The low byte is at the offset and the high byte follows, in hundredths: bytes 0x34 then 0x12
  // give 4660 × 0.01 = 46.60.
  return (DeviceLink.Reply[at + 1] * 256 + DeviceLink.Reply[at]) * 0.01;
}

double capacityWord(int at) {
  const double value = word(at);
  // Values above 103 are read as negative: a raw 655.00 becomes 655.00 − 655.36 = −0.36.
  return value > kCapacityWrapLimit ? value - kCapacityWrap : value;
}

void endRecording(ChannelRecord& channel) {
  if (channel.State == kStateRecording)
    channel.State = kStateEnded;
  if (channel.State == kStateRecordingOther)
    channel.State = kStateEndedOther;
}

void computeRates(ChannelRecord& c, int k, double dt) {
  c.dIdt[k] = RatePerSecond(c.Current[k - 1], c.Current[k], dt);
  c.dVdt[k] = RatePerSecond(c.Voltage[k - 1], c.Voltage[k], dt);
  c.dTdt[k] = RatePerSecond(c.Temp[k - 1], c.Temp[k], dt);
}

void applyChannel(ChannelRecord& c, const ChannelWords& at, double dt, double now, bool& sampled) {
  const int k = c.Count;
  c.Current[k] = word(at.current);
  c.Voltage[k] = word(at.voltage);
  c.Power[k] = c.Current[k] * c.Voltage[k];
  if (c.Current[k] > 0)
    c.Resistance[k] = c.Voltage[k] / c.Current[k];
  c.Temp[k] = word(at.temp);
  c.HeatsinkTemp[k] = word(kHeatsinkWord);
  c.Capacity[k] = capacityWord(at.capacity);
  // now and StartTime count days, as dt's conversion shows, and Time is stored in minutes.
  c.Time[k] = (now - c.StartTime) * kMinutesPerDay;
  c.dIdt[k] = c.dVdt[k] = c.dTdt[k] = 0;
  if ((ChargerState.StatusBits & at.runningBit) == 0)
    return;
  // The last element stays the live one: a full series ends the recording.
  if (k >= kSeriesCapacity - 1) {
    endRecording(c);
    return;
  }
  if (k > 0)
    computeRates(c, k, dt);
  c.Count = k + 1;
  sampled = true;
}

}  // namespace

double RatePerSecond(double from, double to, double seconds) {
  return seconds > kMinRateInterval ? (to - from) / seconds : 0;
}

bool ReplyChannelRunning(int channel) {
  return (DeviceLink.Reply[kStatusByte] & kChannelWords[channel].runningBit) != 0;
}

double ReplyCapacity(int channel) {
  return capacityWord(kChannelWords[channel].capacity);
}

SampledChannels ApplyMeasurementReply(double now) {
  SampledChannels sampled{};
  ChargerState.StatusBits = DeviceLink.Reply[kStatusByte];
  // Taken before LastAdcTime moves on. At 0.01 s or less, RatePerSecond gives 0.
  const double dt = (now - ChargerState.LastAdcTime) * kSecondsPerDay;
  for (int i = 0; i < 2; ++i)
    applyChannel(ChannelData[i], kChannelWords[i], dt, now, sampled[i]);
  ChargerState.SupplyVoltage = word(kSupplyWord);
  // The second pass ends a channel whose running bit is clear, which applyChannel left alone when
  // it returned early.
  for (int i = 0; i < 2; ++i) {
    if ((ChargerState.StatusBits & kChannelWords[i].runningBit) == 0)
      endRecording(ChannelData[i]);
  }
  ChargerState.LastAdcTime = now;
  return sampled;
}

}  // namespace qv
