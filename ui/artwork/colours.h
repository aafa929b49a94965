/*
 * Converts the shared palette's Rgb values to QColor for drawing.
 */
#pragma once

#include <QColor>

#include "common/palette.h"

inline QColor ToQColor(qv::Rgb colour) {
  return QColor(colour.red, colour.green, colour.blue);
}
