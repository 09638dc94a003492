#pragma once

// Rings laid end to end by their vertices, and cut into runs of about as many vertices each
// for passes over them side by side: a board's rings run from three vertices to thousands.

#include <geometry/ClipTypes.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pcbregions {

// The first vertex of each ring counted over all of them, and the count of them all last.
inline std::vector<std::size_t> ringStarts(const Clip::PathsD &rings)
{
    std::vector<std::size_t> starts(rings.size() + 1, 0);
    for (std::size_t r = 0; r < rings.size(); ++r)
        starts[r + 1] = starts[r] + rings[r].size();
    return starts;
}

// The rings cut into `pieces` runs, run k being the rings [cut[k], cut[k + 1]): each run from
// the ring holding its share of the vertices on, of starts as ringStarts gives them.
inline std::vector<std::size_t> ringCuts(const std::vector<std::size_t> &starts, std::size_t pieces)
{
    const std::size_t rings = starts.size() - 1, vertices = starts.back();
    std::vector<std::size_t> cut(pieces + 1, rings);
    for (std::size_t k = 0; k < pieces; ++k)
        cut[k] =
            std::size_t(std::lower_bound(starts.begin(), starts.end() - 1, k * vertices / pieces) -
                        starts.begin());
    return cut;
}

} // namespace pcbregions
