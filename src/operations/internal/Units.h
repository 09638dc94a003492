#pragma once

// Millimetres in an inch: line intervals and lines per inch are one setting.
inline constexpr double kMmPerInch = 25.4;
