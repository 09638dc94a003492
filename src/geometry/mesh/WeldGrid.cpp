/*
 * Gives points that nearly coincide one shared id by hashing them into cells one tolerance wide.
 * findOrAdd turns a point into a cell key, compares it with the points stored in that cell and its
 * neighbours, and stores it only when none is close.
 */
#include "WeldGrid.h"

#include <cmath>
#include <cstring>

namespace geometry {

namespace {

// Past this many cells an int64 cell number could overflow its neighbours; such points stay
// alone.
constexpr double kLargestCell = 1e15;

} // namespace

WeldGrid::WeldGrid(float tolerance, bool weldZ) : m_tolerance(tolerance), m_weldZ(weldZ) {}

std::size_t WeldGrid::KeyHash::operator()(const Key &k) const
{
    std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

bool WeldGrid::keyOf(const glm::vec3 &p, Key &key) const
{
    std::int64_t cell[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(p[axis]))
            return false;
        if (axis == 2 && !m_weldZ) {
            // Exact z: the bit pattern is the key (0 and -0 compare equal, so fold them).
            const float z = p.z == 0.0f ? 0.0f : p.z;
            std::uint32_t bits = 0;
            std::memcpy(&bits, &z, sizeof bits);
            cell[2] = bits;
            continue;
        }
        // floor keeps cells equally wide across zero: with tolerance 0.1, 0.25 falls in cell 2 and
        // -0.05 in cell -1.
        const double q = std::floor(static_cast<double>(p[axis]) / m_tolerance);
        // Written as a negation so that a NaN quotient, as from 0 / 0, is refused too.
        if (!(std::abs(q) < kLargestCell))
            return false;
        cell[axis] = static_cast<std::int64_t>(q);
    }
    key = Key{cell[0], cell[1], cell[2]};
    return true;
}

bool WeldGrid::close(const glm::vec3 &a, const glm::vec3 &b) const
{
    return std::abs(a.x - b.x) < m_tolerance && std::abs(a.y - b.y) < m_tolerance &&
           (m_weldZ ? std::abs(a.z - b.z) < m_tolerance : a.z == b.z);
}

// Ids must rise from call to call, as the smallest close id is taken for the earliest. A welded
// point is not stored, so chains do not creep: with tolerance 1, x = 0, 0.8 and 1.6 under ids 0, 1
// and 2 return 0, 0 and 2.
std::size_t WeldGrid::findOrAdd(const glm::vec3 &p, std::size_t id)
{
    Key key{};
    if (!keyOf(p, key))
        return id;
    bool found = false;
    std::size_t best = 0;
    const int zReach = m_weldZ ? 1 : 0;
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dz = -zReach; dz <= zReach; ++dz) {
                const auto cell = m_cells.find(Key{key.x + dx, key.y + dy, key.z + dz});
                if (cell == m_cells.end())
                    continue;
                for (const auto &entry : cell->second)
                    if (close(entry.first, p) && (!found || entry.second < best)) {
                        best = entry.second;
                        found = true;
                    }
            }
    if (found)
        return best;
    m_cells[key].emplace_back(p, id);
    return id;
}

} // namespace geometry
