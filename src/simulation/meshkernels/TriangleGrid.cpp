/*
 * Sorts triangles into square cells over x and y, so that a rectangle finds the triangles near it
 * without a walk through the whole list. build picks a cell size, counts the entries of each cell
 * and fills one shared item array, which cellStart divides among the cells. query visits the cells
 * under the rectangle and returns each triangle it meets once. The grid holds indices, not
 * triangles, so query needs the same list in the same order as build.
 */
#include "meshkernels/internal/TriangleGrid.h"

#include "meshkernels/internal/KernelTwins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace simulation {

namespace {

// floor((v - origin) / size) clamped to [0, n - 1]; values beyond the int range (NaN
// included) count as the lowest int and so clamp to 0, as the query asks.
int cellIndex(float v, float origin, float size, long long n)
{
    const float f = std::floor((v - origin) / size);
    long long i = std::numeric_limits<int>::min();
    // The largest int rounds up to 2^31 as a float, so the upper test is strict to keep that value
    // out.
    if (f >= static_cast<float>(std::numeric_limits<int>::min()) &&
        f < static_cast<float>(std::numeric_limits<int>::max()))
        i = static_cast<long long>(f);
    i = std::min(i, n - 1);
    return static_cast<int>(std::max(i, 0LL));
}

// Two cells more than the extent needs, since the origin lies one cell below the minimum. Extent
// 10 with size 2 gives 7 cells, and the maximum falls into floor((10 + 2) / 2) = 6, the last one.
double cellsAlong(double extent, double size)
{
    return std::ceil(extent / size) + 2.0;
}

// First and last column and row of one triangle's bounding box, both ends inclusive.
struct Span
{
    int c0, c1, r0, r1;
};

} // namespace

// Starts from a fresh grid, so an empty list or an extent that is not finite leaves a default one
// and nothing of an earlier build.
void TriangleGrid::build(const std::vector<Triangle_CL> &triangles, float preferredSize)
{
    *this = TriangleGrid();
    if (triangles.empty())
        return;
    float minX = std::numeric_limits<float>::max();
    float minY = minX;
    float maxX = -minX;
    float maxY = -minX;
    for (const Triangle_CL &t : triangles) {
        const Point_CL lo = triangleMin(t);
        const Point_CL hi = triangleMax(t);
        minX = std::min(minX, lo.x);
        minY = std::min(minY, lo.y);
        maxX = std::max(maxX, hi.x);
        maxY = std::max(maxY, hi.y);
    }
    const double width = static_cast<double>(maxX) - minX;
    const double height = static_cast<double>(maxY) - minY;
    if (!std::isfinite(width) || !std::isfinite(height))
        return;
    // Triangles per unit of area, with the area taken as at least 1. 1000 triangles on 5 by 5 give
    // 40 and a size of 1.5, and 3000 give 120 and a size of 1; the density then overrides the size
    // asked for.
    const double density = static_cast<double>(triangles.size()) / std::max(1.0, width * height);
    if (density > 80.0)
        preferredSize = 1.0f;
    else if (density > 20.0)
        preferredSize = 1.5f;
    float size = std::max(0.5f, std::isfinite(preferredSize) ? preferredSize : 0.5f);

    std::vector<Span> spans(triangles.size());
    long long columns = 0;
    long long rows = 0;
    std::size_t total = 0;
    // Origin, cell counts and spans all depend on the size, so each doubling computes them anew.
    // The spans of the last pass are the ones used below.
    for (int doublings = 0;; ++doublings) {
        // A grid that would not fit gets larger cells before anything is counted.
        while (cellsAlong(width, size) * cellsAlong(height, size) > static_cast<double>(kMaxCells))
            size *= 2.0f;
        columns = static_cast<long long>(cellsAlong(width, size));
        rows = static_cast<long long>(cellsAlong(height, size));
        originX = minX - size;
        originY = minY - size;
        total = 0;
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            const Point_CL lo = triangleMin(triangles[i]);
            const Point_CL hi = triangleMax(triangles[i]);
            Span &s = spans[i];
            s.c0 = cellIndex(lo.x, originX, size, columns);
            s.c1 = cellIndex(hi.x, originX, size, columns);
            s.r0 = cellIndex(lo.y, originY, size, rows);
            s.r1 = cellIndex(hi.y, originY, size, rows);
            total += static_cast<std::size_t>(s.c1 - s.c0 + 1) *
                     static_cast<std::size_t>(s.r1 - s.r0 + 1);
        }
        // Large triangles in small cells would fill the item array with repeats, so an average
        // above 12 cells per triangle doubles the size. After five doublings the grid is accepted
        // as it is; doublings made for kMaxCells do not count towards the five.
        if (static_cast<double>(total) / static_cast<double>(triangles.size()) > 12.0 &&
            doublings < 5) {
            size *= 2.0f;
            continue;
        }
        break;
    }
    cellSize = size;
    nx = static_cast<int>(columns);
    ny = static_cast<int>(rows);
    const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    // Counts go one slot up, so the running sum turns slot c into the start of cell c and slot c +
    // 1 into its end. Counts 2, 0, 3 become 0, 2, 2, 5.
    cellStart.assign(cells + 1, 0);
    for (const Span &s : spans)
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c)
                ++cellStart[static_cast<std::size_t>(r) * nx + c + 1];
    for (std::size_t c = 0; c < cells; ++c)
        cellStart[c + 1] += cellStart[c];
    cellItems.resize(total);
    // A copy of the starts serves as write position per cell, which leaves cellStart intact.
    // Triangles are written in list order, so indices ascend within a cell.
    std::vector<std::size_t> next(cellStart.begin(), cellStart.end() - 1);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span &s = spans[i];
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c)
                cellItems[next[static_cast<std::size_t>(r) * nx + c]++] = static_cast<int>(i);
    }
}

