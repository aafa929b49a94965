/*
 * Runs one charger exchange and hands its result back. ExchangeOf copies the request, and a
 * snapshot of Reply, into an Exchange value. TransactOn purges the port, writes the request and
 * reads until the first byte arrives. SendCommandOn repeats that until the reply's length and its
 * CRC8 checksum in the last byte hold. Transact and SendCommand take their snapshot on the calling
 * thread and run the port work inside RunOnLink, which waits. TakeExchange then copies the frames,
 * counters and stamped log lines into DeviceLink and the communication log.
 */
#include "link/protocol.h"

#include <algorithm>
#include <cstring>

#include "common/clock.h"
#include "common/commands.h"
#include "common/crc8.h"
#include "common/text.h"
#include "link/com_log.h"
#include "link/device_link.h"
#include "link/link_thread.h"

namespace qv {

namespace {

// Bytes of Reply cleared before each attempt.
constexpr int kClearedReplyBytes = 110;

const QString kSendFailed = QStringLiteral("Произошла ошибка при посылке команды!!!");

void log(Exchange& x, const QString& text) {
  x.log.append({Now(), text});
}

// A device that fails inside an attempt: no usable reply, said in the log.
void failAttempt(Exchange& x) {
  x.replyLength = 0;
  log(x, kSendFailed);
}

unsigned requestWord(const uint8_t* request, int at) {
  // Little-endian: the byte at `at` is the low half. Bytes 0x34, 0x12 give 0x1234.
  return request[at] + request[at + 1] * 256u;
}

unsigned channelBit(const uint8_t* request, int at) {
  // Only the top bit counts, as channel 1 or 2: 0x85 gives 2 and 0x05 gives 1.
  return (request[at] >> 7) + 1u;
}

QString bytesText(const uint8_t* bytes, int count) {
  QString text;
  text.reserve(count * 3);
  for (int i = 0; i < count; ++i) {
    text += QLatin1Char(' ');
    text += HexByte(bytes[i]);
  }
  return text;
}

bool replyChecksumHolds(const Exchange& x) {
  const int length = x.replyLength;
  // The last reply byte is the checksum of all the bytes before it. For length 4, Crc8 of bytes
  // 0-2 is compared with byte 3. Callers must ensure length ≥ 1, which replyAccepted does by
  // testing for 2 first.
  return Crc8(x.reply, length - 1) == x.reply[length - 1];
}

// A reply cut short is padded with the cleared zeros, and about one in 256
// of those would pass the checksum; such a reply is never taken.
bool replyAccepted(const Exchange& x) {
  return x.replyLength >= 2 && x.lastReadCount >= x.replyLength && replyChecksumHolds(x);
}

}  // namespace

Exchange ExchangeOf(const uint8_t* request, int length) {
  Exchange x;
  // Clamping keeps a negative or oversized length from overrunning either buffer in memcpy.
  length = std::clamp(length, 0, kFrameSize);
  std::memcpy(x.request, request, static_cast<size_t>(length));
  x.requestLength = static_cast<uint8_t>(length);
  // Transact with no port object never touches the reply. TakeExchange then writes Reply back
  // unchanged, while ReplyLength becomes 0.
  std::memcpy(x.reply, DeviceLink.Reply, sizeof x.reply);
  return x;
}

int ExpectedReplyLength(uint8_t code, const uint8_t* request) {
  const int fixed = FixedReplyLength(code);
  // A negative fixed length marks a variable reply: the request's length byte, request[3], plus
  // kReadReplyOverhead.
  return fixed >= 0 ? fixed : request[3] + kReadReplyOverhead;
}

int ExpectedReplyLength(uint8_t code) {
  return ExpectedReplyLength(code, DeviceLink.Request);
}

QString TraceLine() {
  return TraceLine(DeviceLink.Request);
}

QString TraceLine(const uint8_t* r) {
  switch (r[0]) {
    case U_Set:
      return QStringLiteral("U_Set: Установка тока Test#%1 ШИМ:%2")
          .arg(channelBit(r, 1))
          .arg(HexWord(requestWord(r, 3)));
    case U_VAR:
      return QStringLiteral("U_VAR: Запрос переменной Номер:%1").arg(r[1]);
    case U_GO:
      return QStringLiteral("U_GO: Команда запуска/остановки Акк:%1 Канал #%2")
          .arg(r[1])
          .arg(channelBit(r, 2));
    case U_WriteMemory:
      return QStringLiteral("U_WriteMemory: Запись памяти Адрес:%1 Длина:%2")
          .arg(HexWord(requestWord(r, 1)))
          .arg(r[3]);
    case U_ReadMemory:
      return QStringLiteral("U_ReadMemory: Запрос на чтение памяти Адрес:%1 Длина:%2")
          .arg(HexWord(requestWord(r, 1)))
          .arg(r[3]);
    case U_WhoAreYou:
      return QStringLiteral("U_WhoAreYou: Запрос версии");
    case U_GiveMeScr:
      return QStringLiteral("U_GiveMeScr: Запрос на состояние экрана");
    case U_GiveMeADC:
      return QStringLiteral("U_GiveMeADC: Запрос на состояние ADC");
    case U_DOWN:
      return QStringLiteral("U_DOWN: Кнопка Движение вниз по списку нажата");
    case U_UP:
      return QStringLiteral("U_UP: Кнопка Движение вверх по списку нажата");
    case U_CANCEL:
      return QStringLiteral("U_CANCEL: Кнопка Отмена нажата");
    case U_OK:
      return QStringLiteral("U_OK: Кнопка ОК нажата");
    case U_NotAnderstand:
      return QStringLiteral("U_NotAnderstand: ЗУ не понял (ошибка передачи команды в ЗУ)");
    default:
      return {};
  }
}

void TransactOn(SerialPortIo& port, Exchange& x) {
  // Every return below leaves this count describing the current attempt only, so a previous
  // attempt's count cannot satisfy replyAccepted.
  x.lastReadCount = 0;
  if (!port.purge()) {
    failAttempt(x);
    return;
  }
  log(x, QStringLiteral("Send (") + HexByte(x.requestLength) + QLatin1Char(')') +
             bytesText(x.request, x.requestLength));
  // A zero first byte is how the reads below tell "nothing came" from a reply. The cleared bytes
  // also pad any reply that was cut short.
  std::memset(x.reply, 0, kClearedReplyBytes);
  // A write that failed would otherwise read as a silent charger.
  if (!port.write(x.request, x.requestLength)) {
    failAttempt(x);
    return;
  }

  // A request whose reply would not fit the frame is never read past it.
  const int expected = ExpectedReplyLength(x.request[0], x.request);
  const int toRead = std::min(expected, kFrameSize);
  int lastCount = 0;
  // Each read refills the reply from its start. Reading stops once the first byte is non-zero, so
  // a charger gets up to kReadsPerAttempt read time-outs to begin answering. A negative count is a
  // port failure.
  for (int i = 0; i < kReadsPerAttempt; ++i) {
    lastCount = port.read(x.reply, toRead);
    if (lastCount < 0) {
      failAttempt(x);
      return;
    }
    if (x.reply[0] != 0)
      break;
  }
  x.lastReadCount = lastCount;
  // A zero replyLength makes SendCommandOn stop without another attempt.
  if (x.reply[0] == 0) {
    log(x, QStringLiteral("Timeout!"));
    x.replyLength = 0;
    return;
  }
  // The length follows the code the charger sent back, which may differ from the request's code. A
  // length beyond kFrameSize becomes 0 and is then treated like no reply.
  const int length = ExpectedReplyLength(x.reply[0], x.request);
  x.replyLength = static_cast<uint8_t>(length <= kFrameSize ? length : 0);
  log(x, QStringLiteral("Receive (") + HexByte(x.replyLength) + QStringLiteral(") ") +
             bytesText(x.reply, x.replyLength));
  // The mismatch is only logged here; rejecting the reply is left to replyAccepted.
  if (x.replyLength != lastCount)
    log(x, QStringLiteral("Ожидали %1 Получили %2").arg(expected).arg(lastCount));
}

void SendCommandOn(SerialPortIo& port, Exchange& x) {
  x.accepted = false;
  const QString trace = TraceLine(x.request);
  if (!trace.isEmpty())
    log(x, trace);
  // Retries grow before the limit test. Five rejected replies therefore leave retries at 5: one
  // each for attempts 2-5, and one for attempt 6, which gives up.
  for (int attempt = 1;; ++attempt) {
    if (attempt > 1)
      ++x.retries;
    if (attempt > kMaxAttempts) {
      log(x, QStringLiteral("Команду не удалось выполнить даже за 3 попытки!!!"));
      return;
    }
    TransactOn(port, x);
    // A timeout or port failure ends the command at once. Such an attempt adds nothing to the byte
    // counters.
    if (x.replyLength == 0)
      return;
    // Rejected replies are counted too, so a retried command adds its bytes once per attempt.
    x.bytesReceived += x.replyLength;
    x.bytesSent += x.requestLength;
    if (replyAccepted(x)) {
      x.accepted = true;
      return;
    }
  }
}

void TakeExchange(const Exchange& x) {
  DeviceLinkRecord& link = DeviceLink;
  std::memcpy(link.Request, x.request, sizeof link.Request);
  link.RequestLength = x.requestLength;
  std::memcpy(link.Reply, x.reply, sizeof link.Reply);
  link.ReplyLength = x.replyLength;
  link.BytesSent += x.bytesSent;
  link.BytesReceived += x.bytesReceived;
  link.Retries += x.retries;
  // Each line keeps the time it was stamped on the link thread, not the time it is written here.
  for (const ComLogLine& line : x.log)
    WriteComLogAt(line.at, line.text);
}

void Transact() {
  // The lambda captures x by reference. That is sound only because RunOnLink waits for the work to
  // finish.
  Exchange x = ExchangeOf(DeviceLink.Request, DeviceLink.RequestLength);
  RunOnLink([&x] {
    if (DeviceLink.Port)
      TransactOn(*DeviceLink.Port, x);
  });
  TakeExchange(x);
}

bool SendCommand() {
  // The port is checked on the calling thread before the work is posted. Transact makes no such
  // check and relies on the null test inside its lambda.
  if (!DeviceLink.PortOpen || !DeviceLink.Port)
    return false;
  Exchange x = ExchangeOf(DeviceLink.Request, DeviceLink.RequestLength);
  RunOnLink([&x] { SendCommandOn(*DeviceLink.Port, x); });
  TakeExchange(x);
  return x.accepted;
}

}  // namespace qv
