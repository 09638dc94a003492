// Offsets of a large ring set a vertical column of the plane at a time. The engine's sweep
// carries every edge its scan line crosses, so one run over a whole board crosses the board's
// width of edges on every line; in a column only the edges near it.

#include "internal/ClipperBridge.h"
#include "internal/ColumnAreaBounds.h"
#include "internal/ColumnOffsetSize.h"

#include "RingLevelStop.h"
#include "internal/RingRepair.h"
#include "mesh/SharedEach.h"
#include "mesh/ThreadPool.h"

#include <platform/LargePages.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Clip::Bridge {

namespace {

// How a set is cut into columns: from how many vertices, about how many to a column, how
// many columns at most, and how many times the offset's reach a column is wide at least
// (0 for no bound).
struct ColumnShape
{
    std::size_t minPoints;
    std::size_t columnPoints;
    std::size_t maxColumns;
    double reachWidths;
};

// The offsets' columns: their lines lie in the rings they give back, so they stay put.
constexpr ColumnShape kOffsetColumns{kColumnMinPoints, 4096, 64, 0.0};
// An area sums alike however the plane is cut: narrower columns sweep fewer edges at once
// (a sweep costs about its width times its vertices), down to where the reach each column
// offsets twice over outweighs it. Round joins put many arc points round few vertices, so
// small sets are cut too.
constexpr ColumnShape kAreaColumns{2048, 1024, 256, 8.0};
constexpr ClipperLib::cInt kOpenEnd = std::numeric_limits<ClipperLib::cInt>::max();
constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Where the edge a-b crosses the vertical line x. Worked out from the endpoints taken left
// to right, so the two columns beside a line find the same point on the same edge.
ClipperLib::IntPoint crossing(ClipperLib::IntPoint a, ClipperLib::IntPoint b, ClipperLib::cInt x)
{
    if (b.X < a.X)
        std::swap(a, b);
    const long double t = static_cast<long double>(x - a.X) / static_cast<long double>(b.X - a.X);
    const long double y = static_cast<long double>(a.Y) + t * static_cast<long double>(b.Y - a.Y);
    return {x, static_cast<ClipperLib::cInt>(std::llround(y))};
}

// The part of ring on one side of the vertical line x (the right side when right, line
// included): where the ring leaves that side and comes back, its exit and entry are joined
// along the line, which encloses nothing beyond it.
void keepSide(const ClipperLib::Path &ring, ClipperLib::cInt x, bool right, ClipperLib::Path &out)
{
    out.clear();
    const auto in = [x, right](const ClipperLib::IntPoint &p) {
        return right ? p.X >= x : p.X <= x;
    };
    const auto push = [&out](const ClipperLib::IntPoint &p) {
        if (out.empty() || out.back().X != p.X || out.back().Y != p.Y)
            out.push_back(p);
    };
    ClipperLib::IntPoint p = ring.back();
    for (const ClipperLib::IntPoint &q : ring) {
        const bool pIn = in(p);
        const bool qIn = in(q);
        if (pIn && qIn) {
            push(q);
        } else if (pIn) {
            push(p.X == x ? p : crossing(p, q, x));
        } else if (qIn) {
            push(q.X == x ? q : crossing(p, q, x));
            push(q);
        }
        p = q;
    }
    while (out.size() > 1 && out.front().X == out.back().X && out.front().Y == out.back().Y)
        out.pop_back();
}

// The x range a ring spans.
struct RingSpan
{
    ClipperLib::cInt minX = 0;
    ClipperLib::cInt maxX = 0;
};

RingSpan spanOf(const ClipperLib::Path &ring)
{
    RingSpan span{ring.front().X, ring.front().X};
    for (const ClipperLib::IntPoint &p : ring) {
        span.minX = std::min(span.minX, p.X);
        span.maxX = std::max(span.maxX, p.X);
    }
    return span;
}

// The part of ring (spanning span) in lo <= x <= hi (kOpenEnd for no bound), appended to out
// when it still encloses something. A ring handed over as an rvalue is moved when it lies
// wholly inside: most of a column's offset rings do.
template <typename Ring>
void keepBetween(Ring &&ring, RingSpan span, ClipperLib::cInt lo, ClipperLib::cInt hi,
                 ClipperLib::Paths &out, ClipperLib::Path &scratch, ClipperLib::Path &part)
{
    const bool openLo = lo == -kOpenEnd;
    const bool openHi = hi == kOpenEnd;
    if ((!openLo && span.maxX < lo) || (!openHi && span.minX > hi))
        return;
    if ((openLo || span.minX >= lo) && (openHi || span.maxX <= hi)) {
        out.push_back(std::forward<Ring>(ring));
        return;
    }
    const ClipperLib::Path *from = &ring;
    if (!openLo && span.minX < lo) {
        keepSide(*from, lo, true, scratch);
        from = &scratch;
    }
    if (!openHi && span.maxX > hi) {
        keepSide(*from, hi, false, part);
        from = &part;
    }
    if (from->size() >= 3 && ClipperLib::Area(*from) != 0.0)
        out.push_back(*from);
}

struct ColumnPlan
{
    ColumnPlan() = default;
    // rings may point into the plan itself.
    ColumnPlan(const ColumnPlan &) = delete;
    ColumnPlan &operator=(const ColumnPlan &) = delete;

