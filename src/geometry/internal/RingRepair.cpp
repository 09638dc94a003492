#include "internal/RingRepair.h"

#include "internal/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <future>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

namespace Clip::Bridge {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;

// Coordinates stay within +-2^61, so differences fit 63 bits and their products 125 bits.
__extension__ typedef __int128 Wide;

struct Segment
{
    IntPoint a; // from
    IntPoint b; // to
    int ring = -1;
};

using Segments = std::vector<Segment>;

bool pointLess(const IntPoint &p, const IntPoint &q)
{
    return p.X < q.X || (p.X == q.X && p.Y < q.Y);
}

// Twice the signed area of the triangle o, a, b: positive when b lies left of o->a.
int turn(const IntPoint &o, const IntPoint &a, const IntPoint &b)
{
    const Wide w = Wide(a.X - o.X) * Wide(b.Y - o.Y) - Wide(a.Y - o.Y) * Wide(b.X - o.X);
    return w > 0 ? 1 : (w < 0 ? -1 : 0);
}

const IntPoint &leftEnd(const Segment &s)
{
    return s.a.X < s.b.X ? s.a : s.b;
}
const IntPoint &rightEnd(const Segment &s)
{
    return s.a.X < s.b.X ? s.b : s.a;
}
bool vertical(const Segment &s)
{
    return s.a.X == s.b.X;
}

// Vertical order of non-vertical segments just right of a sweep line that crosses both.
// Segments meet at most at end points (or lie on one line), so the order holds along the
// whole sweep. The point forms answer whether a segment passes below / above a point on
// the sweep line.
struct SweepOrder
{
    using is_transparent = void;
    const Segments *segments;

    bool operator()(int i, int j) const
    {
        if (i == j)
            return false;
        const Segment &s = (*segments)[static_cast<std::size_t>(i)];
        const Segment &t = (*segments)[static_cast<std::size_t>(j)];
        const IntPoint &l1 = leftEnd(s), &r1 = rightEnd(s);
        const IntPoint &l2 = leftEnd(t), &r2 = rightEnd(t);
        if (l1.X >= l2.X) {
            int o = turn(l2, r2, l1);
            if (o == 0)
                o = turn(l2, r2, r1);
            return o != 0 ? o < 0 : i < j;
        }
        int o = turn(l1, r1, l2);
        if (o == 0)
            o = turn(l1, r1, r2);
        return o != 0 ? o > 0 : i < j;
    }
    bool operator()(int i, const IntPoint &p) const
    {
        const Segment &s = (*segments)[static_cast<std::size_t>(i)];
        return turn(leftEnd(s), rightEnd(s), p) > 0;
    }
    bool operator()(const IntPoint &p, int i) const
    {
        const Segment &s = (*segments)[static_cast<std::size_t>(i)];
        return turn(leftEnd(s), rightEnd(s), p) < 0;
    }
};

// Node pools: a sweep inserts and erases every segment once.
using SweepSet = std::pmr::set<int, SweepOrder>;

enum class EventKind
{
    Remove = 0,
    Insert = 1
};

struct Event
{
    cInt x;
    EventKind kind;
    int segment;
};

// Insert and remove events of the non-vertical segments.
std::vector<Event> sweepEvents(const Segments &segments)
{
    std::vector<Event> events;
    events.reserve(segments.size() * 2);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (vertical(segments[i]))
            continue;
        events.push_back({leftEnd(segments[i]).X, EventKind::Insert, static_cast<int>(i)});
        events.push_back({rightEnd(segments[i]).X, EventKind::Remove, static_cast<int>(i)});
    }
    std::sort(events.begin(), events.end(), [](const Event &e, const Event &f) {
        return e.x != f.x ? e.x < f.x : e.kind < f.kind;
    });
    return events;
}

using Split = std::pair<int, IntPoint>; // segment, vertex

