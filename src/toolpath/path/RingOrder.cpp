/*
 * Orders rings so that each one starts close to where the previous one ended. chainNearestEntry
 * collects the entry and exit point of every ring, and nearestEntryChain returns a permutation
 * that starts at ring 0 and repeatedly takes the nearest unused entry. Unused entries sit in grid
 * cells and are removed once chosen. The choice is greedy: each hop is the shortest available at
 * that step, which does not make the total travel minimal.
 */
#include "RingOrder.h"

#include "../ToolpathError.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace toolpath {

// The entries sit in a grid of cells searched outwards from the exit, so the chain costs about
// one cell walk per ring instead of a scan of every remaining ring.
std::vector<std::size_t> nearestEntryChain(const std::vector<glm::dvec2> &entry,
                                           const std::vector<glm::dvec2> &exits)
{
    const std::size_t count = entry.size();
    if (count == 0)
        return {};
    if (exits.size() != count)
        throw ToolpathArgumentError("nearest entry chain: one exit per entry");
    // The box covers the entries only; exits may lie outside it.
    glm::dvec2 lo(std::numeric_limits<double>::max());
    glm::dvec2 hi(std::numeric_limits<double>::lowest());
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(entry[i].x) || !std::isfinite(entry[i].y) ||
            !std::isfinite(exits[i].x) || !std::isfinite(exits[i].y))
            throw ToolpathError("nearest entry chain: a point that is not finite");
        lo = glm::min(lo, entry[i]);
        hi = glm::max(hi, entry[i]);
    }
    // Square cells, about one entry each along the longer side of the box.
    const auto side = std::size_t(std::ceil(std::sqrt(double(count))));
    // The floor keeps the cell size above zero when all entries coincide. Nine entries over a 30
    // by 10 box give side 3 and cell 10, hence nx = 3 and ny = 2.
    const double cell = std::max(std::max(hi.x - lo.x, hi.y - lo.y) / double(side), 1e-12);
    const std::size_t nx = std::min(side, std::size_t((hi.x - lo.x) / cell) + 1);
    const std::size_t ny = std::min(side, std::size_t((hi.y - lo.y) / cell) + 1);
    auto cellOf = [&](const glm::dvec2 &p) {
        // Negative offsets are raised to 0 before the cast, since converting a negative double to
        // an unsigned type is undefined. The min puts a point on the upper edge of the box into
        // the last cell.
        const auto cx = std::min(nx - 1, std::size_t(std::max(0.0, (p.x - lo.x) / cell)));
        const auto cy = std::min(ny - 1, std::size_t(std::max(0.0, (p.y - lo.y) / cell)));
        return std::pair<std::size_t, std::size_t>(cx, cy);
    };
    std::vector<std::vector<std::size_t>> cells(nx * ny);
    // Entry 0 is left out of the grid because it already opens the chain.
    for (std::size_t i = 1; i < count; ++i) {
        const auto [cx, cy] = cellOf(entry[i]);
        cells[cy * nx + cx].push_back(i);
    }
    std::vector<std::size_t> order{0};
    order.reserve(count);
    std::size_t current = 0;
    for (std::size_t remaining = count - 1; remaining > 0; --remaining) {
        const glm::dvec2 reference = exits[current];
        // Entries lie in the box, so none is nearer than the box point nearest the exit.
        const auto [rx, ry] = cellOf(glm::clamp(reference, lo, hi));
        double best = std::numeric_limits<double>::infinity();
        std::size_t bestIndex = count;
        // The exit may sit right at the border of its cell, so a neighbouring cell can be almost
        // no distance away; hence the bound of ring - 1 cells. max(nx, ny) rings reach the whole
        // grid from any starting cell.
        for (std::size_t ring = 0; ring < std::max(nx, ny); ++ring) {
            // Cells of this square ring lie at least ring - 1 cells from the exit.
            if (ring > 0 && double(ring - 1) * cell > best)
                break;
            // Clipped to the grid, with a test before each subtraction because the indices are
            // unsigned.
            const std::size_t x0 = rx >= ring ? rx - ring : 0;
            const std::size_t y0 = ry >= ring ? ry - ring : 0;
            const std::size_t x1 = std::min(nx - 1, rx + ring);
            const std::size_t y1 = std::min(ny - 1, ry + ring);
            auto visit = [&](std::size_t cx, std::size_t cy) {
                for (std::size_t i : cells[cy * nx + cx]) {
                    const double d = glm::distance(entry[i], reference);
                    // Equal distances go to the lower index, so the result does not depend on the
                    // order of the visits. For the same reason the search stops only when the
                    // bound exceeds best, not when it equals it. Starting bestIndex at count lets
                    // even a distance that overflows to infinity be accepted.
                    if (d < best || (d == best && i < bestIndex)) {
                        best = d;
                        bestIndex = i;
                    }
                }
            };
            // Only the cells on the square ring: its rows when they exist, then its columns.
            const bool top = ry >= ring, bottom = ry + ring < ny;
            const bool left = rx >= ring, right = rx + ring < nx;
            for (std::size_t cx = x0; cx <= x1; ++cx) {
                if (top)
                    visit(cx, ry - ring);
                // At ring 0 both rows are the same cell, so the second visit is skipped.
                if (bottom && ring > 0)
                    visit(cx, ry + ring);
            }
            for (std::size_t cy = y0; cy <= y1; ++cy) {
                // The corner cells were covered by the rows above. The first comparison is written
                // as a sum because ry - ring could wrap below zero.
                if (cy + ring == ry || cy == ry + ring)
                    continue;
                if (left)
                    visit(rx - ring, cy);
                if (right && ring > 0)
                    visit(rx + ring, cy);
            }
        }
        // cellOf gives the same cell as when the entry was filed, so the find succeeds. Erasing
        // the entry is what keeps a ring from being chosen twice.
        const auto [bx, by] = cellOf(entry[bestIndex]);
        std::vector<std::size_t> &bucket = cells[by * nx + bx];
        bucket.erase(std::find(bucket.begin(), bucket.end(), bestIndex));
        order.push_back(bestIndex);
        current = bestIndex;
    }
    return order;
}

void chainNearestEntry(std::vector<polygon> &rings, bool keepDirection)
{
    for (const polygon &ring : rings) {
        if (ring.points.empty())
            throw ToolpathError("offset ring without points");
    }
    const std::size_t count = rings.size();
    // Ring 0 stays first, so one or two rings have only one possible order. The check for empty
    // rings comes earlier and applies to them too.
    if (count < 3)
        return;
    std::vector<glm::dvec2> entries(count);
    std::vector<glm::dvec2> exits(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto &points = rings[i].points;
        // Without keepDirection a ring counts as run backwards: entered at its last point and left
        // at its first. The points themselves are not reversed here.
        entries[i] = keepDirection ? points.front() : points.back();
        exits[i] = keepDirection ? points.back() : points.front();
    }
    const std::vector<std::size_t> order = nearestEntryChain(entries, exits);
    std::vector<polygon> chained;
    chained.reserve(count);
    // order names each index exactly once, so no ring is moved from twice.
    for (std::size_t i : order)
        chained.push_back(std::move(rings[i]));
    rings = std::move(chained);
}

} // namespace toolpath