    // The closed rings of the set (three points or more): the caller's own when all are, so
    // that a whole board's level is not copied once more for every offset, else closed.
    const ClipperLib::Paths *rings = nullptr;
    ClipperLib::Paths closed;
    // The x range of each ring: a column passes over the rings out of its reach without
    // walking their points.
    std::vector<RingSpan> spans;
    // Interior column lines, strictly increasing.
    std::vector<ClipperLib::cInt> lines;
    ClipperLib::cInt margin = 0;
    // The x range of the whole set.
    ClipperLib::cInt left = 0;
    ClipperLib::cInt right = 0;
    bool holeLowest = false;
};

// The lines around column c of plan, kOpenEnd on the outer sides.
std::pair<ClipperLib::cInt, ClipperLib::cInt> columnLines(const ColumnPlan &plan, std::size_t c)
{
    return {c == 0 ? -kOpenEnd : plan.lines[c - 1],
            c == plan.lines.size() ? kOpenEnd : plan.lines[c]};
}

// The parts of rings in lo <= x <= hi that still enclose something, appended to out.
void keepAllBetween(ClipperLib::Paths rings, ClipperLib::cInt lo, ClipperLib::cInt hi,
                    ClipperLib::Paths &out, ClipperLib::Path &scratch, ClipperLib::Path &part)
{
    for (ClipperLib::Path &ring : rings) {
        const RingSpan span = spanOf(ring);
        keepBetween(std::move(ring), span, lo, hi, out, scratch, part);
    }
}

// Files the closed rings of paths (three points or more) and their spans into plan.
void fileRings(const ClipperLib::Paths &paths, ColumnPlan &plan)
{
    const auto isClosed = [](const ClipperLib::Path &path) { return path.size() >= 3; };
    if (std::all_of(paths.begin(), paths.end(), isClosed)) {
        plan.rings = &paths;
    } else {
        std::copy_if(paths.begin(), paths.end(), std::back_inserter(plan.closed), isClosed);
        plan.rings = &plan.closed;
    }
    plan.spans.reserve(plan.rings->size());
    for (const ClipperLib::Path &ring : *plan.rings)
        plan.spans.push_back(spanOf(ring));
}

// Files the rings into plan with their extent, the lowest ring's turn and the offset's
// margin; false when no ring is closed.
bool planRings(const ClipperLib::Paths &paths, double delta, JoinType joinType, double miterLimit,
               ColumnPlan &plan)
{
    fileRings(paths, plan);
    const int lowest = lowestClosedPath(*plan.rings);
    if (lowest < 0)
        return false;
    plan.left = plan.spans.front().minX;
    plan.right = plan.spans.front().maxX;
    for (const RingSpan &span : plan.spans) {
        plan.left = std::min(plan.left, span.minX);
        plan.right = std::max(plan.right, span.maxX);
    }
    plan.holeLowest = ClipperLib::Area((*plan.rings)[std::size_t(lowest)]) < 0;
    // How far an offset reaches from its ring, as the groups take it, and a little more.
    plan.margin =
        ClipperLib::cInt(std::ceil(std::fabs(delta) * joinReach(joinType, miterLimit))) + 24;
    return true;
}

// False when the set is better offset in one run.
bool planColumns(const ClipperLib::Paths &paths, double delta, JoinType joinType, EndType endType,
                 double miterLimit, const ColumnShape &shape, ColumnPlan &plan)
{
    if (endType != EndType::Polygon || !std::isfinite(delta) || std::fabs(delta) > kMaxCoord)
        return false;
    std::size_t points = 0;
    for (const ClipperLib::Path &path : paths)
        if (path.size() >= 3)
            points += path.size();
    if (points < shape.minPoints)
        return false;
    if (!planRings(paths, delta, joinType, miterLimit, plan))
        return false;
    // Lines between equal shares of the vertices, from a sample of their x.
    std::size_t columns = std::min(shape.maxColumns, points / shape.columnPoints);
    if (shape.reachWidths > 0.0) {
        const long double wide = (static_cast<long double>(plan.right) - plan.left) /
                                 (shape.reachWidths * static_cast<long double>(plan.margin));
        columns = std::min<std::size_t>(columns, static_cast<std::size_t>(std::max(wide, 1.0L)));
    }
    if (columns < 2)
        return false;
    const std::size_t stride = std::max<std::size_t>(1, points / (columns * 64));
    std::vector<ClipperLib::cInt> xs;
    xs.reserve(points / stride + 1);
    std::size_t k = 0;
    for (const ClipperLib::Path &ring : *plan.rings)
        for (const ClipperLib::IntPoint &p : ring)
            if (k++ % stride == 0)
                xs.push_back(p.X);
    std::sort(xs.begin(), xs.end());
    for (std::size_t c = 1; c < columns; ++c) {
        const ClipperLib::cInt line = xs[c * xs.size() / columns];
        if (plan.lines.empty() || line > plan.lines.back())
            plan.lines.push_back(line);
    }
    return !plan.lines.empty();
}

// The share of the set a column offsets: the rings within its reach, cut at its reach.
// Returns the index of its lowest ring, -1 when it has none.
int columnShare(const ColumnPlan &plan, std::size_t c, ClipperLib::Paths &share,
                ClipperLib::Path &scratch, ClipperLib::Path &part)
{
    const auto [lo, hi] = columnLines(plan, c);
    for (std::size_t r = 0; r < plan.rings->size(); ++r)
        keepBetween((*plan.rings)[r], plan.spans[r], lo == -kOpenEnd ? lo : lo - plan.margin,
                    hi == kOpenEnd ? hi : hi + plan.margin, share, scratch, part);
    return lowestClosedPath(share);
}

// Lets an area's columns stop once those summed so far settle that the whole falls short
// of a reference by at least a given amount: each column's kept area has a bound known
// before it is offset, and the columns not yet summed cannot add more than their bounds.
struct ColumnSettle
{
    explicit ColumnSettle(std::vector<double> bounds, double reference, double shortfall)
        : bounds(std::move(bounds)), reference(reference), shortfall(shortfall)
    {
        for (const double b : this->bounds) {
            left += b;
            size += std::fabs(b);
        }
        // The bounds alone may settle it, before any column is offset.
        judge();
    }

