// What the protocol relies on from a port, checked against every port behind
// the interface: the scripted fake the other tests use, the real serial port
// on a pseudo-terminal and the demo charger, so that none can drift from the
// others. Each port has a small harness playing its peer. Every port meets the
// exchange cases; those whose peer can be scripted byte by byte also meet the
// byte-level ones.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/commands.h"
#include "common/crc8.h"
#include "link/serial_port.h"
#include "sim/demo_port.h"
#include "tests/support/fake_port.h"
#include "tests/support/raw_pty.h"
#include "tests/support/wait.h"

using namespace qv;

namespace {

constexpr PortTimeouts kTimeouts{40, 20};
// Longer than the interval time-out: it ends a read on a real line.
constexpr auto kPause = std::chrono::milliseconds(kTimeouts.readInterval * 10);

// What a charger says when asked who it is; the demo charger says its own.
const QByteArray kVersionReply = Frame(U_WhoAreYou, "QV V2.3Z");
constexpr int kVersionReplySize = 10;

// The scripted port: the peer's bytes are chunks a read takes one at a time.
class FakeHarness {
 public:
  static constexpr const char* kName = "FakePort";
  FakeHarness() : port_(CreateSerialPort()) { (void)port_->open(QStringLiteral("/dev/fake")); }

  SerialPortIo& port() { return *port_; }
  void answerAsCharger() {
    fake_.responder = [](const QByteArray&) { return ReplyChunks{kVersionReply}; };
  }
  void send(const QByteArray& bytes) { fake_.arrive(bytes); }
  // The first burst is in before the read begins, the second after a pause.
  void sendInTwoBursts(const QByteArray& first, const QByteArray& second) {
    fake_.arrive(first);
    fake_.arrive(second);
  }
  void finishBursts() {}
  // The peer's bytes are there as soon as they are sent.
  bool waitForBytes(int) { return true; }
  QByteArray written() const { return fake_.writes.isEmpty() ? QByteArray() : fake_.writes.last(); }
  void vanish() { fake_.fail.readError = true; }

 private:
  FakePort fake_;
  std::unique_ptr<SerialPortIo> port_;
};

// The real serial port on one end of a pseudo-terminal, the test on the other.
class PtyHarness {
 public:
  static constexpr const char* kName = "RealPortOnPty";
  PtyHarness() {
    port_ = CreateSerialPort();
    if (pty_.opened() && port_->open(pty_.name))
      (void)port_->applyLineSettings(38400);
  }
  ~PtyHarness() {
    finishBursts();
    stopCharger_ = true;
    if (charger_.joinable())
      charger_.join();
    port_->close();
  }

  SerialPortIo& port() { return *port_; }
  // Every request that comes in gets the version reply.
  void answerAsCharger() {
    charger_ = std::thread([this] {
      pollfd request{pty_.master, POLLIN, 0};
      while (!stopCharger_) {
        if (::poll(&request, 1, 5) == 1 && !written().isEmpty())
          send(kVersionReply);
      }
    });
  }
  void send(const QByteArray& bytes) const {
    EXPECT_EQ(::write(pty_.master, bytes.constData(), bytes.size()), bytes.size());
  }
  void sendInTwoBursts(const QByteArray& first, const QByteArray& second) {
    send(first);
    peer_ = std::thread([this, second] {
      std::this_thread::sleep_for(kPause);
      send(second);
    });
  }
  void finishBursts() {
    if (peer_.joinable())
      peer_.join();
  }
  // Until that many of the peer's bytes wait at the port: the terminal
  // passes them on in its own time.
  bool waitForBytes(int count) {
    return WaitUntil([this, count] { return pty_.waitingAtPort() >= count; }, 2000);
  }
  QByteArray written() const {
    char bytes[64] = {};
    const ssize_t n = ::read(pty_.master, bytes, sizeof bytes);
    return QByteArray(bytes, n > 0 ? static_cast<int>(n) : 0);
  }
  void vanish() { pty_.closeEnds(); }

 private:
  RawPty pty_;
  std::thread peer_;
  std::thread charger_;
  std::atomic<bool> stopCharger_ = false;
  std::unique_ptr<SerialPortIo> port_;
};

// The demo charger is its own peer: it answers every request, and nothing
// else ever comes in.
class DemoHarness {
 public:
  static constexpr const char* kName = "DemoCharger";
  SerialPortIo& port() { return port_; }
  void answerAsCharger() {}
  // Its reply is ready when the request is written.
  bool waitForBytes(int) { return true; }

