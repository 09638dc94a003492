#pragma once

// The numerical core of the stock's dual contouring: sample votes, edge crossings from the
// dexel ends, flat floors and the vertex solve. The mesher owns the boxes and the loops.

#include "../TriDexelMeshing.h"

#include <cstdint>
#include <vector>

namespace tridexel::dc {

struct EdgeCrossing
{
    double x = 0, y = 0, z = 0;
    double nx = 0, ny = 0, nz = 0;
    int axis = 0;
    bool onFlatFloor = false;
};

enum class Boundary
{
    Start,
    End,
};

struct Lattice
{
    const TriDexelStock *stock = nullptr;
    Vec3 origin{};
    double h = 0;
    double tau = 0;
    // Samples along each axis: cells + 2.
    std::int64_t n[3] = {0, 0, 0};
    // The sample box the occupancy covers and the cell box the vertices cover.
    std::int64_t s0[3] = {0, 0, 0}, s1[3] = {0, 0, 0};
    std::int64_t c0[3] = {0, 0, 0}, c1[3] = {0, 0, 0};
    std::vector<std::uint8_t> occupancy;

    std::int64_t sampleSize(int a) const { return s1[a] - s0[a]; }
    std::int64_t cellSize(int a) const { return c1[a] - c0[a]; }
    // Inside flag of a sample; 0 outside the sample box.
    std::uint8_t occ(std::int64_t i, std::int64_t j, std::int64_t k) const;
};

void computeSampleOccupancy(std::int64_t kFirst, std::int64_t kEnd, bool parallel, Lattice &l);
// Recomputes the samples of [lo, hi) inside the sample box, clearing those no longer inside.
void refreshSampleOccupancy(const std::int64_t lo[3], const std::int64_t hi[3], Lattice &l);
void computeCellVertices(std::int64_t kFirst, std::int64_t kEnd, bool parallel, const Lattice &l,
                         std::vector<std::vector<DualContourCellVertex>> &slices);
// The vertices of the cells in [lo, hi), in z, y, x order; rows[r] is where row r (y fastest,
// then z) starts, one more entry closing the last.
void computeBoxCellVertices(const std::int64_t lo[3], const std::int64_t hi[3], const Lattice &l,
                            std::vector<DualContourCellVertex> &out,
                            std::vector<std::uint32_t> &rows);
EdgeCrossing computeEdgeCrossing(const Lattice &l, int axis, std::int64_t i, std::int64_t j,
                                 std::int64_t k, bool lowerInside);
bool isFlatFloorAt(const Lattice &l, std::uint64_t ix, std::uint64_t iy, double z, Boundary kind);
// Position and whether the cell sits on a flat floor.
std::pair<Vec3, bool> solveCellVertex(const std::vector<EdgeCrossing> &crossings, const Vec3 &bmin,
                                      const Vec3 &bmax, double tau);
Vec3 occupancyGradient(const Lattice &l, std::int64_t i, std::int64_t j, std::int64_t k);
void emitDualQuad(const std::int64_t v[4], bool flip, bool owned,
                  std::vector<std::uint32_t> &indices, std::vector<std::size_t> *owners);

} // namespace tridexel::dc
