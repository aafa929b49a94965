// The QSerialPort layer on a pseudo-terminal: the read time-outs as the
// protocol relies on them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QElapsedTimer>

#include <thread>

#include "link/serial_port.h"
#include "tests/support/raw_pty.h"
#include "tests/support/wait.h"

using namespace qv;

namespace {

// Each test opens the real port on the pseudo-terminal's name, reads and then applies the line
// settings, and sets a 40 ms interval and 30 ms per byte. Any step that fails ends the test before
// its body runs.
class PtySerialPort : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.opened());
    port = CreateSerialPort();
    ASSERT_TRUE(port->open(pty.name)) << port->errorText().toStdString();
    ASSERT_TRUE(port->readLineSettings());
    ASSERT_TRUE(port->applyLineSettings(38400));
    ASSERT_TRUE(port->applyTimeouts({kInterval, kPerByte}));
  }

  // port is still null if the pseudo-terminal failed to open, since SetUp stops before creating
  // it.
  void TearDown() override {
    if (port)
      port->close();
  }

  // Bytes written to the master side arrive at the port as incoming data.
  void send(const QByteArray& bytes) const {
    ASSERT_EQ(write(pty.master, bytes.constData(), bytes.size()), bytes.size());
  }

  static constexpr int kInterval = 40;
  static constexpr int kPerByte = 30;
  RawPty pty;
  std::unique_ptr<SerialPortIo> port;
  uint8_t buffer[256] = {};
};

TEST_F(PtySerialPort, ReturnsAsSoonAsTheCountIsIn) {
  send("0123456789");
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(port->read(buffer, 10), 10);
  // All ten bytes are already there, so the read returns long before the 10 × 30 = 300 ms total.
  EXPECT_LT(clock.elapsed(), 10 * kPerByte);  // not held to the total time-out
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), 10), "0123456789");
}

TEST_F(PtySerialPort, APauseLongerThanTheIntervalEndsTheRead) {
  std::thread charger([this] {
    send("abc");
    std::this_thread::sleep_for(std::chrono::milliseconds(kInterval * 12));
    send("late");
  });
  QElapsedTimer clock;
  clock.start();
  const int got = port->read(buffer, 50);
  const qint64 ms = clock.elapsed();
  charger.join();
  EXPECT_EQ(got, 3);
  // The read ends one interval after "abc", well before the 480 ms pause is over; 5 ms of slack
  // allows for timer jitter.
  EXPECT_GE(ms, kInterval - 5);
  EXPECT_LT(ms, kInterval * 12);
}

TEST_F(PtySerialPort, SilenceEndsAfterTheTotalTimeout) {
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(port->read(buffer, 4), 0);
  // With nothing arriving, the read lasts the whole total: 4 bytes × 30 ms = 120 ms.
  EXPECT_GE(clock.elapsed(), 4 * kPerByte - 5);
}

TEST_F(PtySerialPort, TrickleStopsAtTheTotalTimeout) {
  // A byte every 30 ms never trips a 100 ms interval; the total of
  // 20 x 10 ms ends the read with what came.
  ASSERT_TRUE(port->applyTimeouts({100, 10}));
  std::atomic<bool> stop = false;
  std::thread charger([&] {
    while (!stop) {
      send("x");
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  });
  QElapsedTimer clock;
  clock.start();
  const int got = port->read(buffer, 20);
  const qint64 ms = clock.elapsed();
  stop = true;
  charger.join();
  EXPECT_GE(got, 2);
  EXPECT_LT(got, 20);
  // The total is 20 bytes × 10 ms = 200 ms, and a byte every 30 ms lets 2 to 19 of them in by
  // then.
  EXPECT_GE(ms, 20 * 10 - 5);
  EXPECT_LT(ms, 20 * 30);
}

TEST_F(PtySerialPort, PurgeDropsWhatWaits) {
  send("stale");
  // The terminal passes bytes on in its own time, so the test waits for all five to reach the
  // port; purging earlier could miss some that arrive later.
  ASSERT_TRUE(WaitUntil([this] { return pty.waitingAtPort() == 5; }, 2000));
  EXPECT_TRUE(port->purge());
  send("ok");
  EXPECT_EQ(port->read(buffer, 2), 2);
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), 2), "ok");
}

TEST_F(PtySerialPort, WritesReachTheOtherSide) {
  const uint8_t request[5] = {0x5A, 0, 0, 0x40, 0x6E};
  EXPECT_TRUE(port->write(request, 5));
  char got[5] = {};
  ASSERT_EQ(read(pty.master, got, 5), 5);
  EXPECT_EQ(QByteArray(got, 5), QByteArray::fromHex("5A0000406E"));
}

TEST_F(PtySerialPort, VanishedDeviceIsAnError) {
  // Closing both ends makes a read fail with −1, unlike silence, which reads 0.
  pty.closeEnds();
  EXPECT_EQ(port->read(buffer, 10), -1);
}

}  // namespace