// Floor of a / b for b > 0.
Wide floorDiv(Wide a, Wide b)
{
    const Wide q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

IntPoint transposed(const IntPoint &p)
{
    return {p.Y, p.X};
}

// A point as a split search sees it: the search for steep segments runs in the transposed
// plane.
template <bool Steep> IntPoint seen(const IntPoint &p)
{
    return Steep ? transposed(p) : p;
}

// What one split search fills: kept between repairs with the rest of the scratch.
struct SearchBuffers
{
    std::vector<cInt> widths;
    std::vector<std::uint32_t> first;
    std::vector<IntPoint> binned;
    std::vector<Split> splits;

    std::size_t bytes() const
    {
        return widths.capacity() * sizeof(cInt) + first.capacity() * sizeof(std::uint32_t) +
               binned.capacity() * sizeof(IntPoint) + splits.capacity() * sizeof(Split);
    }
};

// The large buffers of a repair. Every user clears or overwrites what it reads.
struct Scratch
{
    Segments segments;
    Segments spare; // the split segments, before they take the segments' place
    std::vector<char> flat;
    std::vector<IntPoint> vertices;
    std::vector<std::pair<IntPoint, int>> starts; // start point, segment
    SearchBuffers plain;
    SearchBuffers steep;
    bool busy = false;

    std::size_t bytes() const
    {
        return (segments.capacity() + spare.capacity()) * sizeof(Segment) + flat.capacity() +
               vertices.capacity() * sizeof(IntPoint) +
               starts.capacity() * sizeof(std::pair<IntPoint, int>) + plain.bytes() + steep.bytes();
    }
};

// Some 110 bytes a point: a union of up to about 250,000 points keeps its buffers. The
// workers that run repairs side by side share a budget, so that they do not each pin as much.
constexpr std::size_t kKeptScratchBytes = std::size_t(32) << 20;
constexpr std::size_t kKeptScratchBytesInAll = std::size_t(64) << 20;

std::atomic<std::size_t> keptScratchBytes{0};

// A thread's kept scratch, with the bytes it counts against the budget.
struct KeptScratch
{
    Scratch scratch;
    std::size_t counted = 0;

    ~KeptScratch() { keptScratchBytes -= counted; }
};

// A large boolean's buffers in fresh memory cost a page fault per 4 KiB on first touch, some
// per cent of the engine's own time, and the same sizes come again and again (layer after
// layer), so each thread keeps its buffers between repairs; a call that needed more than
// kKeptScratchBytes, or more than the budget has left, gives them back, so that huge calls do
// not pin their memory. A repair within a repair (the reunion) takes buffers of its own.
class ScratchLease
{
public:
    ScratchLease()
    {
        thread_local KeptScratch kept;
        if (kept.scratch.busy) {
            own_ = std::make_unique<Scratch>();
            scratch_ = own_.get();
        } else {
            kept_ = &kept;
            scratch_ = &kept.scratch;
        }
        scratch_->busy = true;
    }
    ~ScratchLease()
    {
        if (!kept_)
            return;
        const std::size_t bytes = scratch_->bytes();
        // Mostly the buffers were large enough and are kept as counted: the shared budget is
        // then left alone, which every worker's repairs would otherwise contend for.
        if (kept_->counted != 0 && bytes == kept_->counted) {
            scratch_->busy = false;
            return;
        }
        // Give back what this thread counted before and take what it keeps now, if it may.
        keptScratchBytes -= kept_->counted;
        kept_->counted = 0;
        bool keep = false;
        std::size_t now = keptScratchBytes.load();
        while (!keep && bytes <= kKeptScratchBytes && now + bytes <= kKeptScratchBytesInAll)
            keep = keptScratchBytes.compare_exchange_weak(now, now + bytes);
        if (keep)
            kept_->counted = bytes;
        else
            *scratch_ = Scratch{};
        scratch_->busy = false;
    }
    ScratchLease(const ScratchLease &) = delete;
    ScratchLease &operator=(const ScratchLease &) = delete;

    Scratch &get() { return *scratch_; }

private:
    Scratch *scratch_ = nullptr;
    KeptScratch *kept_ = nullptr;
    std::unique_ptr<Scratch> own_;
};

// The start points of all segments (every vertex, as often as it is left) lying strictly
// between the ends of a segment in x and on it or less than one unit above or below it, for
// the segments flatter than 45 degrees or (Steep) those steeper, which are searched in the
// transposed plane; the splits come back in the plain plane. The vertices are binned on a
// grid of about a cell per vertex, sized by the segments' typical width, and each segment
// looks only at the cells along its course, column by column, and in each only at the
// vertices within its stretch of x: the cost follows the segments' length in cells and the
// vertices near them, without a sweep's ordered set, even where vertices crowd into a few
// cells (the arcs of pads on a wide board).
// The vertices repeat: a point found twice is the same split. When asked, repeated
// is set to whether any vertex is listed twice, and left empty when nothing is swept: equal
// points share a cell, and lie side by side once it is sorted.
// Cells holding more points than this are sorted for the search.
constexpr std::ptrdiff_t kSortedCell = 16;

template <bool Steep>
void findSplits(const Segments &segments, const std::vector<char> &flat, SearchBuffers &buffers,
                bool shortcuts, std::optional<bool> *repeated = nullptr)
{
    std::vector<Split> &splits = buffers.splits;
    splits.clear();
    // The ends of segment i in the search's plane, left then right.
    const auto ends = [&segments](std::size_t i) {
        const IntPoint a = seen<Steep>(segments[i].a), b = seen<Steep>(segments[i].b);
        return a.X < b.X ? std::pair(a, b) : std::pair(b, a);
    };
    const auto swept = [&](std::size_t i) {
        if ((flat[i] != 0) == Steep)
            return false;
        const auto [l, r] = ends(i);
        // Nothing lies strictly between ends one unit apart.
        return r.X - l.X >= 2;
    };
    if (segments.empty())
        return;
    const IntPoint start = seen<Steep>(segments.front().a);
    cInt minX = start.X, maxX = minX, minY = start.Y, maxY = minY;
    for (const Segment &s : segments) {
        const IntPoint p = seen<Steep>(s.a);
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    std::vector<cInt> &widths = buffers.widths;
    widths.clear();
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (swept(i)) {
            const auto [l, r] = ends(i);
            widths.push_back(r.X - l.X);
        }
    if (widths.empty())
        return;
    // Cells as wide as a typical segment, as long as there are not many more cells than
    // vertices.
    std::nth_element(widths.begin(),
                     widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
    const double spanX = double(maxX - minX) + 1.0;
    const double spanY = double(maxY - minY) + 1.0;
    const double most = 4.0 * double(segments.size()) + 16.0;
    double cell = std::max(1.0, double(widths[widths.size() / 2]));
    if ((spanX / cell + 1.0) * (spanY / cell + 1.0) > most)
        cell = std::max(cell, std::sqrt(spanX * spanY / most) * 1.01 + 1.0);
    while ((spanX / cell + 1.0) * (spanY / cell + 1.0) > most)
        cell *= 1.25;
    // The nearest power of two that keeps the cells few enough, so that a point's cell takes
    // shifts rather than divisions.
    int shift = 0;
    while (double(cInt(1) << shift) < cell)
        ++shift;
    if (shift > 0) {
        const double lower = double(cInt(1) << (shift - 1));
        if (lower * 1.5 >= cell && (spanX / lower + 1.0) * (spanY / lower + 1.0) <= most)
            --shift;
    }
    const cInt size = cInt(1) << shift;
    const std::size_t columns = static_cast<std::size_t>((maxX - minX) >> shift) + 1;
    const std::size_t rows = static_cast<std::size_t>((maxY - minY) >> shift) + 1;
    const auto column = [&](cInt x) { return static_cast<std::size_t>((x - minX) >> shift); };
    const auto row = [&](cInt y) { return static_cast<std::size_t>((y - minY) >> shift); };
    // The engine hands its rings back in the order of its sweep along y, and the segments
    // follow them: the cells are laid out row by row in the plain plane (column by column in
    // the transposed one), so that one segment after another looks at cells close in memory.
    const auto binAt = [&](std::size_t c, std::size_t k) {
        return Steep ? k + rows * c : c + columns * k;
    };
    const auto binOf = [&](const IntPoint &p) { return binAt(column(p.X), row(p.Y)); };
    // A counting sort: the counts summed up to each cell's end, then every vertex placed
    // from the back (from the last, keeping their order) leaves first[c] at the start of c.
    std::vector<std::uint32_t> &first = buffers.first;
    first.assign(columns * rows + 1, 0);
    for (const Segment &s : segments)
        ++first[binOf(seen<Steep>(s.a))];
    for (std::size_t c = 1; c + 1 < first.size(); ++c)
        first[c] += first[c - 1];
    first.back() = static_cast<std::uint32_t>(segments.size());
    std::vector<IntPoint> &binned = buffers.binned;
    // Every place is written below: a longer buffer is left as it is.
    if (binned.size() < segments.size())
        binned.resize(segments.size());
    for (std::size_t i = segments.size(); i-- > 0;) {
        const IntPoint p = seen<Steep>(segments[i].a);
        binned[--first[binOf(p)]] = p;
    }
    // The points of a crowded cell by x (then y): a segment looks only at those within its own
    // stretch of the cell. Equal points share a cell: side by side in a sorted one, found
    // pair by pair in the few points of another.
    bool twice = false;
    for (std::size_t bin = 0; bin + 1 < first.size(); ++bin) {
        const auto n0 = binned.begin() + first[bin], n1 = binned.begin() + first[bin + 1];
        if (n1 - n0 > kSortedCell) {
            std::sort(n0, n1, pointLess);
            twice = twice || std::adjacent_find(n0, n1) != n1;
        } else if (repeated && !twice) {
            for (auto p = n0; p != n1 && !twice; ++p)
                twice = std::find(p + 1, n1, *p) != n1;
        }
    }
    if (repeated)
        *repeated = twice;
    // Through plain pointers: the splits written in between cannot move the bins.
    const std::uint32_t *const starts = first.data();
    const IntPoint *const points = binned.data();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!swept(i))
            continue;
        const std::pair<IntPoint, IntPoint> lr = ends(i);
        const IntPoint &l = lr.first, &r = lr.second;
        const cInt from = std::max(l.X + 1, minX);
        const cInt to = std::min(r.X - 1, maxX);
        if (from > to)
            continue;
        const Wide dx = Wide(r.X) - Wide(l.X);
        const Wide dy = Wide(r.Y) - Wide(l.Y);
        // Flat and short segments need no 128-bit division: the floor is the same in 64 bits.
        const cInt dx64 = r.X - l.X, dy64 = r.Y - l.Y;
        const bool narrow = shortcuts && dy64 > -(cInt(1) << 30) && dy64 < (cInt(1) << 30) &&
                            dx64 < (cInt(1) << 30);
        // The rows only narrow down the vertices looked at, so on such a segment a double's
        // slope stands in for the division per column: its product, rounded twice and cut off
        // rather than floored, lies from a unit below the floor to two above it (a negative
        // height just under a whole number is cut upwards), and the rows are taken one unit
        // wider.
        const double slope = narrow ? double(dy64) / double(dx64) : 0.0;
        const Wide reach = narrow && dy64 != 0 ? 3 : 2;
        const auto yAt = [&](cInt x) {
            // Level edges, most of a board's, need no division at all.
            if (narrow && dy64 == 0)
                return Wide(l.Y);
            if (narrow)
                return Wide(l.Y + static_cast<cInt>(double(x - l.X) * slope));
            return Wide(l.Y) + floorDiv(Wide(x - l.X) * dy, dx);
        };
        for (std::size_t c = column(from); c <= column(to); ++c) {
            const cInt x0 = std::max(from, minX + static_cast<cInt>(c) * size);
            const cInt x1 = std::min(to, minX + static_cast<cInt>(c + 1) * size - 1);
            const Wide ya = yAt(x0), yb = yAt(x1);
            // The floor is within a unit of the line; a vertex counts within one more.
            const Wide low = std::min(ya, yb) - reach, high = std::max(ya, yb) + reach;
            if (high < Wide(minY) || low > Wide(maxY))
                continue;
            const std::size_t r0 = row(static_cast<cInt>(std::max(low, Wide(minY))));
            const std::size_t r1 = row(static_cast<cInt>(std::min(high, Wide(maxY))));
            for (std::size_t k = r0; k <= r1; ++k) {
                const std::size_t bin = binAt(c, k);
                const IntPoint *w = points + starts[bin];
                const IntPoint *const last = points + starts[bin + 1];
                // The points of this column lying strictly between the ends are those from x0
                // to x1; the full search looks at every point of the cell.
                const bool sorted = shortcuts && last - w > kSortedCell;
                if (sorted)
                    w = std::lower_bound(w, last, x0,
                                         [](const IntPoint &q, cInt x) { return q.X < x; });
                for (; w != last && (!sorted || w->X <= x1); ++w) {
                    if (w->X <= l.X || w->X >= r.X)
                        continue;
                    // Height of the vertex over the segment, times the segment's width.
                    const Wide height = dx * Wide(w->Y - l.Y) - dy * Wide(w->X - l.X);
                    if (height < dx && -height < dx)
                        splits.emplace_back(static_cast<int>(i), seen<Steep>(*w));
                }
            }
        }
    }
}

// Below this many segments a second thread costs more than the sweep it takes over.
constexpr std::size_t kParallelSweepSegments = 20000;

// Splits every segment of the scratch at the vertices lying on it, and snaps it to vertices
// less than one unit away: the engine rounds each crossing to the grid, so a vertex that lay
// on an edge may end up just across the rounded edge, where the two rings would cross. False
// when no segment had a vertex to split at.
bool splitAtVertices(Scratch &scratch, bool shortcuts, std::optional<bool> &repeated)
{
    Segments &segments = scratch.segments;
    // Segments flatter than 45 degrees are measured up and down in the plain plane, steeper
    // ones sideways in the transposed plane.
    std::vector<char> &flat = scratch.flat;
    flat.resize(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment &s = segments[i];
        const cInt dx = s.b.X - s.a.X, dy = s.b.Y - s.a.Y;
        flat[i] = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    }
    const auto sweepSteep = [&] { findSplits<true>(segments, flat, scratch.steep, shortcuts); };
    // The two searches share nothing but their input: a large one runs the steep search on a
    // second thread. Without a thread it runs here.
    std::future<void> steepDone;
    if (segments.size() >= kParallelSweepSegments) {
        try {
            steepDone = std::async(std::launch::async, sweepSteep);
        } catch (const std::system_error &) {
        }
    }
    findSplits<false>(segments, flat, scratch.plain, shortcuts, &repeated);
    if (steepDone.valid())
        steepDone.get();
    else
        sweepSteep();
    std::vector<Split> &splits = scratch.plain.splits;
    splits.insert(splits.end(), scratch.steep.splits.begin(), scratch.steep.splits.end());

    if (splits.empty())
        return false;

    std::sort(splits.begin(), splits.end(), [](const Split &p, const Split &q) {
        return p.first != q.first ? p.first < q.first : pointLess(p.second, q.second);
    });
    splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
    Segments &out = scratch.spare;
    out.clear();
    out.reserve(segments.size() + splits.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment &s = segments[i];
        std::size_t end = k;
        while (end < splits.size() && splits[end].first == static_cast<int>(i))
            ++end;
        if (end == k) {
            out.push_back(s);
            continue;
        }
        // In order along the segment; snapped points may stray sideways from it.
        const auto along = [&s](const IntPoint &p) {
            return Wide(p.X - s.a.X) * Wide(s.b.X - s.a.X) +
                   Wide(p.Y - s.a.Y) * Wide(s.b.Y - s.a.Y);
        };
        std::sort(
            splits.begin() + static_cast<std::ptrdiff_t>(k),
            splits.begin() + static_cast<std::ptrdiff_t>(end),
            [&along](const Split &p, const Split &q) { return along(p.second) < along(q.second); });
        IntPoint from = s.a;
        for (std::size_t n = k; n < end; ++n) {
            const IntPoint &p = splits[n].second;
            if (p == from || p == s.b)
                continue;
            out.push_back({from, p, s.ring});
            from = p;
        }
        out.push_back({from, s.b, s.ring});
        k = end;
    }
    segments.swap(out);
    return true;
}

int vertexId(const std::vector<IntPoint> &vertices, const IntPoint &p)
{
    return static_cast<int>(std::lower_bound(vertices.begin(), vertices.end(), p, pointLess) -
                            vertices.begin());
}

// The segments as a graph on their end points.
struct Graph
{
    std::vector<int> from; // vertex of each segment's start
    std::vector<int> to;
    std::vector<char> live; // not dropped
    std::vector<int> first; // live segments leaving vertex v: leaving[first[v]..first[v + 1])
    std::vector<int> leaving;
};

// Drops pairs of segments running between the same points in opposite directions: the
// boundary between two pieces of one filled area, or a spike. One end of such a pair at
// least is left by more than one segment, which narrows the search.
void dropOppositePairs(Graph &graph, std::size_t vertexCount)
{
    const std::size_t count = graph.from.size();
    std::vector<int> degree(vertexCount, 0);
    for (std::size_t i = 0; i < count; ++i)
        ++degree[static_cast<std::size_t>(graph.from[i])];
    struct Key
    {
        int low, high, segment;
    };
    std::vector<Key> keys;
    for (std::size_t i = 0; i < count; ++i) {
        const int f = graph.from[i], t = graph.to[i];
        if (degree[static_cast<std::size_t>(f)] > 1 || degree[static_cast<std::size_t>(t)] > 1)
            keys.push_back({std::min(f, t), std::max(f, t), static_cast<int>(i)});
    }
    std::sort(keys.begin(), keys.end(), [](const Key &k, const Key &l) {
        return k.low != l.low ? k.low < l.low
                              : (k.high != l.high ? k.high < l.high : k.segment < l.segment);
    });
    std::vector<int> up, down;
    for (std::size_t begin = 0; begin < keys.size();) {
        std::size_t end = begin + 1;
        while (end < keys.size() && keys[end].low == keys[begin].low &&
               keys[end].high == keys[begin].high)
            ++end;
        if (end - begin > 1) {
            up.clear();
            down.clear();
            for (std::size_t n = begin; n < end; ++n) {
                const int segment = keys[n].segment;
                (graph.from[static_cast<std::size_t>(segment)] == keys[n].low ? up : down)
                    .push_back(segment);
            }
            for (std::size_t n = 0; n < std::min(up.size(), down.size()); ++n)
                graph.live[static_cast<std::size_t>(up[n])] =
                    graph.live[static_cast<std::size_t>(down[n])] = 0;
        }
        begin = end;
    }
}

// Counter-clockwise direction order starting at +x.
bool angleLess(const IntPoint &d1, const IntPoint &d2)
{
    const bool lower1 = d1.Y < 0 || (d1.Y == 0 && d1.X < 0);
    const bool lower2 = d2.Y < 0 || (d2.Y == 0 && d2.X < 0);
    if (lower1 != lower2)
        return lower2;
    return turn({0, 0}, d1, d2) > 0;
}

IntPoint direction(const Segment &s)
{
    return {s.b.X - s.a.X, s.b.Y - s.a.Y};
}

// Lists the live segments leaving each vertex, in counter-clockwise order.
void indexLeaving(const Segments &segments, std::size_t vertexCount, Graph &graph)
{
    graph.first.assign(vertexCount + 1, 0);
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (graph.live[i])
            ++graph.first[static_cast<std::size_t>(graph.from[i]) + 1];
    for (std::size_t v = 0; v < vertexCount; ++v)
        graph.first[v + 1] += graph.first[v];
    graph.leaving.assign(static_cast<std::size_t>(graph.first.back()), -1);
    std::vector<int> fill(graph.first.begin(), graph.first.end() - 1);
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (graph.live[i])
            graph.leaving[static_cast<std::size_t>(
                fill[static_cast<std::size_t>(graph.from[i])]++)] = static_cast<int>(i);
    for (std::size_t v = 0; v < vertexCount; ++v) {
        const auto begin = graph.leaving.begin() + graph.first[v];
        const auto end = graph.leaving.begin() + graph.first[v + 1];
        if (end - begin > 1)
            std::sort(begin, end, [&segments](int i, int j) {
                return angleLess(direction(segments[static_cast<std::size_t>(i)]),
                                 direction(segments[static_cast<std::size_t>(j)]));
            });
    }
}

// The segment that follows each live segment: at its end, the first leaving segment
// clockwise from the way back, which closes the filled sector on the left. Empty when the
// segments do not pair up one to one (they then cannot bound a region).
std::vector<int> successors(const Segments &segments, const Graph &graph)
{
    std::vector<int> next(segments.size(), -1);
    std::vector<char> taken(segments.size(), 0);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!graph.live[i])
            continue;
        const std::size_t v = static_cast<std::size_t>(graph.to[i]);
        const auto first = graph.leaving.begin() + graph.first[v];
        const auto last = graph.leaving.begin() + graph.first[v + 1];
        if (first == last)
            return {};
        int chosen = *first;
        if (last - first > 1) {
            const Segment &in = segments[i];
            const IntPoint back{in.a.X - in.b.X, in.a.Y - in.b.Y};
            const auto at = std::lower_bound(first, last, back, [&](int j, const IntPoint &d) {
                return angleLess(direction(segments[static_cast<std::size_t>(j)]), d);
            });
            chosen = at == first ? *(last - 1) : *(at - 1);
        }
        if (taken[static_cast<std::size_t>(chosen)])
            return {};
        taken[static_cast<std::size_t>(chosen)] = 1;
        next[i] = chosen;
    }
    return next;
}

