#pragma once

// The parts of the ring repair its files share: the segments, their sweep order, the repair's
// buffers, and the steps one file gives the others.

#include "mesh/SharedEach.h"
#include "mesh/ThreadPool.h"

#include <platform/LargePages.h>
#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace Clip::Bridge::ringrepair {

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

// The large buffers a repair writes whole right after growing them: a whole board's 700,000
// segments took a pass over fresh memory before their own writes.
template <typename T> using UnclearedVector = std::vector<T, LargePages::UnclearedAllocator<T>>;

using Segments = UnclearedVector<Segment>;

// Below this many segments a second thread costs more than a pass over them takes.
constexpr std::size_t kParallelSweepSegments = 20000;

// task(piece, first, last) over [0, count): in pieces of `size` side by side on the shared
// workers when sideBySide, else as one piece at once on this thread.
template <typename Task>
void eachPieceWhen(bool sideBySide, std::size_t count, std::size_t size, const Task &task)
{
    if (!sideBySide) {
        task(std::size_t(0), std::size_t(0), count);
        return;
    }
    geometry::eachPiece(geometry::ThreadPool::lasting(), count, size, task, geometry::noCheck, 0.0,
                        0.0);
}

// How many pieces eachPieceWhen cuts [0, count) into.
inline std::size_t piecesWhen(bool sideBySide, std::size_t count, std::size_t size)
{
    return sideBySide ? geometry::piecesOf(count, size) : 1;
}

// task(first, last) over [0, count): in pieces of `size` side by side on the shared workers
// from kParallelSweepSegments segments (or points) on, else at once on this thread.
template <typename Task>
void eachPieceOfLarge(std::size_t segments, std::size_t count, std::size_t size, const Task &task)
{
    eachPieceWhen(segments >= kParallelSweepSegments, count, size,
                  [&task](std::size_t, std::size_t first, std::size_t last) { task(first, last); });
}

inline bool pointLess(const IntPoint &p, const IntPoint &q)
{
    return p.X < q.X || (p.X == q.X && p.Y < q.Y);
}

// Twice the signed area of the triangle o, a, b: positive when b lies left of o->a.
inline int turn(const IntPoint &o, const IntPoint &a, const IntPoint &b)
{
    const Wide w = Wide(a.X - o.X) * Wide(b.Y - o.Y) - Wide(a.Y - o.Y) * Wide(b.X - o.X);
    return w > 0 ? 1 : (w < 0 ? -1 : 0);
}

inline const IntPoint &leftEnd(const Segment &s)
{
    return s.a.X < s.b.X ? s.a : s.b;
}
inline const IntPoint &rightEnd(const Segment &s)
{
    return s.a.X < s.b.X ? s.b : s.a;
}
inline bool vertical(const Segment &s)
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
std::vector<Event> sweepEvents(const Segments &segments);

using Split = std::pair<int, IntPoint>; // segment, vertex

// A search's grid: cells 1 << shift wide over its points' bounds, laid out row by row in the
// plain plane and column by column in the transposed one (Steep).
struct CellLayout
{
    cInt minX = 0, maxX = 0, minY = 0, maxY = 0;
    int shift = 0;
    std::size_t columns = 0, rows = 0;

    std::size_t column(cInt x) const { return static_cast<std::size_t>((x - minX) >> shift); }
    std::size_t row(cInt y) const { return static_cast<std::size_t>((y - minY) >> shift); }
    template <bool Steep> std::size_t binAt(std::size_t c, std::size_t k) const
    {
        return Steep ? k + rows * c : c + columns * k;
    }
    // The place in first of the cell holding p, a point in the search's plane.
    template <bool Steep> std::size_t binOf(const IntPoint &p) const
    {
        return binAt<Steep>(column(p.X), row(p.Y));
    }
};

// What one split search fills: kept between repairs with the rest of the scratch.
struct SearchBuffers
{
    std::vector<cInt> widths;
    std::vector<std::uint32_t> first;
    UnclearedVector<IntPoint> binned;
    std::vector<Split> splits;
    // The vertex number of each binned point, once the cells are numbered.
    UnclearedVector<std::uint32_t> ids;
    CellLayout cells;
    // Whether cells holds the plain search's grid, every cell sorted and numbered in ids.
    bool numbered = false;

    std::size_t bytes() const
    {
        return widths.capacity() * sizeof(cInt) + first.capacity() * sizeof(std::uint32_t) +
               binned.capacity() * sizeof(IntPoint) + splits.capacity() * sizeof(Split) +
               ids.capacity() * sizeof(std::uint32_t);
    }
};

// The large buffers of a repair. Every user clears or overwrites what it reads.
struct Scratch
{
    Segments segments;
    Segments spare; // the split segments' pieces, before they go in place among the segments
    std::vector<char> flat;
    std::vector<IntPoint> vertices;
    std::vector<std::pair<IntPoint, int>> starts; // start point, segment
    SearchBuffers plain;
    SearchBuffers steep;
    // The splits each piece of a large search finds.
    std::vector<std::vector<Split>> pieces;
    bool busy = false;

    std::size_t bytes() const
    {
        std::size_t found = pieces.capacity() * sizeof(std::vector<Split>);
        for (const std::vector<Split> &piece : pieces)
            found += piece.capacity() * sizeof(Split);
        return (segments.capacity() + spare.capacity()) * sizeof(Segment) + flat.capacity() +
               vertices.capacity() * sizeof(IntPoint) +
               starts.capacity() * sizeof(std::pair<IntPoint, int>) + plain.bytes() + steep.bytes() +
               found;
    }
};

// Splits the scratch's segments at the vertices on them (RingSplits.cpp); a large set's
// segments are searched in pieces side by side unless inPieces is false.
bool splitAtVertices(Scratch &scratch, bool shortcuts, bool inPieces,
                     std::optional<bool> &repeated);

// Numbers the distinct start points of the scratch's segments from the plain search's cells,
// which split segments still start at (a split adds no vertex): from[i] for segment i, and
// the count. Equal points get one number, others different ones, in no particular order.
// False when that search binned nothing (or a start is not among its points).
bool numberStarts(Scratch &scratch, std::vector<int> &from, std::size_t &count);

// The ring directly around each ring, -1 at the top (RingNesting.cpp).
std::vector<int> parentRings(const ClipperLib::Paths &rings);

} // namespace Clip::Bridge::ringrepair
