/*
 * Builds an outline for one layer by rasterising the triangles that reach its slab instead of
 * joining cut lines. rasterSlabCells marks the cells whose centres the projected triangles cover.
 * rasterSlabOutline turns those rows into runs, closes small gaps, fills every empty region the
 * border cannot reach, and hands the directed cell edges around the result to traceDirectedLoops.
 * The run helpers rely on each other's output being sorted, disjoint and maximal. An empty solid
 * means there is no outline.
 */
#include "internal/SectionFrame.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace fouraxis::detail {

namespace {

// Upper limit on rows times columns, at one byte a cell; a larger grid yields empty cells and so
// no outline.
constexpr std::size_t kMaxCells = 30000000;

// Twice the signed area of a, b, c, positive when they turn counter-clockwise.
float cross2d(const SectionPoint &a, const SectionPoint &b, const SectionPoint &c)
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Accepts both windings and counts points on an edge as inside. The tolerance is in units of
// cross2d, not of length. A triangle shrunk to a point gives 0 three times and would accept every
// p, so the caller has to skip triangles without area.
bool pointInTriangle2d(const SectionPoint &p, const LocalTriangle &t)
{
    const float d0 = cross2d(t.c[0], t.c[1], p);
    const float d1 = cross2d(t.c[1], t.c[2], p);
    const float d2 = cross2d(t.c[2], t.c[0], p);
    return (d0 >= -0.000001f && d1 >= -0.000001f && d2 >= -0.000001f) ||
           (d0 <= 0.000001f && d1 <= 0.000001f && d2 <= 0.000001f);
}

// A raster row as its runs of set cells: first and last column, sorted, disjoint and never
// touching, so each run is maximal.
using Run = std::pair<int, int>;
using RowRuns = std::vector<Run>;

// Runs must arrive by ascending first column. One that overlaps or touches the last is merged:
// after {2, 4}, 5 to 7 gives {2, 7}, while 6 to 7 starts a new run.
void appendRun(RowRuns &out, int a, int b)
{
    if (!out.empty() && a <= out.back().second + 1)
        out.back().second = std::max(out.back().second, b);
    else
        out.emplace_back(a, b);
}

// A row 0 1 1 0 1 gives {1, 2} and {4, 4}.
RowRuns setRuns(const std::uint8_t *row, int nx)
{
    RowRuns out;
    for (int c = 0; c < nx;) {
        if (!row[c]) {
            ++c;
            continue;
        }
        const int a = c;
        while (c < nx && row[c])
            ++c;
        out.emplace_back(a, c - 1);
    }
    return out;
}

// The columns of [0, nx) outside the runs.
RowRuns complementRuns(const RowRuns &runs, int nx)
{
    // With nx 10, the runs {0, 2} and {5, 6} leave {3, 4} and {7, 9}; no runs at all leave the
    // whole row.
    RowRuns out;
    int next = 0;
    for (const Run &r : runs) {
        if (r.first > next)
            out.emplace_back(next, r.first - 1);
        next = r.second + 1;
    }
    if (next < nx)
        out.emplace_back(next, nx - 1);
    return out;
}

RowRuns intersectRuns(const RowRuns &x, const RowRuns &y)
{
    RowRuns out;
    std::size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        const int a = std::max(x[i].first, y[j].first);
        const int b = std::min(x[i].second, y[j].second);
        if (a <= b)
            out.emplace_back(a, b);
        // The run that ends first cannot meet anything further on in the other list, so it is the
        // one to leave behind.
        if (x[i].second < y[j].second)
            ++i;
        else
            ++j;
    }
    return out;
}

