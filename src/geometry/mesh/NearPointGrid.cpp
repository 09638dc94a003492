/*
 * Looks points up in a hash grid whose cells are one tolerance wide, so points within tolerance of
 * each other lie in the same or adjoining cells. idOf asks find first and makes a key only when
 * nothing is near. An id is an index into m_keys, and the cells hold these ids, so keys are only
 * ever appended.
 */
#include "NearPointGrid.h"

#include <cmath>
#include <cstring>

namespace {

// Beyond this a cell number and its neighbours could leave int64.
constexpr double kLargestCell = 1e15;

} // namespace

NearPointGrid::NearPointGrid(double tolerance, bool exactZ)
    : m_tolerance(tolerance), m_inverse(1.0 / tolerance), m_exactZ(exactZ)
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

bool NearPointGrid::cellOf(const glm::vec3 &p, Cell &cell) const
{
    std::int64_t n[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(p[axis]))
            return false;
        if (axis == 2 && m_exactZ) {
            // The bit pattern of z is its cell; -0 and 0 are equal, so fold them.
            const float z = p.z == 0.0f ? 0.0f : p.z;
            std::uint32_t bits = 0;
            std::memcpy(&bits, &z, sizeof bits);
            n[2] = bits;
            continue;
        }
        // Floor, not truncation, keeps the cells equally wide across zero: with tolerance 0.001,
        // 0.0005 falls in cell 0 and -0.0005 in cell -1, where truncation would put both in 0.
        const double q = std::floor(static_cast<double>(p[axis]) * m_inverse);
        if (!(std::fabs(q) < kLargestCell))
            return false;
        n[axis] = static_cast<std::int64_t>(q);
    }
    cell = Cell{n[0], n[1], n[2]};
    return true;
}

std::int64_t NearPointGrid::find(const glm::vec3 &p) const
{
    Cell c{};
    if (!cellOf(p, c))
        return -1;
    // With exactZ the z cell is a bit pattern, and an equal z has the same one, so 9 cells are
    // enough.
    const std::int64_t zReach = m_exactZ ? 0 : 1;
    std::int64_t best = -1;
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dz = -zReach; dz <= zReach; ++dz) {
                const auto it = m_cells.find(Cell{c.x + dx, c.y + dy, c.z + dz});
                if (it == m_cells.end())
                    continue;
                for (const std::uint32_t id : it->second) {
                    const glm::vec3 &k = m_keys[id];
                    // Differences in float, compared in double: the same test
                    // the tolerant ordering of points made.
                    const bool near = std::fabs(static_cast<double>(k.x - p.x)) <= m_tolerance &&
                                      std::fabs(static_cast<double>(k.y - p.y)) <= m_tolerance &&
                                      (m_exactZ ? k.z == p.z
                                                : std::fabs(static_cast<double>(k.z - p.z)) <=
                                                      m_tolerance);
                    // Cells are visited by place, not by age, so the search goes on after a hit to
                    // find the lowest id.
                    if (near && (best < 0 || id < best))
                        best = id;
                }
            }
    return best;
}

std::uint32_t NearPointGrid::idOf(const glm::vec3 &p)
{
    const std::int64_t found = find(p);
    // A joining point leaves no key of its own: with tolerance 0.001, x = 0, 0.0008, 0.0016 get
    // ids 0, 0, 1, since the third is measured against 0.
    if (found >= 0)
        return static_cast<std::uint32_t>(found);
    const auto id = static_cast<std::uint32_t>(m_keys.size());
    m_keys.push_back(p);
    Cell c{};
    // A point without a cell keeps its id and key but enters no cell, so find does not return it.
    if (cellOf(p, c))
        m_cells[c].push_back(id);
    return id;
}
