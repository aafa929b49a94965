/*
 * Tests the ammeter and voltmeter dials of channel 1. It covers their layout for various client
 * sizes and the scale ticks and numbers. It also covers needle and arc angles, text placed along
 * circles, readings taken from a ChannelRecord's flags and counts, readout texts, and finally the
 * colours of rendered pixels. The fixture installs font substitutions and initialises the shared
 * channel state before each test, and restores the C locale afterwards. Tests change channel 0's
 * record directly and then render both dials onto a magenta canvas, so pixels left unpainted can
 * be told apart.
 */
#include "ui/instruments/dials.h"

#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTransform>
#include <cmath>

#include "acquisition/shared_state.h"
#include "tests/support/printers.h"
#include "ui/artwork/fonts.h"

using namespace qv;

// Failures name the colour.
static void PrintTo(const QColor& colour, std::ostream* os) {
  *os << colour.name().toStdString();
}

namespace {

// A filled area (x1, y1)-(x2, y2) without its right and bottom edges.
QRect Area(int x1, int y1, int x2, int y2) {
  // QRect takes a width and height, so the right edge is x2 - 1 and the bottom edge is y2 - 1.
  return QRect(x1, y1, x2 - x1, y2 - y1);
}

// The colours as the dials must show them, written out here on purpose.
const QColor yellow(255, 255, 0);
const QColor blue(0, 0, 255);
const QColor red(255, 0, 0);
const QColor dialFace(160, 240, 240);
// Magenta fills the canvas first, so a pixel still this colour was never drawn.
const QColor kUnpainted(255, 0, 255);

class Dials : public ::testing::Test {
 protected:
  // Runs before each test, so every test starts from the state InitSharedState sets.
  Dials() {
    InstallFontSubstitutions();
    InitSharedState();
  }
  // Tests that switch to the Russian locale would otherwise leave comma separators for the tests
  // after them.
  ~Dials() override { QLocale::setDefault(QLocale::c()); }

