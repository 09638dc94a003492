#include "internal/ApartRings.h"

#include "PcbGapGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>

namespace pcbregions {

namespace {

// Two steps of the clipping grid: rings nearer than that may meet once snapped to it.
constexpr double kApart = 2.0 / 16384.0;
// As the clipping's polygons: those of no more area are left out, their rings kept.
constexpr double kPolygonArea = 1e-8;
// Past this a coordinate is not worth the trouble: the clipping is asked.
constexpr double kLargest = 1e9;

double gridScale()
{
    // The clipping's own: the power of two just above 10^precision.
    return std::ldexp(1.0, std::ilogb(std::pow(10.0, kPcbClipPrecision)) + 1);
}

bool snapRing(const Clip::PathD &in, double scale, Clip::PathD &out)
{
    out.clear();
    out.reserve(in.size());
    for (const Clip::PointD &p : in) {
        if (!(std::fabs(p.x) < kLargest) || !(std::fabs(p.y) < kLargest))
            return false;
        out.push_back({std::round(p.x * scale) / scale, std::round(p.y * scale) / scale});
    }
    if (out.size() < 3)
        return false;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] == out[(i + 1) % out.size()])
            return false;
    return true;
}

struct Edge
{
    Clip::PointD a, b;
    std::uint32_t ring, index;
};

