/*
 * Answers whether a point lies in a region and where a segment crosses its edges, reading only the
 * edges that can matter. The constructor files the edges three ways: by square cell for nearness,
 * by row for the ray test, and by angle for near parallel edges. Both queries are meant to give
 * the answers of a plain scan in single precision, so the search is widened by a reach that grows
 * with the part's size. An edge may be filed in several cells, so a query number stamped on it
 * keeps it from being tested twice. The stamps change even in const queries, so one grid must not
 * be queried by two threads at once.
 */
#include "internal/RegionEdgeGrid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace fouraxis::radial {

namespace {

constexpr double kHalfTurn = 3.14159265358979323846;

// Edges turned from a query edge by more than this stand far enough from parallel that the
// plain scan's single-precision crossing lies within kGridCrossingReach of both edges, in the
// part's size; nearer parallel ones are read wherever they lie.
constexpr double kGridNearParallel = 3e-3;
// The scan's rounding moves its crossing by about a thousandth of the size at that angle.
constexpr double kGridCrossingReach = 1e-2;
// The scan's own reach about a point: one micron squared, beside its rounding.
constexpr double kGridPointReach = 1e-3;

// Folds a direction into the half turn from 0 up to but not including kHalfTurn, so an edge and
// its reverse get the same angle. The second test is needed because (-1, 0) gives exactly a half
// turn, which must become 0 like (1, 0).
double edgeDirectionAngle(float ex, float ey)
{
    double a = std::atan2(double(ey), double(ex));
    if (a < 0)
        a += kHalfTurn;
    if (a >= kHalfTurn)
        a -= kHalfTurn;
    return a;
}

} // namespace

RegionEdgeGrid::RegionEdgeGrid(const Clip::PathsD &region)
{
    for (const Clip::PathD &path : region) {
        const std::size_t m = path.size();
        for (std::size_t j = 0; j < m; ++j) {
            Edge e;
            // The ends are rounded to float before anything is derived from them, so the box, the
            // cells and the queries all see the same coordinates. The modulo closes the path from
            // its last point to its first.
            e.ax = float(path[j].x);
            e.ay = float(path[j].y);
            e.bx = float(path[(j + 1) % m].x);
            e.by = float(path[(j + 1) % m].y);
            e.angle = edgeDirectionAngle(e.bx - e.ax, e.by - e.ay);
            m_edges.push_back(e);
        }
    }
    // An empty region leaves the tables unbuilt; both queries test for this first.
    if (m_edges.empty())
        return;
    m_x0 = m_x1 = m_edges[0].ax;
    m_y0 = m_y1 = m_edges[0].ay;
    for (const Edge &e : m_edges) {
        m_x0 = std::min({m_x0, double(e.ax), double(e.bx)});
        m_x1 = std::max({m_x1, double(e.ax), double(e.bx)});
        m_y0 = std::min({m_y0, double(e.ay), double(e.by)});
        m_y1 = std::max({m_y1, double(e.ay), double(e.by)});
    }
    // The floor keeps the cell size above zero when all points coincide.
    const double size = std::max({m_x1 - m_x0, m_y1 - m_y0, 1e-6});
    // About as many cells as edges for a square region, up to 256 across. With 100 edges in a 20
    // by 10 box, across is 10 and a cell 2 wide, which gives 11 columns and 6 rows; the extra one
    // of each takes points on the far border.
    const int across = std::clamp(int(std::sqrt(double(m_edges.size()))), 1, 256);
    m_cell = size / across;
    m_nx = std::min(across, int((m_x1 - m_x0) / m_cell)) + 1;
    m_ny = std::min(across, int((m_y1 - m_y0) / m_cell)) + 1;

    // Each edge in every cell that a piece of it no longer than a cell overlaps.
    const std::size_t cells = std::size_t(m_nx) * std::size_t(m_ny);
    // Holds the last edge filed in each cell, because neighbouring pieces of one edge often share
    // a cell.
    std::vector<std::uint32_t> last(cells, std::uint32_t(-1));
    m_cellStart.assign(cells + 1, 0);
    // Runs twice over all edges, first to count and then to fill. Both passes must visit the same
    // cells, or the offsets would not fit the entries.
    auto eachCell = [&](std::uint32_t id, auto &&use) {
        const Edge &e = m_edges[id];
        const double ex = double(e.bx) - e.ax, ey = double(e.by) - e.ay;
        // A long slanted edge taken whole would be filed in every cell of its bounding box; short
        // pieces keep it to the cells along its way.
        const int pieces = std::max(1, int(std::ceil(std::hypot(ex, ey) / m_cell)));
        const double pad = 1e-6 * m_cell;
        for (int k = 0; k < pieces; ++k) {
            const double s0 = double(k) / pieces, s1 = double(k + 1) / pieces;
            const double xa = e.ax + ex * s0, xb = e.ax + ex * s1;
            const double ya = e.ay + ey * s0, yb = e.ay + ey * s1;
            int range[4];
            if (!cellRange(std::min(xa, xb) - pad, std::min(ya, yb) - pad,
                           std::max(xa, xb) + pad, std::max(ya, yb) + pad, range))
                continue;
            for (int iy = range[1]; iy <= range[3]; ++iy)
                for (int ix = range[0]; ix <= range[2]; ++ix) {
                    const std::size_t c = std::size_t(iy) * std::size_t(m_nx) + std::size_t(ix);
                    if (last[c] != id) {
                        last[c] = id;
                        use(c);
                    }
                }
        }
    };
    const auto count = std::uint32_t(m_edges.size());
    // Counting one place further on lets the running sum turn counts into starts: counts 2, 0, 3
    // become 0, 2, 2, 5, and cell c owns the entries from m_cellStart[c] up to m_cellStart[c + 1].
    for (std::uint32_t id = 0; id < count; ++id)
        eachCell(id, [&](std::size_t c) { ++m_cellStart[c + 1]; });
    std::partial_sum(m_cellStart.begin(), m_cellStart.end(), m_cellStart.begin());
    m_cellEdges.resize(m_cellStart.back());
    std::vector<std::uint32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    // Without this reset the fill would skip the edge that was counted last in each cell.
    std::fill(last.begin(), last.end(), std::uint32_t(-1));
    for (std::uint32_t id = 0; id < count; ++id)
        eachCell(id, [&](std::size_t c) { m_cellEdges[fill[c]++] = id; });

    // Each edge in every row its heights span, and one more each side.
    auto rowsOf = [&](const Edge &e, int &r0, int &r1) {
        // The spare row on each side absorbs rounding. The ray test reads a single row, and an
        // edge missing there would flip its answer.
        r0 = std::max(0, int(std::floor((std::min(e.ay, e.by) - m_y0) / m_cell)) - 1);
        r1 = std::min(m_ny - 1, int(std::floor((std::max(e.ay, e.by) - m_y0) / m_cell)) + 1);
    };
    m_rowStart.assign(std::size_t(m_ny) + 1, 0);
    for (const Edge &e : m_edges) {
        int r0, r1;
        rowsOf(e, r0, r1);
        for (int r = r0; r <= r1; ++r)
            ++m_rowStart[std::size_t(r) + 1];
    }
    std::partial_sum(m_rowStart.begin(), m_rowStart.end(), m_rowStart.begin());
    m_rowEdges.resize(m_rowStart.back());
    std::vector<std::uint32_t> rowFill(m_rowStart.begin(), m_rowStart.end() - 1);
    for (std::uint32_t id = 0; id < count; ++id) {
        int r0, r1;
        rowsOf(m_edges[id], r0, r1);
        for (int r = r0; r <= r1; ++r)
            m_rowEdges[rowFill[std::size_t(r)]++] = id;
    }

    // Edge numbers sorted by angle, with the angles in a parallel array for the binary search in
    // crossings.
    m_byAngle.resize(m_edges.size());
    std::iota(m_byAngle.begin(), m_byAngle.end(), 0u);
    std::sort(m_byAngle.begin(), m_byAngle.end(), [&](std::uint32_t a, std::uint32_t b) {
        return m_edges[a].angle < m_edges[b].angle;
    });
    m_angles.reserve(m_byAngle.size());
    for (const std::uint32_t id : m_byAngle)
        m_angles.push_back(m_edges[id].angle);
    // Zero stands for not yet seen, so a query must never run with m_query at 0.
    m_stamp.assign(m_edges.size(), 0);
}