    // Called once for each column offset, with the area it keeps.
    void add(std::size_t c, double area)
    {
        const std::lock_guard<std::mutex> hold(lock);
        summed += area;
        left -= bounds[c];
        size += std::fabs(area);
        judge();
    }

    void judge()
    {
        // The sums here and the caller's, in other orders, round by far less than a billionth
        // of all the magnitudes summed (the bounds and the areas).
        const double slack = 1e-9 * (size + std::fabs(summed) + std::fabs(reference) + shortfall);
        if (reference - (summed + left) >= shortfall + slack)
            settled.store(true, std::memory_order_relaxed);
    }

    const std::vector<double> bounds;
    const double reference;
    const double shortfall;
    std::mutex lock;
    double summed = 0.0;
    double left = 0.0;
    double size = 0.0;
    std::atomic<bool> settled{false};
};

// Lets an offset's columns stop once one of them holds a ring that encloses less than an
// area however the join and a simplification take it. Such a ring lies more than two units inside
// the column's lines, so no other column's part meets it, and no edge of the column's other rings
// comes within two units of its box (the join routes edges through vertices less than a unit
// off them), so the join keeps it whole (or splits it at its own repeated vertices). A ring of
// some of its vertices in their order, x measured from its box's middle, encloses
// |sum of x dy| <= half its width times the ring's whole rise and fall, and likewise with y.
struct SmallRingWatch
{
    // Rings of more vertices are not looked at: the rounding of a ring's area in the caller's
    // coordinates grows with its vertices.
    static constexpr std::size_t kMostPoints = 4096;

    // smallArea in scaled units squared, less a ten-thousandth for that rounding.
    explicit SmallRingWatch(double smallArea)
        : limit(static_cast<long double>(smallArea) * (1.0L - 1e-4L))
    {
    }

    void look(const ClipperLib::Paths &kept, ClipperLib::cInt lo, ClipperLib::cInt hi)
    {
        if (found.load(std::memory_order_relaxed))
            return;
        struct Box
        {
            ClipperLib::cInt minX, minY, maxX, maxY;
        };
        std::vector<Box> boxes;
        boxes.reserve(kept.size());
        for (const ClipperLib::Path &ring : kept) {
            Box b{ring.front().X, ring.front().Y, ring.front().X, ring.front().Y};
            for (const ClipperLib::IntPoint &p : ring) {
                b.minX = std::min(b.minX, p.X);
                b.minY = std::min(b.minY, p.Y);
                b.maxX = std::max(b.maxX, p.X);
                b.maxY = std::max(b.maxY, p.Y);
            }
            boxes.push_back(b);
        }
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const Box &b = boxes[i];
            // The neighbours' parts reach the lines: kept as far from them as from any edge.
            if (kept[i].size() > kMostPoints || (lo != -kOpenEnd && b.minX <= lo + 2) ||
                (hi != kOpenEnd && b.maxX >= hi - 2))
                continue;
            const long double w = static_cast<long double>(b.maxX) - b.minX;
            const long double h = static_cast<long double>(b.maxY) - b.minY;
            if (w * h >= limit)
                continue;
            long double rise = 0.0L, run = 0.0L;
            const ClipperLib::Path &ring = kept[i];
            for (std::size_t k = 0; k < ring.size(); ++k) {
                const ClipperLib::IntPoint &a = ring[k == 0 ? ring.size() - 1 : k - 1];
                rise += std::fabs(static_cast<long double>(ring[k].Y) - a.Y);
                run += std::fabs(static_cast<long double>(ring[k].X) - a.X);
            }
            if (std::min(w * rise, h * run) / 2 >= limit)
                continue;
            const Box near{b.minX - 2, b.minY - 2, b.maxX + 2, b.maxY + 2};
            const auto apart = [&near](const Box &e) {
                return e.maxX < near.minX || e.minX > near.maxX || e.maxY < near.minY ||
                       e.minY > near.maxY;
            };
            bool alone = true;
            for (std::size_t j = 0; j < kept.size() && alone; ++j) {
                if (j == i || apart(boxes[j]))
                    continue;
                const ClipperLib::Path &other = kept[j];
                for (std::size_t k = 0; k < other.size() && alone; ++k) {
                    const ClipperLib::IntPoint &p = other[k == 0 ? other.size() - 1 : k - 1];
                    const ClipperLib::IntPoint &q = other[k];
                    alone = apart({std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X),
                                   std::max(p.Y, q.Y)});
                }
            }
            if (alone) {
                found.store(true, std::memory_order_relaxed);
                return;
            }
        }
    }

    const long double limit;
    std::atomic<bool> found{false};
};

double areaOf(const ClipperLib::Paths &rings)
{
    double area = 0.0;
    for (const ClipperLib::Path &ring : rings)
        area += ClipperLib::Area(ring);
    return area;
}

