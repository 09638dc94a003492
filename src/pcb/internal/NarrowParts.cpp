#include "internal/NarrowParts.h"

#include "PcbGapGeometry.h"

#include <geometry/Clipper.h>

#include <cmath>
#include <vector>

namespace pcbisolation {

Clip::PathsD withoutNarrowParts(const Clip::PathsD &region, double toolDiameter)
{
    if (!(toolDiameter > 0.0) || region.size() < 2)
        return region;
    const std::size_t n = region.size();
    std::vector<PcbBounds> boxes(n);
    std::vector<double> areas(n);
    // The largest ring is an outer one: it lies inside no other.
    std::size_t largest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        boxes[i] = PcbBounds::of(region[i]);
        areas[i] = Clip::Area(region[i]);
        if (std::fabs(areas[i]) > std::fabs(areas[largest]))
            largest = i;
    }
    const bool outerPositive = areas[largest] > 0.0;
    Clip::PathsD narrow;
    std::vector<std::size_t> narrowRing;
    for (std::size_t i = 0; i < n; ++i) {
        const PcbBounds &b = boxes[i];
        if (areas[i] != 0.0 && (areas[i] > 0.0) == outerPositive &&
            std::min(b.maxX - b.minX, b.maxY - b.minY) < toolDiameter) {
            narrow.push_back(region[i]);
            narrowRing.push_back(i);
        }
    }
    if (narrow.empty())
        return region;
    // A narrow ring with another ring's box inside its own is kept with what it holds: only
    // parts known to hold nothing else are left out.
    std::vector<char> drop(narrow.size(), 1);
    const PathBoundsIndex index(narrow);
    for (std::size_t j = 0; j < n; ++j) {
        if (region[j].empty())
            continue;
        const PcbBounds &inner = boxes[j];
        for (const std::size_t k : index.containing(region[j].front())) {
            const PcbBounds &outer = boxes[narrowRing[k]];
            if (narrowRing[k] != j && inner.minX >= outer.minX && inner.maxX <= outer.maxX &&
                inner.minY >= outer.minY && inner.maxY <= outer.maxY)
                drop[k] = 0;
        }
    }
    std::vector<char> left(n, 0);
    for (std::size_t k = 0; k < narrow.size(); ++k)
        left[narrowRing[k]] = drop[k];
    Clip::PathsD kept;
    kept.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!left[i])
            kept.push_back(region[i]);
    return kept;
}

} // namespace pcbisolation
