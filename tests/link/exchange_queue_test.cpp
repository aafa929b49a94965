// The exchanges the windows queue: they run on the link thread, one at a
// time, the user's ahead of the program's own, and a port that closes drops
// what waits without calling back from inside the close.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include "common/commands.h"
#include "common/settings_record.h"
#include "link/device_link.h"
#include "link/exchange_queue.h"
#include "link/link_thread.h"
#include "link/port.h"
#include "link/protocol.h"
#include "tests/support/link_fixture.h"
#include "tests/support/raw_pty.h"
#include "tests/support/wait.h"

using namespace qv;

namespace {

class ExchangeQueue : public LinkTest {
 protected:
  void SetUp() override {
    openPort();
    port.responder = [this](const QByteArray& request) {
      if (static_cast<uint8_t>(request[0]) == held) {
        onTheWire.release();
        answer.acquire();
      }
      return ReplyChunks{Frame(U_WhoAreYou, "QV V2.3Z")};
    };
  }

  // Queues a version request under another code, noting how it ended.
  void post(uint8_t code, ExchangeUrgency urgency) {
    const uint8_t request[] = {code};
    PostExchange(request, 1, urgency,
                 [this, code](ExchangeOutcome outcome) { outcomes << qMakePair(code, outcome); });
  }

  QStringList sentCodes() const {
    QStringList codes;
    for (const QByteArray& write : port.writes)
      codes << QString::fromLatin1(write.toHex().toUpper());
    return codes;
  }

  uint8_t held = 0;  // the request the charger sits on until answered
  QSemaphore onTheWire;
  QSemaphore answer;
  QList<QPair<uint8_t, ExchangeOutcome>> outcomes;
};

TEST_F(ExchangeQueue, ExchangesRunOnTheLinkThreadAndAreTakenOnTheCallers) {
  post(U_WhoAreYou, ExchangeUrgency::User);
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(port.writeThread, LinkThread());
  EXPECT_NE(port.writeThread, QThread::currentThread());
  ASSERT_EQ(outcomes.size(), 1);
  EXPECT_EQ(outcomes[0].second, ExchangeOutcome::Accepted);
  // The result is the link's on this thread: reply, counters, log.
  EXPECT_EQ(DeviceLink.Reply[0], U_WhoAreYou);
  EXPECT_EQ(DeviceLink.BytesReceived, 10);
  EXPECT_EQ(logLines().last().left(13), "Receive (0A) ");

  DeviceLink.Request[0] = U_WhoAreYou;
  DeviceLink.RequestLength = 1;
  ASSERT_TRUE(SendCommand());  // the waiting form too
  EXPECT_EQ(port.writeThread, LinkThread());
}

TEST_F(ExchangeQueue, TheUsersExchangeGoesAheadOfThoseThatWait) {
  held = U_GiveMeADC;
  post(U_GiveMeADC, ExchangeUrgency::Background);
  ASSERT_TRUE(onTheWire.tryAcquire(1, 3000));
  EXPECT_TRUE(ExchangeInFlight());
  post(U_GiveMeScr, ExchangeUrgency::Background);
  post(U_OK, ExchangeUrgency::User);
  EXPECT_EQ(ExchangesPending(), 3);
  answer.release();
  ASSERT_TRUE(WaitForLinkIdle());
  EXPECT_EQ(sentCodes(), (QStringList{"A5", "E1", "96"}));
  EXPECT_EQ(outcomes.size(), 3);
}

TEST_F(ExchangeQueue, ClosingThePortDropsWhatWaitsAndTellsItLater) {
  held = U_GiveMeADC;
  post(U_GiveMeADC, ExchangeUrgency::Background);
  ASSERT_TRUE(onTheWire.tryAcquire(1, 3000));
  post(U_GiveMeScr, ExchangeUrgency::Background);
  answer.release();
  ClosePort();  // waits for the exchange on the wire, then closes
  EXPECT_TRUE(outcomes.isEmpty()) << "never called back from inside the close";
  ASSERT_TRUE(WaitForLinkIdle());
  ASSERT_TRUE(WaitFor([this] { return outcomes.size() == 2; }, 3000));
  for (const auto& [code, outcome] : outcomes)
    EXPECT_EQ(outcome, ExchangeOutcome::Dropped) << int(code);
  EXPECT_EQ(sentCodes(), QStringList{"A5"});
  EXPECT_EQ(DeviceLink.BytesReceived, 0);  // nothing of a dropped exchange is taken
}

// Leaving the program while a silent charger is waited for: the exchange is
// abandoned and the port closed within a second, not after the 16 s the
// time-outs of a screen request allow.
TEST(LinkInterruption, ASilentChargerIsLeftAtOnce) {
  TempProgramFolder folder;
  const RawPty silentCharger;
  ASSERT_TRUE(silentCharger.opened());
  Settings = SettingsRecord{};
  Settings.PortPaths.insert(1, silentCharger.name);
  ASSERT_TRUE(OpenPortQuietly(1, 38400));
  bool told = false;
  const uint8_t request[] = {U_GiveMeScr};
  PostExchange(request, 1, ExchangeUrgency::User, [&](ExchangeOutcome) { told = true; });
  // The request is out: the first read is under way.
  ASSERT_TRUE(WaitUntil([&] { return silentCharger.waitingAtMaster() >= 1; }, 2000));
  QElapsedTimer clock;
  clock.start();
  InterruptLink();
  EXPECT_TRUE(ClosePort());
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_TRUE(WaitFor([&] { return told; }, 1000));
  Settings.PortPaths.clear();
}

}  // namespace