// Offsets each column's share and hands its kept parts to take, in column order. False when
// a column's lowest ring is turned against the set's (its winding cannot be told alone). The
// columns are offset side by side on the shared workers and this thread, so what take is
// given does not depend on how many threads there are; Stop is asked before each column is
// taken, as often as when they were offset one after another, a level's offset at most late.
// With areas, only each column's kept area is wanted: it is put there, the column's rings
// freed once summed, and take is not called. With settle (which needs areas), every share
// is cut (and its turn known) before any is offset, each column's kept area is handed to it,
// and once it is settled the columns left are neither offset nor summed. With watch, alike:
// every share is cut first, each column's kept rings are shown to it, and once it has found
// a small ring the columns left are not offset and take is not called.
template <typename Take>
bool offsetColumns(const ColumnPlan &plan, double delta, JoinType joinType, double miterLimit,
                   double arcTolerance, const char *operation, Take take,
                   std::vector<double> *areas = nullptr, ColumnSettle *settle = nullptr,
                   SmallRingWatch *watch = nullptr)
{
    // A whole board's level frees and takes back its columns' and its repair's hundreds of
    // megabytes several times a second.
    LargePages::keepFreedMemory();
    const std::size_t count = plan.lines.size() + 1;
    std::vector<ClipperLib::Paths> kept(count);
    if (areas)
        areas->assign(count, 0.0);
    // A column held only for its area is freed as soon as it is summed.
    const auto sumColumn = [&kept, areas](std::size_t c) {
        (*areas)[c] = areaOf(kept[c]);
        ClipperLib::Paths().swap(kept[c]);
    };
    std::vector<char> turned(count, 0);
    // A column's sweep costs about its width times its vertices, and the vertices are shared
    // out equally: the widest go first, so that no wide one is left to run alone at the end.
    const auto width = [&plan](std::size_t c) {
        const ClipperLib::cInt lo = c == 0 ? plan.left : plan.lines[c - 1];
        const ClipperLib::cInt hi = c == plan.lines.size() ? plan.right : plan.lines[c];
        return static_cast<long double>(hi) - static_cast<long double>(lo);
    };
    std::vector<std::size_t> order(count);
    for (std::size_t c = 0; c < count; ++c)
        order[c] = c;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return width(a) > width(b); });
    // Dropped work skips the columns left; the first take below then throws.
    const Utility::RingLevelDropScope *dropped = Utility::ringLevelDropScope();
    const auto offsetShare = [&](std::size_t c, const ClipperLib::Paths &share,
                                 ClipperLib::Path &scratch, ClipperLib::Path &part) {
        const auto [lo, hi] = columnLines(plan, c);
        keepAllBetween(inflate(share, delta, joinType, EndType::Polygon, miterLimit, arcTolerance,
                               operation, false),
                       lo, hi, kept[c], scratch, part);
    };
    const auto turnedAgainst = [&plan](const ClipperLib::Paths &share, int lowest) {
        return (ClipperLib::Area(share[std::size_t(lowest)]) < 0) != plan.holeLowest;
    };
    if (!settle && !watch) {
        geometry::SharedEach(geometry::ThreadPool::lasting(), count, [&](std::size_t k) {
            if (dropped && dropped->dropped())
                return;
            const std::size_t c = order[k];
            ClipperLib::Paths share;
            ClipperLib::Path scratch, part;
            const int lowest = columnShare(plan, c, share, scratch, part);
            if (lowest < 0)
                return;
            if (turnedAgainst(share, lowest)) {
                turned[c] = 1;
                return;
            }
            offsetShare(c, share, scratch, part);
            if (areas)
                sumColumn(c);
        }).finish(geometry::noCheck, 0.0, 0.0);
    } else if (!settle || !settle->settled.load(std::memory_order_relaxed)) {
        // A turned column sends the whole set to one run, which the columns summed do not
        // bound (the bounds alone do, as they bound the one run's growth too).
        std::vector<ClipperLib::Paths> shares(count);
        geometry::SharedEach(geometry::ThreadPool::lasting(), count, [&](std::size_t c) {
            if (dropped && dropped->dropped())
                return;
            ClipperLib::Path scratch, part;
            const int lowest = columnShare(plan, c, shares[c], scratch, part);
            if (lowest < 0)
                shares[c].clear();
            else if (turnedAgainst(shares[c], lowest))
                turned[c] = 1;
        }).finish(geometry::noCheck, 0.0, 0.0);
        const auto offsetColumn = [&](std::size_t k) {
            if ((dropped && dropped->dropped()) ||
                (settle && settle->settled.load(std::memory_order_relaxed)) ||
                (watch && watch->found.load(std::memory_order_relaxed)))
                return;
            const std::size_t c = order[k];
            ClipperLib::Path scratch, part;
            if (!shares[c].empty())
                offsetShare(c, shares[c], scratch, part);
            ClipperLib::Paths().swap(shares[c]);
            if (watch) {
                const auto [lo, hi] = columnLines(plan, c);
                watch->look(kept[c], lo, hi);
            }
            if (settle) {
                sumColumn(c);
                settle->add(c, (*areas)[c]);
            }
        };
        if (std::find(turned.begin(), turned.end(), 1) == turned.end())
            geometry::SharedEach(geometry::ThreadPool::lasting(), count, offsetColumn)
                .finish(geometry::noCheck, 0.0, 0.0);
    }
    for (std::size_t c = 0; c < count; ++c) {
        // A whole board's level is many columns: Stop reaches in between them.
        Utility::throwIfRingLevelsCancelled();
        if (turned[c])
            return false;
        if (areas || (settle && settle->settled.load(std::memory_order_relaxed)) ||
            (watch && watch->found.load(std::memory_order_relaxed)))
            continue;
        take(kept[c]);
    }
    return true;
}

// Consecutive edges of a ring, edge i running from vertex i - 1 (the last for 0) to vertex
// i, with the x range they span: a column passes over the runs out of its reach, so a ring
// across a whole board is not walked by every column it crosses.
struct EdgeRun
{
    std::size_t ring = 0;
    std::size_t first = 0;
    std::size_t end = 0;
    RingSpan span;
};

constexpr std::size_t kBoundRunEdges = 64;