// Writes the first column and row, then the last column and row, all inclusive and clipped to the
// grid. Returns false when the box misses the grid, and for NaN as well because the test is
// negated.
bool RegionEdgeGrid::cellRange(double lox, double loy, double hix, double hiy,
                               int range[4]) const
{
    if (!(hix >= m_x0 && lox <= m_x0 + m_nx * m_cell && hiy >= m_y0 &&
          loy <= m_y0 + m_ny * m_cell))
        return false;
    range[0] = std::max(0, int(std::floor((lox - m_x0) / m_cell)));
    range[1] = std::max(0, int(std::floor((loy - m_y0) / m_cell)));
    range[2] = std::min(m_nx - 1, int(std::floor((hix - m_x0) / m_cell)));
    range[3] = std::min(m_ny - 1, int(std::floor((hiy - m_y0) / m_cell)));
    return range[0] <= range[2] && range[1] <= range[3];
}

// Marks the edge as a side effect, so a second call within the same query returns true.
bool RegionEdgeGrid::touched(std::uint32_t edge) const
{
    if (m_stamp[edge] == m_query)
        return true;
    m_stamp[edge] = m_query;
    return false;
}

// Calls visit at most once for each edge in a query. The caller must have raised m_query first, or
// edges stamped by the previous query would be skipped.
template <typename Visit>
void RegionEdgeGrid::visitNear(double lox, double loy, double hix, double hiy,
                               Visit &&visit) const
{
    int range[4];
    if (!cellRange(lox, loy, hix, hiy, range))
        return;
    for (int iy = range[1]; iy <= range[3]; ++iy)
        for (int ix = range[0]; ix <= range[2]; ++ix) {
            const std::size_t c = std::size_t(iy) * std::size_t(m_nx) + std::size_t(ix);
            for (std::uint32_t k = m_cellStart[c]; k < m_cellStart[c + 1]; ++k)
                if (!touched(m_cellEdges[k]))
                    visit(m_edges[m_cellEdges[k]]);
        }
}