void keepRing(ClipperLib::Path ring, ClipperLib::Paths &into)
{
    if (ring.size() >= 3 && ClipperLib::Area(ring) != 0.0)
        into.push_back(std::move(ring));
}

// Follows the successors around each cycle. A cycle through a vertex it visits twice is
// cut there into loops that do not; only cycles through vertices left by more than one
// segment can do so. at[v] is the place of vertex v on the loop being built, -1 elsewhere.
ClipperLib::Paths traceRings(const Segments &segments, const Graph &graph,
                             const std::vector<int> &next)
{
    const std::size_t vertexCount = graph.first.size() - 1;
    ClipperLib::Paths rings;
    std::vector<char> seen(segments.size(), 0);
    std::vector<int> at(vertexCount, -1);
    ClipperLib::Path cycle;
    std::vector<int> ids;
    ClipperLib::Path loop;
    std::vector<int> loopIds;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (seen[i] || !graph.live[i])
            continue;
        cycle.clear();
        ids.clear();
        bool pinched = false;
        for (std::size_t j = i; !seen[j]; j = static_cast<std::size_t>(next[j])) {
            seen[j] = 1;
            const std::size_t v = static_cast<std::size_t>(graph.from[j]);
            cycle.push_back(segments[j].a);
            ids.push_back(static_cast<int>(v));
            pinched = pinched || graph.first[v + 1] - graph.first[v] > 1;
        }
        if (!pinched) {
            keepRing(cycle, rings);
            continue;
        }
        loop.clear();
        loopIds.clear();
        for (std::size_t k = 0; k < cycle.size(); ++k) {
            const std::size_t v = static_cast<std::size_t>(ids[k]);
            if (at[v] < 0) {
                at[v] = static_cast<int>(loop.size());
                loop.push_back(cycle[k]);
                loopIds.push_back(ids[k]);
                continue;
            }
            const std::size_t start = static_cast<std::size_t>(at[v]);
            keepRing(
                ClipperLib::Path(loop.begin() + static_cast<std::ptrdiff_t>(start), loop.end()),
                rings);
            for (std::size_t n = start + 1; n < loop.size(); ++n)
                at[static_cast<std::size_t>(loopIds[n])] = -1;
            loop.resize(start + 1);
            loopIds.resize(start + 1);
        }
        for (const int v : loopIds)
            at[static_cast<std::size_t>(v)] = -1;
        keepRing(loop, rings);
    }
    return rings;
}

