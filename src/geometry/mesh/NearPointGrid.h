#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

// Gives points ids so that a point within tolerance of an earlier key on
// every axis takes that key's id (the lowest such), else a new id in order of
// first appearance. A hash grid of tolerance-sized cells, so each lookup
// looks at 27 cells whatever the cloud's size; unlike an ordered map with a
// tolerant comparison (no strict weak order, since closeness does not chain)
// it never misses a key within reach. With exactZ, z must be equal instead of
// close. A point with a coordinate that is not finite, or too large for a
// cell number, is near nothing and gets an id of its own. Any thread, one
// grid per thread.
class NearPointGrid
{
public:
    explicit NearPointGrid(double tolerance, bool exactZ = false);

    std::uint32_t idOf(const glm::vec3 &p);
    // The id of the key near p, or -1 when there is none; adds nothing.
    std::int64_t find(const glm::vec3 &p) const;
    // The point that made key id.
    const glm::vec3 &key(std::uint32_t id) const { return m_keys[id]; }
    std::size_t size() const { return m_keys.size(); }

private:
    struct Cell
    {
        std::int64_t x, y, z;
        bool operator==(const Cell &o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellHash
    {
        std::size_t operator()(const Cell &c) const;
    };
    bool cellOf(const glm::vec3 &p, Cell &cell) const;

    double m_tolerance;
    double m_inverse;
    bool m_exactZ;
    std::unordered_map<Cell, std::vector<std::uint32_t>, CellHash> m_cells;
    std::vector<glm::vec3> m_keys;
};
