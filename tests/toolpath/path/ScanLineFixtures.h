#pragma once

// Hand-made regions and a small horizontal scan-line clipper for the linking tests.

#include <toolpath/path/ScanLineLinking.h>

#include <glm/vec2.hpp>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace linkfixture {

using Ring = std::vector<glm::dvec2>;

inline Ring square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

struct Raster
{
    toolpath::ScanLines lines;
    toolpath::ScanLineEdges edges; // edge number across all rings, in ring order
};

// Horizontal lines y = y0 + i * spacing for i < count, cut by the rings (even-odd), crossing
// points in increasing x. Lines must not pass through a vertex.
inline Raster rasterize(const std::vector<Ring> &rings, double y0, double spacing, int count)
{
    Raster raster;
    for (int i = 0; i < count; ++i) {
        const double y = y0 + i * spacing;
        std::vector<std::pair<double, std::int32_t>> hits;
        std::int32_t edge = 0;
        for (const Ring &ring : rings) {
            for (std::size_t j = 0; j < ring.size(); ++j, ++edge) {
                const glm::dvec2 &a = ring[j];
                const glm::dvec2 &b = ring[(j + 1) % ring.size()];
                if ((a.y <= y) != (b.y <= y))
                    hits.emplace_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), edge);
            }
        }
        if (hits.size() < 2)
            continue;
        std::sort(hits.begin(), hits.end());
        toolpath::ScanLine line;
        std::vector<std::int32_t> ids;
        for (const auto &hit : hits) {
            line.emplace_back(hit.first, y);
            ids.push_back(hit.second);
        }
        raster.lines.push_back(std::move(line));
        raster.edges.push_back(std::move(ids));
    }
    return raster;
}

} // namespace linkfixture
