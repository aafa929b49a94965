#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "common/commands.h"

namespace qv {

class SerialPortIo;

// A line for the communication log, stamped when it happened.
struct ComLogLine {
  double at = 0;  // days
  QString text;
};

// One exchange as a value, so that it runs on the link thread without
// touching the shared frames: the request, the reply as it came, and what it
// adds to the link's counters and to the communication log.
struct Exchange {
  uint8_t request[kFrameSize] = {};
  uint8_t requestLength = 0;
  uint8_t reply[kFrameSize] = {};
  uint8_t replyLength = 0;
  int lastReadCount = 0;  // what the last read of the last attempt returned
  bool accepted = false;
  int bytesSent = 0;
  int bytesReceived = 0;
  int retries = 0;
  QList<ComLogLine> log;
};

// An exchange of the request, its reply frame starting as Reply holds it.
Exchange ExchangeOf(const uint8_t* request, int length);

// Reply length of a code; for a memory read, the length byte of the request
// plus 5; 0 for a code outside the protocol.
int ExpectedReplyLength(uint8_t code, const uint8_t* request);
// The same for the request in Request.
int ExpectedReplyLength(uint8_t code);

// The log line that names the command, empty for unknown codes.
QString TraceLine(const uint8_t* request);
QString TraceLine();

// One attempt on the port: purge, send the request, read the reply.
// replyLength is 0 when nothing usable came.
void TransactOn(SerialPortIo& port, Exchange& exchange);
// Repeats TransactOn until a reply passes its checksum. A reply that came in
// shorter than its length is a bad one whatever its checksum. A silent
// charger or an unknown reply fails at once; bad replies are tried five
// times.
void SendCommandOn(SerialPortIo& port, Exchange& exchange);

// On the window's thread: the exchange's reply into Reply/ReplyLength, its
// request into Request, its counts into the counters, its lines into the log.
void TakeExchange(const Exchange& exchange);

// Transact and SendCommand on Request/Reply: run on the link thread, waited
// for.
void Transact();
bool SendCommand();

inline constexpr int kMaxAttempts = 5;
inline constexpr int kReadsPerAttempt = 10;

}  // namespace qv