// The runs of every ring, in the rings' and their edges' order.
std::vector<EdgeRun> edgeRuns(const ClipperLib::Paths &rings)
{
    std::vector<EdgeRun> runs;
    for (std::size_t k = 0; k < rings.size(); ++k) {
        const ClipperLib::Path &ring = rings[k];
        const std::size_t n = ring.size();
        for (std::size_t first = 0; first < n; first += kBoundRunEdges) {
            EdgeRun run;
            run.ring = k;
            run.first = first;
            run.end = std::min(n, first + kBoundRunEdges);
            const ClipperLib::IntPoint &from = ring[first == 0 ? n - 1 : first - 1];
            run.span = {from.X, from.X};
            for (std::size_t i = first; i < run.end; ++i) {
                run.span.minX = std::min(run.span.minX, ring[i].X);
                run.span.maxX = std::max(run.span.maxX, ring[i].X);
            }
            runs.push_back(run);
        }
    }
    return runs;
}

// The area of the strip r wide on the outer side of the edge from a by (dx, dy), length
// edge, that lies in lo <= x <= hi (its right: what the rings wind over lies on their edges'
// left). Worked out from a, in doubles, which round by far less than the check's slack; none
// when the strip is cut into more points than a rectangle cut twice has.
std::optional<double> stripInColumn(double ax, double dx, double dy, double edge, double r,
                                    double lo, double hi)
{
    const double nx = dy / edge * r, ny = -dx / edge * r;
    double xs[8] = {0, dx, dx + nx, nx}, ys[8] = {0, dy, dy + ny, ny};
    int n = 4;
    // Keeps the side of x = at where side * (x - at) >= 0.
    const auto clip = [&](double at, double side) {
        double kx[8], ky[8];
        int m = 0;
        for (int i = 0; i < n; ++i) {
            if (m + 2 > 8)
                return false;
            const int j = (i + 1) % n;
            const double si = side * (xs[i] - at), sj = side * (xs[j] - at);
            if (si >= 0) {
                kx[m] = xs[i];
                ky[m++] = ys[i];
            }
            if ((si < 0) != (sj < 0)) {
                kx[m] = at;
                ky[m++] = ys[i] + si / (si - sj) * (ys[j] - ys[i]);
            }
        }
        n = m;
        std::copy(kx, kx + m, xs);
        std::copy(ky, ky + m, ys);
        return true;
    };
    if ((std::isfinite(lo) && !clip(lo - ax, 1)) || (std::isfinite(hi) && !clip(hi - ax, -1)))
        return std::nullopt;
    double twice = 0.0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        twice += xs[i] * ys[j] - xs[j] * ys[i];
    }
    return std::fabs(twice) / 2;
}

// The bound of column c of keptAreaBounds: the rings' contributions to the column in the rings'
// and their edges' order, as a walk over all columns adds them, so that each column comes out
// the same whichever thread works it out. A run of edges out of the column's reach adds
// nothing.
double columnBound(const ClipperLib::Paths &rings, const std::vector<EdgeRun> &runs,
                   const std::vector<ClipperLib::cInt> &lines, long double r, std::size_t c)
{
    const bool firstColumn = c == 0, lastColumn = c == lines.size();
    const long double lo = firstColumn ? -std::numeric_limits<long double>::infinity()
                                       : static_cast<long double>(lines[c - 1]);
    const long double hi = lastColumn ? std::numeric_limits<long double>::infinity()
                                      : static_cast<long double>(lines[c]);
    // Whether an edge from x0 to x1 reaches the column, widened by r: the column holding
    // x0 - r (the lower one on a line) is this one or one before it, and the column holding
    // x1 + r this one or one after it.
    const auto reaches = [&](long double x0, long double x1) {
        return (lastColumn || hi >= x0 - r) && (firstColumn || lo < x1 + r);
    };
    long double area = 0.0L, length = 0.0L, strips = 0.0L, turn = 0.0L, concave = 0.0L;
    // The last edge whose strip was counted, and whether the vertex it ends at is concave.
    struct
    {
        std::size_t ring = 0, index = 0;
        long double dx = 0, dy = 0, length = 0;
    } last;
    bool overlapsLast = false;
    for (const EdgeRun &run : runs) {
        if (!reaches(static_cast<long double>(run.span.minX),
                     static_cast<long double>(run.span.maxX)))
            continue;
        const ClipperLib::Path &ring = rings[run.ring];
        const std::size_t n = ring.size();
        for (std::size_t i = run.first; i < run.end; ++i) {
            const ClipperLib::IntPoint &a = ring[i == 0 ? n - 1 : i - 1];
            const ClipperLib::IntPoint &b = ring[i];
            const long double ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
            const long double x0 = std::min(ax, bx), x1 = std::max(ax, bx);
            if (!reaches(x0, x1))
                continue;
            const ClipperLib::IntPoint &next = ring[i + 1 == n ? 0 : i + 1];
            const long double dx = bx - ax, dy = by - ay;
            const long double edge = std::hypot(dx, dy);
            if (edge > 0.0L) {
                if (x0 - r >= lo && x1 + r <= hi) {
                    strips += r * edge;
                } else {
                    // The strip is wholly in the column unless it reaches past a line.
                    const long double nx = dy / edge * r;
                    const long double s0 = std::min(x0, std::min(ax, bx) + nx);
                    const long double s1 = std::max(x1, std::max(ax, bx) + nx);
                    if (s0 >= lo && s1 <= hi)
                        strips += r * edge;
                    else if (s1 > lo && s0 < hi)
                        strips += stripInColumn(double(ax), double(dx), double(dy), double(edge),
                                                double(r), double(lo), double(hi))
                                      .value_or(double(r * edge));
                }
                // Past a concave vertex v turning by phi < 90 degrees the strips of its two
                // edges, e1 and e2 (lengths l1, l2, outer normals n1, n2), overlap on its outer
                // side. The far sides cross at a point of both when r tan(phi / 2) <= l1, l2,
                // and v + t1 n1 and v + t2 n2 are in both for t1 = min(r, l2 / sin phi) and
                // t2 = min(r, l1 / sin phi): the overlap holds their hull with v, of area
                // r tan(phi / 2) (t1 + t2) / 2, all within 2r of v. Counted with e1 already, it
                // is taken off e2's strip once it lies in the column.
                if (overlapsLast && last.ring == run.ring && last.index + 1 == i &&
                    ax - 2 * r >= lo && ax + 2 * r <= hi) {
                    // In doubles: a vertex's kite rounds by far less than the check's slack.
                    const double cross = double(last.dx * dy - last.dy * dx);
                    const double dot = double(last.dx * dx + last.dy * dy);
                    if (cross < 0 && dot > 0) {
                        const double l1 = double(last.length), l2 = double(edge), R = double(r);
                        const double both = l1 * l2;
                        const double half = -cross / (both + dot);
                        if (l1 >= R * half && l2 >= R * half) {
                            // l / sin phi, sin phi = -cross / (l1 l2).
                            const double over = both / -cross;
                            const double t1 = std::min(R, l2 * over), t2 = std::min(R, l1 * over);
                            strips -= R * half * (t1 + t2) / 2 * (1 - 1e-9);
                        }
                    }
                }
                last = {run.ring, i, dx, dy, edge};
            }
            overlapsLast = false;
            if (dx != 0.0L) {
                // The edge's part in the column, its area as the engine's sign takes it.
                const long double u0 = std::max(x0, lo), u1 = std::min(x1, hi);
                if (u1 > u0) {
                    const long double y0 = ay + (u0 - ax) / dx * dy;
                    const long double y1 = ay + (u1 - ax) / dx * dy;
                    area -= (dx > 0 ? 1 : -1) * (u1 - u0) * (y0 + y1) / 2;
                }
                const long double w0 = std::max(x0, lo - r), w1 = std::min(x1, hi + r);
                if (w1 > w0)
                    length += (w1 - w0) / std::fabs(dx) * edge;
            } else if (ax >= lo - r && ax <= hi + r) {
                length += edge;
            }
            if (bx >= lo - r && bx <= hi + r) {
                const long double ex = static_cast<long double>(next.X) - bx;
                const long double ey = static_cast<long double>(next.Y) - by;
                const long double cross = dx * ey - dy * ex;
                const long double dot = dx * ex + dy * ey;
                // A needle's tip, or a repeated vertex, takes the widest wedge there is.
                if (cross > 0)
                    turn += std::atan2(cross, dot);
                else if (cross == 0 && dot <= 0)
                    turn += kPi;
                else if (cross < 0) {
                    concave += 1;
                    overlapsLast = edge > 0.0L;
                }
            }
        }
    }
    // Held in doubles, which round by far less than the slack the check allows.
    return static_cast<double>(area + strips + r * r / 2 * turn +
                               (length + r * turn + 2 * r * concave) / 2);
}

