#include "internal/ApartRings.h"

#include "PcbGapGeometry.h"
#include "internal/RingEdgeGrid.h"
#include "internal/RingPieces.h"

#include <geometry/Clipper.h>
#include <geometry/mesh/SharedEach.h>

#include <platform/LargePages.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>

namespace pcbregions {

namespace {

// The margin the grid's cells take edges with: a step of the clipping grid, whose points the
// rings are on, so that rounding never leaves an edge out of a cell it reaches.
constexpr double kMargin = 1.0 / 16384.0;
// As the clipping's polygons: those of no more area are left out, their rings kept.
constexpr double kPolygonArea = 1e-8;
// Within this (mm) the grid's points are integers below 2^25: their differences' products
// are exact in 64 bits, and so every test of meeting and of order below.
constexpr double kLargest = 2000.0;

double gridScale()
{
    return Clip::ScaleForPrecision(kPcbClipPrecision);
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

std::int64_t cross(std::int64_t ox, std::int64_t oy, std::int64_t ax, std::int64_t ay,
                   std::int64_t bx, std::int64_t by)
{
    return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox);
}

// Whether (px, py) lies on the edge, its ends included.
bool onEdge(const Edge &e, std::int64_t px, std::int64_t py)
{
    return cross(e.ax, e.ay, e.bx, e.by, px, py) == 0 && std::min(e.ax, e.bx) <= px &&
           px <= std::max(e.ax, e.bx) && std::min(e.ay, e.by) <= py && py <= std::max(e.ay, e.by);
}

// Whether two edges have a point in common, exactly.
bool edgesMeet(const Edge &e, const Edge &f)
{
    const std::int64_t d1 = cross(f.ax, f.ay, f.bx, f.by, e.ax, e.ay);
    const std::int64_t d2 = cross(f.ax, f.ay, f.bx, f.by, e.bx, e.by);
    const std::int64_t d3 = cross(e.ax, e.ay, e.bx, e.by, f.ax, f.ay);
    const std::int64_t d4 = cross(e.ax, e.ay, e.bx, e.by, f.bx, f.by);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return onEdge(f, e.ax, e.ay) || onEdge(f, e.bx, e.by) || onEdge(e, f.ax, f.ay) ||
           onEdge(e, f.bx, f.by);
}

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
// at one vertex the one rising less. -1 when there is none. Heights are compared exactly, as
// fractions of the grid's integers.
std::ptrdiff_t firstEdgeAbove(const Clip::PointD &p, std::int64_t px, std::int64_t py,
                              std::uint32_t ring, const EdgeList &edges, const EdgeGrid &grid)
{
    using Wide = __int128;
    const int x = grid.column(p.x);
    std::ptrdiff_t best = -1;
    // The crossing's height num / den (den > 0) and the edge's rise dy / dx (dx > 0).
    Wide bestNum = 0, bestDen = 1;
    std::int64_t bestDy = 0, bestDx = 1;
    for (int y = grid.row(p.y); y < grid.rows(); ++y) {
        grid.eachIn(x, y, [&](std::uint32_t k) {
            const Edge &e = edges[k];
            if (e.ring == ring || (e.ax <= px) == (e.bx <= px))
                return;
            std::int64_t dx = e.bx - e.ax, dy = e.by - e.ay;
            Wide num = Wide(e.ay) * dx + Wide(px - e.ax) * dy, den = dx;
            if (dx < 0) {
                dx = -dx;
                dy = -dy;
                num = -num;
                den = -den;
            }
            if (!(num > Wide(py) * den))
                return;
            const Wide lower = num * bestDen - bestNum * den;
            if (best < 0 || lower < 0 || (lower == 0 && Wide(dy) * bestDx < Wide(bestDy) * dx)) {
                best = std::ptrdiff_t(k);
                bestNum = num;
                bestDen = den;
                bestDy = dy;
                bestDx = dx;
            }
        });
        // Any edge crossing lower than the best lies in this row or one already walked.
        if (best >= 0 && double(bestNum) / double(bestDen) / 16384.0 < grid.rowTop(y) - kMargin)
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

bool pointLess(const Clip::PointD &a, const Clip::PointD &b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Two edges of different rings meeting only at an end they share, a vertex where the rings
// touch.
bool meetAtTouch(const Edge &e, const Edge &f, const std::vector<Clip::PointD> &touches)
{
    if (e.ring == f.ring)
        return false;
    const Clip::PointD *shared = nullptr;
    bool eFromA = false, fFromA = false;
    if (e.a == f.a) {
        shared = &e.a;
        eFromA = fFromA = true;
    } else if (e.a == f.b) {
        shared = &e.a;
        eFromA = true;
    } else if (e.b == f.a) {
        shared = &e.b;
        fFromA = true;
    } else if (e.b == f.b) {
        shared = &e.b;
    } else {
        return false;
    }
    if (!std::binary_search(touches.begin(), touches.end(), *shared, pointLess))
        return false;
    // Along one line from the shared end, the shorter edge's other end lies on the longer.
    return eFromA ? !onEdge(f, e.bx, e.by) &&
                        (fFromA ? !onEdge(e, f.bx, f.by) : !onEdge(e, f.ax, f.ay))
                  : !onEdge(f, e.ax, e.ay) &&
                        (fFromA ? !onEdge(e, f.bx, f.by) : !onEdge(e, f.ax, f.ay));
}

bool isTouch(const std::vector<Clip::PointD> &touches, const Clip::PointD &p)
{
    return std::binary_search(touches.begin(), touches.end(), p, pointLess);
}

// The grid point next to the edge's start strictly inside it, where the edge passes one.
std::optional<Clip::PointD> innerGridPoint(const Edge &e, double scale)
{
    const std::int64_t dx = e.bx - e.ax, dy = e.by - e.ay;
    const std::int64_t g = std::gcd(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    if (g < 2)
        return std::nullopt;
    return Clip::PointD{double(e.ax + dx / g) / scale, double(e.ay + dy / g) / scale};
}

// Pieces a pass over this many edges is split into, to run side by side: one for a small
// set, where the threads would cost more than they save.
std::size_t piecesFor(std::size_t edges)
{
    constexpr std::size_t kPieceEdges = std::size_t(1) << 15;
    if (edges < 4 * kPieceEdges)
        return 1;
    return std::min<std::size_t>(edges / kPieceEdges,
                                 4 * (std::size_t(geometry::ThreadPool::sharedWorkers()) + 1));
}

// task(k) for every k below count, on the shared pool's threads and this one.
void sideBySide(std::size_t count, const std::function<void(std::size_t)> &task)
{
    if (count == 1) {
        task(0);
        return;
    }
    geometry::SharedEach(geometry::ThreadPool::lasting(), count, task)
        .finish(geometry::noCheck, 0.0, 0.0);
}

// task(k, part) for every k below count, the range cut into `pieces` parts run side by side.
void eachSideBySide(std::size_t count, std::size_t pieces,
                    const std::function<void(std::size_t, std::size_t)> &task)
{
    sideBySide(pieces, [&](std::size_t part) {
        for (std::size_t k = part * count / pieces, to = (part + 1) * count / pieces; k < to; ++k)
            task(k, part);
    });
}

// The edges of a set of rings and their grid, as a nesting of them made them.
struct RingEdges
{
    EdgeList edges;
    EdgeGrid grid;
};

// nestApartRings, where rings may also touch at the given vertices (sorted by pointLess), each
// shared by two rings that meet nowhere else. Unless checkMeetings, the caller knows that the
// rings meet nowhere else. The edges and grid the rings were nested with go to kept, when
// given, once they are nested.
bool nestRings(const Clip::PathsD &rings, const std::vector<Clip::PointD> &touches,
               std::vector<int> &parents, bool checkMeetings = true, RingEdges *kept = nullptr)
{
    const double apart = kMargin;
    const double scale = gridScale();
    parents.assign(rings.size(), -1);
    if (rings.empty())
        return true;
    const std::vector<std::size_t> firstEdge = ringStarts(rings);
    const std::size_t edgeCount = firstEdge.back();
    const std::size_t pieces = piecesFor(edgeCount);
    // The rings in pieces of about as many edges each.
    const std::vector<std::size_t> ringCut = ringCuts(firstEdge, pieces);
    EdgeList edges(edgeCount);
    LargePages::advise(edges.data(), edgeCount * sizeof(Edge));
    std::vector<double> areas(rings.size());
    std::vector<char> refused(pieces, 0);
    sideBySide(pieces, [&](std::size_t k) {
        for (std::size_t r = ringCut[k]; r < ringCut[k + 1]; ++r) {
            const Clip::PathD &ring = rings[r];
            areas[r] = Clip::Area(ring);
            if (ring.size() < 3 || !(std::fabs(areas[r]) > kPolygonArea)) {
                refused[k] = 1;
                return;
            }
            for (std::uint32_t i = 0; i < ring.size(); ++i) {
                const Clip::PointD &a = ring[i];
                if (!(std::fabs(a.x) < kLargest && std::fabs(a.y) < kLargest)) {
                    refused[k] = 1;
                    return;
                }
                ::new (static_cast<void *>(&edges[firstEdge[r] + i]))
                    Edge(ringEdge(ring, i, std::uint32_t(r), scale));
            }
        }
    });
    if (std::find(refused.begin(), refused.end(), 1) != refused.end())
        return false;
    // Each ray starts from a point of its ring on no other ring: a vertex that is no touch,
    // or where every vertex is one, a grid point inside an edge (listed in innerStarts). A
    // ring with none is refused. Apart rings start from any vertex.
    std::vector<char> allTouches(touches.empty() ? 0 : rings.size(), 0);
    std::vector<Clip::PathD> innerStarts(allTouches.size());
    for (std::uint32_t r = 0, first = 0; r < allTouches.size(); first += rings[r++].size()) {
        if (std::any_of(rings[r].begin(), rings[r].end(),
                        [&](const Clip::PointD &p) { return !isTouch(touches, p); }))
            continue;
        allTouches[r] = 1;
        for (std::uint32_t i = 0; i < rings[r].size(); ++i)
            if (const auto inner = innerGridPoint(edges[first + i], scale))
                innerStarts[r].push_back(*inner);
        if (innerStarts[r].empty())
            return false;
    }
    EdgeGrid grid;
    if (!grid.build(edges, apart, pieces, sideBySide))
        return false;
    // No two edges near each other but neighbours along a ring: bands of rows side by side,
    // all stopping once one has found two that meet.
    std::atomic<bool> meet{false};
    const std::size_t bands = std::min<std::size_t>(pieces, std::size_t(grid.rows()));
    sideBySide(checkMeetings ? bands : 1, [&](std::size_t band) {
        if (!checkMeetings)
            return;
        std::vector<std::uint32_t> here;
        const int y0 = int(band * std::size_t(grid.rows()) / bands);
        const int y1 = int((band + 1) * std::size_t(grid.rows()) / bands);
        for (int y = y0; y < y1 && !meet.load(std::memory_order_relaxed); ++y)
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
                        if (!touches.empty() && meetAtTouch(e, f, touches))
                            continue;
                        if (edgesMeet(e, f)) {
                            meet.store(true, std::memory_order_relaxed);
                            return;
                        }
                    }
            }
    });
    if (meet.load())
        return false;
    // From each ring's highest start a ray up to the first edge of another ring it meets: the
    // start lies on no other ring, so the ring is inside that edge's ring, or beside it and
    // inside the same. Where rings only lie beside each other round a loop, rays down, right
    // and left as well, each the ray up of the plane turned over or round.
    struct Link
    {
        int ring = -1;
        bool inside = false;
    };
    const std::size_t n = rings.size();
    constexpr int kWays = 4;
    std::vector<std::array<Link, kWays>> links(n);
    std::vector<std::array<char, kWays>> has(n, {0, 0, 0, 0});
    // Way 1 turns the plane over, which turns every ring's direction round; 2 and 3 turn it
    // a quarter round.
    const auto turned = [](int way, double x, double y) -> Clip::PointD {
        switch (way) {
        case 1:
            return {x, -y};
        case 2:
            return {-y, x};
        case 3:
            return {y, -x};
        default:
            return {x, y};
        }
    };
    const auto cast = [&](int way, const std::vector<std::size_t> &asked) {
        EdgeList turnedEdges;
        if (way != 0)
            turnedEdges = edges;
        const EdgeList &es = way == 0 ? edges : turnedEdges;
        if (way != 0)
            for (Edge &e : turnedEdges) {
                e.a = turned(way, e.a.x, e.a.y);
                e.b = turned(way, e.b.x, e.b.y);
                const auto swapOrNegate = [way](std::int64_t &x, std::int64_t &y) {
                    const std::int64_t ox = x, oy = y;
                    x = way == 1 ? ox : way == 2 ? -oy : oy;
                    y = way == 1 ? -oy : way == 2 ? ox : -ox;
                };
                swapOrNegate(e.ax, e.ay);
                swapOrNegate(e.bx, e.by);
            }
        EdgeGrid g;
        if (way != 0 && !g.build(es, apart, pieces, sideBySide))
            return false;
        const EdgeGrid &used = way == 0 ? grid : g;
        // Each ring's ray on its own: pieces of the rings asked side by side.
        const std::size_t parts = std::max<std::size_t>(std::min(pieces, asked.size()), 1);
        sideBySide(parts, [&](std::size_t part) {
            for (std::size_t at = part * asked.size() / parts,
                             to = (part + 1) * asked.size() / parts;
                 at < to; ++at) {
                const std::size_t r = asked[at];
                // The farthest start along the ray: from the ring's extreme vertex no edge of its
                // own lies ahead, and rays from farther on settle more rings outright.
                // Whether a vertex is a touch is asked only of one that would lead.
                const bool skipTouches = !allTouches.empty() && !allTouches[r];
                const Clip::PointD *start = nullptr;
                double most = -std::numeric_limits<double>::infinity();
                const Clip::PathD &candidates =
                    allTouches.empty() || skipTouches ? rings[r] : innerStarts[r];
                for (const Clip::PointD &p : candidates)
                    if (turned(way, p.x, p.y).y > most && !(skipTouches && isTouch(touches, p))) {
                        most = turned(way, p.x, p.y).y;
                        start = &p;
                    }
                const Clip::PointD from = turned(way, start->x, start->y);
                const std::ptrdiff_t k =
                    firstEdgeAbove(from, std::llround(from.x * scale), std::llround(from.y * scale),
                                   std::uint32_t(r), es, used);
                has[r][way] = 1;
                if (k >= 0) {
                    const Edge &e = es[std::size_t(k)];
                    // The side of a ring its area lies on: left of its edges when it runs
                    // counter-clockwise. Below an edge running left is its left.
                    links[r][way] = {int(e.ring),
                                     ((areas[e.ring] > 0.0) != (way == 1)) == (e.b.x < e.a.x)};
                }
            }
        });
        return true;
    };
    std::vector<char> resolved(n, 0);
    // Every ring a link settles, and those beside them in turn.
    const auto settle = [&] {
        std::vector<std::vector<std::size_t>> besideOf(n);
        std::vector<std::size_t> ready;
        for (std::size_t r = 0; r < n; ++r)
            for (int w = 0; w < kWays && !resolved[r]; ++w) {
                const Link &l = links[r][w];
                if (!has[r][w])
                    continue;
                if (l.ring < 0 || l.inside) {
                    parents[r] = l.ring;
                    resolved[r] = 1;
                    ready.push_back(r);
                } else {
                    besideOf[std::size_t(l.ring)].push_back(r);
                }
            }
        for (std::size_t r = 0; r < n; ++r)
            if (resolved[r] && !besideOf[r].empty())
                ready.push_back(r);
        while (!ready.empty()) {
            const std::size_t h = ready.back();
            ready.pop_back();
            for (std::size_t r : besideOf[h])
                if (!resolved[r]) {
                    parents[r] = parents[h];
                    resolved[r] = 1;
                    ready.push_back(r);
                }
        }
    };
    std::vector<std::size_t> asked(n);
    std::iota(asked.begin(), asked.end(), std::size_t(0));
    for (int way = 0; way < kWays && !asked.empty(); ++way) {
        if (!cast(way, asked))
            return false;
        settle();
        asked.erase(std::remove_if(asked.begin(), asked.end(),
                                   [&](std::size_t r) { return resolved[r] != 0; }),
                    asked.end());
    }
    if (!asked.empty())
        return false;
    if (kept) {
        kept->edges = std::move(edges);
        kept->grid = std::move(grid);
    }
    return true;
}

using Touch = RingTouch;

// The vertices the rings share, each by two passes of two different rings, the pass of the
// lower ring first; false when one is shared more often, by a ring with itself, or by a board
// ring (the first boardRings). The passes are sorted in pieces side by side.
bool findTouches(const Clip::PathsD &rings, std::size_t boardRings, std::vector<Touch> &touches)
{
    struct Pass
    {
        Clip::PointD at;
        std::uint32_t ring, index;
    };
    const std::vector<std::size_t> firsts = ringStarts(rings);
    const std::size_t vertices = firsts.back();
    const std::size_t pieces = piecesFor(vertices);
    // The rings in pieces of about as many vertices each, their passes read side by side.
    const std::vector<std::size_t> ringCut = ringCuts(firsts, pieces);
    // task(i, pass) for the passes of piece k in the rings' order, i counting every vertex.
    // Read from the rings as they are wanted: the passes are only ever held once, sorted.
    const auto eachPass = [&](std::size_t k, const auto &task) {
        for (std::size_t r = ringCut[k]; r < ringCut[k + 1]; ++r)
            for (std::uint32_t i = 0; i < rings[r].size(); ++i)
                task(firsts[r] + i, Pass{rings[r][i], std::uint32_t(r), i});
    };
    const auto less = [](const Pass &a, const Pass &b) { return pointLess(a.at, b.at); };
    // Sorted by buckets of points between splitters from a sample: a point's passes all land
    // in one bucket, each bucket sorted and read on its own, side by side, the touches kept in
    // the buckets' order, which is the points' order.
    std::vector<Clip::PointD> splitters;
    if (pieces > 1) {
        std::vector<Clip::PointD> sample;
        const std::size_t stride = std::max<std::size_t>(1, vertices / (pieces * 64));
        for (std::size_t i = stride / 2, r = 0; i < vertices; i += stride) {
            while (firsts[r + 1] <= i)
                ++r;
            sample.push_back(rings[r][i - firsts[r]]);
        }
        std::sort(sample.begin(), sample.end(), pointLess);
        for (std::size_t k = 1; k < pieces; ++k) {
            const Clip::PointD &p = sample[k * sample.size() / pieces];
            if (splitters.empty() || pointLess(splitters.back(), p))
                splitters.push_back(p);
        }
    }
    const std::size_t buckets = splitters.size() + 1;
    const auto bucketOf = [&](const Clip::PointD &p) {
        return std::size_t(std::upper_bound(splitters.begin(), splitters.end(), p, pointLess) -
                           splitters.begin());
    };
    std::vector<Pass> sorted(vertices);
    std::vector<std::size_t> bucketStart(buckets + 1, 0);
    if (buckets == 1) {
        sideBySide(pieces, [&](std::size_t k) {
            eachPass(k, [&](std::size_t i, const Pass &pass) { sorted[i] = pass; });
        });
        bucketStart[1] = vertices;
    } else {
        // Counted and placed by the pieces of passes, each piece's share of a bucket after
        // the earlier pieces' shares.
        std::vector<std::vector<std::size_t>> counts(pieces, std::vector<std::size_t>(buckets, 0));
        std::vector<std::uint32_t> bucket(vertices);
        sideBySide(pieces, [&](std::size_t k) {
            eachPass(k, [&](std::size_t i, const Pass &pass) {
                bucket[i] = std::uint32_t(bucketOf(pass.at));
                ++counts[k][bucket[i]];
            });
        });
        std::vector<std::vector<std::size_t>> at(pieces, std::vector<std::size_t>(buckets, 0));
        std::size_t total = 0;
        for (std::size_t b = 0; b < buckets; ++b) {
            bucketStart[b] = total;
            for (std::size_t k = 0; k < pieces; ++k) {
                at[k][b] = total;
                total += counts[k][b];
            }
        }
        bucketStart[buckets] = total;
        sideBySide(pieces, [&](std::size_t k) {
            eachPass(k,
                     [&](std::size_t i, const Pass &pass) { sorted[at[k][bucket[i]]++] = pass; });
        });
    }
    std::vector<std::vector<Touch>> found(buckets);
    std::vector<char> refused(buckets, 0);
    sideBySide(buckets, [&](std::size_t b) {
        const auto from = sorted.begin() + std::ptrdiff_t(bucketStart[b]);
        const auto to = sorted.begin() + std::ptrdiff_t(bucketStart[b + 1]);
        std::sort(from, to, less);
        for (std::size_t i = bucketStart[b], end = bucketStart[b + 1]; i < end;) {
            std::size_t j = i + 1;
            while (j < end && sorted[j].at == sorted[i].at)
                ++j;
            if (j - i > 2) {
                refused[b] = 1;
                return;
            }
            if (j - i == 2) {
                const Pass &a = sorted[i], &c = sorted[i + 1];
                if (a.ring == c.ring || a.ring < boardRings || c.ring < boardRings) {
                    refused[b] = 1;
                    return;
                }
                // Which pass the sort put first depends on where the buckets were cut.
                if (a.ring < c.ring)
                    found[b].push_back({a.at, {a.ring, c.ring}, {a.index, c.index}});
                else
                    found[b].push_back({a.at, {c.ring, a.ring}, {c.index, a.index}});
            }
            i = j;
        }
    });
    touches.clear();
    if (std::find(refused.begin(), refused.end(), 1) != refused.end())
        return false;
    for (const std::vector<Touch> &part : found)
        touches.insert(touches.end(), part.begin(), part.end());
    return true;
}

// Whether the grid point lies inside the ring, which does not pass through it.
bool encloses(const Edge *edges, std::size_t count, std::int64_t px, std::int64_t py)
{
    bool inside = false;
    for (std::size_t i = 0; i < count; ++i) {
        const Edge &e = edges[i];
        if ((e.ay > py) == (e.by > py))
            continue;
        const __int128 along = __int128(px - e.ax) * (e.by - e.ay);
        const __int128 up = __int128(py - e.ay) * (e.bx - e.ax);
        if (e.by > e.ay ? along < up : along > up)
            inside = !inside;
    }
    return inside;
}

enum class OverKnown
{
    Refused,
    Nested,
    Unknown
};

// The nesting of the board's rings (the first `first`) and the copper's, the copper's own
// nesting and touches known: the board's rings are nested alone and each copper ring is met
// only with the board's edges near it and the board's rings round it. Refused where nesting
// them all would refuse; Unknown where this cannot tell and they are nested all together.
OverKnown nestOverKnown(const Clip::PathsD &rings, std::size_t first, const RingNesting &known,
                        std::vector<int> &parents)
{
    const double scale = gridScale();
    const std::size_t copperCount = rings.size() - first;
    const Clip::PathsD board(rings.begin(), rings.begin() + std::ptrdiff_t(first));
    // The board's edges and grid as its nesting made them, each board edge numbered by its
    // ring, in the rings' order.
    std::vector<int> boardParents;
    RingEdges nested;
    if (!nestRings(board, {}, boardParents, true, &nested))
        return OverKnown::Unknown;
    const EdgeList &boardEdges = nested.edges;
    const EdgeGrid &grid = nested.grid;
    const std::vector<std::size_t> boardFirst = ringStarts(board);
    std::vector<int> depth(first, 0);
    std::vector<PcbBounds> boardBox(first);
    for (std::size_t b = 0; b < first; ++b) {
        for (int p = boardParents[b]; p >= 0; p = boardParents[std::size_t(p)])
            ++depth[b];
        for (const Clip::PointD &p : board[b])
            boardBox[b].add(p);
    }
    struct Box
    {
        std::int64_t x0, y0, x1, y1;
    };
    std::vector<Box> boxes(copperCount);
    parents.assign(rings.size(), -1);
    for (std::size_t b = 0; b < first; ++b)
        parents[b] = boardParents[b];
    std::size_t points = 0;
    for (std::size_t k = first; k < rings.size(); ++k)
        points += rings[k].size();
    const std::size_t pieces = piecesFor(points);
    std::atomic<bool> meet{false};
    eachSideBySide(copperCount, pieces, [&](std::size_t c, std::size_t) {
        if (meet.load(std::memory_order_relaxed))
            return;
        const Clip::PathD &ring = rings[first + c];
        std::vector<Edge> edges(ring.size());
        Box box{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()};
        PcbBounds near;
        for (std::uint32_t i = 0; i < ring.size(); ++i) {
            const Clip::PointD &a = ring[i];
            edges[i] = ringEdge(ring, i, std::uint32_t(first + c), scale);
            box = {std::min(box.x0, edges[i].ax), std::min(box.y0, edges[i].ay),
                   std::max(box.x1, edges[i].ax), std::max(box.y1, edges[i].ay)};
            near.add(a);
        }
        boxes[c] = box;
        // Only a ring whose box reaches cells holding board edges can meet one.
        const int x0 = grid.column(near.minX - kMargin), x1 = grid.column(near.maxX + kMargin);
        const int y0 = grid.row(near.minY - kMargin), y1 = grid.row(near.maxY + kMargin);
        bool reached = false;
        for (int y = y0; y <= y1 && !reached; ++y)
            for (int x = x0; x <= x1 && !reached; ++x)
                reached = grid.countIn(x, y) != 0;
        if (reached)
            for (const Edge &e : edges) {
                const int ex0 = grid.column(std::min(e.a.x, e.b.x) - kMargin);
                const int ex1 = grid.column(std::max(e.a.x, e.b.x) + kMargin);
                const int ey0 = grid.row(std::min(e.a.y, e.b.y) - kMargin);
                const int ey1 = grid.row(std::max(e.a.y, e.b.y) + kMargin);
                for (int y = ey0; y <= ey1; ++y)
                    for (int x = ex0; x <= ex1; ++x)
                        grid.eachIn(x, y, [&](std::uint32_t k) {
                            const Edge &f = boardEdges[k];
                            if (std::min(e.ax, e.bx) > std::max(f.ax, f.bx) ||
                                std::min(f.ax, f.bx) > std::max(e.ax, e.bx) ||
                                std::min(e.ay, e.by) > std::max(f.ay, f.by) ||
                                std::min(f.ay, f.by) > std::max(e.ay, e.by))
                                return;
                            if (edgesMeet(e, f))
                                meet.store(true, std::memory_order_relaxed);
                        });
            }
        // A ring inside copper is on the board as its copper is: no board ring lies between.
        const int inCopper = known.parents[c];
        if (inCopper >= 0) {
            parents[first + c] = int(first) + inCopper;
            return;
        }
        const Edge &start = edges.front();
        int innermost = -1;
        for (std::size_t b = 0; b < first; ++b)
            if (ring.front().x > boardBox[b].minX && ring.front().x < boardBox[b].maxX &&
                ring.front().y > boardBox[b].minY && ring.front().y < boardBox[b].maxY &&
                (innermost < 0 || depth[b] > depth[std::size_t(innermost)]) &&
                encloses(boardEdges.data() + boardFirst[b], board[b].size(), start.ax, start.ay))
                innermost = int(b);
        parents[first + c] = innermost;
    });
    if (meet.load())
        return OverKnown::Refused;
    // Copper round a board ring would leave a cut-out's copper to clip.
    for (std::size_t b = 0; b < first; ++b) {
        const Edge &start = boardEdges[boardFirst[b]];
        for (std::size_t c = 0; c < copperCount; ++c) {
            const Box &box = boxes[c];
            if (start.ax <= box.x0 || start.ax >= box.x1 || start.ay <= box.y0 ||
                start.ay >= box.y1)
                continue;
            const Clip::PathD &ring = rings[first + c];
            std::vector<Edge> edges(ring.size());
            for (std::uint32_t i = 0; i < ring.size(); ++i) {
                edges[i] = ringEdge(ring, i, 0, scale);
            }
            if (encloses(edges.data(), edges.size(), start.ax, start.ay))
                return OverKnown::Refused;
        }
    }
    return OverKnown::Nested;
}

double turn(const Clip::PointD &from, const Clip::PointD &to)
{
    double a = std::atan2(to.y, to.x) - std::atan2(from.y, from.x);
    while (a < 0.0)
        a += 2 * M_PI;
    while (a >= 2 * M_PI)
        a -= 2 * M_PI;
    return a;
}

// The rings of the clearance from copper rings running with the copper on their left that
// touch: at a touch the clearance's boundary leaves along the other ring's edge, round the
// clearance between the two, and a ring that comes back to a vertex is parted there. False
// when the copper on either side of a touch is not apart from the other's.
bool clearanceRings(const Clip::PathsD &copper, std::vector<Touch> touches, Clip::PathsD &out)
{
    const auto at = [&](std::uint32_t r, std::ptrdiff_t i) -> const Clip::PointD & {
        const std::ptrdiff_t n = std::ptrdiff_t(copper[r].size());
        return copper[r][std::size_t(((i % n) + n) % n)];
    };
    // Each vertex's next along the clearance, for the rings at a touch only: the others are
    // kept as they are.
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> next(copper.size());
    std::vector<char> involved(copper.size(), 0);
    for (const Touch &t : touches)
        for (const std::uint32_t r : t.ring)
            if (next[r].empty())
                for (std::uint32_t i = 0; i < copper[r].size(); ++i)
                    next[r].push_back({r, std::uint32_t((i + 1) % copper[r].size())});
    for (Touch &t : touches) {
        Clip::PointD out2[2], in2[2];
        for (int s = 0; s < 2; ++s) {
            const Clip::PointD &v = t.at;
            const std::ptrdiff_t i = std::ptrdiff_t(t.index[s]);
            const Clip::PointD &o = at(t.ring[s], i + 1), &in = at(t.ring[s], i - 1);
            out2[s] = {o.x - v.x, o.y - v.y};
            in2[s] = {in.x - v.x, in.y - v.y};
        }
        // The copper of a pass lies counter-clockwise from its way out to its way in. When
        // neither pass's holds the other's edges, each ring bounds a wedge of copper alone
        // and the clearance is bounded across them; when each holds the other's, each bounds
        // a wedge of clearance (a hole at its outer, say) and stays as it is. Any other way
        // the two cross.
        int held[2] = {0, 0};
        for (int s = 0; s < 2; ++s) {
            const double wedge = turn(out2[s], in2[s]);
            for (const Clip::PointD &d : {out2[1 - s], in2[1 - s]}) {
                const double a = turn(out2[s], d);
                if (a == 0.0 || a == wedge)
                    return false;
                held[s] += a < wedge;
            }
        }
        if (held[0] != held[1] || held[0] == 1)
            return false;
        if (held[0] == 2)
            continue;
        std::swap(next[t.ring[0]][t.index[0]], next[t.ring[1]][t.index[1]]);
        involved[t.ring[0]] = involved[t.ring[1]] = 1;
    }
    std::vector<Clip::PointD> sortedTouches;
    for (const Touch &t : touches)
        sortedTouches.push_back(t.at);
    std::sort(sortedTouches.begin(), sortedTouches.end(), pointLess);
    std::vector<std::vector<char>> seen(copper.size());
    for (std::uint32_t r = 0; r < copper.size(); ++r) {
        if (!involved[r]) {
            out.push_back(copper[r]);
            continue;
        }
        seen[r].resize(copper[r].size(), 0);
    }
    // Walks each cycle; a vertex met again closes the loop since the first meeting.
    for (std::uint32_t r = 0; r < copper.size(); ++r) {
        if (!involved[r])
            continue;
        for (std::uint32_t i = 0; i < copper[r].size(); ++i) {
            if (seen[r][i])
                continue;
            Clip::PathD walk;
            std::uint32_t cr = r, ci = i;
            while (!seen[cr][ci]) {
                seen[cr][ci] = 1;
                const Clip::PointD &p = copper[cr][ci];
                if (isTouch(sortedTouches, p)) {
                    const auto again = std::find(walk.begin(), walk.end(), p);
                    if (again != walk.end()) {
                        out.emplace_back(again, walk.end());
                        walk.erase(again, walk.end());
                    }
                }
                walk.push_back(p);
                const auto step = next[cr][ci];
                cr = step.first;
                ci = step.second;
            }
            if (!walk.empty())
                out.push_back(std::move(walk));
        }
    }
    return true;
}

} // namespace

bool nestApartRings(const Clip::PathsD &rings, std::vector<int> &parents)
{
    return nestRings(rings, {}, parents);
}

bool nestTouchingRings(const Clip::PathsD &rings, std::vector<int> &parents,
                       std::vector<RingTouch> *found)
{
    std::vector<Touch> touches;
    if (!findTouches(rings, 0, touches))
        return false;
    // Rings whose touches close round (two touching twice, three each touching the next)
    // hold clearance between them that no ring bounds, which the split does not follow.
    std::vector<std::size_t> group(rings.size());
    std::iota(group.begin(), group.end(), std::size_t(0));
    const auto root = [&group](std::size_t k) {
        while (group[k] != k)
            k = group[k] = group[group[k]];
        return k;
    };
    for (const Touch &t : touches) {
        const std::size_t a = root(t.ring[0]), b = root(t.ring[1]);
        if (a == b)
            return false;
        group[std::max(a, b)] = std::min(a, b);
    }
    // Two rings crossing at a touch cross at another one as well: no chain closing round, no
    // crossing.
    std::vector<Clip::PointD> at;
    for (const Touch &t : touches)
        at.push_back(t.at);
    std::sort(at.begin(), at.end(), pointLess);
    if (!nestRings(rings, at, parents))
        return false;
    if (found)
        *found = std::move(touches);
    return true;
}

bool nestingDepths(const std::vector<int> &parents, std::vector<int> &depth,
                   const std::function<bool(std::size_t)> &counted)
{
    const std::size_t count = parents.size();
    for (int p : parents)
        if (p < -1 || p >= static_cast<int>(count))
            return false;
    depth.assign(count, -1);
    // Each chain walked once: up to the first ring whose depth is known, then down again.
    std::vector<std::size_t> chain;
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t at = k;
        while (depth[at] < 0 && parents[at] >= 0) {
            if (chain.size() > count)
                return false;
            chain.push_back(at);
            at = static_cast<std::size_t>(parents[at]);
        }
        if (depth[at] < 0)
            depth[at] = 0;
        for (; !chain.empty(); chain.pop_back()) {
            const std::size_t p = static_cast<std::size_t>(parents[chain.back()]);
            depth[chain.back()] = depth[p] + (!counted || counted(p) ? 1 : 0);
        }
    }
    return true;
}

void polygonsOfNesting(const Clip::PathsD &rings, const std::vector<int> &parents,
                       const std::vector<int> &depth, std::size_t from,
                       std::vector<Clip::PathsD> &polygons)
{
    constexpr std::size_t kNone = ~std::size_t(0);
    std::vector<std::size_t> polygonOf(rings.size(), kNone);
    std::vector<Clip::PathsD> all;
    for (std::size_t k = from; k < rings.size(); ++k)
        if (depth[k] % 2 == 0) {
            polygonOf[k] = all.size();
            all.push_back({rings[k]});
        }
    for (std::size_t k = 0; k < rings.size(); ++k)
        if (parents[k] >= 0 && polygonOf[std::size_t(parents[k])] != kNone)
            all[polygonOf[std::size_t(parents[k])]].push_back(rings[k]);
    for (Clip::PathsD &polygon : all)
        if (netArea(polygon) > kPolygonArea)
            polygons.push_back(std::move(polygon));
}

bool snapToClippingGrid(const Clip::PathD &in, Clip::PathD &out)
{
    return snapRing(in, gridScale(), out);
}

bool splitWithoutClipping(const Clip::PathsD &board, const PcbCopperRegion &copperRegion,
                          BoardSplit &out)
{
    const Clip::PathsD &copper = copperRegion.rings;
    const RingNesting *known = copperRegion.nesting.get();
    if (board.empty() || copper.empty())
        return false;
    const double scale = gridScale();
    Clip::PathsD rings(board.size() + copper.size());
    for (std::size_t k = 0; k < board.size(); ++k)
        if (!snapRing(board[k], scale, rings[k]))
            return false;
    // Thousands of rings, each snapped on its own.
    std::size_t points = 0;
    for (const Clip::PathD &ring : copper)
        points += ring.size();
    const std::size_t pieces = piecesFor(points);
    std::vector<char> unsnapped(pieces, 0);
    eachSideBySide(copper.size(), pieces, [&](std::size_t k, std::size_t part) {
        if (!unsnapped[part] && !snapRing(copper[k], scale, rings[board.size() + k]))
            unsnapped[part] = 1;
    });
    if (std::find(unsnapped.begin(), unsnapped.end(), 1) != unsnapped.end())
        return false;
    const std::size_t first = board.size();
    // Every ring turned its way, side by side.
    const auto orientAll = [&](const Clip::PathsD &from, Clip::PathsD &to, const auto &positive) {
        eachSideBySide(from.size(), pieces,
                       [&](std::size_t k, std::size_t) { to[k] = oriented(from[k], positive(k)); });
    };
    // A nesting of other rings than these is not taken up.
    if (known && known->parents.size() != copper.size())
        known = nullptr;
    std::vector<int> knownParents;
    const OverKnown over =
        known ? nestOverKnown(rings, first, *known, knownParents) : OverKnown::Unknown;
    if (over == OverKnown::Refused)
        return false;
    std::vector<Touch> touches;
    std::vector<Clip::PointD> touchPoints;
    if (over == OverKnown::Nested) {
        touches = known->touches;
        for (const Touch &t : touches)
            touchPoints.push_back(t.at);
    } else {
        if (!findTouches(rings, first, touches))
            return false;
        for (Touch &t : touches) {
            touchPoints.push_back(t.at);
            // Copper rings only: numbered among the copper from here on.
            t.ring[0] -= std::uint32_t(first);
            t.ring[1] -= std::uint32_t(first);
        }
        std::sort(touchPoints.begin(), touchPoints.end(), pointLess);
    }

    // The board and copper rings round each ring, from their nesting.
    struct Nesting
    {
        std::vector<int> parents, boardRound, copperRound;
    };
    const auto derive = [&](Nesting &n) {
        if (!nestingDepths(n.parents, n.boardRound, [&](std::size_t p) { return p < first; }) ||
            !nestingDepths(n.parents, n.copperRound, [&](std::size_t p) { return p >= first; }))
            return false;
        // Copper round a board ring would leave a cut-out's copper to clip.
        for (std::size_t k = 0; k < first && k < n.copperRound.size(); ++k)
            if (n.copperRound[k] != 0)
                return false;
        return true;
    };
    const auto nest = [&](const Clip::PathsD &set, Nesting &n, bool checkMeetings) {
        return nestRings(set, touchPoints, n.parents, checkMeetings) && derive(n);
    };
    // Copper on no board, or in a cut-out, is clipped away whole, rings inside it and all.
    const auto offBoard = [&](const Nesting &n) {
        for (std::size_t k = first; k < n.boardRound.size(); ++k)
            if (n.boardRound[k] % 2 == 0)
                return true;
        return false;
    };
    const auto polygonsOf = [](const Clip::PathsD &oriented, const Nesting &n, std::size_t from,
                               bool copperDepth, std::vector<Clip::PathsD> &polygons) {
        std::vector<int> depth(n.parents.size());
        for (std::size_t k = 0; k < depth.size(); ++k)
            depth[k] = n.copperRound[k] + (copperDepth ? 0 : n.boardRound[k]);
        polygonsOfNesting(oriented, n.parents, depth, from, polygons);
    };

    Nesting copperNest;
    if (over == OverKnown::Nested) {
        copperNest.parents = std::move(knownParents);
        if (!derive(copperNest))
            return false;
    } else if (!nest(rings, copperNest, true)) {
        return false;
    }
    if (offBoard(copperNest)) {
        // The copper on the board keeps its nesting: the rings round an on-board ring are on
        // the board too (no copper is round a board ring), so its parent is kept, and the
        // touches between kept rings are kept. Nesting the rest again would find the same.
        std::vector<int> kept(rings.size(), -1);
        std::size_t count = 0;
        for (std::size_t k = 0; k < rings.size(); ++k)
            if (k < first || copperNest.boardRound[k] % 2 == 1) {
                kept[k] = int(count);
                if (count != k)
                    rings[count] = std::move(rings[k]);
                ++count;
            }
        if (count == first)
            return false;
        std::vector<int> parents(count, -1);
        for (std::size_t k = 0; k < copperNest.parents.size(); ++k)
            if (kept[k] >= 0 && copperNest.parents[k] >= 0) {
                const int parent = kept[std::size_t(copperNest.parents[k])];
                if (parent < 0)
                    return false;
                parents[std::size_t(kept[k])] = parent;
            }
        rings.resize(count);
        std::size_t left = 0;
        for (const Touch &t : touches) {
            const int a = kept[first + t.ring[0]], b = kept[first + t.ring[1]];
            if (a < 0 || b < 0)
                continue;
            Touch &moved = touches[left++];
            moved = t;
            moved.ring[0] = std::uint32_t(std::size_t(a) - first);
            moved.ring[1] = std::uint32_t(std::size_t(b) - first);
        }
        touches.resize(left);
        touchPoints.clear();
        for (const Touch &t : touches)
            touchPoints.push_back(t.at);
        std::sort(touchPoints.begin(), touchPoints.end(), pointLess);
        copperNest.parents = std::move(parents);
        if (!derive(copperNest))
            return false;
    }
    BoardSplit split;
    // The copper as the intersection gives it: its rings already are a valid set, touching
    // where they do.
    Clip::PathsD all(rings.size());
    orientAll(rings, all, [&](std::size_t k) { return copperNest.copperRound[k] % 2 == 0; });
    // The board's rings in all only keep the indices: they are oriented for the clearance.
    polygonsOf(all, copperNest, first, true, split.copperPolygons);
    split.boardCopper.assign(all.begin() + std::ptrdiff_t(first), all.end());

    // The clearance: where copper rings touch, its rings run otherwise and are nested anew.
    Clip::PathsD clearance(rings.begin(), rings.begin() + std::ptrdiff_t(first));
    const Nesting *regionNest = &copperNest;
    Nesting touchedNest;
    if (touches.empty()) {
        clearance.insert(clearance.end(), rings.begin() + std::ptrdiff_t(first), rings.end());
    } else {
        // Passes read on the copper as oriented, whose indices run backwards where a ring
        // was turned round.
        for (Touch &t : touches)
            for (int s = 0; s < 2; ++s) {
                const std::size_t k = first + t.ring[s];
                if ((Clip::Area(all[k]) > 0.0) != (Clip::Area(rings[k]) > 0.0))
                    t.index[s] = std::uint32_t(rings[k].size()) - 1 - t.index[s];
            }
        Clip::PathsD touched;
        if (!clearanceRings(split.boardCopper, touches, touched))
            return false;
        for (Clip::PathD &ring : touched)
            if (ring.size() < 3)
                return false;
        clearance.insert(clearance.end(), touched.begin(), touched.end());
        // The clearance's edges are the board's and the copper's, which meet only at the
        // touches, each passed once by a relinked ring: its two edges there are neighbours
        // and the other two are those of two copper rings that met only there. Two edges of
        // one copper ring at a touch overlapping would have met the ring's next edge.
        if (!nest(clearance, touchedNest, false) || offBoard(touchedNest))
            return false;
        regionNest = &touchedNest;
    }
    Clip::PathsD regionRings(clearance.size());
    orientAll(clearance, regionRings, [&](std::size_t k) {
        return (regionNest->boardRound[k] + regionNest->copperRound[k]) % 2 == 0;
    });
    polygonsOf(regionRings, *regionNest, 0, false, split.polygons);
    split.region = std::move(regionRings);
    out = std::move(split);
    return true;
}

} // namespace pcbregions
