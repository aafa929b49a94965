/*
 * Sends single-byte commands to the charger and applies each reply to the shared state by the
 * reply's first byte. QueryDevice runs the exchange at once under the Busy flag, while PostQuery
 * queues it with an urgency and handles the outcome in a callback. Both go through finishQuery,
 * which applies an accepted reply, or on failure drops the identify mark and closes the port, and
 * then refreshes the status.
 */
#include "acquisition/query.h"

#include "acquisition/live_updates.h"
#include "acquisition/recording.h"
#include "acquisition/shared_state.h"
#include "common/clock.h"
#include "common/commands.h"
#include "common/cp1251.h"
#include "link/device_link.h"
#include "link/exchange_queue.h"
#include "link/port.h"
#include "link/protocol.h"

namespace qv {

namespace {

constexpr const char* kSupportedVersions[] = {
    "QV V2.0Z", "QV V2.1Z", "QV V2.2Z", "QV V2.3Z", "QV V2.4Z",
    "QV V2.5Z", "QV V1.7Z", "QV VB5Z",  "QV VB6Z",
};

constexpr int kVersionChars = 8;
constexpr int kCursorByte = 81;
}  // namespace

bool IsSupportedVersion(const QString& versionText) {
  // Matching ignores case and uses substrings, so any text containing a listed name passes.
  const QString upper = versionText.toUpper();
  for (const char* version : kSupportedVersions) {
    if (upper.contains(QLatin1String(version)))
      return true;
  }
  return false;
}

uint8_t RemapDisplayChar(uint8_t code) {
  switch (code) {
    case 0x99:
      return 0xF8;
    case 0x92:
      return 0xFD;
    case 0x93:
      return 0x20;
    case 0x86:
      return 0x5F;
    case 0x87:
      return 0x5E;
    default:
      return code;
  }
}

QString StateLetters(uint8_t statusBits, int channel) {
  // Channel 0 takes the high nibble and channel 1 the low one: status 0xA5 gives "W.LI" for
  // channel 0 and ".Z.V" for channel 1.
  const unsigned bits = channel == 0 ? statusBits >> 4 : statusBits & 0x0F;
  QString letters;
  letters += (bits & 0x8) ? u'W' : u'.';
  letters += (bits & 0x4) ? u'Z' : u'.';
  letters += (bits & 0x2) ? u'L' : u'.';
  letters += (bits & 0x1) ? u'V' : u'I';
  return letters;
}

void ApplyDisplayReply() {
  ScreenImage.CursorPos = DeviceLink.Reply[kCursorByte];
  for (int i = 0; i < kScreenCells; ++i)
    ScreenImage.Chars[i] = RemapDisplayChar(DeviceLink.Reply[1 + i]);
}

void ApplyVersionReply() {
  ChargerState.VersionText =
      FromCp1251(QByteArray(reinterpret_cast<const char*>(DeviceLink.Reply + 1), kVersionChars));
  // Recording the open count ties this answer to the current port open, which ChargerAnswering
  // checks.
  ChargerState.AnsweredOpen = DeviceLink.Opens;
  if (IsSupportedVersion(ChargerState.VersionText))
    ChargerState.DeviceIdentified = true;
}

bool ChargerAnswering() {
  return DeviceLink.PortOpen && ChargerState.AnsweredOpen == DeviceLink.Opens;
}

void ApplyReply(double now) {
  switch (DeviceLink.Reply[0]) {
    case U_GiveMeScr:
    case U_DOWN:
    case U_UP:
    case U_CANCEL:
    case U_OK:
      ApplyDisplayReply();
      emit Live().displayChanged();
      break;
    case U_WhoAreYou:
      ApplyVersionReply();
      emit Live().displayChanged();
      break;
    case U_GiveMeADC:
      RecordMeasurement(now);
      emit Live().measured();
      break;
    default:
      break;
  }
}

namespace {

// What every query does with its outcome: the reply applied, or a failed
// exchange ends the connection (and a failed identify the charger's name);
// then the status is shown.
void finishQuery(uint8_t code, ExchangeOutcome outcome) {
  if (outcome == ExchangeOutcome::Accepted) {
    ApplyReply(Now());
  } else {
    if (code == U_WhoAreYou)
      ChargerState.AnsweredOpen = -1;
    // Only a Failed outcome closes the port. Other outcomes that were not accepted just skip
    // applying the reply.
    if (outcome == ExchangeOutcome::Failed && DeviceLink.PortOpen)
      ClosePort();
  }
  StatusRefresh();
}

}  // namespace

void QueryDevice(uint8_t code) {
  Connect();
  if (!DeviceLink.PortOpen || ChargerState.Busy)
    return;
  // Busy is held around the synchronous exchange, so a call made meanwhile returns at once.
  ChargerState.Busy = true;
  DeviceLink.Request[0] = code;
  DeviceLink.RequestLength = 1;
  finishQuery(code, SendCommand() ? ExchangeOutcome::Accepted : ExchangeOutcome::Failed);
  ChargerState.Busy = false;
}

void PostQuery(uint8_t code, ExchangeUrgency urgency, std::function<void(bool)> then) {
  Connect();
  if (!DeviceLink.PortOpen) {
    if (then)
      then(false);
    return;
  }
  const uint8_t request[] = {code};
  // code and then are captured into the callback, which runs when the queued exchange finishes.
  PostExchange(request, 1, urgency, [code, then = std::move(then)](ExchangeOutcome outcome) {
    finishQuery(code, outcome);
    if (then)
      then(outcome == ExchangeOutcome::Accepted);
  });
}

}  // namespace qv
