/*
 * Builds a repeatable synthetic memory image by zeroing kMemorySize bytes and handing the same
 * array to three fillers in turn. fillFlash writes below 0x4000, fillEeprom writes 0x4000 to
 * 0x4400, and fillRam writes 0x4400 to 0x4C00, so kMemorySize must be at least 0x4C00. The three
 * ranges don't overlap, so the call order doesn't change the result. Each noise area gets its own
 * fixed SimRandom seed, so every call returns the same bytes.
 */
#include "sim/memory_image.h"

#include <QString>
#include <QStringList>

#include "common/cp1251.h"
#include "sim/random.h"

namespace qv::sim {

namespace {

// Keeps only the low byte of each draw over the half-open range [from, to), so the same seed
// always gives the same bytes.
void fillNoise(QByteArray& image, int from, int to, uint64_t start) {
  SimRandom random(start);
  for (int a = from; a < to; ++a)
    image[a] = static_cast<char>(random.next() & 0xFF);
}

void fillValue(QByteArray& image, int from, int to, char value) {
  for (int a = from; a < to; ++a)
    image[a] = value;
}

// Zero-terminated texts one after another, repeated until the area is full.
void fillTexts(QByteArray& image, int from, int to, const QStringList& texts) {
  int a = from;
  // Cycles through the list with a modulo, so a short list repeats until the area is full; the
  // list must hold at least one text.
  for (int i = 0; a < to; ++i) {
    const QByteArray text = ToCp1251(texts.at(i % texts.size())) + '\0';
    for (char c : text) {
      // The last text is cut at the area's end, so the area can end without a terminating zero.
      if (a >= to)
        break;
      image[a++] = c;
    }
  }
}

// Fixed-size name slots, zero padded, as a settings area keeps them.
void fillSlots(QByteArray& image, int from, int to, int slot, const QStringList& names) {
  // Writes only whole slots; with 16-byte slots over 0x4100..0x4200 that is 16 slots, and the six
  // names repeat from the seventh slot on.
  for (int a = from, i = 0; a + slot <= to; a += slot, ++i) {
    // Cutting to slot - 1 bytes leaves at least one zero byte at the end of every slot.
    const QByteArray name = ToCp1251(names.at(i % names.size())).left(slot - 1);
    fillValue(image, a, a + slot, '\0');
    for (int k = 0; k < name.size(); ++k)
      image[a + k] = name.at(k);
  }
}

void fillFlash(QByteArray& image) {
  // Jump table: 0C 94 followed by the word address of each handler.
  for (int v = 0; v < 21; ++v) {
    // The handler address is in words, so byte address 0x54 becomes 0x2A; for v = 1 the target is
    // 0x2A + 0x20 = 0x4A, stored low byte first. The 21 four-byte entries take 84 = 0x54 bytes and
    // end where the noise begins.
    const int target = 0x0054 / 2 + v * 0x20;
    image[v * 4] = '\x0C';
    image[v * 4 + 1] = '\x94';
    image[v * 4 + 2] = static_cast<char>(target & 0xFF);
    image[v * 4 + 3] = static_cast<char>(target >> 8);
  }
  fillNoise(image, 0x0054, 0x2000, 0x51);
  // Each byte equals the low byte of its own address, so 0x00..0xFF appears twice.
  for (int a = 0x2000; a < 0x2200; ++a)
    image[a] = static_cast<char>(a & 0xFF);
  fillTexts(image, 0x2200, 0x2600,
            {QStringLiteral("QV V2.3Z"), QStringLiteral("Главное меню"),
             QStringLiteral("Пуск канала 1"), QStringLiteral("Стоп канала 2"),
             QStringLiteral("Заряд окончен"), QStringLiteral("Battery charger firmware"),
             QStringLiteral("Низкое напряжение питания!"), QStringLiteral("0123456789ABCDEF")});
  fillNoise(image, 0x2600, 0x3C00, 0x52);
  fillValue(image, 0x3C00, 0x4000, '\xFF');
}

void fillEeprom(QByteArray& image) {
  const char header[] = "QVEE";
  for (int k = 0; k < 4; ++k)
    image[0x4000 + k] = header[k];
  // The bytes at 0x4004..0x400F hold the values 1 through 12.
  for (int a = 0x4004; a < 0x4010; ++a)
    image[a] = static_cast<char>(a - 0x4003);
  // Settings record: small numbers and flags.
  for (int a = 0x4010; a < 0x4100; ++a)
    image[a] = static_cast<char>(((a - 0x4010) * 7) % 32);
  fillSlots(
      image, 0x4100, 0x4200, 16,
      {QStringLiteral("macro.qvml"), QStringLiteral("Заряд NiMH"), QStringLiteral("Разряд 0.5A"),
       QStringLiteral("Тренировка"), QStringLiteral("LiIon 4.2V"), QStringLiteral("Формовка АКБ")});
  fillNoise(image, 0x4200, 0x4300, 0x53);
  fillValue(image, 0x4300, 0x4400, '\xFF');
}

void fillRam(QByteArray& image) {
  // Registers read back their own address.
  for (int a = 0x4400; a < 0x4460; ++a)
    image[a] = static_cast<char>(a & 0xFF);
  for (int a = 0x4460; a < 0x4800; ++a)
    image[a] = (a % 29 == 0) ? static_cast<char>(a >> 4) : '\0';
  fillNoise(image, 0x4800, 0x4B00, 0x54);
  // The stack grows down from the top.
  for (int a = 0x4B00; a < 0x4C00; ++a)
    image[a] = static_cast<char>(0x4BFF - a);
}

}  // namespace

QByteArray SyntheticMemoryImage() {
  QByteArray image(kMemorySize, '\0');
  fillFlash(image);
  fillEeprom(image);
  fillRam(image);
  return image;
}

}  // namespace qv::sim