  // The record RenderDials draws. Changing its fields here changes what the next render shows.
  ChannelRecord& channel = ChannelData[0];
};

// Both dials of channel 1 drawn for a client area, on a larger image whose
// untouched pixels stay magenta.
QImage RenderDials(QSize client, QSize image) {
  QImage canvas(image, QImage::Format_RGB32);
  canvas.fill(kUnpainted);
  QPainter painter(&canvas);
  // Both dials share one client size, and DialGeometryFor places the current dial in the left half
  // and the voltage dial in the right.
  DrawDial(painter, client, ChannelData[0], kCurrentDial);
  DrawDial(painter, client, ChannelData[0], kVoltageDial);
  return canvas;
}

QColor PixelAt(const QImage& image, QPoint p) {
  return image.pixelColor(p);
}

// A point of the panel between the bezel and the frame, clear of the screws.
QPoint PanelPoint(const DialGeometry& g) {
  // Taken 0.96 r to the left of the dial centre and 0.6 r above it.
  return {g.cx - Truncated(g.r * 0.96), g.cy - Truncated(g.r * 0.6)};
}

// A 426 by 213 client gives two square halves 213 wide. q is half of that, truncated to 106. The
// voltage dial's centre and panel are the current dial's shifted right by 213.
TEST_F(Dials, GeometryOfA426WideWindow) {
  struct Case {
    int kind;
    int cx;
    QRect panel;
    QRect border;
    QRect window;
  };
  const Case cases[] = {
      {kCurrentDial, 106, Area(0, 0, 213, 213), Area(76, 144, 135, 185), Area(78, 146, 133, 183)},
      {kVoltageDial, 319, Area(213, 0, 426, 213), Area(289, 144, 348, 185),
       Area(291, 146, 346, 183)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const DialGeometry g = DialGeometryFor({426, 213}, c.kind);
    EXPECT_EQ(g.hw, 213);
    EXPECT_EQ(g.q, 106);
    EXPECT_EQ(g.r, 99);
    EXPECT_EQ(QPoint(g.cx, g.cy), QPoint(c.cx, 106));
    EXPECT_EQ(g.panel, c.panel);
    // The band is empty because the height equals the half width.
    EXPECT_TRUE(g.band.isEmpty());
    EXPECT_EQ(g.penWidth, 2);
    EXPECT_EQ(g.frameInner, 102);
    EXPECT_EQ(g.frameOuter, 104);
    EXPECT_EQ(g.screwOffset, 89);
    EXPECT_EQ(g.screwRim, 19);
    EXPECT_EQ(g.screwHead, 17);
    EXPECT_EQ(g.slot, 3);
    EXPECT_EQ(g.numberRadius, 69);
    EXPECT_EQ(g.majorNumberHeight, 23);
    EXPECT_EQ(g.mediumNumberHeight, 19);
    EXPECT_EQ(g.needleWidth, 4);
    EXPECT_EQ(g.valueHub, 35);
    EXPECT_EQ(g.setPointHub, 27);
    EXPECT_EQ(g.cap, 19);
    EXPECT_EQ(g.unitHeight, 39);
    EXPECT_EQ(g.unitCentre, QPoint(c.cx, 71));
    EXPECT_EQ(g.readoutBorder, c.border);
    EXPECT_EQ(g.readoutWindow, c.window);
    EXPECT_EQ(g.readoutHeight, 24);
    EXPECT_EQ(g.valueTextCentre, QPoint(c.cx, 155));
    EXPECT_EQ(g.setPointTextCentre, QPoint(c.cx, 175));
  }
}

// A 100 by 50 client gives halves 50 wide with r 23, small enough to change the pen widths.
TEST_F(Dials, GeometryOfTheDefaultWindowCutToHalfItsWidth) {
  const DialGeometry current = DialGeometryFor({100, 50}, kCurrentDial);
  const DialGeometry voltage = DialGeometryFor({100, 50}, kVoltageDial);
  EXPECT_EQ(current.hw, 50);
  EXPECT_EQ(current.q, 25);
  EXPECT_EQ(current.r, 23);
  EXPECT_EQ(QPoint(current.cx, current.cy), QPoint(25, 25));
  EXPECT_EQ(QPoint(voltage.cx, voltage.cy), QPoint(75, 25));
  // Thin enough that the pens become one-pixel ones.
  EXPECT_EQ(current.penWidth, 0);
  EXPECT_EQ(current.needleWidth, 1);
  EXPECT_EQ(current.frameInner, 23);
  EXPECT_EQ(current.frameOuter, 24);
  EXPECT_EQ(current.numberRadius, 16);
}

TEST_F(Dials, OddWidthsLeaveTheLastColumnAndTallWindowsGetABand) {
  // An odd width of 427 truncates the half width to 213, so the voltage panel ends at column 425
  // and column 426 is left for the band test below.
  const DialGeometry odd = DialGeometryFor({427, 213}, kVoltageDial);
  EXPECT_EQ(odd.hw, 213);
  EXPECT_EQ(odd.cx, 319);
  EXPECT_EQ(odd.panel.right(), 425);
  EXPECT_TRUE(DialGeometryFor({426, 213}, kCurrentDial).band.isEmpty());
  // Height beyond the half width becomes a band across the whole width, below the panels.
  EXPECT_EQ(DialGeometryFor({426, 300}, kCurrentDial).band, Area(0, 213, 426, 300));
}

// A zero-size client gives zero sizes. Drawing at zero or near-zero sizes only has to finish
// without failing.
TEST_F(Dials, DegenerateWindowsGiveZeroSizes) {
  const DialGeometry g = DialGeometryFor({0, 0}, kCurrentDial);
  EXPECT_EQ(g.r, 0);
  EXPECT_TRUE(g.panel.isEmpty());
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  DrawDial(painter, {0, 0}, channel, kCurrentDial);  // must not fail
  DrawDial(painter, {3, 1}, channel, kVoltageDial);
}

// What ExpectScale compares for each numbered tick.
struct Number {
  int index;
  int angle;  // truncated
  TickClass kind;
  QString text;
};

// Checks the tick count, that no minor tick has a number, and that the numbered ticks match the
// expected list one for one, in order.
void ExpectScale(double fullScale, int ticks, const QVector<Number>& numbers) {
  const QVector<ScaleTick> scale = DialScale(fullScale);
  ASSERT_EQ(scale.size(), ticks);
  QVector<Number> numbered;
  for (const ScaleTick& tick : scale) {
    if (tick.kind == TickClass::Minor) {
      EXPECT_TRUE(tick.number.isEmpty()) << tick.index;
      continue;
    }
    // Angles are truncated to whole degrees, so accumulated rounding shows up as a lost degree
    // rather than as a fractional mismatch.
    numbered.push_back({tick.index, Truncated(tick.angle), tick.kind, tick.number});
  }
  ASSERT_EQ(numbered.size(), numbers.size());
  for (int k = 0; k < numbers.size(); ++k) {
    SCOPED_TRACE(numbers[k].index);
    EXPECT_EQ(numbered[k].index, numbers[k].index);
    EXPECT_EQ(numbered[k].angle, numbers[k].angle);
    EXPECT_EQ(numbered[k].kind, numbers[k].kind);
    EXPECT_EQ(numbered[k].text, numbers[k].text);
  }
}

// Short names keep the scale tables on one line per tick.
constexpr TickClass M = TickClass::Major;
constexpr TickClass m = TickClass::Medium;

// A 5 A full scale gives 51 ticks, one every 0.1, over the 270 degrees from 135 to 405. That is
// 5.4 degrees a tick, with numbers every fifth tick and major ones every tenth.
TEST_F(Dials, CurrentScaleAccumulatesItsAngles) {
  // The last five fall a degree short of the multiples of 27.
  ExpectScale(ReadDial(channel, kCurrentDial).fullScale, 51,
              {{0, 135, M, "0"},
               {5, 162, m, "0.5"},
               {10, 189, M, "1"},
               {15, 216, m, "1.5"},
               {20, 243, M, "2"},
               {25, 270, m, "2.5"},
               {30, 296, M, "3"},
               {35, 323, m, "3.5"},
               {40, 350, M, "4"},
               {45, 377, m, "4.5"},
               {50, 404, M, "5"}});
}

// A 30 V full scale gives 31 ticks at 9 degrees each, with numbers every 5 V.
TEST_F(Dials, VoltageScaleHasWholeMediumNumbers) {
  ExpectScale(ReadDial(channel, kVoltageDial).fullScale, 31,
              {{0, 135, M, "0"},
               {5, 180, m, "5"},
               {10, 225, M, "10"},
               {15, 270, m, "15"},
               {20, 315, M, "20"},
               {25, 360, m, "25"},
               {30, 405, M, "30"}});
}

TEST_F(Dials, ScaleNumbersUseTheLocaleSeparator) {
  // Russian formatting puts a comma in fractional numbers. Whole numbers such as "5" carry none.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  const QVector<ScaleTick> scale = DialScale(5);
  EXPECT_EQ(scale[5].number, "0,5");
  EXPECT_EQ(scale[45].number, "4,5");
  EXPECT_EQ(scale[50].number, "5");
}

TEST_F(Dials, TicksGetShorterFromMajorToMinor) {
  const DialGeometry g = DialGeometryFor({426, 213}, kCurrentDial);
  for (const ScaleTick& tick : DialScale(5)) {
    // Inner ends sit at 0.79 r, 0.83 r or 0.87 r by kind, so with outer ends at 0.9 r a major tick
    // is the longest. The 1.5 pixel slack allows for rounding to whole points.
    const double inner = tick.kind == TickClass::Major    ? 0.79
                         : tick.kind == TickClass::Medium ? 0.83
                                                          : 0.87;
    const QLine line = TickLine(g, tick);
    EXPECT_NEAR(std::hypot(line.dx(), line.dy()), g.r * (0.9 - inner), 1.5) << tick.index;
    // The outer end lies on the circle of 0.9 r.
    EXPECT_NEAR(std::hypot(line.x2() - g.cx, line.y2() - g.cy), g.r * 0.9, 1.5) << tick.index;
  }
}

TEST_F(Dials, NeedlesPastTheScaleAreNotClamped) {
  const DialGeometry g = DialGeometryFor({426, 213}, kCurrentDial);
  // 6 on a scale of 5 sweeps 6 / 5 of 270 degrees past 135, reaching 459 degrees.
  const double angle = NeedleAngle(6, 5);
  EXPECT_NEAR(angle / DegToRad, 459, 1e-9);
  const QLine needle = NeedleLine(g, angle);
  // 99 degrees: just left of straight down.
  EXPECT_EQ(needle.p2(), QPoint(92, 194));
  EXPECT_EQ(needle.p1(), QPoint(109, 86));
  // Zero and full scale map to the ends of the sweep, 135 and 405 degrees.
  EXPECT_NEAR(NeedleAngle(0, 30) / DegToRad, 135, 1e-9);
  EXPECT_NEAR(NeedleAngle(30, 30) / DegToRad, 405, 1e-9);
}

TEST_F(Dials, BezelShadesUpThenDown) {
  // Sixteen levels rising from 15 to 240 in steps of 15, then seventeen falling from 225 to -15.
  QVector<int> expected;
  for (int g = 15; g <= 240; g += 15)
    expected << g;
  for (int g = 225; g >= -15; g -= 15)
    expected << g;
  EXPECT_EQ(BezelGreyLevels(), expected);
}

TEST_F(Dials, ArcSegmentRunsBackFromItsStart) {
  // The box spans 2 r, 198 pixels, around the centre. Qt counts angles in sixteenths of a degree,
  // anticlockwise with y up. A screen angle of 90 degrees therefore becomes -90 * 16, and the
  // sweep of -11 becomes a span of 11 * 16 in Qt's direction.
  const ArcGeometry arc = ArcSegmentGeometry(106, 106, 99, 90, -11);
  EXPECT_EQ(arc.box, Area(7, 7, 205, 205));
  EXPECT_EQ(arc.startAngle, -90 * 16);
  EXPECT_EQ(arc.spanAngle, 11 * 16);
  // Counterclockwise from start to start + sweep: a positive sweep is the long way.
  EXPECT_EQ(ArcSegmentGeometry(0, 0, 10, 0, 11).spanAngle, 349 * 16);
}

TEST_F(Dials, RadialTextIsCentredOnItsCircleTopsOutward) {
  const QSize extent(30, 20);
  struct Case {
    int angle;
    int rotation;
  };
  for (const Case& c :
       {Case{-90, 0}, Case{0, 90}, Case{135, 225}, Case{270, 360}, Case{404, 494}}) {
    SCOPED_TRACE(c.angle);
    EXPECT_EQ(RadialTextRotation(c.angle), c.rotation);
    const QPoint origin = RadialTextOrigin(106, 106, 69, c.angle, extent);
    QTransform placed;
    placed.translate(origin.x(), origin.y());
    placed.rotate(RadialTextRotation(c.angle));
    const QPointF centre = placed.map(QPointF(15, 10));
    const QPoint expected = RadialPoint(106, 106, 69, c.angle);
    EXPECT_NEAR(centre.x(), expected.x(), 1.5);
    EXPECT_NEAR(centre.y(), expected.y(), 1.5);
    // The text's top edge is farther from the centre than its baseline.
    const QPointF top = placed.map(QPointF(15, 0));
    // Half the text height is 10 pixels, so an outward-facing top lies more than 5 pixels beyond
    // the circle.
    EXPECT_GT(std::hypot(top.x() - 106, top.y() - 106), 69 + 5);
  }
  // Radius 0 at the top: centred, one pixel high as the short degree factor
  // leaves sin(-90) a hair above -1.
  EXPECT_EQ(RadialTextOrigin(106, 155, 0, -90, extent), QPoint(91, 144));
}

TEST_F(Dials, TextHeightIsTheCellHeight) {
  for (int height : {19, 23, 24, 39}) {
    // The font is sized so that its line height, not its point size, matches the cell to within a
    // pixel.
    const QFont font = RadialTextFont(height);
    EXPECT_TRUE(font.bold());
    EXPECT_NEAR(QFontMetrics(font).height(), height, 1) << height;
  }
  EXPECT_EQ(RadialTextFont(0).pixelSize(), -1);  // the default size
}

// Bit 0 of DialFlags shows recorded values, read at index Count - 1, and otherwise the values are
// 0. Bit 4 shows the voltage set point in place of the current one. The absent one reads as
// kNoSetPoint. 0xFE sets bit 4 but not bit 0.
TEST_F(Dials, ReadingsFollowTheFlags) {
  channel.Count = 3;
  channel.Current[2] = 2.345;
  channel.Voltage[2] = 12.6;
  channel.Current[3] = 9;  // live values beyond Count are not shown
  channel.CurrentSetPoint = 1.5f;
  channel.VoltageSetPoint = 14.4f;
  struct Case {
    uint8_t flags;
    int count;
    double current, voltage, currentSetPoint, voltageSetPoint;
  };
  const Case cases[] = {
      {0x00, 3, 0, 0, 1.5, kNoSetPoint},  {0x01, 3, 2.345, 12.6, 1.5, kNoSetPoint},
      {0x01, 0, 0, 0, 1.5, kNoSetPoint},  // no sample recorded yet
      {0x10, 3, 0, 0, kNoSetPoint, 14.4}, {0x11, 3, 2.345, 12.6, kNoSetPoint, 14.4},
      {0xFE, 3, 0, 0, kNoSetPoint, 14.4},  // only bits 0 and 4 count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.flags) << " count " << c.count);
    channel.DialFlags = c.flags;
    channel.Count = c.count;
    const DialReading current = ReadDial(channel, kCurrentDial);
    const DialReading voltage = ReadDial(channel, kVoltageDial);
    EXPECT_DOUBLE_EQ(current.value, c.current);
    EXPECT_DOUBLE_EQ(voltage.value, c.voltage);
    EXPECT_NEAR(current.setPoint, c.currentSetPoint, 1e-6);
    EXPECT_NEAR(voltage.setPoint, c.voltageSetPoint, 1e-6);
  }
  // Any kind other than kCurrentDial reads as the voltmeter with letter "V" and a full scale of
  // 30.
  EXPECT_EQ(ReadDial(channel, kCurrentDial).letter, "A");
  EXPECT_EQ(ReadDial(channel, 7).letter, "V");  // any other kind is the voltmeter
  EXPECT_EQ(ReadDial(channel, 7).fullScale, 30);
}

TEST_F(Dials, TheWindowShowsTheNewestSampleOrElseTheLiveElement) {
  channel.Count = 3;
  channel.Current[2] = 2.345;  // newest recorded sample
  channel.Current[3] = 0.75;   // live values of an idle channel
  channel.Voltage[3] = 8.25;
  channel.CurrentSetPoint = static_cast<float>(kNoSetPoint);
  channel.DialFlags = kDialShowsSample;  // recording
  // While a recording is shown, the value comes from index Count - 1. While the channel is idle,
  // it comes from the element at index Count.
  EXPECT_DOUBLE_EQ(LiveDialReading(channel, kCurrentDial).value, 2.345);
  channel.DialFlags = 0;  // idle
  EXPECT_DOUBLE_EQ(LiveDialReading(channel, kCurrentDial).value, 0.75);
  EXPECT_DOUBLE_EQ(LiveDialReading(channel, kVoltageDial).value, 8.25);
  EXPECT_EQ(LiveDialReading(channel, kCurrentDial).setPoint, kNoSetPoint);
  // Idle with Count at capacity would point past the series, so the last element is read instead.
  channel.Count = kSeriesCapacity;  // never past the series
  channel.Current[kSeriesCapacity - 1] = 1.25;
  EXPECT_DOUBLE_EQ(LiveDialReading(channel, kCurrentDial).value, 1.25);
}

// ReadDial also stops at the last element when Count runs past the series.
TEST_F(Dials, ACountPastTheSeriesShowsItsLastElement) {
  channel.DialFlags = kDialShowsSample;
  channel.Count = kSeriesCapacity + 5;
  channel.Voltage[kSeriesCapacity - 1] = 7.5;
  EXPECT_DOUBLE_EQ(ReadDial(channel, kVoltageDial).value, 7.5);
}

TEST_F(Dials, ReadoutTexts) {
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  // Values always carry two decimals in the default locale, so -1.234 rounds to "-1,23".
  EXPECT_EQ(ValueText(0), "0,00");
  EXPECT_EQ(ValueText(6), "6,00");
  EXPECT_EQ(ValueText(-1.234), "-1,23");
  EXPECT_EQ(SetPointText(2.5), "2,50");
  EXPECT_EQ(SetPointText(0), "0,00");
  // Below zero, absent included, it is the literal with a full stop.
  EXPECT_EQ(SetPointText(-0.5), "0.00");
  EXPECT_EQ(SetPointText(kNoSetPoint), "0.00");
}

// A dial's panel turns yellow while its set point is shown. For the current dial a set point
// counts as present unless it is -1, so 0 and -0.5 both count. Bit 4 moves the set point, and with
// it the yellow panel, to the voltage dial. With height 300 the band below the dials is painted in
// the button face colour.
TEST_F(Dials, PanelColoursFollowTheSetPoint) {
  const DialGeometry current = DialGeometryFor({426, 300}, kCurrentDial);
  const DialGeometry voltage = DialGeometryFor({426, 300}, kVoltageDial);
  struct Case {
    uint8_t flags;
    float currentSetPoint;
    QColor currentPanel, voltagePanel;
  };
  const Case cases[] = {
      {0x00, 0, yellow, dialFace},      // the start values
      {0x00, -0.5f, yellow, dialFace},  // present though negative
      {0x00, -1, dialFace, dialFace},   // -1 means absent
      {0x10, 0, dialFace, yellow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.flags) << " " << c.currentSetPoint);
    channel.DialFlags = c.flags;
    channel.CurrentSetPoint = c.currentSetPoint;
    const QImage image = RenderDials({426, 300}, {426, 300});
    EXPECT_EQ(PixelAt(image, PanelPoint(current)), c.currentPanel);
    EXPECT_EQ(PixelAt(image, PanelPoint(voltage)), c.voltagePanel);
    EXPECT_EQ(PixelAt(image, {200, 280}), ButtonFaceColour());
  }
}

TEST_F(Dials, TheBandIsLeftAloneWhenTheWindowIsNotTaller) {
  // The image is taller and one column wider than the client, but the client has no band, so
  // everything below row 213 and column 426 must stay magenta.
  const QImage image = RenderDials({427, 213}, {427, 260});
  EXPECT_EQ(PixelAt(image, {200, 240}), kUnpainted);
  EXPECT_EQ(PixelAt(image, {426, 100}), kUnpainted);  // the last column of an odd width
}

// Colour of the needle pixel halfway between hub and readout along an angle.
QColor NeedleColour(const QImage& image, const DialGeometry& g, double degrees) {
  // Half of r along the angle lies on the needle between its hub and the readout.
  return PixelAt(image, RadialPoint(g.cx, g.cy, g.r * 0.45, degrees));
}

TEST_F(Dials, TheSetPointNeedleLiesOnTheValueNeedle) {
  const DialGeometry current = DialGeometryFor({426, 213}, kCurrentDial);
  const DialGeometry voltage = DialGeometryFor({426, 213}, kVoltageDial);
  // Start values: both at 135 degrees; only the ammeter has a set point.
  QImage image = RenderDials({426, 213}, {426, 213});
  EXPECT_EQ(NeedleColour(image, current, 135), blue);
  EXPECT_EQ(NeedleColour(image, voltage, 135), red);

  // Now the current value is at full scale, 405 degrees, and its set point is hidden, so no blue
  // remains at 135. The voltage set point of 15 sits at 135 + 15 * 9 = 270 degrees. The reading of
  // -1 goes below zero to 126 degrees without being clamped.
  channel.DialFlags = kDialShowsSample | kDialVoltageSetPoint;
  channel.Count = 1;
  channel.Current[0] = 5;   // end of scale
  channel.Voltage[0] = -1;  // a real reading, not an absent one
  channel.VoltageSetPoint = 15;
  image = RenderDials({426, 213}, {426, 213});
  EXPECT_EQ(NeedleColour(image, current, 405), red);
  EXPECT_NE(NeedleColour(image, current, 135), blue);
  EXPECT_EQ(NeedleColour(image, voltage, 270), blue);
  EXPECT_EQ(NeedleColour(image, voltage, -1 * 9 + 135), red);
}

// Whether the area holds a pixel of the colour.
bool Holds(const QImage& image, const QRect& area, const QColor& colour) {
  // Both edges of the area are included.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) == colour)
        return true;
    }
  }
  return false;
}

TEST_F(Dials, ReadoutShowsValueInRedAboveSetPointInBlue) {
  const DialGeometry g = DialGeometryFor({426, 213}, kCurrentDial);
  const QImage image = RenderDials({426, 213}, {426, 213});
  const QRect inside = g.readoutWindow;
  // The line halfway between the two text centres splits the window into the value's half and the
  // set point's half.
  const int middle = (g.valueTextCentre.y() + g.setPointTextCentre.y()) / 2;
  const QRect upper(inside.left(), inside.top(), inside.width(), middle - inside.top());
  const QRect lower(inside.left(), middle, inside.width(), inside.bottom() - middle);
  EXPECT_TRUE(Holds(image, upper, red));
  EXPECT_FALSE(Holds(image, upper, blue));
  EXPECT_TRUE(Holds(image, lower, blue));
  EXPECT_FALSE(Holds(image, lower, red));
  // The border is blue all round.
  EXPECT_EQ(image.pixelColor(g.readoutBorder.topLeft()), blue);
  EXPECT_EQ(image.pixelColor(g.readoutBorder.bottomRight()), blue);
  EXPECT_EQ(image.pixelColor(g.readoutWindow.bottomRight() + QPoint(1, 1)), blue);
}

}  // namespace
