// Path arithmetic of the clipping adapter that needs no clipping engine: areas, point
// containment, vertex simplification and paths from coordinate lists.

#include "Clipper.h"

#include "GeometryError.h"
#include "internal/EdgeStrips.h"
#include "mesh/SharedEach.h"
#include "mesh/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

namespace Clip {

namespace {

template <typename Path>
double signedArea(const Path &path)
{
    const std::size_t n = path.size();
    if (n < 3)
        return 0.0;
    double sum = 0.0;
    auto prev = path.back();
    for (const auto &p : path) {
        sum += (static_cast<double>(prev.x) - static_cast<double>(p.x)) *
               (static_cast<double>(prev.y) + static_cast<double>(p.y));
        prev = p;
    }
    return sum * 0.5;
}

__extension__ typedef __int128 Wide;

inline Wide widen(std::int64_t v) { return v; }
inline double widen(double v) { return v; }

// Sign of the cross product (b - a) x (p - a), exact for integers.
template <typename Point>
int side(const Point &a, const Point &b, const Point &p)
{
    const auto c = (widen(b.x) - widen(a.x)) * (widen(p.y) - widen(a.y)) -
                   (widen(b.y) - widen(a.y)) * (widen(p.x) - widen(a.x));
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// One edge a -> b of a polygon in the answer for p: true when p lies on the edge; otherwise
// flips inside when the edge straddles the horizontal through p and passes right of p.
template <typename Point>
bool edgeStep(const Point &a, const Point &b, const Point &p, bool &inside)
{
    const bool aAbove = a.y > p.y;
    const bool bAbove = b.y > p.y;
    const int s = side(a, b, p);
    if (s == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
        std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y))
        return true;
    if (aAbove != bAbove && (s > 0) == (b.y > a.y))
        inside = !inside;
    return false;
}

template <typename Point, typename Path>
PointInPolygonResult pointInPolygon(const Point &p, const Path &polygon)
{
    if (polygon.size() < 3)
        return PointInPolygonResult::IsOutside;
    bool inside = false;
    const Point *a = &polygon.back();
    for (const Point &b : polygon) {
        if (edgeStep(*a, b, p, inside))
            return PointInPolygonResult::IsOn;
        a = &b;
    }
    return inside ? PointInPolygonResult::IsInside : PointInPolygonResult::IsOutside;
}

template <typename Point>
double distanceToLineSquared(const Point &p, const Point &a, const Point &b)
{
    const double ax = static_cast<double>(p.x) - static_cast<double>(a.x);
    const double ay = static_cast<double>(p.y) - static_cast<double>(a.y);
    const double bx = static_cast<double>(b.x) - static_cast<double>(a.x);
    const double by = static_cast<double>(b.y) - static_cast<double>(a.y);
    const double len2 = bx * bx + by * by;
    if (len2 == 0.0)
        return 0.0;
    const double c = ax * by - ay * bx;
    return c * c / len2;
}

// Whether simplify() removes a vertex: one within epsilon of the line through its neighbours.
// Most rings have none, and simplify's bookkeeping would then be all its cost.
template <typename Path> bool simplifies(const Path &path, double epsilon, bool closed)
{
    const std::size_t n = path.size();
    if (n < 4)
        return false;
    const double limit = epsilon * epsilon;
    for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i)
        if (distanceToLineSquared(path[i], path[i > 0 ? i - 1 : n - 1],
                                  path[i + 1 < n ? i + 1 : 0]) <= limit)
            return true;
    return false;
}

// Removes, nearest first (the lower index first among equals), the vertices within epsilon of
// the line through their current neighbours. The removable vertices wait in a heap that holds
// each once, keyed by its current distance: a removal moves its two neighbours' keys, so the
// heap never fills with outdated entries, and it stays O(n log n).
template <typename Path>
Path simplify(const Path &path, double epsilon, bool closed)
{
    const std::size_t n = path.size();
    if (!simplifies(path, epsilon, closed))
        return path;
    const double limit = epsilon * epsilon;
    constexpr std::size_t kOut = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> prev(n), next(n), place(n, kOut), heap;
    std::vector<double> dist(n);
    std::vector<char> removed(n, 0);
    heap.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        prev[i] = i == 0 ? n - 1 : i - 1;
        next[i] = i + 1 == n ? 0 : i + 1;
    }
    auto removable = [&](std::size_t i) { return closed || (i != 0 && i != n - 1); };
    auto measure = [&](std::size_t i) {
        dist[i] = removable(i) ? distanceToLineSquared(path[i], path[prev[i]], path[next[i]])
                               : std::numeric_limits<double>::max();
    };
    auto before = [&](std::size_t a, std::size_t b) {
        return dist[a] < dist[b] || (dist[a] == dist[b] && a < b);
    };
    auto put = [&](std::size_t k, std::size_t i) {
        heap[k] = i;
        place[i] = k;
    };
    auto up = [&](std::size_t k) {
        const std::size_t i = heap[k];
        while (k > 0) {
            const std::size_t parent = (k - 1) / 2;
            if (!before(i, heap[parent]))
                break;
            put(k, heap[parent]);
            k = parent;
        }
        put(k, i);
    };
    auto down = [&](std::size_t k) {
        const std::size_t i = heap[k];
        const std::size_t size = heap.size();
        for (;;) {
            std::size_t child = 2 * k + 1;
            if (child >= size)
                break;
            if (child + 1 < size && before(heap[child + 1], heap[child]))
                ++child;
            if (!before(heap[child], i))
                break;
            put(k, heap[child]);
            k = child;
        }
        put(k, i);
    };
    auto push = [&](std::size_t i) {
        place[i] = heap.size();
        heap.push_back(i);
    };
    auto erase = [&](std::size_t i) {
        const std::size_t k = place[i];
        place[i] = kOut;
        const std::size_t last = heap.back();
        heap.pop_back();
        if (last == i)
            return;
        put(k, last);
        up(k);
        down(place[last]);
    };
    for (std::size_t i = 0; i < n; ++i) {
        measure(i);
        if (dist[i] <= limit)
            push(i);
    }
    for (std::size_t k = heap.size() / 2; k-- > 0;)
        down(k);
    std::size_t left = n;
    while (!heap.empty() && left > 2) {
        const std::size_t i = heap.front();
        erase(i);
        removed[i] = 1;
        --left;
        next[prev[i]] = next[i];
        prev[next[i]] = prev[i];
        for (std::size_t j : {prev[i], next[i]}) {
            measure(j);
            const bool queued = place[j] != kOut;
            if (!(dist[j] <= limit)) {
                if (queued)
                    erase(j);
            } else if (!queued) {
                push(j);
                up(place[j]);
            } else {
                up(place[j]);
                down(place[j]);
            }
        }
    }
    Path out;
    out.reserve(left);
    for (std::size_t i = 0; i < n; ++i)
        if (!removed[i])
            out.push_back(path[i]);
    return out;
}

