#include "internal/RingRepairParts.h"
#include "RingLevelStop.h"
#include "mesh/SharedEach.h"
#include "mesh/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

namespace Clip::Bridge::ringrepair {

using ClipperLib::cInt;
using ClipperLib::IntPoint;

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

namespace {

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

// The binned vertices of one search, which its segments then look up in any order: a large
// set's segments are searched in pieces side by side.
struct SplitGrid
{
    bool any = false; // whether any segment is searched
    CellLayout cells;
    const std::uint32_t *starts = nullptr;
    const IntPoint *points = nullptr;
};

// The ends of segment i in the search's plane, left then right.
template <bool Steep> std::pair<IntPoint, IntPoint> endsOf(const Segments &segments, std::size_t i)
{
    const IntPoint a = seen<Steep>(segments[i].a), b = seen<Steep>(segments[i].b);
    return a.X < b.X ? std::pair(a, b) : std::pair(b, a);
}

template <bool Steep>
bool sweptBy(const Segments &segments, const std::vector<char> &flat, std::size_t i)
{
    if ((flat[i] != 0) == Steep)
        return false;
    const auto [l, r] = endsOf<Steep>(segments, i);
    // Nothing lies strictly between ends one unit apart.
    return r.X - l.X >= 2;
}

// Segments, and cells, one task of a large set's binning takes.
constexpr std::size_t kBinPiece = 32768;

template <bool Steep>
SplitGrid binVertices(const Segments &segments, const std::vector<char> &flat,
                      SearchBuffers &buffers, bool inPieces,
                      std::optional<bool> *repeated = nullptr)
{
    SplitGrid grid;
    buffers.cells = {};
    buffers.numbered = false;
    const auto swept = [&](std::size_t i) { return sweptBy<Steep>(segments, flat, i); };
    const auto ends = [&segments](std::size_t i) { return endsOf<Steep>(segments, i); };
    if (segments.empty())
        return grid;
    // A whole board's level is some 700,000 segments fresh from memory: each pass over them
    // goes in pieces side by side.
    const std::size_t count = segments.size();
    const bool large = inPieces && count >= kParallelSweepSegments;
    const IntPoint start = seen<Steep>(segments.front().a);
    struct Bounds
    {
        cInt minX, maxX, minY, maxY;
    };
    std::vector<Bounds> bounds(piecesWhen(large, count, kBinPiece),
                               Bounds{start.X, start.X, start.Y, start.Y});
    std::vector<std::vector<cInt>> pieceWidths(bounds.size());
    eachPieceWhen(large, count, kBinPiece,
                  [&](std::size_t piece, std::size_t from, std::size_t to) {
                      Bounds b = bounds[piece];
                      std::vector<cInt> &w = pieceWidths[piece];
                      for (std::size_t i = from; i < to; ++i) {
                          const IntPoint p = seen<Steep>(segments[i].a);
                          b.minX = std::min(b.minX, p.X);
                          b.maxX = std::max(b.maxX, p.X);
                          b.minY = std::min(b.minY, p.Y);
                          b.maxY = std::max(b.maxY, p.Y);
                          if (swept(i)) {
                              const auto [l, r] = ends(i);
                              w.push_back(r.X - l.X);
                          }
                      }
                      bounds[piece] = b;
                  });
    cInt minX = start.X, maxX = minX, minY = start.Y, maxY = minY;
    std::vector<cInt> &widths = buffers.widths;
    widths.clear();
    for (std::size_t k = 0; k < bounds.size(); ++k) {
        minX = std::min(minX, bounds[k].minX);
        maxX = std::max(maxX, bounds[k].maxX);
        minY = std::min(minY, bounds[k].minY);
        maxY = std::max(maxY, bounds[k].maxY);
        widths.insert(widths.end(), pieceWidths[k].begin(), pieceWidths[k].end());
    }
    if (widths.empty())
        return grid;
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
    const std::size_t columns = static_cast<std::size_t>((maxX - minX) >> shift) + 1;
    const std::size_t rows = static_cast<std::size_t>((maxY - minY) >> shift) + 1;
    // The engine hands its rings back in the order of its sweep along y, and the segments
    // follow them: the cells are laid out row by row in the plain plane (column by column in
    // the transposed one), so that one segment after another looks at cells close in memory.
    const CellLayout cells{minX, maxX, minY, maxY, shift, columns, rows};
    const auto binOf = [&cells](const IntPoint &p) { return cells.binOf<Steep>(p); };
    // A counting sort: the counts summed up to each cell's end, then every vertex placed
    // from the back (from the last, keeping their order) leaves first[c] at the start of c.
    // Side by side, each count and place is taken atomically: the points of a cell then lie
    // in no set order, and every cell the search reads in order is sorted below.
    std::vector<std::uint32_t> &first = buffers.first;
    first.assign(columns * rows + 1, 0);
    eachPieceWhen(large, count, kBinPiece, [&](std::size_t, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            std::uint32_t &n = first[binOf(seen<Steep>(segments[i].a))];
            if (large)
                __atomic_fetch_add(&n, 1u, __ATOMIC_RELAXED);
            else
                ++n;
        }
    });
    const std::size_t cellCount = first.size() - 1;
    // The counts summed in pieces of cells, each piece from the sum of those before it.
    std::vector<std::uint32_t> pieceSums(piecesWhen(large, cellCount, kBinPiece), 0);
    eachPieceWhen(large, cellCount, kBinPiece,
                  [&](std::size_t piece, std::size_t from, std::size_t to) {
                      std::uint32_t sum = 0;
                      for (std::size_t c = from; c < to; ++c)
                          sum += first[c];
                      pieceSums[piece] = sum;
                  });
    for (std::size_t k = 1; k < pieceSums.size(); ++k)
        pieceSums[k] += pieceSums[k - 1];
    eachPieceWhen(large, cellCount, kBinPiece,
                  [&](std::size_t piece, std::size_t from, std::size_t to) {
                      std::uint32_t sum = piece == 0 ? 0 : pieceSums[piece - 1];
                      for (std::size_t c = from; c < to; ++c) {
                          sum += first[c];
                          first[c] = sum;
                      }
                  });
    first.back() = static_cast<std::uint32_t>(count);
    auto &binned = buffers.binned;
    // Every place is written below: a longer buffer is left as it is.
    if (binned.size() < count)
        binned.resize(count);
    if (!large) {
        for (std::size_t i = count; i-- > 0;) {
            const IntPoint p = seen<Steep>(segments[i].a);
            binned[--first[binOf(p)]] = p;
        }
    } else {
        eachPieceWhen(large, count, kBinPiece, [&](std::size_t, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                const IntPoint p = seen<Steep>(segments[i].a);
                binned[__atomic_sub_fetch(&first[binOf(p)], 1u, __ATOMIC_RELAXED)] = p;
            }
        });
    }
    // The points of a crowded cell by x (then y): a segment looks only at those within its own
    // stretch of the cell.
    // The search asked for repeats (the plain one) sorts every cell and numbers its distinct
    // points one after another, in the same pass, for the graph the repair builds after:
    // equal points share a cell and lie side by side in it.
    // Side by side, the points of a cell come in any order: every cell of more than one is
    // then sorted, the small ones the search reads whole too, so the grid is the same
    // whichever thread placed what.
    if (repeated) {
        auto &ids = buffers.ids;
        ids.resize(count);
        // Each piece of cells numbers its points from 0, then from the count before it.
        std::vector<std::uint32_t> pieceIds(piecesWhen(large, cellCount, kBinPiece), 0);
        std::atomic<bool> twice{false};
        eachPieceWhen(large, cellCount, kBinPiece,
                      [&](std::size_t piece, std::size_t from, std::size_t to) {
                          bool seenTwice = false;
                          std::uint32_t id = 0;
                          for (std::size_t bin = from; bin < to; ++bin) {
                              const std::uint32_t n0 = first[bin], n1 = first[bin + 1];
                              if (n1 == n0)
                                  continue;
                              if (n1 - n0 > 1)
                                  std::sort(binned.begin() + n0, binned.begin() + n1, pointLess);
                              ids[n0] = id;
                              for (std::uint32_t n = n0 + 1; n < n1; ++n) {
                                  if (binned[n] == binned[n - 1])
                                      seenTwice = true;
                                  else
                                      ++id;
                                  ids[n] = id;
                              }
                              ++id;
                          }
                          pieceIds[piece] = id;
                          if (seenTwice)
                              twice.store(true, std::memory_order_relaxed);
                      });
        for (std::size_t k = 1; k < pieceIds.size(); ++k)
            pieceIds[k] += pieceIds[k - 1];
        if (pieceIds.size() > 1)
            eachPieceWhen(large, cellCount, kBinPiece,
                          [&](std::size_t piece, std::size_t from, std::size_t to) {
                              if (piece == 0)
                                  return;
                              const std::uint32_t before = pieceIds[piece - 1];
                              for (std::uint32_t n = first[from]; n < first[to]; ++n)
                                  ids[n] += before;
                          });
        *repeated = twice.load();
    } else {
        const std::ptrdiff_t sortedFrom = large ? 1 : kSortedCell;
        eachPieceWhen(large, cellCount, kBinPiece,
                      [&](std::size_t, std::size_t from, std::size_t to) {
                          for (std::size_t bin = from; bin < to; ++bin) {
                              const auto n0 = binned.begin() + first[bin],
                                         n1 = binned.begin() + first[bin + 1];
                              if (n1 - n0 > sortedFrom)
                                  std::sort(n0, n1, pointLess);
                          }
                      });
    }
    grid.any = true;
    grid.cells = cells;
    grid.starts = first.data();
    grid.points = binned.data();
    buffers.cells = cells;
    buffers.numbered = repeated != nullptr;
    return grid;
}

