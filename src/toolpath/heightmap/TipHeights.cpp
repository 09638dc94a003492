/*
 * Lifts tool passes so that their points do not lie below the heights stored in a grid. The lookup
 * turns XY into grid coordinates, and both overloads of the lifting function query it for the
 * given points and for points added between them.
 */
#include "internal/TipHeights.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace fbvh {

TipHeights::TipHeights(const HeightGrid &grid, float cell) : tips(grid), cellSize(cell)
{
    if (grid.width() > 0 && grid.height() > 0)
        origin = glm::vec2(grid.cellAt(0, 0));
}

// An empty grid or a position that is not finite gives a value so low that the callers' max leaves
// their height as it is.
float TipHeights::at(float x, float y) const
{
    if (tips.width() == 0 || tips.height() == 0)
        return -3.4e38f;
    const float fx = (x - origin.x) / cellSize, fy = (y - origin.y) / cellSize;
    if (!std::isfinite(fx) || !std::isfinite(fy))
        return -3.4e38f;
    // Without this case a sample of height 5 beside one of 8 would be reported as 8.
    if (fx == std::round(fx) && fy == std::round(fy) && fx >= 0 && fy >= 0 &&
        fx < float(tips.width()) && fy < float(tips.height()))
        return tips.cellAt(int(fx), int(fy)).z; // on a sample: its own height
    // Between samples the highest of the four corners counts: 2.4, 1.7 looks at columns 2 and 3
    // and rows 1 and 2. Positions outside are clamped to the border.
    const int c0 = std::clamp(int(std::floor(fx)), 0, tips.width() - 1);
    const int r0 = std::clamp(int(std::floor(fy)), 0, tips.height() - 1);
    const int c1 = std::min(c0 + 1, tips.width() - 1);
    const int r1 = std::min(r0 + 1, tips.height() - 1);
    return std::max({tips.cellAt(c0, r0).z, tips.cellAt(c1, r0).z, tips.cellAt(c0, r1).z,
                     tips.cellAt(c1, r1).z});
}

std::vector<glm::vec3> keepAboveTips(const std::vector<glm::vec3> &pass, const TipHeights &tips,
                                     float cellSize)
{
    std::vector<glm::vec3> kept;
    kept.reserve(pass.size());
    for (std::size_t i = 0; i < pass.size(); ++i) {
        glm::vec3 p = pass[i];
        p.z = std::max(p.z, tips.at(p.x, p.y));
        if (i > 0) {
            // The start point has already been lifted, so the added points run between lifted
            // heights and are then lifted themselves.
            const glm::vec3 a = kept.back();
            const float length = glm::distance(glm::vec2(a), glm::vec2(p));
            // Measured in XY only. A length of 3.5 with cell size 1 gives 3 pieces and so 2 added
            // points; below two cells nothing is added. The cap applies before the conversion to
            // int.
            const int pieces = int(std::min(1e6f, std::floor(length / cellSize)));
            for (int k = 1; k < pieces; ++k) {
                const float f = float(k) / float(pieces);
                glm::vec3 q = a + (p - a) * f;
                q.z = std::max(q.z, tips.at(q.x, q.y));
                kept.push_back(q);
            }
        }
        kept.push_back(p);
    }
    return kept;
}

// Works like the vec3 overload, and keeps w on the given points.
std::vector<glm::vec4> keepAboveTips(const std::vector<glm::vec4> &pass, const TipHeights &tips,
                                     float cellSize)
{
    std::vector<glm::vec4> kept;
    kept.reserve(pass.size());
    for (std::size_t i = 0; i < pass.size(); ++i) {
        glm::vec4 p = pass[i];
        p.z = std::max(p.z, tips.at(p.x, p.y));
        if (i > 0) {
            const glm::vec3 a(kept.back());
            const float length = glm::distance(glm::vec2(a), glm::vec2(p));
            const int pieces = int(std::min(1e6f, std::floor(length / cellSize)));
            for (int k = 1; k < pieces; ++k) {
                const float f = float(k) / float(pieces);
                glm::vec3 q = a + (glm::vec3(p) - a) * f;
                q.z = std::max(q.z, tips.at(q.x, q.y));
                // Added points take w from the point they lead to.
                kept.emplace_back(q, p.w);
            }
        }
        kept.push_back(p);
    }
    return kept;
}

} // namespace fbvh
