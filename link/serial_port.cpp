/*
 * Provides the system serial port behind SerialPortIo; CreateSerialPort uses it only when the host
 * supplies no port object of its own. open is followed by readLineSettings, which saves the
 * termios state that restoreSettings puts back before close. applyLineSettings sets 8 data bits,
 * no parity, one stop bit and no flow control. The read time-outs are only stored and are enforced
 * by read itself. Every blocking wait is cut into kWaitSliceMs pieces, so interrupt, setting an
 * atomic flag from any thread, ends it soon.
 */
#include "link/serial_port.h"

#include <termios.h>
#include <QElapsedTimer>
#include <QSerialPort>

#include <algorithm>
#include <atomic>

#include "common/host.h"

namespace qv {

namespace {

class QtSerialPort final : public SerialPortIo {
 public:
  bool open(const QString& device) override {
    port_.setPortName(device);
    return port_.open(QIODevice::ReadWrite);
  }

  QString errorText() const override { return port_.errorString(); }

  bool readLineSettings() override {
    // The handle is valid only after a successful open. Without saved settings, restoreSettings
    // does nothing.
    haveSaved_ = tcgetattr(static_cast<int>(port_.handle()), &saved_) == 0;
    return haveSaved_;
  }

  // The time-outs are this object's own; there is nothing to read back.
  bool readTimeouts() override { return true; }

  bool applyLineSettings(int baud) override {
    // The chain stops at the first setter that fails, leaving the remaining ones unapplied.
    return port_.setBaudRate(baud) && port_.setDataBits(QSerialPort::Data8) &&
           port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop) &&
           port_.setFlowControl(QSerialPort::NoFlowControl);
  }

  bool applyTimeouts(const PortTimeouts& timeouts) override {
    timeouts_ = timeouts;
    // Only negative values are refused. At 38400 baud, integer division gives 8000/38400+20 = 20
    // ms between bytes and 16000/38400+20 = 20 ms per byte.
    return timeouts.readInterval >= 0 && timeouts.readTotalPerByte >= 0;
  }

  void restoreSettings() override {
    if (haveSaved_)
      tcsetattr(static_cast<int>(port_.handle()), TCSANOW, &saved_);
  }

  void close() override { port_.close(); }

  void interrupt() override { interrupted_ = true; }

  bool purge() override { return port_.clear(QSerialPort::AllDirections); }

  bool write(const uint8_t* bytes, int count) override {
    // A short write counts as a failure. After that the loop waits up to kWriteWaitMs for the
    // output queue to drain.
    if (port_.write(reinterpret_cast<const char*>(bytes), count) != count)
      return false;
    QElapsedTimer clock;
    clock.start();
    while (port_.bytesToWrite() > 0) {
      if (interrupted_ || clock.elapsed() > kWriteWaitMs)
        return false;
      (void)port_.waitForBytesWritten(kWaitSliceMs);
    }
    return true;
  }

  int read(uint8_t* bytes, int count) override {
    QElapsedTimer clock;
    clock.start();
    // The whole read gets count × readTotalPerByte ms from its start; 10 bytes at 20 ms per byte
    // gives 200 ms. Once a byte has come, the wait also ends readInterval ms after the latest
    // byte, whichever comes first.
    const qint64 total = static_cast<qint64>(count) * timeouts_.readTotalPerByte;
    qint64 lastByteAt = -1;
    int got = 0;
    while (got < count) {
      if (port_.bytesAvailable() > 0) {
        const qint64 n = port_.read(reinterpret_cast<char*>(bytes) + got, count - got);
        if (n < 0)
          return -1;
        got += static_cast<int>(n);
        lastByteAt = clock.elapsed();
        continue;
      }
      const qint64 now = clock.elapsed();
      qint64 wait = total - now;
      if (lastByteAt >= 0)
        wait = std::min(wait, lastByteAt + timeouts_.readInterval - now);
      // At a deadline the bytes gathered so far are returned, possibly 0, which is not an error.
      if (wait <= 0)
        break;
      if (interrupted_)
        return -1;
      // A wait slice that merely timed out is normal. Clearing the error keeps the next error()
      // test from seeing a stale timeout; any other error returns -1.
      if (!port_.waitForReadyRead(static_cast<int>(std::min<qint64>(wait, kWaitSliceMs)))) {
        if (port_.error() != QSerialPort::TimeoutError)
          return -1;
        port_.clearError();
      }
    }
    return got;
  }

 private:
  static constexpr int kWriteWaitMs = 5000;
  // The longest a wait goes without looking for an interruption.
  static constexpr int kWaitSliceMs = 50;
  // Nothing here clears the flag, so once it is set, every later wait in read and write fails.
  std::atomic<bool> interrupted_ = false;
  QSerialPort port_;
  termios saved_{};
  bool haveSaved_ = false;
  PortTimeouts timeouts_;
};

}  // namespace

std::unique_ptr<SerialPortIo> CreateSerialPort() {
  // A null from the host falls through to the system port.
  if (std::unique_ptr<SerialPortIo> port = CurrentHost().makeSerialPort())
    return port;
  return std::make_unique<QtSerialPort>();
}

}  // namespace qv