// The splits of segments begin to end, appended to splits.
template <bool Steep>
void findSplits(const Segments &segments, const std::vector<char> &flat, const SplitGrid &grid,
                bool shortcuts, std::size_t begin, std::size_t end, std::vector<Split> &splits)
{
    if (!grid.any)
        return;
    const CellLayout &cells = grid.cells;
    const cInt minX = cells.minX, maxX = cells.maxX, minY = cells.minY, maxY = cells.maxY;
    const cInt size = cInt(1) << cells.shift;
    const std::uint32_t *const starts = grid.starts;
    const IntPoint *const points = grid.points;
    for (std::size_t i = begin; i < end; ++i) {
        if (!sweptBy<Steep>(segments, flat, i))
            continue;
        const std::pair<IntPoint, IntPoint> lr = endsOf<Steep>(segments, i);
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
        for (std::size_t c = cells.column(from); c <= cells.column(to); ++c) {
            const cInt x0 = std::max(from, minX + static_cast<cInt>(c) * size);
            const cInt x1 = std::min(to, minX + static_cast<cInt>(c + 1) * size - 1);
            const Wide ya = yAt(x0), yb = yAt(x1);
            // The floor is within a unit of the line; a vertex counts within one more.
            const Wide low = std::min(ya, yb) - reach, high = std::max(ya, yb) + reach;
            if (high < Wide(minY) || low > Wide(maxY))
                continue;
            const std::size_t r0 = cells.row(static_cast<cInt>(std::max(low, Wide(minY))));
            const std::size_t r1 = cells.row(static_cast<cInt>(std::min(high, Wide(maxY))));
            for (std::size_t k = r0; k <= r1; ++k) {
                const std::size_t bin = cells.binAt<Steep>(c, k);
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

bool bySegment(const Split &p, const Split &q)
{
    return p.first < q.first;
}

// Segments searched by one task of a large set.
constexpr std::size_t kSplitPiece = 16384;

} // namespace

// Splits every segment of the scratch at the vertices lying on it, and snaps it to vertices
// less than one unit away: the engine rounds each crossing to the grid, so a vertex that lay
// on an edge may end up just across the rounded edge, where the two rings would cross. False
// when no segment had a vertex to split at.
bool splitAtVertices(Scratch &scratch, bool shortcuts, bool inPieces,
                     std::optional<bool> &repeated)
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
    // The two searches share nothing but their input, and each segment looks up its own
    // vertices: a large set is binned in both planes side by side on the shared workers and
    // this thread, then searched in pieces, each filling its own list. The lists are sorted
    // together below, so what they hold does not depend on how the segments were shared out.
    SplitGrid plainGrid, steepGrid;
    const auto bin = [&](std::size_t k) {
        if (k == 0)
            plainGrid = binVertices<false>(segments, flat, scratch.plain, inPieces, &repeated);
        else
            steepGrid = binVertices<true>(segments, flat, scratch.steep, inPieces);
    };
    std::vector<Split> &splits = scratch.plain.splits;
    splits.clear();
    if (segments.size() < kParallelSweepSegments || !inPieces) {
        bin(0);
        bin(1);
        Utility::throwIfRingLevelStepCancelled();
        // Both searches' splits, each by segment, the plain ones then the steep: merged into
        // splits.
        std::vector<Split> &plainThenSteep = scratch.steep.splits;
        plainThenSteep.clear();
        findSplits<false>(segments, flat, plainGrid, shortcuts, 0, segments.size(), plainThenSteep);
        Utility::throwIfRingLevelStepCancelled();
        const std::size_t plainCount = plainThenSteep.size();
        findSplits<true>(segments, flat, steepGrid, shortcuts, 0, segments.size(), plainThenSteep);
        const auto steepFrom = plainThenSteep.begin() + static_cast<std::ptrdiff_t>(plainCount);
        std::merge(plainThenSteep.begin(), steepFrom, steepFrom, plainThenSteep.end(),
                   std::back_inserter(splits), bySegment);
    } else {
        // Stop is asked here between the steps, never inside the shared ones: how often it is
        // asked must not hang on which pieces this thread took.
        geometry::SharedEach(geometry::ThreadPool::lasting(), 2, bin)
            .finish(geometry::noCheck, 0.0, 0.0);
        Utility::throwIfRingLevelStepCancelled();
        const std::size_t pieces = (segments.size() + kSplitPiece - 1) / kSplitPiece;
        std::vector<std::vector<Split>> &found = scratch.pieces;
        if (found.size() < 2 * pieces)
            found.resize(2 * pieces);
        geometry::SharedEach(geometry::ThreadPool::lasting(), 2 * pieces, [&](std::size_t k) {
            const std::size_t piece = k / 2;
            const std::size_t begin = piece * kSplitPiece;
            const std::size_t end = std::min(segments.size(), begin + kSplitPiece);
            found[k].clear();
            if (k % 2 == 0)
                findSplits<false>(segments, flat, plainGrid, shortcuts, begin, end, found[k]);
            else
                findSplits<true>(segments, flat, steepGrid, shortcuts, begin, end, found[k]);
        }).finish(geometry::noCheck, 0.0, 0.0);
        // A piece's two lists hold different segments, each in order: merged, the pieces one
        // after another list every segment's splits together and the segments in order.
        for (std::size_t k = 0; k < 2 * pieces; k += 2)
            std::merge(found[k].begin(), found[k].end(), found[k + 1].begin(), found[k + 1].end(),
                       std::back_inserter(splits), bySegment);
    }

    Utility::throwIfRingLevelStepCancelled();
    if (splits.empty())
        return false;

    if (!shortcuts) {
        std::sort(splits.begin(), splits.end(), [](const Split &p, const Split &q) {
            return p.first != q.first ? p.first < q.first : pointLess(p.second, q.second);
        });
        splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
    }
    // Few segments are split (some thousands of a board's 700,000): each one's pieces are
    // made first, then the others move up in place, block by block from the back, by the
    // pieces added before them. The repair leaves room for them after the segments.
    Segments &pieces = scratch.spare;
    pieces.clear();
    // Each split segment, with the end of its pieces.
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    for (std::size_t k = 0; k < splits.size();) {
        const std::size_t i = static_cast<std::size_t>(splits[k].first);
        const Segment s = segments[i];
        std::size_t end = k;
        while (end < splits.size() && splits[end].first == static_cast<int>(i))
            ++end;
        std::size_t groupEnd = end;
        // The search finds a vertex once for every segment starting there: each once, in the
        // order of the points (which the sort along the segment takes as it is given).
        if (shortcuts) {
            const auto group = splits.begin() + static_cast<std::ptrdiff_t>(k);
            std::sort(group, splits.begin() + static_cast<std::ptrdiff_t>(end),
                      [](const Split &p, const Split &q) { return pointLess(p.second, q.second); });
            const auto kept = std::unique(group, splits.begin() + static_cast<std::ptrdiff_t>(end));
            groupEnd = static_cast<std::size_t>(kept - splits.begin());
        }
        // In order along the segment; snapped points may stray sideways from it.
        const auto along = [&s](const IntPoint &p) {
            return Wide(p.X - s.a.X) * Wide(s.b.X - s.a.X) +
                   Wide(p.Y - s.a.Y) * Wide(s.b.Y - s.a.Y);
        };
        std::sort(
            splits.begin() + static_cast<std::ptrdiff_t>(k),
            splits.begin() + static_cast<std::ptrdiff_t>(groupEnd),
            [&along](const Split &p, const Split &q) { return along(p.second) < along(q.second); });
        IntPoint from = s.a;
        for (std::size_t n = k; n < groupEnd; ++n) {
            const IntPoint &p = splits[n].second;
            if (p == from || p == s.b)
                continue;
            pieces.push_back({from, p, s.ring});
            from = p;
        }
        pieces.push_back({from, s.b, s.ring});
        groups.emplace_back(i, pieces.size());
        k = end;
    }
    const std::size_t count = segments.size();
    segments.resize(count + pieces.size() - groups.size());
    std::size_t place = segments.size();
    std::size_t blockEnd = count;
    for (std::size_t g = groups.size(); g-- > 0;) {
        const std::size_t i = groups[g].first;
        const std::size_t block = blockEnd - (i + 1);
        place -= block;
        std::copy_backward(segments.begin() + static_cast<std::ptrdiff_t>(i + 1),
                           segments.begin() + static_cast<std::ptrdiff_t>(blockEnd),
                           segments.begin() + static_cast<std::ptrdiff_t>(place + block));
        const std::size_t piecesFirst = g == 0 ? 0 : groups[g - 1].second;
        place -= groups[g].second - piecesFirst;
        std::copy(pieces.begin() + static_cast<std::ptrdiff_t>(piecesFirst),
                  pieces.begin() + static_cast<std::ptrdiff_t>(groups[g].second),
                  segments.begin() + static_cast<std::ptrdiff_t>(place));
        blockEnd = i;
    }
    return true;
}

bool numberStarts(Scratch &scratch, std::vector<int> &from, std::size_t &count)
{
    const SearchBuffers &buffers = scratch.plain;
    if (!buffers.numbered)
        return false;
    const CellLayout &cells = buffers.cells;
    const Segments &segments = scratch.segments;
    const std::vector<std::uint32_t> &first = buffers.first;
    const IntPoint *const binned = buffers.binned.data();
    const std::uint32_t *const ids = buffers.ids.data();
    // Each cell is sorted and numbered (binVertices): a point's number is found in its own
    // cell alone.
    std::atomic<bool> missing{false};
    const auto look = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const IntPoint &p = segments[i].a;
            const std::size_t bin = cells.binOf<false>(p);
            const IntPoint *const n0 = binned + first[bin];
            const IntPoint *const n1 = binned + first[bin + 1];
            const IntPoint *at = n0;
            if (n1 - n0 > kSortedCell)
                at = std::lower_bound(n0, n1, p, pointLess);
            else
                while (at != n1 && *at != p)
                    ++at;
            if (at == n1 || *at != p) {
                missing = true;
                return;
            }
            from[i] = static_cast<int>(ids[at - binned]);
        }
    };
    from.resize(segments.size());
    // Every segment looks up its own start: a large set's pieces side by side.
    eachPieceOfLarge(segments.size(), segments.size(), kSplitPiece, look);
    if (missing)
        return false;
    count = first.back() == 0 ? 0 : std::size_t(ids[first.back() - 1]) + 1;
    return true;
}

} // namespace Clip::Bridge::ringrepair
