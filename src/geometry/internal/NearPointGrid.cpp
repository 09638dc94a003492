/*
 * Gives a point the id of an earlier kept point within tolerance on each axis, or else the next
 * new id, counted from 0. idOf asks find first and stores the point only when nothing is near.
 * Stored keys never move, so nearness does not chain: with tolerance 0.1, x = 0, 0.08, 0.16 get
 * ids 0, 0, 1.
 */
#include "NearPointGrid.h"

#include <cmath>

// Cells are one tolerance wide, so tolerance must be above zero.
NearPointGrid::NearPointGrid(double tolerance) : m_tolerance(tolerance), m_inverse(1.0 / tolerance)
{
}

std::size_t NearPointGrid::CellHash::operator()(const Cell &c) const
{
    auto mix = [](std::uint64_t h, std::int64_t v) {
        h ^= static_cast<std::uint64_t>(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h;
    };
    return static_cast<std::size_t>(mix(mix(mix(0, c.x), c.y), c.z));
}

NearPointGrid::Cell NearPointGrid::cellOf(const glm::vec3 &p) const
{
    // Floor keeps cells equally wide across zero; truncation would merge -0.5 and 0.5 into cell 0.
    return Cell{static_cast<std::int64_t>(std::floor(static_cast<double>(p.x) * m_inverse)),
                static_cast<std::int64_t>(std::floor(static_cast<double>(p.y) * m_inverse)),
                static_cast<std::int64_t>(std::floor(static_cast<double>(p.z) * m_inverse))};
}

std::int64_t NearPointGrid::find(const glm::vec3 &p) const
{
    const Cell c = cellOf(p);
    std::int64_t best = -1;
    // A key within one tolerance lies at most one cell away per axis.
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dz = -1; dz <= 1; ++dz) {
                const auto it = m_cells.find(Cell{c.x + dx, c.y + dy, c.z + dz});
                if (it == m_cells.end())
                    continue;
                for (const std::uint32_t id : it->second) {
                    const glm::vec3 &k = m_keys[id];
                    // Differences in float, compared in double: the same test
                    // the tolerant ordering of points made.
                    const bool near = std::fabs(static_cast<double>(k.x - p.x)) <= m_tolerance &&
                                      std::fabs(static_cast<double>(k.y - p.y)) <= m_tolerance &&
                                      std::fabs(static_cast<double>(k.z - p.z)) <= m_tolerance;
                    // The lowest id wins, whatever order the cells are visited in.
                    if (near && (best < 0 || id < best))
                        best = id;
                }
            }
    return best;
}

std::uint32_t NearPointGrid::idOf(const glm::vec3 &p)
{
    const std::int64_t found = find(p);
    if (found >= 0)
        return static_cast<std::uint32_t>(found);
    // Taken before the push, so the id is the key's index in m_keys.
    const auto id = static_cast<std::uint32_t>(m_keys.size());
    m_keys.push_back(p);
    m_cells[cellOf(p)].push_back(id);
    return id;
}