// Square closing by g cells, the window clipped at the grid's border as a summed-area table
// clips it: dilation then erosion, each split into a pass along the rows and one across them.
std::vector<RowRuns> closeRuns(const std::vector<RowRuns> &rows, int nx, int g)
{
    const int ny = int(rows.size());
    std::vector<RowRuns> wide(rows.size());
    // Gaps of up to 2g cells close. With g 1, the runs {2, 3} and {6, 7}, alone in a wide grid,
    // grow to {1, 4} and {5, 8}, merge to {1, 8} and shrink to {2, 7}; a gap of three cells would
    // stay open.
    for (int r = 0; r < ny; ++r)
        for (const Run &run : rows[std::size_t(r)])
            appendRun(wide[std::size_t(r)], std::max(run.first - g, 0),
                      std::min(run.second + g, nx - 1));
    std::vector<RowRuns> eroded(rows.size());
    std::vector<Run> gathered;
    for (int r = 0; r < ny; ++r) {
        gathered.clear();
        for (int k = std::max(r - g, 0); k <= std::min(r + g, ny - 1); ++k)
            gathered.insert(gathered.end(), wide[std::size_t(k)].begin(),
                            wide[std::size_t(k)].end());
        // Runs of different rows interleave, and appendRun needs ascending starts. Two touching
        // runs left apart would each shrink at the joint below and reopen a gap.
        std::sort(gathered.begin(), gathered.end());
        RowRuns dilated;
        for (const Run &run : gathered)
            appendRun(dilated, run.first, run.second);
        for (const Run &run : dilated) {
            // An end on the border stays where it is, because the clipped window holds no empty
            // cell beyond it.
            const int a = run.first == 0 ? 0 : run.first + g;
            const int b = run.second == nx - 1 ? nx - 1 : run.second - g;
            if (a <= b)
                eroded[std::size_t(r)].emplace_back(a, b);
        }
    }
    std::vector<RowRuns> out(rows.size());
    for (int r = 0; r < ny; ++r) {
        // A cell survives only if every row within g still has its column.
        RowRuns all = eroded[std::size_t(std::max(r - g, 0))];
        for (int k = std::max(r - g, 0) + 1; k <= std::min(r + g, ny - 1) && !all.empty(); ++k)
            all = intersectRuns(all, eroded[std::size_t(k)]);
        out[std::size_t(r)] = std::move(all);
    }
    return out;
}