// Bounds on the area each column keeps of the rings grown by delta > 0 with round joins, in
// column order. Let X be what the rings wind over, their winding nowhere below 0 (a level's
// rings: a union, simplified), and r = delta and four units. The engine's walk round each ring
// stays within delta of it and it rounds every vertex it makes by a unit or two, so its
// growth lies in X and within r of X's boundary. A point p of the column beyond X has a
// nearest boundary point q within r, q.x within r of the column: q inside an edge puts p in
// the strip r wide on the edge's outer side, q at a vertex puts it in the wedge between the
// normals of a convex vertex (where edges cross there is no such normal). So the growth in
// the column is at most the column's integral of the winding, the parts of the edges' strips
// in the column (a strip near a line is cut there, not counted whole on both sides), and
// r^2 / 2 times the convex turns there; and the strips' union is no larger than the first
// strip and each next one less a part of it that the one before holds (past a concave vertex
// a level's arcs turn at, most of it). Cutting a grown ring at
// a line rounds its crossing by half a unit, a triangle of at most a quarter of the cut edge's
// width. An edge cut at both lines, lo and hi, is cut the second time on the ring the first
// cut rounded, its far crossing off by up to a unit: up to 0.75 (hi - lo) in all. Half the
// length of the growth's boundary in the column (which its edges, arcs and concave spokes
// bound) covers a quarter for each cut; the spare units in r cover the rest.
std::vector<double> keptAreaBounds(const ClipperLib::Paths &rings,
                                   const std::vector<ClipperLib::cInt> &lines, double delta)
{
    const std::size_t count = lines.size() + 1;
    const long double r = static_cast<long double>(delta) + 4.0L;
    const std::vector<EdgeRun> runs = edgeRuns(rings);
    std::vector<double> bounds(count);
    // A whole board's rings, walked once for each column their runs reach: on this thread
    // alone, as long as a good part of the columns' offsets after it.
    geometry::SharedEach(geometry::ThreadPool::lasting(), count, [&](std::size_t c) {
        bounds[c] = columnBound(rings, runs, lines, r, c);
    }).finish(geometry::noCheck, 0.0, 0.0);
    return bounds;
}

// Whether p is where the edge a-b crosses the column line at p.X, as a column cut it: a
// vertex the line added, not one of the offset's own.
bool seamOnly(const ClipperLib::IntPoint &a, const ClipperLib::IntPoint &p,
              const ClipperLib::IntPoint &b, const std::vector<ClipperLib::cInt> &lines)
{
    if (!((a.X < p.X && p.X < b.X) || (b.X < p.X && p.X < a.X)) ||
        !std::binary_search(lines.begin(), lines.end(), p.X))
        return false;
    const ClipperLib::IntPoint c = crossing(a, b, p.X);
    return c.Y == p.Y;
}

