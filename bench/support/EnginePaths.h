#pragma once

// Our rings on the clipping engine's integer grid, for the references the benches run it as.

#include <geometry/ClipTypes.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <utility>

namespace benchengine {

// Each point times scale, rounded half away from zero as the adapter rounds.
inline ClipperLib::Paths enginePaths(const Clip::PathsD &set, double scale)
{
    ClipperLib::Paths out;
    out.reserve(set.size());
    for (const Clip::PathD &ring : set) {
        ClipperLib::Path path;
        path.reserve(ring.size());
        for (const Clip::PointD &p : ring)
            path.push_back({ClipperLib::cInt(std::llround(p.x * scale)),
                            ClipperLib::cInt(std::llround(p.y * scale))});
        out.push_back(std::move(path));
    }
    return out;
}

} // namespace benchengine
