/*
 * Runs a Poller against a scripted charger on the fake port. The responder answers by request
 * code, or gives nothing while `silent` is set, and the fixture counts `polled` signals and
 * collects status notes. The tests show that each tick sends one request pair, that a tick
 * arriving during a poll is dropped, and that a user press is slotted into a running poll. Further
 * tests cover a silent or unsupported charger: the port is closed and reopened after growing
 * pauses, with only status-bar notes and no messages.
 */
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTimer>

#include "acquisition/polling.h"
#include "acquisition/query.h"
#include "acquisition/recording.h"
#include "acquisition/shared_state.h"
#include "common/settings_record.h"
#include "link/device_link.h"
#include "link/port.h"
#include "tests/acquisition/measurement.h"
#include "tests/support/link_fixture.h"
#include "tests/support/test_host.h"
#include "tests/support/wait.h"

using namespace qv;

namespace {

QByteArray screenReply() {
  // Eighty blanks-padded characters plus a cursor byte, the same layout the screen replies in
  // query_test use.
  QByteArray payload = QByteArray("SCREEN").leftJustified(80, ' ');
  payload.append(char(80));
  return Frame(U_GiveMeScr, payload);
}

// A charger that answers every command, or stays silent while told so.
class Polling : public LinkTest {
 protected:
  void SetUp() override {
    InitSharedState();
    InitRecording();
    // Polling must reopen through reopenPort, so any call to the port dialog fails the test.
    TestHost().choosePort = [] { ADD_FAILURE() << "polling must never ask for a port"; };
    port.responder = [this](const QByteArray& request) {
      if (silent)
        return ReplyChunks{};
      switch (static_cast<uint8_t>(request[0])) {
        case U_WhoAreYou:
          return ReplyChunks{Frame(U_WhoAreYou, "QV V2.3Z")};
        case U_GiveMeADC:
          return ReplyChunks{Measurement{}.frame()};
        default:
          return ReplyChunks{screenReply()};
      }
    };
    QObject::connect(&poller, &Poller::polled, [this] { ++polls; });
    QObject::connect(&poller, &Poller::noteChanged, [this](const QString& n) { notes << n; });
    // A 20 ms interval and 10..40 ms reconnect pauses keep the tests short.
    poller.setInterval(20);
    poller.setReconnectPauses(10, 40);
  }
  // Stops the timers before the fixture's members they call into are destroyed.
  void TearDown() override { poller.stop(); }

  // What was sent, one hexadecimal code a request.
  QStringList sentCodes() const {
    QStringList codes;
    for (const QByteArray& write : port.writes)
      codes << QString::fromLatin1(write.left(1).toHex().toUpper());
    return codes;
  }