// The ring without the vertices the column lines added on its straight runs. An edge may
// cross several lines: the vertices on a run of lines are tried against the run's ends.
void dropSeamVertices(ClipperLib::Path &ring, const std::vector<ClipperLib::cInt> &lines)
{
    const std::size_t n = ring.size();
    if (n < 4)
        return;
    const auto onLine = [&lines](const ClipperLib::IntPoint &p) {
        return std::binary_search(lines.begin(), lines.end(), p.X);
    };
    // Start at a vertex no line passes through: it stays.
    std::size_t first = 0;
    while (first < n && onLine(ring[first]))
        ++first;
    if (first == n)
        return;
    ClipperLib::Path out;
    out.reserve(n);
    out.push_back(ring[first]);
    std::size_t k = 1;
    while (k < n) {
        const ClipperLib::IntPoint &p = ring[(first + k) % n];
        if (!onLine(p)) {
            out.push_back(p);
            ++k;
            continue;
        }
        // The run of vertices on lines from here, and the vertex after it.
        std::size_t end = k;
        while (end < n && onLine(ring[(first + end) % n]))
            ++end;
        const ClipperLib::IntPoint &a = out.back();
        const ClipperLib::IntPoint &b = ring[(first + end) % n];
        bool all = true;
        for (std::size_t j = k; j < end && all; ++j)
            all = seamOnly(a, ring[(first + j) % n], b, lines);
        if (all) {
            k = end;
            continue;
        }
        const ClipperLib::IntPoint &next = ring[(first + k + 1) % n];
        if (!seamOnly(a, p, next, lines))
            out.push_back(p);
        ++k;
    }
    if (out.size() >= 3)
        ring = std::move(out);
}

} // namespace

namespace {

std::optional<ClipperLib::Paths> inflateByColumnsWatched(const ClipperLib::Paths &paths,
                                                         double delta, JoinType joinType,
                                                         EndType endType, double miterLimit,
                                                         double arcTolerance, const char *operation,
                                                         bool seamless, SmallRingWatch *watch)
{
    ColumnPlan plan;
    if (!planColumns(paths, delta, joinType, endType, miterLimit, kOffsetColumns, plan))
        return inflate(paths, delta, joinType, endType, miterLimit, arcTolerance, operation);
    ClipperLib::Paths parts;
    if (!offsetColumns(
            plan, delta, joinType, miterLimit, arcTolerance, operation,
            [&parts](ClipperLib::Paths &kept) {
                for (ClipperLib::Path &ring : kept)
                    parts.push_back(std::move(ring));
            },
            nullptr, nullptr, watch))
        return inflate(paths, delta, joinType, endType, miterLimit, arcTolerance, operation);
    if (watch && watch->found.load(std::memory_order_relaxed))
        return std::nullopt;
    // The repair the one run makes also joins the parts: their edges along a column line,
    // laid there by both columns in opposite directions, fall away.
    if (plan.holeLowest)
        for (ClipperLib::Path &ring : parts)
            std::reverse(ring.begin(), ring.end());
    ClipperLib::Paths solution = repairRings(std::move(parts), false).rings;
    if (plan.holeLowest)
        for (ClipperLib::Path &ring : solution)
            std::reverse(ring.begin(), ring.end());
    if (seamless)
        for (ClipperLib::Path &ring : solution)
            dropSeamVertices(ring, plan.lines);
    return solution;
}

} // namespace

ClipperLib::Paths inflateByColumns(const ClipperLib::Paths &paths, double delta, JoinType joinType,
                                   EndType endType, double miterLimit, double arcTolerance,
                                   const char *operation, bool seamless)
{
    return *inflateByColumnsWatched(paths, delta, joinType, endType, miterLimit, arcTolerance,
                                    operation, seamless, nullptr);
}

std::optional<ClipperLib::Paths>
inflateByColumnsUnlessSmallRing(const ClipperLib::Paths &paths, double delta, JoinType joinType,
                                EndType endType, double miterLimit, double arcTolerance,
                                const char *operation, double smallArea)
{
    SmallRingWatch watch(smallArea);
    return inflateByColumnsWatched(paths, delta, joinType, endType, miterLimit, arcTolerance,
                                   operation, false, &watch);
}

namespace {

// The columns' areas added in column order, as their rings were.
double sumInOrder(const std::vector<double> &areas)
{
    double area = 0.0;
    for (const double a : areas)
        area += a;
    return area;
}

} // namespace

double inflatedAreaByColumns(const ClipperLib::Paths &paths, double delta, JoinType joinType,
                             EndType endType, double miterLimit, double arcTolerance,
                             const char *operation)
{
    ColumnPlan plan;
    std::vector<double> areas;
    if (planColumns(paths, delta, joinType, endType, miterLimit, kAreaColumns, plan) &&
        offsetColumns(plan, delta, joinType, miterLimit, arcTolerance, operation,
                      [](const ClipperLib::Paths &) {}, &areas))
        return sumInOrder(areas);
    return areaOf(
        inflate(paths, delta, joinType, endType, miterLimit, arcTolerance, operation, false));
}

