#pragma once

// Orientation, rounding and ring box helpers shared by the region service's sources.

#include "../Clipper.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// A ring's bounding box, and whether all its points are finite.
struct RingBox
{
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    bool finite = true;
};

// The box of a ring without points: its least corner beyond its greatest, it meets no box.
constexpr RingBox kNoRingBox{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::lowest(),
                             std::numeric_limits<double>::lowest(), true};

// A box whose least corner lies beyond its greatest: an empty ring's, which meets nothing.
inline bool emptyBox(const RingBox &b)
{
    return b.minX > b.maxX || b.minY > b.maxY;
}

// kNoRingBox for a ring without points.
inline RingBox ringBox(const Clip::PathD &ring)
{
    if (ring.empty())
        return kNoRingBox;
    RingBox box{ring.front().x, ring.front().y, ring.front().x, ring.front().y, true};
    for (const Clip::PointD &p : ring) {
        box.minX = std::min(box.minX, p.x);
        box.maxX = std::max(box.maxX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxY = std::max(box.maxY, p.y);
        box.finite = box.finite && std::isfinite(p.x) && std::isfinite(p.y);
    }
    return box;
}

// Boxes that do not even touch: every vertex of each ring lies outside the other.
inline bool boxesApart(const RingBox &a, const RingBox &b)
{
    return a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY;
}

} // namespace Utility::Internal