// The result is a set of candidates: a triangle is returned when its bounding box shares a cell
// with the rectangle, even if the two do not touch. Callers that need an exact overlap have to
// test for it.
std::vector<Triangle_CL> TriangleGrid::query(const TriangleGrid &grid,
                                             const std::vector<Triangle_CL> &triangles, float minX,
                                             float maxX, float minY, float maxY)
{
    std::vector<Triangle_CL> found;
    if (grid.nx <= 0 || grid.ny <= 0 || triangles.empty() || grid.cellStart.empty())
        return found;
    found.reserve(256);
    // A rectangle beyond the grid is clamped to the border cells, so it can still return the
    // triangles listed there.
    const int c0 = cellIndex(minX, grid.originX, grid.cellSize, grid.nx);
    const int c1 = cellIndex(maxX, grid.originX, grid.cellSize, grid.nx);
    const int r0 = cellIndex(minY, grid.originY, grid.cellSize, grid.ny);
    const int r1 = cellIndex(maxY, grid.originY, grid.cellSize, grid.ny);
    // A triangle is listed in every cell its box covers; the mark keeps it from being returned
    // more than once. The array is as long as the triangle list, so each query costs at least that
    // much.
    std::vector<std::uint8_t> taken(triangles.size(), 0);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const std::size_t cell = static_cast<std::size_t>(r) * grid.nx + c;
            if (cell + 1 >= grid.cellStart.size())
                continue;
            const std::size_t end = std::min(grid.cellStart[cell + 1], grid.cellItems.size());
            for (std::size_t k = grid.cellStart[cell]; k < end; ++k) {
                const int index = grid.cellItems[k];
                if (index < 0 || static_cast<std::size_t>(index) >= triangles.size() ||
                    taken[index] != 0)
                    continue;
                taken[index] = 1;
                found.push_back(triangles[index]);
            }
        }
    }
    return found;
}

} // namespace simulation
