/*
 * Tests the command exchange. Each test loads DeviceLink.Request and sets the fake port's
 * responder, which returns the reply's chunks one per read. SendCommand is then run, and its
 * result is checked against DeviceLink's counters, Reply, ReplyLength and the log lines the
 * exchange writes. ExpectedReplyLength and TraceLine are checked against tables in fixture files.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/commands.h"
#include "common/crc8.h"
#include "link/device_link.h"
#include "link/port.h"
#include "link/protocol.h"
#include "tests/support/fixture_cases.h"
#include "tests/support/link_fixture.h"

using namespace qv;

namespace {

// SetUp opens the port and notes how many log lines exist, so exchangeLog shows only what the
// exchange wrote.
class Protocol : public LinkTest {
 protected:
  void SetUp() override {
    openPort();
    logStart = logLines().size();
  }

  // The bytes into Request, the rest of it cleared.
  void request(const QByteArray& bytes) {
    // ExpectedReplyLength is handed the whole Request, so bytes left over from an earlier, longer
    // request must not remain past the new length.
    std::memset(DeviceLink.Request, 0, sizeof DeviceLink.Request);
    std::memcpy(DeviceLink.Request, bytes.constData(), bytes.size());
    DeviceLink.RequestLength = static_cast<uint8_t>(bytes.size());
  }
  void request(std::initializer_list<uint8_t> bytes) {
    request(QByteArray(reinterpret_cast<const char*>(std::data(bytes)),
                       static_cast<qsizetype>(bytes.size())));
  }

  // Log lines written since the port was opened.
  QStringList exchangeLog() const { return logLines().mid(logStart); }

  qsizetype logStart = 0;
};

const QByteArray kVersion = QByteArray("QV V2.3Z");

// Each fixture line gives the request bytes and the expected reply length as an integer. The
// length must come out the same whether the function is given the full request or only its code.
TEST_F(Protocol, ExpectedReplyLengths) {
  for (const FixtureCase& c : ReadFixtureCases(QStringLiteral("protocol/reply_lengths.txt"))) {
    bool ok = false;
    const int length = c.expected.toInt(&ok);
    ASSERT_TRUE(ok && !c.bytes.isEmpty()) << "line " << c.line;
    request(c.bytes);
    const auto code = static_cast<uint8_t>(c.bytes[0]);
    EXPECT_EQ(ExpectedReplyLength(code, DeviceLink.Request), length) << "line " << c.line;
    EXPECT_EQ(ExpectedReplyLength(code), length) << "line " << c.line;
  }
}

TEST_F(Protocol, TraceLines) {
  for (const FixtureCase& c : ReadFixtureCases(QStringLiteral("protocol/trace_lines.txt"))) {
    request(c.bytes);
    EXPECT_EQ(TraceLine(), c.expected) << "line " << c.line;
  }
}

// The 10-byte reply is the code 87, the eight version characters and a last byte. That last byte
// is taken from the frame itself, so the expected Receive line does not hard-code it. A successful
// exchange counts one byte sent, ten received and no retries.
TEST_F(Protocol, VersionExchangeSucceedsAndCounts) {
  port.responder = [](const QByteArray&) { return ReplyChunks{Frame(U_WhoAreYou, kVersion)}; };
  request({U_WhoAreYou});
  ASSERT_TRUE(SendCommand());
  EXPECT_EQ(DeviceLink.ReplyLength, 10);
  EXPECT_EQ(DeviceLink.BytesSent, 1);
  EXPECT_EQ(DeviceLink.BytesReceived, 10);
  EXPECT_EQ(DeviceLink.Retries, 0);
  EXPECT_EQ(port.writes.last(), QByteArray("\x87"));
  const QString receive =
      QStringLiteral("Receive (0A)  87 51 56 20 56 32 2E 33 5A ") +
      QString::number(static_cast<uint8_t>(Frame(U_WhoAreYou, kVersion).back()), 16)
          .toUpper()
          .rightJustified(2, u'0');
  EXPECT_EQ(exchangeLog(), (QStringList{"U_WhoAreYou: Запрос версии", "Send (01) 87", receive}));
}

// Empty chunks are reads that bring nothing; a reply that arrives on the third read still counts
// as the first attempt, so Retries stays 0.
TEST_F(Protocol, ReplyOnTheThirdReadIsOneAttempt) {
  port.responder = [](const QByteArray&) {
    return ReplyChunks{{}, {}, Frame(U_WhoAreYou, kVersion)};
  };
  request({U_WhoAreYou});
  EXPECT_TRUE(SendCommand());
  EXPECT_EQ(port.reads, 3);
  EXPECT_EQ(DeviceLink.Retries, 0);
}

// Each F0 reply to U_OK is one more attempt. After five attempts SendCommand gives up, having
// counted five retries, five bytes sent and five received, each logged as a Send and Receive pair.
TEST_F(Protocol, FiveRepliesOf240FailAfterFiveAttempts) {
  port.responder = [](const QByteArray&) { return ReplyChunks{QByteArray("\xF0")}; };
  request({U_OK});
  EXPECT_FALSE(SendCommand());
  EXPECT_EQ(DeviceLink.Retries, 5);
  EXPECT_EQ(DeviceLink.BytesSent, 5);
  EXPECT_EQ(DeviceLink.BytesReceived, 5);
  QStringList expected{"U_OK: Кнопка ОК нажата"};
  for (int i = 0; i < 5; ++i)
    expected << "Send (01) E1"
             << "Receive (01)  F0";
  expected << "Команду не удалось выполнить даже за 3 попытки!!!";
  EXPECT_EQ(exchangeLog(), expected);
}

// Ten empty reads end the single attempt with Timeout! and no retry. The Send line is logged, but
// BytesSent stays 0 when nothing came back.
TEST_F(Protocol, SilenceCostsOneAttemptOfTenReads) {
  request({U_WhoAreYou});
  EXPECT_FALSE(SendCommand());
  EXPECT_EQ(port.reads, 10);
  EXPECT_EQ(DeviceLink.Retries, 0);
  EXPECT_EQ(DeviceLink.BytesSent, 0);
  EXPECT_EQ(exchangeLog(), (QStringList{"U_WhoAreYou: Запрос версии", "Send (01) 87", "Timeout!"}));
}

// The reply starts with the U_GiveMeScr code, so it is logged at that code's length of 83 (53
// hex). Only the version's 10 bytes were read, so zeros follow the tenth byte and the checksum
// fails. Each of the five attempts adds 83 to BytesReceived.
TEST_F(Protocol, ReplyOfAnotherLengthIsCheckedAtItsOwnLength) {
  // A display reply to a version request: only 10 bytes are read, the frame
  // is taken as 83 bytes, so its checksum cannot hold.
  QByteArray screen(81, 'A');
  screen.append('\x50');
  port.responder = [&](const QByteArray&) { return ReplyChunks{Frame(U_GiveMeScr, screen)}; };
  request({U_WhoAreYou});
  EXPECT_FALSE(SendCommand());
  const QStringList log = exchangeLog();
  ASSERT_GE(log.size(), 4);
  EXPECT_TRUE(log[2].startsWith("Receive (53)  96 41 41 41 41 41 41 41 41 41 00 00"))
      << log[2].toStdString();
  EXPECT_EQ(log[3], "Ожидали 10 Получили 10");
  EXPECT_EQ(DeviceLink.Retries, 5);
  EXPECT_EQ(DeviceLink.BytesReceived, 5 * 83);
}

// The first reply is corrupted and the second is good: one retry, 10 + 10 bytes received, and a
// purge before each of the two attempts.
TEST_F(Protocol, CorruptedReplyIsRetriedThenAccepted) {
  int calls = 0;
  port.responder = [&](const QByteArray&) {
    return ReplyChunks{++calls == 1 ? BadFrame(U_WhoAreYou, kVersion)
                                    : Frame(U_WhoAreYou, kVersion)};
  };
  request({U_WhoAreYou});
  EXPECT_TRUE(SendCommand());
  EXPECT_EQ(DeviceLink.Retries, 1);
  EXPECT_EQ(DeviceLink.BytesReceived, 20);
  EXPECT_EQ(port.purges, 2);
}

// The loop picks the fourth byte so that the CRC of the cut reply padded with five zeros is 0, the
// same as the zero in its last place. The checksum alone would then pass, so the retry and the
// "Получили 4" line show that the count of bytes received is checked as well.
TEST_F(Protocol, CutReplyIsRetriedEvenWhenItsZeroPaddingPassesTheChecksum) {
  // A version reply cut after four bytes whose fourth byte makes the CRC of
  // the zero-padded frame come out 0, the value of the missing last byte.
  QByteArray cut("\x87QV?");
  for (int b = 0; b < 256; ++b) {
    cut[3] = static_cast<char>(b);
    const QByteArray padded = cut + QByteArray(5, '\0');
    if (Crc8(reinterpret_cast<const uint8_t*>(padded.constData()), padded.size()) == 0)
      break;
  }
  const QByteArray whole = Frame(U_WhoAreYou, cut.mid(1) + "V2.3Z");
  int calls = 0;
  port.responder = [&](const QByteArray&) { return ReplyChunks{++calls == 1 ? cut : whole}; };
  request({U_WhoAreYou});
  ASSERT_TRUE(SendCommand());
  EXPECT_EQ(DeviceLink.Retries, 1);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(DeviceLink.Reply), 10), whole);
  EXPECT_TRUE(exchangeLog().contains("Ожидали 10 Получили 4"));
}

// 0x33 is not a reply code, so nothing is taken as the reply (Receive (00)) and the attempt is not
// retried.
TEST_F(Protocol, UnknownReplyCodeFailsAtOnce) {
  port.responder = [](const QByteArray&) { return ReplyChunks{QByteArray("\x33\x01\x02")}; };
  request({U_WhoAreYou});
  EXPECT_FALSE(SendCommand());
  EXPECT_EQ(exchangeLog().mid(2), (QStringList{"Receive (00) ", "Ожидали 10 Получили 3"}));
  EXPECT_EQ(DeviceLink.Retries, 0);
}

// A read error from the device ends the exchange with the send-error line as the last log entry.
TEST_F(Protocol, DeviceErrorIsReportedInTheLog) {
  port.fail.readError = true;
  request({U_GiveMeScr});
  EXPECT_FALSE(SendCommand());
  EXPECT_EQ(exchangeLog().last(), "Произошла ошибка при посылке команды!!!");
}

// A port that cannot purge or write fails the attempt at once and says so,
// instead of reading ten times as from a silent charger.
TEST_F(Protocol, FailedPurgeOrWriteIsTheDevicesFailure) {
  const QString failed = QStringLiteral("Произошла ошибка при посылке команды!!!");
  const QString trace = QStringLiteral("U_GiveMeScr: Запрос на состояние экрана");
  // The Send line appears only in the write case, so the purge comes before the write. reads and
  // logStart are reset for each case so that each case checks only its own exchange.
  const struct Case {
    bool purge, write;
    QStringList log;
  } cases[] = {
      {true, false, {trace, failed}},
      {false, true, {trace, "Send (01) 96", failed}},
  };
  for (const Case& c : cases) {
    port.fail.purge = c.purge;
    port.fail.write = c.write;
    port.reads = 0;
    logStart = logLines().size();
    request({U_GiveMeScr});
    EXPECT_FALSE(SendCommand());
    EXPECT_EQ(exchangeLog(), c.log);
    EXPECT_EQ(port.reads, 0);
    EXPECT_EQ(DeviceLink.Retries, 0);
  }
}

TEST_F(Protocol, ReadReplyTooLongForTheFrameIsUnusable) {
  // n = 255 would need 260 bytes: never read past the 200-byte reply.
  port.responder = [](const QByteArray&) { return ReplyChunks{QByteArray(300, '\x5A')}; };
  // The fourth request byte is the count. The reply length is that count plus 5, so 255 expects
  // 260, but at most the 200 bytes of the reply buffer are read, and ReplyLength is left at 0.
  request({U_ReadMemory, 0, 0, 255, 0});
  EXPECT_FALSE(SendCommand());
  EXPECT_EQ(DeviceLink.ReplyLength, 0);
  EXPECT_EQ(exchangeLog().mid(2), (QStringList{"Receive (00) ", "Ожидали 260 Получили 200"}));
}

// With a count of 64 the reply is 69 bytes: the code, three bytes, the 64 data bytes at
// Reply[4..67] and a last byte. The payload's three leading zeros fill the space before the data.
TEST_F(Protocol, MemoryReplyCarriesDataAfterFourBytes) {
  QByteArray payload(3, '\0');
  for (int i = 0; i < 64; ++i)
    payload.append(static_cast<char>(i));
  port.responder = [&](const QByteArray&) { return ReplyChunks{Frame(U_ReadMemory, payload)}; };
  request({U_ReadMemory, 0, 0, 64, 0x6E});
  ASSERT_TRUE(SendCommand());
  EXPECT_EQ(DeviceLink.ReplyLength, 69);
  EXPECT_EQ(DeviceLink.Reply[4], 0);
  EXPECT_EQ(DeviceLink.Reply[67], 63);
  EXPECT_EQ(exchangeLog()[1], "Send (05) 5A 00 00 40 6E");
}

// With the port closed, SendCommand fails before writing a single log line, even the trace line.
TEST_F(Protocol, ClosedPortSendsNothingAndLogsNothing) {
  ClosePort();
  const qsizetype before = logLines().size();
  request({U_WhoAreYou});
  EXPECT_FALSE(SendCommand());
  EXPECT_EQ(logLines().size(), before);
}

}  // namespace