enum class Link
{
    Top,
    Direct,
    Sibling
};

// Sweeps the segments and, for each probe segment, looks at the segment just below its left
// end: whether the strip between them lies inside that segment's ring (Direct) or beside it
// (Sibling).
void probeBelow(const Segments &segments, const std::vector<int> &probeOwner,
                const std::vector<bool> &outer, std::vector<Link> &link, std::vector<int> &other)
{
    const std::vector<Event> events = sweepEvents(segments);
    std::pmr::unsynchronized_pool_resource pool;
    SweepSet active(SweepOrder{&segments}, &pool);
    std::vector<SweepSet::iterator> where(segments.size(), active.end());
    std::vector<int> inserted;
    for (std::size_t e = 0; e < events.size();) {
        const cInt x = events[e].x;
        for (; e < events.size() && events[e].x == x && events[e].kind == EventKind::Remove; ++e)
            active.erase(where[static_cast<std::size_t>(events[e].segment)]);
        inserted.clear();
        for (; e < events.size() && events[e].x == x; ++e) {
            const int s = events[e].segment;
            where[static_cast<std::size_t>(s)] = active.insert(s).first;
            inserted.push_back(s);
        }
        for (const int s : inserted) {
            const int r = probeOwner[static_cast<std::size_t>(s)];
            if (r < 0)
                continue;
            const auto it = where[static_cast<std::size_t>(s)];
            if (it == active.begin())
                continue;
            const Segment &below = segments[static_cast<std::size_t>(*std::prev(it))];
            if (below.ring == r)
                continue;
            // Enclosed areas lie left of outer rings' edges and right of holes' edges.
            const bool insideBelow =
                (below.b.X > below.a.X) == outer[static_cast<std::size_t>(below.ring)];
            link[static_cast<std::size_t>(r)] = insideBelow ? Link::Direct : Link::Sibling;
            other[static_cast<std::size_t>(r)] = below.ring;
        }
    }
}

