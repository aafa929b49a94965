/*
 * A time-stepped model of NiMH packs on the two channels of a charger. Battery holds the charge
 * level, temperature and counted ampere-hours and derives its voltage from the level on demand.
 * advance cuts time into steps of at most one second; each step moves the level, counter and
 * temperature, and ends the run when the pack is full, at cut-off or too hot. ChargerModel steps
 * both channels together, lowering the supply with their charge currents and heating the shared
 * heat sink with their dissipation.
 */
#include "sim/battery.h"

#include <algorithm>
#include <cmath>

namespace qv::sim {

namespace {

constexpr double kCellResistance = 0.02;  // ohm
constexpr double kChargeEfficiency = 0.95;
constexpr double kFullLevel = 1.05;   // a charge ends after a little overcharge
constexpr double kCutOffVolts = 1.0;  // per cell
constexpr double kTooHot = 50.0;
constexpr double kBatteryTau = 240.0;   // s
constexpr double kHeatsinkTau = 150.0;  // s
constexpr double kHeatsinkRise = 2.5;   // K per W
constexpr double kMaxStep = 1.0;        // s

double restVoltage(double level) {
  level = std::clamp(level, 0.0, 1.1);
  // Level 0 gives 1.0 V; level 1 gives about 1.34 V; the clamp stops the rise at 1.1, about 1.36
  // V.
  return 1.0 + 0.22 * level + 0.12 * (1.0 - std::exp(-12.0 * level));
}

// The rise towards full charge and the small drop after the peak that chargers
// watch for.
double chargePeak(double level) {
  // Per cell this is 0 up to level 0.85, rises to 0.10 V at 1.0, then falls 0.2 V per unit of
  // level, so 0.09 V at kFullLevel 1.05.
  if (level <= 0.85)
    return 0.0;
  if (level <= 1.0)
    return 0.10 * (level - 0.85) / 0.15;
  return 0.10 - 0.2 * (level - 1.0);
}

}  // namespace

Battery::Battery(const BatteryPack& pack) : pack_(pack), level_(pack.chargeLevel) {}

void Battery::start(ChannelMode mode) {
  mode_ = mode;
  running_ = true;
  finished_ = false;
  counted_ = 0;
}

void Battery::stop() {
  running_ = false;
}

void Battery::setCurrentSetting(ChannelMode mode, double amps) {
  (mode == ChannelMode::Charge ? pack_.chargeCurrent : pack_.dischargeCurrent) = amps;
}

double Battery::currentSetting(ChannelMode mode) const {
  return mode == ChannelMode::Charge ? pack_.chargeCurrent : pack_.dischargeCurrent;
}

double Battery::current() const {
  return running_ ? currentSetting(mode_) : 0.0;
}

double Battery::cellVoltage() const {
  const double rest = restVoltage(level_);
  if (!running_)
    return rest;
  // At 1 A the resistance adds 0.02 V per cell when charging and takes it off when discharging.
  const double drop = current() * kCellResistance;
  if (mode_ == ChannelMode::Charge)
    return rest + drop + chargePeak(level_);
  return rest - drop;
}

double Battery::voltage() const {
  return pack_.cells * cellVoltage();
}

double Battery::dissipation(double supply) const {
  if (!running_)
    return 0.0;
  if (mode_ == ChannelMode::Charge)
    return std::max(0.0, supply - voltage()) * current();
  return voltage() * current();
}

void Battery::advance(double seconds, double ambient) {
  while (seconds > 0) {
    // One-second steps keep each Euler update small against the time constants, and because each
    // step checks the end conditions a run stops within a second of meeting them.
    const double dt = std::min(seconds, kMaxStep);
    step(dt, ambient);
    seconds -= dt;
  }
}

void Battery::step(double dt, double ambient) {
  const double amps = current();
  // The counter gets every ampere-hour, but the level gets only 95 % of a charge: 1 A for 1 s in a
  // 2 Ah pack counts 1/3600 Ah and raises the level by 0.95/7200. A discharge cannot take the
  // level below 0.
  const double ah = amps * dt / 3600.0;
  if (running_ && mode_ == ChannelMode::Charge) {
    level_ += ah * kChargeEfficiency / pack_.capacityAh;
    counted_ += ah;
  } else if (running_) {
    level_ = std::max(0.0, level_ - ah / pack_.capacityAh);
    counted_ -= ah;
  }
  const double joule = amps * amps * kCellResistance * pack_.cells;
  const bool overcharging = running_ && mode_ == ChannelMode::Charge && level_ > 0.9;
  // The temperature lags towards ambient plus 2 K per W of resistive heat, plus 80 K per unit of
  // level above 0.9 while charging; level 1.0 adds 8 K. This also runs while stopped, so an idle
  // pack cools.
  const double target = ambient + 2.0 * joule + (overcharging ? 80.0 * (level_ - 0.9) : 0.0);
  temperature_ += (target - temperature_) * dt / kBatteryTau;

  if (!running_)
    return;
  const bool done =
      mode_ == ChannelMode::Charge ? level_ >= kFullLevel : cellVoltage() <= kCutOffVolts;
  if (done || temperature_ >= kTooHot) {
    running_ = false;
    finished_ = true;
  }
}

ChargerModel::ChargerModel(const ChannelPacks& packs)
    : channels_{Battery(packs[0]), Battery(packs[1])} {}

double ChargerModel::supplyVoltage() const {
  double load = 0;
  for (const Battery& b : channels_) {
    if (b.running() && b.mode() == ChannelMode::Charge)
      load += b.current();
  }
  // Only charge currents load the supply: 1.5 A in total gives 12.48 V.
  return 12.6 - 0.08 * load;
}

void ChargerModel::advance(double seconds) {
  while (seconds > 0) {
    const double dt = std::min(seconds, kMaxStep);
    double heat = 0;
    for (Battery& b : channels_) {
      // Each channel's heat is taken before it advances, with the supply as it stands at that
      // moment.
      heat += b.dissipation(supplyVoltage());
      b.advance(dt, kAmbient);
    }
    // The heat sink lags towards ambient plus 2.5 K per W; 4 W aims at 34 °C with a 150 s time
    // constant.
    heatsink_ += (kAmbient + kHeatsinkRise * heat - heatsink_) * dt / kHeatsinkTau;
    elapsed_ += dt;
    seconds -= dt;
  }
}

}  // namespace qv::sim