 private:
  sim::DemoPort port_;
};

template <typename Harness>
class PortContract : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(harness.port().applyTimeouts(kTimeouts)); }

  int read(int count) { return harness.port().read(buffer, count); }
  QByteArray got(int count) const {
    return QByteArray(reinterpret_cast<const char*>(buffer), count);
  }
  bool askWhoItIs() {
    const uint8_t request = U_WhoAreYou;
    return harness.port().write(&request, 1);
  }

  Harness harness;
  uint8_t buffer[128] = {};
};

// The byte-level cases: the peer's bytes are the test's to choose.
template <typename Harness>
class ScriptedPortContract : public PortContract<Harness> {};

struct HarnessNames {
  template <typename Harness>
  static std::string GetName(int) {
    return Harness::kName;
  }
};
using EveryPort = ::testing::Types<FakeHarness, PtyHarness, DemoHarness>;
using ScriptedPorts = ::testing::Types<FakeHarness, PtyHarness>;
TYPED_TEST_SUITE(PortContract, EveryPort, HarnessNames);
TYPED_TEST_SUITE(ScriptedPortContract, ScriptedPorts, HarnessNames);

bool IsVersionReply(const QByteArray& frame) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(frame.constData());
  return frame.size() == kVersionReplySize && bytes[0] == U_WhoAreYou &&
         Crc8(bytes, kVersionReplySize - 1) == bytes[kVersionReplySize - 1];
}

TYPED_TEST(PortContract, ARequestGetsItsReplyFrame) {
  this->harness.answerAsCharger();
  ASSERT_TRUE(this->askWhoItIs());
  ASSERT_EQ(this->read(64), kVersionReplySize);
  EXPECT_TRUE(IsVersionReply(this->got(kVersionReplySize)))
      << this->got(kVersionReplySize).toHex().constData();
}

TYPED_TEST(PortContract, AReadTakesTheCountAndLeavesTheRest) {
  this->harness.answerAsCharger();
  ASSERT_TRUE(this->askWhoItIs());
  ASSERT_EQ(this->read(4), 4);
  const QByteArray head = this->got(4);
  ASSERT_EQ(this->read(64), kVersionReplySize - 4);
  EXPECT_TRUE(IsVersionReply(head + this->got(kVersionReplySize - 4)));
}

TYPED_TEST(PortContract, SilenceReadsNothing) {
  EXPECT_EQ(this->read(5), 0);
}

TYPED_TEST(PortContract, PurgeDropsWhatWaits) {
  this->harness.answerAsCharger();
  ASSERT_TRUE(this->askWhoItIs());
  ASSERT_TRUE(this->harness.waitForBytes(kVersionReplySize));
  ASSERT_TRUE(this->harness.port().purge());
  EXPECT_EQ(this->read(5), 0);
  ASSERT_TRUE(this->askWhoItIs());
  ASSERT_EQ(this->read(64), kVersionReplySize);
  EXPECT_TRUE(IsVersionReply(this->got(kVersionReplySize)));
}

TYPED_TEST(ScriptedPortContract, AReadTakesWhatCameInLikeAReply) {
  this->harness.send("0123456789");
  ASSERT_EQ(this->read(4), 4);
  EXPECT_EQ(this->got(4), "0123");
  ASSERT_EQ(this->read(10), 6);
  EXPECT_EQ(this->got(6), "456789");
}

TYPED_TEST(ScriptedPortContract, APauseEndsARead) {
  this->harness.sendInTwoBursts("abc", "late");
  ASSERT_EQ(this->read(50), 3);
  EXPECT_EQ(this->got(3), "abc");
  this->harness.finishBursts();
  ASSERT_EQ(this->read(50), 4);
  EXPECT_EQ(this->got(4), "late");
}

TYPED_TEST(ScriptedPortContract, PurgeDropsUnaskedBytes) {
  this->harness.send("stale");
  ASSERT_TRUE(this->harness.waitForBytes(5));
  ASSERT_TRUE(this->harness.port().purge());
  EXPECT_EQ(this->read(5), 0);
  this->harness.send("ok");
  ASSERT_EQ(this->read(2), 2);
  EXPECT_EQ(this->got(2), "ok");
}

TYPED_TEST(ScriptedPortContract, AWriteReachesThePeer) {
  const uint8_t request[5] = {0x5A, 0, 0, 0x40, 0x6E};
  ASSERT_TRUE(this->harness.port().write(request, 5));
  EXPECT_EQ(this->harness.written(), QByteArray::fromHex("5A0000406E"));
}

TYPED_TEST(ScriptedPortContract, AVanishedPeerIsAnError) {
  this->harness.vanish();
  EXPECT_EQ(this->read(10), -1);
}

}  // namespace