// Drops the segments no probe of probeBelow can meet: a probe looks only at the segments
// crossing the sweep line at its left end, so a segment spanning no probe's x is never below
// one. The sweep then orders the segments near the probes, not every edge of the rings.
void keepSegmentsAtProbes(Segments &segments, std::vector<int> &probeOwner)
{
    std::vector<cInt> probes;
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (probeOwner[i] >= 0)
            probes.push_back(leftEnd(segments[i]).X);
    std::sort(probes.begin(), probes.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Active from its left end up to, not at, its right end (removals come first).
        const auto at = std::lower_bound(probes.begin(), probes.end(), leftEnd(segments[i]).X);
        if (at == probes.end() || *at >= rightEnd(segments[i]).X)
            continue;
        segments[kept] = segments[i];
        probeOwner[kept] = probeOwner[i];
        ++kept;
    }
    segments.resize(kept);
    probeOwner.resize(kept);
}

// The ring directly around each ring. At its lowest (then leftmost) vertex every ring has
// an edge with its own enclosed area above it; just below that edge, next to the vertex,
// lies the area around the ring. The segment below that is either of the ring around it
// (the strip lies inside that ring) or of a ring beside it, whose parent it shares. The
// sweep looks right of the vertex; for an edge that leaves the vertex to the left it runs
// on the mirror image (x negated, rings reversed, so the enclosed side stays the same).
std::vector<int> parentRings(const ClipperLib::Paths &rings)
{
    const std::size_t count = rings.size();
    std::vector<bool> outer(count);
    Segments plain;
    Segments mirrored;
    std::vector<int> plainOwner;
    std::vector<int> mirroredOwner;
    for (std::size_t r = 0; r < count; ++r) {
        const ClipperLib::Path &ring = rings[r];
        outer[r] = ClipperLib::Area(ring) > 0.0;
        std::size_t lowest = 0;
        for (std::size_t n = 1; n < ring.size(); ++n)
            if (ring[n].Y < ring[lowest].Y ||
                (ring[n].Y == ring[lowest].Y && ring[n].X < ring[lowest].X))
                lowest = n;
        const std::size_t before = (lowest + ring.size() - 1) % ring.size();
        // Which edge at the lowest vertex has the enclosed area above it: an outer ring's
        // edge heading +x, a hole's edge heading -x.
        const auto areaAbove = [&](std::size_t n) {
            const IntPoint &a = ring[n];
            const IntPoint &b = ring[(n + 1) % ring.size()];
            return a.X != b.X && (b.X > a.X) == outer[r];
        };
        int probe = -1; // edge index in the ring
        if (areaAbove(lowest))
            probe = static_cast<int>(lowest);
        else if (areaAbove(before))
            probe = static_cast<int>(before);
        bool probeMirrored = false;
        if (probe >= 0) {
            const IntPoint &far = static_cast<std::size_t>(probe) == lowest
                                      ? ring[(lowest + 1) % ring.size()]
                                      : ring[before];
            probeMirrored = far.X < ring[lowest].X;
        }
        for (std::size_t n = 0; n < ring.size(); ++n) {
            const IntPoint &a = ring[n];
            const IntPoint &b = ring[(n + 1) % ring.size()];
            if (a.X == b.X)
                continue;
            const bool isProbe = static_cast<int>(n) == probe;
            plainOwner.push_back(isProbe && !probeMirrored ? static_cast<int>(r) : -1);
            plain.push_back({a, b, static_cast<int>(r)});
            mirroredOwner.push_back(isProbe && probeMirrored ? static_cast<int>(r) : -1);
            mirrored.push_back({{-b.X, b.Y}, {-a.X, a.Y}, static_cast<int>(r)});
        }
    }

    std::vector<int> parents(count, -1);
    // A parent is always of the other kind: without a hole, or without an outer ring, every
    // ring is at the top.
    if (std::all_of(outer.begin(), outer.end(), [](bool o) { return o; }) ||
        std::none_of(outer.begin(), outer.end(), [](bool o) { return o; }))
        return parents;

    std::vector<Link> link(count, Link::Top);
    std::vector<int> other(count, -1);
    keepSegmentsAtProbes(plain, plainOwner);
    probeBelow(plain, plainOwner, outer, link, other);
    keepSegmentsAtProbes(mirrored, mirroredOwner);
    if (!mirrored.empty())
        probeBelow(mirrored, mirroredOwner, outer, link, other);

    std::vector<char> state(count, 0); // 0 open, 1 on the path being resolved, 2 done
    std::vector<std::size_t> path;
    for (std::size_t r = 0; r < count; ++r) {
        std::size_t at = r;
        path.clear();
        int resolved = -1;
        while (true) {
            if (state[at] == 2) {
                resolved = parents[at];
                break;
            }
            if (state[at] == 1) {
                qCWarning(lcGeometry)
                    << "ring nesting left unresolved for" << path.size() << "rings";
                resolved = -1;
                break;
            }
            state[at] = 1;
            path.push_back(at);
            if (link[at] == Link::Top) {
                resolved = -1;
                break;
            }
            if (link[at] == Link::Direct) {
                resolved = other[at];
                break;
            }
            at = static_cast<std::size_t>(other[at]);
        }
        for (const std::size_t p : path) {
            parents[p] = resolved;
            state[p] = 2;
        }
    }
    // A parent is always of the other kind; anything else comes from edges that cross.
    for (std::size_t r = 0; r < count; ++r)
        if (parents[r] >= 0 && outer[static_cast<std::size_t>(parents[r])] == outer[r])
            parents[r] = -1;
    return parents;
}

