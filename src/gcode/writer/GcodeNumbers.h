#pragma once

#include "ToolpathGeometry.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace toolpath {
struct PathGenParams;
}

namespace gcode {

// Hundredths rounding of coordinates, angles and powers: the product with 100 is narrowed to
// float before roundf, so 2.675f gives 2.68. Halves round away from zero.
double roundHundredths(double value);
// The same all in single precision.
float roundHundredthsSingle(float value);
// The same all in double precision.
double roundHundredthsDouble(double value);

// The leading number of text as std::stod reads it (blanks skipped, rest ignored), but always
// with a decimal point. Throws std::invalid_argument("invalid stod argument") or
// std::out_of_range("stod argument out of range").
double textToDouble(const std::string &text);

// The value of the first separator-delimited piece of line that contains key, with every key
// removed; 0 and found false when no piece has it. Conversion errors as textToDouble.
double readWordValue(const std::string &line, char separator, const std::string &key,
                     bool &found);
double readWordValueOr(const std::string &line, char separator, const std::string &key,
                       double fallback);

// scale x value with six decimals, cut (not rounded) after the second.
std::string formatCoordinate(double value, unsigned scale);
// Decimal digits of n, 0 to 9999.
std::string formatSmallInteger(unsigned n);

// Appends one raster point line: power 0 a rapid at S0, otherwise a burning point whose first
// line after a rapid opens with "G1 ". Keeps one process-wide flag: calls must not overlap.
void writeRasterPoint(std::string &out, double x, double y, int power);

// A closed outline program through the polylines' points (x and the third coordinate as Y).
// Keeps a process-wide last point across calls: calls must not overlap.
std::string writeLaserOutlineProgram(const std::vector<std::vector<glm::vec3>> &polylines);

// A program of the point pairs of geometry, rapid where the colour is near (1, 1, 0). Throws
// std::out_of_range on an odd point count or a short colour list.
std::string writeMarkedPointProgram(const ToolpathGeometry &geometry,
                                    const toolpath::PathGenParams &params);

} // namespace gcode