// Halves the path while climbing, which keeps later lookups short; parent changes, but the sets do
// not.
std::size_t findRoot(std::vector<std::size_t> &parent, std::size_t i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

// The empty runs reachable from the border through shared edges; the other empty runs are holes.
std::vector<RowRuns> exteriorRuns(const std::vector<RowRuns> &solid, int nx)
{
    const int ny = int(solid.size());
    std::vector<RowRuns> empty(solid.size());
    // first[r] numbers row r's first empty run across all rows: rows with 2, 1 and 3 empty runs
    // give 0, 2, 3, 6, so run 1 of row 2 is number 4.
    std::vector<std::size_t> first(solid.size() + 1, 0);
    for (int r = 0; r < ny; ++r) {
        empty[std::size_t(r)] = complementRuns(solid[std::size_t(r)], nx);
        first[std::size_t(r) + 1] = first[std::size_t(r)] + empty[std::size_t(r)].size();
    }
    std::vector<std::size_t> parent(first.back());
    for (std::size_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    std::vector<std::uint8_t> border(parent.size(), 0);
    for (int r = 0; r < ny; ++r) {
        const RowRuns &row = empty[std::size_t(r)];
        for (std::size_t i = 0; i < row.size(); ++i)
            if (r == 0 || r == ny - 1 || row[i].first == 0 || row[i].second == nx - 1)
                border[first[std::size_t(r)] + i] = 1;
        if (r == 0)
            continue;
        const RowRuns &above = empty[std::size_t(r) - 1];
        std::size_t i = 0, j = 0;
        while (i < above.size() && j < row.size()) {
            // A shared column means a shared cell edge. Runs that touch only at a corner are not
            // joined, so a region linked to the outside just diagonally stays a hole.
            if (std::max(above[i].first, row[j].first) <=
                std::min(above[i].second, row[j].second)) {
                const std::size_t x = findRoot(parent, first[std::size_t(r) - 1] + i);
                const std::size_t y = findRoot(parent, first[std::size_t(r)] + j);
                parent[std::max(x, y)] = std::min(x, y);
            }
            if (above[i].second < row[j].second)
                ++i;
            else
                ++j;
        }
    }
    // The marks move to the roots only after all rows are joined, as a root found earlier could
    // still be put under another.
    std::vector<std::uint8_t> outer(parent.size(), 0);
    for (std::size_t i = 0; i < parent.size(); ++i)
        if (border[i])
            outer[findRoot(parent, i)] = 1;
    std::vector<RowRuns> out(solid.size());
    for (int r = 0; r < ny; ++r) {
        const RowRuns &row = empty[std::size_t(r)];
        for (std::size_t i = 0; i < row.size(); ++i)
            if (outer[findRoot(parent, first[std::size_t(r)] + i)])
                out[std::size_t(r)].push_back(row[i]);
    }
    return out;
}

// Whether column c lies in a run at or after runs[*at], moving *at on; columns asked in order.
bool inRuns(const RowRuns &runs, std::size_t *at, int c)
{
    while (*at < runs.size() && runs[*at].second < c)
        ++*at;
    return *at < runs.size() && runs[*at].first <= c;
}

} // namespace

// Uses the full projection of each triangle whose z range touches z - h to z + h, ends included,
// not just the part inside the slab, so a sloping triangle can mark cells well away from the cut
// at z.
SlabCells rasterSlabCells(const std::vector<LocalTriangle> &triangles,
                          const std::vector<std::uint32_t> &indices, float z, float layerStep)
{
    if (indices.empty())
        return SlabCells{};
    const float h = layerStep * 0.5f;
    auto inSlab = [&](const LocalTriangle &t) { return !(z - h > t.zmax || t.zmin > z + h); };
    float minX = 3.4028235e38f, minY = 3.4028235e38f, maxX = -3.4028235e38f, maxY = -3.4028235e38f;
    bool any = false;
    for (std::uint32_t i : indices) {
        const LocalTriangle &t = triangles[i];
        if (!inSlab(t))
            continue;
        any = true;
        for (const SectionPoint &p : t.c) {
            minX = std::min(minX, p[0]);
            maxX = std::max(maxX, p[0]);
            minY = std::min(minY, p[1]);
            maxY = std::max(maxY, p[1]);
        }
    }
    if (!any || !(maxX > minX) || !(maxY > minY))
        return SlabCells{};
    const float width = maxX - minX, height = maxY - minY;
    // The cell is 0.05 until the longer side passes 204.8, then 1/4096 of that side: 819.2 gives
    // 0.2. This bounds the grid for large parts at the price of a coarser outline.
    const float cell = std::max(height / 4096, std::max(width / 4096, 0.05f));
    const float x0 = minX - cell, y0 = minY - cell;
    // Starting one cell early and adding two cells leaves a margin on each side: a width of 100 at
    // cell 0.05 gives 2002 columns, with the material in 1 to 2000.
    const int nx = std::max(1, int(std::ceil(width / cell)) + 2);
    const int ny = std::max(1, int(std::ceil(height / cell)) + 2);
    if (std::size_t(nx) * std::size_t(ny) > kMaxCells)
        return SlabCells{};
    const auto index = [nx](int r, int c) {
        return std::size_t(r) * std::size_t(nx) + std::size_t(c);
    };
    std::vector<std::uint8_t> solid(std::size_t(nx) * std::size_t(ny), 0);
    for (std::uint32_t i : indices) {
        const LocalTriangle &t = triangles[i];
        // Triangles seen edge-on, such as walls parallel to z, cover no area but would pass the
        // point test along their line. They still counted for the extents above.
        if (!inSlab(t) || std::fabs(cross2d(t.c[0], t.c[1], t.c[2])) < 1e-10f)
            continue;
        const float tx0 = std::min({t.c[0][0], t.c[1][0], t.c[2][0]});
        const float tx1 = std::max({t.c[0][0], t.c[1][0], t.c[2][0]});
        const float ty0 = std::min({t.c[0][1], t.c[1][1], t.c[2][1]});
        const float ty1 = std::max({t.c[0][1], t.c[1][1], t.c[2][1]});
        // One more cell on each side absorbs rounding, as the centre test decides anyway; the
        // clamps keep index inside the grid.
        const int c0 = std::max(int(std::floor((tx0 - x0) / cell)) - 1, 0);
        const int c1 = std::min(int(std::ceil((tx1 - x0) / cell)) + 1, nx - 1);
        const int r0 = std::max(int(std::floor((ty0 - y0) / cell)) - 1, 0);
        const int r1 = std::min(int(std::ceil((ty1 - y0) / cell)) + 1, ny - 1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const SectionPoint centre{x0 + cell * (float(c) + 0.5f),
                                          y0 + cell * (float(r) + 0.5f), z};
                if (pointInTriangle2d(centre, t))
                    solid[index(r, c)] = 1;
            }
        }
    }
    return SlabCells{std::move(solid), nx, ny, x0, y0, cell};
}

