/*
 * Compares rasterSlabOutline with a plain cell-by-cell reference built from the same triangles.
 * The reference starts from the cells of rasterSlabCells, closes narrow gaps, floods the outside
 * from the grid's border and passes the sides between the outside and the rest to
 * traceDirectedLoops. Loops are compared by position and point by point, so their order and
 * starting points must agree as well as their shape, and the order in which the reference adds its
 * edges matters.
 */
#include <fouraxis/internal/SectionFrame.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using fouraxis::SectionEdge;
using fouraxis::SectionLoop;
using fouraxis::SectionPoint;
using fouraxis::traceDirectedLoops;
using fouraxis::detail::LocalTriangle;

// Summed-area table over a grid of 0/1 bytes, (ny + 1) x (nx + 1).
std::vector<std::uint32_t> summedArea(const std::vector<std::uint8_t> &grid, int nx, int ny)
{
    // The extra first row and column stay zero, so windows that touch the grid's edge need no
    // special case.
    std::vector<std::uint32_t> s(std::size_t(nx + 1) * std::size_t(ny + 1), 0);
    const auto at = [nx](int r, int c) {
        return std::size_t(r) * std::size_t(nx + 1) + std::size_t(c);
    };
    for (int r = 0; r < ny; ++r) {
        for (int c = 0; c < nx; ++c) {
            // The part above and the part to the left both contain the corner block, so it is
            // taken off once. On a 2 x 2 grid of ones the last entry is 1 + 2 + 2 - 1 = 4.
            s[at(r + 1, c + 1)] = grid[std::size_t(r) * std::size_t(nx) + std::size_t(c)] +
                                  s[at(r, c + 1)] + s[at(r + 1, c)] - s[at(r, c)];
        }
    }
    return s;
}

// Counts the set cells in rows r0 to r1 and columns c0 to c1, both ends included, from four table
// entries. Callers clamp the bounds to the grid first. For the single cell (0, 0) it is s(1, 1) -
// s(0, 1) - s(1, 0) + s(0, 0).
std::uint32_t windowCount(const std::vector<std::uint32_t> &s, int nx, int r0, int r1, int c0,
                          int c1)
{
    const auto at = [nx](int r, int c) {
        return std::size_t(r) * std::size_t(nx + 1) + std::size_t(c);
    };
    return s[at(r1 + 1, c1 + 1)] - s[at(r0, c1 + 1)] - s[at(r1 + 1, c0)] + s[at(r0, c0)];
}

