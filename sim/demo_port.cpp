#include "sim/demo_port.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstring>
#include <memory>

namespace qv::sim {

namespace {

DemoPort::Clock processClock() {
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  return [started] { return static_cast<double>(started->nsecsElapsed()) / 1e9; };
}

}  // namespace

EngineSettings DemoEngineSettings() {
  EngineSettings settings;
  // A tenth of the standard packs' capacity at their currents, in real time:
  // a charge of channel 1 from 30 % takes about ten minutes, and the counted
  // capacity is still the current over the clock, as a run report takes it.
  settings.packs = {{{6, 0.2, 1.0, 0.5, 0.3}, {4, 0.12, 0.6, 0.4, 0.8}}};
  return settings;
}

DemoPort::DemoPort(Clock clock)
    : engine_(DemoEngineSettings()), clock_(clock ? std::move(clock) : processClock()) {
  Battery& battery = engine_.model().channel(0);
  battery.start(battery.mode());
  engine_.setClock(clock_());
}

bool DemoPort::purge() {
  pending_.clear();
  return true;
}

bool DemoPort::write(const uint8_t* bytes, int count) {
  engine_.setClock(clock_());
  pending_ += engine_.reply(QByteArray(reinterpret_cast<const char*>(bytes), count));
  return true;
}

int DemoPort::read(uint8_t* bytes, int count) {
  const int n = std::min(count, static_cast<int>(pending_.size()));
  std::memcpy(bytes, pending_.constData(), static_cast<size_t>(n));
  pending_.remove(0, n);
  return n;
}

std::unique_ptr<SerialPortIo> CreateDemoPort() {
  return std::make_unique<DemoPort>();
}

}  // namespace qv::sim