std::optional<double> inflatedAreaUnlessShort(const ClipperLib::Paths &paths, double delta,
                                              double arcTolerance, const char *operation,
                                              double reference, double shortfall)
{
    constexpr double kMiter = 2.0;
    // Only a growth can fall short of a reference, by a shortfall that means something.
    const bool mayFallShort = delta > 0.0 && shortfall >= 0.0 && std::isfinite(reference);
    ColumnPlan plan;
    if (mayFallShort &&
        planColumns(paths, delta, JoinType::Round, EndType::Polygon, kMiter, kAreaColumns, plan) &&
        !plan.holeLowest) {
        ColumnSettle settle(keptAreaBounds(*plan.rings, plan.lines, delta), reference, shortfall);
        std::vector<double> areas;
        if (offsetColumns(
                plan, delta, JoinType::Round, kMiter, arcTolerance, operation,
                [](const ClipperLib::Paths &) {}, &areas, &settle)) {
            if (settle.settled.load(std::memory_order_relaxed))
                return std::nullopt;
            return sumInOrder(areas);
        }
        // As inflatedAreaByColumns does when a column is turned.
        return areaOf(inflate(paths, delta, JoinType::Round, EndType::Polygon, kMiter, arcTolerance,
                              operation, false));
    }
    // A set the columns leave to one run: the bounds of the whole as one column may settle it
    // before the run.
    if (mayFallShort && !paths.empty() &&
        std::all_of(paths.begin(), paths.end(),
                    [](const ClipperLib::Path &p) { return p.size() >= 3; })) {
        const int lowest = lowestClosedPath(paths);
        if (lowest >= 0 && ClipperLib::Area(paths[std::size_t(lowest)]) >= 0 &&
            ColumnSettle(keptAreaBounds(paths, {}, delta), reference, shortfall)
                .settled.load(std::memory_order_relaxed))
            return std::nullopt;
    }
    return inflatedAreaByColumns(paths, delta, JoinType::Round, EndType::Polygon, kMiter,
                                 arcTolerance, operation);
}

bool openingFallsShort(const ClipperLib::Paths &paths, double delta, double arcTolerance,
                       const char *operation, double shortfall)
{
    constexpr double kMiter = 2.0;
    if (!(delta < 0.0) || !(shortfall > 0.0))
        return false;
    // A point of the opening lies in a disc of radius -delta inside the set, and such a disc
    // lies within twice that of the point: a column's share cut at the grown offset's reach
    // opens as the whole set does within the column.
    ColumnPlan plan;
    if (!planColumns(paths, 2.0 * delta, JoinType::Round, EndType::Polygon, kMiter, kOffsetColumns,
                     plan) ||
        plan.holeLowest)
        return false;
    const std::size_t count = plan.lines.size() + 1;
    const Utility::RingLevelDropScope *dropped = Utility::ringLevelDropScope();
    double lost = 0.0;
    std::mutex summing;
    const auto keptArea = [](ClipperLib::Paths rings, ClipperLib::cInt lo, ClipperLib::cInt hi) {
        ClipperLib::Paths kept;
        ClipperLib::Path scratch, part;
        keepAllBetween(std::move(rings), lo, hi, kept, scratch, part);
        return areaOf(kept);
    };
    const auto openColumn = [&](std::size_t c) {
        if (dropped && dropped->dropped())
            return;
        ClipperLib::Paths share;
        ClipperLib::Path scratch, part;
        const int lowest = columnShare(plan, c, share, scratch, part);
        // A column whose lowest ring is turned against the set's cannot be told alone.
        if (lowest < 0 || ClipperLib::Area(share[std::size_t(lowest)]) < 0)
            return;
        const auto [lo, hi] = columnLines(plan, c);
        const ClipperLib::Paths inside = inflate(share, delta, JoinType::Round, EndType::Polygon,
                                                 kMiter, arcTolerance, operation, false);
        const double opened =
            inside.empty() ? 0.0
                           : keptArea(inflate(inside, -delta, JoinType::Round, EndType::Polygon,
                                              kMiter, arcTolerance, operation, false),
                                      lo, hi);
        const double own = keptArea(std::move(share), lo, hi);
        const std::lock_guard<std::mutex> hold(summing);
        lost += own - opened;
    };
    // Two columns at a time from the middle out, where a board's narrow places lie as much as
    // anywhere: mostly the first two show it, and the rest are never opened.
    constexpr std::size_t kAtOnce = 2;
    const std::size_t most = std::max<std::size_t>(kAtOnce, count / 4);
    std::vector<std::size_t> order;
    order.reserve(count);
    for (std::size_t k = 0; k < count; ++k)
        order.push_back(k % 2 == 0 ? count / 2 + k / 2 : count / 2 - 1 - k / 2);
    for (std::size_t k = 0; k < most && k < count; k += kAtOnce) {
        Utility::throwIfRingLevelsCancelled();
        const std::size_t wave = std::min(kAtOnce, count - k);
        geometry::SharedEach(geometry::ThreadPool::lasting(), wave, [&](std::size_t w) {
            openColumn(order[k + w]);
        }).finish(geometry::noCheck, 0.0, 0.0);
        if (lost >= shortfall)
            return true;
    }
    return false;
}

std::vector<std::pair<double, double>>
columnAreasAndBounds(const ClipperLib::Paths &paths, double delta, double arcTolerance,
                     std::vector<ClipperLib::cInt> lines)
{
    constexpr double kMiter = 2.0;
    ColumnPlan plan;
    if (!planRings(paths, delta, JoinType::Round, kMiter, plan))
        return {};
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    plan.lines = std::move(lines);
    std::vector<double> areas;
    if (!offsetColumns(plan, delta, JoinType::Round, kMiter, arcTolerance, "column bounds",
                       [](const ClipperLib::Paths &) {}, &areas))
        return {};
    const std::vector<double> bounds = keptAreaBounds(*plan.rings, plan.lines, delta);
    std::vector<std::pair<double, double>> out;
    for (std::size_t c = 0; c < areas.size(); ++c)
        out.emplace_back(areas[c], bounds[c]);
    return out;
}

} // namespace Clip::Bridge