template <typename T, typename Path>
Path makePath(const std::vector<T> &coordinates)
{
    if (coordinates.size() % 2 != 0)
        throw GeometryError("MakePath: odd number of coordinates (" +
                            std::to_string(coordinates.size()) + ")");
    Path path;
    path.reserve(coordinates.size() / 2);
    for (std::size_t i = 0; i < coordinates.size(); i += 2)
        path.push_back({coordinates[i], coordinates[i + 1]});
    return path;
}

} // namespace

double Area(const PathD &path) { return signedArea(path); }
double Area(const Path64 &path) { return signedArea(path); }

double Area(const PathsD &paths)
{
    double sum = 0.0;
    for (const PathD &p : paths)
        sum += signedArea(p);
    return sum;
}

double Area(const Paths64 &paths)
{
    double sum = 0.0;
    for (const Path64 &p : paths)
        sum += signedArea(p);
    return sum;
}

bool IsPositive(const PathD &path) { return signedArea(path) >= 0.0; }

PointInPolygonResult PointInPolygon(const PointD &point, const PathD &polygon)
{
    return pointInPolygon(point, polygon);
}

PointInPolygonResult PointInPolygon(const Point64 &point, const Path64 &polygon)
{
    return pointInPolygon(point, polygon);
}

namespace {

// Paths read in place: one polygon is asked about without a copy of it.
struct PathRange
{
    const PathD *first;
    const PathD *last;
    const PathD *begin() const { return first; }
    const PathD *end() const { return last; }
    std::size_t size() const { return std::size_t(last - first); }
};

PathRange rangeOf(const PathsD &paths) { return {paths.data(), paths.data() + paths.size()}; }

} // namespace

