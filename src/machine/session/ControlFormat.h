#pragma once

#include <string>

// Number texts of the controller modules' command lines and log lines.
namespace fenrik::machine::control {

// printf "%f": six decimals.
std::string fixed6(double value);
// Fixed-point with the given decimals, never exponent notation.
std::string fixedPoint(double value, int decimals);
// Four decimals, then trailing zeros and a trailing point removed: 2.5, 3, -0.
std::string formatCoordinate(double value);

} // namespace fenrik::machine::control
