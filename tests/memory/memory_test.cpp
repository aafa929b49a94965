/*
 * Checks how memory is read from the charger, using a fake port whose responder answers each
 * five-byte read request with a frame carrying bytes that equal their address mod 251. The tests
 * cover the exact request bytes and the progress reports, and how FailedBlocks counts blocks that
 * fail or are never asked for. They also cover the rule that three failures in a row end a read, a
 * port closed mid-read, a background exchange slotted between blocks, refused reads, hex dump
 * lines, and saving and loading dump files. The Memory fixture clears the image, records
 * ReadProgress at each block report and opens the port; a test may swap the responder before
 * reading.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QSet>
#include <cstring>

#include "common/commands.h"
#include "common/crc8.h"
#include "link/device_link.h"
#include "link/exchange_queue.h"
#include "link/port.h"
#include "memory/memory_image.h"
#include "tests/support/link_fixture.h"
#include "tests/support/test_host.h"
#include "tests/support/wait.h"

using namespace qv;

namespace {

// The charger's memory as the fake answers it: byte a holds a mod 251.
uint8_t chargerByte(int address) {
  // Because 64 is not a multiple of 251, two 64-byte blocks fewer than 251 blocks apart never hold
  // equal bytes. For example, address 0x4000 (16384) gives 69.
  return static_cast<uint8_t>(address % 251);
}

// The bytes the fake charger holds from address on, one per address.
QByteArray chargerBytes(int address, int count) {
  QByteArray bytes;
  for (int i = 0; i < count; ++i)
    bytes.append(static_cast<char>(chargerByte(address + i)));
  return bytes;
}

// The caller keeps address + kMemoryBlock inside Bytes; no bounds check is made here.
QByteArray imageBlock(int address) {
  return QByteArray(reinterpret_cast<const char*>(MemoryImage.Bytes) + address, kMemoryBlock);
}

// Byte 0 is the command, bytes 1 and 2 the address low then high, and byte 3 the count. For
// example, 5A 40 40 40 asks for 64 bytes at 0x4040.
int requestAddress(const QByteArray& request) {
  return static_cast<uint8_t>(request[1]) + static_cast<uint8_t>(request[2]) * 256;
}

// Three zero bytes come before the data; the count is taken unsigned from request byte 3.
QByteArray readPayload(const QByteArray& request) {
  return QByteArray(3, '\0') + chargerBytes(requestAddress(request), uint8_t(request[3]));
}

// The answer a working charger gives: the payload framed under the U_ReadMemory code.
QByteArray readReply(const QByteArray& request) {
  return Frame(U_ReadMemory, readPayload(request));
}

class Memory : public LinkTest {
 protected:
  void SetUp() override {
    ClearMemoryImage();
    // Each block report records the progress value current at that moment, so the list traces the
    // read block by block.
    TestHost().onMemoryReadBlock = [this] { progress << MemoryImage.ReadProgress; };
    // A charger that answers read requests only.
    port.responder = [](const QByteArray& request) {
      // Only the read request length is answered; a one-byte poll, for example, gets nothing.
      return request.size() == kReadRequestLength ? ReplyChunks{readReply(request)} : ReplyChunks{};
    };
    openPort();
  }
  // TestHost() outlives the test, so a hook left here would fire in the next one.
  void TearDown() override { TestHost().onMemoryReadBlock = {}; }

  // ReadProgress values seen at each block report, in order.
  QList<double> progress;
};

TEST_F(Memory, EepromIsSixteenBlockRequestsWithProgress) {
  // The loops below fix this area as 0x4000 up to 0x4400: 1024 bytes, that is 16 blocks of 64.
  const MemoryArea& eeprom = kMemoryAreas[1];
  ASSERT_TRUE(ReadMemory(eeprom.first, eeprom.end - eeprom.first, kMemoryBlock));
  ASSERT_EQ(port.writes.size(), 16);
  for (int i = 0; i < 16; ++i) {
    // The addresses run 0x4000, 0x4040, and so on up to 0x43C0.
    const int address = 0x4000 + 0x40 * i;
    QByteArray expected;
    // Expected request: 5A, address low, address high, count, then Crc8 over those four bytes.
    expected.append(char(0x5A))
        .append(char(address & 0xFF))
        .append(char(address >> 8))
        .append(char(64));
    expected.append(
        static_cast<char>(Crc8(reinterpret_cast<const uint8_t*>(expected.constData()), 4)));
    EXPECT_EQ(port.writes[i], expected) << i;
  }
  // Seventeen reports in all: i/16 for blocks 0 to 15, then a final 0.
  QList<double> expectedProgress;
  for (int i = 0; i < 16; ++i)
    expectedProgress << i / 16.0;
  expectedProgress << 0.0;
  EXPECT_EQ(progress, expectedProgress);
  // Only the requested range changes; the bytes at 0x3FFF and 0x4400, which border it, keep the
  // zero from ClearMemoryImage.
  for (int a = 0x4000; a < 0x4400; ++a)
    ASSERT_EQ(MemoryImage.Bytes[a], chargerByte(a)) << a;
  EXPECT_EQ(MemoryImage.Bytes[0x3FFF], 0);
  EXPECT_EQ(MemoryImage.Bytes[0x4400], 0);
  EXPECT_EQ(MemoryImage.FailedBlocks, 0);
}

TEST_F(Memory, FailedBlocksKeepTheirPreviousBytes) {
  // The 0xEE fill tells bytes a block never wrote from charger bytes.
  std::fill(std::begin(MemoryImage.Bytes), std::end(MemoryImage.Bytes), uint8_t{0xEE});
  int exchanges = 0;
  port.responder = [&](const QByteArray& request) {
    ++exchanges;
    // The second block is answered 240 five times, the third not at all.
    if (exchanges >= 2 && exchanges <= 6)
      return ReplyChunks{QByteArray("\xF0")};
    if (exchanges == 7)
      return ReplyChunks{};
    return ReplyChunks{readReply(request)};
  };
  // 256 bytes are four blocks, at 0x4400, 0x4440, 0x4480 and 0x44C0; the two in the middle fail
  // and keep their 0xEE fill.
  ASSERT_TRUE(ReadMemory(0x4400, 256, kMemoryBlock));
  EXPECT_EQ(MemoryImage.FailedBlocks, 2);
  EXPECT_EQ(MemoryImage.Bytes[0x4400], chargerByte(0x4400));
  for (int a = 0x4440; a < 0x44C0; ++a)
    ASSERT_EQ(MemoryImage.Bytes[a], 0xEE) << a;
  EXPECT_EQ(MemoryImage.Bytes[0x44C0], chargerByte(0x44C0));
}

// How the charger answers each block, in order: '+' with the block, '.' not
// at all, 'x' with a broken checksum on every attempt.
struct BlockOutcomes {
  // Shown by SCOPED_TRACE when a case fails.
  const char* name;
  // One character per block, so its length sets the number of blocks read.
  const char* answers;
  int asked;   // blocks requested before the read ends
  int failed;  // FailedBlocks: failed and never asked for
};

// Trace of "+x.x++++": blocks 1, 2 and 3 fail in a row, so the read stops after asking 4 blocks.
// FailedBlocks is then the 3 failures plus the 4 blocks never asked, which makes 7.
TEST_F(Memory, ThreeFailedBlocksInARowEndTheRead) {
  const BlockOutcomes cases[] = {
      {"single failures between good blocks are stepped over", "+.+x+.++", 8, 3},
      {"two in a row, then the charger answers again", "+..++x.+", 8, 4},
      {"a silent charger costs three blocks", "........", 3, 8},
      {"silence after good blocks", "++...+++", 5, 6},
      {"silent and broken replies count alike", "+x.x++++", 4, 7},
      {"the third failure in a row at the last block", "+++++...", 8, 3},
  };
  constexpr int kFirst = 0x4400;
  const QByteArray untouchedBlock(kMemoryBlock, '\xEE');
  for (const BlockOutcomes& c : cases) {
    SCOPED_TRACE(c.name);
    const int blocks = static_cast<int>(std::strlen(c.answers));
    std::fill(std::begin(MemoryImage.Bytes), std::end(MemoryImage.Bytes), uint8_t{0xEE});
    QSet<int> asked;
    // Answers are chosen by block number: address 0x4480 gives (0x80)/64 = 2, so the third
    // character.
    port.responder = [&](const QByteArray& request) {
      const int address = requestAddress(request);
      // A set, so retries of one block count once in asked.
      asked.insert(address);
      switch (c.answers[(address - kFirst) / kMemoryBlock]) {
        case '+':
          return ReplyChunks{readReply(request)};
        case 'x':
          return ReplyChunks{BadFrame(U_ReadMemory, readPayload(request))};
        default:
          return ReplyChunks{};
      }
    };
    // For example, eight blocks make 512 bytes from 0x4400.
    ASSERT_TRUE(ReadMemory(kFirst, uint16_t(blocks * kMemoryBlock), kMemoryBlock));
    EXPECT_EQ(asked.size(), c.asked);
    EXPECT_EQ(MemoryImage.FailedBlocks, c.failed);
    // Progress returns to 0 even when the read stops early.
    EXPECT_EQ(MemoryImage.ReadProgress, 0);
    for (int i = 0; i < blocks; ++i) {
      const int address = kFirst + i * kMemoryBlock;
      // A block carries charger bytes only if it was reached and answered well; every other block
      // keeps the fill.
      const bool read = i < c.asked && c.answers[i] == '+';
      EXPECT_EQ(imageBlock(address), read ? chargerBytes(address, kMemoryBlock) : untouchedBlock)
          << i;
    }
  }
}

TEST_F(Memory, PortClosedBetweenBlocksEndsTheRead) {
  // Fires after the second block, so the port is closed before a third request can go out.
  TestHost().onMemoryReadBlock = [&] {
    if (port.writes.size() == 2)
      ClosePort();
  };
  ASSERT_TRUE(ReadMemory(0x4000, 0x400, kMemoryBlock));
  EXPECT_EQ(port.writes.size(), 2);
  // The 14 blocks never requested count as failed: 16 minus 2.
  EXPECT_EQ(MemoryImage.FailedBlocks, 14);
  EXPECT_EQ(MemoryImage.ReadProgress, 0);
}

// A poll that falls due during a read goes between two blocks, so a run
// being recorded gets no gap.
TEST_F(Memory, AnExchangeAskedForDuringAReadGoesBetweenTwoBlocks) {
  // After the first block a background poll is posted. Its code A5 shows up between the first and
  // second read requests in the writes checked below.
  TestHost().onMemoryReadBlock = [this] {
    if (port.writes.size() == 1) {
      const uint8_t poll[] = {U_GiveMeADC};
      PostExchange(poll, 1, ExchangeUrgency::Background, {});
    }
  };
  bool done = false;
  // StartMemoryRead returns at once and calls the callback when the read ends; 0xC0 is three
  // blocks.
  ASSERT_TRUE(StartMemoryRead(0x4000, 0xC0, kMemoryBlock, [&] { done = true; }));
  EXPECT_TRUE(MemoryReadRunning());
  EXPECT_FALSE(StartMemoryRead(0x4000, 0x40, kMemoryBlock, {}));  // one read at a time
  // Waits up to 3000 ms for the callback.
  ASSERT_TRUE(WaitFor([&] { return done; }, 3000));
  QStringList codes;
  for (const QByteArray& write : port.writes)
    codes << QString::fromLatin1(write.left(1).toHex().toUpper());
  EXPECT_EQ(codes, (QStringList{"5A", "A5", "5A", "5A"}));
  EXPECT_EQ(MemoryImage.FailedBlocks, 0);
  EXPECT_FALSE(MemoryReadRunning());
}

TEST_F(Memory, RefusedReads) {
  EXPECT_FALSE(ReadMemory(0x4FC0, 0x80, kMemoryBlock));  // past the image
  // A block size of 0 is refused.
  EXPECT_FALSE(ReadMemory(0, 64, 0));
  EXPECT_FALSE(ReadMemory(0, 200, 196));  // the reply would not fit the frame
  // Refused reads write nothing to the port.
  EXPECT_TRUE(port.writes.isEmpty());
  EXPECT_TRUE(ReadMemory(0x4FC0, 0x40, kMemoryBlock));  // the image's last block
  ClosePort();
  // Once the port is closed, the port chooser leaves ChosenPort at 0, and the read is refused.
  TestHost().choosePort = [] { DeviceLink.ChosenPort = 0; };
  EXPECT_FALSE(ReadMemory(0, 64, kMemoryBlock));
}

// A dump line is four hex digits of address, 16 hex bytes and 16 characters. That is 5 + 16·3 + 16
// = 69, the length checked below.
TEST_F(Memory, DumpLines) {
  for (int i = 0; i < 16; ++i)
    MemoryImage.Bytes[0x10 + i] = static_cast<uint8_t>('A' + i);
  EXPECT_EQ(DumpLine(0x10),
            "0010 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 ABCDEFGHIJKLMNOP");
  // Control bytes (tab, LF, CR, 0x1F, zero) show as dots in the text part; 0x20 stays a space and
  // high bytes show as letters.
  const uint8_t odd[16] = {0x09, 0x20, 0x41, 0x00, 0xC0, 0xFF, 0x0A, 0x99,
                           0x7E, 0x0D, 0x1F, 0,    0,    0,    0,    0x31};
  std::copy(std::begin(odd), std::end(odd), MemoryImage.Bytes + 0x4BF0);
  const QString line = DumpLine(0x4BF0);
  EXPECT_EQ(line.size(), 69);
  EXPECT_EQ(line, QString::fromUtf8(
                      "4BF0 09 20 41 00 C0 FF 0A 99 7E 0D 1F 00 00 00 00 31 . A.Ая.™~......1"));
}

TEST_F(Memory, SaveAsksBeforeReplacing) {
  const QString path = DumpFilePath();
  // The dump file is MEM/fes.bin inside the test's program folder.
  EXPECT_EQ(path, folder.path() + "MEM/fes.bin");
  MemoryImage.Bytes[0] = 0x11;
  MemoryImage.Bytes[kDumpLength - 1] = 0x22;
  // This byte lies one past the saved range; saved.back() being 0x22 shows it is left out.
  MemoryImage.Bytes[kDumpLength] = 0x33;
  EXPECT_TRUE(SaveDump(path, 0, kDumpLength));
  EXPECT_TRUE(questions.isEmpty());
  QByteArray saved = ReadAll(path);
  // So kDumpLength is 19456 (0x4C00) bytes.
  ASSERT_EQ(saved.size(), 19456);
  EXPECT_EQ(saved[0], '\x11');
  EXPECT_EQ(saved.back(), '\x22');

  MemoryImage.Bytes[0] = 0x44;
  // The user refuses the overwrite question: the save fails and the file stays as it was.
  answer = false;
  EXPECT_FALSE(SaveDump(path, 0, kDumpLength));
  EXPECT_EQ(questions, QStringList{"Перезаписать имеющийся " + path + " ?"});
  EXPECT_EQ(ReadAll(path), saved);
  answer = true;
  EXPECT_TRUE(SaveDump(path, 0, kDumpLength));
  EXPECT_EQ(ReadAll(path)[0], '\x44');
}

TEST_F(Memory, SaveThatCannotCreateTheFileSaysSo) {
  // The save does not create the missing folder.
  const QString path = folder.file("no-such-folder/fes.bin");
  EXPECT_FALSE(SaveDump(path, 0, kDumpLength));
  EXPECT_EQ(messages, QStringList{"Ошибка создания файла " + path});
}

TEST_F(Memory, LoadFillsOnlyTheFilesLength) {
  std::fill(std::begin(MemoryImage.Bytes), std::end(MemoryImage.Bytes), uint8_t{0xEE});
  // A 100-byte file fills bytes 0 to 99 only; byte 100 keeps its fill.
  WriteAll(DumpFilePath(), QByteArray(100, '\x01'));
  EXPECT_TRUE(LoadDump(DumpFilePath(), 0, kDumpLength));
  EXPECT_EQ(MemoryImage.Bytes[99], 0x01);
  EXPECT_EQ(MemoryImage.Bytes[100], 0xEE);
}

TEST_F(Memory, LoadOfAMissingFileLeavesTheImage) {
  // A failed open leaves the image alone.
  MemoryImage.Bytes[5] = 9;
  const QString path = folder.file("MEM/none.bin");
  EXPECT_FALSE(LoadDump(path, 0, kDumpLength));
  EXPECT_EQ(messages, QStringList{"Ошибка открытия файла " + path});
  EXPECT_EQ(MemoryImage.Bytes[5], 9);
}

TEST_F(Memory, LoadNeverWritesPastTheImage) {
  // A 30000-byte load at 0x4000 stops at the image's end. The last byte takes the file's value,
  // and the bytes before 0x4000 are not touched.
  WriteAll(DumpFilePath(), QByteArray(30000, '\x07'));
  EXPECT_TRUE(LoadDump(DumpFilePath(), 0x4000, 30000));
  EXPECT_EQ(MemoryImage.Bytes[kMemoryImageSize - 1], 7);
  EXPECT_EQ(MemoryImage.Bytes[0x3FFF], 0);
}

}  // namespace
