#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

#include "common/port_io.h"
#include "sim/engine.h"

namespace qv::sim {

// The built-in demo charger: the engine in this process behind the port
// interface, so that the program and qvctl poll and record it like a real
// one. Channel 1 starts charging at once. The batteries are small packs
// charged at a high rate in real time, so a whole charge takes minutes and
// the capacity counter still agrees with the current over the clock.
class DemoPort final : public DevicelessPort {
 public:
  // Monotonic seconds; the process's own clock unless a test gives another.
  using Clock = std::function<double()>;
  explicit DemoPort(Clock clock = {});

  // Every write is one request frame; its reply waits to be read.
  bool purge() override;
  bool write(const uint8_t* bytes, int count) override;
  int read(uint8_t* bytes, int count) override;

 private:
  Engine engine_;
  Clock clock_;
  QByteArray pending_;
};

// What the demo charger runs: 200 mAh and 120 mAh packs.
EngineSettings DemoEngineSettings();

std::unique_ptr<SerialPortIo> CreateDemoPort();

}  // namespace qv::sim