// A point as the sweep sees it: as given, or mirrored over the diagonal.
template <bool Mirrored>
PointD inFrame(const PointD &p)
{
    return Mirrored ? PointD{p.y, p.x} : p;
}

// Even-odd answers for finite points and paths by a sweep in ascending y of the frame.
template <bool Mirrored>
static std::vector<PointInPolygonResult> sweepPointsInPaths(const PathD &points,
                                                            const PathRange &paths)
{
    const auto frame = inFrame<Mirrored>;
    std::vector<PointInPolygonResult> out(points.size(), PointInPolygonResult::IsOutside);
    // Only an edge whose y-range holds p.y can hold p or be straddled at p.y: with points
    // and edges in ascending y, the edges in play stay few for rings of ordinary shape.
    struct Edge
    {
        double minY;
        double maxY;
        PointD from;
        PointD to;
    };
    // Edges spanning no point's y are never in play, and points beside every edge's y are
    // outside: a few points against a long ring, or many against a small one, sort only what
    // meets.
    double lowPoint = std::numeric_limits<double>::infinity(), highPoint = -lowPoint;
    for (const PointD &q : points) {
        const PointD p = frame(q);
        lowPoint = std::min(lowPoint, p.y);
        highPoint = std::max(highPoint, p.y);
    }
    std::vector<Edge> edges;
    double lowEdge = std::numeric_limits<double>::infinity(), highEdge = -lowEdge;
    for (const PathD &path : paths) {
        const std::size_t n = path.size();
        if (n < 3)
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            const PointD a = frame(path[i == 0 ? n - 1 : i - 1]);
            const PointD b = frame(path[i]);
            const double low = std::min(a.y, b.y), high = std::max(a.y, b.y);
            if (high < lowPoint || low > highPoint)
                continue;
            edges.push_back({low, high, a, b});
            lowEdge = std::min(lowEdge, low);
            highEdge = std::max(highEdge, high);
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge &a, const Edge &b) { return a.minY < b.minY; });
    std::vector<std::size_t> order;
    order.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        if (frame(points[i]).y >= lowEdge && frame(points[i]).y <= highEdge)
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return frame(points[a]).y < frame(points[b]).y;
    });
    std::vector<const Edge *> active;
    std::size_t next = 0;
    for (std::size_t k : order) {
        const PointD p = frame(points[k]);
        while (next < edges.size() && edges[next].minY <= p.y)
            active.push_back(&edges[next++]);
        // Below this point means below every later one too.
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](const Edge *e) { return e->maxY < p.y; }),
                     active.end());
        bool inside = false;
        bool on = false;
        for (const Edge *e : active) {
            if (edgeStep(e->from, e->to, p, inside)) {
                on = true;
                break;
            }
        }
        out[k] = on ? PointInPolygonResult::IsOn
                    : (inside ? PointInPolygonResult::IsInside : PointInPolygonResult::IsOutside);
    }
    return out;
}

// Whether every point of the paths is finite, and whether their box is wider than tall: the
// edges in play are those spanning a point's y, so a wide region (a line of text) sweeps
// faster along x, mirrored over the diagonal, which keeps every answer.
struct PathsShape
{
    bool finite = true;
    bool wide = false;
};

