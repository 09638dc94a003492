#pragma once

#include <geometry/ClipTypes.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace fouraxis::radial {

// The point lies on the edge a-b, within the scans' 1e-3 tolerance (single precision, as the
// plain scan and the grid both answer it).
inline bool pointOnEdge(float x, float y, float ax, float ay, float bx, float by)
{
    const float ex = bx - ax, ey = by - ay;
    const float len2 = ex * ex + ey * ey;
    float t = 0.0f;
    if (len2 > 1e-12f)
        t = std::clamp(((x - ax) * ex + (y - ay) * ey) / len2, 0.0f, 1.0f);
    const float dx = ax + t * ex - x, dy = ay + t * ey - y;
    return dx * dx + dy * dy <= 1e-6f;
}

// A region's edges, as the plain scans read them (single precision), under a grid of cells and
// rows and in order of direction, so that one edge's crossings and one point's containment
// read only the edges that can answer. Each answer is the plain scan's over every edge. Not
// for several threads at once.
class RegionEdgeGrid
{
public:
    explicit RegionEdgeGrid(const Clip::PathsD &region);

    // regionContains over the region's every edge.
    bool contains(float x, float y) const;

    // The parameters along p0-p1 where it crosses an edge, unsorted, as the plain scan finds
    // them.
    void crossings(float p0x, float p0y, float p1x, float p1y, std::vector<float> &out) const;

    bool empty() const { return m_edges.empty(); }

private:
    struct Edge
    {
        float ax, ay, bx, by; // the edge from path[j] to path[j + 1]
        double angle;         // of its direction, in [0, pi)
    };

    // Cells of [lo, hi] clamped to the grid; false when the box misses it.
    bool cellRange(double lox, double loy, double hix, double hiy, int range[4]) const;
    template <typename Visit>
    void visitNear(double lox, double loy, double hix, double hiy, Visit &&visit) const;
    bool touched(std::uint32_t edge) const;

    std::vector<Edge> m_edges;
    double m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0, m_cell = 1;
    int m_nx = 0, m_ny = 0;
    std::vector<std::uint32_t> m_cellStart, m_cellEdges; // cell by cell
    std::vector<std::uint32_t> m_rowStart, m_rowEdges;   // row by row, by the edges' heights
    std::vector<std::uint32_t> m_byAngle;
    std::vector<double> m_angles; // m_byAngle's angles, ascending
    mutable std::vector<std::uint32_t> m_stamp;
    mutable std::uint32_t m_query = 0;
};

} // namespace fouraxis::radial
