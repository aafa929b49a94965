#pragma once

#include <QtGlobal>
#include <cstdint>
#include <functional>

namespace qv {

// Exchanges the windows ask for, waiting for the link one at a time. What
// the user did (a button, a click on the display) goes ahead of what the
// program does by itself (polling, a memory read's blocks), which go in the
// order they were asked for.
enum class ExchangeUrgency { User, Background };

enum class ExchangeOutcome {
  Accepted,  // the reply is in Reply
  Failed,    // no usable reply (Reply holds what came)
  Dropped,   // the port was closed first: nothing was taken
};

using ExchangeDone = std::function<void(ExchangeOutcome)>;

// Queues a SendCommand of the request on the open port. On this thread,
// once the exchange is over, its result is taken into Request, Reply, the
// counters and the communication log, and then done runs. An exchange of a
// port closed meanwhile is dropped untaken, and done is told so later,
// never from inside the call that closed the port.
void PostExchange(const uint8_t* request, int length, ExchangeUrgency urgency, ExchangeDone done);

// An exchange is being waited for, and for how long (ms; 0 when none).
bool ExchangeInFlight();
qint64 ExchangeWaitMs();
// Exchanges asked for and not over yet, the one in flight included.
int ExchangesPending();

// Drops every exchange not over yet: the port is closing.
void DropExchanges();

}  // namespace qv
