#pragma once

// Orientation and rounding helpers shared by the region service's sources.

#include "Clipper.h"

#include <algorithm>

namespace Utility::Internal {

// Area 0 counts as counter-clockwise, so a degenerate path is reversed only by makeClockwise.
inline void makeCounterClockwise(Clip::PathD &path)
{
    if (Clip::Area(path) < 0.0)
        std::reverse(path.begin(), path.end());
}

inline void makeClockwise(Clip::PathD &path)
{
    if (Clip::Area(path) >= 0.0)
        std::reverse(path.begin(), path.end());
}

// The nearest single-precision value, widened back.
inline double toFloatPrecision(double v) { return static_cast<double>(static_cast<float>(v)); }

} // namespace Utility::Internal
