#pragma once

#include <QString>
#include <memory>

#include "common/port_io.h"

namespace qv {

// Creates the port object for OpenPort: the host's (the demo charger, a test's
// fake), else the system's serial port.
std::unique_ptr<SerialPortIo> CreateSerialPort();

}  // namespace qv