// The outline cell by cell: the closing from summed-area tables, the holes by a flood from
// the border, every cell's four sides looked at.
std::vector<SectionLoop> referenceOutline(const std::vector<LocalTriangle> &triangles,
                                          const std::vector<std::uint32_t> &indices, float z,
                                          float layerStep)
{
    // The cells as the outline fills them; what follows is the old cell-by-cell road.
    fouraxis::detail::SlabCells cells = fouraxis::detail::rasterSlabCells(triangles, indices, z, layerStep);
    // No cells means no loops, and the outline under test must then be empty too.
    if (cells.solid.empty())
        return {};
    const int nx = cells.nx, ny = cells.ny;
    const float x0 = cells.x0, y0 = cells.y0, cell = cells.cell;
    std::vector<std::uint8_t> &solid = cells.solid;
    const auto index = [nx](int r, int c) {
        return std::size_t(r) * std::size_t(nx) + std::size_t(c);
    };
    // Closing: dilate then erode by g cells, each from one summed-area table.
    const int g = std::max(1, int(std::ceil(0.75f / cell)));
    {
        // g is 0.75 in whole cells, rounded up and at least 1: a cell of 0.2 gives 3.75, so 4.
        // Dilation sets a cell when the square window reaching g cells each way holds at least one
        // solid cell.
        const auto s = summedArea(solid, nx, ny);
        std::vector<std::uint8_t> dilated(solid.size(), 0);
        for (int r = 0; r < ny; ++r) {
            for (int c = 0; c < nx; ++c) {
                dilated[index(r, c)] =
                    windowCount(s, nx, std::max(r - g, 0), std::min(r + g, ny - 1),
                                std::max(c - g, 0), std::min(c + g, nx - 1)) > 0;
            }
        }
        // Erosion needs a table of the dilated cells; since its counts come from there, solid can
        // be overwritten during the pass.
        const auto sd = summedArea(dilated, nx, ny);
        for (int r = 0; r < ny; ++r) {
            for (int c = 0; c < nx; ++c) {
                const int r0 = std::max(r - g, 0), r1 = std::min(r + g, ny - 1);
                const int c0 = std::max(c - g, 0), c1 = std::min(c + g, nx - 1);
                // A window cut off by the grid's edge is compared with its own smaller size, so
                // the edge does not eat into the shape. With g = 4 the window of a corner cell has
                // 5 x 5 = 25 cells.
                const auto full = std::uint32_t((r1 - r0 + 1) * (c1 - c0 + 1));
                solid[index(r, c)] =
                    dilated[index(r, c)] && windowCount(sd, nx, r0, r1, c0, c1) == full;
            }
        }
    }
    // Exterior: the empty cells reachable from the border; the other empty cells are holes.
    std::vector<std::uint8_t> exterior(solid.size(), 0);
    std::deque<std::pair<int, int>> queue;
    // Cells are marked as they enter the queue, so none enters twice and the flood ends. Solid
    // cells are turned away, which is what stops it at the shape.
    auto seed = [&](int r, int c) {
        if (!solid[index(r, c)] && !exterior[index(r, c)]) {
            exterior[index(r, c)] = 1;
            queue.emplace_back(r, c);
        }
    };
    for (int c = 0; c < nx; ++c) {
        seed(0, c);
        seed(ny - 1, c);
    }
    // The loop above has already seeded the first and last rows with their corners.
    for (int r = 1; r < ny - 1; ++r) {
        seed(r, 0);
        seed(r, nx - 1);
    }
    // The flood moves through sides only, so it does not slip diagonally between two solid cells
    // that touch at a corner.
    while (!queue.empty()) {
        const auto [r, c] = queue.front();
        queue.pop_front();
        if (c > 0)
            seed(r, c - 1);
        if (c + 1 < nx)
            seed(r, c + 1);
        if (r > 0)
            seed(r - 1, c);
        if (r + 1 < ny)
            seed(r + 1, c);
    }
    std::vector<SectionPoint> vertices;
    std::unordered_map<std::uint64_t, std::uint32_t> corner;
    // Returns the index of the grid corner in column i and row j, creating it on first use.
    // Neighbouring cells must get the same index, because edges are joined by index. There are nx
    // + 1 corners to a row, so keys do not collide: with nx = 3, corner (3, 0) has key 3 and
    // corner (0, 1) has key 4.
    auto vertex = [&](int i, int j) {
        const std::uint64_t key =
            std::uint64_t(std::uint32_t(j)) * std::uint64_t(nx + 1) + std::uint64_t(i);
        const auto found = corner.find(key);
        if (found != corner.end())
            return found->second;
        const auto v = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({x0 + float(i) * cell, y0 + float(j) * cell, z});
        corner.emplace(key, v);
        return v;
    };
    std::vector<SectionEdge> edges;
    std::unordered_set<std::uint64_t> known;
    // Adds an edge once. The key packs both indices in order, so a to b and b to a count as
    // different edges.
    auto edge = [&](int i0, int j0, int i1, int j1) {
        const std::uint32_t a = vertex(i0, j0), b = vertex(i1, j1);
        if (known.insert((std::uint64_t(a) << 32) | b).second)
            edges.emplace_back(a, b);
    };
    // Places beyond the grid count as outside, which gives shapes on the border their sides. The
    // range tests come first so that exterior is read only at valid cells.
    auto outside = [&](int r, int c) {
        return r < 0 || c < 0 || r >= ny || c >= nx || exterior[index(r, c)];
    };
    for (int r = 0; r < ny; ++r) {
        for (int c = 0; c < nx; ++c) {
            if (exterior[index(r, c)])
                continue; // solid cells and holes have no boundary between them
            // The four sides go round a cell in one sense. For cell (0, 0) alone they run (0, 0),
            // (1, 0), (1, 1), (0, 1) and back, with the filled cell on the left. This common sense
            // is what lets the directed tracer link the sides of different cells.
            if (outside(r - 1, c))
                edge(c, r, c + 1, r);
            if (outside(r, c + 1))
                edge(c + 1, r, c + 1, r + 1);
            if (outside(r + 1, c))
                edge(c + 1, r + 1, c, r + 1);
            if (outside(r, c - 1))
                edge(c, r + 1, c, r);
        }
    }
    if (edges.empty())
        return {};
    return traceDirectedLoops(vertices, edges);
}

