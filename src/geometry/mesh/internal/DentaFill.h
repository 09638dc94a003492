#pragma once

#include "../VMesh_T.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class JobContext;

namespace OuterShell {

// The surface a tool coming from above sees of a triangle mesh, as a height field: the mesh is
// sampled on a regular XY grid (rows follow x, columns y), every node takes the height of the
// highest triangle above it (facing up or, in open or badly wound meshes, down; the underside
// of a closed mesh always lies below its top), and every steep edge gets a wall leaning out by the
// taper angle down to the mesh's lowest z. Undercuts and hollows are filled. Heights are kept
// as floats in one flat array (four bytes a node); the grid's node count is capped. The mesh
// must outlive the object. One thread drives it; its passes run on a ThreadPool.
class DentaFill
{
public:
    // Most grid nodes a fill takes: about a 200 x 200 mm footprint at the shell's 0.05 mm. The
    // heights take 64 MB then, but the shell up to two triangles a node (some 2.8 GB as a
    // display mesh), so the grid is bounded before anything is spent.
    static constexpr std::size_t kMaxNodes = std::size_t(1) << 24;
    // Triangles closer to vertical than this (the |z| of the unit normal) give no heights:
    // their plane is too steep to sample.
    static constexpr double kMinNormalZ = 1e-6;

    // The taper angle is clamped to 0..10 degrees (not a number counts as 0), with a warning
    // in the log; a step that is not a positive number becomes 0.5 mm. Builds nothing yet.
    DentaFill(const VMesh_T &mesh, double taperAngleDeg, double step);

    // Builds the grid, projects the triangles and tapers the walls; once per object. Throws
    // GeometryError for a coordinate that is not finite or a grid over kMaxNodes, and
    // JobCancelled when job asks to stop. A mesh without triangles leaves an empty grid.
    void run(JobContext *job = nullptr);

    // Appends the shell's triangles to out's list (out's box is left as it was): two per grid
    // cell, none where all three corners lie on the floor, every normal pointing up.
    void triangulate(VMesh_T &out) const;
    // The triangles triangulate appends, in the same order, without storing them.
    void forEachShellTriangle(const std::function<void(const VTriangle_T &)> &visit) const;
    std::size_t shellTriangleCount() const;

    double taperAngle() const { return m_taperAngle; }
    double step() const { return m_step; }
    double coneStep() const { return m_coneStep; }
    const BoundingBox &box() const { return m_box; }
    const std::vector<double> &gridX() const { return m_gridX; }
    const std::vector<double> &gridY() const { return m_gridY; }
    std::size_t rows() const { return m_gridX.size(); }
    std::size_t columns() const { return m_gridY.size(); }
    float height(std::size_t row, std::size_t column) const
    {
        return m_heights[row * m_gridY.size() + column].load(std::memory_order_relaxed);
    }

    // Points on an edge or a corner count as inside; so does every point for a triangle whose
    // projection is degenerate.
    static bool pointInTriangleXY(double x, double y, const VTriangle_T &t);

private:
    void buildGrid(JobContext &job);
    void buildConeTable();
    void rasterizeMesh(JobContext &job);
    void applyTaper(JobContext &job);
    void raise(std::size_t node, float z);

    const VMesh_T &m_mesh;
    double m_taperAngle = 0.0;
    double m_step = 0.5;
    double m_taperTan = 0.0;
    double m_coneStep = 0.0;
    BoundingBox m_box;
    float m_floor = 0.0f;
    std::vector<double> m_gridX;
    std::vector<double> m_gridY;
    std::vector<std::atomic<float>> m_heights;
    // (coneSize x coneSize) drops of a tapered wall at (i, j) grid steps.
    std::vector<double> m_coneTable;
    std::size_t m_coneSize = 0;
    bool m_ran = false;
};

} // namespace OuterShell
