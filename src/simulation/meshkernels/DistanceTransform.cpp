/*
 * Turns a grid of starting costs into distances in cells, in place. One line routine finds, for
 * each cell, the lowest of the parabolas standing on the line's values; running it along x, then
 * y, then z adds up the squared offsets. The root is taken once, after the last pass, because the
 * passes need squares to add.
 */
#include "meshkernels/internal/DistanceTransform.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace simulation {

namespace {

float squared(long long q)
{
    // Multiplied as 64-bit integers and rounded once; float holds the result exactly up to 4096
    // squared.
    return static_cast<float>(q * q);
}

// The 1D transform of n values spaced `stride` apart from `first`, written back in place
// through the scratch lists (reused across lines).
void transformLine(float *first, std::size_t n, std::size_t stride, std::vector<float> &f,
                   std::vector<float> &d, std::vector<long long> &v, std::vector<float> &z)
{
    f.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        f[i] = first[i * stride];
    d.resize(n);
    v.assign(n, 0);
    z.assign(n + 1, 0.0f);
    const float infinity = std::numeric_limits<float>::infinity();
    std::size_t k = 0;
    v[0] = 0;
    z[0] = -infinity;
    z[1] = infinity;
    for (std::size_t qi = 1; qi < n; ++qi) {
        const long long q = static_cast<long long>(qi);
        // Where the parabolas rooted at p and q are equally high; q is the lower one to the right.
        // With p = 0, q = 3 and both values 0 this gives 9 / 6 = 1.5.
        const auto intersection = [&]() {
            const long long p = v[k];
            return ((f[qi] + squared(q)) - (f[static_cast<std::size_t>(p)] + squared(p))) /
                   static_cast<float>(2 * q - 2 * p);
        };
        float s = intersection();
        // k > 0 keeps the envelope non-empty even for s = -inf from an input of -inf.
        while (k > 0 && s <= z[k]) {
            // The new parabola passes below the top one no later than where that one's stretch
            // begins, so the top is lowest nowhere and is dropped; the crossing must then be taken
            // again with the one beneath.
            --k;
            s = intersection();
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = infinity;
    }
    // Cells are visited in rising order, so k only moves forward; the infinity closing z ends the
    // search.
    k = 0;
    for (std::size_t qi = 0; qi < n; ++qi) {
        const float q = static_cast<float>(qi);
        while (z[k + 1] < q)
            ++k;
        const long long p = v[k];
        d[qi] = squared(static_cast<long long>(qi) - p) + f[static_cast<std::size_t>(p)];
    }
    for (std::size_t i = 0; i < n; ++i)
        first[i * stride] = d[i];
}

} // namespace

std::vector<float> distanceTransform1D(const std::vector<float> &f)
{
    std::vector<float> line = f;
    // transformLine writes v[0] and so needs at least one value.
    if (line.empty())
        return line;
    std::vector<float> scratchF, scratchD, scratchZ;
    std::vector<long long> scratchV;
    transformLine(line.data(), line.size(), 1, scratchF, scratchD, scratchV, scratchZ);
    return line;
}

bool distanceTransform3D(VoxelGrid &grid)
{
    if (grid.nx < 0 || grid.ny < 0 || grid.nz < 0)
        return false;
    const std::size_t nx = static_cast<std::size_t>(grid.nx);
    const std::size_t ny = static_cast<std::size_t>(grid.ny);
    const std::size_t nz = static_cast<std::size_t>(grid.nz);
    // nx * ny * nz in 128 bits would be exact; dividing back is enough to catch overflow.
    const std::size_t plane = nx * ny;
    if (ny != 0 && plane / ny != nx)
        return false;
    const std::size_t count = plane * nz;
    if (nz != 0 && count / nz != plane)
        return false;
    // Every refusal comes before the first write, so a false return leaves the cells as they were.
    if (grid.cells.size() != count)
        return false;
    if (count == 0)
        return true;
    std::vector<float> f, d, z;
    std::vector<long long> v;
    float *cells = grid.cells.data();
    for (std::size_t k = 0; k < nz; ++k)
        for (std::size_t j = 0; j < ny; ++j)
            transformLine(cells + nx * (j + ny * k), nx, 1, f, d, v, z);
    // A zero cell at offset (1, 2, 2), with no nearer one, contributes 1 after x, 5 after y and 9
    // after z, hence distance 3.
    for (std::size_t k = 0; k < nz; ++k)
        for (std::size_t i = 0; i < nx; ++i)
            transformLine(cells + i + plane * k, ny, nx, f, d, v, z);
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i)
            transformLine(cells + i + nx * j, nz, plane, f, d, v, z);
    for (float &c : grid.cells)
        c = std::sqrt(c);
    return true;
}

} // namespace simulation