// The live segments joined into closed chains in any order at each vertex: together they
// wind around every point as the snapped segments do. Empty unless every vertex is left by
// as many live segments as reach it.
ClipperLib::Paths anyChains(const Segments &segments, const Graph &graph)
{
    const std::size_t vertexCount = graph.first.size() - 1;
    std::vector<int> reaching(vertexCount, 0);
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (graph.live[i])
            ++reaching[static_cast<std::size_t>(graph.to[i])];
    for (std::size_t v = 0; v < vertexCount; ++v)
        if (reaching[v] != graph.first[v + 1] - graph.first[v])
            return {};
    std::vector<int> unused(graph.first.begin(), graph.first.end() - 1);
    std::vector<char> seen(segments.size(), 0);
    ClipperLib::Paths chains;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (seen[i] || !graph.live[i])
            continue;
        ClipperLib::Path chain;
        std::size_t j = i;
        while (!seen[j]) {
            seen[j] = 1;
            chain.push_back(segments[j].a);
            const std::size_t v = static_cast<std::size_t>(graph.to[j]);
            // Leaving segments already walked are skipped; the counts match, so one is left
            // unless the chain has come back to its start.
            while (
                unused[v] < graph.first[v + 1] &&
                seen[static_cast<std::size_t>(graph.leaving[static_cast<std::size_t>(unused[v])])])
                ++unused[v];
            if (unused[v] == graph.first[v + 1])
                break;
            j = static_cast<std::size_t>(graph.leaving[static_cast<std::size_t>(unused[v]++)]);
        }
        if (chain.size() >= 3)
            chains.push_back(std::move(chain));
    }
    return chains;
}

