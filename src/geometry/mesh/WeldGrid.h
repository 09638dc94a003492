#pragma once

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace geometry {

// Welds points that lie within a tolerance of each other on every welded axis, keyed by
// quantised coordinates so lookups stay well defined: a tolerance comparator in an ordered map
// is not a strict weak order. A point joins the earliest added point it is close to; cells are
// one tolerance wide and a lookup checks the neighbouring cells too. z is welded with the same
// tolerance or, when weldZ is false, only when exactly equal. Points with a coordinate that is
// not finite or too large to quantise never weld. One grid per thread.
class WeldGrid
{
public:
    WeldGrid(float tolerance, bool weldZ);

    // The id of the earliest added point within tolerance of p, or id after adding p under it.
    std::size_t findOrAdd(const glm::vec3 &p, std::size_t id);

private:
    struct Key
    {
        std::int64_t x, y, z;
        bool operator==(const Key &o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &k) const;
    };
    bool keyOf(const glm::vec3 &p, Key &key) const;
    bool close(const glm::vec3 &a, const glm::vec3 &b) const;

    float m_tolerance;
    bool m_weldZ;
    std::unordered_map<Key, std::vector<std::pair<glm::vec3, std::size_t>>, KeyHash> m_cells;
};

} // namespace geometry