static PathsShape shapeOf(const PathRange &paths)
{
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -minX;
    double minY = minX;
    double maxY = -minX;
    PathsShape shape;
    for (const PathD &path : paths)
        for (const PointD &p : path) {
            shape.finite = shape.finite && std::isfinite(p.x) && std::isfinite(p.y);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    shape.wide = maxX - minX > maxY - minY;
    return shape;
}

// One finite point asked alone of finite paths, as the sweep would answer it: the sweep's
// edges in play are those spanning the point's y, the others flip nothing, so one walk over
// every edge in the sweep's frame gives its answer without copies or sorting.
template <bool Mirrored>
static PointInPolygonResult onePointInPaths(const PointD &point, const PathRange &paths)
{
    const auto frame = inFrame<Mirrored>;
    const PointD at = frame(point);
    bool inside = false;
    for (const PathD &path : paths) {
        if (path.size() < 3)
            continue;
        PointD a = frame(path.back());
        for (const PointD &q : path) {
            const PointD b = frame(q);
            // Wholly above or below the point: the edge neither holds it nor flips it.
            if ((a.y > at.y && b.y > at.y) || (a.y < at.y && b.y < at.y)) {
                a = b;
                continue;
            }
            if (edgeStep(a, b, at, inside))
                return PointInPolygonResult::IsOn;
            a = b;
        }
    }
    return inside ? PointInPolygonResult::IsInside : PointInPolygonResult::IsOutside;
}

static std::vector<PointInPolygonResult> pointsInPaths(const PathD &points,
                                                       const PathRange &paths)
{
    std::vector<PointInPolygonResult> out(points.size(), PointInPolygonResult::IsOutside);
    if (points.empty())
        return out;
    const auto finite = [](const PointD &p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    const PathsShape shape = shapeOf(paths);
    // The sweep orders by y, which a NaN would leave without an order.
    if (!shape.finite || !std::all_of(points.begin(), points.end(), finite)) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            bool inside = false;
            for (const PathD &path : paths) {
                const PointInPolygonResult r = pointInPolygon(points[i], path);
                if (r == PointInPolygonResult::IsOn) {
                    out[i] = r;
                    break;
                }
                inside ^= r == PointInPolygonResult::IsInside;
                out[i] = inside ? PointInPolygonResult::IsInside : PointInPolygonResult::IsOutside;
            }
        }
        return out;
    }
    if (points.size() == 1) {
        out.front() = shape.wide ? onePointInPaths<true>(points.front(), paths)
                                 : onePointInPaths<false>(points.front(), paths);
        return out;
    }
    if (!shape.wide)
        return sweepPointsInPaths<false>(points, paths);
    return sweepPointsInPaths<true>(points, paths);
}

struct RingPointStrips::Strips : Internal::EdgeStrips
{
};

RingPointStrips::RingPointStrips(const PathD &ring, bool mirrorWide)
{
    const std::size_t n = ring.size();
    if (n > std::numeric_limits<std::uint32_t>::max())
        throw GeometryError("ring points: a ring of more points than an index holds");
    const PathsShape shape = shapeOf({&ring, &ring + 1});
    m_finite = shape.finite;
    if (n < 3 || !m_finite)
        return;
    m_mirrored = mirrorWide && shape.wide;
    const auto y = [&](std::size_t i) { return m_mirrored ? ring[i].x : ring[i].y; };
    m_low = m_high = y(0);
    for (std::size_t i = 1; i < n; ++i) {
        m_low = std::min(m_low, y(i));
        m_high = std::max(m_high, y(i));
    }
    auto strips = std::make_shared<Strips>();
    strips->file(n, m_low, m_high, [&](std::size_t i) {
        const double a = y(i == 0 ? n - 1 : i - 1), b = y(i);
        return std::pair<double, double>(std::min(a, b), std::max(a, b));
    });
    m_strips = std::move(strips);
}