std::vector<SectionLoop> rasterSlabOutline(const std::vector<LocalTriangle> &triangles,
                                           const std::vector<std::uint32_t> &indices, float z,
                                           float layerStep)
{
    SlabCells cells = rasterSlabCells(triangles, indices, z, layerStep);
    if (cells.solid.empty())
        return {};
    const int nx = cells.nx, ny = cells.ny;
    const float x0 = cells.x0, y0 = cells.y0, cell = cells.cell;
    std::vector<std::uint8_t> &solid = cells.solid;
    const auto index = [nx](int r, int c) {
        return std::size_t(r) * std::size_t(nx) + std::size_t(c);
    };
    std::vector<RowRuns> rows(std::size_t(ny), RowRuns{});
    for (int r = 0; r < ny; ++r)
        rows[std::size_t(r)] = setRuns(&solid[index(r, 0)], nx);
    solid = {};
    // Closing: dilate then erode by g cells.
    const int g = std::max(1, int(std::ceil(0.75f / cell)));
    // Closing has to come first: a small gap in a wall would otherwise let the exterior flow in,
    // and the inside would not be filled as a hole.
    const std::vector<RowRuns> exterior = exteriorRuns(closeRuns(rows, nx, g), nx);
    std::vector<SectionPoint> vertices;
    std::unordered_map<std::uint64_t, std::uint32_t> corner;
    // Gives each grid corner one index, so that edges of neighbouring cells meet in the same
    // vertex and can be chained. A row has nx + 1 corners, which makes the key unique: with nx
    // 2002, corner i 3, j 2 is 2 x 2003 + 3 = 4009.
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
    auto edge = [&](int i0, int j0, int i1, int j1) {
        const std::uint32_t a = vertex(i0, j0), b = vertex(i1, j1);
        if (known.insert((std::uint64_t(a) << 32) | b).second)
            edges.emplace_back(a, b);
    };
    // Solid cells and holes have no boundary between them: only the cells of each run that
    // meet the exterior above, below or at the run's ends give edges, in row-major order.
    const RowRuns wholeRow{{0, nx - 1}};
    std::vector<Run> columns;
    for (int r = 0; r < ny; ++r) {
        // Beyond the first and last row everything counts as exterior. Closing can fill cells
        // right up to the grid's border, and without this their outer side would get no edge and
        // the loop would stay open.
        const RowRuns &above = r == 0 ? wholeRow : exterior[std::size_t(r) - 1];
        const RowRuns &below = r == ny - 1 ? wholeRow : exterior[std::size_t(r) + 1];
        std::size_t atAbove = 0, atBelow = 0;
        for (const Run &run : complementRuns(exterior[std::size_t(r)], nx)) {
            const RowRuns span{run};
            columns.clear();
            columns.emplace_back(run.first, run.first);
            columns.emplace_back(run.second, run.second);
            for (const Run &piece : intersectRuns(above, span))
                columns.push_back(piece);
            for (const Run &piece : intersectRuns(below, span))
                columns.push_back(piece);
            // Pieces may overlap, and done makes each column count once, in the ascending order
            // inRuns needs. For the run {3, 9} with {5, 7} open above and {6, 8} below, columns 3,
            // 5, 6, 7, 8 and 9 are visited and 4 is skipped.
            std::sort(columns.begin(), columns.end());
            int done = run.first - 1;
            for (const Run &piece : columns) {
                for (int c = std::max(piece.first, done + 1); c <= piece.second; ++c) {
                    // The four edges go round the cell with its inside on the left,
                    // counter-clockwise with x to the right and y up: cell c 1, r 1 gives (1, 1),
                    // (2, 1), (2, 2), (1, 2). Reversing one of them would break the chain.
                    if (inRuns(above, &atAbove, c))
                        edge(c, r, c + 1, r);
                    // The runs are maximal, so past each end lies the exterior or the grid's
                    // border, and the side edges need no test.
                    if (c == run.second)
                        edge(c + 1, r, c + 1, r + 1);
                    if (inRuns(below, &atBelow, c))
                        edge(c + 1, r + 1, c, r + 1);
                    if (c == run.first)
                        edge(c, r + 1, c, r);
                }
                done = std::max(done, piece.second);
            }
        }
    }
    if (edges.empty())
        return {};
    // Every corner has as many edges in as out, so no chain is left open. Straight sides keep a
    // point at each cell corner, and a lone cell gives 5 points.
    return traceDirectedLoops(vertices, edges);
}

} // namespace fouraxis::detail