  Poller poller;
  bool silent = false;
  int polls = 0;
  QStringList notes;
};

TEST_F(Polling, EachTickAsksForTheMeasurementsThenTheScreen) {
  openPort();
  TestHost().reopenPort = [] { return false; };
  poller.start();
  ASSERT_TRUE(WaitFor([this] { return polls >= 3; }, 3000));
  poller.stop();
  const QStringList codes = sentCodes();
  ASSERT_GE(codes.size(), 6);
  EXPECT_EQ(codes.mid(0, 6), (QStringList{"A5", "96", "A5", "96", "A5", "96"}));
  EXPECT_EQ(ScreenImage.Chars[0], 'S');
  EXPECT_GE(MeasurementCount(), 3);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Polling, ATickWhileThePollIsOnItsWayIsNotQueuedAgain) {
  openPort();
  TestHost().reopenPort = [] { return false; };
  poller.start();
  // Both calls come right after start(). The first poll is still running, so neither call adds
  // requests, and only one pair is written.
  poller.poll();
  poller.poll();
  EXPECT_TRUE(poller.polling());
  ASSERT_TRUE(WaitFor([this] { return polls >= 1; }, 3000));
  poller.stop();
  EXPECT_EQ(sentCodes(), (QStringList{"A5", "96"}));
}

// The user's press made while a poll's exchange is on the wire is sent
// right after it, ahead of the poll's screen request.
TEST_F(Polling, AButtonPressDuringAPollGoesAheadOfItsScreenRequest) {
  openPort();
  TestHost().reopenPort = [] { return false; };
  QSemaphore onTheWire;
  QSemaphore replyAllowed;
  auto charger = port.responder;
  // Blocks the reply to the measurement request until the test releases it, which holds the poll
  // mid-exchange; onTheWire tells the test that point is reached.
  port.responder = [&, charger](const QByteArray& request) {
    if (static_cast<uint8_t>(request[0]) == U_GiveMeADC) {
      onTheWire.release();
      replyAllowed.acquire();
    }
    return charger(request);
  };
  poller.start();
  poller.poll();
  ASSERT_TRUE(onTheWire.tryAcquire(1, 3000));
  bool pressed = false;
  // E1 is the U_OK code, as query_test shows. Queued while the poll is held, the press is sent
  // before the poll's second request.
  PostQuery(U_OK, ExchangeUrgency::User, [&](bool accepted) { pressed = accepted; });
  replyAllowed.release();
  ASSERT_TRUE(WaitFor([&] { return pressed && polls >= 1; }, 3000));
  poller.stop();
  EXPECT_EQ(sentCodes(), (QStringList{"A5", "E1", "96"}));
}

TEST_F(Polling, ALostChargerIsFoundAgainWithGrowingPausesAndNoMessage) {
  openPort();
  QList<qint64> attempts;
  QElapsedTimer clock;
  clock.start();
  TestHost().reopenPort = [&] {
    attempts << clock.elapsed();
    // The first three attempts fail and the fourth opens the port.
    return attempts.size() >= 4 && OpenPortQuietly(1, 38400);
  };
  poller.start();
  silent = true;
  // With no reply, the poll fails and the port closes, which starts reconnection.
  ASSERT_TRUE(WaitFor([this] { return poller.reconnecting(); }, 3000));
  EXPECT_FALSE(DeviceLink.PortOpen);
  silent = false;
  bool back = false;
  QObject::connect(&poller, &Poller::reconnected, [&] { back = true; });
  ASSERT_TRUE(WaitFor([&] { return back; }, 5000));
  EXPECT_TRUE(DeviceLink.PortOpen);
  EXPECT_FALSE(poller.reconnecting());
  ASSERT_EQ(attempts.size(), 4);
  // Pauses of 10, 20, 40 and 40 ms: each at least as long as the one before.
  for (int i = 1; i < attempts.size(); ++i)
    EXPECT_GE(attempts[i] - attempts[i - 1], 15) << i;
  ASSERT_TRUE(WaitFor([this] { return polls >= 2; }, 3000));
  EXPECT_TRUE(notes.contains("Нет связи с ЗУ, новая попытка через 1 с"));
  // The empty last note clears the status bar once the charger answers again.
  EXPECT_EQ(notes.last(), QString());
  EXPECT_TRUE(messages.isEmpty());
}

// Left to its own schedule, a poller tries again after 2, 4, 8 and 16 s and
// then every 30 s; each pause is read off its timer, which is then fired at
// once instead of waited for.
TEST_F(Polling, TheDefaultReconnectPausesGrowFromTwoToThirtySeconds) {
  TestHost().reopenPort = [] { return false; };
  Poller ownSchedule;
  QStringList ownNotes;
  QObject::connect(&ownSchedule, &Poller::noteChanged,
                   [&](const QString& note) { ownNotes << note; });
  QTimer* pause = ownSchedule.reconnectTimer();
  ownSchedule.start();
  ownSchedule.poll();  // the port is closed: the link is lost
  ASSERT_TRUE(pause->isActive());
  QList<int> pauses{pause->interval()};
  while (pauses.size() < 7) {
    // Restarting with 0 fires the attempt at once. The poller then starts the timer again with its
    // next pause, which is what the wait below detects.
    pause->start(0);  // the attempt fails: the next pause
    ASSERT_TRUE(WaitFor([&] { return pause->interval() > 0; }, 3000)) << pauses.size();
    ASSERT_TRUE(pause->isActive());
    pauses << pause->interval();
  }
  ownSchedule.stop();
  // The pause doubles from 2 s to 16 s and then stays capped at 30 s.
  EXPECT_EQ(pauses, (QList<int>{2000, 4000, 8000, 16000, 30000, 30000, 30000}));
  QStringList waits;  // what the status bar said of each pause
  for (const QString& note : ownNotes) {
    if (note.startsWith("Нет связи"))
      waits << note;
  }
  QStringList told;
  for (int seconds : {2, 4, 8, 16, 30, 30, 30})
    told << QString("Нет связи с ЗУ, новая попытка через %1 с").arg(seconds);
  EXPECT_EQ(waits, told);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Polling, AReopenedPortWithAnUnsupportedChargerIsClosedAgain) {
  openPort();
  // The reopen always succeeds, but the version reply is not accepted, so the port is closed again
  // each time; three closes show the cycle repeating.
  TestHost().reopenPort = [] { return OpenPortQuietly(1, 38400); };
  poller.start();
  silent = true;
  ASSERT_TRUE(WaitFor([this] { return poller.reconnecting(); }, 3000));
  port.responder = [](const QByteArray&) { return ReplyChunks{Frame(U_WhoAreYou, "QV V9.9Z")}; };
  ASSERT_TRUE(WaitFor([this] { return port.closes >= 3; }, 3000));
  EXPECT_TRUE(poller.reconnecting());
  EXPECT_EQ(ChargerState.VersionText, "QV V9.9Z");
  EXPECT_TRUE(messages.isEmpty());
}

TEST(PollingInterval, TimerSettingInSeconds) {
  struct Case {
    int setting;
    int seconds;
  } cases[] = {{0, 0}, {1, 1}, {3, 3}, {3600, 3600}, {3601, 3}, {-1, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(PollingIntervalSeconds(c.setting), c.seconds) << c.setting;
}

}  // namespace