PointInPolygonResult RingPointStrips::operator()(const PathD &ring, const PointD &point) const
{
    const std::size_t n = ring.size();
    if (n < 3)
        return PointInPolygonResult::IsOutside;
    // What either walk does with points that are not finite.
    if (!m_finite || !std::isfinite(point.x) || !std::isfinite(point.y))
        return pointInPolygon(point, ring);
    // Edges not spanning the point's y neither hold it nor flip it, in either frame.
    const auto frame = [this](const PointD &p) { return m_mirrored ? PointD{p.y, p.x} : p; };
    const PointD at = frame(point);
    if (at.y < m_low || at.y > m_high)
        return PointInPolygonResult::IsOutside;
    const Strips &strips = *m_strips;
    const std::size_t k = strips.strip(at.y);
    bool inside = false;
    for (std::uint32_t e = strips.starts[k]; e < strips.starts[k + 1]; ++e) {
        const std::size_t i = strips.edges[e];
        const PointD a = frame(ring[i == 0 ? n - 1 : i - 1]);
        const PointD b = frame(ring[i]);
        if ((a.y > at.y && b.y > at.y) || (a.y < at.y && b.y < at.y))
            continue;
        if (edgeStep(a, b, at, inside))
            return PointInPolygonResult::IsOn;
    }
    return inside ? PointInPolygonResult::IsInside : PointInPolygonResult::IsOutside;
}

std::vector<PointInPolygonResult> PointsInPaths(const PathD &points, const PathsD &paths)
{
    return pointsInPaths(points, rangeOf(paths));
}

std::vector<PointInPolygonResult> PointsInPolygon(const PathD &points, const PathD &polygon)
{
    return pointsInPaths(points, {&polygon, &polygon + 1});
}

PathD SimplifyPath(const PathD &path, double epsilon, bool isClosedPath)
{
    return simplify(path, epsilon, isClosedPath);
}

Path64 SimplifyPath(const Path64 &path, double epsilon, bool isClosedPath)
{
    return simplify(path, epsilon, isClosedPath);
}

bool PathSimplifies(const PathD &path, double epsilon, bool isClosedPath)
{
    return simplifies(path, epsilon, isClosedPath);
}

namespace {

// Sets of more vertices than this are simplified in batches of rings side by side: a whole
// board's level is some 350,000 vertices, each ring simplified alone.
constexpr std::size_t kSharedSimplifyPoints = 65536;
constexpr std::size_t kSimplifyBatchPoints = 16384;

template <typename Paths> Paths simplifyAll(const Paths &paths, double epsilon, bool closed)
{
    std::size_t points = 0;
    for (const auto &p : paths)
        points += p.size();
    Paths out(paths.size());
    if (points < kSharedSimplifyPoints || paths.size() < 2) {
        for (std::size_t i = 0; i < paths.size(); ++i)
            out[i] = simplify(paths[i], epsilon, closed);
        return out;
    }
    // Batches of consecutive rings of about equal vertices.
    std::vector<std::size_t> starts{0};
    std::size_t held = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        held += paths[i].size();
        if (held >= kSimplifyBatchPoints && i + 1 < paths.size()) {
            starts.push_back(i + 1);
            held = 0;
        }
    }
    starts.push_back(paths.size());
    geometry::SharedEach(geometry::ThreadPool::lasting(), starts.size() - 1, [&](std::size_t k) {
        for (std::size_t i = starts[k]; i < starts[k + 1]; ++i)
            out[i] = simplify(paths[i], epsilon, closed);
    }).finish(geometry::noCheck, 0.0, 0.0);
    return out;
}

} // namespace

PathsD SimplifyPaths(const PathsD &paths, double epsilon, bool isClosedPath)
{
    return simplifyAll(paths, epsilon, isClosedPath);
}

Paths64 SimplifyPaths(const Paths64 &paths, double epsilon, bool isClosedPath)
{
    return simplifyAll(paths, epsilon, isClosedPath);
}

PathD MakePath(const std::vector<double> &coordinates)
{
    return makePath<double, PathD>(coordinates);
}

Path64 MakePath(const std::vector<std::int64_t> &coordinates)
{
    return makePath<std::int64_t, Path64>(coordinates);
}

} // namespace Clip
