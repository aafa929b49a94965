#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "link/exchange_queue.h"

namespace qv {

// Sends a single-byte command and applies the reply to the shared state. A
// failed exchange closes the port; a call while another runs does nothing.
// Waits for the exchange: for qvctl and the tests.
void QueryDevice(uint8_t code);
// The same without waiting: queued on the link, the reply applied on this
// thread when it comes; then then(true) when it was accepted. A press while
// another exchange runs is queued, never dropped.
void PostQuery(uint8_t code, ExchangeUrgency urgency, std::function<void(bool accepted)> then = {});

// Applies the reply in Reply by its own code (display, version, measurements).
void ApplyReply(double now);
void ApplyDisplayReply();
void ApplyVersionReply();

// The port is open and the charger answered the identify request on this
// open: what the status bar shows a charger by. A closed port, a later open
// and a failed identify end it; DeviceIdentified stays as it was.
bool ChargerAnswering();

// True when the text names a firmware version this program supports.
bool IsSupportedVersion(const QString& versionText);
uint8_t RemapDisplayChar(uint8_t code);

// The four state letters of a channel (0 or 1) from the status bits, "W.LV".
QString StateLetters(uint8_t statusBits, int channel);

}  // namespace qv