namespace {

// The diagonal of the box round the region and the given box: the size the scan's rounding
// grows with.
double gridSizeWith(double x0, double y0, double x1, double y1, double lox, double loy, double hix,
                double hiy)
{
    return std::hypot(std::max(x1, hix) - std::min(x0, lox),
                      std::max(y1, hiy) - std::min(y0, loy));
}

} // namespace

// Points on an edge count as inside. Otherwise an odd number of crossings means inside, so a
// hole's path takes its area out again.
bool RegionEdgeGrid::contains(float x, float y) const
{
    if (m_edges.empty())
        return false;
    // When the counter wraps to 0, old stamps could match new query numbers, so they are cleared
    // and counting restarts at 1.
    if (++m_query == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        m_query = 1;
    }
    const double reach =
        kGridCrossingReach * gridSizeWith(m_x0, m_y0, m_x1, m_y1, x, y, x, y) + kGridPointReach + 1e-4;
    bool near = false;
    visitNear(x - reach, y - reach, x + reach, y + reach, [&](const Edge &e) {
        if (near)
            return;
        near = pointOnEdge(x, y, e.ax, e.ay, e.bx, e.by);
    });
    if (near)
        return true;
    // Crossings of the ray towards +x: only edges whose heights span y can cross it, and
    // every one of them lies in y's row. The scan reads each edge from its far end.
    const int row = int(std::floor((double(y) - m_y0) / m_cell));
    if (row < 0 || row >= m_ny)
        return false;
    bool odd = false;
    for (std::uint32_t k = m_rowStart[std::size_t(row)]; k < m_rowStart[std::size_t(row) + 1];
         ++k) {
        const Edge &e = m_edges[m_rowEdges[k]];
        const float ax = e.bx, ay = e.by, bx = e.ax, by = e.ay;
        // The strict comparison counts a corner at height y once: of two edges rising from 0 to 2
        // and from 2 to 4, only the second is crossed at y = 2. Level edges fail the first test,
        // so by - ay cannot be zero in the division.
        if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax)
            odd = !odd;
    }
    return odd;
}

// Appends the positions t along p0 to p1, without clearing out. They come in the order the edges
// are found, not sorted, and a crossing at a corner can appear once for each of its edges.
void RegionEdgeGrid::crossings(float p0x, float p0y, float p1x, float p1y,
                               std::vector<float> &out) const
{
    if (m_edges.empty())
        return;
    if (++m_query == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0);
        m_query = 1;
    }
    const float dx = p1x - p0x, dy = p1y - p0y;
    auto test = [&](const Edge &e) {
        const float qx = e.ax, qy = e.ay;
        const float ex = e.bx - qx;
        const float ey = e.by - qy;
        const float den = ey * dx - ex * dy;
        if (std::fabs(den) <= 1e-10f)
            return;
        // For a segment from (0, 0) to (4, 0) and an edge from (1, -1) to (1, 1), den is 8, t is
        // 0.25 and u is 0.5. Crossings at the segment's own ends are left out, while the edge's
        // ends count with a little slack.
        const float t = ((qx - p0x) * ey - (qy - p0y) * ex) / den;
        if (!(t > 1e-6f && t < 0.999999f))
            return;
        const float u = ((qx - p0x) * dy - (qy - p0y) * dx) / den;
        if (u >= -1e-6f && u <= 1.000001f)
            out.push_back(t);
    };
    const double lox = std::min(p0x, p1x), hix = std::max(p0x, p1x);
    const double loy = std::min(p0y, p1y), hiy = std::max(p0y, p1y);
    const double reach =
        kGridCrossingReach * gridSizeWith(m_x0, m_y0, m_x1, m_y1, lox, loy, hix, hiy) + 1e-4;
    visitNear(lox - reach, loy - reach, hix + reach, hiy + reach, test);
    // Near parallel edges anywhere: their crossings rest on rounding alone.
    const double a = edgeDirectionAngle(dx, dy);
    // Edges already tested through their cells are skipped here by their stamp, so out gets no
    // repeats.
    auto span = [&](double from, double to) {
        auto it = std::lower_bound(m_angles.begin(), m_angles.end(), from);
        for (; it != m_angles.end() && *it <= to; ++it) {
            const std::uint32_t id = m_byAngle[std::size_t(it - m_angles.begin())];
            if (!touched(id))
                test(m_edges[id]);
        }
    };
    span(a - kGridNearParallel, a + kGridNearParallel);
    // Angles wrap at the half turn: for a = 0.001 the window starts at -0.002, so the last 0.002
    // below kHalfTurn must be read too. The next test does the same at the other end.
    if (a - kGridNearParallel < 0)
        span(a - kGridNearParallel + kHalfTurn, kHalfTurn);
    if (a + kGridNearParallel >= kHalfTurn)
        span(0, a + kGridNearParallel - kHalfTurn);
}

} // namespace fouraxis::radial