RepairedRings repair(ClipperLib::Paths rings, bool withParents, bool again, bool shortcuts);

// Snapping a segment onto vertices on both sides of it can fold a sliver over, which the
// successors cannot pair: the engine unites the folded chains once more (a fold winds twice,
// or not at all) and that result is repaired in turn.
bool reunite(const Segments &segments, const Graph &graph, bool withParents, bool shortcuts,
             RepairedRings &out)
{
    const ClipperLib::Paths chains = anyChains(segments, graph);
    if (chains.empty())
        return false;
    ClipperLib::Clipper clipper;
    clipper.PreserveCollinear(true);
    ClipperLib::Paths united;
    try {
        clipper.AddPaths(chains, ClipperLib::ptSubject, true);
        if (!clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftPositive,
                             ClipperLib::pftPositive))
            return false;
    } catch (const ClipperLib::clipperException &) {
        return false;
    }
    out = repair(std::move(united), withParents, false, shortcuts);
    return true;
}

RepairedRings repair(ClipperLib::Paths rings, bool withParents, bool again, bool shortcuts)
{
    ScratchLease lease;
    Scratch &scratch = lease.get();
    Segments &segments = scratch.segments;
    segments.clear();
    std::size_t total = 0;
    for (const ClipperLib::Path &ring : rings)
        total += ring.size();
    // Written in place: a push per segment is a call with its own check of the capacity.
    segments.resize(total);
    std::size_t count = 0;
    // Whether no ring repeats a point: the rings are then kept as they are if nothing is mended.
    bool asGiven = true;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const ClipperLib::Path &ring = rings[r];
        if (ring.size() < 3)
            continue;
        for (std::size_t n = 0; n < ring.size(); ++n) {
            const IntPoint &a = ring[n];
            const IntPoint &b = ring[n + 1 == ring.size() ? 0 : n + 1];
            if (a != b)
                segments[count++] = {a, b, static_cast<int>(r)};
            else
                asGiven = false;
        }
    }
    segments.resize(count);
    // Splitting adds no vertices: it only routes segments through existing ones. The search
    // takes them from the segments, in any order and repeated; they are listed and sorted
    // only for the graph.
    std::vector<IntPoint> &vertices = scratch.vertices;
    bool sorted = false;
    const auto sortVertices = [&segments, &vertices, &sorted] {
        if (sorted)
            return;
        vertices.clear();
        vertices.reserve(segments.size());
        for (const Segment &s : segments)
            vertices.push_back(s.a);
        std::sort(vertices.begin(), vertices.end(), pointLess);
        vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
        sorted = true;
    };
    std::optional<bool> binnedRepeat;
    const bool split = splitAtVertices(scratch, shortcuts, binnedRepeat);
    bool repeated = false;
    if (shortcuts && binnedRepeat) {
        repeated = *binnedRepeat;
    } else {
        sortVertices();
        repeated = vertices.size() != segments.size();
    }
    RepairedRings out;
    // No vertex on another edge and none shared: the rings meet nowhere and none touches
    // itself, so each is kept as it runs (without repeated points).
    if (!split && !repeated) {
        if (shortcuts && asGiven) {
            rings.erase(std::remove_if(rings.begin(), rings.end(),
                                       [](const ClipperLib::Path &ring) {
                                           return ring.size() < 3 || ClipperLib::Area(ring) == 0.0;
                                       }),
                        rings.end());
            out.rings = std::move(rings);
        } else {
            ClipperLib::Path ring;
            for (std::size_t i = 0; i < segments.size();) {
                ring.clear();
                const int r = segments[i].ring;
                for (; i < segments.size() && segments[i].ring == r; ++i)
                    ring.push_back(segments[i].a);
                keepRing(ring, out.rings);
            }
        }
        if (withParents)
            out.parents = parentRings(out.rings);
        return out;
    }

    Graph graph;
    std::size_t vertexCount = 0;
    if (shortcuts) {
        // The start points sorted once with their segments number the vertices in the same
        // order as the sorted list does, without a search per segment; a segment ends where
        // the next one of its ring starts (or the ring's first, at its end).
        std::vector<std::pair<IntPoint, int>> &starts = scratch.starts;
        starts.resize(segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i)
            starts[i] = {segments[i].a, static_cast<int>(i)};
        std::sort(starts.begin(), starts.end(),
                  [](const std::pair<IntPoint, int> &p, const std::pair<IntPoint, int> &q) {
                      return pointLess(p.first, q.first);
                  });
        graph.from.resize(segments.size());
        int id = -1;
        for (std::size_t k = 0; k < starts.size(); ++k) {
            if (k == 0 || starts[k].first != starts[k - 1].first)
                ++id;
            graph.from[static_cast<std::size_t>(starts[k].second)] = id;
        }
        vertexCount = static_cast<std::size_t>(id + 1);
        graph.to.resize(segments.size());
        for (std::size_t begin = 0; begin < segments.size();) {
            std::size_t end = begin + 1;
            while (end < segments.size() && segments[end].ring == segments[begin].ring)
                ++end;
            for (std::size_t i = begin; i + 1 < end; ++i)
                graph.to[i] = graph.from[i + 1];
            graph.to[end - 1] = graph.from[begin];
            begin = end;
        }
    } else {
        sortVertices();
        vertexCount = vertices.size();
        graph.from.reserve(segments.size());
        graph.to.reserve(segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            // Segments mostly follow on from one another.
            const bool follows = i > 0 && segments[i - 1].b == segments[i].a;
            graph.from.push_back(follows ? graph.to.back() : vertexId(vertices, segments[i].a));
            graph.to.push_back(vertexId(vertices, segments[i].b));
        }
    }
    graph.live.assign(segments.size(), 1);
    dropOppositePairs(graph, vertexCount);
    indexLeaving(segments, vertexCount, graph);

    const std::vector<int> next = successors(segments, graph);
    if (next.empty() && graph.first.back() > 0 && again &&
        reunite(segments, graph, withParents, shortcuts, out))
        return out;
    if (next.empty() && graph.first.back() > 0) {
        qCWarning(lcGeometry) << "boolean result left as the engine gave it: its edges do not"
                                 " pair up at"
                              << segments.size() << "edges";
        for (ClipperLib::Path &ring : rings)
            if (ring.size() >= 3)
                out.rings.push_back(std::move(ring));
    } else {
        out.rings = traceRings(segments, graph, next);
    }
    if (withParents)
        out.parents = parentRings(out.rings);
    return out;
}

} // namespace

RepairedRings repairRings(ClipperLib::Paths rings, bool withParents, RepairSearch search)
{
    return repair(std::move(rings), withParents, true, search == RepairSearch::Shortcuts);
}

} // namespace Clip::Bridge