// Stores the lowest and highest z of the corners after the corners themselves.
LocalTriangle triangle(SectionPoint a, SectionPoint b, SectionPoint c)
{
    return {{a, b, c}, std::min({a[2], b[2], c[2]}), std::max({a[2], b[2], c[2]})};
}

// Two triangles covering the box, at height z.
void addBox(std::vector<LocalTriangle> &out, float x0, float y0, float x1, float y1, float z)
{
    out.push_back(triangle({x0, y0, z}, {x1, y0, z}, {x1, y1, z}));
    out.push_back(triangle({x0, y0, z}, {x1, y1, z}, {x0, y1, z}));
}

void expectSameOutline(const std::vector<LocalTriangle> &triangles, float layerStep)
{
    std::vector<std::uint32_t> indices(triangles.size());
    for (std::uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    const std::vector<SectionLoop> want = referenceOutline(triangles, indices, 0.0f, layerStep);
    const std::vector<SectionLoop> got =
        fouraxis::detail::rasterSlabOutline(triangles, indices, 0.0f, layerStep);
    // Stops here on a mismatch, because the loop below indexes got by the size of want.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "loop " << i;
}

// Gaps just below and above the closing's reach, holes left inside the closed shape, shapes
// near the border of the grid and ones that come apart into several loops.
TEST(SlabOutlineTest, RunsGiveTheCellOutlineOfRandomScenes)
{
    // A fixed seed repeats the same scenes from run to run, so a failing scene number can be
    // traced again.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int scene = 0; scene < 40; ++scene) {
        std::vector<LocalTriangle> triangles;
        const float extent = 3.0f + 30.0f * unit(random);
        const int boxes = 1 + int(12 * unit(random));
        for (int b = 0; b < boxes; ++b) {
            const float x = extent * unit(random), y = extent * unit(random);
            // The 0.05 keeps a box from having no width when the draw is 0.
            const float w = 0.05f + extent * 0.3f * unit(random);
            const float h = 0.05f + extent * 0.3f * unit(random);
            addBox(triangles, x, y, x + w, y + h, 0.0f);
        }
        const int slivers = int(10 * unit(random));
        for (int s = 0; s < slivers; ++s) {
            // Values in braces are evaluated left to right, so the random draws keep a fixed
            // order; as function arguments they would not.
            const SectionPoint a{extent * unit(random), extent * unit(random), 0.0f};
            const SectionPoint b{extent * unit(random), extent * unit(random), 0.0f};
            // The third corner lies within 2 of the first in x and y while the second may be
            // anywhere, which makes many of these triangles long and thin.
            const SectionPoint c{a[0] + 2.0f * unit(random), a[1] + 2.0f * unit(random), 0.0f};
            triangles.push_back(triangle(a, b, c));
        }
        // A frame whose opening a closing cannot shut: a hole the fill takes in.
        const float f = extent * unit(random);
        // Four bars 0.4 wide around a square of 6.0 leave an opening of 5.2.
        addBox(triangles, f, f, f + 6.0f, f + 0.4f, 0.0f);
        addBox(triangles, f, f + 5.6f, f + 6.0f, f + 6.0f, 0.0f);
        addBox(triangles, f, f, f + 0.4f, f + 6.0f, 0.0f);
        addBox(triangles, f + 5.6f, f, f + 6.0f, f + 6.0f, 0.0f);
        SCOPED_TRACE(scene);
        expectSameOutline(triangles, 0.1f);
    }
}

TEST(SlabOutlineTest, RunsGiveTheCellOutlineOfGapsAtTheClosingsReach)
{
    // Two shapes that each grow by about 0.75 meet across a gap of about 1.5. Rounding to whole
    // cells moves that limit a little, hence the values on both sides of it.
    for (float gap : {1.40f, 1.45f, 1.50f, 1.55f, 1.60f, 3.0f}) {
        std::vector<LocalTriangle> triangles;
        addBox(triangles, 0.0f, 0.0f, 4.0f, 4.0f, 0.0f);
        // This box lies across the gap in x and the next one across the gap in y, so both grid
        // directions are tried.
        addBox(triangles, 4.0f + gap, 1.0f, 8.0f + gap, 3.0f, 0.0f);
        addBox(triangles, 0.0f, 4.0f + gap, 2.0f, 6.0f + gap, 0.0f);
        SCOPED_TRACE(gap);
        expectSameOutline(triangles, 0.1f);
    }
}

} // namespace