double side(const Clip::PointD &a, const Clip::PointD &b, const Clip::PointD &c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double pointSegmentDistance(const Clip::PointD &p, const Clip::PointD &a, const Clip::PointD &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t =
        len2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

bool segmentsNear(const Edge &e, const Edge &f, double apart)
{
    const double d1 = side(f.a, f.b, e.a), d2 = side(f.a, f.b, e.b);
    const double d3 = side(e.a, e.b, f.a), d4 = side(e.a, e.b, f.b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return pointSegmentDistance(e.a, f.a, f.b) <= apart ||
           pointSegmentDistance(e.b, f.a, f.b) <= apart ||
           pointSegmentDistance(f.a, e.a, e.b) <= apart ||
           pointSegmentDistance(f.b, e.a, e.b) <= apart;
}

// The edges of every ring in cells of a uniform grid, each in every cell its box (grown by
// apart) covers.
class EdgeGrid
{
public:
    bool build(const std::vector<Edge> &edges, double apart)
    {
        PcbBounds all;
        for (const Edge &e : edges) {
            all.add(e.a);
            all.add(e.b);
        }
        x0_ = all.minX - apart;
        y0_ = all.minY - apart;
        const double w = all.maxX - all.minX + 2 * apart, h = all.maxY - all.minY + 2 * apart;
        // About one edge a cell over the box: dense copper holds a few each.
        cell_ = std::max(std::sqrt(w * h / double(edges.size())), 16 * apart);
        nx_ = std::clamp(int(std::ceil(w / cell_)), 1, 4096);
        ny_ = std::clamp(int(std::ceil(h / cell_)), 1, 4096);
        cell_ = std::max(w / nx_, h / ny_);
        starts_.assign(std::size_t(nx_) * ny_ + 1, 0);
        // Long slanted edges cover many cells: past a budget the clipping is asked instead.
        const std::size_t budget = 16 * edges.size() + (std::size_t(1) << 21);
        std::size_t total = 0;
        for (const Edge &e : edges) {
            const Span s = span(e, apart);
            total += std::size_t(s.x1 - s.x0 + 1) * std::size_t(s.y1 - s.y0 + 1);
            if (total > budget)
                return false;
            for (int y = s.y0; y <= s.y1; ++y)
                for (int x = s.x0; x <= s.x1; ++x)
                    ++starts_[std::size_t(y) * nx_ + x + 1];
        }
        std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
        items_.resize(total);
        std::vector<std::uint32_t> fill(starts_.begin(), starts_.end() - 1);
        for (std::uint32_t k = 0; k < edges.size(); ++k) {
            const Span s = span(edges[k], apart);
            for (int y = s.y0; y <= s.y1; ++y)
                for (int x = s.x0; x <= s.x1; ++x)
                    items_[fill[std::size_t(y) * nx_ + x]++] = k;
        }
        return true;
    }

    int columns() const { return nx_; }
    int rows() const { return ny_; }
    int column(double x) const { return std::clamp(int((x - x0_) / cell_), 0, nx_ - 1); }
    int row(double y) const { return std::clamp(int((y - y0_) / cell_), 0, ny_ - 1); }
    double rowTop(int y) const { return y0_ + (y + 1) * cell_; }

    template <typename Visit> void eachIn(int x, int y, const Visit &visit) const
    {
        const std::size_t c = std::size_t(y) * nx_ + x;
        for (std::uint32_t i = starts_[c]; i < starts_[c + 1]; ++i)
            visit(items_[i]);
    }
    std::size_t countIn(int x, int y) const
    {
        const std::size_t c = std::size_t(y) * nx_ + x;
        return starts_[c + 1] - starts_[c];
    }

private:
    struct Span
    {
        int x0, y0, x1, y1;
    };
    Span span(const Edge &e, double apart) const
    {
        return {column(std::min(e.a.x, e.b.x) - apart), row(std::min(e.a.y, e.b.y) - apart),
                column(std::max(e.a.x, e.b.x) + apart), row(std::max(e.a.y, e.b.y) + apart)};
    }

    double x0_ = 0, y0_ = 0, cell_ = 1;
    int nx_ = 1, ny_ = 1;
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> items_;
};

bool neighbours(const Edge &e, const Edge &f, const Clip::PathsD &rings)
{
    if (e.ring != f.ring)
        return false;
    const std::size_t n = rings[e.ring].size();
    const std::size_t d = e.index > f.index ? e.index - f.index : f.index - e.index;
    return d == 1 || d == n - 1;
}

// The first edge above p on the vertical through it, read as through a point just right of
// it (so a vertex on that line belongs to the edges on its right): the lowest crossing, of two
// at one vertex the one rising less. -1 when there is none.
std::ptrdiff_t firstEdgeAbove(const Clip::PointD &p, std::uint32_t ring,
                              const std::vector<Edge> &edges, const EdgeGrid &grid)
{
    const int x = grid.column(p.x);
    std::ptrdiff_t best = -1;
    double bestY = 0.0, bestSlope = 0.0;
    for (int y = grid.row(p.y); y < grid.rows(); ++y) {
        grid.eachIn(x, y, [&](std::uint32_t k) {
            const Edge &e = edges[k];
            if (e.ring == ring || (e.a.x <= p.x) == (e.b.x <= p.x))
                return;
            const double slope = (e.b.y - e.a.y) / (e.b.x - e.a.x);
            const double at = e.a.x == p.x   ? e.a.y
                              : e.b.x == p.x ? e.b.y
                                             : e.a.y + (p.x - e.a.x) * slope;
            if (!(at > p.y))
                return;
            if (best < 0 || at < bestY || (at == bestY && slope < bestSlope)) {
                best = std::ptrdiff_t(k);
                bestY = at;
                bestSlope = slope;
            }
        });
        if (best >= 0 && bestY < grid.rowTop(y))
            break;
    }
    return best;
}

Clip::PathD oriented(const Clip::PathD &ring, bool positive)
{
    Clip::PathD out = ring;
    if ((Clip::Area(out) > 0.0) != positive)
        std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

bool nestApartRings(const Clip::PathsD &rings, double apart, std::vector<int> &parents)
{
    parents.assign(rings.size(), -1);
    if (rings.empty())
        return true;
    std::vector<Edge> edges;
    std::vector<double> areas(rings.size());
    for (std::uint32_t r = 0; r < rings.size(); ++r) {
        const Clip::PathD &ring = rings[r];
        areas[r] = Clip::Area(ring);
        if (ring.size() < 3 || !(std::fabs(areas[r]) > kPolygonArea))
            return false;
        for (std::uint32_t i = 0; i < ring.size(); ++i)
            edges.push_back({ring[i], ring[(i + 1) % ring.size()], r, i});
    }
    EdgeGrid grid;
    if (!grid.build(edges, apart))
        return false;
    // No two edges near each other but neighbours along a ring.
    std::vector<std::uint32_t> here;
    for (int y = 0; y < grid.rows(); ++y)
        for (int x = 0; x < grid.columns(); ++x) {
            if (grid.countIn(x, y) < 2)
                continue;
            here.clear();
            grid.eachIn(x, y, [&](std::uint32_t k) { here.push_back(k); });
            for (std::size_t i = 0; i < here.size(); ++i)
                for (std::size_t j = i + 1; j < here.size(); ++j) {
                    const Edge &e = edges[here[i]], &f = edges[here[j]];
                    if (std::min(e.a.x, e.b.x) - apart > std::max(f.a.x, f.b.x) ||
                        std::min(f.a.x, f.b.x) - apart > std::max(e.a.x, e.b.x) ||
                        std::min(e.a.y, e.b.y) - apart > std::max(f.a.y, f.b.y) ||
                        std::min(f.a.y, f.b.y) - apart > std::max(e.a.y, e.b.y) ||
                        neighbours(e, f, rings))
                        continue;
                    if (segmentsNear(e, f, apart))
                        return false;
                }
        }
    // Each ring's top, highest first: a ring met above another reaches higher, so its own
    // parent is known when the lower one asks for it.
    std::vector<Clip::PointD> tops(rings.size());
    for (std::size_t r = 0; r < rings.size(); ++r)
        tops[r] = *std::max_element(rings[r].begin(), rings[r].end(),
                                    [](const Clip::PointD &a, const Clip::PointD &b) {
                                        return a.y < b.y || (a.y == b.y && a.x < b.x);
                                    });
    std::vector<std::size_t> order(rings.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return tops[a].y > tops[b].y; });
    std::vector<char> known(rings.size(), 0);
    for (std::size_t r : order) {
        const std::ptrdiff_t k = firstEdgeAbove(tops[r], std::uint32_t(r), edges, grid);
        if (k >= 0) {
            const Edge &e = edges[std::size_t(k)];
            if (!known[e.ring])
                return false;
            // The side of a ring its area lies on: left of its edges when it runs
            // counter-clockwise. Below an edge running left is its left.
            const bool inside = (areas[e.ring] > 0.0) == (e.b.x < e.a.x);
            parents[r] = inside ? int(e.ring) : parents[e.ring];
        }
        known[r] = 1;
    }
    return true;
}

bool splitWithoutClipping(const Clip::PathsD &board, const Clip::PathsD &copper, BoardSplit &out)
{
    if (board.empty() || copper.empty())
        return false;
    const double scale = gridScale();
    Clip::PathsD rings(board.size() + copper.size());
    for (std::size_t k = 0; k < board.size(); ++k)
        if (!snapRing(board[k], scale, rings[k]))
            return false;
    for (std::size_t k = 0; k < copper.size(); ++k)
        if (!snapRing(copper[k], scale, rings[board.size() + k]))
            return false;
    std::vector<int> parents;
    if (!nestApartRings(rings, kApart, parents))
        return false;
    const std::size_t n = rings.size(), first = board.size();
    // Rings of the board and of the copper round each ring; parents come before nothing in
    // particular, so each chain is walked (a board's nesting is shallow).
    std::vector<int> boardRound(n, 0), copperRound(n, 0);
    std::vector<std::vector<std::size_t>> children(n);
    for (std::size_t k = 0; k < n; ++k) {
        for (int p = parents[k]; p >= 0; p = parents[std::size_t(p)])
            ++(std::size_t(p) < first ? boardRound[k] : copperRound[k]);
        if (parents[k] >= 0)
            children[std::size_t(parents[k])].push_back(k);
        // Copper round a board ring would leave a cut-out's copper to clip; copper on no
        // board, or in a cut-out, is clipped away.
        if (k < first ? copperRound[k] != 0 : boardRound[k] % 2 == 0)
            return false;
    }
    BoardSplit split;
    Clip::PathsD regionRings(n), copperRings(copper.size());
    for (std::size_t k = 0; k < n; ++k) {
        regionRings[k] = oriented(rings[k], (boardRound[k] + copperRound[k]) % 2 == 0);
        if (k >= first)
            copperRings[k - first] = oriented(rings[k], copperRound[k] % 2 == 0);
    }
    const auto polygonOf = [&](std::size_t k, const Clip::PathsD &from, std::size_t offset) {
        Clip::PathsD polygon{from[k - offset]};
        for (std::size_t c : children[k])
            polygon.push_back(from[c - offset]);
        return polygon;
    };
    for (std::size_t k = 0; k < n; ++k) {
        if ((boardRound[k] + copperRound[k]) % 2 == 0) {
            Clip::PathsD polygon = polygonOf(k, regionRings, 0);
            if (netArea(polygon) > kPolygonArea)
                split.polygons.push_back(std::move(polygon));
        }
        if (k >= first && copperRound[k] % 2 == 0) {
            Clip::PathsD polygon = polygonOf(k, copperRings, first);
            if (netArea(polygon) > kPolygonArea)
                split.copperPolygons.push_back(std::move(polygon));
        }
    }
    split.region = std::move(regionRings);
    split.boardCopper = std::move(copperRings);
    out = std::move(split);
    return true;
}

} // namespace pcbregions
